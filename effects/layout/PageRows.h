// Building blocks of the effects' page layouts: the common kinds of value controls.
#pragma once

#include <cstddef>

#include "effects/layout/PageLayout.h"
#include "effects/layout/PageTexts.h"

namespace zep::fx::rows {

// Block parameter n (1..16) is control parameter n - 1.
constexpr TableControlDesc Signed(int param, UINT slider, UINT edit) {
  return {param - 1, slider, 1, 127, edit, kSignedTexts, 128, false, true};
}
constexpr TableControlDesc Gain(int param, UINT slider, UINT edit) {
  return {param - 1, slider, 52, 76, edit, kSignedTexts, 128, false, true};
}
constexpr TableControlDesc Frequency(int param, UINT slider, UINT edit, int lo, int hi) {
  return {param - 1, slider, lo, hi, edit, kFrequencyTexts, 61, false, true};
}
constexpr TableControlDesc Plain(int param, UINT slider, UINT edit, int lo = 0, int hi = 127) {
  return {param - 1, slider, lo, hi, edit, kPlainTexts, 128, false, true};
}
// Delays in 0.1 ms shown in ms; High Damp 1..10 shown as 0.1..1.0.
constexpr FloatControlDesc Tenths(int param, UINT slider, UINT edit, int hi) {
  return {param - 1, slider, 1, hi, edit, "%.1f", 0.1, 0.0, true};
}

constexpr TableControlDesc Lfo(int param, UINT slider, UINT edit) {
  return {param - 1, slider, 0, 127, edit, kLfoTexts, 128, false, true};
}
constexpr TableControlDesc Texts(int param, UINT slider, UINT edit, const char* const* texts, int count) {
  return {param - 1, slider, 0, count - 1, edit, texts, count, false, true};
}

template <size_t L, size_t T, size_t F>
constexpr EffectPageLayout Layout(UINT dialog, const char* const (&labels)[L], const TableControlDesc (&tables)[T],
                                  const FloatControlDesc (&floats)[F]) {
  return {dialog, labels, static_cast<int>(L), tables, static_cast<int>(T), floats, static_cast<int>(F)};
}
template <size_t L, size_t T>
constexpr EffectPageLayout Layout(UINT dialog, const char* const (&labels)[L], const TableControlDesc (&tables)[T]) {
  return {dialog, labels, static_cast<int>(L), tables, static_cast<int>(T), nullptr, 0};
}
// A page with a type combo box: rows of value texts that follow the sliders.
template <size_t L, size_t T, size_t N>
constexpr EffectPageLayout TypedLayout(UINT dialog, const char* const (&labels)[L], const TableControlDesc (&rows)[T],
                                       const char* const (&types)[N]) {
  return {dialog, labels, static_cast<int>(L), rows, static_cast<int>(T), nullptr, 0, types, static_cast<int>(N)};
}
// The same control with its edit read-only: the value is chosen with the slider.
constexpr TableControlDesc SliderOnly(TableControlDesc d) {
  d.readOnly = true;
  return d;
}
constexpr FloatControlDesc SliderOnly(FloatControlDesc d) {
  d.readOnly = true;
  return d;
}
// A row shown as value x scale + offset.
constexpr FloatControlDesc Scaled(int param, UINT slider, UINT edit, int lo, int hi, const char* format, double scale,
                                  double offset) {
  return {param - 1, slider, lo, hi, edit, format, scale, offset, true};
}
template <size_t L, size_t T, size_t F, size_t N>
constexpr EffectPageLayout TypedLayout(UINT dialog, const char* const (&labels)[L], const TableControlDesc (&rows)[T],
                                       const FloatControlDesc (&floats)[F], const char* const (&types)[N]) {
  return {dialog, labels, static_cast<int>(L), rows, static_cast<int>(T), floats, static_cast<int>(F),
          types, static_cast<int>(N)};
}

}  // namespace zep::fx::rows
