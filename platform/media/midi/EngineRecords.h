// The MIDI records the main program, the engine and the MIDI bridge exchange: one event
// (scheduled, direct or transport) and the thru echo settings. Plain data, shared by the bridge
// that queues them and the engine interface that carries them.
#pragma once

#include <cstdint>

#include "platform/rt/Units.h"
#include "platform/win32/Types.h"

// Engine transport state meaning "the clock is running" (bit 31 is ignored by readers).
inline constexpr INT ENGINE_STATE_RUNNING = 17;

// One MIDI event between the main program and the engine. A record is long when its status is
// 0xF0, 0xF7 or 0xFF; it then carries its bytes in data/length.
struct MidiEventRecord {
  zep::Tick position;    // song position; 0 for direct records
  zep::Tick deltaTicks;  // since the previous scheduled record
  INT source;      // track number, 0 for transport records
  INT device;      // engine device number of the output port
  BYTE status;
  BYTE data1;
  BYTE data2;
  BYTE pad;
  INT reserved;
  INT length;  // length of data (long records), or the low word of a transport time
  BYTE* data;
};

// Thru echo settings as the engine reads and writes them (GetThruSettings/SetThruSettings).
struct EngineThruRecord {
  INT device;         // output device of the thru destination, -1 when the engine does not echo
  INT channel;        // destination channel
  INT thruOffChannel;
  INT flags;          // bit 0: engine echo off
  INT filterMask;
  INT reserved;
};
static_assert(sizeof(EngineThruRecord) == 24);

// Transport records carry a 64-bit song time in the words of length and data.
inline void SetRecordTime(MidiEventRecord& r, zep::Time100ns time) {
  r.length = static_cast<INT>(static_cast<uint64_t>(time) & 0xFFFFFFFFu);
  r.data = reinterpret_cast<BYTE*>(static_cast<uintptr_t>(static_cast<uint64_t>(time) >> 32));
}
inline zep::Time100ns RecordTime(const MidiEventRecord& r) {
  const uint64_t high = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.data));
  return static_cast<LONGLONG>((high << 32) | static_cast<uint32_t>(r.length));
}

// Song time (100-ns units) of a time-code label; rate 0 24, 1 25, 2 30 drop-frame, 3 30 frames a
// second, subframes in hundredths of a frame. Drop-frame code runs at 30000/1001 frames a second
// and leaves out labels 0 and 1 at the start of every minute not divisible by ten; such a label
// reads as the frame after it.
inline zep::Time100ns TimeCodeToTime(int64_t hours, int64_t minutes, int64_t seconds, int64_t frames,
                                     int64_t subframes, int rate) {
  const int64_t wholeSeconds = (hours * 60 + minutes) * 60 + seconds;
  if (rate == 2) {
    const int64_t totalMinutes = hours * 60 + minutes;
    if (seconds == 0 && frames < 2 && totalMinutes % 10 != 0) frames = 2;
    const int64_t frameNumber = wholeSeconds * 30 + frames - 2 * (totalMinutes - totalMinutes / 10);
    return frameNumber * 10000000LL * 1001 / 30000 + subframes * 100000LL * 1001 / 30000;
  }
  const int64_t fps = rate == 0 ? 24 : rate == 1 ? 25 : 30;
  return wholeSeconds * 10000000LL + frames * 10000000LL / fps + subframes * 100000LL / fps;
}
