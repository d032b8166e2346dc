// Template ornaments of the editing toolkit: trills, turns and mordents played from a small
// template on a note (fitted to the note or at the template's own speed), and tremolos on one
// note or alternating between two chords. The ornamented note itself is left alone.
#include <cmath>
#include <cstring>
#include <vector>

#include "kadel/shell/KadelUtil.h"
#include "kadel/work/CurveDraw.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/Ornament.h"
#include "kadel/work/ValueScale.h"

namespace {

using namespace zep::kadel::ornament;

}  // namespace

// Markers take precedence over notes: SOD replaces the earliest note start and EOD the latest note
// end, and if a marker occurs twice the later one in the list counts. With notes from 10 to 400
// and an EOD at 480, the result is 10 to 480.
int CKadelWrkUtil::GetNoteTimeRange(CKadelEvntList* list, int64_t* first, int64_t* last) {
  if (!list || list->IsEmpty()) return 1;
  int64_t f = 4294967295LL, l = 0;
  bool note = false, sod = false, eod = false;
  int64_t sodTime = 0, eodTime = 0;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    if (IsNote(e)) {
      note = true;
      if (e->GetTime() < f) f = e->GetTime();
      if (e->GetTime() + e->GetGateTime() > l) l = e->GetTime() + e->GetGateTime();
    } else if (IsMarker(e, "SOD")) {
      sod = true;
      sodTime = e->GetTime();
    } else if (IsMarker(e, "EOD")) {
      eod = true;
      eodTime = e->GetTime();
    }
  }
  if (!note && !eod) return 1;
  if (first) *first = sod ? sodTime : f;
  if (last) *last = eod ? eodTime : l;
  return 0;
}

// The starting values 128 and -1 lie outside the pitch range, so the first note replaces both, and
// hi still below 0 means no note was found. The outputs are then left untouched.
int CKadelWrkUtil::GetNoteLH(CKadelEvntList* list, BYTE* lowest, BYTE* highest) {
  if (!list) return 1;
  int lo = 128, hi = -1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* e = list->GetNext(p);
    if (!IsNote(e)) continue;
    lo = e->GetPost1() < lo ? e->GetPost1() : lo;
    hi = e->GetPost1() > hi ? e->GetPost1() : hi;
  }
  if (hi < 0) return 1;
  if (lowest) *lowest = static_cast<BYTE>(lo);
  if (highest) *highest = static_cast<BYTE>(hi);
  return 0;
}

// Fits the whole template into length. With length 480 and tmplLength 960 the factor is 0.5, so a
// template note 240 after origin lasting 240 lands 120 after start and lasts 120. Template pitches
// are symbols that Symbol turns into the note or one of its neighbours. A failure partway leaves
// the notes already placed where they are.
int CKadelWrkUtil::InsertNoteTrill(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE note, BYTE velocity,
                                   char alteration, char upperOffset, char lowerOffset, int64_t start, int64_t length,
                                   int64_t origin, int64_t tmplLength, BYTE choice, CKadelWrkEvnt** out) {
  // A template without length cannot be fitted.
  if (!wrk || !blk || !tmpl || tmplLength == 0) return 1;
  const double factor = static_cast<double>(length) / tmplLength;
  int upper = 0, lower = 0;
  int r = Neighbours(wrk, blk, start, note, alteration, upperOffset, lowerOffset, &upper, &lower);
  if (r) return r;
  bool firstNote = true;
  int offset = 0;
  CKadelWrkEvnt *firstMade = nullptr, *lastMade = nullptr;
  for (POSITION p = tmpl->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* t = tmpl->GetNext(p);
    if (!IsNote(t)) continue;
    const int pitch = Symbol(t->GetPost1(), note, upper, lower);
    if (pitch < 0) return 1;
    // The first template note sets the velocity shift for all: a template starting at 80 for a
    // velocity of 100 adds 20, so a later 64 becomes 84 and the template's own dynamics survive.
    if (firstNote) offset = velocity - t->GetPost2();
    CKadelWrkEvnt* made = nullptr;
    r = PlaceNote(wrk, blk, RecordOf(t), start + Round((t->GetTime() - origin) * factor), Scaled(t->GetGateTime(), factor),
                  pitch, t->GetPost2() + offset, &made);
    if (r) return r;
    if (firstNote) firstMade = made;
    lastMade = made;
    firstNote = false;
  }
  // A choice of 1 hands back the first note made and 0 the last; other values leave out as the
  // caller set it.
  if (out && choice == 1) *out = firstMade;
  if (out && choice == 0) *out = lastMade;
  return 0;
}

// Works in three passes: copy the template at the tempo ratio, choose and shift the copies that
// will sound, then place them in the block. Nothing enters the block before the last pass, so an
// unknown pitch symbol fails without leaving notes behind.
int CKadelWrkUtil::InsertNoteTrill(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE note, BYTE velocity,
                                   char alteration, char upperOffset, char lowerOffset, int64_t start, int64_t length,
                                   int64_t origin, int64_t, int repeat, int prevNote, int nextNote,
                                   CKadelWrkEvnt** out) {
  if (!wrk || !blk || !tmpl) return 1;
  int upper = 0, lower = 0;
  int r = Neighbours(wrk, blk, start, note, alteration, upperOffset, lowerOffset, &upper, &lower);
  if (r) return r;
  const double factor = static_cast<double>(GetCurrentTempo(tmpl, origin)) / SongTempo(wrk, start);

  // Copies at the song's speed, repeated until they pass twice the note's length.
  Copies copies;
  int64_t offset = 0;
  bool done = false;
  while (!done) {
    int64_t lastEnd = origin;
    bool restarted = false;
    for (POSITION p = tmpl->GetHeadPosition(); p && !done;) {
      const CKadelWrkEvnt* t = tmpl->GetNext(p);
      // With repeat on, EOD fixes the length of one round, so silence after the last note is kept.
      // Without repeat the marker is passed over like any other event that is not a note.
      if (repeat && IsMarker(t, "EOD")) {
        const int64_t step = t->GetTime() - origin;
        // A round without length would leave offset unchanged and the outer loop would never end.
        if (step <= 0) {
          done = true;
          break;
        }
        offset += step;
        restarted = true;
        break;
      }
      if (!IsNote(t)) continue;
      CKadelWrkEvnt* c = FreeCopy(t);
      // The offset is in template ticks and is added before scaling: with origin 0, offset 960, a
      // note at 240 and factor 0.5, the copy lands at 600. Times remain relative to origin until
      // the second pass moves them to start.
      c->SetTime(NotNegative(origin + Round((t->GetTime() + offset - origin) * factor)), 0);
      c->SetGateTime(Scaled(t->GetGateTime(), factor));
      copies.list.push_back(c);
      lastEnd = t->GetTime() + t->GetGateTime();
      // The surplus beyond the note's length gives the second pass room to drop leading copies and
      // still find a place to cut.
      if (c->GetTime() - origin > 2 * length) done = true;
    }
    if (done || restarted) continue;
    // The template's end: start over after its last note, or stop without repeats.
    const int64_t step = lastEnd - origin;
    if (!repeat || step <= 0) break;
    offset += step;
  }

  // Pitches, the first kept copy, and the cut at the note's end.
  std::vector<CKadelWrkEvnt*> kept;
  int64_t reference = 0, cutTime = 0;
  int veloOffset = 0;
  bool cut = false;
  for (size_t i = 0; i < copies.list.size(); ++i) {
    CKadelWrkEvnt* c = copies.list[i];
    const int pitch = Symbol(c->GetPost1(), note, upper, lower);
    if (pitch < 0) return 1;
    c->SetPost1(static_cast<BYTE>(pitch > 127 ? 127 : pitch));
    if (kept.empty()) {
      // Leading copies that would repeat the previous note's pitch are dropped. The reference time
      // is taken from the first copy that stays, so the ornament still begins exactly at start. A
      // prevNote of -1 turns the test off.
      if (prevNote >= 0 && c->GetPost1() == prevNote) continue;
      reference = c->GetTime();
      veloOffset = velocity - c->GetPost2();
    }
    c->SetTime(NotNegative(start + (c->GetTime() - reference)), 0);
    c->SetPost2(Clamp7(c->GetPost2() + veloOffset));
    if (c->GetTime() >= start + length && !kept.empty()) {
      const CKadelWrkEvnt* before = kept.back();
      // When the last kept copy has the pitch of the following note, the cut waits for another
      // copy, so the trill does not run into a repeated pitch. A nextNote of -1 cuts at once.
      if (nextNote < 0 || before->GetPost1() != nextNote) {
        cut = true;
        cutTime = c->GetTime();
        break;
      }
    }
    kept.push_back(c);
  }
  // Scales the kept copies so that the cut falls on the note's end. With length 480 and the cut
  // 500 after start the factor is 0.96, and a copy at 400 moves to 384. Without a cut the
  // tempo-based timing stands; the test against start avoids a division by zero.
  const double timeFactor = !cut || cutTime == start ? 1.0 : static_cast<double>(length) / (cutTime - start);
  if (kept.empty()) return 0;
  const int64_t firstTime = kept.front()->GetTime();
  for (CKadelWrkEvnt* c : kept) {
    // The same out goes into every call, so the caller ends up with the last note placed;
    // InsertNoteMord depends on this.
    r = PlaceNote(wrk, blk, RecordOf(c), firstTime + Round((c->GetTime() - firstTime) * timeFactor),
                  Scaled(c->GetGateTime(), timeFactor), c->GetPost1(), c->GetPost2(), out);
    if (r) return r;
  }
  return 0;
}

// Plays the template at its own speed when it fits and squeezes it when it does not. With a tempo
// ratio of 0.5 and a tmplLength of 480 the natural length is 240: a note of 960 gets the natural
// speed, a note of 200 the fitted form.
int CKadelWrkUtil::InsertNoteMord(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE note, BYTE velocity,
                                  char alteration, char upperOffset, char lowerOffset, int64_t start, int64_t length,
                                  int64_t origin, int64_t tmplLength) {
  if (!wrk || !blk || !tmpl) return 1;
  const double ratio = static_cast<double>(GetCurrentTempo(tmpl, origin)) / SongTempo(wrk, start);
  const int64_t natural = static_cast<int64_t>(std::trunc(ratio * tmplLength + 0.5));
  if (natural > length)
    return InsertNoteTrill(wrk, blk, tmpl, note, velocity, alteration, upperOffset, lowerOffset, start, length,
                           origin, tmplLength, 0, nullptr);
  CKadelWrkEvnt* last = nullptr;
  const int r = InsertNoteTrill(wrk, blk, tmpl, note, velocity, alteration, upperOffset, lowerOffset, start, length,
                                origin, 0, 0, -1, -1, &last);
  // At natural speed the ornament may end early, so its last note is held until the main note's
  // end. The pointer stays null when the template has no notes.
  if (!r && last && last->GetTime() + last->GetGateTime() < start + length)
    last->SetGateTime(NotNegative(start + length - last->GetTime()));
  return r;
}

namespace {

// Where a tremolo's copies start and end in template time.
struct TremoloWalk {
  int64_t startMark = 0, endMark = 0;
  bool endFound = false;
};

int64_t RandomSpread(BYTE spread) {
  return static_cast<int64_t>(std::trunc(CKadelUtil::Rand1() * spread + 0.5));
}

}  // namespace

// Copies the template until count notes exist, then scales so that the next note or EOD falls on
// the end of length. The first note plays once and repeats start from the second. With notes at 0,
// 100 and 200, EOD at 300 and count 5, the copies lie at 0, 100, 200, 300 and 400 and the end at
// 500, so length 1000 gives factor 2.
int CKadelWrkUtil::InsertNoteTrml(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* tmpl, BYTE note, BYTE velocity,
                                  BYTE count, BYTE timeSpread, BYTE veloSpread, int64_t start, int64_t length) {
  if (!wrk || !blk || !tmpl || count == 0) return 1;
  Copies copies;
  TremoloWalk walk;
  int64_t offset = 0, loopTime = 0;
  POSITION loop = nullptr;
  POSITION p = tmpl->GetHeadPosition();
  int64_t lastEnd = 0;
  while (true) {
    if (!p) {
      // The template's end: again from the loop point, after the last note.
      if (!loop) break;
      offset += lastEnd - loopTime;
      p = loop;
      // A loop without positive length would add the same notes in place again, so the walk stops
      // with the copies it has.
      if (lastEnd - loopTime <= 0) break;
      continue;
    }
    POSITION here = p;
    const CKadelWrkEvnt* t = tmpl->GetNext(p);
    if (IsMarker(t, "EOD")) {
      // The count is tested before looping, so an EOD right after the last needed note serves as
      // the end and the silence before it is included.
      if (static_cast<int>(copies.list.size()) >= count) {
        walk.endMark = t->GetTime() + offset;
        walk.endFound = true;
        break;
      }
      if (!loop || t->GetTime() - loopTime <= 0) break;
      offset += t->GetTime() - loopTime;
      p = loop;
      continue;
    }
    if (!IsNote(t)) continue;
    if (static_cast<int>(copies.list.size()) >= count) {
      walk.endMark = t->GetTime() + offset;
      walk.endFound = true;
      break;
    }
    CKadelWrkEvnt* c = FreeCopy(t);
    c->SetTime(t->GetTime() + offset, 0);
    copies.list.push_back(c);
    if (copies.list.size() == 1) walk.startMark = c->GetTime();
    if (copies.list.size() == 2) {
      // The position was saved before GetNext moved on, so the loop resumes at the second note
      // itself and not after it.
      loop = here;
      loopTime = t->GetTime();
    }
    lastEnd = t->GetTime() + t->GetGateTime();
  }
  if (copies.list.empty()) return 0;
  // If the walk stopped before finding an end, the span stays 0 and the template's own timing is
  // used unscaled.
  const int64_t span = walk.endFound ? walk.endMark - walk.startMark : 0;
  const double factor = span == 0 ? 1.0 : static_cast<double>(length) / span;
  const int firstVelocity = copies.list.front()->GetPost2();
  for (size_t i = 0; i < copies.list.size(); ++i) {
    const CKadelWrkEvnt* c = copies.list[i];
    // The first note gets no random spread, so the tremolo starts exactly at start and with
    // exactly the requested velocity. The spread is added after scaling and is therefore in song
    // ticks.
    const int64_t r1 = i ? RandomSpread(timeSpread) : 0;
    const int64_t r2 = i ? RandomSpread(veloSpread) : 0;
    const int r = PlaceNote(wrk, blk, RecordOf(c), start + Round((c->GetTime() - walk.startMark) * factor) + r1,
                            Scaled(c->GetGateTime(), factor), note, c->GetPost2() + (velocity - firstVelocity) + r2,
                            nullptr);
    if (r) return r;
  }
  return 0;
}

// The template gives rhythm and dynamics only: each 60 is replaced by the first chord and each 67
// by the second. Copies are collected in pairs, and a template that breaks this order fails before
// anything is placed. Looping starts at the second pair, and scaling works as in InsertNoteTrml.
int CKadelWrkUtil::InsertNoteTrml2(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* first, CKadelEvntList* second,
                                   CKadelEvntList* tmpl, BYTE pairs, BYTE timeSpread, BYTE veloSpread,
                                   char lowAccent, char midAccent, int64_t start, int64_t length) {
  if (!wrk || !blk || !first || !second || !tmpl || pairs == 0) return 1;
  BYTE lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
  int r = GetNoteLH(first, &lo1, &hi1);
  if (r) return r;
  r = GetNoteLH(second, &lo2, &hi2);
  if (r) return r;
  // Pairs of copies: a 60 for the first chord, the 67 after it for the second.
  Copies copies;
  TremoloWalk walk;
  int64_t offset = 0, loopTime = 0, lastEnd = 0;
  POSITION loop = nullptr;
  POSITION p = tmpl->GetHeadPosition();
  // Advances the caller's position past events that are neither notes nor EOD, and returns null at
  // the end of the template.
  auto nextNoteOrMarker = [&](POSITION& at) -> const CKadelWrkEvnt* {
    while (at) {
      const CKadelWrkEvnt* t = tmpl->GetNext(at);
      if (IsNote(t) || IsMarker(t, "EOD")) return t;
    }
    return nullptr;
  };
  while (true) {
    POSITION here = p;
    const CKadelWrkEvnt* a = p ? nextNoteOrMarker(p) : nullptr;
    if (!a) {
      if (!loop || lastEnd - loopTime <= 0) break;
      offset += lastEnd - loopTime;
      p = loop;
      continue;
    }
    // Once enough pairs exist, whatever comes next, note or marker, only supplies the end time;
    // its pitch is no longer checked.
    const bool countReached = static_cast<int>(copies.list.size() / 2) >= pairs;
    if (IsMarker(a, "EOD") || countReached) {
      if (countReached) {
        walk.endMark = a->GetTime() + offset;
        walk.endFound = true;
        break;
      }
      if (!loop || a->GetTime() - loopTime <= 0) break;
      offset += a->GetTime() - loopTime;
      p = loop;
      continue;
    }
    if (a->GetPost1() != 60) return 1;
    const CKadelWrkEvnt* b = nextNoteOrMarker(p);
    // The 60 already read is dropped here, because copies are added only when both halves of a
    // pair are present. This keeps the list length even.
    if (b && IsMarker(b, "EOD")) {
      // The marker may stand where the 67 belongs: the pattern repeats from the loop point.
      if (!loop || b->GetTime() - loopTime <= 0) break;
      offset += b->GetTime() - loopTime;
      p = loop;
      continue;
    }
    if (!b || b->GetPost1() != 67) return 1;
    for (const CKadelWrkEvnt* t : {a, b}) {
      CKadelWrkEvnt* c = FreeCopy(t);
      c->SetTime(t->GetTime() + offset, 0);
      copies.list.push_back(c);
    }
    if (copies.list.size() == 2) walk.startMark = copies.list[0]->GetTime();
    if (copies.list.size() == 4) {
      loop = here;
      loopTime = a->GetTime();
    }
    lastEnd = b->GetTime() + b->GetGateTime();
  }
  if (copies.list.empty()) return 1;
  const int64_t span = walk.endFound ? walk.endMark - walk.startMark : 0;
  const double factor = span == 0 ? 1.0 : static_cast<double>(length) / span;
  const CKadelWrkEvnt* firstChordNote = nullptr;
  for (POSITION q = first->GetHeadPosition(); q && !firstChordNote;) {
    const CKadelWrkEvnt* e = first->GetNext(q);
    if (IsNote(e)) firstChordNote = e;
  }
  // The successful GetNoteLH call on the first chord guarantees that a note was found. Its
  // velocity sets one shift for both chords: 90 against a first copy of 70 adds 20 throughout.
  const int veloOffset = firstChordNote->GetPost2() - copies.list[0]->GetPost2();
  // Passed by reference and cleared by the first note placed, so across both chords just that one
  // note is exempt from the random spread.
  int firstNote = 1;
  r = 1;
  for (size_t i = 0; i + 1 < copies.list.size(); i += 2) {
    _WRK_EVNT a, b;
    copies.list[i]->Get(a);
    copies.list[i + 1]->Get(b);
    r = ExpandNoteTrml2(wrk, blk, first, a, start, walk.startMark, timeSpread, veloSpread, lowAccent, midAccent, factor,
                        veloOffset, lo1, hi1, firstNote);
    if (r) break;
    r = ExpandNoteTrml2(wrk, blk, second, b, start, walk.startMark, timeSpread, veloSpread, lowAccent, midAccent,
                        factor, veloOffset, lo2, hi2, firstNote);
    if (r) break;
  }
  return r;
}

// Places one template note once for each note of the chord, with a fresh random spread each time,
// so chord notes can start slightly apart. The chord list must hold notes only: GetNoteLH skips
// other events, but here they end the call with 1.
int CKadelWrkUtil::ExpandNoteTrml2(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* chord, _WRK_EVNT rec,
                                   int64_t start, int64_t startMark, BYTE timeSpread, BYTE veloSpread, char lowAccent,
                                   char midAccent, double factor, int veloOffset, BYTE lowest, BYTE highest,
                                   int& firstNote) {
  if (!wrk || !blk || !chord || chord->IsEmpty()) return 1;
  for (POSITION p = chord->GetHeadPosition(); p;) {
    const CKadelWrkEvnt* n = chord->GetNext(p);
    if (!IsNote(n)) return 1;
    const int64_t r1 = firstNote ? 0 : RandomSpread(timeSpread);
    const int64_t r2 = firstNote ? 0 : RandomSpread(veloSpread);
    firstNote = 0;
    int accent = 0;
    // The top note gets no accent. In a chord of 60, 64 and 67 the 60 takes lowAccent and the 64
    // midAccent; a single note is both lowest and highest and takes lowAccent, because that test
    // comes first.
    if (n->GetPost1() == lowest)
      accent = lowAccent;
    else if (n->GetPost1() != highest)
      accent = midAccent;
    const int r = PlaceNote(wrk, blk, rec, start + Round((rec.time - startMark) * factor) + r1,
                            Scaled(rec.gateTime, factor), n->GetPost1(), rec.post2 + veloOffset + r2 + accent, nullptr);
    if (r) return r;
  }
  return 0;
}
