/*
 * Runs the mixer's dialogs: the time and track of an insertion, the settings, a setup of five
 * knobs, the deletion of setups, and the choice of a voice that can be heard. The dialogs work on
 * copies and leave their results in members, so a caller reads those after OK; auditioned voices,
 * notes and the click monitor's state go to the document at once. Devices, control changes and
 * voice names come from a database opened through the document, and whoever opens it releases it.
 * Text the document returns belongs to the receiver and is freed once copied. Several dialogs
 * raise a flag while they fill their own edits, because the edits report those changes like typed
 * ones.
 */
#include "plugins/partblend/ui/MixDialogs.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/Messages.h"
#include "platform/com/Com.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "framework/doc/EntryDatabase.h"
#include "framework/doc/Lists.h"
#include "interfaces/Database.h"
#include "interfaces/MPTypes.h"
#include "plugins/partblend/doc/MixerState.h"
#include "plugins/partblend/doc/ParamSets.h"
#include "plugins/partblend/doc/PartBlendIds.h"

namespace {
// The handlers subtract the first identifier of a row to get the field: 0 measure, 1 beat, 2
// clock. kClock gives 5153 - 5151 = 2, and the spin 5155 gives 1, so both rows must stay
// consecutive and in the same order.
constexpr UINT kMeasure = 5151, kBeat = 5152, kClock = 5153, kMeasureSpin = 5154, kClockSpin = 5156, kTrack = 5157;
constexpr UINT kZv = 5131, kGm = 5132, kOffset = 5133, kNormal = 5134, kZvType = 5135, kGmType = 5143,
               kRotate = 5136, kDrag = 5137, kInterval = 5138, kIntervalSpin = 5139, kTransmit = 5140,
               kTransmitSpin = 5141, kDefaultSize = 8057, kLastSize = 8058;

// Copies a string from the COM task allocator and frees it, so the pointer is dead after the call.
// Null gives an empty string, and CoTaskMemFree accepts null.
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

// Shows the time first, then fills the track combo and takes its first entry as the track, so that
// OK without touching the combo still gives a listed track.
BOOL CInsertParamDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tracks.SubclassDlgItem(kTrack, this);
  ShowTime();
  MIXTRACKENTRY* list = nullptr;
  int count = 0;
  if (m_document && SUCCEEDED(m_document->GetTrackList(&list, &count))) {
    for (int i = 0; i < count; ++i) {
      // The item data goes to the position AddString returns, not to i, since a sorted combo may
      // place the entry elsewhere.
      const int item = m_tracks.AddString(Take(list[i].text));
      m_tracks.SetItemData(item, static_cast<DWORD_PTR>(list[i].trackNumber));
    }
    // Take has freed the strings one by one; the array that held them is a separate block.
    CoTaskMemFree(list);
  }
  // Windows sends no CBN_SELCHANGE for a selection set by code, so OnTrackChange does not run here
  // and m_track is set by hand.
  if (m_tracks.GetCount() > 0) {
    m_tracks.SetCurSel(0);
    m_track = static_cast<int>(m_tracks.GetItemData(0));
  }
  return TRUE;
}

// Writes m_time into the three edits in the document's format. When the document cannot format it,
// the edits keep what they show.
void CInsertParamDlg::ShowTime() {
  WCHAR *measure = nullptr, *beat = nullptr, *clock = nullptr;
  if (!m_document || FAILED(m_document->FormatInsertTime(m_time, &measure, &beat, &clock))) return;
  // Setting an edit's text sends EN_CHANGE before the call returns. Without the flag OnFieldChange
  // would parse the fields back into m_time while the others still show the old time.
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

// Runs at each change of an edit's text and leaves the edits alone, so the user's typing is not
// reformatted under the caret.
void CInsertParamDlg::OnFieldChange(UINT id) {
  if (m_filling || !m_document || !GetDlgItem(static_cast<int>(id))) return;
  CString text;
  GetDlgItemText(static_cast<int>(id), text);
  // The document gets the old time, one field's number and the field's index, and writes the new
  // time back to m_time. Empty text counts as 0.
  m_document->SetInsertTimeField(m_time, std::atoi(text), static_cast<int>(id - kMeasure), &m_time);
}

// Unlike typing, a spin step rewrites all three fields from the new m_time. The result 0 lets the
// spin control go on with its own change of position.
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

// Shows m_settings, which the caller fills before the dialog opens.
BOOL CMixSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const MIXSETTINGS& s = m_settings;
  CheckDlgButton(kZv, s.zvSystemOn ? 1 : 0);
  CheckDlgButton(kGm, s.gmSystemOn ? 1 : 0);
  CheckDlgButton(kOffset, s.insertDifferences ? 1 : 0);
  // Within each group exactly one button is on. The normal type takes any value other than 1 and
  // 2, so a stored 7 shows as normal and OK then saves 0.
  const struct {
    UINT id;
    bool on;
  } radios[] = {{kNormal, s.differenceType != 1 && s.differenceType != 2}, {kZvType, s.differenceType == 1},
                {kGmType, s.differenceType == 2},  {kRotate, !s.knobOperation},
                {kDrag, s.knobOperation != 0},      {kDefaultSize, !s.windowSizeMode},
                {kLastSize, s.windowSizeMode != 0}};
  for (const auto& r : radios) CheckDlgButton(static_cast<int>(r.id), r.on ? 1 : 0);
  // TRUE writes the number with its sign, so the cast to UINT does no harm: -5 is shown as -5.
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

// The type buttons can be used only while differences are inserted. Disabling them does not clear
// the choice, so OnOK still stores the type that was checked.
void CMixSettingDlg::EnableOffsetTypes() {
  const BOOL on = IsDlgButtonChecked(kOffset) != 0;
  for (UINT id : {kNormal, kZvType, kGmType})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(on);
}

void CMixSettingDlg::OnInsertOffset() { EnableOffsetTypes(); }

// The number edits take any integer; only their spins stop at a limit.
void CMixSettingDlg::OnOK() {
  // m_settings changes only here, so Cancel leaves the caller's values as they were. Text without
  // a leading number is stored as 0.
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

// ---------------------------------------------------------------- the database's devices

IDatabaseManager* OpenMixDatabase(IPartBlendDoc* document) {
  // Returns the document's database with a reference the caller must release, or null when there
  // is no document, the document gives none, or the object lacks the interface.
  if (!document) return nullptr;
  IUnknown* unknown = nullptr;
  int ok = 0;
  if (FAILED(document->GetEntryDatabase(&unknown, &ok)) || !ok || !unknown) return nullptr;
  IDatabaseManager* database = nullptr;
  unknown->QueryInterface(IID_IDatabaseManager, reinterpret_cast<void**>(&database));
  // QueryInterface took a reference of its own for the result, so the first one is given back
  // whether or not it succeeded.
  unknown->Release();
  return database;
}

namespace {
// Each result record of the database's query, its attached object released first; FALSE when
// the query is refused.
template <class Visit>
BOOL WalkDatabaseQuery(IDatabaseManager* database, DatabaseRequest request, Visit visit) {
  // The visitor runs once per record, in the list's order. It must not use record.event.attach,
  // which is released by then though the pointer is still in the record. A failing GetNext ends
  // the walk early, and the result is still TRUE.
  IDatabaseRecordEnum* list = nullptr;
  if (!database || FAILED(database->EnumControllers(&request, &list)) || !list) return FALSE;
  POSITION pos = nullptr;
  if (SUCCEEDED(list->GetHeadPosition(&pos)))
    while (pos) {
      DatabaseRequest record{};
      if (FAILED(list->GetNext(&pos, &record))) break;
      if (record.event.attach) record.event.attach->Release();
      visit(record);
    }
  list->Release();
  return TRUE;
}
}  // namespace

// The list is emptied first, so a refused query leaves no old devices behind. TRUE with an empty
// list means the query ran and found nothing.
BOOL LoadMixDevices(IDatabaseManager* database, std::vector<MixDevice>* devices) {
  devices->clear();
  DatabaseRequest request{};
  request.flags = DBREQ_TONEGENERATORS;
  return WalkDatabaseQuery(database, request, [&](const DatabaseRequest& record) {
    MixDevice d;
    d.name = record.name ? CString(record.name) : CString();
    // The device's identifier is kept as raw bytes; CPackedVoiceDlg compares them with the
    // channel's device, and later queries send them back.
    std::memcpy(d.key, &record.device, sizeof d.key);
    devices->push_back(d);
  });
}

// Items are numbered from 1 because TrackPopupMenu returns 0 when the menu is dismissed: the
// device at index 2 is item 3. `current` counts the same way, with 0 for no default item. The
// caller destroys the menu.
void BuildMixDeviceMenu(CMenu& menu, const std::vector<MixDevice>& devices, int current) {
  menu.CreatePopupMenu();
  for (size_t i = 0; i < devices.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    menu.AppendMenu(MF_STRING | (MixMenuStartsColumn(number) ? MF_MENUBARBREAK : 0), static_cast<UINT_PTR>(number),
                    devices[i].name);
  }
  if (current > 0) menu.SetDefaultItem(static_cast<UINT>(current));
}

// ---------------------------------------------------------------- set dialogs

namespace {
// Knob k's controls are found by adding k, from 0 to 4, to the first identifier of a block. The
// blocks touch: the numbers take 8047 to 8051 and their spins start at 8052, so no block can grow
// in place.
constexpr UINT kSetName = 5161, kDevice = 5162, kFirstName = 5163, kFirstNumber = 8047, kFirstNumberSpin = 8052,
               kSetList = 5176, kSetDelete = 5177;

// The fallback is used when the string resource cannot be loaded.
CString LoadText(UINT id, LPCSTR fallback) {
  CString text;
  if (!text.LoadString(id)) text = fallback;
  return text;
}
}  // namespace

constexpr UINT kDeviceGroup = 8045, kFirstList = 5168, kControlList = 8046, kNameLimit = 64;

BEGIN_MESSAGE_MAP(CParamSetupDlg, CDialog)
  ON_BN_CLICKED(kDevice, &CParamSetupDlg::OnDevice)
  ON_CONTROL_RANGE(BN_CLICKED, kFirstList, kFirstList + 4, &CParamSetupDlg::OnList)
END_MESSAGE_MAP()

CParamSetupDlg::CParamSetupDlg(IPartBlendDoc* document, CWnd* parent)
    : CDialog(partblend::kSetupDialog, parent), m_document(document) {}

CParamSetupDlg::~CParamSetupDlg() {
  if (m_database) m_database->Release();
}

// The base call first writes m_numberFields into the number edits through DoDataExchange;
// ShowEntries puts the loaded set's numbers over them afterwards.
BOOL CParamSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  MIXSETREC set{};
  if (m_document) {
    for (UINT id = kFirstName; id < kFirstName + 5; ++id)
      if (auto* edit = static_cast<CEdit*>(GetDlgItem(static_cast<int>(id)))) edit->LimitText(kNameLimit);
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(kSetName))) edit->LimitText(kNameLimit);
    m_database = OpenMixDatabase(m_document);
    if (m_database) LoadMixDevices(m_database, &m_devices);
    // The device button and the five list buttons depend on the database, so they are off when it
    // could not be opened. Names and numbers can still be edited.
    for (UINT id : {kDevice, kDeviceGroup, kFirstList, kFirstList + 1, kFirstList + 2, kFirstList + 3, kFirstList + 4})
      if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(m_database != nullptr);
  }
  if (m_document && SUCCEEDED(m_document->GetCurrentParamSet(&set))) {
    m_name = Take(set.name);
    m_device = Take(set.deviceName);
    for (int k = 0; k < 5; ++k) {
      m_types[k] = Take(set.knobs[k].typeText);
      m_names[k] = Take(set.knobs[k].name);
      m_kinds[k] = set.knobs[k].kind;
      m_numbers[k] = set.knobs[k].first;
      m_seconds[k] = set.knobs[k].second;
    }
  }
  ShowEntries();
  return TRUE;
}

// Copies the members into the controls and overwrites what was typed, so a caller that wants to
// keep typed text runs ReadFields first, as OnList does.
void CParamSetupDlg::ShowEntries() {
  SetDlgItemText(kSetName, m_name);
  SetDlgItemText(kDevice, m_device);
  // A single entry, one step from second 0 on, keeps the spin from speeding up while its arrow is
  // held.
  static const UDACCEL kStep = {0, 1};
  for (int k = 0; k < 5; ++k) {
    SetDlgItemText(static_cast<int>(kFirstName) + k, m_names[k]);
    // A number is written only for a knob of type CC; for the others this line leaves the edit as
    // it is.
    if (m_types[k] == CString("CC")) SetDlgItemInt(static_cast<int>(kFirstNumber) + k, m_numbers[k], FALSE);
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(kFirstNumberSpin) + k))) {
      spin->SetRange32(0, 127);
      spin->SetAccel(1, &kStep);
      spin->SetPos(m_numbers[k]);
    }
  }
}

// Covers only the five numbers; the names are read in ReadFields. Each range check directly
// follows its own exchange, because MFC puts the focus back on the control exchanged last when a
// check fails.
void CParamSetupDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  for (int k = 0; k < 5; ++k) {
    DDX_Text(dx, static_cast<int>(kFirstNumber) + k, m_numberFields[k]);
    DDV_MinMaxInt(dx, m_numberFields[k], 0, 127);
  }
}

// Numbers are checked before anything is copied. A number outside 0 to 127 brings up MFC's message
// and FALSE, with the names and m_numbers unchanged.
BOOL CParamSetupDlg::ReadFields() {
  if (!UpdateData(TRUE)) return FALSE;
  GetDlgItemText(kSetName, m_name);
  for (int k = 0; k < 5; ++k) {
    GetDlgItemText(static_cast<int>(kFirstName) + k, m_names[k]);
    // The range check has passed, so the value fits a BYTE.
    m_numbers[k] = static_cast<BYTE>(m_numberFields[k]);
  }
  return TRUE;
}

// Finds the set's device by name. A match at index 3 makes item 4 the default; a name the database
// does not list gives 0 and no default.
void CParamSetupDlg::BuildDeviceMenu(CMenu& menu) const {
  const auto at = std::find_if(m_devices.begin(), m_devices.end(), [&](const MixDevice& d) { return d.name == m_device; });
  BuildMixDeviceMenu(menu, m_devices, at == m_devices.end() ? 0 : static_cast<int>(at - m_devices.begin()) + 1);
}

void CParamSetupDlg::OnDevice() {
  if (m_devices.empty()) return;
  CMenu menu;
  BuildDeviceMenu(menu);
  CRect button;
  if (CWnd* w = GetDlgItem(kDevice)) w->GetWindowRect(&button);
  // TPM_RETURNCMD hands the item's number back instead of sending it as a command. The dialog
  // would otherwise take item 1 for IDOK and item 2 for IDCANCEL.
  const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, button.right, button.top, this);
  menu.DestroyMenu();
  if (chosen <= 0 || chosen > static_cast<int>(m_devices.size())) return;
  m_device = m_devices[static_cast<size_t>(chosen - 1)].name;
  SetDlgItemText(kDevice, m_device);
}

// Lets the user pick a control change of the set's device for knob k.
void CParamSetupDlg::OnList(UINT id) {
  const int k = static_cast<int>(id - kFirstList);
  if (k < 0 || k >= 5) return;
  // Typed names and numbers of the other knobs are read now, since ShowEntries rewrites them all
  // at the end.
  if (!ReadFields()) return;
  // The query needs the device's key, which only the loaded list holds, so no list opens for a
  // device name missing from it.
  const auto at = std::find_if(m_devices.begin(), m_devices.end(), [&](const MixDevice& d) { return d.name == m_device; });
  if (at == m_devices.end()) return;
  CMixControlChangeDlg list(m_document, m_numbers[k], at->key, this);
  if (list.DoModal() != IDOK) return;
  // Whatever the knob was before, it now is a control change: kind 0, the picked number as the
  // first value and 0 as the second.
  m_types[k] = "CC";
  m_kinds[k] = 0;
  m_numbers[k] = static_cast<BYTE>(list.m_number);
  m_seconds[k] = 0;
  m_names[k] = list.m_name;
  ShowEntries();
}

// Checks from the strictest to the mildest: the numbers, the reserved name, characters the file
// cannot hold, then a question if the name is taken. A failed check or a refused question keeps
// the dialog open. Nothing is saved here; the caller finds the set in the members.
void CParamSetupDlg::OnOK() {
  if (!ReadFields()) return;
  MIXPARAMSET check;
  check.name = m_name;
  check.deviceName = m_device;
  for (int k = 0; k < 5; ++k) check.knobs[k].name = m_names[k];
  // Cleared at each OK and set again only when the user agrees to replace a setup of the same
  // name.
  m_replace = FALSE;
  // The reserved name comes from the resources, so a translated name is refused in its translated
  // form. The comparison respects case.
  if (m_name == LoadText(partblend::kStrStandardSet, "Standard")) {
    AfxMessageBox(LoadText(partblend::kStrStandardRefused,
                           "Unable to save Setup as \"Standard.\"  Change the Setup name."),
                  MB_OK);
    return;
  }
  // The sets file keeps names between brackets and knob lines split at commas and tabs.
  if (CheckParamSet(check) != NameFault::None) {
    AfxMessageBox(LoadText(partblend::kStrBadSetName,
                           "A setup name cannot hold brackets or line breaks, nor a knob name commas or tabs."),
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (m_document) {
    int exists = 0;
    m_document->ParamSetExists(TaskWide(m_name), &exists);
    if (exists) {
      if (AfxMessageBox(LoadText(partblend::kStrReplaceSet,
                                 "Same Setup name already exists. Do you want to replace it?"),
                        MB_OKCANCEL) != IDOK)
        return;
      m_replace = TRUE;
    }
  }
  CDialog::OnOK();
}

// `number` is the control change to select at the start. The 16 bytes of the key are copied, so
// the caller's array need not outlive the call.
CMixControlChangeDlg::CMixControlChangeDlg(IPartBlendDoc* document, int number, const BYTE device[16], CWnd* parent)
    : CDialog(partblend::kControlChangeDialog, parent), m_number(number), m_document(document) {
  if (device) std::memcpy(m_device, device, sizeof m_device);
}

// Lists the control changes the database knows for the device. Without a database the dialog still
// opens, with an empty list.
BOOL CMixControlChangeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(kControlList, this);
  IDatabaseManager* database = OpenMixDatabase(m_document);
  if (!database) return TRUE;
  DatabaseRequest request{};
  std::memcpy(&request.device, m_device, sizeof m_device);
  request.flags = DBREQ_CONTROLLER;
  WalkDatabaseQuery(database, request, [&](const DatabaseRequest& record) {
    // RPN and NRPN definitions share the list; only control changes are offered.
    if (record.event.kind != MPEVENT_CONTROL) return;
    const int at = m_list.AddString(record.name ? CString(record.name) : CString());
    if (at < 0) return;
    // The control number travels as item data, because an entry's position in the list says
    // nothing about it. OnOK reads it from there.
    m_list.SetItemData(at, record.event.bytes[0]);
    if (record.event.bytes[0] == m_number) m_list.SetCurSel(at);
  });
  database->Release();
  const int selected = m_list.GetCurSel();
  if (selected >= 0) {
    CString text;
    m_list.GetText(selected, text);
    m_list.SelectString(-1, text);
  }
  return TRUE;
}

// With nothing selected, m_number stays the one passed in.
void CMixControlChangeDlg::OnOK() {
  const int selected = m_list.GetCurSel();
  if (selected >= 0) {
    m_number = static_cast<int>(m_list.GetItemData(selected));
    m_list.GetText(selected, m_name);
  }
  CDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CParamDeleteDlg, CDialog)
  ON_BN_CLICKED(kSetDelete, &CParamDeleteDlg::OnDelete)
END_MESSAGE_MAP()

CParamDeleteDlg::CParamDeleteDlg(IPartBlendDoc* document, CWnd* parent)
    : CDialog(partblend::kDeleteDialog, parent), m_document(document) {}

// Fills the list with the document's setup names. Deleting changes only this list; the document is
// not told.
BOOL CParamDeleteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(kSetList, this);
  WCHAR** names = nullptr;
  int count = 0;
  if (m_document && SUCCEEDED(m_document->GetParamSetNames(&names, &count))) {
    for (int i = 0; i < count; ++i) m_list.AddString(Take(names[i]));
    CoTaskMemFree(names);
  }
  return TRUE;
}

// From the last selected to the first; the first set stays.
void CParamDeleteDlg::OnDelete() {
  const int count = m_list.GetSelCount();
  if (count <= 0) return;
  std::vector<int> selected(static_cast<size_t>(count));
  if (m_list.GetSelItems(count, selected.data()) != count) return;
  // Going backwards keeps the remaining indices true. With 1 and 3 selected, 3 goes first and 1 is
  // unmoved; the other way round, index 3 would by then name the former entry 4.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    if (*it > 0) m_list.DeleteString(static_cast<UINT>(*it));
}

// Gives the names still listed, in list order, in m_kept. It is written only here, so after Cancel
// the deletions are simply dropped.
void CParamDeleteDlg::OnOK() {
  m_kept.clear();
  for (int i = 0; i < m_list.GetCount(); ++i) {
    CString name;
    m_list.GetText(i, name);
    m_kept.push_back(name);
  }
  CDialog::OnOK();
}

// ---------------------------------------------------------------- Packed Voice

namespace {
constexpr UINT kMsbEdit = 6001, kMsbSpin = 5144, kLsbEdit = 5145, kLsbSpin = 5146, kProgramEdit = 5147,
               kProgramSpin = 5148, kAudition = 8041, kFromDatabase = 8044, kDeviceButton = 8042,
               kVoiceName = 3161, kList = 8040;
// The audition plays one fixed key; the same key with velocity 0 ends it.
constexpr int kAuditionKey = 60, kAuditionVelocity = 90;
}  // namespace

BEGIN_MESSAGE_MAP(CPackedVoiceDlg, CDialog)
  ON_BN_CLICKED(kAudition, &CPackedVoiceDlg::OnAudition)
  ON_BN_CLICKED(kDeviceButton, &CPackedVoiceDlg::OnDevice)
  ON_BN_CLICKED(kList, &CPackedVoiceDlg::OnList)
  ON_CONTROL_RANGE(EN_CHANGE, kMsbEdit, kMsbEdit, &CPackedVoiceDlg::OnEditChange)
  ON_CONTROL_RANGE(EN_CHANGE, kLsbEdit, kLsbEdit, &CPackedVoiceDlg::OnEditChange)
  ON_CONTROL_RANGE(EN_CHANGE, kProgramEdit, kProgramEdit, &CPackedVoiceDlg::OnEditChange)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPackedVoiceDlg::CPackedVoiceDlg(IPartBlendDoc* document, int channel, CWnd* parent)
    : CDialog(partblend::kPackedVoiceDialog, parent), m_document(document), m_channel(channel & 15) {}

CPackedVoiceDlg::~CPackedVoiceDlg() {
  if (m_database) m_database->Release();
}

// The user sees programs 1 to 128 while MIDI counts from 0, so m_program is lowered by one
// wherever it leaves the dialog: 128 is sent as 127.
void CPackedVoiceDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kMsbEdit, m_msb);
  DDV_MinMaxInt(dx, m_msb, 0, 127);
  DDX_Text(dx, kLsbEdit, m_lsb);
  DDV_MinMaxInt(dx, m_lsb, 0, 127);
  DDX_Text(dx, kProgramEdit, m_program);
  DDV_MinMaxInt(dx, m_program, 1, 128);
}

BOOL CPackedVoiceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const struct {
    UINT id;
    int low, high, value;
  } spins[] = {{kMsbSpin, 0, 127, m_msb}, {kLsbSpin, 0, 127, m_lsb}, {kProgramSpin, 1, 128, m_program}};
  for (const auto& sp : spins)
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(sp.id)))) {
      spin->SetRange32(sp.low, sp.high);
      spin->SetPos(sp.value);
    }
  m_auditioning = FALSE;
  if (!LoadDevices())
    for (UINT id : {kFromDatabase, kDeviceButton})
      if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(FALSE);
  // Off until UpdateVoiceName finds a device, which turns them on.
  for (UINT id : {kVoiceName, kList})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(FALSE);
  // Filling the edits and spins above may report edit changes, which OnEditChange ignores while
  // the flag is set. The single call below then looks the voice up once.
  m_initialising = FALSE;
  UpdateVoiceName();
  return TRUE;
}

// The database is opened once and reused on later calls. FALSE means that there is none or that it
// refused the query.
BOOL CPackedVoiceDlg::LoadDevices() {
  m_devices.clear();
  if (!m_database) m_database = OpenMixDatabase(m_document);
  return m_database && LoadMixDevices(m_database, &m_devices);
}

void CPackedVoiceDlg::BuildDeviceMenu(CMenu& menu) const { BuildMixDeviceMenu(menu, m_devices, m_device); }

// Finds the device, shows its name, makes the typed voice current in the database and reads that
// voice's name back. The button is reset first, so it shows kNoDevice at any return before a
// device is found.
void CPackedVoiceDlg::UpdateVoiceName() {
  if (!m_document) return;
  SetDlgItemText(kDeviceButton, kNoDevice);
  // m_device counts from 1. A device found here or picked from the menu stays in use on later
  // calls, so the channel's own device is looked up only while none is set.
  if (m_device <= 0 || m_device > static_cast<int>(m_devices.size())) {
    // The device the song gives the current port and this channel.
    int port = 0, found = 0;
    BYTE key[16] = {};
    m_document->GetCurrentPortId(&port);
    if (FAILED(m_document->GetChannelDeviceId(port, m_channel, key, &found)) || !found) return;
    const auto at = std::find_if(m_devices.begin(), m_devices.end(),
                                 [&](const Device& d) { return std::memcmp(d.key, key, sizeof key) == 0; });
    if (at == m_devices.end()) return;
    m_device = static_cast<int>(at - m_devices.begin()) + 1;
  }
  if (!m_database) return;
  const Device& device = m_devices[static_cast<size_t>(m_device - 1)];
  for (UINT id : {kVoiceName, kList})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(TRUE);
  SetDlgItemText(kDeviceButton, device.name);
  // Asking for the device's voice page makes it the database's current device.
  DatabaseRequest request = EntryRequest(device.key, DBREQ_VOICE);
  GUID page{};
  IUnknown* link = nullptr;
  // The page and its link are not used; the call is made for its effect on the database, so the
  // link is released at once.
  const HRESULT hasPage = m_database->GetPageClass(&request, &page, &link);
  if (link) link->Release();
  if (FAILED(hasPage)) return;
  request.event.kind = MPEVENT_VOICE;
  request.event.bytes[0] = static_cast<BYTE>(m_msb);
  request.event.bytes[1] = static_cast<BYTE>(m_lsb);
  request.event.bytes[2] = static_cast<BYTE>(m_program - 1);
  // The database must know the voice before GetEntryEvent is called, which then returns the entry
  // just set together with its name.
  m_database->NotifyChange(&request);
  tagMPEVENT current{};
  CString name;
  const HRESULT hr = GetEntryEvent(m_database, device.key, DBREQ_VOICE, &current, &name);
  if (SUCCEEDED(hr)) ClearEventRecord(&current);
  // DB_S_NOTFOUND is a success code, so SUCCEEDED alone would let it through.
  if (SUCCEEDED(hr) && hr != DB_S_NOTFOUND) SetDlgItemText(kVoiceName, name);
}

void CPackedVoiceDlg::OnList() {
  if (!m_document || !m_database || m_device <= 0 || m_device > static_cast<int>(m_devices.size())) return;
  // Takes the edits as they stand, so the list opens on what has been typed.
  ReadEdits();
  const CMixVoiceListDlg::Voice current{m_msb, m_lsb, m_program - 1};
  CMixVoiceListDlg list(m_database, m_document, m_devices[static_cast<size_t>(m_device - 1)].key, m_channel, current,
                        this);
  if (list.DoModal() != IDOK || list.m_voice == current) return;
  SetDlgItemText(kVoiceName, list.m_voiceName);
  // Otherwise the first edit would run OnEditChange with the new MSB beside the old LSB and
  // program, and look up a voice nobody chose.
  m_initialising = TRUE;  // the three edits change as one
  SetDlgItemInt(kMsbEdit, static_cast<UINT>(list.m_voice.msb), FALSE);
  SetDlgItemInt(kLsbEdit, static_cast<UINT>(list.m_voice.lsb), FALSE);
  SetDlgItemInt(kProgramEdit, static_cast<UINT>(list.m_voice.program + 1), FALSE);
  m_initialising = FALSE;
  // OnEditChange was held off, so the members are brought in line by hand.
  m_msb = list.m_voice.msb;
  m_lsb = list.m_voice.lsb;
  m_program = list.m_voice.program + 1;
}

// Reads without messages, since it runs while the user types: 200 as a program counts as 128, and
// an empty edit keeps the last value. The text in the edit is not corrected.
void CPackedVoiceDlg::ReadEdits() {
  const auto read = [this](UINT id, int low, int high, int fallback) {
    BOOL ok = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(static_cast<int>(id), &ok, TRUE));
    return ok ? std::clamp(v, low, high) : fallback;
  };
  m_msb = read(kMsbEdit, 0, 127, m_msb);
  m_lsb = read(kLsbEdit, 0, 127, m_lsb);
  m_program = read(kProgramEdit, 1, 128, m_program);
}

void CPackedVoiceDlg::OnEditChange(UINT) {
  if (m_initialising) return;
  ReadEdits();
  UpdateVoiceName();
}

// Starts or ends the test note. Starting it first sets the channel's bank and program in the
// document; ending it sends only the key with velocity 0.
void CPackedVoiceDlg::PlayAudition(BOOL on) {
  if (!m_document) return;
  int port = 0;
  m_document->GetCurrentPortId(&port);
  if (on) {
    m_document->SetParameter(0, MixWord(m_channel, MIXPRM_BANK_MSB, m_msb));
    m_document->SetParameter(0, MixWord(m_channel, MIXPRM_BANK_LSB, m_lsb));
    // The program comes after both bank halves, because a MIDI bank select takes effect at the
    // next program change.
    m_document->SetParameter(0, MixWord(m_channel, MIXPRM_PROGRAM, m_program - 1));
    // Keeps the note from following the voice change at once. The dialog's thread is blocked for
    // these 10 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  m_document->SendMidiMessage(port, m_channel, static_cast<int>(MPEVENT_NOTE), kAuditionKey,
                              on ? kAuditionVelocity : 0, 0, 0);
}

// Stops the transport, plays the note and leaves its end to the timer. The disabled button and
// m_auditioning keep a second note from starting before then.
void CPackedVoiceDlg::OnAudition() {
  if (m_auditioning) return;
  ReadEdits();
  if (CWnd* w = GetDlgItem(static_cast<int>(kAudition))) w->EnableWindow(FALSE);
  m_auditioning = TRUE;
  if (m_document) m_document->StopTransport();
  PlayAudition(TRUE);
  SetTimer(kAuditionTimer, kAuditionTime, nullptr);
}

// Ends the note and makes the button usable again. OnDestroy also calls it directly, without
// waiting for the timer.
void CPackedVoiceDlg::OnTimer(UINT_PTR id) {
  if (id != kAuditionTimer) return;
  PlayAudition(FALSE);
  if (CWnd* w = GetDlgItem(static_cast<int>(kAudition))) w->EnableWindow(TRUE);
  m_auditioning = FALSE;
  KillTimer(kAuditionTimer);
}

void CPackedVoiceDlg::OnDestroy() {
  // A note still sounding ends with the dialog.
  if (m_auditioning) OnTimer(kAuditionTimer);
  CDialog::OnDestroy();
}

void CPackedVoiceDlg::OnDevice() {
  if (m_devices.empty()) return;
  CMenu menu;
  BuildDeviceMenu(menu);
  CRect list;
  if (CWnd* w = GetDlgItem(static_cast<int>(kList))) w->GetWindowRect(&list);
  // The menu opens beside the list button, not beside the device button that was pressed.
  const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, list.right, list.top, this);
  menu.DestroyMenu();
  if (chosen <= 0) return;
  // Menu items count from 1, as m_device does, so the choice is stored unchanged.
  m_device = chosen;
  UpdateVoiceName();
}

// ---------------------------------------------------------------- Voice List

namespace {
constexpr UINT kClickMonitor = 1013;
constexpr int kClickVelocity = 90, kKeyVelocity = 90;
// F1 to F8: a major scale from the base note.
constexpr int kScale[8] = {0, 2, 4, 5, 7, 9, 11, 12};
}  // namespace

BEGIN_MESSAGE_MAP(CMixVoiceListDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_BN_CLICKED(kClickMonitor, &CMixVoiceListDlg::OnClickMonitor)
END_MESSAGE_MAP()

CMixVoiceListDlg::CMixVoiceListDlg(IDatabaseManager* database, IPartBlendDoc* document, const BYTE device[16],
                                   int channel, const Voice& voice, CWnd* parent)
    : CDialog(partblend::kVoiceListDialog, parent),
      m_voice(voice),
      m_selection(voice),
      m_database(database),
      m_document(document),
      m_channel(channel & 15) {
  // Holds its own reference to the database for the dialog's life, given back in the destructor.
  if (m_database) m_database->AddRef();
  if (device) std::memcpy(m_device, device, sizeof m_device);
  std::fill(std::begin(m_keyNotes), std::end(m_keyNotes), kNoNote);
}

CMixVoiceListDlg::~CMixVoiceListDlg() {
  // The page was opened on the database, so it is closed before the reference goes.
  m_page.Close();
  if (m_database) m_database->Release();
}

// Embeds the database's voice page above a margin at the bottom and points it at the voice passed
// in.
BOOL CMixVoiceListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect area;
  GetClientRect(&area);
  // A client area lower than the margin gives an empty rectangle instead of one turned upside
  // down.
  area.bottom = std::max(area.top, area.bottom - kPageMargin);
  if (m_database && m_page.Open(this, area, AFX_IDW_PANE_FIRST, m_database, m_device, DBREQ_VOICE)) {
    m_page.m_onChange = [this] { ReadSelection(); };
    tagMPEVENT voice{};
    voice.kind = MPEVENT_VOICE;
    voice.bytes[0] = static_cast<BYTE>(m_voice.msb);
    voice.bytes[1] = static_cast<BYTE>(m_voice.lsb);
    voice.bytes[2] = static_cast<BYTE>(m_voice.program);
    m_page.Choose(voice);
  }
  // The starting voice counts as selected, whatever ReadSelection may have read while the page was
  // opening. OK without a choice thus returns the same voice.
  m_selection = m_voice;
  int on = 0;
  if (m_document) m_document->GetClickMonitor(&on);
  // Set after the page is ready: PlayClick does nothing while the box is unchecked.
  CheckDlgButton(kClickMonitor, on ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CMixVoiceListDlg::Send(DWORD kind, int d1, int d2) {
  if (!m_document) return;
  int port = 0;
  m_document->GetCurrentPortId(&port);
  m_document->SendMidiMessage(port, m_channel, static_cast<int>(kind), d1, d2, 0, 0);
}

// Bank select is sent as control 0 with the MSB and control 32 with the LSB; the program change
// comes last because it puts the bank into effect.
void CMixVoiceListDlg::SendVoice(const Voice& v) {
  Send(MPEVENT_CONTROL, 0, v.msb);
  Send(MPEVENT_CONTROL, 32, v.lsb);
  Send(MPEVENT_PROGRAM, v.program, 0);
}

// Runs when the page reports a change. If the page gives no event the previous selection stays,
// and the click is played with that one.
void CMixVoiceListDlg::ReadSelection() {
  tagMPEVENT chosen{};
  CString name;
  if (SUCCEEDED(m_page.GetEvent(&chosen, &name))) {
    m_selectionName = name;
    m_selection = {chosen.bytes[0] & 0x7F, chosen.bytes[1] & 0x7F, chosen.bytes[2] & 0x7F};
    ClearEventRecord(&chosen);
  }
  PlayClick(60);
}

// Sends the selected voice and starts the timer; the note itself sounds at the first tick. A click
// still sounding is ended first, before the voice under it changes.
void CMixVoiceListDlg::PlayClick(BYTE note) {
  if (!GetSafeHwnd() || IsDlgButtonChecked(kClickMonitor) != BST_CHECKED) return;
  EndClick();
  SendVoice(m_selection);
  m_selectionSeen = TRUE;
  // While an F key is held its note goes on and no click is added; only the voice changes.
  if (std::any_of(std::begin(m_keyNotes), std::end(m_keyNotes), [](BYTE n) { return n != kNoNote; })) return;
  m_clickNote = note;
  m_clickStep = 0;
  m_clickTimer = SetTimer(kClickTimer, kClickPeriod, nullptr);
}

// Step 0 means the note has not been started, so no note end is sent. A second call finds step and
// timer at 0 and does nothing.
void CMixVoiceListDlg::EndClick() {
  if (m_clickStep > 0) Send(MPEVENT_NOTE, m_clickNote, 0);
  m_clickStep = 0;
  if (m_clickTimer) KillTimer(m_clickTimer);
  m_clickTimer = 0;
}

void CMixVoiceListDlg::ReleaseKeys() {
  for (BYTE& note : m_keyNotes) {
    if (note != kNoNote) Send(MPEVENT_NOTE, note, 0);
    note = kNoNote;
  }
}

void CMixVoiceListDlg::OnTimer(UINT_PTR id) {
  // A timer message already queued can still arrive after KillTimer; the cleared m_clickTimer
  // marks it as stale.
  if (id != kClickTimer || !m_clickTimer) return;
  // The first tick ends held keys and starts the note, the next three raise the step from 1 to 4,
  // and the fifth ends it: the note lasts four periods.
  if (m_clickStep == 0) {
    ReleaseKeys();
    Send(MPEVENT_NOTE, m_clickNote, kClickVelocity);
    m_clickStep = 1;
  } else if (m_clickStep < 4) {
    ++m_clickStep;
  } else {
    EndClick();
  }
}

// Plays F1 to F8 as notes while held; F9 sets the base note to 60, and F11 and F12 move it an
// octave down or up.
void CMixVoiceListDlg::KeyNote(UINT key, BOOL down) {
  if (key >= VK_F1 && key <= VK_F8) {
    BYTE& slot = m_keyNotes[key - VK_F1];
    if (down) {
      EndClick();
      const int note = m_base + kScale[key - VK_F1];
      // An occupied slot means the key is already down, so keyboard repeat does not strike the
      // note again. Notes over 127 are skipped: with base 120, F5 gives 127 and sounds, F6 would
      // give 129.
      if (slot == kNoNote && note <= 127) {
        Send(MPEVENT_NOTE, note, kKeyVelocity);
        slot = static_cast<BYTE>(note);
      }
    } else if (slot != kNoNote) {
      // Ends the note stored at the press, not one computed from the base now: F1 pressed at base
      // 60 and released after F12 still ends 60, not 72.
      Send(MPEVENT_NOTE, slot, 0);
      slot = kNoNote;
    }
  } else if (key == VK_F9) {
    m_base = 60;
  } else if (key == VK_F11 && down) {
    // The limits keep the base from 0 to 120 when it moves from 60 in steps of 12.
    if (m_base >= 12) m_base -= 12;
  } else if (key == VK_F12 && down) {
    if (m_base < 120) m_base += 12;
  }
}

// Sees key messages before the focused control does, so the F keys play wherever the focus is in
// the dialog. The message is still passed on.
BOOL CMixVoiceListDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)
    KeyNote(static_cast<UINT>(msg->wParam), msg->message == WM_KEYDOWN);
  return CDialog::PreTranslateMessage(msg);
}

// The setting goes to the document at once, so Cancel does not undo it.
void CMixVoiceListDlg::OnClickMonitor() {
  if (m_document) m_document->SetClickMonitor(IsDlgButtonChecked(kClickMonitor) == BST_CHECKED ? 1 : 0);
}

// Silences what still sounds, then makes the selection the result. Until here m_voice is the voice
// passed in, which OnCancel relies on.
void CMixVoiceListDlg::OnOK() {
  EndClick();
  ReleaseKeys();
  m_voice = m_selection;
  m_voiceName = m_selectionName;
  CDialog::OnOK();
}

// Notes end before the voice changes back. The old voice is sent only if a click sent one and the
// selection differs from it.
void CMixVoiceListDlg::OnCancel() {
  EndClick();
  ReleaseKeys();
  // A voice heard on the way is taken back.
  if (m_selectionSeen && !(m_selection == m_voice)) SendVoice(m_voice);
  CDialog::OnCancel();
}

// Covers a window destroyed without OK or Cancel; after either of them the first two calls find
// nothing left to end. The page is closed while its parent window still exists.
void CMixVoiceListDlg::OnDestroy() {
  EndClick();
  ReleaseKeys();
  m_page.Close();
  CDialog::OnDestroy();
}
