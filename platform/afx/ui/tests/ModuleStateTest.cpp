// Module states: a loaded module's application object is its own (named by its file when it
// has no name), and its exports and the messages to its windows see its application and its
// resources first, while the program outside them keeps its own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ModuleState.h"

namespace {

// Checks which application object and which string resources are current as control passes between
// the program and a shared module. The fixture loads the module afresh for each of its tests and
// reaches it only through function pointers looked up by name. Those tests compare what the module
// reports from inside with what AfxGetApp and string 7001 give outside. The later tests need no
// module: they switch states by hand, then replace the application held in the program's state.
CWinApp theApp("ZepModuleStateTest");

// Reads string 7001 through whatever state is current; the tests expect "program" from it whenever
// no module state is switched in.
std::string Loaded() {
  CString s;
  s.LoadString(7001);
  return static_cast<LPCTSTR>(s);
}

class ModuleState : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("ZEP_BIN_DIR");
    const std::string path = std::string(bin ? bin : ".") + "/ui_state_module.so";
    // RTLD_NOW resolves the module's undefined functions here, so a missing one fails at the
    // assertion below with dlerror's text instead of at a later call.
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    moduleApp = reinterpret_cast<CWinApp* (*)()>(dlsym(module, "ZepStateModuleApp"))();
    currentApp = reinterpret_cast<CWinApp* (*)(char*, int)>(dlsym(module, "ZepStateModuleCurrentApp"));
    makeWindow = reinterpret_cast<HWND (*)()>(dlsym(module, "ZepStateModuleMakeWindow"));
    seen = reinterpret_cast<CWinApp* (*)(char*, int)>(dlsym(module, "ZepStateModuleSeen"));
    destroyWindow = reinterpret_cast<void (*)()>(dlsym(module, "ZepStateModuleDestroyWindow"));
    ASSERT_TRUE(currentApp && makeWindow && seen && destroyWindow);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp has failed, so the handle may still be null.
    if (module) dlclose(module);
  }
  void* module = nullptr;
  CWinApp* moduleApp = nullptr;
  CWinApp* (*currentApp)(char*, int) = nullptr;
  HWND (*makeWindow)() = nullptr;
  CWinApp* (*seen)(char*, int) = nullptr;
  void (*destroyWindow)() = nullptr;
};

TEST_F(ModuleState, TheModulesApplicationIsItsOwn) {
  ASSERT_NE(moduleApp, nullptr);
  EXPECT_NE(moduleApp, &theApp);
  EXPECT_STREQ(moduleApp->m_pszAppName, "ui_state_module") << "named by its file, without folder and .so";
  EXPECT_EQ(AfxGetApp(), &theApp) << "loading a module leaves the program's application";
  EXPECT_STREQ(AfxGetAppName(), "ZepModuleStateTest");
  EXPECT_EQ(Loaded(), "program");
  EXPECT_FALSE(AfxGetAppModuleState()->m_bDLL);
}

TEST_F(ModuleState, AnExportRunsInTheModulesState) {
  char text[32] = {};
  EXPECT_EQ(currentApp(text, sizeof text), moduleApp);
  EXPECT_STREQ(text, "module") << "the module's own resources first, though the ids are shared";
  EXPECT_EQ(AfxGetApp(), &theApp) << "and the state is switched back after";
  EXPECT_EQ(AfxGetSwitchedModuleState(), nullptr);
  EXPECT_EQ(Loaded(), "program");
}

TEST_F(ModuleState, MessagesToTheModulesWindowsRunInItsState) {
  HWND probe = makeWindow();
  ASSERT_NE(probe, nullptr);
  // Sent from the program, outside any module state.
  EXPECT_EQ(::SendMessage(probe, WM_USER + 5, 0, 0), 1);
  char text[32] = {};
  EXPECT_EQ(seen(text, sizeof text), moduleApp);
  EXPECT_STREQ(text, "module");
  EXPECT_EQ(AfxGetApp(), &theApp);
  // The window goes while its module is still loaded; TearDown closes the module next.
  destroyWindow();
}

TEST(ModuleStateSwitch, NestsAndRestores) {
  AFX_MODULE_STATE* program = AfxGetAppModuleState();
  AFX_MODULE_STATE other;
  other.m_pCurrentWinApp = nullptr;
  {
    // The switch lasts until the enclosing block ends, so the braces decide when each state is
    // restored: other, program, other again, then none.
    AFX_MANAGE_STATE(&other);
    EXPECT_EQ(AfxGetModuleState(), &other);
    EXPECT_EQ(AfxGetApp(), &theApp) << "a state without an application falls back to the program's";
    {
      AFX_MANAGE_STATE(program);
      EXPECT_EQ(AfxGetModuleState(), program);
    }
    EXPECT_EQ(AfxGetModuleState(), &other);
  }
  EXPECT_EQ(AfxGetSwitchedModuleState(), nullptr);
  EXPECT_EQ(AfxGetModuleState(), program);
}

// Last: the program's application is replaced here.
TEST(ModuleStateSwitch, AnApplicationOutsideAnyModuleIsTheProgramsOwn) {
  {
    CWinApp local("Local");
    EXPECT_EQ(AfxGetApp(), &local) << "made on the stack by the program";
    EXPECT_EQ(AfxGetAppModuleState()->m_pCurrentWinApp, &local);
  }
  // Ending `local` empties the slot and does not bring theApp back, so a test run after this one
  // would find no program application.
  EXPECT_EQ(AfxGetAppModuleState()->m_pCurrentWinApp, nullptr) << "gone with it";
}

}  // namespace
