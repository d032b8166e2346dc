/*
 * Offers the styles an ini file lists for one chord characteristic, by category, and plays the
 * chosen one after the song's end. ReadStyleLibrary fills m_library, ShowCategory and ShowStyle
 * pass a selection down to the controls, and SelectedEntry leads from a list row back to its
 * entry. Entries are text of the form "folder:name:file:tempo:meter:", split by EntryField.
 * StartMonitor, OnTimer and StopMonitor run the preview, and the destructor restores the song
 * position and drops the preview block. ScanStyleList works apart from the dialog and keeps its
 * own cache of entries.
 */
#include "plugins/arrange/ui/StyleSetupDlg.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/afx/ui/ListBox.h"
#include "platform/win32/Profile.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/arrange/doc/ArrangePaths.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/doc/StyleBlk.h"
#include "plugins/arrange/style/StyleFile.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "plugins/arrange/ui/CreateStyleDlg.h"
#include "plugins/arrange/ui/RunPlacement.h"
#include "plugins/arrange/ui/UiText.h"

namespace {

constexpr UINT IDS_STOP = 22082, IDS_MONITOR = 22083;
// The chord a style is heard over, per characteristic: C and the chord type.
constexpr BYTE kPreviewTypes[8] = {0, 0, 0, 8, 12, 4, 19, 22};
constexpr BYTE kRootC = 0x31;

// A missing key and an empty value both give an empty string, which the numbered lists below take
// as their end. Values are cut at 999 characters.
CString ReadValue(const CString& ini, const CString& section, const CString& key) {
  char buffer[1000] = {};
  ::GetPrivateProfileString(section, key, "", buffer, sizeof buffer, ini);
  return buffer;
}

}  // namespace

// The three bytes are microseconds per quarter note, high byte first: 07 A1 20 is 500000, which
// gives "120". The division drops fractions, and zero gives "000" instead of dividing by it.
CString arrange::TempoText(const BYTE* tempo) {
  const DWORD micros = (DWORD(tempo[0]) << 16) | (DWORD(tempo[1]) << 8) | tempo[2];
  CString text;
  text.Format("%03u", micros ? 60000000u / micros : 0u);
  return text;
}

// A style file is opened only when no cache entry names it, so a scan with a full cache reads just
// the ini and the folders. The result is sorted by its display text without regard to case.
std::vector<arrange::StyleListItem> arrange::ScanStyleList(const CString& iniPath, const CString& styleFolder,
                                                           int ticksPerQuarter) {
  constexpr char kSection[] = "StyleFileName";
  auto keyOf = [](int i) {
    CString key;
    key.Format("StyleFile%d", i);
    return key;
  };
  // The cache's entries, read up to the first missing or empty key, each up to 255 characters.
  auto readAll = [&] {
    std::vector<CString> entries;
    for (int i = 1;; ++i) {
      char buffer[256] = {};
      ::GetPrivateProfileString(kSection, keyOf(i), "", buffer, sizeof buffer, iniPath);
      if (!*buffer) break;
      entries.emplace_back(buffer);
    }
    return entries;
  };
  const std::vector<CString> cached = readAll();
  bool useCache = false;
  // One entry with a ":" is enough for the cache to count as usable; otherwise each file is read
  // and the cache is rewritten.
  for (const CString& e : cached) useCache |= e.Find(':') >= 0;
  bool rewrite = !useCache;
  // New entries are numbered on from the cached ones, because readAll stops at the first gap:
  // after 12 entries the next key is StyleFile13.
  int nextKey = static_cast<int>(cached.size()) + 1;
  std::vector<CString> texts;  // "display=folder\file="
  const CString root = styleFolder.IsEmpty() || styleFolder.Right(1) == "/" ? styleFolder : styleFolder + "/";
  for (const CString& folder : CCreateStyleDlg::CategoryFolders(root)) {
    for (const CString& file : CCreateStyleDlg::StyleFiles(root + folder)) {
      CString name, tempo;
      bool found = false;
      if (useCache)
        for (const CString& e : cached)
          if (EntryField(e, 2) == file) {
            name = EntryField(e, 1);
            tempo = EntryField(e, 3);
            found = true;
            break;
          }
      if (!found) {
        CStyleFile reader;
        // A file that cannot be read gets neither a list item nor a cache entry, so the next scan
        // tries it again.
        if (!reader.Read(root + folder + "/" + file, ticksPerQuarter > 0 ? ticksPerQuarter : 960)) continue;
        name = reader.GetStyleName();
        tempo = TempoText(reader.GetTempo());
        CString entry;
        entry.Format("%s:%s:%s:%s:%s:", static_cast<const char*>(folder), static_cast<const char*>(name),
                     static_cast<const char*>(file), static_cast<const char*>(tempo),
                     static_cast<const char*>(chord::FormatMeterText(reader.GetNumerator(), reader.GetDenominator())));
        ::WritePrivateProfileString(kSection, keyOf(nextKey++), entry, iniPath);
        rewrite = true;
      }
      CString display, text;
      display.Format("%s  (%-3s)", static_cast<const char*>(name), static_cast<const char*>(tempo));
      // The text carries both parts through the sort, for example "Pop / Ballad
      // (120)=Pop\b1.sty=", and is split at its "=" signs below.
      text.Format("%s / %s=%s\\%s=", static_cast<const char*>(folder), static_cast<const char*>(display),
                  static_cast<const char*>(folder), static_cast<const char*>(file));
      texts.push_back(text);
    }
  }
  const auto noCase = [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; };
  // The cache is read again so the entries just written are sorted in. The count is unchanged, so
  // the sorted entries cover keys 1 to n and no old one remains.
  if (rewrite) {
    std::vector<CString> all = readAll();
    std::stable_sort(all.begin(), all.end(), noCase);
    for (size_t i = 0; i < all.size(); ++i) ::WritePrivateProfileString(kSection, keyOf(static_cast<int>(i) + 1), all[i], iniPath);
  }
  std::stable_sort(texts.begin(), texts.end(), noCase);
  std::vector<StyleListItem> items;
  for (const CString& t : texts) {
    const int first = t.Find('='), second = t.Find('=', first + 1);
    items.push_back({t.Left(first), t.Mid(first + 1, second - first - 1)});
  }
  return items;
}

// Fields count from 0 and must be closed by a ":". In "Pop:Ballad:b1.sty:" field 2 is "b1.sty",
// while field 3 is empty, as is text after the last colon.
CString arrange::EntryField(const CString& entry, int n) {
  int from = 0;
  for (int i = 0; i < n; ++i) {
    const int colon = entry.Find(':', from);
    if (colon < 0) return CString();
    from = colon + 1;
  }
  const int end = entry.Find(':', from);
  return end < 0 ? CString() : entry.Mid(from, end - from);
}

// Gathers entries from two places: references to category sections, then the entries held under
// the chord type itself. The number k counts from 1. An entry is kept only if `listed` accepts its
// file name, so an empty `listed` leaves the categories without styles.
arrange::StyleLibrary arrange::ReadStyleLibrary(const CString& iniPath, int k,
                                                const std::function<BOOL(const CString&)>& listed) {
  StyleLibrary library;
  for (int i = 1;; ++i) {
    CString key;
    key.Format("Category%d", i);
    const CString name = ReadValue(iniPath, "Category", key);
    if (name.IsEmpty()) break;
    library.names.push_back(name);
  }
  library.entries.resize(library.names.size());
  auto found = [&](const CString& entry) { return listed && listed(EntryField(entry, 2)); };
  CString key;
  key.Format("ChordType%d", k);
  const CString references = ReadValue(iniPath, "ChordType", key);
  // Every field a ":" closes is a reference, an empty one too (which names nothing).
  const int fields = static_cast<int>(std::count(static_cast<const char*>(references),
                                                 static_cast<const char*>(references) + references.GetLength(), ':'));
  // Field 0 is passed over. With "x:2-5:" the loop reads "2-5", looks up StyleFile5 in section
  // Category2 and adds the entry to library.entries[1].
  for (int f = 1; f < fields; ++f) {
    const CString field = EntryField(references, f);
    const int dash = field.Find('-');
    if (dash <= 0) continue;
    const int c = std::atoi(field.Left(dash));
    CString section, entryKey;
    section.Format("Category%s", static_cast<const char*>(field.Left(dash)));
    entryKey.Format("StyleFile%s", static_cast<const char*>(field.Mid(dash + 1)));
    const CString entry = ReadValue(iniPath, section, entryKey);
    // A reference to no entry adds nothing.
    if (entry.IsEmpty()) continue;
    // Category numbers count from 1, and atoi gives 0 for text that is no number, so both ends are
    // checked before indexing.
    if (c >= 1 && static_cast<size_t>(c) <= library.entries.size() && found(entry))
      library.entries[static_cast<size_t>(c - 1)].push_back(entry);
  }
  CString own;
  own.Format("ChordTypeDef%d", k);
  for (int i = 1;; ++i) {
    key.Format("StyleFile%d", i);
    const CString entry = ReadValue(iniPath, own, key);
    if (entry.IsEmpty()) break;
    if (!found(entry)) continue;
    // These entries name their category in field 0 instead of by number; one that matches no
    // category name is dropped.
    const CString category = EntryField(entry, 0);
    for (size_t c = 0; c < library.names.size(); ++c)
      if (library.names[c].CompareNoCase(category) == 0) {
        library.entries[c].push_back(entry);
        break;
      }
  }
  return library;
}

BEGIN_MESSAGE_MAP(CStyleSetupDlg, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CStyleSetupDlg::CStyleSetupDlg(CWnd* parent)
    : CDialog(IDD, parent), m_iniPath(arrange::GetSettingsIniPath()), m_folder(arrange::GetStyleFolder()) {}

CStyleSetupDlg::~CStyleSetupDlg() {
  // A negative m_oldPosition means there is no position to restore.
  if (m_editor && m_oldPosition >= 0 && m_editor->GetCurPos() != m_oldPosition)
    m_editor->SetCurPos(static_cast<unsigned>(m_oldPosition), 1);
  DropPreview();
}

// Has to run before the dialog opens, since OnInitDialog reads the library with these values. A
// characteristic outside 0 to 7 becomes 0, which keeps it a valid index into kPreviewTypes.
void CStyleSetupDlg::SetUp(CEditor* editor, int characteristic, std::function<BOOL(const CString&)> listed) {
  m_editor = editor;
  m_characteristic = characteristic < 0 || characteristic > 7 ? 0 : characteristic;
  m_listed = std::move(listed);
  if (!editor) return;
  // Four measures from the first whole measure at or after the song's end.
  _EDT_MEAS at{1, 1, 0};
  if (!editor->TimeToMeas(editor->GetSongEnd(), at)) at = {1, 1, 0};
  // A song ending exactly on measure 9, beat 1 starts the preview at 9; one ending at beat 2
  // starts it at 10. The preview thus never overlaps the song's last measure.
  const int first = at.beat == 1 && at.tick == 0 ? at.measure : at.measure + 1;
  m_start = editor->MeasToTime({first, 1, 0});
  m_end = editor->MeasToTime({first + 4, 1, 0});
  m_oldPosition = editor->GetCurPos();
}

// Built from m_chosen, which OnOK sets, so the path has a meaning only after the dialog closed
// with OK.
CString CStyleSetupDlg::GetStylePath() const {
  CString path;
  path.Format("%s\\%s", static_cast<const char*>(arrange::EntryField(m_chosen, 0)),
              static_cast<const char*>(arrange::EntryField(m_chosen, 2)));
  return path;
}

BOOL CStyleSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The characteristic counts from 0 and the ini keys from 1, so 0 reads ChordType1 and
  // ChordTypeDef1.
  m_library = arrange::ReadStyleLibrary(m_iniPath, m_characteristic + 1, m_listed);
  if (auto* categories = static_cast<CListBox*>(GetDlgItem(IDC_CATEGORIES))) {
    // Categories without a style are left out; the others keep their numbers.
    for (size_t c = 0; c < m_library.names.size(); ++c)
      if (!m_library.entries[c].empty()) categories->AddString(m_library.names[c]);
    categories->SetCurSel(0);
  }
  // The transport running already is not the monitor's to stop.
  m_monitorAllowed = !(m_editor && m_editor->IsPlaying());
  ShowCategory();
  return TRUE;
}

// The list box leaves out empty categories, so its row is not a category number. The number is
// found by name, and stays -1 when nothing is selected.
void CStyleSetupDlg::ShowCategory() {
  m_category = -1;
  auto* categories = static_cast<CListBox*>(GetDlgItem(IDC_CATEGORIES));
  auto* styles = static_cast<CListBox*>(GetDlgItem(IDC_STYLES));
  if (styles) styles->ResetContent();
  if (categories && categories->GetCurSel() >= 0) {
    CString name;
    categories->GetText(categories->GetCurSel(), name);
    for (size_t c = 0; c < m_library.names.size(); ++c)
      if (m_library.names[c] == name) {
        m_category = static_cast<int>(c);
        break;
      }
  }
  if (styles && m_category >= 0) {
    for (const CString& entry : m_library.entries[static_cast<size_t>(m_category)])
      styles->AddString(arrange::EntryField(entry, 1));
    styles->SetCurSel(0);
  }
  ShowStyle();
}

// The row is used directly as an index, so the style list must keep the order of the category's
// entries. The pointer leads into m_library and holds only while that is unchanged.
const CString* CStyleSetupDlg::SelectedEntry() const {
  auto* styles = static_cast<CListBox*>(GetDlgItem(IDC_STYLES));
  if (!styles || m_category < 0) return nullptr;
  const int item = styles->GetCurSel();
  const auto& entries = m_library.entries[static_cast<size_t>(m_category)];
  return item >= 0 && static_cast<size_t>(item) < entries.size() ? &entries[static_cast<size_t>(item)] : nullptr;
}

void CStyleSetupDlg::ShowStyle() {
  const CString* entry = SelectedEntry();
  const UINT ids[3] = {IDC_FILE, IDC_TEMPO, IDC_METER};
  for (int i = 0; i < 3; ++i) {
    // The three controls take entry fields 2, 3 and 4: file, tempo and meter. Without an entry
    // they are blanked.
    SetDlgItemText(ids[i], entry ? arrange::EntryField(*entry, i + 2) : CString(" "));
    if (CWnd* text = GetDlgItem(ids[i])) text->Invalidate();
  }
  if (CWnd* monitor = GetDlgItem(IDC_MONITOR)) monitor->EnableWindow(entry && m_monitorAllowed);
}

BOOL CStyleSetupDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_CATEGORIES && code == LBN_SELCHANGE) {
    ShowCategory();
    return TRUE;
  }
  if (id == IDC_STYLES && code == LBN_SELCHANGE) {
    ShowStyle();
    return TRUE;
  }
  if (id == IDC_MONITOR && code == BN_CLICKED) {
    if (m_monitoring) StopMonitor();
    else StartMonitor();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CStyleSetupDlg::OnOK() {
  // Closing is refused while the monitor runs: the timer would go with the window, and nothing
  // here would then stop the transport at the preview's end.
  if (m_monitoring) return;
  const CString* entry = SelectedEntry();
  // OK without a selected style closes as Cancel, so IDOK always comes with a chosen entry.
  if (!entry) {
    OnCancel();
    return;
  }
  m_chosen = *entry;
  EndDialog(IDOK);
}

void CStyleSetupDlg::OnCancel() {
  if (m_monitoring) return;
  EndDialog(IDCANCEL);
}

// Also called when no block exists, as the cleared pointer makes a second call do nothing.
void CStyleSetupDlg::DropPreview() {
  if (!m_preview) return;
  // Unlisted under the document's lock before it goes: playback may be inside it.
  if (m_editor) m_editor->RemoveMonitorBlock(m_preview);
  delete m_preview;
  m_preview = nullptr;
}

void CStyleSetupDlg::StartMonitor() {
  const CString* entry = SelectedEntry();
  if (!m_editor || !entry) return;
  // The block of the last run outlives StopMonitor, so it is removed here before a new one is
  // made.
  DropPreview();
  CStyleBlk* blk = nullptr;
  if (m_editor->NewStyle(&blk, 0, 0, 0) && blk) {
    // From here the dialog owns the block, and DropPreview deletes it even if the style fails to
    // load.
    m_preview = blk;
    CString folder = m_folder;
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/') folder += "/";
    arrange::CStyleFile reader;
    const int tpq = m_editor->GetTimeBase();
    if (reader.Read(folder + arrange::EntryField(*entry, 0) + "/" + arrange::EntryField(*entry, 2), tpq)) {
      _EDT_MEAS at{1, 1, 0};
      m_editor->TimeToMeas(m_start, at);
      // The end follows the length of section 0: starting at measure 10 with a section of 2
      // measures, it is the start of measure 12.
      m_end = m_editor->MeasToTime({at.measure + arrange::SectionMeasures(reader, 0, tpq), 1, 0});
      if (blk->LoadSection(reader, 0, static_cast<DWORD>(m_start), static_cast<DWORD>(m_end), tpq,
                           m_editor->GetPartTrkArray(), *m_editor->GetPortRef())) {
        const BYTE chord[4] = {kRootC, kPreviewTypes[m_characteristic], 0, 0};
        blk->SetFixedChord(chord);
      }
    }
    // Listed only after loading and before Play, so that playback does not meet a half-filled
    // block.
    m_editor->AddMonitorBlock(m_preview);
  }
  m_editor->SetCurPos(static_cast<unsigned>(m_start), 1);
  m_editor->Play();
  // The position is polled every 100 ms, so playback can run slightly past m_end before it is
  // stopped.
  SetTimer(kMonitorTimer, 100, nullptr);
  m_monitoring = TRUE;
  SetDlgItemText(IDC_MONITOR, arrange::LoadText(IDS_STOP, "Stop"));
  for (UINT id : {static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL)})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
}

// Leaves the preview block listed and the timer running. The next tick ends the timer, and a
// restart before that reuses the same timer id.
void CStyleSetupDlg::StopMonitor() {
  if (m_editor) m_editor->Stop();
  m_monitoring = FALSE;
  SetDlgItemText(IDC_MONITOR, arrange::LoadText(IDS_MONITOR, "Monitor"));
  for (UINT id : {static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL)})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(TRUE);
}

void CStyleSetupDlg::OnTimer(UINT_PTR id) {
  if (id != kMonitorTimer) return;
  // StopMonitor only clears the flag, so the timer is ended here on the first tick after it.
  if (!m_monitoring) {
    KillTimer(id);
    return;
  }
  if (m_editor && m_editor->GetCurPos() >= m_end) StopMonitor();
}
