// The benchmarks' MIDI file: format 1, 16 tracks, one million notes of 120 ticks at division
// 480, written byte by byte once per process into /tmp.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zep::bench {

inline constexpr int kMillionFileTracks = 16;
// 1,000,000 / 16 is exactly 62,500; a track count that does not divide a million would lose the
// remainder.
inline constexpr int kMillionFileNotesPerTrack = 1000000 / kMillionFileTracks;

inline const std::string& MillionNoteFile() {
  // The static's initialiser runs on the first call only; later calls return the same path without
  // writing again.
  static const std::string path = [] {
    // Most significant byte first, as MIDI chunk lengths require.
    auto put32 = [](std::vector<unsigned char>& b, unsigned v) {
      for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
    };
    const std::string p = "/tmp/zep-bench-midifile-" + std::to_string(getpid()) + ".mid";
    std::vector<unsigned char> b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kMillionFileTracks, 0x01, 0xE0};
    for (int t = 0; t < kMillionFileTracks; ++t) {
      std::vector<unsigned char> trk;
      for (int n = 0; n < kMillionFileNotesPerTrack; ++n) {
        // Keys stay within 36 to 95: n = 10 on track 3 gives 36 + 73 % 60 = 49.
        const unsigned char key = static_cast<unsigned char>(36 + (n * 7 + t) % 60);
        // The track number is the channel nibble, so more than 16 tracks would spill into the
        // status bits.
        trk.insert(trk.end(), {0x00, static_cast<unsigned char>(0x90 | t), key, 100});
        trk.insert(trk.end(), {0x78, static_cast<unsigned char>(0x80 | t), key, 64});
      }
      trk.insert(trk.end(), {0x00, 0xFF, 0x2F, 0x00});
      b.insert(b.end(), {'M', 'T', 'r', 'k'});
      // The length precedes the data, hence the separate track buffer: 62,500 * 8 + 4 = 500,004
      // bytes.
      put32(b, static_cast<unsigned>(trk.size()));
      b.insert(b.end(), trk.begin(), trk.end());
    }
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

}  // namespace zep::bench
