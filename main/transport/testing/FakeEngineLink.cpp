/*
 * Stands in for the audio device: no thread runs here, and audio moves only when a test calls
 * Buffer. SetCallback must have succeeded before that, while the frame count comes from
 * SetOpenResult or its default, whether or not Open was called. The mutex covers just the call log
 * and the load figures; the callback pointer, the failing step, the open result and the sample
 * buffers are unguarded.
 */
#include "main/transport/testing/FakeEngineLink.h"

#include <algorithm>

namespace zep::transport::testing {

void FakeEngineLink::Log(std::string line) {
  std::lock_guard<std::mutex> g(m_lock);
  m_calls.push_back(std::move(line));
}

std::vector<std::string> FakeEngineLink::Calls() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_calls;
}

void FakeEngineLink::Clear() {
  std::lock_guard<std::mutex> g(m_lock);
  m_calls.clear();
}

// Holds one step at a time: naming "Start" after "Open" lets Open succeed again.
void FakeEngineLink::Fail(const std::string& step) { m_fail = step; }

void FakeEngineLink::SetOpenResult(INT in, INT out, INT frames) {
  m_open[0] = in;
  m_open[1] = out;
  m_open[2] = frames;
}

HRESULT FakeEngineLink::EnumerateDevices(INT, INT* count) {
  if (count) *count = 0;
  return S_OK;
}

// The reference QueryInterface hands over is kept until ReleaseCallback gives it back, so the two
// calls belong in pairs.
HRESULT FakeEngineLink::SetCallback(IUnknown* host) {
  Log("SetCallback");
  if (m_fail == "SetCallback" || !host) return E_FAIL;
  void* p = nullptr;
  if (FAILED(host->QueryInterface(IID_IEngineCallback, &p))) return E_FAIL;
  m_callback = static_cast<IEngineCallback*>(p);
  return S_OK;
}

HRESULT FakeEngineLink::ReleaseCallback() {
  Log("ReleaseCallback");
  if (m_callback) m_callback->Release();
  m_callback = nullptr;
  return S_OK;
}

HRESULT FakeEngineLink::SetSampleRate(INT hz) {
  Log("SetSampleRate " + std::to_string(hz));
  return m_fail == "SetSampleRate" ? E_FAIL : S_OK;
}

HRESULT FakeEngineLink::GetChannelCounts(INT* in, INT* out) {
  if (in) *in = 2;
  if (out) *out = 2;
  return S_OK;
}

HRESULT FakeEngineLink::GetChannelFormat(INT, INT out[2]) {
  out[0] = 0;
  out[1] = 19;
  return S_OK;
}

HRESULT FakeEngineLink::Open(INT out[3]) {
  Log("Open");
  if (m_fail == "Open") return E_FAIL;
  std::copy(m_open, m_open + 3, out);
  return S_OK;
}

HRESULT FakeEngineLink::Start() {
  Log("Start");
  return m_fail == "Start" ? E_FAIL : S_OK;
}

HRESULT FakeEngineLink::Stop() {
  Log("Stop");
  return S_OK;
}

// Kinds other than 2 succeed with both outputs untouched. Log comes before the lock because it
// takes the same mutex.
HRESULT FakeEngineLink::GetInfo(INT kind, INT* a, INT* b) {
  Log("GetInfo " + std::to_string(kind));
  if (kind == 2 && a && b) {
    std::lock_guard<std::mutex> g(m_lock);
    *a = m_load[0];
    *b = m_load[1];
  }
  return S_OK;
}

void FakeEngineLink::SetLoad(INT load, INT peak) {
  std::lock_guard<std::mutex> g(m_lock);
  m_load[0] = load;
  m_load[1] = peak;
}

HRESULT FakeEngineLink::GetClockInterval(INT* ms) {
  if (ms) *ms = 0;
  return S_OK;
}

HRESULT FakeEngineLink::EnumerateEffects(INT* count) {
  if (count) *count = 0;
  return S_OK;
}

// Without a callback it fails before touching left or right; otherwise both are filled even when
// ProcessBuffer reports failure. No lock is held during the callback, so it may call back into
// this object.
HRESULT FakeEngineLink::Buffer(std::vector<float>* left, std::vector<float>* right,
                               const std::vector<float>* inputLeft) {
  if (!m_callback) return E_FAIL;
  const size_t n = static_cast<size_t>(m_open[2]);
  // Zeroing clears the previous buffer's samples. It comes before the data pointers are taken,
  // since assign may reallocate.
  for (auto* v : {&m_in[0], &m_in[1], &m_in[2], &m_in[3], &m_out[0], &m_out[1]}) v->assign(n, 0.0f);
  if (inputLeft) {
    // Short input is padded with silence: 500 samples in a 2048-frame buffer leave 1548 zeros.
    // Longer input is cut at n.
    std::copy_n(inputLeft->begin(), std::min(n, inputLeft->size()), m_in[0].begin());
    std::copy_n(inputLeft->begin(), std::min(n, inputLeft->size()), m_in[2].begin());
  }
  float* in[4] = {m_in[0].data(), m_in[1].data(), m_in[2].data(), m_in[3].data()};
  float* out[2] = {m_out[0].data(), m_out[1].data()};
  const HRESULT hr = m_callback->ProcessBuffer(0, 4, nullptr, in, 2, out, 0, 0);
  if (left) *left = m_out[0];
  if (right) *right = m_out[1];
  return hr;
}

}  // namespace zep::transport::testing
