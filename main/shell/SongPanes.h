// The two panes of the main frame's splitter until the track window is built: the track list on
// the left (one row per track: number and name) and the blocks of every track on a time line on
// the right. Both only read the song.
#pragma once

#include "platform/afx/ui/Doc.h"

class CBrevanoDoc;

inline constexpr int kTrackRowHeight = 20;
inline constexpr int kPaneHeaderHeight = 20;

class CTrackParamPane : public CView {
  DECLARE_DYNCREATE(CTrackParamPane)
 public:
  void OnDraw(CDC* dc) override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  CBrevanoDoc* GetSong() const;
};

class CTrackBlockPane : public CView {
  DECLARE_DYNCREATE(CTrackBlockPane)
 public:
  void OnDraw(CDC* dc) override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  CBrevanoDoc* GetSong() const;
  // Pixels per tick of the time line for the song's length and the pane's width.
  static double Scale(int songEnd, int width);
};
