// A thread kept for the work a load hands off while it reads: one job at a time, the thread
// started with the first job and ended with the module. Being kept, it is not made anew for
// every load, and what it keeps of its own (its block pool, the host's walk cache) serves the
// next job.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zep::score {

class CSideThread {
 public:
  // The module's one side thread.
  static CSideThread& Get();
  ~CSideThread();

  // Hands `job` to the thread; false when it is busy with another caller's job or cannot be
  // started, and in a process forked after it started, which has no such thread: the caller
  // then does the work itself. A job must not throw.
  bool Start(std::function<void()> job);
  // Returns once the job started last has ended.
  void Wait();

 private:
  CSideThread() = default;
  void Run();

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::condition_variable m_ended;
  std::function<void()> m_job;
  bool m_taken = false;  // a caller's job is given or running
  bool m_quit = false;
  std::unique_ptr<std::thread> m_thread;
  // The process the thread runs in, once started; read before the lock is taken, which a
  // forked process may have copied taken.
  std::atomic<pid_t> m_process{0};
};

// A job on the side thread for the length of a scope: the scope does not end before the job.
// An empty job is not started.
class CSideJob {
 public:
  explicit CSideJob(std::function<void()> job) : m_started(job && CSideThread::Get().Start(std::move(job))) {}
  ~CSideJob() { Wait(); }
  CSideJob(const CSideJob&) = delete;
  CSideJob& operator=(const CSideJob&) = delete;
  bool Started() const { return m_started; }
  void Wait() {
    if (m_started) CSideThread::Get().Wait();
    m_started = false;
  }

 private:
  bool m_started;
};

}  // namespace zep::score
