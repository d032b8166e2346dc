/*
 * Reads controller names and ranges from a device ini file, as a whole list or one name at a time.
 * SetProfileFile has to run before the first lookup, since the Profile readers take no path and
 * work on the file selected there. A parameter is found in steps: the RPN or NRPN section maps an
 * MSB to a group section, the group maps an LSB to a name, and that name is itself the section
 * holding the range.
 */
#include "plugins/entrybank/data/ControllerDefs.h"

#include <algorithm>

#include "plugins/entrybank/data/Profile.h"
#include "plugins/entrybank/data/VoiceNameResolver.h"

namespace entrybank {
namespace {

short Short(int v) { return static_cast<short>(std::clamp(v, -32768, 32767)); }

// A missing range key leaves 0, and values too large for a short saturate, so 40000 becomes 32767.
void ReadRange(const std::string& section, ControllerDef* d) {
  d->minimum = Short(ProfileInt(section, "RangeMin", 0));
  d->maximum = Short(ProfileInt(section, "RangeMax", 0));
  d->defaultValue = Short(ProfileInt(section, "DefVal", 0));
  d->useDataLsb = ProfileInt(section, "UseDataLsb", -1) != -1 ? 1 : 0;
}

void ReadParameters(const char* section, BYTE type, std::vector<ControllerDef>* out) {
  const int first = ProfileInt(section, "FirstEntry", 0), last = ProfileInt(section, "LastEntry", 0);
  // Clamping keeps the number within 0 to 127: FirstEntry=-5 with LastEntry=200 scans exactly that
  // span. With both keys missing, entry 0 is still tried.
  for (int msb = std::max(first, 0); msb <= std::min(last, 127); ++msb) {
    const std::string group = ProfileString(section, std::to_string(msb));
    if (group.empty()) continue;
    // A leading '*' marks an NRPN without an LSB level: "*Cutoff" yields one definition named
    // Cutoff, whose 255 cannot collide with a real LSB from the loop below.
    if (type == ControllerDef::kNrpn && group[0] == '*') {
      ControllerDef d;
      d.name = group.substr(1);
      d.type = type;
      d.number = static_cast<BYTE>(msb);
      d.lsb = 255;
      ReadRange(d.name, &d);
      out->push_back(d);
      continue;
    }
    const int lo = ProfileInt(group, "FirstEntry", 0), hi = ProfileInt(group, "LastEntry", 0);
    for (int lsb = std::max(lo, 0); lsb <= std::min(hi, 127); ++lsb) {
      ControllerDef d;
      d.name = ProfileString(group, std::to_string(lsb));
      if (d.name.empty()) continue;
      d.type = type;
      d.number = static_cast<BYTE>(msb);
      d.lsb = static_cast<BYTE>(lsb);
      ReadRange(d.name, &d);
      out->push_back(d);
    }
  }
}

std::string ParameterName(const std::string& iniPath, const char* section, BYTE msb, BYTE lsb, bool star) {
  SetProfileFile(iniPath);
  const std::string group = ProfileString(section, std::to_string(msb));
  if (group.empty()) return {};
  if (star && group[0] == '*') return group.substr(1);
  return ProfileString(group, std::to_string(lsb));
}

}  // namespace

void ReadControllerDefinitions(const std::string& iniPath, std::vector<ControllerDef>* out) {
  SetProfileFile(iniPath);
  for (int n = 0; n < 128; ++n) {
    ControllerDef d;
    d.name = ProfileString("CC", std::to_string(n));
    if (d.name.empty()) continue;
    d.number = static_cast<BYTE>(n);
    out->push_back(d);
  }
  ReadParameters("RPN", ControllerDef::kRpn, out);
  ReadParameters("NRPN", ControllerDef::kNrpn, out);
}

std::string ControllerName(const std::string& iniPath, BYTE number) {
  SetProfileFile(iniPath);
  return ProfileString("CC", std::to_string(number));
}

std::string RpnName(const std::string& iniPath, BYTE msb, BYTE lsb) {
  return ParameterName(iniPath, "RPN", msb, lsb, false);
}

std::string NrpnName(const std::string& iniPath, BYTE msb, BYTE lsb) {
  return ParameterName(iniPath, "NRPN", msb, lsb, true);
}

// Rereads the whole file on each call. Without a match neither output is written, and for a
// control change *lsb keeps the caller's value.
bool FindController(const std::string& iniPath, BYTE type, const std::string& name, BYTE* number, BYTE* lsb) {
  std::vector<ControllerDef> defs;
  ReadControllerDefinitions(iniPath, &defs);
  for (const ControllerDef& d : defs) {
    if (d.type != type || !CVoiceNameResolver::SameName(d.name, name)) continue;
    *number = d.number;
    *lsb = type == ControllerDef::kControl ? *lsb : d.lsb;
    return true;
  }
  return false;
}

}  // namespace entrybank
