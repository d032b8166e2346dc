/*
 * Pastes curves from a library MIDI file into work blocks and writes the parameter texts of these
 * events. ConvToWrk starts each paste and reports a non-zero result. The positioned kinds and the
 * whole-file kind write into middle work block 0, while the note-relative kinds walk their target
 * notes and write into the block that owns each note. A paste replaces what lies in its range, so
 * the value to be restored afterwards is read first, and any thinning runs between paste and
 * restore. The pitch kinds from Pb3 on share one sequence and differ only in the virtual Paste.
 */
#include "kadel/expr/KadelExpFile.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/loader/KadelFileIO.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"
#include "platform/win32/File.h"

namespace et = zep::kadel::exptext;
using zep::kadel::text::kEditStage1;

// The second argument must name the direct base class, as the runtime type chain is built from it.
// The first becomes the class name that GetStrList prints, so renaming a class changes the event
// text.
IMPLEMENT_DYNAMIC(CKadelExpFile, CKadelExpEvnt)
IMPLEMENT_DYNAMIC(CKadelExpFileSmf, CKadelExpFile)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfCont, CKadelExpFileSmf)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfContCc, CKadelExpFileSmfCont)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfContPb, CKadelExpFileSmfCont)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfContNote, CKadelExpFileSmfCont)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfContCc2, CKadelExpFileSmfContNote)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfContCc3, CKadelExpFileSmfContCc2)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfContPb2, CKadelExpFileSmfContNote)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfContPb3, CKadelExpFileSmfContPb2)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfContPb4, CKadelExpFileSmfContPb3)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfContPbEg, CKadelExpFileSmfContPb4)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfContPbEg2, CKadelExpFileSmfContPbEg)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfFree, CKadelExpFile)

namespace {
// Keeps times derived by subtraction on the time line: -30 becomes 0, 45 stays 45.
int64_t NotBelowZero(int64_t t) { return t < 0 ? 0 : t; }
CKadelWrk* WrkOf(CKadelWrkBlk* blk) { return blk ? blk->GetWrk() : nullptr; }
}  // namespace

// ---- the family base ----

void CKadelExpFile::CopyFrom(const CKadelExpFile& other) {
  CKadelExpEvnt::CopyFrom(other);
  // The old targets go first, so the copied ones replace them instead of being added to them.
  ClearEvntList();
  CopyEvntList(other.GetWrkEvntListPtr());
  m_name = other.m_name;
}

CString CKadelExpFile::GetPathName() const { return CKadelUtil::GetLibFullPath(m_name); }

bool CKadelExpFile::Exists() const { return GetFileAttributesA(GetPathName()) != INVALID_FILE_ATTRIBUTES; }

// The caller supplies the reader and must keep it alive while it uses `events`. The callers here
// therefore declare it as a local that lasts until the paste is done, and none of them deletes the
// list.
int CKadelExpFile::Load(CKadelFileIO& reader, CKadelEvntList** events) const {
  const CString path = GetPathName();
  return CKadelWrkUtil::LoadFileSmf(&reader, path, events);
}

int CKadelExpFile::FileParam(CStringList& params, bool events) const {
  if (events) {
    // A failure here returns before the file name is added, so the name never appears without its
    // targets.
    if (int rc = EventsParam(params)) return rc;
  }
  params.AddTail("\"" + m_name + "\"");
  return 0;
}

CKadelExpFileSmf::CKadelExpFileSmf(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets,
                                   const char* fileName, BYTE type, const CKadelMeas* start, const CKadelMeas* end)
    : CKadelExpFile(owner, evntNo, targets, fileName), m_type(type) {
  if (start) m_start = *start;
  if (end) m_end = *end;
  // Event type 1 marks the form with an end measure. Range and PlaceParam choose by this number,
  // so m_width is not read in this form.
  SetEvntType(1);
}

CKadelExpFileSmf::CKadelExpFileSmf(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets,
                                   const char* fileName, BYTE type, const CKadelMeas* start, DWORD width)
    : CKadelExpFile(owner, evntNo, targets, fileName), m_type(type), m_width(width) {
  if (start) m_start = *start;
  // Event type 2 marks the form with a width, in which m_end is not read.
  SetEvntType(2);
}

void CKadelExpFileSmf::CopyFrom(const CKadelExpFileSmf& other) {
  // This also copies the event type, which decides whether m_end or m_width counts. Without it the
  // copied range could be read in the wrong form.
  CKadelExpFile::CopyFrom(other);
  m_type = other.m_type;
  m_start = other.m_start;
  m_end = other.m_end;
  m_width = other.m_width;
}

// Turns the stored place into the times `from` and `to`. Form 1 runs from the start measure to the
// end measure, or just to start + 1 when bit 0x01 is set. Form 2 adds the width to the start, and
// with bit 0x01 looks up a note time for `from`. Other event types fail with 1. On failure the
// outputs may be unset or half set, so callers must drop them.
int CKadelExpFileSmf::Range(CKadelWrk* wrk, CKadelWrkBlk* blk, BYTE nearMode, int64_t* from, int64_t* to) const {
  // Works on copies, so nothing done through the pointers can change the stored measures.
  CKadelMeas start = m_start, end = m_end;
  int64_t s = 0;
  if (int rc = CKadelWrkUtil::GetTime(wrk, 0, &start, &s)) return rc;
  const bool snap = (m_type & 1) != 0;
  // With the start at 960, bit 0x01 gives 960 to 961 and the end measure is ignored.
  if (GetEvntType() == 1) {
    *from = s;
    if (snap) {
      *to = s + 1;
      return 0;
    }
    return CKadelWrkUtil::GetTime(wrk, 0, &end, to);
  }
  // The end is fixed from the start measure before `from` is moved. With start 960 and width 240
  // the end stays 1200 even if the note search sets `from` to 940.
  if (GetEvntType() != 2) return 1;
  *to = s + m_width;
  *from = s;
  if (snap) {
    // `from` already holds the start time when the search is called, and the result is then kept
    // at 0 or above.
    if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, nearMode, from)) return rc;
    *from = NotBelowZero(*from);
  }
  return 0;
}

void CKadelExpFileSmf::PlaceParam(CStringList& params) const {
  params.AddTail(et::Num(m_type));
  params.AddTail(et::Meas(m_start));
  if (GetEvntType() == 1) params.AddTail(et::Meas(m_end));
  else if (GetEvntType() == 2) params.AddTail(et::NumU(m_width));
}

// ---- curves at measure positions ----

void CKadelExpFileSmfContCc::CopyFrom(const CKadelExpFileSmfContCc& other) {
  CKadelExpFileSmf::CopyFrom(other);
  m_cc = other.m_cc;
  m_mag = other.m_mag;
}

// Checks the block and the file before anything is changed, then resolves the range, loads the
// events and pastes them. The owner block only has to exist; the data goes into middle work block
// 0.
int CKadelExpFileSmfContCc::CreWrkSmfContCc() {
  if (!GetOwnerBlk()) return 1;
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = WrkOf(blk);
  CKadelFileIO reader;
  if (!wrk || !Exists()) return 1;
  int64_t from = 0, to = 0;
  // This kind searches with near mode 1, the pitch kind below with 0; the mode matters only for
  // form 2 with bit 0x01.
  if (int rc = Range(wrk, blk, 1, &from, &to)) return rc;
  CKadelEvntList* events = nullptr;
  if (int rc = Load(reader, &events)) return rc;
  return CKadelWrkUtil::CreFileSmfContCc(wrk, blk, from, to, events, GetType(), m_cc, m_mag);
}

int CKadelExpFileSmfContCc::ConvToWrk() {
  const int rc = CreWrkSmfContCc();
  if (rc) Report(kEditStage1, et::kNoteEditFailed, "ConvToWrk -> CreWrkSmfContCc", "");
  return rc;
}

void CKadelExpFileSmfContPb::CopyFrom(const CKadelExpFileSmfContPb& other) {
  CKadelExpFileSmf::CopyFrom(other);
  m_mag = other.m_mag;
}

// Pastes the bend curve and, unless bit 0x04 is set, writes the earlier bend level back
// afterwards. The restore point is searched from the start measure for form 1 with bit 0x01, and
// from the end of the range otherwise. Type 0 thus restores near `to`, form 1 with type 1 starts
// at the start measure, and type 4 leaves the pasted curve as it ends.
int CKadelExpFileSmfContPb::CreWrkSmfContPb() {
  if (!GetOwnerBlk()) return 1;
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = WrkOf(blk);
  CKadelFileIO reader;
  // The event list is required here because the bend level is read from it directly.
  if (!wrk || !blk->GetEvntList() || !Exists()) return 1;
  int64_t from = 0, to = 0;
  if (int rc = Range(wrk, blk, 0, &from, &to)) return rc;
  const bool restore = !(GetType() & 4);
  int64_t back = 0;
  short level = 0;
  if (restore) {
    if (GetEvntType() == 1 && (GetType() & 1)) {
      CKadelMeas start = Start();
      // The result needs no test, since Range has already converted this same start measure with
      // success.
      CKadelWrkUtil::GetTime(wrk, 0, &start, &back);
      if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, 11, &back)) return rc;
    } else {
      back = to;
      if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, 1, &back)) return rc;
    }
    // The level must be read before the paste, which would otherwise hand back its own bends
    // instead of the earlier value.
    level = CKadelWrkUtil::GetPbLevel(blk->GetEvntList(), back);
  }
  CKadelEvntList* events = nullptr;
  if (int rc = Load(reader, &events)) return rc;
  // The last argument is the time scaling that Pb4 passes from its own field; this kind keeps it
  // fixed at 100.
  if (int rc = CKadelWrkUtil::CreFileSmfContPb(wrk, blk, from, to, events, GetType(), m_mag, 100)) return rc;
  return restore ? CKadelWrkUtil::CrePbTime(wrk, blk, NotBelowZero(back), 0, level) : 0;
}

int CKadelExpFileSmfContPb::ConvToWrk() {
  const int rc = CreWrkSmfContPb();
  if (rc) Report(kEditStage1, et::kNoteEditFailed, "ConvToWrk -> CreWrkSmfContPb", "");
  return rc;
}

// ---- curves around notes ----

void CKadelExpFileSmfContNote::CopyFrom(const CKadelExpFileSmfContNote& other) {
  CKadelExpFileSmf::CopyFrom(other);
  // These are the note offsets of this class, not the measures of the same names in
  // CKadelExpFileSmf, which the call above has copied.
  m_start = other.m_start;
  m_end = other.m_end;
}

CKadelWrk* CKadelExpFileSmfContNote::Ready(CKadelWrkBlk* blk) const {
  CKadelWrk* wrk = WrkOf(blk);
  // The order matters: a non-null `wrk` proves that `blk` is not null before its event list is
  // asked for. The list is required for the controller kinds as well as for the pitch kinds.
  if (!GetOwnerBlk() || !wrk || !blk->GetEvntList() || !Exists()) return nullptr;
  return wrk;
}

// Walks the targets and gives each note its own range, counted from its start time. A note at 100
// with offsets -200 and 50 gets 0 to 150. Notes done before a failure keep their pasted data, as
// nothing is rolled back.
int CKadelExpFileSmfContNote::CreWrkNotes(BYTE lead) {
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!list) return 1;
  // Stays 1 when the list is empty or no target has an owner block, so a run that pasted nothing
  // counts as a failure.
  int result = 1;
  for (POSITION p = list->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = list->GetNext(p);
    if (!e || !e->GetOwner()) continue;
    const int64_t t = e->GetTime();
    const int64_t from = NotBelowZero(t + m_start), to = NotBelowZero(t + m_end);
    // Clamping can empty a range: a note at 100 with offsets -300 and -200 gives 0 to 0. Such a
    // note ends the whole walk with 1 rather than being skipped.
    if (from >= to) return 1;
    result = CreWrkNote(e->GetOwner(), from, to, t, lead);
    if (result) return result;
  }
  return result;
}

int CKadelExpFileSmfContNote::ConvToWrk() {
  // Bit 0x02 turns the lead paste off. Without that bit it is used only when the range does not
  // begin before the note: offset 0 or 120 gives 1, offset -120 gives 0.
  const BYTE lead = (GetType() & 2) ? 0 : (m_start >= 0 ? 1 : 0);
  const int rc = CreWrkNotes(lead);
  if (rc) Report(kEditStage1, et::kNoteEditFailed, Where(), "");
  return rc;
}

int CKadelExpFileSmfContNote::NoteParam(CStringList& params) const {
  if (int rc = FileParam(params)) return rc;
  params.AddTail(et::Num(GetType()));
  params.AddTail(et::Num(m_start));
  params.AddTail(et::Num(m_end));
  return 0;
}

void CKadelExpFileSmfContCc2::CopyFrom(const CKadelExpFileSmfContCc2& other) {
  CKadelExpFileSmfContNote::CopyFrom(other);
  m_cc = other.m_cc;
  m_mag = other.m_mag;
}

// Pastes a controller curve for one note, thins it through the virtual Thin, and with bit 0x04
// puts the earlier controller value back at `to`. In this family the set bit asks for the restore,
// whereas in ContPb and Pb2 it suppresses it.
int CKadelExpFileSmfContCc2::CreWrkNote(CKadelWrkBlk* blk, int64_t from, int64_t to, int64_t noteTime, BYTE lead) {
  CKadelWrk* wrk = Ready(blk);
  CKadelFileIO reader;
  if (!wrk) return 1;
  CKadelEvntList* events = nullptr;
  if (int rc = Load(reader, &events)) return rc;
  // Read before the paste replaces the controller data. The question is asked for to + 1, one step
  // past the point where the value is written back.
  const BYTE before = CKadelWrkUtil::GetFrontContVal(blk->GetEvntList(), to + 1, m_cc);
  const int rc = lead ? CKadelWrkUtil::CreFileSmfContCc2I(wrk, blk, NotBelowZero(noteTime), from, to, events,
                                                          GetType(), m_cc, m_mag)
                      : CKadelWrkUtil::CreFileSmfContCc2(wrk, blk, from, to, events, GetType(), m_cc, m_mag);
  if (rc) return rc;
  // Thinning comes before the restore, so the value written at `to` below is not subject to it.
  if (int thin = Thin(wrk, blk, from, to)) return thin;
  if (!(GetType() & 4)) return 0;
  // Events of this controller already at `to` are removed first, so that they do not compete with
  // the restored value.
  CKadelWrkUtil::DelContCcTime(blk, to, m_cc);
  return CKadelWrkUtil::CreContCcTime(wrk, blk, to, m_cc, before);
}

void CKadelExpFileSmfContCc3::CopyFrom(const CKadelExpFileSmfContCc3& other) {
  CKadelExpFileSmfContCc2::CopyFrom(other);
  m_reso = other.m_reso;
}

int CKadelExpFileSmfContCc3::Thin(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t from, int64_t to) {
  return CKadelWrkUtil::ResoContCc(wrk, blk, GetContNo(), from, to, m_reso);
}

void CKadelExpFileSmfContPb2::CopyFrom(const CKadelExpFileSmfContPb2& other) {
  CKadelExpFileSmfContNote::CopyFrom(other);
  m_mag = other.m_mag;
}

int CKadelExpFileSmfContPb2::Paste(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t from, int64_t to,
                                   CKadelEvntList* events, BYTE mode, BYTE lead) {
  return lead ? CKadelWrkUtil::CreFileSmfContPbI(wrk, blk, origin, from, to, events, mode, m_mag, 100)
              : CKadelWrkUtil::CreFileSmfContPb(wrk, blk, from, to, events, mode, m_mag, 100);
}

// Pastes a bend curve for one note. With bit 0x04 it loads, pastes and stops. Without it the
// restore time and the bend level are taken from the block before the paste, and the level is
// written back at that time afterwards.
int CKadelExpFileSmfContPb2::CreWrkNote(CKadelWrkBlk* blk, int64_t from, int64_t to, int64_t noteTime, BYTE lead) {
  CKadelWrk* wrk = Ready(blk);
  CKadelFileIO reader;
  if (!wrk) return 1;
  // The paste functions get the translated type, while the tests for bit 0x04 use the stored one.
  const BYTE mode = CKadelWrkUtil::ResetPbType(GetType());
  CKadelEvntList* events = nullptr;
  if (GetType() & 4) {
    if (int rc = Load(reader, &events)) return rc;
    return Paste(wrk, blk, NotBelowZero(noteTime), from, to, events, mode, lead);
  }
  int64_t back = to;
  if (int rc = CKadelWrkUtil::GetNearNoteTime(blk, 1, &back)) return rc;
  const short level = CKadelWrkUtil::GetPbLevel(blk->GetEvntList(), back);
  if (int rc = Load(reader, &events)) return rc;
  if (int rc = Paste(wrk, blk, NotBelowZero(noteTime), from, to, events, mode, lead)) return rc;
  return CKadelWrkUtil::CrePbTime(wrk, blk, NotBelowZero(back), 0, level);
}

void CKadelExpFileSmfContPb3::CopyFrom(const CKadelExpFileSmfContPb3& other) {
  CKadelExpFileSmfContPb2::CopyFrom(other);
  m_reso = other.m_reso;
}

// Runs the sequence shared by Pb3 and the kinds derived from it: read the level, paste, thin,
// restore. With bit 0x04 the level is read and restored at `to` itself, unlike Pb2, where that bit
// means no restore. Without the bit a note search sets the time, and the restore is left out when
// `found` comes back 0.
int CKadelExpFileSmfContPb3::CreWrkNote(CKadelWrkBlk* blk, int64_t from, int64_t to, int64_t noteTime, BYTE lead) {
  CKadelWrk* wrk = Ready(blk);
  CKadelFileIO reader;
  if (!wrk) return 1;
  const BYTE mode = CKadelWrkUtil::ResetPbType(GetType());
  CKadelEvntList* list = blk->GetEvntList();
  CKadelEvntList* events = nullptr;
  int64_t back = to;
  // Starts at 1 because no search runs with bit 0x04, and the restore at `to` must still take
  // place.
  int found = 1;
  if (GetType() & 4) {
    if (int rc = Load(reader, &events)) return rc;
  } else if (int rc = CKadelWrkUtil::GetNearNoteTime2(blk, 1, &back, &found)) {
    return rc;
  }
  const short level = CKadelWrkUtil::GetPbLevel(list, back);
  // Only the search branch gets here without events; the bit 0x04 branch has loaded them already.
  if (!events) {
    if (int rc = Load(reader, &events)) return rc;
  }
  // Paste is virtual, so each derived kind adds its own scaling here and keeps the steps around
  // it.
  if (int rc = Paste(wrk, blk, NotBelowZero(noteTime), from, to, events, mode, lead)) return rc;
  if (int rc = CKadelWrkUtil::ResoContPb(wrk, blk, from, to, m_reso)) return rc;
  // Written last, so that neither the paste nor the thinning can touch the restored level.
  return found ? CKadelWrkUtil::CrePbTime(wrk, blk, NotBelowZero(back), 0, level) : 0;
}

void CKadelExpFileSmfContPb4::CopyFrom(const CKadelExpFileSmfContPb4& other) {
  CKadelExpFileSmfContPb3::CopyFrom(other);
  m_timeMag = other.m_timeMag;
}

// Replaces the fixed time scaling of 100 used by Pb2 and Pb3 with this kind's own value.
int CKadelExpFileSmfContPb4::Paste(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t from, int64_t to,
                                   CKadelEvntList* events, BYTE mode, BYTE lead) {
  return lead ? CKadelWrkUtil::CreFileSmfContPbI(wrk, blk, origin, from, to, events, mode, GetMag(), m_timeMag)
              : CKadelWrkUtil::CreFileSmfContPb(wrk, blk, from, to, events, mode, GetMag(), m_timeMag);
}

void CKadelExpFileSmfContPbEg::CopyFrom(const CKadelExpFileSmfContPbEg& other) {
  CKadelExpFileSmfContPb4::CopyFrom(other);
  m_atk = other.m_atk;
  m_rls = other.m_rls;
}

int CKadelExpFileSmfContPbEg::Paste(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t from, int64_t to,
                                    CKadelEvntList* events, BYTE mode, BYTE lead) {
  // Attack and release come before the two scalings here, while the constructor takes the bend
  // scaling first. They are plain numbers, so the compiler would not notice a swap.
  return lead ? CKadelWrkUtil::CreFileSmfContPbEgI(wrk, blk, origin, from, to, events, mode, m_atk, m_rls, GetMag(),
                                                   GetTimeMag())
              : CKadelWrkUtil::CreFileSmfContPbEg(wrk, blk, from, to, events, mode, m_atk, m_rls, GetMag(),
                                                  GetTimeMag());
}

void CKadelExpFileSmfContPbEg2::CopyFrom(const CKadelExpFileSmfContPbEg2& other) {
  CKadelExpFileSmfContPbEg::CopyFrom(other);
  m_randMag = other.m_randMag;
}

int CKadelExpFileSmfContPbEg2::Paste(CKadelWrk* wrk, CKadelWrkBlk* blk, int64_t origin, int64_t from, int64_t to,
                                     CKadelEvntList* events, BYTE mode, BYTE lead) {
  // The random scaling sits between the bend and the time scaling, so this call cannot be extended
  // from the one above by adding an argument at the end.
  return lead ? CKadelWrkUtil::CreFileSmfContPbEg2I(wrk, blk, origin, from, to, events, mode, GetAtkTime(),
                                                    GetRlsTime(), GetMag(), m_randMag, GetTimeMag())
              : CKadelWrkUtil::CreFileSmfContPbEg2(wrk, blk, from, to, events, mode, GetAtkTime(), GetRlsTime(),
                                                   GetMag(), m_randMag, GetTimeMag());
}

// ---- the whole file at a position ----

void CKadelExpFileSmfFree::CopyFrom(const CKadelExpFileSmfFree& other) {
  CKadelExpFile::CopyFrom(other);
  m_pos = other.m_pos;
}

int CKadelExpFileSmfFree::CreWrkSmfFree() {
  if (!GetOwnerBlk()) return 1;
  CKadelWrkBlk* blk = GetMidWrkBlkPtr(0);
  CKadelWrk* wrk = WrkOf(blk);
  if (!wrk || !Exists()) {
    // Names the missing library file as the cause. ConvToWrk then also reports its general insert
    // message for the same result.
    Report(kEditStage1, et::kNoteEditFailed, "ConvToWrk -> CreWrkSmfFree", et::kNoSmfLibrary);
    return 1;
  }
  CKadelFileIO reader;
  CKadelEvntList* events = nullptr;
  if (int rc = Load(reader, &events)) return rc;
  int64_t at = 0;
  CKadelMeas pos = m_pos;
  if (int rc = CKadelWrkUtil::GetTime(wrk, 0, &pos, &at)) return rc;
  // All loaded events are handed over with `at` as their position; there is no end time and no
  // restore.
  return CKadelWrkUtil::StoreEvntList(wrk, blk, events, at);
}

int CKadelExpFileSmfFree::ConvToWrk() {
  const int rc = CreWrkSmfFree();
  if (rc) Report(kEditStage1, et::kSmfInsertFailed, "ConvToWrk -> CreWrkSmfFree", "");
  return rc;
}

// ---- parameter texts ----

namespace {
// Writes targets and file name, then type and place, then the kind's own numbers. The callers
// build `values` before the null test below can run, which is why they check `e` themselves and
// pass 0 for a null event.
template <class T>
int Placed(T* e, CStringList& params, std::initializer_list<long> values) {
  if (!e) return 1;
  if (int rc = e->FileParam(params)) return rc;
  e->PlaceParam(params);
  for (long v : values) params.AddTail(et::Num(v));
  return 0;
}
// The same for the note-relative kinds, with offsets in place of measures. A Cc2 event with type
// 0, offsets -120 and 480, controller 11 and scaling 90 ends in 0, -120, 480, 11, 90.
template <class T>
int AroundNotes(T* e, CStringList& params, std::initializer_list<long> values) {
  if (!e) return 1;
  if (int rc = e->NoteParam(params)) return rc;
  for (long v : values) params.AddTail(et::Num(v));
  return 0;
}
// The attack and release times, unsigned.
void Envelope(const CKadelExpFileSmfContPbEg* e, CStringList& params) {
  params.AddTail(et::NumU(e->GetAtkTime()));
  params.AddTail(et::NumU(e->GetRlsTime()));
}
}  // namespace

int CKadelExpUtil::GetExpFileSmfContCcParam(CKadelExpFileSmfContCc* e, CStringList& params) {
  return Placed(e, params, {e ? e->GetContNo() : 0, e ? e->GetMag() : 0});
}
int CKadelExpUtil::GetExpFileSmfContPbParam(CKadelExpFileSmfContPb* e, CStringList& params) {
  return Placed(e, params, {e ? e->GetMag() : 0});
}
int CKadelExpUtil::GetExpFileSmfContCc2Param(CKadelExpFileSmfContCc2* e, CStringList& params) {
  return AroundNotes(e, params, {e ? e->GetContNo() : 0, e ? e->GetMag() : 0});
}
int CKadelExpUtil::GetExpFileSmfContCc3Param(CKadelExpFileSmfContCc3* e, CStringList& params) {
  return AroundNotes(e, params, {e ? e->GetContNo() : 0, e ? e->GetMag() : 0, e ? e->GetReso() : 0});
}
int CKadelExpUtil::GetExpFileSmfContPb2Param(CKadelExpFileSmfContPb2* e, CStringList& params) {
  return AroundNotes(e, params, {e ? e->GetMag() : 0});
}
int CKadelExpUtil::GetExpFileSmfContPb3Param(CKadelExpFileSmfContPb3* e, CStringList& params) {
  return AroundNotes(e, params, {e ? e->GetMag() : 0, e ? e->GetReso() : 0});
}
int CKadelExpUtil::GetExpFileSmfContPb4Param(CKadelExpFileSmfContPb4* e, CStringList& params) {
  // The resolution stays last, after the time scaling, which matches the order of the constructor
  // arguments.
  return AroundNotes(e, params, {e ? e->GetMag() : 0, e ? e->GetTimeMag() : 0, e ? e->GetReso() : 0});
}
int CKadelExpUtil::GetExpFileSmfContPbEgParam(CKadelExpFileSmfContPbEg* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = AroundNotes(e, params, {e->GetMag()})) return rc;
  // Attack and release are DWORD values and go through NumU, because the shared `long` list would
  // show large ones as negative on Windows.
  Envelope(e, params);
  // The braced values must all have one type for the loop to compile; both are WORD here.
  for (long v : {e->GetTimeMag(), e->GetReso()}) params.AddTail(et::Num(v));
  return 0;
}
int CKadelExpUtil::GetExpFileSmfContPbEg2Param(CKadelExpFileSmfContPbEg2* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = AroundNotes(e, params, {e->GetMag()})) return rc;
  Envelope(e, params);
  for (long v : {e->GetTimeMag(), e->GetRandMag(), e->GetReso()}) params.AddTail(et::Num(v));
  return 0;
}
int CKadelExpUtil::GetExpFileSmfFreeParam(CKadelExpFileSmfFree* e, CStringList& params) {
  if (!e) return 1;
  // The result can be ignored: without the targets FileParam cannot fail. This kind has no targets
  // to list.
  e->FileParam(params, false);
  params.AddTail(et::Meas(e->Pos()));
  return 0;
}
