/*
 * Runs the private-profile calls against a real INI file in a temporary folder. SetUp writes the
 * same text before each test, so a test may change the file without touching the next one. Reads
 * go through get(), which returns as many bytes as the call reported, while text() shows the raw
 * file for checks on layout. The later tests write to the file, from one thread and then from
 * four, and read the results back through the same calls.
 */
#include "platform/win32/Profile.h"

#include "platform/win32/File.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The order of these lines matters: the listing test expects the keys in this order, and the write
// test looks for a new key between "Empty=" and ";Hidden=1".
const char kFixture[] =
    "; settings of the test\r\n"
    "[Settings]\r\n"
    "Name = \"Quoted Value\"  \r\n"
    "Single='one'\r\n"
    "Plain=  spaced value  \r\n"
    "Number=42\r\n"
    "Negative=-7\r\n"
    "Junk=12abc\r\n"
    "Empty=\r\n"
    ";Hidden=1\r\n"
    "\r\n"
    "[Second]\r\n"
    "a=1\r\n";

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs a writable string, which then holds the
    // real folder name.
    std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zepiniXXXXXX";
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    dir_ = base;
    file_ = dir_ + "\\test.ini";
    // The temporary stream closes at the end of the statement, so the text is on file before a
    // test reads it. Binary mode keeps the \r\n pairs as written.
    std::ofstream(zep::HostPath(file_.c_str()), std::ios::binary) << kFixture;
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }
  // The result is built from the returned count and not up to the first NUL, so lists with
  // embedded NULs come back whole. The '@' filling shows up in the result if the count runs past
  // what was written.
  std::string get(const char* section, const char* key, const char* def = "", DWORD size = 256) {
    std::vector<char> buf(size + 1, '@');
    DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, file_.c_str());
    returned_ = n;
    return std::string(buf.data(), n);
  }
  std::string text() {
    std::ifstream f(zep::HostPath(file_.c_str()), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string dir_, file_;
  DWORD returned_ = 0;
};

TEST_F(Profile, ReadsStrings) {
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    std::string expected;
  };
  // A key that is present but empty gives "" and not the default; only a missing or commented-out
  // key falls back to it. A null default reads as empty text.
  const Case cases[] = {
      {"Settings", "Name", "", 256, "Quoted Value"},
      {"settings", "NAME", "", 256, "Quoted Value"},  // names ignore case
      {"Settings", "Single", "", 256, "one"},
      {"Settings", "Plain", "", 256, "spaced value"},
      {"Settings", "Empty", "dflt", 256, ""},
      {"Settings", "Hidden", "dflt", 256, "dflt"},  // commented out
      {"Settings", "Missing", "dflt  ", 256, "dflt"},  // the default loses trailing blanks
      {"Settings", "Missing", nullptr, 256, ""},
      {"Nowhere", "Name", "d", 256, "d"},
      {"Settings", "Name", "", 5, "Quot"},  // cut to size - 1
      {"Settings", "Name", "", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(get(c.section, c.key, c.def, c.size), c.expected);
  }
  // A missing file acts like a missing key: the default "zz" is copied and the count 2 leaves out
  // its NUL.
  std::string noFile = dir_ + "/none.ini";
  char buf[8];
  EXPECT_EQ(GetPrivateProfileStringA("a", "b", "zz", buf, 8, noFile.c_str()), 2u);
  EXPECT_STREQ(buf, "zz");
}

TEST_F(Profile, ListsSectionsAndKeys) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs in the expected text. The count includes the NUL after
  // each name but not the one that closes the list: 8 + 1 + 6 + 1 = 16.
  EXPECT_EQ(get(nullptr, nullptr), "Settings\0Second\0"s);
  EXPECT_EQ(get("Settings", nullptr), "Name\0Single\0Plain\0Number\0Negative\0Junk\0Empty\0"s);
  EXPECT_EQ(get("Nowhere", nullptr), "");
  // A list that does not fit is cut, ends in two NULs and reports size - 2.
  char buf[12];
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, file_.c_str());
  EXPECT_EQ(n, 10u);
  EXPECT_EQ(std::string(buf, 12), "Settings\0S\0\0"s);
  // The section call gives whole "key=value" lines. Here n is 4, "a=1" and its NUL, so n + 1 takes
  // in the closing NUL too.
  n = GetPrivateProfileSectionA("Second", buf, sizeof buf, file_.c_str());
  EXPECT_EQ(std::string(buf, n + 1), "a=1\0\0"s);
  n = GetPrivateProfileSectionNamesA(buf, sizeof buf, file_.c_str());
  EXPECT_EQ(n, 10u);
}

TEST_F(Profile, ReadsIntegers) {
  struct Case {
    const char* key;
    INT def;
    UINT expected;
  };
  // The result is unsigned, so -7 comes back wrapped. Parsing stops at the first non-digit,
  // "12abc" giving 12. A key whose text has no number gives 0; the default is for missing keys.
  const Case cases[] = {{"Number", 0, 42}, {"Negative", 0, UINT(-7)}, {"Junk", 0, 12},
                        {"Empty", 5, 0},   {"Name", 5, 0},              {"Missing", 9, 9}};
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileIntA("Settings", c.key, c.def, file_.c_str()), c.expected) << c.key;
}

TEST_F(Profile, WritesKeepTheRestOfTheFile) {
  // The names differ in case from the file's, yet the existing line must be replaced.
  ASSERT_TRUE(WritePrivateProfileStringA("SETTINGS", "number", "43", file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Added", "new", file_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Third", "k", "v", file_.c_str()));
  EXPECT_EQ(get("Settings", "Number"), "43");
  EXPECT_EQ(get("Settings", "Added"), "new");
  EXPECT_EQ(get("Third", "k"), "v");
  std::string t = text();
  // rfind with position 0 tests whether the text starts with this prefix.
  EXPECT_EQ(t.rfind("; settings of the test\r\n[Settings]\r\n", 0), 0u);
  EXPECT_NE(t.find(";Hidden=1\r\n"), std::string::npos);
  EXPECT_NE(t.find("Empty=\r\nAdded=new\r\n;Hidden=1"), std::string::npos);  // after the section's last line
  EXPECT_NE(t.find("a=1\r\n\r\n[Third]\r\nk=v\r\n"), std::string::npos);

  // A null value deletes the key and, further down, a null key deletes the whole section. Deleting
  // a key that is not there still succeeds.
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Name", nullptr, file_.c_str()));
  EXPECT_EQ(get("Settings", "Name", "gone"), "gone");
  ASSERT_TRUE(WritePrivateProfileStringA("second", nullptr, nullptr, file_.c_str()));
  EXPECT_EQ(get("Second", "a", "gone"), "gone");
  EXPECT_EQ(text().find("[Second]"), std::string::npos);
  EXPECT_TRUE(WritePrivateProfileStringA("Settings", "NotThere", nullptr, file_.c_str()));

  using namespace std::string_literals;
  // The call replaces the section, so the earlier key k is gone. The literal's own NUL supplies
  // the second one that ends the list.
  ASSERT_TRUE(WritePrivateProfileSectionA("Third", "x=1\0y=2\0", file_.c_str()));
  EXPECT_EQ(get("Third", nullptr), "x\0y\0"s);

  // A new file in a new folder.
  std::string fresh = dir_ + "\\new\\fresh.ini";
  ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "V", fresh.c_str()));
  char buf[8];
  GetPrivateProfileStringA("s", "k", "", buf, sizeof buf, fresh.c_str());
  EXPECT_STREQ(buf, "V");
}

// Four threads add 50 keys each to one section of one file. A write based on a stale copy of the
// file would drop another thread's key.
TEST_F(Profile, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < 50; ++i)
        WritePrivateProfileStringA("Many", ("w" + std::to_string(w) + "k" + std::to_string(i)).c_str(),
                                   std::to_string(i).c_str(), file_.c_str());
    });
  for (auto& t : writers) t.join();
  // The default -1 becomes the largest UINT, which no expected value 0 to 49 equals, so a lost key
  // fails here.
  for (int w = 0; w < 4; ++w)
    for (int i = 0; i < 50; ++i)
      ASSERT_EQ(GetPrivateProfileIntA("Many", ("w" + std::to_string(w) + "k" + std::to_string(i)).c_str(), -1,
                                      file_.c_str()), UINT(i));
}

}  // namespace
