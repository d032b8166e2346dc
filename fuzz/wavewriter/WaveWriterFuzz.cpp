// Drives the WAVE record writer with arbitrary input: the first bytes choose the format and the
// ring, the rest is a list of operations (push a block of the input's samples, any float bit
// pattern included; flush half the ring; write frames from a block) before closing. The file
// written is read back as a WAVE file.
#include <cstring>
#include <vector>

#include "fuzz/support/InputFile.h"
#include "main/files/WaveFileReader.h"
#include "main/files/WaveRecordWriter.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const UINT rates[] = {11025, 22050, 44100, 48000, 96000, 32000};
  static const UINT widths[] = {8, 16, 24, 32};
  Reader in{data, size};
  const UINT channels = 1 + in.Byte() % 2;
  const UINT rate = rates[in.Byte() % 6];
  const UINT bits = widths[in.Byte() % 4];
  const UINT frames = 1 + in.Word() % 512;
  const UINT ring = 2 + in.Byte() % 15;
  const UINT first = in.Byte() % 4;
  const UINT sources = 1 + in.Byte() % 4;
  static const std::string path = zep::fuzz::SidePath("wavewriter", ".wav");
  WaveRecordWriter writer;
  if (writer.Open(path.c_str(), WAVE_FORMAT_PCM, channels, rate, bits, frames, ring, first) != WAVEWRITE_OK) return 0;
  std::vector<std::vector<float>> buffers(sources, std::vector<float>(frames));
  std::vector<const float*> pointers(sources);
  for (int op = 0; in.More() && op < 256; ++op) {
    switch (in.Byte() % 3) {
      case 0:
        for (UINT c = 0; c < sources; ++c) {
          for (float& sample : buffers[c]) {
            uint32_t raw = static_cast<uint32_t>(in.Word()) << 16 | in.Word();
            std::memcpy(&sample, &raw, sizeof sample);
          }
          pointers[c] = buffers[c].data();
        }
        writer.PushBlock(sources, pointers.data());
        break;
      case 1:
        writer.FlushHalf();
        break;
      default:
        writer.WriteFrames(in.Word() % (frames * ring + 1), in.Byte());
        break;
    }
  }
  writer.Close();
  WaveFileReader reader;
  WaveFormat format{};
  reader.Open(path.c_str(), &format);
  return 0;
}
