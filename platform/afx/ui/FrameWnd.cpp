// Frames: parent frames, CFrameWnd (creation, command routing, layout, docking, its dock state).
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;


// ---------------------------------------------------------------- parent frames

CFrameWnd* CWnd::GetParentFrame() const {
  // The search starts at the parent, so a frame asking for its parent frame does not get itself.
  // Windows that have no frame object are stepped over and do not end the climb.
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    CWnd* w = FromHandle(h);
    if (w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(w);
  }
  return nullptr;
}

// Unlike GetParentFrame, this counts the window itself when it is a frame, then climbs until no
// frame lies above. The result is null when there is no frame at or above the window.
CFrameWnd* CWnd::GetTopLevelFrame() const {
  CWnd* self = const_cast<CWnd*>(this);
  CFrameWnd* f = self->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(self) : GetParentFrame();
  while (f) {
    CFrameWnd* up = f->GetParentFrame();
    if (!up) break;
    f = up;
  }
  return f;
}

// ---------------------------------------------------------------- CFrameWnd

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_INITMENUPOPUP()
  ON_WM_ACTIVATE()
  ON_WM_SETFOCUS()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_SETMESSAGESTRING, &CFrameWnd::OnSetMessageString)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, &CFrameWnd::OnBarCheck)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(static_cast<int>(0x80000000), static_cast<int>(0x80000000), 0, 0);

// CreateFloatingFrame makes its object through this runtime class, so a replacement has to support
// dynamic creation and derive from CMiniDockFrameWnd.
CFrameWnd::CFrameWnd() : m_pFloatingFrameClass(RUNTIME_CLASS(CMiniDockFrameWnd)) {}
CFrameWnd::~CFrameWnd() {
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
  m_menu.DestroyMenu();  // a frame whose window was never made
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // LoadFrame passes no class name and so ends up here. The brush argument follows the Win32
  // convention of a system colour index plus one.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1)));
  return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR cls, LPCTSTR title, DWORD style, const RECT& r, CWnd* parent, LPCTSTR menuName,
                       DWORD ex, CCreateContext* ctx) {
  m_strTitle = title;
  HMENU menu = nullptr;
  if (menuName && IS_INTRESOURCE(menuName)) menu = ::LoadMenu(nullptr, menuName);
  // The menu is attached before the window is made, so m_menu owns the handle even if the creation
  // below fails.
  if (menu) m_menu.Attach(menu);
  int x = r.left, y = r.top, cx, cy;
  // The smallest int in r.left marks rectDefault. Taking the other branch would compute 0 -
  // (-2147483648), which does not fit an int.
  if (r.left == static_cast<int>(0x80000000)) {
    x = y = cx = cy = static_cast<int>(0x80000000);  // the default place: no size to work out
  } else {
    cx = r.right - r.left;
    cy = r.bottom - r.top;
  }
  if (!CreateEx(ex, cls, title, style, x, y, cx, cy, parent ? parent->GetSafeHwnd() : nullptr, menu, ctx)) return FALSE;
  // This ties the CMenu object itself to the window; OnDestroy later compares the window's record
  // with the address of m_menu.
  if (menu) SetMenu(&m_menu);
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* ctx) {
  m_nIDHelp = id;
  CString full;
  full.LoadString(id);
  int nl = full.Find('\n');
  CString title = nl < 0 ? full : full.Left(nl);
  if (!Create(nullptr, title, style, rectDefault, parent, MAKEINTRESOURCE(id), 0, ctx)) return FALSE;
  m_hAccelTable = LoadAccelerators(nullptr, MAKEINTRESOURCE(id));
  // Without a context the views get their first update here. With one it is left to
  // InitialUpdateFrame, which sends the same message once the document is ready to show.
  if (!ctx) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  return TRUE;
}

// The context given to Create arrives through lpCreateParams. The client is built before the
// layout so that RecalcLayout finds a pane to place, and returning -1 makes the window's creation
// fail.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* ctx = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (!OnCreateClient(lpcs, ctx)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) {
  // The pane id matters: RecalcLayout and InitialUpdateFrame both look the view up by
  // AFX_IDW_PANE_FIRST. No view class is not an error; the frame then simply has no view.
  if (ctx && ctx->m_pNewViewClass) return CreateView(ctx, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* ctx, UINT id) {
  CObject* o = ctx && ctx->m_pNewViewClass ? ctx->m_pNewViewClass->CreateObject() : nullptr;
  // The runtime class may make something that is not a window; such an object is deleted and the
  // result is null.
  auto* w = dynamic_cast<CWnd*>(o);
  if (!w) {
    delete o;
    return nullptr;
  }
  // The empty rectangle is enough because RecalcLayout gives the pane its real place.
  if (!w->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, CRect(0, 0, 0, 0), this, id, ctx)) return nullptr;
  return w;
}

// A frame deletes itself once its window is gone, so it must be allocated with new, and pointers
// to it are dead after its window is destroyed unless a derived class overrides this.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::SetActiveView(CView* v, BOOL notify) {
  CView* old = m_pViewActive;
  if (v == old) return;
  // The new view is stored before either view is told, so a handler that calls GetActiveView
  // already sees it. Setting the same view again sends nothing.
  m_pViewActive = v;
  if (notify && old && ::IsWindow(old->m_hWnd)) old->OnActivateView(FALSE, v, old);
  if (notify && v) v->OnActivateView(TRUE, v, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
  return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL visible) {
  // The first view becomes active when none is.
  if (!m_pViewActive) {
    if (CWnd* pane = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE))
      if (pane->IsKindOf(RUNTIME_CLASS(CView))) SetActiveView(static_cast<CView*>(pane), FALSE);
  }
  // The views are updated before the frame is shown, so they have their content when they first
  // appear.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  if (visible) {
    ActivateFrame(-1);
    // The view was set above without notice; it is told now that the frame is up. It is passed as
    // both the new and the old view.
    if (m_pViewActive) m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
  }
  if (doc) OnUpdateFrameTitle(TRUE);
  CWinApp* app = AfxGetApp();
  // The first top-level frame becomes the main window; a frame inside another window (a page
  // of a plug-in, a section) never does, or its end would end the program.
  if (app && !app->m_pMainWnd && !(GetStyle() & WS_CHILD)) app->m_pMainWnd = this;
}

void CFrameWnd::ActivateFrame(int cmd) {
  if (cmd == -1) cmd = SW_SHOW;
  ShowWindow(cmd);
  BringWindowToTop();
  // A frame of its own on the desktop that is already shown is only raised by the show: it is
  // made the active window too, so that keys and commands reach the frame brought forward. A
  // frame inside another window, a tool window and one that waits behind a dialog are left as
  // they are, as a show leaves them.
  if (ActivatingShow(cmd) && !(GetStyle() & (WS_CHILD | WS_DISABLED)) && !(GetExStyle() & WS_EX_TOOLWINDOW))
    SetForegroundWindow();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL add) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* d = GetActiveDocument();
  CString t = m_strTitle;
  // With the title "Editor" and a document "a.txt" this gives "a.txt - Editor" under
  // FWS_PREFIXTITLE and "Editor - a.txt" otherwise.
  if (add && d) t = (GetStyle() & FWS_PREFIXTITLE) ? d->GetTitle() + " - " + m_strTitle : m_strTitle + " - " + d->GetTitle();
  CString cur;
  GetWindowText(cur);
  // OnIdleUpdateCmdUI comes through here on each idle update, so the text is set only when it
  // differs, which spares needless repaints.
  if (cur != t) SetWindowText(t);
}

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }
void CFrameWnd::SetMessageText(LPCTSTR s) {
  // A frame without a status bar drops the message.
  if (CWnd* bar = GetMessageBar()) bar->SetWindowText(s);
}
void CFrameWnd::SetMessageText(UINT id) {
  CString s;
  s.LoadString(id);
  int nl = s.Find('\n');
  // Find gives -1 when there is no newline, and then the whole string is shown.
  SetMessageText(nl < 0 ? s : s.Left(nl));
}
LRESULT CFrameWnd::OnSetMessageString(WPARAM wp, LPARAM lp) {
  // A text pointer in lp wins over a string id in wp, and with both zero the bar keeps its text.
  // The pointer must still be valid when the message is handled.
  if (lp) SetMessageText(reinterpret_cast<LPCTSTR>(lp));
  else if (wp) SetMessageText(static_cast<UINT>(wp));
  return 0;
}

void CFrameWnd::BeginModalState() {
  // Calls nest: after two begins the count is 2, the first EndModalState leaves 1 and changes
  // nothing, and the second enables the windows again.
  if (m_cModalStack++ > 0) return;
  ForEachTopLevel([this](HWND h) {
    // Only windows owned by this frame and enabled at this moment are taken, so one that was
    // already disabled stays disabled after EndModalState.
    if (h != m_hWnd && ::IsWindowEnabled(h) && ::GetWindow(h, GW_OWNER) == m_hWnd) {
      ::EnableWindow(h, FALSE);
      m_disabledByModal.push_back(h);
    }
    return true;
  });
  EnableWindow(FALSE);
}
void CFrameWnd::EndModalState() {
  // An end without a begin returns before the decrement, so the count does not go below zero.
  if (m_cModalStack == 0 || --m_cModalStack > 0) return;
  EnableWindow(TRUE);
  // A window in the list may have been destroyed during the modal state, hence the check.
  for (HWND h : m_disabledByModal) if (::IsWindow(h)) ::EnableWindow(h, TRUE);
  m_disabledByModal.clear();
}

namespace {
// The frames whose command routes are running on this thread, the innermost last.
thread_local std::vector<HWND> t_routingFrames;

// Keeps a frame on the routing stack for the length of one OnCmdMsg call, whichever return ends
// it. It stores the handle and not the object, since a command may destroy the frame before the
// scope ends.
class RoutingFrameScope {
 public:
  explicit RoutingFrameScope(HWND frame) { t_routingFrames.push_back(frame); }
  ~RoutingFrameScope() { t_routingFrames.pop_back(); }
  // A copy would pop twice for one push.
  RoutingFrameScope(const RoutingFrameScope&) = delete;
  RoutingFrameScope& operator=(const RoutingFrameScope&) = delete;
};
}  // namespace

CFrameWnd* AfxGetRoutingFrame() {
  // A frame that went while its command ran (a close) no longer counts.
  if (t_routingFrames.empty() || !::IsWindow(t_routingFrames.back())) return nullptr;
  // The permanent lookup finds an existing object and does not make a temporary one for the
  // handle.
  CWnd* w = CWnd::FromHandlePermanent(t_routingFrames.back());
  return w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(w) : nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  const RoutingFrameScope routing(m_hWnd);
  // The active view (and through it its document) first, then the frame, then the application.
  if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd) && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  // The application is asked last, and the first taker ends the route. An update handler can
  // decline with ContinueRouting, as OnUpdateControlBarMenu does.
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, info);
}

BOOL CFrameWnd::OnCommand(WPARAM wp, LPARAM lp) {
  // Commands of disabled items are not carried out.
  UINT id = LOWORD(wp);
  // A zero lp means the command came from a menu or an accelerator; notifications from a control
  // carry its handle there and skip the probe.
  if (lp == 0 && m_bAutoMenuEnable && id != 0) {
    CCmdUI probe;
    probe.m_nID = id;
    probe.m_bEnableChanged = FALSE;
    // Runs the command's update handler without a menu item behind it and notes what it passes to
    // Enable. This is how a shortcut obeys the same rule that greys the menu item. It starts
    // enabled, so a command without an update handler goes through.
    struct Probe : CCmdUI {
      BOOL enabled = TRUE;
      void Enable(BOOL on) override { enabled = on; m_bEnableChanged = TRUE; }
      // There is no item to change here, so checks and texts from the handler are swallowed.
      void SetCheck(int) override {}
      void SetText(LPCTSTR) override {}
    } p;
    p.m_nID = id;
    p.DoUpdate(this, FALSE);
    // TRUE reports the command as dealt with, so a disabled one goes no further.
    if (!p.enabled) return TRUE;
  }
  return CWnd::OnCommand(wp, lp);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* m) {
  // The accelerators get key messages before the base class, so a shortcut wins over the handling
  // there.
  if (m_hAccelTable && m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST)
    if (TranslateAccelerator(m_hWnd, m_hAccelTable, m)) return TRUE;
  return CWnd::PreTranslateMessage(m);
}

void CFrameWnd::OnDestroy() {
  // The view's window goes down with the frame, so the pointer is dropped before anything can
  // route a command or focus to it.
  if (m_pViewActive) m_pViewActive = nullptr;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    // The end of the main window ends the message loop.
    PostQuitMessage(0);
  }
  // Control bars that float go with the frame.
  for (POSITION p = m_listControlBars.GetHeadPosition(); p;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(p));
    // A bar object may outlive the frame, so its pointer back is cleared.
    bar->m_pDockSite = nullptr;
  }
  // The menu the frame loaded goes with it.
  if (WndRecord* r = Find(m_hWnd); r && r->menu == &m_menu) r->menu = nullptr;
  // This comes after the window's record has let go of m_menu; the other way round the record
  // would briefly point to a destroyed menu.
  m_menu.DestroyMenu();
  CWnd::OnDestroy();
}

void CFrameWnd::OnClose() {
  CDocument* d = GetActiveDocument();
  // The document and then the application may refuse, and both are asked before anything is torn
  // down, so a refusal leaves the frame as it was.
  if (d && !d->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  // Only closing the main window asks about the other documents as well, because it ends the
  // program.
  if (app && app->m_pMainWnd == this && !app->SaveAllModified()) return;
  if (d && d->m_bAutoDelete) {
    // Closing the last frame of a document closes the document.
    bool other = false;
    // A view in another frame keeps the document open. Several views inside this frame do not
    // count as another.
    for (POSITION p = d->GetFirstViewPosition(); p;)
      if (d->GetNextView(p)->GetParentFrame() != this) other = true;
    if (!other) {
      // The document's own closing takes over from here, so the DestroyWindow below is not
      // reached.
      d->OnCloseDocument();
      return;
    }
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT t, int cx, int cy) {
  CWnd::OnSize(t, cx, cy);
  RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* dc) {
  // The view covers the client area; only the frame's own background is filled.
  return CWnd::OnEraseBkgnd(dc);
}

void CFrameWnd::OnActivate(UINT state, CWnd* other, BOOL min) {
  CWnd::OnActivate(state, other, min);
  // The view hears of activation here but not of deactivation.
  if (state != WA_INACTIVE && m_pViewActive) m_pViewActive->OnActivateFrame(state, this);
}

void CFrameWnd::OnSetFocus(CWnd* old) {
  // The frame hands the focus on, so that typing reaches the view.
  if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd)) m_pViewActive->SetFocus();
  else CWnd::OnSetFocus(old);
}

// Items of a popup take their state from the command route before they show.
void CFrameWnd::OnInitMenuPopup(CMenu* menu, UINT, BOOL sys) {
  if (sys || !menu || !m_bAutoMenuEnable) return;
  CCmdUI ui;
  ui.m_pMenu = menu;
  ui.m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
  for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex) {
    ui.m_nID = menu->GetMenuItemID(static_cast<int>(ui.m_nIndex));
    // Separators have the id 0 and submenus -1; neither has a command to ask about.
    if (ui.m_nID == 0 || ui.m_nID == static_cast<UINT>(-1)) continue;
    // TRUE greys an item that nothing on the route handles, whereas the probe in OnCommand passes
    // FALSE and lets such a command run.
    ui.DoUpdate(this, TRUE);
  }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  OnUpdateFrameTitle(TRUE);
  return 0;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
  // The menu command's id doubles as the bar's window id: ID_VIEW_TOOLBAR and AFX_IDW_TOOLBAR are
  // both 0xE800, and the status bar pair is 0xE801.
  CControlBar* bar = GetControlBar(ui->m_nID);
  if (!bar) {
    // Without such a bar here, a later target on the route may still set the item's state.
    ui->ContinueRouting();
    return;
  }
  ui->SetCheck(bar->IsVisible() ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT id) {
  CControlBar* bar = GetControlBar(id);
  // FALSE leaves the command unhandled, so it travels on along the route.
  if (!bar) return FALSE;
  ShowControlBar(bar, !bar->IsVisible(), FALSE);
  return TRUE;
}

// ---- layout ----

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  // Each bar cuts its strip off what is left of the client area, so the order of the children
  // decides who gets the full edge. In 800 by 600, a top bar 30 high takes (0,0)-(800,30), a left
  // bar 50 wide then takes (0,30)-(50,600), and the pane gets (50,30)-(800,600).
  for (HWND h : Children(m_hWnd)) {
    CWnd* w = CWnd::FromHandle(h);
    if (!w || !w->IsKindOf(RUNTIME_CLASS(CControlBar))) continue;
    auto* bar = static_cast<CControlBar*>(w);
    // A hidden bar takes no room. Dock bars are laid out regardless, since they hold other bars.
    if (!(bar->GetStyle() & WS_VISIBLE) && !bar->IsDockBar()) continue;
    DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
    // A bar without an alignment counts as horizontal and lands at the top through the last branch
    // below.
    bool horz = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0 || !align;
    CSize s = bar->CalcFixedLayout(TRUE, horz);
    CRect place;
    if (align & CBRS_ALIGN_BOTTOM) { place = CRect(r.left, r.bottom - s.cy, r.right, r.bottom); r.bottom -= s.cy; }
    else if (align & CBRS_ALIGN_LEFT) { place = CRect(r.left, r.top, r.left + s.cx, r.bottom); r.left += s.cx; }
    else if (align & CBRS_ALIGN_RIGHT) { place = CRect(r.right - s.cx, r.top, r.right, r.bottom); r.right -= s.cx; }
    else { place = CRect(r.left, r.top, r.right, r.top + s.cy); r.top += s.cy; }
    bar->MoveWindow(&place);
    // The dock bar must have its new size before it places the bars inside it.
    if (bar->IsDockBar()) static_cast<CDockBar*>(bar)->LayoutBars();
  }
  if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) pane->MoveWindow(&r);
}

// ---- docking ----

static const UINT kDockBarIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
// Runs parallel to kDockBarIds, index by index. The order is also the order of preference when a
// side is chosen for a bar.
static const DWORD kDockAligns[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};

void CFrameWnd::EnableDocking(DWORD style) {
  for (int i = 0; i < 4; ++i) {
    // A side that already has its dock bar is skipped, so docking can be enabled again later with
    // more sides.
    if (!(style & kDockAligns[i]) || GetControlBar(kDockBarIds[i])) continue;
    auto* dock = new CDockBar;
    // No pointer to the dock bar is kept here; it deletes itself with its window.
    dock->m_bAutoDelete = TRUE;
    dock->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kDockAligns[i], kDockBarIds[i]);
  }
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
  // The list holds plain pointers, each once; a doubled bar would be saved twice by GetDockState.
  // A bar has to be taken out before it is deleted.
  if (!m_listControlBars.Find(bar)) m_listControlBars.AddTail(bar);
}
void CFrameWnd::RemoveControlBar(CControlBar* bar) {
  if (POSITION p = m_listControlBars.Find(bar)) m_listControlBars.RemoveAt(p);
}

CControlBar* CFrameWnd::GetControlBar(UINT id) {
  // The frame's own list is searched and not its child windows, because a docked or floating bar
  // is a child of its dock bar. Bars without a window yet are passed over.
  for (POSITION p = m_listControlBars.GetHeadPosition(); p;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(p));
    if (bar->m_hWnd && bar->GetDlgCtrlID() == id) return bar;
  }
  return nullptr;
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockId, LPCRECT r) {
  CDockBar* dock = nullptr;
  // A given id is used without looking at the bar's dock style. With 0, the first existing side
  // the style allows is taken: a style of left and right skips top and bottom and picks left. A
  // style of 0 accepts any side.
  if (dockId) {
    dock = static_cast<CDockBar*>(GetControlBar(dockId));
  } else {
    for (int i = 0; i < 4 && !dock; ++i)
      if ((bar->m_dwDockStyle & kDockAligns[i]) || !bar->m_dwDockStyle) dock = static_cast<CDockBar*>(GetControlBar(kDockBarIds[i]));
  }
  if (dock) DockControlBar(bar, dock, r);
}

void CFrameWnd::DockControlBar(CControlBar* bar, CDockBar* dock, LPCRECT r) {
  if (!bar || !dock) return;
  CDockBar* old = bar->m_pDockBar;
  CWnd* oldFrame = old && old->m_bFloating ? old->GetParent() : nullptr;
  // The bar leaves its old dock bar first, so that it is not listed in two.
  if (old) old->RemoveControlBar(bar);
  dock->DockControlBar(bar, r);
  // The emptied floating frame is destroyed only after the bar has moved to its new parent;
  // earlier, the bar's window would go down with it. A frame that still holds bars stays.
  if (oldFrame && old->GetDockedCount() == 0) oldFrame->DestroyWindow();
  RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint pt, DWORD style) {
  if (!bar) return;
  CDockBar* old = bar->m_pDockBar;
  if (old && old->m_bFloating) {
    // A bar that already floats is only moved, along with everything else in its floating frame;
    // the style is not applied.
    old->GetParent()->SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // The floating frame also learns whether the bar sizes itself.
  CMiniDockFrameWnd* mini = CreateFloatingFrame(style | (bar->m_dwStyle & CBRS_SIZE_DYNAMIC));
  if (!mini) return;
  // The bar is undocked only once the floating frame exists, so a failure above leaves it docked.
  if (old) old->RemoveControlBar(bar);
  bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | (style & CBRS_ALIGN_ANY) | CBRS_FLOATING;
  mini->m_wndDockBar.DockControlBar(bar, nullptr);
  CSize s = bar->CalcFixedLayout(FALSE, (style & CBRS_ORIENT_HORZ) != 0);
  // A bar of 200 by 30 in a frame with a grip width of 10 gives a window of 214 by 34.
  mini->SetWindowPos(nullptr, pt.x, pt.y, s.cx + 4 + mini->GripWidth(), s.cy + 4, SWP_NOZORDER | SWP_NOACTIVATE);
  mini->RecalcLayout();
  // A hidden bar keeps its floating frame hidden too.
  if (bar->GetStyle() & WS_VISIBLE) mini->ShowWindow(SW_SHOWNA);
  RecalcLayout();
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD style) {
  CRuntimeClass* cls = m_pFloatingFrameClass ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
  CObject* made = cls->CreateObject();
  auto* mini = dynamic_cast<CMiniDockFrameWnd*>(made);
  if (!mini) {
    delete made;
    return nullptr;
  }
  if (!mini->Create(this, style)) {
    delete mini;
    return nullptr;
  }
  return mini;
}

void CFrameWnd::ReDockControlBar(CControlBar* bar, CDockBar* dock, LPCRECT r) {
  if (!bar) return;
  if (!dock) {
    // Here a dock style of 0 matches no side, and the bar stays where it is, unlike in
    // DockControlBar.
    for (int i = 0; i < 4 && !dock; ++i)
      if (bar->m_dwDockStyle & kDockAligns[i]) dock = static_cast<CDockBar*>(GetControlBar(kDockBarIds[i]));
  }
  if (dock) DockControlBar(bar, dock, r);
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
  if (!bar) return;
  bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  if (bar->IsFloating()) {
    CWnd* mini = bar->m_pDockBar->GetParent();
    // The floating frame follows its bar, or an empty frame would stay on the desktop. SW_SHOWNA
    // shows it without activating it.
    mini->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  }
  RecalcLayout();
}

// ---- dock state ----

// A floating place saved on a larger screen brought onto this one, with some of the frame showing.
static CPoint OnScreen(CPoint at) {
  const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  constexpr int kShown = 32;
  // On a screen 1920 wide, 2500 becomes 1888 and -50 becomes 0. The test keeps the upper bound
  // above zero, as clamp needs bounds in order.
  if (cx > kShown) at.x = std::clamp(at.x, 0, cx - kShown);
  if (cy > kShown) at.y = std::clamp(at.y, 0, cy - kShown);
  return at;
}

void CFrameWnd::GetDockState(CDockState& state) const {
  state.Clear();
  state.m_sizeScreen = CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  for (POSITION p = m_listControlBars.GetHeadPosition(); p;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(p));
    CControlBarInfo* info = state.NewBarInfo();
    info->m_pBar = bar;
    info->m_nBarID = bar->GetDlgCtrlID();
    info->m_bVisible = bar->IsVisible();
    info->m_bDockBar = bar->IsDockBar();
    info->m_bFloating = bar->IsFloating();
    info->m_bHorz = (bar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    info->m_nMRUWidth = static_cast<UINT>(bar->m_nMRUWidth);
    // A bar without a context leaves m_bDocking unset here, and SetDockState reads the remembered
    // places only when it is set.
    if (const CDockContext* context = bar->m_pDockContext) {
      info->m_bDocking = TRUE;
      info->m_uMRUDockID = context->m_uMRUDockID;
      info->m_rectMRUDockPos = context->m_rectMRUDockPos;
      info->m_dwMRUFloatStyle = context->m_dwMRUFloatStyle;
      info->m_ptMRUFloatPos = context->m_ptMRUFloatPos;
    }
    CRect r;
    // For a floating bar the place of its frame is kept, because that is the window
    // FloatControlBar positions.
    if (info->m_bFloating) bar->m_pDockBar->GetParent()->GetWindowRect(&r);
    else bar->GetWindowRect(&r);
    info->m_pointPos = r.TopLeft();
    if (info->m_bDockBar) {
      auto* dock = static_cast<CDockBar*>(bar);
      for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); ++i) {
        auto* b = static_cast<CControlBar*>(dock->m_arrBars[i]);
        // Ids are stored in the pointer array as plain numbers, and null still marks the end of a
        // row: bars A, B, null, C, null become their ids with zeros in the same places.
        info->m_arrBarID.Add(b ? reinterpret_cast<void*>(static_cast<uintptr_t>(b->GetDlgCtrlID())) : nullptr);
      }
    }
    state.m_arrBarInfo.Add(info);
  }
}

void CFrameWnd::SetDockState(const CDockState& state) {
  // Dock bars first: they give rows and order; floating bars after.
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    if (!info->m_bDockBar) continue;
    auto* dock = static_cast<CDockBar*>(GetControlBar(info->m_nBarID));
    // An entry whose id no longer belongs to a dock bar is ignored.
    if (!dock || !dock->IsDockBar()) continue;
    bool newRow = true;
    for (INT_PTR k = 0; k < info->m_arrBarID.GetSize(); ++k) {
      UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(info->m_arrBarID[k]));
      if (!id) { newRow = true; continue; }
      CControlBar* bar = GetControlBar(id);
      // A saved bar the frame does not have now is skipped, and the rest of its row closes up.
      if (!bar || bar->IsDockBar()) continue;
      CDockBar* old = bar->m_pDockBar;
      CWnd* oldFrame = old && old->m_bFloating ? old->GetParent() : nullptr;
      // Taking the bar out before appending it moves it and does not double it, even within the
      // same dock bar.
      if (old) old->RemoveControlBar(bar);
      // A row break is added only after a bar, so leading or repeated zeros make no empty rows: 0,
      // A, B, 0, 0, C on an empty dock bar becomes A, B, null, C, and the line after the loop adds
      // the closing null.
      if (newRow && dock->m_arrBars.GetSize() && dock->m_arrBars[dock->m_arrBars.GetSize() - 1]) dock->m_arrBars.Add(nullptr);
      dock->m_arrBars.Add(bar);
      bar->SetParent(dock);
      bar->m_pDockBar = dock;
      bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (dock->m_dwStyle & CBRS_ALIGN_ANY);
      // The floating frame goes once the bar has left it.
      if (oldFrame && old->GetDockedCount() == 0) oldFrame->DestroyWindow();
      newRow = false;
    }
    if (dock->m_arrBars.GetSize() && dock->m_arrBars[dock->m_arrBars.GetSize() - 1]) dock->m_arrBars.Add(nullptr);
  }
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    CControlBar* bar = GetControlBar(info->m_nBarID);
    if (!bar || info->m_bDockBar) continue;
    bar->m_nMRUWidth = static_cast<int>(info->m_nMRUWidth);
    if (CDockContext* context = bar->m_pDockContext; context && info->m_bDocking) {
      // Only the four sides are places to go back to; a float style keeps its sides and
      // float-multi bit.
      context->m_uMRUDockID = 0;
      for (UINT side : kDockBarIds)
        if (info->m_uMRUDockID == side) context->m_uMRUDockID = side;
      // Without a valid side the remembered rectangle has no dock bar to refer to, so it is
      // emptied.
      context->m_rectMRUDockPos = context->m_uMRUDockID ? info->m_rectMRUDockPos : CRect();
      const DWORD style = info->m_dwMRUFloatStyle & (CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);
      // For example 0x2041 is masked to 0x2040 and kept, while 0x1 loses its only bit and becomes
      // CBRS_ALIGN_TOP.
      context->m_dwMRUFloatStyle = (style & CBRS_ALIGN_ANY) ? style : CBRS_ALIGN_TOP;
      // Clamping would turn the mark (-1, -1) into (0, 0), which reads as a real place.
      context->m_ptMRUFloatPos = info->m_ptMRUFloatPos.x < 0 && info->m_ptMRUFloatPos.y < 0
                                     ? info->m_ptMRUFloatPos  // never floated
                                     : OnScreen(info->m_ptMRUFloatPos);
    }
    if (info->m_bFloating) FloatBarOfState(bar, *info, OnScreen(info->m_pointPos));
    // Visibility comes after floating, which can make a new frame; that frame is then shown or
    // hidden to match the bar.
    bar->ShowWindow(info->m_bVisible ? SW_SHOWNA : SW_HIDE);
    if (bar->IsFloating()) bar->m_pDockBar->GetParent()->ShowWindow(info->m_bVisible ? SW_SHOWNA : SW_HIDE);
  }
  RecalcLayout();
}

void CFrameWnd::FloatBarOfState(CControlBar* bar, const CControlBarInfo& info, CPoint at) {
  FloatControlBar(bar, at, info.m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
}

void CFrameWnd::SaveBarState(LPCTSTR name) const {
  CDockState s;
  GetDockState(s);
  s.SaveState(name);
}

void CFrameWnd::LoadBarState(LPCTSTR name) {
  CDockState s;
  s.LoadState(name);
  // A state without entries moves no bar and only lays the frame out again.
  SetDockState(s);
}

