// Shared by the DMO host tests: the effect modules registered once in the test's private
// registry, and WAVE files written and read byte by byte.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/ToolCheck.h"
#include "effects/tables/echo/EchoEffects.h"
#include "main/host/dmo/tests/FixtureDmos.h"
#include "platform/com/Com.h"

namespace dmotest {

// The folder of the built modules; without the variable, the current directory.
inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : ".";
}

inline const CLSID& EchoClsid() { return zep::fx::kEchoInfo.clsid; }

// Loads and registers fxecho and the test objects once; the handles stay for the whole run.
inline void* RegisteredModule(const std::string& path) {
  // RTLD_NOW resolves the module's symbols here, so an unresolved one makes the load fail instead
  // of a later call.
  void* handle = dlopen(path.c_str(), RTLD_NOW);
  if (!handle) return nullptr;
  using Reg = HRESULT (*)();
  auto reg = reinterpret_cast<Reg>(dlsym(handle, "DllRegisterServer"));
  // Null stands for three failures alike: no module, no registration entry point, or a
  // registration that failed.
  return reg && SUCCEEDED(reg()) ? handle : nullptr;
}

// The static runs the load and registration on the first call only. A failure is remembered as
// well and is not tried again.
inline void* FixtureModule() {
  static void* handle = RegisteredModule(BinDir() + "/dmofixtures/zep_dmo_fixtures.so");
  return handle;
}

inline bool RegisterAll() {
  static void* echo = RegisteredModule(BinDir() + "/fxecho.so");
  return echo && FixtureModule();
}

// Reads a counter that the test module exports by name; -1 tells a missing export from a count of
// 0.
inline LONG FixtureCount(const char* name) {
  auto fn = reinterpret_cast<zep::dmofixture::CountFn>(dlsym(FixtureModule(), name));
  return fn ? fn() : -1;
}

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    // A fatal failure here skips the test body, but TearDown still runs, so CoInitialize stays
    // paired.
    ASSERT_TRUE(RegisterAll()) << dlerror();
  }
  void TearDown() override { CoUninitialize(); }
};

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<BYTE> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The caller makes sure that four bytes exist at `at`. The top byte is widened first because
// shifting it by 24 as an int could reach the sign bit.
inline uint32_t Le32(const std::vector<BYTE>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
inline uint16_t Le16(const std::vector<BYTE>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

inline void Put32(std::vector<BYTE>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}
inline void Put16(std::vector<BYTE>& b, uint16_t v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}

// A WAVE file of `data` in the given format; `after` is appended as whole chunks after the data.
inline void WriteSource(const std::string& path, WORD tag, WORD channels, DWORD rate, WORD bits,
                        const std::vector<BYTE>& data, const std::vector<BYTE>& after = {}) {
  std::vector<BYTE> f;
  const WORD align = static_cast<WORD>(channels * bits / 8);
  const uint32_t pad = data.size() & 1;
  f.insert(f.end(), {'R', 'I', 'F', 'F'});
  // 36 is 4 for WAVE, 24 for the format chunk and 8 for the data header. 1001 data bytes need one
  // pad byte: 36 + 1001 + 1 = 1038.
  Put32(f, static_cast<uint32_t>(36 + data.size() + pad + after.size()));
  f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(f, 16);
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, align * rate);
  Put16(f, align);
  Put16(f, bits);
  f.insert(f.end(), {'d', 'a', 't', 'a'});
  // The chunk's own size leaves out the pad byte, though the RIFF size counts it.
  Put32(f, static_cast<uint32_t>(data.size()));
  f.insert(f.end(), data.begin(), data.end());
  if (pad) f.push_back(0);
  f.insert(f.end(), after.begin(), after.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
}

using zep::testing::InCi;

}  // namespace dmotest
