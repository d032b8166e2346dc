// Resource and command ids of the arranger window.
#pragma once

#include "platform/win32/Types.h"

namespace arrange {

// Frame: menu bar dialog, menu, toolbar, accelerators, status bar panes.
inline constexpr UINT IDD_MENUBAR = 103, IDR_MENU = 2007, IDR_TOOLBAR = 134, IDR_ACCEL = 2006;
inline constexpr UINT IDC_PORT_DISPLAY = 9296;
// View: the form, its background, its stretch strip, the canvas background, block icons, zoom buttons.
inline constexpr UINT IDD_FORM = 101, IDB_FORM = 2008, IDB_FORM_STRIP = 2015, IDB_CANVAS = 2009, IDB_BLOCK = 2013,
                      IDB_BLOCK_MUTED = 30889, IDB_ZOOM_IN = 5033, IDB_ZOOM_OUT = 5035;
// The characteristics list, its face and the face's picture; the list's texts.
inline constexpr UINT IDC_CHARACTERISTICS = 2004, IDC_CHARACTERISTICS_FACE = 2013, IDB_CHARACTERISTICS_FACE = 2016,
                      IDS_CHARACTERISTIC_FIRST = 22086;
inline constexpr int kCharacteristics = 8;
// The menu bar's Characteristics popup: one command a characteristic.
inline constexpr UINT ID_CHARACTERISTIC_FIRST = 32790;
// The style list, its face and the face's picture.
inline constexpr UINT IDC_STYLES = 2005, IDC_STYLE_FACE = 2014, IDB_STYLE_FACE = 2017;
inline constexpr UINT IDC_CANVAS = 2007, IDC_SCROLL = 2001, IDC_ZOOM_IN_BUTTON = 2002, IDC_ZOOM_OUT_BUTTON = 2003;
// Block font: face, height, character set.
// Height, weight, character set and face of the lists' and faces' font.
inline constexpr UINT IDS_LABEL_FONT_HEIGHT = 22028;
inline constexpr UINT IDS_BLOCK_FONT_FACE = 2500, IDS_BLOCK_FONT_HEIGHT = 2501, IDS_BLOCK_FONT_CHARSET = 2502;

// Commands.
inline constexpr UINT ID_UNDO = 57643, ID_REDO = 57644, ID_CUT = 57635, ID_COPY = 57634, ID_PASTE = 57637,
                      ID_DELETE = 32786, ID_SELECT_ALL = 57642;
inline constexpr UINT ID_TOOL_ARROW = 42030, ID_TOOL_GLUE = 42034;
inline constexpr UINT ID_ZOOM_IN = 42037, ID_ZOOM_OUT = 42038;
inline constexpr UINT ID_SCROLL_OFF = 40196, ID_PLAY_SCROLL_ON = 40197, ID_PLAY_SCROLL_OFF = 40198;
inline constexpr UINT ID_LINK = 32992, ID_SCROLL_LOCK = 32993;
inline constexpr UINT ID_HELP_MANUAL = 57666, ID_HELP_INDEX = 57667, ID_ABOUT = 57664;
inline constexpr UINT IDD_ABOUT = 22007;
// The Auto-Arrangement button and its pictures: up, pressed (+1), focused (+2).
inline constexpr UINT ID_RUN = 40101, IDC_RUN_BUTTON = 2006, IDB_RUN_BUTTON = 2010;
inline constexpr UINT ID_EXPAND = 40134, ID_LINE_UP = 32775, ID_SETUP = 22050, ID_ADD_SELECTED = 22081,
                      ID_MELODY_SETUP = 22080;
inline constexpr UINT IDS_LINE_UP = 22048, IDS_EXPANDED = 59421, IDS_EXPANDED_TAIL = 59422;
inline constexpr UINT IDS_NO_NOTES = 22043, IDS_NO_MELODY = 22045, IDS_INSERT_CHORD = 22039;

// The canvas: the pencil's style menu (Select Style..., then up to 32 sections), the tools'
// cursors (pencil, eraser, scissors, glue), the block properties the view opens.
inline constexpr UINT IDR_STYLE_MENU = 2025, ID_SELECT_STYLE = 42081, ID_STYLE_SECTION_FIRST = 42082;
inline constexpr UINT IDC_CURSOR_PENCIL = 6101;
inline constexpr UINT ID_BLOCK_PROPERTIES = 32774;
// The canvas's context menu: its own Expand and Properties, the Replace Style popup (at
// position 13: Select Style..., then up to 32 sections), the style playback setup.
// The pictures of the context menu's items: the buttons of toolbar 2019.
inline constexpr UINT IDR_MENU_IMAGES = 2019;
inline constexpr UINT IDR_CONTEXT_MENU = 2024, ID_CONTEXT_EXPAND = 42058, ID_CONTEXT_PROPERTIES = 42060,
                      ID_REPLACE_STYLE = 42114, ID_REPLACE_SECTION_FIRST = 42115, ID_PLAYBACK_SETUP = 32784;
// The style blocks' colours, one per section kind.
inline constexpr UINT ID_COLOR_SETUP = 32785;
inline constexpr int kReplaceStylePopup = 13;
// The menu bar's chord and block dialogs: a new chord at the song position, the one selected
// chord, a new block over measure 1, the one selected block.
inline constexpr UINT ID_INSERT_CHORD = 32771, ID_CHORD_PROPERTIES = 40102, ID_CREATE_BLOCK = 32773;
// The menu bar's repeat commands: the chords, the style blocks of a stretch.
inline constexpr UINT ID_REPEAT_CHORD = 32772, ID_REPEAT_BLOCK = 32776;

// The canvas asks the view to scroll one step (wParam 1 left, else right).
inline constexpr UINT WM_CANVAS_SCROLL = 0x5A9;

}  // namespace arrange
