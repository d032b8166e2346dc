// The percussion set of a staff: 128 percussion notes and 26 percussion groups, read from the
// profile file "perc.ini" when it exists, else taken from the built-in tables.
#pragma once

#include <string>

#include "plugins/score/data/StaffInfo.h"

namespace zep::score {

// The file beside the module.
std::string PercussionFilePath();
// Fills every group and note of the set from the file at `path`, or from the built-in tables
// when there is no such file.
void FillPercussionSet(CStaffInfo* info, const std::string& path);

}  // namespace zep::score
