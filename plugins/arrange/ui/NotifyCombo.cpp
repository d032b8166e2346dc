/*
 * Intercepts the list's reflected close-up notification, posts WM_LIST_CLOSED to the parent
 * instead, and leaves all other notifications to CComboBox.
 */
#include "plugins/arrange/ui/NotifyCombo.h"

namespace arrange {

BOOL CNotifyCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_CLOSEUP) {
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_LIST_CLOSED, WM_LIST_CLOSED, 0);
    return TRUE;
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, result);
}

}  // namespace arrange
