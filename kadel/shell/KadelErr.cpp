/*
 * Keeps the engine's messages, oldest first, in one heap list inside a single static state,
 * together with the optional window and a count of attached users. `Attach` and `Clear` make the
 * list and `Set` appends to it; the `Get` calls read the last record, while `IsError` and
 * `GetMsgStrList` walk the whole list. Without a list, records are dropped, so attaching comes
 * before the first `Set`.
 */
#include "kadel/shell/KadelErr.h"

namespace {

using MsgList = CTypedPtrList<CObList, CKadelErrMsg*>;

struct State {
  MsgList* list = nullptr;
  CKadelErrWindow* window = nullptr;
  int display = 1;
  int users = 0;
  CKadelErr::WindowFactory factory = nullptr;
};

State& S() {
  static State state;
  return state;
}

const CKadelErrMsg* Last() {
  MsgList* list = S().list;
  return list && !list->IsEmpty() ? list->GetTail() : nullptr;
}

}  // namespace

void CKadelErrMsg::Set(CString content, CString className, CString memberName, CString detail) {
  Set(3, content, className, memberName, detail);
}

void CKadelErrMsg::Set(unsigned char kind, CString content, CString className, CString memberName, CString detail) {
  m_content = content;
  m_className = className;
  m_memberName = memberName;
  m_detail = detail;
  m_kind = kind;
}

void CKadelErrMsg::Get(CString& content, CString& className, CString& memberName, CString& detail) const {
  content = m_content;
  className = m_className;
  memberName = m_memberName;
  detail = m_detail;
}

void CKadelErrMsg::Get(unsigned char& kind, CString& content, CString& className, CString& memberName,
                       CString& detail) const {
  kind = m_kind;
  Get(content, className, memberName, detail);
}

void CKadelErrMsg::Get(CString& text) const {
  // Starting from a CString makes every + a string concatenation; two plain literals could not be
  // added.
  text = CString("\r") + "\x93\xE0\x97\x65 : " + m_content + "\r" +      // 内容
         "\xB8\xD7\xBD\x96\xBC : " + m_className + "\r" +                 // ｸﾗｽ名
         "\xD2\xDD\xCA\xDE\x8A\xD6\x90\x94\x96\xBC : " + m_memberName + "\r" +  // ﾒﾝﾊﾞ関数名
         "\x8F\xDA\x8D\xD7\x8F\xEE\x95\xF1 : " + m_detail + "\r";          // 詳細情報
}

void CKadelErrMsg::Clear() { Set(0, CString(), CString(), CString(), CString()); }

void CKadelErr::SetWindowFactory(WindowFactory factory) { S().factory = factory; }

void CKadelErr::Attach() {
  // The first user, or a missing list, starts afresh. With two users the first `Detach` takes the
  // count from 2 to 1 and keeps the list; the second reaches 0 and deletes it.
  if (S().users++ == 0 || !S().list) Clear();
}

void CKadelErr::Detach() {
  if (S().users > 0 && --S().users == 0) Delete();
}

void CKadelErr::Clear() {
  Delete();
  S().display = 1;
  // The window is made only here, so a factory installed later takes effect at the next `Clear`.
  S().window = S().factory ? S().factory() : nullptr;
  S().list = new MsgList(10);
}

void CKadelErr::Delete() {
  DeleteErrDlg();
  DeleteMsgList();
}

void CKadelErr::Set(CString content, CString className, CString memberName, CString detail) {
  Set(3, content, className, memberName, detail);
}

void CKadelErr::Set(unsigned char kind, CString content, CString className, CString memberName, CString detail) {
  if (!S().list) return;
  auto* msg = new CKadelErrMsg;
  msg->Set(kind, content, className, memberName, detail);
  S().list->AddTail(msg);
}

// Kind 3, which the short `Set` uses, counts as an error; kind 2 does not.
int CKadelErr::IsError() {
  if (!S().list) return 0;
  for (POSITION p = S().list->GetHeadPosition(); p;)
    if (S().list->GetNext(p)->GetKind() > 2) return 1;
  return 0;
}

void CKadelErr::Get(CString& content, CString& className, CString& memberName, CString& detail) {
  // Without a record the outputs keep the caller's values.
  if (const CKadelErrMsg* m = Last()) m->Get(content, className, memberName, detail);
}

void CKadelErr::Get(unsigned char& kind, CString& content, CString& className, CString& memberName, CString& detail) {
  if (const CKadelErrMsg* m = Last()) m->Get(kind, content, className, memberName, detail);
}

void CKadelErr::Get(CString& text) {
  if (const CKadelErrMsg* m = Last()) m->Get(text);
}

int CKadelErr::GetMsgStrList(CStringList& list) {
  // Here 1 means failure and `list` keeps its old contents; a run without matching records gives 0
  // and an empty `list`.
  if (!S().list) return 1;
  list.RemoveAll();
  for (POSITION p = S().list->GetHeadPosition(); p;) {
    const CKadelErrMsg* m = S().list->GetNext(p);
    if (m->GetKind() == 1 || m->GetKind() == 5) {
      CString content, cls, member, detail;
      m->Get(content, cls, member, detail);
      list.AddTail(content);
    }
  }
  return 0;
}

void CKadelErr::DoModalErrDlg(CString text, unsigned int type) {
  CKadelErrWindow* w = S().window;
  if (!w) return;
  w->Set(type, text, S().display);
  w->DoModal();
  // The window's answer is handed to the next dialog, until `Clear` or `DispErrDlg` changes it.
  S().display = w->GetDisp();
}

int CKadelErr::IsDispErrDlg() { return S().display; }
void CKadelErr::DispErrDlg(int on) { S().display = on; }

void CKadelErr::DeleteErrDlg() {
  delete S().window;
  S().window = nullptr;
}

void CKadelErr::ClearMsgList() {
  if (!S().list) return;
  while (!S().list->IsEmpty()) delete S().list->RemoveHead();
}

void CKadelErr::DeleteMsgList() {
  // The list holds bare pointers, so the records go first.
  ClearMsgList();
  delete S().list;
  S().list = nullptr;
}
