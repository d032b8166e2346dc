/*
 * Runs a modal confirmation with an optional number held between two limits. Run fills the
 * dialog's members before DoModal, because the first display of the number reads them, and copies
 * the number back only after OK. Typed text reaches m_value when the edit box loses the focus or
 * Enter is pressed there; a spin step sets it directly.
 */
#include "kadel/ui/ConfirmDlg.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/afx/ui/Messages.h"

namespace zep::kadel::ui {

BEGIN_MESSAGE_MAP(CKadelConfirmDlg, CDialog)
  ON_EN_KILLFOCUS(kConfirmEdit, &CKadelConfirmDlg::OnEditKillFocus)
  ON_NOTIFY(UDN_DELTAPOS, kConfirmSpin, &CKadelConfirmDlg::OnSpinDelta)
END_MESSAGE_MAP()

void CKadelConfirmDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kConfirmEdit, m_edit);
  DDX_Control(dx, kConfirmSpin, m_spin);
  DDX_Text(dx, kConfirmText, m_message);
}

BOOL CKadelConfirmDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_edit.ShowWindow(m_showNumber);
  m_spin.ShowWindow(m_showNumber);
  ShowValue();
  return TRUE;
}

int CKadelConfirmDlg::Clamp(int v) const {
  if (v < m_min) v = m_min;
  if (v > m_max) v = m_max;
  return v;
}

void CKadelConfirmDlg::ShowValue() {
  char text[16];
  std::snprintf(text, sizeof text, "%d", m_value);
  if (m_edit.GetSafeHwnd()) m_edit.SetWindowText(text);
}

void CKadelConfirmDlg::CommitEdit() {
  CString text;
  // Without a window the text stays empty, no digits are found and the old number stands.
  if (m_edit.GetSafeHwnd()) m_edit.GetWindowText(text);
  const char* start = text.str().c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(start, &end, 10);
  // The whole text must be a number: "12a" and an empty box leave m_value alone. With a maximum of
  // 127, "500" becomes 127. The value is cut to the int range before the cast, as long may be
  // wider.
  if (end != start && *end == '\0' && errno == 0) m_value = Clamp(static_cast<int>(std::max(-2147483647L - 1, std::min(v, 2147483647L))));
  ShowValue();
}

void CKadelConfirmDlg::Spin(int delta) {
  CString text;
  m_edit.GetWindowText(text);
  // The step starts from the text shown, not from m_value, so digits typed but not yet committed
  // count. Text without a leading number counts as 0.
  const long shown = std::strtol(text.str().c_str(), nullptr, 10);
  // The delta is subtracted: 64 shown and a delta of -1 give 65.
  const long next = shown - delta;
  const int value = next <= m_min ? m_min : next >= m_max ? m_max : static_cast<int>(next);
  if (value == shown) return;
  m_value = value;
  ShowValue();
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
}

void CKadelConfirmDlg::OnSpinDelta(NMHDR* header, LRESULT* result) {
  Spin(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
  *result = 0;
}

BOOL CKadelConfirmDlg::PreTranslateMessage(MSG* msg) {
  // Enter never closes the dialog: in the number field it takes the number.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    // A key message goes to the window that has the focus.
    if (msg->hwnd && msg->hwnd == m_edit.GetSafeHwnd()) {
      CommitEdit();
      m_edit.SetSel(0, -1);
    }
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

int CKadelConfirmWindow::Run(const CString& text, int showNumber, int maximum, int minimum, int& number) {
  CKadelConfirmDlg dialog;
  dialog.m_message = text;
  dialog.m_showNumber = showNumber;
  dialog.m_max = maximum;
  dialog.m_min = minimum;
  dialog.m_value = number;
  // Any other way out leaves the caller's number untouched.
  if (dialog.DoModal() != IDOK) return 0;
  number = dialog.m_value;
  return 1;
}

}  // namespace zep::kadel::ui
