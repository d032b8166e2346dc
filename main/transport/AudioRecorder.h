// The audio recorder of the audio stream client: while the song plays, the device input of
// every armed audio track goes into a WAVE file of its own, and what was recorded becomes blocks
// holding one audio event each, inside the one undo step "Record".
//
// Recorded time is laid out in regions: stretches the transport scheduled without a jump (each
// loop pass begins a new one). The files run without gaps; a region's audio starts in every file
// at the summed length of the regions before it. Every region after the first is a pass of its
// own: new copies of the recording tracks receive its blocks.
//
// Threads: the engine's callback hands input blocks (no lock, no allocation); the worker counts
// recorded time against the regions and writes the files; the transport thread notes scheduled
// stretches; the user-interface thread makes, grows and finally fills the blocks.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/MPTypes.h"
#include "main/files/WaveRecordWriter.h"
#include "main/transport/WorkerThread.h"
#include "platform/win32/Kernel.h"

class CBrevanoDoc;

namespace zep::transport {

inline constexpr WPARAM DEFERRED_RECORDING_BLOCKS = 3;

struct RecordRegion {
  int64_t start;       // song time, 100-ns units
  int64_t end;
  int64_t fileOffset;  // where the region's audio begins in every file
  int64_t used;        // how much of the region has been recorded
};

struct RecordTake {
  POSITION track = nullptr;
  POSITION block = nullptr;
  DWORD port = 0;
  DWORD channel = 0;
  std::string path;
  int startTick = 0;
  const RecordRegion* region = nullptr;
};

class AudioRecorder {
 public:
  // By the song's record type: 0 overdubbing, 1 replace, 2 punch in/out.
  static std::unique_ptr<AudioRecorder> Create(CBrevanoDoc* doc, int recordType);
  explicit AudioRecorder(CBrevanoDoc* doc);
  virtual ~AudioRecorder();
  AudioRecorder(const AudioRecorder&) = delete;
  AudioRecorder& operator=(const AudioRecorder&) = delete;

  // 0 started; 1 no armed audio track with an input; else a status word.
  virtual UINT Start(const std::string& folder, const std::string& name, UINT rate, UINT bits,
                     UINT framesPerBlock, UINT blocksPerFlush, int64_t skipFrames, int64_t latency);
  // 0, the first failing file's close status (the takes of the files that closed are kept), or
  // 2 when the takes could not be put into the song.
  virtual UINT Stop();
  // Engine callback thread: one device buffer of input.
  UINT WriteInput(INT channelCount, float** channels);
  BOOL NoteSegment(int64_t t0, int64_t t1);
  BOOL CreateBlocks();
  BOOL GrowBlocks();
  BOOL SetSkip(int64_t time);
  BOOL RekeyTrack(POSITION oldTrack, POSITION newTrack);
  BOOL FollowBlock(POSITION track, POSITION block, POSITION newTrack, POSITION newBlock);

  // For the tests.
  std::vector<RecordRegion> Regions() const;
  std::vector<std::string> Paths() const;
  int64_t TimeCounted() const { return m_timeCounted.load(); }
  int PendingWork() const { return m_pendingWork.load(); }

 protected:
  BOOL AdvanceRegions();
  BOOL Commit();
  virtual BOOL NewPass();
  // What the kinds change: the first takes' start, the blocks-due messages while counting, the
  // end of the growing blocks, a take's stretch of its file and the commit's failure rule.
  virtual int64_t FirstTakeStart(int64_t t0) const { return t0; }
  virtual bool PostsAtFirstRegion() const { return true; }
  virtual void WithinRegion(const RecordRegion&, int64_t) {}
  virtual void EnteredRegion(const RecordRegion&, int64_t) { PostBlocksDue(); }
  virtual int LimitEndTick(int tick) const { return tick; }
  virtual void TakeRegion(const RecordRegion& r, int64_t* start, int64_t* end) const;
  virtual bool StopsAtFailedInsert() const { return true; }
  BOOL NewPassAt(int tick);
  BOOL ClearRange(POSITION track, int fromTick, int toTick, bool onlyMarked);
  // Where the sound of a block ends: its start plus its first audio event's region.
  int AudioEndTick(POSITION track, POSITION block, int start) const;
  void MarkBlocks(POSITION track, DWORD state);
  void ClearRecordStates();
  UINT CloseWriters();
  // The files of the tracks whose writer did not close: their takes stay out of the song.
  std::vector<std::string> FailedPaths() const;
  void GiveRegionToTakes(const RecordRegion* region, int tick);
  void PostBlocksDue();
  const RecordRegion* Current() const { return m_current; }
  int64_t EndOfRecording(const RecordRegion& r) const;
  static DWORD WINAPI ThreadProc(LPVOID self);

  mutable CRITICAL_SECTION m_lock;
  CBrevanoDoc* m_doc;
  bool m_undoOpen = false;
  std::map<POSITION, std::string> m_paths;
  std::map<POSITION, std::unique_ptr<WaveRecordWriter>> m_writers;  // the tracks armed at start
  std::vector<POSITION> m_closeFailed;                               // files that did not close
  std::list<RecordRegion> m_regions;
  const RecordRegion* m_current = nullptr;
  std::list<RecordTake> m_takes;
  std::vector<RecordTake*> m_pass;  // the takes of the current pass
  UINT m_framesPerBlock = 512;
  UINT m_rate = 44100;
  UINT m_blocksPerFlush = 64;
  uint64_t m_framesCounted = 0;
  std::atomic<int64_t> m_timeCounted{0};
  UINT m_fileCounter = 0;
  std::atomic<int64_t> m_skipFrames{0};
  int64_t m_totalOffset = 0;
  WorkerWake m_wake;  // given by the device callback
  HANDLE m_thread = nullptr;
  std::atomic<int> m_pendingWork{0}, m_pendingFlush{0};
  uint64_t m_blocksCounted = 0;
  int64_t m_latency = 0;
  std::atomic<bool> m_running{false};
};

class ReplaceAudioRecorder : public AudioRecorder {
 public:
  using AudioRecorder::AudioRecorder;
  UINT Start(const std::string& folder, const std::string& name, UINT rate, UINT bits, UINT framesPerBlock,
             UINT blocksPerFlush, int64_t skipFrames, int64_t latency) override;
  UINT Stop() override;
};

class PunchAudioRecorder : public AudioRecorder {
 public:
  explicit PunchAudioRecorder(CBrevanoDoc* doc);
  UINT Start(const std::string& folder, const std::string& name, UINT rate, UINT bits, UINT framesPerBlock,
             UINT blocksPerFlush, int64_t skipFrames, int64_t latency) override;

 protected:
  BOOL NewPass() override;
  int64_t FirstTakeStart(int64_t t0) const override;
  bool PostsAtFirstRegion() const override { return false; }
  void WithinRegion(const RecordRegion& r, int64_t delta) override;
  void EnteredRegion(const RecordRegion& r, int64_t rest) override;
  int LimitEndTick(int tick) const override;
  void TakeRegion(const RecordRegion& r, int64_t* start, int64_t* end) const override;
  bool StopsAtFailedInsert() const override { return false; }

 private:
  bool Inside(int64_t t) const;
  int m_inTick, m_outTick;
  int64_t m_inTime, m_outTime;
};

}  // namespace zep::transport
