// The conductor-track section's class identifiers, its private document interface and the
// numbers of its resources.
#pragma once

#include "platform/com/Unknown.h"

namespace condtrack {

// These identifiers are written to the registry by RegisterModule and compared at run time, so a
// changed value no longer matches an existing registration. The document, its page and
// ICondTrackDocument differ only in the first number, which ends in 00, 01 and 02.
inline constexpr CLSID kDocument = {0x148FAB00, 0x8A55, 0x11D4, {0x91, 0x60, 0x00, 0xE0, 0x29, 0x4F, 0x87, 0x8E}};
inline constexpr CLSID kPage = {0x148FAB01, 0x8A55, 0x11D4, {0x91, 0x60, 0x00, 0xE0, 0x29, 0x4F, 0x87, 0x8E}};
inline constexpr CLSID kMarkerPage = {0x757BB8FB, 0xC6BF, 0x4A70, {0xB6, 0x01, 0x5E, 0x70, 0x1E, 0x07, 0x45, 0xB8}};
inline constexpr CLSID kMarkerListPage = {0xF734EF0B, 0xD723, 0x4392, {0xA4, 0x7D, 0x26, 0xA7, 0xA8, 0x42, 0x4C, 0x40}};
inline constexpr CLSID kTempoPage = {0x1F8CFFC3, 0xDA4E, 0x4327, {0xA0, 0x5E, 0x95, 0xB4, 0x80, 0x7A, 0xD4, 0x6B}};
inline constexpr CLSID kTimeSigPage = {0x03221232, 0x94F0, 0x434A, {0xA3, 0xF5, 0x77, 0x6B, 0x7F, 0x95, 0xB3, 0x11}};
inline constexpr CLSID kChordPage = {0x91FABAC7, 0x4AB1, 0x494C, {0x95, 0xE5, 0xDC, 0x0E, 0xAE, 0xBC, 0xB8, 0xAD}};
inline constexpr CLSID kRepeatPage = {0xF2015D11, 0xB24C, 0x480F, {0xB6, 0x0C, 0x8A, 0xBC, 0xE3, 0x52, 0x03, 0x7E}};
// The conductor list, opened by "&Open" and the ruler's double click.
inline constexpr CLSID kCondList = {0x725742D4, 0x048C, 0x4619, {0x87, 0x91, 0xE9, 0xA7, 0x0B, 0x41, 0xB6, 0x68}};

// Lane types (the section interface's numbers).
enum LaneType { kLaneMarker = 0, kLaneLoop = 1, kLaneTempo = 2, kLaneTimeSig = 3, kLaneChord = 4, kLaneRepeat = 5 };
// CCondTrackLane takes kLaneHeight as its fixed height.
inline constexpr int kLaneHeight = 15, kRulerHeight = 22;

// Strings.
inline constexpr UINT kStrInsertEvent = 10, kStrMoveEvent = 11, kStrDeleteEvent = 12, kStrChangeEvent = 13;
inline constexpr UINT kStrLaneFirst = 200, kStrCommandFirst = 500;
inline constexpr UINT kStrInsertTitleFirst = 300, kStrEditTitleFirst = 400;
inline constexpr UINT kStrRepeatCount = 1000, kStrRepeatMeasures = 1001, kStrSelectRepeatNumber = 1002,
                      kStrChooseDenominator = 1003, kStrNoSuchMeasure = 1004, kStrLocation = 1030, kStrName = 1031;
// With kStrMoveEvent these name the edit PasteAt opens, chosen by the drop effect.
inline constexpr UINT kStrCopy = 1100, kStrPaste = 1101;

// The lanes' context menu and its toolbar, the tool cursors.
inline constexpr UINT kContextMenu = 12005, kPencilCursor = 12007, kEraserCursor = 12008;
// The ranges lie end to end: the jobs take 32784 to 32984 (201 ids), kCmdOpen is 32985 and the
// markers take 32986 to 33006 (21 ids). Widening the job range would run into kCmdOpen, so the ids
// after it must move too.
inline constexpr UINT kCmdArrow = 32771, kCmdPencil = 32772, kCmdEraser = 32773, kCmdInsertMarker = 32774,
                      kCmdMarkerList = 32775, kCmdInsertTempo = 32776, kCmdInsertTimeSig = 32777,
                      kCmdInsertChord = 32778, kCmdInsertRepeat = 32779, kCmdTimeDisplay = 32780,
                      kCmdLoopStart = 32781, kCmdLoopEnd = 32782, kCmdJobPlaceholder = 32783, kCmdJobFirst = 32784,
                      kCmdJobLast = 32984, kCmdOpen = 32985, kCmdMarkerFirst = 32986, kCmdMarkerLast = 33006;
inline constexpr int kMenuJobPosition = 18, kMenuMarkerPosition = 6, kMenuMarkerCount = 16;

}  // namespace condtrack

ZEP_IID(ICondTrackDocument, 0x148FAB02, 0x8A55, 0x11D4, 0x91, 0x60, 0x00, 0xE0, 0x29, 0x4F, 0x87, 0x8E);

// Hands a plain C++ pointer through COM, so it is of use only to code in the same process that was
// built with the same CCondTrackDoc layout.
struct ICondTrackDocument : public IUnknown {
  // The document object itself (no reference added).
  STDMETHOD(GetDocument)(void** document) = 0;
};
