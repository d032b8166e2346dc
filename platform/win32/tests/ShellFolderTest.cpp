// The local application-data folder: where it lies, whether it is made, and the folder maker.
#include "platform/win32/ShellFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

// stat follows symbolic links, so a link to a folder counts as one. A path that does not exist
// gives false.
bool isFolder(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The tests change XDG_DATA_HOME and HOME, which belong to the whole process, so both are saved
// before each test and put back after it.
class ShellFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zepshfXXXXXX";
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    m_dir = base;
    saveEnv("XDG_DATA_HOME", m_xdg);
    saveEnv("HOME", m_home);
  }
  void TearDown() override {
    restoreEnv("XDG_DATA_HOME", m_xdg);
    restoreEnv("HOME", m_home);
    ASSERT_EQ(std::system(("rm -rf '" + m_dir + "'").c_str()), 0);
  }
  // The flag tells a variable that was unset from one that was set to empty text. The value is
  // copied because a later setenv may invalidate the pointer from getenv.
  static void saveEnv(const char* name, std::pair<bool, std::string>& slot) {
    const char* v = std::getenv(name);
    slot = {v != nullptr, v ? v : ""};
  }
  static void restoreEnv(const char* name, const std::pair<bool, std::string>& slot) {
    if (slot.first)
      setenv(name, slot.second.c_str(), 1);
    else
      unsetenv(name);
  }
  std::string m_dir;
  std::pair<bool, std::string> m_xdg, m_home;
};

struct FolderRow {
  const char* name;
  const char* xdg;   // relative to the test folder; null: unset; "rel": a relative value
  const char* home;  // relative to the test folder
  int csidl;
  HRESULT result;
  const char* expected;  // relative to the test folder, when S_OK
};

TEST_F(ShellFolder, LocalApplicationDataFollowsTheDataHomeAndIsMadeOnlyWhenAsked) {
  // The rows share one test folder and run in order, so a row that expects a folder to be missing
  // needs a name that no earlier row creates.
  const FolderRow rows[] = {
      {"data home made level by level", "a/b/c", "h", CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, S_OK, "a/b/c"},
      {"missing data home without the create flag", "x/y", "h", CSIDL_LOCAL_APPDATA, E_FAIL, nullptr},
      {"home's share folder without a data home", nullptr, "home", CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, S_OK,
       "home/.local/share"},
      {"a relative data home counts as none", "rel", "home2", CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, S_OK,
       "home2/.local/share"},
      {"trailing separators are dropped", "t//", "h", CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, S_OK, "t"},
      {"another folder is unknown", "a", "h", 0x0005, E_INVALIDARG, nullptr},
  };
  for (const FolderRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.xdg)
      unsetenv("XDG_DATA_HOME");
    else if (std::string(row.xdg) == "rel")
      setenv("XDG_DATA_HOME", "relative/share", 1);
    else
      setenv("XDG_DATA_HOME", (m_dir + "/" + row.xdg).c_str(), 1);
    // HOME is set in every row, so the rows with a usable data home also show that it wins over
    // HOME.
    setenv("HOME", (m_dir + "/" + row.home).c_str(), 1);
    // The starting text makes it visible that a failed lookup empties the buffer.
    char path[MAX_PATH] = "untouched";
    EXPECT_EQ(SHGetFolderPath(nullptr, row.csidl, nullptr, 0, path), row.result);
    if (row.result == S_OK) {
      EXPECT_EQ(std::string(path), m_dir + "/" + row.expected);
      EXPECT_TRUE(isFolder(path));
    } else if (row.result == E_FAIL) {
      EXPECT_STREQ(path, "");
      // A row that expects E_FAIL must have a data home, since its xdg is used here without a null
      // check.
      EXPECT_FALSE(isFolder(m_dir + "/" + row.xdg));
    }
  }
  EXPECT_EQ(SHGetFolderPath(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST_F(ShellFolder, ADataHomeTooLongForThePathBufferFails) {
  // The slash and MAX_PATH letters are already one character more than the buffer holds, even
  // before the NUL.
  setenv("XDG_DATA_HOME", ("/" + std::string(MAX_PATH, 'd')).c_str(), 1);
  char path[MAX_PATH] = "untouched";
  EXPECT_EQ(SHGetFolderPath(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), E_FAIL);
  EXPECT_STREQ(path, "");
}

TEST_F(ShellFolder, FolderLevelsAreMadeFromEitherSeparatorAndAFileInTheWayFails) {
  // Backslashes separate levels here just as slashes do, and a space stays part of the name.
  EXPECT_TRUE(zep::CreateFolderLevels((m_dir + "\\VELTRA\\Common Folder\\Sub").c_str()));
  EXPECT_TRUE(isFolder(m_dir + "/VELTRA/Common Folder/Sub"));
  EXPECT_TRUE(zep::CreateFolderLevels((m_dir + "/VELTRA/Common Folder/Sub/").c_str()));  // already there
  ASSERT_EQ(std::system(("touch '" + m_dir + "/file'").c_str()), 0);
  // "file" is a plain file, so no folder can be made below it.
  EXPECT_FALSE(zep::CreateFolderLevels((m_dir + "/file/below").c_str()));
  EXPECT_FALSE(zep::CreateFolderLevels(nullptr));
}

}  // namespace
