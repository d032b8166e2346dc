// Device-independent bitmaps: the file and info headers, colour tables, drawing a DIB's bits
// into a device context (true colour: indexed pixels take their table's colours), logical
// palettes, and BITMAP resources as packed DIBs (info header, colour table and bits in one
// block) through FindResource / LoadResource / LockResource.
#pragma once

#include "platform/afx/ui/GdiTypes.h"

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr WORD kBitmapFileType = 0x4D42;  // "BM"

// Draws `lines` scan lines from `startScan` of the DIB (1, 4, 8, 24 or 32 bits, uncompressed,
// bottom-up or top-down): the part from (xSrc, ySrc), the source's lower left for a bottom-up
// DIB, at (xDest, yDest). The number of lines drawn; 0 when nothing could be.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

#define RT_BITMAP MAKEINTRESOURCE(2)

HPALETTE CreatePalette(const LOGPALETTE* palette);
// Entries from `start`; the number copied (the palette's size with a null `entries`).
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

// A BITMAP resource of the current resource lookups (RT_BITMAP only); the locked block is the
// packed DIB behind the file's 14-byte header, alive as long as the module's resources.
HRSRC FindResource(HINSTANCE module, LPCTSTR name, LPCTSTR type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);
