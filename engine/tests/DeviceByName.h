// The tests choose a device manager's devices by the names they are listed under.
#pragma once

#include <string>

#include "engine/AudioDeviceManager.h"

namespace engine {

// Index of the device of that name among the kind's devices, -1 when missing.
inline int DeviceByName(AudioDeviceManager& manager, INT kind, const std::string& name) {
  INT n = 0;
  manager.EnumerateDevices(kind, &n);
  for (INT i = 0; i < n; ++i) {
    char buffer[64];
    if (SUCCEEDED(manager.GetDeviceName(kind, i, buffer, sizeof buffer, nullptr)) && name == buffer) return i;
  }
  return -1;
}

}  // namespace engine
