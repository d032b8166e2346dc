// Drawing constants and records, the system colours and metrics, and the drawing functions by
// handle.
#pragma once

#include "platform/afx/ui/Wnd.h"

// ---- Constants ----
inline constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4,
    PS_NULL = 5, PS_INSIDEFRAME = 6;
// BS_NULL and BS_HOLLOW are one value, so a switch can name only one of them.
inline constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2;
inline constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3,
    HS_CROSS = 4, HS_DIAGCROSS = 5;
// Each code less one is a four-bit truth table, indexed by pen bit times two plus screen bit.
// R2_XORPEN is 7, and 6 is binary 0110: set where exactly one of the two is set. R2_COPYPEN gives
// 12, binary 1100, which follows the pen alone.
inline constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9,
    R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15, R2_WHITE = 16;
// Bits 16 to 23 hold the truth table over pattern, source and destination, whose own columns are
// 0xF0, 0xCC and 0xAA. SRCINVERT has 0xCC ^ 0xAA = 0x66, and PATINVERT has 0xF0 ^ 0xAA = 0x5A. An
// operation that ignores the source, such as PATCOPY, needs no source picture.
inline constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
inline constexpr int TRANSPARENT = 1, OPAQUE = 2;
// How StretchBlt shrinks: rows and columns dropped, or averaged (HALFTONE).
inline constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;
inline constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4,
    MM_HIENGLISH = 5, MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
// These are not independent bits: TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE (24)
// contains TA_BOTTOM (8). Mask with the larger value and compare, as in `(a & TA_CENTER) ==
// TA_CENTER`, or centred text passes for right-aligned.
inline constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2,
    TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;
// DT_TOP and DT_LEFT are zero, the defaults when no other alignment is given, so an `&` test for
// them never succeeds.
inline constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2,
    DT_VCENTER = 0x4, DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80, DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000,
    DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000,
    DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000;
inline constexpr UINT ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4;
inline constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
// ERROR is the only zero here. An operation that worked but left nothing answers NULLREGION, so
// emptiness has to be compared for, not tested as false.
inline constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
inline constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400,
    FW_REGULAR = 400, FW_MEDIUM = 500, FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900;
inline constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2,
    SHIFTJIS_CHARSET = 128, OEM_CHARSET = 255;
// Pitch sits in the low bits and family in the high four, so one byte carries both: VARIABLE_PITCH
// | FF_SWISS is 0x22.
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0,
    ANTIALIASED_QUALITY = 4, DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2,
    FF_DONTCARE = 0, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30;
// Brushes, pens and fonts share one run of numbers, so the index alone tells GetStockObject which
// kind to give.
inline constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4, NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7,
    NULL_PEN = 8, OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17,
    DC_BRUSH = 18, DC_PEN = 19;
inline constexpr int HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12,
    PLANES = 14, NUMCOLORS = 24, LOGPIXELSX = 88, LOGPIXELSY = 90, PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113, RASTERCAPS = 38;
inline constexpr UINT BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_RECT = 15;
// The EDGE_ values join one outer and one inner border: EDGE_RAISED is 1 + 4, EDGE_SUNKEN 2 + 8,
// EDGE_ETCHED 2 + 4 and EDGE_BUMP 1 + 8.
inline constexpr UINT BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4,
    BDR_SUNKENINNER = 8, EDGE_RAISED = 5, EDGE_SUNKEN = 10, EDGE_ETCHED = 6, EDGE_BUMP = 9;
// DFCS_BUTTONCHECK is zero, so a check box is recognised by the absence of DFCS_BUTTONPUSH. The
// pushed, checked and inactive states are separate bits added to either.
inline constexpr UINT DFC_BUTTON = 4, DFCS_BUTTONPUSH = 0x10, DFCS_BUTTONCHECK = 0,
    DFCS_PUSHED = 0x200, DFCS_CHECKED = 0x400, DFCS_INACTIVE = 0x100;

// System colours.
inline constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26, COLOR_3DFACE = 15, COLOR_3DSHADOW = 16, COLOR_3DHIGHLIGHT = 20,
    COLOR_3DHILIGHT = 20, COLOR_BTNHILIGHT = 20;
// System metrics.
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3,
    SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8,
    SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13,
    SM_CYCURSOR = 14, SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17,
    SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30,
    SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXDOUBLECLK = 36,
    SM_CYDOUBLECLK = 37, SM_CXEDGE = 45, SM_CYEDGE = 46, SM_CXSMICON = 49, SM_CYSMICON = 50,
    SM_CYSMCAPTION = 51, SM_CXMAXIMIZED = 61, SM_CYMAXIMIZED = 62, SM_CXDRAG = 68,
    SM_CYDRAG = 69, SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79, SM_CMONITORS = 80;

// ---- Records ----
inline constexpr int LF_FACESIZE = 32;
struct LOGFONT {
  // By the Windows convention a negative height asks for the character height, a positive one for
  // the cell height, which includes internal leading.
  LONG lfHeight;
  LONG lfWidth;
  // Angles are in tenths of a degree: 900 is a quarter turn.
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // The terminating null counts, which leaves 31 characters for the name.
  CHAR lfFaceName[LF_FACESIZE];
};
// Five LONGs (20), eight BYTEs and 32 characters make 60. The check fails the build if LONG ever
// became a 64-bit type, which would give 80.
static_assert(sizeof(LOGFONT) == 60);
using LPLOGFONT = LOGFONT*;

// Height is ascent plus descent. External leading is not in it and has to be added for the step
// from one line to the next.
struct TEXTMETRIC {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth,
      tmMaxCharWidth, tmWeight, tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
  BYTE tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
  BYTE tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
};
using LPTEXTMETRIC = TEXTMETRIC*;

struct LOGPEN {
  UINT lopnStyle;
  // A POINT, though only x carries the width.
  POINT lopnWidth;
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Read as an HS_ value when lbStyle is BS_HATCHED.
  ULONG_PTR lbHatch;
};
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // Bytes from one row to the next. Step through rows by this value, since it can exceed the bytes
  // the pixels need.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
// BeginPaint fills this record, and the same record must go to EndPaint to close the painting.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;
struct DOCINFO {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;   // the PDF file to write
  LPCSTR lpszDatatype;
  DWORD fwType;
};

// These decide what counts as inside where a polygon crosses itself: a five-pointed star drawn in
// one stroke has a hole in the middle with ALTERNATE and is solid with WINDING.
inline constexpr int ALTERNATE = 1, WINDING = 2;

// ---- Functions by handle ----
HGDIOBJ GetStockObject(int i);
BOOL DeleteObject(HGDIOBJ h);
// Answers the object that was selected before. Keep it and select it back before deleting the new
// one, which must not be deleted while a device context uses it.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// Pair with ReleaseDC. A context from CreateCompatibleDC is ended with DeleteDC instead.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBRUSH CreateSolidBrush(COLORREF c);
HPEN CreatePen(int style, int width, COLORREF c);
HFONT CreateFontIndirect(const LOGFONT* lf);
int FillRect(HDC hdc, const RECT* r, HBRUSH hbr);
// With DT_CALCRECT the text is measured, not drawn, and the size is written to r, hence the
// non-const pointer. A length of -1 means the text ends at its null.
int DrawText(HDC hdc, LPCSTR text, int n, LPRECT r, UINT format);
BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int n, LPSIZE size);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm);
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop);
// What pv must point to depends on the kind of object: a LOGFONT for a font, a BITMAP for a
// bitmap. c is the size of that buffer in bytes.
int GetObject(HGDIOBJ h, int c, LPVOID pv);
int GetDeviceCaps(HDC hdc, int index);
COLORREF GetSysColor(int nIndex);
// The system owns this brush, so callers do not delete it, unlike one from CreateSolidBrush.
HBRUSH GetSysColorBrush(int nIndex);
int GetSystemMetrics(int nIndex);
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
// pvParam points to a RECT for the first and to a NONCLIENTMETRICS for the second.
inline constexpr UINT SPI_GETWORKAREA = 0x30, SPI_GETNONCLIENTMETRICS = 0x29;
// Multiplies in 64 bits and rounds to the nearest, so the product cannot overflow midway: 10
// points at 96 dots an inch is MulDiv(10, 96, 72), 13.33 rounded to 13. A zero denominator gives
// -1.
int MulDiv(int nNumber, int nNumerator, int nDenominator);
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName);
// The icons of a module already loaded from that file (no file is read): with index -1 and no
// outputs their number, else up to count icons from index; the number given.
UINT ExtractIconEx(LPCSTR lpszFile, int nIconIndex, HICON* phiconLarge, HICON* phiconSmall, UINT nIcons);
// Image `index` of an icon file of several images (a multi-image .ico) read from disk; null when
// the file, the index or the image is not there. The caller destroys it.
HICON LoadIconFromFile(LPCSTR lpszFile, int nIndex);
BOOL DestroyIcon(HICON hIcon);
BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon);
// The number travels in the pointer argument itself. It is not the address of a string and must
// not be read as one.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_ERROR IDI_HAND
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_INFORMATION IDI_ASTERISK
struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
// The two bitmaps put in the record are new ones that belong to the caller, who deletes both.
BOOL GetIconInfo(HICON hIcon, ICONINFO* piconinfo);

// Drawing an image or a text in a state: DST_ kinds, DSS_ states (DSS_DISABLED embosses: the
// shape in the 3-D highlight one pixel right and down, then in the 3-D shadow).
inline constexpr UINT DST_COMPLEX = 0x0, DST_TEXT = 0x1, DST_PREFIXTEXT = 0x2, DST_ICON = 0x3, DST_BITMAP = 0x4;
// States start at 0x10, clear of the DST_ kinds, so both fit in uFlags: a disabled icon is 0x3 |
// 0x20 = 0x23.
inline constexpr UINT DSS_NORMAL = 0x0, DSS_UNION = 0x10, DSS_DISABLED = 0x20, DSS_MONO = 0x80;
using DRAWSTATEPROC = BOOL (*)(HDC hdc, LPARAM lData, WPARAM wData, int cx, int cy);
// lData: the icon (DST_ICON) or the text (DST_TEXT, DST_PREFIXTEXT, wData its length or 0 for
// the whole); cx, cy 0 take the image's or text's own size. Only the icon and text kinds.
BOOL DrawState(HDC hdc, HBRUSH hbr, DRAWSTATEPROC lpOutputFunc, LPARAM lData, WPARAM wData, int x, int y, int cx,
               int cy, UINT uFlags);

// The metrics of the window frames and the fonts of captions, menus, status bars and messages.
struct NONCLIENTMETRICS {
  // Set to sizeof(NONCLIENTMETRICS) before asking for the metrics.
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONT lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONT lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONT lfMenuFont;
  LOGFONT lfStatusFont;
  LOGFONT lfMessageFont;
};
// Ten 4-byte numbers (40) and five LOGFONTs of 60 (300) make 340. A field added or resized breaks
// the build here.
static_assert(sizeof(NONCLIENTMETRICS) == 340);
// Screen pixels of an icon (standard icons are 32 x 32).
SIZE GetIconSize(HICON hIcon);
