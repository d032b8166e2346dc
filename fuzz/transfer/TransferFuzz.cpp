// Hands the input to the event transfer reader as the event stream of a pasted storage (and as
// its drag event), then writes what was read into a new storage and reads that back.
#include <cstdint>

#include "framework/view/EventTransform.h"

namespace {

IStorage* StorageWith(const OLECHAR* element, const uint8_t* data, size_t size) {
  IStorage* root = CreateMemoryStorage();
  if (!root) return nullptr;
  IStorage* sub = nullptr;
  IStream* stream = nullptr;
  if (SUCCEEDED(root->CreateStorage(element, 0x1012, 0, 0, &sub)) &&
      SUCCEEDED(sub->CreateStream(u"Brevano Event", 0x1012, 0, 0, &stream))) {
    ULONG written = 0;
    stream->Write(data, static_cast<ULONG>(size), &written);
  }
  if (stream) stream->Release();
  if (sub) sub->Release();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (IStorage* root = StorageWith(u"Brevano Event Transform", data, size)) {
    CEventTransform in(nullptr);
    if (in.LoadFromStorage(root, 0)) {
      for (POSITION pos = in.m_events.GetHeadPosition(); pos;) {
        tagMPEVENT record{};
        in.PopEvent(pos, &record);
      }
      int grab = 0, value = 0;
      in.ReadHeader(root, &grab, &value);
      if (IStorage* again = CreateMemoryStorage()) {
        if (in.WriteToStorage(again, 0)) {
          CEventTransform back(nullptr);
          back.LoadFromStorage(again, 0);
        }
        again->Release();
      }
    }
    root->Release();
  }
  if (IStorage* root = StorageWith(u"Drag Event", data, size)) {
    CEventTransform drag(nullptr);
    if (drag.LoadDragEvent(root)) drag.SetDragEvent(drag.m_dragEvent);
    root->Release();
  }
  return 0;
}
