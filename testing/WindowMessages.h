// A window that keeps the activation, setting and colour changes it receives, in order: what
// the frame hooks of the plug-in modules forward is read from it.
#pragma once

#include <vector>

#include "platform/afx/ui/Wnd.h"

namespace zep::testing {

class CHookedMessagesWnd : public CWnd {
 public:
  std::vector<UINT> seen;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_ACTIVATE || m == WM_SETTINGCHANGE || m == WM_SYSCOLORCHANGE) seen.push_back(m);
    return CWnd::WindowProc(m, w, l);
  }
};

}  // namespace zep::testing
