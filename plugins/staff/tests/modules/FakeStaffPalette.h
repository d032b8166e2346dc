// The fake staff palettes' classes and what they saw (the module's FakeStaffPaletteCalls).
#pragma once

#include <string>

#include "interfaces/StaffPalette.h"
#include "platform/win32/Types.h"

inline constexpr CLSID kFakeControlOnlyPalette = {0x5A1E0201, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01}};
inline constexpr CLSID kFakePaletteWithoutTuplets = {0x5A1E0202, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x02}};

struct FakeStaffPaletteLog {
  std::string calls;  // "Attach;Detach;..." in order
  int live = 0;
  StaffNoteSetting note;  // what the palette with the note interface answers as its choice
  int page = -1;          // the page it answers it shows when not -1, else the one last set
};
using FakeStaffPaletteCallsFn = FakeStaffPaletteLog* (*)();
inline constexpr char kFakeStaffPaletteCallsSymbol[] = "FakeStaffPaletteCalls";
