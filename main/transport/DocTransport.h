// What a song document keeps for its transport: the engine core, the transport block (events,
// thread, timer, run state), the two engine queues, the scheduling lists, the pending
// note-offs, the active-thru-note map and the MIDI input thread. One per document; the
// document's transport members (main/transport/*.cpp) work on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "interfaces/EngineCore.h"
#include "interfaces/MPClient.h"
#include "main/host/HostEventList.h"
#include "main/song/BrevanoDoc.h"
#include "main/transport/EventQueue.h"

class RepeatCursor;
class CPluginManager;
struct IMPMixerClient;
namespace zep::host {
class StandInMixer;
}

namespace zep::transport {

class AudioStreamClient;
class RemoteHost;

inline constexpr int kTransportEvents = 11;
enum TransportEvent : int {
  EV_QUIT = 0,
  EV_STOP = 1,
  EV_STOP_SYNC_LOST = 2,
  EV_LOCATE = 3,
  EV_START = 4,
  EV_START_CLOCK = 5,
  EV_START_TIMECODE = 6,
  EV_WAIT_TIMECODE = 7,
  EV_CONTINUE_CLOCK = 8,
  EV_TIMECODE_LOST = 9,
  EV_TICK = 10,
};

// Flags of a scheduled range.
inline constexpr DWORD RANGE_SONG = 0x1, RANGE_START = 0x10000, RANGE_STOP = 0x20000;
inline constexpr DWORD RANGE_STOP_MASK = 0x20000 | 0x40000 | 0x100000;

// Transport record kinds (status byte of records with device 0).
inline constexpr BYTE REC_RANGE_END = 0, REC_SYNC_START = 2, REC_LEAD_IN_END = 32, REC_JUMP = 33,
                      REC_REPEAT_STOP = 34;

// The transport block: one field per entry; times in 100-ns units, positions in ticks.
struct TransportBlock {
  HANDLE events[kTransportEvents] = {};
  HANDLE thread = nullptr;
  std::atomic<UINT> timer{0};        // non-zero exactly while a run is under way
  int64_t lookAhead = 0;
  int64_t scheduledTime = 0;         // song time scheduled since the start of the run
  int64_t startTime = 0;
  int scheduleTick = 0;              // first tick not yet scheduled
  int leadIn = 0;                    // while set every record carries leadInPosition
  int leadInPosition = 0;
  int clockTicks = 0;                // ticks scheduled so far under MIDI clock
  int64_t clockAudioTime = 0;
  int64_t clockAudioScheduleTime = 0;
  int clockAudioTick = 0;
  int64_t audioLatency = 0;
  int lastSent = 0;                  // position of the last record sent to the engine
  int lastRecorded = 0;
  int runningTick = 0;
  RepeatCursor* repeat = nullptr;
  std::atomic<int> locateTarget{0};  // written before the locate event is signalled
  std::atomic<int> startTarget{0};   // written before a synchronised start is signalled
  int tempo = 500000;
  const char* clickNames[2] = {"MetroH", "MetroL"};
  int clickSerial = 0;
  // Whether the run stops after the song's end: every stop sets it, a plug-in or the mix-down
  // may clear it for the next run.
  std::atomic<int> songEndEnabled{1};
  int songEndTick = 0;
  int repeatStopTick = 0;
  // The tick the next run stops at, set before its start (0: none), whether its stop record was
  // scheduled, and whether the engine stopped there.
  std::atomic<int> playStopTick{0};
  bool playStopScheduled = false;
  bool playStopReached = false;
  int recorderReady = 0;
  int loopRestartTick = 0;
  int64_t lastRunTime = 0;  // the engine's run time at the last tick, and what jumps took from it
  int64_t runTimeBase = 0;
};

// An event on its way from the song to the engine.
struct ScheduledEvent {
  int tick = 0;
  int source = 0;       // track number
  POSITION track = nullptr;  // the track's list position
  WORD port = 0;
  DWORD channel = 16;   // the track's channel; 16 and above keep the event's own
  SongEventData event{};
  std::vector<BYTE> bytes;  // the event's variable data, copied while the song was locked
};

struct PendingNoteOff {
  BYTE status = 0x80;
  BYTE note = 0;
  BYTE velocity = 64;
  int remaining = 0;
  WORD port = 0;
  int source = 0;
};

struct DocTransport {
  explicit DocTransport(CBrevanoDoc* d) : doc(d) {
    for (auto* list : {&pluginInput, &thruList, &thruOutput, &monitors[0], &monitors[1], &monitors[2]})
      *list = std::make_unique<CHostEventList>(d, 0);
  }

  CBrevanoDoc* doc;
  std::atomic<IEngineCore*> engine{nullptr};
  TransportBlock tb;
  EventQueue playback{EventQueue::kScheduled};
  EventQueue direct{EventQueue::kDirect};

  std::atomic<int> engineTempo{500000};
  int conductorTempo = 500000;
  std::atomic<int> tempoChanged{0};
  bool firstAttachDone = false;

  // Scheduling (the transport thread only).
  std::deque<ScheduledEvent> processed;  // waiting to be sent, in time order
  std::vector<PendingNoteOff> pendingOffs;

  // Notes echoed and not yet released: (channel << 8 | note) -> count.
  std::mutex activeNotesLock;
  std::map<int, int> activeNotes;

  // The plug-in passes of the input thread and the monitoring side, host event lists each under
  // its own lock: accepted input for the master plug-ins; input on its way to the echo; echoes
  // waiting for their tick; and the monitor lists: [0] what monitoring plug-ins are handed (with
  // the note bookkeeping of what sounds), [1] what playback sent, stamped with the running tick,
  // [2] what was echoed.
  std::unique_ptr<CHostEventList> pluginInput, thruList, thruOutput, monitors[3];

  // MIDI input thread.
  HANDLE inputQuit = nullptr;
  HANDLE inputThread = nullptr;
  std::mutex armingLock;
  std::deque<std::vector<BYTE>> armingQueue;

  // The audio stream client (null while the document has none) and the audio mixer link: the
  // mixer's interface (the hosted mixer plug-in's, else the program's stand-in mixer), the
  // song's copy of its channel records and the channels' reported latencies.
  AudioStreamClient* audio = nullptr;
  // The client changes on the user-interface thread, under this lock; a thread of its own (the
  // input thread's echo, a MIDI plug-in's send) uses it through WithAudio, which holds the lock
  // for the call, so the client cannot go meanwhile. The lock is the thru output list's: the echo
  // already holds it, and it is recursive. Under it a holder only feeds the client's soft synths
  // (the client's own lock) and never takes the song's lock.
  std::recursive_mutex& AudioLock() { return thruOutput->Lock(); }
  template <class Use>
  void WithAudio(Use&& use) {
    std::lock_guard<std::recursive_mutex> g(AudioLock());
    if (audio) use(*audio);
  }
  // Held while the client goes or comes (the run under way is ended under it), and by the
  // transport thread for the whole of a run's start, which is refused when it cannot take it: a
  // change never meets a start half done, and the run it ends cannot start again before it is
  // done. startHold is the transport thread's own hold on it.
  std::mutex clientChange;
  std::unique_lock<std::mutex> startHold{clientChange, std::defer_lock};
  // The remote-control host: made by the settings copy, deleted at the engine's detach after
  // the input thread has stopped.
  RemoteHost* remote = nullptr;
  IMPMixerClient* mixer = nullptr;
  zep::host::StandInMixer* standInMixer = nullptr;
  std::vector<MixerChannelRecord> mixerChannels;
  std::map<UINT, DWORD> mixerLatency;
  bool midiOnlyRange = false;  // ranges scheduled under MIDI clock leave the audio out

  // The record feed: input records for the MIDI recorder (under the document lock), system
  // exclusive messages waiting for their end, plug-in events (user-interface thread only).
  std::deque<tagMPEVENT> recordInput;
  std::deque<tagMPEVENT> sysexParked;
  std::deque<tagMPEVENT> pluginEvents;

  // Replaceable for tests: starts the 50 ms periodic timer; 0 when it cannot be made.
  UINT (*startTimer)(CBrevanoDoc* doc) = nullptr;
};

// The kind a recorded event of that input status byte gets (1: not recorded).
DWORD RecordKindOfStatus(BYTE status);

// The audio metronome of [fromTick, toTick) for a stretch starting at song time fromTime.
void ScheduleAudioClicks(CBrevanoDoc* doc, int fromTick, int toTick, int64_t fromTime);

// The periodic timer of a run (multimedia timer callback signalling the tick event).
UINT StartTransportTimer(CBrevanoDoc* doc);

// Sends one converted song event, as the dispatch does (used by the scheduling and chase).
BOOL SendScheduledEvent(CBrevanoDoc* doc, const ScheduledEvent& e, int tick);

// Hands a list to every instance of a manager that takes the occasion, the range in ticks; the
// number of instances called (0 without a manager or instances).
bool HasPluginInstances(CPluginManager* manager);
int RunPluginPass(CPluginManager* manager, CHostEventList* list, int64_t from, int64_t to, DWORD occasion,
                  DWORD value = 0, int64_t lead = 0);

// Time code (packed bytes as the MMC and full-frame messages carry them) to song time; 0 when
// `out` is null.
int SmpteToTime(BYTE hours, BYTE minutes, BYTE seconds, BYTE frames, BYTE subframes, int64_t* out);

}  // namespace zep::transport
