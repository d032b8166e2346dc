/*
 * Checks conversion between bytes in a code page and UTF-16, through both the zep helpers and the
 * Win32-style calls. Tables of cases cover Windows-1252, code page 932 and UTF-8: valid text,
 * malformed bytes that must survive a round trip, and characters the target page lacks. Other
 * tests pin down the buffer size rules and the process-wide ANSI code page. That page is shared
 * state, so the test that changes it ends by setting 0, which selects the page from the
 * environment.
 */
#include "platform/win32/CodePage.h"

#include "platform/win32/Error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage, DecodesValidText) {
  struct Case {
    UINT cp;
    std::string bytes;
    std::u16string text;
  };
  // The cases cover one-byte, two-byte and half-width characters, plus a UTF-8 character that
  // needs a surrogate pair. In page 932 the byte 0x5c must stay a backslash, not turn into a yen
  // sign.
  const Case cases[] = {
      {1252, "caf\xe9 \x80 \x9f", u"caf\u00e9 \u20ac \u0178"},
      {932, "\x82\xa0\x93\xfa\x96\x7b", u"\u3042\u65e5\u672c"},
      {932, "ABC\xb1\x5c", u"ABC\uff71\u005c"},
      {CP_UTF8, "\xe6\x97\xa5 \xf0\x9f\x8e\xb5", u"\u65e5 \U0001F3B5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    EXPECT_EQ(zep::ToUtf16(c.bytes, c.cp), c.text);
    EXPECT_EQ(zep::FromUtf16(c.text, c.cp), c.bytes);
    char16_t buf[32];
    int n = MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), buf, 32);
    EXPECT_EQ(std::u16string(buf, size_t(n)), c.text);
  }
}

// The lenient helpers must lose nothing: stray, cut-off, overlong and out-of-range sequences all
// come back as the same bytes.
TEST(CodePage, InvalidBytesSurviveEveryRoundTrip) {
  struct Case {
    UINT cp;
    std::string bytes;
  };
  const Case cases[] = {
      {1252, "\x81\x8d\x8f\x90\x9d"},
      {932, "\x80"},
      {932, "\xa0\xfd\xfe\xff"},
      {932, "end with a lead byte \x82"},
      {932, "\x82\x20 bad trail"},
      {932, "a\x82\xa0\xff\x81 b"},
      {CP_UTF8, "\xff\xfe"},
      {CP_UTF8, "cut \xe2\x82"},
      {CP_UTF8, "overlong \xc0\xaf"},
      {CP_UTF8, "surrogate \xed\xa0\x80"},
      {CP_UTF8, "too big \xf4\x90\x80\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::u16string wide = zep::ToUtf16(c.bytes, c.cp);
    EXPECT_EQ(zep::FromUtf16(wide, c.cp), c.bytes);
    // The detour through UTF-8 text starts from ANSI bytes, so it has no meaning for the UTF-8
    // cases.
    if (c.cp != CP_UTF8) {
      EXPECT_EQ(zep::Utf8ToAnsi(zep::AnsiToUtf8(c.bytes, c.cp), c.cp), c.bytes);
    }
    // Strict conversion refuses what the lenient one keeps (1252's unused bytes are valid).
    char16_t buf[64];
    // Cleared so that the error checked below can only come from this conversion.
    SetLastError(0);
    int n = MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), buf, 64);
    if (c.cp == 1252) {
      EXPECT_EQ(n, int(c.bytes.size()));
    } else {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    }
  }
}

TEST(CodePage, BufferSizeRules) {
  const char* text = "abc\x82\xa0";
  // Length -1 means up to and including the terminator: a, b, c, one character from the two bytes
  // 82 A0, and the NUL make 5.
  EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, nullptr, 0), 5);  // with the NUL
  EXPECT_EQ(MultiByteToWideChar(932, 0, text, 3, nullptr, 0), 3);
  char16_t small[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char16_t wide[5];
  ASSERT_EQ(MultiByteToWideChar(932, 0, text, -1, wide, 5), 5);
  EXPECT_EQ(wide[4], 0);
  // The same five units take 6 bytes, since the Japanese character needs two in page 932.
  EXPECT_EQ(WideCharToMultiByte(932, 0, wide, -1, nullptr, 0, nullptr, nullptr), 6);
  char out[6];
  EXPECT_EQ(WideCharToMultiByte(932, 0, wide, -1, out, 6, nullptr, nullptr), 6);
  EXPECT_STREQ(out, text);
  // A length of 0 is an invalid argument, unlike -1, and converts nothing.
  EXPECT_EQ(MultiByteToWideChar(932, 0, text, 0, wide, 5), 0);
  EXPECT_EQ(MultiByteToWideChar(437, 0, text, -1, wide, 5), 0);  // not a supported code page
}

TEST(CodePage, UnmappableCharactersUseTheDefault) {
  struct Case {
    UINT cp;
    std::u16string text;
    const char* defaultChar;
    std::string expected;
    BOOL used;
  };
  const Case cases[] = {
      {1252, u"a\u4e00b", nullptr, "a?b", TRUE},
      {1252, u"a\u4e00b", "#", "a#b", TRUE},
      {1252, u"\U0001F3B5", nullptr, "?", TRUE},  // a surrogate pair is one character
      {932, u"\u00e9", nullptr, "?", TRUE},
      {932, u"\u3042", nullptr, "\x82\xa0", FALSE},
  };
  for (const auto& c : cases) {
    char out[16];
    // Starts as neither TRUE nor FALSE, so a call that leaves the flag unset fails the check in
    // every case.
    BOOL used = -1;
    int n = WideCharToMultiByte(c.cp, 0, c.text.data(), int(c.text.size()), out, 16, c.defaultChar, &used);
    EXPECT_EQ(std::string(out, size_t(n)), c.expected);
    EXPECT_EQ(used, c.used);
  }
}

TEST(CodePage, AnsiCodePageIsSettable) {
  zep::SetAnsiCodePage(932);
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_TRUE(IsDBCSLeadByte(0x82));
  EXPECT_EQ(zep::ToUtf16("\x82\xa0"), u"\u3042");
  const char* s = "\x82\xa0x";
  // The step covers a lead byte and its trail byte together. Under 1252, further down, the same
  // string advances by a single byte.
  EXPECT_EQ(CharNextA(s), s + 2);
  EXPECT_EQ(CharPrevA(s, s + 2), s);
  zep::SetAnsiCodePage(1252);
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_FALSE(IsDBCSLeadByte(0x82));
  EXPECT_EQ(zep::ToUtf16("\xe9"), u"\u00e9");
  EXPECT_EQ(CharNextA(s), s + 1);
  zep::SetAnsiCodePage(777);  // refused
  EXPECT_EQ(GetACP(), 1252u);
  zep::SetAnsiCodePage(0);
  UINT fromEnvironment = GetACP();
  // Either page is accepted because the result depends on the environment the test runs in.
  EXPECT_TRUE(fromEnvironment == 1252 || fromEnvironment == 932);
}

}  // namespace
