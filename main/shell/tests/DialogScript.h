// A script run on a modal dialog of one class as it opens (the window layer's modal listener);
// the dialog is cancelled afterwards when the script left it open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ListBox.h"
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
  static int Run(CWnd* target, UINT command, std::function<void(Dialog&)> script) {
    DialogScript s;
    s.script = std::move(script);
    return s.Run(target, command);
  }
};

// A button of a dialog pressed as a click sends it.
inline void ClickButton(CWnd& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

inline std::vector<std::string> ListBoxTexts(CListBox* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->GetCount(); ++i) {
    CString s;
    list->GetText(i, s);
    out.emplace_back(static_cast<LPCTSTR>(s));
  }
  return out;
}

}  // namespace zep::shell::test
