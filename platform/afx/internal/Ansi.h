// Conversions between the ANSI code page and UTF-16 as the string classes need them.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/Types.h"

namespace zep::afx {
UINT AnsiCodePage();
std::string WideToAnsi(std::u16string_view wide);
std::u16string AnsiToWide(std::string_view ansi);
// A path of the original system (ANSI bytes, backslash separators) as this system's
// file-system name (UTF-8, slashes).
std::string NativePath(std::string_view ansiPath);
}  // namespace zep::afx
