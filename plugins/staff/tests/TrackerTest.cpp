// The pen's trackers in the staff pane of a scrolling view: the ghost follows the pointer where
// it is, and a pointer held past an edge of the pane scrolls the staff (the view's step every
// 100 ms) until it comes back or the button goes up; at the song's start and the top there is
// nothing to scroll back to.
#include <memory>
#include <vector>

#include "framework/view/EventTransform.h"
#include "framework/view/ScrlPlugView.h"
#include "plugins/staff/plugin/StaffPane.h"
#include "plugins/staff/tests/PaneGestures.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"

namespace zep::staff::test {
namespace {

// A scrolling view holding nothing but a staff pane of 600 x 300 pixels.
class PaneView : public CScrlPlugView {
 public:
  explicit PaneView(CStaffDoc* doc) : m_doc(doc) {}
  BOOL CreatePanes() override {
    auto* pane = new CStaffEditWnd(m_doc);
    m_pMainPane = pane;
    return pane->CreatePane(this, 0, 0, 600, 300, kStaffPaneStyle) && CScrlPlugView::CreatePanes();
  }
  // The staff view's steps: 20 pixels across, one line space down.
  CSize GetScrollUnit() override { return CSize(20, Pane() ? Pane()->GetLineHeight() : 10); }
  CStaffEditWnd* Pane() const { return static_cast<CStaffEditWnd*>(m_pMainPane); }
  CStaffDoc* m_doc;
};

class PaneTrackers : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    ClearConductor();
    m_block = AddBlock(m_midi, 0, 64 * 4 * m_q);
    // Away from the screen's corner: the pointer reaches the points left of and above the pane.
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 200, 150, 600, 300, nullptr, nullptr));
    m_view = new PaneView(m_staff);
    m_staff->AddView(m_view);
    ASSERT_TRUE(m_view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 300), &m_frame, 0xE900, nullptr));
    Pane()->SetShownTracks({m_midi});
    Pane()->m_layout.m_curRow = 0;
    Pane()->m_layout.m_curBlock = m_block;
    Pane()->MovePane(0, 0, 600, 300, TRUE);
    Pane()->SetScrollOrigin(0, 0);
  }
  void TearDown() override {
    if (m_view) m_view->DestroyWindow();
    m_frame.DestroyWindow();
    ConnectedStaffTest::TearDown();
  }
  CStaffEditWnd* Pane() { return m_view->Pane(); }
  // The pointer at a client point of the pane, moved there twice (the tracker passes over the
  // first move), held for `ticks` of the tracker's timer and let go.
  void HoldAndRelease(CPoint at, int ticks) {
    CPoint screen = at;
    Pane()->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    for (int i = 0; i < 2; ++i) Pane()->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    for (int i = 0; i < ticks; ++i) Pane()->PostMessage(WM_TIMER, 20, 0);
    Pane()->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }

  CWnd m_frame;
  PaneView* m_view = nullptr;
  POSITION m_block = nullptr;
};

struct Case {
  const char* what;
  CPoint start;   // the origin the pane has when the button goes down
  CPoint at;      // where the pointer is held
  int ticks;
  CPoint origin;  // the origin afterwards
};

std::vector<Case> Cases(int ls) {
  return {
      {"inside the pane nothing scrolls", {0, 0}, {300, 150}, 3, {0, 0}},
      {"past the right edge three steps right", {0, 0}, {640, 150}, 3, {60, 0}},
      {"below the bottom two line spaces down", {0, 0}, {300, 330}, 2, {0, 2 * ls}},
      {"past the corner both ways", {0, 0}, {640, 330}, 1, {20, ls}},
      {"left of the song's start nothing", {0, 0}, {-30, 150}, 3, {0, 0}},
      {"left from further on, back", {100, 0}, {-30, 150}, 2, {60, 0}},
      {"above the top from lower down, up", {0, 5 * ls}, {300, -20}, 2, {0, 3 * ls}},
  };
}

// The pen's ghost tracker: the ghost stands where the pointer was last seen in the pane, the end
// is the release point, and past an edge the staff scrolls.
TEST_F(PaneTrackers, TheGhostFollowsThePointerAndScrollsTheStaffPastAnEdge) {
  const int ls = Pane()->m_layout.LineSpace();
  for (const Case& c : Cases(ls)) {
    SCOPED_TRACE(c.what);
    Pane()->SetScrollOrigin(c.start.x, c.start.y);
    Pane()->m_layout.m_ghost = CStaffLayout::Ghost{};
    Pane()->m_layout.m_ghost.mode = 2;
    Pane()->m_layout.m_ghost.markCode = 97;
    HoldAndRelease(c.at, c.ticks);
    const CPoint end = Pane()->TrackGhost(200, 100, true);
    EXPECT_EQ(Pane()->GetScrollOrigin(), c.origin);
    EXPECT_EQ(end, c.at) << "the release point, in the pane's client";
    EXPECT_EQ(Pane()->m_layout.m_ghost.mode, 0) << "the ghost is gone";
  }
  // Inside, the ghost's place is the pointer's as it is, not an offset from the press.
  Pane()->SetScrollOrigin(40, 0);
  Pane()->m_layout.m_ghost = CStaffLayout::Ghost{};
  Pane()->m_layout.m_ghost.mode = 1;
  HoldAndRelease({320, 140}, 0);
  EXPECT_EQ(Pane()->TrackGhost(200, 100, false), CPoint(320, 140)) << "where the ghost was last";
}

// The release tracker of the pen's conductor marks that show no ghost scrolls the same way.
TEST_F(PaneTrackers, TheReleaseTrackerScrollsTheStaffPastAnEdge) {
  const int ls = Pane()->m_layout.LineSpace();
  for (const Case& c : Cases(ls)) {
    SCOPED_TRACE(c.what);
    Pane()->SetScrollOrigin(c.start.x, c.start.y);
    HoldAndRelease(c.at, c.ticks);
    EXPECT_EQ(Pane()->ReleasePoint(200, 100), c.at);
    EXPECT_EQ(Pane()->GetScrollOrigin(), c.origin);
  }
}

// A span dragged out past the edge keeps its press on the music: the pane scrolled by three
// steps, the press lies three steps further left in the pane.
TEST_F(PaneTrackers, ASpanDraggedPastTheEdgeKeepsItsPressOnTheMusic) {
  Pane()->m_layout.m_ghost = CStaffLayout::Ghost{};
  Pane()->m_layout.m_ghost.mode = 3;
  Pane()->m_layout.m_ghost.press = CPoint(200, 100);
  HoldAndRelease({640, 100}, 3);
  Pane()->TrackGhost(200, 100, true);
  EXPECT_EQ(Pane()->GetScrollOrigin(), CPoint(60, 0));
  EXPECT_EQ(Pane()->m_layout.m_ghost.press, CPoint(140, 100));
}

// Data dragged over the pane, another editor's or the pane's own notes, scrolls the staff one
// step for each move within ten pixels of an edge, and nowhere else.
TEST_F(PaneTrackers, ADragOverThePaneScrollsItNearAnEdge) {
  const int ls = Pane()->m_layout.LineSpace();
  std::unique_ptr<COleDataSource> source =
      DataWithElements({reinterpret_cast<const char16_t*>(CEventTransform(m_staff).GetName())});
  ASSERT_NE(source, nullptr);
  COleDataObject data;
  data.Attach(source->GetDataObject(), FALSE);
  struct Case {
    const char* what;
    bool own;  // the pane's own drag
    CPoint start, at;
    int moves;
    CPoint origin;
  };
  const Case cases[] = {
      {"inside nothing scrolls", false, {0, 0}, {300, 150}, 2, {0, 0}},
      {"at the right edge a step a move", false, {0, 0}, {595, 150}, 2, {40, 0}},
      {"at the bottom", false, {0, 0}, {300, 295}, 3, {0, 3 * ls}},
      {"at the left edge from further on", false, {100, 0}, {4, 150}, 1, {80, 0}},
      {"at the top from lower down", false, {0, 4 * ls}, {300, 3}, 1, {0, 3 * ls}},
      {"the pane's own drag at the right edge", true, {0, 0}, {595, 150}, 2, {40, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pane()->SetScrollOrigin(c.start.x, c.start.y);
    Pane()->m_dragSource = c.own;
    if (c.own) {
      Pane()->m_layout.m_ghost = CStaffLayout::Ghost{};
      Pane()->m_layout.m_ghost.mode = 4;
    }
    Pane()->OnDragEnter(&data, MK_LBUTTON, 300, 150);
    for (int i = 0; i < c.moves; ++i) Pane()->OnDragOver(&data, MK_LBUTTON, c.at.x, c.at.y);
    Pane()->OnDragLeave();
    Pane()->m_dragSource = 0;
    Pane()->m_layout.m_ghost = CStaffLayout::Ghost{};
    EXPECT_EQ(Pane()->GetScrollOrigin(), c.origin);
  }
}

}  // namespace
}  // namespace zep::staff::test
