// The track-parameter view's stream "TrackViewParameters" in the song file: version, current
// track index, row zoom level and the track rows' heights, little-endian, the height count in
// the class library's count format (16 bits, or 0xFFFF and 32 bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep::trackwin {

inline constexpr int kMaxStoredRowHeight = 10000;

struct TrackViewParams {
  int currentTrack = -1;  // index in the song's track list (0 the conductor track), -1 none
  int zoom = 8;
  std::vector<int> heights;
};

std::vector<uint8_t> WriteTrackViewParams(const TrackViewParams& p);

// Reads a stream written by any version. A stream that ends early, or whose count disagrees
// with its length, is refused whole (false, `out` untouched). A readable stream is bounded:
// a zoom outside 1 .. 25 is brought inside (0 gives the default 8), heights inside
// 10 .. kMaxStoredRowHeight, and a track index outside 0 .. trackCount - 1 becomes -1.
bool ReadTrackViewParams(const uint8_t* bytes, size_t size, int trackCount, TrackViewParams* out);

}  // namespace zep::trackwin
