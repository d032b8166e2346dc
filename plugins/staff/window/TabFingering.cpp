/*
 * Gives each note in a time-ordered list a string and fret, and each other event a mask of
 * strings. FingerList cuts the list into chord and melody segments, which are split again into
 * groups and phrases small enough for one hand position. Positions are tried from a base fret
 * upwards, and a note-by-note placement takes over when none fits. The event masks depend on the
 * strings of the notes, so they are made last. CTabScr wraps this: it folds linked score-only
 * notes into one, runs the fingering and carries the results back to the full list. String count
 * and open pitches must be set first, string 0 being the highest.
 */
#include "plugins/staff/window/TabFingering.h"

#include <algorithm>

namespace zep::staff {

namespace {
constexpr int kPitchBend = 2048;
constexpr int kCentre = 8192;

bool OnStringOnly(int kind) { return kind == 0x10000 || kind == 0x40000 || kind == 0x100000 || kind == 0x200000; }
}  // namespace

// ---------------------------------------------------------------- lists

void CPosList1::InsertByTime(size_t* hint, const CPos1& pos) {
  // The search starts at the hint and passes equal times, so items at one time keep their order of
  // insertion. The hint is left on the new item, which suits input in time order; an earlier item
  // would land at the hint, out of order.
  size_t at = hint ? std::min(*hint, m_items.size()) : 0;
  while (at < m_items.size() && m_items[at].time <= pos.time) ++at;
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), pos);
  if (hint) *hint = at;
}

CTab::CTab() {
  // Standard guitar tuning as MIDI pitches, highest string first. The ten slots beyond it get the
  // lowest pitch.
  static constexpr BYTE kStandard[6] = {64, 59, 55, 50, 45, 40};
  for (int s = 0; s < 16; ++s) m_openPitch[s] = s < 6 ? kStandard[s] : 40;
}

void CTab::SetStringCount(BYTE n) {
  // A count out of range is ignored and the old one stays, so the sixteen-entry arrays cannot be
  // overrun.
  if (n >= 1 && n <= 16) m_stringCount = n;
}

void CTab::SetOpenPitch(BYTE string, int pitch) {
  // Strings beyond the current count are refused, so the count must be set before the pitches.
  if (string < m_stringCount && pitch >= 0 && pitch <= 127) m_openPitch[string] = static_cast<BYTE>(pitch);
}

// 128 lies above every MIDI pitch, so a fret worked out from it is negative.
int CTab::GetOpenPitch(BYTE string) const { return string < m_stringCount ? m_openPitch[string] : 128; }

// ---------------------------------------------------------------- segments

void CTab::FingerList() {
  int highest = 0, lowest = 127;
  for (int s = 0; s < m_stringCount; ++s) {
    highest = std::max<int>(highest, m_openPitch[s]);
    lowest = std::min<int>(lowest, m_openPitch[s]);
  }
  // The widest range one chord group may have, in semitones. Standard tuning gives 64 + 3 - 40 =
  // 27.
  const int span = std::min(highest + 3, 127) - lowest;
  for (size_t start = 0; start < m_items.size();) {
    bool chord = false;
    const size_t end = FindSegmentEnd(start, &chord);
    if (chord) FingerChordSegment(start, end, span);
    else FingerMelodySegment(start, end);
    // Moves on by at least one item, so the loop ends whatever the segment end is.
    start = std::max(end, start + 1);
  }
  AssignEventStrings();
}

// Returns the index just past the segment that begins at start. The first two notes settle its
// kind: overlapping makes a chord, otherwise a melody, and so does a lone note. Other events are
// stepped over and stay in the segment around them.
size_t CTab::FindSegmentEnd(size_t start, bool* chord) const {
  *chord = false;
  size_t i = start;
  while (i < m_items.size() && !m_items[i].IsNote()) ++i;
  if (i >= m_items.size()) return m_items.size();
  int64_t refTime = m_items[i].time, refLength = m_items[i].length;
  size_t previous = i;  // the note before the one looked at
  bool second = true;
  for (size_t j = i + 1; j < m_items.size(); ++j) {
    const CPos1& n = m_items[j];
    if (!n.IsNote()) continue;
    const int64_t end = refTime + refLength, t = n.time, length = n.length;
    // Two notes overlap if the new one starts within the first 5/8 of the reference, or if two
    // thirds of it fit before the reference ends. With a reference from 0 to 480, a start at 300
    // passes the first test; a start at 360 with length 120 passes the second, as 360 + 80 is
    // below 480.
    const bool overlaps = t + (3 * refLength) / 8 <= end || t + (2 * length) / 3 <= end;
    if (second) {
      *chord = overlaps;
      second = false;
    }
    if (*chord && !overlaps) return j;
    // A melody ends before the note that the overlapping one joins: that note opens the chord.
    if (!*chord && overlaps) return previous;
    if (overlaps) {
      // In a chord the note that ends last stays the reference, so a long bass note holds together
      // the shorter ones above it.
      if (end < t + length) {
        refTime = t;
        refLength = length;
      }
    } else {
      refTime = t;
      refLength = length;
    }
    previous = j;
  }
  return m_items.size();
}

void CTab::FingerChordSegment(size_t start, size_t end, int span) {
  const int last = Last();
  std::vector<size_t> group;
  std::vector<Pitch> set;
  int lo = 0, hi = 0;
  // The chord is fingered by distinct pitch, and every note of the group with that pitch takes the
  // same string and fret.
  auto finger = [&] {
    if (group.empty()) return;
    FingerChord(&set);
    for (size_t g : group)
      for (const Pitch& p : set)
        if (p.pitch == m_items[g].pitch) {
          m_items[g].string = static_cast<BYTE>(p.string);
          m_items[g].fret = static_cast<signed char>(p.fret);
        }
    group.clear();
    set.clear();
  };
  auto open = [&](size_t i) {
    group = {i};
    set = {Pitch{m_items[i].pitch}};
    lo = hi = m_items[i].pitch;
  };
  for (size_t i = start; i < end; ++i) {
    CPos1& n = m_items[i];
    if (!n.IsNote()) continue;
    const int p = n.pitch;
    // Notes beyond the strings' reach are placed at once and stay out of the group, where they
    // would spoil its range. Below the last open string the fret is negative.
    if (p < m_openPitch[last]) {
      n.string = static_cast<BYTE>(last);
      n.fret = static_cast<signed char>(p - m_openPitch[last]);
      continue;
    }
    if (p > m_openPitch[0] + 24) {
      n.string = 0;
      n.fret = static_cast<signed char>(std::min(p - m_openPitch[0], 127));
      continue;
    }
    if (group.empty()) {
      open(i);
      continue;
    }
    // The new bounds are provisional: lo and hi take them only if the note joins, not if it closes
    // the group.
    int newLo = lo, newHi = hi;
    bool closes = false;
    if (p > hi) {
      if (p - lo > span) closes = true;
      else newHi = p;
    } else if (p < lo) {
      if (hi - p > span) closes = true;
      else newLo = p;
    }
    // A repeated pitch adds nothing to the set, so it does not count against the number of
    // strings.
    if (!closes && std::none_of(set.begin(), set.end(), [&](const Pitch& q) { return q.pitch == p; })) {
      if (static_cast<int>(set.size()) + 1 > m_stringCount) {
        closes = true;
      } else {
        set.push_back(Pitch{p});
        // FingerChord reads the lowest pitch from the front and the highest from the back, so the
        // set must stay sorted.
        std::sort(set.begin(), set.end(), [](const Pitch& a, const Pitch& b) { return a.pitch < b.pitch; });
      }
    }
    if (closes) {
      finger();
      // The note that did not fit becomes the first of the next group.
      open(i);
      continue;
    }
    lo = newLo;
    hi = newHi;
    group.push_back(i);
  }
  finger();
}

// ---------------------------------------------------------------- chords

void CTab::FingerChord(std::vector<Pitch>* set) const {
  if (set->empty()) return;
  const int last = Last();
  const int n = static_cast<int>(set->size());
  const int lo = set->front().pitch, hi = set->back().pitch, m = n > 1 ? (*set)[1].pitch : lo;
  int width = 3;
  bool rising = false, adjacent = false;
  // A quick test before a position is tried: the lowest pitch must lie at fret b or above on the
  // last string, and the highest within b + 3 on string 0.
  auto window = [&](int b) { return m_openPitch[last] + b <= lo && m_openPitch[0] + b + 3 >= hi; };
  // A fifth, or root, fifth and octave, must lie on neighbouring strings. Pitches 40, 47 and 52 in
  // standard tuning give strings 5, 4 and 3 at frets 0, 2 and 2.
  if (n == 2 && hi - lo == 7) {
    width = 12;
    adjacent = true;
  } else if (n == 2 && hi - lo == 12) {
    width = 12;
    rising = true;
    // An octave is first tried without open strings and with rising frets. Pitches 45 and 57 fail
    // at bases 1 to 3, then base 4 gives string 5 fret 5 and string 3 fret 7.
    for (int b = 1; b <= 20; ++b)
      if (window(b) && TryChordPosition(set, b, true, true, false)) return;
  } else if (n == 3 && m - lo == 7 && hi - lo == 12) {
    width = 12;
    adjacent = true;
  }
  // All bases are tried with one pitch per string before any pitches may share one.
  for (bool distinct : {true, false})
    for (int b = 0; b <= 20; ++b)
      if (window(b) && TryChordPosition(set, b, distinct, rising, adjacent)) return;
  // No position: the strings taken one by one from the lowest, each moved to where the pitch
  // can be played.
  int b = 0;
  while (b <= 23 && !window(b)) ++b;
  int s = last;
  for (int i = 0; i < n; ++i) {
    Pitch& p = (*set)[static_cast<size_t>(i)];
    // The three loops below run in order of rising priority: the last can undo the others, as a
    // pitch below the open string cannot be fretted there.
    if (i > 0 && s > 0) --s;
    while (s > 0 && p.pitch > m_openPitch[s] + b + width) --s;
    while (s > 0 && p.pitch > m_openPitch[s] + 20) --s;
    while (s < last && p.pitch < m_openPitch[s]) ++s;
    p.string = s;
    p.fret = p.pitch - m_openPitch[s];
  }
}

// Takes the pitches from low to high while s only moves towards string 0. Each must fall on frets
// base to base + 3. A failed try leaves values in the set, which the next try or the fallback
// overwrites.
bool CTab::TryChordPosition(std::vector<Pitch>* set, int base, bool distinct, bool rising, bool adjacent) const {
  std::vector<bool> used(m_stringCount, false);
  int s = Last(), previousFret = 0;
  bool first = true;
  for (Pitch& p : *set) {
    while (s >= 0 && (p.pitch - m_openPitch[s] < base || p.pitch - m_openPitch[s] > base + 3)) --s;
    if (s < 0) return false;
    while (s > 0 && p.pitch - m_openPitch[s] > 20) --s;
    const int fret = p.pitch - m_openPitch[s];
    if (rising && (first ? fret < 1 : fret <= previousFret)) return false;
    if (distinct && used[static_cast<size_t>(s)]) return false;
    used[static_cast<size_t>(s)] = true;
    p.string = s;
    p.fret = fret;
    previousFret = fret;
    first = false;
  }
  if (adjacent) {
    const auto firstUsed = std::find(used.begin(), used.end(), true);
    // The reverse search's base() points one past the last used string, so the range covers just
    // the strings from first to last used; an unused one among them fails the position.
    const auto lastUsed = std::find(used.rbegin(), used.rend(), true).base();
    if (std::find(firstUsed, lastUsed, false) != lastUsed) return false;
  }
  return true;
}

// ---------------------------------------------------------------- melodies

void CTab::FingerMelodySegment(size_t start, size_t end) {
  const int q = m_ticksPerQuarter;
  // At 480 ticks per quarter a note under 45 ticks is short, and a new phrase begins when a start
  // comes over 240 ticks after the previous one.
  const int shortLength = (q / 32) * 3, gap = q / 2;
  std::vector<size_t> phrase;
  int lo = 0, hi = 0, previousStart = 0;
  bool bent = false;
  auto finger = [&] {
    if (!phrase.empty()) FingerPhrase(phrase, hi, bent);
    phrase.clear();
    bent = false;
  };
  auto open = [&](size_t i) {
    phrase = {i};
    lo = hi = m_items[i].pitch;
    // A short note is fingered at once as a phrase of its own, leaving the phrase empty for the
    // next note.
    if (m_items[i].length < shortLength) finger();
  };
  for (size_t i = start; i < end; ++i) {
    const CPos1& n = m_items[i];
    // A bend marks only the phrase that is open; one that comes before a phrase starts has no
    // effect on it.
    if (n.kind == kPitchBend) {
      if (!phrase.empty()) bent = true;
      continue;
    }
    if (!n.IsNote()) continue;
    const int p = n.pitch;
    if (phrase.empty()) {
      // The gap runs from start to start, not from the end of the previous note. The range may be
      // 16 semitones: after 60, a 76 still joins and a 77 opens a new phrase.
      open(i);
    } else if (n.time > previousStart + gap || n.length < shortLength || (p > hi && p - lo > 16) ||
               (p < lo && hi - p > 16)) {
      finger();
      open(i);
    } else {
      phrase.push_back(i);
      lo = std::min(lo, p);
      hi = std::max(hi, p);
    }
    previousStart = n.time;
  }
  finger();
}

void CTab::FingerPhrase(const std::vector<size_t>& phrase, int highest, bool bent) {
  std::vector<int> bases;
  // A bent phrase tries the bases from 3 up first, which keeps it off open strings, and falls back
  // on 0 to 2 last.
  if (bent) {
    for (int b = 3; b <= 20; ++b) bases.push_back(b);
    for (int b = 0; b <= 2; ++b) bases.push_back(b);
  } else {
    for (int b = 0; b <= 20; ++b) bases.push_back(b);
  }
  for (int b : bases)
    if (m_openPitch[0] + b + 3 >= highest && TryPhrasePosition(phrase, b)) return;
  // No base holds the whole phrase, so each note is placed alone around the lowest base that
  // reaches the highest pitch, with one fret more at the top. What fits nowhere goes to the last
  // string.
  int b = 0;
  while (b <= 23 && m_openPitch[0] + b + 3 < highest) ++b;
  const int last = Last();
  for (size_t i : phrase) {
    CPos1& n = m_items[i];
    int s = 0;
    while (s <= last - 1) {
      const int fret = n.pitch - m_openPitch[s], from = s == 2 ? b - 1 : b;
      if (fret >= from && fret <= b + 4) break;
      ++s;
    }
    if (s > last - 1) s = last;
    while (s < last && n.pitch < m_openPitch[s]) ++s;
    n.string = static_cast<BYTE>(s);
    n.fret = static_cast<signed char>(n.pitch - m_openPitch[s]);
  }
}

bool CTab::TryPhrasePosition(const std::vector<size_t>& phrase, int base) {
  const int last = Last();
  for (size_t i : phrase) {
    CPos1& n = m_items[i];
    int s = 0;
    for (; s <= last; ++s) {
      // String 2 may go one fret lower to close a gap in standard tuning: at base 5, pitch 59
      // would need fret 9 on string 3 but is fret 4 here. At base 0 that extra fret is -1, and the
      // loop below moves pitch 54 on to string 3 fret 4.
      const int fret = n.pitch - m_openPitch[s], from = s == 2 ? base - 1 : base;
      if (fret >= from && fret <= base + 3) break;
    }
    if (s > last) return false;
    while (s < last && n.pitch < m_openPitch[s]) ++s;
    // Written straight into the list, even if a later note fails; the next try or the fallback in
    // FingerPhrase writes every note of the phrase again.
    n.string = static_cast<BYTE>(s);
    n.fret = static_cast<signed char>(n.pitch - m_openPitch[s]);
  }
  return true;
}

// ---------------------------------------------------------------- the other events

void CTab::AssignEventStrings() {
  // The latest note end so far on each string; a bend uses it to find the strings still sounding.
  // This relies on the items being in time order.
  int64_t endTime[16] = {};
  int bend[16];
  std::fill(std::begin(bend), std::end(bend), kCentre);
  int current = kCentre;
  CPos1* lastBend = nullptr;
  for (CPos1& e : m_items) {
    if (OnStringOnly(e.kind)) {
      e.length = 1;
    } else if (e.IsNote()) {
      const int s = std::min<int>(e.string, 15);
      endTime[s] = std::max(endTime[s], int64_t{e.time} + e.length);
      // A note that starts under a bend already in force adds its string to that earlier event's
      // mask, once per bend value.
      if (current != kCentre && lastBend && bend[s] != current) {
        bend[s] = current;
        lastBend->length |= 1 << s;
      }
    } else if (e.kind == kPitchBend) {
      // Two 7-bit halves, the high one in velocity: 64 * 128 + 0 = 8192, the centre.
      const int value = (e.velocity & 0x7F) * 128 + (e.pitch & 0x7F);
      current = value;
      lastBend = &e;
      int mask = 0;
      for (int s = 0; s < m_stringCount; ++s) {
        if (endTime[s] >= e.time) {
          mask |= 1 << s;
          bend[s] = value;
        }
        // A return to centre also reaches strings that have gone silent but are still bent, so
        // none stays out of tune.
        if (value == kCentre && bend[s] != kCentre) {
          mask |= 1 << s;
          bend[s] = kCentre;
        }
      }
      e.length = mask;
    } else {
      e.length = 0xFFFF;
    }
  }
}

// ---------------------------------------------------------------- score-only chains

bool CTabScr::HeadsChain(const CPos1& p) {
  // Links 0 and 2 count whatever their kind; link 1 counts only with a kind from 1 to 4.
  return p.ScoreOnly() && (p.links[0] != -1 || p.links[2] != -1 || (p.links[1] != -1 && p.linkKind >= 1 && p.linkKind <= 4));
}

// A shared number in any slot joins, 0 included. The note's links then replace the chain's, so a
// later note can follow on: chain {5,-1,-1} takes {5,7,-1}, after which {7,-1,-1} joins as well.
bool CTabScr::JoinsChain(const CPos1& p, int chain[3]) {
  bool joins = false;
  for (int a = 0; a < 3 && !joins; ++a)
    for (int b = 0; b < 3 && !joins; ++b) joins = p.links[a] >= 0 && chain[b] >= 0 && p.links[a] == chain[b];
  if (!joins) return false;
  for (int k = 0; k < 3; ++k)
    if (p.links[k] >= 0) chain[k] = p.links[k];
  return true;
}

bool CTabScr::AssignStrings() {
  // The folding below erases notes and stretches lengths, so the full list is kept to receive the
  // results.
  const std::vector<CPos1> copy = m_items;
  // Each chain of linked score-only notes becomes its head, lasting to the end of its last note.
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (!HeadsChain(m_items[i])) continue;
    int chain[3] = {m_items[i].links[0], m_items[i].links[1], m_items[i].links[2]};
    for (size_t j = i + 1; j < m_items.size();) {
      const CPos1& n = m_items[j];
      if (n.ScoreOnly() && n.scoreBlock == m_items[i].scoreBlock && JoinsChain(n, chain)) {
        // A head at 0 joined by a note at 480 with length 240 becomes 720 long. The joined note is
        // erased, so j already points at the next.
        m_items[i].length = static_cast<int>(std::clamp<int64_t>(int64_t{n.time} + n.length - m_items[i].time, 0, INT32_MAX));
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(j));
      } else {
        ++j;
      }
    }
  }
  FingerList();
  // The results carried to the elements they were made from.
  std::vector<CPos1> result = copy;
  // Both lists run in nearly the same order, so each search starts at the last match and goes back
  // to the beginning only when it finds nothing.
  size_t from = 0;
  for (const CPos1& f : m_items) {
    auto same = [&](const CPos1& c) {
      return f.event ? c.event == f.event : (!c.event && c.scoreBlock == f.scoreBlock && c.item == f.item);
    };
    size_t k = from;
    while (k < result.size() && !same(result[k])) ++k;
    if (k >= result.size()) {
      k = 0;
      while (k < result.size() && !same(result[k])) ++k;
      if (k >= result.size()) continue;
    }
    from = k;
    CPos1& c = result[k];
    c.string = f.string;
    c.fret = f.fret;
    // Only other events take the length, which is now their string mask. Notes keep their own, as
    // a head's was stretched.
    if (c.event && !c.IsNote()) c.length = f.length;
    if (!HeadsChain(c)) continue;
    // The chain shares its head's string, each member at its own fret there.
    std::vector<size_t> members = {k};
    int chain[3] = {c.links[0], c.links[1], c.links[2]};
    for (size_t j = k + 1; j < result.size(); ++j)
      if (result[j].ScoreOnly() && result[j].scoreBlock == c.scoreBlock && JoinsChain(result[j], chain)) members.push_back(j);
    bool negative = false;
    int lowest = 127;
    for (size_t j : members) {
      result[j].string = c.string;
      const int fret = result[j].pitch - GetOpenPitch(c.string);
      result[j].fret = static_cast<signed char>(std::clamp(fret, -128, 127));
      negative |= fret < 0;
      lowest = std::min<int>(lowest, result[j].pitch);
    }
    // A member below the open string moves the whole chain to the first string that reaches its
    // lowest pitch. Pitches 60 and 57 on string 1 give frets 1 and -2, so both go to string 2, at
    // frets 5 and 2. If no string is low enough, the negative frets stay.
    if (!negative) continue;
    for (int s = 0; s < m_stringCount; ++s)
      if (m_openPitch[s] <= lowest) {
        for (size_t j : members) {
          result[j].string = static_cast<BYTE>(s);
          result[j].fret = static_cast<signed char>(result[j].pitch - m_openPitch[s]);
        }
        break;
      }
  }
  m_items = std::move(result);
  return true;
}

}  // namespace zep::staff
