// A script run on a modal dialog of one class as it opens (the window layer's modal listener);
// the dialog is cancelled afterwards when the script left it open.
#pragma once

#include <functional>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Wnd.h"

namespace zep::shell::test {

template <class Dialog>
struct DialogScript {
  std::function<void(Dialog&)> script;
  int shown = 0;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<DialogScript*>(self);
    auto* d = begin && modal ? dynamic_cast<Dialog*>(CWnd::FromHandle(modal)) : nullptr;
    if (!d) return;
    ++s->shown;
    s->script(*d);
    if (d->m_hWnd && d->IsWindowVisible()) d->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  // Sends `command` to `target` with the script listening; the number of dialogs it ran on.
  int Run(CWnd* target, UINT command) {
    AfxAddModalListener(&OnModal, this);
    target->SendMessage(WM_COMMAND, command, 0);
    AfxRemoveModalListener(&OnModal, this);
    return shown;
  }
};

}  // namespace zep::shell::test
