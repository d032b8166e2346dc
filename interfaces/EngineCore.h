// The engine core's MIDI and timing interface (IEngineCore), its input-port option interface
// (IEngineSync) and the records that cross them. Implemented by EngineHub, used by the main
// program's transport.
#pragma once

#include "interfaces/Units.h"
#include "platform/com/Unknown.h"

// {83A76801-D0ED-11D4-A569-00B0D02DD148}
DEFINE_GUID(CLSID_BrevanoCore, 0x83A76801, 0xD0ED, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0x48);
ZEP_IID(IEngineCore, 0x6F6400E1, 0xD0E5, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0x48);
ZEP_IID(IEngineSync, 0xEDF31220, 0x8C63, 0x11D7, 0x9D, 0x9B, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);

// Engine transport state meaning "the clock is running" (bit 31 is ignored by readers).
inline constexpr INT ENGINE_STATE_RUNNING = 17;

// A song position: kind, tick and time in 100-ns units.
struct PositionRecord {
  INT kind;
  zep::Tick tick;
  zep::Time100ns time;
};
static_assert(sizeof(PositionRecord) == 16);

// MIDI buffer geometry: three output pairs (selectors 0..2), output SysEx buffer size, the input
// pair (selector 3) and the input SysEx buffer size.
struct MidiBufferSettings {
  INT outPair[3][2];
  INT sysExOutSize;
  INT inPair[2];
  INT sysExInSize;
};
static_assert(sizeof(MidiBufferSettings) == 40);

// Synchronisation settings: six words, each routed to one bridge setting.
struct SyncSettings {
  INT words[6];
};
static_assert(sizeof(SyncSettings) == 24);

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

struct IEngineCore : public IUnknown {
  STDMETHOD(GetMidiOutCount)(INT* count) = 0;
  STDMETHOD(GetMidiOutName)(UINT index, LPWSTR* name) = 0;  // caller frees with CoTaskMemFree
  STDMETHOD(GetMidiInCount)(INT* count) = 0;
  STDMETHOD(GetMidiInName)(UINT index, LPWSTR* name) = 0;
  STDMETHOD(SetMidiOutPortCount)(INT count) = 0;
  STDMETHOD(OpenMidiOut)(INT index) = 0;
  STDMETHOD(CloseMidiOut)(INT index) = 0;
  STDMETHOD(SetMidiInPortCount)(INT count) = 0;
  STDMETHOD(OpenMidiIn)(INT index) = 0;
  STDMETHOD(CloseMidiIn)(INT index) = 0;
  STDMETHOD(GetMidiBufferSettings)(MidiBufferSettings* settings) = 0;
  STDMETHOD(SetMidiBufferSettings)(const MidiBufferSettings* settings) = 0;
  STDMETHOD(SetSysExOutput)(INT bufferSize, INT interval) = 0;
  STDMETHOD(SetSysExInputBuffer)(INT bufferSize) = 0;
  STDMETHOD(SetTimebase)(INT ticksPerQuarter) = 0;
  STDMETHOD(SetClientParameter)(INT id, INT value) = 0;
  STDMETHOD(ResetClient)() = 0;
  STDMETHOD(GetTransportState)(INT* state) = 0;
  STDMETHOD(TransportCommand)(INT mode, INT value) = 0;
  STDMETHOD(GetPosition0)(PositionRecord* position) = 0;
  STDMETHOD(SetPosition)(const PositionRecord* position) = 0;
  STDMETHOD(GetPosition1)(PositionRecord* position) = 0;
  STDMETHOD(GetPosition2)(PositionRecord* position) = 0;
  STDMETHOD(GetTempo)(INT* microsecondsPerQuarter) = 0;
  STDMETHOD(SetTempo)(INT microsecondsPerQuarter) = 0;
  STDMETHOD(SetClockMode)(INT mode) = 0;
  STDMETHOD(SetSyncSettings)(const SyncSettings* settings) = 0;
  STDMETHOD(GetThruSettings)(void* record) = 0;
  STDMETHOD(SetThruSettings)(const void* record) = 0;
  STDMETHOD(GetNextInputEvent)(MidiEventRecord* record) = 0;
  STDMETHOD(RemoveInputEvent)() = 0;
  STDMETHOD(QueueLongEvent)(MidiEventRecord* record) = 0;
  STDMETHOD(QueueShortEvent)(MidiEventRecord* record) = 0;
  STDMETHOD(PrepareOutput)() = 0;
  STDMETHOD(SendLongEvent)(MidiEventRecord* record) = 0;
  STDMETHOD(SendShortEvent)(MidiEventRecord* record) = 0;
  STDMETHOD(PrepareOutputAlt)() = 0;
  STDMETHOD(SetPortTable)(INT count, const void* entries) = 0;
  STDMETHOD(SetClickState)(INT index, INT state) = 0;
  STDMETHOD(SetOutputOption)(INT a, INT b) = 0;
  STDMETHOD(SetMasterTranspose)(INT semitones) = 0;
};

struct IEngineSync : public IUnknown {
  STDMETHOD(SetInputPortOption)(INT reserved, INT port, INT value) = 0;
};
