/*
 * Maps song time to pane pixels for a set of staffs and paints them, with selection, drags and
 * pointer ghosts drawn on top. The rows come first, from SetShownTracks or BuildTrackList;
 * RebuildTables then reads transpositions and signatures and condenses them into meter segments,
 * and Rebuild makes the symbol lines for the measures in view. Paint draws what those steps left.
 * LayoutX and LayoutXToTime walk the segments in opposite directions, and the other horizontal
 * conversions rest on them. Scroll position, range and caret are kept in unscrolled pixels, so a
 * change of zoom, left time or display size has to convert them too.
 */
#include "plugins/staff/window/StaffLayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

#include "framework/doc/Lists.h"
#include "framework/doc/TrackInfo.h"
#include "framework/view/EditCmd.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/FontResources.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/SymbolEntries.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/window/TrackNotes.h"

namespace {
// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a plain cast would
// cut towards zero.
int Round(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }
constexpr int kMidiTrack = 2;
// The screen music font of each display size.
constexpr int kScreenFontHeight[kDisplaySizes] = {-47, -40, -33, -28};
// The width the pen's note ghost stands left of the pointer, by display size.
constexpr int kGhostGlyphWidth[kDisplaySizes] = {13, 12, 10, 8};
// Each entry is the screen font height of the next smaller display size, so key signatures are
// drawn one size down. Negative heights make GDI match the character height instead of the cell
// height.
constexpr int kSmallFontHeight[kDisplaySizes] = {-40, -33, -28, -24};
constexpr int kHeaderYOffset[kDisplaySizes] = {-8, -6, -5, -4};
// Key-signature accidentals in line spaces below the top line, treble clef, by position.
constexpr double kFlatOffsets[7] = {1.5, 0.0, 2.0, 0.5, 2.5, 1.0, 3.0};
constexpr double kSharpOffsets[7] = {-0.5, 1.0, -1.0, 0.5, 2.0, 0.0, 1.5};
// Clef 3 needs tables of its own because its accidentals follow another zigzag.
// DrawSignatureHeader gets the other clefs from the treble tables by shifting them a whole or a
// half space.
constexpr double kTenorFlats[7] = {1.0, -0.5, 1.5, 0.0, 2.0, 0.5, 2.5};
constexpr double kTenorSharps[7] = {2.5, 0.5, 2.0, 0.0, 1.5, -0.5, 1.0};
constexpr char kSharpChar = 65, kFlatChar = 66, kNaturalChar = 64;
}  // namespace

// Without a document, or when it gives no positive value, m_tpq keeps its initial value. Beat
// lengths taken from it are used as divisors, so zero must not get in.
CStaffLayout::CStaffLayout(CStaffDoc* doc) : m_doc(doc) {
  int q = 0;
  if (doc && doc->GetTimeValue(2, &q) && q > 0) m_tpq = q;
  ApplySizeIndex();
}

CStaffLayout::~CStaffLayout() = default;

// Makes the screen fonts anew for m_sizeIndex. The old handle of each CFont is deleted before
// CreateFont, since an MFC GDI object may hold just one handle at a time.
void CStaffLayout::ApplySizeIndex() {
  m_font.ReleaseFonts();
  m_font.SetupSize(m_sizeIndex);
  m_screenFont.DeleteObject();
  m_screenFont.CreateFont(kScreenFontHeight[m_sizeIndex], 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET,
                          OUT_TT_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "ZVmusic3");
  m_keyFont.DeleteObject();
  m_keyFont.CreateFont(kSmallFontHeight[m_sizeIndex], 0, 0, 0, FW_MEDIUM, FALSE, FALSE, FALSE, SYMBOL_CHARSET,
                       OUT_TT_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "ZVmusic3");
  // Dropped without a replacement: DrawEditGlyph creates this font at the current size when it
  // finds no handle.
  m_editQuarterFont.DeleteObject();
  m_digitFont.DeleteObject();
  m_digitFont.CreateFont(kScreenFontHeight[m_sizeIndex], 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET,
                         OUT_TT_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "ZVmusic2");
}

// Switches the symbol fonts to a height of exactly four staff spaces, so a staffSpace of 10 asks
// for height -40. The key and digit fonts are left as they are. ApplySizeIndex brings the screen
// heights back.
void CStaffLayout::UsePaperFonts() {
  const StaffDisplaySize& z = kStaffDisplaySizes[m_sizeIndex];
  const int height = -4 * z.staffSpace;
  m_font.ReleaseFonts();
  m_font.Setup(z.staffSpace, height, z.staffSpace, z.restHeights, z.textFontHeight, m_sizeIndex);
  m_screenFont.DeleteObject();
  m_screenFont.CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_TT_PRECIS,
                          CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "ZVmusic3");
}

// ---------------------------------------------------------------- rows

void CStaffLayout::SetShownTracks(const std::vector<POSITION>& tracks) {
  // The old rows go together with their settings and built lines, so pointers into them end here.
  // A new row has no line until Rebuild, and its transposition is read by RebuildTables.
  m_rows.clear();
  for (POSITION t : tracks) {
    Row row;
    row.track = t;
    row.setting = std::make_unique<CStaffSetting>(t, m_doc);
    m_rows.push_back(std::move(row));
  }
}

// Chooses the rows from the track numbers stored in the document. A number counts through all
// tracks, the first being 0, and is passed over when it is out of range or not an eligible track.
// With three tracks and a stored list of 2 and 9, track 2 alone is shown. If no number survives,
// all eligible tracks are shown.
void CStaffLayout::BuildTrackList() {
  std::vector<POSITION> all, midi;
  POSITION track = nullptr, next = nullptr;
  _MPTRACKINFO t{};
  for (BOOL ok = m_doc->GetFirstTrack(&track, &t, &next, 31); ok && track;
       ok = next ? m_doc->GetNextTrack(&track, &t, &next, 31) : FALSE) {
    // The record's name and attachment belong to the caller, so they are given back before the
    // next call fills the record again.
    if (t.name) CoTaskMemFree(t.name);
    if (t.attach) t.attach->Release();
    t.name = nullptr;
    t.attach = nullptr;
    all.push_back(track);
    // The first track is left out whatever its type, because all already holds it when the size is
    // tested. It still takes number 0, which keeps the stored numbers in step.
    if (t.type == kMidiTrack && all.size() > 1) midi.push_back(track);
  }
  std::vector<POSITION> shown;
  for (POSITION p = m_doc->m_shownTracks.GetHeadPosition(); p;) {
    const LONG n = m_doc->m_shownTracks.GetNext(p);
    if (n >= 0 && static_cast<size_t>(n) < all.size() &&
        std::find(midi.begin(), midi.end(), all[static_cast<size_t>(n)]) != midi.end())
      shown.push_back(all[static_cast<size_t>(n)]);
  }
  SetShownTracks(shown.empty() ? midi : shown);
}

// Moves a key code by semitones. Codes run from 0 to 14, with 7 for no accidentals, lower codes
// for flats and higher ones for sharps. Two semitones up from 7 go from place 5 to place 7 and
// give 9, two sharps. Other codes, and a shift of zero, come back unchanged.
int CStaffLayout::TransposeKeyCode(int key, int semitones) {
  if (key < 0 || key > 14 || !semitones) return key;
  // The keys round the circle by the chromatic place of their tonic, G major first.
  static constexpr int kKeyAt[12] = {8, 3, 10, 5, 12, 7, 2, 9, 4, 11, 6, 1};
  // Codes 0, 13 and 14 are missing from the table and take the place of the key that sounds the
  // same. A transposed key therefore comes out as 1 to 12: code 13 moved by 12 semitones returns
  // as 1.
  int p = key == 0 ? 4 : key == 13 ? 11 : key == 14 ? 6 : static_cast<int>(std::find(kKeyAt, kKeyAt + 12, key) - kKeyAt);
  // The remainder of a negative sum is negative in C++, so 12 is added and the remainder taken
  // again. Place 1 moved by -3 gives -2 and ends at place 10.
  p = ((p + semitones) % 12 + 12) % 12;
  return kKeyAt[p];
}

// Answers the semitones a track's notes are shown moved by, for staff kinds 0 and 1, and 0 for
// other kinds or an unreadable track. Track info with its switch off gives 0; a track without such
// info uses its stored transpose.
int CStaffLayout::ReadTransposition(POSITION track, const CStaffSetting& s) const {
  if (s.StaffKind() != 0 && s.StaffKind() != 1) return 0;
  _MPTRACKINFO t{};
  if (!m_doc->GetTrack(track, &t, MPFILTER_ATTACH)) return 0;
  MPTRACKTAIL info;
  // The info is read out of the attachment, so this has to come before the Release below.
  const BOOL hasInfo = ReadTrackInfo(t.attach, &info);
  CoTaskMemFree(t.name);
  if (t.attach) t.attach->Release();
  return hasInfo && !info.transposeOn ? 0 : std::clamp(static_cast<int>(t.transpose), -127, 127);
}

// Moves a key in place between its stored and its shown form and answers the semitones used. A
// negative row means the current one, and key may be null. On a staff transposed by 2, key 7
// becomes 9 and the answer is 2; with invert, 9 goes back to 7 and the answer is -2.
int CStaffLayout::TransposedKey(int row, int* key, bool invert) const {
  if (row < 0) row = m_curRow;
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return 0;
  const int t = RowTransposition(m_rows[static_cast<size_t>(row)]);
  if (key && t) *key = TransposeKeyCode(*key, invert ? -t : t);
  return invert ? -t : t;
}

int CStaffLayout::RowTransposition(const Row& r) {
  // A staff whose kind changed since it was read shows its notes as stored.
  return r.setting && (r.setting->StaffKind() == 0 || r.setting->StaffKind() == 1) ? r.transposition : 0;
}

// Reads the transpositions first, because the header widths below depend on them. The result is
// m_segments, one stretch per change of meter or key, which the time and pixel conversions walk.
void CStaffLayout::RebuildTables() {
  for (Row& r : m_rows) r.transposition = r.setting ? ReadTransposition(r.track, *r.setting) : 0;
  m_tables.BuildMeterList(m_doc);
  std::vector<ShownStaff> staves;
  for (const Row& r : m_rows) staves.push_back({r.track, r.setting.get()});
  m_tables.RebuildSignatures(m_doc, staves);
  m_masterMarks.Rebuild(m_doc, staves);
  m_segments.clear();
  int numerator = 4, beat = m_tpq, previousKey = 7;
  for (POSITION p = m_tables.m_signatures.GetHeadPosition(); p;) {
    const CSignatureChange* c = m_tables.m_signatures.At(p);
    m_tables.m_signatures.GetNext(p);
    // The header as wide as the widest staff's: a transposing staff shows another key, whose
    // width alone counts when every staff transposes.
    const int stored = static_cast<int>(c->m_headerWidth);
    // With rows the maximum starts at zero, so the stored width counts only if some staff shows
    // the key untransposed.
    int header = m_rows.empty() ? stored : 0;
    for (const Row& r : m_rows) {
      // The stored width has its key part exchanged for the transposed one. A header of 30 with a
      // key part of 12 for one sharp, on a staff two semitones up, shows three sharps: 30 - 12 +
      // 26 = 44.
      const int t = RowTransposition(r);
      header = std::max(header, t && c->m_key <= 14 ? stored - c->m_keyWidth + ShownKeyWidth(c->m_key, previousKey, t)
                                                    : stored);
    }
    if (c->m_key != kNoChange) previousKey = c->m_key;
    // A change of key alone keeps the meter in force. Both values are held at 1 or more because
    // their product, the measure length, is used as a divisor.
    if (c->m_denominator != kNoChange || m_segments.empty()) {
      numerator = std::max<int>(1, c->m_numerator);
      beat = std::max<int>(1, static_cast<int>(c->m_beatLength));
    }
    Segment s;
    s.start = static_cast<int>(c->m_time);
    s.numerator = numerator;
    s.beatLength = beat;
    s.header = m_segments.empty() ? 0 : header;
    // Changes at the same tick fold into one segment, the later one winning, so that no segment of
    // zero length is left between them.
    if (!m_segments.empty() && m_segments.back().start == s.start) m_segments.back() = s;
    else m_segments.push_back(s);
  }
  // A song without signatures still gets one segment of four beats.
  if (m_segments.empty()) m_segments.push_back({0, 4, m_tpq, 0});
  // The song's start has no header. It is cleared again here because a second change at the first
  // tick replaces the front segment and brings its own width along.
  m_segments.front().header = 0;
}

// Makes the symbol lines for the measures between the pane's left and right edges. The tables are
// rebuilt only when there are no segments, so after a change of rows or signatures RebuildTables
// must be called first.
void CStaffLayout::Rebuild(int clientWidth) {
  if (m_segments.empty()) RebuildTables();
  int measure = 1, beat = 0;
  UINT tick = 0;
  int leftEdge = XToTime(m_scrollX + kPaneMeasureGap);
  // Nothing before the left time is shown, so the first measure is not looked up earlier than
  // that.
  ClampToLeftTime(&leftEdge);
  m_doc->TicksToPosition(leftEdge, &m_firstMeasure, &beat, &tick, MPTIME_TICKS, 0);
  m_doc->TicksToPosition(XToTime(m_scrollX + std::max(clientWidth, 1)), &measure, &beat, &tick, MPTIME_TICKS, 0);
  m_lastMeasure = std::max(measure, m_firstMeasure);
  m_unshown = false;
  m_raiseQuantize = 0;
  for (Row& row : m_rows) {
    // The previous line is destroyed with its symbols, so pointers to them must not be kept across
    // a rebuild.
    row.line = std::make_unique<CStaffLine>();
    const StaffLineSpec spec = LineSpec(row, m_firstMeasure, m_lastMeasure);
    if (!row.line->Build(spec, &m_font)) m_unshown = true;
    // The first staff whose display quantize cannot write a measure asks for the next finer one.
    if (row.line->m_overflow && !m_raiseQuantize && spec.quantize < 7) m_raiseQuantize = spec.quantize + 1;
  }
}

// Gathers what a line needs for building: the measures, the quantize and the key and clefs in
// force at the start of the first measure. SelectRange uses it as well, so its off-screen lines
// come out like the ones in the pane.
StaffLineSpec CStaffLayout::LineSpec(const Row& row, int first, int last) const {
  StaffLineSpec spec;
  spec.doc = m_doc;
  spec.track = row.track;
  spec.setting = row.setting.get();
  spec.firstMeasure = first;
  spec.lastMeasure = last;
  spec.tpq = m_tpq;
  const int q = row.setting->m_quantize;
  // A stored quantize outside 3 to 7 falls back to 5.
  spec.quantize = q >= 3 && q <= 7 ? q : 5;
  SignatureSummary key{};
  int64_t start = 0;
  m_doc->PositionToTicks(first, 1, 0, &start, MPTIME_TICKS, 0);
  // Both answer the time of a change, not whether they found one.
  m_tables.SignatureAt(static_cast<DWORD>(start), &key);
  // Codes above 14 stand for no key, and the spec then keeps its default.
  if (key.key <= 14) spec.keySig = key.key;
  // The notes and the key written moved by the staff's transposition.
  spec.transposition = RowTransposition(row);
  spec.keySig = TransposeKeyCode(spec.keySig, spec.transposition);
  DWORD clefTime = 0;
  WORD clefs = 0;
  m_tables.ClefAt(row.track, static_cast<DWORD>(start), &clefTime, &clefs);
  spec.clefs = clefs;
  return spec;
}

// Replaces the selection with what lies in a band of time and height, and answers how many items
// were newly selected. Heights are unscrolled pixels. It collects under read access first and
// marks under an edit afterwards. With from greater than to nothing is collected, and the old
// selection is just cleared.
int CStaffLayout::SelectRange(int from, int to, int top, int bottom) {
  std::vector<std::pair<POSITION, MPOBJECTID>> picked;
  std::vector<ScoreNoteRef> pickedScore;
  std::vector<MarkItem> pickedMarks;
  if (from <= to) {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return 0;
    int first = 1, last = 1, beat = 1;
    UINT tick = 0;
    m_doc->TicksToPosition(std::max(0, from), &first, &beat, &tick, MPTIME_TICKS, 0);
    m_doc->TicksToPosition(std::max(0, to), &last, &beat, &tick, MPTIME_TICKS, 0);
    // The measures under the range are made and drawn again off screen: their symbols get the
    // boxes the test needs, the pane's own lines stay as they are.
    CDC dc;
    CBitmap bitmap;
    // One pixel is enough, as the drawing is done for the boxes it leaves in the symbols.
    if (!dc.CreateCompatibleDC(nullptr) || !bitmap.CreateCompatibleBitmap(&dc, 1, 1)) return 0;
    CBitmap* oldBitmap = dc.SelectObject(&bitmap);
    CFont* oldFont = dc.SelectObject(&m_screenFont);
    const int ls = LineSpace();
    for (size_t i = 0; i < m_rows.size(); ++i) {
      CStaffLine line;
      line.Build(LineSpec(m_rows[i], first, last), &m_font);
      // No scroll position is taken off here, unlike in Paint, so the boxes come out in the same
      // unscrolled coordinates as top and bottom.
      const int areaTop = StaffTop(static_cast<int>(i)) - 15 * ls;
      m_font.m_baseY = areaTop + 37 * ls;
      for (auto& bar : line.m_bars) {
        // A bar without symbols has nothing to test, and beatLength is a divisor in the call
        // below.
        if (!bar.built || bar.beatLength <= 0) continue;
        bar.built->Draw(&dc, &m_font, CalcTimeX(bar.start), areaTop, 1, bar.length / bar.beatLength, 1.0 / m_zoom,
                        nullptr, 0, 32757);
        line.DrawMarks(&dc, &m_font, bar, CalcTimeX(bar.start), areaTop, 1.0 / m_zoom, nullptr,
                       [this](int tick) { return CalcTimeX(tick); }, 0);
        // The first two lanes only; a symbol counts by its onset and its vertical extent.
        for (int v = 0; v < 2; ++v)
          for (CSymBase* sym : bar.built->m_staves[v]) {
            // Takes a head whose onset is at or after from and before to, and whose box meets the
            // band, touching edges included. Heads with neither an event nor a score note are
            // passed over.
            auto take = [&](const CSymHead* h) {
              const ScoreNoteRef scoreNote = ScoreNoteOf(*h);
              if ((!h->m_event && scoreNote.art < 0) || h->m_absTime < from || h->m_absTime >= to) return;
              if (h->m_rect.bottom < top || h->m_rect.top > bottom) return;
              // A score note goes by the host note it sounds through, if any.
              const POSITION event = h->m_event ? h->m_event : SoundingEventOf(scoreNote);
              if (event) picked.push_back({m_rows[i].track, {h->m_track, h->m_block, event}});
              else if (std::find(pickedScore.begin(), pickedScore.end(), scoreNote) == pickedScore.end())
                pickedScore.push_back(scoreNote);
            };
            // The heads of a chord are tested one by one, so a low band can take just some of its
            // notes.
            if (CSymNote* chord = sym->AsChord()) {
              for (const CSymHead* h : chord->m_heads) take(h);
            } else if (const CSymHead* h = sym->AsHead()) {
              take(h);
            }
          }
        // The marks the score notes show of their own items, by their note's time and their box.
        for (const auto& m : bar.built->m_headMarks) {
          if (!SelectableHeadMark(m.get()) || m->m_anchorTime < from || m->m_anchorTime >= to) continue;
          const MarkItem item = HeadMarkItemOf(m_rows[i].track, *m);
          if (item.box.bottom >= top && item.box.top <= bottom) pickedMarks.push_back(item);
        }
      }
      // The staff's marks of the stretch that reach into the band's height; a mark joining notes
      // (or spanning measures) by its span touching the stretch and its own hit test.
      const CRect band(CalcTimeX(from), top, CalcTimeX(to), bottom);
      for (POSITION p = line.m_marks.m_marks.GetHeadPosition(); p;) {
        auto* m = static_cast<CMark*>(line.m_marks.m_marks.GetNext(p));
        if (m->m_placement != zep::staff::kScoreMarkClass && m->m_placement != zep::staff::kJoiningMarkClass) continue;
        const int at = m->m_anchorTime, end = at + m->m_length;
        bool taken = false;
        if (m->AsConnected() || m->m_length > 0) {
          // Three cases: the mark starts inside the stretch, ends inside it, or covers it whole.
          // For a stretch from 960 to 1920, a mark from 480 to 2400 counts by the third.
          const bool touches = (at >= from && at < to) || (end >= from && end < to) || (at <= from && end >= to);
          taken = touches && m->IntersectsRect(band, 0);
        } else {
          // A copy is normalised, as the edges may be stored in either order. An empty box cannot
          // be hit.
          CRect box = m->m_rect;
          box.NormalizeRect();
          taken = at >= from && at < to && !box.IsRectEmpty() && box.bottom >= top && box.top <= bottom;
        }
        if (taken) pickedMarks.push_back(MarkItemOf(m_rows[i].track, *m));
      }
    }
    // The font and the bitmap must be out of the device context before it and the bitmap are
    // destroyed, and m_screenFont goes on being used afterwards.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
  }
  // The read access ended with the block above, before the edit opens. If the edit cannot be
  // opened, the old selection stays as it was.
  CDocEdit edit(m_doc, "");
  if (!edit.IsOpen()) return 0;
  m_doc->ClearEventSelection();
  DeselectScoreNotes();
  DeselectMarks();
  int count = 0;
  // The test for an already selected mark keeps one that was collected twice from being counted
  // twice.
  for (const MarkItem& m : pickedMarks)
    if (zep::staff::PlainBlock(m_doc, m.track, m.block) && !IsMarkSelected(m)) {
      SelectMark(m, true);
      ++count;
    }
  // The band's stretch of every shown track takes its other events (controllers, programs,
  // texts) with the notes.
  if (from <= to)
    for (const Row& row : m_rows) count += SelectOtherEventsInRange(row.track, from, to);
  for (const ScoreNoteRef& n : pickedScore) count += SelectScoreNote(n);
  // The block is read once more for its type, and its name and attachment are given back at once.
  for (auto& [track, id] : picked) {
    _MPBLOCKINFO b{};
    const BOOL read = m_doc->GetBlock(track, id.block, &b, 31);
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    // Notes of link blocks are never taken.
    if (!read || b.type != 2) continue;
    POSITION event = id.event;
    // Counts a note only if it was not selected yet, which also takes care of one collected
    // through two heads.
    if (!m_doc->IsEventSelected(track, id.block, event) && m_doc->MarkEvent(track, id.block, &event)) ++count;
  }
  return count;
}

// Marks the events of a track that are not notes, with times from from to to, both ends included,
// and answers how many were newly marked.
int CStaffLayout::SelectOtherEventsInRange(POSITION track, int from, int to) {
  int count = 0;
  POSITION block = nullptr, nextBlock = nullptr;
  _MPBLOCKINFO b{};
  for (BOOL ok = m_doc->GetFirstBlock(track, &block, &b, &nextBlock, 2); ok && block;
       ok = nextBlock ? m_doc->GetNextBlock(track, &block, &b, &nextBlock, 2) : FALSE) {
    CoTaskMemFree(b.name);
    b.name = nullptr;
    if (b.attach) b.attach->Release();
    b.attach = nullptr;
    // Blocks come in order of their start, so the first one beyond the range ends the search. The
    // events inside a block are cut off the same way below.
    if (b.start > to) break;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL more = m_doc->GetFirstEventEx(track, block, &event, &e, &next, 0x203F0FFF); more && event;
         more = next ? m_doc->GetNextEventEx(track, block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      // Event times count from the start of their block: an event at 240 in a block starting at
      // 960 lies at 1200.
      const int64_t time = b.start + e.time;
      if (time > to) break;
      // Notes, tagged data and score items are left out, as they are selected as notes or marks
      // and not as plain events.
      if (time >= from && e.kind != MPEVENT_NOTE && !IsTaggedDataEvent(e) && m_doc->ScoreItemOf(&e) < 0) {
        POSITION at = event;
        if (!m_doc->IsEventSelected(track, block, event) && m_doc->MarkEvent(track, block, &at)) ++count;
      }
      ClearEventRecord(&e);
    }
    // Clears the record that the break above leaves filled.
    ClearEventRecord(&e);
  }
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  return count;
}

// ---------------------------------------------------------------- positions

int CStaffLayout::BeatWidth(int beatLength) const { return Round(beatLength / static_cast<double>(m_zoom)); }

// Finds the last segment that starts at or before the time. A time before the first segment gets
// the first one.
const CStaffLayout::Segment& CStaffLayout::SegmentAt(int time) const {
  static const Segment kDefault;
  if (m_segments.empty()) return kDefault;
  size_t i = 0;
  while (i + 1 < m_segments.size() && m_segments[i + 1].start <= time) ++i;
  return m_segments[i];
}

// Measures are counted from the start of the segment. With a segment starting at 3840 and measures
// of 2880, time 7000 is 3160 in, past one whole measure, and gives 6720. Times before the segment
// give its start.
int CStaffLayout::MeasureStartAt(int time) const {
  const Segment& s = SegmentAt(time);
  const int length = s.numerator * s.beatLength;
  return s.start + (std::max(0, time - s.start) / length) * length;
}

// Pixels from the start of the song, without scroll position or left time. At 480 ticks a beat,
// four beats a measure and 10 ticks a pixel, a beat is 48 pixels. Time 2160 is one measure and 240
// ticks, so x is the first gap, then 192 and another gap, then 24.
int CStaffLayout::LayoutX(int time) const {
  int x = kPaneMeasureGap;
  const Segment kDefault{0, 4, m_tpq, 0};
  const size_t n = m_segments.empty() ? 1 : m_segments.size();
  for (size_t i = 0; i < n; ++i) {
    const Segment& s = m_segments.empty() ? kDefault : m_segments[i];
    x += s.header;
    const int w = BeatWidth(s.beatLength), length = s.numerator * s.beatLength;
    // Each measure is followed by a gap, so pixels are not simply proportional to time.
    const int64_t measureWidth = static_cast<int64_t>(s.numerator) * w + kPaneMeasureGap;
    const int end = i + 1 < n ? m_segments[i + 1].start : INT_MAX;
    if (time < end) {
      int rel = std::max(0, time - s.start);
      const int measures = rel / length;
      rel -= measures * length;
      const int beats = rel / s.beatLength;
      // Whole beats use the rounded beat width and only the rest within a beat is rounded afresh,
      // so rounding errors do not pile up over a measure.
      const int64_t at = x + measures * measureWidth + static_cast<int64_t>(beats) * w +
                         Round((rel - beats * s.beatLength) / static_cast<double>(m_zoom));
      // Held at half the integer range, which leaves callers room to add scroll positions and
      // widths.
      return static_cast<int>(std::min<int64_t>(at, INT_MAX / 2));
    }
    // A finished segment counts in whole measures, which relies on changes falling on bar lines.
    x += static_cast<int>(((end - s.start) / length) * measureWidth);
  }
  return x;
}

// The way back from LayoutX, walking the same segments. It must add gaps, headers and beat widths
// just as LayoutX does, or a click would land beside what is drawn.
int CStaffLayout::LayoutXToTime(int x) const {
  if (x < kPaneMeasureGap) return 0;
  int at = kPaneMeasureGap;
  const Segment kDefault{0, 4, m_tpq, 0};
  const size_t n = m_segments.empty() ? 1 : m_segments.size();
  for (size_t i = 0; i < n; ++i) {
    const Segment& s = m_segments.empty() ? kDefault : m_segments[i];
    // A header belongs to no time: it gives the start of the beat after it.
    if (x < at + s.header) return s.start;
    at += s.header;
    // When a beat is narrower than a pixel its width rounds to zero; 1 is used instead because it
    // divides below.
    const int w = std::max(1, BeatWidth(s.beatLength)), length = s.numerator * s.beatLength;
    const int measureWidth = s.numerator * w + kPaneMeasureGap;
    const int end = i + 1 < n ? m_segments[i + 1].start : INT_MAX;
    // The last segment has no end and is given a practically unlimited number of measures.
    const int64_t measures = end == INT_MAX ? INT_MAX : (end - s.start) / length;
    if (x < at + measures * measureWidth) {
      const int m = (x - at) / measureWidth;
      const int off = x - at - m * measureWidth;
      const int64_t measureStart = s.start + static_cast<int64_t>(m) * length;
      // The gap after the last beat belongs to the start of the next measure.
      if (off >= s.numerator * w) return static_cast<int>(std::min<int64_t>(measureStart + length, INT_MAX));
      const int b = off / w;
      // With beats of 480 ticks and 48 pixels at 10 ticks a pixel, an offset of 60 is beat 1 and
      // 12 pixels more, so 480 + 120 = 600 ticks into the measure.
      return static_cast<int>(measureStart + b * s.beatLength + Round((off - b * w) * static_cast<double>(m_zoom)));
    }
    at += static_cast<int>(measures * measureWidth);
  }
  return m_segments.empty() ? 0 : m_segments.back().start;
}

// Unscrolled x with the left time standing one gap in from the edge. Earlier times all land on
// that same spot, so callers cannot tell them apart by x.
int CStaffLayout::CalcTimeX(int time) const {
  return time <= m_leftTime ? kPaneMeasureGap : LayoutX(time) - LayoutX(m_leftTime) + kPaneMeasureGap;
}

// The same distance without the gap. KeepTimesAcross uses it as the scroll position that brings a
// time to the left edge.
int CStaffLayout::CalcTimeOffset(int time) const { return time <= m_leftTime ? 0 : LayoutX(time) - LayoutX(m_leftTime); }

// Undoes CalcTimeX. Positions up to the gap give the left time, so no earlier time comes out of a
// click.
int CStaffLayout::XToTime(int x) const {
  if (x < kPaneMeasureGap + 1) return m_leftTime;
  return LayoutXToTime(LayoutX(m_leftTime) + x - kPaneMeasureGap);
}

// Height of a staff with the space below it, in line spaces and not pixels. Kind 0 with a second
// stave, stave space 6 and track space 8 gives 4 + (6 + 4) + 8 = 22. Kind 3 adds a stave of
// m_byte22 lines, which is one space less high than it has lines.
int CStaffLayout::StaffHeight(const CStaffSetting& s) {
  const int staveSpace = static_cast<int>(s.m_value23 & 0xFF), trackSpace = static_cast<int>(s.m_value27 & 0xFF);
  int h = 4;
  switch (s.StaffKind()) {
    case 0:
    case 1:
    case 2:
      if (s.m_byte1 == 1) h += staveSpace + 4;
      break;
    case 3: h += s.m_byte22 + staveSpace - 1; break;
    case 4: h += 2 * staveSpace + 8; break;
    default: break;
  }
  return h + trackSpace;
}

// Unscrolled y of the top line of staff n, with 25 line spaces left free above the first staff.
// Painting takes m_scrollY off the result.
int CStaffLayout::StaffTop(int n) const {
  if (m_rows.empty()) return 0;
  int spaces = 25;
  for (int i = 0; i < n && i < static_cast<int>(m_rows.size()); ++i) spaces += StaffHeight(*m_rows[static_cast<size_t>(i)].setting);
  return spaces * LineSpace();
}

// Answered in line spaces, so a caller working in pixels has to multiply by LineSpace.
int CStaffLayout::VScrollRange() const {
  // The staffs after the first counted as StaffTop counts them, so that the last can reach the top.
  int spaces = 47;
  for (size_t i = 1; i < m_rows.size(); ++i) spaces += StaffHeight(*m_rows[i].setting);
  return spaces;
}

// Opens 16 line spaces down if the first track's staves fit in the pane from there, otherwise four
// spaces above its top line. With a line space of 10 the top is 250 and a single stave ends at
// 290; a pane 100 high from 160 ends at 260, so the answer is 210.
int CStaffLayout::OpeningScrollY(int clientHeight) const {
  const int ls = LineSpace(), opening = 16 * ls;
  if (m_rows.empty() || !m_rows[0].setting) return opening;
  const int top = StaffTop(0);
  const std::vector<Stave> staves = StaveTops(*m_rows[0].setting, top);
  const int bottom = staves.empty() ? top + 4 * ls : staves.back().top + (std::max(1, staves.back().lines) - 1) * ls;
  return top < opening || bottom > opening + clientHeight ? top - 4 * ls : opening;
}

// Grid codes come in groups of seven note values, from group 0 plain, group 1 dotted and group 2
// triplets to other divisions. The argument d is the code of the beat's own value. With a beat of
// 480 and d 2, code 2 gives 480, code 9 gives 3 * 240 = 720, code 16 gives 320 and code 30 gives 4
// * 480 / 5 = 384. Codes outside 0 to 104 give 0.
int CStaffLayout::GridTicks(int grid, int beatLength, int d) {
  if (grid < 0 || grid > 104) return 0;
  const int group = grid / 7, q = grid % 7;
  int mul = 1, div = 1, exponent = q;
  if (group == 1) mul = 3, exponent = q + 1;
  else if (group == 2) mul = 2, div = 3;
  else if (group >= 3 && group <= 6) mul = 4, div = group + 1;
  else if (group >= 7) mul = 8, div = group + 1;
  const int64_t base = exponent <= d ? static_cast<int64_t>(beatLength) << (d - exponent) : beatLength >> (exponent - d);
  return static_cast<int>(mul * base / div);
}

// Runs a change of the time scale without moving what the user sees. Pixel positions are turned
// into times by the old scale before the change and back into pixels by the new one after it, so
// no conversion may cross that call. A negative position means there is none and stays so.
void CStaffLayout::KeepTimesAcross(const std::function<void()>& change) {
  const int left = m_range.left >= 0 ? XToTime(m_range.left) : -1, right = m_range.left >= 0 ? XToTime(m_range.right) : -1;
  const int kept = XToTime(m_scrollX + kPaneMeasureGap);
  const int caretTime = m_caretX >= 0 ? XToTime(m_caretX) : -1;
  change();
  m_scrollX = CalcTimeOffset(kept);
  if (caretTime >= 0) m_caretX = TimeToX(caretTime);
  if (left >= 0) {
    m_range.left = TimeToX(left);
    m_range.right = TimeToX(right);
  }
}

// Takes ticks per pixel, so a larger number shows more music. A value out of range changes
// nothing, and the answer is the zoom in force.
int CStaffLayout::SetZoom(int ticksPerPixel) {
  if (ticksPerPixel < 1 || ticksPerPixel > 0xFFFF) return m_zoom;
  KeepTimesAcross([&] { m_zoom = ticksPerPixel; });
  return m_zoom;
}

// Raises a time to the left time if it is earlier, and answers whether it did.
BOOL CStaffLayout::ClampToLeftTime(int* time) const {
  if (*time >= m_leftTime) return FALSE;
  *time = m_leftTime;
  return TRUE;
}

// Puts the left time at the start of the measure holding the earliest block of the shown tracks.
// It answers the latest block end, or -1 without blocks. The argument now matters only in that
// last case.
int CStaffLayout::ComputeTimeRange(int now) {
  int64_t earliest = INT64_MAX, latest = -1;
  for (const Row& row : m_rows) {
    POSITION block = nullptr, next = nullptr;
    _MPBLOCKINFO b{};
    for (BOOL ok = m_doc->GetFirstBlock(row.track, &block, &b, &next, 0x1F); ok && block;
         ok = next ? m_doc->GetNextBlock(row.track, &block, &b, &next, 0x1F) : FALSE) {
      earliest = std::min(earliest, b.start);
      latest = std::max(latest, b.end);
      CoTaskMemFree(b.name);
      b.name = nullptr;
      if (b.attach) b.attach->Release();
      b.attach = nullptr;
    }
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
  }
  // Without a block to show the pane starts at the measure of the song position.
  const int64_t from = m_rows.empty() || earliest == INT64_MAX ? std::max(0, now) : earliest;
  int measure = 1, beat = 1;
  UINT tick = 0;
  int64_t start = 0;
  // If either conversion fails, the pane starts at the beginning of the song.
  if (!m_doc->TicksToPosition(from, &measure, &beat, &tick, MPTIME_TICKS, 0) ||
      !m_doc->PositionToTicks(measure, 1, 0, &start, MPTIME_TICKS, 0))
    start = 0;
  const int leftTime = static_cast<int>(std::clamp<int64_t>(start, 0, INT_MAX / 2));
  // Scroll, range and caret are pixels counted from the left time, so they have to be carried over
  // when it moves.
  if (leftTime != m_leftTime) KeepTimesAcross([&] { m_leftTime = leftTime; });
  return latest < 0 ? -1 : static_cast<int>(std::min<int64_t>(latest, INT_MAX / 2));
}

// Scroll and range are turned into whole line spaces of the old size and back by the new one. A
// scroll of 127 at 10 pixels a space is 12 spaces, and 96 at 8 pixels. The index must change
// between the two steps, while an invalid or equal index changes nothing.
int CStaffLayout::SetSizeIndex(int index) {
  if (index < 0 || index >= kDisplaySizes || index == m_sizeIndex) return m_sizeIndex;
  const int old = LineSpace();
  const int scroll = m_scrollY / old;
  const int top = m_range.top >= 0 ? m_range.top / old : -1, bottom = m_range.top >= 0 ? m_range.bottom / old : -1;
  m_sizeIndex = index;
  ApplySizeIndex();
  m_scrollY = scroll * LineSpace();
  if (top >= 0) {
    m_range.top = top * LineSpace();
    m_range.bottom = bottom * LineSpace();
  }
  return m_sizeIndex;
}

// ---------------------------------------------------------------- painting

std::vector<CStaffLayout::Stave> CStaffLayout::StaveTops(const CStaffSetting& s, int top) const {
  // Gives the top line and the number of lines of each stave, from the top down. The result is in
  // the coordinates of the top passed in, so it serves scrolled and unscrolled callers alike.
  const int ls = LineSpace(), staveSpace = static_cast<int>(s.m_value23 & 0xFF);
  std::vector<Stave> staves;
  const BYTE kind = s.StaffKind();
  if (kind == 2) {
    // A percussion stave of one line has it in the middle.
    const bool oneUpper = s.SingleLineStave(0), oneLower = s.SingleLineStave(1);
    staves.push_back({oneUpper ? top + 2 * ls : top, oneUpper ? 1 : 5});
    if (s.m_byte1 == 1) {
      const int last = staves[0].top + (staves[0].lines - 1) * ls;
      // An upper stave of one line ends two spaces early, and these are added back so that the
      // lower one does not move. With line space 10, stave space 6 and top 100, five lines end at
      // 140 and a single line at 120 + 20 = 140; the lower stave starts at 200 either way.
      const int lowerTop = last + (oneUpper ? 2 * ls : 0) + staveSpace * ls;
      staves.push_back({oneLower ? lowerTop + 2 * ls : lowerTop, oneLower ? 1 : 5});
    }
    return staves;
  }
  const int count = kind == 4 ? 3 : (kind == 3 || s.m_byte1 == 1) ? 2 : 1;
  int y = top;
  for (int i = 0; i < count; ++i) {
    // The second stave of kind 3 has a variable number of lines, held at one or more so that its
    // height cannot turn negative.
    const int lines = kind == 3 && i == 1 ? std::max<int>(1, s.m_byte22) : 5;
    staves.push_back({y, lines});
    // The next stave starts the stave space below this one's last line.
    y += (lines - 1 + staveSpace) * ls;
  }
  return staves;
}

// Draws with the pen the caller has selected.
void CStaffLayout::DrawStaffLines(CDC* dc, int top, const CStaffSetting& s, int right) {
  const int ls = LineSpace();
  for (const Stave& stave : StaveTops(s, top))
    for (int i = 0; i < stave.lines; ++i) {
      dc->MoveTo(0, stave.top + i * ls);
      dc->LineTo(right, stave.top + i * ls);
    }
}

// Draws the key for a time at a given x and answers the width it takes, or 0 if there is nothing
// to show. Three sharps give 21, and three naturals cancelling them give 24.
int CStaffLayout::DrawKeyAt(CDC* dc, int x, int top, int time, const CStaffSetting& s) {
  if (s.StaffKind() == 2) return 0;
  // The key in force, or the one it cancels with naturals (not at the song's start), as the
  // staff's transposition shows them.
  SignatureSummary key{}, before{};
  m_tables.SignatureAt(static_cast<DWORD>(std::max(0, time)), &key);
  const int start = MeasureStartAt(std::max(0, time));
  before.key = 7;
  // The tick before the measure tells which key was in force until then.
  if (start > 0) m_tables.SignatureAt(static_cast<DWORD>(start - 1), &before);
  // The row is recognised by the address of its setting. A setting that belongs to no row is drawn
  // without transposition.
  int row = -1;
  for (size_t i = 0; i < m_rows.size() && row < 0; ++i)
    if (m_rows[i].setting.get() == &s) row = static_cast<int>(i);
  const int t = row >= 0 ? RowTransposition(m_rows[static_cast<size_t>(row)]) : 0;
  if (key.key <= 14) key.key = static_cast<BYTE>(TransposeKeyCode(key.key, t));
  if (before.key <= 14) before.key = static_cast<BYTE>(TransposeKeyCode(before.key, t));
  if (key.key > 14 || (key.key == 7 && (before.key == 7 || before.key > 14))) return 0;
  CSignatureChange change(static_cast<DWORD>(start), static_cast<DWORD>(m_tpq));
  change.m_key = key.key;
  // Both keys are already transposed, so 0 is passed to keep DrawSignatureHeader from moving them
  // a second time.
  DrawSignatureHeader(dc, x, top, change, before.key, s, 0, true);
  const int shown = key.key == 7 ? before.key : key.key;
  return 7 * (shown > 7 ? shown - 7 : 7 - shown) + (key.key == 7 ? 3 : 0);
}

void CStaffLayout::DrawMeasureLines(CDC* dc, const CRect& invalid) {
  CPen pen(PS_SOLID, 1, kMeasureLineColour);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(0, 0);
  dc->LineTo(0, invalid.bottom);
  // A line where each measure's gap starts, through the visible width.
  int time = MeasureStartAt(XToTime(m_scrollX + kPaneMeasureGap));
  // The loop normally ends at the right edge; the count bounds it should the lines fail to move
  // on.
  for (int guard = 0; guard < 10000; ++guard) {
    const Segment& s = SegmentAt(time);
    time += s.numerator * s.beatLength;
    const Segment& next = SegmentAt(time);
    // Only a segment that starts exactly here has a header before its measure. The line goes to
    // the left of it, ahead of the key and meter.
    const int header = next.start == time ? next.header : 0;
    const int x = CalcTimeX(time) - kPaneMeasureGap - header - m_scrollX;
    if (x > invalid.right) break;
    if (x >= invalid.left) {
      dc->MoveTo(x, invalid.top);
      dc->LineTo(x, invalid.bottom);
    }
  }
  dc->SelectObject(old);
}

// Draws the grid measure by measure, starting afresh at each bar line, so a step that does not
// divide the measure is cut short there. Lines on a beat are solid and the others dotted.
void CStaffLayout::DrawGrid(CDC* dc, const CRect& invalid, int clientWidth) {
  CPen dotted(PS_DOT, 1, kGridColour), solid(PS_SOLID, 1, kGridColour);
  CPen* old = dc->SelectObject(&dotted);
  int measure = MeasureStartAt(XToTime(m_scrollX + kPaneMeasureGap));
  const int endTime = XToTime(m_scrollX + clientWidth);
  while (measure <= endTime) {
    const Segment& s = SegmentAt(measure);
    // Finds the value code of the beat against the quarter, which is 2. With 480 ticks a quarter,
    // a beat of 240 gives 3 and one of 960 gives 1.
    int exponent = 2;
    for (int b = s.beatLength, q = m_tpq; q > b && exponent < 7; q /= 2) ++exponent;
    for (int b = s.beatLength, q = m_tpq; q < b && exponent > 0; q *= 2) --exponent;
    // A step of zero would keep the loop below from ending.
    const int step = std::max(1, GridTicks(m_grid, s.beatLength, exponent));
    const int length = s.numerator * s.beatLength;
    for (int t = 0; t < length; t += step) {
      const int x = TimeToX(measure + t) - m_scrollX;
      if (x < 0) continue;
      dc->SelectObject(t % s.beatLength == 0 ? &solid : &dotted);
      dc->MoveTo(x, 0);
      dc->LineTo(x, invalid.bottom);
    }
    measure += length;
  }
  dc->SelectObject(old);
}

// The range is stored unscrolled and may have been dragged in any direction, so it is moved and
// normalised first; IntersectRect needs ordered edges.
void CStaffLayout::DrawSelectionRect(CDC* dc, const CRect& invalid) {
  if (m_range.left == -1 && m_range.top == -1) return;
  CRect r = m_range;
  r.OffsetRect(-m_scrollX, -m_scrollY);
  r.NormalizeRect();
  CRect clipped;
  if (!clipped.IntersectRect(&r, &invalid)) return;
  CPen pen(PS_SOLID, 1, kRangeColour);
  CBrush brush(kRangeColour);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  // This mode tints the area and leaves the drawing beneath readable.
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  dc->Rectangle(&clipped);
  dc->SetROP2(rop);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// Drawn in XOR mode, so drawing the same line again would take it away. A negative m_caretX means
// there is no caret.
void CStaffLayout::DrawCaretLine(CDC* dc, const CRect& invalid) {
  const int x = m_caretX - m_scrollX;
  if (m_caretX < 0 || x < invalid.left) return;
  CPen pen(PS_SOLID, 1, kCaretColour);
  CPen* old = dc->SelectObject(&pen);
  const int rop = dc->SetROP2(R2_XORPEN);
  dc->MoveTo(x, invalid.top);
  dc->LineTo(x, invalid.bottom);
  dc->SetROP2(rop);
  dc->SelectObject(old);
}

// Width of a key signature as a staff shows it: 5 pixels and 7 for each accidental. Key 9 takes
// 19, and key 7 after key 9 also takes 19, for its two naturals, while 7 after 7 takes none. The
// key must lie in 0 to 14, which both callers that pass a change check first.
int CStaffLayout::ShownKeyWidth(int key, int previousKey, int transposition) {
  // A change to no accidentals shows the naturals of the key before it.
  const int shown = TransposeKeyCode(key, transposition), before = TransposeKeyCode(previousKey, transposition);
  const int count = shown != 7 ? std::abs(shown - 7) : before <= 14 ? std::abs(before - 7) : 0;
  return count ? 5 + 7 * count : 0;
}

// Draws a change of key, meter or both on the staves of one staff. The previous key is needed for
// the naturals, and header selects the small shifts used when DrawKeyAt draws the key in force.
void CStaffLayout::DrawSignatureHeader(CDC* dc, int x, int top, const CSignatureChange& change, int previousKey,
                                       const CStaffSetting& s, int transposition, bool header) {
  if (s.StaffKind() == 2) return;  // percussion staffs show neither
  const int ls = LineSpace(), y0 = top + kHeaderYOffset[m_sizeIndex];
  const int staves = s.StaffKind() == 4 ? 3 : (s.StaffKind() == 1 && s.m_byte1 == 1) || (s.StaffKind() == 0 && s.m_byte1 == 1) ? 2 : 1;
  // From one stave's top line to the next: the four spaces of a stave and the stave space.
  const int staveStep = (4 + static_cast<int>(s.m_value23 & 0xFF)) * ls;
  const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
  int keyWidth = change.m_keyWidth;
  if (change.m_key != kNoChange && change.m_key <= 14) {
    // A change to no accidentals cancels the key before it with naturals.
    const int shown = TransposeKeyCode(change.m_key, transposition);
    const int key = shown == 7 ? TransposeKeyCode(previousKey, transposition) : shown;
    const bool naturals = shown == 7;
    // The stored width fits the untransposed key; the meter digits further down must start after
    // the accidentals really drawn.
    if (transposition) keyWidth = ShownKeyWidth(change.m_key, previousKey, transposition);
    const int count = key > 7 ? key - 7 : 7 - key;
    CFont* old = dc->SelectObject(&m_keyFont);
    for (int stave = 0; stave < staves; ++stave) {
      // Each stave has its clef in four bits of the word, the first stave lowest: 0x0010 is clef 0
      // above clef 1.
      const int clef = (s.m_word5 >> (4 * stave)) & 0x0F;
      for (int i = 0; i < count && key != 7; ++i) {
        const bool sharp = key > 7;
        double offset = clef == 3 ? (sharp ? kTenorSharps[i] : kTenorFlats[i]) : (sharp ? kSharpOffsets[i] : kFlatOffsets[i]);
        if (clef == 1) offset += 1.0;
        if (clef == 2) offset += 0.5;
        const int dx = header ? (naturals ? 3 : sharp ? 0 : -3) : 0;
        const int dy = naturals ? (header ? 0 : 3) : sharp ? 0 : -3;
        const char ch = naturals ? kNaturalChar : sharp ? kSharpChar : kFlatChar;
        dc->TextOut(x + 4 + 7 * i + dx, y0 + stave * staveStep + static_cast<int>(offset * ls) + dy, &ch, 1);
      }
    }
    dc->SelectObject(old);
  }
  if (change.m_denominator != kNoChange) {
    // The end moves by the same amount as the key part, so the digits keep the room that was
    // planned for them.
    const int start = x + 4 + keyWidth + 5,
              end = x + static_cast<int>(change.m_headerWidth) - change.m_keyWidth + keyWidth;
    CFont* old = dc->SelectObject(&m_digitFont);
    const UINT align = dc->SetTextAlign(TA_BASELINE | TA_CENTER);
    // Each number on its half of the stave, the digits' baselines on the middle and bottom lines.
    for (int stave = 0; stave < staves; ++stave) {
      const int staveTop = top + stave * staveStep;
      for (const auto& [value, row] : {std::pair<int, int>{change.m_numerator, 2}, {change.m_denominator, 4}}) {
        CString digits;
        digits.Format("%d", std::min<int>(value, 999));
        // If the room has no width left, the digits are centred on its start.
        dc->TextOut((start + std::max(start, end)) / 2, staveTop + row * ls, digits);
      }
    }
    dc->SetTextAlign(align);
    dc->SelectObject(old);
  }
  dc->SetTextColor(oldColour);
}

// Paints from back to front: grid and selected range, then the staffs with signatures and marks,
// then bar lines, ghosts and the caret. Each symbol drawn gets its place from CalcTimeX less the
// scroll position. The device context is handed back with the pen, font and background mode it
// came with.
void CStaffLayout::Paint(CDC* dc, const CRect& invalid, int clientWidth) {
  const int bk = dc->SetBkMode(TRANSPARENT);
  const int ls = LineSpace();
  // Without tracks the pane shows one empty five-line staff where the first staff would stand.
  if (m_rows.empty()) {
    const int y = 25 * ls - m_scrollY;
    for (int i = 0; i < 5; ++i) {
      dc->MoveTo(0, y + i * ls);
      dc->LineTo(invalid.right, y + i * ls);
    }
    DrawMeasureLines(dc, invalid);
    dc->SetBkMode(bk);
    return;
  }
  DrawGrid(dc, invalid, clientWidth);
  DrawSelectionRect(dc, invalid);
  CPen black(PS_SOLID, 1, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&black);
  CFont* oldFont = dc->SelectObject(&m_screenFont);
  for (size_t i = 0; i < m_rows.size(); ++i) {
    Row& row = m_rows[i];
    const int top = StaffTop(static_cast<int>(i)) - m_scrollY, areaTop = top - 15 * ls;
    // Rows run downwards, so all later ones are out of view too.
    if (areaTop > invalid.bottom) break;
    if (top + 22 * ls <= 0) continue;
    DrawStaffLines(dc, top, *row.setting, std::max<int>(invalid.right, clientWidth));
    // The signature headers of the conductor changes in view.
    int previousKey = 7;
    for (POSITION p = m_tables.m_signatures.GetHeadPosition(); p;) {
      const CSignatureChange* c = m_tables.m_signatures.At(p);
      m_tables.m_signatures.GetNext(p);
      const int start = static_cast<int>(c->m_time);
      if (start > 0 && c->m_headerWidth > 0) {
        // In the header the layout left before the measure, the widest staff's when one transposes.
        const Segment& segment = SegmentAt(start);
        const bool transposing = std::any_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return RowTransposition(r) != 0; });
        // When a staff transposes, the layout reserved the widest header of all staffs. The others
        // start at the same x, so the signatures line up from staff to staff.
        const int header = transposing && segment.start == start ? segment.header : static_cast<int>(c->m_headerWidth);
        const int x = CalcTimeX(start) - kPaneMeasureGap - header - m_scrollX;
        if (x < invalid.right && x + header > invalid.left)
          DrawSignatureHeader(dc, x, top, *c, previousKey, *row.setting, RowTransposition(row));
      }
      // Tracked for changes out of view too, since the next one may have to cancel this key with
      // naturals.
      if (c->m_key != kNoChange) previousKey = c->m_key;
    }
    // Conductor marks do not depend on the row's own line and are drawn even if it has not been
    // built.
    DrawMasterMarks(dc, i, top, invalid, clientWidth);
    if (!row.line) continue;
    // The shared font object holds the base line of the staff being drawn, so it has to be set for
    // each row before its symbols.
    m_font.m_baseY = areaTop + 37 * ls;
    for (auto& bar : row.line->m_bars) {
      if (!bar.built || bar.beatLength <= 0) continue;
      const int x = CalcTimeX(bar.start) - m_scrollX;
      bar.built->Draw(dc, &m_font, x, areaTop, 1, bar.length / bar.beatLength, 1.0 / m_zoom, &m_selection, 0,
                      clientWidth, &m_markSelection);
      row.line->DrawMarks(dc, &m_font, bar, x, areaTop, 1.0 / m_zoom, &m_markSelection,
                          [this](int tick) { return CalcTimeX(tick); }, m_scrollX);
    }
  }
  dc->SelectObject(oldFont);
  dc->SelectObject(oldPen);
  DrawMeasureLines(dc, invalid);
  DrawGhost(dc);
  DrawBrushPoints(dc);
  DrawCaretLine(dc, invalid);
  DrawCaretLedgers(dc);
  dc->SetBkMode(bk);
}

// Shows the brush's ghost at each of its times. DrawGhost reads m_ghost, so the brush's ghost
// takes its place for the loop and the real one is put back after it.
void CStaffLayout::DrawBrushPoints(CDC* dc) {
  if (!m_brush.ghost.mode || m_brush.times.empty()) return;
  const Ghost kept = m_ghost;
  m_ghost = m_brush.ghost;
  for (int time : m_brush.times) {
    const int x = CalcTimeX(time) - m_scrollX;
    // DrawGhost puts a note one glyph width left of its point. Adding half a width centres it on
    // the time: with width 12 the point is x + 6 and the glyph starts at x - 6.
    m_ghost.at = CPoint(m_ghost.mode == 1 ? x + kGhostGlyphWidth[m_sizeIndex] / 2 : x, m_brush.press.y);
    DrawGhost(dc);
  }
  m_ghost = kept;
}

void CStaffLayout::DrawCaretLedgers(CDC* dc) {
  if (m_caretLedgerX < 0 || m_caretStep < 0) return;
  CPen pen(PS_SOLID, 1, kCaretColour);
  CPen* old = dc->SelectObject(&pen);
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  DrawLedgerGuides(dc, m_caretLedgerX + 5, m_caretStep);
  dc->SetROP2(rop);
  dc->SelectObject(old);
}

// Draws the ledger lines around x on the side of the current stave where the step lies, and none
// when it lies on the stave or closer to it than a line space. The whole set for that side is
// drawn, not just the lines up to the step. Kind 3 has none.
void CStaffLayout::DrawLedgerGuides(CDC* dc, int x, int step) {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return;
  const Row& row = m_rows[static_cast<size_t>(m_curRow)];
  const CStaffSetting& s = *row.setting;
  if (s.StaffKind() == 3) return;
  const int ls = LineSpace(), top = StaffTop(m_curRow) - m_scrollY;
  const std::vector<Stave> staves = StaveTops(s, top);
  if (m_curStave < 0 || m_curStave > 2 || static_cast<size_t>(m_curStave) >= staves.size()) return;
  const Stave& stave = staves[static_cast<size_t>(m_curStave)];
  // The guides a stave's clef reaches above and below it.
  static const int kAbove[4] = {14, 20, 17, 18}, kBelow[4] = {18, 12, 15, 14};
  int above = 2, below = 1;
  if (s.StaffKind() != 2) {
    DWORD clefTime = 0;
    WORD clefs = 0;
    m_tables.ClefAt(row.track, static_cast<DWORD>(std::max(0, XToTime(x + m_scrollX))), &clefTime, &clefs);
    // Clef codes above 3 use the last entry, which keeps the index inside the tables.
    const int clef = std::min(3, (clefs >> (4 * m_curStave)) & 0x0F);
    above = kAbove[clef];
    below = kBelow[clef];
  }
  // The step's line or space against the stave: its top line is two steps below the first guide's.
  const int y = StepY(step) + ls / 2;
  const int bottom = stave.top + (stave.lines - 1) * ls;
  auto line = [&](int gy) {
    dc->MoveTo(x - 15, gy);
    dc->LineTo(x + 10, gy);
  };
  if (y <= stave.top - ls)
    for (int i = 1; i <= above; ++i) {
      const int gy = stave.top - i * ls;
      // Guides further up would lie above the pane as well.
      if (gy < 0) break;
      line(gy);
    }
  if (y >= bottom + ls)
    for (int i = 1; i <= below; ++i) {
      const int gy = bottom + i * ls;
      if (gy > 0) line(gy);
    }
}

// Top y of a pitch step on the current stave, scrolled. Step 0 lies 15 line spaces above the staff
// and a step is half a space. With a line space of 10 and the staff at 250, step 30 gives 250 -
// 150 + 150 = 250.
int CStaffLayout::StepY(int step) const {
  if (m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return 0;
  const CStaffSetting& s = *m_rows[static_cast<size_t>(m_curRow)].setting;
  const int ls = LineSpace(), staveSpace = static_cast<int>(s.m_value23 & 0xFF);
  // The lower staves (and a tablature's strings) lie the stave space further down.
  const int staves = s.StaffKind() == 3 ? 1 : std::clamp(m_curStave, 0, 2);
  return StaffTop(m_curRow) - m_scrollY - 15 * ls + step * ls / 2 + staves * (staveSpace - 2) * ls;
}

// The distance of the current drag. When moving, zones 1 and 3 go sideways only and zone 2 up and
// down only; a copy goes freely.
CPoint CStaffLayout::DragOffset() const {
  const Ghost& g = m_ghost;
  int dx = g.at.x - g.press.x, dy = g.at.y - g.press.y;
  if (!g.copy) {
    if (g.zone == 1 || g.zone == 3) dy = 0;
    if (g.zone == 2) dx = 0;
  }
  const int half = std::max(1, LineSpace() / 2);
  // Rounds the height to half line spaces, the distance of one pitch step, alike in both
  // directions. With a line space of 10, 8 and -8 become 10 and -10, while 7 becomes 5.
  dy = (dy >= 0 ? (dy + half / 2) / half : -((half / 2 - dy) / half)) * half;
  return CPoint(dx, dy);
}

// Draws a symbol entry by its single font character. It answers false when there is no font, no
// character or no metrics, and the caller then draws it in another way.
bool CStaffLayout::DrawEditGlyph(CDC* dc, const CStaffSymbolEntry& entry, bool grace, COLORREF colour) {
  // A grace note's character is the mark font's; the quarter note's is the one the printed tempo
  // heading draws at seven tenths of the size.
  const bool quarter = !grace && entry.m_editGlyph == 238;
  // Created on first use and kept until the display size changes. A screen height of -40 becomes
  // -57, of which seven tenths are about 40 again.
  if (quarter && !m_editQuarterFont.GetSafeHandle())
    m_editQuarterFont.CreateFont(kScreenFontHeight[m_sizeIndex] * 10 / 7, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 SYMBOL_CHARSET, OUT_TT_PRECIS, CLIP_STROKE_PRECIS, PROOF_QUALITY, VARIABLE_PITCH,
                                 "ZVmusic3");
  CFont* face = grace ? m_font.m_markFont : quarter ? &m_editQuarterFont : &m_screenFont;
  if (!face || !entry.m_editGlyph) return false;
  CFont* old = dc->SelectObject(face);
  const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS gm{};
  // The metrics give the inked box of the character, which is what has to meet the symbol's box;
  // the text cell around it is larger.
  if (GetGlyphOutline(dc->GetSafeHdc(), entry.m_editGlyph, GGO_METRICS, &gm, 0, nullptr, &identity) == GDI_ERROR) {
    dc->SelectObject(old);
    return false;
  }
  // Its black box's bottom left on the symbol's: a note's head lies at the bottom of its stem.
  const UINT align = dc->SetTextAlign(TA_BASELINE | TA_LEFT);
  const COLORREF oldColour = dc->SetTextColor(colour);
  // A grace note is centred on the height of its box, hence half the inked height below the
  // middle.
  const int bottom = grace ? (entry.m_rect.top + entry.m_rect.bottom) / 2 + static_cast<int>(gm.gmBlackBoxY) / 2
                           : entry.m_rect.bottom;
  const char ch = static_cast<char>(entry.m_editGlyph);
  // TextOut wants the baseline origin. The inked top is the bottom less its height, and the
  // baseline lies gmptGlyphOrigin.y below that top.
  dc->TextOut(entry.m_rect.left - gm.gmptGlyphOrigin.x, bottom + gm.gmptGlyphOrigin.y - static_cast<int>(gm.gmBlackBoxY),
              &ch, 1);
  dc->SetTextColor(oldColour);
  dc->SetTextAlign(align);
  dc->SelectObject(old);
  return true;
}

// Shows the dragged selection at its new place: mode 4 draws notes, other drag modes draw marks.
// The document is not touched, and marks changed for drawing are restored one by one.
void CStaffLayout::DrawDragGhosts(CDC* dc) {
  const Ghost& g = m_ghost;
  const CPoint offset = DragOffset();
  const int ls = LineSpace();
  if (g.mode == 4) {
    if (g.anchor.x >= 0)
      DrawLedgerGuides(dc, g.zone == 2 ? g.anchor.x : g.at.x, StepAtPoint(g.at.x, g.anchor.y + offset.y, true));
    CFont* oldFont = dc->SelectObject(&m_screenFont);
    auto ghost = [&](const CSymHead* h) {
      // A head with an empty box or a left edge of -1 has no place on the pane to be dragged from.
      if (h->m_rect.IsRectEmpty() || h->m_rect.left == -1 || !h->Selected(&m_selection)) return;
      CRect r = h->m_rect;
      r.OffsetRect(offset);
      // A dragged symbol shows as its note value's character, its head on the head's box.
      const CSymGrace* grace = const_cast<CSymHead*>(h)->AsGrace();
      CStaffSymbolEntry entry(r.left, r.top, r.right, r.bottom, h->m_track, h->m_block, h->m_event, 0);
      entry.SetGlyph(grace ? grace->m_graceKind : h->m_percHead != -1 ? h->m_percHead : h->m_glyph, h->m_flagCount,
                     h->m_dotted, grace != nullptr);
      RECT box{};
      // The single character is tried first. If it cannot be drawn, the head is drawn by its own
      // kind: percussion, grace or ordinary.
      if (DrawEditGlyph(dc, entry, grace != nullptr, kMarkSelected)) {
        if (entry.m_dotted) {
          const CSize size = m_font.GetGlyphSize(h->m_glyph);
          m_font.DrawGlyph(dc, 6, Round(r.left + size.cx * 1.2), Round(r.top + size.cy * 0.3), kMarkSelected);
        }
      } else if (h->m_percHead != -1) {
        m_font.DrawPercHead(dc, h->m_percHead, r.left, r.top, kMarkSelected, &box);
      } else if (const_cast<CSymHead*>(h)->AsGrace()) {
        // The small head stands on its origin, the box above it.
        const int rise = h->m_glyph == 88 ? m_font.GetMarkOrigin(88).y : 0;
        m_font.DrawGraceHead(dc, h->m_glyph, r.left, r.top + rise, kMarkSelected, &box);
      } else {
        m_font.DrawGlyph(dc, h->m_glyph, r.left, r.top, kMarkSelected);
        if (h->m_dotted) {
          const CSize size = m_font.GetGlyphSize(h->m_glyph);
          m_font.DrawGlyph(dc, 6, Round(r.left + size.cx * 1.2), Round(r.top + size.cy * 0.3), kMarkSelected);
        }
      }
    };
    for (Row& row : m_rows) {
      if (!row.line) continue;
      for (const CStaffLine::Bar& bar : row.line->m_bars) {
        if (!bar.built) continue;
        for (const CSymHead* h : bar.built->Work()) ghost(h);
        // Grace notes are kept in lists of their own, so they need a second pass.
        for (const auto& graces : bar.built->m_graces)
          for (const CSymGrace* grace : graces) ghost(grace);
      }
    }
    dc->SelectObject(oldFont);
    return;
  }
  // Marks: each drawn as it is, from its measure's place, its ends carried by the drag (a
  // stretch carries the right end alone); what the drawing leaves in it is put back.
  CFont* oldFont = dc->SelectObject(&m_screenFont);
  for (size_t i = 0; i < m_rows.size(); ++i) {
    Row& row = m_rows[i];
    if (!row.line) continue;
    const int areaTop = StaffTop(static_cast<int>(i)) - m_scrollY - 15 * ls + (g.zone == 3 ? 0 : offset.y);
    m_font.m_setting = row.setting.get();
    // Twice the stave space less 2, kept to a byte: a space of 6 gives 132 * 2 = 264, which leaves
    // 8, or 2 * (6 - 2).
    m_font.m_lowerStaveOffset = ((static_cast<int>(row.setting->m_value23 & 0xFF) + 126) * 2) % 256;
    m_font.m_baseY = areaTop + 37 * ls;
    for (POSITION p = row.line->m_marks.m_marks.GetHeadPosition(); p;) {
      auto* m = static_cast<CMark*>(row.line->m_marks.m_marks.GetNext(p));
      if (m->AsConnected() || m->m_scoreOwner < 0 || !m->Selected(&m_markSelection)) continue;
      // Zone 3 is the stretch, and marks that cannot be stretched show no ghost then.
      if (g.zone == 3 && !IsStretchableMark(m->m_glyph)) continue;
      const CStaffLine::Bar* bar = nullptr;
      for (const CStaffLine::Bar& b : row.line->m_bars)
        if (b.number == m->m_measure) bar = &b;
      // A mark whose measure is not among the built bars has no origin to be drawn from.
      if (!bar) continue;
      const int originX = CalcTimeX(bar->start) - m_scrollX + (g.zone == 3 ? 0 : offset.x);
      const int x1 = m->m_x1, x2 = m->m_x2, drawn = m->m_drawn;
      const CRect rect = m->m_rect;
      CRect boxes[11];
      std::copy(std::begin(m->m_hitBoxes), std::end(m->m_hitBoxes), boxes);
      if (g.zone != 3) m->m_x1 += offset.x;
      m->m_x2 += offset.x;
      m->DrawMark(dc, &m_font, originX, areaTop, &m_markSelection);
      m->m_x1 = x1;
      m->m_x2 = x2;
      m->m_drawn = drawn;
      m->m_rect = rect;
      std::copy(std::begin(boxes), std::end(boxes), m->m_hitBoxes);
    }
  }
  // The selected conductor marks go too, on each staff they are drawn on: their x by the drag, a
  // stretch their right end alone; the bars keep their height (they stand at no pitch). Where they were
  // drawn is put back for the pointer's tests.
  const bool one = m_rows.size() == 1;
  if (m_font.m_textFont) dc->SelectObject(m_font.m_textFont);
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const int areaTop = StaffTop(static_cast<int>(i)) - m_scrollY - 15 * ls;
    m_font.m_setting = m_rows[i].setting.get();
    m_font.m_lowerStaveOffset = ((static_cast<int>(m_rows[i].setting->m_value23 & 0xFF) + 126) * 2) % 256;
    m_font.m_baseY = areaTop + 37 * ls;
    for (POSITION p = m_masterMarks.m_marks.GetHeadPosition(); p;) {
      auto* mark = static_cast<CMasterMark*>(m_masterMarks.m_marks.GetNext(p));
      // An empty box means DrawMasterMarks found the mark out of view.
      if (mark->m_rect.IsRectEmpty() || !IsMasterMarkSelected(*mark)) continue;
      if ((!one && !mark->OnStaff(i == 0, i + 1 == m_rows.size())) || (g.zone == 3 && !IsLineMark(mark->m_glyph, true)))
        continue;
      const CRect rect = mark->m_rect;
      const int x = mark->m_x, x1 = mark->m_x1, x2 = mark->m_x2, midX = mark->m_midX;
      if (g.zone != 3) {
        mark->m_x += offset.x;
        mark->m_x1 += offset.x;
        mark->m_midX += offset.x;
      }
      mark->m_x2 += offset.x;
      mark->DrawMaster(dc, &m_font, areaTop + (g.zone == 3 || mark->IsBarMark() ? 0 : offset.y), true);
      mark->m_rect = rect;
      mark->m_x = x;
      mark->m_x1 = x1;
      mark->m_x2 = x2;
      mark->m_midX = midX;
    }
  }
  dc->SelectObject(oldFont);
}

// Draws what the pointer carries: modes from 4 are drags, 3 a mark being spanned, 2 a single mark,
// and the remaining one a note. It needs a current row and a point that is not negative in x.
void CStaffLayout::DrawGhost(CDC* dc) {
  const Ghost& g = m_ghost;
  if (!g.mode || g.at.x < 0 || m_curRow < 0 || m_curRow >= static_cast<int>(m_rows.size())) return;
  if (g.mode >= 4) {
    CPen pen(PS_SOLID, 1, kMarkSelected);
    CPen* oldPen = dc->SelectObject(&pen);
    const int bk = dc->SetBkMode(TRANSPARENT);
    DrawDragGhosts(dc);
    dc->SetBkMode(bk);
    dc->SelectObject(oldPen);
    return;
  }
  CPen pen(PS_SOLID, 1, kMarkSelected);
  CPen* oldPen = dc->SelectObject(&pen);
  const int bk = dc->SetBkMode(TRANSPARENT);
  if (g.mode == 3) {
    // The span may be pulled to the left, so the ends are put in order. Its height stays that of
    // the press.
    const int x1 = std::min(g.press.x, g.at.x), x2 = std::max(g.press.x, g.at.x), y = g.press.y;
    UINT text = 0;
    const int code = MarkCodeOfKind(g.spanKind, &text);
    RECT box{};
    switch (g.spanKind) {
      case 0:
      case 2:
      case 4:
      case 26: {
        // The text or the sign at the left end, its line on to the right end.
        int width = 0;
        CString label;
        if (text && label.LoadString(text)) {
          const COLORREF old = dc->SetTextColor(kMarkSelected);
          dc->TextOut(x1, y, label);
          dc->SetTextColor(old);
          width = dc->GetTextExtent(label).cx;
        } else if (code) {
          m_font.DrawMarkGlyph(dc, code, x1, y, kMarkSelected, &box, 0);
          width = box.right - box.left;
        }
        // No line is drawn while the span is shorter than its text or sign.
        if (x1 + width < x2) m_font.DrawHLine(dc, x1 + width, x2, y, kMarkSelected);
        break;
      }
      case 17: {
        CRect boxes[11];
        // The slur alone follows the pointer in height too, so it gets both points as they are.
        m_font.DrawSlur(dc, g.press.x, g.press.y, g.at.x, g.at.y, kMarkSelected, boxes, 0);
        break;
      }
      case 18:
      case 19:
      case 20:
      case 21: m_font.DrawDottedLineMark(dc, code, &box, x1, x2, y, kMarkSelected); break;
      default:
        if (code) m_font.DrawHairpin(dc, code, &box, x1, x2, y, kMarkSelected, 0);
        break;
    }
  } else if (g.mode == 2) {
    if (g.markText) {
      CString text;
      if (text.LoadString(g.markText)) {
        const COLORREF old = dc->SetTextColor(kMarkSelected);
        dc->TextOut(g.at.x, g.at.y, text);
        dc->SetTextColor(old);
      }
    } else if (g.markCode) {
      RECT box{};
      m_font.DrawMarkGlyph(dc, g.markCode, g.at.x, g.at.y, kMarkSelected, &box, 0);
    }
  } else {
    const int ls = LineSpace();
    const int step = StepAtPoint(g.at.x, g.at.y, true);
    DrawLedgerGuides(dc, g.at.x, step);
    // The head snaps to the pitch step under the pointer, so the ghost shows where the note would
    // land.
    const int y = StepY(step);
    CFont* oldFont = dc->SelectObject(&m_screenFont);
    if (g.small) {
      RECT box{};
      m_font.DrawGraceHead(dc, 88, g.at.x - kGhostGlyphWidth[m_sizeIndex] / 2, y + ls / 2, kMarkSelected, &box);
    } else {
      // Whole, half and filled heads (symbol codes 0, 2, 4) with a stem from the half note on.
      const int code = g.noteValue <= 0 ? 0 : g.noteValue == 1 ? 2 : 4;
      const int x = g.at.x - kGhostGlyphWidth[m_sizeIndex];
      m_font.DrawGlyph(dc, code, x, y, kMarkSelected);
      const CSize size = m_font.GetGlyphSize(code);
      if (g.noteValue >= 1) {
        // The stem rises from the middle of the head by three and a half line spaces, 35 pixels at
        // a line space of 10.
        const int stemX = x + size.cx - 1, centre = y + size.cy / 2;
        dc->MoveTo(stemX, centre);
        dc->LineTo(stemX, centre - 7 * ls / 2);
      }
      if (g.dotted) m_font.DrawGlyph(dc, 6, g.at.x + 2, y + size.cy * 3 / 10, kMarkSelected);
    }
    dc->SelectObject(oldFont);
  }
  dc->SetBkMode(bk);
  dc->SelectObject(oldPen);
}

bool CStaffLayout::IsMasterMarkSelected(const CMasterMark& mark) const {
  // A conductor event the song has selected shows as a selected mark.
  if (mark.m_event)
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [&](const StaffSelEntry& e) { return e.event == mark.m_event && e.block == mark.m_block; });
  // Marks without an event go by the mark selection, and those without an owner cannot be
  // selected.
  return mark.m_scoreOwner >= 0 && IsMarkSelected(MarkItemOfMaster(mark));
}

// Places and draws the conductor marks for one row. The marks are shared by all rows and Place
// overwrites their position, so each row must place them anew, and the box left behind is that of
// the last row drawn. The time window takes in marks that begin earlier but reach into view.
void CStaffLayout::DrawMasterMarks(CDC* dc, size_t row, int top, const CRect& invalid, int clientWidth) {
  if (m_masterMarks.m_marks.IsEmpty()) return;
  const int s = LineSpace();
  const int first = XToTime(m_scrollX), last = XToTime(m_scrollX + std::max<int>(clientWidth, invalid.right));
  const bool one = m_rows.size() == 1;
  const CStaffSetting* setting = m_rows[row].setting.get();
  m_font.m_setting = setting;
  m_font.m_lowerStaveOffset = setting ? ((static_cast<int>(setting->m_value23 & 0xFF) + 126) * 2) % 256 : 0;
  const int areaTop = top - 15 * s;
  m_font.m_baseY = areaTop + 37 * s;
  auto x = [this](int time) { return CalcTimeX(time) - m_scrollX; };
  // The repeat signs' colons are the text font's.
  CFont* oldFont = m_font.m_textFont ? dc->SelectObject(m_font.m_textFont) : nullptr;
  for (POSITION p = m_masterMarks.m_marks.GetHeadPosition(); p;) {
    auto* mark = static_cast<CMasterMark*>(m_masterMarks.m_marks.GetNext(p));
    // A mark out of view keeps no box a press could find.
    if (mark->m_anchorTime + mark->m_length < first || mark->m_anchorTime > last) {
      mark->m_rect.SetRectEmpty();
      continue;
    }
    // With several staffs a mark chooses by first and last row where it appears; a single staff
    // shows all of them.
    if (!one && !mark->OnStaff(row == 0, row + 1 == m_rows.size())) continue;
    const int x2 = std::min(32757, x(mark->m_anchorTime + mark->m_length));
    // The whole mark lies left of the pane, so its box is emptied like that of one out of view.
    if (x2 < 0) {
      mark->m_rect.SetRectEmpty();
      continue;
    }
    // A repeat bar stands just before its measure's first beat.
    const int x1 = !mark->IsBarMark()              ? std::max(-32758, x(mark->m_anchorTime))
                   : mark->m_anchorTime == first ? 0
                                                 : x(mark->m_anchorTime - 1);
    mark->Place(x1, x2, x(mark->m_anchorTime + mark->m_length / 2), s);
    mark->DrawMaster(dc, &m_font, areaTop, IsMasterMarkSelected(*mark));
  }
  if (oldFont) dc->SelectObject(oldFont);
}
