// Conductor maps, their repairs, and tick / real-time conversion.
#include <cmath>
#include <mutex>

#include "main/song/BrevanoDoc.h"

// The first block of the first track holds the song's tempo, meter and key events. The result is
// null when there is no track or that track has no block.
const CBlock* CBrevanoDoc::ConductorBlock() const {
  const CTrack* t = m_tracks.GetHead();
  return t ? t->Blocks().GetHead() : nullptr;
}

CBlock* CBrevanoDoc::ConductorBlock() {
  CTrack* t = m_tracks.GetHead();
  return t ? t->Blocks().GetHead() : nullptr;
}

void CBrevanoDoc::SetTempoMode(int mode, float factor, DWORD fixedTempo) {
  m_tempoMode = mode;
  m_tempoFactor = factor;
  m_fixedTempo = fixedTempo;
  // The start times in the map were summed with the old mode and factor, so they have to be
  // computed again.
  RebuildTempoMap();
}

// Mode 2 ignores the argument and gives the fixed tempo, mode 1 scales the argument by the factor,
// and any other mode passes it on. In mode 1, tempo 500000 and factor 1.5 give 750000 before the
// limits apply.
DWORD CBrevanoDoc::GetEffectiveTempo(DWORD tempo) const {
  const int mode = m_tempoMode.load();
  if (mode == 2) return ClampTempo(m_fixedTempo.load());
  if (mode != 1) return ClampTempo(tempo);
  // Clamped while still floating point: a scaled tempo past any integer must not be converted.
  const double scaled = std::trunc(static_cast<double>(tempo) * m_tempoFactor.load());
  // The negated comparison is also true for NaN, which a plain less-than would let through to the
  // integer conversion. NaN falls back to the unscaled tempo.
  if (!(scaled >= kMinTempo)) return scaled != scaled ? ClampTempo(tempo) : kMinTempo;
  if (scaled > kMaxTempo) return kMaxTempo;
  return static_cast<DWORD>(scaled);
}

void CBrevanoDoc::RebuildMeterMap() {
  const CBlock* b = ConductorBlock();
  // Without a conductor block the existing meter map stays in force, whereas the tempo and key
  // maps are replaced by empty ones.
  if (!b) return;
  auto map = std::make_shared<CMeterMap>();
  map->Rebuild(b);
  // The map is built aside and published whole, so a reader that holds the earlier shared pointer
  // keeps a complete map.
  m_meterMap.store(std::move(map));
}

BOOL CBrevanoDoc::RebuildTempoMap() {
  auto map = std::make_shared<CTempoMap>();
  BOOL ok = TRUE;
  // A fixed tempo needs a single entry, whatever the conductor contains.
  if (m_tempoMode.load() == 2) {
    TempoEntry e;
    e.tempo = ClampTempo(m_fixedTempo.load());
    map->entries.push_back(e);
  } else if (const CBlock* b = ConductorBlock()) {
    int prevTick = 0;
    DWORD running = kDefaultTempo;
    int64_t time = 0, rem = 0;
    for (POSITION p = b->Events().GetHeadPosition(); p;) {
      const EventFields& d = SongList<CSongEvent>::GetNext(p)->m_data;
      if (!IsTempoEvent(&d)) continue;
      CTempo entry;
      entry.SetFromEvent(&d);
      // The remainder carried from segment to segment keeps every start time exact.
      const double n = static_cast<double>(d.time - prevTick) * (static_cast<double>(running) * 10.0) +
                       static_cast<double>(rem);
      // With 480 ticks since the last tempo event and a running tempo of 500000, n is 480 *
      // 5000000 and time grows by 2500000.
      time += static_cast<int64_t>(std::trunc(n / 960.0));
      entry.m_entry.time = time;
      // One tick at tempo 500000 makes n 5000000, which adds 5208 to time and carries 320.
      // Dropping it would let the start times drift with the number of tempo events.
      rem = static_cast<int64_t>(n) % 960;
      prevTick = d.time;
      // The entry keeps the tempo as written, while the segment after it is timed with the
      // effective one. TickToTime and TimeToTick apply GetEffectiveTempo again when they read the
      // entry.
      running = GetEffectiveTempo(entry.m_entry.tempo);
      map->entries.push_back(entry.m_entry);
    }
  } else {
    ok = FALSE;
  }
  m_tempoMap.store(std::move(map));
  return ok;
}

// An empty map is stored when there is no conductor block, and the result is then FALSE.
BOOL CBrevanoDoc::RebuildKeyMap() {
  auto map = std::make_shared<CKeyMap>();
  const CBlock* b = ConductorBlock();
  if (b) {
    for (POSITION p = b->Events().GetHeadPosition(); p;) {
      CKeySig k;
      if (k.SetFromEvent(&SongList<CSongEvent>::GetNext(p)->m_data)) map->entries.push_back(k.m_entry);
    }
  }
  m_keyMap.store(std::move(map));
  return b != nullptr;
}

void CBrevanoDoc::ClearTempoMap() { m_tempoMap.store(std::make_shared<const CTempoMap>()); }
void CBrevanoDoc::ClearKeyMap() { m_keyMap.store(std::make_shared<const CKeyMap>()); }

template <class Entry>
static int IndexAtTick(const std::vector<Entry>& v, int tick) {
  // Searching from the end makes the later of two entries on the same tick win. With entries at 0,
  // 960 and 1920, tick 1000 gives index 1.
  for (int i = static_cast<int>(v.size()) - 1; i >= 0; --i)
    if (v[static_cast<size_t>(i)].tick <= tick) return i;
  // Index 0 is also the answer for an empty list, so it must go through GetTempoEntry or
  // GetKeyEntry, which check the range.
  return 0;
}

int CBrevanoDoc::GetTempoIndexAtTick(int tick) const { return IndexAtTick(GetTempoMap()->entries, tick); }

BOOL CBrevanoDoc::GetTempoEntry(int n, TempoEntry* e) const {
  // The local shared pointer keeps this map alive during the copy, even if a rebuild publishes
  // another.
  auto map = GetTempoMap();
  if (n < 0 || n >= static_cast<int>(map->entries.size())) return FALSE;
  *e = map->entries[static_cast<size_t>(n)];
  return TRUE;
}

int CBrevanoDoc::GetKeyIndexAtTick(int tick) const { return IndexAtTick(GetKeyMap()->entries, tick); }

BOOL CBrevanoDoc::GetKeyEntry(int n, int* tick, DWORD* key) const {
  auto map = GetKeyMap();
  if (n < 0 || n >= static_cast<int>(map->entries.size())) return FALSE;
  *tick = map->entries[static_cast<size_t>(n)].tick;
  *key = map->entries[static_cast<size_t>(n)].key;
  return TRUE;
}

// The entry in force: the last whose key is at or before the value; entry 0 when all lie later.
template <class Key>
static TempoEntry EntryInForce(const std::vector<TempoEntry>& v, Key value, Key TempoEntry::*key) {
  if (v.empty()) return TempoEntry();
  size_t lo = 0, hi = v.size();
  // Needs keys in ascending order and leaves lo as the number of keys at or before the value. For
  // keys 0, 960, 1920 and value 960, lo ends at 2, so entry 1 is in force.
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (v[mid].*key <= value) lo = mid + 1; else hi = mid;
  }
  return v[lo ? lo - 1 : 0];
}

int64_t CBrevanoDoc::TickToTime(int tick) const {
  auto map = GetTempoMap();
  const TempoEntry e = EntryInForce<int>(map->entries, tick, &TempoEntry::tick);
  const double perQuarter = static_cast<double>(GetEffectiveTempo(e.tempo)) * 10.0;
  // From an entry at tick 960 and time 5000000 with tempo 500000, tick 1440 gives 5000000 +
  // 2500000. A tick before the first entry is extrapolated backwards from it.
  return e.time + static_cast<int64_t>(std::trunc(static_cast<double>(tick - e.tick) * perQuarter / 960.0));
}

// Inverse of TickToTime, with truncation in both directions, so a round trip can end one tick
// lower. At tempo 500000 from zero, tick 1 is time 5208, and time 5208 is tick 0.
int CBrevanoDoc::TimeToTick(int64_t time) const {
  auto map = GetTempoMap();
  const TempoEntry e = EntryInForce<int64_t>(map->entries, time, &TempoEntry::time);
  const double perQuarter = static_cast<double>(GetEffectiveTempo(e.tempo)) * 10.0;
  const int64_t t = e.tick + static_cast<int64_t>(std::trunc(static_cast<double>(time - e.time) * 960.0 / perQuarter));
  return static_cast<int>(static_cast<uint32_t>(t));
}

// Gives the conductor a first block if it has none, then a meter and a tempo event at time 0 where
// one is missing. Events already there are left alone.
BOOL CBrevanoDoc::EnsureConductorDefaults() {
  CTrack* t = m_tracks.GetHead();
  if (!t) return FALSE;
  CBlock* b = t->Blocks().GetHead();
  if (!b) {
    if (!t->CreateBlock(&b)) return FALSE;
    t->InsertBlock(b);
  }
  bool meter = false, tempo = false;
  for (POSITION p = b->Events().GetHeadPosition(); p;) {
    const EventFields& d = SongList<CSongEvent>::GetNext(p)->m_data;
    // The events are in time order, so the first one after time 0 ends the search.
    if (d.time != 0) break;
    meter |= IsMeterEvent(&d) != 0;
    tempo |= IsTempoEvent(&d) != 0;
  }
  auto addFront = [&](std::initializer_list<BYTE> bytes) {
    CSongEvent* ev;
    if (!CBlock::CreateEvent(&ev)) return false;
    // Room for the longer of the two lists passed below; a longer list needs a larger buffer.
    BYTE buf[5];
    DWORD n = 0;
    for (BYTE x : bytes) buf[n++] = x;
    SongEventData d;
    InitSongEventData(&d);
    d.kind = EVK_META;
    d.size = n;
    d.data = buf;
    if (!ev->SetData(&d, FALSE)) {
      // The event is in no list yet, so it has to be deleted here.
      delete ev;
      return false;
    }
    std::lock_guard<DocLock> g(m_lock);
    b->InsertEventAfter(nullptr, ev);
    return true;
  };
  // Each event goes to the front, so when both are missing the meter ends up ahead of the tempo.
  if (!tempo && !addFront({0x51, 0x07, 0xA1, 0x20})) return FALSE;
  if (!meter && !addFront({0x58, 4, 2, 24, 8})) return FALSE;
  return TRUE;
}

// Walks from the end, so the last tempo event of each tick survives: of two at tick 960 the
// earlier in the list goes. Direct mode removes and destroys events on the spot, the other mode
// goes through DeleteEvent.
BOOL CBrevanoDoc::RemoveDuplicateTempos(BOOL direct) {
  CBlock* b = ConductorBlock();
  if (!b) return TRUE;
  POSITION track = m_tracks.GetHeadPosition();
  POSITION block = SongList<CBlock>::PositionOf(b);
  bool seen = false;
  int seenTime = 0;
  for (POSITION p = b->Events().GetTailPosition(); p;) {
    POSITION here = p;
    // GetPrev moves p on before the event may be removed, so the walk does not depend on the
    // removed position.
    CSongEvent* ev = SongList<CSongEvent>::GetPrev(p);
    if (!IsTempoEvent(&ev->m_data)) continue;
    if (seen && ev->m_data.time == seenTime) {
      if (direct) {
        b->RemoveEvent(here);
        delete ev;
      } else if (!DeleteEvent(track, block, here, TRUE)) {
        return FALSE;
      }
      continue;
    }
    seen = true;
    seenTime = ev->m_data.time;
  }
  return TRUE;
}

// Moves meter events that fall inside a measure to a measure start, counted with the meter before
// them. Of several on one tick only the last is kept.
BOOL CBrevanoDoc::AlignMeterEvents() {
  CBlock* b = ConductorBlock();
  if (!b) return TRUE;
  POSITION track = m_tracks.GetHeadPosition();
  POSITION block = SongList<CBlock>::PositionOf(b);
  std::vector<POSITION> work;
  bool seen = false;
  int seenTime = 0;
  for (POSITION p = b->Events().GetTailPosition(); p;) {
    POSITION here = p;
    CSongEvent* ev = SongList<CSongEvent>::GetPrev(p);
    if (!IsMeterEvent(&ev->m_data)) continue;
    if (seen && ev->m_data.time == seenTime) {
      if (!DeleteEvent(track, block, here, TRUE)) return FALSE;
      continue;
    }
    seen = true;
    seenTime = ev->m_data.time;
    // The walk runs backwards, and inserting at the front restores ascending time, which the
    // second pass needs.
    work.insert(work.begin(), here);
  }
  MeterEntry run;
  for (POSITION ep : work) {
    SongEventData d;
    if (!GetEventData(track, block, ep, &d, FALSE)) continue;
    MeterEntry e;
    MeterEntryFromEvent(&d, &e);
    if (d.time == 0) {
      run = e;
      continue;
    }
    const int per = run.ticksPerMeasure;
    // A measure length that is not positive cannot be divided by, so the alignment stops.
    if (per <= 0) return FALSE;
    const int diff = e.tick - run.tick, q = diff / per, rm = diff % per;
    if (rm == 0) {
      e.measure = run.measure + q;
      run = e;
      continue;
    }
    // Rounds down to the measure start. With the last meter at tick 0 and 3840 ticks per measure,
    // an event at 5000 has q 1 and rm 1160 and goes to 3840.
    int tick = e.tick - rm;
    int measure = run.measure + q;
    // An event must not land on or before the meter ahead of it. In the same setting one at tick
    // 1000 rounds down to 0, so the loop moves it on to 3840.
    while (measure <= run.measure) {
      tick += per;
      ++measure;
    }
    SongEventData moved = d;
    moved.time = tick;
    if (!ModifyEvent(track, block, ep, &moved, TRUE)) return FALSE;
    e.tick = tick;
    e.measure = measure;
    // The next event is measured from the new place of this one, not from where it stood.
    run = e;
  }
  return TRUE;
}
