// What the drum editor's module offers its tests beside its classes: its windows inside a host
// window and the state of its instrument pane and grid.
#pragma once

#include "platform/win32/Types.h"

struct DrumWindows {
  HWND page, view, grid, instruments, layoutBox, blockList, statusBar;
};
// A question or command to the drum window in host; the answer, -1 without a drum window.
enum DrumOp {
  kDrumNoteOfRow = 1,   // a: row
  kDrumRowOfNote,       // a: note
  kDrumColourOfNote,    // a: note
  kDrumMoveRow,         // a: from, b: to
  kDrumShowLayout,      // a: layout
  kDrumAssignLayout,    // a: layout; the save's result
  kDrumResetLayout,     // a: layout; the save's result
  kDrumCurrentLayout,
  kDrumLayoutCount,     // layouts held
  kDrumFollow,          // the frame's follow flag
  kDrumRowHeight,
  kDrumOriginY,
  kDrumZoomY,
  kDrumTool,            // the grid's current tool position
  kDrumHitCount,        // hits of the edited block
  kDrumHitRect,         // a: the hit's index in time order; rect: its circle in grid client pixels
  kDrumColourRows,      // rows 0 to b - 1 take colour a, as the colour dialog's OK gives them
  kDrumSelectInstrument,  // a: note
  kDrumKitProgram,      // the kit's program byte (255 unknown)
  kDrumSentColour,      // a: note; the colour the table for the control section gives it
  kDrumTimeToX,         // a: ticks; the grid's x without its scroll
  kDrumRowImage,        // a: row; its image index, -1 without
  kDrumHitFlags,        // a, b: a grid client point; the flags of the hit there, 0 without
  kDrumBandSelect,      // rect: a rubber band in grid client pixels; the hits then selected
  kDrumTimeBand,        // a, b: a time band over every row from grid x a to x b; the block's events then selected
  kDrumSetupPopup,      // the frame's Setup popup prepared twice from the menu resource: the
                        // count of Instrument Color items | 16 when the first is one | 256 with middle C
  kDrumPencilDrop,      // a, b: the pencil pressed at a grid client point, its drag dropped on the grid at
                        // rect's top left; the press's result
  kDrumPaletteBar,      // the frame's palette bar: 1 made, 2 shown, the grid's palette velocity << 8
  kDrumDropClipboard,   // a, b: the clipboard's data dropped on the grid there as another pane's drag
                        // (a copy); the drop's result
  kDrumMenuCommand,     // a: menu resource, b: command; how often the menu holds it as it shows
  kDrumCaret,           // a >= 0: the step cursor put at time a and note b first; the cursor's note
                        // (its time in rect's left and the system caret's point in its right and
                        // top, when given)
  kDrumBoxTip,          // a: 0 the note-length box, 1 the tuplet box; the length of the tip it shows
                        // with the mouse on it (0 none)
  kDrumDrawWalk,        // the hits the grid's last drawing walked, over every shown block
  kDrumOriginX,
  kDrumZoomX,
};
using DrumWindowsFn = BOOL (*)(HWND host, DrumWindows* out);
struct IDataObject;
// The drag the arrow starts on the hit at grid client point (x, y): the hit pressed as the tool
// presses it, the grid made the drag's source with the lock of the hit's zone, and the drag's
// data (AddRef'ed; null without a hit). With x < 0 the drag ends (and null is answered).
using DrumDragFn = IDataObject* (*)(HWND host, int x, int y);
inline constexpr char kDrumDragSymbol[] = "ZepDrumDrag";
using DrumQueryFn = int (*)(HWND host, int op, int a, int b, RECT* rect);
// The name a row shows; FALSE without a drum window or such a row.
using DrumRowNameFn = BOOL (*)(HWND host, int row, char* out, int size);
inline constexpr char kDrumWindowsSymbol[] = "ZepDrumWindows";
inline constexpr char kDrumQuerySymbol[] = "ZepDrumQuery";
inline constexpr char kDrumRowNameSymbol[] = "ZepDrumRowName";
