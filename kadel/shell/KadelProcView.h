// What the engine needs of the plug-in window's processing panel: time conversion through the
// song, the two change flags, the processing facade, the progress bar and the channel dialog. The window's panel
// implements it; tests use a recording double. Keeping it abstract keeps the engine free of the
// window layer.
#pragma once

#include "interfaces/MPTypes.h"

class CKadelArrayCh;
class CKadelCore;
class CKadelProc;

class CKadelProcView {
 public:
  virtual ~CKadelProcView() = default;
  // 1 when the song converted the time, 0 when it failed or has no time services.
  virtual int ConvertTime(int64_t time, _MPTIME_FORMAT from, DWORD fromExt, int64_t* out, _MPTIME_FORMAT to,
                          DWORD toExt) = 0;
  // The document's selection-changed and data-changed flags; 1 without a document.
  virtual int GetSelChangeFlag() = 0;
  virtual int GetDataChangeFlag() = 0;
  virtual CKadelProc* GetProc() = 0;
  // Position of the progress bar, 0 to 100.
  virtual void SetPos(int pos) = 0;
  // The modal channel dialog over the engine's output tracks; `clientCh` (may be null) holds
  // the song's pairs with their voices.
  virtual void ShowChannelDialog(CKadelCore* core, CKadelArrayCh* clientCh) = 0;
};
