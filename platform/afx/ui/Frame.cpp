// Frames, control bars, docking, the dock state in the profile, and the static splitter.
#include <QCursor>
#include <QToolTip>
#include <QWidget>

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
  // The walk starts at the parent, so a frame asked for its parent frame doesn't answer itself.
  // Windows without a CWnd, or of another class, are stepped over.
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    CWnd* w = FromHandle(h);
    if (w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(w);
  }
  return nullptr;
}

// Starts at the window itself when it is a frame, else at its parent frame, and climbs until a
// frame has no frame above it. Null when there is no frame at all on the way up.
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

CFrameWnd::CFrameWnd() = default;
// The table loaded by LoadFrame belongs to the frame and goes with it.
CFrameWnd::~CFrameWnd() {
  if (m_hAccelTable) DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // A system colour stands in for a brush handle as its index plus one, since index 0 would
  // otherwise read as a null brush. A class name that is already set is kept.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1)));
  return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR cls, LPCTSTR title, DWORD style, const RECT& r, CWnd* parent, LPCTSTR menuName,
                       DWORD ex, CCreateContext* ctx) {
  // Kept apart from the window text, because OnUpdateFrameTitle builds each title from this base
  // and would otherwise add the document's name again and again.
  m_strTitle = title;
  HMENU menu = nullptr;
  // A menu name given as text is passed over; a menu is loaded just for a resource number.
  if (menuName && IS_INTRESOURCE(menuName)) menu = ::LoadMenu(nullptr, menuName);
  if (menu) m_menu.Attach(menu);
  int x = r.left, y = r.top, cx, cy;
  // The test has to come before the subtraction: in rectDefault the left edge is the smallest int
  // and the right edge is 0, and their difference does not fit in an int.
  if (r.left == static_cast<int>(0x80000000)) {
    x = y = cx = cy = static_cast<int>(0x80000000);  // the default place: no size to work out
  } else {
    cx = r.right - r.left;
    cy = r.bottom - r.top;
  }
  if (!CreateEx(ex, cls, title, style, x, y, cx, cy, parent ? parent->GetSafeHwnd() : nullptr, menu, ctx)) return FALSE;
  if (menu) SetMenu(&m_menu);
  return TRUE;
}

// One id names the title string, the menu, the accelerators and the help topic. The title ends at
// the first newline of the string: "Editor\nText" gives "Editor".
BOOL CFrameWnd::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* ctx) {
  m_nIDHelp = id;
  CString full;
  full.LoadString(id);
  int nl = full.Find('\n');
  CString title = nl < 0 ? full : full.Left(nl);
  if (!Create(nullptr, title, style, rectDefault, parent, MAKEINTRESOURCE(id), 0, ctx)) return FALSE;
  m_hAccelTable = LoadAccelerators(nullptr, MAKEINTRESOURCE(id));
  // With a context the message isn't sent here; InitialUpdateFrame sends it, once the active view
  // is known. Sending it in both places would run the views' first update twice.
  if (!ctx) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  return TRUE;
}

// The context given to Create arrives here through lpCreateParams. The client window is made
// before the layout so that RecalcLayout finds a pane to place; a result of -1 stops the creation
// of the frame.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  auto* ctx = static_cast<CCreateContext*>(lpcs->lpCreateParams);
  if (!OnCreateClient(lpcs, ctx)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* ctx) {
  if (ctx && ctx->m_pNewViewClass) return CreateView(ctx, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

// Makes the view from its runtime class as a child of the frame, with an empty rectangle that
// RecalcLayout replaces. An object that is not a window is deleted and the answer is null; a null
// context or class gives null too.
CWnd* CFrameWnd::CreateView(CCreateContext* ctx, UINT id) {
  CObject* o = ctx && ctx->m_pNewViewClass ? ctx->m_pNewViewClass->CreateObject() : nullptr;
  auto* w = dynamic_cast<CWnd*>(o);
  if (!w) {
    delete o;
    return nullptr;
  }
  if (!w->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, CRect(0, 0, 0, 0), this, id, ctx)) return nullptr;
  return w;
}

// A frame frees itself after its window is gone, so it has to come from new, and nothing may use
// the pointer after DestroyWindow.
void CFrameWnd::PostNcDestroy() { delete this; }

// The member changes before the two notifications, so a view that asks for the active view from
// OnActivateView sees the new one. The old view is told first, and only while its window still
// exists. Setting the current view again does nothing.
void CFrameWnd::SetActiveView(CView* v, BOOL notify) {
  CView* old = m_pViewActive;
  if (v == old) return;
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
    // No notification here: the view hasn't had WM_INITIALUPDATE yet. It is told of its activation
    // further down, after that message and after the frame is shown.
    if (CWnd* pane = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE))
      if (pane->IsKindOf(RUNTIME_CLASS(CView))) SetActiveView(static_cast<CView*>(pane), FALSE);
  }
  // Goes out before the frame is shown, so the views have done their first update by the time they
  // are activated.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  if (visible) {
    ActivateFrame(-1);
    if (m_pViewActive) m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
  }
  if (doc) OnUpdateFrameTitle(TRUE);
  CWinApp* app = AfxGetApp();
  // The first frame to get here becomes the main window if none is set; OnDestroy ends the message
  // loop when that frame goes.
  if (app && !app->m_pMainWnd) app->m_pMainWnd = this;
}

// A command of -1 stands for a plain SW_SHOW; other values go to ShowWindow as they are.
void CFrameWnd::ActivateFrame(int cmd) {
  ShowWindow(cmd == -1 ? SW_SHOW : cmd);
  BringWindowToTop();
}

// Works for frames with FWS_ADDTOTITLE. With the base title "Editor" and a document "a.txt" the
// result is "a.txt - Editor" under FWS_PREFIXTITLE, else "Editor - a.txt". Without a document, or
// with add off, the base title stands alone.
void CFrameWnd::OnUpdateFrameTitle(BOOL add) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* d = GetActiveDocument();
  CString t = m_strTitle;
  if (add && d) t = (GetStyle() & FWS_PREFIXTITLE) ? d->GetTitle() + " - " + m_strTitle : m_strTitle + " - " + d->GetTitle();
  // The idle message comes here over and over, so the caption is set only when it differs from
  // what the window shows.
  CString cur;
  GetWindowText(cur);
  if (cur != t) SetWindowText(t);
}

// The bar is looked up by its id among all descendants. Text set on it as window text reaches
// CStatusBar::OnSetText, which puts it into the message pane.
CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }
void CFrameWnd::SetMessageText(LPCTSTR s) {
  if (CWnd* bar = GetMessageBar()) bar->SetWindowText(s);
}
void CFrameWnd::SetMessageText(UINT id) {
  CString s;
  s.LoadString(id);
  // A command's string holds the status text before the newline and the tool tip after it;
  // CToolBar::GetToolTipText takes the other half.
  int nl = s.Find('\n');
  SetMessageText(nl < 0 ? s : s.Left(nl));
}
LRESULT CFrameWnd::OnSetMessageString(WPARAM wp, LPARAM lp) {
  // A text pointer wins over a string id. With both zero the bar keeps its text.
  if (lp) SetMessageText(reinterpret_cast<LPCTSTR>(lp));
  else if (wp) SetMessageText(static_cast<UINT>(wp));
  return 0;
}

void CFrameWnd::BeginModalState() {
  // Calls nest: the first one disables the windows, later ones just count, and EndModalState has
  // to be called as often before anything is enabled again.
  if (m_cModalStack++ > 0) return;
  ForEachTopLevel([this](HWND h) {
    if (h != m_hWnd && ::IsWindowEnabled(h) && ::GetWindow(h, GW_OWNER) == m_hWnd) {
      ::EnableWindow(h, FALSE);
      // Only windows that were enabled are noted, so a window that was already disabled for
      // another reason stays disabled when the modal state ends.
      m_disabledByModal.push_back(h);
    }
    return true;
  });
  EnableWindow(FALSE);
}
void CFrameWnd::EndModalState() {
  // An extra call with the count at zero is ignored, so the count can't go below zero.
  if (m_cModalStack == 0 || --m_cModalStack > 0) return;
  EnableWindow(TRUE);
  // A window noted at the start may have been destroyed in the meantime, hence the check on each
  // handle.
  for (HWND h : m_disabledByModal) if (::IsWindow(h)) ::EnableWindow(h, TRUE);
  m_disabledByModal.clear();
}

// The first handler that takes the command ends the route. A view whose window is already gone is
// skipped, and without an application object the route ends at the frame.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  // The active view (and through it its document) first, then the frame, then the application.
  if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd) && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, info);
}

BOOL CFrameWnd::OnCommand(WPARAM wp, LPARAM lp) {
  // Commands of disabled items are not carried out.
  UINT id = LOWORD(wp);
  // Menu items, accelerators and CToolBar::ClickButton send a zero lParam. A notification from a
  // control carries the control's handle there, and passes without this check.
  if (lp == 0 && m_bAutoMenuEnable && id != 0) {
    CCmdUI probe;
    probe.m_nID = id;
    probe.m_bEnableChanged = FALSE;
    // Collects what an update handler says about the command without touching a menu or a button.
    // The state starts as enabled, so a command that has no update handler goes through.
    struct Probe : CCmdUI {
      BOOL enabled = TRUE;
      void Enable(BOOL on) override { enabled = on; m_bEnableChanged = TRUE; }
      void SetCheck(int) override {}
      void SetText(LPCTSTR) override {}
    } p;
    p.m_nID = id;
    // FALSE keeps DoUpdate from disabling a command merely because no handler was found for it.
    p.DoUpdate(this, FALSE);
    // TRUE reports the command as handled, which ends it here: an accelerator for a greyed item
    // does nothing.
    if (!p.enabled) return TRUE;
  }
  return CWnd::OnCommand(wp, lp);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* m) {
  // Accelerators are tried before the base class sees the key, and other kinds of message skip the
  // table. A key that was translated goes no further.
  if (m_hAccelTable && m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST)
    if (TranslateAccelerator(m_hWnd, m_hAccelTable, m)) return TRUE;
  return CWnd::PreTranslateMessage(m);
}

void CFrameWnd::OnDestroy() {
  // Cleared at once, so commands and focus changes during the rest of the destruction are not sent
  // to a view that is going away.
  if (m_pViewActive) m_pViewActive = nullptr;
  CWinApp* app = AfxGetApp();
  // Losing the main window is what ends the application: the pointer is cleared and the quit
  // message posted. Other frames just close.
  if (app && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    PostQuitMessage(0);
  }
  // Control bars that float go with the frame.
  for (POSITION p = m_listControlBars.GetHeadPosition(); p;) {
    // A bar may outlive the frame. With the pointer cleared, the bar's destructor doesn't call
    // RemoveControlBar on a frame that has already deleted itself.
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(p));
    bar->m_pDockSite = nullptr;
  }
  CWnd::OnDestroy();
}

// Closing can be stopped twice before anything is destroyed: by the document, and, for the main
// window, by the question about all modified documents.
void CFrameWnd::OnClose() {
  CDocument* d = GetActiveDocument();
  if (d && !d->CanCloseFrame(this)) return;
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this && !app->SaveAllModified()) return;
  if (d && d->m_bAutoDelete) {
    // Closing the last frame of a document closes the document.
    bool other = false;
    // A single view in another frame is enough to keep the document open; then just this frame's
    // window is destroyed.
    for (POSITION p = d->GetFirstViewPosition(); p;)
      if (d->GetNextView(p)->GetParentFrame() != this) other = true;
    if (!other) {
      // The document does the closing on this path; the return skips the DestroyWindow below, as
      // the frame may no longer exist.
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
  // The view hears of the frame being activated, not of it being deactivated.
  if (state != WA_INACTIVE && m_pViewActive) m_pViewActive->OnActivateFrame(state, this);
}

void CFrameWnd::OnSetFocus(CWnd* old) {
  // The frame passes the focus on to its view, so that keys typed after switching back to the
  // frame go to the view.
  if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd)) m_pViewActive->SetFocus();
  else CWnd::OnSetFocus(old);
}

// Items of a popup take their state from the command route before they show.
void CFrameWnd::OnInitMenuPopup(CMenu* menu, UINT, BOOL sys) {
  // The system menu is left alone, and a frame with m_bAutoMenuEnable off controls its items
  // itself.
  if (sys || !menu || !m_bAutoMenuEnable) return;
  CCmdUI ui;
  ui.m_pMenu = menu;
  ui.m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
  for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex) {
    ui.m_nID = menu->GetMenuItemID(static_cast<int>(ui.m_nIndex));
    // Separators have the id 0 and items that open a submenu answer -1. Neither is a command; a
    // submenu's own items are updated when it opens.
    if (ui.m_nID == 0 || ui.m_nID == static_cast<UINT>(-1)) continue;
    // TRUE here, unlike in OnCommand: an item for which no handler exists is shown greyed.
    ui.DoUpdate(this, TRUE);
  }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // Idle time is when a change of the document's name or of the active view reaches the caption.
  OnUpdateFrameTitle(TRUE);
  return 0;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
  // The menu command and the bar share one id, so a bar made with another id isn't found here. The
  // update then travels on to other handlers.
  CControlBar* bar = GetControlBar(ui->m_nID);
  if (!bar) {
    ui->ContinueRouting();
    return;
  }
  ui->SetCheck(bar->IsVisible() ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT id) {
  CControlBar* bar = GetControlBar(id);
  // FALSE lets the command go on to the next handler when the frame has no bar with that id.
  if (!bar) return FALSE;
  ShowControlBar(bar, !bar->IsVisible(), FALSE);
  return TRUE;
}

// ---- layout ----

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  // The bars take their strips in child order, so an earlier one gets the full edge. With a client
  // area of 800 by 600, a top bar 28 high takes (0,0)-(800,28); a bottom bar 22 high then takes
  // (0,578)-(800,600), and the pane is left with (0,28)-(800,578).
  for (HWND h : Children(m_hWnd)) {
    CWnd* w = CWnd::FromHandle(h);
    if (!w || !w->IsKindOf(RUNTIME_CLASS(CControlBar))) continue;
    auto* bar = static_cast<CControlBar*>(w);
    // Hidden bars take no room. Dock bars go through regardless; one without visible bars works
    // out as zero thick and so costs nothing.
    if (!(bar->GetStyle() & WS_VISIBLE) && !bar->IsDockBar()) continue;
    DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
    // A bar with no alignment bits is laid out as a top bar, here and in the last branch below.
    bool horz = (align & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0 || !align;
    // Just the thickness of this size counts. The other side is often 32767, meaning "as long as
    // there is room", and is replaced by the edge of the remaining area.
    CSize s = bar->CalcFixedLayout(TRUE, horz);
    CRect place;
    if (align & CBRS_ALIGN_BOTTOM) { place = CRect(r.left, r.bottom - s.cy, r.right, r.bottom); r.bottom -= s.cy; }
    else if (align & CBRS_ALIGN_LEFT) { place = CRect(r.left, r.top, r.left + s.cx, r.bottom); r.left += s.cx; }
    else if (align & CBRS_ALIGN_RIGHT) { place = CRect(r.right - s.cx, r.top, r.right, r.bottom); r.right -= s.cx; }
    else { place = CRect(r.left, r.top, r.right, r.top + s.cy); r.top += s.cy; }
    bar->MoveWindow(&place);
    // Called directly, because moving a window to the size it already has need not bring a
    // WM_SIZE, while the bars inside may have changed places.
    if (bar->IsDockBar()) static_cast<CDockBar*>(bar)->LayoutBars();
  }
  // The pane gets what the bars left over, so it has to be placed last.
  if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) pane->MoveWindow(&r);
}

// ---- docking ----

static const UINT kDockBarIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
// Goes with kDockBarIds index by index: entry i of both describes the same side. The order is also
// the order in which DockControlBar tries the sides.
static const DWORD kDockAligns[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};

void CFrameWnd::EnableDocking(DWORD style) {
  for (int i = 0; i < 4; ++i) {
    // A side that already has its dock bar is skipped, so the call can be repeated with more
    // sides.
    if (!(style & kDockAligns[i]) || GetControlBar(kDockBarIds[i])) continue;
    auto* dock = new CDockBar;
    // Nobody keeps the pointer; the dock bar deletes itself in PostNcDestroy. Create adds it to
    // m_listControlBars, which is how GetControlBar finds it later.
    dock->m_bAutoDelete = TRUE;
    dock->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kDockAligns[i], kDockBarIds[i]);
  }
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
  // Docking may register the same bar twice over, so a bar already in the list isn't added again.
  if (!m_listControlBars.Find(bar)) m_listControlBars.AddTail(bar);
}
void CFrameWnd::RemoveControlBar(CControlBar* bar) {
  if (POSITION p = m_listControlBars.Find(bar)) m_listControlBars.RemoveAt(p);
}

// Searches ordinary bars and dock bars alike. A bar whose window doesn't exist has no id to
// compare and is skipped.
CControlBar* CFrameWnd::GetControlBar(UINT id) {
  for (POSITION p = m_listControlBars.GetHeadPosition(); p;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(p));
    if (bar->m_hWnd && bar->GetDlgCtrlID() == id) return bar;
  }
  return nullptr;
}

// With dockId 0 the bar goes to the first side, in the order top, bottom, left, right, that it
// allows and that the frame has a dock bar for. A bar allowing left and right lands on the left.
// No permission bits means any side. When no dock bar is found, nothing changes.
void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockId, LPCRECT r) {
  CDockBar* dock = nullptr;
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
  // The floating frame has to be looked up now, while the bar still tells where it sits.
  CWnd* oldFrame = old && old->m_bFloating ? old->GetParent() : nullptr;
  // Removed before it is added, so a bar that moves within one dock bar isn't listed there twice.
  if (old) old->RemoveControlBar(bar);
  dock->DockControlBar(bar, r);
  // The frame goes only after the bar has a new parent, as destroying it earlier would destroy the
  // bar's window too. The count is read first because the old dock bar is a member of that frame
  // and is freed with it.
  if (oldFrame && old->GetDockedCount() == 0) oldFrame->DestroyWindow();
  RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint pt, DWORD style) {
  if (!bar) return;
  CDockBar* old = bar->m_pDockBar;
  // A bar that floats already keeps its frame, which is simply moved; the style isn't looked at
  // then.
  if (old && old->m_bFloating) {
    old->GetParent()->SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // The new frame is created before the bar leaves its old place, so a failure leaves the bar
  // docked as it was.
  auto* mini = new CMiniDockFrameWnd;
  if (!mini->Create(this, style)) {
    delete mini;
    return;
  }
  if (old) old->RemoveControlBar(bar);
  // Set before docking: a floating dock bar keeps the alignment it finds on the bar, while a
  // docked one imposes its own. The alignment decides whether the bar lays itself out across or
  // down.
  bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | (style & CBRS_ALIGN_ANY) | CBRS_FLOATING;
  mini->m_wndDockBar.DockControlBar(bar, nullptr);
  CSize s = bar->CalcFixedLayout(FALSE, (style & CBRS_ORIENT_HORZ) != 0);
  mini->SetWindowPos(nullptr, pt.x, pt.y, s.cx + 4, s.cy + 4, SWP_NOZORDER | SWP_NOACTIVATE);
  mini->RecalcLayout();
  // The frame appears without taking the activation, and stays hidden for a hidden bar, so no
  // empty caption shows.
  if (bar->GetStyle() & WS_VISIBLE) mini->ShowWindow(SW_SHOWNA);
  // The main frame closes the gap the bar left behind.
  RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
  if (!bar) return;
  bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  // A floating bar's frame is shown and hidden with it; otherwise an empty frame would remain on
  // the screen.
  if (bar->IsFloating()) {
    CWnd* mini = bar->m_pDockBar->GetParent();
    mini->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  }
  RecalcLayout();
}

// ---- dock state ----

void CFrameWnd::GetDockState(CDockState& state) const {
  // The state may hold the records of an earlier call, and Clear deletes them. The records made
  // below belong to the state in the same way.
  state.Clear();
  state.m_sizeScreen = CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  for (POSITION p = m_listControlBars.GetHeadPosition(); p;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(p));
    auto* info = new CControlBarInfo;
    info->m_pBar = bar;
    info->m_nBarID = bar->GetDlgCtrlID();
    info->m_bVisible = bar->IsVisible();
    info->m_bDockBar = bar->IsDockBar();
    info->m_bFloating = bar->IsFloating();
    info->m_bHorz = (bar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    info->m_nMRUWidth = static_cast<UINT>(bar->m_nMRUWidth);
    CRect r;
    // For a floating bar the position is that of its small frame, which is the point
    // FloatControlBar expects when the state is restored.
    if (info->m_bFloating) bar->m_pDockBar->GetParent()->GetWindowRect(&r);
    else bar->GetWindowRect(&r);
    info->m_pointPos = r.TopLeft();
    if (info->m_bDockBar) {
      auto* dock = static_cast<CDockBar*>(bar);
      for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); ++i) {
        auto* b = static_cast<CControlBar*>(dock->m_arrBars[i]);
        // The row breaks are stored as id 0. Two rows, A and B above C, become 0, A, B, 0, C, 0,
        // and SetDockState rebuilds the rows from the zeros.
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
    // The id comes from stored data, so the bar found under it may be of another kind; the cast
    // counts only after IsDockBar agrees.
    if (!dock || !dock->IsDockBar()) continue;
    bool newRow = true;
    for (INT_PTR k = 0; k < info->m_arrBarID.GetSize(); ++k) {
      UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(info->m_arrBarID[k]));
      // A zero ends the row; the break itself is added when the next bar arrives, so rows whose
      // bars are gone leave nothing behind.
      if (!id) { newRow = true; continue; }
      CControlBar* bar = GetControlBar(id);
      if (!bar || bar->IsDockBar()) continue;
      CDockBar* old = bar->m_pDockBar;
      CWnd* oldFrame = old && old->m_bFloating ? old->GetParent() : nullptr;
      // Done even when the bar already sits in this dock bar: taking each one out and adding it at
      // the end produces the stored order.
      if (old) old->RemoveControlBar(bar);
      // A break goes in only after a bar, since two breaks in a row would be an empty row.
      if (newRow && dock->m_arrBars.GetSize() && dock->m_arrBars[dock->m_arrBars.GetSize() - 1]) dock->m_arrBars.Add(nullptr);
      dock->m_arrBars.Add(bar);
      // The same steps as CDockBar::DockControlBar, but at the end of the list and without a
      // rectangle, as the stored order already fixes the place.
      bar->SetParent(dock);
      bar->m_pDockBar = dock;
      bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (dock->m_dwStyle & CBRS_ALIGN_ANY);
      // The floating frame goes once the bar has left it.
      if (oldFrame && old->GetDockedCount() == 0) oldFrame->DestroyWindow();
      newRow = false;
    }
    // The list has to end with a break: the search for a row in CDockBar::DockControlBar
    // recognizes a row by the null that follows it.
    if (dock->m_arrBars.GetSize() && dock->m_arrBars[dock->m_arrBars.GetSize() - 1]) dock->m_arrBars.Add(nullptr);
  }
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    CControlBar* bar = GetControlBar(info->m_nBarID);
    if (!bar || info->m_bDockBar) continue;
    // A bar stored as docked was placed by the first pass and gets just its visibility here. Bars
    // the state doesn't mention stay where they are.
    if (info->m_bFloating) FloatControlBar(bar, info->m_pointPos, info->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
    bar->ShowWindow(info->m_bVisible ? SW_SHOWNA : SW_HIDE);
    if (bar->IsFloating()) bar->m_pDockBar->GetParent()->ShowWindow(info->m_bVisible ? SW_SHOWNA : SW_HIDE);
  }
  RecalcLayout();
}

void CFrameWnd::SaveBarState(LPCTSTR name) const {
  CDockState s;
  GetDockState(s);
  s.SaveState(name);
}

void CFrameWnd::LoadBarState(LPCTSTR name) {
  CDockState s;
  // When nothing was stored under the name the state comes back without records, and SetDockState
  // then does no more than lay out the frame again.
  s.LoadState(name);
  SetDockState(s);
}

// ---------------------------------------------------------------- CMiniFrameWnd

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
CMiniFrameWnd::CMiniFrameWnd() = default;
BOOL CMiniFrameWnd::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT) {
  return CreateEx(0, cls, name, style, r, parent);
}
BOOL CMiniFrameWnd::CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT) {
  m_strTitle = name;
  // With WS_CHILD taken out the window is a top-level one and the parent handle names its owner.
  // GetParentFrame climbs through the owner too, which is how a floating bar finds the main frame.
  return CWnd::CreateEx(ex | WS_EX_TOOLWINDOW, cls, name, style & ~WS_CHILD, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, parent ? parent->GetSafeHwnd() : nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------- CControlBar

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;
CControlBar::~CControlBar() {
  // Both pointers lead to lists that hold this bar, so it takes itself out of them. The frame and
  // the dock bar clear these pointers when they go first.
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  if (m_pDockBar && ::IsWindow(m_pDockBar->m_hWnd)) m_pDockBar->RemoveControlBar(this);
}

void CControlBar::PostNcDestroy() {
  // A bar that is a member of its frame must leave m_bAutoDelete off; one made with new and not
  // kept by anybody turns it on.
  if (m_bAutoDelete) delete this;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL horz) {
  CRect r;
  GetWindowRect(&r);
  // The bar keeps its present thickness, and 32767 stands for as long as the frame allows.
  return horz ? CSize(32767, r.Height()) : CSize(r.Width(), 32767);
}

void CControlBar::EnableDocking(DWORD style) {
  m_dwDockStyle = style;
  // A bar created inside a frame usually knows its site already; for others the nearest frame
  // above becomes the site.
  if (!m_pDockSite) m_pDockSite = GetParentFrame();
}

void CControlBar::SetBarStyle(DWORD s) {
  m_dwStyle = s;
  Invalidate();
}

BOOL CControlBar::IsFloating() const { return m_pDockBar && m_pDockBar->m_bFloating; }
// Reads the bar's own style bit, so a bar inside a hidden frame still counts as visible.
BOOL CControlBar::IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }
CFrameWnd* CControlBar::GetDockingFrame() const {
  CFrameWnd* f = GetParentFrame();
  // For a floating bar the nearest frame is the small one around it. The frame that owns that one
  // is wanted, since it keeps the list of bars and routes the commands.
  if (f && f->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) f = f->GetParentFrame();
  if (!f && m_pDockSite) f = m_pDockSite;
  return f;
}
void CControlBar::SetBorders(int l, int t, int r, int b) {
  m_cxLeftBorder = l;
  m_cyTopBorder = t;
  m_cxRightBorder = r;
  m_cyBottomBorder = b;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wp, LPARAM) {
  // The site is preferred to the parent, so that a floating bar is updated by the main frame's
  // handlers. Hidden bars skip the work; they catch up on the next idle message after being shown.
  CFrameWnd* target = m_pDockSite ? m_pDockSite : GetDockingFrame();
  if (target && (GetStyle() & WS_VISIBLE)) OnUpdateCmdUI(target, static_cast<BOOL>(wp));
  return 0;
}

void CControlBar::OnPaint() {
  CPaintDC dc(this);
  DoPaint(&dc);
}
BOOL CControlBar::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}
void CControlBar::DoPaint(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  if (m_dwStyle & CBRS_BORDER_TOP) dc->FillSolidRect(r.left, r.top, r.Width(), 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  if (m_dwStyle & CBRS_BORDER_BOTTOM) dc->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, ::GetSysColor(COLOR_BTNSHADOW));
}

// ---------------------------------------------------------------- CDockBar

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)
BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL floating) : m_bFloating(floating) { m_arrBars.Add(nullptr); }

BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id) {
  // The bar bits live in m_dwStyle and are taken out of the window style, where the same bit
  // values would mean something else.
  m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
  if (!CWnd::Create(nullptr, nullptr, style & ~CBRS_ALL, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  m_pDockSite = static_cast<CFrameWnd*>(parent);
  // Registering is what lets GetControlBar find the dock bar by its side's id.
  if (parent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(parent)->AddControlBar(this);
  return TRUE;
}

int CDockBar::GetDockedCount() const {
  int n = 0;
  // Null entries are row breaks, not bars.
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) if (m_arrBars[i]) ++n;
  return n;
}
int CDockBar::GetDockedVisibleCount() const {
  int n = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
    if (auto* b = static_cast<CControlBar*>(m_arrBars[i]); b && b->IsVisible()) ++n;
  return n;
}

void CDockBar::DockControlBar(CControlBar* bar, LPCRECT r) {
  // A floating dock bar lays its bars out in horizontal rows whatever its alignment.
  bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating;
  // A docked bar takes over the side of the dock bar. A floating one keeps the alignment it came
  // with, which FloatControlBar has just set.
  bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) |
                   (m_bFloating ? (bar->m_dwStyle & CBRS_ALIGN_ANY) | CBRS_FLOATING : (m_dwStyle & CBRS_ALIGN_ANY));
  bar->SetParent(this);
  bar->m_pDockBar = this;
  // Rows are runs between null entries; a rectangle picks the row it falls in and the place
  // in that row from its leading edge ("dock to the right of" another bar).
  INT_PTR insertAt = m_arrBars.GetSize();
  bool newRow = true;
  // A list with one entry is just the opening break, so there is no row to search. The rectangle
  // is in screen coordinates and is converted below.
  if (r && m_arrBars.GetSize() > 1) {
    CRect want(r);
    ScreenToClient(&want);
    // The first value picks the row and the second the place along it: top and left for horizontal
    // rows, left and top for vertical ones.
    int coord = horz ? want.top : want.left;
    int lead = horz ? want.left : want.top;
    INT_PTR rowStart = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
      auto* b = static_cast<CControlBar*>(m_arrBars[i]);
      if (b) continue;
      // A row ends at i; see whether coord falls within the row [rowStart, i).
      CRect rowRect(0, 0, 0, 0);
      // Tells a row with bars from an empty one, and makes the first bar's rectangle replace the
      // empty start value.
      bool any = false;
      for (INT_PTR k = rowStart; k < i; ++k) {
        auto* rb = static_cast<CControlBar*>(m_arrBars[k]);
        if (!rb) continue;
        CRect br;
        rb->GetWindowRect(&br);
        ScreenToClient(&br);
        rowRect = any ? (rowRect | br) : br;
        any = true;
      }
      if (any && coord >= (horz ? rowRect.top : rowRect.left) && coord < (horz ? rowRect.bottom : rowRect.right)) {
        // The end of the row, just before its break, unless a bar further along is found below.
        insertAt = i;
        for (INT_PTR k = rowStart; k < i; ++k) {
          auto* rb = static_cast<CControlBar*>(m_arrBars[k]);
          if (!rb) continue;
          CRect br;
          rb->GetWindowRect(&br);
          ScreenToClient(&br);
          // The bar goes in front of the first one that starts beyond its leading edge. With bars
          // starting at 0 and 100, an edge at 40 puts it between them and an edge at 150 puts it
          // last.
          if (lead < (horz ? br.left : br.top)) { insertAt = k; break; }
        }
        newRow = false;
        break;
      }
      rowStart = i + 1;
    }
  }
  // No row matched, so the bar gets one of its own at the end. From the initial [null], adding A
  // gives [null, A, null], and adding B then gives [null, A, null, B, null].
  if (newRow) {
    if (m_arrBars.GetSize() == 0 || m_arrBars[m_arrBars.GetSize() - 1]) m_arrBars.Add(nullptr);
    m_arrBars.Add(bar);
    m_arrBars.Add(nullptr);
  } else {
    m_arrBars.InsertAt(insertAt, bar);
  }
  if (m_pDockSite && !m_bFloating) m_pDockSite->AddControlBar(bar);
  // A floating bar is registered with the main frame here, so it can still be found by id and its
  // state saved. For a docked bar this often repeats the call above, which AddControlBar ignores.
  if (CFrameWnd* site = bar->GetDockingFrame()) site->AddControlBar(bar);
}

CDockBar::~CDockBar() {
  // Bars that outlive the dock bar lose their pointer to it, so their destructors don't reach into
  // freed memory. A bar that has moved on to another dock bar is left alone.
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
    if (auto* bar = static_cast<CControlBar*>(m_arrBars[i]); bar && bar->m_pDockBar == this) bar->m_pDockBar = nullptr;
}

BOOL CDockBar::RemoveControlBar(CControlBar* bar) {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    if (m_arrBars[i] != bar) continue;
    m_arrBars.RemoveAt(i);
    // Collapse an empty row (two nulls in a row).
    if (i > 0 && i < m_arrBars.GetSize() && !m_arrBars[i] && !m_arrBars[i - 1]) m_arrBars.RemoveAt(i);
    // Only the list and the pointer change; the window keeps its parent until it is docked
    // elsewhere.
    bar->m_pDockBar = nullptr;
    return TRUE;
  }
  return FALSE;
}

// Adds up the thickness of the rows, each as thick as its thickest visible bar. Horizontal rows of
// 28 and 30 make a dock bar 58 high; without visible bars it is 0.
CSize CDockBar::CalcFixedLayout(BOOL, BOOL) {
  bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating;
  int total = 0, row = 0, along = 0, rowAlong = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* b = static_cast<CControlBar*>(m_arrBars[i]);
    if (!b) {
      total += row;
      along = std::max(along, rowAlong);
      row = rowAlong = 0;
      continue;
    }
    if (!b->IsVisible()) continue;
    CSize s = b->CalcFixedLayout(FALSE, horz);
    row = std::max(row, static_cast<int>(horz ? s.cy : s.cx));
    rowAlong += horz ? s.cx : s.cy;
  }
  // Counts a last row that isn't closed by a break; after a break it adds 0.
  total += row;
  along = std::max(along, rowAlong);
  // A floating dock bar answers the length of its longest row, a docked one fills the whole side.
  return horz ? CSize(m_bFloating ? along : 32767, total) : CSize(total, 32767);
}

// Walks the rows the way CalcFixedLayout does, and the two have to agree or bars would be cut off.
// In a row with A of 100 by 28 and B of 80 by 30, A starts at 0, B at 100, and the next row begins
// 30 further down.
void CDockBar::LayoutBars() {
  bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating;
  int offset = 0, row = 0, pos = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* b = static_cast<CControlBar*>(m_arrBars[i]);
    if (!b) {
      offset += row;
      row = pos = 0;
      continue;
    }
    if (!b->IsVisible()) continue;
    CSize s = b->CalcFixedLayout(FALSE, horz);
    if (horz) b->MoveWindow(pos, offset, s.cx, s.cy);
    else b->MoveWindow(offset, pos, s.cx, s.cy);
    pos += horz ? s.cx : s.cy;
    row = std::max(row, static_cast<int>(horz ? s.cy : s.cx));
  }
}

void CDockBar::OnSize(UINT t, int cx, int cy) {
  CControlBar::OnSize(t, cx, cy);
  LayoutBars();
}

// ---------------------------------------------------------------- CMiniDockFrameWnd

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)
BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CWnd* parent, DWORD) {
  // The window is a popup owned by the parent, and its size is provisional; FloatControlBar sets
  // the real one once it knows the bar.
  if (!CMiniFrameWnd::CreateEx(0, nullptr, "", WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_SYNCACTIVE, CRect(0, 0, 100, 40), parent))
    return FALSE;
  m_wndDockBar.m_bFloating = TRUE;
  return m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_FLOAT);
}

void CMiniDockFrameWnd::RecalcLayout(BOOL) {
  // The frame's window exists before the dock bar's does, and there is nothing to lay out until
  // both are there.
  if (!m_hWnd || !m_wndDockBar.m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  m_wndDockBar.MoveWindow(&r);
  m_wndDockBar.LayoutBars();
}

void CMiniDockFrameWnd::OnClose() {
  // Closing a floating bar hides it (and this frame).
  for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i)
    if (auto* b = static_cast<CControlBar*>(m_wndDockBar.m_arrBars[i])) b->ShowWindow(SW_HIDE);
  // Hidden, not destroyed: the bar stays in this frame and at this place, and ShowControlBar
  // brings both back.
  ShowWindow(SW_HIDE);
}

// ---------------------------------------------------------------- CToolBar

struct CToolBar::Impl {
  struct Button {
    UINT id = 0;
    UINT style = 0;
    // An index into the strip, or, for a separator, its width in pixels.
    int image = -1;
    CString text;
  };
  std::vector<Button> buttons;
  CSize sizeButton{23, 22};
  CSize sizeImage{16, 15};
  // The images of all buttons side by side, each as wide as sizeImage. Null when there is no
  // bitmap, and then the buttons show their text.
  QImage strip;
  // The button held down by the mouse, -1 for none. Its command is sent on release.
  int pressed = -1;
  bool pressedArrow = false;
  int hover = -1;
};

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CToolBar::CToolBar() : m_pImpl(new Impl) {}
CToolBar::~CToolBar() { delete m_pImpl; }

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
  return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id) {
  m_dwStyle = style & CBRS_ALL;
  if (ctrlStyle & TBSTYLE_EX_DRAWDDARROWS) m_dwExStyle |= TBSTYLE_EX_DRAWDDARROWS;
  if (!CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, 100, m_pImpl->sizeButton.cy + 6), parent, id))
    return FALSE;
  // A tool bar inside another kind of window, such as a dialog bar, belongs to the nearest frame
  // above it.
  m_pDockSite = parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : GetParentFrame();
  if (m_pDockSite) m_pDockSite->AddControlBar(this);
  return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
  const AfxToolBarResource* tb = AfxFindToolBar(id);
  if (!tb) return FALSE;
  // A button is 7 pixels larger than its image each way; images of 16 by 15 give buttons of 23 by
  // 22, the same as the defaults. The sizes come before SetButtons, which lays out the frame with
  // them.
  SetSizes(CSize(tb->width + 7, tb->height + 7), CSize(tb->width, tb->height));
  if (!LoadBitmap(id)) m_pImpl->strip = QImage();
  return SetButtons(tb->ids.data(), static_cast<int>(tb->ids.size()));
}

BOOL CToolBar::LoadBitmap(UINT id) {
  CBitmap b;
  if (!b.LoadBitmap(id)) return FALSE;
  return SetBitmap(static_cast<HBITMAP>(b.Detach()));
}

BOOL CToolBar::SetBitmap(HBITMAP h) {
  CBitmap* b = CBitmap::FromHandle(h);
  if (!b) return FALSE;
  CSize s = b->GetBitmapDimension();
  QImage img(s.cx, s.cy, QImage::Format_RGB32);
  // Read as 32 bits a pixel, which matches the rows of an RGB32 image without padding.
  b->GetBitmapBits(static_cast<DWORD>(s.cx * s.cy * 4), img.bits());
  // The strip's face colour (light grey) shows the bar behind it.
  QImage a = img.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < a.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(a.scanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if ((line[x] & 0xFFFFFF) == 0xC0C0C0) line[x] = 0;
  }
  m_pImpl->strip = a;
  Invalidate();
  return TRUE;
}

// Separators use up no image, so the strip holds pictures for real buttons alone: the ids A,
// separator, B get image 0, width 8, image 1. Without ids, n buttons with id 0 are made, to be
// filled in by SetButtonInfo.
BOOL CToolBar::SetButtons(const UINT* ids, int n) {
  m_pImpl->buttons.clear();
  int image = 0;
  for (int i = 0; i < n; ++i) {
    Impl::Button b;
    b.id = ids ? ids[i] : 0;
    if (ids && b.id == ID_SEPARATOR) {
      b.style = TBBS_SEPARATOR;
      b.image = 8;  // separators keep their width in the image field
    } else {
      b.image = image++;
    }
    m_pImpl->buttons.push_back(b);
  }
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  Invalidate();
  return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  m_pImpl->sizeButton = button;
  m_pImpl->sizeImage = image;
}

int CToolBar::GetCount() const { return static_cast<int>(m_pImpl->buttons.size()); }
// A separator isn't found even when SetButtonInfo gave it an id. With repeated ids the first
// button wins.
int CToolBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < m_pImpl->buttons.size(); ++i)
    if (m_pImpl->buttons[i].id == id && !(m_pImpl->buttons[i].style & TBBS_SEPARATOR)) return static_cast<int>(i);
  return -1;
}
UINT CToolBar::GetItemID(int i) const {
  return i >= 0 && i < GetCount() ? m_pImpl->buttons[static_cast<size_t>(i)].id : 0;
}
UINT CToolBar::GetButtonStyle(int i) const {
  return i >= 0 && i < GetCount() ? m_pImpl->buttons[static_cast<size_t>(i)].style : 0;
}
void CToolBar::SetButtonStyle(int i, UINT s) {
  if (i < 0 || i >= GetCount()) return;
  UINT& cur = m_pImpl->buttons[static_cast<size_t>(i)].style;
  // The idle update sets the styles over and over; without this test the bar would be repainted
  // each time.
  if (cur == s) return;
  cur = s;
  Invalidate();
}
void CToolBar::GetButtonInfo(int i, UINT& id, UINT& style, int& image) const {
  if (i < 0 || i >= GetCount()) { id = style = 0; image = 0; return; }
  const Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(i)];
  id = b.id;
  style = b.style;
  image = b.image;
}
void CToolBar::SetButtonInfo(int i, UINT id, UINT style, int image) {
  if (i < 0 || i >= GetCount()) return;
  Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(i)];
  b.id = id;
  b.style = style;
  b.image = image;
  // A new separator width or button style can change the length of the bar.
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  Invalidate();
}
BOOL CToolBar::SetButtonText(int i, LPCTSTR s) {
  if (i < 0 || i >= GetCount()) return FALSE;
  m_pImpl->buttons[static_cast<size_t>(i)].text = s;
  Invalidate();
  return TRUE;
}
CString CToolBar::GetButtonText(int i) const {
  return i >= 0 && i < GetCount() ? m_pImpl->buttons[static_cast<size_t>(i)].text : CString();
}

static int ButtonWidth(const CToolBar::Impl& d, const CToolBar::Impl::Button& b, bool arrows) {
  // A width of zero or less falls back to 8.
  if (b.style & TBBS_SEPARATOR) return b.image > 0 ? b.image : 8;
  // The 12 extra pixels hold the arrow, and OnLButtonDown tests the same 12 pixels.
  return d.sizeButton.cx + ((b.style & TBBS_DROPDOWN) && arrows ? 12 : 0);
}

// Adds up the items before this one, so widths may differ. With no left border, buttons of 23 and
// a separator of 8, the ids A, separator, B lie at 0-23, 23-31 and 31-54. An index out of range
// gives an empty rectangle.
void CToolBar::GetItemRect(int i, LPRECT r) const {
  // A bar with a vertical alignment is laid out across all the same while it floats.
  bool horz = !(m_dwStyle & CBRS_ORIENT_VERT) || (m_dwStyle & CBRS_FLOATING);
  int pos = horz ? m_cxLeftBorder : m_cyTopBorder;
  bool arrows = m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS;
  for (int k = 0; k < GetCount(); ++k) {
    const Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(k)];
    int w = (b.style & TBBS_HIDDEN) ? 0 : ButtonWidth(*m_pImpl, b, arrows);
    if (k == i) {
      if (horz) *r = CRect(pos, m_cyTopBorder, pos + w, m_cyTopBorder + m_pImpl->sizeButton.cy);
      else *r = CRect(m_cxLeftBorder, pos, m_cxLeftBorder + m_pImpl->sizeButton.cx, pos + ((b.style & TBBS_SEPARATOR) ? w : m_pImpl->sizeButton.cy));
      return;
    }
    pos += horz ? w : ((b.style & TBBS_SEPARATOR) ? w : m_pImpl->sizeButton.cy);
  }
  *r = CRect(0, 0, 0, 0);
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL horz) {
  // The far edge of the last item gives the length. GetItemRect goes by the bar's style and not by
  // horz, so the alignment has to be set before a size is asked for.
  CRect last(0, 0, 0, 0);
  if (GetCount()) GetItemRect(GetCount() - 1, &last);
  if (horz) return CSize(last.right + m_cxRightBorder, m_pImpl->sizeButton.cy + m_cyTopBorder + m_cyBottomBorder);
  return CSize(m_pImpl->sizeButton.cx + m_cxLeftBorder + m_cxRightBorder, last.bottom + m_cyBottomBorder);
}

int CToolBar::HitTest(CPoint pt) const {
  for (int i = 0; i < GetCount(); ++i) {
    CRect r;
    GetItemRect(i, &r);
    // Separators and hidden buttons can't be hit, so the mouse handlers see -1 there as they do
    // beside the buttons.
    if (r.PtInRect(pt) && !(m_pImpl->buttons[static_cast<size_t>(i)].style & (TBBS_SEPARATOR | TBBS_HIDDEN))) return i;
  }
  return -1;
}

void CToolBar::DoPaint(CDC* dc) {
  CControlBar::DoPaint(dc);
  bool arrows = m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS;
  for (int i = 0; i < GetCount(); ++i) {
    const Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(i)];
    if (b.style & TBBS_HIDDEN) continue;
    CRect r;
    GetItemRect(i, &r);
    if (b.style & TBBS_SEPARATOR) {
      int x = r.left + r.Width() / 2;
      dc->FillSolidRect(x - 1, r.top + 2, 1, r.Height() - 4, ::GetSysColor(COLOR_BTNSHADOW));
      dc->FillSolidRect(x, r.top + 2, 1, r.Height() - 4, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      continue;
    }
    // Drawn pressed for as long as the mouse holds it, as well as when it is checked.
    bool down = (b.style & (TBBS_CHECKED | TBBS_PRESSED)) || (m_pImpl->pressed == i && !m_pImpl->pressedArrow);
    bool disabled = b.style & TBBS_DISABLED;
    if (down) dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (m_pImpl->hover == i && !disabled) dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    QImage img;
    int iw = m_pImpl->sizeImage.cx, ih = m_pImpl->sizeImage.cy;
    // An index past the end of the strip leaves the image null, and the button then shows its text
    // if it has one.
    if (!m_pImpl->strip.isNull() && b.image >= 0 && (b.image + 1) * iw <= m_pImpl->strip.width())
      img = m_pImpl->strip.copy(b.image * iw, 0, iw, ih);
    int bw = m_pImpl->sizeButton.cx;
    // The image is centred, and moves one pixel right and down while the button is pressed. In a
    // button of 23 an image of 16 starts 3 pixels in.
    int x = r.left + (bw - iw) / 2 + (down ? 1 : 0), y = r.top + (r.Height() - ih) / 2 + (down ? 1 : 0);
    if (!img.isNull()) {
      if (disabled) {
        // Greyed: the image's shape in the shadow colour.
        QImage g = img;
        QRgb shadow = qRgb(160, 160, 160);
        for (int yy = 0; yy < g.height(); ++yy) {
          auto* line = reinterpret_cast<QRgb*>(g.scanLine(yy));
          for (int xx = 0; xx < g.width(); ++xx)
            if (qAlpha(line[xx])) line[xx] = shadow;
        }
        img = g;
      }
      CBitmap bm;
      // TransparentBlt leaves out one key colour and knows no alpha, so transparent pixels are
      // painted magenta first. An image pixel of exactly that magenta would vanish as well.
      QImage keyed = img.convertToFormat(QImage::Format_ARGB32);
      for (int yy = 0; yy < keyed.height(); ++yy) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(yy));
        for (int xx = 0; xx < keyed.width(); ++xx) if (!qAlpha(line[xx])) line[xx] = qRgb(255, 0, 255);
      }
      QImage rgb = keyed.convertToFormat(QImage::Format_RGB32);
      bm.CreateBitmap(iw, ih, 1, 32, rgb.constBits());
      CDC mem;
      mem.CreateCompatibleDC(dc);
      CBitmap* old = mem.SelectObject(&bm);
      dc->TransparentBlt(x, y, iw, ih, &mem, 0, 0, iw, ih, RGB(255, 0, 255));
      // The bitmap has to leave the device context before its destructor runs, as GDI doesn't
      // delete a selected object.
      mem.SelectObject(old);
    } else if (!b.text.IsEmpty()) {
      CRect tr = r;
      dc->SetBkMode(TRANSPARENT);
      dc->SetTextColor(::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
      CFont* of = dc->SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
      dc->DrawText(b.text, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      dc->SelectObject(of);
    }
    if ((b.style & TBBS_DROPDOWN) && arrows) {
      int ax = r.right - 9, ay = r.top + r.Height() / 2 - 1;
      CPen pen(PS_SOLID, 1, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
      CPen* op = dc->SelectObject(&pen);
      // LineTo leaves out its end point, so the three lines are 5, 3 and 1 pixels long and form a
      // triangle pointing down.
      for (int k = 0; k < 3; ++k) {
        dc->MoveTo(ax + k, ay + k);
        dc->LineTo(ax + 5 - k, ay + k);
      }
      dc->SelectObject(op);
    }
  }
}

void CToolBar::OnLButtonDown(UINT, CPoint pt) {
  int i = HitTest(pt);
  if (i < 0 || (m_pImpl->buttons[static_cast<size_t>(i)].style & TBBS_DISABLED)) return;
  CRect r;
  GetItemRect(i, &r);
  // With separate arrows drawn, the last 12 pixels open the menu and the rest acts as a normal
  // button. Without them the whole button opens it. The menu opens on the press, a command runs on
  // the release.
  bool arrow = (m_pImpl->buttons[static_cast<size_t>(i)].style & TBBS_DROPDOWN) &&
               (!(m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS) || pt.x >= r.right - 12);
  if (arrow) {
    ClickButton(i, TRUE);
    return;
  }
  m_pImpl->pressed = i;
  m_pImpl->pressedArrow = false;
  // With the capture the release arrives here even outside the bar, so the button can't stay
  // pressed.
  SetCapture();
  Invalidate();
}

void CToolBar::OnLButtonUp(UINT, CPoint pt) {
  int i = m_pImpl->pressed;
  // The press and the capture end before the command is sent, because its handler may open a
  // dialog that needs the mouse.
  m_pImpl->pressed = -1;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Invalidate();
  // Letting go anywhere but on the same button cancels the click.
  if (i >= 0 && HitTest(pt) == i) ClickButton(i, FALSE);
}

void CToolBar::OnMouseMove(UINT, CPoint pt) {
  int i = HitTest(pt);
  // Mouse moves within one button change nothing, so the bar is repainted and the tip replaced
  // only when the button under the mouse changes.
  if (i != m_pImpl->hover) {
    m_pImpl->hover = i;
    Invalidate();
    if (WndRecord* r = Find(m_hWnd); r && r->widget && (m_dwStyle & CBRS_TOOLTIPS))
      r->widget->setToolTip(i >= 0 ? FromAnsi(GetToolTipText(i)) : QString());
  }
}

CString CToolBar::GetToolTipText(int i) const {
  CString s, full;
  UINT id = GetItemID(i);
  if (!id || !full.LoadString(id)) return s;
  int nl = full.Find('\n');
  // A string "Open a file\nOpen" gives the tip "Open"; one without a newline is used whole.
  return nl < 0 ? full : full.Mid(nl + 1);
}

void CToolBar::ClickButton(int i, BOOL arrow) {
  if (i < 0 || i >= GetCount()) return;
  Impl::Button& b = m_pImpl->buttons[static_cast<size_t>(i)];
  if (b.style & (TBBS_DISABLED | TBBS_SEPARATOR)) return;
  // The site comes first so that a floating bar's commands go to the main frame and not to the
  // small frame around it.
  CWnd* owner = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParentFrame();
  if (!owner) owner = GetParent();
  if (arrow && (b.style & TBBS_DROPDOWN)) {
    NMTOOLBAR nm{};
    nm.hdr = NMHDR{m_hWnd, GetDlgCtrlID(), TBN_DROPDOWN};
    // The notification names the button by its command id, not by its index, and gives its
    // rectangle in the bar's own coordinates, where a menu can be placed.
    nm.iItem = static_cast<int>(b.id);
    GetItemRect(i, &nm.rcButton);
    owner->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&nm));
    return;
  }
  if (b.style & TBBS_CHECKBOX) {
    if (b.style & TBBS_GROUP) {
      // The group is all buttons of the bar with TBBS_GROUP, not just neighbours. Clicking the
      // checked one leaves it checked.
      for (auto& o : m_pImpl->buttons) if (&o != &b && (o.style & TBBS_GROUP)) o.style &= ~TBBS_CHECKED;
      b.style |= TBBS_CHECKED;
    } else {
      b.style ^= TBBS_CHECKED;
    }
  }
  Invalidate();
  // The zero lParam makes the click look like a menu command, so CFrameWnd::OnCommand checks once
  // more that it is enabled.
  owner->SendMessage(WM_COMMAND, MAKEWPARAM(b.id, BN_CLICKED), 0);
}

namespace {
// Lets update handlers written for menu items act on a button: what they set goes to the button at
// m_nIndex.
struct ToolCmdUI : CCmdUI {
  CToolBar* bar = nullptr;
  void Enable(BOOL on) override {
    // Tells DoUpdate that a handler has decided, so it doesn't disable the button on its own
    // account.
    m_bEnableChanged = TRUE;
    UINT s = bar->GetButtonStyle(static_cast<int>(m_nIndex));
    bar->SetButtonStyle(static_cast<int>(m_nIndex), on ? (s & ~TBBS_DISABLED) : (s | TBBS_DISABLED));
  }
  void SetCheck(int c) override {
    // Both bits are cleared first, so a button is never checked and undetermined at once: 0 is
    // neither, 1 checked, 2 undetermined.
    UINT s = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (c == 1) s |= TBBS_CHECKED;
    else if (c == 2) s |= TBBS_INDETERMINATE;
    bar->SetButtonStyle(static_cast<int>(m_nIndex), s);
  }
  void SetText(LPCTSTR) override {}
};
}  // namespace

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  ToolCmdUI ui;
  ui.bar = this;
  ui.m_pOther = this;
  ui.m_nIndexMax = static_cast<UINT>(GetCount());
  for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex) {
    const Impl::Button& b = m_pImpl->buttons[ui.m_nIndex];
    if (b.style & TBBS_SEPARATOR) continue;
    ui.m_nID = b.id;
    ui.DoUpdate(target, disableIfNoHandler);
  }
  UpdateDialogControls(target, disableIfNoHandler);  // controls placed on separators
}

// ---------------------------------------------------------------- CStatusBar

struct CStatusBar::Impl {
  struct Pane {
    UINT id = 0;
    UINT style = 0;
    // The room for the text alone; GetItemRect adds the borders.
    int width = 0;
    CString text;
  };
  std::vector<Pane> panes;
  int height = 22;
};

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_MESSAGE(WM_SETTEXT, &CStatusBar::OnSetText)
  ON_MESSAGE(WM_GETTEXT, &CStatusBar::OnGetText)
  ON_MESSAGE(WM_GETTEXTLENGTH, &CStatusBar::OnGetTextLength)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CStatusBar::CStatusBar() : m_pImpl(new Impl) {
  m_cxLeftBorder = 2;
  m_cyTopBorder = 2;
  m_cxRightBorder = 2;
  m_cyBottomBorder = 0;
}
CStatusBar::~CStatusBar() { delete m_pImpl; }

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }
BOOL CStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) {
  m_dwStyle = style & CBRS_ALL;
  // The bar has no window yet, so the font is measured on the screen's device context.
  CClientDC dc(nullptr);
  CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  // The height follows from the font and is what CalcFixedLayout reports from then on.
  m_pImpl->height = tm.tmHeight + 8;
  if (!CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, 100, m_pImpl->height), parent, id)) return FALSE;
  m_pDockSite = parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : nullptr;
  if (m_pDockSite) m_pDockSite->AddControlBar(this);
  SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))), FALSE);
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int n) {
  m_pImpl->panes.clear();
  CClientDC dc(this);
  dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  // A string that can't be loaded makes the answer FALSE, but all the panes are still made.
  BOOL ok = TRUE;
  for (int i = 0; i < n; ++i) {
    Impl::Pane p;
    p.id = ids ? ids[i] : 0;
    if (p.id != ID_SEPARATOR) {
      if (!p.text.LoadString(p.id)) ok = FALSE;
      p.width = dc.GetTextExtent(p.text).cx + 8;
    }
    // A separator in first place becomes the message pane: no border, and it takes the room the
    // indicators leave.
    if (i == 0 && p.id == ID_SEPARATOR) p.style = SBPS_NOBORDERS | SBPS_STRETCH;
    m_pImpl->panes.push_back(p);
  }
  Invalidate();
  return ok;
}

int CStatusBar::GetCount() const { return static_cast<int>(m_pImpl->panes.size()); }
void CStatusBar::SetPaneInfo(int i, UINT id, UINT style, int w) {
  if (i < 0 || i >= GetCount()) return;
  Impl::Pane& p = m_pImpl->panes[static_cast<size_t>(i)];
  p.id = id;
  p.style = style;
  p.width = w;
  Invalidate();
}
void CStatusBar::GetPaneInfo(int i, UINT& id, UINT& style, int& w) const {
  if (i < 0 || i >= GetCount()) { id = style = 0; w = 0; return; }
  const Impl::Pane& p = m_pImpl->panes[static_cast<size_t>(i)];
  id = p.id;
  style = p.style;
  w = p.width;
}
UINT CStatusBar::GetPaneStyle(int i) const { return i >= 0 && i < GetCount() ? m_pImpl->panes[static_cast<size_t>(i)].style : 0; }
void CStatusBar::SetPaneStyle(int i, UINT s) {
  if (i < 0 || i >= GetCount()) return;
  m_pImpl->panes[static_cast<size_t>(i)].style = s;
  Invalidate();
}
BOOL CStatusBar::SetPaneText(int i, LPCTSTR s, BOOL update) {
  if (i < 0 || i >= GetCount()) return FALSE;
  CString& t = m_pImpl->panes[static_cast<size_t>(i)].text;
  // The idle update sets the same texts repeatedly; equal text ends here without a repaint. A null
  // text compares as empty.
  if (t == (s ? s : "")) return TRUE;
  t = s;
  // With update off the new text is stored and appears at the next repaint.
  if (update) {
    CRect r;
    GetItemRect(i, &r);
    InvalidateRect(&r);
  }
  return TRUE;
}
CString CStatusBar::GetPaneText(int i) const { return i >= 0 && i < GetCount() ? m_pImpl->panes[static_cast<size_t>(i)].text : CString(); }
int CStatusBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i) if (m_pImpl->panes[static_cast<size_t>(i)].id == id) return i;
  return -1;
}
UINT CStatusBar::GetItemID(int i) const { return i >= 0 && i < GetCount() ? m_pImpl->panes[static_cast<size_t>(i)].id : 0; }

void CStatusBar::GetItemRect(int i, LPRECT out) const {
  CRect client;
  GetClientRect(&client);
  // Fixed panes keep their width (plus borders); stretch panes share what is left.
  int fixed = 0, stretch = 0;
  // A fixed pane takes its width, 6 pixels of border and 2 of gap; the 8 here has to match the 6
  // and the 2 below.
  for (const Impl::Pane& p : m_pImpl->panes) {
    if (p.style & SBPS_STRETCH) ++stretch;
    else fixed += p.width + 8;
  }
  // 16 pixels at the right stay free. In a bar 400 wide with side borders of 2, a stretch pane and
  // a fixed one of 40: room is 400 - 4 - 16 - 48 = 332, so the first lies at 2-334 and the second
  // at 336-382.
  int room = client.Width() - m_cxLeftBorder - m_cxRightBorder - 16 - fixed;
  int x = m_cxLeftBorder;
  for (int k = 0; k < GetCount(); ++k) {
    const Impl::Pane& p = m_pImpl->panes[static_cast<size_t>(k)];
    // When the room runs short or below zero, a stretch pane keeps its own width and the panes
    // after it run off to the right.
    int w = (p.style & SBPS_STRETCH) ? std::max(p.width, stretch ? room / stretch : 0) : p.width + 6;
    if (k == i) {
      *out = CRect(x, m_cyTopBorder, x + w, client.bottom - m_cyBottomBorder - 1);
      return;
    }
    x += w + 2;
  }
  *out = CRect(0, 0, 0, 0);
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, m_pImpl->height); }

void CStatusBar::DoPaint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  CFont* old = dc->SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
  dc->SetBkMode(TRANSPARENT);
  for (int i = 0; i < GetCount(); ++i) {
    const Impl::Pane& p = m_pImpl->panes[static_cast<size_t>(i)];
    CRect r;
    GetItemRect(i, &r);
    if (!(p.style & SBPS_NOBORDERS)) {
      if (p.style & SBPS_POPOUT) dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
      else dc->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    CRect inner = r;
    inner.DeflateRect(3, 1);
    if (p.style & SBPS_OWNERDRAW) {
      // The pane's index goes as the item id and its text as the item data. The text pointer is
      // meant for the duration of DrawItem, since it points into the pane.
      DRAWITEMSTRUCT dis{0, GetDlgCtrlID(), static_cast<UINT>(i), ODA_DRAWENTIRE, 0, m_hWnd, dc->GetSafeHdc(), inner,
                         reinterpret_cast<ULONG_PTR>(static_cast<LPCTSTR>(p.text))};
      DrawItem(&dis);
      continue;
    }
    dc->SetTextColor(::GetSysColor((p.style & SBPS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    if (!(p.style & SBPS_DISABLED) || true) dc->DrawText(p.text, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  dc->SelectObject(old);
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lp) {
  // The bar's window text is the text of its first separator pane, or of pane 0 when there is
  // none. That is where CFrameWnd::SetMessageText ends up. Without panes the text is dropped.
  int i = CommandToIndex(ID_SEPARATOR);
  if (i < 0) i = 0;
  SetPaneText(i, reinterpret_cast<LPCTSTR>(lp), TRUE);
  return TRUE;
}
LRESULT CStatusBar::OnGetText(WPARAM wp, LPARAM lp) {
  CString t = GetPaneText(std::max(0, CommandToIndex(ID_SEPARATOR)));
  int n = static_cast<int>(wp);
  char* buf = reinterpret_cast<char*>(lp);
  if (!buf || n <= 0) return 0;
  // One byte is kept for the terminator, which the result doesn't count: "Ready" into a buffer of
  // 4 gives "Rea" and the answer 3.
  int c = std::min(n - 1, t.GetLength());
  memcpy(buf, static_cast<LPCTSTR>(t), static_cast<size_t>(c));
  buf[c] = 0;
  return c;
}
LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) { return GetPaneText(std::max(0, CommandToIndex(ID_SEPARATOR))).GetLength(); }
void CStatusBar::OnSize(UINT t, int cx, int cy) {
  CControlBar::OnSize(t, cx, cy);
  // A new width moves the panes after a stretch pane, so the whole bar is painted again.
  Invalidate();
}

namespace {
// Turns the calls of an update handler into pane settings: disabled means grey text, checked means
// a raised border, and a text replaces the pane's text.
struct StatusCmdUI : CCmdUI {
  CStatusBar* bar = nullptr;
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    UINT s = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    bar->SetPaneStyle(static_cast<int>(m_nIndex), on ? (s & ~SBPS_DISABLED) : (s | SBPS_DISABLED));
  }
  void SetCheck(int c) override {
    UINT s = bar->GetPaneStyle(static_cast<int>(m_nIndex));
    bar->SetPaneStyle(static_cast<int>(m_nIndex), c ? (s | SBPS_POPOUT) : (s & ~SBPS_POPOUT));
  }
  void SetText(LPCTSTR t) override { bar->SetPaneText(static_cast<int>(m_nIndex), t); }
};
}  // namespace

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disable) {
  StatusCmdUI ui;
  ui.bar = this;
  ui.m_pOther = this;
  ui.m_nIndexMax = static_cast<UINT>(GetCount());
  for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex) {
    ui.m_nID = GetItemID(static_cast<int>(ui.m_nIndex));
    // The message pane belongs to SetMessageText, so no update handler is asked about it.
    if (ui.m_nID == ID_SEPARATOR) continue;
    // Indicator panes without handlers stay as they are.
    ui.DoUpdate(target, FALSE);
  }
  (void)disable;
}

// ---------------------------------------------------------------- dock state in the profile

IMPLEMENT_SERIAL(CDockState, CObject, 0)

static CString Section(LPCTSTR name, int index) {
  // For the name "Main" the sections are "Main-Summary", "Main-Bar0", "Main-Bar1" and so on.
  CString s;
  if (index < 0) s.Format("%s-Summary", name);
  else s.Format("%s-Bar%d", name, index);
  return s;
}

BOOL CControlBarInfo::SaveState(LPCTSTR name, int index) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CString sec = Section(name, index);
  // A null key removes the whole section, so "Bar#" entries of an earlier, longer list don't
  // survive.
  app->WriteProfileString(sec, nullptr, nullptr);
  app->WriteProfileInt(sec, "BarID", static_cast<int>(m_nBarID));
  app->WriteProfileInt(sec, "Visible", m_bVisible ? 1 : 0);
  app->WriteProfileInt(sec, "Horz", m_bHorz ? 1 : 0);
  app->WriteProfileInt(sec, "Floating", m_bFloating ? 1 : 0);
  app->WriteProfileInt(sec, "XPos", m_pointPos.x);
  app->WriteProfileInt(sec, "YPos", m_pointPos.y);
  app->WriteProfileInt(sec, "MRUWidth", static_cast<int>(m_nMRUWidth));
  app->WriteProfileInt(sec, "Docking", m_bDocking ? 1 : 0);
  if (m_bDockBar) {
    app->WriteProfileInt(sec, "Bars", static_cast<int>(m_arrBarID.GetSize()));
    for (INT_PTR i = 0; i < m_arrBarID.GetSize(); ++i) {
      CString key;
      key.Format("Bar#%d", static_cast<int>(i));
      // Row breaks are written as 0, so the rows come back as they were.
      app->WriteProfileInt(sec, key, static_cast<int>(reinterpret_cast<uintptr_t>(m_arrBarID[i])));
    }
  }
  return TRUE;
}

BOOL CControlBarInfo::LoadState(LPCTSTR name, int index, CDockState*) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CString sec = Section(name, index);
  m_nBarID = app->GetProfileInt(sec, "BarID", 0);
  // No bar has the id 0, so a missing section is recognized by it, and the other fields keep their
  // values.
  if (!m_nBarID) return FALSE;
  m_bVisible = app->GetProfileInt(sec, "Visible", 1) != 0;
  m_bHorz = app->GetProfileInt(sec, "Horz", 1) != 0;
  m_bFloating = app->GetProfileInt(sec, "Floating", 0) != 0;
  m_pointPos = CPoint(static_cast<int>(app->GetProfileInt(sec, "XPos", -1)), static_cast<int>(app->GetProfileInt(sec, "YPos", -1)));
  m_nMRUWidth = app->GetProfileInt(sec, "MRUWidth", 32767);
  m_bDocking = app->GetProfileInt(sec, "Docking", 0) != 0;
  int bars = static_cast<int>(app->GetProfileInt(sec, "Bars", 0));
  // A dock bar is known by its list, or by its id when the list is empty. SetDockState relies on
  // this to choose between its two passes.
  m_bDockBar = bars > 0 || (m_nBarID >= AFX_IDW_DOCKBAR_TOP && m_nBarID <= AFX_IDW_DOCKBAR_BOTTOM);
  m_arrBarID.RemoveAll();
  for (int i = 0; i < bars; ++i) {
    CString key;
    key.Format("Bar#%d", i);
    m_arrBarID.Add(reinterpret_cast<void*>(static_cast<uintptr_t>(app->GetProfileInt(sec, key, 0))));
  }
  return TRUE;
}

void CDockState::Clear() {
  // The array holds plain pointers, so the records have to be deleted here before it is emptied.
  for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) delete static_cast<CControlBarInfo*>(m_arrBarInfo[i]);
  m_arrBarInfo.RemoveAll();
}

void CDockState::SaveState(LPCTSTR name) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // Counts the records written, so the section numbers have no gaps. Sections left from a longer
  // earlier state aren't read, because the summary's count ends the loop in LoadState.
  int n = 0;
  for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i)
    if (static_cast<CControlBarInfo*>(m_arrBarInfo[i])->SaveState(name, n)) ++n;
  CString sum = Section(name, -1);
  app->WriteProfileInt(sum, "Bars", n);
  app->WriteProfileInt(sum, "ScreenCX", m_sizeScreen.cx);
  app->WriteProfileInt(sum, "ScreenCY", m_sizeScreen.cy);
}

void CDockState::LoadState(LPCTSTR name) {
  CWinApp* app = AfxGetApp();
  // Comes before the test for the application, so old records don't stay when nothing can be
  // loaded.
  Clear();
  if (!app) return;
  CString sum = Section(name, -1);
  int n = static_cast<int>(app->GetProfileInt(sum, "Bars", 0));
  m_sizeScreen = CSize(static_cast<int>(app->GetProfileInt(sum, "ScreenCX", 0)), static_cast<int>(app->GetProfileInt(sum, "ScreenCY", 0)));
  for (int i = 0; i < n; ++i) {
    auto* info = new CControlBarInfo;
    info->LoadState(name, i, this);
    m_arrBarInfo.Add(info);
  }
}

// ---------------------------------------------------------------- CSplitterWnd

struct CSplitterWnd::Impl {
  // For each row and column the wanted size, the smallest size for dragging, and the size the last
  // layout gave. The layout writes the last kind; the first two are its input.
  std::vector<int> rowIdeal, rowMin, colIdeal, colMin, rowCur, colCur;
  // One horizontal bar for each column and one vertical bar for each row, or none at all, shared
  // by the panes there.
  std::vector<std::unique_ptr<CScrollBar>> hbars, vbars;
  int reserveLeft = 0, reserveRight = 0;
  int dragBar = -1;  // 0..cols-2 vertical splitters, 100+ horizontal
  CPoint dragStart;
  // The cell set last by SetActivePane; it may hold no window.
  int activeRow = 0, activeCol = 0;
};

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)
BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() : m_pImpl(new Impl) {}
CSplitterWnd::~CSplitterWnd() { delete m_pImpl; }

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  m_nRows = std::max(1, rows);
  m_nCols = std::max(1, cols);
  // The arrays get their sizes before the window is made, because a WM_SIZE during creation leads
  // to RecalcLayout, which indexes them.
  m_pImpl->rowIdeal.assign(static_cast<size_t>(m_nRows), 0);
  m_pImpl->rowMin.assign(static_cast<size_t>(m_nRows), 0);
  m_pImpl->rowCur.assign(static_cast<size_t>(m_nRows), 0);
  m_pImpl->colIdeal.assign(static_cast<size_t>(m_nCols), 0);
  m_pImpl->colMin.assign(static_cast<size_t>(m_nCols), 0);
  m_pImpl->colCur.assign(static_cast<size_t>(m_nCols), 0);
  // The scroll bits are taken out of the window's style; the bars are made as child controls, so
  // that each column and row has its own.
  DWORD scroll = style & (WS_HSCROLL | WS_VSCROLL);
  if (!CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS), nullptr, (style & ~(WS_HSCROLL | WS_VSCROLL)) | WS_CHILD, CRect(0, 0, 0, 0), parent, id))
    return FALSE;
  if (scroll & WS_HSCROLL)
    for (int c = 0; c < m_nCols; ++c) {
      auto sb = std::make_unique<CScrollBar>();
      sb->Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 0, 0), this, AFX_IDW_HSCROLL_FIRST + static_cast<UINT>(c));
      m_pImpl->hbars.push_back(std::move(sb));
    }
  if (scroll & WS_VSCROLL)
    for (int r = 0; r < m_nRows; ++r) {
      auto sb = std::make_unique<CScrollBar>();
      sb->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), this, AFX_IDW_VSCROLL_FIRST + static_cast<UINT>(r));
      m_pImpl->vbars.push_back(std::move(sb));
    }
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* cls, SIZE init, CCreateContext* ctx) {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return FALSE;
  // The largest size asked for in a row or column holds for all its panes, whatever the order in
  // which they are created.
  m_pImpl->rowIdeal[static_cast<size_t>(row)] = std::max(m_pImpl->rowIdeal[static_cast<size_t>(row)], static_cast<int>(init.cy));
  m_pImpl->colIdeal[static_cast<size_t>(col)] = std::max(m_pImpl->colIdeal[static_cast<size_t>(col)], static_cast<int>(init.cx));
  // The context is copied so that the caller's own keeps its view class.
  CCreateContext local;
  if (ctx) local = *ctx;
  local.m_pNewViewClass = cls;
  CObject* o = cls ? cls->CreateObject() : nullptr;
  auto* w = dynamic_cast<CWnd*>(o);
  if (!w) {
    delete o;
    return FALSE;
  }
  if (!w->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, init.cx, init.cy), this,
                 static_cast<UINT>(IdFromRowCol(row, col)), &local))
    return FALSE;
  // Places the new pane at once; until then it has the size it asked for at the top left corner.
  if (m_hWnd) RecalcLayout();
  return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const { return GetDlgItem(IdFromRowCol(row, col)); }

BOOL CSplitterWnd::IsChildPane(CWnd* w, int* row, int* col) {
  if (!w || w->GetParent() != this) return FALSE;
  // The offset from the first pane id holds the row in steps of 16 and the column in the rest: 35
  // is row 2, column 3. This has to stay in step with IdFromRowCol, and it limits a splitter to 16
  // rows and 16 columns.
  int id = static_cast<int>(w->GetDlgCtrlID()) - static_cast<int>(AFX_IDW_PANE_FIRST);
  if (id < 0 || id >= 256) return FALSE;
  if (row) *row = id / 16;
  if (col) *col = id % 16;
  return TRUE;
}

// Just stores the numbers; the panes move at the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int r, int ideal, int mn) {
  if (r < 0 || r >= m_nRows) return;
  m_pImpl->rowIdeal[static_cast<size_t>(r)] = ideal;
  m_pImpl->rowMin[static_cast<size_t>(r)] = mn;
}
void CSplitterWnd::SetColumnInfo(int c, int ideal, int mn) {
  if (c < 0 || c >= m_nCols) return;
  m_pImpl->colIdeal[static_cast<size_t>(c)] = ideal;
  m_pImpl->colMin[static_cast<size_t>(c)] = mn;
}
void CSplitterWnd::GetRowInfo(int r, int& cur, int& mn) const {
  // The size comes from the last layout, so it doesn't yet show a change made by SetRowInfo.
  cur = r >= 0 && r < m_nRows ? m_pImpl->rowCur[static_cast<size_t>(r)] : 0;
  mn = r >= 0 && r < m_nRows ? m_pImpl->rowMin[static_cast<size_t>(r)] : 0;
}
void CSplitterWnd::GetColumnInfo(int c, int& cur, int& mn) const {
  cur = c >= 0 && c < m_nCols ? m_pImpl->colCur[static_cast<size_t>(c)] : 0;
  mn = c >= 0 && c < m_nCols ? m_pImpl->colMin[static_cast<size_t>(c)] : 0;
}
void CSplitterWnd::SetScrollBarReserve(int l, int r) {
  // Room left free before the first horizontal bar and after the last, where a window may put
  // controls of its own.
  m_pImpl->reserveLeft = l;
  m_pImpl->reserveRight = r;
  RecalcLayout();
}

// Ideal sizes are kept for all but the last pane, which takes the rest.
static void Distribute(int total, const std::vector<int>& ideal, const std::vector<int>& mn, std::vector<int>& cur, int gap) {
  int n = static_cast<int>(ideal.size());
  // What remains after the gaps, and it shrinks with each pane. With 306 pixels, a gap of 3 and
  // wanted sizes 100, 0, 0 there are 300 to share: 100, then 200 / 2 = 100, then the last 100.
  int left = total - gap * (n - 1);
  for (int i = 0; i < n; ++i) {
    int want = i == n - 1 ? left : std::max(ideal[static_cast<size_t>(i)], mn[static_cast<size_t>(i)]);
    // A pane with neither a wanted nor a smallest size takes an equal share with the panes that
    // follow.
    if (i < n - 1 && want == 0) want = left / (n - i);
    // When the room runs out, later panes get 0 and no size goes below zero, even in a window
    // smaller than its gaps.
    want = std::max(0, std::min(want, left));
    cur[static_cast<size_t>(i)] = want;
    left -= want;
  }
}

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int sbw = ::GetSystemMetrics(SM_CXVSCROLL), sbh = ::GetSystemMetrics(SM_CYHSCROLL);
  // The strips for the shared bars come off before the rest is divided, so the panes never lie
  // under them.
  int w = client.Width() - (m_pImpl->vbars.empty() ? 0 : sbw);
  int h = client.Height() - (m_pImpl->hbars.empty() ? 0 : sbh);
  Distribute(w, m_pImpl->colIdeal, m_pImpl->colMin, m_pImpl->colCur, m_cxSplitter);
  Distribute(h, m_pImpl->rowIdeal, m_pImpl->rowMin, m_pImpl->rowCur, m_cySplitter);
  int y = 0;
  for (int r = 0; r < m_nRows; ++r) {
    int x = 0;
    int rh = m_pImpl->rowCur[static_cast<size_t>(r)];
    for (int c = 0; c < m_nCols; ++c) {
      int cw = m_pImpl->colCur[static_cast<size_t>(c)];
      if (CWnd* p = GetPane(r, c)) p->MoveWindow(x, y, cw, rh);
      // The horizontal bars stand below the last row, so they are placed once for each column,
      // during the last pass of the outer loop.
      if (r == m_nRows - 1 && static_cast<size_t>(c) < m_pImpl->hbars.size()) {
        int l = c == 0 ? m_pImpl->reserveLeft : 0;
        int rr = c == m_nCols - 1 ? m_pImpl->reserveRight : 0;
        m_pImpl->hbars[static_cast<size_t>(c)]->MoveWindow(x + l, h, std::max(0, cw - l - rr), sbh);
      }
      x += cw + m_cxSplitter;
    }
    if (static_cast<size_t>(r) < m_pImpl->vbars.size()) m_pImpl->vbars[static_cast<size_t>(r)]->MoveWindow(w, y, sbw, rh);
    y += rh + m_cySplitter;
  }
  Invalidate();
}

// The bar for a pane is that of its column or its row. Null when the window isn't a pane of this
// splitter or the splitter was made without bars in that direction.
CScrollBar* CSplitterWnd::GetScrollBarCtrl(CWnd* pane, int bar) const {
  int row = 0, col = 0;
  if (!const_cast<CSplitterWnd*>(this)->IsChildPane(pane, &row, &col)) return nullptr;
  if (bar == SB_HORZ && static_cast<size_t>(col) < m_pImpl->hbars.size()) return m_pImpl->hbars[static_cast<size_t>(col)].get();
  if (bar == SB_VERT && static_cast<size_t>(row) < m_pImpl->vbars.size()) return m_pImpl->vbars[static_cast<size_t>(row)].get();
  return nullptr;
}
CScrollBar* CSplitterWnd::GetScrollBarCtrl(int) const { return nullptr; }

CWnd* CSplitterWnd::GetActivePane(int* row, int* col) {
  if (row) *row = m_pImpl->activeRow;
  if (col) *col = m_pImpl->activeCol;
  return GetPane(m_pImpl->activeRow, m_pImpl->activeCol);
}
void CSplitterWnd::SetActivePane(int row, int col, CWnd* w) {
  // The cell is remembered even when it holds no window. A view is activated through the frame, so
  // that commands reach it; another kind of window just gets the focus.
  m_pImpl->activeRow = row;
  m_pImpl->activeCol = col;
  CWnd* pane = w ? w : GetPane(row, col);
  if (!pane) return;
  if (CFrameWnd* f = GetParentFrame(); f && pane->IsKindOf(RUNTIME_CLASS(CView))) f->SetActiveView(static_cast<CView*>(pane));
  else pane->SetFocus();
}

BOOL CSplitterWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) { return CWnd::OnCmdMsg(id, code, extra, info); }

void CSplitterWnd::OnSize(UINT t, int cx, int cy) {
  CWnd::OnSize(t, cx, cy);
  RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
}

// Answers which gap the point lies in: the column number for a vertical splitter, 100 plus the row
// for a horizontal one, -1 for none. With columns 120 and 200 and a gap of 4, x from 120 to 123
// gives 0. Columns are tested first, so a crossing counts as a vertical splitter.
static int SplitterHit(const CSplitterWnd::Impl& d, int cx, int cy, CPoint pt) {
  int x = 0;
  for (size_t c = 0; c + 1 < d.colCur.size(); ++c) {
    x += d.colCur[c];
    if (pt.x >= x && pt.x < x + cx) return static_cast<int>(c);
    x += cx;
  }
  int y = 0;
  for (size_t r = 0; r + 1 < d.rowCur.size(); ++r) {
    y += d.rowCur[r];
    if (pt.y >= y && pt.y < y + cy) return 100 + static_cast<int>(r);
    y += cy;
  }
  return -1;
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt) {
  m_pImpl->dragBar = SplitterHit(*m_pImpl, m_cxSplitter, m_cySplitter, pt);
  if (m_pImpl->dragBar >= 0) {
    m_pImpl->dragStart = pt;
    SetCapture();
  }
}
void CSplitterWnd::OnMouseMove(UINT, CPoint pt) {
  int b = m_pImpl->dragBar;
  if (b < 0) return;
  if (b < 100) {
    int d = pt.x - m_pImpl->dragStart.x;
    int& cur = m_pImpl->colIdeal[static_cast<size_t>(b)];
    // Counts from the size the pane really has, since the wanted size may have been cut down in
    // the layout. The result becomes the new wanted size and the layout does the rest.
    cur = std::max(m_pImpl->colMin[static_cast<size_t>(b)], m_pImpl->colCur[static_cast<size_t>(b)] + d);
  } else {
    int r = b - 100;
    int d = pt.y - m_pImpl->dragStart.y;
    int& cur = m_pImpl->rowIdeal[static_cast<size_t>(r)];
    cur = std::max(m_pImpl->rowMin[static_cast<size_t>(r)], m_pImpl->rowCur[static_cast<size_t>(r)] + d);
  }
  // Each move adds its own small step, so the start point follows the mouse; otherwise the same
  // distance would be added again with every move.
  m_pImpl->dragStart = pt;
  RecalcLayout();
}
void CSplitterWnd::OnLButtonUp(UINT, CPoint) {
  m_pImpl->dragBar = -1;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}
BOOL CSplitterWnd::OnSetCursor(CWnd* w, UINT hit, UINT msg) {
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  int b = SplitterHit(*m_pImpl, m_cxSplitter, m_cySplitter, pt);
  // Over a pane or a scroll bar the base class picks the cursor.
  if (b < 0) return CWnd::OnSetCursor(w, hit, msg);
  ::SetCursor(::LoadCursor(nullptr, b < 100 ? IDC_SIZEWE : IDC_SIZENS));
  return TRUE;
}

// Scroll bars shared by a column (or row) send to every pane of it.
void CSplitterWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  for (int c = 0; c < m_nCols; ++c) {
    // The sending bar identifies the column; a scroll bar that isn't one of the splitter's matches
    // nothing and its message is dropped.
    if (static_cast<size_t>(c) >= m_pImpl->hbars.size() || m_pImpl->hbars[static_cast<size_t>(c)].get() != bar) continue;
    for (int r = 0; r < m_nRows; ++r)
      if (CWnd* p = GetPane(r, c)) p->SendMessage(WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar->m_hWnd));
  }
}
void CSplitterWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  for (int r = 0; r < m_nRows; ++r) {
    if (static_cast<size_t>(r) >= m_pImpl->vbars.size() || m_pImpl->vbars[static_cast<size_t>(r)].get() != bar) continue;
    for (int c = 0; c < m_nCols; ++c)
      if (CWnd* p = GetPane(r, c)) p->SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar->m_hWnd));
  }
}

// Views in a splitter scroll with the splitter's shared bars.
CScrollBar* CView::GetScrollBarCtrl(int bar) const {
  CWnd* parent = GetParent();
  // The bar handed out belongs to the splitter and may serve several views. Null for a view whose
  // direct parent isn't a splitter.
  if (parent && parent->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
    return static_cast<CSplitterWnd*>(parent)->GetScrollBarCtrl(const_cast<CView*>(this), bar);
  return nullptr;
}
