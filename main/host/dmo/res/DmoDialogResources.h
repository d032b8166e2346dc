// The DMO effect dialog's template (res/DmoDialog.rc) lives in a shared library of its own;
// the dialog calls this so that the library, and with it the template, is loaded.
#pragma once

#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_host_dmo_res)
void ZepDmoDialogResources();
ZEP_PUBLIC_END(zep_host_dmo_res)
