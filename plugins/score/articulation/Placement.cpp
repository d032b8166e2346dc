/*
 * Lays the note entries of a template list onto a target note and returns the result as a new
 * list, leaving the template unchanged. There are two routes. The in-key route keeps the
 * template's shape but moves its pitches to the target's pitch and its scale neighbours, while the
 * phrase route repeats or loops the template until it fills a length. FitToLength joins the two:
 * it loops, cuts, then places in key. Template times count from 0 and the target's start time is
 * added on placement. The phrase code also leaves the unit and spacing it last worked out in
 * m_unit and m_spacing.
 */
#include "plugins/score/articulation/Placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "plugins/score/articulation/TemplateReader.h"
#include "plugins/score/data/Evnt.h"

namespace zep::score {

namespace {

// Times past the 32-bit range are held at its ends, never wrapped.
LONG ToLong(int64_t v) {
  // A sum of two 32-bit values fits in int64_t, so callers add first and clamp here afterwards.
  return static_cast<LONG>(std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Pitch classes of the tonics. Keys 0 to 14 are major: no signature, then one to seven sharps,
// then one to seven flats. Keys 15 to 29 repeat that order for minor, so key 1 is G major (7) and
// key 16 is E minor (4).
constexpr int kTonic[30] = {0, 7, 2, 9, 4, 11, 6, 1,    5, 10, 3, 8, 1, 6, 11,
                            9, 4, 11, 6, 1, 8, 3, 10,   2, 7, 0, 5, 10, 3, 8};
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
// Indexed by letter, C = 0 to B = 6. The values equal kMajor, but that table is indexed by scale
// degree.
constexpr int kLetterPc[7] = {0, 2, 4, 5, 7, 9, 11};
// Letters (C = 0 .. B = 6) in the order signatures add them.
constexpr int kSharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
constexpr int kFlatOrder[7] = {6, 2, 5, 1, 4, 0, 3};

// The key tables have 30 entries, so an index from outside has to pass this before ScaleAt uses
// it.
bool InKeys(int key) { return key >= 0 && key <= 29; }

// Pitch class of a scale degree, with any degree wrapped into 0 to 6, negative ones included. For
// key 1, degree 6 gives (7 + 11) % 12 = 6, which is F sharp.
int ScaleAt(int key, int degree) {
  return (kTonic[key] + (key < 15 ? kMajor : kMinor)[((degree % 7) + 7) % 7]) % 12;
}

// 1 when the key's signature sharps the letter, 2 when it flats it, else 0.
int SignatureMark(int key, int letter) {
  // Major and minor keys share one row numbering: 1 to 7 count sharps and 8 to 14 count flats. Key
  // 23 becomes row 8, one flat, so only letter 6 (B) is marked. Keys 0 and 15, and any index
  // outside the table, give row 0 and no marks.
  const int row = key >= 1 && key <= 14 ? key : key >= 16 && key <= 29 ? key - 15 : 0;
  if (row == 0) return 0;
  const bool flats = row >= 8;
  const int count = flats ? row - 7 : row;
  const int* order = flats ? kFlatOrder : kSharpOrder;
  for (int i = 0; i < count; ++i)
    if (order[i] == letter) return flats ? 2 : 1;
  return 0;
}

// Finds the scale degree of a pitch. A pitch outside the scale also gives 0, so callers cannot
// tell it from the tonic.
int Degree(int key, int pitch) {
  for (int d = 0; d < 7; ++d)
    if (ScaleAt(key, d) == pitch % 12) return d;
  return 0;
}

int ClampKey(int v) { return std::clamp(v, 0, 127); }

PosListPtr NewList() { return PosListPtr(new (std::nothrow) CPosList1); }

// Adds a field-by-field copy of the entry to the list and returns it so the caller can adjust it
// in place; null when no entry could be added.
CPos1* AppendCopy(CPosList1* to, const CPos1& e) {
  CPos1* c = nullptr;
  if (!to->AddNew(&c)) return nullptr;
  c->m_time = e.m_time;
  c->m_offset = e.m_offset;
  c->m_secondTime = e.m_secondTime;
  c->m_kind = e.m_kind;
  c->m_channel = e.m_channel;
  std::copy(std::begin(e.m_bytes), std::end(e.m_bytes), c->m_bytes);
  c->m_duration = e.m_duration;
  return c;
}

// value × num ÷ den, the product taken first and wide enough for any two 32-bit values.
LONG Scale(int64_t value, int64_t num, int64_t den) {
  // A zero divisor yields 0 instead of a division fault. The quotient is cut towards zero, so 100
  // × 1 ÷ 3 gives 33.
  if (!den) return 0;
  // The quotient may still exceed 64 bits, so it is held in that range before ToLong narrows it to
  // 32.
  const __int128 q = static_cast<__int128>(value) * num / den;
  return ToLong(q > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                : q < std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::min()
                                                          : static_cast<int64_t>(q));
}

// The end marker placed last in a list (by place, not by time), or null.
const CPos1* LastEndMarker(const CPosList1& list) {
  for (POSITION p = list.GetTailPosition(); p;)
    if (const CPos1* e = list.GetPrev(p); IsEndMarker(*e)) return e;
  return nullptr;
}

// Where a note moved by `shift` ends, both times held in range.
LONG NoteEnd(const CPos1& note, int64_t shift) {
  // The start is clamped before the duration is added, matching how the shifted copies store their
  // times.
  return ToLong(ToLong(note.m_time + shift) + static_cast<int64_t>(note.m_duration));
}

int CountNotes(const CPosList1& list) {
  int n = 0;
  for (POSITION p = list.GetHeadPosition(); p;)
    if (list.GetNext(p)->m_kind == kEvNote) ++n;
  return n;
}

// The pitches, velocities and times shared by both diatonic placements; `timing(e, &time,
// &duration)` gives an entry's place.
template <class Timing>
PosListPtr PlaceDiatonic(const CPosList1& tpl, int tplKey, const CPos1& note, int noteKey, int upperCode,
                         int lowerCode, Timing&& timing) {
  // Null means the list could not be made. An unusable velocity or a template without notes gives
  // an empty list instead, and a failed add returns the notes placed so far. Only notes are
  // carried over; end markers and other entries are dropped.
  PosListPtr out = NewList();
  if (!out) return out;
  const int v = note.m_bytes[1];
  if (v >= 128 || !CPhrasePlacer::NoteAt(tpl, 0)) return out;
  const int key = InKeys(tplKey) ? tplKey : 0;
  const int tonic = ScaleAt(key, 0), second = ScaleAt(key, 1);
  // The main note is the first one on the template key's tonic; without it every note on the
  // second degree counts as the upper neighbour.
  int main = -1;
  for (POSITION p = tpl.GetHeadPosition(); p && main < 0;)
    if (const CPos1* e = tpl.GetNext(p); e->m_kind == kEvNote && e->m_bytes[0] % 12 == tonic) main = e->m_bytes[0];
  int offset = 0;
  bool first = true;
  for (POSITION p = tpl.GetHeadPosition(); p;) {
    const CPos1* e = tpl.GetNext(p);
    if (e->m_kind != kEvNote) continue;
    const int pc = e->m_bytes[0] % 12;
    int pitch;
    // Each template note becomes one of three pitches: the target itself for the tonic, the upper
    // neighbour for a second degree above the main note, and the lower neighbour for everything
    // else, including a second degree below the main note.
    if (pc == tonic)
      pitch = note.m_bytes[0];
    else if (pc == second && e->m_bytes[0] > main)
      pitch = CKeyPlacement::NeighbourWithAccidental(note, noteKey, true, upperCode, lowerCode);
    else
      pitch = CKeyPlacement::NeighbourWithAccidental(note, noteKey, false, upperCode, lowerCode);
    int velocity = v;
    // The first note takes the target's velocity and fixes the difference that later notes keep.
    // With template velocities 100 and 80 and a target of 90, the offset is 10 and the notes get
    // 90 and 70.
    if (first)
      offset = e->m_bytes[1] - v;
    else
      velocity = ClampKey(e->m_bytes[1] - offset);
    first = false;
    CPos1* n = nullptr;
    if (!out->AddNew(&n)) return out;
    n->m_kind = kEvNote;
    n->m_channel = note.m_channel;
    n->m_bytes[0] = static_cast<BYTE>(ClampKey(pitch));
    n->m_bytes[1] = static_cast<BYTE>(velocity);
    n->m_bytes[2] = note.m_bytes[2];
    timing(*e, &n->m_time, &n->m_duration);
  }
  return out;
}

}  // namespace

// ---- In key ----

int CKeyPlacement::KeyedPitch(const CPos1& note, int key) {
  // The third byte is read as the pitch before the key signature, and the signature's mark on its
  // letter is then applied: 65 (F) in key 1 becomes 66. A pitch class that is no plain letter is
  // treated as letter C. A key outside the table gives 0.
  if (!InKeys(key)) return 0;
  const int written = note.m_bytes[2];
  const int* at = std::find(std::begin(kLetterPc), std::end(kLetterPc), written % 12);
  const int letter = at == std::end(kLetterPc) ? 0 : static_cast<int>(at - kLetterPc);
  const int mark = SignatureMark(key, letter);
  return mark == 1 ? written + 1 : mark == 2 ? written - 1 : written;
}

// Steps up one scale degree from the keyed pitch. ScaleAt returns only a pitch class, so a
// negative difference means the step crossed an octave and 12 is added: in key 0, 71 gives 0 - 11
// = -11, then 72.
int CKeyPlacement::UpperNeighbour(const CPos1& note, int key) {
  if (!InKeys(key)) return 0;
  const int b = KeyedPitch(note, key);
  const int d = ScaleAt(key, Degree(key, b) + 1) - b % 12;
  return b + d + (d < 0 ? 12 : 0);
}

// Mirror of UpperNeighbour. Adding 6 to the degree is one step down modulo 7; in key 0, 60 gives d
// = 0 - 11 = -11 and so 60 + 11 - 12 = 59.
int CKeyPlacement::LowerNeighbour(const CPos1& note, int key) {
  if (!InKeys(key)) return 0;
  const int b = KeyedPitch(note, key);
  const int d = b % 12 - ScaleAt(key, Degree(key, b) + 6);
  return b - d - (d < 0 ? 12 : 0);
}

// The neighbour already carries the key signature, so the offset for an accidental depends on the
// mark its letter has. The loop finds that letter by pitch class. In key 1 the neighbour 66 is F
// with a sharp, and code 3 (natural) lowers it by 1 to 65. A code outside 0 to 5 leaves the
// neighbour as it is.
int CKeyPlacement::NeighbourWithAccidental(const CPos1& note, int key, bool upper, int upperCode, int lowerCode) {
  const int n = upper ? UpperNeighbour(note, key) : LowerNeighbour(note, key);
  const int code = upper ? upperCode : lowerCode;
  int mark = SignatureMark(key, 0);
  for (int letter = 0; letter < 7; ++letter) {
    const int m = SignatureMark(key, letter);
    // Adding 11 modulo 12 lowers by a semitone without going negative, so a flatted C gives 11.
    const int pc = (kLetterPc[letter] + (m == 1 ? 1 : m == 2 ? 11 : 0)) % 12;
    if (pc == ((n % 12) + 12) % 12) {
      mark = m;
      break;
    }
  }
  // Rows: none, double flat, flat, natural, sharp, double sharp; columns: the letter's mark.
  static constexpr int kOffset[6][3] = {{0, 0, 0}, {-2, -2, -1}, {-1, -1, 0}, {0, -1, 1}, {1, 0, 1}, {2, 1, 2}};
  return code >= 0 && code <= 5 ? n + kOffset[code][mark] : n;
}

// Without an end marker, the length is the next multiple of the unit strictly after the last
// entry's start: a last start of 480 with unit 480 gives 960. That entry's duration is not
// considered. An empty list or a unit of 0 or less gives 0.
LONG CKeyPlacement::TemplateLength(const CPosList1& tpl, LONG unit) {
  if (const CPos1* marker = LastEndMarker(tpl)) return marker->m_time;
  const CPos1* last = tpl.GetTail();
  if (!last || unit <= 0) return 0;
  return ToLong(static_cast<int64_t>(unit) * (last->m_time / unit + 1));
}

// Stretches or squeezes times and durations by the ratio of note length to template length. With a
// template of 960 and a note at 1000 lasting 480, an entry at 240 lasting 240 lands at 1120 and
// lasts 120.
PosListPtr CKeyPlacement::PlaceTemplateScaled(const CPosList1& tpl, int tplKey, const CPos1& note, int noteKey,
                                              int upperCode, int lowerCode, LONG unit) {
  const LONG length = TemplateLength(tpl, unit);
  const int64_t start = note.m_time, span = static_cast<int64_t>(note.m_time) + note.m_duration - start;
  return PlaceDiatonic(tpl, tplKey, note, noteKey, upperCode, lowerCode, [&](const CPos1& e, LONG* t, DWORD* d) {
    if (span < 0 || length == 0) {
      *t = 0;
      *d = 0;
      return;
    }
    *t = ToLong(start + Scale(span, e.m_time, length));
    *d = static_cast<DWORD>(Scale(span, e.m_duration, length));
  });
}

// Keeps the template's own times and durations and only moves them to the note's start, so the
// result may run past the note's end or stop before it.
PosListPtr CKeyPlacement::PlaceTemplateUnscaled(const CPosList1& tpl, int tplKey, const CPos1& note, int noteKey,
                                                int upperCode, int lowerCode) {
  return PlaceDiatonic(tpl, tplKey, note, noteKey, upperCode, lowerCode, [&](const CPos1& e, LONG* t, DWORD* d) {
    *t = ToLong(static_cast<int64_t>(note.m_time) + e.m_time);
    *d = e.m_duration;
  });
}

PosListPtr CKeyPlacement::PlaceInKey(const CPosList1& tpl, int tplKey, const CPos1& note, int noteKey,
                                     int upperCode, int lowerCode) const {
  // The choice rests on the summed durations of the template's notes, so notes that sound together
  // each count. A sum of 480 is squeezed onto a note of 400 but keeps its own speed on a note of
  // 960.
  int64_t sum = 0;
  for (POSITION p = tpl.GetHeadPosition(); p;)
    if (const CPos1* e = tpl.GetNext(p); e->m_kind == kEvNote) sum += e->m_duration;
  if (note.m_duration < sum)
    return PlaceTemplateScaled(tpl, tplKey, note, noteKey, upperCode, lowerCode, m_resolution);
  PosListPtr out = PlaceTemplateUnscaled(tpl, tplKey, note, noteKey, upperCode, lowerCode);
  const int64_t end = static_cast<int64_t>(note.m_time) + note.m_duration;
  if (out)
    for (POSITION p = out->GetTailPosition(); p;)
      if (CPos1* e = out->GetPrev(p); e->m_kind == kEvNote) {
        // The last note is set to finish exactly with the target: starting 240 into a target of
        // 960, it lasts 720. One that starts at or after the target's end keeps its duration.
        if (e->m_time < end) e->m_duration = static_cast<DWORD>(end - e->m_time);
        break;
      }
  return out;
}

// ---- Phrases ----

LONG CPhrasePlacer::GetUnit(int code) const {
  // With a time base of 480 the units are 240, 120 and 60. Any other code gives 0, which callers
  // take as no pattern.
  switch (code) {
    case 2: case 8: return m_timeBase / 2;
    case 3: case 9: return m_timeBase / 4;
    case 4: case 10: return m_timeBase / 8;
    default: return 0;
  }
}

// Halves the unit once when it is not shorter than the note, so that a short note still gets more
// than one stroke: a unit of 240 on a note of 240 becomes 120.
LONG CPhrasePlacer::FitUnit(LONG duration, LONG unit) { return unit < duration ? unit : unit / 2; }

// Rounds up, so a remainder gets a stroke of its own: 500 with unit 120 gives 5.
LONG CPhrasePlacer::CountForLength(LONG duration, LONG unit) {
  if (duration <= 0 || unit <= 0) return 0;
  return duration / unit + (duration % unit ? 1 : 0);
}

// Counts notes only, from 0. The counter drops just on notes because the kind is tested first.
const CPos1* CPhrasePlacer::NoteAt(const CPosList1& list, int n) {
  for (POSITION p = list.GetHeadPosition(); p;)
    if (const CPos1* e = list.GetNext(p); e->m_kind == kEvNote && n-- == 0) return e;
  return nullptr;
}

const CPos1* CPhrasePlacer::LastNote(const CPosList1& list) {
  for (POSITION p = list.GetTailPosition(); p;)
    if (const CPos1* e = list.GetPrev(p); e->m_kind == kEvNote) return e;
  return nullptr;
}

// An end marker wins over the notes, even when the last note sounds past it. Without a marker or a
// note the result is false and the output is left untouched.
bool CPhrasePlacer::ListEnd(const CPosList1& list, LONG* end) {
  if (const CPos1* marker = LastEndMarker(list)) {
    *end = marker->m_time;
    return true;
  }
  const CPos1* last = LastNote(list);
  if (!last) return false;
  *end = NoteEnd(*last, 0);
  return true;
}

// On failure the entries already added stay in the target list.
bool CPhrasePlacer::AppendShifted(const CPosList1& from, int64_t shift, CPosList1* to) {
  for (POSITION p = from.GetHeadPosition(); p;) {
    CPos1* c = AppendCopy(to, *from.GetNext(p));
    if (!c) return false;
    c->m_time = ToLong(c->m_time + shift);
  }
  return true;
}

PosListPtr CPhrasePlacer::MakeTremoloPattern(const CPos1& note, int code) {
  const auto duration = static_cast<LONG>(note.m_duration);
  // A duration too large for LONG turns negative in the cast, which makes the count 0 and the
  // result null.
  m_unit = FitUnit(duration, GetUnit(code));
  const LONG count = CountForLength(duration, m_unit);
  if (count == 0 || note.m_kind != kEvNote) return nullptr;
  PosListPtr out = NewList();
  if (!out) return out;
  const int64_t end = static_cast<int64_t>(note.m_time) + duration;
  for (LONG i = 0; i < count; ++i) {
    CPos1* e = nullptr;
    if (!out->AddNew(&e)) return out;
    e->m_kind = kEvNote;
    e->m_channel = note.m_channel;
    e->m_bytes[0] = note.m_bytes[0];
    e->m_bytes[1] = note.m_bytes[1];
    e->m_time = ToLong(note.m_time + static_cast<int64_t>(i) * m_unit);
    // Strokes follow each other without gaps, and the last one takes what is left so the pattern
    // ends with the note: for 500 in units of 120 the fifth starts at 480 and lasts 20.
    e->m_duration = static_cast<DWORD>(i == count - 1 ? std::max<int64_t>(end - e->m_time, 0) : m_unit);
  }
  return out;
}

// Average distance between notes, measured from time 0 to the list's end and not from the first
// note: four notes ending at 480 give 120.
bool CPhrasePlacer::GetNoteSpacing(const CPosList1& tpl, LONG* spacing) {
  const int n = CountNotes(tpl);
  LONG end;
  if (n == 0 || !ListEnd(tpl, &end)) return false;
  *spacing = end / n;
  return true;
}

// The sign is target minus template, so this offset is added to template velocities, whereas
// PlaceDiatonic subtracts its own.
bool CPhrasePlacer::VelocityOffset(const CPosList1& tpl, const CPos1& note, int* offset) {
  const CPos1* first = NoteAt(tpl, 0);
  if (!first) return false;
  *offset = note.m_bytes[1] - first->m_bytes[1];
  return true;
}

PosListPtr CPhrasePlacer::RepeatTemplate(const CPosList1& tpl, LONG count) {
  const int perCopy = CountNotes(tpl);
  if (perCopy == 0) return nullptr;
  // Each copy starts where the copies so far end (ListEnd): the copy just made decides it, by
  // its last end marker, else its last note, so the copies are never rescanned.
  const CPos1* marker = LastEndMarker(tpl);
  const CPos1* last = LastNote(tpl);
  // The copies go straight into the result, which ends with the count-th note.
  PosListPtr out = NewList();
  if (!out) return out;
  LONG notes = 0;
  // Each pass adds at least one note, which guarantees an end to the loop. The count may stop a
  // copy midway: three notes repeated to a count of 5 end with the second note of the second copy,
  // and entries behind it are left out.
  for (int64_t shift = 0; notes < count;) {
    for (POSITION p = tpl.GetHeadPosition(); p && notes < count;) {
      const CPos1* e = tpl.GetNext(p);
      CPos1* c = AppendCopy(out.get(), *e);
      if (!c) return out;
      c->m_time = ToLong(c->m_time + shift);
      if (e->m_kind == kEvNote) ++notes;
    }
    shift = marker ? ToLong(marker->m_time + shift) : NoteEnd(*last, shift);
  }
  return out;
}

PosListPtr CPhrasePlacer::Place(const CPosList1& tpl, const CPos1& first, const CPos1& last, int code) {
  PosListPtr out = NewList();
  if (!out) return out;
  const auto duration = static_cast<LONG>(first.m_duration);
  m_unit = FitUnit(duration, GetUnit(code));
  int offset = 0;
  // A spacing of 0 (notes of no length) has no rhythm to scale.
  if (m_unit <= 0 || !GetNoteSpacing(tpl, &m_spacing) || m_spacing <= 0 || !VelocityOffset(tpl, first, &offset))
    return out;
  const LONG count = CountForLength(duration, m_unit);
  PosListPtr repeated = RepeatTemplate(tpl, count);
  // A repeat cut short by a failed add would be spaced wrongly, so it gives an empty list instead.
  if (!repeated || CountNotes(*repeated) != count) return out;
  // Starts are scaled by duration over span and note lengths by unit over spacing. For a duration
  // of 480, unit 120 and spacing 240, the count is 4 and the span 960, so a note at 240 lasting
  // 240 starts 120 after the first note and lasts 120. The two ratios are equal only when the
  // duration is a whole number of units.
  const int64_t span = static_cast<int64_t>(count) * m_spacing;
  LONG placed = 0;
  for (POSITION p = repeated->GetHeadPosition(); p && placed < count;) {
    const CPos1* e = repeated->GetNext(p);
    CPos1* n = AppendCopy(out.get(), *e);
    if (!n) return out;
    if (e->m_kind == kEvNote) {
      n->m_duration = static_cast<DWORD>(Scale(e->m_duration, m_unit, m_spacing));
      // Even notes take the first key and odd ones the last. The index advances on notes alone, so
      // other entries in between do not upset the alternation.
      n->m_bytes[0] = (placed % 2 ? last : first).m_bytes[0];
      n->m_bytes[1] = static_cast<BYTE>(ClampKey(e->m_bytes[1] + offset));
      ++placed;
    }
    n->m_time = ToLong(first.m_time + static_cast<int64_t>(Scale(e->m_time, duration, span)));
    n->m_channel = first.m_channel;
  }
  return out;
}

// With the same note at both ends the alternation in Place yields a single repeated key.
PosListPtr CPhrasePlacer::PlaceOnNote(const CPosList1& tpl, const CPos1& note, int code) {
  return Place(tpl, note, note, code);
}

// The first note supplies start, length, channel and velocity for the whole pattern; the last one
// contributes only its key.
PosListPtr CPhrasePlacer::PlaceBetweenNotes(const CPosList1& tpl, const CPosList1& notes, int code) {
  const CPos1* first = NoteAt(notes, 0);
  const CPos1* last = LastNote(notes);
  if (!first || !last) return NewList();
  return Place(tpl, *first, *last, code);
}

PosListPtr CPhrasePlacer::GetLoopPart(const CPosList1& tpl) {
  const CPos1* first = NoteAt(tpl, 0);
  const CPos1* last = LastNote(tpl);
  PosListPtr out = NewList();
  if (!out || !first) return out;
  // A phrase that starts and ends on the same key would sound that key twice at the join, so the
  // loop leaves out the opening note. Differing keys allow the whole template to repeat.
  if (first->m_bytes[0] != last->m_bytes[0]) {
    AppendShifted(tpl, 0, out.get());
    return out;
  }
  // The same key at both ends: the second note takes the first one's place.
  const CPos1* second = NoteAt(tpl, 1);
  // Keys C, D, C at 0, 120 and 240 give the loop D, C at 0 and 120. A template with a single note
  // leaves no note in the loop, which ExtendByLoop treats as nothing to repeat.
  const int64_t back = second ? static_cast<int64_t>(second->m_time) - first->m_time : 0;
  bool after = false;
  for (POSITION p = tpl.GetHeadPosition(); p;) {
    const CPos1* e = tpl.GetNext(p);
    if (after) {
      CPos1* c = AppendCopy(out.get(), *e);
      if (!c) return out;
      c->m_time = ToLong(std::max<int64_t>(c->m_time - back, 0));
    }
    if (e == first) after = true;
  }
  return out;
}

// Gives null for a note without length or a template without notes, and a plain copy when the
// template already covers the length. Otherwise the phrase normally overshoots, and CutAtLength
// trims it.
PosListPtr CPhrasePlacer::ExtendByLoop(const CPosList1& tpl, const CPos1& note) {
  const auto length = static_cast<int64_t>(note.m_duration);
  const CPos1* last = LastNote(tpl);
  if (length == 0 || !last) return nullptr;
  const int64_t end = static_cast<int64_t>(last->m_time) + last->m_duration;
  PosListPtr phrase = NewList();
  if (!phrase || !AppendShifted(tpl, 0, phrase.get()) || end >= length) return phrase;
  PosListPtr loop = GetLoopPart(tpl);
  const CPos1* loopLast = loop ? LastNote(*loop) : nullptr;
  const CPos1* loopFirst = loop ? NoteAt(*loop, 0) : nullptr;
  const int64_t cycle = loopLast ? static_cast<int64_t>(loopLast->m_time) + loopLast->m_duration : 0;
  if (cycle <= 0) return phrase;
  // The added 1 covers the remainder: with length 960, a phrase end of 360 and a cycle of 240, 600
  // / 240 + 1 makes 3 copies.
  const int64_t copies = (length - end) / cycle + 1;
  // Each copy starts at the phrase's end so far (ListEnd). That end follows from the copy just
  // made, so the phrase is never rescanned: the copy's own last marker, else the marker the
  // phrase already had, else the copy's last note.
  const CPos1* loopMarker = LastEndMarker(*loop);
  const bool fixedEnd = !loopMarker && LastEndMarker(*phrase);
  LONG at = 0;
  ListEnd(*phrase, &at);
  for (int64_t i = 0; i < copies; ++i) {
    // Subtracting the loop's first note time makes that note, not the loop's time 0, land on the
    // join.
    const int64_t shift = static_cast<int64_t>(at) - loopFirst->m_time;
    if (!AppendShifted(*loop, shift, phrase.get())) break;
    if (loopMarker)
      at = ToLong(loopMarker->m_time + shift);
    else if (!fixedEnd)
      at = NoteEnd(*loopLast, shift);
  }
  return phrase;
}

PosListPtr CPhrasePlacer::CutAtLength(const CPosList1& list, const CPos1& note) {
  PosListPtr out = NewList();
  if (!out) return out;
  for (POSITION p = list.GetHeadPosition(); p;) {
    const CPos1* e = list.GetNext(p);
    // Stops at the first entry that starts at or after the note's length, so later entries go too
    // and the list has to be in time order. A note that starts earlier keeps its full duration,
    // even past the end.
    if (e->m_time >= static_cast<int64_t>(note.m_duration) || !AppendCopy(out.get(), *e)) break;
  }
  return out;
}

PosListPtr CPhrasePlacer::FitToLength(const CPosList1& tpl, int tplKey, const CPos1& note, int noteKey,
                                      int upperCode, int lowerCode) {
  // Looping and cutting use times counted from 0, so both must come before the placement, which
  // adds the note's start time.
  PosListPtr phrase = ExtendByLoop(tpl, note);
  if (!phrase) return NewList();
  PosListPtr kept = CutAtLength(*phrase, note);
  if (!kept) return kept;
  return CKeyPlacement::PlaceTemplateUnscaled(*kept, tplKey, note, noteKey, upperCode, lowerCode);
}

}  // namespace zep::score
