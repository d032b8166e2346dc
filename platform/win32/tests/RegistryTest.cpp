/*
 * Checks the registry calls against the text files that hold the user and machine hives. Each test
 * starts with both files removed, builds keys through the API, and then reads them back through
 * the API, from the file's text, or both. Some tests write the user hive's text by hand to see how
 * it is parsed. The last groups start helper processes that write to the same user hive, and check
 * that no change is lost, that a write batch reaches the file in one piece, and that a killed
 * writer leaves a whole file behind.
 */
#include "platform/win32/RegistryBatch.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/tests/Spawn.h"
#include "testing/ToolCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string hiveFile(const char* which) {
  return std::string(zep::RegistryUserFolder()) + "/" + which;
}

// A file that cannot be opened reads as empty text, so a missing hive and an empty one look the
// same to the callers.
std::string readText(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The result is ignored because the file need not exist. When several tests run in one
    // process, the registry code must notice that the file has gone and not answer from what it
    // read earlier.
    std::remove(hiveFile("user.reg").c_str());
    std::remove((std::string(zep::RegistryMachineFolder()) + "/machine.reg").c_str());
  }
  // Makes the missing parent keys as well, so a test can name a deep path in an empty hive. The
  // caller closes the handle; on failure the test is marked failed but goes on with whatever k
  // holds.
  HKEY create(HKEY root, const char* path) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    return k;
  }
  // Any error gives "<missing>", not just an absent value, so tests that care about the error code
  // call the API themselves.
  std::string readString(HKEY key, const char* name) {
    char buf[256];
    DWORD size = sizeof buf, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != ERROR_SUCCESS) return "<missing>";
    // The reported size counts the NUL, which is taken off here. The test for zero keeps size - 1
    // from wrapping around to a huge length.
    return std::string(buf, size ? size - 1 : 0);
  }
  // Stores the closing NUL with the text, so "1" takes two bytes.
  void setString(HKEY key, const char* name, const char* value) {
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(strlen(value) + 1)),
              ERROR_SUCCESS);
  }
};

// ---- keys ----

TEST_F(Registry, KeysAreCaseInsensitiveAndKeepTheirCase) {
  DWORD disposition = 0;
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\MixedCase", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(k);
  // The same path in another case must open the first key and not make a second one, and the key
  // keeps the spelling it was created with.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\zep\\mixedcase", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(k);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\ZEP", 0, KEY_READ, &k), ERROR_SUCCESS);
  char name[64];
  DWORD chars = sizeof name;
  ASSERT_EQ(RegEnumKeyExA(k, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "MixedCase");
  // chars goes in as the buffer's capacity, 64, and comes out as the name's length without its
  // NUL.
  EXPECT_EQ(chars, 9u);
  RegCloseKey(k);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\Missing", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  // This handle is neither a predefined root nor one that a call returned.
  EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(0x1234), "x", 0, KEY_READ, &k), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, SubkeysEnumerateSortedAndValuesInCreationOrder) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Zep\\Order");
  // The names are created out of order so that sorting shows. The value names are in neither
  // rising nor falling luck of the alphabet's order by file rules, but simply expected back as
  // they were set.
  for (const char* n : {"delta", "Alpha", "charlie", "Bravo"}) RegCloseKey(create(k, n));
  for (const char* n : {"zulu", "Yankee", "x-ray"}) setString(k, n, n);
  // Every name an enumeration gives, index by index until ERROR_NO_MORE_ITEMS.
  auto names = [&](auto enumerate) {
    std::vector<std::string> out;
    char name[64];
    for (DWORD i = 0;; ++i) {
      // Set again on each pass, because the call replaces the capacity with the length of the name
      // it found.
      DWORD chars = sizeof name;
      LSTATUS rc = enumerate(i, name, &chars);
      if (rc != ERROR_SUCCESS) {
        EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
        return out;
      }
      out.push_back(name);
    }
  };
  EXPECT_EQ(names([&](DWORD i, char* n, DWORD* c) { return RegEnumKeyExA(k, i, n, c, nullptr, nullptr, nullptr, nullptr); }),
            (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta"}));
  EXPECT_EQ(names([&](DWORD i, char* n, DWORD* c) { return RegEnumValueA(k, i, n, c, nullptr, nullptr, nullptr, nullptr); }),
            (std::vector<std::string>{"zulu", "Yankee", "x-ray"}));
  char name[64];
  DWORD subKeys = 0, count = 0, longestKey = 0, longestName = 0, longestData = 0;
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, &longestKey, nullptr, &count, &longestName,
                             &longestData, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 4u);
  EXPECT_EQ(count, 3u);
  // "charlie" has 7 characters and "Yankee" has 6: name lengths leave out the NUL, while the data
  // length below is in bytes and includes it.
  EXPECT_EQ(longestKey, 7u);
  EXPECT_EQ(longestName, 6u);
  EXPECT_EQ(longestData, 7u);  // "Yankee" and its NUL
  // "Alpha" needs six characters with its NUL, so three are too few.
  DWORD small = 3;
  EXPECT_EQ(RegEnumKeyExA(k, 0, name, &small, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  RegCloseKey(k);
}

// The handle k stays open while its own key is deleted, to see what later calls on it report.
TEST_F(Registry, DeletingKeysAndValues) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Zep\\Doomed");
  RegCloseKey(create(k, "Child"));
  setString(k, "v", "1");
  EXPECT_EQ(RegDeleteValueA(k, "V"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(k, "v"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Zep\\Doomed"), ERROR_ACCESS_DENIED);  // has a subkey
  // Only once the child is gone can the parent be deleted. A second delete of the same child
  // reports that it was not found.
  EXPECT_EQ(RegDeleteKeyA(k, "child"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(k, "child"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Zep\\Doomed"), ERROR_SUCCESS);
  DWORD size = 4;
  BYTE buf[4];
  // The handle outlives its key: reading and writing through it fail with ERROR_KEY_DELETED, but
  // it still has to be closed.
  EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, buf, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExA(k, "v", 0, REG_BINARY, buf, 1), ERROR_KEY_DELETED);
  RegCloseKey(k);

  // One call makes all the levels down to C. RegDeleteTreeA then removes Tree with everything
  // below it, where RegDeleteKeyA refuses a key with subkeys.
  HKEY tree = create(HKEY_CURRENT_USER, "Software\\Zep\\Tree\\A\\B\\C");
  RegCloseKey(tree);
  EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Zep\\Tree"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\Tree", 0, KEY_READ, &tree), ERROR_FILE_NOT_FOUND);
}

// ---- values ----

TEST_F(Registry, ValuesOfEveryTypeSurviveTheFile) {
  struct Case {
    const char* name;
    DWORD type;
    std::string data;  // bytes as given to the A form
  };
  // Building a std::string from a plain literal stops at the first NUL, so the closing NUL is
  // added by hand, and data with inner NULs is given with its length. The list takes 9 bytes:
  // "one" and "two" with a NUL each, 4 + 4, and one more to end it.
  const Case cases[] = {
      {"Text", REG_SZ, std::string("Hello \"quoted\" back\\slash") + '\0'},
      {"", REG_SZ, std::string("default value") + '\0'},
      {"Lines", REG_SZ, std::string("two\nlines") + '\0'},
      {"Path", REG_EXPAND_SZ, std::string("%HOME%\\x") + '\0'},
      {"Count", REG_DWORD, std::string("\x0a\x00\x00\x00", 4)},
      {"Blob", REG_BINARY, std::string("\x00\xff\x10\x80", 4)},
      {"Empty", REG_BINARY, std::string()},
      {"List", REG_MULTI_SZ, std::string("one\0two\0\0", 9)},
      {"Ansi", REG_SZ, std::string("caf\xe9 \x80", 6) + '\0'},
  };
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Zep\\Types");
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueExA(k, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()), DWORD(c.data.size())),
              ERROR_SUCCESS) << c.name;
  RegCloseKey(k);
  std::string text = readText(hiveFile("user.reg"));
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Zep\\Types]"), std::string::npos);
  // The bytes 0a 00 00 00 are the little-endian form of 10, and the file shows the number with its
  // highest digit first.
  EXPECT_NE(text.find("\"Count\"=dword:0000000a"), std::string::npos);
  // The value with the empty name is written as @ without quotes.
  EXPECT_NE(text.find("@=\"default value\""), std::string::npos);
  EXPECT_NE(text.find("\"Text\"=\"Hello \\\"quoted\\\" back\\\\slash\""), std::string::npos);
  EXPECT_NE(text.find("\"Blob\"=hex:00,ff,10,80"), std::string::npos);
  EXPECT_NE(text.find("\"Ansi\"=\"caf\xc3\xa9 \xe2\x82\xac\""), std::string::npos);  // UTF-8 in the file

  // Rewrite the file by hand (as another program would): everything is read back from it.
  std::string copy = text;
  { std::ofstream(hiveFile("user.reg")) << copy << "\n"; }
  // The file has just been replaced from outside the API, so this open has to work from the new
  // text.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\Types", 0, KEY_READ, &k), ERROR_SUCCESS);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char buf[64];
    DWORD type = 0, size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    // Type, size and bytes must match exactly, including the closing NULs, and a size of 0 for
    // "Empty".
    EXPECT_EQ(std::string(buf, size), c.data);
  }
  // The W form sees the strings as UTF-16.
  char16_t wbuf[32];
  DWORD size = sizeof wbuf;
  ASSERT_EQ(RegQueryValueExW(k, u"ansi", nullptr, nullptr, reinterpret_cast<BYTE*>(wbuf), &size), ERROR_SUCCESS);
  // The size is in bytes, so it is halved to get UTF-16 units: six characters and the NUL make 7
  // units, or 14 bytes. The explicit 7 keeps that NUL in the expected string.
  EXPECT_EQ(std::u16string(wbuf, size / 2), std::u16string(u"caf\u00e9 \u20ac\0", 7));
  RegCloseKey(k);
}

// The stored text "abcdef" takes 7 bytes with its NUL, and that is the size reported in every row,
// whatever the caller offered.
TEST_F(Registry, QuerySizeRules) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Zep\\Sizes");
  setString(k, "Name", "abcdef");
  struct Case {
    const char* name;
    bool withBuffer;
    DWORD given;
    LSTATUS rc;
    DWORD sizeAfter;
  };
  const Case cases[] = {
      {"size query", false, 0, ERROR_SUCCESS, 7},
      {"too small", true, 6, ERROR_MORE_DATA, 7},
      {"exact", true, 7, ERROR_SUCCESS, 7},
      {"larger", true, 100, ERROR_SUCCESS, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char buf[100] = {};
    DWORD size = c.given, type = 0;
    EXPECT_EQ(RegQueryValueExA(k, "NAME", nullptr, &type, c.withBuffer ? reinterpret_cast<BYTE*>(buf) : nullptr, &size), c.rc);
    EXPECT_EQ(size, c.sizeAfter);
    EXPECT_EQ(type, REG_SZ);
    if (c.rc == ERROR_SUCCESS && c.withBuffer) {
      EXPECT_STREQ(buf, "abcdef");
    }
  }
  // A string stored without its NUL reads back with one.
  EXPECT_EQ(RegSetValueExA(k, "NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>("xyz"), 3), ERROR_SUCCESS);
  // readString takes one byte off the reported size. If the call had returned just the three
  // stored bytes, this would read "xy".
  EXPECT_EQ(readString(k, "NoNul"), "xyz");
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(k, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
}

TEST_F(Registry, DefaultValueThroughQueryValueAndSetValue) {
  // The call makes the missing keys on the path. The length passed is 0, yet the whole text is
  // stored, as the 12 bytes read back below show: 11 characters and the NUL.
  EXPECT_EQ(RegSetValueA(HKEY_CURRENT_USER, "Software\\Zep\\Default\\Sub", REG_SZ, "the default", 0), ERROR_SUCCESS);
  char buf[32];
  LONG size = sizeof buf;
  ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\Zep\\Default\\Sub", buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "the default");
  EXPECT_EQ(size, 12);
  // The previous call left 12 in size, so the buffer's capacity has to be set again.
  size = sizeof buf;
  // This key exists only because its subkey Sub was created.
  ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\Zep\\Default", buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "");  // a key without a default value reads as empty text
  EXPECT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Software\\Zep\\Nowhere", buf, &size), ERROR_FILE_NOT_FOUND);
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\Default\\Sub", 0, KEY_READ, &k), ERROR_SUCCESS);
  // A null name and an empty name both mean the key's default value.
  EXPECT_EQ(readString(k, nullptr), "the default");
  EXPECT_EQ(readString(k, ""), "the default");
  RegCloseKey(k);
}

// ---- classes root ----

TEST_F(Registry, ClassesRootMergesUserOverMachine) {
  const char* server = "Software\\Classes\\CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32";
  const char* other = "Software\\Classes\\CLSID\\{AAAAAAAA-2222-3333-4444-555555555555}\\InprocServer32";
  HKEY m = create(HKEY_LOCAL_MACHINE, server);
  setString(m, nullptr, "/machine/one.so");
  setString(m, "ThreadingModel", "Both");
  RegCloseKey(m);
  m = create(HKEY_LOCAL_MACHINE, other);
  setString(m, nullptr, "/machine/two.so");
  RegCloseKey(m);
  HKEY u = create(HKEY_CURRENT_USER, server);
  setString(u, nullptr, "/user/one.so");
  RegCloseKey(u);

  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", 0,
                          KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(readString(k, nullptr), "/user/one.so");
  RegCloseKey(k);
  // No user entry exists for this class, so the machine's value shows through; the path is also
  // matched without regard to case.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "clsid\\{aaaaaaaa-2222-3333-4444-555555555555}\\InprocServer32", 0,
                          KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(readString(k, nullptr), "/machine/two.so");
  RegCloseKey(k);

  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD subKeys = 0;
  RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(subKeys, 2u);  // the class in both hives is listed once
  RegCloseKey(k);

  // A new class created through the classes root lands in the machine hive.
  HKEY n = create(HKEY_CLASSES_ROOT, "CLSID\\{BBBBBBBB-2222-3333-4444-555555555555}");
  RegCloseKey(n);
  // Opening the key under HKEY_LOCAL_MACHINE proves which hive took it. The delete below goes
  // through the classes root and must remove the key from that same hive.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{BBBBBBBB-2222-3333-4444-555555555555}", 0,
                          KEY_READ, &n), ERROR_SUCCESS);
  RegCloseKey(n);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "CLSID\\{BBBBBBBB-2222-3333-4444-555555555555}"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{BBBBBBBB-2222-3333-4444-555555555555}", 0,
                          KEY_READ, &n), ERROR_FILE_NOT_FOUND);
}

// Among the sound entries are a line without an equals sign, a dword without digits, a hex value
// with a digit that is not hex, and a header without its closing bracket. Each is skipped without
// giving up the rest of the file.
TEST_F(Registry, DamagedLinesAreSkipped) {
  { std::ofstream(hiveFile("user.reg")) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Zep\\Damaged]\n"
                                           "\"Good\"=\"yes\"\ngarbage line\n\"Bad\"=dword\n\"Also\"=hex:0g\n"
                                           "\"Wrapped\"=hex:01,02,\\\n  03\n[broken\n\"Orphan\"=\"x\"\n"; }
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\Damaged", 0, KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(readString(k, "Good"), "yes");
  BYTE buf[8];
  DWORD size = sizeof buf;
  ASSERT_EQ(RegQueryValueExA(k, "Wrapped", nullptr, nullptr, buf, &size), ERROR_SUCCESS);
  // The backslash at the end of the line carries the value over to the next one, so 01,02 and 03
  // make three bytes.
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(buf[2], 3);
  // A broken header still ends the key before it. Otherwise "Orphan" would turn up as a value of
  // Damaged.
  EXPECT_EQ(readString(k, "Orphan"), "<missing>");
  RegCloseKey(k);
}

TEST_F(Registry, KeyNamesWithNulAreSkipped) {
  // The NULs are joined on as characters, since a literal alone would end at the first one. One
  // key name has the NUL in the middle and the other at its start.
  const std::string text = std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Zep\\Good]\n\"v\"=\"1\"\n"
                                       "[HKEY_CURRENT_USER\\Software\\Zep\\Cut") + '\0' + "Name]\n\"v\"=\"2\"\n" +
                           "[HKEY_CURRENT_USER\\Software\\Zep\\" + '\0' + "Lead]\n\"v\"=\"3\"\n";
  { std::ofstream(hiveFile("user.reg"), std::ios::binary) << text; }
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zep", 0, KEY_READ, &k), ERROR_SUCCESS);
  std::vector<std::string> names;
  char name[64];
  for (DWORD i = 0;; ++i) {
    DWORD chars = sizeof name;
    if (RegEnumKeyExA(k, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // Built with the reported length, so a NUL inside a name would show up in the comparison. A
    // name cut at its NUL would appear as an extra "Cut" or empty entry.
    names.emplace_back(name, chars);
  }
  RegCloseKey(k);
  EXPECT_EQ(names, std::vector<std::string>{"Good"});
}

// ---- processes ----

TEST_F(Registry, ConcurrentWriterProcessesLoseNothing) {
  const int count = 300;
  zep::test::Child a({"regwrite", "a", std::to_string(count)});
  zep::test::Child b({"regwrite", "b", std::to_string(count)});
  ASSERT_TRUE(a.started() && b.started());
  // This process writes at the same time.
  HKEY mine = create(HKEY_CURRENT_USER, "Software\\Zep\\Mine");
  for (int i = 0; i < 100; ++i) {
    DWORD v = DWORD(i);
    ASSERT_EQ(RegSetValueExA(mine, ("m" + std::to_string(i)).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_SUCCESS);
  }
  RegCloseKey(mine);
  // Both helpers must have ended before the counts are taken, and an exit code of 0 means that
  // they reported no failure.
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);

  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\Concurrency", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD values = 0, subKeys = 0;
  RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  // Two writers with 300 values each make 600. The subkeys expected are one for every 50 values of
  // each writer: 2 * (300 / 50) = 12.
  EXPECT_EQ(values, DWORD(2 * count));
  EXPECT_EQ(subKeys, DWORD(2 * (count / 50)));
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < count; ++i) {
      // The start value lies outside 0 to 299, so a call that reports success without filling v is
      // caught.
      DWORD v = 0xFFFF, size = 4;
      ASSERT_EQ(RegQueryValueExA(k, (prefix + std::to_string(i)).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                ERROR_SUCCESS) << prefix << i;
      EXPECT_EQ(v, DWORD(i));
    }
  RegCloseKey(k);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\Mine", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(values, 100u);
  RegCloseKey(k);
}

// ---- write batches ----

// The DWORD values of the hive file's key Software\Zep\Batch as the file holds them.
std::map<std::string, std::string> batchValuesInFile() {
  std::map<std::string, std::string> values;
  const std::string text = readText(hiveFile("user.reg"));
  // The closing bracket is part of the search, so the header of a subkey such as Batch\Sub does
  // not match.
  const size_t key = text.find("[HKEY_CURRENT_USER\\Software\\Zep\\Batch]");
  if (key == std::string::npos) return values;
  std::istringstream lines(text.substr(key));
  std::string line;
  // Drops the header line itself; it starts with '[' and would end the loop below at once.
  std::getline(lines, line);
  static const std::regex value("\"(v[0-9]+)\"=dword:([0-9a-f]{8})");
  while (std::getline(lines, line) && !line.empty() && line[0] != '[') {
    std::smatch m;
    // The whole line must match, so a line cut short is not counted as a value.
    if (std::regex_match(line, m, value)) values[m[1]] = m[2];
  }
  return values;
}

TEST_F(Registry, AWriteBatchKeepsItsChangesInTheProcessUntilItsEnd) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Zep\\Batch");
  setString(k, "kept", "old");
  setString(k, "gone", "soon");
  // The file as it stands before the batch, for the comparison made while the batch is still open.
  const std::string before = readText(hiveFile("user.reg"));
  {
    zep::RegistryWriteBatch outer;
    {
      // Batches nest: the end of this inner one must not write anything, as the comparison with
      // the earlier text shows further down.
      zep::RegistryWriteBatch inner;
      setString(k, "kept", "new");
      for (int i = 0; i < 100; ++i) setString(k, ("n" + std::to_string(i)).c_str(), std::to_string(i).c_str());
      HKEY sub = create(k, "Sub");
      setString(sub, "deep", "yes");
      RegCloseKey(sub);
      EXPECT_EQ(RegDeleteValueA(k, "gone"), ERROR_SUCCESS);
    }
    // The process reads its own changes; the file is as it was until the outermost batch ends.
    EXPECT_EQ(readString(k, "kept"), "new");
    EXPECT_EQ(readString(k, "n99"), "99");
    EXPECT_EQ(readString(k, "gone"), "<missing>");
    HKEY sub = nullptr;
    EXPECT_EQ(RegOpenKeyExA(k, "Sub", 0, KEY_READ, &sub), ERROR_SUCCESS);
    EXPECT_EQ(readString(sub, "deep"), "yes");
    RegCloseKey(sub);
    EXPECT_EQ(readText(hiveFile("user.reg")), before);
  }
  // The outer batch has ended with its block, so the new values, the subkey and the deletion must
  // all be in the file now.
  const std::string after = readText(hiveFile("user.reg"));
  EXPECT_NE(after.find("\"kept\"=\"new\""), std::string::npos);
  for (int i = 0; i < 100; ++i)
    EXPECT_NE(after.find("\"n" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\""), std::string::npos) << i;
  EXPECT_NE(after.find("[HKEY_CURRENT_USER\\Software\\Zep\\Batch\\Sub]\n\"deep\"=\"yes\""), std::string::npos);
  EXPECT_EQ(after.find("\"gone\""), std::string::npos);
  RegCloseKey(k);
}

// The batch holds its changes back while another process changes the file. When it ends it must
// add its changes to the file as it is by then, not put back the file as it was at the start.
TEST_F(Registry, AWriteBatchKeepsWhatAnotherProcessWroteMeanwhile) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Zep\\Mine");
  {
    zep::RegistryWriteBatch batch;
    setString(k, "first", "1");
    zep::test::Child other({"regwrite", "a", "30"});
    ASSERT_TRUE(other.started());
    // Waiting inside the batch also shows that an open batch does not block another process's
    // writes; if it did, the two would wait for each other.
    EXPECT_EQ(other.wait(), 0);
    setString(k, "second", "2");
    // The other process's values are read beside the batch's own.
    HKEY theirs = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\Concurrency", 0, KEY_READ, &theirs), ERROR_SUCCESS);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(theirs, "a29", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 29u);
    RegCloseKey(theirs);
    EXPECT_EQ(readString(k, "first"), "1");
  }
  const std::string after = readText(hiveFile("user.reg"));
  // 0000001d is 29 in hex, the last of the helper's 30 values.
  for (const char* text : {"\"first\"=\"1\"", "\"second\"=\"2\"", "\"a0\"=dword:00000000", "\"a29\"=dword:0000001d"})
    EXPECT_NE(after.find(text), std::string::npos) << text;
  RegCloseKey(k);
}

// What the helper's batch of `count` values asked of the kernel, traced with strace: how often
// it replaced the hive, each replacement checked for its data synced before the rename and its
// folder after it.
int tracedReplacements(int count) {
  const std::string trace = hiveFile("trace.txt");
  // A sanitized build's leak check cannot run under a tracer: the traced helper goes without it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The trace is limited to the four calls that the loop below understands, and -f follows the
  // helper's threads and child processes as well. The added leak option comes after those already
  // set.
  const std::string command = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' strace -f -qq -o '" +
                              trace + "' -e trace=openat,fsync,close,rename '" + zep::test::helperPath() +
                              "' regbatch " + std::to_string(count);
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(trace);
  std::string line;
  const std::string hive = hiveFile("user.reg");
  const std::string folder = std::string(zep::RegistryUserFolder());
  // fsync and close show only a descriptor number, so the path is remembered from openat. Entries
  // are dropped at close because the system hands the same numbers out again.
  std::map<std::string, std::string> fdPath;  // open descriptors: their files
  std::set<std::string> synced;               // files synced so far
  int renames = 0, foldersSynced = 0;
  // A failed openat ends in "= -1" and does not match, as a digit must follow the equals sign. The
  // raw strings use the delimiter re because the patterns themselves contain a bracket followed by
  // a quote.
  static const std::regex opened(R"re(openat\([^"]*"([^"]+)".*\) = ([0-9]+))re"),
      fsynced(R"re(fsync\(([0-9]+)\) += 0)re"), closed(R"re(close\(([0-9]+)\))re"),
      renamed(R"re(rename\("([^"]+)", "([^"]+)"\) = 0)re");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, opened)) {
      fdPath[m[2]] = m[1];
    } else if (std::regex_search(line, m, fsynced)) {
      synced.insert(fdPath[m[1]]);
      // A folder sync counts only while a rename is still waiting for one. A sync before the
      // rename adds nothing, and two syncs after one rename count once.
      if (fdPath[m[1]] == folder && foldersSynced < renames) ++foldersSynced;
    } else if (std::regex_search(line, m, closed)) {
      fdPath.erase(m[1]);
    } else if (std::regex_search(line, m, renamed) && m[2] == hive) {
      ++renames;
      // m[1] is the file that takes the hive's place. Its data must already be synced, or a crash
      // after the rename could leave a hive with missing content.
      EXPECT_TRUE(synced.count(m[1])) << "renamed before its data was synced: " << line;
    }
  }
  EXPECT_EQ(foldersSynced, renames) << "the folder is synced after each rename";
  return renames;
}

TEST_F(Registry, ABatchIsOneReplacementSyncedToTheDiskBeforeAndAfterItsRename) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("strace"), "strace (scripts/packages/build.txt)");
  // The three runs build on the same hive: 200 new values cause one replacement, the same 200
  // cause none, and 201 differ by a single value and cause one again.
  EXPECT_EQ(tracedReplacements(200), 1) << "the hive is replaced once for the batch";
  EXPECT_EQ(batchValuesInFile().size(), 200u);
  // The same values again: the file holds them already and is left as it is.
  EXPECT_EQ(tracedReplacements(200), 0);
  EXPECT_EQ(tracedReplacements(201), 1);
  EXPECT_EQ(batchValuesInFile().size(), 201u);
}

TEST_F(Registry, AProcessKilledWhileItWritesLeavesTheOldHiveOrTheNew) {
  constexpr int kValues = 300;
  // The hive is kept between rounds, so each kill hits a file that an earlier round left. The
  // delay grows by 3 ms a round, from 0 to 33 ms, to catch the writer at different points of its
  // work.
  for (int round = 0; round < 12; ++round) {
    zep::test::Child writer({"regbatches", std::to_string(kValues)});
    ASSERT_TRUE(writer.started());
    // Waits at most 500 * 10 ms, about five seconds, for a first full hive. In later rounds the
    // file already holds its 300 values and the loop ends at once.
    for (int i = 0; i < 500 && batchValuesInFile().size() < kValues; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * round));
    writer.killHard();
    const auto values = batchValuesInFile();
    ASSERT_EQ(values.size(), size_t(kValues)) << "round " << round;
    // The values of one batch are expected to share one number. Two different numbers in the file
    // would mean that parts of an old and a new batch were mixed.
    std::set<std::string> generations;
    for (const auto& [name, generation] : values) generations.insert(generation);
    EXPECT_EQ(generations.size(), 1u) << "round " << round << ": a hive of one generation, not a mix";
  }
}

}  // namespace
