/*
 * Lets the user pick a voice, either on a page hosted from the database or in three lists of
 * numbers, and can sound each choice. OnInitDialog tries the page first and falls back to the
 * lists. A page change and a list change both end in PlayClick, which sends the voice and starts a
 * chain of timed notes that OnTimer carries on. A nonzero m_clickTimer means a note is sounding,
 * and m_clickIndex says which one. List choices go straight into m_voice, while the page's choice
 * is copied there only by OnOK.
 */
#include "framework/ui/VoiceListDlg.h"

#include <algorithm>
#include <cstdio>

#include "framework/doc/EntryDatabase.h"
#include "platform/afx/ui/FrameWnd.h"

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
  // The database is told the current voice before the page opens. This step is skipped when the
  // caller has changed the event's kind.
  if (m_pDatabase && m_voice.kind == MPEVENT_VOICE) {
    DatabaseRequest r = EntryRequest(m_toneGenerator, DBREQ_VOICE);
    r.event = m_voice;
    m_pDatabase->NotifyChange(&r);
  }
  if (HostDatabasePage()) return TRUE;
  m_pDatabase = nullptr;  // the opener keeps its reference
  ShowManualLists();
  return TRUE;
}

BOOL CVoiceListDlg::HostDatabasePage() {
  if (!m_pDatabase) return FALSE;
  CRect client, ok;
  GetClientRect(&client);
  CWnd* okButton = GetDlgItem(IDOK);
  if (okButton) {
    okButton->GetWindowRect(&ok);
    ScreenToClient(&ok);
  }
  // The page first gets the area above the buttons. With a 300 by 200 client area and an OK button
  // 23 high, the area ends at 200 - 23 - 14 = 163.
  CRect area(client.left, client.top, client.right, client.bottom - ok.Height() - 14);
  area.DeflateRect(2, 1);
  m_page.m_onChange = [this] { PlayClick(); };
  if (!m_page.Open(this, area, AFX_IDW_PANE_FIRST, m_pDatabase, m_toneGenerator, DBREQ_VOICE)) return FALSE;
  const CSize size = m_page.PageSize();
  if (size.cx > 0 && size.cy > 0) {
    // The dialog grows to the page; its buttons go 4 pixels below it.
    CRect window;
    GetWindowRect(&window);
    // The dialog may widen but never becomes narrower than its template. The second term adds the
    // window frame, because SetWindowPos takes outer sizes.
    const int width = std::max<int>(size.cx, client.Width()) + (window.Width() - client.Width());
    const int height = size.cy + ok.Height() + ::GetSystemMetrics(SM_CYCAPTION) + 14;
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    for (UINT id : {static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL), m_monitorId})
      if (CWnd* control = GetDlgItem(static_cast<int>(id))) {
        CRect r;
        control->GetWindowRect(&r);
        ScreenToClient(&r);
        // The buttons keep their horizontal place and only move down. For a page 250 high their
        // top is 254.
        control->SetWindowPos(nullptr, r.left, size.cy + 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
    CRect pageRect(0, 0, std::max<int>(size.cx, client.Width()), size.cy);
    pageRect.DeflateRect(2, 1);
    m_page.MoveWindow(&pageRect);
  }
  return TRUE;
}

void CVoiceListDlg::ShowManualLists() {
  for (UINT id : {m_msbLabelId, IDC_VOICE_LSB_LABEL, IDC_VOICE_PROGRAM_LABEL})
    if (CWnd* label = GetDlgItem(id)) label->ShowWindow(SW_SHOW);
  const UINT ids[3] = {IDC_VOICE_MSB, IDC_VOICE_LSB, IDC_VOICE_PROGRAM};
  for (int i = 0; i < 3; ++i) {
    CListBox& list = m_lists[i];
    // A list already attached is filled again, and one whose control is missing from the template
    // is skipped.
    if (!list.GetSafeHwnd() && !list.SubclassDlgItem(ids[i], this)) continue;
    list.ResetContent();
    // Programs are counted from 1 on screen, banks from 0.
    for (int n = 0; n < 128; ++n) {
      char text[8];
      snprintf(text, sizeof text, "%d", i == 2 ? n + 1 : n);
      list.AddString(text);
    }
    // The mask keeps the index within the 128 entries. A program byte of 0 selects the entry that
    // reads "1".
    list.SetCurSel(m_voice.bytes[i] & 0x7F);
    list.ShowWindow(SW_SHOW);
  }
}

void CVoiceListDlg::OnListChange(int which) {
  const int selected = m_lists[which].GetSafeHwnd() ? m_lists[which].GetCurSel() : -1;
  // The list index is the data byte itself, also for programs, where the text is one higher. With
  // no selection the old byte stays.
  if (selected >= 0) m_voice.bytes[which] = static_cast<BYTE>(selected);
  PlayClick();
}

BOOL CVoiceListDlg::SendClickNote(BYTE velocity) {
  m_clickNote.kind = MPEVENT_NOTE;
  m_clickNote.bytes[0] = kClickNote[m_clickIndex];
  m_clickNote.bytes[1] = velocity;
  return SendMonitorEvent(&m_clickNote);
}

// Reads the check box first, so that a change made while the dialog is open counts. The page's
// event goes into a copy, which leaves m_voice unchanged if the user cancels. If the page has no
// event to give, a click already running goes on.
void CVoiceListDlg::PlayClick() {
  if (GetSafeHwnd()) UpdateData(TRUE);
  if (!m_clickMonitor) return;
  tagMPEVENT voice = m_voice;
  if (m_page.IsOpen() && FAILED(m_page.GetEvent(&voice))) return;
  // Must come before the index is reset, because the note is stopped by the index that started it.
  StopClick();
  m_clickIndex = 0;
  // When the voice cannot be sent, as with the base class, no note or timer is started.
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
  // Stops the old note before the index moves on, otherwise the wrong note would get velocity 0.
  // The notes start at 0, 200 and so on to 1400 ms, and the last one stops at 1600 ms. The index
  // is then 8, past the table, until PlayClick sets it back to 0.
  StopClick();
  if (++m_clickIndex >= kClickNotes) return;
  SendClickNote(100);
  m_clickTimer = SetTimer(kClickTimer, kClickPeriod, nullptr);
}

void CVoiceListDlg::OnOK() {
  tagMPEVENT chosen{};
  CString name;
  if (m_page.IsOpen() && SUCCEEDED(m_page.GetEvent(&chosen, &name))) {
    m_voiceName = name;
    // Only the three data bytes are taken over, so the other fields of the caller's event stay as
    // they were.
    for (int i = 0; i < 3; ++i) m_voice.bytes[i] = chosen.bytes[i];
  }
  CDialog::OnOK();
}

void CVoiceListDlg::OnDestroy() {
  m_page.Close();
  // Silences a note still sounding and ends the timer while the window still exists.
  StopClick();
  CDialog::OnDestroy();
}
