// What a window's update handlers make of a command, as its menus and keys ask: whether it is
// enabled, the item's text when a handler gives one, and the check state.
#pragma once

#include <string>

#include "platform/afx/ui/Wnd.h"

namespace zep::fwtest {

struct CommandState {
  bool enabled = false;
  std::string text;
  int check = -1;  // the check state it gives (2: indeterminate), -1 when it gives none
};

// The update of command `id` routed through the window `target` (a frame or page).
inline CommandState QueryUpdate(HWND target, UINT id) {
  struct Probe : CCmdUI {
    BOOL on = TRUE;
    std::string text;
    int check = -1;
    void Enable(BOOL value) override {
      on = value;
      m_bEnableChanged = TRUE;
    }
    void SetText(LPCTSTR value) override { text = value ? value : ""; }
    void SetCheck(int value) override { check = value; }
  } probe;
  probe.m_nID = id;
  if (!target) return {};
  probe.DoUpdate(CWnd::FromHandle(target), TRUE);
  return {probe.on != FALSE, probe.text, probe.check};
}

}  // namespace zep::fwtest
