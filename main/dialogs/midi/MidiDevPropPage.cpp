/*
 * Holds helpers shared by the settings pages and the page that chooses MIDI devices, their order
 * and the thru mode. The page lists the program's ports in the user's order and selects those the
 * active song has open. OnOK closes the open ports, applies the SysEx buffers, opens the selected
 * ports, then stores thru settings and order; this sequence matters, as later steps use the open
 * flags and settings left by earlier ones. OnCancel ignores the selection and opens again whatever
 * the port maps flag as open.
 */
#include "main/dialogs/midi/MidiDevPropPage.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "interfaces/EngineCore.h"
#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/midi/MidiSysExPropPage.h"
#include "main/song/PortMap.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/File.h"

namespace {
constexpr UINT IDS_DURING_TRANSPORT = 3033, IDS_FAILED_TO_OPEN_PORT = 4003;

void TellFailedToOpen(const std::string& name) {
  CString text;
  text.Format(IDS_FAILED_TO_OPEN_PORT, name.c_str());
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
}  // namespace

namespace zep::dialogs {

// Asks and tells in one step: while the song runs, the user gets a message and the caller must
// give up its change. `app` must not be null.
BOOL SongIsStopped(ISettingsApp* app) {
  if (!app->IsSongRunning()) return TRUE;
  AfxMessageBox(IDS_DURING_TRANSPORT, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

void BrowseForFolder(CWnd* dialog, UINT edit, CString* folder) {
  char path[MAX_PATH] = {};
  std::strncpy(path, *folder, sizeof path - 1);
  // After a cancelled browse the folder keeps its value, and the edit is simply rewritten with it.
  if (AfxBrowseForFolder(dialog->m_hWnd, "Select Folder", path)) *folder = path;
  dialog->SetDlgItemText(static_cast<int>(edit), *folder);
}

CListBox* ListUnderCursor(CWnd* dialog, std::initializer_list<UINT> ids) {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  for (UINT id : ids) {
    auto* list = static_cast<CListBox*>(dialog->GetDlgItem(static_cast<int>(id)));
    CRect r;
    if (!list) continue;
    list->GetWindowRect(&r);
    // Cursor and window rectangle are both in screen coordinates, so no conversion is needed. The
    // first hit in the order of `ids` wins.
    if (r.PtInRect(cursor)) return list;
  }
  return nullptr;
}

// Moves a row by inserting a copy before row `to` and deleting the original; answers the new
// index, or -1 when nothing was moved. Equal, negative or too large indices are refused.
int MoveListEntry(CListBox* list, int from, int to) {
  if (!list || from < 0 || to < 0 || from == to || from >= list->GetCount() || to >= list->GetCount()) return -1;
  CString text;
  list->GetText(from, text);
  const DWORD_PTR data = list->GetItemData(from);
  const int at = list->InsertString(to, text);
  if (at < 0) return -1;
  // The new row starts without the old one's item data, by which the pages find the device or
  // entry behind a row.
  list->SetItemData(at, data);
  // The copy pushes the original down by one when it went in above it. In A B C D, moving 3 to 1
  // gives A D B C D, so row 4 goes and the result is 1. Moving 0 to 2 gives A B A C D, so row 0
  // goes and the copy ends at 1.
  list->DeleteString(static_cast<UINT>(from >= to ? from + 1 : from));
  const int moved = from >= to ? at : at - 1;
  list->SetCaretIndex(moved);
  return moved;
}

// Takes over a task-allocated string: converts it to the ANSI code page and frees it, even when
// the conversion fails. Null gives an empty string.
std::string TakeTaskText(WCHAR* text) {
  if (!text) return {};
  std::string s;
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The count includes the terminating zero: "abc" needs 4 bytes and is cut back to 3. A count of
  // 1 is an empty text and 0 a failure.
  if (bytes > 1) {
    s.resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_ACP, 0, text, -1, s.data(), bytes, nullptr, nullptr);
    s.resize(static_cast<size_t>(bytes - 1));
  }
  CoTaskMemFree(text);
  return s;
}

void SendSysExBuffers(ISettingsApp* app) {
  IEngineCore* core = app->GetEngineCore();
  if (!core) return;
  const SysExSettings s = app->GetSysExSettings();
  core->SetSysExInputBuffer(s.inBuffer);
  core->SetSysExOutput(s.outBuffer, s.interval);
}

// Leaves the open flags as they are, so the maps still tell which ports were open.
void CloseOpenPorts(ISettingsApp* app) {
  IEngineCore* core = app->GetEngineCore();
  if (!core) return;
  for (bool output : {false, true})
    for (const auto& [key, port] : app->GetMidiPortMap(output)->Ports())
      if (port->m_data.present && port->m_data.open) {
        const INT device = static_cast<INT>(port->m_data.device);
        output ? core->CloseMidiOut(device) : core->CloseMidiIn(device);
      }
}

}  // namespace zep::dialogs

using namespace zep::dialogs;

IMPLEMENT_DYNCREATE(CMidiDevPropPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CMidiDevPropPage, CPropertyPage)
  ON_BN_CLICKED(kThruOff, &CMidiDevPropPage::OnThruOff)
  ON_BN_CLICKED(kThruOn, &CMidiDevPropPage::OnThruOn)
  ON_BN_CLICKED(kThruOffChannelOn, &CMidiDevPropPage::OnThruOffChannel)
  ON_MESSAGE(WM_DRAG_BUTTON, &CMidiDevPropPage::OnDragButton)
END_MESSAGE_MAP()

CMidiDevPropPage::CMidiDevPropPage() : CPropertyPage(IDD) {}
CMidiDevPropPage::CMidiDevPropPage(ISettingsApp* app) : CPropertyPage(IDD), m_app(app) {}

CListBox* CMidiDevPropPage::List(UINT id) const { return static_cast<CListBox*>(GetDlgItem(static_cast<int>(id))); }

void CMidiDevPropPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, kThruOffChannel, m_thruOffChannel);
  DDX_Check(pDX, kThruOffChannelOn, m_thruOffChannelOn);
}

BOOL CMidiDevPropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (m_app && m_app->GetEngineCore() && m_app->HasActiveSong()) {
    m_app->RefreshMidiPorts();
    FillList(true);
    FillList(false);
  }
  const AppThruSettings thru = m_app ? m_app->GetThruSettings() : AppThruSettings{};
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kThruOffSpin))) spin->SetRange32(1, 16);
  // The setting counts channels from 0 and the edit from 1, so 9 is shown as 10. A value outside 0
  // to 15 means no channel is switched off; the edit then shows 1.
  const bool channelOn = thru.channel >= 0 && thru.channel <= 15;
  m_thruOffChannelOn = channelOn ? 1 : 0;
  m_thruOffChannel = channelOn ? static_cast<UINT>(thru.channel + 1) : 1;
  UpdateData(FALSE);
  if (thru.mode == 0) {
    CheckRadioButton(kThruOff, kThruOn, kThruOff);
    CheckDlgButton(kThruOffChannelOn, 0);
    // With thru off the box is shown clear even if a channel is stored, and the member must follow
    // the control.
    m_thruOffChannelOn = 0;
    EnableThruControls(false);
  } else {
    CheckRadioButton(kThruOff, kThruOn, kThruOn);
    CheckDlgButton(kDirectThru, thru.mode == 2 ? 1 : 0);
    OnThruOn();
  }
  return TRUE;
}

void CMidiDevPropPage::FillList(bool output) {
  CListBox* list = List(output ? kOutList : kInList);
  if (!list) return;
  // Keyed by name, because the song's ports and the program's ports are separate objects. Only
  // device ports that are present and open count.
  std::map<std::string, CMidiPort*> songPorts;
  if (CMidiPortMap* map = m_app->GetSongPortMap(output))
    for (const auto& [key, port] : map->Ports())
      if (port->m_data.type == PORT_DEVICE && port->m_data.present && port->m_data.open) songPorts.emplace(port->m_data.name, port);
  CMidiPortMap* ports = m_app->GetMidiPortMap(output);
  // The user's order; ports of one position keep the map's order.
  std::vector<std::pair<int, CMidiPort*>> sorted;
  for (const auto& [key, port] : ports->Ports())
    sorted.emplace_back(m_app->GetPortOrder(output ? 1 : 0, static_cast<int>(port->m_data.device)), port);
  // The sort must be stable, or ports of equal position could change places.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  int widest = 0;
  CClientDC dc(list);
  CFont* font = list->GetFont();
  // Text is measured in the list's own font, otherwise the scroll width below would not fit the
  // names. The old font goes back before the device context ends.
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  for (const auto& [position, port] : sorted) {
    const int at = list->AddString(port->m_data.name.c_str());
    if (at < 0) break;
    // The device number travels with the row when it is dragged; OnOK reads it back to save the
    // order.
    list->SetItemData(at, port->m_data.device);
    widest = std::max(widest, static_cast<int>(dc.GetTextExtent(CString(port->m_data.name.c_str())).cx));
    const auto own = songPorts.find(port->m_data.name);
    if (own == songPorts.end()) continue;
    list->SetSel(at, TRUE);
    // Raises the program's own flag as soon as the page opens, before OK; ReopenDevices later goes
    // by this flag.
    port->m_data.open = 1;
    if (output) m_app->CopyChannelData(*own->second, port);
  }
  if (old) dc.SelectObject(old);
  list->SetHorizontalExtent(widest + 4);
}

void CMidiDevPropPage::EnableThruControls(bool on) {
  for (UINT id : {kThruOffChannelOn, kDirectThru})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(on);
  // The channel edit and spin need both thru on and the box ticked.
  const bool channel = on && IsDlgButtonChecked(kThruOffChannelOn);
  for (UINT id : {kThruOffChannel, kThruOffSpin})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(channel);
}

void CMidiDevPropPage::OnThruOff() { EnableThruControls(false); }
void CMidiDevPropPage::OnThruOn() { EnableThruControls(true); }
void CMidiDevPropPage::OnThruOffChannel() { EnableThruControls(IsDlgButtonChecked(kThruOn) != 0); }

BOOL CMidiDevPropPage::PreTranslateMessage(MSG* pMsg) {
  // Posted rather than handled here, so the list has processed the click and moved its caret
  // before OnDragButton reads it.
  if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP)
    PostMessage(WM_DRAG_BUTTON, pMsg->message == WM_LBUTTONDOWN ? 1 : 2, 0);
  return CPropertyPage::PreTranslateMessage(pMsg);
}

LRESULT CMidiDevPropPage::OnDragButton(WPARAM wParam, LPARAM) {
  if (wParam == 1) {
    if (CListBox* list = zep::dialogs::ListUnderCursor(this, {kOutList, kInList})) {
      m_dragList = list;
      m_dragFrom = list->GetCaretIndex();
    }
    return 0;
  }
  if (wParam != 2 || !m_dragList) return 0;
  CListBox* list = m_dragList;
  const int from = m_dragFrom;
  m_dragList = nullptr;
  m_dragFrom = -1;
  // The target is the caret of the list the drag began in, so an entry cannot cross between inputs
  // and outputs. A plain click gives equal indices and moves nothing.
  zep::dialogs::MoveListEntry(list, from, list->GetCaretIndex());
  return 0;
}

void CMidiDevPropPage::OpenSelected(bool output) {
  IEngineCore* core = m_app->GetEngineCore();
  CListBox* list = List(output ? kOutList : kInList);
  std::vector<std::string> names;
  for (int i = 0; list && i < list->GetCount(); ++i)
    if (list->GetSel(i) > 0) {
      CString t;
      list->GetText(i, t);
      names.emplace_back(static_cast<LPCTSTR>(t));
    }
  for (const auto& [key, port] : m_app->GetMidiPortMap(output)->Ports()) {
    // Each flag is cleared first and set again only after a successful open, so an unselected or
    // failing port ends up marked closed.
    port->m_data.open = 0;
    const std::string& name = port->m_data.name;
    // Rows are matched to ports by name without regard to case; ports sharing a selected name are
    // all opened.
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return strcasecmp(n.c_str(), name.c_str()) == 0; }))
      continue;
    const INT device = static_cast<INT>(port->m_data.device);
    if (FAILED(output ? core->OpenMidiOut(device) : core->OpenMidiIn(device))) {
      TellFailedToOpen(name);
      continue;
    }
    port->m_data.open = 1;
    if (!output) m_app->OnMidiInputOpened(device);
  }
}

void CMidiDevPropPage::GiveSongSettings() {
  if (!m_app->HasActiveSong()) return;
  m_app->SongSetThruSettings(m_app->GetThruSettings());
  m_app->SongSetSyncSettings(m_app->GetSyncSettings());
}

void CMidiDevPropPage::OnOK() {
  // The exchange has to succeed before any port is touched; a refused entry leaves the devices as
  // they were.
  if (!m_app || !m_app->GetEngineCore() || !UpdateData(TRUE) || !m_app->HasActiveSong()) return;
  if (!SongIsStopped(m_app)) return;
  CloseOpenPorts(m_app);
  // The SysEx page has controls to read only once its window exists. It goes before
  // SendSysExBuffers, which takes the buffer sizes from the app's settings.
  if (m_sysExPage && m_sysExPage->m_hWnd) m_sysExPage->ApplySettings();
  SendSysExBuffers(m_app);
  OpenSelected(false);
  OpenSelected(true);
  AppThruSettings thru = m_app->GetThruSettings();
  // Mode 0 is thru off, 2 is direct thru and 1 is thru on without the direct box.
  thru.mode = IsDlgButtonChecked(kThruOff) ? 0 : IsDlgButtonChecked(kDirectThru) ? 2 : 1;
  const UINT channel = std::clamp<UINT>(m_thruOffChannel, 1, 16);
  // Back to counting from 0: a ticked box with 10 stores 9, a clear box stores -1. OnInitDialog
  // reads it the same way.
  thru.channel = m_thruOffChannelOn ? static_cast<int>(channel) - 1 : -1;
  m_app->SetThruSettings(thru);
  m_app->UpdateSongPortMaps();
  // Must follow SetThruSettings, because it passes on what the app holds at that moment.
  GiveSongSettings();
  for (auto [id, direction] : {std::pair<UINT, int>{kInList, 0}, {kOutList, 1}}) {
    CListBox* list = List(id);
    std::vector<int> devices;
    // The row order is the port order: rows with devices 2, 0, 1 are saved as that sequence.
    // Directions 0 and 1 match those FillList asks for.
    for (int i = 0; list && i < list->GetCount(); ++i) devices.push_back(static_cast<int>(list->GetItemData(i)));
    m_app->SetPortOrder(direction, devices.data(), static_cast<int>(devices.size()));
  }
}

void CMidiDevPropPage::OnCancel() {
  if (!m_app) return;
  ReopenDevices();
  GiveSongSettings();
}

void CMidiDevPropPage::ReopenDevices() {
  IEngineCore* core = m_app ? m_app->GetEngineCore() : nullptr;
  if (!core) return;
  SendSysExBuffers(m_app);
  bool failed = false;
  for (bool output : {false, true})
    for (const auto& [key, port] : m_app->GetMidiPortMap(output)->Ports()) {
      if (!port->m_data.present || !port->m_data.open) continue;
      const INT device = static_cast<INT>(port->m_data.device);
      if (FAILED(output ? core->OpenMidiOut(device) : core->OpenMidiIn(device))) {
        // Clearing the flag keeps the map true to the devices. The loop goes on, so one failing
        // port does not keep the others closed.
        port->m_data.open = 0;
        failed = true;
        TellFailedToOpen(port->m_data.name);
      } else if (!output) {
        m_app->OnMidiInputOpened(device);
      }
    }
  // Once after the loop, and only if some flag changed.
  if (failed) m_app->UpdateSongPortMaps();
}
