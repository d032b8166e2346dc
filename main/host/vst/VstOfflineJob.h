// Runs a time range of a WAVE file through a prepared VST effect and writes the result as a
// new WAVE file in the source's format.
#pragma once

#include <cstdint>
#include <string>

#include "framework/audio/WaveFile.h"
#include "platform/win32/Types.h"

class CVstEffect;

struct VstOfflineRequest {
  std::string pluginPath;
  std::string unused;
  std::string sourcePath;
  int64_t startTime = 0;  // 100-ns units from the start of the data
  int64_t endTime = 0;
  std::string outputPath;
  int32_t previewLimitMs = 0;
  int32_t sampleRate = 0;
};

namespace zep::vsthost {

// Where the job shows its progress; the main frame's status bar stands behind it in the
// program. Panes: 0 text, 1 progress.
class OfflineProgress {
 public:
  virtual ~OfflineProgress() = default;
  virtual void SetTextId(int pane, UINT stringId) = 0;
  virtual void SetRange(int lower, int upper) = 0;
  virtual void SetPos(int pane, int position) = 0;
  virtual void End() = 0;
};

inline constexpr UINT kExecutingStringId = 3067;  // "Executing"
inline constexpr int32_t kOfflineBlock = 512;

}  // namespace zep::vsthost

class CVstOfflineJob {
 public:
  CVstOfflineJob& SetOwnerPointer(CVstEffect* effect);
  void SetProgress(zep::vsthost::OfflineProgress* progress) { m_progress = progress; }
  HRESULT Run(const VstOfflineRequest& request, BOOL preview);

  // The whole interleaved float buffer through the effect in 512-frame blocks, the effect's
  // delay removed. FALSE when the working buffers cannot be had.
  BOOL ProcessBuffer(float* buffer, int channels, uint32_t frames);
  static HRESULT WriteWave(const char* path, const WaveFormat& format, BOOL converted, const float* buffer,
                           uint32_t frames);

 private:
  CVstEffect* m_effect = nullptr;
  zep::vsthost::OfflineProgress* m_progress = nullptr;
};
