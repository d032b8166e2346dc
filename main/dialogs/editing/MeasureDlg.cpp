/*
 * Collects a measure position and either a time signature with a count or an end measure, and
 * hands them to the song's InsertMeasures or DeleteMeasures. m_insert decides which fields are
 * enabled and which call OnOK makes. While deleting, the two spin handlers push the opposite end
 * along so that stepping does not close the range. The fields reach the members only through
 * UpdateData, so the handlers read and write the controls directly.
 */
#include "main/dialogs/editing/MeasureDlg.h"

#include "main/dialogs/editing/SongEditing.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

namespace {
// The index is the power of two: entry 3 is "8".
const char* const kDenominators[] = {"1", "2", "4", "8", "16", "32"};
}

BEGIN_MESSAGE_MAP(CMeasureDlg, CDialog)
  ON_NOTIFY(UDN_DELTAPOS, kFromSpin, &CMeasureDlg::OnFromSpin)
  ON_NOTIFY(UDN_DELTAPOS, kToSpin, &CMeasureDlg::OnToSpin)
END_MESSAGE_MAP()

CMeasureDlg::CMeasureDlg(ISongEditing* song, bool insert, CWnd* parent)
    : CDialog(IDD, parent), m_song(song), m_insert(insert) {}

// Each range check directly follows the transfer of its field, since on failure the focus returns
// to the field transferred last. Disabled fields are checked too.
void CMeasureDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, kFrom, m_from);
  DDV_MinMaxInt(pDX, m_from, 1, 9999);
  DDX_Text(pDX, kTo, m_to);
  DDV_MinMaxInt(pDX, m_to, 1, 9999);
  DDX_Text(pDX, kNumerator, m_numerator);
  DDV_MinMaxInt(pDX, m_numerator, 1, 255);
  DDX_CBIndex(pDX, kDenominator, m_denominator);
  DDX_Text(pDX, kCount, m_count);
  DDV_MinMaxInt(pDX, m_count, 1, 9999);
}

BOOL CMeasureDlg::OnInitDialog() {
  // The list is filled before the base call, which transfers m_denominator into it; the default
  // index 2 then finds "4" to select.
  if (auto* list = static_cast<CComboBox*>(GetDlgItem(kDenominator)))
    for (const char* text : kDenominators) list->AddString(text);
  CDialog::OnInitDialog();
  const struct {
    UINT spin;
    int high;
  } spins[] = {{kFromSpin, 9999}, {kToSpin, 9999}, {kNumeratorSpin, 255}, {kCountSpin, 9999}};
  for (const auto& s : spins)
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(s.spin)))) spin->SetRange32(1, s.high);
  if (m_insert) {
    for (UINT id : {kTo, kToSpin})
      if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(FALSE);
  } else {
    CString caption;
    caption.LoadString(IDS_DELETE_MEASURE);
    SetWindowText(caption);
    for (UINT id : {kNumerator, kNumeratorSpin, kDenominator, kCount, kCountSpin})
      if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(FALSE);
  }
  return TRUE;
}

// Empty or unreadable text counts as 0.
int CMeasureDlg::Field(UINT id) const {
  BOOL ok = FALSE;
  const int value = static_cast<int>(GetDlgItemInt(static_cast<int>(id), &ok, TRUE));
  return ok ? value : 0;
}

void CMeasureDlg::SetField(UINT id, int value) { SetDlgItemInt(static_cast<int>(id), static_cast<UINT>(value), TRUE); }

// In delete mode the range stays at least one measure long as either end is stepped.
void CMeasureDlg::OnFromSpin(NMHDR* nm, LRESULT* result) {
  *result = 0;
  const auto* ud = reinterpret_cast<NMUPDOWN*>(nm);
  // The notification comes before the field changes, so the new value has to be worked out here.
  // Only stepping up can reach "To".
  if (m_insert || ud->iDelta <= 0) return;
  const int from = Field(kFrom) + ud->iDelta;
  if (from > 9998) return;
  // With 4 and 5 in the fields, a step up makes "From" 5, so "To" moves to 6.
  if (Field(kTo) <= from) SetField(kTo, from + 1);
}

void CMeasureDlg::OnToSpin(NMHDR* nm, LRESULT* result) {
  *result = 0;
  const auto* ud = reinterpret_cast<NMUPDOWN*>(nm);
  if (m_insert || ud->iDelta >= 0) return;
  const int to = Field(kTo);
  if (to <= 2) {
    *result = 1;  // "To" stays above the first measure
    return;
  }
  // An accelerated step can be larger than one: from 4 with a delta of -5 the value is held at 2,
  // so "From" is set no lower than 1.
  const int next = to + ud->iDelta < 2 ? 2 : to + ud->iDelta;
  if (Field(kFrom) >= next) SetField(kFrom, next - 1);
}

void CMeasureDlg::OnOK() {
  // A field out of range has already been reported by the exchange, and the dialog stays open.
  if (!UpdateData(TRUE)) return;
  CWaitCursor wait;
  if (!m_insert && m_from >= m_to) return;  // an empty range: nothing to delete
  // The denominator is passed as the list index, so 2 stands for quarters.
  const int answer = m_insert ? m_song->InsertMeasures(m_from, m_numerator, m_denominator, m_count)
                              : m_song->DeleteMeasures(m_from, m_to);
  if (answer == kFailed) AfxMessageBox(IDS_COMMAND_FAILED, MB_OK | MB_ICONEXCLAMATION);
  // The dialog stays open for another try; after the other answers, a reported failure included,
  // it closes.
  if (answer == kNotOpened) return;
  EndDialog(IDOK);
}

INT_PTR RunMeasureDlg(ISongEditing* song, bool insert, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CMeasureDlg dialog(song, insert, parent);
  return dialog.DoModal();
}
