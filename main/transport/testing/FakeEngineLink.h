// A logging stand-in for the engine's audio interface: it keeps the callback object the client
// registers so that a test drives the device buffers itself, answers the open with the latencies
// and buffer size the test sets, and fails the steps the test names.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "interfaces/EngineLink.h"

namespace zep::transport::testing {

class FakeEngineLink : public IEngineLink {
 public:
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP EnumerateDevices(INT, INT* count) override;
  STDMETHODIMP GetDeviceName(INT, INT, char*, INT, INT*) override { return E_FAIL; }
  STDMETHODIMP GetDeviceFormats(HWND, INT, INT, INT, void*) override { return E_FAIL; }
  STDMETHODIMP SelectDevice(INT, INT, INT) override { return S_OK; }
  STDMETHODIMP SetMode(INT, INT) override { return S_OK; }
  STDMETHODIMP DeviceCommand(INT, INT, INT_PTR, INT_PTR) override { return S_OK; }
  STDMETHODIMP SetCallback(IUnknown* host) override;
  STDMETHODIMP ReleaseCallback() override;
  STDMETHODIMP SetSampleRate(INT hz) override;
  STDMETHODIMP GetChannelCounts(INT* in, INT* out) override;
  STDMETHODIMP GetChannelInfo(INT, INT, ChannelInfo*, INT, INT*) override { return E_FAIL; }
  STDMETHODIMP GetChannelFormat(INT, INT out[2]) override;
  STDMETHODIMP Open(INT out[3]) override;
  STDMETHODIMP Close() override { return S_OK; }
  STDMETHODIMP Start() override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP SetInputMonitor(void*) override { return S_OK; }
  STDMETHODIMP GetInfo(INT kind, INT* a, INT* b) override;
  STDMETHODIMP OnDeviceChange(INT, const void*, INT*) override { return S_OK; }
  STDMETHODIMP SetClockInterval(INT) override { return S_OK; }
  STDMETHODIMP GetClockInterval(INT* ms) override;
  STDMETHODIMP SetClockEvent(HANDLE) override { return S_OK; }
  STDMETHODIMP GetClockRecord(ClockRecord*) override { return E_FAIL; }
  STDMETHODIMP EnumerateEffects(INT* count) override;
  STDMETHODIMP GetEffectInfo(INT, void*, INT, INT*) override { return E_FAIL; }
  STDMETHODIMP FreeEffects() override { return S_OK; }

  // ---- What the test sets ----
  void SetOpenResult(INT inputLatency, INT outputLatency, INT frames);
  // "SetCallback", "SetSampleRate", "Open" or "Start" fails while named.
  void Fail(const std::string& step);
  // What the run-state query (kind 2) answers: the load and its peak, in percent.
  void SetLoad(INT load, INT peak);

  // ---- What the test uses ----
  IEngineCallback* Callback() const { return m_callback; }
  // One device buffer through the registered callback: four inputs (the first from
  // `inputLeft`, the third a copy of it) and two outputs of the open's buffer size.
  HRESULT Buffer(std::vector<float>* left = nullptr, std::vector<float>* right = nullptr,
                 const std::vector<float>* inputLeft = nullptr);
  std::vector<std::string> Calls();
  void Clear();

 private:
  void Log(std::string line);
  std::mutex m_lock;
  std::vector<std::string> m_calls;
  std::string m_fail;
  INT m_open[3] = {64, 128, 2048};
  INT m_load[2] = {0, 0};
  IEngineCallback* m_callback = nullptr;
  std::vector<float> m_in[4], m_out[2];
};

}  // namespace zep::transport::testing
