// The strip controls on a window that stands for their view: it keeps the focused control the
// way a view does and logs every report. Mouse and wheel input go through the item group, as
// the views hand it on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/afx/ui/App.h"
#include "plugins/waveblend/views/MixDrawnItems.h"
#include "plugins/waveblend/views/MixItem.h"

using namespace zep::mixview;

namespace {

// Feeds hand-built mouse and wheel messages to the strip controls and checks their values, hit
// tests and reports. Input runs from Send through the item group to the control, whose reports
// come back to Owner::WindowProc and are logged in m_log, read through Changes. Focus is held in
// Owner::m_focused: an NM_SETFOCUS report sets it, WM_MIX_GETCURSORITEM hands it back, and a test
// may also set it by hand. Tests of pure arithmetic, such as the fader's travel or the knob's
// frames, skip the group and ask the control directly.
CWinApp theApp("ZepWaveBlendControlsTest");

// The value is the control's at the moment of the report, so the press and release of one click
// can be told apart as 1 and 0.
struct Report {
  UINT what;  // WM_NOTIFY's code, or the private message
  int value;
};

class Owner : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      const auto* n = reinterpret_cast<const MixItemNotify*>(lParam);
      // Focus changes are logged like other notices as well; Changes filters them out again.
      if (n->hdr.code == NM_SETFOCUS) m_focused = n->item;
      m_log.push_back({n->hdr.code, n->item->GetValue()});
      return 0;
    }
    // The answer goes through the pointer in lParam and is null until a control has been focused.
    if (message == WM_MIX_GETCURSORITEM) {
      *reinterpret_cast<CMixItem**>(lParam) = m_focused;
      return 0;
    }
    // Here lParam is the control itself, while WM_NOTIFY passes a pointer to a structure that
    // names the control.
    if (message == WM_MIX_ITEMRELEASED || message == WM_MIX_ITEMSTATUS) {
      m_log.push_back({message, reinterpret_cast<CMixItem*>(lParam)->GetValue()});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // The reports other than focus changes.
  std::vector<Report> Changes() const {
    std::vector<Report> out;
    for (const Report& r : m_log)
      if (r.what != NM_SETFOCUS && r.what != WM_MIX_ITEMSTATUS) out.push_back(r);
    return out;
  }
  CMixItem* m_focused = nullptr;
  std::vector<Report> m_log;
};

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on a window that
    // was not made.
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
    // With a null strip list the group knows just the controls given to it by Add.
    m_group.Init(&m_owner, 10260, nullptr, FALSE);
  }
  void TearDown() override { m_owner.DestroyWindow(); }
  void Send(UINT message, WPARAM wParam, int x, int y) {
    // The message goes straight to the group without passing the window's queue, so its effect can
    // be checked on the next line.
    MSG msg{m_owner.m_hWnd, message, wParam, MAKELPARAM(x, y), 0, {x, y}};
    m_group.HandleMessage(&msg);
  }
  void Click(int x, int y) {
    // The press carries MK_LBUTTON and the release carries 0, since Windows reports the buttons as
    // they are after the event.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Send(WM_LBUTTONUP, 0, x, y);
  }
  // WM_MOUSEWHEEL gives the pointer in screen coordinates, unlike the button messages, so the
  // client point is converted first.
  void Wheel(int x, int y, short delta) {
    POINT screen{x, y};
    ::ClientToScreen(m_owner.m_hWnd, &screen);
    // The delta travels in the high word; -120 becomes 0xFF88 there and must be read back as a
    // signed number.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), screen.x, screen.y);
  }
  // The button covers (10,10) to (44,21), so a click at (20,15) hits it. A max of 1 gives two
  // states, 3 gives four.
  CMixBtnItem* Button(int style, int max = 1) {
    auto* b = new CMixBtnItem;
    // m_owned holds the button until the test ends; the group is handed the bare pointer.
    m_owned.emplace_back(b);
    b->Setup(CRect(10, 10, 44, 21), &m_owner, 14, style, nullptr, nullptr, nullptr, nullptr, TRUE);
    b->SetRange(0, max, FALSE);
    m_group.Add(b);
    return b;
  }
  Owner m_owner;
  CMixItemGroup m_group;
  std::vector<std::unique_ptr<CMixItem>> m_owned;
};

TEST_F(Controls, ButtonsReportTheirChangesByStyle) {
  struct Case {
    const char* name;
    int style, max, start, clicks;
    int end;
    std::vector<int> clicked;  // the values NM_CLICK reported, in order
    int released;              // how many WM_MIX_ITEMRELEASED
  };
  // Traced for the four states: from 2 the first click reports 3, the maximum, and the second
  // wraps to 0, hence {3, 0} with two releases. A momentary button reports twice in a single click
  // but ends just one press. A radio button that is already on reports neither a click nor a
  // release.
  const Case cases[] = {
      {"momentary: 1 on press, 0 on release", kBtnMomentary, 1, 0, 1, 0, {1, 0}, 1},
      {"toggle flips on release", kBtnToggle, 1, 0, 2, 0, {1, 0}, 2},
      {"toggle acting on press", kBtnToggle | kBtnOnPress, 1, 1, 1, 0, {0}, 1},
      {"radio that is off goes on", kBtnRadio, 1, 0, 1, 1, {1}, 1},
      {"radio that is on reports nothing", kBtnRadio, 1, 1, 2, 1, {}, 0},
      {"four states wrap from the maximum to the minimum", kBtnMultiState, 3, 2, 2, 0, {3, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case puts its button on the same rectangle, so the group is set up anew; a button left
    // from the case before would lie under the same clicks.
    m_group.Init(&m_owner, 10260, nullptr, FALSE);
    m_owner.m_log.clear();
    CMixBtnItem* b = Button(c.style, c.max);
    // The start value is set after the log is cleared, so the expected lists also show that
    // setting a value from code reports no click.
    b->SetValue(c.start);
    for (int i = 0; i < c.clicks; ++i) Click(20, 15);
    EXPECT_EQ(b->GetValue(), c.end);
    std::vector<int> clicked;
    int released = 0;
    for (const Report& r : m_owner.Changes()) {
      if (r.what == NM_CLICK) clicked.push_back(r.value);
      if (r.what == WM_MIX_ITEMRELEASED) ++released;
    }
    EXPECT_EQ(clicked, c.clicked);
    EXPECT_EQ(released, c.released);
  }
}

TEST_F(Controls, AMomentaryButtonsReleaseReportsZeroAndThenTheEndOfThePress) {
  Button(kBtnMomentary);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 20, 15);
  // Drops the press's own report of 1, so that exactly the release's two reports are left to
  // count.
  m_owner.m_log.clear();
  Send(WM_LBUTTONUP, 0, 20, 15);
  const std::vector<Report> log = m_owner.Changes();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].what, static_cast<UINT>(NM_CLICK));
  EXPECT_EQ(log[0].value, 0);
  EXPECT_EQ(log[1].what, WM_MIX_ITEMRELEASED);
}

TEST_F(Controls, AButtonWithAHotAreaActsOnlyOnPressesInsideIt) {
  CMixBtnItem* b = Button(kBtnToggle | kBtnHotArea | kBtnOnPress);
  // The hot area is relative to the button's corner at (10,10), so in the window it spans (11,12)
  // to (23,20). A click at (30,15) is (20,5) of the button and misses it.
  b->SetHotArea(CRect(1, 2, 13, 10));
  Click(30, 15);  // the caption, outside the LED
  EXPECT_EQ(b->GetValue(), 0);
  Click(15, 15);  // inside: (5, 5) of the button
  EXPECT_EQ(b->GetValue(), 1);
}

TEST_F(Controls, AKnobOrFaderMovesOnlyOnceFocusedAndOutsideTheDeadZone) {
  auto* knob = new CMixRndItem;
  m_owned.emplace_back(knob);
  knob->Setup(CRect(100, 100, 134, 135), &m_owner, 35, 16, 16, nullptr, nullptr, nullptr, nullptr, nullptr, 31, TRUE);
  // With linear dragging, a pixel to the right or upwards adds one to the value.
  knob->SetLinearDrag(TRUE);
  knob->SetValue(64);
  m_group.Add(knob);

  // The first click only focuses, wherever on the knob it lands.
  Click(130, 130);
  EXPECT_EQ(m_owner.m_focused, knob);
  EXPECT_EQ(knob->GetValue(), 64);

  // Focused: a move that stays within two pixels of the press changes nothing.
  struct Move {
    int dx, dy, value;
  };
  // The dead zone is not subtracted once it is left: (2,0) gives 64 + 2 = 66, (0,-5) gives 69 and
  // (-3,0) gives 61. The move (1,-1) is still inside it and leaves 64.
  const Move moves[] = {{1, 1, 64}, {-2, -2, 64}, {1, -1, 64}, {2, 0, 66}, {0, -5, 69}, {-3, 0, 61}};
  for (const Move& m : moves) {
    SCOPED_TRACE(testing::Message() << m.dx << "," << m.dy);
    // Each move starts again from 64, and the release at the end of the loop closes the drag, so
    // no case builds on the one before.
    knob->SetValue(64);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 116, 116);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 116 + m.dx, 116 + m.dy);
    EXPECT_EQ(knob->GetValue(), m.value);
    Send(WM_LBUTTONUP, 0, 116 + m.dx, 116 + m.dy);
  }
}

TEST_F(Controls, TheWheelTurnsOnlyTheFocusedControl) {
  auto* fader = new CMixSldItem;
  m_owned.emplace_back(fader);
  fader->Setup(CRect(10, 10, 24, 126), &m_owner, 38, 2, 14, 116, 14, 31, nullptr, nullptr, nullptr, nullptr, TRUE);
  fader->SetValue(100);
  m_group.Add(fader);
  Wheel(15, 50, 120);
  EXPECT_EQ(fader->GetValue(), 100) << "not focused";
  // Focus is set by hand, because a click on the fader could change its value too.
  m_owner.m_focused = fader;
  Wheel(15, 50, 120);
  // One notch of 120 is one step, so 100 becomes 101 and two notches back give 99.
  EXPECT_EQ(fader->GetValue(), 101);
  Wheel(15, 50, -120);
  Wheel(15, 50, -120);
  EXPECT_EQ(fader->GetValue(), 99);
  // The fader still has the focus here, but (200,200) is outside its rectangle, so both conditions
  // are needed.
  Wheel(200, 200, 120);
  EXPECT_EQ(fader->GetValue(), 99) << "the pointer off the control";
}

TEST_F(Controls, AFadersValueAndThumbFollowThePointer) {
  CMixSldItem fader;
  fader.Setup(CRect(0, 0, 14, 116), &m_owner, 38, 2, 14, 116, 14, 31, nullptr, nullptr, nullptr, nullptr, TRUE);
  // The travel is the fader's height less the thumb's: 116 - 31 = 85.
  ASSERT_EQ(fader.Travel(), 85);
  struct Case {
    int y, value;
  };
  // The thumb's centre on the pointer: its half height (15) above the travel's start.
  const Case cases[] = {{0, 127}, {15, 127}, {16, 126}, {57, 65}, {100, 0}, {115, 0}, {-30, 127}};
  // At y 57 the thumb's top is 57 - 15 = 42, and 42 * 127 / 85 truncates to 62, so the value is
  // 127 - 62 = 65. Points beyond either end give 127 or 0.
  for (const Case& c : cases) EXPECT_EQ(fader.ValueFromPoint(7, c.y), c.value) << c.y;
  EXPECT_EQ(fader.ThumbPosition(127), 0);
  EXPECT_EQ(fader.ThumbPosition(0), 85);
  // In whole numbers 85 * 64 / 127 is 42, which puts the thumb's top at 43.
  EXPECT_EQ(fader.ThumbPosition(64), 85 - 85 * 64 / 127);
}

TEST_F(Controls, ARotaryKnobReadsTheAngleFromStraightUp) {
  CMixRndItem knob;
  knob.Setup(CRect(0, 0, 34, 35), &m_owner, 35, 16, 16, nullptr, nullptr, nullptr, nullptr, nullptr, 31, TRUE);
  struct Case {
    const char* where;
    int x, y, value;
  };
  // The centre is (16,16) and y grows downwards, so (16,0) is straight up, while (4,30) and
  // (28,30) lie 12 to either side and 14 below. The quarter turns are not quite symmetrical: 27 is
  // 37 below the centre value, 100 is 36 above it.
  const Case cases[] = {
      {"straight up", 16, 0, 64},
      {"full left, below the dead sector's edge", 4, 30, 0},
      {"full right: 128 clamped", 28, 30, 127},
      {"quarter left", 0, 16, 27},
      {"quarter right", 32, 16, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(knob.ValueFromPoint(c.x, c.y), c.value) << c.where;
  // A pan knob never goes below 1.
  CMixRndItem pan;
  pan.Setup(CRect(0, 0, 34, 35), &m_owner, 35, 16, 16, nullptr, nullptr, nullptr, nullptr, nullptr, 31, TRUE);
  pan.SetMinimumOne(TRUE);
  // From 1 to 127 the centre 64 has 63 steps on either side. The point that gave the plain knob 0
  // gives 1 here.
  pan.SetRange(1, 127, FALSE);
  EXPECT_EQ(pan.ValueFromPoint(4, 30), 1);
  EXPECT_EQ(pan.ValueFromPoint(16, 0), 64);
}

TEST_F(Controls, AKnobOf31FramesShowsTheCentreOnTheMiddleFrame) {
  CMixRndItem knob;
  knob.Setup(CRect(0, 0, 34, 35), &m_owner, 35, 16, 16, nullptr, nullptr, nullptr, nullptr, nullptr, 31, TRUE);
  const std::vector<int>& t = knob.Thresholds();
  ASSERT_EQ(t.size(), 31u);
  EXPECT_EQ(t[15], 64);
  EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
  struct Case {
    int value, frame;
  };
  // Frames run against the value: 127 shows frame 0 and 0 shows frame 30. The value 64 reaches
  // t[15], hence 30 - 15 = 15, while 63 falls short of it and shows 16. Values out of range take
  // the nearest end frame.
  const Case cases[] = {{0, 30}, {64, 15}, {127, 0}, {63, 16}, {200, 0}, {-5, 30}};
  for (const Case& c : cases) EXPECT_EQ(knob.FrameOf(c.value), c.frame) << c.value;
}

TEST_F(Controls, AMetersLevelAndPeakStayWithinItsStepsAndResetClearsThem) {
  CMixMtrItem meter;
  meter.Setup(CRect(0, 0, 8, 97), &m_owner, 0);
  meter.SetLevel(20, 25, TRUE);
  EXPECT_EQ(meter.Level(), 20);
  EXPECT_EQ(meter.Peak(), 25);
  meter.SetLevel(40, 50, TRUE);
  EXPECT_EQ(meter.Level(), 32) << "limited to the meter's 32 steps";
  meter.ResetMeter();
  EXPECT_EQ(meter.Level(), 0);
  EXPECT_EQ(meter.Peak(), 0);
}

TEST(ControlGroupTooltip, IsMadeShowingAlwaysAfterATenthOfASecondWithTheOneToolTheControlsShare) {
  Owner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  CMixItemGroup plain, tipped;
  plain.Init(&owner, 10260, nullptr, FALSE);
  EXPECT_EQ(plain.Tooltip(), nullptr);
  tipped.Init(&owner, 10261, nullptr, TRUE);
  // The pointer is kept so that the second Init can be shown to leave the same tooltip object in
  // place.
  const CToolTipCtrl* tip = tipped.Tooltip();
  ASSERT_NE(tip, nullptr);
  // TTS_ALWAYSTIP lets the tip appear while the owner window is inactive.
  EXPECT_TRUE(tip->GetStyle() & TTS_ALWAYSTIP);
  EXPECT_EQ(tip->GetDelayTime(), 100u);
  EXPECT_EQ(tip->GetToolCount(), 1);
  // A second set-up keeps the tooltip it has.
  tipped.Init(&owner, 10261, nullptr, TRUE);
  EXPECT_EQ(tipped.Tooltip(), tip);
  owner.DestroyWindow();
}

TEST_F(Controls, AnOddStripsPairControlIsItsEvenPartners) {
  std::vector<MixStrip*> strips;
  MixStrip even, odd;
  even.address = {16, 0, 0};
  odd.address = {16, 0, 1};
  even.rect = CRect(0, 0, 53, 100);
  odd.rect = CRect(54, 0, 107, 100);
  CMixBtnItem evenPair, oddPair, oddMute;
  // This button spans x 46 to 62 while its strip ends at 53 and the next begins at 54. The point
  // (58,25) is therefore inside the odd strip's rectangle and yet must find the even strip's
  // button.
  evenPair.Setup(CRect(46, 20, 62, 36), &m_owner, 0, kBtnToggle, nullptr, nullptr, nullptr, nullptr, TRUE);
  evenPair.m_key = {16, 0, 0, 0};
  oddPair.Setup(CRect(100, 20, 116, 36), &m_owner, 1, kBtnToggle, nullptr, nullptr, nullptr, nullptr, TRUE);
  oddPair.m_key = {16, 0, 1, 0};
  oddPair.SetVisible(FALSE);
  oddMute.Setup(CRect(64, 50, 98, 61), &m_owner, 15, kBtnToggle, nullptr, nullptr, nullptr, nullptr, TRUE);
  // A key is the strip's three address numbers followed by the control's own number, which is what
  // FindItem is asked with below.
  oddMute.m_key = {16, 0, 1, 14};
  even.items = {&evenPair};
  odd.items = {&oddPair, &oddMute};
  strips = {&even, &odd};
  // Replaces the set-up without strips, so the group now finds its controls through the strips'
  // item lists.
  m_group.Init(&m_owner, 10260, &strips, FALSE);
  // The even strip's Pair button reaches over into the odd strip.
  EXPECT_EQ(m_group.HitTest(58, 25), &evenPair);
  EXPECT_EQ(m_group.HitTest(70, 55), &oddMute);
  EXPECT_EQ(m_group.HitTest(105, 25), nullptr) << "the odd strip's own Pair is never hit";
  EXPECT_EQ(m_group.FindItem({16, 0, 1, 14}), &oddMute);
  EXPECT_EQ(m_group.FindItem({16, 0, 1, 0}), nullptr) << "hidden";
  EXPECT_EQ(m_group.FindItem({8, 0, 1, 14}), nullptr);
}

}  // namespace
