// The upper view of a scrolling editor: a corner window, a left pane, the main event pane and
// the conductor-track pane above them, laid out and scrolled in step in whole scroll units with
// the splitter's own scroll bars, the control-section view below kept in step, the framework's
// view messages (play position, scroll step, time band, time and x), and the Edit commands on
// the main pane. The editor's main pane gives the operations of CEditorPane their meaning.
#pragma once

#include <vector>

#include "framework/view/CondTrackPane.h"
#include "framework/view/CtrlChngView.h"
#include "framework/view/EventRollWnd.h"
#include "framework/view/ScrlBar.h"
#include "platform/afx/ui/Doc.h"

inline constexpr UINT WM_VIEW_PLAYPOSITION = 0x464;

// What the scrolling view asks of its editor's main pane beyond an event pane's operations.
class CEditorPane : public CEventRollWnd {
 public:
  struct ShownBlock {
    CString name;
    POSITION track;
    POSITION block;
  };
  using CEventRollWnd::CEventRollWnd;
  virtual void PaneSelectBlock(POSITION track, POSITION block) {}
  virtual std::vector<ShownBlock> PaneShownBlocks() { return {}; }
  virtual void PaneSetShownBlocks(const std::vector<std::pair<POSITION, POSITION>>& blocks) {}
  virtual int PaneOnNotify(const tagMPNOTIFY* record) { return 0; }
  virtual int PanePaste(COleDataObject* data) { return 0; }
  virtual int PaneSetActive(BOOL active) { return 0; }
};

class CScrlPlugView : public CView {
  DECLARE_DYNCREATE(CScrlPlugView)
 public:
  CScrlPlugView() = default;
  ~CScrlPlugView() override;
  CScrlPlugView(const CScrlPlugView&) = delete;
  CScrlPlugView& operator=(const CScrlPlugView&) = delete;

  void OnDraw(CDC* pDC) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

  // Pixels of one scroll step: 20 across, 10 down.
  virtual CSize GetScrollUnit() { return CSize(20, 10); }
  // The conductor-track pane; derived views make the corner, the left and the main pane first.
  virtual BOOL CreatePanes();
  // The document's current block; the track's channel (the record's), 0 without a read.
  virtual int SetCurrentBlock(POSITION track, POSITION block);
  // The block selection dialog over the main pane's shown blocks (without the conductor
  // track); on OK the pane shows the ticked blocks and the frame's block list follows.
  virtual void SelectBlocks();
  virtual void UserHook(int) {}
  virtual void OnScrlBarHScroll(UINT code, UINT pos);
  virtual void OnScrlBarVScroll(UINT code, UINT pos);
  // One step: 1 left, 2 right, 4 up, 8 down.
  virtual void ScrollByFlags(BYTE flags);
  virtual void ClearPaneRanges();

  BOOL HasSelection();
  void Copy();
  void Delete();
  void Paste();
  BOOL CanPaste();
  // Brings the time into view (30 pixels in from the left); FALSE when it is already shown.
  BOOL ScrollToTime(int ticks);
  void SetPaneGrid(WORD grid);
  void SetPlayScroll(BOOL on);
  BYTE GetPaneFlag() const;
  int SetScrollOff(BYTE flag);
  BOOL QueryPane(int toolIndex) const;
  void SetPaneActive(BOOL active);
  void OnCondTrackItem(UINT id);
  // The conductor-track rows shown, kept in a profile section as "CondTrack0", "CondTrack1", …
  // (the last shown first) ended by -1: the read shows each again (at most `most` of them), the
  // write stores them.
  void LoadCondTrackRows(CWinApp* app, LPCTSTR section, int most);
  void SaveCondTrackRows(CWinApp* app, LPCTSTR section);
  // The conductor-track pane's rows into a menu from `position` on (their show and hide
  // commands, checked while shown); how many.
  int AppendSectionMenu(CMenu* menu, int position) { return m_condTrackPane.BuildRowMenu(menu, position); }
  // The conductor-track pane's edit pages (their insert commands) into a menu; how many.
  int AppendInsertMenu(CMenu* menu, int position) { return m_condTrackPane.BuildPageMenu(menu, position); }
  // Fills the frame's block list with the main pane's shown blocks and selects the saved entry.
  void RefreshBlockCombo();
  // The bar position that stands for a pane origin: 0 only at 0, else origin / unit + 1.
  static int BarPosition(int origin, int unit);
  // The lower splitter row's control-section view, null without.
  CCtrlChngView* GetSectionView() const;
  // The splitter's bar of this view (0 across, 1 down), one of the framework's; null without.
  CScrlBar* GetBar(int bar) const;

  CWnd* m_pCornerWnd = nullptr;
  CCondTrackPane m_condTrackPane;
  CRollWnd* m_pLeftPane = nullptr;
  CEditorPane* m_pMainPane = nullptr;
  // The first command of the conductor-track rows' menu (the main program uses 9000).
  UINT m_condTrackCommands = 5000;

 protected:
  void Layout(int cx, int cy);
  void SetBar(CScrlBar* bar, int position, BOOL widen);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg LRESULT OnPlayPosition(WPARAM, LPARAM position);
  afx_msg LRESULT OnSyncScroll(WPARAM, LPARAM flags);
  afx_msg LRESULT OnSyncRange(WPARAM phase, LPARAM point);
  afx_msg LRESULT OnTimeToX(WPARAM time, LPARAM out);
  afx_msg LRESULT OnXToTime(WPARAM x, LPARAM out);
  DECLARE_MESSAGE_MAP()
};
