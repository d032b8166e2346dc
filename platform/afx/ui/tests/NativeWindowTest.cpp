// The rectangle tracker's hit test, and the native window behind a child window: none on the
// offscreen platform, an X11 window of the child's size inside its parent's on xcb.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/NativeWindow.h"
#include "platform/afx/ui/RectTracker.h"

namespace {

// Checks CRectTracker's hit test against a table of points, then asks for the native window behind
// two sibling child windows. The second test splits on the Qt platform name: off xcb the id must
// be 0, while on xcb it must be stable, distinct for each child and belong to a parented QWindow
// of the child's client size.
CWinApp theApp("ZepNativeTest");

TEST(RectTracker, InsideIsTheMiddleAndTheRightAndBottomEdgesAreOutside) {
  struct Row {
    CRect rect;
    CPoint point;
    int hit;
  } rows[] = {
      {{10, 20, 30, 40}, {10, 20}, CRectTracker::hitMiddle},
      {{10, 20, 30, 40}, {29, 39}, CRectTracker::hitMiddle},
      {{10, 20, 30, 40}, {30, 39}, CRectTracker::hitNothing},
      {{10, 20, 30, 40}, {29, 40}, CRectTracker::hitNothing},
      {{10, 20, 30, 40}, {9, 25}, CRectTracker::hitNothing},
      {{30, 40, 10, 20}, {15, 25}, CRectTracker::hitMiddle},  // taken normalised
      {{10, 20, 10, 40}, {10, 25}, CRectTracker::hitNothing},  // empty
  };
  for (const Row& row : rows) {
    // The right and bottom edges are exclusive: for 10,20 to 30,40 the point 29,39 hits and 30,39
    // does not. The swapped rectangle 30,40 to 10,20 covers the same area, so 15,25 is inside it.
    CRectTracker t(&row.rect, 0);
    EXPECT_EQ(t.HitTest(row.point), row.hit) << row.point.x << "," << row.point.y;
  }
}

TEST(NativeWindow, AChildGetsAnX11WindowOnlyOnXcb) {
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "native", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
  CWnd child, other;
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 32, 120, 132), &top, 7));
  ASSERT_TRUE(other.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(130, 32, 200, 100), &top, 8));
  AfxPumpPending();
  EXPECT_EQ(AfxGetNativeWindow(nullptr), 0u);
  // An arbitrary handle value that none of the windows made here is expected to have must give 0,
  // as the null handle does.
  EXPECT_EQ(AfxGetNativeWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7fffff))), 0u);
  const uintptr_t id = AfxGetNativeWindow(child.GetSafeHwnd());
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    EXPECT_EQ(id, 0u) << "no native windows on " << QGuiApplication::platformName().toStdString();
  } else {
    ASSERT_NE(id, 0u);
    EXPECT_EQ(AfxGetNativeWindow(child.GetSafeHwnd()), id) << "the same window each time";
    const uintptr_t second = AfxGetNativeWindow(other.GetSafeHwnd());
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, id);
    QWindow* w = nullptr;
    for (QWindow* candidate : QGuiApplication::allWindows())
      if (static_cast<uintptr_t>(candidate->winId()) == id) w = candidate;
    ASSERT_NE(w, nullptr);
    // The child has a border, so the size is compared with its client area and not with the 120 by
    // 100 rectangle it was created with.
    CRect client;
    child.GetClientRect(&client);
    EXPECT_EQ(w->width(), client.Width());
    EXPECT_EQ(w->height(), client.Height());
    EXPECT_NE(w->parent(), nullptr) << "a child of the top-level window, not a window of its own";
  }
  other.DestroyWindow();
  child.DestroyWindow();
  top.DestroyWindow();
}

}  // namespace
