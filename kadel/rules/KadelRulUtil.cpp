/*
 * Breaks rule text down in steps, from files to sections to single arguments. Expand puts the
 * contents of included files in place of the include lines, while GetRulInit and GetRulSub move
 * their sections out of the list, so whoever reads the list next no longer sees them. DivParam
 * splits one token into name, number, member, value or string, DivArg adds the looser spelling
 * allowed for arguments, and GetArgType turns the split into a type code. Nothing is remembered
 * between calls, and errLine holds the line last looked at, for the caller's message.
 */
#include "kadel/rules/KadelRulUtil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kadel/rules/KadelRulSet.h"
#include "kadel/shell/KadelUtil.h"

namespace {
const char kInclude[] = "#include";

CString FirstToken(const CString& line) {
  CString rest;
  return CExString(line).GetToken(&rest, CKadelRulUtil::kArith);
}

bool Contains(const CStringList& list, const CString& s) {
  for (POSITION p = list.GetHeadPosition(); p;)
    if (list.GetNext(p) == s) return true;
  return false;
}

// Reads a whole integer with C base prefixes (0x, 0); false when anything is left, it is
// negative or it does not fit an int (the numbers it gives are stored as ints).
bool WholeInt(const std::string& s, long* out) {
  if (s.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise be taken for a new one.
  errno = 0;
  char* end = nullptr;
  // Base 0 means a leading zero selects octal: "010" gives 8, and "08" is refused because reading
  // stops at the 8.
  const long v = std::strtol(s.c_str(), &end, 0);
  // The INT_MAX test matters where long is wider than int; there strtol itself reports no overflow
  // for such values.
  if (errno || !end || *end || v < 0 || v > INT_MAX) return false;
  *out = v;
  return true;
}

bool WholeReal(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (!end || *end) return false;
  *out = v;
  return true;
}
}  // namespace

// The token is taken off the front of rest, so repeated calls walk through the line.
CExString CKadelRulUtil::NextToken(CExString& rest, const char* separators) {
  CString r;
  CExString token = rest.GetToken(&r, separators);
  rest = r;
  return token;
}

int CKadelRulUtil::Expand(CStringList& in, CString fileName, CStringList& out, CString& errLine) {
  CStringList open;
  // The starting file opens the chain, so an include that leads back to it is refused.
  if (!fileName.IsEmpty()) open.AddTail(fileName);
  return ExpandInto(in, fileName, out, errLine, open);
}

int CKadelRulUtil::ExpandInto(CStringList& in, CString fileName, CStringList& out, CString& errLine,
                              CStringList& open) {
  for (POSITION p = in.GetHeadPosition(); p;) {
    const CString line = in.GetNext(p);
    // It is set before the line is examined and shared with the nested calls, so after a failure
    // it holds the innermost line that caused it.
    errLine = line;
    if (line.IsEmpty() || FirstToken(line) != kInclude) {
      out.AddTail(line);
      continue;
    }
    // The name runs to the next ":" only, so it may hold "/", "-" or ".".
    CString rest;
    CExString(line).GetToken(&rest, kArith);
    CString after;
    const CString name = CExString(rest).GetToken(&after, ":");
    if (name.IsEmpty()) return 1;
    const CString path = CKadelUtil::GetLibFullPath(name);
    // Only files on the current chain are refused, which is what stops endless recursion. Two
    // files may both include a third, because it leaves the chain once it has been read.
    if (path == fileName || Contains(open, path)) return 1;
    CStringList lines;
    if (CKadelUtil::LoadStrFile(path, lines)) return 1;
    // The nested result is collected separately, so a file that fails halfway adds none of its
    // lines to out.
    CStringList expanded;
    open.AddTail(path);
    const int rc = ExpandInto(lines, path, expanded, errLine, open);
    // The chain is restored before the result is tested, so it is correct on both paths.
    open.RemoveTail();
    if (rc) return rc;
    CKadelUtil::AddTailStr(expanded, out, 0);
  }
  return 0;
}

// Moves the first init section, whatever its number, from text to out. The next header stays
// behind, so a second call gets the following section: from "#init", a, "#init2", b the first call
// takes two lines and the next call the other two. Empty lines are left in text, and a text
// without such a section gives 0 with nothing added.
int CKadelRulUtil::GetRulInit(CStringList& text, CStringList& out, CString& errLine) {
  bool started = false;
  for (POSITION p = text.GetHeadPosition(); p;) {
    // GetNext moves p on before the line is handled, so removing the saved position does not upset
    // the loop.
    POSITION at = p;
    const CString line = text.GetNext(p);
    errLine = line;
    if (line.IsEmpty()) continue;
    const CString token = FirstToken(line);
    if (token.IsEmpty()) continue;
    if (token.Left(5) == "#init") {
      if (started) break;
      started = true;
    } else if (token == "#set" || token == "#sub") {
      // Another section ends the init section; before one started it is passed over, so that
      // an init section after a rule set is still found.
      if (started) break;
      continue;
    } else if (!started) {
      continue;
    }
    out.AddTail(line);
    text.RemoveAt(at);
  }
  return 0;
}

// Takes only the section with the given number; n of 0 or less means the plain "#init", and for 2
// the plain header serves as well.
int CKadelRulUtil::GetRulInit(CStringList& text, int n, CStringList& out, CString& errLine) {
  CString header = "#init";
  if (n > 0) {
    CString num;
    num.Format("%d", n);
    header += num;
  }
  bool started = false;
  for (POSITION p = text.GetHeadPosition(); p;) {
    POSITION at = p;
    const CString line = text.GetNext(p);
    errLine = line;
    if (line.IsEmpty()) continue;
    const CString token = FirstToken(line);
    if (token.IsEmpty()) continue;
    const bool isHeader = token == header || (n == 2 && token == "#init");
    if (isHeader) {
      // A second matching header inside the section is an error, so for n = 2 "#init2" followed
      // directly by "#init" gives 1. The lines moved up to that point are not put back.
      if (started) return 1;
      // The match has to be tried before the general "#init" test below, which would fit this
      // header too.
      started = true;
    } else if (token.Left(5) == "#init" || token == "#set" || token == "#sub") {
      if (started) break;
      continue;
    } else if (!started) {
      continue;
    }
    out.AddTail(line);
    text.RemoveAt(at);
  }
  return 0;
}

// Unlike the init versions, this gathers every subroutine section in the text, one after another,
// and does not stop at the first foreign header.
int CKadelRulUtil::GetRulSub(CStringList& text, CStringList& out, CString& errLine) {
  bool open = false;
  for (POSITION p = text.GetHeadPosition(); p;) {
    POSITION at = p;
    const CString line = text.GetNext(p);
    errLine = line;
    if (line.IsEmpty()) continue;
    const CString token = FirstToken(line);
    if (token.IsEmpty()) continue;
    // The comparison is exact on purpose of meaning: "#sub2" is a call statement and neither opens
    // nor closes a section.
    if (token == "#sub") open = true;
    else if (token.Left(5) == "#init" || token == "#set") open = false;
    if (!open) continue;
    out.AddTail(line);
    text.RemoveAt(at);
  }
  return 0;
}

// The index counts from 0, and the element returned still belongs to the list.
CKadelRulElm* CKadelRulUtil::GetRulElm(CKadelRulElmList* list, int index) {
  if (!list || index < 0 || index >= list->GetCount()) return nullptr;
  return list->GetAt(list->FindIndex(index));
}

// Cuts a trailing number off a member: "evnt1.Prob2" becomes "evnt1.Prob" with memberNumber 2 and
// a result of 1. In all other cases the result is 0 and the token is unchanged.
int CKadelRulUtil::GetMemberNum(CExString& token, int& memberNumber) {
  const std::string s = token.str();
  if (s.empty() || s.find('.', 1) == std::string::npos) return 0;
  double real = 0;
  // Real numbers have to be sorted out first, or "1.5" would be split into "1." and 5.
  if (WholeReal(s, &real)) {
    memberNumber = -1;
    return 0;
  }
  size_t start = s.size();
  while (start > 0 && s[start - 1] >= '0' && s[start - 1] <= '9') --start;
  if (start == s.size()) return 0;
  long v = 0;
  if (!WholeInt(s.substr(start), &v)) return 0;
  memberNumber = static_cast<int>(v);
  token = CString(s.substr(0, start).c_str());
  return 1;
}

// A result of 0 means the token had one of the accepted forms: a string, a number, or a name with
// optional prefix, number and member. The outputs are reset first, so those the form does not use
// hold empty text, -1 or 0.0.
int CKadelRulUtil::DivParam(CExString& token, CExString& name, int& number, CExString& member, int& memberNumber,
                            double& value, CExString& stringValue, int& refKind) {
  name = "";
  member = "";
  stringValue = "";
  number = -1;
  memberNumber = -1;
  value = 0.0;
  refKind = REFKIND_PLAIN;
  if (token.IsEmpty()) return 1;
  std::string s = token.str();
  // A slash makes the whole token a string, such as a path, before any other form is tried.
  if (s.find('/') != std::string::npos) {
    stringValue = token;
    return 0;
  }
  // "$1F" is hexadecimal and gives the value 31.
  if (s[0] == '$') {
    const std::string hex = s.substr(1);
    if (hex.empty()) return 1;
    char* end = nullptr;
    const unsigned long v = std::strtoul(hex.c_str(), &end, 16);
    if (!end || *end) return 1;
    value = static_cast<double>(v);
    return 0;
  }
  CExString t(token);
  // This works on a copy because it shortens its argument, and the caller's token must stay whole.
  GetMemberNum(t, memberNumber);
  s = t.str();
  // The numeric tail: digits, signs and at most one point that has something after it.
  size_t tail = s.size();
  bool point = false;
  // The scan runs from the end: "val12" leaves the head "val" and the tail "12", while "-1.5" is
  // used up entirely and is a plain number.
  while (tail > 0) {
    const char c = s[tail - 1];
    if ((c >= '0' && c <= '9') || c == '+' || c == '-') {
      --tail;
    } else if (c == '.' && !point && tail < s.size()) {
      point = true;
      --tail;
    } else {
      break;
    }
  }
  if (tail == 0) {
    double v = 0;
    // The scan accepts signs anywhere, so a token like "1-2" gets this far and is refused here.
    if (!WholeReal(s, &v)) return 1;
    value = v;
    return 0;
  }
  std::string head = s.substr(0, tail);
  std::string numeric = s.substr(tail);
  if (head.size() >= 2 && head.front() == '"' && head.back() == '"') {
    // The quotes stay part of the string.
    stringValue = CString(head.c_str());
    return 0;
  }
  std::string n;
  if (head[0] == '_') {
    n = head.substr(1);
    refKind = REFKIND_READ;
  } else if (head[0] == '&') {
    // "&" must be followed by "_", so "&_val3" is an output reference and "&val3" is refused.
    if (head.size() < 2 || head[1] != '_') return 1;
    n = head.substr(2);
    refKind = REFKIND_WRITE;
  } else {
    n = head;
  }
  if (!n.empty() && (n[0] == '_' || n[0] == '&')) return 1;
  const size_t dot = n.find('.', 1);
  if (dot != std::string::npos) {
    // "evnt1.Velo": the member runs from the point; the name's own digits are its number.
    std::string whole = n + numeric;
    const size_t d = whole.find('.', 1);
    member = CString(whole.substr(d + 1).c_str());
    std::string base = whole.substr(0, d);
    size_t digits = base.size();
    while (digits > 0 && base[digits - 1] >= '0' && base[digits - 1] <= '9') --digits;
    if (digits < base.size()) {
      long v = 0;
      if (!WholeInt(base.substr(digits), &v)) return 1;
      number = static_cast<int>(v);
    }
    name = CString(base.substr(0, digits).c_str());
  } else {
    name = CString(n.c_str());
    if (!numeric.empty()) {
      long v = 0;
      // A sign counts as part of the tail, so "val-3" arrives as -3 and is refused; a bare "val"
      // has no tail and keeps number -1.
      if (!WholeInt(numeric, &v)) return 1;
      number = static_cast<int>(v);
    }
  }
  if (name.IsEmpty() && number < 0) return 1;
  if (refKind == REFKIND_READ && (member == "Prob" || member == "Cre") && memberNumber < 0) return 1;
  return 0;
}

int CKadelRulUtil::DivArg(CExString& token, CExString& name, int& number, CExString& member, int& memberNumber,
                          double& value, CExString& stringValue, int& refKind) {
  if (int r = DivParam(token, name, number, member, memberNumber, value, stringValue, refKind)) return r;
  // An argument naming a variable without its underscore ("val5", "str1", "evnt2.Key") reads the
  // same variable.
  if (refKind == REFKIND_PLAIN) {
    const bool numbered = number >= 0 && (name == "val" || name == "str" || name == "ary" || name == "vary" || name == "evnt");
    if (numbered || (name == "thisEvnt" && number < 0)) refKind = REFKIND_READ;
  }
  // DivParam tests this only for references that already have the underscore. "evnt1.Prob" passed
  // it as a plain name and became a read just above, so the test is needed again.
  if (refKind == REFKIND_READ && (member == "Prob" || member == "Cre") && memberNumber < 0) return 1;
  return 0;
}

// The match is exact, an empty member stands for the event itself, and -1 means the name is
// unknown.
int CKadelRulUtil::MemberType(const CString& member) {
  static const struct {
    const char* name;
    int type;
  } kMembers[] = {
      {"", RULELM_EVNT},     {"Next", RULELM_NEXT}, {"Pre", RULELM_PRE}, {"WrkNext", RULELM_WRKNEXT},
      {"WrkPre", RULELM_WRKPRE}, {"Time", RULELM_TIME}, {"Dur", RULELM_DUR}, {"Key", RULELM_KEY},
      {"Velo", RULELM_VELO}, {"Gen", RULELM_GEN},   {"Fng", RULELM_FNG}, {"Pos", RULELM_POS},
      {"Cho", RULELM_CHO},   {"Prob", RULELM_PROB}, {"Cre", RULELM_CRE},
  };
  for (const auto& m : kMembers)
    if (member == m.name) return m.type;
  return -1;
}

// A type of 0 with a result of 0 means the argument fits no known kind. The result is 1 only when
// an output names a variable that already exists.
int CKadelRulUtil::GetArgType(CKadelRulSet* set, CExString& name, int number, CExString& member, int memberNumber,
                              double value, CExString& stringValue, int refKind, int create, int& type) {
  type = 0;
  if (refKind == REFKIND_PLAIN || !set) {
    if (name.IsEmpty() && member.IsEmpty()) type = stringValue.IsEmpty() ? ARGTYPE_NUM : ARGTYPE_STR;
    return 0;
  }
  if (refKind == REFKIND_READ) {
    if (member.IsEmpty()) {
      // Here the variable must already exist in the set, or type stays 0. Event references below
      // are typed by their member alone, without such a lookup.
      if (name == "val" && set->DataValAt(number)) type = ARGTYPE_VAL;
      else if (name == "str" && set->DataStrAt(number)) type = ARGTYPE_STRVAR;
      else if (name == "ary" && set->DataAryAt(number)) type = ARGTYPE_ARY;
      else if (name == "vary" && set->DataVAryAt(number)) type = ARGTYPE_VARY;
    }
    if (name == "thisEvnt" || name == "evnt") {
      const int t = MemberType(member);
      // The range tests rely on the order of the RULELM constants: those that lead to an event run
      // from RULELM_EVNT to RULELM_WRKPRE, and the other members start at RULELM_TIME.
      if (t >= RULELM_EVNT && t <= RULELM_WRKPRE) type = ARGTYPE_EVNT;
      else if (t >= RULELM_TIME) type = ARGTYPE_EVNT_MEMBER;
    }
    return 0;
  }
  if (refKind != REFKIND_WRITE || !member.IsEmpty() || number < 0) return 0;
  static const struct {
    const char* kind;
    int type;
  } kOutputs[] = {{"val", ARGTYPE_VAL_OUT},   {"evnt", ARGTYPE_EVNT_OUT}, {"str", ARGTYPE_STRVAR_OUT},
                  {"ary", ARGTYPE_ARY_OUT},   {"vary", ARGTYPE_VARY_OUT}};
  for (const auto& o : kOutputs) {
    if (name != o.kind) continue;
    type = o.type;
    // An output declares its variable, once per set.
    if (create) {
      // With create set, "&_val3" declares val3 the first time and gives 1 the second. With create
      // at 0 the same text is only typed.
      if (set->Variable(name, number)) return 1;
      set->Declare(name, static_cast<unsigned long>(number));
    }
    break;
  }
  return 0;
}
