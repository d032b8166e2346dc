// GDI objects: CGdiObject and its pens, brushes, fonts, bitmaps and regions.
#pragma once

#include "platform/afx/ui/GdiTypes.h"

// ---- GDI objects ----
class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
 public:
  // This handle is the whole state of the object: the derived pens, brushes, fonts, bitmaps and
  // regions add no data, only typed calls around it. It is null until something is created or
  // attached.
  HGDIOBJ m_hObject = nullptr;
  CGdiObject() = default;
  ~CGdiObject() override;
  HGDIOBJ GetSafeHandle() const;
  // The implicit conversion lets a wrapper be passed straight to the functions by handle, such as
  // SelectObject.
  operator HGDIOBJ() const { return GetSafeHandle(); }
  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();
  // Inside this class and its children the name hides the global DeleteObject, so reaching that
  // one takes a leading `::`. GetObject and the Create names shared with global functions behave
  // the same way.
  BOOL DeleteObject();
  BOOL CreateStockObject(int nIndex);
  int GetObject(int nCount, LPVOID lpObject) const;
  BOOL UnrealizeObject() { return TRUE; }
  // The result is typed as the base. Each derived FromHandle casts it down without testing the
  // kind of the handle, so a caller must pass a handle of the matching kind.
  static CGdiObject* FromHandle(HGDIOBJ h);
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() = default;
  // A constructor has no result, so the BOOL of CreatePen is dropped here. Test GetSafeHandle
  // afterwards, or use the default constructor and call CreatePen where failure matters.
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  BOOL CreatePenIndirect(const LOGPEN* lpLogPen);
  int GetLogPen(LOGPEN* pLogPen) const;
  operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }
  static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() = default;
  // Explicit because COLORREF is a plain integer, which could otherwise turn into a brush
  // unnoticed in a call.
  explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
  // The hatch style (HS_ values) comes first and the colour second. Both are integers, so swapped
  // arguments still compile.
  CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
  BOOL CreateSolidBrush(COLORREF crColor);
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
  BOOL CreateSysColorBrush(int nIndex);
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
  int GetLogBrush(LOGBRUSH* pLogBrush) const;
  operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }
  static CBrush* FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
};

// No constructor creates the font: declare the object, then call one of the Create methods and
// check its BOOL.
class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
  // The arguments follow the order of the LOGFONT fields, from height to face name.
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                  BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                  BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                  LPCTSTR lpszFacename);
  // nPointSize in tenths of a point, at the screen's resolution.
  BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, class CDC* pDC = nullptr);
  int GetLogFont(LOGFONT* pLogFont) const;
  operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }
  static CFont* FromHandle(HFONT h) { return static_cast<CFont*>(CGdiObject::FromHandle(h)); }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
  BOOL LoadBitmap(UINT nIDResource);
  // A literal 0 fits this overload and the UINT one equally well and does not compile without a
  // cast.
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  // A bitmap from an image file's bytes (BMP, PNG).
  BOOL LoadFromMemory(const void* data, size_t size);
  int GetBitmap(BITMAP* pBitMap) const;
  CSize GetBitmapDimension() const;
  // dwCount is in bytes, not pixels: at four bytes a pixel, a 10 by 5 bitmap needs 200.
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;  // 32-bit BGRA rows, top first
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
  COLORREF GetPixel(int x, int y) const;
  operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }
  static CBitmap* FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(LPCRECT lpRect);
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
  BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode);
  BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
  // The combination goes into this region. The answer is a region kind, not a BOOL: an empty
  // result is NULLREGION, which is nonzero.
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
  int CopyRgn(const CRgn* pRgnSrc);
  BOOL EqualRgn(const CRgn* pRgn) const;
  int OffsetRgn(int x, int y);
  int GetRgnBox(LPRECT lpRect) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
  BOOL RectInRegion(LPCRECT lpRect) const;
  void SetRectRgn(int x1, int y1, int x2, int y2);
  operator HRGN() const { return static_cast<HRGN>(GetSafeHandle()); }
  static CRgn* FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
};
