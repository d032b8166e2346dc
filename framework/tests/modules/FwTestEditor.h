// The classes of the framework's test editor module, and the resource and command ids its
// frame shows.
#pragma once

#include "platform/afx/ui/Messages.h"
#include "platform/win32/Types.h"

namespace zep::fwtest {
inline constexpr CLSID kEditorDocument = {0x6B2F1A10, 0x7C3D, 0x4E5F, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};
inline constexpr CLSID kEditorPage = {0x6B2F1A11, 0x7C3D, 0x4E5F, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};

// The menu, the toolbar and its bitmap share one id; the bar's template has its own.
inline constexpr UINT kEditorBarId = 10000;
inline constexpr UINT kEditorBarTemplate = 103;
inline constexpr UINT kEditorIntervalBar = 10001;
inline constexpr UINT kChannelBox = 10002;
inline constexpr UINT kIntervalEdit = 10003, kIntervalSpin = 10004;
// The editor's own commands: its two tools and a checked view option.
inline constexpr UINT kCmdPenTool = 41001, kCmdArrowTool = 41002, kCmdGrid = 41003, kCmdFollow = 41004;
// Zoom in and out: menu commands, zoom buttons and their bitmaps; the default keys.
inline constexpr UINT kCmdZoomIn = 10010, kCmdZoomOut = 10011, kEditorKeys = 10004;
// The pane's geometry: rows of 6 pixels from note 127 at the top, 8 ticks to the pixel.
inline constexpr int kNoteRowHeight = 6;
inline constexpr int kLeftPaneWidth = 60;
}  // namespace zep::fwtest

// The windows of an editor page shown inside a host window, for the tests that drive it.
struct EditorWindows {
  HWND page, toolBar, blockList, notePane, keyPane, menuBar, view;
  HWND menuPopup;  // the open drop-down and its open submenu, null when none
  HWND menuSubPopup;
};
using EditorWindowsFn = BOOL (*)(HWND host, EditorWindows* out);
inline constexpr const char kEditorWindowsSymbol[] = "ZepTestEditorWindows";
// The entries of the page's block list and its selection; with select >= 0 the entry is
// picked first as the user picks it (the list's selection change reaches the frame).
using EditorBlockListFn = int (*)(HWND host, int select, int* current);
inline constexpr const char kEditorBlockListSymbol[] = "ZepTestEditorBlockList";
// A key message given to the page as its host gives it (IPropertyPage::TranslateAccelerator);
// the page's answer.
using EditorKeyFn = HRESULT (*)(HWND host, MSG* msg);
inline constexpr const char kEditorKeySymbol[] = "ZepTestEditorKey";
// An interface of the control section the page embeds (a reference added); E_FAIL when the
// page has none.
using EditorSectionFn = HRESULT (*)(HWND host, REFIID riid, void** out);
inline constexpr const char kEditorSectionSymbol[] = "ZepTestEditorSection";
