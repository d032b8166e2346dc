// The piano roll's class identifiers, resource ids and command ids.
#pragma once

#include "platform/win32/Types.h"

namespace zep::piano {
inline constexpr CLSID kPianoDocument = {0x2A16111D, 0x50FA, 0x4B2D, {0xB4, 0x3B, 0xEE, 0xA2, 0x60, 0xBD, 0x95, 0x49}};
inline constexpr CLSID kPianoPage = {0x29A43ED3, 0xA470, 0x4977, {0xA5, 0x90, 0xCF, 0x9A, 0x5A, 0x20, 0x58, 0x09}};
// The event list, which a double click on a note opens on it.
inline constexpr char kListClsidText[] = "{3A38DFE0-9499-11D4-9160-00E0294F878E}";

// Strings.
inline constexpr UINT IDS_PIANO_NAME = 1002, IDS_INSERT_EVENT = 500, IDS_CHANGE_EVENT = 501, IDS_DELETE_EVENT = 502, IDS_DIVIDE_EVENT = 503, IDS_CONNECT_EVENT = 504,
                      IDS_LINK_BLOCK = 2003, IDS_SELECT_BLOCK = 2004, IDS_BEFORE_BLOCK = 2005;
// The Copy and Paste commands' strings: their short names name the steps of a copying drop and
// of a paste.
inline constexpr UINT IDS_COPY_STEP = 57634, IDS_PASTE_STEP = 57637;
// Resources: the menu and its bar, the tool bar, the keys, the zoom button bitmaps.
inline constexpr UINT IDR_PIANO_MENU = 10000, IDR_PIANO_TOOLBAR = 10001, IDR_PIANO_KEYS = 10004,
                      IDD_PIANO_MENUBAR = 103, IDR_GRID_LENGTH = 157, IDR_GRID_TUPLET = 158;
inline constexpr UINT IDB_ZOOM_IN = 2000, IDB_ZOOM_OUT = 2001, IDB_ZOOM_IN_OFF = 2002, IDB_ZOOM_OUT_OFF = 2003;
inline constexpr UINT IDB_KEYS = 10017;
// Controls of the bars.
inline constexpr UINT IDC_GRID_LENGTH = 10009, IDC_GRID_TUPLET = 10010, IDC_INPUT_CHANNEL = 8005;
// The interval bar of the control sections: its pen shapes (line, loop, concave, convex, wave,
// random) and its interval box.
inline constexpr UINT IDR_INTERVAL_BAR = 10007, IDC_INTERVAL_EDIT = 10007, IDC_INTERVAL_SPIN = 10008;
inline constexpr UINT ID_PEN_LINE = 32784, ID_PEN_RANDOM = 32789;
// The control sections: Select All of a section's events, what a section shows (three blocks of
// ids, one a section) and the popup that chooses it.
inline constexpr UINT ID_SELECT_SECTION_FIRST = 40001, ID_SELECT_SECTION_LAST = 40003;
inline constexpr UINT ID_SECTION_CONTENT_FIRST = 40350, ID_SECTION_CONTENT_LAST = 40435, ID_SECTION_MENU_FIRST = 40440,
                      ID_SECTION_MENU_LAST = 40442;
// Zoom buttons: horizontal out and in, vertical in and out.
inline constexpr UINT IDC_ZOOM_H_OUT = 8000, IDC_ZOOM_H_IN = 8001, IDC_ZOOM_V_IN = 8002, IDC_ZOOM_V_OUT = 8003;

// Commands.
inline constexpr UINT ID_TOOL_ARROW = 32775, ID_TOOL_PENCIL = 32776, ID_TOOL_ERASER = 32777, ID_TOOL_SCISSORS = 32778,
                      ID_TOOL_GLUE = 32779, ID_TOOL_BRUSH = 32780;
inline constexpr UINT ID_SELECT_BLOCKS = 32783, ID_LINK = 32831, ID_MIDDLE_C = 32834, ID_SCROLL_OFF = 32836,
                      ID_PLAY_SCROLL_ON = 32837, ID_PLAY_SCROLL_OFF = 32838, ID_SCROLL_SWITCH = 40240;
inline constexpr UINT ID_SELECT_NOTES = 40000;
inline constexpr UINT ID_ZOOM_H_IN = 40190, ID_ZOOM_H_OUT = 40191, ID_ZOOM_V_IN = 40192, ID_ZOOM_V_OUT = 40193;
inline constexpr UINT ID_JOIN_PREVIOUS = 40230, ID_JOIN_NEXT = 40231, ID_JOIN_SELECTED = 40232;
// The note palette: its bar, note values (whole to dotted sixty-fourth), dynamics and tuplets.
inline constexpr UINT ID_PALETTE_BAR = 32781, IDW_PALETTE_BAR = 0xE810;
inline constexpr UINT ID_PALETTE_WHOLE = 40250, ID_PALETTE_64TH = 40262, ID_PALETTE_PPP = 40270, ID_PALETTE_FFF = 40277,
                      ID_PALETTE_TRIPLET = 40278, ID_PALETTE_15TUPLET = 40290;
inline constexpr UINT ID_FORWARD = 40300, ID_REWIND = 40301, ID_LOCATE_CURSOR = 40302;
// The step cursor: moves (up, down, left, right, octave up, octave down), moves of the selected
// notes with it, and insertions at it.
inline constexpr UINT ID_CURSOR_SHOW = 32782, ID_CURSOR_UP = 40200, ID_CURSOR_DOWN = 40201, ID_CURSOR_LEFT = 40202,
                      ID_CURSOR_RIGHT = 40203, ID_CURSOR_OCTAVE_UP = 40204, ID_CURSOR_OCTAVE_DOWN = 40205;
inline constexpr UINT ID_NOTE_UP = 40206, ID_NOTE_RIGHT = 40209, ID_RANGE_UP = 40210, ID_RANGE_RIGHT = 40213;
inline constexpr UINT ID_INSERT_NOTE = 40226, ID_INSERT_NOTE_HERE = 40227, ID_INSERT_SAME = 40228, ID_INSERT_SAME_MOVE = 40229;
inline constexpr UINT ID_GRID_WIDER = 40330, ID_GRID_NARROWER = 40331, ID_TUPLET_WIDER = 40332,
                      ID_TUPLET_NARROWER = 40333, ID_NEXT_BLOCK = 40340;
inline constexpr UINT ID_NOTE_PROPERTIES = 32847, ID_BLOCK_PROPERTIES = 32848;
// The note property sheet: its caption and page template, and what a refused write says.
inline constexpr UINT IDS_NOTE_PROPERTY = 106, IDD_NOTE_PAGE = 106, IDS_NOTE_NOT_WRITTEN = 505;

// Edit > Select, Repeat, the Job submenu's placeholder and the MIDI plug-ins, Setup > Shortcut
// Key, Help, measure play and the markers; the About dialog and the note pane's context menu.
inline constexpr UINT ID_SELECT_SAME_TYPE = 40004, ID_SELECT_SAME_LOCATION = 40011, ID_JOB_PLACEHOLDER = 32828, ID_INSERT_PLACEHOLDER = 32844,
                      ID_PLUGIN_FIRST = 50000, ID_PLUGIN_LAST = 50100, ID_SHORTCUT_KEY = 32774, ID_HELP_MANUAL = 57666,
                      ID_HELP_INDEX = 57667, ID_ABOUT = 57664, ID_MEASURE_PLAY = 40310, ID_MARKER_PREVIOUS = 40320,
                      ID_MARKER_NEXT = 40321;
inline constexpr UINT IDD_ABOUT = 10023, IDR_CONTEXT_MENU = 10009, IDS_BLOCK_PROPERTY = 1063;
inline constexpr UINT ID_REPEAT = 57640;  // its string is the repeat dialog's title
inline constexpr char kHelpFileName[] = "Piano.html";

// The profile section of the view and the frame.
inline constexpr char kSettingsSection[] = "PianoView Setup";
inline constexpr char kKeyFileName[] = "Piano2.stg";
}  // namespace zep::piano
