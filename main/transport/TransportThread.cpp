// The transport thread of a document with an engine attached: eleven auto-reset events, the
// 50 ms periodic timer of a run, and the handlers that start, stop and locate the engine and
// keep its schedule ahead of the play position.
#include <algorithm>

#include "main/host/CommandText.h"
#include "main/song/PortMap.h"
#include "main/song/RepeatCursor.h"
#include "main/song/SongRecorder.h"
#include "main/transport/AudioStreamClient.h"
#include "main/transport/DocTransport.h"
#include "main/transport/SoftSynthFeed.h"
#include "main/transport/WorkerThread.h"
#include "platform/rt/RealTime.h"
#include "platform/win32/Kernel.h"
#include "platform/win32/Timer.h"

using namespace zep::transport;

namespace {

constexpr int64_t kStep = 5000000;  // half a second of song time per refill

void TransportTimerProc(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  const zep::rt::RealTimeScope realTime;
  reinterpret_cast<CBrevanoDoc*>(user)->SetTransportEvent(EV_TICK);
}

// A run's start, which uses the song's client throughout: refused while the client goes or comes.
void StartHeld(CBrevanoDoc* doc, int (CBrevanoDoc::*start)()) {
  std::unique_lock<std::mutex>& hold = doc->Transport().startHold;
  if (!hold.try_lock()) return;
  (doc->*start)();
  if (hold.owns_lock()) hold.unlock();
}

DWORD TransportThreadProc(LPVOID arg) {
  auto* doc = static_cast<CBrevanoDoc*>(arg);
  HANDLE events[kTransportEvents];
  std::copy(std::begin(doc->Transport().tb.events), std::end(doc->Transport().tb.events), events);
  for (;;) {
    const DWORD r = WaitForMultipleObjects(kTransportEvents, events, FALSE, INFINITE);
    // The wait reports the lowest signalled event: a stop, a locate and a start signalled
    // together run in that order.
    switch (r - WAIT_OBJECT_0) {
      case EV_QUIT: return 0;
      case EV_STOP: doc->StopPlayback(0); break;
      case EV_STOP_SYNC_LOST: doc->StopPlayback(6); break;
      case EV_LOCATE: doc->OnLocateEvent(); break;
      case EV_START: StartHeld(doc, &CBrevanoDoc::StartPlaybackA); break;
      case EV_START_CLOCK: StartHeld(doc, &CBrevanoDoc::StartPlaybackB); break;
      case EV_START_TIMECODE: StartHeld(doc, &CBrevanoDoc::StartPlaybackC); break;
      case EV_WAIT_TIMECODE: doc->ArmTimecodeStart(); break;
      case EV_CONTINUE_CLOCK: StartHeld(doc, &CBrevanoDoc::ContinueUnderClock); break;
      case EV_TIMECODE_LOST: doc->StopOnTimecodeLoss(); break;
      case EV_TICK: doc->OnTransportTick(); break;
      default: break;
    }
  }
}

// Waits until no edit holds the document lock.
void Barrier(CBrevanoDoc* doc) {
  doc->Lock().lock();
  doc->Lock().unlock();
}

bool EngineRunning(IEngineCore* engine, bool* ok = nullptr) {
  INT state = 0;
  const bool read = engine && SUCCEEDED(engine->GetTransportState(&state));
  if (ok) *ok = read;
  return read && (state & 0x7FFFFFFF) == ENGINE_STATE_RUNNING;
}

int ClampTempoValue(int t) { return std::clamp(t, static_cast<int>(kMinTempo), static_cast<int>(kMaxTempo)); }

void StopTimer(DocTransport& rt) {
  if (const UINT id = rt.tb.timer.exchange(0)) timeKillEvent(id);
}

}  // namespace

namespace zep::transport {

UINT StartTransportTimer(CBrevanoDoc* doc) {
  return timeSetEvent(50, 50, TransportTimerProc, reinterpret_cast<DWORD_PTR>(doc), TIME_PERIODIC);
}

}  // namespace zep::transport

int CBrevanoDoc::StartTransportThread() {
  TransportBlock& tb = m_rt->tb;
  if (tb.thread) return 1;
  for (HANDLE& e : tb.events) e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  tb.thread = CreateThread(nullptr, 0, TransportThreadProc, this, 0, nullptr);
  return tb.thread != nullptr;
}

int CBrevanoDoc::StopTransportThread() {
  TransportBlock& tb = m_rt->tb;
  if (!tb.thread) return 1;
  StopWorkerThread(&tb.thread, tb.events[EV_QUIT]);
  // A start the thread took just before it quit leaves a run whose timer would outlive the
  // song: it is ended here, with the thread gone.
  if (tb.timer.load()) StopPlayback(0);
  for (HANDLE& e : tb.events) {
    if (e) CloseHandle(e);
    e = nullptr;
  }
  return 1;
}

void CBrevanoDoc::SetTransportEvent(int index) {
  if (index < 0 || index >= kTransportEvents) return;
  if (HANDLE e = m_rt->tb.events[index]) SetEvent(e);
}

void CBrevanoDoc::StopPlayback(int engineStopMode) {
  Barrier(this);
  TransportBlock& tb = m_rt->tb;
  IEngineCore* engine = m_rt->engine.load();
  if (engine && tb.timer.load()) {
    FlushMonitorNotes();
    const int64_t t = TickToTime(tb.scheduleTick);
    ScheduleRange(tb.scheduleTick, tb.scheduleTick, t, t, RANGE_STOP, FALSE);
    StopTimer(*m_rt);
    if (AudioStreamClient* audio = m_rt->audio) audio->CancelStart();
    engine->TransportCommand(engineStopMode, 0);
    if (AudioStreamClient* audio = m_rt->audio) {
      // The soft synths get their reset; one device buffer drains before the bits go.
      audio->FeedFlush(FEED_RESET);
      if (audio->GetSampleRate()) Sleep(audio->GetFramesPerBuffer() * 1000 / audio->GetSampleRate());
      audio->SetTransportBits(0);
      if ((m_ts.audioFlags & 3) == 3) {
        audio->StopDevice();
        audio->DeviceQuery(5, nullptr, nullptr);
      }
      audio->RemoveAllSourceSets();
    }
    m_rt->pendingOffs.clear();
    delete tb.repeat;
    tb.repeat = nullptr;
    // Waves the song's command events opened stop with the song.
    zep::host::CCommandText::Default().CloseAll();
    ClearScheduleLists();
    tb.songEndEnabled = 1;
    tb.songEndTick = tb.repeatStopTick = tb.loopRestartTick = 0;
    for (int i = 0; i < 10 && EngineRunning(engine); ++i) Sleep(100);
  }
  // A run's stop tick serves that run alone; one that ended there leaves the position at it.
  const int stoppedAt = tb.playStopReached ? tb.playStopTick.load() : 0;
  tb.playStopTick = 0;
  tb.playStopScheduled = tb.playStopReached = false;
  const DWORD stopped = GetTransportFlags() & ~DWORD(MPTRANSPORT_PLAY);
  if (stoppedAt > 0) {
    // There before the stop is told, so that whoever is told finds the position at the tick.
    m_transportFlags = stopped;
    SetPosition(stoppedAt, FALSE);
  }
  SetTransportFlags(stopped);
}

void CBrevanoDoc::OnLocateEvent() {
  Barrier(this);
  IEngineCore* engine = m_rt->engine.load();
  bool ok = false;
  // A locate that arrives while the engine still runs is ignored.
  if (engine && !EngineRunning(engine, &ok) && ok) SetPosition(m_rt->tb.locateTarget.load(), TRUE);
}

BOOL CBrevanoDoc::SetPosition(int tick, BOOL chase) {
  if (GetTransportFlags() & MPTRANSPORT_PLAY) return FALSE;
  if (tick < 0) tick = 0;
  m_songPosition = tick;
  if (IEngineCore* engine = m_rt->engine.load()) {
    PositionRecord p{3, tick, TickToTime(tick)};
    engine->SetPosition(&p);
    PostToMainWindow(WM_DOC_NOTIFY, 8, tick);
  }
  if (m_recorder) m_recorder->SetStepPosition(tick);
  if (m_rt->engine.load()) {
    UpdateTempoAt(tick);
    if (chase) Chase(tick);
  }
  return TRUE;
}

void CBrevanoDoc::ComputeSongEndStop(int startTick) {
  TransportBlock& tb = m_rt->tb;
  if ((GetTransportFlags() & MPTRANSPORT_RECORD) || !tb.songEndEnabled) return;
  const int end = std::max(GetSongEndTick(), startTick);
  auto meter = GetMeterMap();
  MusicalPosition pos;
  MeterEntry entry;
  MeterMapTickToMeasure(*meter, end, &pos, &entry);
  MusicalPosition stop;
  stop.measure = pos.measure + 3;
  tb.songEndTick = MeterMapMeasureToTick(*meter, stop);
}

void CBrevanoDoc::GetRingGeometry(int* blocksPerRefill, int* ringBlocks) const {
  int per = 32, ring = 64;
  const AudioBufferSettings& a = m_ts.audioBuffers;
  if (m_ts.framesPerBuffer > 0 && a.chunk >= m_ts.framesPerBuffer && a.chunks >= 2) {
    per = a.chunk / m_ts.framesPerBuffer;
    ring = per * a.chunks;
  }
  if (blocksPerRefill) *blocksPerRefill = per;
  if (ringBlocks) *ringBlocks = ring;
}

namespace {

// Look-ahead of a run: one and a half rings of audio blocks.
int64_t LookAhead(const CBrevanoDoc& doc) {
  int per = 0, ring = 0;
  doc.GetRingGeometry(&per, &ring);
  const int rate = static_cast<int>(doc.GetSampleRate());
  if (rate <= 0) return kStep;
  return static_cast<int64_t>(ring * 3 / 2) * doc.Settings().framesPerBuffer * 10000000LL / rate;
}

// Starts the run's timer; undoes the engine start when it cannot be made.
int StartRunTimer(CBrevanoDoc* doc, IEngineCore* engine) {
  DocTransport& rt = doc->Transport();
  const UINT id = rt.startTimer ? rt.startTimer(doc) : StartTransportTimer(doc);
  if (!id) {
    if (rt.audio) rt.audio->CancelStart();
    engine->TransportCommand(0, 0);
    if (rt.audio) rt.audio->SetTransportBits(0);
    return 0;
  }
  rt.tb.timer = id;
  doc->SetTransportFlags(doc->GetTransportFlags() | MPTRANSPORT_PLAY);
  return 1;
}

void ResetRun(CBrevanoDoc* doc, int start) {
  TransportBlock& tb = doc->Transport().tb;
  tb.lookAhead = LookAhead(*doc);
  tb.scheduledTime = 0;
  tb.scheduleTick = tb.lastSent = tb.lastRecorded = start;
  tb.runningTick = 0;
  delete tb.repeat;
  tb.repeat = new RepeatCursor;
  if (!tb.repeat->Build(start, doc)) {
    delete tb.repeat;
    tb.repeat = nullptr;
  }
  tb.audioLatency = 0;
  tb.leadIn = tb.leadInPosition = 0;
  tb.lastRunTime = tb.runTimeBase = 0;
}

}  // namespace

namespace {
bool CanStart(CBrevanoDoc* doc, IEngineCore* engine);
}  // namespace

int CBrevanoDoc::PrepareAudioClient() {
  AudioStreamClient* audio = m_rt->audio;
  if (!audio) return 1;
  audio->ResetPosition();
  if (!(m_ts.audioFlags & 1)) return 1;
  if (m_ts.audioFlags & 2) return ConfigureAudioClient() ? 1 : 0;
  // A device that reported trouble is reopened by the main frame before the start. The frame's
  // thread may be about to change the client: the start lets its hold go meanwhile, and is
  // refused when a change took it.
  if (audio->GetStopReasons() && m_mainWindow) {
    std::unique_lock<std::mutex>& hold = m_rt->startHold;
    const bool held = hold.owns_lock();
    if (held) hold.unlock();
    m_mainWindow->SendMessage(WM_AUDIO_STATUS, 5, 0);
    if (held && !hold.try_lock()) return 0;
  }
  return 1;
}

int CBrevanoDoc::ReopenAudioClient() {
  AudioStreamClient* audio = m_rt->audio;
  if (!audio) return 1;
  if (!audio->StopDevice()) return 0;
  return ConfigureAudioClient() ? 1 : 0;
}

namespace {

// The audio client's output latency in song time; false without a client that plays.
bool AudioOutputLatency(CBrevanoDoc* doc, int64_t* latency) {
  AudioStreamClient* audio = doc->Transport().audio;
  if (!audio || !doc->GetSampleRate() || !(doc->Settings().audioFlags & 1)) return false;
  INT in = 0, out = 0;
  audio->GetLatency(&in, &out);
  *latency = static_cast<int64_t>(out) * 10000000LL / doc->GetSampleRate();
  return true;
}

// Audio output latency in song time and the prefilled ring; false without a running client.
bool PrimeAudio(CBrevanoDoc* doc) {
  DocTransport& rt = doc->Transport();
  if (!AudioOutputLatency(doc, &rt.tb.audioLatency)) return false;
  AudioStreamClient* audio = rt.audio;
  for (UINT i = 0; i < audio->GetRingBlocks() / audio->GetBlocksPerRefill(); ++i) audio->RefillChunk();
  return true;
}

void ClearAudioBits(CBrevanoDoc* doc) {
  if (AudioStreamClient* audio = doc->Transport().audio) audio->SetTransportBits(0);
}

}  // namespace

int CBrevanoDoc::StartPlaybackA() {
  Barrier(this);
  IEngineCore* engine = m_rt->engine.load();
  TransportBlock& tb = m_rt->tb;
  if (!CanStart(this, engine)) return 0;
  int start = GetSongPosition();
  const bool recording = GetTransportFlags() & MPTRANSPORT_RECORD;
  if (start > 0 && !recording && GetSampleRate() && m_ts.latencyAdjust == 1) {
    // The largest output latency over the MIDI ports and the mixer's channels.
    DWORD latency = m_outPorts ? m_outPorts->MaxLatency() : 0;
    for (const auto& [channel, samples] : m_rt->mixerLatency) latency = std::max(latency, samples);
    const int64_t t = static_cast<int64_t>(static_cast<double>(latency) * 10000000.0 / GetSampleRate());
    start = TimeToTick(std::max<int64_t>(0, TickToTime(start) - t));
  }
  tb.loopRestartTick = tb.songEndTick = tb.repeatStopTick = 0;
  ComputeSongEndStop(start);
  ResetRun(this, start);
  RenumberTracks();
  PushTrackMuteStates();
  ApplyClickState();
  ClearScheduleLists();
  QueueTransportRecord(start, 0, REC_JUMP, 0, 0, TickToTime(start));
  int mode = 1;
  DWORD audioBits = ACS_START_MODE1 | ACS_PLAYING;
  if (recording && GetRecordSettings().mode == 0 && m_ts.recordPlayback.leadInMeasures > 0) {
    RunLeadIn();
    mode = 2;
    audioBits = ACS_START_MODE2 | ACS_PLAYING;
  } else {
    SendTempoRecord();
    UpdateTempoAt(start);
    PositionBlockCursors(start, TRACK_MIDI | TRACK_AUDIO);
  }
  ScheduleRange(tb.scheduleTick, tb.scheduleTick, TickToTime(tb.scheduleTick), TickToTime(tb.scheduleTick),
                RANGE_START, FALSE);
  AdvanceSchedule(tb.lookAhead);
  if (PrimeAudio(this)) {
    // The client starts the engine's clock at its first device buffer.
    m_rt->audio->SetTransportBits(audioBits);
  } else if (FAILED(engine->TransportCommand(mode, 0))) {
    ClearAudioBits(this);
    return 0;
  }
  return StartRunTimer(this, engine);
}

namespace {

// Refusals every start shares: no engine, a run under way, output or audio not ready.
bool CanStart(CBrevanoDoc* doc, IEngineCore* engine) {
  return engine && !doc->Transport().tb.timer.load() && SUCCEEDED(engine->PrepareOutput()) &&
         doc->PrepareAudioClient();
}

// The first half of both synchronised starts: cursors and run state at the start target, the
// engine prepared and the start marker sent; false when the engine refuses to prepare.
bool PrepareSynchronisedRun(CBrevanoDoc* doc, IEngineCore* engine) {
  TransportBlock& tb = doc->Transport().tb;
  const int start = tb.startTarget.load();
  doc->PositionBlockCursors(start, TRACK_MIDI | TRACK_AUDIO);
  ResetRun(doc, start);
  tb.startTime = tb.clockAudioScheduleTime = doc->TickToTime(start);
  tb.clockTicks = 0;
  tb.clockAudioTime = 0;
  tb.clockAudioTick = start;
  doc->RenumberTracks();
  doc->PushTrackMuteStates();
  doc->ApplyClickState();
  doc->ClearScheduleLists();
  if (FAILED(engine->TransportCommand(4, 0))) return false;
  const int64_t at = doc->TickToTime(tb.scheduleTick);
  doc->ScheduleRange(tb.scheduleTick, tb.scheduleTick, at, at, RANGE_START, FALSE);
  return true;
}

// The second half: the client runs from the prefilled ring, the engine starts after its
// prepare, then the timer.
int FinishSynchronisedStart(CBrevanoDoc* doc, IEngineCore* engine) {
  if (AudioStreamClient* audio = doc->Transport().audio) {
    for (UINT i = 0; i < audio->GetRingBlocks() / audio->GetBlocksPerRefill(); ++i) audio->RefillChunk();
    audio->SetTransportBits(ACS_PLAYING);
  }
  if (FAILED(engine->TransportCommand(3, 0))) {
    engine->TransportCommand(0, 0);
    ClearAudioBits(doc);
    return 0;
  }
  return StartRunTimer(doc, engine);
}

}  // namespace

int CBrevanoDoc::StartPlaybackB() {
  Barrier(this);
  IEngineCore* engine = m_rt->engine.load();
  TransportBlock& tb = m_rt->tb;
  if (!CanStart(this, engine)) return 0;
  INT tempo = 200000;
  if (FAILED(engine->GetTempo(&tempo))) return 0;
  tb.tempo = ClampTempoValue(tempo);
  m_rt->engineTempo = tb.tempo;
  if (!PrepareSynchronisedRun(this, engine)) return 0;
  // Under MIDI clock the schedule runs in ticks: the tempo is the clock's.
  const int aheadTicks = static_cast<int>(tb.lookAhead * 960 / (static_cast<int64_t>(tb.tempo) * 10));
  AdvanceScheduleTicks(aheadTicks);
  AdvanceAudioSchedule(tb.lookAhead);
  QueueTransportRecord(tb.scheduleTick, 0, REC_SYNC_START);
  // The audio sounds its output latency late: both schedules go that much further ahead.
  int64_t latency = 0;
  if (AudioOutputLatency(this, &latency)) {
    AdvanceScheduleTicks(static_cast<int>(latency * 960 / (static_cast<int64_t>(tb.tempo) * 10)));
    AdvanceAudioSchedule(latency);
    tb.audioLatency = latency;
  }
  if (tb.scheduleTick < tb.clockAudioTick) AdvanceScheduleTicks(tb.clockAudioTick - tb.scheduleTick);
  AdvanceScheduleTicks(aheadTicks);
  AdvanceAudioSchedule(tb.lookAhead);
  return FinishSynchronisedStart(this, engine);
}

int CBrevanoDoc::StartPlaybackC() {
  Barrier(this);
  IEngineCore* engine = m_rt->engine.load();
  TransportBlock& tb = m_rt->tb;
  if (!CanStart(this, engine) || !PrepareSynchronisedRun(this, engine)) return 0;
  AdvanceSchedule(tb.lookAhead);
  QueueTransportRecord(tb.scheduleTick, tb.scheduleTick - tb.lastSent, REC_SYNC_START);
  int64_t latency = 0;
  if (AudioOutputLatency(this, &latency)) {
    AdvanceSchedule(latency);
    tb.audioLatency = latency;
  }
  AdvanceSchedule(tb.lookAhead);
  return FinishSynchronisedStart(this, engine);
}

int CBrevanoDoc::ArmTimecodeStart() {
  Barrier(this);
  IEngineCore* engine = m_rt->engine.load();
  if (!engine || m_rt->tb.timer.load()) return 0;
  if (FAILED(engine->TransportCommand(1, 0))) return 0;
  SetTransportFlags(GetTransportFlags() | MPTRANSPORT_PLAY);
  return 1;
}

int CBrevanoDoc::ContinueUnderClock() {
  Barrier(this);
  IEngineCore* engine = m_rt->engine.load();
  if (!engine || m_rt->tb.timer.load()) return 0;
  if (FAILED(engine->TransportCommand(7, 0))) return 0;
  return StartPlaybackB();
}

void CBrevanoDoc::StopOnTimecodeLoss() { StopPlayback(6); }

void CBrevanoDoc::OnTransportTick() {
  IEngineCore* engine = m_rt->engine.load();
  TransportBlock& tb = m_rt->tb;
  if (!engine) return;
  bool ok = false;
  const bool running = EngineRunning(engine, &ok);
  if (!ok) return;
  if (!running) {
    tb.playStopReached = tb.playStopScheduled;
    if (tb.repeatStopTick > 0) SetTransportEvent(EV_STOP);
    return;
  }
  const int pos = GetSongPosition();
  const bool recording = GetTransportFlags() & MPTRANSPORT_RECORD;
  if (tb.songEndTick > 0 && !recording && pos >= tb.songEndTick) {
    SetTransportEvent(EV_STOP);
    return;
  }
  const int sync = m_ts.sync.words[0];
  if (tb.loopRestartTick > 0 && !recording && sync == 0 && pos >= tb.loopRestartTick) {
    SetTransportEvent(EV_STOP);
    tb.locateTarget = 0;
    SetTransportEvent(EV_LOCATE);
    SetTransportEvent(EV_START);
    return;
  }
  INT tempo = m_rt->engineTempo.load();
  if (SUCCEEDED(engine->GetTempo(&tempo))) {
    tb.tempo = ClampTempoValue(tempo);
    m_rt->engineTempo = tb.tempo;
  }
  PositionRecord p{3, 0, 0};
  if (FAILED(engine->GetPosition1(&p))) return;
  // The schedule counts song time since the start of the run, loop passes included: it is
  // compared with the time the run has played, not with the song position, which starts at the
  // start position and goes back at every loop jump (the schedule would race ahead of a start
  // late in the song, and stall for a look-ahead after every pass). Playing audio is that time
  // exactly; else the engine's run time, whose returns to zero at jumps are added up.
  PositionRecord run{3, 0, 0};
  if (SUCCEEDED(engine->GetPosition2(&run))) {
    if (run.time < tb.lastRunTime) tb.runTimeBase += tb.lastRunTime;
    tb.lastRunTime = run.time;
    p.time = tb.runTimeBase + run.time;
  }
  if (AudioStreamClient* audio = m_rt->audio; audio && (audio->GetState() & ACS_PLAYING) && audio->GetSampleRate())
    p.time = audio->GetPlayedFrames() * 10000000LL / audio->GetSampleRate();
  Barrier(this);
  auto flushQueue = [&] {
    std::lock_guard<std::mutex> g(m_rt->playback.Lock());
    m_rt->playback.FlushTo(engine);
  };
  if (sync == 2) {
    if (tb.clockTicks < p.tick + 3840)
      AdvanceScheduleTicks(3840);
    else
      flushQueue();
    if (tb.scheduleTick < tb.clockAudioTick) AdvanceScheduleTicks(tb.clockAudioTick - tb.scheduleTick);
    if (tb.clockAudioScheduleTime < tb.audioLatency + tb.lookAhead + p.time) AdvanceAudioSchedule(kStep);
  } else if (tb.scheduledTime < tb.audioLatency + tb.lookAhead + p.time) {
    AdvanceSchedule(kStep);
  } else {
    flushQueue();
  }
}
