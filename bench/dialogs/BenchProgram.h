// What the program benchmarks share: the application object brought up as ZepMain brings it up,
// on the engine module with its null audio driver, in a registry of the bench's own.
#pragma once

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SongDocument.h"
#include "main/shell/SongPanes.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"

namespace zep::bench {

// Registers a module beside the bench's binary.
inline bool RegisterModule(const char* file) {
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return false;
  std::string dir(exe, static_cast<size_t>(n));
  dir.resize(dir.rfind('/'));
  void* module = dlopen((dir + "/" + file).c_str(), RTLD_NOW);
  auto entry = module ? reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer")) : nullptr;
  return entry && SUCCEEDED(entry());
}

// The window layer, the registry in `folder`, the engine and `modules` registered, the
// application's song template and its engine started; false when a module did not register.
inline bool StartProgram(CBrevanoApp& app, const std::string& folder, std::initializer_list<const char*> modules) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ZEP_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
  static char arg0[] = "bench";
  static char* argv[] = {arg0, nullptr};
  AfxWinInit(1, argv);
  CoInitialize(nullptr);
  if (!RegisterModule("EngineHub.so") || !RegisterModule("zepasio.so")) return false;
  for (const char* m : modules)
    if (!RegisterModule(m)) return false;
  app.m_lpCmdLine = nullptr;
  app.SetRegistryKey("VELTRA");
  app.WriteProfileInt("Audio Setup", "I/O Mode", 0);
  app.WriteProfileString("Audio Setup", "Asio Device", "Null Audio Driver");
  app.CreatePluginList();
  app.AddDocTemplate(new CSongDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSongDocument), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CTrackParamPane)));
  app.StartEngine();
  return true;
}

}  // namespace zep::bench
