// The lane base of the sections: which events it holds as items, what a change of one repaints,
// and which source blocks and tracks it answers for.
#include <gtest/gtest.h>

#include "framework/section/LaneRollWnd.h"

namespace {

// Turns a small number into an opaque handle, which these tests compare but never dereference.
// Numbers start at 1 because Handle(0) would be the null handle, which has a meaning of its own
// here. The step through intptr_t widens the int to pointer size.
POSITION Handle(int n) { return reinterpret_cast<POSITION>(static_cast<intptr_t>(n)); }

// A lane of notes (kind 64) whose item covers its time's ten pixels, a pixel a tick.
class NoteLane : public CLaneRollWnd {
 public:
  // No window is created for the lane; the tests read the area to repaint from m_pending.
  NoteLane() : CLaneRollWnd(nullptr) {}
  // Calls the base first and then stores the item itself, returning its place in the list. Items
  // are kept in order of arrival, not sorted by time.
  Node AddItem(const tagMPEVENT* record, POSITION event, int flag) override {
    CLaneRollWnd::AddItem(record, event, flag);
    return m_items.insert(m_items.end(), CLaneItem{static_cast<int>(record->time), event});
  }
  // Looks at the kind alone, so a change of kind under the same handle is enough to make the lane
  // give up an item.
  BOOL AcceptsEvent(const tagMPEVENT* record) override { return record->kind == MPEVENT_NOTE; }
  // The area follows from the time only: an item at 100 covers 100 to 110 across and 0 to 20 down,
  // the rectangle expected throughout.
  CRect GetItemRect(const CLaneItem* item) override { return CRect(item->time, 0, item->time + 10, 20); }
};

tagMPEVENT Event(DWORD kind, int time) {
  // Zeroes the fields that are not set here, so that no test depends on leftover values.
  tagMPEVENT e{};
  e.kind = kind;
  e.time = time;
  return e;
}

TEST(LaneRoll, ItemsComeAndGoAsTheLaneTakesTheirEventsAndRepaintOnlyThemselves) {
  NoteLane lane;
  const tagMPEVENT note = Event(MPEVENT_NOTE, 100), control = Event(MPEVENT_CONTROL, 300);
  EXPECT_FALSE(lane.UpdateItem(Handle(2), 0, &control)) << "an event the lane does not take";
  EXPECT_EQ(lane.GetItemCount(), 0);
  EXPECT_TRUE(lane.m_pending.IsRectEmpty());
  EXPECT_TRUE(lane.UpdateItem(Handle(1), 0, &note)) << "a new note";
  ASSERT_EQ(lane.GetItemCount(), 1);
  EXPECT_EQ(lane.m_pending, CRect(100, 0, 110, 20));
  // Emptied by hand so that the next check sees only what the next call adds.
  lane.m_pending.SetRectEmpty();
  EXPECT_FALSE(lane.RemoveItem(Handle(2))) << "an event the lane does not hold";
  EXPECT_TRUE(lane.m_pending.IsRectEmpty()) << "nothing to repaint";
  EXPECT_EQ(lane.GetItemCount(), 1);
  // Same time and same handle, another kind. The update has to remove the item, and the place it
  // leaves must still be repainted.
  const tagMPEVENT changed = Event(MPEVENT_CONTROL, 100);
  EXPECT_TRUE(lane.UpdateItem(Handle(1), 0, &changed)) << "the note became another kind";
  EXPECT_EQ(lane.GetItemCount(), 0);
  EXPECT_EQ(lane.m_pending, CRect(100, 0, 110, 20));
  lane.UpdateItem(Handle(3), 0, &note);
  lane.m_pending.SetRectEmpty();
  EXPECT_TRUE(lane.RemoveItem(Handle(3)));
  EXPECT_EQ(lane.GetItemCount(), 0);
  EXPECT_EQ(lane.m_pending, CRect(100, 0, 110, 20));
}

// ResetAll drops the items and both source blocks but keeps their tracks; a null handle never
// names a source, not even a source that was never set.
TEST(LaneRoll, ResetAllKeepsTheSourceTracksAndANullHandleNamesNoSource) {
  NoteLane lane;
  const struct {
    const char* what;
    POSITION track, block;
    BOOL track1, block1, any;
  } fresh[] = {
      {"nothing set, null handles", nullptr, nullptr, FALSE, FALSE, FALSE},
      {"nothing set, null block", Handle(1), nullptr, FALSE, FALSE, FALSE},
  };
  for (const auto& c : fresh) {
    EXPECT_EQ(lane.IsSourceTrack(c.track), c.track1) << c.what;
    EXPECT_EQ(lane.IsSourceBlock(c.track, c.block), c.block1) << c.what;
    EXPECT_EQ(lane.IsAnySourceBlock(c.track, c.block), c.any) << c.what;
  }
  // Sets the first source, track and block together; the second one is written straight into its
  // fields.
  lane.SetSourceBlock(Handle(1), Handle(10));
  lane.m_track2 = Handle(2);
  lane.m_block2 = Handle(20);
  const tagMPEVENT note = Event(MPEVENT_NOTE, 0);
  // Gives the lane an item, so that the empty count after the reset means something.
  lane.UpdateItem(Handle(5), 0, &note);
  const struct {
    const char* what;
    POSITION track, block;
    // The three answers after the reset, in the order track, block, any block.
    BOOL track1, block1, any, afterReset[3];
  } cases[] = {
      {"the first source", Handle(1), Handle(10), TRUE, TRUE, TRUE, {TRUE, FALSE, FALSE}},
      {"the second source", Handle(2), Handle(20), TRUE, FALSE, TRUE, {TRUE, FALSE, FALSE}},
      {"the first track, a null block", Handle(1), nullptr, TRUE, FALSE, FALSE, {TRUE, FALSE, FALSE}},
      {"a null track, the first block", nullptr, Handle(10), FALSE, FALSE, FALSE, {FALSE, FALSE, FALSE}},
      {"another track", Handle(3), Handle(10), FALSE, FALSE, FALSE, {FALSE, FALSE, FALSE}},
  };
  // The second source shows how the questions differ: IsSourceTrack and IsAnySourceBlock look at
  // both sources, IsSourceBlock at the first only. Track and block must match together, so block
  // 10 under track 3 is refused.
  for (const auto& c : cases) {
    EXPECT_EQ(lane.IsSourceTrack(c.track), c.track1) << c.what;
    EXPECT_EQ(lane.IsSourceBlock(c.track, c.block), c.block1) << c.what;
    EXPECT_EQ(lane.IsAnySourceBlock(c.track, c.block), c.any) << c.what;
  }
  lane.ResetAll();
  EXPECT_EQ(lane.GetItemCount(), 0);
  // The same questions again. Tracks 1 and 2 are still recognised, while no block is.
  for (const auto& c : cases) {
    EXPECT_EQ(lane.IsSourceTrack(c.track), c.afterReset[0]) << c.what << " after the reset";
    EXPECT_EQ(lane.IsSourceBlock(c.track, c.block), c.afterReset[1]) << c.what << " after the reset";
    EXPECT_EQ(lane.IsAnySourceBlock(c.track, c.block), c.afterReset[2]) << c.what << " after the reset";
  }
  EXPECT_FALSE(lane.IsSourceBlock(nullptr, nullptr)) << "both blocks are null now, and so is the question";
  // Track 1 still matches and its stored block is null, so a plain comparison would say yes. Only
  // the rule about null handles makes this FALSE.
  EXPECT_FALSE(lane.IsAnySourceBlock(Handle(1), nullptr));
}

}  // namespace
