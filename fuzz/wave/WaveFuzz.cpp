// Feeds arbitrary bytes to every WAVE reader: inspection, playback with resampling and the
// waveform overview.
#include "main/files/WaveFileReader.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/zep-fuzz-wave-" + std::to_string(getpid()) + ".wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  WaveFileReader inspector;
  WaveFormat fmt{};
  inspector.Open(path.c_str(), &fmt);

  static std::vector<BYTE> raw(WaveFileReader::RawScratchBytes(256));
  static std::vector<float> block(WaveFileReader::BlockScratchFloats(256));
  std::vector<float> left(256), right(256);
  float* rings[2] = {left.data(), right.data()};
  WaveFileReader player(48000, 256, 2, 1);
  if (player.ScheduleSegment(path.c_str(), 0, 0, 10000000, 0, 0)) {
    player.AddControlPoint(10, 20, 100);
    for (int i = 0; i < 4 && player.HasQueuedSegments(); ++i)
      player.Render(rings, 2, 0, 256, i * 256, raw.data(), block.data());
  }
  PeakArrays l{}, r{};
  UINT groups = 0;
  WaveFileReader peaks;
  if (peaks.BuildPeaks(path.c_str(), 7, &l, &r, &groups) == S_OK) {
    FreePeakArrays(l);
    FreePeakArrays(r);
  }
  return 0;
}
