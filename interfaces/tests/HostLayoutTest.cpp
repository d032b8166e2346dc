// Layout of the host records on this target, and the GUID keys as the protocol spells them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "interfaces/Database.h"
#include "interfaces/MPAttach.h"
#include "interfaces/MPClient.h"
#include "interfaces/MPGuids.h"
#include "interfaces/PlugScan.h"
#include "interfaces/Sections.h"

namespace {

// Expected offsets are written in terms of P, which is 4 or 8. In the formulas below, (n + 7) / 8
// * 8 rounds n up to a multiple of 8, and (n + P - 1) / P * P rounds it up to a multiple of the
// pointer size. TRACK.name, for example, is (28 + 4 + 3) / 4 * 4 = 32 with 4-byte pointers and (28
// + 8 + 7) / 8 * 8 = 40 with 8-byte ones.
constexpr size_t P = sizeof(void*);

// Records without pointers keep their 32-bit Windows layout exactly.
static_assert(sizeof(EventRange) == 32);
// Fixed numbers without P, since the record has no pointer to widen it. With value at 28 and the
// size at 32, a field added anywhere breaks one of these checks.
static_assert(offsetof(EventRange, format) == 16);
static_assert(offsetof(EventRange, value) == 28);

// The offsets that follow from pointer-sized fields, checked at compile time as well.
static_assert(offsetof(_MPTRACKINFO, port) == 8 + P);
static_assert(offsetof(_MPTRACKINFO, index) == 24 + P);
// The fields before start end at 12 + P, which is 16 or 20. Rounding up to 8 leaves 16 as it is
// and moves 20 to 24, so four bytes of padding appear with 8-byte pointers only.
static_assert(offsetof(_MPBLOCKINFO, start) == (12 + P + 7) / 8 * 8);
// Here 16 + 2 * P is 24 or 32, already a multiple of 8, so time follows the fields before it
// without padding.
static_assert(offsetof(tagMPEVENT, time) == (16 + 2 * P + 7) / 8 * 8);
static_assert(offsetof(tagMPEVENT, region) == (16 + 2 * P + 7) / 8 * 8 + 16 + 2 * P);
// From 48 on the record holds two object ids of three pointers each, first and second, hence the 6
// * P in its size: 72 bytes or 96.
static_assert(offsetof(tagMPNOTIFY, code) == 36 && offsetof(tagMPNOTIFY, first) == 48);
static_assert(sizeof(tagMPNOTIFY) == 48 + 6 * P);
// A closed instance's position: its low half at 40 for every sink, the high half next to it,
// so that the pair is one aligned 64-bit word.
static_assert(offsetof(tagMPNOTIFY, value) == 40 && offsetof(tagMPNOTIFY, level) == 44);
// Offset 40 is a multiple of 8, but the pair is an aligned word only if the record itself starts
// on an 8-byte boundary. With 4-byte pointers the alignment of a pointer alone would not ensure
// that.
static_assert(alignof(tagMPNOTIFY) >= 8);

// One row of the table: the name is printed when a check fails, actual is what the compiler laid
// out, expected is what the field order gives for this pointer size.
struct FieldCase {
  const char* name;
  size_t actual;
  size_t expected;
};

// Pointer-sized fields keep their place in the field order; the fields after them follow.
TEST(HostLayout, FieldOffsetsFollowFromPointerSizedFields) {
  // Some rows take two roundings. BLOCK.linkTrack starts from BLOCK.start (16 or 24), adds 20 and
  // rounds to the pointer size: 36 stays 36 with 4-byte pointers, while 44 becomes 48 with 8-byte
  // ones. Rows of the form P == 4 ? a : b spell out both results instead.
  const FieldCase cases[] = {
      {"MPOBJECTID size", sizeof(MPOBJECTID), 3 * P},
      {"MPOBJECTID.event", offsetof(MPOBJECTID, event), 2 * P},
      {"TRACK.attach", offsetof(_MPTRACKINFO, attach), 8},
      {"TRACK.port", offsetof(_MPTRACKINFO, port), 8 + P},
      {"TRACK.channel", offsetof(_MPTRACKINFO, channel), 12 + P},
      {"TRACK.transpose", offsetof(_MPTRACKINFO, transpose), 20 + P},
      {"TRACK.index", offsetof(_MPTRACKINFO, index), 24 + P},
      {"TRACK.name", offsetof(_MPTRACKINFO, name), (28 + P + P - 1) / P * P},
      {"TRACK size", sizeof(_MPTRACKINFO), (28 + P + P - 1) / P * P + P},
      {"BLOCK.attach", offsetof(_MPBLOCKINFO, attach), 8},
      {"BLOCK.reserved", offsetof(_MPBLOCKINFO, reserved), 8 + P},
      {"BLOCK.start", offsetof(_MPBLOCKINFO, start), (12 + P + 7) / 8 * 8},
      {"BLOCK.end", offsetof(_MPBLOCKINFO, end), (12 + P + 7) / 8 * 8 + 8},
      {"BLOCK.format", offsetof(_MPBLOCKINFO, format), (12 + P + 7) / 8 * 8 + 16},
      {"BLOCK.linkTrack", offsetof(_MPBLOCKINFO, linkTrack), ((12 + P + 7) / 8 * 8 + 20 + P - 1) / P * P},
      {"EVENT.attach", offsetof(tagMPEVENT, attach), 8},
      {"EVENT.port", offsetof(tagMPEVENT, port), 8 + P},
      {"EVENT.channel", offsetof(tagMPEVENT, channel), 12 + P},
      {"EVENT.track", offsetof(tagMPEVENT, track), 16 + P},
      {"EVENT.time", offsetof(tagMPEVENT, time), (16 + 2 * P + 7) / 8 * 8},
      {"EVENT.format", offsetof(tagMPEVENT, format), (16 + 2 * P + 7) / 8 * 8 + 8},
      {"EVENT.length", offsetof(tagMPEVENT, length), (16 + 2 * P + 7) / 8 * 8 + 16},
      {"EVENT.bytes", offsetof(tagMPEVENT, bytes), (16 + 2 * P + 7) / 8 * 8 + 16 + P},
      {"EVENT.region", offsetof(tagMPEVENT, region), (16 + 2 * P + 7) / 8 * 8 + 16 + 2 * P},
      {"EVENT size", sizeof(tagMPEVENT), (16 + 2 * P + 7) / 8 * 8 + 32 + 2 * P},
      {"NOTIFY.time", offsetof(tagMPNOTIFY, time), 16},
      {"NOTIFY.format", offsetof(tagMPNOTIFY, format), 32},
      {"NOTIFY.code", offsetof(tagMPNOTIFY, code), 36},
      {"NOTIFY.value", offsetof(tagMPNOTIFY, value), 40},
      {"NOTIFY.level", offsetof(tagMPNOTIFY, level), 44},
      {"NOTIFY.first", offsetof(tagMPNOTIFY, first), 48},
      {"NOTIFY.second", offsetof(tagMPNOTIFY, second), 48 + 3 * P},
      {"NOTIFY size", sizeof(tagMPNOTIFY), 48 + 6 * P},
      {"PORTINFO.owner", offsetof(MPPORTINFO, owner), 4},
      {"PORTINFO.name", offsetof(MPPORTINFO, name), (20 + P - 1) / P * P},
      {"PORTLIST.entries", offsetof(MPPORTLIST, entries), P},
      {"MIXERHOST size", MPDATA_MIXERHOST_SIZE, 48},
      {"WINDOW.operation", offsetof(MPWINDOWREC, operation), P},
      {"WINDOW.rect", offsetof(MPWINDOWREC, rect), 3 * P},
      {"WINDOW size", MPDATA_WINDOW_SIZE, 4 * P},
      {"UNDOSTEP size", MPDATA_UNDOSTEP_SIZE, 2 * P},
      {"REMOTESETUP size", MPDATA_REMOTESETUP_SIZE, 8 + P},
      {"KEYMESSAGE.lParam", offsetof(MPKEYMESSAGEREC, lParam), 3 * P},
      {"KEYMESSAGE size", MPDATA_KEYMESSAGE_SIZE, P == 4 ? 28 : 48},
      {"NOTIFY value size", MPDATA_NOTIFY_SIZE, 48 + 6 * P},
      {"AUDIOPORTS size", MPDATA_AUDIOPORTS_SIZE, 2 * P},
      {"PORTSUMMARY.count", offsetof(MPAUDIOPORTSUMMARY, count), 2 * P + 4},
      {"PORTSUMMARY size", sizeof(MPAUDIOPORTSUMMARY), P == 4 ? 16 : 24},
      {"EFFECTINFO.name", offsetof(MPEFFECTINFO, name), 16},
      {"EFFECTINFO size", sizeof(MPEFFECTINFO), P == 4 ? 24 : 32},
      {"PORTBLOCK.ports", offsetof(MPAUDIOPORTBLOCK, ports), 2 * P + 16},
      {"PORTBLOCK size", sizeof(MPAUDIOPORTBLOCK), 3 * P + 16},
      {"PLUGINFO.name", offsetof(tagAUDIOPLUGINFO, name), P},
      {"PLUGINFO.clsid", offsetof(tagAUDIOPLUGINFO, clsid), 2 * P},
      {"PLUGINFO.vst.folder", offsetof(tagAUDIOPLUGINFO, vst.folder), 3 * P},
      {"PLUGINFO.vst.uniqueId", offsetof(tagAUDIOPLUGINFO, vst.uniqueId), 3 * P + 4},
      {"PLUGINFO.flags", offsetof(tagAUDIOPLUGINFO, flags), 2 * P + (P == 4 ? 16 : 24)},
  };
  // EXPECT_EQ does not end the test, so one run names every field that moved, where a
  // static_assert would stop the build.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
  // Plain numbers check the formulas themselves, which could be wrong in the same way as a changed
  // record. The sizes of _MPBLOCKINFO and tagAUDIOPLUGINFO are compared here and have no row in
  // the table above.
  if (P == 4) {
    // The 32-bit Windows sizes.
    EXPECT_EQ(sizeof(MPOBJECTID), 12u);
    EXPECT_EQ(sizeof(_MPTRACKINFO), 36u);
    EXPECT_EQ(sizeof(_MPBLOCKINFO), 48u);
    EXPECT_EQ(sizeof(tagMPEVENT), 64u);
    EXPECT_EQ(sizeof(tagMPNOTIFY), 72u);
    EXPECT_EQ(sizeof(tagAUDIOPLUGINFO), 28u);
  }
}

// Writes the GUID in registry form with upper-case hex digits. The texts it is compared with must
// be upper case too, because the comparison is by character.
std::string Text(const GUID& g) {
  // The text takes 38 characters: 32 digits, 4 hyphens and 2 braces. With the closing null that is
  // 39 bytes, so 40 holds it whole.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

TEST(HostLayout, GuidKeysMatchTheirRegistryText) {
  // The id member is a reference, so each row names the constant the interfaces declare and needs
  // no copy of it.
  const struct { const GUID& id; const char* text; } cases[] = {
      {MPNOTIFY_EDIT, "{9DD48DE0-9F3F-4E80-BCB5-4482A5B5240A}"},
      {MPNOTIFY_UNDO, "{9DD48DEC-9F3F-4E80-BCB5-4482A5B5240A}"},
      {MPNOTIFY_SELECT, "{9DD48DEE-9F3F-4E80-BCB5-4482A5B5240A}"},
      {MPNOTIFY_MIXER, "{C57F1421-0391-11D7-92D6-00B0D0D2CEA4}"},
      {MPNOTIFY_BLOCK_EXTENT, "{D9AB8261-755A-11D5-BB24-00B0D0D2CEA4}"},
      {MPDATA_TEMPO, "{9DD48DD0-9F3F-4E80-BCB5-4482A5B5240A}"},
      {MPDATA_REMOTEVALUE, "{974AA6F3-A2A0-4CCD-B834-DCC13D13F975}"},
      {IID_IMPClient, "{0958ECA1-6709-4267-9696-33D56FEC4F6A}"},
      {IID_IMPNotifySink, "{0958ECAB-6709-4267-9696-33D56FEC4F6A}"},
      {IID_IMPInfoAttachment, "{CAF828E2-59A3-11D5-A569-00B0D02DD148}"},
      {IID_IMPScoreAttachment, "{0D8DC821-59A1-11D5-A569-00B0D02DD148}"},
      {IID_IDatabaseManager, "{1EB48FE0-884F-48E2-AFCD-E69A83399B91}"},
      {IID_IPlugScan, "{F0ECDB80-9F21-11D6-9D99-00E0180A3FD0}"},
      {CLSID_PlugScan, "{0C369220-9F3E-11D6-9D99-00E0180A3FD0}"},
      {MIXERHOST_SETVALUE, "{F56AF7CD-DBB5-11D6-9D99-00E0180A3FD0}"},
      {MIXERHOST_SETPORTDEVICE, "{F56AF7D0-DBB5-11D6-9D99-00E0180A3FD0}"},
      {IID_ISectionSite, "{568C1F11-293A-4755-A923-2AC92A241378}"},
      {IID_IControlSection, "{C4AA9E9C-7894-4500-820E-07BA204B9959}"},
      {IID_IControlSection2, "{09A3C537-7FD7-4539-A82B-446D8463B804}"},
      {IID_ICondTrackSection, "{2A5B2880-8E1D-11D4-9160-00E0294F878E}"},
      {IID_ICondTrackSection2, "{EB5FE6D1-1139-44FF-B72B-1C9FEFBC43EC}"},
  };
  // Comparing texts rather than GUIDs lets a failure print both keys in readable form.
  for (const auto& c : cases) EXPECT_EQ(Text(c.id), c.text);
  // The table checks the constants alone. This line ties the interface type to its constant, so
  // that asking by type and asking by id mean the same interface.
  EXPECT_TRUE(zep::uuidof<IMPEventList>() == IID_IMPEventList);
}

TEST(HostLayout, ResultCodesKeepTheirBits) {
  // An HRESULT is signed, and this one has its top bit set, so it is cast to unsigned before being
  // compared with the hex number.
  EXPECT_EQ(static_cast<uint32_t>(MP_E_CONDUCTOR), 0x80041208u);
  // FAILED and SUCCEEDED look at the sign alone: these two lines hold the codes to their side of
  // zero, not to a value.
  EXPECT_TRUE(FAILED(MP_E_POSITION));
  EXPECT_TRUE(SUCCEEDED(MP_S_NOCOMMIT));
  EXPECT_EQ(WM_DOC_NOTIFY, 0x0400u + 105);
}

}  // namespace
