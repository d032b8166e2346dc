/*
 * Edits the application's record settings in a modal dialog and gives them to the song first, then
 * to the application. OnInitDialog loads them, creates the two punch time fields and calls the
 * radio button handlers once to set what is enabled. While the dialog is open, a posted message
 * keeps punch out from falling before punch in. OnOK gathers the controls into a fresh settings
 * record and closes the dialog only when the song accepts it.
 */
#include "main/dialogs/settings/RecPlayDlg.h"

#include <cstring>

#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/editing/SongEditing.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/win32/File.h"

using namespace zep::dialogs;

BEGIN_MESSAGE_MAP(CRecPlayDlg, CDialog)
  ON_COMMAND_RANGE(kRealtime, kStep, &CRecPlayDlg::OnMode)
  ON_COMMAND_RANGE(kOverdub, kLastType, &CRecPlayDlg::OnType)
  ON_BN_CLICKED(kBrowse, &CRecPlayDlg::OnBrowse)
  ON_MESSAGE(WM_KEEP_PUNCH_ORDER, &CRecPlayDlg::OnKeepPunchOrder)
END_MESSAGE_MAP()

CRecPlayDlg::CRecPlayDlg(ISettingsApp* app, CWnd* parent) : CDialog(IDD, parent), m_app(app) {}
CRecPlayDlg::~CRecPlayDlg() = default;

CString CRecPlayDlg::KeptFolder(const CString& typed, const std::string& programFolder) {
  std::string folder = static_cast<LPCTSTR>(typed);
  // The fallback comes before the trimming, so the program's folder loses its trailing separators
  // too: "/takes//" becomes "/takes" from either source.
  if (folder.empty()) folder = programFolder;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder.c_str();
}

void CRecPlayDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kLeadIn, m_leadIn);
  DDV_MinMaxInt(pDX, m_leadIn, 0, 12);
  DDX_Text(pDX, kFolder, m_folder);
  DDX_Text(pDX, kFileName, m_fileName);
}

BOOL CRecPlayDlg::OnInitDialog() {
  // Without a song the time fields are never created, which is why the other methods test them for
  // null.
  if (!m_app->HasActiveSong()) return CDialog::OnInitDialog();
  const AppRecordSettings r = m_app->GetRecordSettings();
  m_leadIn = r.leadIn;
  m_folder = r.folder.c_str();
  m_fileName = r.fileName.c_str();
  CDialog::OnInitDialog();
  int in = 0, out = 0;
  m_app->SongGetPunch(&in, &out);
  // The ids alternate edit field and spin button for the three parts of a position: 1024, 1040,
  // 1025, 1041, 1026, 1042 for punch in.
  const UINT inIds[6] = {kPunchInFirst, kPunchInSpinFirst, kPunchInFirst + 1, kPunchInSpinFirst + 1, kPunchInFirst + 2,
                         kPunchInSpinFirst + 2};
  const UINT outIds[6] = {kPunchOutFirst, kPunchOutSpinFirst, kPunchOutFirst + 1, kPunchOutSpinFirst + 1, kPunchOutFirst + 2,
                          kPunchOutSpinFirst + 2};
  m_punchIn.reset(m_app->CreateTimeFields());
  m_punchOut.reset(m_app->CreateTimeFields());
  if (m_punchIn) m_punchIn->Attach(this, inIds, in);
  if (m_punchOut) m_punchOut->Attach(this, outIds, out);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kLeadInSpin))) spin->SetRange32(0, 12);
  CheckRadioButton(kRealtime, kStep, r.mode == 1 ? kStep : kRealtime);
  // A stored type outside 0 to 3 is shown as overdub.
  CheckRadioButton(kOverdub, kLastType, kOverdub + (r.type >= 0 && r.type <= 3 ? r.type : 0));
  CheckDlgButton(kKeyboardVelocity, r.keyboardVelocity ? 1 : 0);
  CheckDlgButton(kEventChase, r.eventChase ? 1 : 0);
  CheckDlgButton(kPlayDuringLeadIn, (r.playDuringLeadIn & 4) ? 1 : 0);
  // CheckRadioButton sends no click to the dialog, so both handlers are called by hand to enable
  // the right controls.
  OnMode(r.mode == 1 ? kStep : kRealtime);
  OnType(kOverdub + (r.type >= 0 && r.type <= 3 ? r.type : 0));
  return TRUE;
}

void CRecPlayDlg::OnMode(UINT id) {
  if (CWnd* w = GetDlgItem(kKeyboardVelocity)) w->EnableWindow(id == kStep);
}

void CRecPlayDlg::OnType(UINT id) {
  for (ITimeFields* f : {m_punchIn.get(), m_punchOut.get()})
    if (f) f->Enable(id == kPunch);
}

BOOL CRecPlayDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const BOOL handled = CDialog::OnNotify(wParam, lParam, pResult);
  const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
  // UDN_DELTAPOS arrives before the spin has moved its value. Posting puts the order check behind
  // that change, where it sees the new position. The range test relies on the six spin ids, 1040
  // to 1045, being contiguous.
  if (nm && nm->code == UDN_DELTAPOS && nm->idFrom >= kPunchInSpinFirst && nm->idFrom <= kPunchOutSpinFirst + 2)
    PostMessage(WM_KEEP_PUNCH_ORDER, nm->idFrom >= kPunchOutSpinFirst ? 1 : 0, 0);
  return handled;
}

LRESULT CRecPlayDlg::OnKeepPunchOrder(WPARAM from, LPARAM) {
  if (!m_punchIn || !m_punchOut) return 0;
  const int in = m_punchIn->GetTicks(), out = m_punchOut->GetTicks();
  if (out >= in) return 0;
  // The side the user moved wins and the other follows: punch in moved to 960 with punch out at
  // 480 sets punch out to 960.
  if (from == 0) m_punchOut->SetTicks(in);
  else m_punchIn->SetTicks(out);
  return 0;
}

void CRecPlayDlg::OnBrowse() {
  // Reads just the folder text instead of calling UpdateData, so a lead-in outside its range
  // cannot get in the way of browsing.
  GetDlgItemText(kFolder, m_folder);
  BrowseForFolder(this, kFolder, &m_folder);
}

void CRecPlayDlg::OnOK() {
  if (!UpdateData(TRUE) || !m_app->HasActiveSong() || !SongIsStopped(m_app)) return;
  AppRecordSettings r;
  r.mode = IsDlgButtonChecked(kStep) ? 1 : 0;
  r.type = 0;
  for (UINT id = kOverdub; id <= kLastType; ++id)
    if (IsDlgButtonChecked(static_cast<int>(id))) r.type = static_cast<int>(id - kOverdub);
  r.punchIn = m_punchIn ? m_punchIn->GetTicks() : 0;
  r.punchOut = m_punchOut ? m_punchOut->GetTicks() : 0;
  r.folder = static_cast<LPCTSTR>(KeptFolder(m_folder, m_app->GetProgramFolder()));
  r.fileName = static_cast<LPCTSTR>(m_fileName);
  r.keyboardVelocity = IsDlgButtonChecked(kKeyboardVelocity) ? 1 : 0;
  r.playDuringLeadIn = IsDlgButtonChecked(kPlayDuringLeadIn) ? 4 : 0;
  r.leadIn = m_leadIn;
  r.eventChase = IsDlgButtonChecked(kEventChase) ? 1 : 0;
  // If the song refuses, the dialog stays open and the application's stored settings remain as
  // they were.
  if (!m_app->SongSetRecordSettings(r)) return;
  m_app->SetRecordSettings(r);
  EndDialog(IDOK);
}

INT_PTR RunRecPlayDlg(ISettingsApp* app, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CRecPlayDlg dlg(app, parent);
  return dlg.DoModal();
}
