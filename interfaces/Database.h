// The data-entry database component, created by the song document.
#pragma once

#include "platform/com/Unknown.h"

ZEP_IID(IDatabaseManager, 0x1EB48FE0, 0x884F, 0x48E2, 0xAF, 0xCD, 0xE6, 0x9A, 0x83, 0x39, 0x9B, 0x91);

// Registration key of the database manager classes (HKEY_LOCAL_MACHINE; subkey names are CLSIDs).
inline constexpr const char* kDatabaseManagerKey = "Software\\Veltra\\DatabaseManager";

struct IDatabaseManager : public IUnknown {
  STDMETHOD(Connect)(IUnknown* host) = 0;  // the host's IUnknown
  STDMETHOD(Disconnect)() = 0;             // before the last Release
};
