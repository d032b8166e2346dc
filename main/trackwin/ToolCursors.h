// The block area's tool cursors, drawn here: pen, eraser, scissors, glue and audition; the
// arrow tool keeps the system arrow.
#pragma once

#include "platform/afx/ui/Cursors.h"

// The cursor of tool `index` (kToolArrow ... kToolAudition); the system arrow for the arrow tool
// and for an unknown index. Made on first use and kept for the life of the program.
HCURSOR TrkToolCursor(int index);
// The audition tool's second picture, shown in turn with its own while a block plays.
HCURSOR TrkAuditionPlayingCursor();
