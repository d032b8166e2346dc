// What the song document needs of the main frame and of the application: a window that takes
// posted and sent messages (WM_DOC_NOTIFY, WM_DOC_COMMAND, ...) and a message box shown for
// worker code. The window layer's main frame implements it; until then the shell's stand-in.
#pragma once

#include "platform/win32/MessageBoxIds.h"
#include "platform/win32/Types.h"

struct IStorage;

class ISongWindow {
 public:
  virtual BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // The song file's writer asks the window for its track view's stream in the song's storage;
  // E_NOTIMPL from a window without one.
  virtual HRESULT SaveTrackViewParameters(IStorage* storage) {
    (void)storage;
    return E_NOTIMPL;
  }

 protected:
  ~ISongWindow() = default;
};

// A record message (WM_DOC_NOTIFY, DOC_NOTIFY_RECORD) hands its task-memory block to the window
// it reaches. A window that does not keep the record frees it with this; other messages carry
// nothing to free.
void FreeSongWindowPayload(UINT message, WPARAM wParam, LPARAM lParam);

class ISongMessageBox {
 public:
  // Shows a message box for string `stringId` with the application's caption; returns the answer.
  virtual int ShowMessageBox(UINT stringId, UINT type) = 0;

 protected:
  ~ISongMessageBox() = default;
};
