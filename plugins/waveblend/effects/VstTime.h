// What a VST plug-in asks of its host besides its own parameters: the song's time as VstTimeInfo
// (one record per plug-in, kept until the plug-in goes), the tempo at a sample position, the
// features the host can do, and the double-buffered event lists that carry the song's MIDI to
// it. Both time answers need the sample rate: without one only the sample position and the
// transport are told, and the tempo is unknown.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "interfaces/MPTypes.h"
#include "platform/rt/RealTime.h"
#include "platform/vst/Aeffect.h"
#include "platform/win32/Types.h"

namespace zep::mixfx {

// The song as the time answers read it; each reader is false when the host refuses.
class VstSongTime {
 public:
  virtual ~VstSongTime() = default;
  // 100-nanosecond units from the song's start to song ticks.
  virtual bool RealTimeToTicks(int64_t realTime, int64_t* ticks) = 0;
  virtual int TicksPerQuarter() = 0;
  // Beats per minute x 100.
  virtual bool TempoAt(int64_t ticks, int* tempo) = 0;
  virtual bool MeasureStart(int64_t ticks, int64_t* start) = 0;
  virtual bool Loop(int64_t* start, int64_t* end) = 0;
  virtual bool MeterAt(int64_t ticks, int* numerator, int* exponent) = 0;
  // Bit 0 playing, bit 4 the loop on.
  virtual bool Transport(DWORD* bits) = 0;
};

class CVstTimeInfoMap {
 public:
  explicit CVstTimeInfoMap(VstSongTime* song) : m_song(song) {}
  void Add(const void* client);
  void Remove(const void* client);
  void RemoveAll();
  void SetSampleRate(double rate);
  // The block being processed, in samples from the song's start.
  void SetPosition(int64_t samples);
  // True when playing or the loop changed; every plug-in then hears of it in its next answer.
  bool SetTransport(DWORD bits);
  // The client's record filled for the plug-in's filter flags; null for a client not added.
  const zep::vst::VstTimeInfo* GetTimeInfo(const void* client, int32_t filter);
  // Beats per minute x 10000 at a sample position; 0 when it cannot be found.
  intptr_t GetTempoAt(int64_t samples);
  // The client asked for idle calls (audioMasterNeedIdle); its editor is open.
  void SetNeedIdle(const void* client);
  void SetEditorOpen(const void* client, bool open);
  bool EditorOpen(const void* client);
  // One idle call to every client that asked for them; a client whose idle answers false gets
  // no more until it asks again. The calls run outside the lock (a plug-in may ask for the time
  // from its idle).
  void IdlePass(const std::function<bool(const void* client)>& idle);

 private:
  struct Record {
    int state = 4;  // 1: wants idle calls, 2: its editor is open, 4: the transport changed since the last answer
    zep::vst::VstTimeInfo info{};
  };
  // 100-nanosecond units at a sample position; false without a sample rate.
  bool RealTime(int64_t samples, double* realTime) const;
  // A plug-in asks for the time from its process call: the guard's list of allowed locks holds
  // it. No holder allocates or frees under it (records are made and freed outside), and the
  // audio stream's block sets the position without it.
  std::mutex m_lock;
  zep::rt::NamedRealTimeLock m_lockName{&m_lock, "VST time map"};
  VstSongTime* m_song;
  std::map<const void*, Record> m_records;
  double m_rate = 0.0;
  bool m_playing = false, m_cycle = false;
  std::atomic<int64_t> m_position{0};
};

// The events of one block for one plug-in. Every slot is large enough for a system-exclusive
// event of a 64-bit build; at most 256 events a block, the rest dropped. The system-exclusive
// bytes are copied into room the buffer made when it was made: filling it never allocates (it is
// filled on the audio stream's thread), and a dump that does not fit in what is left is refused
// and counted.
class CVstEventBuffer {
 public:
  static constexpr int kCapacity = 256;
  static constexpr size_t kSysexBytes = 32768;
  CVstEventBuffer();
  ~CVstEventBuffer();
  CVstEventBuffer(const CVstEventBuffer&) = delete;
  CVstEventBuffer& operator=(const CVstEventBuffer&) = delete;
  void Clear();
  bool AddMidi(int32_t deltaFrames, BYTE status, BYTE data1, BYTE data2);
  // A copy that starts with F0, then the host's bytes.
  bool AddSysex(int32_t deltaFrames, const BYTE* data, int32_t length);
  // A song event as the plug-in takes it: NRPN and RPN as their four controllers, bank and
  // program as controllers 0 and 32 and a program change, channel messages as they are, system
  // exclusive as a copy; other kinds add nothing. The time is the block offset when `offset`.
  void AddHostEvent(const MPEVENT& event, bool offset);
  zep::vst::VstEvents* GetEvents() { return reinterpret_cast<zep::vst::VstEvents*>(m_head.data()); }
  int Count() const { return reinterpret_cast<const zep::vst::VstEvents*>(m_head.data())->numEvents; }
  // The system-exclusive dumps refused for want of room since the buffer was made.
  int RefusedDumps() const { return m_refusedDumps; }

 private:
  union Slot {
    zep::vst::VstMidiEvent midi;
    zep::vst::VstMidiSysexEvent sysex;
  };
  zep::vst::VstEvent* Next();
  // The list record: the VstEvents head with room for every slot's pointer after it.
  zep::vst::VstEvent** List();
  std::vector<intptr_t> m_head;
  std::vector<Slot> m_slots;
  std::vector<char> m_sysex;  // the dumps of the block's events, one after another
  size_t m_sysexUsed = 0;
  int m_refusedDumps = 0;
};

// The features a plug-in may ask for with audioMasterCanDo (the names compare exactly).
bool VstHostCanDo(const char* feature);

// A song event kind's MIDI status (bits above the low byte kept), and a status's event kind.
DWORD KindToStatus(DWORD kind);
DWORD StatusToEventKind(BYTE status);

}  // namespace zep::mixfx
