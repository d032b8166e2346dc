// The voice lists of a measure: heads joined into chords, the gaps filled with rests, beams
// within the beat and the beam span, tuplet groups, and stem directions.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/plugin/StaffSetting.h"

namespace {
constexpr BYTE kNormal = 0, kByChannel = 1, kPercussion = 2, kTablature = 3, kThreeStaves = 4;
int Round(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// The beat (of `beat` ticks, more than 0) a time falls in: where a time lies against it, as a
// comparison of time / beat, read from the beat's start without a division for the times that
// are not negative (every symbol's, as a measure makes them).
struct BeatOf {
  BeatOf(int time, int beat) : beat(beat), index(time / beat), start(index * beat) {}
  bool Holds(int t) const { return t >= 0 && index >= 0 ? t >= start && t - start < beat : t / beat == index; }
  bool After(int t) const {
    if ((t | index) >= 0) [[likely]]
      return t < start;
    return t / beat < index;
  }
  // Whether a time the beat holds is its start, as t % beat == 0.
  bool StartOf(int t) const { return t >= 0 && index >= 0 ? t == start : t % beat == 0; }
  int beat, index, start;
};

// A new beam group at the end of a voice's list, made in the measure's room for them; none
// without memory. For the groups made seldom: AutoBeam makes its own in place.
[[gnu::noinline]] CSymBeamGroup* NewBeamGroup(SymbolArena<CSymBeamGroup>& arena, PooledVector<CSymBeamGroup*>& groups) {
  CSymBeamGroup* g = arena.Make();
  if (g) groups.push_back(g);
  return g;
}
}  // namespace

bool CStaffMeasure::VoiceInUse(int v) const {
  const BYTE kind = m_staff ? m_staff->StaffKind() : kNormal;
  switch (kind) {
    case kNormal: return v == 0 || (v == 1 && m_staff && m_staff->m_byte1);
    case kByChannel: return v <= 1;
    case kTablature: return v == 0;
    case kThreeStaves: return v <= 2;
    case kPercussion: return v >= 0 && v < 4 && ((PercussionVoices() >> v) & 1);
    default: return v == 0;
  }
}

BYTE CStaffMeasure::PercussionVoices() const {
  if (!m_staff) return 1;
  const BYTE mask = static_cast<BYTE>(m_staff->m_byte7 & (m_staff->m_byte1 ? 0x0F : 0x03));
  // A setting the setting dialog never wrote marks no voice: the first stave's first shows.
  return mask ? mask : 1;
}

double CStaffMeasure::PercussionRestY(int v, int level) const {
  const double g = m_staveGap;
  const int row = std::min(std::max(level, 0), 3);
  const BYTE mask = PercussionVoices();
  const bool shared = v < 2 ? (mask & 0x03) == 0x03 : (mask & 0x0C) == 0x0C;
  if (!shared) {
    static const double kUpper[4] = {16, 16.5, 15.2, 16.2}, kBase[4] = {37, 37, 37.2, 37.2}, kLine[4] = {30, 29, 32, 30};
    return v < 2 ? kUpper[row] : kBase[row] - (kLine[row] - g) / 2;
  }
  // Both voices of the stave write rests: the first above the second, placed otherwise while
  // a stave of the kit is drawn as a single line.
  struct Rows {
    double first[4], second[4], lowerFirst[4], lowerSecond[4];
  };
  static const Rows kFiveLines = {{15, 15.5, 14, 15}, {18, 18.5, 17, 18}, {32, 31, 34, 32}, {26, 25, 28, 26}};
  static const Rows kSingleLine = {{16, 16.5, 15, 16}, {17.5, 20, 18.5, 19.5}, {30, 32, 35, 33}, {27, 20, 23, 21}};
  const Rows& rows = m_staff && (m_staff->m_word2 & 0xFF) ? kSingleLine : kFiveLines;
  switch (v) {
    case 0: return rows.first[row];
    case 1: return rows.second[row];
    case 2: return 37 - (rows.lowerFirst[row] - g) / 2;
    default: return 37 - (rows.lowerSecond[row] - g) / 2;
  }
}

BYTE CStaffMeasure::FillRest(int v, int from, int length, PooledVector<CSymBase*>& voice) {
  auto* rest = new (std::nothrow) CSymRest;
  if (!rest) return kBuildNoMemory;
  rest->m_time = from;
  rest->m_length = length;
  rest->m_stave = rest->m_homeStave = static_cast<BYTE>(v);
  // A scratch list, as the voices' own: measures are built one at a time on a thread.
  static thread_local std::vector<CSymRest*> parts;
  parts.assign(1, rest);
  const BYTE r = SplitRest(rest, parts, 0, v);
  for (CSymRest* p : parts) {
    m_voiceRests.emplace_back(p);
    if (r == kBuildOk) voice.push_back(p);
  }
  return r;
}

BYTE CStaffMeasure::BuildVoices() {
  int end[4] = {};
  // The time of each voice's last symbol: the voice is filled in onset order, so a chord to
  // join is looked for only when the last symbol is not before the onset (every new chord of
  // a run of single notes finds one before, without reading the voice's chords and heads).
  int backTime[4] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
  const int grid = GridStep();
  m_allSymbols.reserve(m_work.size() + m_tripletRests.size() + 4);
  // Room for the voices the staff writes; another one grows as it is filled.
  bool inUse[4];
  for (int v = 0; v < 4; ++v)
    if ((inUse[v] = VoiceInUse(v))) {
      m_staves[v].reserve(m_work.size() + 4);
      m_beamGroups[v].reserve(m_work.size() / 2 + 1);
    }

  // A grace keeps its accidental mark itself.
  for (const auto& list : m_graces)
    for (CSymGrace* g : list)
      if (const BYTE res = AttachItemMarks(nullptr, g); res != kBuildOk) return res;
  // The voices with a chord whose beams may join across a beat within the beam span.
  bool spanJoins[4] = {};
  bool spanReaches[5] = {};
  for (int f = 1; f <= 4; ++f)
    spanReaches[f] = m_beamSpan[f - 1] > 0 && m_beatLength > 0 && m_beatLength % m_beamSpan[f - 1] != 0;
  const auto joinsAcross = [&spanReaches](int f) { return f >= 1 && f <= 4 && spanReaches[f]; };
  // Heads and the rests of triplet groups, in onset order (a rest before a head of its time).
  const size_t heads = m_work.size(), rests = m_tripletRests.size();
  // Whether a head keeps to a stem direction of its own (voice 1 up, 2 down): without one, no
  // chord splits for its stem.
  m_voicedHeads = false;
  std::fill(std::begin(m_beatRun), std::end(m_beatRun), nullptr);
  for (size_t h = 0, r = 0; h < heads || r < rests;) {
    const bool restNext = r < rests && (h == heads || m_tripletRests[r]->m_time < m_work[h]->m_time);
    CSymHead* head = restNext ? nullptr : m_work[h++];
    CSymRest* rest = restNext ? m_tripletRests[r++] : nullptr;
    if (head && (head->m_voice == 1 || head->m_voice == 2)) m_voicedHeads = true;
    CSymBase* t = head ? static_cast<CSymBase*>(head) : rest;
    const int v = head ? head->m_homeStave : rest->m_homeStave;
    if (v > 3) return kBuildUnwritten;
    const int onset = head ? head->m_time : rest->m_time, length = head ? head->m_length : rest->m_length;
    PooledVector<CSymBase*>& voice = m_staves[v];
    if (end[v] < onset && (onset - end[v]) % grid == 0 && !(head && head->m_beamId && head->m_beamKey == 1)) {
      const size_t before = voice.size();
      if (const BYTE res = FillRest(v, end[v], onset - end[v], voice); res != kBuildOk) return res;
      m_allSymbols.insert(m_allSymbols.end(), voice.begin() + static_cast<long>(before), voice.end());
      // The rests lie from the voice's end to the onset.
      backTime[v] = end[v];
    }
    // The second head of a tremolo pair shares the first one's time.
    if (!head || !(head->m_beamId && head->m_beamKey == 1)) end[v] = std::max(end[v], onset + length);
    m_allSymbols.push_back(t);
    const bool joinable = backTime[v] >= onset;
    if (rest) {
      voice.push_back(rest);
      backTime[v] = onset;
      AddToTuplet(rest, v);
      continue;
    }
    if (head->m_glyph == 0) {
      voice.push_back(head);
      backTime[v] = onset;
      if (CSymScHead* sc = head->ScoreHead())
        if (const BYTE res = AttachItemMarks(nullptr, sc); res != kBuildOk) return res;
      if (const BYTE res = AddScoreBeam(head); res != kBuildOk) return res;
      continue;
    }
    CSymNote* chord = nullptr;
    for (auto it = voice.rbegin(); joinable && it != voice.rend(); ++it) {
      CSymNote* n = (*it)->Chord();
      const int time = n ? n->Lead()->m_time : (*it)->GetTime();
      if (time < onset) break;
      if (!n || time != onset || n->Lead()->m_length != length) continue;
      const CSymHead* first = n->Lead();
      // Heads of a beam link share a chord with heads of one; a score tuplet's with its own.
      if (head->m_beamId && (!first->m_beamId || first->m_beamKey != head->m_beamKey ||
                             first->m_flagCount != head->m_flagCount))
        continue;
      if (head->m_tupletKey && head->m_tupletKind &&
          (first->m_tupletKey != head->m_tupletKey || !first->m_tupletKind))
        continue;
      chord = n;
      break;
    }
    if (joinsAcross(head->m_flagCount)) spanJoins[v] = true;
    if (chord) {
      // A head joining a beamed chord may become its first: the run is looked at again.
      if (chord->m_noStem) m_beatRun[v] = nullptr;
      if (head->m_beamId) head->m_beamId = chord->First()->m_beamId;
      if (CSymScHead* sc = head->ScoreHead())
        if (const BYTE res = AttachItemMarks(chord, sc); res != kBuildOk) return res;
      chord->AddHead(head);
      head->m_noMarks = chord;
      continue;
    }
    CSymNote* made = m_chords.Make(head);
    if (!made) return kBuildNoMemory;
    head->m_noMarks = made;
    if (CSymScHead* sc = head->ScoreHead())
      if (const BYTE res = AttachItemMarks(made, sc); res != kBuildOk) return res;
    voice.push_back(made);
    backTime[v] = onset;
    // The new chord's links and tuplet are its one head's.
    if (head->m_beamId)
      if (const BYTE res = AddScoreBeam(made); res != kBuildOk) return res;
    if (head->m_flagCount)
      if (const BYTE res = AutoBeam(made, head, v); res != kBuildOk) return res;
    if (head->m_tupletKey) AddToTuplet(made, v);
  }

  for (int v = 0; v < 4; ++v) {
    if (!inUse[v]) continue;
    const int rest = m_measureLength - end[v];
    if (rest > 0 && rest % grid == 0) {
      if (end[v] == 0) {
        auto* whole = new (std::nothrow) CSymRest;
        if (!whole) return kBuildNoMemory;
        m_voiceRests.emplace_back(whole);
        whole->m_time = 0;
        whole->m_length = m_measureLength;
        whole->m_glyph = 14;
        whole->m_stave = whole->m_homeStave = static_cast<BYTE>(v);
        const double g = m_staveGap, s = m_space;
        const double y = Percussion() ? PercussionRestY(v, 0) : v == 0 ? 16.0 : v == 1 ? 37 - (30 - g) / 2 : 37 - 2 * (9 - g) / 2;
        whole->m_y = Round(y * s);
        m_staves[v].push_back(whole);
        m_allSymbols.push_back(whole);
      } else {
        PooledVector<CSymBase*>& voice = m_staves[v];
        const size_t before = voice.size();
        if (const BYTE res = FillRest(v, end[v], rest, voice); res != kBuildOk) return res;
        m_allSymbols.insert(m_allSymbols.end(), voice.begin() + static_cast<long>(before), voice.end());
      }
    }
    // Beams join over the span whether or not a rest ends the voice.
    if (end[v] > 0 && spanJoins[v]) MergeSpanBeams(v);
  }
  // Whether a chord is in no beam group: a chord is a member of one group at most, so the
  // groups' members are as many as the chords only when every chord is in one (as the runs of
  // short notes of a beat mostly are).
  size_t grouped = 0;
  for (const auto& groups : m_beamGroups)
    for (const CSymBeamGroup* g : groups) grouped += g->m_members.size();
  const bool ungrouped = grouped != m_chords.size();
  // A voice without symbols has no stems to set (most staves write one or two voices).
  for (int v = 0; v < 4; ++v)
    if (!m_staves[v].empty())
      if (const BYTE res = SetStems(v, ungrouped); res != kBuildOk) return res;
  SetScoreBeamStems();
  return kBuildOk;
}

// ---------------------------------------------------------------- beams

// A chord in a beam group points to it.
CSymBeamGroup* CStaffMeasure::GroupOf(int, const CSymNote* chord) const { return chord->m_noStem; }

void CStaffMeasure::RemoveGroup(int v, CSymBeamGroup* group) {
  m_beatRun[v] = nullptr;
  auto& list = m_beamGroups[v];
  list.erase(std::remove_if(list.begin(), list.end(), [group](const CSymBeamGroup* g) { return g == group; }), list.end());
}

// Made where BuildVoices calls it, for the chord it has just added (the voice's last symbol)
// with its one head, `lead`.
[[gnu::always_inline]] inline BYTE CStaffMeasure::AutoBeam(CSymNote* n, const CSymHead* lead, int v) {
  if (v >= 4) return kBuildUnwritten;
  PooledVector<CSymBase*>& voice = m_staves[v];
  const int a = lead->m_time, b = lead->m_length, beat = m_beatLength;
  if (const int t = lead->m_tupletKey) {
    m_beatRun[v] = nullptr;
    for (CSymBeamGroup* g : m_beamGroups[v])
      if (g->FindMemberByTupletId(t)) {
        g->m_members.push_back(n);
        n->m_noStem = g;
        return kBuildOk;
      }
    for (auto it = voice.rbegin(); it != voice.rend(); ++it) {
      CSymNote* p = (*it)->Chord();
      if (!p || p == n || p->GetTupletId() != t) continue;
      CSymBeamGroup* g = NewBeamGroup(m_beamGroupArena, m_beamGroups[v]);
      if (!g) return kBuildNoMemory;
      g->m_members = {p, n};
      g->SetMembersNoStem(g);
      break;
    }
    return kBuildOk;
  }
  if (lead->m_beamId) return kBuildOk;
  if (beat <= 0) return kBuildOk;
  // The chord is the voice's last symbol, as BuildVoices has just added it: the search for the
  // chord before it of the same length, ending where it starts, goes back from the one before.
  CSymNote* partner = nullptr;
  bool adjacent = false;
  const BeatOf own(a, beat);
  const size_t last = voice.size() - 1;
  for (size_t j = last; j-- > 0;) {
    CSymBase* s = voice[j];
    CSymNote* p = s->Chord();
    if (!p) {
      if (own.After(s->GetTime())) break;
      continue;
    }
    // A chord of the voice has a head while the voices are built.
    const CSymHead* h = p->Lead();
    if (own.After(h->m_time)) break;
    if (h->m_beamId) continue;
    if (h->m_time + h->m_length == a && h->m_length == b) {
      partner = p;
      // The partner is the chord before this one in the voice: a run of the beat goes on.
      adjacent = j + 1 == last;
      break;
    }
  }
  if (partner) {
    if (CSymBeamGroup* g = GroupOf(v, partner)) {
      if (g->m_members.back() == partner) {
        g->m_members.push_back(n);
        n->m_noStem = g;
        if (!adjacent || m_beatRun[v] != g) m_beatRun[v] = nullptr;
      } else {
        m_beatRun[v] = nullptr;
      }
    } else {
      CSymBeamGroup* made = m_beamGroupArena.Make(partner, n);
      if (!made) return kBuildNoMemory;
      partner->m_noStem = n->m_noStem = made;
      m_beamGroups[v].emplace_back(made);
      // A run from the beat's start: the partner starts the beat (the chord, later in it, does
      // not) and has a flag of its own.
      const CSymHead* first = partner->First();
      m_beatRun[v] = adjacent && first->m_flagCount && own.StartOf(first->m_time) ? made : nullptr;
    }
  }
  if ((a + b) % beat) return kBuildOk;
  // The group lengthened last holds the run of the beat that this chord, the voice's last
  // symbol, ends: it stays as it is.
  const CSymBeamGroup* run = GroupOf(v, n);
  if (run && run == m_beatRun[v] && run->m_members.back() == n &&
      m_beamGroups[v].back() == run)
    return kBuildOk;
  MergeBeatBeams(n, v);
  return kBuildOk;
}

void CStaffMeasure::MergeBeatBeams(CSymNote* n, int v) {
  const int beat = m_beatLength, a = n->GetTime();
  if (a % beat == 0) return;
  PooledVector<CSymBase*>& voice = m_staves[v];
  // The chord is the voice's last symbol as the voice is built.
  auto back = !voice.empty() && voice.back() == n ? voice.rbegin() : std::find(voice.rbegin(), voice.rend(), n);
  if (back == voice.rend()) return;
  auto at = back.base() - 1;
  // AutoBeam has left out a chord that ends the run of the group it lengthened last.
  CSymBeamGroup* own = GroupOf(v, n);
  if (GroupHoldsBeatRun(v, own, n, static_cast<size_t>(at - voice.begin()))) return;
  m_beatRun[v] = nullptr;
  static thread_local std::vector<CSymNote*> run;
  std::vector<CSymNote*>& collected = run;
  collected.assign(1, n);
  CSymNote* cur = n;
  for (auto it = std::make_reverse_iterator(at); it != voice.rend(); ++it) {
    CSymNote* p = (*it)->Chord();
    if (!p || !p->GetFlagCount() || p->First()->m_beamId || p->GetTime() / beat != a / beat) return;
    CSymBeamGroup* g = GroupOf(v, p);
    if (g && g != own && g->m_members.back() != p) continue;
    if (p->GetTime() + p->Length() != cur->GetTime()) return;
    collected.push_back(p);
    cur = p;
    if (p->GetTime() % beat) continue;
    // The run reaches back to the beat: it becomes one group. A group that holds just this
    // run already, made last, stays as it is.
    if (own && !m_beamGroups[v].empty() && own == m_beamGroups[v].back() &&
        own->m_members.size() == collected.size() &&
        std::equal(collected.rbegin(), collected.rend(), own->m_members.begin()) &&
        std::all_of(collected.begin(), collected.end(), [own](const CSymNote* c) { return c->m_noStem == own; }))
      return;
    // Made last in the list, where it stays as the groups it takes over leave.
    CSymBeamGroup* made = NewBeamGroup(m_beamGroupArena, m_beamGroups[v]);
    if (!made) return;
    made->m_members.assign(collected.rbegin(), collected.rend());
    static thread_local std::vector<CSymBeamGroup*> old;
    old.clear();
    for (CSymNote* c : collected)
      if (c->m_noStem && std::find(old.begin(), old.end(), c->m_noStem) == old.end()) old.push_back(c->m_noStem);
    // A chord of a group taken over that the run passed over leaves it with the group, to stand
    // on its own stem: it would otherwise point at a group no list holds, and draw no stem.
    for (CSymBeamGroup* g : old) {
      g->SetMembersNoStem(nullptr);
      RemoveGroup(v, g);
    }
    made->SetMembersNoStem(made);
    return;
  }
}

// Whether the group made last already holds the run that ends with `n` at voice index `at`:
// its members are the voice's symbols up to `n`, one contiguous run of flagged chords of the
// beat from its start. The walk back over the run would then keep the group as it is.
bool CStaffMeasure::GroupHoldsBeatRun(int v, const CSymBeamGroup* own, const CSymNote* n, size_t at) const {
  const auto& groups = m_beamGroups[v];
  if (!own || groups.empty() || groups.back() != own) return false;
  const auto& members = own->m_members;
  const size_t k = members.size();
  if (k < 2 || members.back() != n || at + 1 < k) return false;
  const BeatOf run(n->GetTime(), m_beatLength);
  const PooledVector<CSymBase*>& voice = m_staves[v];
  const size_t first = at + 1 - k;
  // Back from the last member: each one's first head gives its time, length, flags and link.
  int nextTime = n->GetTime();
  for (size_t j = k - 1; j-- > 0;) {
    const CSymNote* p = members[j];
    if (voice[first + j] != p || p->m_noStem != own || p->m_heads.empty()) return false;
    const CSymHead* h = p->m_heads.front();
    if (!h->m_flagCount || h->m_beamId) return false;
    const int t = h->m_time;
    if (!run.Holds(t) || t + h->m_length != nextTime) return false;
    // In the run's beat: only its first member starts on the beat.
    if (run.StartOf(t) != (j == 0)) return false;
    nextTime = t;
  }
  return true;
}

void CStaffMeasure::MergeSpanBeams(int v) {
  static thread_local std::vector<CSymNote*> chords;
  chords.clear();
  // In time order (as a voice is built), the search for the next chord ends past its time.
  bool ordered = true;
  for (CSymBase* s : m_staves[v])
    if (CSymNote* n = s->Chord()) {
      if (!chords.empty() && n->GetTime() < chords.back()->GetTime()) ordered = false;
      chords.push_back(n);
    }
  const int beat = m_beatLength;
  if (beat <= 0) return;
  const int lastBeat = (m_measureLength - 1) / beat;
  for (size_t i = 0; i + 1 < chords.size(); ++i) {
    CSymNote* n = chords[i];
    const int f = n->GetFlagCount();
    if (n->GetTupletId() || n->First()->m_beamId || f < 1 || f > 4) continue;
    if (n->GetTime() / beat == lastBeat) break;
    const int span = m_beamSpan[f - 1];
    if (span <= 0) continue;
    // A span within one beat joins nothing: only chords of another beat join.
    if (beat % span == 0) continue;
    CSymBeamGroup* ng = GroupOf(v, n);
    const int len = ng ? ng->GetCommonLength() : n->Length();
    if (len == 0) continue;
    for (size_t j = i + 1; j < chords.size() && chords[j]->GetTime() / span == n->GetTime() / span; ++j) {
      CSymNote* o = chords[j];
      if (ordered && o->GetTime() > n->GetTime() + len) break;
      if (o->First()->m_beamId || o->GetTupletId() || o->GetTime() / beat == n->GetTime() / beat) continue;
      if (o->GetTime() != n->GetTime() + len || o->Length() != len) continue;
      CSymBeamGroup* og = GroupOf(v, o);
      if (og && og->GetCommonLength() == 0) continue;
      if (ng && og) {
        if (ng == og) break;
        ng->AppendMembers(*og);
        RemoveGroup(v, og);
      } else if (ng) {
        ng->m_members.push_back(o);
      } else if (og) {
        og->m_members.insert(og->m_members.begin(), n);
        ng = og;
      } else {
        CSymBeamGroup* made = NewBeamGroup(m_beamGroupArena, m_beamGroups[v]);
        if (!made) return;
        made->m_members = {n, o};
        ng = made;
      }
      ng->SetMembersNoStem(ng);
      break;
    }
  }
}

void CStaffMeasure::AddToTuplet(CSymBase* s, int v) {
  const int t = s->GetTupletId();
  if (!t) return;
  for (const auto& g : m_tupletGroups[v])
    if (g->FirstTupletId() == t) {
      g->m_members.push_back(s);
      return;
    }
  CSymTupletGroup* g = s->GetTupletKind() ? new (std::nothrow) CScrTrpl : new (std::nothrow) CSymTupletGroup;
  if (!g) return;
  g->m_members.push_back(s);
  m_tupletGroups[v].emplace_back(g);
}

// ---------------------------------------------------------------- stems

int CStaffMeasure::StemUp(int stave, int hi, int lo, int gap, WORD clefs) {
  const int middle = stave == 0 ? 41 : stave == 1 ? 29 - gap : 17 - 2 * gap;
  const int clef = (clefs >> (4 * stave)) & 0x0F;
  if (clef == 1) return hi < middle;
  if (clef >= 4) return 1;
  return lo < middle;
}

bool CStaffMeasure::Opposed(const CSymHead* h, int up) const {
  return (h->m_voice == 2 && up) || (h->m_voice == 1 && !up);
}

bool CStaffMeasure::HasOpposed(const CSymNote* n, int up) const {
  for (const CSymHead* h : n->m_heads)
    if (Opposed(h, up)) return true;
  return false;
}

// Takes the heads whose voice contradicts the direction out of the chord into a new chord with
// the other direction, placed after it; none when every head agrees.
CSymNote* CStaffMeasure::SplitOpposed(int v, CSymNote* n, int up) {
  if (!HasOpposed(n, up)) return nullptr;
  std::vector<CSymHead*> moved;
  for (CSymHead* h : n->m_heads)
    if (Opposed(h, up)) moved.push_back(h);
  if (moved.empty()) return nullptr;
  CSymNote* made = m_chords.Make();
  if (!made) return nullptr;
  std::vector<CSymHead*> kept;
  for (CSymHead* h : n->m_heads)
    if (!Opposed(h, up)) kept.push_back(h);
  for (CSymHead* h : moved) {
    made->AddHead(h);
    h->m_noMarks = made;
    // A moved score note's marks go with it.
    if (!h->AsScoreHead()) continue;
    n->DetachScoreMarks(h->m_scoreOwner, h->m_scoreIndex);
    for (const auto& m : m_headMarks)
      if (m->m_scoreOwner == h->m_scoreOwner && m->m_scoreIndex == h->m_scoreIndex && m->m_placement)
        made->AttachMark(m.get());
  }
  made->m_stemUp = !up;
  n->m_heads.clear();
  n->m_headCount = 0;
  for (CSymHead* h : kept) n->AddHead(h);
  auto& voice = m_staves[v];
  auto it = std::find(voice.begin(), voice.end(), n);
  voice.insert(it == voice.end() ? it : it + 1, made);
  return made;
}

BYTE CStaffMeasure::SetStems(int v, bool ungrouped) {
  const bool perc = Percussion();
  const bool splits = !perc && m_voicedHeads;
  auto direction = [&](const CSymNote* n) {
    return perc ? static_cast<int>(n->First()->m_voice == 1)
                : StemUp(n->First()->m_stave, n->m_topPos, n->m_bottomPos, m_staveGap, m_clefs);
  };
  // Only a split takes heads out of a chord: without one, no member of a group is empty.
  bool emptied = false;
  auto removeEmpty = [&](CSymNote* n) {
    if (!n->m_heads.empty()) return;
    emptied = true;
    auto& voice = m_staves[v];
    voice.erase(std::remove(voice.begin(), voice.end(), n), voice.end());
  };
  // From the end: a split inserts after the chord, an empty chord leaves at its own place.
  for (size_t i = ungrouped ? m_staves[v].size() : 0; i-- > 0;) {
    CSymNote* n = m_staves[v][i]->Chord();
    if (!n || GroupOf(v, n) || n->m_heads.empty()) continue;
    const int d = direction(n);
    n->m_stemUp = d;
    if (n->GetTupletId() || n->First()->m_beamId) {
      if (perc) continue;
      const BYTE voice = n->First()->m_voice;
      n->m_stemUp = voice == 1 ? 1 : voice == 2 ? 0 : d;
      continue;
    }
    if (splits && HasOpposed(n, d)) SplitOpposed(v, n, d);
    removeEmpty(n);
  }
  const size_t groups = m_beamGroups[v].size();
  // A group left without members leaves the list at the end.
  bool unheld = false;
  for (size_t i = 0; i < groups; ++i) {
    CSymBeamGroup* g = m_beamGroups[v][i];
    if (g->m_members.empty()) {
      unheld = true;
      continue;
    }
    int hi = g->m_members.front()->m_topPos, lo = g->m_members.front()->m_bottomPos;
    for (const CSymNote* n : g->m_members) {
      hi = std::max(hi, n->m_topPos);
      lo = std::min(lo, n->m_bottomPos);
    }
    CSymNote* first = g->m_members.front();
    int d = perc ? static_cast<int>(first->First()->m_voice == 1)
                 : StemUp(first->First()->m_stave, hi, lo, m_staveGap, m_clefs);
    if (first->GetTupletId()) {
      // The voices of the first members with the highest and the lowest heads.
      const auto& m = g->m_members;
      const CSymNote* high = *std::find_if(m.begin(), m.end(), [hi](const CSymNote* n) { return n->m_topPos == hi; });
      const CSymNote* low = *std::find_if(m.begin(), m.end(), [lo](const CSymNote* n) { return n->m_bottomPos == lo; });
      const BYTE vh = high->First()->m_voice, vl = low->First()->m_voice;
      const int clef = (m_clefs >> (4 * first->First()->m_stave)) & 0x0F;
      const BYTE vv = clef == 1 ? vh : vl;
      if (clef <= 3) {
        if (d == 1 && vv == 2) d = 0;
        else if (d == 0 && vv == 1) d = 1;
      }
      first->m_stemUp = d;
      g->m_stemUp = d;
      continue;
    }
    // Without a split no member is left without heads.
    if (splits) {
      std::vector<CSymNote*> split;
      for (CSymNote* n : g->m_members)
        if (HasOpposed(n, d))
          if (CSymNote* made = SplitOpposed(v, n, d)) split.push_back(made);
      emptied = emptied || !split.empty();
      if (split.size() >= 2) {
        CSymBeamGroup* other = NewBeamGroup(m_beamGroupArena, m_beamGroups[v]);
        if (!other) return kBuildNoMemory;
        other->m_members.assign(split.begin(), split.end());
        other->m_stemUp = !d;
        other->SetMembersNoStem(other);
        g = m_beamGroups[v][i];
      }
      auto& members = g->m_members;
      if (emptied && std::any_of(members.begin(), members.end(), [](const CSymNote* n) { return n->m_heads.empty(); }))
        for (CSymNote* n : std::vector<CSymNote*>(members.begin(), members.end()))
          if (n->m_heads.empty()) {
            members.erase(std::remove(members.begin(), members.end(), n), members.end());
            removeEmpty(n);
          }
    }
    auto& members = g->m_members;
    g->m_stemUp = d;
    for (CSymNote* n : members) n->m_stemUp = d;
    if (members.size() <= 1) {
      if (!members.empty()) members.front()->m_noStem = nullptr;
      members.clear();
      unheld = true;
    }
  }
  if (!unheld) return kBuildOk;
  auto& list = m_beamGroups[v];
  list.erase(std::remove_if(list.begin(), list.end(), [](const CSymBeamGroup* g) { return g->m_members.empty(); }), list.end());
  return kBuildOk;
}
