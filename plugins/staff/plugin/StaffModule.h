// What the staff module offers its tests beside its classes: its windows inside a host window,
// the state of its view, page and staff pane, a command's state and the commands of a menu.
#pragma once

#include "platform/win32/Types.h"

struct StaffWindows {
  HWND page, view, staffPane, headerPane, trackBox, blockBox, gridBar, intervalBar, reBar, menuBar, statusBar;
};
struct StaffFacts {
  int zoomX, zoomY, rows, currentRow, trackBoxCount, trackBoxSel, blockCount;
  int cursorMode, cursorTime, cursorRow, caretShown;
  int link, middleCIsC3, repeatUpdate, sectionMode, sectionCount, displayQuantize, scrollOff, grid;
  int measurePlaying, statusPanes, paletteBar, hooked;
  // The splitter's zoom buttons 102 .. 105: enabled.
  int zoomButtons[4];
  RECT caret;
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
