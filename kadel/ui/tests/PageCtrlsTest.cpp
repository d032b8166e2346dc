// The page controls on their own (value maths, the repeat schedule, handle snapping, switches,
// selectors, pictures) and on the panel, where each writes its member of the first parameter set.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/ui/PageCtrls.h"
#include "kadel/ui/tests/PanelFixture.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/afx/ui/WindowImage.h"
#include "testing/KeyStrokes.h"

namespace {

using namespace zep::kadel::ui;
using namespace zep::kadel::ui::test;

constexpr int kGuitar = 0;

void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
}

// Whether a message to `to` with `wParam` waits in the queue; takes it out.
bool Posted(CWnd& to, UINT message, WPARAM wParam) {
  MSG msg;
  bool found = false;
  while (::PeekMessage(&msg, to.GetSafeHwnd(), message, message, PM_REMOVE)) found |= msg.wParam == wParam;
  return found;
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

TEST(PageNumbers, ShownAndTypedValues) {
  struct Shown {
    int value;
    double step;
    int min;
    const char* text;
  };
  for (const Shown& c : std::vector<Shown>{{-3, 0.1, -5, "-0.3"},
                                           {3, 0.1, -5, "+0.3"},
                                           {3, 0.1, 0, "0.3"},
                                           {7, 1.0, 0, "7"},
                                           {7, 1.0, -1, "+7"},
                                           {25, 0.01, 0, "0.25"},
                                           {-1270, 0.01, -50, "-12.70"},
                                           {5, 0.5, 0, "2"}})
    EXPECT_EQ(FormatSteps(c.value, c.step, c.min).str(), c.text) << c.value << " " << c.step;
  struct Typed {
    const char* text;
    double step;
    bool leading;
    int steps;
  };
  for (const Typed& c : std::vector<Typed>{{"0.3", 0.1, true, 3},
                                           {"0.3", 0.1, false, 3},
                                           {"-12.79", 0.1, false, -127},
                                           {"1.239", 0.01, true, 123},
                                           {"12abc", 1.0, true, 12},
                                           {"12.7", 1.0, false, 12},
                                           {"-7.9", 1.0, false, -7},
                                           {"3", 0.0, false, 0},
                                           {"99999999999999", 0.1, false, 2147483647}})
    EXPECT_EQ(TypedSteps(c.text, c.step, c.leading), c.steps) << c.text << " " << c.step;
}

TEST(PageNumbers, SwingNotesLevelCoverAndNoteLists) {
  struct Swing {
    int value;
    bool drawn;
    int offset, beam;
  };
  for (const Swing& c : std::vector<Swing>{{0, true, 13, 15}, {25, true, 21, 23}, {50, true, 29, 31},
                                           {62, true, 34, 36}, {100, true, 49, 51}, {101, false, 0, 0},
                                           {-1, false, 0, 0}}) {
    int offset = 0, beam = 0;
    EXPECT_EQ(CKadelSwingPicture::SecondNote(c.value, &offset, &beam), c.drawn) << c.value;
    if (c.drawn) {
      EXPECT_EQ(offset, c.offset) << c.value;
      EXPECT_EQ(beam, c.beam) << c.value;
    }
  }
  CKadelLevelBar bar(195);
  bar.SetRange(-64, 64);
  const CRect client(0, 0, 13, 70);
  struct Level {
    int value;
    CRect cover;
  };
  for (const Level& c : std::vector<Level>{{0, {0, 0, 13, 35}}, {64, {0, 0, 13, 0}}, {-64, {0, 0, 13, 70}}, {99, {0, 0, 13, 0}}}) {
    bar.SetValue(c.value);
    EXPECT_EQ(bar.Cover(client), c.cover) << c.value;
  }
  bar.SetDirection(1);
  bar.SetRange(-24, 24);
  bar.SetValue(12);
  EXPECT_EQ(bar.Cover(CRect(0, 0, 97, 13)), CRect(73, 0, 97, 13));
  EXPECT_EQ(NoteKindCount(1), 10);
  EXPECT_EQ(NoteKindCount(3), 15);
  EXPECT_EQ(NoteKindCount(4), 23);
  EXPECT_EQ(NoteKindTicks(2, 5), 480);
  EXPECT_EQ(NoteKindIndex(3, 1440), 11);
  EXPECT_EQ(NoteKindIndex(4, 0), 11);
  EXPECT_EQ(NoteKindIndex(4, 100), -1);
}

class PageControls : public PanelFixture {
 protected:
  CProcDialog* Open() {
    CProcDialog* panel = OpenPanel();
    if (panel) Pump();
    return panel;
  }
};

TEST_F(PageControls, TheSliderGroupKeepsBoxArrowsAndSliderOnOneValue) {
  CProcDialog* panel = Open();
  ASSERT_NE(panel, nullptr);
  CSliderGroup group;
  ASSERT_TRUE(group.Create(panel, CRect(100, 400, 136, 413), 7001, 0, RGB(255, 106, 0), nullptr, nullptr, 5060, 7, 0));
  group.SetRange(-50, 50, 0.1);
  group.SetRealValue(0.25);
  EXPECT_EQ(group.GetIntValue(), 2);
  EXPECT_EQ(group.m_slider.GetValue(), 2);
  group.SetRealValue(-0.29);
  EXPECT_EQ(group.GetIntValue(), -2);
  // Values on whole steps that divide to just below them keep their step.
  for (auto [value, steps] : {std::pair{1.6, 16}, std::pair{-1.7, -17}, std::pair{0.3, 3}, std::pair{4.9, 49}}) {
    group.SetRealValue(value);
    EXPECT_EQ(group.GetIntValue(), steps) << value;
  }
  group.SetRange(-999, 999, 0.1);
  group.SetRealValue(16.4);
  EXPECT_EQ(group.GetIntValue(), 164);
  group.SetRange(-50, 50, 0.1);
  // The box clamps; the slider follows.
  group.SetValue(80);
  EXPECT_EQ(group.GetIntValue(), 50);
  EXPECT_EQ(group.m_slider.GetValue(), 50);
  group.Step(1);
  EXPECT_EQ(group.GetIntValue(), 50);
  group.Step(-3);
  EXPECT_EQ(group.GetIntValue(), 47);
  EXPECT_EQ(group.m_slider.GetValue(), 47);
  // A wheel notch of 0 steps down.
  group.m_valueBox.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
  EXPECT_EQ(group.GetIntValue(), 46);
  group.m_valueBox.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(group.GetIntValue(), 47);
  // A lower bound above the upper one wins.
  group.m_valueBox.SetRange(10, 5, 1.0);
  group.m_valueBox.SetValue(7);
  EXPECT_EQ(group.m_valueBox.GetValue(), 10);
  CSliderGroup zeroStep;
  ASSERT_TRUE(zeroStep.Create(panel, CRect(100, 420, 136, 433), 7002, 0, 0, nullptr, nullptr, 5060, 7, 0));
  zeroStep.SetRange(-10, 10, 0.0);
  zeroStep.SetRealValue(3.0);
  EXPECT_EQ(zeroStep.GetIntValue(), 0);

  // Where each style puts its slider, and how wide it is.
  struct Style {
    int style, gap;
    int left, top, width;
  };
  for (const Style& s : std::vector<Style>{{0, 7, 136 + 18 + 7, 406 - 10, 104},
                                           {1, -346, 136 + 18 - 346, 406 - 14, 256},
                                           {7, 20, 136 + 18 + 20, 406 - 14, 299}}) {
    CSliderGroup g;
    ASSERT_TRUE(g.Create(panel, CRect(100, 400, 136, 413), 7003, 0, 0, nullptr, nullptr, 5060, s.gap, s.style));
    CRect r;
    g.m_slider.GetWindowRect(&r);
    panel->ScreenToClient(&r);
    EXPECT_EQ(r.left, s.left) << s.style;
    EXPECT_EQ(r.top, s.top) << s.style;
    EXPECT_EQ(r.Width(), s.width) << s.style;
  }
}

TEST_F(PageControls, TheSliderMapsPixelsToValuesWithItsEndsExact) {
  CProcDialog* panel = Open();
  ASSERT_NE(panel, nullptr);
  CSliderGroup g;
  ASSERT_TRUE(g.Create(panel, CRect(300, 400, 336, 413), 7004, 0, 0, nullptr, nullptr, 5060, 20, 1));
  g.SetRange(0, 100, 1.0);
  CKadelSlider& s = g.m_slider;
  s.SetValue(50);
  EXPECT_EQ(s.ThumbX(), 9 + 119);
  EXPECT_EQ(g.GetIntValue(), 50);
  // A click on the track moves the thumb there; the ends give the range's ends.
  struct Click {
    int x, value;
  };
  for (const Click& c : std::vector<Click>{{9 + 238, 100}, {9, 0}, {0, 0}, {300, 100}, {9 + 60, 25}}) {
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(c.x, 13));
    s.SendMessage(WM_LBUTTONUP, 0, At(c.x, 13));
    EXPECT_EQ(s.GetValue(), c.value) << c.x;
    EXPECT_EQ(g.GetIntValue(), c.value) << c.x;
  }
  // The arrow keys step within the range; at the bottom the key is still the slider's.
  g.SetValue(0);
  EXPECT_TRUE(s.Key(VK_LEFT));
  EXPECT_EQ(g.GetIntValue(), 0);
  EXPECT_TRUE(s.Key(VK_RIGHT));
  EXPECT_EQ(g.GetIntValue(), 1);
  EXPECT_EQ(s.GetValue(), 1);
  EXPECT_TRUE(s.Key(VK_F2));
  EXPECT_FALSE(s.Key('A'));
}

TEST_F(PageControls, AHeldStepButtonRepeatsOnItsSchedule) {
  CProcDialog* panel = Open();
  ASSERT_NE(panel, nullptr);
  CSliderGroup g;
  ASSERT_TRUE(g.Create(panel, CRect(300, 400, 336, 413), 7005, 0, 0, nullptr, nullptr, 5060, 7, 0));
  g.SetRange(0, 1000, 1.0);
  CKadelStepButton& up = g.m_upButton;
  up.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
  // Ticks of 25 ms: the first repeat at 400 ms, every second tick up to 850 ms, then each tick.
  struct Tick {
    int ticks, steps;
  };
  int sent = 0;
  for (const Tick& t : std::vector<Tick>{{15, 0}, {16, 1}, {17, 1}, {18, 2}, {34, 10}, {35, 10}, {36, 11}, {40, 15}}) {
    for (; sent < t.ticks; ++sent) up.SendMessage(WM_TIMER, CKadelStepButton::kRepeatTimer, 0);
    EXPECT_EQ(g.GetIntValue(), t.steps) << t.ticks;
  }
  up.SendMessage(WM_LBUTTONUP, 0, At(3, 3));
  EXPECT_EQ(g.GetIntValue(), 16);
  // A plain click steps once, at the release; down steps down.
  g.m_downButton.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
  EXPECT_EQ(g.GetIntValue(), 16);
  g.m_downButton.SendMessage(WM_LBUTTONUP, 0, At(3, 3));
  EXPECT_EQ(g.GetIntValue(), 15);
  EXPECT_EQ(g.m_slider.GetValue(), 15);
}

TEST_F(PageControls, TheInPlaceEditTakesTypedNumbers) {
  CProcDialog* panel = Open();
  ASSERT_NE(panel, nullptr);
  CSliderGroup g;
  ASSERT_TRUE(g.Create(panel, CRect(300, 400, 336, 413), 7006, 0, 0, nullptr, nullptr, 5060, 7, 0));
  g.SetRange(-100, 100, 0.1);
  CKadelValueBox& box = g.m_valueBox;
  box.SendMessage(WM_LBUTTONDBLCLK, 0, At(2, 2));
  ASSERT_TRUE(box.Edit().GetSafeHwnd());
  EXPECT_EQ(TextOf(box.Edit()), "+0.0");
  box.Edit().SetWindowText("0.3");
  box.Edit().SendMessage(WM_KEYDOWN, kKeyEnter, 0);
  EXPECT_EQ(g.GetIntValue(), 3);
  EXPECT_EQ(g.m_slider.GetValue(), 3);
  box.EndEdit();
  EXPECT_FALSE(box.Edit().GetSafeHwnd());
  // Escape applies the text once, at the key, and not again when the edit closes.
  box.BeginEdit();
  box.Edit().SetWindowText("-2.5");
  box.Edit().SendMessage(WM_KEYDOWN, kKeyEscape, 0);
  EXPECT_EQ(g.GetIntValue(), -25);
  box.Edit().SetWindowText("9");
  box.EndEdit();
  EXPECT_EQ(g.GetIntValue(), -25);
  // A double click on an open edit makes a fresh one with the value.
  box.BeginEdit();
  box.Edit().SetWindowText("junk");
  box.SendMessage(WM_LBUTTONDBLCLK, 0, At(2, 2));
  EXPECT_EQ(TextOf(box.Edit()), "-2.5");
  box.Edit().SetWindowText("12 and more");
  box.EndEdit();  // the last key of the earlier edit was Escape: not applied
  EXPECT_EQ(g.GetIntValue(), -25);
  CSliderGroup whole;
  ASSERT_TRUE(whole.Create(panel, CRect(300, 430, 336, 443), 7007, 0, 0, nullptr, nullptr, 5060, 7, 0));
  whole.SetRange(0, 100, 1.0);
  whole.m_valueBox.BeginEdit();
  whole.m_valueBox.Edit().SetWindowText("12abc");
  whole.m_valueBox.Edit().SendMessage(WM_KEYDOWN, kKeyEnter, 0);
  EXPECT_EQ(whole.GetIntValue(), 12);
}

// Keys typed into a value's in-place edit: digits are typed into it; Enter and Escape are its
// own (the value is taken and the focus goes back to its box); Tab moves on to the panel's next
// tab stop after the value (Shift+Tab to the one before), in the panel's order of controls. The
// edit ends every time; its focus loss takes the text again unless Escape was its last key.
TEST_F(PageControls, KeysOfTheInPlaceEditAndTheTabStopsAroundIt) {
  CProcDialog* panel = Open();
  ASSERT_NE(panel, nullptr);
  CButton before, after;
  ASSERT_TRUE(before.Create("before", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(300, 380, 340, 396), panel, 7101));
  CSliderGroup g;
  ASSERT_TRUE(g.Create(panel, CRect(300, 400, 336, 413), 7009, 0, 0, nullptr, nullptr, 5060, 7, 0));
  g.SetRange(0, 100, 1.0);
  ASSERT_TRUE(after.Create("after", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(300, 420, 340, 436), panel, 7102));
  top.ShowWindow(SW_SHOW);
  Pump();
  CKadelValueBox& box = g.m_valueBox;
  const struct {
    const char* text;
    BYTE digit;  // typed after the text, 0 for none
    BYTE key;
    bool shift;
    CWnd* reached;
    int value;
  } keys[] = {{"4", '2', VK_RETURN, false, &box, 42},
              {"43", 0, VK_TAB, false, &after, 43},
              {"44", 0, VK_TAB, true, &before, 44},
              {"45", 0, VK_ESCAPE, false, &box, 45},
              {"46", 0, VK_TAB, false, &after, 45}};
  for (const auto& k : keys) {
    const std::string what = std::string(k.text) + " " + std::to_string(k.key) + (k.shift ? " with Shift" : "");
    box.SendMessage(WM_LBUTTONDBLCLK, 0, At(2, 2));
    ASSERT_TRUE(box.Edit().GetSafeHwnd());
    ASSERT_EQ(::GetFocus(), box.Edit().GetSafeHwnd());
    box.Edit().SetWindowText(k.text);
    if (k.digit) zep::testing::Stroke(k.digit);
    zep::testing::Stroke(k.key, k.shift);
    AfxProcessEvents(20);
    EXPECT_EQ(::GetFocus(), k.reached->GetSafeHwnd()) << what;
    EXPECT_EQ(g.GetIntValue(), k.value) << what;
    Pump();
    EXPECT_FALSE(box.Edit().GetSafeHwnd()) << what;
  }
}

TEST_F(PageControls, TheInPlaceEditIsOrangeOnBlack) {
  CProcDialog* panel = Open();
  ASSERT_NE(panel, nullptr);
  CSliderGroup g;
  ASSERT_TRUE(g.Create(panel, CRect(300, 400, 356, 416), 7008, 0, 0, nullptr, nullptr, 5060, 7, 0));
  g.SetRange(0, 100, 1.0);
  g.SetValue(88);
  top.ShowWindow(SW_SHOWNA);
  Pump();
  CKadelValueBox& box = g.m_valueBox;
  box.SendMessage(WM_LBUTTONDBLCLK, 0, At(2, 2));
  ASSERT_TRUE(box.Edit().GetSafeHwnd());
  box.Edit().SetSel(0, 0);  // the selected digits would show in the selection's colours
  AfxProcessEvents(50);
  const CWindowImage image = AfxGrabWindow(box.Edit().GetSafeHwnd());
  ASSERT_FALSE(image.IsNull());
  // Every pixel is the black ground or lies nearer orange than it: the digits, smoothed.
  int black = 0, orange = 0;
  for (uint32_t p : image.pixels) {
    const int r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
    if ((p & 0xFFFFFF) == 0) ++black;
    else if (r >= gr && gr >= b && b < 64 && r > 128) ++orange;
  }
  EXPECT_GT(black, static_cast<int>(image.pixels.size()) / 2);
  EXPECT_GT(orange, 0);
  box.EndEdit();
}

TEST_F(PageControls, ThePatternEditorSnapsItsHandlesAndTogglesCells) {
  CProcDialog* panel = Open();
  ASSERT_NE(panel, nullptr);
  Pump();
  CKadelPatternEdit p;
  ASSERT_TRUE(p.Create(panel, 60, 230, 617, 351, 7010, 168, 176, 169, 177, 171));
  p.SetMode(0);
  EXPECT_EQ(p.GetEnd(), 24);
  // Dropped 50 pixels after the track's start the handle snaps to 40 (position 2); 30 to 20 (1).
  struct Drop {
    int by, pos, value;
  };
  for (const Drop& d : std::vector<Drop>{{50, 40, 2}, {30, 20, 1}, {8, 0, 0}}) {
    p.SetMode(0);
    const CRect handle = p.LeftRect();
    const CPoint press(handle.left + 2, handle.top + 2);
    p.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(press.x, press.y));
    p.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(press.x + d.by, press.y));
    p.SendMessage(WM_LBUTTONUP, 0, At(press.x + d.by, press.y));
    EXPECT_EQ(p.LeftPos(), CKadelPatternEdit::kTrackStart + d.pos) << d.by;
    EXPECT_EQ(p.GetStart(), d.value) << d.by;
    EXPECT_TRUE(Posted(*panel, WM_KADEL_PATTERN_START, static_cast<WPARAM>(d.value))) << d.by;
  }
  // The start handle stops 20 pixels before the end handle.
  p.SetMode(0);
  p.SetEnd(5);
  const CRect handle = p.LeftRect();
  p.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(handle.left + 2, handle.top + 2));
  p.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(handle.left + 400, handle.top + 2));
  EXPECT_EQ(p.LeftPos(), p.RightPos() - 20);
  p.SendMessage(WM_LBUTTONUP, 0, At(handle.left + 400, handle.top + 2));
  Posted(*panel, WM_KADEL_PATTERN_START, 0);
  // Start and end keep one position between them.
  p.SetMode(0);
  p.SetEnd(6);
  p.SetStart(9);
  EXPECT_EQ(p.GetStart(), 5);
  p.SetEnd(2);
  EXPECT_EQ(p.GetEnd(), 6);
  p.SetStart(1);
  p.SetEnd(0);
  EXPECT_EQ(p.GetEnd(), 2);
  // Cells: a release on one toggles it and says which.
  p.SetMode(1);
  p.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(50 + 30 * 3 + 2, 27 + 2));
  p.SendMessage(WM_LBUTTONUP, 0, At(50 + 30 * 3 + 2, 27 + 2));
  EXPECT_EQ(p.GetCell(3), 1);
  EXPECT_TRUE(Posted(*panel, WM_KADEL_PATTERN_CELL, 3));
  EXPECT_EQ(p.GetCell(16), 2);
  p.SetCell(30, 1);
  p.SetMode(1);
  EXPECT_EQ(p.GetCell(3), 1);  // a mode change keeps the cells
  EXPECT_EQ(p.GetEnd(), 16);
  p.SetMode(0);
  EXPECT_EQ(p.GetCell(3), 0);  // the other mode's cells are its own
  p.SetCell(23, 1);
  EXPECT_EQ(p.GetCell(23), 1);
}

TEST_F(PageControls, SwitchesAndSelectorsTellThePanel) {
  CProcDialog* panel = Open();
  ASSERT_NE(panel, nullptr);
  CKadelSwitch sw;
  ASSERT_TRUE(sw.Create(panel, CRect(10, 400, 29, 419), 7020, 1));
  EXPECT_EQ(sw.GetState(), 1);
  // A release outside the switch still toggles it.
  sw.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  EXPECT_EQ(sw.IsPressed(), 1);
  sw.SendMessage(WM_LBUTTONUP, 0, At(200, 200));
  EXPECT_EQ(sw.GetState(), 0);
  EXPECT_TRUE(Posted(*panel, WM_KADEL_SWITCHED, 7020));
  sw.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  sw.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
  EXPECT_EQ(sw.GetState(), 1);

  CKadelNoteSelector one, three;
  ASSERT_TRUE(one.Create(panel, CRect(40, 400, 90, 420), 7021, 1));
  ASSERT_TRUE(three.Create(panel, CRect(100, 400, 150, 420), 7022, 3));
  EXPECT_EQ(one.GetCurSel(), 0);
  one.SetCurSel(10);
  EXPECT_EQ(one.GetCurSel(), 0);
  one.SetCurSel(-1);
  three.SetCurSel(10);
  EXPECT_EQ(three.GetCurSel(), 10);
  // A click outside the arrow opens nothing; one on the arrow drops the list of the kind's
  // pictures under the selector (its own window hidden), with the current value chosen.
  three.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  three.SendMessage(WM_LBUTTONUP, 0, At(10, 10));
  EXPECT_EQ(three.List(), nullptr);
  EXPECT_EQ(three.GetCurSel(), 10);
  three.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(40, 10));
  three.SendMessage(WM_LBUTTONUP, 0, At(40, 10));
  CKadelNoteCombo* list = three.List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetDlgCtrlID(), static_cast<int>(CKadelNoteSelector::kListId));
  EXPECT_FALSE(list->GetStyle() & WS_VISIBLE);
  EXPECT_EQ(list->GetCount(), 15);
  EXPECT_EQ(list->GetCurSel(), 10);
  EXPECT_EQ(list->GetImageList(), &list->Images());
  EXPECT_EQ(list->Images().GetImageCount(), 15);
  COMBOBOXEXITEM item{};
  item.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
  item.iItem = 4;
  ASSERT_TRUE(list->GetItem(&item));
  EXPECT_EQ(item.iImage, 4);
  EXPECT_EQ(item.iSelectedImage, 4);
  CRect placed;
  list->GetWindowRect(&placed);
  panel->ScreenToClient(&placed);
  EXPECT_EQ(placed.left, 100);
  EXPECT_EQ(placed.top, 390);
  // The user's pick in the list: the selector shows it, the list is kept for the next press.
  list->SelectByUser(4);
  Pump();
  EXPECT_EQ(three.GetCurSel(), 4);
  three.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(40, 10));
  three.SendMessage(WM_LBUTTONUP, 0, At(40, 10));
  EXPECT_EQ(three.List(), list);
  // Every repaint says what it shows.
  Posted(*panel, WM_KADEL_NOTE_SHOWN, 7022);
  three.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  three.UpdateWindow();
  EXPECT_GE(three.GetCurSel(), 0);
}

TEST_F(PageControls, APlainPictureIsWhiteWithARaisedFrame) {
  CProcDialog* panel = Open();
  ASSERT_NE(panel, nullptr);
  CKadelPicture picture(0);
  ASSERT_TRUE(picture.Create(panel, CRect(0, 400, 40, 430), 7030));
  picture.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  CClientDC screen(&picture);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap bits;
  bits.CreateCompatibleBitmap(&screen, 40, 30);
  CBitmap* old = mem.SelectObject(&bits);
  picture.Render(&mem);
  // Rendered before it was painted the frame has no size; painted, it has the window's.
  picture.SendMessage(WM_PAINT);
  ASSERT_NE(picture.OffScreen(), nullptr);
  CDC* off = picture.OffScreen();
  EXPECT_EQ(off->GetPixel(0, 0) & 0xFFFFFF, RGB(255, 255, 255));
  EXPECT_EQ(off->GetPixel(20, 15) & 0xFFFFFF, RGB(255, 255, 255));
  EXPECT_EQ(off->GetPixel(39, 15) & 0xFFFFFF, RGB(0, 0, 0));
  EXPECT_EQ(off->GetPixel(20, 29) & 0xFFFFFF, RGB(0, 0, 0));
  EXPECT_EQ(picture.IsDirty(), 0);
  // A new bitmap without a redraw leaves the off-screen copy as it was.
  picture.SetBitmap(195, 0);
  EXPECT_EQ(picture.IsDirty(), 0);
  mem.SelectObject(old);
}

// ---------------------------------------------------------------- on the panel

class PageValues : public PanelFixture {
 protected:
  CProcDialog* OpenWithEveryPage() {
    CProcDialog* panel = OpenPanel();
    if (!panel) return nullptr;
    CKadelRulPrmSet& set = document->Params();
    CKadelRulPrmVelo& ve = set.velocity;
    for (int32_t* on : {&ve.stressOffered, &ve.harmonyOffered, &ve.harmoTopOffered, &ve.harmoMeloOffered,
                        &ve.harmoBaseOffered, &ve.creDimOffered, &ve.creDim2Offered, &ve.creAreaOffered,
                        &set.groove.m_bSwingOffered, &set.groove.m_bGrooveOffered, &set.vibrato.m_bVibOffered,
                        &set.stroke.m_RefStrokeSw, &set.stroke.m_RefMuteSw, &set.stroke.m_RefThinSw})
      *on = 1;
    for (int k : {CKadelRulPrmChoking::kChokingPageActive, CKadelRulPrmChoking::kJumpPageActive,
                  CKadelRulPrmChoking::kLongPageActive, CKadelRulPrmChoking::kSlidePageActive})
      set.choking.flagWords[k] = 1;
    set.stroke.m_CutMute3Sw = 1;
    panel->RefreshAfterLoad();
    Pump();
    return panel;
  }
  static void Pick(CProcDialog* panel, UINT id, int index) {
    CKadelNoteSelector* s = panel->GetSelector(id);
    ASSERT_NE(s, nullptr) << id;
    s->Pick(index);
    panel->SendMessage(WM_KADEL_NOTE_SHOWN, id, 0);
  }
  // The panel with every page on the screen: its controls tell the panel their values when they
  // are painted.
  CProcDialog* OpenShown() {
    CProcDialog* panel = OpenWithEveryPage();
    if (!panel) return nullptr;
    top.ShowWindow(SW_SHOWNA);
    Pump();
    return panel;
  }
  // The paint and the message it posts come through the queue: pumps until `stored` holds, for at
  // most 30 s.
  static void PumpUntil(const std::function<bool()>& stored) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do Pump();
    while (!stored() && std::chrono::steady_clock::now() < giveUp);
  }
};

TEST_F(PageValues, SlidersStoreIntoTheirGroups) {
  CProcDialog* panel = OpenWithEveryPage();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->GetPageCount(), kPageKinds);
  CKadelRulPrmSet& set = document->Params();
  CKadelRulPrmVelo& ve = set.velocity;
  struct Case {
    UINT id;
    double moved;
    std::function<double()> member;
    double stored;
  };
  const std::vector<Case> cases = {
      {2062, 62, [&] { return set.groove.m_dSwingRate; }, 0.62},
      {2061, 80, [&] { return set.groove.m_dGrooveAmount; }, 80},
      {2060, -12.5, [&] { return ve.stressDepth; }, -12.5},
      {2111, 5.0, [&] { return set.vibrato.m_dPageTime; }, 4000},
      {2110, 12.3, [&] { return set.vibrato.m_dPageAmp; }, 12.3},
      {2160, -12.7, [&] { return ve.harmoTopAmount; }, -12},
      {2161, 3.4, [&] { return ve.harmonyDepth; }, 3.4},
      {2162, 9.8, [&] { return ve.harmoBaseAmount; }, 9},
      {2210, 21, [&] { return ve.creDimDepth; }, 21},
      {2211, 7, [&] { return ve.creDimLength; }, 7},
      {2212, -30, [&] { return ve.creDim2Depth; }, -30},
      {2213, 3, [&] { return ve.creDim2Length; }, 3},
      {2214, -20, [&] { return ve.creAreaStart; }, -20},
      {2215, 12, [&] { return ve.creAreaEnd; }, 12},
      {2250, 1.5, [&] { return set.choking.pageSetting[0]; }, 1.5},
      {2251, 2.5, [&] { return set.choking.pageSetting[1]; }, 2.5},
      {2252, 0.75, [&] { return set.choking.pageSetting[3]; }, 0.75},
      {2300, 3.5, [&] { return set.choking.pageSetting[4]; }, 3.5},
      {2301, 0.25, [&] { return set.choking.pageSetting[5]; }, 0.25},
      {2302, 700, [&] { return set.choking.pageSetting[6]; }, 700},
      {2350, 4.5, [&] { return set.choking.pageSetting[7]; }, 4.5},
      {2351, 1.25, [&] { return set.choking.pageSetting[8]; }, 1.25},
      {2352, 600, [&] { return set.choking.pageSetting[9]; }, 600},
      {2400, 0.5, [&] { return set.choking.pageSetting[11]; }, 0.5},
      {2401, -300, [&] { return set.choking.pageSetting[14]; }, -300},
      {2402, 2.75, [&] { return set.choking.pageSetting[13]; }, 2.75},
      {2460, -20, [&] { return set.stroke.m_PageStrkTime; }, -20},
      {2463, 1.5, [&] { return set.stroke.m_PageLongDurRate; }, 1.5},
      {2510, 40, [&] { return set.stroke.m_PageMuteRnd; }, 40},
      {2561, -0.3, [&] { return set.stroke.m_PageThinRng; }, -0.3},
  };
  for (const Case& c : cases) {
    Move(panel, c.id, c.moved);
    EXPECT_NEAR(c.member(), c.stored, 1e-9) << c.id;
  }
  // A refresh shows each stored member on its own slider.
  for (const Case& c : cases) panel->GetSlider(c.id)->SetRealValue(0);
  panel->RefreshValues();
  for (const Case& c : cases)
    if (c.id != 2062 && c.id != 2111 && c.id != 2160 && c.id != 2162)
      EXPECT_NEAR(panel->GetSlider(c.id)->GetRealValue(), c.moved, 1e-9) << c.id;
  EXPECT_EQ(panel->GetSwingPicture()->GetValue(), 62);
  EXPECT_EQ(panel->GetLevelBar(2163)->GetValue(), -12);
  // The refresh shows the members again: 4000 as a rate of 5.0, -12 as -12.0, a rate of 0 as 100.
  set.vibrato.m_dPageTime = 4000;
  panel->RefreshValues();
  EXPECT_EQ(panel->GetSlider(2111)->GetIntValue(), 50);
  EXPECT_EQ(panel->GetSlider(2160)->GetIntValue(), -120);
  set.vibrato.m_dPageTime = 0;
  panel->RefreshValues();
  EXPECT_EQ(panel->GetSlider(2111)->GetIntValue(), 1000);
  // Showing values that are not whole steps stores nothing back.
  set.groove.m_dSwingRate = 0.29;
  panel->RefreshValues();
  panel->SendMessage(WM_KADEL_VALUE_SHOWN, 2062, 0);
  EXPECT_EQ(set.groove.m_dSwingRate, 0.29);
}

// A click on a page's slider goes the whole way: the thumb moves, the value box shows the value
// and, once it is painted, the panel stores it in the member.
TEST_F(PageValues, AClickOnAPagesSliderStoresItsMember) {
  CProcDialog* panel = OpenShown();
  ASSERT_NE(panel, nullptr);
  CKadelRulPrmSet& set = document->Params();
  enum Where { kStart, kEnd, kQuarter };
  struct Case {
    int page;
    UINT id;
    Where where;
    const char* shown;
    std::function<double()> member;
    double stored;
  };
  const std::vector<Case> cases = {
      {kPageGroove, 2062, kEnd, "95", [&] { return set.groove.m_dSwingRate; }, 0.95},
      {kPageGroove, 2062, kStart, "5", [&] { return set.groove.m_dSwingRate; }, 0.05},
      {kPageGroove, 2062, kQuarter, "27", [&] { return set.groove.m_dSwingRate; }, 0.27},
      {kPageVibrato, 2111, kEnd, "500.0", [&] { return set.vibrato.m_dPageTime; }, 40},
      {kPageVibrato, 2111, kStart, "0.1", [&] { return set.vibrato.m_dPageTime; }, 200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    panel->ShowPage(panel->GetPageTab(c.page));
    Pump();
    CSliderGroup* g = panel->GetSlider(c.id);
    ASSERT_NE(g, nullptr);
    CKadelSlider& s = g->m_slider;
    ASSERT_TRUE(Shown(s));
    const int x = c.where == kStart ? s.TrackStart()
                  : c.where == kEnd ? s.TrackStart() + s.TrackLength()
                                    : s.TrackStart() + s.TrackLength() / 4;
    const CRect thumb = s.ThumbRect();
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, thumb.CenterPoint().y));
    s.SendMessage(WM_LBUTTONUP, 0, At(x, thumb.CenterPoint().y));
    EXPECT_EQ(s.ThumbX(), x);
    EXPECT_EQ(g->m_valueBox.FormatValue().str(), c.shown);
    PumpUntil([&] { return std::abs(c.member() - c.stored) <= 1e-9; });
    EXPECT_NEAR(c.member(), c.stored, 1e-9);
  }
}

// A press on a selector's arrow drops its list down; the list's pick is shown on the selector,
// which tells the panel when it is painted, and the panel stores the note value.
TEST_F(PageValues, APickInASelectorsDroppedListStoresItsMember) {
  CProcDialog* panel = OpenShown();
  ASSERT_NE(panel, nullptr);
  CKadelRulPrmSet& set = document->Params();
  struct Case {
    int page;
    UINT id;
    int kind, ticks;
    std::function<double()> member;
  };
  const std::vector<Case> cases = {
      {kPageGroove, 2095, 3, 1440, [&] { return set.groove.m_dGrooveNote; }},
      {kPageGroove, 2095, 3, 240, [&] { return set.groove.m_dGrooveNote; }},
      // The beat note's selector above the pages.
      {kPageVibrato, 2045, 3, 960, [&] { return set.beat.gridTime; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    panel->ShowPage(panel->GetPageTab(c.page));
    Pump();
    CKadelNoteSelector* s = panel->GetSelector(c.id);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(Shown(*s));
    ASSERT_NE(c.member(), c.ticks);
    s->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(40, 10));
    s->SendMessage(WM_LBUTTONUP, 0, At(40, 10));
    CKadelNoteCombo* list = s->List();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->GetDroppedState());
    // The user's pick, as the list reports it to its parent.
    const int index = NoteKindIndex(c.kind, c.ticks);
    list->SetCurSel(index);
    list->GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(CKadelNoteSelector::kListId, CBN_SELCHANGE),
                                   reinterpret_cast<LPARAM>(list->m_hWnd));
    EXPECT_FALSE(Shown(*list));
    EXPECT_EQ(s->GetCurSel(), index);
    PumpUntil([&] { return c.member() == c.ticks; });
    EXPECT_EQ(c.member(), c.ticks);
  }
}

TEST_F(PageValues, TheAreaFloorFollowsTheLowerEnd) {
  CProcDialog* panel = OpenWithEveryPage();
  ASSERT_NE(panel, nullptr);
  CKadelRulPrmVelo& ve = document->Params().velocity;
  struct Case {
    int start, end, floor;
  };
  ve.normMin = 77;
  for (const Case& c : std::vector<Case>{{-70, 10, 1}, {-20, 10, 44}, {-3, 10, 44}, {10, -64, 1}, {0, -5, 59}}) {
    Move(panel, 2214, c.start);
    Move(panel, 2215, c.end);
    EXPECT_EQ(ve.creAreaStart, c.start);
    EXPECT_EQ(ve.creAreaEnd, c.end);
    EXPECT_EQ(ve.normMin, c.floor) << c.start << " " << c.end;
  }
}

TEST_F(PageValues, SelectorsSwitchesAndThePatternStore) {
  CProcDialog* panel = OpenWithEveryPage();
  ASSERT_NE(panel, nullptr);
  CKadelRulPrmSet& set = document->Params();
  // The crescendo time shift is one value for both selectors.
  Pick(panel, 2230, NoteKindIndex(4, 240));
  EXPECT_EQ(set.velocity.periodShift, 240);
  EXPECT_EQ(panel->GetSelector(2231)->GetCurSel(), NoteKindIndex(4, 240));
  Pick(panel, 2095, NoteKindIndex(3, 1440));
  EXPECT_EQ(set.groove.m_dGrooveNote, 1440);
  Pick(panel, 2045, NoteKindIndex(3, 960));
  EXPECT_EQ(set.beat.gridTime, 960);
  Pick(panel, 2490, NoteKindIndex(1, 240));
  EXPECT_DOUBLE_EQ(set.stroke.m_GrpTimeRate, 0.25);
  // 480 gives the pattern 16 cells, 320 gives 24; the cells come from the stroke group.
  set.stroke.SetMuteRhythmPos(20, 1);
  set.stroke.SetMuteRhythmPos(2, 1);
  Pick(panel, 2540, 5);
  EXPECT_EQ(set.stroke.m_PageMuteTimeUnit, 480);
  CKadelPatternEdit* pattern = panel->GetPatternEdit();
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(pattern->GetMode(), 1);
  EXPECT_EQ(pattern->GetCell(2), 1);
  Pick(panel, 2540, 4);
  EXPECT_EQ(pattern->GetMode(), 0);
  EXPECT_EQ(pattern->GetCell(20), 1);
  // A clicked cell, and the dragged handles, go into the stroke group.
  pattern->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(45 + 20 * 7 + 1, 28));
  pattern->SendMessage(WM_LBUTTONUP, 0, At(45 + 20 * 7 + 1, 28));
  Pump();
  EXPECT_EQ(set.stroke.GetMuteRhythmPos(7), 1);
  pattern->SetEnd(12);
  panel->SendMessage(WM_KADEL_PATTERN_END, 12, 0);
  EXPECT_EQ(set.stroke.m_MutePatEnd, 11);
  pattern->SetStart(3);
  panel->SendMessage(WM_KADEL_PATTERN_START, 3, 0);
  EXPECT_EQ(set.stroke.m_MutePatStart, 3);
  // Each switch writes its own member; the tempo switch only the rit switch.
  struct Sw {
    UINT id;
    int32_t* member;
  };
  for (const Sw& s : std::vector<Sw>{{2050, &set.velocity.stressPageOn}, {2052, &set.groove.m_bSwingOn},
                                     {2100, &set.vibrato.m_bVibrato}, {2201, &set.velocity.creDim2PageOn},
                                     {2150, &set.velocity.harmonyPageOn}, {2200, &set.velocity.creDimPageOn},
                                     {2202, &set.velocity.creAreaPageOn},
                                     {2500, &set.stroke.m_PageMuteSw}, {2020, &set.tempo.m_RitSw}}) {
    CKadelSwitch* sw = panel->GetSwitch(s.id);
    ASSERT_NE(sw, nullptr) << s.id;
    const int32_t before = *s.member;
    const int32_t grooveOn = set.groove.m_bGrooveOn;
    sw->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    sw->SendMessage(WM_LBUTTONUP, 0, At(3, 3));
    Pump();
    EXPECT_EQ(*s.member, before ? 0 : 1) << s.id;
    EXPECT_EQ(set.groove.m_bGrooveOn, grooveOn) << s.id;
  }
  // The template's hidden tempo check box sets the rit switch to its own state.
  auto* check = static_cast<CButton*>(panel->GetDlgItem(5013));
  ASSERT_NE(check, nullptr);
  for (int state : {BST_CHECKED, BST_UNCHECKED}) {
    check->SetCheck(state);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(5013, BN_CLICKED), reinterpret_cast<LPARAM>(check->GetSafeHwnd()));
    EXPECT_EQ(set.tempo.m_RitSw, state == BST_CHECKED ? 1 : 0) << state;
  }
}

TEST_F(PageValues, PagesShowTheirControlsAndPresetsAddPages) {
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  // The piano offers no choking page: no choking controls exist until a preset offers one.
  ClosePage();
  char folder[] = "/tmp/kadel_pages_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  {
    CKadelPresetList<CKadelPresetInst> tree;
    CKadelPresetGenre& genre = tree.Add().genres.Add();
    for (const char* file : {"Piano_Pedal.prm", "Guitar_Bend.prm"}) {
      CKadelPresetType& type = genre.types.Add();
      type.name = type.fileName = file;
      type.fileKind = 0;
      std::filesystem::copy_file((m_programFolder + file).str(), std::string(folder) + "/" + file);
    }
    CFile out;
    ASSERT_TRUE(out.Open((std::string(folder) + "/" + Text(kIdsTreeFile)).c_str(), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&out, CArchive::store);
    tree.Serialize(ar);
    ar.Close();
    out.Close();
  }
  CKadelProc5Settings::SetModuleFolder((std::string(folder) + "/").c_str());
  panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  CKadelRulPrmSet& set = document->Params();
  EXPECT_EQ(panel->GetPageTab(kPageChoking), 0);
  EXPECT_EQ(panel->GetSlider(2250), nullptr);
  EXPECT_NE(panel->GetSwitch(2020), nullptr);
  ASSERT_NE(panel->GetPreferenceButton(), nullptr);
  EXPECT_EQ(panel->GetPreferenceButton()->GetDlgCtrlID(), static_cast<int>(kCmdPreferenceButton));
  panel->ChooseType(1);
  std::filesystem::remove_all(folder);
  ASSERT_GT(panel->GetPageTab(kPageGroove), 0);
  ASSERT_GT(panel->GetPageTab(kPageChoking), 0);
  ASSERT_NE(panel->GetSwitch(2050), nullptr);
  EXPECT_EQ(panel->GetShownPage(), 1);
  EXPECT_TRUE(panel->IsControlShown(2050));
  EXPECT_TRUE(panel->IsControlShown(2086));
  EXPECT_FALSE(panel->IsControlShown(2250));
  // The choking page: its sliders and graphs shown, the groove's hidden; back again the same.
  const int choking = panel->GetPageTab(kPageChoking);
  panel->ShowPage(choking);
  EXPECT_TRUE(panel->IsControlShown(2250));
  EXPECT_TRUE(panel->IsControlShown(2253));
  EXPECT_FALSE(panel->IsControlShown(2050));
  EXPECT_FALSE(panel->IsControlShown(2086));
  panel->ShowPage(1);
  EXPECT_TRUE(panel->IsControlShown(2050));
  EXPECT_FALSE(panel->IsControlShown(2250));
  // A value not offered hides its controls on the page.
  set.groove.m_bSwingOffered = 0;
  panel->ShowPage(1);
  EXPECT_FALSE(panel->IsControlShown(2052));
  EXPECT_FALSE(panel->IsControlShown(2062));
  EXPECT_TRUE(panel->IsControlShown(2050));
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
}

// The pixels of the value's text colour (orange on the dark box), lit or smoothed.
int TextPixels(const std::vector<uint32_t>& pixels) {
  int n = 0;
  for (uint32_t c : pixels) n += ((c >> 16) & 0xFF) >= 0x60 && (c & 0xFF) < 0x40;
  return n;
}

// Every page's value boxes show the longest values of their ranges whole in both languages,
// whose faces fall back to other, wider fonts here: the box on the screen has as many pixels of
// the text as the same text in the same font drawn with room to spare.
TEST_F(PageValues, ValueBoxesShowTheirLongestValuesWhole) {
  for (LANGID lang : {LANGID{1041}, LANGID{1033}}) {
    ClosePage();
    AfxSetUILanguage(lang);
    CProcDialog* panel = OpenWithEveryPage();
    ASSERT_NE(panel, nullptr);
    CWnd* top = panel->GetTopLevelParent();
    ASSERT_NE(top, nullptr);
    top->ShowWindow(SW_SHOWNA);
    int boxes = 0;
    for (int page = kPageGroove; page < kPageKinds; ++page) {
      const int tab = panel->GetPageTab(page);
      if (tab <= 0) continue;
      panel->ShowPage(tab);
      for (UINT id = 2000; id < 3000; ++id) {
        CSliderGroup* g = panel->GetSlider(id);
        if (!g || !panel->IsControlShown(id)) continue;
        CKadelValueBox& box = g->m_valueBox;
        for (int value : {box.GetMin(), box.GetMax()}) {
          box.SetValue(value);
          box.RedrawWindow();
          AfxProcessEvents(20);
          const CWindowImage shown = AfxGrabWindow(box.m_hWnd);
          ASSERT_FALSE(shown.IsNull()) << id;
          ASSERT_EQ(shown.scale, 1.0);
          // The same text with 200 pixels of room.
          CClientDC dc(&box);
          CDC mem;
          ASSERT_TRUE(mem.CreateCompatibleDC(&dc));
          CBitmap bitmap;
          ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 200, shown.height));
          CBitmap* old = mem.SelectObject(&bitmap);
          mem.FillSolidRect(0, 0, 200, shown.height, 0);
          DrawModuleBitmap(&mem, 5060, 0, 0);
          CFont* font = box.ShownFont(&mem);
          CFont* oldFont = font ? mem.SelectObject(font) : nullptr;
          mem.SetBkMode(TRANSPARENT);
          mem.SetTextColor(RGB(255, 106, 0));
          CRect room(0, 0, 200, shown.height);
          mem.DrawText(box.FormatValue(), &room, DT_SINGLELINE | DT_VCENTER);
          if (oldFont) mem.SelectObject(oldFont);
          mem.SelectObject(old);
          std::vector<uint32_t> roomy(static_cast<size_t>(200) * static_cast<size_t>(shown.height));
          bitmap.GetBitmapBits(static_cast<DWORD>(roomy.size() * 4), roomy.data());
          EXPECT_GT(TextPixels(roomy), 0) << id;
          EXPECT_EQ(TextPixels(shown.pixels), TextPixels(roomy))
              << "language " << lang << ", box " << id << " cuts \"" << box.FormatValue().str() << "\"";
          ++boxes;
        }
      }
    }
    EXPECT_GT(boxes, 40) << lang;
  }
}

TEST_F(PageValues, CurvesFollowTheSlidersAsShown) {
  CProcDialog* panel = OpenWithEveryPage();
  ASSERT_NE(panel, nullptr);
  EXPECT_DOUBLE_EQ(CProcDialog::BendShape(0.0), 0.0);
  EXPECT_DOUBLE_EQ(CProcDialog::BendShape(1.0), 1.0);
  for (double x = 0.0; x < 1.0; x += 0.05) EXPECT_LE(CProcDialog::BendShape(x), CProcDialog::BendShape(x + 0.05)) << x;
  EXPECT_GT(CProcDialog::BendShape(0.25), 0.25);  // most of the rise comes early
  // A grace-note time of 0 jumps from 7/12 to the top at the delay.
  panel->GetSlider(2250)->SetRealValue(3.0);
  panel->GetSlider(2251)->SetRealValue(0.0);
  EXPECT_DOUBLE_EQ(panel->CurveValue(1, 1, 0.29), 7.0 / 12.0);
  EXPECT_DOUBLE_EQ(panel->CurveValue(1, 1, 0.31), 1.0);
  EXPECT_EQ(panel->CurveValue(1, 3, 0.5), 0.0);
  // A slide of -300 cents: three steps above the middle; +1200: twelve rising to it.
  struct Slide {
    double cents, t, value;
  };
  panel->GetSlider(2400)->SetRealValue(10.0);
  for (const Slide& c : std::vector<Slide>{{-300, 0.0, 0.625}, {-300, 0.34, 0.5 + 0.125 * 2 / 3}, {-300, 0.99, 0.5 + 0.125 / 3}, {-300, 1.0, 0.5},
                                           {1200, 0.0, 0.0}, {1200, 0.5, 0.25}, {1200, 0.95, 0.5 - 0.5 / 12}, {1200, 1.0, 0.5}}) {
    panel->GetSlider(2401)->SetRealValue(c.cents);
    EXPECT_NEAR(panel->CurveValue(4, 1, c.t), c.value, 1e-9) << c.cents << " " << c.t;
  }
  // A crescendo of depth 0 is flat at half height; 110 swings from bottom to top each length.
  panel->GetSlider(2210)->SetRealValue(0.0);
  EXPECT_DOUBLE_EQ(panel->CurveValue(5, 0, 0.3), 0.5);
  panel->GetSlider(2210)->SetRealValue(110.0);
  panel->GetSlider(2211)->SetRealValue(64.0);
  EXPECT_NEAR(panel->CurveValue(5, 0, 0.0), 0.0, 1e-12);
  EXPECT_NEAR(panel->CurveValue(5, 0, 0.25), 1.0, 1e-12);
  EXPECT_NEAR(panel->CurveValue(5, 0, 0.5), 0.0, 1e-12);
  panel->GetSlider(2214)->SetRealValue(-50.0);
  panel->GetSlider(2215)->SetRealValue(50.0);
  EXPECT_DOUBLE_EQ(panel->CurveValue(6, 0, 0.0), 0.25);
  EXPECT_DOUBLE_EQ(panel->CurveValue(6, 0, 1.0), 0.75);
  panel->GetSlider(2110)->SetRealValue(500.0);
  panel->GetSlider(2111)->SetRealValue(10.0);
  EXPECT_NEAR(panel->CurveValue(0, 0, 0.5), (std::sin(1.0) + 1.0) * 0.5, 1e-12);
  EXPECT_EQ(panel->CurveValue(9, 0, 0.5), 0.0);
  // Drawn, the crescendo's curve stays inside its graph: its bottom row and its top edge.
  CClientDC screen(panel);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap bits;
  bits.CreateCompatibleBitmap(&screen, 100, 40);
  CBitmap* old = mem.SelectObject(&bits);
  panel->DrawGraph(&mem, CRect(0, 0, 100, 40), 5, 0, 0, 0);
  bool top = false, bottom = false;
  for (int x = 0; x < 100; ++x) {
    top |= (mem.GetPixel(x, 0) & 0xFFFFFF) == RGB(255, 255, 0);
    bottom |= (mem.GetPixel(x, 39) & 0xFFFFFF) == RGB(255, 255, 0);
  }
  EXPECT_TRUE(top);
  EXPECT_TRUE(bottom);
  mem.SelectObject(old);
}

TEST_F(PageValues, AMovedSliderChangesTheNextRuleText) {
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kGuitar, 0, 2));  // vibrato
  ASSERT_GT(panel->GetPageTab(kPageVibrato), 0);
  CString before, after;
  document->BuildRuleText(before);
  Move(panel, 2110, document->Params().vibrato.m_dPageAmp / 2 + 1.0);
  document->BuildRuleText(after);
  EXPECT_NE(before.str(), after.str());
}

}  // namespace
