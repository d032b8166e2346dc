// The 16 x 16 dot picture of a display bitmap message: 48 bytes of 7 dots each (bit 6 leftmost;
// bytes 0-15 columns 0-6, 16-31 columns 7-13, 32-47 columns 14 and 15 in bits 6 and 5), read
// from and written into the bytes a message carries, and the grid the page draws it in.
#pragma once

#include <array>
#include <vector>

#include "platform/win32/Types.h"

namespace entrybank {

class CBitmapPicture {
 public:
  static constexpr int kBytes = 48;
  // Grid geometry in client pixels.
  static constexpr int kLeft = 12, kTop = 24, kCellWidth = 24, kCellHeight = 12, kRight = 396, kBottom = 216;

  // The carried bytes of a message (byte 5 the first picture index, bytes 6 up to the one before
  // the last); false for fewer than 7 bytes, the picture then empty.
  bool Read(const BYTE* message, size_t length);
  // The picture into the message's carried bytes (indices from 48 on stay as they are).
  void Write(BYTE* message, size_t length) const;

  // The cell under a client point, -1 outside the grid; a cell is row * 16 + column.
  static int CellAt(int x, int y);
  static int ByteOf(int cell) { return cell / 16 + 16 * (cell % 16 / 7); }
  static BYTE BitOf(int cell) { return static_cast<BYTE>(0x40 >> (cell % 16 % 7)); }
  bool IsSet(int cell) const { return (m_bytes[ByteOf(cell)] & BitOf(cell)) != 0; }
  void Toggle(int cell) { m_bytes[ByteOf(cell)] ^= BitOf(cell); }
  void SetAll();
  void ClearAll() { m_bytes.fill(0); }
  void ReverseAll();
  // Dots from a text drawn into a bitmap (its bits in order, most significant first): every
  // (bitsPerPixel x planes x width) / 16 bits are one cell, 16 cells a row; a cell is set by the
  // count of zero bits the colour depth asks for. Rows past 15 are ignored.
  void FromBits(const std::vector<BYTE>& bits, int bitsPerPixel, int planes, int width);

  const std::array<BYTE, kBytes>& Bytes() const { return m_bytes; }

 private:
  std::array<BYTE, kBytes> m_bytes{};
};

}  // namespace entrybank
