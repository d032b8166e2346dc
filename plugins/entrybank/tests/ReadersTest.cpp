// The device ini's controller definitions and the Patch.ini voice lists over authored files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "plugins/entrybank/data/ControllerDefs.h"
#include "plugins/entrybank/data/PatchList.h"
#include "plugins/entrybank/data/Profile.h"
#include "plugins/entrybank/tests/TestData.h"

namespace entrybank::test {
namespace {

TEST(ControllerDefinitions, ListInOrderWithRanges) {
  std::vector<ControllerDef> defs;
  ReadControllerDefinitions(Data("mode0/tg.ini"), &defs);
  const struct {
    const char* name;
    BYTE type, number, lsb;
    short min, max, def;
    BYTE useDataLsb;
  } expected[] = {
      {"Modulation Wheel", 0, 1, 0, 0, 0, 0, 0},
      {"Main Volume", 0, 7, 0, 0, 0, 0, 0},  // key 11 is empty: not listed
      {"Brightness", 0, 74, 0, 0, 0, 0, 0},
      {"Pitch Bend Sensitivity", 1, 0, 0, 0, 24, 2, 0},
      {"Fine Tuning", 1, 0, 1, -8192, 8191, 0, 1},
      {"Coarse Tuning", 1, 0, 2, 0, 0, 0, 0},
      {"Star Grouped", 1, 1, 0, 0, 0, 0, 0},  // a star in the RPN section names a group
      {"Vibrato Rate", 2, 1, 255, -64, 63, 0, 0},
      // NRPN group 3 runs from 5 down to 2: nothing
  };
  ASSERT_EQ(defs.size(), std::size(expected));
  for (size_t i = 0; i < defs.size(); ++i) {
    const auto& e = expected[i];
    const ControllerDef& d = defs[i];
    EXPECT_EQ(d.name, e.name);
    EXPECT_EQ(d.type, e.type) << e.name;
    EXPECT_EQ(d.number, e.number) << e.name;
    EXPECT_EQ(d.lsb, e.lsb) << e.name;
    EXPECT_EQ(d.minimum, e.min) << e.name;
    EXPECT_EQ(d.maximum, e.max) << e.name;
    EXPECT_EQ(d.defaultValue, e.def) << e.name;
    EXPECT_EQ(d.useDataLsb, e.useDataLsb) << e.name;
  }
}

TEST(ControllerDefinitions, NamesAndTheWayBack) {
  const std::string ini = Data("mode0/tg.ini");
  EXPECT_EQ(ControllerName(ini, 7), "Main Volume");
  EXPECT_EQ(ControllerName(ini, 11), "");
  EXPECT_EQ(RpnName(ini, 0, 1), "Fine Tuning");
  EXPECT_EQ(NrpnName(ini, 1, 77), "Vibrato Rate");  // a star: whatever the LSB
  EXPECT_EQ(NrpnName(ini, 2, 0), "");
  const struct {
    BYTE type;
    const char* name;
    bool found;
    BYTE number, lsb;
  } cases[] = {
      {0, "main volume", true, 7, 0},
      {0, "MAINVOLUME", true, 7, 0},
      {1, "finetuning", true, 0, 1},
      {2, "Vibrato  Rate", true, 1, 255},
      {0, "Fine Tuning", false, 0, 0},  // an RPN, not a control change
  };
  for (const auto& c : cases) {
    BYTE number = 0, lsb = 0;
    EXPECT_EQ(FindController(ini, c.type, c.name, &number, &lsb), c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(number, c.number) << c.name;
    EXPECT_EQ(lsb, c.lsb) << c.name;
  }
  std::vector<ControllerDef> none;
  ReadControllerDefinitions(Data("missing/tg.ini"), &none);
  EXPECT_TRUE(none.empty());
}

TEST(PatchList, VoicesThroughTheKeyOrder) {
  const struct {
    const char* file;
    BYTE msb, lsb, program;
    const char* name;
  } cases[] = {
      {"mode0/Patch.ini", 65, 0, 3, "Stage Piano"},
      {"mode0/Patch.ini", 65, 0, 0, "Bright Piano,4"},   // the icon text stays for the caller
      {"mode0/Patch.ini", 65, 0, 7, "Bright Piano,4"},   // the group's Default
      {"mode0/Patch.ini", 65, 1, 3, ""},
      {"mode0/Patch.ini", 64, 0, 0, ""},                 // a Fallback/Default cycle ends empty
      {"mode6/Patch.ini", 0, 9, 1, "Flute Six"},         // MSB and program; the LSB is not read
      {"mode10/Patch.ini", 5, 5, 1, "Ten One"},
      {"drum/Patch.ini", 127, 0, 0, "Power Drums"},      // a drum device steps once more, by the MSB here
      {"missing/Patch.ini", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    CPatchList list(Data(c.file));
    EXPECT_EQ(list.VoiceName(c.msb, c.lsb, c.program), c.name) << c.file << " " << int(c.msb) << "/"
                                                                << int(c.lsb) << "/" << int(c.program);
  }
}

TEST(PatchList, FallbacksToItselfAreIgnored) {
  CPatchList list(Data("mode0/Patch.ini"));
  EXPECT_EQ(list.Lookup("Self", 5), "Self One");  // the Default applies, the self Fallback does not
  EXPECT_EQ(list.Lookup("Cycle A", 3), "");
}

TEST(Profile, FoldersAreCutAtEitherSlash) {
  EXPECT_EQ(Beside("C:\\Dev\\tg.ini", "Patch.ini"), "C:\\Dev\\Patch.ini");
  EXPECT_EQ(Beside("/dev/tg/tg.ini", "Patch.ini"), "/dev/tg/Patch.ini");
  EXPECT_EQ(FolderOf("a/b\\c.ini"), "a/b");
  EXPECT_EQ(FolderOf("c.ini"), "");
}

}  // namespace
}  // namespace entrybank::test
