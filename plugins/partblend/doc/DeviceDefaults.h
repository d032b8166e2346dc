// The tone generators' default values from the shipped defaults file: definition 0 is what a
// ZV System On resets a port to, definition 1 what a GM System On does; further definitions are
// kept and serve nothing.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "platform/win32/Types.h"

struct MIXKNOBDEF;

struct MIXDEFENTRY {
  BYTE first;   // parameter MSB or bank MSB
  BYTE second;  // parameter LSB (255: any) or bank LSB
  BYTE value;   // default value or program
};

class CDeviceDefaults {
 public:
  BYTE m_controllers[128] = {};
  std::vector<MIXDEFENTRY> m_nrpn;
  std::vector<MIXDEFENTRY> m_rpn;
  // Line k is channel k's voice (channels 0-15); m_voicePresent[k] when the file gave it.
  std::vector<MIXDEFENTRY> m_voices;
  std::vector<bool> m_voicePresent;
  BYTE m_masterVolume = 0;

  // The sections of the definition named `name`. Lines that name a controller outside 0-127,
  // keys missing inside the "size" range and lines without a number are left out.
  void Read(LPCSTR name, LPCSTR file);
};

class CDeviceDefaultsList {
 public:
  // Appends every definition of the file's "CM_DEF" section, in order.
  void Load(LPCSTR file);
  int GetCount() const { return static_cast<int>(m_devices.size()); }
  // which 1: definition 0, 2: definition 1; null for anything else and a missing definition.
  const CDeviceDefaults* Device(int which) const;

  // The knob's default (written only when the device has one; with no device 0). Always 1.
  int LookupKnobDefault(const MIXKNOBDEF& knob, int which, BYTE* value) const;
  // The same, TRUE when a value was written.
  BOOL FindKnobDefault(const MIXKNOBDEF& knob, int which, BYTE* value) const;
  // With no device: 64 for controller 10, else 0.
  BYTE GetControllerDefault(int controller, int which) const;
  // FALSE, nothing written, when the device's voice list has no line for the channel; with
  // no device (0, 0, 0).
  BOOL GetVoiceDefault(int channel, int which, MIXDEFENTRY* voice) const;

 private:
  std::vector<CDeviceDefaults> m_devices;
};
