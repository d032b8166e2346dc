// The soft-synth rack as the song reads and drives it through the mixer's IMPMixerData: the keys
// and their records. Strings are CoTaskMemAlloc'd wide strings the receiver frees; a record's
// size is its size here (pointers are pointer-sized).
#pragma once
#include "platform/com/Com.h"

DEFINE_GUID(MIXERDATA_SYNTHINFO, 0xF56AF7C1, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
DEFINE_GUID(MIXERDATA_SYNTHLIST, 0xF56AF7C2, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
DEFINE_GUID(MIXERDATA_PROGRAMNAME, 0xF56AF7C3, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
DEFINE_GUID(MIXERDATA_PROGRAMLIST, 0xF56AF7C4, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
// Read: the current program (4 bytes). Written (size 0): the program becomes b.
DEFINE_GUID(MIXERDATA_PROGRAM, 0xF56AF7C5, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
// Written: {values, mask}; mask bit 0 switches the instrument by values bit 0, mask bit 1 opens
// (values bit 1) or closes its editor.
DEFINE_GUID(MIXERDATA_SYNTHSTATE, 0xF56AF7C6, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
// Written: program b takes the name in (a wide string; the size is a pointer's).
DEFINE_GUID(MIXERDATA_SETPROGRAMNAME, 0xF56AF7C7, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
// Written (size 0): the rack entry goes.
DEFINE_GUID(MIXERDATA_REMOVESYNTH, 0xF56AF7C9, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
// Written: {0, plug-in id}: the entry's instrument is replaced; another first word does nothing.
DEFINE_GUID(MIXERDATA_REPLACESYNTH, 0xF56AF7CA, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
// Read (4 bytes): nonzero while the mixer holds changes the song has not saved (an insert effect
// chosen or removed, a pair, the rack, the channel count). Written (4 bytes): 0 lets them go, as
// the song does when it is saved, opened or left without saving.
DEFINE_GUID(MIXERDATA_MODIFIED, 0xF56AF7D1, 0xDBB5, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);

// Flags: bit 0 the instrument is on, bit 1 its further value is nonzero.
struct MixerSynthInfo {
  DWORD id;
  DWORD reserved;
  DWORD plugin;
  WCHAR* name;
  DWORD flags;
};
struct MixerSynthList {
  DWORD count;
  MixerSynthInfo* entries;  // null when count is 0
};
struct MixerProgramName {
  DWORD index;
  WCHAR* name;
};
struct MixerProgramList {
  DWORD count;
  MixerProgramName* entries;  // one block
};
