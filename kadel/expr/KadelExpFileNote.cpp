/*
 * Converts library-file note ornaments into notes of the work data and writes their parameter
 * texts. ConvToWrk calls First, which leads to a kind's CreWrkSmfNote method; that loads the
 * figure, checks the targets and hands figure, pitch, velocity, start and length to an insert
 * function of CKadelWrkUtil. ConvToWrk2 runs afterwards and deletes targets, so the first pass can
 * still read their pitch and time. Status codes are 0 for success and nonzero for failure
 * throughout. The parameter functions at the end add values in a fixed order that differs by kind.
 */
#include "kadel/expr/KadelExpFileNote.h"

#include "kadel/expr/ExpTexts.h"
#include "kadel/expr/KadelExpRef.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/loader/KadelFileIO.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelTexts.h"
#include "kadel/work/KadelWrkUtil.h"
#include "platform/win32/File.h"

namespace et = zep::kadel::exptext;
using zep::kadel::text::kEditStage1;

// The second argument has to name the direct base. IsKindOf follows this chain, so a Tril3 object
// also answers to the Tril and SmfNote classes.
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNote, CKadelExpFile)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteArpg, CKadelExpFileSmfNote)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteGlis1, CKadelExpFileSmfNote)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteMord2, CKadelExpFileSmfNote)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteTurn2, CKadelExpFileSmfNote)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteTurn, CKadelExpFileSmfNote)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteTril, CKadelExpFileSmfNote)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteTril2, CKadelExpFileSmfNoteTril)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteTril3, CKadelExpFileSmfNoteTril)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteTrml, CKadelExpFileSmfNote)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteTrml1, CKadelExpFileSmfNoteTrml)
IMPLEMENT_DYNAMIC(CKadelExpFileSmfNoteTrml2, CKadelExpFileSmfNoteTrml)

namespace {
// Only asks whether attributes can be read, so a directory counts as present and a path that
// cannot be queried counts as missing.
bool OnDisk(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }
// The figure's note span: its first time and length.
int Span(CKadelEvntList* figure, int64_t* first, int64_t* span) {
  int64_t last = 0;
  // On failure span is left unwritten, which is why callers start both values at 0. With a first
  // time of 480 and a last of 1920 the span is 1440.
  if (int rc = CKadelWrkUtil::GetNoteTimeRange(figure, first, &last)) return rc;
  *span = last - *first;
  return 0;
}
}  // namespace

// ---- the family base ----

void CKadelExpFileSmfNote::CopyFrom(const CKadelExpFileSmfNote& other) {
  CKadelExpFile::CopyFrom(other);
  m_time = other.m_time;
  m_temp = other.m_temp;
  m_up = other.m_up;
  m_down = other.m_down;
}

bool CKadelExpFileSmfNote::Usable(CKadelWrkEvnt* e, bool anyEvent) {
  // The tests run from event to block to work data, so callers can follow e->GetOwner()->GetWrk()
  // once this holds. 0x90 is the MIDI note-on status and the whole value is compared, so 0x93
  // would not match.
  return e && e->GetOwner() && e->GetOwner()->GetWrk() && (anyEvent || e->GetStatus() == 0x90);
}

// After a 0 the target list is neither null nor empty, and the callers rely on that when they take
// its head without a check. The reader belongs to the caller, so it outlives the use of the figure
// loaded through it.
int CKadelExpFileSmfNote::Figure(CKadelFileIO& reader, CKadelEvntList** figure) {
  if (!Exists()) {
    DispErrMsg(kEditStage1, et::kNoteEditFailed, Member(), et::kNoSmfLibrary);
    return 1;
  }
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!list) return 1;
  // A load failure and an empty target list both come back as 1, and neither shows a message here;
  // ConvToWrk reports the failure.
  if (Load(reader, figure) || list->IsEmpty()) return 1;
  return 0;
}

template <class F>
int CKadelExpFileSmfNote::EachNote(F insert) {
  // Stays 1 until an insertion fails, then holds the code of the latest failure.
  int result = 1;
  bool used = false, failed = false;
  for (POSITION p = GetWrkEvntListPtr()->GetHeadPosition(); p;) {
    CKadelWrkEvnt* e = GetWrkEvntListPtr()->GetNext(p);
    if (!Usable(e)) continue;
    used = true;
    // A failure does not end the loop. If the second of three notes fails, the first and third
    // still get their ornament and the second's code is returned.
    if (int rc = insert(e)) {
      result = rc;
      failed = true;
    }
  }
  return !used ? 1 : failed ? result : 0;
}

void CKadelExpFileSmfNote::Failed(const char* detail, const char* member) {
  DispErrMsg(kEditStage1, detail, member, et::kBadLibraryNotes);
}

int CKadelExpFileSmfNote::ConvToWrk() {
  const int rc = First();
  // Comes on top of the message a kind shows through Failed or Figure, and covers the failures
  // that were silent until here.
  if (rc) Report(kEditStage1, et::kNoteEditFailed, Member(), "");
  return rc;
}

// Returns 0 only if at least one event was deleted. An empty list, a list whose targets are all
// gone, or a single target with keepLast gives 1.
int CKadelExpFileSmfNote::DeleteHeld(CKadelEvntList* list, bool keepLast) {
  CKadelWrk* wrk = GetMidWrkPtr();
  if (!wrk) return 1;
  int result = 1;
  for (POSITION p = list ? list->GetHeadPosition() : nullptr; p;) {
    // The entry may point to an event that no longer exists, so it is only passed to Held, and
    // event calls are made on what Held returns.
    const CObject* entry = zep::kadel::ref::Raw(list, p);
    // Raw has already moved p on, so a null p means the entry just read is the last one. With
    // three targets the first two are deleted and the third is kept.
    if (keepLast && !p) break;
    // A target another expression has deleted already is no longer held and stays alone.
    CKadelWrkEvnt* e = zep::kadel::ref::Held(wrk, entry);
    if (!e) continue;
    result = CKadelWrkUtil::DelEvnt(e);
    // Events deleted before the failure stay deleted; nothing is put back here.
    if (result) return result;
  }
  return result;
}

int CKadelExpFileSmfNote::ConvToWrk2() {
  // An expression already in error leaves its targets in place and returns 0, so the failure is
  // not returned a second time.
  if (GetError()) return 0;
  if (!GetOwnerBlk() || !GetWrkEvntListPtr()) return 1;
  return DeleteHeld(GetWrkEvntListPtr(), KeepsLast());
}

void CKadelExpFileSmfNote::ShiftParam(CStringList& params) const {
  // The signedness of plain char depends on the compiler, so the cast fixes it: a stored 0xFE is
  // passed on as -2, not 254.
  params.AddTail(et::Num(static_cast<signed char>(m_temp)));
  params.AddTail(et::Num(static_cast<signed char>(m_up)));
  params.AddTail(et::Num(static_cast<signed char>(m_down)));
}

// ---- arpeggio and glissando ----

int CKadelExpFileSmfNoteArpg::CreWrkSmfNoteArpg() {
  if (!GetOwnerBlk()) return 1;
  CKadelFileIO reader;
  CKadelEvntList* figure = nullptr;
  if (int rc = Figure(reader, &figure)) return rc;
  // The chord goes to the toolkit in one call instead of note by note. Its first entry supplies
  // the block and the start time.
  CKadelEvntList* chord = GetWrkEvntListPtr();
  CKadelWrkEvnt* e = chord->GetHead();
  // Any event type will do at the head, because only its block and time are read here.
  if (!Usable(e, true)) return 1;
  CKadelWrkBlk* blk = e->GetOwner();
  int64_t first = 0, span = 0;
  // The time is unsigned, so this excludes just 0. A zero length takes the failure path and is
  // reported below.
  int rc = GetTime() > 0 ? Span(figure, &first, &span) : 1;
  if (!rc)
    rc = CKadelWrkUtil::InsertNoteArpg(blk->GetWrk(), blk, chord, figure, e->GetTime(), GetTime(), first, span);
  if (rc) Failed(et::kArpgFailed, "ConvToWrk -> InsertNoteArpg");
  return rc;
}

int CKadelExpFileSmfNoteGlis1::CreWrkSmfNoteGlis1() {
  if (!GetOwnerBlk()) return 1;
  CKadelFileIO reader;
  CKadelEvntList* figure = nullptr;
  if (int rc = Figure(reader, &figure)) return rc;
  CKadelEvntList* list = GetWrkEvntListPtr();
  // Works on neighbouring pairs: targets A, B, C give the runs A to B and B to C. A single target
  // forms no pair, so the result is 1.
  int result = 1;
  bool used = false, failed = false;
  POSITION p = list->GetHeadPosition();
  CKadelWrkEvnt* from = p ? list->GetNext(p) : nullptr;
  while (p) {
    CKadelWrkEvnt* to = list->GetNext(p);
    // The goal needs no block check, since only its pitch is read. An entry that is not a note
    // spoils both pairs it belongs to, so A, X, B inserts nothing.
    if (Usable(from) && to && to->GetStatus() == 0x90) {
      used = true;
      CKadelWrkBlk* blk = from->GetOwner();
      int64_t first = 0, span = 0;
      int rc = GetTime() > 0 ? Span(figure, &first, &span) : 1;
      // Velocity and start time come from the left note of the pair; the goal gives just the end
      // pitch.
      if (!rc)
        rc = CKadelWrkUtil::InsertNoteGlis(blk->GetWrk(), blk, figure, from->GetPost1(), to->GetPost1(),
                                           from->GetPost2(), from->GetTime(), GetTime(), first, span);
      if (rc) {
        Failed(et::kGlisFailed, "ConvToWrk -> InsertNoteGlis1");
        result = rc;
        failed = true;
      }
    }
    // Moves on after a skipped or failed pair too, so the next pair starts from the direct
    // neighbour.
    from = to;
  }
  return !used ? 1 : failed ? result : 0;
}

// ---- mordent and turn ----

int CKadelExpFileSmfNoteMord2::CreWrkSmfNoteMord2() {
  if (!GetOwnerBlk()) return 1;
  CKadelFileIO reader;
  CKadelEvntList* figure = nullptr;
  if (int rc = Figure(reader, &figure)) return rc;
  return EachNote([&](CKadelWrkEvnt* e) {
    // EachNote has already checked the event, its block and its work data, so no null test is
    // needed here.
    CKadelWrkBlk* blk = e->GetOwner();
    int64_t first = 0, span = 0;
    int rc = GetTime() > 0 ? Span(figure, &first, &span) : 1;
    if (!rc)
      rc = CKadelWrkUtil::InsertNoteMord(blk->GetWrk(), blk, figure, e->GetPost1(), e->GetPost2(), GetTemp(),
                                         GetUpShift(), GetDownShift(), e->GetTime(), GetTime(), first, span);
    if (rc) Failed(et::kMordFailed, "ConvToWrk -> InsertNoteMord2");
    return rc;
  });
}

int CKadelExpFileSmfNoteTurn2::CreWrkSmfNoteTurn2() {
  if (!GetOwnerBlk()) return 1;
  CKadelFileIO reader;
  CKadelEvntList* figure = nullptr;
  if (int rc = Figure(reader, &figure)) return rc;
  return EachNote([&](CKadelWrkEvnt* e) {
    CKadelWrkBlk* blk = e->GetOwner();
    int64_t first = 0, span = 0;
    // The insert function hands a note back through this pointer. Tril3 uses such notes to join
    // its parts, while a turn stands alone.
    CKadelWrkEvnt* last = nullptr;
    int rc = GetTime() > 0 ? Span(figure, &first, &span) : 1;
    if (!rc)
      rc = CKadelWrkUtil::InsertNoteTrill(blk->GetWrk(), blk, figure, e->GetPost1(), e->GetPost2(), GetTemp(),
                                          GetUpShift(), GetDownShift(), e->GetTime(), GetTime(), first, span, 0,
                                          &last);
    if (rc) Failed(et::kTurnInsertFailed, "ConvToWrk -> InsertNoteTurn2");
    return rc;
  });
}

void CKadelExpFileSmfNoteTurn::CopyFrom(const CKadelExpFileSmfNoteTurn& other) {
  CKadelExpFileSmfNote::CopyFrom(other);
  m_type = other.m_type;
}

int CKadelExpFileSmfNoteTurn::ConvToWrk() {
  // With an error kind already set, returns 1 without a report.
  if (GetErrKind()) return 1;
  Report(kEditStage1, et::kTurnUnsupported, Member(), "");
  return 1;
}

// ---- trills ----

CString CKadelExpFileSmfNoteTril::GetFrontPathName() const { return CKadelUtil::GetLibFullPath(m_front); }
// The path is worked out at each call, so a name changed by the setter takes effect at once.
// TrilParam writes the stored name, not this path.
CString CKadelExpFileSmfNoteTril::GetBackPathName() const { return CKadelUtil::GetLibFullPath(m_back); }

void CKadelExpFileSmfNoteTril::CopyFrom(const CKadelExpFileSmfNoteTril& other) {
  CKadelExpFileSmfNote::CopyFrom(other);
  m_front = other.m_front;
  m_back = other.m_back;
  m_frontTime = other.m_frontTime;
  m_backTime = other.m_backTime;
}

int CKadelExpFileSmfNoteTril::TrilParam(CStringList& params) const {
  if (int rc = EventsParam(params)) return rc;
  params.AddTail("\"" + m_front + "\"");
  params.AddTail("\"" + GetFileName() + "\"");
  params.AddTail("\"" + m_back + "\"");
  // The total time comes first, although the file names above run front, body, back. The total
  // includes the front and back times.
  for (DWORD v : {GetTime(), m_frontTime, m_backTime}) params.AddTail(et::Num(static_cast<int32_t>(v)));
  return 0;
}

void CKadelExpFileSmfNoteTril2::CopyFrom(const CKadelExpFileSmfNoteTril2& other) {
  CKadelExpFileSmfNoteTril::CopyFrom(other);
  m_frontType = other.m_frontType;
  m_type = other.m_type;
  m_backType = other.m_backType;
}

int CKadelExpFileSmfNoteTril2::ConvToWrk() {
  if (GetErrKind()) return 1;
  Report(kEditStage1, et::kTrillUnsupported, Member(), "");
  return 1;
}

int CKadelExpFileSmfNoteTril3::Part(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* figure, BYTE key, BYTE velo,
                                    int64_t t, int64_t length, BYTE which, CKadelWrkEvnt** out) {
  // Comes before the null checks so that a trill without this part succeeds. The out pointer stays
  // null, which Body turns into -1.
  if (length == 0) return 0;
  if (!wrk || !blk || !figure || length < 0) return 1;
  int64_t first = 0, span = 0;
  int rc = Span(figure, &first, &span);
  if (!rc)
    rc = CKadelWrkUtil::InsertNoteTrill(wrk, blk, figure, key, velo, GetTemp(), GetUpShift(), GetDownShift(), t,
                                        length, first, span, which, out);
  if (rc) Failed(et::kTrillEndsFailed, "ConvToWrk -> InsertNoteTril3");
  return rc;
}

int CKadelExpFileSmfNoteTril3::Body(CKadelWrk* wrk, CKadelWrkBlk* blk, CKadelEvntList* figure, BYTE key, BYTE velo,
                                    int64_t t, int64_t length, CKadelWrkEvnt* front, CKadelWrkEvnt* back) {
  // Starts as failure, so a missing argument or a length of 0 or less reaches the report below.
  // Unlike the lead-in and ending, the body may not be empty.
  int rc = 1;
  if (wrk && blk && figure && length > 0) {
    int64_t first = 0, span = 0;
    CKadelWrkEvnt* last = nullptr;
    rc = Span(figure, &first, &span);
    // The pitches of the neighbouring notes are passed along with the figure; -1 stands for a part
    // that was not made and lies outside the MIDI pitch range.
    if (!rc)
      rc = CKadelWrkUtil::InsertNoteTrill(wrk, blk, figure, key, velo, GetTemp(), GetUpShift(), GetDownShift(), t,
                                          length, first, span, 1, front ? front->GetPost1() : -1,
                                          back ? back->GetPost1() : -1, &last);
  }
  if (rc) Failed(et::kTrillBodyFailed, "ConvToWrk -> InsertNoteTril3");
  return rc;
}

int CKadelExpFileSmfNoteTril3::CreWrkSmfNoteTril3() {
  if (!GetOwnerBlk()) return 1;
  CKadelFileIO frontReader, bodyReader, backReader;
  bool present = true;
  for (auto [path, text] : {std::pair{GetFrontPathName(), et::kNoFrontLibrary}, std::pair{GetPathName(), et::kNoBodyLibrary},
                            std::pair{GetBackPathName(), et::kNoBackLibrary}}) {
    // The loop goes on after a missing file, so each one is named in a single run. A file is
    // required even if its part has time 0.
    if (OnDisk(path)) continue;
    DispErrMsg(kEditStage1, et::kNoteEditFailed, Member(), text);
    present = false;
  }
  CKadelEvntList* list = GetWrkEvntListPtr();
  if (!present || !list) return 1;
  CKadelEvntList *front = nullptr, *body = nullptr, *back = nullptr;
  // Each figure has its own reader because all three are in use together during the insertions
  // below.
  if (CKadelWrkUtil::LoadFileSmf(&frontReader, GetFrontPathName(), &front) ||
      CKadelWrkUtil::LoadFileSmf(&bodyReader, GetPathName(), &body) ||
      CKadelWrkUtil::LoadFileSmf(&backReader, GetBackPathName(), &back) || list->IsEmpty())
    return 1;
  const int64_t f = GetFrontTime(), b = GetBackTime();
  // Widened before subtracting, as unsigned values would wrap: time 100 with a front of 200 gives
  // -100, which Body rejects. Time 960 with front 120 and back 240 leaves 600 for the body.
  const int64_t c = static_cast<int64_t>(GetTime()) - f - b;
  return EachNote([&](CKadelWrkEvnt* e) {
    CKadelWrkBlk* blk = e->GetOwner();
    CKadelWrk* wrk = blk->GetWrk();
    const BYTE key = e->GetPost1(), velo = e->GetPost2();
    const int64_t t = e->GetTime();
    CKadelWrkEvnt *lead = nullptr, *ending = nullptr;
    // Both ends are made before the body, which needs their pitches. For a note at 1000 with the
    // times 960, 120 and 240, the lead-in starts at 1000, the body at 1120 and the ending at 1720.
    // A failing part skips the rest for this note, and what was inserted before it is not undone
    // here.
    if (int rc = Part(wrk, blk, front, key, velo, t, f, 0, &lead)) return rc;
    if (int rc = Part(wrk, blk, back, key, velo, t + f + c, b, 1, &ending)) return rc;
    return Body(wrk, blk, body, key, velo, t + f, c, lead, ending);
  });
}

// ---- tremolos ----

void CKadelExpFileSmfNoteTrml::CopyFrom(const CKadelExpFileSmfNoteTrml& other) {
  CKadelExpFileSmfNote::CopyFrom(other);
  m_num = other.m_num;
  m_randTime = other.m_randTime;
  m_randVelo = other.m_randVelo;
}

void CKadelExpFileSmfNoteTrml::TrmlParam(CStringList& params) const {
  params.AddTail(et::Num(static_cast<int32_t>(GetTime())));
  for (BYTE v : {m_num, m_randTime, m_randVelo}) params.AddTail(et::Num(v));
}

int CKadelExpFileSmfNoteTrml1::CreWrkSmfNoteTrml1() {
  if (!GetOwnerBlk()) return 1;
  CKadelFileIO reader;
  CKadelEvntList* figure = nullptr;
  if (int rc = Figure(reader, &figure)) return rc;
  return EachNote([&](CKadelWrkEvnt* e) {
    CKadelWrkBlk* blk = e->GetOwner();
    // Takes the repeat count and random spreads instead of the figure's span, so Span is not
    // called for tremolos.
    const int rc = GetTime() > 0 ? CKadelWrkUtil::InsertNoteTrml(blk->GetWrk(), blk, figure, e->GetPost1(),
                                                                 e->GetPost2(), GetNum(), GetRandTime(),
                                                                 GetRandVelo(),
                                                                 e->GetTime(), GetTime())
                                 : 1;
    if (rc) Failed(et::kTrmlFailed, "ConvToWrk -> InsertNoteTrml1");
    return rc;
  });
}

void CKadelExpFileSmfNoteTrml2::CopyFrom(const CKadelExpFileSmfNoteTrml2& other) {
  CKadelExpFileSmfNoteTrml::CopyFrom(other);
  // The old second targets are dropped before the other object's are copied in.
  ClearEvntList2();
  CopyEvntList2(other.GetWrkEvntList2Ptr());
  m_low = other.m_low;
  m_mid = other.m_mid;
}

int CKadelExpFileSmfNoteTrml2::CreWrkSmfNoteTrml2() {
  if (!GetOwnerBlk()) return 1;
  CKadelFileIO reader;
  CKadelEvntList* figure = nullptr;
  if (int rc = Figure(reader, &figure)) return rc;
  CKadelWrkEvnt* e = GetWrkEvntListPtr()->GetHead();
  // Unlike the arpeggio, the first entry has to be a note. It gives the block and start time for
  // the one call that covers both lists.
  if (!Usable(e)) return 1;
  CKadelWrkBlk* blk = e->GetOwner();
  const int rc = GetTime() > 0 && GetWrkEvntList2Ptr()
                     ? CKadelWrkUtil::InsertNoteTrml2(blk->GetWrk(), blk, GetWrkEvntListPtr(), GetWrkEvntList2Ptr(),
                                                      figure, GetNum(), GetRandTime(), GetRandVelo(), m_low, m_mid,
                                                      e->GetTime(), GetTime())
                     : 1;
  if (rc) Failed(et::kTrmlFailed, "ConvToWrk -> InsertNoteTrml2");
  return rc;
}

int CKadelExpFileSmfNoteTrml2::ConvToWrk2() {
  if (GetError()) return 0;
  if (!GetOwnerBlk() || !GetWrkEvntListPtr()) return 1;
  // A failure in the first list leaves the second untouched. An event in both lists is deleted
  // here and then skipped in the second, as it is no longer held.
  if (int rc = DeleteHeld(GetWrkEvntListPtr(), false)) return rc;
  return DeleteHeld(GetWrkEvntList2Ptr(), false);
}

// ---- parameter texts ----

namespace {
// Returns 1 for null before adding anything, so callers may use e once this gives 0.
template <class T>
int Plain(T* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->FileParam(params)) return rc;
  params.AddTail(et::Num(static_cast<int32_t>(e->GetTime())));
  return 0;
}
}  // namespace

int CKadelExpUtil::GetExpFileSmfNoteArpgParam(CKadelExpFileSmfNoteArpg* e, CStringList& params) {
  return Plain(e, params);
}
int CKadelExpUtil::GetExpFileSmfNoteGlis1Param(CKadelExpFileSmfNoteGlis1* e, CStringList& params) {
  return Plain(e, params);
}
int CKadelExpUtil::GetExpFileSmfNoteMord2Param(CKadelExpFileSmfNoteMord2* e, CStringList& params) {
  if (int rc = Plain(e, params)) return rc;
  e->ShiftParam(params);
  return 0;
}
int CKadelExpUtil::GetExpFileSmfNoteTurn2Param(CKadelExpFileSmfNoteTurn2* e, CStringList& params) {
  if (int rc = Plain(e, params)) return rc;
  e->ShiftParam(params);
  return 0;
}
int CKadelExpUtil::GetExpFileSmfNoteTurnParam(CKadelExpFileSmfNoteTurn* e, CStringList& params) {
  if (int rc = Plain(e, params)) return rc;
  // The type sits between the time and the shifts.
  params.AddTail(et::Num(e->GetType()));
  e->ShiftParam(params);
  return 0;
}
int CKadelExpUtil::GetExpFileSmfNoteTril2Param(CKadelExpFileSmfNoteTril2* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->TrilParam(params)) return rc;
  for (BYTE v : {e->GetFrontType(), e->GetType(), e->GetBackType()}) params.AddTail(et::Num(v));
  e->ShiftParam(params);
  return 0;
}
int CKadelExpUtil::GetExpFileSmfNoteTril3Param(CKadelExpFileSmfNoteTril3* e, CStringList& params) {
  if (!e) return 1;
  if (int rc = e->TrilParam(params)) return rc;
  e->ShiftParam(params);
  return 0;
}
int CKadelExpUtil::GetExpFileSmfNoteTrml1Param(CKadelExpFileSmfNoteTrml1* e, CStringList& params) {
  if (!e) return 1;
  // Plain is not used here because TrmlParam adds the time itself, and it would appear twice.
  if (int rc = e->FileParam(params)) return rc;
  e->TrmlParam(params);
  return 0;
}
int CKadelExpUtil::GetExpFileSmfNoteTrml2Param(CKadelExpFileSmfNoteTrml2* e, CStringList& params) {
  if (!e) return 1;
  // Both target lists go in ahead of the file name, the first list before the second.
  if (int rc = e->EventsParam(params)) return rc;
  if (int rc = e->SecondParam(params)) return rc;
  e->FileParam(params, false);
  e->TrmlParam(params);
  // Signed for the same reason as in ShiftParam, while the count and random spreads are written as
  // 0 to 255.
  params.AddTail(et::Num(static_cast<signed char>(e->GetLowVelo())));
  params.AddTail(et::Num(static_cast<signed char>(e->GetMidVelo())));
  return 0;
}
