/*
 * Runs the arranger as a property page inside a host: a frame window with menu bar, toolbar, port
 * display, status bar and one view. The host hands over the document through OnSetObjects, may ask
 * for the page's size, then has the window made by CreatePage, which refuses to work without a
 * document. Creating the window runs OnCreate, which builds the bars, and the view is reached
 * through the frame's active view afterwards. Keys come from the host through
 * OnTranslateAccelerator and pass along a fixed chain of takers. The frame holds a reference on
 * the document's identity from SetDocument until another document, or none, takes its place.
 */
#include "plugins/arrange/ui/ArrangeFrm.h"

#include <memory>
#include <vector>

#include <algorithm>

#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/ShellOpen.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/ui/UiIds.h"

using namespace arrange;

namespace {

constexpr char kHelpFile[] = "Arrange.html";
constexpr int kDefaultWidth = 760, kDefaultHeight = 470;

// Copies the text with its terminating zero into COM task memory, which whoever receives the
// pointer must free. A three-letter text takes four units and an empty one still takes one. Null
// when the allocation fails.
WCHAR* TaskText(const CString& text) {
  const std::u16string wide = text.ToWide();
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (out) std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, out);
  return out;
}

}  // namespace

BEGIN_MESSAGE_MAP(CArrangeFrm, CPlugPropPage)
  ON_WM_CREATE()
  ON_COMMAND(ID_HELP_MANUAL, &CArrangeFrm::OnHelpManual)
  ON_COMMAND(ID_HELP_INDEX, &CArrangeFrm::OnHelpIndex)
  ON_COMMAND(ID_ABOUT, &CArrangeFrm::OnAbout)
  ON_UPDATE_COMMAND_UI(ID_HELP_MANUAL, &CArrangeFrm::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_HELP_INDEX, &CArrangeFrm::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_ABOUT, &CArrangeFrm::OnUpdateAlways)
END_MESSAGE_MAP()

CArrangeFrm::CArrangeFrm() = default;

CArrangeFrm::~CArrangeFrm() { SetDocument(nullptr); }

// The new document is referenced before the old one is released, so setting the same document
// again cannot drop its last reference in between. Null only lets go, which is how the destructor
// and an empty object list use it.
void CArrangeFrm::SetDocument(CArrangeDoc* doc) {
  if (doc) doc->GetIdentity()->AddRef();
  if (m_doc) m_doc->GetIdentity()->Release();
  m_doc = doc;
  m_portDisplay.SetDocument(doc);
}

CArrangeView* CArrangeFrm::ArrangeView() const { return dynamic_cast<CArrangeView*>(GetActiveView()); }

// Accepts either no object, which lets the document go, or exactly one that answers to the arrange
// interface. That interface is only needed to reach the document object and is released at once;
// SetDocument takes the reference that lasts. On an error the previous document stays set.
HRESULT CArrangeFrm::OnSetObjects(ULONG count, IUnknown** objects) {
  if (count == 0) {
    SetDocument(nullptr);
    return S_OK;
  }
  if (count != 1 || !objects || !objects[0]) return E_UNEXPECTED;
  IArrangeDoc* face = nullptr;
  if (FAILED(objects[0]->QueryInterface(kIIDArrangeDoc, reinterpret_cast<void**>(&face))) || !face) return E_NOINTERFACE;
  CArrangeDoc* doc = nullptr;
  const HRESULT hr = face->GetDocument(&doc);
  face->Release();
  if (FAILED(hr) || !doc) return E_FAIL;
  SetDocument(doc);
  return S_OK;
}

HRESULT CArrangeFrm::OnGetPageInfo(PROPPAGEINFO* info) {
  info->cb = 28;
  info->pszTitle = TaskText(CString());
  WCHAR* songTitle = nullptr;
  WCHAR* songPath = nullptr;
  CString docText;
  // Either string may still be null here. CoTaskMemFree accepts null, so both are freed whatever
  // the call returned.
  if (m_doc && m_doc->GetSongData2(&songTitle, &songPath) && songTitle) docText = CString(songTitle);
  CoTaskMemFree(songTitle);
  CoTaskMemFree(songPath);
  info->pszDocString = TaskText(docText);
  info->pszHelpFile = nullptr;
  info->dwHelpContext = 3;
  // An existing window is measured as it stands; before there is one, a temporary frame has to be
  // built to learn the size.
  if (GetSafeHwnd()) {
    CRect r;
    GetWindowRect(&r);
    info->size = {r.Width(), r.Height()};
  } else if (!MeasurePage(&info->size)) {
    return E_UNEXPECTED;
  }
  return S_OK;
}

BOOL CArrangeFrm::MeasurePage(SIZE* size) {
  // A frame object of its own, so that this page's bars are first made with its window. The
  // form needs nothing of the song: a host that asks before it gives the objects is answered too.
  auto probe = std::make_unique<CArrangeFrm>();
  probe->SetDocument(m_doc);
  // Set before Create, so that code running during the creation can already tell a measuring frame
  // from a real page.
  probe->m_measuring = TRUE;
  if (m_doc) m_doc->Lock();
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CArrangeView);
  context.m_pCurrentDoc = m_doc;
  const BOOL made = probe->Create(nullptr, CString(), WS_OVERLAPPED, rectDefault, nullptr, nullptr, 0, &context);
  if (made) {
    // A top-level frame's first update makes it the main window of a module without one, and its
    // end would then end the program: the probe is never the main window.
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    probe->InitialUpdateFrame(m_doc, FALSE);
    if (app && app->m_pMainWnd == probe.get()) app->m_pMainWnd = main;
    if (CArrangeView* view = probe->ArrangeView()) view->FitFrameToForm();
    CRect r;
    probe->GetClientRect(&r);
    *size = {r.Width(), r.Height()};
    probe->DestroyWindow();
  }
  if (m_doc) m_doc->Unlock();
  return made;
}

BOOL CArrangeFrm::CreatePage(HWND parent, const RECT* rect) {
  if (!m_doc) return FALSE;
  m_doc->Lock();
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CArrangeView);
  context.m_pCurrentDoc = m_doc;
  // Without a rectangle from the host the page starts at the parent's origin, 760 by 470 pixels.
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, kDefaultWidth, kDefaultHeight);
  CString title;
  title.LoadString(IDS_DOCUMENT_NAME);
  const BOOL made = Create(nullptr, title, WS_CHILD, r, CWnd::FromHandle(parent), nullptr, 0, &context);
  if (made) {
    // This makes the view the active one, and ArrangeView looks up the active view, so the port
    // display can get its font and focus window only after this call.
    InitialUpdateFrame(m_doc, TRUE);
    if (CArrangeView* view = ArrangeView()) {
      m_portDisplay.SetTextFont(view->LabelFont());
      m_portDisplay.SetFocusWindow(&view->Canvas());
    }
    m_hAccel = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_ACCEL));
    RecalcLayout();
  }
  m_doc->Unlock();
  return made;
}

// Offers a key to the accelerators, the menu bar and port display, the form and finally the host,
// stopping at the first that takes it. Messages outside the keyboard range are turned down at
// once. For some keys the host is asked ahead of the form; if it declines and the form does too,
// it is asked a second time at the end.
HRESULT CArrangeFrm::OnTranslateAccelerator(MSG* msg) {
  if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return S_FALSE;
  // While a window holds the mouse capture, as in a drag, the accelerator table is skipped, so a
  // shortcut cannot start a command halfway through.
  if (!CWnd::GetCapture() && m_hAccel && GetSafeHwnd() && ::TranslateAccelerator(GetSafeHwnd(), m_hAccel, msg))
    return S_OK;
  if (PreTranslateMessage(msg)) return S_OK;
  if (CArrangeView* view = ArrangeView()) {
    // The host sees Enter and Space on the Auto-Arrangement button before the button does, and
    // every key but Tab (which moves between the form's controls) on the form itself, which
    // holds the focus after a click on its background and uses no key: its dialog navigation
    // would take them all.
    const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    // With the button focused, pressing Space goes to the host first, but releasing it does not,
    // since only key-down messages count there. With the form itself focused, both go to the host
    // first.
    const bool hostFirst = view->RunButtonHasFocus() ? down && (msg->wParam == VK_SPACE || msg->wParam == VK_RETURN)
                                                     : view->FormHasFocus() && msg->wParam != VK_TAB;
    if (hostFirst && m_pPageSite && m_pPageSite->TranslateAccelerator(msg) == S_OK) return S_OK;
    if (view->TranslateFormKey(msg)) return S_OK;
  }
  return m_pPageSite ? m_pPageSite->TranslateAccelerator(msg) : S_FALSE;
}

BOOL CArrangeFrm::PreTranslateMessage(MSG* msg) {
  if (m_menuBar.GetSafeHwnd() && m_menuBar.PreTranslateKey(msg)) return TRUE;
  if (msg && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_portDisplay.RouteKeys(msg)) return TRUE;
  return CTbBarFrm::PreTranslateMessage(msg);
}

BOOL CArrangeFrm::OnDeactivate() {
  if (m_doc) m_doc->Lock();
  if (GetSafeHwnd()) DestroyWindow();
  if (m_doc) m_doc->Unlock();
  return TRUE;
}

BOOL CArrangeFrm::DestroyWindow() {
  UnregisterHookedFrame(this);
  return CPlugPropPage::DestroyWindow();
}

// Only a failure of the base class stops the window from being made. A status bar that fails is
// passed over, and SetStatusText checks for its window before writing.
int CArrangeFrm::OnCreate(LPCREATESTRUCT cs) {
  if (CPlugPropPage::OnCreate(cs) == -1) return -1;
  static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
  if (m_statusBar.Create(this) && m_statusBar.SetIndicators(indicators, 3)) {
    m_statusBar.SetPaneInfo(0, 0, SBPS_STRETCH, 290);
    m_statusBar.SetPaneInfo(1, 1, SBPS_STRETCH, 110);
  }
  // Without a toolbar the frame has no menu bar either, but works.
  if (!m_reBar.Create(this)) return 0;
  if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                          CRect(0, 0, 0, 0), 59409) ||
      !m_toolBar.LoadToolBar(IDR_TOOLBAR))
    return 0;
  m_pMainToolBar = &m_toolBar;
  // Done before the toolbar joins the rebar, which sizes a band from the bar as it is when added;
  // the room for the port display must be part of it by then.
  AddPortDisplay();
  if (m_menuBar.Create(this, IDD_MENUBAR, IDR_MENU)) {
    m_reBar.AddBar(&m_menuBar, nullptr, nullptr, RBBS_NOGRIPPER);
    m_reBar.AddBar(&m_toolBar, nullptr, nullptr, RBBS_NOGRIPPER);
    CRect r;
    GetClientRect(&r);
    LayoutMenuBar(r.Width());
  }
  return 0;
}

// The popup is recognised by the command of its first item, and is filled just before it shows
// because its sections depend on the blocks selected at that moment.
void CArrangeFrm::OnPrepareMenu(CMenu* menu) {
  CArrangeView* view = ArrangeView();
  if (view && menu && menu->GetMenuItemCount() > 0 && menu->GetMenuItemID(0) == ID_REPLACE_STYLE)
    view->Canvas().FillReplaceStyleMenu(menu);
}

void CArrangeFrm::SetStatusText(int pane, LPCTSTR text) {
  if (!m_statusBar.GetSafeHwnd()) return;
  m_statusBar.SetPaneText(pane, text);
  // Paints the pane now instead of waiting for the next paint message, so the text keeps up during
  // a drag.
  m_statusBar.UpdateWindow();
}

// Widens the toolbar by one separator at its end and places the port display over that gap.
// SetButtons lays out the whole row anew and loses the separators' own widths, so these are
// collected first and put back afterwards.
void CArrangeFrm::AddPortDisplay() {
  constexpr int kWidth = 281, kGap = 7;
  std::vector<UINT> ids;
  std::vector<std::pair<UINT, int>> separators;
  for (int i = 0; i < m_toolBar.GetCount(); ++i) {
    UINT id = 0, style = 0;
    // For a separator this value is its width in pixels, not a picture index.
    int image = 0;
    m_toolBar.GetButtonInfo(i, id, style, image);
    ids.push_back(style & TBBS_SEPARATOR ? 0 : id);
    if (style & TBBS_SEPARATOR) separators.push_back({static_cast<UINT>(i), image});
  }
  ids.push_back(0);
  if (!m_toolBar.SetButtons(ids.data(), static_cast<int>(ids.size()))) return;
  for (const auto& [at, width] : separators) m_toolBar.SetButtonInfo(static_cast<int>(at), 0, TBBS_SEPARATOR, width);
  const int slot = m_toolBar.GetCount() - 1;
  // The slot is 281 + 7 = 288 pixels wide. If it starts at x 300, the display runs from 307 to
  // 588, exactly the slot's right edge. The slot's rectangle is read only after all widths are
  // set, since they decide where it lies.
  m_toolBar.SetButtonInfo(slot, IDC_PORT_DISPLAY, TBBS_SEPARATOR, kWidth + kGap);
  CRect r;
  m_toolBar.GetItemRect(slot, &r);
  m_portDisplay.SetDocument(m_doc);
  m_portDisplay.CreateDisplay(&m_toolBar, CRect(r.left + kGap, 1, r.left + kGap + kWidth, 24));
}

void CArrangeFrm::RefreshPortDisplay() {
  if (m_portDisplay.GetSafeHwnd()) m_portDisplay.Invalidate(FALSE);
}

void CArrangeFrm::RefreshToolBar() {
  // Updates the buttons' states right away instead of at idle time; TRUE also grays buttons whose
  // command has no handler.
  if (m_toolBar.GetSafeHwnd()) m_toolBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
}

BOOL CArrangeFrm::OnHelp() {
  OnHelpManual();
  return TRUE;
}

void CArrangeFrm::OnHelpManual() { OpenHelp(nullptr); }

void CArrangeFrm::OnHelpIndex() { OpenHelp("index"); }

void CArrangeFrm::OpenHelp(LPCTSTR anchor) {
  if (CPlugApp* app = CPlugApp::Current()) app->OpenManual(kHelpFile, anchor);
  else AfxOpenHelpPage(kHelpFile, anchor);
}

void CArrangeFrm::OnAbout() {
  CDialog about(IDD_ABOUT, this);
  about.DoModal();
}

HRESULT CreateArrangePage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CArrangeFrm>(outer, riid, ppv);
}
