// The chunks a measure makes its chords and heads in: objects stay where they were made while
// the arena grows over many chunks, each one is ended exactly once, and objects made after a
// clear start from their constructor, not from what the last ones left in the room.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "plugins/staff/notation/Symbols.h"

namespace zep::staff::test {
namespace {

// Big enough that a chunk holds only a few.
struct Tracked {
  static inline std::vector<int> ended;
  explicit Tracked(int id) : id(id) {}
  Tracked() = default;
  ~Tracked() { ended.push_back(id); }
  int id = -1;
  int touched = 0;
  char room[200] = {};
};

class SymbolArenaTest : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::ended.clear(); }
};

TEST_F(SymbolArenaTest, ObjectsKeepTheirPlaceAndValueAcrossChunks) {
  SymbolArena<Tracked> arena;
  std::vector<Tracked*> made;
  for (int i = 0; i < 100; ++i) {
    Tracked* t = arena.Make(i);
    ASSERT_NE(t, nullptr);
    t->touched = 1000 + i;
    made.push_back(t);
  }
  EXPECT_EQ(arena.size(), 100u);
  EXPECT_EQ(std::set<Tracked*>(made.begin(), made.end()).size(), 100u) << "two objects share a place";
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(made[i]->id, i);
    EXPECT_EQ(made[i]->touched, 1000 + i) << "object " << i << " was overwritten by a later one";
  }
  EXPECT_TRUE(Tracked::ended.empty());
}

TEST_F(SymbolArenaTest, ClearEndsEachObjectOnceAndTheNextOnesStartFresh) {
  SymbolArena<Tracked> arena;
  for (int i = 0; i < 37; ++i) arena.Make(i)->touched = 7;
  arena.Clear();
  ASSERT_EQ(Tracked::ended.size(), 37u);
  // The latest first: an object may still refer to one made before it.
  for (int i = 0; i < 37; ++i) EXPECT_EQ(Tracked::ended[i], 36 - i);
  EXPECT_EQ(arena.size(), 0u);

  // The same pool blocks come back for the next run of objects: nothing of the last run shows.
  Tracked::ended.clear();
  for (int i = 0; i < 37; ++i) {
    Tracked* t = arena.Make();
    EXPECT_EQ(t->id, -1);
    EXPECT_EQ(t->touched, 0);
    t->id = 100 + i;
  }
  EXPECT_EQ(arena.size(), 37u);
  EXPECT_TRUE(Tracked::ended.empty());
  arena.Clear();
  arena.Clear();
  EXPECT_EQ(Tracked::ended.size(), 37u) << "a second clear ends nothing again";
}

TEST_F(SymbolArenaTest, TheArenaEndsWhatItStillHolds) {
  {
    SymbolArena<Tracked> arena;
    for (int i = 0; i < 5; ++i) arena.Make(i);
  }
  EXPECT_EQ(Tracked::ended, (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST_F(SymbolArenaTest, ChordsFromTheArenaKeepTheirHeadsInOrder) {
  SymbolArena<CSymNote> chords;
  CSymHead low, mid, high;
  low.m_staffPos = 30;
  mid.m_staffPos = 34;
  high.m_staffPos = 38;
  CSymNote* first = chords.Make();
  first->AddHead(&mid);
  first->AddHead(&high);
  first->AddHead(&low);
  CSymNote* second = chords.Make();
  second->AddHead(&high);
  ASSERT_EQ(first->m_heads.size(), 3u);
  EXPECT_EQ(first->m_heads[0], &low);
  EXPECT_EQ(first->m_heads[1], &mid);
  EXPECT_EQ(first->m_heads[2], &high);
  EXPECT_EQ(first->m_bottomPos, 30);
  EXPECT_EQ(first->m_topPos, 38);
  EXPECT_EQ(first->m_headCount, 3);
  ASSERT_EQ(second->m_heads.size(), 1u);
  EXPECT_EQ(second->m_bottomPos, 38);
  EXPECT_EQ(second->m_topPos, 38);
  EXPECT_EQ(second->Chord(), second);
}

}  // namespace
}  // namespace zep::staff::test
