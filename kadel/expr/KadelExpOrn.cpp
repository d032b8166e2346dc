/*
 * Turns a written note into the notes of a trill or turn. ConvToWrk reads the first target's time,
 * gate, key and velocity and writes the figure into the same block; ConvToWrk2 later deletes the
 * note it replaces. Counting links the two passes by recording the note's event number and whether
 * the block grew. Figures are tables of steps in relative units, which Figure stretches over a
 * length in ticks. The neighbouring keys come either from fixed semitone distances or from the
 * scale in force, depending on the class.
 */
#include "kadel/expr/KadelExpOrn.h"

#include <cstdlib>

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpRef.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace et = zep::kadel::exptext;
using zep::kadel::text::kEditStage1;
using Step = CKadelExpArrayOrnament::Step;

IMPLEMENT_DYNAMIC(CKadelExpArrayOrnament, CKadelExpArray)
IMPLEMENT_DYNAMIC(CKadelExpArrayTrill, CKadelExpArrayOrnament)
IMPLEMENT_DYNAMIC(CKadelExpArrayTrill1, CKadelExpArrayTrill)
IMPLEMENT_DYNAMIC(CKadelExpArrayTrill2, CKadelExpArrayTrill)
IMPLEMENT_DYNAMIC(CKadelExpArrayTurn, CKadelExpArrayOrnament)
IMPLEMENT_DYNAMIC(CKadelExpArrayTurn1, CKadelExpArrayTurn)
IMPLEMENT_DYNAMIC(CKadelExpArrayTurn2, CKadelExpArrayTurn)
IMPLEMENT_DYNAMIC(CKadelExpArrayTurn3, CKadelExpArrayTurn)
IMPLEMENT_DYNAMIC(CKadelExpArrayTurn4, CKadelExpArrayTurn)
IMPLEMENT_DYNAMIC(CKadelExpArrayTurn5, CKadelExpArrayTurn)
IMPLEMENT_DYNAMIC(CKadelExpArrayTurn6, CKadelExpArrayTurn)

namespace {
// These are indexes into the three-element keys arrays, so the order in which those arrays are
// filled must match.
constexpr BYTE K = 0, U = 1, L = 2;  // the note, its upper and its lower neighbour

// Keeps results within the MIDI key range: 130 becomes 127 and -2 becomes 0.
BYTE Clamp(int key) { return static_cast<BYTE>(key < 0 ? 0 : key > 127 ? 127 : key); }

// The scale neighbour in the key in force, clamped.
int Dia(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE up, int64_t time, BYTE key, char temp, char upShift, char downShift,
        BYTE* out) {
  // Only the shift for the requested side is passed on, the other is 0. The output is written only
  // on success.
  int n = 0;
  if (int rc = CKadelWrkUtil::GetDia1Note(wrk, blk, up, time, key, temp, up ? upShift : 0, up ? 0 : downShift, &n))
    return rc;
  *out = Clamp(n);
  return 0;
}
}  // namespace

// ---- shared by trills and turns ----

int CKadelExpArrayOrnament::CreWrkEvntInfo(CKadelWrkEvnt* e, int64_t* time, int64_t* gate, BYTE* key, BYTE* velo) {
  // Anything but a note (status 0x90) is refused with the outputs untouched.
  if (!e || e->GetStatus() != 0x90) return 1;
  *time = e->GetTime();
  *gate = e->GetGateTime();
  *key = e->GetPost1();
  *velo = e->GetPost2();
  return 0;
}

// Sets the outputs only when everything needed is there. Just the head of the target list is used,
// so an ornament stands for one note.
bool CKadelExpArrayOrnament::Parts(CKadelWrkBlk** blk, CKadelWrk** wrk, CKadelWrkEvnt** note) const {
  CKadelEvntList* list = GetWrkEvntListPtr();
  CKadelWrkBlk* b = GetMidWrkBlkPtr(0);
  CKadelWrk* w = b ? b->GetWrk() : nullptr;
  CKadelWrkEvnt* n = list && !list->IsEmpty() ? list->GetHead() : nullptr;
  if (!GetOwnerBlk() || !w || !n) return false;
  *blk = b;
  *wrk = w;
  *note = n;
  return true;
}

// Splits the length into n equal units and gives the division's remainder to the last step, so the
// figure ends exactly at start + total when the steps' units add up to n. A total of 485 over four
// single units gives 121, 121, 121 and 122. With a total below n the unit is 0 and the last step
// gets the whole length.
int CKadelExpArrayOrnament::Figure(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t total, int n,
                                   const Step* steps, int count, const BYTE keys[3], BYTE velo) {
  if (n <= 0) return 1;
  const int64_t unit = total / n, rest = total % n;
  int64_t t = start;
  for (int i = 0; i < count; ++i) {
    const int64_t length = unit * steps[i].units + (i == count - 1 ? rest : 0);
    if (int rc = CKadelWrkUtil::CreNoteTime(wrk, blk, t, keys[steps[i].which], velo, length)) return rc;
    t += length;
  }
  return 0;
}

// Compares the block's event count before and after the pass. The flag is set even if the pass
// fails after writing something, and it stays 0 when a pass succeeds without making a note.
// ConvToWrk2 depends on both values recorded here.
template <class F>
int CKadelExpArrayOrnament::Counting(CKadelWrkBlk* blk, CKadelWrkEvnt* note, F pass) {
  m_noteNo = note->GetEvntNo();
  const int before = blk->GetEvntNum();
  const int rc = pass();
  m_made = blk->GetEvntNum() > before ? 1 : 0;
  return rc;
}

// The deletion waits for this pass because the first one still reads the note, possibly for more
// than one ornament. An ornament already in error is skipped without a new failure.
int CKadelExpArrayOrnament::ConvToWrk2() {
  if (GetError()) return 0;
  CKadelEvntList* list = GetWrkEvntListPtr();
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = blk ? blk->GetWrk() : nullptr;
  POSITION p = list ? list->GetHeadPosition() : nullptr;
  // The target is taken as a bare address and compared through Held before it is used as an event,
  // since the object behind it may no longer exist.
  const CObject* first = p ? zep::kadel::ref::Raw(list, p) : nullptr;
  if (!GetOwnerBlk() || !wrk || !first) return 1;
  // An ornament that made no note keeps the note it stands for.
  if (m_made == 0) return 0;
  // The note may be gone already (a second ornament on it, or a join that absorbed it): it is
  // deleted only while the work data still holds it under its number.
  CKadelWrkEvnt* note = zep::kadel::ref::Held(wrk, first);
  if (!note) return 0;
  // An address can be reused by a newer event, so the recorded number must also lead to this same
  // object; otherwise nothing is deleted.
  if (m_made == 1) {
    CKadelWrkEvnt* held = nullptr;
    if (wrk->GetEvntPos(static_cast<DWORD>(m_noteNo), &held) != 0 || held != note) return 0;
  }
  return CKadelWrkUtil::DelEvnt(note);
}

// ---- trills ----

void CKadelExpArrayTrill::CopyFrom(const CKadelExpArrayTrill& other) {
  CKadelExpArray::CopyFrom(other);
  m_trillTime = other.m_trillTime;
  m_trillNote = other.m_trillNote;
  m_downNote = other.m_downNote;
  m_front = other.m_front;
  m_frontTime = other.m_frontTime;
  m_back = other.m_back;
  m_backTime = other.m_backTime;
}

// The signs of both distances are ignored: key 60 with distances 2 and -1 gives 62 above and 59
// below.
int CKadelExpArrayTrill::Neighbours(CKadelWrk*, CKadelWrkBlk*, int64_t, BYTE key, BYTE* upper, BYTE* lower) {
  *upper = Clamp(key + std::abs(static_cast<int>(m_trillNote)));
  *lower = Clamp(key - std::abs(static_cast<int>(m_downNote)));
  return 0;
}

// Here the sign does count: only a positive distance moves the single front note up, otherwise it
// repeats the main key.
BYTE CKadelExpArrayTrill::SingleFront(BYTE key, BYTE) const {
  return m_trillNote > 0 ? Clamp(key + m_trillNote) : key;
}

// Passes the signed distance on unchanged; the second trill kind overrides this to work the
// distance out from the scale.
int CKadelExpArrayTrill::CreWrkOnlyTrill(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE key,
                                         BYTE velo) {
  return CKadelWrkUtil::CreTrillNote(wrk, blk, start, end, key, velo, m_trillTime, m_trillNote);
}

namespace {
// Back figures 1 to 14: unit count and steps.
struct Back {
  int n;
  int count;
  Step steps[5];
};
// Selected by back - 1, so the order is fixed and the limit of 14 in CreWrkTrillFrontBack must
// follow the table's size. Each row's units must add up to its n. Back 4, for example, is the note
// for two of four units, then the upper key and the note for one each.
const Back kBacks[] = {
    {1, 1, {{K, 1}}},
    {2, 2, {{K, 1}, {U, 1}}},
    {2, 2, {{U, 1}, {K, 1}}},
    {4, 3, {{K, 2}, {U, 1}, {K, 1}}},
    {4, 3, {{U, 2}, {K, 1}, {U, 1}}},
    {3, 3, {{K, 1}, {U, 1}, {K, 1}}},
    {3, 3, {{U, 1}, {K, 1}, {U, 1}}},
    {4, 4, {{K, 1}, {U, 1}, {K, 1}, {U, 1}}},
    {4, 4, {{U, 1}, {K, 1}, {U, 1}, {K, 1}}},
    {4, 4, {{U, 1}, {K, 1}, {L, 1}, {K, 1}}},
    {4, 4, {{L, 1}, {K, 1}, {U, 1}, {K, 1}}},
    {5, 5, {{K, 1}, {U, 1}, {K, 1}, {U, 1}, {K, 1}}},
    {5, 5, {{U, 1}, {K, 1}, {U, 1}, {K, 1}, {U, 1}}},
    {5, 5, {{K, 1}, {U, 1}, {K, 1}, {L, 1}, {K, 1}}},
};
// Both front figures have four equal steps; front 2 begins on the upper key and front 3 on the
// lower.
const Step kFront2[] = {{U, 1}, {K, 1}, {L, 1}, {K, 1}};
const Step kFront3[] = {{L, 1}, {K, 1}, {U, 1}, {K, 1}};
}  // namespace

// Lays front, trill and back one after another over the note. A note at 960 with gate 480, front
// time 60 and back time 120 has its front from 960 to 1020, the trill from 1020 to 1320 and the
// back from 1320 to 1440.
int CKadelExpArrayTrill::CreWrkTrillFrontBack(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* note, BYTE front,
                                              BYTE back) {
  if (!wrk || !blk) return 1;
  int64_t t = 0, g = 0;
  BYTE key = 0, velo = 0;
  if (int rc = CreWrkEvntInfo(note, &t, &g, &key, &velo)) return rc;
  // A part with no time is dropped whatever its number, so a length of 0 never reaches Figure for
  // a front or back.
  if (m_frontTime == 0) front = 0;
  if (m_backTime == 0) back = 0;
  int64_t end = t + g;
  if (back != 0) {
    // A note no longer than its back figure has no room for a trill. Returning 0 without making
    // anything leaves the recorded flag at 0, and so the original note is kept.
    if (g <= static_cast<int64_t>(m_backTime)) return 0;
    end = t + g - m_backTime;
  } else if (g <= 0) {
    return 0;
  }
  // Filled with the main key until a front or back asks for the neighbours.
  BYTE keys[3] = {key, key, key};
  int64_t trillStart = t;
  if (front != 0) {
    if (front > 3) return 1;
    if (int rc = Neighbours(wrk, blk, t, key, &keys[U], &keys[L])) return rc;
    if (front == 1) {
      if (int rc = CKadelWrkUtil::CreNoteTime(wrk, blk, t, SingleFront(key, keys[U]), velo, m_frontTime)) return rc;
    } else if (int rc = Figure(wrk, blk, t, m_frontTime, 4, front == 2 ? kFront2 : kFront3, 4, keys, velo)) {
      return rc;
    }
    trillStart = t + m_frontTime;
  }
  if (int rc = CreWrkOnlyTrill(wrk, blk, trillStart, end, key, velo)) return rc;
  if (back == 0) return 0;
  if (back > 14) return 1;
  // Looked up again at the back's own time, because the scale may have changed since the front and
  // because without a front the neighbours were never fetched.
  if (int rc = Neighbours(wrk, blk, end, key, &keys[U], &keys[L])) return rc;
  const Back& b = kBacks[back - 1];
  return Figure(wrk, blk, end, m_backTime, b.n, b.steps, b.count, keys, velo);
}

int CKadelExpArrayTrill::ConvToWrk() {
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  CKadelWrkEvnt* note = nullptr;
  if (!Parts(&blk, &wrk, &note)) return 1;
  const CString figures = CString(et::kFrontIs) + et::Num(m_front) + "  " + et::kBackIs + et::Num(m_back);
  // A trill time of 0 would never advance: refused before anything is made.
  if (m_trillTime == 0) {
    Report(kEditStage1, et::kTrillFailed, "ConvToWrk -> CreWrkTrillFrontBack", figures + "  TrillTime = 0");
    return 1;
  }
  // The call goes through Counting so that the second pass knows whether the note was replaced.
  const int rc = Counting(blk, note, [&] { return CreWrkTrillFrontBack(wrk, blk, note, m_front, m_back); });
  if (rc == 0) return 0;
  Report(kEditStage1, et::kTrillFailed, "ConvToWrk -> CreWrkTrillFrontBack", figures);
  return rc;
}

void CKadelExpArrayTrill2::CopyFrom(const CKadelExpArrayTrill2& other) {
  CKadelExpArrayTrill::CopyFrom(other);
  m_temp = other.m_temp;
  m_upShift = other.m_upShift;
  m_downShift = other.m_downShift;
}

// The distances of the base class are not used; both neighbours follow the key signature at the
// given time, and an error on the upper one ends the lookup.
int CKadelExpArrayTrill2::Neighbours(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE key, BYTE* upper,
                                     BYTE* lower) {
  if (int rc = Dia(wrk, blk, 1, time, key, m_temp, m_upShift, m_downShift, upper)) return rc;
  return Dia(wrk, blk, 0, time, key, m_temp, m_upShift, m_downShift, lower);
}

// The trill distance acts only as a switch here: from 1 up the front note takes the scale's upper
// key as it is.
BYTE CKadelExpArrayTrill2::SingleFront(BYTE key, BYTE upper) const { return GetTrillNote() >= 1 ? upper : key; }

// The trill routine wants a distance, so the scale key is turned back into one: key 64 with upper
// key 65 gives 1. It is taken once at the start and holds for the whole trill.
int CKadelExpArrayTrill2::CreWrkOnlyTrill(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE key,
                                          BYTE velo) {
  BYTE upper = key;
  if (int rc = Dia(wrk, blk, 1, start, key, m_temp, m_upShift, m_downShift, &upper)) return rc;
  return CKadelWrkUtil::CreTrillNote(wrk, blk, start, end, key, velo, GetTrillTime(),
                                     static_cast<char>(static_cast<int>(upper) - key));
}

// ---- turns ----

namespace zep::kadel {
// Finds the row for a group and type; an unknown pair returns false and leaves the outputs alone.
// The rows are static because the caller keeps a pointer to their steps. Group 2, type 1 has 9
// units: over 480 ticks the unit is 53 and the lengths are 159, 53, 53, 53 and 162. A new row's
// units must add up to its n.
bool TurnPattern(int group, BYTE type, int* n, const Step** steps, int* count) {
  struct Row {
    int group;
    BYTE type;
    int n;
    int count;
    Step steps[5];
  };
  static const Row rows[] = {
      {1, 0, 5, 5, {{K, 1}, {U, 1}, {K, 1}, {L, 1}, {K, 1}}},
      {1, 1, 4, 4, {{U, 1}, {K, 1}, {L, 1}, {K, 1}}},
      {1, 2, 8, 5, {{K, 1}, {U, 1}, {K, 1}, {L, 1}, {K, 4}}},
      {1, 4, 12, 4, {{U, 1}, {K, 1}, {L, 1}, {K, 9}}},
      {2, 0, 6, 5, {{K, 1}, {U, 1}, {K, 1}, {L, 1}, {K, 2}}},
      {2, 1, 9, 5, {{K, 3}, {U, 1}, {K, 1}, {L, 1}, {K, 3}}},
      {2, 2, 12, 5, {{K, 5}, {U, 1}, {K, 1}, {L, 1}, {K, 4}}},
      {3, 0, 8, 5, {{K, 4}, {L, 1}, {K, 1}, {U, 1}, {K, 1}}},
      {3, 1, 8, 5, {{K, 4}, {U, 1}, {K, 1}, {L, 1}, {K, 1}}},
  };
  for (const Row& r : rows) {
    if (r.group != group || r.type != type) continue;
    *n = r.n;
    *steps = r.steps;
    *count = r.count;
    return true;
  }
  return false;
}
}  // namespace zep::kadel

void CKadelExpArrayTurn::CopyFrom(const CKadelExpArrayTurn& other) {
  CKadelExpArray::CopyFrom(other);
  m_type = other.m_type;
  m_upNote = other.m_upNote;
  m_downNote = other.m_downNote;
  m_temp = other.m_temp;
  m_upShift = other.m_upShift;
  m_downShift = other.m_downShift;
}

// Spreads the pattern over the note's whole gate time. The type is checked first, before any block
// or note is read.
int CKadelExpArrayTurn::CreWrkTurnType(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* note, BYTE type) {
  int n = 0, count = 0;
  const Step* steps = nullptr;
  if (!Pattern(type, &n, &steps, &count)) return 1;
  if (!wrk || !blk) return 1;
  int64_t t = 0, g = 0;
  BYTE key = 0, velo = 0;
  if (int rc = CreWrkEvntInfo(note, &t, &g, &key, &velo)) return rc;
  // Both distances are added with their sign, unlike in trills, so a lower neighbour needs a
  // negative value: 60 with 2 and -1 gives 62 and 59. Diatonic kinds replace both keys below.
  BYTE keys[3] = {key, Clamp(key + m_upNote), Clamp(key + m_downNote)};
  if (Diatonic()) {
    if (int rc = Dia(wrk, blk, 1, t, key, m_temp, m_upShift, m_downShift, &keys[U])) return rc;
    if (int rc = Dia(wrk, blk, 0, t, key, m_temp, m_upShift, m_downShift, &keys[L])) return rc;
  }
  return Figure(wrk, blk, t, g, n, steps, count, keys, velo);
}

int CKadelExpArrayTurn::ConvToWrk() {
  CKadelWrkBlk* blk = nullptr;
  CKadelWrk* wrk = nullptr;
  CKadelWrkEvnt* note = nullptr;
  if (!Parts(&blk, &wrk, &note)) return 1;
  int n = 0, count = 0;
  const Step* steps = nullptr;
  CString where = "ConvToWrk";
  int rc = 1;
  // Looked up here as well as in CreWrkTurnType, so that an unknown type gets its own message
  // before the general one and nothing is attempted.
  if (Pattern(m_type, &n, &steps, &count)) {
    where += " -> CreWrkTurnType" + et::Num(m_type);
    rc = Counting(blk, note, [&] { return CreWrkTurnType(wrk, blk, note, m_type); });
    if (rc == 0) return 0;
  } else {
    Report(kEditStage1, et::kUnknownTurn, where, CString(et::kTurnIs) + et::Num(m_type));
  }
  Report(kEditStage1, et::kTurnFailed, where,
         CString(et::kUpperIs) + et::Num(m_upNote) + "  " + et::kLowerIs + et::Num(m_downNote));
  return rc;
}

// ---- parameter texts ----

namespace {
// Shared by both trill kinds, so their lists end in the same four values in the same order.
void TrillTail(CKadelExpArrayTrill* e, CStringList& params) {
  params.AddTail(et::Num(e->GetFront()));
  params.AddTail(et::Num(static_cast<int32_t>(e->GetFrontTime())));
  params.AddTail(et::Num(e->GetBack()));
  params.AddTail(et::Num(static_cast<int32_t>(e->GetBackTime())));
}
}  // namespace

int CKadelExpUtil::GetExpArrayTrill1Param(CKadelExpArrayTrill1* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(static_cast<int32_t>(e->GetTrillTime())));
  // The cast to signed char keeps a negative distance negative even where plain char is unsigned.
  params.AddTail(et::Num(static_cast<signed char>(e->GetTrillNote())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetDownNote())));
  TrillTail(e, params);
  return 0;
}

// The scale settings stand where the first trill kind has its two distances, so the list is one
// value longer.
int CKadelExpUtil::GetExpArrayTrill2Param(CKadelExpArrayTrill2* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(static_cast<int32_t>(e->GetTrillTime())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetTemp())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetUpShift())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetDownShift())));
  TrillTail(e, params);
  return 0;
}

// For turns with fixed semitone distances: the type is followed by the upper and lower distance.
int CKadelExpUtil::GetExpArrayTurn123Param(CKadelExpArrayTurn* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Num(static_cast<signed char>(e->GetUpNote())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetDownNote())));
  return 0;
}

// For turns described by scale settings: three values follow the type instead of two, so the lists
// of the two groups are not interchangeable.
int CKadelExpUtil::GetExpArrayTurn456Param(CKadelExpArrayTurn* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->EventsParam(params)) return rc;
  params.AddTail(et::Num(e->GetType()));
  params.AddTail(et::Num(static_cast<signed char>(e->GetTemp())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetUpShift())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetDownShift())));
  return 0;
}
