/*
 * Shows the five setup bytes as three radio pairs and two lists, and writes each change straight
 * back, so GetSetupData is current without a read-back on OK. SetSetupData has to come before the
 * dialog opens, because OnInitDialog sets the controls from the bytes.
 */
#include "plugins/arrange/ui/SetupDialog.h"

#include <cstring>

#include "framework/doc/Lists.h"
#include "platform/afx/ui/ComboBox.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/SongGuards.h"

namespace {

// The entries of the intro and ending lists.
constexpr const char* kAddTexts[3] = {"Add", "No", "Rhythm Only"};
// First of three consecutive string ids, in the order of kAddTexts, which stands in for a string
// that fails to load.
constexpr UINT IDS_ADD = 22110;

}  // namespace

void CAutoSetupDlg::SetSetupData(const BYTE* bytes, CEditor* editor, int64_t time) {
  std::memcpy(m_bytes, bytes, 5);
  m_editor = editor;
  m_time = time;
}

BOOL CAutoSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckRadioButton(IDC_REPLACE, IDC_LEAVE, IDC_REPLACE + (m_bytes[0] ? 1 : 0));
  CheckRadioButton(IDC_DETECT, IDC_FOLLOW, IDC_DETECT + (m_bytes[1] ? 1 : 0));
  CheckRadioButton(IDC_CREATE, IDC_KEEP, IDC_CREATE + (m_bytes[2] ? 1 : 0));
  for (int list = 0; list < 2; ++list) {
    auto* box = static_cast<CComboBox*>(GetDlgItem(list ? IDC_ENDING : IDC_INTRO));
    if (!box) continue;
    for (int i = 0; i < 3; ++i) {
      CString text;
      if (!text.LoadString(IDS_ADD + static_cast<UINT>(i))) text = kAddTexts[i];
      box->AddString(text);
    }
    // The intro list shows byte 3 and the ending list byte 4; a value above 2 shows the first
    // entry.
    box->SetCurSel(m_bytes[3 + list] < 3 ? m_bytes[3 + list] : 0);
  }
  // With no key signature to follow, the choice falls back to detecting and the other button is
  // disabled.
  if (!m_editor || !m_editor->HasKeySigBefore(m_time)) {
    if (IsDlgButtonChecked(IDC_FOLLOW)) CheckRadioButton(IDC_DETECT, IDC_FOLLOW, IDC_DETECT);
    m_bytes[1] = 0;
    if (CWnd* follow = GetDlgItem(IDC_FOLLOW)) follow->EnableWindow(FALSE);
  }
  return TRUE;
}

BOOL CAutoSetupDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED) {
    // The ids of a pair are consecutive, so the difference is the byte: 22017 - 22016 gives 1 for
    // IDC_LEAVE.
    if (id == IDC_REPLACE || id == IDC_LEAVE) m_bytes[0] = static_cast<BYTE>(id - IDC_REPLACE);
    if (id == IDC_DETECT || id == IDC_FOLLOW) m_bytes[1] = static_cast<BYTE>(id - IDC_DETECT);
    if (id == IDC_CREATE || id == IDC_KEEP) m_bytes[2] = static_cast<BYTE>(id - IDC_CREATE);
  }
  if (code == CBN_SELCHANGE && (id == IDC_INTRO || id == IDC_ENDING))
    if (auto* box = static_cast<CComboBox*>(GetDlgItem(id))) {
      const int sel = box->GetCurSel();
      if (sel >= 0) m_bytes[id == IDC_INTRO ? 3 : 4] = static_cast<BYTE>(sel);
    }
  return CDialog::OnCommand(wParam, lParam);
}
