// Chord records and names against their tables: the record test, names with and without bass,
// table ends, root bytes from texts and the meter text.
#include <gtest/gtest.h>

#include <vector>

#include "plugins/arrange/chord/ChordNames.h"

namespace {

std::vector<BYTE> Record(BYTE root, BYTE type, BYTE bass, BYTE bassType) {
  std::vector<BYTE> d(8);
  chord::WriteChordRecord(d.data(), root, type, bass, bassType);
  return d;
}

// The later cases go past the tables: type 35, root nibble 8 and accidental nibble 7 each add
// nothing to the name. Root 0x38 with type 0 therefore has an empty name, yet the record still
// counts as a chord and the call returns TRUE.
TEST(ChordNames, NamesOfRecords) {
  const struct {
    BYTE root, type, bass, bassType;
    const char* name;
  } cases[] = {
      {0x31, 10, 127, 127, "Cm7"},    {0x44, 19, 0x35, 127, "F#7 on G"}, {0x27, 0, 0x31, 8, "Bb / Cm"},
      {0x30, 19, 127, 127, "7"},      {0x31, 21, 127, 127, "C7b5 "},     {0x07, 34, 127, 127, "Bbbbcc"},
      {0x31, 35, 127, 127, "C"},      {0x38, 0, 127, 127, ""},           {0x71, 2, 127, 127, "CM7"},
  };
  for (const auto& c : cases) {
    const std::vector<BYTE> d = Record(c.root, c.type, c.bass, c.bassType);
    // The preset text shows that even an empty name is written to the output.
    CString name = "untouched";
    ASSERT_TRUE(chord::FormatChordName(name, d.data(), 8));
    EXPECT_EQ(name, CString(c.name)) << int(c.root) << "/" << int(c.type);
    char buffer[64];
    chord::ChordNameToBuffer(d.data(), 8, buffer);
    EXPECT_STREQ(buffer, c.name);
  }
}

// Eight bytes are a minimum, so a length of 9 passes and 7 fails. A failed format must leave its
// output alone, while the buffer variant must overwrite "x" with the empty text.
TEST(ChordNames, OnlyEightBytesWithTheMarkerAreChords) {
  std::vector<BYTE> d = Record(0x31, 10, 127, 127);
  CString name = "untouched";
  EXPECT_FALSE(chord::IsChordEvent(d.data(), 7));
  EXPECT_FALSE(chord::FormatChordName(name, d.data(), 7));
  EXPECT_EQ(name, CString("untouched"));
  EXPECT_TRUE(chord::IsChordEvent(d.data(), 9));
  // One changed marker byte is enough to make the record something else.
  d[2] = 0x7C;
  EXPECT_FALSE(chord::IsChordEvent(d.data(), 8));
  EXPECT_FALSE(chord::IsChordEvent(nullptr, 8));
  char buffer[8] = "x";
  chord::ChordNameToBuffer(d.data(), 8, buffer);
  EXPECT_STREQ(buffer, "");
}

// Each pair asks for the last valid index and the one after it.
TEST(ChordNames, TableEnds) {
  EXPECT_STREQ(chord::GetRootName(7), "B");
  EXPECT_EQ(chord::GetRootName(8), nullptr);
  EXPECT_STREQ(chord::GetAccidentalName(6), "###");
  EXPECT_EQ(chord::GetAccidentalName(7), nullptr);
  EXPECT_STREQ(chord::GetChordTypeName(34), "cc");
  EXPECT_EQ(chord::GetChordTypeName(35), nullptr);
}

TEST(ChordNames, RootBytesAndMeterTexts) {
  const struct {
    const char* text;
    BYTE root;
  } roots[] = {{"Bb", 0x27}, {"B", 0x37}, {"", 0x30}, {"x", 0x30}, {"F#", 0x44}, {"GC", 0x31}, {"#", 0x40}};
  // "Bb" is root 7 plus 0x20 for the flat; "x" holds no root and keeps the natural's 0x30.
  for (const auto& r : roots) EXPECT_EQ(chord::ParseRootByte(r.text), r.root) << r.text;
  EXPECT_EQ(chord::FormatMeterText(6, 3), CString("06/08"));
  EXPECT_EQ(chord::FormatMeterText(4, 0), CString("04/01"));
  // 260 wraps to 4.
  EXPECT_EQ(chord::FormatMeterText(260, 2), CString("04/04"));
}

}  // namespace
