// Drawing: GDI objects (pens, brushes, fonts, bitmaps, regions), device contexts for windows,
// memory and printing, raster operations, text, and the system colours and metrics.
#pragma once

#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/GdiTypes.h"
#include "platform/afx/ui/WindowDC.h"
