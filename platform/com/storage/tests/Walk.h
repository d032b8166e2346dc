// Test support: deterministic stream contents and a walk over a whole storage tree.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/storage/Storage.h"

namespace storage_test {

// Bytes that differ between streams (seed) and along a stream (index).
inline std::vector<uint8_t> Pattern(uint32_t seed, size_t size) {
  std::vector<uint8_t> v(size);
  for (size_t i = 0; i < size; ++i) {
    uint32_t x = uint32_t(i + 1) * 0x9E3779B1u ^ seed * 0x85EBCA77u;
    v[i] = uint8_t((x >> 24) ^ (x >> 11));
  }
  return v;
}

inline std::string Narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) {
    char16_t c = *s;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct Node {
  bool storage = false;
  uint64_t size = 0;
  std::vector<uint8_t> data;
};

// Every element below `stg` by path ("a/b/c"), stream contents read in full. Returns the first
// failure; reading stops at depth 64 so that a malformed file cannot recurse without end.
inline HRESULT Walk(IStorage* stg, std::map<std::string, Node>* out, const std::string& prefix = "",
                    int depth = 0) {
  if (depth > 64) return E_FAIL;
  IEnumSTATSTG* e = nullptr;
  HRESULT hr = stg->EnumElements(0, nullptr, 0, &e);
  if (FAILED(hr)) return hr;
  STATSTG st;
  HRESULT result = S_OK;
  while (e->Next(1, &st, nullptr) == S_OK) {
    std::string path = prefix + Narrow(st.pwcsName);
    Node& n = (*out)[path];
    n.storage = st.type == STGTY_STORAGE;
    n.size = st.cbSize.QuadPart;
    if (n.storage) {
      IStorage* sub = nullptr;
      hr = stg->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub);
      if (SUCCEEDED(hr)) {
        hr = Walk(sub, out, path + "/", depth + 1);
        sub->Release();
      }
    } else {
      IStream* s = nullptr;
      hr = stg->OpenStream(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s);
      if (SUCCEEDED(hr)) {
        uint8_t buf[8192];
        ULONG got = 0;
        while (SUCCEEDED(hr = s->Read(buf, sizeof buf, &got)) && got > 0)
          n.data.insert(n.data.end(), buf, buf + got);
        s->Release();
      }
    }
    CoTaskMemFree(st.pwcsName);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  e->Release();
  return result;
}

}  // namespace storage_test
