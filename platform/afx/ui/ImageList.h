// Image lists.
#pragma once

#include "platform/afx/ui/Gdi.h"

class CImageList {
 public:
  HIMAGELIST m_hImageList = nullptr;
  CImageList() = default;
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const;
  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  // A strip bitmap cut into images cx wide; crMask is the transparent colour.
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL DeleteImageList();
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  int Add(CBitmap* pbmImage, COLORREF crMask);
  int Add(HICON hIcon);
  // Puts the icon in place of image nImage, or appends it for -1; the image's index, -1 on failure.
  int Replace(int nImage, HICON hIcon);
  BOOL Remove(int nImage);
  int GetImageCount() const;
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
  BOOL GetImageSize(int* cx, int* cy) const;
  // An icon of the image, which the caller frees with DestroyIcon; null without one.
  HICON ExtractIcon(int nImage);
};
inline constexpr UINT ILC_COLOR = 0x0, ILC_MASK = 0x1, ILC_COLOR4 = 0x4, ILC_COLOR8 = 0x8, ILC_COLOR24 = 0x18, ILC_COLOR32 = 0x20;
inline constexpr UINT ILD_NORMAL = 0x0, ILD_TRANSPARENT = 0x1;
