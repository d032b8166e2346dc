// A fake song's host that also answers the section site of an editor: time and x by a mapping
// the caller sets (8 ticks a pixel unless told otherwise, -1 for a failing editor), everything
// else from the framework's fake host.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/tests/support/FakeHost.h"
#include "interfaces/Sections.h"
#include "platform/com/Com.h"

namespace zep::fwtest {

class SiteHost : public ISectionSite {
 public:
  explicit SiteHost(FakeHost* host) : m_host(host) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_ISectionSite) {
      *out = static_cast<ISectionSite*>(this);
      return S_OK;
    }
    return m_host->Identity()->QueryInterface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP SyncScroll(BYTE) override { return S_OK; }
  STDMETHODIMP InvalidateRange(int, int, BYTE) override { return S_OK; }
  STDMETHODIMP TimeToX(WPARAM time, int* x) override {
    *x = timeToX(static_cast<int>(time));
    return *x >= 0 ? S_OK : E_FAIL;
  }
  STDMETHODIMP XToTime(WPARAM x, int* time) override {
    *time = xToTime(static_cast<int>(x));
    return *time >= 0 ? S_OK : E_FAIL;
  }
  STDMETHODIMP QueryValue(int, int* out) override {
    *out = 0;
    return S_OK;
  }
  STDMETHODIMP NotifyViews(int code) override {
    notified.push_back(code);
    return notifyResult;
  }
  STDMETHODIMP SetStatusText(DWORD pane, WCHAR* text) override {
    std::string& shown = status[pane];
    shown.clear();
    for (const WCHAR* c = text; c && *c; ++c) shown += *c < 0x80 ? static_cast<char>(*c) : '?';
    CoTaskMemFree(text);
    return S_OK;
  }
  STDMETHODIMP RunMidiPlugin(int index) override {
    ranPlugins.push_back(index);
    return E_FAIL;
  }

  // What the section told the editor: view broadcasts (answered with notifyResult) and plug-ins.
  std::vector<int> notified, ranPlugins;
  // The last text of each status bar pane (characters past ASCII as '?').
  std::map<DWORD, std::string> status;
  HRESULT notifyResult = S_OK;
  std::function<int(int)> timeToX = [](int t) { return t / 8; };
  std::function<int(int)> xToTime = [](int x) { return x * 8; };

 private:
  FakeHost* m_host;
};

}  // namespace zep::fwtest
