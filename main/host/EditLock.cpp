/*
 * Keeps reads and edits apart with one mutex, the read counts and a stack of the writer's
 * brackets. A thread entering joins its own edit or waits on m_free, and Leave undoes its latest
 * bracket. Each enter that is not refused needs one Leave on the same thread.
 */
#include "main/host/EditLock.h"

namespace zep::host {

EditLock::Entered EditLock::EnterRead() {
  std::unique_lock<std::mutex> g(m_mutex);
  if (!m_writerBrackets.empty() && m_writer == std::this_thread::get_id()) {
    m_writerBrackets.push_back(Entered::JoinedRead);
    return Entered::JoinedRead;
  }
  // Only a held edit blocks here, not a waiting one, so a thread that already reads can nest
  // another read without waiting.
  m_free.wait(g, [&] { return m_writerBrackets.empty(); });
  ++m_readers;
  ++m_threadReads[std::this_thread::get_id()];
  return Entered::Read;
}

EditLock::Entered EditLock::EnterEdit() {
  std::unique_lock<std::mutex> g(m_mutex);
  if (!m_writerBrackets.empty() && m_writer == std::this_thread::get_id()) {
    m_writerBrackets.push_back(Entered::JoinedEdit);
    return Entered::JoinedEdit;
  }
  // Nothing is recorded for a refused edit, so its caller must not call Leave for it.
  if (m_threadReads.count(std::this_thread::get_id())) return Entered::Refused;
  m_free.wait(g, [&] { return m_writerBrackets.empty() && m_readers == 0; });
  m_writer = std::this_thread::get_id();
  m_writerBrackets.push_back(Entered::Edit);
  m_editing.store(true, std::memory_order_release);
  return Entered::Edit;
}

bool EditLock::Leave(Entered* closed) {
  std::lock_guard<std::mutex> g(m_mutex);
  if (!m_writerBrackets.empty() && m_writer == std::this_thread::get_id()) {
    *closed = m_writerBrackets.back();
    // With the stack Edit, JoinedRead, the first Leave reports JoinedRead and keeps the lock; the
    // second reports Edit and frees it.
    m_writerBrackets.pop_back();
    if (m_writerBrackets.empty()) {
      m_writer = {};
      m_editing.store(false, std::memory_order_release);
      m_free.notify_all();
    }
    return true;
  }
  const auto own = m_threadReads.find(std::this_thread::get_id());
  if (own == m_threadReads.end()) return false;
  if (--own->second == 0) m_threadReads.erase(own);
  *closed = Entered::Read;
  if (--m_readers == 0) m_free.notify_all();
  return true;
}

bool EditLock::Innermost(Entered* bracket) const {
  std::lock_guard<std::mutex> g(m_mutex);
  if (!m_writerBrackets.empty() && m_writer == std::this_thread::get_id()) {
    *bracket = m_writerBrackets.back();
    return true;
  }
  *bracket = Entered::Read;
  return m_threadReads.count(std::this_thread::get_id()) > 0;
}

bool EditLock::HeldByThisThread() const {
  std::lock_guard<std::mutex> g(m_mutex);
  return !m_writerBrackets.empty() && m_writer == std::this_thread::get_id();
}

}  // namespace zep::host
