// What the piano roll's module offers its tests beside its classes: its windows inside a host
// window, the zoom, scroll and option state of its note pane, the pane's x of a time and its
// edits.
#pragma once

#include "platform/win32/Types.h"

struct PianoWindows {
  HWND page, view, notePane, keyPane, blockList, statusBar;
};
struct PianoFacts {
  int zoomX, zoomY, rowHeight, originX, originY, grid;
  int link, middleCIsC3, playScroll, tool;
  int shownLists, currentNotes;
  // The palette bar's values as the pane takes them, and whether the bar floats and shows.
  int paletteNote, paletteDotted, paletteTuplet, paletteGate, paletteDynamics, paletteVelocity;
  int paletteFloating, paletteShown, paletteX, paletteY;
  // The step cursor: the frame's setting, the pane's caret time and pitch, and the system caret
  // when the note pane owns it (else width 0).
  int cursorShown, caretTime, caretPitch;
  RECT caret;
  // The control sections: how many, the pen, the interval bar's interval and the main view's
  // height above them.
  int sections, sectionTool, interval, upperHeight;
  // The mirror: how often the pane has read its shown blocks whole, and the area the last
  // update message repainted for changed notes alone (empty after a whole read).
  int reads;
  RECT changed;
  // How many notes the pane's last drawing walked, over every shown block.
  int drawWalk;
  // The left edge of the pane's time band, -1 without one.
  int rangeLeft;
};
using PianoWindowsFn = BOOL (*)(HWND host, PianoWindows* out);
using PianoFactsFn = BOOL (*)(HWND host, PianoFacts* out);
using PianoTimeToXFn = int (*)(HWND host, int ticks);
// An edit of the note pane run as its tools and commands run it: resize the selection by
// argument ticks, glue, join with the previous or next note, divide the selection at pane x
// argument, select the pitches low | high << 8, move the step cursor. The operation's result,
// -1 without a pane.
// Put the step cursor at the time argument & 0xFFFFFF, pitch argument >> 24.
enum PianoEditOp { kPianoResize = 1, kPianoGlue, kPianoJoinPrevious, kPianoJoinNext, kPianoDivide, kPianoPitchRange, kPianoCaret };
using PianoEditFn = int (*)(HWND host, int operation, int argument);
inline constexpr char kPianoEditSymbol[] = "ZepPianoEdit";
// The block box's entry count and selection; with select >= 0 that entry is chosen first as
// the user chooses it.
using PianoBlockListFn = int (*)(HWND host, int select, int* current);
inline constexpr char kPianoBlockListSymbol[] = "ZepPianoBlockList";
inline constexpr char kPianoWindowsSymbol[] = "ZepPianoWindows";
inline constexpr char kPianoFactsSymbol[] = "ZepPianoFacts";
inline constexpr char kPianoTimeToXSymbol[] = "ZepPianoTimeToX";
// A command's state as the frame's update handlers give it (a command without a handler is
// disabled); FALSE without a page.
using PianoCommandStateFn = BOOL (*)(HWND host, UINT command, int* enabled, int* checked);
inline constexpr char kPianoCommandStateSymbol[] = "ZepPianoCommandState";
// The commands of a menu resource (10000 the menu bar, 10009 the note pane's) with its submenus
// completed as they are shown; the count, at most max written.
using PianoMenuCommandsFn = int (*)(HWND host, UINT menu, UINT* out, int max);
inline constexpr char kPianoMenuCommandsSymbol[] = "ZepPianoMenuCommands";
