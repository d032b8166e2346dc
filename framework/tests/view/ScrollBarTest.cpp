// The editors' scroll bars and buttons: thumb geometry, paging and arrow repeat driven by timer
// messages, dragging, and the small controls they are built from (stretched bitmaps, the list
// box extent, the image combo's Escape).
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/ui/BitmapBtn.h"
#include "framework/ui/ExtentListBox.h"
#include "framework/ui/ImageCombo.h"
#include "framework/ui/ToolTipCombo.h"
#include "framework/view/ScrlBar.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/WindowImage.h"

namespace {

// Drives the bars by sending mouse and timer messages by hand, so that delays and repeats run
// without waiting. The parent window plays the editor: it records each scroll code and moves the
// bar before the bar's notification returns, which lets the bar compare the new thumb with the
// cursor. The tests read the timer members to learn which phase a press is in, first delay, repeat
// or neither. The small control tests at the end create their own windows and drawing surfaces and
// share nothing with that fixture.
CWinApp theApp("ZepFrameworkScrollBarTest");

// Records the scroll codes a bar reports and moves it as an editor would: a page is 2
// positions, a line 1.
class ScrollParent : public CWnd {
 public:
  // The scroll message carries the bar's window in lParam and the code in the low word of wParam.
  // A sender that is not a CScrlBar is recorded but not moved.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
      auto* bar = dynamic_cast<CScrlBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
      const UINT code = LOWORD(wParam);
      codes.push_back(code);
      if (bar && move) {
        const int step = (code == SB_PAGELEFT || code == SB_PAGERIGHT) ? 2 : 1;
        const int sign = (code == SB_LINELEFT || code == SB_PAGELEFT) ? -1 : 1;
        // The line and page codes are 0 to 3, with the same values for both directions. The thumb
        // codes lie above them and must not move the bar here, since the bar sets its own position
        // while dragging.
        if (code <= SB_PAGERIGHT) bar->SetPos(bar->GetPos() + sign * step, TRUE);
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> codes;
  // Set to false, the codes are recorded while the thumb stays where it is.
  bool move = true;
};

class ScrollBars : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "bars", WS_POPUP | WS_VISIBLE, 0, 0, 600, 600, nullptr, nullptr));
    a = ::GetSystemMetrics(SM_CXHSCROLL);
    t = ::GetSystemMetrics(SM_CXHTHUMB);
  }
  // A bar whose track is trackLength long (the arrow length at each end besides).
  template <class Bar>
  void Place(Bar& bar, int trackLength, bool vertical) {
    ASSERT_TRUE(bar.Create(&parent, 100));
    const int length = trackLength + 2 * a;
    if (vertical) bar.SetWindowPos(nullptr, 0, 0, a, length, SWP_NOZORDER);
    else bar.SetWindowPos(nullptr, 0, 0, length, a, SWP_NOZORDER);
  }
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  // A timer message has no position in it, so a test that lets paging run against the cursor has
  // to place the real one as well.
  void CursorAt(CWnd& wnd, int x, int y) {
    CPoint p(x, y);
    wnd.ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
  }
  ScrollParent parent;
  int a = 0, t = 0;
};

TEST_F(ScrollBars, ThumbGeometry) {
  ASSERT_EQ(t, 14) << "the rows below assume the layer's 14-pixel thumb metric";
  ASSERT_EQ(::GetSystemMetrics(SM_CYVTHUMB), 14);
  const struct {
    const char* name;
    bool vertical;
    int minimum, maximum, track, position;
    // Few positions: 0 to 4 are four steps of 14 pixels, so the thumb is 200 - 56 = 144 long and
    // starts at position * 14. Many positions: the thumb is 14 long and travels 186, divided by
    // the number of positions, so 500 of 0 to 1000 starts at 500 * 186 / 1001 = 92. The last
    // position is placed on the track's end instead of the computed 185.
    int start, end;  // along the axis, from the track's start
  } rows[] = {
      {"few positions: long thumb at the start", false, 0, 4, 200, 0, 0, 144},
      {"few positions: one metric per step", false, 0, 4, 200, 1, 14, 158},
      {"few positions: last step ends on the track's end", false, 0, 4, 200, 4, 56, 200},
      {"many positions: metric-long thumb", false, 0, 1000, 200, 0, 0, 14},
      {"many positions: halfway", false, 0, 1000, 200, 500, 92, 106},
      {"many positions: the last ends on the track's end", false, 0, 1000, 200, 1000, 186, 200},
      {"horizontal truncates", false, 0, 99, 200, 25, 46, 60},
      {"vertical rounds halves away from zero", true, 0, 99, 200, 25, 47, 61},
      {"short track halves the thumb", false, 0, 1000, 20, 0, 0, 7},
      {"short track, last position", false, 0, 1000, 20, 1000, 13, 20},
      {"track shorter than the halved thumb hides it", false, 0, 1000, 5, 0, 0, 0},
      {"vertical, few positions", true, 0, 4, 200, 2, 28, 172},
  };
  // Rounding differs by direction: 25 of 0 to 99 computes to 25 * 186 / 100 = 46.5, which becomes
  // 46 across and 47 down. On a track of 20 the thumb is halved to 7 and ends at 13 to 20; a track
  // of 5 cannot hold even that, so there is no thumb.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CHorzScrlBar horz;
    CVertScrlBar vert;
    // The reference lets the rest of the row treat both kinds alike; the bar that is not used
    // never gets a window.
    CScrlBar& bar = row.vertical ? static_cast<CScrlBar&>(vert) : horz;
    if (row.vertical) Place(vert, row.track, true);
    else Place(horz, row.track, false);
    bar.SetRange(row.minimum, row.maximum);
    bar.SetPos(row.position, TRUE);
    CRect track;
    bar.GetTrackRect(&track);
    // Confirms that the arrows really took two arrow lengths, as Place assumed; otherwise the
    // offsets in the rows would not apply.
    ASSERT_EQ(row.vertical ? track.Height() : track.Width(), row.track);
    const CRect& thumb = bar.GetThumb();
    const int start = row.vertical ? thumb.top - track.top : thumb.left - track.left;
    const int end = row.vertical ? thumb.bottom - track.top : thumb.right - track.left;
    // A hidden thumb is checked for its length alone, as its place has no meaning.
    if (row.end == row.start) {
      EXPECT_EQ(end - start, 0);
    } else {
      EXPECT_EQ(start, row.start);
      EXPECT_EQ(end, row.end);
    }
    // Across the axis the thumb fills the track.
    EXPECT_EQ(row.vertical ? thumb.Width() : thumb.Height(), row.vertical ? track.Width() : track.Height());
  }
}

TEST_F(ScrollBars, RangeAndPositionClamp) {
  CHorzScrlBar bar;
  Place(bar, 200, false);
  bar.SetPos(50, TRUE);
  bar.SetRange(0, 10);
  // Changing the range pulls the position to the nearer end: 50 comes down to 10, and then 10 goes
  // up to 20 for the range 20 to 30.
  EXPECT_EQ(bar.GetPos(), 10);
  bar.SetRange(20, 30);
  EXPECT_EQ(bar.GetPos(), 20);
  bar.SetPos(-5, TRUE);
  EXPECT_EQ(bar.GetPos(), 20);
  bar.SetPos(99, TRUE);
  EXPECT_EQ(bar.GetPos(), 30);
}

TEST_F(ScrollBars, PressBesideThumbPagesUntilItReachesTheCursor) {
  CHorzScrlBar bar;
  Place(bar, 200, false);
  bar.SetRange(0, 20);
  const CRect thumb = bar.GetThumb();
  // The press must fall beside the thumb, or it would start a drag and not page.
  ASSERT_LT(thumb.right, 120);
  const int x = a + 120;  // in the track, right of the thumb
  CursorAt(bar, x, 5);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, 5));
  EXPECT_EQ(parent.codes, (std::vector<UINT>{SB_PAGERIGHT})) << "one page at once";
  EXPECT_EQ(bar.GetPressedPart(), CScrlBar::kRight);
  // The id is copied because the handler clears the member, and the comparison below needs the old
  // timer to have existed.
  const UINT_PTR delay = bar.m_delayTimer;
  ASSERT_NE(delay, 0u);
  bar.SendMessage(WM_TIMER, delay);
  EXPECT_EQ(parent.codes.size(), 1u) << "the first delay only starts the repeat";
  EXPECT_EQ(bar.m_delayTimer, 0u);
  const UINT_PTR repeat = bar.m_repeatTimer;
  ASSERT_NE(repeat, 0u);
  // The limit of 40 ticks turns a repeat that would never stop into a failed check on the next
  // line instead of a hang.
  for (int i = 0; i < 40 && bar.m_repeatTimer; ++i) bar.SendMessage(WM_TIMER, repeat);
  EXPECT_EQ(bar.m_repeatTimer, 0u) << "the repeat stops once the thumb reaches the cursor";
  EXPECT_TRUE(bar.IsDragging()) << "after which the thumb follows the mouse";
  EXPECT_EQ(bar.GetPressedPart(), CScrlBar::kNone);
  // A page moves the thumb further than its length, so it stops beside the cursor or on it.
  EXPECT_LT(std::abs(bar.GetThumb().CenterPoint().x - x), 2 * t);
  // No page back was sent, so the thumb never swung to and fro around the cursor.
  for (UINT code : parent.codes) EXPECT_EQ(code, SB_PAGERIGHT);
  parent.codes.clear();
  bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(5, 5));
  // The cursor is so far left that the computed position would fall below the range; it is held at
  // the minimum.
  EXPECT_EQ(bar.GetPos(), 0) << "the thumb dragged back to the start";
  // The bar has already moved itself when it reports the drag, and the single move gives a single
  // code.
  EXPECT_EQ(parent.codes, (std::vector<UINT>{SB_THUMBTRACK}));
  bar.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
  EXPECT_FALSE(bar.IsDragging());
  EXPECT_NE(CWnd::GetCapture(), &bar);
}

TEST_F(ScrollBars, LeavingTheBarPausesPagingAndComingBackResumes) {
  CHorzScrlBar bar;
  Place(bar, 200, false);
  bar.SetRange(0, 20);
  const int x = a + 150;
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, 5));
  bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x + 1, 5));  // the first move is ignored
  EXPECT_NE(bar.m_delayTimer, 0u);
  // The button is still held and the bar has the capture, so it goes on receiving moves from
  // outside its window. Both timers must stop, but the press itself is not over.
  bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x, 50));  // below the bar
  EXPECT_EQ(bar.m_delayTimer, 0u);
  EXPECT_EQ(bar.m_repeatTimer, 0u);
  const size_t pages = parent.codes.size();
  bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x, 5));
  EXPECT_NE(bar.m_repeatTimer, 0u) << "back in the track the repeat restarts at once";
  // Coming back pages once immediately and skips the first delay that a fresh press has.
  EXPECT_EQ(parent.codes.size(), pages + 1);
  bar.SendMessage(WM_LBUTTONUP, 0, At(x, 5));
  EXPECT_EQ(bar.m_repeatTimer, 0u);
  EXPECT_EQ(bar.GetPressedPart(), CScrlBar::kNone);
}

TEST_F(ScrollBars, DraggingOnATrackWithNoRoomMovesNothing) {
  CHorzScrlBar bar;
  Place(bar, 0, false);
  bar.SetRange(0, 10);
  bar.SetPos(5, TRUE);
  CRect track;
  bar.GetTrackRect(&track);
  ASSERT_EQ(track.Width(), 0);
  // Called directly, because no press could land on a track of zero width. No distance in pixels
  // stands for a position here, so the position stays and no code goes out.
  bar.TrackThumb(a + 40, 0);
  EXPECT_EQ(bar.GetPos(), 5);
  EXPECT_TRUE(parent.codes.empty());
}

TEST_F(ScrollBars, ArrowCodesByKindAndButton) {
  const struct {
    bool vertical;
    // The numbering is not the same in both directions: the first button is the right arrow on a
    // horizontal bar but the up arrow on a vertical one, so it scrolls forward in one and back in
    // the other.
    UINT id, code;
  } rows[] = {
      {false, CScrlBar::kButtonFirst, SB_LINERIGHT},
      {false, CScrlBar::kButtonSecond, SB_LINELEFT},
      {true, CScrlBar::kButtonFirst, SB_LINEUP},
      {true, CScrlBar::kButtonSecond, SB_LINEDOWN},
  };
  // The bar stays still, so the code depends on the button alone and not on the position.
  parent.move = false;
  for (const auto& row : rows) {
    CHorzScrlBar horz;
    CVertScrlBar vert;
    CScrlBar& bar = row.vertical ? static_cast<CScrlBar&>(vert) : horz;
    if (row.vertical) Place(vert, 100, true);
    else Place(horz, 100, false);
    parent.codes.clear();
    bar.OnArrow(row.id);
    EXPECT_EQ(parent.codes, (std::vector<UINT>{row.code})) << row.vertical << " " << row.id;
  }
}

TEST_F(ScrollBars, ArrowButtonsSitAtTheEnds) {
  CHorzScrlBar horz;
  Place(horz, 100, false);
  CRect right, left;
  // The first button stands at the right end of a horizontal bar, in line with its code, and the
  // second at the left.
  horz.m_buttons[0].GetWindowRect(&right);
  horz.m_buttons[1].GetWindowRect(&left);
  horz.ScreenToClient(&right);
  horz.ScreenToClient(&left);
  EXPECT_EQ(right, CRect(100 + a, 0, 100 + 2 * a, a));
  EXPECT_EQ(left, CRect(0, 0, a, a));
  CVertScrlBar vert;
  ASSERT_TRUE(vert.Create(&parent, 101));
  vert.SetWindowPos(nullptr, 0, 0, a, 20, SWP_NOZORDER);  // shorter than two buttons: each half as long
  CRect top, bottom;
  vert.m_buttons[0].GetWindowRect(&top);
  vert.m_buttons[1].GetWindowRect(&bottom);
  vert.ScreenToClient(&top);
  vert.ScreenToClient(&bottom);
  EXPECT_EQ(top, CRect(0, 0, a, a / 2));
  // Placed from the far end, 20 - a / 2, so the two shortened buttons do not overlap.
  EXPECT_EQ(bottom, CRect(0, 20 - a / 2, a, 20));
}

TEST_F(ScrollBars, HeldArrowRepeatsAndPausesOffTheButton) {
  CHorzScrlBar bar;
  Place(bar, 100, false);
  parent.move = false;
  CScrlBtn& right = bar.m_buttons[0];
  right.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
  EXPECT_EQ(parent.codes, (std::vector<UINT>{SB_LINERIGHT})) << "fires at once";
  // Copied before the tick, since the delay timer hands over to the repeat timer when it fires.
  const UINT_PTR delay = right.m_delayTimer;
  ASSERT_NE(delay, 0u);
  right.SendMessage(WM_TIMER, delay);
  EXPECT_EQ(parent.codes.size(), 1u);
  const UINT_PTR repeat = right.m_repeatTimer;
  ASSERT_NE(repeat, 0u);
  right.SendMessage(WM_TIMER, repeat);
  right.SendMessage(WM_TIMER, repeat);
  // One code from the press and one from each repeat tick; the delay tick added none.
  EXPECT_EQ(parent.codes.size(), 3u);
  // Without this rule a second press message would fire again and start another delay while the
  // repeat is running.
  right.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
  EXPECT_EQ(parent.codes.size(), 3u) << "a press on the pushed button does not restart it";
  right.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(-20, 3));
  EXPECT_EQ(right.m_repeatTimer, 0u);
  // The button is drawn up while the cursor is off it, though it keeps the capture until the
  // release.
  EXPECT_FALSE(right.GetState() & BST_PUSHED);
  right.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(3, 3));
  EXPECT_NE(right.m_repeatTimer, 0u) << "moving back resumes at once";
  EXPECT_TRUE(right.GetState() & BST_PUSHED);
  right.SendMessage(WM_LBUTTONUP, 0, At(3, 3));
  EXPECT_EQ(right.m_repeatTimer, 0u);
  // The release has to give the capture back, or the button would go on taking the mouse messages
  // of other windows.
  EXPECT_NE(CWnd::GetCapture(), &right);
}

TEST_F(ScrollBars, DisabledZoomButtonCallsNothing) {
  // Static, because the callback is a lambda without captures and could not reach an ordinary
  // local. It is set to 0 separately since a static keeps its value if the test runs again in the
  // same process.
  static int calls;
  calls = 0;
  CZoomBtn zoom(0, 0, 0);
  ASSERT_TRUE(zoom.Create(&parent, 7, CRect(0, 0, 16, 16), [](CWnd*, UINT) { return ++calls; }));
  zoom.Fire();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(zoom.m_repeatInterval, 50);
  zoom.EnableWindow(FALSE);
  zoom.Fire();
  // Fire itself looks at the enabled state, so a timer or a direct call cannot get past a disabled
  // button.
  EXPECT_EQ(calls, 1);
}

// ---- The small controls ----

TEST(SmallControls, StretchKeepsTheAspectOnBlack) {
  const struct {
    const char* name;
    int srcWidth, srcHeight, width, height;
    // The smaller of the two scales applies. 40 x 20 into 20 x 20 becomes 20 x 10 with 5 rows free
    // above and below. 10 x 40 becomes 5 x 20, and the 15 free columns split into 7 on the left
    // and 8 on the right.
    CRect image;
  } rows[] = {
      {"twice as wide: full width, centred vertically", 40, 20, 20, 20, CRect(0, 5, 20, 15)},
      {"four times as tall: full height, centred", 10, 40, 20, 20, CRect(7, 0, 12, 20)},
      {"same shape: everything", 10, 10, 30, 30, CRect(0, 0, 30, 30)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap source, target;
    ASSERT_TRUE(source.CreateCompatibleBitmap(&mem, row.srcWidth, row.srcHeight));
    ASSERT_TRUE(target.CreateCompatibleBitmap(&mem, row.width, row.height));
    CBitmap* old = mem.SelectObject(&source);
    mem.FillSolidRect(0, 0, row.srcWidth, row.srcHeight, RGB(255, 0, 0));
    // A bitmap can be selected into one device context at a time, so the source has to leave this
    // one before StretchBitmap reads it.
    mem.SelectObject(&target);
    // The target starts green, so borders that are merely left alone, and not painted black, fail
    // the pixel check.
    mem.FillSolidRect(0, 0, row.width, row.height, RGB(0, 255, 0));
    ASSERT_TRUE(CBitmapBtn::StretchBitmap(&mem, row.width, row.height, source, TRUE, TRUE));
    for (int y = 0; y < row.height; ++y) {
      for (int x = 0; x < row.width; ++x) {
        const COLORREF want = row.image.PtInRect(CPoint(x, y)) ? RGB(255, 0, 0) : RGB(0, 0, 0);
        ASSERT_EQ(mem.GetPixel(x, y), want) << x << "," << y;
      }
    }
    // The bitmaps are destroyed before the device context, and GDI cannot delete a bitmap that is
    // still selected, so the old one goes back in first.
    mem.SelectObject(old);
  }
}

TEST(SmallControls, StretchRefusals) {
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
  CBitmap source;
  ASSERT_TRUE(source.CreateCompatibleBitmap(&mem, 4, 4));
  EXPECT_FALSE(CBitmapBtn::StretchBitmap(&mem, 10, 10, nullptr, TRUE, TRUE));
  // A target without width or height is refused whatever the two flags say.
  EXPECT_FALSE(CBitmapBtn::StretchBitmap(&mem, 0, 10, source, TRUE, TRUE));
  EXPECT_FALSE(CBitmapBtn::StretchBitmap(&mem, 10, 0, source, FALSE, FALSE));
  CBitmap copy;
  EXPECT_FALSE(CBitmapBtn::CopyBitmap(copy, nullptr));
  ASSERT_TRUE(CBitmapBtn::CopyBitmap(copy, source));
  // The size is read from the copy, which shows that it is a bitmap of its own with the source's
  // dimensions.
  BITMAP bm{};
  copy.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 4);
}

TEST(SmallControls, ListBoxExtentOnlyGrows) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "list", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  CExtentListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 1));
  // The result is the new entry's index, as with the plain AddString.
  EXPECT_EQ(list.ListBoxAddStringWide("Ctrl+Shift+Alt+Num Del"), 0);
  const int wide = list.GetHorizontalExtent();
  EXPECT_GT(wide, 0);
  EXPECT_EQ(list.ListBoxAddStringWide("A"), 1);
  // The shorter text must not shrink the extent, or the end of the first entry could no longer be
  // scrolled into view.
  EXPECT_EQ(list.GetHorizontalExtent(), wide);
  list.ListBoxAddStringWide("Ctrl+Shift+Alt+Num Del and a good deal longer");
  EXPECT_GT(list.GetHorizontalExtent(), wide);
  EXPECT_EQ(list.GetCount(), 3);
}

TEST(SmallControls, BitmapButtonFacesLoadAsFarAsTheyCan) {
  constexpr UINT kFace = 160, kMissing = 4999;
  struct Row {
    // An id of 0 means that the face is not wanted and is no failure, while an id without a bitmap
    // is. The up face is the exception: if it cannot be loaded, none of the others is tried or
    // kept.
    UINT up, pressed, focused, disabled;
    BOOL result;
    bool hasUp, hasPressed, hasFocused, hasDisabled;
  } rows[] = {
      {kFace, 0, 0, 0, TRUE, true, false, false, false},
      {kFace, kFace, kFace, kFace, TRUE, true, true, true, true},
      {kMissing, kFace, kFace, kFace, FALSE, false, false, false, false},
      {kFace, kMissing, kFace, kFace, FALSE, true, false, true, true},   // the rest still loads
      {kFace, kFace, kFace, kMissing, FALSE, true, true, true, false},
  };
  for (const Row& r : rows) {
    CBitmapBtn button;
    // All four faces are filled first, so a face that is empty after the second call was released
    // by it and not just never loaded.
    ASSERT_TRUE(button.LoadBitmaps(kFace, kFace, kFace, kFace));  // earlier faces must go
    EXPECT_EQ(button.LoadBitmaps(r.up, r.pressed, r.focused, r.disabled), r.result) << r.up << " " << r.pressed;
    EXPECT_EQ(button.m_bitmap.m_hObject != nullptr, r.hasUp);
    EXPECT_EQ(button.m_bitmapSel.m_hObject != nullptr, r.hasPressed);
    EXPECT_EQ(button.m_bitmapFocus.m_hObject != nullptr, r.hasFocused);
    EXPECT_EQ(button.m_bitmapDisabled.m_hObject != nullptr, r.hasDisabled);
  }
}

TEST(SmallControls, InsertedStringsAndComboTextsWidenButNeverNarrow) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "list", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr));
  CExtentListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 1));
  list.ListBoxAddStringWide("B");
  EXPECT_EQ(list.ListBoxInsertStringWide(0, "A rather long first line"), 0);
  const int wide = list.GetHorizontalExtent();
  EXPECT_GT(wide, 0);
  // The index -1 appends, so the entry lands behind the two already there.
  EXPECT_EQ(list.ListBoxInsertStringWide(-1, "C"), 2);
  EXPECT_EQ(list.GetHorizontalExtent(), wide);
  CString first;
  list.GetText(0, first);
  // The inserted line really went to the front and pushed the earlier entry down.
  EXPECT_STREQ(first, "A rather long first line");

  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 60, 200), &parent, 2));
  const int box = combo.GetDroppedWidth();
  EXPECT_EQ(AddStringEx(&combo, "A"), 0);
  EXPECT_EQ(combo.GetDroppedWidth(), box) << "a short text keeps the box's width";
  EXPECT_EQ(AddStringEx(&combo, "A text much wider than the box itself"), 1);
  const int dropped = combo.GetDroppedWidth();
  // The list needs room for the text and also for a vertical scroll bar, which would otherwise
  // cover its end.
  EXPECT_GT(dropped, box + GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(AddStringEx(&combo, "Short"), 2);
  EXPECT_EQ(combo.GetDroppedWidth(), dropped) << "never narrowed";
  EXPECT_EQ(combo.GetCount(), 3);
}

TEST(SmallControls, EscapeInImageComboFocusesTheFrame) {
  // Allocated with new and not deleted here, because an MFC frame window deletes itself when it is
  // destroyed.
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200)));
  CImageCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(0, 0, 60, 200), frame, 9));
  combo.SetFocus();
  AfxPumpPending();
  // The focus has to be on the combo first, or the check after Escape would prove nothing.
  ASSERT_EQ(CWnd::GetFocus(), &combo);
  MSG msg{combo.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
  // Called directly with a hand-made message, as the message loop would do before dispatching the
  // key.
  combo.PreTranslateMessage(&msg);
  AfxPumpPending();
  EXPECT_EQ(CWnd::GetFocus(), frame);
  MEASUREITEMSTRUCT mis{};
  combo.MeasureItem(&mis);
  EXPECT_EQ(mis.itemHeight, 18u);
  frame->DestroyWindow();
}

// Hovering the tool-tip combo shows its id's string; double-clicks do not reach the tip.
TEST(SmallControls, ToolTipComboShowsItsIdsStringOnHover) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "bar", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  CToolTipCombo combo;
  // The control id 9 also selects the tip's string, so a combo with another id would not show
  // "Grid".
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 80, 100), &parent, 9));
  ASSERT_NE(combo.m_toolTip.GetSafeHwnd(), nullptr) << "made with the combo";
  EXPECT_EQ(combo.m_toolTip.GetToolCount(), 1);
  EXPECT_STREQ(combo.m_toolTip.GetShownText(), "");
  combo.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_STREQ(combo.m_toolTip.GetShownText(), "Grid");
  // A click relayed to the tip ends it; the double-clicks never reach it.
  for (UINT click : {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK}) {
    combo.SendMessage(click, 0, MAKELPARAM(5, 5));
    EXPECT_STREQ(combo.m_toolTip.GetShownText(), "Grid") << click;
  }
  // An ordinary press does end the tip, which shows that the relay works and that the
  // double-clicks were held back on purpose.
  combo.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5));
  EXPECT_STREQ(combo.m_toolTip.GetShownText(), "");
  combo.DestroyWindow();
}

TEST(SmallControls, ImageComboListsTheToolBarImages) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "grid", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  CImageCombo combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(0, 0, 60, 200), &parent, 9));
  EXPECT_FALSE(combo.LoadImages(158)) << "no such tool bar";
  // A failed load must leave no entries without images behind.
  EXPECT_EQ(combo.GetCount(), 0);
  ASSERT_TRUE(combo.LoadImages(157));
  ASSERT_EQ(combo.GetCount(), 3);
  // The item data holds the index of the image, which is what drawing goes by.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(combo.GetItemData(i), static_cast<DWORD_PTR>(i));
  int cx = 0, cy = 0;
  ASSERT_TRUE(combo.m_imageList.GetImageSize(&cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 15);
  EXPECT_EQ(combo.m_toolTip.GetToolCount(), 1);

  // Entry 1 drawn selected: its image (green) on white, framed red.
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
  CBitmap canvas;
  ASSERT_TRUE(canvas.CreateCompatibleBitmap(&mem, 40, 18));
  CBitmap* old = mem.SelectObject(&canvas);
  // Describes entry 1 with item data 1, selected and drawn in full into a 40 x 18 rectangle. The
  // combo draws into the test's own surface, so no list has to be dropped down.
  DRAWITEMSTRUCT dis{ODT_COMBOBOX, 9, 1, ODA_DRAWENTIRE, ODS_SELECTED, combo.GetSafeHwnd(), mem.GetSafeHdc(),
                     {0, 0, 40, 18}, 1};
  combo.DrawItem(&dis);
  EXPECT_EQ(mem.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(mem.GetPixel(39, 17), RGB(255, 0, 0));
  // Inside the frame but to the right of the 16-pixel image, so this is the plain background.
  EXPECT_EQ(mem.GetPixel(30, 9), RGB(255, 255, 255));
  // The image starts at 1,1 within the frame; adding 8 and 7 reaches about its middle.
  EXPECT_EQ(mem.GetPixel(1 + 8, 1 + 7), RGB(0, 255, 0));
  // The selection moving away takes the red frame off.
  dis.itemAction = ODA_SELECT;
  dis.itemState = 0;
  // Drawn on the same surface again, where the red pixels are still present, so the frame has to
  // be painted over and not just left out.
  combo.DrawItem(&dis);
  EXPECT_EQ(mem.GetPixel(0, 0), RGB(255, 255, 255));
  mem.SelectObject(old);
}

}  // namespace

namespace {

// The arrow buttons show their faces: the button face with a dark arrow, not an empty square.
TEST_F(ScrollBars, ArrowButtonsShowTheirFaces) {
  CHorzScrlBar bar;
  Place(bar, 200, false);
  bar.SetScrollRange(0, 10, TRUE);
  // Several rounds, because painting can itself post messages that need a further round.
  for (int i = 0; i < 5; ++i) AfxPumpPending();
  const CWindowImage img = AfxGrabShownTopLevel("bars");
  ASSERT_FALSE(img.IsNull());
  // The image holds alpha, red, green and blue from the top byte down, while a system colour has
  // red in the lowest byte, so the channels are put together one by one.
  const uint32_t face = 0xFF000000u | static_cast<uint32_t>(GetRValue(::GetSysColor(COLOR_BTNFACE))) << 16 |
                        static_cast<uint32_t>(GetGValue(::GetSysColor(COLOR_BTNFACE))) << 8 |
                        GetBValue(::GetSysColor(COLOR_BTNFACE));
  // The arrows lie at both ends of the 200-pixel track: one starts at 0, the other after one arrow
  // and the track, at 200 + a.
  for (int left : {0, 200 + a}) {
    int faces = 0;
    for (int y = 0; y < a; ++y)
      for (int x = left; x < left + a; ++x) faces += (img.Pixel(static_cast<int>(x * img.scale), static_cast<int>(y * img.scale)) | 0xFF000000u) == face;
    // The arrow drawing covers part of the square, so a third of its pixels in the face colour is
    // enough to tell a drawn button from an empty one.
    EXPECT_GT(faces, a * a / 3) << "the arrow at " << left;
  }
  bar.DestroyWindow();
}

}  // namespace
