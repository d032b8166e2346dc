// Opens the input as a compound file on memory, reads every storage and stream, then makes one
// edit through a writable open so that the table writer sees whatever the reader accepted.
#include <map>

#include "fuzz/support/InputBlock.h"
#include "platform/com/storage/Storage.h"
#include "platform/com/storage/tests/Walk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ILockBytes* bytes = zep::fuzz::InputLockBytes(data, size);
  if (!bytes) return 0;
  IStorage* root = nullptr;
  if (SUCCEEDED(StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root))) {
    std::map<std::string, storage_test::Node> all;
    storage_test::Walk(root, &all);
    root->Release();
  }
  if (SUCCEEDED(StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root))) {
    IStream* s = nullptr;
    if (SUCCEEDED(root->CreateStream(u"added", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s))) {
      static const uint8_t fill[5000] = {1};
      ULONG done;
      s->Write(fill, sizeof fill, &done);
      s->Release();
    }
    root->Release();
  }
  bytes->Release();
  return 0;
}
