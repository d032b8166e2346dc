// The real-time guard, loaded into a program with LD_PRELOAD: inside a scope the program marks
// as real-time (platform/rt/RealTime.h) it reports, with the stack, every allocation and free,
// every lock that had to wait, condition and semaphore wait, sleep, and file or socket call. A
// futex wake made through syscall() is counted apart as a wake when it is made for a waiter: the
// kernel woke a thread, or the word is one a thread of the program waits on (its waiter may be
// between saying it waits and its sleep: the C++ library's waits spin first). A wake of a word
// no thread ever waited on is a fault: a system call made with nobody to wake.
//
// The guard replaces the C library's entry points and passes each call on to the next
// definition. In a sanitized program the sanitizer's runtime replaces some of them first and
// calls the guard's as the real function; its allocator is seen through the sanitizer's hooks.
// The guard is never built with a sanitizer, so programs it is loaded into need no runtime.
//
// A finding whose doer (the first frame past the C and C++ runtimes) lies in a library from
// outside the program's own folder (a plug-in, the JACK client library) is reported as outside,
// not as a fault: the program cannot mend it.
//
// Environment: ZEP_RTGUARD_STEADY=1 ignores a thread's first marked cycle (start-up work);
// ZEP_RTGUARD_EVERY_LOCK=1 reports every blocking lock taken, not only those that had to wait,
// and counts every try-lock (which returns at once, taken or not) apart as a try;
// ZEP_RTGUARD_LOG=<file> appends the reports there instead of to the standard error, and keeps
// the counts in "<file>.counts.<pid>.<n>".
//
// The first marked scope the guard sees in a process is written down ("zep-rtguard: scope:"),
// so that a guarded run can tell a clean run from one the guard never watched.
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <new>

#include "testing/rtguard/AllowedLocks.h"
#include "testing/rtguard/Guard.h"

#define ZEP_GUARD_EXPORT extern "C" __attribute__((visibility("default")))
#define ZEP_GUARD_TLS __attribute__((tls_model("initial-exec")))

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
// Present in a sanitized program.
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t), void (*)(const volatile void*))
    __attribute__((weak));
}

namespace {

// ---- the program's mark ----

// The offsets of the program's counters from the thread pointer (static thread-local storage:
// the same for every thread), found once the library that holds them is loaded.
std::atomic<intptr_t> g_depthOffset{0};
std::atomic<intptr_t> g_cyclesOffset{0};
using LockNameFn = const char* (*)(const void*);
std::atomic<LockNameFn> g_lockName{nullptr};

bool g_steady = false;
bool g_everyLock = false;
int g_fd = 2;

thread_local bool t_inGuard ZEP_GUARD_TLS = false;

void FindMark() {
  if (g_depthOffset.load()) return;
  auto* depth = static_cast<char*>(dlsym(RTLD_DEFAULT, "zep_rt_depth"));
  auto* cycles = static_cast<char*>(dlsym(RTLD_DEFAULT, "zep_rt_cycles"));
  if (!depth || !cycles) return;
  auto* tp = static_cast<char*>(__builtin_thread_pointer());
  g_lockName.store(reinterpret_cast<LockNameFn>(dlsym(RTLD_DEFAULT, "zep_rt_lock_name")));
  g_cyclesOffset.store(cycles - tp);
  g_depthOffset.store(depth - tp);
}

// Inside a marked scope, and not in the guard's own work.
bool Marked() {
  const intptr_t offset = g_depthOffset.load(std::memory_order_relaxed);
  if (!offset || t_inGuard) return false;
  auto* tp = static_cast<char*>(__builtin_thread_pointer());
  if (*reinterpret_cast<int*>(tp + offset) <= 0) return false;
  if (g_steady && *reinterpret_cast<unsigned*>(tp + g_cyclesOffset.load(std::memory_order_relaxed)) <= 1) return false;
  return true;
}

// ---- the next definitions ----

// The replaced functions' attributes (nonnull, noexcept) do not belong to the pointers.
#pragma GCC diagnostic ignored "-Wignored-attributes"

template <typename Fn>
Fn Next(std::atomic<Fn>& slot, const char* name) {
  Fn f = slot.load(std::memory_order_acquire);
  if (!f) {
    f = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    slot.store(f, std::memory_order_release);
  }
  return f;
}
#define ZEP_NEXT(name) \
  static std::atomic<decltype(&::name)> next_##name{nullptr}; \
  auto real_##name = Next(next_##name, #name)

ssize_t RawWrite(const char* text, size_t n) {
  static std::atomic<decltype(&::write)> next{nullptr};
  return Next(next, "write")(g_fd, text, n);
}

// ---- findings ----

// The counts live in a file of their own when the reports go to a log ("<log>.counts.<pid>.<n>",
// shared memory the guard maps at its start), so that a program killed at the end of its run
// leaves them behind as well: testing/rtguarded.sh reads them (od -t d8: scope seen, faults,
// listed locks, outside findings, tries, futex wakes to waiters, then the program's path).
struct Counts {
  std::atomic<long> scope{0}, faults{0}, listed{0}, outside{0}, tries{0}, wakes{0};
  char program[208] = "";
};
static_assert(sizeof(Counts) == 256 && std::atomic<long>::is_always_lock_free);
Counts g_ownCounts;
Counts* g_counts = &g_ownCounts;
std::atomic<bool> g_scopeSeen{false};
// The folder of the program's executable, with its closing slash: its modules lie there.
char g_ownFolder[4096] = "";
size_t g_ownFolderLength = 0;
// The executable as the loader names it (the path it was started by).
const char* g_executable = nullptr;
// This library, which lies outside the program's folder but reports for the program.
const char* g_guardLibrary = nullptr;

// The C and C++ runtimes and the loader, which are passed over to find the doer.
bool IsRuntime(const char* path) {
  const char* base = strrchr(path, '/');
  base = base ? base + 1 : path;
  for (const char* runtime : {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "ld-linux", "libpthread.so"})
    if (strncmp(base, runtime, strlen(runtime)) == 0) return true;
  return false;
}

// An allocator's or a sanitizer's entry point: in a sanitized program they lie in the program's
// executable, and the doer is the frame that called them.
bool IsEntry(const char* name) {
  if (!name) return false;
  for (const char* prefix : {"_Znw", "_Zna", "_Zdl", "_Zda", "__interceptor_", "__asan_", "__sanitizer_"})
    if (strncmp(name, prefix, strlen(prefix)) == 0) return true;
  for (const char* entry : {"malloc", "calloc", "realloc", "free", "memalign", "aligned_alloc", "posix_memalign",
                            "valloc", "strdup", "strndup"})
    if (strcmp(name, entry) == 0) return true;
  return false;
}

// The library of the doer when it is not the program's own, else null.
const char* OutsideDoer(void* const* frames, int count) {
  if (!g_ownFolderLength) return nullptr;
  int first = 0;
  for (int i = 0; i < count && i < 12; ++i) {
    Dl_info info{};
    if (dladdr(frames[i], &info) && IsEntry(info.dli_sname)) first = i + 1;
  }
  for (int i = first; i < count; ++i) {
    Dl_info info{};
    if (!dladdr(frames[i], &info) || !info.dli_fname || !*info.dli_fname) return nullptr;
    if (IsRuntime(info.dli_fname)) continue;
    if (strncmp(info.dli_fname, g_ownFolder, g_ownFolderLength) == 0) return nullptr;
    if (g_executable && strcmp(info.dli_fname, g_executable) == 0) return nullptr;
    if (g_guardLibrary && strcmp(info.dli_fname, g_guardLibrary) == 0) return nullptr;
    return info.dli_fname;
  }
  return nullptr;
}
// The last finding, written by whoever takes the flag.
std::atomic_flag g_lastBusy = ATOMIC_FLAG_INIT;
ZepRtGuardFinding g_last{};
std::atomic<bool> g_hasLast{false};
// Full reports are written for the first findings only; the rest are counted.
constexpr long kReportedStacks = 40;

void Append(char* out, size_t size, const char* text) {
  const size_t at = strlen(out);
  if (at + 1 < size) strncat(out, text, size - at - 1);
}

void Report(const char* kind, const void* lock) {
  t_inGuard = true;
  const LockNameFn names = g_lockName.load(std::memory_order_relaxed);
  const char* name = lock && names ? names(lock) : nullptr;
  const char* why = zep::rtguard::WhyAllowed(name);
  ZepRtGuardFinding f{};
  strncpy(f.kind, kind, sizeof f.kind - 1);
  if (name) strncpy(f.lock, name, sizeof f.lock - 1);
  f.listed = why != nullptr;
  void* frames[26];
  const int n = backtrace(frames, 26);
  // Without the guard's own two frames (this one and the replaced entry point).
  for (int i = 2; i < n && f.frameCount < 24; ++i) f.frames[f.frameCount++] = frames[i];
  const char* outside = why ? nullptr : OutsideDoer(f.frames, f.frameCount);
  if (outside) {
    // Counted, and named once in a while.
    if (++g_counts->outside % 1000 == 1) {
      char line[512] = "zep-rtguard: outside: ";
      Append(line, sizeof line, kind);
      Append(line, sizeof line, " in ");
      Append(line, sizeof line, outside);
      Append(line, sizeof line, "\n");
      RawWrite(line, strlen(line));
    }
    t_inGuard = false;
    return;
  }
  const long count = why ? ++g_counts->listed : ++g_counts->faults;
  if (!g_lastBusy.test_and_set(std::memory_order_acquire)) {
    g_last = f;
    g_hasLast.store(true);
    g_lastBusy.clear(std::memory_order_release);
  }
  if (count <= kReportedStacks) {
    char line[256] = "zep-rtguard: ";
    Append(line, sizeof line, why ? "listed: " : "fault: ");
    Append(line, sizeof line, kind);
    if (name) {
      Append(line, sizeof line, " \"");
      Append(line, sizeof line, name);
      Append(line, sizeof line, "\"");
    }
    Append(line, sizeof line, why ? " (allowed: " : " in a real-time scope");
    RawWrite(line, strlen(line));
    if (why) {
      RawWrite(why, strlen(why));
      RawWrite(")", 1);
    }
    RawWrite("\n", 1);
    backtrace_symbols_fd(f.frames, f.frameCount, g_fd);
  }
  t_inGuard = false;
}

// A try-lock in a marked scope (every-lock mode): it never waits, so it is counted, not a fault,
// and named once in a thousand.
void ReportTry(const void* lock) {
  if (++g_counts->tries % 1000 != 1) return;
  t_inGuard = true;
  const LockNameFn names = g_lockName.load(std::memory_order_relaxed);
  const char* name = lock && names ? names(lock) : nullptr;
  char line[160] = "zep-rtguard: try: lock";
  if (name) {
    Append(line, sizeof line, " \"");
    Append(line, sizeof line, name);
    Append(line, sizeof line, "\"");
  }
  Append(line, sizeof line, "\n");
  RawWrite(line, strlen(line));
  t_inGuard = false;
}

// A futex wake to a thread that said it waits (every-lock mode or not): counted, and named with
// its reason once in a thousand.
void ReportWake() {
  if (++g_counts->wakes % 1000 != 1) return;
  t_inGuard = true;
  char line[400] = "zep-rtguard: wake: ";
  Append(line, sizeof line, zep::rtguard::kWakeToWaiter);
  Append(line, sizeof line, " (allowed: ");
  Append(line, sizeof line, zep::rtguard::WhyAllowed(zep::rtguard::kWakeToWaiter));
  Append(line, sizeof line, ")\n");
  RawWrite(line, strlen(line));
  t_inGuard = false;
}

// The futex words threads of the program wait on, as their waits reach syscall(): a wake of one
// of them may find its waiter between saying it waits and its sleep (the C++ library's waits spin
// first), so the kernel waking nobody there is no fault. Full, the table takes no more words.
constexpr size_t kWaitedWords = 512;
std::atomic<uintptr_t> g_waitedWords[kWaitedWords];

void NoteWaitedWord(uintptr_t word) {
  for (auto& slot : g_waitedWords) {
    uintptr_t seen = slot.load(std::memory_order_relaxed);
    if (seen == word) return;
    if (!seen && slot.compare_exchange_strong(seen, word)) return;
    if (seen == word) return;
  }
}

bool IsWaitedWord(uintptr_t word) {
  for (const auto& slot : g_waitedWords) {
    const uintptr_t seen = slot.load(std::memory_order_relaxed);
    if (seen == word) return true;
    if (!seen) return false;
  }
  return false;
}

// ---- the sanitizer's allocator ----

void OnMalloc(const volatile void*, size_t) {
  if (Marked()) Report("allocation", nullptr);
}
void OnFree(const volatile void* p) {
  if (p && Marked()) Report("free", nullptr);
}

bool g_sanitized = false;

// A file of its own for each program: a process id comes again in a long run, and a process that
// starts another program keeps its id.
void MapCounts(const char* log) {
  static std::atomic<decltype(&::open)> next{nullptr};
  int fd = -1;
  for (int n = 0; fd < 0 && n < 100; ++n) {
    char path[4096];
    if (snprintf(path, sizeof path, "%s.counts.%ld.%d", log, static_cast<long>(getpid()), n) >=
        static_cast<int>(sizeof path))
      return;
    fd = Next(next, "open")(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return;
  }
  if (fd < 0) return;
  void* room = ftruncate(fd, sizeof(Counts)) == 0
                   ? mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                   : MAP_FAILED;
  static std::atomic<decltype(&::close)> nextClose{nullptr};
  Next(nextClose, "close")(fd);
  if (room == MAP_FAILED) return;
  auto* counts = new (room) Counts;
  const ssize_t length = readlink("/proc/self/exe", counts->program, sizeof counts->program - 1);
  if (length > 0) counts->program[length] = 0;
  g_counts = counts;
  // A child that goes on without a new program counts in its own memory, not in its parent's.
  pthread_atfork(nullptr, nullptr, [] { g_counts = &g_ownCounts; });
}

__attribute__((constructor)) void Start() {
  t_inGuard = true;
  const auto set = [](const char* name) { return getenv(name) && strcmp(getenv(name), "1") == 0; };
  g_steady = set("ZEP_RTGUARD_STEADY");
  g_everyLock = set("ZEP_RTGUARD_EVERY_LOCK");
  if (const char* log = getenv("ZEP_RTGUARD_LOG"); log && *log) {
    static std::atomic<decltype(&::open)> next{nullptr};
    const int fd = Next(next, "open")(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) g_fd = fd;
    MapCounts(log);
  }
  // The unwinder is loaded by the first stack walk, and the write the reports use is looked up:
  // never inside a marked scope.
  void* frames[4];
  backtrace(frames, 4);
  RawWrite("", 0);
  if (__sanitizer_install_malloc_and_free_hooks) g_sanitized = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  Dl_info entry{};
  if (dladdr(reinterpret_cast<void*>(getauxval(AT_ENTRY)), &entry)) g_executable = entry.dli_fname;
  Dl_info own{};
  if (dladdr(reinterpret_cast<void*>(&OutsideDoer), &own)) g_guardLibrary = own.dli_fname;
  const ssize_t length = readlink("/proc/self/exe", g_ownFolder, sizeof g_ownFolder - 1);
  if (length > 0) {
    g_ownFolder[length] = 0;
    if (char* slash = strrchr(g_ownFolder, '/')) {
      slash[1] = 0;
      g_ownFolderLength = strlen(g_ownFolder);
    }
  }
  FindMark();
  t_inGuard = false;
}

__attribute__((destructor)) void Finish() {
  const long faults = g_counts->faults.load(), listed = g_counts->listed.load(), outside = g_counts->outside.load(),
             tries = g_counts->tries.load(), wakes = g_counts->wakes.load();
  if (!faults && !listed && !outside && !tries && !wakes) return;
  char line[240];
  snprintf(line, sizeof line, "zep-rtguard: %ld fault%s, %ld listed lock%s, %ld outside finding%s, %ld tr%s, %ld futex wake%s\n",
           faults, faults == 1 ? "" : "s", listed, listed == 1 ? "" : "s", outside, outside == 1 ? "" : "s", tries,
           tries == 1 ? "y" : "ies", wakes, wakes == 1 ? "" : "s");
  t_inGuard = true;
  RawWrite(line, strlen(line));
}

// A lock that cannot be taken at once is a wait; in every-lock mode every lock is reported.
template <typename Lock, typename Try, typename Obj>
int Locked(Lock lock, Try tryLock, Obj* object) {
  if (!Marked()) return lock(object);
  if (g_everyLock) {
    Report("lock", object);
    return lock(object);
  }
  const int r = tryLock(object);
  if (r != EBUSY) return r;
  Report("lock wait", object);
  return lock(object);
}

}  // namespace

// ---- the test interface ----

// Called by the library that holds the program's mark as it is loaded: it may come after the
// guard started (a module the program loads).
ZEP_GUARD_EXPORT void zep_rtguard_attach() { FindMark(); }

// Called by the library that holds the mark when a thread enters its first marked scope: the
// first the guard can see (it knows where the mark is, and the mark says so) is written down.
ZEP_GUARD_EXPORT void zep_rtguard_scope() {
  const intptr_t offset = g_depthOffset.load();
  if (!offset || g_scopeSeen.load()) return;
  auto* tp = static_cast<char*>(__builtin_thread_pointer());
  if (*reinterpret_cast<int*>(tp + offset) <= 0 || g_scopeSeen.exchange(true)) return;
  g_counts->scope = 1;
  t_inGuard = true;
  static const char line[] = "zep-rtguard: scope: the guard watches the program's real-time scopes\n";
  RawWrite(line, sizeof line - 1);
  t_inGuard = false;
}

ZEP_GUARD_EXPORT long zep_rtguard_faults() { return g_counts->faults.load(); }
ZEP_GUARD_EXPORT long zep_rtguard_listed() { return g_counts->listed.load(); }
ZEP_GUARD_EXPORT long zep_rtguard_outside() { return g_counts->outside.load(); }
ZEP_GUARD_EXPORT long zep_rtguard_tries() { return g_counts->tries.load(); }
ZEP_GUARD_EXPORT long zep_rtguard_wakes() { return g_counts->wakes.load(); }
ZEP_GUARD_EXPORT int zep_rtguard_last(ZepRtGuardFinding* out) {
  if (!out || !g_hasLast.load()) return 0;
  while (g_lastBusy.test_and_set(std::memory_order_acquire)) {
  }
  *out = g_last;
  g_lastBusy.clear(std::memory_order_release);
  return 1;
}
ZEP_GUARD_EXPORT void zep_rtguard_reset() {
  g_counts->faults = 0;
  g_counts->listed = 0;
  g_counts->outside = 0;
  g_counts->tries = 0;
  g_counts->wakes = 0;
  g_hasLast = false;
}

// ---- the replaced entry points ----

extern "C" {

#define ZEP_REPLACED __attribute__((visibility("default")))
// An entry point whose every call inside a marked scope is a finding of `kind`.
#define ZEP_WATCHED(kind, ret, name, params, args) \
  ZEP_REPLACED ret name params {                     \
    ZEP_NEXT(name);                                  \
    if (Marked()) Report(kind, nullptr);             \
    return real_##name args;                         \
  }
// The mode argument an open call carries when it may create the file.
#define ZEP_OPEN_MODE(flags)                    \
  mode_t mode = 0;                              \
  if ((flags) & (O_CREAT | O_TMPFILE)) {        \
    va_list a;                                  \
    va_start(a, flags);                         \
    mode = static_cast<mode_t>(va_arg(a, int)); \
    va_end(a);                                  \
  }

// The allocator, where no sanitizer brings its own.
ZEP_REPLACED void* malloc(size_t n) {
  if (!g_sanitized && Marked()) Report("allocation", nullptr);
  return __libc_malloc(n);
}
ZEP_REPLACED void* calloc(size_t n, size_t size) {
  if (!g_sanitized && Marked()) Report("allocation", nullptr);
  return __libc_calloc(n, size);
}
ZEP_REPLACED void* realloc(void* p, size_t n) {
  if (!g_sanitized && Marked()) Report("allocation", nullptr);
  return __libc_realloc(p, n);
}
ZEP_REPLACED void free(void* p) {
  if (p && !g_sanitized && Marked()) Report("free", nullptr);
  __libc_free(p);
}
ZEP_REPLACED void* memalign(size_t alignment, size_t n) {
  if (!g_sanitized && Marked()) Report("allocation", nullptr);
  return __libc_memalign(alignment, n);
}
ZEP_REPLACED void* aligned_alloc(size_t alignment, size_t n) {
  if (!g_sanitized && Marked()) Report("allocation", nullptr);
  return __libc_memalign(alignment, n);
}
ZEP_REPLACED int posix_memalign(void** out, size_t alignment, size_t n) {
  if (!g_sanitized && Marked()) Report("allocation", nullptr);
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

// Locks, conditions, semaphores.
ZEP_REPLACED int pthread_mutex_lock(pthread_mutex_t* m) {
  ZEP_NEXT(pthread_mutex_lock);
  ZEP_NEXT(pthread_mutex_trylock);
  return Locked(real_pthread_mutex_lock, real_pthread_mutex_trylock, m);
}
ZEP_REPLACED int pthread_mutex_trylock(pthread_mutex_t* m) {
  ZEP_NEXT(pthread_mutex_trylock);
  if (g_everyLock && Marked()) ReportTry(m);
  return real_pthread_mutex_trylock(m);
}
// The timed waits (std::timed_mutex's on this C library): a wait when the lock is not free.
ZEP_REPLACED int pthread_mutex_timedlock(pthread_mutex_t* m, const timespec* t) {
  ZEP_NEXT(pthread_mutex_timedlock);
  ZEP_NEXT(pthread_mutex_trylock);
  return Locked([&](pthread_mutex_t* o) { return real_pthread_mutex_timedlock(o, t); }, real_pthread_mutex_trylock, m);
}
ZEP_REPLACED int pthread_mutex_clocklock(pthread_mutex_t* m, clockid_t clock, const timespec* t) {
  ZEP_NEXT(pthread_mutex_clocklock);
  ZEP_NEXT(pthread_mutex_trylock);
  return Locked([&](pthread_mutex_t* o) { return real_pthread_mutex_clocklock(o, clock, t); },
                real_pthread_mutex_trylock, m);
}
ZEP_REPLACED int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
  ZEP_NEXT(pthread_rwlock_rdlock);
  ZEP_NEXT(pthread_rwlock_tryrdlock);
  return Locked(real_pthread_rwlock_rdlock, real_pthread_rwlock_tryrdlock, l);
}
ZEP_REPLACED int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
  ZEP_NEXT(pthread_rwlock_wrlock);
  ZEP_NEXT(pthread_rwlock_trywrlock);
  return Locked(real_pthread_rwlock_wrlock, real_pthread_rwlock_trywrlock, l);
}
ZEP_REPLACED int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
  ZEP_NEXT(pthread_cond_wait);
  if (Marked()) Report("condition wait", m);
  return real_pthread_cond_wait(c, m);
}
ZEP_REPLACED int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const timespec* t) {
  ZEP_NEXT(pthread_cond_timedwait);
  if (Marked()) Report("condition wait", m);
  return real_pthread_cond_timedwait(c, m, t);
}
ZEP_REPLACED int pthread_cond_clockwait(pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock, const timespec* t) {
  ZEP_NEXT(pthread_cond_clockwait);
  if (Marked()) Report("condition wait", m);
  return real_pthread_cond_clockwait(c, m, clock, t);
}
ZEP_WATCHED("semaphore wait", int, sem_wait, (sem_t* s), (s))
ZEP_WATCHED("semaphore wait", int, sem_timedwait, (sem_t* s, const timespec* t), (s, t))
ZEP_WATCHED("semaphore wait", int, sem_clockwait, (sem_t* s, clockid_t clock, const timespec* t), (s, clock, t))

// Sleeps.
ZEP_WATCHED("sleep", int, nanosleep, (const timespec* t, timespec* rest), (t, rest))
ZEP_WATCHED("sleep", int, clock_nanosleep, (clockid_t clock, int flags, const timespec* t, timespec* rest), (clock, flags, t, rest))
ZEP_WATCHED("sleep", int, usleep, (useconds_t us), (us))
ZEP_WATCHED("sleep", unsigned, sleep, (unsigned s), (s))

// Files and sockets.
ZEP_REPLACED int open(const char* path, int flags, ...) {
  ZEP_NEXT(open);
  ZEP_OPEN_MODE(flags);
  if (Marked()) Report("file call", nullptr);
  return real_open(path, flags, mode);
}
ZEP_REPLACED int open64(const char* path, int flags, ...) {
  ZEP_NEXT(open64);
  ZEP_OPEN_MODE(flags);
  if (Marked()) Report("file call", nullptr);
  return real_open64(path, flags, mode);
}
ZEP_REPLACED int openat(int dir, const char* path, int flags, ...) {
  ZEP_NEXT(openat);
  ZEP_OPEN_MODE(flags);
  if (Marked()) Report("file call", nullptr);
  return real_openat(dir, path, flags, mode);
}
ZEP_WATCHED("file call", FILE*, fopen, (const char* path, const char* mode), (path, mode))
ZEP_WATCHED("file call", FILE*, fopen64, (const char* path, const char* mode), (path, mode))
ZEP_WATCHED("file call", int, close, (int fd), (fd))
ZEP_WATCHED("file call", int, fclose, (FILE* f), (f))
ZEP_WATCHED("file call", ssize_t, read, (int fd, void* buffer, size_t n), (fd, buffer, n))
ZEP_WATCHED("file call", ssize_t, write, (int fd, const void* buffer, size_t n), (fd, buffer, n))
ZEP_WATCHED("file call", ssize_t, pread, (int fd, void* buffer, size_t n, off_t at), (fd, buffer, n, at))
ZEP_WATCHED("file call", ssize_t, pwrite, (int fd, const void* buffer, size_t n, off_t at), (fd, buffer, n, at))
ZEP_WATCHED("file call", ssize_t, readv, (int fd, const iovec* v, int n), (fd, v, n))
ZEP_WATCHED("file call", ssize_t, writev, (int fd, const iovec* v, int n), (fd, v, n))
ZEP_WATCHED("file call", size_t, fwrite, (const void* data, size_t size, size_t n, FILE* f), (data, size, n, f))
ZEP_WATCHED("file call", size_t, fread, (void* data, size_t size, size_t n, FILE* f), (data, size, n, f))
ZEP_WATCHED("file call", int, fputs, (const char* text, FILE* f), (text, f))
ZEP_WATCHED("file call", int, fputc, (int c, FILE* f), (c, f))
ZEP_WATCHED("file call", int, putc, (int c, FILE* f), (c, f))
// The C library's header may give putchar an inline body of its own (an optimised build): the
// replacement is defined under another name and exported as putchar.
ZEP_REPLACED int zep_rtguard_putchar(int c) __asm__("putchar");
ZEP_REPLACED int zep_rtguard_putchar(int c) {
  static std::atomic<int (*)(int)> next{nullptr};
  const auto real = Next(next, "putchar");
  if (Marked()) Report("file call", nullptr);
  return real(c);
}
ZEP_WATCHED("file call", int, stat, (const char* path, struct stat* out), (path, out))
ZEP_WATCHED("file call", int, lstat, (const char* path, struct stat* out), (path, out))
ZEP_WATCHED("file call", int, fstatat, (int dir, const char* path, struct stat* out, int flags), (dir, path, out, flags))
ZEP_WATCHED("file call", int, access, (const char* path, int mode), (path, mode))
ZEP_WATCHED("file call", int, puts, (const char* text), (text))
ZEP_WATCHED("file call", int, fflush, (FILE* f), (f))
ZEP_WATCHED("file call", int, vfprintf, (FILE* f, const char* format, va_list a), (f, format, a))
ZEP_REPLACED int fprintf(FILE* f, const char* format, ...) {
  ZEP_NEXT(vfprintf);
  if (Marked()) Report("file call", nullptr);
  va_list a;
  va_start(a, format);
  const int r = real_vfprintf(f, format, a);
  va_end(a);
  return r;
}
ZEP_REPLACED int printf(const char* format, ...) {
  ZEP_NEXT(vfprintf);
  if (Marked()) Report("file call", nullptr);
  va_list a;
  va_start(a, format);
  const int r = real_vfprintf(stdout, format, a);
  va_end(a);
  return r;
}
ZEP_WATCHED("socket call", int, socket, (int domain, int type, int protocol), (domain, type, protocol))
ZEP_WATCHED("socket call", int, connect, (int fd, const sockaddr* to, socklen_t size), (fd, to, size))
ZEP_WATCHED("socket call", int, accept, (int fd, sockaddr* from, socklen_t* size), (fd, from, size))
ZEP_WATCHED("socket call", ssize_t, send, (int fd, const void* data, size_t n, int flags), (fd, data, n, flags))
ZEP_WATCHED("socket call", ssize_t, sendto, (int fd, const void* data, size_t n, int flags, const sockaddr* to, socklen_t size), (fd, data, n, flags, to, size))
ZEP_WATCHED("socket call", ssize_t, sendmsg, (int fd, const msghdr* m, int flags), (fd, m, flags))
ZEP_WATCHED("socket call", ssize_t, recv, (int fd, void* data, size_t n, int flags), (fd, data, n, flags))
ZEP_WATCHED("socket call", ssize_t, recvfrom, (int fd, void* data, size_t n, int flags, sockaddr* from, socklen_t* size), (fd, data, n, flags, from, size))
ZEP_WATCHED("socket call", ssize_t, recvmsg, (int fd, msghdr* m, int flags), (fd, m, flags))
ZEP_REPLACED int poll(pollfd* fds, nfds_t n, int timeout) {
  ZEP_NEXT(poll);
  if (Marked() && timeout != 0) Report("poll wait", nullptr);
  return real_poll(fds, n, timeout);
}
// A select with no timeout, or one that is not zero, waits.
ZEP_REPLACED int select(int n, fd_set* r, fd_set* w, fd_set* e, timeval* timeout) {
  ZEP_NEXT(select);
  if (Marked() && (!timeout || timeout->tv_sec || timeout->tv_usec)) Report("poll wait", nullptr);
  return real_select(n, r, w, e, timeout);
}
ZEP_REPLACED int pselect(int n, fd_set* r, fd_set* w, fd_set* e, const timespec* timeout, const sigset_t* mask) {
  ZEP_NEXT(pselect);
  if (Marked() && (!timeout || timeout->tv_sec || timeout->tv_nsec)) Report("poll wait", nullptr);
  return real_pselect(n, r, w, e, timeout, mask);
}

// The futex calls libraries make through syscall() (the program's wake-up word, the C++
// library's atomic waits and semaphores); the C library's own locks make theirs inside it.
// The C library declares syscall() as throwing nothing, yet a thread cancelled in a wait made
// through it (the JACK client's own threads end that way) unwinds through this frame: the
// replacement is defined under another name without that promise and exported as syscall, so
// the unwinding goes on instead of ending the program.
ZEP_REPLACED long zep_rtguard_syscall(long number, ...) __asm__("syscall");
ZEP_REPLACED long zep_rtguard_syscall(long number, ...) {
  va_list a;
  va_start(a, number);
  long args[6];
  for (long& arg : args) arg = va_arg(a, long);
  va_end(a);
  static std::atomic<long (*)(long, ...)> next{nullptr};
  const auto real = Next(next, "syscall");
  const int op = number == SYS_futex ? static_cast<int>(args[1]) & FUTEX_CMD_MASK : -1;
  if (op == FUTEX_WAIT || op == FUTEX_WAIT_BITSET) NoteWaitedWord(static_cast<uintptr_t>(args[0]));
  const long result = real(number, args[0], args[1], args[2], args[3], args[4], args[5]);
  if ((op == FUTEX_WAKE || op == FUTEX_WAKE_BITSET) && Marked()) {
    const int saved = errno;
    if (result > 0 || IsWaitedWord(static_cast<uintptr_t>(args[0]))) ReportWake();
    else Report("futex wake", nullptr);
    errno = saved;
  }
  return result;
}

}  // extern "C"
