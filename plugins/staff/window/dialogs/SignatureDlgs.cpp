/*
 * Fills the two dialogs' lists, limits their spin buttons and exchanges the values with the
 * controls, where the item order of a list is what gives its index a meaning.
 */
#include "plugins/staff/window/dialogs/SignatureDlgs.h"

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

namespace {

void Fill(CWnd* dialog, UINT id, std::initializer_list<const char*> items) {
  auto* box = static_cast<CComboBox*>(dialog->GetDlgItem(static_cast<int>(id)));
  if (!box) return;
  box->ResetContent();
  for (const char* item : items) box->AddString(item);
}

void Range(CWnd* dialog, UINT id, int low, int high) {
  if (auto* spin = static_cast<CSpinButtonCtrl*>(dialog->GetDlgItem(static_cast<int>(id)))) spin->SetRange32(low, high);
}

}  // namespace

BEGIN_MESSAGE_MAP(CClefDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_CLEF_LIST, &CClefDlg::OnClefChanged)
END_MESSAGE_MAP()

BOOL CClefDlg::OnInitDialog() {
  Fill(this, IDC_CLEF_LIST, {"G CLEF", "F CLEF", "ALTO", "TENOR"});
  Range(this, IDC_MEASURE_SPIN, 2, 9999);
  CDialog::OnInitDialog();
  // The clef list is not part of DoDataExchange, so its selection is set by hand once the list is
  // filled; OnClefChanged brings a change back into m_clef.
  if (auto* box = static_cast<CComboBox*>(GetDlgItem(IDC_CLEF_LIST))) box->SetCurSel(m_clef);
  return TRUE;
}

void CClefDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_MEASURE, m_measure);
  DDV_MinMaxInt(pDX, m_measure, 2, 9999);
}

void CClefDlg::OnClefChanged() {
  // GetCurSel answers -1 when nothing is selected; m_clef then keeps its last index.
  if (auto* box = static_cast<CComboBox*>(GetDlgItem(IDC_CLEF_LIST)))
    if (box->GetCurSel() >= 0) m_clef = box->GetCurSel();
}

BOOL CKeyTimeSigDlg::OnInitDialog() {
  // Item n stands for 2 to the power n, so "8" at index 3 gives m_denominator 3. The lists are
  // filled before the base call, whose data exchange selects by index.
  Fill(this, IDC_DENOMINATOR, {"1", "2", "4", "8", "16", "32"});
  Fill(this, IDC_KEY,
       {"Cb (7Flats)", "Gb (6Flats)", "Db (5Flats)", "Ab (4Flats)", "Eb (3Flats)", "Bb (2Flats)", "F (1Flat)", "C",
        "G (1Sharp)", "D (2Sharps)", "A (3Sharps)", "E (4Sharps)", "B (5Sharps)", "F#(6Sharps)", "C#(7Sharps)"});
  Range(this, IDC_MEASURE_SPIN, 1, 9999);
  Range(this, IDC_NUMERATOR_SPIN, 1, 255);
  return CDialog::OnInitDialog();
}

void CKeyTimeSigDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_MEASURE, m_measure);
  DDV_MinMaxInt(pDX, m_measure, 1, 9999);
  DDX_Text(pDX, IDC_NUMERATOR, m_numerator);
  DDV_MinMaxByte(pDX, m_numerator, 1, 255);
  DDX_CBIndex(pDX, IDC_DENOMINATOR, m_denominator);
  DDX_CBIndex(pDX, IDC_KEY, m_key);
}
