// The printed page: texts, systems, staves, headers, bar lines, and each measure's notation
// drawn by the notation model in a y-down frame fitted onto the page's staff.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "framework/doc/PlugSysDoc.h"
#include "platform/afx/ui/FontResources.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/print/StaffPrintWnd.h"

namespace zep::staff {

namespace {
// Staff positions (half spaces up from the top line's 8) of the key signature's accidentals by
// clef: G, F, alto, tenor; sharps F C G D A E B, flats B E A D G C F.
constexpr int kSharpSteps[4][7] = {{8, 5, 9, 6, 3, 7, 4}, {6, 3, 7, 4, 1, 5, 2}, {7, 4, 8, 5, 2, 6, 3},
                                   {2, 6, 3, 7, 4, 8, 5}};
constexpr int kFlatSteps[4][7] = {{4, 7, 3, 6, 2, 5, 1}, {2, 5, 1, 4, 0, 3, -1}, {3, 6, 2, 5, 1, 4, 0},
                                  {5, 8, 4, 7, 3, 6, 2}};
constexpr BYTE kClefGlyph[4] = {0x87, 0x88, 0x83, 0x83};
// Where the fonts put an accidental's centre below its cell top, in tenths of a space.
constexpr int kSharpDrop = 13, kFlatDrop = 17;
// The notation model's frame: its line space in its own units.
constexpr int kFrameSpace = 12;

void OutGlyph(CDC* dc, int x, int y, int code) {
  const char ch = static_cast<char>(code);
  dc->TextOut(x, y, &ch, 1);
}

// On paper a percussion track's rests stand apart by lane, the even lane's above the odd one's:
// line spaces below the plain rest of their kind (rows whole, half, the shorter ones), in the
// columns even lane on five lines, even lane on one line, odd lane on one line, odd lane on five.
constexpr double kPercRestDrop[3][4] = {{-1, 0, 1.5, 2}, {-1, 0, 3.5, 2}, {-1.5, 0, 3, 1.5}};

// The upper lanes always take their columns, the lower ones when the last lane is written in
// the measure; the others stand as on an ordinary stave.
void PlacePercussionRests(CStaffMeasure& m, const CStaffSetting& s) {
  const bool lane3Used = !m.m_staves[3].empty();
  const bool oneLine = (s.m_word2 & 0xFF) != 0;
  for (int lane = 0; lane < 4; ++lane) {
    const bool apart = lane < 2 || lane3Used;
    const int column = lane % 2 == 0 ? (oneLine ? 1 : 0) : (oneLine ? 2 : 3);
    for (CSymBase* sym : m.m_staves[lane]) {
      CSymRest* r = sym->AsRest();
      if (!r || r->m_glyph < 14 || r->m_glyph > 20) continue;
      const int level = r->m_glyph - 14;
      const double drop = apart ? kPercRestDrop[std::min(level, 2)][column] : 0;
      r->m_y = static_cast<int>(std::lround((CStaffMeasure::PlainRestY(lane / 2, level, m.m_staveGap) + drop) * m.m_space));
    }
  }
}
}  // namespace

int CStaffPrintWnd::GlyphWidth(CDC* dc, int code, int face) {
  if (!dc) return 0;
  CFont font;
  MakeMusicFont(&font, m_nMusicFontHeight, face == 2 ? "ZVmusic2" : "ZVmusic3");
  CFont* old = dc->SelectObject(&font);
  const char ch = static_cast<char>(code);
  const int w = dc->GetTextExtent(&ch, 1).cx;
  dc->SelectObject(old);
  return w;
}

void CStaffPrintWnd::MakeMusicFont(CFont* font, int height, LPCSTR face) {
  font->CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_TT_PRECIS,
                   CLIP_STROKE_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH, face);
}

BOOL CStaffPrintWnd::MakeTextFont(CFont* font, UINT faceId, UINT heightId, BOOL bold, BOOL italic) {
  CString face, height, charset;
  face.LoadString(faceId);
  height.LoadString(heightId ? heightId : faceId + 1);
  charset.LoadString(faceId + 2);
  return font->CreateFont(std::atoi(height), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE,
                          static_cast<BYTE>(std::atoi(charset)), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, FF_ROMAN | VARIABLE_PITCH, face);
}

// ---------------------------------------------------------------- system layout

void CStaffPrintWnd::LayoutSystemX(int first, int last, std::vector<int>* x, std::vector<double>* ticks) {
  const int n = std::max(1, last - first + 1);
  const int G = m_nHeaderGap;
  std::vector<int> header(static_cast<size_t>(n), 0);
  int sum = 0;
  auto record = [&](int m) -> PrintMeasureRecord {
    return m >= 1 && static_cast<size_t>(m) <= m_measureInfo.size() ? m_measureInfo[static_cast<size_t>(m - 1)]
                                                                    : PrintMeasureRecord{};
  };
  for (int i = 0; i < n; ++i) {
    const PrintMeasureRecord r = record(first + i);
    int w = 0;
    if (i == 0 || (r.flags & 0x1000)) w += m_nClefWidth + static_cast<int>(2.5 * G);
    if (r.flags & 0x100) w += G + m_nAccWidth * static_cast<int>((r.flags >> 4) & 0x0F);
    if (r.flags & 1) w += G + m_nDigitWidth * (r.numerator >= 10 || r.denominator >= 10 ? 2 : 1);
    header[static_cast<size_t>(i)] = w;
    sum += w;
  }
  const int free = (m_nStaffRight - m_nStaffLeft - sum) / n;
  x->assign(static_cast<size_t>(n) + 1, m_nStaffLeft);
  ticks->clear();
  m_measureX.clear();
  m_timeX.clear();
  for (int i = 0; i < n; ++i) {
    (*x)[static_cast<size_t>(i) + 1] = (*x)[static_cast<size_t>(i)] + free + header[static_cast<size_t>(i)];
  }
  std::vector<int64_t> times(static_cast<size_t>(n) + 1, 0);
  for (int i = 0; i <= n; ++i) {
    times[static_cast<size_t>(i)] = MeasureTime(first + i);
    m_measureX[first + i] = (*x)[static_cast<size_t>(i)];
    m_timeX[static_cast<int>(times[static_cast<size_t>(i)])] = (*x)[static_cast<size_t>(i)];
  }
  for (int i = 0; i < n; ++i) {
    const PrintMeasureRecord r = record(first + i);
    const double start = (*x)[static_cast<size_t>(i)] + header[static_cast<size_t>(i)] + 4 * G;
    const double end = (*x)[static_cast<size_t>(i) + 1] - G;
    // A measure holds the song's ticks: the signature table refuses meters the song keeps (a
    // 3/128 goes on as the meter before it there), and the notes are placed by the song's time.
    const int64_t length = times[static_cast<size_t>(i) + 1] - times[static_cast<size_t>(i)];
    const int c = length > 0 && length <= INT32_MAX ? static_cast<int>(length) : std::max(1, r.numerator * r.beatLength);
    for (int k = 0; k < c; ++k) ticks->push_back(start + k * (end - start) / c);
  }
}

int CStaffPrintWnd::TickX(const std::vector<double>& ticks, int64_t time) const {
  const int64_t i = time - m_nLineStartTime;
  if (ticks.empty() || i < 0) return ticks.empty() ? m_nStaffLeft : static_cast<int>(ticks.front());
  return static_cast<int>(ticks[static_cast<size_t>(std::min<int64_t>(i, static_cast<int64_t>(ticks.size()) - 1))]);
}

// ---------------------------------------------------------------- staves and bar lines

int CStaffPrintWnd::DrawStaffLines(CDC* dc, int x0, int x1, int y, int lines, BOOL tab) {
  // The page's music font has a staff segment of each line count, drawn from the staff's top:
  // one line (on the middle of a five-line staff), five lines, and the tablature's four, five and
  // six strings, each a line space apart as the notation model writes their frets.
  const int space = m_nLineSpace;
  if (m_bPaint && dc) {
    int code = '0';  // a count without a segment draws a zero
    if (lines == 1) code = 0xA8;
    else if (!tab && lines == 5) code = 0x97;
    else if (tab && lines == 4) code = 0xC8;
    else if (tab && lines == 5) code = 0xFA;
    else if (tab && lines == 6) code = 0xC6;
    const char ch = static_cast<char>(code);
    CFont* old = m_pageFont ? dc->SelectObject(m_pageFont) : nullptr;
    const int w = dc->GetTextExtent(&ch, 1).cx;
    if (w > 0) {
      // Segments side by side, the last one ending at x1, then the same half a segment on, so
      // that no seam between two shows.
      for (int k = 0; k < (x1 - x0) / w; ++k) OutGlyph(dc, x0 + k * w, y, code);
      OutGlyph(dc, x1 - w, y, code);
      for (int k = 0; k < (x1 - x0 - w / 2) / w; ++k) OutGlyph(dc, x0 + w / 2 + k * w, y, code);
      OutGlyph(dc, x1 - w, y, code);
    }
    if (old) dc->SelectObject(old);
  }
  return lines == 1 ? 4 * space : (lines - 1) * space;
}

void CStaffPrintWnd::DrawBarLine(CDC* dc, int x, int yTop, int yBottom, int kind) {
  if (!m_bPaint || !dc) return;
  // Bar segments one staff high from the top line down, the last one ending on the bottom line;
  // a final bar ends at x.
  const int code = kind == 0 ? 0x9B : 0x98;
  const char ch = static_cast<char>(code);
  const int H = m_nStaffHeight;
  if (H >= 0) return;
  CFont* old = m_pageFont ? dc->SelectObject(m_pageFont) : nullptr;
  if (kind == 0) x -= dc->GetTextExtent(&ch, 1).cx;
  for (int k = 0; k < (yBottom - yTop) / H; ++k) OutGlyph(dc, x, yTop + k * H, code);
  OutGlyph(dc, x, yBottom - H, code);
  if (old) dc->SelectObject(old);
}

int CStaffPrintWnd::MeasureNumberTop() const {
  CString height;
  height.LoadString(IDS_FONT_MEASURE + 1);
  return kNumberLift + std::abs(std::atoi(height));
}

int CStaffPrintWnd::PaintTrackStaves(CDC* dc, const CStaffSetting& s, POSITION track, int y0,
                                     const std::vector<int>& x, int count, BOOL last, BOOL names, int lanes[4]) {
  const int S = m_nLineSpace, L = m_nStaffLeft;
  lanes[0] = y0;
  lanes[1] = lanes[2] = lanes[3] = -1;
  const int end = last ? x[static_cast<size_t>(std::min<int>(count, static_cast<int>(x.size()) - 1))] : m_nStaffRight;
  const BYTE kind = s.StaffKind();
  const int staveSpace = static_cast<int>(s.m_value23 & 0xFF), trackSpace = static_cast<int>(s.m_value27 & 0xFF);
  // The lower staves lie where the notation model draws their notes: a bass frame (six spaces)
  // and the stave distance below the staff above; the tablature's first string a space lower,
  // its strings a space apart as the model writes its frets.
  const int lowerTop = (staveSpace + 4) * S;
  if (m_bPaint && dc && m_bMeasureNumbers) {
    CFont font;
    if (MakeTextFont(&font, IDS_FONT_MEASURE, 0, TRUE)) {
      CFont* old = dc->SelectObject(&font);
      CString n;
      n.Format("%d", m_nLineFirstMeasure);
      CRect r(L - 30, y0 + 60, L + 20, y0 + kNumberLift);
      dc->DrawText(n, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
      dc->SelectObject(old);
    }
  }
  const bool oneUpper = kind == 2 && s.SingleLineStave(0), oneLower = kind == 2 && s.SingleLineStave(1);
  int total = DrawStaffLines(dc, L, end, y0, oneUpper ? 1 : 5, FALSE);
  int bottomLine = y0 + 4 * S;
  if (kind == 3 || kind == 4 || s.m_byte1 == 1) {
    const int y1 = y0 + lowerTop + (kind == 3 ? S : 0);
    const int lines = kind == 3 ? std::clamp<int>(s.m_byte22, 4, 6) : oneLower ? 1 : 5;
    const int h = DrawStaffLines(dc, L, end, y1, lines, kind == 3);
    total = lowerTop + h;
    lanes[1] = y1;
    bottomLine = y1 + h;
    if (m_bPaint && dc) {
      // A bracket joins a staff and its tablature, a brace the others.
      const int bx = L - 30;
      if (kind == 3) {
        dc->FillSolidRect(CRect(bx, bottomLine, bx + 8, y0), RGB(0, 0, 0));
        dc->FillSolidRect(CRect(bx, y0 - 2, bx + 24, y0), RGB(0, 0, 0));
        dc->FillSolidRect(CRect(bx, bottomLine, bx + 24, bottomLine + 2), RGB(0, 0, 0));
      } else {
        CFont brace;
        const int top = y0, bottom = y1 + 4 * S;
        MakeMusicFont(&brace, (bottom - top) / 2, "ZVmusic3");
        CFont* old = dc->SelectObject(&brace);
        OutGlyph(dc, bx - 12, top, 0x28);
        OutGlyph(dc, bx - 12, (top + bottom) / 2, 0x29);
        dc->SelectObject(old);
      }
    }
    if (kind == 4) {
      const int y2 = y1 + lowerTop;
      total = 2 * lowerTop + DrawStaffLines(dc, L, end, y2, 5, FALSE);
      lanes[2] = y2;
      bottomLine = y2 + 4 * S;
    }
  }
  if (kind == 2 && lanes[1] != -1) {
    lanes[2] = lanes[3] = lanes[1];
    lanes[1] = lanes[0];
  }
  m_nTrackBottom = bottomLine;
  // Bar lines at the system's start and between the measures; the last system ends in a final bar.
  const int n = static_cast<int>(x.size()) - 1;
  const int inner = last ? count : n;
  for (int i = 0; i < inner && i < n; ++i) DrawBarLine(dc, x[static_cast<size_t>(i)], y0, bottomLine, 1);
  DrawBarLine(dc, end, y0, bottomLine, last ? 0 : 1);
  if (names && m_bPaint && dc) {
    CFont font;
    if (MakeTextFont(&font, IDS_FONT_TITLE, IDS_TITLE_HEIGHT_LATER, TRUE)) {
      CString name;
      for (int i = 0; i < TrackCount(); ++i)
        if (m_layout.m_rows[static_cast<size_t>(i)].track == track) name = TrackName(i);
      CFont* old = dc->SelectObject(&font);
      // One line, centred in a band as tall as the track that starts a space and a half below its
      // top line, from x 90 to 30 short of the staves.
      const int below = static_cast<int>(1.5 * S);
      CRect r(90, y0 + below, L - 30, y0 + below + total);
      dc->DrawText(name, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      dc->SelectObject(old);
    }
  }
  return total + S * (trackSpace > 0 ? trackSpace : 4);
}

// ---------------------------------------------------------------- measures

void CStaffPrintWnd::PaintMeasureHeader(CDC* dc, const CStaffSetting& s, POSITION track, const int lanes[4],
                                        int measure, int x, BOOL systemStart) {
  if (measure < 1 || static_cast<size_t>(measure) > m_measureInfo.size()) return;
  // The clefs in force where the measure starts: a clef change of an earlier measure included.
  DWORD clefTime = 0;
  WORD clefs = 0;
  m_layout.m_tables.ClefAt(track, static_cast<DWORD>(std::max<int64_t>(0, MeasureTime(measure))), &clefTime, &clefs);
  const auto clefOf = [&](int stave) { return (clefs >> (4 * stave)) & 3; };
  const PrintMeasureRecord& r = m_measureInfo[static_cast<size_t>(measure - 1)];
  const PrintMeasureRecord& before = measure > 1 ? m_measureInfo[static_cast<size_t>(measure - 2)] : r;
  const int S = m_nLineSpace, G = m_nHeaderGap;
  const BYTE kind = s.StaffKind();
  int A = 0;
  auto staffCount = [&]() { return lanes[2] != -1 && kind != 2 ? 3 : lanes[1] != -1 && kind != 2 ? 2 : 1; };
  if (systemStart) {
    for (int i = 0; i < 3; ++i) {
      if (lanes[i] == -1 || (kind == 2 && i > 0 && lanes[i] == lanes[0])) continue;
      const int clef = clefOf(i);
      if (kind == 2) OutGlyph(dc, x + static_cast<int>(2.5 * G), lanes[i], 0xFB);
      else if (kind == 3 && i == 1) OutGlyph(dc, x + static_cast<int>(2.5 * G), lanes[1], 0x9C);
      else OutGlyph(dc, x + static_cast<int>(2.5 * G), clef == 3 ? lanes[i] - S : lanes[i], kClefGlyph[clef]);
    }
    A = m_nClefWidth + static_cast<int>(2.5 * G);
  } else if (r.flags & 0x1000) {
    A = m_nClefWidth + static_cast<int>(2.5 * G);
  }
  if (r.flags & 0x100) {
    // The keys as a transposing staff shows them.
    const int row = m_layout.RowOfTrack(track);
    const int shift = row >= 0 ? CStaffLayout::RowTransposition(m_layout.m_rows[static_cast<size_t>(row)]) : 0;
    const int shown = CStaffLayout::TransposeKeyCode(r.key, shift), shownBefore = CStaffLayout::TransposeKeyCode(before.key, shift);
    int key = shown, count = 0;
    bool naturals = false;
    if (measure == m_nStartMeasure) {
      count = key == 7 ? 0 : std::abs(key - 7);
    } else if (!systemStart) {
      if (key != shownBefore && key == 7) naturals = true, key = shownBefore;
      count = shown == shownBefore ? 0 : std::abs(key - 7);
    } else if (key == 7) {
      naturals = true;
      key = shownBefore;
      count = std::abs(key - 7);
    } else {
      count = std::abs(key - 7);
    }
    for (int i = 0; i < staffCount(); ++i) {
      if (kind == 2 || (kind == 3 && i == 1)) continue;
      const int clef = clefOf(i);
      for (int j = 0; j < count && j < 7; ++j) {
        const bool sharp = key >= 8;
        const int step = sharp ? kSharpSteps[clef][j] : kFlatSteps[clef][j];
        const int lineY = lanes[i] + (8 - step) * S / 2;
        const int drop = naturals || sharp ? kSharpDrop : kFlatDrop;
        OutGlyph(dc, x + G + A + j * m_nAccWidth, lineY - drop * S / 10, naturals ? 0xAC : sharp ? 0xAD : 0xAE);
      }
    }
    A += G + static_cast<int>((r.flags >> 4) & 0x0F) * m_nAccWidth;
  }
  if (r.flags & 1) {
    CFont digits;
    MakeMusicFont(&digits, m_nMusicFontHeight, "ZVmusic2");
    CFont* old = dc->SelectObject(&digits);
    const UINT align = dc->SetTextAlign(TA_BASELINE | TA_CENTER);
    const int w = m_nDigitWidth * (r.numerator >= 10 || r.denominator >= 10 ? 2 : 1);
    for (int i = 0; i < staffCount(); ++i) {
      if (kind == 2 || (kind == 3 && i == 1)) continue;
      CString num, den;
      num.Format("%d", std::min(r.numerator, 99));
      den.Format("%d", std::min(r.denominator, 99));
      dc->TextOut(x + G + A + w / 2, lanes[i] + 2 * S, num);
      dc->TextOut(x + G + A + w / 2, lanes[i] + 4 * S, den);
    }
    dc->SetTextAlign(align);
    dc->SelectObject(old);
  }
}

void CStaffPrintWnd::PaintTrackSystem(CDC* dc, CStaffLayout::Row& row, const int lanes[4], const std::vector<int>& x,
                                      const std::vector<double>& ticks, int first, int count, bool topStaff,
                                      bool bottomStaff) {
  if (!m_bPaint || !dc || count <= 0) return;
  for (int i = 0; i < count; ++i)
    PaintMeasureHeader(dc, *row.setting, row.track, lanes, first + i, x[static_cast<size_t>(i)], i == 0);
  // The measures built by the notation model, drawn in its own y-down frame whose line space is
  // kFrameSpace units, fitted onto this staff.
  // Built as the screen builds them: the key, the clefs and the staff's transposition.
  StaffLineSpec spec = m_layout.LineSpec(row, first, first + count - 1);
  spec.tpq = static_cast<int>(m_layout.m_tables.m_tpq);
  // A measure the track's display quantize cannot write lays the same measures out again at the
  // finer one the print copy of its setting takes.
  std::unique_ptr<CStaffLine> built;
  do {
    m_bRelayout = FALSE;
    const int q = row.setting->m_quantize;
    spec.quantize = q >= 3 && q <= 7 ? q : 5;
    built = std::make_unique<CStaffLine>();
    built->Build(spec, &m_layout.m_font);
  } while (built->m_overflow && OnMeasureOverflow(row.setting.get()));
  CStaffLine& line = *built;
  if (row.setting->StaffKind() == 2)
    for (CStaffLine::Bar& bar : line.m_bars)
      if (bar.built) PlacePercussionRests(*bar.built, *row.setting);
  const int S = -m_nLineSpace;
  const int dpi = dc->GetDeviceCaps(LOGPIXELSX);
  CPoint origin(0, lanes[0]);
  dc->LPtoDP(&origin);
  const int saved = dc->SaveDC();
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(kFrameSpace * 254, kFrameSpace * 254);
  dc->SetViewportExt(S * dpi, S * dpi);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(origin.x, origin.y);
  CFont* oldFont = dc->SelectObject(&m_layout.m_screenFont);
  const double toFrame = static_cast<double>(kFrameSpace) / S;
  // Marks placed by time read the system's tick buffer only inside it: before the system they
  // start at its first tick, past its last measure they end at the system's end.
  const int systemEnd = x[static_cast<size_t>(std::min<int>(count, static_cast<int>(x.size()) - 1))];
  auto frameX = [&](int tick) {
    const int64_t i = static_cast<int64_t>(tick) - m_nLineStartTime;
    const double page = ticks.empty() || tick >= m_nLineEndTime || i >= static_cast<int64_t>(ticks.size())
                            ? systemEnd
                            : ticks[static_cast<size_t>(std::max<int64_t>(0, i))];
    return static_cast<int>(std::lround(page * toFrame));
  };
  // On paper ties and slurs are filled crescents, and everything is black.
  const BOOL printing = m_layout.m_font.m_print;
  m_layout.m_font.m_print = TRUE;
  size_t entry = 0;
  for (int i = 0; i < count && static_cast<size_t>(i) < line.m_bars.size(); ++i) {
    CStaffLine::Bar& bar = line.m_bars[static_cast<size_t>(i)];
    const size_t c = static_cast<size_t>(std::max(1, bar.length));
    if (bar.built && bar.beatLength > 0 && entry < ticks.size()) {
      // The measure's ticks end a gap before the next bar line, as the system's buffer has them
      // (the next measure's first tick lies beyond that bar line and its header).
      const double start = ticks[entry];
      const double end = x[static_cast<size_t>(i) + 1] - m_nHeaderGap;
      const double scale = (end - start) / static_cast<double>(c) * toFrame;
      const int originX = static_cast<int>(std::lround(start * toFrame));
      bar.built->Draw(dc, &m_layout.m_font, originX, -15 * kFrameSpace, 1, bar.length / bar.beatLength, scale,
                      nullptr, static_cast<int>(m_nStaffLeft * toFrame), static_cast<int>(m_nStaffRight * toFrame));
      line.DrawMarks(dc, &m_layout.m_font, bar, originX, -15 * kFrameSpace, scale, nullptr, frameX, 0);
    } else if (i == count - 1) {
      // What crosses the system's bar lines is drawn after its last measure, even an empty one.
      line.m_marks.DrawConnectedMarks(dc, &m_layout.m_font, 0, -15 * kFrameSpace, nullptr);
    }
    entry += c;
  }
  m_layout.m_font.m_print = printing;
  PaintMasterMarks(dc, *row.setting, topStaff, bottomStaff, frameX, toFrame);
  dc->SelectObject(oldFont);
  dc->RestoreDC(saved);
}

void CStaffPrintWnd::PaintMasterMarks(CDC* dc, const CStaffSetting& s, bool topStaff, bool bottomStaff,
                                      const std::function<int(int)>& frameX, double toFrame) {
  CStaffMasterMarks& marks = m_layout.m_masterMarks;
  if (marks.m_marks.IsEmpty()) return;
  CStaffFont& font = m_layout.m_font;
  const CStaffSetting* setting = font.m_setting;
  const int baseY = font.m_baseY, lowerOffset = font.m_lowerStaveOffset;
  const int areaTop = -15 * kFrameSpace;
  font.m_setting = &s;
  font.m_lowerStaveOffset = ((static_cast<int>(s.m_value23 & 0xFF) + 126) * 2) % 256;
  font.m_baseY = areaTop + 37 * kFrameSpace;
  // The repeat signs' colons are the text font's.
  CFont* oldFont = font.m_textFont ? dc->SelectObject(font.m_textFont) : nullptr;
  const int start = m_nLineStartTime, end = m_nLineEndTime;
  for (POSITION p = marks.m_marks.GetHeadPosition(); p;) {
    auto* mark = static_cast<CMasterMark*>(marks.m_marks.GetNext(p));
    // The bar marks are paper's own (PaintBarMarks).
    if (!mark->OnStaff(topStaff, bottomStaff) || mark->IsBarMark()) continue;
    const int t = mark->m_anchorTime;
    if (t >= end || (t + mark->m_length <= start && !(t == start && mark->m_length == 0))) continue;
    const int x1 = frameX(std::max(t, start));
    mark->Place(x1, frameX(t + mark->m_length), frameX(t + mark->m_length / 2), kFrameSpace);
    // An ending broken by the system's end shows its label and first hook on the system it
    // starts on and its last hook on the one it ends on; on paper the open ending has none.
    const bool opens = t >= start, closes = t + mark->m_length < end && mark->m_glyph != 112;
    mark->DrawMaster(dc, &font, areaTop, false, true, opens, closes);
  }
  if (oldFont) dc->SelectObject(oldFont);
  font.m_setting = setting;
  font.m_baseY = baseY;
  font.m_lowerStaveOffset = lowerOffset;
}

void CStaffPrintWnd::PaintBarMarks(CDC* dc, const CStaffSetting& s, const int lanes[4], const std::vector<double>& ticks) {
  CStaffMasterMarks& marks = m_layout.m_masterMarks;
  if (!m_bPaint || !dc || marks.m_marks.IsEmpty()) return;
  const int L = m_nLineSpace;  // negative: down the page
  const int thick = static_cast<int>(-L * (m_bPreviewPage ? 0.4 : 0.3));
  const int thin = std::max(1, static_cast<int>(-L * (m_bPreviewPage ? 0.15 : 0.13)));
  const int top = lanes[0], bottom = m_nTrackBottom;
  const int start = m_nLineStartTime, end = m_nLineEndTime;
  auto tickX = [&](int t) {
    if (ticks.empty()) return m_nStaffLeft;
    const int64_t i = std::clamp<int64_t>(static_cast<int64_t>(t) - start, 0, static_cast<int64_t>(ticks.size()) - 1);
    return static_cast<int>(ticks[static_cast<size_t>(i)]);
  };
  auto barX = [&](int t) {
    const auto it = m_timeX.find(t);
    return it == m_timeX.end() ? tickX(t) : it->second;
  };
  auto bar = [&](int x, int width) { dc->FillSolidRect(CRect(x, bottom, x + width, top), RGB(0, 0, 0)); };
  // The repeat dots stand in the middle spaces of every stave; a tablature's between its strings.
  const BYTE kind = s.StaffKind();
  const char dots = static_cast<char>(0x94);
  const int w = dc->GetTextExtent(&dots, 1).cx;
  auto dotsAt = [&](int x) {
    OutGlyph(dc, x, lanes[0], 0x94);
    if (kind == 3 && lanes[1] != -1) OutGlyph(dc, x, lanes[1], 0x93);
    else if (kind != 2)
      for (int i = 1; i < 3; ++i)
        if (lanes[i] != -1) OutGlyph(dc, x, lanes[i], 0x94);
  };
  CFont countFont;
  const BOOL haveCountFont = MakeTextFont(&countFont, IDS_FONT_MEASURE, 0, TRUE, TRUE);
  auto repeatCount = [&](int x, BYTE count) {
    if (!count || !haveCountFont) return;
    CString text;
    text.Format("x%d", count + 2);
    CFont* old = dc->SelectObject(&countFont);
    dc->TextOut(x, top - 2 * L + 30, text);
    dc->SelectObject(old);
  };
  for (POSITION p = marks.m_marks.GetHeadPosition(); p;) {
    auto* mark = static_cast<CMasterMark*>(marks.m_marks.GetNext(p));
    if (!mark->IsBarMark()) continue;
    const int t = mark->m_anchorTime, code = mark->m_glyph;
    // A start repeat opens its measure, so a system starting there shows it after its header;
    // the other bars close the measure before, so the system ending there shows them.
    const bool opens = code == 96 || (code == 98 && t < end);
    if (opens ? t < start || t >= end : t <= start || t > end) continue;
    if (code == 107 && t == m_nEndMarkTime) continue;
    const int x = opens && t == start ? tickX(start) - 2 * m_nHeaderGap : barX(t);
    switch (code) {
      case 96:
        bar(x, thick);
        bar(x - static_cast<int>(0.6 * L), thin);
        dotsAt(x - L);
        repeatCount(x, mark->m_count);
        break;
      case 97:
        bar(x - static_cast<int>(-0.3 * L), thick);
        bar(x - static_cast<int>(-0.73 * L), thin);
        dotsAt(x + L - w);
        break;
      case 98:
        bar(x, thick);
        bar(x + static_cast<int>(-0.6 * L), thick);
        dotsAt(x - L);
        dotsAt(x - L - static_cast<int>(-1.1 * L) - w);
        repeatCount(x - 10, mark->m_count);
        break;
      case 106:
        bar(x, thin);
        bar(x + static_cast<int>(-0.4 * L), thin);
        break;
      case 107:
        bar(x, thin);
        bar(x - static_cast<int>(0.4 * L), thick);
        break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------- the page

void CStaffPrintWnd::PrintPage(CDC* dc, CPrintInfo* info) {
  if (info) m_rcPage = info->m_rectDraw;
  const int page = info ? static_cast<int>(info->m_nCurPage) : 1;
  m_bTrackNamesOnPage = m_bTrackNames && (page == 1 || m_bTrackNamesAfterPage1);
  m_nStaffLeft = m_bTrackNamesOnPage ? 340 : 90;
  m_nStaffRight = m_rcPage.right - 60;
  m_bPreviewPage = info && info->m_bPreview;
  CFont music;
  MakeMusicFont(&music, m_nMusicFontHeight, "ZVmusic3");
  // The staves and bar lines are drawn in it whatever another painter left selected.
  m_pageFont = &music;
  struct Forget {
    CFont*& font;
    ~Forget() { font = nullptr; }
  } forget{m_pageFont};
  if (info && info->m_bPreview) {
    // A previewed page is painted into a one-bit page of the printer's resolution, then copied.
    CRect device = m_rcPage;
    dc->LPtoDP(&device);
    device.NormalizeRect();
    CDC mem;
    CBitmap bitmap;
    if (!mem.CreateCompatibleDC(dc) || !bitmap.CreateBitmap(device.Width(), device.Height(), 1, 1, nullptr)) return;
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    mem.PatBlt(0, 0, device.Width(), device.Height(), WHITENESS);
    mem.SetMapMode(MM_LOMETRIC);
    mem.SetBkMode(TRANSPARENT);
    CFont* oldFont = mem.SelectObject(&music);
    PaintPage(&mem, page);
    mem.SelectObject(oldFont);
    dc->BitBlt(0, 0, m_rcPage.Width(), m_rcPage.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(oldBitmap);
    return;
  }
  CFont* old = dc->SelectObject(&music);
  const int bk = dc->SetBkMode(TRANSPARENT);
  PaintPage(dc, page);
  dc->SetBkMode(bk);
  dc->SelectObject(old);
}

void CStaffPrintWnd::PaintPage(CDC* dc, int page) {
  dc->SetTextColor(RGB(0, 0, 0));
  PaintCredits(dc, page);
  const int S = m_nLineSpace;
  m_nStartMeasure = std::max(1, m_nStartMeasure);
  m_nLineFirstMeasure = m_nStartMeasure + (page - 1) * m_nMeasuresPerPage;
  int markerY = -200;
  int y = FirstSystemY();
  CFont* pageFont = dc->GetCurrentFont();
  // The printed tracks' first and last: the marks above and below the music go there.
  size_t firstPrinted = m_layout.m_rows.size(), lastPrinted = firstPrinted;
  for (size_t t = 0; t < m_layout.m_rows.size() && t < m_printTrack.size(); ++t)
    if (m_printTrack[t]) {
      if (firstPrinted == m_layout.m_rows.size()) firstPrinted = t;
      lastPrinted = t;
    }
  for (int line = 0; line < m_nLinesPerPage && m_nLineFirstMeasure <= m_nLastMeasure; ++line) {
    const int first = m_nLineFirstMeasure;
    const int fullLast = first + m_nMeasuresPerLine - 1;
    const BOOL lastSystem = m_nLastMeasure < first + m_nMeasuresPerLine;
    std::vector<int> x;
    std::vector<double> ticks;
    LayoutSystemX(first, fullLast, &x, &ticks);
    const int last = std::min(fullLast, m_nLastMeasure);
    const int count = last - first + 1;
    m_nLineStartTime = static_cast<int>(MeasureTime(first));
    m_nLineEndTime = static_cast<int>(MeasureTime(last + 1));
    PaintConductorRows(dc, markerY, ticks);
    int firstTop = 0, lastTop = 0, lastBottom = 0;
    bool any = false;
    for (size_t t = 0; t < m_layout.m_rows.size(); ++t) {
      if (t >= m_printTrack.size() || !m_printTrack[t]) continue;
      CStaffLayout::Row& row = m_layout.m_rows[t];
      int lanes[4];
      const int h = PaintTrackStaves(dc, *row.setting, row.track, y, x, count, lastSystem, m_bTrackNamesOnPage, lanes);
      if (m_bPrintLyrics) PaintLyricRow(dc, row.track, y + m_nStaffHeight + 2 * S, ticks);
      if (!any) firstTop = y;
      lastTop = y;
      lastBottom = y + 4 * S;
      any = true;
      PaintTrackSystem(dc, row, lanes, x, ticks, first, count, t == firstPrinted, t == lastPrinted);
      dc->SelectObject(pageFont);
      PaintBarMarks(dc, *row.setting, lanes, ticks);
      y += h;
    }
    if (any && firstTop != lastTop) DrawBarLine(dc, m_nStaffLeft, firstTop, lastBottom, 1);
    (void)lastTop;
    if (lastSystem) break;
    m_nLineFirstMeasure += m_nMeasuresPerLine;
    markerY = y + 2 * S;
    y = markerY + m_nTextRows + m_nSystemGap;
  }
}

}  // namespace zep::staff
