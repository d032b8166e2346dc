// One track chunk's events of a standard MIDI file, read in order with their delta times
// converted to a target resolution; the remainder of the conversion carries from event to
// event, so no rounding error accumulates. Every length is bounded by the chunk's end.
#pragma once

#include <cstddef>
#include <vector>

#include "main/files/FileManager.h"
#include "main/song/SongEvent.h"

class CMidiChunkParser {
 public:
  // Events of buf[begin, end) whose file counts `division` ticks per quarter, converted to
  // `resolution` ticks per quarter (the song's 960 unless told).
  CMidiChunkParser(const BYTE* buf, size_t begin, size_t end, DWORD division, DWORD resolution = 960)
      : m_buf(buf), m_pos(begin), m_end(end), m_division(division ? division : 1), m_resolution(resolution) {}
  bool AtEnd() const { return m_pos >= m_end; }
  // Reads the next event into `ev` (owning data in `bytes`); false on damaged data. A note on
  // of velocity 0 comes as a note off of velocity 64; the end of track as kind 0.
  bool Next(SongEventData* ev, std::vector<BYTE>* bytes) {
    DWORD delta;
    if (!ReadVarLen(m_buf, m_end, &m_pos, &delta)) return false;
    m_fileTicks += delta;
    const unsigned long long q = m_remainder + static_cast<unsigned long long>(delta) * m_resolution;
    m_time += q / m_division;
    m_remainder = q % m_division;
    if (m_time > 0x7FFFFFFF) return false;  // beyond the song's tick range
    InitSongEventData(ev);
    ev->time = static_cast<int>(m_time);
    if (m_pos >= m_end) return false;
    BYTE b = m_buf[m_pos];
    if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
      ++m_pos;
      BYTE type = 0;
      if (b == 0xFF) {
        if (m_pos >= m_end) return false;
        type = m_buf[m_pos++];
      }
      DWORD len;
      if (!ReadVarLen(m_buf, m_end, &m_pos, &len) || len > m_end - m_pos) return false;
      bytes->clear();
      if (b == 0xFF) bytes->push_back(type);
      bytes->insert(bytes->end(), m_buf + m_pos, m_buf + m_pos + len);
      m_pos += len;
      ev->kind = b == 0xF0 ? EVK_SYSEX : b == 0xF7 ? EVK_SYSEXCONT : EVK_META;
      ev->size = static_cast<DWORD>(bytes->size());
      ev->data = bytes->data();
      if (b == 0xFF && type == 0x2F) ev->kind = 0;  // end of track: no event
      return true;
    }
    if (b >= 0x80) {
      if (b >= 0xF0) return false;
      m_status = b;
      ++m_pos;
    } else if (!m_status) {
      return false;
    }
    const BYTE hi = m_status & 0xF0;
    const int count = hi == 0xC0 || hi == 0xD0 ? 1 : 2;
    if (m_end - m_pos < static_cast<size_t>(count)) return false;
    BYTE d0 = m_buf[m_pos++] & 0x7F;
    BYTE d1 = count == 2 ? m_buf[m_pos++] & 0x7F : 0;
    ev->channel = m_status & 0x0F;
    switch (hi) {
      case 0x80: ev->kind = EVK_NOTEOFF; break;
      case 0x90:
        if (d1 == 0) {
          ev->kind = EVK_NOTEOFF;
          d1 = 64;
        } else {
          ev->kind = EVK_NOTE;
        }
        break;
      case 0xA0: ev->kind = EVK_POLYAT; break;
      case 0xB0: ev->kind = EVK_CONTROL; break;
      case 0xC0: ev->kind = EVK_PROGRAM; break;
      case 0xD0: ev->kind = EVK_CHANAT; break;
      default: ev->kind = EVK_PITCHBEND; break;
    }
    ev->bytes[0] = d0;
    ev->bytes[1] = d1;
    return true;
  }
  size_t Position() const { return m_pos; }
  // The file's own ticks from the chunk's start to the last event read.
  unsigned long long FileTicks() const { return m_fileTicks; }
  // Converts a span of the file's ticks as a run of deltas from a remainder of 0 would.
  unsigned long long Convert(unsigned long long fileTicks) const {
    return fileTicks * m_resolution / m_division;
  }

 private:
  const BYTE* m_buf;
  size_t m_pos;
  size_t m_end;
  unsigned long long m_division;
  unsigned long long m_resolution;
  unsigned long long m_time = 0;
  unsigned long long m_remainder = 0;
  unsigned long long m_fileTicks = 0;
  BYTE m_status = 0;
};
