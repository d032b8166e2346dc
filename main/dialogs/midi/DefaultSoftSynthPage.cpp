/*
 * Lets the user build the ordered list of default soft synthesizers from the scanner's
 * instruments. Rows of both list boxes carry an index into m_instruments or m_entries as item
 * data, so a row can move without losing its instrument. Adding, removing and dragging change only
 * the page; OnOK walks the rows in their shown order, looks each instrument up in a fresh scan and
 * hands the result to the app. Dragging runs from PreTranslateMessage through a posted message to
 * OnDragStep.
 */
#include "main/dialogs/midi/DefaultSoftSynthPage.h"

#include "interfaces/PlugScan.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
using zep::dialogs::TakeTaskText;
constexpr UINT kDragStep = WM_USER + 79;

// The scanner's instruments with their identities; an index that fails is left out.
std::vector<SoftSynthDefault> ScannerInstruments(IPlugScan* scan) {
  // A missing scanner or a failed count gives an empty list.
  std::vector<SoftSynthDefault> list;
  LONG count = 0;
  if (!scan || FAILED(scan->GetCount(PLUGSCAN_VST_INSTRUMENT, &count))) return list;
  for (LONG i = 0; i < count; ++i) {
    tagAUDIOPLUGINFO info{};
    if (FAILED(scan->GetPlugInfo(PLUGSCAN_VST_INSTRUMENT, i, &info, PLUGINFO_NAME | PLUGINFO_PATH))) continue;
    SoftSynthDefault s;
    s.name = TakeTaskText(info.name);
    const std::string file = TakeTaskText(info.vst.path);
    WCHAR* folder = nullptr;
    // Name and file were already taken and freed above, so skipping the instrument here leaks
    // neither.
    if (FAILED(scan->GetVstFolder(info.vst.folder, &folder))) continue;
    // Folder and file are joined as they come, with no separator put between them.
    s.path = TakeTaskText(folder) + file;
    s.uniqueId = static_cast<DWORD>(info.vst.uniqueId);
    // The scanner's own index, which can differ from the place in this list: if index 1 of three
    // fails, the entries hold 0 and 2.
    s.index = i;
    list.push_back(std::move(s));
  }
  return list;
}
}  // namespace

// Dynamic creation uses the constructor without arguments, which leaves m_app null; OnInitDialog
// and OnOK therefore test it.
IMPLEMENT_DYNCREATE(CDefaultSoftSynthPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CDefaultSoftSynthPage, CPropertyPage)
  ON_BN_CLICKED(kAdd, &CDefaultSoftSynthPage::OnAdd)
  ON_BN_CLICKED(kRemove, &CDefaultSoftSynthPage::OnRemove)
  ON_LBN_DBLCLK(kInstruments, &CDefaultSoftSynthPage::OnInstrumentDoubleClick)
  ON_LBN_DBLCLK(kDefaults, &CDefaultSoftSynthPage::OnDefaultDoubleClick)
  ON_MESSAGE(kDragStep, &CDefaultSoftSynthPage::OnDragStep)
END_MESSAGE_MAP()

CDefaultSoftSynthPage::CDefaultSoftSynthPage() : CPropertyPage(IDD) {}
CDefaultSoftSynthPage::CDefaultSoftSynthPage(ISettingsApp* app) : CPropertyPage(IDD), m_app(app) {}

BOOL CDefaultSoftSynthPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  IPlugScan* scan = m_app ? m_app->GetPlugScan() : nullptr;
  if (!scan) return TRUE;
  m_instruments = ScannerInstruments(scan);
  auto* instruments = static_cast<CListBox*>(GetDlgItem(kInstruments));
  for (size_t i = 0; instruments && i < m_instruments.size(); ++i)
    instruments->SetItemData(instruments->AddString(m_instruments[i].name.c_str()), i);
  for (const SoftSynthDefault& d : m_app->GetDefaultSoftSynths()) AddDefault(d);
  return TRUE;
}

void CDefaultSoftSynthPage::AddDefault(const SoftSynthDefault& entry) {
  auto* defaults = static_cast<CListBox*>(GetDlgItem(kDefaults));
  if (!defaults) return;
  // Entries are only appended, never erased, so the indices held by other rows stay valid: after
  // row data 0, 1, 2 loses its middle row, 0 and 2 still find their entries. The same instrument
  // may be added twice.
  m_entries.push_back(entry);
  defaults->SetItemData(defaults->AddString(entry.name.c_str()), m_entries.size() - 1);
}

void CDefaultSoftSynthPage::OnAdd() {
  auto* instruments = static_cast<CListBox*>(GetDlgItem(kInstruments));
  for (int i = 0; instruments && i < instruments->GetCount(); ++i)
    if (instruments->GetSel(i) > 0) AddDefault(m_instruments[instruments->GetItemData(i)]);
}

void CDefaultSoftSynthPage::OnRemove() {
  auto* defaults = static_cast<CListBox*>(GetDlgItem(kDefaults));
  // Goes from the last row to the first, since deleting a row shifts those below it and a forward
  // walk would skip some.
  for (int i = defaults ? defaults->GetCount() - 1 : -1; i >= 0; --i)
    if (defaults->GetSel(i) > 0) defaults->DeleteString(static_cast<UINT>(i));
}

// A double click acts on the entry it landed on (the list's caret) when that entry is selected.
void CDefaultSoftSynthPage::OnInstrumentDoubleClick() {
  auto* instruments = static_cast<CListBox*>(GetDlgItem(kInstruments));
  const int at = instruments ? instruments->GetCaretIndex() : -1;
  if (at >= 0 && instruments->GetSel(at) > 0) AddDefault(m_instruments[instruments->GetItemData(at)]);
}

void CDefaultSoftSynthPage::OnDefaultDoubleClick() {
  auto* defaults = static_cast<CListBox*>(GetDlgItem(kDefaults));
  const int at = defaults ? defaults->GetCaretIndex() : -1;
  if (at >= 0 && defaults->GetSel(at) > 0) defaults->DeleteString(static_cast<UINT>(at));
}

BOOL CDefaultSoftSynthPage::PreTranslateMessage(MSG* msg) {
  // Posted, so the list has moved its caret to the pressed or released entry first.
  if (msg && (msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP)) {
    CWnd* defaults = GetDlgItem(kDefaults);
    // The press may reach the list itself or a child window of it; both count as inside.
    const bool inside = defaults && (msg->hwnd == defaults->m_hWnd || ::IsChild(defaults->m_hWnd, msg->hwnd));
    PostMessage(kDragStep, msg->message == WM_LBUTTONDOWN ? 1 : 2, inside ? 1 : 0);
  }
  return CPropertyPage::PreTranslateMessage(msg);
}

LRESULT CDefaultSoftSynthPage::OnDragStep(WPARAM step, LPARAM inDefaults) {
  auto* defaults = static_cast<CListBox*>(GetDlgItem(kDefaults));
  if (!defaults) return 0;
  if (step == 1) {
    // A press elsewhere records nothing, so the release that follows has no source to move.
    if (inDefaults) m_dragSource = defaults->GetCaretIndex();
    return 0;
  }
  const int source = m_dragSource;
  // Cleared before the move, so a release without a new press in the list passes -1, which
  // MoveListEntry refuses. A plain click is refused too, as source and caret are then the same
  // row.
  m_dragSource = -1;
  zep::dialogs::MoveListEntry(defaults, source, defaults->GetCaretIndex());
  return 0;
}

void CDefaultSoftSynthPage::OnOK() {
  IPlugScan* scan = m_app ? m_app->GetPlugScan() : nullptr;
  auto* defaults = static_cast<CListBox*>(GetDlgItem(kDefaults));
  if (!scan || !defaults) return;
  // Each default is found again by its identity: the scanner's list may have changed since.
  const std::vector<SoftSynthDefault> now = ScannerInstruments(scan);
  std::vector<SoftSynthDefault> list;
  std::vector<int> positions;
  for (int i = 0; i < defaults->GetCount(); ++i) {
    SoftSynthDefault entry = m_entries[defaults->GetItemData(i)];
    // Stays -1 when the fresh scan lacks the instrument; the entry is still written, with its
    // saved name and path.
    entry.index = -1;
    for (const SoftSynthDefault& s : now)
      if (s.uniqueId == entry.uniqueId && s.path == entry.path) {
        // The whole entry is replaced, so name and index are current: an instrument saved at index
        // 4 and now found at 2 is written with 2.
        entry = s;
        break;
      }
    list.push_back(entry);
    positions.push_back(i);
  }
  m_app->SetDefaultSoftSynths(list, positions);
}
