// The real-time guard as a guarded program meets it: what a marked scope does is reported with
// the frame that did it, the same outside a scope is not, and a wait on a lock of the allowed
// list is reported as listed; a futex wake that woke a thread is counted apart, one that woke
// nobody is a fault. Run with the guard preloaded (LD_PRELOAD), in every tree.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/rt/RealTime.h"
#include "platform/rt/Wake.h"
#include "testing/rtguard/AllowedLocks.h"
#include "testing/rtguard/Guard.h"

namespace {

using zep::rtguard::Guard;

// Another thread holds a lock until told to let go.
class Holder {
 public:
  explicit Holder(std::mutex& m) : m_thread([&] {
    std::unique_lock<std::mutex> l(m);
    m_holding = true;
    while (!m_release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }) {
    while (!m_holding) std::this_thread::yield();
  }
  // Lets go a few milliseconds from now, while the test waits for the lock.
  void ReleaseSoon() {
    std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      m_release = true;
    }).detach();
  }
  ~Holder() {
    m_release = true;
    m_thread.join();
  }

 private:
  std::atomic<bool> m_holding{false}, m_release{false};
  std::thread m_thread;
};

std::mutex g_held;
std::string g_path;

// What a real-time scope must never do, each in a function of its own so that the report's frame
// can be told; each ends after its last call, which is then no jump out of the function.
#define ZEP_KEEP_FRAME() asm volatile("" ::: "memory")
void* volatile g_block = nullptr;
__attribute__((noinline)) void Allocate() {
  g_block = std::malloc(64);
  ZEP_KEEP_FRAME();
}
__attribute__((noinline)) void Free() {
  void* block = g_block ? g_block : std::malloc(32);
  g_block = nullptr;
  {
    zep::rt::RealTimeScope marked;
    std::free(block);
    ZEP_KEEP_FRAME();
  }
}
__attribute__((noinline)) void WaitForLock() {
  Holder holder(g_held);
  holder.ReleaseSoon();
  zep::rt::RealTimeScope marked;
  g_held.lock();
  g_held.unlock();
}
__attribute__((noinline)) void Sleep() {
  usleep(100);
  ZEP_KEEP_FRAME();
}
__attribute__((noinline)) void SleepNs() {
  const timespec t{0, 100000};
  nanosleep(&t, nullptr);
  ZEP_KEEP_FRAME();
}
__attribute__((noinline)) void WaitForCondition() {
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock<std::mutex> l(m);
  cv.wait_for(l, std::chrono::microseconds(100));
}
__attribute__((noinline)) void WaitForSemaphore() {
  sem_t s;
  sem_init(&s, 0, 1);
  sem_wait(&s);
  sem_destroy(&s);
  ZEP_KEEP_FRAME();
}
__attribute__((noinline)) void OpenFile() {
  const int fd = open(g_path.c_str(), O_RDONLY);
  if (fd >= 0) close(fd);
  ZEP_KEEP_FRAME();
}
int g_socket = -1;
__attribute__((noinline)) void OpenSocket() {
  if (g_socket >= 0) close(g_socket);
  g_socket = socket(AF_UNIX, SOCK_DGRAM, 0);
  ZEP_KEEP_FRAME();
}

// The timed lock calls, each waiting for a lock another thread lets go a few milliseconds on.
timespec InOneSecond(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  t.tv_sec += 1;
  return t;
}
__attribute__((noinline)) void WaitForTimedLock() {
  Holder holder(g_held);
  holder.ReleaseSoon();
  const timespec until = InOneSecond(CLOCK_REALTIME);
  zep::rt::RealTimeScope marked;
  if (pthread_mutex_timedlock(g_held.native_handle(), &until) == 0) g_held.unlock();
}
__attribute__((noinline)) void WaitForClockLock() {
  Holder holder(g_held);
  holder.ReleaseSoon();
  const timespec until = InOneSecond(CLOCK_MONOTONIC);
  zep::rt::RealTimeScope marked;
  if (pthread_mutex_clocklock(g_held.native_handle(), CLOCK_MONOTONIC, &until) == 0) g_held.unlock();
}
__attribute__((noinline)) void Select() {
  timeval t{0, 100};
  select(0, nullptr, nullptr, nullptr, &t);
  ZEP_KEEP_FRAME();
}
__attribute__((noinline)) void PSelect() {
  const timespec t{0, 100000};
  pselect(0, nullptr, nullptr, nullptr, &t, nullptr);
  ZEP_KEEP_FRAME();
}
struct stat g_stat;
__attribute__((noinline)) void Stat() {
  stat(g_path.c_str(), &g_stat);
  ZEP_KEEP_FRAME();
}
__attribute__((noinline)) void LStat() {
  lstat(g_path.c_str(), &g_stat);
  ZEP_KEEP_FRAME();
}
__attribute__((noinline)) void FStatAt() {
  fstatat(AT_FDCWD, g_path.c_str(), &g_stat, 0);
  ZEP_KEEP_FRAME();
}
__attribute__((noinline)) void Access() {
  access(g_path.c_str(), R_OK);
  ZEP_KEEP_FRAME();
}
FILE* g_sink = nullptr;  // /dev/null, opened outside the marked scopes
__attribute__((noinline)) void PutCharToStream() {
  fputc('x', g_sink);
  ZEP_KEEP_FRAME();
}
__attribute__((noinline)) void PutcToStream() {
  putc('x', g_sink);
  ZEP_KEEP_FRAME();
}
__attribute__((noinline)) void PutcharToOutput() {
  std::putchar('\n');  // the standard output's buffer is made by the test framework's first line
  ZEP_KEEP_FRAME();
}
uint32_t g_nobodyWaits = 0;
__attribute__((noinline)) void WakeNobody() {
  syscall(SYS_futex, &g_nobodyWaits, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  ZEP_KEEP_FRAME();
}

struct Case {
  const char* kind;
  void (*action)();
  bool marksItself;  // the action marks its own scope (it must not be reported for its set-up)
};
const Case kCases[] = {
    {"allocation", Allocate, false},          {"free", Free, true},
    {"lock wait", WaitForLock, true},         {"sleep", Sleep, false},
    {"sleep", SleepNs, false},                {"condition wait", WaitForCondition, false},
    {"semaphore wait", WaitForSemaphore, false}, {"file call", OpenFile, false},
    {"socket call", OpenSocket, false},
    {"lock wait", WaitForTimedLock, true},    {"lock wait", WaitForClockLock, true},
    {"poll wait", Select, false},             {"poll wait", PSelect, false},
    {"file call", Stat, false},               {"file call", LStat, false},
    {"file call", FStatAt, false},            {"file call", Access, false},
    {"file call", PutCharToStream, false},    {"file call", PutcToStream, false},
    {"file call", PutcharToOutput, false},    {"futex wake", WakeNobody, false},
};

class GuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    guard = zep::rtguard::Find();
    ASSERT_NE(guard, nullptr) << "the guard is not loaded (LD_PRELOAD=libzep_rtguard.so)";
    g_path = std::string(std::getenv("ZEP_SOURCE_DIR") ? std::getenv("ZEP_SOURCE_DIR") : ".") + "/README.md";
    if (!g_sink) g_sink = std::fopen("/dev/null", "w");
    ASSERT_NE(g_sink, nullptr);
    std::fputc('x', g_sink);  // the stream's buffer is made by its first write
    guard->reset();
  }
  const Guard* guard = nullptr;
};

TEST_F(GuardTest, WhatAMarkedScopeMustNotDoIsReportedWithItsFrame) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    guard->reset();
    if (c.marksItself) {
      c.action();
    } else {
      zep::rt::RealTimeScope marked;
      c.action();
    }
    EXPECT_GE(guard->faults(), 1);
    EXPECT_EQ(guard->listed(), 0);
    ZepRtGuardFinding last{};
    ASSERT_TRUE(guard->last(&last));
    EXPECT_STREQ(last.kind, c.kind);
    EXPECT_FALSE(last.listed);
    EXPECT_TRUE(zep::rtguard::HasFrameIn(last, reinterpret_cast<const void*>(c.action)))
        << "the stack names the function that did it";
  }
}

TEST_F(GuardTest, NothingIsReportedOutsideAMarkedScope) {
  for (const Case& c : kCases) {
    if (c.marksItself) continue;
    c.action();
  }
  // A select that only looks, marked, waits for nothing.
  {
    zep::rt::RealTimeScope marked;
    timeval none{0, 0};
    select(0, nullptr, nullptr, nullptr, &none);
  }
  // A scope that does nothing it must not, nested in another, and an uncontended lock.
  {
    zep::rt::RealTimeScope outer;
    {
      zep::rt::RealTimeScope inner;
      g_held.lock();
      g_held.unlock();
    }
    EXPECT_TRUE(zep::rt::InRealTime());
  }
  EXPECT_FALSE(zep::rt::InRealTime());
  std::free(g_block);
  g_block = nullptr;
  EXPECT_EQ(guard->faults(), 0);
  EXPECT_EQ(guard->listed(), 0);
}

// A wait on a named lock of the list is listed, with the list's name; one of a name the list
// does not hold is a fault all the same.
TEST_F(GuardTest, AWaitOnAnAllowedLockIsReportedAsListed) {
  ASSERT_NE(zep::rtguard::WhyAllowed("guard test lock"), nullptr);
  const struct {
    const char* name;
    bool listed;
  } rows[] = {{"guard test lock", true}, {"no such lock", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    guard->reset();
    std::mutex named;
    zep::rt::NamedRealTimeLock naming(&named, row.name);
    {
      Holder holder(named);
      holder.ReleaseSoon();
      zep::rt::RealTimeScope marked;
      named.lock();
      named.unlock();
    }
    EXPECT_EQ(guard->listed(), row.listed ? 1 : 0);
    EXPECT_EQ(guard->faults(), row.listed ? 0 : 1);
    ZepRtGuardFinding last{};
    ASSERT_TRUE(guard->last(&last));
    EXPECT_STREQ(last.kind, "lock wait");
    EXPECT_STREQ(last.lock, row.name);
    EXPECT_EQ(last.listed != 0, row.listed);
  }
}

// Whether the thread is asleep in the kernel (its state in /proc).
bool Sleeping(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name = text.rfind(')');
  return name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'S';
}

// A wake-up word given in a marked scope calls the kernel only while a thread waits on it: with
// nobody waiting the guard sees no system call at all, and the wake of a sleeping waiter is
// counted as a wake to a waiting thread.
TEST_F(GuardTest, AWakeUpWordCallsTheKernelOnlyForAWaitingThread) {
  ASSERT_NE(zep::rtguard::WhyAllowed(zep::rtguard::kWakeToWaiter), nullptr);
  zep::rt::WakeWord word;
  {
    zep::rt::RealTimeScope marked;
    word.Wake();
  }
  EXPECT_EQ(guard->faults(), 0) << "a wake with nobody waiting called the kernel";
  EXPECT_EQ(guard->wakes(), 0);

  std::atomic<pid_t> waiter{0};
  std::atomic<bool> woken{false};
  std::thread sleeper([&] {
    const uint32_t seen = word.Seen();
    waiter = static_cast<pid_t>(syscall(SYS_gettid));
    while (word.Seen() == seen) word.WaitUntil(seen, 0);
    woken = true;
  });
  while (!waiter) std::this_thread::yield();
  for (int i = 0; i < 2000 && !Sleeping(waiter); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(Sleeping(waiter)) << "the waiter never slept";
  {
    zep::rt::RealTimeScope marked;
    word.Wake();
  }
  sleeper.join();
  EXPECT_TRUE(woken);
  EXPECT_EQ(guard->faults(), 0);
  EXPECT_EQ(guard->listed(), 0);
  EXPECT_EQ(guard->wakes(), 1);
}

// What a library from outside the program's folder does is counted apart: the program cannot
// mend a plug-in.
TEST_F(GuardTest, AnOutsideLibrarysAllocationIsCountedApart) {
  const char* path = std::getenv("ZEP_RTGUARD_OUTSIDE");
  ASSERT_NE(path, nullptr) << "ZEP_RTGUARD_OUTSIDE names the outside library";
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto allocate = reinterpret_cast<void* (*)()>(dlsym(library, "ZepOutsideAllocate"));
  ASSERT_NE(allocate, nullptr);
  guard->reset();
  void* block = nullptr;
  {
    zep::rt::RealTimeScope marked;
    block = allocate();
  }
  std::free(block);
  EXPECT_EQ(guard->outside(), 1);
  EXPECT_EQ(guard->faults(), 0);
  dlclose(library);
}

// With each thread's first marked cycle left out, a thread's start-up allocation is not reported
// and the same in its next cycle is.
TEST(GuardSteady, TheFirstCycleOfAThreadIsLeftOut) {
  const Guard* guard = zep::rtguard::Find();
  ASSERT_NE(guard, nullptr);
  long first = -1, second = -1;
  std::thread([&] {
    guard->reset();
    {
      zep::rt::RealTimeScope cycle;
      Allocate();
    }
    first = guard->faults();
    {
      zep::rt::RealTimeScope cycle;
      std::free(g_block);
      g_block = nullptr;
    }
    second = guard->faults();
  }).join();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// In every-lock mode (the guarded runs' own) every blocking lock of a marked scope is reported,
// free or not, and a try-lock, which returns at once whether it took the lock or not, is counted
// apart as a try, never a fault.
TEST(GuardEveryLock, ABlockingLockIsReportedAndATryIsCountedApart) {
  const Guard* guard = zep::rtguard::Find();
  ASSERT_NE(guard, nullptr);
  guard->reset();
  std::mutex m;
  {
    zep::rt::RealTimeScope marked;
    ASSERT_TRUE(m.try_lock());  // taken
    m.unlock();
  }
  {
    Holder holder(m);
    zep::rt::RealTimeScope marked;
    EXPECT_FALSE(m.try_lock());  // held by another thread
  }
  EXPECT_EQ(guard->tries(), 2);
  EXPECT_EQ(guard->faults(), 0);
  {
    zep::rt::RealTimeScope marked;
    m.lock();  // free, and reported all the same
    m.unlock();
  }
  EXPECT_EQ(guard->faults(), 1);
  EXPECT_EQ(guard->tries(), 2);
  ZepRtGuardFinding last{};
  ASSERT_TRUE(guard->last(&last));
  EXPECT_STREQ(last.kind, "lock");
}

// testing/rtguarded.sh, the guarded runs' wrapper, on a program that does what each row says: a
// finding fails with the wrapper's own status, a run the guard watched no scope in fails, a
// skipped run (77, or a test program whose every test skipped) stays skipped, and the program's
// own result stands otherwise.
TEST(GuardedRun, TheWrapperFailsAFindingAndARunWithoutAWatchedScope) {
  const char* source = std::getenv("ZEP_SOURCE_DIR");
  const char* library = std::getenv("ZEP_RTGUARD_LIBRARY");
  const char* probe = std::getenv("ZEP_RTGUARD_PROBE");
  ASSERT_TRUE(source && library && probe) << "ZEP_SOURCE_DIR, ZEP_RTGUARD_LIBRARY and ZEP_RTGUARD_PROBE name them";
  const struct {
    const char* what;
    int status;
  } rows[] = {{"clean", 0},   {"fault", 86},        {"unwatched", 1},
              {"skipped", 77}, {"skippedtests", 0}, {"failing", 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string command = std::string("env -u GTEST_OUTPUT bash ") + source + "/testing/rtguarded.sh " +
                                library + " " + probe + " " + row.what + " > /dev/null 2>&1";
    const int r = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(r));
    EXPECT_EQ(WEXITSTATUS(r), row.status);
  }
}

// A program killed at the end of its run (as the window runs end ZepMain) still has its counts
// printed by the wrapper, which takes its status.
TEST(GuardedRun, TheWrapperPrintsTheCountsOfAProgramKilledAtTheEnd) {
  const char* source = std::getenv("ZEP_SOURCE_DIR");
  const char* library = std::getenv("ZEP_RTGUARD_LIBRARY");
  const char* probe = std::getenv("ZEP_RTGUARD_PROBE");
  ASSERT_TRUE(source && library && probe) << "ZEP_SOURCE_DIR, ZEP_RTGUARD_LIBRARY and ZEP_RTGUARD_PROBE name them";
  const std::string command = std::string("env -u GTEST_OUTPUT bash ") + source + "/testing/rtguarded.sh " +
                              library + " " + probe + " killed 2>&1";
  FILE* run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string output;
  char chunk[512];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, run)) output.append(chunk, n);
  const int r = pclose(run);
  ASSERT_TRUE(WIFEXITED(r));
  EXPECT_EQ(WEXITSTATUS(r), 128 + SIGKILL);
  EXPECT_NE(output.find("zep_rtguard_probe ("), std::string::npos) << output;
  EXPECT_NE(output.find("): 0 faults, 1 listed locks, 0 outside findings, 0 tries"), std::string::npos) << output;
}

}  // namespace
