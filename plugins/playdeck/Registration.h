// The bars' registry entries: each bar's document and page classes under HKEY_CLASSES_ROOT
// and its key under the transport-bar key with its "Bar Type". The first failing step ends
// with SELFREG_E_CLASS and leaves what was written.
#pragma once

#include "platform/com/Com.h"

namespace zep::playdeck {
HRESULT RegisterBars();
HRESULT UnregisterBars();
}  // namespace zep::playdeck
