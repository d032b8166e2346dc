// The voice selection tree: its items' parts of a voice address, the trees of the voice tables
// (device, kits, range databases, built-in GM) and of a device's Patch.ini.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/entrybank/data/PatchList.h"
#include "plugins/entrybank/data/VoiceItems.h"
#include "plugins/entrybank/data/VoiceNameResolver.h"
#include "plugins/entrybank/tests/FakeTables.h"

namespace entrybank::test {
namespace {

std::string Fixture(const std::string& file) {
  const char* src = std::getenv("ZEP_SOURCE_DIR");
  return std::string(src ? src : ".") + "/plugins/entrybank/tests/testdata/" + file;
}

// "name" for an item, "name(children...)" for one with children.
std::string Shape(const VoiceItemList& list, int depth = 3) {
  std::string out;
  for (const auto& item : list) {
    if (!out.empty()) out += ", ";
    out += item->name();
    if (depth > 1 && !item->children().empty()) out += "(" + Shape(item->children(), depth - 1) + ")";
  }
  return out;
}

TEST(VoiceItems, EachKindWritesItsPartOfTheAddress) {
  const struct {
    CVoiceItem::Kind kind;
    BYTE b0, b1, b2;
    BYTE after[3];  // from 9, 9, 9
  } cases[] = {
      {CVoiceItem::kMsb, 5, 0, 0, {5, 9, 9}},   {CVoiceItem::kLsb, 5, 0, 0, {9, 5, 9}},
      {CVoiceItem::kProgram, 5, 0, 0, {9, 9, 5}}, {CVoiceItem::kKit, 5, 6, 0, {9, 5, 6}},
      {CVoiceItem::kVoiceFile, 1, 2, 3, {1, 2, 3}}, {CVoiceItem::kFolder, 5, 6, 7, {9, 9, 9}},
  };
  for (const auto& c : cases) {
    CVoiceItem item(c.kind, "x", c.b0, c.b1, c.b2);
    BYTE r[3] = {9, 9, 9};
    item.ApplyKey(r);
    EXPECT_EQ(std::vector<BYTE>(r, r + 3), std::vector<BYTE>(c.after, c.after + 3)) << c.kind;
  }
  // A kit matches by LSB and program whatever the MSB; a folder never matches.
  const BYTE record[3] = {127, 0, 16};
  BYTE work[3] = {127, 0, 16};
  EXPECT_TRUE(CVoiceItem(CVoiceItem::kKit, "Room", 0, 16).Match(record, work));
  EXPECT_FALSE(CVoiceItem(CVoiceItem::kFolder, "Folder").Match(record, work));
  EXPECT_EQ(CVoiceItem(CVoiceItem::kVoiceFile, "Pad", 0, 0, 4).name(), "5:Pad");
}

TEST(VoiceTree, TheBuiltInTablesOfEachLevel) {
  std::vector<IZVPluginDatabase*> none;
  VoiceItemList two;
  CVoiceNameResolver(nullptr, 2, none).BuildSelectionTree(&two);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]->key()[0], 121);
  EXPECT_EQ(two[0]->children().size(), 128u);
  EXPECT_EQ(two[1]->name(), "GM Level2 Drum Kit");
  EXPECT_EQ(two[1]->children().size(), 9u);
  // Every program has its LSB 0 voice first and distinct names only.
  for (const auto& program : two[0]->children()) {
    ASSERT_FALSE(program->children().empty());
    EXPECT_EQ(program->children()[0]->key()[0], 0);
    for (size_t i = 0; i < program->children().size(); ++i)
      for (size_t j = i + 1; j < program->children().size(); ++j)
        EXPECT_NE(program->children()[i]->name(), program->children()[j]->name());
  }
  VoiceItemList one, none0;
  CVoiceNameResolver(nullptr, 1, none).BuildSelectionTree(&one);
  EXPECT_EQ(one.size(), 2u);
  CVoiceNameResolver(nullptr, 0, none).BuildSelectionTree(&none0);
  EXPECT_TRUE(none0.empty());
}

// A device table: its voices by bank, kits under their own MSB, model-exclusive folders, and a
// range database after them.
TEST(VoiceTree, TheDeviceTablesAndRangeDatabases) {
  const tagVOICEENTRY lsb0[] = {{0, {}, "Piano", nullptr}, {1, {}, "Organ", nullptr}};
  const tagVOICEENTRY lsb3[] = {{0, {}, " Piano ", nullptr}, {1, {}, "Organ 2", nullptr}};
  const tagVOICENODE lsb0Node = {"", 0, 0, lsb0, 2, {}}, lsb3Node = {"", 0, 0, lsb3, 2, {}};
  const tagVOICEENTRY lsbs[] = {{0, {}, "", &lsb0Node}, {3, {}, "", &lsb3Node}, {4, {}, "", nullptr}};
  const tagVOICENODE lsbLevel = {"", 0, 0, lsbs, 3, {}};
  const tagVOICEENTRY exclusive[] = {{4, {}, "Solo", nullptr}};
  const tagVOICENODE exclusiveNode = {"", 0, 0, exclusive, 1, {}};
  const tagVOICEENTRY exclusiveLsbs[] = {{0, {}, "", &exclusiveNode}, {1, {}, "", &exclusiveNode}};
  const tagVOICENODE exclusiveLevel = {"", 0, 0, exclusiveLsbs, 2, {}};
  const tagVOICEENTRY msbs[] = {{0, {}, "Bank 0", &lsbLevel}, {48, {}, "Exclusive", &exclusiveLevel},
                                {127, {}, "Drums", nullptr}};
  const tagVOICENODE root = {"Device", 0, 0, msbs, 3, {}};
  tagDRUMKIT kits[2]{};
  kits[0].name = "Studio", kits[0].msb = 127, kits[0].program = 8;
  kits[1].name = "Odd", kits[1].msb = 5;
  FakeVoiceTable* table = new FakeVoiceTable;
  table->AddRef();
  table->root = &root;
  table->kits = kits;
  table->kitCount = 2;
  const tagRANGEVOICE voices[] = {{2, {}, "Range Voice", 5, {}}};
  const tagPROGRAMRANGE programs[] = {{0, 9, {}, "Programs", voices, 1, {}}, {7, 7, {}, "Lone", nullptr, 3, {}}};
  const tagVOICERANGE ranges[] = {{64, 64, {}, "Range Bank", programs, 2}};
  FakeRangeDatabase* range = new FakeRangeDatabase;
  range->AddRef();
  range->ranges = ranges;
  range->count = 1;
  {
    VoiceItemList list;
    CVoiceNameResolver(table, 0, {range}).BuildSelectionTree(&list);
    EXPECT_EQ(Shape(list),
              "Bank 0(Piano(Piano), Organ(Organ, Organ 2)), Exclusive(Model Exclusive 005(Solo)), Drums(Studio), "
              "(Odd), Range Bank(Programs(Range Voice), Lone)");
    // The kit without a bank of its own came second to last: under a new, unnamed MSB 5 item.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[3]->key()[0], 5);
    EXPECT_EQ(list[3]->children()[0]->name(), "Odd");
    // The lone range stands for one voice: its count as LSB, its lowest program.
    const CVoiceItem& lone = *list[4]->children()[1];
    BYTE r[3] = {0, 0, 0};
    list[4]->ApplyKey(r);
    lone.ApplyKey(r);
    EXPECT_EQ(std::vector<BYTE>(r, r + 3), (std::vector<BYTE>{64, 3, 7}));
  }
  range->Release();
  table->Release();
}

TEST(VoiceTree, PatchIniLevels) {
  const struct {
    const char* file;
    const char* shape;
  } cases[] = {
      {"mode10/Patch.ini", "Ten Zero, Ten One"},  // one level of programs
      {"mode0/Patch.ini", "Cycle A, Bank 65(Group 65-0(Bright Piano, Stage Piano))"},
      {"none/Patch.ini", ""},
  };
  for (const auto& c : cases) {
    VoiceItemList list;
    CPatchList(Fixture(c.file)).BuildTree(&list);
    EXPECT_EQ(Shape(list), c.shape) << c.file;
  }
}

}  // namespace
}  // namespace entrybank::test
