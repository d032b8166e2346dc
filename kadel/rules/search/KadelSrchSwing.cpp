/*
 * Computes the swung on time and duration of a note and stores them in two output variables; the
 * note itself is not changed. Each Search reads its inputs with ReadGroup, which fills the group
 * members, then calls SimWrkSwingType01, which depends on them, and ends in Finish.
 */
#include "kadel/rules/search/KadelSrchSwing.h"

#include "kadel/work/KadelWrkUtil.h"

using zep::kadel::srch::Low32;
using zep::kadel::srch::Low8;
using zep::kadel::srch::Trunc;
using zep::kadel::srch::ULow32;

int CKadelSrchSwing::SimWrkSwingType01(int64_t on, int64_t dur, int mode, bool moveOn, bool moveOff, int64_t* newOn,
                                       int64_t* newDur) {
  *newOn = *newDur = 0;
  const int64_t off = on + dur;
  // With groups of 480 ticks laid from time 0, an on time of 1000 gives base 960; otherwise the
  // first group begins at the note itself. The remainder needs a length other than 0, which
  // ReadGroup makes sure of.
  const int64_t base = mode ? on - on % m_len : on;
  int64_t g1 = 0, g2 = 0;
  if (int r = CKadelWrkUtil::GetMathGroupTime(base, m_len, on, &g1)) return r;
  // The end gets a group start of its own, since a long note can end in a later group than it
  // began in.
  if (int r = CKadelWrkUtil::GetMathGroupTime(base, m_len, off, &g2)) return r;
  int64_t on2 = on, off2 = off;
  if (moveOn)
    if (int r = CKadelWrkUtil::GetMathCopyFig(g1, g1 + m_len, on, m_div, m_point, m_pos, &on2)) return r;
  if (moveOff)
    if (int r = CKadelWrkUtil::GetMathCopyFig(g2, g2 + m_len, off, m_div, m_point, m_pos, &off2)) return r;
  *newOn = on2;
  *newDur = off2 > on2 ? off2 - on2 : 0;
  return 0;
}

bool CKadelSrchSwing::ReadGroup(int first, CKadelWrkEvnt** note, int* flags, double* fields) {
  double f = 0, v[4] = {};
  bool ok = ReadIn(1, &f);
  ok = ReadWrkEvnt(GetInElm(2), note) == 0 && ok;
  if (fields) {
    ok = ReadIn(3, &fields[0]) && ok;
    ok = ReadIn(4, &fields[1]) && ok;
  }
  for (int i = 0; i < 4; ++i) ok = ReadIn(first + i, &v[i]) && ok;
  *flags = Low32(f);
  m_len = ULow32(v[0]);
  m_div = Low8(v[1]);
  m_point = Low8(v[2]);
  m_pos = ULow32(v[3]);
  // Groups of no length cannot be laid out: the length is named and nothing is computed.
  if (ok && m_len == 0) {
    SetErrInfo(GetInElm(first));
    ok = false;
  }
  return ok;
}

int CKadelSrchSwing::Finish(bool ok, int code, int64_t on, int64_t dur) {
  // Both outputs are written on every call; each that is no value variable is named.
  const bool a = WriteVal(1, ok ? static_cast<double>(on) : 0.0);
  const bool b = WriteVal(2, ok ? static_cast<double>(dur) : 0.0);
  // A failed write overrides the code of the computation, even when that was 0.
  if (!a || !b) return 1;
  return code;
}

int CKadelSrchSwing::Search() {
  m_len = m_div = m_point = m_pos = 0;
  CKadelWrkEvnt* note = nullptr;
  int flags = 0;
  CKadelRulData* o1 = nullptr;
  CKadelRulData* o2 = nullptr;
  bool ok = ReadGroup(3, &note, &flags);
  // Checks that both outputs are value variables before anything is computed; the writing itself
  // is left to Finish.
  ok = GetRulDataVal(GetOutElm(1), &o1) == 0 && GetRulDataVal(GetOutElm(2), &o2) == 0 && ok;
  int64_t on = 0, dur = 0;
  // Bits 1 and 2 are inverted because they mean keep, while the parameters mean move: flags 3 lays
  // groups from time 0, keeps the on time and moves the end.
  const int code = ok ? SimWrkSwingType01(note->GetTime(), note->GetGateTime(), flags & 1, !(flags & 2), !(flags & 4),
                                          &on, &dur)
                      : 1;
  return Finish(ok && code == 0, code, on, dur);
}

int CKadelSrchNoteInfoSwing::Search() {
  m_len = m_div = m_point = m_pos = 0;
  CKadelWrkEvnt* note = nullptr;
  int flags = 0;
  double idx[2] = {};
  CKadelRulData* o1 = nullptr;
  CKadelRulData* o2 = nullptr;
  bool ok = ReadGroup(5, &note, &flags, idx);
  ok = GetRulDataVal(GetOutElm(1), &o1) == 0 && GetRulDataVal(GetOutElm(2), &o2) == 0 && ok;
  if (!ok) return Finish(false, 1, 0, 0);
  const int64_t i = Trunc(idx[0]), j = Trunc(idx[1]);
  // Fields outside 0 to 9 are no error: nothing is computed.
  if (i < 0 || i > 9 || j < 0 || j > 9) return Finish(false, 0, 0, 0);
  const int64_t on0 = note->GetNoteInfo(static_cast<int>(i)), dur0 = note->GetNoteInfo(static_cast<int>(j));
  // A negative stored time is an error, unlike a field number out of range: both store 0, but this
  // one returns 1.
  if (on0 < 0 || dur0 < 0) return Finish(false, 1, 0, 0);
  int64_t on = 0, dur = 0;
  const int code = SimWrkSwingType01(on0, dur0, flags & 1, !(flags & 2), !(flags & 4), &on, &dur);
  return Finish(code == 0, code, on, dur);
}
