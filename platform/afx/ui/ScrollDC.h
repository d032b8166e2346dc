// Moving the pixels of a device context: ScrollDC shifts the part of lprcScroll inside lprcClip
// by (dx, dy) and reports the bounding rectangle of what it uncovered.
#pragma once

#include "platform/afx/ui/Gdi.h"

// lprcScroll null: the whole surface; lprcClip null: no limit. hrgnUpdate, when given, is set to
// the uncovered area; lprcUpdate gets its bounding rectangle. FALSE for a DC with no surface.
BOOL ScrollDC(HDC hDC, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip, HRGN hrgnUpdate,
              LPRECT lprcUpdate);
