// The pane base: the scroll origin, scrolling by moving the shown pixels (the result must equal a
// full repaint), double-buffered painting and the pane's creation and size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/view/RollWnd.h"
#include "platform/afx/ui/App.h"

namespace {

// Checks scrolling by what ends up on the screen: a pane draws a pattern fixed to pane
// coordinates, so pixels moved by a wrong distance differ from a fresh repaint. PatternPane also
// adds up the area it is asked to draw, which tells a strip repaint from a full one. The tests
// call UpdateWindow to paint at once, because the pending update region and the area count mean
// something only from a painted state.
CWinApp theApp("ZepFrameworkRollPaneTest");

// Draws a pattern of the pane coordinates: a colour per 7-pixel column and per 5-pixel row, and
// counts the area it was asked to draw.
class PatternPane : public CRollWnd {
 public:
  // Client coordinates plus the origin give the pane coordinates. With origin x 20, client x 1 is
  // pane x 21, column 21 / 7 = 3; in row 0 that is divisible by 3 and gets painted, while client x
  // 0 falls in column 2 and stays background.
  void Draw(CDC* dc, const CRect& clip) override {
    drawnArea += clip.Width() * clip.Height();
    for (int y = clip.top; y < clip.bottom; ++y) {
      const int py = y + m_originY;
      for (int x = clip.left; x < clip.right; x += 1) {
        const int px = x + m_originX;
        if ((px / 7 + py / 5) % 3 == 0) dc->SetPixel(x, y, RGB((px * 3) & 255, (py * 5) & 255, 90));
      }
    }
  }
  // Grows over all calls, so a test sets it to 0 just before the repaint it wants to measure.
  long drawnArea = 0;
};

class RollPane : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
  }
  // Reads row by row in client coordinates, so panes at different places in the view can be
  // compared directly.
  static std::vector<COLORREF> Pixels(CWnd& wnd) {
    CRect client;
    wnd.GetClientRect(&client);
    CClientDC dc(&wnd);
    std::vector<COLORREF> out;
    for (int y = 0; y < client.Height(); ++y)
      for (int x = 0; x < client.Width(); ++x) out.push_back(dc.GetPixel(x, y));
    return out;
  }
  CWnd view;
};

TEST_F(RollPane, ClientKeepsTheGivenWidth) {
  PatternPane plain, wide;
  ASSERT_TRUE(plain.CreatePane(&view, 0, 0, 120, 80, WS_CHILD | WS_VISIBLE));
  CRect client;
  plain.GetClientRect(&client);
  EXPECT_EQ(client.Width(), 120);
  EXPECT_EQ(client.Height(), 80);
  ASSERT_TRUE(wide.CreatePane(&view, 0, 100, 150, 60, WS_CHILD | WS_VISIBLE | WS_HSCROLL));
  EXPECT_TRUE(wide.IsWindowVisible()) << "shown once moved to its size";
  // The scroll bar style asked for is kept in the member, while the client below still has the
  // full 150 pixels.
  EXPECT_EQ(wide.m_scrollBars, static_cast<DWORD>(WS_HSCROLL));
  wide.GetClientRect(&client);
  EXPECT_EQ(client.Width(), 150);
  wide.MovePane(0, 100, 90, 40, TRUE);
  wide.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 90, 40));
}

TEST_F(RollPane, ClipToClientKeepsOnePixelBeyondTheClient) {
  PatternPane pane;
  ASSERT_TRUE(pane.CreatePane(&view, 0, 0, 120, 80, WS_CHILD | WS_VISIBLE));
  const struct {
    // For a client of 120 x 80 the edges are held between -1 and 121 across and -1 and 81 down. A
    // rectangle wholly to the right and below shrinks to an empty one at 121,81 and is not turned
    // inside out.
    CRect in, out;
  } rows[] = {
      {{10, 10, 50, 40}, {10, 10, 50, 40}},                       // inside: unchanged
      {{-5000, -5000, 90000, 90000}, {-1, -1, 121, 81}},         // far outside on every side
      {{200, 100, 300, 150}, {121, 81, 121, 81}},                // wholly right of and below
      {{10, -300, 50, -200}, {10, -1, 50, 0}},                   // wholly above: bottom comes to the top
  };
  for (const auto& r : rows)
    EXPECT_EQ(pane.ClipToClient(r.in.left, r.in.top, r.in.right, r.in.bottom), r.out)
        << r.in.left << "," << r.in.top << "," << r.in.right << "," << r.in.bottom;
}

TEST_F(RollPane, ScrollByStopsAtZeroAndSkipsNoMoves) {
  PatternPane pane;
  ASSERT_TRUE(pane.CreatePane(&view, 0, 0, 200, 100, WS_CHILD | WS_VISIBLE));
  // A new pane has its whole client waiting to be painted. Without this paint the check for an
  // empty update region below could not hold.
  pane.UpdateWindow();
  pane.ScrollBy(-5, -5);
  EXPECT_EQ(pane.GetScrollOrigin(), CPoint(0, 0));
  EXPECT_FALSE(pane.GetUpdateRect(nullptr)) << "nothing moved, nothing to repaint";
  pane.ScrollBy(30, 0);
  pane.ScrollBy(-50, 4);
  // Each axis stops by itself: x would go to 30 - 50 = -20 and is held at 0, while the 4 down is
  // applied in full.
  EXPECT_EQ(pane.GetScrollOrigin(), CPoint(0, 4));
}

TEST_F(RollPane, BitScrollEqualsFullRepaint) {
  const struct {
    const char* name;
    int dx, dy;
    bool strip;  // one axis: only a strip is drawn again; both: the bounding rectangle is all
  } rows[] = {{"right", 13, 0, true}, {"left", -6, 0, true}, {"down", 0, 9, true}, {"up and right", 4, -3, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PatternPane scrolled, painted;
    ASSERT_TRUE(scrolled.CreatePane(&view, 0, 0, 200, 100, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(painted.CreatePane(&view, 0, 150, 200, 100, WS_CHILD | WS_VISIBLE));
    // An origin of 20,20 leaves room for the moves left and up, so that no row is cut short at 0.
    scrolled.SetScrollOrigin(20, 20);
    scrolled.UpdateWindow();
    scrolled.drawnArea = 0;
    scrolled.ScrollBy(row.dx, row.dy);
    CRect pending;
    ASSERT_TRUE(scrolled.GetUpdateRect(&pending));
    scrolled.UpdateWindow();
    // The strip is the distance times the client's other side: 13 right gives 13 * 100 = 1300
    // pixels, 9 down gives 9 * 200 = 1800.
    if (row.strip) { EXPECT_EQ(scrolled.drawnArea, std::abs(row.dx) * 100 + std::abs(row.dy) * 200); }
    // The reference pane gets its final origin before its first paint, so all its pixels come from
    // Draw and none from moving.
    painted.SetScrollOrigin(20 + row.dx, 20 + row.dy);
    painted.UpdateWindow();
    EXPECT_EQ(Pixels(scrolled), Pixels(painted));
  }
}

TEST_F(RollPane, LargeOrPendingScrollRepaintsEverything) {
  PatternPane pane;
  ASSERT_TRUE(pane.CreatePane(&view, 0, 0, 200, 100, WS_CHILD | WS_VISIBLE));
  pane.UpdateWindow();
  // One pixel more than the client is wide, so nothing shown remains visible and there are no
  // pixels worth moving.
  pane.ScrollBy(201, 0);
  CRect pending;
  ASSERT_TRUE(pane.GetUpdateRect(&pending));
  EXPECT_EQ(pending, CRect(0, 0, 200, 100)) << "more than a client width";
  pane.UpdateWindow();
  CRect corner(0, 0, 3, 3);
  // Moving the pixels would carry the unpainted corner along to a place outside the update region,
  // so a pending update has to turn the scroll into a full repaint.
  pane.InvalidateRect(&corner, FALSE);
  pane.ScrollBy(2, 0);
  ASSERT_TRUE(pane.GetUpdateRect(&pending));
  EXPECT_EQ(pending, CRect(0, 0, 200, 100)) << "an update was pending";
}

}  // namespace
