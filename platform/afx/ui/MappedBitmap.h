// Bitmap resources drawn in the current system colours: the 3-D greys of a button face image
// (black, dark grey, light grey, white) become the button text, shadow, face and highlight
// colours.
#pragma once

#include "platform/afx/ui/Gdi.h"

// Loads the BITMAP resource nID into bitmap with its greys mapped; FALSE when it is missing.
BOOL AfxLoadMappedBitmap(CBitmap& bitmap, UINT nID);
