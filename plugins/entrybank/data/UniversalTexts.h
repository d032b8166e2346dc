// The value texts and summaries of the universal real-time messages (controller destination,
// global parameter control, key-based instrument control): what their pages show and what the
// describer names them by. The data is the event's, from the ID byte to F7.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/Types.h"

namespace entrybank {

std::string DestinationSummary(const BYTE* data, size_t length);
std::string GlobalSummary(const BYTE* data, size_t length);
std::string KeyBasedSummary(const BYTE* data, size_t length);

// Value texts by page and parameter id.
std::string DestinationValueText(int parameter, int v);
std::string ReverbValueText(int parameter, int v);
std::string ChorusValueText(int parameter, int v);
std::string KeyBasedValueText(int controller, int v);

}  // namespace entrybank
