// Persistence interfaces: an object names its class and saves itself to, or loads itself
// from, a stream.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/com/StorageInterfaces.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_com)

ZEP_IID(IPersist, 0x0000010C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
ZEP_IID(IPersistStream, 0x00000109, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
ZEP_IID(IPersistStreamInit, 0x7FD52380, 0x4E07, 0x101B, 0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7,
        0x13);

struct IPersist : public IUnknown {
  STDMETHOD(GetClassID)(CLSID* clsid) = 0;
};
using LPPERSIST = IPersist*;

struct IPersistStream : public IPersist {
  // S_OK when changed since the last save, S_FALSE when not.
  STDMETHOD(IsDirty)() = 0;
  STDMETHOD(Load)(IStream* stream) = 0;
  STDMETHOD(Save)(IStream* stream, BOOL clearDirty) = 0;
  STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) = 0;
};
using LPPERSISTSTREAM = IPersistStream*;

struct IPersistStreamInit : public IPersist {
  STDMETHOD(IsDirty)() = 0;
  STDMETHOD(Load)(IStream* stream) = 0;
  STDMETHOD(Save)(IStream* stream, BOOL clearDirty) = 0;
  STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) = 0;
  STDMETHOD(InitNew)() = 0;
};
using LPPERSISTSTREAMINIT = IPersistStreamInit*;

ZEP_PUBLIC_END(zep_com)
