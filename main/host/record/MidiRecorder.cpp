/*
 * Records incoming events into blocks of the song's tracks, using targets that pair a track with
 * its record block. RecordEvent and RecordPortEvent pass an event to RecordRealtime, which finds
 * its target through FindCurrent or FindArmed; EnsureBlock creates the block on first use. A note
 * on only waits in a pending list, and its note off works out the length and inserts the note.
 * ReplaceTrack and ReplaceBlock repair or drop targets when the song changes. The lock is
 * recursive because cutting blocks can lead back into ReplaceBlock while it is held.
 */
#include "main/host/record/MidiRecorder.h"

#include <algorithm>

#include "main/host/record/RealtimeRecorders.h"
#include "main/host/record/StepRecorders.h"
#include "main/song/BrevanoDoc.h"

namespace {
bool IsDataKind(DWORD kind) {
  return kind == EVK_SYSEX || kind == EVK_SYSEXCONT || kind == EVK_MCI || kind == EVK_SEQDATA || kind == EVK_META;
}
// Velocity and tick are left out because a note off carries its own. With equal notes pending,
// RecordRealtime releases the oldest first.
bool SameNote(const tagMPEVENT& a, const tagMPEVENT& b) {
  return a.bytes[0] == b.bytes[0] && a.port == b.port && a.channel == b.channel;
}
}  // namespace

CMidiRecorder::CMidiRecorder(CBrevanoDoc* doc) : m_doc(doc) {
  const POSITION current = doc->GetCurrentTrack();
  if (IsMidiTrack(current)) m_current = TargetFor(current);
  POSITION pos = doc->GetConductorTrack();
  TrackData d;
  for (POSITION t = pos; t;) {
    POSITION here = t;
    if (!doc->GetNextTrackData(&t, &d)) break;
    if (d.type == TRACK_MIDI && d.record) m_armed.push_back(TargetFor(here));
  }
}

CMidiRecorder::~CMidiRecorder() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_pendingCurrent.clear();
  m_pendingArmed.clear();
  m_earlier.clear();
  m_armed.clear();
  m_current = RecordTarget();
  if (m_undoOpen) m_doc->EndUndo(TRUE);
  m_undoOpen = FALSE;
}

RecordTarget CMidiRecorder::TargetFor(POSITION track) const {
  RecordTarget t;
  TrackData d;
  if (!track || !m_doc->GetTrackData(track, &d)) return t;
  t.track = track;
  t.port = d.port;
  t.channel = d.channel;
  t.record = d.record;
  return t;
}

bool CMidiRecorder::IsMidiTrack(POSITION track) const {
  TrackData d;
  return track && m_doc->GetTrackData(track, &d) && d.type == TRACK_MIDI;
}

void CMidiRecorder::SetCurrentTrack(POSITION track) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // A recording that started without a MIDI track current keeps recording nothing for it.
  if (!m_current.track || track == m_current.track || !IsMidiTrack(track)) return;
  // The old target keeps its block here so that notes still held can be inserted there when
  // released.
  m_earlier.push_back(m_current);
  m_current = TargetFor(track);
}

int CMidiRecorder::MeasureStart(int tick) const {
  MusicalPosition mp;
  MeterMapTickToMeasure(*m_doc->GetMeterMap(), tick, &mp, nullptr);
  mp.beat = 1;
  mp.tick = 0;
  return MeterMapMeasureToTick(*m_doc->GetMeterMap(), mp);
}

int CMidiRecorder::NextMeasureStart(int tick) const {
  MusicalPosition mp;
  MeterMapTickToMeasure(*m_doc->GetMeterMap(), tick, &mp, nullptr);
  // Going through the meter map instead of adding a length gives the right tick where the meter
  // changes.
  mp.measure += 1;
  mp.beat = 1;
  mp.tick = 0;
  return MeterMapMeasureToTick(*m_doc->GetMeterMap(), mp);
}

BOOL CMidiRecorder::EnsureBlock(RecordTarget* target, int tick) {
  if (!target || !target->track) return FALSE;
  if (target->block) return TRUE;
  // The hook comes before the insert, so a punch cut cannot remove the new block.
  BeforeCreateBlock(*target, target == &m_current);
  BlockData bd;
  InitBlockData(&bd);
  bd.type = BLOCK_NORMAL;
  // The first event sets the block to its whole measure: with 1920-tick measures, tick 2000 gives
  // 1920 to 3840.
  bd.start = MeasureStart(tick);
  bd.end = NextMeasureStart(tick);
  target->block = m_doc->InsertBlock(target->track, &bd, TRUE, 0, nullptr);
  return target->block != nullptr;
}

RecordTarget* CMidiRecorder::FindCurrent(int tick) {
  if (!m_current.track) return nullptr;
  return EnsureBlock(&m_current, tick) ? &m_current : nullptr;
}

RecordTarget* CMidiRecorder::FindArmed(const tagMPEVENT& e, int tick, bool byPortAndChannel) {
  RecordTarget* found = nullptr;
  // An event that names a track matches that track alone; if it is not armed, port and channel are
  // not tried.
  if (!byPortAndChannel && e.track) {
    for (RecordTarget& t : m_armed)
      if (t.track == e.track) {
        found = &t;
        break;
      }
  } else {
    for (RecordTarget& t : m_armed) {
      if (t.port != e.port) continue;
      // A channel above 15 on either side matches every channel; exclusive and meta events need
      // only the same port. The first armed match wins.
      if (t.channel == e.channel || t.channel > 15 || e.channel > 15 || e.kind == EVK_SYSEX || e.kind == EVK_META) {
        found = &t;
        break;
      }
    }
  }
  return found && EnsureBlock(found, tick) ? found : nullptr;
}

RecordTarget* CMidiRecorder::TargetOfTrack(POSITION track) {
  if (m_current.track == track) return &m_current;
  for (auto it = m_earlier.rbegin(); it != m_earlier.rend(); ++it)
    if (it->track == track) return &*it;
  return nullptr;
}

BOOL CMidiRecorder::InsertNote(RecordTarget& target, int tick, DWORD channel, BYTE key, BYTE velocity, BYTE release,
                               int length) {
  SongEventData d;
  InitSongEventData(&d);
  d.time = tick;
  d.kind = EVK_NOTE;
  d.channel = channel;
  d.bytes[0] = key;
  d.bytes[1] = velocity;
  d.bytes[2] = release;
  d.value = length;
  return m_doc->InsertRecordedEvent(target.track, target.block, &d, FALSE) != nullptr;
}

BOOL CMidiRecorder::InsertOther(RecordTarget& target, const tagMPEVENT& e, int tick) {
  SongEventData d;
  InitSongEventData(&d);
  d.time = tick;
  d.kind = e.kind;
  d.channel = e.channel;
  // Data kinds carry their bytes; a data pointer's own bytes are never stored as event data.
  if (IsDataKind(e.kind)) {
    d.size = e.length;
    d.data = e.data;
  } else {
    std::copy(e.bytes, e.bytes + 4, d.bytes);
  }
  return m_doc->InsertRecordedEvent(target.track, target.block, &d, FALSE) != nullptr;
}

BOOL CMidiRecorder::RecordRealtime(const tagMPEVENT& e, int tick, bool port) {
  std::vector<Pending>& pending = port ? m_pendingArmed : m_pendingCurrent;
  if (IsNoteOn(e)) {
    RecordTarget* t = port ? FindArmed(e, tick, false) : FindCurrent(tick);
    if (!t) return FALSE;
    // The note keeps the track position, not the target's address, because SetCurrentTrack moves
    // targets into m_earlier, where they can be reallocated.
    Pending p{e, t->track, true};
    p.note.time = tick;
    p.note.duration = 0;
    // Until the release, duration holds the loop end instead of a length; 0 means the note did not
    // start inside a loop.
    if (m_loopEnd > m_loopStart && tick >= m_loopStart && tick < m_loopEnd) p.note.duration = static_cast<DWORD>(m_loopEnd);
    pending.push_back(p);
    return TRUE;
  }
  if (IsNoteOff(e)) {
    auto it = std::find_if(pending.begin(), pending.end(), [&](const Pending& p) { return SameNote(p.note, e); });
    // A release with no pending note on, such as one for a key pressed before recording began,
    // counts as handled.
    if (it == pending.end()) return TRUE;
    const Pending p = *it;
    pending.erase(it);
    const int on = Tick(p.note);
    int length;
    // A release at or before the note on is taken as a loop wrap: with the loop end at 3840, on at
    // 3600 and off at 100 give 3840 - 3600 = 240. Without a loop the note gets one tick while
    // playing.
    if (tick > on) length = tick - on;
    else if (static_cast<int>(p.note.duration) > on) length = static_cast<int>(p.note.duration) - on;
    else if (m_doc->GetTransportFlags() & MPTRANSPORT_PLAY) length = 1;
    else return TRUE;  // stopped: the note is dropped
    RecordTarget* t = nullptr;
    if (port) {
      for (RecordTarget& a : m_armed)
        if (a.track == p.target) t = &a;
    } else {
      t = TargetOfTrack(p.target);
    }
    // The block can be absent even after the note on made one, because leaving a track and coming
    // back gives it a fresh target. Using the on tick makes the block cover the note's start.
    if (!t || !EnsureBlock(t, on)) return FALSE;
    return InsertNote(*t, on, p.note.channel, p.note.bytes[0], p.note.bytes[1], e.bytes[1], length);
  }
  if (port) {
    // The range test relies on the order of the EVK_ constants. Other kinds from a port, apart
    // from exclusive and meta, return TRUE without being recorded.
    const bool channelKind = e.kind >= EVK_NRPN && e.kind <= EVK_PITCHBEND;
    if (!channelKind && e.kind != EVK_SYSEX && e.kind != EVK_META) return TRUE;
    RecordTarget* t = FindArmed(e, tick, false);
    return t ? InsertOther(*t, e, tick) : FALSE;
  }
  RecordTarget* t = FindCurrent(tick);
  return t ? InsertOther(*t, e, tick) : FALSE;
}

BOOL CMidiRecorder::RecordEvent(const tagMPEVENT* event) {
  if (!event) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return RecordRealtime(*event, Tick(*event), false);
}

BOOL CMidiRecorder::RecordPortEvent(const tagMPEVENT* event) {
  if (!event) return FALSE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return RecordRealtime(*event, Tick(*event), true);
}

// The pointers reach into m_earlier and m_armed, so they can go stale as soon as either list
// changes.
std::vector<RecordTarget*> CMidiRecorder::AllTargets() {
  std::vector<RecordTarget*> all;
  if (m_current.track) all.push_back(&m_current);
  for (RecordTarget& t : m_earlier) all.push_back(&t);
  for (RecordTarget& t : m_armed) all.push_back(&t);
  return all;
}

// Splits at both edges first so that deletion works on whole blocks. A normal block from 0 to
// 4000, cut from 1000 to 2000, becomes 0-1000, 1000-2000 and 2000-4000, and only the middle one is
// deleted. A refusal leaves the steps already done in place.
void CMidiRecorder::CutRange(POSITION track, int from, int to, bool switchedOnly) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // The blocks that start before `bound`, in start order.
  auto blocksBefore = [&](int bound) {
    std::vector<POSITION> list;
    BlockData d;
    for (POSITION b = m_doc->GetFirstBlockPosition(track); b;) {
      POSITION here = b;
      if (!m_doc->GetNextBlockData(track, &b, &d) || d.start >= bound) break;
      if (!switchedOnly || d.recordState) list.push_back(here);
    }
    return list;
  };
  for (int at : {from, to}) {
    for (POSITION b : blocksBefore(at)) {
      BlockData d;
      // Link blocks stay unsplit, so one that reaches into the range is deleted whole in the
      // second pass below.
      if (!m_doc->GetBlockData(track, b, &d) || d.type == BLOCK_LINK || d.end <= at) continue;
      if (!m_doc->SplitBlock(track, b, at)) return;
    }
  }
  for (bool normalPass : {true, false}) {
    for (POSITION b : blocksBefore(to)) {
      BlockData d;
      if (!m_doc->GetBlockData(track, b, &d) || d.end <= from) continue;
      if (normalPass && d.type != BLOCK_NORMAL) continue;
      if (normalPass) m_doc->SetBlockRecordState(track, b, 0);
      if (!m_doc->DeleteBlock(track, b)) return;
    }
  }
}

void CMidiRecorder::CutOnTargets(int from, int to) {
  // Cutting deletes blocks, which the song reports back through ReplaceBlock: walk a copy.
  std::vector<POSITION> tracks;
  if (m_current.track) tracks.push_back(m_current.track);
  for (const RecordTarget& t : m_armed) tracks.push_back(t.track);
  for (POSITION track : tracks) CutRange(track, from, to, false);
}

void CMidiRecorder::SwitchBlocks() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (RecordTarget* t : AllTargets()) {
    BlockData d;
    for (POSITION b = m_doc->GetFirstBlockPosition(t->track); b;) {
      POSITION here = b;
      if (!m_doc->GetNextBlockData(t->track, &b, &d)) break;
      m_doc->SetBlockRecordState(t->track, here, 1);
    }
  }
  // This needs its own loop: a track that is both current and armed has two targets, and marking
  // blocks for the second would switch the first one's record block again.
  for (RecordTarget* t : AllTargets())
    if (t->block) m_doc->SetBlockRecordState(t->track, t->block, 0);
}

void CMidiRecorder::SwitchToTrack(POSITION track) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  ClearSwitchWords();
  // The qualified call avoids virtual dispatch: CRealtimeReplace::SetCurrentTrack calls
  // SwitchToTrack and would recurse without end.
  CMidiRecorder::SetCurrentTrack(track);
  SwitchBlocks();
}

void CMidiRecorder::ClearSwitchWords() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  TrackData td;
  // Walks the song's tracks and not just the targets, so a track whose target was dropped during
  // the take is cleared too.
  for (POSITION t = m_doc->GetConductorTrack(); t;) {
    POSITION track = t;
    if (!m_doc->GetNextTrackData(&t, &td)) break;
    if (td.type != TRACK_MIDI) continue;
    BlockData d;
    for (POSITION b = m_doc->GetFirstBlockPosition(track); b;) {
      POSITION here = b;
      if (!m_doc->GetNextBlockData(track, &b, &d)) break;
      m_doc->SetBlockRecordState(track, here, 0);
    }
  }
}

void CMidiRecorder::EndReplaceTake() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  std::vector<RecordTarget> targets;
  // Copies are taken because CutRange can lead to ReplaceBlock, which edits the target lists.
  for (RecordTarget* t : AllTargets()) targets.push_back(*t);
  for (const RecordTarget* t = targets.data(); t != targets.data() + targets.size(); ++t) {
    BlockData d;
    if (!t->block || !m_doc->GetBlockData(t->track, t->block, &d)) continue;
    const int from = MeasureStart(d.start);
    MusicalPosition mp;
    MeterMapTickToMeasure(*m_doc->GetMeterMap(), d.end, &mp, nullptr);
    // An end within the first beat of a measure goes back to that measure's start.
    const int to = mp.beat == 1 ? MeasureStart(d.end) : NextMeasureStart(d.end);
    CutRange(t->track, from, to, true);
  }
  ClearSwitchWords();
}

void CMidiRecorder::ReplaceTrack(POSITION oldTrack, POSITION newTrack) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  auto fix = [&](std::vector<RecordTarget>& list) {
    if (!newTrack) {
      std::erase_if(list, [&](const RecordTarget& t) { return t.track == oldTrack; });
      return;
    }
    for (RecordTarget& t : list)
      if (t.track == oldTrack) t.track = newTrack;
  };
  // Once the current target is dropped, SetCurrentTrack ignores later changes, so nothing more is
  // recorded for a current track.
  if (m_current.track == oldTrack) {
    if (newTrack) m_current.track = newTrack;
    else m_current = RecordTarget();
  }
  fix(m_earlier);
  fix(m_armed);
}

void CMidiRecorder::ReplaceBlock(POSITION track, POSITION block, POSITION newTrack, POSITION newBlock) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  auto matches = [&](const RecordTarget& t) { return t.track == track && t.block == block; };
  auto retarget = [&](RecordTarget& t) {
    t = TargetFor(newTrack);
    t.block = newBlock;
  };
  const bool keep = newTrack && newBlock;
  if (matches(m_current)) {
    if (keep) retarget(m_current);
    else m_current = RecordTarget();
  }
  for (auto* list : {&m_earlier, &m_armed}) {
    if (!keep) {
      std::erase_if(*list, matches);
      continue;
    }
    for (RecordTarget& t : *list)
      if (matches(t)) retarget(t);
  }
}

CMidiRecorder* CreateMidiRecorder(CBrevanoDoc* doc, std::function<StepSettings()> steps) {
  if (!doc) return nullptr;
  const CBrevanoDoc::RecordSettings& rs = doc->GetRecordSettings();
  // Equal punch points leave an empty range and are refused too, before anything is allocated.
  if (rs.type == 2 && rs.punchIn >= rs.punchOut) return nullptr;
  CMidiRecorder* r = nullptr;
  if (rs.mode == 1) {
    if (rs.type == 1) r = new CStepReplace(doc, std::move(steps));
    else if (rs.type == 2) r = new CStepPunch(doc, std::move(steps));
    else r = new CStepRecorder(doc, std::move(steps));
  } else {
    if (rs.type == 1) r = new CRealtimeReplace(doc);
    else if (rs.type == 2) r = new CRealtimePunch(doc);
    else r = new CRealtimeOverdub(doc);
  }
  // Start is virtual, so a call from the base constructor would not reach the derived kind; it
  // runs on the finished object.
  r->Start();
  return r;
}
