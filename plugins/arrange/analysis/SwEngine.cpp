#include "plugins/arrange/analysis/SwEngine.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <functional>
#include <cstring>

#include "platform/com/Com.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/arrange/chord/ChordTones.h"
#include "plugins/arrange/doc/Editor.h"

namespace {

constexpr double kMajorProfile[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr double kMinorProfile[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
constexpr unsigned kMajorScale = 0xAB5, kMinorScale = 0x5AD;  // bits of the natural scales from the tonic

// A profile less its mean, and the root of its squares' sum.
struct Profile {
  double centred[12];
  double norm;
};
Profile Centre(const double* profile) {
  Profile p{};
  double mean = 0;
  for (int i = 0; i < 12; ++i) mean += profile[i];
  mean /= 12;
  double squares = 0;
  for (int i = 0; i < 12; ++i) {
    p.centred[i] = profile[i] - mean;
    squares += p.centred[i] * p.centred[i];
  }
  p.norm = std::sqrt(squares);
  return p;
}

// How well a histogram fits a key: its correlation with the key's profile. The profile's
// deviations sum to nothing, so the histogram's own mean drops out of each product.
double KeyFit(const long* w, int tonic, bool minor) {
  static const Profile kProfiles[2] = {Centre(kMajorProfile), Centre(kMinorProfile)};
  double mean = 0;
  for (int i = 0; i < 12; ++i) mean += static_cast<double>(w[i]);
  mean /= 12;
  double spread = 0;
  for (int i = 0; i < 12; ++i) spread += (static_cast<double>(w[i]) - mean) * (static_cast<double>(w[i]) - mean);
  spread = std::sqrt(spread);
  const Profile& p = kProfiles[minor ? 1 : 0];
  double num = 0;
  for (int i = 0; i < 12; ++i) num += static_cast<double>(w[(tonic + i) % 12]) * p.centred[i];
  return spread > 0 && p.norm > 0 ? num / (spread * p.norm) : 0;
}

// The best key of a histogram by its fit: 24 candidates, ties to the lower tonic, major first.
std::pair<int, bool> BestKey(const long* w) {
  double best = -2;
  std::pair<int, bool> key{0, false};
  for (int minor = 0; minor < 2; ++minor)
    for (int t = 0; t < 12; ++t) {
      const double c = KeyFit(w, t, minor != 0);
      if (c > best + 1e-9) {
        best = c;
        key = {t, minor != 0};
      }
    }
  return key;
}

// How much better than the key of the whole range a window's own key must fit to count: the
// dominant sevenths of a blues lean each stretch towards the key a fifth below without leaving
// the key.
constexpr double kKeyChangeMargin = 0.1;

unsigned Rotate(unsigned mask, int by) {
  by = ((by % 12) + 12) % 12;
  return ((mask << by) | (mask >> (12 - by))) & 0xFFF;
}

bool IsMajorFamily(int t) { return t <= 7 || t == 28; }
bool IsMinorFamily(int t) { return t >= 8 && t <= 16; }
bool IsSeventh(int t) { return t >= 19 && t <= 29; }

}  // namespace

CString SwChord::RootText() const {
  static const char* const kNames[12] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
  return kNames[((root % 12) + 12) % 12];
}

CString SwChord::TypeText() const { return chord::GetChordTypeName(static_cast<unsigned>(type)); }

CString SwKeyRegion::Tonic() const {
  static const char* const kMajor[12] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
  static const char* const kMinor[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
  return (minor ? kMinor : kMajor)[tonic % 12];
}

CSwChdBox::~CSwChdBox() {
  for (CSwChdRow* r : rows) delete r;
}

CSwEngine::CSwEngine(CEditor* editor, SW_INFO* info) : m_editor(editor), m_info(info) {}

CSwEngine::~CSwEngine() { ClearResults(); }

void CSwEngine::ClearResults() {
  for (POSITION p = m_scenes.GetHeadPosition(); p;) delete m_scenes.GetNext(p);
  for (POSITION p = m_boxes.GetHeadPosition(); p;) delete m_boxes.GetNext(p);
  m_scenes.RemoveAll();
  m_boxes.RemoveAll();
  m_selected.RemoveAll();
  m_keys.clear();
  m_measures.clear();
  m_weighed = false;
}

int CSwEngine::CheckEditorNG() { return m_editor && m_info ? 0 : 1; }

int CSwEngine::DoReadBlockData() {
  m_notes.clear();
  m_conductorKeys.clear();
  ClearResults();
  m_startMeasure = m_endMeasure = 0;
  if (!m_editor) return 0;
  for (POSITION p = m_editor->GetHeadSelBlockPos(); p;) {
    const _SEL_BLOCK_INFO sel = m_editor->GetNextSelBlock(p);
    const auto trk = reinterpret_cast<unsigned long>(sel.track), blk = reinterpret_cast<unsigned long>(sel.block);
    _MPBLOCKINFO b{};
    if (!m_editor->GetBlk(trk, blk, &b)) continue;
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    unsigned long ev = 0, next = 0;
    tagMPEVENT e{};
    if (!m_editor->GetFirstEvnt(trk, blk, &ev, &e, &next, 0x3F0FFF)) continue;
    while (ev) {
      if (e.kind == MPEVENT_NOTE && e.bytes[1] > 0)
        m_notes.push_back({b.start + e.time, b.start + e.time + std::max<DWORD>(e.duration, 1), e.bytes[0]});
      if (e.kind & 0x3F0000) CoTaskMemFree(e.data);
      if (!next || !m_editor->GetNextEvnt(trk, blk, &ev, &e, &next, 0x3F0FFF)) break;
    }
  }
  std::stable_sort(m_notes.begin(), m_notes.end(), [](const SwNote& a, const SwNote& b) { return a.start < b.start; });
  m_longest = 0;
  for (const SwNote& n : m_notes) m_longest = std::max(m_longest, n.end - n.start);
  if (m_notes.empty()) return 0;
  int64_t last = 0;
  for (const SwNote& n : m_notes) last = std::max(last, n.end);
  _EDT_MEAS first{}, end{};
  m_editor->TimeToMeas(m_notes.front().start, first);
  m_editor->TimeToMeas(last - 1, end);
  m_startMeasure = static_cast<unsigned>(first.measure);
  m_endMeasure = static_cast<unsigned>(end.measure);
  // The conductor's key signatures, for a run that follows them.
  const auto ctrk = reinterpret_cast<unsigned long>(m_editor->m_markerTrack);
  const auto cblk = reinterpret_cast<unsigned long>(m_editor->m_markerBlock);
  unsigned long ev = 0, next = 0;
  tagMPEVENT e{};
  if (ctrk && cblk && m_editor->GetFirstEvnt(ctrk, cblk, &ev, &e, &next, 0x3F0000)) {
    while (ev) {
      if (e.kind == MPEVENT_META && e.length >= 3 && e.data && e.data[0] == 0x59) {
        const int sf = static_cast<signed char>(e.data[1]);
        const bool minor = e.data[2] != 0;
        _EDT_MEAS m{};
        m_editor->TimeToMeas(e.time, m);
        m_conductorKeys.push_back({m.measure, 0, (((sf * 7) + (minor ? 9 : 0)) % 12 + 12) % 12, minor});
      }
      if (e.kind & 0x3F0000) CoTaskMemFree(e.data);
      if (!next || !m_editor->GetNextEvnt(ctrk, cblk, &ev, &e, &next, 0x3F0000)) break;
    }
  }
  // The measures of the range, their start and length.
  for (unsigned m = m_startMeasure; m <= m_endMeasure; ++m) {
    _EDT_MEASINFO info{};
    m_editor->GetMeasInfo(static_cast<int>(m), info);
    Measure ms;
    ms.start = info.start;
    ms.length = info.length ? info.length : 3840;
    m_measures.push_back(ms);
  }
  return 1;
}

int CSwEngine::CheckScoreNG() { return m_notes.empty() || m_measures.empty() ? 1 : 0; }

// Duration-weighted pitch classes of [from, to); a note struck on a measure's first beat counts twice.
void CSwEngine::Weigh(int64_t from, int64_t to, long* out) const {
  // The notes lie in order of their starts: only those from the longest note's length before
  // `from` up to `to` can sound inside.
  auto byStart = [](const SwNote& n, int64_t t) { return n.start < t; };
  auto first = std::lower_bound(m_notes.begin(), m_notes.end(), from - m_longest, byStart);
  auto last = std::lower_bound(first, m_notes.end(), to, byStart);
  for (auto n = first; n != last; ++n) {
    const int64_t a = std::max(from, n->start), b = std::min(to, n->end);
    if (a >= b) continue;
    long w = static_cast<long>(b - a);
    // A note on a measure's first beat counts twice.
    const auto m = std::lower_bound(m_measures.begin(), m_measures.end(), n->start,
                                    [](const Measure& x, int64_t t) { return x.start < t; });
    if (m != m_measures.end() && m->start == n->start) w *= 2;
    out[n->pitch % 12] += w;
  }
}

void CSwEngine::WeighMeasures() {
  if (m_weighed) return;
  m_weighed = true;
  for (Measure& m : m_measures) {
    Weigh(m.start, m.start + m.length / 2, m.halves[0]);
    Weigh(m.start + m.length / 2, m.start + m.length, m.halves[1]);
  }
}

void CSwEngine::DoKeySignatureRead() {}

void CSwEngine::DoKeySSA() {
  m_keys.clear();
  if (m_measures.empty()) return;
  const int first = static_cast<int>(m_startMeasure), last = static_cast<int>(m_endMeasure);
  if (m_info && m_info->keyFromConductor == 1 && !m_conductorKeys.empty()) {
    // The key in force at the range's start, then each signature inside the range.
    SwKeyRegion current = m_conductorKeys.front();
    for (const SwKeyRegion& k : m_conductorKeys)
      if (k.startMeasure <= first) current = k;
    current.startMeasure = first;
    for (const SwKeyRegion& k : m_conductorKeys) {
      if (k.startMeasure <= first || k.startMeasure > last) continue;
      current.endMeasure = k.startMeasure - 1;
      m_keys.push_back(current);
      current = k;
    }
    current.endMeasure = last;
    m_keys.push_back(current);
    return;
  }
  // The best key of each four-measure window, unless the key of the whole range fits it about
  // as well; a change holds only when two windows agree. A window's weights are its measures'
  // together: the measures follow one another.
  WeighMeasures();
  auto weigh = [&](size_t i, size_t j, long* w) {
    for (size_t k = i; k < j; ++k)
      for (int c = 0; c < 12; ++c) w[c] += m_measures[k].halves[0][c] + m_measures[k].halves[1][c];
  };
  long all[12] = {};
  weigh(0, m_measures.size(), all);
  const std::pair<int, bool> whole = BestKey(all);
  std::vector<std::pair<int, bool>> windows;
  for (int m = first; m <= last; ++m) {
    long w[12] = {};
    const size_t i = static_cast<size_t>(m - first);
    weigh(i, std::min(m_measures.size(), i + 4), w);
    const std::pair<int, bool> own = BestKey(w);
    const bool apart = KeyFit(w, own.first, own.second) > KeyFit(w, whole.first, whole.second) + kKeyChangeMargin;
    windows.push_back(apart ? own : whole);
  }
  std::pair<int, bool> key = windows[0];
  int start = first;
  for (size_t i = 1; i < windows.size(); ++i) {
    if (windows[i] == key || i + 1 >= windows.size() || windows[i + 1] != windows[i]) continue;
    m_keys.push_back({start, first + static_cast<int>(i) - 1, key.first, key.second});
    key = windows[i];
    start = first + static_cast<int>(i);
  }
  m_keys.push_back({start, last, key.first, key.second});
}

int CSwEngine::CheckKeyNG() { return m_keys.empty() ? 1 : 0; }

const SwKeyRegion* CSwEngine::KeyAt(int measure) const {
  for (const SwKeyRegion& k : m_keys)
    if (k.startMeasure <= measure && measure <= k.endMeasure) return &k;
  return m_keys.empty() ? nullptr : &m_keys.back();
}

void CSwEngine::DoSceneSSA() {
  for (POSITION p = m_scenes.GetHeadPosition(); p;) delete m_scenes.GetNext(p);
  m_scenes.RemoveAll();
  if (m_measures.empty()) return;
  // The onsets of each phrase, relative to its start, to find repeats: sorted, each once.
  using Onsets = std::vector<std::pair<int64_t, int>>;
  std::vector<Onsets> onsets;
  std::vector<CSwScene*> scenes;
  int nextVariation = 0;
  for (size_t i = 0; i < m_measures.size(); i += 4) {
    auto* s = new CSwScene;
    s->startMeasure = static_cast<int>(m_startMeasure + i);
    s->measures = static_cast<int>(std::min<size_t>(4, m_measures.size() - i));
    const int64_t from = m_measures[i].start;
    const int64_t to = m_measures[i + static_cast<size_t>(s->measures) - 1].start + m_measures[i + static_cast<size_t>(s->measures) - 1].length;
    Onsets mine;
    auto byStart = [](const SwNote& n, int64_t t) { return n.start < t; };
    for (auto n = std::lower_bound(m_notes.begin(), m_notes.end(), from, byStart); n != m_notes.end() && n->start < to; ++n)
      mine.push_back({n->start - from, n->pitch});
    std::sort(mine.begin(), mine.end());
    mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
    for (size_t k = 0; k < onsets.size(); ++k) {
      const size_t most = std::max(mine.size(), onsets[k].size());
      // Fewer onsets than three quarters of the other's cannot be alike enough.
      if (!most || std::min(mine.size(), onsets[k].size()) * 4 < most * 3) continue;
      size_t alike = 0;
      for (auto x = mine.begin(), y = onsets[k].begin(); x != mine.end() && y != onsets[k].end();) {
        if (*x < *y) {
          ++x;
        } else if (*y < *x) {
          ++y;
        } else {
          ++alike;
          ++x;
          ++y;
        }
      }
      if (alike * 4 >= most * 3) {
        s->repeatOf = static_cast<int>(k);
        s->variation = scenes[k]->variation;
        break;
      }
    }
    if (s->repeatOf < 0) {
      s->variation = nextVariation;
      nextVariation ^= 1;
    }
    onsets.push_back(std::move(mine));
    scenes.push_back(s);
  }
  for (size_t i = 0; i < scenes.size(); ++i) {
    scenes[i]->fill = i + 1 < scenes.size();
    m_scenes.AddTail(scenes[i]);
  }
}

int CSwEngine::CheckSceneNG() { return m_scenes.IsEmpty() ? 1 : 0; }

// Every root and type scored: chord tones for, other tones against, chord tones the melody
// leaves out a little against, each tone beyond a triad a little against, a chord all of
// whose tones lie in the key a bonus, and a quarter of its root's weight.
std::vector<SwChord> CSwEngine::Rank(const long* w, const SwKeyRegion* key, size_t keep) const {
  // Each type's tones as semitones above the root, found once.
  struct Tones {
    unsigned rotated[12];  // the tones on each root
    int count;
    int offsets[12];
  };
  static const std::vector<Tones> kTypes = [] {
    std::vector<Tones> types(35);
    for (int type = 0; type < 35; ++type) {
      Tones& t = types[static_cast<size_t>(type)];
      const unsigned mask = chord::ChordToneMask(type);
      t.count = 0;
      for (int k = 0; k < 12; ++k) {
        if ((mask >> k) & 1) t.offsets[t.count++] = k;
        t.rotated[k] = Rotate(mask, k);
      }
    }
    return types;
  }();
  long total = 0, twice[24];
  for (int i = 0; i < 12; ++i) {
    total += w[i];
    twice[i] = twice[i + 12] = w[i];
  }
  const unsigned scale = key ? Rotate(key->minor ? kMinorScale : kMajorScale, key->tonic) : 0;
  const long missingCost = total / 6 + 1, toneCost = total / 12 + 1, diatonic = total / 8 + 1;
  long rootBonus[12];
  for (int root = 0; root < 12; ++root) rootBonus[root] = w[root] / 4 - total;
  // The best in the order a stable sort by falling score gives: a later candidate passes only
  // those it beats.
  std::vector<SwChord> best;
  best.reserve(keep + 1);
  long worst = std::numeric_limits<long>::min();
  // What any chord of n tones can reach at most: its tones the n heaviest pitch classes, the
  // fewest of them silent, the best root bonus and the key's bonus.
  long sorted[12];
  std::copy(w, w + 12, sorted);
  std::sort(sorted, sorted + 12, std::greater<long>());
  long heaviest[13] = {};
  int sounding = 0;
  for (int i = 0; i < 12; ++i) {
    heaviest[i + 1] = heaviest[i] + sorted[i];
    if (sorted[i]) ++sounding;
  }
  const long bestRoot = *std::max_element(rootBonus, rootBonus + 12) + (scale ? diatonic : 0);
  for (int type = 0; type < 35; ++type) {
    const Tones& tones = kTypes[static_cast<size_t>(type)];
    const int count = tones.count;
    // Each tone beyond a triad costs a little: a larger chord must earn its tones.
    const long sizeCost = count > 3 ? (count - 3) * toneCost : 0;
    const long bound = 2 * heaviest[count] + bestRoot - std::max(0, count - sounding) * missingCost - sizeCost;
    if (bound <= worst) continue;
    // Chord tones count for, the others against: twice the tones' weight less the whole, on all
    // twelve roots at once.
    long inside[12] = {}, missing[12] = {};
    for (int i = 0; i < count; ++i) {
      const long* from = twice + tones.offsets[i];
      for (int root = 0; root < 12; ++root) {
        inside[root] += from[root];
        missing[root] += from[root] == 0;
      }
    }
    for (int root = 0; root < 12; ++root) {
      // Of two chords of one set of tones (Cm7 and Eb6) the one whose root sounds most wins.
      long score = 2 * inside[root] + rootBonus[root] - missing[root] * missingCost - sizeCost;
      if (count && scale && (tones.rotated[root] & ~scale) == 0) score += diatonic;
      if (score <= worst) continue;
      auto at = std::find_if(best.begin(), best.end(), [&](const SwChord& c) { return score > c.score; });
      best.insert(at, {root, type, score});
      if (best.size() > keep) best.pop_back();
      if (best.size() == keep) worst = best.back().score;
    }
  }
  return best;
}

void CSwEngine::DoChdRhythmNoteDetect() {
  WeighMeasures();
  for (size_t i = 0; i < m_measures.size(); ++i) {
    Measure& m = m_measures[i];
    const SwKeyRegion* key = KeyAt(static_cast<int>(m_startMeasure + i));
    const long* a = m.halves[0];
    const long* b = m.halves[1];
    long whole[12];
    for (int c = 0; c < 12; ++c) whole[c] = a[c] + b[c];
    m.whole = Rank(whole, key);
    // Two chords only when they differ and fit clearly better than one: the halves' best
    // decide, and only a measure that splits needs their other candidates.
    m.first = Rank(a, key, 1);
    m.second = Rank(b, key, 1);
    const long pair = m.first[0].score + m.second[0].score;
    m.split = (m.first[0].root != m.second[0].root || m.first[0].type != m.second[0].type) &&
              pair > m.whole[0].score + std::abs(m.whole[0].score) / 8 + 1;
    if (m.split) {
      m.first = Rank(a, key);
      m.second = Rank(b, key);
    }
  }
}

int CSwEngine::CheckRhythmNoteNG() { return m_measures.empty() ? 1 : 0; }

void CSwEngine::DoChdDetect() {
  for (POSITION p = m_boxes.GetHeadPosition(); p;) delete m_boxes.GetNext(p);
  m_boxes.RemoveAll();
  // Boxes of 1, 2 and 4 measures along the scenes; row k takes each slot's k-th candidate.
  for (POSITION p = m_scenes.GetHeadPosition(); p;) {
    const auto* s = static_cast<CSwScene*>(m_scenes.GetNext(p));
    for (int size : {1, 2, 4}) {
      for (int at = 0; at + size <= s->measures; at += size) {
        auto* box = new CSwChdBox;
        box->measures = size;
        box->start.Set(s->startMeasure + at, 1);
        box->length.Set(size, 1);
        for (int k = 0; k < 4; ++k) {
          auto* row = new CSwChdRow;
          for (int m = 0; m < size; ++m) {
            const Measure& ms = m_measures[static_cast<size_t>(s->startMeasure - static_cast<int>(m_startMeasure) + at + m)];
            if (ms.split) {
              row->chords.push_back(ms.first[static_cast<size_t>(k)]);
              row->chords.push_back(ms.second[static_cast<size_t>(k)]);
            } else {
              row->chords.push_back(ms.whole[static_cast<size_t>(k)]);
            }
          }
          for (const SwChord& c : row->chords) row->score += c.score;
          box->rows.push_back(row);
        }
        m_boxes.AddTail(box);
      }
    }
  }
}

int CSwEngine::CheckChdDetectNG() { return m_boxes.IsEmpty() ? 1 : 0; }

bool CSwEngine::RowFits(const CSwChdRow& row) const {
  const DWORD c = m_info ? m_info->characteristic : 0;
  for (const SwChord& ch : row.chords) {
    const int t = ch.type;
    switch (c) {
      case 1: if (!IsMajorFamily(t)) return false; break;
      case 2: {
        const SwKeyRegion* k = m_keys.empty() ? nullptr : &m_keys.front();
        const int degree = k ? ((ch.root - k->tonic) % 12 + 12) % 12 : 0;
        if (degree != 0 && degree != 5 && degree != 7) return false;
        break;
      }
      case 3: if (!IsMinorFamily(t)) return false; break;
      case 4: if (t != 13) return false; break;
      case 5: if (t != 4 && t != 5 && t != 6 && t != 12 && t != 13 && t != 16 && t != 22) return false; break;
      case 6: if (!IsSeventh(t)) return false; break;
      case 7: if (t != 22) return false; break;
      default: break;
    }
  }
  return true;
}

void CSwEngine::DoAutoAssign() {
  m_selected.RemoveAll();
  // A four-measure box covers its phrase when its best row scores at least its one-measure
  // boxes together; otherwise the one-measure boxes do.
  std::vector<CSwChdBox*> ones, fours;
  for (POSITION p = m_boxes.GetHeadPosition(); p;) {
    auto* b = static_cast<CSwChdBox*>(m_boxes.GetNext(p));
    if (b->measures == 1) ones.push_back(b);
    if (b->measures == 4) fours.push_back(b);
  }
  auto choose = [this](CSwChdBox* b) {
    b->chosen = 0;
    for (size_t r = 0; r < b->rows.size(); ++r)
      if (RowFits(*b->rows[r])) {
        b->chosen = static_cast<int>(r);
        break;
      }
    m_selected.AddTail(b);
  };
  // By measure of the range: the four-measure box covering it, and the one-measure boxes' best
  // rows together over each four-measure box.
  const int base = static_cast<int>(m_startMeasure);
  const size_t span = m_measures.size();
  auto slot = [&](int measure) { return static_cast<size_t>(measure - base); };
  std::vector<CSwChdBox*> coverAt(span, nullptr);
  std::vector<long> together(fours.size(), 0);
  std::vector<size_t> fourOf(span, 0);
  std::vector<bool> taken(fours.size(), false);
  for (size_t f = 0; f < fours.size(); ++f) {
    const int top = fours[f]->start.GetNumerator();
    for (int m = top; m < top + 4; ++m) {
      if (m < base || slot(m) >= span) continue;
      coverAt[slot(m)] = fours[f];
      fourOf[slot(m)] = f;
    }
  }
  // The four-measure boxes lie apart, one to a phrase.
  for (CSwChdBox* o : ones) {
    const int m = o->start.GetNumerator();
    if (m >= base && slot(m) < span && coverAt[slot(m)]) together[fourOf[slot(m)]] += o->rows[0]->score;
  }
  for (CSwChdBox* one : ones) {
    const int m = one->start.GetNumerator();
    const bool inRange = m >= base && slot(m) < span;
    if (CSwChdBox* cover = inRange ? coverAt[slot(m)] : nullptr) {
      const size_t f = fourOf[slot(m)];
      if (cover->rows[0]->score >= together[f]) {
        if (!taken[f]) {
          taken[f] = true;
          choose(cover);
        }
        continue;
      }
    }
    choose(one);
  }
}

std::vector<std::vector<SwChord>> CSwEngine::ChosenChords() const {
  std::vector<std::vector<SwChord>> out;
  for (POSITION p = m_selected.GetHeadPosition(); p;) {
    const auto* b = static_cast<const CSwChdBox*>(m_selected.GetNext(p));
    const CSwChdRow& row = *b->rows[static_cast<size_t>(b->chosen)];
    size_t c = 0;
    for (int m = 0; m < b->measures; ++m) {
      const Measure& ms = m_measures[static_cast<size_t>(b->start.GetNumerator() - static_cast<int>(m_startMeasure) + m)];
      const size_t n = ms.split ? 2 : 1;
      out.emplace_back(row.chords.begin() + static_cast<long>(c), row.chords.begin() + static_cast<long>(c + n));
      c += n;
    }
  }
  return out;
}

int CSwEngine::GetCurChdBoxList(CObList** out) {
  if (!out || m_boxes.IsEmpty()) return 0;
  *out = &m_boxes;
  return 1;
}

int CSwEngine::GetSelectBoxPtrList(CObList** out) {
  if (!out || m_selected.IsEmpty()) return 0;
  *out = &m_selected;
  return 1;
}

int CSwEngine::GetScenePtrList(CObList** out) {
  if (!out || m_scenes.IsEmpty()) return 0;
  *out = &m_scenes;
  return 1;
}
