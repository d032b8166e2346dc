// Code-page conversions. UTF-8 is coded here; 1252 and 932 go through glibc iconv, one
// converter per thread and direction. A byte that does not decode becomes U+DC00 + byte and
// encodes back to that byte ("escape"), so no input byte is ever lost.
#include "platform/win32/CodePage.h"

#include "platform/win32/Error.h"

#include <iconv.h>
#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// 0 means no override, so GetACP falls back to the environment. Other values stored here are 932
// or 1252.
std::atomic<UINT> g_acpOverride{0};

// Evaluated once per process and cached, so changing the environment after the first call has no
// effect. The result is 932 or 1252.
UINT environmentAcp() {
  static const UINT cp = [] {
    if (const char* v = std::getenv("ZEP_ACP")) {
      UINT n = static_cast<UINT>(std::strtoul(v, nullptr, 10));
      // Another number, or text that is no number, is passed over and the variables below decide.
      if (n == 932 || n == 1252) return n;
    }
    // An interface language chosen by ZEP_UI_LANG brings its code page, so that every program
    // started with it (the shell, a module's registration) reads and writes the same bytes for
    // the resource texts the window layer loads in that language.
    if (const char* v = std::getenv("ZEP_UI_LANG"); v && *v)
      return strncasecmp(v, "ja", 2) == 0 || std::strcmp(v, "1041") == 0 ? 932u : 1252u;
    // The first variable that is set and not empty decides alone: LC_ALL=C with LANG=ja_JP gives
    // 1252.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(var);
      if (v && *v) return std::strncmp(v, "ja", 2) == 0 ? 932u : 1252u;
    }
    return 1252u;
  }();
  return cp;
}

// These are low surrogates, which valid UTF-16 has only after a high one, so a lone one can carry
// a raw byte. The range starts at 0x80 because lower bytes are ASCII and decode as themselves.
bool isEscape(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

// The five bytes 1252 leaves undefined map to the C1 controls of the same number.
bool isCp1252Hole(unsigned v) { return v == 0x81 || v == 0x8D || v == 0x8F || v == 0x90 || v == 0x9D; }

// Turns the symbolic pages into a real number. It must run before supported(), which knows real
// numbers only.
UINT resolve(UINT cp) {
  if (cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_MACCP) return GetACP();
  return cp;
}

const char* iconvName(UINT cp) { return cp == 932 ? "CP932" : "CP1252"; }

// Opens each converter on first use and keeps it for the life of the thread. (iconv_t)-1, the
// failure value of iconv_open, marks one not open, so a failed open is tried again next time. Slot
// 0 is 1252, slot 1 is 932.
struct Converters {
  iconv_t decode[2] = {reinterpret_cast<iconv_t>(-1), reinterpret_cast<iconv_t>(-1)};
  iconv_t encode[2] = {reinterpret_cast<iconv_t>(-1), reinterpret_cast<iconv_t>(-1)};
  ~Converters() {
    for (iconv_t c : {decode[0], decode[1], encode[0], encode[1]})
      if (c != reinterpret_cast<iconv_t>(-1)) iconv_close(c);
  }
  iconv_t get(UINT cp, bool toUtf16) {
    int i = cp == 932 ? 1 : 0;
    iconv_t& c = toUtf16 ? decode[i] : encode[i];
    if (c == reinterpret_cast<iconv_t>(-1))
      c = toUtf16 ? iconv_open("UTF-16LE", iconvName(cp)) : iconv_open(iconvName(cp), "UTF-16LE");
    else
      iconv(c, nullptr, nullptr, nullptr, nullptr);
    return c;
  }
};

// An iconv descriptor carries state between calls and must not be used by two threads at once,
// hence one set per thread.
thread_local Converters t_converters;

// ---- UTF-8 ----

bool decodeUtf8(std::string_view in, bool strict, std::u16string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  size_t n = in.size();
  for (size_t i = 0; i < n;) {
    unsigned c = p[i];
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++i;
      continue;
    }
    // Length from the lead byte. 0 stands for bytes that cannot start a character: continuation
    // bytes, C0 and C1 (overlong by nature) and F5 and up.
    int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 0) : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    uint32_t cp = 0;
    bool ok = len > 0 && i + len <= n;
    if (ok) {
      // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or
      // four bytes. E3 81 82 gives 3, then 0xC1, then U+3042.
      cp = c & (0xFF >> (len + 1));
      for (int k = 1; k < len && ok; ++k) {
        unsigned t = p[i + k];
        ok = (t & 0xC0) == 0x80;
        cp = (cp << 6) | (t & 0x3F);
      }
      // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
      ok = ok && !(len == 3 && cp < 0x800) && !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
           !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!ok) {
      if (strict) return false;
      out.push_back(static_cast<char16_t>(0xDC00 + c));
      // Moves on by one byte, not by the expected length, so good text behind a broken sequence
      // survives: E3 81 41 becomes DCE3, DC81 and "A".
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += static_cast<size_t>(len);
  }
  return true;
}

void put3(std::string& out, uint32_t cp) {
  out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
  out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

bool encodeUtf8(std::u16string_view in, bool strict, std::string& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t c = in[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      uint32_t cp = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
      // Skips the low half, which could otherwise pass for an escape: U+1F480 is D83D DC80, and
      // DC80 on its own would add a stray byte 80.
      ++i;
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (isEscape(static_cast<char16_t>(c))) {
      if (strict) return false;
      out.push_back(static_cast<char>(c - 0xDC00));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (strict) return false;
      // D800 becomes ED A0 80. decodeUtf8 refuses that form and yields three escapes, which encode
      // to the same three bytes again.
      put3(out, c);  // a lone surrogate keeps its value in the three-byte form
    } else {
      put3(out, c);
    }
  }
  return true;
}

// ---- 1252 and 932 ----

bool decodeAnsi(UINT cp, std::string_view in, bool strict, std::u16string& out) {
  iconv_t cd = t_converters.get(cp, true);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  size_t base = out.size();
  out.resize(base + in.size() + 1);
  while (left > 0) {
    // Computed anew on each pass, because a resize may have moved the buffer.
    char* dst = reinterpret_cast<char*>(out.data() + base);
    size_t room = (out.size() - base) * 2;
    size_t before = room;
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    base += (before - room) / 2;
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      // iconv has already advanced src and left past what it converted, so the next pass resumes
      // there.
      out.resize(out.size() + left + 16);
      continue;
    }
    // EILSEQ or a truncated sequence at the end: keep the byte.
    auto b = static_cast<unsigned char>(*src);
    // The 1252 holes pass even in strict mode, since they have a defined mapping; other
    // undecodable bytes end the conversion.
    if (strict && !(cp == 1252 && isCp1252Hole(b))) return false;
    if (base >= out.size()) out.resize(out.size() + left + 16);
    out[base++] = cp == 1252 && isCp1252Hole(b) ? static_cast<char16_t>(b) : static_cast<char16_t>(0xDC00 + b);
    ++src;
    --left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // Cuts off the spare room; what was in out before the call stays in front.
  out.resize(base);
  return true;
}

bool encodeAnsi(UINT cp, std::u16string_view in, bool strict, char defaultChar, BOOL* usedDefault,
                std::string& out) {
  iconv_t cd = t_converters.get(cp, false);
  char* src = reinterpret_cast<char*>(const_cast<char16_t*>(in.data()));
  size_t left = in.size() * 2;
  size_t base = out.size();
  out.resize(base + in.size() * 2 + 4);
  while (left > 0) {
    char* dst = out.data() + base;
    size_t room = out.size() - base;
    size_t before = room;
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    base += before - room;
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() + left + 16);
      continue;
    }
    char16_t c;
    std::memcpy(&c, src, 2);
    size_t units = 1;
    char byte;
    if (isEscape(c)) {
      // An escape gives its byte back before strict is looked at, so strict mode accepts it here,
      // unlike in encodeUtf8.
      byte = static_cast<char>(c - 0xDC00);
    } else if (cp == 1252 && c < 0x100 && isCp1252Hole(c)) {
      byte = static_cast<char>(c);
    } else {
      if (strict) return false;
      // A surrogate pair is one character and gets one default character, not two: U+1F600 in 1252
      // becomes a single "?". Taking both units also keeps the low half from being read as an
      // escape on the next pass.
      if (c >= 0xD800 && c <= 0xDBFF && left >= 4) {
        char16_t next;
        std::memcpy(&next, src + 2, 2);
        if (next >= 0xDC00 && next <= 0xDFFF) units = 2;
      }
      byte = defaultChar;
      // Set when a character was really replaced; escapes and the 1252 holes do not count.
      if (usedDefault) *usedDefault = TRUE;
    }
    if (base >= out.size()) out.resize(out.size() + left + 16);
    out[base++] = byte;
    src += units * 2;
    left -= units * 2;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(base);
  return true;
}

bool supported(UINT cp) { return cp == 1252 || cp == 932 || cp == CP_UTF8; }

bool decode(UINT cp, std::string_view in, bool strict, std::u16string& out) {
  return cp == CP_UTF8 ? decodeUtf8(in, strict, out) : decodeAnsi(cp, in, strict, out);
}

bool encode(UINT cp, std::u16string_view in, bool strict, char defaultChar, BOOL* usedDefault,
            std::string& out) {
  return cp == CP_UTF8 ? encodeUtf8(in, strict, out)
                       : encodeAnsi(cp, in, strict, defaultChar, usedDefault, out);
}

}  // namespace

UINT GetACP() {
  UINT o = g_acpOverride.load(std::memory_order_relaxed);
  return o ? o : environmentAcp();
}

UINT GetOEMCP() { return GetACP(); }

// The argument is not resolved, so CP_ACP itself gives FALSE.
BOOL IsValidCodePage(UINT cp) { return supported(cp) ? TRUE : FALSE; }

BOOL IsDBCSLeadByteEx(UINT cp, BYTE b) {
  if (resolve(cp) != 932) return FALSE;
  // In 932 the bytes A0 to DF between the two ranges stand alone; they are not the first of a
  // pair.
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

BOOL IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(CP_ACP, b); }

// Stays put on the terminating zero. A lead byte followed by the zero counts as one byte, so a
// cut-off pair cannot carry the pointer past the end.
LPSTR CharNextA(LPCSTR p) {
  if (!*p) return const_cast<LPSTR>(p);
  if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) return const_cast<LPSTR>(p + 2);
  return const_cast<LPSTR>(p + 1);
}

// Walks from the start, because a byte alone does not tell whether it is a trail byte: in 83 5C
// the second byte has the value of a backslash. From behind that pair the result is the 83. With p
// at start the result is start.
LPSTR CharPrevA(LPCSTR start, LPCSTR p) {
  LPCSTR prev = start;
  for (LPCSTR q = start; q < p;) {
    prev = q;
    LPCSTR next = CharNextA(q);
    if (next == q) break;
    q = next;
  }
  return const_cast<LPSTR>(prev);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int dstChars) {
  UINT cp = resolve(codePage);
  if (!src || srcBytes == 0 || srcBytes < -1 || dstChars < 0 || !supported(cp) || (dstChars > 0 && !dst)) {
    SetLastError(supported(cp) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminating zero is converted too and counted in the result; with an explicit
  // length no zero is added.
  size_t n = srcBytes == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcBytes);
  std::u16string out;
  if (!decode(cp, std::string_view(src, n), (flags & MB_ERR_INVALID_CHARS) != 0, out)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // A size query does the whole conversion, so strict errors show up here as well. When a buffer
  // is given and is too small, nothing is written to it.
  if (dstChars == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(dstChars)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size() * 2);
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst,
                        int dstBytes, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  UINT cp = resolve(codePage);
  if (!src || srcChars == 0 || srcChars < -1 || dstBytes < 0 || !supported(cp) || (dstBytes > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = srcChars == -1 ? zep::WideLength(src) + 1 : static_cast<size_t>(srcChars);
  // Cleared before converting, because encodeAnsi just sets it to TRUE. For UTF-8 it stays FALSE
  // and the default character is not used.
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  std::string out;
  if (!encode(cp, std::u16string_view(src, n), (flags & WC_ERR_INVALID_CHARS) != 0,
              defaultChar && *defaultChar ? *defaultChar : '?', usedDefaultChar, out)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (dstBytes == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(dstBytes)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}

namespace zep {

// Takes effect at the next lookup, for all threads; 0 returns to the environment's choice. Other
// pages, UTF-8 included, are ignored, which keeps GetACP at 932 or 1252.
void SetAnsiCodePage(UINT codePage) {
  if (codePage == 0 || codePage == 932 || codePage == 1252) g_acpOverride.store(codePage);
}

// Lenient conversion: bad bytes become escapes. An unsupported page yields an empty string, with
// no other sign of failure.
std::u16string ToUtf16(std::string_view bytes, UINT codePage) {
  std::u16string out;
  UINT cp = resolve(codePage);
  if (supported(cp)) decode(cp, bytes, false, out);
  return out;
}

// Characters the page lacks become "?", so text outside it does not survive a round trip, while
// escapes do.
std::string FromUtf16(std::u16string_view text, UINT codePage) {
  std::string out;
  UINT cp = resolve(codePage);
  if (supported(cp)) encode(cp, text, false, '?', nullptr, out);
  return out;
}

std::string AnsiToUtf8(std::string_view ansi, UINT codePage) {
  return Utf16ToUtf8(ToUtf16(ansi, codePage));
}

std::string Utf8ToAnsi(std::string_view utf8, UINT codePage) {
  return FromUtf16(Utf8ToUtf16(utf8), codePage);
}

// Counts UTF-16 units up to the zero, so a surrogate pair counts as two. The string must be
// terminated.
size_t WideLength(LPCWSTR s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace zep
