// The program's first start: every key of its default key table reaches the stored assignment,
// so that a command the keyboard reaches today keeps its key, the tool keys among them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "main/appstate/SystemStore.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/Resource.h"

namespace {
using zep::shell::test::App;

class DefaultKeysTest : public zep::shell::test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_store = App().SetSystemStore(std::make_unique<CSystemStore>(Path("system2.stg")));
  }
  void TearDown() override {
    ShellTest::TearDown();
    App().SetSystemStore(std::move(m_store));
  }
  std::unique_ptr<CSystemStore> m_store;
};

TEST_F(DefaultKeysTest, EveryDefaultKeyIsInTheFirstAssignment) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->BuildCommandList(nullptr, TRUE);
  std::map<UINT, WORD> stored;
  for (const KeyCommandGroup& g : App().GetSystemStore()->m_keyGroups)
    for (const KeyCommand& c : g.commands) stored[c.command] = c.key;
  HACCEL table = LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
  ASSERT_NE(table, nullptr);
  std::vector<ACCEL> keys(static_cast<size_t>(CopyAcceleratorTable(table, nullptr, 0)));
  CopyAcceleratorTable(table, keys.data(), static_cast<int>(keys.size()));
  DestroyAcceleratorTable(table);
  ASSERT_FALSE(keys.empty());
  // A command with two default keys keeps one of them.
  std::map<UINT, std::set<WORD>> defaults;
  for (const ACCEL& a : keys) defaults[a.cmd].insert(a.key);
  for (const auto& [command, wanted] : defaults) {
    SCOPED_TRACE(command);
    const auto it = stored.find(command);
    ASSERT_NE(it, stored.end()) << "the command is not offered";
    EXPECT_TRUE(wanted.count(it->second)) << "stored key " << it->second;
  }
}

}  // namespace
