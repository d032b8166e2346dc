// The editors' docking toolbars: a frame whose floating, docking and re-docking are virtual
// steps (CTbBarFrm), a toolbar told after it floated or docked and carrying the kind of its
// floating frame (CTbToolBar), its drag tracker (CTbDockContext) and the floating frame
// (CTbMiniDockFrameWnd); the frame's bar layout in the profile (CTbDockState), which brings
// the framework's toolbars back floating in frames of their own kind.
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

// A dock-state entry with what the framework's floating frames need: whether the bar it
// stands for (for a dock bar, its first docked bar) is a framework toolbar, and whether that
// toolbar floats with a caption (a kind not 0). Both are kept as "IsTbToolBar" and
// "HasCaption" beside the entry's other values.
class CTbControlBarInfo : public CControlBarInfo {
 public:
  BOOL SaveState(LPCTSTR lpszProfileName, int nIndex) override;
  BOOL LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState) override;
  BYTE m_bIsTbToolBar = 0;
  BYTE m_bHasCaption = 0;
};

class CTbDockState : public CDockState {
  DECLARE_SERIAL(CTbDockState)
 public:
  CControlBarInfo* NewBarInfo() const override { return new CTbControlBarInfo; }
};

class CTbBarFrm : public CFrameWnd {
  DECLARE_DYNCREATE(CTbBarFrm)
 public:
  virtual CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle, int nKind);
  virtual void FloatBar(CControlBar* pBar, CPoint point, DWORD dwStyle);
  virtual void DockBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect);
  virtual void ReDockBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect);
  CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle) override { return CreateFloatingFrame(dwStyle, m_nPendingKind); }

  // The bars' layout under the profile name ("<name>-Summary", "<name>-Bar<n>"). A stored
  // layout that is damaged or names bars in places they cannot take is not applied: the bars
  // stay where they are.
  void LoadBarState(LPCTSTR lpszProfileName);
  void SaveBarState(LPCTSTR lpszProfileName) const;
  void GetDockStateEx(CTbDockState& state) const;
  // FALSE, with nothing changed, for a state that cannot be applied.
  BOOL SetDockStateEx(const CTbDockState& state);
  // Whether the state can be applied: every entry read, dock-bar entries on the four sides,
  // no bar in two places, and every named bar of this frame allowed where the state puts it.
  BOOL DockStateFits(const CTbDockState& state);
  // A floating entry: a framework toolbar gets a floating frame with or without a caption as
  // saved.
  void FloatBarOfState(CControlBar* pBar, const CControlBarInfo& info, CPoint point) override;

 private:
  // Floats with the floating-frame kind given; later floats take the default kind again.
  void FloatWithKind(CControlBar* pBar, CPoint point, DWORD dwStyle, int nKind);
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
