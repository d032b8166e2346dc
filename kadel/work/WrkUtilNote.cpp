// Note timing and duration of the editing toolkit: making and moving notes, trill runs, the
// diatonic neighbour in the key in force, duration caps and the earliest time of a list.
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"

namespace text = zep::kadel::text;

namespace {

// Status 0x90 is a MIDI note-on, which makes the two data bytes pitch and velocity; the length
// travels on the same event as its gate time, so no separate note-off is written.
void MakeNote(CKadelWrkEvnt* e, int64_t time, BYTE note, BYTE velocity, int64_t duration) {
  e->SetStatus(0x90);
  e->SetTime(time, 1);
  e->SetGateTime(duration);
  e->SetPost1(note);
  e->SetPost2(velocity);
}

}  // namespace

int CKadelWrkUtil::CreNoteTime(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t time, BYTE note, BYTE velocity,
                               int64_t duration) {
  // This test comes before the pointer check, so a missing time returns 0 with no message even
  // when wrk or blk is null. A result of 0 therefore does not prove that a note was made; the same
  // holds for a duration of 0 or less.
  if (time == KADEL_NO_TIME) return 0;
  if (!wrk || !blk) {
    ReportErr(text::kEditStage1, text::kCreateNoteBad, "CKadelWrkUtil::CreNoteTime", "");
    return 1;
  }
  if (duration <= 0) return 0;
  CKadelWrkEvnt* e = nullptr;
  const int r = CreateWrkEvnt(wrk, blk, &e);
  if (r) return r;
  MakeNote(e, time, note, velocity, duration);
  blk->Sort(e, 1);
  return 0;
}

int CKadelWrkUtil::EditNoteTime(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelWrkEvnt* e, int64_t time, BYTE note,
                                BYTE velocity, int64_t duration) {
  if (!wrk || !blk || !e) {
    ReportErr(text::kEditStage1, text::kEditNoteBad, "CKadelWrkUtil::EditNoteTime", "");
    return 1;
  }
  // Leaving before Remove keeps the event in its old block with its old values when there is no
  // usable time or length.
  if (time == KADEL_NO_TIME || duration <= 0) return 0;
  // The event leaves its old block before MakeNote changes its time, and enters the new one
  // through Sort only once owner and fields are set.
  if (CKadelWrkBlk* old = e->GetOwner()) old->Remove(e, nullptr);
  e->SetOwner(blk);
  MakeNote(e, time, note, velocity, duration);
  blk->Sort(e, 0);
  wrk->ResetEvntPos(e);
  return 0;
}

int CKadelWrkUtil::CreTrillNote(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end, BYTE note,
                                BYTE velocity, int64_t unit, char upperStep) {
  // A unit of 0 or less would never advance.
  if (end <= start || unit <= 0) return 1;
  // A range from 0 to 100 with unit 30 gives count 3 and rest 10: notes at 0, 30 and 60 with
  // lengths 30, 30 and 40, so the last one reaches the end. A range shorter than one unit gives no
  // notes and still returns 0.
  const int64_t count = (end - start) / unit;
  const int64_t rest = (end - start) % unit;
  int64_t t = start;
  for (int64_t i = 0; i < count; ++i) {
    // The sign picks the starting pitch: from note 60, a step of 2 plays 60, 62, 60, while -2
    // plays 62, 60, 62.
    int n = upperStep > 0 ? (i % 2 ? note + upperStep : note) : (i % 2 ? note : note - upperStep);
    n = n < 0 ? 0 : n > 127 ? 127 : n;
    const int64_t length = i == count - 1 ? unit + rest : unit;
    CKadelWrkEvnt* e = nullptr;
    const int r = CreateWrkEvnt(wrk, blk, &e);
    if (r) return r;
    MakeNote(e, t, static_cast<BYTE>(n), velocity, length);
    blk->Sort(e, 1);
    t += length;
  }
  return 0;
}

// Looks up the key signature event (meta type 0x59) that applies at the given time in the measure
// block. A nonzero mode, or a note without neighbours, is reported but returns 0 with the note
// itself in out, so callers carry on with an unchanged pitch.
int CKadelWrkUtil::GetDia1Note(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE direction, int64_t time, BYTE note,
                               char alteration, char upperOffset, char lowerOffset, int* out) {
  if (out) *out = 0;
  if (!wrk || !blk || !wrk->GetMeasBlk()) return 1;
  _WRK_EVNT key;
  key.status = 0xFF;
  key.metaType = 0x59;
  LONG sharps = 0, mode = 0;
  const int r = wrk->GetMeasBlk()->GetCondPos(key, time, &sharps, &mode, nullptr);
  if (r) return r;
  BYTE upper = 0, lower = 0;
  if (mode != 0 || !CKadelUtil::GetDia1Note(note, static_cast<char>(sharps), alteration, upperOffset, lowerOffset,
                                             &upper, &lower)) {
    const CString detail = CString(text::kNoteNoIs) + CKadelUtil::ConvValueToNote(note, 0);
    const char* content = direction == 0 ? text::kNoNoteBelow : direction == 1 ? text::kNoNoteAbove : "";
    ReportErr(text::kEditStage1, content, "CKadelWrkUtil::GetDia1Note", detail);
    if (out) *out = note;
    return 0;
  }
  if (out) *out = direction == 0 ? lower : direction == 1 ? upper : 0;
  return 0;
}

int CKadelWrkUtil::LimitDuration(CKadelWrkEvnt* e, int64_t limit) {
  if (!e) {
    ReportErr(text::kEditStage1, text::kLimitFailed, "CKadelWrkUtil::LimitDuration", "");
    return 1;
  }
  if (e->GetGateTime() > limit) e->SetGateTime(limit);
  return 0;
}

// The minimum starts at KADEL_NO_TIME, so an empty or null list hands that value back along with
// the error. A null entry stops the walk, and out then holds the earliest time met before it.
int CKadelWrkUtil::GetFirstTime(CKadelEvntList* list, int64_t* out) {
  int64_t first = KADEL_NO_TIME;
  bool bad = !list || list->IsEmpty();
  if (list)
    for (POSITION p = list->GetHeadPosition(); p && !bad;) {
      const CKadelWrkEvnt* e = list->GetNext(p);
      if (!e)
        bad = true;
      else if (e->GetTime() < first)
        first = e->GetTime();
    }
  if (out) *out = first;
  if (bad) ReportErr(text::kEditStage1, text::kNoFirstTime, "CKadelWrkUtil::GetFirstTime", "");
  return bad ? 1 : 0;
}
