// The printing pane's job: the copied tracks, pagination, the measure records and the set-up.
#include "plugins/staff/print/StaffPrintWnd.h"

#include <algorithm>
#include <cstdlib>

#include "framework/doc/PlugSysDoc.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/com/Com.h"
#include "plugins/staff/dialogs/StaffPrintSetupDlg.h"
#include "plugins/staff/plugin/CaretRollWnd.h"
#include "plugins/staff/plugin/MasterMarks.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffView.h"

namespace zep::staff {

namespace {
constexpr int kFinalBarMark = 107;

// Clears the pointers after release, so the block loops can call it on each turn and once more
// after the last fetch.
void FreeBlock(_MPBLOCKINFO& b) {
  if (b.name) CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  b.name = nullptr;
  b.attach = nullptr;
}
// A zeroed record passes through unchanged, which lets TrackName call this whether or not a track
// was read.
void FreeTrack(_MPTRACKINFO& t) {
  if (t.name) CoTaskMemFree(t.name);
  if (t.attach) t.attach->Release();
  t.name = nullptr;
  t.attach = nullptr;
}
}  // namespace

// A snapshot of what PaginateRows overwrites, for putting back when the pages do not fit. Keep
// fills it by position, so the order here must match its list, and a field added here is also
// needed in Restore; two swapped ints would still compile.
struct CStaffPrintWnd::Metrics {
  int font, staff, line, two, tab, gap, rows, pageNumbers, header, clef, acc, digit;
  int last, lines, perPage, pages, endMark;
  BOOL paint;
};

CStaffPrintWnd::CStaffPrintWnd(CStaffDoc* doc) : m_doc(doc), m_layout(doc) {}

CStaffPrintWnd::~CStaffPrintWnd() = default;

// Gives each row a setting of its own, so changes made for printing leave the screen pane's
// settings alone. The track handles are shared with it. A row without a setting gets a default
// one, and no source gives no rows.
std::vector<CStaffLayout::Row> CStaffPrintWnd::CopyRows(CCaretRollWnd* source) const {
  std::vector<CStaffLayout::Row> rows;
  if (!source) return rows;
  for (int i = 0; i < source->GetRowCount(); ++i) {
    CStaffLayout::Row row;
    row.track = source->GetRowTrack(i);
    row.setting = std::make_unique<CStaffSetting>();
    if (const CStaffSetting* s = source->GetRowSetting(i)) row.setting->CopyFrom(*s);
    row.setting->m_track = row.track;
    rows.push_back(std::move(row));
  }
  return rows;
}

void CStaffPrintWnd::SetUpForPrint(CCaretRollWnd* source) {
  m_pSourceWnd = source;
  m_layout.m_rows = CopyRows(source);
  m_layout.SetSizeIndex(0);
  m_layout.UsePaperFonts();
  m_layout.RebuildTables();
  // One flag per row, in the order of m_rows, with every track set to print at first. Code that
  // removes a row must remove its flag too.
  m_printTrack.assign(m_layout.m_rows.size(), 1);
}

void CStaffPrintWnd::ApplySettings(const StaffPrintSettings& s) {
  // At least 1, because page and line counts divide by it, and at most 8, which BuildMeasureInfo
  // counts on when it adds eight records past the last measure.
  m_nMeasuresPerLine = std::clamp(s.measuresPerLine, 1, 8);
  m_bSmallSize = s.smallSize;
  // Taken as given; PaginateRows raises a start below 1 to 1.
  m_nStartMeasure = s.startMeasure;
  m_bPrintMarkers = s.printMarkers;
  m_bPrintChords = s.printChords;
  m_bSongNameAfterPage1 = s.songNameAfterPage1;
  m_bPageNumbers = s.pageNumbers;
  m_bTrackNames = s.trackNames;
  m_bTrackNamesAfterPage1 = s.trackNamesAfterPage1;
  m_bPrintLyrics = s.printLyrics;
  m_bMeasureNumbers = s.measureNumbers;
  m_bPrintTempo = s.printTempo;
}

// The counterpart of ApplySettings: a setting added to one must be added to the other, or the
// set-up dialog would show and write back a default.
StaffPrintSettings CStaffPrintWnd::Settings() const {
  StaffPrintSettings s;
  s.measuresPerLine = m_nMeasuresPerLine;
  s.smallSize = m_bSmallSize;
  s.startMeasure = m_nStartMeasure;
  s.printMarkers = m_bPrintMarkers;
  s.printChords = m_bPrintChords;
  s.songNameAfterPage1 = m_bSongNameAfterPage1;
  s.pageNumbers = m_bPageNumbers;
  s.trackNames = m_bTrackNames;
  s.trackNamesAfterPage1 = m_bTrackNamesAfterPage1;
  s.printLyrics = m_bPrintLyrics;
  s.measureNumbers = m_bMeasureNumbers;
  s.printTempo = m_bPrintTempo;
  return s;
}

// Null for an index out of range, which callers must test. The row keeps ownership, so the pointer
// ends with it, for example when RebuildPrintLayout removes the row.
CStaffSetting* CStaffPrintWnd::GetStaffTrack(int index) const {
  return index >= 0 && index < TrackCount() ? m_layout.m_rows[static_cast<size_t>(index)].setting.get() : nullptr;
}

// An unnamed track is called "Track" plus its index. Without access, or when the track cannot be
// read, the name is empty.
CString CStaffPrintWnd::TrackName(int index) {
  if (index < 0 || index >= TrackCount()) return CString();
  CDocAccess read(m_doc);
  CString name;
  _MPTRACKINFO t{};
  if (read.IsOpen() && m_doc->GetTrack(m_layout.m_rows[static_cast<size_t>(index)].track, &t, 31 | MPFILTER_NAME)) {
    if (t.name) name = CString(t.name);
    if (name.IsEmpty()) name.Format("Track%d", static_cast<int>(t.index));
  }
  FreeTrack(t);
  return name;
}

void CStaffPrintWnd::SetPageFromPrinter(CDC* dc) {
  // The device reports millimetres, so the page is in tenths of a millimetre with y falling: 210
  // by 297 mm gives a right edge of 2100 and a bottom of -2970.
  m_rcPage.SetRect(0, 0, dc->GetDeviceCaps(HORZSIZE) * 10, -dc->GetDeviceCaps(VERTSIZE) * 10);
}

// ---------------------------------------------------------------- pagination

CStaffPrintWnd::Metrics CStaffPrintWnd::Keep() const {
  return {m_nMusicFontHeight, m_nStaffHeight, m_nLineSpace, m_nTwoSpaces, m_nTabSpace, m_nSystemGap, m_nTextRows,
          m_nPageNumberSpace, m_nHeaderGap, m_nClefWidth, m_nAccWidth, m_nDigitWidth, m_nLastMeasure,
          m_nLinesPerPage, m_nMeasuresPerPage, m_nPageCount, m_nEndMarkTime, m_bPaint};
}

void CStaffPrintWnd::Restore(const Metrics& m) {
  m_nMusicFontHeight = m.font;
  m_nStaffHeight = m.staff;
  m_nLineSpace = m.line;
  m_nTwoSpaces = m.two;
  m_nTabSpace = m.tab;
  m_nSystemGap = m.gap;
  m_nTextRows = m.rows;
  m_nPageNumberSpace = m.pageNumbers;
  m_nHeaderGap = m.header;
  m_nClefWidth = m.clef;
  m_nAccWidth = m.acc;
  m_nDigitWidth = m.digit;
  m_nLastMeasure = m.last;
  m_nLinesPerPage = m.lines;
  m_nMeasuresPerPage = m.perPage;
  m_nPageCount = m.pages;
  m_nEndMarkTime = m.endMark;
  m_bPaint = m.paint;
}

int64_t CStaffPrintWnd::MeasureTime(int measure) {
  int64_t t = 0;
  m_doc->PositionToTicks(measure, 1, 0, &t, MPTIME_TICKS, 0);
  return t;
}

BOOL CStaffPrintWnd::LastTime(const std::vector<BYTE>& flags, const std::vector<CStaffLayout::Row>* rows,
                              int64_t* last) {
  *last = 0;
  // Stays false when no flagged row has a block. The conductor's blocks then do not count, so a
  // long conductor track alone makes no measures to print.
  bool any = false;
  for (size_t i = 0; i < rows->size(); ++i) {
    if (i >= flags.size() || !flags[i]) continue;
    POSITION block = nullptr, next = nullptr;
    _MPBLOCKINFO b{};
    for (BOOL ok = m_doc->GetFirstBlock((*rows)[i].track, &block, &b, &next, 31); ok && block;
         ok = next ? m_doc->GetNextBlock((*rows)[i].track, &block, &b, &next, 31) : FALSE) {
      *last = std::max(*last, b.end);
      any = true;
      FreeBlock(b);
    }
    FreeBlock(b);
  }
  if (any) {
    POSITION conductor = nullptr, nextTrack = nullptr;
    _MPTRACKINFO t{};
    if (m_doc->GetFirstTrack(&conductor, &t, &nextTrack, 31) && conductor) {
      POSITION block = nullptr, next = nullptr;
      _MPBLOCKINFO b{};
      for (BOOL ok = m_doc->GetFirstBlock(conductor, &block, &b, &next, 31); ok && block;
           ok = next ? m_doc->GetNextBlock(conductor, &block, &b, &next, 31) : FALSE) {
        *last = std::max(*last, b.end);
        FreeBlock(b);
      }
      FreeBlock(b);
    }
    FreeTrack(t);
  }
  // A final-bar mark ends the score; the last one of the list wins.
  m_nEndMarkTime = -1;
  CStaffMasterMarks marks;
  std::vector<ShownStaff> staves;
  for (const CStaffLayout::Row& r : *rows) staves.push_back({r.track, r.setting.get()});
  marks.Rebuild(m_doc, staves);
  for (POSITION p = marks.m_marks.GetHeadPosition(); p;) {
    const auto* mark = static_cast<const CMasterMark*>(marks.m_marks.GetNext(p));
    if (mark->m_glyph == kFinalBarMark) {
      m_nEndMarkTime = mark->m_anchorTime;
      *last = mark->m_anchorTime;
    }
  }
  return TRUE;
}

// Turns the end time into the last measure to print. In 4/4 with 480 ticks to the quarter, 3840 is
// the start of measure 3 and gives 2, while 3841 gives 3. An end time of 0 gives measure 0, which
// means nothing to print.
int CStaffPrintWnd::MeasureOfLastTime(int64_t last, BOOL* ok) {
  *ok = TRUE;
  int measure = 1, beat = 1;
  UINT tick = 0;
  m_doc->TicksToPosition(last, &measure, &beat, &tick, MPTIME_TICKS, 0);
  if (m_nEndMarkTime >= 0 && measure == 1) {
    // A final bar in the first measure still prints that measure.
    int64_t t = 0;
    if (!m_doc->PositionToTicks(2, 1, 0, &t, MPTIME_TICKS, 0)) *ok = FALSE;
    // Set to the start of measure 2, which the step below turns back into measure 1.
    measure = 2;
    beat = 1;
    tick = 0;
  }
  // A time on a measure start ends the measure before.
  if (beat == 1 && tick == 0) --measure;
  return measure;
}

// Also sets m_nEndMarkTime through LastTime. The result is 0 without access or when nothing is to
// be printed.
int CStaffPrintWnd::GetLastMeasure(const std::vector<BYTE>& flags) {
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return 0;
  int64_t last = 0;
  LastTime(flags, &m_layout.m_rows, &last);
  BOOL ok = TRUE;
  return MeasureOfLastTime(last, &ok);
}

int CStaffPrintWnd::CountPrintStaves(const std::vector<BYTE>& flags) const {
  int n = 0;
  for (size_t i = 0; i < m_layout.m_rows.size() && i < flags.size(); ++i) {
    if (!flags[i]) continue;
    const CStaffSetting& s = *m_layout.m_rows[i].setting;
    // Kinds 3 and 4 have a fixed number of staves; m_byte1 adds a second staff for the other kinds
    // alone.
    n += s.StaffKind() == 3 ? 2 : s.StaffKind() == 4 ? 3 : s.m_byte1 == 1 ? 2 : 1;
  }
  return n;
}

// Measures by running the painting code with painting switched off and no device context, so
// height and print come from the same code. Heights are negative, like all downward distances
// here. The font and spacing fields must be set before the call, and m_bPaint is put back for the
// caller.
int CStaffPrintWnd::SystemHeight(const std::vector<BYTE>& flags, const std::vector<CStaffLayout::Row>& rows) {
  const BOOL paint = m_bPaint;
  m_bPaint = FALSE;
  int h = 0;
  int lanes[4];
  const std::vector<int> x{m_nStaffLeft, m_nStaffRight};
  for (size_t i = 0; i < rows.size() && i < flags.size(); ++i)
    if (flags[i]) h += PaintTrackStaves(nullptr, *rows[i].setting, rows[i].track, 0, x, 1, FALSE, FALSE, lanes);
  m_bPaint = paint;
  return h;
}

void CStaffPrintWnd::TellTooManyLines() {
  CString text, caption;
  text.LoadString(IDS_TOO_MANY_LINES);
  caption.LoadString(IDS_STAFF_NAME);
  ::MessageBox(m_pSourceWnd ? m_pSourceWnd->GetSafeHwnd() : nullptr, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// Sets the metrics for the chosen size, finds the last measure and the height of one system, and
// derives systems per page and page count from them. If not even one system fits, the former
// metrics come back and the result is FALSE. The rows are a parameter so that settings can be
// tried before they are taken over.
BOOL CStaffPrintWnd::PaginateRows(const std::vector<BYTE>& flags, BOOL small, BOOL markers, BOOL chords,
                                  BOOL pageNumbers, BOOL report, const std::vector<CStaffLayout::Row>& rows) {
  const Metrics kept = Keep();
  m_nMusicFontHeight = m_nStaffHeight = small ? -40 : -56;
  m_nLineSpace = m_nMusicFontHeight / 4;
  m_nTwoSpaces = 2 * m_nLineSpace;
  // Taking off 0.5 before the cast rounds a negative value to the nearest whole: -16.8 at the
  // normal size becomes -17, and -12 at the small size stays -12.
  m_nTabSpace = static_cast<int>(1.2 * m_nLineSpace - 0.5);
  m_nSystemGap = 2 * m_nMusicFontHeight;
  // Pages count from measure 1 at the earliest.
  m_nStartMeasure = std::max(1, m_nStartMeasure);
  m_nLineFirstMeasure = m_nStartMeasure;
  m_nTextRows = (chords ? -50 : 0) + (markers ? -50 : 0);
  m_nPageNumberSpace = pageNumbers ? -100 : 0;
  m_nHeaderGap = 10;
  // Glyph widths need a device context; without one the widths measured earlier stay in use.
  if (m_pPrintDC) {
    m_nClefWidth = GlyphWidth(m_pPrintDC, 0x87, 3);
    m_nAccWidth = GlyphWidth(m_pPrintDC, 0xAD, 3);
    m_nDigitWidth = GlyphWidth(m_pPrintDC, '5', 2);
  }
  m_bPaint = FALSE;
  bool fits = false;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) {
      // Failing to get access is silent even with report set; the message is kept for systems that
      // do not fit.
      Restore(kept);
      return FALSE;
    }
    int64_t last = 0;
    LastTime(flags, &rows, &last);
    BOOL ok = TRUE;
    const int measure = MeasureOfLastTime(last, &ok);
    if (ok) {
      m_nLastMeasure = measure;
      const int system = SystemHeight(flags, rows);
      const int pageHeight = m_rcPage.bottom - m_rcPage.top;
      const int unit = system + m_nTwoSpaces + m_nSystemGap + m_nTextRows;
      // Both sides are negative, so the quotient is positive and cut down to whole systems. On a
      // page of -2970 with page numbers and a unit of -400, (-2970 + 100 + 200) / -400 gives 6. A
      // system taller than the space gives 0, and the test of unit keeps out a zero divisor.
      m_nLinesPerPage = unit < 0 ? (pageHeight - m_nPageNumberSpace + 200) / unit : 0;
      if (m_nLinesPerPage > 0) {
        m_nMeasuresPerPage = m_nLinesPerPage * m_nMeasuresPerLine;
        // Nothing to print still makes one page (the title and no system).
        const int n = std::max(0, m_nLastMeasure - m_nStartMeasure + 1);
        // Rounds up: with 24 measures to a page, 48 measures make 2 pages and 50 make 3.
        m_nPageCount = std::max(1, (m_nMeasuresPerPage + n - 1) / m_nMeasuresPerPage);
        fits = true;
      }
    }
  }
  if (!fits) {
    Restore(kept);
    if (report) TellTooManyLines();
    return FALSE;
  }
  // Painting is switched on only after a successful run; the paint methods for the rows of text
  // return at once without it.
  m_bPaint = TRUE;
  BuildMeasureInfo();
  return TRUE;
}

BOOL CStaffPrintWnd::Paginate(const std::vector<BYTE>& flags, BOOL small, BOOL markers, BOOL chords,
                              BOOL pageNumbers, BOOL report) {
  return PaginateRows(flags, small, markers, chords, pageNumbers, report, m_layout.m_rows);
}

// Takes the system height from fresh copies of the screen's settings and leaves the print rows as
// they are, so the screen's settings can be tested for fit before they are copied.
BOOL CStaffPrintWnd::PaginateWithScreenSettings(const std::vector<BYTE>& flags, BOOL small, BOOL markers,
                                                BOOL chords, BOOL pageNumbers) {
  const std::vector<CStaffLayout::Row> screen = CopyRows(m_pSourceWnd);
  return PaginateRows(flags, small, markers, chords, pageNumbers, TRUE, screen);
}

BOOL CStaffPrintWnd::PaginateTrial(const std::vector<BYTE>& flags, BOOL small, BOOL markers, BOOL chords,
                                   BOOL pageNumbers, int track, int kind, int additional, int strings) {
  CStaffSetting* s = GetStaffTrack(track);
  if (!s) return Paginate(flags, small, markers, chords, pageNumbers, TRUE);
  // The trial values are written into the live setting and taken out again after the run. The page
  // count and metrics of a successful trial stay until the next pagination.
  const BYTE k = s->m_byte0, a = s->m_byte1, n = s->m_byte22;
  s->m_byte0 = static_cast<BYTE>(kind);
  s->m_byte1 = static_cast<BYTE>(additional);
  s->m_byte22 = static_cast<BYTE>(strings);
  const BOOL ok = Paginate(flags, small, markers, chords, pageNumbers, TRUE);
  s->m_byte0 = k;
  s->m_byte1 = a;
  s->m_byte22 = n;
  return ok;
}

// Makes one record per measure, with measure 1 at index 0. Key and time signature carry over from
// the record before until a change sets new ones. The eight records past the last measure cover
// the rest of a line that is not full.
int CStaffPrintWnd::BuildMeasureInfo() {
  m_measureInfo.clear();
  PrintMeasureRecord prev;
  prev.beatLength = static_cast<int>(m_layout.m_tables.m_tpq);
  for (int i = 1; i <= m_nLastMeasure + 8; ++i) {
    PrintMeasureRecord rec = prev;
    const DWORD start = static_cast<DWORD>(std::max<int64_t>(0, MeasureTime(i)));
    // Only a change exactly on the measure's start counts; otherwise the values carried over still
    // hold. Key and meter are tested apart because a change may set just one of them.
    if (const CSignatureChange* c = m_layout.m_tables.FindSignatureChange(start); c && c->m_time == start) {
      if (c->m_key != kNoChange) rec.key = std::min<int>(c->m_key, 14);
      if (c->m_denominator != kNoChange) {
        rec.numerator = std::max<int>(1, c->m_numerator);
        rec.denominator = std::max<int>(1, c->m_denominator);
        rec.beatLength = std::max<int>(1, static_cast<int>(c->m_beatLength));
      }
    }
    // Measure 1 is compared with itself, so nothing counts as changed there.
    const PrintMeasureRecord& before = i == 1 ? rec : prev;
    rec.flags = 0;
    // Key column: the most accidentals any track shows here.
    int count = 0;
    // False for the first measure of a line, which repeats the key. Starting at 1 with four
    // measures to a line, measure 5 begins a line and measure 6 is inside one.
    const bool inside = i < m_nStartMeasure || (i - m_nStartMeasure) % std::max(1, m_nMeasuresPerLine) != 0;
    for (size_t t = 0; t < m_layout.m_rows.size(); ++t) {
      // A transposing staff shows its keys moved.
      const int shift = CStaffLayout::RowTransposition(m_layout.m_rows[t]);
      const int key = CStaffLayout::TransposeKeyCode(rec.key, shift), old = CStaffLayout::TransposeKeyCode(before.key, shift);
      int n = 0;
      // Key code 7 has no accidentals, and the distance from 7 is their number: 9 has two. A
      // change to 7 takes the old key's number instead, as room for the naturals that cancel it,
      // so going from 9 to 7 also gives 2. Inside a line an unchanged key takes no room.
      if (i == m_nStartMeasure) n = key == 7 ? 0 : std::abs(key - 7);
      else if (inside) n = key == old ? 0 : key == 7 ? std::abs(old - 7) : std::abs(key - 7);
      else n = key == 7 ? std::abs(old - 7) : std::abs(key - 7);
      count = std::max(count, n);
    }
    // The count goes into bits 4 and up, with bit 8 set beside it: two accidentals give 0x120.
    if (count) rec.flags |= static_cast<DWORD>((count | 0x10) << 4);
    if (i == m_nStartMeasure || rec.numerator != before.numerator || rec.denominator != before.denominator)
      rec.flags |= 1;
    for (const CStaffLayout::Row& r : m_layout.m_rows) {
      DWORD at = 0;
      WORD clefs = 0;
      m_layout.m_tables.ClefAt(r.track, start, &at, &clefs);
      if (i > 1 && at == start) {
        // One row with a clef starting here is enough, so the search ends. Measure 1 is left out,
        // as its clef is no change.
        rec.flags |= 0x1000;
        break;
      }
    }
    m_measureInfo.push_back(rec);
    prev = rec;
  }
  return static_cast<int>(m_measureInfo.size()) + 1;
}

// ---------------------------------------------------------------- the job

BOOL CStaffPrintWnd::PrepareForPrinter(HDC printer, CPrintInfo* info) {
  CDC dc;
  dc.Attach(printer);
  m_pPrintDC = &dc;
  m_pPrintInfo = info;
  SetPageFromPrinter(&dc);
  BOOL result = FALSE;
  // When the pages do not fit, the user is told and the set-up dialog opens. Cancelling it ends
  // the job with FALSE.
  for (;;) {
    if (Paginate(m_printTrack, m_bSmallSize, m_bPrintMarkers, m_bPrintChords, m_bPageNumbers, TRUE)) {
      result = TRUE;
      break;
    }
    if (!PrintSetup(m_pSourceWnd)) break;
    if (m_bPaint) {
      result = TRUE;
      break;
    }
  }
  if (result && info) info->SetMaxPage(static_cast<UINT>(m_nPageCount));
  // The local CDC is about to go, so the pointer must not outlast it. Detaching leaves the
  // caller's handle open, which the CDC's destructor would otherwise delete.
  m_pPrintDC = nullptr;
  dc.Detach();
  return result;
}

void CStaffPrintWnd::BeginPrinting(CDC* dc, CPrintInfo* info) {
  // Both pointers are kept after the call. RebuildPrintLayout and the set-up methods update the
  // page limit through m_pPrintInfo, so it must stay valid as long as they can run.
  m_pPrintDC = dc;
  m_pPrintInfo = info;
  SetPageFromPrinter(dc);
  Paginate(m_printTrack, m_bSmallSize, m_bPrintMarkers, m_bPrintChords, m_bPageNumbers, FALSE);
  if (info) info->SetMaxPage(static_cast<UINT>(m_nPageCount));
}

void CStaffPrintWnd::RebuildPrintLayout() {
  // Rows name tracks by handle: one whose track left the screen pane (deleted, perhaps) goes.
  if (m_pSourceWnd) {
    std::vector<POSITION> shown;
    for (int i = 0; i < m_pSourceWnd->GetRowCount(); ++i) shown.push_back(m_pSourceWnd->GetRowTrack(i));
    // Brings the flags to the length of the rows first, as the loop erases the same index from
    // both. It runs from the back so that an erased row does not shift those still to be looked
    // at.
    m_printTrack.resize(m_layout.m_rows.size(), 1);
    for (size_t i = m_layout.m_rows.size(); i-- > 0;)
      if (std::find(shown.begin(), shown.end(), m_layout.m_rows[i].track) == shown.end()) {
        m_layout.m_rows.erase(m_layout.m_rows.begin() + static_cast<std::ptrdiff_t>(i));
        m_printTrack.erase(m_printTrack.begin() + static_cast<std::ptrdiff_t>(i));
      }
  }
  m_layout.RebuildTables();
  Paginate(m_printTrack, m_bSmallSize, m_bPrintMarkers, m_bPrintChords, m_bPageNumbers, FALSE);
  if (m_pPrintInfo) m_pPrintInfo->SetMaxPage(static_cast<UINT>(m_nPageCount));
}

// Raises the row's value one step per call and asks for a new layout: 3 becomes 6, then 7, and
// after that FALSE. As it never goes down, repeated overflows come to an end.
BOOL CStaffPrintWnd::OnMeasureOverflow(CStaffSetting* setting) {
  if (!setting) return FALSE;
  const int q = setting->m_quantize;
  const int next = q < 6 ? 6 : q + 1;
  if (next > 7) return FALSE;
  setting->m_quantize = static_cast<BYTE>(next);
  m_bRelayout = TRUE;
  return TRUE;
}

// ---------------------------------------------------------------- the set-up

BOOL CStaffPrintWnd::PrintSetup(CWnd* parent) {
  CStaffPrintSetupDlg dlg(this, parent);
  {
    // Just tests that the document can be read. The access ends here, before TrackName opens its
    // own and the dialog starts.
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
  }
  dlg.m_settings = Settings();
  for (int i = 0; i < TrackCount(); ++i)
    dlg.AddTrack(TrackName(i), static_cast<size_t>(i) < m_printTrack.size() ? m_printTrack[static_cast<size_t>(i)] : 0);
  if (dlg.DoModal() != IDOK) return FALSE;
  ApplySettings(dlg.m_settings);
  m_printTrack = dlg.m_printFlags;
  // TRUE from this method means the dialog was confirmed. Whether the pages fit is told by
  // Paginate's own message, and the settings stay either way.
  Paginate(m_printTrack, m_bSmallSize, m_bPrintMarkers, m_bPrintChords, m_bPageNumbers, TRUE);
  if (m_pPrintInfo) m_pPrintInfo->SetMaxPage(static_cast<UINT>(m_nPageCount));
  TellView();
  return TRUE;
}

void CStaffPrintWnd::TellView() {
  if (m_pView) m_pView->PrintSettingsChanged(*this);
}

BOOL CStaffPrintWnd::TakeStaffSettings(const StaffPrintSettings& setup, const std::vector<BYTE>& flags) {
  // The printing pane shows no selection; none is kept across the new settings either.
  m_layout.DeselectMarks();
  // The callers have already changed the staff settings, so the tables are rebuilt before
  // Paginate, whose measure records read them.
  m_layout.RebuildTables();
  ApplySettings(setup);
  m_printTrack = flags;
  const BOOL ok = Paginate(m_printTrack, m_bSmallSize, m_bPrintMarkers, m_bPrintChords, m_bPageNumbers, TRUE);
  if (m_pPrintInfo) m_pPrintInfo->SetMaxPage(static_cast<UINT>(m_nPageCount));
  TellView();
  return ok;
}

// Changes the print copy of the setting alone. It stays changed when the result is FALSE because
// the pages do not fit.
BOOL CStaffPrintWnd::ApplyPrintStaffSetting(int track, STAFFINFORECORD& record, const StaffPrintSettings& setup,
                                            const std::vector<BYTE>& flags) {
  CStaffSetting* s = GetStaffTrack(track);
  if (!s) return FALSE;
  s->Assign(record);
  return TakeStaffSettings(setup, flags);
}

BOOL CStaffPrintWnd::CopyScreenStaffSettings(const StaffPrintSettings& setup, const std::vector<BYTE>& flags) {
  // The screen's settings are first tried on copies. If they do not fit, the user is told and the
  // print rows keep their own settings.
  if (!PaginateWithScreenSettings(flags, setup.smallSize, setup.printMarkers, setup.printChords, setup.pageNumbers))
    return FALSE;
  std::vector<CStaffLayout::Row> screen = CopyRows(m_pSourceWnd);
  for (size_t i = 0; i < screen.size() && i < m_layout.m_rows.size(); ++i)
    m_layout.m_rows[i].setting->CopyFrom(*screen[i].setting);
  return TakeStaffSettings(setup, flags);
}

}  // namespace zep::staff
