// System exclusive descriptions: the universal master messages with their steps and typed
// values, parameter changes over a device's parameter table, and the page kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/entrybank/data/SysexDescriber.h"
#include "plugins/entrybank/data/UniversalTexts.h"
#include "plugins/entrybank/tests/FakeTables.h"

namespace entrybank::test {
namespace {

using Bytes = std::vector<BYTE>;

std::string Describe(BYTE level, Bytes& data, DWORD flags = 0) {
  CSysexDescriber d(nullptr, nullptr, level);
  return d.Describe(data.data(), data.size(), flags);
}

TEST(Describer, MasterMessagesShowAndStepTheirValue) {
  const struct {
    Bytes data;
    DWORD flags;
    const char* text;
    BYTE lastData;  // the data byte before F7 afterwards
  } cases[] = {
      {{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7}, 0, "Master Volume:100", 0x64},
      {{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7}, kStepUp, "Master Volume:101", 0x65},
      {{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}, kStepUp, "Master Volume:127", 0x7F},
      {{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7}, kStepDown, "Master Volume:0", 0x00},
      {{0x7F, 0x7F, 0x04, 0x03, 0x00, 0x40, 0xF7}, 0, "Master Fine Tuning:0 cents", 0x40},
      {{0x7F, 0x7F, 0x04, 0x03, 0x7F, 0x7F, 0xF7}, 0, "Master Fine Tuning:99 cents", 0x7F},
      {{0x7F, 0x7F, 0x04, 0x03, 0x00, 0x00, 0xF7}, 0, "Master Fine Tuning:-100 cents", 0x00},
      {{0x7F, 0x7F, 0x04, 0x04, 0x00, 0x41, 0xF7}, 0, "Master Coarse Tuning:100 cents", 0x41},
      {{0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0, "General MIDI System On:", 0x01},
      {{0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0x00, 0xF7}, 0, "", 0x00},  // one byte too long
  };
  for (auto c : cases) {
    EXPECT_EQ(Describe(2, c.data, c.flags), c.text);
    EXPECT_EQ(c.data[c.data.size() - 2], c.lastData) << c.text;
  }
  Bytes scale(20, 0x40);  // 7E dev 08 08, the channel mask, then C to B
  scale[0] = 0x7E, scale[1] = 0x7F, scale[2] = 0x08, scale[3] = 0x08, scale[7] = 0x00, scale[18] = 0x7F;
  scale[19] = 0xF7;
  EXPECT_EQ(Describe(2, scale), "Scale Octave Tuning:-64/0/0/0/0/0/0/0/0/0/0/63/");
  Bytes fine = {0x7F, 0x7F, 0x04, 0x03, 0x00, 0x40, 0xF7};
  EXPECT_EQ(Describe(1, fine), "");  // Level 1 knows only Master Volume and the GM switches
  Bytes volume = {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7};
  EXPECT_EQ(Describe(0, volume), "");
}

TEST(Describer, TypedValuesComeBackAsShown) {
  CSysexDescriber d(nullptr, nullptr, 2);
  const struct {
    Bytes data;
    const char* typed;
    const char* shown;
  } cases[] = {
      {{0x7F, 0x7F, 0x04, 0x03, 0, 0, 0xF7}, "99 cents", "Master Fine Tuning:99 cents"},
      {{0x7F, 0x7F, 0x04, 0x03, 0, 0, 0xF7}, "0 cents", "Master Fine Tuning:0 cents"},
      {{0x7F, 0x7F, 0x04, 0x03, 0, 0, 0xF7}, "-100", "Master Fine Tuning:-100 cents"},
      {{0x7F, 0x7F, 0x04, 0x03, 0, 0, 0xF7}, "-37 cents", "Master Fine Tuning:-37 cents"},
      {{0x7F, 0x7F, 0x04, 0x04, 0, 0, 0xF7}, "-250 cents", "Master Coarse Tuning:-200 cents"},
      {{0x7F, 0x7F, 0x04, 0x01, 0, 0, 0xF7}, "300", "Master Volume:127"},  // held to the range
  };
  for (auto c : cases) {
    ASSERT_TRUE(d.SetFromText(c.data.data(), c.data.size(), c.typed)) << c.typed;
    EXPECT_EQ(d.Describe(c.data.data(), c.data.size()), c.shown);
  }
  Bytes coarse = {0x7F, 0x7F, 0x04, 0x04, 0, 0, 0xF7};
  d.SetFromText(coarse.data(), coarse.size(), "-250 cents");
  EXPECT_EQ(coarse[5], 0x3E);
  Bytes on = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
  EXPECT_FALSE(d.SetFromText(on.data(), on.size(), "1"));
  Bytes volume = {0x7F, 0x7F, 0x04, 0x01, 0, 0, 0xF7};
  const auto values = d.ListValues(volume.data(), volume.size());
  ASSERT_EQ(values.size(), 128u);
  EXPECT_EQ(values[100].text, "100");
  ASSERT_TRUE(d.SetFromText(volume.data(), volume.size(), values[100].text));  // a listed text reads back
  EXPECT_EQ(volume[5], 100);
  EXPECT_EQ(values[100].item, 100u);
}

// A device table: group "System" 00 00 00..03 (a volume, a type 1 and a type 3 value, a fixed
// byte), a part group 08 00..0F 00..01, and a display letter parameter.
class ParameterTable : public ::testing::Test {
 protected:
  void SetUp() override {
    auto def = [](BYTE size, BYTE min, BYTE max, BYTE type, BYTE display, const char* name, const char* unit) {
      tagPARAMDEF d{};
      d.size = size, d.minimum = min, d.maximum = max, d.valueType = type, d.display = display;
      d.name = name, d.unit = unit, d.factor = 1;
      return d;
    };
    system[0] = def(1, 0, 127, 0, 1, "Volume", "");
    system[1] = def(2, 0, 15, 1, 1, "Tune", "Hz");
    system[2] = def(0, 0, 15, 0, 0, "", "");
    system[3] = def(4, 0, 15, 3, 1, "Fine", "");
    system[4] = def(0, 0, 15, 0, 0, "", "");
    system[5] = def(0, 0, 15, 0, 0, "", "");
    system[6] = def(0, 0, 15, 0, 0, "", "");
    system[7] = def(1, 5, 5, 0, 1, "Fixed", "");
    part[0] = def(1, 0, 127, 0, 1, "Part Volume", "");
    part[1] = def(1, 0, 127, 0, 1, "Part Pan", "");
    display[0] = def(1, 0x20, 0x7F, 0, 1, "Display Letter", "");
    groups[0] = {0, 0, 0, 0, 0, system, 8};
    groups[1] = {8, 8, 0, 0x0F, 0, part, 2};
    groups[2] = {6, 6, 0, 0, 0, display, 1};
    table->groups = groups;
    table->groupCount = 3;
    table->groupNames = {u"System", u"Part", u"Display"};
    table->AddRef();
  }
  void TearDown() override { table->Release(); }
  tagPARAMDEF system[8]{}, part[2]{}, display[1]{};
  tagPARAMGROUP groups[3]{};
  FakeVoiceTable* table = new FakeVoiceTable;
};

TEST_F(ParameterTable, ParameterChangesShowGroupNameAndValue) {
  CSysexDescriber d(nullptr, table, 2);
  const struct {
    Bytes data;
    const char* text;
    int page;
  } cases[] = {
      {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x64, 0xF7}, "System:Volume:100 ", 0},
      {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x01, 0x07, 0x0A, 0xF7}, "System:Tune:-0.6 Hz", 0},
      {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x03, 0x08, 0x00, 0x00, 0x00, 0xF7}, "System:Fine:-102.4 ", 0},
      {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x07, 0x05, 0xF7}, "System:Fixed:5 ", 1},  // minimum = maximum
      {{0x43, 0x10, 0x4C, 0x08, 0x02, 0x01, 0x40, 0xF7}, "Part 3:Part Pan:64 ", 0},
      {{0x43, 0x10, 0x4C, 0x06, 0x00, 0x00, 'H', 'i', 0xF7}, "Display:Display Letter:Hi ", 2},
      {{0x43, 0x10, 0x4C, 0x05, 0x00, 0x00, 0x01, 0xF7}, "", 1},  // no group for the address
  };
  for (auto c : cases) {
    EXPECT_EQ(d.Describe(c.data.data(), c.data.size()), c.text);
    EXPECT_EQ(d.PageKind(c.data.data(), c.data.size()), c.page) << c.text;
  }
  Bytes master = {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7};
  Bytes scale(20, 0x40);
  scale[0] = 0x7E, scale[1] = 0x7F, scale[2] = 0x08, scale[3] = 0x08, scale[19] = 0xF7;
  Bytes longer = {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0x00, 0xF7};
  Bytes on = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
  EXPECT_EQ(d.PageKind(master.data(), master.size()), 5);
  EXPECT_EQ(d.PageKind(scale.data(), scale.size()), 4);
  EXPECT_EQ(d.PageKind(longer.data(), longer.size()), 0);  // no row: the data selection page
  EXPECT_EQ(d.PageKind(on.data(), on.size()), 1);          // six bytes or fewer
}

// A typed value is written into the message and reads back as typed, held to the range.
TEST_F(ParameterTable, TypedValuesAreWrittenIntoParameterChanges) {
  CSysexDescriber d(nullptr, table, 2);
  const struct {
    Bytes data;
    const char* typed;
    const char* shown;
  } cases[] = {
      {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x64, 0xF7}, "90", "System:Volume:90 "},
      {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x64, 0xF7}, "300", "System:Volume:127 "},
      {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x01, 0x07, 0x0A, 0xF7}, "-0.5 Hz", "System:Tune:-0.5 Hz"},
      {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x03, 0, 0, 0, 0, 0xF7}, "12.3", "System:Fine:12.3 "},
      {{0x43, 0x10, 0x4C, 0x00, 0x00, 0x03, 0, 0, 0, 0, 0xF7}, "-102.4", "System:Fine:-102.4 "},
  };
  for (auto c : cases) {
    ASSERT_TRUE(d.SetFromText(c.data.data(), c.data.size(), c.typed)) << c.typed;
    EXPECT_EQ(d.Describe(c.data.data(), c.data.size()), c.shown);
  }
  Bytes noRoom = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x01, 0x07, 0xF7};  // two bytes, one there
  EXPECT_FALSE(d.SetFromText(noRoom.data(), noRoom.size(), "1.0"));
  EXPECT_EQ(noRoom[6], 0x07);
}

// Bulk dumps name the group whose lowest address the dump starts at, with its part numbers, once
// the dump's address falls outside the first entry of the bulk table.
TEST_F(ParameterTable, BulkDumpsNameTheirGroup) {
  const DWORD listed[] = {0x000000};  // the system block: high 0, middle 0, low 0
  const tagBULKBLOCK blocks[] = {{1, 1, {}, listed, 1}};
  table->bulk = blocks;
  table->bulkCount = 1;
  CSysexDescriber d(nullptr, table, 2);
  auto dump = [](BYTE high, BYTE middle, BYTE low, size_t count) {
    Bytes b = {0x43, 0x00, 0x4C, static_cast<BYTE>(count >> 7), static_cast<BYTE>(count & 0x7F), high, middle, low};
    b.resize(b.size() + count, 0x10);
    b.push_back(0x00);  // checksum
    b.push_back(0xF7);
    return b;
  };
  const struct {
    Bytes data;
    const char* text;
  } cases[] = {
      {dump(0x08, 0x02, 0x00, 4), "Bulk Dump:Part 2:Part Volume"},  // middle 2 of 00..0F
      {dump(0x00, 0x00, 0x00, 4), ""},                               // the table lists it
      {dump(0x08, 0x02, 0x01, 4), ""},                               // not at a group's first address
  };
  for (auto c : cases) EXPECT_EQ(d.Describe(c.data.data(), c.data.size()), c.text);
  Bytes wrongLength = dump(0x08, 0x02, 0x00, 4);
  wrongLength.insert(wrongLength.begin() + 8, 0x10);
  EXPECT_EQ(d.Describe(wrongLength.data(), wrongLength.size()), "");
}

// Values stepped one up and one down in their own units: name lists skip empty names, values of
// several bytes carry from byte to byte within each byte's range, and nothing passes the ends.
TEST_F(ParameterTable, ValuesStepWithinTheirRanges) {
  static const char* const waves[] = {"Saw", "", "Square", "Pulse"};
  static const char* const voices[] = {"Piano", "", "Organ"};
  auto def = [](BYTE size, BYTE min, BYTE max, BYTE type, BYTE display, const char* name) {
    tagPARAMDEF d{};
    d.size = size, d.minimum = min, d.maximum = max, d.valueType = type, d.display = display;
    d.name = name, d.unit = "", d.factor = 1;
    return d;
  };
  tagPARAMDEF steps[5] = {def(1, 0, 3, 0, 2, "Wave"), def(3, 0, 2, 5, 2, "Voice"), def(0, 0, 0, 0, 0, ""),
                          def(0, 0, 3, 0, 0, "")};
  steps[0].table.names = waves, steps[0].factor = 4;
  steps[1].table.names = voices, steps[1].factor = 3;
  const tagPARAMGROUP withSteps[4] = {groups[0], groups[1], groups[2], {4, 4, 0, 0, 0, steps, 4}};
  table->groups = withSteps;
  table->groupCount = 4;
  table->groupNames.push_back(u"Steps");
  CSysexDescriber d(nullptr, table, 2);
  auto message = [](BYTE high, BYTE low, Bytes value) {
    Bytes b = {0x43, 0x10, 0x4C, high, 0x00, low};
    b.insert(b.end(), value.begin(), value.end());
    b.push_back(0xF7);
    return b;
  };
  const struct {
    Bytes data;
    DWORD flags;
    const char* text;
    Bytes after;  // the value bytes written back
  } cases[] = {
      {message(0, 0, {100}), kStepUp, "System:Volume:101 ", {101}},
      {message(0, 0, {127}), kStepUp, "System:Volume:127 ", {127}},
      {message(0, 0, {0}), kStepDown, "System:Volume:0 ", {0}},
      {message(0, 1, {0x07, 0x0A}), kStepUp, "System:Tune:-0.5 Hz", {0x07, 0x0B}},
      {message(0, 1, {0x07, 0x0F}), kStepUp, "System:Tune:0.0 Hz", {0x08, 0x00}},   // carries
      {message(0, 1, {0x08, 0x00}), kStepDown, "System:Tune:-0.1 Hz", {0x07, 0x0F}},
      {message(0, 3, {0, 0, 0x0F, 0x0F}), kStepUp, "System:Fine:-76.8 ", {0, 1, 0, 0}},
      {message(4, 0, {0}), kStepUp, "Steps:Wave:Square ", {2}},  // the empty name is passed
      {message(4, 0, {3}), kStepUp, "Steps:Wave:Pulse ", {3}},
      {message(4, 0, {2}), kStepDown, "Steps:Wave:Saw ", {0}},
      {message(4, 1, {0, 0, 3}), kStepUp, "Steps:Voice:Organ;;1 ", {2, 0, 0}},  // number at its top
      {message(4, 1, {2, 0, 0}), kStepDown, "Steps:Voice:Piano;;4 ", {0, 0, 3}},
      {message(4, 1, {0, 0, 1}), kStepUp, "Steps:Voice:Piano;;3 ", {0, 0, 2}},
  };
  for (auto c : cases) {
    EXPECT_EQ(d.Describe(c.data.data(), c.data.size(), c.flags), c.text);
    EXPECT_EQ(Bytes(c.data.begin() + 6, c.data.end() - 1), c.after) << c.text;
  }
  // Every value a parameter takes, lowest first, as its value text with its bytes as the item
  // (first byte lowest).
  Bytes wave = message(4, 0, {3});
  const auto waveList = d.ListValues(wave.data(), wave.size());
  ASSERT_EQ(waveList.size(), 3u);
  EXPECT_EQ(waveList[1].text, "Square");
  EXPECT_EQ(waveList[1].item, 2u);
  EXPECT_EQ(wave[6], 3);  // listing leaves the message as it is
  Bytes tune = message(0, 1, {0x07, 0x0A});
  const auto tuneList = d.ListValues(tune.data(), tune.size());
  ASSERT_EQ(tuneList.size(), 256u);
  EXPECT_EQ(tuneList[0].text, "-12.8 Hz");
  EXPECT_EQ(tuneList[255].item, 0x0F0Fu);
  Bytes volume = message(0, 0, {1});
  EXPECT_EQ(d.ListValues(volume.data(), volume.size()).size(), 128u);
  Bytes fine = message(0, 3, {0, 0, 0, 0});
  const auto fineList = d.ListValues(fine.data(), fine.size());  // ends at 2047, not at a bit-3 wrap
  ASSERT_EQ(fineList.size(), 2048u);
  EXPECT_EQ(fineList.back().text, "102.3");
  Bytes short_ = message(0, 1, {0x07});  // one byte of a two-byte value
  EXPECT_TRUE(d.ListValues(short_.data(), short_.size()).empty());
}

// An effect block: the type (a two-byte value list) decides what its parameters mean. Without a
// song the type's defaults are in force: Hall on the reverb, Distortion on the insertion.
class EffectTable : public ::testing::Test {
 protected:
  void SetUp() override {
    auto def = [](BYTE size, BYTE type, BYTE display, INT_PTR table, const char* name, BYTE fallback = 0) {
      tagPARAMDEF d{};
      d.size = size, d.minimum = 0, d.maximum = 127, d.valueType = type, d.display = display;
      d.table.value = table, d.name = name, d.unit = "", d.factor = 1, d.defaultValue = fallback;
      return d;
    };
    reverb[0] = def(2, 2, 1, 0, "Reverb Type MSB", 1);
    reverb[1] = def(0, 0, 0, 0, "");
    reverb[2] = def(1, 0, 7, 0, "Reverb Parameter 1");
    reverb[3] = def(2, 4, 1, 0, "Reverb Param 2 MSB");
    reverb[4] = def(0, 0, 0, 0, "");
    insertion[0] = def(2, 2, 1, 3, "Insertion Type MSB", 5);
    insertion[1] = def(0, 0, 0, 3, "");
    insertion[2] = def(1, 0, 7, 3, "Ins Parameter 1");
    insertion[3] = def(2, 4, 1, 3, "Ins Parameter 2 MSB");
    insertion[4] = def(0, 0, 0, 3, "");
    groups[0] = {2, 2, 1, 1, 0, reverb, 5};
    groups[1] = {3, 3, 0, 0, 0, insertion, 5};
    table->groups = groups;
    table->groupCount = 2;
    table->groupNames = {u"Reverb block", u"Insertion block"};
    table->typeLists = {{0, reverbTypes, 3}, {3, insertionTypes, 1}};
    table->AddRef();
  }
  void TearDown() override { table->Release(); }
  static tagEFFECTPARAM Param(int16_t max, BYTE usage, BYTE display, INT_PTR offset, DWORD factor, const char* name,
                              const char* unit) {
    tagEFFECTPARAM e{};
    e.minimum = 0, e.maximum = max, e.usage = usage, e.display = display, e.table = offset, e.factor = factor;
    e.name = name, e.unit = unit;
    return e;
  }
  static Bytes Message(BYTE high, BYTE middle, BYTE low, Bytes value) {
    Bytes b = {0x43, 0x10, 0x4C, high, middle, low};
    b.insert(b.end(), value.begin(), value.end());
    b.push_back(0xF7);
    return b;
  }
  const tagEFFECTPARAM hall[2] = {Param(69, 1, 4, 1, 10, "Reverb Time", "s"), Param(2000, 1, 1, 0, 1, "Delay", "ms")};
  const tagEFFECTPARAM plate[1] = {Param(127, 0, 1, 0, 1, "Plate Level", "")};
  const tagEFFECTPARAM drive[2] = {Param(127, 2, 1, 0, 1, "Drive", ""), Param(127, 2, 1, 0, 1, "Tone", "")};
  const tagTYPEPARAMS reverbTypes[3] = {{1, 0, 0, "Hall", hall, 2}, {1, 1, 0, "Room", hall, 2}, {2, 0, 0, "Plate", plate, 1}};
  const tagTYPEPARAMS insertionTypes[1] = {{5, 0, 0, "Distortion", drive, 2}};
  tagPARAMDEF reverb[5]{}, insertion[5]{};
  tagPARAMGROUP groups[2]{};
  FakeVoiceTable* table = new FakeVoiceTable;
};

TEST_F(EffectTable, ParametersAreShownByTheEffectTypeInForce) {
  CSysexDescriber d(nullptr, table, 2);
  const struct {
    Bytes data;
    DWORD flags;
    const char* text;
    Bytes after;
    int page;
  } cases[] = {
      {Message(2, 1, 0, {1, 0}), 0, "REVERB:Reverb Type:Hall ", {1, 0}, 0},
      {Message(2, 1, 0, {1, 0}), kStepUp, "REVERB:Reverb Type:Room ", {1, 1}, 0},
      {Message(2, 1, 0, {1, 1}), kStepUp, "REVERB:Reverb Type:Plate ", {2, 0}, 0},  // on to the next MSB
      {Message(2, 1, 0, {2, 0}), kStepUp, "REVERB:Reverb Type:Plate ", {2, 0}, 0},  // the last type
      {Message(2, 1, 0, {2, 0}), kStepDown, "REVERB:Reverb Type:Room ", {1, 1}, 0},
      {Message(2, 1, 0, {1, 0}), kStepDown, "REVERB:Reverb Type:Hall ", {1, 0}, 0},
      {Message(2, 1, 0, {9, 9}), 0, "REVERB:Reverb Type: ", {9, 9}, 0},             // no such type
      // The parameters take the effect's own names, units and ranges.
      {Message(2, 1, 2, {19}), 0, "REVERB:Reverb Time:2.0 s", {19}, 0},
      {Message(2, 1, 2, {69}), kStepUp, "REVERB:Reverb Time:7.0 s", {69}, 0},
      {Message(2, 1, 3, {0x01, 0x10}), kStepUp, "REVERB:Delay:145 ms", {0x01, 0x11}, 0},
      {Message(2, 1, 3, {0x0F, 0x50}), kStepUp, "REVERB:Delay:2000 ms", {0x0F, 0x50}, 0},
      {Message(2, 1, 3, {0x7F, 0x7F}), 0, "REVERB:Delay:2000 ms", {0x0F, 0x50}, 0},  // held to 2000
      // The insertion block's first ten parameters are used by their kind: the one-byte drive
      // needs kind 1 and is unused, the two-byte tone has kind 2.
      {Message(3, 0, 2, {64}), 0, "INSERTION:Drive:64 ", {64}, 1},
      {Message(3, 0, 3, {0, 64}), 0, "INSERTION:Tone:64 ", {0, 64}, 0},
  };
  for (auto c : cases) {
    EXPECT_EQ(d.Describe(c.data.data(), c.data.size(), c.flags), c.text);
    EXPECT_EQ(Bytes(c.data.begin() + 6, c.data.end() - 1), c.after) << c.text;
    EXPECT_EQ(d.PageKind(c.data.data(), c.data.size()), c.page) << c.text;
  }
  Bytes type = Message(2, 1, 0, {0, 0});
  const auto types = d.ListValues(type.data(), type.size());
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0].text, "Hall");
  EXPECT_EQ(types[1].item, 0x0101u);
  EXPECT_EQ(types[2].text, "Plate");
  Bytes time = Message(2, 1, 2, {0});
  const auto times = d.ListValues(time.data(), time.size());
  ASSERT_EQ(times.size(), 70u);  // the effect's range, not the byte's
  EXPECT_EQ(times[69].text, "7.0 s");

  const struct {
    Bytes data;
    const char* typed;
    bool taken;
    Bytes after;
  } typed[] = {
      {Message(2, 1, 0, {1, 0}), "plate", true, {2, 0}},
      {Message(2, 1, 0, {1, 0}), "Cathedral", false, {1, 0}},
      {Message(2, 1, 2, {0}), "3.5 s", true, {34}},
      {Message(2, 1, 2, {0}), "99", true, {69}},  // held to the effect's range
      {Message(2, 1, 3, {0, 0}), "300 ms", true, {0x02, 0x2C}},
  };
  for (auto c : typed) {
    EXPECT_EQ(d.SetFromText(c.data.data(), c.data.size(), c.typed), c.taken) << c.typed;
    EXPECT_EQ(Bytes(c.data.begin() + 6, c.data.end() - 1), c.after) << c.typed;
  }
}

// A type whose parameter list is short, or an effect parameter it does not use: no value, no page.
TEST_F(EffectTable, ParametersTheTypeLacksHaveNoValue) {
  reverb[0].defaultValue = 2;  // Plate
  CSysexDescriber d(nullptr, table, 2);
  Bytes level = Message(2, 1, 2, {10}), second = Message(2, 1, 3, {0, 10});
  EXPECT_EQ(d.Describe(level.data(), level.size()), "REVERB:Plate Level:10 ");
  EXPECT_EQ(d.PageKind(level.data(), level.size()), 1);  // usage 0
  EXPECT_EQ(d.Describe(second.data(), second.size()), "REVERB:Reverb Param 2:");
  EXPECT_EQ(d.PageKind(second.data(), second.size()), 1);
  EXPECT_FALSE(d.SetFromText(second.data(), second.size(), "5"));
  EXPECT_TRUE(d.ListValues(second.data(), second.size()).empty());
}

}  // namespace
}  // namespace entrybank::test

namespace entrybank::test {
namespace {

TEST(UniversalTexts, ValueTextsOfThePages) {
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {DestinationValueText(0, 40), "-24semitones"}, {DestinationValueText(0, 39), ""},
      {DestinationValueText(1, 0), "-9600cents"},    {DestinationValueText(1, 127), "9450cents"},
      {DestinationValueText(2, 0), "-100.00%"},      {DestinationValueText(2, 96), "50.00%"},
      {DestinationValueText(2, 65), "1.56%"},        {DestinationValueText(2, 63), "-1.56%"},
      {DestinationValueText(2, 127), "100.00%"},     {ReverbValueText(0, 8), "GM Plate"},
      {ReverbValueText(0, 5), ""},                   {ReverbValueText(1, 0), "0.6s"},
      {ReverbValueText(1, 64), "2.1s"},              {ReverbValueText(1, 127), "11.0s"},
      {ChorusValueText(0, 5), "GM Flanger"},         {ChorusValueText(1, 0), "0.00Hz"},
      {ChorusValueText(1, 127), "15.5Hz"},           {ChorusValueText(3, 9), "9"},
      {KeyBasedValueText(10, 1), "L63"},             {KeyBasedValueText(10, 64), "C"},
      {KeyBasedValueText(10, 127), "R63"},           {KeyBasedValueText(10, 0), ""},
      {KeyBasedValueText(7, 127), "100.00%"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(UniversalTexts, MessagesAreNamedByTheirSummaries) {
  CSysexDescriber d(nullptr, nullptr, 2);
  const struct {
    Bytes data;
    const char* text;
  } cases[] = {
      // Channel pressure to pitch +2 semitones and amplitude.
      {{0x7F, 0x7F, 0x09, 0x01, 0x00, 0x00, 0x42, 0x01, 0x40, 0x02, 0x40, 0x03, 0, 0x04, 0, 0x05, 0, 0xF7},
       "Ctrl Dest Set After Touch:Ch0/2semitones/0cents/0.00%/0/0/0/"},
      {{0x7F, 0x7F, 0x0A, 0x01, 0x09, 0x24, 0x07, 0x7F, 0x0A, 0x40, 0x5B, 0x10, 0x5D, 0x20, 0xF7},
       "Key-Based Inst Ctrl:Ch9/Key36/100.00%/C/16/32/"},
      {{0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x04, 0x01, 0x40, 0xF7},
       "Global Prm Ctrl Rev:Hall L/2.1s/"},
  };
  for (auto c : cases) EXPECT_EQ(d.Describe(c.data.data(), c.data.size()), c.text);
}

}  // namespace
}  // namespace entrybank::test

#include "plugins/entrybank/pages/BitmapPicture.h"

namespace entrybank::test {
namespace {

// The picture a display bitmap message carries: from its start index, only indices below 48,
// written back where they came from.
TEST(BitmapPicture, TakesAndWritesTheCarriedBytes) {
  auto message = [](BYTE start, size_t count, BYTE fill) {
    Bytes b = {0x43, 0x10, 0x4C, 0x06, 0x00, start};
    b.insert(b.end(), count, fill);
    b.push_back(0xF7);
    return b;
  };
  const struct {
    Bytes data;
    int first, last;  // the picture bytes it fills
  } cases[] = {
      {message(0, 48, 0x11), 0, 47},
      {message(40, 8, 0x11), 40, 47},
      {message(44, 8, 0x11), 44, 47},  // past 48: not taken
      {message(50, 2, 0x11), 48, 47},  // nothing
  };
  for (auto c : cases) {
    CBitmapPicture p;
    ASSERT_TRUE(p.Read(c.data.data(), c.data.size()));
    for (int i = 0; i < CBitmapPicture::kBytes; ++i)
      EXPECT_EQ(p.Bytes()[i], i >= c.first && i <= c.last ? 0x11 : 0) << i;
    p.ReverseAll();
    p.Write(c.data.data(), c.data.size());
    if (c.first <= c.last) {
      EXPECT_EQ(c.data[6], c.first < 32 ? 0x6E : 0x60);
    }
    EXPECT_EQ(c.data.back(), 0xF7);
  }
  Bytes tooShort = {0x43, 0x10, 0x4C, 0x06, 0x00, 0xF7};
  CBitmapPicture p;
  EXPECT_FALSE(p.Read(tooShort.data(), tooShort.size()));
  // Cells: the grid's right and bottom edges are outside; columns 14 and 15 in bits 6 and 5.
  EXPECT_EQ(CBitmapPicture::CellAt(12, 24), 0);
  EXPECT_EQ(CBitmapPicture::CellAt(395, 215), 255);
  EXPECT_EQ(CBitmapPicture::CellAt(396, 100), -1);
  EXPECT_EQ(CBitmapPicture::CellAt(100, 216), -1);
  EXPECT_EQ(CBitmapPicture::ByteOf(15), 32);
  EXPECT_EQ(CBitmapPicture::BitOf(15), 0x20);
  EXPECT_EQ(CBitmapPicture::ByteOf(16 * 3 + 8), 16 + 3);
}

// Dots from a text's bitmap: a cell is set by the zero bits its colour depth asks for.
TEST(BitmapPicture, DotsFromBitsByColourDepth) {
  // One-bit pixels, 16 wide: one bit a cell, a zero bit sets it.
  Bytes mono = {0x7F, 0xFF, 0xFF, 0xFE};
  CBitmapPicture p;
  p.FromBits(mono, 1, 1, 16);
  EXPECT_TRUE(p.IsSet(0));
  EXPECT_FALSE(p.IsSet(1));
  EXPECT_TRUE(p.IsSet(31));
  // 32-bit pixels, 16 wide: 32 bits a cell; it needs 16 zero bits (w / 2 + 8).
  Bytes deep(8 * 4, 0xFF);
  deep[0] = deep[1] = 0x00;        // 16 zero bits in cell 0
  deep[4] = 0x00, deep[5] = 0x80;  // 15 in cell 1
  p.FromBits(deep, 32, 1, 16);
  EXPECT_TRUE(p.IsSet(0));
  EXPECT_FALSE(p.IsSet(1));
}

}  // namespace
}  // namespace entrybank::test
