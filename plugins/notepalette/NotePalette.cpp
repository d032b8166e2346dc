/*
 * Draws the row or column of note input cells and turns mouse presses on them into a new
 * NotePaletteState. LayOutCells fixes the geometry used for painting, hit testing and sizing, and
 * Clicked computes the next state without touching any window. CPaletteWnd keeps no state of its
 * own: it reads its owner's State, and passes changes back through Change. CNotePaletteComponent
 * is such an owner; it stores the state, repaints and reports to the bar it was attached to. Calls
 * that come in through the component's interface update the state silently, while the user's
 * clicks are reported.
 */
#include "plugins/notepalette/NotePalette.h"

#include <algorithm>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/WindowDC.h"

namespace zep::notepalette {
namespace {
constexpr int kCell = 22, kRow = 20, kGateCell = 40;
// The highest gate has to stay within 255, since the state stores it in a BYTE.
constexpr int kGateStep = 10, kGateLowest = 10, kGateHighest = 200;
// The layout mode bit of a bar docked at a side.
constexpr DWORD kLayoutVertDock = 16;
const char* const kNoteLabels[] = {"1", "2", "4", "8", "16", "32", "64"};
const char* const kDynamicsLabels[] = {"ppp", "pp", "p", "mp", "mf", "f", "ff", "fff"};
const int kVelocities[] = {16, 32, 48, 64, 76, 88, 104, 127};
const COLORREF kChosen = RGB(255, 224, 160), kFace = RGB(236, 236, 236), kLine = RGB(128, 128, 128);
}  // namespace

// Steps outside the table are pulled to its ends, so -3 gives 16 and 9 gives 127.
int VelocityOfDynamics(int dynamics) { return kVelocities[std::clamp(dynamics, 0, 7)]; }

// In a row, nine cells of 22, eight of 26 and one of 40 make 446 by 20. In a column each of the 18
// cells is 40 wide and 20 high, which makes 40 by 360, and the size argument is not used.
std::vector<PaletteCell> LayOutCells(bool vertical) {
  std::vector<PaletteCell> cells;
  int at = 0;
  auto add = [&](CellKind kind, int value, int size) {
    const CRect r = vertical ? CRect(0, at, kGateCell, at + kRow) : CRect(at, 0, at + size, kRow);
    cells.push_back({kind, value, r});
    at += vertical ? kRow : size;
  };
  for (int i = 0; i < 7; ++i) add(CellKind::Note, i, kCell);
  add(CellKind::Dot, 0, kCell);
  add(CellKind::Tuplet, 0, kCell);
  for (int i = 0; i < 8; ++i) add(CellKind::Dynamics, i, kCell + 4);
  add(CellKind::Gate, 0, kGateCell);
  return cells;
}

CSize LayoutExtent(bool vertical) {
  CRect all(0, 0, 0, 0);
  // UnionRect ignores an empty rectangle, so the zero start value does not affect the result.
  for (const PaletteCell& c : LayOutCells(vertical)) all.UnionRect(&all, &c.rect);
  return all.Size();
}

// Works on a copy, so the caller's state changes only when it stores the result. The tuplet is
// held as an index: 0 to 12 stand for 3 to 15, and 255 for none.
NotePaletteState Clicked(NotePaletteState s, const PaletteCell& cell, bool right) {
  switch (cell.kind) {
    case CellKind::Note: s.note = static_cast<BYTE>(cell.value); break;
    case CellKind::Dot:
      // A dotted value has no tuplet.
      s.dotted = s.dotted ? 0 : 1;
      if (s.dotted) s.tuplet = 255;
      break;
    case CellKind::Tuplet:
      // Steps none, 3, 4, ... 15 and round again; right steps back.
      if (right) s.tuplet = s.tuplet == 255 ? 12 : s.tuplet == 0 ? 255 : static_cast<BYTE>(s.tuplet - 1);
      else s.tuplet = s.tuplet == 255 ? 0 : s.tuplet >= 12 ? 255 : static_cast<BYTE>(s.tuplet + 1);
      // The other half of the rule under Dot: dot and tuplet exclude each other. Stepping round to
      // none leaves the dot as it was.
      if (s.tuplet != 255) s.dotted = 0;
      break;
    case CellKind::Dynamics:
      s.dynamics = static_cast<BYTE>(cell.value);
      s.velocity = static_cast<BYTE>(VelocityOfDynamics(cell.value));
      break;
    case CellKind::Gate: {
      // The sum is an int, so it is clamped before it is narrowed to a BYTE: 100 becomes 110 or
      // 90, 200 stays at 200 on a left click and 10 stays at 10 on a right click.
      const int gate = std::clamp(s.gate + (right ? -kGateStep : kGateStep), kGateLowest, kGateHighest);
      s.gate = static_cast<BYTE>(gate);
      break;
    }
  }
  // Whatever the reserved bytes held on the way in, a state produced by a click carries zeros
  // there.
  std::fill(std::begin(s.reserved), std::end(s.reserved), 0);
  return s;
}

// ---------------------------------------------------------------- the window

BEGIN_MESSAGE_MAP(CPaletteWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

BOOL CPaletteWnd::CreateIn(HWND parent) {
  const CSize size = LayoutExtent(false);
  // Windows sends double-click messages only to classes with CS_DBLCLKS; without it
  // OnLButtonDblClk would not run.
  if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), size),
                CWnd::FromHandle(parent), 0))
    return FALSE;
  m_font.CreatePointFont(80, "Arial");
  return TRUE;
}

void CPaletteWnd::Relayout(bool vertical) {
  // Without a window the cells are still rebuilt, so an orientation set before creation is kept in
  // m_vertical and m_cells.
  if (vertical == m_vertical && m_hWnd) return;
  m_vertical = vertical;
  m_cells = LayOutCells(vertical);
  if (!m_hWnd) return;
  const CSize size = LayoutExtent(vertical);
  SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
}

// Claims the erase as done, because OnPaint fills the whole client area itself; this avoids
// flicker.
BOOL CPaletteWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CPaletteWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kFace);
  // The old font goes back into the DC at the end, so that m_font is not still selected when the
  // DC is released.
  CFont* old = m_font.m_hObject ? dc.SelectObject(&m_font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  const NotePaletteState& s = m_owner->State();
  for (const PaletteCell& c : m_cells) {
    CString label;
    bool chosen = false;
    switch (c.kind) {
      case CellKind::Note: label = kNoteLabels[c.value]; chosen = s.note == c.value; break;
      case CellKind::Dot: label = "."; chosen = s.dotted != 0; break;
      case CellKind::Tuplet:
        if (s.tuplet == 255) label = "-";
        else label.Format("%d", s.tuplet + 3);
        chosen = s.tuplet != 255;
        break;
      case CellKind::Dynamics: label = kDynamicsLabels[c.value]; chosen = s.dynamics == c.value; break;
      case CellKind::Gate: label.Format("%d%%", s.gate); break;
    }
    CRect r = c.rect;
    dc.FillSolidRect(&r, chosen ? kChosen : kFace);
    dc.Draw3dRect(&r, RGB(255, 255, 255), kLine);
    dc.DrawText(label, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (old) dc.SelectObject(old);
}

// The pointer refers into m_cells and holds only until the next Relayout. PtInRect leaves out the
// right and bottom edges, so in a row x = 22 belongs to the second cell alone.
const PaletteCell* CPaletteWnd::CellAt(CPoint point) const {
  for (const PaletteCell& c : m_cells)
    if (c.rect.PtInRect(point)) return &c;
  return nullptr;
}

void CPaletteWnd::Press(CPoint point, bool right) {
  // Clicked has finished with the cell before Change runs, so a relayout caused by the bar's
  // reaction cannot affect it.
  if (const PaletteCell* cell = CellAt(point)) m_owner->Change(Clicked(m_owner->State(), *cell, right));
}

void CPaletteWnd::OnLButtonDown(UINT, CPoint point) { Press(point, false); }
void CPaletteWnd::OnRButtonDown(UINT, CPoint point) { Press(point, true); }

// The first press of a double click has already arrived as OnLButtonDown and chosen the note
// value; this adds the request for the grid.
void CPaletteWnd::OnLButtonDblClk(UINT, CPoint point) {
  const PaletteCell* cell = CellAt(point);
  if (cell && cell->kind == CellKind::Note) m_owner->AskGrid(cell->value, m_owner->State().tuplet);
}

// ---------------------------------------------------------------- the component

CNotePaletteComponent::CNotePaletteComponent() { m_state.velocity = static_cast<BYTE>(VelocityOfDynamics(m_state.dynamics)); }

CNotePaletteComponent::~CNotePaletteComponent() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_window.m_hWnd) m_window.DestroyWindow();
  ReleaseHosts();
}

// Nulling the pointers makes a second call harmless and lets Attach succeed again, since it
// refuses while m_host is set.
void CNotePaletteComponent::ReleaseHosts() {
  if (m_host) m_host->Release();
  if (m_host2) m_host2->Release();
  m_host = nullptr;
  m_host2 = nullptr;
}

STDMETHODIMP CNotePaletteComponent::Attach(IUnknown* bar, HWND window) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!bar || !window || m_host) return E_INVALIDARG;
  // A QueryInterface that reports success but yields null counts as a failure too.
  if (FAILED(bar->QueryInterface(IID_INotePaletteHost, reinterpret_cast<void**>(&m_host))) || !m_host) {
    m_host = nullptr;
    return E_NOINTERFACE;
  }
  // Only an editor's bar takes grids.
  if (FAILED(bar->QueryInterface(IID_INotePaletteHost2, reinterpret_cast<void**>(&m_host2)))) m_host2 = nullptr;
  // On failure the hosts are dropped, so the component is unattached again and Attach can be
  // retried.
  if (!m_window.CreateIn(window)) {
    ReleaseHosts();
    return E_FAIL;
  }
  return S_OK;
}

STDMETHODIMP CNotePaletteComponent::Detach() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_window.m_hWnd) m_window.DestroyWindow();
  ReleaseHosts();
  return S_OK;
}

STDMETHODIMP CNotePaletteComponent::OnFloated() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  m_window.Relayout(false);
  return S_OK;
}

STDMETHODIMP CNotePaletteComponent::OnDocked(DWORD barStyle) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // A style that carries both orientations counts as horizontal; only a purely vertical bar gets
  // the column.
  m_window.Relayout((barStyle & CBRS_ORIENT_VERT) != 0 && (barStyle & CBRS_ORIENT_HORZ) == 0);
  return S_OK;
}

STDMETHODIMP CNotePaletteComponent::GetState(NotePaletteState* state) {
  if (!state) return E_POINTER;
  *state = m_state;
  return S_OK;
}

// The host is not told, unlike in Change. A note of 9 becomes 2, a tuplet of 13 becomes 255 (none)
// and a dynamics step of 9 becomes 7; the other fields are taken as given.
STDMETHODIMP CNotePaletteComponent::SetState(const NotePaletteState* state) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!state) return E_POINTER;
  m_state = *state;
  // Values the cells cannot show fall back to the nearest they can.
  if (m_state.note > 6) m_state.note = 2;
  if (m_state.tuplet > 12) m_state.tuplet = 255;
  if (m_state.dynamics > 7) m_state.dynamics = 7;
  if (m_window.m_hWnd) m_window.Invalidate(FALSE);
  return S_OK;
}

// Asking for the size also switches the cells to that orientation, so the window matches the size
// returned.
STDMETHODIMP CNotePaletteComponent::GetLayoutSize(DWORD mode, SIZE* size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!size) return E_POINTER;
  const bool vertical = (mode & kLayoutVertDock) != 0;
  m_window.Relayout(vertical);
  const CSize s = LayoutExtent(vertical);
  *size = {s.cx, s.cy};
  return S_OK;
}

STDMETHODIMP CNotePaletteComponent::SetDynamics(int dynamics) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Refuses what VelocityOfDynamics would clamp, so step and velocity always match after a
  // successful call.
  if (dynamics < 0 || dynamics > 7) return E_INVALIDARG;
  m_state.dynamics = static_cast<BYTE>(dynamics);
  m_state.velocity = static_cast<BYTE>(VelocityOfDynamics(dynamics));
  if (m_window.m_hWnd) m_window.Invalidate(FALSE);
  return S_OK;
}

STDMETHODIMP CNotePaletteComponent::GetAutoHide(BOOL* follows) {
  if (!follows) return E_POINTER;
  *follows = TRUE;
  return S_OK;
}

void CNotePaletteComponent::Change(const NotePaletteState& state) {
  // The state is stored before the host hears of it, so a GetState call from within StateChanged
  // returns the new values.
  m_state = state;
  if (m_window.m_hWnd) m_window.Invalidate(FALSE);
  // The bar may go away while it reads the change.
  AddRef();
  if (m_host) m_host->StateChanged(0);
  Release();
}

void CNotePaletteComponent::AskGrid(int note, int tuplet) {
  // The host gets -1 for no tuplet; other indexes pass unchanged, so a triplet arrives as 0.
  // Without m_host2 the request is dropped.
  if (m_host2) m_host2->SetGrid(note, tuplet == 255 ? -1 : tuplet);
}

HRESULT CreateNotePalette(IUnknown* outer, REFIID riid, void** ppv) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zep::com::CreateObject<CNotePaletteComponent>(outer, riid, ppv);
}

}  // namespace zep::notepalette
