// The control section on the framework's fake host behind a section site of the test's own
// (8 ticks a pixel): the document connected, the page activated in a window of the test and the
// block of one MIDI track shown, so that the view's first row (velocity) is there.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/tests/support/SectionOnSite.h"
#include "framework/tests/support/SiteHost.h"
#include "plugins/controllane/CtrlPropPage.h"
#include "plugins/controllane/CtrlVw.h"
#include "plugins/controllane/LaneHeader.h"
#include "plugins/controllane/LaneSlot.h"
#include "plugins/controllane/LaneWnd.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/WindowDC.h"
#include "framework/doc/PlugApp.h"

namespace ctrllane::test {

using zep::fwtest::FakeBlock;
using zep::fwtest::FakeEvent;
using zep::fwtest::FakeHost;
using zep::fwtest::SiteHost;

// Calls a registration entry point (DllRegisterServer, DllUnregisterServer) of a module of the
// build's bin folder; E_FAIL when it cannot be loaded.
inline HRESULT CallModule(const char* module, const char* name) {
  const char* bin = std::getenv("ZEP_BIN_DIR");
  void* loaded = bin ? dlopen((std::string(bin) + "/" + module).c_str(), RTLD_NOW) : nullptr;
  if (!loaded) return E_FAIL;
  auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(loaded, name));
  const HRESULT hr = fn ? fn() : E_FAIL;
  dlclose(loaded);
  return hr;
}

// A memory picture of a window's client area for its paints.
struct Canvas {
  explicit Canvas(CWnd* wnd) {
    wnd->GetClientRect(&client);
    CClientDC screen(wnd);
    dc.CreateCompatibleDC(&screen);
    bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    old = dc.SelectObject(&bitmap);
  }
  ~Canvas() { dc.SelectObject(old); }
  CRect client;
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

// The editor's site, keeping the scroll requests the section makes of it.
struct LaneSite : SiteHost {
  using SiteHost::SiteHost;
  STDMETHODIMP SyncScroll(BYTE flags) override {
    scrolls.push_back(flags);
    return S_OK;
  }
  std::vector<int> scrolls;
};

class SectionTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1127, kHeight = 90;

  void SetUp() override {
    host->AddTrack("conductor");
    auto& t = host->AddTrack("midi");
    block = &host->AddBlock(t, 0, 3840 * 8);
    ASSERT_TRUE(hosted.Open(&site, CRect(0, 0, kWidth, 400), RECT{0, 0, kWidth, kHeight}));
    pageFace->QueryInterface(IID_IControlSection, reinterpret_cast<void**>(&section));
    pageFace->QueryInterface(IID_IControlSection2, reinterpret_cast<void**>(&section2));
    ASSERT_NE(section, nullptr);
    view = page->m_view;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(section->SetHeaderWidth(127), S_OK);
    ASSERT_EQ(section->SetBlock(Track(), Block(), -1), S_OK);
  }
  void TearDown() override {
    if (section) section->Release();
    if (section2) section2->Release();
    hosted.Close();
    host->Release();
  }

  POSITION Track() const { return FakeHost::Handle(&host->tracks[1]); }
  POSITION Block() const { return FakeHost::Handle(block); }
  FakeEvent& Add(int time, DWORD kind, BYTE b0, BYTE b1) {
    FakeEvent& e = host->AddEvent(*block, time, kind);
    e.note = b0;
    e.velocity = b1;
    return e;
  }
  // The bottom row's lane made of kind, its items loaded.
  CLaneWnd* Show(int kind) {
    EXPECT_EQ(section->SetLaneKind(0, kind), S_OK);
    CLaneWnd* lane = view->LaneAt(0);
    if (lane) lane->Reload();
    return lane;
  }
  std::vector<FakeEvent> Alive() const {
    std::vector<FakeEvent> out;
    for (const FakeEvent& e : block->events)
      if (e.alive) out.push_back(e);
    return out;
  }

  FakeHost* host = zep::fwtest::NewFakeHost();
  LaneSite site{host};
  zep::fwtest::SectionOnSite<CCtrlDoc, CCtrlPropPage> hosted;
  CCtrlDoc* doc = hosted.doc;
  CCtrlPropPage* page = hosted.page;
  IPropertyPage*& pageFace = hosted.face;
  IControlSection* section = nullptr;
  IControlSection2* section2 = nullptr;
  FakeBlock* block = nullptr;
  CWnd& parent = hosted.parent;
  CCtrlVw* view = nullptr;
  int scratch = 0;
};

}  // namespace ctrllane::test
