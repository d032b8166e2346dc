#include "main/song/TaskMemory.h"

#include <cstring>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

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

// The system's ANSI code page; bytes it cannot decode travel as escapes and come back
// unchanged, so a path keeps every byte whatever its encoding.
std::string WideToAnsi(const WCHAR* s) {
  if (!s) return std::string();
  return zep::FromUtf16(std::u16string_view(s, zep::WideLength(s)), CP_ACP);
}

WCHAR* AnsiToTaskWide(const std::string& s) {
  const std::u16string wide = zep::ToUtf16(s, CP_ACP);
  auto* w = static_cast<WCHAR*>(SongTaskAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (!w) return nullptr;
  std::memcpy(w, wide.data(), wide.size() * sizeof(WCHAR));
  w[wide.size()] = 0;
  return w;
}
