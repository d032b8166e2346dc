// Debug expressions: a value a rule computed (a real, an integer, or a label with an integer)
// carried with a set of notes. They change nothing; they show in the expression text.
#pragma once

#include "kadel/expr/KadelExpEvnt.h"
#include "kadel/expr/KadelExpTargets.h"

class CKadelExpDebug : public CKadelExpEvnt {
  DECLARE_DYNAMIC(CKadelExpDebug)
  KADEL_EXP_TARGETS

 public:
  CKadelExpDebug(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets)
      : CKadelExpEvnt(owner, evntNo), m_targets(targets) {}
  virtual int GetWrkEvntList(CKadelEvntList** out) const {
    if (out) *out = m_targets.Get();
    return 1;
  }
  void CopyFrom(const CKadelExpDebug& other);
};

class CKadelExpDebug_d : public CKadelExpDebug {
  DECLARE_DYNAMIC(CKadelExpDebug_d)

 public:
  CKadelExpDebug_d(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, double value)
      : CKadelExpDebug(owner, evntNo, targets), m_value(value) {}
  virtual double GetValue() const { return m_value; }
  virtual void SetValue(double v) { m_value = v; }
  void CopyFrom(const CKadelExpDebug_d& other);

 private:
  double m_value;
};

class CKadelExpDebug_i : public CKadelExpDebug {
  DECLARE_DYNAMIC(CKadelExpDebug_i)

 public:
  CKadelExpDebug_i(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, LONG value)
      : CKadelExpDebug(owner, evntNo, targets), m_value(value) {}
  virtual LONG GetValue() const { return m_value; }
  virtual void SetValue(LONG v) { m_value = v; }
  void CopyFrom(const CKadelExpDebug_i& other);

 private:
  LONG m_value;
};

class CKadelExpDebug_i2 : public CKadelExpDebug {
  DECLARE_DYNAMIC(CKadelExpDebug_i2)

 public:
  CKadelExpDebug_i2(CKadelExpBlk* owner, unsigned long evntNo, CKadelEvntList* targets, const char* info, LONG value)
      : CKadelExpDebug(owner, evntNo, targets), m_info(info ? info : ""), m_value(value) {}
  virtual LONG GetValue() const { return m_value; }
  virtual CString GetInfo() const { return m_info; }
  virtual void SetValue(LONG v) { m_value = v; }
  virtual void SetInfo(const CString& info) { m_info = info; }
  virtual void SetInfo(const char* info) { m_info = info ? info : ""; }
  void CopyFrom(const CKadelExpDebug_i2& other);

 private:
  CString m_info;
  LONG m_value;
};
