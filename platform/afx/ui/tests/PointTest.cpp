// The window under a screen point and the default hit test: the deepest shown child, the
// top-level window around it, nothing outside the program's windows and nothing for a hidden
// window; HTCLIENT inside a client area, HTNOWHERE outside it.
#include <gtest/gtest.h>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowFromPoint.h"

namespace {

CWinApp theApp("ZepUiPointTest");

TEST(WindowFromPoint, FindsTheDeepestShownWindow) {
  CWnd top, child, hidden;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr));
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &top, 1));
  ASSERT_TRUE(hidden.Create(nullptr, nullptr, WS_CHILD, CRect(100, 10, 150, 60), &top, 2));
  AfxPumpPending();
  const struct {
    POINT at;
    HWND expected;
  } rows[] = {
      {{120, 120}, child.m_hWnd},  // inside the child
      {{250, 200}, top.m_hWnd},    // beside it
      {{210, 120}, top.m_hWnd},    // where the hidden child would be
      {{50, 50}, nullptr},         // outside every window
  };
  for (const auto& r : rows) EXPECT_EQ(::WindowFromPoint(r.at), r.expected) << r.at.x << "," << r.at.y;
  top.DestroyWindow();
}

TEST(WindowFromPoint, TheDefaultHitTestIsTheClientArea) {
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr));
  const struct {
    int x, y;
    LRESULT code;
  } rows[] = {{100, 100, HTCLIENT}, {299, 249, HTCLIENT}, {300, 120, HTNOWHERE}, {99, 120, HTNOWHERE}};
  for (const auto& r : rows)
    EXPECT_EQ(::SendMessage(top.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(r.x, r.y)), r.code) << r.x << "," << r.y;
  top.DestroyWindow();
}

}  // namespace
