// Transport control of the song document: play and record requests, locate, the current
// track and the thru destination, tempo mode and tempo, transpose, click and the settings
// setters. Each stores a target and signals the transport thread, or calls the engine.
#include <algorithm>
#include <cmath>

#include "main/host/record/MidiRecorder.h"
#include "main/song/SongRecorder.h"
#include "main/transport/AudioStreamClient.h"
#include "main/transport/DocTransport.h"
#include "main/transport/RemoteControl.h"
#include "main/song/SongApp.h"
#include "platform/win32/Kernel.h"

using namespace zep::transport;

namespace {

// Takes and releases the document lock, so an edit already under way finishes before the caller
// goes on. Nothing is held afterwards: another edit may begin as soon as it returns.
void Barrier(CBrevanoDoc* doc) {
  doc->Lock().lock();
  doc->Lock().unlock();
}

}  // namespace

// An audio track counts only while its record switch is on. StartRecording leaves the audio client
// alone when this answers 0, so a take of MIDI tracks needs no audio recording.
int CBrevanoDoc::HasArmedAudioTrack() const {
  std::lock_guard<DocLock> g(const_cast<DocLock&>(m_lock));
  for (POSITION p = m_tracks.GetHeadPosition(); p;) {
    const CTrack* t = SongList<CTrack>::GetNext(p);
    if (t->m_data.type == TRACK_AUDIO && t->m_data.record) return 1;
  }
  return 0;
}

// Creates the MIDI recorder first and then, if an audio track is armed, starts the audio take. If
// audio cannot start, the recorder is deleted again, so a 0 answer leaves no half-started take. A
// recorder that already exists counts as success.
int CBrevanoDoc::StartRecording() {
  if (m_recorder) return 1;
  const RecordSettings& rs = GetRecordSettings();
  // An empty or reversed punch range is refused before anything is created: in 3840 with out 3840
  // fails, in 3840 with out 3841 passes.
  if (rs.type == 2 && rs.punchIn >= rs.punchOut) {
    PostToMainWindow(WM_DOC_COMMAND, 4019, 0);
    return 0;
  }
  // Step recorders ask the application for the step settings before every chord.
  CMidiRecorder* midi = CreateMidiRecorder(this, [] {
    StepSettings steps;
    if (const ISongApp* app = GetSongApp()) app->GetStepSettings(&steps);
    return steps;
  });
  if (!midi) return 0;
  m_recorder = midi;
  AudioStreamClient* audio = m_rt->audio;
  if (!audio || !HasArmedAudioTrack()) return 1;
  // This message is posted if bit 0 of the audio flags is off while an audio track is armed.
  // Otherwise the lookup below puts the message for the failed status in its place.
  int id = 4017;
  if (m_ts.audioFlags & 1) {
    const UINT status = audio->StartRecording(m_ts.audioRecordFolder, m_ts.audioRecordName);
    if (!GetStatusMessage(static_cast<int>(status), &id)) {
      // Set for audio takes alone: a take without an armed audio track returned above with the
      // mark still 0. TempoChangeAllowed reads it, so the tempo stays adjustable during a pure
      // MIDI take.
      m_rt->tb.recorderReady = 1;
      SetAudioRecording(TRUE);
      return 1;
    }
  }
  PostToMainWindow(WM_DOC_COMMAND, static_cast<WPARAM>(id), 0);
  m_recorder = nullptr;
  delete midi;  // closes its undo step
  return 0;
}

// Also runs through without a recorder, which makes a repeated call harmless, and answers 1 in
// every case. A failing audio stop is reported to the main window but does not keep the MIDI take
// from being finished.
int CBrevanoDoc::StopRecording() {
  if (m_recorder) {
    if (AudioStreamClient* audio = m_rt->audio; audio && (m_ts.audioFlags & 1)) {
      int id = 0;
      // Bit 1 of the status is masked out before the lookup, so a status of 2 is looked up as 0
      // and a status of 3 as 1.
      if (GetStatusMessage(static_cast<int>(audio->StopRecording() & ~2u), &id))
        PostToMainWindow(WM_DOC_COMMAND, static_cast<WPARAM>(id), 0);
    }
    ISongRecorder* r = m_recorder;
    // Cleared before the delete, so that code reached while the recorder finishes its take finds
    // no recorder instead of one being destroyed.
    m_recorder = nullptr;
    delete r;  // finishes the take and closes its undo step
  }
  m_rt->tb.recorderReady = 0;
  SetAudioRecording(FALSE);
  return 1;
}

void CBrevanoDoc::OnBlockMoved(POSITION track, POSITION block, POSITION newTrack, POSITION newBlock) {
  if (m_recorder) m_recorder->ReplaceBlock(track, block, newTrack, newBlock);
  // The source goes from the ring; while recording, the take follows the block.
  if (AudioStreamClient* audio = m_rt->audio) audio->RemoveSource(track, block, newTrack, newBlock);
}

void CBrevanoDoc::OnTrackPositionChanged(POSITION oldTrack, POSITION newTrack) {
  if (m_recorder) m_recorder->ReplaceTrack(oldTrack, newTrack);
  // A deleted track's set is not renamed: the empty key is the click's.
  if (newTrack)
    if (AudioStreamClient* audio = m_rt->audio) audio->RenameSourceSet(oldTrack, newTrack);
}

// With show at 0 this is a plain query: S_OK tells that there is an audio client, and nothing is
// posted.
HRESULT CBrevanoDoc::RequestMixdownDialog(int show) {
  if (!m_rt->audio) return E_FAIL;
  if (show) PostToMainWindow(WM_DOC_DEFERRED, 5, 0);
  return S_OK;
}

int CBrevanoDoc::GetStepPosition() const { return m_recorder ? m_recorder->GetStepPosition() : 0; }

void CBrevanoDoc::SetStepPosition(int tick) {
  if (!m_recorder) return;
  // SetPosition hands the tick to the recorder as well, clamped at 0, but it refuses while the
  // song plays. This call moves the recorder's step position in that case too.
  m_recorder->SetStepPosition(tick);
  SetPosition(tick, FALSE);
}

void CBrevanoDoc::CreateRecordingBlocks() {
  if (AudioStreamClient* audio = m_rt->audio) audio->CreateRecordingBlocks();
}

void CBrevanoDoc::UpdateRecordingBlocks() {
  if (AudioStreamClient* audio = m_rt->audio) audio->GrowRecordingBlocks();
}

IEngineCore* CBrevanoDoc::GetEngine() const { return m_rt->engine.load(); }

// ComputeSongEndStop does nothing while this is 0. An end tick already computed stays in force,
// and StopPlayback sets the switch to 1 again when it ends a run.
void CBrevanoDoc::ClearSongEndStop() { m_rt->tb.songEndEnabled = 0; }

// Answers the matching bit of the mask, not 1, so callers should test for nonzero. The channel is
// stripped first: 0x93 becomes 0x90 and falls to the default, which serves note-on and note-off
// alike.
BOOL CBrevanoDoc::IsMessageFiltered(int status, int mask) {
  // Tested ahead of the next line, which lets 0xF1 and above pass and would otherwise take 0xF7
  // with it.
  if (status == 0xF0 || status == 0xF7) return mask & FILTER_SYSEX;
  if (status >= 0xF1 || status < 0x80) return 0;
  switch (status & 0xF0) {
    case 0xA0: return mask & FILTER_KEY_PRESSURE;
    case 0xB0: return mask & FILTER_CONTROL;
    case 0xC0: return mask & FILTER_PROGRAM;
    case 0xD0: return mask & FILTER_CHANNEL_PRESSURE;
    case 0xE0: return mask & FILTER_PITCH_BEND;
    default: return mask & FILTER_NOTE;
  }
}

// With an engine the position is read from it, and a failed read gives 0. Without one the value
// last stored by SetPosition is used.
int CBrevanoDoc::GetSongPosition() const {
  IEngineCore* engine = m_rt->engine.load();
  if (!engine) return m_songPosition.load();
  PositionRecord p{1, 0, 0};
  if (FAILED(engine->GetPosition0(&p))) return 0;
  return p.tick;
}

// StopPlayback sets the tick back to 0, so it has to be given anew for each run. Negative input
// becomes 0, which StopPlayback does not treat as a stop position.
void CBrevanoDoc::SetPlayStop(int tick) { m_rt->tb.playStopTick = std::max(0, tick); }

// The flags are the whole wanted state, not a change to it. Recording is settled first, on the
// calling thread; play is only requested through events. With play on and play plus record asked
// for, the recorder starts, the click is reapplied and no event is sent, because play already
// matches.
void CBrevanoDoc::SetTransportMode(DWORD flags) {
  const DWORD cur = GetTransportFlags();
  const bool step = GetRecordSettings().mode == 1;
  if (!(cur & MPTRANSPORT_RECORD) && (flags & MPTRANSPORT_RECORD)) {
    if ((cur & MPTRANSPORT_PLAY) && step) return;
    if (!StartRecording()) return;
    SetTransportFlags(cur | MPTRANSPORT_RECORD);
    if ((cur & MPTRANSPORT_PLAY) && (flags & MPTRANSPORT_PLAY)) ApplyClickState();
  } else if ((cur & MPTRANSPORT_RECORD) && !(flags & MPTRANSPORT_RECORD)) {
    if (!StopRecording()) return;
    SetTransportFlags(cur & ~DWORD(MPTRANSPORT_RECORD));
    if ((cur & MPTRANSPORT_PLAY) && (flags & MPTRANSPORT_PLAY)) ApplyClickState();
  }
  const DWORD now = GetTransportFlags();
  if (!m_rt->engine.load()) {
    // Without an engine there is no run: a stop request only marks the song stopped.
    if (!(flags & MPTRANSPORT_PLAY)) {
      m_rt->tb.songEndEnabled = 1;
      if (now & MPTRANSPORT_PLAY) SetTransportFlags(now & ~DWORD(MPTRANSPORT_PLAY));
    }
    return;
  }
  if (!(now & MPTRANSPORT_PLAY) && (flags & MPTRANSPORT_PLAY)) {
    // Step recording and playback exclude each other: the test above refuses to begin recording
    // during a run, this one refuses a run while recording.
    if ((now & MPTRANSPORT_RECORD) && step) return;
    switch (m_ts.sync.words[0]) {
      case 0: SetTransportEvent(EV_START); break;
      case 1: SetTransportEvent(EV_WAIT_TIMECODE); break;
      case 2: {
        const int pos = GetSongPosition();
        // Both targets are stored before the events are signalled, because the transport thread
        // may wake at once and read them. The locate reads one, the synchronised start the other.
        m_rt->tb.locateTarget = pos;
        m_rt->tb.startTarget = pos;
        SetTransportEvent(EV_LOCATE);
        SetTransportEvent(EV_CONTINUE_CLOCK);
        break;
      }
      default: break;
    }
  } else if ((now & MPTRANSPORT_PLAY) && !(flags & MPTRANSPORT_PLAY)) {
    SetTransportEvent(EV_STOP);
  }
}

// Recording ends on the calling thread, but the play bit goes only when the transport thread has
// handled the stop, hence the polling. Don't call it on that thread or with the document lock
// held: StopPlayback takes the lock first, so neither the stop nor this loop would finish.
void CBrevanoDoc::StopAndWait() {
  ReleaseThruNotes(m_ts.thruPort, m_ts.thruChannel);
  SetTransportMode(0);
  // Only a transport thread clears the play bit of a run.
  while ((GetTransportFlags() & 3) && m_rt->tb.thread) Sleep(10);
}

// A playing song is moved by a stop, a locate and a new start, all queued for the transport
// thread. The 1 returned in that case means requested, not done: the position may still be the old
// one.
int CBrevanoDoc::Locate(int tick) {
  Barrier(this);
  if (!m_rt->engine.load()) return SetPosition(tick, FALSE);  // the stopped song keeps its position
  // Step recording, mode 1, carries on across a locate; a mode 0 take is ended before the position
  // moves.
  if (GetRecordSettings().mode == 0 && (GetTransportFlags() & MPTRANSPORT_RECORD))
    SetTransportMode(GetTransportFlags() & ~DWORD(MPTRANSPORT_RECORD));
  if (!(GetTransportFlags() & MPTRANSPORT_PLAY)) return SetPosition(tick, TRUE);
  SetTransportEvent(EV_STOP);
  m_rt->tb.locateTarget = tick;
  SetTransportEvent(EV_LOCATE);
  switch (m_ts.sync.words[0]) {
    case 0: SetTransportEvent(EV_START); break;
    case 2:
      // StartPlaybackA takes its start from the song position, but the clock start takes it from
      // this target, which would otherwise still hold the tick of an earlier request.
      m_rt->tb.startTarget = tick;
      SetTransportEvent(EV_CONTINUE_CLOCK);
      break;
    default: break;  // time code: the run resumes with the external clock
  }
  return 1;
}

// Besides changing the track, this is how new thru and filter settings reach the engine: their
// setters call it with the track unchanged.
void CBrevanoDoc::SetCurrentTrack(POSITION track) {
  // Released while the old port and channel are still stored. After the switch the note-offs would
  // go to the new destination and the held notes would sound on at the old one.
  ReleaseThruNotes(m_ts.thruPort, m_ts.thruChannel);
  DWORD thruPort = 0, thruChannel = 0;
  TrackData td;
  // No track, the conductor track or a track that is not MIDI leaves port and channel at 0.
  if (track && GetTrackData(track, &td) && td.type == TRACK_MIDI && track != GetConductorTrack()) {
    thruPort = td.port;
    thruChannel = td.channel;
  }
  {
    // The MIDI input thread reads the destination while it echoes.
    std::lock_guard<std::mutex> g(m_thruLock);
    m_currentTrack = track;
    m_ts.thruPort = thruPort;
    m_ts.thruChannel = thruChannel;
    m_thru.port = thruPort;
  }
  if (m_recorder) m_recorder->SetCurrentTrack(track);
  if (IEngineCore* engine = m_rt->engine.load()) {
    EngineThruRecord r{};
    // The record is filled from the engine first, so the fields not set below go back as they
    // were.
    engine->GetThruSettings(&r);
    DWORD device = 0;
    if (m_thru.mode == 2 && GetOutputDeviceOfPort(static_cast<WORD>(m_ts.thruPort), &device)) {
      r.device = static_cast<INT>(device);
      r.channel = static_cast<INT>(m_ts.thruChannel);
      r.thruOffChannel = static_cast<INT>(m_thru.value);
      r.flags &= ~1;
      r.filterMask = m_ts.filters.thru;
    } else {
      r.device = -1;
      r.flags |= 1;
    }
    engine->SetThruSettings(&r);
  }
  PostToMainWindow(WM_DOC_NOTIFY, 6, 0);
}

// The engine's MIDI click and the client's audio click follow the same test. The client changes
// only on the user-interface thread, and the transport thread calls this under its start hold.
void CBrevanoDoc::ApplyClickState() {
  const BOOL sounds = IsClickActive();
  if (IEngineCore* engine = m_rt->engine.load()) engine->SetClickState(0, sounds ? 0 : 2);
  if (AudioStreamClient* audio = m_rt->audio) {
    const ClickSettings& click = m_ts.click;
    // A click that should not sound gets level 0, while the choice of audio click is passed on
    // unchanged.
    audio->SetClickLevel(click.audioClick == 1, sounds ? click.audioLevel : 0);
  }
}

// The switch is kept in two places, which must stay equal; SetSeqRecord writes both as well.
int CBrevanoDoc::SetClickEnabled(int on) {
  m_clickOn = on ? 1 : 0;
  m_ts.click.on = m_clickOn;
  ApplyClickState();
  PostToMainWindow(WM_DOC_NOTIFY, 1, 0);
  return 1;
}

int CBrevanoDoc::SetClickSettings(const ClickSettings* settings) {
  if (!settings || !RefuseWhileTransport(MPTRANSPORT_PLAY, IDS_DURING_TRANSPORT)) return 0;
  ClickSettings c = *settings;
  c.port = MapAppOutputPort(settings->port);
  // The switch belongs to SetClickEnabled, so the caller's value is replaced by the current one.
  c.on = m_ts.click.on;
  m_ts.click = c;
  m_clickMode = c.flags;
  ApplyClickState();
  PostToMainWindow(WM_DOC_NOTIFY, 1, 0);
  return 1;
}

int CBrevanoDoc::SetSyncMode(int mode) {
  IEngineCore* engine = m_rt->engine.load();
  if (!engine || !RefuseWhileTransport(MPTRANSPORT_PLAY, IDS_DURING_TRANSPORT)) return 0;
  // Starts from the current words, so that only the mode differs and the other sync settings
  // survive.
  SyncWords w = m_ts.sync;
  w.words[0] = mode;
  return SetSyncSettings(&w);
}

int CBrevanoDoc::SetSyncSettings(const SyncWords* settings) {
  IEngineCore* engine = m_rt->engine.load();
  if (!engine || !settings || !RefuseWhileTransport(MPTRANSPORT_PLAY, IDS_DURING_TRANSPORT)) return 0;
  SyncSettings s;
  std::copy(std::begin(settings->words), std::end(settings->words), s.words);
  // The engine is asked first. If it refuses, the document keeps its old words and the two still
  // agree.
  if (FAILED(engine->SetSyncSettings(&s))) return 0;
  m_ts.sync = *settings;
  PostToMainWindow(WM_DOC_NOTIFY, 0, 0);
  return 1;
}

int CBrevanoDoc::SetThruSettings(const MidiThruSettings* settings) {
  if (!settings || !RefuseWhileTransport(MPTRANSPORT_PLAY, IDS_DURING_TRANSPORT)) return 0;
  {
    // The lock must be given up before SetCurrentTrack, which takes the same mutex; held across
    // the call, it would block this thread for good. The port in the settings does not last:
    // SetCurrentTrack overwrites it with the current track's.
    std::lock_guard<std::mutex> g(m_thruLock);
    m_thru = *settings;
  }
  SetCurrentTrack(m_currentTrack);
  return 1;
}

int CBrevanoDoc::SetFilterSettings(const FilterSettings* settings) {
  if (!settings || !RefuseWhileTransport(MPTRANSPORT_PLAY, IDS_DURING_TRANSPORT)) return 0;
  m_ts.filters = *settings;
  // Hands the new thru filter to the engine, which keeps its own copy of that mask.
  SetCurrentTrack(m_currentTrack);
  return 1;
}

int CBrevanoDoc::SetSysExSettings(const SysExSettings* settings) {
  if (!settings || !RefuseWhileTransport(MPTRANSPORT_PLAY, IDS_DURING_TRANSPORT)) return 0;
  m_ts.sysEx = *settings;
  return 1;
}

int CBrevanoDoc::SetRecordPlaybackSettings(const RecordPlaybackSettings* settings) {
  if (!settings || !RefuseWhileTransport(3, IDS_DURING_TRANSPORT)) return 0;
  m_ts.recordPlayback = *settings;
  PostToMainWindow(WM_DOC_NOTIFY, 2, 0);
  return 1;
}

int CBrevanoDoc::GetEngineTempo() const { return m_rt->engineTempo.load(); }

// Keeps two tempos: the tempo map's entry at the tick, which SetTempo divides by, and the
// effective one after the tempo mode. While the song plays or in sync mode 2 they are stored
// without setting the engine's tempo. If no entry is found, both stay as they are.
void CBrevanoDoc::UpdateTempoAt(int tick) {
  TempoEntry e;
  if (!GetTempoEntry(GetTempoIndexAtTick(tick), &e)) return;
  m_rt->conductorTempo = static_cast<int>(e.tempo);
  m_rt->engineTempo = static_cast<int>(GetEffectiveTempo(e.tempo));
  if (m_ts.sync.words[0] != 2 && !(GetTransportFlags() & MPTRANSPORT_PLAY)) {
    if (IEngineCore* engine = m_rt->engine.load()) engine->SetTempo(m_rt->engineTempo.load());
    PostToMainWindow(WM_DOC_NOTIFY, 9, m_rt->engineTempo.load());
  }
}

namespace {

// Tempo changes wait while audio is being recorded.
bool TempoChangeAllowed(CBrevanoDoc* doc) {
  if (!doc->Transport().tb.recorderReady) return true;
  doc->PostToMainWindow(WM_DOC_COMMAND, IDS_DURING_TRANSPORT, 0);
  return false;
}

void AfterTempoChange(CBrevanoDoc* doc) {
  doc->Transport().tempoChanged = 1;
  doc->RebuildTempoMap();
  doc->PostToMainWindow(WM_DOC_NOTIFY, 4, 0);
}

}  // namespace

int CBrevanoDoc::SetTempoMode(int mode) {
  // Asking for the mode already in force succeeds even during an audio take.
  if (mode == GetTempoMode()) return 1;
  if (!TempoChangeAllowed(this)) return 0;
  Barrier(this);
  m_tempoMode = mode;
  AfterTempoChange(this);
  const int pos = GetSongPosition();
  // Done after the map is rebuilt, so that the engine tempo follows the new mode. A run under way
  // also gets its end tick computed again.
  UpdateTempoAt(pos);
  if (GetTransportFlags() & MPTRANSPORT_PLAY) ComputeSongEndStop(pos);
  return 1;
}

// The tempo is clamped and then stored as the mode requires. Mode 0 turns into mode 2 with a fixed
// tempo. Mode 1 keeps the tempo map and changes its factor: 250000 asked for where the map has
// 500000 gives 0.5, half the time per quarter.
int CBrevanoDoc::SetTempo(int usPerQuarter) {
  if (!TempoChangeAllowed(this)) return 0;
  Barrier(this);
  const int t = std::clamp(usPerQuarter, static_cast<int>(kMinTempo), static_cast<int>(kMaxTempo));
  switch (GetTempoMode()) {
    case 0:
      m_tempoMode = 2;
      m_fixedTempo = static_cast<DWORD>(t);
      break;
    case 1: {
      const float factor = static_cast<float>(static_cast<double>(t) / m_rt->conductorTempo);
      if (factor != GetTempoFactor()) m_tempoFactor = factor;
      break;
    }
    default: m_fixedTempo = static_cast<DWORD>(t); break;
  }
  AfterTempoChange(this);
  if (GetTransportFlags() & MPTRANSPORT_PLAY) ComputeSongEndStop(GetSongPosition());
  return 1;
}

void CBrevanoDoc::SetTranspose(int s) {
  // Values beyond three octaves are moved by whole octaves, which keeps the note names. Results
  // fall in -36 to -25 or 25 to 36: -37 becomes -25, -48 becomes -36, 49 becomes 25. Values from
  // -36 to 36 stay unchanged.
  if (s < -36) s += 12 * static_cast<int>(static_cast<unsigned>(-25 - s) / 12u);
  if (s > 36) s -= 12 * static_cast<int>(static_cast<unsigned>(s - 25) / 12u);
  IEngineCore* engine = m_rt->engine.load();
  if (engine && FAILED(engine->SetMasterTranspose(s))) return;
  // Without an engine the stopped song keeps the value for the next attachment.
  m_songTranspose = s;
  if (zep::transport::AudioStreamClient* audio = m_rt->audio) audio->FeedTrackStates();
  if (engine) PostToMainWindow(WM_DOC_NOTIFY, 5, 0);
}

SeqRecord CBrevanoDoc::GetSeqRecord() const {
  SeqRecord r;
  // Without an engine the position that SetSeqRecord stored is given back, so a record read in and
  // written out again keeps it.
  r.songPosition = m_rt->engine.load() ? GetSongPosition() : m_ts.savedPosition;
  r.transpose = m_songTranspose.load();
  r.metronome = static_cast<DWORD>(m_ts.click.on);
  r.punchIn = m_recordSettings.punchIn;
  r.punchOut = m_recordSettings.punchOut;
  r.syncMode = static_cast<DWORD>(m_ts.sync.words[0]);
  r.smpteSubFrame = static_cast<DWORD>(m_ts.sync.words[5]);
  const LocatorRange loop = GetLocatorRange();
  r.loop = static_cast<DWORD>(loop.on);
  r.loopStart = loop.start;
  r.loopEnd = loop.end;
  r.tempoMode = static_cast<DWORD>(GetTempoMode());
  r.fixedTempo = GetFixedTempo();
  r.tempoFactor = GetTempoFactor();
  return r;
}

// The counterpart of GetSeqRecord. Of the sync words it sets 0 and 5 alone. Punch points are taken
// as they come; StartRecording checks their order when it needs them.
void CBrevanoDoc::SetSeqRecord(const SeqRecord& r) {
  m_ts.savedPosition = r.songPosition;
  m_songTranspose = r.transpose;
  m_clickOn = m_ts.click.on = static_cast<int>(r.metronome);
  m_recordSettings.punchIn = r.punchIn;
  m_recordSettings.punchOut = r.punchOut;
  m_ts.sync.words[0] = static_cast<INT>(r.syncMode);
  m_ts.sync.words[5] = static_cast<INT>(r.smpteSubFrame);
  SetLocatorRange({r.loop != 0, r.loopStart, r.loopEnd});
  SetTempoMode(static_cast<int>(r.tempoMode), r.tempoFactor, r.fixedTempo);
}

void CBrevanoDoc::LoadTransportSettings() {
  // The application's profile values, its ports turned into the song's of the same name; the
  // song's own values (click switch, punch points, the sync offset) stay. Without a profile the
  // document keeps what it was constructed with and what the song file restored.
  ISongApp* app = GetSongApp();
  AppTransportProfile p;
  if (app && app->GetTransportProfile(&p)) {
    {
      std::lock_guard<std::mutex> g(m_thruLock);
      m_thru.mode = p.thruMode;
      m_thru.value = p.thruOffChannel;
      m_thru.port = MapAppOutputPort(static_cast<int>(p.thruPort));
    }
    m_ts.filters = p.filters;
    m_ts.sysEx = p.sysEx;
    // Copied before the profile overwrites the words, because parts of the song's own are put back
    // below.
    const SyncWords own = m_ts.sync;
    m_ts.sync = p.sync;
    // The low 29 bits stay the song's and the top three come from the profile: 0x20000123 in the
    // song and 0x60000456 in the profile give 0x60000123.
    m_ts.sync.words[4] = static_cast<INT>((static_cast<DWORD>(own.words[4]) & 0x1FFFFFFF) |
                                          (static_cast<DWORD>(p.sync.words[4]) & 0xE0000000));
    m_ts.sync.words[5] = own.words[5];
    const int clickOn = m_ts.click.on;
    m_ts.click = p.click;
    m_ts.click.on = clickOn;
    m_ts.click.port = MapAppOutputPort(p.click.port);
    m_recordSettings.mode = p.recordMode;
    m_recordSettings.type = p.recordType;
    m_recordSettings.keyboardVelocity = p.keyboardVelocity;
    m_ts.audioRecordFolder = p.recordFolder;
    m_ts.audioRecordName = p.recordFileName;
    m_ts.recordPlayback = p.recordPlayback;
    m_ts.audioFlags = p.audioFlags;
    m_ts.midiOffsetTime = p.midiOffsetTime;
    SetDiskBufferSettings(&p.audioBuffers);
    SetSampleRate(p.sampleRate);
    // Two resolutions are accepted; any other profile value, 0 included, becomes 960.
    m_ts.displayResolution = p.displayResolution == 480 ? 480 : 960;
  }
  // Last the remote-control host is replaced and given the application's set-up (an empty one
  // when none is stored).
  delete m_rt->remote;
  m_rt->remote = new RemoteHost;
  // The new host receives the document and the main window before ApplyRemoteSetup hands it a
  // set-up.
  const RemoteInitRecord init{this, m_mainWindow};
  m_rt->remote->Command(0, sizeof init, &init);
  DWORD kind = 0, length = 0;
  const void* data = nullptr;
  // All three are cleared together, so a failed query cannot leave a length without data.
  if (!app || !app->GetRemoteSetup(&kind, &length, &data)) kind = length = 0, data = nullptr;
  ApplyRemoteSetup(kind, length, data);
}
