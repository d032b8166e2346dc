// The lane window of a control-section row and the lane kinds that show one value per event.
// CLaneWnd keeps the lane's events of the shown block as items in time order, maps values to y
// inside the value area (4 pixels in at the top and the bottom), takes its x from the embedding
// editor (through the section site), draws the view's bar and beat lines and five value lines
// behind its data, and edits through the host: hit testing, selection, the pencil along the
// view's pen shape, value steps and deletion, each one undo step. The kinds say which events
// they show and how a value is read from and written into an event record.
#pragma once

#include <climits>
#include <functional>

#include "framework/section/LaneRollWnd.h"
#include "framework/ui/MenuEx.h"
#include "framework/view/EventTransform.h"
#include "plugins/controllane/CtrlDoc.h"
#include "platform/afx/ui/Gdi.h"

class CCtrlVw;
class CLaneHeader;

// What a hit test found (flags: 16 a point, 0x10010 a point this click selected, 0xF0000 a
// velocity bar's end).
struct CLaneHit : public CRollHit {
  int value = 0;
  int x = 0, y = 0;
  int time = 0;
};

inline constexpr DWORD kHitPoint = 0x10, kHitSelected = 0x10010, kHitLength = 0xF0000;
// The bit of a hit whose press already chose the selection.
inline constexpr DWORD kHitPressSelected = 0x10000;

// Task-memory data blocks and the attachment of a record the lanes made or read.
void FreeLaneRecord(tagMPEVENT* record);

class CLaneWnd : public CLaneRollWnd {
 public:
  explicit CLaneWnd(CCtrlDoc* doc);
  ~CLaneWnd() override;

  CCtrlDoc* Doc() const { return m_doc; }
  // The window at r (view coordinates) as the view's child.
  BOOL CreateLane(CCtrlVw* view, CLaneHeader* header, const CRect& r, UINT id);

  // ---- the items
  void BuildItems() override { Reload(); }
  virtual void Reload();
  // An event of the shown block, time absolute: its item filed (at the end with append).
  Node AddItem(const tagMPEVENT* record, POSITION event, int append) override;
  BOOL UpdateItem(POSITION event, int unused, const tagMPEVENT* record) override;
  BOOL AcceptsEvent(const tagMPEVENT* record) override;
  void SetSourceBlock(POSITION track, POSITION block) override;
  CRect GetItemRect(const CLaneItem* item) override { return GetEntryRect(*item); }
  void LoadItems(POSITION track, POSITION block, DWORD filter);
  // Empties the items, forgets the drawing start, repaints.
  void ClearItems();
  void OnHint(const tagMPNOTIFY* record) override;
  virtual void OnTrackNotify(POSITION track) {}
  // A block of the song changed (`record` names its track and block).
  virtual void OnBlockNotify(const tagMPNOTIFY& record) {}

  // ---- what a kind says
  virtual BOOL IsLaneEvent(const tagMPEVENT* record) = 0;
  virtual int GetEventValue(const tagMPEVENT* record) = 0;
  // Writes value into the record as an event of the lane; FALSE when the kind cannot.
  virtual BOOL FillEvent(tagMPEVENT* record, int value) { return FALSE; }
  // The item's fields from the record (value, and what the kind draws).
  virtual void FillItem(CLaneItem& item, const tagMPEVENT* record) { item.value = GetEventValue(record); }
  virtual void GetRange(int* min, int* max) {
    *min = m_min;
    *max = m_max;
  }
  virtual void GetSubRange(int* min, int* max, int* def) { *min = *max = *def = 0; }
  virtual CString FormatSubValue(int value);
  virtual int ParseSubValue(const CString& text) { return atoi(text); }
  virtual void SetSubValue(int value) {}
  virtual BOOL AcceptsChannel(DWORD channel);
  virtual CRect GetEntryRect(const CLaneItem& item);
  // The point of a value at a time (lane coordinates without the scroll): 9 by 9 pixels.
  virtual CRect GetPointRect(int time, int value);
  virtual int GetHitSlop() { return 8; }
  virtual void DrawItems(CDC* dc, const CRect& rect) {}
  virtual void DrawGrid(CDC* dc, const CRect& rect);

  // ---- mapping
  CRect GetValueRect() const;
  int ValueToY(int value) const;
  int ValueToYInRect(int value) const;
  int YToValue(int y) const;
  int TimeToX(int ticks) override;
  int XToTime(int x) override;
  // The channel of new events: the track's own, else the view's.
  int GetNewEventChannel();
  void ShowPosition(int time);
  void ShowSelectedValue(POSITION track, POSITION block);

  // ---- drawing
  void Draw(CDC* dc, const CRect& clip) override;
  void ScrollBy(int dx, int dy) override;

  // ---- editing
  CRollHit* HitTest(UINT flags, int x, int y) override;
  // The selected point under (x, y) among the block's selected events; those passed go to seen.
  virtual CLaneHit* FindItemAt(int from, int to, int x, int y, CMapPtrToPtr* seen);
  void ClickEmpty(int x, int y) override { PenAt(x, y); }
  void TrackRubberBand(int x, int y) override;
  void OnRangeSelected() override;
  void DeleteSelection() override;
  void OnAutoScroll(BYTE edges) override { RequestScroll(edges); }
  virtual void PenAt(int x, int y);
  // Values along curve from `from` to `to` (absolute ticks), one per pen interval where the
  // value changes, the lane's old events there removed, in one edit.
  virtual void InsertCurve(const std::function<int(int)>& curve, int from, int to);
  void SelectInRect(const CRect& band);
  // What a band must meet to select an item, and whether the lane shows the item at all.
  virtual CRect GetSelectRect(const CLaneItem& item) { return GetPointRect(item.time, item.value); }
  virtual BOOL PassesFilter(const CLaneItem&) { return TRUE; }
  virtual void SelectAllOfKind();
  // In an edit with no name: the selection becomes these events.
  void SelectOnly(const std::vector<POSITION>& events);
  // In an edit with no name: the selection becomes every event of kind in the block.
  void SelectKindInBlock(DWORD kind);
  virtual void ShiftSelectedValues(int delta);
  // The arrow's drag of a point up or down, from (x, y) until the release: the lane's selected
  // events change by the value under the cursor less the point's value, in one undo step.
  void DragValues(const CLaneHit* point, int x, int y);
  // Whether the arrow drags only values, whatever the drag's direction (the velocity lane).
  virtual BOOL DragsValuesOnly() { return FALSE; }
  virtual BOOL CanEdit();
  void RequestScroll(BYTE flags);
  // The selected events of the block as clipboard data ("Brevano Clip Format"), their times
  // from the first of them; null when none is selected.
  // With a point: the data of its drag, anchored at the point (its time the origin, the ticks
  // from it to the cursor, its value).
  COleDataSource* CreateDataSource(const CLaneHit* point = nullptr);
  COleDataSource* CreateDragSource(CRollHit* hit) override;
  BOOL CanAcceptData(COleDataObject* data) override;
  // The arrow's drag of a point sideways until the release: the selected events move to where
  // the point lands, or are copied there with Ctrl held at the release. A pointer leaving the
  // lane hands the drag to the window layer's drag and drop, which can drop it on a lane of
  // another view or editor. The effect, 0 when nothing was dropped.
  DROPEFFECT TrackInternalDrag(COleDataSource* source);
  // One step of that drag: the copy cursor with Ctrl held, else the move cursor, then the
  // step as a drag over the lane.
  DROPEFFECT OnInternalDragMove(COleDataObject* data, DWORD keyState, int x, int y);
  // A drag entering the lane: the drop time starts at the grid time under the cursor less the
  // grab distance (not for value drags). Move, or no effect for data the lane cannot take.
  DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, int x, int y) override;
  // The outlines follow the cursor; copy when the drag came from elsewhere or Ctrl is held.
  DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, int x, int y) override;
  // The data's lane events outlined where a drop at (x, y) puts them (the last outlines
  // erased), and the drop's time (a drag in time) or value (a drag in value) in the status bar.
  void ShowDragFeedback(COleDataObject* data, int x, int y) override;
  BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) override;
  // The data's events at time (absolute, not before the block) in one edit; FALSE on a link
  // block or when nothing was pasted. A move (DROPEFFECT_MOVE) rewrites the block's selected
  // events in place ("Change Event"), the lane's own events among them shifted in value by
  // `shift`; a copy (DROPEFFECT_COPY) inserts under the copy command's name, anything else
  // under the paste command's.
  BOOL PasteEvents(COleDataObject* data, int time, DROPEFFECT effect = DROPEFFECT_NONE, int shift = 0);
  // Asks the host for the event list's window; FALSE when it cannot be asked.
  BOOL OpenEventList();
  // A double click's selection: the point under (x, y) alone selected; its time and handle, or
  // the snapped time and no handle; -1 when no edit can be opened.
  int SelectAtDoubleClick(UINT flags, int x, int y, POSITION* handle);
  int SnappedTimeAt(int x);

  CCtrlVw* m_view = nullptr;
  CLaneHeader* m_header = nullptr;
  int m_min = 0, m_max = 0;
  POSITION m_linkTrack = nullptr, m_linkBlock = nullptr;
  BYTE m_dragFlags = 3;
  // Where the grabbed event of a drag lands (absolute ticks).
  int m_dragTime = 0;
  int m_menuTime = -1;
  POSITION m_currentSelected = nullptr;
  // The running value at the drawing start, INT_MAX when not known.
  int m_drawValue = INT_MAX;
  // Items looked at by the last paints (the tests read how far a paint walked).
  long m_itemsWalked = 0;
  int m_bandAnchorX = -1, m_bandAnchorY = -1;
  CClipFormat m_clipFormat;
  // The context menu while it is open, its items drawn with the tools' images.
  CMenuEx m_menu;

 protected:
  CCtrlDoc* m_doc;
  // The undo name of string id (its whole text).
  static CString UndoName(UINT id);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  afx_msg void OnTool(UINT id);
  afx_msg void OnEditPoint();
  afx_msg void OnDeleteCommand() { DeleteSelection(); }
  afx_msg void OnJob(UINT id);
  afx_msg void OnFont();
  afx_msg void OnCopy();
  afx_msg void OnCut();
  afx_msg void OnPaste();
  // On a point: that event alone selected, and the event list opened on it by the host.
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  // A line up or down of the lane's scroll bar asks the editor to scroll (up 1, down 2).
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  // The lanes that print texts add "&Font" to their menu.
  virtual BOOL OffersFont() { return FALSE; }
  DECLARE_MESSAGE_MAP()
};

// Control changes of one controller (kind = controller + 1), drawn as a step graph.
class CCtrlLane : public CLaneWnd {
 public:
  CCtrlLane(CCtrlDoc* doc, BYTE controller);
  BOOL IsLaneEvent(const tagMPEVENT* record) override;
  int GetEventValue(const tagMPEVENT* record) override { return record->bytes[1]; }
  BOOL FillEvent(tagMPEVENT* record, int value) override;
  void DrawItems(CDC* dc, const CRect& rect) override;

  BYTE m_controller;
  int m_initial = 0;

 protected:
  int Clamp(int v) const { return v < m_min ? m_min : v > m_max ? m_max : v; }
  // A record made a plain channel event of kind with no attachment and no data.
  static void ResetRecord(tagMPEVENT* record, DWORD kind);
};

class CChAfterTouchLane : public CCtrlLane {
 public:
  explicit CChAfterTouchLane(CCtrlDoc* doc) : CCtrlLane(doc, 0) {}
  BOOL IsLaneEvent(const tagMPEVENT* record) override { return record->kind == MPEVENT_CHANPRESSURE; }
  int GetEventValue(const tagMPEVENT* record) override { return record->bytes[0]; }
  BOOL FillEvent(tagMPEVENT* record, int value) override;
};

// Control change 10 shown as -64..63.
class CPanLane : public CCtrlLane {
 public:
  explicit CPanLane(CCtrlDoc* doc);
  int GetEventValue(const tagMPEVENT* record) override { return record->bytes[1] - 64; }
  BOOL FillEvent(tagMPEVENT* record, int value) override;
};

// Pitch bend, -8192..8191, rounded to the header's quantize step when one is set.
class CPitchBendLane : public CCtrlLane {
 public:
  explicit CPitchBendLane(CCtrlDoc* doc);
  BOOL IsLaneEvent(const tagMPEVENT* record) override { return record->kind == MPEVENT_PITCHBEND; }
  int GetEventValue(const tagMPEVENT* record) override { return (record->bytes[1] - 64) * 128 + record->bytes[0]; }
  BOOL FillEvent(tagMPEVENT* record, int value) override;
  void GetSubRange(int* min, int* max, int* def) override {
    *min = 0;
    *max = 8192;
    *def = 0;
  }
  void SelectAllOfKind() override { SelectKindInBlock(MPEVENT_PITCHBEND); }
  // The value written for v with quantize step q (0 = off).
  static int Quantize(int v, int q);
};

// Polyphonic aftertouch of the note number in the header's second value.
class CPolyAfterTouchLane : public CCtrlLane {
 public:
  explicit CPolyAfterTouchLane(CCtrlDoc* doc) : CCtrlLane(doc, 0) {}
  BOOL IsLaneEvent(const tagMPEVENT* record) override;
  BOOL FillEvent(tagMPEVENT* record, int value) override;
  void GetSubRange(int* min, int* max, int* def) override {
    *min = 0;
    *max = 127;
    *def = 64;
  }
  void SetSubValue(int value) override;
  int Note() const;
};

// The universal master volume message F0 7F dd 04 01 ll mm F7 (any device number).
class CMasterVolumeLane : public CCtrlLane {
 public:
  explicit CMasterVolumeLane(CCtrlDoc* doc) : CCtrlLane(doc, 0) {}
  BOOL IsLaneEvent(const tagMPEVENT* record) override;
  int GetEventValue(const tagMPEVENT* record) override;
  BOOL FillEvent(tagMPEVENT* record, int value) override;
  BOOL AcceptsChannel(DWORD) override { return TRUE; }
};

// The conductor track's tempo in beats per minute, whatever block the section shows.
class CTempoLane : public CCtrlLane {
 public:
  explicit CTempoLane(CCtrlDoc* doc);
  BOOL IsLaneEvent(const tagMPEVENT* record) override;
  int GetEventValue(const tagMPEVENT* record) override;
  BOOL FillEvent(tagMPEVENT* record, int value) override;
  BOOL AcceptsChannel(DWORD) override { return TRUE; }
  void SetSourceBlock(POSITION track, POSITION block) override;
  void OnTrackNotify(POSITION track) override;
  CRollHit* HitTest(UINT flags, int x, int y) override;
};

// A parameter definition of the data-entry database. Its range is signed: a definition
// reaching below 0 counts from the middle of the data (64, or 8192 with 14 bits), as pan and
// pitch bend do.
struct LaneParamDef {
  short min = 0;
  short max = 127;
  BYTE numberMsb = 0;
  BYTE numberLsb = 0;
  short def = 0;
  WORD fine = 0;
};

// One registered parameter, coarse or with 14-bit values. Its range is the definition's, kept
// to what the data bytes carry.
class CRpnLane : public CCtrlLane {
 public:
  CRpnLane(CCtrlDoc* doc, const LaneParamDef& def);
  virtual DWORD GetParamKind() const { return MPEVENT_RPN; }
  BOOL IsLaneEvent(const tagMPEVENT* record) override;
  int GetEventValue(const tagMPEVENT* record) override;
  BOOL FillEvent(tagMPEVENT* record, int value) override;

  BYTE m_numberLsb;
  BYTE m_fine;
  // The data of value 0: the middle for a signed range, else 0.
  int m_zero = 0;
};

// One non-registered parameter; a definition whose LSB is 255 lets the header choose the LSB.
class CNrpnLane : public CRpnLane {
 public:
  CNrpnLane(CCtrlDoc* doc, const LaneParamDef& def);
  DWORD GetParamKind() const override { return MPEVENT_NRPN; }
  void GetSubRange(int* min, int* max, int* def) override {
    *min = 0;
    *max = m_chooseLsb ? 127 : 0;
    *def = 0;
  }
  void SetSubValue(int value) override;

  BYTE m_chooseLsb;
};

// Note velocities as bars from each note's start to its end; the pen sets velocities and never
// inserts; dragging a bar's right end changes the selected notes' lengths.
class CVeloLane : public CLaneWnd {
 public:
  explicit CVeloLane(CCtrlDoc* doc);
  // Drags of bar tops change velocities, never move notes in time.
  BOOL DragsValuesOnly() override { return TRUE; }
  BOOL IsLaneEvent(const tagMPEVENT* record) override;
  int GetEventValue(const tagMPEVENT* record) override;
  BOOL FillEvent(tagMPEVENT* record, int value) override;
  void FillItem(CLaneItem& item, const tagMPEVENT* record) override;
  void GetSubRange(int* min, int* max, int* def) override {
    *min = -1;
    *max = 127;
    *def = -1;
  }
  CString FormatSubValue(int value) override;
  int ParseSubValue(const CString& text) override;
  void SetSubValue(int value) override;
  BOOL AcceptsChannel(DWORD) override { return TRUE; }
  CRect GetEntryRect(const CLaneItem& item) override;
  void DrawItems(CDC* dc, const CRect& rect) override;
  CRollHit* HitTest(UINT flags, int x, int y) override;
  void InsertCurve(const std::function<int(int)>& curve, int from, int to) override;
  CRect GetSelectRect(const CLaneItem& item) override;
  BOOL PassesFilter(const CLaneItem& item) override;
  void SelectAllOfKind() override { SelectKindInBlock(MPEVENT_NOTE); }
  // Every selected note's length grows by delta ticks, never below 1, in one edit.
  void ChangeSelectedLengths(int delta);
  // The note filter of the header, -1 when off.
  int NoteFilter() const;
  int GetEventY(int velocity) const;
  // The note's length handle: its value point moved to the bar's end, down to the bottom.
  CRect GetLengthRect(const CLaneItem& item);
  static int NoteLength(const tagMPEVENT* record);
  static void SetNoteLength(tagMPEVENT* record, int length);

 protected:
  // Over a bar's end, with the arrow or the pen, the pointer is the sizing arrow.
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
