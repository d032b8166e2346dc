// Typed hexadecimal text to bytes.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
