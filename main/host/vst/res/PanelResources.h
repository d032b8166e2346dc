// The generic parameter panel's resources (res/Panel.rc) live in a shared library of their
// own; the panel calls this so that the library, and with it the resources, is loaded.
#pragma once

#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_host_vst_res)
void ZepVstPanelResources();
ZEP_PUBLIC_END(zep_host_vst_res)
