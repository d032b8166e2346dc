// Progress bars.
#pragma once

#include "platform/afx/ui/Gdi.h"

inline constexpr DWORD PBS_SMOOTH = 0x1, PBS_VERTICAL = 0x4;

class CProgressCtrl : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
  void SetRange32(int nLower, int nUpper);
  void GetRange(int& nLower, int& nUpper) const;
  int SetPos(int nPos);
  int GetPos() const;
  int OffsetPos(int nPos);
  int SetStep(int nStep);
  int StepIt();
};

