/*
 * Hands each view, length included, to the win32 code page functions and returns their result.
 */
#include "platform/afx/internal/Ansi.h"

#include "platform/win32/CodePage.h"

namespace zep::afx {
std::string WideToAnsi(std::u16string_view wide) { return zep::FromUtf16(wide); }

std::u16string AnsiToWide(std::string_view ansi) { return zep::ToUtf16(ansi); }
}  // namespace zep::afx
