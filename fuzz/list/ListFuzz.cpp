// Opens the input as the event list's tone map file and loads its "Tone Map" sub-storage as the
// list does, then uses what was read: the entries applied to a port map and saved again.
#include "fuzz/support/InputBlock.h"

#include "plugins/list/ToneMap.h"
#include "platform/com/storage/Storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ILockBytes* bytes = zep::fuzz::InputLockBytes(data, size);
  if (!bytes) return 0;
  IStorage* root = nullptr;
  if (SUCCEEDED(StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root))) {
    IStorage* part = nullptr;
    if (SUCCEEDED(root->OpenStorage(u"Tone Map", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &part))) {
      list::CToneMap map;
      map.LoadFromStorage(part);
      list::CMidiPortMap ports;
      for (const auto& entry : map.m_entries) {
        auto* port = new list::CListPort;
        port->m_name = entry->m_port;
        ports.Add(port);
      }
      map.ApplyToPorts(ports);
      for (const auto& [key, port] : ports.Ports()) map.TakePort(*port);
      IStorage* copy = nullptr;
      if (SUCCEEDED(root->CreateStorage(u"Copy", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &copy))) {
        map.SaveToStorage(copy);
        copy->Release();
      }
      part->Release();
    }
    root->Release();
  }
  bytes->Release();
  return 0;
}
