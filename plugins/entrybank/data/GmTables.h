// The built-in General MIDI Level 1 and Level 2 voice tables and drum kits, in the layout of a
// device's voice tables, for the GM level a device entry carries.
#pragma once

#include "interfaces/Database.h"

namespace entrybank {

// The root node (one MSB entry, 121) of the GM level's voice tree; null for a level but 1 or 2.
const tagVOICENODE* BuiltInVoiceTable(BYTE gmLevel);
// The GM level's drum kits (1 for level 1, 9 for level 2); null and 0 for any other level.
const tagDRUMKIT* BuiltInDrumKits(BYTE gmLevel, int* count);

}  // namespace entrybank
