// The controllers a device ini file names: control changes by number ("CC"), RPN and NRPN
// parameters by MSB and LSB through group sections, each parameter with its range.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Types.h"

namespace entrybank {

struct ControllerDef {
  enum Type : BYTE { kControl = 0, kRpn = 1, kNrpn = 2 };
  std::string name;
  BYTE type = kControl;
  BYTE number = 0;   // controller number or parameter MSB
  BYTE lsb = 0;      // 255 for a single NRPN written with "*"
  short minimum = 0, maximum = 0, defaultValue = 0;
  BYTE useDataLsb = 0;
};

// Control changes 0..127, then RPN and NRPN parameters, MSB then LSB ascending.
void ReadControllerDefinitions(const std::string& iniPath, std::vector<ControllerDef>* out);
std::string ControllerName(const std::string& iniPath, BYTE number);
std::string RpnName(const std::string& iniPath, BYTE msb, BYTE lsb);
std::string NrpnName(const std::string& iniPath, BYTE msb, BYTE lsb);
// The first definition of the type whose name matches (blanks removed, case ignored).
bool FindController(const std::string& iniPath, BYTE type, const std::string& name, BYTE* number, BYTE* lsb);

}  // namespace entrybank
