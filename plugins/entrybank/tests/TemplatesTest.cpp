// The system exclusive template trees: SysexTemplate.ini, the preset file's dump blocks, the
// parameter changes of a device's parameter table and the universal messages of a GM level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/entrybank/data/Profile.h"
#include "plugins/entrybank/data/SysexTemplates.h"
#include "plugins/entrybank/tests/FakeTables.h"
#include "plugins/entrybank/tests/TestData.h"

namespace entrybank::test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A list's items as name and bytes text.
Pairs Items(const TemplateList& list) {
  Pairs out;
  for (const CTemplateItem& item : list) out.emplace_back(item.name, item.bytes);
  return out;
}

TEST(TemplateByte, MarksTheDigitsTheRangeLetsChange) {
  const struct {
    BYTE lowest, highest, value;
    const char* text;
  } cases[] = {
      {0x30, 0x3F, 0x30, "3@0 "},   // only the low digit varies
      {0x02, 0x20, 0x02, "@0@2 "},  // the high digit varies too
      {0x00, 0x7F, 0x7F, "@7@F "},
      {0x05, 0x05, 0x05, "05 "},    // a fixed byte
      {0x00, 0x0F, 0x0A, "0@A "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TemplateByte(c.lowest, c.highest, c.value), c.text) << int(c.lowest) << "-" << int(c.highest);
}

TEST(TemplateFile, GroupsNameTheirSectionsAndTemplatesSplitAtTheFirstComma) {
  SetProfileFile(Data("templates/SysexTemplate.ini"));
  TemplateList list;
  CSysexTemplateFile().Read(&list);
  ASSERT_EQ(Items(list), (Pairs{{"System", ""}, {"Odd", ""}, {"Loop", ""}}));
  // A value without a comma is a template without bytes; "Node" missing reads as 0.
  EXPECT_EQ(Items(list[0].children), (Pairs{{"System On", "43 1@0 4C 00 00 7E 00 F7"},
                                           {"Reverb Return", "43 1@0 4C 02 01 0C @4@0 F7"},
                                           {"Placeholder", ""}}));
  EXPECT_EQ(Items(list[1].children), (Pairs{{"Split Digits", "F 0"}, {"Three Digits", "123"}, {"No Digits", "@ @"}}));
  // A group section that names itself ends at a bounded depth instead of recursing for ever.
  size_t depth = 0;
  for (const TemplateList* l = &list[2].children; !l->empty(); l = &(*l)[0].children) ++depth;
  EXPECT_GT(depth, 0u);
  EXPECT_LT(depth, 64u);

  SetProfileFile(Data("templates/missing.ini"));
  list.clear();
  CSysexTemplateFile().Read(&list);
  EXPECT_TRUE(list.empty());
}

TEST(PresetFileTemplates, EachBlockIsAGroupOfItsEntriesBehindTheFormatHeader) {
  TemplateList list;
  CSysexRequestTemplates().Build(Data("templates/dump.tpm"), &list);
  // The block of the format that is no system exclusive one is left out.
  ASSERT_EQ(Items(list), (Pairs{{"Reverb", ""}, {"Chorus", ""}}));
  // The device number's digit, the address byte that varies within the block and every data
  // byte are marked; an entry that takes two takes its continuation's data byte.
  EXPECT_EQ(Items(list[0].children), (Pairs{{"Reverb Level", "43 1@0 4C 02 01 @0@0 @4@0 @7@F F7"},
                                           {"Reverb Return", "43 1@0 4C 02 01 @0@C @4@0 F7"}}));
  // Offsets that vary in the middle address byte mark that byte.
  EXPECT_EQ(Items(list[1].children), (Pairs{{"Chorus Type", "43 1@0 4C 02 @4@0 00 @0@0 F7"}}));

  list.clear();
  CSysexRequestTemplates().Build(Data("sysex/bank.tpm"), &list);  // no format count: no header
  EXPECT_TRUE(list.empty());
  CSysexRequestTemplates().Build(Data("templates/missing.tpm"), &list);
  EXPECT_TRUE(list.empty());
}

tagPARAMDEF Def(BYTE size, BYTE min, BYTE max, BYTE display, BYTE value, const char* name) {
  tagPARAMDEF d{};
  d.size = size, d.minimum = min, d.maximum = max, d.display = display, d.defaultValue = value, d.name = name;
  return d;
}

TEST(ParamTemplates, GroupsByNameInFirstSeenOrderWithOneTemplatePerParameter) {
  const tagPARAMDEF system[] = {Def(1, 0, 127, 1, 64, "Master Level"), Def(1, 0x28, 0x58, 1, 0x40, "Transpose")};
  const tagPARAMDEF reverb[] = {Def(2, 0, 127, 1, 1, "Reverb Type MSB"), Def(0, 0, 0x0F, 0, 0, ""),
                                Def(1, 0, 127, 0, 0, "Hidden"), Def(1, 0, 127, 1, 64, "Reverb Level"),
                                Def(1, 0, 127, 1, 0, "")};
  const tagPARAMDEF part[] = {Def(1, 0, 127, 1, 100, "Part Level")};
  const tagPARAMGROUP groups[] = {{0, 0, 0, 0, 0, system, 2}, {2, 2, 1, 1, 0, reverb, 5}, {0x30, 0x3F, 2, 0x20, 0x10, part, 1}};
  auto* table = new FakeVoiceTable;
  table->AddRef();
  table->groups = groups;
  table->groupCount = 3;
  table->groupNames = {u"System", u"Reverb", u"System"};
  TemplateList list;
  CParamTemplateBuilder(table, 0).Build(&list);
  ASSERT_EQ(Items(list), (Pairs{{"System", ""}, {"Reverb", ""}}));  // level 0: no universal groups
  EXPECT_EQ(Items(list[0].children), (Pairs{{"Master Level", "43 1@0 4C 00 00 00 @4@0 F7"},
                                           {"Transpose", "43 1@0 4C 00 00 01 @4@0 F7"},
                                           {"Part Level", "43 1@0 4C 3@0 @0@2 10 @6@4 F7"}}));
  // Two data bytes, the second from its continuation record, "MSB" dropped from the name; a
  // parameter without display kind or name is no template but still takes its address.
  EXPECT_EQ(Items(list[1].children), (Pairs{{"Reverb Type", "43 1@0 4C 02 01 00 @0@1 0@0 F7"},
                                           {"Reverb Level", "43 1@0 4C 02 01 03 @4@0 F7"}}));
  table->Release();

  list.clear();
  CParamTemplateBuilder(nullptr, 0).Build(&list);
  EXPECT_TRUE(list.empty());
}

TEST(UniversalTemplates, TheMessagesOfTheGmLevelWithTheDeviceIdEditable) {
  const struct {
    BYTE level;
    size_t realTime, nonRealTime;
  } levels[] = {{1, 1, 2}, {2, 8, 4}};
  for (const auto& l : levels) {
    TemplateList list;
    CParamTemplateBuilder(nullptr, l.level).Build(&list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Universal RealTime Messages");
    EXPECT_EQ(list[1].name, "Universal Non-RealTime Messages");
    EXPECT_EQ(list[0].children.size(), l.realTime) << int(l.level);
    EXPECT_EQ(list[1].children.size(), l.nonRealTime) << int(l.level);
    EXPECT_EQ(list[0].children[0].name, "Master Volume");
    EXPECT_EQ(list[0].children[0].bytes, "7F @7@F 04 01 00 @7@F F7");
    EXPECT_EQ(list[1].children[0].bytes, "7E @7@F 09 01 F7");
  }
  TemplateList list;
  CParamTemplateBuilder(nullptr, 3).Build(&list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace entrybank::test
