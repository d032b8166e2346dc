// How the registry compares key and value names, for maps kept beside it: two names are the
// same key exactly when their folded forms are equal.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_win32)

namespace zep {
std::u16string RegistryFoldedName(std::u16string_view name);
}  // namespace zep

ZEP_PUBLIC_END(zep_win32)
