// What names the drum rows: the kit a track plays (bank and program), found from the bank
// select, program change and patch events of its blocks, and the built-in names of the
// standard percussion keys.
#pragma once

#include <vector>

#include "interfaces/MPTypes.h"
#include "platform/afx/String.h"

// A bank select, program change or patch event of a block, as the kit search reads it.
struct ProgramItem {
  int time;
  DWORD kind;  // 8 patch, 256 control change (0 or 32), 512 program change
  BYTE d1, d2, d3;
  int channel;
  POSITION event;
};

// The program events of one block, in time order; a link block names the block it repeats.
struct ProgramEntry {
  POSITION sourceTrack = nullptr, sourceBlock = nullptr;
  std::vector<ProgramItem> items;
};

inline constexpr DWORD kPatchKind = 8, kControlKind = 256, kProgramKind = 512;
inline constexpr BYTE kNoProgram = 255;
// Any channel counts (a track on a fixed channel).
inline constexpr int kAnyChannel = 255;

// The event as a program item; false when it is not one.
bool ToProgramItem(const tagMPEVENT& e, int blockStart, POSITION handle, ProgramItem* out);
// Adds the item at its place in time order (after items of the same time).
void InsertProgramItem(std::vector<ProgramItem>& items, const ProgramItem& item);

// The kit of a block's items on a channel: bank MSB, LSB and program in data bytes 0-2, kind 8
// once a patch event decided it (which ends the search), else 0; program 255 when none.
tagMPEVENT KitFromItems(const std::vector<ProgramItem>& items, int channel, bool* patchMet);
BYTE KitProgram(const tagMPEVENT& kit);

// The standard name of a percussion key (27 to 87), else empty.
CString BuiltInDrumName(int note);
// The row's name when the database gave none: the standard one, else "Note No.%d".
CString FallbackDrumName(int note);
// The name of a key on an unknown kit: the standard one, else "No Drum Key : %d".
CString UnknownKitDrumName(int note);
