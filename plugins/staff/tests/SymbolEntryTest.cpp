// The entries the staff window keeps of selected and dragged symbols: the character each is
// shown with while it is dragged, and the texts of the worded marks.
#include <gtest/gtest.h>

#include <string>

#include "plugins/staff/notation/SymbolEntries.h"

namespace {

TEST(StaffSymbolEntry, TheEditGlyphFollowsTheSymbolsEntryFlagsAndGraceKind) {
  struct Row {
    int index, flags;
    bool grace;
    int glyph;
  };
  const Row rows[] = {
      // Grace notes by their kind; a kind the table has not, none.
      {85, 0, true, 95}, {86, 2, true, 172}, {87, 0, true, 204}, {88, 0, true, 0},
      // Tablature frets 0 to 24 and the fret out of range.
      {31, 0, false, 205}, {43, 3, false, 217}, {55, 0, false, 229}, {56, 0, false, 159},
      // The percussion heads, flags or not.
      {21, 0, false, 238}, {22, 0, false, 103}, {24, 2, false, 105}, {25, 0, false, 97}, {30, 0, false, 102},
      // Heads: two entries to a value, each flag one value shorter, a 64th at most.
      {0, 0, false, 184}, {1, 0, false, 184}, {2, 0, false, 237}, {4, 0, false, 238}, {5, 1, false, 239},
      {4, 2, false, 240}, {4, 3, false, 241}, {4, 4, false, 106}, {12, 3, false, 106}, {20, 0, false, 106},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "entry " << r.index << ", " << r.flags << " flags" << (r.grace ? ", grace" : ""));
    CStaffSymbolEntry e(1, 2, 3, 4, nullptr, nullptr, nullptr, 0);
    e.SetGlyph(r.index, r.flags, TRUE, r.grace);
    EXPECT_EQ(e.m_editGlyph, r.glyph);
    EXPECT_EQ(e.m_dotted, r.grace ? 0 : 1) << "a grace note is never dotted";
  }
}

TEST(StaffSymbolEntry, AnEntryKeepsItsBoxAndEventAndNamesNoScoreItemUntilTold) {
  int anchor[3] = {};
  const auto at = [&](int i) { return reinterpret_cast<POSITION>(&anchor[i]); };
  CStaffSymbolEntry e(10, 20, 30, 40, at(0), at(1), at(2), 5);
  EXPECT_EQ(e.m_rect, CRect(10, 20, 30, 40));
  EXPECT_EQ(e.m_track, at(0));
  EXPECT_EQ(e.m_block, at(1));
  EXPECT_EQ(e.m_event, at(2));
  EXPECT_EQ(e.m_owner, -1);
  EXPECT_EQ(e.m_index, -1);
  EXPECT_EQ(e.m_flag, 5);
  CStaffSymbolData d(1, 2, 3, 4, at(0), at(1), nullptr, 7, 3);
  EXPECT_EQ(d.m_owner, 7);
  EXPECT_EQ(d.m_index, 3);
}

TEST(StaffSymbolData, TheWordedMarksTakeTheirTextAndEveryOtherCodeNone) {
  const std::pair<int, const char*> cases[] = {{158, "cresc."}, {159, "decresc."}, {160, "dim."}, {161, "sim."},
                                                {157, ""},       {162, ""},         {0, ""}};
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(code);
    CStaffSymbolData d(0, 0, 0, 0, nullptr, nullptr, nullptr, -1, -1);
    d.SetType(160, 160, 0);  // a text left by an earlier type goes
    d.SetType(2, code, 9);
    EXPECT_EQ(std::string(d.GetText()), text);
    EXPECT_EQ(d.HasText() != 0, *text != 0);
    EXPECT_EQ(d.m_placement, 2);
    EXPECT_EQ(d.m_code, code);
    EXPECT_EQ(d.m_extra, 9);
  }
}

}  // namespace
