// Class identifiers, resources and commands of the event list's window.
#pragma once

#include "platform/win32/Types.h"
#include "platform/com/Unknown.h"

// Numbers shared by the list's menus, message maps, key table and COM code. Commands that one
// handler or loop treats alike are numbered in a row and named by a First and a Last value, both
// inside the range, so a command is told apart by its distance from First. The numbers also have
// to match those in the module's resources and in kKeyOnly of ListPropPage.cpp, which repeats some
// of them as plain literals.
inline constexpr CLSID kListDocument = {0x3A38DFE0, 0x9499, 0x11D4, {0x91, 0x60, 0x00, 0xE0, 0x29, 0x4F, 0x87, 0x8E}};
inline constexpr CLSID kListPage = {0xFCC06F60, 0x9610, 0x11D4, {0x91, 0x60, 0x00, 0xE0, 0x29, 0x4F, 0x87, 0x8E}};
// COM keeps one registration per class identifier, so this pair has to differ from the one above
// for both to be registered on one machine.
inline constexpr CLSID kCondListDocument = {0x725742D4, 0x048C, 0x4619, {0x87, 0x91, 0xE9, 0xA7, 0x0B, 0x41, 0xB6, 0x68}};
inline constexpr CLSID kCondListPage = {0xB156C291, 0xD9BF, 0x4AA4, {0xA1, 0x51, 0xBC, 0x11, 0x89, 0x09, 0x18, 0xD2}};
// CListPropPage::OnSetObjects asks the host's object for this interface and refuses an object that
// does not answer to it.
ZEP_IID(IListDocPointer, 0x688C0160, 0x9499, 0x11D4, 0x91, 0x60, 0x00, 0xE0, 0x29, 0x4F, 0x87, 0x8E);

namespace list {
// Strings.
inline constexpr UINT kStrInsertEvent = 1, kStrChangeEvent = 2, kStrDeleteEvent = 3, kStrListName = 1000, kStrMasterTrack = 1001,
                      kStrUndo = 1004, kStrRedo = 1005, kStrLinkBlock = 500, kStrSelectBlock = 501;
// Resources: menu and toolbar, the menu bar's template, the default keys, the context menu.
inline constexpr UINT kMenu = 13003, kContextMenu = 13004, kToolBar = 13000, kMenuBarTemplate = 103, kKeys = 13007;
inline constexpr UINT kAboutDialog = 7000;
// Child windows.
inline constexpr UINT kChannelCombo = 97, kBlockCombo = 98, kHeader = 99, kHorzBar = 59904, kVertBar = 59920;

// Commands.
inline constexpr UINT kCmdHelp = 57666, kCmdHelpIndex = 57667, kCmdAbout = 57664;
inline constexpr UINT kCmdUndo = 57643, kCmdRedo = 57644, kCmdCut = 57635, kCmdCopy = 57634, kCmdPaste = 57637,
                      kCmdDelete = 57632, kCmdRepeat = 57640;
inline constexpr UINT kCmdSelectFirst = 32850, kCmdSelectLast = 32858;
// The range holds twelve commands, 32800 to 32811. kCmdInsertAudio is the very next number and
// lies outside it, so the range cannot grow upward.
inline constexpr UINT kCmdInsertFirst = 32800, kCmdInsertLast = 32811, kCmdInsertAudio = 32812;
// kCmdJobPlaceholder marks a menu to be filled at run time: OnPrepareMenu knows that menu by this
// identifier on its first item.
inline constexpr UINT kCmdDisplayFilter = 32900, kCmdEventColor = 32901, kCmdShortcutKey = 32902,
                      kCmdSysexAnalysis = 32903, kCmdTimeDisplay = 32904, kCmdMiddleC3 = 32905, kCmdMonitor = 32906,
                      kCmdSelectBlock = 32907, kCmdFont = 32908, kCmdJobPlaceholder = 32989, kCmdLink = 32992,
                      kCmdScrollOff = 32993, kCmdDrumNames = 32996, kCmdToneMap = 32997, kCmdGridLine = 32998;
// The insert sheet's labels beside its buttons and of the parameter pages.
inline constexpr UINT kStrLocation = 2110, kStrAutoStep = 2111, kStrDataEntryMsb = 2112, kStrDataEntryLsb = 2113,
                      kStrOutOfRange = 2114;
// The Repeat Mark dialog's texts (2000-2002 are the framework's in every editor module).
inline constexpr UINT kStrRepeatCount = 2100, kStrRepeatMeasures = 2101, kStrSelectRepeatNumber = 2102;
// The Event Color dialog: its template, the kinds' list and "Select Color...".
inline constexpr UINT kEventColorTemplate = 7002, kEventColorList = 7033, kEventColorPick = 7030;
inline constexpr UINT kCmdKindFilterFirst = 32771, kCmdKindFilterLast = 32776, kCmdControlFilter = 32790,
                      kCmdMetaFilter = 32791;
// These commands and those of the next two groups are listed in kKeyOnly by number; one added or
// renumbered here has to be changed there too, or the shortcut-key dialog does not offer it.
inline constexpr UINT kCmdStepPlus = 40000, kCmdStepMinus = 40001, kCmdStepPlus10 = 40002, kCmdStepMinus10 = 40003,
                      kCmdInsertCopy = 40004, kCmdInsertCopySame = 40005, kCmdOpenEditor = 40006;
inline constexpr UINT kCmdUp = 40020, kCmdDown = 40021, kCmdLeft = 40022, kCmdRight = 40023, kCmdPageUp = 40024,
                      kCmdPageDown = 40025, kCmdHome = 40026, kCmdEnd = 40027, kCmdNextMeasure = 40028,
                      kCmdExtendUp = 40029, kCmdExtendDown = 40030, kCmdCursorUp = 40031, kCmdCursorDown = 40032,
                      kCmdToggleSelect = 40033, kCmdCancelSelect = 40034, kCmdNextBlock = 40040,
                      kCmdRowBlock = 40041;
inline constexpr UINT kCmdVelocityFirst = 40050, kCmdVelocityLast = 40057, kCmdNoteFirst = 40060,
                      kCmdNoteLast = 40072, kCmdGateFirst = 40075, kCmdGateLast = 40087, kCmdMeasurePlay = 40100,
                      kCmdSetLocation = 40200;
// A plug-in command's index is its distance from kCmdPluginFirst, so 50003 is plug-in command 3.
// The ignored range is routed to a handler that does nothing.
inline constexpr UINT kCmdPluginFirst = 50000, kCmdPluginLast = 50100, kCmdIgnoredFirst = 50200, kCmdIgnoredLast = 50300;
}  // namespace list
