/*
 * Builds the sheet that inserts one event at a time into a list block. The sheet holds the place:
 * track, block, channel and a typed location. The active page supplies the content by filling a
 * record in its GetEvent. The Insert button and a page's OnApply both lead to
 * InsertFromActivePage, which reads the document, asks the page for the event, opens an edit,
 * inserts, optionally sounds the event through the host and steps the location. Pages reach the
 * sheet through Sheet() and get no record back, so a page that returns FALSE ends the insert.
 * Records own their data, and the paths here clear or hand over each one.
 */
#include "plugins/list/EventInsertDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/doc/HexText.h"
#include "framework/doc/Lists.h"
#include "plugins/list/ListDoc.h"
#include "plugins/list/ListIds.h"
#include "plugins/list/ListWnd.h"
#include "plugins/list/RowItems.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr UINT kNoteOffTimer = 80;
constexpr UINT kAutoStepField = 7042, kAutoStepSpin = 7043;
// The order is edit, spin, edit, spin, edit, spin: field i uses entries i * 2 and i * 2 + 1, so i
// = 1 gives 10003 and 10006. The sheet creates its controls from this table and passes the same
// table to m_time.Attach, so the order serves both.
constexpr UINT kLocationFields[6] = {10002, 10005, 10003, 10006, 10004, 10007};

// Does nothing when the window has no such control, so a page may name a spin its template lacks.
void SetRange(CWnd* page, UINT spin, int low, int high) {
  if (auto* s = static_cast<CSpinButtonCtrl*>(page->GetDlgItem(static_cast<int>(spin)))) s->SetRange32(low, high);
}

// A refused note, controller or key number.
void SayOutOfRange() {
  AfxMessageBox(ListString(list::kStrOutOfRange, "Please enter an integer between 0 and 127."), MB_ICONEXCLAMATION);
}

// The record becomes a data event of that kind owning a task-memory copy of the bytes.
BOOL SetData(tagMPEVENT& record, DWORD kind, const BYTE* bytes, size_t count) {
  // At least one byte is allocated, so a null pointer means a failed allocation and an empty event
  // still has a buffer. Nothing already held by the record is released here, so callers pass a
  // record without data. The copy is later released by ClearEventRecord.
  auto* data = static_cast<BYTE*>(CoTaskMemAlloc(std::max<size_t>(count, 1)));
  if (!data) return FALSE;
  if (count) memcpy(data, bytes, count);
  record.data = data;
  record.length = static_cast<DWORD>(count);
  record.kind = kind;
  return TRUE;
}

// One registered parameter for the list used when the database offers none. dataLsb tells whether
// the data entry LSB field is enabled for it.
struct RpnEntry {
  const char* name;
  BYTE msb, lsb;
  bool dataLsb;
};
constexpr RpnEntry kRpns[] = {{"Pitch Bend Sensitivity", 0, 0, false},
                              {"Fine Tune", 0, 1, true},
                              {"Coarse Tune", 0, 2, false},
                              {"RPN Null", 127, 127, false}};

// One line of the meta type list; type becomes the combo's item data, and ApplyType and GetEvent
// choose by it.
struct MetaType {
  const char* name;
  int type;
};
constexpr MetaType kConductorMeta[] = {{"Text Event", 1},  {"Copyright Notice", 2}, {"Sequence Name", 3},
                                       {"Instrument Name", 4}, {"Lyric", 5},       {"Marker", 6},
                                       {"Cue Point", 7},   {"Tempo", 0x51},         {"Time Signature", 0x58},
                                       {"Key Signature", 0x59}, {"Specific sequencer-Meta Event", 0x7F}};
// Lies above the 0 to 0x7F range of real meta types, so it cannot clash with one. It marks a
// command of this dialog and is never stored: GetEvent converts the text as type 5 and inserts the
// lyrics itself.
constexpr int kLyricBeforeNote = 0x85;
// Tempo, time signature and key signature are absent, so an ordinary track is offered them neither
// here nor through the key tree.
constexpr MetaType kTrackMeta[] = {{"Text Event", 1}, {"Sequence Name", 3}, {"Instrument Name", 4}, {"Lyric", 5},
                                   {"Lyric Before Note", kLyricBeforeNote}};

// The contents of a fixed-form meta event from its text: tempo "120.0", time signature "3/4",
// key signature "Eb Maj" / "A Min".
// The data of a meta event of the type (the type byte first) from the text typed for it: by the
// list's value editor of the type, hexadecimal bytes for sequencer-specific data; false when
// refused.
bool MetaBytes(int type, const CString& text, std::vector<BYTE>& out) {
  // The stored type has seven bits.
  const BYTE typeByte = static_cast<BYTE>(type & 0x7F);
  if (type == 0x7F) {
    // The CString serves as a byte buffer that may contain zeros, so its length comes from
    // GetLength and not from a terminator. Typed bytes 01 02 give 7F 01 02. This branch refuses
    // nothing.
    const CString hex = HexTextToBytes(text);
    out.assign(1, typeByte);
    out.insert(out.end(), reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(hex)),
               reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(hex)) + hex.GetLength());
    return true;
  }
  return MetaDataFromText(typeByte, text, &out);
}

}  // namespace

// ---- base page

CEventPropPage::CEventPropPage(UINT templateId, UINT caption) : CPropertyPage(templateId, caption) {}

// Null when the page is not in a CEventInsertDlg; the callers test for it.
CEventInsertDlg* CEventPropPage::Sheet() const { return dynamic_cast<CEventInsertDlg*>(GetSheet()); }

// Each page decides whether the AutoStep fields apply to it. The first page can become active
// before the sheet has created those fields, so EnableAutoStep also remembers the value and the
// sheet's OnInitDialog applies it again.
BOOL CEventPropPage::OnSetActive() {
  const BOOL ok = CPropertyPage::OnSetActive();
  if (CEventInsertDlg* sheet = Sheet()) sheet->EnableAutoStep(m_autoStep);
  return ok;
}

// Fills the 16 bytes that database requests need, from the sheet's track and channel. FALSE means
// that there is no sheet or document or that the lookup failed, and callers then do without the
// database.
BOOL CEventPropPage::GetToneGenerator(BYTE out[16]) const {
  CEventInsertDlg* sheet = Sheet();
  CListDoc* doc = sheet ? sheet->Document() : nullptr;
  return doc && doc->GetTrackPortChannelInfo(sheet->Track(), static_cast<UINT>(sheet->Channel()), out);
}

// Hosts the database's own chooser inside this page. On FALSE nothing is open and the page keeps
// working with its own fields, so callers use the result to decide what to hide.
BOOL CEventPropPage::OpenEntryPage(const CRect& area, DWORD flags) {
  CEventInsertDlg* sheet = Sheet();
  BYTE toneGenerator[16] = {};
  if (!sheet || !sheet->Document() || !GetToneGenerator(toneGenerator)) return FALSE;
  IDatabaseManager* db = sheet->Document()->GetEntryDatabase();
  if (!db) return FALSE;
  const BOOL open = m_entryPage.Open(this, area, 7090, db, toneGenerator, flags);
  db->Release();  // the page host keeps its own
  return open;
}

// Takes the event chosen on the hosted page. The kind decides which part of the record counts:
// data kinds carry length and data, the others the short bytes.
BOOL CEventPropPage::EntryPageEvent(tagMPEVENT& record) {
  tagMPEVENT chosen{};
  // A call that succeeds with an empty record means that nothing was chosen, so it is refused like
  // a failure.
  if (FAILED(m_entryPage.GetEvent(&chosen)) || chosen.kind == MPEVENT_EMPTY) {
    ClearEventRecord(&chosen);
    return FALSE;
  }
  // Only what the choice is: where and on which channel stays the sheet's.
  record.kind = chosen.kind;
  record.duration = chosen.duration;
  if (IsDataEventKind(chosen.kind)) {
    // The buffer changes owner here without a copy. From now on the sheet's ClearEventRecord on
    // its record releases it, so chosen must not be cleared as well.
    record.length = chosen.length;
    record.data = chosen.data;
  } else {
    memcpy(record.bytes, chosen.bytes, sizeof record.bytes);
  }
  // Only the attachment is released, since the data may now belong to the record.
  if (chosen.attach) chosen.attach->Release();
  return TRUE;
}

// Gives the property sheet's apply the same effect as the Insert button.
BOOL CEventPropPage::OnApply() {
  if (CEventInsertDlg* sheet = Sheet()) sheet->InsertFromActivePage();
  return FALSE;  // the sheet stays open on this page
}

// ---- note

BOOL CNotePropPage::OnInitDialog() {
  m_note.SubclassDlgItem(7000, this);
  m_note.m_middleCIsC4 = static_cast<BYTE>(m_middleCIsC4 ? 1 : 0);
  m_note.SetValue(60);
  CEventPropPage::OnInitDialog();
  SetRange(this, 7011, 1, 127);
  SetRange(this, 7013, 0, 127);
  if (CEventInsertDlg* sheet = Sheet()) {
    CListDoc* doc = sheet->Document();
    // m_quarter and m_clock are divisors in GateText and GetEvent, so both must stay above zero. A
    // failed or non-positive answer falls back to 480 ticks a quarter and 1 tick a clock.
    if (!doc || !doc->GetTimeValue(2, &m_quarter) || m_quarter <= 0) m_quarter = 480;
    int64_t unit = 0;
    m_clock = doc && doc->PositionToTicks(1, 1, 1, &unit, MPTIME_TICKS, 0) && unit > 0 ? static_cast<int>(unit) : 1;
  }
  // The gate starts at one quarter note.
  SetGate(m_quarter);
  return TRUE;
}

// Out-of-range values make UpdateData fail, which is how GetEvent learns of them. An on velocity
// of 0 is refused, since in MIDI a note-on with velocity 0 means note off; the off velocity may be
// 0.
void CNotePropPage::DoDataExchange(CDataExchange* pDX) {
  CEventPropPage::DoDataExchange(pDX);
  DDX_Text(pDX, 7001, m_velocity);
  DDV_MinMaxInt(pDX, m_velocity, 1, 127);
  DDX_Text(pDX, 7003, m_offVelocity);
  DDV_MinMaxInt(pDX, m_offVelocity, 0, 127);
}

// Writes quarters and clocks. With 480 ticks a quarter and 10 ticks a clock, 500 ticks give 500 /
// 480 = 1 and 20 / 10 = 2, so "1:002". Ticks short of a whole clock are not shown.
CString CNotePropPage::GateText() const {
  CString text;
  text.Format("%d:%03d", m_gate / m_quarter, (m_gate % m_quarter) / m_clock);
  return text;
}

// Stores the gate and shows it, never shorter than one clock.
void CNotePropPage::SetGate(int ticks) {
  m_gate = std::max({ticks, 1, m_clock});
  // Setting the text sends EN_CHANGE at once, and OnCommand would read the text back into m_gate.
  // With 10 ticks a clock, 485 ticks show as "1:000" and would come back as 480, so the flag
  // blocks that.
  m_showingGate = TRUE;
  SetDlgItemText(7002, GateText());
  m_showingGate = FALSE;
}

// Follows the gate as it is typed, without rewriting the field under the user's cursor; GetEvent
// later shows it in its normal form.
BOOL CNotePropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == 7002 && HIWORD(wParam) == EN_CHANGE && !m_showingGate) {
    CString text;
    GetDlgItemText(7002, text);
    const char* s = text;
    size_t digits = 0;
    while (s[digits] >= '0' && s[digits] <= '9') ++digits;
    // The first character that is not a digit is the separator, whichever it is. "2:010" gives 2
    // quarters and 10 clocks, and a plain "3" gives 3 quarters. Clocks may exceed a quarter: with
    // 480 ticks a quarter and 1 a clock, "0:600" is 600 ticks, later shown as "1:120".
    const int quarters = atoi(s);
    const int clocks = s[digits] ? atoi(s + digits + 1) : 0;
    m_gate = std::max({quarters * m_quarter + clocks * m_clock, 1, m_clock});
    return TRUE;
  }
  return CEventPropPage::OnCommand(wParam, lParam);
}

// Both spins act as step buttons. iDelta is negative for up, hence the minus signs, and a result
// of 1 tells the control not to move its own position, so the position never runs into the end of
// its range.
BOOL CNotePropPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Notifications start with the same header, so hdr can be read before the code is known. iDelta
  // has a meaning only once the code is UDN_DELTAPOS.
  auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
  if (nm && nm->hdr.code == UDN_DELTAPOS) {
    // Up lengthens the gate and raises the note.
    if (nm->hdr.idFrom == 7012) SetGate(m_gate - nm->iDelta * m_clock);
    else if (nm->hdr.idFrom == 7010) m_note.StepValue(-nm->iDelta);
    else return CEventPropPage::OnNotify(wParam, lParam, pResult);
    *pResult = 1;
    return TRUE;
  }
  return CEventPropPage::OnNotify(wParam, lParam, pResult);
}

// Checks everything typed before touching the record, and on a refused note puts the focus back in
// its field. The sheet then inserts nothing and stays open.
BOOL CNotePropPage::GetEvent(tagMPEVENT& record, int& step) {
  if (!UpdateData(TRUE)) return FALSE;
  CString typed;
  m_note.GetWindowText(typed);
  const int note = m_note.Parse(typed);
  if (note < 0 || note > 127) {
    SayOutOfRange();
    m_note.SetFocus();
    return FALSE;
  }
  // Shows a typed gate in its normal form again and keeps the one-clock minimum.
  SetGate(m_gate);
  record.kind = MPEVENT_NOTE;
  record.duration = static_cast<DWORD>(m_gate);
  record.bytes[0] = static_cast<BYTE>(note);
  record.bytes[1] = static_cast<BYTE>(m_velocity);
  record.bytes[2] = static_cast<BYTE>(m_offVelocity);
  record.bytes[3] = 0;
  // The step is counted in clocks: a gate of 480 ticks at 10 ticks a clock moves the location by
  // 48. The sheet uses this value only while its own auto step is off.
  if (IsDlgButtonChecked(12033) == BST_CHECKED) step = m_gate / m_clock;
  return TRUE;
}

// ---- control change, RPN, NRPN

BOOL CCtrlPropPage::OnInitDialog() {
  CEventPropPage::OnInitDialog();
  for (UINT spin : {7010u, 7011u, 7012u, 7013u}) SetRange(this, spin, 0, 127);
  auto* list = static_cast<CListBox*>(GetDlgItem(7033));
  // The parameter MSB is typed only for NRPNs the database does not list.
  auto showMsb = [this](bool show) {
    for (int id : {7049, 7003, 7013}) GetDlgItem(id)->ShowWindow(show ? SW_SHOW : SW_HIDE);
  };
  showMsb(false);
  // A control change has a single value, so the second value field is off. For the other two modes
  // the same two fields are relabelled as data entry MSB and LSB.
  if (m_mode == 0) {
    GetDlgItem(7001)->EnableWindow(FALSE);
    GetDlgItem(7011)->EnableWindow(FALSE);
  } else {
    SetDlgItemText(7039, ListString(list::kStrDataEntryMsb, "Data Entry MSB"));
    SetDlgItemText(7040, ListString(list::kStrDataEntryLsb, "Data Entry LSB"));
  }
  if (FillFromDatabase(list)) {
    list->SetCurSel(0);
  } else if (m_mode == 0) {
    for (int n = 0; n < 128; ++n) {
      CString name;
      name.Format("%d", n);
      const int i = list->AddString(name);
      // Item data is the first number times 256 plus the second, in all three modes. A controller
      // fills only the upper part, so controller 7 is stored as 1792 and read back by dividing by
      // 256.
      list->SetItemData(i, static_cast<DWORD_PTR>(n) * 256);
    }
    list->SetCurSel(0);
  } else if (m_mode == 201) {
    for (const RpnEntry& e : kRpns) {
      const int i = list->AddString(e.name);
      list->SetItemData(i, static_cast<DWORD_PTR>(e.msb) * 256 + e.lsb);
      // m_entries is looked up by the list's selection index, so both must be filled in the same
      // order and the list must keep its insertion order.
      m_entries.push_back({e.msb, e.lsb, e.dataLsb});
    }
    list->SetCurSel(0);
  } else {
    // The disabled list and the visible MSB field are state too: GetEvent asks the windows which
    // source to use.
    list->EnableWindow(FALSE);
    showMsb(true);
  }
  // Runs once by hand, because SetCurSel sends no selection message and the fields would otherwise
  // not match the first item.
  ApplySelection();
  return TRUE;
}

// Returns whether the list has any items, so a database that opens but has no entries of this kind
// leads to the same built-in choices as no database at all.
BOOL CCtrlPropPage::FillFromDatabase(CListBox* list) {
  CEventInsertDlg* sheet = Sheet();
  BYTE toneGenerator[16] = {};
  if (!list || !sheet || !sheet->Document() || !GetToneGenerator(toneGenerator)) return FALSE;
  IDatabaseManager* db = sheet->Document()->GetEntryDatabase();
  if (!db) return FALSE;
  DatabaseRequest request = EntryRequest(toneGenerator, DBREQ_CONTROLLER);
  IDatabaseRecordEnum* entries = nullptr;
  const DWORD kind = m_mode == 0 ? MPEVENT_CONTROL : m_mode == 201 ? MPEVENT_RPN : MPEVENT_NRPN;
  if (SUCCEEDED(db->EnumControllers(&request, &entries)) && entries) {
    POSITION pos = nullptr;
    entries->GetHeadPosition(&pos);
    while (pos) {
      DatabaseRequest entry{};
      if (FAILED(entries->GetNext(&pos, &entry))) break;
      // The names stay the enumerator's; the range object is ours to release.
      BOOL dataLsb = FALSE;
      // The attachment is released before the kind is compared, so entries that are skipped
      // release theirs as well.
      if (entry.event.attach) {
        IParameterRangeInfo* range = nullptr;
        if (SUCCEEDED(entry.event.attach->QueryInterface(IID_IParameterRangeInfo, reinterpret_cast<void**>(&range))) && range) {
          BYTE flag = 0;
          if (SUCCEEDED(range->GetUseDataLsb(&flag))) dataLsb = flag != 0;
          range->Release();
        }
        entry.event.attach->Release();
      }
      if (entry.event.kind != kind) continue;
      const int i = list->AddString(entry.name ? zep::FromUtf16(entry.name).c_str() : "");
      list->SetItemData(i, static_cast<DWORD_PTR>(entry.event.bytes[0]) * 256 + entry.event.bytes[1]);
      m_entries.push_back({entry.event.bytes[0], entry.event.bytes[1], dataLsb != FALSE});
    }
    entries->Release();
  }
  db->Release();
  return list->GetCount() > 0;
}

// Brings the fields in line with the selected item: a controller's number is copied to its field,
// while for RPN and NRPN the fields are enabled or disabled. DoDataExchange and GetEvent later
// read those enabled states.
void CCtrlPropPage::ApplySelection() {
  auto* list = static_cast<CListBox*>(GetDlgItem(7033));
  const int sel = list ? list->GetCurSel() : -1;
  if (m_mode == 0) {
    if (sel < 0) return;
    CString text;
    text.Format("%d", static_cast<int>(list->GetItemData(sel) / 256));
    // The new text sends EN_CHANGE, which would make OnCommand search the list again for the
    // number just taken from it.
    m_syncing = TRUE;
    SetDlgItemText(7002, text);
    m_syncing = FALSE;
    return;
  }
  // A free parameter LSB (255) is typed, as is every NRPN's without a list; the data entry LSB
  // only where the entry uses it.
  const bool listed = sel >= 0 && static_cast<size_t>(sel) < m_entries.size();
  const BOOL freeLsb = listed ? m_entries[static_cast<size_t>(sel)].lsb == 255 : m_mode == 202;
  // With nothing listed the two modes differ: an NRPN gets the data LSB field, because nothing
  // says it is unused, and an RPN does not.
  const BOOL dataLsb = m_mode == 202 ? !listed || m_entries[static_cast<size_t>(sel)].dataLsb
                                     : listed && m_entries[static_cast<size_t>(sel)].dataLsb;
  GetDlgItem(7002)->EnableWindow(freeLsb);
  GetDlgItem(7012)->EnableWindow(freeLsb);
  GetDlgItem(7001)->EnableWindow(dataLsb);
  GetDlgItem(7011)->EnableWindow(dataLsb);
}

BOOL CCtrlPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == 7033 && HIWORD(wParam) == LBN_SELCHANGE) {
    ApplySelection();
    return TRUE;
  }
  // Keeps the list on the typed controller. "7" selects the item whose data is 1792; an empty text
  // or a number that is not listed clears the selection, and the typed number still counts.
  // SetCurSel sends no LBN_SELCHANGE, so this does not come back through ApplySelection.
  if (LOWORD(wParam) == 7002 && HIWORD(wParam) == EN_CHANGE && m_mode == 0 && !m_syncing) {
    CString text;
    GetDlgItemText(7002, text);
    auto* list = static_cast<CListBox*>(GetDlgItem(7033));
    char* end = nullptr;
    const long n = strtol(text, &end, 10);
    int found = -1;
    for (int i = 0; end != static_cast<LPCTSTR>(text) && i < list->GetCount(); ++i)
      if (static_cast<long>(list->GetItemData(i) / 256) == n) {
        found = i;
        break;
      }
    list->SetCurSel(found);
    return TRUE;
  }
  return CEventPropPage::OnCommand(wParam, lParam);
}

// Disabled fields are left out, so their content can neither be refused by the range check nor
// replace a member.
void CCtrlPropPage::DoDataExchange(CDataExchange* pDX) {
  CEventPropPage::DoDataExchange(pDX);
  DDX_Text(pDX, 7000, m_value);
  DDV_MinMaxInt(pDX, m_value, 0, 127);
  if (GetDlgItem(7001)->IsWindowEnabled()) {
    DDX_Text(pDX, 7001, m_value2);
    DDV_MinMaxInt(pDX, m_value2, 0, 127);
  }
  if (GetDlgItem(7002)->IsWindowEnabled()) {
    DDX_Text(pDX, 7002, m_number);
    DDV_MinMaxInt(pDX, m_number, 0, 127);
  }
  if (m_mode == 202) {
    DDX_Text(pDX, 7003, m_msb);
    DDV_MinMaxInt(pDX, m_msb, 0, 127);
  }
}

// Each byte comes either from a field or from the list item, depending on which controls are
// enabled or visible; ApplySelection and OnInitDialog must have set those states.
BOOL CCtrlPropPage::GetEvent(tagMPEVENT& record, int&) {
  if (!UpdateData(TRUE)) return FALSE;
  auto* list = static_cast<CListBox*>(GetDlgItem(7033));
  DWORD_PTR item = 0;
  if (list->IsWindowEnabled() && list->GetCurSel() >= 0) item = list->GetItemData(list->GetCurSel());
  if (m_mode == 0) {
    // The typed number, listed or not: the list only names controllers.
    record.kind = MPEVENT_CONTROL;
    record.bytes[0] = static_cast<BYTE>(m_number);
    record.bytes[1] = static_cast<BYTE>(m_value);
  } else {
    record.kind = m_mode == 201 ? MPEVENT_RPN : MPEVENT_NRPN;
    // IsWindowVisible also needs the page itself to be on screen, which holds because the sheet
    // calls GetEvent on the active page. Otherwise the item supplies the number: data 261 gives
    // MSB 1 and LSB 5.
    record.bytes[0] = static_cast<BYTE>(m_mode == 202 && GetDlgItem(7003)->IsWindowVisible() ? m_msb : item / 256);
    record.bytes[1] = static_cast<BYTE>(m_mode == 202 && GetDlgItem(7002)->IsWindowEnabled() ? m_number : item % 256);
    record.bytes[2] = static_cast<BYTE>(m_value);
    record.bytes[3] = GetDlgItem(7001)->IsWindowEnabled() ? static_cast<BYTE>(m_value2) : 0;
  }
  // MIDI data bytes have seven bits. A byte with the top bit set becomes the maximum instead of
  // losing that bit: 200 turns into 127, not 72.
  for (BYTE& b : record.bytes)
    if (b & 0x80) b = 127;
  return TRUE;
}

// ---- plain number pages

CNumberPropPage::CNumberPropPage(UINT templateId, DWORD kind, std::vector<Field> fields)
    : CEventPropPage(templateId), m_kind(kind), m_fields(std::move(fields)) {}

// The spin limits and the check in DoDataExchange use the same field table, so the arrows cannot
// leave the range that typing allows.
BOOL CNumberPropPage::OnInitDialog() {
  CEventPropPage::OnInitDialog();
  for (const Field& f : m_fields) SetRange(this, f.spin, f.low, f.high);
  return TRUE;
}

void CNumberPropPage::DoDataExchange(CDataExchange* pDX) {
  CEventPropPage::DoDataExchange(pDX);
  for (Field& f : m_fields) {
    DDX_Text(pDX, static_cast<int>(f.id), f.value);
    DDV_MinMaxInt(pDX, f.value, f.low, f.high);
  }
}

// Turns the checked field values into record bytes, in field order. A program shown as 1 to 128 is
// stored as 0 to 127, so 128 gives 127; a field starting at 0 is stored unchanged.
void CNumberPropPage::Fill(tagMPEVENT& record) const {
  // Fields whose range starts at 1 (programs) are shown one up from the byte.
  for (size_t i = 0; i < m_fields.size() && i < 4; ++i)
    record.bytes[i] = static_cast<BYTE>(std::clamp(m_fields[i].value - (m_fields[i].low == 1 ? 1 : 0), 0, 127));
}

// UpdateData must come first, as Fill reads the members and not the windows. Derived pages change
// the byte layout by overriding Fill or by rearranging the bytes afterwards.
BOOL CNumberPropPage::GetEvent(tagMPEVENT& record, int&) {
  if (!UpdateData(TRUE)) return FALSE;
  record.kind = m_kind;
  Fill(record);
  return TRUE;
}

// Shifts the signed bend to 0 to 16383 and splits it into low and high seven bits. A bend of 0
// becomes 8192 and bytes 0, 64; 100 becomes 8292 and bytes 100, 64; 8191 gives 127, 127.
void CPitchBendPropPage::Fill(tagMPEVENT& record) const {
  const int value = std::clamp(m_fields[0].value + 8192, 0, 16383);
  record.bytes[0] = static_cast<BYTE>(value & 0x7F);
  record.bytes[1] = static_cast<BYTE>(value >> 7);
}

BOOL CPATPropPage::OnInitDialog() {
  m_note.SubclassDlgItem(7000, this);
  m_note.m_middleCIsC4 = static_cast<BYTE>(m_middleCIsC4 ? 1 : 0);
  m_note.SetValue(60);
  return CNumberPropPage::OnInitDialog();
}

// The note has its own control outside the field table, so it is checked here before the base
// class reads the number.
BOOL CPATPropPage::GetEvent(tagMPEVENT& record, int& step) {
  CString typed;
  m_note.GetWindowText(typed);
  const int note = m_note.Parse(typed);
  if (note < 0 || note > 127) {
    SayOutOfRange();
    m_note.SetFocus();
    return FALSE;
  }
  if (!CNumberPropPage::GetEvent(record, step)) return FALSE;
  // Fill has put the pressure in byte 0, where the note belongs. It must move to byte 1 before the
  // note is written over it.
  record.bytes[1] = record.bytes[0];
  record.bytes[0] = static_cast<BYTE>(note);
  return TRUE;
}

// Shows either the database's voice chooser or the page's own number fields, never both.
BOOL CPatchPropPage::OnInitDialog() {
  CNumberPropPage::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(4, 4);
  const BOOL embedded = OpenEntryPage(client, DBREQ_VOICE);
  for (UINT id : {7050u, 7051u, 7052u, 7000u, 7001u, 7002u, 7010u, 7011u, 7012u})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(embedded ? SW_HIDE : SW_SHOW);
  return TRUE;
}

// With the chooser open the number fields are hidden, and a value in them must not make UpdateData
// fail.
void CPatchPropPage::DoDataExchange(CDataExchange* pDX) {
  if (!m_entryPage.IsOpen()) CNumberPropPage::DoDataExchange(pDX);
}

BOOL CPatchPropPage::GetEvent(tagMPEVENT& record, int& step) {
  if (m_entryPage.IsOpen()) return EntryPageEvent(record);
  return CNumberPropPage::GetEvent(record, step);
}

// ---- system exclusive, meta, MCI

BOOL CSysexPropPage::OnInitDialog() {
  CEventPropPage::OnInitDialog();
  CWnd* label = GetDlgItem(7054);
  if (!label) return TRUE;
  CRect below, client;
  label->GetWindowRect(&below);
  ScreenToClient(&below);
  GetClientRect(&client);
  if (OpenEntryPage(CRect(client.left, below.bottom + 1, client.right, client.bottom), DBREQ_SYSEXTEMPLATE))
    if (CWnd* notSetUp = GetDlgItem(7055)) notSetUp->ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CSysexPropPage::GetEvent(tagMPEVENT& record, int&) {
  CString text;
  GetDlgItemText(7000, text);
  // Typed text takes precedence over the template page, which is asked only while the field is
  // empty.
  if (m_entryPage.IsOpen() && text.IsEmpty()) return EntryPageEvent(record);
  const std::vector<BYTE> bytes = SysexTextToBytes(text);
  return SetData(record, MPEVENT_SYSEX, bytes.data(), bytes.size());
}

// Fills the type list from the fixed table for the kind of track and then from the component,
// prepares the key tree on the conductor track, and ends with ApplyType to show the controls of
// the first type.
BOOL CMetaPropPage::OnInitDialog() {
  CEventPropPage::OnInitDialog();
  auto* combo = static_cast<CComboBox*>(GetDlgItem(7036));
  // The data is set at the index AddString returns, so it stays with its name wherever the combo
  // places it.
  auto add = [&](const MetaType& t) { combo->SetItemData(combo->AddString(t.name), static_cast<DWORD_PTR>(t.type)); };
  if (m_conductor) std::for_each(std::begin(kConductorMeta), std::end(kConductorMeta), add);
  else std::for_each(std::begin(kTrackMeta), std::end(kTrackMeta), add);
  // The ZW component's own types follow; those of the conductor track only there.
  CEventInsertDlg* sheet = Sheet();
  // The component is fetched once and kept until the destructor, since its edit pages and its
  // events come from it later.
  if (CListDoc* doc = sheet ? sheet->Document() : nullptr; doc && !m_zw && doc->GetZWDatabase(&m_zw)) {
    ZWKindInfo* kinds = nullptr;
    int count = 0;
    if (SUCCEEDED(m_zw->GetKinds(&kinds, &count)) && kinds) {
      for (int i = 0; i < count; ++i) {
        // Kinds left out here still have their names freed below, as each name is a separate
        // allocation besides the array.
        if (kinds[i].name && (m_conductor || !kinds[i].conductorOnly)) {
          const std::string name = zep::FromUtf16(reinterpret_cast<const char16_t*>(kinds[i].name));
          combo->SetItemData(combo->AddString(name.c_str()), static_cast<DWORD>(kinds[i].kind) | kZWType);
        }
        CoTaskMemFree(kinds[i].name);
      }
      CoTaskMemFree(kinds);
    }
  }
  combo->SetCurSel(0);
  if (auto* denominators = static_cast<CComboBox*>(GetDlgItem(7037)))
    for (const char* d : {"1", "2", "4", "8", "16", "32"}) denominators->AddString(d);
  // The field's template position is saved before ApplyType first moves it. Each type starts from
  // this rectangle; otherwise the field would stay narrow after a tempo had made room for the
  // spin.
  if (CWnd* field = GetDlgItem(7000)) {
    field->GetWindowRect(&m_fieldRect);
    ScreenToClient(&m_fieldRect);
  }
  if (m_conductor)
    if (auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(7032))) {
      static const char* kMajor[] = {"Cb (7 Flat)", "Gb (6 Flat)", "Db (5 Flat)", "Ab (4 Flat)", "Eb (3 Flat)",
                                     "Bb (2 Flat)", "F (1 Flat)",  "C",           "G (1 Sharp)", "D (2 Sharp)",
                                     "A (3 Sharp)", "E (4 Sharp)", "B (5 Sharp)", "F# (6 Sharp)", "C# (7 Sharp)"};
      static const char* kMinor[] = {"Ab (7 Flat)", "Eb (6 Flat)", "Bb (5 Flat)", "F (4 Flat)",  "C (3 Flat)",
                                     "G (2 Flat)",  "D (1 Flat)",  "A",           "E (1 Sharp)", "B (2 Sharp)",
                                     "F# (3 Sharp)", "C# (4 Sharp)", "G# (5 Sharp)", "D# (6 Sharp)", "A# (7 Sharp)"};
      m_major = tree->InsertItem("Major");
      m_minor = tree->InsertItem("Minor");
      for (const char* key : kMajor) {
        const HTREEITEM item = tree->InsertItem(key, m_major);
        // The whole text must match, so "Cb (7 Flat)" and "C# (7 Sharp)" are not taken for C.
        if (strcmp(key, "C") == 0) m_defaultKey = item;
      }
      for (const char* key : kMinor) tree->InsertItem(key, m_minor);
    }
  ApplyType();
  return TRUE;
}

BEGIN_MESSAGE_MAP(CMetaPropPage, CEventPropPage)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMetaPropPage::~CMetaPropPage() {
  CloseZWPage();
  if (m_zw) m_zw->Release();
}

// Closes the hosted page while this window, its parent, still exists.
void CMetaPropPage::OnDestroy() {
  CloseZWPage();
  CEventPropPage::OnDestroy();
}

// Lets go of the page first, then its host window, then the object it edits. The members are
// reset, so ApplyType, OnDestroy and the destructor can each call it whether or not a page is
// open.
void CMetaPropPage::CloseZWPage() {
  m_zwPage.ReleasePage();
  if (m_zwPage.GetSafeHwnd()) m_zwPage.DestroyWindow();
  if (m_zwObject) m_zwObject->Release();
  m_zwObject = nullptr;
  m_zwKind = -1;
}

// Gets the object and its page's class from the component, creates the page and hosts it below the
// type list. Any failure gives back what was obtained so far and leaves no object or kind
// recorded. ApplyType closes the previous page before calling this.
void CMetaPropPage::OpenZWPage(int kind) {
  CLSID clsid{};
  IUnknown* object = nullptr;
  if (!m_zw || FAILED(m_zw->GetEditPage(kind, &clsid, &object)) || !object) {
    if (object) object->Release();
    return;
  }
  IPropertyPage* page = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IPropertyPage, reinterpret_cast<void**>(&page))) ||
      !page) {
    object->Release();
    return;
  }
  CRect below, client;
  GetDlgItem(7036)->GetWindowRect(&below);
  ScreenToClient(&below);
  GetClientRect(&client);
  const CRect area(client.left, below.bottom + 4, client.right, client.bottom);
  if (!m_zwPage.Create(this, area, kZWPageId) || FAILED(m_zwPage.SetPage(page, 1, &object))) {
    page->Release();
    object->Release();
    if (m_zwPage.GetSafeHwnd()) m_zwPage.DestroyWindow();
    return;
  }
  page->Release();  // the host keeps its own
  // The object's reference is kept, not released, until CloseZWPage. The kind is recorded only now
  // that the page is up, as GetEvent passes it to the component.
  m_zwObject = object;
  m_zwKind = kind;
}

// Rearranges the page for the selected type and resets the value to that type's default, so text
// typed for one type is not carried over to another.
void CMetaPropPage::ApplyType() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(7036));
  // No selection counts as type 0, which gets a plain empty text field.
  const DWORD_PTR item = combo->GetCurSel() >= 0 ? combo->GetItemData(combo->GetCurSel()) : 0;
  CloseZWPage();
  if (item & kZWType) {
    // The component's own type is edited on its page in place of the value field.
    GetDlgItem(7000)->ShowWindow(SW_HIDE);
    if (CWnd* tree = GetDlgItem(7032)) tree->ShowWindow(SW_HIDE);
    SetDlgItemText(7000, "");
    OpenZWPage(static_cast<int>(item & ~kZWType));
    return;
  }
  const int type = static_cast<int>(item);
  // A key is picked in the tree; the other types are typed, starting from their default text. A
  // tempo and a time signature's numerator have the spin beside them, the numerator the
  // denominator's list after its fraction bar.
  const bool key = type == 0x59 && m_major, spun = type == 0x51 || type == 0x58, fraction = type == 0x58;
  GetDlgItem(7000)->ShowWindow(key ? SW_HIDE : SW_SHOW);
  if (CWnd* tree = GetDlgItem(7032)) tree->ShowWindow(key ? SW_SHOW : SW_HIDE);
  if (key) static_cast<CTreeCtrl*>(GetDlgItem(7032))->SelectItem(m_defaultKey);
  CWnd* spin = GetDlgItem(7010);
  if (spin) spin->ShowWindow(spun ? SW_SHOW : SW_HIDE);
  for (UINT id : {7037u, 7038u})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(fraction ? SW_SHOW : SW_HIDE);
  CRect field = m_fieldRect;
  // The field ends where the spin begins, so that the two do not overlap.
  if (spun && spin) {
    CRect at;
    spin->GetWindowRect(&at);
    ScreenToClient(&at);
    field.right = at.left;
  }
  GetDlgItem(7000)->MoveWindow(&field);
  if (fraction)
    if (auto* denominators = static_cast<CComboBox*>(GetDlgItem(7037))) denominators->SelectString(-1, "4");
  SetDlgItemText(7000, type == 0x51 ? "120.00" : fraction ? "4" : "");
}

BOOL CMetaPropPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
  auto* combo = static_cast<CComboBox*>(GetDlgItem(7036));
  // Handles only the spin beside the value field; other notifications go to the base class.
  if (!nm || nm->hdr.code != UDN_DELTAPOS || nm->hdr.idFrom != 7010 || !combo || combo->GetCurSel() < 0)
    return CEventPropPage::OnNotify(wParam, lParam, pResult);
  // Up raises the value.
  const int type = static_cast<int>(combo->GetItemData(combo->GetCurSel()));
  CString text;
  GetDlgItemText(7000, text);
  if (type == 0x58) {
    CString numerator;
    // The numerator is stored in one byte and cannot be 0, hence 1 to 255. Up sends a negative
    // delta, so "4" with -1 becomes 5.
    numerator.Format("%d", std::clamp(atoi(text) - nm->iDelta, 1, 255));
    SetDlgItemText(7000, numerator);
  } else {
    std::vector<BYTE> data, stepped;
    // Other values are converted to event data, stepped there and shown as text again, so the spin
    // follows the same format rules as typing. Text that cannot be converted is left as it is.
    if (MetaBytes(type, text, data) && StepMetaData(data, -nm->iDelta, &stepped))
      SetDlgItemText(7000, MetaValueText(stepped.data(), static_cast<DWORD>(stepped.size())));
  }
  *pResult = 1;
  return TRUE;
}

// Builds the text the key signature conversion expects: the name up to the first blank plus the
// mode of its group. "Eb (3 Flat)" under Major gives "Eb Maj", and "A" under Minor, which has no
// blank, gives "A Min". A selected group or no selection gives an empty text.
CString CMetaPropPage::KeyText() {
  auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(7032));
  const HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
  const HTREEITEM root = item ? tree->GetParentItem(item) : nullptr;
  if (!item || !root) return CString();
  CString name = tree->GetItemText(item);
  const int blank = name.Find(' ');
  if (blank >= 0) name = name.Left(blank);
  return name + (root == m_minor ? " Min" : " Maj");
}

BOOL CMetaPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == 7036 && HIWORD(wParam) == CBN_SELCHANGE) {
    ApplyType();
    return TRUE;
  }
  return CEventPropPage::OnCommand(wParam, lParam);
}

// Has three outcomes: a component type is asked from the component, a lyric before notes is
// inserted at once, and the other types are converted from their text.
BOOL CMetaPropPage::GetEvent(tagMPEVENT& record, int&) {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(7036));
  if (combo->GetCurSel() < 0) return FALSE;
  if (combo->GetItemData(combo->GetCurSel()) & kZWType) {
    // The component's page applies its state to its object, which then gives the event.
    if (!m_zw || !m_zwPage.GetPage() || FAILED(m_zwPage.Apply())) return FALSE;
    tagMPEVENT made{};
    if (FAILED(m_zw->GetEventData(m_zwKind, &made))) {
      CoTaskMemFree(made.data);
      return FALSE;
    }
    // The component's buffer is copied and then freed, so the record owns only its own copy. An
    // event without data is refused, and a kind of 0 is taken as a meta event.
    const BOOL ok = made.data && made.length && SetData(record, made.kind ? made.kind : MPEVENT_META, made.data, made.length);
    CoTaskMemFree(made.data);
    return ok;
  }
  const int type = static_cast<int>(combo->GetItemData(combo->GetCurSel()));
  CString text;
  if (type == 0x59 && m_major) text = KeyText();
  else GetDlgItemText(7000, text);
  // Field and list together form one text: numerator "3" and denominator "4" are converted as
  // "3/4".
  if (type == 0x58) {
    // The numerator typed over the denominator picked.
    CString denominator;
    auto* denominators = static_cast<CComboBox*>(GetDlgItem(7037));
    if (denominators && denominators->GetCurSel() >= 0) denominators->GetLBText(denominators->GetCurSel(), denominator);
    text += "/" + denominator;
  }
  std::vector<BYTE> bytes;
  // A lyric before each note: its text is a lyric's.
  if (!MetaBytes(type == kLyricBeforeNote ? 5 : type, text, bytes)) return FALSE;
  // InsertLyricBeforeNotes puts the type byte in front itself, so the one from MetaBytes is
  // removed first. Returning FALSE keeps InsertFromActivePage from inserting a further event.
  if (type == kLyricBeforeNote) {
    // The lyrics go in here; the sheet itself inserts nothing more.
    bytes.erase(bytes.begin());
    if (CEventInsertDlg* sheet = Sheet()) sheet->InsertLyricBeforeNotes(record.time, bytes);
    return FALSE;
  }
  return SetData(record, MPEVENT_META, bytes.data(), bytes.size());
}

BOOL CMCIPropPage::OnInitDialog() {
  CEventPropPage::OnInitDialog();
  auto* combo = static_cast<CComboBox*>(GetDlgItem(7036));
  for (const char* command : {"play", "stop", "pause"}) combo->AddString(command);
  combo->SetCurSel(0);
  return TRUE;
}

BOOL CMCIPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Cancelling the file dialog leaves the typed path as it was.
  if (LOWORD(wParam) == 7030 && HIWORD(wParam) == BN_CLICKED) {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Wave File (*.WAV)|*.WAV|Avi File (*.AVI)|*.AVI|All File (*.*)|*.*||", this);
    if (dialog.DoModal() == IDOK) SetDlgItemText(7000, dialog.GetPathName());
    return TRUE;
  }
  return CEventPropPage::OnCommand(wParam, lParam);
}

// Joins command and path with a blank. "play" and "a.wav" give the ten bytes of "play a.wav"; the
// terminating zero is not counted in the length.
BOOL CMCIPropPage::GetEvent(tagMPEVENT& record, int&) {
  CString command, file;
  auto* combo = static_cast<CComboBox*>(GetDlgItem(7036));
  if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), command);
  GetDlgItemText(7000, file);
  const CString text = command + " " + file;
  return SetData(record, MPEVENT_MCI, reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(text)),
                 static_cast<size_t>(text.GetLength()));
}

// ---- the sheet

BEGIN_MESSAGE_MAP(CEventInsertDlg, CPropertySheet)
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CEventInsertDlg::CEventInsertDlg(CListDoc* doc, int location, POSITION track, POSITION block, int channel, UINT caption,
                                 CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage),
      m_pcPage(13011, MPEVENT_PROGRAM, {{7000, 7010, 1, 1, 128}}),
      m_catPage(13010, MPEVENT_CHANPRESSURE, {{7000, 7010, 0, 0, 127}}),
      m_doc(doc),
      m_track(track),
      m_block(block),
      m_channel(channel),
      m_location(location),
      m_time(doc) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  EnableStackedTabs(TRUE);  // twelve pages: the tabs wrap into rows
  // Set before the early returns below, because FlushNoteOff and the destructor look at m_pending
  // whichever pages were added.
  m_pending.kind = MPEVENT_EMPTY;
  // If the document cannot be read, the sheet is left without pages.
  CDocAccess read(doc);
  if (!read.IsOpen()) return;
  // The song's first MIDI track is the conductor track: only meta events go there.
  POSITION first = nullptr, next = nullptr;
  _MPTRACKINFO record{};
  if (doc->GetFirstTrack(&first, &record, &next, 2)) {
    // Track and block records come with their own name and attachment, which the caller gives back
    // after each successful call.
    CoTaskMemFree(record.name);
    if (record.attach) record.attach->Release();
  }
  if (first && first == track) {
    m_metaPage.m_conductor = TRUE;
    AddPage(&m_metaPage);
    // The requested first page may be an index that a sheet with a single page does not have.
    m_nCurPage = 0;
    return;
  }
  m_rpnPage = std::make_unique<CCtrlPropPage>(201);
  m_nrpnPage = std::make_unique<CCtrlPropPage>(202);
  for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{
           &m_notePage, &m_ctrlPage, &m_pitchBendPage, &m_pcPage, &m_catPage, &m_patPage, &m_sysexPage, &m_metaPage,
           &m_patchPage, m_rpnPage.get(), m_nrpnPage.get(), &m_mciPage})
    AddPage(page);
}

CEventInsertDlg::~CEventInsertDlg() { ClearEventRecord(&m_pending); }

BOOL CEventInsertDlg::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  CString text;
  m_ok.SetWindowText(text.LoadString(10001) ? text : CString("Insert"));
  m_cancel.SetWindowText(text.LoadString(200) ? text : CString("Close"));
  // The location and the auto step sit left of the buttons.
  CRect client;
  GetClientRect(&client);
  const int y = client.Height() - 36, h = 22;
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  int x = 8;
  // The sheet keeps each control in m_controls; without that the object would be destroyed at the
  // end of the calling lambda, and its window with it. x moves on by the width plus 2, so a 48
  // wide label at 8 puts the next control at 58.
  auto add = [&](std::unique_ptr<CWnd> control, int width) {
    control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    x += width + 2;
    m_controls.push_back(std::move(control));
  };
  // A label is as wide as its text in the interface language, at least `width`.
  auto label = [&](UINT id, const char* fallback, int width) {
    const CString caption = ListString(id, fallback);
    {
      // The text is measured with the font the label will use, and the old font is selected again
      // before the DC is released.
      CClientDC dc(this);
      HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), font);
      width = std::max(width, static_cast<int>(dc.GetTextExtent(caption).cx) + 4);
      ::SelectObject(dc.GetSafeHdc(), old);
    }
    auto s = std::make_unique<CStatic>();
    s->Create(caption, WS_CHILD | WS_VISIBLE, CRect(x, y + 4, x + width, y + h), this);
    add(std::move(s), width);
  };
  auto number = [&](UINT id, UINT spinId, int width, DWORD spinStyle) {
    auto e = std::make_unique<CEdit>();
    e->CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER, CRect(x, y, x + width, y + h), this, id);
    add(std::move(e), width);
    auto spin = std::make_unique<CSpinButtonCtrl>();
    // UDS_AUTOBUDDY attaches the spin to the window created just before it, so each edit must be
    // followed directly by its spin.
    spin->Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | spinStyle, CRect(x, y, x + 14, y + h), this,
                 spinId);
    add(std::move(spin), 4);
  };
  label(list::kStrLocation, "Location", 48);
  // These spins do not write numbers into their fields; the text of the location is left to
  // m_time.
  for (int i = 0; i < 3; ++i) number(kLocationFields[i * 2], kLocationFields[i * 2 + 1], 70, 0);
  label(list::kStrAutoStep, "AutoStep", 48);
  // Here the spin writes the number itself. Without UDS_NOTHOUSANDS it could show 1,000, which
  // GetDlgItemInt would not read as 1000.
  number(kAutoStepField, kAutoStepSpin, 60, UDS_SETBUDDYINT | UDS_NOTHOUSANDS);
  SetRange(this, kAutoStepSpin, 0, 9999);
  SetDlgItemInt(kAutoStepField, 0, FALSE);
  // A narrow sheet grows so that the buttons stay right of the added fields.
  if (m_ok.GetSafeHwnd()) {
    CRect ok;
    m_ok.GetWindowRect(&ok);
    ScreenToClient(&ok);
    // The buttons must start 6 pixels after the last added control. With x at 300 and the OK
    // button at 260, window and buttons move by 300 + 6 - 260 = 46.
    const int grow = x + 6 - ok.left;
    if (grow > 0) {
      CRect window;
      GetWindowRect(&window);
      SetWindowPos(nullptr, 0, 0, window.Width() + grow, window.Height(), SWP_NOMOVE | SWP_NOZORDER);
      for (CButton* button : {&m_ok, &m_cancel}) {
        if (!button->GetSafeHwnd()) continue;
        CRect r;
        button->GetWindowRect(&r);
        ScreenToClient(&r);
        button->SetWindowPos(nullptr, r.left + grow, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
    }
  }
  // The location fields must exist by now, because m_time attaches to them by their ids.
  if (!m_time.Attach(this, m_location, kLocationFields)) AfxThrowMemoryException();
  EnableAutoStep(m_autoStepOn);
  return TRUE;
}

BOOL CEventInsertDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The base class would close the sheet on IDOK, so the command stops here. A zero lParam also
  // lets through an IDOK sent without a button.
  if (LOWORD(wParam) == IDOK && (HIWORD(wParam) == BN_CLICKED || lParam == 0)) {
    InsertFromActivePage();
    return TRUE;
  }
  return CPropertySheet::OnCommand(wParam, lParam);
}

// Remembers the state even while the fields do not exist; InsertFromActivePage uses the flag, not
// the windows.
void CEventInsertDlg::EnableAutoStep(BOOL enable) {
  m_autoStepOn = enable;
  for (UINT id : {kAutoStepField, kAutoStepSpin})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(enable);
}

int CEventInsertDlg::GetLocation() const { return m_time.Editor(0) ? m_time.GetTicks(0) : 0; }

// Runs in three stages: read the block and track, let the page fill the record, then edit. The
// read access ends before the page is asked, because a page may show a message or, for lyrics
// before notes, open an edit of its own.
void CEventInsertDlg::InsertFromActivePage() {
  auto* page = dynamic_cast<CEventPropPage*>(GetActivePage());
  if (!page || !m_doc) return;
  tagMPEVENT e{};
  int location = GetLocation();
  DWORD port = 0;
  int64_t start = 0;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return;
    _MPBLOCKINFO block{};
    if (!m_doc->GetBlock(m_track, m_block, &block, 0)) return;
    start = block.start;
    CoTaskMemFree(block.name);
    if (block.attach) block.attach->Release();
    // An event cannot lie before its block. With a block starting at 1920, a location of 1000 is
    // raised to 1920, and the field shows it.
    if (location < start) {
      location = static_cast<int>(start);
      m_time.SetTicks(0, location);
    }
    _MPTRACKINFO track{};
    if (!m_doc->GetTrack(m_track, &track, 0)) return;
    port = track.port;
    CoTaskMemFree(track.name);
    if (track.attach) track.attach->Release();
  }
  e.flags = 4;
  e.channel = static_cast<DWORD>(m_channel);
  // Event times count from the start of the block: location 2400 in a block starting at 1920 gives
  // 480.
  e.time = location - start;
  e.format = MPTIME_TICKS;
  int step = 0;
  if (!page->GetEvent(e, step)) {
    ClearEventRecord(&e);
    return;
  }
  {
    CDocEdit edit(m_doc, ListString(list::kStrInsertEvent, "Insert Event"));
    if (!edit.IsOpen()) {
      ClearEventRecord(&e);
      return;
    }
    m_doc->ClearEventSelection();
    if (m_doc->InsertEvent(m_track, m_block, &e, nullptr, FALSE) && m_monitor) {
      // The port is set after the insert, so it reaches only the copy sent to the host.
      e.port = port;
      MonitorEvent(e);
    }
    // The typed step replaces the page's own while auto step is on, even when it is 0. A step of 0
    // leaves the location where it is.
    if (m_autoStepOn) step = static_cast<int>(GetDlgItemInt(kAutoStepField, nullptr, FALSE));
    if (step)
      if (CTimeEdit* editor = m_time.Editor(0)) editor->AddClocks(step);
  }
  // InsertEvent leaves this record with the caller, so its data is released here.
  ClearEventRecord(&e);
}

// Puts the same lyric one tick before each note start from the given time on, which like the
// events' times counts from the block start. TRUE means that at least one was inserted.
BOOL CEventInsertDlg::InsertLyricBeforeNotes(int64_t time, const std::vector<BYTE>& text) {
  // The times are collected first and the lyrics inserted afterwards, so the walk never runs over
  // events that are being added, and the read access is closed before the edit opens.
  std::vector<int64_t> times;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT r{};
    BOOL ok = m_doc->GetFirstEventEx(m_track, m_block, &event, &r, &next, MPFILTER_ALLKINDS);
    while (ok && event) {
      // Comparing with the last time is enough because the events are walked in time order. A
      // chord of three notes at 480 gives one lyric at 479.
      if (r.kind == MPEVENT_NOTE && r.time >= time && (times.empty() || times.back() != r.time)) times.push_back(r.time);
      ClearEventRecord(&r);
      if (!next) break;
      ok = m_doc->GetNextEventEx(m_track, m_block, &event, &r, &next, MPFILTER_ALLKINDS);
    }
  }
  if (times.empty()) {
    AfxMessageBox(ListString(1006, "No note event"), MB_ICONEXCLAMATION);
    return FALSE;
  }
  std::vector<BYTE> bytes = text;
  bytes.insert(bytes.begin(), 5);
  CDocEdit edit(m_doc, ListString(list::kStrInsertEvent, "Insert Event"));
  if (!edit.IsOpen()) return FALSE;
  m_doc->ClearEventSelection();
  int inserted = 0;
  for (const int64_t at : times) {
    tagMPEVENT lyric{};
    lyric.flags = 4;
    lyric.format = MPTIME_TICKS;
    // A note at the very start of the block has no tick before it, so its lyric shares time 0.
    lyric.time = std::max<int64_t>(at - 1, 0);
    if (!SetData(lyric, MPEVENT_META, bytes.data(), bytes.size())) break;
    const BOOL made = m_doc->InsertEvent(m_track, m_block, &lyric, nullptr, FALSE);
    ClearEventRecord(&lyric);
    // The first failure stops the loop; lyrics inserted before it remain and still count as
    // success.
    if (!made) break;
    ++inserted;
  }
  return inserted > 0;
}

// Sounds an inserted event through the host and, for a note, arranges its note off.
void CEventInsertDlg::MonitorEvent(const tagMPEVENT& record) {
  // There is room for one pending note, so the previous one is ended before its record is
  // overwritten.
  FlushNoteOff();
  if (FAILED(m_doc->CallHostObject(&record, 1))) return;
  // Only the channel part is kept: the data belong to the inserted record.
  m_pending = record;
  // The copy shares its pointers with the caller's record, which is cleared soon after. Keeping
  // them would make the destructor release the same memory again.
  if (record.kind & (MPEVENT_SYSEX | MPEVENT_META | MPEVENT_MCI)) m_pending.data = nullptr, m_pending.length = 0;
  m_pending.attach = nullptr;
  // The note sounds for half a second, whatever its gate. If no timer can be had, the note off
  // waits for the next event or for the sheet to close.
  if (record.kind == MPEVENT_NOTE) m_noteOffTimer = SetTimer(kNoteOffTimer, 500, nullptr);
}

// Ends the pending note, if there is one, and empties the record, so calling it again sends
// nothing. The test is on the record and not the timer, so a note without a timer is ended too.
void CEventInsertDlg::FlushNoteOff() {
  if (m_noteOffTimer) {
    KillTimer(m_noteOffTimer);
    m_noteOffTimer = 0;
  }
  if (m_pending.kind == MPEVENT_NOTE && m_doc) {
    // A note off carries its velocity in byte 1, while the note record keeps it in byte 2: note 60
    // with velocities 100 and 64 is ended by 60, 64.
    m_pending.bytes[1] = m_pending.bytes[2];
    m_pending.kind = MPEVENT_NOTEOFF;
    m_doc->CallHostObject(&m_pending, 1);
  }
  m_pending = tagMPEVENT{};
  m_pending.kind = MPEVENT_EMPTY;
}

void CEventInsertDlg::OnTimer(UINT_PTR id) {
  if (id == kNoteOffTimer) FlushNoteOff();
}

// A note still sounding is ended now, while the window that owns the timer exists.
void CEventInsertDlg::OnDestroy() {
  FlushNoteOff();
  CPropertySheet::OnDestroy();
}
