// The property page host and its site object.
#include "platform/afx/ui/PropPage.h"

#include <atomic>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

// The site is counted apart from the host because a page may hold it after the host is gone. The
// count starts at 1 for the host's own reference, which the host's destructor gives back.
struct CPropertyPageHost::Site final : public IPropertyPageSite {
  explicit Site(CPropertyPageHost* h) : host(h) {}
  std::atomic<ULONG> refs{1};
  CPropertyPageHost* host;
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
      *ppv = static_cast<IPropertyPageSite*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because the object may no longer exist when the value is
    // returned.
    ULONG r = --refs;
    if (!r) delete this;
    return r;
  }
  STDMETHODIMP OnStatusChange(DWORD flags) override {
    // host is null once the host has been destroyed; a late notice is then accepted and dropped.
    if (host) host->OnPageStatusChange(flags);
    return S_OK;
  }
  // Answers Japanese (1041) when the ANSI code page is 932, else English (1033).
  STDMETHODIMP GetLocaleID(LCID* id) override {
    if (!id) return E_POINTER;
    *id = ::GetACP() == 932 ? 1041 : 1033;
    return S_OK;
  }
  STDMETHODIMP GetPageContainer(IUnknown** pp) override {
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
};

BEGIN_MESSAGE_MAP(CPropertyPageHost, CWnd)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPropertyPageHost::CPropertyPageHost() : m_pSite(new Site(this)) {}
CPropertyPageHost::~CPropertyPageHost() {
  // The page goes first, while the site still leads to a live host. Clearing host then cuts off
  // any page that kept a reference to the site.
  ReleasePage();
  m_pSite->host = nullptr;
  m_pSite->Release();
}

BOOL CPropertyPageHost::Create(CWnd* parent, const RECT& r, UINT id) {
  return CWnd::Create(AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))), nullptr,
                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, parent, id);
}

HRESULT CPropertyPageHost::SetPage(IPropertyPage* page, ULONG n, IUnknown** objects) {
  // The old page goes even when the new one is null. It is released before the new AddRef, so a
  // caller passing the current page again must hold its own reference.
  ReleasePage();
  if (!page) return E_POINTER;
  m_pPage = page;
  m_pPage->AddRef();
  // Site, objects, then activation: the page knows its host and its data before it builds its
  // window. A failure in any of these steps releases the page, so none stays half set up.
  HRESULT hr = m_pPage->SetPageSite(m_pSite);
  if (FAILED(hr)) { ReleasePage(); return hr; }
  PROPPAGEINFO info{sizeof(PROPPAGEINFO), nullptr, {0, 0}, nullptr, nullptr, 0};
  // A page without info is still accepted; size and title then keep their earlier values. The
  // strings belong to the caller once returned, hence the CoTaskMemFree calls, which accept null.
  if (SUCCEEDED(m_pPage->GetPageInfo(&info))) {
    m_sizePage = info.size;
    m_strTitle = info.pszTitle ? zep::Utf16ToUtf8(info.pszTitle) : "";
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
  }
  if (n) {
    hr = m_pPage->SetObjects(n, objects);
    if (FAILED(hr)) { ReleasePage(); return hr; }
  }
  CRect client;
  GetClientRect(&client);
  hr = m_pPage->Activate(m_hWnd, &client, FALSE);
  if (FAILED(hr)) { ReleasePage(); return hr; }
  m_pPage->Show(SW_SHOW);
  return S_OK;
}

void CPropertyPageHost::ReleasePage() {
  if (!m_pPage) return;
  IPropertyPage* p = m_pPage;
  // Cleared before the page is called, so that a call coming back into the host finds no page and
  // a nested ReleasePage returns at once.
  m_pPage = nullptr;
  p->Deactivate();
  p->SetPageSite(nullptr);
  p->Release();
}

HRESULT CPropertyPageHost::Apply() { return m_pPage ? m_pPage->Apply() : E_UNEXPECTED; }
// IsPageDirty answers S_OK or S_FALSE, both success codes, so only a comparison with S_OK tells
// them apart.
BOOL CPropertyPageHost::IsDirty() { return m_pPage && m_pPage->IsPageDirty() == S_OK; }

BOOL CPropertyPageHost::PreTranslateMessage(MSG* m) {
  // Only keyboard messages are offered to the page; S_OK means it used the key and normal handling
  // stops.
  return m_pPage && m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST && m_pPage->TranslateAccelerator(m) == S_OK;
}

void CPropertyPageHost::OnSize(UINT t, int cx, int cy) {
  CWnd::OnSize(t, cx, cy);
  if (m_pPage) {
    CRect r(0, 0, cx, cy);
    m_pPage->Move(&r);
  }
}

void CPropertyPageHost::OnDestroy() {
  // The page's window lives inside this one, so the page is deactivated before the host window
  // goes; the destructor's later call then finds nothing to do.
  ReleasePage();
  CWnd::OnDestroy();
}
