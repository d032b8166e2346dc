// Data in the editors' event transfer format that holds no events: a storage that is empty or
// holds one empty sub-storage of the given name. A paste or drop of it must change nothing.
#pragma once

#include <memory>

#include "framework/view/EventTransform.h"

namespace zep::fwtest {

class EventlessTransferData {
 public:
  explicit EventlessTransferData(const OLECHAR* subStorage = nullptr) {
    IStorage* storage = CreateMemoryStorage();
    if (!storage) return;
    if (subStorage) {
      IStorage* inner = nullptr;
      if (FAILED(storage->CreateStorage(subStorage, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0, &inner))) {
        storage->Release();
        return;
      }
      inner->Release();
    }
    m_source.reset(m_format.CreateDataSource(storage));
    if (m_source) m_data.Attach(m_source->GetDataObject(), FALSE);
  }
  ~EventlessTransferData() { m_data.Release(); }
  EventlessTransferData(const EventlessTransferData&) = delete;
  EventlessTransferData& operator=(const EventlessTransferData&) = delete;

  bool Made() const { return m_source != nullptr; }
  COleDataObject* Data() { return &m_data; }

 private:
  CClipFormat m_format;
  std::unique_ptr<COleDataSource> m_source;
  COleDataObject m_data;
};

}  // namespace zep::fwtest
