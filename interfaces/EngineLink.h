// The engine core's audio interface (IEngineLink), the host callback it drives
// (IEngineCallback) and their records. Window values and pointer arguments are pointer-sized.
#pragma once

#include "platform/com/Unknown.h"

ZEP_IID(IEngineLink, 0xF13AC060, 0x01B7, 0x11D5, 0x91, 0x62, 0x00, 0xE0, 0x29, 0x75, 0x91, 0xA6);
ZEP_IID(IEngineCallback, 0xEA22DEC1, 0xE8B7, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0x48);

// Device kinds of the list operations.
enum EngineDeviceKind : INT {
  ENGINE_KIND_ASIO = 0,
  ENGINE_KIND_WAVE_IN = 1,
  ENGINE_KIND_WAVE_OUT = 2,
  ENGINE_KIND_WAVE_OUT2 = 4,
  ENGINE_KIND_KS_IN = 5,
  ENGINE_KIND_KS_OUT = 6,
};

// Stream modes.
enum EngineStreamMode : INT {
  ENGINE_MODE_ASIO = 0,
  ENGINE_MODE_WAVE = 1,
  ENGINE_MODE_KS = 2,
};

// The audio clock as published: last update time (ms), nominal rate, estimated rate (Hz) and
// the smoothed offset of sample time against wall time (ms).
struct ClockRecord {
  DWORD time;
  DWORD nominalRate;
  DWORD rate;
  LONG offset;
};
static_assert(sizeof(ClockRecord) == 16);

// One host channel; the name (the device name) starts at byte 12.
struct ChannelInfo {
  INT state;  // 0 active, 1 inactive driver channel, 2 extra channel beyond the device's own
  INT index;
  INT channelCount;
  char name[4];
};
inline constexpr INT kChannelInfoHeader = 16;

// One listed effect; the name starts at byte 20.
struct EffectInfo {
  CLSID clsid;
  DWORD flags;  // 0x80000000 own effect, 0x1 mono, 0x8 stereo
  char name[4];
};
static_assert(sizeof(EffectInfo) == 24);
inline constexpr DWORD EFFECT_OWN = 0x80000000u;
inline constexpr DWORD EFFECT_MONO = 0x1;
inline constexpr DWORD EFFECT_STEREO = 0x8;

// Active-channel choice of a driver: per direction a word count and a bit array.
struct ActiveChannelMask {
  INT inputWords;
  INT outputWords;
  const DWORD* inputBits;
  const DWORD* outputBits;
};

// Clock-source name request of the driver family's command 3.
struct ClockSourceNameRequest {
  INT index;
  char* buffer;
  INT size;  // without a buffer, receives the name length + 1
};

// The three words an open returns: input latency, output latency and buffer size in frames.
struct StreamOpenResult {
  INT inputLatency;
  INT outputLatency;
  INT bufferFrames;
};

struct IEngineCallback : public IUnknown {
  STDMETHOD(GetMainWindow)(HWND* window) = 0;
  // One buffer: fill out[0..outCount) from in[0..inCount). A failure silences the outputs.
  STDMETHOD(ProcessBuffer)(INT timeMs, INT inCount, void** rawIn, float** in, INT outCount,
                           float** out, INT ticksPerMs, INT loadPercent) = 0;
  // kind 1 code 0: first dropout of the stream; kind 0: a driver message (code, value).
  STDMETHOD(Notify)(INT kind, INT code, INT value) = 0;
};

struct IEngineLink : public IUnknown {
  STDMETHOD(EnumerateDevices)(INT kind, INT* count) = 0;
  STDMETHOD(GetDeviceName)(INT kind, INT index, char* buffer, INT size, INT* needed) = 0;
  STDMETHOD(GetDeviceFormats)(HWND window, INT kind, INT index, INT channels, void* out) = 0;
  STDMETHOD(SelectDevice)(INT kind, INT index, INT channels) = 0;
  STDMETHOD(SetMode)(INT mode, INT format) = 0;
  STDMETHOD(DeviceCommand)(INT mode, INT command, INT_PTR a, INT_PTR b) = 0;
  STDMETHOD(SetCallback)(IUnknown* host) = 0;
  STDMETHOD(ReleaseCallback)() = 0;
  STDMETHOD(SetSampleRate)(INT hz) = 0;
  STDMETHOD(GetChannelCounts)(INT* in, INT* out) = 0;
  STDMETHOD(GetChannelInfo)(INT isInput, INT index, ChannelInfo* info, INT size, INT* needed) = 0;
  STDMETHOD(GetChannelFormat)(INT index, INT out[2]) = 0;
  STDMETHOD(Open)(INT out[3]) = 0;
  STDMETHOD(Close)() = 0;
  STDMETHOD(Start)() = 0;
  STDMETHOD(Stop)() = 0;
  STDMETHOD(SetInputMonitor)(void* record) = 0;
  // Kinds 1 and 4 carry their value in a itself.
  STDMETHOD(GetInfo)(INT kind, INT* a, INT* b) = 0;
  STDMETHOD(OnDeviceChange)(INT event, const void* header, INT* result) = 0;
  STDMETHOD(SetClockInterval)(INT ms) = 0;
  STDMETHOD(GetClockInterval)(INT* ms) = 0;
  STDMETHOD(SetClockEvent)(HANDLE event) = 0;
  STDMETHOD(GetClockRecord)(ClockRecord* record) = 0;
  STDMETHOD(EnumerateEffects)(INT* count) = 0;
  STDMETHOD(GetEffectInfo)(INT index, void* out, INT size, INT* needed) = 0;
  STDMETHOD(FreeEffects)() = 0;
};
