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

#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/doc/StyleBlk.h"
#include "plugins/arrange/ui/ChordItems.h"
#include "plugins/arrange/ui/DrawingSurface.h"

class CArrangeDoc;

class CArrangeCanvas : public CWnd, public arrange::IChordSource {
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
  void ReapplySelectedBoxes();
  void ReleaseBoxesAt(int64_t time);
  void LowerChordGuard() { m_chordGuard = 0; }
  BOOL WriteChordEvent(int64_t time, BYTE root, BYTE type, BYTE bass, BYTE bassType);
  void InsertChordAt(int64_t time, BYTE root, BYTE type);
  void DeleteChordsInRange(int64_t start, int64_t end);
  void InsertItemChord(CChordBoxItem* item);
  void RestoreRunChords(const CChordBoxItem::Runs& runs);
  void ReplaceChordsUnderItem(int64_t start, int64_t end, CChordBoxItem* item);

  // ---- Style block selection and the commands on the selection
  std::vector<CStyleBlk*>& SelectedBlocks() { return m_selectedBlocks; }
  void SelectAllBlocks();
  // Every chord when no style block is selected, else every visible block.
  void SelectAll();
  BOOL AnyChordSelected() const;
  // The selected blocks removed, else the selected chords deleted, in one step.
  void DeleteSelection();
  // The selected blocks written into new MIDI tracks, one per part, in one step; the numbers
  // of the tracks made ("" when none).
  CString ExpandToMidiTrack();
  // Overlapping style blocks moved apart or removed; TRUE when something changed.
  BOOL LineUpBlocks();
  // The visible style block at a visible point of the block lane (the shorter of overlapping
  // ones, as drawn), else null.
  CStyleBlk* HitTestBlock(int visibleX, int y);
  // The chord whose name lies under a visible point of the chord lane: its cache index, else -1.
  int HitTestChordName(int visibleX, int y);
  // A click of the arrow: a chord name or a style block selected (Control adds or takes away).
  void SelectAt(CPoint point, BOOL control);
  // The glue: the selected blocks joined into the earliest one, in one step.
  BOOL ConnectSelectedBlocks();
  // The scissors' release: the block divided at the measure start nearest the point.
  BOOL DivideBlockAt(CStyleBlk* block, int visibleX);
  // The status bar's position text of a visible x: "measure: beat: tick".
  CString PositionText(int visibleX) const;

 protected:
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }
  DECLARE_MESSAGE_MAP()

 private:
  void DrawRuler(CDC* dc, const CRect& drawable);
  void DrawChordNames(CDC* dc, const CRect& drawable);
  void DrawStyleBlocks(CDC* dc, const CRect& drawable);
  void DrawBlock(CDC* dc, CStyleBlk* b, const CRect& drawable);
  int AddChordEntry(POSITION event, const tagMPEVENT& rec, int* from);
  void ClearRangeForBox(CChordBoxItem* box);
  void ReleaseBoxChords(CChordBoxItem* box);
  BOOL Attached() const { return m_editor && m_doc; }
  BOOL IsFrameMeasuring() const;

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
  int m_chordGuard = 0;
  DWORD m_songEnd = 0;
  std::function<void(int)> m_scrollTo;
  // Block names as fitted to a width, so that a paint measures each text once.
  std::map<std::pair<std::string, int>, CString> m_fittedNames;
  CFont m_blockFont, m_chordFont;
  CImageList m_icons;
  COLORREF m_colours[6];
};
