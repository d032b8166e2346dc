/*
 * Turns edit box text into bounded numbers without reporting errors: Digits gathers the decimal
 * digits, and the parsers differ in how they treat a minus sign and in their limits.
 */
#include "plugins/score/articulation/dialogs/FieldParsers.h"

#include <algorithm>

namespace zep::score {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal digits of the text accumulated, held below `cap` once it is reached.
LONG Digits(std::string_view text, LONG cap) {
  LONG v = 0;
  // Other characters drop out without ending the number: "1a2" gives 12. With a cap of 1000,
  // "12345" stays at 1000 from its fourth digit on.
  for (char c : text)
    if (IsDigit(c)) v = std::min<LONG>(v * 10 + (c - '0'), cap);
  return v;
}

}  // namespace

LONG ParseVelocity(std::string_view text) {
  if (text.find('-') != std::string_view::npos) return 0;
  return std::min<LONG>(Digits(text, 1000), 127);
}

LONG ParseCount(std::string_view text) {
  if (text.find('-') != std::string_view::npos) return 0;
  // From this cap the next step reaches at most 1,000,000,009, which still fits a 32-bit LONG.
  return Digits(text, 100000000);
}

LONG ParseCurve(std::string_view text) {
  const LONG magnitude = std::min<LONG>(Digits(text, 1000), 16);
  return !text.empty() && text.front() == '-' ? -magnitude : magnitude;
}

LONG ParsePercent(std::string_view text, LONG upper) {
  const size_t dash = text.find('-');
  if (dash != std::string_view::npos) return 1;
  const LONG v = std::min<LONG>(Digits(text, 100000), upper);
  return v == 0 ? 1 : v;
}

LONG ParseSigned(std::string_view text, LONG upper) {
  const LONG magnitude = Digits(text, std::max<LONG>(upper, 0));
  return !text.empty() && text.front() == '-' ? -magnitude : magnitude;
}

LONG ParseTrill(std::string_view text) {
  if (text.find('-') != std::string_view::npos) return 1;
  return std::min<LONG>(Digits(text, 1000), 7);
}

LONG ClampField(LONG value, LONG minimum, LONG maximum) { return std::clamp(value, minimum, maximum); }

}  // namespace zep::score
