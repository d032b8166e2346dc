// The two kinds of item below the canvas's ruler: a chord box (one stretch the analysis engine
// proposed chords for, with its candidate rows, the chosen one drawn) and a chord event item
// (a chord already in the song). Both keep their rectangle in canvas content coordinates (x
// from the song's start, scroll not applied) and answer hit tests through the rectangle
// tracker. A chord box also keeps one mark per beat: a beat is marked while another selected
// box overlapping it has taken it over.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/RectTracker.h"

class CArrangeCanvas;

class CChordBoxItem : public CRectTracker {
 public:
  CChordBoxItem(LPCRECT rect, UINT style, CArrangeCanvas* canvas);
  ~CChordBoxItem() override = default;

  // Mouse answers (points in content coordinates); see the canvas for what a click does.
  virtual int OnButtonDown(int x, int y, BOOL force);
  virtual int OnButtonUp(int x, int y, BOOL force);
  // The cursor as the mouse moves over the item, and when the window asks for one.
  virtual void OnHover(int x, int y);
  virtual void OnSetCursor(int x, int y, BOOL force);
  virtual int ItemHitTest(int x, int y) const { return HitTest(CPoint(x, y)); }
  virtual void Draw(CDC* dc, int scroll, const CRect& client);

  void SetRectAndText(const CRect& rect, CDC* dc);
  void UpdateLayout(CDC* dc);
  void BuildText(CDC* dc);
  void SetChordBytes(int count, const BYTE* bytes) { m_chord.assign(bytes, bytes + count); }
  const std::vector<BYTE>& GetChordBytes() const { return m_chord; }
  void SetStartTime(int64_t t) { m_start = t; }
  DWORD GetStartTime() const { return static_cast<DWORD>(m_start); }
  void SetEndTime(int64_t t);
  DWORD GetEndTime() const { return static_cast<DWORD>(m_end); }
  void SetMeasureCount(short n) { m_measures = n; }
  short GetMeasureCount() const { return m_measures; }
  void SetSelected(int on) { m_selected = on; }
  int IsSelected() const { return m_selected; }
  const CString& GetText() const { return m_text; }

  // ---- Candidate rows
  void AddRows(int n);
  void SetRowCode(int row, int index, BYTE code);
  void SetRowType(int row, int index, BYTE type);
  void AddRowName(int row, const CString& name);
  BYTE GetRowCode(int row, int index) const;
  BYTE GetRowType(int row, int index) const;
  int GetRowLength(int row) const;
  int GetRowCount() const { return static_cast<int>(m_codes.size()); }
  CString GetRowName(int row, int index) const;
  void SetChosenRow(short row) { m_chosen = row; }
  short GetChosenRow() const { return m_chosen; }
  void SelectRowMatching(const std::vector<BYTE>& codes, const std::vector<BYTE>& types);
  // The chosen row's chord sounding at a time; FALSE when the row is empty.
  BOOL ChordAt(int64_t time, BYTE& code, BYTE& type) const;
  int GetDropZoneX() const;
  // What the status bar shows for a point (content coordinates) over the item: for a box a space,
  // then the name of the chosen row's chord in the cell under the point.
  virtual CString GetTextAt(int x, int y) const;

  // ---- Beat marks
  struct Beat {
    int marked;
    int time;
  };
  const std::vector<Beat>& Beats() const { return m_beats; }
  int MarkRange(int64_t a, int64_t b);
  void UnmarkRange(int64_t a, int64_t b);
  void ClearMarks();
  BOOL HasMarkedBeats() const;
  struct Runs {
    std::vector<unsigned> starts, ends;
    std::vector<BYTE> codes, types;
  };
  void CollectMarkedRuns(Runs& out) const { CollectRuns(out, 1); }
  void CollectUnmarkedRuns(Runs& out) const { CollectRuns(out, 0); }

  // The text shortened with "..." until it fits the width with the margin.
  static CString FitTextToWidth(CDC* dc, const CString& text, int width, int margin);

 protected:
  void DrawRaisedEdge(CDC* dc, const CRect& r);
  void CollectRuns(Runs& out, int marked) const;
  void Hatch(CDC* dc, const CRect& r);

  int m_selected = 0;
  int64_t m_start = 0, m_end = 0;
  short m_measures = 0;
  std::vector<BYTE> m_chord;
  std::vector<std::vector<BYTE>> m_codes, m_types;
  std::vector<std::vector<CString>> m_names;
  CString m_text;
  short m_chosen = 0;
  CArrangeCanvas* m_canvas;
  std::vector<Beat> m_beats;
  // The chosen row's names as last fitted to their cells, and for which row and width.
  std::vector<CString> m_fitted;
  int m_fittedRow = -1, m_fittedWidth = -1;
};

class CChordEvntItem : public CChordBoxItem {
 public:
  CChordEvntItem(LPCRECT rect, UINT style, CArrangeCanvas* canvas);
  // The whole name of the item's chord.
  CString GetTextAt(int x, int y) const override;
  int OnButtonDown(int x, int y, BOOL force) override;
  int OnButtonUp(int x, int y, BOOL force) override;
  void OnHover(int x, int y) override;
  void OnSetCursor(int x, int y, BOOL force) override;
  void Draw(CDC* dc, int scroll, const CRect& client) override;
};
