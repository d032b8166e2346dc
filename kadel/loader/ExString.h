// CExString: the articulation engine's string, a CString that splits itself into tokens and
// converts numbers. Texts are Shift-JIS bytes; only the multibyte tokenizer knows double-byte
// characters. Every tokenizer leaves the text as it is and writes the remainder to `rest`,
// which may be the text itself, so that a line is consumed one token per call.
#pragma once

#include "platform/afx/String.h"

class CExString : public CString {
 public:
  CExString() = default;
  CExString(const CString& s) : CString(s) {}
  CExString(const char* psz) : CString(psz) {}
  using CString::operator=;

  // Leading white space, an optional sign, then digits of the radix ("0x" allowed in radix 16);
  // saturates at the 32-bit limits. No digits: 0 and the whole text as the rest.
  int32_t ToLong(CString* rest, int radix) const;
  // A decimal real number (sign, digits, point, exponent); no number: 0.0 and the whole text.
  double ToDouble(CString* rest) const;
  void FromInt(short value, int radix);
  void FromLong(int32_t value, int radix);
  // Fixed point with at most `decimals` places, trailing zeros cut but one kept ("3.0").
  void FromDouble(double value, int decimals);

  // The first run of bytes outside `delimiters`; the rest starts at the delimiter that ended it,
  // or is empty when that delimiter is the last byte or the token reached the end.
  CString GetToken(CString* rest, CString delimiters) const;
  // As GetToken, but a Shift-JIS double-byte character is never a delimiter.
  CString GetTokenMultiByte(CString* rest, CString delimiters) const;
  // As GetToken, or the contents of a leading "(...)" group (nesting kept) with *bracketed 1.
  CString GetTokenBracket(CString* rest, int* bracketed, CString delimiters) const;

  void EraseSpace();
  void EraseSpaceOutsideQuotes();
  void EraseComment();
};

namespace zep::kadel {
// Lead bytes of a Shift-JIS double-byte character.
inline bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Second bytes of a Shift-JIS double-byte character.
inline bool IsSjisTrail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
}  // namespace zep::kadel
