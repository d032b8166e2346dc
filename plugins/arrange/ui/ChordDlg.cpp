#include "plugins/arrange/ui/ChordDlg.h"

#include <cstring>

#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/com/Com.h"

#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/ui/ArrangeTimeEdit.h"
#include "plugins/arrange/ui/UiText.h"

namespace {

constexpr UINT IDS_CHANGE_CHORD = 833, IDS_INSERT = 59428, IDS_FINISH = 59429, IDS_ROOT_TAB = 1000,
               IDS_BASS_TAB = 1001;
constexpr int kRoots = 8, kAccidentals = 7, kTypes = 36;

}  // namespace

// ---------------------------------------------------------------- a page

BOOL CChordPropPage::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_bass) {
    for (UINT id : {IDC_ROOT_NONE, IDC_TYPE_NONE})
      if (CWnd* none = GetDlgItem(id)) none->ShowWindow(SW_HIDE);
  }
  Show();
  m_changed = FALSE;
  return TRUE;
}

void CChordPropPage::Show() {
  if (!GetSafeHwnd()) return;
  CheckRadioButton(IDC_ROOT_FIRST, IDC_ROOT_NONE, IDC_ROOT_FIRST + static_cast<UINT>(m_root));
  if (m_accidental >= 0 && m_accidental < kAccidentals)
    CheckRadioButton(IDC_ACCIDENTAL_FIRST, IDC_ACCIDENTAL_FIRST + kAccidentals - 1,
                     IDC_ACCIDENTAL_FIRST + static_cast<UINT>(m_accidental));
  CheckRadioButton(IDC_TYPE_FIRST, IDC_TYPE_NONE, IDC_TYPE_FIRST + static_cast<UINT>(m_type));
  EnableGroups();
}

void CChordPropPage::EnableGroups() {
  if (!m_bass || !GetSafeHwnd()) return;
  const BOOL on = m_root != kNoRoot;
  for (int i = 0; i < kAccidentals; ++i)
    if (CWnd* w = GetDlgItem(IDC_ACCIDENTAL_FIRST + static_cast<UINT>(i))) w->EnableWindow(on);
  for (int i = 0; i < kTypes; ++i)
    if (CWnd* w = GetDlgItem(IDC_TYPE_FIRST + static_cast<UINT>(i))) w->EnableWindow(on);
}

BOOL CChordPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    bool ours = true;
    if (id >= IDC_ROOT_FIRST && id < IDC_ROOT_FIRST + kRoots) m_root = static_cast<int>(id - IDC_ROOT_FIRST);
    else if (id >= IDC_ACCIDENTAL_FIRST && id < IDC_ACCIDENTAL_FIRST + kAccidentals)
      m_accidental = static_cast<int>(id - IDC_ACCIDENTAL_FIRST);
    else if (id >= IDC_TYPE_FIRST && id < IDC_TYPE_FIRST + kTypes) m_type = static_cast<int>(id - IDC_TYPE_FIRST);
    else ours = false;
    if (ours) {
      Show();
      m_changed = TRUE;
      if (m_onChange) m_onChange();
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// ---------------------------------------------------------------- the dialog

BEGIN_MESSAGE_MAP(CChordDlg, CDialog)
  ON_MESSAGE(arrange::WM_TIME_CHANGED, &CChordDlg::OnTimeChanged)
END_MESSAGE_MAP()

CChordDlg::CChordDlg(CArrangeDoc* document, CEditor* editor, int64_t time, const BYTE* record, int recordSize,
                     UINT captionId, CWnd* parent, int firstPage)
    : CDialog(IDD, parent),
      m_doc(document),
      m_editor(editor),
      m_time(time < 0 ? 0 : time),
      m_hasApply(record && recordSize > 0),
      m_caption(captionId),
      m_active(firstPage ? 1 : 0) {
  m_bassPage.m_root = CChordPropPage::kNoRoot;
  m_bassPage.m_type = CChordPropPage::kNoType;
  if (m_hasApply && recordSize >= 8) PageFromRecord(m_rootPage, m_bassPage, record);
}

CChordDlg::~CChordDlg() = default;

void CChordDlg::PageFromRecord(CChordPropPage& root, CChordPropPage& bass, const BYTE* r) {
  root.m_root = (r[4] & 0x0F) - 1;
  root.m_accidental = r[4] >> 4;
  root.m_type = r[5];
  bass.m_root = r[6] == 127 ? CChordPropPage::kNoRoot : (r[6] & 0x0F) - 1;
  bass.m_accidental = r[6] == 127 ? -1 : r[6] >> 4;
  bass.m_type = r[7] == 127 ? CChordPropPage::kNoType : r[7];
}

void CChordDlg::GetRecord(BYTE out[8]) const {
  const CChordPropPage& a = m_rootPage;
  const CChordPropPage& b = m_bassPage;
  const BYTE root = static_cast<BYTE>((a.m_root + 1) + 16 * a.m_accidental);
  const BYTE bass = b.m_root == CChordPropPage::kNoRoot
                        ? 127
                        : static_cast<BYTE>((b.m_root + 1) + 16 * (b.m_accidental < 0 ? CChordPropPage::kNatural : b.m_accidental));
  const BYTE bassType = b.m_type > 34 ? 127 : static_cast<BYTE>(b.m_type);
  chord::WriteChordRecord(out, root, static_cast<BYTE>(a.m_type), bass, bassType);
}

int64_t CChordDlg::GetLocation() const { return m_location ? m_location->GetPosition() : m_time; }

void CChordDlg::RenewName() {
  BYTE record[8];
  GetRecord(record);
  CString name;
  chord::FormatChordName(name, record, 8);
  SetDlgItemText(IDC_NAME, " " + name);
}

void CChordDlg::SetActivePage(int i) {
  m_active = i ? 1 : 0;
  if (m_rootPage.GetSafeHwnd()) m_rootPage.ShowWindow(m_active == 0 ? SW_SHOW : SW_HIDE);
  if (m_bassPage.GetSafeHwnd()) m_bassPage.ShowWindow(m_active == 1 ? SW_SHOW : SW_HIDE);
  if (auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(IDC_TABS))) tabs->SetCurSel(m_active);
}

BOOL CChordDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_settingUp = true;
  SetWindowText(arrange::LoadText(m_caption, m_event ? "Chord Event Properties" : "Insert Chord Event"));
  if (auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(IDC_TABS))) {
    tabs->InsertItem(0, arrange::LoadText(IDS_ROOT_TAB, "Root"));
    tabs->InsertItem(1, arrange::LoadText(IDS_BASS_TAB, "Bass"));
  }
  // The pages sit in the frame the template keeps for them.
  CRect frame(0, 24, 300, 200);
  if (CWnd* f = GetDlgItem(IDC_PAGE_FRAME)) {
    f->GetWindowRect(&frame);
    ScreenToClient(&frame);
    f->ShowWindow(SW_HIDE);
  }
  for (CChordPropPage* page : {&m_rootPage, &m_bassPage}) {
    page->m_onChange = [this] { RenewName(); };
    if (page->Create(CChordPropPage::IDD, this)) page->SetWindowPos(nullptr, frame.left, frame.top, frame.Width(), frame.Height(), SWP_NOZORDER);
  }
  SetActivePage(m_active);
  if (IsInsertMode()) {
    SetDlgItemText(IDOK, arrange::LoadText(IDS_INSERT, "Insert"));
    SetDlgItemText(IDCANCEL, arrange::LoadText(IDS_FINISH, "Finish"));
  }
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->ShowWindow(m_hasApply ? SW_SHOW : SW_HIDE);
  // The step row only without an Apply button.
  for (UINT id = IDC_STEP; id < IDC_STEP + 6; ++id)
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(m_hasApply ? SW_HIDE : SW_SHOW);
  if (CWnd* label = GetDlgItem(IDC_STEP_LABEL)) label->ShowWindow(m_hasApply ? SW_HIDE : SW_SHOW);
  for (UINT id = IDC_STEP + 1; id < IDC_STEP + 6; id += 2)
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(id))) spin->SetRange32(0, 9999);
  for (UINT id = IDC_STEP; id < IDC_STEP + 6; id += 2) SetDlgItemInt(id, 0, FALSE);
  m_location = std::make_unique<CArrangeTimeEdit>(m_doc, static_cast<int>(m_time), 1, this);
  if (m_location->Attach(this, IDC_LOCATION)) m_location->Redisplay();
  RenewName();
  m_rootPage.m_changed = m_bassPage.m_changed = FALSE;
  m_settingUp = false;
  return TRUE;
}

LRESULT CChordDlg::OnTimeChanged(WPARAM, LPARAM) {
  if (!m_settingUp) Page(m_active).m_changed = TRUE;
  return 0;
}

BOOL CChordDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_TABS && hdr->code == TCN_SELCHANGE) {
    auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(IDC_TABS));
    SetActivePage(tabs ? tabs->GetCurSel() : 0);
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CChordDlg::Apply() {
  if (!m_editor || !m_doc) return FALSE;
  if (m_active == 0 && m_location) {
    m_settingUp = true;
    m_location->Redisplay();
    m_settingUp = false;
  }
  if (!m_editOpen) {
    if (!m_editor->OpenEdit(arrange::UndoText(IDS_CHANGE_CHORD, "Change Chord Event"))) return FALSE;
    m_editOpen = TRUE;
  }
  BYTE record[8];
  GetRecord(record);
  auto* data = static_cast<BYTE*>(CoTaskMemAlloc(8));
  BOOL written = FALSE;
  POSITION event = nullptr;
  if (data) {
    std::memcpy(data, record, 8);
    tagMPEVENT rec{};
    rec.kind = MPEVENT_META;
    rec.time = static_cast<int32_t>(GetLocation());
    rec.format = MPTIME_TICKS;
    rec.length = 8;
    rec.data = data;
    written = m_doc->InsertEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, &rec, &event, FALSE);
    CoTaskMemFree(data);
  }
  // The old chord goes only once the new one is in: a failed insert keeps it.
  if (written && m_event) m_doc->DeleteEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, m_event);
  if (written && !IsInsertMode()) m_event = event;
  Page(m_active).m_changed = FALSE;
  m_editor->CloseEdit(written ? FALSE : TRUE);
  m_editOpen = FALSE;
  if (written && IsInsertMode() && m_location) {
    // The location moves on by the steps given.
    for (int i = 0; i < 3; ++i) {
      BOOL ok = FALSE;
      const int step = static_cast<int>(GetDlgItemInt(IDC_STEP + 2 * static_cast<UINT>(i), &ok, FALSE));
      if (!ok || step == 0) continue;
      m_settingUp = true;
      if (i == 2) m_location->MoveBy(step);
      else m_location->CTimeEdit::OnSpin(-step, i);
      m_settingUp = false;
    }
  }
  return written;
}

BOOL CChordDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == static_cast<UINT>(ID_APPLY_NOW) && HIWORD(wParam) == BN_CLICKED) {
    if (Page(m_active).m_changed) Apply();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CChordDlg::OnOK() {
  if (IsInsertMode()) {
    // "Insert" writes a chord every time and stays open; "Finish" closes.
    Apply();
    return;
  }
  if (m_rootPage.m_changed || m_bassPage.m_changed) Apply();
  EndDialog(IDOK);
}
