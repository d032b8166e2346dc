// The editors' docking toolbars: a frame whose floating, docking and re-docking are virtual
// steps (CTbBarFrm), a toolbar told after it floated or docked and carrying the kind of its
// floating frame (CTbToolBar), its drag tracker (CTbDockContext) and the floating frame
// (CTbMiniDockFrameWnd).
#pragma once

#include "platform/afx/ui/Frame.h"

class CTbMiniDockFrameWnd : public CMiniDockFrameWnd {
  DECLARE_DYNCREATE(CTbMiniDockFrameWnd)
 public:
  // kind 0: no caption (moved by its frame when the bar is of fixed size); other kinds: a
  // caption with a system menu.
  virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle, int nKind);
  BOOL Create(CWnd* pParent, DWORD dwBarStyle) override { return Create(pParent, dwBarStyle, 1); }
  DWORD m_dwFrameStyle = 0;
};

class CTbToolBar : public CToolBar {
 public:
  explicit CTbToolBar(int nFloatingKind = 1) : m_nFloatingKind(nFloatingKind) {}
  // As EnableDocking, with a CTbDockContext of the bar's floating-frame kind.
  void EnableDockingEx(DWORD dwDockStyle);
  virtual void OnBarFloated() = 0;
  virtual void OnBarDocked() = 0;
  int m_nFloatingKind;
};

class CTbBarFrm : public CFrameWnd {
  DECLARE_DYNCREATE(CTbBarFrm)
 public:
  virtual CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle, int nKind);
  virtual void FloatBar(CControlBar* pBar, CPoint point, DWORD dwStyle);
  virtual void DockBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect);
  virtual void ReDockBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect);
  CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle) override { return CreateFloatingFrame(dwStyle, m_nPendingKind); }

 private:
  int m_nPendingKind = 1;
};

class CTbDockContext : public CDockContext {
 public:
  CTbDockContext(CControlBar* pBar, int nFloatingKind);
  void StartDrag(CPoint pt) override;
  void AdjustOutlines() override;
  void ToggleDocking() override;
  void Move(CPoint pt) override;
  void EndDrag() override;
  // Timers do not fire while a bar is dragged: their messages are dropped.
  BOOL DispatchesDuringDrag(const MSG& msg) override { return msg.message != WM_TIMER; }

  int m_nFloatingKind;
  int m_cxInset = 2, m_cyInset = 2;

 private:
  // The dock site's top-level window or a floating frame of ours is active.
  BOOL SiteIsActive() const;
  CTbBarFrm* Site() const;
};
