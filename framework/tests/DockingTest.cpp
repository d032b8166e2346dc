// The editors' docking toolbars: floating frames by kind, notifications after floating and
// docking, moving a lone floating bar, drags while another window is active, timers held back
// while a bar is dragged, and the bar layout kept in the profile from one frame to the next.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/ui/DockingBars.h"
#include "platform/afx/ui/App.h"

namespace {

// The layout tests read and write the profile through this object. What one test or run writes
// there is still found by the next, so each layout test uses a layout name of its own.
CWinApp theApp("ZepFrameworkDockingTest");

// Counts each notification without passing it on, so a test can tell a real change of place from a
// mere move. The fixed sizes keep the geometry the same although these bars have no buttons.
class Bar : public CTbToolBar {
 public:
  // The kind comes back as m_nFloatingKind, which Restart reads to make the same bar again.
  explicit Bar(int kind) : CTbToolBar(kind) {}
  int floated = 0, docked = 0;
  void OnBarFloated() override { ++floated; }
  void OnBarDocked() override { ++docked; }
  CSize CalcFixedLayout(BOOL, BOOL horz) override { return horz ? CSize(120, 24) : CSize(24, 120); }
};

// Counts the timer messages that reach its window procedure, whichever message loop dispatched
// them.
class TimerWnd : public CWnd {
 public:
  int timers = 0;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_TIMER) ++timers;
    return CWnd::WindowProc(m, w, l);
  }
};

// Each test gets a fresh frame and makes its bars with MakeBar. The fixture owns the bars, and the
// tests keep plain pointers that are good only until the next Restart or TearDown.
class Docking : public ::testing::Test {
 protected:
  // The queue is emptied without dispatching, so mouse or timer messages left by an earlier test
  // cannot end a drag in this one.
  void SetUp() override {
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    frame = new CTbBarFrm;
    ASSERT_TRUE(frame->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 600, 500)));
    // Makes the four dock bars, which must exist before MakeBar docks anything on
    // AFX_IDW_DOCKBAR_TOP.
    frame->EnableDocking(CBRS_ALIGN_ANY);
  }
  // Bars go before the frame, each window before its object. The frame has no delete here because
  // MFC frame windows delete themselves with their window. The vector keeps its dead pointers,
  // which is why Restart clears it.
  void TearDown() override {
    for (Bar* b : bars) {
      b->DestroyWindow();
      delete b;
    }
    frame->DestroyWindow();
    AfxPumpPending();
  }
  // Makes a visible bar docked on top. Its id follows from the order of making: the bar is in the
  // vector before Create runs, so the first gets AFX_IDW_TOOLBAR + 1 and the third AFX_IDW_TOOLBAR
  // + 3. A saved layout finds its bars again by these ids.
  Bar* MakeBar(int kind, DWORD extraStyle = 0) {
    auto* b = new Bar(kind);
    bars.push_back(b);
    EXPECT_TRUE(b->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | extraStyle, AFX_IDW_TOOLBAR + static_cast<UINT>(bars.size())));
    b->SetBarStyle(b->GetBarStyle() | extraStyle);
    b->EnableDockingEx(CBRS_ALIGN_ANY);
    frame->DockControlBar(b, AFX_IDW_DOCKBAR_TOP);
    // Gives the bar its real place at once, since the drag tests read its window rectangle.
    frame->RecalcLayout();
    return b;
  }
  // Null when the bar is in no dock bar, and also when it is docked, because its dock bar then
  // sits directly in the main frame.
  CTbMiniDockFrameWnd* FloatingFrameOf(Bar* b) {
    return b->m_pDockBar ? dynamic_cast<CTbMiniDockFrameWnd*>(b->m_pDockBar->GetParent()) : nullptr;
  }
  // The frame and its bars go and come back as at the next start: every bar docked on top.
  void Restart(int barCount) {
    std::vector<std::pair<int, DWORD>> kinds;
    // Noted before TearDown, which deletes the bars these values are read from.
    for (Bar* b : bars) kinds.emplace_back(b->m_nFloatingKind, b->GetBarStyle() & CBRS_SIZE_DYNAMIC);
    TearDown();
    // Besides dropping the dead pointers, this starts the ids at AFX_IDW_TOOLBAR + 1 again.
    bars.clear();
    SetUp();
    // Bars are made in their old order and so get their old ids. A smaller count leaves out the
    // last ones, and 0 gives a frame without bars.
    for (int i = 0; i < barCount && i < static_cast<int>(kinds.size()); ++i) MakeBar(kinds[static_cast<size_t>(i)].first, kinds[static_cast<size_t>(i)].second);
  }
  // Posts a mouse message for a drag that has not started yet. StartDrag does not return until the
  // drag is over, so the whole movement, with the button release that ends it, must be queued
  // before the call. The screen point is converted with the bar's place at the time of queueing.
  void QueueMouse(Bar* b, UINT msg, CPoint screen) {
    CPoint p = screen;
    b->ScreenToClient(&p);
    ::PostMessage(b->m_hWnd, msg, 0, MAKELPARAM(p.x, p.y));
  }
  CTbBarFrm* frame = nullptr;
  std::vector<Bar*> bars;
};

TEST_F(Docking, FloatingFramesTakeTheirBarsKind) {
  // Kind 0 gives a frame without a caption, and it gets MFS_MOVEFRAME only when the bar lacks
  // CBRS_SIZE_DYNAMIC. Kinds 1 and 3 give a caption and no MFS_MOVEFRAME, with or without that
  // style.
  const struct {
    int kind;
    DWORD barStyle;
    bool caption, moveFrame;
  } rows[] = {{0, CBRS_SIZE_DYNAMIC, false, false}, {0, 0, false, true}, {1, 0, true, false}, {3, CBRS_SIZE_DYNAMIC, true, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    Bar* b = MakeBar(r.kind, r.barStyle);
    frame->FloatBar(b, CPoint(700, 700), CBRS_ALIGN_TOP);
    CTbMiniDockFrameWnd* mini = FloatingFrameOf(b);
    ASSERT_NE(mini, nullptr);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared. A
    // frame with only a border would pass a test for nonzero.
    EXPECT_EQ((mini->m_dwFrameStyle & WS_CAPTION) == WS_CAPTION, r.caption);
    EXPECT_EQ((mini->m_dwFrameStyle & MFS_MOVEFRAME) != 0, r.moveFrame);
    EXPECT_NE(mini->m_dwFrameStyle & MFS_BLOCKSYSMENU, 0u);
    EXPECT_EQ(b->floated, 1);
  }
}

// ToggleDocking is what a double click on the bar runs. The first call floats the docked bar, and
// the second puts it back on the side it left.
TEST_F(Docking, DoubleClicksDockAndFloatWithTheirNotifications) {
  Bar* b = MakeBar(1);
  ASSERT_NE(b->m_pDockContext, nullptr);
  // The notifications depend on the library's own dock context being replaced by the derived one.
  ASSERT_NE(dynamic_cast<CTbDockContext*>(b->m_pDockContext), nullptr);
  b->m_pDockContext->ToggleDocking();
  EXPECT_TRUE(b->IsFloating());
  EXPECT_EQ(b->floated, 1);
  b->m_pDockContext->ToggleDocking();
  EXPECT_FALSE(b->IsFloating());
  EXPECT_EQ(b->docked, 1);
  EXPECT_EQ(b->m_pDockBar->GetDlgCtrlID(), static_cast<int>(AFX_IDW_DOCKBAR_TOP));
}

TEST_F(Docking, MovingALoneFloatingBarOnlyMovesItsFrame) {
  Bar* b = MakeBar(1);
  frame->FloatBar(b, CPoint(650, 650), CBRS_ALIGN_TOP);
  ASSERT_EQ(b->floated, 1);
  // Kept to show that the second FloatBar reuses this frame instead of making another one.
  CWnd* mini = b->m_pDockBar->GetParent();
  frame->FloatBar(b, CPoint(660, 670), CBRS_ALIGN_TOP);
  // Still 1 after two FloatBar calls: a bar already alone in its frame has not been floated again,
  // so no notification is due.
  EXPECT_EQ(b->floated, 1);
  EXPECT_EQ(b->docked, 0);
  EXPECT_EQ(b->m_pDockBar->GetParent(), mini);
  CRect r;
  mini->GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), CPoint(660, 670));
}

// Runs the same drag twice, from a floating place onto the top dock bar. Only the active window
// differs, so the second half proves that the drop point would have docked the bar in the first.
TEST_F(Docking, ADragWhileAnotherWindowIsActiveNeverDocks) {
  Bar* b = MakeBar(1);
  frame->FloatBar(b, CPoint(700, 700), CBRS_ALIGN_TOP);
  CWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
  other.SetActiveWindow();
  AfxPumpPending();
  // A precondition rather than a result: if the activation did not succeed, the drag below would
  // test the wrong case.
  ASSERT_EQ(::GetActiveWindow(), other.m_hWnd);
  CRect top;
  frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)->GetWindowRect(&top);
  CRect bar;
  b->GetWindowRect(&bar);
  const CPoint start = bar.TopLeft() + CPoint(4, 4);
  // A point just inside the top dock bar, where a drop docks when the editor is active.
  const CPoint over(top.left + 20, top.top + 2);
  QueueMouse(b, WM_MOUSEMOVE, over);
  QueueMouse(b, WM_LBUTTONUP, over);
  // Taken just before the drag, so the later comparison covers the drag alone.
  const int floated = b->floated;
  b->m_pDockContext->StartDrag(start);
  EXPECT_TRUE(b->IsFloating());
  EXPECT_EQ(b->docked, 0);
  // Passing over the horizontal dock bar must not change the orientation remembered for floating.
  EXPECT_EQ(b->m_pDockContext->m_dwMRUFloatStyle & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
  EXPECT_EQ(b->floated, floated);  // still alone in its frame: moved only
  // With the editor active the same drag docks.
  frame->SetActiveWindow();
  AfxPumpPending();
  ASSERT_EQ(::GetActiveWindow(), frame->m_hWnd);
  // The first drag moved the floating frame, so the start point has to come from the bar's present
  // place.
  b->GetWindowRect(&bar);
  QueueMouse(b, WM_MOUSEMOVE, over);
  QueueMouse(b, WM_LBUTTONUP, over);
  b->m_pDockContext->StartDrag(bar.TopLeft() + CPoint(4, 4));
  EXPECT_FALSE(b->IsFloating());
  EXPECT_EQ(b->docked, 1);
  other.DestroyWindow();
}

// The timer message is queued ahead of the button release, so it is waiting when the drag begins.
// The release is at the start point, which ends the drag without any movement.
TEST_F(Docking, TimersAreHeldBackWhileABarIsDragged) {
  Bar* b = MakeBar(1);
  TimerWnd timed;
  ASSERT_TRUE(timed.CreateEx(0, nullptr, "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CRect bar;
  b->GetWindowRect(&bar);
  const CPoint start = bar.TopLeft() + CPoint(4, 4);
  ::PostMessage(timed.m_hWnd, WM_TIMER, 1, 0);
  QueueMouse(b, WM_LBUTTONUP, start);
  b->m_pDockContext->StartDrag(start);
  AfxPumpPending();
  // Checked after pumping what was left: the timer message was dropped during the drag, not merely
  // delivered late.
  EXPECT_EQ(timed.timers, 0);
  timed.DestroyWindow();
}

// ---------------------------------------------------------------- the layout in the profile

// The index of the saved entry of a bar id in "<name>-Bar<n>", -1 when none.
int SavedEntry(const char* name, UINT id) {
  CString sum;
  sum.Format("%s-Summary", name);
  // A layout that was never saved has no summary, reads as 0 bars and gives -1.
  const int n = static_cast<int>(theApp.GetProfileInt(sum, "Bars", 0));
  for (int i = 0; i < n; ++i) {
    CString sec;
    sec.Format("%s-Bar%d", name, i);
    if (theApp.GetProfileInt(sec, "BarID", 0) == id) return i;
  }
  return -1;
}

// For an id that was not saved the result is a name such as "Restart-Bar-1", which no entry uses.
// Reads from it then return the caller's default.
CString EntrySection(const char* name, UINT id) {
  CString sec;
  sec.Format("%s-Bar%d", name, SavedEntry(name, id));
  return sec;
}

// Meant for floating bars, whose dock bar has the floating frame as its parent. For a docked bar
// it would give the corner of the main frame.
CPoint FramePlace(CControlBar* b) {
  CRect r;
  b->m_pDockBar->GetParent()->GetWindowRect(&r);
  return r.TopLeft();
}

// Saves four bars in four different states, starts again with all of them docked and visible on
// top, and loads. Whatever differs from that plain start must therefore come from the profile.
TEST_F(Docking, TheLayoutComesBackWithFloatingFramesOfTheSavedKind) {
  Bar* captioned = MakeBar(1);
  Bar* bare = MakeBar(0, CBRS_SIZE_DYNAMIC);
  Bar* hidden = MakeBar(1);
  MakeBar(1);  // stays docked
  frame->FloatBar(captioned, CPoint(300, 320), CBRS_ALIGN_TOP);
  frame->FloatBar(bare, CPoint(520, 360), CBRS_ALIGN_LEFT);
  frame->ShowControlBar(hidden, FALSE, FALSE);
  frame->ShowWindow(SW_HIDE);  // bars keep their own visibility while the frame is hidden
  frame->SaveBarState("Restart");

  // Both flags beside the library's values, the entries dense.
  const CString cap = EntrySection("Restart", captioned->GetDlgCtrlID());
  const CString plain = EntrySection("Restart", bare->GetDlgCtrlID());
  // The default 9 is neither 0 nor 1, so a value that was not written cannot pass for a flag.
  EXPECT_EQ(theApp.GetProfileInt(cap, "IsTbToolBar", 9), 1u);
  EXPECT_EQ(theApp.GetProfileInt(cap, "HasCaption", 9), 1u);
  EXPECT_EQ(theApp.GetProfileInt(plain, "IsTbToolBar", 9), 1u);
  EXPECT_EQ(theApp.GetProfileInt(plain, "HasCaption", 9), 0u);
  // The dock bars have entries of their own in the layout, and these carry the flag too.
  EXPECT_EQ(theApp.GetProfileInt(EntrySection("Restart", AFX_IDW_DOCKBAR_TOP), "IsTbToolBar", 9), 1u);
  const int saved = static_cast<int>(theApp.GetProfileInt("Restart-Summary", "Bars", 0));
  EXPECT_GE(saved, 8);  // four dock bars, four bars
  for (int i = 0; i < saved; ++i) {
    CString sec;
    sec.Format("Restart-Bar%d", i);
    // An id of 0 is the default for a missing entry, so this finds any gap in the numbering.
    EXPECT_NE(theApp.GetProfileInt(sec, "BarID", 0), 0u) << i;
  }

  Restart(4);
  frame->LoadBarState("Restart");
  // The pointers from before the restart are dead. The new bars stand in the same order:
  // captioned, bare, hidden, docked.
  Bar* again[4] = {bars[0], bars[1], bars[2], bars[3]};
  ASSERT_TRUE(again[0]->IsFloating());
  ASSERT_TRUE(again[1]->IsFloating());
  EXPECT_EQ(FloatingFrameOf(again[0])->m_dwFrameStyle & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  EXPECT_NE(FloatingFrameOf(again[1])->m_dwFrameStyle & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  // The layout was saved while the main frame was hidden. Had that counted as the bars' own state,
  // these frames would stay hidden here.
  EXPECT_TRUE(::IsWindowVisible(again[0]->m_pDockBar->GetParent()->m_hWnd));
  EXPECT_TRUE(::IsWindowVisible(again[1]->m_pDockBar->GetParent()->m_hWnd));
  EXPECT_EQ(FramePlace(again[0]), CPoint(300, 320));
  EXPECT_EQ(FramePlace(again[1]), CPoint(520, 360));
  EXPECT_NE(again[1]->GetBarStyle() & CBRS_ALIGN_LEFT, 0u);
  EXPECT_FALSE(again[2]->IsVisible());
  // A hidden bar keeps its dock place: it comes back invisible, not floating.
  EXPECT_FALSE(again[2]->IsFloating());
  EXPECT_TRUE(again[3]->IsVisible());
  EXPECT_EQ(again[3]->m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  // Later floats of other bars take the default kind again.
  frame->FloatControlBar(again[3], CPoint(200, 200));
  EXPECT_EQ(FloatingFrameOf(again[3])->m_dwFrameStyle & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
}

// The saved layout names three bars, two of them floating, but only two are made after the
// restart. The entry without a bar has to be passed over without giving up the rest.
TEST_F(Docking, ALayoutWithoutSomeBarsStillPlacesTheOthers) {
  Bar* first = MakeBar(1);
  MakeBar(1);
  Bar* gone = MakeBar(0);
  frame->FloatBar(first, CPoint(260, 280), CBRS_ALIGN_TOP);
  frame->FloatBar(gone, CPoint(400, 420), CBRS_ALIGN_TOP);
  frame->SaveBarState("Fewer");
  Restart(2);  // the third bar is not made any more
  frame->LoadBarState("Fewer");
  ASSERT_TRUE(bars[0]->IsFloating());
  EXPECT_EQ(FramePlace(bars[0]), CPoint(260, 280));
  EXPECT_FALSE(bars[1]->IsFloating());
}

TEST_F(Docking, ADoubleClickAfterTheNextStartDocksTheBarWhereItCameFrom) {
  Bar* b = MakeBar(1);
  // Docked at the bottom because the top is where every new bar starts, so a lost dock side would
  // go unnoticed there.
  frame->DockBar(b, static_cast<CDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM)), nullptr);
  frame->RecalcLayout();
  b->m_pDockContext->ToggleDocking();  // floats, remembering the bottom
  ASSERT_TRUE(b->IsFloating());
  frame->SaveBarState("WayBack");
  EXPECT_EQ(theApp.GetProfileInt(EntrySection("WayBack", b->GetDlgCtrlID()), "MRUDockID", 0), AFX_IDW_DOCKBAR_BOTTOM);
  Restart(1);
  frame->LoadBarState("WayBack");
  ASSERT_TRUE(bars[0]->IsFloating());
  // This bar object was never docked at the bottom itself; it knows that side only from the loaded
  // MRUDockID.
  bars[0]->m_pDockContext->ToggleDocking();
  EXPECT_FALSE(bars[0]->IsFloating());
  EXPECT_EQ(bars[0]->m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM));
  // Floated again, it goes to its saved floating place (brought onto the screen).
  const CString sec = EntrySection("WayBack", bars[0]->GetDlgCtrlID());
  theApp.WriteProfileInt(sec, "MRUDockID", 0xE850);  // no side
  theApp.WriteProfileInt(sec, "MRUFloatXPos", 50000);
  // New bars again, so the dock context holds only what the edited entry gives it.
  Restart(1);
  frame->LoadBarState("WayBack");
  // 0xE850 names none of the four dock bars and is loaded as 0, meaning no remembered side.
  EXPECT_EQ(bars[0]->m_pDockContext->m_uMRUDockID, 0u);
  EXPECT_LT(bars[0]->m_pDockContext->m_ptMRUFloatPos.x, ::GetSystemMetrics(SM_CXSCREEN));
}

// Without a summary in the profile the load changes nothing: the bar stays visible and docked on
// top.
TEST_F(Docking, NoSavedLayoutLeavesTheBarsWhereTheyAre) {
  Bar* b = MakeBar(1);
  frame->LoadBarState("NeverSaved");
  EXPECT_FALSE(b->IsFloating());
  EXPECT_TRUE(b->IsVisible());
  EXPECT_EQ(b->m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
}

// The saved place is moved far to the right and far above the screen, so both directions are
// tested in one load.
TEST_F(Docking, AFloatingPlaceOffTheScreenIsBroughtOntoIt) {
  Bar* b = MakeBar(1);
  frame->FloatBar(b, CPoint(300, 300), CBRS_ALIGN_TOP);
  frame->SaveBarState("Elsewhere");
  const CString sec = EntrySection("Elsewhere", b->GetDlgCtrlID());
  theApp.WriteProfileInt(sec, "XPos", 40000);
  theApp.WriteProfileInt(sec, "YPos", -5000);
  Restart(1);
  frame->LoadBarState("Elsewhere");
  ASSERT_TRUE(bars[0]->IsFloating());
  const CPoint at = FramePlace(bars[0]);
  EXPECT_GE(at.x, 0);
  EXPECT_LT(at.x, ::GetSystemMetrics(SM_CXSCREEN));
  // -5000 becomes exactly 0. The x place has only bounds here because it depends on the width of
  // the screen.
  EXPECT_EQ(at.y, 0);
}

// Each row spoils one thing in an otherwise good layout. Loading must then refuse all of it,
// including the entries that are still sound.
TEST_F(Docking, ADamagedOrForeignLayoutIsNotAppliedAtAll) {
  const char* name = "Damaged";
  const UINT top = AFX_IDW_DOCKBAR_TOP, bottom = AFX_IDW_DOCKBAR_BOTTOM;
  const struct {
    const char* what;
    std::function<void(UINT floated, UINT docked)> damage;
  } rows[] = {
      {"a bar count of nine hundred million", [&](UINT, UINT) { theApp.WriteProfileInt("Damaged-Summary", "Bars", 900000000); }},
      {"a negative bar count", [&](UINT, UINT) { theApp.WriteProfileInt("Damaged-Summary", "Bars", -3); }},
      {"a dock bar holding millions of bars", [&](UINT, UINT) { theApp.WriteProfileInt(EntrySection(name, top), "Bars", 5000000); }},
      {"an entry without its section",
       [&](UINT, UINT) { theApp.WriteProfileString(EntrySection(name, bottom), nullptr, nullptr); }},
      {"a bar docked on two sides",
       [&](UINT, UINT docked) {
         // The entry of the top dock bar still lists this bar, so now two sides claim it. Bars
         // counts slots, not bars: 2 stands for the bar id and the 0 after it.
         const CString sec = EntrySection(name, bottom);
         theApp.WriteProfileInt(sec, "Bars", 2);
         theApp.WriteProfileInt(sec, "Bar#0", static_cast<int>(docked));
         theApp.WriteProfileInt(sec, "Bar#1", 0);
       }},
      {"a floating bar also docked",
       [&](UINT floated, UINT) {
         // The bar is still listed in its floating frame as well, so it has two places at once.
         const CString sec = EntrySection(name, bottom);
         theApp.WriteProfileInt(sec, "Bars", 1);
         theApp.WriteProfileInt(sec, "Bar#0", static_cast<int>(floated));
       }},
      {"a dock bar docked in a dock bar",
       [&](UINT, UINT) {
         const CString sec = EntrySection(name, bottom);
         theApp.WriteProfileInt(sec, "Bars", 1);
         theApp.WriteProfileInt(sec, "Bar#0", static_cast<int>(AFX_IDW_DOCKBAR_LEFT));
       }},
      {"a dock bar that is not a side", [&](UINT, UINT) { theApp.WriteProfileInt(EntrySection(name, bottom), "BarID", 0xE850); }},
      {"a bar on a side it may not dock on",
       [&](UINT, UINT docked) {
         // The bar allows only top and bottom, so the left side is the fault in this row.
         const CString sec = EntrySection(name, AFX_IDW_DOCKBAR_LEFT);
         theApp.WriteProfileInt(sec, "Bars", 1);
         theApp.WriteProfileInt(sec, "Bar#0", static_cast<int>(docked));
         const CString topSec = EntrySection(name, top);
         const int n = static_cast<int>(theApp.GetProfileInt(topSec, "Bars", 0));
         for (int i = 0; i < n; ++i) {
           CString key;
           key.Format("Bar#%d", i);
           // Takes the bar off the top by putting 0 in its slot. Left there, it would be docked on
           // two sides, and the row would be refused for that reason instead.
           if (theApp.GetProfileInt(topSec, key, 0) == docked) theApp.WriteProfileInt(topSec, key, 0);
         }
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Drops the bars of the previous row, so the two made next have the first two ids again.
    Restart(0);
    Bar* floated = MakeBar(1);
    Bar* docked = MakeBar(1);
    docked->EnableDockingEx(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    docked->m_dwDockStyle = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
    // One bar floats and the other is hidden, both unlike the state after a restart. Even a partly
    // applied layout would therefore show in the checks at the end.
    frame->FloatBar(floated, CPoint(300, 300), CBRS_ALIGN_TOP);
    frame->ShowControlBar(docked, FALSE, FALSE);
    // What a first start would find after the layout of another run was taken off.
    theApp.WriteProfileString("Damaged-Summary", nullptr, nullptr);
    // A null key removes the whole section. Entries left from the previous row could otherwise
    // stand in for something this row takes away.
    for (int i = 0; i < 16; ++i) {
      CString sec;
      sec.Format("Damaged-Bar%d", i);
      theApp.WriteProfileString(sec, nullptr, nullptr);
    }
    frame->SaveBarState(name);
    r.damage(floated->GetDlgCtrlID(), docked->GetDlgCtrlID());
    Restart(2);
    // MakeBar allows every side, so the limit is set again on the new bar. Without it, the row
    // with the left side would describe a valid layout.
    bars[1]->m_dwDockStyle = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
    frame->LoadBarState(name);
    for (Bar* b : bars) {
      EXPECT_FALSE(b->IsFloating());
      EXPECT_TRUE(b->IsVisible());
      // With the two checks before it, this is exactly the state MakeBar left, so nothing was
      // applied.
      EXPECT_EQ(b->m_pDockBar, frame->GetControlBar(top));
    }
  }
}

}  // namespace
