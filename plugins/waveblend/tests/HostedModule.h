// The mixer plug-in as the program's tests host it: its module loaded and registered as the only
// plug-in of the registry, in a home of the test's own (the mixer's data folder lies below it).
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/Registry.h"

namespace waveblendtest {

inline std::string BinDir() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? dir : ".";
}

// The texts of the message boxes the module showed since RecordModuleBoxes.
inline std::vector<std::string>& ModuleBoxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
// The window layer's message-box hook, found through the module that shows the boxes: a module
// can hold its own copy of the layer, whose hook the test program's would not set.
using BoxHook = void (*)(int (*)(const char*, const char*, UINT));
// The module's boxes recorded in ModuleBoxes from here on, each answered 1; the hook, to set
// another (null: not found).
inline BoxHook RecordModuleBoxes(void* module) {
  auto hook = reinterpret_cast<BoxHook>(dlsym(module, "_Z20AfxSetMessageBoxHookPFiPKcS0_jE"));
  ModuleBoxes().clear();
  if (hook) {
    hook([](const char* text, const char*, UINT) {
      ModuleBoxes().emplace_back(text ? text : "");
      return 1;
    });
  }
  return hook;
}

class HostedModule {
 public:
  // False (with the reason) when the module does not load or register.
  bool Open(std::string* why) {
    m_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    char home[] = "/tmp/zephostedhomeXXXXXX";
    if (!mkdtemp(home)) return (*why = "no private home"), false;
    m_privateHome = home;
    setenv("HOME", home, 1);
    CoInitialize(nullptr);
    m_module = dlopen((BinDir() + "/WaveBlend.so").c_str(), RTLD_NOW);
    if (!m_module) return (*why = dlerror()), false;
    auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(m_module, "DllRegisterServer"));
    if (!reg) return (*why = "no DllRegisterServer"), false;
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kPluginsKey);
    // The mixer's settings at their defaults: pairs ask the user.
    zep::com::DeleteKeyTree(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\WaveBlend");
    if (reg() != S_OK) return (*why = "DllRegisterServer failed"), false;
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
    return true;
  }
  void* Module() const { return m_module; }
  void Close() {
    SetPluginRegistry(nullptr);
    delete m_registry;
    m_registry = nullptr;
    CoUninitialize();
    setenv("HOME", m_home.c_str(), 1);
    if (!m_privateHome.empty()) std::system(("rm -rf " + m_privateHome).c_str());
    m_privateHome.clear();
  }

 private:
  void* m_module = nullptr;
  CPluginEnumrater* m_registry = nullptr;
  std::string m_home, m_privateHome;
};

}  // namespace waveblendtest
