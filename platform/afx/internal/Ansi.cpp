#include "platform/afx/internal/Ansi.h"

#include "platform/win32/CodePage.h"

namespace zep::afx {
UINT AnsiCodePage() { return GetACP(); }

std::string WideToAnsi(std::u16string_view wide) { return zep::FromUtf16(wide); }

std::u16string AnsiToWide(std::string_view ansi) { return zep::ToUtf16(ansi); }

std::string NativePath(std::string_view ansiPath) {
  std::string path = zep::AnsiToUtf8(ansiPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}
}  // namespace zep::afx
