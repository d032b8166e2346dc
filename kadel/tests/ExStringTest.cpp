/*
 * Checks a string class by running literal inputs through its calls and comparing the results. The
 * parsing calls return a token or number and put the unread remainder in a string the caller hands
 * in, which is what lets a line be eaten piece by piece. The writing and cleaning calls change the
 * string itself instead. Double-byte inputs are built at run time by a conversion helper, so the
 * source holds readable UTF-8 while the scans see Shift-JIS bytes. Each test makes its own
 * strings, so their order does not matter.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "kadel/loader/ExString.h"

namespace {

// Shift-JIS bytes of a UTF-8 text, converted by the C library's iconv at test time.
std::string Sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("SHIFT_JIS", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8, out(utf8.size() * 2 + 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), static_cast<size_t>(-1));
  iconv_close(cd);
  // iconv lowers ol by the bytes it wrote, so size minus ol is the converted length; without the
  // cut the padding zeros would stay in the result.
  out.resize(out.size() - ol);
  return out;
}

struct TokenCase {
  const char* text;
  const char* delims;
  const char* token;
  const char* rest;
};

TEST(ExStringTokens, ByteScanTokenAndRest) {
  // Leading delimiters are skipped and the one that ends the token stays at the head of the rest:
  // ":,TRK:12" gives "TRK" and ":12". A delimiter that is the text's last character is not handed
  // back, so "12)" leaves "" where "12),3" leaves "),3".
  const TokenCase cases[] = {
      {":,TRK:12", ":,(){}", "TRK", ":12"},
      {"12)", ":,(){}", "12", ""},
      {"12),3", ":,(){}", "12", "),3"},
      {"", ":,(){}", "", ""},
      {",,,", ":,(){}", "", ""},
      {"abc", ":,", "abc", ""},
      {"w7:2/3/120", "w", "7:2/3/120", ""},
      {"1/2/3", "/", "1", "/2/3"},
  };
  for (const auto& c : cases) {
    CExString s(c.text);
    // The filler shows that the rest is written even when it comes out empty.
    CString rest("untouched");
    EXPECT_EQ(s.GetToken(&rest, c.delims), c.token) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
    EXPECT_EQ(s, c.text) << "the text itself stays";
  }
}

TEST(ExStringTokens, RestMayBeTheTextItself) {
  CExString line("TRK:1, ch3, port2");
  std::string seen;
  // The rest shrinks in place: ":1, ch3, port2", then ", ch3, port2", then ", port2", then "". The
  // cap of 10 rounds ends the loop should the text ever stop shrinking.
  for (int i = 0; i < 10 && !line.IsEmpty(); ++i) seen += std::string(line.GetToken(&line, ":,")) + "|";
  EXPECT_EQ(seen, "TRK|1| ch3| port2|");
}

TEST(ExStringTokens, DoubleByteCharactersStayWhole) {
  // Second bytes 0x5C and 0x7B ("ソ" 83 5C, "ボ" 83 7B) must not split a multibyte token.
  const std::string so = Sjis("ソ"), bo = Sjis("ボ");
  ASSERT_EQ(so, "\x83\x5C");
  ASSERT_EQ(bo, "\x83\x7B");
  const std::string text = "x" + bo + "y{z";
  CExString s(text.c_str());
  CString rest;
  EXPECT_EQ(s.GetTokenMultiByte(&rest, "{\\"), CString(("x" + bo + "y").c_str()));
  EXPECT_EQ(rest, "{z");
  // Same text, other scan: 0x7B is "{" in ASCII, so the byte scan cuts the character in half and
  // keeps only its lead byte.
  EXPECT_EQ(s.GetToken(&rest, "{"), CString("x\x83"));  // the byte scan ends at 0x7B
  const std::string jp = Sjis("音符") + so + ",b";
  CExString j(jp.c_str());
  EXPECT_EQ(j.GetTokenMultiByte(&rest, ",\\"), CString((Sjis("音符") + so).c_str()));
  EXPECT_EQ(rest, ",b");
  // A lead byte as the last byte ends the token.
  CExString cut("ab\x83");
  EXPECT_EQ(cut.GetTokenMultiByte(&rest, ","), CString("ab\x83"));
  EXPECT_EQ(rest, "");
  // A token may start with a double-byte character.
  const std::string lead = "," + so + "a,b";
  CExString l(lead.c_str());
  EXPECT_EQ(l.GetTokenMultiByte(&rest, ","), CString((so + "a").c_str()));
  EXPECT_EQ(rest, ",b");
}

TEST(ExStringTokens, BracketGroups) {
  struct Case {
    const char* text;
    const char* token;
    int flag;
    const char* rest;
  } cases[] = {
      {"(a+(b*c))+d", "a+(b*c)", 1, "+d"},
      {"a+b", "a", 0, "+b"},
      {"(a+b", "a+b", 1, ""},
      {"(a)", "a", 1, ""},
      {"((x))*2", "(x)", 1, "*2"},
      {")x(y)", "x", 0, "(y)"},       // a stray ")" is skipped; in a plain token "(" delimits
      {")(a+b", "a", 0, "+b"},        // the "(" only brings the depth back to 0
      {"+-a", "a", 0, ""},
      {"", "", 0, ""},
  };
  // The flag is 1 when the token came out of a bracket group, whose outer pair is removed while
  // inner pairs stay. An unclosed group runs to the end of the text.
  for (const auto& c : cases) {
    CExString s(c.text);
    CString rest("untouched");
    // Neither valid flag value, so a call that left the flag unset would show up in the 0 rows
    // too.
    int flag = -1;
    EXPECT_EQ(s.GetTokenBracket(&rest, &flag, ":+-*/,(){}"), c.token) << c.text;
    EXPECT_EQ(flag, c.flag) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
}

TEST(ExStringNumbers, ToLong) {
  struct Case {
    const char* text;
    int radix;
    int32_t value;
    const char* rest;
  } cases[] = {
      {"12,5", 10, 12, ",5"},
      {"x", 10, 0, "x"},
      {"  -42)", 10, -42, ")"},
      {"+7", 10, 7, ""},
      {"99999999999", 10, INT32_MAX, ""},
      {"-99999999999", 10, INT32_MIN, ""},
      {"-2147483648", 10, INT32_MIN, ""},
      {"0x1F,", 16, 31, ","},
      {"ff", 16, 255, ""},
      {"0xg", 16, 0, "xg"},
      {"-", 10, 0, "-"},
  };
  // Out-of-range values stop at the 32-bit limits but their digits are still consumed. Without a
  // digit the value is 0 and the rest is the whole text; "0xg" reads just the "0" and leaves "xg".
  for (const auto& c : cases) {
    CExString s(c.text);
    CString rest;
    EXPECT_EQ(s.ToLong(&rest, c.radix), c.value) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
}

TEST(ExStringNumbers, ToDouble) {
  struct Case {
    const char* text;
    double value;
    const char* rest;
  } cases[] = {
      {"0.25)", 0.25, ")"}, {"-2.5e2,", -250.0, ","}, {"1e", 1.0, "e"}, {"abc", 0.0, "abc"},
      {".5", 0.5, ""},      {"+3.", 3.0, ""},          {"inf", 0.0, "inf"},
  };
  // An exponent mark without digits is left unread, so "1e" is 1.0 with rest "e". Words such as
  // "inf", which strtod would accept, count as no number.
  for (const auto& c : cases) {
    CExString s(c.text);
    CString rest;
    EXPECT_DOUBLE_EQ(s.ToDouble(&rest), c.value) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
}

TEST(ExStringNumbers, Writers) {
  struct Case {
    double value;
    const char* text;
  } doubles[] = {{2, "2.0"},     {0.25, "0.25"}, {0.05, "0.05"}, {-2.5, "-2.5"}, {3, "3.0"},
                 {5, "5.0"},     {0.5, "0.5"},   {1.25, "1.25"}, {0, "0.0"},     {0.12345678, "0.1234568"}};
  // Trailing zeros go, but one digit stays after the point: 2 becomes "2.0".
  for (const auto& c : doubles) {
    CExString s;
    s.FromDouble(c.value, 7);
    EXPECT_EQ(s, c.text) << c.value;
  }
  CExString tiny("kept");
  tiny.FromDouble(1e-9, 7);  // no digits: the text stays
  EXPECT_EQ(tiny, "kept");

  CExString s;
  s.FromInt(255, 16);
  EXPECT_EQ(s, "ff");
  s.FromInt(0, 16);
  EXPECT_EQ(s, "0");
  // Bases 16 and 2 write a negative value as its 32-bit two's complement pattern; base 10 writes a
  // minus sign.
  s.FromInt(-1, 16);
  EXPECT_EQ(s, "ffffffff");
  s.FromInt(-5, 10);
  EXPECT_EQ(s, "-5");
  s.FromLong(-2147483647 - 1, 10);
  EXPECT_EQ(s, "-2147483648");
  s.FromLong(-2, 2);
  EXPECT_EQ(s, "11111111111111111111111111111110");
}

TEST(ExStringCleaning, SpacesAndComments) {
  CExString a("a b\t\"c d\te\"");
  // Inside quotes the space survives but the tab is erased as well, so "c d\te" becomes "c de".
  a.EraseSpaceOutsideQuotes();
  EXPECT_EQ(a, "ab\"c de\"");
  CExString b(" a b\tc ");
  b.EraseSpace();
  EXPECT_EQ(b, "abc");
  CExString c("abc;d;e");
  c.EraseComment();
  EXPECT_EQ(c, "abc");
  CExString d(";x");
  d.EraseComment();
  EXPECT_EQ(d, "");
}

}  // namespace
