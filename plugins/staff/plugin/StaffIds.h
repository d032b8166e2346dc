// The staff module's class identifiers, resources, strings, commands and file names.
#pragma once

#include "interfaces/StaffPalette.h"
#include "platform/win32/Types.h"

namespace zep::staff {
// The two class identifiers differ only in the last digit of the first field, 41 against 44.
// StaffDocPointer's interface identifier takes 42 in the same run, so a new identifier must not
// reuse it.
inline constexpr CLSID kStaffDocument = {0x59C7B041, 0x1DDB, 0x11D5, {0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44}};
inline constexpr CLSID kStaffPage = {0x59C7B044, 0x1DDB, 0x11D5, {0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44}};

// The module's display name and the caption of its messages.
inline constexpr UINT IDS_STAFF_NAME = 502;
inline constexpr UINT IDS_ABOUT_TEXT = 1000, IDS_SELECT_TRACK = 2004, IDS_NOTE_PROPERTIES = 59488,
                      IDS_BLOCK_PROPERTIES = 59489, IDS_SEQUENCE_BLOCK = 59490,
                      IDS_LINK_BLOCK = 59491, IDS_RESIZE_BLOCK = 59492;
// The stave header's track-name font: height, character set, face.
inline constexpr UINT IDS_HEADER_FONT_HEIGHT = 59418, IDS_HEADER_FONT_CHARSET = 59419, IDS_HEADER_FONT_FACE = 59420;

// Beside the module.
inline constexpr char kInstTypeFile[] = "InstType.ini";
inline constexpr char kKeyFileName[] = "Staff2.stg";
inline constexpr char kHelpFileName[] = "Staff.html";
// The space is part of the section name; any other spelling names a different section.
inline constexpr char kSettingsSection[] = "StaffView Setup";
// Each doubled backslash is one character, so this is a relative path of three levels. It has no
// separator at either end, and code that joins it to a root or a file name must supply one.
inline constexpr char kSettingsFolder[] = "VELTRA\\MERLUNE Common\\Staff";

// Resources.
inline constexpr UINT IDR_STAFF_MENU = 8005, IDR_HEADER_MENU = 1050, IDR_STAFF_TOOLBAR = 3005, IDR_INTERVAL_BAR = 10007,
                      IDR_GRID_LENGTH = 10011, IDR_GRID_TUPLET = 10012, IDR_QUANTIZE_IMAGES = 1058, IDR_CONTEXT_MENU = 1036,
                      IDR_STAFF_KEYS = 1041, IDD_ABOUT = 10023, IDD_MENUBAR = 103;
// The staff's own template of the tabbed page host that MIDI plug-in jobs show their pages in.
inline constexpr UINT IDD_PLUGIN_PAGES = 10017, IDC_PLUGIN_PAGE_TABS = 10015;
// The four numbers follow no common step, so a picture's _TIP partner can't be reached by adding
// an offset; use the names.
inline constexpr UINT IDB_ZOOM_IN = 2005, IDB_ZOOM_OUT = 5019, IDB_ZOOM_IN_TIP = 6008, IDB_ZOOM_OUT_TIP = 6009;
// Controls of the bars.
inline constexpr UINT IDC_INPUT_CHANNEL = 13009, IDC_TRACK_BOX = 13010, IDC_BLOCK_BOX = 13011, IDC_GRID_LENGTH = 10027,
                      IDC_GRID_TUPLET = 10028, IDC_QUANTIZE = 10029, IDC_INTERVAL_EDIT = 10013, IDC_INTERVAL_SPIN = 10014,
                      IDC_ABOUT_TEXT = 10013;
// The splitter's zoom buttons.
inline constexpr UINT IDC_ZOOM_H_IN = 102, IDC_ZOOM_H_OUT = 103, IDC_ZOOM_V_IN = 104, IDC_ZOOM_V_OUT = 105;

// Commands.
inline constexpr UINT ID_STAFF_SETTING = 32771, ID_TOOL_ARROW = 32775, ID_TOOL_BRUSH = 32780, ID_PALETTE_BAR = 32781,
                      ID_CURSOR_SHOW = 32782, ID_SHORTCUT_KEY = 32783, ID_SECTION_TOOL_FIRST = 32784,
                      ID_SECTION_TOOL_LAST = 32789, ID_EXPAND_TO_MIDI = 32810, ID_DIRECTION_UP = 32813,
                      ID_DIRECTION_AUTO = 32815, ID_STAVE_FIRST = 32816, ID_STAVE_AUTO = 32819, ID_JOB_PLACEHOLDER = 32828,
                      ID_LINK = 32831, ID_SCROLL_OFF = 32833, ID_MIDDLE_C = 32834, ID_SAME_EVENT = 32866,
                      ID_SAME_CHANNEL = 32868, ID_KEY_TIME_SIGNATURE = 33025, ID_CLEF_SETTING = 33026,
                      ID_ADD_SECTION = 33033, ID_DELETE_SECTION = 33034, ID_CHANGE_TO_SCORE = 33035,
                      ID_SCORE_ARTICULATION = 33036, ID_SELECT_TRACK = 33037, ID_SEMITONE_UP = 33038,
                      ID_SEMITONE_DOWN = 33039, ID_CHANGE_PERCUSSION = 33045, ID_GRACE_BEAM = 33048,
                      ID_CHANGE_TEXT = 33060, ID_REDRAW_REPEATS = 33079, ID_QUANTIZE_FIRST = 33081,
                      ID_QUANTIZE_LAST = 33085, ID_REPEAT_UPDATE = 33095, ID_NOTE_PROPERTIES = 33097,
                      ID_BLOCK_PROPERTIES = 33100, ID_SELECT_ALL = 33861, ID_SELECT_NOTES = 33862,
                      ID_SELECT_SECTION_FIRST = 33863, ID_SELECT_SECTION_LAST = 33865, ID_SAME_TYPE = 33867,
                      ID_INVERT = 33869, ID_FOLLOWING = 33870, ID_BEFORE = 33871, ID_NOTE_OVERLAP = 40010,
                      ID_SAME_LOCATION = 40011, ID_REPEAT = 57640, ID_PRINT = 57607, ID_PRINT_PREVIEW = 57609,
                      ID_PRINT_SETUP = 57606, ID_HELP_MANUAL = 57666, ID_HELP_INDEX = 57667, ID_ABOUT = 57664;
// These values lie above 32767 but fit the 16 bits WM_COMMAND has for an id. Keep them in unsigned
// types: 40100 held in a signed 16-bit variable becomes -25436.
inline constexpr UINT ID_PLAY_START = 40100, ID_PLAY_STOP = 40101, ID_LOCATION_TOP = 40102;
// Same order as the splitter's button ids 102 to 105, at a constant distance of 40088: 102 pairs
// with 40190 and 105 with 40193. The two sets are still different numbers, so a button's own id
// doesn't match these commands.
inline constexpr UINT ID_ZOOM_H_IN = 40190, ID_ZOOM_H_OUT = 40191, ID_ZOOM_V_IN = 40192, ID_ZOOM_V_OUT = 40193;
// The run ends right below ID_CURSOR_UP at 40200, so a fourth append command can't take the next
// number.
inline constexpr UINT ID_APPEND_FORWARD = 40197, ID_APPEND_NEXT = 40198, ID_APPEND_SELECTED = 40199;
// Each group of four runs up, down, left, right, so a direction has the same offset in each: left
// is 2, giving 40202, 40210 and 40216. The octave pair has only up and down, and offset 2 from
// 40212 would already be ID_SELECTION_UP.
inline constexpr UINT ID_CURSOR_UP = 40200, ID_CURSOR_DOWN = 40201, ID_CURSOR_LEFT = 40202, ID_CURSOR_RIGHT = 40203,
                      ID_CURSOR_EDIT_UP = 40208, ID_CURSOR_EDIT_DOWN = 40209, ID_CURSOR_EDIT_LEFT = 40210,
                      ID_CURSOR_EDIT_RIGHT = 40211, ID_CURSOR_OCTAVE_UP = 40212, ID_CURSOR_OCTAVE_DOWN = 40213,
                      ID_SELECTION_UP = 40214, ID_SELECTION_DOWN = 40215, ID_SELECTION_LEFT = 40216,
                      ID_SELECTION_RIGHT = 40217;
inline constexpr UINT ID_INSERT_NOTE = 40226, ID_INSERT_NOTE_HERE = 40227, ID_INSERT_SAME = 40228, ID_INSERT_SAME_MOVE = 40229;
// In each pair the down command is the up command plus one. The up ids are odd, so flipping the
// lowest bit doesn't find the partner: 40231 would give 40230, which is no command here.
inline constexpr UINT ID_TRACK_UP = 40231, ID_TRACK_DOWN = 40232, ID_STAVE_UP = 40233, ID_STAVE_DOWN = 40234,
                      ID_BLOCK_UP = 40235, ID_BLOCK_DOWN = 40236;
// Continues straight on from the block pair, with the wider command first in each pair.
inline constexpr UINT ID_GRID_WIDER = 40237, ID_GRID_NARROWER = 40238, ID_TUPLET_WIDER = 40239, ID_TUPLET_NARROWER = 40240;
// FIRST and LAST are both inside their range, and an id less its FIRST is a zero-based place:
// 40255 is note place 5. That makes 13 note, 8 dynamics and 13 tuplet ids. The dynamics can't grow
// in place, since 40278 is already ID_PALETTE_PAGE.
inline constexpr UINT ID_PALETTE_NOTE_FIRST = 40250, ID_PALETTE_NOTE_LAST = 40262, ID_PALETTE_DYNAMICS_FIRST = 40270,
                      ID_PALETTE_DYNAMICS_LAST = 40277, ID_PALETTE_PAGE = 40278, ID_PALETTE_TUPLET_FIRST = 40280,
                      ID_PALETTE_TUPLET_LAST = 40292;
// The order of direction isn't uniform: forward comes before rewind, but the previous marker comes
// before the next one. Don't work out a direction from which id is lower.
inline constexpr UINT ID_FORWARD = 40300, ID_REWIND = 40301, ID_LOCATE_CURSOR = 40302, ID_MEASURE_PLAY = 40310,
                      ID_MARKER_PREVIOUS = 40320, ID_MARKER_NEXT = 40321;
// Both ends count, so there is room for 101 entries, at offsets 0 to 100. Code that numbers
// entries from ID_PLUGIN_FIRST has to stop there, because 50101 falls outside the range.
inline constexpr UINT ID_PLUGIN_FIRST = 50000, ID_PLUGIN_LAST = 50100;
// The conductor-track pane's show and insert items.
inline constexpr UINT ID_CONDTRACK_SHOW = 20000, ID_CONDTRACK_SHOW_LAST = 20020, ID_CONDTRACK_INSERT = 20100,
                      ID_CONDTRACK_INSERT_LAST = 20120;
}  // namespace zep::staff
