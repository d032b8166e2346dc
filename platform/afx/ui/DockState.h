// The dock state of a frame's bars, kept in the profile.
#pragma once

#include "platform/afx/ui/ControlBar.h"

// ---- Dock state in the profile ----

class CControlBarInfo {
 public:
  CControlBarInfo() = default;
  virtual ~CControlBarInfo() = default;
  UINT m_nBarID = 0;
  BOOL m_bVisible = FALSE;
  BOOL m_bFloating = FALSE;
  BOOL m_bHorz = FALSE;
  BOOL m_bDockBar = FALSE;
  CPoint m_pointPos;
  UINT m_nMRUWidth = 32767;
  BOOL m_bDocking = FALSE;
  UINT m_uMRUDockID = 0;
  CRect m_rectMRUDockPos;
  DWORD m_dwMRUFloatStyle = 0;
  CPoint m_ptMRUFloatPos;
  CPtrArray m_arrBarID;  // dock bars: the ids of the bars in order, 0 between rows
  CControlBar* m_pBar = nullptr;

  // The sections "<name>-Bar<index>" of the profile.
  // FALSE when nothing was written or read (no bar id, or a damaged count of docked bars).
  virtual BOOL SaveState(LPCTSTR lpszProfileName, int nIndex);
  virtual BOOL LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState);
};

class CDockState : public CObject {
  DECLARE_SERIAL(CDockState)
 public:
  CDockState() = default;
  ~CDockState() override { Clear(); }
  CPtrArray m_arrBarInfo;  // CControlBarInfo*, owned
  // The kind of entry the state keeps (derived states add values of their own).
  virtual CControlBarInfo* NewBarInfo() const { return new CControlBarInfo; }
  // A saved count beyond this is damage: nothing is read.
  static constexpr int kMaxSavedBars = 1024;
  void LoadState(LPCTSTR lpszProfileName);
  void SaveState(LPCTSTR lpszProfileName);
  void Clear();
  CSize GetScreenSize() const { return m_sizeScreen; }
  void SetScreenSize(CSize s) { m_sizeScreen = s; }
  CSize m_sizeScreen;
};

