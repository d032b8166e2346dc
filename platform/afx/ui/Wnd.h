// Command targets, message maps, command-UI updates and the window class CWnd.
//
// A window handle (HWND) names a record of the layer that owns the toolkit widget; the
// process-wide handle map turns it into its CWnd. Messages reach a window through its
// procedure, which walks the message maps from the most derived class to CCmdTarget.
#pragma once

#include <string>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/Messages.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;
class CFont;
class CFrameWnd;
class CDocument;
class CView;

// ---- Message maps ----

// Everything a message-map entry's handler thunk may need.
struct AFX_MSGCALL {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT nID;        // command or control id for WM_COMMAND / WM_NOTIFY entries
  void* pExtra;    // CCmdUI* for update handlers, NMHDR* for notifications
  LRESULT result;  // the message's result (notifications: *pResult)
};
using AFX_PMSGTHUNK = BOOL (*)(CCmdTarget* target, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;             // window message (WM_COMMAND / WM_NOTIFY for command entries)
  UINT nCode;                // command or notification code
  UINT nID;                  // first control id
  UINT nLastID;              // last control id (ranges)
  const UINT* pRegistered;   // a registered message's variable, else null
  AFX_PMSGTHUNK pfn;         // null marks the end of a map
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

// What OnCmdMsg gets as pExtra for a WM_NOTIFY.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                              \
 protected:                                                \
  static const AFX_MSGMAP* GetThisMessageMap();            \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
    using ThisClass [[maybe_unused]] = theClass;                                \
    using TheBaseClass = baseClass;                                             \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                           \
  { 0, 0, 0, 0, nullptr, nullptr }                                                  \
  };                                                                                \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                               \
  }

#define ZEP_MSG_ENTRY(msg, code, id, last, reg, body)                                        \
  {static_cast<UINT>(msg), static_cast<UINT>(code), static_cast<UINT>(id),                   \
   static_cast<UINT>(last), reg,                                                             \
   [](CCmdTarget* zepTarget, AFX_MSGCALL& c) -> BOOL {                                       \
     [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(zepTarget);                  \
     (void)c;                                                                                \
     body                                                                                    \
   }},

// Commands: handlers are given as &Class::Member.
#define ON_COMMAND(id, fn) \
  ZEP_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, (self->*(fn))(); return TRUE;)
#define ON_COMMAND_EX(id, fn) \
  ZEP_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, nullptr, return (self->*(fn))(c.nID);)
#define ON_COMMAND_RANGE(id, idLast, fn) \
  ZEP_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, nullptr, (self->*(fn))(c.nID); return TRUE;)
#define ON_COMMAND_EX_RANGE(id, idLast, fn) \
  ZEP_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, nullptr, return (self->*(fn))(c.nID);)
#define ON_UPDATE_COMMAND_UI(id, fn)                                              \
  ZEP_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, nullptr,                \
                (self->*(fn))(static_cast<CCmdUI*>(c.pExtra)); return TRUE;)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn)                                \
  ZEP_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, nullptr,            \
                (self->*(fn))(static_cast<CCmdUI*>(c.pExtra)); return TRUE;)
#define ON_CONTROL(code, id, fn) \
  ZEP_MSG_ENTRY(WM_COMMAND, code, id, id, nullptr, (self->*(fn))(); return TRUE;)
#define ON_CONTROL_RANGE(code, id, idLast, fn) \
  ZEP_MSG_ENTRY(WM_COMMAND, code, id, idLast, nullptr, (self->*(fn))(c.nID); return TRUE;)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
// Notifications: void fn(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, fn)                                                  \
  ZEP_MSG_ENTRY(WM_NOTIFY, code, id, id, nullptr,                               \
                (self->*(fn))(static_cast<NMHDR*>(c.pExtra), &c.result); return TRUE;)
#define ON_NOTIFY_RANGE(code, id, idLast, fn)                                    \
  ZEP_MSG_ENTRY(WM_NOTIFY, code, id, idLast, nullptr,                           \
                (self->*(fn))(c.nID, static_cast<NMHDR*>(c.pExtra), &c.result); return TRUE;)
#define ON_NOTIFY_EX(code, id, fn)                                               \
  ZEP_MSG_ENTRY(WM_NOTIFY, code, id, id, nullptr,                               \
                return (self->*(fn))(c.nID, static_cast<NMHDR*>(c.pExtra), &c.result);)
// Any message: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(msg, fn) \
  ZEP_MSG_ENTRY(msg, 0, 0, 0, nullptr, c.result = (self->*(fn))(c.wParam, c.lParam); return TRUE;)
#define ON_REGISTERED_MESSAGE(var, fn) \
  ZEP_MSG_ENTRY(0, 0, 0, 0, &(var), c.result = (self->*(fn))(c.wParam, c.lParam); return TRUE;)
#define ON_THREAD_MESSAGE(msg, fn) \
  ZEP_MSG_ENTRY(msg, 0, 0, 0, nullptr, (self->*(fn))(c.wParam, c.lParam); return TRUE;)

// Standard window messages, handled by the conventionally named member.
#define ZEP_WM(msg, body) ZEP_MSG_ENTRY(msg, 0, 0, 0, nullptr, body)
#define ON_WM_CREATE() \
  ZEP_WM(WM_CREATE, c.result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam)); return TRUE;)
#define ON_WM_DESTROY() ZEP_WM(WM_DESTROY, self->OnDestroy(); return TRUE;)
#define ON_WM_NCDESTROY() ZEP_WM(WM_NCDESTROY, self->OnNcDestroy(); return TRUE;)
#define ON_WM_CLOSE() ZEP_WM(WM_CLOSE, self->OnClose(); return TRUE;)
#define ON_WM_PAINT() ZEP_WM(WM_PAINT, self->OnPaint(); return TRUE;)
#define ON_WM_ERASEBKGND() \
  ZEP_WM(WM_ERASEBKGND, c.result = self->OnEraseBkgnd(CWnd::DCFromHandle(c.wParam)); return TRUE;)
#define ON_WM_SIZE() \
  ZEP_WM(WM_SIZE, self->OnSize(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)); return TRUE;)
#define ON_WM_MOVE() \
  ZEP_WM(WM_MOVE, self->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)); return TRUE;)
#define ON_WM_TIMER() ZEP_WM(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(c.wParam)); return TRUE;)
#define ON_WM_SYSCOMMAND() ZEP_WM(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(c.wParam), c.lParam); return TRUE;)
#define ZEP_WM_MOUSE(msg, name) \
  ZEP_WM(msg, self->name(static_cast<UINT>(c.wParam), CPoint(c.lParam)); return TRUE;)
#define ON_WM_MOUSEMOVE() ZEP_WM_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() ZEP_WM_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() ZEP_WM_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() ZEP_WM_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() ZEP_WM_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() ZEP_WM_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() ZEP_WM_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() ZEP_WM_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() ZEP_WM_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEWHEEL()                                                                  \
  ZEP_WM(WM_MOUSEWHEEL, c.result = self->OnMouseWheel(GET_KEYSTATE_WPARAM(c.wParam),         \
                                                      GET_WHEEL_DELTA_WPARAM(c.wParam),      \
                                                      CPoint(c.lParam)); return TRUE;)
#define ZEP_WM_KEY(msg, name)                                                                 \
  ZEP_WM(msg, self->name(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));    \
         return TRUE;)
#define ON_WM_KEYDOWN() ZEP_WM_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() ZEP_WM_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() ZEP_WM_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() ZEP_WM_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() ZEP_WM_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ZEP_WM_SCROLL(msg, name)                                                         \
  ZEP_WM(msg, self->name(LOWORD(c.wParam), HIWORD(c.wParam),                             \
                         CWnd::ScrollBarFromHandle(c.lParam)); return TRUE;)
#define ON_WM_HSCROLL() ZEP_WM_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() ZEP_WM_SCROLL(WM_VSCROLL, OnVScroll)
#define ON_WM_SETFOCUS() \
  ZEP_WM(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); return TRUE;)
#define ON_WM_KILLFOCUS() \
  ZEP_WM(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); return TRUE;)
#define ON_WM_CONTEXTMENU()                                                                  \
  ZEP_WM(WM_CONTEXTMENU, self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), \
                                             CPoint(c.lParam)); return TRUE;)
#define ON_WM_SETCURSOR()                                                                    \
  ZEP_WM(WM_SETCURSOR, c.result = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), \
                                                    LOWORD(c.lParam), HIWORD(c.lParam)); return TRUE;)
#define ON_WM_ACTIVATE()                                                                     \
  ZEP_WM(WM_ACTIVATE, self->OnActivate(LOWORD(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), \
                                       HIWORD(c.wParam)); return TRUE;)
#define ON_WM_MOUSEACTIVATE()                                                                \
  ZEP_WM(WM_MOUSEACTIVATE, c.result = self->OnMouseActivate(                                 \
      CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam)); return TRUE;)
#define ON_WM_SHOWWINDOW() \
  ZEP_WM(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)); return TRUE;)
#define ON_WM_SYSCOLORCHANGE() ZEP_WM(WM_SYSCOLORCHANGE, self->OnSysColorChange(); return TRUE;)
#define ON_WM_SETTINGCHANGE() \
  ZEP_WM(WM_SETTINGCHANGE, self->OnSettingChange(static_cast<UINT>(c.wParam), reinterpret_cast<LPCTSTR>(c.lParam)); return TRUE;)
#define ON_WM_DRAWITEM() \
  ZEP_WM(WM_DRAWITEM, self->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam)); return TRUE;)
#define ON_WM_MEASUREITEM() \
  ZEP_WM(WM_MEASUREITEM, self->OnMeasureItem(static_cast<int>(c.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam)); return TRUE;)
#define ON_WM_INITMENUPOPUP()                                                                \
  ZEP_WM(WM_INITMENUPOPUP, self->OnInitMenuPopup(CWnd::MenuFromHandle(c.wParam), LOWORD(c.lParam), \
                                                 HIWORD(c.lParam)); return TRUE;)
#define ON_WM_INITMENU() ZEP_WM(WM_INITMENU, self->OnInitMenu(CWnd::MenuFromHandle(c.wParam)); return TRUE;)
#define ON_WM_CAPTURECHANGED() \
  ZEP_WM(WM_CAPTURECHANGED, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))); return TRUE;)
#define ON_WM_GETMINMAXINFO() \
  ZEP_WM(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam)); return TRUE;)
#define ON_WM_DROPFILES() ZEP_WM(WM_DROPFILES, self->OnDropFiles(reinterpret_cast<HDROP>(c.wParam)); return TRUE;)

// ---- Command targets ----

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;
  // Routes a command (nCode CN_COMMAND or a control code), an update (CN_UPDATE_COMMAND_UI,
  // pExtra the CCmdUI) or a notification (nCode = MAKELONG(code, WM_NOTIFY) is not used here:
  // notifications come through OnNotify). With pHandlerInfo only the presence is asked.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  // Looks for an entry of this object's maps and calls it; TRUE when one handled the call.
  BOOL DispatchToMaps(UINT nMessage, UINT nCode, AFX_MSGCALL& call, BOOL presenceOnly = FALSE);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// The state a command handler gives a menu item, tool-bar button or status pane.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  UINT m_nIndexMax = 0;
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;
  CWnd* m_pOther = nullptr;  // the bar that owns the item, if any
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCTSTR lpszText);
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // Asks pTarget's routing for an update handler; when none exists and bDisableIfNoHndler,
  // the item is disabled (commands without a handler cannot run).
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// ---- Windows ----

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  HWND m_hWnd = nullptr;

  CWnd();
  ~CWnd() override;

  static CWnd* FromHandle(HWND hWnd);           // the window's object, or null
  static CWnd* FromHandlePermanent(HWND hWnd);  // same: every window has its own object
  static CDC* DCFromHandle(WPARAM hdc);
  static CScrollBar* ScrollBarFromHandle(LPARAM hwnd);
  static CMenu* MenuFromHandle(WPARAM hmenu);
  HWND GetSafeHwnd() const;  // null for a null object, as callers rely on
  operator HWND() const { return GetSafeHwnd(); }
  // Insert-after objects for SetWindowPos (their handles are the HWND_ values).
  static const CWnd wndTop, wndBottom, wndTopMost, wndNoTopMost;
  explicit CWnd(HWND hSpecial) : m_hWnd(hSpecial) {}

  // Creation. lpszClassName names a registered class or a control class ("BUTTON", "EDIT",
  // "STATIC", "COMBOBOX", "LISTBOX", "SCROLLBAR", "msctls_trackbar32", ...); null is a plain
  // window.
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                      const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                int x, int y, int cx, int cy, HWND hWndParent, HMENU nIDorHMenu,
                LPVOID lpParam = nullptr);
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual BOOL DestroyWindow();
  virtual void PostNcDestroy() {}
  // Binds an existing handle (e.g. a dialog's control) to this object.
  BOOL Attach(HWND hWnd);
  HWND Detach();
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  BOOL SubclassWindow(HWND hWnd) { return Attach(hWnd); }

  // Messages.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                BOOL bDeep = TRUE);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Offers pMsg to PreTranslateMessage of its window and each parent up to hWndStop.
  static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  LRESULT Default();  // the default procedure for the message being handled
  static const MSG* GetCurrentMessage();

  // Relations.
  UINT GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pNewParent);
  CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwner);
  CWnd* GetDlgItem(int nID) const;
  void GetDlgItem(int nID, HWND* phWnd) const;
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetTopLevelParent() const;
  CWnd* GetTopLevelOwner() const;
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
  BOOL IsChild(const CWnd* pWnd) const;
  static CWnd* GetFocus();
  static CWnd* GetCapture();
  static CWnd* GetActiveWindow();
  static CWnd* GetForegroundWindow();
  static CWnd* GetDesktopWindow();
  CWnd* SetFocus();
  CWnd* SetCapture();
  CWnd* SetActiveWindow();
  BOOL SetForegroundWindow();

  // Styles.
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

  // Text and font.
  void SetWindowText(LPCTSTR lpszString);
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;
  void SetDlgItemText(int nID, LPCTSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);

  // State, position.
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
  void BringWindowToTop();

  // Painting.
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect);
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr,
                    LPCRECT lpClipRect = nullptr);
  void SetRedraw(BOOL bRedraw = TRUE);
  CDC* GetDC();
  int ReleaseDC(CDC* pDC);

  // Scroll bars of WS_HSCROLL / WS_VSCROLL windows.
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  int GetScrollPos(int nBar) const;
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
  // Both arrows of a window's own bar (SB_HORZ, SB_VERT or SB_BOTH) on or off; the toolkit's bar
  // has no arrow of its own to switch, so one arrow alone is refused. FALSE when nothing changed.
  BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH);
  BOOL GetScrollBarInfo(LONG idObject, PSCROLLBARINFO psbi) const;
  virtual CScrollBar* GetScrollBarCtrl(int nBar) const { return nullptr; }

  // Timers.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD) = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);

  // Menus (frames and popups).
  CMenu* GetMenu() const;
  // The window's system menu (a window with WS_SYSMENU): Restore, Move, Size, Minimize, Maximize
  // and Close by their SC_ commands, made on first asking, which the program may add to. The
  // window manager shows a title bar menu of its own; this one is the program's to read and
  // show. bRevert: the standard menu again (answers null).
  CMenu* GetSystemMenu(BOOL bRevert) const;
  BOOL SetMenu(CMenu* pMenu);
  void DrawMenuBar();

  // Updates command UI of this window's descendants (bars).
  virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {}
  void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
  int RunModalLoop(DWORD dwFlags = 0);
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int nResult);
  int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);
  void DragAcceptFiles(BOOL bAccept = TRUE);

  // Default handlers: each runs the default procedure for the message.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnSysColorChange();
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnInitMenu(CMenu* pMenu);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnDropFiles(HDROP hDropInfo);

 protected:
  DECLARE_MESSAGE_MAP()
  // Runs the handler chain for one message with the current-message bookkeeping.
  friend LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
  int m_nModalResult = -1;
  BOOL m_bInModalLoop = FALSE;
  void* m_pModalLoop = nullptr;
  CDC* m_pClientDC = nullptr;
};

// ---- Window functions by handle ----
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD idThread, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
UINT RegisterWindowMessage(LPCSTR lpString);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL DestroyWindow(HWND hWnd);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL bRepaint);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetAncestor(HWND hWnd, UINT gaFlags);
HWND GetDlgItem(HWND hDlg, int nID);
int GetDlgCtrlID(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex);
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR value);
LONG GetWindowLong(HWND hWnd, int nIndex);
LONG SetWindowLong(HWND hWnd, int nIndex, LONG value);
HWND GetFocus();
HWND SetFocus(HWND hWnd);
HWND GetCapture();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND GetDesktopWindow();
BOOL SetWindowText(HWND hWnd, LPCSTR text);
int GetWindowText(HWND hWnd, LPSTR buf, int nMaxCount);
int GetWindowTextLength(HWND hWnd);
BOOL ClientToScreen(HWND hWnd, LPPOINT p);
BOOL ScreenToClient(HWND hWnd, LPPOINT p);
// Enumerates the top-level windows (callable from any thread, as the watcher does).
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, void (*lpTimerFunc)(HWND, UINT, UINT_PTR, DWORD));
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR hCursor);
// A standard cursor (IDC_...) or the CURSOR resource of that id.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
// The hot spot and size of a CURSOR resource's cursor; FALSE for a standard cursor.
BOOL GetResourceCursorInfo(HCURSOR hCursor, POINT* hotSpot, SIZE* size);
UINT GetDoubleClickTime();
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL MessageBeep(UINT uType);
int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// Standard cursors (LoadCursor(nullptr, IDC_...)).
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)

// A window class: double clicks, background brush, cursor. Returns the class name to pass
// to Create. The name is kept for the life of the process.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                            HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);
struct WNDCLASS {
  UINT style;
  void* lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
ATOM RegisterClass(const WNDCLASS* lpWndClass);
BOOL AfxRegisterClass(WNDCLASS* lpWndClass);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpClassName, WNDCLASS* lpWndClass);
int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount);

// Posted messages whose payload the receiver owns: when such a message is dropped because
// its window has gone, freePayload runs with its parameters (e.g. CoTaskMemFree of lParam).
void AfxSetPostedPayloadFree(UINT message, void (*freePayload)(WPARAM, LPARAM));

#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/MessageLoop.h"
