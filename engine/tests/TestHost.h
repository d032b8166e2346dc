// Test helpers: a host callback that counts and checks buffers, and registration of a built
// module through its own DllRegisterServer.
#pragma once

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "interfaces/EngineLink.h"
#include "platform/com/Object.h"

namespace engine::test {

class TestHost : public zep::com::Implements<IEngineCallback> {
 public:
  STDMETHODIMP GetMainWindow(HWND* window) override {
    *window = reinterpret_cast<HWND>(0x1234);
    return windowFails ? E_FAIL : S_OK;
  }
  STDMETHODIMP ProcessBuffer(INT timeMs, INT inCount, void**, float** in, INT outCount, float** out, INT, INT) override {
    const int n = ++buffers;
    if (n <= kTimedCalls)
      callNs[n - 1] = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch()).count();
    lastTime = timeMs;
    inputs = inCount;
    outputs = outCount;
    // A failed buffer must come back silent: check what the previous call left.
    if (checkSilence && n > 1) {
      for (int c = 0; c < outCount; ++c)
        if (out[c] && out[c][0] != (lastFailed ? 0.0f : 0.5f)) ++silenceErrors;
    }
    for (int c = 0; c < outCount; ++c)
      if (out[c])
        for (int f = 0; f < frames; ++f) out[c][f] = 0.5f;
    if (in && inCount > 0 && in[0]) inputSeen = true;
    if (stallAt == n) std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
    lastFailed = failEvery && n % failEvery == 0;
    return lastFailed ? E_FAIL : S_OK;
  }
  STDMETHODIMP Notify(INT kind, INT code, INT) override {
    if (kind == 1 && code == 0) ++dropoutNotices;
    return S_OK;
  }

  std::atomic<int> buffers{0};
  static constexpr int kTimedCalls = 16;
  std::atomic<int64_t> callNs[kTimedCalls] = {};  // steady-clock time of the first calls
  std::atomic<int> dropoutNotices{0};
  std::atomic<int> silenceErrors{0};
  std::atomic<int> lastTime{0};
  std::atomic<bool> inputSeen{false};
  int inputs = 0, outputs = 0;
  int frames = 1;          // frames written per channel (1 is enough for the silence check)
  int failEvery = 0;       // every n-th buffer fails
  bool checkSilence = false;
  bool lastFailed = false;
  bool windowFails = false;
  int stallAt = 0, stallMs = 0;
};

// Calls DllRegisterServer (or DllUnregisterServer) of a module in ZEP_BIN_DIR.
inline HRESULT RegisterModule(const char* file, bool unregister = false) {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  if (!dir) return E_FAIL;
  void* module = dlopen((std::string(dir) + "/" + file).c_str(), RTLD_NOW);
  if (!module) return E_FAIL;
  auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(module, unregister ? "DllUnregisterServer" : "DllRegisterServer"));
  const HRESULT hr = entry ? entry() : E_FAIL;
  dlclose(module);
  return hr;
}

}  // namespace engine::test
