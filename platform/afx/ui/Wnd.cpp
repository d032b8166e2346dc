// The members of CWnd: the window procedure, messages, relations, text, geometry, painting,
// scroll bars, timers, menus and the default handlers.
#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QGuiApplication>
#include <QWidget>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;

// ---------------------------------------------------------------- the window procedure

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // Default() takes its message from the current-message stack, so this message must be on top
  // while WindowProc runs. If the top entry already has the same window, message and parameters it
  // is reused, and only a call that pushed an entry pops one.
  const MSG* cur = CurrentMessage();
  bool push = !cur || cur->hwnd != hWnd || cur->message != nMsg || cur->wParam != wParam ||
              cur->lParam != lParam;
  if (push) PushCurrent(MSG{hWnd, nMsg, wParam, lParam, 0, {}});
  const WndRecord* rec = Find(hWnd);
  // Handlers run under the module state noted at the window's creation; the state object puts the
  // former one back on return. The record is not read after WindowProc, which may have destroyed
  // the window.
  AFX_MAINTAIN_STATE2 state(rec && rec->moduleState ? rec->moduleState : AfxGetSwitchedModuleState());
  LRESULT r = pWnd->WindowProc(nMsg, wParam, lParam);
  if (push) PopCurrent();
  return r;
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::CWnd() = default;
// These carry the special z-order handles in m_hWnd, so SetWindowPos can pass them on as it does a
// real window's handle.
const CWnd CWnd::wndTop(HWND_TOP), CWnd::wndBottom(HWND_BOTTOM), CWnd::wndTopMost(HWND_TOPMOST),
    CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd() {
  if (m_hWnd && Find(m_hWnd)) {
    WndRecord* rec = Find(m_hWnd);
    // An object whose window has since been attached to another object leaves that window alone.
    // Otherwise the link is cut before the destruction, because the derived parts of this object
    // are already gone and its handlers must not be called any more.
    if (rec->wnd == this) {
      // The object goes before its window: the window keeps working with a stand-in.
      rec->wnd = nullptr;
      ::DestroyWindow(m_hWnd);
    }
  }
  delete m_pClientDC;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  WndRecord* r = Find(hWnd);
  if (!r) return nullptr;
  if (!r->wnd) {
    // An object of the window's control class, so casts to that class reach a real one.
    r->wnd = NewObjectForClass(r->className);
    r->wnd->m_hWnd = hWnd;
    r->ownsWnd = true;
  }
  return r->wnd;
}
CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

CScrollBar* CWnd::ScrollBarFromHandle(LPARAM h) {
  return reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(h)));
}

HWND CWnd::GetSafeHwnd() const {
  // The volatile copy keeps the compiler from dropping the null test on the grounds that `this`
  // cannot be null.
  const void* volatile self = this;
  return self ? m_hWnd : nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CWnd::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT nID,
                  void* ctx) {
  // WS_CHILD is forced here, so nID is a control's id and never a menu.
  return CreateEx(0, cls, name, style | WS_CHILD, rect, parent, nID, ctx);
}

BOOL CWnd::CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent,
                    UINT nID, LPVOID lpParam) {
  // The rectangle becomes a corner and a size: {10, 20, 110, 70} is passed on as 10, 20, 100, 50.
  // The id travels in the menu parameter, as it does in the system's own call.
  return CreateEx(ex, cls, name, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, int x, int y, int cx, int cy,
                    HWND parent, HMENU idOrMenu, LPVOID lpParam) {
  // PreCreateWindow gets this by reference and may change its fields, so the code below reads cs
  // and not the arguments.
  CREATESTRUCT cs{lpParam, nullptr, idOrMenu, parent, cy, cx, y, x, static_cast<LONG>(style), name, cls, ex};
  if (!PreCreateWindow(cs)) {
    // Nothing was created, so no WM_NCDESTROY will come; objects that delete themselves in
    // PostNcDestroy get their chance here. The object may be gone after this call.
    PostNcDestroy();
    return FALSE;
  }
  // The same field holds a control id for a child and a menu handle for a top-level window.
  UINT id = (cs.style & WS_CHILD) ? static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu)) : 0;
  HWND h = CreateRecord(this, cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style),
                        cs.x, cs.y, cs.cx, cs.cy, cs.hwndParent, id, cs.lpCreateParams);
  if (!h) return FALSE;
  if (!(cs.style & WS_CHILD) && cs.hMenu) {
    // The menu is put on the record only after creation: a WM_CREATE handler does not find it with
    // GetMenu yet, and one that the handler sets is replaced here.
    if (WndRecord* r = Find(h)) r->menu = CMenu::FromHandle(cs.hMenu);
  }
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::Attach(HWND hWnd) {
  WndRecord* r = Find(hWnd);
  if (!r) return FALSE;
  if (r->wnd && r->ownsWnd && r->wnd != this) {
    r->wnd->m_hWnd = nullptr;
    delete r->wnd;
  }
  r->wnd = this;
  // The caller keeps ownership of this object; the record must not delete it when the window goes.
  r->ownsWnd = false;
  m_hWnd = hWnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (WndRecord* r = Find(h); r && r->wnd == this) r->wnd = nullptr;
  m_hWnd = nullptr;
  return h;
}

// The control keeps its widget and its class procedure. Messages now come to this object first,
// and what it leaves unhandled still reaches that procedure through DefWindowProc. FALSE when the
// parent has no such control.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND h = pParent ? ::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID)) : nullptr;
  return h ? Attach(h) : FALSE;
}

// ---------------------------------------------------------------- messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
  for (HWND c : Children(m_hWnd)) {
    // A handler called for an earlier child may have destroyed this one.
    if (!Find(c)) continue;
    ::SendMessage(c, message, wParam, lParam);
    if (bDeep)
      if (CWnd* w = FromHandle(c)) w->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

// The message map has the first say. Only when it takes nothing does the message go on to
// DefWindowProc, whose result then replaces r.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
  return r;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Commands and notifications leave through the virtual OnCommand and OnNotify, which find their
  // handlers by control id and code; other messages are looked up in the maps by number.
  if (message == WM_COMMAND) {
    BOOL r = OnCommand(wParam, lParam);
    if (pResult) *pResult = r ? 1 : 0;
    return r;
  }
  if (message == WM_NOTIFY) {
    LRESULT res = 0;
    BOOL r = OnNotify(wParam, lParam, &res);
    if (pResult) *pResult = res;
    return r;
  }
  AFX_MSGCALL call{message, wParam, lParam, 0, nullptr, 0};
  if (DispatchToMaps(message, 0, call)) {
    if (pResult) *pResult = call.result;
    return TRUE;
  }
  return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A control's own DrawItem draws it when its parent does not; menu items go to their menu.
  if (message == WM_DRAWITEM && lParam) {
    auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    // For a menu, hwndItem holds the menu's handle and not a window's, so it must not go to
    // CWnd::FromHandle.
    if (dis->CtlType == ODT_MENU) {
      if (CMenu* m = CMenu::FromHandle(reinterpret_cast<HMENU>(dis->hwndItem))) m->DrawItem(dis);
      return TRUE;
    }
    CWnd* c = CWnd::FromHandle(dis->hwndItem);
    LRESULT res = TRUE;
    // The parent got the message and left it, so the control is asked to draw itself. The test
    // against this avoids handing the message back to the window that is just handling it; FALSE
    // lets it fall through to DefaultProc.
    if (c && c != this && c->OnChildNotify(message, wParam, lParam, &res)) return res;
  }
  if (message == WM_MEASUREITEM && lParam) {
    // This structure names no window: the menu being measured has to be asked for, and a control
    // is found by its id among this window's children.
    auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
    if (mis->CtlType == ODT_MENU) {
      if (CMenu* m = MeasuringMenu()) m->MeasureItem(mis);
      return TRUE;
    }
    LRESULT res = TRUE;
    CWnd* c = GetDlgItem(static_cast<int>(mis->CtlID));
    if (c && c != this && c->OnChildNotify(message, wParam, lParam, &res)) return res;
  }
  // The record is looked up at the last moment, as the calls above may have destroyed the window;
  // then the result is 0.
  WndRecord* r = Find(m_hWnd);
  return r ? DefaultProc(r, message, wParam, lParam) : 0;
}

// Repeats the message on top of the stack with its original parameters. A handler that changes its
// arguments before calling the base version therefore does not change what the default processing
// sees.
LRESULT CWnd::Default() {
  const MSG* m = CurrentMessage();
  return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

const MSG* CWnd::GetCurrentMessage() { return CurrentMessage(); }

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low half is the id and the high half the code: 0x00010064 is id 100 with code 1.
  UINT nID = LOWORD(wParam);
  int nCode = HIWORD(wParam);
  HWND hCtl = reinterpret_cast<HWND>(lParam);
  // Menus (0) and accelerators (1) send no control: both are commands.
  if (!hCtl) nCode = CN_COMMAND;
  if (hCtl) {
    // Controls may handle their own notification first (message reflection).
    if (CWnd* ctl = Find(hCtl) ? FromHandle(hCtl) : nullptr) {
      LRESULT res = 0;
      // The control's own answer comes before the parent's handlers: TRUE ends the command here.
      // The test against this stops a window from reflecting a command to itself.
      if (ctl != this && ctl->OnChildNotify(WM_COMMAND, wParam, lParam, &res)) return TRUE;
    }
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMHDR*>(lParam);
  // The header is needed for both the sender and the code, so a notification without one counts as
  // unhandled.
  if (!nm) return FALSE;
  if (nm->hwndFrom && nm->hwndFrom != m_hWnd)
    if (CWnd* ctl = Find(nm->hwndFrom) ? FromHandle(nm->hwndFrom) : nullptr)
      if (ctl->OnChildNotify(WM_NOTIFY, 0, lParam, pResult)) return TRUE;
  AFX_NOTIFY n{pResult, nm};
  // Code and message number are packed together so that a notification is not taken for a command
  // code of equal value. Code -2 becomes 0x004EFFFE, as WM_NOTIFY is 0x004E, and the map entry has
  // to be compared in that form.
  return OnCmdMsg(static_cast<UINT>(nm->idFrom), static_cast<int>(MAKELONG(nm->code, WM_NOTIFY)), &n, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message to the window it is meant for, then to each parent in turn, until one takes
// it. The walk ends after hWndStop or the first window without WS_CHILD, so a dialog's owner does
// not see the dialog's keys.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    WndRecord* r = Find(h);
    if (!r) break;
    if (r->wnd && r->wnd->PreTranslateMessage(pMsg)) return TRUE;
    if (h == hWndStop || !(r->style & WS_CHILD)) break;
  }
  return FALSE;
}

// ---------------------------------------------------------------- relations

UINT CWnd::GetDlgCtrlID() const { return static_cast<UINT>(::GetDlgCtrlID(m_hWnd)); }
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWL_ID, nID)); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* pNewParent) {
  WndRecord* r = Find(m_hWnd);
  if (!r) return nullptr;
  CWnd* old = GetParent();
  WndRecord* p = pNewParent ? Find(pNewParent->GetSafeHwnd()) : nullptr;
  // A child moves to another parent in the record and in Qt. For a top-level window only the owner
  // changes, and its widget stays where it is.
  if (r->style & WS_CHILD) {
    SetRecordParent(r, p ? p->hwnd : nullptr);
    if (r->widget && p && p->widget) {
      // Qt hides a widget that is given a new parent, so its state is read before and restored
      // after. isVisibleTo answers for the widget itself even while its old parent is hidden.
      bool vis = r->widget->isVisibleTo(r->widget->parentWidget());
      r->widget->setParent(p->widget);
      if (vis) r->widget->show();
    }
  } else {
    r->owner = p ? p->hwnd : nullptr;
  }
  return old;
}
CWnd* CWnd::GetOwner() const {
  WndRecord* r = Find(m_hWnd);
  if (!r) return nullptr;
  // An owner set explicitly comes first; a child without one falls back to its parent, and a
  // top-level window without one has none.
  return FromHandle(r->owner ? r->owner : ((r->style & WS_CHILD) ? r->parent : nullptr));
}
void CWnd::SetOwner(CWnd* pOwner) {
  if (WndRecord* r = Find(m_hWnd)) r->owner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
}
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
CWnd* CWnd::GetTopLevelOwner() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOTOWNER)); }

// Goes depth first: a child's whole subtree is searched before the next sibling, so a match deep
// below the first child is found ahead of a direct second child.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL) const {
  for (HWND c : Children(m_hWnd)) {
    if (::GetDlgCtrlID(c) == nID) return FromHandle(c);
    if (CWnd* w = FromHandle(c)) if (CWnd* d = w->GetDescendantWindow(nID)) return d;
  }
  return nullptr;
}

BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::GetDesktopWindow() { return nullptr; }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::SetActiveWindow() {
  // Read before the change, since the caller is given the window that was active until now.
  CWnd* old = GetActiveWindow();
  ::SetForegroundWindow(m_hWnd);
  return old;
}
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

// ---------------------------------------------------------------- styles and text

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  WndRecord* r = Find(m_hWnd);
  if (!r) return FALSE;
  DWORD old = r->style;
  // Removal comes before addition, so a bit named in both ends up set.
  r->style = (old & ~dwRemove) | dwAdd;
  // Only these two bits act on the widget at once; the others are just recorded, to be read when
  // they are next needed. SW_SHOWNA shows the window without activating it.
  if ((old ^ r->style) & WS_VISIBLE) ShowWindow((r->style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
  if ((old ^ r->style) & WS_DISABLED && r->widget) r->widget->setEnabled(!(r->style & WS_DISABLED));
  // The fixed flags keep size, place, order and activation as they are, so the call carries out
  // only what nFlags adds.
  if (nFlags) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return old != r->style;
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT) {
  WndRecord* r = Find(m_hWnd);
  if (!r) return FALSE;
  DWORD old = r->exStyle;
  r->exStyle = (old & ~dwRemove) | dwAdd;
  return old != r->exStyle;
}

void CWnd::SetWindowText(LPCTSTR s) { ::SetWindowText(m_hWnd, s); }
int CWnd::GetWindowText(LPTSTR buf, int n) const { return ::GetWindowText(m_hWnd, buf, n); }
void CWnd::GetWindowText(CString& s) const {
  int n = GetWindowTextLength();
  // GetBuffer(n) leaves room for the terminator beyond n characters, hence n + 1 below.
  // ReleaseBuffer then sets the length from where the NUL stands.
  LPTSTR p = s.GetBuffer(n);
  ::GetWindowText(m_hWnd, p, n + 1);
  s.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw);
}
CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)));
}
void CWnd::SetDlgItemText(int nID, LPCTSTR s) { ::SetWindowText(::GetDlgItem(m_hWnd, nID), s); }
int CWnd::GetDlgItemText(int nID, CString& s) const {
  if (CWnd* w = GetDlgItem(nID)) { w->GetWindowText(s); return s.GetLength(); }
  s.Empty();
  return 0;
}
void CWnd::SetDlgItemInt(int nID, UINT v, BOOL bSigned) {
  char buf[32];
  // The same bits print differently: 0xFFFFFFFF is "-1" when signed and "4294967295" when not.
  if (bSigned) snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
  else snprintf(buf, sizeof buf, "%u", v);
  SetDlgItemText(nID, buf);
}
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  CString s;
  GetDlgItemText(nID, s);
  const char* p = s;
  while (*p == ' ') ++p;
  char* end = nullptr;
  // Parsed in 64 bits so that both 32-bit ranges can be checked afterwards. On overflow strtoll
  // returns its largest or smallest value, which those checks reject too.
  long long v = strtoll(p, &end, 10);
  bool ok = end != p && (bSigned || v >= 0);
  while (ok && *end == ' ') ++end;
  // Only spaces may follow the number: "12 " gives 12, while "12a" and an empty text fail.
  ok = ok && *end == 0;
  if (ok && bSigned && (v < INT32_MIN || v > INT32_MAX)) ok = false;
  if (ok && !bSigned && v > UINT32_MAX) ok = false;
  if (lpTrans) *lpTrans = ok ? TRUE : FALSE;
  // Failure returns 0, which lpTrans alone tells from a real zero. A signed -5 comes back as its
  // bit pattern and is read by casting to int.
  return ok ? static_cast<UINT>(v) : 0;
}
void CWnd::CheckDlgButton(int nID, UINT nCheck) {
  ::SendMessage(::GetDlgItem(m_hWnd, nID), BM_SETCHECK, nCheck, 0);
}
UINT CWnd::IsDlgButtonChecked(int nID) const {
  return static_cast<UINT>(::SendMessage(::GetDlgItem(m_hWnd, nID), BM_GETCHECK, 0, 0));
}
// The ids from first to last must be consecutive and belong to the one group, since each of them
// is set or cleared. A check value outside the range clears them all.
void CWnd::CheckRadioButton(int first, int last, int check) {
  for (int id = first; id <= last; ++id) CheckDlgButton(id, id == check ? 1 : 0);
}

// ---------------------------------------------------------------- state and geometry

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
// Asks the widget for its present state and not the style bits, which do not follow what the user
// does with the frame.
BOOL CWnd::IsIconic() const {
  WndRecord* r = Find(m_hWnd);
  return r && Outer(r) && Outer(r)->isMinimized();
}
BOOL CWnd::IsZoomed() const {
  WndRecord* r = Find(m_hWnd);
  return r && Outer(r) && Outer(r)->isMaximized();
}
void CWnd::MoveWindow(int x, int y, int w, int h, BOOL b) { ::MoveWindow(m_hWnd, x, y, w, h, b); }
void CWnd::MoveWindow(LPCRECT r, BOOL b) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, b); }
BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT f) {
  // A null object means the top of the order, as HWND_TOP does.
  return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : HWND_TOP, x, y, cx, cy, f);
}
void CWnd::GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
// A RECT is laid out as two points, left with top and right with bottom, so each pair can be
// converted as a POINT.
void CWnd::ClientToScreen(LPRECT r) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
void CWnd::ScreenToClient(LPRECT r) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}
// Goes by way of screen coordinates; with a null target the points stay there.
void CWnd::MapWindowPoints(CWnd* to, LPPOINT p, UINT n) const {
  for (UINT i = 0; i < n; ++i) {
    ClientToScreen(&p[i]);
    if (to) to->ScreenToClient(&p[i]);
  }
}
void CWnd::MapWindowPoints(CWnd* to, LPRECT r) const { MapWindowPoints(to, reinterpret_cast<LPPOINT>(r), 2); }

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  WndRecord* r = Find(m_hWnd);
  if (!r || !r->widget) return;
  CRect me;
  GetWindowRect(&me);
  CRect area;
  CWnd* owner = pAlternateOwner ? pAlternateOwner : GetOwner();
  // A hidden owner gives no useful place, so the window is then centred on the work area.
  const bool onOwner = owner && owner->IsWindowVisible();
  if (onOwner) owner->GetWindowRect(&area);
  // The work area of the screen under the owner's centre (the primary screen's otherwise).
  CRect work;
  QScreen* screen = onOwner ? QGuiApplication::screenAt(QPoint(area.CenterPoint().x, area.CenterPoint().y)) : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect g = screen->availableGeometry();
    // QRect's right() and bottom() are the last pixel inside, while CRect's are the first one
    // outside: left 0 and width 1920 give 1919, plus 1.
    work = CRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
  }
  if (!onOwner) area = work;
  // With an owner at 100 that is 400 wide and a window of 200, x is 100 + (400 - 200) / 2 = 200.
  // For a window wider than its owner the offset is negative.
  int x = area.left + (area.Width() - me.Width()) / 2;
  int y = area.top + (area.Height() - me.Height()) / 2;
  if (r->style & WS_CHILD) {
    CPoint p(x, y);
    // The position worked out so far is on the screen, and a child's is given in its parent's
    // client coordinates.
    GetParent()->ScreenToClient(&p);
    x = p.x;
    y = p.y;
  } else if (!work.IsRectEmpty()) {
    // A window centred on a small or half-hidden owner is kept inside the work area, its top
    // left corner first when it is larger than the area.
    x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - me.Width()));
    // With a work area from 0 to 1040 and a height of 300, y = 900 is pulled up to 740.
    y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - me.Height()));
  }
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* wp) const {
  WndRecord* r = Find(m_hWnd);
  if (!r || !Outer(r) || !wp) return FALSE;
  QWidget* o = Outer(r);
  wp->length = sizeof(WINDOWPLACEMENT);
  wp->flags = 0;
  wp->showCmd = o->isMaximized() ? SW_SHOWMAXIMIZED : o->isMinimized() ? SW_SHOWMINIMIZED
              : o->isVisible()   ? SW_SHOWNORMAL : SW_HIDE;
  wp->ptMinPosition = POINT{-1, -1};
  wp->ptMaxPosition = POINT{-1, -1};
  // The normal rectangle is the one to return to after maximising or minimising, and Qt keeps it
  // only for top-level widgets. A child reports its geometry inside the parent widget.
  QRect g = r->outer ? o->normalGeometry() : o->geometry();
  // Qt may have no normal geometry to give, so the current one stands in.
  if (!g.isValid()) g = o->geometry();
  // Qt's geometry leaves out the window manager's frame, but the placement describes the outer
  // rectangle.
  if (r->outer) g = g.marginsAdded(FrameMargins(r));
  wp->rcNormalPosition = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* wp) {
  if (!wp) return FALSE;
  // The normal rectangle goes in before the show command, so that a window about to be maximised
  // has it to come back to.
  const RECT& g = wp->rcNormalPosition;
  ::SetWindowPos(m_hWnd, nullptr, g.left, g.top, g.right - g.left, g.bottom - g.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(static_cast<int>(wp->showCmd));
  return TRUE;
}

void CWnd::BringWindowToTop() {
  if (WndRecord* r = Find(m_hWnd); r && Outer(r)) RaiseWindow(Outer(r));
}

// ---------------------------------------------------------------- painting

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT r, BOOL bErase) { ::InvalidateRect(m_hWnd, r, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) {
  WndRecord* r = Find(m_hWnd);
  if (!r) return;
  // A null rectangle validates everything. QRect takes its second corner as inside, hence the - 1:
  // {0, 0, 10, 10} becomes the corners (0, 0) and (9, 9).
  if (!lpRect) r->invalid = QRegion();
  else r->invalid -= QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
}
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT rc, void*, UINT flags) {
  // The rectangle applies to this window alone; children are redrawn whole. Invalidating comes
  // before updating, so that the update has something to paint.
  if (flags & RDW_INVALIDATE) ::InvalidateRect(m_hWnd, rc, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_ALLCHILDREN)
    for (HWND c : Children(m_hWnd)) if (CWnd* w = FromHandle(c)) w->RedrawWindow(nullptr, nullptr, flags);
  if (flags & RDW_UPDATENOW) ::UpdateWindow(m_hWnd);
  return TRUE;
}
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL) {
  WndRecord* r = Find(m_hWnd);
  if (!r) return FALSE;
  // This is the box around the invalid region: two small spots in opposite corners report nearly
  // the whole window.
  QRect b = r->invalid.boundingRect();
  if (lpRect) *lpRect = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
  return !b.isEmpty();
}

void CWnd::ScrollWindow(int dx, int dy, LPCRECT lpRect, LPCRECT lpClip) {
  WndRecord* r = Find(m_hWnd);
  if (!r || !r->widget) return;
  // Pending painting is done first, so that the pixels about to move are up to date.
  PaintNow(r);
  QRect area = lpRect ? QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1))
                      : QRect(QPoint(0, 0), r->widget->size());
  // The clip narrows both what is moved and where it may land.
  if (lpClip) area &= QRect(QPoint(lpClip->left, lpClip->top), QPoint(lpClip->right - 1, lpClip->bottom - 1));
  if (!r->backing.isNull() && area.isValid()) {
    // Move the pixels that stay visible, then invalidate what was uncovered.
    QImage copy = r->backing.copy(area);
    QPainter own;
    // Inside a paint the open painter must be used, because Qt allows one active painter on an
    // image at a time. Its state is saved and restored around the move, and its transform reset
    // because area is in the buffer's own coordinates.
    QPainter& p = r->clientPainter ? *r->clientPainter : own;
    if (&p == &own) p.begin(&r->backing);
    p.save();
    p.resetTransform();
    p.setClipRect(area);
    // Source mode replaces the pixels instead of blending them with what was there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft() + QPoint(dx, dy), copy);
    p.restore();
    if (&p == &own) p.end();
    QRegion exposed(area);
    // What the moved copy does not cover has to be repainted: for an area 100 high and dy = -10
    // that is rows 90 to 99.
    exposed -= area.translated(dx, dy) & area;
    // Parts still waiting to be painted moved along with the pixels, so their region is shifted by
    // the same amount and cut to the area.
    QRegion inv = r->invalid & area;
    r->invalid -= inv;
    r->invalid += inv.translated(dx, dy) & area;
    r->invalid += exposed;
    r->eraseNeeded = true;
    r->widget->update(area);
  }
  // Scrolling just a part leaves the child windows where they are.
  if (!lpRect) {
    // Child windows move with the contents.
    for (HWND c : Children(m_hWnd))
      if (WndRecord* cr = Find(c); cr && cr->widget) cr->widget->move(cr->widget->pos() + QPoint(dx, dy));
  }
}

void CWnd::SetRedraw(BOOL bRedraw) {
  WndRecord* r = Find(m_hWnd);
  if (!r) return;
  // Sets directly what DefaultProc sets for WM_SETREDRAW; no message is sent.
  r->redraw = bRedraw != 0;
  if (r->widget) r->widget->setUpdatesEnabled(bRedraw != 0);
}

// ---------------------------------------------------------------- scroll bars

namespace {
QScrollBar* EnsureBar(WndRecord* r, int bar) {
  if (!r->widget || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  // A reference into the record, so a bar made here is kept for later calls. The bar is created
  // when first needed and, as a child of the widget, is deleted with it.
  QScrollBar*& sb = r->scrollBars[bar];
  if (!sb) {
    sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, r->widget);
    // The handlers below hold the handle, not the record, and look the window up when they run,
    // since it may have been destroyed by then.
    HWND h = r->hwnd;
    QObject::connect(sb, &QScrollBar::actionTriggered, [h, bar, sb](int action) {
      UINT code = SB_ENDSCROLL;
      switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
      }
      // When this signal comes, sliderPosition already holds the place the user asked for, while
      // value still holds the old one.
      int pos = sb->sliderPosition();
      if (WndRecord* rr = Find(h)) {
        // The message has 16 bits for the position, so 70000 would arrive as 4464. The full number
        // is kept here for GetScrollInfo with SIF_TRACKPOS.
        rr->scroll[bar].nTrackPos = pos;
        // The bar shows what the window sets; the window decides the new position.
        sb->setSliderPosition(rr->scroll[bar].nPos);
        Dispatch(rr, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, pos), 0);
      }
    });
    QObject::connect(sb, &QScrollBar::sliderReleased, [h, bar, sb]() {
      if (WndRecord* rr = Find(h)) {
        // The end of a drag is told in two messages, the final position and then the end of
        // scrolling. The window is looked up again between them because the first handler may
        // destroy it.
        Dispatch(rr, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, sb->sliderPosition()), 0);
        if (WndRecord* r2 = Find(h)) Dispatch(r2, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
      }
    });
  }
  return sb;
}

// Shows or hides a window's own scroll bar. The bars sit inside the widget along its right and
// bottom edges, outside the client area: a change of the client's size is told by WM_SIZE, as
// the system does when a bar comes or goes.
void ShowOwnBar(WndRecord* r, int bar, bool show) {
  QScrollBar* sb = EnsureBar(r, bar);
  if (!sb) return;
  // Measured before the bar changes, to tell below whether the client area really did.
  const QSize before = ClientArea(r->widget).size();
  sb->setVisible(show);
  const int ext = sb->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QSize s = r->widget->size();
  QScrollBar* horz = r->scrollBars[SB_HORZ];
  QScrollBar* vert = r->scrollBars[SB_VERT];
  // With both bars shown the corner square is left free: in a 200 by 100 widget with bars of 16
  // the horizontal one is 184 wide and the vertical one 84 high. isVisibleTo also answers rightly
  // while the window itself is hidden.
  const bool both = horz && vert && horz->isVisibleTo(r->widget) && vert->isVisibleTo(r->widget);
  if (horz) horz->setGeometry(0, s.height() - ext, s.width() - (both ? ext : 0), ext);
  if (vert) vert->setGeometry(s.width() - ext, 0, ext, s.height() - (both ? ext : 0));
  const QSize after = ClientArea(r->widget).size();
  // A window that shows a bar again from its WM_SIZE comes back here; a few rounds settle it.
  static int depth = 0;
  // Past the limit the bars are still laid out, as that is done above, but no further WM_SIZE is
  // sent.
  if (after == before || depth > 4) return;
  ++depth;
  Dispatch(r, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.width(), after.height()));
  --depth;
}
}  // namespace

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO si, BOOL) {
  // Where a scroll bar control stands in for the window's own bar, the call is handed to that
  // control.
  if (CScrollBar* ctl = GetScrollBarCtrl(nBar)) return reinterpret_cast<CWnd*>(ctl)->SetScrollInfo(SB_CTL, si, TRUE);
  WndRecord* r = Find(m_hWnd);
  if (!r || !si) return FALSE;
  // A scroll bar control has a single state, kept in the horizontal slot whichever way the bar
  // runs.
  int idx = nBar == SB_CTL ? SB_HORZ : nBar;
  if (idx != SB_HORZ && idx != SB_VERT) return FALSE;
  SCROLLINFO& s = r->scroll[idx];
  // Fields that the mask leaves out keep their earlier values, so range, page and position can be
  // set in separate calls.
  if (si->fMask & SIF_RANGE) { s.nMin = si->nMin; s.nMax = si->nMax; }
  if (si->fMask & SIF_PAGE) s.nPage = si->nPage;
  if (si->fMask & SIF_POS) s.nPos = si->nPos;
  // The last position is the one where the last page ends at nMax: a range of 0 to 99 with a page
  // of 10 stops at 90. A page of 0 or 1 takes nothing off.
  int maxPos = s.nMax - std::max<int>(static_cast<int>(s.nPage) - 1, 0);
  // When the page is larger than the range, maxPos lies below nMin; the inner max keeps the bounds
  // in order, as std::clamp requires, and the position becomes nMin.
  s.nPos = std::clamp(s.nPos, s.nMin, std::max(s.nMin, maxPos));
  if (nBar == SB_CTL) {
    BOOL handled = FALSE;
    // The control's procedure gets the merged and clamped state, not the caller's partial one.
    if (r->defProc) r->defProc(r, SBM_SETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&s), &handled);
    return TRUE;
  }
  if (QScrollBar* sb = EnsureBar(r, idx)) {
    // There is something to scroll only when the range is longer than the page: 0 to 99 with a
    // page of 100 needs no bar. SIF_DISABLENOSCROLL then keeps it visible but greyed.
    bool need = s.nMax - s.nMin + 1 > static_cast<int>(s.nPage) && s.nMax > s.nMin;
    {
      // The program's own changes must not come back as signals of the bar. The range is set
      // before the value because Qt limits the value to the range it has at that moment.
      QSignalBlocker block(sb);
      sb->setRange(s.nMin, std::max(s.nMin, maxPos));
      sb->setPageStep(std::max<int>(1, static_cast<int>(s.nPage)));
      sb->setValue(s.nPos);
      sb->setEnabled(need);
    }
    ShowOwnBar(r, idx, need || (si->fMask & SIF_DISABLENOSCROLL));
  }
  return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO si, UINT nMask) const {
  if (CScrollBar* ctl = GetScrollBarCtrl(nBar)) return reinterpret_cast<CWnd*>(ctl)->GetScrollInfo(SB_CTL, si, nMask);
  WndRecord* r = Find(m_hWnd);
  if (!r || !si) return FALSE;
  int idx = nBar == SB_CTL ? SB_HORZ : nBar;
  if (idx != SB_HORZ && idx != SB_VERT) return FALSE;
  const SCROLLINFO& s = r->scroll[idx];
  // A zero nMask leaves the choice of fields to the structure's own mask; fields not chosen are
  // left as the caller had them.
  UINT mask = nMask ? nMask : si->fMask;
  if (mask & SIF_RANGE) { si->nMin = s.nMin; si->nMax = s.nMax; }
  if (mask & SIF_PAGE) si->nPage = s.nPage;
  if (mask & SIF_POS) si->nPos = s.nPos;
  if (mask & SIF_TRACKPOS) si->nTrackPos = s.nTrackPos;
  return TRUE;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, nPos, 0};
  // Read before the change, because the former position is the result. The new one may end up
  // different from nPos, as SetScrollInfo clamps it.
  int old = GetScrollPos(nBar);
  SetScrollInfo(nBar, &si, bRedraw);
  return old;
}
int CWnd::GetScrollPos(int nBar) const {
  // The structure starts at zero, so a window without a record reports position 0.
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(nBar, &si, SIF_POS);
  return si.nPos;
}
void CWnd::SetScrollRange(int nBar, int mn, int mx, BOOL bRedraw) {
  // Only the range is given: the page stays, and the position is clamped to the new range.
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, mn, mx, 0, 0, 0};
  SetScrollInfo(nBar, &si, bRedraw);
}
void CWnd::GetScrollRange(int nBar, LPINT mn, LPINT mx) const {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
  GetScrollInfo(nBar, &si, SIF_RANGE);
  if (mn) *mn = si.nMin;
  if (mx) *mx = si.nMax;
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
  // SB_HORZ is 0 and SB_VERT 1. The record is looked up for each bar because showing the first can
  // send WM_SIZE, whose handler may destroy the window.
  for (int b = 0; b < 2; ++b)
    if (nBar == SB_BOTH || static_cast<int>(nBar) == b)
      if (WndRecord* r = Find(m_hWnd)) ShowOwnBar(r, b, bShow != 0);
}

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) {
  // Qt's bar can be enabled or disabled only as a whole, so a request for one arrow is turned
  // down.
  if (nArrowFlags != ESB_ENABLE_BOTH && nArrowFlags != ESB_DISABLE_BOTH) return FALSE;
  WndRecord* r = Find(m_hWnd);
  if (!r || (nSBFlags != SB_HORZ && nSBFlags != SB_VERT && nSBFlags != SB_BOTH)) return FALSE;
  const bool on = nArrowFlags == ESB_ENABLE_BOTH;
  BOOL changed = FALSE;
  for (int b = 0; b < 2; ++b) {
    if (nSBFlags != SB_BOTH && nSBFlags != b) continue;
    QScrollBar* sb = r->scrollBars[b];  // a bar never given a range has no arrows yet
    // A bar already in the wanted state does not count: TRUE means that at least one bar changed.
    if (!sb || sb->isEnabled() == on) continue;
    sb->setEnabled(on);
    changed = TRUE;
  }
  return changed;
}

BOOL CWnd::GetScrollBarInfo(LONG idObject, PSCROLLBARINFO psbi) const {
  WndRecord* r = Find(m_hWnd);
  if (!r || !psbi || (idObject != OBJID_HSCROLL && idObject != OBJID_VSCROLL)) return FALSE;
  // The caller's cbSize is carried over the clearing of the structure.
  const DWORD size = psbi->cbSize;
  *psbi = SCROLLBARINFO{};
  psbi->cbSize = size;
  QScrollBar* sb = r->scrollBars[idObject == OBJID_HSCROLL ? SB_HORZ : SB_VERT];
  if (!sb || !r->widget || !sb->isVisibleTo(r->widget)) {
    // A missing or hidden bar still succeeds: the state says invisible and the rectangle stays
    // empty.
    psbi->rgstate[0] = STATE_SYSTEM_INVISIBLE;
    return TRUE;
  }
  const QPoint origin = sb->mapToGlobal(QPoint(0, 0));
  psbi->rcScrollBar = {origin.x(), origin.y(), origin.x() + sb->width(), origin.y() + sb->height()};
  // The arrow buttons are reported as square, as long as the bar is thick.
  psbi->dxyLineButton = idObject == OBJID_HSCROLL ? sb->height() : sb->width();
  if (!sb->isEnabled())
    psbi->rgstate[0] = psbi->rgstate[1] = psbi->rgstate[CCHILDREN_SCROLLBAR] = STATE_SYSTEM_UNAVAILABLE;
  return TRUE;
}

// ---------------------------------------------------------------- timers, menus, modal loops

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT ms, void (*fn)(HWND, UINT, UINT_PTR, DWORD)) {
  return ::SetTimer(m_hWnd, id, ms, fn);
}
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

CMenu* CWnd::GetMenu() const {
  WndRecord* r = Find(m_hWnd);
  return r ? r->menu : nullptr;
}
BOOL CWnd::SetMenu(CMenu* pMenu) {
  WndRecord* r = Find(m_hWnd);
  if (!r) return FALSE;
  // Only the pointer is kept and destruction does not delete the menu, so the CMenu must outlive
  // its use by this window.
  r->menu = pMenu;
  DrawMenuBar();
  return TRUE;
}
CMenu* CWnd::GetSystemMenu(BOOL revert) const {
  WndRecord* r = Find(m_hWnd);
  if (!r) return nullptr;
  // Reverting throws away the menu with the program's changes and returns null; the next call
  // without revert builds a fresh one.
  if (revert) {
    if (r->systemMenu) ::DestroyMenu(r->systemMenu);
    r->systemMenu = nullptr;
    return nullptr;
  }
  if (!(r->style & WS_SYSMENU)) return nullptr;
  // Built on first request and kept, so that items the program adds stay. DestroyRecord frees it.
  if (!r->systemMenu) {
    r->systemMenu = ::CreatePopupMenu();
    const struct {
      UINT command;
      const char* text;
    } items[] = {{SC_RESTORE, "&Restore"}, {SC_MOVE, "&Move"},         {SC_SIZE, "&Size"}, {SC_MINIMIZE, "Mi&nimize"},
                 {SC_MAXIMIZE, "Ma&ximize"}, {0, nullptr}, {SC_CLOSE, "&Close\tAlt+F4"}};
    for (const auto& item : items)
      ::AppendMenu(r->systemMenu, item.text ? MF_STRING : MF_SEPARATOR, item.command, item.text);
  }
  return CMenu::FromHandle(r->systemMenu);
}
void CWnd::DrawMenuBar() {
  WndRecord* r = Find(m_hWnd);
  if (r) RebuildMenuBar(r);
}
CMenu* CWnd::MenuFromHandle(WPARAM h) { return CMenu::FromHandle(reinterpret_cast<HMENU>(h)); }

namespace {
// Of a dialog's or bar's controls only push buttons (and manual check boxes and radio buttons)
// are greyed for want of a command handler: a list, an edit, a combo box or a window of the
// program's own that no command reaches stays as it is, and so does its open list.
bool DisabledWithoutHandler(HWND control) {
  const WndRecord* r = Find(control);
  // The record holds class names in capitals, so this comparison finds buttons however the class
  // was written at creation.
  if (!r || r->className != "BUTTON") return false;
  // The low style bits hold one kind of button, not separate flags, so they are masked out and
  // compared as a value. The automatic kinds change their own state and are of use without a
  // command handler.
  switch (r->style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON:
    case BS_GROUPBOX: return false;
    default: return true;
  }
}
}  // namespace

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CCmdUI ui;
  for (HWND c : Children(m_hWnd)) {
    CWnd* w = FromHandle(c);
    if (!w) continue;
    ui.m_pOther = w;
    ui.m_nID = w->GetDlgCtrlID();
    // Labels and controls without an id of their own name no command, so there is no handler to
    // ask.
    if (ui.m_nID == 0 || ui.m_nID == IDC_STATIC || ui.m_nID == 0xFFFF) continue;
    ui.DoUpdate(pTarget, bDisableIfNoHndler && DisabledWithoutHandler(c));
  }
}

int CWnd::RunModalLoop(DWORD) {
  m_bInModalLoop = TRUE;
  // Returned when the loop ends without EndModalLoop, as when the window is destroyed.
  m_nModalResult = -1;
  // OnNcDestroy clears m_hWnd, so the handle is kept here for the loop's test and the closing
  // notice. The object itself must outlive the loop, since its members are read afterwards.
  HWND h = m_hWnd;
  NotifyModal(h, true);
  QEventLoop loop;
  m_pModalLoop = &loop;
  KickQueue();
  KickIdle();
  while (m_bInModalLoop && ContinueModal() && Find(h)) {
    // Sleeps until events come, handles them and returns, so the three conditions are tested anew
    // after each batch.
    loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }
  m_pModalLoop = nullptr;
  m_bInModalLoop = FALSE;
  NotifyModal(h, false);
  return m_nModalResult;
}

BOOL CWnd::ContinueModal() { return m_bInModalLoop; }

void CWnd::EndModalLoop(int nResult) {
  // Stored before the flag falls, so the loop has its result when it sees the end.
  m_nModalResult = nResult;
  if (m_bInModalLoop) {
    m_bInModalLoop = FALSE;
    // Wake the loop so it sees the end.
    if (auto* loop = static_cast<QEventLoop*>(m_pModalLoop)) loop->wakeUp();
    // The posted event gives the waiting processEvents something to deliver, after which
    // RunModalLoop tests its conditions again.
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::User));
  }
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) { return ::MessageBox(m_hWnd, text, caption, type); }

void CWnd::DragAcceptFiles(BOOL bAccept) {
  WndRecord* r = Find(m_hWnd);
  if (!r) return;
  // The style bit records the choice, and SetAcceptFiles below applies it to the window.
  if (bAccept) r->exStyle |= WS_EX_ACCEPTFILES;
  else r->exStyle &= ~WS_EX_ACCEPTFILES;
  SetAcceptFiles(r, bAccept != 0);
}

// ---------------------------------------------------------------- default handlers

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// These handlers drop their arguments and let Default() repeat the message through DefWindowProc.
// A derived handler that does not call its base version thereby suppresses the default action:
// without it OnClose leaves the window open, because it is DefaultProc that destroys the window on
// WM_CLOSE.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() {
  Default();
  // The window is gone: its object may delete itself now.
  HWND h = m_hWnd;
  // A stand-in made by FromHandle stays the record's: the record deletes it when it goes.
  if (WndRecord* r = Find(h); r && r->wnd == this && !r->ownsWnd) r->wnd = nullptr;
  m_hWnd = nullptr;
  // Must come last: a derived class may delete the object here, so no member may be touched
  // afterwards. DestroyRecord finds the object already unlinked and leaves it alone.
  PostNcDestroy();
}
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }

