#include "plugins/score/articulation/dialogs/SetupDialog.h"

#include <algorithm>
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
    case CSetupDialog::kTrill: return ParseTrill(s);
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
      if (f.parser == kCurve)
        slider->SetRange(0, 32);
      else if (f.sliderMaximum >= f.sliderMinimum)
        slider->SetRange(f.sliderMinimum, f.sliderMaximum);
      else
        slider->SetRange(f.minimum, f.maximum);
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
}

const CSetupDialog::Field* CSetupDialog::FieldOf(const int* value) const {
  for (const Field& f : m_fields)
    if (f.value == value) return &f;
  return nullptr;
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
    OnFieldChanged(f);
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
    *f.value = ClampField(f.parser == kCurve ? SliderToCurve(pos) : pos, f.minimum, f.maximum);
    Show(f);  // a slider dragged past the field's range goes back to it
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

// ---- Dialog 31739 ----

CAccentDlg::CAccentDlg(int original, CWnd* parent) : CSetupDialog(IDD, parent), m_original(original) {
  AddField({kOffsetEdit, kOffsetSpin, 0, kVelocity, 0, 127 - original, &m_offset});
  AddField({kResultEdit, kResultSpin, kResultSlider, kVelocity, original, 127, &m_result, 0, 127});
}

BOOL CAccentDlg::OnInitDialog() {
  m_offset = ClampField(m_offset, 0, 127 - m_original);
  m_result = std::min(127, m_original + m_offset);
  CSetupDialog::OnInitDialog();
  SetDlgItemText(kOriginal, std::to_string(m_original).c_str());
  return TRUE;
}

void CAccentDlg::OnFieldChanged(const Field& f) {
  if (f.value == &m_offset) {
    m_result = std::min(127, m_original + m_offset);
    Show(*FieldOf(&m_result));
  } else {
    m_offset = std::max(0, m_result - m_original);
    Show(*FieldOf(&m_offset));
  }
}

// ---- Dialog 31740 ----

CFortePianoDlg::CFortePianoDlg(CWnd* parent) : CSetupDialog(IDD, parent) {
  AddField({kStartEdit, kStartSpin, kStartSlider, kVelocity, 0, 127, &m_start});
  AddField({kEndEdit, kEndSpin, kEndSlider, kVelocity, 0, 127, &m_end});
}

// ---- Dialog 31705 ----

CDynamicsCurveDlg::CDynamicsCurveDlg(LONG maximum, CWnd* parent) : CSetupDialog(IDD, parent) {
  AddField({kCurveEdit, kCurveSpin, kCurveSlider, kCurve, -16, 16, &m_curve});
  AddField({kStartEdit, kStartSpin, 0, kCount, 0, 127, &m_start});
  AddField({kEndEdit, kEndSpin, 0, kCount, 0, 127, &m_end});
  AddField({kIntervalEdit, kIntervalSpin, 0, kCount, 1, std::max<LONG>(maximum, 1), &m_interval});
}

// ---- Dialogs 31742 and 31767 ----

CArpeggioDlg::CArpeggioDlg(LONG maximum, CWnd* parent) : CSetupDialog(IDD, parent), m_maximum(std::max<LONG>(maximum, 0)) {
  AddField({kCurveEdit, kCurveSpin, kCurveSlider, kCurve, -16, 16, &m_curve});
  AddField({kLengthEdit, kLengthSpin, kLengthSlider, kCount, 0, m_maximum, &m_length});
}

BOOL CArpeggioDlg::OnInitDialog() {
  m_length = std::min<int>(m_length, m_maximum);
  CSetupDialog::OnInitDialog();
  SetDlgItemText(kMaximum, std::to_string(m_maximum).c_str());
  return TRUE;
}

CTrillDlg::CTrillDlg(const CString& speed, CWnd* parent) : CSetupDialog(IDD, parent) {
  m_speed = ClampField(ParseTrill(std::string_view(static_cast<LPCSTR>(speed), speed.GetLength())), 1, 7);
  AddField({kEdit, kSpin, kSlider, kTrill, 1, 7, &m_speed});
}

// ---- The setup entry ----

CString RunSetupDialog(BYTE kind, CScoreItem* item, const CString& record, LONG ticksPerQuarter) {
  const CArtParam param;
  if (!item) return CString();
  if (kind >= 28 && kind <= 32) {
    LONG rate = 0;
    if (!param.GetStaccatoRate(record, &rate)) return CString();
    CStaccatoDlg staccato(AfxGetMainWnd());
    CTenutoDlg tenuto(AfxGetMainWnd());
    CFermataDlg fermata(AfxGetMainWnd());
    CRateDlg* chosen = kind == 29 ? static_cast<CRateDlg*>(&tenuto) : kind == 32 ? static_cast<CRateDlg*>(&fermata) : &staccato;
    CRateDlg& dlg = *chosen;
    dlg.m_rate = rate;
    if (dlg.DoModal() != IDOK) return CString();
    return param.SetStaccatoRate(record, dlg.m_rate);
  }
  if (kind >= 33 && kind <= 43) {
    BYTE amount = 0, end = 0;
    if (!param.GetAccentAmount(record, &amount) || !param.GetAccentEndAmount(record, &end)) return CString();
    if (kind >= 41) {
      CFortePianoDlg dlg(AfxGetMainWnd());
      dlg.m_start = amount;
      dlg.m_end = end;
      if (dlg.DoModal() != IDOK) return CString();
      return param.SetAccentEndAmount(param.SetAccentAmount(record, dlg.m_start), dlg.m_end);
    }
    CAccentDlg dlg(CArtGenerators::GetNoteVelocity(item), AfxGetMainWnd());
    dlg.m_offset = amount;
    if (dlg.DoModal() != IDOK) return CString();
    return param.SetAccentAmount(record, dlg.m_offset);
  }
  if (kind >= 1 && kind <= 5) {
    BYTE start = 0, end = 0;
    LONG curve = 0, interval = 0;
    if (!param.GetDynStart(record, &start) || !param.GetDynEnd(record, &end) || !param.GetDynCurve(record, &curve) ||
        !param.GetDynInterval(record, &interval))
      return CString();
    // The interval is set in ticks, at most a quarter note of the song.
    CDynamicsCurveDlg dlg(ticksPerQuarter, AfxGetMainWnd());
    dlg.m_curve = curve;
    dlg.m_start = start;
    dlg.m_end = end;
    dlg.m_interval = interval;
    if (dlg.DoModal() != IDOK) return CString();
    CString r = param.SetDynCurve(record, dlg.m_curve);
    r = param.SetDynStart(r, dlg.m_start);
    r = param.SetDynEnd(r, dlg.m_end);
    return param.SetDynInterval(r, dlg.m_interval);
  }
  if (kind == 23 || kind == 24) {
    // The length reaches at most the chord's first sounding note's end.
    LONG curve = 0, length = 0;
    if (!param.GetSpanCurve(record, &curve) || !param.GetSpanLength(record, &length)) return CString();
    CArpeggioDlg dlg(static_cast<LONG>(item->m_length), AfxGetMainWnd());
    dlg.m_curve = curve;
    dlg.m_length = length;
    if (dlg.DoModal() != IDOK) return CString();
    CString r = param.SetSpanCurve(record, dlg.m_curve);
    r = param.SetSpanLength(r, dlg.m_length);
    return param.SetSpanMark(r, 2);  // edited: copied to the chord at the next run
  }
  if (kind == 50) {
    BYTE number = 0;
    if (!param.GetOrnamentTemplate(record, &number)) return CString();
    CTrillDlg dlg(std::to_string(number).c_str(), AfxGetMainWnd());
    if (dlg.DoModal() != IDOK) return CString();
    return param.SetOrnamentTemplate(record, dlg.m_speed);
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
