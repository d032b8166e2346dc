// Auto-reset events for the engine's own threads, passed around as HANDLE values.
#pragma once

#include "platform/win32/Types.h"

namespace engine {

HANDLE CreateAutoEvent();
void SignalEvent(HANDLE event);
// Waits up to timeoutMs (negative: without limit); true when the event was signalled.
bool WaitEvent(HANDLE event, int timeoutMs);
void CloseEvent(HANDLE event);

}  // namespace engine
