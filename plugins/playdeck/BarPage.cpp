/*
 * Hosts a bar's panel inside the host's control bar and moves it between the docked and the
 * floating layout. SetObjects binds the document first, then Activate creates the frame window,
 * whose OnCreate builds the panel and the rebar around it. The panel receives the document known
 * at that moment, so the order of these two calls matters. Move shrinks the layout and stops the
 * drawing; OnFloated or OnDocked then sets the final layout and turns the drawing on again. The
 * page and its document hold uncounted pointers to each other, and whichever goes first tells the
 * other.
 */
#include "plugins/playdeck/BarPage.h"

#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/ModuleState.h"
#include "plugins/playdeck/LocBarPanel.h"
#include "plugins/playdeck/RecBarPanel.h"
#include "plugins/playdeck/TransportPanel.h"

namespace {
constexpr DWORD kLayoutHorzDock = 8;
constexpr DWORD kExControlParent = 0x10000;

}  // namespace

// As with the documents, one class serves three bars, and the kind selects the panel, the sizes
// and the entry fields.
HRESULT CreateTransportPage(IUnknown* outer, REFIID riid, void** ppv) { return CreateBarObject<CBarPage>(outer, riid, ppv, TRANSPORT_BAR); }
HRESULT CreateRecBarPage(IUnknown* outer, REFIID riid, void** ppv) { return CreateBarObject<CBarPage>(outer, riid, ppv, RECORDING_BAR); }
HRESULT CreateLocBarPage(IUnknown* outer, REFIID riid, void** ppv) { return CreateBarObject<CBarPage>(outer, riid, ppv, LOCATION_BAR); }

BEGIN_MESSAGE_MAP(CBarPage, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CBarPage::CBarPage(DWORD kind) : m_kind(kind) {}

CBarPage::~CBarPage() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // PostNcDestroy is empty in this class, so destroying the window does not delete the object as
  // CFrameWnd would; its lifetime stays with the COM references.
  if (m_hWnd) DestroyWindow();
  // A notification after the last release must find no page.
  if (m_doc) m_doc->UnbindPage(this);
  if (m_site) m_site->Release();
}

// The size of the page's own windows while floating. FloatingSize, which the host is told, is 4
// larger each way: 494 by 34 around 490 by 30.
SIZE CBarPage::FloatingPageSize() const { return m_kind == LOCATION_BAR ? SIZE{754, 30} : SIZE{490, 30}; }

SIZE CBarPage::DockedSize() const {
  return m_kind == LOCATION_BAR ? SIZE{717, 27} : m_kind == RECORDING_BAR ? SIZE{455, 27} : SIZE{389, 27};
}

SIZE CBarPage::FloatingSize() const { return m_kind == LOCATION_BAR ? SIZE{758, 34} : SIZE{494, 34}; }

// A page that has since been bound to another document ignores the call. The panel keeps its own
// pointer and has to be told as well.
void CBarPage::ForgetDocument(CBarDoc* doc) {
  if (m_doc != doc) return;
  m_doc = nullptr;
  if (m_panel) m_panel->ForgetDocument();
}

void CBarPage::Notify(const TransportBarNotify& notify) {
  if (m_hWnd && m_panel && m_panel->m_hWnd) m_panel->Notify(notify);
}

BOOL CBarPage::PreCreateWindow(CREATESTRUCT& cs) {
  // The base class goes first because it can add the client edge itself, which the next line
  // removes.
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle = (cs.dwExStyle & ~WS_EX_CLIENTEDGE) | kExControlParent;
  return TRUE;
}

int CBarPage::OnCreate(LPCREATESTRUCT cs) {
  // A result of -1 makes the window creation fail, and Activate then reports E_UNEXPECTED.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  // Assigning m_panel also deletes the panel left from an earlier activation. A kind that is
  // neither transport nor recording gets the location panel.
  switch (m_kind) {
    case TRANSPORT_BAR: m_panel = std::make_unique<CTransportPanel>(m_doc); break;
    case RECORDING_BAR: m_panel = std::make_unique<CRecBarPanel>(m_doc); break;
    default: m_panel = std::make_unique<CLocBarPanel>(m_doc); break;
  }
  const SIZE size = FloatingPageSize();
  if (!m_panel->CreatePanel(this, CRect(0, 0, size.cx, size.cy))) return -1;
  m_panel->ShowWindow(SW_SHOWNA);
  if (!m_rebar.Create(this, RBS_BANDBORDERS, 0x56002000, kRebarId)) return -1;
  // The band takes an existing window, so the panel must have been created by now.
  m_rebar.AddBar(m_panel.get(), nullptr, nullptr, RBBS_FIXEDSIZE);
  return 0;
}

BOOL CBarPage::OnEraseBkgnd(CDC* dc) {
  if (m_kind == TRANSPORT_BAR) return CFrameWnd::OnEraseBkgnd(dc);
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

// ---------------------------------------------------------------- IPropertyPage

STDMETHODIMP CBarPage::SetPageSite(IPropertyPageSite* site) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Sites must alternate between set and cleared: a second site, or clearing when there is none,
  // is refused.
  if ((site && m_site) || (!site && !m_site)) return E_UNEXPECTED;
  if (site) {
    site->AddRef();
    m_site = site;
  } else {
    m_site->Release();
    m_site = nullptr;
  }
  return S_OK;
}

STDMETHODIMP CBarPage::Activate(HWND parent, LPCRECT rect, BOOL) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_hWnd) return E_UNEXPECTED;
  const CRect at = rect ? CRect(*rect) : CRect(0, 0, 0, 0);
  BOOL made = FALSE;
  // The document's lock is held while the window is created, which includes OnCreate and the
  // building of the panel. Deactivate holds it in the same way.
  if (m_doc) m_doc->Lock().Lock();
  // Created without WS_VISIBLE, so the page stays hidden until Show.
  made = CFrameWnd::Create(nullptr, "", WS_CHILD, at, CWnd::FromHandle(parent));
  if (m_doc) m_doc->Lock().Unlock();
  return made ? S_OK : E_UNEXPECTED;
}

STDMETHODIMP CBarPage::Deactivate() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_doc) m_doc->Lock().Lock();
  // Only the windows go; the panel object stays until the next activation or the destructor. That
  // is why other methods test m_panel->m_hWnd as well as m_panel.
  if (m_hWnd) DestroyWindow();
  if (m_doc) m_doc->Lock().Unlock();
  return S_OK;
}

STDMETHODIMP CBarPage::GetPageInfo(PROPPAGEINFO* info) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!info) return E_POINTER;
  // Stays 0 by 0 while the panel has no window.
  CRect client(0, 0, 0, 0);
  if (m_panel && m_panel->m_hWnd) m_panel->GetClientRect(&client);
  info->size = {client.Width(), client.Height()};
  return S_OK;
}

STDMETHODIMP CBarPage::SetObjects(ULONG count, IUnknown** objects) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // An empty list leaves the present document bound.
  if (count == 0) return S_OK;
  if (count != 1 || !objects || !objects[0]) return E_UNEXPECTED;
  ITransportBarView* view = nullptr;
  if (FAILED(objects[0]->QueryInterface(IID_ITransportBarView, reinterpret_cast<void**>(&view))) || !view)
    return E_NOINTERFACE;
  void* doc = nullptr;
  const HRESULT got = view->GetDocument(&doc);
  view->Release();
  if (FAILED(got) || !doc) return E_FAIL;
  // The former document must drop this page, or it would go on passing its notifications here.
  if (m_doc && m_doc != doc) m_doc->UnbindPage(this);
  m_doc = static_cast<CBarDoc*>(doc);
  m_doc->BindPage(this);
  return S_OK;
}

STDMETHODIMP CBarPage::Show(UINT cmd) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (cmd != SW_HIDE && cmd != SW_SHOWNORMAL && cmd != SW_SHOW) return E_INVALIDARG;
  if (m_hWnd) ShowWindow(static_cast<int>(cmd));
  return S_OK;
}

STDMETHODIMP CBarPage::Move(LPCRECT rect) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!rect) return E_POINTER;
  if (m_panel) {
    // Drawing is switched off here and stays off until OnFloated or OnDocked, so the steps in
    // between are not seen.
    m_panel->SetLayout(FALSE);
    if (m_panel->m_hWnd) m_panel->SetRedrawAll(FALSE);
  }
  if (m_hWnd) MoveWindow(rect, m_kind == RECORDING_BAR);
  return S_OK;
}

STDMETHODIMP CBarPage::TranslateAccelerator(MSG* msg) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!msg || msg->message < WM_KEYDOWN || msg->message > WM_KEYLAST) return S_FALSE;
  // Offers the key to the focused window and then to each parent in turn. The first to take it
  // ends the search; S_FALSE tells the host that the key is still unused.
  for (CWnd* w = CWnd::GetFocus(); w; w = w->GetParent())
    if (w->PreTranslateMessage(msg)) return S_OK;
  return S_FALSE;
}

// ---------------------------------------------------------------- ITransportPage

STDMETHODIMP CBarPage::OnFloated() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The children are placed without redrawing, so the moves below paint them in their new
  // positions.
  if (m_panel) m_panel->SetLayout(TRUE);
  const SIZE size = FloatingPageSize();
  if (m_hWnd) {
    MoveWindow(0, 0, size.cx, size.cy, TRUE);
    if (m_rebar.m_hWnd) m_rebar.MoveWindow(0, 0, size.cx, size.cy, FALSE);
    if (m_panel && m_panel->m_hWnd) m_panel->MoveWindow(0, 0, size.cx, size.cy, TRUE);
  }
  // A move made before floating switched the redrawing off.
  if (m_panel && m_panel->m_hWnd) m_panel->SetRedrawAll(TRUE);
  return S_OK;
}

STDMETHODIMP CBarPage::OnDocked(DWORD) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_panel && m_panel->m_hWnd) m_panel->SetRedrawAll(FALSE);
  if (m_panel) m_panel->SetLayout(FALSE);
  if (m_hWnd) {
    CRect client;
    // The page keeps the size it already has; the rebar and the panel are fitted to its client
    // area.
    GetClientRect(&client);
    if (m_rebar.m_hWnd) m_rebar.MoveWindow(&client, FALSE);
    if (m_panel && m_panel->m_hWnd) m_panel->MoveWindow(&client, TRUE);
  }
  if (m_panel && m_panel->m_hWnd) m_panel->SetRedrawAll(TRUE);
  // A docked bar has no owner window for typed entries. The transport bar does not store one at
  // all.
  if (m_kind != TRANSPORT_BAR) m_entryOwner = nullptr;
  return S_OK;
}

STDMETHODIMP CBarPage::CalcSize(DWORD layoutMode, SIZE* size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!size) return E_POINTER;
  *size = {0, 0};
  *size = (layoutMode & kLayoutHorzDock) ? DockedSize() : FloatingSize();
  return S_OK;
}

STDMETHODIMP CBarPage::EditField(INT field) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!m_panel || !m_panel->m_hWnd) return S_OK;
  // Fields 0 to 4 belong to the location bar, 5 and 6 to the recording bar. Field 5 sent to the
  // location bar is ignored with S_OK, and the transport bar has none.
  const bool mine = m_kind == LOCATION_BAR ? field >= 0 && field <= 4 : m_kind == RECORDING_BAR && (field == 5 || field == 6);
  if (mine) m_panel->BeginEntry(field);
  return S_OK;
}

STDMETHODIMP CBarPage::SetActiveFrame(HWND window) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (m_kind != TRANSPORT_BAR) m_entryOwner = window;
  return S_OK;
}
