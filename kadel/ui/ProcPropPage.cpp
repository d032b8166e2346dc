/*
 * Keeps two lifetimes apart: the reference count decides when the page object goes, while
 * CreatePage and OnDeactivate make and destroy its window, possibly several times in between.
 * OnSetObjects stores the document and CreatePage hands its data to the panel, so a document set
 * after activation does not reach a panel that already exists. Calls that need the panel fetch it
 * through GetPanel, which gives null while there is no window. The host's keys come in through
 * OnTranslateAccelerator and are offered to the frame, the panel and the page site in turn.
 */
#include "kadel/ui/ProcPropPage.h"

#include <cstring>

#include "framework/doc/PlugApp.h"
#include "kadel/shell/ProcDocAccess.h"
#include "kadel/ui/KadelUiIds.h"
#include "kadel/ui/ProcDialog.h"
#include "framework/ui/EditorBars.h"
#include "platform/com/Com.h"
#include "platform/com/Module.h"

namespace zep::kadel::ui {

namespace {
constexpr DWORD kExControlParent = 0x00010000;
constexpr DWORD kBandNoGripper = 0x100;  // RBBS_NOGRIPPER
constexpr LPCSTR kJapaneseFace = "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

// A task-memory wide copy of an ANSI text.
LPOLESTR TaskString(const CString& text) {
  // The size counts the terminating zero, so an empty text still gives a valid one-character
  // block. Null means the allocation failed. Whoever receives the string frees it with
  // CoTaskMemFree.
  const std::u16string wide = text.ToWide();
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return out;
}
}  // namespace

BEGIN_MESSAGE_MAP(CMPProcPropPage, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_COMMAND(32771, &CMPProcPropPage::OnIgnoredKey)
  ON_COMMAND(32778, &CMPProcPropPage::OnIgnoredKey)
END_MESSAGE_MAP()

// The module stays loaded while a page lives. Its dialogs, menus and messages exist in Japanese
// only: under another interface language they are still the ones shown.
CMPProcPropPage::CMPProcPropPage() {
  zep::com::Module::Lock();
  AfxSetResourceFallbackLanguage(AfxModuleOfAddress(&kExControlParent), 1041);
}

CMPProcPropPage::~CMPProcPropPage() {
  // A menu object does not destroy the menu it loaded.
  if (m_menu.GetSafeHmenu()) m_menu.DestroyMenu();
  // The site pointer holds a reference that the page owns, so it is given back here. The module
  // lock goes last, after the page's other clean-up in this body.
  if (m_pPageSite) m_pPageSite->Release();
  zep::com::Module::Unlock();
}

// The window is destroyed before the delete, while the object is still whole, because
// DestroyWindow calls back into virtual methods such as PostNcDestroy. A release at count zero
// returns 0 instead of wrapping the unsigned count round.
ULONG CMPProcPropPage::InternalRelease() {
  if (m_refs == 0) return 0;
  const ULONG left = --m_refs;
  if (left == 0) {
    if (GetSafeHwnd()) DestroyWindow();
    delete this;
  }
  return left;
}

HRESULT CMPProcPropPage::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Both interfaces give the address of the page part, the same one GetIdentity returns, so COM
  // identity comparisons hold.
  if (iid == IID_IUnknown || iid == IID_IPropertyPage) *out = static_cast<IPropertyPage*>(&m_pagePart);
  if (!*out) return E_NOINTERFACE;
  InternalAddRef();
  return S_OK;
}

CProcDialog* CMPProcPropPage::GetPanel() const {
  return GetSafeHwnd() ? dynamic_cast<CProcDialog*>(GetActiveView()) : nullptr;
}

BOOL CMPProcPropPage::PreCreateWindow(CREATESTRUCT& cs) {
  // The base class runs first so that the client edge is removed from the styles it leaves behind.
  CFrameWnd::PreCreateWindow(cs);
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

int CMPProcPropPage::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  // The menus draw the images of the tool bar resource beside their commands.
  m_menuBar.m_toolbarId = kMenuImages;
  // Both bars are created as children of the frame; the menu bar joins the rebar further down,
  // once the font and the styles are set. Returning -1 makes the window creation fail.
  if (!m_wndReBar.Create(this) || !m_menuBar.Create(this, kMenuBarTemplate, kMenuBar)) return -1;
  // The window is made again on each activation: the menu of the last one goes first.
  if (m_menu.GetSafeHmenu()) m_menu.DestroyMenu();
  if (m_menu.LoadMenu(kMenuBar)) m_menu.LoadToolBarImages(this, kMenuImages);
  CreateLocalizedFont(&m_font, 8, this, FW_NORMAL, kJapaneseFace, "MS Sans Serif");
  ModifyStyleEx(0, kExControlParent);
  if (!m_wndReBar.AddBar(&m_menuBar, nullptr, nullptr, kBandNoGripper)) return -1;
  m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(kAccelerators));
  return 0;
}

// Does not call the base class, whose version deletes the frame object; InternalRelease does the
// deleting here. Font and accelerators belong to one window and are loaded again by the next
// OnCreate.
void CMPProcPropPage::PostNcDestroy() {
  // The window goes, the page stays as long as COM holds it.
  m_font.DeleteObject();
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = nullptr;
}

void CMPProcPropPage::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  if (mis && mis->CtlType == ODT_MENU && m_menu.GetSafeHmenu()) m_menu.MeasureItem(mis);
  else CFrameWnd::OnMeasureItem(id, mis);
}

void CMPProcPropPage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  if (dis && dis->CtlType == ODT_MENU && m_menu.GetSafeHmenu()) m_menu.DrawItem(dis);
  else CFrameWnd::OnDrawItem(id, dis);
}

BOOL CMPProcPropPage::CreatePage(HWND parent, const RECT* rect) {
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CProcDialog);
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, kDefaultPageWidth, kDefaultPageHeight);
  BOOL made = FALSE;
  {
    // The document's lock covers the creation of frame and view and ends with this block, so the
    // layout and panel setup below run without it.
    CSingleLock lock(m_pDoc ? &m_pDoc->GetLock() : nullptr, TRUE);
    made = Create(nullptr, "", WS_CHILD, r, CWnd::FromHandle(parent), nullptr, kExControlParent, &context);
  }
  if (!made) return FALSE;
  InitialUpdateFrame(nullptr, TRUE);
  RecalcLayout();
  if (CProcDialog* panel = GetPanel()) {
    // The order matters to a maintainer: CreateProc comes first, then the document's data, then
    // CreateCore, and the frame pointer last. Without a document the panel is still built, just
    // without event list, time info and client services.
    panel->CreateProc();
    if (m_pDoc) {
      panel->SetEventList(m_pDoc->GetEventList());
      panel->SetTimeInfo(m_pDoc->GetTimeInfo(), m_pDoc->GetClientInfo());
      panel->SetClientServices(m_pDoc->GetClientServices());
    }
    panel->CreateCore(true);
    panel->SetFrame(this);
  }
  return TRUE;
}

BOOL CMPProcPropPage::OnDeactivate() {
  // A page without a window is already inactive, so a repeated call succeeds and does nothing.
  if (!GetSafeHwnd()) return TRUE;
  if (CProcDialog* panel = GetPanel()) {
    // The panel is the frame's view and goes down with it, so it must release its work and forget
    // the frame before DestroyWindow.
    panel->ReleaseProc();
    panel->SetFrame(nullptr);
  }
  CSingleLock lock(m_pDoc ? &m_pDoc->GetLock() : nullptr, TRUE);
  DestroyWindow();
  return TRUE;
}

HRESULT CMPProcPropPage::OnGetPageInfo(PROPPAGEINFO* info) {
  CString title;
  WCHAR* songTitle = nullptr;
  // The title comes from the document, else from the string resource, else from the literal. The
  // document's string is task memory and is freed once it is copied.
  if (m_pDoc && m_pDoc->GetSongTitle(&songTitle) && songTitle) {
    title = CString(songTitle);
    CoTaskMemFree(songTitle);
  } else if (!title.LoadString(kIdsUnknownSong)) {
    title = "Unknown Song";
  }
  // Keeps what follows the last backslash: "Songs\Demo.mid" becomes "Demo.mid". A title without a
  // backslash stays whole.
  const int slash = title.ReverseFind('\\');
  if (slash >= 0) title = title.Mid(slash + 1);
  info->cb = 28;
  info->pszTitle = TaskString("MP KADEL Processor");
  info->pszDocString = TaskString(title);
  info->pszHelpFile = TaskString("");
  info->dwHelpContext = 3;
  if (GetSafeHwnd()) {
    CRect r;
    GetWindowRect(&r);
    info->size = {r.Width(), r.Height()};
  } else {
    info->size = {kDefaultPageWidth, kDefaultPageHeight};
  }
  return S_OK;
}

HRESULT CMPProcPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  // Zero objects is the host's way of detaching the page, so the document pointer is dropped.
  if (count == 0) {
    m_pDoc = nullptr;
    return S_OK;
  }
  if (count != 1 || !objects || !objects[0]) return E_UNEXPECTED;
  // The access interface is needed just long enough to fetch the document and is released at once.
  // The page keeps a plain pointer without a reference of its own. When a step fails, the former
  // document stays set.
  IProcDocAccess* access = nullptr;
  if (FAILED(objects[0]->QueryInterface(IID_IProcDocAccess, reinterpret_cast<void**>(&access))) || !access)
    return E_NOINTERFACE;
  CKadelProc5Document* doc = nullptr;
  const HRESULT hr = access->GetDocument(&doc);
  access->Release();
  if (FAILED(hr)) return E_FAIL;
  m_pDoc = doc;
  return S_OK;
}

HRESULT CMPProcPropPage::HelpPage() {
  CProcDialog* panel = GetPanel();
  if (!panel) return E_UNEXPECTED;
  panel->SendMessage(WM_COMMAND, kCmdHelp, 0);
  return S_OK;
}

HRESULT CMPProcPropPage::OnTranslateAccelerator(MSG* msg) {
  // S_FALSE tells the host that the page did not use the key. The frame's accelerators go first,
  // then the panel, and the host's site is asked last, so the page's own keys win over the host's.
  if (!GetSafeHwnd() || !msg || msg->message < WM_KEYDOWN || msg->message > WM_KEYLAST) return S_FALSE;
  if (m_hAccelTable && ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg)) return S_OK;
  if (CProcDialog* panel = GetPanel()) {
    if (panel->PreTranslateMessage(msg)) return S_OK;
    if (m_pPageSite) return m_pPageSite->TranslateAccelerator(msg);
  }
  return S_FALSE;
}

HRESULT CreateProcPropPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CMPProcPropPage>(outer, riid, ppv);
}

}  // namespace zep::kadel::ui
