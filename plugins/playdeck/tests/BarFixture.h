// A bar of each kind made as the host makes it: document connected to a fake host, page bound,
// activated in a frame and docked.
#pragma once

#include <gtest/gtest.h>

#include "platform/afx/ui/Frame.h"
#include "plugins/playdeck/BarDoc.h"
#include "plugins/playdeck/BarPage.h"
#include "plugins/playdeck/tests/FakeHost.h"

namespace zep::playdeck::test {

class BarFixture : public ::testing::Test {
 protected:
  void TearDown() override { Close(); }

  // The page of a new bar of the kind on `host`; the document stays in doc.
  CBarPage* Open(DWORD kind, FakeHost* on = nullptr) {
    if (!frame) {
      frame = new CFrameWnd;
      frame->Create(nullptr, "bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 200));
    }
    CreateBarObject<CBarDoc>(nullptr, IID_ITransportBar, reinterpret_cast<void**>(&bar), kind);
    doc = static_cast<CBarDoc*>(bar);
    bar->Connect(static_cast<ITransportHost*>(on ? on : &host));
    CreateBarObject<CBarPage>(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&pageUnknown), kind);
    page = static_cast<CBarPage*>(pageUnknown);
    IUnknown* object = bar;
    const RECT none{0, 0, 0, 0};
    EXPECT_EQ(pageUnknown->SetObjects(1, &object), S_OK);
    EXPECT_EQ(pageUnknown->Activate(frame->m_hWnd, &none, FALSE), S_OK);
    pageUnknown->Show(SW_SHOW);
    SIZE docked{};
    page->CalcSize(8, &docked);
    const RECT at{0, 0, docked.cx, docked.cy};
    pageUnknown->Move(&at);
    page->OnDocked(0);
    host.log.clear();
    return page;
  }
  void Close() {
    if (pageUnknown) {
      pageUnknown->Deactivate();
      pageUnknown->SetObjects(0, nullptr);
      pageUnknown->Release();
    }
    pageUnknown = nullptr;
    page = nullptr;
    if (bar) {
      bar->Disconnect();
      bar->Release();
    }
    bar = nullptr;
    doc = nullptr;
  }
  void Notify(INT kind, INT value = 0) {
    const TransportBarNotify n{kind, value};
    bar->Notify(&n);
  }

  FakeHost host;
  FakeHost other;  // a second host that outlives the bars opened on it
  CFrameWnd* frame = nullptr;
  ITransportBar* bar = nullptr;
  CBarDoc* doc = nullptr;
  IPropertyPage* pageUnknown = nullptr;
  CBarPage* page = nullptr;

 public:
  ~BarFixture() override {
    if (frame) frame->DestroyWindow();
  }
};

}  // namespace zep::playdeck::test
