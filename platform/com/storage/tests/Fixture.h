// Test support: owning interface pointers, a private folder and stream helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/storage/Storage.h"
#include "platform/com/storage/tests/Walk.h"

namespace storage_test {

// Owns one reference and releases it on destruction. Copying is disabled because two owners of a
// single reference would release it twice.
template <class T>
struct Ref {
  T* p = nullptr;
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { reset(); }
  void reset() {
    if (p) p->Release();
    p = nullptr;
  }
  // Made for out parameters: whatever is held is released before its address is given out. Taking
  // the address of a Ref therefore empties it, even when the call that follows fails.
  T** operator&() {
    reset();
    return &p;
  }
  T* operator->() const { return p; }
  // Lends the pointer without adding a reference, so it is good for as long as the Ref holds the
  // object.
  operator T*() const { return p; }
};

// Each byte becomes one unit without decoding, so this suits ASCII text alone.
inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kOpenRW = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kOpenR = STGM_READ | STGM_SHARE_EXCLUSIVE;

// Writes `data` into a new stream in pieces of `chunk` bytes.
inline HRESULT PutStream(IStorage* stg, const char16_t* name, const std::vector<uint8_t>& data,
                         size_t chunk = 1000) {
  Ref<IStream> s;
  HRESULT hr = stg->CreateStream(name, kCreate, 0, 0, &s);
  if (FAILED(hr)) return hr;
  for (size_t at = 0; at < data.size(); at += chunk) {
    // The last piece may be shorter: 2500 bytes go out as 1000, 1000 and 500. Empty data writes
    // nothing and leaves an empty stream.
    ULONG n = ULONG(std::min(chunk, data.size() - at)), done = 0;
    if (FAILED(hr = s->Write(data.data() + at, n, &done))) return hr;
    if (done != n) return E_FAIL;
  }
  return S_OK;
}

// An empty result can mean an empty stream or a failure, so callers that need to know pass
// `result`.
inline std::vector<uint8_t> GetStream(IStorage* stg, const char16_t* name, HRESULT* result = nullptr) {
  std::vector<uint8_t> out;
  Ref<IStream> s;
  HRESULT hr = stg->OpenStream(name, nullptr, kOpenR, 0, &s);
  if (SUCCEEDED(hr)) {
    uint8_t buf[3000];
    ULONG got = 0;
    while (SUCCEEDED(hr = s->Read(buf, sizeof buf, &got)) && got > 0) out.insert(out.end(), buf, buf + got);
  }
  if (result) *result = hr;
  return out;
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs this writable string, and `dir_` is
    // set after it has run.
    std::string t = (std::filesystem::temp_directory_path() / "stgtestXXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir_ = t;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

 public:
  std::string File(const char* name) const { return dir_ + "/" + name; }
  std::u16string Path(const char* name) const { return U16(File(name)); }
  std::string dir_;
};

}  // namespace storage_test
