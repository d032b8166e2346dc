// The lending mode of a lent event list, for a caller on the audio thread that must not allocate.
#pragma once

#include "interfaces/MPHost.h"

ZEP_IID(IMPEventLending, 0x3B7E2C51, 0x0D4A, 0x4E8F, 0x9A, 0x61, 0x5C, 0x02, 0xE7, 0x3D, 0x81, 0xB4);

// Asked for from an IMPEventListLocal (QueryInterface). While lending is on, GetFirst, GetNext,
// GetPrev and Get hand out a data event's own block and an audio event's own path instead of a
// task-memory copy: the caller frees nothing, and the block is valid until the list changes or
// lending is switched off. With lending off (as every list starts and every plug-in call ends),
// the records are copies the caller frees with CoTaskMemFree, as without this interface.
struct IMPEventLending : public IUnknown {
  STDMETHOD(SetLending)(BOOL on) = 0;
};
