// The classes of the test plug-in module and what each answers.
#pragma once

#include <cstddef>

#include "platform/win32/Types.h"

namespace zep::host::test {

inline constexpr unsigned kPartMode = 0x1;     // IMPClientMode
inline constexpr unsigned kPartPersist = 0x2;  // IPersistStream
inline constexpr unsigned kPartMixer = 0x4;    // IMPMixerClient and IMPMixerData
inline constexpr unsigned kPartAudio = 0x8;    // IMPAudioClient
inline constexpr unsigned kPartSinks = 0x10;   // advises both sinks on Connect
inline constexpr unsigned kPartPages = 0x20;   // names the test page (ISpecifyPropertyPages)
inline constexpr unsigned kPartDatabase = 0x40;  // IDatabaseManager

DEFINE_GUID(CLSID_TestMidiPlugin, 0x5E1F0001, 0x7A11, 0x4C0D, 0x9E, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x01);
DEFINE_GUID(CLSID_TestWindowPlugin, 0x5E1F0002, 0x7A11, 0x4C0D, 0x9E, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x02);
// Two more window plug-ins, for hosts that show several windows of a song at once.
DEFINE_GUID(CLSID_TestWindowPlugin2, 0x5E1F0003, 0x7A11, 0x4C0D, 0x9E, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x03);
DEFINE_GUID(CLSID_TestWindowPlugin3, 0x5E1F0004, 0x7A11, 0x4C0D, 0x9E, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x04);
DEFINE_GUID(CLSID_TestScoreData, 0x5E1F0005, 0x7A11, 0x4C0D, 0x9E, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x05);
DEFINE_GUID(CLSID_TestLookAhead, 0x5E1F0006, 0x7A11, 0x4C0D, 0x9E, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x06);
DEFINE_GUID(CLSID_TestAudioClient, 0x5E1F0007, 0x7A11, 0x4C0D, 0x9E, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x07);
DEFINE_GUID(CLSID_TestDatabase, 0x5E1F0008, 0x7A11, 0x4C0D, 0x9E, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x08);
DEFINE_GUID(CLSID_TestDatabase2, 0x5E1F0009, 0x7A11, 0x4C0D, 0x9E, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x09);
// The test database's drum keys: on the kit of program kTestDrumKit these keys have names and
// the module's 16 x 16 icon; every other key (and every key of other kits) answers
// DB_S_NOTFOUND with "No Drum Key : %d". Other requests are not answered (E_NOTIMPL).
inline constexpr BYTE kTestDrumKit = 25;
struct TestDrumKey {
  int note;
  const char* name;
};
inline constexpr TestDrumKey kTestDrumKeys[] = {{36, "Kit Kick"}, {38, "Kit Snare"}, {42, "Kit Hat"}};
// The test database's tone-generator models, listed in this order; a model with an extension has
// a detail set-up (its file and maximum kept in the module's control block). Two share a name.
struct TestToneGenerator {
  const char* name;
  const char* group;
  DWORD id[4];
  const char* extension;
};
inline constexpr TestToneGenerator kTestToneGenerators[] = {
    {"Test Piano Module", "Maker A", {0x7E570001, 1, 0, 0}, "tpm"},
    {"Test Strings", "", {0x7E570002, 0, 0, 0}, nullptr},
    {"Test Piano Module", "Maker B", {0x7E570003, 0, 0, 0}, nullptr},
};
// The controller definitions the database gives "Test Strings" (the other models have none), in
// its order: kind (0x100 control change, 4 RPN, 2 NRPN), number, name.
struct TestController {
  DWORD kind;
  BYTE number;
  const char* name;
};
inline constexpr TestController kTestStringsControllers[] = {
    {0x100, 7, "Main Volume"}, {0x4, 0, "Pitch Bend Sensitivity"}, {0x100, 11, "Expression"},
    {0x2, 1, "Vibrato Rate"}, {0x100, 74, "Brightness"},
};
// The property page the window plug-in names.
DEFINE_GUID(CLSID_TestPage, 0x5E1F0010, 0x7A11, 0x4C0D, 0x9E, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x10);
// The two interchangeable audio mixer classes.
DEFINE_GUID(CLSID_TestMixerA, 0x3583F982, 0xEBB0, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5);
DEFINE_GUID(CLSID_TestMixerB, 0x703CC901, 0xE8C9, 0x11D5, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);

struct Flavour {
  const CLSID* clsid;
  const char* name;
  unsigned parts;
};

inline const Flavour kFlavours[] = {
    {&CLSID_TestMidiPlugin, "midi", kPartMode | kPartPersist | kPartSinks},
    {&CLSID_TestWindowPlugin, "window", kPartSinks | kPartPages},
    {&CLSID_TestWindowPlugin2, "window2", kPartSinks | kPartPages},
    {&CLSID_TestWindowPlugin3, "window3", kPartSinks | kPartPages},
    {&CLSID_TestScoreData, "score", 0},
    {&CLSID_TestLookAhead, "lookahead", kPartMode},
    {&CLSID_TestAudioClient, "audio", kPartAudio},
    {&CLSID_TestMixerA, "mixerA", kPartMixer | kPartPersist},
    {&CLSID_TestMixerB, "mixerB", kPartMixer | kPartPersist},
    {&CLSID_TestDatabase, "database", kPartDatabase},
    {&CLSID_TestDatabase2, "database2", kPartDatabase},
};
inline constexpr size_t kFlavourCount = sizeof kFlavours / sizeof kFlavours[0];

}  // namespace zep::host::test
