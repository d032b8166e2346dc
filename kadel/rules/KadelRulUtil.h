// CKadelRulUtil: rule text before and during compiling: include lines are expanded, the text is
// cut into init sections and subroutines, and each argument token is split into its parts and
// typed. Results: 0 success, non-zero failure unless a comment says otherwise.
#pragma once

#include "kadel/loader/ExString.h"
#include "kadel/rules/KadelRulArg.h"
#include "kadel/rules/KadelRulElm.h"

class CKadelRulSet;

class CKadelRulUtil {
 public:
  // The separators of arithmetic and of argument lists.
  static constexpr const char* kArith = ":+-*/,(){}";
  static constexpr const char* kArgs = ":,(){}";

  // Takes the next token off the front of `rest` (which keeps what follows).
  static CExString NextToken(CExString& rest, const char* separators);
  // Replaces every include line by the expanded lines of its file; a file that is already being
  // expanded further up (a cycle, itself included) fails. errLine holds the failing line.
  static int Expand(CStringList& in, CString fileName, CStringList& out, CString& errLine);
  // Moves the next init section from text to out; always 0.
  static int GetRulInit(CStringList& text, CStringList& out, CString& errLine);
  static int GetRulInit(CStringList& text, int n, CStringList& out, CString& errLine);
  // Moves every subroutine section; always 0.
  static int GetRulSub(CStringList& text, CStringList& out, CString& errLine);
  static void ClearRulElmList(CKadelRulElmList* list) { CKadelRulElm::ClearList(list); }
  static CKadelRulElm* GetRulElm(CKadelRulElmList* list, int index);
  // 1 when trailing digits of a member were cut off into memberNumber.
  static int GetMemberNum(CExString& token, int& memberNumber);
  static int DivParam(CExString& token, CExString& name, int& number, CExString& member, int& memberNumber,
                      double& value, CExString& stringValue, int& refKind);
  // DivParam for an argument: a variable named without its underscore reads that variable.
  static int DivArg(CExString& token, CExString& name, int& number, CExString& member, int& memberNumber,
                    double& value, CExString& stringValue, int& refKind);
  // type: the argument-type bit of the form (0 when none); 1 only when create is set and an
  // output variable is declared a second time.
  static int GetArgType(CKadelRulSet* set, CExString& name, int number, CExString& member, int memberNumber,
                        double value, CExString& stringValue, int refKind, int create, int& type);
  // The data type of an event member ("" 1, "Next" 2, ..., "Cre" 32); -1 for other members.
  static int MemberType(const CString& member);

 private:
  static int ExpandInto(CStringList& in, CString fileName, CStringList& out, CString& errLine,
                        CStringList& open);
};
