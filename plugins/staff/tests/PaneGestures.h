// A press of the pen on the staff pane let go elsewhere: the pointer is moved to the release
// point and the moves and the release wait in the queue for the pane's tracker.
#pragma once

#include "plugins/staff/window/StaffEditWnd.h"

namespace zep::staff::test {

inline BOOL PenFromTo(CStaffEditWnd* pane, CPoint press, CPoint release) {
  CPoint screen = release;
  pane->ClientToScreen(&screen);
  ::SetCursorPos(screen.x, screen.y);
  // The tracker passes over the first move it sees.
  for (int i = 0; i < 2; ++i) pane->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(release.x, release.y));
  pane->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
  return pane->PenInput(press.x, press.y);
}

}  // namespace zep::staff::test
