// Hexadecimal text as the editors let a user type bytes ("43 10 4C 0 0 7E").
#pragma once

#include "platform/afx/String.h"

// The bytes of a hexadecimal text, one character each (the length is the byte count): case
// does not matter; characters other than digits and spaces are passed over; two digits in a
// row make one byte (the first the high digit), and a digit standing alone, before a space or
// at the end, makes a byte of its own value.
CString HexTextToBytes(LPCTSTR text);
