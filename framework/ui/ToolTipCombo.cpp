/*
 * Creates the tip together with the combo box window and relays later messages to it before the
 * base class handles them.
 */
#include "framework/ui/ToolTipCombo.h"

#include "framework/ui/BitmapBtn.h"

CToolTipCombo::~CToolTipCombo() {
  if (m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
}

LRESULT CToolTipCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    if (CComboBox::WindowProc(message, wParam, lParam) == -1) return -1;
    // A tip that cannot be created does not stop the combo box from being created.
    if (m_toolTip.Create(this)) {
      m_toolTip.AddTool(this, GetDlgCtrlID());
      m_toolTip.SendMessage(TTM_ACTIVATE, TRUE);
    }
    return 0;
  }
  ZepRelayToolTipMouse(m_toolTip, this, message, wParam, lParam);
  return CComboBox::WindowProc(message, wParam, lParam);
}
