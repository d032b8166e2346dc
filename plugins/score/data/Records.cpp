/*
 * Copies staff settings, score items and marks between the score's objects and flat records.
 * Strings cross as task memory: the filling functions allocate them, and the taking functions copy
 * them, free them and null the field, so a text has one owner at a time. Staff and mark records go
 * both ways here; score items only go out, and a grace note can also be built from GRACEDATA.
 */
#include "plugins/score/data/Records.h"

#include <cstring>

#include "platform/com/Com.h"

namespace zep::score {

namespace {

// An empty string still gets one byte for its terminator, so null means a memory failure and
// nothing else.
char* TaskString(const CString& s) {
  const size_t n = static_cast<size_t>(s.GetLength());
  auto* p = static_cast<char*>(CoTaskMemAlloc(n + 1));
  if (!p) return nullptr;
  if (n) std::memcpy(p, static_cast<LPCSTR>(s), n);
  p[n] = 0;
  return p;
}

// Copies and frees a received string. The records are byte-packed, so the callers read the
// pointer by value and clear their field themselves: no reference to a packed field is taken.
CString TakeString(char* p) {
  // A null pointer gives an empty string, and CoTaskMemFree accepts null too.
  CString s(p ? p : "");
  CoTaskMemFree(p);
  return s;
}

}  // namespace

void FillStaffInfoRecord(const CStaffInfo& info, STAFFINFORECORD* r) {
  // Clearing also nulls every string pointer, which the early return below depends on.
  std::memset(r, 0, sizeof *r);
  r->staffByte1 = info.m_staffByte1;
  r->staffByte2 = info.m_staffByte2;
  r->staffWord1 = info.m_staffWord1;
  r->trackState = info.m_trackState;
  r->staffWord2 = info.m_staffWord2;
  r->staffByte3 = info.m_staffByte3;
  r->splitNote = info.m_splitNote;
  std::memcpy(r->stringMap, info.m_stringMap, 6);
  r->staffByte4 = info.m_staffByte4;
  std::memcpy(r->tuning, info.m_tuning, 6);
  r->stringCount = info.m_stringCount;
  r->staffValue1 = info.m_staffValue1;
  r->staffValue2 = info.m_staffValue2;
  for (int i = 0; i < CStaffInfo::kPercNotes; ++i) {
    r->percGroup[i] = info.m_percNotes[i].m_group;
    r->percStyle[i] = info.m_percNotes[i].m_style;
  }
  for (int i = 0; i < CStaffInfo::kPercGroups; ++i) {
    r->groupByte1[i] = info.m_percGroups[i].m_bytes[0];
    r->groupByte2[i] = info.m_percGroups[i].m_bytes[1];
    r->groupByte3[i] = info.m_percGroups[i].m_bytes[2];
    r->groupValue[i] = info.m_percGroups[i].m_value;
  }
  // The strings come last: when memory runs out, the numbers are complete, while the names not
  // reached and the instrument type stay null, which TakeStaffInfoRecord reads as empty.
  for (int i = 0; i < CStaffInfo::kPercNotes; ++i)
    if (!(r->percNames[i] = TaskString(info.m_percNotes[i].m_name))) return;
  r->instrumentType = TaskString(info.m_instrumentType);
}

void TakeStaffInfoRecord(STAFFINFORECORD* r, CStaffInfo* info) {
  info->m_staffByte1 = r->staffByte1;
  info->m_staffByte2 = r->staffByte2;
  info->m_staffWord1 = r->staffWord1;
  info->m_trackState = r->trackState;
  info->m_staffWord2 = r->staffWord2;
  info->m_staffByte3 = r->staffByte3;
  info->m_splitNote = r->splitNote;
  std::memcpy(info->m_stringMap, r->stringMap, 6);
  info->m_staffByte4 = r->staffByte4;
  std::memcpy(info->m_tuning, r->tuning, 6);
  info->m_stringCount = r->stringCount;
  info->m_staffValue1 = r->staffValue1;
  info->m_staffValue2 = r->staffValue2;
  for (int i = 0; i < CStaffInfo::kPercNotes; ++i) {
    info->m_percNotes[i].m_group = r->percGroup[i];
    info->m_percNotes[i].m_style = r->percStyle[i];
    info->m_percNotes[i].m_name = TakeString(r->percNames[i]);
    // The memory is already freed; with the field null, a later clean-up of the record cannot free
    // it twice.
    r->percNames[i] = nullptr;
  }
  for (int i = 0; i < CStaffInfo::kPercGroups; ++i) {
    info->m_percGroups[i].m_bytes[0] = r->groupByte1[i];
    info->m_percGroups[i].m_bytes[1] = r->groupByte2[i];
    info->m_percGroups[i].m_bytes[2] = r->groupByte3[i];
    info->m_percGroups[i].m_value = r->groupValue[i];
  }
  info->m_instrumentType = TakeString(r->instrumentType);
  r->instrumentType = nullptr;
}

// The record is not cleared here: objectClass, graceKind, voice and the other note fields keep the
// caller's values where they do not apply, so it should be cleared beforehand.
void FillScoreItemRecord(const CArt& group, const CScoreItem& item, SCOREITEMRECORD* r) {
  r->art = group.m_art;
  r->block = group.m_hostBlock;
  r->channel = item.m_channel;
  r->timeOffset = item.m_timeOffset;
  r->length = item.m_length;
  r->display0 = item.m_display0;
  r->display1 = item.m_display1;
  r->display2 = item.m_display2;
  r->attachWord16 = item.m_attachWord16;
  r->attachWord20 = item.m_attachWord20;
  r->recorded = item.m_recorded;
  const bool grace = item.IsKindOf(RUNTIME_CLASS(CGrace));
  // Items of other classes end here with the common fields only.
  if (!grace && !item.IsKindOf(RUNTIME_CLASS(CNote))) return;
  const auto& n = static_cast<const CNote&>(item);
  // 1 marks a plain note and 2 a grace note, whose shared fields are read through CNote as well.
  r->objectClass = grace ? 2 : 1;
  if (grace) r->graceKind = static_cast<const CGrace&>(item).m_graceKind;
  r->pitch = n.m_pitch;
  r->velocity = n.m_velocity;
  r->accidental = n.m_accidental;
  r->noteByte12 = n.m_byte12;
  r->accent = n.m_accent;
  r->accent2 = n.m_accent2;
  r->ornament = n.m_ornament;
  r->ornamentValue = n.m_ornamentValue;
  r->ornament2 = n.m_ornament2;
  r->staccato = n.m_staccato;
  r->noteByte9 = n.m_byte9;
  r->guitar = n.m_guitar;
  r->noteByte11 = n.m_byte11;
  r->code6 = n.m_code6;
  r->noteByte14 = n.m_byte14;
  for (int i = 0; i < CNote::kLineSlots; ++i) {
    r->lines[i].code = n.m_lineCodes[i];
    r->lines[i].number = n.m_lineNumbers[i];
  }
  if (!grace) r->voice = n.m_voice;
  r->attachByte5 = n.m_attachByte5;
  r->attachWord12 = n.m_attachWord12;
  r->attachByte8 = n.m_attachByte8;
}

int FillScoreMarkRecord(const CArt& group, const CMark& m, SCOREMARKRECORD* r) {
  r->art = group.m_art;
  r->block = group.m_hostBlock;
  r->kind = m.m_kind;
  r->value1 = m.m_value1;
  r->value2 = m.m_value2;
  r->time = m.m_timeOffset;
  r->length = m.m_length;
  // Set before the early return, where an empty text answers 1 without allocating. A null text
  // with answer 0 means the copy failed.
  r->text = nullptr;
  m.GetExtraBlock(r->extra);
  r->markByte = m.m_markByte;
  r->markWord = m.m_markWord;
  r->recorded = m.m_recorded;
  r->channel = m.m_channel;
  r->display1 = m.m_display1;
  r->display0 = m.m_display0;
  if (m.m_text.GetLength() == 0) return 1;
  r->text = TaskString(m.m_text);
  return r->text ? 1 : 0;
}

// Takes the text over from the record. When no mark can be made the answer is null and the text is
// still the record's to free; a returned mark is the caller's.
CMark* MarkFromRecord(SCOREMARKRECORD* r) {
  auto* m = new (std::nothrow) CMark;
  if (!m) return nullptr;
  m->m_kind = r->kind;
  m->m_value1 = r->value1;
  m->m_value2 = r->value2;
  m->m_timeOffset = r->time;
  m->m_length = r->length;
  m->m_text = TakeString(r->text);
  r->text = nullptr;
  m->m_markByte = r->markByte;
  m->m_markWord = r->markWord;
  m->m_recorded = r->recorded;
  m->m_channel = r->channel;
  m->m_display1 = r->display1;
  m->m_display0 = r->display0;
  return m;
}

// Leaves the data unchanged. Fields not set here keep the values a new CGrace starts with; the
// result is the caller's, or null on a memory failure.
CGrace* GraceFromData(const GRACEDATA& d) {
  auto* g = new (std::nothrow) CGrace;
  if (!g) return nullptr;
  g->m_graceKind = d.graceKind;
  g->m_timeOffset = d.time;
  g->m_length = d.length;
  g->m_pitch = d.pitch;
  g->m_velocity = d.velocity;
  g->m_channel = d.channel;
  g->m_display2 = d.display2;
  g->m_display1 = d.display1;
  g->m_display0 = d.display0;
  g->m_recorded = d.recorded;
  return g;
}

}  // namespace zep::score
