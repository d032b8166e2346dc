// The compressor's metering interface, read by its page and by hosts that show gain
// reduction.
#pragma once

#include "platform/com/Unknown.h"

ZEP_IID(ICompressorMeter, 0xBD5926DF, 0xF7E7, 0x4BA9, 0x9F, 0xF2, 0xB3, 0x5F, 0x64, 0x8A, 0x95, 0xE7);

struct ICompressorMeter : public IUnknown {
  // 5.
  STDMETHOD(GetCount)(int* count) = 0;
  // min(count, 5) float bit patterns: input peak squared left, right, output peak squared
  // left, right, and the lowest curve gain of the last processed chunk.
  STDMETHOD(GetValues)(unsigned count, int* values) = 0;
};
