// Registration of an effect: its subkey of the effects key and its COM class entries.
#pragma once

#include <string>

#include "effects/framework/EffectInfo.h"

namespace zep::fx {

// HKEY_LOCAL_MACHINE key under which the system lists its own effects.
inline constexpr const char kEffectsKey[] = "Software\\VELTRA\\FX";

// Replaces the effect's subkey of the effects key (default value: the display name), then
// writes the class, ProgID and version-independent ProgID keys.
HRESULT RegisterEffect(const EffectInfo& info, const std::string& modulePath);
// Removes the effect's subkey and its class keys; keys already gone are not an error.
HRESULT UnregisterEffect(const EffectInfo& info);

}  // namespace zep::fx
