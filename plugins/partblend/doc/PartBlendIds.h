// The mixer's class identifiers and the numbers of its texts.
#pragma once

#include "platform/win32/Types.h"

DEFINE_GUID(CLSID_PartBlendDoc, 0x4410C721, 0xBBD7, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5);
DEFINE_GUID(CLSID_PartBlendPage, 0x4410C722, 0xBBD7, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5);

namespace partblend {

inline constexpr UINT kStrMixerName = 27036;     // "MIDI Mixer"
inline constexpr UINT kStrNoPort = 32793;        // "---"
inline constexpr UINT kStrStandardSet = 32863;   // the built-in set's name, device, then its five knob lines
inline constexpr UINT kStrInsertParameters = 32871;
inline constexpr UINT kStrFileNotFound = 32872;
inline constexpr UINT kStrFontSpec = 32874;      // height, weight, charset, face
inline constexpr UINT kStrInsertIncomplete = 32890;

// The window's resources and commands.
inline constexpr UINT kMenuBarTemplate = 6002, kMenu = 8031, kAboutDialog = 145, kSettingDialog = 5130,
                      kInsertDialog = 27200;
inline constexpr UINT kCmdInsert = 32821, kCmdSetting = 32822, kCmdShortcutKey = 32823, kCmdGet = 32824, kCmdTransmit = 32825,
                      kCmdAutomationRead = 32826, kCmdAutomationWrite = 32827, kCmdManual = 32828,
                      kCmdIndex = 32829, kCmdAbout = 32830, kCmdMaster = 32818, kCmdPortUp = 32819,
                      kCmdPortDown = 32820;
inline constexpr UINT kCmdRight = 32810, kCmdLeft = 32811, kCmdUp = 32812, kCmdDown = 32813, kCmdAdd1 = 32814,
                      kCmdSub1 = 32815, kCmdAdd10 = 32816, kCmdSub10 = 32817;
inline constexpr UINT kPortSelector = 5296, kKeys = 1018, kToolBar = 134;
inline constexpr UINT kPackedVoiceDialog = 13006, kVoiceListDialog = 1024;
inline constexpr UINT kSetupDialog = 5160, kDeleteDialog = 5175, kCmdEditSet = 5298, kCmdDeleteSets = 5299,
                      kControlChangeDialog = 27202;
inline constexpr UINT kStrEditSet = 32858, kStrDeleteSets = 32859, kStrReplaceSet = 32862, kStrStandardRefused = 32870,
                      kStrBadSetName = 32892;

// The names of the controls on the status line: volume, Ctrl1 to Ctrl4, pan, MUTE, SOLO, the
// voice, Ctrl5.
inline constexpr UINT kStrStatusVolume = 32878, kStrStatusCtrl1 = 32879, kStrStatusPan = 32883, kStrStatusMute = 32884,
                      kStrStatusSolo = 32885, kStrStatusVoice = 32886, kStrStatusCtrl5 = 32887;

// Messages the document posts to the mixer's views.
inline constexpr UINT kMsgRefresh = 0x465;       // wParam: changed-channel mask (channel view), 0 (master view)
inline constexpr UINT kMsgPortsChanged = 0x466;
inline constexpr UINT kMsgTrackChanged = 0x469;  // wParam 0 mute/solo, 1 channel, 2 port

// Command-availability bits.
inline constexpr int kCanTransmit = 1, kCanInsert = 2, kCanGet = 4, kCanAutomationRead = 8, kCanAutomationWrite = 16;

}  // namespace partblend
