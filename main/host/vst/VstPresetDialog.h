// The open and save dialogs for program (.fxp) and bank (.fxb) files.
#pragma once

#include "platform/afx/String.h"
#include "platform/win32/Types.h"

// TRUE when the user confirmed a file; `path` then holds it. For saving, `path` is also the
// initial name.
BOOL ChooseVstPresetFile(BOOL isBank, BOOL forLoad, CString& path);

namespace zep::vsthost {

// A loaded name chosen under the first filter gets the kind's extension unless it has it
// already (compared without regard to case); under any other filter it stays as chosen.
CString WithPresetExtension(const CString& path, BOOL isBank, DWORD filterIndex);

}  // namespace zep::vsthost
