#include "plugins/partblend/ui/PartBlendPropPage.h"

#include "framework/doc/PlugApp.h"
#include "platform/afx/ui/App.h"
#include "plugins/partblend/doc/PartBlendIds.h"

IMPLEMENT_DYNCREATE(CPartBlendPropPage, CPlugSysPropPage)

BEGIN_MESSAGE_MAP(CPartBlendPropPage, CPlugSysPropPage)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
constexpr int kDefaultWidth = 965, kDefaultHeight = 516;
constexpr char kSettings[] = "Settings";
}  // namespace

CPartBlendPropPage::~CPartBlendPropPage() {
  if (m_document) m_document->Release();
}

HRESULT CPartBlendPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  if (count > 1) return E_UNEXPECTED;
  if (m_document) m_document->Release();
  m_document = nullptr;
  if (count == 0) return S_OK;
  if (!objects || !objects[0] ||
      FAILED(objects[0]->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(&m_document))))
    return E_NOINTERFACE;
  if (FAILED(m_document->CheckConnection())) {
    m_document->Release();
    m_document = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CPartBlendPropPage::OnGetPageInfo(PROPPAGEINFO* info) {
  info->cb = 28;
  CString title;
  if (!title.LoadString(partblend::kStrMixerName)) title = "MIDI Mixer";
  info->pszTitle = TaskWide(title);
  info->pszDocString = TaskWide("");
  info->pszHelpFile = TaskWide("");
  info->dwHelpContext = 3;
  if (GetSafeHwnd()) {
    CRect r;
    GetWindowRect(&r);
    info->size = SIZE{r.Width(), r.Height()};
    return S_OK;
  }
  info->size = SIZE{kDefaultWidth, kDefaultHeight};
  int keep = 0;
  if (m_document && SUCCEEDED(m_document->GetKeepWindowSize(&keep)) && keep)
    if (CWinApp* app = AfxGetApp())
      info->size = SIZE{static_cast<LONG>(app->GetProfileInt(kSettings, "Window Width", kDefaultWidth)),
                        static_cast<LONG>(app->GetProfileInt(kSettings, "Window Height", kDefaultHeight))};
  return S_OK;
}

BOOL CPartBlendPropPage::CreatePage(HWND parent, const RECT* rect) {
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, kDefaultWidth, kDefaultHeight);
  if (!Create(nullptr, "", WS_CHILD, r, CWnd::FromHandle(parent), nullptr, 0, nullptr)) return FALSE;
  CRect client;
  GetClientRect(&client);
  if (!m_channelView.Create(this, client, m_document)) {
    DestroyWindow();
    return FALSE;
  }
  if (m_document) m_document->SetViewWindow(0, m_channelView.GetSafeHwnd());
  return TRUE;
}

BOOL CPartBlendPropPage::OnDeactivate() {
  if (m_document) {
    m_document->SetViewWindow(0, nullptr);
    m_document->SetViewWindow(1, nullptr);
  }
  if (GetSafeHwnd()) DestroyWindow();
  return TRUE;
}

void CPartBlendPropPage::OnSize(UINT type, int cx, int cy) {
  CPlugSysPropPage::OnSize(type, cx, cy);
  if (m_channelView.GetSafeHwnd()) m_channelView.MoveWindow(0, 0, cx, cy, TRUE);
}

void CPartBlendPropPage::OnDestroy() {
  CRect r;
  GetWindowRect(&r);
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt(kSettings, "Window Width", r.Width());
    app->WriteProfileInt(kSettings, "Window Height", r.Height());
  }
  CPlugSysPropPage::OnDestroy();
}

HRESULT CreatePartBlendPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CPartBlendPropPage>(outer, riid, ppv);
}
