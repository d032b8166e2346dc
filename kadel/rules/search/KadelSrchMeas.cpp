/*
 * Turns times into measure positions and back, reads tempo, meter, key and chord from the host's
 * song, tests time ranges for notes and measures the length of a library file. Each search reads
 * its inputs, checks its outputs, computes, and then writes every usable output even after a
 * failure, so that a variable doesn't keep the value of an earlier note. The helpers they call
 * mostly report 0 for success, and where such a code is at hand it is passed on as the result.
 */
#include "kadel/rules/search/KadelSrchMeas.h"

#include "kadel/loader/KadelFileIO.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrkUtil.h"

using zep::kadel::srch::Trunc;

namespace {
// A time input: unreadable is named, a negative time fails without naming.
bool ReadTime(CKadelSrchEvnt* f, int k, double* t) {
  if (!f->ReadIn(k, t)) return false;
  // Checked before the cut to ticks, so -0.5 fails instead of becoming 0; NaN fails as well.
  return *t >= 0;
}
}  // namespace

int CKadelSrchMeas::PartOf(Part part) {
  CString text;
  bool ok = GetData(GetInElm(1), &text) == 0;
  // GetData leaves the naming of an unreadable argument to its caller, unlike ReadIn.
  if (!ok) SetErrInfo(GetInElm(1));
  CKadelRulData* out = OutVal(1, &ok);
  DWORD parts[3] = {};
  int code = ok ? 0 : 1;
  if (ok) {
    CExString position(text);
    code = CKadelUtil::GetMeas(position, &parts[0], &parts[1], &parts[2]);
  }
  // The part serves as the index into the three numbers, which GetMeas fills in its own parameter
  // order.
  if (out) Host()->SetVal(out, code == 0 ? static_cast<double>(parts[part]) : 0.0);
  return code;
}

int CKadelSrchTimeToMeas::GetMeas(int64_t time, DWORD* measure, DWORD* beat, DWORD* tick) {
  CKadelWrk* w = GetWrk();
  // Without a work the result is 1, which callers treat like a failed conversion.
  return w ? w->GetEvntMeas(time, measure, beat, tick) : 1;
}

int CKadelSrchTimeToMeas::Search() {
  double t = 0;
  bool ok = ReadTime(this, 1, &t);
  CKadelRulData* out = OutStr(1, &ok);
  int code = ok ? 0 : 1;
  CString text;
  if (ok) {
    DWORD m = 0, b = 0, k = 0;
    code = GetMeas(Trunc(t), &m, &b, &k);
    // Measure 3, beat 2, tick 0 becomes "3/2/0"; after a failure the text stays empty and clears
    // the output.
    if (code == 0) text.Format("%d/%d/%d", static_cast<int>(m), static_cast<int>(b), static_cast<int>(k));
  }
  if (out) Host()->SetStr(out, text);
  return code;
}

int CKadelSrchTimeFromMeas::GetTime(DWORD measure, DWORD beat, DWORD tick, int64_t* time) {
  CKadelWrk* w = GetWrk();
  return w ? w->GetEvntTime(measure, beat, tick, time) : 1;
}

int CKadelSrchTimeFromMeas::Search() {
  CKadelWrkEvnt* note = nullptr;
  bool ok = ReadWrkEvnt(GetInElm(1), &note) == 0;
  CKadelRulData* out = OutVal(1, &ok);
  int code = ok ? 0 : 1;
  int64_t offset = 0;
  if (ok) {
    DWORD m = 0, b = 0, k = 0;
    int64_t start = 0;
    code = GetMeas(note->GetTime(), &m, &b, &k);
    // Beats count from 1 and ticks from 0, so beat 1, tick 0 is the start of the note's measure.
    if (code == 0) code = GetTime(m, 1, 0, &start);
    if (code == 0) {
      // The low 32 bits are subtracted and read as signed: a note at 4000 in a measure starting at
      // 3840 gives 160, and a start after the note gives a negative number that is raised to 0.
      offset = static_cast<int32_t>(static_cast<uint32_t>(note->GetTime()) - static_cast<uint32_t>(start));
      if (offset < 0) offset = 0;
    }
  }
  if (out) Host()->SetVal(out, static_cast<double>(offset));
  return code;
}

int CKadelSrchMstr::Conductor(What what) {
  double t = 0;
  bool ok = ReadTime(this, 1, &t);
  // Entries past GetOutNum stay null, and the writing loop at the end skips them.
  CKadelRulData* outs[4] = {};
  for (int k = 1; k <= GetOutNum(); ++k) outs[k - 1] = OutVal(k, &ok);
  double values[4] = {what == kTempo || what == kTempo2 ? 120.0 : 0.0, 0, 0, 0};
  // The song has nothing before its start: a negative time fails with the defaults.
  if (ok && t < 0) ok = false;
  int code = ok ? 0 : 1;
  // No song is not an error: the code stays 0 and the outputs get their defaults, 120 for a tempo.
  IMPEventList* song = Host() ? Host()->GetEventList(GetRulSet()) : nullptr;
  if (ok && song) {
    const DWORD time = static_cast<DWORD>(Trunc(t));
    BYTE b[4] = {};
    WORD tempo = 120;
    DWORD at = 0;
    switch (what) {
      case kTempo:
      case kTempo2:
        code = CKadelEditorUtil::GetCurTempo(song, time, &tempo, &at);
        if (code == 0) {
          values[0] = tempo;
          values[1] = at;
        }
        break;
      case kMeter: code = CKadelEditorUtil::GetCurBeat(song, time, &b[0], &b[1]); break;
      case kKey: code = CKadelEditorUtil::GetCurKey(song, time, &b[0], &b[1]); break;
      case kChord: code = CKadelEditorUtil::GetCurChord(song, time, &b[0], &b[1], &b[2], &b[3]); break;
    }
    // The queries fill two or four of the bytes; the rest are still 0 from their initialization.
    if (code == 0 && what != kTempo && what != kTempo2)
      for (int i = 0; i < 4; ++i) values[i] = b[i];
    if (code != 0) {
      // After a failure every output takes its default.
      values[0] = what == kTempo || what == kTempo2 ? 120.0 : 0.0;
      values[1] = values[2] = values[3] = 0;
    }
  }
  for (int k = 0; k < 4; ++k)
    if (outs[k]) Host()->SetVal(outs[k], values[k]);
  return code;
}

int CKadelSrchMstrGetTimeFromMeter::Search() {
  CKadelWrkEvnt* note = nullptr;
  // Resolved directly: a missing note leaves the set's flag on the current note.
  bool ok = GetWrkEvnt(GetInElm(1), &note) == 0;
  if (!ok) SetErrInfo(GetInElm(1));
  CKadelRulData* out = OutVal(1, &ok);
  int code = ok ? 0 : 1;
  int64_t since = 0;
  IMPEventList* song = Host() ? Host()->GetEventList(GetRulSet()) : nullptr;
  if (ok && song) {
    code = CKadelEditorUtil::GetTimeFromMeter(song, note->GetTime(), &since);
    // Drops anything the failed call may have stored, so the output is 0.
    if (code) since = 0;
  }
  if (out) Host()->SetVal(out, static_cast<double>(since));
  return code;
}

namespace {
// The presence bits of notes over [from, to] of a block or the whole work.
template <typename Self, typename Check>
int Presence(Self* self, int first, bool haveTarget, Check check) {
  double from = 0, to = 0;
  bool ok = self->ReadIn(first, &from);
  // The read stands before "&& ok" so that the second limit is read even when the first one
  // failed.
  ok = self->ReadIn(first + 1, &to) && ok;
  CKadelRulData* out = self->OutVal(1, &ok);
  // The target is tested after the arguments, so a missing block or work still lets them be read
  // and the output be set to 0.
  ok = ok && haveTarget && from >= 0 && to >= 0;
  int flags = 0;
  // An empty or reversed range, such as 480 to 480, skips the check and succeeds with no bits set.
  if (ok && from < to) ok = check(Trunc(from), Trunc(to), flags) == 0;
  if (out) CKadelSrchHost::Get()->SetVal(out, ok ? static_cast<double>(flags) : 0.0);
  return ok ? 0 : 1;
}
}  // namespace

int CKadelSrchTime::Search() {
  CKadelWrkEvnt* note = nullptr;
  const bool read = ReadWrkEvnt(GetInElm(1), &note) == 0;
  CKadelWrkBlk* blk = read ? note->GetOwner() : nullptr;
  // Called even when the event could not be read, so that the range is still read and the output
  // written. The lambda may hold a null block, but Presence doesn't call it then.
  const int r = Presence(this, 2, blk != nullptr, [blk](int64_t from, int64_t to, int& flags) {
    return CKadelWrkUtil::CheckNoteEvnt(blk, from, to, 1, flags);
  });
  return read ? r : 1;
}

int CKadelSrchWrkTime::Search() {
  CKadelWrk* w = GetWrk();
  // There is no event argument here, so the range starts at input 1.
  return Presence(this, 1, w != nullptr,
                  [w](int64_t from, int64_t to, int& flags) { return CKadelWrkUtil::CheckNoteEvnt(w, from, to, flags); });
}

int CKadelSrchGetSmfSize::Search() {
  CString name;
  bool ok = GetData(GetInElm(1), &name) == 0;
  if (!ok) SetErrInfo(GetInElm(1));
  CKadelRulData* out = OutVal(1, &ok);
  double length = 0;
  if (ok) {
    const CString path = CKadelUtil::GetLibFullPath(name);
    CKadelFileIO io;
    CKadelEvntList* list = nullptr;
    // Load and GetEvntList report success as 1, not 0. The order matters: the tail is taken below
    // only from a list that exists and has an entry.
    ok = io.Load(path) == 1 && io.GetEvntList(&list) == 1 && list && !list->IsEmpty();
    // The length is the time of the list's last entry; no duration is added.
    if (ok) length = static_cast<double>(list->GetTail()->GetTime());
  }
  if (out) Host()->SetVal(out, length);
  return ok ? 0 : 1;
}
