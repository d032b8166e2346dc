/*
 * Plays the song's audio files through a ring of rendered blocks into the mixer, and carries
 * recording, mix capture, audition and the soft-synth feed along with the engine's callback. The
 * transport submits sources and control points, then AdvanceSchedule raises the render target; the
 * worker renders chunks up to it, and ProcessBuffer takes one block per device buffer and asks for
 * refills. ProcessBuffer works without m_lock: it reads sets, mutes and channel buffers from a
 * view that Publish replaces. Whatever the callback may be using is first unpublished or switched
 * off by its state bit, then WaitForCallback runs, and only then is it freed. A device goes
 * through Attach, OpenDevice and StartDevice in that order.
 */
#include "main/transport/AudioStreamClient.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "main/host/HostEventList.h"
#include "main/song/BrevanoDoc.h"
#include "main/transport/AudioFileStreamer.h"
#include "main/transport/AudioRecorder.h"
#include "main/transport/MixCaptureWriter.h"
#include "main/transport/SoftSynthFeed.h"
#include "main/transport/WorkerThread.h"
#include "platform/rt/RealTime.h"

namespace zep::transport {

namespace {

constexpr int64_t kUnits = 10000000;  // 100-ns units per second

}  // namespace

// A refill is half the ring at first: 16 blocks give refills of 8, so one half can be rendered
// while the other plays.
AudioStreamClient::AudioStreamClient(CBrevanoDoc* doc, UINT sampleRate, UINT ringBlocks)
    : m_doc(doc), m_sampleRate(sampleRate), m_ringBlocks(ringBlocks), m_blocksPerRefill(ringBlocks / 2) {
  InitializeCriticalSection(&m_lock);
  m_chunkFrames = m_blocksPerRefill * m_framesPerBuffer;
  ResetPosition();
  // ProcessBuffer uses the view without a null test, so an empty one has to exist from the start.
  m_view = new View;
  m_worker = CreateThread(nullptr, 0, WorkerProc, this, 0, nullptr);
}

AudioStreamClient::~AudioStreamClient() {
  // Entering and leaving the lock lets a thread that still holds it finish first.
  EnterCriticalSection(&m_lock);
  LeaveCriticalSection(&m_lock);
  StopWorkerThread(&m_worker, m_wake);
  // The worker has ended, so this thread can empty the rings in its place and no status word is
  // left behind.
  PostQueued();
  // The callback is taken back here, before the objects it reads are freed below.
  if (m_link || m_engine) Detach();
  m_capture.reset();
  m_streamer.reset();
  m_recorder.reset();
  m_sets.clear();
  delete m_feed.exchange(nullptr);
  for (float* b : m_channelBuffers) delete[] b;
  m_channelBuffers.clear();
  delete m_view.exchange(nullptr);
  DeleteCriticalSection(&m_lock);
}

HRESULT AudioStreamClient::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IEngineCallback) {
    *out = static_cast<IEngineCallback*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT AudioStreamClient::GetMainWindow(HWND* window) {
  // Without a document the answer is a null window, still with S_OK.
  if (!window) return E_POINTER;
  *window = m_doc ? reinterpret_cast<HWND>(m_doc->GetMainWindow()) : nullptr;
  return S_OK;
}

void AudioStreamClient::Post(WPARAM w, LPARAM l) {
  if (m_doc) m_doc->PostToMainWindow(WM_AUDIO_STATUS, w, l);
}

// Lets the engine's threads report without posting to the window themselves: the word goes into a
// ring, and the woken worker sends it through PostQueued.
void AudioStreamClient::QueuePost(FixedRing<StatusPost>& ring, WPARAM w, LPARAM l) {
  // A full ring (the worker long stalled) drops the word rather than wait.
  if (!ring.Push(StatusPost{w, l})) return;
  ++m_postsQueued;
  m_wake.Wake();
}

// Runs on the worker, and in the destructor once the worker has ended, so the rings have one
// reader at a time. ProcessBuffer fills the first ring and Notify the second; words of the
// callback are sent first.
void AudioStreamClient::PostQueued() {
  StatusPost p;
  for (FixedRing<StatusPost>* ring : {&m_callbackPosts, &m_noticePosts})
    while (ring->Pop(&p)) {
      Post(p.w, p.l);
      --m_postsQueued;
    }
}

// ---- Life cycle ----

BOOL AudioStreamClient::Attach(IEngineCore* engine) {
  if (!engine) return FALSE;
  m_engine = engine;
  // This reference is held until Detach gives it back.
  engine->AddRef();
  void* link = nullptr;
  bool ok = SUCCEEDED(engine->QueryInterface(IID_IEngineLink, &link)) && link;
  m_link = static_cast<IEngineLink*>(link);
  // ok is tested first, so a failed query does not lead to a call through a null link.
  ok = ok && SUCCEEDED(m_link->SetCallback(static_cast<IEngineCallback*>(this))) &&
       SUCCEEDED(m_link->SetSampleRate(static_cast<INT>(m_sampleRate)));
  // Detach tests each pointer, so it can undo an attachment that got only part of the way.
  if (!ok) {
    Detach();
    Post(1, AUDIO_DEVICE_FAILED);
    return FALSE;
  }
  return TRUE;
}

// The clock mode is reset while the engine is still held, and the callback is released before the
// link that carries it. Clearing m_state drops every request, including recording and capture.
BOOL AudioStreamClient::Detach() {
  if (m_engine) m_engine->SetClockMode(0);
  if (m_link) {
    m_link->ReleaseCallback();
    m_link->Release();
    m_link = nullptr;
  }
  if (m_engine) {
    m_engine->Release();
    m_engine = nullptr;
  }
  m_state = 0;
  return TRUE;
}

BOOL AudioStreamClient::OpenDevice() {
  if (!m_link) return FALSE;
  // Filled by the link in this order: input latency, output latency and frames per buffer. A frame
  // count of 0 or less keeps the previous buffer size.
  INT r[3] = {0, 0, 0};
  if (FAILED(m_link->Open(r))) {
    Post(1, AUDIO_DEVICE_FAILED);
    return FALSE;
  }
  CPluginManager* plugins = m_doc ? m_doc->GetMasterPluginManager() : nullptr;
  // Collected before m_lock is taken, so the plug-in manager is not asked while the client's lock
  // is held.
  std::vector<IMPClientMode*> synths = SoftSynthEventFeed::SoftSynthTargets(plugins);
  zep::CriticalSectionLock g(m_lock);
  m_inputLatency = r[0];
  m_outputLatency = r[1];
  if (r[2] > 0) m_framesPerBuffer = static_cast<UINT>(r[2]);
  // Depends on the buffer size just learned: 8 blocks of 512 frames make a chunk of 4096 frames.
  m_chunkFrames = m_blocksPerRefill * m_framesPerBuffer;
  m_clickLeft.assign(m_framesPerBuffer, 0.0f);
  m_clickRight.assign(m_framesPerBuffer, 0.0f);
  // The feed is set up completely before m_feed points to it, because ProcessBuffer picks it up
  // without the lock. An existing feed is kept; StopDevice deletes it.
  if (!m_feed.load()) {
    auto feed = std::make_unique<SoftSynthEventFeed>();
    feed->Setup(m_doc, plugins, m_sampleRate, m_framesPerBuffer);
    feed->SetTargets(std::move(synths));
    m_feed = feed.release();
  }
  return TRUE;
}

BOOL AudioStreamClient::StartDevice() {
  if (!m_link) return FALSE;
  {
    zep::CriticalSectionLock g(m_lock);
    // Sets and streamer keep raw pointers into these two vectors, so they must not be resized
    // while either exists. For 512 frames and 8 blocks the first bound is 327680 bytes, or 81920
    // floats; the reader's own need wins when larger.
    const size_t bytes = size_t(m_framesPerBuffer) * m_blocksPerRefill * 80;
    m_rawScratch.assign(std::max(bytes, WaveFileReader::RawScratchBytes(m_chunkFrames)), 0);
    m_floatScratch.assign(std::max(bytes / sizeof(float), WaveFileReader::BlockScratchFloats(m_chunkFrames)), 0.0f);
  }
  m_stopReasons = 0;
  // Word 4 carries the reason for a stop, here none; Notify sends 1 and an underrun 2.
  Post(4, 0);
  // The mixer gets ready before the first buffer, as it is reset after the last.
  if (IMPMixerClient* mixer = m_mixer.load()) mixer->BeginStreaming();
  if (FAILED(m_link->Start())) {
    Post(1, AUDIO_DEVICE_FAILED);
    return FALSE;
  }
  if (m_engine) m_engine->SetClockMode(1);
  return TRUE;
}

// If the link does not stop, nothing is freed, as callbacks may still be coming.
BOOL AudioStreamClient::StopDevice() {
  if (!m_link) return FALSE;
  if (m_engine) m_engine->SetClockMode(0);
  if (FAILED(m_link->Stop())) return FALSE;
  if (IMPMixerClient* mixer = m_mixer.load()) mixer->ResetMixer();
  // The worker's refills and the sets lend the scratch buffers: they go together, under the
  // lock the refills hold.
  std::vector<std::unique_ptr<AudioSourceSet>> retired;
  {
    zep::CriticalSectionLock g(m_lock);
    m_state &= ~(ACS_AUDITION | ACS_AUDITION_STOP);
    m_streamer.reset();
    // The sets leave the map before Publish, so the new view no longer names them when the old
    // ones are destroyed.
    for (auto& [key, s] : m_sets) retired.push_back(std::move(s.set));
    m_sets.clear();
    m_mute.clear();
    Publish(std::move(retired));
    // Only now does no set point into the scratch buffers. Empty buffers also make SubmitSource
    // and CreateStreamer refuse until StartDevice sizes them again.
    m_rawScratch.clear();
    m_rawScratch.shrink_to_fit();
    m_floatScratch.clear();
    m_floatScratch.shrink_to_fit();
    // The forwarders hold the lock; a callback still delivering finishes first.
    SoftSynthEventFeed* feed = m_feed.exchange(nullptr);
    WaitForCallback();
    delete feed;
  }
  return TRUE;
}

HRESULT AudioStreamClient::DeviceQuery(INT kind, INT* a, INT* b) {
  return m_link ? m_link->GetInfo(kind, a, b) : E_FAIL;
}

// ---- Geometry and settings ----

void AudioStreamClient::SetRingGeometry(UINT blocksPerRefill, UINT ringBlocks, UINT interpolationMode) {
  zep::CriticalSectionLock g(m_lock);
  // A set sizes its buffers from these values when SubmitSource creates it, so they should change
  // only while there are no sets.
  if (blocksPerRefill == 0 || ringBlocks < blocksPerRefill) return;
  m_blocksPerRefill = blocksPerRefill;
  m_ringBlocks = ringBlocks;
  m_interpolation = interpolationMode;
  m_chunkFrames = blocksPerRefill * m_framesPerBuffer;
}

// Frees nothing itself: the buffers move to the retired list, which Publish deletes once the
// callback is done with them.
void AudioStreamClient::FreeChannels(std::vector<float*>* retired) {
  retired->insert(retired->end(), m_channelBuffers.begin(), m_channelBuffers.end());
  m_channelBuffers.clear();
}

// The lock is entered again in SetChannelCount, which a critical section allows its owner. Publish
// waits there for a running callback, so ProcessBuffer no longer uses the old mixer when this
// returns.
BOOL AudioStreamClient::SetMixer(IMPMixerClient* mixer, UINT channelCount) {
  zep::CriticalSectionLock g(m_lock);
  m_mixer = mixer;
  return SetChannelCount(channelCount);
}

BOOL AudioStreamClient::SetChannelCount(UINT channelCount) {
  zep::CriticalSectionLock g(m_lock);
  std::vector<float*> retired;
  FreeChannels(&retired);
  BOOL ok = TRUE;
  for (UINT i = 0; i < channelCount; ++i) {
    float* b = new (std::nothrow) float[m_framesPerBuffer]();
    if (!b) {
      // A failed allocation retires the new buffers too, so the published view has either the full
      // count of channels or none.
      FreeChannels(&retired);
      ok = FALSE;
      break;
    }
    m_channelBuffers.push_back(b);
  }
  Publish({}, std::move(retired));
  return ok;
}

// Switching the click off is stored as level 0, at which RenderClicks mixes nothing.
void AudioStreamClient::SetClickLevel(BOOL on, BYTE level) { m_clickLevel = static_cast<BYTE>(on ? level : 0); }

BOOL AudioStreamClient::SetTrackStates(UINT count, const INT* values) {
  zep::CriticalSectionLock g(m_lock);
  // The table only grows, and new entries start unmuted. ProcessBuffer leaves out a track whose
  // number lies beyond the table, so the count has to cover the highest track number.
  if (count > m_mute.size()) m_mute.resize(count, 0);
  // Only the low byte counts: 0x100 is stored as 0, which is not muted. Null values leave the
  // table's entries as they are.
  for (UINT i = 0; i < count && values; ++i) m_mute[i] = static_cast<BYTE>(values[i] & 0xFF);
  Publish();
  if (SoftSynthEventFeed* feed = m_feed.load()) feed->ApplyMute(values ? count : 0, values);
  return TRUE;
}

void AudioStreamClient::GetLatency(INT* input, INT* output) const {
  if (input) *input = m_inputLatency;
  if (output) *output = m_outputLatency;
}

// Takes the ACS_KEPT bits from the current state and the rest from the argument. The callback may
// change bits in between; the exchange then fails, reloads s and computes the result again.
void AudioStreamClient::SetTransportBits(DWORD bits) {
  DWORD s = m_state.load();
  while (!m_state.compare_exchange_weak(s, (s & ACS_KEPT) | (bits & ~ACS_KEPT))) {
  }
}

void AudioStreamClient::CancelStart() {
  m_state.fetch_and(~DWORD(ACS_START_MODE1 | ACS_START_MODE2));
  // A buffer that took the start before the bits went gives it before it leaves.
  WaitForCallback();
}

// ---- The published view ----

void AudioStreamClient::WaitForCallback() const {
  // Sequentially consistent with the callback's entry and its load of the view: either it
  // entered after the new view was published (and reads that), or it is seen inside.
  const uint32_t e = m_epoch.load();
  // The epoch is odd while a buffer is being processed. At 6 nobody is inside and the call
  // returns; at 7 it waits until the value changes. Called from within ProcessBuffer it would wait
  // for itself forever.
  if (!(e & 1)) return;
  while (m_epoch.load() == e) std::this_thread::yield();
}

// Callers hold m_lock and have already moved the retired objects out of m_sets or
// m_channelBuffers, since the view is built from what is left there. As the wait happens under the
// lock, ProcessBuffer must not take m_lock, or both threads would hang.
void AudioStreamClient::Publish(std::vector<std::unique_ptr<AudioSourceSet>> retired,
                                std::vector<float*> retiredBuffers) {
  auto* v = new View;
  for (auto& [key, s] : m_sets) v->sets.push_back({key, s.set.get()});
  // The view gets its own copy of the table, so later changes to m_mute do not reach a buffer in
  // progress.
  v->mute = m_mute;
  for (float* b : m_channelBuffers) v->channels.push_back({0, b, 0});
  const View* old = m_view.exchange(v);
  // A callback that took the old view finishes with it before it goes.
  WaitForCallback();
  delete old;
  retired.clear();
  for (float* b : retiredBuffers) delete[] b;
}

// ---- Playback feeding ----

void AudioStreamClient::ResetPosition() {
  // Frame, block and time counters restart together; RefillChunk and ProcessBuffer compare them
  // with each other, so a single one must not be reset alone.
  m_renderTarget = 0;
  m_renderedFrames = 0;
  m_renderedTime = 0;
  m_scheduledTime = 0;
  m_playedFrames = 0;
  m_pendingRefills = 0;
  m_blocksRendered = 0;
  m_blocksTaken = 0;
  m_lastSpanEnd = 0;
  // With these bits gone, sources are accepted again and a new underrun can be reported.
  m_state &= ~(ACS_UNDERRUN_SENT | ACS_DISABLED);
  // The first test spares the lock when there is no feed. The pointer is read again inside,
  // because StopDevice can delete the feed in between.
  if (SoftSynthEventFeed* feed = m_feed.load()) {
    zep::CriticalSectionLock g(m_lock);
    if ((feed = m_feed.load())) feed->ResetPosition();
  }
}

BOOL AudioStreamClient::RefillChunk() {
  zep::CriticalSectionLock g(m_lock);
  const int64_t rendered = m_renderedFrames.load();
  // Only whole chunks are rendered, and only once they are completely scheduled: with 8192 frames
  // rendered and chunks of 4096, the target must have reached 12288.
  if (m_renderTarget.load() < rendered + m_chunkFrames) return FALSE;
  // Never over blocks the callback has still to take.
  if (m_blocksRendered.load() + m_blocksPerRefill > m_blocksTaken.load() + m_ringBlocks) return FALSE;
  // With a ring of 16 blocks of 512 frames, block 24 goes to position 8 and so to frame 4096.
  const UINT slot = static_cast<UINT>(m_blocksRendered.load() % m_ringBlocks) * m_framesPerBuffer;
  for (auto& [key, s] : m_sets) s.set->Render(slot, m_chunkFrames, rendered);
  // Raised after rendering with release order; the callback's acquire load then sees the samples
  // of every block it counts.
  m_blocksRendered.fetch_add(m_blocksPerRefill, std::memory_order_release);
  m_renderedFrames = rendered + m_chunkFrames;
  // Computed from the total frame count, so rounding does not add up from chunk to chunk.
  m_renderedTime = m_renderedFrames.load() * kUnits / m_sampleRate;
  return TRUE;
}

// A request that cannot be met yet stays counted and is tried again at the next wake-up.
void AudioStreamClient::ServeRefills() {
  zep::CriticalSectionLock g(m_lock);
  while (m_pendingRefills.load() > 0) {
    if (!RefillChunk()) break;
    --m_pendingRefills;
  }
}

// Runs until Wait reports the end. Status words go out before the refills, so a long rendering
// does not hold them up.
DWORD WINAPI AudioStreamClient::WorkerProc(LPVOID p) {
  auto* self = static_cast<AudioStreamClient*>(p);
  while (self->m_wake.Wait()) {
    self->PostQueued();
    self->ServeRefills();
  }
  return 0;
}

// Ends a stretch whose sources and control points have already been submitted. At 44100 Hz a
// stretch of 100000 units raises the target by 441 frames, and control points submitted from then
// on count from there.
void AudioStreamClient::AdvanceSchedule(int64_t t0, int64_t t1, BOOL toRecorder) {
  if (m_state.load() & ACS_DISABLED) return;
  // The recorder is called before m_lock is taken, since it works under a lock of its own.
  if ((m_state.load() & ACS_RECORDING) && toRecorder && !(m_state.load() & ACS_NO_RECORD_SPANS) && m_recorder)
    m_recorder->NoteSegment(t0, t1);
  m_scheduledTime += t1 - t0;
  m_renderTarget += (t1 - t0) * static_cast<int64_t>(m_sampleRate) / kUnits;
  m_lastSpanEnd = t1;
  if (m_feed.load()) {
    zep::CriticalSectionLock g(m_lock);
    if (SoftSynthEventFeed* feed = m_feed.load()) feed->AddTimeSpan(t0, t1);
  }
}

// ---- Soft-synth feed ----

BOOL AudioStreamClient::FeedSchedulePosition(int64_t time) {
  zep::CriticalSectionLock g(m_lock);
  SoftSynthEventFeed* feed = m_feed.load();
  if (!feed) return FALSE;
  feed->SetSchedulePosition(time);
  return TRUE;
}

BOOL AudioStreamClient::FeedEvent(const tagMPEVENT& event, DWORD flags) {
  // While the client is disabled only timed notes are refused; other events still reach the feed.
  if ((flags & FEED_TIMED) && (event.kind & (EVK_NOTEOFF | EVK_NOTE)) && (m_state.load() & ACS_DISABLED)) return FALSE;
  zep::CriticalSectionLock g(m_lock);
  SoftSynthEventFeed* feed = m_feed.load();
  return feed ? feed->AddEvent(event, flags) : FALSE;
}

// Data held by the converted event is freed here only if the feed refuses it; after TRUE it is
// left to the feed.
BOOL AudioStreamClient::FeedSongEvent(const SongEventData& event, DWORD port, POSITION track, int channel,
                                      int64_t tick, DWORD flags) {
  if (!m_feed.load()) return FALSE;
  HostEventEntry e;
  if (!e.SetFromSong(event, port, track, channel, tick)) return FALSE;
  if (FeedEvent(e.event, flags)) return TRUE;
  e.FreeData();
  return FALSE;
}

BOOL AudioStreamClient::FeedFlush(DWORD flags) {
  zep::CriticalSectionLock g(m_lock);
  SoftSynthEventFeed* feed = m_feed.load();
  return feed ? feed->Flush(flags) : FALSE;
}

BOOL AudioStreamClient::FeedTrackStates() {
  zep::CriticalSectionLock g(m_lock);
  SoftSynthEventFeed* feed = m_feed.load();
  return feed ? feed->ReapplyTrackStates() : FALSE;
}

BOOL AudioStreamClient::FeedRefreshTargets() {
  std::vector<IMPClientMode*> synths =
      SoftSynthEventFeed::SoftSynthTargets(m_doc ? m_doc->GetMasterPluginManager() : nullptr);
  zep::CriticalSectionLock g(m_lock);
  SoftSynthEventFeed* feed = m_feed.load();
  if (!feed) return FALSE;
  feed->SetTargets(std::move(synths));
  return TRUE;
}

// Returns 0 for an unknown source when create is false, so 0 must not be given out as an id.
// Numbers only count up, so a source removed and submitted again gets a new one.
DWORD AudioStreamClient::SourceId(SetState& s, POSITION sourceId, bool create) {
  const auto it = s.ids.find(sourceId);
  if (it != s.ids.end()) return it->second;
  if (!create) return 0;
  const DWORD id = s.nextId++;
  s.ids[sourceId] = id;
  return id;
}

BOOL AudioStreamClient::SubmitSource(const AudioSourceRequest& r) {
  // Reported as success, so scheduling can run on while nothing is queued.
  if (m_state.load() & ACS_DISABLED) return TRUE;
  zep::CriticalSectionLock g(m_lock);
  auto it = m_sets.find(r.key);
  if (it != m_sets.end()) {
    AudioSourceSet* set = it->second.set.get();
    // The track may have been moved or given another mixer channel since its set was made.
    set->Retarget(r.trackNumber, r.mixerChannel);
    // A set that cannot take the new channel count is removed altogether; the next submission for
    // this key builds a new one.
    if (!set->SetChannelCount(r.channelCount)) {
      std::vector<std::unique_ptr<AudioSourceSet>> retired;
      retired.push_back(std::move(it->second.set));
      m_sets.erase(it);
      Publish(std::move(retired));
      return FALSE;
    }
  } else {
    // Empty scratch buffers mean the device is not started, and a set needs them for rendering.
    if (m_rawScratch.empty() || m_floatScratch.empty()) return FALSE;
    auto set = std::make_unique<AudioSourceSet>(m_sampleRate, m_ringBlocks * m_framesPerBuffer, r.trackNumber,
                                                r.mixerChannel, r.channelCount, m_interpolation,
                                                m_rawScratch.data(), m_floatScratch.data());
    // The set enters the map only after its buffers exist, so a failure here leaves nothing to
    // undo.
    if (set->AllocateBuffers(m_ringBlocks * m_framesPerBuffer) != 0) return FALSE;
    it = m_sets.emplace(r.key, SetState{}).first;
    it->second.set = std::move(set);
    Publish();
  }
  const DWORD id = SourceId(it->second, r.sourceId, true);
  // The last argument tells how far the stretch begins ahead of the rendered audio: 3000000
  // scheduled and 1000000 rendered give 2000000, or 200 ms. It holds only until AdvanceSchedule
  // moves the scheduled time.
  return it->second.set->AddSegment(id, r.path.c_str(), r.delay, r.fileStart, r.fileEnd, r.tail,
                                    m_scheduledTime.load() - m_renderedTime.load());
}

BOOL AudioStreamClient::SubmitControlPoint(POSITION key, POSITION sourceId, int64_t time, BYTE controller, BYTE value) {
  if (m_state.load() & ACS_DISABLED) return TRUE;
  zep::CriticalSectionLock g(m_lock);
  const auto it = m_sets.find(key);
  if (it == m_sets.end()) return TRUE;
  // The render target still marks the start of the current stretch, so the offset is added to it:
  // 50000 units at 44100 Hz become 220 frames, the half frame being cut off.
  const int64_t frame = time * static_cast<int64_t>(m_sampleRate) / kUnits + m_renderTarget.load();
  it->second.set->AddControlPoint(SourceId(it->second, sourceId, true), controller, value, frame);
  return TRUE;
}

BOOL AudioStreamClient::RemoveSource(POSITION key, POSITION sourceId, POSITION newTrack, POSITION newBlock) {
  {
    zep::CriticalSectionLock g(m_lock);
    const auto it = m_sets.find(key);
    if (it != m_sets.end()) {
      // Asked without creating, so a source that was never submitted gives 0 and is passed over.
      if (const DWORD id = SourceId(it->second, sourceId, false)) {
        it->second.set->Remove(id);
        it->second.ids.erase(sourceId);
      }
    }
  }
  // Runs after the scope above has released m_lock, because the recorder edits the song.
  if ((m_state.load() & ACS_RECORDING) && m_recorder) return m_recorder->FollowBlock(key, sourceId, newTrack, newBlock);
  return TRUE;
}

// Moves a track's set to a new key together with its source ids, so segments already queued keep
// their numbers. A set already under the new key is retired.
BOOL AudioStreamClient::RenameSourceSet(POSITION oldKey, POSITION newKey) {
  if (oldKey == newKey) return TRUE;
  {
    zep::CriticalSectionLock g(m_lock);
    auto it = m_sets.find(oldKey);
    if (it != m_sets.end()) {
      std::vector<std::unique_ptr<AudioSourceSet>> retired;
      auto old = m_sets.find(newKey);
      if (old != m_sets.end()) {
        retired.push_back(std::move(old->second.set));
        m_sets.erase(old);
      }
      SetState moved = std::move(it->second);
      m_sets.erase(it);
      m_sets.emplace(newKey, std::move(moved));
      Publish(std::move(retired));
    }
  }
  if ((m_state.load() & ACS_RECORDING) && m_recorder) return m_recorder->RekeyTrack(oldKey, newKey);
  return TRUE;
}

void AudioStreamClient::RemoveAllSourceSets() {
  zep::CriticalSectionLock g(m_lock);
  std::vector<std::unique_ptr<AudioSourceSet>> retired;
  for (auto& [key, s] : m_sets) retired.push_back(std::move(s.set));
  m_sets.clear();
  Publish(std::move(retired));
}

size_t AudioStreamClient::GetSourceSetCount() const {
  zep::CriticalSectionLock g(m_lock);
  return m_sets.size();
}

// A muted track answers TRUE with level 0; FALSE means that the track has no set or is unknown to
// the document.
BOOL AudioStreamClient::GetTrackLevel(POSITION key, float* out) const {
  if (!out) return FALSE;
  *out = 0.0f;
  zep::CriticalSectionLock g(m_lock);
  const auto it = m_sets.find(key);
  if (it == m_sets.end()) return FALSE;
  WORD number = 0;
  if (!m_doc || !m_doc->LookupPointerWord(key, &number)) return FALSE;
  if (number < m_mute.size() && m_mute[number]) return TRUE;
  *out = it->second.set->GetLevel();
  return TRUE;
}

// ---- The callback ----

BOOL AudioStreamClient::RenderClicks(const View& view, UINT slot) {
  if (m_clickLeft.empty() || m_clickRight.empty() || !m_clickLevel) return FALSE;
  for (const SetEntry& e : view.sets) {
    // The null key belongs to the click set, so the entries of the tracks are passed over.
    if (e.key) continue;
    // The buffers still hold the clicks of the previous block.
    std::fill(m_clickLeft.begin(), m_clickLeft.end(), 0.0f);
    std::fill(m_clickRight.begin(), m_clickRight.end(), 0.0f);
    MixerChannelBuffer pair[2] = {{0, m_clickLeft.data(), 0}, {0, m_clickRight.data(), 0}};
    return e.set->MixInto(pair, 2, slot, m_framesPerBuffer, FALSE);
  }
  return FALSE;
}

// Handles one device buffer on the engine's thread: audition and input first, then either the idle
// mix or a block from the ring. Its position in the ring moves on only after the mixer and the
// feed have succeeded, so a failed buffer leaves the same block for the next call.
HRESULT AudioStreamClient::ProcessBuffer(INT, INT inCount, void**, float** in, INT outCount, float** out, INT, INT) {
  const zep::rt::RealTimeScope realTime;
  m_epoch.fetch_add(1);
  // The destructor makes the epoch even again on every way out, including the early failures;
  // otherwise WaitForCallback would not return.
  struct Leave {
    std::atomic<uint32_t>& e;
    ~Leave() { e.fetch_add(1); }
  } leave{m_epoch};
  const View& view = *m_view.load();

  PumpStreamer();
  DWORD state = m_state.load();
  if (state & ACS_INPUT_ALWAYS) NotifyAudioClient(inCount, in, ACS_INPUT_ALWAYS);
  INT engineState = 0;
  if (!m_engine || FAILED(m_engine->GetTransportState(&engineState))) return E_FAIL;
  IMPMixerClient* mixer = m_mixer.load();
  if (!mixer) return E_FAIL;

  // The first extra channel is for the clicks, the second for the audition. Null buffers stand for
  // an unused one.
  MixerExtraChannel extras[2] = {{0, nullptr, nullptr, 0}, {0, nullptr, nullptr, 0}};
  if (!m_auditionLeft.empty() && !m_auditionDone) extras[1] = {0, m_auditionLeft.data(), m_auditionRight.data(), 127};
  AudioMixRecord rec{0, 0, 0, 0, m_framesPerBuffer, in, outCount, out, 0, nullptr, 2, extras, nullptr, nullptr};

  const bool running = (engineState & 0x7FFFFFFF) == ENGINE_STATE_RUNNING;
  const DWORD startBits = state & (ACS_START_MODE1 | ACS_START_MODE2);
  SoftSynthEventFeed* feed = m_feed.load();
  // When idle, the mixer still runs, but without ring blocks, and the feed delivers no timed
  // events.
  if ((!running || !(state & ACS_PLAYING)) && !startBits) {
    const BOOL fed = !feed || feed->DeliverBuffer(FEED_IMMEDIATE | FEED_HELD);
    return SUCCEEDED(mixer->MixRecord(&rec)) && fed ? S_OK : E_FAIL;
  }
  // A start request is carried out by the first buffer that sees it, and its bits are cleared so
  // that the command goes out once. That buffer then plays the first block. An output latency of
  // 512 frames at 44100 Hz is passed as 116099 units.
  if (startBits) {
    const INT mode = (state & ACS_START_MODE2) ? 2 : 1;
    m_engine->TransportCommand(mode, static_cast<INT>(int64_t(m_outputLatency) * kUnits / m_sampleRate));
    m_state &= ~(ACS_START_MODE1 | ACS_START_MODE2);
    state = m_state.load();
  }
  if ((state & ACS_RECORDING) && (state & ACS_PLAYING) && m_recorder) m_recorder->WriteInput(inCount, in);
  if (state & ACS_INPUT_PLAYING) NotifyAudioClient(inCount, in, ACS_INPUT_PLAYING);

  const int64_t taken = m_blocksTaken.load();
  // The ring has run dry. Clearing m_state makes later buffers take the idle path, and
  // ACS_UNDERRUN_SENT, set again afterwards, limits the report to one until ResetPosition.
  if (taken >= m_blocksRendered.load(std::memory_order_acquire)) {
    if (!(m_state.load() & ACS_UNDERRUN_SENT)) {
      m_state = 0;
      QueuePost(m_callbackPosts, 0, AUDIO_UNDERRUN);
      m_state |= ACS_UNDERRUN_SENT;
    }
    m_stopReasons |= 2;
    QueuePost(m_callbackPosts, 4, 2);
    return E_FAIL;
  }
  // Cleared for each block, because several sets are mixed into the same channels.
  for (const MixerChannelBuffer& c : view.channels) std::fill(c.buffer, c.buffer + m_framesPerBuffer, 0.0f);
  const UINT slot = static_cast<UINT>(taken % m_ringBlocks) * m_framesPerBuffer;
  const BOOL fade = (state & ACS_LAST_BLOCK) != 0;
  for (const SetEntry& e : view.sets) {
    if (!e.key) {
      if (RenderClicks(view, slot)) extras[0] = {0, m_clickLeft.data(), m_clickRight.data(), m_clickLevel.load()};
      continue;
    }
    WORD number = 0;
    if (!m_doc || !m_doc->LookupPointerWord(e.key, &number)) continue;
    // The number is looked up for each block, so the mute entry follows a track whose position in
    // the song has changed.
    if (number >= view.mute.size() || view.mute[number]) continue;
    e.set->MixInto(view.channels.data(), static_cast<UINT>(view.channels.size()), slot, m_framesPerBuffer, fade);
  }
  rec.channelCount = static_cast<UINT>(view.channels.size());
  rec.channels = view.channels.empty() ? nullptr : const_cast<MixerChannelBuffer*>(view.channels.data());
  const bool capturing = (state & ACS_CAPTURE) && !m_captureLeft.empty();
  if (capturing) {
    rec.captureLeft = m_captureLeft.data();
    rec.captureRight = m_captureRight.data();
  }
  const BOOL fed = !feed || feed->DeliverBuffer(FEED_TIMED | FEED_IMMEDIATE | FEED_HELD);
  if (FAILED(mixer->MixRecord(&rec)) || !fed) return E_FAIL;
  // Counted only after mixing: RefillChunk may overwrite the block as soon as it is counted as
  // taken.
  const int64_t now = m_blocksTaken.fetch_add(1, std::memory_order_acq_rel) + 1;
  m_playedFrames += m_framesPerBuffer;
  // With refills of 8 blocks the worker is woken after blocks 8, 16, 24 and so on, each time for
  // one chunk.
  if (now % m_blocksPerRefill == 0) {
    ++m_pendingRefills;
    m_wake.Wake();
  }
  if (capturing && m_capture) {
    const float* pair[2] = {m_captureLeft.data(), m_captureRight.data()};
    m_capture->Write(2, pair);
  }
  // The last block has been mixed with its fade; dropping the state makes the next buffer idle.
  if (fade) m_state = 0;
  return S_OK;
}

HRESULT AudioStreamClient::Notify(INT kind, INT code, INT) {
  // The driver asks for a reset (its settings changed): the main window tells the user and
  // resets the audio device.
  if (kind == 0 && code == 3) QueuePost(m_noticePosts, 3, 0);
  if (kind != 1) return S_OK;
  if (code == 1) {
    QueuePost(m_noticePosts, 2, AUDIO_OVERLOAD);
  } else if (code == 0) {
    // The reasons are bits: after an underrun, which sets 2, this leaves 3.
    m_stopReasons |= 1;
    QueuePost(m_noticePosts, 4, 1);
  }
  return S_OK;
}

// ---- Audition ----

BOOL AudioStreamClient::CreateStreamer() {
  zep::CriticalSectionLock g(m_lock);
  // A running audition is switched off and the callback waited for before its streamer is
  // destroyed, since PumpStreamer uses it without the lock.
  if (m_state.load() & ACS_AUDITION) {
    m_state &= ~(ACS_AUDITION | ACS_AUDITION_STOP);
    WaitForCallback();
  }
  m_streamer.reset();
  m_auditionDone = false;
  // The streamer borrows the same scratch buffers as the sets. If this fails there is no streamer,
  // and the calls below refuse.
  if (m_rawScratch.empty() || m_floatScratch.empty()) return FALSE;
  m_auditionLeft.assign(m_framesPerBuffer, 0.0f);
  m_auditionRight.assign(m_framesPerBuffer, 0.0f);
  auto s = std::make_unique<AudioFileStreamer>();
  if (!s->Setup(m_sampleRate, m_framesPerBuffer, m_ringBlocks, m_blocksPerRefill, 0, m_rawScratch.data(),
                m_floatScratch.data()))
    return FALSE;
  m_streamer = std::move(s);
  return TRUE;
}

BOOL AudioStreamClient::StreamerAddStream(DWORD id, const std::string& path, int64_t start, int64_t fileStart,
                                          int64_t fileEnd, int64_t tail) {
  zep::CriticalSectionLock g(m_lock);
  // Streams can be added only between CreateStreamer and StreamerRun; a finished audition needs a
  // new CreateStreamer first.
  if ((m_state.load() & ACS_AUDITION) || m_auditionDone || m_auditionLeft.empty() || !m_streamer) return FALSE;
  return m_streamer->AddStream(id, path, start, fileStart, fileEnd, tail);
}

BOOL AudioStreamClient::StreamerAddControlPoint(DWORD id, int64_t time, BYTE controller, BYTE value) {
  zep::CriticalSectionLock g(m_lock);
  if ((m_state.load() & ACS_AUDITION) || m_auditionDone || m_auditionLeft.empty() || !m_streamer) return FALSE;
  return m_streamer->AddControlPoint(id, time, controller, value);
}

BOOL AudioStreamClient::StreamerRun(BOOL on) {
  zep::CriticalSectionLock g(m_lock);
  if (!on) {
    if (!(m_state.load() & ACS_AUDITION)) return FALSE;
    // Only a request: the next buffer sees the bit, and PumpStreamer ends the audition there.
    m_state |= ACS_AUDITION_STOP;
    return TRUE;
  }
  if ((m_state.load() & ACS_AUDITION) || m_auditionDone || m_auditionLeft.empty() || !m_streamer ||
      m_rawScratch.empty())
    return FALSE;
  // The streamer is started before the bit is set, so the callback does not meet one that is not
  // running.
  if (!m_streamer->Start()) return FALSE;
  m_state |= ACS_AUDITION;
  return TRUE;
}

// Fills the audition buffers for the current block, ahead of the transport test in ProcessBuffer,
// so an audition also sounds while the song stands still.
BOOL AudioStreamClient::PumpStreamer() {
  const DWORD state = m_state.load();
  if (!(state & ACS_AUDITION) || !m_streamer || m_auditionLeft.empty()) return TRUE;
  std::fill(m_auditionLeft.begin(), m_auditionLeft.end(), 0.0f);
  std::fill(m_auditionRight.begin(), m_auditionRight.end(), 0.0f);
  if (!(state & ACS_AUDITION_STOP)) {
    MixerChannelBuffer pair[2] = {{0, m_auditionLeft.data(), 0}, {0, m_auditionRight.data(), 0}};
    if (m_streamer->TakeBlock(2, pair)) return TRUE;
  }
  // Ended: the buffers and the player go with the next CreateStreamer or the client; the
  // callback frees nothing.
  m_auditionDone = true;
  m_state &= ~(ACS_AUDITION | ACS_AUDITION_STOP);
  return FALSE;
}

// ---- Recording, capture, plug-in input ----

UINT AudioStreamClient::StartRecording(const std::string& folder, const std::string& name) {
  // The bit goes first and the wait follows; after that no buffer is inside the old recorder's
  // WriteInput and it can be taken away.
  m_state &= ~ACS_RECORDING;
  WaitForCallback();
  // The recorder edits the song, and the song's edits reach this client's track states, which
  // take the client's lock after the recorder's own: the recorder works outside the client's lock.
  std::unique_ptr<AudioRecorder> old;
  UINT rate = 0, frames = 0, refill = 0;
  int64_t roundTrip = 0;
  {
    zep::CriticalSectionLock g(m_lock);
    // Everything the recorder needs is copied under the lock, as it is created and started after
    // the lock is released.
    old = std::move(m_recorder);
    rate = m_sampleRate;
    frames = m_framesPerBuffer;
    refill = 2 * m_blocksPerRefill;
    // Input and output latency of 512 frames each at 44100 Hz give 232199 units, about 23 ms.
    roundTrip = int64_t(m_inputLatency + m_outputLatency) * kUnits / m_sampleRate;
  }
  old.reset();
  if (!m_doc) return 2;
  auto r = AudioRecorder::Create(m_doc, m_doc->GetRecordSettings().type);
  if (!r) return 2;
  // Code 0 gives 8 bits, code 1 gives 16 and code 2 gives 24.
  const UINT bits = 8 * static_cast<UINT>(m_doc->Settings().recordBitDepthCode) + 8;
  const UINT result = r->Start(folder, name, rate, bits, frames, refill, 0, roundTrip);
  if (result == 0) {
    if (m_doc->GetTransportFlags() & MPTRANSPORT_PLAY) {
      // The recording starts with the audio being heard now.
      const int64_t end = m_lastSpanEnd.load();
      // Played minus scheduled frames is negative by what is still waiting. With the last stretch
      // ending at 20000000, 88200 frames scheduled and 66150 played at 44100 Hz, half a second is
      // outstanding and the region starts at 15000000.
      const int64_t from =
          std::max<int64_t>(0, end + (m_playedFrames.load() - m_renderTarget.load()) * kUnits / m_sampleRate);
      r->NoteSegment(from, end);
    }
    zep::CriticalSectionLock g(m_lock);
    // The recorder is in place before the bit is set, because the callback looks at the bit first.
    m_recorder = std::move(r);
    m_state |= ACS_RECORDING;
  }
  return result;
}

// Returns the recorder's own status, or 2 if there was no recorder.
UINT AudioStreamClient::StopRecording() {
  m_state &= ~ACS_RECORDING;
  WaitForCallback();
  std::unique_ptr<AudioRecorder> recorder;
  {
    zep::CriticalSectionLock g(m_lock);
    recorder = std::move(m_recorder);
  }
  // The takes go into the song outside the client's lock, as in StartRecording.
  return recorder ? recorder->Stop() : 2;
}

BOOL AudioStreamClient::CreateRecordingBlocks() {
  return (m_state.load() & ACS_RECORDING) && m_recorder ? m_recorder->CreateBlocks() : FALSE;
}

BOOL AudioStreamClient::GrowRecordingBlocks() {
  return (m_state.load() & ACS_RECORDING) && m_recorder ? m_recorder->GrowBlocks() : FALSE;
}

BOOL AudioStreamClient::SetRecordSkip(int64_t time) {
  // With no recording under way there is nothing to skip, which counts as success, unlike in the
  // two calls above.
  return (m_state.load() & ACS_RECORDING) && m_recorder ? m_recorder->SetSkip(time) : TRUE;
}

UINT AudioStreamClient::StartMixCapture(const std::string& path) {
  zep::CriticalSectionLock g(m_lock);
  // A second capture is refused and leaves the running one untouched.
  if (m_state.load() & ACS_CAPTURE) return 512;
  m_captureLeft.assign(m_framesPerBuffer, 0.0f);
  m_captureRight.assign(m_framesPerBuffer, 0.0f);
  auto w = std::make_unique<MixCaptureWriter>(m_doc);
  const UINT result = w->Open(path, 1, 2, m_sampleRate, 16, m_framesPerBuffer, m_sampleRate, 2 * m_blocksPerRefill);
  // Emptied again after a failure, since ProcessBuffer hands these buffers to the mixer only if
  // they are filled.
  if (result != 0) {
    m_captureLeft.clear();
    m_captureRight.clear();
    return result;
  }
  // Buffers and writer are ready before the bit lets the callback use them.
  m_capture = std::move(w);
  m_state |= ACS_CAPTURE;
  return 0;
}

UINT AudioStreamClient::StopMixCapture() {
  if (!(m_state.load() & ACS_CAPTURE)) return 2;
  m_state &= ~ACS_CAPTURE;
  // After this wait no buffer can still be writing to the capture, so it can be closed and its
  // buffers emptied.
  WaitForCallback();
  zep::CriticalSectionLock g(m_lock);
  const UINT result = m_capture ? m_capture->Close() : 2;
  m_capture.reset();
  m_captureLeft.clear();
  m_captureRight.clear();
  return result;
}

void AudioStreamClient::SetAudioClient(IMPAudioClient* client) {
  zep::CriticalSectionLock g(m_lock);
  m_audioClient = client;
  // A new client gets no input until SetAudioClientMode chooses a mode for it.
  m_state &= ~(ACS_INPUT_ALWAYS | ACS_INPUT_PLAYING);
}

BOOL AudioStreamClient::SetAudioClientMode(int mode) {
  zep::CriticalSectionLock g(m_lock);
  if (!m_audioClient.load()) return FALSE;
  // Mode 1 delivers every buffer, mode 2 only those of the running transport, and other values
  // none.
  DWORD s = m_state.load() & ~(ACS_INPUT_ALWAYS | ACS_INPUT_PLAYING);
  if (mode == 1) s |= ACS_INPUT_ALWAYS;
  if (mode == 2) s |= ACS_INPUT_PLAYING;
  m_state = s;
  return TRUE;
}

BOOL AudioStreamClient::NotifyAudioClient(INT inCount, float** in, DWORD bit) {
  IMPAudioClient* c = m_audioClient.load();
  // The bit is read afresh, as the mode may have changed since ProcessBuffer took its copy of the
  // state.
  if (!c || !(m_state.load() & bit)) return TRUE;
  const AudioInputRecord r{0, 0, inCount, in};
  return SUCCEEDED(c->ProcessInput(&r));
}

}  // namespace zep::transport
