// CKadelRulElm: one compiled operand or argument of a rule statement: the variable it reads or
// writes (or none for a constant or a group), what it reads of an event, the operator that
// follows it, its sign, a constant or string, and a parenthesised group or event group.
#pragma once

#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"

class CKadelRulData;
class CKadelRulElm;

using CKadelRulElmList = CTypedPtrList<CObList, CKadelRulElm*>;

enum : unsigned char {
  RULELM_VALUE = 0,
  RULELM_EVNT = 1,
  RULELM_NEXT = 2,
  RULELM_PRE = 3,
  RULELM_WRKNEXT = 4,
  RULELM_WRKPRE = 5,
  RULELM_TIME = 11,
  RULELM_DUR = 12,
  RULELM_KEY = 13,
  RULELM_VELO = 14,
  RULELM_GEN = 21,
  RULELM_FNG = 22,
  RULELM_POS = 23,
  RULELM_CHO = 24,
  RULELM_PROB = 31,
  RULELM_CRE = 32,
  RULELM_VARY_IN = 41,
  RULELM_VARY_OUT = 42,
};

// Operators that follow an operand.
enum : unsigned char { RULOP_NONE = 0, RULOP_PLUS = 1, RULOP_MINUS = 2, RULOP_TIMES = 3, RULOP_DIVIDE = 4 };

class CKadelRulElm : public CObject {
  DECLARE_DYNAMIC(CKadelRulElm)

 public:
  CKadelRulElm() = default;
  CKadelRulElm(const CKadelRulElm&) = delete;
  ~CKadelRulElm() override { DeleteRulElmList(); }
  void CopyFrom(const CKadelRulElm& src);

  virtual void Get(CKadelRulData** data, unsigned char* type, unsigned char* sign, int* plus, double* value,
                   CString* str, CKadelRulElmList** list) const;
  virtual int GetRulData(CKadelRulData** out) const;
  virtual CKadelRulData* RulData() const { return m_data; }
  virtual unsigned char GetDataType() const { return m_type; }
  virtual unsigned char GetSign() const { return m_sign; }
  virtual int GetPlus() const { return m_plus; }
  virtual double GetData() const { return m_value; }
  virtual CString GetStrData() const { return m_str; }
  virtual CKadelRulElmList* RulElmList() const { return m_list; }
  // The list is taken over.
  virtual void Set(CKadelRulData* data, unsigned char type, unsigned char sign, int plus, double value, CString str,
                   CKadelRulElmList* list);
  virtual void SetRulData(CKadelRulData* data) { m_data = data; }
  virtual void SetDataType(unsigned char type) { m_type = type; }
  virtual void SetSign(unsigned char sign) { m_sign = sign; }
  virtual void SetPlus(int plus) { m_plus = plus; }
  virtual void SetData(double value) { m_value = value; }
  virtual void SetStrData(CString str) { m_str = str; }
  virtual void SetRulElmList(CKadelRulElmList* list);
  virtual void GetClassName(CString* name) const { *name = GetClassName(); }
  virtual CString GetClassName() const { return GetRuntimeClass()->m_lpszClassName; }
  virtual void NewRulElmList();
  virtual void DeleteRulElmList();
  virtual void ClearRulElmList();
  virtual void CopyRulElmList(const CKadelRulElmList* src);

  // Deletes the elements of a list and empties it.
  static void ClearList(CKadelRulElmList* list);
  // Appends deep copies of the elements of src.
  static void CopyList(const CKadelRulElmList* src, CKadelRulElmList* dst);

 private:
  CKadelRulData* m_data = nullptr;
  unsigned char m_type = RULELM_VALUE;
  unsigned char m_sign = RULOP_NONE;
  int m_plus = 1;
  double m_value = 0.0;
  CString m_str;
  CKadelRulElmList* m_list = nullptr;
};
