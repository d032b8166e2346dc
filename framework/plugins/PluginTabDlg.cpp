#include "framework/plugins/PluginTabDlg.h"

#include <algorithm>

#include "framework/plugins/PluginJob.h"
#include "platform/com/Com.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/CodePage.h"

BEGIN_MESSAGE_MAP(CPluginTabDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

CString FromWide(LPOLESTR s) {
  if (!s) return CString();
  return CString(zep::FromUtf16(std::u16string(s)).c_str());
}

void FreeInfo(PROPPAGEINFO& info) {
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  info.pszTitle = info.pszDocString = info.pszHelpFile = nullptr;
}

}  // namespace

CPluginTabPage::~CPluginTabPage() {
  if (m_page) m_page->Release();
}

STDMETHODIMP CPageSite::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IPropertyPageSite) return E_NOINTERFACE;
  *out = static_cast<IPropertyPageSite*>(this);
  return S_OK;
}

STDMETHODIMP CPageSite::GetLocaleID(LCID* locale) {
  if (!locale) return E_POINTER;
  *locale = ::GetThreadLocale();
  return S_OK;
}

CPluginTabDlg::CPluginTabDlg(CMidiPluginInfo* instance, void*, CWnd* parent, UINT templateId, UINT tabsId)
    : CDialog(templateId, parent), m_instance(instance), m_tabsId(tabsId) {}

CPluginTabDlg::~CPluginTabDlg() { ClearPages(); }

void CPluginTabDlg::ClearPages() {
  for (auto& p : m_pages) {
    if (!p->m_page) continue;
    p->m_page->SetObjects(0, nullptr);
    p->m_page->SetPageSite(nullptr);
  }
  m_pages.clear();
  m_current = nullptr;
}

BOOL CPluginTabDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ISpecifyPropertyPages* specify = nullptr;
  CAUUID ids{0, nullptr};
  IUnknown* object = m_instance ? m_instance->m_client : nullptr;
  if (!object || FAILED(object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))) ||
      !specify || FAILED(specify->GetPages(&ids))) {
    if (specify) specify->Release();
    ShowCommandFailure();
    return FALSE;
  }
  specify->Release();
  for (ULONG i = 0; i < ids.cElems; ++i) {
    IPropertyPage* page = nullptr;
    PROPPAGEINFO info{sizeof info, nullptr, {0, 0}, nullptr, nullptr, 0};
    bool ok = SUCCEEDED(CoCreateInstance(ids.pElems[i], nullptr, 7, IID_IPropertyPage, reinterpret_cast<void**>(&page))) &&
              page;
    bool site = ok && SUCCEEDED(page->SetPageSite(&m_site));
    bool objects = site && SUCCEEDED(page->SetObjects(1, &object));
    ok = objects && SUCCEEDED(page->GetPageInfo(&info));
    if (!ok) {
      if (objects) page->SetObjects(0, nullptr);
      if (site) page->SetPageSite(nullptr);
      if (page) page->Release();
      CoTaskMemFree(ids.pElems);
      ShowCommandFailure();
      return FALSE;
    }
    auto p = std::make_unique<CPluginTabPage>();
    p->m_tabIndex = static_cast<int>(i);
    p->m_width = info.size.cx;
    p->m_height = info.size.cy;
    p->m_page = page;
    p->m_docString = FromWide(info.pszDocString);
    p->m_helpFile = FromWide(info.pszHelpFile);
    p->m_helpContext = info.dwHelpContext;
    Tabs()->InsertItem(static_cast<int>(i), FromWide(info.pszTitle));
    FreeInfo(info);
    m_pages.push_back(std::move(p));
  }
  CoTaskMemFree(ids.pElems);
  if (m_pages.empty()) return TRUE;
  m_caption = m_pages.front()->m_docString;
  SetWindowText(m_caption);
  CRect ok;
  Ok()->GetWindowRect(&ok);
  m_buttonWidth = ok.Width();
  m_buttonHeight = ok.Height();
  CPluginTabPage& first = *m_pages.front();
  const CRect rect = LayoutFor(first);
  if (FAILED(first.m_page->Activate(m_hWnd, &rect, FALSE))) {
    ShowCommandFailure();
    return FALSE;
  }
  if (FAILED(first.m_page->Show(SW_SHOW))) {
    first.m_page->Deactivate();
    ShowCommandFailure();
    return FALSE;
  }
  m_current = &first;
  return TRUE;
}

CRect CPluginTabDlg::LayoutFor(const CPluginTabPage& page) {
  CRect rect(0, 0, page.m_width, page.m_height);
  if (m_pages.size() == 1) {
    Tabs()->ShowWindow(SW_HIDE);
    m_tabHeight = 0;
  } else {
    CRect item;
    Tabs()->GetItemRect(0, &item);
    m_tabHeight = item.Height() + 10;
    Tabs()->MoveWindow(0, 0, page.m_width, m_tabHeight);
    rect.OffsetRect(0, m_tabHeight);
  }
  CRect buttons = rect;
  buttons.bottom += m_buttonHeight + 14;
  LayoutButtons(buttons);
  // The window around a client area of page width by tab strip, page and button row.
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  const int extraX = window.Width() - client.Width(), extraY = window.Height() - client.Height();
  SetWindowPos(nullptr, 0, 0, page.m_width + extraX, m_tabHeight + page.m_height + m_buttonHeight + 14 + extraY,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return rect;
}

void CPluginTabDlg::LayoutButtons(const CRect& r) {
  if (m_buttonWidth < 100) m_buttonWidth = 100;
  if (m_buttonCount * m_buttonWidth > r.Width()) m_buttonWidth = r.Width() / m_buttonCount;
  const int bottom = r.bottom - 7, top = bottom - m_buttonHeight;
  const int cancelLeft = (m_buttonCount - 2) * m_buttonWidth / 2 + r.Width() / 2;
  if (CButton* c = Cancel()) c->MoveWindow(cancelLeft, top, m_buttonWidth, m_buttonHeight);
  if (CButton* o = Ok()) {
    o->ShowWindow(SW_HIDE);
    o->MoveWindow(cancelLeft - m_buttonWidth - 2, top, m_buttonWidth, m_buttonHeight);
    o->ShowWindow(SW_SHOWNA);
  }
}

BOOL CPluginTabDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
  if (nm && nm->idFrom == m_tabsId && nm->code == TCN_SELCHANGE) {
    const int sel = Tabs()->GetCurSel();
    CPluginTabPage* next = sel >= 0 && sel < static_cast<int>(m_pages.size()) ? m_pages[static_cast<size_t>(sel)].get() : nullptr;
    if (next && m_current && next != m_current) {
      m_current->m_page->Show(SW_HIDE);
      m_current->m_page->Deactivate();
      m_current = nullptr;
      const CRect rect = LayoutFor(*next);
      if (SUCCEEDED(next->m_page->Activate(m_hWnd, &rect, FALSE))) {
        m_current = next;
        next->m_page->Show(SW_SHOW);
      }
    }
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

void CPluginTabDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (!m_current) return;
  CRect client;
  GetClientRect(&client);
  CRect page(client.left, client.top + m_tabHeight, client.right, client.bottom - (m_buttonHeight + 1));
  if (m_tabHeight) Tabs()->MoveWindow(0, 0, client.Width(), m_tabHeight);
  CRect below(client.left, client.top + m_tabHeight, client.right, client.bottom);
  LayoutButtons(below);
  m_current->m_page->Move(&page);
}

void CPluginTabDlg::OnDestroy() {
  if (m_current) {
    m_current->m_page->Show(SW_HIDE);
    m_current->m_page->Deactivate();
  }
  ClearPages();
  CDialog::OnDestroy();
}

BOOL CPluginTabDlg::PreTranslateMessage(MSG* msg) {
  if (m_current && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
      m_current->m_page->TranslateAccelerator(msg) == S_OK)
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- CPlugPageHostDlg

BEGIN_MESSAGE_MAP(CPlugPageHostDlg, CDialog)
  ON_BN_CLICKED(IDC_PAGE_APPLY, &CPlugPageHostDlg::OnApply)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

STDMETHODIMP CPlugPageHostDlg::Site::OnStatusChange(DWORD flags) {
  if (m_owner->m_showApply && m_owner->ApplyButton()) m_owner->ApplyButton()->EnableWindow((flags & PROPPAGESTATUS_DIRTY) != 0);
  return S_OK;
}

CPlugPageHostDlg::CPlugPageHostDlg(CWnd* parent) : CDialog(IDD_PAGE_HOST, parent) {}

CPlugPageHostDlg::~CPlugPageHostDlg() { ReleasePage(); }

void CPlugPageHostDlg::ReleasePage() {
  if (!m_page) return;
  m_page->Deactivate();
  m_page->SetObjects(0, nullptr);
  m_page->SetPageSite(nullptr);
  m_page->Release();
  m_page = nullptr;
}

BOOL CPlugPageHostDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (ApplyButton()) ApplyButton()->EnableWindow(FALSE);
  if (FAILED(CoCreateInstance(m_pageClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                              reinterpret_cast<void**>(&m_page))) || !m_page) {
    m_page = nullptr;
    return TRUE;
  }
  m_page->SetPageSite(&m_site);
  IUnknown* object = m_object;
  if (FAILED(m_page->SetObjects(object ? 1 : 0, object ? &object : nullptr))) {
    m_page->SetPageSite(nullptr);
    m_page->Release();
    m_page = nullptr;
    return TRUE;
  }
  CRect ok(0, 0, 0, 0), apply(0, 0, 0, 0), client;
  if (Ok()) Ok()->GetWindowRect(&ok);
  if (ApplyButton()) ApplyButton()->GetWindowRect(&apply);
  GetClientRect(&client);
  CRect pageRect(0, 0, client.Width(), client.Height() - ok.Height());
  PROPPAGEINFO info{};
  info.cb = sizeof info;
  if (SUCCEEDED(m_page->GetPageInfo(&info))) {
    if (info.pszTitle) SetWindowText(zep::FromUtf16(info.pszTitle).c_str());
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    const int width = std::max<int>(info.size.cx, apply.right - ok.left);
    SetWindowPos(nullptr, 0, 0, width, ok.Height() + ::GetSystemMetrics(SM_CYCAPTION) + info.size.cy + 10,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pageRect = CRect(0, 0, width, info.size.cy);
  }
  pageRect.DeflateRect(2, 2, 6, 2);
  if (FAILED(m_page->Activate(GetSafeHwnd(), &pageRect, FALSE))) return FALSE;
  GetClientRect(&client);
  LayoutButtons(client);
  m_page->Show(SW_SHOW);
  return TRUE;
}

void CPlugPageHostDlg::LayoutButtons(const CRect& r) {
  CButton* buttons[3] = {ApplyButton(), Cancel(), Ok()};
  if (!Ok()) return;
  CRect ok;
  Ok()->GetWindowRect(&ok);
  const int w = ok.Width(), h = ok.Height();
  int left = r.Width() / 2 + (m_showApply ? w / 2 : 0);
  if (!m_showApply && buttons[0]) buttons[0]->ShowWindow(SW_HIDE);
  for (int i = m_showApply ? 0 : 1; i < 3; ++i) {
    CButton* b = buttons[i];
    if (!b) continue;
    const bool moveHidden = b != buttons[0];
    if (moveHidden) b->ShowWindow(SW_HIDE);
    b->MoveWindow(left, r.bottom - 1 - h, w, h, TRUE);
    if (moveHidden) b->ShowWindow(SW_SHOWNA);
    left -= w + 2;
  }
}

void CPlugPageHostDlg::OnOK() {
  if (m_page && m_page->IsPageDirty() == S_OK && FAILED(m_page->Apply())) return;
  EndDialog(IDOK);
}

void CPlugPageHostDlg::OnApply() {
  if (m_page) m_page->Apply();
  if (m_showApply && ApplyButton()) ApplyButton()->EnableWindow(FALSE);
}

void CPlugPageHostDlg::OnDestroy() {
  ReleasePage();
  CDialog::OnDestroy();
}

BOOL CPlugPageHostDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_page &&
      m_page->TranslateAccelerator(pMsg) == S_OK)
    return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}
