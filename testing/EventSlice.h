// A slice of events as the host hands it to a plug-in's ProcessEvents: walked in order (with the
// port filter the plug-in sets), data events handed out as task-memory copies as the host does,
// or, where the slice `lends` and the plug-in switched lending on, as the slice's own blocks;
// an event the plug-in deletes is gone from the slice.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "interfaces/MPEventLending.h"
#include "interfaces/MPHost.h"
#include "platform/com/Object.h"

namespace zep::testing {

class EventSlice final : public zep::com::Implements<IMPEventListLocal, IMPEventLending> {
 public:
  std::vector<MPEVENT> events;
  std::vector<bool> deleted;
  int filterPort = -1;
  bool lends = false;    // answers IMPEventLending
  bool lending = false;  // lending is on
  int copies = 0;        // data blocks handed out as copies
  int lent = 0;          // data blocks handed out as the slice's own
  STDMETHODIMP SetLending(BOOL on) override {
    lending = on != FALSE;
    return S_OK;
  }
  STDMETHODIMP SetFilter(const INTLIST* ports, const INTLIST*) override {
    filterPort = ports && ports->count ? ports->values[0] : -1;
    return S_OK;
  }
  STDMETHODIMP GetFirst(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) override {
    return Walk(0, current, record, next, filter);
  }
  STDMETHODIMP GetNext(POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) override {
    return Walk(reinterpret_cast<intptr_t>(*next), current, record, next, filter);
  }
  STDMETHODIMP GetPrev(POSITION*, tagMPEVENT*, POSITION*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Get(POSITION, tagMPEVENT*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Set(POSITION, const tagMPEVENT*) override { return E_NOTIMPL; }
  STDMETHODIMP Insert(POSITION, const tagMPEVENT*) override { return E_NOTIMPL; }
  STDMETHODIMP Delete(POSITION pos) override {
    const intptr_t i = reinterpret_cast<intptr_t>(pos) - 1;
    if (i < 0 || i >= static_cast<intptr_t>(events.size())) return E_INVALIDARG;
    deleted.resize(events.size());
    deleted[static_cast<size_t>(i)] = true;
    return S_OK;
  }
  bool IsDeleted(size_t i) const { return i < deleted.size() && deleted[i]; }

 protected:
  void* FindInterface(REFIID riid) override {
    if (riid == zep::uuidof<IMPEventLending>() && !lends) return nullptr;
    return Implements::FindInterface(riid);
  }

 private:
  // Positions are 1-based indexes.
  HRESULT Walk(intptr_t from, POSITION* current, tagMPEVENT* record, POSITION* next, DWORD filter) {
    for (intptr_t i = from > 0 ? from - 1 : 0; i < static_cast<intptr_t>(events.size()); ++i) {
      const MPEVENT& e = events[static_cast<size_t>(i)];
      if (IsDeleted(static_cast<size_t>(i)) || !(e.kind & filter) ||
          (filterPort >= 0 && static_cast<int>(e.port) != filterPort))
        continue;
      *record = e;
      if (e.kind == 0x10000 && lending) {
        ++lent;
      } else if (e.kind == 0x10000) {
        record->data = static_cast<BYTE*>(CoTaskMemAlloc(e.length));
        std::memcpy(record->data, e.data, e.length);
        ++copies;
      }
      *current = reinterpret_cast<POSITION>(i + 1);
      *next = i + 2 <= static_cast<intptr_t>(events.size()) ? reinterpret_cast<POSITION>(i + 2) : nullptr;
      return S_OK;
    }
    *current = *next = nullptr;
    return S_OK;
  }
};

}  // namespace zep::testing
