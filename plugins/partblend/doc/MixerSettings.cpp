/*
 * Carries the mixer's options between the ini file's decimal numbers, the typed fields of
 * CMixerOptions and the plain ints of MIXSETTINGS. Load and Save spell out the same key names
 * separately, so a renamed key has to change in both. The automation and click monitor switches
 * have no place in MIXSETTINGS; Set leaves them as they are. The port name and set index are
 * written by Save along with the options but read back by two free functions.
 */
#include "plugins/partblend/doc/MixerSettings.h"

#include <cstdio>

#include "platform/win32/Profile.h"

namespace {

constexpr char kOptions[] = "UserSysSet", kPort[] = "PortSetup";

DWORD ReadWord(LPCSTR key, DWORD defaultValue, LPCSTR file) {
  return GetPrivateProfileInt(kOptions, key, static_cast<INT>(defaultValue), file);
}

BOOL WriteNumber(LPCSTR section, LPCSTR key, long long value, LPCSTR file) {
  char text[32];
  // The longest long long takes 20 characters with its sign, so 32 bytes hold it.
  std::snprintf(text, sizeof text, "%lld", value);
  return WritePrivateProfileString(section, key, text, file);
}

}  // namespace

void CMixerOptions::Load(LPCSTR file) {
  rcvZvSysOn = ReadWord("RcvZVSysOn", 1, file);
  rcvGmSysOn = ReadWord("RcvGMSysOn", 1, file);
  prmInsDiff = ReadWord("PrmInsDiff", 1, file);
  // The cast keeps the low eight bits: 256 in the file loads as 0.
  prmInsDiffType = static_cast<BYTE>(ReadWord("PrmInsDiffType", 0, file));
  prmInsEvntIntvl = ReadWord("PrmInsEvntIntvl", 10, file);
  knob = static_cast<BYTE>(ReadWord("Knob", 0, file));
  transmitIntvl = ReadWord("TransmitIntvl", 10, file);
  automationRead = ReadWord("AutomationRead", 1, file);
  automationWrite = ReadWord("AutomationWrite", 0, file);
  clickMonitor = ReadWord("ClickMonitor", 1, file);
  wndSizeMode = static_cast<BYTE>(ReadWord("WndSizeMode", 0, file));
}

BOOL CMixerOptions::Save(LPCSTR file, LPCSTR portName, int setIndex) const {
  BOOL ok = WritePrivateProfileString(kPort, "OutPort", portName, file);
  // With &= a failed write does not stop the later ones; ok only remembers that one failed.
  ok &= WriteNumber(kPort, "SendSet", setIndex, file);
  // Signed as the options are read back.
  const struct {
    LPCSTR key;
    // A DWORD of 0xFFFFFFFF goes out as -1, not as 4294967295.
    long long value;
  } values[] = {{"RcvZVSysOn", static_cast<int>(rcvZvSysOn)},
                {"RcvGMSysOn", static_cast<int>(rcvGmSysOn)},
                {"PrmInsDiff", static_cast<int>(prmInsDiff)},
                {"PrmInsDiffType", prmInsDiffType},
                {"PrmInsEvntIntvl", static_cast<int>(prmInsEvntIntvl)},
                {"Knob", knob},
                {"TransmitIntvl", static_cast<int>(transmitIntvl)},
                {"AutomationRead", static_cast<int>(automationRead)},
                {"AutomationWrite", static_cast<int>(automationWrite)},
                {"ClickMonitor", static_cast<int>(clickMonitor)},
                {"WndSizeMode", wndSizeMode}};
  for (const auto& v : values) ok &= WriteNumber(kOptions, v.key, v.value, file);
  return ok;
}

MIXSETTINGS CMixerOptions::Get() const {
  return {static_cast<int>(rcvZvSysOn), static_cast<int>(rcvGmSysOn), static_cast<int>(prmInsDiff),
          prmInsDiffType,           static_cast<int>(prmInsEvntIntvl), knob,
          static_cast<int>(transmitIntvl), wndSizeMode};
}

void CMixerOptions::Set(const MIXSETTINGS& s) {
  rcvZvSysOn = static_cast<DWORD>(s.zvSystemOn);
  rcvGmSysOn = static_cast<DWORD>(s.gmSystemOn);
  prmInsDiff = static_cast<DWORD>(s.insertDifferences);
  prmInsDiffType = static_cast<BYTE>(s.differenceType);
  prmInsEvntIntvl = static_cast<DWORD>(s.eventInterval);
  knob = static_cast<BYTE>(s.knobOperation);
  transmitIntvl = static_cast<DWORD>(s.transmitInterval);
  wndSizeMode = static_cast<BYTE>(s.windowSizeMode);
}

CString ReadOutPort(LPCSTR file) {
  char name[128];
  // A stored name longer than 127 characters comes back cut.
  GetPrivateProfileString(kPort, "OutPort", "NOT_FOUND", name, sizeof name, file);
  return name;
}

int ReadSendSet(LPCSTR file) { return static_cast<int>(GetPrivateProfileInt(kPort, "SendSet", 0, file)); }
