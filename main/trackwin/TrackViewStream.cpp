/*
 * Converts the track view's parameters to and from a byte stream. The writer appends fields in a
 * fixed order, and the reader takes them back through Reader, checks the height count against the
 * bytes left and fills a local result that reaches the caller only when everything fitted.
 */
#include "main/trackwin/TrackViewStream.h"

#include <algorithm>

#include "main/trackwin/TrkGeometry.h"

namespace zep::trackwin {
namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
struct Reader {
  const uint8_t* p;
  size_t left;
  // Fails without moving on or changing *v when too few bytes are left.
  bool Get(uint32_t* v, int bytes) {
    if (left < static_cast<size_t>(bytes)) return false;
    *v = 0;
    for (int i = 0; i < bytes; ++i) *v |= static_cast<uint32_t>(p[i]) << (8 * i);
    p += bytes;
    left -= static_cast<size_t>(bytes);
    return true;
  }
};
}  // namespace

std::vector<uint8_t> WriteTrackViewParams(const TrackViewParams& p) {
  std::vector<uint8_t> out;
  Put32(out, 1);
  Put32(out, static_cast<uint32_t>(p.currentTrack));
  out.push_back(static_cast<uint8_t>(p.zoom));
  const size_t n = p.heights.size();
  // 300 heights give the bytes 2C 01. A count of exactly 0xFFFF must take the long form, since
  // that value is the marker.
  if (n < 0xFFFF) {
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
  } else {
    out.push_back(0xFF);
    out.push_back(0xFF);
    Put32(out, static_cast<uint32_t>(n));
  }
  for (int h : p.heights) Put32(out, static_cast<uint32_t>(h));
  return out;
}

bool ReadTrackViewParams(const uint8_t* bytes, size_t size, int trackCount, TrackViewParams* out) {
  if (!bytes || !out) return false;
  Reader r{bytes, size};
  uint32_t version = 0, current = 0, zoom = 0, count = 0;
  if (!r.Get(&version, 4) || !r.Get(&current, 4) || !r.Get(&zoom, 1) || !r.Get(&count, 2)) return false;
  if (count == 0xFFFF && !r.Get(&count, 4)) return false;
  // The division comes first because count * 4 can wrap where size_t has 32 bits: 0x40000001 would
  // become 4. It also bounds the reserve below by the bytes really present.
  if (r.left / 4 < count || r.left != static_cast<size_t>(count) * 4) return false;
  TrackViewParams p;
  const int index = static_cast<int32_t>(current);
  p.currentTrack = index >= 0 && index < trackCount ? index : -1;
  p.zoom = zoom == 0 ? kDefaultZoomY : std::min<int>(static_cast<int>(zoom), kMaxRowZoom);
  p.heights.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t h = 0;
    r.Get(&h, 4);
    // The signed cast makes 0xFFFFFFFF -1, which is raised to 10 instead of being cut to the
    // maximum.
    p.heights.push_back(static_cast<int>(std::clamp<int64_t>(static_cast<int32_t>(h), 10, kMaxStoredRowHeight)));
  }
  *out = std::move(p);
  return true;
}

}  // namespace zep::trackwin
