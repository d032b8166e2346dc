// The staff window's shortcut keys in Staff2.stg: the defaults, the file written only on an
// accepted assignment and beside the temporary file first, an older file's missing commands,
// a damaged file and the folder beside the module.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/ui/KeyAssign.h"
#include "framework/ui/KeyAssignDlg.h"
#include "platform/com/storage/Storage.h"
#include "plugins/staff/tests/StaffPageHosted.h"

namespace zep::staff::test {
namespace {

constexpr DWORD kCtrl = 0x08, kVirtKey = 0x01;
DWORD Key(char key, DWORD flags = 0) { return kVirtKey | flags | (static_cast<DWORD>(key) << 16); }

using StaffKeys = StaffPageHosted;

TEST_F(StaffKeys, WithoutAFileTheDefaultsServeAndNothingIsWritten) {
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  const std::pair<UINT, const char*> defaults[] = {{57609, "Ctrl+P"}, {33045, ""},      {40200, "Up"},      {40234, "Tab"},
                                                   {40233, "Shift+Tab"}, {40280, "F11"}, {40190, "Alt+Right"}, {57643, "Ctrl+Z"}};
  for (const auto& [command, text] : defaults) EXPECT_EQ(KeyText(frame, command), text) << command;
  // Every command the table offers is listed, keys or none.
  for (UINT command : {40204u, 40310u, 40442u, 40302u, 33095u}) EXPECT_NE(KeyText(frame, command), "(not listed)") << command;
  CloseStaff();
  EXPECT_FALSE(std::filesystem::exists(KeyFile())) << "written only when the user accepts keys";
}

TEST_F(StaffKeys, AnAcceptedKeyIsSavedAndComesBack) {
  HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(m_assignKeyFn(frame, 40310, Key('M', kCtrl)), 1);
  EXPECT_EQ(KeyText(frame, 40310), "Ctrl+M");
  EXPECT_TRUE(std::filesystem::exists(KeyFile()));
  for (const auto& entry : std::filesystem::directory_iterator(KeyFile().parent_path()))
    EXPECT_EQ(entry.path().filename(), kKeyFileName) << "no temporary file stays";
  CloseStaff();
  frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(KeyText(frame, 40310), "Ctrl+M");
  EXPECT_EQ(KeyText(frame, 57609), "Ctrl+P");
}

// A save that cannot be written leaves the file as it was: its keys come back, none is lost.
TEST_F(StaffKeys, AFailedSaveKeepsTheKeysOfTheFile) {
  HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(m_assignKeyFn(frame, 40310, Key('M', kCtrl)), 1);
  const std::filesystem::path blocker = KeyFile().string() + ".new";
  ASSERT_TRUE(std::filesystem::create_directory(blocker));
  EXPECT_EQ(m_assignKeyFn(frame, 40310, Key('N', kCtrl)), 0) << "the failure is told";
  CloseStaff();
  std::filesystem::remove(blocker);
  frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(KeyText(frame, 40310), "Ctrl+M");
  EXPECT_EQ(KeyText(frame, 40200), "Up") << "the other keys stay";
}

// A file of an older version lists one command: it keeps its key, and the others are added
// without keys.
TEST_F(StaffKeys, AnOlderFileGainsTheMissingCommandsWithoutKeys) {
  std::filesystem::create_directories(KeyFile().parent_path());
  {
    CKeyAssign old;
    auto* group = new CKeyCommandGroup("Edit");
    group->m_commands.Add(new CKeyCommand(Key('K'), 40200, "Cursor Up"));
    old.m_groups.AddTail(group);
    ASSERT_TRUE(SaveKeyTableFile(old, KeyFile().c_str()));
  }
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(KeyText(frame, 40200), "K");
  EXPECT_EQ(KeyText(frame, 40201), "") << "listed, without its default key";
  EXPECT_EQ(KeyText(frame, 57609), "");
}

TEST_F(StaffKeys, ADamagedFileKeepsWhatWasReadElseTheDefaults) {
  std::filesystem::create_directories(KeyFile().parent_path());
  // Not a compound file at all: the defaults.
  std::ofstream(KeyFile()) << "not a key file";
  HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(KeyText(frame, 57609), "Ctrl+P");
  CloseStaff();
  // Two groups, the second's stream damaged: the first group's keys stay, no defaults come in.
  {
    CKeyAssign old;
    for (const char* name : {"Edit", "View"}) {
      auto* group = new CKeyCommandGroup(name);
      group->m_commands.Add(new CKeyCommand(Key(name[0] == 'E' ? 'K' : 'J'), name[0] == 'E' ? 40200 : 40201, name));
      old.m_groups.AddTail(group);
    }
    ASSERT_TRUE(SaveKeyTableFile(old, KeyFile().c_str()));
    IStorage* root = nullptr;
    IStorage* accel = nullptr;
    IStream* stream = nullptr;
    const std::u16string path = KeyFile().u16string();
    ASSERT_EQ(StgOpenStorage(reinterpret_cast<const OLECHAR*>(path.c_str()), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
    ASSERT_EQ(root->OpenStorage(reinterpret_cast<const OLECHAR*>(u"Accel"), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &accel), S_OK);
    ASSERT_EQ(accel->CreateStream(reinterpret_cast<const OLECHAR*>(u"1"), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
    const char junk[] = {1, 2};
    stream->Write(junk, sizeof junk, nullptr);
    stream->Release();
    accel->Release();
    root->Commit(0);
    root->Release();
  }
  frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(KeyText(frame, 40200), "K");
  EXPECT_EQ(KeyText(frame, 40201), "");
  EXPECT_EQ(KeyText(frame, 57609), "");
}

// Where the settings folder cannot be made, the file goes beside the module.
TEST_F(StaffKeys, WithoutASettingsFolderTheFileLiesBesideTheModule) {
  const std::filesystem::path blocker = m_data / "file";
  std::ofstream(blocker) << "x";
  ::setenv("XDG_DATA_HOME", blocker.c_str(), 1);
  const std::filesystem::path beside = std::filesystem::path(StaffPath()).parent_path() / kKeyFileName;
  std::filesystem::remove(beside);
  const HWND frame = OpenStaff();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(m_assignKeyFn(frame, 40310, Key('M', kCtrl)), 1);
  EXPECT_TRUE(std::filesystem::exists(beside));
  std::filesystem::remove(beside);
}

}  // namespace
}  // namespace zep::staff::test
