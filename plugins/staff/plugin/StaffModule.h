// What the staff module offers its tests beside its classes: its windows inside a host window,
// the state of its view, page and staff pane, a command's state and the commands of a menu.
#pragma once

#include "platform/win32/Types.h"

struct StaffWindows {
  HWND page, view, staffPane, headerPane, trackBox, blockBox, gridBar, intervalBar, reBar, menuBar, statusBar, quantizeBox;
  HWND preview;  // the open print preview, if any
};
struct StaffFacts {
  int zoomX, zoomY, rows, currentRow, trackBoxCount, trackBoxSel, blockCount;
  int cursorMode, cursorTime, cursorRow, caretShown;
  int link, middleCIsC3, repeatUpdate, sectionMode, sectionCount, displayQuantize, scrollOff, grid;
  int measurePlaying, statusPanes, paletteBar, hooked;
  // The display-quantize box: its entries, the one shown, the pictures it has and the picture
  // of each entry (-1 past the fifth).
  int quantizeEntries, quantizeSel, quantizeImages, quantizePicture[5];
  // The staff pane's scroll origin in pixels.
  int originX, originY;
  // The splitter's zoom buttons 102 .. 105: enabled.
  int zoomButtons[4];
  RECT caret;
  // The stave header's zoom index and scroll offset, and whether it has its track-name font.
  int headerZoomIndex, headerOffset, headerTextFont;
  // An open print preview: the pages it counts and the page it shows (0, 0 without one).
  int previewPages, previewPage;
};
using StaffWindowsFn = BOOL (*)(HWND host, StaffWindows* out);
using StaffFactsFn = BOOL (*)(HWND host, StaffFacts* out);
inline constexpr char kStaffWindowsSymbol[] = "ZepStaffWindows";
inline constexpr char kStaffFactsSymbol[] = "ZepStaffFacts";
// A command's state as the frame's update handlers give it; FALSE without a page.
using StaffCommandStateFn = BOOL (*)(HWND host, UINT command, int* enabled, int* checked);
inline constexpr char kStaffCommandStateSymbol[] = "ZepStaffCommandState";
// The commands of a menu resource with its submenus completed as they are shown; the count, at
// most max written.
using StaffMenuCommandsFn = int (*)(HWND host, UINT menu, UINT* out, int max);
inline constexpr char kStaffMenuCommandsSymbol[] = "ZepStaffMenuCommands";
// Puts the keyboard cursor at time, row (shown as given) on the staff pane; FALSE without one.
using StaffSetCursorFn = BOOL (*)(HWND host, int time, int row, int shown);
inline constexpr char kStaffSetCursorSymbol[] = "ZepStaffSetCursor";
// The view's zoom set directly (0 keeps it), as the settings would set it.
using StaffZoomFn = BOOL (*)(HWND host, int zoomX, int zoomY);
inline constexpr char kStaffZoomSymbol[] = "ZepStaffZoom";
// The key text of a command in the window's table (empty without a key); the text's length,
// -2 when the table does not list the command.
using StaffKeyTextFn = int (*)(HWND host, UINT command, char* out, int max);
inline constexpr char kStaffKeyTextSymbol[] = "ZepStaffKeyText";
// Gives the command the key (flags in the low byte, the key in the high word) as an accepted
// shortcut-key dialog does, and saves the table; the save's result, -1 without a page.
using StaffAssignKeyFn = int (*)(HWND host, UINT command, DWORD flagsAndKey);
inline constexpr char kStaffAssignKeySymbol[] = "ZepStaffAssignKey";
// Select Track as the command runs it, shown without its modal loop: the offered tracks as
// lines "<tick> <name>" (before any toggle), then the items at the indexes toggled (as a click
// on their box), OK, and the ticked tracks handed to the window. The number of tracks the
// dialog gave, -1 without a page.
using StaffSelectTracksFn = int (*)(HWND host, const int* toggles, int count, char* listing, int max);
inline constexpr char kStaffSelectTracksSymbol[] = "ZepStaffSelectTracks";

// The page's note palette as the staff window reads it: whether there is a bar, shown or
// floating, the palette's page, the input, percussion and note settings (the page's defaults
// without a palette).
struct StaffPaletteFacts {
  int bar, shown, floating, page;
  BYTE input[10], drum[10], note[3];
};
using StaffPaletteFn = BOOL (*)(HWND host, StaffPaletteFacts* out);
inline constexpr char kStaffPaletteSymbol[] = "ZepStaffPalette";

// The page's track and block boxes as the staff window keeps them (each entry's text and
// handles, the selections), the staves' tracks, whether the channel box takes a choice, and
// every track and block handle the staff pane and its page keep.
struct StaffBoxes {
  static constexpr int kMax = 8, kMaxHeld = 64;
  int rows, trackCount, trackSel, blockCount, blockSel, channelBoxEnabled, heldCount;
  void* rowTrack[kMax];
  char trackText[kMax][64];
  void* trackData[kMax];
  char blockText[kMax][64];
  void* blockTrack[kMax];
  void* blockBlock[kMax];
  void* held[kMaxHeld];
};
using StaffBoxesFn = BOOL (*)(HWND host, StaffBoxes* out);
inline constexpr char kStaffBoxesSymbol[] = "ZepStaffBoxes";
