// The song document's side of the audio device: the engine's callback object. Per audio track a
// source set of wave sources (keyed by the track's list position; the clicks under key 0) is
// rendered ahead into rings on a worker thread, chunk by chunk, as far as the transport has
// scheduled song time; every device buffer takes one block of every ring into the mixer
// channels and hands them, with the device buffers, to the mixing engine. Also the audition
// player, the mix capture and the plug-in audio input ride on the callback.
//
// Threads: the engine's callback (ProcessBuffer, Notify) takes no lock and never allocates or
// waits; what it reads of the sets, the mute bytes and the mixer channels is an immutable view,
// published by the writers under the client lock and freed only after the callback has left
// it. The worker and the transport thread's prefill render under the client lock.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/EngineCore.h"
#include "interfaces/EngineLink.h"
#include "interfaces/MPClient.h"
#include "main/files/AudioSourceSet.h"
#include "main/song/SongEvent.h"
#include "main/transport/FixedRing.h"
#include "main/transport/WorkerThread.h"
#include "platform/win32/Kernel.h"

class CBrevanoDoc;
class MixCaptureWriter;

namespace zep::transport {

class AudioFileStreamer;
class AudioRecorder;
class SoftSynthEventFeed;

// State word bits.
inline constexpr DWORD ACS_RECORDING = 0x1, ACS_CAPTURE = 0x2, ACS_AUDITION = 0x4,
                       ACS_AUDITION_STOP = 0x8, ACS_INPUT_ALWAYS = 0x10, ACS_INPUT_PLAYING = 0x20,
                       ACS_PLAYING = 0x40, ACS_LAST_BLOCK = 0x80, ACS_START_MODE2 = 0x08000000,
                       ACS_START_MODE1 = 0x10000000, ACS_UNDERRUN_SENT = 0x20000000,
                       ACS_NO_RECORD_SPANS = 0x40000000, ACS_DISABLED = 0x80000000;
// The bits SetTransportBits leaves alone.
inline constexpr DWORD ACS_KEPT = 0x27FFFF3F;

// Audio status words the client posts with WM_USER+110 (wParam, lParam).
inline constexpr DWORD AUDIO_UNDERRUN = 0x20000000, AUDIO_OVERLOAD = 0x40000000,
                       AUDIO_DEVICE_FAILED = 0x80000000;

// One stretch of one wave file for one track's source set.
struct AudioSourceRequest {
  INT trackNumber = 0;
  UINT mixerChannel = 0;
  POSITION key = nullptr;     // the track's list position; null for the clicks
  POSITION sourceId = nullptr;  // the block (or a click's serial)
  std::string path;
  int64_t delay = 0;  // 100-ns units
  int64_t fileStart = 0;
  int64_t fileEnd = 0;
  int64_t tail = 0;
  UINT channelCount = 1;
};

class AudioStreamClient final : public IEngineCallback {
 public:
  AudioStreamClient(CBrevanoDoc* doc, UINT sampleRate, UINT ringBlocks);
  ~AudioStreamClient();
  AudioStreamClient(const AudioStreamClient&) = delete;
  AudioStreamClient& operator=(const AudioStreamClient&) = delete;

  // The document owns the client: the counts do not delete it.
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetMainWindow(HWND* window) override;
  STDMETHODIMP ProcessBuffer(INT timeMs, INT inCount, void** rawIn, float** in, INT outCount,
                             float** out, INT ticksPerMs, INT loadPercent) override;
  STDMETHODIMP Notify(INT kind, INT code, INT value) override;

  // ---- Life cycle ----
  BOOL Attach(IEngineCore* engine);
  BOOL Detach();
  BOOL OpenDevice();
  BOOL StartDevice();
  BOOL StopDevice();
  // The engine link's query (kind 5 keeps the device closed until playback).
  HRESULT DeviceQuery(INT kind, INT* a, INT* b);

  // ---- Geometry and settings ----
  void SetRingGeometry(UINT blocksPerRefill, UINT ringBlocks, UINT interpolationMode);
  // FALSE when a channel buffer cannot be allocated (no channels are left then).
  BOOL SetMixer(IMPMixerClient* mixer, UINT channelCount);
  BOOL SetChannelCount(UINT channelCount);
  void SetClickLevel(BOOL on, BYTE level);
  BYTE GetClickLevel() const { return m_clickLevel.load(); }
  BOOL SetTrackStates(UINT count, const INT* values);
  void GetLatency(INT* input, INT* output) const;
  void SetTransportBits(DWORD bits);
  // Takes back a start the next device buffer was to give the engine: once it returns, no buffer
  // starts the engine's clock until the bits are set again. A stop calls it before it stops the
  // engine, so a buffer cannot start the engine after the stop.
  void CancelStart();
  DWORD GetState() const { return m_state.load(); }
  DWORD GetStopReasons() const { return m_stopReasons.load(); }
  UINT GetFramesPerBuffer() const { return m_framesPerBuffer; }
  UINT GetSampleRate() const { return m_sampleRate; }
  UINT GetBlocksPerRefill() const { return m_blocksPerRefill; }
  UINT GetRingBlocks() const { return m_ringBlocks; }
  UINT GetChunkFrames() const { return m_chunkFrames; }
  int GetLoad() const { return m_load.load(); }

  // ---- Playback feeding ----
  void ResetPosition();
  BOOL RefillChunk();
  void AdvanceSchedule(int64_t t0, int64_t t1, BOOL toRecorder);
  BOOL SubmitSource(const AudioSourceRequest& request);
  BOOL SubmitControlPoint(POSITION key, POSITION sourceId, int64_t time, BYTE controller, BYTE value);
  // A block's source leaves its set (the block was deleted or moved to newTrack/newBlock).
  BOOL RemoveSource(POSITION key, POSITION sourceId, POSITION newTrack = nullptr, POSITION newBlock = nullptr);
  BOOL RenameSourceSet(POSITION oldKey, POSITION newKey);
  void RemoveAllSourceSets();
  BOOL GetTrackLevel(POSITION key, float* out) const;
  size_t GetSourceSetCount() const;

  // Counters, for the transport and the tests.
  int64_t GetRenderTarget() const { return m_renderTarget.load(); }
  int64_t GetRenderedFrames() const { return m_renderedFrames.load(); }
  int64_t GetPlayedFrames() const { return m_playedFrames.load(); }
  int64_t GetPendingRefills() const { return m_pendingRefills.load(); }
  int64_t GetBlocksRendered() const { return m_blocksRendered.load(); }
  int64_t GetBlocksTaken() const { return m_blocksTaken.load(); }
  int64_t GetScheduledTime() const { return m_scheduledTime.load(); }
  int64_t GetLastSpanEnd() const { return m_lastSpanEnd.load(); }
  // Status words of the callback and the engine's notices not yet posted by the worker.
  int GetQueuedPosts() const { return m_postsQueued.load(); }

  // ---- Soft-synth feed (0 without a feed; the feed exists while the device is open) ----
  BOOL FeedSchedulePosition(int64_t time);
  // Takes the record's data when accepted; a timed note is refused while the client is disabled.
  BOOL FeedEvent(const tagMPEVENT& event, DWORD flags);
  // A song event as a record of the feed (its data copied; freed when refused).
  BOOL FeedSongEvent(const SongEventData& event, DWORD port, POSITION track, int channel, int64_t tick, DWORD flags);
  BOOL FeedFlush(DWORD flags);
  BOOL FeedTrackStates();
  // The soft-synth entries of the song's plug-in manager taken again.
  BOOL FeedRefreshTargets();
  SoftSynthEventFeed* GetFeed() const { return m_feed.load(); }

  // ---- Audition ----
  BOOL CreateStreamer();
  BOOL StreamerAddStream(DWORD id, const std::string& path, int64_t start, int64_t fileStart,
                         int64_t fileEnd, int64_t tail);
  BOOL StreamerAddControlPoint(DWORD id, int64_t time, BYTE controller, BYTE value);
  BOOL StreamerRun(BOOL on);

  // ---- Recording, mix capture, plug-in input ----
  UINT StartRecording(const std::string& folder, const std::string& name);
  UINT StopRecording();
  AudioRecorder* GetRecorder() const { return m_recorder.get(); }
  BOOL CreateRecordingBlocks();
  BOOL GrowRecordingBlocks();
  BOOL SetRecordSkip(int64_t time);
  UINT StartMixCapture(const std::string& path);
  UINT StopMixCapture();
  void SetAudioClient(IMPAudioClient* client);
  BOOL SetAudioClientMode(int mode);
  BOOL NotifyAudioClient(INT inCount, float** in, DWORD bit);

 private:
  struct SetEntry {
    POSITION key;
    AudioSourceSet* set;
  };
  // What the callback reads; never changed once published.
  struct View {
    std::vector<SetEntry> sets;
    std::vector<BYTE> mute;
    std::vector<MixerChannelBuffer> channels;
  };
  struct SetState {
    std::unique_ptr<AudioSourceSet> set;
    std::map<POSITION, DWORD> ids;  // block positions -> source ids of the set
    DWORD nextId = 1;
  };

  static DWORD WINAPI WorkerProc(LPVOID self);
  void ServeRefills();
  BOOL RenderClicks(const View& view, UINT slot);
  BOOL PumpStreamer();
  void Post(WPARAM w, LPARAM l);
  struct StatusPost {
    WPARAM w = 0;
    LPARAM l = 0;
  };
  // The callback and the engine's notices post through the worker: posting to a window locks
  // and allocates.
  void QueuePost(FixedRing<StatusPost>& ring, WPARAM w, LPARAM l);
  void PostQueued();
  // Builds and publishes the view from the current map, mute bytes and channels (client lock
  // held), then frees what the callback may have been reading once it has left it.
  void Publish(std::vector<std::unique_ptr<AudioSourceSet>> retired = {},
               std::vector<float*> retiredBuffers = {});
  void WaitForCallback() const;
  void FreeChannels(std::vector<float*>* retired);
  DWORD SourceId(SetState& s, POSITION sourceId, bool create);

  mutable CRITICAL_SECTION m_lock;
  CBrevanoDoc* m_doc;
  std::atomic<DWORD> m_state{0};
  std::atomic<DWORD> m_stopReasons{0};
  IEngineCore* m_engine = nullptr;
  IEngineLink* m_link = nullptr;
  INT m_inputLatency = 0;
  INT m_outputLatency = 0;
  UINT m_framesPerBuffer = 2048;
  UINT m_sampleRate;
  std::atomic<IMPMixerClient*> m_mixer{nullptr};
  std::atomic<int64_t> m_renderTarget{0};
  std::atomic<int64_t> m_renderedFrames{0};
  std::atomic<int64_t> m_renderedTime{0};
  std::atomic<int64_t> m_scheduledTime{0};
  std::atomic<int64_t> m_playedFrames{0};
  UINT m_chunkFrames = 0;
  UINT m_ringBlocks;
  UINT m_blocksPerRefill;
  UINT m_interpolation = 0;
  std::atomic<int64_t> m_pendingRefills{0};
  std::atomic<int64_t> m_blocksRendered{0};
  std::atomic<int64_t> m_blocksTaken{0};
  std::vector<BYTE> m_mute;  // the writers' copy; the callback reads the view's
  std::map<POSITION, SetState> m_sets;
  std::vector<float*> m_channelBuffers;
  WorkerWake m_wake;  // the callback's refill requests and status words
  FixedRing<StatusPost> m_callbackPosts{64};
  FixedRing<StatusPost> m_noticePosts{64};
  std::atomic<int> m_postsQueued{0};
  HANDLE m_worker = nullptr;
  std::vector<BYTE> m_rawScratch;
  std::vector<float> m_floatScratch;
  std::unique_ptr<AudioRecorder> m_recorder;
  std::atomic<int64_t> m_lastSpanEnd{0};
  std::unique_ptr<MixCaptureWriter> m_capture;
  std::vector<float> m_captureLeft, m_captureRight;
  std::vector<float> m_clickLeft, m_clickRight;
  std::atomic<BYTE> m_clickLevel{0};
  std::unique_ptr<AudioFileStreamer> m_streamer;
  std::vector<float> m_auditionLeft, m_auditionRight;
  std::atomic<bool> m_auditionDone{false};
  std::atomic<IMPAudioClient*> m_audioClient{nullptr};
  std::atomic<int> m_load{0};

  std::atomic<SoftSynthEventFeed*> m_feed{nullptr};  // owned; changed under the lock
  std::atomic<const View*> m_view{nullptr};
  mutable std::atomic<uint32_t> m_epoch{0};  // odd while the callback runs
};

}  // namespace zep::transport
