// The lane header as it is seen and pressed: the pictures its face and each of its buttons show,
// unpressed, pressed and released again, and the step buttons that go on stepping while held.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/controllane/tests/SectionFixture.h"

namespace ctrllane::test {
namespace {

COLORREF ColourOf(uint32_t pixel) { return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }

// Where a picture of the header's shows: the area of the header and the bitmap resource whose top
// left corner is at `origin` there.
struct Shown {
  CRect area;
  UINT bitmap;
  CPoint origin;
};

// The pixels of the area (as far as the header shows it) that differ from the bitmap, and a note
// of the first.
std::string Differences(const CWindowImage& shot, const Shown& shown) {
  CBitmap picture;
  if (!picture.LoadBitmap(shown.bitmap)) return "bitmap " + std::to_string(shown.bitmap) + " missing";
  if (shot.IsNull()) return "nothing shown";
  const CRect area = shown.area & CRect(0, 0, shot.width, shot.height);
  int count = 0;
  std::string first;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const COLORREF want = picture.GetPixel(x - shown.origin.x, y - shown.origin.y);
      const COLORREF got = ColourOf(shot.Pixel(x, y));
      if (want == got) continue;
      if (!count++) first = " first at " + std::to_string(x) + "," + std::to_string(y);
    }
  return count ? std::to_string(count) + " pixels differ from bitmap " + std::to_string(shown.bitmap) + first : "";
}

class HeaderTest : public SectionTest {
 protected:
  void SetUp() override {
    SectionTest::SetUp();
    if (HasFatalFailure()) return;
    parent.ShowWindow(SW_SHOW);
    header = view->m_slots[0]->m_header;
  }
  CWindowImage Shot() {
    header->UpdateWindow();
    for (CRepeatBtn& button : header->m_buttons)
      if (button.GetSafeHwnd()) button.UpdateWindow();
    return AfxGrabWindow(header->GetSafeHwnd());
  }
  CRepeatBtn* Button(UINT id) { return dynamic_cast<CRepeatBtn*>(header->GetDlgItem(static_cast<int>(id))); }

  CLaneHeader* header = nullptr;
};

// The step buttons with their rectangles and their pictures: unpressed the header's own, from its
// face or from the second value's display, and pressed the up or down button's.
TEST_F(HeaderTest, EachStepButtonShowsTheHeadersPictureUntilPressedAndItsOwnWhileHeld) {
  const struct {
    UINT id;
    CRect rect;
    Shown unpressed;
    UINT pressed;
  } rows[] = {
      {kValueUp, {50, 46, 67, 57}, {{50, 46, 67, 57}, kHeaderBitmap, {0, 0}}, kUpPressedBitmap},
      {kValueDown, {50, 57, 67, 68}, {{50, 57, 67, 68}, kHeaderBitmap, {0, 0}}, kDownPressedBitmap},
      {kSubUp, {50, 74, 67, 85}, {{50, 74, 67, 85}, kSubValueBitmap, {4, 74}}, kUpPressedBitmap},
      {kSubDown, {50, 85, 67, 96}, {{50, 85, 67, 96}, kSubValueBitmap, {4, 74}}, kDownPressedBitmap},
  };
  Show(kKindPolyPressure);  // a lane with a second value: all four buttons
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    CRepeatBtn* button = Button(row.id);
    ASSERT_NE(button, nullptr);
    CRect at;
    button->GetWindowRect(&at);
    header->ScreenToClient(&at);
    EXPECT_EQ(at, row.rect);
    EXPECT_EQ(Differences(Shot(), row.unpressed), "") << "unpressed";
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(Differences(Shot(), {row.rect, row.pressed, row.rect.TopLeft()}), "") << "pressed";
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(Differences(Shot(), row.unpressed), "") << "released";
  }
}

// The face behind the texts: the header's bitmap from its own coordinates, the second value's
// display only for a lane that has a second value, the panel colour below the face and right of it.
TEST_F(HeaderTest, TheFaceIsTheHeadersBitmapWithTheSecondValuesDisplayOnlyWhereTheLaneHasOne) {
  const CRect aboveTheName(0, 0, 88, 19), nameButton(71, 19, 88, 34), subStrip(4, 74, 71, 78);
  const struct {
    const char* what;
    int kind;
    std::vector<Shown> shown;
    bool subButtons;
  } rows[] = {
      {"velocity",
       kKindVelocity,
       {{aboveTheName, kHeaderBitmap, {0, 0}},
        {nameButton, kHeaderBitmap, {0, 0}},
        {subStrip, kSubValueBitmap, {4, 74}}},
       true},
      {"a controller",
       8,
       {{aboveTheName, kHeaderBitmap, {0, 0}}, {nameButton, kHeaderBitmap, {0, 0}}, {subStrip, kHeaderBitmap, {0, 0}}},
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Show(row.kind);
    const CWindowImage shot = Shot();
    ASSERT_FALSE(shot.IsNull());
    ASSERT_EQ(shot.scale, 1.0);
    if (const char* dir = std::getenv("ZEP_SHOT_DIR"))
      shot.SavePng(std::string(dir) + "/controllane-header-" + std::to_string(row.kind) + ".png");
    for (const Shown& shown : row.shown)
      EXPECT_EQ(Differences(shot, shown), "") << shown.area.left << "," << shown.area.top;
    EXPECT_EQ(Button(kSubUp) != nullptr, row.subButtons);
    EXPECT_EQ(Button(kSubDown) != nullptr, row.subButtons);
  }
  // A header taller than its face and wider than its bitmap continues in the panel colour.
  CBitmap face;
  ASSERT_TRUE(face.LoadBitmap(kHeaderBitmap));
  BITMAP size{};
  ASSERT_TRUE(face.GetBitmap(&size));
  ASSERT_EQ(size.bmHeight, 126);
  header->SetWindowPos(nullptr, 0, 0, size.bmWidth + 20, 140, SWP_NOMOVE | SWP_NOZORDER);
  header->Invalidate(TRUE);
  const CWindowImage tall = Shot();
  ASSERT_EQ(tall.height, 140);
  EXPECT_EQ(ColourOf(tall.Pixel(10, 132)), RGB(185, 193, 200));
  EXPECT_EQ(ColourOf(tall.Pixel(size.bmWidth + 10, 30)), RGB(185, 193, 200));
}

// The scale (maximum, middle, minimum) at the header's right edge in the scale colour: drawn for a
// lane with a value range, left out for one whose minimum equals its maximum.
TEST_F(HeaderTest, OnlyALaneWithAValueRangeDrawsItsScale) {
  const struct {
    const char* what;
    int kind;
    bool scale;
  } rows[] = {
      {"velocity", kKindVelocity, true},
      {"pitch bend", kKindPitchBend, true},
      {"system exclusive", kKindSysEx, false},
      {"lyrics", kKindLyrics, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Show(row.kind);
    int min = 0, max = 0;
    view->LaneAt(0)->GetRange(&min, &max);
    ASSERT_EQ(min != max, row.scale) << min << ".." << max;
    header->Invalidate(TRUE);
    const CWindowImage shot = Shot();
    ASSERT_FALSE(shot.IsNull());
    // Pixels in the scale colour along the right edge, in the top, middle and bottom thirds (the
    // smoothed digits' nearly covered pixels too: a narrow face covers few pixels whole).
    auto scaleColour = [](COLORREF c) {
      return std::abs(GetRValue(c) - 72) <= 24 && std::abs(GetGValue(c) - 77) <= 24 && std::abs(GetBValue(c) - 98) <= 24;
    };
    int inScaleColour[3] = {};
    for (int y = 0; y < shot.height; ++y)
      for (int x = std::max(0, shot.width - 24); x < shot.width; ++x)
        if (scaleColour(ColourOf(shot.Pixel(x, y)))) ++inScaleColour[y * 3 / shot.height];
    for (int third = 0; third < 3; ++third)
      EXPECT_EQ(inScaleColour[third] > 0, row.scale) << "third " << third << ": " << inScaleColour[third];
  }
}

// While the kind menu is open the kind button shows its pressed picture; once it closes, the
// face's unpressed button again.
TEST_F(HeaderTest, TheKindButtonShowsItsPressedPictureWhileTheMenuIsOpen) {
  static CLaneHeader* s_header;
  static CWindowImage s_whileOpen;
  s_header = header;
  s_whileOpen = {};
  HHOOK hook = ::SetWindowsHookEx(
      WH_CALLWNDPROC,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent->message == WM_INITMENUPOPUP && sent->hwnd == s_header->GetSafeHwnd())
          s_whileOpen = AfxGrabWindow(sent->hwnd);
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
      },
      nullptr, 0);
  ASSERT_NE(hook, nullptr);
  CMenu::SetAutoChoice(kKindPitchBend);
  header->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(75, 25));
  ::UnhookWindowsHookEx(hook);
  EXPECT_EQ(header->m_kind, kKindPitchBend);
  const CRect nameButton(71, 19, 88, 34);
  ASSERT_FALSE(s_whileOpen.IsNull()) << "the menu was not opened";
  EXPECT_EQ(Differences(s_whileOpen, {nameButton, kKindPressedBitmap, nameButton.TopLeft()}), "") << "open";
  EXPECT_EQ(Differences(Shot(), {nameButton, kHeaderBitmap, {0, 0}}), "") << "closed";
}

// Held, a step button steps once at the press and again on every tick of its timer, up to the end
// of the range and no further; the value's steps move the lane's selected event with it.
TEST_F(HeaderTest, HeldStepButtonsStepAtThePressAndOnEveryTickUpToTheirLimits) {
  const struct {
    const char* what;
    int kind;
    UINT id;
    int start;
    int ticks;
    int shown;  // the header's value, or for the second value's buttons the second value
  } rows[] = {
      {"value up", 8, kValueUp, 120, 3, 124},
      {"value up stops at the top", 8, kValueUp, 125, 3, 127},
      {"value down stops at the bottom", 8, kValueDown, 2, 3, 0},
      {"note number up", kKindPolyPressure, kSubUp, 64, 3, 68},
      {"note number down stops at 0", kKindPolyPressure, kSubDown, 1, 3, 0},
      {"note number up stops at 127", kKindPolyPressure, kSubUp, 126, 3, 127},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    block->events.clear();
    Add(480, MPEVENT_CONTROL, 7, static_cast<BYTE>(row.kind == 8 ? row.start : 0)).selected = true;
    CLaneWnd* lane = Show(row.kind);
    ASSERT_NE(lane, nullptr);
    const bool sub = row.id == kSubUp || row.id == kSubDown;
    if (sub)
      header->m_subValue = row.start;
    else
      lane->ShowSelectedValue(nullptr, nullptr);
    ASSERT_EQ(sub ? header->m_subValue : header->m_value, row.start);
    CRepeatBtn* button = Button(row.id);
    ASSERT_NE(button, nullptr);
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    for (int i = 0; i < row.ticks; ++i) button->SendMessage(WM_TIMER, button->m_timer, 0);
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(sub ? header->m_subValue : header->m_value, row.shown);
    if (!sub) EXPECT_EQ(block->events[0].velocity, row.shown) << "the selected event";
  }
}

// On the toolkit's own timer: a second's hold steps at the press and about eight times more.
TEST_F(HeaderTest, ASecondsHoldStepsAboutEightTimesAfterThePress) {
  Add(480, MPEVENT_CONTROL, 7, 0).selected = true;
  CLaneWnd* lane = Show(8);
  ASSERT_NE(lane, nullptr);
  lane->ShowSelectedValue(nullptr, nullptr);
  CRepeatBtn* button = Button(kValueUp);
  ASSERT_NE(button, nullptr);
  const auto start = std::chrono::steady_clock::now();
  button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(header->m_value, 1) << "the press steps at once";
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1000)) AfxProcessEvents(10);
  button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // A busy machine delays ticks, never adds any: at most one per 125 ms held.
  EXPECT_GE(header->m_value, 3);
  EXPECT_LE(header->m_value, 1 + static_cast<int>(held.count() / 125));
  EXPECT_EQ(block->events[0].velocity, header->m_value);
  // Released, it steps no more.
  const int released = header->m_value;
  const auto after = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - after < std::chrono::milliseconds(300)) AfxProcessEvents(10);
  EXPECT_EQ(header->m_value, released);
}

}  // namespace
}  // namespace ctrllane::test
