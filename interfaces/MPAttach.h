// Attachment interfaces: small objects hung on host records to carry what the records lack.
#pragma once

#include <string>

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
struct IMPInfoAttachment : public IMPAttachment {};   // a track's MPTRACKTAIL

// The track settings a track record lacks, carried by its IMPInfoAttachment: what the host
// keeps of a track beside the record, and what a plug-in reads, changes and writes back with
// an attachment object of its own (Get fills one of these, Set takes one).
struct MPTRACKTAIL {
  DWORD transposeOn = 1;  // 0: the track plays untransposed (its own and the song's transposition)
  int playOffset = 0;     // 100-ns units
  DWORD record = 0;
  DWORD folder = 0;
  DWORD groupKind = 0;
  DWORD groupValue = 0;
  std::string secondString;
  DWORD groupWord = 0;
  BYTE partChannels[8] = {};
  BYTE partValues[8] = {};
  DWORD paramKinds = 0x200040;  // the kinds of data the track shows
  DWORD paramChannel = 0;       // the channel shown when the track plays every channel
  BYTE paramController = 0;
  BYTE extraH[3] = {};
};
