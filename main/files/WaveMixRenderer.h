// RenderWaveMix: renders wave-file excerpts placed on one time line into a new WAVE file, 1024
// output frames at a time: each source is read, converted to float, faded over 5 ms at its
// ends, resampled to the output rate and panned to the output's channels.
#pragma once

#include "framework/audio/WaveFile.h"

struct WaveMixItem {
  LPCTSTR sourcePath;
  DWORD spare;
  LONGLONG placement;    // 100 ns: time of the excerpt's first frame on the output time line
  LONGLONG sourceBegin;  // 100 ns: start of the excerpt in the source file
  LONGLONG sourceEnd;    // 100 ns: end of the excerpt in the source file
};

struct WaveMixJob {
  LPCTSTR outputPath;
  BYTE channels;       // 1 or 2
  DWORD sampleRate;    // 11025, 22050, 44100, 48000 or 96000
  BYTE bits;           // 8, 16, 24 or 32
  DWORD floatFlag;     // 1: 32-bit IEEE float samples
  const WaveMixItem* items;
  DWORD itemCount;
  DWORD quality;       // 0..3: 0 and 2 linear, 1 and 3 four-point resampling
};

enum : LONG {
  WAVEMIX_OK = 0,
  WAVEMIX_NOMEMORY = -1,
  WAVEMIX_SOURCEFAILED = -2,
  WAVEMIX_WRITEFAILED = -3,
  WAVEMIX_BADJOB = -4,
};

LONG RenderWaveMix(const WaveMixJob* job);

// Creates or replaces `path` and writes the 44-byte header for `dataBytes` of samples.
BOOL CreateWaveFile(HANDLE* file, LPCTSTR path, DWORD dataBytes, UINT channels, UINT rate,
                    UINT bits, DWORD floatFlag);
