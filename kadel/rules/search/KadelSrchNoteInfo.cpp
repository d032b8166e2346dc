/*
 * Reads, writes and exchanges the ten numbered fields of a note's information. ReadLead collects
 * the arguments that Read and Write share and leaves in `next` the index of the input that follows
 * them. The exchanges go through CKadelWrkUtil, for one note by way of SwapWith and for the array
 * of events by way of kSwaps. Arguments arrive as doubles, so field, bit and kind numbers pass
 * through Trunc before their range is tested.
 */
#include "kadel/rules/search/KadelSrchNoteInfo.h"

#include <cstdint>

#include "kadel/rules/KadelRul.h"
#include "kadel/work/KadelWrkUtil.h"

using zep::kadel::srch::Trunc;

namespace {
// Tested on the 64-bit number before it is narrowed to int: 4294967296 is refused here, while
// after the cast it would look like field 0.
bool InField(int64_t f) { return f >= 0 && f <= 9; }
// Shifting a 32-bit value by 32 or more is undefined, so this test has to come before a shift by a
// caller's bit number.
bool InBit(int64_t b) { return b >= 0 && b <= 31; }

// The leading arguments of the reading and writing functions: (switch,) event, field, (bit,).
struct Lead {
  // With `sw` at 1, a variant that has no switch argument runs as if switched on.
  double sw = 1, field = 0, bit = 0;
  CKadelWrkEvnt* note = nullptr;
  int next = 1;  // the input after them
  bool ok = true;
};

// Each read stands before `&& l.ok`, so a failed argument does not keep the later ones from being
// read. With switch and bit the event is input 2, the field 3, the bit 4, and `next` ends at 5;
// with neither it ends at 3.
Lead ReadLead(CKadelSrchEvnt* f, bool withSwitch, bool withBit) {
  Lead l;
  if (withSwitch) l.ok = f->ReadIn(l.next++, &l.sw) && l.ok;
  l.ok = f->ReadWrkEvnt(f->GetInElm(l.next++), &l.note) == 0 && l.ok;
  l.ok = f->ReadIn(l.next++, &l.field) && l.ok;
  if (withBit) l.ok = f->ReadIn(l.next++, &l.bit) && l.ok;
  return l;
}
}  // namespace

int CKadelSrchGetNoteInfo::Read(bool withSwitch, bool withBit) {
  const Lead l = ReadLead(this, withSwitch, withBit);
  bool ok = l.ok;
  CKadelRulData* out = OutVal(1, &ok);
  double result = 0;
  // A switch of 0 leaves the note alone, stores 0 and succeeds. The double is compared
  // untruncated, so 0.5 counts as on.
  if (ok && l.sw != 0) {
    const int64_t f = Trunc(l.field), b = Trunc(l.bit);
    const bool inRange = InField(f) && (!withBit || InBit(b));
    // Out of range: the plain variants fail, the switched ones give 0 and succeed.
    if (!inRange) {
      ok = withSwitch;
    } else {
      const int32_t v = l.note->GetNoteInfo(static_cast<int>(f));
      result = withBit ? ((static_cast<uint32_t>(v) >> b) & 1u) : v;
    }
  }
  if (out) Host()->SetVal(out, result);
  return ok ? 0 : 1;
}

// The checks run in a fixed order: an unreadable argument fails even when the switch is 0, then a
// switch of 0 succeeds without writing, and only then are field and bit tested.
int CKadelSrchPutNoteInfo::Write(bool withSwitch, bool withBit) {
  const Lead l = ReadLead(this, withSwitch, withBit);
  double value = 0;
  const bool ok = ReadIn(l.next, &value) && l.ok;
  if (!ok) return 1;
  if (l.sw == 0) return 0;
  CKadelWrkEvnt* note = l.note;
  const int64_t f = Trunc(l.field), b = Trunc(l.bit);
  if (!InField(f) || (withBit && !InBit(b))) return withSwitch ? 0 : 1;
  const int i = static_cast<int>(f);
  if (withBit) {
    const uint32_t mask = 1u << b;
    const uint32_t old = static_cast<uint32_t>(note->GetNoteInfo(i));
    // Only the chosen bit changes: with old 5, bit 1 and a non-zero value store 7, while bit 0 and
    // value 0 store 4.
    note->SetNoteInfo(i, static_cast<int32_t>(value != 0 ? old | mask : old & ~mask));
  } else {
    // Going through unsigned types keeps the low 32 bits: 4294967297 is stored as 1, and -1 stays
    // -1.
    note->SetNoteInfo(i, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Trunc(value)))));
  }
  return 0;
}

namespace {
using Swap = int (*)(CKadelWrkEvnt*, int);
// Indexed directly by the kind argument, so the order of the entries is part of what a rule means.
const Swap kSwaps[] = {&CKadelWrkUtil::SwapOnTime, &CKadelWrkUtil::SwapGateTime, &CKadelWrkUtil::SwapNote,
                       &CKadelWrkUtil::SwapVelo};

// Event, field, &done through one of the toolkit's exchanges.
int SwapWith(CKadelWrkEvnt* note, bool ok, double field, Swap swap, bool* done) {
  const int64_t f = Trunc(field);
  *done = false;
  // `ok` is tested before the note is touched, since after a failed read there may be no note to
  // use.
  if (!ok || !InField(f)) return 1;
  if (swap(note, static_cast<int>(f))) return 1;
  *done = true;
  return 0;
}
}  // namespace

// Body of the four single-note exchanges. An output that is no value variable is named and clears
// `ok`, so the note is not changed when its outcome could not be reported.
#define KADEL_SRCH_SWAP(Name, Fn)                                       \
  int Name::Search() {                                                  \
    CKadelWrkEvnt* note = nullptr;                                      \
    double field = 0;                                                   \
    bool ok = ReadWrkEvnt(GetInElm(1), &note) == 0;                     \
    ok = ReadIn(2, &field) && ok;                                       \
    CKadelRulData* out = nullptr;                                       \
    if (GetRulDataVal(GetOutElm(1), &out)) {                            \
      SetErrInfo(GetOutElm(1));                                         \
      ok = false;                                                       \
    }                                                                   \
    bool done = false;                                                  \
    const int r = SwapWith(note, ok, field, &CKadelWrkUtil::Fn, &done); \
    if (out) Host()->SetVal(out, done ? 1.0 : 0.0);                     \
    return r;                                                           \
  }
KADEL_SRCH_SWAP(CKadelSrchNoteInfoSwapOnTime, SwapOnTime)
KADEL_SRCH_SWAP(CKadelSrchNoteInfoSwapDur, SwapGateTime)
KADEL_SRCH_SWAP(CKadelSrchNoteInfoSwapKey, SwapNote)
KADEL_SRCH_SWAP(CKadelSrchNoteInfoSwapVelo, SwapVelo)
#undef KADEL_SRCH_SWAP

int CKadelSrchNoteInfoTimeFromMeas::Search() {
  CKadelWrkEvnt* note = nullptr;
  double field = 0;
  bool ok = ReadWrkEvnt(GetInElm(1), &note) == 0;
  ok = ReadIn(2, &field) && ok;
  CKadelRulData* out = OutVal(1, &ok);
  int64_t offset = 0;
  const int64_t f = Trunc(field);
  ok = ok && InField(f);
  if (ok) {
    const int64_t v = note->GetNoteInfo(static_cast<int>(f));
    CKadelWrk* w = GetWrk();
    DWORD m = 0, b = 0, t = 0;
    int64_t start = 0;
    // The measure is found from the note's own on time, not from the stored time, and its start is
    // beat 1, tick 0.
    ok = v >= 0 && w && w->GetEvntMeas(note->GetTime(), &m, &b, &t) == 0 && w->GetEvntTime(m, 1, 0, &start) == 0;
    // With the measure starting at 1920, a stored 2000 gives 80; a stored 1900 lies before the
    // start and gives 0, still as a success.
    if (ok && v > start) offset = v - start;
  }
  if (out) Host()->SetVal(out, static_cast<double>(offset));
  return ok ? 0 : 1;
}

int CKadelSrchSwapArrayEvntNoteInfo::Search() {
  double kind = 0, field = 0;
  bool ok = ReadIn(1, &kind);
  ok = ReadIn(2, &field) && ok;
  CKadelRulData* out = OutVal(1, &ok);
  CKadelRul* rul = Host()->GetRul(GetRulSet());
  const int64_t f = Trunc(field), k = Trunc(kind);
  if (!ok || !InField(f) || !rul || !GetWrk()) {
    if (out) Host()->SetVal(out, 0);
    return 1;
  }
  bool done = true;
  int result = 1;  // stays a failure when no note is handled
  const int last = rul->GetTailElmNoRulDataEvnt();
  for (int i = 0; i <= last; ++i) {
    CKadelWrkEvnt* note = CKadelSrchArrayBase::NoteAt(rul, i);
    if (!note) continue;
    // An unknown kind counts as a failure for every note instead of indexing outside the table.
    result = k >= 0 && k <= 3 ? kSwaps[k](note, static_cast<int>(f)) : 1;
    // `done` remembers any failure while `result` follows the last note: if the first of two
    // exchanges fails and the second succeeds, the output is 0 but the call returns 0.
    if (result) done = false;
  }
  Host()->SetVal(out, done ? 1.0 : 0.0);
  return result ? 1 : 0;
}

int CKadelSrchAddArrayEvntNoteInfo::Search() {
  double field = 0, start = 0;
  bool ok = ReadIn(1, &field);
  ok = ReadIn(2, &start) && ok;
  const int64_t f = Trunc(field);
  if (ok && !InField(f)) {
    SetErrInfo(GetInElm(1));
    ok = false;
  }
  CKadelRul* rul = Rul();
  if (!ok || !rul || !GetWrk()) return 1;
  // 32-bit arithmetic, as the fields hold: the sum wraps instead of overflowing.
  auto sum = static_cast<uint32_t>(static_cast<uint64_t>(Trunc(start)));
  const int last = rul->GetTailElmNoRulDataEvnt();
  for (int i = 0; i <= last; ++i) {
    CKadelWrkEvnt* note = NoteAt(rul, i);
    if (!note) continue;
    // Start 10 over fields 1, 2, 3 stores 11, 13, 16.
    sum += static_cast<uint32_t>(note->GetNoteInfo(static_cast<int>(f)));
    note->SetNoteInfo(static_cast<int>(f), static_cast<int32_t>(sum));
  }
  return 0;
}
