// The reader-writer lock of a manager's read and edit brackets. Any number of read brackets or
// one edit; a bracket opened by the thread that holds the edit joins it (so a sink reading in
// its notification during the edit does not wait on itself). Reads are counted per thread, so
// that a thread closes only its own brackets and an edit asked over the thread's own read, which
// could never be granted, is refused at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/Types.h"

namespace zep::host {

class EditLock {
 public:
  enum class Entered { Read, Edit, JoinedRead, JoinedEdit, Refused };

  Entered EnterRead();
  // Refused when this thread holds a read bracket of its own.
  Entered EnterEdit();
  // What the bracket being closed was; false when this thread has no bracket open.
  bool Leave(Entered* closed);
  // What Leave would close now, without closing it.
  bool Innermost(Entered* bracket) const;
  // 1 while an edit holds the lock, else 0. Read without the mutex: every change the song takes
  // from a plug-in asks it, so it must cost no more than a load.
  int Mode() const { return m_editing.load(std::memory_order_acquire) ? 1 : 0; }
  bool HeldByThisThread() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_free;
  std::thread::id m_writer{};
  std::vector<Entered> m_writerBrackets;  // the edit and the brackets that joined it
  std::atomic<bool> m_editing{false};  // m_writerBrackets is not empty; set under m_mutex
  int m_readers = 0;
  std::map<std::thread::id, int> m_threadReads;
};

}  // namespace zep::host
