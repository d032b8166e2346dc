/*
 * Lets the user pick a style file by category folder and then either replaces the style of the
 * selected blocks (m_mode 0) or creates a block from one section between two times (m_mode 1). The
 * choice is a pair of indexes, m_tab and m_file, into lists read from disk; ReadFile turns them
 * into a loaded m_reader, which the lists, the monitor and the final edit use. The lookup and
 * section methods also work without a window. Monitoring places the material temporarily, plays it
 * and takes it back, and the dialog cannot be closed until it stops.
 */
#include "plugins/arrange/ui/CreateStyleDlg.h"

#include <algorithm>
#include <string>

#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/TabCtrl.h"
#include "platform/win32/File.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/ArrangePaths.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/doc/StyleBlk.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "plugins/arrange/ui/ArrangeTimeEdit.h"
#include "plugins/arrange/ui/RunPlacement.h"
#include "plugins/arrange/ui/StyleSetupDlg.h"
#include "plugins/arrange/ui/UiText.h"

namespace {

constexpr UINT IDS_CREATE_BLOCK = 815, IDS_REPLACE_CAPTION = 838, IDS_REPLACE_BUTTON = 839, IDS_MONITOR = 841,
               IDS_STOP = 842;

using arrange::UndoText;
CString Text(UINT id, const char* fallback) { return arrange::LoadText(id, fallback); }

// An empty folder stays empty; adding a slash would turn it into the root of the drive.
CString WithSlash(CString folder) {
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/') folder += "/";
  return folder;
}

// The names the pattern finds in a folder, in the file system's order; folders or files only.
std::vector<CString> FindNames(const CString& pattern, bool folders) {
  std::vector<CString> out;
  WIN32_FIND_DATAA data{};
  HANDLE find = ::FindFirstFileA(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return out;
  do {
    const CString name = data.cFileName;
    const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (name == "." || name == ".." || folder != folders) continue;
    // Hidden, system and dot folders are left out; the same test is not applied to files.
    if (folders && ((data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) || name[0] == '.'))
      continue;
    out.push_back(name);
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return out;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCreateStyleDlg, CDialog)
  ON_WM_TIMER()
  ON_MESSAGE(arrange::WM_TIME_CHANGED, &CCreateStyleDlg::OnTimeChanged)
END_MESSAGE_MAP()

CCreateStyleDlg::CCreateStyleDlg(CWnd* parent) : CDialog(IDD, parent), m_folder(arrange::GetStyleFolder()) {}

// Puts the song position back where SetDocument found it, since monitoring moves it, and then
// removes a preview block that is still listed.
CCreateStyleDlg::~CCreateStyleDlg() {
  if (m_doc && m_editor && m_oldPosition >= 0 && m_editor->GetCurPos() != m_oldPosition)
    m_editor->SetCurPos(static_cast<unsigned>(m_oldPosition), 1);
  DropPreview();
}

// The editor must be set before this call. Otherwise the position is stored as -1 and the
// destructor does not restore it.
void CCreateStyleDlg::SetDocument(CArrangeDoc* doc) {
  m_doc = doc;
  m_oldPosition = doc && m_editor ? m_editor->GetCurPos() : -1;
}

// ---------------------------------------------------------------- the style folder

std::vector<CString> CCreateStyleDlg::CategoryFolders(const CString& styleFolder) {
  std::vector<CString> out;
  const CString root = WithSlash(styleFolder);
  for (const CString& name : FindNames(root + "*", true))
    if (!StyleFiles(root + name).empty()) out.push_back(name);
  return out;
}

// All .sty files come before the .stx files; m_file is a position in this combined order.
std::vector<CString> CCreateStyleDlg::StyleFiles(const CString& folderPath) {
  const CString folder = WithSlash(folderPath);
  std::vector<CString> out = FindNames(folder + "*.sty", false);
  for (const CString& name : FindNames(folder + "*.stx", false)) out.push_back(name);
  return out;
}

// Gives the section's name and its length in measures, such as "Intro (4)".
CString CCreateStyleDlg::SectionText(const arrange::CStyleFile& file, int index, int ticksPerQuarter) {
  CString text;
  text.Format("%s (%d)", static_cast<const char*>(file.GetSectionName(index)),
              arrange::SectionMeasures(file, index, ticksPerQuarter));
  return text;
}

// A tab control takes a single ampersand as a shortcut mark, so "R&B" is passed as "R&&B".
// FolderOfTab reverses this.
CString CCreateStyleDlg::TabText(const CString& folder) {
  CString text = folder;
  text.Replace("&", "&&");
  return text;
}

CString CCreateStyleDlg::FolderOfTab(const CString& tabText) {
  CString folder = tabText;
  folder.Replace("&&", "&");
  return folder;
}

// ---------------------------------------------------------------- not shown

CString CCreateStyleDlg::GetStyleFilePath() const {
  const std::vector<CString> tabs = CategoryFolders(m_folder);
  if (m_tab < 0 || m_tab >= static_cast<int>(tabs.size())) return CString();
  const CString folder = WithSlash(m_folder) + tabs[static_cast<size_t>(m_tab)];
  const std::vector<CString> files = StyleFiles(folder);
  if (m_file < 0 || m_file >= static_cast<int>(files.size())) return CString();
  return folder + "/" + files[static_cast<size_t>(m_file)];
}

// The choice is stored even if reading fails. On failure the reader is replaced by a new one, so
// nothing from a partly read or earlier file remains, and m_reader is non-null either way.
BOOL CCreateStyleDlg::ReadFile(int tab, int file) {
  m_tab = tab;
  m_file = file;
  if (!m_reader) m_reader = std::make_unique<arrange::CStyleFile>();
  const CString path = GetStyleFilePath();
  const int tpq = m_editor ? m_editor->GetTimeBase() : 960;
  if (path.IsEmpty() || !m_reader->Read(path, tpq > 0 ? tpq : 960)) {
    m_reader = std::make_unique<arrange::CStyleFile>();
    return FALSE;
  }
  return TRUE;
}

int CCreateStyleDlg::ListSections(std::vector<CString>& out) {
  out.clear();
  if (!ReadFile(m_tab, m_file)) return 0;
  const int tpq = m_editor ? m_editor->GetTimeBase() : 960;
  for (int i = 0; i < m_reader->GetSectionCount(); ++i) out.push_back(SectionText(*m_reader, i, tpq > 0 ? tpq : 960));
  return static_cast<int>(out.size());
}

// Only the last two parts of the path are compared, ignoring case, so a style is found even if the
// style folder lies elsewhere: "D:\Old\Rock\Basic.sty" looks for Basic.sty in the category Rock.
// When nothing is found both outputs are 0, which a caller ignoring the result takes as the first
// file of the first tab.
BOOL CCreateStyleDlg::FindChoiceOf(const CString& path, int* tab, int* file) const {
  *tab = 0;
  *file = 0;
  // A song stored on another system names its style with backslashes.
  const std::string whole = static_cast<const char*>(path);
  const size_t slash = whole.find_last_of("\\/");
  if (slash == std::string::npos) return FALSE;
  const CString name = whole.substr(slash + 1).c_str();
  // A separator at position 0 has nothing before it; without the test, slash - 1 would wrap round
  // and search the whole string.
  const size_t before = slash ? whole.find_last_of("\\/", slash - 1) : std::string::npos;
  const CString category = whole.substr(before == std::string::npos ? 0 : before + 1, slash - (before == std::string::npos ? 0 : before + 1)).c_str();
  const std::vector<CString> tabs = CategoryFolders(m_folder);
  for (size_t t = 0; t < tabs.size(); ++t) {
    if (tabs[t].CompareNoCase(category) != 0) continue;
    const std::vector<CString> files = StyleFiles(WithSlash(m_folder) + tabs[t]);
    for (size_t f = 0; f < files.size(); ++f)
      if (files[f].CompareNoCase(name) == 0) {
        *tab = static_cast<int>(t);
        *file = static_cast<int>(f);
        return TRUE;
      }
  }
  return FALSE;
}

// Moves the dialog's choice to the block's file, so later calls to ListSections and
// GetStyleFilePath refer to it. A null block or a file not found gives 0 and leaves the choice
// alone.
int CCreateStyleDlg::ListSectionsOf(std::vector<CString>& out, CStyleBlk* block) {
  out.clear();
  if (!block) return 0;
  int tab = 0, file = 0;
  if (!FindChoiceOf(block->GetFileName(), &tab, &file)) return 0;
  m_tab = tab;
  m_file = file;
  return ListSections(out);
}

// Takes the style from the first selected block only, then hands section n of it to the canvas for
// the whole selection.
BOOL CCreateStyleDlg::ApplySection(int n) {
  if (!m_canvas || m_canvas->SelectedBlocks().empty()) return FALSE;
  int tab = 0, file = 0;
  FindChoiceOf(m_canvas->SelectedBlocks().front()->GetFileName(), &tab, &file);
  if (!ReadFile(tab, file)) return FALSE;
  return m_canvas->ReplaceSelectedWithSection(m_reader.get(), n);
}

// ---------------------------------------------------------------- shown

int CCreateStyleDlg::SelectedSection() const {
  auto* sections = static_cast<CListBox*>(GetDlgItem(IDC_SECTIONS));
  return sections ? sections->GetCurSel() : -1;
}

// Run FillTabs, FillFiles and ShowFile in this order: each uses the index the one before has
// brought into range. Setting the selection from code sends no change notification, so the later
// steps do not follow by themselves.
void CCreateStyleDlg::FillTabs() {
  m_tabs = CategoryFolders(m_folder);
  auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(IDC_TABS));
  if (!tabs) return;
  tabs->DeleteAllItems();
  for (size_t i = 0; i < m_tabs.size(); ++i) tabs->InsertItem(static_cast<int>(i), TabText(m_tabs[i]));
  if (m_tab < 0 || m_tab >= static_cast<int>(m_tabs.size())) m_tab = 0;
  tabs->SetCurSel(m_tab);
}

void CCreateStyleDlg::FillFiles() {
  m_files.clear();
  if (m_tab >= 0 && m_tab < static_cast<int>(m_tabs.size()))
    m_files = StyleFiles(WithSlash(m_folder) + m_tabs[static_cast<size_t>(m_tab)]);
  auto* files = static_cast<CListBox*>(GetDlgItem(IDC_FILES));
  if (!files) return;
  files->ResetContent();
  // The list box has to keep the order of insertion, because its selected index is used directly
  // as m_file.
  for (const CString& f : m_files) files->AddString(f);
  if (m_file < 0 || m_file >= static_cast<int>(m_files.size())) m_file = 0;
  files->SetCurSel(m_file);
}

// If the file cannot be read, the section list and the three text fields end up empty instead of
// showing the previous file.
void CCreateStyleDlg::ShowFile() {
  auto* sections = static_cast<CListBox*>(GetDlgItem(IDC_SECTIONS));
  if (sections) sections->ResetContent();
  CString name, meter, tempo;
  if (ReadFile(m_tab, m_file)) {
    const int tpq = m_editor ? m_editor->GetTimeBase() : 960;
    if (sections)
      for (int i = 0; i < m_reader->GetSectionCount(); ++i) sections->AddString(SectionText(*m_reader, i, tpq));
    name = m_reader->GetStyleName();
    meter = chord::FormatMeterText(m_reader->GetNumerator(), m_reader->GetDenominator());
    tempo = arrange::TempoText(m_reader->GetTempo());
    // Preselects a section when creating, since OnOK does nothing without one.
    if (m_mode == 1 && sections && sections->GetCount() > 0) sections->SetCurSel(0);
  }
  SetDlgItemText(IDC_NAME, name);
  SetDlgItemText(IDC_METER, meter);
  SetDlgItemText(IDC_TEMPO, tempo);
}

BOOL CCreateStyleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_reader) m_reader = std::make_unique<arrange::CStyleFile>();
  // When replacing, the dialog opens on the file of the first selected block. This must come
  // before FillTabs, which selects m_tab.
  if (m_mode == 0 && m_canvas && !m_canvas->SelectedBlocks().empty())
    FindChoiceOf(m_canvas->SelectedBlocks().front()->GetFileName(), &m_tab, &m_file);
  FillTabs();
  FillFiles();
  ShowFile();
  if (m_mode == 0) {
    SetWindowText(Text(IDS_REPLACE_CAPTION, "Replace Style"));
    SetDlgItemText(IDC_CREATE, Text(IDS_REPLACE_BUTTON, "Replace"));
    if (CWnd* sections = GetDlgItem(IDC_SECTIONS)) sections->EnableWindow(FALSE);
  }
  if (m_doc && m_times.Attach(m_doc, m_editor, this, IDC_START, IDC_END, m_start, m_end)) {
    // The time fields may have adjusted the values given to them, so the members take over what
    // the fields hold.
    m_start = m_times.GetStart();
    m_end = m_times.GetEnd();
    if (m_mode == 0) m_times.Enable(FALSE);
  }
  // The monitor moves the song position and starts and stops the player, so it is not offered
  // while the song is already playing.
  if (m_editor && m_editor->IsPlaying())
    if (CWnd* monitor = GetDlgItem(IDC_MONITOR)) monitor->EnableWindow(FALSE);
  return TRUE;
}

LRESULT CCreateStyleDlg::OnTimeChanged(WPARAM wParam, LPARAM lParam) {
  if (m_times.OnTimeChanged(wParam, lParam)) {
    m_start = m_times.GetStart();
    m_end = m_times.GetEnd();
  }
  return 0;
}

// m_start and m_end are copies of the time fields. OnOK and StartMonitor call this first so that
// they work with the times as shown.
void CCreateStyleDlg::RefreshTimes() {
  if (!m_times.IsAttached()) return;
  m_times.Refresh();
  m_start = m_times.GetStart();
  m_end = m_times.GetEnd();
}

// Left to the dialog, Enter would act as OK and Escape as Cancel and close it while a time is
// being typed.
BOOL CCreateStyleDlg::PreTranslateMessage(MSG* msg) {
  // Enter and Escape only show both times again within their bounds.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
    RefreshTimes();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CCreateStyleDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_TABS && hdr->code == TCN_SELCHANGE) {
    auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(IDC_TABS));
    m_tab = tabs ? tabs->GetCurSel() : 0;
    // The old file index belonged to the previous tab's list.
    m_file = 0;
    FillFiles();
    ShowFile();
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CCreateStyleDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_FILES && code == LBN_SELCHANGE) {
    auto* files = static_cast<CListBox*>(GetDlgItem(IDC_FILES));
    // GetCurSel is -1 without a selection; the first file is used then.
    m_file = files ? std::max(0, files->GetCurSel()) : 0;
    ShowFile();
    return TRUE;
  }
  if (id == IDC_MONITOR && code == BN_CLICKED) {
    if (m_monitoring) StopMonitor();
    else StartMonitor();
    return TRUE;
  }
  if (id == IDC_CREATE && code == BN_CLICKED) {
    OnOK();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Ignored while monitoring, when temporary material is still in place. When creating, a missing
// section keeps the dialog open.
void CCreateStyleDlg::OnOK() {
  if (m_monitoring) return;
  RefreshTimes();
  if (m_mode == 0) {
    if (m_canvas) m_canvas->ReplaceSelectedWithStyle(m_reader.get(), TRUE);
  } else {
    const int section = SelectedSection();
    if (section < 0) return;
    if (m_editor && m_editor->OpenEdit(UndoText(IDS_CREATE_BLOCK, "Create Style Block"))) {
      CStyleBlk* blk = arrange::NewSectionBlock(m_editor, *m_reader, section, static_cast<DWORD>(m_start),
                                                static_cast<DWORD>(m_end), m_canvas);
      // Once AddStyle succeeds the block belongs to the song and the canvas selection only points
      // to it. If it fails, CloseEdit gets TRUE and the block is deleted here.
      const BOOL made = blk && m_editor->AddStyle(static_cast<unsigned long>(m_start), blk, TRUE) != nullptr;
      m_editor->CloseEdit(made ? FALSE : TRUE);
      if (made) {
        blk->m_visible = TRUE;
        blk->m_ready = TRUE;
        if (m_canvas) m_canvas->SelectedBlocks().push_back(blk);
      } else {
        delete blk;
      }
    }
  }
  EndDialog(IDOK);
}

void CCreateStyleDlg::OnCancel() {
  if (m_monitoring) return;
  EndDialog(IDCANCEL);
}

// ---------------------------------------------------------------- monitor

void CCreateStyleDlg::DropPreview() {
  if (m_canvas && m_mode == 0 && m_monitoring) m_canvas->ReplaceSelectedWithStyle(nullptr, FALSE);
  if (!m_preview) return;
  // Unlisted under the document's lock before it goes: playback may be inside it.
  if (m_editor) m_editor->RemoveMonitorBlock(m_preview);
  delete m_preview;
  m_preview = nullptr;
}

// The position is set and the material put in place before Play, so that playback starts with it.
// In create mode without a selected section, the song plays with no preview added.
void CCreateStyleDlg::StartMonitor() {
  if (!m_editor) return;
  RefreshTimes();
  m_editor->SetCurPos(static_cast<unsigned>(m_start), 1);
  if (m_mode == 1) {
    DropPreview();
    const int section = SelectedSection();
    if (section >= 0) {
      m_preview = arrange::NewSectionBlock(m_editor, *m_reader, section, static_cast<DWORD>(m_start),
                                           static_cast<DWORD>(m_end), m_canvas);
      if (m_preview) m_editor->AddMonitorBlock(m_preview);
    }
  } else if (m_canvas) {
    m_canvas->ReplaceSelectedWithStyle(m_reader.get(), FALSE);
  }
  m_editor->Play();
  // The timer checks the position every 100 ms, so playback can run on that much past the end
  // before it is stopped.
  m_timer = SetTimer(kMonitorTimer, 100, nullptr);
  m_monitoring = TRUE;
  SetDlgItemText(IDC_MONITOR, Text(IDS_STOP, "Stop"));
  for (UINT id : {IDC_CREATE, static_cast<UINT>(IDCANCEL)})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
}

// A preview block made in create mode stays listed after the stop; the next StartMonitor or the
// destructor removes it. The timer is also left running and ends itself at its next tick.
void CCreateStyleDlg::StopMonitor() {
  if (m_editor) m_editor->Stop();
  // The replacement shown while monitoring goes back at once; the playback set is left under
  // the lock, so nothing waits for the player.
  if (m_mode == 0 && m_canvas) m_canvas->ReplaceSelectedWithStyle(nullptr, FALSE);
  m_monitoring = FALSE;
  SetDlgItemText(IDC_MONITOR, Text(IDS_MONITOR, "Monitor"));
  for (UINT id : {IDC_CREATE, static_cast<UINT>(IDCANCEL)})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(TRUE);
}

void CCreateStyleDlg::OnTimer(UINT_PTR id) {
  if (id != kMonitorTimer) return;
  // Monitoring has stopped since the last tick. If it was restarted before this tick, SetTimer
  // with the same id has simply replaced the timer.
  if (!m_monitoring) {
    KillTimer(id);
    m_timer = 0;
    return;
  }
  // Compares with the current m_end, so an end time edited during monitoring takes effect at once.
  if (m_editor && m_editor->GetCurPos() >= m_end) StopMonitor();
}
