// The links between the notes of score items: marks joining two notes of an item (slurs, lines,
// arpeggios, curves with a glyph), two-note tremolo pairs, tuplets the score data groups, and
// beamed grace groups. Each makes a connected mark in the line's mark list; the pairs, tuplets and
// grace groups also change the heads they join.
#include <algorithm>
#include <new>

#include "interfaces/ScoreData.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/notation/StaffMeasure.h"
#include "plugins/staff/plugin/StaffSetting.h"

namespace {
constexpr BYTE kTablatureKind = 3;

// A connected mark of a symbol of the measure, with the fields every maker sets.
CCnctMark* NewLinkMark(BYTE type, BYTE kind, POSITION track, POSITION block, LONG owner, int index, int measure) {
  auto* mark = new (std::nothrow) CCnctMark;
  if (!mark) return nullptr;
  mark->m_linkType = type;
  mark->m_linkKind = kind;
  mark->m_glyph = LinkGlyph(type, kind, mark->m_glyph);
  mark->m_track = track;
  mark->m_block = block;
  mark->m_scoreOwner = owner;
  mark->m_scoreIndex = index;
  mark->m_placement = 6;
  mark->m_measure = measure;
  return mark;
}

// PairTremolos joins the heads of kinds 2 to 4, and DrawTremoloMark passes the font the kind less
// one, 1 to 3.
bool TremoloKind(BYTE kind) { return kind >= 2 && kind <= 4; }
}  // namespace

bool CStaffMeasure::TabStaff() const { return m_staff && m_staff->StaffKind() == kTablatureKind; }

// Links a note forward to the first later note of the item with the same number in the same slot,
// so three coded notes sharing a number give two marks, first to second and second to third. The
// last note starts nothing, as no note follows it.
BYTE CStaffMeasure::AddItemLinks(POSITION track, POSITION block, LONG art, const std::vector<SCOREITEMRECORD>& item,
                                 size_t index, int itemTime) {
  if (!m_marks || index + 1 >= item.size()) return kBuildOk;
  const SCOREITEMRECORD& r = item[index];
  const BYTE k0 = r.lines[0].code, k1 = r.lines[1].code;
  // A tremolo pair is PairTremolos' to link.
  if ((k0 || k1) && TremoloKind(k1)) return kBuildOk;
  const LONG offset = r.timeOffset;
  // Each slot is a link type of its own, so one note can start up to three marks. A slot whose
  // partner is missing is passed over and the others are still tried.
  for (int link = 0; link <= 2; ++link) {
    BYTE kind = r.lines[link].code;
    if (!kind) continue;
    const LONG key = r.lines[link].number;
    size_t j = index + 1;
    while (j < item.size() && item[j].lines[link].number != key) ++j;
    if (j >= item.size()) continue;
    if (link == 2 && (kind == 5 || kind == 6)) {
      // The curve's direction follows the two pitches.
      const int from = ItemKey(r), to = ItemKey(item[j]);
      if (from != to) kind = from < to ? 5 : 6;
    }
    CCnctMark* mark = NewLinkMark(static_cast<BYTE>(link), kind, track, block, art, static_cast<int>(index), m_measure);
    if (!mark) return kBuildNoMemory;
    if (link == 1) mark->m_linkKey = key;
    mark->m_endIndex = static_cast<int>(j);
    const LONG endOffset = item[j].timeOffset;
    mark->SetTime(itemTime + offset);
    mark->m_length = endOffset - offset;
    m_marks->InsertByAnchor(mark);
  }
  return kBuildOk;
}

// Gives the two heads of a pair one shared id, with m_beamKey 0 on the first and 1 on the second.
// CopyLinkedValues reads these keys and AddScoreBeam gathers symbols by the id, so both depend on
// this pass having run.
BYTE CStaffMeasure::PairTremolos() {
  for (size_t i = 0; i < m_work.size(); ++i) {
    CSymScHead* s = m_work[i]->ScoreHead();
    if (!s || s->m_beamId || !TremoloKind(s->m_markKind[1])) continue;
    CSymScHead* partner = nullptr;
    for (size_t j = i + 1; j < m_work.size() && !partner; ++j) {
      CSymScHead* p = m_work[j]->ScoreHead();
      if (p && p->m_markKind[1] == s->m_markKind[1] && p->m_markValue[1] == s->m_markValue[1] &&
          p->m_scoreOwner == s->m_scoreOwner && !p->m_beamId)
        partner = p;
    }
    if (!partner) return kBuildOk;
    const int pair = ++m_tremoloCounter;
    s->m_beamId = partner->m_beamId = pair;
    s->m_beamKey = 0;
    partner->m_beamKey = 1;
    partner->m_length = s->m_length;
    s->m_tieFlags = partner->m_tieFlags = 0;
    CCnctMark* mark =
        m_marks ? NewLinkMark(kLinkLine, s->m_markKind[1], s->m_track, s->m_block, s->m_scoreOwner, s->m_scoreIndex,
                              m_measure)
                : nullptr;
    if (m_marks && !mark) return kBuildNoMemory;
    if (!mark) continue;
    mark->m_event = s->m_event;
    mark->SetTime(s->m_time);
    mark->m_length = s->m_length;
    mark->m_endIndex = partner->m_scoreIndex;
    mark->m_homeStave = s->m_homeStave;
    // DrawGroupMark finds the stem group to draw on by this id.
    mark->m_groupKey = pair;
    mark->m_bothStaves = TabStaff();
    m_marks->InsertByAnchor(mark);
  }
  return kBuildOk;
}

// Snaps the heads of each tuplet in the score data onto evenly spaced positions from a beat's
// start, gives them a shared key and fills empty positions with rests. Members have one owner and
// home stave and the same kind, number and member value.
BYTE CStaffMeasure::MakeScoreTuplets() {
  const auto tupletNote = [](CSymHead* h) {
    const CSymScHead* s = h->ScoreHead();
    return s && s->m_markKind[3] && !s->GetTupletId();
  };
  if (std::none_of(m_work.begin(), m_work.end(), tupletNote)) return kBuildOk;
  // Members move onto the tuplet's positions: the walk keeps the order they had.
  const std::vector<CSymHead*> order = m_work;
  // The destructor puts m_work back in time order on each way out, the returns for lack of memory
  // included. The stable sort leaves heads of equal time in their former order.
  struct Sorted {
    std::vector<CSymHead*>& work;
    ~Sorted() {
      std::stable_sort(work.begin(), work.end(), [](const CSymHead* a, const CSymHead* c) { return a->m_time < c->m_time; });
    }
  } sorted{m_work};
  for (size_t i = 0; i < order.size(); ++i) {
    CSymScHead* s = order[i]->ScoreHead();
    const int b = s ? s->m_markKind[3] : 0;
    if (!b || s->GetTupletId()) continue;
    int member = s->m_itemFlags & 0xFF, span = s->m_itemFlags >> 8;
    // With no values stored the kind decides: a triplet (kind 1) takes member 3, kinds 2 to 5 take
    // 4, higher ones 5, all over span 2.
    if (!member && !span) {
      span = 2;
      member = b == 1 ? 3 : b <= 5 ? 4 : 5;
    }
    const int n = b + 2;
    // A kind or level the tables do not hold shows the notes untupled.
    if (n > 15 || member > 6 || span > 6 || m_beatLength <= 0) continue;
    // d is the length of one position and w that of the whole tuplet. Kind 3 has n = 5 and reads
    // row 1 of m_tuplet4to7. An entry of zero or less skips the tuplet, since the snapping below
    // divides by d.
    const int d = n == 3 ? m_triplet2[member + 1] : n <= 7 ? m_tuplet4to7[n - 4][member] : m_tuplet8to15[n - 8][member];
    const int w = m_plain[span + 1];
    if (d <= 0) continue;
    std::vector<CSymScHead*> members{s};
    for (size_t j = i + 1; j < order.size(); ++j) {
      CSymScHead* o = order[j]->ScoreHead();
      if (o && o->m_markKind[3] == b && o->m_markValue[3] == s->m_markValue[3] && o->m_scoreOwner == s->m_scoreOwner &&
          !o->GetTupletId() && (o->m_itemFlags & 0xFF) == (s->m_itemFlags & 0xFF) && o->m_homeStave == s->m_homeStave)
        members.push_back(o);
    }
    // Whole division finds the start of the beat the first member lies in: 700 with beats of 480
    // gives 480.
    const int f = s->m_time / m_beatLength * m_beatLength;
    for (CSymScHead* h : members) {
      const int t = h->m_time;
      // Rounds to the nearest position. With f 480, d 160 and w 480, a head at 700 goes to 640;
      // one at 560 is equally near 480 and 640 and takes the start; one at 940 would round to 960
      // and is held at the last position, 800.
      int at = f + (t - f + d / 2) / d * d;
      if (std::abs(at - t) >= std::abs(f - t) && at != f) at = f;
      if (at > f + w - d) at = f + w - d;
      if (at > m_measureLength - d) at = m_measureLength - d;
      if (h->m_time != at) m_workInOrder = false;
      h->m_time = at;
      h->m_absTime = m_measureStart + at;
    }
    const int key = ++m_tupletCounter;
    const int positions = b + 2;
    CSymBase* last = nullptr;
    for (int k = 0; k < positions; ++k) {
      const int at = f + k * d;
      // The last position takes what is left, so the lengths add up to w: with w 480 and seven
      // positions of 68 the last gets 72.
      const int length = k == positions - 1 ? f + w - at : d;
      bool filled = false;
      for (CSymScHead* h : members) {
        if (h->m_time != at) continue;
        h->m_length = length;
        h->m_glyph = member == 0 ? 0 : member == 1 ? 2 : 4;
        h->m_flagCount = static_cast<BYTE>(member >= 3 ? member - 2 : 0);
        h->m_dotted = 0;
        h->m_tupletKey = key;
        h->m_tupletRole = static_cast<BYTE>(k);
        h->m_tupletKind = 1;
        filled = true;
        last = h;
      }
      if (filled) continue;
      auto* rest = new (std::nothrow) CSymRest;
      if (!rest) return kBuildNoMemory;
      rest->m_time = at;
      rest->m_tupletKind = 1;
      rest->m_tupletKey = key;
      rest->m_tupletRole = static_cast<BYTE>(k);
      rest->m_stave = rest->m_homeStave = s->m_homeStave;
      SetRestValue(rest, 2, member, s->m_homeStave);
      rest->m_length = length;
      auto it = m_tripletRests.begin();
      while (it != m_tripletRests.end() && (*it)->m_time < at) ++it;
      m_tripletRests.insert(it, rest);
      last = rest;
    }
    if (!m_marks) continue;
    CCnctMark* mark =
        NewLinkMark(kLinkTuplet, static_cast<BYTE>(b), s->m_track, s->m_block, s->m_scoreOwner, s->m_scoreIndex, m_measure);
    if (!mark) return kBuildNoMemory;
    mark->m_event = s->m_event;
    mark->SetTime(f);
    mark->m_length = w;
    mark->m_startSymbol = s;
    mark->m_endSymbol = last;
    mark->m_homeStave = s->m_homeStave;
    mark->m_groupKey = key;
    mark->m_bothStaves = TabStaff();
    m_marks->InsertByAnchor(mark);
  }
  return kBuildOk;
}

BYTE CStaffMeasure::GroupGraces() {
  for (int v = 0; v < 4; ++v) {
    const auto& list = m_graces[v];
    for (size_t i = 0; i < list.size(); ++i) {
      CSymGrace* g = list[i];
      // m_noFlag points to the group a grace has joined, so a set value also keeps it from being
      // grouped twice.
      if (!g->m_markKind[4] || g->m_noFlag || g->m_graceKind == 84) continue;
      std::vector<CSymGrace*> members{g};
      for (size_t j = i + 1; j < list.size(); ++j) {
        CSymGrace* o = list[j];
        if (o->m_markKind[4] == g->m_markKind[4] && o->m_scoreOwner == g->m_scoreOwner &&
            o->m_markValue[4] == g->m_markValue[4] && o->m_homeStave == g->m_homeStave && !o->m_noFlag)
          members.push_back(o);
      }
      if (members.size() < 2) continue;
      auto* group = new (std::nothrow) CSymGraceGroup;
      if (!group) return kBuildNoMemory;
      // Listed before it is filled, so a failure to make the mark below leaves the group with its
      // measure.
      m_graceGroups[v].emplace_back(group);
      int hi = g->m_staffPos, lo = g->m_staffPos;
      for (CSymGrace* m : members) {
        group->m_members.push_back(m);
        m->m_noFlag = group;
        hi = std::max(hi, m->m_staffPos);
        lo = std::min(lo, m->m_staffPos);
      }
      // Voice 1 stems up and voice 2 down; other voices go by the highest and lowest head of the
      // whole group, so its members agree.
      group->m_stemUp = g->m_voice == 1 ? 1 : g->m_voice == 2 ? 0 : StemUp(g->m_stave, hi, lo, m_staveGap, m_clefs);
      if (!m_marks) continue;
      CCnctMark* mark =
          NewLinkMark(kLinkGraces, g->m_markKind[4], g->m_track, g->m_block, g->m_scoreOwner, g->m_scoreIndex, m_measure);
      if (!mark) return kBuildNoMemory;
      mark->m_event = g->m_event;
      mark->SetTime(g->m_time);
      mark->m_homeStave = g->m_homeStave;
      mark->m_graceGroup = group;
      mark->m_bothStaves = TabStaff();
      m_marks->InsertByAnchor(mark);
    }
  }
  return kBuildOk;
}

// Repeats the first head's length, glyph and dot on the second of its pair, found by the shared id
// and m_beamKey 1. Heads with id zero are in no pair.
void CStaffMeasure::CopyLinkedValues() {
  for (const CSymHead* s : m_work) {
    if (!s->m_beamId || s->m_beamKey != 0) continue;
    for (CSymHead* p : m_work)
      if (p != s && p->m_beamKey == 1 && p->m_beamId == s->m_beamId) {
        p->m_length = s->m_length;
        p->m_glyph = s->m_glyph;
        p->m_dotted = s->m_dotted;
        break;
      }
  }
}

// Puts the symbol in the group that holds its pair id, or starts a new one. A chord goes by its
// first head's id; a symbol without a head has id zero and is left out.
BYTE CStaffMeasure::AddScoreBeam(CSymBase* symbol) {
  const CSymHead* first = symbol->AsChord() ? symbol->AsChord()->First() : symbol->AsHead();
  const int k = first ? first->m_beamId : 0;
  if (!k) return kBuildOk;
  for (const auto& g : m_scoreBeams)
    if (g->FindMemberByBeamId(k)) {
      g->m_members.push_back(symbol);
      return kBuildOk;
    }
  auto* g = new (std::nothrow) CSymStemGroup;
  if (!g) return kBuildNoMemory;
  g->m_members.push_back(symbol);
  m_scoreBeams.emplace_back(g);
  return kBuildOk;
}

void CStaffMeasure::SetScoreBeamStems() {
  for (const auto& g : m_scoreBeams) {
    // A group led by a bare score head keeps its direction, as DrawTremoloMark then goes by the
    // head's box and takes the stems as up.
    if (g->m_members.empty() || g->m_members.front()->AsScoreHead()) continue;
    const CSymNote* first = g->m_members.front()->AsChord();
    // A leading symbol that is no chord, or a chord without heads, gives no range to measure, so
    // up is the default.
    if (!first || !first->First()) {
      g->m_stemUp = 1;
      continue;
    }
    int hi = first->m_topPos, lo = first->m_bottomPos;
    for (const CSymBase* m : g->m_members)
      if (const CSymNote* n = const_cast<CSymBase*>(m)->AsChord()) {
        hi = std::max(hi, n->m_topPos);
        lo = std::min(lo, n->m_bottomPos);
      }
    const BYTE voice = first->First()->m_voice;
    g->m_stemUp = voice == 1 ? 1 : voice == 2 ? 0 : StemUp(first->First()->m_stave, hi, lo, m_staveGap, m_clefs);
  }
}
