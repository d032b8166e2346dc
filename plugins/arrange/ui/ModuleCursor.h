// The module's own cursors: a group cursor of the module's resources shown at once, the arrow
// when it cannot be loaded (or for id 0).
#pragma once

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"

namespace arrange {

// The hand over the window's controls, and pressed.
inline constexpr UINT kHandOverCursor = 22084, kHandDownCursor = 22085;

inline void ShowModuleCursor(UINT id) {
  HCURSOR cursor = id && AfxGetApp() ? AfxGetApp()->LoadCursor(id) : nullptr;
  ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace arrange
