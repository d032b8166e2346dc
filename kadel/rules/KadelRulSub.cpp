/*
 * Loads the lines of a numbered subroutine and runs it for the statements that call it. Loading
 * makes two passes over the same lines: the first (phase 1) checks each line and declares
 * parameters and variables, and the second (phase 0) binds and builds on what the first declared,
 * so the passes cannot be swapped. At run time Call looks the subroutine up by number, lends it
 * the caller's set number and current event, moves the arguments into the numbered inputs, runs it
 * and writes the numbered outputs back.
 */
#include "kadel/rules/KadelRulSub.h"

#include <vector>

#include "kadel/rules/KadelRul.h"
#include "kadel/rules/KadelRulUtil.h"
#include "kadel/rules/RulTexts.h"
#include "kadel/shell/KadelErr.h"

namespace rt = zep::kadel::rultext;

IMPLEMENT_DYNAMIC(CKadelRulSub, CKadelRulSet)
IMPLEMENT_DYNAMIC(CKadelSrchSubRoutine, CKadelSrchEvnt)

namespace {
}  // namespace

void CKadelRulSub::CopyFrom(const CKadelRulSub& src) {
  // The base part comes first because the parameters below are bound by looking variables up in
  // this object, not in src. If src binds input 1 to its val3, the copy's input 1 must point at
  // the copy's own val3, or running the copy would write into the source.
  CKadelRulSet::CopyFrom(src);
  m_subNo = src.m_subNo;
  // Parameters bind the copy's variables of the same kind and number.
  auto same = [this](const CKadelRulData* v) -> CKadelRulData* {
    static const char* const kKinds[][2] = {{"CKadelRulDataVal", "val"},   {"CKadelRulDataStr", "str"},
                                            {"CKadelRulDataEvnt", "evnt"}, {"CKadelRulDataAry", "ary"},
                                            {"CKadelRulDataVAry", "vary"}};
    if (!v) return nullptr;
    for (const auto& k : kKinds)
      if (v->GetClassName() == k[0]) return Variable(k[1], static_cast<long>(v->GetDataNo()));
    return nullptr;
  };
  // Reset deletes the parameters held so far and makes the table as large as the source's, so each
  // copied number finds a free slot.
  m_ins.Reset(src.m_ins.Size());
  src.m_ins.ForEach([&](CKadelRulDataIn* in) {
    auto* c = new CKadelRulDataIn(this, in->GetDataNo());
    c->SetData(same(in->Data()));
    m_ins.Set(c->GetDataNo(), c);
  });
  m_outs.Reset(src.m_outs.Size());
  src.m_outs.ForEach([&](CKadelRulDataOut* out) {
    auto* c = new CKadelRulDataOut(this, out->GetDataNo());
    c->SetData(same(out->Data()));
    m_outs.Set(c->GetDataNo(), c);
  });
}

void CKadelRulSub::DispLoadErrMsg(CString phase, CString line, int result) {
  if (!result) return;
  CString no;
  no.Format("%d", m_subNo);
  // The number is still -1 when the failing line comes before an accepted "#sub" header, and the
  // text for an undefined number is shown instead.
  const CString detail = CString(rt::kSubNoIs) + (m_subNo == -1 ? CString(rt::kUndefined) : no) + rt::kLineIs + line;
  DispErrMsg(rt::kLoadFailed, rt::kBadLine, phase, detail);
  CKadelErr::Set(rt::kBadLine, GetClassName(), phase, detail);
}

void CKadelRulSub::Clear() {
  CKadelRulSet::Clear();
  m_subNo = -1;
  m_ins.Reset();
  m_outs.Reset();
}

// This counts declared inputs, not the highest number: with "#in1" and "#in3" the result is 2, so
// it is no upper bound for DataInAt.
int CKadelRulSub::GetInCount() const {
  int n = 0;
  m_ins.ForEach([&n](CKadelRulDataIn*) { ++n; });
  return n;
}

int CKadelRulSub::GetOutCount() const {
  int n = 0;
  m_outs.ForEach([&n](CKadelRulDataOut*) { ++n; });
  return n;
}

int CKadelRulSub::LoadLine1(CExString& line) { return Line(line, 1); }
int CKadelRulSub::LoadLine2(CExString& line) { return Line(line, 0); }

// Zero means the line is accepted, anything else that it is refused. The work is done on a copy,
// so the caller still has the whole line for its error message.
int CKadelRulSub::Line(CExString& line, int phase) {
  if (line.IsEmpty()) return 1;
  CExString rest = line;
  CExString head = CKadelRulUtil::NextToken(rest, CKadelRulUtil::kArith);
  if (head.Left(1) == ";") return 0;
  if (head.Left(1) != "#") return 1;
  CExString keyword(head.Mid(1)), kind, member;
  int number = -1;
  // CheckHeader fills kind, member and number, and in the first pass also declares the parameter,
  // so it has to run before the dispatch below.
  if (int r = CheckHeader(keyword, rest, kind, member, number, phase)) return r;
  if (kind == "in") return phase ? CheckInParam(rest) : MakeInInfo(rest, kind, number);
  if (kind == "out") return phase ? CheckOutParam(rest) : MakeOutInfo(rest, kind, number);
  if (kind == "val") return phase ? CheckArithmetic(rest) : MakeArithmetic(rest, kind, number);
  if (kind == "str") return phase ? CheckStrParam(rest) : MakeStrInfo(rest, kind, number);
  if (kind == "evnt") return phase ? CheckEvntParam(rest) : MakeEvntInfo(rest, kind, number);
  if (kind == "func") {
    if (phase) return CheckSrchFunc(rest);
    return SrchEvntAt(number) ? 1 : MakeSrchFunc(rest, kind, number);
  }
  // The number tells the two uses of the word apart: "#sub2" is call statement 2, while a bare
  // "#sub" leaves number at -1 and is the section header. The header and the name line need
  // nothing beyond what CheckHeader did.
  if (kind == "sub" && number >= 0 && member.IsEmpty())
    return phase ? CheckSrchSubRoutine(rest, number) : MakeSrchSubRoutine(rest, kind, number);
  if (kind == "sub" || kind == "name") return 0;
  return 1;
}

int CKadelRulSub::CheckHeader(CExString& keyword, CExString& rest, CExString& kind, CExString& member, int& number,
                              int phase) {
  kind = "";
  member = "";
  number = -1;
  if (keyword == "set" || keyword == "exv" || keyword == "searched" || keyword == "prob") return 1;
  if (keyword == "sub") {
    kind = "sub";
    if (rest.IsEmpty()) return 1;
    const long n = std::strtol(CKadelRulUtil::NextToken(rest, CKadelRulUtil::kArith), nullptr, 10);
    // The number is taken once, in the first pass, and only if no other subroutine of the rule has
    // it. In the second pass the header is simply accepted.
    if (m_subNo == -1 && phase == 1) {
      if (!Rul() || Rul()->GetBySubNo(static_cast<int>(n))) return 1;
      m_subNo = static_cast<int>(n);
    }
    return 0;
  }
  if (keyword == "name") return CKadelRulSet::CheckHeader(keyword, rest, kind, member, number, phase);
  CExString name, str;
  int memberNumber, refKind;
  double value;
  if (int r = CKadelRulUtil::DivParam(keyword, name, number, member, memberNumber, value, str, refKind)) return r;
  kind = name;
  // A header names a thing to declare, so a member or a reference prefix, as in "#_in1", is
  // refused.
  if (!member.IsEmpty() || refKind != REFKIND_PLAIN) return 1;
  if ((name == "in" || name == "out") && number >= 0) {
    if (static_cast<unsigned long>(number) > kMaxDataNo) return 1;
    const bool exists = name == "in" ? DataInAt(number) != nullptr : DataOutAt(number) != nullptr;
    // The two passes ask for opposite things: the second needs the parameter to exist, the first
    // needs it to be new, so a repeated "#in1" fails there.
    if (phase == 0) return exists ? 0 : 1;
    if (exists) return 1;
    const auto n = static_cast<unsigned long>(number);
    // The table takes ownership only when it stores the object. The test for an existing parameter
    // above guarantees a free slot, so the new object always finds its owner.
    return (name == "in" ? SetDataIn(new CKadelRulDataIn(this, n)) : SetDataOut(new CKadelRulDataOut(this, n))) ? 0
                                                                                                             : 1;
  }
  if (name == "val" || name == "str" || name == "evnt" || name == "func" || name == "sub")
    return CKadelRulSet::CheckHeader(keyword, rest, kind, member, number, phase);
  return 1;
}

// On return *rc is 0 exactly when a variable is returned. The text is parsed from a copy, so rest
// stays as it was for the caller.
CKadelRulData* CKadelRulSub::ParamVariable(CExString& rest, bool create, bool check, int* rc) {
  *rc = 1;
  CExString text = rest;
  CExString token = CKadelRulUtil::NextToken(text, CKadelRulUtil::kArith);
  if (token.IsEmpty()) return nullptr;
  CExString name, member, str;
  int number, memberNumber, refKind;
  double value;
  if ((*rc = CKadelRulUtil::DivArg(token, name, number, member, memberNumber, value, str, refKind))) return nullptr;
  *rc = 1;
  // DivArg already treats "val3" like "_val3", so both pass here. An output reference such as
  // "&_val3" and a name without a number are refused.
  if (refKind != REFKIND_READ || number < 0) return nullptr;
  const bool known = name == "val" || name == "str" || name == "ary" || name == "evnt" || name == "vary";
  // Members are refused, except that an input may name a new event variable with one.
  if (!known || (!member.IsEmpty() && name != "evnt")) return nullptr;
  CKadelRulData* v = Variable(name, number);
  // In the first pass "evnt2.Key" is accepted only while evnt2 is undeclared. The second pass
  // finds evnt2 declared by the first, which is why it calls with check off.
  if (v && check && !member.IsEmpty()) return nullptr;
  if (!v && create && Declare(name, static_cast<unsigned long>(number))) v = Variable(name, number);
  if (v) *rc = 0;
  return v;
}

// An input may introduce its variable, whereas CheckOutParam passes create as false: an output has
// to name a variable that an earlier line declared.
int CKadelRulSub::CheckInParam(CExString& rest) {
  int rc = 1;
  ParamVariable(rest, true, true, &rc);
  return rc;
}

int CKadelRulSub::CheckOutParam(CExString& rest) {
  int rc = 1;
  ParamVariable(rest, false, true, &rc);
  return rc;
}

int CKadelRulSub::MakeInInfo(CExString& rest, CExString& kind, int number) {
  CKadelRulDataIn* in = kind == "in" && number >= 0 ? DataInAt(number) : nullptr;
  if (!in) return 1;
  int rc = 1;
  // Nothing is created in this pass; the variable must be there from the first one.
  CKadelRulData* v = ParamVariable(rest, false, false, &rc);
  if (!v) return 1;
  in->SetData(v);
  return 0;
}

int CKadelRulSub::MakeOutInfo(CExString& rest, CExString& kind, int number) {
  CKadelRulDataOut* out = kind == "out" && number >= 0 ? DataOutAt(number) : nullptr;
  if (!out) return 1;
  int rc = 1;
  CKadelRulData* v = ParamVariable(rest, false, false, &rc);
  if (!v) return 1;
  out->SetData(v);
  return 0;
}

// ---- the call statement ----

CKadelSrchSubRoutine::~CKadelSrchSubRoutine() {
  CKadelRulElm::ClearList(&m_in);
  CKadelRulElm::ClearList(&m_out);
}

void CKadelSrchSubRoutine::CopyFrom(const CKadelSrchSubRoutine& src) {
  m_subNo = src.m_subNo;
  CKadelRulElm::ClearList(&m_in);
  CKadelRulElm::ClearList(&m_out);
  CKadelRulElm::CopyList(&src.m_in, &m_in);
  CKadelRulElm::CopyList(&src.m_out, &m_out);
}

// The pointers are appended, inputs before outputs, and still belong to this statement.
void CKadelSrchSubRoutine::GetRulElmList(CKadelRulElmList& list) const {
  for (POSITION p = m_in.GetHeadPosition(); p;) list.AddTail(m_in.GetNext(p));
  for (POSITION p = m_out.GetHeadPosition(); p;) list.AddTail(m_out.GetNext(p));
}

int CKadelSrchSubRoutine::Search() {
  std::vector<CKadelRulElm*> in, out;
  for (POSITION p = m_in.GetHeadPosition(); p;) in.push_back(m_in.GetNext(p));
  for (POSITION p = m_out.GetHeadPosition(); p;) out.push_back(m_out.GetNext(p));
  return Call(GetRulSet(), m_subNo, in, out);
}

int CKadelSrchSubRoutine::Call(CKadelRulSet* set, int subNo, const std::vector<CKadelRulElm*>& in,
                               const std::vector<CKadelRulElm*>& out) {
  CKadelRul* rul = set ? set->Rul() : nullptr;
  // A call that cannot be resolved counts as nothing to do, not as an error. This covers a
  // statement whose number is still -1 as well as a number that no subroutine has, and the outputs
  // stay untouched.
  if (!rul || !set->Wrk() || subNo < 0) return 0;
  CKadelRulSub* sub = rul->GetBySubNo(subNo);
  if (!sub) return 0;
  // A subroutine that calls itself, directly or through others, runs only so deep.
  static thread_local int depth = 0;
  // The counter is shared by all subroutines on the thread. The test stands before the binding, so
  // a refused call does not disturb the set number, event or inputs of the run that is still
  // active.
  if (depth >= 64) return 1;
  sub->SetSetNo(set->GetSetNo());
  sub->SetWrkEvnt(set->CurWrkEvnt());
  // The arguments go to the parameters in order, an empty entry left out; an argument beyond the
  // subroutine's parameters is passed over.
  long k = 0;
  for (CKadelRulElm* elm : in) {
    if (!elm) continue;
    // Parameters are numbered from 1, and only non-null arguments count: a, null, b go to inputs 1
    // and 2. An undeclared number is still used up, so if input 2 is missing the third argument
    // goes to input 3.
    CKadelRulDataIn* param = sub->DataInAt(++k);
    if (!param) continue;
    if (int rc = param->SetData(elm)) return rc;
  }
  // Nothing may return between the two counter steps, or the thread would lose a level for good;
  // the early returns therefore lie outside them.
  ++depth;
  sub->Search();
  --depth;
  k = 0;
  for (CKadelRulElm* elm : out) {
    if (!elm) continue;
    CKadelRulDataOut* param = sub->DataOutAt(++k);
    if (!param) continue;
    // Outputs written before the failing one keep their new values.
    if (int rc = param->SetData(elm)) return rc;
  }
  return 0;
}
