// The engine's error list: operations return 0 or 1 and leave a record of what went wrong in
// one module-wide list (CKadelErr, static), each record a CKadelErrMsg. Kinds 1 and 5 are texts
// for the user, kinds above 2 count as errors. The list window lives in the module; the engine
// reaches it through CKadelErrWindow so that it stays free of the window layer.
#pragma once

#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/win32/Types.h"

class CKadelErrMsg : public CObject {
 public:
  CKadelErrMsg() = default;
  void Set(CString content, CString className, CString memberName, CString detail);
  void Set(unsigned char kind, CString content, CString className, CString memberName, CString detail);
  void Get(CString& content, CString& className, CString& memberName, CString& detail) const;
  void Get(unsigned char& kind, CString& content, CString& className, CString& memberName, CString& detail) const;
  // CR, "内容 : " content, CR, "ｸﾗｽ名 : " class, CR, "ﾒﾝﾊﾞ関数名 : " member, CR, "詳細情報 : " detail, CR.
  void Get(CString& text) const;
  void Clear();
  unsigned char GetKind() const { return m_kind; }
  void SetKind(unsigned char kind) { m_kind = kind; }

 private:
  unsigned char m_kind = 0;
  CString m_content, m_className, m_memberName, m_detail;
};

// What the error list needs of its window (dialog 30060 in the module).
class CKadelErrWindow {
 public:
  virtual ~CKadelErrWindow() = default;
  virtual void Set(unsigned int type, CString text, int disp) = 0;
  virtual INT_PTR DoModal() = 0;
  virtual int GetDisp() = 0;
};

class CKadelErr {
 public:
  // The module installs the maker of its window; without one no window is shown.
  using WindowFactory = CKadelErrWindow* (*)();
  static void SetWindowFactory(WindowFactory factory);

  // Each facade attaches while it lives; the list and window go with the last one, so one
  // facade's end never pulls the list from under another.
  static void Attach();
  static void Detach();

  static void Clear();
  static void Delete();
  static void Set(CString content, CString className, CString memberName, CString detail);
  static void Set(unsigned char kind, CString content, CString className, CString memberName, CString detail);
  static int IsError();
  static void Get(CString& content, CString& className, CString& memberName, CString& detail);
  static void Get(unsigned char& kind, CString& content, CString& className, CString& memberName, CString& detail);
  static void Get(CString& text);
  static int GetMsgStrList(CStringList& list);
  static void DoModalErrDlg(CString text, unsigned int type);
  static int IsDispErrDlg();
  static void DispErrDlg(int on);

 protected:
  static void DeleteErrDlg();
  static void ClearMsgList();
  static void DeleteMsgList();
};
