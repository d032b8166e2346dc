// COfflineProcessor: renders a time range of a WAVE file through a CDmoEffect into a new WAVE
// file in the source's format, converting and resampling for effects that refuse the source
// format as it is.
#pragma once

#include <cstdint>
#include <string>

#include "framework/audio/WaveFile.h"
#include "platform/dmo/MediaObject.h"

class CDmoEffect;

// One render request: the effect and the source range, filled per audio event.
struct DmoRenderJob {
  CLSID effectClsid{};
  DWORD effectFlags = 0;  // carried along from the engine's effect list
  std::string effectName;
  std::string sourcePath;
  int64_t startTime = 0;  // 100-ns units from the first sample
  int64_t endTime = 0;
  std::string outputPath;
  int32_t auditionMs = 3000;
  int32_t targetRate = 44100;  // the song's audio rate
  int32_t resampleMode = 1;
};

class COfflineProcessor {
 public:
  // What the effect is fed, chosen once per processor.
  enum Path : int { kNone = -1, kNative = 0, kFloat = 1, kPcm16 = 2, kFloatSongRate = 5, kPcm16SongRate = 6 };
  // Tail blocks are collected in frames of this many; an effect that never ends its tail is
  // cut after kTailLimitSeconds.
  static constexpr uint32_t kTailBlock = 512;
  static constexpr uint32_t kTailLimitSeconds = 30;
  // Shown when the output file cannot be created.
  static constexpr UINT kCannotCreateMessage = 4020;

  HRESULT Render(CDmoEffect* effect, const DmoRenderJob* job, BOOL audition);
  HRESULT Negotiate(CDmoEffect* effect, const DmoRenderJob* job);

  int GetPath() const { return m_path; }
  BOOL IsNegotiated() const { return m_negotiated; }

 private:
  HRESULT RenderRange(CDmoEffect& effect, const DmoRenderJob& job, BOOL audition);
  static HRESULT Write(const DmoRenderJob& job, const WaveFormat& format, const BYTE* data, UINT frames);

  BOOL m_negotiated = FALSE;
  int m_path = kNone;
  WAVEFORMATEX m_effectFormat{};
};
