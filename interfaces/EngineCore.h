// The engine core's MIDI and timing interface (IEngineCore), its input-port option interface
// (IEngineSync) and the records that cross them (the MIDI records are the bridge's, in
// platform/media/midi/EngineRecords.h). Implemented by EngineHub, used by the main
// program's transport.
#pragma once

#include "platform/media/midi/EngineRecords.h"
#include "platform/com/Unknown.h"

// {83A76801-D0ED-11D4-A569-00B0D02DD148}
DEFINE_GUID(CLSID_BrevanoCore, 0x83A76801, 0xD0ED, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0x48);
ZEP_IID(IEngineCore, 0x6F6400E1, 0xD0E5, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0x48);
ZEP_IID(IEngineSync, 0xEDF31220, 0x8C63, 0x11D7, 0x9D, 0x9B, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);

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
