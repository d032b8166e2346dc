// How a host finds the property pages of an effect object.
#pragma once

#include "platform/com/Unknown.h"

// A counted array of class identifiers in task memory; the receiver frees pElems.
struct CAUUID {
  ULONG cElems;
  GUID* pElems;
};

ZEP_IID(ISpecifyPropertyPages, 0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);

struct ISpecifyPropertyPages : public IUnknown {
  STDMETHOD(GetPages)(CAUUID* pages) = 0;
};
