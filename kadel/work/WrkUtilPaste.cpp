// SMF-library paste of the editing toolkit: a pitch-bend or controller course from a library
// MIDI file scaled, fitted or repeated over an area of a block, shaped by an envelope or a
// random deviation if asked, and replacing or added to the block's own course there.
#include "kadel/loader/KadelFileIO.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/CurveDraw.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"
#include "kadel/work/ValueScale.h"

namespace text = zep::kadel::text;

namespace {

// Puts a curve from a library event list into a block, with most entry points packing their
// arguments into one Paste that shared steps carry out. Run picks ReplaceStep or AddStep and
// reports a failure; ReplaceStep clears the course and then goes through AddStep too. AddStep
// lists the block's existing course, builds the pasted list through CopySmfEvntList, shapes it if
// asked and merges the two. The entry points ending in ForReplace or ForAdd, with or without an I,
// bypass Run and return the bare result code. These bits steer the work; ResetPbType and
// ResetCcType translate a second layout into them.
enum PasteBits : BYTE {
  kSnap = 0x01,
  kNoteOffEnd = 0x02,
  kNoExtension = 0x04,
  kReplace = 0x08,
  kFit = 0x10,
  kRepeat = 0x20,
  kCentred = 0x40,
};

// One paste: its area, course, kind and the shaping its front end asks for.
struct Paste {
  // The course is laid from start to end. The block's own events are listed, and cleared for a
  // replacement, over the wider span from origin to extendedEnd. An origin equal to start means no
  // opening event is added, and KADEL_NO_TIME as extendedEnd means nothing later bounds the paste.
  int64_t origin, start, end, extendedEnd;
  // Borrowed from the caller: the steps copy from it, and none of them deletes it.
  CKadelEvntList* lib;
  // Holds PasteBits. A byte in the other layout has to be translated before it is stored here,
  // since the same bit means something else there: 0x01 is kSnap here but asks for replacement in
  // the other one.
  BYTE type;
  // The MIDI status without a channel, 0xE0 for pitch bend or 0xB0 for a controller, and for a
  // controller its number in post1.
  BYTE status, post1;
  WORD valuePercent, timePercent;
  bool deviation = false;
  WORD deviationPercent = 0;
  bool envelope = false;
  int64_t attack = 0, release = 0;
  bool bend = false;  // a pitch-bend paste: its lists and merge are the bend ones

  bool Bend() const { return bend; }
  // Bends carry no controller number, so post1 is forced to 0 for the course that gets cleared,
  // whatever the caller passed. The copy calls still receive post1 unchanged.
  zep::kadel::CurveFamily Family() const { return zep::kadel::CurveFamily{status, Bend() ? BYTE{0} : post1}; }
};

// A replacement or addition step's paste, as its front end hands it on.
Paste StepPaste(bool bend, int64_t origin, int64_t start, int64_t end, int64_t extendedEnd, CKadelEvntList* lib,
                BYTE type, WORD valuePercent, WORD timePercent, BYTE status, BYTE post1) {
  // Value initialisation leaves the envelope and deviation flags off, so a step stays plain until
  // WithEnvelope or WithDeviation turns them on.
  Paste p{};
  p.bend = bend;
  p.origin = origin;
  p.start = start;
  p.end = end;
  p.extendedEnd = extendedEnd;
  p.lib = lib;
  p.type = type;
  p.valuePercent = valuePercent;
  p.timePercent = timePercent;
  p.status = status;
  p.post1 = post1;
  return p;
}

// Works on its own copy, so the caller has to use the returned value. The two With functions set
// different fields and can be nested in either order.
Paste WithEnvelope(Paste p, int64_t attack, int64_t release) {
  p.envelope = true;
  p.attack = attack;
  p.release = release;
  return p;
}

// The flag, not the percentage, selects the deviating copy, so a deviation of 0 still takes that
// path in CopyPasted.
Paste WithDeviation(Paste p, WORD deviationPercent) {
  p.deviation = true;
  p.deviationPercent = deviationPercent;
  return p;
}

// Fixes the paste as a bend whatever status says; a status other than 0xE0 is then refused by
// CreOrigWrkPbEvntList and the step ends with 1.
Paste EnvelopePaste(int64_t origin, int64_t start, int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                    int64_t attack, int64_t release, WORD valuePercent, WORD timePercent, BYTE status, BYTE post1) {
  return WithEnvelope(
      StepPaste(true, origin, start, end, extendedEnd, lib, type, valuePercent, timePercent, status, post1), attack,
      release);
}

// Builds on EnvelopePaste, so a deviation step made here also runs the envelope with its attack
// and release.
Paste DeviationPaste(int64_t origin, int64_t start, int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                     int64_t attack, int64_t release, WORD valuePercent, WORD deviationPercent, WORD timePercent,
                     BYTE status, BYTE post1) {
  return WithDeviation(EnvelopePaste(origin, start, end, extendedEnd, lib, type, attack, release, valuePercent,
                                     timePercent, status, post1),
                       deviationPercent);
}

// Chooses among four copy functions. Within each name the overloads differ only by the extra
// deviationPercent, so dropping or adding one WORD argument silently selects the other behaviour.
// On success the caller owns the list left in out.
int CopyPasted(const Paste& p, CKadelEvntList** out) {
  const bool withOrigin = p.origin != p.start;
  if (p.deviation)
    return withOrigin ? CKadelWrkUtil::CopySmfEvntListI(p.origin, p.start, p.end, p.extendedEnd, p.lib, out, p.type,
                                                        p.valuePercent, p.deviationPercent, p.timePercent, p.status,
                                                        p.post1)
                      : CKadelWrkUtil::CopySmfEvntList(p.start, p.end, p.extendedEnd, p.lib, out, p.type,
                                                       p.valuePercent, p.deviationPercent, p.timePercent, p.status,
                                                       p.post1);
  return withOrigin ? CKadelWrkUtil::CopySmfEvntListI(p.origin, p.start, p.end, p.extendedEnd, p.lib, out, p.type,
                                                      p.valuePercent, p.timePercent, p.status, p.post1)
                    : CKadelWrkUtil::CopySmfEvntList(p.start, p.end, p.extendedEnd, p.lib, out, p.type,
                                                     p.valuePercent, p.timePercent, p.status, p.post1);
}

// Returns 0 on success, otherwise the code of the first stage that failed; each later stage is
// skipped once r is set. It does not look at kReplace, so the choice between adding and replacing
// must already have been made.
int AddStep(CKadelWrk* wrk, CKadelWrkBlk* blk, const Paste& p) {
  if (!blk) return 1;
  CKadelEvntList existing;
  CKadelEvntList* pasted = nullptr;
  // The existing course has to be listed before the merge writes sums into the block. The range
  // runs on to extendedEnd, not just end, because the last pasted value goes on counting for the
  // block's events after the area.
  int r = p.Bend() ? CKadelWrkUtil::CreOrigWrkPbEvntList(wrk, blk, &existing, p.origin, p.extendedEnd, p.status)
                   : CKadelWrkUtil::CreOrigWrkCcEvntList(wrk, blk, &existing, p.origin, p.extendedEnd, p.type,
                                                         p.status, p.post1);
  if (!r) r = CopyPasted(p, &pasted);
  // The envelope shapes the pasted list alone, before the merge. Run after it, the block's own
  // values would be inside the sums and be shaped as well.
  if (!r && p.envelope)
    r = CKadelWrkUtil::EgSmfEvntList(pasted, p.start, p.end, p.extendedEnd, p.attack, p.release, p.status, p.post1);
  if (!r)
    r = p.Bend() ? CKadelWrkUtil::AddPbEvnt(wrk, blk, &existing, pasted)
                 : CKadelWrkUtil::AddCcEvnt(wrk, blk, &existing, pasted, p.type);
  // Reached on failure too: a failed envelope or merge still leaves a list to free, while a failed
  // copy has already set the pointer back to null. DelEvntList comes before delete, the same
  // pairing Copy uses.
  if (pasted) {
    CKadelWrkUtil::DelEvntList(pasted);
    delete pasted;
  }
  // A boundary at the end of time is not left in the block.
  if (p.extendedEnd == KADEL_NO_TIME && blk->GetEvntList()) {
    // Does not depend on r, so a boundary that ClearCourse set at KADEL_NO_TIME is removed even if
    // the copy or merge after it failed.
    if (p.Bend())
      CKadelWrkUtil::DelPbTime(blk->GetEvntList(), KADEL_NO_TIME);
    else
      CKadelWrkUtil::DelContCcTime(blk->GetEvntList(), KADEL_NO_TIME, p.post1);
  }
  return r;
}

// The block's course of the kind over [first, extended end] gives way to zeros at both ends,
// then the course is added.
int ReplaceStep(CKadelWrk* wrk, CKadelWrkBlk* blk, const Paste& p) {
  // For a bend the library is checked before anything is cleared, so a bend paste without one
  // returns 1 with the block's course untouched.
  if (!blk || !blk->GetEvntList() || (p.Bend() && !p.lib)) return 1;
  // Clearing must come before AddStep, which lists the existing course afresh and so finds the
  // zeros. With an old bend of 1000 and a pasted 200 the result is 200; without the clearing it
  // would be 1200.
  if (const int r = zep::kadel::ClearCourse(p.Family(), wrk, blk, p.status, p.origin, p.extendedEnd)) return r;
  return AddStep(wrk, blk, p);
}

// The content and member texts serve only the error report. The result code is passed on
// unchanged, so callers can still test it after the message.
int Run(CKadelWrk* wrk, CKadelWrkBlk* blk, const Paste& p, const char* content, const char* member) {
  const int r = (p.type & kReplace) ? ReplaceStep(wrk, blk, p) : AddStep(wrk, blk, p);
  if (r) CKadelWrkUtil::ReportErr(text::kEditStage1, content, member, "");
  return r;
}

// Resolves the raw times t1 and t2 into a finished bend paste. The type byte is read as PasteBits
// directly, without translation. The origin is taken as given and never snapped, and it is ignored
// when withOrigin is false.
Paste BendPaste(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t t1, int64_t t2, CKadelEvntList* lib,
                BYTE type, WORD valuePercent, WORD timePercent, bool withOrigin) {
  const int64_t start = CKadelWrkUtil::GetExpandTime(wrk, blk, t1, type);
  const int64_t end = CKadelWrkUtil::GetExpandEndTime(wrk, blk, t2, type);
  // Searches from the resolved end, not from t2, so this line has to follow the one above.
  // Starting from t2 could find a note that lies before a snapped end.
  const int64_t extendedEnd = CKadelWrkUtil::GetExpandAddEndTime(wrk, blk, end, type, 0xE0, 0);
  // Without an origin of its own the paste uses start for both, which is what makes CopyPasted
  // leave out the opening event.
  return StepPaste(true, withOrigin ? origin : start, start, end, extendedEnd, lib, type, valuePercent, timePercent,
                   0xE0, 0);
}

// Shared body of the two Cc2 entry points. Unlike CreFileSmfContCc it takes type2 in the other bit
// layout and uses the times as given, with no snapping to notes.
int Cc2(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t t1, int64_t t2, CKadelEvntList* lib, BYTE type2,
        BYTE cc, WORD valuePercent, const char* member) {
  // For example, type2 0x31 becomes 0x68: 0x01 turns into kReplace 0x08, 0x10 into kRepeat 0x20
  // and 0x20 into kCentred 0x40.
  const BYTE type = CKadelWrkUtil::ResetCcType(type2);
  int64_t extendedEnd = t2;
  // Nothing to do here, as extendedEnd already equals t2. A null block is not caught in this
  // branch but by the step itself, which returns 1 for Run to report.
  if (type & kNoExtension) {
  } else if (!blk) {
    // Without a block there is nothing to paste into.
    CKadelWrkUtil::ReportErr(text::kEditStage1, text::kSmfCcFailed, member, "");
    return 1;
  } else if (blk->GetEvntList()) {
    // Looks for a note-on whatever the controller, where GetExpandAddEndTime searches only for
    // expression. No note found keeps KADEL_NO_TIME, and a negative time is raised to 0. A block
    // without an event list skips this and ends at t2.
    const int64_t on = CKadelWrkUtil::GetNearNoteOnTime(blk->GetEvntList(), t2, 3);
    extendedEnd = on == KADEL_NO_TIME ? KADEL_NO_TIME : on <= 0 ? 0 : on;
  }
  // Controller pastes offer no time scale, so the time percentage is fixed at 100.
  return Run(wrk, blk, StepPaste(false, origin, t1, t2, extendedEnd, lib, type, valuePercent, 100, 0xB0, cc),
             text::kSmfCcFailed, member);
}

// Builds the pasted list of one kind; `scale` shapes values and times.
template <class Scale>
int Copy(int64_t start, int64_t end, int64_t extendedEnd, CKadelEvntList* lib, CKadelEvntList** out, BYTE type,
         BYTE status, BYTE post1, Scale scale) {
  // These failures return before out is touched, so a list the caller already had there survives
  // them.
  if (!lib || !out) return 1;
  // A list already in out is destroyed, so the pointer must be null or own a heap list the caller
  // gives up. An uninitialised pointer would be deleted here.
  if (*out) {
    CKadelWrkUtil::DelEvntList(*out);
    delete *out;
    *out = nullptr;
  }
  // Tested after the old list is gone, so an empty library leaves null in out and not a stale
  // course.
  if (lib->IsEmpty()) return 1;
  *out = new CKadelEvntList;
  // Scaling works on this copy, filtered by status and post1, which keeps the library list
  // reusable for the next paste.
  CKadelWrkUtil::CopyEvntList(lib, *out, status, post1);
  // A scale callback returns 0 to go on. Any other value discards the half-built list, so callers
  // never receive one together with an error code.
  if (const int r = scale(*out, (type & kCentred) ? BYTE{1} : BYTE{0})) {
    CKadelWrkUtil::DelEvntList(*out);
    delete *out;
    *out = nullptr;
    return r;
  }
  // The shift follows scaling because the callbacks work on the library's own times. With a start
  // of 1920, doubling the times after the shift would move the first event from 1920 to 3840.
  CKadelWrkUtil::ShiftTimeEvntList(*out, start);
  // The closing event is needed only when the paste reaches past its area; with kNoExtension both
  // times are equal and none is added. The centred flag goes along because such a course has a
  // different neutral value.
  if (extendedEnd > end) CKadelWrkUtil::DupLastEvntList(*out, extendedEnd, 1, (type & kCentred) ? 1 : 0);
  return 0;
}

// Adds the pasted course to the block's: `offset` is what a pasted value counts as nothing.
int Merge(const zep::kadel::CurveFamily& f, CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing,
          CKadelEvntList* pasted, int offset) {
  // The work pointer is only checked here; the merge itself runs on the block and the two lists.
  if (!wrk || !blk || !existing || !pasted) return 1;
  // The latest value of each course, both counted as 0 until its first event. Each event written
  // gets the sum of the two. With existing 1000 and pasted 200 at one time the result is 1200; a
  // later pasted 300 alone gives 1300, and then an existing 500 alone gives 800.
  int64_t lastExisting = 0, lastPasted = 0;
  zep::kadel::MergeCurve(
      blk, existing, pasted,
      [&](CKadelWrkEvnt* o, CKadelWrkEvnt* p) {
        // Read before Finish is handed the sum, so the running value stays the block's original
        // one. Remembering the sum instead would add the pasted part again at the next event.
        lastExisting = f.Value(o);
        lastPasted = f.Value(p) + offset;
        f.Finish(o, lastExisting + lastPasted);
      },
      [&](CKadelWrkEvnt* p) {
        // A pasted event without a partner at its time goes into the block itself, so it needs the
        // block as owner. In the paired case above, the sum goes to the existing event.
        p->SetOwner(blk);
        lastPasted = f.Value(p) + offset;
        f.Finish(p, lastPasted + lastExisting);
      },
      [&](CKadelWrkEvnt* o) {
        // The pasted value last seen still counts here, so the block's events between two pasted
        // ones are shifted too.
        lastExisting = f.Value(o);
        f.Finish(o, lastExisting + lastPasted);
      });
  return 0;
}

}  // namespace

// Translates the second bit layout into PasteBits. For example 0x09, replace and fit, becomes
// 0x18. The result never contains kSnap or kNoteOffEnd, and input bits without a counterpart are
// dropped, so a byte must not be translated twice: 0x18 would come out as 0x30.
BYTE CKadelWrkUtil::ResetPbType(BYTE t) {
  return static_cast<BYTE>((t & 0x01 ? kReplace : 0) | (t & 0x04) | (t & 0x08 ? kFit : 0) | (t & 0x10 ? kRepeat : 0));
}

// Extends the bend translation by the centred bit, which ResetPbType drops because it has no
// meaning for bends there.
BYTE CKadelWrkUtil::ResetCcType(BYTE t) { return static_cast<BYTE>(ResetPbType(t) | (t & 0x20 ? kCentred : 0)); }

int64_t CKadelWrkUtil::GetExpandTime(CKadelWrk*, CKadelWrkBlk* blk, int64_t time, BYTE type) {
  if (!(type & kSnap)) return time;
  // When snapping is asked for but there are no events to snap to, the start falls back to 0 and
  // not to the given time.
  return blk && blk->GetEvntList() ? GetNearNoteOnTime(blk->GetEvntList(), time, 0) : 0;
}

int64_t CKadelWrkUtil::GetExpandEndTime(CKadelWrk*, CKadelWrkBlk* blk, int64_t time, BYTE type) {
  if (!(type & kSnap)) return time;
  if (!blk || !blk->GetEvntList()) return 0;
  // kNoteOffEnd matters only together with kSnap, because an unsnapped end has already been
  // returned above.
  const int64_t t = (type & kNoteOffEnd) ? GetNearNoteOffTime(blk->GetEvntList(), time, 12)
                                         : GetNearNoteOnTime(blk->GetEvntList(), time, 12);
  return t < 0 ? 0 : t;
}

// Finds how far past the area the paste still has a say, normally up to the next event that starts
// something new. KADEL_NO_TIME means there is no such limit.
int64_t CKadelWrkUtil::GetExpandAddEndTime(CKadelWrk*, CKadelWrkBlk* blk, int64_t time, BYTE type, BYTE status,
                                           BYTE post1) {
  if (type & kNoExtension) return time;
  if (!blk) return KADEL_NO_TIME;
  if (status == 0xE0) {
    // The separate flag tells a real note from a mere return value, so a block without events,
    // where on is 0, yields KADEL_NO_TIME and not time 0.
    int found = 0;
    const int64_t on = blk->GetEvntList() ? GetNearNoteOnTime2(blk->GetEvntList(), time, 2, &found) : 0;
    return found && on != KADEL_NO_TIME ? (on < 0 ? 0 : on) : KADEL_NO_TIME;
  }
  // Controller 11 is expression in MIDI. Its limit is the next expression event known to the
  // block's conductor data; other controllers fall through and have no limit.
  if (status == 0xB0 && post1 == 11 && blk->GetCond()) {
    CKadelWrkEvnt* next = nullptr;
    if (blk->GetCond()->GetNextEvntExpr(time, &next) == 0) return next->GetTime() < 0 ? 0 : next->GetTime();
  }
  return KADEL_NO_TIME;
}

int CKadelWrkUtil::CreFileSmfContPb(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t1, int64_t t2, CKadelEvntList* lib,
                                    BYTE type, WORD valuePercent, WORD timePercent) {
  // The 0 is only a placeholder for the origin, since withOrigin is false and the snapped start is
  // used in its place.
  return Run(wrk, blk, BendPaste(wrk, blk, 0, t1, t2, lib, type, valuePercent, timePercent, false), text::kSmfPbFailed,
             "CKadelWrkUtil::CreFileSmfContPb");
}

int CKadelWrkUtil::CreFileSmfContPbI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t t1, int64_t t2,
                                     CKadelEvntList* lib, BYTE type, WORD valuePercent, WORD timePercent) {
  // Here the caller's origin counts, so the block's course is listed from there and an opening
  // event is added if it differs from the snapped start.
  return Run(wrk, blk, BendPaste(wrk, blk, origin, t1, t2, lib, type, valuePercent, timePercent, true),
             text::kSmfPbFailed, "CKadelWrkUtil::CreFileSmfContPbI");
}

int CKadelWrkUtil::CreFileSmfContPbEg(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t1, int64_t t2, CKadelEvntList* lib,
                                      BYTE type, int64_t attack, int64_t release, WORD valuePercent,
                                      WORD timePercent) {
  Paste p = BendPaste(wrk, blk, 0, t1, t2, lib, type, valuePercent, timePercent, false);
  p = WithEnvelope(p, attack, release);
  return Run(wrk, blk, p, text::kSmfPbFailed, "CKadelWrkUtil::CreFileSmfContPbEg");
}

int CKadelWrkUtil::CreFileSmfContPbEg2(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t1, int64_t t2,
                                       CKadelEvntList* lib, BYTE type, int64_t attack, int64_t release,
                                       WORD valuePercent, WORD deviationPercent, WORD timePercent) {
  Paste p = BendPaste(wrk, blk, 0, t1, t2, lib, type, valuePercent, timePercent, false);
  // Both flags are set, so the deviation is applied while the list is copied and the envelope
  // afterwards on the deviated values.
  p = WithDeviation(WithEnvelope(p, attack, release), deviationPercent);
  return Run(wrk, blk, p, text::kSmfPbFailed, "CKadelWrkUtil::CreFileSmfContPbEg2");
}

int CKadelWrkUtil::CreFileSmfContPbEgI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t t1, int64_t t2,
                                       CKadelEvntList* lib, BYTE type, int64_t attack, int64_t release,
                                       WORD valuePercent, WORD timePercent) {
  Paste p = BendPaste(wrk, blk, origin, t1, t2, lib, type, valuePercent, timePercent, true);
  p = WithEnvelope(p, attack, release);
  return Run(wrk, blk, p, text::kSmfPbFailed, "CKadelWrkUtil::CreFileSmfContPbEgI");
}

int CKadelWrkUtil::CreFileSmfContPbEg2I(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t t1, int64_t t2,
                                        CKadelEvntList* lib, BYTE type, int64_t attack, int64_t release,
                                        WORD valuePercent, WORD deviationPercent, WORD timePercent) {
  Paste p = BendPaste(wrk, blk, origin, t1, t2, lib, type, valuePercent, timePercent, true);
  p = WithDeviation(WithEnvelope(p, attack, release), deviationPercent);
  return Run(wrk, blk, p, text::kSmfPbFailed, "CKadelWrkUtil::CreFileSmfContPbEg2I");
}

int CKadelWrkUtil::CreFileSmfContCc(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t1, int64_t t2, CKadelEvntList* lib,
                                    BYTE type, BYTE cc, WORD valuePercent) {
  // The type byte is read as PasteBits, so snapping is possible here, unlike in the Cc2 entry
  // points.
  const int64_t start = GetExpandTime(wrk, blk, t1, type);
  const int64_t end = GetExpandEndTime(wrk, blk, t2, type);
  const int64_t extendedEnd = GetExpandAddEndTime(wrk, blk, end, type, 0xB0, cc);
  return Run(wrk, blk, StepPaste(false, start, start, end, extendedEnd, lib, type, valuePercent, 100, 0xB0, cc),
             text::kSmfCcFailed, "CKadelWrkUtil::CreFileSmfContCc");
}

int CKadelWrkUtil::CreFileSmfContCc2(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t t1, int64_t t2, CKadelEvntList* lib,
                                     BYTE type, BYTE cc, WORD valuePercent) {
  // Passing t1 as origin and start keeps the opening event out.
  return Cc2(wrk, blk, t1, t1, t2, lib, type, cc, valuePercent, "CKadelWrkUtil::CreFileSmfContCc2");
}

int CKadelWrkUtil::CreFileSmfContCc2I(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t t1, int64_t t2,
                                      CKadelEvntList* lib, BYTE type, BYTE cc, WORD valuePercent) {
  return Cc2(wrk, blk, origin, t1, t2, lib, type, cc, valuePercent, "CKadelWrkUtil::CreFileSmfContCc2I");
}

// ---- the replacement and addition steps of the front ends ----

int CKadelWrkUtil::CreFileSmfContPbForReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                              int64_t extendedEnd, CKadelEvntList* lib, BYTE type, WORD valuePercent,
                                              WORD timePercent, BYTE status, BYTE post1) {
  // This and the following step functions take times that are already resolved and report nothing
  // themselves. The function called, not kReplace in type, decides between replacing and adding.
  return ReplaceStep(
      wrk, blk, StepPaste(true, start, start, end, extendedEnd, lib, type, valuePercent, timePercent, status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbForAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                          int64_t extendedEnd, CKadelEvntList* lib, BYTE type, WORD valuePercent,
                                          WORD timePercent, BYTE status, BYTE post1) {
  return AddStep(wrk, blk,
                 StepPaste(true, start, start, end, extendedEnd, lib, type, valuePercent, timePercent, status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbForReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                               int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                               WORD valuePercent, WORD timePercent, BYTE status, BYTE post1) {
  return ReplaceStep(
      wrk, blk, StepPaste(true, origin, start, end, extendedEnd, lib, type, valuePercent, timePercent, status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbForAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                           int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                           WORD valuePercent, WORD timePercent, BYTE status, BYTE post1) {
  return AddStep(wrk, blk,
                 StepPaste(true, origin, start, end, extendedEnd, lib, type, valuePercent, timePercent, status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbEgForReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                                int64_t extendedEnd, CKadelEvntList* lib, BYTE type, int64_t attack,
                                                int64_t release, WORD valuePercent, WORD timePercent, BYTE status,
                                                BYTE post1) {
  return ReplaceStep(wrk, blk,
                     EnvelopePaste(start, start, end, extendedEnd, lib, type, attack, release, valuePercent,
                                   timePercent, status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbEgForAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                            int64_t extendedEnd, CKadelEvntList* lib, BYTE type, int64_t attack,
                                            int64_t release, WORD valuePercent, WORD timePercent, BYTE status,
                                            BYTE post1) {
  return AddStep(wrk, blk,
                 EnvelopePaste(start, start, end, extendedEnd, lib, type, attack, release, valuePercent, timePercent,
                               status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbEgForReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                                 int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                                 int64_t attack, int64_t release, WORD valuePercent, WORD timePercent,
                                                 BYTE status, BYTE post1) {
  return ReplaceStep(wrk, blk,
                     EnvelopePaste(origin, start, end, extendedEnd, lib, type, attack, release, valuePercent,
                                   timePercent, status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbEgForAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                             int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                             int64_t attack, int64_t release, WORD valuePercent, WORD timePercent,
                                             BYTE status, BYTE post1) {
  return AddStep(wrk, blk,
                 EnvelopePaste(origin, start, end, extendedEnd, lib, type, attack, release, valuePercent, timePercent,
                               status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbEg2ForReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                                 int64_t extendedEnd, CKadelEvntList* lib, BYTE type, int64_t attack,
                                                 int64_t release, WORD valuePercent, WORD deviationPercent,
                                                 WORD timePercent, BYTE status, BYTE post1) {
  return ReplaceStep(wrk, blk,
                     DeviationPaste(start, start, end, extendedEnd, lib, type, attack, release, valuePercent,
                                    deviationPercent, timePercent, status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbEg2ForAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                             int64_t extendedEnd, CKadelEvntList* lib, BYTE type, int64_t attack,
                                             int64_t release, WORD valuePercent, WORD deviationPercent,
                                             WORD timePercent, BYTE status, BYTE post1) {
  return AddStep(wrk, blk,
                 DeviationPaste(start, start, end, extendedEnd, lib, type, attack, release, valuePercent,
                                deviationPercent, timePercent, status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbEg2ForReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                                  int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                                  int64_t attack, int64_t release, WORD valuePercent,
                                                  WORD deviationPercent, WORD timePercent, BYTE status, BYTE post1) {
  return ReplaceStep(wrk, blk,
                     DeviationPaste(origin, start, end, extendedEnd, lib, type, attack, release, valuePercent,
                                    deviationPercent, timePercent, status, post1));
}

int CKadelWrkUtil::CreFileSmfContPbEg2ForAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                              int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                              int64_t attack, int64_t release, WORD valuePercent, WORD deviationPercent,
                                              WORD timePercent, BYTE status, BYTE post1) {
  return AddStep(wrk, blk,
                 DeviationPaste(origin, start, end, extendedEnd, lib, type, attack, release, valuePercent,
                                deviationPercent, timePercent, status, post1));
}

int CKadelWrkUtil::CreFileSmfContCcForReplace(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                              int64_t extendedEnd, CKadelEvntList* lib, BYTE type, WORD valuePercent,
                                              BYTE status, BYTE post1) {
  return ReplaceStep(wrk, blk,
                     StepPaste(false, start, start, end, extendedEnd, lib, type, valuePercent, 100, status, post1));
}

int CKadelWrkUtil::CreFileSmfContCcForAdd(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t start, int64_t end,
                                          int64_t extendedEnd, CKadelEvntList* lib, BYTE type, WORD valuePercent,
                                          BYTE status, BYTE post1) {
  return AddStep(wrk, blk,
                 StepPaste(false, start, start, end, extendedEnd, lib, type, valuePercent, 100, status, post1));
}

int CKadelWrkUtil::CreFileSmfContCcForReplaceI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                               int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                               WORD valuePercent, BYTE status, BYTE post1) {
  return ReplaceStep(wrk, blk,
                     StepPaste(false, origin, start, end, extendedEnd, lib, type, valuePercent, 100, status, post1));
}

int CKadelWrkUtil::CreFileSmfContCcForAddI(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t start,
                                           int64_t end, int64_t extendedEnd, CKadelEvntList* lib, BYTE type,
                                           WORD valuePercent, BYTE status, BYTE post1) {
  return AddStep(wrk, blk,
                 StepPaste(false, origin, start, end, extendedEnd, lib, type, valuePercent, 100, status, post1));
}

int CKadelWrkUtil::CopySmfEvntList(int64_t start, int64_t end, int64_t extendedEnd, CKadelEvntList* lib,
                                   CKadelEvntList** out, BYTE type, WORD valuePercent, WORD timePercent, BYTE status,
                                   BYTE post1) {
  return Copy(start, end, extendedEnd, lib, out, type, status, post1, [&](CKadelEvntList* l, BYTE centred) {
    MagEvntList(l, valuePercent, centred);
    // Fitting wins over repeating when both bits are set, and timePercent is then unused because
    // the area alone sets the length.
    if (type & kFit) return ExpsEvntList(l, start, end);
    // Times are scaled before repeating, so the repeats are made from the course at its new
    // length.
    TimeMagEvntList(l, timePercent, start, end);
    if (type & kRepeat) RepEvntList(l, status, post1, start, end);
    return 0;
  });
}

int CKadelWrkUtil::CopySmfEvntList(int64_t start, int64_t end, int64_t extendedEnd, CKadelEvntList* lib,
                                   CKadelEvntList** out, BYTE type, WORD valuePercent, WORD deviationPercent,
                                   WORD timePercent, BYTE status, BYTE post1) {
  return Copy(start, end, extendedEnd, lib, out, type, status, post1, [&](CKadelEvntList* l, BYTE centred) {
    if (type & kFit) {
      MagEvntList(l, valuePercent, deviationPercent, centred);
      return ExpsEvntList(l, start, end);
    }
    if (type & kRepeat) {
      TimeMagEvntList(l, timePercent, start, end);
      // RepEvntList receives the percentages itself, so this branch must not call MagEvntList
      // first. Scaling in both places would apply them twice, turning 50 percent into 25.
      RepEvntList(l, status, post1, centred, valuePercent, deviationPercent, start, end);
    } else {
      MagEvntList(l, valuePercent, deviationPercent, centred);
      TimeMagEvntList(l, timePercent, start, end);
    }
    return 0;
  });
}

int CKadelWrkUtil::CopySmfEvntListI(int64_t origin, int64_t start, int64_t end, int64_t extendedEnd,
                                    CKadelEvntList* lib, CKadelEvntList** out, BYTE type, WORD valuePercent,
                                    WORD timePercent, BYTE status, BYTE post1) {
  const int r = CopySmfEvntList(start, end, extendedEnd, lib, out, type, valuePercent, timePercent, status, post1);
  // Added after the copy because the origin is an absolute time. Put in before the shift, an
  // origin of 960 with a start of 1920 would land at 2880. On failure out may hold no list, hence
  // the test.
  if (!r) AddInitEvntList(*out, origin);
  return r;
}

int CKadelWrkUtil::CopySmfEvntListI(int64_t origin, int64_t start, int64_t end, int64_t extendedEnd,
                                    CKadelEvntList* lib, CKadelEvntList** out, BYTE type, WORD valuePercent,
                                    WORD deviationPercent, WORD timePercent, BYTE status, BYTE post1) {
  const int r = CopySmfEvntList(start, end, extendedEnd, lib, out, type, valuePercent, deviationPercent, timePercent,
                                status, post1);
  if (!r) AddInitEvntList(*out, origin);
  return r;
}

int CKadelWrkUtil::CreOrigWrkPbEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t first,
                                        int64_t last, BYTE status) {
  // Guards bend steps whose status comes from a caller; AddStep then stops before it copies or
  // merges anything.
  if (status != 0xE0) return 1;
  return zep::kadel::CurveOrigList(zep::kadel::CurveFamily{0xE0}, wrk, blk, existing, first, last, last);
}

int CKadelWrkUtil::CreOrigWrkCcEvntList(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, int64_t first,
                                        int64_t last, BYTE, BYTE status, BYTE cc) {
  if (!wrk) return 1;
  return CreOrigWrkEvntList(wrk, blk, existing, first, last, status, cc);
}

int CKadelWrkUtil::AddPbEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* pasted) {
  return Merge(zep::kadel::CurveFamily{0xE0}, wrk, blk, existing, pasted, 0);
}

int CKadelWrkUtil::AddCcEvnt(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* existing, CKadelEvntList* pasted,
                             BYTE type) {
  // A centred paste counts 64 as nothing.
  return Merge(zep::kadel::CurveFamily{0xB0}, wrk, blk, existing, pasted, (type & kCentred) ? -64 : 0);
}

// Fills list from the file only if it is still null. A list that already holds events counts as
// loaded and returns 0 without touching the reader, so repeated calls read the file once.
int CKadelWrkUtil::LoadFileSmf(CKadelFileIO* reader, const char* name, CKadelEvntList** list) {
  if (list && !*list && reader && reader->Load(name)) {
    reader->GetEvntList(list);
    return *list ? 0 : 1;
  }
  // Also reached when loading failed. The list is then still null or was empty from the start, and
  // both cases end in the report below.
  if (list && *list && !(*list)->IsEmpty()) return 0;
  const CString detail = CString(text::kFileNameIs) + CString(name ? name : "");
  ReportErr(text::kEditStage1, text::kSmfReadFailed, "CKadelWrkUtil::LoadFileSmf", detail);
  return 1;
}
