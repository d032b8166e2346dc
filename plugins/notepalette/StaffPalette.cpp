/*
 * Shows a strip of page buttons with the chosen page's cells to its right, and keeps the input
 * settings and the tool picked there. The first page and the percussion page show a nested note
 * palette cell window; the other pages, and the lower row of the percussion page, show tool cells
 * that ToolCells computes afresh for each paint or click. The window asks the component for page
 * and tool and hands clicks back to it. The component stores the change, calls ShowPage to refresh
 * the window, and then tells its site. Setters called from outside refresh the window but do not
 * tell the site.
 */
#include "plugins/notepalette/StaffPalette.h"

#include <algorithm>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/WindowDC.h"

namespace zep::notepalette {
namespace {
constexpr int kPageButton = 16, kRow = 20, kToolCell = 24;
const COLORREF kChosen = RGB(255, 224, 160), kFace = RGB(236, 236, 236), kLine = RGB(128, 128, 128);
const char* const kNoteLabels[] = {"1", "2", "4", "8", "16", "32", "64"};

// What a page's cells enter, run by run: grace notes by note value, then note commands
// (accents, staccatos) and groupings (slur, tie, tuplet); score marks by kind in five pages;
// conductor marks; percussion notes by palette item under the percussion input cells.
struct ToolRun {
  // kind and subKind go unchanged into each cell's StaffNoteSetting; first and last are both
  // included and become its detail.
  BYTE kind, subKind;
  int first, last;
};
// Page 1 yields 7 + 3 + 3 + 2 + 1 = 16 cells. Page 0 and unknown pages yield none, which
// ChoosePage relies on to leave the tool alone.
std::vector<ToolRun> PageTools(int page) {
  switch (page) {
    case 1: return {{1, 0, 0, 6}, {3, 4, 1, 3}, {3, 3, 1, 3}, {4, 0, 1, 2}, {4, 3, 0, 0}};
    // Ten marks a page: page 2 covers 0 to 9, page 5 covers 30 to 39, and page 6 goes on from 40.
    case 2: case 3: case 4: case 5: return {{2, 0, (page - 2) * 10, (page - 2) * 10 + 9}};
    case 6: return {{2, 0, 40, 48}};
    case 7: return {{7, 0, 0, 16}};
    case kStaffPalettePercussionPage: return {{6, 0, 0, 25}};
    default: return {};
  }
}
// Tool cells go in rows of this many; the percussion items, narrower, in one row under the
// percussion input cells.
constexpr int kToolsPerRow = 13, kItemCell = 17;

CString ToolLabel(const StaffNoteSetting& s) {
  CString label;
  // The limit of 6 keeps a larger detail from reading past the seven labels.
  if (s.kind == 1) label = kNoteLabels[std::min<int>(s.detail, 6)];
  else if (s.kind == 3) label.Format("%s%d", s.subKind == 4 ? ">" : ".", s.detail);
  else if (s.kind == 4) label = s.subKind == 3 ? "tupl" : s.detail == 2 ? "tie" : "slur";
  else label.Format("%d", s.detail);
  return label;
}

// Values the cells cannot show fall back to the nearest they can.
NotePaletteState Showable(NotePaletteState s) {
  if (s.note > 6) s.note = 2;
  if (s.tuplet > 12) s.tuplet = 255;
  if (s.dynamics > 7) s.dynamics = 7;
  return s;
}
}  // namespace

// The names cross over here: the setting's velocity is the dynamics step and its velocityValue is
// the velocity itself. InputOfCells must mirror this exactly. addNote has no cell, so it is not
// carried over.
NotePaletteState CellsState(const StaffInputSetting& s) {
  NotePaletteState c;
  c.note = s.note;
  c.dotted = s.dot ? 1 : 0;
  c.tuplet = s.tuplet;
  c.gate = s.gate;
  c.dynamics = s.velocity;
  c.velocity = s.velocityValue;
  return c;
}

// The caller supplies addNote, as the cells do not hold it.
StaffInputSetting InputOfCells(const NotePaletteState& c, BYTE addNote) {
  StaffInputSetting s;
  s.note = c.note;
  s.addNote = addNote;
  s.dot = c.dotted;
  s.tuplet = c.tuplet;
  s.gate = c.gate;
  s.velocity = c.dynamics;
  s.velocityValue = c.velocity;
  return s;
}

std::vector<ToolCell> ToolCells(int page) {
  std::vector<ToolCell> cells;
  const bool items = page == kStaffPalettePercussionPage;
  // n counts on across the runs, so they follow each other without gaps. On page 1 the slur is
  // cell 13 and opens the second row at (0, 20, 24, 40).
  int n = 0;
  for (const ToolRun& run : PageTools(page))
    for (int d = run.first; d <= run.last; ++d, ++n) {
      // Rectangles are relative to the right end of the page buttons; painting and hit testing
      // both have to apply that offset.
      const CRect r = items ? CRect(n * kItemCell, kRow, (n + 1) * kItemCell, 2 * kRow)
                            : CRect((n % kToolsPerRow) * kToolCell, (n / kToolsPerRow) * kRow,
                                    (n % kToolsPerRow + 1) * kToolCell, (n / kToolsPerRow + 1) * kRow);
      cells.push_back({StaffNoteSetting{run.kind, run.subKind, static_cast<BYTE>(d)}, r});
    }
  return cells;
}

// ---------------------------------------------------------------- the window

CStaffPaletteWnd::CStaffPaletteWnd(CStaffPaletteComponent* owner) : m_cells(owner), m_owner(owner) {}

BEGIN_MESSAGE_MAP(CStaffPaletteWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CStaffPaletteWnd::CreateIn(HWND parent) {
  if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), Extent()), CWnd::FromHandle(parent), 0))
    return FALSE;
  m_font.CreatePointFont(80, "Arial");
  // The cell window is a child of this one, so it can be created only once m_hWnd exists.
  if (!m_cells.CreateIn(m_hWnd)) return FALSE;
  m_cells.MoveWindow(kStaffPalettePages * kPageButton, 0, LayoutExtent(false).cx, LayoutExtent(false).cy);
  ShowPage();
  return TRUE;
}

// Takes the union over the pages, so changing the page never needs a resize. The note cells are
// widest at 446, just ahead of the 26 percussion items at 26 * 17 = 442.
CSize CStaffPaletteWnd::Extent() const {
  const CSize cells = LayoutExtent(false);
  CRect tools(0, 0, cells.cx, cells.cy);
  for (int page = 1; page < kStaffPalettePages; ++page)
    for (const ToolCell& c : ToolCells(page)) tools.UnionRect(&tools, &c.rect);
  return CSize(kStaffPalettePages * kPageButton + tools.Width(), std::max<int>(tools.Height(), kRow));
}

void CStaffPaletteWnd::ShowPage() {
  // The component's setters call this whether or not it is attached; without a window there is
  // nothing to refresh.
  if (!m_hWnd) return;
  const int page = m_owner->Page();
  // SW_SHOWNA shows the cells without activating them, so the focus stays where the user is
  // working.
  m_cells.ShowWindow(page == 0 || page == kStaffPalettePercussionPage ? SW_SHOWNA : SW_HIDE);
  m_cells.Invalidate(FALSE);
  Invalidate(FALSE);
}

// OnPaint fills the client area, so erasing first would only cause flicker.
BOOL CStaffPaletteWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CStaffPaletteWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kFace);
  CFont* old = m_font.m_hObject ? dc.SelectObject(&m_font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  auto cell = [&](CRect r, const CString& label, bool chosen) {
    dc.FillSolidRect(&r, chosen ? kChosen : kFace);
    dc.Draw3dRect(&r, RGB(255, 255, 255), kLine);
    dc.DrawText(label, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  };
  for (int page = 0; page < kStaffPalettePages; ++page) {
    CString label;
    label.Format("%d", page + 1);
    cell(CRect(page * kPageButton, 0, (page + 1) * kPageButton, kRow), label, page == m_owner->Page());
  }
  const StaffNoteSetting& tool = m_owner->Tool();
  for (const ToolCell& c : ToolCells(m_owner->Page())) {
    const CString label = ToolLabel(c.setting);
    CRect r = c.rect;
    r.OffsetRect(kStaffPalettePages * kPageButton, 0);
    // All three fields must agree, because cells of different runs share detail numbers: on page 1
    // both {3, 4, 1} and {3, 3, 1} have detail 1.
    cell(r, label, tool.kind == c.setting.kind && tool.subKind == c.setting.subKind && tool.detail == c.setting.detail);
  }
  if (old) dc.SelectObject(old);
}

void CStaffPaletteWnd::OnLButtonDown(UINT, CPoint point) {
  if (point.y < 0) return;
  if (point.x < kStaffPalettePages * kPageButton) {
    if (point.y >= kRow) return;
    // ChoosePage does not check its argument; the test on x above keeps the quotient below
    // kStaffPalettePages. With buttons 16 wide, x = 20 gives page 1.
    m_owner->ChoosePage(point.x / kPageButton);
    return;
  }
  point.x -= kStaffPalettePages * kPageButton;
  // The cells are a fresh list that lives until the loop ends, so c.setting stays valid while
  // ChooseTool changes the component. The rectangles do not overlap, so at most one cell matches.
  for (const ToolCell& c : ToolCells(m_owner->Page()))
    if (c.rect.PtInRect(point)) m_owner->ChooseTool(c.setting);
}

// ---------------------------------------------------------------- the component

CStaffPaletteComponent::CStaffPaletteComponent() {
  // The percussion input starts on sixteenths.
  m_drumCells.note = 4;
  // Both input states start with the velocity that belongs to their dynamics step.
  for (NotePaletteState* s : {&m_cells, &m_drumCells}) s->velocity = static_cast<BYTE>(VelocityOfDynamics(s->dynamics));
}

CStaffPaletteComponent::~CStaffPaletteComponent() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_window.m_hWnd) m_window.DestroyWindow();
  if (m_site) m_site->Release();
}

STDMETHODIMP CStaffPaletteComponent::Attach(IUnknown* site, HWND barWindow) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // A component that already has a site is refused; Detach has to come first.
  if (!site || !barWindow || m_site) return E_INVALIDARG;
  if (FAILED(site->QueryInterface(IID_IStaffPaletteSite, reinterpret_cast<void**>(&m_site))) || !m_site) {
    m_site = nullptr;
    return E_NOINTERFACE;
  }
  // On failure the site is released and nulled, so a later Attach is not refused.
  if (!m_window.CreateIn(barWindow)) {
    m_site->Release();
    m_site = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::Detach() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_window.m_hWnd) m_window.DestroyWindow();
  if (m_site) m_site->Release();
  m_site = nullptr;
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::Shown() { return S_OK; }
STDMETHODIMP CStaffPaletteComponent::SetBarStyle(DWORD) { return S_OK; }

STDMETHODIMP CStaffPaletteComponent::GetInputSetting(StaffInputSetting* setting) {
  if (!setting) return E_POINTER;
  *setting = InputOfCells(m_cells, m_addNote);
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::SetInputSetting(const StaffInputSetting* setting) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!setting) return E_POINTER;
  // Showable limits note, tuplet and dynamics to what the cells can display; gate and velocity are
  // kept as given.
  m_cells = Showable(CellsState(*setting));
  m_addNote = setting->addNote;
  m_window.ShowPage();
  return S_OK;
}

// The percussion input keeps no addNote: reading reports 255, and SetDrumInputSetting ignores the
// one it is given.
STDMETHODIMP CStaffPaletteComponent::GetDrumInputSetting(StaffInputSetting* setting) {
  if (!setting) return E_POINTER;
  *setting = InputOfCells(m_drumCells, 255);
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::SetDrumInputSetting(const StaffInputSetting* setting) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!setting) return E_POINTER;
  m_drumCells = Showable(CellsState(*setting));
  m_window.ShowPage();
  return S_OK;
}

// The size does not depend on the mode, as there is only the horizontal layout.
STDMETHODIMP CStaffPaletteComponent::CalcSize(DWORD, SIZE* size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!size) return E_POINTER;
  const CSize s = m_window.Extent();
  *size = {s.cx, s.cy};
  return S_OK;
}

// Unlike ChoosePage, this leaves the tool as it is and does not tell the site.
STDMETHODIMP CStaffPaletteComponent::SetPage(int page) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (page < 0 || page >= kStaffPalettePages) return E_INVALIDARG;
  m_page = page;
  m_window.ShowPage();
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::GetPage(int* page) {
  if (!page) return E_POINTER;
  *page = m_page;
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::GetNoteSetting(StaffNoteSetting* setting) {
  if (!setting) return E_POINTER;
  // The first page has no tools, so the answer is built from the chosen note value. On the
  // percussion page a tool of another kind, left over after SetPage, is answered with the first
  // item, {6, 0, 0}.
  if (m_page == 0) *setting = StaffNoteSetting{0, 0, m_cells.note};
  else if (m_page == kStaffPalettePercussionPage) *setting = m_tool.kind == 6 ? m_tool : StaffNoteSetting{6, 0, 0};
  else *setting = m_tool;
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::GetPair(int* first, int* second) {
  if (!first || !second) return E_POINTER;
  *first = *second = 0;
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::SetDynamics(int index) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (index < 0 || index > 7) return E_INVALIDARG;
  // The step goes to the note input on every page, whereas SetTuplet picks the input by page.
  m_cells.dynamics = static_cast<BYTE>(index);
  m_cells.velocity = static_cast<BYTE>(VelocityOfDynamics(index));
  m_window.ShowPage();
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::SetTuplet(int index) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Only real tuplets, 0 to 12, are accepted; none (255) is refused. Setting one clears the dot,
  // as a click on the tuplet cell does.
  if (index < 0 || index > 12) return E_INVALIDARG;
  NotePaletteState& s = m_page == kStaffPalettePercussionPage ? m_drumCells : m_cells;
  s.tuplet = static_cast<BYTE>(index);
  s.dotted = 0;
  m_window.ShowPage();
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::GetObject(void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return S_OK;
}

STDMETHODIMP CStaffPaletteComponent::GetHideWithFrame(int* hide) {
  if (!hide) return E_POINTER;
  *hide = 1;
  return S_OK;
}

void CStaffPaletteComponent::TellChanged() {
  // The bar may go away while it reads the change.
  AddRef();
  if (m_site) m_site->SettingChanged();
  Release();
}

void CStaffPaletteComponent::Change(const NotePaletteState& state) {
  (m_page == kStaffPalettePercussionPage ? m_drumCells : m_cells) = state;
  // The new state is stored and shown before the site is told, so a site that reads the settings
  // in response gets the new ones.
  m_window.ShowPage();
  TellChanged();
}

void CStaffPaletteComponent::AskGrid(int note, int tuplet) {
  // The site gets -1 for no tuplet, and the index unchanged otherwise.
  if (m_site) m_site->GridChanged(note, tuplet == 255 ? -1 : tuplet);
}

void CStaffPaletteComponent::ChoosePage(int page) {
  m_page = page;
  // The tool is replaced by the page's first one only when its kind differs from that one's. Going
  // from page 2 to page 3 keeps the score mark already picked, as both hold kind 2; going on to
  // page 7 picks {7, 0, 0}.
  if (const std::vector<ToolCell> cells = ToolCells(page); !cells.empty() && m_tool.kind != cells.front().setting.kind)
    m_tool = cells.front().setting;
  m_window.ShowPage();
  TellChanged();
}

void CStaffPaletteComponent::ChooseTool(const StaffNoteSetting& setting) {
  m_tool = setting;
  m_window.ShowPage();
  TellChanged();
}

HRESULT CreateStaffPalette(IUnknown* outer, REFIID riid, void** ppv) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zep::com::CreateObject<CStaffPaletteComponent>(outer, riid, ppv);
}

}  // namespace zep::notepalette
