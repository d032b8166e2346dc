/*
 * Records audio input into one wave file per armed audio track and turns the result into blocks
 * and audio events. WriteInput hands each buffer to the writers and wakes a worker thread, which
 * counts the recorded time through the regions reported by NoteSegment and flushes the files.
 * CreateBlocks and GrowBlocks show the takes in the song while recording goes on; Stop closes the
 * files and Commit inserts the events. Start must succeed first, and the undo step it opens lasts
 * until the destructor. m_lock guards the regions, takes and paths shared by these calls.
 */
#include "main/transport/AudioRecorder.h"

#include <algorithm>

#include "interfaces/MPClient.h"
#include "main/files/WaveFolder.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongApp.h"
#include "main/song/TaskMemory.h"
#include "main/transport/WorkerThread.h"

namespace zep::transport {

namespace {
// Time units per second, so one unit is 100 ns: 22050 frames at 44100 Hz are 5000000 units.
constexpr int64_t kUnits = 10000000;
}

// A type other than 0, 1 or 2 gives null, which the caller has to check for.
std::unique_ptr<AudioRecorder> AudioRecorder::Create(CBrevanoDoc* doc, int recordType) {
  switch (recordType) {
    case 0: return std::make_unique<AudioRecorder>(doc);
    case 1: return std::make_unique<ReplaceAudioRecorder>(doc);
    case 2: return std::make_unique<PunchAudioRecorder>(doc);
    default: return nullptr;
  }
}

AudioRecorder::AudioRecorder(CBrevanoDoc* doc) : m_doc(doc) { InitializeCriticalSection(&m_lock); }

AudioRecorder::~AudioRecorder() {
  {
    zep::CriticalSectionLock g(m_lock);
    m_running = false;
    StopWorkerThread(&m_thread, m_wake);
    m_writers.clear();
    m_paths.clear();
    m_takes.clear();
    m_pass.clear();
    m_regions.clear();
  }
  // Closes the step opened by Start, so the blocks, tracks and events of a recording are undone
  // together. Stop leaves it open.
  if (m_undoOpen && m_doc) m_doc->EndUndo(TRUE);
  DeleteCriticalSection(&m_lock);
}

// Opens a writer and a take for each armed audio track, then the undo step, then the thread. A
// result of 0 means recording; 1 means that no track got a writer, and 2 that the document failed.
// A writer's own error code is passed on unchanged.
UINT AudioRecorder::Start(const std::string& folder, const std::string& name, UINT rate, UINT bits,
                          UINT framesPerBlock, UINT blocksPerFlush, int64_t skipFrames, int64_t latency) {
  m_framesPerBlock = framesPerBlock;
  m_rate = rate ? rate : 44100;
  // At least 2, because AdvanceRegions divides by half of it: a value of 1 would halve to 0 and
  // make the remainder there a division by zero.
  m_blocksPerFlush = blocksPerFlush < 2 ? 2 : blocksPerFlush;
  m_skipFrames = skipFrames;
  m_latency = latency;
  m_framesCounted = 0;
  m_timeCounted = 0;
  m_totalOffset = 0;
  m_pendingWork = m_pendingFlush = 0;
  m_blocksCounted = 0;
  m_running = false;
  if (!m_doc) return 2;
  const int mode = m_doc->GetRecordSettings().mode;
  POSITION pos = m_doc->Tracks().GetHeadPosition();
  while (pos) {
    const POSITION track = pos;
    TrackData t;
    if (!m_doc->GetNextTrackData(&pos, &t)) return 2;
    if (t.type != TRACK_AUDIO || !t.record) continue;
    if (mode != 0) return 256;
    std::string path;
    if (!MakeAudioRecordPath(folder, name, &path, &m_fileCounter)) return 32;
    MixerChannelRecord channel{};
    // A track with no such mixer channel is passed over without an error.
    if (!m_doc->GetMixerChannel(static_cast<int>(t.port), t.channel, &channel)) continue;
    if (channel.words[0] == 0xFFFFFFFFu) return 2048;
    const UINT channels = (channel.words[1] & 2) ? 2 : 1;
    auto writer = std::make_unique<WaveRecordWriter>();
    RecordTake take;
    take.track = track;
    take.port = t.port;
    take.channel = t.channel;
    take.path = path;
    // Code 3 of the bit depth records 32-bit float samples.
    const UINT r = writer->Open(path.c_str(), 1, channels, m_rate, bits, framesPerBlock, m_blocksPerFlush,
                                channel.words[0]);
    if (r != 0) return r;
    if (ISongApp* app = GetSongApp()) app->EnterWaveFileName(path.c_str(), 0);
    m_takes.push_back(take);
    m_writers[track] = std::move(writer);
    m_paths[track] = path;
    // m_pass points into m_takes, so m_takes must stay a container whose push_back leaves its
    // elements where they are.
    m_pass.push_back(&m_takes.back());
  }
  if (m_writers.empty()) return 1;
  // Comes after the writers are open, so none of the failures above leaves an undo step behind.
  if (!m_doc->BeginUndo("Record")) return 2;
  m_undoOpen = true;
  m_wake.Rearm();
  m_running = true;
  // Started last, when the wake signal and m_running are ready for it.
  m_thread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
  return 0;
}

UINT AudioRecorder::WriteInput(INT channelCount, float** channels) {
  if (!m_running.load()) return 0;
  // Skips whole blocks: 1000 frames with blocks of 512 go to 488 and then -24, so two blocks are
  // dropped. They are not counted as work and do not advance the regions.
  if (m_skipFrames.load() > 0) {
    m_skipFrames -= m_framesPerBlock;
    return 0;
  }
  for (auto& [track, writer] : m_writers) {
    const UINT r = writer->PushBlock(static_cast<UINT>(channelCount), channels);
    if (r != 0) return r;
  }
  // The count goes up before the wake, so the woken thread finds the work.
  ++m_pendingWork;
  m_wake.Wake();
  return 0;
}

DWORD WINAPI AudioRecorder::ThreadProc(LPVOID p) {
  auto* self = static_cast<AudioRecorder*>(p);
  for (;;) {
    if (!self->m_wake.Wait()) {
      self->m_running = false;
      return 0;
    }
    if (!self->m_running.load()) continue;
    zep::CriticalSectionLock g(self->m_lock);
    while (self->m_pendingWork.load() > 0) {
      // No region is known yet, so the work stays counted and is taken up at a later wake.
      if (!self->AdvanceRegions()) break;
      --self->m_pendingWork;
    }
    UINT status = 0;
    while (self->m_pendingFlush.load() > 0 && status == 0) {
      for (auto& [track, writer] : self->m_writers) {
        // One pending flush covers every writer once. The first error ends the thread, after its
        // code has been posted to the main window.
        status = writer->FlushHalf();
        if (status) break;
      }
      --self->m_pendingFlush;
    }
    if (status != 0) {
      if (self->m_doc) self->m_doc->PostToMainWindow(WM_AUDIO_STATUS, 0, static_cast<LPARAM>(status));
      return 0;
    }
  }
}

void AudioRecorder::GiveRegionToTakes(const RecordRegion* region, int tick) {
  for (RecordTake* t : m_pass) {
    // Stops at the first take without a track or with a region already, so a take is not moved to
    // another region.
    if (!t->track || t->region) break;
    t->region = region;
    t->startTick = tick;
  }
}

// The recorder does not insert the blocks from here; it asks the main window to have it done,
// since the worker thread comes this way too.
void AudioRecorder::PostBlocksDue() {
  if (m_doc) m_doc->PostToMainWindow(WM_DOC_DEFERRED, DEFERRED_RECORDING_BLOCKS, 0);
}

// Collects the stretches of song time being recorded. One that starts where the last ended extends
// it; any other, such as a loop's jump back, opens a new region. The file runs on without a gap,
// so its offset is the sum of the earlier lengths: after 0 to 600, a region from 100 to 300 starts
// at file offset 600.
BOOL AudioRecorder::NoteSegment(int64_t t0, int64_t t1) {
  zep::CriticalSectionLock g(m_lock);
  if (m_regions.empty()) {
    m_regions.push_back({t0, t1, 0, 0});
    m_current = &m_regions.back();
    GiveRegionToTakes(m_current, m_doc ? m_doc->TimeToTick(FirstTakeStart(t0)) : 0);
    if (PostsAtFirstRegion()) PostBlocksDue();
  } else if (t0 == m_regions.back().end) {
    m_regions.back().end = t1;
  } else {
    m_totalOffset += m_regions.back().end - m_regions.back().start;
    m_regions.push_back({t0, t1, m_totalOffset, 0});
  }
  return TRUE;
}

// Moves the position on by one block of input and spreads its time over the regions. Runs on the
// worker thread, with m_lock held by ThreadProc.
BOOL AudioRecorder::AdvanceRegions() {
  if (!m_current) return FALSE;
  m_framesCounted += m_framesPerBlock;
  // Converted from the total frame count, so rounding does not add up: blocks of 512 at 44100 Hz
  // give steps of 116099 and then 116100.
  const int64_t now = static_cast<int64_t>(m_framesCounted * kUnits / m_rate);
  int64_t delta = now - m_timeCounted.load();
  while (delta > 0 && m_current) {
    auto* r = const_cast<RecordRegion*>(m_current);
    const int64_t length = r->end - r->start;
    if (r->used + delta < length) {
      WithinRegion(*r, delta);
      r->used += delta;
      break;
    }
    // The rest carries over: with a length of 1000, 900 used and 250 new, this region takes 100
    // and the next gets 150.
    delta -= length - r->used;
    r->used = length;
    auto it = std::find_if(m_regions.begin(), m_regions.end(), [&](const RecordRegion& x) { return &x == r; });
    if (it == m_regions.end() || std::next(it) == m_regions.end()) break;
    m_current = &*std::next(it);
    // An empty pass while takes exist is the sign for CreateBlocks to begin new takes.
    m_pass.clear();
    EnteredRegion(*m_current, delta);
  }
  m_timeCounted = now;
  // With 8 blocks per flush, every fourth block asks for one.
  if (++m_blocksCounted % (m_blocksPerFlush / 2) == 0) {
    ++m_pendingFlush;  // taken by the same pass of the thread
  }
  return TRUE;
}

// Gives each take of the pass its block, or starts a new pass when the region has changed. Calling
// it again for the same pass returns FALSE, as the takes already have blocks.
BOOL AudioRecorder::CreateBlocks() {
  if (!m_doc) return FALSE;
  zep::CriticalSectionLock g(m_lock);
  if (!m_takes.empty() && m_pass.empty()) return NewPass();
  for (RecordTake* t : m_pass) {
    if (!t->track || t->block) return FALSE;
    BlockData d;
    InitBlockData(&d);
    d.start = t->startTick;
    // One tick long to begin with; GrowBlocks moves the end as the recording goes on.
    d.end = t->startTick + 1;
    t->block = m_doc->InsertBlock(t->track, &d, FALSE, 4, nullptr);
    if (!t->block) return FALSE;
  }
  return TRUE;
}

BOOL AudioRecorder::NewPass() {
  if (!m_doc || !m_current) return FALSE;
  return NewPassAt(m_doc->TimeToTick(m_current->start));
}

// Puts a further pass on copies of the tracks of the pass before. The takes keep the same file and
// differ by region. m_writers stays keyed by the original tracks, as no new file is opened.
BOOL AudioRecorder::NewPassAt(int tick) {
  std::map<POSITION, std::string> next;
  std::vector<RecordTake*> pass;
  for (const auto& [track, path] : m_paths) {
    TrackData t;
    if (!m_doc->GetTrackData(track, &t)) return FALSE;
    const POSITION copy = m_doc->InsertTrack(&t, FALSE, 0);
    if (!copy) return FALSE;
    BlockData d;
    InitBlockData(&d);
    d.start = tick;
    d.end = tick + 1;
    const POSITION block = m_doc->InsertBlock(copy, &d, FALSE, 4, nullptr);
    if (!block) return FALSE;
    RecordTake take;
    take.track = copy;
    take.block = block;
    take.port = t.port;
    take.channel = t.channel;
    take.path = path;
    take.startTick = tick;
    take.region = m_current;
    m_takes.push_back(take);
    pass.push_back(&m_takes.back());
    next[copy] = path;
  }
  // The copies become the tracks the next pass is copied from. After an early FALSE both members
  // still describe the previous pass.
  m_paths = std::move(next);
  m_pass = std::move(pass);
  return TRUE;
}

// What has been counted was heard earlier by the latency: 5000000 + 2000000 - 300000 gives
// 6700000. The result does not go below 0.
int64_t AudioRecorder::EndOfRecording(const RecordRegion& r) const {
  return std::max<int64_t>(0, r.start + r.used - m_latency);
}

BOOL AudioRecorder::GrowBlocks() {
  zep::CriticalSectionLock g(m_lock);
  if (!m_doc || !m_current) return FALSE;
  // LimitEndTick lets a punch recording hold the end at its punch-out.
  const int end = LimitEndTick(m_doc->TimeToTick(EndOfRecording(*m_current)));
  for (RecordTake* t : m_pass) {
    if (!t->track || !t->block) return FALSE;
    m_doc->SetRecordedBlockEnd(t->track, t->block, end);
  }
  return TRUE;
}

UINT AudioRecorder::CloseWriters() {
  // The worker flushes the same writers, so it has to end before they are closed.
  StopWorkerThread(&m_thread, m_wake);
  UINT first = 0;
  for (auto& [track, writer] : m_writers) {
    const UINT r = writer->Close();
    if (r != 0) {
      // The remaining writers are still closed; the first error is the one returned.
      m_closeFailed.push_back(track);
      if (!first) first = r;
    }
  }
  m_writers.clear();
  return first;
}

UINT AudioRecorder::Stop() {
  m_running = false;
  zep::CriticalSectionLock g(m_lock);
  const UINT closed = CloseWriters();
  // The takes whose files closed go into the song even when another file failed.
  const BOOL committed = Commit();
  if (closed) return closed;
  return committed ? 0 : 2;
}

std::vector<std::string> AudioRecorder::FailedPaths() const {
  std::vector<std::string> failed;
  // Several passes share one file, so failures are reported as paths: Commit can then leave out
  // every take that uses the file.
  for (POSITION t : m_closeFailed) {
    auto it = std::find_if(m_takes.begin(), m_takes.end(), [&](const RecordTake& x) { return x.track == t; });
    if (it != m_takes.end()) failed.push_back(it->path);
  }
  return failed;
}

BOOL AudioRecorder::Commit() {
  if (!m_doc) return FALSE;
  // Looked up before the loop, which empties the takes this search needs.
  const std::vector<std::string> failed = FailedPaths();
  while (!m_takes.empty()) {
    RecordTake t = m_takes.front();
    m_takes.pop_front();
    // A take that never got its track, block or region has nothing to place and is dropped.
    if (!t.track || !t.block || t.path.empty() || !t.region) continue;
    if (std::find(failed.begin(), failed.end(), t.path) != failed.end()) continue;
    AudioBlockData a{};
    a.path = AnsiToTaskWide(t.path);
    TakeRegion(*t.region, &a.regionStart, &a.regionEnd);
    SongEventData e;
    InitSongEventData(&e);
    e.time = 0;
    e.kind = EVK_AUDIO;
    e.size = kAudioBlockSize;
    e.data = reinterpret_cast<BYTE*>(&a);
    const POSITION ok = m_doc->InsertEvent(t.track, t.block, &e, FALSE, 0);
    SongTaskFree(a.path);
    if (!ok && StopsAtFailedInsert()) return FALSE;
  }
  m_pass.clear();
  return TRUE;
}

// Both ends move later in the file by the latency, but not past the recorded time. Offset 6000000,
// 2000000 used, latency 100000 and 8000000 counted give 6100000 to 8000000.
void AudioRecorder::TakeRegion(const RecordRegion& r, int64_t* start, int64_t* end) const {
  *start = r.fileOffset + m_latency;
  *end = std::min(r.fileOffset + r.used + m_latency, m_timeCounted.load());
}

int AudioRecorder::AudioEndTick(POSITION track, POSITION block, int start) const {
  // The first audio event at the block's start or before it gives the length of its sound.
  int64_t length = 0;
  for (POSITION e = m_doc->GetFirstEventPosition(track, block); e;) {
    SongEventData ev;
    if (!m_doc->GetNextEvent(track, block, &e, &ev, FALSE) || ev.time > 0) break;
    if (ev.kind == EVK_AUDIO && ev.data && ev.size >= kAudioBlockSize) {
      const auto* a = reinterpret_cast<const AudioBlockData*>(ev.data);
      length = a->regionEnd - a->regionStart;
      break;
    }
  }
  // The length is a time, so it is added to the start's time and the sum converted back to ticks.
  // Without audio the result comes from the start alone.
  return m_doc->TimeToTick(m_doc->TickToTime(start) + length);
}

// Empties a tick range by splitting at both ends and deleting what starts inside. For 960 to 1920,
// a block at 480 sounding until 2400 is split at 960 and the later piece at 1920; only the middle
// goes.
BOOL AudioRecorder::ClearRange(POSITION track, int fromTick, int toTick, bool onlyMarked) {
  if (!m_doc) return TRUE;
  struct Candidate {
    POSITION block;
    BlockData data;
  };
  // The track's blocks in order; with onlyMarked, those a recording marked.
  auto candidates = [&](std::vector<Candidate>* out) {
    out->clear();
    for (POSITION p = m_doc->GetFirstBlockPosition(track); p;) {
      const POSITION here = p;
      BlockData d;
      if (!m_doc->GetNextBlockData(track, &p, &d)) return false;
      if (!onlyMarked || d.recordState != 0) out->push_back({here, d});
    }
    return true;
  };
  std::vector<Candidate> blocks;
  // A block whose sound reaches past a point is split there; link blocks are left whole.
  for (const int at : {fromTick, toTick}) {
    // Listed afresh for each point, as the first round of splits makes blocks the second must see.
    if (!candidates(&blocks)) return FALSE;
    std::vector<POSITION> split;
    for (const Candidate& c : blocks) {
      // Relies on the track's blocks being in order of their start.
      if (c.data.start >= at) break;
      if (c.data.type != BLOCK_LINK && AudioEndTick(track, c.block, c.data.start) > at) split.push_back(c.block);
    }
    for (POSITION b : split) m_doc->SplitBlock(track, b, at);
  }
  // Then the normal blocks of the range go, and after them what else of it is left.
  if (!candidates(&blocks)) return FALSE;
  std::vector<POSITION> normal;
  for (const Candidate& c : blocks) {
    if (c.data.start >= toTick) break;
    if (c.data.type == BLOCK_NORMAL && c.data.start >= fromTick && c.data.end > fromTick) normal.push_back(c.block);
  }
  for (POSITION b : normal) {
    m_doc->SetBlockRecordState(track, b, 0);
    if (!m_doc->DeleteBlock(track, b)) return FALSE;
  }
  if (!candidates(&blocks)) return FALSE;
  for (const Candidate& c : blocks) {
    if (c.data.start >= toTick) break;
    if (c.data.start >= fromTick && c.data.end > fromTick && !m_doc->DeleteBlock(track, c.block)) return FALSE;
  }
  return TRUE;
}

void AudioRecorder::MarkBlocks(POSITION track, DWORD state) {
  for (POSITION p = m_doc->GetFirstBlockPosition(track); p;) {
    const POSITION here = p;
    BlockData d;
    if (!m_doc->GetNextBlockData(track, &p, &d)) break;
    m_doc->SetBlockRecordState(track, here, state);
  }
}

void AudioRecorder::ClearRecordStates() {
  POSITION pos = m_doc->Tracks().GetHeadPosition();
  while (pos) {
    const POSITION track = pos;
    TrackData t;
    if (!m_doc->GetNextTrackData(&pos, &t)) break;
    if (t.type == TRACK_AUDIO) MarkBlocks(track, 0);
  }
}

BOOL AudioRecorder::SetSkip(int64_t time) {
  // Half a second, 5000000 units, at 44100 Hz becomes 22050 frames.
  m_skipFrames = static_cast<int64_t>(m_rate) * time / kUnits;
  return TRUE;
}

// A null new track forgets the path, so later passes do not copy that track, and leaves its takes
// without a track, so Commit drops them.
BOOL AudioRecorder::RekeyTrack(POSITION oldTrack, POSITION newTrack) {
  zep::CriticalSectionLock g(m_lock);
  const auto it = m_paths.find(oldTrack);
  if (it != m_paths.end()) {
    std::string path = it->second;
    m_paths.erase(it);
    if (newTrack) m_paths[newTrack] = path;
  }
  for (RecordTake& t : m_takes)
    if (t.track == oldTrack) t.track = newTrack;
  return TRUE;
}

// Takes are found by their block alone; the old track is not needed.
BOOL AudioRecorder::FollowBlock(POSITION, POSITION block, POSITION newTrack, POSITION newBlock) {
  zep::CriticalSectionLock g(m_lock);
  for (RecordTake& t : m_takes)
    if (t.block == block) {
      t.track = newTrack;
      t.block = newBlock;
    }
  return TRUE;
}

std::vector<RecordRegion> AudioRecorder::Regions() const {
  zep::CriticalSectionLock g(m_lock);
  // Copied under the lock, so the caller can read the regions while the worker goes on.
  return {m_regions.begin(), m_regions.end()};
}

std::vector<std::string> AudioRecorder::Paths() const {
  zep::CriticalSectionLock g(m_lock);
  std::vector<std::string> out;
  for (const RecordTake& t : m_takes) out.push_back(t.path);
  return out;
}

// ---- Replace ----

UINT ReplaceAudioRecorder::Start(const std::string& folder, const std::string& name, UINT rate, UINT bits,
                                 UINT framesPerBlock, UINT blocksPerFlush, int64_t skipFrames, int64_t latency) {
  const UINT r = AudioRecorder::Start(folder, name, rate, bits, framesPerBlock, blocksPerFlush, skipFrames, latency);
  if (r != 0) return r;
  // Marks the blocks that are there before any take is inserted, so that Stop can tell the old
  // material from the new.
  for (const auto& [track, writer] : m_writers) MarkBlocks(track, 1);
  return 0;
}

UINT ReplaceAudioRecorder::Stop() {
  m_running = false;
  zep::CriticalSectionLock g(m_lock);
  // Uses m_writers to know the recorded tracks, so it has to run before CloseWriters empties the
  // map. Takes on copied tracks match no writer and clear nothing.
  for (const auto& [track, writer] : m_writers)
    for (const RecordTake& t : m_takes) {
      if (t.track != track || !t.block || !t.region) continue;
      BlockData d;
      if (!m_doc->GetBlockData(t.track, t.block, &d)) return 2;
      // Not before the region's start, even when the latency is longer than what was recorded.
      const int64_t end = std::max(t.region->start, t.region->start + t.region->used - m_latency);
      if (!ClearRange(track, t.startTick, m_doc->TimeToTick(end), true)) return 2;
    }
  ClearRecordStates();
  const UINT closed = CloseWriters();
  const BOOL committed = Commit();
  if (closed) return closed;
  return committed ? 0 : 2;
}

// ---- Punch in/out ----

PunchAudioRecorder::PunchAudioRecorder(CBrevanoDoc* doc) : AudioRecorder(doc) {
  const auto& rs = doc->GetRecordSettings();
  m_inTick = rs.punchIn;
  // A punch-out before the punch-in gives an empty range instead of a reversed one.
  m_outTick = std::max(rs.punchOut, rs.punchIn);
  m_inTime = doc->TickToTime(m_inTick);
  m_outTime = doc->TickToTime(m_outTick);
}

UINT PunchAudioRecorder::Start(const std::string& folder, const std::string& name, UINT rate, UINT bits,
                               UINT framesPerBlock, UINT blocksPerFlush, int64_t skipFrames, int64_t latency) {
  const UINT r = AudioRecorder::Start(folder, name, rate, bits, framesPerBlock, blocksPerFlush, skipFrames, latency);
  if (r != 0) return r;
  // The punch range is emptied as soon as recording starts, whatever the blocks' marks, and before
  // any take has its block.
  for (const auto& [track, writer] : m_writers)
    if (!ClearRange(track, m_inTick, m_outTick, false)) return 2;
  return 0;
}

// Recording may begin ahead of the punch-in, but the block does not.
int64_t PunchAudioRecorder::FirstTakeStart(int64_t t0) const { return std::max(t0, m_inTime); }

// The punch-out itself is outside.
bool PunchAudioRecorder::Inside(int64_t t) const { return t >= m_inTime && t < m_outTime; }

void PunchAudioRecorder::WithinRegion(const RecordRegion& r, int64_t delta) {
  const int64_t before = r.start + r.used;
  // Asks for blocks when the region begins inside the range or this step crosses the punch-in:
  // from 900 with a step of 200 it crosses 1000. Later steps start past it and do not ask again.
  if ((r.used == 0 && Inside(r.start)) || (before < m_inTime && before + delta >= m_inTime)) PostBlocksDue();
}

void PunchAudioRecorder::EnteredRegion(const RecordRegion& r, int64_t rest) {
  // Covers a region entered with time already carried over, which may reach past the punch-in at
  // once.
  if (Inside(r.start) || (r.start < m_inTime && r.start + rest > m_inTime)) PostBlocksDue();
}

int PunchAudioRecorder::LimitEndTick(int tick) const { return std::min(tick, m_outTick); }

BOOL PunchAudioRecorder::NewPass() {
  if (!m_doc || !m_current) return FALSE;
  return NewPassAt(m_doc->TimeToTick(std::max(m_current->start, m_inTime)));
}

// Cuts the file region to the punch range: offset 0, start 0, 5000 used, punch 1000 to 3000 and no
// latency give 1000 to 3000.
void PunchAudioRecorder::TakeRegion(const RecordRegion& r, int64_t* start, int64_t* end) const {
  *start = r.fileOffset + (m_inTime > r.start ? m_inTime - r.start : 0) + m_latency;
  *end = r.fileOffset + std::min(r.used, m_outTime - r.start) + m_latency;
}

}  // namespace zep::transport
