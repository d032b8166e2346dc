// One line of a track's staff: the measures of a run of bars built from every block of the
// track that overlaps them, with the heads each hands to the next, laid out left to right at
// one scale and drawn with the staff lines and bar lines. The staff window lays its lines out
// through it.
#pragma once

#include <memory>
#include <vector>

#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/plugin/RepeatSpans.h"

class CDC;
class CFont;
class CStaffDoc;
class CStaffFont;
class CStaffSetting;

// The string shown when a measure cannot be written at any grid.
inline constexpr UINT IDS_EVENTS_NOT_SHOWN = 59431;
// Pixels between two measures and before the first.
inline constexpr int kMeasureGap = 24;

struct StaffLineSpec {
  CStaffDoc* doc = nullptr;
  POSITION track = nullptr;
  const CStaffSetting* setting = nullptr;
  int firstMeasure = 1, lastMeasure = 1;
  int keySig = 7;
  int quantize = 5;
  int transposition = 0;
  int tpq = 480;
  WORD clefs = 0;
  WORD hiddenStaves = 0;
  // Partial repeat marks cover nothing: every measure's own notes and marks become symbols.
  bool coverNothing = false;
};

class CStaffLine {
 public:
  struct Bar {
    int number = 0;
    int start = 0, length = 0, beatLength = 0;
    std::unique_ptr<CStaffMeasure> built;  // none: drawn empty
    int x = 0;                              // where its first beat starts
    int width = 0;                          // its beats
    double scale = 0;
  };

  CStaffLine() = default;
  ~CStaffLine();
  CStaffLine(const CStaffLine&) = delete;
  CStaffLine& operator=(const CStaffLine&) = delete;

  // Builds every measure; false when a measure could not be written at any grid (it is kept
  // empty and the others are built: the caller tells the user once).
  bool Build(const StaffLineSpec& spec, const CStaffFont* font);
  // Set by Build: a measure could not be written at the line's display quantize (the finer
  // grid may have written it).
  bool m_overflow = false;
  // Places the measures from x at `scale` pixels per tick, each beat a whole number of pixels.
  void Layout(int x, double scale);
  // The staff lines over [lineStartX, lineEndX), the bar lines and every measure, the staff's
  // top at originY; the music font is selected while the measures draw. `marks` is the staff's
  // list of selected marks.
  void Draw(CDC* dc, CStaffFont* font, CFont* music, int originY, int lineStartX, int lineEndX,
            const StaffSelection* selection, const StaffSelection* marks = nullptr);
  int XOfTime(int tick) const;
  int TimeOfX(int x) const;
  // The number of staves the staff shows.
  int StaveCount() const;
  // The lower staves lie this many staff positions below the one above.
  int StaveGap() const;
  CSymBase* SymbolAt(int x, int y);
  // Draws the marks of a measure, its first beat at originX; range marks placed by `xOfTime`.
  void DrawMarks(CDC* dc, CStaffFont* font, const Bar& bar, int originX, int originY, double scale,
                 const StaffSelection* marks, const std::function<int(int)>& xOfTime, int scrollX);

  std::vector<Bar> m_bars;
  // The line's marks, read measure by measure with one cursor.
  CStaffMarkList m_marks;
  // What the track's partial-repeat marks cover: marks under a beat repeat are not shown.
  CSymList m_repeatSpans;
  int m_endX = 0;
  bool m_allShown = true;

 private:
  void Clear();
  StaffLineSpec m_spec;
  CPtrList m_carry{10};
};
