// DCs over a window: CPaintDC (inside WM_PAINT), CClientDC and CWindowDC.
#pragma once

#include "platform/afx/ui/DC.h"

class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  // Filled by BeginPaint in the constructor and handed to EndPaint in the destructor.
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd = nullptr;
};

class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  // Kept so that the destructor releases the DC for the same window it was obtained from.
  HWND m_hWnd = nullptr;
};

class CWindowDC : public CClientDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* pWnd) : CClientDC(pWnd) {}
};

