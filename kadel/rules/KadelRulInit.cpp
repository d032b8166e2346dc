/*
 * Reads the init lines into a tree of tracks, blocks and expression calls, and copies, searches
 * and lists that tree. Load normalises each line and passes it to LoadLine1, which keeps the
 * current track and block number between lines, so a "#trk" line must come before its "#blk" lines
 * and both before their "#exp" lines. The arguments of an expression are checked first and only
 * then built into elements. Each level owns the level below it. A failing line is reported and the
 * rest is still read.
 */
#include "kadel/rules/KadelRulInit.h"

#include <cstdlib>

#include "kadel/expr/KadelExpUtil.h"
#include "kadel/rules/KadelRulArg.h"
#include "kadel/rules/KadelRulSet.h"
#include "kadel/rules/KadelRulUtil.h"
#include "kadel/rules/RulTexts.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/work/ListAccess.h"

namespace rt = zep::kadel::rultext;

IMPLEMENT_DYNAMIC(CKadelRulInit, CObject)

namespace {
// Stands for no track or block read yet, which is why MakeInitTrk and MakeInitBlk refuse it as a
// real number.
constexpr unsigned long kNone = 2147483647;


void SkipSeparators(CExString& text) {
  // Braces are left in place, as the callers look for them to open and close a group.
  int i = 0;
  while (i < text.GetLength() && (text[i] == ':' || text[i] == ',' || text[i] == '(' || text[i] == ')')) ++i;
  if (i) text = CString(text.Mid(i));
}

// A whole integer with C base prefixes.
bool Count(const CString& token, long* out) {
  // Base 0 takes the base from the prefix: "0x10" gives 16 and "010" gives 8. Stopping short of
  // the end, as in "3a", makes the token fail.
  char* end = nullptr;
  *out = std::strtol(token, &end, 0);
  return !token.IsEmpty() && end && !*end;
}
}  // namespace

// ---- block ----

void CKadelRulInitBlk::CopyFrom(const CKadelRulInitBlk& src) {
  // The owner is not copied, so the block stays in its own track.
  ClearEvntList();
  m_blkNo = src.m_blkNo;
  for (POSITION p = src.m_calls.GetHeadPosition(); p;) {
    const CKadelRulExpEvnt* e = src.m_calls.GetNext(p);
    // Init calls belong to no rule set, hence the null; their arguments are constants and need
    // none.
    auto* c = new CKadelRulExpEvnt(nullptr, e->GetEvntNo());
    c->CopyFrom(*e);
    m_calls.AddTail(c);
  }
}

int CKadelRulInitBlk::GetStrList(CStringList& list) {
  CString line;
  line.Format("BLK:%u", static_cast<unsigned>(m_blkNo));
  list.AddTail(line);
  for (POSITION p = m_calls.GetHeadPosition(); p;) {
    // A call without a name gives an empty text and is left out, while the block's heading is
    // written even when there are no calls.
    const CString text = m_calls.GetNext(p)->GetExpEvnt();
    if (!text.IsEmpty()) list.AddTail(text);
  }
  return 0;
}

CKadelRulExpEvnt* CKadelRulInitBlk::FindEvnt(unsigned long no) const {
  for (POSITION p = m_calls.GetHeadPosition(); p;) {
    CKadelRulExpEvnt* e = m_calls.GetNext(p);
    if (e->GetEvntNo() == no) return e;
  }
  return nullptr;
}

int CKadelRulInitBlk::GetTrkNoBlkNo(unsigned long* trkNo, unsigned long* blkNo) const {
  // On failure both outputs are left untouched; on success either pointer may be null.
  if (!m_owner) return 1;
  if (trkNo) *trkNo = m_owner->GetTrkNo();
  if (blkNo) *blkNo = m_blkNo;
  return 0;
}

void CKadelRulInitBlk::ClearEvntList() { zep::kadel::DeleteAll(m_calls); }

// ---- track ----

void CKadelRulInitTrk::CopyFrom(const CKadelRulInitTrk& src) {
  ClearBlkList();
  m_trkNo = src.m_trkNo;
  for (POSITION p = src.m_blks.GetHeadPosition(); p;) {
    const CKadelRulInitBlk* b = src.m_blks.GetNext(p);
    // The new block points at this track, not at the source's.
    auto* c = new CKadelRulInitBlk(this, b->GetBlkNo());
    c->CopyFrom(*b);
    m_blks.AddTail(c);
  }
}

int CKadelRulInitTrk::GetStrList(CStringList& list) {
  CString line;
  line.Format("TRK:%u", static_cast<unsigned>(m_trkNo));
  list.AddTail(line);
  for (POSITION p = m_blks.GetHeadPosition(); p;) m_blks.GetNext(p)->GetStrList(list);
  return 0;
}

CKadelRulInitBlk* CKadelRulInitTrk::FindBlk(unsigned long no) const {
  for (POSITION p = m_blks.GetHeadPosition(); p;) {
    CKadelRulInitBlk* b = m_blks.GetNext(p);
    if (b->GetBlkNo() == no) return b;
  }
  return nullptr;
}

void CKadelRulInitTrk::ClearBlkList() { zep::kadel::DeleteAll(m_blks); }

// ---- init section ----

void CKadelRulInit::CopyFrom(const CKadelRulInit& src) {
  ClearTrkList();
  m_initNo = src.m_initNo;
  m_procNestFlag = src.m_procNestFlag;
  m_procNest = src.m_procNest;
  m_direction = src.m_direction;
  for (POSITION p = src.m_trks.GetHeadPosition(); p;) {
    const CKadelRulInitTrk* t = src.m_trks.GetNext(p);
    auto* c = new CKadelRulInitTrk(this, t->GetTrkNo());
    c->CopyFrom(*t);
    m_trks.AddTail(c);
  }
}

void CKadelRulInit::DispLoadErrMsg(CString place, CString line, int result) {
  if (!result) return;
  DispErrMsg(rt::kLoadFailed, rt::kBadLine, place, CString(rt::kInitLineIs) + line);
  CKadelErr::Set(rt::kBadLine, GetClassName(), place, CString(rt::kInitLineIs) + line);
}

CKadelRulInitTrk* CKadelRulInit::FindTrk(unsigned long no) const {
  for (POSITION p = m_trks.GetHeadPosition(); p;) {
    CKadelRulInitTrk* t = m_trks.GetNext(p);
    if (t->GetTrkNo() == no) return t;
  }
  return nullptr;
}

void CKadelRulInit::Clear() {
  m_errKind = 0;
  m_procNestFlag = m_procNest = m_direction = 0;
  ClearTrkList();
}

void CKadelRulInit::ClearTrkList() { zep::kadel::DeleteAll(m_trks); }

int CKadelRulInit::Load(CStringList& lines) {
  // Tracks and settings of an earlier load go before the test for an empty list, so a failure
  // there leaves the section empty too.
  Clear();
  if (lines.IsEmpty()) return 1;
  unsigned long trk = kNone, blk = kNone;
  int result = 0;
  for (POSITION p = lines.GetHeadPosition(); p;) {
    const CString read = lines.GetNext(p);
    CExString line(CKadelRulSet::Normalise(read));
    if (line.IsEmpty()) continue;
    const int r = LoadLine1(line, trk, blk);
    DispLoadErrMsg("Load", read, r);
    // Reading goes on after a bad line so that each one is reported; the last non-zero code is
    // returned.
    if (r) result = r;
  }
  return result;
}

int CKadelRulInit::LoadLine1(CExString& line, unsigned long& trk, unsigned long& blk) {
  if (line.IsEmpty()) return 1;
  CExString rest = line;
  CExString head = CKadelRulUtil::NextToken(rest, CKadelRulUtil::kArith);
  if (head.Left(1) == ";") return 0;
  if (head.Left(1) != "#") return 1;
  CExString keyword(head.Mid(1));
  // A bare "#init" counts as 2, while "#init1" and "#init2" are handled after the split below.
  if (keyword == "init") {
    m_initNo = 2;
    return 0;
  }
  if (keyword == "procNest") return MakeProcNest(rest);
  CExString name, member, str;
  int number, memberNumber, refKind;
  double value;
  if (int r = CKadelRulUtil::DivParam(keyword, name, number, member, memberNumber, value, str, refKind)) return r;
  if (!member.IsEmpty() || refKind != REFKIND_PLAIN) return 1;
  if (name == "init") {
    if (number != 1 && number != 2) return 1;
    m_initNo = number;
    return 0;
  }
  // Tested before the cast, which would turn a negative number into a huge one.
  if (number < 0) return 1;
  const auto n = static_cast<unsigned long>(number);
  if (name == "trk") {
    // The current number changes only when the track was accepted, so a failed line leaves the
    // earlier track current.
    if (int r = MakeInitTrk(n)) return r;
    trk = n;
    return 0;
  }
  if (name == "blk") {
    if (int r = MakeInitBlk(trk, n)) return r;
    blk = n;
    return 0;
  }
  // A new "#trk" does not reset blk, so a call straight after it is looked up under the old block
  // number in the new track and fails if that track has no such block.
  if (name == "exp") return MakeExpEvnt(trk, blk, n, rest);
  return 1;
}

int CKadelRulInit::MakeProcNest(CExString& rest) {
  // The keyword alone raises the flag and leaves the other two settings as they are.
  m_procNestFlag = 1;
  CExString text = rest;
  if (text.IsEmpty()) return 0;
  const CExString mode = CKadelRulUtil::NextToken(text, CKadelRulUtil::kArith);
  // The first word must be "0" or "1"; the second may be left out, but otherwise must be "dir0" or
  // "dir1".
  if (mode == "0") m_procNest = 0;
  else if (mode == "1") m_procNest = 1;
  else return 1;
  if (text.IsEmpty()) return 0;
  const CExString dir = CKadelRulUtil::NextToken(text, CKadelRulUtil::kArith);
  if (dir == "dir0") m_direction = 0;
  else if (dir == "dir1") m_direction = 1;
  else return 1;
  return 0;
}

int CKadelRulInit::MakeInitTrk(unsigned long n) {
  if (n == kNone) return 1;
  // A number seen before is reused, so one track may be spread over several places in the text.
  if (!FindTrk(n)) m_trks.AddTail(new CKadelRulInitTrk(this, n));
  return 0;
}

int CKadelRulInit::MakeInitBlk(unsigned long t, unsigned long n) {
  if (t == kNone || n == kNone) return 1;
  CKadelRulInitTrk* trk = FindTrk(t);
  if (!trk) return 1;
  if (!trk->FindBlk(n)) trk->AddTail(new CKadelRulInitBlk(trk, n));
  return 0;
}

int CKadelRulInit::MakeExpEvnt(unsigned long t, unsigned long b, unsigned long n, CExString& rest) {
  CKadelRulInitTrk* trk = t == kNone ? nullptr : FindTrk(t);
  CKadelRulInitBlk* blk = trk && b != kNone ? trk->FindBlk(b) : nullptr;
  // A call number may occur once within a block; another block can use it again.
  if (!blk || blk->FindEvnt(n)) return 1;
  CExString text = rest;
  if (text.IsEmpty()) return 1;
  CExString name = CKadelRulUtil::NextToken(text, CKadelRulUtil::kArith);
  int count = 0, masks[CKadelExpUtil::kMaxArgs] = {};
  if (int r = CKadelExpUtil::GetArgmentInfo(name, &count, masks)) return r;
  // Checking and building each work on a copy of the text, and no element is allocated until the
  // check has passed.
  CExString check = text;
  if (int r = CheckExpArgument(check, count, masks)) return r;
  auto* list = new CKadelRulElmList;
  // No call owns the list yet, so its elements and the list itself are freed by hand.
  if (int r = MakeExpArgument(text, list)) {
    CKadelRulElm::ClearList(list);
    delete list;
    return r;
  }
  auto* call = new CKadelRulExpEvnt(nullptr, n);
  call->SetExpEvntName(name);
  call->SetRulElmList(list);
  blk->AddTail(call);
  return 0;
}

// Counts the arguments in j and matches each against its mask. A group takes one place and must be
// empty with a count of 0, as in "0{}". The result is 0 only when j ends equal to count and no
// brace is open.
int CKadelRulInit::CheckExpArgument(CExString& rest, int count, const int* masks) {
  CExString text = rest;
  int j = 0;
  bool inGroup = false;
  long groupCount = 0;
  while (true) {
    SkipSeparators(text);
    if (text.IsEmpty()) break;
    if (inGroup) {
      if (text[0] != '}') return 1;  // an init call's groups hold no events
      if (groupCount != 0 || j >= count || !(masks[j] & ARGTYPE_EVNT_GROUP)) return 1;
      ++j;
      inGroup = false;
      text = CString(text.Mid(1));
      continue;
    }
    CExString token = CKadelRulUtil::NextToken(text, "(){},:");
    if (token.IsEmpty()) {
      if (!text.IsEmpty() && (text[0] == '{' || text[0] == '}')) return 1;
      continue;
    }
    if (!text.IsEmpty() && text[0] == '{') {
      if (!Count(token, &groupCount)) return 1;
      inGroup = true;
      text = CString(text.Mid(1));
      continue;
    }
    CExString name, member, str;
    int number, memberNumber, refKind, type = 0;
    double value;
    if (int r = CKadelRulUtil::DivParam(token, name, number, member, memberNumber, value, str, refKind)) return r;
    CKadelRulUtil::GetArgType(nullptr, name, number, member, memberNumber, value, str, refKind, 0, type);
    // Each bit of the argument's type must be in the mask: type 4 fits mask 6, type 8 does not.
    // Past the last mask only j goes on, which makes the final comparison fail.
    if (j < count && (type & masks[j]) != type) return 1;
    ++j;
  }
  return !inGroup && j == count ? 0 : 1;
}

// Adds one element per argument, and for "0{}" an element with an empty list. Elements added
// before a failure stay in the list for the caller to free.
int CKadelRulInit::MakeExpArgument(CExString& rest, CKadelRulElmList* list) {
  CExString text = rest;
  bool inGroup = false;
  while (true) {
    SkipSeparators(text);
    if (text.IsEmpty()) break;
    if (inGroup) {
      if (text[0] != '}') return 1;
      inGroup = false;
      text = CString(text.Mid(1));
      continue;
    }
    CExString token = CKadelRulUtil::NextToken(text, "(){},:");
    if (token.IsEmpty()) {
      if (!text.IsEmpty() && (text[0] == '{' || text[0] == '}')) return 1;
      continue;
    }
    if (!text.IsEmpty() && text[0] == '{') {
      long k = 0;
      if (!Count(token, &k)) return 1;
      auto* group = new CKadelRulElm;
      group->NewRulElmList();
      list->AddTail(group);
      inGroup = true;
      text = CString(text.Mid(1));
      continue;
    }
    CExString name, member, str;
    int number, memberNumber, refKind;
    double value;
    if (int r = CKadelRulUtil::DivParam(token, name, number, member, memberNumber, value, str, refKind)) return r;
    // Only constants are allowed, as there is no rule set here in which a reference could be
    // looked up.
    if (refKind != REFKIND_PLAIN || !name.IsEmpty() || !member.IsEmpty()) return 1;
    auto* elm = new CKadelRulElm;
    if (str.IsEmpty()) elm->SetData(value);
    else elm->SetStrData(str);
    list->AddTail(elm);
  }
  return 0;
}
