#include "plugins/partblend/ui/MixDialogs.h"

#include <cstdlib>

#include "platform/afx/ui/Messages.h"
#include "platform/com/Com.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "plugins/partblend/doc/PartBlendIds.h"

namespace {
constexpr UINT kMeasure = 5151, kBeat = 5152, kClock = 5153, kMeasureSpin = 5154, kClockSpin = 5156, kTrack = 5157;
constexpr UINT kZv = 5131, kGm = 5132, kOffset = 5133, kNormal = 5134, kZvType = 5135, kGmType = 5143,
               kRotate = 5136, kDrag = 5137, kInterval = 5138, kIntervalSpin = 5139, kTransmit = 5140,
               kTransmitSpin = 5141, kDefaultSize = 8057, kLastSize = 8058;

CString Take(WCHAR* text) {
  CString out = text ? CString(text) : CString();
  CoTaskMemFree(text);
  return out;
}
}  // namespace

BEGIN_MESSAGE_MAP(CInsertParamDlg, CDialog)
  ON_CBN_SELCHANGE(kTrack, &CInsertParamDlg::OnTrackChange)
  ON_CONTROL_RANGE(EN_CHANGE, kMeasure, kClock, &CInsertParamDlg::OnFieldChange)
  ON_NOTIFY_RANGE(UDN_DELTAPOS, kMeasureSpin, kClockSpin, &CInsertParamDlg::OnSpin)
END_MESSAGE_MAP()

CInsertParamDlg::CInsertParamDlg(IPartBlendDoc* document, CWnd* parent)
    : CDialog(partblend::kInsertDialog, parent), m_document(document) {}

BOOL CInsertParamDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tracks.SubclassDlgItem(kTrack, this);
  ShowTime();
  MIXTRACKENTRY* list = nullptr;
  int count = 0;
  if (m_document && SUCCEEDED(m_document->GetTrackList(&list, &count))) {
    for (int i = 0; i < count; ++i) {
      const int item = m_tracks.AddString(Take(list[i].text));
      m_tracks.SetItemData(item, static_cast<DWORD_PTR>(list[i].trackNumber));
    }
    CoTaskMemFree(list);
  }
  if (m_tracks.GetCount() > 0) {
    m_tracks.SetCurSel(0);
    m_track = static_cast<int>(m_tracks.GetItemData(0));
  }
  return TRUE;
}

void CInsertParamDlg::ShowTime() {
  WCHAR *measure = nullptr, *beat = nullptr, *clock = nullptr;
  if (!m_document || FAILED(m_document->FormatInsertTime(m_time, &measure, &beat, &clock))) return;
  m_filling = TRUE;
  SetDlgItemText(kMeasure, Take(measure));
  SetDlgItemText(kBeat, Take(beat));
  SetDlgItemText(kClock, Take(clock));
  m_filling = FALSE;
}

void CInsertParamDlg::OnTrackChange() {
  const int item = m_tracks.GetCurSel();
  if (item >= 0) m_track = static_cast<int>(m_tracks.GetItemData(item));
}

void CInsertParamDlg::OnFieldChange(UINT id) {
  if (m_filling || !m_document || !GetDlgItem(static_cast<int>(id))) return;
  CString text;
  GetDlgItemText(static_cast<int>(id), text);
  m_document->SetInsertTimeField(m_time, std::atoi(text), static_cast<int>(id - kMeasure), &m_time);
}

void CInsertParamDlg::OnSpin(UINT id, NMHDR* header, LRESULT* result) {
  const auto* spin = reinterpret_cast<const NMUPDOWN*>(header);
  if (m_document) m_document->SpinInsertTime(m_time, spin->iDelta, static_cast<int>(id - kMeasureSpin), &m_time);
  ShowTime();
  *result = 0;
}

BEGIN_MESSAGE_MAP(CMixSettingDlg, CDialog)
  ON_BN_CLICKED(kOffset, &CMixSettingDlg::OnInsertOffset)
END_MESSAGE_MAP()

CMixSettingDlg::CMixSettingDlg(CWnd* parent) : CDialog(partblend::kSettingDialog, parent) {}

BOOL CMixSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const MIXSETTINGS& s = m_settings;
  CheckDlgButton(kZv, s.zvSystemOn ? 1 : 0);
  CheckDlgButton(kGm, s.gmSystemOn ? 1 : 0);
  CheckDlgButton(kOffset, s.insertDifferences ? 1 : 0);
  const struct {
    UINT id;
    bool on;
  } radios[] = {{kNormal, s.differenceType != 1 && s.differenceType != 2}, {kZvType, s.differenceType == 1},
                {kGmType, s.differenceType == 2},  {kRotate, !s.knobOperation},
                {kDrag, s.knobOperation != 0},      {kDefaultSize, !s.windowSizeMode},
                {kLastSize, s.windowSizeMode != 0}};
  for (const auto& r : radios) CheckDlgButton(static_cast<int>(r.id), r.on ? 1 : 0);
  SetDlgItemInt(kInterval, static_cast<UINT>(s.eventInterval), TRUE);
  SetDlgItemInt(kTransmit, static_cast<UINT>(s.transmitInterval), TRUE);
  const struct {
    UINT id;
    int top, value;
  } spins[] = {{kIntervalSpin, 100, s.eventInterval}, {kTransmitSpin, 50, s.transmitInterval}};
  for (const auto& sp : spins)
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(sp.id)))) {
      spin->SetRange32(0, sp.top);
      spin->SetPos(sp.value);
    }
  EnableOffsetTypes();
  return TRUE;
}

void CMixSettingDlg::EnableOffsetTypes() {
  const BOOL on = IsDlgButtonChecked(kOffset) != 0;
  for (UINT id : {kNormal, kZvType, kGmType})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(on);
}

void CMixSettingDlg::OnInsertOffset() { EnableOffsetTypes(); }

// The number edits take any integer; only their spins stop at a limit.
void CMixSettingDlg::OnOK() {
  MIXSETTINGS& s = m_settings;
  s.zvSystemOn = IsDlgButtonChecked(kZv) ? 1 : 0;
  s.gmSystemOn = IsDlgButtonChecked(kGm) ? 1 : 0;
  s.insertDifferences = IsDlgButtonChecked(kOffset) ? 1 : 0;
  s.differenceType = IsDlgButtonChecked(kZvType) ? 1 : IsDlgButtonChecked(kGmType) ? 2 : 0;
  s.knobOperation = IsDlgButtonChecked(kDrag) ? 1 : 0;
  s.windowSizeMode = IsDlgButtonChecked(kLastSize) ? 1 : 0;
  CString text;
  GetDlgItemText(kInterval, text);
  s.eventInterval = std::atoi(text);
  GetDlgItemText(kTransmit, text);
  s.transmitInterval = std::atoi(text);
  CDialog::OnOK();
}
