/*
 * Implements byte arrays backed by POSIX files. A path is converted to UTF-8, opened, locked with
 * flock and, when it is to be created afresh, emptied; the descriptor then passes to an object
 * that owns it until release. That object gathers adjoining small writes in memory, so reads, size
 * changes and size queries first push the gathered bytes to the file. Temporary files take the
 * same opening path once a unique name has been reserved, and errno values become storage codes on
 * the way out.
 */
#include "platform/com/storage/internal/FileBytes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/com/storage/internal/Names.h"
#include "platform/com/storage/internal/NewObject.h"

namespace zep::storage {
namespace {

// `opening` matters only for ENOENT: true blames the file itself, false the folder that should
// hold it.
HRESULT FromErrno(int err, bool opening) {
  switch (err) {
    case ENOENT: return opening ? STG_E_FILENOTFOUND : STG_E_PATHNOTFOUND;
    case ENOTDIR: return STG_E_PATHNOTFOUND;
    case EEXIST: return STG_E_FILEALREADYEXISTS;
    case EACCES: case EPERM: case EISDIR: return STG_E_ACCESSDENIED;
    case EROFS: return STG_E_DISKISWRITEPROTECTED;
    case EMFILE: case ENFILE: return STG_E_TOOMANYOPENFILES;
    case ENOSPC: case EFBIG: return STG_E_MEDIUMFULL;
    case ENOMEM: return STG_E_INSUFFICIENTMEMORY;
    case ENAMETOOLONG: return STG_E_INVALIDNAME;
    default: return STG_E_UNKNOWN;
  }
}

// A path without a slash lies in the current directory, which is taken to exist. For "/a" the
// slash is at index 0, so the root is tested rather than an empty string.
bool ParentExists(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  struct stat st;
  return stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Owns the descriptor and, through it, the flock lock, which lasts until the descriptor is closed.
class FileBytes final : public com::Implements<ILockBytes> {
 public:
  FileBytes(int fd, std::string path, bool writable, bool del)
      : fd_(fd), path_(std::move(path)), writable_(writable), delete_(del) {}


  STDMETHODIMP ReadAt(ULARGE_INTEGER offset, void* pv, ULONG cb, ULONG* pcbRead) override {
    std::lock_guard<std::mutex> g(lock_);
    if (pcbRead) *pcbRead = 0;
    if (!pv) return STG_E_INVALIDPOINTER;
    // Gathered bytes must reach the file first, or pread would return what was there before them.
    HRESULT hr = Drain();
    if (FAILED(hr)) return hr;
    ULONG done = 0;
    while (done < cb) {
      ssize_t n = pread(fd_, static_cast<char*>(pv) + done, cb - done, off_t(offset.QuadPart + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return STG_E_READFAULT;
      // End of file is not an error: the call succeeds with a count smaller than `cb`.
      if (n == 0) break;
      done += ULONG(n);
    }
    if (pcbRead) *pcbRead = done;
    return S_OK;
  }

  // Writes that follow each other are gathered into one larger write.
  STDMETHODIMP WriteAt(ULARGE_INTEGER offset, const void* pv, ULONG cb, ULONG* pcbWritten) override {
    std::lock_guard<std::mutex> g(lock_);
    if (pcbWritten) *pcbWritten = 0;
    if (!pv) return STG_E_INVALIDPOINTER;
    if (!writable_) return STG_E_ACCESSDENIED;
    HRESULT hr;
    // Only a write starting exactly where the gathered bytes end may join them. With 100 bytes
    // gathered at offset 0, a write at 100 is appended, while one at 50 or 200 drains them first.
    // So does one that would take the total past kGather.
    if (!pending_.empty() && (offset.QuadPart != pendingAt_ + pending_.size() || pending_.size() + cb > kGather))
      if (FAILED(hr = Drain())) return hr;
    // A write this large skips the buffer. Anything gathered earlier was drained just above, so
    // writes still reach the file in call order.
    if (cb >= kGather) {
      if (FAILED(hr = WriteAll(offset.QuadPart, pv, cb))) return hr;
    } else {
      if (pending_.empty()) {
        pendingAt_ = offset.QuadPart;
        pending_.reserve(kGather);
      }
      pending_.insert(pending_.end(), static_cast<const uint8_t*>(pv), static_cast<const uint8_t*>(pv) + cb);
    }
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }

  STDMETHODIMP Flush() override {
    std::lock_guard<std::mutex> g(lock_);
    return Drain();
  }

  STDMETHODIMP SetSize(ULARGE_INTEGER cb) override {
    std::lock_guard<std::mutex> g(lock_);
    HRESULT hr = Drain();
    // Draining after the truncation would let older gathered bytes lengthen the file again.
    if (FAILED(hr)) return hr;
    if (ftruncate(fd_, off_t(cb.QuadPart)) != 0) return errno == EINVAL ? STG_E_ACCESSDENIED : FromErrno(errno, false);
    return S_OK;
  }

  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  STDMETHODIMP Stat(STATSTG* st, DWORD flag) override {
    std::lock_guard<std::mutex> g(lock_);
    if (!st) return STG_E_INVALIDPOINTER;
    *st = STATSTG{};
    // fstat does not see bytes still held in memory, so they are written before the size is taken.
    HRESULT hr = Drain();
    if (FAILED(hr)) return hr;
    struct stat s;
    if (fstat(fd_, &s) != 0) return STG_E_ACCESSDENIED;
    st->type = STGTY_LOCKBYTES;
    st->cbSize.QuadPart = uint64_t(s.st_size);
    if (!(flag & STATFLAG_NONAME)) {
      st->pwcsName = DupName(Utf8ToUtf16(path_));
      if (!st->pwcsName) return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
  }

 private:
  static constexpr size_t kGather = 1 << 20;

  // pwrite may accept only part of the data, so the loop resumes after the bytes already written.
  HRESULT WriteAll(uint64_t at, const void* pv, size_t cb) {
    size_t done = 0;
    while (done < cb) {
      ssize_t n = pwrite(fd_, static_cast<const char*>(pv) + done, cb - done, off_t(at + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
      done += size_t(n);
    }
    return S_OK;
  }

  // Callers hold `lock_`, apart from the destructor. Clearing keeps the vector's capacity, so the
  // next run of writes reuses the same memory.
  HRESULT Drain() {
    if (pending_.empty()) return S_OK;
    HRESULT hr = WriteAll(pendingAt_, pending_.data(), pending_.size());
    pending_.clear();
    return hr;
  }

  // The drain needs the descriptor still open, so it comes before close.
  ~FileBytes() override {
    Drain();
    close(fd_);
    if (delete_) unlink(path_.c_str());
  }
  int fd_;
  std::string path_;
  bool writable_;
  bool delete_;
  std::mutex lock_;  // guards the gathered writes
  std::vector<uint8_t> pending_;
  uint64_t pendingAt_ = 0;
};

}  // namespace

std::string PathToUtf8(const OLECHAR* path) {
  std::u16string p(path);
  for (char16_t& c : p)
    if (c == u'\\') c = u'/';
  return Utf16ToUtf8(p);
}

HRESULT OpenFileBytes(const std::string& path, DWORD mode, Disposition how, bool deleteOnRelease,
                      ILockBytes** out) {
  *out = nullptr;
  // Any access mode other than STGM_READ opens read-write, write-only included, so such an object
  // can also be read.
  bool write = (mode & 3) != STGM_READ;
  int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  if (how != Disposition::OpenExisting) flags |= O_CREAT;
  if (how == Disposition::CreateNew) flags |= O_EXCL;
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    // errno is saved first because the stat call in ParentExists may overwrite it. Opening "a/b"
    // gives STG_E_FILENOTFOUND when folder "a" exists and STG_E_PATHNOTFOUND when it does not.
    int err = errno;
    return FromErrno(err, how == Disposition::OpenExisting && (err != ENOENT || ParentExists(path)));
  }
  // Share modes become advisory locks: a writer or an exclusive opener holds the file alone.
  DWORD share = mode & 0x70;
  int op = LOCK_SH;
  if (share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_READ ||
      (write && share != STGM_SHARE_DENY_NONE))
    op = LOCK_EX;
  // LOCK_NB makes a conflict fail at once instead of waiting for the other holder.
  if (flock(fd, op | LOCK_NB) != 0) {
    close(fd);
    return STG_E_SHAREVIOLATION;
  }
  // Emptying waits until the lock is held; O_TRUNC in the open flags would wipe a file that
  // another opener still has locked.
  if (how == Disposition::CreateAlways && ftruncate(fd, 0) != 0) {
    int err = errno;
    close(fd);
    return FromErrno(err, false);
  }
  *out = New<FileBytes>(fd, path, write, deleteOnRelease);
  return S_OK;
}

HRESULT CreateTempFileBytes(DWORD mode, bool deleteOnRelease, ILockBytes** out) {
  *out = nullptr;
  const char* dir = std::getenv("TMPDIR");
  std::string templ = std::string(dir && *dir ? dir : "/tmp") + "/~stg" + "XXXXXX";
  // mkstemp replaces the six trailing X characters in place and creates the file, so `templ` now
  // holds the real name.
  int fd = mkstemp(templ.data());
  if (fd < 0) return FromErrno(errno, false);
  // OpenFileBytes opens the name again to apply the mode and the share lock, so this descriptor is
  // not needed.
  close(fd);
  HRESULT hr = OpenFileBytes(templ, mode, Disposition::CreateAlways, deleteOnRelease, out);
  if (FAILED(hr)) unlink(templ.c_str());
  return hr;
}

}  // namespace zep::storage

HRESULT zep::CreateILockBytesOnFile(const OLECHAR* path, DWORD grfMode, ILockBytes** pplkbyt) {
  if (!pplkbyt) return STG_E_INVALIDPOINTER;
  *pplkbyt = nullptr;
  if (!path) return STG_E_INVALIDNAME;
  using storage::Disposition;
  // Without STGM_CREATE the file must already exist; with it, existing contents are discarded.
  return storage::OpenFileBytes(storage::PathToUtf8(path), grfMode,
                                (grfMode & STGM_CREATE) ? Disposition::CreateAlways : Disposition::OpenExisting,
                                (grfMode & STGM_DELETEONRELEASE) != 0, pplkbyt);
}
