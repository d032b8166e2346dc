// The piano roll's note pane: the notes of the shown blocks as rounded bars, one row per pitch
// (127 at the top), time running right. It keeps a mirror of those notes, read inside a read
// bracket; an event the song adds, changes or deletes is applied to it alone (the reads queued to
// WM_USER+80, the changed notes repainted), other changes read the shown blocks again. It edits them
// with the six tools: arrow, pencil, eraser, scissors, glue and brush.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "framework/view/EventTransform.h"
#include "framework/view/ScrlPlugView.h"
#include "interfaces/NotePalette.h"

inline constexpr UINT WM_PIANO_DRAIN = WM_USER + 80;
// Posted once when the song's selection changes while the cursor follows it.
inline constexpr UINT WM_PIANO_FOLLOW_SELECTION = WM_USER + 1;

// A shown note: a note event, or a note with trailing exclusive data (tagged) whose length is
// in its data bytes 4-7 and its pitch in data byte 1.
struct PianoNote {
  int start;  // song ticks
  POSITION event;
  int length;
  int pitch;
  bool tagged;
  int velocity = 0;
};

// The notes of one shown block, in time order.
struct PianoBlockList {
  POSITION track;
  POSITION block;
  int start = 0, end = 0;
  bool link = false;
  bool hasColour = false;
  COLORREF colour = 0;
  std::vector<PianoNote> notes;
  // Where the last drawing of the list began (a note's index): the notes before it end left of
  // what was drawn then. A change of the notes takes it back to the first.
  mutable size_t drawStart = 0;
};

// A note-pane hit: the note and the zone the pointer lies in.
struct CPianoHit : CRollHit {
  enum : DWORD { kLeftThird = 0x1, kRightThird = 0x2, kMiddle = 0x10, kSelectedByPress = 0x10000,
                 kCtrlOnSelected = 0x20000 };
  int pitch = 0;
  int start = 0, length = 0;
  int x = 0, y = 0;
};

// How a drag inside the pane moves notes.
enum class DragLock { TimeOnly = 1, PitchOnly = 2, Free = 3 };

// The length of a palette note in ticks: the value (whole note shifted right by the index), a
// dotted or tuplet value, then the gate percentage (at least one tick). An index outside 0-6
// counts as a quarter.
int PaletteNoteTicks(const NotePaletteState& state, int ticksPerQuarter, bool withGate);

class CNoteRollWnd : public CEditorPane {
 public:
  explicit CNoteRollWnd(CPlugSysDoc* doc);
  ~CNoteRollWnd() override;

  // ---- geometry
  int GetRowHeight() const { return RowHeightFor(m_zoomY); }
  static int RowHeightFor(int zoomY) { return (20 * zoomY + 6) / 12; }
  // The pitch a content y shows (also what a row of another editor of the family stands for).
  virtual int PitchFromY(int contentY) const;
  // The row (from the top) a pitch is drawn in.
  virtual int RowOfPitch(int pitch) const { return 127 - pitch; }
  // The pitch a dragged note of that pitch takes when the drag went from pitch from to to.
  virtual int MovedPitch(int pitch, int from, int to) const;
  // x of a time, rounded to the nearest pixel.
  int TimeToX(int ticks) override;
  virtual CRect GetItemRect(const PianoNote& note);
  // The vertical zoom: the highest visible selected note of the edited block (else the shown
  // caret when in view) stays on its screen row, else the top row stays on top; a range keeps
  // its rows and the caret is made one row high again.
  void SetZoomY(int zoomY);
  int m_zoomY = 6;
  // A scroll keeps the shown caret in view: its time at the left edge when it went out of the
  // span, its row held to the visible ones.
  void ScrollBy(int dx, int dy) override;
  // With the caret shown, following the song with play-scroll off moves the caret along.
  void SetPlayPosition(int ticks) override;

  // ---- the mirror
  void LoadBlocks(const std::vector<std::pair<POSITION, POSITION>>& blocks);
  // Reads every shown block again; FALSE when no read bracket opens.
  BOOL Reload();
  const std::vector<PianoBlockList>& Lists() const { return m_lists; }
  const PianoBlockList* CurrentList() const;
  static bool AcceptsEvent(const tagMPEVENT& e);
  // Seen while a shown block is read: the block, then each of its events.
  virtual void OnListBegin(const PianoBlockList& list) {}
  virtual void OnListEvent(const PianoBlockList& list, POSITION event, const tagMPEVENT& e) {}
  // After every shown block was read, inside the same read bracket.
  virtual void OnListsLoaded() {}
  // Whether an added, changed or deleted event is applied to the lists alone; else every change
  // reads the shown blocks again (a pane that keeps more of a block than its notes).
  virtual bool FollowsEventEdits() const { return true; }
  // The queued changes read from the song and the area they cover invalidated, as the update
  // message does; FALSE when no read bracket opens (the changes stay queued). changed gets that
  // area in client coordinates, empty when nothing changed or the whole pane was read again.
  BOOL ApplyQueuedChanges(CRect* changed = nullptr);
  int Reads() const { return m_reads; }
  CRect LastChanged() const { return m_lastChanged; }

  // ---- what the view asks of its main pane
  void PaneSelectBlock(POSITION track, POSITION block) override;
  std::vector<ShownBlock> PaneShownBlocks() override;
  void PaneSetShownBlocks(const std::vector<std::pair<POSITION, POSITION>>& blocks) override;
  int PaneOnNotify(const tagMPNOTIFY* record) override;
  int PanePaste(COleDataObject* data) override;

  // ---- drawing
  void Draw(CDC* pDC, const CRect& clip) override;
  // How many notes the last drawing walked, over every shown block.
  int DrawWalk() const { return m_drawWalk; }

  // ---- tools
  // The tool a tool code of the document's views selects.
  virtual int ToolForCode(int code) const { return code >= 0 && code <= 5 ? code : 0; }
  CRollHit* HitTest(UINT flags, int x, int y) override;
  void ClickEmpty(int x, int y) override;
  BOOL ClickHit(CRollHit* hit) override;
  void OnRangeSelected() override;
  // A time band: the notes ending after its start and every other event from its start on, at
  // any pitch.
  void OnTimeRangeSelected() override;
  // The resize of the selected notes by a drag of the hit's right third; TRUE when it ran.
  BOOL ResizeDrag(CPianoHit* hit);
  // Ends every selected note at its own end moved by delta; notes only (a tagged note's length
  // lies in its data), never below one tick.
  BOOL ResizeSelection(int delta);
  // The pencil's note at a press point: snapped time, the pitch of the row, the palette's length.
  BOOL InsertNoteAt(int x, int y);
  // The pencil's press at (x, y): the palette's note sounds while the pointer drags its end
  // (snapped to the grid); the release inserts it, a right button or a lost capture drops it.
  BOOL PencilDrag(int x, int y);
  // A note of the palette's length and velocity at a song time, on the note channel.
  tagMPEVENT PaletteNote(int time, int pitch);
  // The channel a note put in here takes: the current track's, or the channel box's when the
  // track has none.
  int NoteChannel();
  // The selection deleted, unless the current block cannot be written (said why).
  void DeleteSelection() override;
  BOOL InsertNote(const tagMPEVENT& note, LPCSTR undoName);
  void Divide(int x, int y);
  int Glue();
  void BrushPhase(int phase);
  void BrushPaint(int x, int y);
  void SelectPitchRange(int low, int high);
  // The current block can be written: a current track (2004), not a link block (2003).
  BOOL IsBlockEditable(BOOL tell);
  // The repeat dialog for the current block; a range of the cursor keys is its copy range.
  void Repeat();
  void Tell(UINT stringId);

  // ---- the step cursor: a caret 10 pixels wide and one row high at a time and pitch, and a
  // line at that time
  // Off destroys the caret; on makes and places it when it is not shown.
  void ShowCaret(BOOL on);
  BOOL IsCaretShown() const { return m_caretShown; }
  // The caret's client point.
  virtual CPoint GetCaretPoint();
  // Stores the caret's time and pitch, repainting the caret line's old and new columns.
  void MoveCaretTime(int time, int pitch);
  // Makes the caret one row high, its time held inside the visible span, placed and shown.
  void CreateCaret();
  // Puts the shown caret at the caret point.
  void PlaceCaret();
  void DrawCaretLine(CDC* pDC, const CRect& clip);
  // The latest start before (earliest after) a time among the current block's notes of a pitch;
  // -1 when none.
  int PreviousNoteTime(int time, int pitch) const;
  int NextNoteTime(int time, int pitch) const;
  // A double click off the edited block's notes: the block of a note of another shown block
  // under the point (the last shown first) becomes the edited one in the frame's block box. Its
  // list's index, -1 when no note is there.
  int SelectBlockAt(int x, int y);
  // Whether a client point lies on a shown note.
  virtual bool IsPointOnNote(const PianoNote& note, int x, int y);
  // Selects the current block's notes that start at the caret with its pitch, alone.
  void SelectNotesAtCaret();
  // The chord before the record's time again at that time, with the record's length and
  // velocity, in one "Insert Event" step; FALSE when nothing was inserted.
  BOOL InsertPreviousNotes(const tagMPEVENT& record);
  // A selection change of the edited block (or of the whole song): a repaint; while the cursor
  // follows the selection, the follow is posted once.
  void OnSelectionChanged(const tagMPNOTIFY& record);
  // Whether a selection change moves the cursor: off while the pane selects from a range or at
  // the cursor, where the cursor is already where the user put it.
  bool m_selectionFollows = true;
  // A time inside the current block (not before its start); 2005 said otherwise.
  BOOL IsInBlockArea(int time, BOOL tell);
  // The time zoom keeps the first visible selected note of the edited block (else the caret,
  // else the song position, when in view) at its screen x.
  void SetZoom(WORD ticksPerPixel) override;
  // The range selection grown to the cursor's snapped time and its row, from the pitch it began
  // on (Shift with the cursor keys).
  virtual void ExtendRangeToCaret();
  int m_caretTime = 0, m_caretPitch = 60;

  // ---- audition through the host, on the current track's port and channel
  // Sends a record; with fill it takes the current track's port, the track and its channel
  // (the channel box's when the track's is "any") first. FALSE when the host refuses it.
  BOOL SendEvent(tagMPEVENT record, BOOL fill);
  // A note (or a tagged note: its message first) sounding until StopAudition.
  BOOL PlayEvent(POSITION event);
  // On that channel, or the channel box's when it is -1 (the track's wins when it has one).
  BOOL PlayNote(int pitch, int velocity, int releaseVelocity, int channel = -1);
  // Note-offs for everything sounding, in the order it started.
  void StopAudition();
  void StopAuditionTimer();
  // The sounding notes end after half a second.
  void StartAuditionTimer();
  // A key of the keyboard: note-on with velocity 120, or its note-off (velocity 0).
  BOOL SendKey(int pitch, BOOL on);
  // The channel a track plays on: its own, or the channel box's when it has none.
  int PlayChannel(DWORD trackChannel);

  // A tracker or a drag beyond an edge scrolls the view one step that way.
  void OnAutoScroll(BYTE edges) override;

  COleDataSource* CreateDragSource(CRollHit* hit) override;
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, int x, int y) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, int x, int y) override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) override;
  // The outlines erased and the drag's sound stopped.
  void OnDragLeave() override;
  BOOL CanAcceptData(COleDataObject* data) override;
  // The pitch of a note or a tagged note.
  static int PitchOf(const tagMPEVENT& e);

  NotePaletteState m_palette;
  DragLock m_dragLock = DragLock::Free;
  BOOL m_middleCIsC3 = TRUE;
  BOOL m_link = FALSE;
  // Message boxes' caption (the string id).
  UINT m_caption = 1002;
  POSITION m_track = nullptr, m_block = nullptr;
  // Ticks per quarter of the song, read once a read bracket opens.
  int m_ticksPerQuarter = 480;

 protected:
  // A selection the pane makes itself leaves the cursor where it is.
  struct FollowPause {
    explicit FollowPause(CNoteRollWnd* pane) : pane(pane) { pane->m_selectionFollows = false; }
    ~FollowPause() { pane->m_selectionFollows = true; }
    CNoteRollWnd* pane;
  };
  // The current block's events before `to` as the selection alone, in one edit with an empty
  // name: a note or tagged note when takesNote(absolute start, event) says so, any other event
  // from `from` on.
  void SelectTimeBand(int from, int to, const std::function<bool(int, const tagMPEVENT&)>& takesNote);
  // A hit on the note with the zone and press flags, at the pointer (x, y).
  static CPianoHit* NewHit(const PianoBlockList& list, const PianoNote& n, DWORD flags, int x, int y);
  // A press on the note under the pointer selects it, alone or (Ctrl) beside the selection,
  // in an edit with an empty name after the read bracket ends; FALSE when no edit opens.
  BOOL SelectPressed(const PianoBlockList& list, const PianoNote& n, UINT flags, CDocAccess& read);
  // A press's hit: the sounding notes end and the hit note sounds, after the read bracket.
  CPianoHit* SoundPressed(CPianoHit* hit, CDocAccess& read);
  // The brush stroke being painted: time to pitch.
  const std::map<int, int>& BrushStroke() const { return m_brush; }
  // Keeps the tools at those positions, in that order, and deletes the others.
  void KeepTools(std::initializer_list<int> positions);
  void DrawList(CDC* pDC, const CRect& clip, size_t index, COLORREF colour, int t0, int t1, CPen* outline);
  // A drawing whose left edge (content x) lies left of the last one's starts every list at its
  // first note again: a long note beginning left of the old edge reaches into it.
  void KeepDrawStarts(const CRect& clip);
  void ForgetDrawStarts();
  // A note the drawing walked.
  void WalkedNote() { ++m_drawWalk; }
  // ---- event data dropped or dragged over the pane, from here or from elsewhere
  // Where the data's events land with the pointer at (x, y): the time its reference event (the
  // note it was grabbed by, else its earliest) takes, and the row the reference pitch goes to. A
  // drag from this pane keeps to its lock unless free (a copy, or Ctrl held).
  struct DropPlace {
    int time = 0, blockStart = 0;
    int reference = 0, target = 0;
    bool keepPitches = false;
  };
  DropPlace PlaceOf(const CEventTransform& in, int x, int y, bool free);
  // The record's block time (not below 0) and pitch as it lands; e.time comes relative to the
  // data's reference event.
  void Land(const DropPlace& place, tagMPEVENT& e) const;
  // The data's events inserted where they land, as the selection alone, in one step of that name.
  BOOL DropEvents(COleDataObject* data, int x, int y, LPCSTR undoName);
  // The caret's pitch brought to the visible rows after a scroll (showing: as the caret shows).
  virtual void HoldCaretPitch(bool showing);
  // Of the rows of the visible selected notes (in time order), the one a vertical zoom keeps on
  // screen; -1 for none. The highest note's.
  virtual int ZoomReferenceRow(const std::vector<int>& rows) const;
  // The scroll y that puts that row back at screen y d in rows g high: the nearest whole row.
  virtual int ZoomScrollFor(int row, int d, int g) const;
  // A repaint during a drag draws its outlines again (the drag erases them by XOR).
  void DrawFeedback(CDC* pDC);
  // The resize being dragged (flags 0 when none) and how far its outlines' right ends moved.
  CPianoHit m_resizing;
  int m_feedbackGrow = 0;
  // The grabbed note's new end for a drag dx pixels along, snapped.
  int ResizedEnd(int dx);
  void ResizeFeedback(int dx);
  // The blue bar lines over the grid: grey, solid on the beats, dotted between them.
  void DrawMeasureLines(CDC* pDC, const CRect& clip);
  // The grid lines of the measures that begin at those starts (the last one's end only).
  void DrawGridLines(CDC* pDC, const CRect& clip, const std::vector<int>& starts);
  BOOL ReadList(PianoBlockList& list);
  void QueueDrain();
  // An event of the song edited: applied to the lists, or the shown blocks read again.
  void OnEventEdit(const tagMPNOTIFY& r);
  void RemoveEvent(POSITION track, POSITION block, POSITION event);
  bool Shows(POSITION track, POSITION block) const;
  void AddEvent(POSITION track, POSITION block, POSITION event);
  void ShowPositionStatus(int time, int pitch);
  CString NoteName(int pitch) const;
  afx_msg LRESULT OnDrain(WPARAM, LPARAM);
  // With exactly one event of the edited block selected, the view scrolls to it and the cursor
  // goes to its time (a note's row brought into view); with none the pane is repainted.
  afx_msg LRESULT OnFollowSelection(WPARAM, LPARAM);
  // A press puts the cursor at the snapped time and the row under the pointer before the tool
  // runs; the tool's sound ends with it.
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  std::vector<PianoBlockList> m_lists;
  std::vector<std::pair<POSITION, POSITION>> m_shown;
  bool m_shownSet = false;
  bool m_drainQueued = false;
  bool m_followPosted = false;
  // Changes waiting for the update message: a read of every shown block, or events to read.
  bool m_reloadQueued = false;
  std::vector<std::array<POSITION, 3>> m_queuedEvents;
  CRect m_pendingInvalid, m_lastChanged;
  int m_reads = 0;
  // The content x of the last drawing's left edge, and the notes that drawing walked.
  int m_lastLeft = 0;
  int m_drawWalk = 0;
  UINT_PTR m_retryTimer = 0;
  std::map<int, int> m_brush;
  // The note the pencil is drawing (length 0: none) and the pointer's x it follows.
  PianoNote m_pencil{0, nullptr, 0, 0, false};
  int m_pencilFrom = 0, m_pencilX = 0;
  // The pencil note's length as the pointer has dragged its end.
  int PencilLength();
  CClipFormat m_format;
  // The note a drag inside the pane started on: its start and pitch and the pointer's offset.
  int m_dragStart = 0, m_dragPitch = 0, m_dragOffset = 0;
  bool m_dragFromHere = false;
  // Where a drag entered the pane (content coordinates): no scrolling until it moves off it.
  CPoint m_dragEntry{-1, -1};
  bool m_caretShown = false;
  int m_rangeAnchorPitch = 60;
  std::vector<tagMPEVENT> m_audition;
  UINT_PTR m_auditionTimer = 0;
  friend class CPianoArrowTool;
  friend class CPianoPenTool;
};
