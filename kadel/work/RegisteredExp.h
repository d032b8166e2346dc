// The expression event that a failing toolkit operation reports to (CKadelWrkUtil::SetExpEvnt),
// for the library's own conversion passes, which register every expression before it runs:
// they set it here directly, without a call through the library's exports.
#pragma once

class CKadelExpEvnt;

namespace zep::kadel {
[[gnu::visibility("hidden")]] extern CKadelExpEvnt* g_registeredExp;
}
