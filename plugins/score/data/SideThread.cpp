/*
 * Runs handed-over jobs one at a time on a thread started by the first of them. Start places the
 * job in m_job and sets m_taken under m_lock; Run moves it out, works on it unlocked, then clears
 * m_taken, which is the flag Wait watches.
 */
#include "plugins/score/data/SideThread.h"

#include <unistd.h>

#include <new>
#include <system_error>

namespace zep::score {

CSideThread& CSideThread::Get() {
  static CSideThread side;
  return side;
}

CSideThread::~CSideThread() {
  const pid_t process = m_process.load(std::memory_order_acquire);
  if (!process) return;
  // A forked process has the thread's record but not the thread: it is let go.
  if (process != getpid()) {
    (void)m_thread.release();
    // Destroying a std::thread that is still joinable terminates the program, so its record is
    // released undestroyed.
    return;
  }
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_quit = true;
  }
  m_wake.notify_all();
  m_thread->join();
}

bool CSideThread::Start(std::function<void()> job) {
  if (const pid_t process = m_process.load(std::memory_order_acquire); process && process != getpid()) return false;
  std::lock_guard<std::mutex> g(m_lock);
  if (!job || m_taken || m_quit) return false;
  if (!m_thread) {
    try {
      m_thread = std::make_unique<std::thread>([this] { Run(); });
    } catch (const std::system_error&) {
      return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
    m_process.store(getpid(), std::memory_order_release);
  }
  m_job = std::move(job);
  m_taken = true;
  m_wake.notify_all();
  return true;
}

void CSideThread::Wait() {
  std::unique_lock<std::mutex> g(m_lock);
  m_ended.wait(g, [this] { return !m_taken; });
}

void CSideThread::Run() {
  std::unique_lock<std::mutex> g(m_lock);
  for (;;) {
    m_wake.wait(g, [this] { return m_quit || m_job; });
    // Quitting is noticed only with no job pending, so one handed over just before the end still
    // runs.
    if (!m_job) return;
    std::function<void()> job = std::move(m_job);
    // A moved-from std::function may still test as set; without this the next wait could wake for
    // a job already taken.
    m_job = nullptr;
    g.unlock();
    job();
    g.lock();
    m_taken = false;
    m_ended.notify_all();
  }
}

}  // namespace zep::score
