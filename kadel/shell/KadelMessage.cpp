/*
 * Keeps the hook in one file-local pointer; `ShowMessage` returns its answer, or 1 while it is
 * null.
 */
#include "kadel/shell/KadelMessage.h"

namespace zep::kadel {
namespace {
MessageBoxHook g_hook = nullptr;
}
void SetMessageBoxHook(MessageBoxHook hook) { g_hook = hook; }
MessageBoxHook GetMessageBoxHook() { return g_hook; }
int ShowMessage(const char* text, const char* caption, UINT type) { return g_hook ? g_hook(text, caption, type) : 1; }
}  // namespace zep::kadel
