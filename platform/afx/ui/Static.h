// Static controls.
#pragma once

#include "platform/afx/ui/Gdi.h"

// The low five bits (SS_TYPEMASK) hold one type number, to be compared whole: SS_ICON, 0x3,
// contains the bits of SS_CENTER and SS_RIGHT. SS_NOPREFIX and the values after it are flags that
// combine.
inline constexpr DWORD SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3,
    SS_BLACKFRAME = 0x7, SS_LEFTNOWORDWRAP = 0xC, SS_OWNERDRAW = 0xD, SS_BITMAP = 0xE,
    SS_ETCHEDHORZ = 0x10, SS_ETCHEDFRAME = 0x12, SS_TYPEMASK = 0x1F, SS_NOPREFIX = 0x80,
    SS_NOTIFY = 0x100, SS_CENTERIMAGE = 0x200, SS_SUNKEN = 0x1000;

class CStatic : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CStatic)
 public:
  BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP hBitmap);
};

