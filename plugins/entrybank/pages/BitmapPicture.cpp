/*
 * Keeps a dot picture in step with the bytes of a message, maps client points to cells and turns a
 * drawn bitmap into dots. Read and Write use the same start index and byte range, so writing back
 * an unedited picture leaves the message unchanged.
 */
#include "plugins/entrybank/pages/BitmapPicture.h"

#include <algorithm>

namespace entrybank {

bool CBitmapPicture::Read(const BYTE* message, size_t length) {
  ClearAll();
  if (!message || length < 7) return false;
  const size_t start = message[5];
  for (size_t k = 0; k < length - 7; ++k)
    if (start + k < kBytes) m_bytes[start + k] = message[6 + k];
  return true;
}

void CBitmapPicture::Write(BYTE* message, size_t length) const {
  if (!message || length < 7) return;
  const size_t start = message[5];
  for (size_t k = 0; k < length - 7; ++k)
    if (start + k < kBytes) message[6 + k] = m_bytes[start + k];
}

int CBitmapPicture::CellAt(int x, int y) {
  if (x < kLeft || x >= kRight || y < kTop || y >= kBottom) return -1;
  // The point (40, 50) lies in column 28 / 24 = 1 and row 26 / 12 = 2, which makes cell 33.
  return (y - kTop) / kCellHeight * 16 + (x - kLeft) / kCellWidth;
}

void CBitmapPicture::SetAll() {
  for (int i = 0; i < kBytes; ++i) m_bytes[i] = i < 32 ? 0x7F : 0x60;
}

void CBitmapPicture::ReverseAll() {
  // The mask keeps bits that stand for no dot at zero; from byte 32 on just bits 6 and 5 are dots.
  for (int i = 0; i < kBytes; ++i) m_bytes[i] = static_cast<BYTE>(~m_bytes[i] & (i < 32 ? 0x7F : 0x60));
}

void CBitmapPicture::FromBits(const std::vector<BYTE>& bits, int bitsPerPixel, int planes, int width) {
  ClearAll();
  // At 32 bits, one plane and a width of 128, a cell takes 256 bits, or 8 pixels, and needs 128 /
  // 2 + 8 = 72 zero bits to be set. The lower limit of 1 serves bitmaps with fewer than 16 bits a
  // row.
  const long perCell = std::max(1L, static_cast<long>(bitsPerPixel) * planes * width / 16);
  long threshold;
  if (bitsPerPixel <= 8) threshold = 1;
  else if (bitsPerPixel <= 16) threshold = 8;
  else if (bitsPerPixel <= 24) threshold = 12;
  else threshold = width / 2 + 8;
  const long total = static_cast<long>(bits.size()) * 8;
  for (long cell = 0; (cell + 1) * perCell <= total; ++cell) {
    if (cell / 16 > 15) break;
    long zeros = 0;
    for (long b = cell * perCell; b < (cell + 1) * perCell; ++b)
      if (!(bits[b / 8] & (0x80 >> (b % 8)))) ++zeros;
    if (zeros >= threshold) {
      const int c = static_cast<int>(cell);
      m_bytes[ByteOf(c)] |= BitOf(c);
    }
  }
}

}  // namespace entrybank
