// Shared by the tests that load Debian's VST 2 plug-ins: a fresh HOME for each, and the rule
// that a missing plug-in fails under CI=true.
#pragma once

#include <dlfcn.h>
#include <link.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "main/host/vst/LeakCheck.h"
#include "main/host/vst/VstModule.h"
#include "main/host/vst/VstPlugin.h"
#include "testing/ToolCheck.h"

namespace zep::vsthost::test {

class TempHome {
 public:
  TempHome() {
    const char* old = std::getenv("HOME");
    if (old) m_old = old;
    std::string tmpl = ::testing::TempDir() + "/vsthome.XXXXXX";
    m_dir = mkdtemp(tmpl.data()) ? tmpl : ::testing::TempDir();
    setenv("HOME", m_dir.c_str(), 1);
    // Some peers keep their presets under the data home and expect its parents.
    for (const char* sub : {"/.local", "/.local/share", "/.config"}) mkdir((m_dir + sub).c_str(), 0700);
  }
  ~TempHome() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
    if (m_old.empty()) unsetenv("HOME"); else setenv("HOME", m_old.c_str(), 1);
  }
  const std::string& Dir() const { return m_dir; }

 private:
  std::string m_old;
  std::string m_dir;
};

// A peer's library, kept mapped in a leak-checked build (above).
inline void KeepMappedInLeakCheck(const std::string& path) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);  // never closed
  KeepLoadedInLeakCheck();
#endif
#endif
  (void)path;
}

// Whether a peer plug-in is installed; tests ask through ZEP_REQUIRE_TOOL, so a missing peer
// fails under CI=true.
inline bool Present(const std::string& path) {
  if (access(path.c_str(), R_OK) != 0) return false;
  KeepMappedInLeakCheck(path);
  return true;
}

// A peer loaded at 44.1 kHz, 512 frames, in a temporary HOME, attached to a plug-in object.
struct LoadedPeer {
  // False when the plug-in is not installed or gives no effect.
  bool Load(const std::string& path) {
    if (!Present(path)) return false;
    EXPECT_EQ(module.Load(path.c_str(), 44100, 512, 0), S_OK) << path;
    plugin.Attach(&module);
    return plugin.GetEffect() != nullptr;
  }
  TempHome home;
  CVstModule module;
  CVstPlugin plugin;
};

}  // namespace zep::vsthost::test
