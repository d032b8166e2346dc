// Glissando and arpeggio of the editing toolkit: a run over the keys of one colour between two
// notes in a template's rhythm, and a chord spread in time by a template's onsets and releases.
#include <algorithm>
#include <cstring>

#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/Ornament.h"

using namespace zep::kadel::ornament;

namespace {

// What an arpeggio note carries while the arpeggio is built: offsets of its start from the
// template's first start and of its end from the template's last end.
struct ArpgInfo {
  BYTE velocity;
  // The shifts rewrite `onset` and `release`; the initial pair keeps the template's offsets, so
  // that the scaling steps work from them and not from values already moved.
  int64_t onset, release, initialOnset, initialRelease;
};
// The struct travels as raw bytes in a note's meta data, and GetInfo recognises it by this size
// alone.
static_assert(sizeof(ArpgInfo) == 40);

bool GetInfo(const CKadelWrkEvnt* e, ArpgInfo* info) {
  BYTE* data = nullptr;
  if (e->GetMeta(nullptr, &data) != sizeof(ArpgInfo) || !data) return false;
  std::memcpy(info, data, sizeof *info);
  return true;
}

void SetInfo(CKadelWrkEvnt* e, const ArpgInfo& info) {
  e->SetMeta(0, reinterpret_cast<const BYTE*>(&info), sizeof info);
}

// With a template range of 100 to 580, a note at 220 with gate 240 gets onset 120 and release 460
// - 580 = -120. Within the range, onsets are not negative and releases are not positive.
ArpgInfo FreshInfo(const CKadelWrkEvnt* e, int64_t first, int64_t last) {
  const int64_t onset = e->GetTime() - first, release = e->GetTime() + e->GetGateTime() - last;
  return ArpgInfo{e->GetPost2(), onset, release, onset, release};
}

// Changes the info of every note that has one.
template <class F>
void ForInfo(CKadelEvntList* list, F f) {
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    ArpgInfo info;
    if (!e || !GetInfo(e, &info)) continue;
    f(e, info);
    // `info` is a local copy, so changes made by `f` reach the note only through this write.
    SetInfo(e, info);
  }
}

// Offsets can be negative, and -2.5 must become -3 as 2.5 becomes 3; the ornament Round would give
// -2.
int64_t RoundAway(double v) { return static_cast<int64_t>(v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5)); }

// Puts the same event pointers into `to`, not copies: a change made through one list shows in the
// other, and `to` must not delete them.
void NotesOf(CKadelEvntList* from, CKadelEvntList* to) {
  for (POSITION p = from->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = from->GetNext(p);
    if (IsNote(e)) to->AddTail(e);
  }
}

}  // namespace

int CKadelWrkUtil::AddNoteList(CKadelNoteList* keys, BYTE note) {
  if (!keys) return 1;
  keys->Add(note);
  return 0;
}

// Collects the keys in the colour of `from`, ending at the key of that colour next to `to` on the
// side the run comes from. From 60 up to 72, both white, it gathers 60, 62, 64, 65, 67, 69 and 71;
// `to` itself is left out.
int CKadelWrkUtil::GetGlisNoteNum(BYTE from, BYTE to, int fromWhite, int toWhite, int rising, CKadelNoteList* keys) {
  if (!keys) return 1;
  BYTE last = 0;
  int found;
  if (rising)
    found = fromWhite ? (toWhite ? CKadelUtil::GetPrevWhiteNote(to, &last) : CKadelUtil::GetPrevWhiteNoteByBlackNote(to, &last))
                      : (toWhite ? CKadelUtil::GetPrevBlackNoteByWhiteNote(to, &last) : CKadelUtil::GetPrevBlackNote(to, &last));
  else
    found = fromWhite ? (toWhite ? CKadelUtil::GetNextWhiteNote(to, &last) : CKadelUtil::GetNextWhiteNoteByBlackNote(to, &last))
                      : (toWhite ? CKadelUtil::GetNextBlackNoteByWhiteNote(to, &last) : CKadelUtil::GetNextBlackNote(to, &last));
  if (!found) return 1;
  BYTE key = from;
  // The end key is added after the loop, so a run whose first key already is the end key yields
  // exactly one key.
  while (rising ? key < last : key > last) {
    AddNoteList(keys, key);
    BYTE next = 0;
    const int stepped = rising ? (fromWhite ? CKadelUtil::GetNextWhiteNote(key, &next) : CKadelUtil::GetNextBlackNote(key, &next))
                               : (fromWhite ? CKadelUtil::GetPrevWhiteNote(key, &next) : CKadelUtil::GetPrevBlackNote(key, &next));
    // Running out of keys is not an error: the keys gathered so far stand.
    if (!stepped) return 0;
    key = next;
  }
  AddNoteList(keys, last);
  return 0;
}

int CKadelWrkUtil::InsertNoteGlis(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE from, BYTE to,
                                  BYTE velocity, int64_t start, int64_t length, int64_t, int64_t) {
  if (!wrk || !blk || !tmpl || from == to) return 1;
  CKadelNoteList keys;
  int r = GetGlisNoteNum(from, to, CKadelUtil::IsWhiteNote(from), CKadelUtil::IsWhiteNote(to), from < to, &keys);
  if (r) return r;
  const int n = static_cast<int>(keys.GetSize());
  int m = 0;
  for (POSITION p = tmpl->GetHeadPosition(); p;)
    if (IsNote(tmpl->GetNext(p))) ++m;
  // A template with enough notes is used directly, its surplus notes being ignored. A shorter one
  // is first stretched to `n` notes by interpolation, which needs at least two notes.
  if (m >= n) return MagNoteGlis(wrk, blk, tmpl, from, velocity, start, length, &keys, n);
  if (m < 2) return 1;
  CKadelEvntList built;
  r = CorrectNoteGlis(tmpl, &built, n);
  if (!r) r = MagNoteGlis(wrk, blk, &built, from, velocity, start, length, &keys, n);
  // `built` owns the copies made for it, so it is emptied after a failure too.
  DelEvntList(&built);
  return r;
}

int CKadelWrkUtil::CorrectNoteGlis(CKadelEvntList* tmpl, CKadelEvntList* out, int count) {
  if (!tmpl || !out) return 1;
  CKadelEvntList notes;
  NotesOf(tmpl, &notes);
  int64_t first = 0, last = 0;
  if (notes.GetCount() >= count || GetNoteTimeRange(tmpl, &first, &last) || last <= first || notes.IsEmpty()) return 1;
  for (int i = 0; i < count; ++i) {
    // Dividing by `count` and not `count - 1` leaves room for the last note to sound: a range of 0
    // to 960 with 8 notes gives starts at 0, 120 and so on up to 840.
    const int64_t t = first + Round(static_cast<double>(i) * (last - first) / count);
    CKadelWrkEvnt *a = nullptr, *b = nullptr;
    SearchWrkEvntList(&notes, t, &a, &b);
    CKadelWrkEvnt* c = nullptr;
    // A lone `a` is copied whole and keeps its own time instead of taking `t`.
    if (a && !b) {
      c = FreeCopy(a);
    } else if (a && b) {
      // For t = 120 between a note at 0 with velocity 80 and one at 480 with velocity 100, the
      // ratio is 0.25 and the new velocity 85. Gate times are blended the same way.
      const double r = static_cast<double>(t - a->GetTime()) / (b->GetTime() - a->GetTime());
      c = FreeCopy(a);
      c->SetTime(t, 0);
      c->SetGateTime(NotNegative(a->GetGateTime() + Round(r * (b->GetGateTime() - a->GetGateTime()))));
      c->SetPost2(Clamp7(a->GetPost2() + Round(r * (b->GetPost2() - a->GetPost2()))));
    } else {
      // Before the first note or after the last pair: the nearer end note.
      c = FreeCopy(t < notes.GetHead()->GetTime() ? notes.GetHead() : notes.GetTail());
      c->SetTime(t, 0);
    }
    out->AddTail(c);
  }
  // MagNoteGlis measures its span up to this marker; without it the span would end at the last
  // copy's own release.
  auto* eod = new CKadelWrkEvnt();
  eod->SetStatus(0xFF);
  eod->SetMeta(1, reinterpret_cast<const BYTE*>("EOD"), 3);
  eod->SetTime(last, 0);
  out->AddTail(eod);
  return 0;
}

int CKadelWrkUtil::MagNoteGlis(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE, BYTE velocity,
                               int64_t start, int64_t length, CKadelNoteList* keys, int count) {
  if (!wrk || !blk || !tmpl || !keys || count <= 0 || keys->GetSize() < count) return 1;
  std::vector<const CKadelWrkEvnt*> copies;
  int64_t startMark = 0, endMark = 0;
  bool endFound = false;
  for (POSITION p = tmpl->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* t = tmpl->GetNext(p);
    // The span ends at the marker or at the start of the first note beyond `count`, whichever
    // comes first. A marker that comes early leaves the remaining keys without notes.
    if (IsMarker(t, "EOD") || (IsNote(t) && static_cast<int>(copies.size()) == count)) {
      endMark = t->GetTime();
      endFound = true;
      break;
    }
    if (!IsNote(t)) continue;
    if (copies.empty()) startMark = t->GetTime();
    copies.push_back(t);
  }
  if (copies.empty()) return 1;
  // Without an end mark the keys fill the length up to the last copy's end.
  if (!endFound) endMark = copies.back()->GetTime() + copies.back()->GetGateTime();
  // Maps the template span onto `length`: a span of 960 and a length of 480 give 0.5, so a note
  // 240 after the first lands 120 after `start`. An empty span keeps the template's timing and
  // avoids a division by zero.
  const double factor = endMark == startMark ? 1.0 : static_cast<double>(length) / (endMark - startMark);
  // The first note gets exactly `velocity` and the others keep their distance from it: 70 and 80
  // with velocity 100 become 100 and 110, clamped by PlaceNote.
  const int offset = velocity - copies.front()->GetPost2();
  int r = 1;
  for (size_t k = 0; k < copies.size(); ++k) {
    const CKadelWrkEvnt* c = copies[k];
    r = PlaceNote(wrk, blk, RecordOf(c), start + Round((c->GetTime() - startMark) * factor),
                  Scaled(c->GetGateTime(), factor), keys->GetAt(static_cast<int>(k)), c->GetPost2() + offset, nullptr);
    if (r) return r;
  }
  return r;
}

// Tells whether the arpeggio falls: 1 when its earliest note lies above the middle of the pitch
// range. For 60 to 72 the middle is 60 + 6 = 66, so an earliest note of 72 means falling and 66
// still means rising.
int CKadelWrkUtil::CheckNoteArpg(CKadelEvntList* notes, CKadelWrkEvnt* earliest) {
  BYTE lo = 0, hi = 0;
  if (!earliest || GetNoteLH(notes, &lo, &hi)) return 0;
  const BYTE middle = static_cast<BYTE>(lo + static_cast<int>(std::trunc((hi - lo + 1) * 0.5)));
  return middle < earliest->GetPost1() ? 1 : 0;
}

// Has to run before NoteOnShiftAOfArpg, which passes over notes without info.
int CKadelWrkUtil::AddWrkArpgInfo(CKadelEvntList* notes, int64_t first, int64_t last) {
  if (!notes) return 1;
  for (POSITION p = notes->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = notes->GetNext(p);
    if (e) SetInfo(e, FreshInfo(e, first, last));
  }
  return 1;
}

int CKadelWrkUtil::CorrectNoteArpg(CKadelEvntList* notes, int64_t first, int64_t last, CKadelEvntList* out, int count,
                                   int falling) {
  BYTE lo = 0, hi = 0;
  if (!notes || !out || notes->GetCount() >= count || last <= first || GetNoteLH(notes, &lo, &hi) || lo >= hi) return 1;
  for (int j = 0; j < count; ++j) {
    // Falling runs are built from the top pitch down, so that the new notes pair up with chord
    // keys sorted the same way.
    const int i = falling ? count - 1 - j : j;
    // With 60 to 72 and four notes the pitches are 60, 63, 66 and 69; the top pitch itself is not
    // reached.
    const int pitch = std::min(127, lo + static_cast<int>(Round(static_cast<double>(i) * (hi - lo) / count)));
    CKadelWrkEvnt *a = nullptr, *b = nullptr;
    // The cast matters: it asks for neighbours by pitch, where the glissando passes a 64-bit time.
    SearchWrkEvntList(notes, static_cast<BYTE>(pitch), &a, &b);
    CKadelWrkEvnt* c = nullptr;
    if (a && b) {
      const double r = static_cast<double>(pitch - a->GetPost1()) / (b->GetPost1() - a->GetPost1());
      c = FreeCopy(a);
      c->SetPost1(static_cast<BYTE>(pitch));
      c->SetPost2(Clamp7(a->GetPost2() + Round(r * (b->GetPost2() - a->GetPost2()))));
      c->SetTime(NotNegative(a->GetTime() + Round(r * (b->GetTime() - a->GetTime()))), 0);
      c->SetGateTime(NotNegative(a->GetGateTime() + Round(r * (b->GetGateTime() - a->GetGateTime()))));
      // The copy's times are new, so offsets taken over from `a` would no longer fit them.
      SetInfo(c, FreshInfo(c, first, last));
    } else if (a) {
      c = FreeCopy(a);
    } else {
      c = FreeCopy(notes->GetTail());
      SetInfo(c, FreshInfo(c, first, last));
    }
    out->AddTail(c);
  }
  return 0;
}

int CKadelWrkUtil::NoteOnShiftAOfArpg(CKadelEvntList* chord, CKadelEvntList* notes, CKadelEvntList* out,
                                      int64_t start) {
  if (!chord || !notes || !out) return 1;
  int paired = 0;
  POSITION t = notes->GetHeadPosition();
  // Pairs chord keys and template notes in list order until the shorter list ends. Both lists must
  // therefore be sorted in the same direction beforehand. `out` receives the template notes
  // themselves, not copies.
  for (POSITION c = chord->GetHeadPosition(); c && t;) {
    const CKadelWrkEvnt* key = chord->GetNext(c);
    CKadelWrkEvnt* n = notes->GetNext(t);
    ArpgInfo info;
    // A note without info also uses up the chord key fetched with it.
    if (!GetInfo(n, &info)) continue;
    n->SetTime(NotNegative(start + info.onset), 0);
    n->SetPost1(key->GetPost1());
    // Read back from the note, because a start below 0 was raised to 0.
    info.onset = n->GetTime() - start;
    SetInfo(n, info);
    out->AddTail(n);
    ++paired;
  }
  return paired ? 0 : 1;
}

int CKadelWrkUtil::NoteOffShiftAOfArpg(CKadelEvntList* list, int64_t start, int64_t length) {
  if (!list || length <= 0) return 1;
  ForInfo(list, [&](CKadelWrkEvnt* e, ArpgInfo& info) {
    // Needs the final start time, so it follows NoteOnShiftAOfArpg. With start 1000, length 480,
    // release -120 and a note at 1060, the end is 1360 and the gate 300.
    e->SetGateTime(NotNegative(start + length + info.release - e->GetTime()));
    info.release = e->GetTime() + e->GetGateTime() - (start + length);
  });
  return 0;
}

int CKadelWrkUtil::NoteOnShiftCOfArpg(CKadelEvntList* list, int64_t maxOnset, int64_t halfLength, int64_t start) {
  if (!list || maxOnset == 0) return 1;
  const double factor = static_cast<double>(halfLength) / maxOnset;
  ForInfo(list, [&](CKadelWrkEvnt* e, ArpgInfo& info) {
    // The end is taken before the start moves, so the note still ends where it did and only its
    // gate changes. A largest onset of 480 and a half length of 240 halve an onset of 120 to 60.
    const int64_t end = e->GetTime() + e->GetGateTime();
    info.onset = RoundAway(info.initialOnset * factor);
    e->SetTime(NotNegative(start + info.onset), 0);
    e->SetGateTime(NotNegative(end - e->GetTime()));
  });
  return 0;
}

int CKadelWrkUtil::NoteOffShiftDOfArpg(CKadelEvntList* list, int64_t minRelease, int64_t minusHalfLength,
                                       int64_t start, int64_t length) {
  if (!list || minRelease == 0) return 1;
  // Both values are negative, which makes the factor positive: -240 / -480 turns a release of -120
  // into -60, moving the end later.
  const double factor = static_cast<double>(minusHalfLength) / minRelease;
  ForInfo(list, [&](CKadelWrkEvnt* e, ArpgInfo& info) {
    info.release = RoundAway(info.initialRelease * factor);
    e->SetGateTime(NotNegative(start + length + info.release - e->GetTime()));
  });
  return 0;
}

// Answers 1 when the first note in the list is still sounding as the last one starts. `time`
// receives the last note's end in either case.
int CKadelWrkUtil::NoteOffCheckOfArpg(CKadelEvntList* list, int64_t* time) {
  if (!list || list->IsEmpty()) return 0;
  const CKadelWrkEvnt* first = list->GetHead();
  const CKadelWrkEvnt* last = list->GetTail();
  if (time) *time = last->GetTime() + last->GetGateTime();
  return first->GetTime() + first->GetGateTime() > last->GetTime() ? 1 : 0;
}

int CKadelWrkUtil::NoteOffResetOfArpg(CKadelEvntList* list, int64_t end) {
  if (!list) return 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    e->SetGateTime(NotNegative(end - e->GetTime()));
  }
  return 1;
}

int CKadelWrkUtil::StoreEvntOfArpg(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* list, BYTE velocity) {
  if (!wrk || !blk || !list || list->IsEmpty()) return 1;
  const int offset = velocity - list->GetHead()->GetPost2();
  int r = 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    // The working info is cleared before the record is taken for the block's note.
    e->DeleteGmem();
    e->SetMetaType(0);
    r = PlaceNote(wrk, blk, RecordOf(e), e->GetTime(), e->GetGateTime(), e->GetPost1(), e->GetPost2() + offset,
                  nullptr);
    if (r) return r;
  }
  return r;
}

int64_t CKadelWrkUtil::GetEvntNoteOnMaxInterval(CKadelEvntList* list) {
  // For a list without info the result stays at the lowest value, which cannot pass the caller's
  // test against half the length.
  int64_t best = INT64_MIN;
  if (list) ForInfo(list, [&](CKadelWrkEvnt*, ArpgInfo& info) { best = std::max(best, info.initialOnset); });
  return best;
}

int64_t CKadelWrkUtil::GetEvntNoteOffMinInterval(CKadelEvntList* list) {
  int64_t best = INT64_MAX;
  if (list) ForInfo(list, [&](CKadelWrkEvnt*, ArpgInfo& info) { best = std::min(best, info.initialRelease); });
  return best;
}

int CKadelWrkUtil::InsertNoteArpg(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* chord, CKadelEvntList* tmpl,
                                  int64_t start, int64_t length, int64_t, int64_t) {
  if (!wrk || !blk || !chord || !tmpl) return 1;
  CKadelEvntList copy, notes, keys, built, result;
  // The steps below rewrite times, pitches and meta data, so they work on a copy and leave the
  // caller's template alone.
  CopyEvntListByTempo(wrk, start, tmpl, &copy);
  int r = 1;
  int64_t first = 0, last = 0;
  if (!copy.IsEmpty() && GetNoteTimeRange(&copy, &first, &last) == 0) {
    NotesOf(&copy, &notes);
    CKadelWrkEvnt* earliest = nullptr;
    // Fetched before the sorts by key, while the notes still stand in template order;
    // CheckNoteArpg needs this note to find the direction.
    GetEvnt(&notes, 0, &earliest);
    SortByKey(&notes, 1);
    const int falling = CheckNoteArpg(&notes, earliest);
    if (falling) SortByKey(&notes, 0);
    AddWrkArpgInfo(&notes, first, last);
    NotesOf(chord, &keys);
    SortByKey(&keys, falling ? 0 : 1);
    CKadelEvntList* used = &notes;
    // If no longer set can be built, the original notes are used and the surplus chord keys get no
    // note.
    if (notes.GetCount() < keys.GetCount() &&
        CorrectNoteArpg(&notes, first, last, &built, keys.GetCount(), falling) == 0)
      used = &built;
    r = NoteOnShiftAOfArpg(&keys, used, &result, start);
    if (!r) r = NoteOffShiftAOfArpg(&result, start, length);
    if (!r) {
      const int64_t m = GetEvntNoteOnMaxInterval(&result), n = GetEvntNoteOffMinInterval(&result);
      // Keeps starts within the first half of the length and ends within the second. For length
      // 480, a largest onset of 400 is scaled down to 240, and a smallest release of -300 up to
      // -240.
      if (m > length / 2) NoteOnShiftCOfArpg(&result, m, length / 2, start);
      if (length / -2 > n) NoteOffShiftDOfArpg(&result, n, length / -2, start, length);
      int64_t end = 0;
      // When the first note overlaps the last, all notes are made to end together at the last
      // note's end.
      if (NoteOffCheckOfArpg(&result, &end)) NoteOffResetOfArpg(&result, end);
      CKadelWrkEvnt* firstKey = nullptr;
      GetEvnt(&keys, 0, &firstKey);
      r = StoreEvntOfArpg(wrk, blk, &result, firstKey ? firstKey->GetPost2() : 0);
    }
  }
  // Only `copy` and `built` own events. The other lists merely point into these two or into the
  // caller's chord and must not be deleted.
  DelEvntList(&copy);
  DelEvntList(&built);
  return r;
}
