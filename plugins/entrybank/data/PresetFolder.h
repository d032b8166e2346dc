// Where a device's preset files lie: the first ".tpm" file of the preset editor's folder (its
// sub-folders searched depth first), and the "Preset.ini" that goes with it.
#pragma once

#include <string>

namespace entrybank {

// The first file whose extension is exactly ".tpm" in the folder, else in its sub-folders in
// name order, depth first; empty when there is none.
std::string FindPresetFile(const std::string& folder);
// The preset ini for a preset file: beside the file's bank folders with "Tessivox" in place of
// the second level up, else the same path under the user's data folder's "VELTRA/TPX Tools".
// The last candidate built, existing or not; *exists says which. Empty for an empty path.
std::string DerivePresetIni(const std::string& presetFile, bool* exists);

}  // namespace entrybank
