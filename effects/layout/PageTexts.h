// Text tables shared by the effect pages.
#pragma once

namespace zep::fx {

// 128 entries: entry 0 empty, entry v the value v - 64 ("-63" .. "63").
extern const char* const kSignedTexts[128];
// "0" .. "127".
extern const char* const kPlainTexts[128];
// LFO values 0..127 as rates in Hz.
extern const char* const kLfoTexts[128];
// The 61 frequency indexes in kHz, "0.020" .. "20.0".
extern const char* const kFrequencyTexts[61];

}  // namespace zep::fx
