// Code pages: the ANSI code page of the process (1252 or 932), conversions between it, UTF-8
// and UTF-16. Undecodable bytes are never dropped: each becomes U+DC00 + byte in UTF-16 and
// turns back into the same byte on the way out, so bytes -> UTF-16 -> bytes is the identity.
#pragma once

#include "platform/win32/Types.h"

#include <string>
#include <string_view>

#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_MACCP = 2;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x1;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// The ANSI code page: ZEP_ACP when set, else 932 for a Japanese locale (LANG, LC_ALL,
// LC_MESSAGES), else 1252. zep::SetAnsiCodePage changes it for the whole process.
UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT codePage);
BOOL IsDBCSLeadByte(BYTE b);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b);
LPSTR CharNextA(LPCSTR p);
LPSTR CharPrevA(LPCSTR start, LPCSTR p);

// Lengths count units; -1 means up to and including the terminating NUL. A destination size
// of 0 asks for the needed size. MB_ERR_INVALID_CHARS makes invalid input fail with
// ERROR_NO_UNICODE_TRANSLATION instead of being kept.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int dstChars);
// Characters the code page cannot hold become the default character ("?" unless given).
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst,
                        int dstBytes, LPCSTR defaultChar, LPBOOL usedDefaultChar);

namespace zep {
// Supported values: 1252, 932 (0 restores the environment's choice).
void SetAnsiCodePage(UINT codePage);

std::u16string ToUtf16(std::string_view bytes, UINT codePage = CP_ACP);
std::string FromUtf16(std::u16string_view text, UINT codePage = CP_ACP);
std::string AnsiToUtf8(std::string_view ansi, UINT codePage = CP_ACP);
std::string Utf8ToAnsi(std::string_view utf8, UINT codePage = CP_ACP);
inline std::u16string Utf8ToUtf16(std::string_view s) { return ToUtf16(s, CP_UTF8); }
inline std::string Utf16ToUtf8(std::u16string_view s) { return FromUtf16(s, CP_UTF8); }
// Length of a NUL-terminated UTF-16 string.
size_t WideLength(LPCWSTR s);
}  // namespace zep

ZEP_PUBLIC_END(zep_win32)
