// Names of the time units that cross the interfaces: a song position in ticks and a time in
// 100-ns units. Aliases only: records keep their layouts.
#pragma once

#include "platform/win32/Types.h"

namespace zep {

using Tick = INT;
using Time100ns = LONGLONG;

}  // namespace zep
