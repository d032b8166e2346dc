// The mixer's control windows in a window of the test's: what they tell their parent (a new
// value once, the focus they get and lose), the buttons' modes under the mouse, the fader's
// first press and its thumb drawn from its pictures.
#include "plugins/partblend/ui/MixCtl.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/ui/RollView.h"

namespace {

CWinApp theApp("ZepPartBlendControlsTest");

// The notify window: every notification as {control, code, the control's value then}; it keeps
// the current control as the mixer's panes do.
class Parent : public CWnd {
 public:
  Parent() {
    CreateEx(0, nullptr, "controls", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr);
    SetActiveWindow();
    AfxPumpPending();
  }
  ~Parent() override { DestroyWindow(); }
  struct Told {
    UINT id;
    int code, value;
    bool operator==(const Told&) const = default;
  };
  std::vector<Told> told;
  int current = 0;
  std::vector<CBaseCtl*> controls;
  int wheels = 0;  // wheel messages that came up from a child

 protected:
  afx_msg BOOL OnMouseWheel(UINT, short, CPoint) {
    ++wheels;
    return TRUE;
  }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* n = reinterpret_cast<const NMHDR*>(lParam);
    for (CBaseCtl* c : controls)
      if (c->ControlId() == n->idFrom) told.push_back({static_cast<UINT>(n->idFrom), static_cast<int>(n->code), c->GetValue()});
    if (n->code == static_cast<UINT>(NM_SETFOCUS)) current = static_cast<int>(n->idFrom);
    *result = 0;
    return TRUE;
  }
  LRESULT OnCurrent(WPARAM, LPARAM) { return current; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Parent, CWnd)
  ON_MESSAGE(partblend::kMsgCurrentControl, &Parent::OnCurrent)
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

constexpr int kClick = static_cast<int>(NM_CLICK), kSetFocus = static_cast<int>(NM_SETFOCUS),
              kKillFocus = static_cast<int>(NM_KILLFOCUS);
constexpr UINT kFaderId = 5350, kMuteId = 5332, kSoloId = 5333;

// Focuses a control and waits until it has the focus (the window it is in becomes active when
// the toolkit says so).
void Focus(CWnd& control) {
  for (int i = 0; i < 200 && ::GetFocus() != control.m_hWnd; ++i) {
    control.SetFocus();
    AfxPumpPending();
  }
}

struct Controls {
  Controls() {
    EXPECT_TRUE(mute.Create(8, 10, 42, 21, &parent, kMuteId, CBtnCtl::kToggle, 8010, 8009, 0, 27078));
    EXPECT_TRUE(solo.Create(8, 30, 42, 41, &parent, kSoloId, CBtnCtl::kMomentary, 8012, 8011, 0, 27081));
    EXPECT_TRUE(fader.Create(39, 50, 53, 171, &parent, kFaderId, 8016, 8016, 8015, 6006));
    parent.controls = {&mute, &solo, &fader};
  }
  void Press(CWnd& c, int x, int y, UINT message = WM_LBUTTONDOWN) { c.SendMessage(message, MK_LBUTTON, MAKELPARAM(x, y)); }
  void Release(CWnd& c, int x, int y) { c.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
  Parent parent;
  CBtnCtl mute, solo;
  CSldCtl fader;
};

TEST(MixCtl, AValueIsToldOnceClampedAndAValueFromOutsideNever) {
  Controls c;
  c.mute.SetValue(5);
  c.fader.SetValue(64);
  EXPECT_TRUE(c.parent.told.empty()) << "values from outside are shown, not told";
  const struct {
    const char* what;
    CBaseCtl* control;
    std::function<void(CBaseCtl&)> act;
    std::vector<Parent::Told> told;
  } kSteps[] = {
      {"a button's 5 clamped to 1 by an empty step", &c.mute, [](CBaseCtl& b) { b.Step(0); }, {{kMuteId, kClick, 1}}},
      {"the same value again", &c.mute, [](CBaseCtl& b) { b.Step(0); }, {}},
      {"past the top", &c.mute, [](CBaseCtl& b) { b.Step(1); }, {}},
      {"Add 10 on the fader", &c.fader, [](CBaseCtl& f) { f.OnStepCommand(partblend::kCmdAdd10); }, {{kFaderId, kClick, 74}}},
      {"Subtract 1", &c.fader, [](CBaseCtl& f) { f.OnStepCommand(partblend::kCmdSub1); }, {{kFaderId, kClick, 73}}},
      {"another command", &c.fader, [](CBaseCtl& f) { f.OnStepCommand(partblend::kCmdRight); }, {}},
      {"the wheel up", &c.fader, [](CBaseCtl& f) { f.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0); },
       {{kFaderId, kClick, 74}}},
      {"the wheel down", &c.fader, [](CBaseCtl& f) { f.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0); },
       {{kFaderId, kClick, 73}}},
      {"Add 10 at the top", &c.fader, [](CBaseCtl& f) { f.SetValue(125); f.OnStepCommand(partblend::kCmdAdd10); },
       {{kFaderId, kClick, 127}}},
  };
  for (const auto& s : kSteps) {
    c.parent.told.clear();
    s.act(*s.control);
    EXPECT_EQ(c.parent.told, s.told) << s.what;
  }
}

// The fader keeps what its value moved by from the value told before, at each change it tells
// (a value from outside leaves the one it replaced as the one told before); a change not told
// keeps it.
TEST(MixCtl, TheFaderKeepsWhatItsLastChangeToldMovedItBy) {
  Controls c;
  EXPECT_EQ(c.fader.LastChange(), 0);
  const struct {
    const char* what;
    std::function<void(CSldCtl&)> act;
    int change;
  } kSteps[] = {
      {"Add 10", [](CSldCtl& f) { f.OnStepCommand(partblend::kCmdAdd10); }, 10},
      {"Subtract 1", [](CSldCtl& f) { f.OnStepCommand(partblend::kCmdSub1); }, -1},
      {"a value from outside, then Add 10 past the top",
       [](CSldCtl& f) { f.SetValue(125); f.OnStepCommand(partblend::kCmdAdd10); }, 127 - 9},
      {"Add 1 at the top, not told", [](CSldCtl& f) { f.OnStepCommand(partblend::kCmdAdd1); }, 127 - 9},
      {"the wheel down", [](CSldCtl& f) { f.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0); }, -1},
  };
  for (const auto& s : kSteps) {
    s.act(c.fader);
    EXPECT_EQ(c.fader.LastChange(), s.change) << s.what;
  }
}

TEST(MixCtl, TheFocusIsToldAsItMovesFromControlToControl) {
  Controls c;
  Focus(c.fader);
  Focus(c.mute);
  Focus(c.solo);
  EXPECT_EQ(c.parent.told, (std::vector<Parent::Told>{{kFaderId, kSetFocus, 0},
                                                      {kFaderId, kKillFocus, 0},
                                                      {kMuteId, kSetFocus, 0},
                                                      {kMuteId, kKillFocus, 0},
                                                      {kSoloId, kSetFocus, 0}}));
  EXPECT_EQ(c.parent.current, static_cast<int>(kSoloId));
  EXPECT_TRUE(c.solo.IsCurrent());
  EXPECT_FALSE(c.mute.IsCurrent());
}

TEST(MixCtl, ButtonsAnswerTheMouseByTheirMode) {
  Controls c;
  // Momentary: 1 at the press, 0 at the release; the press takes the focus.
  c.Press(c.solo, 5, 5);
  EXPECT_EQ(::GetFocus(), c.solo.GetSafeHwnd());
  EXPECT_TRUE(c.solo.IsPressed());
  EXPECT_EQ(c.solo.Shown(), 27081u) << "its held picture";
  c.Release(c.solo, 5, 5);
  EXPECT_EQ(c.solo.Shown(), 8012u);
  // Toggle: flipped at each release; a double click is a second press.
  c.Press(c.mute, 5, 5);
  c.Release(c.mute, 5, 5);
  EXPECT_EQ(c.mute.Shown(), 8009u) << "on";
  c.Press(c.mute, 5, 5, WM_LBUTTONDBLCLK);
  c.Release(c.mute, 5, 5);
  // A release the button did not see pressed changes nothing.
  c.Release(c.mute, 5, 5);
  const std::vector<Parent::Told> clicks = [&] {
    std::vector<Parent::Told> out;
    for (const auto& t : c.parent.told)
      if (t.code == kClick) out.push_back(t);
    return out;
  }();
  EXPECT_EQ(clicks, (std::vector<Parent::Told>{{kSoloId, kClick, 1}, {kSoloId, kClick, 0}, {kMuteId, kClick, 1},
                                               {kMuteId, kClick, 0}}));
}

// The fader's thumb, read from the window's pixels: the thumb picture's grey at the position its
// value gives (its mark's row in orange), the current fader's picture in green. The thumb
// travels 90 rows: 64 stands 45 rows below the top, 80 34 rows.
TEST(MixCtl, TheFadersFirstPressFocusesAndItsThumbStandsWhereItsValueSays) {
  Controls c;
  ASSERT_EQ(c.fader.Travel(), 90);
  ASSERT_EQ(c.fader.ThumbHeight(), 31);
  const int mark = c.fader.ThumbHeight() / 2;
  c.fader.SetValue(100);
  c.Press(c.fader, 7, mark + 45);
  c.Release(c.fader, 7, 0);
  EXPECT_EQ(c.fader.GetValue(), 100) << "the first press only focused it";
  c.Press(c.fader, 7, mark + 45);
  c.Release(c.fader, 7, 0);
  EXPECT_EQ(c.fader.GetValue(), 64) << "the focused fader jumps to the pointer";
  Focus(c.mute);  // the fader shows its plain thumb
  auto row = [&](int y) {
    AfxPumpPending();
    const CWindowImage image = AfxGrabWindow(c.fader.GetSafeHwnd());
    return image.IsNull() ? 0u : image.Pixel(static_cast<int>(2 * image.scale), static_cast<int>(y * image.scale)) & 0xFFFFFFu;
  };
  const struct {
    int value, top;
  } kThumbs[] = {{127, 0}, {80, 34}, {64, 45}, {0, 90}};
  for (const auto& t : kThumbs) {
    c.fader.SetValue(t.value);
    const int top = c.fader.ThumbPosition();
    EXPECT_EQ(top, t.top) << t.value;
    EXPECT_EQ(row(top), 0xC8C8CDu) << t.value << ": the thumb's grey";
    EXPECT_EQ(row(top + mark), 0xFF8040u) << t.value << ": its mark";
    EXPECT_EQ(row(top + c.fader.ThumbHeight() - 1), 0xC8C8CDu) << t.value << ": the thumb's last row";
    if (top > 0) {
      EXPECT_NE(row(top - 1), 0xC8C8CDu) << t.value << ": the track above the thumb";
    }
  }
  Focus(c.fader);
  EXPECT_EQ(row(c.fader.ThumbPosition() + mark), 0x00FF00u) << "the current fader's thumb";
}

// A knob's picture at three values, read from its window: its orange mark points up for the centre
// value 64, to seven o'clock for 0 and to five o'clock for 127; a press level with its centre on
// the left turns it to 64 - 64 / 1.75, and dragging adds a pixel right or up.
TEST(MixCtl, AKnobShowsThePictureOfItsValueAndTurnsOrDragsUnderThePointer) {
  Controls c;
  CRndCtl knob;
  ASSERT_TRUE(knob.Create(100, 10, 134, 45, &c.parent, 5352, CPoint(22, 19), 31, 6004, 8035, 8040, 8043, 6003));
  c.parent.controls.push_back(&knob);
  Focus(c.mute);
  auto orange = [&](int x, int y) {
    AfxPumpPending();
    const CWindowImage image = AfxGrabWindow(knob.GetSafeHwnd());
    const uint32_t p = image.IsNull() ? 0 : image.Pixel(static_cast<int>(x * image.scale), static_cast<int>(y * image.scale));
    return (p & 0xFFFFFFu) == 0xFF8040u;
  };
  const struct {
    int value, frame;
    CPoint mark;
  } kValues[] = {{64, 15, {22, 11}}, {0, 30, {16, 25}}, {127, 0, {28, 25}}};
  for (const auto& v : kValues) {
    knob.SetValue(v.value);
    EXPECT_EQ(knob.Frame(), v.frame) << v.value;
    for (const auto& other : kValues)
      EXPECT_EQ(orange(other.mark.x, other.mark.y), &other == &v) << "value " << v.value << ", the mark of " << other.value;
  }
  knob.SetValue(64);
  c.Press(knob, 22 - 10, 19);
  c.Release(knob, 22 - 10, 19);
  EXPECT_EQ(knob.GetValue(), 27) << "turned by the angle";
  EXPECT_EQ(::GetFocus(), knob.GetSafeHwnd());
  knob.SetOperation(1);
  c.Press(knob, 22, 19);
  knob.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(22 + 10, 19 + 5));
  c.Release(knob, 32, 24);
  EXPECT_EQ(knob.GetValue(), 32) << "dragged: ten right and five down add five";
}

// A meter of 32 levels of 3 rows, read from its window: lit from the bottom up to its level, a
// level past the top fills it, and falling past 0 leaves it unlit.
TEST(MixCtl, AMeterLightsItsLevelFromTheBottomAndFalls) {
  Parent parent;
  CMeterWnd meter;
  ASSERT_TRUE(meter.Create(10, 10, 18, 107, &parent, 0, 32, 32, 3, 2));
  meter.SetPictures(8019, 8018);
  auto lit = [&](int y) {
    AfxPumpPending();
    const CWindowImage image = AfxGrabWindow(meter.GetSafeHwnd());
    return !image.IsNull() &&
           (image.Pixel(static_cast<int>(image.scale), static_cast<int>(y * image.scale)) & 0xFFFFFFu) == 0x5ADC6Eu;
  };
  const struct {
    std::function<void()> act;
    int level, firstLit;  // the top row lit (97: none)
  } kSteps[] = {
      {[&] { meter.SetLevel(10, FALSE); }, 10, 66},
      {[&] { meter.SetLevel(40, FALSE); }, 32, 0},
      {[&] { meter.Decay(); }, 30, 6},
      {[&] { meter.SetLevel(1, FALSE); }, 1, 93},
      {[&] { meter.Decay(); }, -1, 97},
  };
  for (const auto& s : kSteps) {
    s.act();
    EXPECT_EQ(meter.Level(), s.level);
    if (s.firstLit > 0) {
      EXPECT_FALSE(lit(s.firstLit - 1)) << s.level;
    }
    if (s.firstLit < 97) {
      EXPECT_TRUE(lit(s.firstLit)) << s.level;
      EXPECT_TRUE(lit(96)) << s.level;
    }
  }
}

// The program display: its number from 1 in orange on black, a double click asks its parent to
// edit the voice, the steps leave it.
TEST(MixCtl, TheProgramDisplayShowsItsNumberAndAsksForTheVoiceOnADoubleClick) {
  Parent parent;
  CPCWnd display;
  ASSERT_TRUE(display.Create(&parent, CRect(10, 10, 62, 24), 3, 5203, nullptr));
  parent.controls.push_back(&display);
  display.SetProgram(12);
  display.SetBank(130, 5);
  int msb = 0, lsb = 0;
  display.GetBank(&msb, &lsb);
  EXPECT_EQ(msb, 2) << "seven bits";
  EXPECT_EQ(lsb, 5);
  AfxPumpPending();
  const CWindowImage image = AfxGrabWindow(display.GetSafeHwnd());
  ASSERT_FALSE(image.IsNull());
  int orange = 0, black = 0;
  for (uint32_t p : image.pixels) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    orange += r > 200 && g > 90 && g < 170 && b < 100;
    black += (p & 0xFFFFFFu) == 0;
  }
  EXPECT_GT(orange, 10) << "013";
  EXPECT_GT(black, orange);
  display.OnStepCommand(partblend::kCmdAdd10);
  EXPECT_EQ(display.GetProgram(), 12);
  display.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  ASSERT_FALSE(parent.told.empty());
  EXPECT_EQ(parent.told.back().code, static_cast<int>(NM_DBLCLK));
  EXPECT_EQ(parent.told.back().id, 5203u);
}

// The arrows walk a pane's tables of control windows, passing over a hidden window and an
// identifier without one, round both ends; with the current control in neither table nothing moves.
// A pane of the mixer's kind: its picture a grey canvas with a red square at (50, 20)-(80, 40).
class Pane : public CRollView {
 public:
  CBaseCtl* Control(int) override { return nullptr; }
  CString StatusText(int) const override { return CString(); }
  void SetCurrent(int id) { m_current = id; }

 protected:
  void PlaceControls() override {}
  void DrawContent(CDC& dc) override {
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(128, 128, 128));
    dc.FillSolidRect(50, 20, 30, 20, RGB(255, 0, 0));
  }
};

TEST(MixCtl, TheArrowsGiveTheKeyboardToTheNextShownControlOfTheTable) {
  Parent top;
  Pane pane;
  ASSERT_TRUE(pane.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &top, 1));
  CBtnCtl a, b, c;
  ASSERT_TRUE(a.Create(0, 0, 30, 16, &pane, 11, CBtnCtl::kToggle, 8010, 8009));
  ASSERT_TRUE(b.Create(40, 0, 70, 16, &pane, 12, CBtnCtl::kToggle, 8010, 8009));
  ASSERT_TRUE(c.Create(80, 0, 110, 16, &pane, 13, CBtnCtl::kToggle, 8010, 8009));
  b.ShowWindow(SW_HIDE);
  pane.SetNavigationTables({11, 12, 13, 99}, {13, 11});
  const struct {
    UINT key;
    int from;
    BOOL moved;
    HWND to;
  } kMoves[] = {
      {VK_RIGHT, 11, TRUE, c.GetSafeHwnd()},  {VK_RIGHT, 13, TRUE, a.GetSafeHwnd()},
      {VK_LEFT, 11, TRUE, c.GetSafeHwnd()},   {VK_DOWN, 13, TRUE, a.GetSafeHwnd()},
      {VK_UP, 13, TRUE, a.GetSafeHwnd()},     {VK_DOWN, 12, FALSE, nullptr},
      {VK_RIGHT, 0, FALSE, nullptr},
  };
  for (const auto& m : kMoves) {
    Focus(top);
    pane.SetCurrent(m.from);
    EXPECT_EQ(pane.MoveFocus(m.key), m.moved) << m.key << " from " << m.from;
    if (m.to) {
      EXPECT_EQ(::GetFocus(), m.to) << m.key << " from " << m.from;
    }
  }
}

// The wheel over a pane scrolls nothing and goes no further while the keys act on a control of
// one of its tables; with no such control it goes on to the window above.
TEST(MixCtl, TheWheelOverAPaneStopsThereWhileItsTablesHoldTheCurrentControl) {
  Parent top;
  Pane pane;
  ASSERT_TRUE(pane.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &top, 1));
  pane.SetNavigationTables({11, 12}, {13, 11});
  const struct {
    int current, passed;
  } rows[] = {{11, 0}, {13, 0}, {0, 1}, {99, 1}};
  for (const auto& row : rows) {
    top.wheels = 0;
    pane.SetCurrent(row.current);
    pane.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(10, 10));
    EXPECT_EQ(top.wheels, row.passed) << "current " << row.current;
  }
}

// A paint of part of a pane draws the pane's picture there, in its own place.
TEST(MixCtl, APartOfAPaneIsPaintedWithItsOwnPartOfThePicture) {
  Parent top;
  Pane pane;
  ASSERT_TRUE(pane.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &top, 1));
  pane.UpdateWindow();
  AfxPumpPending();
  CRect part(60, 30, 200, 100);
  pane.InvalidateRect(&part, FALSE);
  pane.UpdateWindow();
  AfxPumpPending();
  const CWindowImage img = AfxGrabWindow(pane.GetSafeHwnd());
  ASSERT_FALSE(img.IsNull());
  auto at = [&](int x, int y) { return img.Pixel(static_cast<int>(x * img.scale), static_cast<int>(y * img.scale)) & 0xFFFFFF; };
  EXPECT_EQ(at(70, 35), 0xFF0000u) << "the square's corner in the part";
  EXPECT_EQ(at(70, 45), 0x808080u) << "below the square";
  EXPECT_EQ(at(55, 25), 0xFF0000u) << "outside the part, from the first paint";
  EXPECT_EQ(at(150, 80), 0x808080u);
}

}  // namespace
