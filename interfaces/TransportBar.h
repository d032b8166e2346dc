// The transport, recording and location bars: the components' interfaces (ITransportBar on the
// component, ITransportPage on its property page) and the main program's (ITransportHost,
// ITransportHost2), with the records that cross them. Components are registered under
// HKEY_LOCAL_MACHINE "Software\VELTRA\MERLUNE\Transport\{clsid}" with the DWORD "Bar Type".
#pragma once

#include "platform/com/Unknown.h"

ZEP_IID(ITransportBar, 0x733A3191, 0x46B0, 0x4C69, 0xB8, 0x1E, 0x72, 0xF8, 0x7C, 0x96, 0x15, 0x6D);
ZEP_IID(ITransportPage, 0x1AADA361, 0xAB44, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5);
ZEP_IID(ITransportHost, 0x03521740, 0xE818, 0x421B, 0xAC, 0xA7, 0x41, 0x86, 0x7B, 0x10, 0xD1, 0x6E);
ZEP_IID(ITransportHost2, 0xAD86C2B2, 0x452A, 0x440E, 0xAD, 0x68, 0x0D, 0xA6, 0x17, 0x16, 0xAE, 0x6A);

inline constexpr char kTransportBarKey[] = "Software\\VELTRA\\MERLUNE\\Transport";
// "Bar Type" values.
inline constexpr DWORD TRANSPORT_BAR = 1, RECORDING_BAR = 2, LOCATION_BAR = 3;

// Host to bar: what changed (1 transport state, 3 sync mode, 4 loop, 5 click, 6 record settings,
// 10 position, 11 transpose, 12 tempo mode, 13 tempo) and its value.
struct TransportBarNotify {
  INT kind;
  INT value;
};

#pragma pack(push, 1)
struct TransportOptions {
  INT syncMode;
  BYTE clickOn;
  INT transpose;
};
#pragma pack(pop)
static_assert(sizeof(TransportOptions) == 9);

struct TransportLoop {
  INT on;
  INT start;
  INT end;
};

struct TransportRecordSettings {
  INT mode;
  INT type;
  INT punchIn;
  INT punchOut;
};

// Measure and beat from 1; the tick within the beat at the song's display resolution.
struct MeasurePosition {
  INT measure;
  INT beat;
  INT tick;
};

struct ITransportBar : public IUnknown {
  STDMETHOD(Connect)(IUnknown* host) = 0;
  STDMETHOD(Disconnect)() = 0;
  STDMETHOD(Notify)(const TransportBarNotify* notify) = 0;
};

struct ITransportPage : public IUnknown {
  STDMETHOD(OnFloated)() = 0;
  STDMETHOD(OnDocked)(DWORD barStyle) = 0;
  STDMETHOD(CalcSize)(DWORD layoutMode, SIZE* size) = 0;
  STDMETHOD(EditField)(INT field) = 0;
  STDMETHOD(SetActiveFrame)(HWND window) = 0;
};

struct ITransportHost : public IUnknown {
  STDMETHOD(SetSyncMode)(INT mode) = 0;
  STDMETHOD(Play)() = 0;
  STDMETHOD(Stop)() = 0;
  STDMETHOD(SetRecord)(INT on) = 0;
  STDMETHOD(Locate)(UINT tick) = 0;
  STDMETHOD(SetLoop)(const TransportLoop* loop) = 0;
  STDMETHOD(SetClick)(INT on) = 0;
  STDMETHOD(SetRecordSettings)(const TransportRecordSettings* settings) = 0;
  STDMETHOD(SetTranspose)(INT semitones) = 0;
  STDMETHOD(UseTempoTrack)() = 0;
  STDMETHOD(ApplyTempoToTrack)() = 0;
  STDMETHOD(SetTempo)(INT tempo) = 0;
  STDMETHOD(SetTempoMode)(INT mode) = 0;
  STDMETHOD(TickToMeasure)(UINT tick, MeasurePosition* out) = 0;
  STDMETHOD(MeasureToTick)(const MeasurePosition* in, UINT* tick) = 0;
  STDMETHOD(TickToMilliseconds)(UINT tick, LONGLONG* ms) = 0;
  STDMETHOD(MillisecondsToTick)(LONGLONG ms, UINT* tick) = 0;
  STDMETHOD(GetMeasureBeats)(INT measure, INT* beats) = 0;
  STDMETHOD(GetTimeBase)(INT* out) = 0;
  STDMETHOD(GetTransportOptions)(TransportOptions* out) = 0;
  STDMETHOD(GetSongEnd)(UINT* out) = 0;
  STDMETHOD(GetTempo)(UINT* tempo, INT* mode) = 0;
  STDMETHOD(GetLoop)(TransportLoop* out) = 0;
  STDMETHOD(GetPosition)(UINT* out) = 0;
  STDMETHOD(GetRecordSettings)(TransportRecordSettings* out) = 0;
  STDMETHOD(BeginBarDrag)(INT x, INT y) = 0;
};

struct ITransportHost2 : public IUnknown {
  STDMETHOD(ReturnToLastLocation)() = 0;
};
