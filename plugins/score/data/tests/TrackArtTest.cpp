// Score tracks and articulation groups: ordered lists, line-number upkeep, and the stored
// forms of groups, the art map (in its bucket order) and staff settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/tests/ScoreHostFixture.h"
#include "plugins/score/data/Track.h"
#include "plugins/score/data/tests/ArchiveUtil.h"
#include "plugins/score/data/tests/Packed.h"

namespace zep::score::test {
namespace {

CArt* Group(CScoreDoc& doc, LONG art, LONG time) {
  auto* g = new CArt(art);
  g->m_groupTime = time;
  doc.ArtMap().SetAt(art, g);
  return g;
}

std::vector<LONG> Numbers(const CArtNumberList& list) {
  std::vector<LONG> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(CTrack::GetNextNumber(list, p));
  return out;
}

TEST(ScoreTracks, ListsStayInGroupTimeOrderWithEqualTimesInInsertionOrder) {
  Ref<CScoreDoc> doc(new CScoreDoc);
  CTrack track(doc.get(), nullptr);
  const struct {
    LONG art, time;
  } groups[] = {{1, 480}, {2, 480}, {3, 480}, {4, 240}, {5, 0}, {6, 960}, {7, 480}};
  for (const auto& g : groups) {
    Group(*doc.get(), g.art, g.time);
    EXPECT_EQ(track.AddItem(g.art, g.time), 1);
  }
  EXPECT_EQ(Numbers(track.m_items), (std::vector<LONG>{5, 4, 1, 2, 3, 7, 6}));
  EXPECT_EQ(track.AddItem(-1, 0), 0);
  // An unknown number counts as time -1.
  track.AddMark(9, 100);
  track.AddMark(8, 0);
  EXPECT_EQ(Numbers(track.m_marks), (std::vector<LONG>{9, 8}));
  EXPECT_TRUE(track.HasItem(7));
  EXPECT_EQ(track.RemoveItem(7), 1);
  EXPECT_EQ(track.RemoveItem(7), 0);
  EXPECT_FALSE(track.HasItem(7));
  POSITION end = nullptr;
  EXPECT_EQ(CTrack::GetNextNumber(track.m_items, end), -1);
}

CNote* NoteAt(CArt& g, LONG offset, std::initializer_list<LONG> lines = {}) {
  auto* n = new CNote;
  n->m_timeOffset = offset;
  int slot = 0;
  for (LONG id : lines) n->SetLine(slot++, 1, id);
  EXPECT_EQ(g.InsertObject(n, offset), 1);
  return n;
}

TEST(ScoreTracks, ObjectsGoBeforeThoseOfEqualOffsetAndLineNumbersCompact) {
  CArt g(1);
  CNote* a = NoteAt(g, 0, {0});
  CNote* b = NoteAt(g, 240, {3});
  CNote* c = NoteAt(g, 240, {5});
  EXPECT_EQ(g.GetItem(0), a);
  EXPECT_EQ(g.GetItem(1), c);
  EXPECT_EQ(g.GetItem(2), b);
  EXPECT_EQ(g.GetItem(3), nullptr);
  EXPECT_EQ(g.GetItem(-1), nullptr);
  EXPECT_EQ(g.MaxGroupId(), 5);
  EXPECT_EQ(g.FirstFreeGroupId(), 1);
  g.CompactGroupIds();
  EXPECT_EQ(a->GetLineNumber(0), 0);
  EXPECT_EQ(b->GetLineNumber(0), 2);
  EXPECT_EQ(c->GetLineNumber(0), 1);
  EXPECT_FALSE(g.IsMarkGroup());
  EXPECT_EQ(g.ShiftGroupIds(-1), 0);  // 0 would go negative; what came before stays shifted
  EXPECT_EQ(g.ShiftGroupIds(3), 1);
  EXPECT_EQ(a->GetLineNumber(0), 3);
  EXPECT_EQ(a->GetLineNumber(1), -1);
  g.ShiftTimes(-300);
  EXPECT_EQ(b->m_timeOffset, 0);

  CDispList list;
  POSITION pos = list.GetHeadPosition();
  for (LONG t : {0, 240, 240, 480}) {
    auto* n = new CNote;
    n->m_timeOffset = t;
    n->m_pitch = static_cast<BYTE>(t / 10);
    ASSERT_EQ(list.InsertSortedFrom(pos, t, n), 1);
  }
  auto* mid = new CNote;
  mid->m_timeOffset = 240;
  POSITION from = list.GetHeadPosition();
  ASSERT_EQ(list.InsertSortedFrom(from, 240, mid), 1);
  EXPECT_EQ(list.GetAt(3), mid);  // after both of equal offset
  CScoreItem* named = nullptr;
  ASSERT_EQ(list.GetAt(from, &named), 1);
  EXPECT_EQ(named, list.GetAt(4));  // the object it went before
}

TEST(ScoreTracks, AGroupIsStoredWithItsObjectsAndReadBackUnlinked) {
  // The module carries classes of the same names; reading must still make this build's.
  void* module = dlopen(ModulePath().c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  CArt g(0x77);
  g.m_groupTime = -5;
  g.m_blockIndex = 3;
  g.m_hostBlock = reinterpret_cast<POSITION>(0x1000);
  g.AddGeneratedEvent(reinterpret_cast<POSITION>(0x2000));
  NoteAt(g, 0)->m_pitch = 60;
  auto* m = new CMark;
  m->m_kind = 12;
  g.InsertObject(m, 10);
  const Bytes stored = Stored([&](CArchive& ar) { g.Serialize(ar); });
  Bytes expected;
  Put32(expected, 0x77);
  Put32(expected, 1);
  Put32(expected, 3);
  Put32(expected, static_cast<uint32_t>(-5));
  Put16(expected, 2);
  PutNewClass(expected, 2, "CNote");
  const Bytes note = Stored([&](CArchive& ar) { g.GetItem(0)->Serialize(ar); });
  expected.insert(expected.end(), note.begin(), note.end());
  PutNewClass(expected, 2, "CMark");  // the note object took index 2, so this class is 3
  const Bytes mark = Stored([&](CArchive& ar) { m->Serialize(ar); });
  expected.insert(expected.end(), mark.begin(), mark.end());
  EXPECT_EQ(stored, expected);

  CArt back;
  back.m_hostBlock = reinterpret_cast<POSITION>(0x1);
  int cause = -1;
  ASSERT_TRUE(Load(stored, [&](CArchive& ar) { back.Serialize(ar); }, &cause)) << cause;
  EXPECT_EQ(back.m_art, 0x77);
  EXPECT_EQ(back.m_live, 1);
  EXPECT_EQ(back.m_groupTime, -5);
  EXPECT_EQ(back.m_hostBlock, nullptr);
  EXPECT_TRUE(back.m_generated.IsEmpty());
  ASSERT_EQ(back.m_objects.GetCount(), 2);
  EXPECT_TRUE(back.GetItem(1)->IsKindOf(RUNTIME_CLASS(CMark)));
  EXPECT_EQ(static_cast<CNote*>(back.GetItem(0))->m_pitch, 60);

  // An object list naming another serialisable class is refused.
  Bytes wrong;
  for (int i = 0; i < 4; ++i) Put32(wrong, 0);
  Put16(wrong, 1);
  PutNewClass(wrong, 2, "CEvnt");
  const Bytes ev = Stored([&](CArchive& ar) {
    CEvnt e;
    e.Serialize(ar);
  });
  wrong.insert(wrong.end(), ev.begin(), ev.end());
  CArt refused;
  cause = -1;
  EXPECT_FALSE(Load(wrong, [&](CArchive& ar) { refused.Serialize(ar); }, &cause));
  EXPECT_EQ(cause, CArchiveException::badClass);
  EXPECT_EQ(refused.m_objects.GetCount(), 0);
  dlclose(module);
}

TEST(ScoreTracks, TheArtMapIsStoredBucketByBucketNewestFirst) {
  CArtMap map;
  for (LONG art : {1, 16, 272, 0, 33}) {
    auto* g = new CArt(art);
    g->m_groupTime = art * 10;
    map.SetAt(art, g);
  }
  // Buckets: (art >> 4) % 17; 0, 1 and 272 share bucket 0, 16 is in 1, 33 in 2.
  const Bytes stored = Stored([&](CArchive& ar) { map.Serialize(ar); });
  Bytes expected;
  Put16(expected, 5);
  for (LONG art : {0, 272, 1, 16, 33}) {
    Put32(expected, static_cast<uint32_t>(art));
    Put32(expected, 1);
    Put32(expected, 0);
    Put32(expected, static_cast<uint32_t>(art * 10));
    Put16(expected, 0);
  }
  EXPECT_EQ(stored, expected);
  // Reading: a later group with a number already read replaces the earlier one.
  Bytes twice = expected;
  twice[0] = 7;
  for (const auto& [art, time] : {std::pair<uint32_t, uint32_t>{16, 999}, {1, 777}}) {
    Put32(twice, art);
    Put32(twice, 0);
    Put32(twice, 0);
    Put32(twice, time);
    Put16(twice, 0);
  }
  CArtMap back;
  ASSERT_TRUE(Load(twice, [&](CArchive& ar) { back.Serialize(ar); }));
  EXPECT_EQ(back.GetCount(), 5u);
  // Each group read goes first in its bucket; one replacing another leaves the rest in order.
  std::vector<std::pair<LONG, LONG>> order;  // number, time
  back.ForEach([&](CArt* g) { order.emplace_back(g->m_art, g->m_groupTime); });
  EXPECT_EQ(order, (std::vector<std::pair<LONG, LONG>>{{1, 777}, {272, 2720}, {0, 0}, {16, 999}, {33, 330}}));
  ASSERT_NE(back.Lookup(16), nullptr);
  EXPECT_EQ(back.Lookup(16)->m_groupTime, 999);
  EXPECT_EQ(back.Lookup(16)->m_live, 0);
  EXPECT_EQ(back.Lookup(272)->m_groupTime, 2720);
  EXPECT_EQ(back.Lookup(5), nullptr);
  CArt* taken = back.RemoveKey(272);
  ASSERT_NE(taken, nullptr);
  delete taken;
  EXPECT_EQ(back.Lookup(272), nullptr);
}

// Numbers the index keeps in its open table (negative ones) whose slots meet (the lowest
// number and 15, 31 and 47 above it start at the table's last slot and wrap round to its first,
// where 0, 16 and 32 above it start) stay found whichever of them go first, and a number taken
// out can come back.
TEST(ScoreTracks, NumbersSharingIndexSlotsStayFoundAsOthersGo) {
  const std::vector<LONG> offsets = {15, 31, 47, 0, 16, 1, 32, 17};
  const std::vector<std::vector<LONG>> offsetOrders = {
      offsets, {17, 32, 1, 16, 0, 47, 31, 15}, {31, 0, 47, 16, 15, 17, 1, 32}, {15, 0, 1, 31, 16, 17, 47, 32}};
  auto lowest = [](std::vector<LONG> v) {
    for (LONG& art : v) art += std::numeric_limits<LONG>::min();
    return v;
  };
  const std::vector<LONG> arts = lowest(offsets);
  for (const auto& offsetOrder : offsetOrders) {
    const std::vector<LONG> order = lowest(offsetOrder);
    CArtMap map;
    for (LONG art : arts) map.SetAt(art, new CArt(art));
    std::vector<LONG> left = arts;
    for (size_t i = 0; i < order.size(); ++i) {
      delete map.RemoveKey(order[i]);
      std::erase(left, order[i]);
      EXPECT_EQ(map.RemoveKey(order[i]), nullptr) << order[i];
      if (i == 3) {
        // Half gone: the first one taken comes back.
        map.SetAt(order[0], new CArt(order[0]));
        left.push_back(order[0]);
      }
      EXPECT_EQ(map.GetCount(), left.size());
      for (LONG art : arts) {
        const bool kept = std::find(left.begin(), left.end(), art) != left.end();
        CArt* g = map.Lookup(art);
        EXPECT_EQ(g != nullptr, kept) << art << " after " << order[i];
        if (g) {
          EXPECT_EQ(g->m_art, art);
        }
      }
    }
  }
}

// The index answers as a plain map does over entries, entries replacing the group under a
// number held (as the art map does with the slot given back), and erasures: for numbers made
// in order from 0, numbers coming down from above (held apart until the array reaches them),
// numbers far apart, negative and at the ends of the range, and an index reserved for fewer
// numbers than it then takes. Swapping and clearing leave the answers where they belong.
TEST(ScoreTracks, TheArtIndexAnswersAsAPlainMap) {
  constexpr LONG kMin = std::numeric_limits<LONG>::min(), kMax = std::numeric_limits<LONG>::max();
  auto range = [](LONG from, LONG to, LONG step) {
    std::vector<LONG> v;
    for (LONG a = from; step > 0 ? a < to : a > to; a += step) v.push_back(a);
    return v;
  };
  struct Step {
    bool enter;  // else erase
    std::vector<LONG> arts;
  };
  const struct {
    const char* what;
    size_t reserved;
    std::vector<Step> steps;
  } rows[] = {
      {"in order from 0", 0, {{true, range(0, 200, 1)}, {false, range(0, 200, 3)}, {true, range(0, 300, 2)}}},
      {"coming down", 0, {{true, range(300, -1, -1)}, {false, range(0, 300, 5)}, {true, range(150, 400, 1)}}},
      {"far apart and at the ends",
       0,
       {{true, {kMin, -1, kMax, 1 << 30, 0, 17, -17}},
        {true, range(1000, 100000, 997)},
        {false, {kMin, kMax, 17, 5}},
        {true, {kMin, kMax, 17, -1, 1 << 30}},
        {true, range(0, 100, 1)}}},
      {"reserved, then more",
       64,
       {{true, {-5, 100, 5000, 63}}, {true, range(0, 200, 1)}, {false, range(50, 150, 1)}, {true, {5000, -5, 100, 60}}}},
  };
  for (const auto& r : rows) {
    std::vector<std::unique_ptr<CArt>> groups;
    std::map<LONG, CArt*> model;
    CArtIndex index;
    index.Reserve(r.reserved);
    auto check = [&](const CArtIndex& ix, const std::map<LONG, CArt*>& m, const char* when) {
      EXPECT_EQ(ix.Size(), m.size()) << r.what << ", " << when;
      for (const auto& [art, g] : m) EXPECT_EQ(ix.Find(art), g) << r.what << ", " << when << ": " << art;
      for (const Step& step : r.steps)
        for (LONG art : step.arts)
          for (LONG near : {art, art == kMin ? art : art - 1, art == kMax ? art : art + 1})
            if (!m.count(near)) {
              EXPECT_EQ(ix.Find(near), nullptr) << r.what << ", " << when << ": " << near;
            }
    };
    for (const Step& step : r.steps) {
      for (LONG art : step.arts) {
        const auto held = model.find(art);
        if (!step.enter) {
          EXPECT_EQ(index.Erase(art), held == model.end() ? nullptr : held->second) << r.what << ": " << art;
          if (held != model.end()) model.erase(held);
          continue;
        }
        CArt* g = groups.emplace_back(std::make_unique<CArt>(art)).get();
        const auto [slot, fresh] = index.Emplace(art, g);
        EXPECT_EQ(fresh, held == model.end()) << r.what << ": " << art;
        if (!fresh) {
          EXPECT_EQ(*slot, held->second) << r.what << ": " << art;
          *slot = g;
        }
        EXPECT_EQ(*slot, g) << r.what << ": " << art;
        model[art] = g;
      }
      check(index, model, step.enter ? "entered" : "erased");
    }
    CArtIndex other;
    other.Swap(index);
    check(other, model, "swapped");
    check(index, {}, "swapped away");
    other.Clear();
    check(other, {}, "cleared");
    CArt* again = groups.emplace_back(std::make_unique<CArt>(7)).get();
    EXPECT_TRUE(other.Emplace(7, again).second) << r.what;
    EXPECT_EQ(other.Find(7), again) << r.what;
  }
}

// Groups read into a map of their own are taken over by the document's: into an empty map in
// their order, into a filled one before its own groups in each bucket, a number both hold
// taking the old group's place; the stored order shows the result.
TEST(ScoreTracks, TakingGroupsOverKeepsTheStoredOrder) {
  auto order = [](const CArtMap& m) {
    std::vector<std::pair<LONG, LONG>> out;  // number, time
    m.ForEach([&](CArt* g) { out.emplace_back(g->m_art, g->m_groupTime); });
    return out;
  };
  auto fill = [](CArtMap& m, std::initializer_list<LONG> arts, LONG time) {
    for (LONG art : arts) {
      auto* g = new CArt(art);
      g->m_groupTime = time;
      m.SetAt(art, g);
    }
  };
  struct Row {
    const char* what;
    std::initializer_list<LONG> own, taken;
    std::vector<std::pair<LONG, LONG>> after;
  };
  const Row rows[] = {
      {"into an empty map", {}, {1, 272, 16}, {{272, 2}, {1, 2}, {16, 2}}},
      // 0, 1 and 272 share bucket 0: the taken 272 and 0 go before the own 1; the taken 16
      // replaces the own 16 where it stood.
      {"into a filled map", {1, 16, 33}, {0, 272, 16}, {{272, 2}, {0, 2}, {1, 1}, {16, 2}, {33, 1}}},
  };
  for (const Row& r : rows) {
    CArtMap mine, read;
    fill(mine, r.own, 1);
    fill(read, r.taken, 2);
    mine.TakeAll(read);
    EXPECT_EQ(order(mine), r.after) << r.what;
    EXPECT_EQ(read.GetCount(), 0u) << r.what;
    EXPECT_EQ(order(read).size(), 0u) << r.what;
    for (const auto& [art, time] : r.after) {
      ASSERT_NE(mine.Lookup(art), nullptr) << r.what;
      EXPECT_EQ(mine.Lookup(art)->m_groupTime, time) << r.what;
    }
    // Dropping groups by number leaves the others in their order.
    mine.RemoveAndDelete({272, 16, 99});
    auto left = r.after;
    std::erase_if(left, [](const auto& e) { return e.first == 272 || e.first == 16; });
    EXPECT_EQ(order(mine), left) << r.what;
    EXPECT_EQ(mine.Lookup(16), nullptr) << r.what;
  }
}

TEST(ScoreTracks, StaffSettingsAreStoredInTheirOwnOrderWithEveryNameLength) {
  CStaffInfo info;
  info.Init();
  const Bytes defaults = Stored([&](CArchive& ar) { info.Serialize(ar); });
  const Bytes head = {0, 0, 0, 0, 5, 0x10, 0x01, 15, 60, 0, 4, 0, 0, 0, 6, 0, 0, 0, 6, 2, '-', '-',
                      0, 1, 2, 3, 4, 5, 64, 59, 55, 50, 45, 40};
  ASSERT_GE(defaults.size(), head.size());
  EXPECT_EQ(Bytes(defaults.begin(), defaults.begin() + head.size()), head);

  const struct {
    int length;
    Bytes prefix;
  } names[] = {{254, {254}}, {255, {0xFF, 0xFF, 0x00}}, {0xFFFD, {0xFF, 0xFD, 0xFF}},
               {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}}, {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}};
  int i = 0;
  for (const auto& n : names) {
    info.PercNote(i)->m_name = CString(std::string(static_cast<size_t>(n.length), static_cast<char>('a' + i)).c_str());
    info.PercNote(i)->m_group = static_cast<BYTE>(i);
    ++i;
  }
  info.PercNote(127)->m_style = 9;
  info.PercGroup(25)->m_value = 0x01020304;
  info.m_instrumentType = "Guitar";
  const Bytes stored = Stored([&](CArchive& ar) { info.Serialize(ar); });
  // The first percussion note follows the fixed part: its bytes, then its name's prefix.
  const size_t first = head.size() + 4;  // "--" became "Guitar"
  ASSERT_GT(stored.size(), first + 2 + 7);
  EXPECT_EQ(stored[first], 0);
  EXPECT_EQ(Bytes(stored.begin() + first + 2, stored.begin() + first + 3), names[0].prefix);
  size_t at = first;
  for (const auto& n : names) {
    EXPECT_EQ(Bytes(stored.begin() + at + 2, stored.begin() + at + 2 + n.prefix.size()), n.prefix) << n.length;
    at += 2 + n.prefix.size() + static_cast<size_t>(n.length);
  }
  CStaffInfo back;
  ASSERT_TRUE(Load(stored, [&](CArchive& ar) { back.Serialize(ar); }));
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(back.PercNote(k)->m_name.GetLength(), names[k].length);
    EXPECT_EQ(back.PercNote(k)->m_group, k);
  }
  EXPECT_EQ(back.PercNote(127)->m_style, 9);
  EXPECT_EQ(back.PercGroup(25)->m_value, 0x01020304u);
  EXPECT_EQ(back.PercGroup(26), nullptr);
  EXPECT_EQ(back.m_instrumentType, CString("Guitar"));
  EXPECT_EQ(back.m_tuning[0], 64);
}

}  // namespace
}  // namespace zep::score::test

namespace zep::score::test {
namespace {

// The fuzz seed is a hand-made stream of one mark group and a track: it must read as meant.
TEST(ScoreTracks, TheHandMadeSeedStreamReadsAsAGroupAndATrack) {
  const char* src = std::getenv("ZEP_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  FILE* f = std::fopen((std::string(src) + "/fuzz/scoredata/corpus/group-and-track").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  Bytes bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<BYTE>(c));
  std::fclose(f);
  CArtMap map;
  CTrack track(nullptr, nullptr);
  ASSERT_TRUE(Load(bytes, [&](CArchive& ar) {
    map.Serialize(ar);
    track.Serialize(ar);
  }));
  CArt* g = map.Lookup(5);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_groupTime, 960);
  ASSERT_EQ(g->m_objects.GetCount(), 2);
  EXPECT_TRUE(g->IsMarkGroup());
  EXPECT_EQ(static_cast<CMark*>(g->GetItem(0))->m_text, CString("rit."));
  auto* note = static_cast<CNote*>(g->GetItem(1));
  ASSERT_NE(note->m_pRealBlk, nullptr);
  EXPECT_EQ(note->m_pRealBlk->GetHead()->m_bytes[0], 60);
  EXPECT_EQ(Numbers(track.m_items), (std::vector<LONG>{5}));
  EXPECT_EQ(track.m_staff.m_trackState, 5);
  EXPECT_EQ(track.m_staff.m_tuning[5], 40);
}

}  // namespace
}  // namespace zep::score::test

namespace zep::score::test {
namespace {

TEST(ScoreTracks, AStreamReferringBackToAnObjectReadBeforeIsRefused) {
  CNote n;
  const Bytes note = Stored([&](CArchive& ar) { n.Serialize(ar); });
  CEvnt e;
  const Bytes ev = Stored([&](CArchive& ar) { e.Serialize(ar); });
  const struct {
    const char* what;
    Bytes stream;
    std::function<void(CArchive&)> read;
  } cases[] = {
      {"objects of a group", [&] {
         Bytes b;
         Put16(b, 2);
         PutNewClass(b, 2, "CNote");
         b.insert(b.end(), note.begin(), note.end());
         Put16(b, 2);  // the note again, by its index
         return b;
       }(), [](CArchive& ar) { CDispList l; l.Serialize(ar); }},
      {"events of a block", [&] {
         Bytes b;
         Put16(b, 2);
         PutNewClass(b, 2, "CEvnt");
         b.insert(b.end(), ev.begin(), ev.end());
         Put16(b, 2);
         return b;
       }(), [](CArchive& ar) { CRealBlk blk; blk.Serialize(ar); }},
  };
  for (const auto& c : cases) {
    int cause = -1;
    EXPECT_FALSE(Load(c.stream, c.read, &cause)) << c.what;
    EXPECT_EQ(cause, CArchiveException::badIndex) << c.what;
  }
}

}  // namespace
}  // namespace zep::score::test

namespace zep::score::test {
namespace {

TEST(ScoreTracks, EditTargetsStartAsPlainEventsAndRepeatsAreKeptOnce) {
  CEditTargetList list;
  CEditTarget* t = nullptr;
  ASSERT_EQ(list.AddNew(&t), 1);
  EXPECT_EQ(t->m_art, -1);
  EXPECT_EQ(t->m_index, -1);
  EXPECT_EQ(Packed(t->m_note.lineId), -1);
  EXPECT_EQ(Packed(t->m_note.respell), 0);
  EXPECT_EQ(t->m_event, nullptr);
  const struct {
    LONG art, index;
  } adds[] = {{4, 0}, {4, 1}, {4, 0}, {-1, -1}, {5, 0}};
  for (const auto& a : adds) {
    auto* e = new CEditTarget;
    e->m_art = a.art;
    e->m_index = a.index;
    EXPECT_EQ(list.AddUnique(e), 1);
  }
  EXPECT_EQ(list.GetCount(), 4);  // the repeated (4, 0) and the second plain event left out
  EXPECT_EQ(list.First(), t);
  list.DeleteAll();
  EXPECT_EQ(list.First(), nullptr);
}

}  // namespace
}  // namespace zep::score::test
