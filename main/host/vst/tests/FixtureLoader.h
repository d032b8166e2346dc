// Opens the fixture plug-in for a test and shapes it before the host loads the same library.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "main/host/vst/VstModule.h"
#include "main/host/vst/VstPlugin.h"
#include "platform/vst/Aeffect.h"
#include "platform/vst/tests/Fixture.h"

namespace zep::vsthost::test {

namespace fx = zep::vst::fixture;

// With the variable unset the folder is ./vstfixtures, taken from the test's working directory.
inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return std::string(dir ? dir : ".") + "/vstfixtures";
}

inline fx::Config DefaultConfig() {
  return fx::Config{zep::vst::kEffectMagic, zep::vst::kIdentifyAnswer, 2, 2, zep::vst::effFlagsCanReplacing, 0, 3, 3,
                    0x5A657046, 0, 1, 0, 0, 0};
}

// While this handle is open, a later dlopen of the same file yields the copy already mapped, so
// the settings written by the constructor are the ones the host meets. Construct it before the
// module loads the path.
class Fixture {
 public:
  explicit Fixture(const fx::Config& config, const std::string& file = "zep_vst_fixture.so")
      : m_path(BinDir() + "/" + file) {
    m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(m_handle, nullptr) << dlerror();
    if (!m_handle) return;
    m_configure = reinterpret_cast<decltype(m_configure)>(dlsym(m_handle, "ZepFixtureConfigure"));
    m_log = reinterpret_cast<decltype(m_log)>(dlsym(m_handle, "ZepFixtureLog"));
    m_ask = reinterpret_cast<decltype(m_ask)>(dlsym(m_handle, "ZepFixtureAskHost"));
    EXPECT_TRUE(m_configure && m_log && m_ask) << "fixture exports missing";
    if (!m_configure || !m_log || !m_ask) {
      // A null handle marks the failed state, so neither Close nor the destructor closes the
      // library twice.
      dlclose(m_handle);
      m_handle = nullptr;
      return;
    }
    m_configure(&config);
  }
  ~Fixture() {
    if (m_handle) dlclose(m_handle);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  const std::string& Path() const { return m_path; }
  // Refers to the log inside the library itself, so it keeps growing as the host calls. It needs a
  // successful construction and a library that is still mapped.
  fx::Log& Log() { return *m_log(); }
  intptr_t Ask(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
    return m_ask(opcode, index, value, ptr);
  }
  // Resetting the count is enough, because Opcodes and CallsOf read only the entries below it.
  void ClearLog() { Log().count = 0; }
  std::vector<int32_t> Opcodes() {
    std::vector<int32_t> out;
    for (int i = 0; i < Log().count; ++i) out.push_back(Log().calls[i].opcode);
    return out;
  }
  // Calls of one opcode, in order.
  std::vector<fx::Call> CallsOf(int32_t opcode) {
    std::vector<fx::Call> out;
    for (int i = 0; i < Log().count; ++i)
      if (Log().calls[i].opcode == opcode) out.push_back(Log().calls[i]);
    return out;
  }
  // Gives up only this object's reference; a module that loaded the same file keeps it mapped. A
  // second call does nothing.
  void Close() {
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
  }

 private:
  std::string m_path;
  void* m_handle = nullptr;
  void (*m_configure)(const fx::Config*) = nullptr;
  fx::Log* (*m_log)() = nullptr;
  intptr_t (*m_ask)(int32_t, int32_t, intptr_t, void*) = nullptr;
};

// The fixture loaded by a module and attached to a plug-in object at 44.1 kHz, 512 frames.
struct LoadedFixture {
  explicit LoadedFixture(const fx::Config& config) : fixture(config) {
    EXPECT_EQ(module.Load(fixture.Path().c_str(), 44100, 512, 0), S_OK);
    plugin.Attach(&module);
  }
  // The member order matters: the fixture is configured before the module loads it, and it is
  // destroyed last, after the plug-in object and the module.
  Fixture fixture;
  CVstModule module;
  CVstPlugin plugin;
};

}  // namespace zep::vsthost::test
