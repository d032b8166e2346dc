/*
 * Checks CString against fixed expectations: conversion through the ANSI code page, comparison,
 * searching, editing, buffer access, formatting and loading by resource id. Most tests are tables
 * of cases run by one loop, with SCOPED_TRACE naming the failing row where the input alone would
 * not show it. The code page and the string loader are process-wide, so a test that changes either
 * one must put it back before it ends. Formatting is checked in two ways: against literal
 * Windows-style results, and against snprintf wherever the two agree.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/afx/String.h"
#include "platform/win32/CodePage.h"

namespace {

// Runs a test body with the given ANSI code page and restores the default afterwards.
struct CodePageScope {
  // The previous page is not remembered. The destructor sets 0, so an inner scope would also end
  // the page of an outer one.
  explicit CodePageScope(UINT cp) { zep::SetAnsiCodePage(cp); }
  ~CodePageScope() { zep::SetAnsiCodePage(0); }
};

// ---- Construction and conversion ----

TEST(CStringConvert, WideTextGoesThroughTheAnsiCodePage) {
  // Code page 1252 has one byte for each of these characters: the euro sign is 0x80 and e-acute is
  // 0xE9. Three UTF-16 units therefore give three bytes, and ToWide can reverse the conversion
  // without loss.
  CodePageScope cp(1252);
  CString s(u"\u20ACx\u00E9");
  EXPECT_EQ(s.str(), "\x80x\xE9");
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(s.ToWide(), u"\u20ACx\u00E9");
  EXPECT_EQ(CString(u"abcdef", 3), "abc");
  EXPECT_EQ(CString('z', 3), "zzz");
  EXPECT_EQ(CString(static_cast<LPCSTR>(nullptr)), "");
}

TEST(CStringConvert, JapaneseCodePageCountsBytes) {
  // In code page 932 U+8868 becomes the two bytes 0x95 0x5C, so GetLength gives 2 + 1 = 3 although
  // the text has two characters.
  CodePageScope cp(932);
  CString s(u"\u8868x");  // a double-byte character whose trail byte is '\'
  EXPECT_EQ(s.str(), "\x95\x5Cx");
  EXPECT_EQ(s.GetLength(), 3);
}

// ---- Comparison ----

TEST(CStringCompare, OrdersBytesUnsignedAndFoldsAsciiOnly) {
  // The expected values are signs, not differences. Compare and Collate share one column, so
  // Collate is held to plain byte order too.
  struct Case {
    const char* a;
    const char* b;
    int compare;
    int noCase;
  };
  // "\xE9" sorts after "a" because 233 > 97; as a signed char it would be -23 and sort before.
  // "\xC9" and "\xE9" stay unequal without case, since only A to Z are folded. "Zeta" comes before
  // "alpha" by bytes (90 < 97) but after it once folded.
  const Case cases[] = {
      {"abc", "abc", 0, 0},      {"abc", "abd", -1, -1},    {"ABC", "abc", -1, 0},
      {"ab", "abc", -1, -1},     {"abc", "ab", 1, 1},       {"\xE9", "a", 1, 1},
      {"\xC9", "\xE9", -1, -1},  {"", "", 0, 0},            {"Zeta", "alpha", -1, 1},
  };
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    CString a(c.a);
    EXPECT_EQ(sign(a.Compare(c.b)), c.compare);
    EXPECT_EQ(sign(a.Collate(c.b)), c.compare);
    EXPECT_EQ(sign(a.CompareNoCase(c.b)), c.noCase);
    EXPECT_EQ(a == c.b, c.compare == 0);
    EXPECT_EQ(a < CString(c.b), c.compare < 0);
  }
}

// ---- Extraction and searching ----

TEST(CStringExtract, MidLeftRightClampTheirRanges) {
  CString s("abcdef");
  struct Case {
    CString got;
    const char* want;
  };
  // A negative start counts as 0 and keeps the count, so Mid(-1, 2) is "ab". A negative count
  // gives an empty string, and one that is too long stops at the end. The Span calls take a set of
  // characters: SpanExcluding("dc") stops at 'c', the first member it meets.
  const Case cases[] = {
      {s.Mid(2), "cdef"},     {s.Mid(2, 2), "cd"},   {s.Mid(4, 10), "ef"}, {s.Mid(-1, 2), "ab"},
      {s.Mid(9), ""},         {s.Mid(1, -3), ""},    {s.Left(3), "abc"},   {s.Left(10), "abcdef"},
      {s.Left(-1), ""},       {s.Right(2), "ef"},    {s.Right(10), "abcdef"},
      {s.SpanIncluding("abx"), "ab"}, {s.SpanExcluding("dc"), "ab"}, {s.SpanExcluding("xyz"), "abcdef"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CStringSearch, FindsBytesAndSubstrings) {
  CString s("a.b.c");
  EXPECT_EQ(s.Find('.'), 1);
  EXPECT_EQ(s.Find('.', 2), 3);
  // A start beyond the end means "not found", whereas an empty search string is found at the
  // start.
  EXPECT_EQ(s.Find('.', 9), -1);
  EXPECT_EQ(s.Find("b.c"), 2);
  EXPECT_EQ(s.Find("b.c", 3), -1);
  EXPECT_EQ(s.Find(""), 0);
  EXPECT_EQ(s.ReverseFind('.'), 3);
  EXPECT_EQ(s.ReverseFind('x'), -1);
  // The result is the lowest position in the string, not that of the first set member: 'b' at 2
  // wins over 'c' at 4.
  EXPECT_EQ(s.FindOneOf("cb"), 2);
  EXPECT_EQ(s.FindOneOf("xyz"), -1);
}

TEST(CStringSearch, DoubleByteTrailBytesAreNotCharacters) {
  CodePageScope cp(932);
  // "\x95\x5C" is one character whose second byte equals '\'; "\x83\x41" one whose second is 'A'.
  CString path("C:\\\x95\x5C\\f\x83\x41");
  // By byte: C 0, ':' 1, '\' 2, the pair at 3 and 4, '\' 5, 'f' 6, the pair at 7 and 8. The byte
  // at 4 equals '\' but belongs to the pair, so each search has to pass over it and land on 5.
  EXPECT_EQ(path.Find('\\'), 2);
  EXPECT_EQ(path.Find('\\', 3), 5);
  EXPECT_EQ(path.ReverseFind('\\'), 5);
  EXPECT_EQ(path.FindOneOf("\\A"), 2);
  EXPECT_EQ(path.Find("\x5C" "f"), 5);
  // The literal is split because a hex escape takes every hex digit after it, and 'a' is one. The
  // second 'a' is the trail byte of 0x83 and must keep its case, or the character would turn into
  // another.
  CString upper("a\x83" "a");
  upper.MakeUpper();
  EXPECT_EQ(upper.str(), "A\x83" "a");
  // The last byte equals '\' but is half of a character. Trimming has to know where characters
  // start, which looking at the last byte alone cannot tell.
  CString tail("x\x95\x5C");
  tail.TrimRight('\\');
  EXPECT_EQ(tail.str(), "x\x95\x5C");
  // Reversal moves whole characters, so the pair changes place but keeps its lead byte first.
  CString rev("a\x95\x5C" "b");
  rev.MakeReverse();
  EXPECT_EQ(rev.str(), "b\x95\x5C" "a");
  EXPECT_LT(CString("\x83" "A").CompareNoCase("\x83" "a"), 0);  // trail bytes are not folded
}

TEST(CStringSearch, SingleByteCodePageTreatsEveryByteAlike) {
  // The same two bytes as in the tests above are two separate characters here, so the backslash at
  // 1 is found.
  CodePageScope cp(1252);
  CString s("\x95\x5C");
  EXPECT_EQ(s.Find('\\'), 1);
}

// ---- Changes ----

TEST(CStringChange, EditsReturnTheirCounts) {
  // One string is carried through all the steps, so each result depends on those before it.
  // Replace and Remove return how many matches they handled; Insert and Delete return the new
  // length.
  CString s("a-b-c");
  EXPECT_EQ(s.Replace('-', '+'), 2);
  EXPECT_EQ(s, "a+b+c");
  EXPECT_EQ(s.Replace("+", "--"), 2);
  EXPECT_EQ(s, "a--b--c");
  EXPECT_EQ(s.Replace("--", ""), 2);
  EXPECT_EQ(s, "abc");
  // An empty search string matches nothing here, unlike in Find.
  EXPECT_EQ(s.Replace("", "x"), 0);
  EXPECT_EQ(s.Remove('b'), 1);
  EXPECT_EQ(s, "ac");
  EXPECT_EQ(s.Insert(1, 'b'), 3);
  // Positions are clamped: 99 appends and -5 inserts at the front. Delete(2, 99) below removes
  // just what is there, and Delete(5) on a two-byte string changes nothing.
  EXPECT_EQ(s.Insert(99, "d"), 4);
  EXPECT_EQ(s.Insert(-5, "_"), 5);
  EXPECT_EQ(s, "_abcd");
  EXPECT_EQ(s.Delete(0), 4);
  EXPECT_EQ(s.Delete(2, 99), 2);
  EXPECT_EQ(s.Delete(5), 2);
  EXPECT_EQ(s, "ab");
  s.MakeUpper();
  EXPECT_EQ(s, "AB");
  s.MakeLower();
  EXPECT_EQ(s, "ab");
}

TEST(CStringChange, TrimsWhitespaceCharactersOrSets) {
  struct Case {
    const char* in;
    // A callable is stored because the trim overloads differ in their arguments: none for
    // whitespace, one character, or a set in any order.
    std::function<void(CString&)> op;
    const char* want;
  };
  const Case cases[] = {
      {" \t\r\nab c \n", [](CString& s) { s.TrimLeft(); }, "ab c \n"},
      {" \t\r\nab c \n", [](CString& s) { s.TrimRight(); }, " \t\r\nab c"},
      {"xxaxx", [](CString& s) { s.TrimLeft('x'); }, "axx"},
      {"xxaxx", [](CString& s) { s.TrimRight('x'); }, "xxa"},
      {"xyaxy", [](CString& s) { s.TrimLeft("yx"); }, "axy"},
      {"xyaxy", [](CString& s) { s.TrimRight("yx"); }, "xya"},
      {"   ", [](CString& s) { s.TrimRight(); }, ""},
      {"", [](CString& s) { s.TrimLeft(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    CString s(c.in);
    c.op(s);
    EXPECT_EQ(s, c.want);
  }
}

TEST(CStringBuffer, GetBufferAndReleaseBufferSetTheLength) {
  CString s("abc");
  // The caller writes straight into the buffer, so the string learns its new length only from
  // ReleaseBuffer, which without an argument measures up to the terminator.
  char* p = s.GetBuffer(10);
  std::strcpy(p, "hello");
  s.ReleaseBuffer();
  EXPECT_EQ(s, "hello");
  // Asking for 0 characters must not cut the contents; the ReleaseBuffer(2) that follows does the
  // cutting.
  p = s.GetBuffer(0);
  EXPECT_EQ(std::string(p), "hello");
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, "he");
  // Here the length is set to 4 at once, so no ReleaseBuffer follows. The first two bytes are kept
  // and the caller fills the other two.
  p = s.GetBufferSetLength(4);
  p[2] = 'y';
  p[3] = '!';
  EXPECT_EQ(s.GetLength(), 4);
  EXPECT_EQ(s.Left(2), "he");
  EXPECT_EQ(s.Right(2), "y!");
}

// ---- Formatting ----

TEST(CStringFormat, UsesTheWindowsLengthRules) {
  CodePageScope cp(1252);
  CString name("Piano");
  LONG negative = -5;
  LONGLONG big = -1234567890123LL;
  struct Case {
    std::function<void(CString&)> format;
    const char* want;
  };
  // Short lengths keep the low bits: 70000 - 65536 = 4464 for %hd, and 300 - 256 = 44 for %hhd. A
  // negative '*' width means left-aligned, and a negative '*' precision counts as not given, hence
  // "1  " and 0.500000. A lone '%' at the end is kept as text.
  const Case cases[] = {
      {[&](CString& s) { s.Format("%s %d", name, 2); }, "Piano 2"},
      {[&](CString& s) { s.Format("%ld/%lu", negative, static_cast<DWORD>(7)); }, "-5/7"},
      {[&](CString& s) { s.Format("%I64d", big); }, "-1234567890123"},
      {[&](CString& s) { s.Format("%lld|%I64u", big, static_cast<ULONGLONG>(1) << 40); },
       "-1234567890123|1099511627776"},
      {[&](CString& s) { s.Format("%5.2f|%-4d|%04X|%x", 3.14159, 7, 0xBEEF, 255); },
       " 3.14|7   |BEEF|ff"},
      {[&](CString& s) { s.Format("%*d|%-*s|%.*s", 4, 9, 3, "a", 2, "xyz"); }, "   9|a  |xy"},
      {[&](CString& s) { s.Format("%*d|%.*s|%.*f", -3, 1, -1, "abc", -2, 0.5); }, "1  |abc|0.500000"},
      {[&](CString& s) { s.Format("%S and %ls", u"wide\u20AC", u"w2"); }, "wide\x80 and w2"},
      {[&](CString& s) { s.Format("%c%C%lc", 'a', u'\u00E9', u'b'); }, "a\xE9" "b"},
      {[&](CString& s) { s.Format("%hd %hu %hhd", 70000, 70000, 300); }, "4464 4464 44"},
      {[&](CString& s) { s.Format("100%% %s", static_cast<const char*>(nullptr)); },
       "100% (null)"},
      {[&](CString& s) { s.Format("%e|%g", 12345.0, 0.5); }, "1.234500e+04|0.5"},
      {[&](CString& s) { s.Format("tail %"); }, "tail %"},
      {[&](CString& s) { s.Format("%s", CString('q', 300)); }, nullptr},
  };
  for (const Case& c : cases) {
    CString s("old");
    c.format(s);
    // A null expectation marks the row whose result is 300 characters long, which is compared with
    // a built string instead of a literal.
    if (c.want)
      EXPECT_EQ(s.str(), c.want);
    else
      EXPECT_EQ(s, CString('q', 300));
  }
}

// Integer and string conversions are made without printf; every flag, width and precision
// must still give printf's text (the lengths compared are the ones both agree on).
TEST(CStringFormat, IntegersAndStringsMatchPrintfInEveryForm) {
  const char* flagSets[] = {"", "-", "+", " ", "#", "0", "-0", "+0", " 0", "#0", "+ ", "-+#0 "};
  const char* widths[] = {"", "1", "5", "12", "25"};
  const char* precisions[] = {"", ".", ".0", ".1", ".3", ".8"};
  const long long values[] = {0, 1, -1, 7, 255, -128, 65535, 70000, INT_MAX, INT_MIN,
                              -1234567890123LL, LLONG_MIN, LLONG_MAX};
  const char* strings[] = {"", "a", "Piano", "Grand Piano [1]"};
  // The loops run over a hundred thousand combinations, so only the first nine mismatches are
  // printed; the count at the end decides the test.
  int mismatches = 0;
  for (const char* flags : flagSets)
    for (const char* width : widths)
      for (const char* precision : precisions) {
        // The angle brackets make padding on either side visible in a failure message.
        const std::string head = std::string("<%") + flags + width + precision;
        for (const char conv : std::string("diuoxX"))
          for (const char* length : {"", "hh", "h", "ll"})
            for (const long long v : values) {
              const std::string format = head + length + conv + ">";
              char want[128];
              CString got;
              // The argument must have the type the format names. Without "ll" that is int, also
              // for "h" and "hh", because of promotion; LLONG_MAX is passed as -1.
              const int narrow = static_cast<int>(v);
              if (std::string(length) == "ll") {
                std::snprintf(want, sizeof want, format.c_str(), v);
                got.Format(format.c_str(), v);
              } else {
                std::snprintf(want, sizeof want, format.c_str(), narrow);
                got.Format(format.c_str(), narrow);
              }
              if (got.str() != want && ++mismatches < 10) ADD_FAILURE() << format << " of " << v << ": " << got.str() << " not " << want;
            }
        if (std::string(flags).find_first_not_of("-") != std::string::npos) continue;  // undefined for %s
        for (const char* text : strings) {
          const std::string format = head + "s>";
          char want[128];
          std::snprintf(want, sizeof want, format.c_str(), text);
          CString got;
          got.Format(format.c_str(), text);
          if (got.str() != want && ++mismatches < 10) ADD_FAILURE() << format << " of " << text << ": " << got.str() << " not " << want;
        }
      }
  EXPECT_EQ(mismatches, 0);
}

TEST(CStringFormat, FixedPointRoundsAsTheWindowsRunTimeLibrary) {
  // 17 significant digits first, then halves up: ties go away from zero, and 0.995 (just
  // below the tie in binary, but 0.99500000000000000 at 17 digits) gives 1.00.
  struct Case {
    const char* format;
    double value;
    const char* want;
  };
  // 2.5 gives "3" where round-half-to-even would give "2". 1.005 is 1.0049999999999999 at 17
  // digits, so it stays at 1.00, while 10.145 reads as 10.145000000000000 and goes up to 10.15.
  const Case cases[] = {
      {"%.0f", 2.5, "3"},          {"%.0f", 0.5, "1"},          {"%.0f", -2.5, "-3"},
      {"%.0f", 1.5, "2"},          {"%.0f", 9.5, "10"},         {"%5.2lf", 0.125, " 0.13"},
      {"%5.2lf", -0.375, "-0.38"}, {"%.1f", 0.25, "0.3"},       {"%.1f", 0.35, "0.3"},
      {"%.2f", 1.005, "1.00"},     {"%.2f", 0.995, "1.00"},     {"%.2f", 10.145, "10.15"},
      {"%3.0lf", 4.0, "  4"},      {"%f", 0.0000005, "0.000000"}, {"%f", 0.0, "0.000000"},
      {"%.20f", 0.1, "0.10000000000000001000"}, {"%+4.2lf", 1.5, "+1.50"},
      {"%08.3f", -3.14159, "-003.142"}, {"%-7.1f|", 2.25, "2.3    |"}, {"% .1f", 1.0, " 1.0"},
      {"%#.0f", 3.0, "3."},        {"%7.4lf", 123.45678, "123.4568"},
      {"%.0f", 1e300, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CString s;
    s.Format(c.format, c.value);
    // 1e300 has 301 digits: the 17 significant ones, followed by 284 zeros.
    if (c.want)
      EXPECT_EQ(s.str(), c.want) << c.value;
    else  // places past the 17 digits read as zeros
      EXPECT_EQ(s.str(), "10000000000000001" + std::string(284, '0'));
  }
}

TEST(CStringFormat, PercentNIsNeverWrittenThrough) {
  int n = 42;
  CString s;
  // %n still uses up its argument, but nothing is stored and the text after it goes on.
  s.Format("ab%ncd", &n);
  EXPECT_EQ(s, "abcd");
  EXPECT_EQ(n, 42);
}

// FormatV needs a va_list, which only a variadic function can make.
void VFormat(CString& s, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  s.FormatV(fmt, args);
  va_end(args);
}

TEST(CStringFormat, FormatVTakesAnArgumentList) {
  CString s;
  VFormat(s, "%d-%s", 12, "x");
  EXPECT_EQ(s, "12-x");
}

// ---- String resources ----

BOOL TestLoader(UINT nID, CString& rString) {
  // An unknown id leaves rString untouched; emptying it is left to LoadString.
  if (nID != 57600) return FALSE;
  rString = "Value %d";
  return TRUE;
}

TEST(CStringResources, LoadStringUsesTheInstalledLoader) {
  CString s("kept?");
  AfxSetStringLoader(nullptr);
  // With no loader installed the load fails, and it also clears the old text instead of keeping
  // it.
  EXPECT_FALSE(s.LoadString(57600));
  EXPECT_TRUE(s.IsEmpty());
  AfxSetStringLoader(&TestLoader);
  EXPECT_TRUE(s.LoadString(57600));
  EXPECT_EQ(s, "Value %d");
  EXPECT_FALSE(s.LoadString(1));
  // The unsigned id makes Format fetch its format text through the loader: "Value %d" with 3 gives
  // "Value 3".
  s.Format(57600u, 3);
  EXPECT_EQ(s, "Value 3");
  // The loader is global, so it would otherwise stay installed for later tests.
  AfxSetStringLoader(nullptr);
}

TEST(CStringOperators, ConcatenationForms) {
  CString a("ab");
  EXPECT_EQ(a + "c", "abc");
  EXPECT_EQ("z" + a, "zab");
  EXPECT_EQ(a + 'c', "abc");
  EXPECT_EQ('z' + a, "zab");
  EXPECT_EQ(a + a, "abab");
  a += u"\u00E9";
  EXPECT_EQ(a.GetLength(), 3);
  // Appending a null pointer adds nothing, and an empty CString converts to a pointer to "", not
  // to null.
  a += static_cast<LPCSTR>(nullptr);
  EXPECT_EQ(a.GetLength(), 3);
  EXPECT_STREQ(static_cast<LPCTSTR>(CString()), "");
}

}  // namespace
