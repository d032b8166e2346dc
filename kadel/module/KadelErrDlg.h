// CKadelErrDlg: the engine's error window (dialog 30060): the title, content, class, member and
// detail lines of the message, an icon by the message-box type, and a check box with which the
// user asks not to see the window again.
#pragma once

#include "kadel/shell/KadelErr.h"
#include "platform/afx/ui/Dialog.h"

class CKadelErrDlg : public CDialog, public CKadelErrWindow {
 public:
  static constexpr UINT IDD = 30060;
  static constexpr UINT kTitle = 30061, kContent = 30062, kMember = 30063, kDetail = 30064, kIcon = 30065,
                        kNoMore = 30066, kClass = 30067;

  CKadelErrDlg();
  CKadelErrDlg(unsigned int type, CString text, int disp);

  virtual void Init() {}
  virtual unsigned int GetType() const { return m_type; }
  virtual void SetType(unsigned int type);
  int GetDisp() override { return m_disp; }
  virtual void SetDisp(int disp);
  virtual void GetAllMsg(CString* out) const;
  virtual CString GetAllMsg() const { return m_text; }
  virtual void SetAllMsg(CString text);
  virtual void Get(unsigned int* type, CString* text, int* disp) const;
  void Set(unsigned int type, CString text, int disp) override;
  virtual void ResetChkDisp();
  virtual void ResetIcnType();
  virtual void SeparateAllMsg();
  // Shows nothing (IDOK) while the user has asked not to see it.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnNoMore();
  DECLARE_MESSAGE_MAP()

 private:
  CString m_text;
  unsigned int m_type = 48;
  int m_disp = 1;
};
