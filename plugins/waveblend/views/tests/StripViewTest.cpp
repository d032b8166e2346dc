// The channel view and the master column over a mixer model with a real engine: the strips'
// layout for the send section's states and modes and for stereo pairs, and what the mouse on
// their controls changes in the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/afx/ui/tests/EditLook.h"
#include "platform/win32/CodePage.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"
#include "plugins/waveblend/views/MixViews.h"
#include "plugins/waveblend/views/tests/StripPixels.h"

using namespace zep::mixview;
using namespace zep::mixer;

namespace {

CWinApp theApp("ZepWaveBlendStripViewTest");

// Two DMO effects in the scanner's list.
class NamingHost : public test::RecordingHost {
 public:
  std::string GetPlugName(const InsertEffectSpec& spec) const override {
    if (spec.kind != 1 || spec.index < 0 || spec.index >= 2) return {};
    return spec.index == 0 ? "Gain" : "fxecho";
  }
};

class StripView : public test::ModelTestOf<NamingHost> {
 protected:
  void SetUp() override {
    ModelTestOf::SetUp();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "mixer", WS_POPUP | WS_VISIBLE, 0, 0, 900, 540, nullptr, nullptr));
    ASSERT_TRUE(view.CreateView(&frame, 1, mixer.get(), &state, &art));
    view.MoveWindow(0, 0, 800, 530);
    ASSERT_TRUE(master.CreateView(&frame, 2, mixer.get(), &state, &art));
    master.MoveWindow(800, 0, CWaveBlendMstrView::kWidth, 530);
    master.m_channelView = &view;
    host.Clear();
  }
  void TearDown() override {
    master.DestroyWindow();
    view.DestroyWindow();
    frame.DestroyWindow();
    ModelTestOf::TearDown();
  }
  CMixItem* Control(int kind, int index, int param) {
    StripRecord* s = view.FindStrip({kind, 0, index});
    return s ? s->Find(param) : nullptr;
  }
  // A press, a move and a release at client points of a view.
  static void Drag(CWnd& on, CPoint from, CPoint to) {
    on.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    on.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    on.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  }
  static CPoint Centre(const CMixItem* item) { return item->GetRect().CenterPoint(); }
  void ClickOn(int kind, int index, int param) {
    const CPoint p = Centre(Control(kind, index, param));
    Drag(view, p, p);
  }
  MixerUnitParams Params(int kind, int index) {
    MixerUnitParams p{};
    EXPECT_TRUE(mixer->GetUnitParams({kind, 0, index}, &p));
    return p;
  }

  CWnd frame;
  MixViewState state;
  CStripArt art;
  CWaveBlendChView view;
  CWaveBlendMstrView master;
};

TEST_F(StripView, ChannelStripsThenEffectReturnsSideBySide) {
  ASSERT_EQ(view.Strips().size(), 8u + 4u);
  EXPECT_EQ(view.ContentSize(), CSize(54 * 8 + 70 * 4 + 2, 501));
  EXPECT_EQ(view.GetStripRect({kCh, 0, 0}, FALSE), CRect(1, 0, 54, 500));
  EXPECT_EQ(view.GetStripRect({kCh, 0, 7}, FALSE).left, 1 + 54 * 7);
  EXPECT_EQ(view.GetStripRect({kEff, 0, 0}, FALSE), CRect(1 + 54 * 8, 0, 1 + 54 * 8 + 69, 500));
  EXPECT_EQ(view.GetStripRect({kEff, 0, 3}, FALSE).left, 1 + 54 * 8 + 70 * 3);
  EXPECT_TRUE(view.GetStripRect({kAux, 0, 0}, FALSE).IsRectEmpty());
  // The model's defaults reach the controls.
  EXPECT_EQ(Control(kCh, 0, kPrmVolume)->GetValue(), Params(kCh, 0).volume);
  EXPECT_EQ(Control(kCh, 3, kPrmPan)->GetValue(), 64);
  EXPECT_EQ(Control(kEff, 1, kPrmPanL)->GetValue(), Params(kEff, 1).panL);
}

TEST_F(StripView, HidingTheSendSectionLiftsEverythingBelowIt) {
  const CRect mute = Control(kCh, 2, kPrmMute)->GetRect(), fader = Control(kCh, 2, kPrmVolume)->GetRect();
  const CRect name = Control(kEff, 0, kPrmName)->GetRect(), insert = Control(kCh, 2, kPrmInsert)->GetRect();
  view.ApplySendSection(FALSE, TRUE);
  EXPECT_EQ(view.ContentSize().cy, 351);
  EXPECT_EQ(Control(kCh, 2, kPrmMute)->GetRect(), CRect(mute.left, mute.top - 150, mute.right, mute.bottom - 150));
  EXPECT_EQ(Control(kCh, 2, kPrmVolume)->GetRect().top, fader.top - 150);
  EXPECT_EQ(Control(kEff, 0, kPrmName)->GetRect().top, name.top - 150);
  EXPECT_EQ(Control(kCh, 2, kPrmInsert)->GetRect(), insert) << "above the section";
  EXPECT_FALSE(Control(kCh, 2, kPrmSendLevel)->IsVisible());
  EXPECT_FALSE(Control(kCh, 2, kPrmSendOn + 3)->IsVisible());
  view.ApplySendSection(TRUE, TRUE);
  EXPECT_EQ(Control(kCh, 2, kPrmMute)->GetRect(), mute);
  EXPECT_TRUE(Control(kCh, 2, kPrmSendLevel)->IsVisible());
}

// Hiding the send section takes a cursor off a send or routing control of the selected strip to
// that strip's fader, and selects the strip; other cursors and other selections stay.
TEST_F(StripView, HidingTheSendSectionTakesTheCursorFromItsControlsToTheFader) {
  struct Case {
    const char* what;
    int selectedKind;
    MixItemKey cursor;
    int param;  // where the cursor ends
    bool selects;
  };
  const Case cases[] = {
      {"send 3's level of a CH strip", kCh, {kCh, 0, 2, kPrmSendLevel + 2}, kPrmVolume, true},
      {"send 2's switch", kCh, {kCh, 0, 2, kPrmSendOn + 1}, kPrmVolume, true},
      {"send 4's pre switch", kCh, {kCh, 0, 2, kPrmSendPre + 3}, kPrmVolume, true},
      {"a routing button", kCh, {kCh, 0, 2, kPrmRouting + 1}, kPrmVolume, true},
      {"an EFF return's send", kEff, {kEff, 0, 1, kPrmSendLevel + 3}, kPrmVolume, true},
      {"the mute button", kCh, {kCh, 0, 2, kPrmMute}, kPrmMute, false},
      {"the MASTER selected", kMaster, {kCh, 0, 2, kPrmSendLevel + 2}, kPrmSendLevel + 2, false},
  };
  for (const Case& c : cases) {
    std::vector<MixerUnitAddress> selected;
    state.selection = [&](int) { return MixerUnitAddress{c.selectedKind, 0, c.cursor.index}; };
    state.select = [&](const MixerUnitAddress& a) { selected.push_back(a); };
    view.ApplySendSection(TRUE, TRUE);
    view.SetCursorItem(c.cursor);
    view.ApplySendSection(FALSE, TRUE);
    view.LeaveSendSection();
    const MixItemKey at = view.KeyCursor().GetPosition().key;
    EXPECT_EQ(at.param, c.param) << c.what;
    EXPECT_EQ(at.kind, c.cursor.kind) << c.what;
    EXPECT_EQ(at.index, c.cursor.index) << c.what;
    if (c.param == kPrmVolume) EXPECT_EQ(view.Cursor(), Control(c.cursor.kind, c.cursor.index, kPrmVolume)) << c.what;
    ASSERT_EQ(selected.size(), c.selects ? 1u : 0u) << c.what;
    if (c.selects) EXPECT_TRUE(SameUnit(selected[0], {c.cursor.kind, 0, c.cursor.index})) << c.what;
  }
}

TEST_F(StripView, TheSendModeDecidesWhichSendsAndRoutingsShow) {
  struct Case {
    int mode, kind, index;
    bool sends[4];
    bool routing;
  };
  const Case cases[] = {
      {kSendEff, kCh, 0, {true, true, true, true}, false},
      {kSendEff, kEff, 0, {false, true, true, true}, false},   // EFF 1 sends to the higher ones only
      {kSendEff, kEff, 3, {false, false, false, false}, false},  // EFF 4 to none
      {kSendAux, kEff, 3, {true, true, true, true}, false},
      {kSendRouting, kCh, 5, {false, false, false, false}, true},
      {kSendRouting, kEff, 2, {false, false, false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " strip " << c.index);
    state.sendMode = c.mode;
    view.RefreshSendMode();
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(Control(c.kind, c.index, kPrmSendLevel + k)->IsVisible(), c.sends[k]) << k;
      EXPECT_EQ(Control(c.kind, c.index, kPrmSendOn + k)->IsVisible(), c.sends[k]) << k;
    }
    EXPECT_EQ(Control(c.kind, c.index, kPrmRouting)->IsVisible(), c.routing);
  }
}

TEST_F(StripView, APairedOddStripGivesUpItsInputsAndMirrorsItsFaderAndMeter) {
  const CRect fader = Control(kCh, 3, kPrmVolume)->GetRect(), level = Control(kCh, 3, kPrmInputLevel)->GetRect();
  const CRect meter = view.FindStrip({kCh, 0, 3})->meters[0]->GetRect();
  ASSERT_TRUE(mixer->SetPair({kCh, 0, 2}, TRUE));
  view.RefreshAll();
  EXPECT_EQ(Control(kCh, 2, kPrmPair)->GetValue(), 1);
  EXPECT_FALSE(Control(kCh, 3, kPrmInput)->IsVisible());
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(Control(kCh, 3, kPrmInsert + k)->IsVisible());
  EXPECT_TRUE(Control(kCh, 2, kPrmInsert)->IsVisible());
  EXPECT_EQ(Control(kCh, 3, kPrmVolume)->GetRect().left, fader.left + 22);
  EXPECT_EQ(Control(kCh, 3, kPrmInputLevel)->GetRect().left, level.left - 24);
  EXPECT_EQ(view.FindStrip({kCh, 0, 3})->meters[0]->GetRect().left, meter.left - 24);

  // Clicking the odd strip's Pair area hits the even strip's button: the pair parts again.
  const CRect button = Control(kCh, 2, kPrmPair)->GetRect();
  const CPoint pair(button.right - 3, button.top + 8);
  ASSERT_GT(pair.x, view.GetStripRect({kCh, 0, 3}, TRUE).left) << "the button reaches into the odd strip";
  Drag(view, pair, pair);
  EXPECT_FALSE(Params(kCh, 2).paired);
  EXPECT_TRUE(Control(kCh, 3, kPrmInput)->IsVisible());
  EXPECT_EQ(Control(kCh, 3, kPrmVolume)->GetRect(), fader);
}

// A pair's Pair button reaches into the odd strip's column and shows there whole, paired or not:
// the odd strip's background does not cover its right half.
TEST_F(StripView, ThePairButtonShowsWholeAcrossTheBorderOfItsTwoStrips) {
  for (const BOOL paired : {FALSE, TRUE}) {
    SCOPED_TRACE(paired ? "paired" : "not paired");
    ASSERT_TRUE(mixer->SetPair({kCh, 0, 2}, paired) || !paired);
    view.RefreshAll();
    view.Invalidate(FALSE);
    view.UpdateWindow();
    AfxProcessEvents(50);
    const CWindowImage shot = AfxGrabWindow(view.m_hWnd);
    ASSERT_FALSE(shot.IsNull());
    CMixItem* pair = Control(kCh, 2, kPrmPair);
    ASSERT_EQ(pair->GetValue(), paired ? 1 : 0);
    auto* button = dynamic_cast<CMixBtnItem*>(pair);
    ASSERT_NE(button, nullptr);
    const CRect area = pair->GetRect();
    const int border = view.GetStripRect({kCh, 0, 3}, TRUE).left;
    ASSERT_LT(area.left, border);
    ASSERT_GT(area.right, border);
    const int left = PixelsUnlikeTheButton(shot, button, CRect(area.left, area.top, border, area.bottom));
    const int right = PixelsUnlikeTheButton(shot, button, CRect(border, area.top, area.right, area.bottom));
    EXPECT_EQ(left, 0) << "pixels unlike the button in the even strip";
    EXPECT_EQ(right, 0) << "pixels unlike the button in the odd strip";
  }
}

TEST_F(StripView, AFaderDragSetsTheVolumeAndEndsTheTouch) {
  // The cursor starts on channel 1's fader, so the first press already moves it.
  CMixItem* fader = Control(kCh, 0, kPrmVolume);
  const CRect r = fader->GetRect();
  Drag(view, CPoint(r.left + 7, r.top + 82), CPoint(r.left + 7, r.top + 32));
  EXPECT_EQ(Params(kCh, 0).volume, 127 - 127 * 17 / 85);
  const std::vector<test::Report> reports = host.Of({kCh, 0, 0}, kParamVolume);
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front().value, 127 - 127 * 67 / 85);
  EXPECT_EQ(reports.front().extra, 1);
  EXPECT_EQ(reports.back().extra, 2) << "the release reports the value once more";
  EXPECT_EQ(reports.back().value, Params(kCh, 0).volume);
}

// The end of a press reports the control's parameter once more with extra 2, by the control and
// the send display mode; the controls that carry no level report nothing. (The model reports a
// send's pre switch under no code.)
TEST_F(StripView, TheEndOfAPressReportsItsParameterOnceMore) {
  const InsertEffectSpec gain{1, 0};
  mixer->SetInsertBySpec({kCh, 0, 1}, 2, &gain);
  struct Case {
    int kind, index, param, mode;
    int reports;  // with extra 2: 0 or 1
    uint32_t code;
    int reportIndex;
  };
  const Case cases[] = {
      {kCh, 1, kPrmInsert + 2, kSendEff, 1, 0x2000, 2},
      {kCh, 1, kPrmSendOn + 1, kSendEff, 1, 0x10000, 1},
      {kCh, 1, kPrmSendOn + 3, kSendAux, 1, 0x80000, 3},
      {kCh, 1, kPrmSendOn, kSendRouting, 0, 0, 0},
      {kCh, 1, kPrmSendPre + 2, kSendEff, 1, 0, 0},
      {kCh, 1, kPrmSendPre, kSendAux, 1, 0, 0},
      {kCh, 1, kPrmSendPre + 1, kSendRouting, 0, 0, 0},
      {kCh, 1, kPrmMute, kSendEff, 1, 0x400000, 0},
      {kCh, 1, kPrmSolo, kSendEff, 1, 0x800000, 0},
      {kEff, 1, kPrmEffInput, kSendEff, 1, 0x200, 0},
      {kCh, 1, kPrmSendLevel + 3, kSendEff, 1, 0x4000, 3},
      {kCh, 1, kPrmSendLevel + 1, kSendAux, 1, 0x20000, 1},
      {kCh, 1, kPrmSendLevel, kSendRouting, 0, 0, 0},
      {kCh, 1, kPrmPan, kSendEff, 1, 0x10, 0},
      {kEff, 2, kPrmPanL, kSendEff, 1, 0x20, 0},
      {kEff, 2, kPrmPanR, kSendEff, 1, 0x40, 0},
      {kCh, 1, kPrmVolume, kSendEff, 1, 0x2, 0},
      {kCh, 0, kPrmPair, kSendEff, 0, 0, 0},
      {kCh, 1, kPrmInput, kSendEff, 0, 0, 0},
      {kCh, 1, kPrmInputLevel, kSendEff, 0, 0, 0},
      {kCh, 1, kPrmRouting + 2, kSendRouting, 0, 0, 0},
      {kCh, 1, kPrmAutomation, kSendEff, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " strip " << c.index << " control " << c.param << " mode "
                                    << c.mode);
    state.sendMode = c.mode;
    CMixItem* control = Control(c.kind, c.index, c.param);
    ASSERT_NE(control, nullptr);
    host.Clear();
    view.SendMessage(WM_MIX_ITEMRELEASED, 0, reinterpret_cast<LPARAM>(control));
    std::vector<test::Report> ends;
    for (const test::Report& r : host.reports)
      if (r.extra == 2 && r.address.kind == c.kind && r.address.index == c.index) ends.push_back(r);
    ASSERT_EQ(ends.size(), static_cast<size_t>(c.reports));
    if (!c.reports) continue;
    EXPECT_EQ(ends[0].code, c.code);
    EXPECT_EQ(ends[0].index, c.reportIndex);
  }
}

// A pair the model refuses (the channel is locked against pairing) leaves the Pair button showing
// what the model keeps: off after a refused pairing, on after a refused parting.
TEST_F(StripView, ARefusedPairRequestLeavesTheButtonAsTheModelKeepsThePair) {
  for (const BOOL paired : {FALSE, TRUE}) {
    SCOPED_TRACE(paired ? "paired" : "not paired");
    mixer->FindStrip({kCh, 0, 2})->SetLock(kLockPairing, FALSE);
    ASSERT_TRUE(mixer->SetPair({kCh, 0, 2}, paired) || !paired);
    view.RefreshAll();
    mixer->FindStrip({kCh, 0, 2})->SetLock(kLockPairing, TRUE);
    const CRect button = Control(kCh, 2, kPrmPair)->GetRect();
    const CPoint pair(button.left + 3, button.top + 8);
    Drag(view, pair, pair);
    EXPECT_EQ(Params(kCh, 2).paired != FALSE, paired != FALSE) << "the model keeps its pair";
    EXPECT_EQ(Control(kCh, 2, kPrmPair)->GetValue(), paired ? 1 : 0);
  }
  mixer->FindStrip({kCh, 0, 2})->SetLock(kLockPairing, FALSE);
}

TEST_F(StripView, ButtonsAndKnobsChangeTheirStripAndAPairsPartnerFollows) {
  ASSERT_TRUE(mixer->SetPair({kCh, 0, 0}, TRUE));
  view.RefreshAll();
  // Send 2's switch: changed on both strips of the pair, the partner's button follows.
  const int on = Params(kCh, 0).effSends[1].on ? 1 : 0;
  host.Clear();
  ClickOn(kCh, 0, kPrmSendOn + 1);  // buttons act on the first click
  EXPECT_EQ(Params(kCh, 0).effSends[1].on ? 1 : 0, 1 - on);
  EXPECT_EQ(Params(kCh, 1).effSends[1].on ? 1 : 0, 1 - on);
  EXPECT_EQ(Control(kCh, 1, kPrmSendOn + 1)->GetValue(), 1 - on);
  // One call for each channel, each passed on to the other side by the model (the reports of
  // the change; the release that ends the touch is reported apart).
  const auto changes = [&](int index, uint32_t code) {
    const std::vector<test::Report> all = host.Of({kCh, 0, index}, code);
    return std::count_if(all.begin(), all.end(), [](const test::Report& r) { return r.extra == 1; });
  };
  EXPECT_EQ(changes(0, kParamEffSendOn), 2);
  EXPECT_EQ(changes(1, kParamEffSendOn), 2);
  // The volume: both faders move, on one call that the model passes on to the partner.
  CMixItem* fader = Control(kCh, 0, kPrmVolume);
  const CPoint at(fader->GetRect().left + 7, fader->GetRect().top + 50);
  Drag(view, at, at);  // the first press may only focus it
  host.Clear();
  Drag(view, at, CPoint(at.x, at.y + 20));
  const int volume = Params(kCh, 0).volume;
  EXPECT_EQ(Params(kCh, 1).volume, volume);
  EXPECT_EQ(Control(kCh, 1, kPrmVolume)->GetValue(), volume);
  // Each side is told each new value once: twice would be a second call on the partner.
  for (int index : {0, 1}) {
    std::vector<int> values;
    for (const test::Report& r : host.Of({kCh, 0, index}, kParamVolume))
      if (r.extra == 1) values.push_back(r.value);
    ASSERT_FALSE(values.empty()) << index;
    EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end()) << index;
    EXPECT_EQ(values.back(), volume) << index;
  }
  // Mute of channel 6 alone.
  ClickOn(kCh, 5, kPrmMute);
  EXPECT_TRUE(Params(kCh, 5).mute);
  EXPECT_FALSE(Params(kCh, 4).mute);
  // An EFF return's pan right, through two clicks (the first focuses).
  CMixItem* panR = Control(kEff, 2, kPrmPanR);
  const CRect r = panR->GetRect();
  const CPoint right(r.left + 32, r.top + 16);
  Drag(view, right, right);
  Drag(view, right, right);
  EXPECT_EQ(Params(kEff, 2).panR, 100);
}

TEST_F(StripView, DirectOutTurnsTheOutputTextOrange) {
  auto* out = static_cast<CMixTxtItem*>(Control(kCh, 4, kPrmOutput));
  EXPECT_EQ(out->TextColor(), RGB(128, 128, 128));
  EXPECT_EQ(out->GetText(), CString("-----")) << "no output port";
  static const std::vector<int32_t> ready(8, 1);
  state.ports = [](bool, CPortList* list) { AppendPortEntries({"dev", 1, 8, &ready}, -1, list); };
  mixer->SetOutputPort({kCh, 0, 4}, 3);
  view.RefreshStrip({kCh, 0, 4});
  EXPECT_EQ(out->GetText(), CString("4 dev")) << "the output port's number and device";
  state.sendMode = kSendRouting;
  view.RefreshSendMode();
  ClickOn(kCh, 4, kPrmDirectOut);
  EXPECT_TRUE(Params(kCh, 4).directOut);
  EXPECT_EQ(out->TextColor(), RGB(255, 128, 64));
  mixer->SetRouting({kCh, 0, 4}, 5, FALSE, TRUE);
  view.RefreshStrip({kCh, 0, 4});
  EXPECT_EQ(out->TextColor(), RGB(128, 128, 128));
}

TEST_F(StripView, AnInsertShowsItsEffectsNameOnlyWhenTheScannerListsIt) {
  const InsertEffectSpec gain{1, 0}, level{1, 2};
  mixer->SetInsertBySpec({kCh, 0, 0}, 0, &gain);
  mixer->SetInsertBySpec({kCh, 0, 0}, 1, &level);  // made, but past the names the list gives
  view.RefreshAll();
  ASSERT_EQ(Params(kCh, 0).inserts[1].kind, 1);
  EXPECT_EQ(Control(kCh, 0, kPrmInsert)->GetText(), CString("Gain"));
  EXPECT_EQ(Control(kCh, 0, kPrmInsert)->GetValue(), 1);
  EXPECT_EQ(Control(kCh, 0, kPrmInsert + 1)->GetText(), CString(""));
  EXPECT_EQ(Control(kCh, 0, kPrmInsert + 2)->GetText(), CString(""));
}

// A strip's name opened for editing shows white on black, from the box's left border.
TEST_F(StripView, AStripsNameBoxIsWhiteOnBlackWithoutALeftMargin) {
  auto* name = static_cast<CMixTxtItem*>(Control(kCh, 1, kPrmName));
  const CPoint p = Centre(name);
  view.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  ASSERT_NE(name->Edit(), nullptr);
  zep::testing::ExpectEditLook(name->Edit(), RGB(255, 255, 255), RGB(0, 0, 0), "MM");
  name->EndEdit();
}

TEST_F(StripView, AStripsNameIsTakenOnEnterAndLeftAloneOnEscape) {
  auto* name = static_cast<CMixTxtItem*>(Control(kCh, 1, kPrmName));
  const CString before = name->GetText();
  struct Case {
    UINT key;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {{VK_ESCAPE, "Nope", nullptr}, {VK_RETURN, "Bass", "Bass"}};
  for (const Case& c : cases) {
    const CPoint p = Centre(name);
    view.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ASSERT_NE(name->Edit(), nullptr);
    name->Edit()->SetWindowText(c.typed);
    MSG key{name->Edit()->m_hWnd, WM_KEYDOWN, c.key, 0, 0, {}};
    EXPECT_TRUE(name->Edit()->PreTranslateMessage(&key));
    AfxPumpPending();
    AfxProcessEvents(10);
    EXPECT_EQ(name->Edit(), nullptr) << "closed";
    EXPECT_EQ(CString(Params(kCh, 1).name), CString(c.kept ? c.kept : static_cast<LPCTSTR>(before)));
    EXPECT_EQ(name->GetText(), CString(c.kept ? c.kept : static_cast<LPCTSTR>(before)));
  }
}

TEST_F(StripView, TheMasterColumnsSendModeButtonsChooseOneMode) {
  CMixItem* routing = master.Find(kPrmSendModeEff + 2);
  ASSERT_NE(routing, nullptr);
  const CPoint p = Centre(routing);
  Drag(master, p, p);
  EXPECT_EQ(state.sendMode, kSendRouting);
  EXPECT_EQ(master.Find(kPrmSendModeEff)->GetValue(), 0);
  EXPECT_EQ(routing->GetValue(), 1);
  EXPECT_TRUE(Control(kCh, 0, kPrmRouting)->IsVisible()) << "the channel view follows";
  // The master fader sets the master's volume.
  CMixItem* fader = master.Find(kPrmVolume);
  const CRect r = fader->GetRect();
  Drag(master, CPoint(r.left + 7, r.top + 15), CPoint(r.left + 7, r.top + 15));
  Drag(master, CPoint(r.left + 7, r.top + 15), CPoint(r.left + 7, r.top + 15));
  EXPECT_EQ(Params(kMaster, 0).volume, 127);
}

// After the channels were made anew the master column goes back to its top and shows what the
// model holds, changes no refresh told it of included.
// The strips' name font and caption font come from the mixer's texts in the language of the
// interface: Arial in English, the caption's Japanese face with its character set in Japanese.
TEST_F(StripView, TheNameAndCaptionFontsComeFromTheMixersTextsInEachLanguage) {
  struct Case {
    LANGID language;
    const char* captionFace;  // UTF-8
    int captionCharset;
  };
  const Case cases[] = {{1033, "Arial", 0}, {1041, "ＭＳ Ｐゴシック", 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    AfxSetUILanguage(c.language);
    CWaveBlendMstrView column;
    ASSERT_TRUE(column.CreateView(&frame, 3, mixer.get(), &state, &art));
    const auto logFont = [](const CMixItem* item) {
      LOGFONT f{};
      EXPECT_TRUE(item && item->m_font && item->m_font->GetLogFont(&f));
      return f;
    };
    const LOGFONT name = logFont(column.Find(kPrmName)), caption = logFont(column.Find(kPrmMute));
    EXPECT_STREQ(name.lfFaceName, "Arial");
    EXPECT_EQ(name.lfWeight, 600);
    EXPECT_EQ(zep::AnsiToUtf8(caption.lfFaceName, c.language == 1041 ? 932 : CP_ACP), c.captionFace);
    EXPECT_EQ(caption.lfWeight, 400);
    EXPECT_EQ(caption.lfCharSet, c.captionCharset);
    EXPECT_EQ(caption.lfHeight, name.lfHeight) << "both 8 points";
    column.DestroyWindow();
  }
  AfxSetUILanguage(1033);
}

TEST_F(StripView, TheMasterColumnStartsAgainAtItsTopFromTheModel) {
  master.MoveWindow(800, 0, CWaveBlendMstrView::kWidth, 300);
  master.UpdateScrollBars();
  master.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  ASSERT_GT(master.GetScrollPos(SB_VERT), 0);
  mixer->SetVolume({kMaster, 0, 0}, 20, 0, FALSE);
  mixer->SetMute({kMaster, 0, 0}, TRUE, 0, FALSE);
  mixer->SetStripName({kMaster, 0, 0}, "Main");
  ASSERT_NE(master.Find(kPrmVolume)->GetValue(), 20);
  master.ResetScroll();
  EXPECT_EQ(master.GetScrollPos(SB_VERT), 0);
  EXPECT_EQ(master.Find(kPrmVolume)->GetValue(), 20);
  EXPECT_EQ(master.Find(kPrmMute)->GetValue(), 1);
  EXPECT_EQ(master.Find(kPrmName)->GetText(), CString("Main"));
}

// The MASTER's balance is the column's larger knob under MUTE; a rotary press turns it as its
// picture shows it: straight up is the centre, left of the knob's centre is L, right is R, and
// the lowest quarter gives the ends. The press point is taken from the view's own pixels.
TEST_F(StripView, TheMastersBalanceKnobTurnsAboutTheCentreItsPictureShows) {
  CMixItem* balance = master.Find(kPrmPan);
  ASSERT_NE(balance, nullptr);
  const CRect r = balance->GetRect();
  EXPECT_EQ(r.Size(), CSize(48, 44));
  const CRect mute = master.Find(kPrmMute)->GetRect();
  EXPECT_GT(r.top, mute.bottom) << "under MUTE";
  EXPECT_LT(r.bottom, master.Find(kPrmVolume)->GetRect().top + 10) << "over the fader";
  // The knob's cap, found in the drawn column: the darkest disc around its picture's centre.
  AfxProcessEvents(50);
  const CWindowImage shot = AfxGrabWindow(master.m_hWnd);
  ASSERT_FALSE(shot.IsNull());
  const CPoint centre = r.TopLeft() + CPoint(22, 19);
  const auto cap = [&](CPoint p) { return (shot.Pixel(p.x, p.y) & 0xFFFFFF) == 0x282A34; };  // RGB(40, 42, 52)
  EXPECT_TRUE(cap(centre + CPoint(8, 0))) << "the cap right of the centre";
  EXPECT_TRUE(cap(centre + CPoint(-8, 4))) << "and left of it";
  EXPECT_TRUE(cap(centre + CPoint(0, 13))) << "and under it";
  struct Case {
    CPoint at;  // from the knob's centre
    int value;
  };
  const Case cases[] = {{{0, -12}, 64}, {{10, 0}, 100}, {{-10, 0}, 27}, {{6, 12}, 127}, {{-6, 12}, 1}};
  Drag(master, centre, centre);  // the first press gives the knob the keyboard
  for (const Case& c : cases) {
    const CPoint p = centre + c.at;
    master.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    master.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(Params(kMaster, 0).pan, c.value) << c.at.x << "," << c.at.y;
  }
}

// The master column's picture is 88 pixels wide and as high as its strip (501 with the send
// section, 351 without); the view shows its own colour beside and below it, never black.
TEST_F(StripView, TheMasterColumnShowsTheViewsColourAroundItsPicture) {
  const uint32_t viewColour = 0xFF696982;  // RGB(105, 105, 130)
  struct Case {
    BOOL send;
    CPoint below, beside, inside;
  } cases[] = {{TRUE, {40, 515}, {93, 100}, {40, 505 - 15}}, {FALSE, {40, 400}, {93, 100}, {40, 340}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.send ? "send section" : "no send section");
    state.sendShown = c.send;
    master.SetSendSectionShown(c.send, FALSE);
    master.UpdateWindow();
    AfxProcessEvents(50);
    const CWindowImage shot = AfxGrabWindow(master.m_hWnd);
    ASSERT_FALSE(shot.IsNull());
    EXPECT_EQ(shot.Pixel(c.below.x, c.below.y), viewColour) << "below the picture";
    EXPECT_EQ(shot.Pixel(c.beside.x, c.beside.y), viewColour) << "beside it";
    EXPECT_NE(shot.Pixel(c.inside.x, c.inside.y), viewColour) << "the picture itself";
  }
}

// The MASTER's Mixdown button asks the host and shows only what the document reports: a click
// alone never lights it, a running mix-down does, and a click while one runs keeps it lit.
TEST_F(StripView, TheMastersMixdownButtonAsksTheHostAndShowsWhatTheHostReports) {
  std::vector<int> asked;
  bool running = false;
  CString shown;
  state.status = [&](const CString& text) { shown = text; };
  state.mixdownRunning = [&] { return running; };
  CMixItem* mixdown = master.Find(kPrmMixdown);
  ASSERT_NE(mixdown, nullptr);
  EXPECT_EQ(mixdown->GetRect(), CRect(27, 218, 61, 241));
  struct Step {
    bool runningAfterClick;  // what the host reports once it was asked
    int asked, shown;
  };
  const Step steps[] = {{false, 1, 0}, {true, 1, 1}, {true, 0, 1}, {false, 0, 0}};
  for (const Step& s : steps) {
    asked.clear();
    const CPoint p = Centre(mixdown);
    state.requestMixdown = [&, s](int on) {
      asked.push_back(on);
      running = s.runningAfterClick;
    };
    Drag(master, p, p);
    EXPECT_EQ(asked, std::vector<int>{s.asked});
    EXPECT_EQ(mixdown->GetValue(), s.shown);
    EXPECT_EQ(shown.Left(10), CString("Mixdown : ")) << "the button names itself on the status";
  }
  // The host's report of the end reaches the button with the MASTER's refresh.
  running = true;
  master.Refresh();
  EXPECT_EQ(mixdown->GetValue(), 1);
  running = false;
  master.Refresh();
  EXPECT_EQ(mixdown->GetValue(), 0);
  // With the send section hidden it moves to the top and comes first in the cursor order.
  for (int round = 0; round < 2; ++round) {
    master.SetSendSectionShown(FALSE, TRUE);
    EXPECT_EQ(mixdown->GetRect().top, 8);
    ASSERT_FALSE(master.KeyCursor().Vertical().empty());
    EXPECT_EQ(master.KeyCursor().Vertical().front().param, kPrmMixdown);
    master.SetSendSectionShown(TRUE, TRUE);
    EXPECT_EQ(mixdown->GetRect(), CRect(27, 218, 61, 241));
    EXPECT_EQ(master.KeyCursor().Vertical()[4].param, kPrmMixdown);
  }
}

// The page's request to show a strip (from the remote surface after a bank change): the strip
// goes to the view's left edge, or as far as the EFF returns' end lets it; requests for the
// master, the AUX/BUS window's kinds and strips that do not exist leave the view where it is.
TEST_F(StripView, AShowRequestScrollsItsStripToTheLeftAsFarAsTheEndAllows) {
  view.MoveWindow(0, 0, 300, 530);
  CRect client;
  view.GetClientRect(&client);
  const int end = view.GetStripRect({kEff, 0, 3}, FALSE).right;
  ASSERT_GT(end, client.Width());
  enum To { kLeft, kEnd, kStays };
  struct Case {
    int kind, unit, index;
    To to;
  } cases[] = {
      {kCh, 0, 5, kLeft},     // CH6
      {kCh, 0, 0, kLeft},     // back to CH1
      {kEff, 0, 2, kEnd},     // EFF3: less than a view's width before the end
      {kMaster, 0, 0, kStays},
      {kAux, 0, 1, kStays},
      {kBus, 0, 0, kStays},
      {kCh, 0, 8, kStays},    // no CH9 on this mixer
      {kSynth, 0, 0, kStays}, // nor a rack entry
      {kCh, 0, 3, kLeft},
      {kEff, 0, 3, kEnd},
  };
  int at = view.GetScrollPos(SB_HORZ);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
    view.SendMessage(WM_MIX_SHOWUNIT, static_cast<WPARAM>(c.kind), MAKELPARAM(c.index, c.unit));
    if (c.to == kLeft) at = view.GetStripRect({c.kind, c.unit, c.index}, FALSE).left;
    if (c.to == kEnd) at = end - client.Width();
    EXPECT_EQ(view.GetScrollPos(SB_HORZ), at);
    if (c.to == kLeft) {
      EXPECT_EQ(view.GetStripRect({c.kind, c.unit, c.index}, TRUE).left, 0);
    }
  }
}

// The keyboard cursor's walks over the channel view: strip by strip for Up and Down, row by
// row across the strips for Left and Right, over the controls the send section hides.
TEST_F(StripView, TheArrowCommandsWalkTheControlsOfTheChannelView) {
  struct Step {
    UINT command;
    int kind, index, param;
  };
  const Step steps[] = {
      {27213, kCh, 0, kPrmAutomation},   // Down from CH1's fader
      {27210, kCh, 1, kPrmAutomation},   // Right to CH2
      {27212, kCh, 1, kPrmVolume},       // Up
      {27212, kCh, 1, kPrmInputLevel},
      {27211, kCh, 0, kPrmInputLevel},   // Left
      {27211, kEff, 3, kPrmPanR},        // the row before: pan, the last EFF strip's right knob
      {27210, kCh, 0, kPrmInputLevel},   // and back
      {27213, kCh, 0, kPrmVolume},
      {27211, kCh, 7, kPrmInputLevel},   // no EFF strip has an input level switch
  };
  ASSERT_EQ(view.Cursor(), Control(kCh, 0, kPrmVolume));
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "command " << s.command << " to " << s.kind << "/" << s.index << "/" << s.param);
    view.SendMessage(WM_COMMAND, s.command, 0);
    EXPECT_EQ(view.Cursor(), Control(s.kind, s.index, s.param));
  }
  // The send section hidden: Down from the last insert passes every send and routing.
  view.SetCursorItem({kCh, 0, 2, kPrmInsert + 3});
  view.ApplySendSection(FALSE, TRUE);
  view.SendMessage(WM_COMMAND, 27213, 0);
  EXPECT_EQ(view.Cursor(), Control(kCh, 2, kPrmMute));
  view.ApplySendSection(TRUE, TRUE);
  view.SendMessage(WM_COMMAND, 27212, 0);
  EXPECT_EQ(view.Cursor(), Control(kCh, 2, kPrmSendLevel + 3)) << "shown again, the routing still hidden";
}

TEST_F(StripView, TheCursorsControlTakesTheStepCommandsAndTheKeysReachTheView) {
  const int before = Params(kCh, 0).volume;
  struct Case {
    UINT command;
    int delta;
  };
  const Case cases[] = {{27214, 1}, {27216, 10}, {27215, -1}, {27217, -10}};
  int expected = before;
  for (const Case& c : cases) {
    view.SendMessage(WM_COMMAND, c.command, 0);
    expected += c.delta;
    EXPECT_EQ(Params(kCh, 0).volume, expected) << c.command;
  }
  // The arrow keys go through the mixer's key table.
  MSG right{view.m_hWnd, WM_KEYDOWN, VK_RIGHT, 0, 0, {}};
  EXPECT_TRUE(view.PreTranslateMessage(&right));
  EXPECT_EQ(view.Cursor(), Control(kCh, 1, kPrmVolume));
  // While a name is typed the keys stay in its box.
  auto* name = static_cast<CMixTxtItem*>(Control(kCh, 1, kPrmName));
  const CPoint p = Centre(name);
  view.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  ASSERT_NE(name->Edit(), nullptr);
  CMixItem* at = view.Cursor();
  MSG typed{name->Edit()->m_hWnd, WM_KEYDOWN, VK_RIGHT, 0, 0, {}};
  EXPECT_FALSE(view.PreTranslateMessage(&typed));
  EXPECT_EQ(view.Cursor(), at);
  name->EndEdit();
}

TEST_F(StripView, TabMovesTheCursorBetweenTheChannelsAndTheMasterColumn) {
  std::vector<MixerUnitAddress> selected;
  state.tabTarget = [this](const CRollView* from) -> CRollView* {
    return from == &view ? static_cast<CRollView*>(&master) : from == &master ? &view : nullptr;
  };
  state.select = [&](const MixerUnitAddress& a) { selected.push_back(a); };
  view.SendMessage(WM_COMMAND, 27210, 0);
  view.SendMessage(WM_COMMAND, 27219, 0);
  EXPECT_EQ(master.Cursor(), master.Find(kPrmVolume));
  ASSERT_FALSE(selected.empty());
  EXPECT_EQ(selected.back().kind, kMaster);
  // The master column's one list: Down and Right both go the same way, wrapping to the inserts.
  for (UINT command : {27213u, 27210u}) {
    master.SetCursorItem({kMaster, 0, 0, kPrmName});
    master.SendMessage(WM_COMMAND, command, 0);
    EXPECT_EQ(master.Cursor(), master.Find(kPrmOutput));
    master.SendMessage(WM_COMMAND, command, 0);
    EXPECT_EQ(master.Cursor(), master.Find(kPrmInsert)) << "wrapped";
  }
  master.SendMessage(WM_COMMAND, 27219, 0);
  EXPECT_EQ(view.Cursor(), Control(kCh, 1, kPrmVolume)) << "back where it left";
  EXPECT_EQ(selected.back().kind, kCh);
}

TEST(StatusText, EachKindOfParameterShowsItsValueItsWay) {
  struct Case {
    UINT id;
    int value, mode;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {32864, 101, kSendEff, "", "Volume : 0.00 dB"},
      {32864, 0, kSendEff, "", "Volume : -oo     dB"},
      {32859, 101, kSendEff, "", "EFF Send1 : 0.00 dB"},
      {32860, 101, kSendAux, "", "AUX Send2 : 0.00 dB"},
      {32862, 101, kSendRouting, "", "Send4 : 0.00 dB"},
      {32863, 64, kSendEff, "", "Pan : C"},
      {32863, 65, kSendEff, "", "Pan : R1"},
      {32959, 63, kSendEff, "", "Balance : L1"},
      {32871, 0, kSendEff, "3 Dev", "Output Device : 3 Dev"},
      {32881, 1, kSendEff, "", "MUTE : ON"},
      {32874, 0, kSendAux, "", "AUX Send2 : OFF"},
      {32877, 1, kSendEff, "", "EFF Send1 : PRE"},
      {32880, 0, kSendRouting, "", "Send4 : POST"},
      {32922, 2, kSendEff, "", "Automation Mode : TOUCH"},
      {32922, 7, kSendEff, "", "Automation Mode : "},
      {32890, 127, kSendEff, "", "EFF  Input Level : 6.00 dB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildItemStatusText(c.id, c.value, c.text, c.mode), CString(c.shown)) << c.id << " " << c.value;
}

TEST_F(StripView, ATouchedControlNamesItselfAndItsValueOnThePagesStatus) {
  CString shown;
  state.status = [&](const CString& text) { shown = text; };
  view.SetCursorItem({kCh, 0, 2, kPrmPan});
  view.SendMessage(WM_COMMAND, 27214, 0);  // Ctrl+Up: one step right
  EXPECT_EQ(shown, CString("Pan : R1"));
  view.SetCursorItem({kCh, 0, 2, kPrmMute});
  view.SendMessage(WM_COMMAND, 27214, 0);
  EXPECT_EQ(shown, CString("MUTE : ON"));
}

// A button's caption lies inside its picture in every look: the first and last columns between
// the edges show the button's face alone, never part of a letter (six capitals in the 34 pixels
// of the BUS strips' STEREO, the automation modes' five).
TEST(StripArt, EveryButtonsCaptionFitsInsideItsPicture) {
  const struct {
    const char* what;
    UINT id;
  } cases[] = {
      {"STEREO on", 27165}, {"STEREO off", 27166}, {"STEREO pressed", 27167}, {"MUTE", 27077},
      {"SOLO", 27080},      {"MIX", 27169},        {"PRE", 27071},          {"OFF", 10266},
      {"READ", 10267},      {"TOUCH", 10268},      {"LATCH", 10269},        {"EFF", 27157},
      {"DO", 27115},        {"ON", 10250},
  };
  CStripArt art;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CBitmap* picture = art.Get(c.id);
    ASSERT_NE(picture, nullptr);
    const CSize size = CStripArt::SizeOf(c.id);
    // The face: the picture's commonest colour.
    std::map<COLORREF, int> counts;
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) ++counts[picture->GetPixel(x, y)];
    const COLORREF face =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    EXPECT_GT(counts.size(), 3u) << "a caption is drawn";
    for (int y = 1; y < size.cy - 1; ++y) {
      EXPECT_EQ(picture->GetPixel(0, y), face) << "left column, row " << y;
      EXPECT_EQ(picture->GetPixel(size.cx - 1, y), face) << "right column, row " << y;
    }
  }
}

}  // namespace

// A channel view first shown while the control surface is on its BUS/AUX layer, with no AUX/BUS
// window yet, opens that window through the page's AUX/BUS command; otherwise it asks nothing.
TEST_F(StripView, OnTheSurfacesBusAuxLayerTheFirstShowOpensTheAuxBusWindow) {
  for (const bool wanted : {true, false}) {
    SCOPED_TRACE(wanted);
    MixViewState shown;
    std::vector<UINT> commands;
    shown.pageCommand = [&](UINT id) { commands.push_back(id); };
    shown.surfaceWantsAuxBus = [&] { return wanted; };
    CWaveBlendChView other;
    ASSERT_TRUE(other.CreateView(&frame, 3, mixer.get(), &shown, &art));
    AfxPumpPending();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 27224u), wanted ? 1 : 0);
    other.DestroyWindow();
  }
}
