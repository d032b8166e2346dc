// Private to the window layer: message dispatch, the posted-message queue and the message
// being handled.
#pragma once

#include <cstddef>

#include "platform/afx/ui/internal/WndRecord.h"

class QObject;

namespace zep::ui {

// The one clock of the layer's message times.
DWORD NowMs();

// Sends a message to a window's procedure on the calling (user-interface) thread; a message
// that is not queued input runs the thread's call-window-procedure hooks first.
LRESULT Dispatch(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam);
// While one lives, the next Dispatch is a posted message's (the hooks pass it by).
struct PostedDispatch {
  PostedDispatch();
  ~PostedDispatch();
};
void RunCallWndProcHooks(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool fromOtherThread);

// The object on the user-interface thread that drains the queue and runs sent messages.
QObject* TheDispatcher();
bool PostToQueue(const MSG& m);
void KickQueue();
size_t PendingPosted();
bool TakePosted(MSG* out);
void DispatchPosted(MSG& m);
// Drops a destroyed window's messages, freeing their payloads.
void DropPostedFor(HWND hwnd);
void SetPayloadFree(UINT message, void (*fn)(WPARAM, LPARAM));
bool PostToWorkerThread(DWORD threadId, const MSG& m);
// A worker thread's own queue: 1 with a message, 0 without, -1 when the thread has none.
int TakeWorkerMessage(MSG* out, bool wait, bool remove);
// How many modal loops run at the moment.
size_t ModalDepth();

// Private message loops (GetMessage, PeekMessage) take posted messages themselves: while the
// innermost one runs at the current modal depth the dispatcher leaves the queue to it.
void EnterPrivateLoop();
void LeavePrivateLoop();
bool PrivateLoopOwnsQueue();
// Takes (or with remove false, copies) the first posted message that matches the filter.
bool TakeMatching(MSG* out, HWND filter, UINT first, UINT last, bool remove);

// While the application's own loop runs (CWinApp::Run), a dispatched WM_QUIT ends it. Without
// that loop there is nothing to end: telling the toolkit to quit anyway would make every later
// nested loop (a drag, a message box) return at once.
void SetApplicationLoopRunning(bool running);

const MSG* CurrentMessage();
void PushCurrent(const MSG& m);
void PopCurrent();

}  // namespace zep::ui
