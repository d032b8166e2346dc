/*
 * Turns typed hexadecimal text into bytes in one pass, holding back at most one unpaired digit;
 * the system exclusive form then adjusts both ends of the result.
 */
#include "framework/doc/HexText.h"

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

CString HexTextToBytes(LPCTSTR text) {
  CString bytes;
  if (!text) return bytes;
  int pending = -1;  // a high digit waiting for its low digit
  for (const char* p = text; *p; ++p) {
    const int digit = DigitValue(*p);
    if (digit >= 0) {
      if (pending < 0) {
        pending = digit;
      } else {
        // In "43 0", the 4 waits until the 3 makes 4 * 16 + 3 = 0x43; the lone 0 becomes a zero
        // byte after the loop.
        bytes += static_cast<TCHAR>(pending * 16 + digit);
        pending = -1;
      }
    } else if (*p == ' ' && pending >= 0) {
      bytes += static_cast<TCHAR>(pending);
      pending = -1;
    }
  }
  if (pending >= 0) bytes += static_cast<TCHAR>(pending);
  return bytes;
}

std::vector<BYTE> SysExTextToBytes(LPCTSTR text) {
  const CString bytes = HexTextToBytes(text);
  // GetLength bounds the copy because a zero byte is valid data here, not an end mark.
  const auto* p = reinterpret_cast<const BYTE*>(static_cast<LPCTSTR>(bytes));
  std::vector<BYTE> out(p, p + bytes.GetLength());
  if (!out.empty() && out.front() == 0xF0) out.erase(out.begin());
  if (!out.empty() && out.back() != 0xF7) out.push_back(0xF7);
  return out;
}
