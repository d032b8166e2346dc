/*
 * Records the moves of mixer controls as control-change events in the song, and turns such events
 * back into control moves. A move enters its strip's Record and waits in a lane, one per parameter
 * and slot, until the lane is written: when the control is let go, on every second ordinary
 * position report, at a jump or loop wrap, or at the stop. The manager keeps the strips by port
 * and drives them from transport notifications and position reports, with m_lock guarding the
 * state they share. Changes bound for the mixer are queued or collected under that lock and
 * applied once it is released.
 */
#include "plugins/waveblend/model/Automation.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "interfaces/MPGuids.h"
#include "plugins/waveblend/model/Mixer.h"

namespace zep::mixer {

namespace {

constexpr DWORD kControl = 0x100;        // control-change event kind
constexpr DWORD kTrackFilterMidi = 2;    // MIDI tracks
constexpr DWORD kEveryTrack = 6;         // MIDI and audio tracks
constexpr DWORD kBlockFilter = 2;
constexpr uint32_t kSwitchMask = 0xCDA000;
// A forward step longer than this counts as a jump, and a backward one counts as a loop wrap only
// if it began this close to the loop's end.
constexpr int64_t kJumpTicks = 960;
// Distance in ticks between the events Ramp writes.
constexpr int64_t kRampStep = 60;
// A final value is repeated at the end position only if the last event lies at least this far
// back.
constexpr int64_t kHoldGap = 60;
// These are bit sets tested with &, so either bit of kEditMove is enough. Deletion is tested
// before moves wherever they are used.
constexpr DWORD kEditDelete = 0x40000, kEditMove = 0x80010, kEditTrackMove = 0x80000;
constexpr int kLevelTrack = 1, kLevelBlock = 2, kLevelEvent = 3;
const char kAutomationEdit[] = "Automation";
const char kTrackName[] = "Audio Mixer Automation";

// Sources: 0 is no gesture, odd numbers are a control being held or moved, and even ones from 2 up
// are its release. So 2 ends a gesture and 3 does not.
bool Ending(int source) { return source != 0 && source % 2 == 0; }

// The block's start and end in song ticks.
bool BlockTicks(AutomationSong* song, const _MPBLOCKINFO& b, int64_t* start, int64_t* end) {
  // The outputs are valid only when this returns true; callers skip a block whose times can't be
  // converted.
  if (b.format == MPTIME_TICKS) {
    *start = b.start;
    *end = b.end;
    return true;
  }
  // Times in real time (the only other format a block is read in) through the song's map.
  return b.format == MPTIME_REALTIME && song->RealToTicks(b.start, start) && song->RealToTicks(b.end, end);
}

// Keeps the slots of one parameter apart: the index goes into the low two bits, so slot 2 of a
// parameter has the key param | 2.
uint32_t LaneKey(uint32_t param, int index) { return param | static_cast<uint32_t>(index & 3); }

}  // namespace

// ---- Track list ----

void CAutomationTrackList::Rebuild(AutomationSong* song, int port) {
  // Lists the blocks of the MIDI tracks on this port. A track that yields no usable block still
  // gets one entry with a null block, so that ChooseTarget can pick the track and EnsureTarget can
  // add a block to it.
  m_entries.clear();
  _MPTRACKINFO t{};
  POSITION track = nullptr;
  for (bool ok = song->FirstTrack(&track, &t, kTrackFilterMidi); ok && track;
       ok = song->NextTrack(&track, &t, kTrackFilterMidi)) {
    if (static_cast<int>(t.port) != port) continue;
    _MPBLOCKINFO b{};
    POSITION block = nullptr;
    bool any = false;
    for (bool bok = song->FirstBlock(track, &block, &b, kBlockFilter); bok && block;
         bok = song->NextBlock(track, &block, &b, kBlockFilter)) {
      Entry e;
      e.track = track;
      e.block = block;
      if (!BlockTicks(song, b, &e.start, &e.end)) continue;
      m_entries.push_back(e);
      any = true;
    }
    if (!any) m_entries.push_back(Entry{track, nullptr, 0, 0});
  }
}

// Looks for an event with the same channel and the same four bytes, which means the same
// controller at the same value, no later than the given event. BeginRecording uses it to see
// whether the old value is already in the song.
bool CAutomationTrackList::HasEventAtOrBefore(AutomationSong* song, const tagMPEVENT& event) const {
  const bool opened = song->OpenRead();
  bool found = false;
  for (const Entry& e : m_entries) {
    if (!e.block || found) continue;
    _MPBLOCKINFO b{};
    int64_t start, end;
    // Reads the block afresh because OnSongEdit updates only the handles in the entries, not their
    // start and end.
    if (!song->ReadBlock(e.track, e.block, &b) || !BlockTicks(song, b, &start, &end) || start > event.time) continue;
    tagMPEVENT r{};
    POSITION ev = nullptr;
    for (bool ok = song->FirstEvent(e.track, e.block, &ev, &r); ok && ev; ok = song->NextEvent(e.track, e.block, &ev, &r)) {
      // Event times count from the block's start and are walked in ascending order, so nothing
      // after this one can match. With a block at 960, an event at 100 stands at song tick 1060.
      if (start + r.time > event.time) break;
      if (r.channel == event.channel && std::memcmp(r.bytes, event.bytes, 4) == 0) {
        found = true;
        break;
      }
    }
  }
  // Closes only a read that was opened here; a false from OpenRead leaves nothing to close.
  if (opened) song->CloseRead();
  return found;
}

// Keeps the cached handles valid while the song is edited during a pass. Deleted blocks and tracks
// leave the list, and moved ones take the handle from the notification's second half. An empty
// list has nothing to follow.
void CAutomationTrackList::OnSongEdit(const tagMPNOTIFY& n) {
  if (m_entries.empty()) return;
  if (n.level == kLevelBlock) {
    if (n.code & kEditDelete) {
      std::erase_if(m_entries, [&](const Entry& e) { return e.block && e.block == n.first.block; });
    } else if ((n.code & kEditMove) && n.second.block) {
      for (Entry& e : m_entries)
        if (e.block && e.block == n.first.block) {
          e.track = n.second.track;
          e.block = n.second.block;
        }
    }
  } else if (n.level == kLevelTrack) {
    if (n.code & kEditDelete) {
      std::erase_if(m_entries, [&](const Entry& e) { return e.track == n.first.track; });
    } else if ((n.code & kEditTrackMove) && n.second.track) {
      for (Entry& e : m_entries)
        if (e.track == n.first.track) e.track = n.second.track;
    }
  }
}

// ---- Lane ----

void CAutomationLane::AddEvent(const tagMPEVENT& event) {
  // Pending events stay in ascending time, which Range relies on when it takes the first and last
  // as the limits. An event earlier than the last one is dropped, while one at the same time is
  // kept. -1 stands for no time yet.
  if (m_lastTime != -1 && event.time < m_lastTime) return;
  m_pending.push_back(event);
  m_lastTime = event.time;
  if (m_firstTime == -1) m_firstTime = event.time;
  if (!m_first.kind) m_first = event;
}

// Prepares a lane for its first event of a gesture. If the value held before the move is nowhere
// in the song up to now, it is put in at tick 0, so that playback from the start has it before the
// move. This must run before the event is added, because AddEvent would refuse tick 0 after a
// later time.
void CAutomationLane::BeginRecording(const AutomationContext& c, const tagMPEVENT& event) {
  if (!c.song || !c.tracks) return;
  if (!m_first.kind) m_first = event;
  if (!m_current.kind) m_current = event;
  tagMPEVENT before = m_current;
  before.time = event.time;
  if (!c.tracks->HasEventAtOrBefore(c.song, before)) {
    before.time = 0;
    AddEvent(before);
  }
}

// Works out which stretch of old events the lane replaces. After a write at 100, position 250
// gives 101 to 251, so the event just written survives. With nothing written and events pending
// from 180 to 240, it gives 180 to 250. Returns false when there is neither a written nor a
// pending event.
bool CAutomationLane::Range(int64_t p, bool keepRangeEnd, int64_t* from, int64_t* to) const {
  const bool written = m_lastWritten.kind != 0;
  if (written && m_lastWritten.time > p) p = m_lastWritten.time;
  if (written) {
    *from = m_lastWritten.time + 1;
    *to = p + 1;
  } else {
    *from = *to = p;
  }
  // Only what is still pending widens the range: what an earlier write of the pass put in stays.
  if (!m_pending.empty()) {
    *from = std::min(*from, m_pending.front().time);
    // With keepRangeEnd, pending events beyond the position do not stretch the range past it.
    if (!keepRangeEnd) *to = std::max(*to, m_pending.back().time);
  } else if (!written) {
    return false;
  }
  return *from <= *to;
}

// Deletes this lane's events between from and to, both included, in every listed block. If next is
// given, it receives the earliest matching event after to, in song ticks, or stays empty with kind
// 0 when there is none.
void CAutomationLane::RemoveOld(const AutomationContext& c, int64_t from, int64_t to, tagMPEVENT* next) {
  if (next) *next = tagMPEVENT{};
  for (const CAutomationTrackList::Entry& e : c.tracks->Entries()) {
    if (!e.track || !e.block) continue;
    _MPBLOCKINFO b{};
    int64_t start, end;
    if (!c.song->ReadBlock(e.track, e.block, &b) || !BlockTicks(c.song, b, &start, &end)) continue;
    if (end < from) continue;
    // A block that begins after the range has nothing to delete, but it may hold the next event.
    const bool searchOnly = start > to;
    if (searchOnly && !next) continue;
    // Deletion waits until the walk is over, because removing an event could pull the position out
    // from under NextEvent.
    std::vector<POSITION> doomed;
    tagMPEVENT r{};
    POSITION ev = nullptr;
    for (bool ok = c.song->FirstEvent(e.track, e.block, &ev, &r); ok && ev; ok = c.song->NextEvent(e.track, e.block, &ev, &r)) {
      if (!Matches(r)) continue;
      const int64_t at = start + r.time;
      if (!searchOnly && at >= from && at <= to) {
        doomed.push_back(ev);
        if (!m_lastRemoved.kind || at >= m_lastRemoved.time) {
          m_lastRemoved = r;
          m_lastRemoved.time = at;
        }
      } else if (next && at > to) {
        // Blocks may overlap or come in any order, so the earliest candidate over all of them
        // wins. Within one block the first event past the range is enough.
        if (!next->kind || at < next->time) {
          *next = r;
          next->time = at;
          next->format = MPTIME_TICKS;
        }
        break;
      }
    }
    for (POSITION d : doomed) {
      // Ramp needs the handle of the last written event, so it must not outlive that event.
      if (d == m_lastHandle) m_lastHandle = nullptr;
      c.song->DeleteEvent(e.track, e.block, d);
    }
  }
}

// Picks where to write: the first block starting at or before the given time, else the first track
// without a block, which leaves the block to EnsureTarget. A complete earlier choice is kept.
void CAutomationLane::ChooseTarget(const AutomationContext& c, int64_t before) {
  if (m_track && m_block) return;
  for (const CAutomationTrackList::Entry& e : c.tracks->Entries()) {
    if (e.block && e.start <= before) {
      m_track = e.track;
      m_block = e.block;
      return;
    }
    if (!m_track) {
      m_track = e.track;
      m_block = nullptr;
    }
  }
}

// Returns the smallest number from 1 up that no MIDI or audio track carries in its folder field.
// With 1, 2 and 4 taken, it is 3.
int FindFreeTrackNumber(AutomationSong* song) {
  std::set<int> taken;
  POSITION track = nullptr;
  _MPTRACKINFO rec{};
  for (bool ok = song->FirstTrack(&track, &rec, kEveryTrack); ok && track; ok = song->NextTrack(&track, &rec, kEveryTrack)) {
    MPTRACKTAIL info;
    if (song->GetTrackInfo(track, &info)) taken.insert(static_cast<int>(info.folder));
  }
  int free = 1;
  while (taken.count(free)) ++free;
  return free;
}

// Completes the target that ChooseTarget left open, creating first the track and then the block as
// needed. On true both handles are set; on false the callers throw the pending events away.
bool CAutomationLane::EnsureTarget(const AutomationContext& c) {
  if (!c.song) return false;
  if (!m_track) {
    POSITION track = nullptr;
    if (!c.song->InsertAutomationTrack(c.port, kTrackName, &track) || !track) return false;
    // Marked as this mixer's: its number, and the track shows control change 7.
    MPTRACKTAIL info;
    // Reads the existing record first, so that the fields not set below go back unchanged.
    c.song->GetTrackInfo(track, &info);
    info.folder = static_cast<DWORD>(c.song->GetFreeTrackNumber());
    info.paramKinds = 256;
    info.paramChannel = 0;
    info.paramController = 7;
    c.song->SetTrackInfo(track, info);
    m_track = track;
    m_block = nullptr;
  }
  if (!m_block) {
    _MPBLOCKINFO b{};
    b.type = 2;
    b.start = 0;
    b.end = 1000;
    b.format = MPTIME_TICKS;
    POSITION block = nullptr;
    if (!c.song->InsertBlock(m_track, &block, b) || !block) return false;
    m_block = block;
    // Adding the block to the shared list lets the strip's other lanes find it, rather than each
    // making its own.
    c.tracks->Add(CAutomationTrackList::Entry{m_track, m_block, 0, 1000});
  }
  return true;
}

// The handle and the last written event change only on success, so they describe an event that
// really went into the song. Needs a target chosen beforehand.
bool CAutomationLane::Insert(const AutomationContext& c, const tagMPEVENT& event) {
  POSITION handle = nullptr;
  if (!c.song->InsertEvent(m_track, m_block, event, &handle)) return false;
  m_lastHandle = handle;
  m_lastWritten = event;
  return true;
}

void CAutomationLane::InsertPending(const AutomationContext& c, bool final) {
  for (const tagMPEVENT& e : m_pending) Insert(c, e);
  m_pending.clear();
  // On a final write, the last value is repeated at the end position so that a following ramp
  // starts there and not at the last move. With the last event at 1000, position 1060 gets a
  // repeat and 1059 does not. Switches have no ramp and need none.
  if (final && !m_isSwitch && m_lastWritten.kind && m_lastWritten.time + kHoldGap <= c.position) {
    tagMPEVENT hold = m_lastWritten;
    hold.time = c.position;
    Insert(c, hold);
  }
}

// Writes what is pending in the middle of a pass and erases the old events it covers. The lane
// stays usable, since m_lastWritten tells the next Range where to go on. The caller must have an
// edit open.
bool CAutomationLane::Flush(const AutomationContext& c, bool keepRangeEnd) {
  int64_t from, to;
  if (!Range(c.position, keepRangeEnd, &from, &to)) return true;
  RemoveOld(c, from, to, nullptr);
  // A control held still has nothing new to insert, yet the old events under it had to go, so this
  // check comes after RemoveOld.
  if (m_pending.empty()) return true;
  ChooseTarget(c, m_firstTime);
  if (!EnsureTarget(c)) {
    m_pending.clear();
    return false;
  }
  InsertPending(c, false);
  return true;
}

// Ends a lane's gesture. Besides writing the pending events, it leads a level back to the value
// the song has further on, over the return time. Switches cannot glide, so they are just flushed.
bool CAutomationLane::Finish(const AutomationContext& c) {
  if (m_isSwitch) return Flush(c, false);
  int64_t from, to;
  if (!Range(c.position, false, &from, &to)) return true;
  int64_t returnEnd = to;
  int64_t real;
  // The return time is added in real time so that tempo changes are respected, with 10,000 units
  // to the millisecond: 500 ms adds 5,000,000. The result is at least one tick after the range.
  if (c.returnTime > 0 && c.song->TicksToReal(to, &real)) {
    int64_t back;
    if (c.song->RealToTicks(real + static_cast<int64_t>(c.returnTime) * 10000, &back)) returnEnd = std::max(back, to);
    if (returnEnd == to) returnEnd = to + 1;
  }
  tagMPEVENT next{};
  // The return stretch is cleared as well, or old events there would mix with the ramp. The first
  // event after it gives the ramp its target.
  RemoveOld(c, from, returnEnd, &next);
  ChooseTarget(c, m_pending.empty() ? from : m_firstTime);
  if (!EnsureTarget(c)) {
    m_pending.clear();
    return false;
  }
  InsertPending(c, true);
  if (to < returnEnd && Ramp(c, to, returnEnd, next) && c.strip) {
    AutomationChange change;
    // The mixer control must follow to the target too. Force gets past the touched flag, which may
    // still be set at this point, and the change is queued because the manager's lock is held
    // here.
    if (c.strip->ApplyEvent(next, true, &change)) c.strip->Defer(change);
  }
  return true;
}

// The write used by WriteParams: it inserts without removing old events, and accepts only a block
// that starts at or before tick 0. Failing that, it takes the first listed track and lets
// EnsureTarget add a block.
bool CAutomationLane::FinishForInsert(const AutomationContext& c) {
  if (!m_track || !m_block) {
    for (const CAutomationTrackList::Entry& e : c.tracks->Entries()) {
      if (e.block && e.start <= 0) {
        m_track = e.track;
        m_block = e.block;
        break;
      }
      if (!m_track) m_track = e.track;
    }
  }
  if (!EnsureTarget(c)) {
    m_pending.clear();
    return false;
  }
  InsertPending(c, false);
  return true;
}

// Writes a straight line from the last written value at s to the target's value at e. From 100 at
// tick 1000 to 40 at tick 1300, it puts 88, 76, 64 and 52 at steps of 60 and then 40 at 1300.
// Without a target event, or with the last written event deleted, nothing is written.
bool CAutomationLane::Ramp(const AutomationContext& c, int64_t s, int64_t e, const tagMPEVENT& target) {
  if (!target.kind || !m_track || !m_block || !m_lastHandle || s >= e || !m_lastWritten.kind) return false;
  int64_t step = kRampStep;
  // A stretch of up to 120 ticks gets one midpoint and its end; a single tick gets the end alone.
  if (e - s <= 2 * kRampStep) step = std::max<int64_t>(1, (e - s) / 2);
  // Read before the loop because each Insert replaces m_lastWritten.
  const int64_t from = m_lastWritten.bytes[1], toValue = target.bytes[1];
  tagMPEVENT r = m_lastWritten;
  for (int64_t t = s + step; t < e; t += step) {
    const int64_t v = std::clamp<int64_t>(from + (toValue - from) * (t - s) / (e - s), 0, 127);
    r.time = t;
    r.bytes[1] = static_cast<BYTE>(v);
    if (!Insert(c, r)) return false;
  }
  // The end is written on its own, so the exact target lands on e even when the steps don't divide
  // the stretch.
  r.time = e;
  r.bytes[1] = target.bytes[1];
  return Insert(c, r);
}

// Forgets the pass but keeps m_first and the lane's kind, so the object can be used for another
// recording.
void CAutomationLane::Reset() {
  m_pending.clear();
  m_firstTime = m_lastTime = -1;
  m_lastWritten = m_lastRemoved = m_current = tagMPEVENT{};
  m_track = m_block = m_lastHandle = nullptr;
}

// Follows edits to the handles this lane stores. Losing a block also loses the event handle in it,
// and losing the track loses all three, after which the target is chosen anew.
void CAutomationLane::OnSongEdit(const tagMPNOTIFY& n) {
  if (n.level == kLevelEvent && m_lastHandle && n.first.event == m_lastHandle) {
    if (n.code & kEditDelete) m_lastHandle = nullptr;
    else if (n.code & kEditMove) m_lastHandle = n.second.event;
  } else if (n.level == kLevelBlock && m_block && n.first.block == m_block) {
    if (n.code & kEditDelete) {
      m_block = nullptr;
      m_lastHandle = nullptr;
    } else if (n.code & kEditMove) {
      m_block = n.second.block;
    }
  } else if (n.level == kLevelTrack && m_track && n.first.track == m_track) {
    if (n.code & kEditDelete) {
      m_track = m_block = m_lastHandle = nullptr;
    } else if (n.code & kEditTrackMove) {
      m_track = n.second.track;
    }
  }
}

// ---- Strip automation ----

CStripAutomation::CStripAutomation(CMixAutomation* owner, int port, CMixerStrip* strip, const MixerUnitAddress& address)
    : m_owner(owner), m_strip(strip), m_address(address), m_port(port) {}

// Takes a bare parameter or a lane key alike, as the mask has no bits where LaneKey puts the
// index.
bool CStripAutomation::IsSwitchParam(uint32_t param) {
  if (param > 0xFF) param &= ~0xFFu;
  return (param & kSwitchMask) != 0;
}

// Maps a parameter to its controller number for this kind of unit. A controller of 0 means the
// kind has no such parameter, and the function fails. ApplyEvent holds the reverse table, so a
// change to one needs the same change in the other.
bool CStripAutomation::EventFor(int kind, uint32_t param, int index, int value, BYTE* controller, BYTE* data) {
  const bool sends = kind == kEff || kind == kCh || kind == kSynth;
  BYTE cc = 0;
  switch (param) {
    case kParamVolume: cc = 7; break;
    case kParamPan: cc = (kind == kBus || kind == kCh || kind == kSynth) ? 10 : 0; break;
    case kParamPanL: cc = kind == kEff ? 16 : 0; break;
    case kParamPanR: cc = kind == kEff ? 17 : 0; break;
    case kParamBalance: cc = kind == kMaster ? 8 : 0; break;
    case kParamEffInputLevel: cc = kind == kEff ? 18 : 0; break;
    case kParamInsertOn: cc = kind != kAux ? 19 : 0; break;
    case kParamEffSendLevel: cc = sends ? 91 : 0; break;
    case kParamEffSendOn: cc = sends ? 80 : 0; break;
    case kParamAuxSendLevel: cc = sends ? 92 : 0; break;
    case kParamAuxSendOn: cc = sends ? 81 : 0; break;
    case kParamMute: cc = 83; break;
    case kParamSolo: cc = (kind == kCh || kind == kSynth) ? 82 : 0; break;
    default: break;
  }
  if (!cc || index < 0 || index > 3) return false;
  *controller = cc;
  // Switches use the two ends of the range, and other values are clamped: a send level of 200 goes
  // out as 127.
  if (IsSwitchParam(param)) *data = value ? 127 : 0;
  else *data = static_cast<BYTE>(std::clamp(value, 0, 127));
  return true;
}

bool CStripAutomation::BuildEvent(uint32_t param, int index, int value, int64_t time, tagMPEVENT* e) const {
  BYTE cc = 0, v = 0;
  if (!EventFor(m_address.kind, param, index, value, &cc, &v)) return false;
  *e = tagMPEVENT{};
  e->kind = kControl;
  e->port = static_cast<DWORD>(m_port);
  // The slot travels as the MIDI channel, so send 2 is told from send 0 by its channel. Parameters
  // without slots use channel 0.
  e->channel = static_cast<DWORD>(index);
  e->time = time;
  e->format = MPTIME_TICKS;
  e->bytes[0] = cc;
  e->bytes[1] = v;
  return true;
}

// Built anew for each call because the position and mode change. It carries pointers to the strip
// and its track list, so it must not be kept beyond the call.
AutomationContext CStripAutomation::Context(int64_t position) {
  return AutomationContext{position, m_port, m_mode, m_returnTime, m_owner->m_song, &m_tracks, this};
}

// Creates the lane on first use. The map owns it, so the pointer is good only until the lane is
// erased or the map cleared.
CAutomationLane* CStripAutomation::Lane(uint32_t key, uint32_t param) {
  auto& lane = m_lanes[key];
  if (!lane) lane = std::make_unique<CAutomationLane>(IsSwitchParam(param));
  return lane.get();
}

// Sends and inserts exist once per slot and have a word for each; the remaining parameters share
// m_touched. While a bit is set, ApplyEvent turns song events for that control away unless forced.
bool CStripAutomation::IsTouched(uint32_t param, int index) const {
  const uint32_t bit = param;
  const int i = index & 3;
  if (bit & 0x1C000) return m_touchedEff[i] & bit;
  if (bit & 0xE0000) return m_touchedAux[i] & bit;
  if (bit & 0x2000) return m_touchedInsert[i] & bit;
  return m_touched & bit;
}

void CStripAutomation::SetTouched(uint32_t param, int index, bool on) {
  const int i = index & 3;
  uint32_t* word = &m_touched;
  if (param & 0x1C000) word = &m_touchedEff[i];
  else if (param & 0xE0000) word = &m_touchedAux[i];
  else if (param & 0x2000) word = &m_touchedInsert[i];
  *word = on ? (*word | param) : (*word & ~param);
}

void CStripAutomation::ClearTouched() {
  m_touched = 0;
  for (int i = 0; i < 4; ++i) m_touchedEff[i] = m_touchedAux[i] = m_touchedInsert[i] = 0;
}

void CStripAutomation::ResetOrDeleteLanes() {
  if (m_mode == kAutoTouch || m_mode == kAutoLatch) {
    for (auto& [key, lane] : m_lanes) lane->Reset();
  } else {
    m_lanes.clear();
  }
}

// The deferred changes run after Record has let go of the lock, since writing a lane may have
// queued a move of the control back to the song's value.
void CStripAutomation::OnParamChange(uint32_t param, int index, int value, int source) {
  Record(param, index, value, source);
  m_owner->RunDeferred();
}

// Takes in one control change. Outside a pass it only refreshes the lane's reference value. During
// a pass, source 0 is ignored, which keeps moves made by played-back automation from being
// recorded again.
void CStripAutomation::Record(uint32_t param, int index, int value, int source) {
  std::lock_guard<std::recursive_mutex> g(m_owner->m_lock);
  const bool writes = m_mode == kAutoTouch || m_mode == kAutoLatch;
  if (!m_recording) {
    tagMPEVENT e;
    if (writes && m_port && BuildEvent(param, index, value, 0, &e)) Lane(LaneKey(param, index), param)->SetReference(e);
    return;
  }
  if (source == 0 || !m_port) return;
  // Modes that don't write still note the touch, so that playback doesn't pull a control out of
  // the user's hand.
  if (!writes) {
    SetTouched(param, index, source % 2 == 1);
    return;
  }
  int64_t pos;
  if (!m_owner->m_song->SongPosition(&pos)) return;
  tagMPEVENT e;
  if (!BuildEvent(param, index, value, pos, &e)) return;
  const bool ending = Ending(source);
  // A release without a touch before it in this pass has no gesture to end.
  if (ending && !IsTouched(param, index)) return;
  const uint32_t key = LaneKey(param, index);
  // Letting go of a switch changes no value, so it adds no event. The release of a level records
  // its final value.
  if (!(ending && IsSwitchParam(param))) {
    CAutomationLane* lane = Lane(key, param);
    if (lane->IsEmpty()) lane->BeginRecording(Context(pos), e);
    lane->AddEvent(e);
  }
  // Touch mode ends the gesture at release: source 2 writes the lane at once, other releases wait
  // for ApplyPending with their position. In latch mode the control stays touched until the flags
  // are cleared, so the song doesn't take it back at release.
  if (m_mode == kAutoTouch) {
    if (source == 2) WriteLane(key, pos);
    else if (ending) m_pending.push_back({pos, key});
    SetTouched(param, index, !ending);
  } else if (!ending) {
    SetTouched(param, index, true);
  }
  m_owner->m_flags |= CMixAutomation::kFlagRecorded;
}

// Finishes one lane in an edit of its own and then drops it. If the edit can't be opened, the lane
// goes all the same and its pending events with it.
void CStripAutomation::WriteLane(uint32_t key, int64_t position) {
  auto it = m_lanes.find(key);
  if (it == m_lanes.end()) return;
  AutomationSong* song = m_owner->m_song;
  if (song->OpenEdit(kAutomationEdit)) {
    it->second->Finish(Context(position));
    song->CloseEdit(true);
  }
  m_lanes.erase(it);
}

// Gives the lanes the unit's present values as references, so that the first move of a pass knows
// which value came before it.
void CStripAutomation::Prime() {
  MixerUnitParams p{};
  if (!m_owner->m_mixer || !m_owner->m_mixer->GetUnitParams(m_address, &p)) return;
  const int kind = m_address.kind;
  auto ref = [&](uint32_t param, int index, int value) {
    tagMPEVENT e;
    if (BuildEvent(param, index, value, 0, &e)) Lane(LaneKey(param, index), param)->SetReference(e);
  };
  if (kind == kEff) ref(kParamEffInputLevel, 0, p.effInputLevel);
  if (kind != kAux)
    for (int i = 0; i < 4; ++i) ref(kParamInsertOn, i, p.inserts[i].enabled);
  if (kind == kEff || kind == kCh || kind == kSynth)
    for (int i = 0; i < 4; ++i) {
      ref(kParamAuxSendLevel, i, p.auxSends[i].level);
      ref(kParamAuxSendOn, i, p.auxSends[i].on);
      ref(kParamEffSendLevel, i, p.effSends[i].level);
      ref(kParamEffSendOn, i, p.effSends[i].on);
    }
  if (kind == kBus || kind == kCh || kind == kSynth) ref(kParamPan, 0, p.pan);
  if (kind == kEff) {
    ref(kParamPanL, 0, p.panL);
    ref(kParamPanR, 0, p.panR);
  }
  if (kind == kMaster) ref(kParamBalance, 0, p.pan);
  ref(kParamVolume, 0, p.volume);
  ref(kParamMute, 0, p.mute);
  if (kind == kCh || kind == kSynth) ref(kParamSolo, 0, p.solo);
}

// Changes the mode, ignoring values outside 0 to 3. During a pass the lanes stay, and an entry
// with key -1 has ApplyPending flush them all at the position of the change. If that position
// can't be read, the mode stays as it was.
void CStripAutomation::SetMode(int mode) {
  std::lock_guard<std::recursive_mutex> g(m_owner->m_lock);
  if (mode < 0 || mode > 3 || mode == m_mode) return;
  if (m_recording) {
    int64_t pos;
    if (!m_owner->m_song->SongPosition(&pos)) return;
    m_pending.push_back({pos, -1});
  } else {
    m_lanes.clear();
  }
  ClearTouched();
  m_mode = mode;
  if (mode == kAutoTouch || mode == kAutoLatch) Prime();
}

// Turns a song event into a change for the mixer, filling the output only when it returns true.
// Events on channels above 15, controllers the unit's kind lacks and, without force, touched
// controls are refused.
bool CStripAutomation::ApplyEvent(const tagMPEVENT& e, bool force, AutomationChange* c) const {
  if (m_mode == kAutoOff || e.kind != kControl || e.channel > 15) return false;
  const int kind = m_address.kind;
  const int index = static_cast<int>(e.channel);
  const int value = e.bytes[1];
  // Switches flip at the middle of the range: 64 is on and 63 is off.
  const bool on = value >= 64;
  const bool sends = kind == kEff || kind == kCh || kind == kSynth;
  uint32_t param = 0;
  const uint32_t none = 0;
  int v = value;
  switch (e.bytes[0]) {
    case 7: param = kParamVolume; break;
    case 8: param = kind == kMaster ? kParamBalance : none; break;
    case 10: param = (kind == kBus || kind == kCh || kind == kSynth) ? kParamPan : none; break;
    case 16: param = kind == kEff ? kParamPanL : none; break;
    case 17: param = kind == kEff ? kParamPanR : none; break;
    case 18: param = kind == kEff ? kParamEffInputLevel : none; break;
    case 19: param = kind != kAux ? kParamInsertOn : none; v = on; break;
    case 80: param = sends ? kParamEffSendOn : none; v = on; break;
    case 81: param = sends ? kParamAuxSendOn : none; v = on; break;
    case 91: param = sends ? kParamEffSendLevel : none; break;
    case 92: param = sends ? kParamAuxSendLevel : none; break;
    case 82: param = (kind == kCh || kind == kSynth) ? kParamSolo : none; v = on; break;
    case 83: param = kParamMute; v = on; break;
    default: break;
  }
  if (!param) return false;
  // 0xFE000 joins the three masks of the slotted parameters in IsTouched. For these the channel
  // must be 0 to 3, so an insert event on channel 5 is refused, while a volume event there is
  // accepted with slot 0.
  const int slot = (param & 0xFE000) ? index & 3 : 0;
  if ((param & 0xFE000) && index > 3) return false;
  if (!force && IsTouched(param, slot)) return false;
  *c = AutomationChange{m_address, param, slot, v, m_pairFollow};
  return true;
}

void CStripAutomation::StoreLatest(const tagMPEVENT& e) {
  uint32_t key;
  if (e.kind == kControl) {
    const BYTE cc = e.bytes[0];
    const bool indexed = cc == 19 || cc == 80 || cc == 81 || cc == 91 || cc == 92;
    // Only slotted controllers keep the channel in the key: controller 91 on channel 2 gives
    // 23298, but volume gives 1792 on any channel, so its latest event wins across channels.
    key = cc * 256u + (indexed ? (e.channel & 15) : 0);
  } else if (e.kind == 2) {
    key = e.bytes[1] * 65536u + e.bytes[0] * 256u;
  } else {
    return;
  }
  auto [it, added] = m_latest.try_emplace({e.kind, key}, e);
  // Times are compared only within the same format. At equal times the event stored later replaces
  // the earlier one.
  if (!added && it->second.format == e.format && e.time >= it->second.time) it->second = e;
}

// Turns the stored events into changes for the caller to apply, and empties the store for the next
// read. Controls being touched are left out.
void CStripAutomation::TakeStored(std::vector<AutomationChange>* changes) {
  for (const auto& [key, e] : m_latest) {
    AutomationChange c;
    if (ApplyEvent(e, false, &c)) changes->push_back(c);
  }
  m_latest.clear();
}

// Writes the unit's whole state as events, each one step after the one before: from 960 with a
// step of 120, they fall at 960, 1080, 1200 and so on. Lanes are cleared before and after, so
// nothing else gets written. The caller holds the edit open.
void CStripAutomation::WriteParams(int64_t position, int64_t step, const MixerUnitParams& p) {
  AutomationSong* song = m_owner->m_song;
  m_tracks.Rebuild(song, m_port);
  m_lanes.clear();
  int64_t t = position;
  auto put = [&](uint32_t param, int index, int value) {
    tagMPEVENT e;
    // A parameter that yields no event uses up no step.
    if (!BuildEvent(param, index, value, t, &e)) return;
    Lane(LaneKey(param, index), param)->AddEvent(e);
    t += step;
  };
  const int kind = m_address.kind;
  if (kind != kAux)
    for (int i = 0; i < 4; ++i) put(kParamInsertOn, i, p.inserts[i].enabled);
  if (kind == kCh || kind == kSynth || kind == kEff) {
    // An effect return starts at its own index: unit 2 writes only effect sends 2 and 3.
    for (int i = kind == kEff ? m_address.index : 0; i < 4; ++i) {
      put(kParamEffSendLevel, i, p.effSends[i].level);
      put(kParamEffSendOn, i, p.effSends[i].on);
    }
    for (int i = 0; i < 4; ++i) {
      put(kParamAuxSendLevel, i, p.auxSends[i].level);
      put(kParamAuxSendOn, i, p.auxSends[i].on);
    }
  }
  if (kind == kEff) {
    put(kParamEffInputLevel, 0, p.effInputLevel);
    put(kParamPanL, 0, p.panL);
    put(kParamPanR, 0, p.panR);
  }
  if (kind == kCh || kind == kSynth || kind == kBus) put(kParamPan, 0, p.pan);
  if (kind == kMaster) put(kParamBalance, 0, p.pan);
  put(kParamVolume, 0, p.volume);
  put(kParamMute, 0, p.mute);
  if (kind == kCh || kind == kSynth) put(kParamSolo, 0, p.solo);
  const AutomationContext c = Context(position);
  for (auto& [key, lane] : m_lanes) lane->FinishForInsert(c);
  m_lanes.clear();
  m_tracks.Clear();
  ClearTouched();
}

void CStripAutomation::Defer(const AutomationChange& c) { m_owner->Defer(c); }

void CStripAutomation::BeginPass(bool rebuild) {
  if (rebuild) m_tracks.Rebuild(m_owner->m_song, m_port);
  m_recording = true;
}

// Works off the releases and mode changes queued by Record and SetMode. Each entry has its own
// position and is written there, which is why the argument goes unused.
void CStripAutomation::ApplyPending(int64_t pos) {
  (void)pos;
  AutomationSong* song = m_owner->m_song;
  // The list is emptied before the work starts, so no entry is handled twice.
  for (const PendingEntry& p : std::exchange(m_pending, {})) {
    if (p.key == -1) {
      if (song->OpenEdit(kAutomationEdit)) {
        const AutomationContext c = Context(p.position);
        for (auto& [key, lane] : m_lanes) lane->Flush(c, false);
        song->CloseEdit(true);
      }
      for (auto& [key, lane] : m_lanes) lane->Reset();
    } else {
      auto it = m_lanes.find(static_cast<uint32_t>(p.key));
      // An earlier entry may have finished and erased this lane already.
      if (it == m_lanes.end()) continue;
      if (song->OpenEdit(kAutomationEdit)) {
        it->second->Finish(Context(p.position));
        song->CloseEdit(true);
      }
      m_lanes.erase(it);
    }
  }
}

void CStripAutomation::FlushLanes(int64_t pos, bool keepRangeEnd) {
  const AutomationContext c = Context(pos);
  for (auto& [key, lane] : m_lanes) lane->Flush(c, keepRangeEnd);
}

// Ends a pass without writing: whatever is still pending is discarded.
void CStripAutomation::DropPass() {
  m_pending.clear();
  ResetOrDeleteLanes();
  m_tracks.Clear();
  ClearTouched();
  m_recording = false;
}

// Ends a pass with Finish rather than Flush, so levels still held get their return ramp from the
// stop position. The caller holds the edit open.
void CStripAutomation::FinishPass(int64_t pos) {
  const AutomationContext c = Context(pos);
  for (auto& [key, lane] : m_lanes) lane->Finish(c);
  ResetOrDeleteLanes();
  m_tracks.Clear();
  ClearTouched();
  m_recording = false;
}

void CStripAutomation::OnSongEdit(const tagMPNOTIFY& n) {
  for (auto& [key, lane] : m_lanes) lane->OnSongEdit(n);
  m_tracks.OnSongEdit(n);
}

// ---- Manager ----

CMixAutomation::CMixAutomation(AutomationSong* song, CMixer* mixer) : m_song(song), m_mixer(mixer) {}
CMixAutomation::~CMixAutomation() = default;

void CMixAutomation::Attach() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  DWORD bits = 0;
  m_transport = m_song->SongTransport(&bits) ? bits : 0;
  ReadLoop();
}

void CMixAutomation::ReadLoop() {
  int64_t s = 0, e = 0;
  // Without a loop both ends are 0, and the zero length keeps OnPosition from seeing a wrap.
  if (!m_song->SongLoop(&s, &e)) s = e = 0;
  m_loopStart = s;
  m_loopEnd = e;
}

void CMixAutomation::SetReturnTime(int ms) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_returnTime = ms;
  for (auto& [port, s] : m_strips) s->SetReturnTime(ms);
}

// A port has at most one strip, and a second request for it gets null. The manager owns the strip,
// so the pointer ends with RemoveStrip. One created during a pass joins it at once.
CStripAutomation* CMixAutomation::CreateStrip(int port, CMixerStrip* strip, const MixerUnitAddress& address) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  auto& slot = m_strips[port];
  if (slot) return nullptr;
  slot = std::make_unique<CStripAutomation>(this, port, strip, address);
  slot->SetReturnTime(m_returnTime);
  if (m_flags & kFlagPass) slot->BeginPass(true);
  return slot.get();
}

void CMixAutomation::RemoveStrip(CStripAutomation* strip) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (strip) m_strips.erase(strip->Port());
}

CStripAutomation* CMixAutomation::FindStrip(int port) const {
  auto it = m_strips.find(port);
  return it == m_strips.end() ? nullptr : it->second.get();
}

void CMixAutomation::MarkRecorded() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_flags |= kFlagRecorded;
}

// Opens one undo group for the edits that follow, so the many flushes of a pass undo together. The
// flag makes repeated calls harmless, and CloseUndo ends the group.
bool CMixAutomation::OpenUndo() {
  if (m_flags & kFlagUndo) return true;
  if (!m_song->SetUndoGroup(true, kAutomationEdit)) return false;
  m_flags |= kFlagUndo;
  return true;
}

void CMixAutomation::CloseUndo() {
  if (!(m_flags & kFlagUndo)) return;
  m_song->SetUndoGroup(false, {});
  m_flags &= ~kFlagUndo;
}

void CMixAutomation::OnNotify(const tagMPNOTIFY& n) {
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (n.kind == MPNOTIFY_EDIT) {
      // The automation's own edits are left out, since the lanes track the handles they write
      // themselves.
      if (!m_song->OwnEditOpen())
        for (auto& [port, s] : m_strips) s->OnSongEdit(n);
    } else if (n.kind == MPNOTIFY_TRANSPORT) {
      m_transport = n.value;
      if (n.value & 1) StartPass();
      else StopPass();
    } else if (n.kind == MPNOTIFY_LOOP) {
      ReadLoop();
    }
  }
  RunDeferred();
}

void CMixAutomation::StartPass() {
  // A repeated play notification must not begin the pass again.
  if (m_flags & kFlagPass) return;
  CloseUndo();
  const bool read = m_song->OpenRead();
  for (auto& [port, s] : m_strips) s->BeginPass(true);
  if (read) m_song->CloseRead();
  m_flags |= kFlagPass;
}

void CMixAutomation::StopPass() {
  // Queued releases are written first, at their own positions; FinishPass would otherwise end
  // those lanes at the stop position. The rest is written only if something was recorded and both
  // the undo group and the edit open, and is dropped if not.
  if (m_flags & kFlagPass) {
    int64_t pos = 0;
    const bool have = m_song->SongPosition(&pos);
    if (have)
      for (auto& [port, s] : m_strips) s->ApplyPending(pos);
    bool written = false;
    if (have && (m_flags & kFlagRecorded) && OpenUndo() && m_song->OpenEdit(kAutomationEdit)) {
      for (auto& [port, s] : m_strips) s->FinishPass(pos);
      m_song->CloseEdit(true);
      written = true;
    }
    if (!written)
      for (auto& [port, s] : m_strips) s->DropPass();
  }
  CloseUndo();
  m_flags &= ~(kFlagPass | kFlagRecorded);
}

// Writes the strips' lanes in the middle of a pass, and only once something has been recorded in
// it.
void CMixAutomation::Flush(int64_t at) {
  if ((m_flags & (kFlagPass | kFlagRecorded)) != (kFlagPass | kFlagRecorded)) return;
  if (!OpenUndo() || !m_song->OpenEdit(kAutomationEdit)) return;
  for (auto& [port, s] : m_strips) s->FlushLanes(at, false);
  m_song->CloseEdit(true);
}

// Called with the last position before the jump. Lanes are written up to there and then reset,
// because one lane can't span two places in the song. The pass itself goes on.
void CMixAutomation::OnJump(int64_t at) {
  if (!(m_flags & kFlagPass)) return;
  for (auto& [port, s] : m_strips) s->ApplyPending(at);
  if ((m_flags & kFlagRecorded) && OpenUndo() && m_song->OpenEdit(kAutomationEdit)) {
    for (auto& [port, s] : m_strips) s->FlushLanes(at, true);
    m_song->CloseEdit(true);
  }
  for (auto& [port, s] : m_strips) {
    s->m_pending.clear();
    s->ResetOrDeleteLanes();
    s->ClearTouched();
  }
  m_flags &= ~kFlagRecorded;
}

void CMixAutomation::OnLoopWrap(int64_t at) {
  (void)at;
  if (!(m_flags & kFlagPass)) return;
  // The last report usually falls short of the loop's end, so the end itself is used: with a loop
  // to 3840 and a last report at 3800, old events are replaced up to 3840.
  const int64_t end = m_loopEnd;
  for (auto& [port, s] : m_strips) s->ApplyPending(end);
  if ((m_flags & kFlagRecorded) && OpenUndo() && m_song->OpenEdit(kAutomationEdit)) {
    for (auto& [port, s] : m_strips) s->FlushLanes(end, false);
    m_song->CloseEdit(true);
  }
  for (auto& [port, s] : m_strips) {
    s->m_pending.clear();
    s->ResetOrDeleteLanes();
    s->ClearTouched();
  }
  m_flags &= ~kFlagRecorded;
  // Closing the group here gives each round of the loop its own undo step.
  CloseUndo();
}

// Sorts each report into wrap, jump or ordinary progress by comparing it with the last one. With a
// loop from 0 to 3840, going back from 3000 is a wrap, since 3000 + 960 reaches the end, while
// going back from 2000 is a jump.
void CMixAutomation::OnPosition(int64_t pos) {
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    const bool loopOn = (m_transport & 0x10) != 0;
    if (pos < m_lastPos) {
      const int64_t length = m_loopEnd - m_loopStart;
      const bool wrap = loopOn && length > 0 && m_lastPos > m_loopStart && m_lastPos < m_loopEnd &&
                        (length < kJumpTicks || m_lastPos + kJumpTicks >= m_loopEnd);
      if (wrap) OnLoopWrap(m_lastPos);
      else OnJump(m_lastPos);
    } else if (pos > m_lastPos + kJumpTicks) {
      OnJump(m_lastPos);
    } else {
      for (auto& [port, s] : m_strips) s->ApplyPending(pos);
      ++m_passCount;
      // Writing on every second report halves the number of edits.
      if (m_passCount % 2 == 0) Flush(pos);
    }
    m_lastPos = pos;
  }
  RunDeferred();
}

void CMixAutomation::OnPortEvent(const tagMPEVENT& e) {
  AutomationChange c;
  bool apply = false;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (CStripAutomation* s = FindStrip(static_cast<int>(e.port))) apply = s->ApplyEvent(e, false, &c);
  }
  // Applied after the lock is released, as the setters run mixer code.
  if (apply) ApplyAutomationChange(m_mixer, c);
}

// Takes the queue under the lock and applies it outside. Changes queued meanwhile land in the
// emptied list and wait for the next call.
void CMixAutomation::RunDeferred() {
  std::vector<AutomationChange> run;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    run.swap(m_deferred);
  }
  for (const AutomationChange& c : run) ApplyAutomationChange(m_mixer, c);
}

void CMixAutomation::DeletePortTracks(int port) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!m_song->OpenEdit("Delete Track (Audio Mixer)")) return;
  // The tracks are gathered first, because deleting one during the walk could break NextTrack.
  std::vector<POSITION> doomed;
  _MPTRACKINFO t{};
  POSITION track = nullptr;
  for (bool ok = m_song->FirstTrack(&track, &t, kTrackFilterMidi); ok && track;
       ok = m_song->NextTrack(&track, &t, kTrackFilterMidi))
    if (static_cast<int>(t.port) == port) doomed.push_back(track);
  for (POSITION d : doomed) {
    m_song->SetTrackPort(d, 0);
    m_song->DeleteTrack(d);
  }
  m_song->CloseEdit(true);
}

// Writes the state of all strips at the given position. It returns false only while the song is
// playing, as bit 0 of the transport shows.
bool CMixAutomation::InsertParameters(int64_t position, int interval) {
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    DWORD bits = 0;
    if (m_song->SongTransport(&bits) && (bits & 1)) return false;
    // A negative interval counts as 0, which puts all events at one position. An interval of 2
    // with a display tick of 10 spaces them 20 ticks apart.
    const int64_t step = std::max(0, interval) * std::max<int64_t>(1, m_song->DisplayTick());
    if (!m_song->OpenEdit("Insert Parameters (Audio Mixer)")) return true;
    for (auto& [port, s] : m_strips) {
      MixerUnitParams p{};
      if (m_mixer && m_mixer->GetUnitParams(s->m_address, &p)) s->WriteParams(position, step, p);
    }
    m_song->CloseEdit(true);
  }
  RunDeferred();
  return true;
}

// Brings the mixer to the state the song has at the current position: for each strip, the latest
// event of each controller up to now is kept and then applied.
void CMixAutomation::ReadAutomation() {
  std::vector<AutomationChange> changes;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    int64_t now = 0;
    if (m_song->SongPosition(&now) && m_song->OpenRead()) {
      _MPTRACKINFO t{};
      POSITION track = nullptr;
      for (bool ok = m_song->FirstTrack(&track, &t, kTrackFilterMidi); ok && track;
           ok = m_song->NextTrack(&track, &t, kTrackFilterMidi)) {
        CStripAutomation* s = FindStrip(static_cast<int>(t.port));
        if (!s) continue;
        _MPBLOCKINFO b{};
        POSITION block = nullptr;
        for (bool bok = m_song->FirstBlock(track, &block, &b, 6); bok && block;
             bok = m_song->NextBlock(track, &block, &b, 6)) {
          int64_t start, end;
          if (!BlockTicks(m_song, b, &start, &end) || start < 0 || start > now) continue;
          tagMPEVENT r{};
          POSITION ev = nullptr;
          for (bool eok = m_song->FirstEvent(track, block, &ev, &r); eok && ev; eok = m_song->NextEvent(track, block, &ev, &r)) {
            const int64_t at = start + r.time;
            if (at < 0 || at > now) break;
            tagMPEVENT copy = r;
            copy.time = at;
            // StoreLatest compares times only within one format, so song ticks are marked as such
            // on every copy.
            copy.format = MPTIME_TICKS;
            s->StoreLatest(copy);
          }
        }
      }
      m_song->CloseRead();
    }
    for (auto& [port, s] : m_strips) s->TakeStored(&changes);
  }
  for (const AutomationChange& c : changes) ApplyAutomationChange(m_mixer, c);
}

// Passes source 0 to the setters, which marks the change as no gesture, so Record does not take it
// for a user's move during a pass.
void ApplyAutomationChange(CMixer* mixer, const AutomationChange& c) {
  if (!mixer) return;
  const MixerUnitAddress& a = c.address;
  const BOOL follow = c.pairFollow ? TRUE : FALSE;
  switch (c.param) {
    case kParamVolume: mixer->SetVolume(a, c.value, 0, follow); break;
    case kParamBalance: mixer->SetBalance(a, c.value, 0); break;
    case kParamPan: mixer->SetPan(a, c.value, 0); break;
    case kParamPanL: mixer->SetPanL(a, c.value, 0); break;
    case kParamPanR: mixer->SetPanR(a, c.value, 0); break;
    case kParamEffInputLevel: mixer->SetEffInputLevel(a, c.value, 0, follow); break;
    case kParamInsertOn: mixer->SetInsertOn(a, c.index, c.value ? TRUE : FALSE, 0); break;
    case kParamEffSendOn: mixer->SetEffSendOn(a, c.index, c.value ? TRUE : FALSE, 0, follow); break;
    case kParamAuxSendOn: mixer->SetAuxSendOn(a, c.index, c.value ? TRUE : FALSE, TRUE, 0, follow); break;
    case kParamEffSendLevel: mixer->SetEffSendLevel(a, c.index, c.value, 0, follow); break;
    case kParamAuxSendLevel: mixer->SetAuxSendLevel(a, c.index, c.value, TRUE, 0, follow); break;
    case kParamSolo: mixer->SetSolo(a, c.value ? TRUE : FALSE, 0, follow); break;
    case kParamMute: mixer->SetMute(a, c.value ? TRUE : FALSE, 0, follow); break;
    default: break;
  }
}

}  // namespace zep::mixer
