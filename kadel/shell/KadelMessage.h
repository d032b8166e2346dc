// The engine's message boxes go through one hook, which the window layer installs; without it
// nothing is shown and the box answers as if confirmed. Texts are Shift-JIS bytes.
#pragma once

#include "platform/win32/Types.h"

namespace zep::kadel {
using MessageBoxHook = int (*)(const char* text, const char* caption, UINT type);
void SetMessageBoxHook(MessageBoxHook hook);
// IDOK (1) without a hook.
int ShowMessage(const char* text, const char* caption, UINT type);
}  // namespace zep::kadel
