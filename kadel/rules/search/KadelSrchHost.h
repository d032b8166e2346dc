// What the search functions need of the rule interpreter, as one interface that the
// interpreter implements and installs. The rule set, argument element and rule variable are the
// interpreter's own classes; the search functions only hold pointers to them and reach them
// through this interface, so this folder builds and is tested without the interpreter.
#pragma once

#include "interfaces/MPHost.h"
#include "kadel/work/KadelWrk.h"
#include "platform/afx/List.h"

class CKadelRul;
class CKadelRulData;
class CKadelRulElm;
class CKadelRulSet;

class CKadelSrchHost {
 public:
  // The fields of an argument element: the linked rule variable (null for a literal), the
  // data type (0 plain; 1 to 5 event, Next, Pre, WrkNext, WrkPre; 11 Time, 12 Dur, 13 Key,
  // 14 Velo, 21 Gen, 22 Fng, 23 Pos, 24 Cho, 31 ProbN, 32 CreN), the sign byte, the plus flag
  // (0 for a leading "-"), the number (a literal's value or the N of ProbN and CreN), the
  // text of a string literal and whether the element has sub-elements.
  struct Elm {
    CKadelRulData* data = nullptr;
    BYTE type = 0;
    BYTE sign = 0;
    BYTE plus = 1;
    double number = 0.0;
    CString text;
    bool hasSub = false;
  };

  virtual ~CKadelSrchHost() = default;

  // ---- rule set ----
  virtual CKadelWrk* GetWrk(CKadelRulSet* set) = 0;
  virtual int GetSetNo(CKadelRulSet* set) = 0;
  // The note the set runs for, without error marking; null when none.
  virtual CKadelWrkEvnt* GetCurrentNote(CKadelRulSet* set) = 0;
  // The host's song the rules run over (its conductor track); null when there is none.
  virtual IMPEventList* GetEventList(CKadelRulSet* set) = 0;
  // Global value n of the set's rule (0 when never written); 1 when the set has no rule.
  virtual int GetGlobal(CKadelRulSet* set, DWORD n, double* value) = 0;
  virtual int SetGlobal(CKadelRulSet* set, DWORD n, double value) = 0;
  // The time range of the current processing run in work ticks; 1 when there is none.
  virtual int GetProcArea(CKadelRulSet* set, int64_t* start, int64_t* end) = 0;
  // The loaded rules of the set, which keep the array of events shared by all their sets;
  // null when the set has none.
  virtual CKadelRul* GetRul(CKadelRulSet* set) {
    (void)set;
    return nullptr;
  }
  // Replaces the set's error text.
  virtual void SetErrInfo(CKadelRulSet* set, CString text) = 0;
  virtual void SetBreak(CKadelRulSet* set) = 0;
  // Runs subroutine `subNo` for the set's current note: the inputs go to its "#in" parameters
  // in order, the "#out" parameters come back into the outputs; the first failing hand-over's
  // code, else 0 (also when there is no such subroutine).
  virtual int CallSub(CKadelRulSet* set, int subNo, const CTypedPtrList<CPtrList, CKadelRulElm*>& in,
                      const CTypedPtrList<CPtrList, CKadelRulElm*>& out) = 0;

  // ---- argument elements (the search functions keep their own copies) ----
  virtual void GetElm(const CKadelRulElm* elm, Elm* out) = 0;
  virtual CKadelRulElm* CopyElm(const CKadelRulElm* elm) = 0;
  virtual void DeleteElm(CKadelRulElm* elm) = 0;

  // ---- rule variables ----
  // The run-time class name: "CKadelRulDataVal", "CKadelRulDataStr", "CKadelRulDataEvnt",
  // "CKadelRulDataAry", "CKadelRulDataVAry", "CKadelRulDataSrchd", ...
  virtual CString GetClassName(CKadelRulData* data) = 0;
  // The number in the variable's name ("_val3" is 3).
  virtual int GetDataNo(CKadelRulData* data) = 0;
  // false when the value cannot be read (its evaluation ran past its bound).
  virtual bool GetVal(CKadelRulData* data, double* out) = 0;
  virtual void SetVal(CKadelRulData* data, double value) = 0;
  virtual CString GetStr(CKadelRulData* data) = 0;
  virtual void SetStr(CKadelRulData* data, CString text) = 0;
  // An event variable's note in a relation (1 itself, 2 next and 3 previous in block order,
  // 4 next and 5 previous in work order), resolved with error marking: when none is found the
  // current note's error flag for the set is raised. Null when none.
  virtual CKadelWrkEvnt* ResolveEvnt(CKadelRulData* data, BYTE relation) = 0;
  // An array variable's events: those of its entries that resolve, in index order (1 when the
  // variable is no array).
  virtual int GetAryEvnts(CKadelRulData* data, CKadelEvntList* out) {
    (void)data;
    (void)out;
    return 1;
  }
  // Empties an array variable and stores the events at its entries 0, 1, ...
  virtual int SetAryEvnts(CKadelRulData* data, const CKadelEvntList& events) {
    (void)data;
    (void)events;
    return 1;
  }
  // Makes an event variable refer to the note (none for null or an event that is no note).
  virtual void SetEvnt(CKadelRulData* data, CKadelWrkEvnt* note) = 0;

  // The interpreter installs its implementation once; null until then.
  static void Install(CKadelSrchHost* host);
  static CKadelSrchHost* Get();
};
