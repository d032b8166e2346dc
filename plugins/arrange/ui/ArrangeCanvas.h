// The arranger's time canvas: from the top the chord lane (the song's chord names), the ruler,
// the rows of chord boxes (the engine's proposals), the row of chord event items and the style
// block lane, all against one time axis. It converts between song time and x through a
// per-measure grid (each measure's own beat width and beat length), scrolls and follows the
// play position, keeps a time-sorted cache of the song's chord events that its style blocks
// take their chords from, writes the chords of the boxes the user picks, and paints everything
// into its drawing surface before copying it to the window.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "framework/ui/MenuEx.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Ole.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/doc/StyleBlk.h"
#include "plugins/arrange/style/StyleFile.h"
#include "plugins/arrange/ui/ChordItems.h"
#include "plugins/arrange/ui/DrawingSurface.h"
#include "plugins/arrange/ui/NotifyCombo.h"

class CArrangeDoc;

namespace arrange {
// A new block of a section of the style from top to end, with the editor's part tracks and
// port, its chords from the source; null when it cannot be made.
CStyleBlk* NewSectionBlock(CEditor* editor, const CStyleFile& reader, int section, DWORD top, DWORD end,
                           IChordSource* chords);
}  // namespace arrange

class CArrangeCanvas;

// Hands each step of a drag over the canvas to the canvas.
class CCanvasDropTarget : public COleDropTarget {
 public:
  explicit CCanvasDropTarget(CArrangeCanvas* canvas) : m_canvas(canvas) {}
  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  void OnDragLeave(CWnd* pWnd) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

 private:
  CArrangeCanvas* m_canvas;
};

class CArrangeCanvas : public CWnd, public arrange::IChordSource, public arrange::IBlockHolder {
 public:
  // Band tops and bottoms of the canvas, in client pixels.
  static constexpr int kChordLaneBottom = 20, kRulerTop = 21, kEventRowTop = 188, kEventRowBottom = 205,
                       kBlockTop = 228, kBlockBottom = 249, kCanvasBottom = 258, kBoxHeight = 16;
  static constexpr COLORREF kSelected = 0xD5FF00, kDefaultSection = 0xFF6666;

  CArrangeCanvas();
  ~CArrangeCanvas() override;

  BOOL CreateCanvas(CWnd* parent, const CRect& rect, UINT id);
  void AttachEditor(CEditor* editor);
  CEditor* GetEditor() const { return m_editor; }

  // ---- Geometry
  static int PixelScale(int zoom);
  static double ZoomFactor(int zoom);
  void RebuildMeasureGrid();
  void SetZoom(int index);
  int GetZoom() const { return m_zoom; }
  double GetZoomFactor() const { return ZoomFactor(m_zoom); }
  void RefreshItemGeometry();
  void SetScroll(int x);
  int GetScroll() const { return m_scroll; }
  int GetMeasureCount() const { return static_cast<int>(m_beatWidths.size()); }
  // Per-measure grid values of measure m0 (from 0; past the grid the last entry).
  unsigned BeatWidthOf(int m0) const;
  unsigned BeatsOf(int m0) const;
  unsigned BeatTicksOf(int m0) const;
  BOOL ToVisibleX(int absoluteX, int* visibleX) const;
  _EDT_MEAS XToMeasPos(int visibleX) const;
  int MeasPosToX(int m0, int beat, int tick) const;
  int TimeToX(int64_t time) const;
  int64_t XToTime(int visibleX, int snap) const;
  void GetVisibleTimeRange(int64_t* start, int64_t* end) const;
  void FollowPlayPosition(int64_t t);
  int GetEffectiveScrollMode() const { return m_scrollLock ? 0 : m_scrollMode; }
  int GetScrollMode() const { return m_scrollMode; }
  void SetScrollMode(int mode) { m_scrollMode = mode; }
  // What the view tells the canvas of itself: Scroll Lock and whether the song plays.
  void SetViewState(BOOL scrollLock, BOOL playing) {
    m_scrollLock = scrollLock;
    m_playing = playing;
  }
  // How the canvas asks its view to scroll to an absolute x (scroll bar and offset together).
  void SetScrollRequest(std::function<void(int)> scrollTo) { m_scrollTo = std::move(scrollTo); }
  int GetTool() const { return m_tool; }
  void SetTool(int tool) { m_tool = static_cast<short>(tool); }

  // ---- Sections and their colours
  static int SectionKindOf(const CString& name);
  static const char* SectionKindName(int kind);
  static int SectionKindCount() { return 6; }
  static int StyleBlockHeight() { return 21; }
  void SetSectionColour(int kind, COLORREF colour);
  COLORREF GetSectionColour(int kind) const;

  // ---- Drawing
  void RecreateSurface();
  CDDBitmap* Surface() const { return m_surface.get(); }
  // One paint: the surface filled and drawn; FALSE when nothing could be drawn.
  BOOL Render(const CRect& drawable);
  void DrawStyleBlockFace(CDC* dc, const CRect& rect, const CString& name, COLORREF colour, BOOL muted);
  static CString FitText(CDC* dc, const CString& text, int width, int margin);
  void DrawPlayCursor(CDC* dc, int x);
  int GetLastCursorX() const { return m_lastCursorX; }
  CFont* BlockFont() { return &m_blockFont; }
  CFont* ChordFont() { return &m_chordFont; }

  // ---- Chord lane
  struct ChordEntry {
    int64_t time;
    POSITION event;
    DWORD code;
    CString name;
  };
  static BOOL IsChordData(const BYTE* data, DWORD length);
  void LoadChordCache();
  const std::vector<ChordEntry>& Chords() const { return m_chords; }
  int FindChordEntry(POSITION event) const;
  void OnChordInserted(const tagMPNOTIFY& n);
  void OnChordDeleted(const tagMPNOTIFY& n);
  void OnChordChanged(const tagMPNOTIFY& n);
  void OnChordMoved(const tagMPNOTIFY& n);
  void OnChordStateChanged(const tagMPNOTIFY& n);
  BOOL ChordAt(int64_t t, int64_t* start, DWORD* code, int64_t* nextTime, DWORD* nextCode) override;
  // The index drawing starts from: the chord in force at the left edge; -1 when none shows.
  int ChordStartIndex(int64_t left, int64_t right) const;

  // ---- Chord boxes and chord event items
  void ClearChordBoxes();
  CChordBoxItem* AddChordBox(int startNum, int startDen, int lengthNum, int lengthDen, int rows);
  void BuildChordEventItems();
  const std::vector<std::unique_ptr<CChordBoxItem>>& Boxes() const { return m_boxes; }
  const std::vector<std::unique_ptr<CChordEvntItem>>& EventItems() const { return m_eventItems; }
  CChordBoxItem* HitTestItem(int visibleX, int y) const;
  BOOL ApplyChordBox(CChordBoxItem* box, BOOL inside);
  // A box's candidate rows, each its chord names joined by " | ", in a list opened over `rect`
  // (canvas pixels), wider to the left when an entry needs it; the choice made there becomes the
  // box's row (its chords written when the box is selected).
  void OpenRowList(CRect rect, CChordBoxItem* box);
  void CloseRowList();
  CComboBox* RowList() const { return m_rowList.get(); }
  void ReapplySelectedBoxes();
  void ReleaseBoxesAt(int64_t time);
  void LowerChordGuard() { m_chordGuard = 0; }
  // Set while a run's changes are still coming back from the song.
  BOOL GetRunFlag() const { return m_runFlag; }
  void SetRunFlag(BOOL on) { m_runFlag = on; }
  BOOL WriteChordEvent(int64_t time, BYTE root, BYTE type, BYTE bass, BYTE bassType);
  void InsertChordAt(int64_t time, BYTE root, BYTE type);
  void DeleteChordsInRange(int64_t start, int64_t end);
  // The song's first chord at or after `from` moved to `to`.
  BOOL MoveFirstChordFrom(int64_t from, int64_t to);
  void InsertItemChord(CChordBoxItem* item);
  void RestoreRunChords(const CChordBoxItem::Runs& runs);
  void ReplaceChordsUnderItem(int64_t start, int64_t end, CChordBoxItem* item);

  // ---- Style block selection and the commands on the selection
  std::vector<CStyleBlk*>& SelectedBlocks() { return m_selectedBlocks; }
  // The editor is about to delete every block: the preview ends, the selection and the block
  // under the mouse are dropped.
  void ForgetBlocks() override;
  void SelectAllBlocks();
  // Every chord when no style block is selected, else every visible block.
  void SelectAll();
  BOOL AnyChordSelected() const;
  // The cache index of the one selected chord; -1 unless exactly one is selected.
  int SelectedChordIndex() const;
  // ---- Context menu and Replace Style
  void SetKeyboardMenu(BOOL keyboard) { m_keyboardMenu = keyboard; }
  void ShowContextMenu(int screenX, int screenY);
  // Menu 2024 loaded into `menu` with its items checked and grayed for the selection; its popup.
  CMenu* PrepareContextMenu(CMenu& menu);
  // The "Replace Style" popup: "Select Style..." and the sections of the selected blocks' style.
  void FillReplaceStyleMenu(CMenu* popup);
  void OpenReplaceStyleDialog();
  // The Create Style Block dialog shown over a range (mode 1 create, 0 replace), the choice it
  // hands back kept; its result.
  INT_PTR RunStyleDialog(int mode, int64_t start, int64_t end);
  void ApplySectionItem(int i);
  // Every selected block replaced by section n of the style, in one "Replace Style" step.
  BOOL ReplaceSelectedWithSection(const arrange::CStyleFile* reader, int n);
  // Every selected block replaced by the section of the style its own section maps to; not
  // final: the new blocks only sound in the old ones' place; no reader: that preview ends.
  BOOL ReplaceSelectedWithStyle(const arrange::CStyleFile* reader, BOOL final);
  CString MapSectionName(const arrange::CStyleFile& reader, CStyleBlk* old, const CString& name);
  const std::vector<std::unique_ptr<CStyleBlk>>& PreviewBlocks() const { return m_preview; }
  int64_t GetSelectionStart() const;
  int64_t GetSelectionEnd() const;
  CStyleBlk* GetHoverBlock() const { return m_hoverBlock; }
  void SetHoverBlock(CStyleBlk* b) { m_hoverBlock = b; }
  // The hover block's property sheet, else the hover chord's dialog.
  void OpenProperties();
  // The style track's "Style Playback Setup" sheet, modal.
  void OpenPlaybackSetup();
  // The time the view keeps in place while zooming, of the window's edge times.
  int64_t GetZoomAnchorTime(int64_t left, int64_t right);
  // Where the block property sheet is opened.
  void SetPropertiesOpener(std::function<void(CStyleBlk*)> open) { m_openProperties = std::move(open); }
  // The chord dialog on a chord of the song (its time and handle), or for a new one (none).
  void OpenChordDialog(int64_t time, POSITION event);

  // The selected blocks removed, else the selected chords deleted, in one step.
  void DeleteSelection();
  // The selected blocks written into new MIDI tracks, one per part, in one step; the numbers
  // of the tracks made ("" when none).
  CString ExpandToMidiTrack();
  // Overlapping style blocks moved apart or removed; TRUE when something changed.
  BOOL LineUpBlocks();
  // The visible style block at a visible point of the block lane (of overlapping ones the
  // latest start, then the shorter, as drawn), else null; the second among the selected ones.
  CStyleBlk* HitTestBlock(int visibleX, int y);
  CStyleBlk* HitTestSelectedBlock(int visibleX, int y);
  // The chord whose name lies under a visible point of the chord lane. With `select` the
  // selection follows the click and the answer tells how: 0xFFFF a plain click, 0x1FFFF added,
  // 0x2FFFF taken away (Control); without, the chord becomes the hover chord. 0: no chord.
  // The cache index of the chord hit goes to *index.
  DWORD HitTestChord(UINT flags, int visibleX, int y, BOOL select, int* index = nullptr);
  // The same over the selected chords; a hit leaves that chord selected alone.
  DWORD HitTestSelectedChord(int visibleX, int y, BOOL select, int* index = nullptr);
  int GetHoverChord() const { return m_hoverChord; }
  // Every chord under the drag rectangle selected, in one step; TRUE when one was.
  BOOL SelectChordsInRange();
  // Every block and event of the song deselected.
  void ClearHostSelection();
  // Control-click: a block taken into or out of the selection, else a chord.
  void ToggleSelectionAt(CPoint point);

  // ---- Mouse editing: the two drag loops, their rectangle and the pencil's style menu
  struct RubberBand {
    CRect rect;
    int64_t from = 0, to = 0;
  };
  const RubberBand& GetRubberBand() const { return m_rubberBand; }
  void ClearRubberBand();
  const CRect& GetDragRect() const { return m_dragRect; }
  int GetDragMode() const { return m_dragMode; }
  // Mode 1 from the anchor: a rectangle selecting chords or blocks when the button comes up.
  void SelectionRectangleLoop(CPoint anchor, int64_t anchorTime);
  // Mode 5: a block stretched (or, with none selected, a stretch for the style menu).
  void StretchLoop(CPoint anchor, int64_t anchorTime);
  BOOL SelectBlocksInRect();
  BOOL ResizeSelectedBlock();
  void ShowStyleChoiceMenu();
  // A new block of section i of the chosen style over the style menu's range, in one step.
  BOOL CreateBlockFromSection(int i);
  void GetStyleChoiceRange(int64_t* start, int64_t* end) const {
    *start = m_choiceStart;
    *end = m_choiceEnd;
  }
  // What the Create Style Block dialog hands back after OK: its tab and file, and the file.
  struct StyleChoice {
    int tab = 0, file = 0, extra = 0;
    CString fileName;
  };
  StyleChoice& GetStyleChoice() { return m_styleChoice; }
  // Where the style files are (the folder beside the module unless set).
  void SetStyleFolder(const CString& folder) { m_styleFolder = folder; }
  CString GetStyleFolder() const;
  // The analysis engine's key name of a measure for the position pane ("" when none).
  void SetKeyTextSource(std::function<CString(int)> source) { m_keyText = std::move(source); }
  CString GetKeyText(int measure) const { return m_keyText ? m_keyText(measure) : CString(); }
  void UpdateDragStatus(CPoint point);
  // How the chord dialog is opened from the canvas (new chord at a time when event is null).
  void SetChordDialogOpener(std::function<void(int64_t, POSITION)> open) { m_openChordDialog = std::move(open); }
  // The glue: the selected blocks joined into the earliest one, in one step.
  BOOL ConnectSelectedBlocks();
  // The scissors' release: the block divided at the measure start nearest the point.
  BOOL DivideBlockAt(CStyleBlk* block, int visibleX);
  // The status bar's position text of a visible x: "measure: beat: tick".
  CString PositionText(int visibleX) const;

  // ---- Clipboard, drag and drop, repeat
  // The selected chords (with an empty block transfer beside them unless dragged) / the
  // selected style blocks measured from origin; null when nothing can be written.
  COleDataSource* CreateChordDataSource(BOOL drag);
  COleDataSource* CreateBlockDataSource(DWORD origin, DWORD tag);
  // Style blocks drop on the block lane, chords on the chord lane (x is not looked at).
  BOOL CanAcceptDrop(COleDataObject* data, int x, int y);
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point);
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point);
  void OnDragLeave();
  void ShowDropFeedback(COleDataObject* data, int x, int y);
  BOOL ShowBlockDropFeedback(COleDataObject* data, int x, int y);
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point);
  // flags 0 paste, 1 copy-drop, 2 move-drop; mode -1 an edit of its own, 1 opens a "Repeat"
  // edit and leaves it open, 0 inside the open edit, 2 inside it and closes it.
  BOOL PasteData(COleDataObject* data, int flags, int64_t t, int mode, BOOL repeat);
  // Outlines of a drag, in content coordinates; overlaps are cut into pieces.
  void AddFeedbackRect(const CRect& r);
  const std::vector<CRect>& Feedback() const { return m_feedback; }
  void SetOwnDrag(BOOL own) { m_ownDrag = own; }
  BOOL IsOwnDrag() const { return m_ownDrag; }
  // How a drag started on the canvas runs (the system's drag and drop unless set).
  void SetDragStarter(std::function<void(COleDataSource*)> start) { m_startDrag = std::move(start); }
  void Copy();
  void Cut();
  void Paste();
  BOOL CanPaste();
  BOOL CanRepeatChords() const { return !m_chords.empty(); }
  BOOL CanRepeatBlocks() const;
  // Neither chords nor blocks selected, in one bracket that leaves no undo step.
  void ClearSelections();
  // kind 0 chords, 1 style blocks: the stretch a repeat starts from.
  void GetRepeatRange(int kind, int64_t* from, int64_t* to);
  void RepeatChordEvent();
  void RepeatStyleBlock();
  struct RepeatValues {
    int from = 0, to = 0, insert = 0, repeats = 1;
  };

 protected:
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnTimer(UINT_PTR id);
  BOOL OnSetCursor(CWnd*, UINT, UINT);
  void OnContextMenu(CWnd*, CPoint point);
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  LRESULT OnMenuChar(WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  LRESULT OnRowListClosed(WPARAM wParam, LPARAM lParam);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 private:
  void DrawRuler(CDC* dc, const CRect& drawable);
  void DrawRubberBand(CDC* dc, const CRect& drawable);
  void DrawChordNames(CDC* dc, const CRect& drawable);
  void DrawStyleBlocks(CDC* dc, const CRect& drawable);
  void DrawBlock(CDC* dc, CStyleBlk* b, const CRect& drawable);
  int AddChordEntry(POSITION event, const tagMPEVENT& rec, int* from);
  void ClearRangeForBox(CChordBoxItem* box);
  void ReleaseBoxChords(CChordBoxItem* box);
  BOOL Attached() const { return m_editor && m_doc; }
  CStyleBlk* HitTestAmong(int visibleX, int y, bool selectedOnly);
  DWORD HitTestChords(UINT flags, int visibleX, int y, BOOL select, bool selectedOnly, int* index);
  void DeselectOutsideChords();
  BOOL IsBlockSelected(CStyleBlk* b) const;
  // The tools' presses and releases; FALSE when the click was not theirs.
  BOOL ToolPress(int tool, UINT flags, CPoint point);
  BOOL ToolRelease(int tool, CPoint point);
  BOOL DragLoop(int mode);
  void StartRectangle(CPoint point);
  void DragTo(int x, int y);
  void DrawDragFocus(const CRect& r);
  void SetPane(int pane, const CString& text);
  BOOL MarkChord(ChordEntry& c);
  BOOL IsFrameMeasuring() const;
  void DrawFeedback();
  void EraseFeedback();
  INT_PTR RunRepeatDialog(int64_t from, int64_t to, BOOL blocks, RepeatValues* out);
  void Warn(UINT id, const char* fallback);
  // A press on a chord or block waited for a drag and dragged the selection; TRUE when it did.
  BOOL DragSelection(BOOL blocks, CPoint point, CStyleBlk* pressed);

  CEditor* m_editor = nullptr;
  CArrangeDoc* m_doc = nullptr;
  short m_zoom = 1;
  int m_scroll = 0;
  int m_lastCursorX = -1;
  int m_scrollMode = 2;
  short m_tool = 0;
  BOOL m_scrollLock = FALSE, m_playing = FALSE;
  std::vector<unsigned> m_beatWidths, m_beatsPerMeasure, m_beatTicks;
  // Absolute x and song tick of each measure's start, one entry more than the grid.
  std::vector<int> m_measureX;
  std::vector<int64_t> m_measureTicks;
  std::unique_ptr<CDDBitmap> m_surface;
  std::vector<std::unique_ptr<CChordBoxItem>> m_boxes;
  std::vector<std::unique_ptr<CChordEvntItem>> m_eventItems;
  std::vector<ChordEntry> m_chords;
  std::vector<CStyleBlk*> m_selectedBlocks;
  CChordBoxItem* m_captured = nullptr;
  std::unique_ptr<arrange::CNotifyCombo> m_rowList;
  CChordBoxItem* m_rowListBox = nullptr;
  int m_chordGuard = 0;
  BOOL m_runFlag = FALSE;
  DWORD m_songEnd = 0;
  std::function<void(int)> m_scrollTo;
  // Block names as fitted to a width, so that a paint measures each text once.
  std::map<std::pair<std::string, int>, CString> m_fittedNames;
  int m_hoverChord = -1;
  CStyleBlk* m_hoverBlock = nullptr;
  RubberBand m_rubberBand;
  CPoint m_anchor;
  int64_t m_anchorTime = 0;
  int m_dragMode = 0;
  CRect m_dragRect, m_focusShown;
  UINT_PTR m_scrollTimer = 0;
  int m_grabOffset = 0;
  int64_t m_choiceStart = 0, m_choiceEnd = 0;
  StyleChoice m_styleChoice;
  CString m_styleFolder;
  std::function<CString(int)> m_keyText;
  std::function<void(int64_t, POSITION)> m_openChordDialog;
  std::function<void(CStyleBlk*)> m_openProperties;
  BOOL m_keyboardMenu = FALSE;
  // The context menu while it is open, its items drawn with the pictures of toolbar 2019.
  CMenuEx m_contextMenu;
  std::vector<std::unique_ptr<CStyleBlk>> m_preview;
  CFont m_blockFont, m_chordFont;
  CImageList m_icons;
  COLORREF m_colours[6];
  CCanvasDropTarget m_dropTarget{this};
  BOOL m_ownDrag = FALSE;
  std::function<void(COleDataSource*)> m_startDrag;
  int64_t m_lastDropTick = -1;
  std::vector<CRect> m_feedback;
};
