// Tests hold a device manager's stream lock as a status query on another thread does.
#pragma once

#include "engine/AudioDeviceManager.h"

namespace engine {

struct StreamLockHolder {
  explicit StreamLockHolder(AudioDeviceManager& m) : manager(m) { EnterCriticalSection(&manager.streamLock_); }
  ~StreamLockHolder() { LeaveCriticalSection(&manager.streamLock_); }
  AudioDeviceManager& manager;
};

}  // namespace engine
