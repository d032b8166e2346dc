// The note input setting the staff page exchanges with its note palette, and what the view
// makes of it: the length of an inserted note, the zoom ladders and the cursor's steps.
#pragma once

#include "interfaces/StaffPalette.h"

namespace zep::staff {

// (4 q) >> note, a dot adds half, a tuplet of m = t + 3 notes fits them into the nearest lower
// power of two.
int InputLength(const StaffInputSetting& setting, int ticksPerQuarter);

// The note setting a cursor advance counts with: on the palette's first page with the grace-note
// tool chosen, the tool's detail stands for the note value (1 a quarter, 2 and 3 an eighth, any
// other a sixteenth); otherwise the setting as it is.
StaffInputSetting AdvanceSetting(StaffInputSetting input, int palettePage, const StaffNoteSetting& tool);

// The note-length table's entry row x 7 + column in ticks (rows: plain, dotted, triplet, then 4-
// to 15-tuplets; column 0 the longest, each next one half of it); 0 outside its 105 entries.
int NoteLengthOfIndex(int index, int ticksPerQuarter);

// Horizontal zoom 1..32 (out grows it) and the buttons it leaves usable.
int ZoomOutStep(int zoom);
int ZoomInStep(int zoom);

// The cursor's staff position after an up (or down) step; the same position when it cannot
// move. A range is [first, last]; twoStep moves by lines and spaces.
struct StaveRange {
  bool present = false;
  int first = 0, last = 74;
  bool twoStep = false;
};
int CursorUp(int position, const StaveRange& range);
int CursorDown(int position, const StaveRange& range);

}  // namespace zep::staff
