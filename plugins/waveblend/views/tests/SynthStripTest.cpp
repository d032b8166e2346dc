// The SYNTH strips of the channel view: one per output of every rack entry between the channels
// and the effect returns, the instrument's button on each entry's first strip, the right side
// of a pair laid out as a CH pair's, and what their controls change in the model.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/afx/ui/App.h"
#include "plugins/waveblend/model/tests/RackFixture.h"
#include "plugins/waveblend/views/MixViews.h"

using namespace zep::mixview;
using namespace zep::mixer;

namespace {

CWinApp theApp("ZepWaveBlendSynthStripTest");

class SynthStrips : public test::RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "mixer", WS_POPUP | WS_VISIBLE, 0, 0, 900, 540, nullptr, nullptr));
    ASSERT_TRUE(view.CreateView(&frame, 1, mixer.get(), &state, &art));
    view.MoveWindow(0, 0, 800, 530);
  }
  void TearDown() override {
    view.DestroyWindow();
    frame.DestroyWindow();
    RackTest::TearDown();
  }
  CMixItem* Control(int unit, int index, int param) {
    StripRecord* s = view.FindStrip({kSynth, unit, index});
    return s ? s->Find(param) : nullptr;
  }
  // At a point of the control (its centre by default).
  void Click(CMixItem* item, CPoint at = CPoint(-1, -1)) {
    const CPoint p = at.x < 0 ? item->GetRect().CenterPoint() : item->GetRect().TopLeft() + at;
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    view.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }

  CWnd frame;
  MixViewState state;
  CStripArt art;
  CWaveBlendChView view;
};

}  // namespace

TEST_F(SynthStrips, EveryOutputOfTheRackHasAStripBetweenTheChannelsAndTheReturns) {
  Shape(3, {});
  ASSERT_EQ(mixer->AddSynth({4, 0}), 0);
  ASSERT_EQ(mixer->AddSynth({4, 0}), 1);
  view.OnRackChanged();
  ASSERT_EQ(view.Strips().size(), 8u + 6u + 4u);
  EXPECT_EQ(view.ContentSize().cx, 54 * (8 + 6) + 70 * 4 + 2);
  // The n-th SYNTH strip overall at 1 + 54 (channels + n).
  EXPECT_EQ(view.GetStripRect({kSynth, 0, 0}, FALSE), CRect(1 + 54 * 8, 0, 54 * 9, 500));
  EXPECT_EQ(view.GetStripRect({kSynth, 1, 2}, FALSE).left, 1 + 54 * 13);
  EXPECT_EQ(view.GetStripRect({kEff, 0, 0}, FALSE).left, 1 + 54 * 14);
  // The instrument's button on an entry's first strip only, captioned with its name; no pair,
  // input or input level on any.
  ASSERT_NE(Control(1, 0, kPrmInstrument), nullptr);
  EXPECT_EQ(Control(1, 1, kPrmInstrument), nullptr);
  EXPECT_EQ(Control(1, 0, kPrmInstrument)->GetText(), "Fixture Synth");
  EXPECT_EQ(Control(1, 0, kPrmInstrument)->GetValue(), 1);
  for (int p : {int(kPrmPair), int(kPrmInput), int(kPrmInputLevel)}) EXPECT_EQ(Control(0, 0, p), nullptr) << p;
  // Removing the first entry: the second's strips move up to its place.
  mixer->RemoveSynth(0);
  view.OnRackChanged();
  ASSERT_EQ(view.Strips().size(), 8u + 3u + 4u);
  EXPECT_EQ(view.GetStripRect({kSynth, 0, 0}, FALSE).left, 1 + 54 * 8);
  EXPECT_TRUE(view.GetStripRect({kSynth, 1, 0}, FALSE).IsRectEmpty());
  mixer->RemoveSynth(1);
  view.OnRackChanged();
  EXPECT_EQ(view.GetStripRect({kEff, 0, 0}, FALSE).left, 1 + 54 * 8) << "the returns follow the channels again";
}

TEST_F(SynthStrips, ThePairsRightSideMirrorsItsFaderAndTheControlsChangeTheModel) {
  Shape(3, {{1, "L"}, {0, "R"}, {0, "Solo"}});
  ASSERT_EQ(mixer->AddSynth({4, 0}), 0);
  view.OnRackChanged();
  const CRect single = Control(0, 2, kPrmVolume)->GetRect(), right = Control(0, 1, kPrmVolume)->GetRect();
  EXPECT_EQ(right.left - view.GetStripRect({kSynth, 0, 1}, FALSE).left,
            single.left - view.GetStripRect({kSynth, 0, 2}, FALSE).left + 22);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FALSE(Control(0, 1, kPrmInsert + k)->IsVisible()) << k;
    EXPECT_TRUE(Control(0, 0, kPrmInsert + k)->IsVisible()) << k;
  }
  EXPECT_EQ(Control(0, 2, kPrmName)->GetText(), "Solo") << "the output's name";
  // Mute on the left side: the pair in the model, the partner's button follows.
  Click(Control(0, 0, kPrmMute));
  MixerUnitParams p{};
  ASSERT_TRUE(mixer->GetUnitParams({kSynth, 0, 1}, &p));
  EXPECT_EQ(p.mute, 1);
  EXPECT_EQ(Control(0, 1, kPrmMute)->GetValue(), 1);
  EXPECT_EQ(Control(0, 2, kPrmMute)->GetValue(), 0);
  // The instrument's button switches the instrument from its lamp; its caption does not.
  Click(Control(0, 0, kPrmInstrument), CPoint(30, 7));
  EXPECT_TRUE(mixer->GetRackEntryAt(0)->IsOn());
  Click(Control(0, 0, kPrmInstrument), CPoint(5, 7));
  EXPECT_FALSE(mixer->GetRackEntryAt(0)->IsOn());
  EXPECT_EQ(Control(0, 0, kPrmInstrument)->GetValue(), 0);
  Click(Control(0, 0, kPrmInstrument), CPoint(5, 7));
  EXPECT_TRUE(mixer->GetRackEntryAt(0)->IsOn());
}

TEST_F(SynthStrips, TheInstrumentsMenuOpensItsEditorAndRemovesItsEntry) {
  Shape(2, {});
  ASSERT_EQ(mixer->AddSynth({4, 0}), 0);
  view.OnRackChanged();
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  ASSERT_TRUE(view.BuildItemMenu(Control(0, 0, kPrmInstrument), &menu));
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  EXPECT_NE(menu.GetMenuState(kCmdEffectEdit, MF_BYCOMMAND) & MF_GRAYED, 0u) << "no editor without the client";
  // With an editor: Edit... and a double click on the button's name open the instrument's (slot
  // -1 of its rack entry), the mixer's own rows while Ctrl is held.
  std::vector<std::tuple<int, int, bool>> opened;  // (rack entry, slot, generic)
  state.canEdit = [](const MixerUnitAddress& a, int slot) { return a.kind == kSynth && slot == -1; };
  state.openEditor = [&](const MixerUnitAddress& a, int slot, bool generic) { opened.push_back({a.unit, slot, generic}); };
  const CPoint name = Control(0, 0, kPrmInstrument)->GetRect().TopLeft() + CPoint(30, 7);
  for (bool ctrl : {false, true}) {
    if (ctrl) keybd_event(VK_CONTROL, 0, 0, 0);
    ASSERT_TRUE(view.BuildItemMenu(Control(0, 0, kPrmInstrument), &menu));
    view.OnMenuCommand(kCmdEffectEdit);
    if (ctrl) keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    view.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON | (ctrl ? MK_CONTROL : 0), MAKELPARAM(name.x, name.y));
  }
  EXPECT_EQ(opened, (std::vector<std::tuple<int, int, bool>>{{0, -1, false}, {0, -1, false}, {0, -1, true}, {0, -1, true}}));
  ASSERT_TRUE(view.BuildItemMenu(Control(0, 0, kPrmInstrument), &menu));
  view.OnMenuCommand(kCmdEffectRemove);
  menu.DestroyMenu();
  EXPECT_EQ(mixer->GetSynthCount(), 0);
  EXPECT_EQ(host.notices.back(), (std::pair<int, int>{0, 4}));
}
