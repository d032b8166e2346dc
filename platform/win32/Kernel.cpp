// Handle table, events, waits, threads, critical sections and clocks.
#include "platform/win32/Kernel.h"

#include "platform/win32/CodePage.h"
#include "platform/win32/internal/Handles.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Priority.h"
#include "platform/rt/RealTime.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <chrono>
#include <map>
#include <string>

namespace zep::win32 {

namespace {

// Each thread has its own last error, so a failing call on one thread never overwrites the code
// another thread is about to read.
thread_local DWORD t_lastError = 0;

// Slot i is handed out as handle (i + 1) * 4, so the first handle is 4. An empty pointer marks a
// closed slot, whose index then waits in free for reuse. Both vectors are read and changed only
// under lock.
struct HandleTable {
  std::mutex lock;
  std::vector<std::shared_ptr<KernelObject>> slots;
  std::vector<size_t> free;
};

HandleTable& handles() {
  // Never destroyed: threads may close handles at exit. The transport's timer looks its event up
  // from a real-time thread: the guard's list of allowed locks holds this one.
  static auto* table = [] {
    auto* made = new HandleTable;
    zep::rt::NameRealTimeLock(&made->lock, "handle table");
    return made;
  }();
  return *table;
}

// Inverse of the handle formula: 4 gives slot 0 and 12 gives slot 2. Null and values that are not
// multiples of 4 give SIZE_MAX, which the callers' bounds checks reject.
uintptr_t slotOf(HANDLE h) {
  auto v = reinterpret_cast<uintptr_t>(h);
  if (v == 0 || (v & 3) != 0) return SIZE_MAX;
  return v / 4 - 1;
}

}  // namespace

// One mutex serves every wait: it guards event states, thread completion, the waiter lists and
// each Waiter's done flag. Code that needs the handle table's lock too must take that one first.
std::mutex& waitLock() {
  // The transport's timer sets its event from a real-time thread: the guard's list of allowed
  // locks holds this one.
  static auto* lock = [] {
    auto* made = new std::mutex;
    zep::rt::NameRealTimeLock(made, "kernel objects");
    return made;
  }();
  return *lock;
}

// The table never allocates or frees under its lock (the transport's timer takes it): a full
// table is grown into storage made with the lock let go, and the list of free slots always has
// room for every slot, so that a close never grows it.
HANDLE insertHandle(std::shared_ptr<KernelObject> object) {
  auto& t = handles();
  // Declared outside the loop so that they outlive the lock guard: spare storage survives a retry,
  // and the old storage is released only after the lock is let go.
  std::vector<std::shared_ptr<KernelObject>> slots;
  std::vector<size_t> free;
  for (;;) {
    std::unique_lock g(t.lock);
    size_t slot;
    if (!t.free.empty()) {
      slot = t.free.back();
      t.free.pop_back();
      t.slots[slot] = std::move(object);
      return reinterpret_cast<HANDLE>((slot + 1) * 4);
    }
    if (t.slots.size() == t.slots.capacity()) {
      // From empty the table grows to 16 slots, then 48, then 112. If another thread grew it while
      // the lock was released, room is larger on the next pass and the spare storage is measured
      // again.
      const size_t room = t.slots.size() * 2 + 16;
      if (slots.capacity() < room || free.capacity() < room) {
        g.unlock();
        slots.reserve(room);
        free.reserve(room);
        continue;  // the table may have changed meanwhile
      }
      std::move(t.slots.begin(), t.slots.end(), std::back_inserter(slots));
      t.slots.swap(slots);  // the old storage goes with `slots`, after the lock
      t.free.swap(free);    // empty, as the table's list was
    }
    slot = t.slots.size();
    t.slots.push_back(std::move(object));
    return reinterpret_cast<HANDLE>((slot + 1) * 4);
  }
}

// Returns a counted copy, so the object outlives a CloseHandle on another thread for as long as
// the caller keeps it. A closed or unknown handle gives null.
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
  auto& t = handles();
  uintptr_t slot = slotOf(handle);
  std::lock_guard g(t.lock);
  if (slot >= t.slots.size()) return nullptr;
  return t.slots[slot];
}

static bool removeHandle(HANDLE handle) {
  auto& t = handles();
  uintptr_t slot = slotOf(handle);
  std::shared_ptr<KernelObject> dying;  // destroyed outside the table lock
  {
    std::lock_guard g(t.lock);
    if (slot >= t.slots.size() || !t.slots[slot]) return false;
    // The move leaves the slot empty, so closing the same handle again returns false until the
    // slot is reused. The last freed slot is reused first, so a stale handle value can soon name
    // another object.
    dying = std::move(t.slots[slot]);
    t.free.push_back(slot);
  }
  return true;
}

// ---- waits ----

struct Waiter {
  std::condition_variable cv;
  DWORD tid = 0;
  bool all = false;
  // Set under waitLock() by whichever thread completes the wait, often the one that signals; the
  // sleeper only has to notice it.
  bool done = false;
  DWORD result = WAIT_FAILED;
  // Plain pointers: waitFor holds the counted copies that keep these objects alive while the wait
  // is filed.
  std::vector<KernelObject*> objects;
  WaiterLink links[MAXIMUM_WAIT_OBJECTS];  // links[i] files the wait with objects[i]
};

// Appends at the tail, which gives the first come, first served order. Filing a link twice does
// nothing. The caller holds waitLock().
void KernelObject::FileWaiter(WaiterLink* link) {
  if (link->filed) return;
  link->prev = lastWaiter;
  link->next = nullptr;
  (lastWaiter ? lastWaiter->next : firstWaiter) = link;
  lastWaiter = link;
  link->filed = true;
  ++waiterCount;
}

// Unlinks without walking the list. A link that is not filed is ignored, so the waker and the
// waiter may both unregister the same wait.
void KernelObject::DropWaiter(WaiterLink* link) {
  if (!link->filed) return;
  (link->prev ? link->prev->next : firstWaiter) = link->next;
  (link->next ? link->next->prev : lastWaiter) = link->prev;
  link->prev = link->next = nullptr;
  link->filed = false;
  --waiterCount;
}

static void unregister(Waiter& w) {
  for (size_t i = 0; i < w.objects.size(); ++i) w.objects[i]->DropWaiter(&w.links[i]);
}

// Tries to satisfy the wait now; on success takes the objects and records the result.
static bool tryComplete(Waiter& w) {
  if (!w.all) {
    // Only the lowest ready index is taken; objects after it keep their state. With objects[2]
    // ready the result is 2, or 0x82 if take reports it abandoned.
    for (size_t i = 0; i < w.objects.size(); ++i) {
      if (w.objects[i]->probe(w.tid)) {
        bool abandoned = w.objects[i]->take(w.tid);
        w.result = static_cast<DWORD>((abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i);
        w.done = true;
        return true;
      }
    }
    return false;
  }
  // Wait-all first probes everything and takes nothing, so a partly ready set consumes no signal.
  // If one probe fails, those that succeeded before it are undone with unprobe.
  size_t probed = 0;
  for (; probed < w.objects.size(); ++probed)
    if (!w.objects[probed]->probe(w.tid)) break;
  if (probed < w.objects.size()) {
    for (size_t i = 0; i < probed; ++i) w.objects[i]->unprobe();
    return false;
  }
  DWORD result = WAIT_OBJECT_0;
  // The take call stands first in the condition so that it runs for every object, even once an
  // abandoned one has set the result. The first abandoned index is the one reported.
  for (size_t i = 0; i < w.objects.size(); ++i)
    if (w.objects[i]->take(w.tid) && result == WAIT_OBJECT_0)
      result = static_cast<DWORD>(WAIT_ABANDONED_0 + i);
  w.result = result;
  w.done = true;
  return true;
}

// Call with waitLock() held, after the object's state has changed. An auto-reset event is cleared
// by the first wait it completes, so later waiters in the list find it unset and stay filed.
void wakeWaiters(KernelObject* object) {
  // First come, first served. A completed waiter leaves every list it is in, so the walk goes on
  // from the next link that is not its own (a wait for any of them may name an object twice).
  for (WaiterLink* link = object->firstWaiter; link;) {
    Waiter* w = link->waiter;
    WaiterLink* next = link->next;
    while (next && next->waiter == w) next = next->next;
    if (!w->done && tryComplete(*w)) {
      // The Waiter lives on the sleeping thread's stack, so its links must leave every list before
      // that thread can return.
      unregister(*w);
      w->cv.notify_one();
    }
    link = next;
  }
}

static DWORD waitFor(DWORD count, const HANDLE* handles, bool all, DWORD ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<KernelObject>> keep;  // alive even if closed during the wait
  keep.reserve(count);
  Waiter w;
  w.tid = GetCurrentThreadId();
  w.all = all;
  bool polled = false;
  // Handles are resolved before waitLock() is taken, because the table's lock comes first in the
  // lock order.
  for (DWORD i = 0; i < count; ++i) {
    auto o = lookupHandle(handles[i]);
    if (!o || !o->waitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // A wait-all may not name one object twice, as it would have to take it twice at once. A
    // wait-any may.
    if (all && std::find(w.objects.begin(), w.objects.end(), o.get()) != w.objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    polled = polled || o->polled();
    if (o->ownable()) watchThreadExit();
    w.objects.push_back(o.get());
    keep.push_back(std::move(o));
  }
  std::unique_lock lock(waitLock());
  // A wait that can be met at once never joins the queue, and with ms 0 the call is a plain test
  // that never sleeps.
  if (tryComplete(w)) return w.result;
  if (ms == 0) return WAIT_TIMEOUT;
  // Filing happens under the same hold of the lock as the failed attempt, so no signal can slip in
  // between and be missed.
  for (size_t i = 0; i < w.objects.size(); ++i) {
    w.links[i].waiter = &w;
    w.objects[i]->FileWaiter(&w.links[i]);
  }
  using clock = std::chrono::steady_clock;
  // The deadline is fixed once, so spurious wakeups and the one-millisecond polls do not lengthen
  // the wait. INFINITE maps to the largest time point, which selects the untimed wait below.
  const auto deadline = ms == INFINITE ? clock::time_point::max()
                                       : clock::now() + std::chrono::milliseconds(ms);
  while (!w.done) {
    auto now = clock::now();
    if (now >= deadline) break;
    if (polled) {
      // Another process may release a named mutex: look again every millisecond.
      w.cv.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(1)));
      if (!w.done && tryComplete(w)) break;
    } else if (deadline == clock::time_point::max()) {
      w.cv.wait(lock);
    } else {
      w.cv.wait_until(lock, deadline);
    }
  }
  // After a timeout or a successful poll the links are still filed, and they must go before w
  // leaves the stack. If a waker completed the wait, this does nothing.
  unregister(w);
  // A wait completed just as the deadline passed still reports its result, since its object has
  // already been taken.
  return w.done ? w.result : WAIT_TIMEOUT;
}

// ---- events ----

class Event : public KernelObject {
 public:
  Event(bool manual, bool state) : manual_(manual), state_(state) {}
  bool waitable() const override { return true; }
  bool probe(DWORD) override { return state_; }
  // Taking an auto-reset event consumes the signal; a manual-reset one stays set for the next
  // waiter. An event has no owner, so it is never reported as abandoned.
  bool take(DWORD) override {
    if (!manual_) state_ = false;
    return false;
  }
  // The state must be set before the walk, because the waiters probe it. If nobody is waiting, the
  // event stays set for a later wait.
  void set() {
    state_ = true;
    wakeWaiters(this);
  }
  void reset() { state_ = false; }
  void pulse() {
    set();
    // Waits that could complete have done so inside set(), so clearing the state affects only
    // those that come later.
    state_ = false;
  }

 private:
  bool manual_;
  bool state_;
};

// In-process names of events.
static std::map<std::string, std::weak_ptr<Event>>& eventNames() {
  // Weak pointers let a name lapse with its event: once the last handle is closed, lock() yields
  // null and a create under that name makes a new event.
  static auto* names = new std::map<std::string, std::weak_ptr<Event>>;
  return *names;
}

// The names have a lock of their own: an event is made and filed without waitLock().
static std::mutex g_eventNamesLock;

static HANDLE createEvent(bool manual, bool initial, const std::string* name, bool openOnly) {
  std::shared_ptr<Event> e;
  {
    // Locked only for named events. Holding it from the search to the filing keeps two threads
    // from creating separate events under one name.
    std::unique_lock g(g_eventNamesLock, std::defer_lock);
    if (name) {
      g.lock();
      auto it = eventNames().find(*name);
      if (it != eventNames().end()) e = it->second.lock();
    }
    if (e) {
      // An existing event keeps its own reset mode and state; the arguments of this call are
      // ignored.
      SetLastError(openOnly ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    } else if (openOnly) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    } else {
      e = std::make_shared<Event>(manual, initial);
      if (name) eventNames()[*name] = e;
      // Success also resets the last error, so that a caller testing for ERROR_ALREADY_EXISTS does
      // not see an old code.
      SetLastError(ERROR_SUCCESS);
    }
  }
  return insertHandle(e);
}

// ---- threads ----

class Thread : public KernelObject {
 public:
  bool waitable() const override { return true; }
  bool probe(DWORD) override { return finished; }

  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID param = nullptr;
  // Guards tid and suspendCount. startCv carries two signals: the new thread has published its
  // tid, and the suspend count has reached zero.
  std::mutex startLock;
  std::condition_variable startCv;
  // Zero until the new thread has started running; CreateThread waits for it to change.
  DWORD tid = 0;
  int suspendCount = 0;
  // Guarded by waitLock().
  bool finished = false;
  DWORD exitCode = STILL_ACTIVE;
};

static std::mutex g_priorityLock;
// The priority last requested for each thread id. Threads without an entry count as normal.
static std::map<DWORD, int> g_priorities;

static void* threadMain(void* arg) {
  // The thread takes over its own counted reference, so the object survives even if every handle
  // is closed while it runs.
  std::shared_ptr<Thread> self(std::move(*static_cast<std::shared_ptr<Thread>*>(arg)));
  delete static_cast<std::shared_ptr<Thread>*>(arg);
  {
    std::unique_lock g(self->startLock);
    self->tid = GetCurrentThreadId();
    self->startCv.notify_all();
    // A suspended thread parks here, having already published its id, until ResumeThread brings
    // the count to zero.
    self->startCv.wait(g, [&] { return self->suspendCount == 0; });
  }
  DWORD code = self->start(self->param);
  {
    std::lock_guard g(g_priorityLock);
    // The system may give this id to a later thread, which must not inherit the recorded priority.
    g_priorities.erase(self->tid);
  }
  std::lock_guard g(waitLock());
  // The exit code is stored before the waiters are woken and under the same lock, so a thread
  // whose wait succeeds never reads STILL_ACTIVE in place of the real code.
  self->exitCode = code;
  self->finished = true;
  wakeWaiters(self.get());
  return nullptr;
}

// Not a multiple of 4, so it can never match a handle from the table; functions that accept it
// test for it explicitly.
static const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

static bool threadIdOf(HANDLE h, DWORD* tid) {
  if (h == kCurrentThread) {
    *tid = GetCurrentThreadId();
    return true;
  }
  auto t = lookupAs<Thread>(h);
  if (!t) return false;
  std::lock_guard g(t->startLock);
  *tid = t->tid;
  return true;
}

}  // namespace zep::win32

using namespace zep::win32;

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

static std::string nameOf(LPCWSTR name) { return zep::Utf16ToUtf8(name); }

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  // Names are converted to UTF-8 here and in the wide version, so both look up the same events.
  std::string n = name ? zep::AnsiToUtf8(name) : std::string();
  return createEvent(manualReset, initialState, name ? &n : nullptr, false);
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  std::string n = name ? nameOf(name) : std::string();
  return createEvent(manualReset, initialState, name ? &n : nullptr, false);
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string n = zep::AnsiToUtf8(name);
  return createEvent(false, false, &n, true);
}

// The event is used under the table's lock, without a counted copy of it: a thread that sets one
// (the streaming thread sets the clock's after each update, AudioClock::Update) while another
// closes it never holds the last copy, so it never destroys the event. The table's lock is
// taken before waitLock(), as everywhere.
template <class F>
static BOOL withEvent(HANDLE h, F f) {
  auto& t = handles();
  const uintptr_t slot = slotOf(h);
  std::lock_guard table(t.lock);
  // A closed slot, an index out of range and an object of another type all end as null, and so as
  // ERROR_INVALID_HANDLE.
  Event* e = slot < t.slots.size() ? dynamic_cast<Event*>(t.slots[slot].get()) : nullptr;
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard g(waitLock());
  f(*e);
  return TRUE;
}

BOOL SetEvent(HANDLE h) { return withEvent(h, [](Event& e) { e.set(); }); }
BOOL ResetEvent(HANDLE h) { return withEvent(h, [](Event& e) { e.reset(); }); }
BOOL PulseEvent(HANDLE h) { return withEvent(h, [](Event& e) { e.pulse(); }); }

BOOL CloseHandle(HANDLE h) {
  if (h == kCurrentThread) return TRUE;
  if (!removeHandle(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return waitFor(1, &h, false, ms); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms) {
  return waitFor(count, handles, waitAll, ms);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID param, DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto t = std::make_shared<Thread>();
  t->start = start;
  t->param = param;
  t->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Nobody joins the thread; its end is seen through the Thread object that threadMain marks
  // finished.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Small requests are raised to 64 KiB, so 4096 becomes 65536. Zero keeps the system's default
  // size.
  if (stackSize > 0) pthread_attr_setstacksize(&attr, std::max<SIZE_T>(stackSize, 64 * 1024));
  // A heap copy carries the reference across pthread_create. threadMain deletes it; only when no
  // thread was created is it deleted here.
  auto* arg = new std::shared_ptr<Thread>(t);
  pthread_t id;
  int rc = pthread_create(&id, &attr, threadMain, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    std::unique_lock g(t->startLock);
    // Waits for the id, so it can be returned and used for priorities at once, even for a
    // suspended thread.
    t->startCv.wait(g, [&] { return t->tid != 0; });
  }
  if (threadId) *threadId = t->tid;
  return insertHandle(t);
}

DWORD ResumeThread(HANDLE h) {
  auto t = lookupAs<Thread>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  std::lock_guard g(t->startLock);
  DWORD previous = static_cast<DWORD>(t->suspendCount);
  // The count starts at 1 for a suspended thread: the first call returns 1 and releases it, later
  // calls return 0 and do nothing.
  if (t->suspendCount > 0 && --t->suspendCount == 0) t->startCv.notify_all();
  return previous;
}

BOOL GetExitCodeThread(HANDLE h, LPDWORD exitCode) {
  auto t = lookupAs<Thread>(h);
  if (!t || !exitCode) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard g(waitLock());
  *exitCode = t->exitCode;
  return TRUE;
}

HANDLE GetCurrentThread() { return kCurrentThread; }

DWORD GetCurrentThreadId() {
  // The kernel's thread id, asked for once per thread. The scheduling calls in SetThreadPriority
  // need this id, not a pthread_t.
  static thread_local DWORD tid = static_cast<DWORD>(syscall(SYS_gettid));
  return tid;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL SetThreadPriority(HANDLE h, int priority) {
  DWORD tid;
  if (!threadIdOf(h, &tid)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Only these seven levels are accepted; any other value fails before anything is changed.
  static const std::map<int, int> niceOf = {
      {THREAD_PRIORITY_IDLE, 19},        {THREAD_PRIORITY_LOWEST, 10},
      {THREAD_PRIORITY_BELOW_NORMAL, 5}, {THREAD_PRIORITY_NORMAL, 0},
      {THREAD_PRIORITY_ABOVE_NORMAL, -5}, {THREAD_PRIORITY_HIGHEST, -10},
      {THREAD_PRIORITY_TIME_CRITICAL, -15}};
  auto it = niceOf.find(priority);
  if (it == niceOf.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Real-time scheduling where the limits allow it; the nice value otherwise. Refusals by the
  // system are not errors: the thread keeps running at the best priority it may have.
  bool realtime = false;
  if (priority >= THREAD_PRIORITY_HIGHEST)
    realtime = zep::rt::RaiseToRealTime(static_cast<pid_t>(tid),
                                        priority == THREAD_PRIORITY_TIME_CRITICAL ? 80 : 60);
  if (!realtime) {
    // SCHED_OTHER requires a static priority of 0. Setting it first also brings a thread back from
    // real-time scheduling, under which the nice value has no effect.
    sched_param sp{};
    sched_setscheduler(static_cast<pid_t>(tid), SCHED_OTHER, &sp);
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), it->second);
  }
  std::lock_guard g(g_priorityLock);
  // Stores what was asked for, not what the system granted, and GetThreadPriority returns that.
  g_priorities[tid] = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE h) {
  DWORD tid;
  if (!threadIdOf(h, &tid)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard g(g_priorityLock);
  auto it = g_priorities.find(tid);
  return it == g_priorities.end() ? THREAD_PRIORITY_NORMAL : it->second;
}

// ---- critical sections ----

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::opaque));

static pthread_mutex_t* mutexOf(LPCRITICAL_SECTION cs) {
  return reinterpret_cast<pthread_mutex_t*>(cs->opaque);
}

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Recursive, so that the owning thread can enter again without blocking; each enter needs its
  // own leave.
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(mutexOf(cs), &attr);
  pthread_mutexattr_destroy(&attr);
  cs->OwningThread = 0;
  cs->RecursionCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutex_lock(mutexOf(cs));
  // The owner and count are written only while the mutex is held, so they need no lock of their
  // own.
  cs->OwningThread = GetCurrentThreadId();
  ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (pthread_mutex_trylock(mutexOf(cs)) != 0) return FALSE;
  cs->OwningThread = GetCurrentThreadId();
  ++cs->RecursionCount;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  // The bookkeeping must come before the unlock, after which another thread may own the section.
  // After two enters the first leave lowers the count to 1 and keeps the owner.
  if (--cs->RecursionCount == 0) cs->OwningThread = 0;
  pthread_mutex_unlock(mutexOf(cs));
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_destroy(mutexOf(cs)); }

// ---- time ----

static uint64_t monotonicNs() { return static_cast<uint64_t>(zep::rt::MonotonicNs()); }

void Sleep(DWORD ms) {
  if (ms == INFINITE) {
    for (;;) pause();
  }
  if (ms == 0) {
    sched_yield();
    return;
  }
  // 1500 ms becomes 1 s and 500000000 ns; the nanosecond part must stay below one second.
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // When a signal interrupts the sleep, nanosleep writes the time left back into ts, so the loop
  // sleeps only the remainder.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

ULONGLONG GetTickCount64() { return monotonicNs() / 1000000u; }
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(monotonicNs());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  // One count per nanosecond. This must match the unit QueryPerformanceCounter returns.
  frequency->QuadPart = 1000000000;
  return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME* ft) {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // FILETIME counts 100 ns units from 1601, while the system clock counts from 1970; the added
  // seconds bridge the two. The shift is added before scaling, and 250 ns contributes 2 units.
  uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull +
               static_cast<uint64_t>(ts.tv_nsec) / 100;
  ft->dwLowDateTime = static_cast<DWORD>(t);
  ft->dwHighDateTime = static_cast<DWORD>(t >> 32);
}
