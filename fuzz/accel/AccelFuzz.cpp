// Opens the input as a settings compound file and loads the shortcut table from its "Accel"
// sub-storage, then uses what was read: the accelerator table, key texts and a save.
#include "fuzz/support/InputBlock.h"

#include "framework/ui/KeyAssign.h"
#include "platform/com/storage/Storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ILockBytes* bytes = zep::fuzz::InputLockBytes(data, size);
  if (!bytes) return 0;
  IStorage* root = nullptr;
  if (SUCCEEDED(StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root))) {
    IStorage* accel = nullptr;
    if (SUCCEEDED(root->OpenStorage(u"Accel", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &accel))) {
      CKeyAssign keys;
      keys.LoadFromStorage(accel);
      keys.BuildAcceleratorTable();
      for (POSITION p = keys.m_groups.GetHeadPosition(); p;) {
        CKeyCommandGroup* g = keys.m_groups.GetNext(p);
        for (INT_PTR i = 0; i < g->m_commands.GetSize(); ++i) keys.GetKeyText(g->m_commands.GetAt(i)->command);
      }
      IStorage* copy = nullptr;
      if (SUCCEEDED(root->CreateStorage(u"Copy", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &copy))) {
        keys.SaveToStorage(copy);
        copy->Release();
      }
      accel->Release();
    }
    root->Release();
  }
  bytes->Release();
  return 0;
}
