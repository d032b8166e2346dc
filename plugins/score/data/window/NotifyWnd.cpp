/*
 * Registers a factory that gives a score object its hidden window. Post queues a private message
 * and returns at once; when that message is dispatched, OnProcess lets the document work off its
 * notifications, outside the call that posted it. If the dialog cannot be created, the factory
 * returns null.
 */
#include "plugins/score/data/window/NotifyWnd.h"

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Resource.h"
#include "plugins/score/data/ScoreDoc.h"

namespace zep::score {

namespace {

constexpr UINT kIddNotifyWindow = 1001;

class CScoreNotifyWnd : public CDialog {
 public:
  explicit CScoreNotifyWnd(CScoreDoc* doc) : m_doc(doc) {}
  afx_msg LRESULT OnProcess(WPARAM, LPARAM) {
    m_doc->ProcessNotifications();
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  // Not owned. The document has to outlive the window, because a message still queued reaches it
  // through this pointer.
  CScoreDoc* m_doc;
};

BEGIN_MESSAGE_MAP(CScoreNotifyWnd, CDialog)
  ON_MESSAGE(kNotifyMessage, &CScoreNotifyWnd::OnProcess)
END_MESSAGE_MAP()

class NotifyWindow final : public CNotifyWindow {
 public:
  explicit NotifyWindow(CScoreDoc* doc) : m_wnd(doc) {}
  ~NotifyWindow() override {
    if (m_wnd.m_hWnd) m_wnd.DestroyWindow();
  }
  BOOL Create() {
    // The template is this module's, whichever module's resources are current.
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(AfxModuleOfAddress(reinterpret_cast<const void*>(&InstallNotifyWindow)));
    const BOOL ok = m_wnd.Create(kIddNotifyWindow, CWnd::GetDesktopWindow());
    // Restored whether or not Create succeeded, since later resource lookups use the same setting.
    AfxSetResourceHandle(previous);
    return ok;
  }
  BOOL HasWindow() const override { return m_wnd.m_hWnd && ::IsWindow(m_wnd.m_hWnd) ? TRUE : FALSE; }
  BOOL Post() override { return ::PostMessage(m_wnd.m_hWnd, kNotifyMessage, 0, 0); }

 private:
  CScoreNotifyWnd m_wnd;
};

}  // namespace

void InstallNotifyWindow() {
  SetNotifyWindowFactory([](CScoreDoc* doc) -> std::unique_ptr<CNotifyWindow> {
    auto window = std::make_unique<NotifyWindow>(doc);
    if (!window->Create()) return nullptr;
    return window;
  });
}

}  // namespace zep::score
