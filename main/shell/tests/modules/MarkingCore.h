// What the marking engine core module and its tests share.
#pragma once

#include "platform/win32/Types.h"

DEFINE_GUID(CLSID_MarkingCore, 0x5A1E0201, 0x0000, 0x4000, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01);

struct MarkingCoreControl {
  int marks = 0;  // SetInputPortOption calls
  int reserved = -1, port = -1, value = -1;
};
using MarkingCoreControlFn = MarkingCoreControl* (*)();
