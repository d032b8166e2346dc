/*
 * Fills a kind list, a count and volta boxes from the record's mark, keeps them in step with the
 * chosen kind, and on OK builds a new mark that replaces the record's data.
 */
#include "plugins/list/RepeatMarkDlg.h"

#include <cstring>

#include "framework/doc/RepeatMark.h"
#include "framework/ui/RepeatMarkControls.h"
#include "plugins/list/ListIds.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/com/Com.h"

namespace {
// The position in this table is the kind byte itself: the list is filled in this order and its
// selection index is stored as the kind.
const char* const kKindNames[kRepeatMarkKinds] = {"Start",  "End",   "Start&End",  "Dal Segno",  "Segno",  "Da Capo",
                                                  "Fermata", "Fine", "To Coda",    "Coda",       "Dobule Bar",
                                                  "Double Bar", "Bis", "Ter",      "Quater",     "Volta Mark"};
}  // namespace

BEGIN_MESSAGE_MAP(CRepeatMarkDlg, CDialog)
  ON_CBN_SELCHANGE(kRepeatKindCombo, &CRepeatMarkDlg::OnKindChange)
END_MESSAGE_MAP()

CRepeatMarkDlg::CRepeatMarkDlg(tagMPEVENT* record, CWnd* parent) : CDialog(kTemplate, parent), m_record(record) {}

BOOL CRepeatMarkDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* combo = static_cast<CComboBox*>(GetDlgItem(kRepeatKindCombo));
  if (combo)
    for (const char* name : kKindNames) combo->AddString(name);
  // A record that holds no repeat mark leaves kind 0, count 0 and the member's initial byte 5.
  if (m_record && IsRepeatMark(m_record->data, m_record->length)) {
    m_kind = m_record->data[4];
    m_byte5 = m_record->data[5];
    int volta = 0;
    m_count = RepeatMarkCount(m_record->data, &volta);
    CheckVoltaBits(this, volta);
  }
  if (combo) combo->SetCurSel(m_kind);
  ShowKind();
  return TRUE;
}

void CRepeatMarkDlg::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kRepeatCount, m_count); }

void CRepeatMarkDlg::ShowKind() { ShowRepeatMarkKind(this, m_kind, &m_count, list::kStrRepeatCount, list::kStrRepeatMeasures); }

void CRepeatMarkDlg::OnKindChange() {
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(kRepeatKindCombo))) m_kind = combo->GetCurSel();
  if (m_kind < 0 || m_kind >= kRepeatMarkKinds) m_kind = 0;
  m_count = 0;
  ShowKind();
}

void CRepeatMarkDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // Only kind 15, the volta mark, carries number bits; with none ticked the dialog stays open and
  // the record untouched.
  const int volta = m_kind == 15 ? CheckedVoltaBits(this) : 0;
  if (m_kind == 15 && !volta) {
    AfxMessageBox(list::kStrSelectRepeatNumber, MB_OK);
    return;
  }
  // The new buffer is made before the old one is freed, so a failed allocation changes nothing.
  auto* data = static_cast<BYTE*>(CoTaskMemAlloc(kRepeatMarkLength));
  if (!data) return;
  WriteRepeatMark(data, m_kind, m_byte5, m_count, volta);
  if (m_record) {
    CoTaskMemFree(m_record->data);
    m_record->data = data;
    m_record->length = kRepeatMarkLength;
  } else {
    CoTaskMemFree(data);
  }
  CDialog::OnOK();
}
