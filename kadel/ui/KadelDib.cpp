/*
 * Keeps one bitmap as three linked parts, header, colour table and bits, and moves it between
 * resource, file and device. Attach and Read first clear the old bitmap, then set the header, let
 * Measure derive the sizes and the table's address from it, place the bits and build a palette.
 * The ownership fields tell Clear what to free, so they must change together with the pointers.
 */
#include "kadel/ui/KadelDib.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kadel/shell/KadelMessage.h"
#include "kadel/ui/KadelUiIds.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/Global.h"

namespace zep::kadel::ui {

IMPLEMENT_SERIAL(CDib, CObject, 0)

namespace {

constexpr UINT kOk = 0;

void Say(const char* text) {
  CString caption;
  caption.LoadString(kIdsCaption);
  zep::kadel::ShowMessage(text, caption, kOk);
}

DWORD ColorsOf(const BITMAPINFOHEADER& h) {
  // A count given in the header wins over the depth: 4 bits with biClrUsed 10 means 10 entries,
  // with 0 it means 16. Depths above 8 without a count have no table.
  if (h.biClrUsed) return h.biClrUsed;
  switch (h.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Bytes of the rows: each padded to 32 bits; 0 when the size does not fit 32 bits.
uint64_t RowBytes(const BITMAPINFOHEADER& h) {
  const uint64_t width = h.biWidth < 0 ? 0 : static_cast<uint64_t>(h.biWidth);
  // A negative height marks a top-down bitmap and counts by its size. It is widened before the
  // sign changes, so the lowest 32-bit value does not overflow.
  const uint64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  // For example, 5 pixels of 24 bits are 120 bits; (120 + 31) / 32 gives 4 words, so 16 bytes a
  // row.
  return (width * h.biBitCount + 31) / 32 * 4 * height;
}

}  // namespace

void CDib::Clear() {
  // 1 is a block from the C heap, 2 a locked global block, 0 someone else's memory. In an attached
  // bitmap the bits lie inside the header's block, so m_ownBits stays 0 and they are not freed a
  // second time.
  if (m_ownHeader == 1) std::free(m_header);
  if (m_ownHeader == 2 && m_memory) {
    ::GlobalUnlock(m_memory);
    ::GlobalFree(m_memory);
  }
  if (m_ownBits) std::free(m_bits);
  if (m_palette) ::DeleteObject(m_palette);
  m_colors = nullptr;
  m_bits = nullptr;
  m_header = nullptr;
  m_memory = nullptr;
  m_ownHeader = m_ownBits = 0;
  m_imageSize = m_colorCount = 0;
  m_palette = nullptr;
}

void CDib::Measure() {
  m_colorCount = ColorsOf(*m_header);
  // A header may leave biSizeImage 0; the size then comes from the padded rows.
  m_imageSize = m_header->biSizeImage ? m_header->biSizeImage : static_cast<DWORD>(RowBytes(*m_header));
  // The table is taken to start 40 bytes into the block, which is why Read accepts no other header
  // size.
  m_colors = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(m_header) + 40);
}

void CDib::MakePalette() {
  if (m_colorCount == 0) return;
  if (m_palette) ::DeleteObject(m_palette);
  // LOGPALETTE already contains one entry, so the block has room for one more than is filled.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + m_colorCount * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(m_colorCount);
  for (DWORD i = 0; i < m_colorCount; ++i)
    lp->palPalEntry[i] = PALETTEENTRY{m_colors[i].rgbRed, m_colors[i].rgbGreen, m_colors[i].rgbBlue, 0};
  m_palette = ::CreatePalette(lp);
}

BOOL CDib::Attach(BITMAPINFOHEADER* header, BOOL own, HGLOBAL memory) {
  Clear();
  m_memory = memory;
  // Owned memory without a handle is released with free, so it must come from malloc or calloc.
  m_ownHeader = !own ? 0 : memory ? 2 : 1;
  m_header = header;
  Measure();
  // In a packed bitmap the bits follow the table directly: with 16 colours they start at 40 + 64 =
  // 104.
  m_bits = reinterpret_cast<BYTE*>(m_colors) + m_colorCount * sizeof(RGBQUAD);
  MakePalette();
  return TRUE;
}

BOOL CDib::AttachResource(UINT id) {
  Clear();
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC found = ::FindResource(module, MAKEINTRESOURCE(id), RT_BITMAP);
  // A locked resource stays the module's memory, so it is attached as not owned and needs no
  // unlock.
  auto* header = found ? static_cast<BITMAPINFOHEADER*>(::LockResource(::LoadResource(module, found))) : nullptr;
  return header ? Attach(header, FALSE, nullptr) : FALSE;
}

CSize CDib::GetSize() const { return m_header ? CSize(m_header->biWidth, m_header->biHeight) : CSize(0, 0); }

BOOL CDib::Draw(CDC* dc, int x, int y, int srcX, int srcY, int width, int height) const {
  if (!m_header) return FALSE;
  ::SetDIBitsToDevice(dc ? dc->GetSafeHdc() : nullptr, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height),
                      srcX, srcY, 0, static_cast<UINT>(m_header->biHeight < 0 ? -m_header->biHeight : m_header->biHeight),
                      m_bits, reinterpret_cast<const BITMAPINFO*>(m_header), DIB_RGB_COLORS);
  return TRUE;
}

BOOL CDib::Read(CFile* file) {
  // The old bitmap goes before anything is checked, so even a null file leaves the object empty.
  Clear();
  if (!file) return FALSE;
  try {
    BITMAPFILEHEADER fh{};
    if (file->Read(&fh, sizeof fh) < sizeof fh) {
      Say("read error 1");
      return FALSE;
    }
    if (fh.bfType != kBitmapFileType) {
      Say("Invalid bitmap file");
      return FALSE;
    }
    // Every part must lie in the file before anything is allocated for it: a header that
    // cannot be a bitmap's is invalid, a file that ends before its parts do could not be read.
    const uint64_t length = file->GetLength();
    BITMAPINFOHEADER ih{};
    // 54 is the 14-byte file header plus the 40-byte info header; bits cannot start earlier.
    if (fh.bfOffBits < 54) {
      Say("Invalid bitmap file");
      return FALSE;
    }
    // The thrown int leads to the common exit below, which clears the object and reports the read
    // error.
    if (fh.bfOffBits > length || file->Read(&ih, sizeof ih) != sizeof ih) throw 1;
    const uint64_t colors = ColorsOf(ih);
    const uint64_t rows = RowBytes(ih);
    const uint64_t image = ih.biSizeImage ? ih.biSizeImage : rows;
    // The table must end before the bits begin: 256 colours need an offset of at least 54 + 1024 =
    // 1078. A stated image size may exceed the rows but not fall short of them, or drawing would
    // read past the buffer.
    const bool valid = ih.biSize == 40 && ih.biWidth > 0 && ih.biHeight != 0 && ih.biPlanes == 1 && ih.biBitCount != 0 &&
                       colors <= 256 && 54 + colors * 4 <= fh.bfOffBits && rows > 0 && rows <= 0xFFFFFFFFu &&
                       image >= rows && image <= 0xFFFFFFFFu;
    if (!valid) {
      Say("Invalid bitmap file");
      return FALSE;
    }
    if (fh.bfOffBits + image > length) throw 1;
    // The block takes everything between the file header and the bits, including a gap after the
    // table, so the next read starts exactly at the bits. Offset 1078 gives 1064 bytes.
    const DWORD headerBytes = fh.bfOffBits - 14;
    m_header = static_cast<BITMAPINFOHEADER*>(std::calloc(1, headerBytes));
    m_ownHeader = 1;
    std::memcpy(m_header, &ih, sizeof ih);
    if (file->Read(reinterpret_cast<BYTE*>(m_header) + 40, headerBytes - 40) != headerBytes - 40) throw 1;
    Measure();
    m_bits = static_cast<BYTE*>(std::malloc(m_imageSize));
    // Ownership is noted before the read, so a short read still lets Clear free the buffer.
    m_ownBits = 1;
    if (file->Read(m_bits, m_imageSize) != m_imageSize) throw 1;
    MakePalette();
    return TRUE;
  } catch (CException* e) {
    e->Delete();
  } catch (int) {
  }
  // Nothing half read is kept to be drawn.
  Clear();
  Say("Read error 1");
  return FALSE;
}

BOOL CDib::Write(CFile* file) {
  if (!file || !m_header) return FALSE;
  try {
    BITMAPFILEHEADER fh{};
    fh.bfType = kBitmapFileType;
    fh.bfSize = 14 + 40 + m_colorCount * 4 + m_imageSize;
    // The bits are written straight after the table, whatever gap the source file had: 16 colours
    // give an offset of 54 + 64 = 118.
    fh.bfOffBits = 54 + m_colorCount * 4;
    file->Write(&fh, sizeof fh);
    // One write covers header and table, which relies on their lying side by side in memory.
    file->Write(m_header, 40 + m_colorCount * 4);
    file->Write(m_bits, m_imageSize);
    return TRUE;
  } catch (CException* e) {
    e->Delete();
  }
  Say("write error");
  return FALSE;
}

void CDib::Serialize(CArchive& ar) {
  // Read and Write go past the archive to its file. The flush first brings the file position in
  // line with what the archive has buffered.
  ar.Flush();
  if (ar.IsLoading()) Read(ar.GetFile());
  else Write(ar.GetFile());
}

}  // namespace zep::kadel::ui
