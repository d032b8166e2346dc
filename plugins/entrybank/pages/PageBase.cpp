/*
 * Wraps one form view in a child frame that serves as a COM property page, and passes the view's
 * changes on to the stored event. OnSetObjects has to bring the link before CreatePage, because
 * the view registers and reads its event while the window is being created. Views keep no link
 * themselves: each access goes through the parent frame to m_link. Store writes through that link
 * and then reports the change to the site.
 */
#include "plugins/entrybank/pages/PageBase.h"

#include <cstring>

#include "platform/com/Com.h"

namespace entrybank {
namespace {
constexpr DWORD kExControlParent = 0x00010000, kExClientEdge = 0x00000200;
}

// The kind decides which pointer is freed, so it must still match the record's contents. After the
// reset the pointers are null, and a second call frees nothing.
void ClearEvent(tagMPEVENT* e) {
  if (e->kind == MPEVENT_AUDIO) CoTaskMemFree(e->path);
  else if ((e->kind & 0x3F0000) != 0) CoTaskMemFree(e->data);
  if (e->attach) e->attach->Release();
  *e = tagMPEVENT{};
  e->kind = MPEVENT_EMPTY;
}

// ---- CDMPropPage ----

CDMPropPage::~CDMPropPage() {
  if (m_link) m_link->Release();
}

BOOL CDMPropPage::PreCreateWindow(CREATESTRUCT& cs) {
  CFrameWnd::PreCreateWindow(cs);
  // Changed after the base class call, so that these bits win over whatever it put into the style.
  cs.dwExStyle = (cs.dwExStyle & ~kExClientEdge) | kExControlParent;
  return TRUE;
}

BOOL CDMPropPage::CreatePage(HWND parent, const RECT* rect) {
  CCreateContext context;
  context.m_pNewViewClass = m_kind.view;
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, m_kind.size.cx, m_kind.size.cy);
  if (!Create(nullptr, "", WS_CHILD, r, CWnd::FromHandle(parent), nullptr, kExControlParent, &context)) return FALSE;
  // Runs the view's OnInitialUpdate before CreatePage returns.
  InitialUpdateFrame(nullptr, TRUE);
  RecalcLayout();
  return TRUE;
}

BOOL CDMPropPage::OnDeactivate() {
  if (GetSafeHwnd()) DestroyWindow();
  return TRUE;
}

HRESULT CDMPropPage::OnGetPageInfo(PROPPAGEINFO* info) {
  info->cb = 28;
  info->pszTitle = SectionTaskText(m_kind.title);
  info->pszDocString = SectionTaskText("");
  info->pszHelpFile = SectionTaskText("");
  info->size = m_kind.size;
  info->dwHelpContext = 0;
  if (info->pszTitle && info->pszDocString && info->pszHelpFile) return S_OK;
  // CoTaskMemFree accepts null, so this covers any mix of failed copies.
  CoTaskMemFree(info->pszTitle);
  CoTaskMemFree(info->pszDocString);
  CoTaskMemFree(info->pszHelpFile);
  info->pszTitle = info->pszDocString = info->pszHelpFile = nullptr;
  return E_OUTOFMEMORY;
}

HRESULT CDMPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  if (count == 0) {
    if (m_link) m_link->Release();
    m_link = nullptr;
    return S_OK;
  }
  if (count != 1 || !objects || !objects[0]) return E_UNEXPECTED;
  IDatabasePageLink* link = nullptr;
  if (FAILED(objects[0]->QueryInterface(IID_IDatabasePageLink, reinterpret_cast<void**>(&link))) || !link)
    return E_NOINTERFACE;
  // The old link goes only once the new one is held: a failed query keeps the old link, and
  // setting the same object again cannot drop its last reference.
  if (m_link) m_link->Release();
  m_link = link;
  return S_OK;
}

void CDMPropPage::ReportStatus(DWORD flags) {
  if (m_pPageSite) m_pPageSite->OnStatusChange(flags);
}

// ---- CUIView ----

IMPLEMENT_DYNAMIC(CUIView, CFormView)

BEGIN_MESSAGE_MAP(CUIView, CFormView)
  ON_WM_DESTROY()
  ON_MESSAGE(WM_USER + 100, &CUIView::OnNotice)
END_MESSAGE_MAP()

void CUIView::OnInitialUpdate() {
  CFormView::OnInitialUpdate();
  if (m_follows && Link() && SUCCEEDED(Link()->RegisterWindow(m_hWnd, TRUE))) m_registered = true;
}

void CUIView::OnDestroy() {
  // Must run while m_hWnd is still valid.
  if (m_registered && Link()) Link()->RegisterWindow(m_hWnd, FALSE);
  m_registered = false;
  CFormView::OnDestroy();
}

LRESULT CUIView::OnNotice(WPARAM, LPARAM hint) {
  OnUpdate(nullptr, hint, nullptr);
  return 0;
}

bool CUIView::ReadStored(tagMPEVENT* out) const {
  *out = tagMPEVENT{};
  return Link() && SUCCEEDED(Link()->GetStoredEvent(out));
}

void CUIView::Store(const tagMPEVENT& event) {
  if (!Link()) return;
  // The event's data stays the caller's, to free or to use again after the call.
  Link()->SetStoredEvent(&event);
  if (CDMPropPage* page = Page()) page->ReportStatus(kPageChanged);
}

}  // namespace entrybank
