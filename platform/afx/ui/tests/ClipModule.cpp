// A second module for the clipboard test: it puts a registered format on the clipboard.
#include <cstring>

#include "platform/afx/ui/Ole.h"
#include "platform/win32/Global.h"

extern "C" __attribute__((visibility("default"))) int ZepClipModulePut(const char* text) {
  UINT fmt = RegisterClipboardFormat("Brevano Clip Format");
  size_t n = strlen(text) + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  memcpy(GlobalLock(h), text, n);
  GlobalUnlock(h);
  auto* src = new COleDataSource;
  src->CacheGlobalData(static_cast<CLIPFORMAT>(fmt), h);
  src->SetClipboard();
  return static_cast<int>(fmt);
}
