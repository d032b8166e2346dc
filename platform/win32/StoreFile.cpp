// Lock, read and atomic replacement of whole-file stores.
#include "platform/win32/internal/StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zep::win32 {

FileStamp stampOf(const std::string& path) {
  FileStamp s;
  struct stat st;
  // A failed stat leaves the default stamp with exists false, so two stamps of a missing file
  // compare equal.
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = static_cast<uint64_t>(st.st_size);
  // Seconds and nanoseconds are folded into one number: 2 s and 5 ns give 2000000005. The seconds
  // are widened first, so the product is computed in 64 bits.
  s.mtimeNs = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec);
  return s;
}

bool readWholeFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool makeFolders(const std::string& folder) {
  if (folder.empty()) return true;
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = folder.find_last_of('/');
  // Parents are made first, by recursion: a/b/c needs a/b, which needs a. A slash at position 0 is
  // the root and ends the recursion.
  if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash))) return false;
  // EEXIST counts as success because another process may make the folder between the stat above
  // and this call.
  return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

bool replaceFile(const std::string& path, std::string_view data) {
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && !makeFolders(path.substr(0, slash))) return false;
  // The process and thread ids keep concurrent writers off each other's temporary file, and
  // staying in the target's folder lets the rename work within one file system.
  std::string temp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(::gettid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // close and unlink may overwrite errno, so the write's own error is kept across them.
      int e = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = e;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The data on the disk before the name points at it, and the new name on the disk after.
  const bool synced = ::fsync(fd) == 0;
  int e = errno;
  const bool closed = ::close(fd) == 0;
  // The first failure is the one reported: fsync's error stands even when close fails too.
  if (synced && !closed) e = errno;
  if (!synced || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    if (synced && closed) e = errno;
    ::unlink(temp.c_str());
    errno = e;
    return false;
  }
  // The rename is already done, so a folder that cannot be opened or synced does not change the
  // result. A bare name syncs ".", and /a syncs "/".
  const int folder = ::open(slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

StoreLock::StoreLock(const std::string& path) {
  std::string lockPath = path + ".lock";
  size_t slash = lockPath.find_last_of('/');
  if (slash != std::string::npos) makeFolders(lockPath.substr(0, slash));
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ >= 0)
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

}  // namespace zep::win32
