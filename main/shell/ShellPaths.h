// Paths as the shell gives them: the root a path lies under, and the target of a link.
#pragma once

#include <string>

namespace zep::shell {

// The root of `path`: "//server/share/" for a network path (the whole text when nothing follows
// the share), else everything up to and including the first separator, else the whole text.
// Backslashes count as separators as slashes do.
std::string GetPathRoot(const std::string& path);

// The target of the symbolic link `path` (relative targets taken from the link's folder) in
// `out`; false and an empty `out` when `path` is no link.
bool ResolveShellLink(const std::string& path, std::string* out);

}  // namespace zep::shell
