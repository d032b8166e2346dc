// Private to the window layer: message dispatch, the posted-message queue and the message
// being handled.
#pragma once

#include <cstddef>

#include "platform/afx/ui/internal/WndRecord.h"

class QObject;

namespace zep::ui {

// The one clock of the layer's message times.
DWORD NowMs();

// Sends a message to a window's procedure on the calling (user-interface) thread.
LRESULT Dispatch(WndRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam);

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

const MSG* CurrentMessage();
void PushCurrent(const MSG& m);
void PopCurrent();

}  // namespace zep::ui
