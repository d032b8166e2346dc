/*
 * Carries sequencer events from producer threads to an audio callback that hands them to soft
 * synth plugins one buffer at a time. Producer calls hold m_producers and turn each request into a
 * Command on a queue. DeliverBuffer pops that queue without taking the lock, and it alone works on
 * the event lists and the spans once Setup has built them. Memory the callback has finished with
 * goes back through the m_retired ring, so producers do the freeing. Setup has to run before
 * events are added or buffers delivered, since both return FALSE while the lists are missing.
 */
#include "main/transport/SoftSynthFeed.h"

#include <algorithm>
#include <thread>

#include "main/host/EventConversion.h"
#include "main/host/PluginManager.h"
#include "main/host/PluginTable.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/song/SongEvent.h"
#include "platform/rt/RealTime.h"

namespace zep::transport {

namespace {
// Time units per second: a time multiplied by the sample rate and divided by this gives frames.
constexpr int64_t kUnits = 10000000;
}  // namespace

SoftSynthEventFeed::SoftSynthEventFeed() { m_spans.reserve(kSpanCapacity); }

SoftSynthEventFeed::~SoftSynthEventFeed() {
  // This lock holds off producers but not DeliverBuffer, which never takes it, so the callback
  // must have stopped before destruction. Commands still queued own their event data, state array
  // and port list, which are released here.
  std::lock_guard<std::mutex> g(m_producers);
  Command c;
  while (m_commands.Pop(&c)) {
    c.entry.FreeData();
    delete[] c.states;
    delete c.ports;
  }
  FreeRetired();
  delete m_resetPorts;
  delete m_targets.exchange(nullptr);
}

// Replaces the lists and rewinds all positions, so no DeliverBuffer may be running. A zero rate or
// buffer size keeps the previous value.
BOOL SoftSynthEventFeed::Setup(CBrevanoDoc* doc, CPluginManager* manager, UINT sampleRate, UINT framesPerBuffer) {
  std::lock_guard<std::mutex> g(m_producers);
  m_doc = doc;
  m_manager = manager;
  if (sampleRate) m_rate = sampleRate;
  if (framesPerBuffer) m_frames = framesPerBuffer;
  for (auto* list : {&m_timed, &m_immediate, &m_held, &m_out}) {
    *list = std::make_unique<CHostEventList>(doc, 1);
    (*list)->Reserve(kListCapacity, kHeldCapacity);
  }
  // The track table at its full size now, so that the callback's updates never grow it.
  std::vector<DWORD> neutral(kTrackCapacity, 0x800000);
  m_timed->SetTrackStates(kTrackCapacity, neutral.data());
  m_framesScheduled = m_schedulePosition = m_deliveryPosition = 0;
  m_spans.clear();
  m_spanHead = 0;
  delete m_resetPorts;
  m_resetPorts = nullptr;
  return TRUE;
}

// Swaps in a new target list and takes ownership of it. DeliverBuffer makes m_epoch odd before it
// loads m_targets and even when it leaves. An even value after the exchange therefore means that
// any later delivery sees the new list, while an odd one is waited out until it changes.
void SoftSynthEventFeed::PublishTargets(Targets* t) {
  Targets* old = m_targets.exchange(t);
  // A delivery that took the old list finishes with it first.
  const uint32_t e = m_epoch.load();
  if (e & 1)
    while (m_epoch.load() == e) std::this_thread::yield();
  delete old;
}

std::vector<IMPClientMode*> SoftSynthEventFeed::SoftSynthTargets(CPluginManager* manager) {
  std::vector<IMPClientMode*> modes;
  if (!manager) return modes;
  CPluginList& entries = manager->Instances();
  std::lock_guard<std::recursive_mutex> section(entries.Section());
  for (POSITION p = entries.GetHeadPosition(); p;) {
    CPluginTable* entry = entries.GetNext(p);
    if (entry && (entry->m_info.occasions & PLUGIN_OCCASION_SOFTSYNTH) && entry->m_info.clientMode)
      modes.push_back(entry->m_info.clientMode);
  }
  return modes;
}

void SoftSynthEventFeed::SetTargets(std::vector<IMPClientMode*> modes) {
  auto t = std::make_unique<Targets>();
  t->modes = std::move(modes);
  PublishTargets(t.release());
}

// ---- Producers ----

void SoftSynthEventFeed::FreeRetired() {
  // Call with m_producers held, which keeps the ring to one reader at a time.
  Retired r;
  while (m_retired.Pop(&r)) {
    r.entry.FreeData();
    delete[] r.states;
    delete r.ports;
  }
}

BOOL SoftSynthEventFeed::Push(Command&& c) {
  FreeRetired();
  return m_commands.Push(std::move(c)) ? TRUE : FALSE;
}

// The cast is there because a const method still has to lock the mutex.
int64_t SoftSynthEventFeed::GetFramesScheduled() const {
  std::lock_guard<std::mutex> g(const_cast<std::mutex&>(m_producers));
  return m_framesScheduled;
}

// Sets the song time that corresponds to the current m_framesScheduled; AddEvent measures event
// times from it.
void SoftSynthEventFeed::SetSchedulePosition(int64_t time) {
  std::lock_guard<std::mutex> g(m_producers);
  m_schedulePosition = time;
}

void SoftSynthEventFeed::AddTimeSpan(int64_t t0, int64_t t1) {
  std::lock_guard<std::mutex> g(m_producers);
  m_framesScheduled += (t1 - t0) * m_rate / kUnits;
  Command c;
  c.op = OP_SPAN;
  // Both ends are converted from absolute times, not from a length, so a span starting at the
  // previous t1 rounds to the same frame and AppendSpan can merge the two.
  c.a = t0 * m_rate / kUnits;
  c.b = t1 * m_rate / kUnits;
  Push(std::move(c));
}

BOOL SoftSynthEventFeed::AddEvent(const tagMPEVENT& event, DWORD flags) {
  std::lock_guard<std::mutex> g(m_producers);
  if (!m_timed) return FALSE;
  Command c;
  c.entry.event = event;
  if (!(flags & FEED_TIMED)) {
    if (flags & FEED_IMMEDIATE) c.op = OP_IMMEDIATE;
    else if (flags & FEED_HELD) c.op = OP_HELD;
    else return FALSE;
    c.entry.event.time = 0;
    return Push(std::move(c));
  }
  if (!m_doc) return FALSE;
  const int64_t t = m_doc->TickToTime(static_cast<int>(event.time));
  // Places the event on the running frame count. At a rate of 48000, with m_schedulePosition
  // 1000000 and 4800 frames scheduled, an event at time 1500000 lands on 500000 * 48000 / 10000000
  // + 4800 = frame 7200.
  const int64_t frame = (t - m_schedulePosition) * m_rate / kUnits + m_framesScheduled;
  c.op = OP_TIMED;
  if (!CHostEventList::MakeSynthEntry(m_doc, c.entry, frame, m_rate, &c.entry)) return FALSE;
  return Push(std::move(c));
}

std::vector<WORD>* SoftSynthEventFeed::ResetPorts() const {
  // The caller owns the result. It is non-null even with no matching port, and that matters:
  // DeliverBuffer tests only the pointer, so an empty list still turns off the timed notes.
  auto* ports = new std::vector<WORD>;
  if (CMidiPortMap* map = m_doc ? m_doc->GetOutputPortMap() : nullptr) {
    for (const auto& [key, port] : map->Ports()) {
      const MidiPortData& d = port->m_data;
      if (d.type == PORT_INSTRUMENT && d.present && d.open && (d.pluginKind & 4)) ports->push_back(key);
    }
  }
  return ports;
}

BOOL SoftSynthEventFeed::Flush(DWORD flags) {
  std::lock_guard<std::mutex> g(m_producers);
  Command c;
  c.op = OP_FLUSH;
  c.flags = flags;
  // The port list is built here so that the callback need not walk the document's port map.
  if (flags & FEED_RESET) c.ports = ResetPorts();
  if (!Push(std::move(c))) {
    delete c.ports;
    return FALSE;
  }
  return TRUE;
}

BOOL SoftSynthEventFeed::ApplyMute(UINT count, const INT* values) {
  if (count && !values) return FALSE;
  std::lock_guard<std::mutex> g(m_producers);
  Command c;
  c.op = OP_STATES;
  c.count = std::min<UINT>(count, kTrackCapacity);
  // A non-null array tells RunCommand to replace the states, even when the count is 0;
  // ReapplyTrackStates sends none and so only applies the current ones.
  c.states = new DWORD[c.count ? c.count : 1];
  for (UINT i = 0; i < c.count; ++i) c.states[i] = static_cast<DWORD>(values[i]);
  if (!Push(std::move(c))) {
    delete[] c.states;
    return FALSE;
  }
  return TRUE;
}

BOOL SoftSynthEventFeed::ReapplyTrackStates() {
  std::lock_guard<std::mutex> g(m_producers);
  Command c;
  c.op = OP_STATES;
  return Push(std::move(c));
}

void SoftSynthEventFeed::ResetPosition() {
  std::lock_guard<std::mutex> g(m_producers);
  // The producer counters restart at once, the callback's own when the command is reached. Timed
  // events queued before it are dropped and those queued after it survive.
  m_framesScheduled = m_schedulePosition = 0;
  Command c;
  c.op = OP_RESET_POSITION;
  Push(std::move(c));
}

// ---- The callback ----

void SoftSynthEventFeed::Retire(Retired&& r) {
  // The producers empty the ring on every call; should it still be full, the memory goes now
  // rather than never (a refused push leaves the item as it was).
  if (!m_retired.Push(std::move(r))) {
    r.entry.FreeData();
    delete[] r.states;
    delete r.ports;
  }
}

void SoftSynthEventFeed::RetireEntry(HostEventEntry& e) {
  // Only entries that own memory need the ring: data kinds with a data pointer and audio events
  // with a path.
  const bool owns = zep::host::IsDataKind(e.event.kind) ? e.event.data != nullptr : (e.event.kind == EVK_AUDIO && e.event.path);
  if (!owns) return;
  Retired r;
  r.entry = e;
  Retire(std::move(r));
}

void SoftSynthEventFeed::EmptyList(CHostEventList* list) {
  HostEventEntry e;
  while (POSITION p = list->GetHeadPosition()) {
    list->Remove(p, &e);
    RetireEntry(e);
  }
}

void SoftSynthEventFeed::AppendSpan(int64_t start, int64_t end) {
  // A span that continues the last one extends it: [0, 480) followed by [480, 960) becomes [0,
  // 960).
  if (m_spans.size() > m_spanHead && m_spans.back().end == start) {
    m_spans.back().end = end;
    return;
  }
  // Spans before m_spanHead are used up, so their slots are reclaimed. Together with the capacity
  // check below, this keeps the vector from reallocating in the callback.
  if (m_spans.size() == m_spans.capacity() && m_spanHead) {
    m_spans.erase(m_spans.begin(), m_spans.begin() + static_cast<long>(m_spanHead));
    m_spanHead = 0;
  }
  if (m_spans.size() < m_spans.capacity()) m_spans.push_back({start, end});
}

// Takes n frames off the front of the spans and returns where the first began, or -1 if there are
// none. With [0, 480) and [960, 1440), taking 512 returns 0, uses up the first span and leaves the
// second starting at 992.
int64_t SoftSynthEventFeed::ConsumeFrames(int64_t n) {
  if (m_spanHead >= m_spans.size()) return -1;
  const int64_t first = m_spans[m_spanHead].start;
  while (n > 0 && m_spanHead < m_spans.size()) {
    Span& s = m_spans[m_spanHead];
    const int64_t take = std::min(n, s.end - s.start);
    s.start += take;
    n -= take;
    if (s.start >= s.end) ++m_spanHead;
  }
  if (m_spanHead >= m_spans.size()) {
    m_spans.clear();
    m_spanHead = 0;
  }
  return first;
}

void SoftSynthEventFeed::RunCommand(Command& c) {
  // Keeps each list within the capacity Setup reserved; an entry that does not fit is retired so
  // that its memory is still freed.
  auto room = [](CHostEventList* l) { return l->GetCount() < kListCapacity; };
  switch (c.op) {
    case OP_TIMED:
    case OP_IMMEDIATE:
    case OP_HELD: {
      CHostEventList* list = c.op == OP_TIMED ? m_timed.get() : c.op == OP_IMMEDIATE ? m_immediate.get() : m_held.get();
      if (room(list)) list->Append(c.entry);
      else RetireEntry(c.entry);
      break;
    }
    case OP_SPAN:
      AppendSpan(c.a, c.b);
      break;
    case OP_FLUSH:
      if (c.flags & FEED_IMMEDIATE) m_immediate->EmitAllNotesOff(m_out.get());
      if (c.flags & FEED_HELD) m_held->EmitAllNotesOff(m_out.get());
      if (c.flags & FEED_RESET) {
        // A newer reset replaces one that has not been carried out yet.
        if (m_resetPorts) {
          Retired r;
          r.ports = m_resetPorts;
          Retire(std::move(r));
        }
        m_resetPorts = c.ports;
      }
      // Ownership has moved to m_resetPorts, and DeliverBuffer reuses the same Command for the
      // next pop.
      c.ports = nullptr;
      break;
    case OP_STATES:
      if (c.states) m_timed->SetTrackStates(static_cast<int>(c.count), c.states);
      m_timed->ApplyTrackStates(m_out.get());
      if (c.states) {
        Retired r;
        r.states = c.states;
        c.states = nullptr;
        Retire(std::move(r));
      }
      break;
    case OP_RESET_POSITION:
      EmptyList(m_timed.get());
      // Must return to 0 along with m_framesScheduled, because timed entries are matched against
      // this position.
      m_deliveryPosition = 0;
      m_spans.clear();
      m_spanHead = 0;
      break;
  }
}

BOOL SoftSynthEventFeed::SendResetEvents(const std::vector<WORD>& ports) {
  for (WORD port : ports) {
    for (DWORD ch = 0; ch < 16; ++ch) {
      // Each port needs 16 entries. When the list fills up, the ones already inserted stay and are
      // still delivered.
      if (m_out->GetCount() >= kListCapacity) return FALSE;
      HostEventEntry e;
      e.event.kind = EVK_CONTROL;
      e.event.port = port;
      e.event.channel = ch;
      // In MIDI, controller 64 is the sustain pedal and value 0 releases it.
      e.event.bytes[0] = 64;
      e.event.bytes[1] = 0;
      if (!m_out->InsertSorted(nullptr, e)) return FALSE;
    }
  }
  return TRUE;
}

BOOL SoftSynthEventFeed::DeliverBuffer(DWORD flags) {
  const zep::rt::RealTimeScope realTime;
  m_epoch.fetch_add(1);
  // The destructor makes the epoch even again on every return path, including the early one below;
  // otherwise PublishTargets could wait forever.
  struct Leave {
    std::atomic<uint32_t>& e;
    ~Leave() { e.fetch_add(1); }
  } leave{m_epoch};
  if (!m_timed || !m_immediate || !m_held || !m_out) return FALSE;

  Command c;
  while (m_commands.Pop(&c)) RunCommand(c);

  if (flags & FEED_IMMEDIATE) m_immediate->ForwardTracked(m_out.get());
  if (flags & FEED_HELD) m_held->ForwardTracked(m_out.get());
  BOOL ok = TRUE;
  if (flags & FEED_TIMED) {
    const int64_t start = m_deliveryPosition, end = start + m_frames;
    // Runs on both sides of EmitBlock with the same window, so a note-off that falls due through
    // EmitBlock still goes out in this buffer.
    m_timed->EmitDueNoteOffs(start, end, m_out.get());
    m_timed->EmitBlock(start, end, m_out.get());
    m_timed->EmitDueNoteOffs(start, end, m_out.get());
    m_deliveryPosition = end;
  } else if (m_resetPorts) {
    // A pending reset waits for a call without FEED_TIMED. It is cleared after one attempt, even
    // if SendResetEvents ran out of room.
    m_timed->EmitAllNotesOff(m_out.get(), 0);
    ok = SendResetEvents(*m_resetPorts);
    Retired r;
    r.ports = m_resetPorts;
    m_resetPorts = nullptr;
    Retire(std::move(r));
  }

  // Offsets in frames pass unchanged in the list's own format.
  EventRange window{0, 0, MPTIME_TICKS, 2, 2, 0};
  if (flags & FEED_TIMED) {
    // The window comes from the queued spans, not from m_deliveryPosition, which only counts
    // delivered frames. With no span left it stays at 0 to 0.
    const int64_t first = ConsumeFrames(m_frames);
    if (first >= 0) {
      window.start = first;
      window.end = first + m_frames;
    }
  }
  if (const Targets* t = m_targets.load()) {
    for (IMPClientMode* mode : t->modes) {
      m_out->Range() = window;
      // Each target gets a fresh copy, so changes one makes to its range do not reach the next.
      EventRange r = window;
      mode->ProcessEvents(m_out->Interface(), &r);
      m_out->EndPluginCall();
    }
  }
  // Runs even without targets, so events never carry over into the next buffer.
  EmptyList(m_out.get());
  return ok;
}

}  // namespace zep::transport
