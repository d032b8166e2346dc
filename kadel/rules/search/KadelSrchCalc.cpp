#include "kadel/rules/search/KadelSrchCalc.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "kadel/shell/KadelUtil.h"

using zep::kadel::srch::Low32;
using zep::kadel::srch::Trunc;

template <typename F>
int CKadelSrchCalc::ReadAll(F f, double failValue) {
  std::vector<double> in(static_cast<size_t>(GetInNum()));
  bool ok = true;
  for (int k = 1; k <= GetInNum(); ++k) ok = ReadIn(k, &in[static_cast<size_t>(k - 1)]) && ok;
  const double result = ok ? f(in) : failValue;
  ok = WriteVal(1, result) && ok;
  return ok ? 0 : 1;
}

int CKadelSrchCopy::Search() {
  return ReadAll([](const std::vector<double>& v) { return v[0]; }, 0.0);
}

int CKadelSrchInt::Search() {
  return ReadAll([](const std::vector<double>& v) { return static_cast<double>(Low32(v[0])); }, 0.0);
}

int CKadelSrchFrac::Search() {
  return ReadAll([](const std::vector<double>& v) { return v[0] - static_cast<double>(Trunc(v[0])); }, 0.0);
}

int CKadelSrchRnd::Search() {
  return ReadAll(
      [](const std::vector<double>& v) {
        const double a = std::fabs(v[0]);
        const double r = CKadelUtil::Rand3(-a, a);  // a number is drawn also for 0
        return a == 0.0 ? 0.0 : r;
      },
      0.0);
}

int CKadelSrchPow::Search() {
  return ReadAll([](const std::vector<double>& v) { return std::pow(v[0], v[1]); }, 0.0);
}

int CKadelSrchRem::Search() {
  return ReadAll(
      [](const std::vector<double>& v) {
        const int64_t x = Low32(v[0]), y = Low32(v[1]);
        // 64-bit arithmetic gives -2147483648 by -1 the remainder 0 instead of a trap.
        return y == 0 ? 0.0 : static_cast<double>(static_cast<int32_t>(x % y));
      },
      0.0);
}

int CKadelSrchGetBit::Search() {
  return ReadAll(
      [](const std::vector<double>& v) {
        const int64_t bit = Trunc(v[1]);
        if (bit < 0 || bit > 31) return 0.0;
        return (static_cast<uint32_t>(Low32(v[0])) >> bit) & 1u ? 1.0 : 0.0;
      },
      0.0);
}

int CKadelSrchPutBit::Search() {
  return ReadAll(
      [](const std::vector<double>& v) {
        uint32_t x = static_cast<uint32_t>(Low32(v[0]));
        const int64_t bit = Trunc(v[1]);
        if (bit >= 0 && bit <= 31) {
          if (Trunc(v[2]) != 0) x |= 1u << bit;
          else x &= ~(1u << bit);
        }
        return static_cast<double>(x);
      },
      0.0);
}

int CKadelSrchLim::Search() {
  double x = 0.0, low = 0.0, high = 0.0;
  bool ok = ReadIn(1, &x);
  ok = ReadIn(2, &low) && ok;
  ok = ReadIn(3, &high) && ok;
  double result = x;
  if (ok && low <= high) result = x < low ? low : x > high ? high : x;
  ok = WriteVal(1, result) && ok;
  return ok ? 0 : 1;
}

int CKadelSrchValCmp::Search() {
  double x = 0.0, y = 0.0, tol = 0.0;
  bool ok = ReadIn(1, &x);
  ok = ReadIn(2, &y) && ok;
  ok = ReadIn(3, &tol) && ok;
  const double t = std::fabs(tol);
  const double result = ok && y - t <= x && x <= y + t ? 1.0 : 0.0;
  ok = WriteVal(1, result) && ok;
  return ok ? 0 : 1;
}

int CKadelSrchValMore::Search() {
  double x = 0.0, y = 0.0;
  bool ok = ReadIn(1, &x);
  ok = ReadIn(2, &y) && ok;
  ok = WriteVal(1, ok && x > y ? 1.0 : 0.0) && ok;
  return ok ? 0 : 1;
}

int CKadelSrchValLess::Search() {
  double x = 0.0, y = 0.0;
  bool ok = ReadIn(1, &x);
  ok = ReadIn(2, &y) && ok;
  ok = WriteVal(1, ok && x < y ? 1.0 : 0.0) && ok;
  return ok ? 0 : 1;
}

int CKadelSrchValToHexStr::Search() {
  double x = 0.0, bytes = 0.0;
  bool ok = ReadIn(1, &x);
  if (ok && x < 0) {
    SetErrInfo(GetInElm(1));
    ok = false;
  }
  const bool bytesRead = ReadIn(2, &bytes);
  if (bytesRead && bytes < 1) SetErrInfo(GetInElm(2));
  ok = bytesRead && bytes >= 1 && ok;
  CString text;
  if (ok) {
    const int64_t digits = 2 * Trunc(bytes);
    const int64_t largest = digits < 8 ? (int64_t{1} << (4 * digits)) - 1 : 2147483647;
    int32_t v = Low32(x);
    if (v > largest) {
      SetErrInfo(GetOutElm(1));
      ok = false;
      v = largest;
    }
    // More digits than a 32-bit value has are zeros; a huge count is kept to what a text holds.
    // A value of 2^31 and above is negative here and prints as its 32 bits.
    text.Format("%0*x", static_cast<int>(digits < 4096 ? digits : 4096), static_cast<unsigned>(v));
  }
  ok = WriteStr(1, text) && ok;
  return ok ? 0 : 1;
}
