/*
 * Passes the floating, docking and re-docking of bars through virtual steps of the frame, so that
 * toolbars can be told afterwards and a floating frame gets the kind its toolbar asks for.
 * EnableDockingEx gives a toolbar its tracker; when a drag ends or docking is toggled, the tracker
 * calls FloatBar, DockBar or ReDockBar on the frame. The kind reaches CreateFloatingFrame through
 * m_nPendingKind, which is set just around the base class call. A saved layout is checked whole by
 * DockStateFits before any of it is applied.
 */
#include "framework/ui/DockingBars.h"

#include <set>

#include "platform/afx/Exception.h"
#include "platform/afx/ui/App.h"

// CreateFloatingFrame makes its frame through the runtime class, so this class must be dynamically
// creatable.
IMPLEMENT_DYNCREATE(CTbMiniDockFrameWnd, CMiniDockFrameWnd)
IMPLEMENT_DYNCREATE(CTbBarFrm, CFrameWnd)
IMPLEMENT_SERIAL(CTbDockState, CDockState, 0)

// ---------------------------------------------------------------- floating frame

BOOL CTbMiniDockFrameWnd::Create(CWnd* parent, DWORD barStyle, int kind) {
  DWORD style = MFS_BLOCKSYSMENU | MFS_SYNCACTIVE | WS_POPUP;
  if (kind) style |= WS_CAPTION | WS_SYSMENU;
  else style |= WS_VISIBLE | WS_BORDER | ((barStyle & CBRS_SIZE_DYNAMIC) ? 0 : MFS_MOVEFRAME);
  m_dwFrameStyle = style;
  // The window starts hidden even for kind 0, which has WS_VISIBLE in its style; m_dwFrameStyle
  // keeps the full style.
  if (!CMiniFrameWnd::CreateEx(0, nullptr, "", style & ~WS_VISIBLE, CRect(0, 0, 100, 40), parent)) return FALSE;
  // FloatBar reads this flag to tell a bar that already floats from a docked one.
  m_wndDockBar.m_bFloating = TRUE;
  // The inner dock bar knows two directions: left and right both become left, anything else
  // becomes top.
  const DWORD align = (barStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP;
  return m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | align | (barStyle & CBRS_FLOAT_MULTI), AFX_IDW_DOCKBAR_FLOAT);
}

// ---------------------------------------------------------------- toolbar

void CTbToolBar::EnableDockingEx(DWORD style) {
  m_dwDockStyle = style;
  if (!m_pDockSite) m_pDockSite = GetParentFrame();
  // The tracker is made once and copies the kind the bar has now. AdjustOutlines uses that copy,
  // while FloatBar reads the bar's own member, so the kind should be settled before this call.
  if (!m_pDockContext && (style & CBRS_ALIGN_ANY)) m_pDockContext = new CTbDockContext(this, m_nFloatingKind);
}

// ---------------------------------------------------------------- frame

CMiniDockFrameWnd* CTbBarFrm::CreateFloatingFrame(DWORD style, int kind) {
  m_pFloatingFrameClass = RUNTIME_CLASS(CTbMiniDockFrameWnd);
  auto* frame = static_cast<CTbMiniDockFrameWnd*>(m_pFloatingFrameClass->CreateObject());
  if (!frame) AfxThrowMemoryException();
  if (!frame->Create(this, style, kind)) {
    delete frame;
    return nullptr;  // the bar stays where it is
  }
  return frame;
}

// Whether the bar already floats is read first, because floating it can change its dock bar. A bar
// that was floating gets neither OnBarFloated nor a new layout; a bar that is not a CTbToolBar
// takes kind 1.
void CTbBarFrm::FloatBar(CControlBar* bar, CPoint pt, DWORD style) {
  if (!bar) return;
  // A bar alone in its floating frame is only moved.
  const bool moveOnly = bar->m_pDockBar && bar->m_pDockBar->m_bFloating;
  auto* tb = dynamic_cast<CTbToolBar*>(bar);
  FloatWithKind(bar, pt, style, tb ? tb->m_nFloatingKind : 1);
  if (moveOnly) return;
  if (tb) tb->OnBarFloated();
  RecalcLayout();
}

void CTbBarFrm::FloatWithKind(CControlBar* bar, CPoint pt, DWORD style, int kind) {
  // The base class asks for a frame through the CreateFloatingFrame that takes only a style, so
  // the kind has to travel in this member.
  m_nPendingKind = kind;
  FloatControlBar(bar, pt, style);
  m_nPendingKind = 1;
}

// The layout is left to the caller; EndDrag calls RecalcLayout right after.
void CTbBarFrm::DockBar(CControlBar* bar, CDockBar* dock, LPCRECT rect) {
  DockControlBar(bar, dock, rect);
  if (auto* tb = dynamic_cast<CTbToolBar*>(bar)) tb->OnBarDocked();
}

// Both dock and rect may be null: ToggleDocking passes them so when the bar has no remembered dock
// bar.
void CTbBarFrm::ReDockBar(CControlBar* bar, CDockBar* dock, LPCRECT rect) {
  ReDockControlBar(bar, dock, rect);
  if (auto* tb = dynamic_cast<CTbToolBar*>(bar)) tb->OnBarDocked();
}

// ---------------------------------------------------------------- tracker

CTbDockContext::CTbDockContext(CControlBar* bar, int kind) : CDockContext(bar), m_nFloatingKind(kind) {}

// Null for a site of another frame class; EndDrag and ToggleDocking then fall back to the base
// class.
CTbBarFrm* CTbDockContext::Site() const { return dynamic_cast<CTbBarFrm*>(m_pDockSite); }

BOOL CTbDockContext::SiteIsActive() const {
  HWND active = ::GetActiveWindow();
  if (!active || !m_pDockSite) return FALSE;
  // The dock site may itself be a child window, so its root is compared with the active window.
  if (active == ::GetAncestor(m_pDockSite->m_hWnd, GA_ROOT)) return TRUE;
  CWnd* w = CWnd::FromHandle(active);
  return w && w->IsKindOf(RUNTIME_CLASS(CTbMiniDockFrameWnd));
}

void CTbDockContext::StartDrag(CPoint pt) { CDockContext::StartDrag(pt); }

void CTbDockContext::AdjustOutlines() {
  // A caption-less floating frame of a bar of dynamic size sits lower and further right.
  if ((m_pBar->GetBarStyle() & CBRS_SIZE_DYNAMIC) && m_nFloatingKind == 0) {
    // Only the left and top edges move, so the outline also shrinks. With a small caption of 17,
    // (100, 100, 300, 140) becomes (103, 120, 300, 140), and the inset of 2 below makes it (105,
    // 122, 298, 138).
    const int down = ::GetSystemMetrics(SM_CYSMCAPTION) + 3;
    for (CRect* r : {&m_rectFrameDragHorz, &m_rectFrameDragVert}) {
      r->left += 3;
      r->top += down;
    }
  }
  for (CRect* r : {&m_rectFrameDragHorz, &m_rectFrameDragVert}) r->DeflateRect(m_cxInset, m_cyInset);
}

void CTbDockContext::Move(CPoint pt) {
  CDockContext::Move(pt);
  if (!SiteIsActive()) {
    // Over another window's dock bars the outline is drawn floating (the dock bar under it is
    // still known: the release floats the bar horizontally there).
    const DWORD over = m_dwOverDockStyle;
    m_dwOverDockStyle = 0;
    DrawFocusRect();
    m_dwOverDockStyle = over;
  }
}

void CTbDockContext::EndDrag() {
  CTbBarFrm* site = Site();
  if (!site) {
    CDockContext::EndDrag();
    return;
  }
  // Tracking ends before any bar is docked or floated.
  CancelLoop();
  if (m_dwOverDockStyle && SiteIsActive()) {
    if (CDockBar* dock = GetDockBar(m_dwOverDockStyle)) {
      CRect rect = (m_dwOverDockStyle & CBRS_ORIENT_VERT) ? m_rectDragVert : m_rectDragHorz;
      const UINT id = static_cast<UINT>(dock->GetDlgCtrlID());
      // Only the four side dock bars are remembered as a place to return to; the id of a floating
      // dock bar lies outside this range.
      if (id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM) {
        m_uMRUDockID = id;
        m_rectMRUDockPos = rect;
        // Kept in the dock bar's client coordinates, so that the place stays right when the frame
        // moves; ToggleDocking turns it back into screen coordinates.
        dock->ScreenToClient(&m_rectMRUDockPos);
      }
      site->DockBar(m_pBar, dock, &rect);
      site->RecalcLayout();
      return;
    }
  }
  DWORD align;
  CPoint at;
  if (m_dwOverDockStyle) {
    // Over a dock bar of a window that is not active: float horizontally.
    align = CBRS_ALIGN_TOP;
    at = m_rectFrameDragHorz.TopLeft();
  } else {
    const bool horzStyle = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    // A bar of dynamic size floats horizontally. For others m_bFlip swaps the direction of the
    // bar's style: a horizontal bar with the flip set takes CBRS_ALIGN_LEFT and the vertical
    // outline.
    const bool horz = (m_dwStyle & CBRS_SIZE_DYNAMIC) || (horzStyle && !m_bFlip) || (!horzStyle && m_bFlip);
    align = horz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT;
    at = horz ? m_rectFrameDragHorz.TopLeft() : m_rectFrameDragVert.TopLeft();
  }
  // Style and position are stored before floating, so that a later ToggleDocking can float the bar
  // in the same way and place.
  m_dwMRUFloatStyle = align | (m_dwDockStyle & CBRS_FLOAT_MULTI);
  m_ptMRUFloatPos = at;
  site->FloatBar(m_pBar, at, m_dwMRUFloatStyle);
}

void CTbDockContext::ToggleDocking() {
  CTbBarFrm* site = Site();
  if (!site || !m_pBar) {
    CDockContext::ToggleDocking();
    return;
  }
  if (m_pBar->IsFloating()) {
    // A floating bar that no side accepts stays floating.
    if (!(m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY)) return;
    CRect rect = m_rectMRUDockPos;
    CDockBar* dock = nullptr;
    if (m_uMRUDockID) {
      dock = static_cast<CDockBar*>(site->GetControlBar(m_uMRUDockID));
      if (dock) dock->ClientToScreen(&rect);
    }
    site->ReDockBar(m_pBar, dock, m_uMRUDockID ? &rect : nullptr);
    site->RecalcLayout();
    return;
  }
  CRect bar;
  m_pBar->GetWindowRect(&bar);
  // The docked place is noted while the bar is still in its dock bar; after floating, m_pDockBar
  // would no longer lead to it.
  if (m_pBar->m_pDockBar) {
    m_uMRUDockID = static_cast<UINT>(m_pBar->m_pDockBar->GetDlgCtrlID());
    m_rectMRUDockPos = bar;
    m_pBar->m_pDockBar->ScreenToClient(&m_rectMRUDockPos);
  }
  CPoint pt = m_ptMRUFloatPos;
  // A remembered position with a negative coordinate is not used: for (-1, 200) the bar floats at
  // its present top left corner.
  if (pt.x < 0 || pt.y < 0) pt = bar.TopLeft();
  site->FloatBar(m_pBar, pt, m_dwMRUFloatStyle);
}

// ---------------------------------------------------------------- dock state

namespace {

// Must match the section the base class writes, so that the added values lie beside the entry's
// others: "Main" and 2 give "Main-Bar2".
CString BarSection(LPCTSTR name, int index) {
  CString s;
  s.Format("%s-Bar%d", name, index);
  return s;
}

// The id arrays hold control ids in pointer-sized entries; the value is the id itself and must not
// be followed as an address.
UINT IdOf(const void* entry) { return static_cast<UINT>(reinterpret_cast<uintptr_t>(entry)); }

// This array and the next run in the same order, since SideAlign uses an index found in one to
// read the other.
constexpr UINT kSideIds[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
constexpr DWORD kSideAligns[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};

// The side align of a dock bar's id, 0 for an id that is not one of the four sides.
DWORD SideAlign(UINT id) {
  for (int i = 0; i < 4; ++i)
    if (kSideIds[i] == id) return kSideAligns[i];
  return 0;
}

}  // namespace

BOOL CTbControlBarInfo::SaveState(LPCTSTR name, int index) {
  if (!CControlBarInfo::SaveState(name, index)) return FALSE;
  CWinApp* app = AfxGetApp();
  const CString sec = BarSection(name, index);
  app->WriteProfileInt(sec, "IsTbToolBar", m_bIsTbToolBar ? 1 : 0);
  app->WriteProfileInt(sec, "HasCaption", m_bHasCaption ? 1 : 0);
  return TRUE;
}

BOOL CTbControlBarInfo::LoadState(LPCTSTR name, int index, CDockState* state) {
  if (!CControlBarInfo::LoadState(name, index, state)) return FALSE;
  CWinApp* app = AfxGetApp();
  const CString sec = BarSection(name, index);
  m_bIsTbToolBar = app->GetProfileInt(sec, "IsTbToolBar", 0) != 0;
  // Values that are absent read as 0, and the caption flag counts only for a framework toolbar.
  // FloatBarOfState then gives such an entry the default frame with a caption.
  m_bHasCaption = m_bIsTbToolBar && app->GetProfileInt(sec, "HasCaption", 0) != 0;
  return TRUE;
}

void CTbBarFrm::GetDockStateEx(CTbDockState& state) const {
  GetDockState(state);
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    // This cast relies on NewBarInfo of CTbDockState, which makes entries of this type.
    auto* info = static_cast<CTbControlBarInfo*>(state.m_arrBarInfo[i]);
    CControlBar* shown = info->m_pBar;
    if (shown && shown->IsDockBar()) {
      // A dock bar stands for the first bar really docked in it.
      auto* dock = static_cast<CDockBar*>(shown);
      shown = nullptr;
      for (INT_PTR k = 0; k < dock->m_arrBars.GetSize() && !shown; ++k) {
        auto* bar = static_cast<CControlBar*>(dock->m_arrBars[k]);
        // Null entries separate the rows, and a bar whose m_pDockBar points elsewhere is not
        // docked here.
        if (bar && bar->m_pDockBar == dock) shown = bar;
      }
    }
    if (auto* tb = dynamic_cast<CTbToolBar*>(shown)) {
      info->m_bIsTbToolBar = 1;
      info->m_bHasCaption = tb->m_nFloatingKind != 0;
    }
  }
}

BOOL CTbBarFrm::DockStateFits(const CTbDockState& state) {
  // Holds side dock bars and bars together, so one set finds each double use: if the top and the
  // left dock bar both list 5, the second insert fails and the state is refused.
  std::set<UINT> placed;
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    const auto* info = static_cast<const CControlBarInfo*>(state.m_arrBarInfo[i]);
    if (!info->m_nBarID) return FALSE;  // an entry that could not be read
    if (info->m_bDockBar) {
      const DWORD side = SideAlign(info->m_nBarID);
      if (!side || !placed.insert(info->m_nBarID).second) return FALSE;
      for (INT_PTR k = 0; k < info->m_arrBarID.GetSize(); ++k) {
        const UINT id = IdOf(info->m_arrBarID[k]);
        if (!id) continue;
        if (SideAlign(id) || !placed.insert(id).second) return FALSE;
        // An id this frame has no bar for is accepted; the side is tested only for bars that
        // exist.
        CControlBar* bar = GetControlBar(id);
        if (bar && (bar->IsDockBar() || !(bar->m_dwDockStyle & side))) return FALSE;
      }
      continue;
    }
    // A docked bar is placed by the list of its dock bar. Inserting it here again would make a
    // good layout look like a duplicate.
    if (!info->m_bFloating) continue;
    if (SideAlign(info->m_nBarID) || !placed.insert(info->m_nBarID).second) return FALSE;
    CControlBar* bar = GetControlBar(info->m_nBarID);
    if (bar && (bar->IsDockBar() || !(bar->m_dwDockStyle & CBRS_ALIGN_ANY))) return FALSE;
  }
  return TRUE;
}

BOOL CTbBarFrm::SetDockStateEx(const CTbDockState& state) {
  if (!DockStateFits(state)) return FALSE;
  SetDockState(state);
  return TRUE;
}

void CTbBarFrm::FloatBarOfState(CControlBar* bar, const CControlBarInfo& info, CPoint at) {
  const auto* tb = dynamic_cast<const CTbControlBarInfo*>(&info);
  const int kind = tb && tb->m_bIsTbToolBar && !tb->m_bHasCaption ? 0 : 1;
  // Calls FloatWithKind and not FloatBar, so restoring a layout does not itself call OnBarFloated.
  FloatWithKind(bar, at, info.m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT, kind);
}

void CTbBarFrm::LoadBarState(LPCTSTR name) {
  CTbDockState state;
  state.LoadState(name);
  SetDockStateEx(state);
}

void CTbBarFrm::SaveBarState(LPCTSTR name) const {
  CTbDockState state;
  GetDockStateEx(state);
  state.SaveState(name);
}
