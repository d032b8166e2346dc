// Files by handle, directories, searches, module paths and free space over POSIX.
#include "platform/win32/File.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/internal/Handles.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace zep::win32 {
namespace {

// Serves Win32 file calls with POSIX ones. Path arguments pass through HostPath or HostPathW into
// convertPath; an empty result means failure with the last error already set, so the workers just
// return. The A and W variants of a call share one worker. Open files and searches are
// KernelObject instances behind handles, and each File is also listed in g_open by device and
// inode, where opens, deletions and moves look for share conflicts. Failures end in SetLastError,
// often through errorOf, which needs errno taken before another system call changes it.
std::string convertPath(std::string p) {
  // Two leading separators in any mix are refused, so "//tmp/x" fails although POSIX would accept
  // it; "/tmp/x" passes as a host path.
  if (p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/')) {
    SetLastError(ERROR_PATH_NOT_FOUND);  // UNC and device paths do not exist here
    return std::string();
  }
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    char var[] = "ZEP_DRIVE_X";
    // Index 10 is the X of the template, so both "c:" and "C:" read ZEP_DRIVE_C.
    var[10] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    const char* root = std::getenv(var);
    if (!root || !*root) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return std::string();
    }
    std::string rest = p.substr(2);
    // With ZEP_DRIVE_C=/srv/c, "C:\data\a.txt" ends as "/srv/c/data/a.txt". "C:a.txt" gets the
    // missing slash and so is taken from the drive's root, and a bare "C:" is the root itself.
    p = std::string(root) + ((rest.empty() || rest[0] == '\\' || rest[0] == '/') ? "" : "/") + rest;
  }
  // Works bytewise because the text is already UTF-8, where 0x5C is always a real backslash; in
  // code page 932 it can be the second byte of a character.
  std::replace(p.begin(), p.end(), '\\', '/');
  // Keeps the rule that an empty result comes with an error set, for an empty input path too.
  if (p.empty()) SetLastError(ERROR_PATH_NOT_FOUND);
  return p;
}

// Purely textual, on converted paths: "a.txt" gives ".", "/a" gives "/", "/a/b" gives "/a".
std::string parentOf(const std::string& p) {
  size_t slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

// Follows symbolic links, and any stat failure counts as "no directory". It may change errno.
bool isDirectory(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Takes the errno value as an argument because the isDirectory call below may overwrite errno
// itself.
DWORD errorOf(int e, const std::string& path) {
  switch (e) {
    // For "/a/b.txt" the answer depends on "/a": if that is a directory only the file is missing,
    // otherwise the path is.
    case ENOENT: return isDirectory(parentOf(path)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBUSY: case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
  }
}

// Always FALSE, so a caller can set the error and leave in one return statement.
BOOL failWith(int e, const std::string& path) {
  SetLastError(errorOf(e, path));
  return FALSE;
}

// ---- open files and their share modes ----

struct FileId {
  // Device and inode identify the file itself, so opens through hard links, symbolic links or
  // differently spelled paths meet under one key.
  uint64_t dev, ino;
  bool operator<(const FileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

class File;
std::mutex g_openLock;
// One file can be open several times, hence a multimap. The pointers do not own; they are valid
// while g_openLock is held, because ~File removes its entry under that lock before the object goes
// away.
std::multimap<FileId, File*> g_open;

// Owns the descriptor. Calls hold a shared_ptr while they work, so the descriptor is not closed
// under a running read or write even if the handle is closed meanwhile.
class File : public KernelObject {
 public:
  // Takes over fd. deleteOnClose is the host path to unlink at the end, or empty to keep the file.
  File(int fd, FileId id, DWORD access, DWORD share, std::string deleteOnClose)
      : fd(fd), id(id), access(access), share(share), deleteOnClose(std::move(deleteOnClose)) {
    std::lock_guard g(g_openLock);
    g_open.emplace(id, this);
  }
  ~File() override {
    {
      std::lock_guard g(g_openLock);
      auto range = g_open.equal_range(id);
      // The entry is found by pointer, since erasing by key would also drop the share modes of
      // other opens of the same file.
      for (auto it = range.first; it != range.second; ++it)
        if (it->second == this) {
          g_open.erase(it);
          break;
        }
    }
    // POSIX allows removing the name while the descriptor is still open, so this can precede the
    // close.
    if (!deleteOnClose.empty()) ::unlink(deleteOnClose.c_str());
    ::close(fd);
  }
  int fd;
  FileId id;
  DWORD access, share;
  std::string deleteOnClose;
};

// An access of 0 wants neither reading nor writing: other handles' share modes do not stop it,
// though its own share mode is still checked against them, and createFile opens it O_RDONLY.
bool wantsRead(DWORD a) { return (a & (GENERIC_READ | GENERIC_ALL | 0x1)) != 0; }
bool wantsWrite(DWORD a) { return (a & (GENERIC_WRITE | GENERIC_ALL | 0x2 | 0x4)) != 0; }

// Whether a new open (access, share) or a deletion conflicts with the handles already open.
bool shareConflict(const FileId& id, DWORD access, DWORD share, bool deleting) {
  std::lock_guard g(g_openLock);
  auto range = g_open.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) {
    const File& f = *it->second;
    // A deletion needs FILE_SHARE_DELETE from each open handle. Access and share are not looked at
    // here, so the callers pass 0.
    if (deleting) {
      if (!(f.share & FILE_SHARE_DELETE)) return true;
      continue;
    }
    // Both sides must agree. If a reader is open with FILE_SHARE_READ only, a new writer fails on
    // the second test, and a new reader that shares nothing fails on the third.
    if ((wantsRead(access) && !(f.share & FILE_SHARE_READ)) || (wantsWrite(access) && !(f.share & FILE_SHARE_WRITE)) ||
        (wantsRead(f.access) && !(share & FILE_SHARE_READ)) || (wantsWrite(f.access) && !(share & FILE_SHARE_WRITE)))
      return true;
  }
  return false;
}

// On failure *id is left unset, so callers may use it only after a true result.
bool idOf(const std::string& path, FileId* id) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  *id = FileId{st.st_dev, st.st_ino};
  return true;
}

// The directory and share checks come before the open, because O_TRUNC would empty a file that
// another handle protects.
HANDLE createFile(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (path.empty()) return INVALID_HANDLE_VALUE;
  // Keeps the descriptor from leaking into programs started with exec.
  int o = O_CLOEXEC;
  bool r = wantsRead(access), w = wantsWrite(access);
  o |= (r && w) ? O_RDWR : w ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    // O_EXCL makes the test for an existing name and the creation one atomic step.
    case CREATE_NEW: o |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: o |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: o |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      // Truncating changes the file, so it is refused without write access.
      if (!w) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      o |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (flags & FILE_FLAG_WRITE_THROUGH) o |= O_DSYNC;
  FileId existing;
  // Has to be asked before the open, which may create the file; the last error at the end depends
  // on the answer.
  bool existed = idOf(path, &existing);
  // POSIX would open a directory for reading, so it is refused explicitly.
  if (existed && isDirectory(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // CREATE_NEW is left out so that a taken name reports ERROR_FILE_EXISTS from the open, not a
  // sharing violation.
  if (existed && disposition != CREATE_NEW && shareConflict(existing, access, share, false)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // Counts only if the open creates the file, and the umask still applies. A new 0444 file can be
  // written through the handle that created it.
  mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = ::open(path.c_str(), o, mode);
  if (fd < 0) {
    DWORD e = errorOf(errno, path);
    SetLastError(e);
    return INVALID_HANDLE_VALUE;
  }
  // The identity comes from the descriptor, since a file just created had none when the path was
  // looked up.
  struct stat st;
  fstat(fd, &st);
  auto f = std::make_shared<File>(fd, FileId{st.st_dev, st.st_ino}, access, share,
                                  (flags & FILE_FLAG_DELETE_ON_CLOSE) ? path : std::string());
  // The last error carries information on success too: CREATE_ALWAYS and OPEN_ALWAYS tell an
  // existing file from a new one by it.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return insertHandle(f);
}

// A null result has already set ERROR_INVALID_HANDLE, so callers only return.
std::shared_ptr<File> fileOf(HANDLE h) {
  auto f = lookupAs<File>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

FILETIME fileTime(const timespec& ts) {
  // FILETIME counts 100 ns steps from 1601, and 11644473600 seconds lie between then and 1970.
  // Unix time 0 becomes 116444736000000000; a further 250 ns adds 2, as the rest is cut off.
  uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

// Read-only reflects the owner's write bit, not whether this process may write. Dot files count as
// hidden, except "." (excluded by its length) and "..".
DWORD attributesOf(const std::string& name, const struct stat& st) {
  DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  return a;
}

// A path ending in a slash gives an empty name.
std::string baseName(const std::string& p) {
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Copies a UTF-8 result out as ANSI with the Windows calls' truncation: returns the length
// without NUL, or the size needed (with NUL) when the buffer is too small.
DWORD copyAnsi(const std::string& utf8, DWORD size, LPSTR buffer) {
  std::string a = zep::Utf8ToAnsi(utf8);
  // "/tmp/" needs 6 bytes: size 5 returns 6 and leaves the buffer alone, size 6 returns 5. A
  // result not below size therefore means nothing was copied. The last error is not touched.
  if (!buffer || a.size() + 1 > size) return static_cast<DWORD>(a.size() + 1);
  std::memcpy(buffer, a.c_str(), a.size() + 1);
  return static_cast<DWORD>(a.size());
}

// Copies in blocks of 64 KiB and then carries the times over. If reading or writing fails, the
// target is removed rather than left half written.
bool copyContents(const std::string& from, const std::string& to, bool failIfExists) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failWith(errno, from);
  struct stat st;
  fstat(in, &st);
  if (S_ISDIR(st.st_mode)) {
    ::close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // The source's permission bits apply only if the target is new; an existing target keeps its
  // own.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), st.st_mode & 0777);
  if (out < 0) {
    // Saved first because the close may change errno.
    int e = errno;
    ::close(in);
    SetLastError(e == EEXIST ? ERROR_FILE_EXISTS : errorOf(e, to));
    return false;
  }
  char buf[1 << 16];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    // A write may take less than asked: if 40000 of 65536 bytes went out, the next round starts at
    // 40000 with 25536 left.
    for (ssize_t done = 0; done < n;) {
      ssize_t m = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) {
        ok = false;
        break;
      }
      done += m;
    }
    if (!ok) break;
  }
  // Taken here because futimens and the closes below can overwrite the errno of a failed read or
  // write.
  int e = errno;
  // Set after the last write, which would otherwise move the modification time again.
  timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(out, times);
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) {
    ::unlink(to.c_str());
    SetLastError(errorOf(e, to));
  }
  return ok;
}

// ---- searches ----

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// True only if the pattern covers the whole name. For "a*c" and "abc", the star first tries "c"
// against "bc", then against "c", which matches.
bool wildMatch(const char* p, const char* s) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      // An empty rest need not be tried, because the pattern now starts with something that needs
      // a character.
      for (; *s; ++s)
        if (wildMatch(p, s)) return true;
      return false;
    }
    // Case is ignored for ASCII letters only; other bytes must be equal.
    if (!*s || (*p != '?' && lowerAscii(*p) != lowerAscii(*s))) return false;
    ++p;
    ++s;
  }
  return !*s;
}

// "*.*" matches every name, and "name.*" also matches "name" without extension.
bool patternMatch(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (wildMatch(pattern.c_str(), name.c_str())) return true;
  // "readme.*" is tried again as "readme". The length test keeps a lone ".*" from shrinking to an
  // empty pattern.
  return pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
         wildMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
}

// A snapshot of the matches, complete before the first is handed out; files created or deleted
// later do not change it. next indexes the entry FindNextFileA returns next.
class Find : public KernelObject {
 public:
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

}  // namespace
}  // namespace zep::win32

using namespace zep::win32;

namespace zep {
// The conversion to UTF-8 precedes convertPath, which relies on it when it replaces backslashes.
std::string HostPath(LPCSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::string();
  }
  return convertPath(AnsiToUtf8(path));
}
std::string HostPathW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::string();
  }
  return convertPath(Utf16ToUtf8(path));
}
}  // namespace zep

// The security attributes and the template handle are ignored.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags, HANDLE) {
  return createFile(zep::HostPath(path), access, share, disposition, flags);
}

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags, HANDLE) {
  return createFile(zep::HostPathW(path), access, share, disposition, flags);
}

// Repeats a read or write until every byte moved, the end of the file (a read of 0) or an error;
// `done` tells how far it got either way.
template <class Op>
static bool transfer(Op op, DWORD bytes, DWORD* done) {
  *done = 0;
  // With 0 bytes requested no system call is made and the transfer succeeds.
  while (*done < bytes) {
    ssize_t n = op(*done, bytes - *done);
    if (n < 0 && errno == EINTR) continue;
    // *done keeps what was moved before the error, so the caller can report partial progress.
    if (n < 0) return false;
    if (n == 0) break;
    *done += static_cast<DWORD>(n);
  }
  return true;
}

// Transfers are synchronous at the current file position, so an OVERLAPPED is refused. A null
// buffer is accepted only together with 0 bytes.
static std::shared_ptr<File> fileForTransfer(HANDLE h, const void* buffer, DWORD bytes, LPOVERLAPPED overlapped) {
  auto f = fileOf(h);
  if (f && (overlapped || (!buffer && bytes))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return f;
}

// Reaching the end of the file is a success with a smaller count, 0 when already there; callers
// detect the end by the count, not the result.
BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped) {
  auto f = fileForTransfer(h, buffer, bytes, overlapped);
  if (!f) return FALSE;
  DWORD total;
  bool ok = transfer([&](DWORD at, DWORD left) { return ::read(f->fd, static_cast<char*>(buffer) + at, left); },
                     bytes, &total);
  // Stored before the error check, so a failed read also reports the bytes it got.
  if (read) *read = total;
  // The descriptor itself is open, so EBADF here means it was not opened for reading.
  if (!ok) SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
  return ok;
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped) {
  auto f = fileForTransfer(h, buffer, bytes, overlapped);
  if (!f) return FALSE;
  DWORD total;
  bool ok = transfer([&](DWORD at, DWORD left) { return ::write(f->fd, static_cast<const char*>(buffer) + at, left); },
                     bytes, &total);
  if (written) *written = total;
  // Unlike a short read, a short write is a failure.
  if (!ok || total < bytes) {
    SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

static bool seek(HANDLE h, LONGLONG distance, DWORD method, LONGLONG* result) {
  auto f = fileOf(h);
  if (!f) return false;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ::lseek(f->fd, 0, SEEK_CUR) : ::lseek(f->fd, 0, SEEK_END);
  // The target is computed first so that this case gets its own error: from 100, a distance of
  // -150 would lead to -50.
  if (base + distance < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  // A position past the end is allowed; the file grows only when something is written there or
  // SetEndOfFile is called.
  off_t pos = ::lseek(f->fd, static_cast<off_t>(base + distance), SEEK_SET);
  if (pos < 0) {
    SetLastError(ERROR_SEEK);
    return false;
  }
  *result = pos;
  return true;
}

DWORD SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method) {
  // The low half must go through DWORD, or its sign would spread into the high half: high 1 and
  // low 0 give 4294967296, high 0 and low -1 give 4294967295. Without a high half, -1 means one
  // byte back.
  LONGLONG d = distanceHigh ? static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                    static_cast<DWORD>(distance))
                            : distance;
  LONGLONG pos;
  if (!seek(h, d, method, &pos)) return INVALID_SET_FILE_POINTER;
  // The same variable is input and output: it held the upper half of the distance and now gets
  // that of the position.
  if (distanceHigh) *distanceHigh = static_cast<LONG>(pos >> 32);
  SetLastError(NO_ERROR);  // tells a position of 0xFFFFFFFF from a failure
  return static_cast<DWORD>(pos);
}

// The position does not share the return value, so success needs no reset of the last error.
BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method) {
  LONGLONG pos;
  if (!seek(h, distance.QuadPart, method, &pos)) return FALSE;
  if (newPosition) newPosition->QuadPart = pos;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE h, LARGE_INTEGER* size) {
  auto f = fileOf(h);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd, &st) != 0 || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size->QuadPart = st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE h, LPDWORD sizeHigh) {
  LARGE_INTEGER s;
  if (!GetFileSizeEx(h, &s)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(s.QuadPart) >> 32);
  // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE; the cleared error tells them
  // apart.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(s.QuadPart);
}

// Makes the current position the new end, cutting the file or extending it with zero bytes, so
// callers seek first.
BOOL SetEndOfFile(HANDLE h) {
  auto f = fileOf(h);
  if (!f) return FALSE;
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(f->fd, pos) != 0) {
    // EBADF and EINVAL are what ftruncate gives for a descriptor not open for writing.
    SetLastError(errno == EBADF || errno == EINVAL ? ERROR_ACCESS_DENIED : ERROR_DISK_FULL);
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
  auto f = fileOf(h);
  if (!f) return FALSE;
  // EINVAL means the object cannot be synced at all, as with a pipe, and counts as success.
  if (::fsync(f->fd) != 0 && errno != EINVAL) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

// Each output may be null if the caller does not need it.
BOOL GetFileTime(HANDLE h, FILETIME* creation, FILETIME* access, FILETIME* write) {
  auto f = fileOf(h);
  if (!f) return FALSE;
  struct stat st;
  fstat(f->fd, &st);
  if (creation) *creation = fileTime(st.st_ctim);  // the closest the file system keeps
  if (access) *access = fileTime(st.st_atim);
  if (write) *write = fileTime(st.st_mtim);
  return TRUE;
}

static DWORD attributes(const std::string& p) {
  if (p.empty()) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) {
    SetLastError(errorOf(errno, p));
    return INVALID_FILE_ATTRIBUTES;
  }
  return attributesOf(baseName(p), st);
}

DWORD GetFileAttributesA(LPCSTR path) { return attributes(zep::HostPath(path)); }
DWORD GetFileAttributesW(LPCWSTR path) { return attributes(zep::HostPathW(path)); }

// unlink would succeed even while the file is open, so the Windows rule is enforced by the share
// check before it.
static BOOL deleteFile(const std::string& p) {
  if (p.empty()) return FALSE;
  FileId id;
  // A missing file skips the checks; the unlink below then fails and errorOf picks between missing
  // file and missing path.
  if (idOf(p, &id)) {
    if (isDirectory(p)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (shareConflict(id, 0, 0, true)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return FALSE;
    }
  }
  return ::unlink(p.c_str()) == 0 ? TRUE : failWith(errno, p);
}

BOOL DeleteFileA(LPCSTR path) { return deleteFile(zep::HostPath(path)); }
BOOL DeleteFileW(LPCWSTR path) { return deleteFile(zep::HostPathW(path)); }

static BOOL moveFile(const std::string& from, const std::string& to, DWORD flags) {
  if (from.empty() || to.empty()) return FALSE;
  FileId id;
  // Moving takes the old name away, so it needs the same consent of open handles as a deletion.
  if (idOf(from, &id) && shareConflict(id, 0, 0, true)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  // rename silently replaces a target. RENAME_NOREPLACE refuses it atomically, without a gap
  // between test and move.
  int rc = (flags & MOVEFILE_REPLACE_EXISTING) ? ::rename(from.c_str(), to.c_str())
                                                : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (rc == 0) return TRUE;
  if (errno == EEXIST || errno == ENOTEMPTY) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // A rename cannot cross file systems, so a file is copied and the source removed only once the
  // copy succeeded. Directories are not copied and end in ERROR_NOT_SAME_DEVICE.
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !isDirectory(from)) {
    if (!copyContents(from, to, !(flags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
    ::unlink(from.c_str());
    return TRUE;
  }
  if (errno == EXDEV) {
    SetLastError(ERROR_NOT_SAME_DEVICE);
    return FALSE;
  }
  return failWith(errno, ::access(from.c_str(), F_OK) == 0 ? to : from);
}

// Without MOVEFILE_REPLACE_EXISTING an existing target makes this fail with ERROR_ALREADY_EXISTS.
BOOL MoveFileA(LPCSTR from, LPCSTR to) { return moveFile(zep::HostPath(from), zep::HostPath(to), MOVEFILE_COPY_ALLOWED); }
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) { return moveFile(zep::HostPath(from), zep::HostPath(to), flags); }
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) { return moveFile(zep::HostPathW(from), zep::HostPathW(to), flags); }

static BOOL copyFile(const std::string& from, const std::string& to, BOOL failIfExists) {
  if (from.empty() || to.empty()) return FALSE;
  return copyContents(from, to, failIfExists) ? TRUE : FALSE;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) { return copyFile(zep::HostPath(from), zep::HostPath(to), failIfExists); }
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  return copyFile(zep::HostPathW(from), zep::HostPathW(to), failIfExists);
}

static BOOL createDirectory(const std::string& p) {
  if (p.empty()) return FALSE;
  if (::mkdir(p.c_str(), 0777) == 0) return TRUE;
  if (errno == EEXIST) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  // mkdir creates one level only, and ENOENT means that a folder above the new one is missing.
  if (errno == ENOENT) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return failWith(errno, p);
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) { return createDirectory(zep::HostPath(path)); }
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) { return createDirectory(zep::HostPathW(path)); }

BOOL RemoveDirectoryA(LPCSTR path) {
  std::string p = zep::HostPath(path);
  if (p.empty()) return FALSE;
  if (::rmdir(p.c_str()) == 0) return TRUE;
  // Tells a path that names a file from one that does not exist.
  if (errno == ENOTDIR) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  return failWith(errno, p);
}

// The result is a host path with forward slashes and no drive letter, and it always ends in a
// slash so that a name can be appended.
DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  const char* t = std::getenv("TMPDIR");
  std::string p = t && *t ? t : "/tmp";
  if (p.back() != '/') p.push_back('/');
  return copyAnsi(p, size, buffer);
}

// A nonzero unique only composes a name and creates nothing. With 0 a free number is searched and
// an empty file is left behind to hold the name.
UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR result) {
  if (!folder || !result) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The name is kept in the caller's own form, drive letter included, because it is what gets
  // returned; only a converted copy goes to the system.
  std::string base = folder;
  if (!base.empty() && base.back() != '/' && base.back() != '\\') base.push_back('/');
  base += std::string(prefix ? prefix : "").substr(0, 3);
  auto nameFor = [&](UINT u) {
    char hex[16];
    // Only the low 16 bits count: prefix "ab" and 0x12A give "ab12A.tmp".
    std::snprintf(hex, sizeof hex, "%X.tmp", u & 0xFFFF);
    return base + hex;
  };
  auto store = [&](const std::string& name) {
    if (name.size() >= MAX_PATH) return false;
    std::memcpy(result, name.c_str(), name.size() + 1);
    return true;
  };
  if (unique != 0) {
    if (!store(nameFor(unique))) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    return unique & 0xFFFF;
  }
  // Mixing process id and tick count makes concurrent processes likely to start at different
  // numbers.
  UINT start = (static_cast<UINT>(getpid()) ^ GetTickCount()) & 0xFFFF;
  for (UINT i = 0; i < 0x10000; ++i) {
    UINT u = (start + i) & 0xFFFF;
    // 0 is the failure result, so it cannot serve as a number.
    if (u == 0) continue;
    std::string name = nameFor(u);
    std::string host = zep::HostPath(name.c_str());
    if (host.empty()) return 0;
    // O_EXCL tests and reserves the name in one step, so two processes cannot receive the same
    // one.
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      // The file exists by now, so it is removed again if its name does not fit the result.
      if (!store(name)) {
        ::unlink(host.c_str());
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
      }
      return u;
    }
    // Only a taken name is worth another number; other errors would repeat for each one.
    if (errno != EEXIST) {
      SetLastError(errorOf(errno, host));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string p = zep::HostPath(pattern);
  if (p.empty()) return INVALID_HANDLE_VALUE;
  size_t slash = p.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
  // Wildcards work in the last component only. A pattern ending in a separator leaves this empty,
  // which matches no name.
  std::string wild = slash == std::string::npos ? p : p.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : errorOf(errno, folder));
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<Find>();
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    std::string ansi = zep::Utf8ToAnsi(name);
    if (ansi.size() >= MAX_PATH || !patternMatch(wild, ansi)) continue;
    struct stat st;
    // Skips entries that vanished since the listing and links whose target is missing.
    if (::stat((folder + "/" + name).c_str(), &st) != 0) continue;
    WIN32_FIND_DATAA d{};
    d.dwFileAttributes = attributesOf(name, st);
    d.ftCreationTime = fileTime(st.st_ctim);
    d.ftLastAccessTime = fileTime(st.st_atim);
    d.ftLastWriteTime = fileTime(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    d.nFileSizeLow = static_cast<DWORD>(size);
    std::memcpy(d.cFileName, ansi.c_str(), ansi.size() + 1);
    find->entries.push_back(d);
  }
  ::closedir(dir);
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Name order, as NTFS lists them on Windows.
  std::sort(find->entries.begin(), find->entries.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
    return strcasecmp(a.cFileName, b.cFileName) < 0;
  });
  *data = find->entries[0];
  // Entry 0 has just been returned by this call.
  find->next = 1;
  return insertHandle(find);
}

BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  auto f = lookupAs<Find>(h);
  if (!f || !data) {
    SetLastError(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Further calls keep failing this way; the handle stays valid until FindClose.
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = f->entries[f->next++];
  return TRUE;
}

BOOL FindClose(HANDLE h) {
  // The type check keeps a handle of another kind from being closed here.
  if (!lookupAs<Find>(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(h);
}

struct AddressSearch {
  uintptr_t address;
  bool found = false;
  std::string name;
};

// Called by dl_iterate_phdr for each loaded object; a nonzero result ends the iteration.
static int findObject(dl_phdr_info* info, size_t, void* arg) {
  auto* search = static_cast<AddressSearch*>(arg);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    // Segment addresses are relative to the load base: base 0x7000, offset 0x1000 and size 0x500
    // cover 0x8000 up to, not including, 0x8500.
    uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (search->address >= start && search->address < start + ph.p_memsz) {
      search->found = true;
      search->name = info->dlpi_name ? info->dlpi_name : "";
      return 1;
    }
  }
  return 0;
}

static std::string modulePath(HMODULE module) {
  if (module) {
    // A handle from dlopen is the module's link-map entry; anything else is taken as an
    // address inside a module.
    std::string name;
    bool found = false;
    void* self = dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (self && dlinfo(self, RTLD_DI_LINKMAP, &map) == 0) {
      // The handle is only compared with the list entries and not dereferenced, since it may be
      // any address.
      for (link_map* m = map; m; m = m->l_next)
        if (reinterpret_cast<void*>(m) == reinterpret_cast<void*>(module)) {
          found = true;
          name = m->l_name ? m->l_name : "";
          break;
        }
    }
    if (!found) {
      AddressSearch search{reinterpret_cast<uintptr_t>(module), false, {}};
      dl_iterate_phdr(findObject, &search);
      if (!search.found) return std::string();
      name = search.name;
    }
    if (!name.empty()) return name;  // empty: the program itself
  }
  char buf[4096];
  // readlink writes no NUL, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Truncates as the Windows call does: a result that does not fit is cut to size - 1 characters and
// a NUL, the return value is size and the error ERROR_INSUFFICIENT_BUFFER.
template <class Ch>
static DWORD copyTruncated(const std::basic_string<Ch>& s, Ch* buffer, DWORD size) {
  // Size 0 must leave here, as size - 1 below would wrap around.
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // "abcdef" with size 4 stores "abc" and a NUL and returns 4; with size 7 it fits and returns 6.
  if (s.size() + 1 > size) {
    std::memcpy(buffer, s.data(), (size - 1) * sizeof(Ch));
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, s.c_str(), (s.size() + 1) * sizeof(Ch));
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(s.size());
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string p = modulePath(module);
  if (p.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  // Converted before it is cut, so size counts ANSI bytes here; in the W variant it counts UTF-16
  // units.
  return copyTruncated(zep::Utf8ToAnsi(p), buffer, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::string p = modulePath(module);
  if (p.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return copyTruncated(zep::Utf8ToUtf16(p), buffer, size);
}

BOOL GetDiskFreeSpaceExA(LPCSTR folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total, ULARGE_INTEGER* totalFree) {
  // A null folder stands for the current directory.
  std::string p = folder ? zep::HostPath(folder) : std::string(".");
  if (p.empty()) return FALSE;
  struct statvfs st;
  if (::statvfs(p.c_str(), &st) != 0) return failWith(errno, p);
  // f_bavail leaves out blocks reserved for the superuser, which f_bfree includes. Counts are in
  // units of f_frsize: 1000 blocks of 4096 are 4096000 bytes.
  if (freeToCaller) freeToCaller->QuadPart = static_cast<ULONGLONG>(st.f_bavail) * st.f_frsize;
  if (total) total->QuadPart = static_cast<ULONGLONG>(st.f_blocks) * st.f_frsize;
  if (totalFree) totalFree->QuadPart = static_cast<ULONGLONG>(st.f_bfree) * st.f_frsize;
  return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  // A null buffer asks for the needed size, NUL included.
  return copyAnsi(buf, size, buffer);
}
