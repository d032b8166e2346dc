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

// The fields the universal real-time pages edit: a message's parameter and value pairs, the
// names of their parameters and the texts of their values.
enum class UniversalKind { kDestination, kGlobal, kKeyBased };
// The index of the first pair's parameter byte; 0 when the message has no pairs to edit (a
// destination type other than 1 and 3, a global slot other than reverb and chorus).
size_t UniversalPairStart(UniversalKind kind, const BYTE* data, size_t length);
std::string UniversalParameterName(UniversalKind kind, const BYTE* data, size_t length, int id);
std::string UniversalValueText(UniversalKind kind, const BYTE* data, size_t length, int id, int v);

}  // namespace entrybank
