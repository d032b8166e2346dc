// The percussion set of a new staff: the built-in tables, a "perc.ini" file read field by
// field, and the file shipped beside the module, which holds the built-in set.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plugins/score/data/Percussion.h"
#include "plugins/score/data/tests/ScoreHostFixture.h"

namespace zep::score::test {
namespace {

// Each test fills a fresh CStaffInfo through FillPercussionSet and reads it back with PercNote,
// indexed by note number, and PercGroup, indexed by group number. The path decides the source:
// where no file can be opened the built-in tables are used, otherwise the file's entries alone.
// TempIni writes through a temporary stream that closes at the end of its statement, so the text
// is on disk before the path is returned. The file name carries the process id, so a second call
// in the same process overwrites the first file, and the caller removes it.
std::string TempIni(const std::string& text) {
  const std::string path = ::testing::TempDir() + "perc_" + std::to_string(::getpid()) + ".ini";
  std::ofstream(path) << text;
  return path;
}

TEST(PercussionSet, BuiltInTablesServeWithoutAFile) {
  CStaffInfo info;
  FillPercussionSet(&info, ::testing::TempDir() + "no-such-dir/perc.ini");
  const struct {
    int note;
    const char* name;
    BYTE group, style;
  } notes[] = {
      {36, "Kick", 3, 0},        {42, "Hi-HatClosed", 0, 1}, {0, "C-2", 127, 0},   {79, "G4", 18, 3},
      {11, "B-2", 127, 0},       {60, "Bongo H", 18, 3},     {127, "G8", 127, 0}, {13, "Surdo Mute", 18, 3},
      {84, "Bell Tree", 18, 3},  {85, "C#5", 127, 0},        {51, "RideCymbal 1", 6, 2},
  };
  // Group 127 with style 0 goes with the notes that carry only a pitch name. The octave is note /
  // 12 - 2: note 85 gives 7 - 2 = 5 and remainder 1, hence C#5. Note 79 also has a pitch name, G4,
  // but belongs to group 18.
  for (const auto& n : notes) {
    const CPercNote* p = info.PercNote(n.note);
    EXPECT_EQ(std::string(p->m_name), n.name) << n.note;
    EXPECT_EQ(p->m_group, n.group) << n.note;
    EXPECT_EQ(p->m_style, n.style) << n.note;
  }
  const struct {
    int group;
    BYTE bytes[3];
  } groups[] = {{3, {11, 0, 1}}, {4, {14, 0, 1}}, {5, {0, 0, 0}}, {17, {10, 0, 0}}, {25, {8, 0, 0}}};
  for (const auto& g : groups) {
    const CPercGroupe* p = info.PercGroup(g.group);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(p->m_bytes[b], g.bytes[b]) << g.group;
    EXPECT_EQ(p->m_value, 0u) << g.group;
  }
}

TEST(PercussionSet, AFileIsReadFieldByFieldAndReplacesTheTablesWhole) {
  const std::string path = TempIni(
      "[DRUM GROUPE]\n3=300,11,0,1\n4= -1,,7,  8x\n"
      "[DRUM SET]\n36=Big Kick,2,5\n37=Rim,,300\n");
  CStaffInfo info;
  FillPercussionSet(&info, path);
  // 300 - 256 = 44. The field itself is wider than a byte, so the cut happens while reading.
  EXPECT_EQ(info.PercGroup(3)->m_value, 44u);  // cut to its low byte
  EXPECT_EQ(info.PercGroup(3)->m_bytes[0], 11);
  EXPECT_EQ(info.PercGroup(3)->m_bytes[2], 1);
  EXPECT_EQ(info.PercGroup(4)->m_value, 255u);  // empty fields skipped, leading blanks and sign read
  EXPECT_EQ(info.PercGroup(4)->m_bytes[0], 7);
  EXPECT_EQ(info.PercGroup(4)->m_bytes[1], 8);
  EXPECT_EQ(info.PercGroup(4)->m_bytes[2], 0);
  EXPECT_EQ(std::string(info.PercNote(36)->m_name), "Big Kick");
  EXPECT_EQ(info.PercNote(36)->m_style, 2);
  EXPECT_EQ(info.PercNote(36)->m_group, 5);
  EXPECT_EQ(info.PercNote(37)->m_style, 44);  // the second field present is the style
  // Keys the file lacks are not taken from the tables.
  EXPECT_EQ(std::string(info.PercNote(42)->m_name), "");
  EXPECT_EQ(info.PercNote(42)->m_group, 0);
  EXPECT_EQ(info.PercGroup(2)->m_bytes[0], 0);
  std::remove(path.c_str());
}

TEST(PercussionSet, TheShippedFileHoldsTheBuiltInSet) {
  const std::string shipped = BinDir() + "/perc.ini";
  // Stops here if the file is missing: both sets would then come from the tables and the
  // comparison would prove nothing.
  ASSERT_TRUE(std::ifstream(shipped).good()) << shipped;
  CStaffInfo fromFile, builtIn;
  FillPercussionSet(&fromFile, shipped);
  // The suffix names a file that does not exist, which selects the built-in tables.
  FillPercussionSet(&builtIn, shipped + ".absent");
  for (int n = 0; n < CStaffInfo::kPercNotes; ++n) {
    EXPECT_EQ(std::string(fromFile.PercNote(n)->m_name), std::string(builtIn.PercNote(n)->m_name)) << n;
    EXPECT_EQ(fromFile.PercNote(n)->m_group, builtIn.PercNote(n)->m_group) << n;
    EXPECT_EQ(fromFile.PercNote(n)->m_style, builtIn.PercNote(n)->m_style) << n;
  }
  for (int g = 0; g < CStaffInfo::kPercGroups; ++g) {
    for (int b = 0; b < 3; ++b) EXPECT_EQ(fromFile.PercGroup(g)->m_bytes[b], builtIn.PercGroup(g)->m_bytes[b]) << g;
    EXPECT_EQ(fromFile.PercGroup(g)->m_value, builtIn.PercGroup(g)->m_value) << g;
  }
}

}  // namespace
}  // namespace zep::score::test
