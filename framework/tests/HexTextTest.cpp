// Typed hexadecimal text to bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/doc/HexText.h"

namespace {

std::string Bytes(const CString& s) { return std::string(static_cast<LPCTSTR>(s), s.GetLength()); }

TEST(HexText, DigitsPairUpAndLoneDigitsStandAlone) {
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"43 10 4C 00 00 7E", std::string("\x43\x10\x4C\x00\x00\x7E", 6)},
      {"4c7e", "\x4C\x7E"},                        // lower case, no spaces
      {"1 2 F", "\x01\x02\x0F"},                   // lone digits before a space and at the end
      {"123", "\x12\x03"},
      {"4G3", "\x43"},                             // a foreign character is passed over
      {"  7  ", "\x07"},                           // runs of spaces make nothing more
      {"F0 43 F7", "\xF0\x43\xF7"},                // F0 and F7 are bytes like any other
      {"", ""},
      {"xyz", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Bytes(HexTextToBytes(c.text)), c.bytes) << c.text;
  EXPECT_EQ(HexTextToBytes(nullptr).GetLength(), 0);
}

TEST(HexText, ASystemExclusiveMessageEndsWithOneF7AndHasNoF0) {
  const struct {
    const char* text;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"43 10 4c 00 00 7e 00", {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
      {"12 3 45", {0x12, 0x03, 0x45, 0xF7}},  // blanks separate bytes, they are not dropped first
      {"41 F7 ", {0x41, 0xF7}},               // an F7 before trailing blanks is the end already
      {"f0 41 f7", {0x41, 0xF7}},             // the typed status byte is not sent twice
      {"7", {0x07, 0xF7}},
      {"4-1G", {0x41, 0xF7}},
      {"", {}},
      {"zz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SysExTextToBytes(c.text), c.bytes) << c.text;
}

}  // namespace
