// The MIDI bridge: MIDI clients, devices, event queues and MIDI time, reached by operation
// (the numbers in the comments). Records given to the queue operations are scheduled against
// the monotonic clock by the bridge's own thread, with absolute deadlines; their times follow
// from the ticks between records and the tempo in force. In clock mode 1 MIDI time follows the
// audio clock handed over by the engine: it runs at the device's measured speed.
//
// External sync (sync mode 1, time code; 2, MIDI clock) is read from the sync input device.
// Under MIDI clock a run started with mode 3 advances one clock's worth of ticks per clock
// received, never further, and the clock's spacing gives the tempo; a song position pointer
// sets the position of the next start. Under time code, mode 1 waits for a complete quarter-
// frame sequence and then queues an input record of status kTimeCodeLocked (length = the packed
// time); mode 3 then runs MIDI time at the speed of the incoming time code. Time code that stops
// for kTimeCodeLossMs queues a kTimeCodeStopped record and holds MIDI time where it is.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/midi/EngineRecords.h"
#include "platform/rt/Wake.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_media)

namespace media {

// Position record of the bridge: kind, milliseconds, remainder (100 ns), divisor, tick.
// Engine records in the input queue (not MIDI).
inline constexpr uint8_t kTimeCodeLocked = 0x10;   // length: frames | seconds << 8 | minutes << 16 | hours byte << 24
inline constexpr uint8_t kTimeCodeStopped = 0x11;
inline constexpr int kTimeCodeLossMs = 100;

struct BridgePosition {
  int32_t kind;
  int32_t ms;
  int32_t remainder;
  int32_t divisor;
  int32_t tick;
};
static_assert(sizeof(BridgePosition) == 20);

class MidiBridge {
 public:
  MidiBridge();
  ~MidiBridge();
  MidiBridge(const MidiBridge&) = delete;
  MidiBridge& operator=(const MidiBridge&) = delete;

  // The bridge's millisecond clock (monotonic), which start times refer to.
  static uint32_t Milliseconds();

  // Client, sides and devices.
  uint32_t OpenClient();                                                      // 62
  int CloseClient(uint32_t h);                                                // 61
  uint32_t OpenOutputSide(uint32_t h, int records, int bytes, int a, int b);  // 42
  int SetupOutputSide(uint32_t q1, int a, int b);                             // 40, 38
  int CloseOutputSide(uint32_t q1);                                           // 41
  uint32_t OpenInputSide(uint32_t h, int records, int bytes, int c);          // 14
  int CloseInputSide(uint32_t q2);                                            // 13
  int ServiceInput(uint32_t q2);                                              // 0
  int OutputDeviceCount();                                                    // 44
  int InputDeviceCount();                                                     // 16
  int SetOutputPortCount(uint32_t q1, int count);                             // 30
  int OpenOutputPort(uint32_t q1, int device, int flags);                     // 29
  int CloseOutputPort(uint32_t q1, int device);                               // 28
  int SetInputPortCount(uint32_t q2, int count);                              // 7
  int OpenInputPort(uint32_t q2, int device, int size);                       // 6
  int CloseInputPort(uint32_t q2, int device);                                // 5

  // Buffer settings.
  int ReadOutputPair(uint32_t q1, int32_t pair[2], int selector);         // 32
  int WriteOutputPair(uint32_t q1, const int32_t pair[2], int selector);  // 33
  int ReadInputPair(uint32_t q2, int32_t pair[2], int selector);          // 9
  int WriteInputPair(uint32_t q2, const int32_t pair[2], int selector);   // 10
  int SysExOutSize(uint32_t q1);                                          // 34
  int SetSysExOutSize(uint32_t q1, int size);                             // 35
  int SetSysExInterval(uint32_t q1, int ms);                              // 36
  int SysExInSize(uint32_t q2);                                           // 11
  int SetSysExInSize(uint32_t q2, int size);                              // 12

  // MIDI time.
  int SetTimebase(uint32_t h, int ticksPerQuarter);                         // 52
  int SetClientParameter(uint32_t h, int16_t id, int16_t value);            // 60
  int ResetClient(uint32_t h);                                              // 59
  int GetTransportState(uint32_t h, int32_t* state);                        // 57
  int TransportCommand(uint32_t h, int mode, uint32_t ms);                  // 58
  // A start (mode 1 or 2) given from a real-time thread: handed over without the lock and taken
  // by the bridge's thread at once, or by whichever operation takes the lock first, so that all
  // that follows it (records queued, positions asked for) comes after it. The transport state
  // reads as running from here on; a stop drops a start still handed over.
  int HandOverStart(uint32_t h, int mode, uint32_t ms);                     // 58
  int GetPosition(uint32_t h, BridgePosition* position, int selector);      // 47
  int SetPosition(uint32_t h, const BridgePosition* position, int selector);  // 46
  int GetTempo(uint32_t h);                                                 // 50
  int SetTempo(uint32_t h, int microsecondsPerQuarter);                     // 51
  int SetClockMode(uint32_t h, int mode);                                   // 48
  int ClockHandover(uint32_t h, uint32_t time, uint32_t corrected, uint32_t rate,
                    uint32_t nominal, int interval);                        // 56
  int ClockUpdate(uint32_t h, uint32_t time, uint32_t corrected, uint32_t rate,
                  uint32_t nominal);                                        // 55

  // Synchronisation and thru.
  int SetSyncMode(uint32_t h, int value);                 // 54
  int SetClockOutput(uint32_t h, int value);              // 53: non-zero sends MIDI clock
  int SetTimeCode(uint32_t h, int a, int b, int c);       // 45
  int SetSyncInput(uint32_t q2, int device);              // 2
  int SetSyncOutput(uint32_t q1, int device);             // 23: device of the MIDI clock
  int GetThru(uint32_t q1, void* record);                 // 22 (EngineThruRecord)
  int SetThru(uint32_t q1, const void* record);           // 21
  int SetInputPortOption(uint32_t q2, int port, int value);  // 1

  // Events.
  int PeekInput(uint32_t q2, MidiEventRecord* record);  // 4
  int RemoveInput(uint32_t q2);                         // 3
  int QueueLong(uint32_t q1, MidiEventRecord* record);  // 26
  int QueueShort(uint32_t q1, MidiEventRecord* record); // 27
  // A direct send returns 0 when the device's output queue is full (the caller keeps the
  // record and sends it again); a record the device can never take is dropped with 1.
  int SendLong(uint32_t q1, MidiEventRecord* record);   // 24
  int SendShort(uint32_t q1, MidiEventRecord* record);  // 25
  int PrepareOutput(uint32_t q1, int16_t flag);         // 31
  int SetTrackTable(uint32_t q1, int count, const void* entries);  // 19
  int SetClickState(uint32_t q1, int index, int state);           // 17
  int SetOutputOption(uint32_t q1, int a, int b);                 // 18
  int SetMasterTranspose(uint32_t q1, int semitones);             // 20

  // Records waiting for their time (for tests and diagnostics).
  int PendingCount();

 private:
  struct Slot {
    MidiEventRecord record;
    int64_t runTick;
    std::vector<uint8_t> data;
  };
  struct InputSlot {
    MidiEventRecord record;
    std::vector<uint8_t> data;
  };
  static constexpr int kMaxDevices = 64;

  bool ValidH(uint32_t h) const { return h && h == client_; }
  bool ValidQ1(uint32_t q) const { return q && q == output_; }
  bool ValidQ2(uint32_t q) const { return q && q == input_; }
  friend struct BridgeLockHolder;  // tests hold the lock as a busy operation does
  // The lock, with a start handed over meanwhile taken first.
  struct Lock {
    std::lock_guard<std::mutex> guard;
    explicit Lock(MidiBridge& b) : guard(b.mutex_) { b.TakeHandedStartLocked(); }
  };
  void TakeHandedStartLocked();
  void StartLocked(int mode, uint32_t ms);
  // Lets the lock go until the scheduler's wake-up word moves from `seen` or `deadlineNs` comes.
  void SleepLocked(std::unique_lock<std::mutex>& lock, uint32_t seen, int64_t deadlineNs);
  int Queue(uint32_t q1, const MidiEventRecord* record, bool isLong);
  int Send(const MidiEventRecord& record, const uint8_t* data, int64_t runTick);
  static void WireBytes(const MidiEventRecord& record, std::vector<uint8_t>& out);
  // What became of bytes handed to a device: sent; refused for want of room in its output
  // queue (taken once it drains); or dropped (closed, too long, server gone: never taken).
  enum class Sent { kSent, kFull, kDropped };
  static constexpr int64_t kFullRetryNs = 200'000'000;
  Sent SendBytes(int device, const uint8_t* bytes, int length);
  // SendBytes, tried again while the device's queue is full, until `untilNs` at the latest.
  Sent SendWhenRoom(int device, const uint8_t* bytes, int length, int64_t untilNs);
  int Fire(const Slot& slot);
  void Scheduler();
  void OnInput(int device, const uint8_t* bytes, int length, int64_t ns);
  void StopLocked();
  void AllNotesOff();
  void RebaseLocked();
  void SetSpeedLocked(int64_t rate, int64_t nominal);
  InputSlot* PushInputLocked(int device, uint8_t status, int64_t ns);
  void OnSyncInputLocked(int device, const uint8_t* bytes, int length, int64_t ns);
  void OnClockLocked(uint8_t status, const uint8_t* bytes, int length, int64_t ns);
  void OnQuarterFrameLocked(int device, uint8_t value, int64_t ns);
  void CheckTimeCodeLossLocked(int64_t ns);
  void RebaseToRunLocked(int64_t run);
  int64_t TimeCodeAt(int64_t ns) const;
  int64_t MaxRunLocked() const;
  int64_t RunTickAt(int64_t ns) const;
  int64_t DeadlineOf(int64_t runTick) const;
  int32_t SongTickAt(int64_t ns) const;
  int64_t SongTimeAt(int64_t ns) const;

  std::mutex mutex_;
  // The scheduler's wake-up: given under the lock by what changes its work, and by a start
  // handed over without it.
  zep::rt::WakeWord wake_;
  // Told when the record being sent has gone (a stop waits for it).
  std::condition_variable fired_;
  // A start handed over: kHanded | mode << 32 | milliseconds; 0 when none.
  static constexpr uint64_t kHanded = uint64_t(1) << 63;
  std::atomic<uint64_t> handedStart_{0};
  std::thread thread_;
  bool quit_ = false;

  // Written under the lock; the client and the running state are read without it as well, by
  // the audio device's buffer asking for the transport state and handing over a start.
  std::atomic<uint32_t> client_{0};
  uint32_t output_ = 0, input_ = 0;
  int timebase_ = 960;
  int tempo_ = 500000;
  int clockMode_ = 0;
  std::atomic<bool> running_{false};
  int64_t baseNs_ = 0;    // time of baseRun_
  int64_t baseRun_ = 0;   // run tick where the current tempo took over
  int64_t posRunBase_ = 0;  // run tick of the song position posTick_
  int32_t posTick_ = 0;
  int64_t posTime_ = 0;     // song time (100 ns) at posRunBase_
  int64_t posNs_ = 0;       // monotonic time at posRunBase_
  int32_t setTick_ = 0;     // position for the next start
  int64_t setTime_ = 0;
  int64_t lastQueuedRun_ = 0;
  // External sync: the run never passes extCap_ while following_ an outside clock.
  bool following_ = false;
  int64_t extCap_ = INT64_MAX;
  bool armed_ = false;          // time code: a start waits for the time code to lock
  bool lockReported_ = false;   // the locked record went out for this wait or run
  // MIDI clock in.
  int64_t clocks_ = 0;          // clocks received since the run started
  int64_t lastClockNs_ = 0;
  int64_t clockSpacingNs_ = 0;  // smoothed spacing of the incoming clocks
  bool clockHeld_ = false;      // a MIDI stop holds the run until the next start
  // Time code in: the quarter-frame sequence being assembled and the time it gave.
  uint8_t pieces_[8] = {};
  int nextPiece_ = -1;          // piece expected next in an ordered sequence, -1 none
  int lastPiece_ = -1;
  bool tcValid_ = false;        // a complete sequence arrived and time code has not stopped
  int tcRate_ = 0;              // 0 24, 1 25, 2 30 drop, 3 30 frames per second
  int64_t tcTime_ = 0;          // time code (100 ns) at the last quarter frame
  int64_t tcNs_ = 0;            // arrival of the last quarter frame
  int64_t refTc_ = 0, refNs_ = 0;  // time code and monotonic time of the locked sequence
  bool followTc_ = false;       // the run is a function of the time code: baseTc_ is at baseRun_
  int64_t baseTc_ = 0;

  std::vector<Slot> ring_;
  int head_ = 0, count_ = 0;
  bool firing_ = false;

  std::vector<InputSlot> inputRing_;
  int inHead_ = 0, inCount_ = 0;
  int sysExInSize_ = 8192;
  int sysExOutSize_ = 8192;
  int sysExInterval_ = 0;
  int32_t outPairs_[3][2] = {};
  int32_t inPair_[2] = {};
  int outPortCount_ = 0, inPortCount_ = 0;
  std::atomic<bool> outOpen_[kMaxDevices] = {};
  EngineThruRecord thru_{-1, 0, -1, 1, 0, 0};
  int syncMode_ = 0, syncInput_ = -1, syncOutput_ = -1, clockOutput_ = 0;
  int timeCode_[3] = {};
  int64_t nextClockRun_ = 0;
  uint32_t audioClock_[4] = {};  // time, corrected time, rate, nominal rate
  // In clock mode 1 MIDI time runs at the audio device's speed: rate / nominal.
  int64_t speedRate_ = 1, speedNominal_ = 1;
  std::vector<uint16_t> trackTable_;
  int clickState_ = 0;
  int outputOption_[2] = {};
  int transpose_ = 0;
  int16_t parameters_[16] = {};

  std::mutex notesMutex_;
  uint8_t sounding_[kMaxDevices][16][128] = {};
};

}  // namespace media

ZEP_PUBLIC_END(zep_media)
