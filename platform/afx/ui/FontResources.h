// Font files a module adds for itself, and the measured outline box of one glyph of the font
// selected into a device context.
#pragma once

#include "platform/afx/ui/GdiTypes.h"

// Added for this process only (FR_PRIVATE) or also hidden from font lists (FR_NOT_ENUM); a
// font created afterwards with the file's face name gets that face, never a substitute.
inline constexpr DWORD FR_PRIVATE = 0x10, FR_NOT_ENUM = 0x20;
// The number of faces the file added (0 when it holds none or cannot be read).
int AddFontResourceEx(LPCSTR file, DWORD flags, void* reserved);
BOOL RemoveFontResourceEx(LPCSTR file, DWORD flags, void* reserved);

// The font families the process can create, private ones included, sorted by name: every one
// when the face name of `match` is empty, else those of that name (case ignored). The callback
// gets each family's record (the face name, weight 400, no height, the character set of
// `match`) and no text metrics; returning 0 stops the walk. The last value the callback
// returned, 1 when it was never called.
using FONTENUMPROC = int (*)(const LOGFONT* font, const void* metrics, DWORD type, LPARAM data);
int EnumFontFamiliesEx(HDC dc, const LOGFONT* match, FONTENUMPROC proc, LPARAM data, DWORD flags);

// Creation requests of outline fonts; the layer takes every font as an outline font.
inline constexpr BYTE OUT_STRING_PRECIS = 1, OUT_STROKE_PRECIS = 3, OUT_TT_PRECIS = 4, CLIP_STROKE_PRECIS = 2,
                      DRAFT_QUALITY = 1, PROOF_QUALITY = 2;

inline constexpr UINT GGO_METRICS = 0, GGO_BITMAP = 1, GGO_NATIVE = 2;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFF;

struct FIXED {
  WORD fract;
  SHORT value;
};
struct MAT2 {
  FIXED eM11, eM12, eM21, eM22;
};
// The black box (the smallest rectangle of ink), the origin's offset to its top-left corner
// (x to the right, y upwards from the baseline) and the advance.
struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  SHORT gmCellIncX;
  SHORT gmCellIncY;
};

// GGO_METRICS fills the metrics and answers 0; GGO_BITMAP and GGO_NATIVE fill them too and
// answer the size a buffer would need (no buffer is written). The character is a byte in the
// font's character set (a symbol font's byte is its own code). GDI_ERROR when the DC holds no
// font that maps the character. Only the identity transformation is taken.
DWORD GetGlyphOutline(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer, const MAT2* mat);
