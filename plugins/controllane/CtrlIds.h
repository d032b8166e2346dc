// The control section's class identifiers, its private document interface, the lane kinds and
// the numbers of its resources.
#pragma once

#include "platform/com/Unknown.h"

namespace ctrllane {

inline constexpr CLSID kDocument = {0x376D952A, 0x33F3, 0x4073, {0xB3, 0x18, 0x9B, 0xEE, 0x46, 0x24, 0x6D, 0xA2}};
inline constexpr CLSID kPage = {0x341F1D43, 0xBF10, 0x4263, {0xBF, 0x39, 0x5C, 0x89, 0xFE, 0xD7, 0x40, 0xA5}};
// The event list, which a double click on a point opens.
inline constexpr CLSID kEventList = {0x3A38DFE0, 0x9499, 0x11D4, {0x91, 0x60, 0x00, 0xE0, 0x29, 0x4F, 0x87, 0x8E}};
// Hints the view sends its lanes: the lane font changed; the editor's tool broadcast.
inline constexpr GUID kFontHint = {0xD2D6FCE3, 0x1BA5, 0x4DE3, {0xB1, 0x03, 0x20, 0x78, 0x23, 0x67, 0x5F, 0xA7}};
inline constexpr GUID kToolHint = {0x260C6FF9, 0xCB48, 0x46D3, {0x88, 0x03, 0xCC, 0x79, 0xC6, 0xBE, 0x30, 0xEC}};

// Lane kinds: a controller number + 1, then the fixed kinds, then the database's parameters.
inline constexpr int kKindPan = 11, kKindVelocity = 129, kKindPitchBend = 130, kKindVoice = 140,
                     kKindChannelPressure = 141, kKindPolyPressure = 142, kKindSysEx = 143, kKindMasterVolume = 144,
                     kKindTempo = 145, kKindLyrics = 146, kKindRpnFirst = 147, kKindRpnLast = 403,
                     kKindNrpnFirst = 404, kKindNrpnLast = 660;

// The Japanese interface's faces, in its code page (932) as every face name is: "MS P Gothic"
// for the headers and voice boxes, "MS Gothic" for the lanes' texts.
inline constexpr const char kJapaneseFace[] = "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
inline constexpr const char kJapaneseFixedFace[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";

// Layout of the rows.
inline constexpr int kLaneHeight = 90, kSplitterHeight = 7, kRowStep = kLaneHeight + kSplitterHeight;

// Strings: the undo names of inserts and changes, the messages.
inline constexpr UINT kStrInsertEvent = 1, kStrChangeEvent = 2, kStrLinkBlock = 500, kStrLyricNotWritten = 501,
                       kStrEventNotWritten = 502, kStrPartlyWritten = 503;

// The lane menu, its tool images and the tool cursors; the drag cursors.
inline constexpr UINT kLaneMenu = 11001, kPencilCursor = 11001, kEraserCursor = 11002, kMoveCursor = 11009,
                      kCopyCursor = 11010;
inline constexpr UINT kCmdArrow = 11000, kCmdPencil = 11001, kCmdEraser = 11002, kCmdJobPlaceholder = 32772,
                      kCmdEditPoint = 32773, kCmdFont = 32774, kCmdJobFirst = 50000, kCmdJobLast = 50100;
inline constexpr UINT kCmdDelete = 57632, kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637;
// The voice lane's Voice List dialog, its Click Monitor check box and its MSB label.
inline constexpr UINT kVoiceDialog = 11003, kVoiceMonitor = 11013, kVoiceMsbLabel = 11014;
// The header's step buttons and in-place edit.
inline constexpr UINT kValueUp = 11003, kValueDown = 11004, kHeaderEdit = 11005, kSubUp = 11006, kSubDown = 11007;
// The header's pictures: its face (with the unpressed kind and step buttons), an up and a down
// step button pressed, the kind button pressed, and the second value's display with its buttons.
inline constexpr UINT kHeaderBitmap = 11002, kUpPressedBitmap = 11003, kDownPressedBitmap = 11004,
                      kKindPressedBitmap = 11005, kSubValueBitmap = 11006;

}  // namespace ctrllane

ZEP_IID(IControlSectionDoc, 0xA63EF72E, 0xF3AB, 0x45FB, 0xB5, 0x04, 0xDE, 0x5A, 0xD6, 0x0C, 0xB9, 0xE6);

struct IControlSectionDoc : public IUnknown {
  // The document object itself (no reference added).
  STDMETHOD(GetDocument)(void** document) = 0;
};
