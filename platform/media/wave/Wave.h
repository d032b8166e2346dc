// Multimedia wave devices: numbered output and input devices that play and record queued
// buffers of PCM, with completion reported through a callback function. Backed by ALSA PCM
// devices (the machine's cards and ALSA's "null" device) and a null device of ours; both null
// devices are paced by the monotonic clock.
#pragma once

#include "platform/dmo/MediaObject.h"  // WAVEFORMATEX, WAVE_FORMAT_PCM
#include "platform/win32/Timer.h"        // MMRESULT, MMSYSERR_INVALPARAM
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_media)

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

inline constexpr DWORD WAVE_FORMAT_QUERY = 0x1;
inline constexpr DWORD CALLBACK_FUNCTION = 0x30000;

// Capability bits of dwFormats (16-bit formats only are reported).
inline constexpr DWORD WAVE_FORMAT_1M16 = 0x4, WAVE_FORMAT_1S16 = 0x8;
inline constexpr DWORD WAVE_FORMAT_2M16 = 0x40, WAVE_FORMAT_2S16 = 0x80;
inline constexpr DWORD WAVE_FORMAT_4M16 = 0x400, WAVE_FORMAT_4S16 = 0x800;

inline constexpr DWORD WHDR_DONE = 0x1, WHDR_PREPARED = 0x2, WHDR_INQUEUE = 0x10;
inline constexpr UINT WOM_DONE = 0x3BD, WIM_DATA = 0x3C0;
inline constexpr UINT TIME_SAMPLES = 0x2, TIME_BYTES = 0x4;

struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;

inline constexpr int MAXPNAMELEN = 32;
struct WAVEOUTCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  char szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
  DWORD dwSupport;
};
struct WAVEINCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  char szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
};

struct MMTIME {
  UINT wType;
  union {
    DWORD ms;
    DWORD sample;
    DWORD cb;
  } u;
};

// (device, message, instance, param1 = the header, param2)
using WAVECALLBACK = void (*)(void* device, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsA(UINT_PTR device, WAVEOUTCAPSA* caps, UINT size);
MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT wave, LPWAVEHDR header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT wave, LPWAVEHDR header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT wave, LPWAVEHDR header, UINT size);
MMRESULT waveOutPause(HWAVEOUT wave);
MMRESULT waveOutRestart(HWAVEOUT wave);
MMRESULT waveOutReset(HWAVEOUT wave);
MMRESULT waveOutGetPosition(HWAVEOUT wave, MMTIME* time, UINT size);
MMRESULT waveOutClose(HWAVEOUT wave);

UINT waveInGetNumDevs();
MMRESULT waveInGetDevCapsA(UINT_PTR device, WAVEINCAPSA* caps, UINT size);
MMRESULT waveInOpen(HWAVEIN* in, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags);
MMRESULT waveInPrepareHeader(HWAVEIN wave, LPWAVEHDR header, UINT size);
MMRESULT waveInUnprepareHeader(HWAVEIN wave, LPWAVEHDR header, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN wave, LPWAVEHDR header, UINT size);
MMRESULT waveInStart(HWAVEIN wave);
MMRESULT waveInStop(HWAVEIN wave);
MMRESULT waveInReset(HWAVEIN wave);
MMRESULT waveInGetPosition(HWAVEIN wave, MMTIME* time, UINT size);
MMRESULT waveInClose(HWAVEIN wave);

ZEP_PUBLIC_END(zep_media)
