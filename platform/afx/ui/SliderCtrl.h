// Slider (track bar) controls.
#pragma once

#include "platform/afx/ui/Gdi.h"

// Style bits and the class for a slider control, whose state is held by the Qt widget and not by
// the class. TBS_HORZ is zero, so a slider is horizontal when TBS_VERT is absent.
inline constexpr DWORD TBS_HORZ = 0x0, TBS_AUTOTICKS = 0x1, TBS_VERT = 0x2, TBS_TOP = 0x4,
    TBS_BOTH = 0x8, TBS_NOTICKS = 0x10;

class CSliderCtrl : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetPos() const;
  void SetPos(int nPos);
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  void GetRange(int& nMin, int& nMax) const;
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
  void SetTicFreq(int nFreq);
  // Returns the previous size, as SetLineSize does, so that a caller can restore it.
  int SetPageSize(int nSize);
  int SetLineSize(int nSize);
};

