#include "framework/section/PlugSysPropPage.h"

#include <cstring>
#include <string>

#include "framework/doc/PlugSysDoc.h"
#include "framework/ui/MenuKeyText.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "platform/com/Com.h"
#include "platform/com/Module.h"
#include "platform/win32/CodePage.h"

namespace {
// The dialog-navigation style the window layer does not name.
constexpr DWORD kExControlParent = 0x00010000;
}  // namespace

WCHAR* SectionTaskText(const char* text) {
  const std::u16string wide = zep::ToUtf16(text ? text : "");
  auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (copy) std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return copy;
}

HRESULT SectionPages(CAUUID* pages, REFCLSID page) {
  if (!pages) return E_POINTER;
  pages->cElems = 1;
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pages->pElems) {
    pages->cElems = 0;
    return E_OUTOFMEMORY;
  }
  pages->pElems[0] = page;
  return S_OK;
}

IMPLEMENT_DYNAMIC(CPlugSysPropPage, CFrameWnd)

BEGIN_MESSAGE_MAP(CPlugSysPropPage, CFrameWnd)
  ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

BOOL CPlugSysPropPage::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  constexpr DWORD kControlParent = 0x10000;
  cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE | kControlParent);
  return TRUE;
}

void CPlugSysPropPage::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  CFrameWnd::OnInitMenuPopup(popup, index, sysMenu);
  // A page that keeps no key table leaves its menus' texts as they are.
  if (popup && !m_trackingPopup && !m_keyAssign.m_groups.IsEmpty()) ShowMenuKeyTexts(popup, m_keyAssign);
}

CPlugSysPropPage::CPlugSysPropPage() { zep::com::Module::Lock(); }

CPlugSysPropPage::~CPlugSysPropPage() {
  if (m_pPageSite) m_pPageSite->Release();
  m_pPageSite = nullptr;
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
  zep::com::Module::Unlock();
}

ULONG CPlugSysPropPage::InternalRelease() {
  if (m_refs == 0) return 0;
  const ULONG left = --m_refs;
  if (left == 0) {
    AFX_MANAGE_STATE(m_pModuleState);
    if (GetSafeHwnd()) DestroyWindow();
    delete this;
  }
  return left;
}

HRESULT CPlugSysPropPage::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IPropertyPage) *out = static_cast<IPropertyPage*>(&m_pagePart);
  else *out = FindInterface(iid);
  if (!*out) return E_NOINTERFACE;
  InternalAddRef();
  return S_OK;
}

HRESULT CPlugSysPropPage::OnTranslateAccelerator(MSG* msg) {
  if (!msg) return E_POINTER;
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return S_FALSE;
  if (PreTranslateMessage(msg)) return S_OK;
  CWnd* focus = CWnd::GetFocus();
  if (focus && GetSafeHwnd() && ::IsChild(m_hWnd, focus->m_hWnd))
    for (CWnd* w = focus; w && w != this; w = w->GetParent())
      if (w->PreTranslateMessage(msg)) return S_OK;
  const HACCEL table = m_hAccelTable ? m_hAccelTable : m_keyAssign.m_hAccel;
  if (!CWnd::GetCapture() && table && GetSafeHwnd() && ::TranslateAccelerator(GetSafeHwnd(), table, msg)) return S_OK;
  return S_FALSE;
}

void CPlugSysPropPage::RecalcLayout(BOOL notify) {
  CFrameWnd::RecalcLayout(notify);
  CWnd* pane = m_viewEdge > 0 && GetSafeHwnd() ? GetDlgItem(AFX_IDW_PANE_FIRST) : nullptr;
  if (!pane) return;
  CRect r;
  GetClientRect(&r);
  r.DeflateRect(m_viewEdge, m_viewEdge);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  pane->MoveWindow(&r);
}

CView* CPlugSysPropPage::CreateViewFrame(HWND parent, const RECT* rect, int fallbackHeight, CRuntimeClass* viewClass,
                                         CPlugSysDoc* doc) {
  if (!doc || GetSafeHwnd()) return nullptr;
  doc->Lock();
  CCreateContext context;
  context.m_pNewViewClass = viewClass;
  context.m_pCurrentDoc = doc;
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, 0, fallbackHeight);
  CView* view = nullptr;
  m_viewEdge = kViewEdge;
  if (Create(nullptr, "", WS_CHILD, r, CWnd::FromHandle(parent), nullptr, kExControlParent, &context)) {
    InitialUpdateFrame(doc, TRUE);
    // A page lives inside its editor: it is never the module's main window, whose end would
    // end the program.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    view = GetActiveView();
    if (!view) DestroyWindow();
  }
  doc->Unlock();
  return view;
}

void CPlugSysPropPage::DestroyViewFrame(CPlugSysDoc* doc) {
  if (doc) doc->Lock();
  if (GetSafeHwnd()) DestroyWindow();
  if (doc) doc->Unlock();
}

HRESULT CPlugSysPropPage::FillSectionPageInfo(PROPPAGEINFO* info, int fallbackHeight) {
  info->cb = 28;
  info->pszTitle = SectionTaskText("");
  info->pszDocString = SectionTaskText("");
  info->pszHelpFile = SectionTaskText("");
  info->dwHelpContext = 0;
  if (GetSafeHwnd()) {
    CRect r;
    GetWindowRect(&r);
    info->size = SIZE{r.Width(), r.Height()};
  } else {
    info->size = SIZE{0, fallbackHeight};
  }
  return S_OK;
}
