// Tests hold the MIDI bridge's lock as one of its operations does while it is busy.
#pragma once

#include <mutex>

#include "platform/media/midi/MidiBridge.h"

namespace media {

struct BridgeLockHolder {
  explicit BridgeLockHolder(MidiBridge& bridge) : lock(bridge.mutex_) {}
  std::lock_guard<std::mutex> lock;
};

}  // namespace media
