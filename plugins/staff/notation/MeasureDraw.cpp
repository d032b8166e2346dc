// A built measure placed and drawn: symbols get their x from their onsets at the measure's
// scale, then the voices, their beam and tuplet groups, and on a tablature staff the frets.
#include <algorithm>
#include <cmath>

#include "platform/afx/ui/DC.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/plugin/StaffSetting.h"

namespace {
// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3, and positions left of the origin
// mirror those right of it.
int Round(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }
constexpr BYTE kTablature = 3;
}  // namespace

// Adjusts the scale so that a beat is a whole number of pixels and beats do not drift by rounding.
// With a beat of 480 ticks and a scale of 0.11, 52.8 becomes 53 and the result is 53/480. A beat
// length of zero or less keeps the scale and avoids the division.
double CStaffMeasure::BeatScale(double scale) const {
  if (m_beatLength <= 0) return scale;
  return Round(m_beatLength * scale) / static_cast<double>(m_beatLength);
}

// Gives x positions relative to the start of beat `first` (counted from 1). It reads m_scale, so
// Draw must set that beforehand.
void CStaffMeasure::Layout(const CStaffFont* font, int first) {
  const int b0 = (first - 1) * m_beatLength;
  const double scale = m_scale;
  for (auto& voice : m_staves) {
    std::vector<CSymHead*> aside;
    for (CSymBase* s : voice) {
      const int onset = s->GetTime();
      if (auto* n = s->AsChord()) {
        n->LayoutHeads(font, Round((onset - b0) * scale));
      } else if (auto* r = s->AsRest()) {
        const int w = font->GetGlyphSize(r->m_glyph).cx;
        // Glyph 14 is centred in its duration rather than on its onset: onset 0 with length 1920
        // puts its middle at tick 960.
        const double at = r->m_glyph == 14 ? onset + r->m_length / 2.0 : onset;
        r->m_x = ClampStaffX(Round((at - b0) * scale - w / 2.0));
      } else if (auto* h = s->AsHead()) {
        aside.push_back(h);
      }
    }
    if (aside.empty()) continue;
    // Sorting by onset, then staff position, makes the heads that could collide neighbours, so the
    // loop below need only look at the previous one.
    std::stable_sort(aside.begin(), aside.end(), [](const CSymHead* a, const CSymHead* b) {
      return a->m_time != b->m_time ? a->m_time < b->m_time : a->m_staffPos < b->m_staffPos;
    });
    const int w = font->GetGlyphSize(aside.front()->m_glyph).cx;
    const CSymHead* previous = nullptr;
    bool previousMoved = false;
    for (CSymHead* h : aside) {
      int x = Round((h->m_time - b0) * scale - w / 2.0);
      // Heads at one onset that are a step apart or on the same position alternate sides.
      // Positions 3, 4, 5 give 3 in place, 4 moved right by a head width, and 5 in place because 4
      // has already moved.
      const bool move = previous && !previousMoved && previous->m_time == h->m_time &&
                        h->m_staffPos - previous->m_staffPos <= 1;
      if (move) x += w;
      h->m_x = ClampStaffX(x);
      previous = h;
      previousMoved = move;
    }
  }
}

void CStaffMeasure::LayoutGraces(const CStaffFont* font, int first, bool tab) {
  const int b0 = (first - 1) * m_beatLength;
  const int w = font->GetGraceHeadBox().cx;
  for (auto& list : m_graces)
    for (CSymGrace* g : list) {
      // The width centres the grace on its onset, so it must be that of the glyph about to be
      // drawn; a switch between staff and fret form therefore needs a new layout.
      const int width = tab ? font->GetGlyphSize(g->m_tabGlyph).cx : g->m_percHead == -1 ? w : font->GetGlyphSize(g->m_glyph).cx;
      g->m_x = ClampStaffX(Round((g->m_rawTime - b0) * m_scale - width / 2.0));
    }
}

void CStaffMeasure::Draw(CDC* dc, CStaffFont* font, int originX, int originY, int first, int last, double scale,
                         const StaffSelection* selection, int lineStartX, int lineEndX, const StaffSelection* marks) {
  if (last < first) return;
  m_scale = BeatScale(scale);
  const int b0 = (first - 1) * m_beatLength;
  const int s = font->m_staffSpace;
  font->m_lineStartX = lineStartX;
  font->m_lineEndX = lineEndX;
  font->m_baseY = originY + 37 * s;
  // Where tick 0 of the measure falls, even when drawing starts at a later beat: with first 3, a
  // beat of 480 and a scale of 0.1, it lies 96 pixels left of originX.
  font->m_measureX = Round(originX - b0 * m_scale);
  font->m_scale = m_scale;
  font->m_lowerStaveOffset = m_staveGap;
  font->m_setting = m_staff;
  Layout(font, first);
  LayoutGraces(font, first, false);
  const bool perc = Percussion();
  // Each stave has four bits in m_hiddenStaves, and any one of them hides it. Percussion puts two
  // voices on a stave, so voice 3 tests stave 1, bits 4 to 7.
  auto hidden = [&](int v) {
    const int stave = perc ? v / 2 : v;
    return ((m_hiddenStaves >> (4 * stave)) & 0x0F) != 0;
  };
  // A rest under a hiding mark stays in its voice but is not drawn.
  auto restHidden = [&](CSymBase* sym, int stave) {
    const CSymRest* r = m_marks ? sym->AsRest() : nullptr;
    // Rest times count from the measure start while the mark list is asked in absolute ticks,
    // hence the added m_measureStart.
    return r && m_marks->HiddenByMark(stave, m_measureStart + r->m_time);
  };
  for (int v = 0; v < 4; ++v) {
    if (hidden(v)) continue;
    const int stave = perc ? v / 2 : v;
    for (CSymBase* sym : m_staves[v])
      if (!restHidden(sym, stave)) sym->Draw(dc, font, originX, originY, selection, 0, marks);
  }
  // Groups wait until the symbols of all visible voices are drawn, so they are painted over them.
  for (int v = 0; v < 4; ++v) {
    if (hidden(v)) continue;
    for (const auto& g : m_beamGroups[v]) g->Draw(dc, font, originX, originY, marks);
    for (const auto& g : m_tupletGroups[v]) g->Draw(dc, font, originX, originY, marks);
  }
  for (int v = 0; v < 4; ++v)
    if (!hidden(v))
      for (CSymGrace* g : m_graces[v]) g->Draw(dc, font, originX, originY, selection, 0, marks);
  for (int v = 0; v < 4; ++v)
    if (!hidden(v))
      for (const auto& g : m_graceGroups[v]) g->Draw(dc, font, originX, originY, marks);
  for (const auto& g : m_scoreBeams) g->Draw(dc, font, originX, originY, marks);
  if (!m_staff || m_staff->StaffKind() != kTablature) return;
  // The tablature pass: every symbol switched to its fret form once and back once, so that the
  // next drawing starts from the staff form.
  font->m_ledgerLines = FALSE;
  const int drop = font->FretStaffDrop();
  for (CSymBase* sym : m_allSymbols) {
    if (auto* h = sym->AsHead()) {
      h->ToTab();
    } else if (auto* r = sym->AsRest()) {
      // The staff position and rectangle are kept because the fret drawing works on the same rest
      // object.
      r->m_savedY = r->m_y;
      r->m_savedRect = r->m_rect;
      r->m_y += drop;
    }
  }
  // The chords take their heads' string positions for the groups' stems.
  std::vector<CSymNote*> chords;
  for (CSymBase* sym : m_staves[0])
    if (CSymNote* n = sym->AsChord()) {
      n->ToTabPositions();
      // Remembered so that exactly the chords switched here are switched back after the pass.
      chords.push_back(n);
    }
  // Graces stand on their strings, centred on their frets.
  std::vector<int> gracePositions;
  for (CSymGrace* g : m_graces[0]) {
    // Saved in list order and restored by index, so m_graces[0] must not change in between.
    gracePositions.push_back(g->m_staffPos);
    g->m_staffPos = g->m_tabPos;
  }
  LayoutGraces(font, first, true);
  // Only the drawing depends on the stave being visible; the switching before and the restoring
  // after run either way and must stay paired.
  if (!hidden(0)) {
    for (CSymBase* sym : m_allSymbols)
      if (!restHidden(sym, 0)) sym->Draw(dc, font, originX, originY, selection, 1, marks);
    for (const auto& g : m_beamGroups[0]) g->Draw(dc, font, originX, originY, marks);
    for (const auto& g : m_tupletGroups[0]) g->Draw(dc, font, originX, originY, marks);
    for (const auto& g : m_graceGroups[0]) g->Draw(dc, font, originX, originY, marks);
    for (const auto& g : m_scoreBeams) g->Draw(dc, font, originX, originY, marks);
  }
  for (size_t i = 0; i < m_graces[0].size(); ++i) m_graces[0][i]->m_staffPos = gracePositions[i];
  for (CSymNote* n : chords) n->FromTabPositions();
  for (CSymBase* sym : m_allSymbols) {
    if (auto* h = sym->AsHead()) {
      h->FromTab();
    } else if (auto* r = sym->AsRest()) {
      r->m_y = r->m_savedY;
      // The rectangle from the fret pass moves to m_tabRect before the staff one overwrites it;
      // swapping these two lines would lose it.
      r->m_tabRect = r->m_rect;
      r->m_rect = r->m_savedRect;
    }
  }
  // The fret layout left the graces centred by fret width, so their staff x is worked out again.
  LayoutGraces(font, first, false);
  font->m_ledgerLines = TRUE;
}

// Returns what the first symbol in m_allSymbols order to report a hit gives, so that order decides
// between overlapping symbols; null when none is hit.
CSymBase* CStaffMeasure::SymbolAt(int x, int y) {
  for (CSymBase* s : m_allSymbols)
    if (CSymBase* hit = s->HitTest(x, y)) return hit;
  return nullptr;
}

// The chord is reached through the head's m_noMarks, and if that chord has an m_noStem, the
// direction comes from the chord it points to. A head with glyph 0 or without a chord gives 1.
int CStaffMeasure::StemDirectionOf(const CSymHead* head) {
  if (head->m_glyph == 0) return 1;
  const CSymNote* chord = head->m_noMarks;
  if (!chord) return 1;
  return chord->m_noStem ? chord->m_noStem->m_stemUp : chord->m_stemUp;
}
