// Test module: a note palette component that logs the calls of the bar that holds it and can
// refuse its creation, its attach or its state interface. Registered by the tests under the
// palette key in their private registry; its log is reached through the module's export.
#pragma once

#include <string>
#include <vector>

#include "interfaces/NotePalette.h"

namespace zep::piano::test {

// {3D5E9A41-7C02-4B8E-A1F6-58C2D0E47B93}
inline constexpr CLSID kFakePaletteClass = {0x3D5E9A41, 0x7C02, 0x4B8E, {0xA1, 0xF6, 0x58, 0xC2, 0xD0, 0xE4, 0x7B, 0x93}};

struct FakePaletteLog {
  bool refuseCreation = false;  // the class object refuses to make one
  bool refuseAttach = false;    // Attach answers E_FAIL
  bool noState = false;         // the component lacks INotePaletteView
  std::vector<std::string> calls;
  int live = 0;                 // components alive
  NotePaletteState state;
};
using FakePaletteLogFn = FakePaletteLog* (*)();
inline constexpr char kFakePaletteLogSymbol[] = "ZepFakePaletteLog";

}  // namespace zep::piano::test
