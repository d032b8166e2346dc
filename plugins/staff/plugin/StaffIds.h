// The staff module's class identifiers, strings and file names.
#pragma once

#include "platform/win32/Types.h"

namespace zep::staff {
inline constexpr CLSID kStaffDocument = {0x59C7B041, 0x1DDB, 0x11D5, {0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44}};
inline constexpr CLSID kStaffPage = {0x59C7B044, 0x1DDB, 0x11D5, {0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44}};

// The module's display name and the caption of its messages.
inline constexpr UINT IDS_STAFF_NAME = 502;

// Beside the module.
inline constexpr char kInstTypeFile[] = "InstType.ini";
}  // namespace zep::staff
