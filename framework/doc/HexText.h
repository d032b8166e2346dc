// Hexadecimal text as the editors let a user type bytes ("43 10 4C 0 0 7E").
#pragma once

#include <vector>

#include "platform/afx/String.h"

// The bytes of a hexadecimal text, one character each (the length is the byte count): case
// does not matter; characters other than digits and spaces are passed over; two digits in a
// row make one byte (the first the high digit), and a digit standing alone, before a space or
// at the end, makes a byte of its own value.
CString HexTextToBytes(LPCTSTR text);
// A system exclusive message typed as hexadecimal text, as stored after its F0: the bytes of
// HexTextToBytes, a leading F0 dropped (the status byte is not data) and F7 appended unless the
// message ends with it already. Empty for a text without digits.
std::vector<BYTE> SysExTextToBytes(LPCTSTR text);
