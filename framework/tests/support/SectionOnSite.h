// A section as an editor embeds it, for tests on the fake host: its document connected to a
// section site, its page activated in a popup window of the test's own; closed in the order an
// editor closes it (page, then the connection, then the window).
#pragma once

#include <gtest/gtest.h>

#include "interfaces/MPClient.h"
#include "interfaces/Sections.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/Com.h"
#include "platform/com/PropertyPage.h"

namespace zep::fwtest {

template <class Doc, class Page>
class SectionOnSite {
 public:
  Doc* doc = new Doc;
  Page* page = new Page;
  IPropertyPage* face = nullptr;
  CWnd parent;

  // The window at `window` (screen), the page over `area` of it.
  ::testing::AssertionResult Open(ISectionSite* site, const CRect& window, const RECT& area) {
    static_cast<IUnknown*>(doc->GetIdentity())->AddRef();
    m_connected = true;
    DWORD occasions = 0;
    if (static_cast<IMPClient*>(doc->GetIdentity())->Connect(site, nullptr, 1, 0, &occasions) != S_OK)
      return ::testing::AssertionFailure() << "the document does not connect";
    parent.CreateEx(0, nullptr, "hosted", WS_POPUP, window, nullptr, 0);
    page->GetIdentity()->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&face));
    if (!face) return ::testing::AssertionFailure() << "no page";
    IUnknown* object = doc->GetIdentity();
    if (face->SetObjects(1, &object) != S_OK) return ::testing::AssertionFailure() << "the page takes no document";
    if (face->Activate(parent.GetSafeHwnd(), &area, FALSE) != S_OK)
      return ::testing::AssertionFailure() << "the page does not activate";
    return ::testing::AssertionSuccess();
  }
  void Close() {
    if (face) {
      face->Deactivate();
      face->SetObjects(0, nullptr);
      face->Release();
      face = nullptr;
    }
    if (m_connected) {
      static_cast<IMPClient*>(doc->GetIdentity())->Disconnect();
      static_cast<IUnknown*>(doc->GetIdentity())->Release();
      m_connected = false;
    }
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
  }

 private:
  bool m_connected = false;
};

}  // namespace zep::fwtest
