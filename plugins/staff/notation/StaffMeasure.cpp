#include "plugins/staff/notation/StaffMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <forward_list>
#include <iterator>
#include <limits>
#include <mutex>
#include <new>
#include <numeric>

#include "framework/doc/Lists.h"
#include "framework/view/EditCmd.h"
#include "platform/com/Com.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffFont.h"
#include "plugins/staff/plugin/StaffDoc.h"
#include "plugins/staff/plugin/StaffSetting.h"

namespace {

// Step/accidental by key signature index and pitch class.
const NoteName kNoteNames[15][12] = {
    {{0, 0}, {1, 2}, {2, 5}, {2, 2}, {3, 2}, {3, 0}, {4, 2}, {4, 0}, {5, 2}, {6, 5}, {6, 2}, {7, 2}},
    {{0, 0}, {1, 2}, {1, 0}, {2, 2}, {3, 2}, {3, 0}, {4, 2}, {4, 0}, {5, 2}, {6, 5}, {6, 2}, {7, 2}},
    {{0, 0}, {1, 2}, {1, 0}, {2, 2}, {3, 2}, {3, 0}, {4, 2}, {4, 0}, {5, 2}, {5, 0}, {6, 2}, {7, 2}},
    {{0, 0}, {1, 2}, {1, 0}, {2, 2}, {2, 0}, {3, 0}, {4, 2}, {4, 0}, {5, 2}, {5, 0}, {6, 2}, {7, 2}},
    {{0, 0}, {1, 2}, {1, 0}, {2, 2}, {2, 0}, {3, 0}, {4, 2}, {4, 0}, {5, 2}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {1, 2}, {1, 0}, {2, 2}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 2}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {2, 2}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 2}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {2, 2}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {6, 2}, {6, 0}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {6, 0}},
    {{-1, 1}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {6, 0}},
    {{-1, 1}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 1}, {3, 4}, {4, 1}, {5, 0}, {5, 1}, {6, 0}},
    {{-1, 1}, {0, 1}, {0, 4}, {1, 1}, {2, 0}, {2, 1}, {3, 1}, {3, 4}, {4, 1}, {5, 0}, {5, 1}, {6, 0}},
    {{-1, 1}, {0, 1}, {0, 4}, {1, 1}, {2, 0}, {2, 1}, {3, 1}, {3, 4}, {4, 1}, {4, 4}, {5, 1}, {6, 0}},
};

// Letters as bits (C 1 .. B 64) in the order sharps and flats are added.
constexpr BYTE kSharpOrder[7] = {8, 1, 16, 2, 32, 4, 64};
constexpr BYTE kFlatOrder[7] = {64, 4, 32, 2, 16, 1, 8};

// The event filter of a measure's walk: every kind, with attachments.
constexpr DWORD kEventFilter = 0x203F0FFF;

// Staff kinds.
constexpr BYTE kNormal = 0, kByChannel = 1, kPercussion = 2, kTablature = 3, kThreeStaves = 4;

int Clamp127(int k) { return std::clamp(k, 0, 127); }

// How many sub-records of one score item are read at most: the score data keeps a handful.
constexpr int kMostItemNotes = 1024;

// The staff position of keys 0-127 at every key signature before the clef's shift (7 steps an
// octave from C of octave 0), made when the module loads.
struct KeyPositions {
  int position[15][128];
};
const KeyPositions kKeyPositions = [] {
  KeyPositions t{};
  for (int sig = 0; sig < 15; ++sig)
    for (int k = 0; k < 128; ++k) t.position[sig][k] = (k / 12) * 7 + NoteNameAt(sig, k % 12).step;
  return t;
}();

}  // namespace

void AssignStave(const CStaffSetting& s, BYTE placement, DWORD channel, int key, BYTE* home, BYTE* stave) {
  const BYTE kind = s.m_byte0;
  *home = *stave = 0;
  if (kind == kNormal && s.m_byte1) {
    *home = key < s.m_byte8 ? 1 : 0;
    if (placement >= 1 && placement <= 3) *home = placement == 1 ? 0 : 1;
    *stave = *home;
  } else if (kind == kByChannel) {
    *home = channel == s.m_group1[1] ? 1 : 0;
    // A placed note is drawn on the stave it names and stays with its channel's voices.
    *stave = placement == 0 ? *home : placement == 1 ? 0 : 1;
  } else if (kind == kThreeStaves) {
    *home = channel == s.m_group1[0] ? 0 : channel == s.m_group1[1] ? 1 : 2;
    *stave = placement == 0 ? *home : static_cast<BYTE>(placement - 1);
  }
}

namespace {

// The clef's shift of a staff position on its stave.
int ClefStepOffset(int stave, WORD clefs) {
  static const int kShift[3][4] = {{0, 12, 6, 8}, {-12, 0, -6, -4}, {-24, -12, -18, -16}};
  const int clef = (clefs >> (4 * stave)) & 0x0F;
  return stave >= 0 && stave <= 2 && clef <= 3 ? kShift[stave][clef] : 0;
}

// The channels a staff kind shows, in stave (string) order.
int StaveChannels(const CStaffSetting& s, const BYTE** channels) {
  *channels = s.m_group1;
  switch (s.m_byte0) {
    case kByChannel: return 2;
    case kThreeStaves: return 3;
    case kTablature: return 6;
    default: return 0;
  }
}

}  // namespace

bool StaveHidden(int stave, WORD hidden) { return ((hidden >> (4 * stave)) & 0x0F) != 0; }

NoteName NoteNameAt(int keySig, int pitchClass) {
  if (keySig < 0 || keySig > 14) keySig = 7;
  return kNoteNames[keySig][((pitchClass % 12) + 12) % 12];
}

BYTE KeySignatureLetters(int keySig) {
  BYTE letters = 0;
  if (keySig >= 8 && keySig <= 14)
    for (int i = 0; i < keySig - 7; ++i) letters |= kSharpOrder[i];
  if (keySig >= 0 && keySig <= 6)
    for (int i = 0; i < 7 - keySig; ++i) letters |= kFlatOrder[i];
  return letters;
}

int KeySignatureAlteration(int keySig, int letter) {
  if (!(KeySignatureLetters(keySig) & (1 << letter))) return 0;
  return keySig > 7 ? 1 : -1;
}

namespace {
// The blocks of dropped measures the thread keeps, given back to the heap when it ends, and the
// room of one dropped measure's working list, which the next measure's build takes. Built with
// AddressSanitizer, every measure has a block and a list of its own, so that a use after delete
// is seen.
struct SpareMeasures {
  static constexpr int kMost = 8;
  void* block[kMost] = {};
  int count = 0;
  std::vector<CSymHead*> work;
  // Ended: a measure dropped later on the thread goes straight back to the heap.
  bool ended = false;
  ~SpareMeasures() {
    while (count > 0) ::operator delete(block[--count]);
    ended = true;
  }
};
thread_local SpareMeasures t_spareMeasures;
}  // namespace

void* CStaffMeasure::operator new(size_t size) {
#ifndef ZEP_POOL_TO_HEAP
  SpareMeasures& spare = t_spareMeasures;
  if (size == sizeof(CStaffMeasure) && spare.count > 0) return spare.block[--spare.count];
#endif
  return ::operator new(size);
}

void CStaffMeasure::operator delete(void* p, size_t size) noexcept {
#ifndef ZEP_POOL_TO_HEAP
  SpareMeasures& spare = t_spareMeasures;
  if (p && size == sizeof(CStaffMeasure) && !spare.ended && spare.count < SpareMeasures::kMost) {
    spare.block[spare.count++] = p;
    return;
  }
#endif
  ::operator delete(p);
}

CStaffMeasure::CStaffMeasure() = default;

CStaffMeasure::~CStaffMeasure() {
  for (CSymHead* h : m_owned) delete h;
  for (CSymRest* r : m_tripletRests) delete r;
#ifndef ZEP_POOL_TO_HEAP
  SpareMeasures& spare = t_spareMeasures;
  if (!spare.ended && spare.work.capacity() == 0) {
    m_work.clear();
    spare.work.swap(m_work);
  }
#endif
}

void CStaffMeasure::ClearWork() {
  for (CSymHead* h : m_owned) delete h;
  m_owned.clear();
  m_heads.Clear();
  m_work.clear();
  for (auto& list : m_graces) list.clear();
}

// ---------------------------------------------------------------- tables

namespace {
// The step tables a thread took last: every measure of a line has the same time base.
thread_local const StaffGridSteps* t_lastSteps = nullptr;

// The step tables of a time base, made on the first measure that asks for them and kept while the
// module stays loaded: measures point at them, on whichever thread they end. The list is the
// module's own object, so unloading the module frees it.
[[gnu::noinline]] const StaffGridSteps& FindSteps(int tpq) {
  const StaffGridSteps*& last = t_lastSteps;
  static std::mutex lock;
  static std::forward_list<StaffGridSteps> tables;
  std::forward_list<StaffGridSteps>* made = &tables;
  std::lock_guard<std::mutex> guard(lock);
  for (const StaffGridSteps& s : *made)
    if (s.tpq == tpq) return *(last = &s);
  StaffGridSteps& s = made->emplace_front();
  const int t = tpq;
  int dotted = 6 * t, triplet = (t / 3) * 8;
  for (int q = 1; q <= 7; ++q) {
    s.plain[q] = 4 * t / (1 << (q - 1));
    s.dotted[q] = dotted;
    s.triplet[q] = triplet;
    dotted /= 2;
    triplet /= 2;
  }
  for (int n = 4; n <= 7; ++n)
    for (int k = 0; k < 7; ++k) s.tuplet4to7[n - 4][k] = (t / 4) * (1 << (6 - k)) / n;
  for (int n = 8; n <= 15; ++n)
    for (int k = 0; k < 7; ++k) s.tuplet8to15[n - 8][k] = (t / 2) * (1 << (6 - k)) / n;
  s.tpq = tpq;
  return *(last = &s);
}

const StaffGridSteps& StepsFor(int tpq) {
  const StaffGridSteps* last = t_lastSteps;
  return last && last->tpq == tpq ? *last : FindSteps(tpq);
}
}  // namespace

void CStaffMeasure::MakeGridTables() {
  const StaffGridSteps& steps = StepsFor(m_tpq);
  std::memcpy(m_plain, steps.plain, sizeof m_plain);
  std::memcpy(m_dotted, steps.dotted, sizeof m_dotted);
  std::memcpy(m_triplet, steps.triplet, sizeof m_triplet);
  std::memcpy(m_triplet2, steps.triplet, sizeof m_triplet2);
  m_tuplet4to7 = steps.tuplet4to7;
  m_tuplet8to15 = steps.tuplet8to15;
  // The value an exact search found last stays while its table says it still (the tables change
  // only here).
  const ExactHit& last = m_lastExact;
  if (last.level >= 0 && (last.variant == 0 ? m_plain : m_dotted)[last.level + 1] != last.length) m_lastExact = ExactHit{};
}

namespace {
// A measure's metric levels and beam spans, by what they are made from: its meter, grid and time
// base.
struct BeatLevels {
  int measureLength = -1, beatLength = 0, grid = 0, tpq = 0;
  BYTE numerator = 0, exponent = 0;
  unsigned levels[9] = {};
  int count = 0;
  int beamSpan[4] = {};
};
// The levels a thread made last: the measures of a line mostly share their meter and grid.
thread_local BeatLevels t_lastLevels;

// Makes `l` afresh for a meter, grid and time base.
[[gnu::noinline]] void MakeLevels(BeatLevels& l, int m, int b, int g, int tpq, BYTE numerator, BYTE e) {
  l = BeatLevels{m, b, g, tpq, numerator, e};
  const int half = 2 * tpq, quarter = tpq;
  int n = 0;
  auto fill = [&](unsigned v, int from) {
    n = from;
    do {
      l.levels[n++] = v;
      v /= 2;
    } while (static_cast<int>(v) > g && n < 9);
  };
  auto span = [&](int one, int two, int more) {
    l.beamSpan[0] = one;
    l.beamSpan[1] = two;
    l.beamSpan[2] = l.beamSpan[3] = more;
  };
  switch (l.numerator) {
    case 2: fill(m / 2, 0); span(m / 2, m / 2, m / 2); break;
    case 3: fill(m / 3, 0); span(e > 2 ? m : m / 3, m / 3, m / 3); break;
    case 4: fill(m / 2, 0); span(e <= 2 ? half : quarter, quarter, m / 4); break;
    case 6:
      l.levels[0] = m / 2;
      l.levels[1] = m / 6;
      fill(m / 12, 2);
      span(e <= 1 ? m / 6 : m / 2, e <= 2 ? m / 6 : m / 2, m / 6);
      break;
    case 9:
      l.levels[0] = m / 3;
      l.levels[1] = m / 9;
      fill(m / 18, 2);
      span(e <= 1 ? m / 9 : m / 3, e <= 2 ? m / 9 : m / 3, m / 9);
      break;
    case 12:
      l.levels[0] = m / 2;
      l.levels[1] = m / 4;
      l.levels[2] = m / 12;
      fill(m / 24, 3);
      span(e <= 1 ? m / 12 : m / 4, e <= 2 ? m / 12 : m / 4, m / 12);
      break;
    default: fill(b, 0); span(quarter, quarter, quarter); break;
  }
  n = std::min(n, 8);
  l.levels[n] = static_cast<unsigned>(g);
  l.count = n + 1;
}
}  // namespace

void CStaffMeasure::MakeBeatLevels() {
  BeatLevels& last = t_lastLevels;
  const int g = GridStep();
  if (last.measureLength != m_measureLength || last.beatLength != m_beatLength || last.grid != g ||
      last.tpq != m_tpq || last.numerator != m_numerator || last.exponent != m_denomExp) {
    MakeLevels(last, m_measureLength, m_beatLength, g, m_tpq, m_numerator, m_denomExp);
  }
  std::memcpy(m_beatLevels, last.levels, sizeof m_beatLevels);
  m_levelCount = last.count;
  std::memcpy(m_beamSpan, last.beamSpan, sizeof m_beamSpan);
}

unsigned CStaffMeasure::RoundToGrid(unsigned t) const {
  const unsigned step = static_cast<unsigned>(GridStep());
  return (t + step / 2) / step * step;
}

unsigned CStaffMeasure::QuantizeTime(unsigned t) const {
  const unsigned plain = static_cast<unsigned>(m_plain[m_displayQuantize]);
  const unsigned triplet = static_cast<unsigned>(m_triplet[m_displayQuantize]);
  const unsigned a = (t + plain / 2) / plain * plain;
  // On the plain grid already, as most onsets are: no triplet point lies nearer.
  if (a == t) return a;
  const unsigned b = triplet ? (t + triplet / 2) / triplet * triplet : a;
  const unsigned da = a > t ? a - t : t - a, db = b > t ? b - t : t - b;
  return db < da ? b : a;
}

// ---------------------------------------------------------------- lists

void CStaffMeasure::AddCarryOut(CSymHead* head) {
  for (POSITION p = m_carryOut->GetTailPosition(); p;) {
    const POSITION here = p;
    auto* h = static_cast<CSymHead*>(m_carryOut->GetPrev(p));
    if (h->m_time < head->m_time) {
      m_carryOut->InsertAfter(here, head);
      return;
    }
  }
  m_carryOut->AddHead(head);
}

void CStaffMeasure::InsertEarlier(CSymHead* head) {
  auto it = m_work.end();
  while (it != m_work.begin() && (*(it - 1))->m_time > head->m_time) --it;
  m_work.insert(it, head);
}

// ---------------------------------------------------------------- build

// ---------------------------------------------------------------- event walk

StaffEventCursor::StaffEventCursor(StaffEventCursor&& o) noexcept
    : m_kept(o.m_kept),
      m_keptMeasure(o.m_keptMeasure),
      m_keptStart(o.m_keptStart),
      m_meterFrom(o.m_meterFrom),
      m_meterUntil(o.m_meterUntil),
      m_meterLength(o.m_meterLength),
      m_meterBeat(o.m_meterBeat),
      m_meterNumerator(o.m_meterNumerator),
      m_meterExponent(o.m_meterExponent),
      m_next(o.m_next),
      m_heldAt(o.m_heldAt),
      m_held(o.m_held),
      m_walk(o.m_walk),
      m_walkAsked(o.m_walkAsked),
      m_runAt(o.m_runAt),
      m_runCount(o.m_runCount),
      m_runFilled(o.m_runFilled) {
  std::copy(o.m_run, o.m_run + o.m_runCount, m_run);
  if (o.m_heldScore) m_heldScore = m_run + (o.m_heldScore - o.m_run);
  o.m_next = o.m_heldAt = nullptr;
  o.m_held = tagMPEVENT{};
  o.m_walk = nullptr;
  o.m_runAt = o.m_runCount = 0;
  o.m_heldScore = nullptr;
}

StaffEventCursor::~StaffEventCursor() {
  ClearEventRecord(&m_held);
  if (m_walk) m_walk->Release();
}

void StaffEventCursor::Start(CStaffDoc* doc, POSITION track, POSITION block) {
  Pass();
  m_runAt = m_runCount = 0;
  m_runFilled = false;
  POSITION event = nullptr;
  m_next = nullptr;
  if (doc->GetFirstEventEx(track, block, &event, &m_held, &m_next, kEventFilter) && event) {
    m_heldAt = event;
  } else {
    ClearEventRecord(&m_held);
    m_next = nullptr;
  }
}

namespace {
// The list's narrow walk when it is the list's own object: a list that hands out records of its
// own over another list (and would answer that one's walk) is read through its records.
IMPScoreWalk* OwnScoreWalk(IMPEventList* list) {
  IMPScoreWalk* walk = nullptr;
  if (!list || FAILED(list->QueryInterface(IID_IMPScoreWalk, reinterpret_cast<void**>(&walk))) || !walk) return nullptr;
  IUnknown *listIdentity = nullptr, *walkIdentity = nullptr;
  const bool own = SUCCEEDED(list->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&listIdentity))) &&
                   SUCCEEDED(walk->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&walkIdentity))) &&
                   listIdentity == walkIdentity;
  if (listIdentity) listIdentity->Release();
  if (walkIdentity) walkIdentity->Release();
  if (own) return walk;
  walk->Release();
  return nullptr;
}
}  // namespace

tagMPEVENT* StaffEventCursor::Read(CStaffDoc* doc, POSITION track, POSITION block, POSITION* at) {
  if (m_runAt >= m_runCount && !ReadOn(doc, track, block)) return nullptr;
  // A new run's first event, or the run's next one of a kind it does not hold whole.
  if (!m_heldAt &&
      !(m_run[m_runAt].whole ? HoldChannelEvent() : HoldWhole(doc, track, block, m_run[m_runAt++].event)))
    return nullptr;
  *at = m_heldAt;
  return &m_held;
}

bool StaffEventCursor::ReadOn(CStaffDoc* doc, POSITION track, POSITION block) {
  if (!m_next) return false;
  if (!m_walkAsked) {
    m_walkAsked = true;
    m_walk = OwnScoreWalk(doc->m_pEventList);
  }
  if (m_walk) {
    const MPOBJECTID ids{track, block, nullptr};
    POSITION cursor = m_next;
    UINT count = 0;
    const HRESULT hr = m_walk->GetScoreEvents(&ids, &cursor, kEventFilter & MPFILTER_ALLKINDS, m_run, kRun, &count);
    if (SUCCEEDED(hr)) {
      m_next = cursor;
      m_runAt = 0;
      m_runCount = count;
      return count != 0;
    }
    if (hr == E_NOTIMPL) {
      m_walk->Release();
      m_walk = nullptr;
    }
  }
  m_runFilled = false;
  POSITION event = nullptr, after = m_next;
  if (!doc->GetNextEventEx(track, block, &event, &m_held, &after, kEventFilter) || !event) {
    ClearEventRecord(&m_held);
    return false;
  }
  m_heldAt = event;
  m_next = after;
  return true;
}

bool StaffEventCursor::HoldWhole(CStaffDoc* doc, POSITION track, POSITION block, POSITION event) {
  m_runFilled = false;
  if (!doc->GetEvent(track, block, event, &m_held, kEventFilter)) {
    ClearEventRecord(&m_held);
    return false;
  }
  m_heldAt = event;
  return true;
}

BOOL StaffEventCursor::TakeAttachment(CStaffDoc* doc, const ScoreAttachRecord& none, ScoreAttachRecord* out) {
  if (const MPSCOREEVENT* r = m_heldScore) {
    static_assert(sizeof r->score == sizeof *out);
    std::memcpy(out, r->score, sizeof *out);
    m_heldScore = nullptr;
    return TRUE;
  }
  *out = none;
  return doc->GetEventAttachment(&m_held, out);
}

void StaffEventCursor::KeepMeter(int64_t from, int64_t until, const StaffMeasureInfo& info) {
  m_meterFrom = from;
  m_meterUntil = until;
  m_meterLength = info.measureLength;
  m_meterBeat = info.beatLength;
  m_meterNumerator = info.numerator;
  m_meterExponent = info.exponent;
}

bool StaffEventCursor::KeptMeter(int64_t start, StaffMeasureInfo* info) const {
  if (start < m_meterFrom || start >= m_meterUntil) return false;
  info->measureLength = m_meterLength;
  info->beatLength = m_meterBeat;
  info->numerator = m_meterNumerator;
  info->exponent = m_meterExponent;
  return true;
}

void StaffEventCursor::Pass() {
  // A note whose attachment was taken holds nothing to free, as most events a measure reads.
  if (m_held.kind == MPEVENT_NOTE && !m_held.attach)
    m_held.kind = MPEVENT_EMPTY;
  else
    ClearEventRecord(&m_held);
  m_heldAt = nullptr;
  m_heldScore = nullptr;
}

BYTE CStaffMeasure::Build(CStaffDoc* doc, POSITION track, POSITION block, StaffEventCursor* eventCursor, int measure,
                          const CStaffFont* font, CPtrList* carryIn, CPtrList* carryOut, int keySig,
                          int displayQuantize, int transposition, int tpq, const CStaffSetting* setting, WORD clefs,
                          int blockStart) {
  m_doc = doc;
  m_tpq = tpq > 0 ? tpq : 480;
  m_space = font ? font->m_staffSpace : 0;
  m_staff = setting;
  m_staveGap = setting ? static_cast<int>(setting->m_value23 & 0xFF) * 2 - 4 : 0;
  m_clefs = clefs;
  // A host note's staff position is its key's, moved by its stave's clef and placed below the
  // staves above it.
  for (int stave = 0; stave < 4; ++stave) m_hostShift[stave] = ClefStepOffset(stave, clefs) - StaveDrop(stave);
  m_displayQuantize = static_cast<BYTE>(std::min(displayQuantize, 7));
  m_keySig = static_cast<BYTE>(keySig > 14 || keySig < 0 ? 7 : keySig);
  StaffMeasureInfo info{};
  // The measure's start, unless the build of the measure before asked for it, and its meter,
  // unless the measures built one after another before it on the cursor asked for that one.
  int64_t start = 0, next = 0;
  const bool kept = eventCursor && eventCursor->KeptMeasureStart(measure, &start);
  if (!kept && !doc->PositionToTicks(measure, 1, 0, &start, MPTIME_TICKS, 0)) return kBuildRefused;
  if (!eventCursor) {
    if (!doc->GetMeterAt(start, &info)) return kBuildRefused;
  } else if (!kept || !eventCursor->KeptMeter(start, &info)) {
    int64_t until = 0;
    if (!doc->GetMeterAt(start, &info, &until)) return kBuildRefused;
    eventCursor->KeepMeter(start, until, info);
  }
  m_measureLength = static_cast<int>(info.measureLength);
  m_beatLength = static_cast<int>(info.beatLength);
  m_numerator = info.numerator;
  m_denomExp = info.exponent;
  m_carryOut = carryOut;
  // Out of the tables: nothing to build at this grid.
  if (m_displayQuantize < 1) return kBuildRefused;
  MakeGridTables();
  const int g = GridStep();
  if (m_denomExp >= m_displayQuantize || g <= 0 || m_measureLength % g || m_beatLength % g) return kBuildRefused;
  MakeBeatLevels();
  if (!doc->PositionToTicks(measure + 1, 1, 0, &next, MPTIME_TICKS, 0)) return kBuildRefused;
  if (eventCursor) eventCursor->KeepMeasureStart(measure + 1, next);
  m_measureStart = static_cast<int>(start);
  m_measureInBlock = m_measureStart - blockStart;
  m_measure = measure;
#ifndef ZEP_POOL_TO_HEAP
  if (m_work.capacity() == 0) m_work.swap(t_spareMeasures.work);
#endif
  m_work.reserve(32);

  // The attachment of every event read is its own: an event without one reads as the key
  // signature's letters (a word that is not negative: a note that is not shown).
  ScoreAttachRecord unattached{};
  std::memset(&unattached, KeySignatureLetters(m_keySig), 22);

  // Heads the previous measure handed over.
  while (carryIn && !carryIn->IsEmpty()) {
    auto* h = static_cast<CSymHead*>(carryIn->RemoveHead());
    _MPBLOCKINFO b{};
    const bool blockRead = doc->GetBlock(h->m_track, h->m_block, &b, 31);
    const int heldStart = static_cast<int>(b.start);
    const bool link = b.type == 4 && b.linkBlock;
    const POSITION sourceTrack = b.linkTrack, source = b.linkBlock;
    if (b.name) CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    const POSITION heldTrack = h->m_track, heldBlock = h->m_block, heldEvent = h->m_event;
    const LONG heldOwner = h->m_scoreOwner;
    const int heldIndex = h->m_scoreIndex;
    // A head handed over before it was placed is converted afresh; a placed one is tied from.
    CSymHead* predecessor = h;
    if (!h->m_placed) {
      delete h;
      predecessor = nullptr;
    } else {
      h->m_tieNext = 1;
    }
    CSymHead* back = nullptr;
    BYTE r = kBuildOk;
    if (heldIndex >= 0) {
      m_linkOffset = 0;
      bool sourceRead = true;
      if (blockRead && link) {
        _MPBLOCKINFO src{};
        sourceRead = doc->GetBlock(sourceTrack, source, &src, 31);
        m_linkOffset = heldStart - static_cast<int>(src.start);
        if (src.name) CoTaskMemFree(src.name);
        if (src.attach) src.attach->Release();
      }
      int count = 0, time = 0;
      if (blockRead && sourceRead && doc->GetScoreItemCount(heldOwner, &count) && heldIndex < count &&
          heldIndex < kMostItemNotes && doc->GetScoreBlockTime(heldOwner, &time)) {
        std::vector<SCOREITEMRECORD> item(static_cast<size_t>(std::min(count, kMostItemNotes)));
        for (size_t i = 0; i < item.size(); ++i)
          if (!doc->GetScoreItem(heldOwner, static_cast<int>(i), &item[i])) item[i] = SCOREITEMRECORD{};
        const SCOREITEMRECORD& held = item[static_cast<size_t>(heldIndex)];
        // A grace goes on into no measure: only one handed over unplaced is made again.
        if (held.objectClass == 2 && !predecessor)
          r = AddScoreGrace(heldTrack, heldBlock, heldOwner, time, item, static_cast<size_t>(heldIndex), &back,
                            transposition);
        else if (held.objectClass == 1)
          r = AddScoreNote(heldTrack, heldBlock, heldOwner, time, item, static_cast<size_t>(heldIndex), predecessor,
                           &back, transposition);
      }
      m_linkOffset = 0;
    } else {
      tagMPEVENT e{};
      const bool read = blockRead && doc->GetEvent(heldTrack, heldBlock, heldEvent, &e, kEventFilter);
      ScoreAttachRecord attach = unattached;
      doc->GetEventAttachment(&e, &attach);
      if (read) {
        m_measureInBlock = m_measureStart - heldStart;
        r = AddHostNote(heldTrack, heldBlock, heldEvent, e, attach, predecessor, &back, transposition, heldStart);
      }
      ClearEventRecord(&e);
    }
    if (r != kBuildOk) {
      ClearWork();
      return r;
    }
    if (back) AddCarryOut(back);
  }
  m_measureInBlock = m_measureStart - blockStart;

  if (eventCursor) {
    // A single ordinary stave that is shown, with no marks to hide a note or move it by an
    // octave, takes every host note of the block at its key's place: the notes are placed
    // without asking the staff kind, the stave and the marks for each.
    const bool oneStave = !m_staff || (m_staff->m_byte0 == kNormal && !m_staff->m_byte1);
    if (oneStave && !StaveHidden(0, m_hiddenStaves) && (!m_marks || m_marks->m_marks.IsEmpty()))
      m_plainPositions = kKeyPositions.position[m_keySig < 15 ? m_keySig : 7];
    if (GridStep() > 0) {
      m_onsetStep = static_cast<unsigned>(GridStep());
      m_onsetInverse = UINT64_MAX / m_onsetStep + 1;
    }
    const BYTE r = AddBlockNotes(doc, track, block, eventCursor, unattached, next, transposition, blockStart);
    m_plainPositions = nullptr;
    m_onsetStep = 0;
    if (r != kBuildOk) {
      ClearWork();
      return r;
    }
  }
  return ReadScoreItems(track, block, static_cast<int>(next), transposition);
}

// The block's host notes up to the next measure; the event that starts it stays with the cursor
// for that measure. The notes of a run are taken from their entries; an event the cursor hands
// out as a record (one held, of a data kind, or read without the narrow walk) is read so.
BYTE CStaffMeasure::AddBlockNotes(CStaffDoc* doc, POSITION track, POSITION block, StaffEventCursor* eventCursor,
                                  const ScoreAttachRecord& unattached, int64_t next, int transposition,
                                  int blockStart) {
  m_plainPlaces =
      m_plainPositions ? eventCursor->PlainPlaces(m_plainPositions, transposition, m_hostShift[0], m_space) : nullptr;
  for (;;) {
    bool more = true;
    BYTE r = m_plainPositions
                 ? AddRunNotes<true>(doc, track, block, eventCursor, next, transposition, blockStart, &more)
                 : AddRunNotes<false>(doc, track, block, eventCursor, next, transposition, blockStart, &more);
    if (r != kBuildOk || !more) return r;
    POSITION at = nullptr;
    tagMPEVENT* e = eventCursor->Peek(doc, track, block, &at);
    if (!e || e->time + blockStart >= next) return kBuildOk;
    ScoreAttachRecord attach;
    eventCursor->TakeAttachment(doc, unattached, &attach);
    CSymHead* back = nullptr;
    if ((e->kind == MPEVENT_NOTE || IsTaggedDataEvent(*e)) && attach.item < 0)
      r = AddHostNote(track, block, at, *e, attach, nullptr, &back, transposition, blockStart);
    eventCursor->Pass();
    if (r != kBuildOk) return r;
    if (back) AddCarryOut(back);
  }
}

template <bool kPlain>
BYTE CStaffMeasure::AddRunNotes(CStaffDoc* doc, POSITION track, POSITION block, StaffEventCursor* eventCursor,
                                int64_t next, int transposition, int blockStart, bool* more) {
  static_assert(sizeof(ScoreAttachRecord) == sizeof(MPSCOREEVENT::score) && offsetof(ScoreAttachRecord, item) == 0 &&
                offsetof(ScoreAttachRecord, display) == 4);
  // The block's ticks at which the next measure starts.
  const int64_t until = next - blockStart;
  for (;;) {
    const MPSCOREEVENT* end = nullptr;
    const MPSCOREEVENT* r = eventCursor->RunEvents(&end);
    for (; r != end && r->whole; ++r) {
      if (r->time >= until) {
        eventCursor->PassRunTo(r);
        *more = false;
        return kBuildOk;
      }
      // A note given to no score group (its score bytes' first word, as the record's attachment
      // would hold it); the run's other events show nothing.
      LONG item;
      std::memcpy(&item, r->score, sizeof item);
      if (r->kind != MPEVENT_NOTE || item >= 0) continue;
      const HostNote n{r->time,     r->bytes[0] & 0x7F, static_cast<int>(r->duration), r->channel, r->score[4],
                       r->score[6], false};
      CSymHead* back = nullptr;
      const BYTE made = AddHostHead<kPlain>(track, block, r->event, n, nullptr, &back, transposition, blockStart);
      if (made != kBuildOk) {
        eventCursor->PassRunTo(r + 1);
        return made;
      }
      if (back) AddCarryOut(back);
    }
    eventCursor->PassRunTo(r);
    // An event Peek hands out, or a new run.
    if (r != end || !eventCursor->RunUsedUp()) return kBuildOk;
    if (!eventCursor->ReadOn(doc, track, block)) {
      *more = false;
      return kBuildOk;
    }
  }
}

// QuantizeTime, the plain grid's point found without a division while m_onsetStep is set.
inline unsigned CStaffMeasure::QuantizeOnset(unsigned t) const {
  if (!m_onsetStep) return QuantizeTime(t);
  const unsigned up = t + m_onsetStep / 2;
  const auto rest = static_cast<unsigned>((static_cast<unsigned __int128>(m_onsetInverse * up) * m_onsetStep) >> 64);
  return up - rest == t ? t : QuantizeTime(t);
}

inline bool CStaffMeasure::NoteSpan(int t, int d, bool exact, int* onset, int* raw, int* remaining, BYTE* tie) const {
  *tie = 0;
  if (t < 0) {
    const unsigned h = exact ? static_cast<unsigned>(-t) : QuantizeOnset(static_cast<unsigned>(-t));
    if (h != 0) {
      if (d <= static_cast<int>(h)) return false;
      *tie |= kTieFromPrevious;
    }
    *onset = *raw = 0;
    *remaining = d < -t ? 0 : d + t;
  } else {
    *onset = exact ? t : static_cast<int>(QuantizeOnset(static_cast<unsigned>(t)));
    *raw = t;
    *remaining = d;
  }
  return true;
}

inline void CStaffMeasure::PlaceHead(CSymHead* head, int t, int d, bool exact, BYTE tie, CSymHead** handedBack) {
  if (head->m_time >= m_measureLength) {
    // Not placed: it belongs to the next measure.
    head->m_tieFlags = tie;
    *handedBack = head;
    return;
  }
  if (head->m_time + head->m_length > m_measureLength) {
    const int rest = m_measureLength - t;
    if ((exact ? rest : static_cast<int>(QuantizeTime(static_cast<unsigned>(rest)))) < d) {
      tie |= kTieIntoNext;
      *handedBack = head;
    }
    head->m_length = m_measureLength - head->m_time;
  }
  head->m_tieFlags = tie;
  InsertSortedAfter(head);
}

bool CStaffMeasure::PercussionPlace(int key, BYTE* stave, BYTE* home, BYTE* voice, int* position, int* percHead) const {
  const CStaffPercNote* note = m_staff->Note(key);
  const CStaffPercGroup* group = note ? m_staff->Group(note->m_group) : nullptr;
  if (!group || group->m_position == 15 || (group->m_stave && !m_staff->m_byte1)) return false;
  *stave = group->m_stave ? 1 : 0;
  *home = static_cast<BYTE>((group->m_stave ? 2 : 0) + (group->m_stem ? 1 : 0));
  *voice = group->m_stem ? 2 : 1;
  *position = (*stave == 0 ? 49 : 37) - group->m_position;
  *percHead = note->m_head + 21;
  return true;
}

namespace {
// The string (0-5) a tablature note's channel names; -1 when it is none of the stave channels
// of a staff kind that chooses by channel.
int ChannelIndex(const CStaffSetting& s, DWORD channel) {
  const BYTE* channels = nullptr;
  const int count = StaveChannels(s, &channels);
  if (!count) return 0;
  for (int i = 0; i < count; ++i)
    if (channels[i] == channel) return i;
  return -1;
}
// A measure's staff setting; one made afresh without it.
const CStaffSetting& StaffSetting(const CStaffSetting* setting) {
  static const CStaffSetting empty;
  return setting ? *setting : empty;
}
}  // namespace

BYTE CStaffMeasure::AddHostNote(POSITION track, POSITION block, POSITION event, const tagMPEVENT& e,
                                const ScoreAttachRecord& attach, CSymHead* predecessor, CSymHead** handedBack,
                                int transposition, int blockStart) {
  const bool tagged = e.kind != MPEVENT_NOTE;
  const int key = tagged ? e.data[1] & 0x7F : e.bytes[0] & 0x7F;
  const int d = tagged ? static_cast<int>(static_cast<uint32_t>(e.data[4]) | static_cast<uint32_t>(e.data[5]) << 8 |
                                          static_cast<uint32_t>(e.data[6]) << 16 | static_cast<uint32_t>(e.data[7]) << 24)
                       : static_cast<int>(e.duration);
  const HostNote n{e.time, key, d, e.channel, attach.display[0], attach.display[2], tagged};
  return m_plainPositions
             ? AddHostHead<true>(track, block, event, n, predecessor, handedBack, transposition, blockStart)
             : AddHostHead<false>(track, block, event, n, predecessor, handedBack, transposition, blockStart);
}

// Made where it is called: the loop over a run's notes holds it.
template <bool kPlain>
[[gnu::always_inline]] inline BYTE CStaffMeasure::AddHostHead(POSITION track, POSITION block, POSITION event,
                                                              const HostNote& n, CSymHead* predecessor,
                                                              CSymHead** handedBack, int transposition,
                                                              int blockStart) {
  *handedBack = nullptr;
  const int key = n.key, d = n.duration;
  const BYTE kind = kPlain ? kNormal : StaffSetting(m_staff).m_byte0;
  BYTE stave = 0, home = 0, voice = n.voice;
  int position = 0, percHead = -1, channelIndex = 0;
  if constexpr (!kPlain) {
    const CStaffSetting& s = StaffSetting(m_staff);
    channelIndex = ChannelIndex(s, n.channel);
    if (channelIndex < 0) return kBuildOk;
    if (kind == kPercussion) {
      if (!PercussionPlace(key, &stave, &home, &voice, &position, &percHead)) return kBuildOk;
    } else if (kind != kNormal || s.m_byte1) {
      // A single ordinary stave takes every note.
      AssignStave(s, n.placement, n.channel, key, &home, &stave);
    }
    if (StaveHidden(stave, m_hiddenStaves)) return kBuildOk;
    if (m_marks && m_marks->HiddenByMark(stave, blockStart + static_cast<int>(n.time))) return kBuildOk;
  }

  // Onset and remaining length in the measure.
  const int t = static_cast<int>(n.time) - m_measureInBlock;
  BYTE tie = 0;
  int onset = 0, raw = 0, remaining = d;
  if (!NoteSpan(t, d, false, &onset, &raw, &remaining, &tie)) return kBuildOk;
  int y = 0;
  if constexpr (kPlain) {
    StaffEventCursor::KeyPlace& place = m_plainPlaces[key];
    if (place.position == StaffEventCursor::kNoPlace) {
      place.position = m_plainPositions[Clamp127(key + transposition)] + m_hostShift[0];
      place.y = HeadY(place.position);
    }
    position = place.position;
    y = place.y;
  } else if (kind != kPercussion) {
    const int octave = m_marks ? m_marks->OctaveShiftAt(m_measureStart + onset, stave) : 0;
    const int shown = Clamp127(key + octave + transposition + (kind == kTablature ? 12 : 0));
    position = kKeyPositions.position[m_keySig < 15 ? m_keySig : 7][shown] + (stave < 4 ? m_hostShift[stave] : 0);
  } else {
    position -= StaveDrop(stave);
  }
  if constexpr (!kPlain) y = HeadY(position);
  const HostHeadValues values{track,
                              block,
                              event,
                              (tie & kTieFromPrevious) ? predecessor : nullptr,
                              onset,
                              remaining,
                              m_measureStart + onset,
                              raw,
                              key,
                              position,
                              y,
                              percHead,
                              stave,
                              home,
                              voice,
                              static_cast<BYTE>(n.tagged ? 1 : 0)};
  // A head the measure places is kept in its block; one that starts past the measure goes to the
  // next measure unplaced, which drops it.
  CSymHead* head = onset < m_measureLength ? m_heads.Make(values) : new (std::nothrow) CSymHead(values);
  if (!head) return kBuildNoMemory;
  if (!kPlain && kind == kTablature) {
    const int string = channelIndex;
    const CStaffSetting& s = StaffSetting(m_staff);
    head->m_tabPos = (33 - 2 * string) - m_staveGap;
    head->m_tabY = HeadY(head->m_tabPos);
    const int fret = key - s.m_group2[string];
    head->m_tabGlyph = fret >= 0 && fret <= 24 ? fret + 31 : 56;
  }
  PlaceHead(head, t, d, false, tie, handedBack);
  return kBuildOk;
}

// ---------------------------------------------------------------- score notes

namespace {
// The shift of an accidental code (1 double flat .. 5 double sharp).
int AccidentalShift(int code) {
  static const int kShift[6] = {0, -2, -1, 0, 1, 2};
  return code >= 0 && code <= 5 ? kShift[code] : 0;
}
bool BlackKey(int pitchClass) {
  return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}
}  // namespace

int ItemKey(const SCOREITEMRECORD& r) { return Clamp127(r.pitch + AccidentalShift(r.accidental & 0x0F)); }

ItemPlace ItemStaffPosition(const SCOREITEMRECORD& r, BYTE staffKind, int transposition, int keySig) {
  ItemPlace p;
  const int code = static_cast<int>(r.accidental & 0x0F);
  const int a = (r.accidental & 0xFF) ? AccidentalShift(code) : 0;
  p.explicitAccidental = (r.accidental & 0x80) != 0;
  const int raise = (r.guitar & 0x0F) >= 2 && (r.guitar & 0x0F) <= 6 ? (r.guitar & 0x0F) - 1 : 0;
  p.noteNumber = Clamp127(r.pitch + raise + a);
  int w = p.noteNumber + transposition;
  if (p.explicitAccidental) w -= a;
  if (staffKind == kTablature) w += 12;
  w = Clamp127(w);
  if (!p.explicitAccidental) {
    p.position = (w / 12) * 7 + NoteNameAt(keySig, w % 12).step;
    p.accidental = code;
  } else {
    const int pc = w % 12;
    const int table = NoteNameAt(keySig, pc).accidental;
    p.accidental = code;
    if (BlackKey(pc)) {
      switch (a) {
        case 1:
          if (table == 1) w -= 1, p.accidental = 5;
          else if (table == 2) w += 1, p.accidental = 3;
          break;
        case -1:
          if (table == 1) w -= 1, p.accidental = 3;
          else if (table == 2) w += 1, p.accidental = 1;
          break;
        case 2: w += 1, p.accidental = 4; break;
        case -2: w -= 1, p.accidental = 2; break;
        default: {
          static const int kByTable[6] = {0, 4, 2, 0, 5, 1};
          p.accidental = table >= 0 && table <= 5 ? kByTable[table] : 0;
          break;
        }
      }
    }
    w = Clamp127(w);
    p.position = (w / 12) * 7 + NoteNameAt(7, w % 12).step;
  }
  p.writtenKey = w;
  return p;
}

int TabFret(const SCOREITEMRECORD& r, const CStaffSetting& s) {
  int string = 0;
  for (int i = 0; i < 6; ++i)
    if (s.m_group1[i] == r.channel) {
      string = i;
      break;
    }
  const int fret = r.pitch + AccidentalShift(r.accidental & 0x0F) - s.m_group2[string];
  return fret < 0 || fret > 24 ? 25 : fret;
}

int TabFretOfChain(const std::vector<SCOREITEMRECORD>& item, size_t index, const CStaffSetting& s) {
  if (index >= item.size()) return 25;
  const SCOREITEMRECORD& r = item[index];
  int fret = TabFret(r, s);
  const auto slurred = [](BYTE kind) { return kind == 4 || kind == 9; };
  // Walks one way while the neighbours are linked; a linked member on the same key ends the
  // walk unless the link is a slur.
  const auto walk = [&](size_t from, int step) {
    for (size_t i = from; i < item.size(); i += static_cast<size_t>(step)) {
      const SCOREITEMRECORD& o = item[i];
      if (o.lines[2].code == 0) break;
      if (o.lines[2].number != r.lines[2].number) continue;
      if (slurred(o.lines[2].code) || slurred(r.lines[2].code)) {
        fret = std::min(fret, TabFret(o, s));
      } else {
        break;
      }
    }
  };
  walk(index + 1, 1);
  if (index > 0) walk(index - 1, -1);
  return fret;
}

namespace {
// A score head's link slots (all five for a grace, else the links set) and its item's
// attributes: 0 the explicit accidental, 1-5 the marks, 6 the flag byte of 2.
void TakeItemLinks(CSymScHead* h, const SCOREITEMRECORD& r, bool every) {
  for (int k = 0; k < 5; ++k)
    if (every || r.lines[k].code) h->SetItemMark(k, r.lines[k].code, r.lines[k].number);
  h->m_itemFlags = r.voice;
  const BYTE attrs[5] = {r.accent, r.ornament, r.staccato, r.guitar, r.code6};
  for (int a = 0; a < 5; ++a)
    if (attrs[a]) h->m_itemAttr[a + 1] = attrs[a];
  if (r.ornament) h->m_itemAttr[6] = r.ornamentValue;
  if (h->m_scoreAccidental >= 0) h->m_itemAttr[0] = h->m_scoreAccidental;
}
}  // namespace

BYTE CStaffMeasure::AddScoreNote(POSITION track, POSITION block, LONG art, int itemTime,
                                 const std::vector<SCOREITEMRECORD>& item, size_t index, CSymHead* predecessor,
                                 CSymHead** handedBack, int transposition) {
  *handedBack = nullptr;
  static const CStaffSetting empty;
  const CStaffSetting& s = m_staff ? *m_staff : empty;
  const SCOREITEMRECORD& r = item[index];
  const BYTE kind = s.m_byte0;
  const int channelIndex = ChannelIndex(s, r.channel);
  if (channelIndex < 0) return kBuildOk;
  const int t = itemTime + m_linkOffset + r.timeOffset - m_measureStart;
  const DWORD length = r.length;  // a packed field: copied, not bound to a reference
  const int d = static_cast<int>(std::min<DWORD>(length, 0x7FFFFFFF));
  // A note linked as a tuplet member keeps its own timing and is never tied; a note of a
  // two-note tremolo is never tied either.
  const bool exact = r.lines[3].code != 0;
  const bool untied = exact || (r.lines[1].code >= 2 && r.lines[1].code <= 4);
  BYTE tie = 0;
  int onset = 0, raw = 0, remaining = d;
  if (!NoteSpan(t, d, exact, &onset, &raw, &remaining, &tie)) return kBuildOk;
  BYTE stave = 0, home = 0, voice = 0;
  int position = 0, percHead = -1, noteNumber = 0, accidental = -1;
  if (!ScorePlace(r, onset, transposition, &stave, &home, &voice, &position, &percHead, &noteNumber, &accidental))
    return kBuildOk;
  auto* head = new (std::nothrow) CSymScHead;
  if (!head) return kBuildNoMemory;
  head->m_track = track;
  head->m_block = block;
  head->m_scoreOwner = art;
  head->m_scoreIndex = static_cast<int>(index);
  if (tie & kTieFromPrevious) head->m_tiePartner = predecessor;
  head->m_time = onset;
  head->m_length = remaining;
  if (onset < m_measureLength &&
      (StaveHidden(stave, m_hiddenStaves) ||
       (m_marks && m_marks->HiddenByMark(stave, itemTime + m_linkOffset + r.timeOffset)))) {
    delete head;
    return kBuildOk;
  }
  head->m_stave = stave;
  head->m_homeStave = home;
  head->m_voice = voice;
  head->m_scoreValue = r.recorded;
  head->m_percHead = percHead;
  head->m_absTime = m_measureStart + onset;
  head->m_rawTime = raw;
  head->m_noteNumber = noteNumber;
  head->m_staffPos = position - StaveDrop(stave);
  head->m_y = HeadY(head->m_staffPos);
  head->m_scoreAccidental = accidental;
  if (kind == kTablature) {
    head->m_tabPos = (33 - 2 * channelIndex) - m_staveGap;
    head->m_tabY = HeadY(head->m_tabPos);
    const int fret = TabFretOfChain(item, index, s);
    head->m_tabGlyph = fret <= 24 ? fret + 31 : 56;
  }
  TakeItemLinks(head, r, false);
  PlaceHead(head, t, d, exact, untied ? 0 : tie, handedBack);
  if (head->m_placed) m_owned.push_back(head);
  if (untied && head->m_placed) {
    head->m_tieFlags = 0;
    head->m_tiePartner = nullptr;
    *handedBack = nullptr;
  }
  return kBuildOk;
}

bool CStaffMeasure::ScorePlace(const SCOREITEMRECORD& r, int onset, int transposition, BYTE* stave, BYTE* home,
                               BYTE* voice, int* position, int* percHead, int* noteNumber, int* accidental) const {
  static const CStaffSetting empty;
  const CStaffSetting& s = m_staff ? *m_staff : empty;
  const BYTE kind = s.m_byte0;
  *voice = r.display0;
  *percHead = -1;
  *accidental = -1;
  *noteNumber = ItemKey(r);
  if (kind == kPercussion) return PercussionPlace(*noteNumber, stave, home, voice, position, percHead);
  AssignStave(s, r.display1, r.channel, *noteNumber, home, stave);
  const int octave = m_marks ? m_marks->OctaveShiftAt(m_measureStart + onset, *stave) : 0;
  const ItemPlace place = ItemStaffPosition(r, kind, transposition + octave, m_keySig);
  *position = place.position + ClefStepOffset(*stave, m_clefs);
  *noteNumber = place.noteNumber;
  if (place.explicitAccidental) *accidental = place.accidental;
  return true;
}

BYTE CStaffMeasure::AddScoreGrace(POSITION track, POSITION block, LONG art, int itemTime,
                                  const std::vector<SCOREITEMRECORD>& item, size_t index, CSymHead** handedBack,
                                  int transposition) {
  *handedBack = nullptr;
  static const CStaffSetting empty;
  const CStaffSetting& s = m_staff ? *m_staff : empty;
  const SCOREITEMRECORD& r = item[index];
  const int channelIndex = ChannelIndex(s, r.channel);
  if (channelIndex < 0) return kBuildOk;
  // A grace keeps its own time; one before the measure belongs to the one before.
  const int onset = itemTime + m_linkOffset + r.timeOffset - m_measureStart;
  if (onset < 0) return kBuildOk;
  BYTE stave = 0, home = 0, voice = 0;
  int position = 0, percHead = -1, noteNumber = 0, accidental = -1;
  if (!ScorePlace(r, onset, transposition, &stave, &home, &voice, &position, &percHead, &noteNumber, &accidental))
    return kBuildOk;
  auto* g = new (std::nothrow) CSymGrace;
  if (!g) return kBuildNoMemory;
  g->m_track = track;
  g->m_block = block;
  g->m_scoreOwner = art;
  g->m_scoreIndex = static_cast<int>(index);
  g->m_time = g->m_rawTime = onset;
  if (onset >= m_measureLength) {
    // Converted again by the measure it falls in.
    *handedBack = g;
    return kBuildOk;
  }
  if (StaveHidden(stave, m_hiddenStaves) ||
      (m_marks && m_marks->HiddenByMark(stave, itemTime + m_linkOffset + r.timeOffset))) {
    delete g;
    return kBuildOk;
  }
  const bool percussion = s.m_byte0 == kPercussion;
  g->m_stave = stave;
  g->m_homeStave = home;
  g->m_voice = voice;
  g->m_scoreValue = r.recorded;
  g->m_percHead = percHead;
  g->m_absTime = m_measureStart + onset;
  g->m_noteNumber = noteNumber;
  const DWORD length = r.length;  // a packed field: copied, not bound to a reference
  g->m_length = static_cast<int>(std::min<DWORD>(length, 0x7FFFFFFF));
  g->m_staffPos = position - StaveDrop(stave);
  g->m_y = m_space * 37 + (percussion ? 0 : m_space / 2) - (m_space * g->m_staffPos) / 2;
  g->m_glyph = percussion ? percHead : 88;
  g->m_graceKind = r.graceKind >= 1 && r.graceKind <= 4 ? 83 + r.graceKind : 88;
  if (voice == 1) g->m_graceStemUp = 1;
  else if (voice == 2) g->m_graceStemUp = 0;
  else g->m_graceStemUp = stave == 2 || (stave == 0 ? g->m_staffPos < 41 : g->m_staffPos < 29 - m_staveGap);
  g->m_scoreAccidental = accidental;
  TakeItemLinks(g, r, true);
  if (s.m_byte0 == kTablature) {
    g->m_tabPos = (33 - 2 * channelIndex) - m_staveGap;
    g->m_tabY = HeadY(g->m_tabPos);
    const int fret = TabFretOfChain(item, index, s);
    g->m_tabGlyph = fret <= 24 ? fret + 31 : 56;
  }
  g->m_placed = true;
  m_owned.push_back(g);
  auto it = m_graces[std::min<int>(home, 3)].end();
  auto& list = m_graces[std::min<int>(home, 3)];
  while (it != list.begin() && (*(it - 1))->m_time > g->m_time) --it;
  list.insert(it, g);
  return kBuildOk;
}

BYTE CStaffMeasure::AddScoreItem(POSITION track, POSITION block, LONG art, int transposition, bool linked) {
  int count = 0, time = 0;
  if (!m_doc->HasScoreData(art) || !m_doc->GetScoreItemCount(art, &count) || count <= 0 ||
      !m_doc->GetScoreBlockTime(art, &time))
    return kBuildOk;
  std::vector<SCOREITEMRECORD> item(static_cast<size_t>(std::min(count, kMostItemNotes)));
  for (size_t i = 0; i < item.size(); ++i) {
    if (!m_doc->GetScoreItem(art, static_cast<int>(i), &item[i])) item[i] = SCOREITEMRECORD{};
  }
  if (static_cast<int64_t>(time) + m_linkOffset + item.back().timeOffset < m_measureStart) return kBuildOk;
  for (size_t i = 0; i < item.size(); ++i) {
    if (item[i].objectClass != 1 && item[i].objectClass != 2) continue;
    if (linked && std::any_of(m_work.begin(), m_work.end(), [&](const CSymHead* h) {
          return h->m_block == block && h->m_scoreOwner == art && h->m_scoreIndex == static_cast<int>(i);
        }))
      continue;
    CSymHead* back = nullptr;
    // A note that cannot be made is left out; the rest of the item still shows.
    const BYTE made = item[i].objectClass == 2 ? AddScoreGrace(track, block, art, time, item, i, &back, transposition)
                                               : AddScoreNote(track, block, art, time, item, i, nullptr, &back, transposition);
    if (made == kBuildOk && back && !(linked && m_carryOut->Find(back))) AddCarryOut(back);
    AddItemLinks(track, block, art, item, i, time + m_linkOffset);
  }
  return kBuildOk;
}

BYTE CStaffMeasure::ReadScoreItems(POSITION track, POSITION block, int nextStart, int transposition) {
  if (!m_itemCursor || !m_doc->ScoreData()) return kBuildOk;
  _MPBLOCKINFO b{};
  if (!m_doc->GetBlock(track, block, &b, 31)) return kBuildOk;
  const int64_t blockStart = b.start;
  const bool link = b.type == 4 && b.linkBlock;
  const POSITION source = b.linkBlock, sourceTrack = b.linkTrack;
  if (b.name) CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  if (!link) {
    m_linkOffset = 0;
    while (*m_itemCursor) {
      int art = -1, time = 0;
      POSITION value = nullptr;
      if (!m_doc->FindScoreItem(track, *m_itemCursor, &art) || !m_doc->GetScoreBlockTime(art, &time)) break;
      if (time >= nextStart) break;
      if (m_doc->GetScoreEntryValue(art, &value)) AddScoreItem(track, value, art, transposition, false);
      if (!m_doc->NextScoreItem(track, m_itemCursor)) *m_itemCursor = nullptr;
    }
    return kBuildOk;
  }
  _MPBLOCKINFO src{};
  if (!m_doc->GetBlock(sourceTrack, source, &src, 31)) return kBuildOk;
  m_linkOffset = static_cast<int>(blockStart - src.start);
  if (src.name) CoTaskMemFree(src.name);
  if (src.attach) src.attach->Release();
  POSITION pos = nullptr;
  if (!m_doc->GetScoreItemList(sourceTrack, &pos)) pos = nullptr;
  while (pos) {
    int art = -1, time = 0;
    POSITION value = nullptr;
    if (!m_doc->FindScoreItem(sourceTrack, pos, &art) || !m_doc->GetScoreBlockTime(art, &time)) break;
    m_doc->GetScoreEntryValue(art, &value);
    if (value == source) {
      if (m_linkOffset + time >= nextStart) break;
      AddScoreItem(track, block, art, transposition, true);
    }
    if (!m_doc->NextScoreItem(sourceTrack, &pos)) break;
  }
  m_linkOffset = 0;
  return kBuildOk;
}

// ---------------------------------------------------------------- finish

BYTE CStaffMeasure::Finish(int transposition) {
  // Tremolo pairs, score tuplets and linked values are made of score notes only: a measure of
  // host notes alone has none. Grace notes are score notes too: a measure without them has no
  // groups to make nor graces to add to its symbols.
  const bool scoreNotes = AssignAccidentals(transposition);
  const bool graces = std::any_of(std::begin(m_graces), std::end(m_graces), [](const auto& l) { return !l.empty(); });
  if (graces)
    if (const BYTE r = GroupGraces(); r != kBuildOk) return r;
  if (scoreNotes) {
    if (const BYTE r = PairTremolos(); r != kBuildOk) return r;
    if (const BYTE r = MakeScoreTuplets(); r != kBuildOk) return r;
  }
  if (const BYTE r = FindTriplets(); r != kBuildOk) return r;
  // Every head still without a value gets its written length; splitting adds tied
  // continuations, which get theirs as they are made.
  static thread_local std::vector<CSymHead*> pending;
  pending.assign(m_work.begin(), m_work.end());
  const bool percussion = Percussion();
  // What SetLength does with the common head is done here: one that lasts on the grid up to the
  // next onset and crosses no beat keeps its length and takes its value, the one found last
  // when that is its length. Every other head goes to SetLength.
  // The working list (a split adds heads) and the value found last are read again after each
  // search or split; heads' fields are bytes, which the compiler would have them read again at
  // every head.
  const int grid = GridStep(), beat = std::max(1, m_beatLength), measureEnd = m_measureLength;
  // Only a working list in onset order is read so (a split keeps its order): a head is read so
  // when its length is more than `shorter`, 0 for such a list and the longest length otherwise.
  const int shorter = !percussion && grid > 0 && m_workInOrder && !m_work.empty() && m_work.front()->m_time >= 0
                          ? 0
                          : std::numeric_limits<int>::max();
  CSymHead* const* work = nullptr;
  size_t count = 0;
  // The value found last, its length 0 when a head may not keep it.
  ExactHit last;
  const auto readWork = [&] {
    work = m_work.data();
    count = m_work.size();
    last = m_lastExact;
    if (last.level < 0 || last.length <= 0 || grid <= 0 || last.length % grid) last.length = 0;
  };
  readWork();
  CSymHead* const* heads = pending.data();
  for (size_t i = 0, n = pending.size(); i < n; ++i) {
    CSymHead* h = heads[i];
    if (h->m_glyph != kUnassignedGlyph || h->m_tupletKey) continue;
    if (const int c = h->m_length; c > shorter) {
      const int b = h->m_time, end = b + c, inBeat = b % beat;
      // With the head at its own place, or one earlier than its end there, the next onset is
      // the next head's when that is no tuplet member, and the measure's end after the last
      // head. A head with another after it at its own onset goes to SetLength.
      const bool nextAtEnd = i + 1 < count ? work[i + 1]->m_time == end && !work[i + 1]->m_tupletKey
                                           : i + 1 == count && end == measureEnd;
      if (nextAtEnd && (work[i] == h || work[i]->m_time < end) && (inBeat == 0 || inBeat + c <= beat)) {
        m_onsetHint = i + 1;
        if (c == last.length) {
          h->m_glyph = last.glyph;
          h->m_flagCount = last.flagCount;
          h->m_dotted = last.dotted;
          continue;
        }
        if (c % grid == 0) {
          if (!ExactValue(h))
            if (const BYTE r = SplitNote(h, 0, true, nullptr); r != kBuildOk) return r;
          readWork();
          continue;
        }
      }
    }
    if (const BYTE r = percussion ? SetPercussionLength(h) : SetLength(h); r != kBuildOk) return r;
    readWork();
  }
  if (scoreNotes) CopyLinkedValues();
  const BYTE voices = BuildVoices();
  if (graces)
    for (const auto& list : m_graces) m_allSymbols.insert(m_allSymbols.end(), list.begin(), list.end());
  return voices;
}

namespace {

// The accidental memory has a cell for each letter of eleven octaves on each of three staves,
// those of one letter and octave side by side: a stave's cell is the place's plus the stave.
constexpr int kCells = 77, kStaveCells = 4;
// Where a key is written at a key signature: its place in the accidental memory (its octave
// times seven plus its letter, times kStaveCells; kNoCell outside the eleven octaves) and the
// accidental the key signature's table gives it.
constexpr uint16_t kNoCell = 0xFFFF;
struct KeyPlace {
  uint16_t cell;
  BYTE accidental;
};

KeyPlace PlaceOfKey(int keySig, int k) {
  const NoteName name = NoteNameAt(keySig, ((k % 12) + 12) % 12);
  int octave = k / 12 - (name.step == -1 ? 1 : 0) + (name.step == 7 ? 1 : 0);
  if (octave == -1) octave = 0;
  const int letter = (name.step + 7) % 7;
  const bool kept = k >= 0 && k <= 131 && octave >= 0 && octave <= 10;
  return {kept ? static_cast<uint16_t>((octave * 7 + letter) * kStaveCells) : kNoCell, name.accidental};
}

// A cell of the accidental memory holds the accidental whose alteration is in force (0 none,
// 1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat: each alteration has one) and
// kWritten once the measure wrote one there.
constexpr BYTE kWritten = 8;

// The places of keys 0-131 at every key signature, and the memory as each key signature starts
// it, made when the module loads.
struct KeyPlaces {
  KeyPlace place[15][132];
  BYTE memory[15][kCells * kStaveCells];
};
const KeyPlaces kKeyPlaces = [] {
  KeyPlaces t{};
  for (int sig = 0; sig < 15; ++sig) {
    for (int k = 0; k < 132; ++k) t.place[sig][k] = PlaceOfKey(sig, k);
    for (int cell = 0; cell < kCells * kStaveCells; ++cell) {
      const int alteration = KeySignatureAlteration(sig, cell / kStaveCells % 7);
      t.memory[sig][cell] = static_cast<BYTE>(alteration > 0 ? 1 : alteration < 0 ? 2 : 0);
    }
  }
  return t;
}();

}  // namespace

bool CStaffMeasure::AssignAccidentals(int transposition) {
  // The note names' table reads a signature outside 0-14 as none, as the key signature does.
  const int keySig = m_keySig < 15 ? m_keySig : 7;
  // Each stave's memory starts from the key signature: the measure has written in no cell yet.
  BYTE memory[kCells * kStaveCells];
  std::memcpy(memory, kKeyPlaces.memory[keySig], sizeof memory);
  const KeyPlace* places = kKeyPlaces.place[keySig];
  // Grace notes take their part in onset order, before a head of the same onset.
  std::vector<CSymHead*> withGraces;
  const std::vector<CSymHead*>* order = &m_work;
  if (std::any_of(std::begin(m_graces), std::end(m_graces), [](const auto& l) { return !l.empty(); })) {
    for (const auto& list : m_graces) withGraces.insert(withGraces.end(), list.begin(), list.end());
    withGraces.insert(withGraces.end(), m_work.begin(), m_work.end());
    std::stable_sort(withGraces.begin(), withGraces.end(),
                     [](const CSymHead* a, const CSymHead* b) { return a->m_time < b->m_time; });
    order = &withGraces;
  }
  // The accidental a head at `place` on `stave` shows when it asks for c (`chosen`: a score
  // note's own), and the memory after it: c shows when the letter's alteration in force
  // differs; an explicit sharp or flat the key signature already gives shows once.
  const auto shows = [&memory](KeyPlace place, int stave, int c, bool chosen) {
    if (place.cell == kNoCell || stave > 2) return c;
    BYTE& cell = memory[place.cell + stave];
    const int inForce = cell & (kWritten - 1);
    int r = 0;
    if (c == 0) {
      // An alteration in force (a natural written before, or none, is no alteration) asks for a
      // natural.
      if (inForce != 0 && inForce != 3) r = 3;
    } else if (inForce != c) {
      r = c;
    } else if ((c == 1 || c == 2) && !(cell & kWritten) && chosen) {
      r = c;
    }
    if (r) cell = static_cast<BYTE>(r | kWritten);
    return r;
  };
  bool scoreNote = false;
  for (CSymHead* h : *order) {
    scoreNote |= h->ScoreHead() != nullptr;
    // A head without an explicit accidental, a host note's mostly, is named at the key
    // signature. The transposed key is an int: a key outside the memory's eleven octaves takes
    // the accidental the key signature's table gives it.
    const int e = h->m_scoreIndex >= 0 ? h->m_scoreAccidental : -1;
    if (e == -1) {
      const int k = h->m_noteNumber + transposition;
      const KeyPlace place = k >= 0 && k <= 131 ? places[k] : PlaceOfKey(keySig, k);
      h->m_accidental = shows(place, h->m_stave, place.accidental, false);
      continue;
    }
    // A score note's explicit accidental asks for its letter; the sounding key is moved back to
    // that letter's.
    int k = h->m_noteNumber, c = 0;
    switch (e) {
      case 1: c = 5, k += 2; break;
      case 2: c = 2, k += 1; break;
      case 3: c = 3; break;
      case 4: c = 1, k -= 1; break;
      case 5: c = 4, k -= 2; break;
      default: break;
    }
    k += transposition;
    const bool inRange = k >= 0 && k <= 131;
    const KeyPlace place = inRange ? kKeyPlaces.place[7][k] : PlaceOfKey(7, k);
    if (c == 0) c = inRange ? places[k].accidental : PlaceOfKey(keySig, k).accidental;
    h->m_scoreAccidental = shows(place, h->m_stave, c, true);
  }
  // The graces went through with the working list's heads.
  if (order != &m_work) scoreNote = std::any_of(m_work.begin(), m_work.end(), [](CSymHead* h) { return h->ScoreHead(); });
  return scoreNote;
}

// ---------------------------------------------------------------- written lengths

namespace {

constexpr double kFitLow = 0.8695652173913044, kFitHigh = 1.25;

int RoundAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }
int CeilTo(int v, int step) { return step > 0 ? (v + step - 1) / step * step : v; }

}  // namespace

bool CStaffMeasure::Percussion() const { return m_staff && m_staff->m_byte0 == kPercussion; }

bool CStaffMeasure::InWork(const CSymHead* head) const {
  return std::find(m_work.begin(), m_work.end(), head) != m_work.end();
}

void CStaffMeasure::InsertSorted(CSymHead* head) {
  auto it = m_work.begin();
  while (it != m_work.end() && (*it)->m_time < head->m_time) ++it;
  m_work.insert(it, head);
  head->m_placed = true;
}

namespace {
// The onset of the first head at or after `time` that is no tuplet member, from a working list
// in onset order when `inOrder`; `hint` is where the last search ended. Made where it is
// called: lengths ask for it head by head.
inline int NextOnsetIn(const std::vector<CSymHead*>& work, bool inOrder, size_t& hint, int time, int none) {
  // The working list is in onset order: the heads before `time` are passed by halving.
  // Lengths are asked for in onset order: the search starts where the last one ended when
  // every head before that place is earlier.
  auto it = work.begin();
  if (time > 0 && inOrder && !work.empty() && work.front()->m_time >= 0) {
    const size_t at = hint;
    if (at > 0 && at < work.size() && work[at - 1]->m_time < time)
      it = work.begin() + static_cast<long>(at);
    else
      it = std::lower_bound(work.begin(), work.end(), time, [](const CSymHead* h, int t) { return h->m_time < t; });
  }
  for (; it != work.end(); ++it)
    if (static_cast<unsigned>((*it)->m_time) >= static_cast<unsigned>(time) && !(*it)->m_tupletKey) {
      hint = static_cast<size_t>(it - work.begin());
      return (*it)->m_time;
    }
  return none;
}
}  // namespace

int CStaffMeasure::NextOnset(int time) const {
  return NextOnsetIn(m_work, m_workInOrder, m_onsetHint, time, m_measureLength);
}

void CStaffMeasure::SetNoteValue(CSymHead* h, int variant, int level) {
  if (variant < 0 || variant > 2 || level < 0 || level >= m_displayQuantize) return;
  const int* table = variant == 0 ? m_plain : variant == 1 ? m_dotted : m_triplet;
  h->m_length = table[level + 1];
  h->m_glyph = level == 0 ? 0 : level == 1 ? 2 : 4;
  h->m_flagCount = static_cast<BYTE>(level >= 3 ? level - 2 : 0);
  h->m_dotted = variant == 1 ? 1 : 0;
}

namespace {
// The value an exact search found last given to a head of its length, as the search would give
// it; false for another length. Made where it is called: most heads of a measure share a few
// values. The grid tables drop the value when they no longer give it.
template <class Hit>
inline bool TakeLastExact(const Hit& last, CSymHead* h) {
  if (last.length != h->m_length || last.level < 0) return false;
  h->m_glyph = last.glyph;
  h->m_flagCount = last.flagCount;
  h->m_dotted = last.dotted;
  return true;
}
}  // namespace

BOOL CStaffMeasure::ExactValue(CSymHead* h) {
  // Most heads of a measure share a few values: the last one found is tried first.
  if (TakeLastExact(m_lastExact, h)) return TRUE;
  for (int variant : {0, 1})
    for (int i = 0; i < m_displayQuantize; ++i)
      if ((variant == 0 ? m_plain : m_dotted)[i + 1] == h->m_length) {
        SetNoteValue(h, variant, i);
        m_lastExact = {h->m_length, variant, i, h->m_glyph, h->m_flagCount, h->m_dotted};
        return TRUE;
      }
  return FALSE;
}

BOOL CStaffMeasure::NearestValue(CSymHead* h) {
  const int c = h->m_length;
  const double lo = c * kFitLow, hi = c * kFitHigh;
  int e = -1;
  BOOL set = FALSE;
  for (int i = 0; i < m_displayQuantize && e < 0; ++i) {
    const int x = m_plain[i + 1];
    if ((lo <= x && x <= hi) || (c == 0 && x == 0)) {
      SetNoteValue(h, 0, i);
      e = x;
      set = TRUE;
    }
  }
  for (int i = 0; i < m_displayQuantize; ++i) {
    const int x = m_dotted[i + 1];
    if (lo <= x && x <= hi && (e < 0 || std::abs(x - c) < std::abs(e - c))) {
      SetNoteValue(h, 1, i);
      set = TRUE;
    }
  }
  return set;
}

inline bool CStaffMeasure::CrossesBeat(int b, int length) const {
  const int beat = std::max(1, m_beatLength), nextBeat = (b / beat + 1) * beat;
  return b % beat != 0 && b + length > nextBeat && nextBeat != b + length;
}

BYTE CStaffMeasure::SetLength(CSymHead* h) {
  const int g = GridStep(), b = h->m_time, c = h->m_length, end = b + c;
  const int n = NextOnsetIn(m_work, m_workInOrder, m_onsetHint, end, m_measureLength);
  auto fits = [&](int x) { return (c <= g && x <= g) || (c * kFitLow <= x && x <= c * kFitHigh); };
  if (c == 0) {
    h->m_length = g;
    ExactValue(h);
    return kBuildOk;
  }
  // A length that is a note value and crosses no beat is taken as it is, as SplitNote would.
  const auto exact = [&](int x) {
    h->m_length = x;
    return !CrossesBeat(b, x) && (TakeLastExact(m_lastExact, h) || ExactValue(h)) ? kBuildOk
                                                                                    : SplitNote(h, 0, true, nullptr);
  };
  // A note that lasts up to the next onset, as most do, keeps its length: the beat is no nearer,
  // and a positive length fits itself.
  if (n == end && c > 0) {
    if (c % g == 0) return exact(c);
  } else {
    const int f = CeilTo(end, m_beatLength);
    if (std::abs(f - end) < std::abs(n - end)) {
      const int x = f - b;
      if (fits(x) && x % g == 0) return exact(x);
    }
    const int x = n - b;
    if (fits(x) && x % g == 0) return exact(x);
  }
  h->m_length = CeilTo(b + RoundAway(c * kFitLow), g) - b;
  return SplitNote(h, 0, false, nullptr);
}

BYTE CStaffMeasure::SetPercussionLength(CSymHead* h) {
  const int b = h->m_time, end = b + h->m_length;
  int n = m_measureLength;
  for (const CSymHead* o : m_work)
    if (o->m_time > b && !o->m_tupletKey && o->m_homeStave == h->m_homeStave) {
      n = o->m_time;
      break;
    }
  const int f = CeilTo(end, m_beatLength);
  if (h->m_length == 0) {
    h->m_length = GridStep();
    ExactValue(h);
    return kBuildOk;
  }
  if (f - b < n - b) {
    h->m_length = f - b;
  } else {
    h->m_length = n - b;
    if (n < m_measureLength && (h->m_tieFlags & kTieIntoNext) && m_carryOut) {
      h->m_tieFlags = 0;
      if (POSITION p = m_carryOut->Find(h)) m_carryOut->RemoveAt(p);
    }
  }
  return SplitNote(h, 0, true, nullptr);
}

CSymHead* CStaffMeasure::SplitHead(CSymHead* h, int a) {
  if (a >= h->m_length) return nullptr;
  if (Percussion() || h->m_beamId) {
    if (Percussion()) h->m_length = a;
    if (m_carryOut)
      if (POSITION p = m_carryOut->Find(h)) m_carryOut->RemoveAt(p);
    return nullptr;
  }
  CSymHead* c = m_heads.Make(static_cast<const HeadFields&>(*h));
  if (!c) return nullptr;
  c->m_glyph = kUnassignedGlyph;
  c->m_time = h->m_time + a;
  c->m_absTime = m_measureStart + c->m_time;
  c->m_rawTime = h->m_time + a;
  c->m_length = h->m_length - a;
  c->m_accidental = 0;
  if (c->m_scoreAccidental > 0) c->m_scoreAccidental = 0;
  c->m_tieFlags = static_cast<BYTE>(h->m_tieFlags | kTieFromPrevious);
  c->m_tiePartner = h;
  if (m_carryOut)
    if (POSITION p = m_carryOut->Find(h)) m_carryOut->SetAt(p, c);
  h->m_length = a;
  h->m_tieFlags |= kTieIntoNext;
  h->m_tieNext = 1;
  InsertSorted(c);
  return c;
}

BYTE CStaffMeasure::SplitNote(CSymHead* h, int k, bool exact, CSymHead** lastNew) {
  if (lastNew) *lastNew = nullptr;
  const int b = h->m_time, end = b + h->m_length, beat = std::max(1, m_beatLength);
  int s = 0, first = k, second = k;
  const int nextBeat = (b / beat + 1) * beat;
  if (b % beat != 0 && end > nextBeat && nextBeat != end) {
    s = nextBeat - b;
    first = k + 1;
    second = k;
  } else {
    if (exact ? ExactValue(h) : NearestValue(h)) return kBuildOk;
    int level = -1;
    for (int i = k; i < m_levelCount && level < 0; ++i) {
      const int l = static_cast<int>(m_beatLevels[i]);
      const int boundary = l > 0 ? (b / l + 1) * l : 0;
      if (l > 0 && boundary > b && boundary < end) level = i;
    }
    if (level < 0) return kBuildUnwritten;
    const int l = static_cast<int>(m_beatLevels[level]);
    if (b % l == 0 && end % l != 0) {
      s = (end / l) * l - b;
      first = level;
      second = level + 1;
    } else {
      s = (b / l + 1) * l - b;
      first = level + 1;
      second = level;
    }
  }
  // A continuation whose partner can take the first part whole lets it.
  if ((h->m_tieFlags & kTieFromPrevious) && h->m_tiePartner && InWork(h->m_tiePartner)) {
    CSymHead* p = h->m_tiePartner;
    const int kept = p->m_length;
    p->m_length = kept + s;
    if (ExactValue(p)) {
      h->m_time += s;
      h->m_absTime += s;
      h->m_length -= s;
      m_work.erase(std::find(m_work.begin(), m_work.end(), h));
      InsertSorted(h);
      return SplitNote(h, second, exact, lastNew);
    }
    p->m_length = kept;
  }
  if (Percussion()) {
    h->m_length = s;
    if (m_carryOut)
      if (POSITION pos = m_carryOut->Find(h)) {
        h->m_tieFlags = 0;
        m_carryOut->RemoveAt(pos);
      }
    return SplitNote(h, first, true, lastNew);
  }
  if (h->m_beamId) {
    if (m_carryOut)
      if (POSITION pos = m_carryOut->Find(h)) m_carryOut->RemoveAt(pos);
    NearestValue(h);
    return kBuildOk;
  }
  CSymHead* c = SplitHead(h, s);
  if (!c) {
    NearestValue(h);
    return kBuildOk;
  }
  CSymHead* last = nullptr;
  if (const BYTE r = SplitNote(h, first, true, &last); r != kBuildOk) return r;
  if (last) c->m_tiePartner = last;
  CSymHead* lastOfContinuation = nullptr;
  const BYTE r = SplitNote(c, second, exact, &lastOfContinuation);
  if (lastNew) *lastNew = lastOfContinuation ? lastOfContinuation : c;
  return r;
}

// ---------------------------------------------------------------- rests

void CStaffMeasure::SetRestValue(CSymRest* r, int variant, int level, int stave) {
  if (level < 0 || level > 6) return;
  const int* table = variant == 0 ? m_plain : variant == 1 ? m_dotted : m_triplet;
  r->m_length = table[level + 1];
  r->m_glyph = 14 + level;
  const double y = Percussion() ? PercussionRestY(stave, level) : PlainRestY(stave, level, m_staveGap);
  r->m_y = RoundAway(y * m_space);
  r->m_stave = r->m_homeStave = static_cast<BYTE>(stave);
}

double CStaffMeasure::PlainRestY(int stave, int level, int staveGap) {
  const double g = staveGap;
  static const double kStave0[4] = {16.0, 16.5, 15.2, 16.2};
  const int row = std::clamp(level, 0, 3);
  if (stave == 0) return kStave0[row];
  if (stave == 1) {
    static const double kBase[4] = {37, 37, 37.2, 37.2}, kLine[4] = {30, 29, 32, 30};
    return kBase[row] - (kLine[row] - g) / 2;
  }
  static const double kBase[4] = {28, 28.5, 27.2, 28.2};
  return kBase[row] + g;
}

BOOL CStaffMeasure::ExactRestValue(CSymRest* r, int stave) {
  for (int i = 0; i < 7; ++i)
    if (m_plain[i + 1] == r->m_length) {
      SetRestValue(r, 0, i, stave);
      return TRUE;
    }
  return FALSE;
}

BYTE CStaffMeasure::SplitRest(CSymRest* r, std::vector<CSymRest*>& list, int k, int stave) {
  const int g = GridStep();
  if (stave >= 4 || g <= 0 || r->m_length % g) return kBuildUnwritten;
  if (ExactRestValue(r, stave)) return kBuildOk;
  const int b = r->m_time, end = b + r->m_length;
  int level = -1;
  for (int i = k; i < m_levelCount && level < 0; ++i) {
    const int l = static_cast<int>(m_beatLevels[i]);
    const int boundary = l > 0 ? (b / l + 1) * l : 0;
    if (l > 0 && boundary > b && boundary < end) level = i;
  }
  if (level < 0) return kBuildUnwritten;
  const int l = static_cast<int>(m_beatLevels[level]);
  int at = 0, first = 0, second = 0;
  if (b % l == 0 && end % l != 0) {
    at = end / l * l;
    first = level;
    second = level + 1;
  } else {
    at = (b / l + 1) * l;
    first = level + 1;
    second = level;
  }
  auto* r2 = new (std::nothrow) CSymRest(static_cast<const RestFields&>(*r));
  if (!r2) return kBuildNoMemory;
  r2->m_time = at;
  r2->m_length = end - at;
  r->m_length = at - b;
  auto it = std::find(list.begin(), list.end(), r);
  it = it == list.end() ? list.begin() : it;
  while (it != list.end() && (*it)->m_time < r2->m_time) ++it;
  list.insert(it, r2);
  if (const BYTE res = SplitRest(r, list, first, stave); res != kBuildOk) return res;
  return SplitRest(r2, list, second, stave);
}

// ---------------------------------------------------------------- triplets

namespace {
// How many times 3 divides a time, counted up to `most`; 0 is divided without end.
int ThreesIn(int t, int most) {
  unsigned u = t < 0 ? 0u - static_cast<unsigned>(t) : static_cast<unsigned>(t);
  if (!u) return most;
  int n = 0;
  for (; n < most && u % 3 == 0; ++n) u /= 3;
  return n;
}

// The heads of the working list at one onset, without copying them.
struct HeadRange {
  CSymHead* const* first;
  CSymHead* const* last;
  CSymHead* const* begin() const { return first; }
  CSymHead* const* end() const { return last; }
};
}  // namespace

bool CStaffMeasure::FitsSlot(const CSymHead* h, int d, int e) const {
  const double c = h->m_length;
  return (c <= e && d <= e) || (c * kFitLow <= d && d <= c * kFitHigh);
}

// The working list is in onset order: the heads at one onset are found by halving.
std::pair<size_t, size_t> CStaffMeasure::HeadsAt(int time) const {
  const auto byTime = [](const CSymHead* h, int t) { return h->m_time < t; };
  const auto first = std::lower_bound(m_work.begin(), m_work.end(), time, byTime);
  auto last = first;
  while (last != m_work.end() && (*last)->m_time == time) ++last;
  return {static_cast<size_t>(first - m_work.begin()), static_cast<size_t>(last - m_work.begin())};
}

bool CStaffMeasure::StartsAt(int time) const {
  const auto [first, last] = HeadsAt(time);
  return first != last;
}

// A head is a group's first member only when nothing starts where its written end would fall.
bool CStaffMeasure::AcceptFirstPosition(const CSymHead* h) const {
  const int f = CeilTo(h->m_time + RoundAway(kFitLow * h->m_length), GridStep());
  return !StartsAt(f);
}

bool CStaffMeasure::MatchTripletAtSecond(int b, int d, int e, Positions& pos, WORD* flags) {
  *flags = 0;
  auto candidate = [](const CSymHead* h) { return !h->m_tupletKey && !h->m_beamId; };
  auto at = [&](int time) {
    const auto [first, last] = HeadsAt(time);
    return HeadRange{m_work.data() + first, m_work.data() + last};
  };
  for (CSymHead* h : at(b))
    if (candidate(h) && FitsSlot(h, d, e)) {
      pos[1].push_back(h);
      *flags |= static_cast<WORD>(1 << (4 * h->m_homeStave + 1));
    }
  if (pos[1].empty()) return false;
  for (CSymHead* h : at(b - d))
    if (candidate(h) && FitsSlot(h, d, e) && AcceptFirstPosition(h)) {
      pos[0].push_back(h);
      *flags |= static_cast<WORD>(1 << (4 * h->m_homeStave));
    }
  for (CSymHead* h : at(b + d))
    if (candidate(h) && (FitsSlot(h, d, e) || h->m_length >= d)) {
      pos[2].push_back(h);
      *flags |= static_cast<WORD>(1 << (4 * h->m_homeStave + 2));
    }
  return (*flags & 0x5555) != 0;
}

bool CStaffMeasure::MatchTripletAtThird(int b, int d, int e, Positions& pos, WORD* flags) {
  *flags = 0;
  auto candidate = [](const CSymHead* h) { return !h->m_tupletKey && !h->m_beamId; };
  auto at = [&](int time) {
    const auto [first, last] = HeadsAt(time);
    return HeadRange{m_work.data() + first, m_work.data() + last};
  };
  for (CSymHead* h : at(b))
    if (candidate(h) && (h->m_length > d || FitsSlot(h, d, e))) {
      pos[2].push_back(h);
      *flags |= static_cast<WORD>(1 << (4 * h->m_homeStave + 2));
    }
  for (CSymHead* h : at(b - 2 * d))
    if (candidate(h) && FitsSlot(h, d, e) && AcceptFirstPosition(h)) {
      pos[0].push_back(h);
      *flags |= static_cast<WORD>(1 << (4 * h->m_homeStave));
    }
  return (*flags & 0x1111) != 0;
}

BYTE CStaffMeasure::MarkTriplet(std::vector<CSymHead*>& heads, int level, int e, int role, int key) {
  const int d = m_triplet[level + 1];
  for (CSymHead* h : heads) {
    if (!FitsSlot(h, d, e) && h->m_length > d && !SplitHead(h, d) && !Percussion() && !h->m_beamId)
      return kBuildNoMemory;
    SetNoteValue(h, 2, level);
    h->m_tupletKey = key;
    h->m_tupletRole = static_cast<BYTE>(role);
  }
  return kBuildOk;
}

BYTE CStaffMeasure::FindTriplets() {
  if (m_work.empty()) return kBuildOk;
  // A group needs two heads at least; a lone one only goes back onto the plain grid.
  const bool groups = m_work.size() >= 2;
  const int q = m_displayQuantize, e = m_triplet[q];
  // The members found at each place, a scratch list: measures are built one at a time on a thread.
  static thread_local Positions pos;
  // A head starts a group of a level only on the second or third place, at a multiple of the
  // level's step d that is no multiple of 3d: 3 divides its time exactly as often as it divides
  // d. A level whose step holds fewer threes than every head's time has no such head.
  // Counted up to `most`: when 3^most divides every head's time, as it mostly does, the count
  // is most without counting. A head off the grid that is no group's member is moved onto it
  // after the groups are made: one pass asks every head both while no group is made, which
  // leaves the heads as they are. A time a common multiple of 3^most and the grid step
  // divides, as most do, answers both at once.
  // These come from the grid tables alone, which a song's measures mostly share: those of the
  // thread's last measure are kept with the tables they came from.
  struct LevelCounts {
    int q = -1, grid = 0;
    int steps[8] = {};
    int most = 0;
    int64_t power = 1, both = 1;
  };
  static thread_local LevelCounts counts;
  const int g = GridStep();
  if (counts.q != q || counts.grid != g || !std::equal(m_triplet + 1, m_triplet + q + 1, counts.steps + 1)) {
    counts.q = q;
    counts.grid = g;
    std::copy(std::begin(m_triplet), std::end(m_triplet), counts.steps);
    counts.most = 0;
    for (int i = 0; i < q; ++i)
      if (m_triplet[i + 1] > 0) counts.most = std::max(counts.most, ThreesIn(m_triplet[i + 1], 64) + 1);
    counts.power = 1;
    for (int k = 0; k < counts.most; ++k) counts.power *= 3;
    counts.both = g > 0 ? std::lcm(counts.power, int64_t{g}) : counts.power;
  }
  const int most = counts.most;
  const int64_t power = counts.power, both = counts.both;
  const auto allDivided = [&] {
    return std::all_of(m_work.begin(), m_work.end(), [power](const CSymHead* h) { return h->m_time % power == 0; });
  };
  const auto fewestThrees = [&](bool everyOne) {
    if (everyOne) return most;
    int n = most;
    for (const CSymHead* h : m_work) {
      n = std::min(n, ThreesIn(h->m_time, most));
      if (n == 0) break;
    }
    return n;
  };
  const auto offGrid = [g](const CSymHead* h) { return !h->m_tupletKey && h->m_time % g; };
  // The common multiple divides by an int division when it is an int, as it mostly is.
  bool everyDivided = true, anyOffGrid = false;
  const auto ask = [&](auto common) {
    for (const CSymHead* h : m_work) {
      if (h->m_time % common == 0) continue;
      if (h->m_time % power) everyDivided = false;
      if (offGrid(h)) anyOffGrid = true;
    }
  };
  if (both <= std::numeric_limits<int>::max())
    ask(static_cast<int>(both));
  else
    ask(both);
  int threes = groups ? fewestThrees(everyDivided) : 0;
  // Making a group may add heads: the count is taken again after one.
  const int before = m_tupletCounter;
  int counted = m_tupletCounter;
  // No level's step holds `most` threes: while every head's time does, no level has a head to
  // start a group, and the levels are not looked at.
  for (int i = 0; groups && threes < most && i < q; ++i) {
    const int d = m_triplet[i + 1];
    if (d <= 0) continue;
    if (counted != m_tupletCounter) {
      threes = fewestThrees(allDivided());
      counted = m_tupletCounter;
    }
    if (ThreesIn(d, most) < threes) continue;
    for (size_t index = 0; index < m_work.size(); ++index) {
      {
        // On to the next head at a multiple of the level's step.
        CSymHead* const* work = m_work.data();
        const size_t count = m_work.size();
        while (index < count && work[index]->m_time % d) ++index;
        if (index == count) break;
      }
      CSymHead* t = m_work[index];
      const int c = t->m_time;
      // Only a head on the second or third place of a triplet of this level starts a group.
      if (c % d || t->m_tupletKey || t->m_beamId) continue;
      const int p = (c / d) % 3;
      if (p == 0 || c + (3 - p) * d > m_measureLength) continue;
      CSymHead* following = index + 1 < m_work.size() ? m_work[index + 1] : nullptr;
      for (auto& heads : pos) heads.clear();
      WORD flags = 0;
      const bool confirmed = p == 1 ? MatchTripletAtSecond(c, d, e, pos, &flags) : MatchTripletAtThird(c, d, e, pos, &flags);
      const int s = c - p * d;
      if (!confirmed) continue;
      const int key = ++m_tupletCounter;
      for (int role = 0; role < 3; ++role)
        if (const BYTE r = MarkTriplet(pos[role], i, e, role, key); r != kBuildOk) return r;
      for (int stave = 0; stave < 4; ++stave) {
        const int field = (flags >> (4 * stave)) & 0x7;
        if (!field) continue;
        for (int k = 0; k < 3; ++k) {
          if (field & (1 << k)) continue;
          auto* rest = new (std::nothrow) CSymRest;
          if (!rest) return kBuildNoMemory;
          rest->m_time = s + k * d;
          rest->m_tupletKey = key;
          rest->m_tupletRole = static_cast<BYTE>(k);
          SetRestValue(rest, 2, i, stave);
          auto it = m_tripletRests.begin();
          while (it != m_tripletRests.end() && (*it)->m_time < rest->m_time) ++it;
          m_tripletRests.insert(it, rest);
        }
      }
      // On with the symbol that followed the trigger before the group was made.
      if (!following) break;
      index = static_cast<size_t>(std::find(m_work.begin(), m_work.end(), following) - m_work.begin()) - 1;
    }
  }
  if (m_tupletCounter != before) anyOffGrid = std::any_of(m_work.begin(), m_work.end(), offGrid);
  if (anyOffGrid) {
    const std::vector<CSymHead*> all = m_work;
    for (CSymHead* h : all)
      if (offGrid(h)) SnapOffGrid(h);
  }
  return kBuildOk;
}

void CStaffMeasure::SnapOffGrid(CSymHead* h) {
  const int g = GridStep();
  int a = static_cast<int>(RoundToGrid(static_cast<unsigned>(std::max(h->m_rawTime, 0))));
  if (a >= m_measureLength) a = m_measureLength - g;
  h->m_time = a;
  h->m_absTime = a + m_measureStart;
  if (a + h->m_length > m_measureLength) h->m_length = m_measureLength - a;
  if (m_carryOut)
    if (POSITION p = m_carryOut->Find(h)) {
      m_carryOut->RemoveAt(p);
      AddCarryOut(h);
    }
  if (const auto it = std::find(m_work.begin(), m_work.end(), h); it != m_work.end()) {
    m_work.erase(it);
    InsertSorted(h);
  }
}
