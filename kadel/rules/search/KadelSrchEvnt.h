// CKadelSrchEvnt: the base of the rule language's built-in search functions. A function is
// made once per "#func" line with its rule set, its number and copies of its argument elements
// in rule-text order (inputs, then outputs); `Search` runs it for the set's current note. It
// reads every argument before it acts, names an unreadable argument in the set's error text
// (event arguments instead leave their failure on the note's error flag) and reports trouble
// only that way. CKadelSrchWrk (one output) and CKadelSrchVal (two inputs, one output) are the
// shapes that several families share.
#pragma once

#include <initializer_list>

#include "kadel/rules/search/KadelSrchHost.h"
#include "platform/afx/List.h"

using CKadelRulElmList = CTypedPtrList<CPtrList, CKadelRulElm*>;

namespace zep::kadel::srch {
// A rule number cut toward zero to 64 bits (NaN gives 0, out of range the nearest limit).
int64_t Trunc(double v);
// Its low 32 bits, signed and unsigned, and its low 8 bits.
int32_t Low32(double v);
uint32_t ULow32(double v);
uint8_t Low8(double v);
}  // namespace zep::kadel::srch

class CKadelSrchEvnt : public CObject {
 public:
  static constexpr int kMaxIn = 10;
  static constexpr int kMaxOut = 4;

  // `elements` are copied; a null element leaves that argument empty.
  CKadelSrchEvnt(CKadelRulSet* set, int no, int inNum = 0, int outNum = 0,
                 std::initializer_list<const CKadelRulElm*> elements = {});
  CKadelSrchEvnt(const CKadelSrchEvnt&) = delete;
  ~CKadelSrchEvnt() override;

  // ---- reading arguments (0 success, 1 failure) ----
  // An event argument: the variable's note or its neighbour by the element's data type.
  virtual int GetWrkEvnt(CKadelRulElm* elm, CKadelWrkEvnt** note);
  // The standard reading of an event argument (a failure leaves no flag on the current note).
  virtual int ReadWrkEvnt(CKadelRulElm* elm, CKadelWrkEvnt** note);
  virtual int GetRulDataVal(CKadelRulElm* elm, CKadelRulData** data);
  virtual int GetRulDataStr(CKadelRulElm* elm, CKadelRulData** data);
  virtual int GetRulDataEvnt(CKadelRulElm* elm, CKadelRulData** data);
  virtual int GetRulDataAry(CKadelRulElm* elm, CKadelRulData** data);
  virtual int GetRulDataVAry(CKadelRulElm* elm, CKadelRulData** data);
  virtual int GetData(CKadelRulElm* elm, CString* text);
  virtual int GetData(CKadelRulElm* elm, double* value);

  // ---- walking a block (0 found, 1 none) ----
  // First and last note of the note's block, whatever their string.
  virtual int GetFirstWrkEvnt(CKadelWrkEvnt* note, CKadelWrkEvnt** out);
  virtual int GetLastWrkEvnt(CKadelWrkEvnt* note, CKadelWrkEvnt** out);
  // First and last note of the note's block in the note's measure.
  virtual int GetFirstMeasWrkEvnt(CKadelWrkEvnt* note, CKadelWrkEvnt** out);
  virtual int GetLastMeasWrkEvnt(CKadelWrkEvnt* note, CKadelWrkEvnt** out);
  // In the current note's block: the measure holding a time, or its window shifted earlier by
  // an offset.
  virtual int GetFirstMeasWrkEvnt(int64_t time, CKadelWrkEvnt** out);
  virtual int GetLastMeasWrkEvnt(int64_t time, CKadelWrkEvnt** out);
  virtual int GetFirstMeasWrkEvnt(int64_t time, int64_t offset, CKadelWrkEvnt** out);
  virtual int GetLastMeasWrkEvnt(int64_t time, int64_t offset, CKadelWrkEvnt** out);

  // ---- elements ----
  virtual void GetInRulElmList(CKadelRulElmList& list) const;
  virtual void GetOutRulElmList(CKadelRulElmList& list) const;
  // Empties the list, then the inputs and outputs in order (the constructor's order).
  virtual void GetRulElmList(CKadelRulElmList& list) const;
  virtual CKadelRulElm* GetInElm(int k) const { return k >= 1 && k <= m_inNum ? m_elm[k - 1] : nullptr; }
  virtual CKadelRulElm* GetOutElm(int k) const { return k >= 1 && k <= m_outNum ? m_elm[m_inNum + k - 1] : nullptr; }

  // ---- identity ----
  virtual void GetClassNameA(CString& out) const { out = GetClassNameA(); }
  virtual CString GetClassNameA() const { return "CKadelSrchEvnt"; }
  virtual int GetRulSet(CKadelRulSet** out) const {
    if (out) *out = m_set;
    return 1;
  }
  virtual CKadelRulSet* GetRulSet() const { return m_set; }
  virtual int GetEvntNo() const { return m_no; }
  virtual int GetInNum() const { return m_inNum; }
  virtual int GetOutNum() const { return m_outNum; }
  virtual void SetRulSet(CKadelRulSet* set) { m_set = set; }
  virtual void SetEvntNo(int no) { m_no = no; }

  // ---- error text and note flags ----
  // The current note's error flag for this set when the element is an event variable, else 0.
  virtual int GetErrInfo(CKadelRulElm* elm);
  virtual void SetErrInfo(CKadelRulElm* elm, int flag);
  // Names the argument in the set's error text ("val12", a literal's value or text).
  virtual void SetErrInfo(CKadelRulElm* elm);
  virtual void SetErrInfo(CString text);
  virtual void SetErrInfo(CKadelWrkEvnt* note);
  virtual void SetErrInfo();

  virtual int Search() { return 0; }

  // Input k read as a number and named when unreadable; true when read.
  bool ReadIn(int k, double* value);
  // Writes output k, a value or a text; false (and the output named) when it is not a
  // variable of that kind.
  bool WriteVal(int k, double value);
  bool WriteStr(int k, CString text);
  bool WriteEvnt(int k, CKadelWrkEvnt* note);
  // Output k checked before the work: the variable when it is of that kind, else null with
  // the output named and *ok cleared.
  CKadelRulData* OutVal(int k, bool* ok);
  CKadelRulData* OutStr(int k, bool* ok);
  CKadelRulData* OutEvnt(int k, bool* ok);

 protected:
  CKadelSrchHost* Host() const { return CKadelSrchHost::Get(); }
  CKadelWrk* GetWrk() const;
  CKadelWrkEvnt* GetCurrentNote() const;
  bool IsKind(CKadelRulElm* elm, const char* kind, CKadelRulData** data);

 private:
  CKadelRulSet* m_set;
  int m_no;
  int m_inNum;
  int m_outNum;
  CKadelRulElm* m_elm[kMaxIn + kMaxOut] = {};
};

class CKadelSrchWrk : public CKadelSrchEvnt {
 public:
  CKadelSrchWrk(CKadelRulSet* set, int no, const CKadelRulElm* o1 = nullptr) : CKadelSrchEvnt(set, no, 0, 1, {o1}) {}
  CString GetClassNameA() const override { return "CKadelSrchWrk"; }
};

class CKadelSrchVal : public CKadelSrchEvnt {
 public:
  CKadelSrchVal(CKadelRulSet* set, int no, const CKadelRulElm* i1 = nullptr, const CKadelRulElm* i2 = nullptr,
                const CKadelRulElm* o1 = nullptr)
      : CKadelSrchEvnt(set, no, 2, 1, {i1, i2, o1}) {}
  CString GetClassNameA() const override { return "CKadelSrchVal"; }

 protected:
  CKadelSrchVal(CKadelRulSet* set, int no, int inNum, int outNum, std::initializer_list<const CKadelRulElm*> e)
      : CKadelSrchEvnt(set, no, inNum, outNum, e) {}
};
