#include "framework/ui/VoiceListDlg.h"

#include <cstdio>

BEGIN_MESSAGE_MAP(CVoiceListDlg, CDialog)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_LBN_SELCHANGE(IDC_VOICE_MSB, &CVoiceListDlg::OnMsbChange)
  ON_LBN_SELCHANGE(IDC_VOICE_LSB, &CVoiceListDlg::OnLsbChange)
  ON_LBN_SELCHANGE(IDC_VOICE_PROGRAM, &CVoiceListDlg::OnProgramChange)
END_MESSAGE_MAP()

CVoiceListDlg::CVoiceListDlg(CWnd* parent)
    : CVoiceListDlg(IDD_VOICE_LIST, IDC_VOICE_MONITOR, IDC_VOICE_MSB_LABEL, parent) {}

CVoiceListDlg::CVoiceListDlg(UINT templateId, UINT monitorId, UINT msbLabelId, CWnd* parent)
    : CDialog(templateId, parent), m_monitorId(monitorId), m_msbLabelId(msbLabelId) {
  m_voice.kind = MPEVENT_VOICE;
  m_clickNote.kind = MPEVENT_NOTE;
  m_clickNote.bytes[0] = 60;
}

CVoiceListDlg::~CVoiceListDlg() = default;

void CVoiceListDlg::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, m_monitorId, m_clickMonitor); }

BOOL CVoiceListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_showMonitor)
    if (CWnd* box = GetDlgItem(m_monitorId)) box->ShowWindow(SW_HIDE);
  if (HostDatabasePage()) return TRUE;
  ShowManualLists();
  return TRUE;
}

void CVoiceListDlg::ShowManualLists() {
  for (UINT id : {m_msbLabelId, IDC_VOICE_LSB_LABEL, IDC_VOICE_PROGRAM_LABEL})
    if (CWnd* label = GetDlgItem(id)) label->ShowWindow(SW_SHOW);
  const UINT ids[3] = {IDC_VOICE_MSB, IDC_VOICE_LSB, IDC_VOICE_PROGRAM};
  for (int i = 0; i < 3; ++i) {
    CListBox& list = m_lists[i];
    if (!list.GetSafeHwnd() && !list.SubclassDlgItem(ids[i], this)) continue;
    list.ResetContent();
    // Programs are counted from 1 on screen, banks from 0.
    for (int n = 0; n < 128; ++n) {
      char text[8];
      snprintf(text, sizeof text, "%d", i == 2 ? n + 1 : n);
      list.AddString(text);
    }
    list.SetCurSel(m_voice.bytes[i] & 0x7F);
    list.ShowWindow(SW_SHOW);
  }
}

void CVoiceListDlg::OnListChange(int which) {
  const int selected = m_lists[which].GetSafeHwnd() ? m_lists[which].GetCurSel() : -1;
  if (selected >= 0) m_voice.bytes[which] = static_cast<BYTE>(selected);
  PlayClick();
}

BOOL CVoiceListDlg::SendClickNote(BYTE velocity) {
  m_clickNote.kind = MPEVENT_NOTE;
  m_clickNote.bytes[0] = kClickNote[m_clickIndex];
  m_clickNote.bytes[1] = velocity;
  return SendMonitorEvent(&m_clickNote);
}

void CVoiceListDlg::PlayClick() {
  if (GetSafeHwnd()) UpdateData(TRUE);
  if (!m_clickMonitor) return;
  tagMPEVENT voice = m_voice;
  StopClick();
  m_clickIndex = 0;
  if (!SendMonitorEvent(&voice)) return;
  SendClickNote(100);
  m_clickTimer = SetTimer(kClickTimer, kClickPeriod, nullptr);
}

void CVoiceListDlg::StopClick() {
  if (!m_clickTimer) return;
  SendClickNote(0);
  KillTimer(m_clickTimer);
  m_clickTimer = 0;
}

void CVoiceListDlg::OnTimer(UINT_PTR id) {
  if (!m_clickTimer || id != m_clickTimer) {
    CDialog::OnTimer(id);
    return;
  }
  StopClick();
  if (++m_clickIndex >= kClickNotes) return;
  SendClickNote(100);
  m_clickTimer = SetTimer(kClickTimer, kClickPeriod, nullptr);
}

void CVoiceListDlg::OnOK() { CDialog::OnOK(); }

void CVoiceListDlg::OnDestroy() {
  StopClick();
  CDialog::OnDestroy();
}
