/*
 * Finds a path's root from its text alone, without touching the disk, and reads one level of a
 * symbolic link.
 */
#include "main/shell/ShellPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace zep::shell {
namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string GetPathRoot(const std::string& path) {
  // Characters past the first 260 are ignored, so the root can't be longer than that.
  const std::string text = path.substr(0, 260);
  size_t twice = std::string::npos;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (IsSeparator(text[i]) && IsSeparator(text[i + 1])) {
      twice = i;
      break;
    }
  if (twice != std::string::npos) {
    // A network path: the server and its share.
    size_t i = twice + 2;
    while (i < text.size() && !IsSeparator(text[i])) ++i;  // the server
    if (i < text.size()) ++i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;  // the share
    return i < text.size() ? text.substr(0, i + 1) : text;
  }
  for (size_t i = 0; i < text.size(); ++i)
    if (IsSeparator(text[i])) return text.substr(0, i + 1);
  return text;
}

bool ResolveShellLink(const std::string& path, std::string* out) {
  out->clear();
  struct stat st {};
  if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  // One byte more than the reported size: if readlink fills the whole buffer, the target may be
  // cut short and is refused below.
  std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
  const ssize_t n = readlink(path.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<size_t>(n) >= target.size()) return false;
  std::string text(target.data(), static_cast<size_t>(n));
  if (text.front() != '/') {
    const size_t slash = path.find_last_of('/');
    // The parts are joined as they stand: a link /a/b/link to ../c gives /a/b/../c.
    if (slash != std::string::npos) text = path.substr(0, slash + 1) + text;
  }
  *out = text;
  return true;
}

}  // namespace zep::shell
