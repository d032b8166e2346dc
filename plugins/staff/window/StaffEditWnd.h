// The staff pane of the staff view: every shown track as notation laid out by CStaffLayout,
// repainted when the song or its score data changes, with notes selected, entered with the pen,
// erased and deleted through the host, each action one undoable edit.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "framework/view/EventTransform.h"
#include "plugins/staff/plugin/CaretRollWnd.h"
#include "plugins/staff/plugin/StaffMessages.h"
#include "plugins/staff/window/StaffLayout.h"

// The pane posts this to itself to work off the changes it was told of.
inline constexpr UINT WM_STAFF_PENDING = 0x450;
// Posted by a paint that left measures empty: the warning waits for the paint to end.
inline constexpr UINT WM_STAFF_WARN_UNSHOWN = 0x451;
// Posted by a layout whose staff could not write a measure at its display quantize: wParam the
// next finer one (3 to 7), which every staff below it takes.
inline constexpr UINT WM_STAFF_RAISEQUANTIZE = 0x40B;

class CMPStaffPropPage;

class CStaffEditWnd : public CCaretRollWnd {
 public:
  explicit CStaffEditWnd(CStaffDoc* doc);
  ~CStaffEditWnd() override;

  // ---- rows
  void BuildTrackList() override;
  void SetShownTracks(const std::vector<POSITION>& tracks) override;
  int GetRowCount() override { return static_cast<int>(m_layout.m_rows.size()); }
  POSITION GetRowTrack(int row) override;
  CString GetRowName(int row) override;
  int GetCurrentRow() override { return m_layout.m_curRow; }
  BOOL SetCurrentRow(int row, BOOL keepView) override;
  CStaffSetting* GetRowSetting(int row) override;
  int GetRowTop(int row) override { return m_layout.StaffTop(row); }
  int GetVScrollRange() override { return m_layout.VScrollRange(); }
  int OpeningOriginY(int clientHeight) override { return m_layout.OpeningScrollY(clientHeight); }
  int GetRowExtent(int row) override;
  int GetStaffSpace() override { return m_layout.LineSpace(); }
  int GetRowHeight() override { return std::max(1, m_layout.LineSpace() / 2); }
  int GetLineHeight() override { return m_layout.LineSpace(); }
  void SetCurrentStave(int stave) override { m_layout.m_curStave = std::clamp(stave, 0, 2); }
  int GetCurrentStave() override { return m_layout.m_curStave; }
  int DrawRowHeader(CDC* dc, int row, int top, int x, int right) override;
  std::vector<int> GetRowStaveOffsets(int row) override;
  // From the stave header's menu: no note there to pick.
  void SetContextPoint(CPoint point) override {
    m_contextPoint = point;
    m_contextHead.x = -1;
  }
  void SetChosenBlock(POSITION block) override { m_layout.m_curBlock = block; }
  POSITION GetChosenBlock() override { return m_layout.m_curBlock; }
  std::vector<ShownBlock> PaneShownBlocks() override;
  void PaneSelectBlock(POSITION, POSITION block) override { m_layout.m_curBlock = block; }

  // ---- display
  int GetDisplayQuantize() override;
  void SetDisplayQuantize(int value) override;
  void SetVerticalZoom(int level) override;
  void Relayout() override;
  int TimeToX(int ticks) override { return m_layout.TimeToX(ticks); }
  int XToTime(int x) override { return m_layout.XToTime(x); }
  void SetZoom(WORD ticksPerPixel) override;
  // The time a zoom in keeps in view: the earliest selected note or mark shown, else the play
  // position while it shows; -1 for none.
  int ZoomInTarget();
  void Draw(CDC* pDC, const CRect& clip) override;
  int PaneOnNotify(const tagMPNOTIFY* record) override;
  // A tool chosen in another view of the window (a section's, the page's tool bar), told by a
  // view notice of the document whose value is the tool's number: the pane takes the same tool,
  // the arrow for a number it has no tool of. The tool taken; 0 for any other notice.
  int OnToolHint(const tagMPNOTIFY& record);
  // The score data took an object away (its key): the conductor's mark it made goes from the
  // window's list, the pane repainted when it was drawn.
  void OnScoreObjectRemoved(LONG key);

  // ---- selection and editing
  CRollHit* HitTest(UINT flags, int x, int y) override;
  void ClickEmpty(int x, int y) override;
  BOOL HasNoteSelection() override;
  BOOL HasMarkSelection() override { return !m_layout.m_markItems.empty(); }
  BOOL HasNoExpandableSelection() override;
  // A press of the arrow or the pen on a staff mark selects it (Ctrl adds it, or takes a
  // selected one out); FALSE when the press is no mark's.
  BOOL PressMark(UINT flags, CPoint point);
  // A press on a conductor's mark made from an event of the conductor track: the event selected
  // in the song (Ctrl adds it or takes it out), its staff made current, and without Ctrl the
  // selection dragged from it. FALSE when the press is no such mark's.
  BOOL PressConductorMark(UINT flags, CPoint point);
  // The selected marks (the staves' and the conductor's) moved, or stretched, by a drag from the
  // pressed one, by the zone of the press; a conductor's mark has its own zones.
  void DragMarks(const CStaffLayout::MarkItem& item, CPoint press, bool conductor = false);
  // A Ctrl drag of a selected mark of the score data: once the mouse moves, the selection's data
  // with the pressed mark's key and time, which a drop copies so that the mark lands under the
  // pointer (never moved). FALSE when the mouse did not move.
  BOOL CopyDragMarks(const CStaffLayout::MarkItem& item, CPoint press);
  COleDataSource* CreateMarkDragSource(const CStaffLayout::MarkItem& item, CPoint press);
  // A press on a note of the score data alone (no host event) selects it in the pane's own
  // list: Ctrl takes it out, else it becomes the only selected note; a host note chosen without
  // Ctrl leaves no such note selected.
  void SelectEvent(const MPOBJECTID* event, UINT flags) override;
  // Notes and marks alike.
  void DeselectAll() override;
  void DeleteSelection() override;
  void DeleteSelectedEvents();
  // The current block is a link block or none: the user is told, TRUE.
  BOOL RefuseLinkBlock();
  // The score data's articulation generators for the first selected mark.
  void ScoreArticulation();
  // The text of the mark the pointer was last over (texts, expression, rehearsal, tempo and
  // tempo-change marks) edited in its dialog and written back as one undoable edit "Event
  // change"; a link block is refused.
  void ChangeText();
  // The dialog of a text-bearing mark run on it; TRUE when the mark was written back.
  BOOL EditMarkText(const CStaffLayout::MarkItem& item);
  // The staff mark the pointer was last over or pressed.
  CStaffLayout::MarkItem m_hitMark;
  BOOL m_hasHitMark = FALSE;
  // The glue's join and "Append Selected Note": the selected notes of each pitch connected.
  int ConnectSelectedNotes();
  // The caret to the grid time (the time itself when `snap` is false) and the step of the
  // current staff under a pane point; the system caret follows when it is shown.
  void MoveCaretTo(CPoint point, bool snap = true);
  // The brush: the press point fixes the pitch (and on a tablature staff the string, on a
  // percussion staff or from the percussion palette the group's note); every grid time the drag
  // passes gets one of the palette's notes, grace notes, marks (each a measure long; not the
  // text-bearing ones) or percussion notes, all entered at the release as one undoable edit
  // "Insert Event".
  void BrushPress(int x, int y);
  void BrushPhase(int phase);
  void BrushPaint(int x, int y);
  // The press with the palette's setting, and the release.
  void BrushBegin(const StaffNoteSetting& tool);
  void BrushEnd();
  // The note and channel (-1: the track's) the brush enters, found at the press point; FALSE
  // when there is none (no percussion group there, no string).
  BOOL BrushTarget(int x, int y, int* note, int* channel);
  // The input setting of the brush's kind: the percussion palette's for percussion notes.
  StaffInputSetting BrushInput();
  StaffNoteSetting m_brushTool;
  std::set<int> m_brushPoints;
  // The drag's note and channel; note -1 while no drag is under way or it was refused.
  int m_brushNote = -1, m_brushChannel = -1;
  CPoint m_brushPress{0, 0};
  // The event joins the selection; nothing is taken out of it.
  void SelectAlso(const MPOBJECTID& event);
  // The arrow's band: the notes under it become the selection.
  void OnRangeSelected() override;
  void ClearNoteSelection() override { DeselectAll(); }
  BOOL CanSelect(int mode, int time, BOOL marks) override;
  void SelectByMode(int mode, int time) override;
  void InvertSelection() override;
  // dx grid steps, dy cursor positions (down positive).
  void MoveSelection(int dx, int dy) override;
  // On a tablature staff its string lines (in steps of two), on a percussion staff the rows of
  // the current stave's groups: from two line spaces above its top line to five below.
  BOOL GetStaveRange(int* first, int* last, BOOL* twoStep) override;
  int SelectAtCursorInRange(int time, int row, BOOL forward, BOOL exact) override;
  void SelectAtCursorTime(int row) override;
  void MoveSelectionWithCursor(int oldTime, int oldRow) override;
  void ExtendRangeToCursor(int oldTime, int oldRow) override;
  // The cursor row whose middle is nearest a client y on the current staff.
  int CursorRowAtY(int y);
  // The first note, else staff mark, of the current staff at a cursor row whose time the test
  // takes, in the order of the laid-out measures (their notes backwards when not forward),
  // selected in the song (a note of the score data alone in the pane's list) and sounded; a
  // link block's is only made the current block. Its time, or -1 when none qualifies.
  int SelectAtCursor(int row, BOOL forward, const std::function<int(int)>& test);
  BOOL InsertNoteAtCursor(int length, BOOL sameTime) override;
  void GetCursorPoint(CPoint* out) override;
  // The cursor starts at the current stave's middle C place (ten rows under its top line), on a
  // tablature at its top string.
  void ResetCursorRow() override;
  // The clipboard and drops: the framework's event streams of the staff's block.
  COleDataSource* CreateDragSource(CRollHit* hit) override;
  COleDataSource* MakeDataSource() override { return CreateDragSource(nullptr); }
  // The score data's stream of one of the shown staffs, another editor's events, or (during this
  // pane's own drag) the conductor track's events; nothing without a staff.
  BOOL CanAcceptData(COleDataObject* data) override;
  // A paste goes in at the caret's time; the context menu's point is forgotten.
  int PanePaste(COleDataObject* data) override;
  int GetPasteTime();
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) override;
  // A copy drop at a client point.
  BOOL DropData(COleDataObject* data, int x, int y);
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, int x, int y) override;
  // Data the pane takes (CanAcceptData) entering from elsewhere shows the pen's note ghost,
  // which follows the pointer until the drop or until the drag leaves.
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, int x, int y) override;
  void ShowDragFeedback(COleDataObject* data, int x, int y) override;
  // While this pane's notes are dragged their ghosts follow the pointer over it; they are gone
  // when it leaves the pane and when the drag ends.
  void OnDragLeave() override;
  void SetDragSource(int flag) override;
  // The page's commands the pane carries out.
  BOOL RunEditCommand(UINT id) override;
  BOOL IsEditCommandEnabled(UINT id, int* checked) override;
  // The measure a signature command works on: the one under the context menu's point, else the
  // one at the song position.
  int CommandMeasure();
  void OpenKeyTimeDialog();
  // The palette's note setting (none without a palette) and, for a tuplet item, its tuplet code.
  StaffNoteSetting PaletteNoteSetting(int* tupletCode);
  // The current staff's selected host notes turned into notes of the score data as the palette
  // says; a link block is refused.
  void ChangeToScore();
  // The staff setting dialog on the current staff; on OK its record goes to the score data.
  void OpenStaffSetting();
  void OpenClefDialog();
  void OpenRepeatDialog();
  // The note the note page shows: the head under the context menu's point, else the first
  // selected note of the current staff (of any shown staff when it has none).
  struct PropertyNote {
    POSITION track = nullptr, block = nullptr, event = nullptr;
    LONG entry = -1;
    int index = -1;
  };
  bool FindPropertyNote(PropertyNote* out);
  void OpenNoteProperties();
  // On a percussion staff: the current note's pitch when its drum note belongs to a group, else -1.
  int PercussionNoteOf(const PropertyNote& note);
  // Another note of a group for the current staff's selected notes (the score data's by request),
  // as one "Event change" step; the selection is cleared.
  void ChangePercussionNote();
  // A message box of the staff with the string.
  void Tell(UINT stringId) { Message(stringId); }
  // The notes that start at the latest note start before the caret, copied to the caret at the
  // palette's length and velocity and sounded.
  void InsertSameNote();
  // ---- tablature
  // The fret menu (0-24) at a client point; `fret` is the default on entry, the choice on
  // return. FALSE when nothing was chosen.
  BOOL ChooseFret(int x, int y, int* fret);
  // The string under the point and the note and channel of the fret chosen there (fret 0
  // without asking); FALSE when the menu was cancelled or the staff is no tablature.
  BOOL TabNoteAtPoint(int x, int y, int* channel, int* note, int* fret, BOOL askFret);
  // The hit note of a tablature staff moved to the fret chosen for it: a host note (`event`) or
  // a note of the score data of no event of its own (`score`), one step with the partial repeat
  // update inside. FALSE when the menu was cancelled or nothing changed.
  BOOL ChangeFretOfHitNote(POSITION block, POSITION event, int x, int y, const CStaffLayout::ScoreNoteRef& score = {});
  // A tablature track's notes put on the channels of their strings, as one "Event change" step
  // with the partial repeat update inside; the pane laid out anew. FALSE when nothing changed.
  BOOL SplitTabChannels(POSITION track, int strings, const BYTE* openPitches, const BYTE* channels);
  // The pen at a client point: what the palette has chosen entered there (a note, or a mark
  // placed where the button is released); FALSE when it was refused (the user was told why).
  BOOL PenInput(int x, int y);
  // Where the button goes up after a press at a client point, the pane tracking the pointer.
  CPoint ReleasePoint(int x, int y);
  // A palette mark of a kind entered from a press and its release (client points): a span
  // between the two, any other mark at the release; text-bearing marks ask for their text.
  BOOL EnterPaletteMark(int kind, CPoint press, CPoint release, BOOL shift);
  static BOOL IsSpanMark(int kind);
  static BOOL IsTextMark(int kind);
  // A new text, expression, rehearsal, tempo or tempo-change mark at a time near a client point,
  // its text asked for: the record to enter, its text in task memory and its font in the extra
  // bytes; FALSE when the dialog gave nothing.
  BOOL AskTextMark(int kind, int x, int y, int time, int channel, BOOL shift, SCOREMARKRECORD* record);
  // The pen's conductor mark of a detail released at a client point: the repeat counts and
  // endings some details carry are asked for first. FALSE when cancelled or refused.
  BOOL EnterConductorMark(int detail, CPoint release);
  // The pen's note commands and groupings (palette kinds 3 and 4), after its band or its press
  // on a note: a note command to the selected notes, a tuplet of them, a new tuplet at the
  // point when the current staff has none selected, or another grouping.
  void PenCommand(const StaffNoteSetting& tool, int x, int y);
  BOOL ApplyNoteCommand(const StaffNoteSetting& tool);
  BOOL GroupSelection(const StaffNoteSetting& tool);
  BOOL MakeTupletOfSelection();
  // The tuplet dialog: the count code (notes - 2), the ticks of each note and the value word
  // the notes show (unit x 256 + note value); FALSE when cancelled.
  BOOL AskTuplet(int* countCode, int* ticksPerNote, int* shownWord);
  // The pen's new tuplet at a client point (the pitch there, or the percussion note).
  BOOL EnterTuplet(int x, int y);
  // The pen's percussion note of a palette item released at a client point: the palette's item
  // while the percussion palette is shown, else the group entry under the point.
  BOOL EnterPercussionNote(int detail, CPoint release);
  // The palette's page (8: the percussion palette), 0 without a palette.
  int PaletteMode();
  // The note a pen or brush entry takes on a percussion staff, or from the percussion palette
  // while it is shown: the group entry at the point, else `note`; -1 for none.
  int PercussionEntryNote(int x, int y, int detail, int note);
  // The pen's time shift at a client x: everything of the current staff from the grid time there
  // on moved later by the note-length table's entry `detail`.
  BOOL ShiftFromPoint(int detail, int x);
  // The pen's grace note of a detail at a client point, its pitch sounding meanwhile.
  BOOL EnterGraceNote(int detail, CPoint at);
  // A MIDI note of a length at a client point and a time (-1: before the song): a tablature's
  // string there at the fret its menu picks, a percussion staff's group entry, else the pitch
  // there with the palette's accidental; the percussion palette's item while it is shown. The
  // note sounds as it goes in.
  BOOL EnterNote(CPoint at, int time, int length, const StaffNoteSetting& tool);
  // The time an entry at a client x takes: the cursor's while one is entered there, else the
  // time under x (snapped to the grid when asked).
  int EntryTime(int x, bool snap);
  // The dialog of a text-bearing mark near a client point ((0, 0): where it likes), seeded with
  // a text and, for an existing mark, its font and tempo; on OK the record takes the kind, the
  // text (task memory) and, for a new mark, the text's width in ticks. FALSE when cancelled or
  // the text is empty (a tempo mark may do without one while it has a figure).
  BOOL RunMarkTextDialog(SCOREMARKRECORD* record, LOGFONT* font, int kind, int x, int y, const CString& text,
                         BOOL existing);

  // A stave's channel shown in the page's channel box and handed to the control section, when
  // the track's own channel (above 15) leaves each stave its own; FALSE, nothing shown, otherwise.
  // The second form for the current staff's track.
  BOOL ShowChannelInSection(POSITION track, int channel);
  BOOL ShowCurrentChannel(int channel) { return ShowChannelInSection(GetRowTrack(m_layout.m_curRow), channel); }
  // The channel shown last, -1 before any.
  int m_sectionChannel = -1;
  // An arrow press on a note makes its staff and stave current.
  void PressHead(CPoint point);

  // The pen followed from a press at a client point to its release, the layout's ghost (set up
  // by the caller) drawn where the pointer is and the pitch under a note ghost sounding as it
  // changes; the ghost is gone afterwards. The end is the release point (`atCursor`) or the
  // pointer's last place (the press when it never moved).
  CPoint TrackGhost(int x, int y, bool atCursor);
  void MoveGhost(CPoint at);
  // The pen's trackers and the drags over the pane: past the pane's edges (the tracker's edge
  // bits) the view scrolls the pane with its header and sections by one step; the edges back.
  int ScrollWhileTracking(BYTE edges);
  void OnAutoScroll(BYTE edges) override;
  // The pitch the pen sounds, and how it enters notes, while it tracks.
  int m_pointerPitch = -1, m_penVelocity = 100, m_penAccidental = 3;
  // What a note ghost sounds as it moves: 0 nothing (a tablature), 1 the pitch under it, 2 the
  // note of the percussion group under it. Set, with the first sound at the press, by
  // StartGhostSound.
  int m_ghostSounds = 0;
  void StartGhostSound(int x, int y);

  // A note sounded at the current staff's port and channel (its own channel when it has one)
  // until StopPreviewNotes; the preview timer stops it after half a second.
  void PlayPreviewNote(int note, int velocity, int channel, int release);
  void StopPreviewNotes();
  void StartPreviewTimer();
  std::vector<tagMPEVENT> m_previewNotes;
  UINT_PTR m_previewTimer = 0;

  // The changes told since the last pass, worked off by the next one.
  void WorkPending();

  // ---- following the song (StaffSongChanges.cpp)
  // Told at once of a track, block or event change: only what names the object is dropped or
  // re-addressed, nothing is read; what needs the song waits in the pending list.
  void OnTrackEdit(const tagMPNOTIFY& record);
  void OnBlockEdit(const tagMPNOTIFY& record);
  void OnEventEdit(const tagMPNOTIFY& record);
  // The same changes worked off by the pass, inside a read bracket.
  void ApplyTrackEdit(const tagMPNOTIFY& record);
  void ApplyBlockEdit(const tagMPNOTIFY& record);
  void ApplyEventEdit(const tagMPNOTIFY& record);
  void ApplyEventInsert(POSITION track, POSITION block, POSITION event);
  // Inside a read bracket: an event selected in the song joins the staff's selection and takes
  // the caret to it (a conductor event to its time); one deselected leaves the selection.
  void SyncEventSelection(POSITION track, POSITION block, POSITION event);
  // A conductor's mark made from the event re-addressed to `moved`, or deleted when it is null;
  // whether there was one.
  BOOL ReplaceCachedEvent(const MPOBJECTID& old, const MPOBJECTID* moved);
  // Whether a signature change of the conductor tables was made from the event.
  BOOL IsConductorRecordEvent(POSITION event) const;
  // The staff's selection entries of the event re-addressed to `moved`, or dropped when it is null.
  void ReplaceEventRefs(const MPOBJECTID& old, const MPOBJECTID* moved);
  // Where the pass puts the caret: on a note inserted selected into a shown staff (its row, block,
  // note number and song time); time -1 for nowhere.
  struct CaretNote {
    int row = 0;
    POSITION block = nullptr;
    int note = -1;
    int time = -1;
  };
  CaretNote m_caretNote;
  // The caret to that time and note's step, the staff current and the view scrolled to it.
  void MoveCaretToNote();
  void ApplyEventChange(const tagMPNOTIFY& record);
  // A block selected or deselected in the song: in Link mode the staves follow the selection.
  void ApplyBlockSelect(const tagMPNOTIFY& record);
  void QueueEditNotify(const tagMPNOTIFY& record, const GUID& kind);
  // The left-edge time from the shown tracks' blocks (the same time kept at the left edge) and
  // the horizontal bar's reach to their latest end; with play the play line to the song position.
  void ComputeTimeRange(BOOL withPlay);
  // The shown tracks replaced: the staves, their settings and the page's boxes made anew, the
  // first staff current with its first selected block (else its first block).
  void ShowTracks(const std::vector<POSITION>& tracks);
  // The candidates (the tracks of the selected blocks, else the shown ones) that still are in
  // the song and hold a block, in song order, shown.
  void SyncLinkedTracks();
  // The tracks of the song's selected blocks, each once, as the next candidates; shown empty
  // until SyncLinkedTracks when asked.
  void CollectSelectedBlocks(BOOL show);
  // The staff of a shown track taken away with its entry in the page's track box; FALSE when
  // the track is not shown.
  BOOL RemoveStaffOfTrack(POSITION track);
  void RemoveStaffAt(int index);
  void SetTrackHandleAt(POSITION track, POSITION newTrack);
  void MakeBlockCurrent(int index, POSITION track, POSITION block);
  int IndexOfTrack(POSITION track) const;
  // The laid-out measures go; the next paint builds them again.
  void ClearLineCache();
  // The staff's own selection lists emptied; the song's selection stays.
  void DropStaffSelection();
  // Everything of one block (every block of the track when block is null) leaves the staff's
  // selection lists and the pointer's last hits.
  void DropBlockSelection(POSITION track, POSITION block);
  void RefreshBlockName(POSITION track, POSITION block);
  // The page's track box: one entry per staff, the track's name or "Track" and its number.
  void RefreshTrackNames();
  // The page's block box: the track's blocks by name, an unnamed one "Block" and a count.
  void FillBlockCombo(POSITION track);
  // The page's block box shows the track's first selected block, else its first block.
  void SelectBlockInPage(POSITION track);
  BOOL IsLinkSourceShown(POSITION track, POSITION block);
  BOOL IsConductorTrack(POSITION track);
  // Every track and block handle the pane and its page keep, for the tests' checks.
  std::vector<POSITION> HeldHandles();
  // The staff page the pane lies in, null outside one.
  CMPStaffPropPage* Page();

  CNotifyObjScrList m_pendingList;
  std::vector<POSITION> m_selBlockTracks;
  BOOL m_needTrackSync = FALSE;

  CStaffLayout m_layout;
  CClipFormat m_format;
  BOOL m_pendingPosted = FALSE;
  // Set while a pass runs: a pass asked for from inside it (a message box pumping messages)
  // is run by the outer pass when it is done, never over what the outer pass is walking.
  BOOL m_inPass = FALSE, m_passAgain = FALSE;
  BOOL m_needTables = TRUE, m_needBuild = TRUE, m_needSettings = FALSE;
  int m_builtScrollX = -1, m_builtWidth = -1;
  // Where a drag of this pane's notes started: the pressed note's time (the grid time under the
  // press when no head was pressed) and the staff step of the pressed head's middle (of the
  // press when no head was pressed), how far below that middle the press was, and what the drag
  // may change: 1 the time alone (pressed on a head's left half), 2 the pitch alone (its right
  // half), 0 both. A grace note dragged in time keeps off the grid.
  int m_dragTime = 0, m_dragStep = 0, m_dragAxis = 0, m_grabOffsetY = 0;
  bool m_dragGrace = false;
  // The pen's note ghost shown for a drag over the pane, and its end.
  bool m_dropGhost = false;
  // The drag is a copy whatever keys are held (a Ctrl drag of marks).
  bool m_copyDrag = false;
  void EndDropGhost();
  // The note of the score data alone that the last hit found (its hit names no event).
  CStaffLayout::ScoreNoteRef m_hitScoreNote;
  // What the pointer is over since its last move, and the status texts it showed.
  CStaffLayout::PointerHit m_pointer;
  CString m_statusPosition, m_statusPitch;
  // The status texts and the hit zones of a client point.
  void ShowPointerStatus(int x, int y, BOOL snap);
  void HitTestPointer(int x, int y);
  // The user was told once that some measures show nothing.
  BOOL m_warnedUnshown = FALSE;
  // Where the last context menu was asked for (client, snapped to the grid); x -1 when the
  // command did not come from it.
  CPoint m_contextPoint{-1, -1};
  // The same point before snapping, where a note may be picked; x -1 likewise.
  CPoint m_contextHead{-1, -1};

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  // The event alone selected in the song with its block, or without an event the object of the
  // score data (its item `index`) through the score data; with the arrow the event list is asked
  // to open on it. FALSE when the song's selection could not be changed.
  BOOL OpenEventListOn(POSITION track, POSITION block, POSITION event, LONG art = -1, int index = -1);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
  afx_msg LRESULT OnPending(WPARAM, LPARAM);
  afx_msg LRESULT OnWarnUnshown(WPARAM, LPARAM);
  afx_msg LRESULT OnRaiseQuantize(WPARAM quantize, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void PostPending();
  void Message(UINT stringId);
  // After an edit: the refusal told, or the pane laid out again; TRUE when it was made.
  BOOL Edited(UINT refused);
  // One action of the pane in one undo step: its host edit, opened here under `undoName`, stays
  // open over the partial repeat update that follows it; a refusal is told once the step is
  // closed. An action that did nothing (-1) gives FALSE without a word.
  BOOL EditInOneStep(const CString& undoName, const std::function<UINT()>& action);
  // The refusal told; the pane repainted; TRUE without one.
  BOOL Told(UINT refused);
  // An edit made: the pane laid out anew and, while the page says so, the partial repeat marks.
  void Made();
  // Once the partial repeat marks made their stretches anew, the range band goes.
  void DropRangeAfterRepeats();
  // After an edit, while the page says so, the partial repeat marks are made again.
  void AutoUpdateRepeatMarks();
  // The note length and velocity of the page's note palette (a quarter at velocity 100 without).
  void PaletteNote(int* length, int* velocity, int* accidental);
  // The cursor's client point at the middle of its row, as a press of the pen there.
  CPoint CursorCentre();
  // While the palette's tool is entered at the cursor: its time and, for a mark that spans, the
  // end (-1 otherwise).
  int m_cursorEntryTime = -1, m_cursorEntryEnd = -1;
};

// Installs the pane as the staff view's pane.
void RegisterStaffEditPane();
