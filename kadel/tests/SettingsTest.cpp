/*
 * Runs the getters and setters of CKadelProc5Settings against a real ini file in a scratch data
 * folder. The fixture makes a temporary directory for each test and names it in XDG_DATA_HOME,
 * from which the settings derive their path, then removes both. A test therefore starts without
 * stored values and must not call the settings before SetUp has run. One test reads a folder with
 * nothing stored; the other writes, reads back and then looks at the file's text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "kadel/shell/KadelProc5Settings.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so this has to be a writable array and not a pointer to
    // a literal.
    char dir[] = "/tmp/kadelsettingsXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    setenv("XDG_DATA_HOME", dir, 1);
  }
  void TearDown() override {
    std::system(("rm -rf '" + m_dir + "'").c_str());
    unsetenv("XDG_DATA_HOME");
  }
  std::string m_dir;
};

using Reader = void (*)(int*);

TEST_F(SettingsTest, FreshAccountGetsFoldersAndDefaults) {
  // Nothing has touched the settings before this call, so the folders that stat finds below were
  // made while asking for the path.
  const CString path = CKadelProc5Settings::GetIniFilePath();
  EXPECT_EQ(path.str(), m_dir + "/VELTRA/MERLUNE Common/KADEL/KadelProc5.ini");
  struct stat st {};
  EXPECT_EQ(stat((m_dir + "/VELTRA/MERLUNE Common/KADEL").c_str(), &st), 0);
  const Reader readers[] = {CKadelProc5Settings::GetReNumberWrkEvnt,        CKadelProc5Settings::GetMergeWrkBlk,
                            CKadelProc5Settings::GetConvertVoiceInfo,       CKadelProc5Settings::GetCombinateProcPanel,
                            CKadelProc5Settings::GetDefaultVelocity,        CKadelProc5Settings::GetVelocityLimit,
                            CKadelProc5Settings::GetVelocity,               CKadelProc5Settings::GetInitialSeparateProcess,
                            CKadelProc5Settings::GetBlockEventSelectionPriority};
  // In the order of the readers above: GetVelocity, at index 6, gives 10. The two arrays and the
  // loop bound 9 must change together.
  const int defaults[] = {0, 1, 1, 0, 1, 0, 10, 1, 0};
  for (int i = 0; i < 9; ++i) {
    // -99 is none of the defaults, so a reader that leaves its argument alone is noticed.
    int v = -99;
    readers[i](&v);
    EXPECT_EQ(v, defaults[i]) << i;
  }
  // Starts non-empty to show that a missing path overwrites the text with an empty one.
  CString text("kept");
  CKadelProc5Settings::GetLoadPath(&text);
  EXPECT_EQ(text, "");
  CKadelProc5Settings::GetLoadPath(nullptr);
  EXPECT_EQ(CKadelProc5Settings::MakeFolderPath((m_dir + "/VELTRA").c_str()), 0);  // all there
}

TEST_F(SettingsTest, WrittenValuesReadBack) {
  using Writer = void (*)(int);
  struct Case {
    Writer write;
    Reader read;
    // Used just to label a failed expectation; the functions are not given it.
    const char* key;
  } cases[] = {
      {CKadelProc5Settings::SetConvertVoiceInfo, CKadelProc5Settings::GetConvertVoiceInfo, "Convert Voice-Information"},
      {CKadelProc5Settings::SetCombinateProcPanel, CKadelProc5Settings::GetCombinateProcPanel, "Combinate Process & Panel"},
      {CKadelProc5Settings::SetDefaultVelocity, CKadelProc5Settings::GetDefaultVelocity, "Default Velocity"},
      {CKadelProc5Settings::SetVelocityLimit, CKadelProc5Settings::GetVelocityLimit, "Velocity Limit"},
      {CKadelProc5Settings::SetVelocity, CKadelProc5Settings::GetVelocity, "Velocity"},
      {CKadelProc5Settings::SetInitialSeparateProcess, CKadelProc5Settings::GetInitialSeparateProcess,
       "Initial Separate-Process"},
      {CKadelProc5Settings::SetBlockEventSelectionPriority, CKadelProc5Settings::GetBlockEventSelectionPriority,
       "Block-Event Selection Priority"},
  };
  int value = 40;
  for (const auto& c : cases) {
    c.write(value);
    int v = 0;
    c.read(&v);
    EXPECT_EQ(v, value) << c.key;
    ++value;
  }
  std::ifstream in(CKadelProc5Settings::GetIniFilePath().str());
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("[Phrasewise]"), std::string::npos);
  // Values count up from 40 in table order, so Velocity, the fifth row, holds 44. "Default
  // Velocity=42" contains "Velocity=" too, which is why the number is part of the search.
  EXPECT_NE(all.find("Velocity=44"), std::string::npos) << all;
  // A long text is cut to 260 bytes.
  std::ofstream(CKadelProc5Settings::GetIniFilePath().str(), std::ios::app)
      << "Load Rul Path=" << std::string(300, 'r') << "\n";
  // The temporary stream above is closed at the end of its statement, so the appended line is on
  // disk before the getter reads it.
  CString rul;
  CKadelProc5Settings::GetLoadRulPath(&rul);
  EXPECT_EQ(rul.GetLength(), 260);
}

}  // namespace
