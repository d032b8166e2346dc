// The built-in GM tables and the voice, kit and drum-key names with their fallbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/GmTables.h"
#include "plugins/entrybank/data/VoiceNameResolver.h"
#include "plugins/entrybank/tests/FakeTables.h"

namespace entrybank::test {
namespace {

using Ranges = std::vector<IZVPluginDatabase*>;

std::string Voice(const CVoiceNameResolver& r, BYTE msb, BYTE lsb, BYTE program, BYTE* lsbAfter = nullptr) {
  std::string name = r.VoiceName(msb, &lsb, program);
  if (lsbAfter) *lsbAfter = lsb;
  return name;
}

TEST(GmTables, EveryLevelListsAllProgramsWithShortNames) {
  for (BYTE level : {1, 2}) {
    const tagVOICENODE* root = BuiltInVoiceTable(level);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->count, 1);
    EXPECT_EQ(root->entries[0].key, 121);
    const tagVOICENODE* lsbs = root->entries[0].child;
    ASSERT_EQ(lsbs->count, level == 1 ? 1 : 10);
    for (int l = 0; l < lsbs->count; ++l) {
      EXPECT_EQ(std::string(lsbs->entries[l].name), "Lsb" + std::to_string(l));
      const tagVOICENODE* programs = lsbs->entries[l].child;
      ASSERT_EQ(programs->count, 128);
      for (int p = 0; p < 128; ++p) {
        EXPECT_EQ(programs->entries[p].key, p);
        const size_t n = std::strlen(programs->entries[p].name);
        EXPECT_TRUE(n > 0 && n <= 8) << "level " << int(level) << " lsb " << l << " program " << p;
      }
    }
  }
  EXPECT_STREQ(BuiltInVoiceTable(1)->name, "GM");
  EXPECT_STREQ(BuiltInVoiceTable(2)->name, "GM2");
  EXPECT_STREQ(BuiltInVoiceTable(1)->entries[0].name, "GM Level 1 Voice");
  int count = -1;
  for (BYTE other : {0, 3, 255}) {
    EXPECT_EQ(BuiltInVoiceTable(other), nullptr);
    EXPECT_EQ(BuiltInDrumKits(other, &count), nullptr);
    EXPECT_EQ(count, 0);
  }
  BuiltInDrumKits(1, &count);
  EXPECT_EQ(count, 1);
  BuiltInDrumKits(2, &count);
  EXPECT_EQ(count, 9);
}

TEST(GmTables, KitKeysCarryTheirNamesAndGaps) {
  int count = 0;
  const tagDRUMKIT* kits = BuiltInDrumKits(2, &count);
  const tagDRUMKIT& sfx = kits[8];
  EXPECT_STREQ(sfx.name, "GM SFX Kit");
  EXPECT_EQ(sfx.firstKey, 39);
  EXPECT_STREQ(sfx.keys[0].name, "Hi Q");
  EXPECT_STREQ(sfx.keys[84 - 39].name, "Bubble");
  for (int key = 85; key <= 88; ++key) {
    EXPECT_STREQ(sfx.keys[key - 39].name, "");
    EXPECT_EQ(sfx.keys[key - 39].blockCount, 0);
  }
  const tagDRUMKIT& standard = kits[0];
  EXPECT_STREQ(standard.keys[36 - 27].name, "Kick");
  EXPECT_STREQ(standard.keys[35 - 27].name, "Kick Tight");
  EXPECT_STREQ(standard.keys[38 - 27].name, "Snare");
  EXPECT_STREQ(standard.keys[88 - 27].name, "");
  EXPECT_EQ(standard.keys[36 - 27].blockCount, 4);
  EXPECT_STREQ(kits[7].keys[88 - 27].name, "Applause");  // the Orchestra kit
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < kits[i].keyCount; ++k) EXPECT_LE(std::strlen(kits[i].keys[k].name), 12u);
}

// Without device tables the built-in table answers for every MSB, an LSB it lacks at LSB 0.
TEST(VoiceNames, BuiltInTablesIgnoreTheMsbAndFallBackToLsb0) {
  const CVoiceNameResolver gm2(nullptr, 2, Ranges{});
  const tagVOICENODE* lsbs = BuiltInVoiceTable(2)->entries[0].child;
  EXPECT_EQ(Voice(gm2, 0, 3, 0), lsbs->entries[3].child->entries[0].name);
  EXPECT_EQ(Voice(gm2, 5, 12, 0), "GrandPno");
  EXPECT_EQ(Voice(gm2, 0, 1, 0), "WideGrnd");
  EXPECT_EQ(Voice(gm2, 127, 0, 0), "GrandPno");  // the Level 2 kits sit at MSB 120
  EXPECT_EQ(Voice(gm2, 120, 0, 25), "GM Analog Kit");
  const CVoiceNameResolver gm1(nullptr, 1, Ranges{});
  EXPECT_EQ(Voice(gm1, 0, 0, 40), "Violin");
  EXPECT_EQ(Voice(gm1, 127, 0, 0), "GM Standard Kit");
  BYTE lsb = 9;
  EXPECT_EQ(Voice(gm1, 127, 5, 0, &lsb), "GM Standard Kit");
  EXPECT_EQ(lsb, 0);  // the kit was found at LSB 0
  const CVoiceNameResolver none(nullptr, 0, Ranges{});
  EXPECT_EQ(Voice(none, 0, 0, 0), "");
}

TEST(VoiceNames, DrumKitTestsResetTheLsb) {
  const CVoiceNameResolver gm1(nullptr, 1, Ranges{});
  const struct {
    BYTE msb, lsb, program;
    HRESULT result;
    BYTE lsbAfter;
  } cases[] = {
      {127, 5, 0, S_OK, 0},    // no kit at LSB 5; the repetition at LSB 0 finds it
      {127, 0, 0, S_OK, 0},
      {127, 0, 3, S_FALSE, 0}, // the drum bank, not this program
      {0, 3, 0, E_FAIL, 0},    // no drum bank; the LSB stays 0 after the repetition
  };
  for (const auto& c : cases) {
    BYTE lsb = c.lsb;
    EXPECT_EQ(gm1.IsDrumVoice(c.msb, &lsb, c.program), c.result) << int(c.msb) << "/" << int(c.lsb);
    EXPECT_EQ(lsb, c.lsbAfter);
  }
}

// A device table: MSB 0 with LSB 0 and 1, MSB 64 whose fallback kind is 2 and which has no
// LSB 5, and MSB 65 with an empty slot; one kit whose name holds a comma.
class DeviceTable : public ::testing::Test {
 protected:
  void SetUp() override {
    programs0[0] = {0, {}, "Piano A", nullptr};
    programs0[1] = {1, {}, "*****", nullptr};
    programs1[0] = {0, {}, "Piano B", nullptr};
    lsb0 = {"Lsb0", 0, 0, programs0, 2, {}};
    lsb1 = {"Lsb1", 0, 0, programs1, 1, {}};
    lsbEntries[0] = {0, {}, "Lsb0", &lsb0};
    lsbEntries[1] = {1, {}, "Lsb1", &lsb1};
    msbNode = {"Msb0", 0, 0, lsbEntries, 2, {}};
    rootEntries[0] = {0, {}, "Bank 0", &msbNode};
    rootEntries[1] = {64, {}, "Bank 64", &msbNode};
    root = {"Device", 0, 0, rootEntries, 2, {}};
    keys[0] = {"Kick", nullptr, 0};
    keys[1] = {"", nullptr, 0};
    keys[2] = {"Snare Roll", nullptr, 0};
    kit = {};
    kit.name = "Studio Kit,12";
    kit.msb = 127;
    kit.lsb = 0;
    kit.program = 0;
    kit.firstKey = 36;
    kit.keys = keys;
    kit.keyCount = 3;
    table->root = &root;
    table->fallbackKinds = {0, 2};
    table->kits = &kit;
    table->kitCount = 1;
    table->AddRef();
  }
  void TearDown() override { table->Release(); }

  tagVOICEENTRY programs0[2]{}, programs1[1]{}, lsbEntries[2]{}, rootEntries[2]{};
  tagVOICENODE lsb0{}, lsb1{}, msbNode{}, root{};
  tagDRUMKEY keys[3]{};
  tagDRUMKIT kit{};
  FakeVoiceTable* table = new FakeVoiceTable;
};

TEST_F(DeviceTable, MainTableNamesWithItsFallbackKinds) {
  const CVoiceNameResolver gm(table, 1, Ranges{});
  EXPECT_EQ(Voice(gm, 0, 1, 0), "Piano B");
  EXPECT_EQ(Voice(gm, 0, 5, 0), "Piano A");     // kind 0: LSB 0's name
  EXPECT_EQ(Voice(gm, 64, 5, 0), "GrandPno");   // kind 2 gives Silence, the built-in table answers
  EXPECT_EQ(Voice(gm, 0, 0, 1), "BritePno");   // the main table's ***** gives way to the built-in name
  EXPECT_EQ(gm.IsVoiceDefined(0, 0, 0), S_OK);
  const CVoiceNameResolver device(table, 0, Ranges{});
  EXPECT_EQ(Voice(device, 64, 5, 0), kSilence);  // nothing after the main table's Silence
  EXPECT_EQ(Voice(device, 0, 0, 1), kNoVoice);
  EXPECT_EQ(device.IsVoiceDefined(0, 0, 1), S_FALSE);
  EXPECT_EQ(Voice(device, 127, 0, 0), "Studio Kit");  // the text before the comma
}

TEST_F(DeviceTable, RangeDatabasesAnswerBeforeTheBuiltInTable) {
  tagRANGEVOICE voices[1] = {{3, {}, "Range Voice", 7, {}}};
  tagPROGRAMRANGE programs[2] = {{0, 10, {}, "Group", voices, 1, {}}, {20, 20, {}, "Single", nullptr, 2, {}}};
  tagVOICERANGE range = {64, 64, {}, nullptr, programs, 2};
  auto* db = new FakeRangeDatabase;
  db->ranges = &range;
  db->count = 1;
  db->AddRef();
  {
    const CVoiceNameResolver r(table, 1, Ranges{db});
    EXPECT_EQ(Voice(r, 64, 3, 7), "Range Voice");
    EXPECT_EQ(Voice(r, 64, 2, 20), "Single");     // a range without voices: LSB is its count byte
    EXPECT_EQ(Voice(r, 64, 1, 20), "ReedOrgn");   // neither table has it: the built-in LSB 0 name
  }
  EXPECT_EQ(db->Release(), 0u);  // the resolver gave back its reference
}

TEST_F(DeviceTable, DrumKeysComeFromTheDevicesKitsOnly) {
  const CVoiceNameResolver r(table, 1, Ranges{});
  const struct {
    BYTE lsb, key;
    const char* name;
    BYTE lsbAfter;
  } cases[] = {
      {0, 36, "Kick", 0}, {0, 37, "", 0}, {0, 38, "Snare Roll", 0},
      {0, 35, "", 0},     {0, 39, "", 0},  // outside the kit's keys
      {4, 36, "Kick", 0},                  // no kit at LSB 4: LSB 0, and the caller sees it
  };
  for (const auto& c : cases) {
    BYTE lsb = c.lsb;
    EXPECT_EQ(r.DrumKeyName(127, &lsb, 0, c.key), c.name) << int(c.key);
    EXPECT_EQ(lsb, c.lsbAfter);
  }
  const CVoiceNameResolver builtInOnly(nullptr, 1, Ranges{});
  BYTE lsb = 0;
  EXPECT_EQ(builtInOnly.DrumKeyName(127, &lsb, 0, 36), "");
}

TEST_F(DeviceTable, NamesAreFoundAgainWithoutBlanksOrCase) {
  const CVoiceNameResolver r(table, 1, Ranges{});
  VoiceKey k;
  ASSERT_TRUE(r.FindVoiceByName("piano b", &k));
  EXPECT_EQ(k.msb, 0);
  EXPECT_EQ(k.lsb, 1);
  EXPECT_EQ(k.program, 0);
  ASSERT_TRUE(r.FindVoiceByName("STUDIOKIT", &k));
  EXPECT_EQ(k.msb, 127);
  ASSERT_TRUE(r.FindDrumKeyByName("snareroll", &k));
  EXPECT_EQ(k.key, 38);
  EXPECT_FALSE(r.FindVoiceByName("GrandPno", &k));  // the built-in tables are not searched
}

TEST(VoiceNames, CaseIsIgnoredInSingleByteCharactersOnly) {
  zep::SetAnsiCodePage(932);
  // 0x83 0x61 and 0x83 0x41 are two different double-byte characters.
  EXPECT_FALSE(CVoiceNameResolver::SameName("\x83\x61 Piano", "\x83\x41 Piano"));
  EXPECT_TRUE(CVoiceNameResolver::SameName("\x83\x61 piano", "\x83\x61PIANO"));
  zep::SetAnsiCodePage(0);
  EXPECT_TRUE(CVoiceNameResolver::SameName("Grand Piano", "grandpiano"));
}

}  // namespace
}  // namespace entrybank::test
