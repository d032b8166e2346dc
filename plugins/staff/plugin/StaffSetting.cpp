/*
 * Holds one track's staff settings in memory, with its percussion groups and notes, and carries
 * them to and from the flat STAFFINFORECORD that the document reads and writes. The track
 * constructor and Assign take a record in, while ToRecord and Store give one out. A record's
 * strings are COM task memory: taking one in frees and clears them, giving one out allocates new
 * ones. The instrument type number is not part of the record but is looked up by name in a profile
 * file. CMeasInfo, apart from all this, turns time signatures into tick lengths.
 */
#include "plugins/staff/plugin/StaffSetting.h"

#include <cstdlib>
#include <cstring>

#include "framework/doc/PlugApp.h"
#include "platform/com/Com.h"
#include "platform/win32/Profile.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffIds.h"

// ---------------------------------------------------------------- percussion records

void CStaffPercGroup::AddNote(int note) {
  // A note already in the group is not added twice, so RemoveNote can stop at its first match.
  for (INT_PTR i = 0; i < m_notes.GetSize(); ++i)
    if (m_notes[i] == note) return;
  m_notes.Add(note);
}

void CStaffPercGroup::RemoveNote(int note) {
  for (INT_PTR i = 0; i < m_notes.GetSize(); ++i)
    if (m_notes[i] == note) {
      m_notes.RemoveAt(i);
      // RemoveAt keeps the array's buffer even when empty; RemoveAll gives it back.
      if (m_notes.GetSize() == 0) m_notes.RemoveAll();
      return;
    }
}

int CStaffPercGroup::GetNote(int index) const {
  // -1 marks an index outside the group.
  return index >= 0 && index < m_notes.GetSize() ? static_cast<int>(m_notes[index]) : -1;
}

void CStaffPercGroup::Copy(const CStaffPercGroup& other) {
  m_position = other.m_position;
  m_stave = other.m_stave;
  m_stem = other.m_stem;
  m_primary = other.m_primary;
  m_notes.RemoveAll();
  for (INT_PTR i = 0; i < other.m_notes.GetSize(); ++i) m_notes.Add(other.m_notes[i]);
}

void CStaffPercNote::Copy(const CStaffPercNote& other) {
  m_group = other.m_group;
  m_head = other.m_head;
  m_name = other.m_name;
}

// ---------------------------------------------------------------- instrument types

namespace {

CString& InstTypeFile() {
  static CString path;
  return path;
}

// The record is packed, so its name pointers may lie unaligned: each is read by value, freed,
// and cleared by the caller, never bound to a reference.
CString TakeName(char* text) {
  CString name(text ? text : "");
  if (text) CoTaskMemFree(text);
  return name;
}

char* TaskCopy(const CString& s) {
  // The length counts the terminator. The copy comes from the COM task allocator because TakeName
  // releases such strings with CoTaskMemFree; it is null when memory runs out.
  const size_t n = static_cast<size_t>(s.GetLength()) + 1;
  auto* copy = static_cast<char*>(CoTaskMemAlloc(n));
  if (copy) std::memcpy(copy, static_cast<LPCSTR>(s), n);
  return copy;
}

}  // namespace

void CStaffSetting::SetInstTypeFile(LPCSTR path) { InstTypeFile() = path ? path : ""; }

BOOL CStaffSetting::ReadInstrumentTypes(const std::function<bool(const CString&, LONG)>& take) {
  CString file = InstTypeFile();
  // A path given to SetInstTypeFile wins; otherwise the file in the module's folder is used. FALSE
  // means only that there was no application to ask for that folder; a listing that take cuts
  // short still returns TRUE.
  if (file.IsEmpty()) {
    const CPlugApp* app = CPlugApp::Current();
    if (!app) return FALSE;
    file = app->m_moduleFolder + zep::staff::kInstTypeFile;
  }
  // Keys run 0, 1, 2 and so on, and the first one without a value ends the list, so a gap hides
  // everything after it. A value such as "Flute,12" is passed on as the name "Flute" and the
  // number 12; one without a comma is skipped.
  for (int n = 0;; ++n) {
    char key[16], value[256] = {};
    std::snprintf(key, sizeof key, "%d", n);
    GetPrivateProfileString("Instrument", key, "", value, sizeof value, file);
    if (!value[0]) return TRUE;
    const char* comma = std::strchr(value, ',');
    if (!comma) continue;
    if (!take(CString(value, static_cast<int>(comma - value)), std::atol(comma + 1))) return TRUE;
  }
}

LONG CStaffSetting::LookUpInstrumentType(const CString& name) {
  LONG number = 0;
  ReadInstrumentTypes([&](const CString& listed, LONG value) {
    // Case does not matter, and the first match ends the reading. A name that is not listed gives
    // 0.
    if (listed.GetLength() != name.GetLength() || listed.CompareNoCase(name) != 0) return true;
    number = value;
    return false;
  });
  return number;
}

// ---------------------------------------------------------------- the setting

CStaffSetting::CStaffSetting() = default;

CStaffSetting::CStaffSetting(POSITION track, CStaffDoc* doc) : m_track(track) {
  // Cleared first, so that without a document the setting is built from zeros and null names.
  STAFFINFORECORD record{};
  if (doc) doc->GetStaffInfo(track, &record);
  FillScalars(record);
  // The groups must exist before the notes are read, because LinkNote looks each note's group up
  // by its index.
  for (int i = 0; i < kPercGroups; ++i) {
    auto* g = new CStaffPercGroup(record.groupByte1[i], record.groupByte2[i], record.groupByte3[i]);
    g->m_primary = static_cast<LONG>(record.groupValue[i]);
    m_groups.AddTail(g);
  }
  for (int j = 0; j < kPercNotes; ++j) {
    m_notes.AddTail(new CStaffPercNote(record.percGroup[j], record.percStyle[j], TakeName(record.percNames[j])));
    // TakeName has freed the string, so the pointer is cleared to keep it from being used or freed
    // again.
    record.percNames[j] = nullptr;
    LinkNote(j);
  }
}

CStaffSetting::~CStaffSetting() { DeleteLists(); }

// The lists own their groups and notes.
void CStaffSetting::DeleteLists() {
  while (!m_groups.IsEmpty()) delete m_groups.RemoveHead();
  while (!m_notes.IsEmpty()) delete m_notes.RemoveHead();
}

CStaffPercGroup* CStaffSetting::Group(int i) const {
  // An index is simply a place in the list, so the order of the lists must not change. Negative
  // and too large indices give null.
  const POSITION p = i >= 0 ? m_groups.FindIndex(i) : nullptr;
  return p ? static_cast<CStaffPercGroup*>(m_groups.GetAt(p)) : nullptr;
}

CStaffPercNote* CStaffSetting::Note(int j) const {
  const POSITION p = j >= 0 ? m_notes.FindIndex(j) : nullptr;
  return p ? static_cast<CStaffPercNote*>(m_notes.GetAt(p)) : nullptr;
}

// A note whose group index names no group belongs to none.
void CStaffSetting::LinkNote(int j) {
  const CStaffPercNote* note = Note(j);
  if (CStaffPercGroup* g = note ? Group(note->m_group) : nullptr) g->AddNote(j);
}

void CStaffSetting::FillScalars(STAFFINFORECORD& r) {
  m_byte0 = r.staffByte1;
  m_byte1 = r.staffByte2;
  m_word2 = r.staffWord1;
  m_quantize = r.trackState;
  m_word5 = r.staffWord2;
  m_byte7 = r.staffByte3;
  m_byte8 = r.splitNote;
  std::memcpy(m_group1, r.stringMap, 6);
  m_byte15 = r.staffByte4;
  std::memcpy(m_group2, r.tuning, 6);
  m_byte22 = r.stringCount;
  m_value23 = r.staffValue1;
  m_value27 = r.staffValue2;
  // Frees the record's string, which is why the record is taken by a writable reference.
  m_instrumentName = TakeName(r.instrumentType);
  r.instrumentType = nullptr;
  m_instrumentType = LookUpInstrumentType(m_instrumentName);
}

void CStaffSetting::Assign(STAFFINFORECORD& r) {
  FillScalars(r);
  for (int i = 0; i < kPercGroups; ++i)
    if (CStaffPercGroup* g = Group(i)) {
      g->m_position = r.groupByte1[i];
      g->m_stave = r.groupByte2[i];
      g->m_stem = r.groupByte3[i];
      g->m_primary = static_cast<LONG>(r.groupValue[i]);
      // Memberships are emptied here and rebuilt by LinkNote in the loop below, so a note that
      // changed groups does not stay in its old one.
      g->RemoveAllNotes();
    }
  for (int j = 0; j < kPercNotes; ++j) {
    CStaffPercNote* n = Note(j);
    // Taken before the test for a missing note, so the record's string is freed in either case.
    CString name = TakeName(r.percNames[j]);
    r.percNames[j] = nullptr;
    if (!n) continue;
    n->m_name = name;
    n->m_group = r.percGroup[j];
    n->m_head = r.percStyle[j];
    LinkNote(j);
  }
}

void CStaffSetting::ToRecord(STAFFINFORECORD* r) const {
  // Clears the record without freeing anything, so it must not come in holding strings. Groups'
  // note lists are not written, since each note's group index already tells them.
  std::memset(r, 0, sizeof *r);
  r->staffByte1 = m_byte0;
  r->staffByte2 = m_byte1;
  r->staffWord1 = m_word2;
  r->trackState = m_quantize;
  r->staffWord2 = m_word5;
  r->staffByte3 = m_byte7;
  r->splitNote = m_byte8;
  std::memcpy(r->stringMap, m_group1, 6);
  r->staffByte4 = m_byte15;
  std::memcpy(r->tuning, m_group2, 6);
  r->stringCount = m_byte22;
  r->staffValue1 = m_value23;
  r->staffValue2 = m_value27;
  for (int i = 0; i < kPercGroups; ++i)
    if (const CStaffPercGroup* g = Group(i)) {
      r->groupByte1[i] = g->m_position;
      r->groupByte2[i] = g->m_stave;
      r->groupByte3[i] = g->m_stem;
      r->groupValue[i] = static_cast<DWORD>(g->m_primary);
    }
  for (int j = 0; j < kPercNotes; ++j)
    if (const CStaffPercNote* n = Note(j)) {
      r->percNames[j] = TaskCopy(n->m_name);
      r->percGroup[j] = n->m_group;
      r->percStyle[j] = n->m_head;
    }
  r->instrumentType = TaskCopy(m_instrumentName);
}

BOOL CStaffSetting::Store(CStaffDoc* doc) const {
  if (!doc) return FALSE;
  STAFFINFORECORD record;
  ToRecord(&record);
  return doc->SetStaffInfo(m_track, record);
}

void CStaffSetting::CopyFrom(const CStaffSetting& o) {
  // Copying onto itself would delete the very lists it is about to read.
  if (&o == this) return;
  m_track = o.m_track;
  m_byte0 = o.m_byte0;
  m_byte1 = o.m_byte1;
  m_word2 = o.m_word2;
  m_quantize = o.m_quantize;
  m_word5 = o.m_word5;
  std::memcpy(m_kept, o.m_kept, sizeof m_kept);
  m_byte7 = o.m_byte7;
  m_byte8 = o.m_byte8;
  std::memcpy(m_group1, o.m_group1, 6);
  m_byte15 = o.m_byte15;
  std::memcpy(m_group2, o.m_group2, 6);
  m_byte22 = o.m_byte22;
  m_instrumentType = o.m_instrumentType;
  m_instrumentName = o.m_instrumentName;
  m_value23 = o.m_value23;
  m_value27 = o.m_value27;
  DeleteLists();
  for (POSITION p = o.m_groups.GetHeadPosition(); p;) {
    auto* g = new CStaffPercGroup;
    // Copy brings the group's note indices along, so the notes need no linking afterwards.
    g->Copy(*static_cast<const CStaffPercGroup*>(o.m_groups.GetNext(p)));
    m_groups.AddTail(g);
  }
  for (POSITION p = o.m_notes.GetHeadPosition(); p;) {
    auto* n = new CStaffPercNote;
    n->Copy(*static_cast<const CStaffPercNote*>(o.m_notes.GetNext(p)));
    m_notes.AddTail(n);
  }
}

// ---------------------------------------------------------------- meter spans

CMeasInfo::CMeasInfo(DWORD q) : m_measureLength(4 * q), m_beatLength(q), m_ticksPerQuarter(q) {}

void CMeasInfo::Get(_EDT_MEASINFO& r) const {
  r.time = m_time;
  r.measureLength = m_measureLength;
  r.beatLength = m_beatLength;
  r.numerator = m_numerator;
  r.exponent = m_exponent;
}

// The measure length is taken as given, but the beat is worked out from the exponent and the
// record's own beat length is ignored. With 480 ticks per quarter, exponent 3 gives 1920 >> 3 =
// 240.
void CMeasInfo::Set(_EDT_MEASINFO r) {
  m_time = r.time;
  m_measureLength = r.measureLength;
  m_numerator = r.numerator;
  m_exponent = r.exponent;
  // The exponents callers pass are 0-6; a larger one gives no beat rather than a wild shift.
  m_beatLength = r.exponent < 32 ? (4 * m_ticksPerQuarter) >> r.exponent : 0;
}

int CMeasInfo::Set(unsigned long time, const unsigned char* data) {
  // Reads the numerator from byte 1 and the exponent from byte 2. Bad data returns 0 before any
  // field is changed, so the earlier signature stays.
  if (!data || data[1] == 0 || data[2] > 6) return 0;
  m_numerator = data[1];
  m_exponent = data[2];
  m_time = static_cast<DWORD>(time);
  // For 6/8 at 480 ticks per quarter: 6 * 4 * 480 = 11520, and >> 3 gives 1440. Multiplying before
  // the shift loses less: 3/64 at 120 gives 1440 >> 6 = 22, while three beats of 7 would give 21.
  m_measureLength = (m_numerator * 4 * m_ticksPerQuarter) >> m_exponent;
  m_beatLength = (4 * m_ticksPerQuarter) >> m_exponent;
  return 1;
}
