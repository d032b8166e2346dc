// Playback scheduling: the song's events of a stretch collected (under the document lock) into
// engine records with song positions, metronome clicks, note-offs after their duration, the
// loop range, repeat marks and the start, stop, jump and range-end records for the engine.
#include <algorithm>

#include "main/host/EventConversion.h"
#include "main/host/PluginManager.h"
#include "main/song/PortMap.h"
#include "main/song/RepeatCursor.h"
#include "main/transport/AudioStreamClient.h"
#include "main/transport/DocTransport.h"
#include "main/transport/SoftSynthFeed.h"

using namespace zep::transport;

namespace {

// Hands a record to the engine at once when nothing waits before it, else queues it.
void Deliver(DocTransport& rt, const MidiEventRecord& record) {
  IEngineCore* engine = rt.engine.load();
  if (!engine) return;
  std::lock_guard<std::mutex> g(rt.playback.Lock());
  MidiEventRecord r = record;
  if (rt.playback.FlushTo(engine) && rt.playback.Send(engine, r)) return;
  rt.playback.Append(record);
}

// MIDI events go out never earlier than the last record sent; the distances between records
// follow the schedule, while during a lead-in every record carries the lead-in position.
void SendPlaced(CBrevanoDoc* doc, MidiEventRecord& r, int tick, bool midi) {
  DocTransport& rt = doc->Transport();
  const int at = midi && tick < rt.tb.lastSent ? rt.tb.lastSent : tick;
  r.position = rt.tb.leadIn ? rt.tb.leadInPosition : at;
  r.deltaTicks = at - rt.tb.lastSent;
  Deliver(rt, r);
  rt.tb.lastSent = at;
  doc->SetLastSentTick(at);
}

void InsertByTick(std::deque<ScheduledEvent>& list, ScheduledEvent&& e) {
  // Events of one track come in order: appending is the common case.
  if (list.empty() || list.back().tick <= e.tick) {
    list.push_back(std::move(e));
    return;
  }
  auto it = std::upper_bound(list.begin(), list.end(), e.tick,
                             [](int t, const ScheduledEvent& x) { return t < x.tick; });
  list.insert(it, std::move(e));
}

int TrackNumber(const CBrevanoDoc& doc, POSITION track) {
  WORD n = 0;
  return doc.LookupPointerWord(track, &n) ? n : -1;
}

}  // namespace

void CBrevanoDoc::QueueTransportRecord(int tick, int delta, BYTE kind, BYTE b1, BYTE b2, int64_t time) {
  TransportBlock& tb = m_rt->tb;
  MidiEventRecord r{};
  r.position = tb.leadIn ? tb.leadInPosition : tick;
  r.deltaTicks = delta;
  r.status = kind;
  r.data1 = b1;
  r.data2 = b2;
  SetRecordTime(r, time);
  Deliver(*m_rt, r);
  tb.lastSent = tick;
  SetLastSentTick(tick);
}

void CBrevanoDoc::ScheduleShortEvent(int source, WORD port, int tick, BYTE status, BYTE data1, BYTE data2) {
  DWORD device = 0;
  if (!GetOutputDeviceOfPort(port, &device)) return;
  MidiEventRecord r{};
  r.source = source;
  r.device = static_cast<INT>(device);
  r.status = status;
  r.data1 = data1;
  r.data2 = data2;
  SendPlaced(this, r, tick, true);
}

void CBrevanoDoc::ScheduleLongEvent(int source, WORD port, int tick, const SongEventData* event) {
  if (!event || !event->data) return;
  const int max = m_ts.sysEx.outBuffer;
  const int size = static_cast<int>(event->size);
  MidiEventRecord r{};
  r.source = source;
  if (event->kind == EVK_META) {
    if (size > max) return;
    BYTE tempo[4];
    r.status = 0xFF;
    r.length = size;
    r.data = event->data;
    if (size == 4 && event->data[0] == 0x51) {
      const DWORD stored = (DWORD(event->data[1]) << 16) | (DWORD(event->data[2]) << 8) | event->data[3];
      const DWORD t = GetEffectiveTempo(stored);
      tempo[0] = 0x51;
      tempo[1] = static_cast<BYTE>(t >> 16);
      tempo[2] = static_cast<BYTE>(t >> 8);
      tempo[3] = static_cast<BYTE>(t);
      r.data = tempo;
    }
    SendPlaced(this, r, tick, true);
    return;
  }
  DWORD device = 0;
  if (!GetOutputDeviceOfPort(port, &device) || max < 2) return;
  r.device = static_cast<INT>(device);
  int offset = 0;
  BYTE status = 0xF0;
  if (size >= max) {
    while (size - offset > max) {
      r.status = status;
      r.length = max - 1;
      r.data = event->data + offset;
      SendPlaced(this, r, tick, true);
      offset += max - 1;
      status = 0xF7;
    }
  }
  if (size > offset) {
    r.status = status;
    r.length = size - offset;
    r.data = event->data + offset;
    SendPlaced(this, r, tick, true);
  }
}

void CBrevanoDoc::SendTempoRecord() {
  const int at = m_rt->tb.lastSent;
  DWORD tempo = kDefaultTempo;
  TempoEntry e;
  if (GetTempoEntry(GetTempoIndexAtTick(at), &e)) tempo = GetEffectiveTempo(e.tempo);
  BYTE data[4] = {0x51, static_cast<BYTE>(tempo >> 16), static_cast<BYTE>(tempo >> 8), static_cast<BYTE>(tempo)};
  MidiEventRecord r{};
  r.status = 0xFF;
  r.length = 4;
  r.data = data;
  SendPlaced(this, r, at, false);
}

void CBrevanoDoc::RenumberTracks() { RebuildTrackNumberMap(); }

void CBrevanoDoc::PushTrackMuteStates() {
  std::vector<WORD> words;
  bool anySolo = false;
  std::unique_lock<DocLock> g(m_lock);
  for (POSITION p = m_tracks.GetHeadPosition(); p;) {
    const CTrack* t = SongList<CTrack>::GetNext(p);
    if (t != m_tracks.GetHead() && t->m_data.solo) anySolo = true;
  }
  for (POSITION p = m_tracks.GetHeadPosition(); p;) {
    const CTrack* t = SongList<CTrack>::GetNext(p);
    if (t == m_tracks.GetHead()) {
      words.push_back(IsClickActive() ? 0 : 2);
      words.push_back(128);
      continue;
    }
    const bool muted = anySolo ? !t->m_data.solo : t->m_data.mute != 0;
    words.push_back(muted ? 1 : 0);
    words.push_back(t->m_data.transposeOn ? static_cast<WORD>(static_cast<int16_t>(t->m_data.transpose)) : 128);
  }
  if (IEngineCore* engine = m_rt->engine.load())
    engine->SetPortTable(static_cast<INT>(words.size() / 2), words.data());
  if (AudioStreamClient* audio = m_rt->audio) {
    std::vector<INT> states(words.size() / 2);
    for (size_t i = 0; i < states.size(); ++i) states[i] = words[2 * i];
    audio->SetTrackStates(static_cast<UINT>(states.size()), states.data());
  }
  g.unlock();
  // Per track the mute state in the low word, the transposition above it.
  std::vector<DWORD> packed(words.size() / 2);
  for (size_t i = 0; i < packed.size(); ++i) packed[i] = DWORD(words[2 * i]) | DWORD(words[2 * i + 1]) << 16;
  CHostEventList& shown = *m_rt->monitors[0];
  std::lock_guard<std::recursive_mutex> own(shown.Lock());
  shown.SetTrackStates(static_cast<int>(packed.size()), packed.data());
}

void CBrevanoDoc::ClearScheduleLists() {
  m_rt->processed.clear();
  {
    CHostEventList& played = *m_rt->monitors[1];
    std::lock_guard<std::recursive_mutex> g(played.Lock());
    played.FreePluginEventList();
  }
  std::lock_guard<std::mutex> g(m_rt->playback.Lock());
  m_rt->playback.RemoveAll();
}

void CBrevanoDoc::PositionBlockCursors(int tick, DWORD mask) {
  std::lock_guard<DocLock> g(m_lock);
  for (POSITION p = m_tracks.GetHeadPosition(); p;) {
    CTrack* t = SongList<CTrack>::GetNext(p);
    const bool conductor = t == m_tracks.GetHead();
    if (!conductor && !(t->m_data.type & mask)) continue;
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) SongList<CBlock>::GetNext(bp)->PrepareCursor(tick);
  }
}

namespace {

// The click records of a range: an accented click on beat 1, unaccented ones on the others.
void CollectClicks(CBrevanoDoc* doc, int fromTick, int toTick, int64_t fromTime, int64_t toTime,
                   std::deque<ScheduledEvent>& into) {
  DocTransport& rt = doc->Transport();
  const ClickSettings& c = doc->Settings().click;
  const int64_t delay = doc->Settings().midiOffsetTime;
  int from = fromTick, to = toTick;
  if (delay) {
    from = doc->TimeToTick(std::max<int64_t>(0, fromTime - delay));
    to = doc->TimeToTick(std::max<int64_t>(0, toTime - delay));
  }
  auto meter = doc->GetMeterMap();
  MusicalPosition pos;
  MeterEntry entry;
  MeterMapTickToMeasure(*meter, from, &pos, &entry);
  int t = pos.tick ? from - pos.tick + entry.ticksPerBeat : from;
  const POSITION conductor = doc->GetConductorTrack();
  while (t < to) {
    MeterMapTickToMeasure(*meter, t, &pos, &entry);
    const bool accent = pos.beat == 1;
    const int placed = std::max(rt.tb.lastSent, doc->TimeToTick(std::max<int64_t>(0, doc->TickToTime(t) + delay)));
    const int offTick = std::min(t + entry.ticksPerBeat / 2, to);
    const int offPlaced =
        std::max(rt.tb.lastSent, doc->TimeToTick(std::max<int64_t>(0, doc->TickToTime(offTick) + delay)));
    for (int off = 0; off < 2; ++off) {
      ScheduledEvent e;
      e.tick = off ? offPlaced : placed;
      e.source = TrackNumber(*doc, conductor);
      e.track = conductor;
      e.port = static_cast<WORD>(c.port);
      e.channel = static_cast<DWORD>(c.channel) & 0x0F;
      e.event.kind = EVK_16;
      e.event.bytes[0] = static_cast<BYTE>(off);
      e.event.bytes[1] = accent ? c.hiNote : c.loNote;
      e.event.bytes[2] = off ? 64 : (accent ? c.hiVelocity : c.loVelocity);
      InsertByTick(into, std::move(e));
    }
    t += entry.ticksPerBeat > 0 ? entry.ticksPerBeat : 960;
  }
}

// One track's events of the range, from each block's play cursor.
void CollectTrack(CBrevanoDoc* doc, CTrack* track, bool conductor, int fromTick, int toTick, int64_t fromTime,
                  int64_t toTime, std::deque<ScheduledEvent>& into) {
  DocTransport& rt = doc->Transport();
  const TransportSettings& ts = doc->Settings();
  int64_t offset = 0;
  if (!conductor) {
    offset = ts.midiOffsetTime + track->m_data.playOffset;
    if (ts.latencyAdjust == 1 && doc->GetSampleRate() && doc->GetOutputPortMap()) {
      if (const CMidiPort* port = doc->GetOutputPortMap()->Lookup(static_cast<WORD>(track->m_data.port)))
        if (port->m_data.latency > 0)
          offset -= static_cast<int64_t>(static_cast<double>(port->m_data.latency) * 10000000.0 / doc->GetSampleRate());
    }
  }
  int from = fromTick, to = toTick;
  if (offset) {
    from = doc->TimeToTick(std::max<int64_t>(0, fromTime - offset));
    to = doc->TimeToTick(std::max<int64_t>(0, toTime - offset));
  }
  const int number = TrackNumber(*doc, SongList<CTrack>::PositionOf(track));
  for (POSITION bp = track->Blocks().GetHeadPosition(); bp;) {
    CBlock* block = SongList<CBlock>::GetNext(bp);
    // A muted block keeps its cursor in step, so unmuted again it goes on from the song's time.
    const bool muted = block->m_data.recordState == kBlockMuted;
    POSITION ep = block->m_cursor.nextEvent;
    while (ep) {
      const CSongEvent* ev = SongList<CSongEvent>::GetAt(ep);
      const int abs = block->m_data.start + ev->m_data.time;
      if (abs >= to) break;
      ep = SongList<CSongEvent>::Next(ep);
      block->m_cursor.nextEvent = ep;
      if (abs < from || muted || ev->m_data.kind == EVK_AUDIO) continue;
      ScheduledEvent e;
      e.tick = offset ? doc->TimeToTick(std::max<int64_t>(0, doc->TickToTime(abs) + offset)) : abs;
      e.tick = std::max(e.tick, rt.tb.lastSent);
      e.source = number;
      e.track = SongList<CTrack>::PositionOf(track);
      e.port = static_cast<WORD>(track->m_data.port);
      e.channel = track->m_data.channel;
      e.event = ev->Record();
      e.event.data = nullptr;
      if (ev->m_data.data && ev->m_data.size) {
        e.bytes.assign(ev->m_data.data, ev->m_data.data + ev->m_data.size);
      }
      // A note without a length still ends: one tick after it starts.
      if (e.event.kind == EVK_NOTE && e.event.bytes[1] > 0 && e.event.value <= 0) e.event.value = 1;
      InsertByTick(into, std::move(e));
    }
  }
}

// Events of a stretch through the MIDI plug-ins of a manager (a track's, stamped with the track
// and its port, or the song's), merged back into `into` in time order as the plug-ins left them.
void PluginPass(CBrevanoDoc* doc, CPluginManager* plugins, std::deque<ScheduledEvent>& events, int fromTick,
                int toTick, DWORD occasion, int64_t lead, POSITION track, WORD port,
                std::deque<ScheduledEvent>& into) {
  CHostEventList list(doc, 0);
  list.SetOwnPortAndTrack(port, track);
  for (ScheduledEvent& e : events) {
    SongEventData d = e.event;
    d.data = e.bytes.empty() ? nullptr : e.bytes.data();
    HostEventEntry entry;
    if (entry.SetFromSong(d, e.port, e.track, e.channel < 16 ? static_cast<int>(e.channel) : -1, e.tick) &&
        !list.Append(entry))
      entry.FreeData();
  }
  events.clear();
  RunPluginPass(plugins, &list, fromTick, toTick, occasion, 0, lead);
  std::lock_guard<std::recursive_mutex> g(list.Lock());
  for (POSITION p = list.GetHeadPosition(); p; p = list.GetNextPosition(p)) {
    const HostEventEntry* entry = list.EntryAt(p);
    if (!entry || entry->state == ENTRY_DELETED || (entry->flags & ENTRY_REMOVED)) continue;
    SongEventData d{};
    if (FAILED(entry->ToSong(&d))) continue;
    ScheduledEvent e;
    e.tick = std::max(d.time, doc->Transport().tb.lastSent);
    e.track = entry->event.track;
    // What a song plug-in plays of its own names no track: it sounds as the conductor's, as
    // the clicks do, on the port its record gives.
    if (!e.track && !track) e.track = doc->GetConductorTrack();
    e.source = TrackNumber(*doc, e.track);
    e.port = static_cast<WORD>(entry->event.port);
    e.channel = entry->event.channel;
    e.event = d;
    e.event.data = nullptr;
    if (d.data && d.size) e.bytes.assign(d.data, d.data + d.size);
    FreeSongEventData(&d);
    InsertByTick(into, std::move(e));
  }
}

}  // namespace

namespace zep::transport {

BOOL SendScheduledEvent(CBrevanoDoc* doc, const ScheduledEvent& e, int tick) {
  DocTransport& rt = doc->Transport();
  if (e.source < 0) return FALSE;
  const int filter = doc->Settings().filters.out;
  DWORD ch = e.channel < 16 ? e.channel : (e.event.channel < 16 ? e.event.channel : 0);
  const BYTE c = static_cast<BYTE>(ch);
  const BYTE* b = e.event.bytes;
  SongEventData data = e.event;
  data.data = e.bytes.empty() ? nullptr : const_cast<BYTE*>(e.bytes.data());
  auto shortMsg = [&](BYTE status, BYTE d1, BYTE d2) { doc->ScheduleShortEvent(e.source, e.port, tick, status, d1, d2); };
  auto note = [&](const SongEventData& d) {
    if (filter & FILTER_NOTE) return;
    if (d.bytes[1] == 0) {
      shortMsg(0x80 | c, d.bytes[0], 64);
    } else if (d.value > 0) {
      DWORD device = 0;
      if (!doc->GetOutputDeviceOfPort(e.port, &device)) return;  // no device: no note-off either
      PendingNoteOff off;
      off.status = 0x80 | c;
      off.note = d.bytes[0];
      off.velocity = d.bytes[2];
      off.remaining = d.value;
      off.port = e.port;
      off.source = e.source;
      rt.pendingOffs.push_back(off);
      shortMsg(0x90 | c, d.bytes[0], d.bytes[1]);
    } else {
      shortMsg(0x90 | c, d.bytes[0], d.bytes[1]);
    }
  };
  switch (e.event.kind) {
    case EVK_NRPN:
    case EVK_RPN:
      if (!(filter & FILTER_CONTROL)) {
        const bool n = e.event.kind == EVK_NRPN;
        shortMsg(0xB0 | c, n ? 99 : 101, b[0]);
        shortMsg(0xB0 | c, n ? 98 : 100, b[1]);
        shortMsg(0xB0 | c, 6, b[2]);
        shortMsg(0xB0 | c, 38, b[3]);
      }
      break;
    case EVK_VOICE:
      if (!(filter & FILTER_CONTROL)) {
        shortMsg(0xB0 | c, 0, b[0]);
        shortMsg(0xB0 | c, 32, b[1]);
      }
      if (!(filter & FILTER_PROGRAM)) shortMsg(0xC0 | c, b[2], 0);
      break;
    case EVK_16:
      if (b[0] == 0) shortMsg(0x70 | c, b[1], b[2]);
      else if (b[0] == 1) shortMsg(0x60 | c, b[1], b[2]);
      break;
    case EVK_NOTEOFF:
      if (!(filter & FILTER_NOTE)) shortMsg(0x80 | c, b[0], b[1]);
      break;
    case EVK_NOTE: note(e.event); break;
    case EVK_POLYAT:
      if (!(filter & FILTER_KEY_PRESSURE)) shortMsg(0xA0 | c, b[0], b[1]);
      break;
    case EVK_CONTROL:
      if (!(filter & FILTER_CONTROL)) shortMsg(0xB0 | c, b[0], b[1]);
      break;
    case EVK_PROGRAM:
      if (!(filter & FILTER_PROGRAM)) shortMsg(0xC0 | c, b[0], 0);
      break;
    case EVK_CHANAT:
      if (!(filter & FILTER_CHANNEL_PRESSURE)) shortMsg(0xD0 | c, b[0], 0);
      break;
    case EVK_PITCHBEND:
      if (!(filter & FILTER_PITCH_BEND)) shortMsg(0xE0 | c, b[0], b[1]);
      break;
    case EVK_SYSEX:
      if (!(filter & FILTER_SYSEX)) doc->ScheduleLongEvent(e.source, e.port, tick, &data);
      break;
    case EVK_META: doc->ScheduleLongEvent(e.source, e.port, tick, &data); break;
    case EVK_SEQDATA: {
      SongEventData n, x;
      if (UnpackNoteEvent(&data, &n, &x)) {
        if (!(filter & FILTER_SYSEX)) doc->ScheduleLongEvent(e.source, e.port, tick, &x);
        note(n);
      }
      break;
    }
    default: break;
  }
  return TRUE;
}

}  // namespace zep::transport

namespace {

// The played stream: records for the plug-ins that monitor the output and for the track
// meters' note levels, stamped with the running tick (the ticks played since the start of the
// run, across loop passes and jumps). The input thread's echo pass takes them as their running
// tick comes; should it stop taking them, the oldest go, so the stream never outgrows a few
// seconds of dense playing.
constexpr int kPlayedStreamLimit = 1 << 16;

void AppendPlayed(CBrevanoDoc* doc, HostEventEntry& entry, int tick) {
  TransportBlock& tb = doc->Transport().tb;
  tb.runningTick += std::max(0, tick - tb.lastRecorded);
  tb.lastRecorded = tick;
  entry.due = tb.runningTick;
  CHostEventList& played = *doc->Transport().monitors[1];
  std::lock_guard<std::recursive_mutex> g(played.Lock());
  if (played.GetCount() >= kPlayedStreamLimit) {
    HostEventEntry oldest;
    if (played.Remove(played.GetHeadPosition(), &oldest)) oldest.FreeData();
  }
  if (!played.Append(entry)) entry.FreeData();
}

void MonitorSent(CBrevanoDoc* doc, const ScheduledEvent& e) {
  SongEventData d = e.event;
  d.data = e.bytes.empty() ? nullptr : const_cast<BYTE*>(e.bytes.data());
  HostEventEntry entry;
  if (!entry.SetFromSong(d, e.port, e.track, e.channel < 16 ? static_cast<int>(e.channel) : -1, e.tick)) return;
  AppendPlayed(doc, entry, e.tick);
}

// The end of a scheduled stretch in the played stream: kind 1 at its last tick, with value 127
// when the stretch ended sounding notes of the soft synths (a stop, jump or loop end), else 0.
void MonitorRangeEnd(CBrevanoDoc* doc, int toTick, BYTE value) {
  HostEventEntry entry;
  entry.event.kind = EVK_OTHER;
  entry.event.time = toTick;
  entry.event.bytes[1] = value;
  AppendPlayed(doc, entry, toTick);
}

// Whether a plug-in of the manager takes the occasion.
bool TakesOccasion(CPluginManager* manager, DWORD occasion) {
  CPluginList& instances = manager->Instances();
  std::lock_guard<std::recursive_mutex> g(instances.Section());
  for (POSITION p = instances.GetHeadPosition(); p;)
    if (const CPluginTable* t = instances.GetNext(p); t->m_info.clientMode && (t->m_info.occasions & occasion))
      return true;
  return false;
}

// The events the dispatch is about to send in [from, to), through the song's plug-ins that
// follow the played output: what they remove is not sent, what they change goes as changed.
void PlayedChunkPass(CBrevanoDoc* doc, CPluginManager* plugins, int from, int to, DWORD flags) {
  auto& processed = doc->Transport().processed;
  if (processed.empty() || processed.front().tick >= to || !TakesOccasion(plugins, MPOCCASION_REALTIME)) return;
  std::deque<ScheduledEvent> chunk;
  while (!processed.empty() && processed.front().tick < to) {
    chunk.push_back(std::move(processed.front()));
    processed.pop_front();
  }
  PluginPass(doc, plugins, chunk, from, to, (flags & ~RANGE_SONG) | MPOCCASION_REALTIME, 0, nullptr, 0, processed);
}

// Sends the processed records due by tick t.
void SendDue(CBrevanoDoc* doc, int t) {
  DocTransport& rt = doc->Transport();
  while (!rt.processed.empty() && rt.processed.front().tick <= t) {
    ScheduledEvent e = std::move(rt.processed.front());
    rt.processed.pop_front();
    SendScheduledEvent(doc, e, e.tick);
    MonitorSent(doc, e);
    // The soft synths get every record at its tick.
    if (AudioStreamClient* audio = rt.audio; audio && audio->GetFeed()) {
      SongEventData d = e.event;
      d.data = e.bytes.empty() ? nullptr : e.bytes.data();
      audio->FeedSongEvent(d, e.port, e.track, e.channel < 16 ? static_cast<int>(e.channel) : -1, e.tick,
                           FEED_TIMED);
    }
  }
}

void Dispatch(CBrevanoDoc* doc, int from, int to) {
  DocTransport& rt = doc->Transport();
  auto& offs = rt.pendingOffs;
  for (int t = from; t < to; ++t) {
    if (offs.empty()) {
      // Nothing to age: go straight to the next record.
      if (rt.processed.empty() || rt.processed.front().tick >= to) return;
      t = std::max(t, rt.processed.front().tick);
    }
    for (size_t i = 0; i < offs.size();) {
      if (offs[i].remaining >= 2) {
        --offs[i].remaining;
        ++i;
        continue;
      }
      const PendingNoteOff o = offs[i];
      offs.erase(offs.begin() + static_cast<long>(i));
      doc->ScheduleShortEvent(o.source, o.port, t, o.status, o.note, o.velocity);
    }
    SendDue(doc, t);
  }
}

}  // namespace

void CBrevanoDoc::ScheduleRange(int fromTick, int toTick, int64_t fromTime, int64_t toTime, DWORD flags,
                                BOOL conductorOnly) {
  AudioStreamClient* audio = m_rt->midiOnlyRange ? nullptr : m_rt->audio;
  if (audio) audio->FeedSchedulePosition(fromTime);
  // A stop, jump or loop end silences the soft synths' sounding notes at its tick.
  if (audio && (flags & RANGE_STOP_MASK)) {
    tagMPEVENT off{};
    off.kind = EVK_16;
    off.time = toTick;
    off.bytes[1] = 127;
    audio->FeedEvent(off, FEED_TIMED);
  }
  {
    // The song is read under its lock: the user-interface thread may free events meanwhile.
    std::lock_guard<DocLock> g(m_lock);
    if (CTrack* conductor = m_tracks.GetHead()) {
      // A marker range (start or stop alone) collects nothing, yet the plug-in passes see it.
      const bool song = flags & RANGE_SONG;
      // Without plug-ins the events go straight to the list the dispatch sends from.
      const bool master = zep::transport::HasPluginInstances(m_masterPlugins);
      std::deque<ScheduledEvent> collected;
      std::deque<ScheduledEvent>& merged = master ? collected : m_rt->processed;
      if (song) CollectClicks(this, fromTick, toTick, fromTime, toTime, merged);
      if (song && audio) ScheduleAudioClicks(this, fromTick, toTick, fromTime);
      for (POSITION p = m_tracks.GetHeadPosition(); p;) {
        const POSITION here = p;
        CTrack* t = SongList<CTrack>::GetNext(p);
        const bool isConductor = t == conductor;
        if (conductorOnly && !isConductor) break;
        if (isConductor || t->m_data.type == TRACK_MIDI) {
          if (CPluginManager* own = t->PluginManager(); zep::transport::HasPluginInstances(own)) {
            std::deque<ScheduledEvent> events;
            if (song) CollectTrack(this, t, isConductor, fromTick, toTick, fromTime, toTime, events);
            PluginPass(this, own, events, fromTick, toTick, flags | RANGE_SONG, 0, here,
                       static_cast<WORD>(t->m_data.port), merged);
          } else if (song) {
            CollectTrack(this, t, isConductor, fromTick, toTick, fromTime, toTime, merged);
          }
        } else if (song && audio && t->m_data.type == TRACK_AUDIO) {
          WORD number = 0;
          if (LookupPointerWord(here, &number))
            ScheduleAudioBlocks(number, t, here, fromTick, toTick, fromTime, toTime);
        }
      }
      if (master) {
        PluginPass(this, m_masterPlugins, collected, fromTick, toTick, flags | RANGE_SONG, m_ts.midiOffsetTime, nullptr,
                   0, m_rt->processed);
        PlayedChunkPass(this, m_masterPlugins, fromTick, toTick, flags);
      }
    }
  }
  Dispatch(this, fromTick, toTick);
  // What the plug-ins played at a start or stop marker goes out at its tick: after a stop or a
  // jump the schedule does not pass that tick again.
  if (!(flags & RANGE_SONG) && (flags & (RANGE_START | RANGE_STOP_MASK))) SendDue(this, toTick);
  QueueTransportRecord(toTick, toTick - m_rt->tb.lastSent, REC_RANGE_END);
  MonitorRangeEnd(this, toTick, audio && (flags & RANGE_STOP_MASK) ? 127 : 0);
  if (audio) audio->AdvanceSchedule(fromTime, toTime, TRUE);
}

void CBrevanoDoc::ScheduleRangeTicks(int fromTick, int toTick, int64_t fromTime, int64_t toTime, DWORD flags) {
  m_rt->midiOnlyRange = true;
  ScheduleRange(fromTick, toTick, fromTime, toTime, flags, FALSE);
  m_rt->midiOnlyRange = false;
}

void CBrevanoDoc::FlushPendingNoteOffs(int tick) {
  auto offs = std::exchange(m_rt->pendingOffs, {});
  for (const PendingNoteOff& o : offs) ScheduleShortEvent(o.source, o.port, tick, o.status, o.note, o.velocity);
  FlushMonitorNotes();
}

void CBrevanoDoc::FlushMonitorNotes() {
  CHostEventList& shown = *m_rt->monitors[0];
  std::lock_guard<std::recursive_mutex> g(shown.Lock());
  shown.ReleaseAllNotes();
}

float CBrevanoDoc::GetTrackLevel(POSITION track, int* kind) {
  int ignored = 0;
  int& k = kind ? *kind : ignored;
  k = TRACK_AUDIO;
  if (AudioStreamClient* audio = m_rt->audio) {
    float level = 0;
    if (audio->GetTrackLevel(track, &level)) return level;
  }
  WORD number = 0;
  if (!m_rt->monitors[2] || !LookupPointerWord(track, &number)) return 0;
  // The echoed list's lock guards the meters' read; the note levels themselves are kept by
  // the list that follows what sounds, under its own lock.
  CHostEventList& shown = *m_rt->monitors[0];
  std::scoped_lock g(m_rt->monitors[2]->Lock(), shown.Lock());
  float level = 0;
  shown.GetTrackLevel(number, &level);
  k = TRACK_MIDI;
  return level;
}

void CBrevanoDoc::AdvanceSchedule(int64_t delta) {
  TransportBlock& tb = m_rt->tb;
  if (m_rt->tempoChanged.exchange(0)) {
    // The audio blocks ahead sit at other song times under the new tempo.
    PositionBlockCursors(tb.scheduleTick, TRACK_AUDIO);
    SendTempoRecord();
  }
  const bool recording = GetTransportFlags() & MPTRANSPORT_RECORD;
  const int sync = m_ts.sync.words[0];
  const bool stopsAllowed = sync == 0 && !recording && tb.songEndEnabled;
  auto marker = [&](int tick, DWORD flags) {
    const int64_t t = TickToTime(tick);
    ScheduleRange(tick, tick, t, t, flags, FALSE);
  };
  // The run ends at s: what comes before it is sent, its notes end there and the engine's stop
  // record stands at it; later steps send nothing more.
  auto stopAt = [&](int s, int64_t v) {
    tb.repeatStopTick = s;
    ScheduleRange(tb.scheduleTick, s, v, TickToTime(s), RANGE_SONG, FALSE);
    FlushPendingNoteOffs(s);
    QueueTransportRecord(s, s - tb.lastSent, REC_REPEAT_STOP);
    const int64_t span = TickToTime(s) - v;
    tb.scheduledTime += span;
    tb.scheduleTick = s;
    delta -= span;
  };
  while (delta > 0) {
    const int64_t v = TickToTime(tb.scheduleTick);
    const int target = TimeToTick(v + delta);
    if (stopsAllowed && tb.repeatStopTick > 0) {
      QueueTransportRecord(target, target - tb.scheduleTick, REC_RANGE_END);
      if (m_rt->audio) m_rt->audio->AdvanceSchedule(v, v + delta, TRUE);
      tb.scheduledTime += delta;
      tb.scheduleTick = target;
      return;
    }
    const LocatorRange loop = GetLocatorRange();
    // The run's own stop tick in this step, unless a loop's end or a repeat mark comes first.
    if (const int s = tb.playStopTick.load(); stopsAllowed && s > 0 && !tb.playStopScheduled &&
                                               tb.scheduleTick <= s && s <= target) {
      PlayRecord first;
      const bool loopFirst = loop.on && loop.start < loop.end && tb.scheduleTick <= loop.end && loop.end < s;
      if (!loopFirst && !(tb.repeat && tb.repeat->Query(tb.scheduleTick, s, &first))) {
        tb.playStopScheduled = true;
        stopAt(s, v);
        continue;
      }
    }
    if (loop.on && loop.start < loop.end && tb.scheduleTick <= loop.end && loop.end < target) {
      const int64_t span = TickToTime(loop.end) - v;
      ScheduleRange(tb.scheduleTick, loop.end, v, TickToTime(loop.end), RANGE_SONG, FALSE);
      FlushPendingNoteOffs(loop.end);
      marker(loop.end, RANGE_STOP);
      if (loop.start != 0 || recording || sync != 0) {
        PositionBlockCursors(loop.start, TRACK_MIDI | TRACK_AUDIO);
        QueueTransportRecord(loop.start, 0, REC_JUMP, 0, 0, TickToTime(loop.start));
        QueueTransportRecord(loop.start, 0, REC_RANGE_END);
        SendTempoRecord();
        marker(loop.start, RANGE_START);
        tb.scheduledTime += span;
        tb.scheduleTick = loop.start;
        delta -= span;
        if (span <= 0) return;  // a loop shorter than one tick of time: wait for the next step
        continue;
      }
      tb.loopRestartTick = loop.end;
      tb.scheduledTime += span;
      const int tail = loop.end + 15360;
      QueueTransportRecord(tail, 3840, REC_RANGE_END);
      if (m_rt->audio) m_rt->audio->AdvanceSchedule(TickToTime(loop.end), TickToTime(tail), TRUE);
      tb.scheduledTime += TickToTime(tail) - TickToTime(loop.end);
      tb.scheduleTick = tail;
      return;
    }
    PlayRecord mark;
    const int kind = tb.repeat ? tb.repeat->Query(tb.scheduleTick, target, &mark) : 0;
    const bool atStart = tb.scheduledTime == 0 && mark.from == tb.scheduleTick;
    if (kind == 1 && atStart) {
      tb.repeat->Next();
      continue;
    }
    if (kind == 1) {
      const int j = mark.from, k = mark.to;
      int from = 0, to = 0;
      tb.repeat->Take(&from, &to);
      ScheduleRange(tb.scheduleTick, j, v, TickToTime(j), RANGE_SONG, FALSE);
      FlushPendingNoteOffs(j);
      marker(j, RANGE_STOP);
      PositionBlockCursors(k, TRACK_MIDI | TRACK_AUDIO);
      QueueTransportRecord(k, 0, REC_JUMP, 0, 0, TickToTime(k));
      QueueTransportRecord(k, 0, REC_RANGE_END);
      SendTempoRecord();
      tb.lastRecorded = k;
      marker(k, RANGE_START);
      const int64_t span = TickToTime(j) - v;
      tb.scheduledTime += span;
      tb.scheduleTick = k;
      delta -= span;
      if (span <= 0) return;
      continue;
    }
    if (kind == 2 && stopsAllowed && !atStart) {
      stopAt(mark.from, v);
      continue;
    }
    if (kind == 2) tb.repeat->Next();
    ScheduleRange(tb.scheduleTick, target, v, TickToTime(target), RANGE_SONG, FALSE);
    tb.scheduleTick = target;
    tb.scheduledTime += delta;
    return;
  }
}

void CBrevanoDoc::AdvanceScheduleTicks(int ticks) {
  TransportBlock& tb = m_rt->tb;
  const int64_t v = TickToTime(tb.scheduleTick), u = TickToTime(tb.scheduleTick + ticks);
  if (u <= v) return;
  const int f = TimeToTick(u);
  ScheduleRangeTicks(tb.scheduleTick, f, v, TickToTime(f), RANGE_SONG);
  tb.clockTicks += f - tb.scheduleTick;
  tb.scheduleTick = f;
  tb.scheduledTime += u - v;
}

void CBrevanoDoc::RunLeadIn() {
  TransportBlock& tb = m_rt->tb;
  const int b = tb.scheduleTick;
  const int n = m_ts.recordPlayback.leadInMeasures;
  auto meter = GetMeterMap();
  MusicalPosition pos;
  MeterEntry entry;
  MeterMapTickToMeasure(*meter, b, &pos, &entry);
  tb.leadIn = 1;
  tb.leadInPosition = b;
  // The recorder hears nothing of the count-in's schedule; told its length at the end, it
  // drops the input that came meanwhile.
  AudioStreamClient* audio = m_rt->audio;
  if (audio) audio->SetTransportBits(ACS_NO_RECORD_SPANS);
  int64_t counted = 0;
  if (m_ts.recordPlayback.leadInPlayback && n < pos.measure) {
    MusicalPosition at;
    at.measure = pos.measure - n;
    const int e = MeterMapMeasureToTick(*meter, at);
    QueueTransportRecord(e, 0, REC_JUMP, 0, 0, TickToTime(e));
    UpdateTempoAt(e);
    PositionBlockCursors(e, TRACK_MIDI | TRACK_AUDIO);
    ScheduleRange(e, b, TickToTime(e), TickToTime(b), RANGE_SONG, FALSE);
    counted = TickToTime(b) - TickToTime(e);
  } else {
    MusicalPosition at;
    at.measure = pos.measure;
    const int e = MeterMapMeasureToTick(*meter, at);
    const int length = entry.ticksPerMeasure;
    QueueTransportRecord(e, 0, REC_JUMP, 0, 0, TickToTime(e));
    UpdateTempoAt(e);
    PositionBlockCursors(e, TRACK_MIDI | TRACK_AUDIO);
    for (int i = 0; i < n; ++i) {
      ScheduleRange(e, e + length, TickToTime(e), TickToTime(e + length), RANGE_SONG, TRUE);
      QueueTransportRecord(e, 0, REC_JUMP, 0, 0, TickToTime(e));
      SendTempoRecord();
      PositionBlockCursors(e, TRACK_MIDI | TRACK_AUDIO);
      counted += TickToTime(e + length) - TickToTime(e);
    }
    if (b != e) {
      ScheduleRange(e, b, TickToTime(e), TickToTime(b), RANGE_SONG, TRUE);
      counted += TickToTime(b) - TickToTime(e);
    }
  }
  tb.leadIn = 0;
  QueueTransportRecord(b, 0, REC_LEAD_IN_END);
  PositionBlockCursors(b, TRACK_MIDI | TRACK_AUDIO);
  tb.startTime = TickToTime(b);
  tb.scheduleTick = b;
  tb.scheduledTime = 0;
  if (audio) {
    audio->SetTransportBits(0);
    audio->SetRecordSkip(counted);
  }
}
