// Element names: checks, UTF conversions and names handed out in task memory.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Com.h"
#include "platform/com/storage/Storage.h"

namespace zep::storage {

std::string Utf16ToUtf8(std::u16string_view s);
std::u16string Utf8ToUtf16(std::string_view s);

// A copy in task memory (the caller frees it with CoTaskMemFree); null when out of memory.
LPOLESTR DupName(std::u16string_view name);

// An element name: 1 to 31 code units, none of '/', '\\', ':' or '!'.
HRESULT CheckName(const OLECHAR* name, std::u16string* out);

}  // namespace zep::storage
