// Shared objects a writer has replaced while other threads, a real-time one among them,
// may still hold counted copies: the writer keeps each one here, and a later call on a writer's
// thread frees those whose copy here is the last. A reader's copy is then never the last one, so
// dropping it never frees on the reader's thread.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zep::rt {

template <class T>
class RetiredObjects {
 public:
  RetiredObjects() = default;
  RetiredObjects(const RetiredObjects&) = delete;
  RetiredObjects& operator=(const RetiredObjects&) = delete;

  // On a thread that may free: keeps `gone` (once, however many owners gave it), then frees
  // every object kept that nobody else holds any more, `gone` among them when its owner was its
  // last. None is taken again once it is here, so a count of one stays one.
  void Retire(std::shared_ptr<T> gone) {
    std::vector<std::shared_ptr<T>> done;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (gone) {
        const auto same = std::find_if(m_kept.begin(), m_kept.end(), [&](const auto& k) { return k == gone; });
        if (same == m_kept.end()) m_kept.push_back(std::move(gone));
        gone.reset();  // never the last: the list holds it
      }
      for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (it->use_count() == 1) {
          done.push_back(std::move(*it));
          it = m_kept.erase(it);
        } else {
          ++it;
        }
      }
    }
  }

 private:
  std::mutex m_lock;
  std::vector<std::shared_ptr<T>> m_kept;
};

}  // namespace zep::rt
