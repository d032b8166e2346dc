/*
 * Runs a message loop of its own with the mouse captured until the gesture is decided, with a
 * success only on the second mouse move.
 */
#include "framework/ui/DetectDrag.h"

#include <cstdlib>

BOOL DetectDrag(CWnd* wnd, int* direction) {
  if (!wnd || !wnd->GetSafeHwnd()) return FALSE;
  wnd->SetCapture();
  bool moved = false;
  CPoint first;
  for (;;) {
    // Escape and the button cases only release the capture; this test on the next pass is what
    // ends the wait for them.
    if (CWnd::GetCapture() != wnd) return FALSE;
    MSG msg{};
    const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
    if (got != TRUE) {
      if (got == FALSE) ::PostQuitMessage(static_cast<int>(msg.wParam));
      if (CWnd::GetCapture() == wnd) ::ReleaseCapture();
      return FALSE;
    }
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (msg.wParam == VK_ESCAPE) ::ReleaseCapture();
        break;
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONDOWN:
        ::ReleaseCapture();
        break;
      case WM_MOUSEMOVE: {
        const CPoint at(msg.lParam);
        if (!moved) {
          moved = true;
          first = at;
          break;
        }
        // From a first move at (10, 10) to (13, 18) the distances are 3 and 8, which gives 2;
        // equal distances give 1.
        if (direction) *direction = std::abs(at.x - first.x) < std::abs(at.y - first.y) ? 2 : 1;
        ::ReleaseCapture();
        return TRUE;
      }
      default:
        ::DispatchMessage(&msg);
        break;
    }
  }
}
