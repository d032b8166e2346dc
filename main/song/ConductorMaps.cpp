/*
 * Recognises tempo, meter and key signature meta events by kind, exact size and first data byte,
 * and turns them into entries with ticks. Meter entries carry derived measure and beat lengths,
 * with 3840 ticks to a whole note. Rebuild walks a block's events in list order and numbers each
 * meter change from the one before it, so both the numbering and the later conversions between
 * ticks and measures rely on the events being in time order.
 */
#include "main/song/ConductorMaps.h"

#include "main/song/Block.h"

DWORD ClampTempo(DWORD t) { return t < kMinTempo ? kMinTempo : (t > kMaxTempo ? kMaxTempo : t); }

BOOL IsTempoEvent(const EventFields* ev) {
  return ev->kind == EVK_META && ev->size == 4 && ev->data && ev->data[0] == 0x51;
}

DWORD GetTempoFromEvent(const EventFields* ev) {
  if (!IsTempoEvent(ev)) return kDefaultTempo;
  // Three bytes, high byte first, follow the type byte: 07 A1 20 gives 500000.
  return (static_cast<DWORD>(ev->data[1]) << 16) | (static_cast<DWORD>(ev->data[2]) << 8) | ev->data[3];
}

void SetTempoInEventData(DWORD tempo, BYTE* data) {
  if (!data) return;
  data[0] = 0x51;
  data[1] = static_cast<BYTE>(tempo >> 16);
  data[2] = static_cast<BYTE>(tempo >> 8);
  data[3] = static_cast<BYTE>(tempo);
}

BOOL IsMeterEvent(const EventFields* ev) {
  return ev->kind == EVK_META && ev->size == 5 && ev->data && ev->data[0] == 0x58;
}

BOOL IsValidMeterEvent(const EventFields* ev) {
  if (!IsMeterEvent(ev) || ev->data[1] == 0) return FALSE;
  MeterEntry e;
  MeterEntryFromEvent(ev, &e);
  // A large power shifts the beat length down to nothing: 3840 >> 12 is 0, so such a meter is
  // refused here.
  return e.ticksPerMeasure != 0 && e.ticksPerBeat != 0;
}

BOOL IsKeySigEvent(const EventFields* ev) {
  return ev->kind == EVK_META && ev->size == 3 && ev->data && ev->data[0] == 0x59;
}

void InitTempoEntry(TempoEntry* e) { *e = TempoEntry(); }
void InitMeterEntry(MeterEntry* e) { *e = MeterEntry(); }

void MeterEntryFromEvent(const EventFields* ev, MeterEntry* e) {
  InitMeterEntry(e);
  if (!IsMeterEvent(ev) || ev->data[1] == 0) return;
  e->tick = ev->time;
  e->numerator = ev->data[1];
  e->power = ev->data[2];
  // The remainder keeps the shift below the width of unsigned. For 6/8 the power is 3, giving
  // 23040 >> 3 = 2880 ticks per measure and 480 per beat.
  const unsigned shift = e->power % 32u;
  e->ticksPerMeasure = static_cast<int>((static_cast<unsigned>(e->numerator) * 3840u) >> shift);
  e->ticksPerBeat = static_cast<int>(3840u >> shift);
}

void CTempo::SetEntry(const TempoEntry& e) {
  m_entry = e;
  m_entry.tempo = ClampTempo(e.tempo);
}

BOOL CTempo::SetFromEvent(const EventFields* ev) {
  m_entry.tempo = ClampTempo(GetTempoFromEvent(ev));
  m_entry.tick = ev->time;
  return TRUE;
}

BOOL CMeter::SetFromEvent(const EventFields* ev) {
  if (!IsMeterEvent(ev) || ev->data[1] == 0) return FALSE;
  MeterEntryFromEvent(ev, &m_entry);
  return TRUE;
}

BOOL CKeySig::SetFromEvent(const EventFields* ev) {
  if (!IsKeySigEvent(ev)) return FALSE;
  m_entry.tick = ev->time;
  m_entry.key = static_cast<DWORD>(ev->data[1]) * 256u + ev->data[2];
  return TRUE;
}

BOOL CMeterMap::Rebuild(const CBlock* block) {
  m_entries.clear();
  if (!block) return FALSE;
  int prevTick = 0, prevMeasure = 1, prevPerMeasure = 3840;
  for (POSITION p = block->Events().GetHeadPosition(); p;) {
    const EventFields& d = SongList<CSongEvent>::GetNext(p)->m_data;
    if (!IsMeterEvent(&d)) continue;
    CMeter m;
    if (!m.SetFromEvent(&d)) return FALSE;
    // Whole measures since the previous change are added: 4/4 from tick 0 and a change at 7680
    // give 1 + 7680 / 3840 = 3.
    m.m_entry.measure = prevMeasure + (prevPerMeasure ? (d.time - prevTick) / prevPerMeasure : 0);
    m_entries.push_back(m.m_entry);
    prevTick = m.m_entry.tick;
    prevMeasure = m.m_entry.measure;
    prevPerMeasure = m.m_entry.ticksPerMeasure;
  }
  return TRUE;
}

int CMeterMap::GetIndexAtTick(int tick) const {
  // Searching from the end makes the last of several entries at one tick win. The fallback 0 is
  // also returned for an empty map, where GetEntry(0) then fails.
  for (int i = GetCount() - 1; i >= 0; --i)
    if (m_entries[static_cast<size_t>(i)].tick <= tick) return i;
  return 0;
}

BOOL CMeterMap::GetEntry(int n, MeterEntry* e) const {
  if (n < 0 || n >= GetCount()) return FALSE;
  *e = m_entries[static_cast<size_t>(n)];
  return TRUE;
}

void MeterMapTickToMeasure(const CMeterMap& map, int tick, MusicalPosition* pos, MeterEntry* entry) {
  MeterEntry run;
  const auto& v = map.Entries();
  if (!v.empty()) {
    // The last entry at or before the tick; entry 0 when every entry lies later.
    size_t lo = 0, hi = v.size();
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (v[mid].tick <= tick) lo = mid + 1; else hi = mid;
    }
    run = v[lo ? lo - 1 : 0];
  }
  const int d = tick - run.tick;
  const int perMeasure = run.ticksPerMeasure ? run.ticksPerMeasure : 1;
  const int perBeat = run.ticksPerBeat ? run.ticksPerBeat : 1;
  // With 3/4 from tick 0, tick 4000 is 2880 + 1120, which gives measure 2, beat 2, tick 160.
  pos->measure = run.measure + d / perMeasure;
  pos->beat = (d % perMeasure) / perBeat + 1;
  pos->tick = d % perBeat;
  if (entry) *entry = run;
}

int MeterMapMeasureToTick(const CMeterMap& map, const MusicalPosition& pos) {
  const auto& v = map.Entries();
  for (size_t i = v.size(); i-- > 0;) {
    if (v[i].measure <= pos.measure)
      return (pos.measure - v[i].measure) * v[i].ticksPerMeasure + (pos.beat - 1) * v[i].ticksPerBeat +
             pos.tick + v[i].tick;
  }
  // No entry covers the measure, so 4/4 from tick 0 is assumed.
  return (pos.measure - 1) * 3840 + (pos.beat - 1) * 960 + pos.tick;
}
