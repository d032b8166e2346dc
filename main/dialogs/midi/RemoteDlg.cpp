/*
 * Edits the remote control set-up in one of three modes: off, Standard, which ties commands to
 * controller numbers, and K4D, which pairs up to four inputs with as many outputs. Each of the
 * last two has a fixed-length byte record that OnInitDialog loads or replaces by a default, the
 * controls show, and OnOK writes back for the chosen mode. Standard edits go into m_standard as
 * the user moves between commands, while the K4D record is built anew on OK. Mouse messages are
 * posted back to the dialog to reorder the K4D lists.
 */
#include "main/dialogs/midi/RemoteDlg.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "interfaces/EngineCore.h"
#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/com/Com.h"

namespace {
constexpr UINT IDS_UP_TO_DEVICES = 3050, IDS_SAME_DEVICE_NUMBERS = 3051;
constexpr int kStandardLength = 268, kK4DLength = 56, kMaxK4DPorts = 4;
// Byte offsets in the Standard record: three ints, then 16-bit entries from 12 on, so entry 3 is
// at 18.
constexpr int kEnabledAt = 0, kPortAt = 4, kChannelAt = 8, kEntriesAt = 12;
// Byte offsets in the K4D record: four input keys, four output keys, two ints and a 16-byte GUID,
// 40 + 16 = 56 in all.
constexpr int kInKeysAt = 0, kOutKeysAt = 16, kMainAt = 32, kTimeOutAt = 36, kEditorAt = 40;
constexpr UINT kStandardControls[] = {1074, 1075, 1076, 1077, 1078, 1003, 1059, 1025, 1041, 1026, 1042, 1055, 1060};
constexpr UINT kK4DControls[] = {1105, 1106, 1107, 1108, 1109, 1004, 1005, 1067, 1027, 1043, 1068};

// Copied bytewise, so the offset needs no alignment. Nothing checks the range: the record must
// have its full length.
int GetInt(const std::vector<BYTE>& r, int at) {
  int v;
  std::memcpy(&v, r.data() + at, sizeof v);
  return v;
}
void PutInt(std::vector<BYTE>& r, int at, int v) { std::memcpy(r.data() + at, &v, sizeof v); }
WORD GetEntry(const std::vector<BYTE>& r, int i) {
  WORD v;
  std::memcpy(&v, r.data() + kEntriesAt + 2 * i, sizeof v);
  return v;
}
void PutEntry(std::vector<BYTE>& r, int i, WORD v) { std::memcpy(r.data() + kEntriesAt + 2 * i, &v, sizeof v); }
// Text that does not parse gives a zero GUID. Widening character by character suits plain ASCII
// only.
GUID ParseClsid(const std::string& text) {
  GUID g{};
  std::u16string wide(text.begin(), text.end());
  if (FAILED(CLSIDFromString(wide.data(), &g))) g = GUID{};
  return g;
}
CComboBox* Combo(CWnd* d, UINT id) { return static_cast<CComboBox*>(d->GetDlgItem(static_cast<int>(id))); }
CListBox* List(CWnd* d, UINT id) { return static_cast<CListBox*>(d->GetDlgItem(static_cast<int>(id))); }
constexpr UINT kK4DDragStep = WM_USER + 80;
constexpr int kK4DMode = 2;
// Does nothing without a core or when it lacks the interface; the reference from QueryInterface is
// released here.
void TellSync(IEngineCore* core, int device, int value) {
  void* p = nullptr;
  if (!core || FAILED(core->QueryInterface(IID_IEngineSync, &p)) || !p) return;
  static_cast<IEngineSync*>(p)->SetInputPortOption(0, device, value);
  static_cast<IEngineSync*>(p)->Release();
}
}  // namespace

const char* const CRemoteDlg::kCommandNames[kCommandCount] = {
    "Remote On/Off", "Metoronome On/Off", "Loop On/Off", "Rec On/Off", "Top", "Play", "Stop", "Forward",
    "Rewind", "End", "Select Track Up", "Select Track Down"};

// An entry holds the controller in its low byte and the value in its high byte: 114 with 127 is
// 0x7F72. Controller 255 means none is assigned.
std::vector<BYTE> CRemoteDlg::DefaultStandardRecord() {
  std::vector<BYTE> r(kStandardLength, 0);
  PutInt(r, kEnabledAt, 1);
  const int controls[kCommandCount] = {255, 255, 255, 114, 115, 119, 118, 117, 116, 255, 255, 255};
  for (int i = 0; i < kCommandCount; ++i) PutEntry(r, i, static_cast<WORD>(controls[i] | (127 << 8)));
  return r;
}

// -1 marks a free slot. The eight slots are the inputs and outputs together, which lie next to
// each other.
std::vector<BYTE> CRemoteDlg::EmptyK4DRecord() {
  std::vector<BYTE> r(kK4DLength, 0);
  for (int i = 0; i < 2 * kMaxK4DPorts; ++i) PutInt(r, kInKeysAt + 4 * i, -1);
  return r;
}

BEGIN_MESSAGE_MAP(CRemoteDlg, CDialog)
  ON_CBN_SELCHANGE(kMode, &CRemoteDlg::OnModeChange)
  ON_LBN_SELCHANGE(kCommands, &CRemoteDlg::OnCommandChange)
  ON_EN_CHANGE(kControl, &CRemoteDlg::OnControlChange)
  ON_MESSAGE(kK4DDragStep, &CRemoteDlg::OnK4DDrag)
END_MESSAGE_MAP()

CRemoteDlg::CRemoteDlg(ISettingsApp* app, CWnd* parent) : CDialog(IDD, parent), m_app(app) {}

BOOL CRemoteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The controller spin goes to 128, one past the last controller, and OnControlChange turns that
  // into "---".
  for (auto [id, high] : {std::pair<UINT, int>{kControlSpin, 128}, {kValueSpin, 127}, {kTimeOutSpin, 5000}})
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(id)))) spin->SetRange32(0, high);
  m_mode = 0;
  m_app->GetRemoteSetup(0, &m_mode, nullptr);
  // A record of another length is replaced, because the offsets are read without a range check.
  if (!m_app->GetRemoteSetup(1, nullptr, &m_standard) || m_standard.size() != kStandardLength) m_standard = DefaultStandardRecord();
  // With none stored the surface starts from a set-up without ports, so that OK can keep one.
  if (!m_app->GetRemoteSetup(2, nullptr, &m_k4d) || m_k4d.size() != kK4DLength) m_k4d = EmptyK4DRecord();

  const std::vector<OpenPort> inputs = m_app->GetOpenPortList(false);
  if (CComboBox* in = Combo(this, kInput)) {
    // "---" carries key -1. It stays selected when the stored port is not among the open ones.
    in->SetItemData(in->AddString("---"), static_cast<DWORD_PTR>(-1));
    int selected = 0;
    for (const OpenPort& port : inputs) {
      const int at = in->AddString(port.name.c_str());
      in->SetItemData(at, static_cast<DWORD_PTR>(port.key));
      if (port.key == GetInt(m_standard, kPortAt)) selected = at;
    }
    in->SetCurSel(selected);
  }
  // Inputs take keys 0 to 3 and outputs 4 to 7, which relies on the output keys following the
  // input keys in the record.
  int keys[2 * kMaxK4DPorts];
  for (int i = 0; i < 2 * kMaxK4DPorts; ++i) keys[i] = GetInt(m_k4d, kInKeysAt + 4 * i);
  FillK4DList(kK4DInputs, false, keys);
  FillK4DList(kK4DOutputs, true, keys + kMaxK4DPorts);
  if (CComboBox* main = Combo(this, kMainPort)) {
    for (const char* n : {"1", "2", "3", "4"}) main->AddString(n);
    main->SetCurSel(std::clamp(GetInt(m_k4d, kMainAt), 0, 3));
  }
  SetDlgItemInt(kTimeOut, static_cast<UINT>(std::clamp(GetInt(m_k4d, kTimeOutAt), 0, 5000)));
  if (CComboBox* editor = Combo(this, kEditor)) {
    // Item data is the position in m_editors plus one, leaving 0 for no editor.
    editor->SetItemData(editor->AddString("---"), 0);
    editor->SetCurSel(0);
    GUID stored;
    std::memcpy(&stored, m_k4d.data() + kEditorAt, sizeof stored);
    const GUID none{};
    for (const auto& [clsid, name] : m_app->GetRemoteEditors()) {
      m_editors.push_back(ParseClsid(clsid));
      const int at = editor->AddString(name.c_str());
      editor->SetItemData(at, m_editors.size());
      // A zero GUID means no editor was stored, so it must not match an entry whose text failed to
      // parse.
      if (std::memcmp(&m_editors.back(), &stored, sizeof stored) == 0 && std::memcmp(&stored, &none, sizeof none) != 0)
        editor->SetCurSel(at);
    }
  }
  if (CComboBox* ch = Combo(this, kChannel)) {
    for (int i = 1; i <= 16; ++i) {
      CString t;
      t.Format("%d", i);
      ch->AddString(t);
    }
    ch->SetCurSel(std::clamp(GetInt(m_standard, kChannelAt), 0, 15));
  }
  CheckDlgButton(kDisable, GetInt(m_standard, kEnabledAt) ? 0 : 1);
  if (CListBox* commands = List(this, kCommands)) {
    for (const char* name : kCommandNames) commands->AddString(name);
    commands->SetCurSel(0);
  }
  m_shownCommand = 0;
  ShowCommand(0);
  if (CComboBox* mode = Combo(this, kMode)) {
    for (const char* n : {"Off", "Standard", "K4D"}) mode->AddString(n);
    mode->SetCurSel(std::clamp(m_mode, 0, 2));
  }
  // Must come after the mode is selected, since it reads the combo box.
  ShowGroups();
  return TRUE;
}

// Stored ports come first in their stored order, then the other open ones. With stored keys 5 and
// 7, and 7 (A) and 9 (B) open, the list reads "1:---", "2:A" selected, "3:B". A stored port that
// is not open stays unselected, so OK drops it unless the user selects it.
void CRemoteDlg::FillK4DList(UINT id, bool output, const int* storedKeys) {
  CListBox* list = List(this, id);
  if (!list) return;
  const std::vector<OpenPort> ports = m_app->GetOpenPortList(output);
  std::vector<int> listed;
  int n = 0;
  for (int i = 0; i < kMaxK4DPorts; ++i) {
    const int key = storedKeys[i];
    if (key == -1) continue;
    std::string name = "---";
    bool open = false;
    for (const OpenPort& p : ports)
      if (p.key == key) {
        name = p.name;
        open = true;
      }
    CString text;
    text.Format("%d:%s", ++n, name.c_str());
    const int at = list->AddString(text);
    list->SetItemData(at, static_cast<DWORD_PTR>(key));
    if (open) list->SetSel(at, TRUE);
    listed.push_back(key);
  }
  for (const OpenPort& p : ports) {
    if (std::find(listed.begin(), listed.end(), p.key) != listed.end()) continue;
    CString text;
    text.Format("%d:%s", ++n, p.name.c_str());
    list->SetItemData(list->AddString(text), static_cast<DWORD_PTR>(p.key));
  }
}

// With Off, or no selection, both groups are hidden.
void CRemoteDlg::ShowGroups() {
  const int mode = Combo(this, kMode) ? Combo(this, kMode)->GetCurSel() : 0;
  for (UINT id : kStandardControls)
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(mode == 1 ? SW_SHOW : SW_HIDE);
  for (UINT id : kK4DControls)
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(mode == 2 ? SW_SHOW : SW_HIDE);
}

void CRemoteDlg::OnModeChange() { ShowGroups(); }

// Entry 0x4072 shows controller 114 and value 64. With the top bit set the value shows as 127.
void CRemoteDlg::ShowCommand(int index) {
  const WORD entry = GetEntry(m_standard, index);
  const int control = entry & 0xFF;
  if (control == 255) SetDlgItemText(kControl, "---");
  else SetDlgItemInt(kControl, static_cast<UINT>(control));
  SetDlgItemInt(kValue, (entry & 0x8000) ? 127u : static_cast<UINT>(entry >> 8));
}

// The inverse of ShowCommand. Clamping the value to 127 keeps the entry's top bit clear.
void CRemoteDlg::StoreCommand(int index) {
  CString text;
  GetDlgItemText(kControl, text);
  const int control = text == "---" ? 255 : static_cast<int>(std::strtoul(text, nullptr, 10) % 256);
  const int value = std::clamp(static_cast<int>(GetDlgItemInt(kValue)), 0, 127);
  PutEntry(m_standard, index, static_cast<WORD>(control | (value << 8)));
}

void CRemoteDlg::OnCommandChange() {
  // The list has already moved on, so the fields are stored under the command they were showing
  // before they are overwritten.
  StoreCommand(m_shownCommand);
  const int now = List(this, kCommands)->GetCurSel();
  m_shownCommand = now >= 0 ? now : 0;
  ShowCommand(m_shownCommand);
}

void CRemoteDlg::OnControlChange() {
  CString text;
  GetDlgItemText(kControl, text);
  // Setting the text raises this notification again; the "---" test ends it there.
  if (text != "---" && std::strtoul(text, nullptr, 10) > 127) SetDlgItemText(kControl, "---");
}

void CRemoteDlg::OnOK() {
  const int timeOut = static_cast<int>(GetDlgItemInt(kTimeOut));
  // Checked in every mode; a return here leaves the dialog open.
  if (timeOut < 0 || timeOut > 5000) return;
  // Begins with all open inputs. Those chosen for K4D are taken out below, and what is left is
  // told 1 at the end.
  std::map<int, int> openInputs;  // key -> device
  for (const OpenPort& p : m_app->GetOpenPortList(false)) openInputs[p.key] = p.device;
  IEngineCore* core = m_app->GetEngineCore();
  const int mode = Combo(this, kMode) ? Combo(this, kMode)->GetCurSel() : 0;
  // Stays empty when the mode is Off.
  std::vector<BYTE> record;
  if (mode == 1) {
    // The command on show may hold edits that no selection change has stored yet.
    StoreCommand(m_shownCommand);
    PutInt(m_standard, kEnabledAt, IsDlgButtonChecked(kDisable) ? 0 : 1);
    PutInt(m_standard, kChannelAt, std::max(0, Combo(this, kChannel)->GetCurSel()));
    if (const int at = Combo(this, kInput)->GetCurSel(); at >= 0)
      PutInt(m_standard, kPortAt, static_cast<int>(Combo(this, kInput)->GetItemData(at)));
    record = m_standard;
  } else if (mode == 2) {
    CListBox* ins = List(this, kK4DInputs);
    CListBox* outs = List(this, kK4DOutputs);
    const int inCount = ins->GetSelCount(), outCount = outs->GetSelCount();
    // Both count checks come before any port is told or record changed, so a refusal has no
    // effect. Zero inputs with zero outputs pass.
    if (inCount > kMaxK4DPorts || outCount > kMaxK4DPorts) {
      CString text;
      text.Format(IDS_UP_TO_DEVICES, kMaxK4DPorts);
      AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if (inCount != outCount) {
      AfxMessageBox(IDS_SAME_DEVICE_NUMBERS, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    // Starting empty leaves unused slots at -1 and the editor at zero when none is chosen.
    std::vector<BYTE> k4d = EmptyK4DRecord();
    for (auto [list, at, input] : {std::tuple<CListBox*, int, bool>{ins, kInKeysAt, true}, {outs, kOutKeysAt, false}}) {
      int n = 0;
      for (int i = 0; i < list->GetCount(); ++i) {
        if (list->GetSel(i) <= 0) continue;
        const int key = static_cast<int>(list->GetItemData(i));
        // Selected entries fill the slots from the top of the list, so dragging decides the slot:
        // the second selected output goes to 16 + 4 = 20.
        PutInt(k4d, at + 4 * n++, key);
        if (!input) continue;
        // A selected port that is not open is still recorded, but there is no device to tell.
        if (const auto open = openInputs.find(key); open != openInputs.end()) {
          TellSync(core, open->second, 0);
          openInputs.erase(open);
        }
      }
    }
    PutInt(k4d, kMainAt, std::max(0, Combo(this, kMainPort)->GetCurSel()));
    PutInt(k4d, kTimeOutAt, timeOut);
    CComboBox* editor = Combo(this, kEditor);
    const int chosen = editor->GetCurSel();
    const size_t entry = chosen > 0 ? editor->GetItemData(chosen) : 0;
    // Undoes the plus one of OnInitDialog; 0 leaves the editor unset.
    if (entry > 0 && entry <= m_editors.size()) std::memcpy(k4d.data() + kEditorAt, &m_editors[entry - 1], sizeof(GUID));
    m_k4d = k4d;
    record = k4d;
  }
  m_app->SetRemoteSetup(mode, record);
  // In Off and Standard nothing was taken out, so every open input gets 1.
  for (const auto& [key, device] : openInputs) TellSync(core, device, 1);
  EndDialog(IDOK);
}

INT_PTR RunRemoteDlg(ISettingsApp* app, CWnd* parent) {
  // Comes before the dialog is built so that its template is found in this library.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CRemoteDlg dialog(app, parent);
  const INT_PTR result = dialog.DoModal();
  return result;
}

BOOL CRemoteDlg::PreTranslateMessage(MSG* msg) {
  // Posted, so the list has moved its caret to the pressed or released entry first.
  if (msg && (msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP))
    PostMessage(kK4DDragStep, msg->message == WM_LBUTTONDOWN ? 1 : 2, 0);
  return CDialog::PreTranslateMessage(msg);
}

// A press remembers the list and entry, and a release moves that entry to the caret's new place.
// Outside K4D mode the pending drag is dropped.
LRESULT CRemoteDlg::OnK4DDrag(WPARAM step, LPARAM) {
  CComboBox* mode = Combo(this, kMode);
  if (!mode || mode->GetCurSel() != kK4DMode) {
    m_dragList = nullptr;
    return 0;
  }
  if (step == 1) {
    m_dragList = zep::dialogs::ListUnderCursor(this, {kK4DOutputs, kK4DInputs});
    m_dragFrom = m_dragList ? m_dragList->GetCaretIndex() : -1;
    return 0;
  }
  CListBox* list = m_dragList;
  // Cleared before the move, so a second release without a press does nothing.
  m_dragList = nullptr;
  if (!list || zep::dialogs::MoveListEntry(list, m_dragFrom, list->GetCaretIndex()) < 0) return 0;
  // The entries take their new positions as numbers, keeping their names and keys, unselected.
  for (int i = 0; i < list->GetCount(); ++i) {
    CString text;
    list->GetText(i, text);
    const std::string old = static_cast<LPCTSTR>(text);
    // Only the text up to the first colon is the number, so a name may hold colons: "2:A:B" in
    // first place becomes "1:A:B".
    const size_t colon = old.find(':');
    text.Format("%d:%s", i + 1, colon == std::string::npos ? old.c_str() : old.c_str() + colon + 1);
    // A list box cannot change an entry's text, so the entry is deleted and inserted again; its
    // key is read first because deleting discards it.
    const DWORD_PTR key = list->GetItemData(i);
    list->DeleteString(static_cast<UINT>(i));
    list->InsertString(i, text);
    list->SetItemData(i, key);
  }
  return 0;
}
