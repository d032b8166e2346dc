#include "plugins/score/articulation/dialogs/SetupDialog.h"

#include <string>

#include "platform/afx/ui/App.h"

#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/articulation/dialogs/FieldParsers.h"

namespace zep::score {

namespace {

LONG Parse(CSetupDialog::Parser parser, LONG maximum, const CString& text) {
  const std::string_view s(static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()));
  switch (parser) {
    case CSetupDialog::kVelocity: return ParseVelocity(s);
    case CSetupDialog::kCount: return ParseCount(s);
    case CSetupDialog::kCurve: return ParseCurve(s);
    case CSetupDialog::kPercent: return ParsePercent(s, maximum);
  }
  return 0;
}

LONG SliderPosition(const CSetupDialog::Field& f) {
  return f.parser == CSetupDialog::kCurve ? CurveToSlider(*f.value) : *f.value;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSetupDialog, CDialog)
  ON_CONTROL_RANGE(EN_SETFOCUS, 0, 0xFFFF, &CSetupDialog::OnEditFocus)
  ON_CONTROL_RANGE(EN_KILLFOCUS, 0, 0xFFFF, &CSetupDialog::OnEditKillFocus)
  ON_NOTIFY_RANGE(UDN_DELTAPOS, 0, 0xFFFF, &CSetupDialog::OnSpinDelta)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

BOOL CSetupDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_validated = 1;
  for (const Field& f : m_fields) {
    if (f.parser == kCurve) *f.value = ClampField(*f.value, -16, 16);
    if (auto* spin = static_cast<CSpinButtonCtrl*>(f.spin ? GetDlgItem(f.spin) : nullptr)) {
      spin->SetRange32(f.minimum, f.maximum);
      spin->SetPos(*f.value);
    }
    if (auto* slider = static_cast<CSliderCtrl*>(f.slider ? GetDlgItem(f.slider) : nullptr)) {
      if (f.parser == kCurve) {
        slider->SetRange(0, 32);
      } else {
        slider->SetRange(f.minimum, f.maximum);
      }
      slider->SetPos(SliderPosition(f));
    }
  }
  return TRUE;
}

void CSetupDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  for (const Field& f : m_fields) DDX_Text(pDX, static_cast<int>(f.edit), *f.value);
}

void CSetupDialog::Show(const Field& f) {
  SetDlgItemText(f.edit, std::to_string(*f.value).c_str());
  if (auto* slider = static_cast<CSliderCtrl*>(f.slider ? GetDlgItem(f.slider) : nullptr))
    slider->SetPos(SliderPosition(f));
  OnFieldChanged(f);
}

void CSetupDialog::OnEditFocus(UINT) { m_validated = 0; }

void CSetupDialog::OnEditKillFocus(UINT id) {
  if (m_validated) return;
  for (const Field& f : m_fields) {
    if (f.edit != id) continue;
    CString text;
    GetDlgItemText(f.edit, text);
    *f.value = ClampField(Parse(f.parser, f.maximum, text), f.minimum, f.maximum);
    Show(f);
  }
  m_validated = 1;
}

void CSetupDialog::OnSpinDelta(UINT id, NMHDR* header, LRESULT* result) {
  *result = 0;  // the spin applies the step to its own position and text too
  const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
  for (const Field& f : m_fields) {
    if (f.spin != id) continue;
    if (change->iDelta < 0) {
      if (*f.value > f.minimum) --*f.value;
    } else if (*f.value < f.maximum) {
      ++*f.value;
    }
    if (auto* slider = static_cast<CSliderCtrl*>(f.slider ? GetDlgItem(f.slider) : nullptr))
      slider->SetPos(SliderPosition(f));
    OnFieldChanged(f);
  }
}

void CSetupDialog::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  for (const Field& f : m_fields) {
    auto* slider = static_cast<CSliderCtrl*>(f.slider ? GetDlgItem(f.slider) : nullptr);
    if (!slider || (bar && bar->GetDlgCtrlID() != f.slider)) continue;
    const int pos = slider->GetPos();
    *f.value = f.parser == kCurve ? SliderToCurve(pos) : pos;
    SetDlgItemText(f.edit, std::to_string(*f.value).c_str());
    OnFieldChanged(f);
  }
  CDialog::OnHScroll(code, position, bar);
}

// ---- Dialog 31702 ----

CDynamicsDlg::CDynamicsDlg(CWnd* parent) : CSetupDialog(IDD, parent) {
  AddField({kEdit, kSpin, kSlider, kVelocity, 0, 127, &m_expression});
}

void CDynamicsDlg::DoDataExchange(CDataExchange* pDX) {
  CSetupDialog::DoDataExchange(pDX);
  DDV_MinMaxInt(pDX, m_expression, 0, 127);
}

// ---- Dialogs 31722 and 31720 ----

CRateDlg::CRateDlg(UINT id, LONG maximum, CWnd* parent) : CSetupDialog(id, parent) {
  AddField({kEdit, kSpin, kSlider, kPercent, 1, maximum, &m_rate});
}

// ---- The setup entry ----

CString RunSetupDialog(BYTE kind, CScoreItem* item, const CString& record) {
  const CArtParam param;
  if (!item) return CString();
  if (kind >= 28 && kind <= 31) {
    LONG rate = 0;
    if (!param.GetStaccatoRate(record, &rate)) return CString();
    CStaccatoDlg staccato(AfxGetMainWnd());
    CTenutoDlg tenuto(AfxGetMainWnd());
    CRateDlg& dlg = kind == 29 ? static_cast<CRateDlg&>(tenuto) : staccato;
    dlg.m_rate = rate;
    if (dlg.DoModal() != IDOK) return CString();
    return param.SetStaccatoRate(record, dlg.m_rate);
  }
  if (kind < 6 || kind > 17) return CString();  // the other kinds' dialogs come later
  BYTE value = 0;
  if (!param.GetDynStart(record, &value)) return CString();
  CDynamicsDlg dlg(AfxGetMainWnd());
  dlg.m_expression = value;
  if (dlg.DoModal() != IDOK) return CString();
  return param.SetDynStart(record, dlg.m_expression);
}

}  // namespace zep::score
