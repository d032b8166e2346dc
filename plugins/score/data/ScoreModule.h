// What the score module keeps beside its objects: its folder (where the percussion and
// instrument-type tables lie), its profile key, and its self-registration.
#pragma once

#include <string>

#include "platform/win32/Types.h"

namespace zep::score {

// HKEY_CURRENT_USER subkey of this module's settings.
inline constexpr const char kProfileKey[] = "Software\\VELTRA\\MERLUNE\\ScoreData";

// The folder of the module file, ending in a separator; empty when it cannot be told.
std::string ModuleFolder();

// The class key and the plug-in key ("Type" 2, "NativeType" 4). S_OK or SELFREG_E_CLASS;
// what was written before a failure stays.
HRESULT RegisterScoreData();
// Removes the plug-in key, and only when that succeeded the class key. S_OK or SELFREG_E_CLASS.
HRESULT UnregisterScoreData();

}  // namespace zep::score
