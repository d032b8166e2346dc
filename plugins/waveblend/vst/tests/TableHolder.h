// Holds a VST instance table's lock from a test, as a registration does while it changes the
// table.
#pragma once

#include <mutex>

#include "plugins/waveblend/vst/DocTables.h"

namespace zep::mixer {

struct VstInstanceMapHolder {
  template <class Object>
  explicit VstInstanceMapHolder(CVstInstanceMap<Object>& map) : held(map.m_lock) {}
  std::unique_lock<std::mutex> held;
};

}  // namespace zep::mixer
