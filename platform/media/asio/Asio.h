// The audio driver host interface: a driver is a COM object that the host creates in process,
// asking for the driver's own class identifier as the interface, and then drives through these
// operations. Buffers are double halves per channel; the driver calls the host back per half.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_media)

using AsioResult = LONG;
inline constexpr AsioResult kAsioOk = 0;
inline constexpr AsioResult kAsioFutureOk = 0x3F4847A0;  // success of a future selector
inline constexpr AsioResult kAsioNotPresent = -1000;
inline constexpr AsioResult kAsioFailure = -999;
inline constexpr AsioResult kAsioInvalidParameter = -998;
inline constexpr AsioResult kAsioInvalidMode = -997;

// Future selectors used by the host.
inline constexpr LONG kAsioCanInputMonitor = 9;
inline constexpr LONG kAsioSetInputMonitor = 3;

// Host message selectors.
enum AsioMessage : LONG {
  kAsioSelectorSupported = 1,
  kAsioEngineVersion = 2,
  kAsioResetRequest = 3,
  kAsioBufferSizeChange = 4,
  kAsioResyncRequest = 5,
  kAsioLatenciesChanged = 6,
  kAsioSupportsTimeInfo = 7,
  kAsioSupportsTimeCode = 8,
};

struct AsioClockSource {
  LONG index;
  LONG channel;
  LONG group;
  BOOL isCurrent;
  char name[32];
};
static_assert(sizeof(AsioClockSource) == 48);

struct AsioChannelInfo {
  LONG channel;
  BOOL isInput;
  BOOL isActive;
  LONG group;
  LONG type;  // sample type (engine/Conversion.h lists the little-endian ones)
  char name[32];
};

// One active channel's double buffer; the driver fills the two pointers.
struct AsioBufferInfo {
  BOOL isInput;
  LONG channel;
  void* buffers[2];
};

inline constexpr DWORD kAsioSystemTimeValid = 0x1;
inline constexpr DWORD kAsioSamplePositionValid = 0x2;

struct AsioTimeInfo {
  double speed;
  LONGLONG systemTimeNs;    // monotonic time of the half's start
  LONGLONG samplePosition;  // frames since start
  double sampleRate;
  DWORD flags;
};
struct AsioTime {
  AsioTimeInfo timeInfo;
};

struct AsioCallbacks {
  void (*bufferSwitch)(LONG index, BOOL direct);
  void (*sampleRateChanged)(double rate);
  LONG (*message)(LONG selector, LONG value, void* data, double* opt);
  AsioTime* (*bufferSwitchTimeInfo)(AsioTime* time, LONG index, BOOL direct);
};

struct IAsio : public IUnknown {
  STDMETHOD_(BOOL, Init)(void* systemReference) = 0;
  STDMETHOD_(AsioResult, Start)() = 0;
  STDMETHOD_(AsioResult, Stop)() = 0;
  STDMETHOD_(AsioResult, GetChannels)(LONG* inputs, LONG* outputs) = 0;
  STDMETHOD_(AsioResult, GetLatencies)(LONG* input, LONG* output) = 0;
  STDMETHOD_(AsioResult, GetBufferSize)(LONG* minimum, LONG* maximum, LONG* preferred, LONG* granularity) = 0;
  STDMETHOD_(AsioResult, CanSampleRate)(double rate) = 0;
  STDMETHOD_(AsioResult, GetSampleRate)(double* rate) = 0;
  STDMETHOD_(AsioResult, SetSampleRate)(double rate) = 0;
  // count is the room on entry and the number of sources on return.
  STDMETHOD_(AsioResult, GetClockSources)(AsioClockSource* sources, LONG* count) = 0;
  STDMETHOD_(AsioResult, SetClockSource)(LONG index) = 0;
  STDMETHOD_(AsioResult, GetSamplePosition)(LONGLONG* position, LONGLONG* systemTimeNs) = 0;
  STDMETHOD_(AsioResult, GetChannelInfo)(AsioChannelInfo* info) = 0;
  STDMETHOD_(AsioResult, CreateBuffers)(AsioBufferInfo* infos, LONG count, LONG bufferSize,
                                       const AsioCallbacks* callbacks) = 0;
  STDMETHOD_(AsioResult, DisposeBuffers)() = 0;
  STDMETHOD_(AsioResult, ControlPanel)() = 0;
  STDMETHOD_(AsioResult, Future)(LONG selector, void* option) = 0;
  STDMETHOD_(AsioResult, OutputReady)() = 0;
};

// The drivers that ship with the system.
// {6A3C1E41-5B2D-4F0E-9C61-7D2B8E4A1F01}
DEFINE_GUID(CLSID_NullAsioDriver, 0x6A3C1E41, 0x5B2D, 0x4F0E, 0x9C, 0x61, 0x7D, 0x2B, 0x8E, 0x4A, 0x1F, 0x01);
// {6A3C1E42-5B2D-4F0E-9C61-7D2B8E4A1F01}
DEFINE_GUID(CLSID_JackAsioDriver, 0x6A3C1E42, 0x5B2D, 0x4F0E, 0x9C, 0x61, 0x7D, 0x2B, 0x8E, 0x4A, 0x1F, 0x01);
inline constexpr const char* kNullAsioName = "Null Audio Driver";
inline constexpr const char* kJackAsioName = "JACK Audio Driver";

ZEP_PUBLIC_END(zep_media)
