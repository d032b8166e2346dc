// A library folder for the library-file expressions: a temporary folder reached as drive Q:,
// set as the library path, with the library cache attached; files are made from csvmidi text.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kadel/loader/KadelFileIO.h"
#include "kadel/shell/KadelCash.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/work/KadelWrkUtil.h"
#include "testing/ToolCheck.h"

namespace kadeltest {

class LibraryFolder : public ::testing::Test {
 public:
  // The file's events as the expressions read them.
  CKadelEvntList* Library(const char* name) {
    readers.emplace_back(std::make_unique<CKadelFileIO>());
    CKadelEvntList* events = nullptr;
    EXPECT_EQ(CKadelWrkUtil::LoadFileSmf(readers.back().get(), CKadelUtil::GetLibFullPath(name), &events), 0) << name;
    return events;
  }

 protected:
  void SetUp() override {
    ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("csvmidi"), "csvmidi (package midicsv)");
    char tmpl[] = "/tmp/kadel_lib_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    setenv("ZEP_DRIVE_Q", dir.c_str(), 1);
    lib = "Q:";
    CKadelUtil::SetLibPath(&lib);
    CKadelCash::Attach();
  }
  void TearDown() override {
    readers.clear();
    CKadelCash::Detach();
    CKadelUtil::SetLibPath(nullptr);
    unsetenv("ZEP_DRIVE_Q");
    if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
  }
  // A format 0 file at 480 ticks to the quarter from csvmidi track lines.
  void Make(const std::string& name, const std::string& body, int end) {
    const std::string csv = dir + "/" + name + ".csv";
    std::ofstream(csv) << "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n" << body << "1, " << end
                       << ", End_track\n0, 0, End_of_file\n";
    ASSERT_EQ(std::system(("csvmidi -z " + csv + " " + dir + "/" + name).c_str()), 0);
  }
  // csvmidi lines of notes (start, key, length) at velocity 90.
  static std::string Notes(std::initializer_list<std::tuple<int, int, int>> notes) {
    std::string out;
    for (auto [start, key, length] : notes)
      out += "1, " + std::to_string(start) + ", Note_on_c, 0, " + std::to_string(key) + ", 90\n1, " +
             std::to_string(start + length) + ", Note_off_c, 0, " + std::to_string(key) + ", 0\n";
    return out;
  }

  std::string dir;
  CString lib;
  std::vector<std::unique_ptr<CKadelFileIO>> readers;
};

}  // namespace kadeltest
