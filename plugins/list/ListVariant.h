// What a module built from the list's sources is: the event list, or the conductor list on the
// song's conductor track. Each module defines ListBuildVariant() once.
#pragma once

#include "platform/win32/Types.h"

struct ListVariant {
  const CLSID* document;
  const CLSID* page;
  // The first build shows the conductor track's first block alone, and Select Block cannot
  // switch the conductor track as a whole.
  bool conductorOnly;
  DWORD nativeType;
  int iconIndex;
  LPCSTR aboutText;
  // The document class's registered name, in the user's language.
  LPCSTR (*documentName)();
};

const ListVariant& ListBuildVariant();
