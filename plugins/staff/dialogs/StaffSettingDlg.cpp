/*
 * Edits the staff setting of one track in member copies, so the stored setting stays untouched
 * until a record is built and handed over. LoadSetting fills the members, ShowSettings puts them
 * in the controls, ReadControls takes them back, and BuildRecord packs them for the score data.
 * Apply runs that whole way back, while OK only reads the controls and leaves storing to the
 * caller. The clef choice lives in m_savedClefs while the dialog is open and reaches m_clefs from
 * there. Row access, tablature editing and Apply are virtual, so a derived dialog can work without
 * a pane.
 */
#include "plugins/staff/dialogs/StaffSettingDlg.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "framework/doc/Lists.h"
#include "platform/com/Com.h"
#include "plugins/staff/dialogs/PercSettingDlg.h"
#include "plugins/staff/dialogs/TabSettingDlg.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffSetting.h"
#include "plugins/staff/window/StaffEditWnd.h"

using namespace zep::staff;

namespace {
// These values are stored in the record's staffByte1. LoadSetting accepts nothing above kOrgan, so
// a further kind would need that bound raised too.
constexpr BYTE kPlain = 0, kByChannel = 1, kPercussion = 2, kTablature = 3, kOrgan = 4;
// The low four bits are the upper stave's clef and the next four the lower one's, as indexes into
// kClefNames: 0x110 reads as G CLEF above and F CLEF below, with a further bit set above them.
constexpr WORD kSpecialClefs = 0x110;
// Fills the channel slots of strings a tablature does not have. It lies outside the channel range
// 0 to 15, so LoadSetting, meeting it in a string slot, puts the slot's own index there.
constexpr BYTE kNoString = 32;
// The order is part of the stored format: m_quantize is the list index plus 3, so 8th is 4 and
// 64th is 7.
const char* const kQuantizeNames[] = {"Quater", "8th", "16th", "32th", "64th"};
const char* const kClefNames[] = {"G CLEF", "F CLEF", "ALTO", "TENOR"};
// Each spin and the edit it steps, with the edit's range.
struct SpinEdit {
  UINT spin, edit;
  int low, high;
};
constexpr SpinEdit kSpins[] = {{IDC_SET_SPLIT_SPIN, IDC_SET_SPLIT, 0, 127}, {IDC_SET_PART1_SPIN, IDC_SET_PART1, 1, 16},
                               {IDC_SET_PART2_SPIN, IDC_SET_PART2, 1, 16}, {IDC_SET_UPPER_SPIN, IDC_SET_UPPER, 1, 16},
                               {IDC_SET_LOWER_SPIN, IDC_SET_LOWER, 1, 16}, {IDC_SET_PEDAL_SPIN, IDC_SET_PEDAL, 1, 16}};

// A whole decimal number, or `fallback` for anything else.
int TypedNumber(const CString& text, int fallback) {
  const char* s = text;
  char* end = nullptr;
  // strtol sets errno only on an error, so an older value has to be cleared for the test below to
  // mean anything.
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (end == s || errno) return fallback;
  while (*end == ' ') ++end;
  // Trailing blanks are allowed, other trailing text is not: "12 " gives 12 and "12a" the
  // fallback. The clamp keeps the value within an int and leaves room for a spin step to be added.
  return *end ? fallback : static_cast<int>(std::clamp<long>(v, -100000, 100000));
}

// The copy includes the terminating zero and comes from the COM task allocator, so whoever ends up
// with it must release it with CoTaskMemFree. It is null when the allocation fails.
char* TaskCopy(const CString& s) {
  const size_t n = static_cast<size_t>(s.GetLength()) + 1;
  auto* copy = static_cast<char*>(CoTaskMemAlloc(n));
  if (copy) std::memcpy(copy, static_cast<LPCSTR>(s), n);
  return copy;
}
}  // namespace

CStaffSettingDlg::CStaffSettingDlg(CStaffEditWnd* pane, CStaffDoc* doc, CWnd* parent)
    : CDialog(IDD_STAFF_SETTING, parent), m_pane(pane), m_doc(doc) {}

CStaffSettingDlg::~CStaffSettingDlg() { DeletePercussionSet(); }

// The lists hold plain pointers that this dialog owns, so each object is deleted as it is taken
// out. The empty lists can then be filled again.
void CStaffSettingDlg::DeletePercussionSet() {
  while (!m_groups.IsEmpty()) delete m_groups.RemoveHead();
  while (!m_notes.IsEmpty()) delete m_notes.RemoveHead();
}

// Every group and note is copied into a new object, so the setting passed in may go away
// afterwards; LoadRow passes a local one.
void CStaffSettingDlg::CopyPercussionSet(const CStaffSetting& s) {
  DeletePercussionSet();
  for (int i = 0; i < s.GroupCount(); ++i) {
    auto* g = new CStaffPercGroup;
    g->Copy(*s.Group(i));
    m_groups.AddTail(g);
  }
  for (int j = 0; j < s.NoteCount(); ++j) {
    auto* n = new CStaffPercNote;
    n->Copy(*s.Note(j));
    m_notes.AddTail(n);
  }
}

void CStaffSettingDlg::LoadSetting(const CStaffSetting& s) {
  // A record from a song may carry anything: what lies out of range takes its default.
  m_kind = s.m_byte0 <= kOrgan ? s.m_byte0 : kPlain;
  m_staves = s.m_byte1 <= 2 ? s.m_byte1 : 0;
  m_percLines = s.m_word2;
  m_quantize = s.m_quantize >= 3 && s.m_quantize <= 7 ? s.m_quantize : 5;
  m_clefs = s.m_word5;
  m_split = s.m_byte8 <= 127 ? s.m_byte8 : 60;
  // The same leading bytes are read three ways, since their meaning depends on the kind, and each
  // reading is made valid by itself. A 32 in the third byte becomes 2 as a string channel but 15
  // as the organ pedal channel.
  for (int i = 0; i < 2; ++i) m_partChannels[i] = std::min<BYTE>(s.m_group1[i], 15);
  for (int i = 0; i < 6; ++i) m_stringChannels[i] = s.m_group1[i] <= 15 ? s.m_group1[i] : static_cast<BYTE>(i);
  for (int i = 0; i < 3; ++i) m_organChannels[i] = std::min<BYTE>(s.m_group1[i], 15);
  m_variation = s.m_byte15 < kTabVariations ? s.m_byte15 : 0;
  std::memcpy(m_tunings, s.m_group2, sizeof m_tunings);
  for (BYTE& t : m_tunings) t = std::min<BYTE>(t, 127);
  // A split asked for on one track must not carry over to the next one loaded.
  m_splitStrings = FALSE;
  // Stave space may be 2 to 10 and track space 4 to 10, the ranges of their lists. ShowSettings
  // subtracts 2 and 4 to get the list index, so a value below these would give a negative one.
  const DWORD stave = s.m_value23, track = s.m_value27;
  m_staveSpace = stave >= 2 && stave <= 10 ? static_cast<BYTE>(stave) : 2;
  m_trackSpace = track >= 4 && track <= 10 ? static_cast<BYTE>(track) : 6;
  m_instrumentName = s.m_instrumentName;
  m_instrumentType = s.m_instrumentType;
  CopyPercussionSet(s);
}

// Writes the percussion notes and groups into the record, dropping those beyond the fixed array
// sizes, and returns the voices in use as bits: 1 and 2 for the first stave, 4 and 8 for the
// second, the lower of each pair for stem 0.
BYTE CStaffSettingDlg::FillRecord(STAFFINFORECORD* r) const {
  int j = 0;
  for (POSITION p = m_notes.GetHeadPosition(); p && j < kPercNotes; ++j) {
    const auto* n = static_cast<const CStaffPercNote*>(m_notes.GetNext(p));
    r->percNames[j] = TaskCopy(n->m_name);
    r->percGroup[j] = n->m_group;
    r->percStyle[j] = n->m_head;
  }
  BYTE flags = 0;
  int i = 0;
  for (POSITION p = m_groups.GetHeadPosition(); p && i < kPercGroups; ++i) {
    const auto* g = static_cast<const CStaffPercGroup*>(m_groups.GetNext(p));
    r->groupByte1[i] = g->m_position;
    r->groupByte2[i] = g->m_stave;
    r->groupByte3[i] = g->m_stem;
    r->groupValue[i] = static_cast<DWORD>(g->m_primary);
    // A group at position 15 or without notes is still written to the record but does not count as
    // a voice in use.
    if (g->m_position == 15 || g->GetNoteCount() == 0) continue;
    flags |= g->m_stave == 0 ? (g->m_stem == 0 ? 1 : 2) : (g->m_stem == 0 ? 4 : 8);
  }
  // Each stave shown has a voice.
  if (!(flags & 3)) flags |= 1;
  // A second stave gets a voice even when no group uses it. With m_staves at 1 and no groups, the
  // two rules give 1 and then 5.
  if (m_staves >= 1 && !(flags & 12)) flags |= 4;
  return flags;
}

void CStaffSettingDlg::BuildRecord(STAFFINFORECORD* r) const {
  // Clearing comes first, so that name slots FillRecord does not reach stay null instead of
  // holding stray pointers.
  std::memset(r, 0, sizeof *r);
  r->staffByte1 = m_kind;
  r->staffByte2 = static_cast<BYTE>(m_staves);
  r->staffWord1 = m_percLines;
  r->trackState = m_quantize;
  r->staffWord2 = m_clefs;
  r->splitNote = m_split;
  // Two part channels followed by each remaining slot's own index is the layout for all but two
  // kinds. A tablature replaces all six, so with 4 strings slots 4 and 5 get kNoString; an organ
  // replaces the first three.
  BYTE channels[6] = {m_partChannels[0], m_partChannels[1], 2, 3, 4, 5};
  const int strings = TabStringCount(m_variation);
  if (m_kind == kTablature)
    for (int i = 0; i < 6; ++i) channels[i] = i < strings ? m_stringChannels[i] : kNoString;
  if (m_kind == kOrgan) std::copy(m_organChannels, m_organChannels + 3, channels);
  std::memcpy(r->stringMap, channels, 6);
  r->staffByte4 = m_variation;
  std::memcpy(r->tuning, m_tunings, 6);
  r->stringCount = static_cast<BYTE>(strings);
  r->staffValue1 = m_staveSpace;
  r->staffValue2 = m_trackSpace;
  r->staffByte3 = FillRecord(r);
  // This field carries the instrument's name as text; the number in m_instrumentType does not go
  // into the record.
  r->instrumentType = TaskCopy(m_instrumentName);
}

BOOL CStaffSettingDlg::StoreRecord() {
  if (!m_pane || !m_doc) return FALSE;
  // The track is looked up before the record is built, so the early returns leave no allocated
  // names behind.
  const POSITION track = m_pane->GetRowTrack(m_track);
  if (!track) return FALSE;
  STAFFINFORECORD record;
  BuildRecord(&record);
  // The score data takes the record's names, also when it refuses it.
  return m_doc->SetStaffInfo(track, record);
}

// ---------------------------------------------------------------- the controls

void CStaffSettingDlg::Enable(std::initializer_list<UINT> ids, BOOL enable) {
  for (UINT id : ids)
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(enable);
}

// The user sees channels 1 to 16 and the members hold 0 to 15: "10" gives 9, while "17", an empty
// field or other text gives 0.
BYTE CStaffSettingDlg::ChannelOf(UINT edit) const {
  CString text;
  GetDlgItemText(static_cast<int>(edit), text);
  const int channel = TypedNumber(text, 1);
  return static_cast<BYTE>((channel >= 1 && channel <= 16 ? channel : 1) - 1);
}

BOOL CStaffSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const SpinEdit& s : kSpins)
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(s.spin)))) spin->SetRange32(s.low, s.high);
  auto* quantize = static_cast<CComboBox*>(GetDlgItem(IDC_SET_QUANTIZE));
  for (const char* name : kQuantizeNames) quantize->AddString(name);
  auto* clef = static_cast<CComboBox*>(GetDlgItem(IDC_SET_CLEF));
  for (const char* name : kClefNames) clef->AddString(name);
  char number[8];
  // One loop fills both lists. Stave space starts at 2 and track space at 4, so their list indexes
  // are the value less 2 and less 4.
  for (int v = 2; v <= 10; ++v) {
    std::snprintf(number, sizeof number, "%d", v);
    static_cast<CComboBox*>(GetDlgItem(IDC_SET_STAVE_SPACE))->AddString(number);
    if (v >= 4) static_cast<CComboBox*>(GetDlgItem(IDC_SET_TRACK_SPACE))->AddString(number);
  }
  // Must follow the filling of the lists, as it selects entries in them. It comes before the
  // document is opened, so the settings show even when that fails and the track and instrument
  // lists stay empty.
  ShowSettings();
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return TRUE;
  auto* tracks = static_cast<CComboBox*>(GetDlgItem(IDC_SET_TRACK));
  for (int row = 0; row < RowCount(); ++row) {
    const int item = tracks->AddString(RowName(row));
    if (item >= 0) tracks->SetItemDataPtr(item, m_pane ? m_pane->GetRowTrack(row) : nullptr);
  }
  tracks->SetCurSel(m_track);
  auto* instruments = static_cast<CComboBox*>(GetDlgItem(IDC_SET_INSTRUMENT));
  CStaffSetting::ReadInstrumentTypes([&](const CString& name, LONG value) {
    const int item = instruments->AddString(name);
    if (item < 0) return false;
    instruments->SetItemData(item, static_cast<DWORD_PTR>(value));
    return true;
  });
  // The stored name is looked for without regard to case. When it is not listed, the first entry
  // is selected, and ReadControls takes its name from there.
  int chosen = 0;
  for (int i = 0; i < instruments->GetCount(); ++i) {
    CString listed;
    instruments->GetLBText(i, listed);
    if (listed.GetLength() == m_instrumentName.GetLength() && listed.CompareNoCase(m_instrumentName) == 0) {
      chosen = i;
      break;
    }
  }
  if (instruments->GetCount() > 0) instruments->SetCurSel(chosen);
  return TRUE;
}

// Shows the clef of whichever stave the Down box points at. With 0x110 saved, that is index 1 when
// ticked and 0 when not; a value above 3 has no entry and shows as the first.
void CStaffSettingDlg::ShowClef() {
  const BOOL down = IsDlgButtonChecked(IDC_SET_CLEF_DOWN) == BST_CHECKED;
  const int clef = (m_savedClefs >> (down ? 4 : 0)) & 0x0F;
  static_cast<CComboBox*>(GetDlgItem(IDC_SET_CLEF))->SetCurSel(clef <= 3 ? clef : 0);
}

void CStaffSettingDlg::ChooseClef() {
  const int chosen = static_cast<CComboBox*>(GetDlgItem(IDC_SET_CLEF))->GetCurSel();
  if (chosen < 0) return;
  const int shift = IsDlgButtonChecked(IDC_SET_CLEF_DOWN) == BST_CHECKED ? 4 : 0;
  // Only the four bits of the chosen stave are replaced. Choosing ALTO for the lower stave turns
  // 0x110 into 0x120, keeping the upper clef and the higher bit.
  m_savedClefs = static_cast<WORD>((m_savedClefs & ~(0x0F << shift)) | (chosen << shift));
  m_clefs = m_savedClefs;
}

void CStaffSettingDlg::ShowSettings() {
  // The dialog is reused when another track is chosen, so ticks left from the previous one are
  // cleared first.
  for (UINT id : {IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_CLEF_DOWN}) CheckDlgButton(static_cast<int>(id), BST_UNCHECKED);
  m_savedClefs = m_clefs;
  auto* clef = static_cast<CComboBox*>(GetDlgItem(IDC_SET_CLEF));
  // Percussion and tablature have no clef choice of their own to show, so the saved pair is set to
  // the special one. It is what the clef list falls back on once Tab is unticked.
  if ((m_clefs & 0x0F) > 3 || m_kind == kPercussion || m_kind == kTablature) {
    m_savedClefs = kSpecialClefs;
    clef->SetCurSel(0);
  } else {
    clef->SetCurSel(m_clefs & 0x0F);
  }
  const UINT staves = m_staves == 1 ? IDC_SET_BOTH : IDC_SET_SINGLE;
  for (UINT id : {IDC_SET_PART, IDC_SET_PERCUSSION, IDC_SET_TAB, IDC_SET_ORGAN})
    CheckDlgButton(static_cast<int>(id), BST_UNCHECKED);
  switch (m_kind) {
    case kByChannel:
      CheckDlgButton(IDC_SET_PART, BST_CHECKED);
      CheckDlgButton(IDC_SET_BOTH, BST_CHECKED);
      break;
    case kPercussion:
      CheckDlgButton(IDC_SET_PERCUSSION, BST_CHECKED);
      CheckDlgButton(static_cast<int>(staves), BST_CHECKED);
      m_clefs = kSpecialClefs;
      break;
    case kTablature:
      CheckDlgButton(IDC_SET_TAB, BST_CHECKED);
      CheckDlgButton(IDC_SET_SINGLE, BST_CHECKED);
      m_staves = 0;
      m_clefs = kSpecialClefs;
      break;
    case kOrgan:
      CheckDlgButton(IDC_SET_ORGAN, BST_CHECKED);
      CheckDlgButton(IDC_SET_SINGLE, BST_CHECKED);
      m_staves = 0;
      break;
    default: CheckDlgButton(static_cast<int>(staves), BST_CHECKED); break;
  }
  // The handlers of the ticked boxes set what is enabled.
  OnCheck(IsDlgButtonChecked(IDC_SET_BOTH) == BST_CHECKED ? IDC_SET_BOTH : IDC_SET_SINGLE);
  const UINT special = m_kind == kPercussion ? IDC_SET_PERCUSSION : m_kind == kTablature ? IDC_SET_TAB
                       : m_kind == kOrgan    ? IDC_SET_ORGAN
                                             : 0;
  // Setting a tick from code sends no click message, so the handler is called directly. With no
  // special kind it is called for the unticked Percussion box, which disables the edit buttons,
  // the line choices and the organ channels in one go.
  OnCheck(special ? special : IDC_SET_PERCUSSION);
  SetDlgItemInt(IDC_SET_PART1, m_partChannels[0] + 1u);
  SetDlgItemInt(IDC_SET_PART2, m_partChannels[1] + 1u);
  SetDlgItemInt(IDC_SET_UPPER, m_organChannels[0] + 1u);
  SetDlgItemInt(IDC_SET_LOWER, m_organChannels[1] + 1u);
  SetDlgItemInt(IDC_SET_PEDAL, m_organChannels[2] + 1u);
  static_cast<CComboBox*>(GetDlgItem(IDC_SET_QUANTIZE))->SetCurSel(m_quantize - 3);
  SetDlgItemInt(IDC_SET_SPLIT, std::min<BYTE>(m_split, 127));
  static_cast<CComboBox*>(GetDlgItem(IDC_SET_STAVE_SPACE))->SetCurSel(m_staveSpace - 2);
  static_cast<CComboBox*>(GetDlgItem(IDC_SET_TRACK_SPACE))->SetCurSel(m_trackSpace - 4);
  // The low four bits belong to the upper stave and the rest to the lower: 16 means one line below
  // and five above, 17 one line on both. ReadControls writes the same two values back.
  const BOOL upLine = (m_percLines & 0x0F) != 0, downLine = m_percLines >= 16;
  CheckRadioButton(IDC_SET_UP_FIVE, IDC_SET_UP_LINE, upLine ? IDC_SET_UP_LINE : IDC_SET_UP_FIVE);
  CheckRadioButton(IDC_SET_DOWN_FIVE, IDC_SET_DOWN_LINE, downLine ? IDC_SET_DOWN_LINE : IDC_SET_DOWN_FIVE);
}

void CStaffSettingDlg::OnCheck(UINT id) {
  const BOOL on = IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
  const auto partChannels = {IDC_SET_PART1, IDC_SET_PART1_SPIN, IDC_SET_PART2, IDC_SET_PART2_SPIN};
  const auto organ = {IDC_SET_UPPER, IDC_SET_UPPER_SPIN, IDC_SET_LOWER, IDC_SET_LOWER_SPIN, IDC_SET_PEDAL, IDC_SET_PEDAL_SPIN};
  const auto lines = {IDC_SET_UP_FIVE, IDC_SET_UP_LINE, IDC_SET_DOWN_FIVE, IDC_SET_DOWN_LINE};
  switch (id) {
    case IDC_SET_SINGLE:
      // Single and Both exclude each other, so the one that is off does nothing and leaves the
      // enabling to the one that is on.
      if (!on) return;
      Enable({IDC_SET_PART, IDC_SET_SPLIT, IDC_SET_SPLIT_SPIN}, FALSE);
      Enable(partChannels, FALSE);
      return;
    case IDC_SET_BOTH:
      if (!on) return;
      Enable({IDC_SET_PART, IDC_SET_SPLIT, IDC_SET_SPLIT_SPIN}, TRUE);
      Enable(partChannels, IsDlgButtonChecked(IDC_SET_PART) == BST_CHECKED);
      return;
    case IDC_SET_PART: Enable(partChannels, on); return;
    // Percussion, Tab and Organ may all be off, but at most one may be on. Each therefore unticks
    // the other two when ticked, and disables their controls in either case.
    case IDC_SET_PERCUSSION:
      Enable({IDC_SET_PERCUSSION_EDIT}, on);
      Enable(lines, on);
      Enable({IDC_SET_TAB_EDIT}, FALSE);
      Enable(organ, FALSE);
      if (on) {
        CheckDlgButton(IDC_SET_TAB, BST_UNCHECKED);
        CheckDlgButton(IDC_SET_ORGAN, BST_UNCHECKED);
      }
      return;
    case IDC_SET_TAB:
      Enable({IDC_SET_TAB_EDIT}, on);
      Enable({IDC_SET_PERCUSSION_EDIT}, FALSE);
      Enable(organ, FALSE);
      if (on) {
        CheckDlgButton(IDC_SET_PERCUSSION, BST_UNCHECKED);
        CheckDlgButton(IDC_SET_ORGAN, BST_UNCHECKED);
        Enable(lines, FALSE);
      } else {
        // Leaving tablature brings back the clefs held in m_savedClefs, since m_clefs may have
        // been overwritten for the tablature.
        m_clefs = m_savedClefs;
        ShowClef();
      }
      return;
    case IDC_SET_ORGAN:
      Enable(organ, on);
      Enable({IDC_SET_TAB_EDIT, IDC_SET_PERCUSSION_EDIT}, FALSE);
      if (on) {
        CheckDlgButton(IDC_SET_PERCUSSION, BST_UNCHECKED);
        CheckDlgButton(IDC_SET_TAB, BST_UNCHECKED);
        Enable(lines, FALSE);
      }
      return;
    case IDC_SET_CLEF_DOWN: ShowClef(); return;
    default: return;
  }
}

void CStaffSettingDlg::ReadControls() {
  // The stave boxes are read first and give a plain or by-channel kind. The special kinds below
  // then override that result, so this order must stay.
  if (IsDlgButtonChecked(IDC_SET_BOTH) == BST_CHECKED) {
    m_staves = 1;
    if (IsDlgButtonChecked(IDC_SET_PART) == BST_CHECKED) {
      m_kind = kByChannel;
      m_partChannels[0] = ChannelOf(IDC_SET_PART1);
      m_partChannels[1] = ChannelOf(IDC_SET_PART2);
    } else {
      m_kind = kPlain;
    }
  } else {
    m_kind = kPlain;
    m_staves = 0;
  }
  m_clefs = m_savedClefs;
  // Tablature and organ set their own stave count and clefs whatever Single and Both say, while
  // percussion changes only the kind and keeps the count just read.
  if (IsDlgButtonChecked(IDC_SET_TAB) == BST_CHECKED) {
    m_kind = kTablature;
    m_staves = 1;
    m_clefs = m_variation >= 8 && m_variation <= 12 ? 0x41 : 0x40;
  } else if (IsDlgButtonChecked(IDC_SET_ORGAN) == BST_CHECKED) {
    m_kind = kOrgan;
    m_staves = 2;
    m_clefs = kSpecialClefs;
    m_organChannels[0] = ChannelOf(IDC_SET_UPPER);
    m_organChannels[1] = ChannelOf(IDC_SET_LOWER);
    m_organChannels[2] = ChannelOf(IDC_SET_PEDAL);
  } else if (IsDlgButtonChecked(IDC_SET_PERCUSSION) == BST_CHECKED) {
    m_kind = kPercussion;
  }
  CString text;
  GetDlgItemText(IDC_SET_SPLIT, text);
  // Text that is no number and a number outside 0 to 127 both give 60, the same default
  // LoadSetting uses.
  const int split = TypedNumber(text, 60);
  m_split = static_cast<BYTE>(split >= 0 && split <= 127 ? split : 60);
  const int quantize = static_cast<CComboBox*>(GetDlgItem(IDC_SET_QUANTIZE))->GetCurSel();
  // A list without a selection returns -1; the member then keeps its value. The two spacing lists
  // and the instrument list follow the same rule.
  if (quantize >= 0) m_quantize = static_cast<BYTE>(quantize + 3);
  const int stave = static_cast<CComboBox*>(GetDlgItem(IDC_SET_STAVE_SPACE))->GetCurSel();
  if (stave >= 0) m_staveSpace = static_cast<BYTE>(stave + 2);
  const int track = static_cast<CComboBox*>(GetDlgItem(IDC_SET_TRACK_SPACE))->GetCurSel();
  if (track >= 0) m_trackSpace = static_cast<BYTE>(track + 4);
  m_percLines = static_cast<WORD>((IsDlgButtonChecked(IDC_SET_UP_LINE) == BST_CHECKED ? 1 : 0) |
                                  (IsDlgButtonChecked(IDC_SET_DOWN_LINE) == BST_CHECKED ? 16 : 0));
  auto* instruments = static_cast<CComboBox*>(GetDlgItem(IDC_SET_INSTRUMENT));
  const int chosen = instruments->GetCurSel();
  if (chosen >= 0) {
    instruments->GetLBText(chosen, m_instrumentName);
    m_instrumentType = static_cast<LONG>(instruments->GetItemData(chosen));
  }
}

int CStaffSettingDlg::RowCount() { return m_pane ? m_pane->GetRowCount() : 0; }

CString CStaffSettingDlg::RowName(int row) {
  // Zeroed so that the clean-up at the end holds even when GetTrack fails: CoTaskMemFree accepts
  // null, and attach is tested. The name is copied into a CString before its memory is freed.
  _MPTRACKINFO info{};
  CString name;
  // The pane is used without a test because RowCount gives 0 when there is none, so the loops and
  // ChooseTrack never get this far with a row.
  if (m_doc->GetTrack(m_pane->GetRowTrack(row), &info, 2 | MPFILTER_NAME)) {
    if (info.name) name = CString(info.name);
    if (name.IsEmpty()) name.Format("Track%d", static_cast<int>(info.index));
  }
  CoTaskMemFree(info.name);
  if (info.attach) info.attach->Release();
  return name;
}

void CStaffSettingDlg::LoadRow(int row) {
  CDocAccess read(m_doc);
  // When the document cannot be opened, the members keep the values of the track shown before.
  if (!read.IsOpen()) return;
  const CStaffSetting stored(m_pane->GetRowTrack(row), m_doc);
  LoadSetting(stored);
}

// The controls are not read first, so changes to the previous track that were not applied are
// dropped. An index of -1, for no selection, is ignored.
void CStaffSettingDlg::ChooseTrack(int index) {
  if (index < 0 || index >= RowCount()) return;
  m_track = index;
  LoadRow(index);
  ShowSettings();
}

// The dialog gets the lists themselves, not copies, and its result is not looked at, so whatever
// it changes in them stands at once.
void CStaffSettingDlg::EditPercussionSet() {
  CPercSettingDlg dlg(this);
  dlg.m_groups = &m_groups;
  dlg.m_notes = &m_notes;
  dlg.DoModal();
}

void CStaffSettingDlg::EditTablature() {
  CTabSettingDlg dlg(this);
  EditTablature(dlg);
}

// The tab dialog works on copies, and anything but OK leaves the members alone. A request to split
// is only noted here and is carried out by SplitIfAsked after Apply has stored the record.
void CStaffSettingDlg::EditTablature(CTabSettingDlg& dlg) {
  dlg.m_variation = m_variation;
  std::copy(m_stringChannels, m_stringChannels + 6, dlg.m_channels);
  std::copy(m_tunings, m_tunings + 6, dlg.m_tunings);
  if (dlg.DoModal() != IDOK) return;
  m_variation = dlg.m_variation;
  std::copy(dlg.m_channels, dlg.m_channels + 6, m_stringChannels);
  std::copy(dlg.m_tunings, dlg.m_tunings + 6, m_tunings);
  if (dlg.m_split) m_splitStrings = TRUE;
}

void CStaffSettingDlg::Apply() {
  ReadControls();
  // Makes the pane's current row the one being edited, before its record is stored.
  if (m_pane) m_pane->SetCurrentRow(m_track, FALSE);
  StoreRecord();
  SplitIfAsked();
}

void CStaffSettingDlg::SplitIfAsked() {
  // The kind is tested as well as the request, because the user may have left tablature since the
  // tab dialog was closed.
  if (!m_pane || m_kind != kTablature || !m_splitStrings) return;
  const POSITION track = m_pane->GetRowTrack(m_track);
  if (track) m_pane->SplitTabChannels(track, TabStringCount(m_variation), m_tunings, m_stringChannels);
}

void CStaffSettingDlg::OnOK() {
  // Has to come before the base class ends the dialog, since the values are taken from the live
  // controls.
  ReadControls();
  CDialog::OnOK();
}

// Handles the listed controls by id and reports them as handled whatever the notification, so
// those never reach the base class. Everything else does, OK and Cancel included.
BOOL CStaffSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDC_SET_SINGLE:
    case IDC_SET_BOTH:
    case IDC_SET_PART:
    case IDC_SET_PERCUSSION:
    case IDC_SET_TAB:
    case IDC_SET_ORGAN:
    case IDC_SET_CLEF_DOWN:
      if (code == BN_CLICKED) OnCheck(id);
      return TRUE;
    case IDC_SET_CLEF:
      if (code == CBN_SELCHANGE) ChooseClef();
      return TRUE;
    case IDC_SET_TRACK:
      if (code == CBN_SELCHANGE) ChooseTrack(static_cast<CComboBox*>(GetDlgItem(IDC_SET_TRACK))->GetCurSel());
      return TRUE;
    case IDC_SET_PERCUSSION_EDIT:
      if (code == BN_CLICKED) EditPercussionSet();
      return TRUE;
    case IDC_SET_TAB_EDIT:
      if (code == BN_CLICKED) EditTablature();
      return TRUE;
    case IDC_SET_APPLY:
      if (code == BN_CLICKED) Apply();
      return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CStaffSettingDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->code == UDN_DELTAPOS)
    for (const SpinEdit& s : kSpins) {
      if (hdr->idFrom != s.spin) continue;
      CString text;
      GetDlgItemText(static_cast<int>(s.edit), text);
      const int delta = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta;
      // The step starts from the text in the edit, so a number typed by hand counts. In a channel
      // field "16" stepped up stays 16; an unreadable text starts from the low end, so an empty
      // split field stepped up by 1 shows 1.
      const int value = std::clamp(TypedNumber(text, s.low) + delta, s.low, s.high);
      SetDlgItemInt(static_cast<int>(s.edit), static_cast<UINT>(value));
      static_cast<CSpinButtonCtrl*>(GetDlgItem(static_cast<int>(s.spin)))->SetPos(value);
      if (pResult) *pResult = 0;
      return TRUE;
    }
  return CDialog::OnNotify(wParam, lParam, pResult);
}
