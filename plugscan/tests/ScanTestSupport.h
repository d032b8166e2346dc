// A private folder tree of fixture plug-in copies for the scanner tests: each copy takes its
// shape from the ".shape" file beside it and counts its loads in ".loads" (platform/vst's fixture).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"
#include "plugscan/VstScanner.h"

namespace plugscantest {

namespace fs = std::filesystem;

inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : ".";
}

inline std::u16string Wide(const std::string& s) { return zep::ToUtf16(s); }
inline LPCWSTR W(const std::u16string& s) { return reinterpret_cast<LPCWSTR>(s.c_str()); }

inline std::string Take(WCHAR* text) {
  std::string s = text ? zep::FromUtf16(reinterpret_cast<const char16_t*>(text)) : std::string();
  CoTaskMemFree(text);
  return s;
}

class PluginTree {
 public:
  PluginTree() {
    char pattern[] = "/tmp/zep-plugscan-XXXXXX";
    root_ = mkdtemp(pattern);
    root_ += "/";
  }
  ~PluginTree() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const std::string& Root() const { return root_; }

  // Copies the fixture plug-in to root/relative (".so" included) with the given shape.
  std::string Plant(const std::string& relative, const std::string& shape = "") {
    const fs::path to = root_ + relative;
    fs::create_directories(to.parent_path());
    fs::copy_file(BinDir() + "/vstfixtures/zep_vst_fixture.so", to, fs::copy_options::overwrite_existing);
    if (!shape.empty()) std::ofstream(Base(to.string()) + ".shape") << shape;
    return to.string();
  }
  // How often the copy's entry was called.
  static int Loads(const std::string& module) { return Count(Base(module) + ".loads"); }
  // The lines of a file, 0 when there is none.
  static int Count(const std::string& file) {
    std::ifstream in(file);
    int n = 0;
    std::string line;
    while (std::getline(in, line)) ++n;
    return n;
  }

 private:
  static std::string Base(const std::string& module) { return module.substr(0, module.size() - 3); }
  std::string root_;
};

inline void ClearVstCache() { RegDeleteTreeA(HKEY_CURRENT_USER, kVstCacheKey); }

inline bool CacheKeyExists(const std::string& name) {
  HKEY key = nullptr;
  const std::string path = std::string(kVstCacheKey) + "\\" + name;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace plugscantest
