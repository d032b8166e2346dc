// Feeds arbitrary bytes to every WAVE reader: inspection, playback with resampling and the
// waveform overview.
#include <vector>

#include "fuzz/support/InputFile.h"
#include "main/files/WaveFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = zep::fuzz::WriteInput("wave", ".wav", data, size);
  if (path.empty()) return 0;

  WaveFileReader inspector;
  WaveFormat fmt{};
  // The result is ignored: playback and peaks get the path themselves, so a file refused here
  // still reaches them.
  inspector.Open(path.c_str(), &fmt);

  // Scratch for 256 frames, the block size given to the player and to Render; static, so allocated
  // once per process.
  static std::vector<BYTE> raw(WaveFileReader::RawScratchBytes(256));
  static std::vector<float> block(WaveFileReader::BlockScratchFloats(256));
  std::vector<float> left(256), right(256);
  float* rings[2] = {left.data(), right.data()};
  WaveFileReader player(48000, 256, 2, 1);
  if (player.ScheduleSegment(path.c_str(), 0, 0, 10000000, 0, 0)) {
    player.AddControlPoint(10, 20, 100);
    // Four blocks at most, at 0, 256, 512 and 768, bound the rendering per input however long the
    // wave is.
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
