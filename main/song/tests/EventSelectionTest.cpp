// The table of selected events: entries found, replaced and taken out among many others, and
// the walk of the selection that callers make while they deselect what they were handed.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "main/song/EventSelection.h"

namespace {

// Positions laid out as events lie in the song's slabs: neighbours a fixed stride apart.
std::vector<POSITION> Events(size_t n, size_t stride) {
  static std::vector<char> room(1 << 24);
  std::vector<POSITION> out;
  for (size_t i = 0; i < n; ++i) out.push_back(reinterpret_cast<POSITION>(room.data() + 64 + i * stride));
  return out;
}

POSITION Tag(uintptr_t n) { return reinterpret_cast<POSITION>(n * 16 + 0x1000); }

TEST(EventSelection, EntriesAmongManyAfterRemovals) {
  const struct {
    size_t events, stride, removeEvery;
  } cases[] = {{1, 112, 2}, {40, 112, 3}, {5000, 112, 2}, {5000, 16, 5}, {20000, 4096, 7}, {3000, 112, 1}};
  for (const auto& c : cases) {
    CEventSelection sel;
    const auto events = Events(c.events, c.stride);
    for (POSITION e : events) sel.Set({Tag(1), Tag(2), e});
    // Taken out, then some put back under another block: removed slots are passed over by
    // look-ups and taken again by entries.
    size_t kept = 0;
    for (size_t i = 0; i < events.size(); i += c.removeEvery) EXPECT_TRUE(sel.Erase(events[i]));
    for (size_t i = 0; i < events.size(); i += 2 * c.removeEvery) sel.Set({Tag(1), Tag(3), events[i]});
    for (size_t i = 0; i < events.size(); ++i) {
      const bool removed = i % c.removeEvery == 0, back = i % (2 * c.removeEvery) == 0;
      const CPosObj* o = sel.Find(events[i]);
      ASSERT_EQ(o != nullptr, !removed || back) << c.events << " " << c.stride << " at " << i;
      if (!o) continue;
      ++kept;
      EXPECT_EQ(o->event, events[i]);
      EXPECT_EQ(o->block, back ? Tag(3) : Tag(2));
    }
    EXPECT_EQ(sel.Size(), kept);
    EXPECT_FALSE(sel.Erase(Tag(7)));
    EXPECT_FALSE(sel.Contains(nullptr));
  }
}

TEST(EventSelection, WalkWhileDeselectingVisitsEachOnce) {
  // A caller takes the next entry's event, then deselects the one it was handed.
  CEventSelection sel;
  const auto events = Events(3000, 112);
  for (POSITION e : events) sel.Set({nullptr, nullptr, e});
  for (size_t i = 0; i < events.size(); i += 3) sel.Erase(events[i]);
  const size_t selected = sel.Size();
  std::set<POSITION> seen;
  for (const CPosObj* o = sel.First(); o;) {
    const POSITION here = o->event;
    EXPECT_TRUE(seen.insert(here).second);
    o = sel.After(here);
    const POSITION next = o ? o->event : nullptr;
    sel.Erase(here);
    o = next ? sel.Find(next) : nullptr;
  }
  EXPECT_EQ(seen.size(), selected);
  EXPECT_TRUE(sel.Empty());
  EXPECT_EQ(sel.First(), nullptr);
  // Emptied by removals, the table takes entries again.
  sel.Set({nullptr, nullptr, events[1]});
  EXPECT_TRUE(sel.Contains(events[1]));
  sel.Clear();
  EXPECT_FALSE(sel.Contains(events[1]));
  EXPECT_EQ(sel.Size(), 0u);
}

TEST(EventSelection, ChurnAgreesWithAMap) {
  // Rounds of removals and entries, so the table is rebuilt at its size while removed slots lie
  // in it and grows while they do: each round every answer agrees with a plain map. Events lie
  // densely (many to a page) and one to a page, where the pages' homes meet.
  for (const size_t stride : {16, 96, 4096}) {
    const auto events = Events(3000, stride);
    CEventSelection sel;
    std::map<POSITION, POSITION> want;  // event -> block
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
      for (int k = 0; k < 400; ++k) {
        const POSITION e = events[rng() % (round < 20 ? events.size() / 4 : events.size())];
        if (rng() % 3 == 0) {
          EXPECT_EQ(sel.Erase(e), want.erase(e) == 1);
        } else {
          const POSITION block = Tag(round * 400 + k);
          sel.Set({Tag(1), block, e});
          want[e] = block;
        }
      }
      ASSERT_EQ(sel.Size(), want.size()) << stride << " round " << round;
      for (POSITION e : events) {
        const CPosObj* o = sel.Find(e);
        const auto it = want.find(e);
        ASSERT_EQ(o != nullptr, it != want.end()) << stride << " round " << round;
        if (o) {
          EXPECT_EQ(o->block, it->second);
        }
      }
      std::map<POSITION, POSITION> walked, visited;
      for (const CPosObj* o = sel.First(); o; o = sel.After(o->event)) walked[o->event] = o->block;
      sel.ForEach([&](CPosObj& o) { visited[o.event] = o.block; });
      EXPECT_EQ(walked, want);
      EXPECT_EQ(visited, want);
    }
    // What ForEach changes in an entry is what Find answers after.
    sel.ForEach([](CPosObj& o) { o.track = Tag(9); });
    for (const auto& [e, block] : want) EXPECT_EQ(sel.Find(e)->track, Tag(9));
  }
}

}  // namespace
