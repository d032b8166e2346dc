// The application framework's data classes in one include.
#pragma once

#include "platform/afx/Archive.h"
#include "platform/afx/Array.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"
#include "platform/afx/List.h"
#include "platform/afx/Map.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_afx)


ZEP_PUBLIC_END(zep_afx)
