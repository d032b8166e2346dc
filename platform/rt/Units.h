// Names of the time units that cross the interfaces and the media layer: a song position in ticks and a time in
// 100-ns units. Aliases only: records keep their layouts.
#pragma once

#include <cstdint>

namespace zep {

using Tick = int32_t;       // INT
using Time100ns = int64_t;  // LONGLONG

}  // namespace zep
