/*
 * Converts text to numbers and back, cuts tokens off the front of a string, and strips blanks and
 * comments. The readers leave their own string alone and put what follows the part they used into
 * an optional rest, so a caller can work through a line by feeding rest into the next call.
 * GetToken and GetTokenMultiByte let Scan find the token's bounds and Split cut it out;
 * GetTokenBracket does so only for tokens without brackets. The From and Erase methods replace the
 * string itself.
 */
#include "kadel/loader/ExString.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// Matches space and the control codes 9 to 13, whatever the locale.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// 99 is above the highest radix, 36, so one test of d >= radix rejects both foreign bytes and
// digits too large for the radix.
int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// One tokenizer for the byte and multibyte scans: the token's start and end, -1 for none.
void Scan(const std::string& s, const std::string& delims, bool multiByte, size_t* start, size_t* end) {
  const size_t n = s.size();
  // Leading delimiters are skipped, so empty fields vanish: ",,ab,c" with "," gives start 2 and
  // end 4. With no delimiters the whole string is the token.
  size_t i = 0;
  auto isDelim = [&](unsigned char c) { return delims.find(static_cast<char>(c)) != std::string::npos; };
  *start = std::string::npos;
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (multiByte && zep::kadel::IsSjisLead(c)) {
      if (*start == std::string::npos) *start = i;
      // The second byte of a Shift-JIS character can equal an ASCII character such as a backslash,
      // so it is stepped over untested. A lead byte at the very end takes i to n + 1, which is why
      // the end is clamped to n.
      i += 2;
      continue;
    }
    if (isDelim(c)) {
      if (*start != std::string::npos) break;
    } else if (*start == std::string::npos) {
      *start = i;
    }
    ++i;
  }
  *end = i < n ? i : n;
}

CString Split(const std::string& s, size_t start, size_t end, CString* rest) {
  if (start == std::string::npos) {
    if (rest) rest->Empty();
    return CString();
  }
  CString token(s.data() + start, static_cast<int>(end - start));
  // The rest keeps the ending delimiter, unless it is the last byte.
  if (rest) {
    // "ab,c" leaves ",c", whose comma the next scan skips; "ab," leaves nothing, so a loop that
    // runs until rest is empty ends there.
    if (end + 1 < s.size()) *rest = CString(s.data() + end, static_cast<int>(s.size() - end));
    else rest->Empty();
  }
  return token;
}

std::string InRadix(uint32_t bits, int radix) {
  if (radix < 2 || radix > 36) radix = 10;
  std::string out;
  // Runs at least once, so 0 gives "0" and not an empty string.
  do {
    unsigned d = bits % static_cast<unsigned>(radix);
    out.insert(out.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
    bits /= static_cast<unsigned>(radix);
  } while (bits);
  return out;
}

}  // namespace

int32_t CExString::ToLong(CString* rest, int radix) const {
  const std::string& s = str();
  size_t i = 0;
  while (i < s.size() && IsSpace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The prefix is skipped only if a hex digit follows; "0xg" reads as 0 and leaves "xg".
  if (radix == 16 && i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
      DigitValue(static_cast<unsigned char>(s[i + 2])) < 16)
    i += 2;
  if (radix < 2 || radix > 36) {
    if (rest) *rest = *this;
    return 0;
  }
  const size_t first = i;
  int64_t value = 0;
  bool saturated = false;
  for (; i < s.size(); ++i) {
    int d = DigitValue(static_cast<unsigned char>(s[i]));
    if (d >= radix) break;
    if (!saturated) {
      value = value * radix + d;
      // The limit is one above INT32_MAX so that -2147483648 still fits. Once past it, value stops
      // growing and cannot overflow, but digits are still consumed, so rest starts after the whole
      // number.
      if (value > static_cast<int64_t>(INT32_MAX) + 1) saturated = true;
    }
  }
  // Without digits, rest gets the entire text back, blanks and sign included, which tells this 0
  // from a real one.
  if (i == first) {
    if (rest) *rest = *this;
    return 0;
  }
  if (rest) *rest = CString(s.data() + i, static_cast<int>(s.size() - i));
  if (negative) return saturated || value > static_cast<int64_t>(INT32_MAX) + 1 ? INT32_MIN : static_cast<int32_t>(-value);
  return saturated || value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

double CExString::ToDouble(CString* rest) const {
  const std::string& s = str();
  size_t i = 0;
  while (i < s.size() && IsSpace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const size_t number = i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on either side of the point count, so ".5" and "5." are numbers and "." is not.
  if (digits == 0) {
    if (rest) *rest = *this;
    return 0.0;
  }
  size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // An exponent counts only if it has a digit: "2e+x" gives 2 and leaves "e+x".
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
      end = j;
    }
  }
  // from_chars reads neither a sign of "+" nor a bare "5." the same way strtod does: copy
  // the span and let strtod read exactly it.
  std::string span(s, number, end - number);
  double v = std::strtod(span.c_str(), nullptr);
  if (rest) *rest = CString(s.data() + end, static_cast<int>(s.size() - end));
  return negative ? -v : v;
}

// The value is widened with its sign, so -1 in radix 16 gives "ffffffff", not four digits.
void CExString::FromInt(short value, int radix) { FromLong(value, radix); }

void CExString::FromLong(int32_t value, int radix) {
  if (radix == 10 || radix < 2 || radix > 36) {
    *this = std::to_string(value).c_str();
    return;
  }
  *this = InRadix(static_cast<uint32_t>(value), radix).c_str();
}

void CExString::FromDouble(double value, int decimals) {
  char digits[512];
  int point = 0;
  int negative = 0;
  if (fcvt_r(value, decimals, &point, &negative, digits, sizeof digits) != 0 || !digits[0]) return;
  std::string d(digits);
  std::string whole, fraction;
  // fcvt_r returns bare digits and the position of the point. 12.5 with 3 decimals gives "12500"
  // and 2, ending as "12.5"; 0.05 gives "50" and -1, so one zero is put back in front to make
  // "0.05".
  if (point > 0) {
    whole = d.substr(0, static_cast<size_t>(point));
    fraction = d.size() > static_cast<size_t>(point) ? d.substr(static_cast<size_t>(point)) : std::string();
  } else {
    whole = "0";
    fraction = std::string(static_cast<size_t>(-point), '0') + d;
  }
  while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  *this = ((negative ? "-" : "") + whole + "." + fraction).c_str();
}

CString CExString::GetToken(CString* rest, CString delimiters) const {
  size_t start, end;
  // Works on a copy, so rest may be the very string being read.
  const std::string s = str();
  Scan(s, delimiters.str(), false, &start, &end);
  return Split(s, start, end, rest);
}

CString CExString::GetTokenMultiByte(CString* rest, CString delimiters) const {
  size_t start, end;
  const std::string s = str();
  Scan(s, delimiters.str(), true, &start, &end);
  return Split(s, start, end, rest);
}

// Returns either the inside of the first outer bracket pair or a plain token: "(a,(b))x" gives
// "a,(b)", leaves "x" and sets bracketed to 1. That flag also tells "()" from a string with no
// token, as both return empty text.
CString CExString::GetTokenBracket(CString* rest, int* bracketed, CString delimiters) const {
  const std::string s = str();
  const std::string& delims = delimiters.str();
  int flag = 0;
  int depth = 0;
  size_t open = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '(') {
      // A ")" before any "(" left the depth below 0; coming back to 0 opens nothing.
      if (depth++ == 0 && !flag) {
        flag = 1;
        open = i;
      }
      continue;
    } else if (c == ')') {
      if (--depth == 0 && flag) {
        if (bracketed) *bracketed = 1;
        CString token(s.data() + open + 1, static_cast<int>(i - open - 1));
        if (rest) {
          if (i + 1 < s.size()) *rest = CString(s.data() + i + 1, static_cast<int>(s.size() - i - 1));
          else rest->Empty();
        }
        return token;
      }
      if (flag) continue;
    } else if (flag) {
      continue;
    }
    if (delims.find(c) != std::string::npos) continue;
    // A plain token: from here on brackets are ordinary bytes.
    if (bracketed) *bracketed = 0;
    size_t start, end;
    // Scan sees only the tail, so its offsets are moved by i to fit s again.
    std::string tail(s, i);
    Scan(tail, delims, false, &start, &end);
    return Split(s, i + start, i + end, rest);
  }
  if (bracketed) *bracketed = flag;
  // A bracket left open takes everything to the end: "(ab" gives "ab".
  if (flag) {
    CString token(s.data() + open + 1, static_cast<int>(s.size() - open - 1));
    if (rest) rest->Empty();
    return token;
  }
  if (rest) rest->Empty();
  return CString();
}

void CExString::EraseSpace() {
  Remove(' ');
  Remove('\t');
}

// Each quote mark toggles the state and is kept; after an unpaired one, spaces stay to the end.
void CExString::EraseSpaceOutsideQuotes() {
  std::string out;
  bool quoted = false;
  for (char c : str()) {
    if (c == '"') quoted = !quoted;
    if (c == '\t' || (c == ' ' && !quoted)) continue;
    out += c;
  }
  *this = out.c_str();
}

void CExString::EraseComment() {
  // Cuts at the first semicolon, even between quotes; blanks before it remain.
  size_t semi = str().find(';');
  if (semi != std::string::npos) *this = Left(static_cast<int>(semi));
}
