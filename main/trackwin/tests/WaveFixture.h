// Wave files for the track window's tests: 16-bit PCM, a sine on the first channel and a given
// constant on the second.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zep::trackwin::test {

// With `swell` the sine's level rises and falls twice a second's worth of frames over the file.
inline bool WriteTestWave(const std::string& path, int channels, int rate, int frames, int16_t second = 0,
                          bool swell = false) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto put32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto put16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  const uint32_t data = static_cast<uint32_t>(frames) * static_cast<uint32_t>(channels) * 2;
  std::fwrite("RIFF", 1, 4, f);
  put32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(16);
  put16(1);
  put16(static_cast<uint16_t>(channels));
  put32(static_cast<uint32_t>(rate));
  put32(static_cast<uint32_t>(rate * channels * 2));
  put16(static_cast<uint16_t>(channels * 2));
  put16(16);
  std::fwrite("data", 1, 4, f);
  put32(data);
  std::vector<int16_t> buf;
  buf.reserve(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  for (int i = 0; i < frames; ++i) {
    const double level = swell ? std::fabs(std::sin(i * M_PI / (rate * 4.0))) : 1.0;
    buf.push_back(static_cast<int16_t>(30000 * level * std::sin(i * 2 * M_PI * 441.0 / rate)));
    if (channels == 2) buf.push_back(second);
  }
  std::fwrite(buf.data(), 2, buf.size(), f);
  return std::fclose(f) == 0;
}

}  // namespace zep::trackwin::test
