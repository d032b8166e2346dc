// The staff window's records are byte-packed: tests read their fields by value, since a
// reference bound to a packed field may be misaligned.
#pragma once

namespace zep::score::test {

template <class T>
constexpr T Packed(T value) {
  return value;
}

}  // namespace zep::score::test
