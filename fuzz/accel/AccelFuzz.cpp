// Opens the input as a settings compound file and loads the shortcut table from its "Accel"
// sub-storage, then uses what was read: the accelerator table, key texts and a save.
#include <cstring>

#include "framework/ui/KeyAssign.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Global.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return 0;
  if (size > 0) {
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
  }
  ILockBytes* bytes = nullptr;
  if (FAILED(CreateILockBytesOnHGlobal(block, TRUE, &bytes))) return 0;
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
