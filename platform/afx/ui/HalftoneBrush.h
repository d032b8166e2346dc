// The halftone brush: an 8 by 8 checkerboard of black and white pixels, shared by the program
// and never deleted. Inverting with it (PATINVERT) shows a grey band over anything, and a second
// inversion at the same place takes the band away.
#pragma once

#include "platform/afx/ui/GdiObject.h"

CBrush* GetHalftoneBrush();
