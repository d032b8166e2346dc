// The score data's lean list and the owning list over it: inserts and removals at every place
// keep both directions of the links, the inline room is taken first and again once free, and
// an insert that gets no room leaves the list as it was.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "plugins/score/data/OwnedList.h"
#include "plugins/score/data/ScoreList.h"

namespace zep::score::test {
namespace {

// Rooms from the heap, counted, that can be made to run out.
struct CountedRooms {
  static inline int live = 0;
  static inline int left = -1;  // rooms still to be had; negative: no limit
  static void* Take(size_t size) {
    if (left == 0) throw std::bad_alloc();
    if (left > 0) --left;
    ++live;
    return ::operator new(size);
  }
  static void Give(void* p, size_t) {
    --live;
    ::operator delete(p);
  }
};

class ScoreListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CountedRooms::live = 0;
    CountedRooms::left = -1;
  }
  void TearDown() override { EXPECT_EQ(CountedRooms::live, 0) << "rooms left behind"; }
};

template <class List>
std::vector<int> Forward(const List& list) {
  std::vector<int> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p));
  return out;
}
template <class List>
std::vector<int> Backward(const List& list) {
  std::vector<int> out;
  for (POSITION p = list.GetTailPosition(); p;) out.insert(out.begin(), list.GetPrev(p));
  return out;
}

using InlineList = CScoreList<int, true, CountedRooms>;
using PlainList = CScoreList<int, false, CountedRooms>;

struct EditCase {
  const char* what;
  std::vector<int> start;  // added at the tail
  std::function<void(InlineList&)> editInline;
  std::function<void(PlainList&)> editPlain;
  std::vector<int> want;
  int inlineRooms;  // rooms the inline list takes from outside after the edit
};

#define EDIT(body) [](InlineList& l) { body; }, [](PlainList& l) { body; }

TEST_F(ScoreListTest, EditsKeepTheLinksAndTakeTheInlineRoomFirst) {
  const EditCase cases[] = {
      {"add to an empty list", {}, EDIT(l.AddTail(1)), {1}, 0},
      {"add at the head before the inline node", {2}, EDIT(l.AddHead(1)), {1, 2}, 1},
      {"insert before a null position adds at the head", {2}, EDIT(l.InsertBefore(nullptr, 1)), {1, 2}, 1},
      {"insert after a null position adds at the tail", {1}, EDIT(l.InsertAfter(nullptr, 2)), {1, 2}, 1},
      {"insert in the middle", {1, 3}, EDIT(l.InsertBefore(l.Find(3), 2)), {1, 2, 3}, 2},
      {"insert after the tail", {1, 2}, EDIT(l.InsertAfter(l.GetTailPosition(), 3)), {1, 2, 3}, 2},
      {"remove the head", {1, 2, 3}, EDIT(l.RemoveAt(l.GetHeadPosition())), {2, 3}, 2},
      {"remove in the middle", {1, 2, 3}, EDIT(l.RemoveAt(l.Find(2))), {1, 3}, 1},
      {"remove the tail", {1, 2, 3}, EDIT(l.RemoveAt(l.GetTailPosition())), {1, 2}, 1},
      {"remove the only entry", {1}, EDIT(l.RemoveAt(l.GetHeadPosition())), {}, 0},
      {"the inline room is taken again once free", {1, 2},
       EDIT(l.RemoveAt(l.GetHeadPosition()); l.AddTail(3)), {2, 3}, 1},
      {"remove all, then add", {1, 2, 3}, EDIT(l.RemoveAll(); l.AddHead(4)), {4}, 0},
      {"set an entry", {1, 2}, EDIT(l.SetAt(l.GetTailPosition(), 5)), {1, 5}, 1},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    {
      InlineList l;
      for (int v : c.start) l.AddTail(v);
      c.editInline(l);
      EXPECT_EQ(Forward(l), c.want);
      EXPECT_EQ(Backward(l), c.want);
      EXPECT_EQ(l.GetCount(), static_cast<int>(c.want.size()));
      EXPECT_EQ(CountedRooms::live, c.inlineRooms);
      if (!c.want.empty()) {
        EXPECT_EQ(l.GetHead(), c.want.front());
        EXPECT_EQ(l.GetTail(), c.want.back());
      }
    }
    EXPECT_EQ(CountedRooms::live, 0);
    {
      PlainList l;
      for (int v : c.start) l.AddTail(v);
      c.editPlain(l);
      EXPECT_EQ(Forward(l), c.want);
      EXPECT_EQ(Backward(l), c.want);
      EXPECT_EQ(CountedRooms::live, static_cast<int>(c.want.size()));
    }
  }
}

#undef EDIT

// A list with several inline rooms takes them before any from outside, takes a freed one again
// whichever of them it was, and gives back to the outside only the rooms it took there.
TEST_F(ScoreListTest, SeveralInlineRoomsAreTakenFirstAndAgainOnceFree) {
  CScoreList<int, 3, CountedRooms> l;
  const struct {
    const char* what;
    std::function<void()> edit;
    std::vector<int> want;
    int outside;  // rooms taken from outside after the step
  } steps[] = {
      {"three fill the inline rooms", [&] { for (int v : {1, 2, 3}) l.AddTail(v); }, {1, 2, 3}, 0},
      {"a fourth goes outside", [&] { l.AddTail(4); }, {1, 2, 3, 4}, 1},
      {"a middle inline node leaves", [&] { l.RemoveAt(l.Find(2)); }, {1, 3, 4}, 1},
      {"its room is taken again", [&] { l.AddHead(0); }, {0, 1, 3, 4}, 1},
      {"the outside node leaves", [&] { l.RemoveAt(l.Find(4)); }, {0, 1, 3}, 0},
      {"the first inline node leaves", [&] { l.RemoveAt(l.Find(1)); }, {0, 3}, 0},
      {"two more: one inline, one outside", [&] { l.InsertAfter(l.GetHeadPosition(), 5); l.AddTail(6); }, {0, 5, 3, 6}, 1},
      {"all go", [&] { l.RemoveAll(); }, {}, 0},
      {"the rooms are all free again", [&] { for (int v : {7, 8, 9}) l.AddHead(v); }, {9, 8, 7}, 0},
  };
  for (const auto& step : steps) {
    step.edit();
    EXPECT_EQ(Forward(l), step.want) << step.what;
    EXPECT_EQ(Backward(l), step.want) << step.what;
    EXPECT_EQ(l.GetCount(), static_cast<int>(step.want.size())) << step.what;
    EXPECT_EQ(CountedRooms::live, step.outside) << step.what;
  }
}

// Positions name their entries while other nodes come and go around them.
TEST_F(ScoreListTest, PositionsHoldWhileOtherNodesChange) {
  InlineList l;
  const POSITION first = l.AddTail(1);
  const POSITION second = l.AddTail(2);
  l.AddHead(0);
  l.InsertAfter(first, 5);
  l.RemoveAt(l.GetHeadPosition());
  EXPECT_EQ(l.GetAt(first), 1);
  EXPECT_EQ(l.GetAt(second), 2);
  EXPECT_EQ(l.GetAt(l.Find(5)), 5);
  EXPECT_EQ(Forward(l), (std::vector<int>{1, 5, 2}));
  EXPECT_EQ(l.Find(7), nullptr);
}

TEST_F(ScoreListTest, AnInsertWithoutRoomLeavesTheListAsItWas) {
  InlineList l;
  CountedRooms::left = 0;
  l.AddTail(1);  // the inline room needs nothing
  EXPECT_THROW(l.AddTail(2), std::bad_alloc);
  EXPECT_THROW(l.AddHead(0), std::bad_alloc);
  EXPECT_THROW(l.InsertBefore(l.GetHeadPosition(), 0), std::bad_alloc);
  EXPECT_EQ(Forward(l), std::vector<int>{1});
  EXPECT_EQ(Backward(l), std::vector<int>{1});
  EXPECT_EQ(l.GetCount(), 1);
  CountedRooms::left = -1;
  l.AddTail(2);
  EXPECT_EQ(Forward(l), (std::vector<int>{1, 2}));
}

// An owned entry that counts the live ones.
struct Entry {
  static inline int live = 0;
  explicit Entry(int v) : value(v) { ++live; }
  ~Entry() { --live; }
  int value;
};

// Each insert of the owning list answers 0 without a room, the entry it was given deleted.
TEST_F(ScoreListTest, OwnedListDeletesTheEntryItCannotKeep) {
  using Owned = COwnedList<Entry, true, CountedRooms>;
  const struct {
    const char* what;
    std::function<int(Owned&, Entry*)> insert;
  } cases[] = {
      {"append", [](Owned& l, Entry* e) { return l.Append(e); }},
      {"add at the head", [](Owned& l, Entry* e) { return l.AddHead(e); }},
      {"insert before", [](Owned& l, Entry* e) { return l.InsertBefore(l.GetHeadPosition(), e); }},
      {"insert after", [](Owned& l, Entry* e) { return l.InsertAfter(l.GetHeadPosition(), e); }},
  };
  Entry::live = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      Owned l;
      ASSERT_EQ(l.Append(new Entry(1)), 1);
      CountedRooms::left = 0;
      EXPECT_EQ(c.insert(l, new Entry(2)), 0);
      EXPECT_EQ(Entry::live, 1);
      ASSERT_EQ(l.GetCount(), 1);
      EXPECT_EQ(l.GetHead()->value, 1);
      CountedRooms::left = -1;
      EXPECT_EQ(c.insert(l, new Entry(3)), 1);
      EXPECT_EQ(l.GetCount(), 2);
    }
    EXPECT_EQ(Entry::live, 0);
  }
}

}  // namespace
}  // namespace zep::score::test
