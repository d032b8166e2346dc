#include "main/song/TaskMemory.h"

#include <cstring>

#include "platform/com/Com.h"

void* SongTaskAlloc(size_t bytes) { return CoTaskMemAlloc(bytes ? bytes : 1); }
void SongTaskFree(void* p) { CoTaskMemFree(p); }

WCHAR* SongTaskWideDup(const WCHAR* s) {
  if (!s) return nullptr;
  size_t n = 0;
  while (s[n]) ++n;
  auto* w = static_cast<WCHAR*>(SongTaskAlloc((n + 1) * sizeof(WCHAR)));
  if (w) std::memcpy(w, s, (n + 1) * sizeof(WCHAR));
  return w;
}

namespace {
// Code page 1252 differs from Latin-1 only in 0x80..0x9F.
const char16_t k1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
}  // namespace

std::string WideToAnsi(const WCHAR* s) {
  std::string out;
  if (!s) return out;
  for (; *s; ++s) {
    char16_t c = *s;
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    for (int i = 0; i < 32; ++i)
      if (k1252High[i] == c && c != 0xFFFD) mapped = static_cast<char>(0x80 + i);
    out += mapped;
  }
  return out;
}

WCHAR* AnsiToTaskWide(const std::string& s) {
  auto* w = static_cast<WCHAR*>(SongTaskAlloc((s.size() + 1) * sizeof(WCHAR)));
  if (!w) return nullptr;
  size_t i = 0;
  for (unsigned char c : s) {
    w[i++] = (c >= 0x80 && c < 0xA0) ? k1252High[c - 0x80] : c;
  }
  w[i] = 0;
  return w;
}
