// The numbered keys of an ini section: the mixer's files list lines as "0" .. "size-1", and a
// walk over that range ends at the last key the section holds, whatever its size says.
#pragma once

#include <vector>

#include "platform/win32/Types.h"

// The keys 0 .. count-1 present in the section, ascending.
std::vector<int> NumberedKeys(LPCSTR section, int count, LPCSTR file);
