// The soft-synth event feed of the audio stream client: MIDI events of the song's instrument
// ports placed at frame positions and handed, once per device buffer, to the soft-synth plug-ins
// of the song's plug-in manager.
//
// Threads: the transport thread (spans, timed events, reset requests) and the MIDI output path
// (immediate events) are producers; the engine's callback delivers. Producers take a lock of
// their own and turn every call into a command of a fixed ring; the callback takes the commands
// in order and is the only thread that touches the four event lists, the held notes and the
// frame map, all sized when the feed is set up. Whatever the callback has done with (event
// data, state arrays, port lists) goes back through a second ring and is freed by the next
// producer call. The callback never allocates, takes a lock or waits; what does not fit is
// refused (the producer's call answers 0) or dropped at delivery.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "main/host/HostEventList.h"
#include "main/transport/FixedRing.h"

class CBrevanoDoc;
class CPluginManager;

namespace zep::transport {

// AddEvent and DeliverBuffer flags.
inline constexpr DWORD FEED_TIMED = 1, FEED_IMMEDIATE = 2, FEED_HELD = 4, FEED_RESET = 8;
// The occasion word's bit of a plug-in entry that plays instrument ports: the audio stream's
// block, which the delivery's range names too.
inline constexpr DWORD PLUGIN_OCCASION_SOFTSYNTH = MPOCCASION_AUDIOBLOCK;

class SoftSynthEventFeed {
 public:
  static constexpr int kListCapacity = 4096;  // records per list
  static constexpr int kHeldCapacity = 1024;  // sounding notes per list
  static constexpr int kTrackCapacity = 1024;  // track states
  static constexpr size_t kCommandCapacity = 8192;
  static constexpr size_t kSpanCapacity = 1024;

  SoftSynthEventFeed();
  ~SoftSynthEventFeed();
  SoftSynthEventFeed(const SoftSynthEventFeed&) = delete;
  SoftSynthEventFeed& operator=(const SoftSynthEventFeed&) = delete;

  // Not while the callback may deliver (the client calls it before the device starts).
  BOOL Setup(CBrevanoDoc* doc, CPluginManager* manager, UINT sampleRate, UINT framesPerBuffer);
  // The soft-synth entries of a manager, read under its list's section: callers hold no lock
  // that a plug-in call under that section may want (the client's, for one).
  static std::vector<IMPClientMode*> SoftSynthTargets(CPluginManager* manager);
  // The entries delivered to from now on; a list the callback may still be reading is freed
  // once it has left the delivery.
  void SetTargets(std::vector<IMPClientMode*> modes);
  void RefreshTargets() { SetTargets(SoftSynthTargets(m_manager)); }

  // ---- Producers ----
  void SetSchedulePosition(int64_t time);
  void AddTimeSpan(int64_t t0, int64_t t1);
  // Takes the record's data when accepted (TRUE); the caller frees it otherwise.
  BOOL AddEvent(const tagMPEVENT& event, DWORD flags);
  BOOL Flush(DWORD flags);
  // The song's track states: low 16 bits silenced, high 16 bits transposition or 128.
  BOOL ApplyMute(UINT count, const INT* values);
  // The song's key shift changed: the held notes are sounded again at their new pitch.
  BOOL ReapplyTrackStates();
  // Empties the timed list and the frame map, zeroes the positions.
  void ResetPosition();

  // ---- The callback ----
  BOOL DeliverBuffer(DWORD flags);

  // For the client and the tests.
  UINT GetSampleRate() const { return m_rate; }
  UINT GetFramesPerBuffer() const { return m_frames; }
  int64_t GetFramesScheduled() const;
  // Spans of the frame map not yet used up; the callback's side (read while none delivers).
  size_t GetSpanCount() const { return m_spans.size() - m_spanHead; }

 private:
  enum Op : int { OP_TIMED, OP_IMMEDIATE, OP_HELD, OP_SPAN, OP_FLUSH, OP_STATES, OP_RESET_POSITION };
  struct Command {
    Op op = OP_TIMED;
    HostEventEntry entry{};
    int64_t a = 0, b = 0;
    DWORD flags = 0;
    UINT count = 0;
    DWORD* states = nullptr;
    std::vector<WORD>* ports = nullptr;
  };
  struct Retired {
    HostEventEntry entry{};
    DWORD* states = nullptr;
    std::vector<WORD>* ports = nullptr;
  };
  struct Span {
    int64_t start, end;
  };
  struct Targets {
    std::vector<IMPClientMode*> modes;
  };
  BOOL Push(Command&& c);  // producer lock held
  void FreeRetired();      // producer lock held
  void Retire(Retired&& r);
  void RetireEntry(HostEventEntry& e);
  void EmptyList(CHostEventList* list);
  void RunCommand(Command& c);
  void AppendSpan(int64_t start, int64_t end);
  int64_t ConsumeFrames(int64_t n);
  BOOL SendResetEvents(const std::vector<WORD>& ports);
  std::vector<WORD>* ResetPorts() const;
  void PublishTargets(Targets* t);

  std::mutex m_producers;
  CBrevanoDoc* m_doc = nullptr;
  CPluginManager* m_manager = nullptr;
  UINT m_rate = 44100;
  UINT m_frames = 512;
  // Producer side (under m_producers).
  int64_t m_framesScheduled = 0;
  int64_t m_schedulePosition = 0;
  // Callback side.
  std::unique_ptr<CHostEventList> m_timed, m_immediate, m_held, m_out;
  int64_t m_deliveryPosition = 0;
  std::vector<WORD>* m_resetPorts = nullptr;
  std::vector<Span> m_spans;
  size_t m_spanHead = 0;

  FixedRing<Command> m_commands{kCommandCapacity};
  FixedRing<Retired> m_retired{kCommandCapacity + kListCapacity};
  std::atomic<Targets*> m_targets{nullptr};
  std::atomic<uint32_t> m_epoch{0};  // odd while the callback delivers
};

}  // namespace zep::transport
