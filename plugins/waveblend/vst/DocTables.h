// Two small tables of the mixer's document, each under a lock of its own because the editor
// windows and the VST objects enter and leave them from their own code paths: the open effect
// editor windows with the kind of effect each edits, and the VST objects registered with the host
// as MIDI destinations (whose list the audio stream reads without the lock).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/afx/ui/Wnd.h"

namespace zep::mixer {

// The effect kind an editor window edits: the insert effects' editors belong to the main page
// (shown, hidden and closed with it), the instruments' to the document (shown while the engine
// is attached).
inline constexpr uint16_t kDmoEditor = 1, kVstEffectEditor = 2, kInstrumentEditor = 4;
inline constexpr uint16_t kPageEditors = kDmoEditor | kVstEffectEditor;

class CEditorWindowList {
 public:
  // A null window is not entered; a window entered again takes the new flags.
  void Add(HWND window, uint16_t flags) {
    if (!window) return;
    std::lock_guard<std::mutex> g(m_lock);
    std::erase_if(m_windows, [](const auto& w) { return !::IsWindow(w.first); });
    m_windows[window] = flags;
  }
  void Remove(HWND window) {
    std::lock_guard<std::mutex> g(m_lock);
    m_windows.erase(window);
  }
  // Hide (SW_HIDE), show normal (SW_SHOWNORMAL) or show (SW_SHOW); any other command is ignored.
  void ShowPageWindows(int show) { Show(kPageEditors, show); }
  void ShowDocumentWindows(int show) { Show(kInstrumentEditor, show); }
  // Each insert effect's editor is asked to close (WM_CLOSE, posted).
  void ClosePageWindows() {
    for (HWND w : Windows(kPageEditors)) ::PostMessage(w, WM_CLOSE, 0, 0);
  }
  // The document's end: every window still open is destroyed and the list emptied.
  void DestroyAll() {
    std::map<HWND, uint16_t> windows;
    {
      std::lock_guard<std::mutex> g(m_lock);
      windows.swap(m_windows);
    }
    for (const auto& w : windows)
      if (::IsWindow(w.first)) ::DestroyWindow(w.first);
  }

 private:
  // The open windows whose flags share a bit with the mask; the calls on them are made outside
  // the lock (a window may leave the list from its own handlers).
  std::vector<HWND> Windows(uint16_t mask) {
    std::vector<HWND> out;
    std::lock_guard<std::mutex> g(m_lock);
    for (const auto& [window, flags] : m_windows)
      if ((flags & mask) && ::IsWindow(window)) out.push_back(window);
    return out;
  }
  void Show(uint16_t mask, int show) {
    if (show != SW_HIDE && show != SW_SHOWNORMAL && show != SW_SHOW) return;
    for (HWND w : Windows(mask)) ::ShowWindow(w, show);
  }

  std::mutex m_lock;
  std::map<HWND, uint16_t> m_windows;
};

// The VST objects (Object: GetLatency(), ProcessHostEvents(events, timeIsOffset)) registered
// with the host, each with the id the host gave it and the kind of its effect. The table is
// changed and searched under its lock; the audio stream's block never takes it: it walks the
// list of objects that the last change published. A change publishes a new list and waits until
// no block walks the old one before it frees it, so an object is never handed events after it
// has left the table.
template <class Object>
class CVstInstanceMap {
 public:
  CVstInstanceMap() = default;
  CVstInstanceMap(const CVstInstanceMap&) = delete;
  CVstInstanceMap& operator=(const CVstInstanceMap&) = delete;
  ~CVstInstanceMap() { delete m_published.load(); }

  // Enters the object or gives it the new id and kind.
  void Register(Object* object, int32_t hostId, int32_t kind) {
    std::lock_guard<std::mutex> g(m_lock);
    m_objects[object] = {hostId, kind};
    Publish();
  }
  void Unregister(Object* object) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_objects.erase(object)) Publish();
  }
  // The song's events of one block for every registered object; the last one's answer (S_OK
  // with none). Takes no lock and touches no memory but the list's: the streaming thread's call.
  template <class Events>
  HRESULT Broadcast(Events* events, bool timeIsOffset) {
    m_walks.fetch_add(1);
    HRESULT last = S_OK;
    if (const std::vector<Object*>* list = m_published.load())
      for (Object* object : *list) last = object->ProcessHostEvents(events, timeIsOffset);
    m_walks.fetch_sub(1);
    return last;
  }
  // 1 with the delay of the object registered under the host id written to out; 0 when none has
  // the id (out 0) and for a null out, which is left alone.
  int FindById(int32_t hostId, int* out) const {
    if (!out) return 0;
    std::lock_guard<std::mutex> g(m_lock);
    *out = 0;
    for (const auto& [object, entry] : m_objects)
      if (entry.first == hostId) {
        *out = object->GetLatency();
        return 1;
      }
    return 0;
  }

 private:
  friend struct VstInstanceMapHolder;  // tests hold the lock as a registration does

  // Under the lock. A walk that began before the exchange may still stand on the old list: it
  // counted itself in before it read the pointer, so once no walk is counted none uses it.
  void Publish() {
    auto* list = new std::vector<Object*>();
    list->reserve(m_objects.size());
    for (const auto& entry : m_objects) list->push_back(entry.first);
    std::vector<Object*>* old = m_published.exchange(list);
    while (m_walks.load() != 0) std::this_thread::yield();
    delete old;
  }

  mutable std::mutex m_lock;
  std::map<Object*, std::pair<int32_t, int32_t>> m_objects;
  std::atomic<std::vector<Object*>*> m_published{nullptr};
  std::atomic<int> m_walks{0};
};

}  // namespace zep::mixer
