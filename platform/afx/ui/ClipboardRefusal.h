// A clipboard that another program holds open, for tests of what commands do when the
// clipboard cannot be had.
#pragma once

#include "platform/win32/Types.h"

// While set, OpenClipboard fails and OleSetClipboard answers CLIPBRD_E_CANT_OPEN, the
// clipboard keeping what it held.
void AfxRefuseClipboard(BOOL refuse);
