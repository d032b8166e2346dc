// The AUX/BUS window over a mixer model with a real engine: BUS strips then AUX strips, what
// each kind of strip carries, the pair's layout, and the stereo routing that enables a BUS
// strip's pan on both sides of its pair.
#include <gtest/gtest.h>

#include "platform/afx/ui/App.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"
#include "plugins/waveblend/views/AuxBusView.h"
#include "plugins/waveblend/views/tests/StripPixels.h"

using namespace zep::mixview;
using namespace zep::mixer;

namespace {

CWinApp theApp("ZepWaveBlendAuxBusTest");

class AuxBus : public test::ModelTest {
 protected:
  void SetUp() override {
    test::ModelTest::SetUp();
    frame = new CAuxBusFrame;
    frame->closed = [this] { closed = true; };
    ASSERT_TRUE(frame->Open(mixer.get(), &state, &art));
  }
  void TearDown() override {
    if (!closed) frame->DestroyWindow();
    test::ModelTest::TearDown();
  }
  CMixItem* Control(int kind, int index, int param) {
    StripRecord* s = frame->m_view.FindStrip({kind, 0, index});
    return s ? s->Find(param) : nullptr;
  }
  void Click(int kind, int index, int param) {
    const CPoint p = Control(kind, index, param)->GetRect().CenterPoint();
    frame->m_view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    frame->m_view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  MixerUnitParams Params(int kind, int index) {
    MixerUnitParams p{};
    EXPECT_TRUE(mixer->GetUnitParams({kind, 0, index}, &p));
    return p;
  }
  CAuxBusFrame* frame = nullptr;
  bool closed = false;
  MixViewState state;
  CStripArt art;
};

TEST_F(AuxBus, FourBusStripsThenFourAuxStripsEachWithItsControls) {
  struct Case {
    int kind, index, left;
    bool inserts, pan, stereo;
  };
  const Case cases[] = {{kBus, 0, 1, true, true, true}, {kBus, 3, 1 + 54 * 3, true, true, true},
                        {kAux, 0, 1 + 54 * 4, false, false, false}, {kAux, 3, 1 + 54 * 7, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.index);
    EXPECT_EQ(frame->m_view.GetStripRect({c.kind, 0, c.index}), CRect(c.left, 0, c.left + 53, 338));
    EXPECT_EQ(Control(c.kind, c.index, kPrmInsert) != nullptr, c.inserts);
    EXPECT_EQ(Control(c.kind, c.index, kPrmPan) != nullptr, c.pan);
    EXPECT_EQ(Control(c.kind, c.index, kPrmAuxBusStereo) != nullptr, c.stereo);
    EXPECT_EQ(Control(c.kind, c.index, kPrmVolume)->GetValue(), Params(c.kind, c.index).volume);
    EXPECT_EQ(Control(c.kind, c.index, kPrmPair)->IsVisible(), c.index % 2 == 0) << "the even strip's Pair stands for both";
  }
  EXPECT_TRUE(frame->m_view.GetStripRect({kCh, 0, 0}).IsRectEmpty());
}

// The window's client area holds the eight strips of 54 pixels plus 2 and their 340 rows inside
// an edge of 2, with the status bar under them, whatever frame the window gets around it.
TEST_F(AuxBus, TheClientAreaHoldsEveryStripAndTheStatusBar) {
  AfxPumpPending();  // the size the frame posts to itself
  CRect client, bar;
  frame->GetClientRect(&client);
  frame->m_statusBar.GetWindowRect(&bar);
  EXPECT_EQ(client.Size(), CSize(434 + 4, 340 + 4 + bar.Height()));
  CRect view;
  frame->m_view.GetClientRect(&view);
  const CRect lastAux = frame->m_view.GetStripRect({kAux, 0, 3});
  EXPECT_GE(view.right, lastAux.right) << "AUX 4 is whole";
  EXPECT_GE(view.bottom, lastAux.bottom);
}

TEST_F(AuxBus, TheStereoRoutingEnablesThePanOnBothSidesOfAPair) {
  // A fresh BUS is not on the stereo bus, so its pan starts disabled.
  EXPECT_EQ(Control(kBus, 2, kPrmPan)->IsEnabled(), Params(kBus, 2).stereoAssign != 0);
  ASSERT_TRUE(mixer->SetPair({kBus, 0, 2}, TRUE));
  frame->m_view.RefreshAll();
  EXPECT_FALSE(Control(kBus, 3, kPrmInsert)->IsVisible()) << "the pair's effects are the left side's";
  const int before = Control(kBus, 2, kPrmAuxBusStereo)->GetValue();
  Click(kBus, 2, kPrmAuxBusStereo);
  const int v = 1 - before;
  EXPECT_EQ(Params(kBus, 2).stereoAssign != 0, v == 1);
  EXPECT_EQ(Params(kBus, 3).stereoAssign != 0, v == 1);
  EXPECT_EQ(Control(kBus, 3, kPrmAuxBusStereo)->GetValue(), v);
  EXPECT_EQ(Control(kBus, 2, kPrmPan)->IsEnabled(), v == 1);
  EXPECT_EQ(Control(kBus, 3, kPrmPan)->IsEnabled(), v == 1);
}

TEST_F(AuxBus, AnAuxMuteAndFaderChangeTheirStripAndClosingTellsThePage) {
  Click(kAux, 1, kPrmMute);
  EXPECT_TRUE(Params(kAux, 1).mute);
  EXPECT_FALSE(Params(kAux, 0).mute);
  CMixItem* fader = Control(kAux, 1, kPrmVolume);
  const CRect r = fader->GetRect();
  for (int press = 0; press < 2; ++press) {  // the first press only focuses
    frame->m_view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 7, r.top + 15));
    frame->m_view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.left + 7, r.top + 15));
  }
  EXPECT_EQ(Params(kAux, 1).volume, 127);
  frame->DestroyWindow();
  EXPECT_TRUE(closed);
}

TEST_F(AuxBus, TheCursorRunsDownAStripAndAcrossARow) {
  CAuxBusView& view = frame->m_view;
  struct Step {
    UINT command;
    int kind, index, param;
  };
  const Step steps[] = {
      {27213, kBus, 0, kPrmAuxBusStereo},  // Down from BUS1's fader
      {27213, kBus, 0, kPrmAutomation},
      {27212, kBus, 0, kPrmAuxBusStereo},
      {27212, kBus, 0, kPrmVolume},
      {27212, kBus, 0, kPrmMute},  // the pan, disabled until the stereo routing, passed over
  };
  ASSERT_EQ(view.Cursor(), Control(kBus, 0, kPrmVolume));
  Control(kBus, 0, kPrmPan)->SetEnabled(FALSE);  // as off the stereo bus
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "command " << s.command << " to " << s.kind << "/" << s.index << "/" << s.param);
    view.SendMessage(WM_COMMAND, s.command, 0);
    EXPECT_EQ(view.Cursor(), Control(s.kind, s.index, s.param));
  }
  // Across the mute row from the last BUS strip to the first AUX strip; an AUX strip's pair
  // button then its previous strip's output going up.
  view.SetCursorItem({kBus, 0, 3, kPrmMute});
  view.SendMessage(WM_COMMAND, 27210, 0);
  EXPECT_EQ(view.Cursor(), Control(kAux, 0, kPrmMute));
  view.SendMessage(WM_COMMAND, 27212, 0);
  EXPECT_EQ(view.Cursor(), Control(kAux, 0, kPrmPair));
  view.SendMessage(WM_COMMAND, 27212, 0);
  EXPECT_EQ(view.Cursor(), Control(kBus, 3, kPrmOutput));
  // The fader row's end leads to the stereo row, which no AUX strip has.
  view.SetCursorItem({kAux, 0, 3, kPrmVolume});
  view.SendMessage(WM_COMMAND, 27210, 0);
  EXPECT_EQ(view.Cursor(), Control(kBus, 0, kPrmAuxBusStereo));
  // Tab does nothing here.
  view.SendMessage(WM_COMMAND, 27219, 0);
  EXPECT_EQ(view.Cursor(), Control(kBus, 0, kPrmAuxBusStereo));
}

// A pair's Pair button reaches into the odd strip's column and shows there whole, for BUS and
// AUX pairs, paired or not.
TEST_F(AuxBus, ThePairButtonShowsWholeAcrossTheBorderOfItsTwoStrips) {
  for (const int kind : {kBus, kAux})
    for (const BOOL paired : {FALSE, TRUE}) {
      SCOPED_TRACE(testing::Message() << (kind == kBus ? "BUS" : "AUX") << (paired ? " paired" : ""));
      mixer->SetPair({kind, 0, 0}, paired);
      frame->m_view.RefreshAll();
      frame->m_view.Invalidate(FALSE);
      frame->m_view.UpdateWindow();
      AfxProcessEvents(50);
      const CWindowImage shot = AfxGrabWindow(frame->m_view.m_hWnd);
      ASSERT_FALSE(shot.IsNull());
      auto* button = dynamic_cast<CMixBtnItem*>(Control(kind, 0, kPrmPair));
      ASSERT_NE(button, nullptr);
      ASSERT_EQ(button->GetValue(), paired ? 1 : 0);
      const CRect area = button->GetRect();
      const int border = frame->m_view.GetStripRect({kind, 0, 1}).left;
      ASSERT_LT(area.left, border);
      ASSERT_GT(area.right, border);
      EXPECT_EQ(PixelsUnlikeTheButton(shot, button, CRect(area.left, area.top, border, area.bottom)), 0)
          << "in the even strip";
      EXPECT_EQ(PixelsUnlikeTheButton(shot, button, CRect(border, area.top, area.right, area.bottom)), 0)
          << "in the odd strip";
    }
}

}  // namespace
