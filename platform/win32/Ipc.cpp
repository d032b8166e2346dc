// Mutexes and named file mappings. Named objects are POSIX shared-memory files
// "/zep.<uid>.<kind>.<name>". Every process that holds a handle keeps a shared flock on the
// file, so the name counts as taken exactly while some live process holds it; a name whose
// file nobody holds is stale (its last holder crashed) and is taken over. Mutex ownership is
// an open-file-description lock on the file's first byte, which the kernel drops when the
// owner dies; the second byte records whether the owner released it, for WAIT_ABANDONED.
#include "platform/win32/Ipc.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/internal/Handles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>

namespace zep::win32 {
namespace {

// Serialises creation and removal of named objects between threads and processes.
class NameGuard {
 public:
  NameGuard() : lock_(mutex()) {
    static int fd = shm_open(("/zep." + std::to_string(getuid()) + ".guard").c_str(), O_RDWR | O_CREAT, 0600);
    fd_ = fd;
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~NameGuard() {
    if (fd_ >= 0) flock(fd_, LOCK_UN);
  }

 private:
  static std::mutex& mutex() {
    static auto* m = new std::mutex;
    return *m;
  }
  std::lock_guard<std::mutex> lock_;
  int fd_;
};

std::string shmName(char kind, const std::string& utf8Name) {
  std::string n = utf8Name;
  for (const char* prefix : {"Global\\", "Local\\"})
    if (n.rfind(prefix, 0) == 0) n = n.substr(std::char_traits<char>::length(prefix));
  std::string out = "/zep." + std::to_string(getuid()) + "." + kind + ".";
  static const char hex[] = "0123456789ABCDEF";
  for (unsigned char c : n) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

enum class Opened { created, existed, missing, failed };

// Opens or creates the named file and takes this holder's shared lock. A stale file is
// emptied (create) or removed (open-only).
Opened openNamed(const std::string& name, bool create, int* fdOut) {
  *fdOut = -1;
  int fd = shm_open(name.c_str(), O_RDWR | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return errno == ENOENT ? Opened::missing : Opened::failed;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  Opened result = Opened::existed;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Nobody holds it: new, or left behind by a crashed process.
    if (!create) {
      shm_unlink(name.c_str());
      close(fd);
      return Opened::missing;
    }
    if (ftruncate(fd, 0) != 0) {
      close(fd);
      return Opened::failed;
    }
    result = Opened::created;
  }
  flock(fd, LOCK_SH);
  *fdOut = fd;
  return result;
}

// Drops a holder; the last one removes the name. The caller holds the NameGuard.
void dropNamed(const std::string& name, int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) shm_unlink(name.c_str());
  close(fd);
}

void closeNamed(const std::string& name, int fd) {
  NameGuard guard;
  dropNamed(name, fd);
}

// ---- mutexes ----

class Mutex;

// Every live mutex, so that a thread's exit can abandon the mutexes it still owns. The list has
// a lock of its own, taken before waitLock() where both are held: a mutex is filed or dropped
// (an allocation) without waitLock(), which the transport's timer takes.
std::mutex g_mutexListLock;
std::set<Mutex*>& liveMutexes() {
  static auto* s = new std::set<Mutex*>;
  return *s;
}

// Created on a thread the first time it may own a mutex; its destructor runs at thread exit.
struct ExitHook {
  ~ExitHook();
};


class Mutex : public KernelObject {
 public:
  Mutex() { enlist(); }
  Mutex(std::string name, int fd) : name_(std::move(name)), fd_(fd) { enlist(); }
  ~Mutex() override {
    {
      std::lock_guard g(g_mutexListLock);
      liveMutexes().erase(this);
    }
    if (fd_ >= 0) closeNamed(name_, fd_);
  }
  bool waitable() const override { return true; }
  bool ownable() const override { return true; }
  bool polled() const override { return fd_ >= 0; }

  bool probe(DWORD tid) override {
    if (owner_ == tid) return true;
    if (owner_ != 0) return false;
    if (fd_ < 0 || reserved_) return true;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    reserved_ = fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    return reserved_;
  }
  void unprobe() override {
    if (owner_ == 0 && reserved_) unlockFile();
  }
  bool take(DWORD tid) override {
    if (owner_ == tid) {
      ++count_;
      return false;
    }
    owner_ = tid;
    count_ = 1;
    if (fd_ < 0) {
      bool abandoned = abandoned_;
      abandoned_ = false;
      return abandoned;
    }
    char owned = 0;
    bool abandoned = pread(fd_, &owned, 1, 1) == 1 && owned == 1;
    owned = 1;
    (void)!pwrite(fd_, &owned, 1, 1);
    return abandoned;
  }
  // Called with waitLock() held, at the exit of thread tid: its ownership ends abandoned.
  void abandon(DWORD tid) {
    if (owner_ != tid) return;
    owner_ = 0;
    count_ = 0;
    abandoned_ = true;
    if (fd_ >= 0) unlockFile();  // the file still says "owned": the next owner sees it
    wakeWaiters(this);
  }

  // Called with waitLock() held.
  bool release(DWORD tid) {
    if (owner_ != tid || count_ == 0) return false;
    if (--count_ == 0) {
      owner_ = 0;
      if (fd_ >= 0) {
        char owned = 0;
        (void)!pwrite(fd_, &owned, 1, 1);
        unlockFile();
      }
      wakeWaiters(this);
    }
    return true;
  }

 private:
  void unlockFile() {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    fcntl(fd_, F_OFD_SETLK, &fl);
    reserved_ = false;
  }

  void enlist() {
    std::lock_guard g(g_mutexListLock);
    liveMutexes().insert(this);
  }

  std::string name_;
  int fd_ = -1;
  DWORD owner_ = 0;
  DWORD count_ = 0;
  bool reserved_ = false;   // the file lock is held, the mutex not yet taken
  bool abandoned_ = false;  // unnamed mutex whose owner thread ended without releasing it
};

ExitHook::~ExitHook() {
  DWORD tid = GetCurrentThreadId();
  std::lock_guard list(g_mutexListLock);
  std::lock_guard g(waitLock());
  for (Mutex* m : liveMutexes()) m->abandon(tid);
}

// In-process objects by shared-memory name, so handles of one process share one object.
std::map<std::string, std::weak_ptr<KernelObject>>& namedObjects() {
  static auto* m = new std::map<std::string, std::weak_ptr<KernelObject>>;
  return *m;
}

template <class T>
std::shared_ptr<T> findNamed(const std::string& name) {
  auto it = namedObjects().find(name);
  return it == namedObjects().end() ? nullptr : std::dynamic_pointer_cast<T>(it->second.lock());
}

HANDLE mutexByName(const std::string& utf8Name, bool create, bool initialOwner) {
  std::string name = shmName('m', utf8Name);
  NameGuard guard;
  std::shared_ptr<Mutex> m = findNamed<Mutex>(name);
  bool existed = m != nullptr;
  if (!m) {
    int fd;
    Opened r = openNamed(name, create, &fd);
    if (r == Opened::missing || r == Opened::failed) {
      SetLastError(r == Opened::missing ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
      return nullptr;
    }
    if (r == Opened::created && ftruncate(fd, 2) != 0) {
      dropNamed(name, fd);
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    existed = r == Opened::existed;
    m = std::make_shared<Mutex>(name, fd);
    namedObjects()[name] = m;
  }
  if (create && initialOwner && !existed) {
    watchThreadExit();
    std::lock_guard g(waitLock());
    if (m->probe(GetCurrentThreadId())) m->take(GetCurrentThreadId());
  }
  SetLastError(create && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return insertHandle(m);
}

HANDLE createMutex(BOOL initialOwner, const std::string* name) {
  if (name) return mutexByName(*name, true, initialOwner);
  auto m = std::make_shared<Mutex>();
  if (initialOwner) {
    watchThreadExit();
    std::lock_guard g(waitLock());
    m->probe(GetCurrentThreadId());
    m->take(GetCurrentThreadId());
  }
  SetLastError(ERROR_SUCCESS);
  return insertHandle(m);
}

// ---- file mappings ----

class Mapping : public KernelObject {
 public:
  Mapping(std::string name, int fd, SIZE_T size) : name_(std::move(name)), fd_(fd), size_(size) {}
  ~Mapping() override {
    if (!name_.empty())
      closeNamed(name_, fd_);
    else
      close(fd_);
  }
  int fd() const { return fd_; }
  SIZE_T size() const { return size_; }

 private:
  std::string name_;
  int fd_;
  SIZE_T size_;
};

struct View {
  SIZE_T length;
  std::shared_ptr<Mapping> mapping;  // a view keeps its mapping alive
};

std::mutex g_viewLock;
std::map<const void*, View> g_views;

SIZE_T sizeOfFd(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? static_cast<SIZE_T>(st.st_size) : 0;
}

}  // namespace

void watchThreadExit() { static thread_local ExitHook hook; }

}  // namespace zep::win32

using namespace zep::win32;

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  std::string n = name ? zep::AnsiToUtf8(name) : std::string();
  return createMutex(initialOwner, name ? &n : nullptr);
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  std::string n = name ? zep::Utf16ToUtf8(name) : std::string();
  return createMutex(initialOwner, name ? &n : nullptr);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return mutexByName(zep::AnsiToUtf8(name), false, false);
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return mutexByName(zep::Utf16ToUtf8(name), false, false);
}

BOOL ReleaseMutex(HANDLE h) {
  auto m = lookupAs<Mutex>(h);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard g(waitLock());
  if (!m->release(GetCurrentThreadId())) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh, DWORD sizeLow, LPCSTR name) {
  SIZE_T size = (static_cast<SIZE_T>(sizeHigh) << 32) | sizeLow;
  if (file != INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (size == 0 || (protect & 0xFF) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!name) {
    int fd = memfd_create("zep-mapping", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (fd >= 0) close(fd);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return insertHandle(std::make_shared<Mapping>(std::string(), fd, size));
  }
  std::string n = shmName('f', zep::AnsiToUtf8(name));
  NameGuard guard;
  if (auto existing = findNamed<Mapping>(n)) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return insertHandle(existing);
  }
  int fd;
  Opened r = openNamed(n, true, &fd);
  if (r == Opened::failed || r == Opened::missing) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (r == Opened::created && ftruncate(fd, static_cast<off_t>(size)) != 0) {
    dropNamed(n, fd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto m = std::make_shared<Mapping>(n, fd, sizeOfFd(fd));
  namedObjects()[n] = m;
  SetLastError(r == Opened::existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return insertHandle(m);
}

HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string n = shmName('f', zep::AnsiToUtf8(name));
  NameGuard guard;
  if (auto existing = findNamed<Mapping>(n)) return insertHandle(existing);
  int fd;
  Opened r = openNamed(n, false, &fd);
  if (r != Opened::existed) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto m = std::make_shared<Mapping>(n, fd, sizeOfFd(fd));
  namedObjects()[n] = m;
  return insertHandle(m);
}

LPVOID MapViewOfFile(HANDLE h, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
  auto m = lookupAs<Mapping>(h);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  SIZE_T offset = (static_cast<SIZE_T>(offsetHigh) << 32) | offsetLow;
  if (offset % static_cast<SIZE_T>(sysconf(_SC_PAGESIZE)) != 0 || offset > m->size() ||
      (bytes && bytes > m->size() - offset)) {
    SetLastError(offset > m->size() || bytes ? ERROR_INVALID_PARAMETER : ERROR_INVALID_ADDRESS);
    return nullptr;
  }
  if (bytes == 0) bytes = m->size() - offset;
  int prot = PROT_READ | ((access & (FILE_MAP_WRITE | FILE_MAP_COPY)) ? PROT_WRITE : 0);
  int flags = (access == FILE_MAP_COPY) ? MAP_PRIVATE : MAP_SHARED;
  void* p = mmap(nullptr, bytes, prot, flags, m->fd(), static_cast<off_t>(offset));
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard g(g_viewLock);
  g_views[p] = View{bytes, m};
  return p;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  View v;
  {
    std::lock_guard g(g_viewLock);
    auto it = g_views.find(view);
    if (it == g_views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    v = std::move(it->second);
    g_views.erase(it);
  }
  munmap(const_cast<void*>(view), v.length);
  return TRUE;
}

BOOL FlushViewOfFile(LPCVOID base, SIZE_T bytes) {
  // Shared memory has no backing file to write; the view is already visible to every process.
  std::lock_guard g(g_viewLock);
  auto it = g_views.upper_bound(base);
  if (it == g_views.begin()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  --it;
  auto start = static_cast<const char*>(it->first);
  if (static_cast<const char*>(base) >= start + it->second.length) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  return TRUE;
}
