// The grid pane of the event list: one row per event of the edited blocks that the display
// filter lets through, in time order, nine columns of text, a cursor cell, the rows of the
// current block's selected events banded, values edited in place. Song changes arrive as view
// hints and are applied in one pass on a message the pane posts to itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/doc/ViewHints.h"
#include "framework/ui/TimeEdit.h"
#include "framework/view/EventRollWnd.h"
#include "framework/view/EventTransform.h"
#include "interfaces/Database.h"
#include "plugins/list/GapVector.h"
#include "plugins/list/RowItems.h"

class CListDoc;
class CListVw;
class CPlugPropPage;

inline constexpr int kListColumns = 9;
inline constexpr UINT WM_LIST_REFRESH = WM_USER + 6, WM_LIST_RETIRE = WM_USER + 7;

struct ListTrack {
  POSITION track;
  _MPTRACKINFO record;
};
struct ListBlock {
  ListTrack* track;
  POSITION block;
  _MPBLOCKINFO record;
};
struct ListRow {
  int64_t time;
  POSITION event;
  ListBlock* block;
};

// The nine texts of one row and the colour it is drawn in; the location and channel shown
// last, so that rows repeat only what changed. The texts are a caller's (RowText) or the
// holder's own (OwnRowTexts, a paint pass).
struct RowTexts {
  explicit RowTexts(CString* texts) : text(texts) {}
  RowTexts(const RowTexts&) = delete;
  RowTexts& operator=(const RowTexts&) = delete;
  CString* text;  // the nine texts written
  COLORREF colour = 0;
  int lastMeasure = -1, lastBeat = -1, lastTick = -1, lastChannel = -1;
  int64_t clockUnit = 0;  // the ticks of one clock of the gates, asked once a pass (0: not yet)
  unsigned written = 0;   // the columns the row being formatted has written (bit per column)
  void Forget() { lastMeasure = lastBeat = lastTick = lastChannel = -1; }
};
struct OwnRowTexts : RowTexts {
  OwnRowTexts() : RowTexts(own) {}
  CString own[kListColumns];
};

struct EventColorEntry {
  COLORREF colour;
  char name[32];
};

class CValueBox;

// A string of the list's tables, else the fallback.
CString ListString(UINT id, const char* fallback);

class CListWnd : public CDragRollWnd {
 public:
  CListWnd();
  ~CListWnd() override;
  CListWnd(const CListWnd&) = delete;
  CListWnd& operator=(const CListWnd&) = delete;

  // ---- rows
  void Reset();
  // Empties the rows and the selected items; the edited blocks stay.
  void ClearRows();
  // Keeps the document and builds the first rows; the row count.
  int AttachDocument(CListDoc* doc);
  int BuildRows(const std::vector<std::pair<POSITION, POSITION>>& blocks);
  BOOL AddBlockRows(ListTrack* track, POSITION block, const _MPBLOCKINFO& record);
  void RebuildRows();
  void SetCurrentBlock(POSITION track, POSITION block);
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  const ListRow* RowAt(int index) const;
  int EditedBlockIndex(const ListBlock* entry) const;
  ListBlock* CurrentBlockEntry() const;
  BOOL CanEditCurrentBlock();
  BOOL IsCurrentBlockRow(const ListRow& row) const;
  std::vector<std::pair<POSITION, POSITION>> EditedBlocks() const;
  POSITION ConductorTrack() const { return m_conductor; }

  // ---- texts
  void FormatRow(RowTexts& out, const tagMPEVENT& record, const ListRow& row);
  void FormatLocation(RowTexts& out, int64_t time);
  // The nine texts of a row as drawn (every part shown); FALSE without the row.
  BOOL RowText(int row, CString out[kListColumns], COLORREF* colour);
  // One row of a paint pass: its index, its top in the pane, its texts as the pass wrote them
  // and whether it is a row of the current block in the selection band.
  using PassRowFn = std::function<void(int index, int y, const RowTexts& texts, bool current, bool banded)>;
  // Formats the rows from the top row down to `bottom` as a paint pass does: a row repeats
  // only the location parts and channel that changed since the row above, the cursor row and
  // selected rows show them all. Runs inside the caller's read bracket.
  void PaintPass(int bottom, const PassRowFn& row);

  // ---- cursor, scrolling, selection
  int Page() const;
  int ScrollRows(UINT code, int position);
  void ScrollColumns(UINT code, int position);
  void EnsureColumnVisible();
  void EnsureCursorVisible();
  void MoveCursor(UINT key, int mode);
  BOOL SelectRows(int first, int last);
  void SelectRowEvent(int row);
  // Marks an event of the current block selected in the song.
  void SelectCurrentBlockEvent(POSITION event);
  BOOL IsRowSelected(int row) const;
  BOOL HitTest(int x, int y, int* column, int* row) const;
  CRect CellRect(int row, int column) const;
  void ReloadSelection();
  void MoveCursorToSelection();
  void ToggleCursorSelection();
  void CancelSelection();
  void SwitchToRowBlock(int row);
  void SelectCommand(UINT id);

  // ---- editing
  void CloseEditor();
  int EditModeOf(int column, int row, CRowItem** item);
  CRowItem* MakeRowItem(int row);
  CRowItem* FindSelectedItem(POSITION event) const;
  BOOL OpenEditor(int column, int row);
  BOOL EditorReady();
  int StepValue(int64_t amount);
  BOOL CommitText(const CString& text);
  CString GetEditText();
  int EditModeOfEditCell();
  void CommitEdit();
  void StepKey(int64_t amount);
  // In one "Change Event": each selected event of the current block that change alters is
  // written; the first failing write undoes the step.
  BOOL ChangeSelectedEvents(const std::function<bool(tagMPEVENT&)>& change);
  void VelocityPreset(UINT id);
  void GatePreset(UINT id);
  void InsertNote(UINT id);
  void InsertCopy(UINT id);
  void DeleteSelection();
  // A WAVE file becomes the current block's audio event; an audio event the block had goes
  // only once the new one is in.
  void InsertAudio();
  // The insert sheet on the page of that Insert command, at the song position (the first
  // selected event's time when there is one), never before the block.
  void OpenInsertSheet(UINT id);
  BOOL InsertAudioFile(const CString& path);
  BOOL CurrentTrackIsAudio();
  // The current block's selected events to the clipboard; FALSE when they did not get there.
  BOOL Copy();
  // Copy, then Delete, only when the copy got to the clipboard.
  void Cut();
  // The events of a clipboard or a drop at a location the user confirms; effect bit 0 (a
  // copying drop) names the step "Copy", else "Paste".
  BOOL Paste(COleDataObject* data, DROPEFFECT effect);
  BOOL CanPaste(COleDataObject* data);
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, int x, int y) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, int x, int y) override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) override;
  BOOL CanAcceptData(COleDataObject* data) override { return CanPaste(data); }
  BOOL CanDelete() const;
  void Undo(BOOL redo);
  int Channel();  // the channel new events of the current track take
  // The packed voice in force at a program change row: its program, the bank selected before it.
  tagMPEVENT VoiceAt(const ListRow& row, const tagMPEVENT& r);
  // The packed voice in force at a note row: the last program change or packed voice before it.
  tagMPEVENT VoiceInForce(const ListRow& row, const tagMPEVENT& r);
  // The latest entry of the list in the row's block before its event (at an earlier time, or at
  // its time and before it in the block), on the event's channel when the track has none of its
  // own; false when there is none.
  bool LatestBefore(const std::vector<ListRow>& list, const ListRow& row, const tagMPEVENT& r, tagMPEVENT* found);
  // Whether `first` lies before `second` among the block's events at that song time.
  bool ComesBefore(const ListBlock* block, POSITION first, POSITION second, int64_t time);

  // ---- fonts, columns, colours
  void FitColumns(int column);
  void SetFont(const LOGFONT& font);
  void MeasureRows();
  CString FitText(CDC* dc, const CString& text, int width, int average) const;
  int ColumnWidth(int column) const;
  int AverageCharWidth() const;
  // A text of a row as drawn in its cell: cut to the column's width (the grid font in dc).
  CString CellText(CDC* dc, const RowTexts& texts, int column) const;

  // ---- notifications: a change is applied to the rows at once as far as it needs no read of
  // the song; the rest is queued and done in one pass on a message the pane posts itself.
  void OnHint(const tagMPNOTIFY& record);
  void OnEditNotify(const tagMPNOTIFY& record);
  void OnSelectNotify(const tagMPNOTIFY& record);
  // Posts the pass unless it is on its way; FALSE (the changes stay pending) when it cannot.
  BOOL PostRefresh();
  void FlushDirtyRect();
  LRESULT ProcessQueue(WPARAM, LPARAM);
  LRESULT OnRetire(WPARAM, LPARAM);

  // ---- position follow and monitor
  // The cursor goes to the row of the song position (the view scrolls when it is off the page);
  // the top row.
  int FollowPosition(int64_t time);
  // The row the position falls on: the first row at that time, else the last one before it (the
  // first row before all of them). The walk goes from *start (the last row when negative) and
  // leaves there the row it stopped at.
  int FindRowAtTime(int64_t time, int* start) const;
  void MonitorRow(int row);
  // The edited row item's event as the last step or typed value left it.
  void MonitorEditedItem();
  void PlayEvent(const tagMPEVENT& record);
  void StopMonitor();
  void PlayMeasure();
  void NextMeasure();
  void SetLocation();
  // Link on or off; turned on, the list shows the blocks the host has selected at once.
  void ToggleLink();

  void Draw(CDC* pDC, const CRect& clip) override;
  CPoint GetScrollOrigin() const override { return CPoint(m_originX, m_topRow * m_rowHeight); }
  BOOL PreTranslateMessage(MSG* pMsg) override;
  int DrawingWidth() const;
  int DrawingHeight() const;

  CListDoc* m_doc = nullptr;
  CListVw* m_view = nullptr;
  IDatabaseManager* m_database = nullptr;
  std::vector<int> m_widths;
  EventColorEntry m_colours[13];
  CFont m_font;
  TEXTMETRIC m_metrics{};
  int m_rowHeight = 16;
  int m_resolution = 480;
  POSITION m_conductor = nullptr;
  std::vector<std::unique_ptr<ListTrack>> m_tracks;
  std::vector<std::unique_ptr<ListBlock>> m_blocks;
  GapVector<ListRow> m_rows;
  // The bank selects, and the program changes and packed voices, of the shown blocks in time order.
  std::vector<ListRow> m_bankMsb, m_bankLsb, m_programs;
  // The row items of the current block's selected events, in time order.
  std::vector<std::unique_ptr<CRowItem>> m_selected;
  int m_topRow = 0;
  int m_cursorColumn = 5;
  int m_cursorRow = -1;
  int m_dragAnchor = -1, m_dragFirst = -1, m_dragLast = -1;
  int m_editColumn = -1, m_editRow = -1;
  CRowItem* m_editItem = nullptr;
  BOOL m_mouseFlags[2] = {FALSE, FALSE};
  BOOL m_modalEdit = FALSE;
  BOOL m_sysexAnalysis = TRUE, m_monitor = TRUE, m_link = FALSE, m_gridLines = TRUE;
  CClipFormat m_clipFormat;
  std::unique_ptr<CValueBox> m_valueBox;
  std::vector<std::unique_ptr<CValueBox>> m_retired;
  UINT_PTR m_monitorTimer = 0;
  tagMPEVENT m_monitored{};
  UINT_PTR m_measureTimer = 0;
  // While the song runs the follow walks from the top row it last put there (-1: from the top
  // row as it stands); a row's removal forgets it.
  bool m_running = false;
  int m_topCache = -1;
  int64_t m_measureEnd = 0, m_measureStart = 0;
  int m_measureRow = -1, m_measureTop = 0;
  // Measure play stopped the song, which had not stopped yet: the row's time once it has.
  bool m_measureReturn = false;
  // The queued song changes (level 0 ports, 1 track, 2 block, 3 event), whether something is
  // waiting for a pass and whether the pass is posted, the area it repaints, and whether the
  // block list's entries were re-keyed.
  CNotifyObjList m_queue;
  BOOL m_posted = FALSE, m_pending = FALSE, m_comboRefresh = FALSE;
  CRect m_dirty;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  // The block's events into the rows (with skipMarked not the empty and note-off kinds).
  BOOL InsertBlockEvents(ListBlock* entry, bool skipMarked);
  BOOL InsertRow(ListBlock* block, POSITION event, const tagMPEVENT& record, size_t* hint);
  BOOL IsHidden(const tagMPEVENT& record) const;
  void NoteBank(ListBlock* block, POSITION event, const tagMPEVENT& record);
  ListBlock* FindBlock(POSITION track, POSITION block) const;
  int RowOfEvent(POSITION track, POSITION block, POSITION event) const;
  void DrawCursorCell(CDC* dc);
  void RepaintRow(int row);
  // The transfer that fits the current track: the conductor's or the events'.
  std::unique_ptr<CEventTransform> MakeTransform();
  BOOL InsertSelected(const tagMPEVENT& record, POSITION event, BOOL playIt);
  void LoadSettings();
  void SaveSettings();

  CPlugPropPage* Frame() const;
  static bool ShowsBlock(const ListBlock& entry, POSITION track, POSITION block);
  bool IsCurrentBlockEntry(const ListBlock& entry) const;
  // True when the handles given name the current track and block.
  bool NamesCurrentBlock(const MPOBJECTID& ids) const;
  void MarkAllDirty();
  void ClampCursor();
  void Queue(int level, const MPOBJECTID& ids, int value);
  // A selection to apply in the pass, with a time range in ticks (start -1 without one).
  void QueueSelection(int level, const MPOBJECTID& ids, int64_t start, int64_t end);
  void QueueReload();
  void OnTrackRemoved(const MPOBJECTID& ids);
  void OnTrackModified(const MPOBJECTID& old, const MPOBJECTID& now);
  void OnTrackMoved(const MPOBJECTID& old, const MPOBJECTID& now);
  // The edited link blocks of that source (any block of the track without one) go; with
  // requeue they come back in the pass.
  void RemoveLinksTo(POSITION track, POSITION block, bool requeue);
  void RenameBlockEntries(const MPOBJECTID& old, const MPOBJECTID& now, LPCTSTR text);
  BOOL RefreshTrack(const MPOBJECTID& ids);
  BOOL AddConductorTrack(const MPOBJECTID& ids);
  void EnableChannelBox(const _MPTRACKINFO& track);
  void OnBlockRemoved(const MPOBJECTID& ids, bool removeCombo);
  void RemoveBlock(POSITION track, POSITION block, bool removeCombo);
  void OnBlockMoved(const MPOBJECTID& old, const MPOBJECTID& now);
  BOOL AddBlockFromSong(const MPOBJECTID& ids);
  void RefreshBlock(const MPOBJECTID& ids);
  void ForgetSelectedItem(POSITION event);
  // Into the selected items in time order, in place of the event's item.
  void PutSelectedItem(std::unique_ptr<CRowItem> item);
  // The event's row of that edited block, looked for at the time given (-1 none), then, with
  // anywhere, in every row.
  GapVector<ListRow>::iterator FindRow(const ListBlock* entry, POSITION event, int64_t time, bool anywhere);
  void RemoveEvent(const MPOBJECTID& ids);
  void OnEventReplaced(const MPOBJECTID& old, const MPOBJECTID& now);
  BOOL AddEvent(const MPOBJECTID& ids);
  void OnEventSelection(const MPOBJECTID& ids, bool select);
  void OnRangeSelection(const tagMPNOTIFY& record, bool select);
  BOOL ApplyEventSelection(const CSelectNotifyObj& entry);
  BOOL ReloadLinkedBlocks();
};
