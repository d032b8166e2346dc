// Resource and control ids of the articulation window (kadel/ui/res/KadelUi.rc).
#pragma once

#include "platform/win32/Types.h"

namespace zep::kadel::ui {

// Templates, menus and tables.
inline constexpr UINT kPanelTemplate = 30002, kProgressTemplate = 5028, kMenuBarTemplate = 30009;
// Menus and controls are looked up separately, so kMenuBar and kGenreList can both be 5003.
inline constexpr UINT kMenuBar = 5003, kFrameMenuButtonMenu = 5139, kMenuImages = 30001, kAccelerators = 1018;

// Panel controls.
inline constexpr UINT kInstList = 5001, kGenreList = 5003, kTypeList = 5004, kBeatNoteList = 5123;
inline constexpr UINT kTempoSwitch = 5013, kTabStrip = 5011, kPageFrame = 5041, kTimeRangePlace = 30008;
inline constexpr UINT kRunButton = 3000, kTabLeftButton = 3002, kTabRightButton = 3003, kFirstTabCaption = 3101;
inline constexpr UINT kFrameMenuButton = 2010;
// kChoiceButton has the same number as kFrameMenuButton. A command carries just the number, so the
// two need different parents to be told apart. From kFirstChoiceItem only 32771 to 32774 are free
// in a row; commands below take 32775 to 32777.
inline constexpr UINT kChoiceButton = 2010, kChoiceLabel = 2015, kFirstChoiceItem = 32771;
inline constexpr UINT kMenuBtnUp = 154, kMenuBtnDown = 155, kMenuBtnOff = 156;
inline constexpr UINT kProgressBar = 5132;

// Commands.
inline constexpr UINT kCmdLoadRules = 32776, kCmdSaveRules = 32777, kCmdPreferences = 30201, kCmdPreferenceButton = 3001;
// The two help commands lie above 0xE000, in the range MFC keeps for its own ids; new commands
// belong below it.
inline constexpr UINT kCmdHelp = 57666, kCmdHelpKeyword = 57667, kCmdVersion = 30208;
// With kCmdPreferences and kCmdVersion these fill 30200 to 30208 without a gap, and the strings
// begin at 30209, so a further command needs a number elsewhere.
inline constexpr UINT kCmdSaveData = 30200, kCmdWrkMonitor = 30202, kCmdExpMonitor = 30203, kCmdErrMonitor = 30204,
                      kCmdRulMonitor = 30205, kCmdProbMonitor = 30206, kCmdHitMonitor = 30207, kCmdHitMonitor2 = 32775,
                      kCmdRunWithProgress = 5006;

// Strings.
inline constexpr UINT kIdsReadFailedHead = 30209, kIdsReadFailedTail = 30210;
inline constexpr UINT kIdsSeveralTracks = 30211, kIdsTooManyChannels = 30212, kIdsNothingSelected = 30213;
inline constexpr UINT kIdsNotConvertible = 30214, kIdsTreeFile = 30215, kIdsTreeFileMissing = 30216;
inline constexpr UINT kIdsTypeMissing = 30222, kIdsChangedGoOn = 30224, kIdsNoNoteBlock = 30226;
inline constexpr UINT kIdsCannotRun = 30227, kIdsLockRefused = 30228, kIdsLinkBlock = 30230;
inline constexpr UINT kIdsWriteBackFailed = 30231, kIdsPrmWriteFailed = 30240;
inline constexpr UINT kIdsRangesOverlap = 30241, kIdsRuleTypeGeneral = 30242, kIdsRangeTilde = 30243;
// kIdsCaption is also the caption of the message boxes CDib shows.
inline constexpr UINT kIdsUnknownSong = 32781, kIdsFirstTab = 32791, kIdsCaption = 32805;
inline constexpr UINT kIdsRuleFilter = 32803, kIdsPrmFilter = 32804, kIdsRangeCaption = 30258, kIdsDataFilter = 30259;

}  // namespace zep::kadel::ui
