// What scripts and tests read of an open list window through the module's exports: its
// windows, the rows as drawn, the cursor, and keys handed to it as its host hands them.
#pragma once

#include "platform/afx/ui/Messages.h"
#include "platform/win32/Types.h"

struct ListWindows {
  HWND page, view, grid, header, blockCombo, channelCombo, valueBox, valueText;
};
// The windows of the list page shown inside host (the frame or any window that holds it).
using ListWindowsFn = BOOL (*)(HWND host, ListWindows* out);
inline constexpr const char kListWindowsSymbol[] = "ZepListWindows";
// The nine texts of a row as drawn, separated by tabs (out gets at most size bytes); the number
// of rows, -1 without a list in host. A row outside the rows leaves out empty.
using ListRowTextFn = int (*)(HWND host, int row, char* out, int size);
inline constexpr const char kListRowTextSymbol[] = "ZepListRowText";
// The nine texts of a row of the page as a paint pass writes them (only the location parts
// and channel that changed since the row above, all of them on the cursor row and selected
// rows), separated by tabs; the number of rows the page shows, -1 without a list in host. A
// row off the page leaves out empty.
using ListPaintedTextFn = int (*)(HWND host, int row, char* out, int size);
inline constexpr const char kListPaintedTextSymbol[] = "ZepListPaintedText";
// The same texts as drawn in their cells: a text wider than its column is cut to its start and
// "..", or to dots alone when fewer than four characters fit.
inline constexpr const char kListDrawnTextSymbol[] = "ZepListDrawnText";
// The colour a row's texts are drawn in; FALSE without the row.
using ListRowColourFn = BOOL (*)(HWND host, int row, COLORREF* out);
inline constexpr const char kListRowColourSymbol[] = "ZepListRowColour";
// The cursor row (-1 none), its column and the top row; FALSE without a list.
using ListCursorFn = BOOL (*)(HWND host, int* row, int* column, int* top);
inline constexpr const char kListCursorSymbol[] = "ZepListCursor";
// The cell of a row and column in the grid's client coordinates; FALSE without a list.
using ListCellRectFn = BOOL (*)(HWND host, int row, int column, RECT* out);
inline constexpr const char kListCellRectSymbol[] = "ZepListCellRect";
// A key message given to the page as its host gives it (IPropertyPage::TranslateAccelerator).
using ListKeyFn = HRESULT (*)(HWND host, MSG* msg);
inline constexpr const char kListKeySymbol[] = "ZepListKey";
// The text of an entry of the block list (out gets at most size bytes) and the selected entry;
// the number of entries, -1 without a list in host.
using ListBlockEntryFn = int (*)(HWND host, int index, char* out, int size, int* selected);
inline constexpr const char kListBlockEntrySymbol[] = "ZepListBlockEntry";
