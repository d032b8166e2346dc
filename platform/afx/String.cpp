/*
 * Implements a byte string in the ANSI code page, with searching, editing, trimming and a printf
 * that follows Windows rules. Indexes and lengths count bytes, but the scans step by CharLen, so
 * that the second byte of a double-byte character is not mistaken for a character of its own. Null
 * text arguments mostly pass through View and read as empty. Edits that change the length
 * character by character build a new string and swap it in. FormatV parses one conversion at a
 * time and hands it to the Append helpers, leaving to the platform's snprintf what they do not
 * cover.
 */
#include "platform/afx/String.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/afx/internal/Ansi.h"
#include "platform/win32/CodePage.h"

namespace {
// Atomic, so that one thread may set the loader while another is in LoadString. While it is null,
// LoadString fails.
std::atomic<AfxStringLoader> g_loader{nullptr};

// The range from tab to carriage return is the five control characters 9 to 13. The C locale plays
// no part here, nor in the two folds below, which leave bytes outside A-Z and a-z as they are.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
unsigned char FoldLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
unsigned char FoldUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }
}  // namespace

namespace zep::afx {
bool IsLeadByte(BYTE b) { return ::IsDBCSLeadByte(b) != 0; }

namespace {
// Byte length of the character at s[i] (a double-byte character counts 2 unless cut short).
size_t CharLen(std::string_view s, size_t i) {
  // A lead byte that ends the string counts 1, so that a caller adding this length never steps
  // past the end.
  return IsLeadByte(static_cast<BYTE>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Whether the character s[i..i+len) is one of the characters of set.
bool InSet(std::string_view s, size_t i, size_t len, std::string_view set) {
  // The set is walked by characters too. In code page 932 the bytes 83 5C are one character, so a
  // set holding it does not match a lone backslash (5C) in the text.
  for (size_t j = 0; j < set.size(); j += CharLen(set, j))
    if (CharLen(set, j) == len && set.compare(j, len, s.substr(i, len)) == 0) return true;
  return false;
}

// The view only borrows the text, which must outlive it.
std::string_view View(LPCTSTR psz) { return psz ? std::string_view(psz) : std::string_view(); }
}  // namespace
}  // namespace zep::afx

using zep::afx::CharLen;
using zep::afx::InSet;
using zep::afx::View;

void AfxSetStringLoader(AfxStringLoader pfnLoader) { g_loader.store(pfnLoader); }

CString::CString(LPCWSTR pwsz) {
  if (pwsz) m_str = zep::afx::WideToAnsi(std::u16string_view(pwsz));
}

// The length counts UTF-16 units. A null pointer, or a length of zero or less, leaves the string
// empty.
CString::CString(LPCWSTR pwch, int nLength) {
  if (pwch && nLength > 0)
    m_str = zep::afx::WideToAnsi(std::u16string_view(pwch, static_cast<size_t>(nLength)));
}

std::u16string CString::ToWide() const { return zep::afx::AnsiToWide(m_str); }

// ---- Comparison ----

int CString::Compare(LPCTSTR psz) const { return std::strcmp(m_str.c_str(), psz ? psz : ""); }

int CString::CompareNoCase(LPCTSTR psz) const {
  // Both sides end at their first null byte, as in Compare, even if m_str holds more after it.
  std::string_view a(m_str.c_str()), b = View(psz);
  size_t i = 0;
  for (; i < a.size() && i < b.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    // Only equal lead bytes lead to the trail bytes. Different ones fall through to the comparison
    // below, which decides at once.
    if (zep::afx::IsLeadByte(ca) && ca == cb && i + 1 < a.size() && i + 1 < b.size()) {
      ++i;  // the trail byte of a double-byte character compares exactly
      ca = static_cast<unsigned char>(a[i]);
      cb = static_cast<unsigned char>(b[i]);
      if (ca != cb) return ca < cb ? -1 : 1;
      continue;
    }
    ca = FoldLower(ca);
    cb = FoldLower(cb);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // Here one text is a prefix of the other, and the shorter sorts first: "ab" against "ABC" stops
  // at i = 2 and gives -1.
  if (a.size() == b.size()) return 0;
  return i < a.size() ? 1 : -1;
}

// Collation uses no locale: the order is that of the byte comparisons above.
int CString::Collate(LPCTSTR psz) const { return Compare(psz); }
int CString::CollateNoCase(LPCTSTR psz) const { return CompareNoCase(psz); }

// ---- Extraction ----

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - nFirst); }

CString CString::Mid(int nFirst, int nCount) const {
  // A negative start is moved to 0 without shortening the count: Mid(-2, 3) of "abcde" gives
  // "abc".
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  int len = GetLength();
  if (nFirst >= len) return CString();
  // Compared by subtraction, because nFirst + nCount could overflow when a caller passes a huge
  // count for "the rest".
  if (nCount > len - nFirst) nCount = len - nFirst;
  return CString(m_str.data() + nFirst, nCount);
}

CString CString::Left(int nCount) const {
  if (nCount <= 0) return CString();
  return nCount >= GetLength() ? *this : CString(m_str.data(), nCount);
}

CString CString::Right(int nCount) const {
  if (nCount <= 0) return CString();
  int len = GetLength();
  return nCount >= len ? *this : CString(m_str.data() + (len - nCount), nCount);
}

CString CString::SpanIncluding(LPCTSTR lpszCharSet) const {
  std::string_view s(m_str), set = View(lpszCharSet);
  // Ends as the byte length of the leading run. An empty set matches nothing, so the result is
  // then empty.
  size_t i = 0;
  while (i < s.size() && InSet(s, i, CharLen(s, i), set)) i += CharLen(s, i);
  return Left(static_cast<int>(i));
}

CString CString::SpanExcluding(LPCTSTR lpszCharSet) const {
  int i = FindOneOf(lpszCharSet);
  // With no character of the set present, the whole string is the answer.
  return i < 0 ? *this : Left(i);
}

// ---- Changes ----

void CString::MakeUpper() {
  // Stepping by characters spares the trail bytes, which can have the values of ASCII letters:
  // folding the 61 in the code page 932 character 83 61 would turn it into another character.
  for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i))
    m_str[i] = static_cast<char>(FoldUpper(static_cast<unsigned char>(m_str[i])));
}

void CString::MakeLower() {
  for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i))
    m_str[i] = static_cast<char>(FoldLower(static_cast<unsigned char>(m_str[i])));
}

// Fills the result from its end, one character at a time, keeping the two bytes of a double-byte
// character in their order.
void CString::MakeReverse() {
  std::string out(m_str.size(), '\0');
  size_t end = out.size();
  for (size_t i = 0; i < m_str.size();) {
    size_t n = CharLen(m_str, i);
    end -= n;
    out.replace(end, n, m_str, i, n);
    i += n;
  }
  m_str.swap(out);
}

int CString::Replace(TCHAR chOld, TCHAR chNew) {
  int count = 0;
  for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i)) {
    // One byte replaces one byte, so the length stays the same and the change can be made in
    // place.
    if (CharLen(m_str, i) == 1 && m_str[i] == chOld) {
      m_str[i] = chNew;
      ++count;
    }
  }
  return count;
}

int CString::Replace(LPCTSTR lpszOld, LPCTSTR lpszNew) {
  std::string_view oldText = View(lpszOld), newText = View(lpszNew);
  // An empty search text would match everywhere without moving i, and the loop would not end.
  if (oldText.empty()) return 0;
  int count = 0;
  std::string out;
  size_t i = 0;
  while (i < m_str.size()) {
    // Matches are tried only where a character starts. The scan goes on behind the match in the
    // old text, so inserted text is not searched again: "a" to "aa" in "aba" gives "aabaa" and 2.
    if (m_str.compare(i, oldText.size(), oldText) == 0) {
      out += newText;
      i += oldText.size();
      ++count;
    } else {
      size_t n = CharLen(m_str, i);
      out.append(m_str, i, n);
      i += n;
    }
  }
  // Without a match the copy is dropped and m_str keeps its buffer.
  if (count) m_str.swap(out);
  return count;
}

int CString::Remove(TCHAR chRemove) {
  std::string out;
  out.reserve(m_str.size());
  int count = 0;
  for (size_t i = 0; i < m_str.size();) {
    size_t n = CharLen(m_str, i);
    if (n == 1 && m_str[i] == chRemove)
      ++count;
    else
      out.append(m_str, i, n);
    i += n;
  }
  m_str.swap(out);
  return count;
}

int CString::Insert(int nIndex, TCHAR ch) { return Insert(nIndex, CString(ch)); }

int CString::Insert(int nIndex, LPCTSTR psz) {
  // An index out of range is moved to the nearer end, so a large one appends. The result is the
  // new length.
  if (nIndex < 0) nIndex = 0;
  if (nIndex > GetLength()) nIndex = GetLength();
  m_str.insert(static_cast<size_t>(nIndex), View(psz));
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  if (nIndex < 0) nIndex = 0;
  int len = GetLength();
  if (nCount > 0 && nIndex < len) {
    // Clamped by subtraction, so a huge count deletes up to the end without overflow.
    if (nCount > len - nIndex) nCount = len - nIndex;
    m_str.erase(static_cast<size_t>(nIndex), static_cast<size_t>(nCount));
  }
  return GetLength();
}

namespace {
// The predicate gets a character's index and byte length. It reads the string being trimmed, which
// therefore must not change before the erase.
template <class Pred> void TrimLeftIf(std::string& s, Pred inSet) {
  size_t i = 0;
  while (i < s.size() && inSet(i, CharLen(s, i))) i += CharLen(s, i);
  s.erase(0, i);
}

template <class Pred> void TrimRightIf(std::string& s, Pred inSet) {
  // Walk forward so a trail byte is never taken for a character of its own.
  size_t keep = 0;
  // keep is the end of the last character that stays. For "a b  " it ends at 3, leaving "a b"; if
  // all characters are in the set it stays 0 and the string becomes empty.
  for (size_t i = 0; i < s.size(); i += CharLen(s, i))
    if (!inSet(i, CharLen(s, i))) keep = i + CharLen(s, i);
  s.erase(keep);
}
}  // namespace

void CString::TrimLeft() {
  TrimLeftIf(m_str, [&](size_t i, size_t n) { return n == 1 && IsSpace(m_str[i]); });
}
void CString::TrimLeft(TCHAR chTarget) {
  TrimLeftIf(m_str, [&](size_t i, size_t n) { return n == 1 && m_str[i] == chTarget; });
}
void CString::TrimLeft(LPCTSTR lpszTargets) {
  TrimLeftIf(m_str, [&](size_t i, size_t n) { return InSet(m_str, i, n, View(lpszTargets)); });
}
void CString::TrimRight() {
  TrimRightIf(m_str, [&](size_t i, size_t n) { return n == 1 && IsSpace(m_str[i]); });
}
void CString::TrimRight(TCHAR chTarget) {
  TrimRightIf(m_str, [&](size_t i, size_t n) { return n == 1 && m_str[i] == chTarget; });
}
void CString::TrimRight(LPCTSTR lpszTargets) {
  TrimRightIf(m_str, [&](size_t i, size_t n) { return InSet(m_str, i, n, View(lpszTargets)); });
}

// ---- Searching ----

int CString::Find(TCHAR ch, int nStart) const {
  if (nStart < 0) nStart = 0;
  // nStart is taken as the start of a character; the scan does not check that it is not a trail
  // byte.
  for (size_t i = static_cast<size_t>(nStart); i < m_str.size(); i += CharLen(m_str, i))
    if (CharLen(m_str, i) == 1 && m_str[i] == ch) return static_cast<int>(i);
  return -1;
}

int CString::Find(LPCTSTR lpszSub, int nStart) const {
  std::string_view sub = View(lpszSub);
  if (nStart < 0) nStart = 0;
  if (static_cast<size_t>(nStart) > m_str.size()) return -1;
  // The condition lets an empty search text match at nStart, even when that is the length of the
  // string. The step guards the read of m_str[i], since i may be at the end.
  for (size_t i = static_cast<size_t>(nStart); i + sub.size() <= m_str.size();
       i += i < m_str.size() ? CharLen(m_str, i) : 1)
    if (m_str.compare(i, sub.size(), sub) == 0) return static_cast<int>(i);
  return -1;
}

int CString::ReverseFind(TCHAR ch) const {
  int found = -1;
  // Scans forward and remembers the last hit, because going backward it could not tell a trail
  // byte from a single-byte character.
  for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i))
    if (CharLen(m_str, i) == 1 && m_str[i] == ch) found = static_cast<int>(i);
  return found;
}

int CString::FindOneOf(LPCTSTR lpszCharSet) const {
  std::string_view set = View(lpszCharSet);
  for (size_t i = 0; i < m_str.size(); i += CharLen(m_str, i))
    if (InSet(m_str, i, CharLen(m_str, i), set)) return static_cast<int>(i);
  return -1;
}

// ---- Formatting ----

void CString::FormatImpl(LPCTSTR lpszFormat, ...) {
  va_list args;
  va_start(args, lpszFormat);
  FormatV(lpszFormat, args);
  va_end(args);
}

namespace {
// Widths and precisions beyond this are taken as this (no text is that wide).
constexpr int kMaxField = 1 << 16;

// Appends one conversion of this platform's printf.
template <class... T> void AppendFormatted(std::string& out, const char* spec, T... v) {
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, spec, v...);
  // A negative result is a formatting error; nothing is appended then.
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof buf) {
    out.append(buf, static_cast<size_t>(n));
    return;
  }
  size_t at = out.size();
  out.resize(at + static_cast<size_t>(n));
  // The second pass has the exact size. The extra 1 is for the terminating null, which falls on
  // the string's own terminator.
  std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, spec, v...);
}

// A conversion's flags as bits.
enum : unsigned { kLeft = 1, kPlus = 2, kSpace = 4, kAlt = 8, kZero = 16 };
// Returns 0 for anything that is not a flag, which is what ends FormatV's flag loop.
unsigned FlagBit(char c) {
  switch (c) {
    case '-': return kLeft;
    case '+': return kPlus;
    case ' ': return kSpace;
    case '#': return kAlt;
    case '0': return kZero;
    default: return 0;
  }
}

// Appends an integer conversion as printf makes it (width, precision -1 for none), without
// printf: the list formats hundreds of thousands of these at a time.
void AppendInteger(std::string& out, unsigned flags, int width, int precision, char conv,
                   unsigned long long magnitude, bool negative) {
  const unsigned base = conv == 'o' ? 8 : conv == 'x' || conv == 'X' ? 16 : 10;
  const char* set = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char digits[24];  // 64 bits take 22 octal digits
  // Digits are written backward from the end of the buffer. A magnitude of 0 writes none, so n is
  // 0 and the zeros below supply its "0".
  char* first = digits + sizeof digits;
  if (base == 10 && magnitude <= 0xFFFFFFFFu)  // the narrow division is much the quicker
    for (unsigned v = static_cast<unsigned>(magnitude); v; v /= 10) *--first = static_cast<char>('0' + v % 10);
  else if (base == 10)
    for (unsigned long long v = magnitude; v; v /= 10) *--first = static_cast<char>('0' + v % 10);
  else
    for (unsigned long long v = magnitude; v; v >>= (base == 16 ? 4 : 3)) *--first = set[v & (base - 1)];
  const int n = static_cast<int>(digits + sizeof digits - first);
  // The precision is a minimum number of digits, 1 by default: 42 with precision 5 gets three
  // zeros, "00042". Zero with precision 0 gives no digit at all.
  int zeros = std::max(0, (precision < 0 ? 1 : precision) - n);
  // For %#o, 8 becomes "010". When zeros are already there, as for the value 0, none is added.
  if ((flags & kAlt) && conv == 'o' && zeros == 0) zeros = 1;  // the first digit a zero
  char prefix[2];
  int prefixLength = 0;
  // Only signed conversions take a sign, so '+' and ' ' have no effect on the others.
  if (conv == 'd' || conv == 'i') {
    const char sign = negative ? '-' : (flags & kPlus) ? '+' : (flags & kSpace) ? ' ' : 0;
    if (sign) prefix[prefixLength++] = sign;
  } else if ((flags & kAlt) && magnitude && base == 16) {
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = conv;
  }
  int pad = std::max(0, width - (prefixLength + zeros + n));
  const bool left = flags & kLeft;
  // The '0' flag turns the padding into zeros behind the sign: %+06d of 42 has pad 3 and gives
  // "+00042". A '-' flag or a given precision switches this off.
  if (!left && precision < 0 && (flags & kZero)) {
    zeros += pad;
    pad = 0;
  }
  const size_t at = out.size();
  // Grown once by the full length, then filled from left to right: spaces, prefix, zeros, digits,
  // or the spaces last when left-aligned.
  out.resize(at + static_cast<size_t>(pad + prefixLength + zeros + n));
  char* w = out.data() + at;
  if (!left) w = std::fill_n(w, pad, ' ');
  w = std::copy_n(prefix, prefixLength, w);
  w = std::fill_n(w, zeros, '0');
  w = std::copy_n(first, n, w);
  if (left) std::fill_n(w, pad, ' ');
}

// Appends a string conversion without flags other than '-': at most precision bytes (-1: all),
// padded with spaces to width.
void AppendPadded(std::string& out, const char* text, int width, int precision, bool left) {
  size_t n = 0;
  // With a precision the text need not be terminated: no byte past that count is read, which
  // strlen could not promise.
  if (precision < 0)
    n = std::strlen(text);
  else
    while (n < static_cast<size_t>(precision) && text[n]) ++n;
  const size_t pad = width > 0 && static_cast<size_t>(width) > n ? static_cast<size_t>(width) - n : 0;
  if (!left) out.append(pad, ' ');
  out.append(text, n);
  if (left) out.append(pad, ' ');
}

// Fixed-point text as the Windows C run-time library makes it: the value is taken to
// 17 significant digits, then rounded at the requested place with halves going up (so 2.5
// with no decimals gives 3, where this platform rounds exact halves to even); places past
// the 17 digits read as zeros.
std::string FixedLikeWindowsCrt(double v, int precision, const std::string& flags, int width) {
  // Precisions above 400 give 400 places.
  if (precision > 400) precision = 400;
  char e[40];
  std::snprintf(e, sizeof e, "%.16e", std::fabs(v));
  // The text is one digit, a point, 16 digits, 'e' and the exponent, so the fraction starts at
  // index 2 and the exponent's sign is at 19. For 2.5 the exponent is 0 and point becomes 1.
  std::string digits(1, e[0]);
  digits.append(e + 2, 16);
  int point = std::atoi(e + 19) + 1;  // digits before the decimal point

  std::string intPart, frac;
  if (point > 0) {
    size_t n = static_cast<size_t>(point);
    // A large value runs out of digits before the decimal point: 1e20 has point 21, so four zeros
    // follow its 17 digits.
    intPart = n < digits.size() ? digits.substr(0, n) : digits + std::string(n - digits.size(), '0');
    if (n < digits.size()) frac = digits.substr(n);
  } else {
    intPart = "0";
    // Below 1, the zeros after the point come first: 0.0625 has point -1, and frac starts "0625".
    frac = std::string(static_cast<size_t>(-point), '0') + digits;
  }
  size_t places = static_cast<size_t>(precision);
  if (frac.size() > places) {
    bool up = frac[places] >= '5';
    frac.resize(places);
    if (up) {
      // The carry runs through both parts as one digit string. 9.96 with one place is cut to "99",
      // becomes "00" and gets a leading 1; the last place goes back to frac, giving "10.0".
      std::string all = intPart + frac;
      size_t i = all.size();
      while (i > 0 && all[i - 1] == '9') all[--i] = '0';
      if (i == 0)
        all.insert(all.begin(), '1');
      else
        ++all[i - 1];
      intPart = all.substr(0, all.size() - places);
      frac = all.substr(all.size() - places);
    }
  } else {
    frac.append(places - frac.size(), '0');
  }

  std::string number = intPart;
  if (places > 0 || flags.find('#') != std::string::npos) number += '.' + frac;
  // The sign comes from the value before rounding, so -0.001 with one place gives "-0.0".
  std::string sign = std::signbit(v) ? "-"
                     : flags.find('+') != std::string::npos ? "+"
                     : flags.find(' ') != std::string::npos ? " "
                                                            : "";
  size_t len = sign.size() + number.size();
  size_t pad = width > 0 && static_cast<size_t>(width) > len ? static_cast<size_t>(width) - len : 0;
  // '-' is tested before '0' and so wins when both are given. Zeros go between the sign and the
  // number.
  if (flags.find('-') != std::string::npos) return sign + number + std::string(pad, ' ');
  if (flags.find('0') != std::string::npos) return sign + std::string(pad, '0') + number;
  return std::string(pad, ' ') + sign + number;
}
}  // namespace

// One conversion at a time: the Windows length modifiers are translated to this platform's,
// wide strings are converted to the ANSI code page, and %n is never written through.
void CString::FormatV(LPCTSTR lpszFormat, va_list argList) {
  // Built apart from m_str, so that an argument may point into this very string: its text stays
  // valid until the swap at the end.
  std::string out;
  va_list args;
  // Works on a copy, so the caller's argList is not moved on.
  va_copy(args, argList);
  const char* p = lpszFormat ? lpszFormat : "";
  while (*p) {
    if (*p != '%') {
      const char* q = std::strchr(p, '%');
      size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    // flags, width, precision (either may be '*')
    const char* flagsBegin = p;
    unsigned flagBits = 0;
    for (unsigned bit; (bit = FlagBit(*p)) != 0; ++p) flagBits |= bit;
    const char* flagsEnd = p;
    bool starLeft = false;  // a negative width from the arguments
    int width = 0;
    // Arguments are taken in the order of the format: a '*' width, then a '*' precision, then the
    // value.
    if (*p == '*') {
      width = va_arg(args, int);
      if (width < 0) {
        starLeft = true;
        flagBits |= kLeft;
        width = -width;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') width = std::min(width * 10 + (*p++ - '0'), kMaxField);
    }
    // Caps a width from the arguments as well. In the digit loop the cap at each step keeps width
    // * 10 within an int however many digits follow.
    width = std::min(width, kMaxField);
    int precision = -1;
    if (*p == '.') {
      ++p;
      // A point with no digits after it means a precision of 0, not the default.
      precision = 0;
      if (*p == '*') {
        precision = va_arg(args, int);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') precision = std::min(precision * 10 + (*p++ - '0'), kMaxField);
      }
      // a negative precision from the arguments means none
      precision = precision >= 0 ? std::min(precision, kMaxField) : -1;
    }
    // The conversion for this platform's printf, where it is still used.
    auto flags = [&] { return std::string(flagsBegin, flagsEnd) + (starLeft ? "-" : ""); };
    // Rebuilt from the parsed parts, with '*' values written out as numbers. The length modifier
    // is left out: by then the value is a double or a narrow string, which need none.
    auto spec = [&](char c) {
      std::string text = "%" + flags();
      if (width) text += std::to_string(width);
      if (precision >= 0) text += '.' + std::to_string(precision);
      return text + c;
    };
    // length: h hh l ll L I64 I32 (Windows widths: l is 32 bits)
    enum { kDefault, kShort, kChar, kLong, kWide64 } len = kDefault;
    // Longer modifiers are tested before their shorter beginnings, "ll" before 'l' and "hh" before
    // 'h'. I32 leaves len at its default, as an int is already 32 bits.
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      len = kWide64;
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      p += 3;
    } else if (p[0] == 'l' && p[1] == 'l') {
      len = kWide64;
      p += 2;
    } else if (p[0] == 'h' && p[1] == 'h') {
      len = kChar;
      p += 2;
    } else if (*p == 'h') {
      len = kShort;
      ++p;
    } else if (*p == 'l' || *p == 'w') {
      len = kLong;
      ++p;
    } else if (*p == 'L' || *p == 'z' || *p == 't' || *p == 'j') {
      ++p;
    }
    char conv = *p;
    // The format ends inside a conversion: what there is of it, from the '%' on, is copied as
    // text.
    if (!conv) {
      out.append(start);
      break;
    }
    ++p;
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        const bool isSigned = conv == 'd' || conv == 'i';
        unsigned long long magnitude = 0;
        bool negative = false;
        if (len == kWide64) {
          const long long v = va_arg(args, long long);
          negative = isSigned && v < 0;
          // Negated as unsigned, since the lowest long long has no positive counterpart: it gives
          // 2^63 correctly.
          magnitude = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        } else {
          int v = va_arg(args, int);
          // Smaller types arrive as int and are cut to their width here: 65535 prints as -1 with
          // %hd and as 65535 with %hu.
          if (len == kShort) v = isSigned ? static_cast<short>(v) : static_cast<unsigned short>(v);
          if (len == kChar) v = isSigned ? static_cast<signed char>(v) : static_cast<unsigned char>(v);
          negative = isSigned && v < 0;
          // Unsigned conversions go through a 32-bit type first, so -1 with %u gives 4294967295
          // and is not widened to 64 bits.
          magnitude = !isSigned ? static_cast<unsigned>(v)
                      : negative ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(v))
                                 : static_cast<unsigned long long>(v);
        }
        AppendInteger(out, flagBits, width, precision, conv, magnitude, negative);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
      {
        double v = va_arg(args, double);
        // Infinities and NaN have no digits to round and go to the platform's printf with the
        // other floating conversions.
        if ((conv == 'f' || conv == 'F') && std::isfinite(v)) {
          out += FixedLikeWindowsCrt(v, precision < 0 ? 6 : precision, flags(), width);
        } else {
          AppendFormatted(out, spec(conv).c_str(), v);
        }
        break;
      }
      case 'c':
      case 'C': {
        int v = va_arg(args, int);
        std::string ch;
        if (conv == 'C' || len == kLong) {
          char16_t w = static_cast<char16_t>(v);
          ch = zep::afx::WideToAnsi(std::u16string_view(&w, 1));
        } else {
          ch.assign(1, static_cast<char>(v));
        }
        // Formatted as a string, because a wide character can become two bytes in the code page,
        // which %c could not print.
        AppendFormatted(out, spec('s').c_str(), ch.c_str());
        break;
      }
      case 's':
      case 'S': {
        std::string wide;
        const char* text = nullptr;
        // %S, %ls and %ws take wide text; %s, %hs and %hS take narrow text.
        if ((conv == 'S' && len != kShort) || (conv == 's' && len == kLong)) {
          auto w = va_arg(args, const char16_t*);
          // The converted text is kept in wide, declared outside this branch, so that the pointer
          // is still valid when it is appended.
          if (w) text = (wide = zep::afx::WideToAnsi(std::u16string_view(w))).c_str();
        } else {
          text = va_arg(args, const char*);
        }
        if (!text) text = "(null)";
        // The short way covers plain and left-aligned strings; any other flag is left to printf.
        if ((flagBits & ~kLeft) == 0) {
          AppendPadded(out, text, width, precision, flagBits & kLeft);
        } else {
          AppendFormatted(out, spec('s').c_str(), text);
        }
        break;
      }
      case 'p': {
        auto v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        // A pointer is written in uppercase hex at full size without "0x", 16 digits where
        // pointers have 8 bytes. Flags, width and precision are read but not used.
        AppendFormatted(out, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                        static_cast<unsigned long long>(v));
        break;
      }
      // The argument is still taken, so that the conversions after it get theirs.
      case 'n':
        (void)va_arg(args, void*);  // never written through
        break;
      default:
        // An unknown conversion is copied as written, and no value is taken for it.
        out.append(start, static_cast<size_t>(p - start));
        break;
    }
  }
  va_end(args);
  m_str.swap(out);
}

BOOL CString::LoadString(UINT nID) {
  AfxStringLoader loader = g_loader.load();
  CString text;
  if (!loader || !loader(nID, text)) {
    // A failed load also clears the old text. The loader fills a separate string, so whatever it
    // left there on failure is dropped.
    Empty();
    return FALSE;
  }
  *this = std::move(text);
  return TRUE;
}

// ---- Raw buffer access ----

LPTSTR CString::GetBuffer(int nMinBufLength) {
  // Grows but never shrinks. The added bytes are nulls and count in GetLength until ReleaseBuffer
  // sets the real length.
  if (nMinBufLength > GetLength()) m_str.resize(static_cast<size_t>(nMinBufLength));
  return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength) {
  // A negative length cuts at the first null byte. One longer than the buffer changes nothing.
  if (nNewLength < 0)
    m_str.resize(std::strlen(m_str.c_str()));
  else if (static_cast<size_t>(nNewLength) <= m_str.size())
    m_str.resize(static_cast<size_t>(nNewLength));
}

LPTSTR CString::GetBufferSetLength(int nNewLength) {
  // Unlike GetBuffer, this also shortens the string; zero or less empties it.
  m_str.resize(nNewLength > 0 ? static_cast<size_t>(nNewLength) : 0);
  return m_str.data();
}
