// Conversions between the ANSI code page and UTF-16 as the string classes need them.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/Types.h"

namespace zep::afx {
std::string WideToAnsi(std::u16string_view wide);
std::u16string AnsiToWide(std::string_view ansi);
}  // namespace zep::afx
