// The block area: one strip per track row with the measure lines, the blocks in their colours
// with their names, the notes or one controller or pitch-bend curve of MIDI blocks and the
// waveform of audio blocks; mouse editing with the arrow, pen, eraser, scissors and glue.
#pragma once

#include "platform/afx/ui/Ole.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/view/EventRollWnd.h"
#include "framework/doc/ViewHints.h"
#include "platform/afx/List.h"
#include "main/trackwin/WavePeakCache.h"
#include "platform/afx/ui/Gdi.h"

class CBlkDoc;
class CFontEdit;
class CBrevanoDoc;
struct BlockData;
class CTrkBlkView;
class CCurveTracker;
class CTrkParamView;
struct tagMPNOTIFY;

// The rebuild the pane posts to itself after song changes.
inline constexpr UINT WM_TRK_REBUILD = 0x468;
inline constexpr int kToolArrow = 0, kToolPen = 1, kToolEraser = 2, kToolScissors = 3, kToolGlue = 4, kToolAudition = 5;

// Hit codes and hit-test flags.
inline constexpr DWORD HIT_LEFT = 0x01, HIT_RIGHT = 0x02, HIT_BODY = 0x10, HIT_CURVE = 0xFFEC,
                       HIT_SELECTED_NOW = 0x10000, HIT_CTRL_SELECTED = 0x20000;
inline constexpr DWORD HITF_CTRL = 0x08, HITF_SELECT = 0x1000;

struct TrkBlockHit {
  POSITION track = nullptr;
  POSITION block = nullptr;
  DWORD code = 0;
  int trackIndex = 0;
  int x = 0, y = 0;
  int start = 0;
  int length = 0;
};

// The hit as the framework's tools read it: the block in the id's track and block, the hit code
// in the flags.
struct TrkRollHit : CRollHit {
  TrkBlockHit hit;
};

// One drawn block, as the song held it when the record was made.
struct TrkBlockItem {
  DWORD type = 2;  // 2 normal, 4 link
  int start = 0, end = 0;
  DWORD value = 0;
  POSITION linkTrack = nullptr, linkBlock = nullptr;
  std::string name;
  COLORREF colour = 0;
  POSITION track = nullptr;
  POSITION block = nullptr;
  POSITION waveEvent = nullptr;
  int64_t regionStart = 0, regionEnd = 0;
  int audioEnd = 0;  // tick where the wave region ends
  CWavePeakCache* cache = nullptr;
};

// What one track shows inside its blocks.
inline constexpr DWORD kNoChannelFilter = 0xFFFFFFFF;
struct TrkTrackView {
  DWORD type = 2;
  DWORD kinds = 0x200040;  // 0x40 notes, 0x100 a controller, 0x800 pitch bend, 0x200000 waveform
  DWORD channel = 0;       // the display channel of an all-channel track; kNoChannelFilter otherwise
  BYTE controller = 0;
  DWORD folder = 0;
};

// Where note and curve drawing of one block resumes.
struct TrkDrawResume {
  POSITION event = nullptr;
  bool haveY = false;
  int lastY = 0;
};

class CTrkBlkRoll : public CEventRollWnd {
  DECLARE_DYNAMIC(CTrkBlkRoll)
 public:
  CTrkBlkRoll(CBlkDoc* doc, CBrevanoDoc* song);
  ~CTrkBlkRoll() override;

  void SetRows(CTrkParamView* rows) { m_rows = rows; }
  void SetView(CTrkBlkView* view) { m_view = view; }

  // ---- Time and pixels ----
  int TickAtContentX(int x) const { return x * m_zoom; }
  int ContentXOfTick(int tick) const { return tick / m_zoom; }
  int TickAtClientX(int x) const { return TickAtContentX(x + m_originX); }
  int Snap(int tick) const;
  int GridTicks() const;
  void SetZoom(WORD zoom) override;
  int GetZoom() const { return m_zoom; }
  void SetRowZoom(int level) { m_rowZoom = level; }

  // ---- Settings ----
  void SetBackgroundColor(COLORREF c);

  // ---- Records ----
  void RebuildAll();
  void RebuildPeakCaches();
  // A record for the block; false only when none could be made.
  bool AddBlockItem(const BlockData& data, POSITION track, POSITION block);
  // The track's display record and a record for each of its blocks, inside a read bracket.
  void RebuildTrackItems(POSITION track);
  const std::vector<TrkBlockItem>& Items() const { return m_items; }
  const TrkTrackView* TrackViewOf(POSITION track) const;
  CWavePeakCacheList& PeakCaches() { return m_caches; }
  void ClearDrawingCache() { m_drawCache.clear(); }
  const std::map<POSITION, TrkDrawResume>& DrawingCache() const { return m_drawCache; }
  // The rectangle of a block's record in client coordinates, grown by one pixel; empty when
  // the block has none.
  CRect GetBlockItemRect(POSITION track, POSITION block) const;

  // ---- Change tracking ----
  // A song notification: what can be repaired at once is, the rest waits for one posted rebuild.
  LRESULT OnSongHint(const tagMPNOTIFY& record);
  void PostRebuild();
  bool IsRebuildPosted() const { return m_rebuildPosted; }
  bool HasPendingChanges() const { return m_changesPending || !m_changes.IsEmpty(); }
  // The area collected for the next repaint, client coordinates; handed to the window by a flush.
  const CRect& PendingInvalidRect() const { return m_invalid; }
  void FlushInvalidRect() override;
  // Extents a block reports while recording (end, start); dropped when the block changes.
  const std::map<POSITION, std::pair<int, int>>& RecordedExtents() const { return m_recorded; }

  // ---- Tools and editing ----
  void SelectToolByIndex(int index);
  void SetTool(int index);
  int GetTool() const;
  bool HitTest(DWORD flags, int x, int y, TrkBlockHit* hit);
  // The same hit for the framework's tools.
  CRollHit* HitTest(UINT flags, int x, int y) override;
  void SelectHit(const TrkBlockHit& hit, DWORD flags);
  void DeselectAll() override;
  // The band in content coordinates.
  void SelectInBand(int x1, int y1, int x2, int y2);
  // The selected blocks, links first, and the conductor track's selected events, as one step.
  BOOL DeleteSelectedBlocks();
  void DeleteSelection() override { DeleteSelectedBlocks(); }
  BOOL DivideAt(int x);
  BOOL ConnectSelected();
  // The pen on empty space: a new block dragged out from the press on a MIDI track, a wave
  // chosen and imported there on an audio track.
  void CreateAt(int x, int y);
  // An edge hit drags the edge, any other the pen's curve; TRUE when something was done.
  BOOL ApplyDrag(const TrkBlockHit& hit);
  // The edge of the hit block (or of a new block, with `create`) follows the mouse until the
  // release; then every selected block is resized by as much. TRUE when a move (or a creation)
  // was done.
  BOOL DragEdge(const TrkBlockHit& hit, bool create);
  // Draws the outlines of an edge drag moved by dx pixels; a second drawing at the same dx
  // erases them.
  void DrawEdgeFeedback(int dx);
  // The time selection from the ruler (phase in the low byte of mode: 0 start, 1 move, 2 end,
  // 3 cancel); a started selection reaches below every track.
  void SetTimeSelection(int x, int y, int mode);
  // Resizes every selected block by `delta` ticks at its end (edge 0) or start, after creating
  // the block of `create` in the same step.
  BOOL ResizeSelected(int delta, const TrkBlockHit* create, int edge = 0);
  // Moves the selected blocks by `ticks` and `rows` track rows, as one step.
  BOOL MoveSelected(int ticks, int rows);
  // The pen on a block of a track that shows a controller or pitch bend: the main frame's pen
  // shape follows the mouse from the hit's press point until the release, then its values are
  // written into the block as one step. FALSE when the track shows neither or there is no shape.
  BOOL DrawCurve(const TrkBlockHit& hit);
  // The tracker of the main frame's current pen shape for this pane, the freehand columns kept
  // within `target` (client coordinates); the moves show the time under the cursor. Null without
  // a main frame or a valid shape.
  std::unique_ptr<CCurveTracker> CreatePenTracker(const RECT& target);
  // Writes a controller or pitch-bend curve into the hit block from tick a to b (the block's
  // start at the earliest), one value every `step` ticks where it changes and one at the end.
  BOOL WriteCurveEvents(const TrkBlockHit& hit, int a, int b, const std::function<double(int)>& value, int step);
  // The curve step: the edit interval in display ticks at the display resolution.
  static int CurveStep(int interval, int resolution) {
    const int step = resolution > 0 ? interval * 960 / resolution : interval;
    return step < 1 ? 1 : step;
  }
  // The main frame's draw/edit interval; `m_editInterval` without a main frame.
  int EditInterval();
  int m_editInterval = 120;
  int m_displayResolution = 480;
  // Inserts a transfer's blocks at `time` (-1: where they were copied), the anchor on track
  // index `track` (-1: the track they came from), as one step.
  BOOL PerformDrop(class CBlockTransform& transfer, int time, int track, const char* undoName = "Paste");
  // A paste of a transfer storage at `time` on track index `track` (-1: the blocks' own tracks;
  // events: the current track): an editor's events as one new block, conductor-track events at
  // the time, blocks with the point they were copied from at the time; one undo step.
  BOOL PasteFromStorage(IStorage* storage, int time, int track);

  // ---- Drops from other windows (an editor's events, another song's blocks) ----
  // Whether the data holds blocks, events or conductor-track events.
  BOOL CanAccept(COleDataObject* data);
  // The effect of a drag over client (x, y) with those keys: 0 not acceptable or below the last
  // track; else move (2), with Ctrl 3, with Alt 4 added.
  DROPEFFECT DragEffect(COleDataObject* data, DWORD keys, int x, int y);
  // A drop at client (x, y): events become one new block at the snapped time on the track there,
  // blocks are inserted with their grab point at the pointer; one undo step.
  BOOL Drop(COleDataObject* data, DROPEFFECT effect, int x, int y);
  // The events of an editor's transfer in one new block of 960 ticks at `tick` on track index
  // `trackNumber` (0 or less: the current track, else track 1), earliest event first at the
  // start when the events reach before it.
  BOOL DropEvents(class CEventTransform& events, int tick, int trackNumber, DROPEFFECT effect);
  // The selected blocks as a drag's data: with a hit, grabbed by the hit block at the hit's x;
  // without one (a copy) the selected conductor-track events come along, and the blocks are
  // held by the left edge of the time selection when there is one.
  COleDataSource* CreateDataSource(const TrkBlockHit* hit);
  // Marks a drag of this pane's blocks: landing back here it moves them (a copy with Ctrl).
  void SetOwnDrag(bool on) { m_ownDrag = on; }
  // A drag of this area's selected blocks back onto it with Ctrl and Alt (merge: each block's
  // events join the block of its target track holding the drop time) or Alt (link blocks).
  BOOL MergeOrLinkOwnBlocks(class CBlockTransform& blocks, int start, int number, bool merge);
  // Conductor-track events pasted at `time` in one step named `undoName`, with the blocks that
  // came along (none: null) at `blockTime` on track index `track`.
  BOOL PasteConductorEvents(IStorage* storage, class CCondTrackTransform& conductor, int time, const char* undoName,
                            class CBlockTransform* blocks, int blockTime, int track);
  bool IsOwnDrag() const { return m_ownDrag; }
  // The start and row of the outlines drawn last during a drag; -1 when none.
  std::pair<int, int> m_lastFeedback{-1, -1};
  // Where the drag came in (pane coordinates): the first move reported there changes nothing.
  CPoint m_dragEnterPoint{-1, -1};
  void ShowTime(int tick);
  // The in-place editor over the first selected block; its end renames the block.
  BOOL BeginRename();
  BOOL EndRename(bool cancelled);
  bool IsRenaming() const { return m_nameEditor != nullptr; }
  CFontEdit* NameEditor() const { return m_nameEditor; }
  void SetPlayPosition(int tick) override;
  int GetPlayPosition() const { return m_playPosition; }

  void Draw(CDC* pDC, const CRect& clip) override;
  // The bar ruler above the pane: measure numbers at the measure starts.
  void DrawRuler(CDC* dc, const CRect& r);
  // f(measure number, client x) for each measure from the one holding fromTick up to x = right.
  void ForEachMeasure(int fromTick, int right, const std::function<void(int, int)>& f) const;
  void ScrollBy(int dx, int dy) override;

  // ---- The framework's pane operations, for the tools ----
  void ClearDragFeedback() override;
  void ClickEmpty(int x, int y) override { CreateAt(x, y); }
  BOOL ClickHit(CRollHit* hit) override;
  void SelectEvent(const MPOBJECTID* event, UINT flags) override;
  void OnRangeSelected() override;
  COleDataSource* CreateDragSource(CRollHit* hit) override;
  void SetDragSource(int flag) override;
  void OnAutoScroll(BYTE edges) override;
  void Cut(int x, int y) { DivideAt(x); }
  int Join() { return ConnectSelected(); }
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keys, int x, int y) override;
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keys, int x, int y) override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) override;
  BOOL CanAcceptData(COleDataObject* data) override { return CanAccept(data); }
  // The outlines of the dragged blocks where a drop at client (x, y) would put them, and the
  // time there in the status bar (for events: the time only).
  void ShowDragFeedback(COleDataObject* data, int x, int y) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnKillFocus(CWnd* newWnd);
  // An audio block: selected, then the main frame's wave editor command.
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint screen);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnRebuild(WPARAM, LPARAM);
  afx_msg void OnNameKillFocus();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnFinishRename(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawStrip(CDC* dc, const CRect& strip, POSITION track, int t1, int t2);
  // 1 beyond the visible range, 0 drawn or done.
  int DrawBlockFrame(CDC* dc, const CRect& strip, int t1, int t2, int s, int e, bool selected, COLORREF colour,
                     const std::string& name);
  // Where drawing the block's events starts: the cached event when it is still the block's, else
  // its first event.
  TrkDrawResume ResumeAt(POSITION track, POSITION block, bool* cached);
  // White, ellipsis at the end, in the block's name rectangle (before its one-pixel inset).
  void DrawBlockName(CDC* dc, CRect nameRect, const CRect& strip, const std::string& name);
  void DrawNotes(CDC* dc, const CRect& strip, POSITION track, POSITION block, int t1, int t2);
  void DrawCurve(CDC* dc, const CRect& strip, POSITION track, POSITION block, const TrkTrackView& show, int s, int e,
                 int t1, int t2, bool channelFilter);
  int DrawAudioBlock(CDC* dc, const CRect& strip, POSITION track, POSITION block, int t1, int t2, bool wave);
  void DrawAudioEnvelope(CDC* dc, const CRect& strip, POSITION track, POSITION block, const TrkTrackView& show,
                         const BlockData& data, int t1, int t2);
  const TrkBlockItem* FindItem(POSITION track, POSITION block) const;
  TrkBlockItem* MutableItem(POSITION track, POSITION block);
  // Drops the records `pick` chooses, each with its drawing-cache entry and its hold on a peak
  // cache; with `invalidate` their rectangles are repainted.
  void EraseRecords(const std::function<bool(const TrkBlockItem&)>& pick, bool invalidate);
  TrkTrackView ShowOf(POSITION track) const;
  // ---- Change tracking ----
  void AddInvalid(const CRect& r);
  void InvalidateClient();
  void InvalidateTrackRow(POSITION track);
  void Queue(int level, POSITION track, POSITION block, POSITION event, int value);
  void RemovePending(int level, POSITION track, POSITION block, POSITION event);
  // Removes the block's own records and the links whose source it is, each repainted.
  void RemoveBlockRecords(POSITION track, POSITION block);
  void ReplaceBlock(POSITION track, POSITION block, POSITION newTrack, POSITION newBlock);
  // The records showing (track, block): its own and those of the links whose source it is.
  std::vector<TrkBlockItem*> RecordsShowing(POSITION track, POSITION block);
  void OnTrackEdit(const tagMPNOTIFY& r);
  void OnBlockEdit(const tagMPNOTIFY& r);
  void OnEventEdit(const tagMPNOTIFY& r);
  void OnSelectHint(const tagMPNOTIFY& r);
  void ApplyPending(const CNotifyObj& change);
  void RebuildBlock(POSITION track, POSITION block);
  void RebuildEvent(POSITION track, POSITION block, POSITION event);
  // An event that changed without moving: the stretch it draws is repainted, and drawing that
  // resumes before it keeps its place.
  void UpdateEventInPlace(POSITION track, POSITION block, POSITION event);
  // Points the record at the wave of its block's audio event at the start.
  void AttachWave(TrkBlockItem* item, DWORD trackType);
  // Scroll and move callbacks of the pen-shape trackers.
  static int ScrollForTracker(CRollWnd* pane, BYTE edges);
  static int ShowTrackerTime(CRollWnd* pane, int dx, int dy);
  int RowTop(POSITION track, int* bottom) const;
  void ReleaseItems();
  void RepaintSelection();
  // (track, block, event) of each selected event of the conductor track.
  std::vector<std::tuple<POSITION, POSITION, POSITION>> SelectedConductorEvents() const;
  // A press on the blocks lets go of the conductor track's selected events.
  void DeselectConductorEvents();

  CBlkDoc* m_doc;
  CBrevanoDoc* m_song;
  CTrkBlkView* m_view = nullptr;
  CTrkParamView* m_rows = nullptr;
  CFont m_font;
  int m_rowZoom = 8;
  int m_playPosition = 0;
  int m_paintedLeft = 0;
  bool m_rebuildPosted = false;
  bool m_changesPending = false;
  CNotifyObjList m_changes;
  CRect m_invalid{0, 0, 0, 0};
  std::vector<TrkBlockItem> m_items;
  CWavePeakCacheList m_caches;
  std::map<POSITION, TrkTrackView> m_show;
  std::map<POSITION, TrkDrawResume> m_drawCache;
  std::map<std::string, int> m_nameWidths;  // pixels in the block-name font
  std::map<POSITION, std::pair<int, int>> m_recorded;

  bool m_ownDrag = false;

  CFontEdit* m_nameEditor = nullptr;
  POSITION m_renameTrack = nullptr, m_renameBlock = nullptr;
  // The edge drag in progress: its hit, and where the edge stood at the press.
  TrkBlockHit m_edgeHit;
  bool m_edgeDragging = false;
};
