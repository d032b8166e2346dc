#include "plugins/score/data/SideThread.h"

#include <system_error>

namespace zep::score {

CSideThread& CSideThread::Get() {
  static CSideThread side;
  return side;
}

CSideThread::~CSideThread() {
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_quit = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

bool CSideThread::Start(std::function<void()> job) {
  std::lock_guard<std::mutex> g(m_lock);
  if (!job || m_taken || m_quit) return false;
  if (!m_thread.joinable()) {
    try {
      m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      return false;
    }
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
    if (!m_job) return;
    std::function<void()> job = std::move(m_job);
    m_job = nullptr;
    g.unlock();
    job();
    g.lock();
    m_taken = false;
    m_ended.notify_all();
  }
}

}  // namespace zep::score
