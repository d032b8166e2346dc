// The base of every expression event, as far as the work data needs it: the error kind and the
// message hook the editing toolkit reports to. The expression kinds derive from it.
#pragma once

#include "platform/afx/Object.h"
#include "platform/afx/String.h"

class CKadelExpEvnt : public CObject {
 public:
  CKadelExpEvnt() = default;
  // 0 = none set; the toolkit reports only while it is 0.
  virtual BYTE GetErrKind() const { return m_errKind; }
  virtual void SetErrKind(BYTE kind) { m_errKind = kind; }
  // Accepts the texts and shows or records nothing.
  virtual void DispErrMsg(CString title, CString content, CString member, CString detail) {}

 private:
  BYTE m_errKind = 0;
};
