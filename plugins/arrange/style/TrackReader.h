// Reading pattern data (a style file's track, an earlier song file's chunk): every length
// checked against the end, deltas converted to song ticks with the remainder carried.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/Types.h"

namespace arrange {

class TrackReader {
 public:
  TrackReader(const BYTE* data, size_t pos, size_t end, WORD division, int ticksPerQuarter)
      : m_data(data), m_pos(pos), m_end(end), m_division(division), m_tpq(ticksPerQuarter) {}
  bool AtEnd() const { return m_pos >= m_end; }
  size_t Pos() const { return m_pos; }
  bool Quantity(DWORD* out) {
    DWORD v = 0;
    for (int i = 0; i < 4; ++i) {
      if (m_pos >= m_end) return false;
      const BYTE b = m_data[m_pos++];
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80)) {
        *out = v;
        return true;
      }
    }
    return false;
  }
  // A delta converted into song ticks, the remainder carried.
  bool Delta(int64_t* ticks) {
    DWORD d = 0;
    if (!Quantity(&d)) return false;
    const int64_t n = static_cast<int64_t>(d) * m_tpq + m_rest;
    *ticks = n / m_division;
    m_rest = n % m_division;
    return true;
  }
  bool Byte(BYTE* out) {
    if (m_pos >= m_end) return false;
    *out = m_data[m_pos++];
    return true;
  }
  BYTE Peek() const { return m_data[m_pos]; }
  // `n` bytes that must all lie inside the track.
  const BYTE* Take(DWORD n) {
    if (n > m_end - m_pos) return nullptr;
    const BYTE* at = m_data + m_pos;
    m_pos += n;
    return at;
  }

 private:
  const BYTE* m_data;
  size_t m_pos, m_end;
  WORD m_division;
  int m_tpq;
  int64_t m_rest = 0;
};

}  // namespace arrange
