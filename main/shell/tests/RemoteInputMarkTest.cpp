// The remote surface's MIDI input marked on the engine core as its device opens: only in the
// surface mode, only for the input the remote set-up names, with the core's sync interface.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "main/shell/tests/ShellFixture.h"
#include "main/shell/tests/modules/MarkingCore.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/win32/Registry.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;

constexpr char kCoreKey[] = "Software\\Veltra\\Merlune\\Core";

class RemoteInputMarkTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string module = std::string(bin) + "/testmodules/markingcore.so";
    m_module = dlopen(module.c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    auto control = reinterpret_cast<MarkingCoreControlFn>(dlsym(m_module, "ZepMarkingCoreControl"));
    ASSERT_NE(control, nullptr);
    m_control = control();
    ASSERT_EQ(zep::com::RegisterServer(CLSID_MarkingCore, "Marking core", "Both", module.c_str()), S_OK);
    // The only core registered: the program takes it.
    RegDeleteTree(HKEY_LOCAL_MACHINE, kCoreKey);
    HKEY key = nullptr;
    const std::string sub = std::string(kCoreKey) + "\\" + zep::GuidToString(CLSID_MarkingCore);
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void TearDown() override {
    App().StopEngine();
    App().Profile().remoteMode = 0;
    RegDeleteTree(HKEY_LOCAL_MACHINE, kCoreKey);
    ShellTest::TearDown();
    if (m_module) dlclose(m_module);
  }
  void* m_module = nullptr;
  MarkingCoreControl* m_control = nullptr;
};

TEST_F(RemoteInputMarkTest, TheSurfacesInputIsMarkedWhenItsDeviceOpens) {
  const struct {
    const char* what;
    int mode;
    const char* input;  // "In Driver0" of the surface's set-up
    int marks, port;
  } cases[] = {
      {"the surface's input opens", 2, "Remote In 0", 1, 0},
      {"the generic remote mode", 1, "Remote In 0", 0, -1},
      {"no input named", 2, "", 0, -1},
      {"an input that is not opened", 2, "Remote In 1", 0, -1},  // a first start opens device 0 only
      {"an input the engine does not have", 2, "Elsewhere", 0, -1},
  };
  for (const auto& c : cases) {
    App().StopEngine();
    *m_control = MarkingCoreControl();
    App().Profile().remoteMode = c.mode;
    App().WriteProfileString("Remote\\K4D", "In Driver0", c.input);
    App().StartEngine();
    ASSERT_NE(App().GetEngineCore(), nullptr) << c.what;
    EXPECT_EQ(m_control->marks, c.marks) << c.what;
    EXPECT_EQ(m_control->port, c.port) << c.what;
    if (c.marks) {
      EXPECT_EQ(m_control->reserved, 0);
      EXPECT_EQ(m_control->value, 0);
    }
  }
}
}  // namespace
