// The drum editor's class identifiers, resource ids and command ids (beside the piano roll's,
// whose frame, view and panes it builds on).
#pragma once

#include "platform/win32/Types.h"

namespace zep::drum {
inline constexpr CLSID kDrumDocument = {0x4158E18E, 0x7930, 0x4089, {0xBA, 0xC0, 0x43, 0x1E, 0x41, 0x77, 0xDF, 0x64}};
inline constexpr CLSID kDrumPage = {0xC0CC2CF2, 0x5BEA, 0x4234, {0x81, 0x4A, 0xB7, 0x3E, 0x28, 0x98, 0x3F, 0x4D}};

// Strings.
inline constexpr UINT IDS_DRUM_NAME = 1003, IDS_INSTRUMENT_COLOR = 34000;
// The About box's first line (the box is the piano roll's).
inline constexpr UINT IDS_DRUM_VERSION = 1004;
// Resources.
inline constexpr UINT IDR_DRUM_TOOLBAR = 10010, IDR_LAYOUT_MENU = 10014, IDR_GRID_MENU = 10015,
                      IDR_INSTRUMENT_MENU = 10027, IDD_INSTRUMENT_COLOR = 10015;
inline constexpr UINT IDB_ROW = 10011, IDB_LAYOUT_BOX = 10012, IDB_LAYOUT_BUTTON = 10013;
// Controls of the Instrument Color dialog.
inline constexpr UINT IDC_INSTRUMENT_LIST = 10009, IDC_INSTRUMENT_PICK = 10010;

// Commands.
inline constexpr UINT ID_INSTRUMENT_COLOR = 34000, ID_CHANGE_KIT = 32850, ID_FOLLOW_PROGRAM = 32851;
inline constexpr UINT ID_SHOW_LAYOUT = 33000, ID_ASSIGN_LAYOUT = 33010, ID_RESET_LAYOUT = 33020;
// Properties > Block, in place of the piano roll's command (32848) in every menu.
inline constexpr UINT ID_DRUM_BLOCK_PROPERTIES = 32849, ID_PIANO_BLOCK_PROPERTIES = 32848;
// The Setup popup is the one holding Select Block; its piano item that the drum leaves out.
inline constexpr UINT ID_SETUP_MARK = 32783, ID_PIANO_MIDDLE_C = 32834;

inline constexpr char kSettingsSection[] = "DrumView Setup";
inline constexpr char kKeyFileName[] = "Drum2.stg";
inline constexpr char kSettingsFolder[] = "VELTRA\\MERLUNE Common\\Drum";
inline constexpr char kInstSettingName[] = "InstSetting";
}  // namespace zep::drum
