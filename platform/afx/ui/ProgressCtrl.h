// Progress bars.
#pragma once

#include "platform/afx/ui/Gdi.h"

inline constexpr DWORD PBS_SMOOTH = 0x1, PBS_VERTICAL = 0x4;
// The bar's messages, as another thread sends them too.
inline constexpr UINT PBM_SETRANGE = 0x401, PBM_SETPOS = 0x402, PBM_DELTAPOS = 0x403, PBM_SETSTEP = 0x404,
                      PBM_STEPIT = 0x405, PBM_SETRANGE32 = 0x406, PBM_GETRANGE = 0x407, PBM_GETPOS = 0x408;
// PBM_GETRANGE writes through a pointer to this in lParam, so it must stay alive until the message
// returns.
struct PBRANGE {
  int iLow;
  int iHigh;
};

class CProgressCtrl : public CWnd {
 public:
  using CWnd::Create;
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Uses the 32-bit message so that negative bounds keep their sign; packed into PBM_SETRANGE, -1
  // would arrive as 65535.
  void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
  void SetRange32(int nLower, int nUpper);
  void GetRange(int& nLower, int& nUpper) const;
  // Returns the position before the change, as OffsetPos and StepIt do.
  int SetPos(int nPos);
  int GetPos() const;
  int OffsetPos(int nPos);
  int SetStep(int nStep);
  int StepIt();
};

