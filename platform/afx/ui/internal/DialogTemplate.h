// Private to the window layer's dialogs: laying out a dialog template's controls.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Resource.h"

namespace zep::ui {

// A template rectangle in dialog units as pixels, for a font of base units base.
CRect DluToPixels(const CSize& base, int x, int y, int cx, int cy);
// Creates the template's controls in parent.
BOOL CreateItems(CWnd* parent, const AfxDialogTemplate& t);

}  // namespace zep::ui
