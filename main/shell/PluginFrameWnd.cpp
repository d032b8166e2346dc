#include "main/shell/PluginFrameWnd.h"

#include <cstring>

#include "main/host/PluginManager.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/afx/ui/Resource.h"
#include "platform/com/Com.h"

class CPluginFrameWnd : public CFrameWnd {
 public:
  CPluginFrameWnd(CPluginManager* manager, CPluginTable* instance);
  // Creates the frame and the page of the instance's plug-in (when it names one).
  BOOL CreateFor(LPCTSTR title);
  CPropertyPageHost& PageHost() { return m_pageHost; }

 protected:
  void PostNcDestroy() override;

 private:
  CPluginManager* m_manager;
  CPluginTable* m_instance;
  CPropertyPageHost m_pageHost;
};

namespace {
constexpr UINT kPageHostId = AFX_IDW_PANE_FIRST;
static_assert(sizeof(WINDOWPLACEMENT) == kPlacementSize);

CPluginFrameWnd* FrameOf(HWND window) { return dynamic_cast<CPluginFrameWnd*>(CWnd::FromHandle(window)); }

// The first page the plug-in names, created in process; null when it names none.
IPropertyPage* FirstPage(IMPClient* client) {
  ISpecifyPropertyPages* specify = nullptr;
  if (!client || FAILED(client->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))))
    return nullptr;
  CAUUID pages{};
  IPropertyPage* page = nullptr;
  if (SUCCEEDED(specify->GetPages(&pages)) && pages.cElems > 0)
    CoCreateInstance(pages.pElems[0], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&page));
  CoTaskMemFree(pages.pElems);
  specify->Release();
  return page;
}
}  // namespace

CPluginFrameWnd::CPluginFrameWnd(CPluginManager* manager, CPluginTable* instance)
    : m_manager(manager), m_instance(instance) {}

BOOL CPluginFrameWnd::CreateFor(LPCTSTR title) {
  if (!Create(nullptr, title, WS_OVERLAPPEDWINDOW, rectDefault)) return FALSE;
  CRect client;
  GetClientRect(&client);
  if (!m_pageHost.Create(this, client, kPageHostId)) return FALSE;
  RecalcLayout();  // the page host is the frame's pane and follows its size
  if (IPropertyPage* page = FirstPage(m_instance->m_info.client)) {
    IUnknown* object = m_instance->m_info.client;
    const HRESULT hr = m_pageHost.SetPage(page, 1, &object);
    page->Release();
    if (FAILED(hr)) return FALSE;
  }
  return TRUE;
}

void CPluginFrameWnd::PostNcDestroy() {
  m_pageHost.ReleasePage();
  CPluginManager* manager = m_manager;
  CPluginTable* instance = m_instance;
  delete this;
  if (manager) manager->OnPluginWindowDestroyed(instance);
}

HWND CPluginFrames::OpenPluginWindow(CPluginManager* manager, CPluginTable* instance) {
  auto* frame = new CPluginFrameWnd(manager, instance);
  if (!frame->CreateFor(instance->GetName())) {
    if (frame->m_hWnd) {
      // The window's end deletes the frame; the manager is not told about a window it never got.
      frame->DestroyWindow();
    } else {
      delete frame;
    }
    return nullptr;
  }
  frame->ShowWindow(SW_SHOW);
  return frame->m_hWnd;
}

void CPluginFrames::ActivatePluginWindow(HWND window) {
  if (CPluginFrameWnd* f = FrameOf(window)) f->ActivateFrame();
}

BOOL CPluginFrames::DestroyPluginWindow(HWND window) { return ::DestroyWindow(window); }

void CPluginFrames::SetPluginWindowPlacement(HWND window, const BYTE placement[kPlacementSize]) {
  WINDOWPLACEMENT wp;
  std::memcpy(&wp, placement, sizeof wp);
  if (CPluginFrameWnd* f = FrameOf(window)) f->SetWindowPlacement(&wp);
}

BOOL CPluginFrames::GetPluginWindowPlacement(HWND window, BYTE placement[kPlacementSize]) {
  CPluginFrameWnd* f = FrameOf(window);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!f || !f->GetWindowPlacement(&wp)) return FALSE;
  std::memcpy(placement, &wp, sizeof wp);
  return TRUE;
}

BOOL CPluginFrames::GetPluginWindowRect(HWND window, RECT* rect) { return ::GetWindowRect(window, rect); }

BOOL CPluginFrames::MovePluginWindow(HWND window, const RECT& r) {
  return ::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// The main frame's shortcut keys: its accelerator table, unless a window holds the mouse.
BOOL CPluginFrames::TranslateKeyMessage(const MPKEYMESSAGEREC* rec) {
  if (!rec || ::GetCapture()) return FALSE;
  auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  if (!frame || !frame->m_hWnd || !frame->m_hAccelTable) return FALSE;
  MSG msg{rec->hwnd, rec->message, rec->wParam, rec->lParam, rec->time, rec->pt};
  return ::TranslateAccelerator(frame->m_hWnd, frame->m_hAccelTable, &msg) != 0;
}
