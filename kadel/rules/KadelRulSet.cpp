/*
 * Loads the text of one rule set, runs its search statements on a work event and hands out the
 * resulting values and expression texts. Load reads the lines twice: the first pass declares
 * variables and checks the syntax, the second builds operands, statements and calls that point at
 * those variables. SetWrkEvnt binds the current event to m_this, and Search then runs m_statements
 * in text order; the values and texts are read after that. The numbered tables own variables,
 * statements and calls, while m_statements and m_expList only keep their order.
 */
#include "kadel/rules/KadelRulSet.h"

#include <cerrno>
#include <cstdlib>
#include <map>

#include "kadel/expr/KadelExpUtil.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulSub.h"
#include "kadel/rules/KadelRulUtil.h"
#include "kadel/rules/KadelSrchUtil.h"
#include "kadel/rules/RulTexts.h"
#include "kadel/shell/KadelErr.h"

namespace rt = zep::kadel::rultext;

// The runtime class supplies the name that GetClassName puts into the error messages.
IMPLEMENT_DYNAMIC(CKadelRulSet, CObject)
IMPLEMENT_DYNAMIC(CKadelSrchEvnt, CObject)

namespace {
const char* const kArith = CKadelRulUtil::kArith;
const char* const kArgs = CKadelRulUtil::kArgs;

// One split argument token.
struct Split {
  // A new Split is used for each token, so nothing is left over from the token before.
  CExString name, member, str;
  // -1 stands for no number, since 0 is a valid variable number.
  int number = -1, memberNumber = -1, refKind = REFKIND_PLAIN;
  double value = 0.0;
  // An argument.
  int Div(CExString& token) {
    return CKadelRulUtil::DivArg(token, name, number, member, memberNumber, value, str, refKind);
  }
  // A line's head, where a bare name is the head's own kind.
  int DivHead(CExString& token) {
    return CKadelRulUtil::DivParam(token, name, number, member, memberNumber, value, str, refKind);
  }
  // True for a bare number: no reference, no member and no text.
  bool Plain() const { return refKind == REFKIND_PLAIN && name.IsEmpty() && member.IsEmpty() && str.IsEmpty(); }
  // The two spellings of an event operand, which EvntRef turns into the variable.
  bool IsEvnt() const { return name == "thisEvnt" || name == "evnt"; }
};


// Accepts a non-negative integer that fills the whole token: "0x1F" gives 31, while "12a" and "-1"
// fail. The output is written only on success.
bool WholeInt(const CString& s, long* out) {
  if (s.IsEmpty()) return false;
  // strtol reports overflow through errno but does not reset it, so an old error would make a good
  // number fail.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s, &end, 0);
  if (errno || !end || *end || v < 0) return false;
  *out = v;
  return true;
}

// Lenient where WholeInt is strict: "12ab" gives 12, "abc" gives 0, and "010" gives 10 because the
// base is fixed.
long LeadingDecimal(const CString& s) { return std::strtol(s, nullptr, 10); }

// Both tests rely on the order of the RULELM constants; a new constant placed between the two ends
// joins the range.
bool IsRelation(int t) { return t >= RULELM_EVNT && t <= RULELM_WRKPRE; }
bool IsValueMember(int t) { return t >= RULELM_TIME && t <= RULELM_CRE; }

CString Num(long v) {
  CString s;
  // The format takes an int, while long is wider on some platforms.
  s.Format("%d", static_cast<int>(v));
  return s;
}
}  // namespace

// The rule and the work object are only pointed at; DeleteParts leaves them alone.
CKadelRulSet::CKadelRulSet(CKadelRul* rul, CKadelWrk* wrk) : m_rul(rul), m_wrk(wrk) { NewParts(); }

// Copies each variable under its old number with this set as its owner, and records source and
// copy in the map that CopyFrom uses to redirect operands.
template <class T>
void CKadelRulSet::CopyTable(CKadelRulTable<T>& mine, const CKadelRulTable<T>& theirs,
                             std::map<const CKadelRulData*, CKadelRulData*>& to) {
  mine.Reset(theirs.Size());
  theirs.ForEach([&](T* v) {
    auto* c = new T(this, v->GetDataNo());
    c->CopyFrom(*v);
    mine.Set(v->GetDataNo(), c);
    to[v] = c;
  });
}

// Null means an unknown kind or a number that was not declared; the callers treat both as a bad
// reference.
CKadelRulData* CKadelRulSet::Variable(const CString& kind, long n) const {
  if (kind == "val") return m_vals.At(n);
  if (kind == "str") return m_strs.At(n);
  if (kind == "evnt") return m_evnts.At(n);
  if (kind == "ary") return m_arys.At(n);
  if (kind == "vary") return m_varys.At(n);
  return nullptr;
}

int CKadelRulSet::Declare(const CString& kind, unsigned long n) {
  // Refused before anything is allocated. As with the setters below, 1 means stored and 0 means
  // refused.
  if (n > kMaxDataNo) return 0;
  if (kind == "val") return SetDataVal(new CKadelRulDataVal(this, n));
  if (kind == "str") return SetDataStr(new CKadelRulDataStr(this, n));
  if (kind == "evnt") return SetDataEvnt(new CKadelRulDataEvnt(this, n));
  if (kind == "ary") return SetDataAry(new CKadelRulDataAry(this, n));
  if (kind == "vary") return SetDataVAry(new CKadelRulDataVAry(this, n));
  return 0;
}

CKadelRulSet::~CKadelRulSet() { DeleteParts(); }

void CKadelRulSet::NewParts() {
  // These four exist in each set without a declaration, so a line can refer to "thisEvnt" from the
  // start.
  m_this = new CKadelRulDataEvnt(this, 0);
  m_prob = new CKadelRulDataVal(this, 0);
  m_exv = new CKadelRulDataExv(this, 0);
  m_srchd = new CKadelRulDataSrchd(this, 0);
}

void CKadelRulSet::DeleteParts() {
  // The order lists go first, as they hold the same pointers as the tables. Statements and calls
  // follow, ahead of the variables that their arguments point at.
  m_statements.RemoveAll();
  m_expList.RemoveAll();
  m_exps.Clear();
  m_srchs.Clear();
  m_subCalls.Clear();
  m_evnts.Clear();
  m_vals.Clear();
  m_strs.Clear();
  m_arys.Clear();
  m_varys.Clear();
  delete m_this;
  delete m_prob;
  delete m_exv;
  delete m_srchd;
  m_this = nullptr;
  m_prob = nullptr;
  m_exv = nullptr;
  m_srchd = nullptr;
}

void CKadelRulSet::Clear() {
  // The fixed parts are made anew and not just emptied, so a pointer to one of them taken earlier
  // is no longer valid.
  DeleteParts();
  NewParts();
  m_evnts.Reset();
  m_vals.Reset();
  m_strs.Reset();
  m_arys.Reset();
  m_varys.Reset();
  m_srchs.Reset();
  m_subCalls.Reset();
  m_exps.Reset();
  m_errKind = 0;
  m_direction = 0;
  m_break = 0;
  m_subCounter = 0;
  // -1 means undefined and lets the next "#set" line give the number.
  m_setNo = -1;
  m_name.Empty();
  m_errInfo.Empty();
}

// Replaces the contents with a deep copy, while m_rul and m_wrk stay. The order matters: variables
// are copied first and entered in the map, then operands, statements and calls are copied and
// redirected through it. A reference that missed this step would still read the source set's
// variable.
void CKadelRulSet::CopyFrom(const CKadelRulSet& src) {
  m_setNo = src.m_setNo;
  m_name = src.m_name;
  m_direction = src.m_direction;
  m_break = src.m_break;
  m_subCounter = src.m_subCounter;
  // Variables of the source map onto their copies here, so that copied operands read this set.
  std::map<const CKadelRulData*, CKadelRulData*> to{{src.m_this, m_this}, {src.m_prob, m_prob},
                                                    {src.m_exv, m_exv}, {src.m_srchd, m_srchd}};
  m_this->CopyFrom(*src.m_this);
  m_prob->CopyFrom(*src.m_prob);
  m_exv->CopyFrom(*src.m_exv);
  m_srchd->CopyFrom(*src.m_srchd);
  CopyTable(m_evnts, src.m_evnts, to);
  CopyTable(m_vals, src.m_vals, to);
  CopyTable(m_strs, src.m_strs, to);
  CopyTable(m_arys, src.m_arys, to);
  CopyTable(m_varys, src.m_varys, to);
  // The lambda receives itself as a parameter because it cannot call itself by name. Nested groups
  // are followed too, and an operand without a variable is left as it is.
  auto remapList = [&](CKadelRulElmList* list, auto& self) -> void {
    if (!list) return;
    for (POSITION p = list->GetHeadPosition(); p;) {
      CKadelRulElm* e = list->GetNext(p);
      if (auto it = to.find(e->RulData()); it != to.end()) e->SetRulData(it->second);
      self(e->RulElmList(), self);
    }
  };
  // An event variable may be derived from another one; that base is redirected and the relation
  // between them kept.
  auto remapEvnt = [&](CKadelRulDataEvnt* v) {
    if (auto it = to.find(v->DataEvnt()); it != to.end())
      v->SetDataEvnt(static_cast<CKadelRulDataEvnt*>(it->second), v->GetDataType());
  };
  remapEvnt(m_this);
  m_evnts.ForEach(remapEvnt);
  remapList(m_prob->RulElmList(), remapList);
  remapList(m_srchd->RulElmList(), remapList);
  m_vals.ForEach([&](CKadelRulDataVal* v) { remapList(v->RulElmList(), remapList); });
  // Statements are made anew from their class names and copied, remapped arguments.
  m_statements.RemoveAll();
  m_srchs.Reset(src.m_srchs.Size());
  src.m_srchs.ForEach([&](CKadelSrchEvnt* s) {
    CKadelRulElmList args;
    s->GetRulElmList(args);
    CKadelRulElmList copies;
    CKadelRulElm::CopyList(&args, &copies);
    remapList(&copies, remapList);
    CExString name(s->GetClassName());
    CKadelSrchEvnt* made = nullptr;
    // A statement that cannot be made or stored is dropped from the copy, and the order list below
    // then skips it as well.
    if (CKadelSrchUtil::MakeEvnt(this, name, s->GetEvntNo(), &copies, &made) == 0 && made)
      if (!m_srchs.Set(s->GetEvntNo(), made)) delete made;
    // The copies belong to this function and are freed whether or not a statement was made.
    CKadelRulElm::ClearList(&copies);
  });
  m_subCalls.Reset(src.m_subCalls.Size());
  src.m_subCalls.ForEach([&](CKadelSrchEvnt* s) {
    auto* from = static_cast<CKadelSrchSubRoutine*>(s);
    // A subroutine call keeps separate input and output lists, so it is copied as an object and
    // both lists are redirected.
    auto* c = new CKadelSrchSubRoutine(this, from->GetEvntNo());
    c->CopyFrom(*from);
    remapList(c->GetRulElmInList(), remapList);
    remapList(c->GetRulElmOutList(), remapList);
    if (!m_subCalls.Set(c->GetEvntNo(), c)) delete c;
  });
  for (POSITION p = src.m_statements.GetHeadPosition(); p;) {
    CKadelSrchEvnt* s = src.m_statements.GetNext(p);
    const long no = static_cast<long>(s->GetEvntNo());
    // Function statements and subroutine calls are numbered independently, so number 0 may be in
    // both tables; the class name picks the right one.
    if (CKadelSrchEvnt* mine = s->GetClassName() == "CKadelSrchSubRoutine" ? m_subCalls.At(no) : m_srchs.At(no))
      m_statements.AddTail(mine);
  }
  m_expList.RemoveAll();
  m_exps.Reset(src.m_exps.Size());
  for (POSITION p = src.m_expList.GetHeadPosition(); p;) {
    CKadelRulExpEvnt* e = src.m_expList.GetNext(p);
    auto* c = new CKadelRulExpEvnt(this, e->GetEvntNo());
    c->CopyFrom(*e);
    remapList(c->RulElmList(), remapList);
    // The call's own CopyFrom took over the source's condition pointer, which is replaced with
    // this set's value here.
    if (auto it = to.find(e->RulDataVal()); it != to.end()) c->SetRulDataVal(static_cast<CKadelRulDataVal*>(it->second));
    // The table takes the call over on success; a refused one is still owned here and is deleted.
    if (SetRulExpEvnt(c)) m_expList.AddTail(c);
    else delete c;
  }
  m_errInfo = src.m_errInfo;
}

// ---- error texts ----

void CKadelRulSet::DispLoadErrMsg(CString phase, CString line, int result) {
  if (!result) return;
  // The number may still be undefined, as a line can fail before "#set" has been read or the
  // "#set" line itself can be the bad one.
  CString detail = CString(rt::kSetNoIs) + (m_setNo == -1 ? CString(rt::kUndefined) : Num(m_setNo)) + rt::kLineIs + line;
  DispErrMsg(rt::kLoadFailed, rt::kBadLine, phase, detail);
  // The error list gets the set and the line too, so that the user learns which line failed.
  CKadelErr::Set(rt::kBadLine, GetClassName(), phase, detail);
}

void CKadelRulSet::DispSrchErrMsg(CKadelSrchEvnt* statement, int flag) {
  // A non-zero m_errKind silences these messages until Clear resets it.
  if (!statement || !flag || m_errKind) return;
  CString detail = CString(rt::kSetNoIs) + Num(m_setNo) + rt::kStmtNoIs + Num(static_cast<long>(statement->GetEvntNo())) +
                   " ( " + statement->GetClassName() + " )";
  if (!m_errInfo.IsEmpty()) {
    detail += CString(rt::kRuleDataIs) + m_errInfo;
    // The detail is used up here so that it cannot appear in the message for a later statement.
    m_errInfo.Empty();
  }
  if (CKadelWrkEvnt* e = CurWrkEvnt()) detail += CString(rt::kTargetNoIs) + Num(static_cast<long>(e->GetEvntNo()));
  DispErrMsg(rt::kMakeFailed, rt::kSearchFailed, "Search", detail);
}

// Takes off a leading sign and returns 0 for minus, 1 for plus or no sign. ":-3" becomes "3" with
// 0 and "::5" becomes "5" with 1, while ":5" keeps its single colon and gives 1.
int CKadelRulSet::CheckSign(CExString& text, CString) {
  const std::string s = text.str();
  size_t colons = 0;
  while (colons < s.size() && s[colons] == ':') ++colons;
  if (colons < s.size() && (s[colons] == '+' || s[colons] == '-')) {
    const bool minus = s[colons] == '-';
    text = CString(s.substr(colons + 1).c_str());
    return minus ? 0 : 1;
  }
  if (colons >= 2) text = CString(s.substr(colons).c_str());
  return 1;
}

// ---- getters and setters ----

int CKadelRulSet::GetWrk(CKadelWrk** out) const {
  if (out) *out = m_wrk;
  return 1;
}

int CKadelRulSet::GetDataVal(double* out) {
  if (out) *out = 0.0;
  if (!m_prob) return 1;
  // After a break the result stays 0.0 whatever the probability expression would give; Search
  // resets m_break at the start of each run.
  if (out && !m_break) *out = m_prob->GetData();
  return 0;
}

int CKadelRulSet::GetDataExv(double* out) {
  if (!m_exv) return 1;
  if (out) *out = m_exv->GetData();
  return 0;
}

// The set reads its current event from m_this, so null means that no event is bound.
CKadelWrkEvnt* CKadelRulSet::CurWrkEvnt() const { return m_this ? m_this->Bound() : nullptr; }

// These setters return 1 when the table took the object and 0 when it did not; after a 0 the
// caller still owns it.
int CKadelRulSet::SetDataEvnt(CKadelRulDataEvnt* v) { return v ? m_evnts.Set(v->GetDataNo(), v) : 0; }
int CKadelRulSet::SetDataVal(CKadelRulDataVal* v) { return v ? m_vals.Set(v->GetDataNo(), v) : 0; }
int CKadelRulSet::SetDataStr(CKadelRulDataStr* v) { return v ? m_strs.Set(v->GetDataNo(), v) : 0; }
int CKadelRulSet::SetDataAry(CKadelRulDataAry* v) { return v ? m_arys.Set(v->GetDataNo(), v) : 0; }
int CKadelRulSet::SetDataVAry(CKadelRulDataVAry* v) { return v ? m_varys.Set(v->GetDataNo(), v) : 0; }
int CKadelRulSet::SetSrchEvnt(CKadelSrchEvnt* s) { return s ? m_srchs.Set(s->GetEvntNo(), s) : 0; }
int CKadelRulSet::SetSubRoutine(CKadelSrchEvnt* s) { return s ? m_subCalls.Set(s->GetEvntNo(), s) : 0; }

int CKadelRulSet::AddTailSrchEvntList(CKadelSrchEvnt* s) {
  if (!s) return 0;
  // Adds to the running order only. The statement must already be in its table, which owns it.
  m_statements.AddTail(s);
  return 1;
}

int CKadelRulSet::SetDataExv(int flag) {
  if (!m_exv) return 0;
  m_exv->SetData(flag);
  return 1;
}

// Returns 0 for success, the reverse of the setters above.
int CKadelRulSet::SetWrkEvnt(CKadelWrkEvnt* evnt) {
  if (!m_this) return 1;
  m_this->SetEvnt(evnt);
  return 0;
}

int CKadelRulSet::SetRulExpEvnt(CKadelRulExpEvnt* e) { return e ? m_exps.Set(e->GetEvntNo(), e) : 0; }

// A non-zero v marks the events of calls whose condition is above 0, and a zero v resets those of
// calls whose condition is exactly 0. Calls with "nSrch" are passed over. A non-zero result from a
// call ends the loop before the "searched" list is handled.
int CKadelRulSet::SetSearchFlag(int v) {
  for (POSITION p = m_expList.GetHeadPosition(); p;) {
    CKadelRulExpEvnt* e = m_expList.GetNext(p);
    const double x = e->GetCreateFlag();
    if (((v && x > 0) || (!v && x == 0)) && e->GetSearched())
      if (int rc = e->SetSearchFlag(v)) return rc;
  }
  if (m_srchd) m_srchd->SetSearchFlag(v);
  return 0;
}

int CKadelRulSet::GetExpEvnt(CStringList& texts) {
  texts.RemoveAll();
  for (POSITION p = m_expList.GetHeadPosition(); p;) {
    CKadelRulExpEvnt* e = m_expList.GetNext(p);
    const CString text = e->GetExpEvnt();
    // Written as not greater than 0, so that a condition that is not a number leaves the call out
    // too.
    if (text.IsEmpty() || !(e->GetCreateFlag() > 0)) continue;
    // The option follows the closing bracket, so a call f(1) is listed as f(1), Mstr.
    texts.AddTail(e->GetMstr() ? text + ", Mstr" : text);
  }
  // 1 tells the caller that no call produced a text.
  return texts.IsEmpty() ? 1 : 0;
}

void CKadelRulSet::ClearOnlyEvntOfDataEvntArray() {
  // The variables stay declared and only their events go, so the loaded set can be used again for
  // another event.
  m_evnts.ForEach([](CKadelRulDataEvnt* v) {
    if (v->Bound()) v->SetEvnt(nullptr);
  });
}
void CKadelRulSet::ClearOnlyEvntOfDataAryArray() {
  m_arys.ForEach([](CKadelRulDataAry* v) { v->ClearEvnts(); });
}
void CKadelRulSet::ClearOnlyEvntOfDataVAryArray() {
  m_varys.ForEach([](CKadelRulDataVAry* v) { v->ClearEvnts(); });
}

// The number counts for "evnt" only; "thisEvnt" is the one fixed variable.
CKadelRulDataEvnt* CKadelRulSet::EvntRef(const CExString& name, int number) const {
  if (name == "thisEvnt") return m_this;
  if (name == "evnt") return m_evnts.At(number);
  return nullptr;
}

// ---- loading ----

CString CKadelRulSet::Normalise(const CString& line) {
  // Tabs go everywhere, blanks outside quotes; the comment starts at the first ";", inside
  // quotes too.
  CExString out(line);
  out.EraseSpaceOutsideQuotes();
  out.EraseComment();
  return out;
}

// Returns 0 only if each line passed both passes. A bad line does not end its pass, so the other
// bad lines are reported as well, and the code of the last one is returned.
int CKadelRulSet::Load(CStringList& lines) {
  Clear();
  if (lines.IsEmpty()) return 1;
  int result = 0;
  for (int phase = 1; phase <= 2; ++phase) {
    const CString text = phase == 1 ? "Load (Phase-1)" : "Load (Phase-2)";
    for (POSITION p = lines.GetHeadPosition(); p;) {
      const CString read = lines.GetNext(p);
      CExString line(Normalise(read));
      if (line.IsEmpty()) continue;
      const int r = phase == 1 ? LoadLine1(line) : LoadLine2(line);
      DispLoadErrMsg(text, read, r);
      if (r) result = r;
    }
    // The second pass relies on the variables that the first one declared, so it is not begun
    // after a failure.
    if (result) return result;
  }
  return result;
}

// First pass. CheckHeader declares a variable before its right side is checked, and an operand
// must exist by then. A value or event can therefore refer to variables from earlier lines or to
// itself; the self reference is caught in the second pass.
int CKadelRulSet::LoadLine1(CExString& line) {
  if (line.IsEmpty()) return 1;
  CExString rest = line;
  CExString head = CKadelRulUtil::NextToken(rest, kArith);
  if (head.Left(1) == ";") return 0;
  if (head.Left(1) != "#") return 1;
  CExString keyword(head.Mid(1)), kind, member;
  int number = -1;
  if (int r = CheckHeader(keyword, rest, kind, member, number, 1)) return r;
  if (kind == "val") return CheckArithmetic(rest);
  if (kind == "str") return CheckStrParam(rest);
  if (kind == "evnt") return CheckEvntParam(rest);
  if (kind == "exv") return CheckExvParam(rest);
  if (kind == "searched") return CheckSrchdParam(rest);
  if (kind == "func") return CheckSrchFunc(rest);
  if (kind == "prob") return CheckProbParam(rest);
  if (kind == "exp") return member.IsEmpty() ? CheckExpFunc(rest) : 1;
  // A "#sub" without a number is passed over in both passes.
  if (kind == "sub") return number >= 0 ? CheckSrchSubRoutine(rest, number) : 0;
  if (kind == "set" || kind == "dir" || kind == "name") return 0;
  // Only a kind that ExtraKind accepted in CheckHeader gets this far.
  return LoadKind1(kind, rest, number);
}

int CKadelRulSet::LoadLine2(CExString& line) {
  if (line.IsEmpty()) return 1;
  CExString rest = line;
  CExString head = CKadelRulUtil::NextToken(rest, kArith);
  if (head.Left(1) == ";") return 0;
  if (head.Left(1) != "#") return 1;
  CExString keyword(head.Mid(1)), kind, member;
  int number = -1;
  if (int r = CheckHeader(keyword, rest, kind, member, number, 0)) return r;
  if (kind == "val") return MakeArithmetic(rest, kind, number);
  if (kind == "str") return MakeStrInfo(rest, kind, number);
  if (kind == "evnt") return MakeEvntInfo(rest, kind, number);
  // The first pass already stored these numbers; storing them again would enter each one twice.
  if (kind == "exv") return 0;
  if (kind == "searched") return MakeSrchdParam(rest);
  // A repeated "#func" number is found here, as the first pass checks statements without storing
  // them.
  if (kind == "func") return m_srchs.At(number) ? 1 : MakeSrchFunc(rest, kind, number);
  if (kind == "prob") return MakeProbParam(rest, kind, number);
  if (kind == "exp") return member.IsEmpty() ? MakeExpFunc(rest, kind, number) : 1;
  if (kind == "sub") return number >= 0 ? MakeSrchSubRoutine(rest, kind, number) : 0;
  if (kind == "set" || kind == "dir" || kind == "name") return 0;
  return LoadKind2(kind, rest, number);
}

// Splits the head of a line into kind, number and member, and handles "set", "dir" and "name"
// completely. phase is 1 in the first pass and 0 in the second, so settings and declarations take
// effect once only.
int CKadelRulSet::CheckHeader(CExString& keyword, CExString& rest, CExString& kind, CExString& member, int& number,
                              int phase) {
  kind = "";
  member = "";
  number = -1;
  if (keyword == "set") {
    kind = "set";
    if (rest.IsEmpty()) return 1;
    const long n = LeadingDecimal(CKadelRulUtil::NextToken(rest, kArith));
    // Every event keeps its results in tables indexed by the set's number.
    if (n > static_cast<long>(kMaxDataNo)) return 1;
    // The first "#set" line decides; a later one is checked for its range but changes nothing. A
    // number that another set of the rule already uses is refused.
    if (m_setNo == -1 && phase == 1) {
      if (!m_rul || m_rul->GetBySetNo(static_cast<int>(n))) return 1;
      m_setNo = static_cast<int>(n);
    }
    return 0;
  }
  if (keyword == "dir") {
    kind = "dir";
    if (rest.IsEmpty()) return 1;
    const long n = LeadingDecimal(CKadelRulUtil::NextToken(rest, kArith));
    if (n < 0 || n > 3) return 1;
    if (phase == 1) m_direction = static_cast<int>(n);
    return 0;
  }
  if (keyword == "name") {
    kind = "name";
    if (rest.IsEmpty()) return 1;
    const CExString name = CKadelRulUtil::NextToken(rest, kArith);
    // The first name wins, whereas a later "#dir" line replaces the earlier direction.
    if (m_name.IsEmpty() && phase == 1) m_name = name;
    return 0;
  }
  // These keywords carry no number, so number stays -1, which MakeArithmetic expects for "prob".
  if (keyword == "exv" || keyword == "searched" || keyword == "prob") {
    kind = keyword;
    return 0;
  }
  Split s;
  if (int r = s.DivHead(keyword)) return r;
  kind = s.name;
  number = s.number;
  member = s.member;
  if (!s.member.IsEmpty()) return 1;
  if ((s.name == "val" || s.name == "str" || s.name == "evnt") && s.refKind == REFKIND_PLAIN && s.number >= 0) {
    // The variable must be new in the first pass, which refuses duplicates, and must exist in the
    // second.
    const bool exists = Variable(s.name, s.number) != nullptr;
    if (phase == 0) return exists ? 0 : 1;
    if (exists) return 1;
    return Declare(s.name, static_cast<unsigned long>(s.number)) ? 0 : 1;
  }
  // Statements are kept in tables indexed by their number too.
  if (s.name == "func" || s.name == "sub" || s.name == "exp") return s.number > static_cast<long>(kMaxDataNo) ? 1 : 0;
  return ExtraKind(s.name) ? 0 : 1;
}

// ---- value, string, event, exv and searched statements ----

int CKadelRulSet::CheckArithmetic(CExString& rest) {
  // Accepts numbers, values already declared and numeric members of events. Only the operands are
  // judged here; SetArithmetic reads signs, operators and brackets in the second pass.
  if (rest.IsEmpty()) return 1;
  CExString text = rest;
  while (!text.IsEmpty()) {
    CExString token = CKadelRulUtil::NextToken(text, kArith);
    if (token.IsEmpty()) continue;
    Split s;
    if (int r = s.Div(token)) return r;
    if (s.Plain()) continue;
    if (s.refKind != REFKIND_READ) return 1;
    if (s.name == "val" && s.member.IsEmpty() && m_vals.At(s.number)) continue;
    if (s.IsEvnt() && EvntRef(s.name, s.number) && IsValueMember(CKadelRulUtil::MemberType(s.member))) continue;
    return 1;
  }
  return 0;
}

// Builds one element per operand and recurses for brackets, using up the text as it goes. After a
// failure the elements added so far stay in the list, and the caller frees them.
int CKadelRulSet::SetArithmetic(CExString& text, CKadelRulElmList* list) {
  if (!list) return 1;
  // Groups nest by recursion; a text that nests deeper than any rule needs is refused.
  static thread_local int depth = 0;
  // The outermost call counts too, so 63 bracket levels inside it are accepted and the next one is
  // refused. The count is kept per thread.
  if (depth >= 64) return 1;
  // The destructor lowers the count on each way out, including the early returns.
  struct Level {
    Level() { ++depth; }
    ~Level() { --depth; }
  } level;
  while (!text.IsEmpty()) {
    // A sign in front of an operand is taken off first, so that it is not read as the operator
    // between two operands.
    const int plus = CheckSign(text, kArith);
    int group = 0;
    CString r;
    CExString token = text.GetTokenBracket(&r, &group, kArith);
    text = r;
    if (token.IsEmpty() && !group) continue;
    auto* elm = new CKadelRulElm;
    elm->SetPlus(plus);
    // The operator is kept on the operand before it: "2*3" gives an element 2 with RULOP_TIMES and
    // an element 3 on which no operator is set.
    if (!text.IsEmpty()) {
      const char c = text[0];
      const unsigned char op = c == '+' ? RULOP_PLUS : c == '-' ? RULOP_MINUS : c == '*' ? RULOP_TIMES
                                                     : c == '/' ? RULOP_DIVIDE : RULOP_NONE;
      if (op) {
        elm->SetSign(op);
        text = CString(text.Mid(1));
      }
    }
    if (group) {
      auto* sub = new CKadelRulElmList;
      // The inner list is not yet part of the element, so a failure frees both separately.
      if (int rc = SetArithmetic(token, sub)) {
        CKadelRulElm::ClearList(sub);
        delete sub;
        delete elm;
        return rc;
      }
      elm->SetRulElmList(sub);
      list->AddTail(elm);
      continue;
    }
    Split s;
    int rc = s.Div(token);
    if (!rc) {
      if (s.name == "val" && s.member.IsEmpty() && s.refKind == REFKIND_READ) {
        CKadelRulDataVal* v = m_vals.At(s.number);
        if (v) elm->SetRulData(v);
        else rc = 1;
      } else if (s.IsEvnt() && s.refKind == REFKIND_READ) {
        CKadelRulDataEvnt* v = EvntRef(s.name, s.number);
        const int t = CKadelRulUtil::MemberType(s.member);
        if (!v || !IsValueMember(t)) {
          rc = 1;
        } else {
          elm->SetRulData(v);
          elm->SetDataType(static_cast<unsigned char>(t));
          // These members take an index, which travels in the element's number field; GetArgument
          // reads it back from there.
          if (t == RULELM_PROB || t == RULELM_CRE) elm->SetData(s.memberNumber);
        }
      } else if (s.Plain()) {
        elm->SetData(s.value);
      } else {
        rc = 1;
      }
    }
    // The element has not been added to the list yet, so the caller's clean-up would miss it.
    if (rc) {
      delete elm;
      return rc;
    }
    list->AddTail(elm);
  }
  return 0;
}

int CKadelRulSet::MakeArithmetic(CExString& rest, CExString& kind, int number) {
  CKadelRulDataVal* target = nullptr;
  // The kind "prob" writes to the fixed m_prob and must come with the number -1.
  if (kind == "val" && number >= 0) target = m_vals.At(number);
  else if (kind == "prob" && number == -1) target = m_prob;
  if (!target) return 1;
  auto* list = new CKadelRulElmList;
  CExString text = rest;
  int rc = SetArithmetic(text, list);
  // A value that reads itself, directly or through others, would never finish evaluating.
  if (!rc && CKadelRulDataVal::Reads(list, target)) rc = 1;
  if (rc) {
    CKadelRulElm::ClearList(list);
    delete list;
    // The old expression goes as well, so a failed line leaves the value without operands.
    target->ClearRulElmList();
    return rc;
  }
  // From here on the value owns the list.
  target->SetRulElmList(list);
  return 0;
}

// Looks at the first token only: it must be a relation of a known event, such as the next one, and
// not a numeric member.
int CKadelRulSet::CheckEvntParam(CExString& rest) {
  CExString text = rest;
  CExString token = CKadelRulUtil::NextToken(text, kArith);
  if (token.IsEmpty()) return 1;
  Split s;
  if (int r = s.Div(token)) return r;
  if (s.refKind != REFKIND_READ || !s.IsEvnt() || !EvntRef(s.name, s.number)) return 1;
  return IsRelation(CKadelRulUtil::MemberType(s.member)) ? 0 : 1;
}

int CKadelRulSet::MakeEvntInfo(CExString& rest, CExString& kind, int number) {
  CKadelRulDataEvnt* target = kind == "evnt" && number >= 0 ? m_evnts.At(number) : nullptr;
  if (!target) return 1;
  CExString text = rest;
  CExString token = CKadelRulUtil::NextToken(text, kArith);
  Split s;
  if (int r = s.Div(token)) return r;
  CKadelRulDataEvnt* base = s.refKind == REFKIND_READ ? EvntRef(s.name, s.number) : nullptr;
  const int t = CKadelRulUtil::MemberType(s.member);
  if (!base || !IsRelation(t)) return 1;
  // An event derived from itself, directly or through others, would never resolve.
  if (base == target || base->Reaches(target)) return 1;
  target->SetDataEvnt(base, static_cast<unsigned char>(t));
  return 0;
}

int CKadelRulSet::MakeStrInfo(CExString& rest, CExString& kind, int number) {
  CKadelRulDataStr* target = kind == "str" && number >= 0 ? m_strs.At(number) : nullptr;
  if (!target) return 1;
  CExString text = rest;
  CString value = CKadelRulUtil::NextToken(text, ":");
  // An empty text leaves the variable's value unchanged.
  if (!value.IsEmpty()) target->SetData(&value);
  return 0;
}

int CKadelRulSet::CheckExvParam(CExString& rest) {
  if (!m_exv) return 1;
  CExString text = rest;
  // This check also stores the numbers; the counter makes a line without a number fail.
  int read = 0;
  while (!text.IsEmpty()) {
    CExString token = CKadelRulUtil::NextToken(text, kArith);
    if (token.IsEmpty()) continue;
    long v = 0;
    if (!WholeInt(token, &v)) return 1;
    m_exv->AddTailElm(static_cast<int>(v));
    ++read;
  }
  return read ? 0 : 1;
}

int CKadelRulSet::CheckSrchdParam(CExString& rest) {
  if (!m_srchd) return 1;
  if (rest.IsEmpty()) return 1;
  CExString text = rest;
  while (!text.IsEmpty()) {
    CExString token = CKadelRulUtil::NextToken(text, kArith);
    if (token.IsEmpty()) continue;
    Split s;
    if (int r = s.Div(token)) return r;
    if (s.refKind != REFKIND_READ || !s.IsEvnt() || !IsRelation(CKadelRulUtil::MemberType(s.member))) return 1;
  }
  return 0;
}

int CKadelRulSet::SetSrchdParam(CExString& rest, CKadelRulElmList* list) {
  if (!list) return 1;
  CExString text = rest;
  // A line of separators alone adds nothing and fails through this count.
  int added = 0;
  while (!text.IsEmpty()) {
    CExString token = CKadelRulUtil::NextToken(text, kArith);
    if (token.IsEmpty()) continue;
    Split s;
    if (int r = s.Div(token)) return r;
    const int t = CKadelRulUtil::MemberType(s.member);
    if (s.refKind != REFKIND_READ || !s.IsEvnt() || !IsRelation(t)) return 1;
    auto* elm = new CKadelRulElm;
    elm->SetRulData(EvntRef(s.name, s.number));
    elm->SetDataType(static_cast<unsigned char>(t));
    list->AddTail(elm);
    ++added;
  }
  return added ? 0 : 1;
}

int CKadelRulSet::MakeSrchdParam(CExString& rest) {
  if (!m_srchd) return 1;
  // Several "#searched" lines add to one list. An error in one of them empties the list, including
  // what earlier lines added.
  if (!m_srchd->RulElmList()) m_srchd->NewRulElmList();
  const int rc = SetSrchdParam(rest, m_srchd->RulElmList());
  if (rc) m_srchd->ClearRulElmList();
  return rc;
}

// ---- probability ----

namespace {
// Reads "exv" + n / "inv" + n tokens; `arith` receives the text from the first other token on.
// 1 for a malformed number or when no expression follows.
template <class Add>
int NumberPart(const CExString& rest, CExString& arith, Add add) {
  // For the tokens "exv1" and "inv2" followed by an expression, the callback gets (true, 1) and
  // then (false, 2), and the expression is handed back.
  CExString text = rest;
  while (!text.IsEmpty()) {
    // Kept so that the token that ends the numbers is still in the expression, together with
    // whatever stands before it.
    CExString saved = text;
    CExString token = CKadelRulUtil::NextToken(text, kArith);
    const CString head = token.Left(3);
    // A bare "exv" or "inv" has no digits, so it counts as the start of the expression.
    if (token.GetLength() <= 3 || (head != "exv" && head != "inv")) {
      arith = saved;
      return 0;
    }
    long v = 0;
    if (!WholeInt(token.Mid(3), &v)) return 1;
    if (int r = add(head == "exv", static_cast<int>(v))) return r;
  }
  return 1;
}
}  // namespace

int CKadelRulSet::CheckProbParam(CExString& rest) {
  CExString arith;
  // The callback records nothing here; the second pass stores the numbers.
  if (int r = NumberPart(rest, arith, [](bool, int) { return 0; })) return r;
  return CheckArithmetic(arith);
}

int CKadelRulSet::MakeProbParam(CExString& rest, CExString& kind, int) {
  if (!m_prob) return 1;
  CExString arith;
  // The numbers of an earlier "#prob" line are replaced, not added to.
  m_prob->ClearExvNoList();
  m_prob->ClearInvNoList();
  if (int r = NumberPart(rest, arith, [this](bool exv, int n) { return exv ? m_prob->AddExvNo(n) : m_prob->AddInvNo(n); }))
    return r;
  CExString probKind("prob");
  return MakeArithmetic(arith, probKind, -1);
}

// ---- search-function calls ----

int CKadelRulSet::CheckSrchFunc(CExString& rest) {
  if (rest.IsEmpty()) return 1;
  CExString text = rest;
  CExString name = CKadelRulUtil::NextToken(text, kArith);
  int in = 0, out = 0, inMasks[CKadelSrchUtil::kMaxIn], outMasks[CKadelSrchUtil::kMaxOut];
  if (int r = CKadelSrchUtil::GetArgmentInfo(name, &in, inMasks, &out, outMasks)) return r;
  return CheckSrchArgument(text, in, inMasks, out, outMasks);
}

// Inputs come first, then outputs: with 2 inputs and 1 output, index 2 is tested against
// outMasks[0]. Surplus arguments are only counted here; MakeSrchArgument demands the exact number.
int CKadelRulSet::CheckSrchArgument(CExString& rest, int inCount, const int* inMasks, int outCount,
                                    const int* outMasks) {
  if (rest.IsEmpty()) return inCount + outCount == 0 ? 0 : 1;
  CExString text = rest;
  int index = 0;
  while (!text.IsEmpty()) {
    CExString token = CKadelRulUtil::NextToken(text, kArgs);
    if (token.IsEmpty()) continue;
    Split s;
    if (int r = s.Div(token)) return r;
    int type = 0;
    if (int r = CKadelRulUtil::GetArgType(this, s.name, s.number, s.member, s.memberNumber, s.value, s.str,
                                          s.refKind, 1, type))
      return r;
    if (index < inCount) {
      // Each bit of the type must be in the mask: type 4 fits mask 6, type 8 does not.
      if ((type & inMasks[index]) != type) return 1;
    } else if (index < inCount + outCount) {
      if ((type & outMasks[index - inCount]) != type) return 1;
    }
    ++index;
  }
  return index >= inCount + outCount ? 0 : 1;
}

// Turns one token into an element that the caller then owns. A null result comes with a non-zero
// rc, which ends the callers' loops; rc is preset to 1 after the split so that each early return
// counts as a failure. The strings flag tells whether a text constant is allowed, as it is for
// subroutine calls.
CKadelRulElm* CKadelRulSet::ArgElm(CExString& token, int plus, bool strings, int* rc) {
  Split s;
  *rc = s.Div(token);
  if (*rc) return nullptr;
  *rc = 1;
  auto* elm = new CKadelRulElm;
  elm->SetPlus(plus);
  if ((s.name == "val" || s.name == "str" || s.name == "ary" || s.name == "vary") && s.member.IsEmpty() &&
      s.refKind != REFKIND_PLAIN) {
    CKadelRulData* v = Variable(s.name, s.number);
    if (!v) {
      delete elm;
      return nullptr;
    }
    elm->SetRulData(v);
  } else if (s.IsEvnt() && s.refKind != REFKIND_PLAIN) {
    const int t = CKadelRulUtil::MemberType(s.member);
    // A negative type means that the member is not a known one, and it must not reach the cast
    // below.
    if (t < 0) {
      delete elm;
      return nullptr;
    }
    elm->SetRulData(EvntRef(s.name, s.number));
    elm->SetDataType(static_cast<unsigned char>(t));
    if (t == RULELM_PROB || t == RULELM_CRE) elm->SetData(s.memberNumber);
  } else if (s.Plain()) {
    elm->SetData(s.value);
  } else if (strings && s.refKind == REFKIND_PLAIN && s.name.IsEmpty() && s.member.IsEmpty()) {
    elm->SetStrData(s.str);
  } else {
    delete elm;
    return nullptr;
  }
  *rc = 0;
  return elm;
}

int CKadelRulSet::MakeSrchFunc(CExString& rest, CExString& kind, int number) {
  CExString text = rest;
  CExString name = CKadelRulUtil::NextToken(text, kArith);
  int in = 0, out = 0, inMasks[CKadelSrchUtil::kMaxIn], outMasks[CKadelSrchUtil::kMaxOut];
  if (int r = CKadelSrchUtil::GetArgmentInfo(name, &in, inMasks, &out, outMasks)) return r;
  return MakeSrchArgument(text, name, number, in, inMasks, out, outMasks);
}

int CKadelRulSet::MakeSrchArgument(CExString& rest, CExString& className, int number, int inCount, const int*,
                                   int outCount, const int*) {
  CKadelRulElmList args;
  CExString text = rest;
  int rc = 0;
  while (!text.IsEmpty() && !rc) {
    const int plus = CheckSign(text, kArith);
    CExString token = CKadelRulUtil::NextToken(text, kArgs);
    if (token.IsEmpty()) continue;
    if (CKadelRulElm* elm = ArgElm(token, plus, false, &rc)) args.AddTail(elm);
  }
  // The argument count must be exact and the number free; both are tested before a statement is
  // made.
  if (!rc && (args.GetCount() != inCount + outCount || number < 0 || m_srchs.At(number))) rc = 1;
  if (!rc) {
    CKadelSrchEvnt* made = nullptr;
    rc = CKadelSrchUtil::MakeEvnt(this, className, static_cast<unsigned long>(number), &args, &made);
    // The statement ends up either in the table or deleted, and it enters the running order only
    // once it is stored.
    if (!rc && (!made || !SetSrchEvnt(made))) {
      delete made;
      rc = 1;
    } else if (!rc) {
      AddTailSrchEvntList(made);
    }
  }
  // The local list holds plain pointers, so its elements are freed by hand on success as well as
  // on failure.
  CKadelRulElm::ClearList(&args);
  return rc;
}

// ---- subroutine calls ----

int CKadelRulSet::FitsParam(int type, const CKadelRulData* variable, bool output) {
  // Compares the kind of the argument with the class of the subroutine's parameter. The first type
  // bit that matches decides, and a kind not listed does not fit.
  if (!variable) return 0;
  const CString cls = variable->GetClassName();
  if (output) {
    if (type & ARGTYPE_VAL_OUT) return cls == "CKadelRulDataVal";
    if (type & ARGTYPE_STRVAR_OUT) return cls == "CKadelRulDataStr";
    if (type & ARGTYPE_EVNT_OUT) return cls == "CKadelRulDataEvnt";
    if (type & ARGTYPE_ARY_OUT) return cls == "CKadelRulDataAry";
    if (type & ARGTYPE_VARY_OUT) return cls == "CKadelRulDataVAry";
    return 0;
  }
  if (type & ARGMASK_VALUE) return cls == "CKadelRulDataVal";
  if (type & ARGMASK_STRING) return cls == "CKadelRulDataStr";
  if (type & ARGTYPE_EVNT) return cls == "CKadelRulDataEvnt";
  if (type & ARGTYPE_ARY) return cls == "CKadelRulDataAry";
  if (type & ARGTYPE_VARY) return cls == "CKadelRulDataVAry";
  return 0;
}

int CKadelRulSet::CheckSrchSubRoutine(CExString& rest, int subNo) {
  CKadelRulSub* sub = m_rul && subNo >= 0 ? m_rul->GetBySubNo(subNo) : nullptr;
  if (!sub) return 1;
  const int inCount = sub->GetInCount(), outCount = sub->GetOutCount();
  CExString text = rest;
  if (text.IsEmpty()) return inCount == 0 && outCount == 0 ? 0 : 1;
  // Inputs and outputs are counted separately, so they may be mixed in the text. Parameters are
  // numbered from 1: the first input is compared with DataInAt(1).
  int ins = 0, outs = 0;
  while (!text.IsEmpty()) {
    CExString token = CKadelRulUtil::NextToken(text, kArgs);
    if (token.IsEmpty()) continue;
    Split s;
    if (int r = s.Div(token)) return r;
    int type = 0;
    if (int r = CKadelRulUtil::GetArgType(this, s.name, s.number, s.member, s.memberNumber, s.value, s.str,
                                          s.refKind, 1, type))
      return r;
    const bool output = s.refKind == REFKIND_WRITE;
    CKadelRulData* param = nullptr;
    if (output) {
      CKadelRulDataOut* o = sub->DataOutAt(outs + 1);
      param = o ? o->Data() : nullptr;
      if (!param) return 1;
      if (FitsParam(type, param, true)) ++outs;
      else if (!type) return 1;
    } else {
      CKadelRulDataIn* i = sub->DataInAt(ins + 1);
      param = i ? i->Data() : nullptr;
      if (!param) return 1;
      if (FitsParam(type, param, false)) ++ins;
      else if (!type) return 1;
    }
  }
  return ins == inCount && outs == outCount ? 0 : 1;
}

int CKadelRulSet::MakeSrchSubRoutine(CExString& rest, CExString&, int subNo) {
  CKadelRulSub* sub = m_rul && subNo >= 0 ? m_rul->GetBySubNo(subNo) : nullptr;
  if (!sub) return 1;
  // Calls are numbered 0, 1, 2 in text order by m_subCounter and not by the subroutine's number,
  // so one subroutine can be called several times.
  auto* call = new CKadelSrchSubRoutine(this, static_cast<unsigned long>(m_subCounter));
  CExString text = rest;
  int rc = 0;
  while (!text.IsEmpty() && !rc) {
    const int plus = CheckSign(text, kArith);
    CExString token = CKadelRulUtil::NextToken(text, kArgs);
    if (token.IsEmpty()) continue;
    // A leading "&" marks an output; other arguments go to the input list.
    const bool output = token.Left(1) == "&";
    if (CKadelRulElm* elm = ArgElm(token, plus, true, &rc))
      (output ? call->GetRulElmOutList() : call->GetRulElmInList())->AddTail(elm);
  }
  if (!rc && (call->GetRulElmInList()->GetCount() != sub->GetInCount() ||
              call->GetRulElmOutList()->GetCount() != sub->GetOutCount()))
    rc = 1;
  if (rc) {
    delete call;
    return rc;
  }
  call->SetSubNo(subNo);
  const int stored = SetSubRoutine(call);
  if (!stored) {
    delete call;
    return 1;
  }
  AddTailSrchEvntList(call);
  // Raised only after storing, so a failed call does not use up a number.
  ++m_subCounter;
  return 0;
}

// ---- running ----

int CKadelRulSet::Search() {
  // A break from the previous run must not stop this one.
  m_break = 0;
  if (!CurWrkEvnt()) return 1;
  for (POSITION p = m_statements.GetHeadPosition(); p;) {
    CKadelSrchEvnt* s = m_statements.GetNext(p);
    // Each statement starts without error detail, so that a message shown after it is about that
    // statement.
    m_errInfo.Empty();
    if (s) s->Search();
    // A reported error does not end the run; only m_break does.
    DispSrchErrMsg(s, IsErrInfo());
    if (m_break) break;
  }
  return 0;
}

int CKadelRulSet::Search(CKadelWrkEvnt* evnt) {
  // Binding comes first, since Search returns 1 without a current event.
  if (int r = SetWrkEvnt(evnt)) return r;
  return Search();
}

// ---- expression calls ----

namespace {
CExString NextMulti(CExString& rest, const char* separators) {
  CString r;
  CExString token = rest.GetTokenMultiByte(&r, separators);
  rest = r;
  return token;
}

// Skips leading separator bytes other than the braces, so that "{" and "}" can be seen.
void SkipTo(CExString& text) {
  int i = 0;
  while (i < text.GetLength() && (text[i] == ':' || text[i] == ',' || text[i] == '(' || text[i] == ')')) ++i;
  if (i) text = CString(text.Mid(i));
}
}  // namespace

// Reads the options in front of the expression name: "_val3" makes value 3 the condition, "nSrch"
// sets searched to 0 and "Mstr" sets mstr to 1. If several conditions are given, the last one
// counts. The option outputs may be null, as in the first pass. An empty name with the result 0
// means that no expression name was found.
int CKadelRulSet::ExpHead(CExString& text, const char* separators, CExString& name, CKadelRulDataVal** cond,
                          int* searched, int* mstr) {
  name = "";
  if (text.IsEmpty()) return 1;
  while (!text.IsEmpty()) {
    CExString token = CKadelRulUtil::NextToken(text, separators);
    if (token.IsEmpty()) continue;
    if (token.Left(1) == "_") {
      Split s;
      if (s.Div(token) || s.refKind != REFKIND_READ || s.name != "val" || !s.member.IsEmpty()) return 1;
      CKadelRulDataVal* v = m_vals.At(s.number);
      if (!v) return 1;
      if (cond) *cond = v;
      continue;
    }
    if (token == "nSrch") {
      if (searched) *searched = 0;
      continue;
    }
    if (token == "Mstr") {
      if (mstr) *mstr = 1;
      continue;
    }
    name = token;
    return 0;
  }
  return 0;
}

int CKadelRulSet::CheckExpFunc(CExString& rest) {
  CExString text = rest, name;
  if (int r = ExpHead(text, kArith, name, nullptr, nullptr, nullptr)) return r;
  // A line without an expression name is accepted and creates no call.
  if (name.IsEmpty()) return 0;
  int count = 0, masks[CKadelExpUtil::kMaxArgs] = {};
  if (int r = CKadelExpUtil::GetArgmentInfo(name, &count, masks)) return r;
  return CheckExpArgument(text, count, masks);
}

// Checks the arguments against the masks of the expression. Outside a group each argument takes
// one place; a group that opens with "2{" takes one place in all and must hold exactly two event
// relations.
int CKadelRulSet::CheckExpArgument(CExString& rest, int count, const int* masks) {
  CExString text = rest;
  SkipTo(text);
  if (text.IsEmpty()) return count == 0 ? 0 : 1;
  int j = 0;
  bool inGroup = false;
  long groupCount = 0;
  int seen = 0;
  while (!text.IsEmpty()) {
    SkipTo(text);
    if (text.IsEmpty()) break;
    if (inGroup && text[0] == '}') {
      // Too few events in the group are found here, too many already at the test of seen below.
      if (seen != groupCount || j >= count || !(masks[j] & ARGTYPE_EVNT_GROUP)) return 1;
      ++j;
      inGroup = false;
      text = CString(text.Mid(1));
      continue;
    }
    CExString token = NextMulti(text, "(){},:");
    if (token.IsEmpty()) {
      if (!text.IsEmpty() && text[0] == '{') return 1;  // braces without a count
      continue;
    }
    if (!inGroup && !text.IsEmpty() && text[0] == '{') {
      long k = 0;
      char* end = nullptr;
      k = std::strtol(token, &end, 0);
      if (!end || *end) return 1;
      groupCount = k;
      seen = 0;
      inGroup = true;
      text = CString(text.Mid(1));
      continue;
    }
    Split s;
    if (int r = s.Div(token)) return r;
    int type = 0;
    if (int r = CKadelRulUtil::GetArgType(this, s.name, s.number, s.member, s.memberNumber, s.value, s.str,
                                          s.refKind, 1, type))
      return r;
    if (inGroup) {
      if (type != ARGTYPE_EVNT || ++seen > groupCount) return 1;
    } else if (j < count) {
      if ((type & masks[j]) != type) return 1;
      ++j;
    } else {
      // Surplus arguments have no mask but still count, so the final comparison fails.
      ++j;
    }
  }
  // A group left open fails even when the number of arguments is right.
  if (inGroup) return 1;
  return j == count ? 0 : 1;
}

int CKadelRulSet::MakeExpFunc(CExString& rest, CExString& kind, int number) {
  CExString text = rest, name;
  CKadelRulDataVal* cond = nullptr;
  int searched = 1, mstr = 0;
  if (int r = ExpHead(text, kArgs, name, &cond, &searched, &mstr)) return r;
  if (name.IsEmpty()) return 0;
  int count = 0, masks[CKadelExpUtil::kMaxArgs] = {};
  if (int r = CKadelExpUtil::GetArgmentInfo(name, &count, masks)) return r;
  // Call numbers are unique within the set; a second "#exp" with the same number fails here, as
  // the first pass stores no calls.
  if (number < 0 || m_exps.At(number)) return 1;
  auto* list = new CKadelRulElmList;
  // The list still belongs to this function; once SetRulElmList has been called below, the call
  // frees it.
  if (int r = MakeExpArgument(text, list)) {
    CKadelRulElm::ClearList(list);
    delete list;
    return r;
  }
  auto* call = new CKadelRulExpEvnt(this, static_cast<unsigned long>(number));
  call->SetExpEvntName(name);
  call->SetRulElmList(list);
  // The condition points at a variable in m_vals and is not owned by the call.
  call->SetRulDataVal(cond);
  call->SetSearched(searched);
  call->SetMstr(mstr);
  if (!SetRulExpEvnt(call)) {
    delete call;
    return 1;
  }
  m_expList.AddTail(call);
  return 0;
}

// Follows the same path through the text as CheckExpArgument and builds the elements. group points
// at the open group and is null outside one. The caller frees what was added before a failure.
int CKadelRulSet::MakeExpArgument(CExString& rest, CKadelRulElmList* list) {
  if (!list) return 1;
  CExString text = rest;
  CKadelRulElm* group = nullptr;
  while (!text.IsEmpty()) {
    SkipTo(text);
    if (text.IsEmpty()) break;
    if (group && text[0] == '}') {
      group = nullptr;
      text = CString(text.Mid(1));
      continue;
    }
    const int plus = CheckSign(text, kArith);
    CExString token = NextMulti(text, "(){},:");
    if (token.IsEmpty()) {
      if (!text.IsEmpty() && text[0] == '{') return 1;
      continue;
    }
    if (!group && !text.IsEmpty() && text[0] == '{') {
      char* end = nullptr;
      // Only the form of the number is tested; the group's real count is that of the elements
      // added to it, which GetArgument writes out.
      std::strtol(token, &end, 0);
      if (!end || *end) return 1;
      group = new CKadelRulElm;
      group->NewRulElmList();
      list->AddTail(group);
      text = CString(text.Mid(1));
      continue;
    }
    Split s;
    if (int r = s.Div(token)) return r;
    auto* elm = new CKadelRulElm;
    elm->SetPlus(plus);
    bool ok = false;
    bool isEvent = false;
    if (s.refKind == REFKIND_READ && s.member.IsEmpty() &&
        (s.name == "val" || s.name == "str" || s.name == "ary" || s.name == "vary")) {
      CKadelRulData* v = Variable(s.name, s.number);
      ok = v != nullptr;
      elm->SetRulData(v);
      // Marks the variable as an input, which GetArgument only reads. An output, set further
      // below, first receives the count of the array before it.
      if (s.name == "vary") elm->SetDataType(RULELM_VARY_IN);
    } else if (s.refKind == REFKIND_READ && s.IsEvnt()) {
      const int t = CKadelRulUtil::MemberType(s.member);
      ok = t >= 0;
      isEvent = IsRelation(t);
      elm->SetRulData(EvntRef(s.name, s.number));
      // A negative type has already made ok false; the 0 only keeps it out of the cast.
      elm->SetDataType(static_cast<unsigned char>(t < 0 ? 0 : t));
      if (t == RULELM_PROB || t == RULELM_CRE) elm->SetData(s.memberNumber);
    } else if (s.refKind == REFKIND_WRITE && s.name == "vary" && s.member.IsEmpty()) {
      CKadelRulDataVAry* v = m_varys.At(s.number);
      ok = v != nullptr;
      elm->SetRulData(v);
      elm->SetDataType(RULELM_VARY_OUT);
    } else if (s.refKind == REFKIND_PLAIN && s.name.IsEmpty() && s.member.IsEmpty()) {
      ok = true;
      if (s.str.IsEmpty()) elm->SetData(s.value);
      else elm->SetStrData(s.str);
    }
    // Event relations are allowed inside a group only, and nothing else is allowed there.
    if (ok && group && !isEvent) ok = false;
    if (ok && !group && isEvent) ok = false;
    if (!ok) {
      delete elm;
      return 1;
    }
    (group ? group->RulElmList() : list)->AddTail(elm);
  }
  return 0;
}
