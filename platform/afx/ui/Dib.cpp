// Device-independent bitmaps drawn into device contexts, logical palettes, and BITMAP
// resources as packed DIBs.
#include "platform/afx/ui/Dib.h"

#include <QImage>
#include <QPainter>

#include <cstring>
#include <map>
#include <vector>
#include <mutex>

#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/afx/ui/internal/GdiRecords.h"

using namespace zep::ui;

namespace {

// The DIB as a top-down true-colour image; null when its layout is not one drawn here.
QImage DibImage(const BITMAPINFO* info, const void* bits) {
  if (!info || !bits) return {};
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const WORD bpp = h.biBitCount;
  // Only uncompressed DIBs of the listed depths pass. A negative height is legal and marks a
  // top-down DIB; the limits are tested before the next statement negates it, so that negation
  // cannot overflow.
  if (h.biSize < 40 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 32768 ||
      h.biHeight > 32768 || h.biHeight < -32768 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
    return {};
  const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const bool bottomUp = h.biHeight > 0;
  // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
  // words, so 32 bytes.
  const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  // biClrUsed of 0 stands for a full table (256 entries at 8 bits), and a larger count than the
  // depth can index is cut to that size.
  const DWORD tableSize = bpp <= 8 ? (h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 1u << bpp) : 1u << bpp) : 0;
  // The table is found through biSize rather than sizeof, so a header longer than 40 bytes still
  // leads to the right place.
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = static_cast<const BYTE*>(bits) + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (bpp >= 24) {
        const BYTE* p = row + static_cast<size_t>(x) * (bpp / 8);
        // The bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
        out[x] = qRgb(p[2], p[1], p[0]);
        continue;
      }
      const int perByte = 8 / bpp;
      const BYTE byte = row[x / perByte];
      // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 gives shift 4 and x = 1
      // gives shift 0.
      const int shift = 8 - bpp * (x % perByte + 1);
      const DWORD index = (byte >> shift) & ((1u << bpp) - 1);
      // An index past the end of a short table gives black instead of reading beyond it.
      const RGBQUAD c = index < tableSize ? table[index] : RGBQUAD{};
      out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
  }
  return image;
}

// A BITMAP resource found once: the embedded file's bytes.
// A bitmap resource found: its file's bytes and the packed DIB after the file header, copied to
// an aligned block (the file's header is 14 bytes, which would leave the DIB's header misaligned).
struct FoundBitmap {
  const unsigned char* data;
  size_t size;
  std::vector<uint32_t> packed;
};
// Guards the map below; FindResource holds it while it looks up and fills an entry.
std::mutex g_found;
// The map is allocated once and not destroyed at exit, so blocks already handed out as resource
// handles stay valid during static destruction too.
std::map<std::pair<const unsigned char*, size_t>, FoundBitmap*>& Found() {
  static auto* found = new std::map<std::pair<const unsigned char*, size_t>, FoundBitmap*>;
  return *found;
}

}  // namespace

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  DcRec* d = Dc(hdc);
  if (!d || usage != DIB_RGB_COLORS || !P(d)) return 0;
  const QImage image = DibImage(info, bits);
  if (image.isNull()) return 0;
  const int height = image.height();
  const bool bottomUp = info->bmiHeader.biHeight > 0;
  // Scan lines outside [startScan, startScan + lines) are not given.
  const int first = static_cast<int>(std::min<UINT>(startScan, static_cast<UINT>(height)));
  const int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(height - first)));
  if (count <= 0) return 0;
  // ySrc counts from the bottom of a bottom-up DIB, while the image is top-down: with height 100,
  // h 20 and ySrc 10 the wanted part starts at row 70.
  const int top = bottomUp ? height - static_cast<int>(h) - ySrc : ySrc;
  QRect src(xSrc, top, static_cast<int>(w), static_cast<int>(h));
  // Of a bottom-up DIB, scan line n is image row height - 1 - n.
  const QRect given = bottomUp ? QRect(0, height - first - count, image.width(), count)
                               : QRect(0, first, image.width(), count);
  src = src.intersected(given);
  // A requested part that misses the given lines draws nothing, yet the lines still count as
  // processed.
  if (src.isEmpty()) return count;
  // What clipping took off the source's left or top moves the destination equally: xSrc = -5
  // becomes source column 0 drawn at xDest + 5.
  const int dx = xDest + (src.x() - xSrc), dy = yDest + (src.y() - top);
  d->painter->setCompositionMode(QPainter::CompositionMode_Source);
  d->painter->drawImage(QPoint(dx, dy), image, src);
  // The painter belongs to the device context and outlives this call, so the blend mode is set to
  // SourceOver again for later drawing.
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return count;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300) return nullptr;
  GdiObj* o = NewObj(GdiKind::Palette);
  for (WORD i = 0; i < palette->palNumEntries; ++i) {
    const PALETTEENTRY& e = palette->palPalEntry[i];
    // Just the three colour bytes are kept; GetPaletteEntries therefore reports peFlags as 0.
    o->colors.push_back(qRgb(e.peRed, e.peGreen, e.peBlue));
  }
  return reinterpret_cast<HPALETTE>(o);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  GdiObj* o = Obj(palette);
  if (!o || o->kind != GdiKind::Palette) return 0;
  const UINT size = static_cast<UINT>(o->colors.size());
  if (!entries) return size;
  UINT n = 0;
  // Stops at the palette's end: with 16 colours, start 10 and count 10, six entries are copied.
  for (; n < count && start + n < size; ++n) {
    const QRgb c = o->colors[start + n];
    entries[n] = PALETTEENTRY{static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c)), 0};
  }
  return n;
}

HRSRC FindResource(HINSTANCE, LPCTSTR name, LPCTSTR type) {
  if (type != RT_BITMAP || !IS_INTRESOURCE(name)) return nullptr;
  const unsigned char* data = nullptr;
  size_t size = 0;
  if (!AfxFindBitmap(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)), &data, &size)) return nullptr;
  BITMAPFILEHEADER file{};
  // Checked before the copy, so the file header can be read and the packed block holds at least a
  // complete info header.
  if (size < sizeof file + sizeof(BITMAPINFOHEADER)) return nullptr;
  std::memcpy(&file, data, sizeof file);
  if (file.bfType != kBitmapFileType) return nullptr;
  std::lock_guard lock(g_found);
  // Keyed by the embedded bytes' address and size: finding the same resource again returns the
  // same handle and makes no second copy.
  FoundBitmap*& found = Found()[{data, size}];
  if (!found) {
    // The size is rounded up to whole words: a 100-byte file leaves 86 bytes, which take 22 words.
    found = new FoundBitmap{data, size, std::vector<uint32_t>((size - sizeof file + 3) / 4)};
    std::memcpy(found->packed.data(), data + sizeof file, size - sizeof file);
  }
  return reinterpret_cast<HRSRC>(found);
}

// FindResource has already made the copy, so the resource handle itself serves as the memory
// handle that LockResource casts back.
HGLOBAL LoadResource(HINSTANCE, HRSRC resource) { return resource; }

LPVOID LockResource(HGLOBAL data) {
  auto* found = static_cast<FoundBitmap*>(data);
  return found ? found->packed.data() : nullptr;
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  auto* found = reinterpret_cast<FoundBitmap*>(resource);
  // The length of the DIB proper, without the file header and without the padding that rounds up
  // the block.
  return found ? static_cast<DWORD>(found->size - sizeof(BITMAPFILEHEADER)) : 0;
}
