// The drum grid: the note pane with one row per instrument (the instrument pane's rows) and a
// circle per hit, sized by velocity and filled with its instrument's colour, time starting 20
// pixels in. Its tools are the arrow, pencil, eraser and brush; a drag from a hit's left half
// keeps the instruments, from its right half the times.
#pragma once

#include <functional>

#include "plugins/piano/NoteRollWnd.h"

class CDrumInstWnd;

// Size class 1 (velocity 112-127, or a negative byte) to 8 (0-15).
int DrumSizeClass(int velocity);
// The diameter of a hit of that class in rows h pixels high.
int DrumCircleDiameter(int rowHeight, int sizeClass);

class CDrumRollWnd : public CNoteRollWnd {
 public:
  static constexpr int kMargin = 20;
  explicit CDrumRollWnd(CPlugSysDoc* doc);

  int PitchFromY(int contentY) const override;
  int RowOfPitch(int pitch) const override;
  int MovedPitch(int pitch, int from, int to) const override;
  int ToolForCode(int code) const override;
  int TimeToX(int ticks) override;
  int XToTime(int x) override;
  CRect GetItemRect(const PianoNote& note) override;
  void Draw(CDC* pDC, const CRect& clip) override;
  CRollHit* HitTest(UINT flags, int x, int y) override;
  void OnRangeSelected() override;
  // A time band: the hits whose circles it crosses and every other event from its start on.
  void OnTimeRangeSelected() override;
  void OnListBegin(const PianoBlockList& list) override;
  void OnListEvent(const PianoBlockList& list, POSITION event, const tagMPEVENT& e) override;
  void OnListsLoaded() override;
  // The kit cache follows every event of a block: each change reads the blocks again.
  bool FollowsEventEdits() const override { return false; }

  // The pencil's press: the palette's hit at the press point sounds and is dragged as data; a drop
  // on the pane puts it where it lands, a drag that ends elsewhere or nowhere at the press point.
  // drag runs the drag (the system's drag and drop when empty) and answers its effect.
  BOOL PencilPress(int x, int y, const std::function<DROPEFFECT(COleDataSource*)>& drag = {});
  void ClickEmpty(int x, int y) override { PencilPress(x, y); }
  // Hits dropped from the pencil, from another pane or copied inside this one land in the rows
  // under the pointer; the pane's own moves go as the note pane's (whose rows are these).
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) override;

  // The caret sits 5 pixels left of its time, over the hit's centre line.
  CPoint GetCaretPoint() override { return CNoteRollWnd::GetCaretPoint() - CSize(5, 0); }
  // On a hit: inside its circle.
  bool IsPointOnNote(const PianoNote& note, int x, int y) override;
  // The caret's row kept to the visible ones: above them it takes the top row's note, at or
  // below the bottom edge the last whole row's.
  void HoldCaretPitch(bool showing) override;
  // A vertical zoom keeps the first visible selected hit in time on its row.
  int ZoomReferenceRow(const std::vector<int>& rows) const override { return rows.empty() ? -1 : rows.front(); }
  int ZoomScrollFor(int row, int d, int g) const override { return std::max(0, g * ((g * row - d) / g)); }
  // The band over the rows from the one it began in to the step cursor's.
  void ExtendRangeToCaret() override;

  // Selects every hit of the note in the edited block, keeping the selection there is.
  void SelectInstrument(int note);

  CDrumInstWnd* m_inst = nullptr;

 protected:
  CRect CircleAt(int time, int pitch, int velocity);
  // The grid's context menu at the mouse (within the pane); its commands go to the frame.
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  DECLARE_MESSAGE_MAP()
  void DrawHits(CDC* pDC, const CRect& clip, const PianoBlockList& list, bool current, int t1);

 private:
  void RepaintRange();

  CClipFormat m_hitFormat;
  bool m_pencilPending = false;
  int m_rangeAnchorRow = 0;
};
