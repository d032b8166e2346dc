/*
 * Forwards to AfxPumpPending, so that callers need no include of App.h.
 */
#include "plugins/score/data/tests/WindowPump.h"

#include "platform/afx/ui/App.h"

namespace zep::score::test {
void PumpWindowMessages() { AfxPumpPending(); }
}  // namespace zep::score::test
