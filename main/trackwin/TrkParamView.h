// The left-hand view of a song's main frame: the row tree of the track list, the track
// information pane, the column header strip, the track-number pane, the level meter strip and
// the parameter-cell pane; it keeps the row heights and row zoom in the song's
// "TrackViewParameters" stream and answers row geometry for the block area.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/doc/ViewHints.h"
#include "framework/view/RollWnd.h"
#include "main/trackwin/TrkColumns.h"
#include "main/trackwin/TrkRows.h"
#include "platform/afx/ui/Doc.h"

class CBrevanoDoc;
class CTrkBlkView;
class CTrkParamView;
struct IStorage;
struct tagMPNOTIFY;

inline constexpr UINT WM_TRK_REBUILD_ROWS = 0x0400 + 104;
inline constexpr int kInfoWidth = 121, kColumnHeaderHeight = 22, kNumberWidth = 25, kMeterWidth = 25;

// The panes share these: the view's rows and the song.
class CTrkPaneBase : public CRollWnd {
 public:
  explicit CTrkPaneBase(CTrkParamView* view) : m_view(view) {}

 protected:
  CTrkParamView* m_view;
};

// The cells: one column object per parameter, drawn row by row and edited by click, menu, text
// edit and drags across rows.
class CTrkParamPane : public CTrkPaneBase {
 public:
  explicit CTrkParamPane(CTrkParamView* view);
  ~CTrkParamPane() override;
  std::vector<std::unique_ptr<CTrkColumn>>& Columns() { return m_columns; }
  const std::vector<std::unique_ptr<CTrkColumn>>& Columns() const { return m_columns; }
  int ColumnIndexAtX(int x) const;  // pane content x
  int ColumnLeft(int index) const;
  int TotalWidth() const;
  void MoveColumn(int from, int to);
  void ResizeColumn(int index, int delta);
  // The column as wide as its widest cell text (and its title).
  void FitColumn(int index);
  void Draw(CDC* dc, const CRect& clip) override;
  // A click on cell (column, row) as the mouse gives it, and a drag over rows first..last: the
  // column's change goes to every row of the range as one undoable step.
  BOOL ClickCell(int column, int row, int lastRow, CPoint point);
  // The end of an in-place edit over `row`.
  BOOL FinishEdit(bool cancelled);
  int m_cursorColumn = 0;
  int m_cursorRow = -1;
  CFont m_font;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  // A right press on a track row offers the row's track page (menu 199); chosen, the row's track
  // becomes current and the frame opens its page.
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnEditKillFocus();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<std::unique_ptr<CTrkColumn>> m_columns;
  CTrkColumn* m_editing = nullptr;
  POSITION m_editTrack = nullptr;
  bool m_pressed = false;
  int m_anchorRow = -1, m_rangeLast = -1, m_pressColumn = -1;
  CPoint m_pressPoint;
};

// A strip of items side by side or stacked (the column headers, the track numbers): a press on
// an item picks it up and an inverted outline follows the pointer along the strip until the
// release drops it; a press on an item's border sizes it as the pointer moves; a double click on
// a border is the subclass's. The sizing cursor shows over a border; the right button or the
// loss of the mouse (cancel mode) cancels a drag.
class CTrkDragPane : public CTrkPaneBase {
 public:
  static constexpr DWORD kItem = 1, kBorder = 2;
  static constexpr int kDrop = 0, kSize = 1, kBorderDoubleClick = 2;
  CTrkDragPane(CTrkParamView* view, bool vertical) : CTrkPaneBase(view), m_vertical(vertical) {}
  bool IsDragging() const { return m_state != 0; }
  bool IsFeedbackDrawn() const { return m_drawn; }
  // What lies at a content point: the item's index in the high word, kItem or kBorder in the
  // low word; 0 nothing.
  virtual DWORD HitTestItem(int x, int y) const = 0;
  // kDrop: the item of the press dropped at the point; kSize: its border moved to the point;
  // kBorderDoubleClick: a double click on that border. Content coordinates.
  virtual void OnAction(int action, DWORD hit, int x, int y) = 0;
  // The item at a content point, in content coordinates, as the outline of a move.
  virtual CRect GetItemRect(int x, int y) const = 0;
  // Where the strip's content starts (its items may scroll with another pane).
  virtual CPoint Origin() const { return CPoint(m_originX, m_originY); }

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg LRESULT OnCancelMode(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
  // Ends a drag without its action; `release` gives the mouse back.
  void CancelDrag(bool release);
  // The last point handled while sizing (content coordinates).
  CPoint m_last;

 private:
  void XorFeedback();
  bool m_vertical;
  DWORD m_state = 0;  // the press's hit while a drag is on
  bool m_drawn = false;
  CPoint m_press, m_grab;
  CRect m_feedback;
};

// Track numbers: a click on a folder opens or closes it; dragging a row border resizes the row,
// dragging a row elsewhere moves its tracks there.
class CTrkNumberPane : public CTrkDragPane {
 public:
  explicit CTrkNumberPane(CTrkParamView* view) : CTrkDragPane(view, true) {}
  void Draw(CDC* dc, const CRect& clip) override;
  DWORD HitTestItem(int x, int y) const override;
  void OnAction(int action, DWORD hit, int x, int y) override;
  CRect GetItemRect(int x, int y) const override;

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  // Over a track row, the row's track page is offered as on the parameter cells.
  afx_msg void OnContextMenu(CWnd* wnd, CPoint screen);
  DECLARE_MESSAGE_MAP()
};

// Beside each row a small frame and, while the song plays, a bar of up to nine segments: a MIDI
// track's activity or an audio track's level, refreshed every 20 ms while metering is on.
// A track's level as the meter reads it, from the song: an audio track's output level (kind 4)
// or a MIDI track's note level, 0-127 (kind 2); false without a song or a track.
bool SongTrackLevel(CBrevanoDoc* song, POSITION track, int* kind, double* level);

class CTrkMeterPane : public CTrkPaneBase {
 public:
  explicit CTrkMeterPane(CTrkParamView* view) : CTrkPaneBase(view) { m_background = RGB(185, 185, 196); }
  void Draw(CDC* dc, const CRect& clip) override;
  void EnableMetering(BOOL on);
  bool IsMetering() const { return m_timer != 0; }
  // A track's level while playing: kind 2 a MIDI level (0 .. 127), any other an amplitude.
  std::function<bool(POSITION, int*, double*)> m_levelSource;

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawBars(CDC* dc, const CRect& clip);
  std::map<POSITION, int> m_peaks;
  UINT_PTR m_timer = 0;
  bool m_refreshPending = false;
};

// Column titles; a border drag sizes a column, a title drag moves it, a double click on a border
// fits the column to its texts, a right click shows the column's header menu.
class CTrkColumnHeader : public CTrkDragPane {
 public:
  // The title boxes' face, stretched over each box.
  static constexpr UINT kHeaderBitmap = 13021;
  explicit CTrkColumnHeader(CTrkParamView* view) : CTrkDragPane(view, false) {}
  void Draw(CDC* dc, const CRect& clip) override;
  DWORD HitTestItem(int x, int y) const override;
  void OnAction(int action, DWORD hit, int x, int y) override;
  CRect GetItemRect(int x, int y) const override;
  CPoint Origin() const override;

 protected:
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CFont m_font;
};

// One picture's items: each draws itself at its draw rectangle and takes clicks in its hit
// rectangle; a button item's hit rectangle is the small button beside its field.
class CTrkInfoLayout {
 public:
  struct Item {
    std::unique_ptr<CTrkColumn> column;
    std::string label;  // printed on the picture above the field
    CRect draw, hit;
    DWORD button;
  };
  virtual ~CTrkInfoLayout() = default;
  template <class Column>
  Column* Add(std::unique_ptr<Column> column, const char* label, CRect draw, CRect hit, DWORD button) {
    Column* added = column.get();
    m_items.push_back({std::move(column), label, draw, hit, button});
    return added;
  }
  const std::vector<Item>& Items() const { return m_items; }
  void SetSong(CBrevanoDoc* song);
  // The first item whose hit rectangle holds the point; with `orDraw`, else the first whose draw
  // rectangle does. -1: none.
  int ItemAt(CPoint point, bool orDraw) const;
  virtual void Draw(CDC* dc, const CRect& clip, const TrackData& data) const;
  // The click of the item at the point on `pane`; whether the record changed.
  virtual BOOL Click(CWnd* pane, CPoint point, TrackData* data);
  // Opens the in-place edit of the item at the point; the item, or null.
  virtual CTrkColumn* DoubleClick(CWnd* pane, CPoint point, const TrackData& data, CFont* font);

 private:
  std::vector<Item> m_items;
};

// The current track's parameters on a picture of a panel, one for MIDI and one for audio tracks,
// each parameter at its own place on it.
class CTrkInfoPane : public CTrkPaneBase {
 public:
  static constexpr int kMidiPictureHeight = 444, kAudioPictureHeight = 287;
  static constexpr int kButtonWidth = 15, kButtonHeight = 14;
  static constexpr COLORREF kPlain = RGB(162, 171, 183), kText = RGB(0, 255, 213), kEdge = RGB(229, 229, 240);
  static constexpr UINT kEditId = 101;
  explicit CTrkInfoPane(CTrkParamView* view);
  ~CTrkInfoPane() override;
  void Draw(CDC* dc, const CRect& clip) override;
  // The layout shown for a track kind (2 MIDI, 4 audio), null for any other.
  CTrkInfoLayout* LayoutFor(DWORD kind);
  CTrkInfoLayout& MidiLayout() { return m_midi; }
  CTrkInfoLayout& AudioLayout() { return m_audio; }
  CTrkInfoLayout& FolderLayout() { return m_folder; }
  CTrkToneGenColumn& ToneGenItem() { return *m_toneGen; }
  CTrkInputColumn& InputItem() { return *m_input; }
  CTrkStereoColumn& StereoItem() { return *m_stereo; }
  // A MIDI track's voice; the track's property page uses it rather than its own.
  CTrkVoiceColumn& GetVoiceItem() { return *m_voice; }
  // The picture for a track kind, at the pane's top-left (its height; 0: no picture).
  static int DrawPicture(CDC* dc, DWORD kind, CTrkInfoLayout* layout);
  // A small button shown pressed at (x, y).
  static void DrawPressedButton(CDC* dc, int x, int y);

  // What the pane shows: the current track's record, or with none an empty one when the cells'
  // cursor is on a folder row (track then null). False: nothing to show.
  bool ShownData(POSITION* track, TrackData* data);
  // A click and a double click at a client point; the click's change is one undoable step.
  BOOL ClickAt(CPoint point);
  BOOL DoubleClickAt(CPoint point);
  // The end of the in-place edit: its text goes to the current track.
  BOOL FinishEdit();
  CTrkColumn* Editing() const { return m_editing; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnEditKillFocus();
  afx_msg LRESULT OnFinishEdit(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  CTrkInfoLayout m_midi, m_audio, m_folder;
  CTrkToneGenColumn* m_toneGen = nullptr;
  CTrkInputColumn* m_input = nullptr;
  CTrkStereoColumn* m_stereo = nullptr;
  CTrkVoiceColumn* m_voice = nullptr;
  CTrkColumn* m_editing = nullptr;
  CFont m_font;
};

class CTrkParamView : public CView {
  DECLARE_DYNCREATE(CTrkParamView)
 public:
  CTrkParamView();
  ~CTrkParamView() override;

  CBrevanoDoc* GetSong() const;
  const CTrkRowTree& Tree() const { return m_tree; }
  CTrkRowTree& Tree() { return m_tree; }
  CTrkBlkView* GetBlockView() const { return m_blockView; }
  void SetBlockView(CTrkBlkView* view) { m_blockView = view; }
  CTrkParamPane* CellPane() const { return m_cells; }
  CTrkNumberPane* NumberPane() const { return m_numbers; }
  CTrkColumnHeader* HeaderStrip() const { return m_header; }
  CTrkInfoPane* InfoPane() const { return m_info; }
  CTrkMeterPane* MeterPane() const { return m_meter; }
  // The transport bits: metering runs while the song plays.
  void SetMetering(DWORD transport);

  void SetHeaderHeight(int h);
  int GetHeaderHeight() const { return m_headerHeight; }
  void ShowInformation(BOOL show);
  void LayoutPanes(int cx, int cy);
  // Every row's height follows the level; the anchor (a selected block's track in sight, else
  // the current track in sight, else the first row in sight) keeps its place on the screen.
  void SetRowZoom(int level);
  POSITION RowZoomAnchor(int originY) const;
  int GetRowZoom() const { return m_zoom; }
  void ScrollPanes(int dx, int dy);
  // The columns scroll sideways in 20-pixel units with the view's horizontal scroll bar.
  void HScroll(UINT code, int position);
  void ResizeRow(int row, int delta);
  // Moves the tracks of a dragged row into the row at content y (never before the first track).
  BOOL DropRowAt(int row, int y);
  BOOL MoveRowToFolder(CTrkObj* dragged, CTrkObj* target);
  // Queues a rebuild of the row tree; a track that moves or changes position is named by its new
  // position.
  void ScheduleRebuild(POSITION oldTrack, POSITION newTrack);
  // The row of a track whose position changes takes the new one, then the tree is rebuilt.
  void ReplaceTrack(POSITION oldTrack, POSITION newTrack);
  // The track the information pane shows; its remembered voice name is looked up again.
  void ShowTrackInInformation(POSITION track);
  void ForEachVoiceColumn(const std::function<void(CTrkVoiceColumn&)>& f);
  void PostRebuild();
  bool IsRebuildPending() const { return m_rebuildPending; }
  void RebuildRows();
  void OnSongNotify(const tagMPNOTIFY& record);
  // The panes of this view; the block area keeps its own repaints.
  void InvalidateAll();
  // After the rows' geometry changed: the block area too.
  void InvalidateWithBlockArea();
  int OriginY() const;

  // ---- The stream ----
  std::vector<uint8_t> WriteParameters() const;
  // Applies a stream read with the song; a damaged one changes nothing and answers false.
  bool ReadParameters(const std::vector<uint8_t>& bytes);
  HRESULT SaveParameters(IStorage* storage) const;
  HRESULT LoadParameters(IStorage* storage);
  // The stream read with the song from the song file it was opened from; S_FALSE when it came
  // from no song file, E_FAIL when its storage held none.
  HRESULT LoadFromSongFile();
  // Keeps the song document's copy of the stream current, so that a save writes this view's.
  void StoreParametersInSong();

  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnMouseWheel(UINT keys, short delta, CPoint point);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg LRESULT OnRebuildRows(WPARAM, LPARAM);
  afx_msg LRESULT OnFinishEdit(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  CTrkRowTree m_tree;
  std::vector<int> m_savedHeights;
  CTrkBlkView* m_blockView = nullptr;
  CTrkParamPane* m_cells = nullptr;
  CTrkNumberPane* m_numbers = nullptr;
  CTrkMeterPane* m_meter = nullptr;
  CTrkColumnHeader* m_header = nullptr;
  CTrkInfoPane* m_info = nullptr;
  int m_headerHeight = kColumnHeaderHeight;
  int m_infoWidth = kInfoWidth;
  int m_zoom = 8;
  bool m_rebuildPosted = false;
  bool m_rebuildPending = false;
  // The tracks whose rows wait for the next rebuild.
  CNotifyObjList m_hints;
};
