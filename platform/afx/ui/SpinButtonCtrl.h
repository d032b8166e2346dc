// Up-down controls.
#pragma once

#include "platform/afx/ui/Gdi.h"

inline constexpr DWORD UDS_WRAP = 0x1, UDS_SETBUDDYINT = 0x2, UDS_ALIGNRIGHT = 0x4,
    UDS_ALIGNLEFT = 0x8, UDS_AUTOBUDDY = 0x10, UDS_ARROWKEYS = 0x20, UDS_HORZ = 0x40,
    UDS_NOTHOUSANDS = 0x80;

// A step of an up-down control: after nSec seconds of holding an arrow, the position moves by nInc.
struct UDACCEL {
  UINT nSec;
  UINT nInc;
};

// An up-down control; with UDS_SETBUDDYINT its position shows in the buddy edit.
class CSpinButtonCtrl : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CSpinButtonCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  CWnd* SetBuddy(CWnd* pWndBuddy);
  CWnd* GetBuddy() const;
  void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
  void SetRange32(int nLower, int nUpper);
  void GetRange32(int& nLower, int& nUpper) const;
  DWORD GetRange() const;
  int SetPos(int nPos);
  int GetPos() const;
  int SetPos32(int nPos) { return SetPos(nPos); }
  // The steps a press moves the position by; an arrow steps by the increment of the entry that
  // starts at 0 seconds (1 when none does). FALSE without entries.
  BOOL SetAccel(int nAccel, const UDACCEL* pAccel);
  int GetPos32(BOOL* = nullptr) const { return GetPos(); }
  // One step up (nDelta > 0) or down as a click: UDN_DELTAPOS, then WM_VSCROLL to the parent.
  void Step(int nDelta);
};

