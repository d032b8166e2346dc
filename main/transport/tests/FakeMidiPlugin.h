// A MIDI plug-in without a module: an instance put straight into a song's or a track's manager,
// taking the occasions the test gives it. It logs every call with the events it met and may
// change each event (or delete it) as it walks the list.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "main/host/PluginManager.h"
#include "main/host/PluginTable.h"
#include "main/song/SongEvent.h"
#include "platform/com/Com.h"

namespace transporttest {

class FakeMidiPlugin final : public IMPClientMode {
 public:
  struct Call {
    DWORD occasions = 0;
    int64_t start = 0, end = 0;
    std::vector<tagMPEVENT> events;  // as met, before any change, without their data
  };
  // What to do with each event met in a call of those occasions: change the record (return
  // true to write it back), or set *drop to delete it.
  std::function<bool(tagMPEVENT&, DWORD occasions, bool* drop)> edit;
  // Events to add in a call, as the plug-in's own output.
  std::function<std::vector<tagMPEVENT>(const EventRange&)> add;

  FakeMidiPlugin(CPluginManager* manager, DWORD occasions) : m_manager(manager) {
    m_instance = new CPluginTable(manager);
    m_instance->m_info.clientMode = this;
    m_instance->m_info.occasions = occasions;
    CPluginList& list = manager->Instances();
    std::lock_guard<std::recursive_mutex> g(list.Section());
    list.AddTail(m_instance);
  }
  ~FakeMidiPlugin() {
    CPluginList& list = m_manager->Instances();
    std::lock_guard<std::recursive_mutex> g(list.Section());
    if (POSITION p = list.PositionOf(m_instance)) list.Detach(p);
    m_instance->m_info.clientMode = nullptr;
    delete m_instance;
  }
  FakeMidiPlugin(const FakeMidiPlugin&) = delete;
  FakeMidiPlugin& operator=(const FakeMidiPlugin&) = delete;

  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_calls;
  }
  // The calls of one occasion bit.
  std::vector<Call> CallsWith(DWORD occasion) {
    std::vector<Call> out;
    for (Call& c : Calls())
      if (c.occasions & occasion) out.push_back(std::move(c));
    return out;
  }

  // The site its manager gave it.
  IMPClientSite* Site() { return m_instance->Site(); }

  STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetModes(int* first, int* current, int* supported) override {
    *first = *current = 2;
    *supported = 2;
    return S_OK;
  }
  STDMETHODIMP SetMode(int) override { return S_OK; }
  STDMETHODIMP ProcessEvents(IMPEventListLocal* events, EventRange* range) override {
    Call call;
    call.occasions = range->occasions;
    call.start = range->start;
    call.end = range->end;
    POSITION current = nullptr, next = nullptr;
    tagMPEVENT rec{};
    for (HRESULT hr = events->GetFirst(&current, &rec, &next, ~0u); SUCCEEDED(hr) && current;
         hr = events->GetNext(&current, &rec, &next, ~0u)) {
      tagMPEVENT met = rec;
      bool drop = false;
      if (edit && edit(rec, range->occasions, &drop)) events->Set(current, &rec);
      if (drop) events->Delete(current);
      // Data kinds own a copy of their bytes; channel kinds keep theirs in the same place.
      if (rec.kind == EVK_SYSEX || rec.kind == EVK_META) {
        CoTaskMemFree(rec.data);
        met.data = nullptr;
      }
      call.events.push_back(met);
    }
    if (add)
      for (const tagMPEVENT& e : add(*range)) events->Insert(nullptr, &e);
    std::lock_guard<std::mutex> g(m_lock);
    m_calls.push_back(std::move(call));
    return S_OK;
  }

 private:
  CPluginManager* m_manager;
  CPluginTable* m_instance;
  std::mutex m_lock;
  std::vector<Call> m_calls;
};

}  // namespace transporttest
