/*
 * Reads each device's controller, NRPN, RPN and voice defaults from a profile file and answers
 * lookups by knob, controller or channel. CDeviceDefaultsList::Load takes the device names from
 * the CM_DEF section, and CDeviceDefaults::Read fills one device from the sections named after it
 * with a suffix. Lookups pick a device by number: 1 and 2 are the first two loaded, and other
 * numbers mean no device, which has built-in defaults.
 */
#include "plugins/partblend/doc/DeviceDefaults.h"

#include <cstdio>

#include "plugins/partblend/doc/ParamSets.h"
#include "platform/win32/Profile.h"
#include "plugins/partblend/doc/IniKeys.h"

namespace {

// The value of key `index` of the section; FALSE when the key is missing or empty.
BOOL ReadLine(const CString& section, int index, LPCSTR file, char (&line)[128]) {
  char key[16];
  std::snprintf(key, sizeof key, "%d", index);
  return GetPrivateProfileString(section, key, "", line, sizeof line, file) > 0;
}

int LineCount(const CString& section, LPCSTR file) {
  const int n = static_cast<int>(GetPrivateProfileInt(section, "size", 0, file));
  return n > 0 ? n : 0;
}

// Lines of three numbers, each 255 when left out. With `present`, line k stays at position k
// (a voice belongs to channel k) and present[k] says whether the file gave it.
void ReadTriples(const CString& section, LPCSTR file, std::vector<MIXDEFENTRY>& out, std::vector<bool>* present) {
  for (int k : NumberedKeys(section, LineCount(section, file), file)) {
    char line[128];
    if (!ReadLine(section, k, file, line)) continue;
    int a = 255, b = 255, c = 255;
    // One number is enough: "7,100" gives 7, 100 and 255. A line without a leading number is
    // skipped.
    if (std::sscanf(line, "%d,%d,%d", &a, &b, &c) < 1) continue;
    const MIXDEFENTRY entry{static_cast<BYTE>(a), static_cast<BYTE>(b), static_cast<BYTE>(c)};
    if (!present) {
      out.push_back(entry);
      continue;
    }
    const size_t at = static_cast<size_t>(k);
    if (at >= 16) continue;
    // Grows but never shrinks, so lines may come in any order. If key 5 is read first, both
    // vectors get six places and 0 to 4 stay marked as not present.
    if (out.size() <= at) {
      out.resize(at + 1);
      present->resize(at + 1);
    }
    out[at] = entry;
    (*present)[at] = true;
  }
}

}  // namespace

void CDeviceDefaults::Read(LPCSTR name, LPCSTR file) {
  const CString base = name;
  const CString cc = base + "_CC";
  for (int k : NumberedKeys(cc, LineCount(cc, file), file)) {
    char line[128];
    int controller = -1, value = 0;
    // Unlike the triples, a controller line needs both of its numbers.
    if (!ReadLine(cc, k, file, line) || std::sscanf(line, "%d,%d", &controller, &value) != 2) continue;
    if (controller < 0 || controller > 127) continue;
    m_controllers[controller] = static_cast<BYTE>(value);
  }
  ReadTriples(base + "_NRPN", file, m_nrpn, nullptr);
  ReadTriples(base + "_RPN", file, m_rpn, nullptr);
  ReadTriples(base + "_PC", file, m_voices, &m_voicePresent);
  m_masterVolume = static_cast<BYTE>(GetPrivateProfileInt(base + "_MSTR", "vol", 0, file));
}

void CDeviceDefaultsList::Load(LPCSTR file) {
  for (int i : NumberedKeys("CM_DEF", LineCount("CM_DEF", file), file)) {
    char name[128];
    char key[16];
    std::snprintf(key, sizeof key, "%d", i);
    GetPrivateProfileString("CM_DEF", key, "", name, sizeof name, file);
    CDeviceDefaults device;
    device.Read(name, file);
    m_devices.push_back(std::move(device));
  }
}

const CDeviceDefaults* CDeviceDefaultsList::Device(int which) const {
  // Null for a number other than 1 or 2, and also when the file named fewer devices.
  if (which != 1 && which != 2) return nullptr;
  const size_t index = static_cast<size_t>(which - 1);
  return index < m_devices.size() ? &m_devices[index] : nullptr;
}

int CDeviceDefaultsList::LookupKnobDefault(const MIXKNOBDEF& knob, int which, BYTE* value) const {
  // The result is dropped: when nothing is found, *value keeps what the caller put there.
  FindKnobDefault(knob, which, value);
  return 1;
}

BOOL CDeviceDefaultsList::FindKnobDefault(const MIXKNOBDEF& knob, int which, BYTE* value) const {
  const CDeviceDefaults* d = Device(which);
  if (!d) {
    // With no device every knob's default is 0, as a controller's is.
    if (which != 1 && which != 2) {
      *value = 0;
      return TRUE;
    }
    return FALSE;
  }
  if (knob.kind == 0) {
    *value = d->m_controllers[knob.first & 0x7F];
    return TRUE;
  }
  if (knob.kind != 1 && knob.kind != 2) return FALSE;
  // The first match in reading order wins, and a second number of 255 matches any knob with the
  // same first number.
  for (const MIXDEFENTRY& e : knob.kind == 1 ? d->m_nrpn : d->m_rpn)
    if (e.first == knob.first && (e.second == 255 || e.second == knob.second)) {
      *value = e.value;
      return TRUE;
    }
  return FALSE;
}

BYTE CDeviceDefaultsList::GetControllerDefault(int controller, int which) const {
  if (const CDeviceDefaults* d = Device(which)) return d->m_controllers[controller & 0x7F];
  // Controller 10 is MIDI pan, whose centre is 64. This also answers for device 1 or 2 when it is
  // not loaded.
  return controller == 10 ? 64 : 0;
}

BOOL CDeviceDefaultsList::GetVoiceDefault(int channel, int which, MIXDEFENTRY* voice) const {
  if (which != 1 && which != 2) {
    *voice = MIXDEFENTRY{0, 0, 0};
    return TRUE;
  }
  const CDeviceDefaults* d = Device(which);
  // The size test must come before the present flag is indexed; a gap between voices counts as no
  // default.
  if (!d || channel < 0 || static_cast<size_t>(channel) >= d->m_voices.size() ||
      !d->m_voicePresent[static_cast<size_t>(channel)])
    return FALSE;
  *voice = d->m_voices[static_cast<size_t>(channel)];
  return TRUE;
}
