// Whole-file stores shared by processes: an exclusive lock beside the file, change detection,
// and atomic replacement (temporary file, then rename). Internal to the layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zep::win32 {

// Identity of one version of a file; equal stamps mean the content is unchanged.
struct FileStamp {
  uint64_t dev = 0, ino = 0, size = 0, mtimeNs = 0;
  bool exists = false;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path);
// False when the file does not exist or cannot be read.
bool readWholeFile(const std::string& path, std::string& out);
// Creates missing parent folders, writes a temporary file beside the target, syncs it to the
// disk, renames it over the target and syncs the folder. False (errno set) on failure, leaving
// the old file in place.
bool replaceFile(const std::string& path, std::string_view data);
bool makeFolders(const std::string& folder);

// Holds the lock file "<path>.lock" exclusively between processes for its lifetime.
class StoreLock {
 public:
  explicit StoreLock(const std::string& path);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace zep::win32
