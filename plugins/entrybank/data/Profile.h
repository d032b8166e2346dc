// The module's current ini file: every ini reader of the database sets it, then reads through it.
#pragma once

#include <string>

namespace entrybank {

void SetProfileFile(const std::string& path);
const std::string& ProfileFile();
// At most 4095 characters of the key's value; `fallback` when the key is absent.
std::string ProfileString(const std::string& section, const std::string& key, const char* fallback = "");
int ProfileInt(const std::string& section, const std::string& key, int fallback);

// The folder part of a path (up to and without the last '/' or '\'); empty when there is none.
std::string FolderOf(const std::string& path);
// A path beside `path`: its folder and `name`.
std::string Beside(const std::string& path, const char* name);
bool FileExists(const std::string& path);

}  // namespace entrybank
