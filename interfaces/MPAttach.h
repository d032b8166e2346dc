// Attachment interfaces: small objects hung on host records to carry what the records lack.
#pragma once

#include "platform/com/Unknown.h"

ZEP_IID(IMPScoreAttachment, 0x0D8DC821, 0x59A1, 0x11D5, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0x48);
ZEP_IID(IMPValueAttachment, 0xCAF828E1, 0x59A3, 0x11D5, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0x48);
ZEP_IID(IMPInfoAttachment, 0xCAF828E2, 0x59A3, 0x11D5, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0x48);

// Get copies the object's data out, Set copies the caller's data in.
struct IMPAttachment : public IUnknown {
  STDMETHOD(Get)(void* out) = 0;
  STDMETHOD(Set)(const void* in) = 0;
};
struct IMPScoreAttachment : public IMPAttachment {};  // 24 bytes of score data
struct IMPValueAttachment : public IMPAttachment {};  // one 32-bit value (block colour)
struct IMPInfoAttachment : public IMPAttachment {};   // the tail of a track's data
