/*
 * Answers a plug-in's questions about song time and tempo, hands out its idle calls, and packs a
 * block's song events into the list it reads. Time goes from a sample position through the sample
 * rate to 100-nanosecond units, which the song turns into ticks; tempo, bar and meter are looked
 * up from those. One lock guards the map's records, rate and transport, while the position is an
 * atomic set without it. The event list points into storage the buffer owns and reuses after each
 * Clear.
 */
#include "plugins/waveblend/effects/VstTime.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/com/Com.h"

using namespace zep::vst;

namespace zep::mixfx {

// ---- CVstTimeInfoMap ----

void CVstTimeInfoMap::Add(const void* client) {
  // The record is made before the lock and one it replaces freed after it.
  std::map<const void*, Record> made;
  made[client] = Record{};
  auto node = made.extract(made.begin());
  std::lock_guard<std::mutex> g(m_lock);
  auto placed = m_records.insert(std::move(node));
  // Insert leaves an existing entry alone, so a client added twice is reset here: its idle request
  // and open-editor mark are lost, and its next answer reports a transport change.
  if (!placed.inserted) placed.position->second = Record{};
  // The refused node moves out of `placed`, which dies while the lock is held, into `node`, which
  // outlives the guard.
  node = std::move(placed.node);
}

void CVstTimeInfoMap::Remove(const void* client) {
  // Declared before the guard and so destroyed after it, which frees the record with the lock
  // released.
  decltype(m_records)::node_type gone;
  std::lock_guard<std::mutex> g(m_lock);
  gone = m_records.extract(client);
}

void CVstTimeInfoMap::RemoveAll() {
  decltype(m_records) gone;
  std::lock_guard<std::mutex> g(m_lock);
  gone.swap(m_records);
}

void CVstTimeInfoMap::SetNeedIdle(const void* client) {
  std::lock_guard<std::mutex> g(m_lock);
  // Uses find because operator[] would allocate a record for an unknown client under the lock.
  if (auto it = m_records.find(client); it != m_records.end()) it->second.state |= 1;
}

void CVstTimeInfoMap::SetEditorOpen(const void* client, bool open) {
  std::lock_guard<std::mutex> g(m_lock);
  if (auto it = m_records.find(client); it != m_records.end()) it->second.state = open ? it->second.state | 2 : it->second.state & ~2;
}

bool CVstTimeInfoMap::EditorOpen(const void* client) {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_records.find(client);
  return it != m_records.end() && (it->second.state & 2);
}

void CVstTimeInfoMap::IdlePass(const std::function<bool(const void* client)>& idle) {
  // The list has room for every record before the lock is taken again to fill it.
  std::vector<const void*> wanting;
  for (bool filled = false; !filled;) {
    size_t records = 0;
    {
      std::lock_guard<std::mutex> g(m_lock);
      records = m_records.size();
    }
    wanting.reserve(records);
    std::lock_guard<std::mutex> g(m_lock);
    // Clients may have been added between the two locks, say a fourth after three were counted.
    // Counting again then makes sure push_back below does not allocate under the lock.
    if (m_records.size() > wanting.capacity()) continue;
    for (const auto& [client, record] : m_records)
      if (record.state & 1) wanting.push_back(client);
    filled = true;
  }
  for (const void* client : wanting) {
    {
      // A client gone since the list was made is not called.
      std::lock_guard<std::mutex> g(m_lock);
      auto it = m_records.find(client);
      if (it == m_records.end() || !(it->second.state & 1)) continue;
    }
    if (idle(client)) continue;
    std::lock_guard<std::mutex> g(m_lock);
    if (auto it = m_records.find(client); it != m_records.end()) it->second.state &= ~1;
  }
}

void CVstTimeInfoMap::SetSampleRate(double rate) {
  std::lock_guard<std::mutex> g(m_lock);
  m_rate = rate;
}

void CVstTimeInfoMap::SetPosition(int64_t samples) { m_position.store(samples, std::memory_order_relaxed); }

bool CVstTimeInfoMap::SetTransport(DWORD bits) {
  std::lock_guard<std::mutex> g(m_lock);
  const bool playing = bits & 1, cycle = bits & 0x10;
  if (playing == m_playing && cycle == m_cycle) return false;
  m_playing = playing;
  m_cycle = cycle;
  for (auto& [client, record] : m_records) record.state |= 4;
  return true;
}

// The caller holds m_lock, as the rate is read here. At a rate of 44100, 44100 samples give
// 10000000 units, one second.
bool CVstTimeInfoMap::RealTime(int64_t samples, double* realTime) const {
  // Without a rate the division would give infinity or NaN, which no time can be made of.
  if (!(m_rate > 0.0) || !std::isfinite(m_rate)) return false;
  *realTime = 10000000.0 / m_rate * static_cast<double>(samples);
  return std::isfinite(*realTime);
}

// The pointer leads into the client's own map node, which stays put when others come and go. It
// holds until the client is removed, and the client's next call overwrites what it shows.
const VstTimeInfo* CVstTimeInfoMap::GetTimeInfo(const void* client, int32_t filter) {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_records.find(client);
  if (it == m_records.end()) return nullptr;
  Record& record = it->second;
  const int32_t before = record.info.flags;
  VstTimeInfo& t = record.info;
  t = VstTimeInfo{};
  double realTime = 0.0;
  int64_t ticks = 0;
  const int64_t position = m_position.load(std::memory_order_relaxed);
  const bool timed = RealTime(position, &realTime) &&
                     m_song->RealTimeToTicks(static_cast<int64_t>(std::floor(realTime)), &ticks);
  // Without a rate the position is still told, with a sample rate of 0. With a usable rate but a
  // refused conversion, the position and transport both stay zero.
  if (timed || !(m_rate > 0.0)) {
    t.samplePos = static_cast<double>(position);
    t.sampleRate = timed ? m_rate : 0.0;
  }
  if (timed) {
    const int quarter = m_song->TicksPerQuarter();
    if (filter & kVstNanosValid) {
      t.nanoSeconds = realTime * 100.0;
      t.flags |= kVstNanosValid;
    }
    int tempo = 0;
    if ((filter & kVstTempoValid) && m_song->TempoAt(ticks, &tempo)) {
      t.tempo = tempo * 0.01;
      t.flags |= kVstTempoValid;
    }
    // Positions go out in quarter notes: tick 960 at 480 ticks per quarter is 2.0. A quarter of 0
    // would divide by zero, so these fields stay unflagged.
    if (quarter != 0) {
      if (filter & kVstPpqPosValid) {
        t.ppqPos = static_cast<double>(ticks) / quarter;
        t.flags |= kVstPpqPosValid;
      }
      int64_t start = 0, end = 0;
      if ((filter & kVstBarsValid) && m_song->MeasureStart(ticks, &start)) {
        t.barStartPos = static_cast<double>(start) / quarter;
        t.flags |= kVstBarsValid;
      }
      if ((filter & kVstCyclePosValid) && m_song->Loop(&start, &end)) {
        t.cycleStartPos = static_cast<double>(start) / quarter;
        t.cycleEndPos = static_cast<double>(end) / quarter;
        t.flags |= kVstCyclePosValid;
      }
    }
    int numerator = 0, exponent = 0;
    if ((filter & kVstTimeSigValid) && m_song->MeterAt(ticks, &numerator, &exponent)) {
      t.timeSigNumerator = numerator;
      // An exponent of 3 gives a denominator of 8. The clamp keeps the shift count in range and
      // the result positive.
      t.timeSigDenominator = 1 << std::clamp(exponent, 0, 30);
      t.flags |= kVstTimeSigValid;
    }
  }
  // The transport is told even without a time.
  if (timed || !(m_rate > 0.0)) {
    DWORD bits = 0;
    if (m_song->Transport(&bits)) {
      if (bits & 1) t.flags |= kVstTransportPlaying;
      if (bits & 0x10) t.flags |= kVstTransportCycleActive;
    }
  }
  const int32_t transport = kVstTransportPlaying | kVstTransportCycleActive;
  // Either a mark left by SetTransport or a difference from the last answer counts as a change, so
  // one the song shows before SetTransport is called is reported too. A new record is marked from
  // the start.
  if ((record.state & 4) || (t.flags & transport) != (before & transport)) {
    t.flags |= kVstTransportChanged;
    record.state &= ~4;
  }
  return &t;
}

intptr_t CVstTimeInfoMap::GetTempoAt(int64_t samples) {
  std::lock_guard<std::mutex> g(m_lock);
  // Samples cannot be converted by the song's time services: through real time, as the time
  // information does.
  double realTime = 0.0;
  int64_t ticks = 0;
  int tempo = 0;
  if (!RealTime(samples, &realTime) || !m_song->RealTimeToTicks(static_cast<int64_t>(std::floor(realTime)), &ticks) ||
      !m_song->TempoAt(ticks, &tempo))
    return 0;
  // The song's tempo is in hundredths, so 12000 (120 beats per minute) becomes 1200000.
  return static_cast<intptr_t>(tempo) * 100;
}

// ---- CVstEventBuffer ----

CVstEventBuffer::CVstEventBuffer()
    : m_head(offsetof(VstEvents, events) / sizeof(intptr_t) + kCapacity, 0), m_slots(kCapacity), m_sysex(kSysexBytes) {}

// The pointers are reached by offset within m_head, which the constructor sizes as the head's
// words plus kCapacity: with an offset of 16 and 8-byte words, 2 + 256 = 258.
VstEvent** CVstEventBuffer::List() {
  return reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(m_head.data()) + offsetof(VstEvents, events));
}

CVstEventBuffer::~CVstEventBuffer() = default;

// The next events are written over the old ones, so pointers taken from the list earlier must not
// be used after this. The count of refused dumps runs on.
void CVstEventBuffer::Clear() {
  m_sysexUsed = 0;
  GetEvents()->numEvents = 0;
}

VstEvent* CVstEventBuffer::Next() {
  VstEvents* head = GetEvents();
  const int n = head->numEvents;
  if (n >= kCapacity) return nullptr;
  Slot& slot = m_slots[static_cast<size_t>(n)];
  // A reused slot still holds an earlier event; zeroing it leaves the fields the callers do not
  // set at 0.
  std::memset(&slot, 0, sizeof slot);
  auto* event = reinterpret_cast<VstEvent*>(&slot);
  List()[n] = event;
  ++head->numEvents;
  return event;
}

bool CVstEventBuffer::AddMidi(int32_t deltaFrames, BYTE status, BYTE data1, BYTE data2) {
  VstEvent* e = Next();
  if (!e) return false;
  auto* midi = reinterpret_cast<VstMidiEvent*>(e);
  midi->type = kVstMidiType;
  midi->byteSize = static_cast<int32_t>(sizeof(VstMidiEvent) - 8);
  midi->deltaFrames = deltaFrames;
  midi->midiData[0] = static_cast<char>(status);
  midi->midiData[1] = static_cast<char>(data1);
  midi->midiData[2] = static_cast<char>(data2);
  return true;
}

bool CVstEventBuffer::AddSysex(int32_t deltaFrames, const BYTE* data, int32_t length) {
  // A free slot is made sure of before dump bytes are taken, so Next below cannot return null and
  // no room is spent on an event without a slot.
  if (length < 0 || Count() >= kCapacity) return false;
  // One byte more than the length, for the F0: 100 bytes take 101. m_sysexUsed never passes
  // kSysexBytes, so the subtraction below cannot wrap.
  const auto bytes = static_cast<size_t>(length) + 1;
  if (bytes > kSysexBytes - m_sysexUsed) {
    ++m_refusedDumps;
    return false;
  }
  char* copy = m_sysex.data() + m_sysexUsed;
  m_sysexUsed += bytes;
  copy[0] = static_cast<char>(0xF0);
  if (length > 0 && data) std::memcpy(copy + 1, data, static_cast<size_t>(length));
  VstEvent* e = Next();
  auto* sysex = reinterpret_cast<VstMidiSysexEvent*>(e);
  sysex->type = kVstSysExType;
  sysex->byteSize = static_cast<int32_t>(sizeof(VstMidiSysexEvent) - 8);
  sysex->deltaFrames = deltaFrames;
  sysex->dumpBytes = static_cast<int32_t>(bytes);
  sysex->sysexDump = copy;
  return true;
}

void CVstEventBuffer::AddHostEvent(const MPEVENT& e, bool offset) {
  const int32_t delta = offset && e.time >= 0 ? static_cast<int32_t>(std::min<int64_t>(e.time, INT32_MAX)) : 0;
  const BYTE channel = static_cast<BYTE>(e.channel & 0x0F);
  const BYTE* b = e.bytes;
  auto controllers = [&](BYTE c0, BYTE c1) {
    // The first two controllers select the parameter, then 6 and 38 carry its value, so the order
    // must hold.
    const BYTE numbers[4] = {c0, c1, 6, 38};
    for (int i = 0; i < 4; ++i) AddMidi(delta, static_cast<BYTE>(0xB0 | channel), numbers[i], b[i]);
  };
  switch (e.kind) {
    case 2: controllers(99, 98); return;
    case 4: controllers(101, 100); return;
    case 8:
      // The bank goes first because a bank select takes effect with the program change that
      // follows it.
      AddMidi(delta, static_cast<BYTE>(0xB0 | channel), 0, b[0]);
      AddMidi(delta, static_cast<BYTE>(0xB0 | channel), 32, b[1]);
      AddMidi(delta, static_cast<BYTE>(0xC0 | channel), b[2], 0);
      return;
    case 32: case 64: case 128: case 256: case 512: case 1024: case 2048:
      // KindToStatus keeps the kind's high bits: 256 gives 0x1B0, and the cast cuts it to 0xB0.
      AddMidi(delta, static_cast<BYTE>(KindToStatus(e.kind) | channel), b[0], b[1]);
      return;
    case 0x10000:
      // The cap keeps a huge length from turning negative in the cast; AddSysex then refuses it
      // for want of room.
      AddSysex(delta, e.data, static_cast<int32_t>(std::min<DWORD>(e.length, INT32_MAX - 1)));
      return;
    default: return;
  }
}

DWORD KindToStatus(DWORD kind) {
  DWORD status = 0;
  switch (kind) {
    case 32: status = 0x80; break;
    case 64: status = 0x90; break;
    case 128: status = 0xA0; break;
    case 256: status = 0xB0; break;
    case 512: status = 0xC0; break;
    case 1024: status = 0xD0; break;
    case 2048: status = 0xE0; break;
    case 0x10000: status = 0xF0; break;
    case 0x20000: status = 0xF7; break;
    case 0x100000: status = 0xFF; break;
    default: break;
  }
  return (kind & ~0xFFu) | status;
}

DWORD StatusToEventKind(BYTE status) {
  // 0x80 note off (32) up to 0xE0 pitch bend (2048), one kind bit each.
  const int high = status >> 4;
  // The channel nibble is dropped: 0x93 has the high nibble 9, so 32 << 1 gives 64.
  if (high >= 8 && high <= 0xE) return 32u << (high - 8);
  // 0xF7 and 0xFF also become 0x10000, so this does not undo KindToStatus for them. A data byte
  // below 0x80 gives 0.
  return high == 0xF ? 0x10000 : 0;
}

bool VstHostCanDo(const char* feature) {
  if (!feature) return false;
  static const char* const kFeatures[] = {"sendVstEvents",      "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                                          "receiveVstMidiEvent", "sizeWindow",       "supplyIdle"};
  for (const char* f : kFeatures)
    if (std::strcmp(f, feature) == 0) return true;
  return false;
}

}  // namespace zep::mixfx
