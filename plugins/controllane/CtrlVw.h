// The control section's view: the rows of lanes stacked under one another with 7-pixel
// splitter bars between them (the first row created is the bottom one), the editing state all
// lanes share (tool, channel, pen interval and shape, "Edit Point", block colour, note colours,
// the lane font), the bar, beat and grid lines every lane draws behind its data, and the
// embedding editor's requests and the song's notices fanned out to the lanes.
#pragma once

#include <map>
#include <vector>

#include "framework/section/MultiWndView.h"
#include "plugins/controllane/CtrlDoc.h"
#include "platform/afx/ui/Gdi.h"

class CLaneSlot;
class CLaneWnd;

class CCtrlVw : public CMultiWndView {
  DECLARE_DYNCREATE(CCtrlVw)
 public:
  CCtrlVw();
  ~CCtrlVw() override;

  CCtrlDoc* GetDocument() const { return dynamic_cast<CCtrlDoc*>(m_pDocument); }
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnSelect(const tagMPNOTIFY& r) override;
  void BuildGrid() override;
  void ScrollBy(int dx, int dy) override;
  void SetScrollOrigin(int x) override;

  BOOL AddLane();
  BOOL RemoveLane(int* freedHeight);
  BOOL ReplaceLane(CLaneSlot* slot, int kind);
  void SetBlock(POSITION track, POSITION block, int channel);
  void SetChannel(int channel);
  void SetHeaderWidth(int width);
  void SetPenStyle(int interval, int shape);
  void SetNoteColors(const int colours[128]);
  COLORREF GetNoteColor(BYTE note) const;
  // The lanes of the current block together, a given lane alone, the others on their own blocks.
  void ReloadLanes(CLaneWnd* lane = nullptr);
  void SelectToolCommand(UINT command);
  void DrawLaneBackground(CDC* dc, const CRect& rect);
  // The lane whose row is slot index (0 = the first created, the bottom row); null when none.
  CLaneWnd* LaneAt(int index) const;
  int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
  // Re-reads the block's colour and repaints the lanes.
  void ReadBlockColour();
  void RepaintLanes();
  // The view's state given to a lane: origin, position, grid, tool, follow settings.
  void ApplyState(CLaneWnd* lane);
  int LaneWidth() const;
  void OnFontCommand();

  std::vector<CLaneSlot*> m_slots;
  std::vector<CRect> m_splitters;
  std::vector<int> m_dottedLines, m_solidLines;
  int m_dragSplitter = -1;
  int m_dragY = 0;
  int m_headerWidth = 0;
  int m_channel = -2;
  int m_penInterval = 960;
  BYTE m_penShape = 0;
  BYTE m_editPoint = 1;
  CFont m_font;
  std::map<BYTE, COLORREF> m_noteColours;
  COLORREF m_blockColour = 0xFFFFFF;
  int m_clickMonitor = 0;
  BYTE m_refreshPending = 0;
  // Header refreshes posted (the tests count a flood's).
  int m_refreshPosts = 0;

 protected:
  void DrawSplitterBand(int y);
  void OnDraw(CDC* dc) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg LRESULT OnHeaderRefresh(WPARAM track, LPARAM block);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
