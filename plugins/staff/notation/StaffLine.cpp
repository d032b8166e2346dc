/*
 * Builds one line of measures of a track from the document's blocks, spaces it in pixels, converts
 * between ticks and x, and draws and hit-tests it. Build fills a list of bars that the other
 * methods walk in time order. Layout then sets the positions and scales that Draw, XOfTime,
 * TimeOfX and DrawMarks' usual inputs rest on, so it has to run after each Build and before them.
 * Heads sounding past a bar line travel from one measure to the next in a carry list, and the
 * marks of the whole line share a single store. Draw also leaves the base line and stave offset in
 * the shared font object for the measures and marks to use.
 */
#include "plugins/staff/notation/StaffLine.h"

#include <cmath>

#include "framework/doc/Lists.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffSetting.h"
#include "plugins/staff/plugin/StaffTables.h"

namespace {
// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Round(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// A block overlapping the line, with start and end in document ticks. The cursor keeps its place
// from measure to measure, so measures must be built in ascending order.
struct LineBlock {
  POSITION block;
  int start, end;
  StaffEventCursor cursor;
};

// The block info's name and attached interface belong to the caller. Clearing both pointers makes
// a second call on the same struct harmless.
void FreeInfo(_MPBLOCKINFO& b) {
  if (b.name) CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  b.name = nullptr;
  b.attach = nullptr;
}
}  // namespace

CStaffLine::~CStaffLine() { Clear(); }

// The line owns only carried heads that no measure has placed; placed ones go with their measure.
void CStaffLine::Clear() {
  // A head carried out of the last measure may be one that measure placed and owns: the carry is
  // read while the measures still stand.
  while (!m_carry.IsEmpty()) {
    auto* h = static_cast<CSymHead*>(m_carry.RemoveHead());
    if (!h->m_placed) delete h;
  }
  m_bars.clear();
  m_marks.DeleteAll();
  m_repeatSpans.DeleteAll();
  m_allShown = true;
}

// Counted in staff positions, two to a staff space: a low byte of 10 gives 16 positions, which
// puts the next stave 8 staff spaces lower.
int CStaffLine::StaveGap() const {
  return m_spec.setting ? static_cast<int>(m_spec.setting->m_value23 & 0xFF) * 2 - 4 : 0;
}

int CStaffLine::StaveCount() const {
  const CStaffSetting* s = m_spec.setting;
  if (!s) return 1;
  switch (s->StaffKind()) {
    case 1: return 2;
    case 4: return 3;
    case 0:
    case 2: return s->m_byte1 ? 2 : 1;
    default: return 1;
  }
}

// Returns true only when every measure could be built. A failed measure does not stop the line: it
// stays as an empty bar and the following ones are still tried.
bool CStaffLine::Build(const StaffLineSpec& spec, const CStaffFont* font) {
  Clear();
  m_spec = spec;
  m_marks.m_noHide = spec.coverNothing ? 1 : 0;
  CStaffDoc* doc = spec.doc;
  int64_t lineStart = 0, lineEnd = 0;
  // The line's end is the first beat of the measure after the last, an exclusive bound: measures 5
  // to 8 end where 9 starts.
  if (!doc || !doc->PositionToTicks(spec.firstMeasure, 1, 0, &lineStart, MPTIME_TICKS, 0) ||
      !doc->PositionToTicks(spec.lastMeasure + 1, 1, 0, &lineEnd, MPTIME_TICKS, 0))
    return false;
  m_marks.m_lineStart = lineStart;
  m_marks.m_lineEnd = lineEnd;
  // The blocks of the track that overlap the line, each with its event cursor.
  std::vector<LineBlock> blocks;
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO b{};
  for (BOOL ok = doc->GetFirstBlock(spec.track, &block, &b, &next, 31); ok && block;
       ok = next ? doc->GetNextBlock(spec.track, &block, &b, &next, 31) : FALSE) {
    const int start = static_cast<int>(b.start), end = static_cast<int>(b.end);
    FreeInfo(b);
    // Both ends are half-open, so a block ending exactly at the line's start, or starting exactly
    // at its end, is left out.
    if (end <= lineStart || start >= lineEnd) continue;
    blocks.push_back({block, start, end, StaffEventCursor()});
    blocks.back().cursor.Start(doc, spec.track, block);
  }
  FreeInfo(b);

  POSITION markCursor = nullptr, itemCursor = nullptr;
  if (doc->ScoreData() && !doc->GetScoreMarkList(spec.track, &markCursor)) markCursor = nullptr;
  if (doc->ScoreData() && !doc->GetScoreItemList(spec.track, &itemCursor)) itemCursor = nullptr;
  // The meter table is built on the first request and reused for later ones, so a line whose spans
  // never ask for it pays nothing.
  std::unique_ptr<CStaffTables> beats;
  if (markCursor && !spec.coverNothing)
    AddTrackSpans(&m_repeatSpans, doc, spec.track, spec.setting, [&]() -> const CStaffTables* {
      if (!beats) {
        beats = std::make_unique<CStaffTables>();
        beats->BuildMeterList(doc);
      }
      return beats.get();
    });
  for (int m = spec.firstMeasure; m <= spec.lastMeasure; ++m) {
    // The cursor moves on through the measures; a nonzero result drops it, and no later measure of
    // this line asks for marks.
    if (markCursor && m_marks.BuildMarks(doc, spec.track, &markCursor, m, font, spec.setting, spec.clefs,
                                         spec.hiddenStaves, &m_repeatSpans, nullptr) != 0)
      markCursor = nullptr;
    Bar bar;
    bar.number = m;
    int64_t start = 0, stop = 0;
    doc->PositionToTicks(m, 1, 0, &start, MPTIME_TICKS, 0);
    doc->PositionToTicks(m + 1, 1, 0, &stop, MPTIME_TICKS, 0);
    bar.start = static_cast<int>(start);
    bar.length = static_cast<int>(stop - start);
    StaffMeasureInfo info{};
    // Without a usable beat length the whole measure counts as one beat, which keeps the divisions
    // in the layout and drawing code valid.
    bar.beatLength = doc->GetMeasureInfo(m, &info) && info.beatLength > 0 ? static_cast<int>(info.beatLength)
                                                                          : bar.length;
    CPtrList carryOut(10);
    MeasureBuild built = BuildMeasure(spec.quantize, [&](CStaffMeasure* measure, int q) {
      // Connected marks already stored for this measure are dropped first, so that running this
      // callback again for the same measure does not leave them twice.
      m_marks.DeleteConnected(m);
      measure->m_hiddenStaves = spec.hiddenStaves;
      measure->m_marks = &m_marks;
      measure->SetScoreCursor(&itemCursor);
      for (LineBlock& lb : blocks) {
        if (lb.end <= bar.start || lb.start >= bar.start + bar.length) continue;
        const BYTE r = measure->Build(doc, spec.track, lb.block, &lb.cursor, m, font, &m_carry, &carryOut,
                                      spec.keySig, q, spec.transposition, spec.tpq, spec.setting, spec.clefs,
                                      lb.start);
        if (r != kBuildOk) return r;
      }
      return measure->Finish(spec.transposition);
    });
    if (built.empty || built.quantize != spec.quantize) m_overflow = true;
    if (built.result == kBuildOk) {
      bar.built.reset(built.measure);
    } else {
      m_marks.DeleteConnected(m);
      m_allShown = false;
      // What the measure held is passed over: the next measure starts at its own events.
      for (LineBlock& lb : blocks) {
        POSITION at = nullptr;
        // Event times are relative to their block: time 480 in a block starting at 3840 is tick
        // 4320, which is passed over for a measure covering 3840 to 7680.
        for (const tagMPEVENT* e = lb.cursor.Peek(doc, spec.track, lb.block, &at);
             e && e->time + lb.start < bar.start + bar.length; e = lb.cursor.Peek(doc, spec.track, lb.block, &at))
          lb.cursor.Pass();
      }
      while (!m_carry.IsEmpty()) {
        auto* h = static_cast<CSymHead*>(m_carry.RemoveHead());
        if (!h->m_placed) delete h;
      }
      while (!carryOut.IsEmpty()) {
        auto* h = static_cast<CSymHead*>(carryOut.RemoveHead());
        if (!h->m_placed) delete h;
      }
      // Only now: the heads it placed are its own.
      delete built.measure;
    }
    m_carry.AddTail(&carryOut);
    // A bar without a built measure is kept as well, so it still has its width, bar line and tick
    // range; symbol drawing and hit testing skip it.
    m_bars.push_back(std::move(bar));
  }
  // Marks joining two notes of an item find them among the line's heads.
  m_marks.m_staff = spec.setting;
  // A note is identified by block, owner and index together. Bars are searched in order, heads
  // before grace notes within each, and null means the line has no such note.
  m_marks.ResolveLinks([this](POSITION block, LONG owner, int index) -> CSymBase* {
    for (Bar& b : m_bars) {
      if (!b.built) continue;
      for (CSymHead* h : b.built->Work())
        if (h->m_block == block && h->m_scoreOwner == owner && h->m_scoreIndex == index) return h;
      for (const auto& list : b.built->m_graces)
        for (CSymGrace* g : list)
          if (g->m_block == block && g->m_scoreOwner == owner && g->m_scoreIndex == index) return g;
    }
    return nullptr;
  });
  return m_allShown;
}

// Beats are rounded to whole pixels and the bar's scale is derived again from the result, so that
// ticks land exactly on the beats. With 480 ticks and scale 0.11, 52.8 becomes 53, the bar's scale
// 53/480, and four beats take 212 pixels.
void CStaffLine::Layout(int x, double scale) {
  int at = x + kMeasureGap;
  for (Bar& bar : m_bars) {
    const int beats = bar.beatLength > 0 ? bar.length / bar.beatLength : 1;
    const int beatWidth = Round(bar.beatLength * scale);
    bar.scale = bar.beatLength > 0 ? beatWidth / static_cast<double>(bar.beatLength) : scale;
    bar.x = at;
    bar.width = beats * beatWidth;
    at += bar.width + kMeasureGap;
  }
  m_endX = at;
}

// A tick on a bar line belongs to the measure it opens: with a bar of 0 to 1920, tick 1920 gives
// the next bar's x. Ticks before a bar clamp to its left edge, and those past the line give its
// end.
int CStaffLine::XOfTime(int tick) const {
  for (const Bar& bar : m_bars)
    if (tick < bar.start + bar.length) return bar.x + Round(std::max(0, tick - bar.start) * bar.scale);
  return m_endX;
}

// The gap between measures is split in half. Its left part clamps to the last tick of the bar
// before, 1919 for a bar of 0 to 1920, and its right part to the first tick of the bar after. At
// scale 0.125, 60 pixels into a bar is 480 ticks.
int CStaffLine::TimeOfX(int x) const {
  for (const Bar& bar : m_bars)
    if (x < bar.x + bar.width + kMeasureGap / 2 && bar.scale > 0)
      return bar.start + std::min(bar.length - 1, std::max(0, static_cast<int>((x - bar.x) / bar.scale)));
  return m_bars.empty() ? 0 : m_bars.back().start + m_bars.back().length;
}

void CStaffLine::Draw(CDC* dc, CStaffFont* font, CFont* music, int originY, int lineStartX, int lineEndX,
                      const StaffSelection* selection, const StaffSelection* marks) {
  const int s = font->m_staffSpace;
  // PositionY depends on this, so it is set before any line is drawn. With a staff space of 8, the
  // bottom line (37) falls at originY + 152 and the top line (45) at originY + 120.
  font->m_baseY = originY + 37 * s;
  font->m_lowerStaveOffset = StaveGap();
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  const int staves = StaveCount();
  for (int stave = 0; stave < staves; ++stave) {
    // Each stave has four bits in the mask, and any of them set hides its lines and bar lines:
    // 0x10 hides the second stave.
    if ((m_spec.hiddenStaves >> (4 * stave)) & 0x0F) continue;
    const int shift = stave * StaveGap();
    const int top = font->PositionY(45 - shift), bottom = font->PositionY(37 - shift);
    for (int p = 37; p <= 45; p += 2) {
      const int y = font->PositionY(p - shift);
      dc->MoveTo(lineStartX, y);
      dc->LineTo(lineEndX, y);
    }
    // A bar line after every measure, in the middle of the gap, and one where the line starts.
    auto barLine = [&](int x) {
      dc->MoveTo(x, top);
      // LineTo leaves out its end point, so one more pixel is needed to touch the bottom staff
      // line.
      dc->LineTo(x, bottom + 1);
    };
    if (!m_bars.empty()) barLine(m_bars.front().x - kMeasureGap / 2);
    for (const Bar& bar : m_bars) barLine(bar.x + bar.width + kMeasureGap / 2);
  }
  // The local pen must be out of the device context before it is destroyed.
  dc->SelectObject(oldPen);
  CFont* oldFont = music ? dc->SelectObject(music) : nullptr;
  // Glyphs are text output; an opaque background would wipe out the staff lines behind them.
  const int bk = dc->SetBkMode(TRANSPARENT);
  for (Bar& bar : m_bars) {
    if (!bar.built || bar.beatLength <= 0) continue;
    const int beats = bar.length / bar.beatLength;
    bar.built->Draw(dc, font, bar.x, originY, 1, beats, bar.scale, selection, lineStartX, lineEndX, marks);
    DrawMarks(dc, font, bar, bar.x, originY, bar.scale, marks, [this](int tick) { return XOfTime(tick); }, 0);
  }
  dc->SetBkMode(bk);
  if (music) dc->SelectObject(oldFont);
}

// The bar must be an element of m_bars, not a copy, because the last measure is recognised by its
// address. Origin and scale are passed separately, so a caller may place the bar elsewhere than
// Layout did.
void CStaffLine::DrawMarks(CDC* dc, CStaffFont* font, const Bar& bar, int originX, int originY, double scale,
                           const StaffSelection* marks, const std::function<int(int)>& xOfTime, int scrollX) {
  if (m_marks.m_marks.IsEmpty() || bar.beatLength <= 0) return;
  const int beats = bar.length / bar.beatLength;
  // A clef change stands in the gap before the measure.
  const int clefX = originX - kMeasureGap + 2;
  m_marks.LayoutAndDraw(dc, font, originX, originY, 1, beats, scale, bar.beatLength, marks, bar.number, xOfTime,
                        scrollX, clefX, bar.built.get());
  // After the line's last measure, what crosses its bar lines.
  if (&bar == &m_bars.back()) m_marks.DrawConnectedMarks(dc, font, originX, originY, marks);
}

// The first measure in line order that reports a hit wins. Build destroys the measures, so a
// result should not be kept across it.
CSymBase* CStaffLine::SymbolAt(int x, int y) {
  for (Bar& bar : m_bars)
    if (bar.built)
      if (CSymBase* hit = bar.built->SymbolAt(x, y)) return hit;
  return nullptr;
}
