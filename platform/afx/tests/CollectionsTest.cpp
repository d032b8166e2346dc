#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/Array.h"
#include "platform/afx/List.h"
#include "platform/afx/Map.h"
#include "platform/afx/tests/ArchiveFixture.h"

using afxtest::ByteBuilder;
using afxtest::Bytes;
using afxtest::Load;
using afxtest::Store;

namespace {

std::string Join(const CStringList& list) {
  std::string out;
  for (POSITION pos = list.GetHeadPosition(); pos;) out += list.GetNext(pos).str() + ",";
  return out;
}

std::string JoinBackwards(const CStringList& list) {
  std::string out;
  for (POSITION pos = list.GetTailPosition(); pos;) out += list.GetPrev(pos).str() + ",";
  return out;
}

// ---- Lists ----

TEST(Lists, InsertRemoveAndWalkBothWays) {
  CStringList list;
  EXPECT_TRUE(list.IsEmpty());
  POSITION b = list.AddTail("b");
  list.AddHead("a");
  POSITION d = list.AddTail(CString("d"));
  list.InsertBefore(d, "c");
  list.InsertAfter(d, "e");
  list.InsertBefore(nullptr, "head");
  list.InsertAfter(nullptr, "tail");
  EXPECT_EQ(Join(list), "head,a,b,c,d,e,tail,");
  EXPECT_EQ(JoinBackwards(list), "tail,e,d,c,b,a,head,");
  EXPECT_EQ(list.GetCount(), 7);

  EXPECT_EQ(list.RemoveHead(), "head");
  EXPECT_EQ(list.RemoveTail(), "tail");
  list.RemoveAt(b);
  list.SetAt(d, "D");
  EXPECT_EQ(Join(list), "a,c,D,e,");
  EXPECT_EQ(list.GetHead(), "a");
  EXPECT_EQ(list.GetTail(), "e");
  EXPECT_EQ(list.GetAt(list.FindIndex(2)), "D");
  EXPECT_EQ(list.FindIndex(4), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
  EXPECT_EQ(list.Find("c"), list.FindIndex(1));
  EXPECT_EQ(list.Find("c", list.FindIndex(1)), nullptr);
  EXPECT_EQ(list.Find("zz"), nullptr);

  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  EXPECT_EQ(list.RemoveHead(), "");  // empty: a default value, no failure
}

TEST(Lists, AddWholeListsKeepTheirOrder) {
  CStringList a, b;
  a.AddTail("1");
  a.AddTail("2");
  b.AddTail("x");
  b.AddTail("y");
  a.AddHead(&b);
  a.AddTail(&b);
  EXPECT_EQ(Join(a), "x,y,1,2,x,y,");
}

// Moving a list's nodes over keeps both orders, both ways, and the positions of the moved
// entries; the list moved from is left empty and usable, moving an empty list or a list onto
// itself changes nothing.
TEST(Lists, MovingWholeListsKeepsTheirNodes) {
  const struct {
    std::vector<const char*> to, from;
    const char *after, *backwards;
  } rows[] = {{{"1", "2"}, {"x", "y"}, "1,2,x,y,", "y,x,2,1,"},
              {{}, {"x", "y"}, "x,y,", "y,x,"},
              {{"1"}, {}, "1,", "1,"},
              {{}, {}, "", ""}};
  for (const auto& r : rows) {
    CStringList to, from;
    for (const char* v : r.to) to.AddTail(v);
    for (const char* v : r.from) from.AddTail(v);
    const POSITION moved = from.GetHeadPosition();
    to.MoveTail(from);
    EXPECT_EQ(Join(to), r.after);
    EXPECT_EQ(JoinBackwards(to), r.backwards);
    EXPECT_EQ(to.GetCount(), static_cast<int>(r.to.size() + r.from.size()));
    if (moved) {
      EXPECT_EQ(to.GetAt(moved), CString(r.from.front()));
    }
    EXPECT_TRUE(from.IsEmpty());
    EXPECT_EQ(from.GetHeadPosition(), nullptr);
    from.AddTail("z");
    EXPECT_EQ(Join(from), "z,");
    to.MoveTail(to);
    EXPECT_EQ(Join(to), r.after);
  }
  // The moved nodes outlive the list they came from, which may have made them in its blocks.
  CStringList to;
  to.AddTail("1");
  {
    CStringList from;
    for (int i = 0; i < 40; ++i) from.AddTail(CString("moved entry number ") + CString(std::to_string(i).c_str()));
    from.RemoveHead();
    to.MoveTail(from);
  }
  EXPECT_EQ(to.GetCount(), 40);
  EXPECT_EQ(to.GetTail(), CString("moved entry number 39"));
  to.AddTail("2");
  while (to.GetCount() > 1) to.RemoveHead();
  EXPECT_EQ(Join(to), "2,");
}

// Nodes come from blocks the list keeps (and from the room inside a list made with its first
// node inline): long runs of inserts and removals at both ends and in the middle, runs appended
// at once, emptying and refilling, must keep every element and position right, from a list that never grows past a
// few elements to one whose blocks reach their largest size. The strings are long enough to
// live on the heap, so a node given back without its string being destroyed, or one handed out
// twice, shows under the sanitizers too.
template <class List>
void ReuseNodes() {
  struct Run {
    int steps;
    unsigned removeWeight;  // of 8: how often an element goes rather than comes
  };
  for (const Run run : {Run{40, 5}, Run{2000, 4}, Run{20000, 2}}) {
    SCOPED_TRACE(run.steps);
    List list;
    std::vector<std::pair<POSITION, std::string>> model;  // positions in list order
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int step = 0; step < run.steps; ++step) {
      const unsigned op = next() % 8;
      const std::string text = "element number " + std::to_string(step) + " of a long enough run";
      if (step % 97 == 96) {
        // A run appended at once: into the free rooms, then a block of its own.
        const int count = static_cast<int>(next() % 40);
        auto nth = [&text](int i) { return text + " " + std::to_string(i); };
        list.AddTailRun(count, [&](int i) noexcept { return CString(nth(i).c_str()); });
        std::vector<std::pair<POSITION, std::string>> added(static_cast<size_t>(count));
        POSITION p = list.GetTailPosition();
        for (int i = count; i-- > 0;) {
          added[static_cast<size_t>(i)] = {p, nth(i)};
          list.GetPrev(p);
        }
        model.insert(model.end(), added.begin(), added.end());
      } else if (step % 5000 == 4999) {
        list.RemoveAll();
        model.clear();
      } else if (op >= run.removeWeight || model.empty()) {
        if (op % 3 == 0) {
          model.insert(model.begin(), {list.AddHead(text.c_str()), text});
        } else if (op % 3 == 1 || model.empty()) {
          model.push_back({list.AddTail(text.c_str()), text});
        } else {
          const size_t at = next() % model.size();
          model.insert(model.begin() + static_cast<long>(at) + 1, {list.InsertAfter(model[at].first, text.c_str()), text});
        }
      } else if (op % 3 == 0) {
        const size_t at = next() % model.size();
        list.RemoveAt(model[at].first);
        model.erase(model.begin() + static_cast<long>(at));
      } else if (op % 3 == 1) {
        EXPECT_EQ(list.RemoveHead().str(), model.front().second);
        model.erase(model.begin());
      } else {
        EXPECT_EQ(list.RemoveTail().str(), model.back().second);
        model.pop_back();
      }
      ASSERT_EQ(list.GetCount(), static_cast<int>(model.size()));
    }
    POSITION p = list.GetHeadPosition();
    for (const auto& [pos, text] : model) {
      ASSERT_EQ(p, pos);
      EXPECT_EQ(list.GetNext(p).str(), text);
    }
    EXPECT_EQ(p, nullptr);
    // Emptied by removals alone, then filled again.
    while (!list.IsEmpty()) list.RemoveTail();
    list.AddTail("again");
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetHead().str(), "again");
  }
}

TEST(Lists, NodesReusedFromBlocksKeepEveryElementAndPosition) {
  {
    SCOPED_TRACE("nodes in blocks");
    ReuseNodes<CStringList>();
  }
  {
    SCOPED_TRACE("first node inline");
    ReuseNodes<CList<CString, LPCTSTR, true>>();
  }
}

// A class whose CObject part does not sit at its start.
struct Other {
  virtual ~Other() = default;
  int pad[3] = {1, 2, 3};
};
class CMixed : public Other, public CObject {
 public:
  int value = 0;
};

TEST(Lists, TypedListsConvertPointersProperly) {
  CMixed m1, m2;
  m1.value = 1;
  m2.value = 2;
  CTypedPtrList<CObList, CMixed*> list;
  list.AddTail(&m1);
  list.AddHead(&m2);
  POSITION pos = list.GetHeadPosition();
  EXPECT_EQ(list.GetNext(pos), &m2);
  EXPECT_EQ(list.GetNext(pos)->value, 1);
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(list.Find(&m1), list.GetTailPosition());
  EXPECT_EQ(list.RemoveTail(), &m1);

  CTypedPtrList<CPtrList, int*> ints;
  int x = 5;
  ints.AddTail(&x);
  EXPECT_EQ(*ints.GetHead(), 5);
}

TEST(Lists, StringListStoresCountThenStrings) {
  CStringList list;
  list.AddTail("ab");
  list.AddTail("");
  Bytes want = ByteBuilder().u16(2).str("ab").str("").b;
  EXPECT_EQ(Store([&](CArchive& ar) { list.Serialize(ar); }), want);
  CStringList loaded;
  Load(want, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(Join(loaded), "ab,,");
}

// ---- Arrays ----

TEST(Arrays, GrowInsertAndRemove) {
  CDWordArray a;
  a.SetSize(3, 4);
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[0], 0u);  // new elements are zero
  a[1] = 11;
  EXPECT_EQ(a.Add(12), 3);
  a.InsertAt(0, 9, 2);
  EXPECT_EQ(std::vector<DWORD>(a.GetData(), a.GetData() + a.GetSize()),
            (std::vector<DWORD>{9, 9, 0, 11, 0, 12}));
  a.InsertAt(8, 7);  // past the end: the gap is zero-filled
  EXPECT_EQ(a.GetSize(), 9);
  EXPECT_EQ(a[6], 0u);
  EXPECT_EQ(a[8], 7u);
  a.RemoveAt(1, 3);
  EXPECT_EQ(std::vector<DWORD>(a.GetData(), a.GetData() + a.GetSize()),
            (std::vector<DWORD>{9, 0, 12, 0, 0, 7}));
  a.RemoveAt(4, 100);  // clipped at the end
  EXPECT_EQ(a.GetUpperBound(), 3);
  a.RemoveAt(10);
  EXPECT_EQ(a.GetSize(), 4);
  a.SetAtGrow(5, 1);
  EXPECT_EQ(a.GetSize(), 6);
  a.ElementAt(0) = 100;
  EXPECT_EQ(a.GetAt(0), 100u);
  a.SetSize(1);
  EXPECT_EQ(a.GetSize(), 1);
}

TEST(Arrays, CopyAppendAndInsertArrays) {
  CStringArray a, b;
  a.Add("1");
  a.Add(CString("2"));
  b.Copy(a);
  EXPECT_EQ(b.Append(a), 2);
  EXPECT_EQ(b.Append(b), 4);  // appending to itself doubles it
  EXPECT_EQ(b.GetSize(), 8);
  CStringArray c;
  c.Add("x");
  b.InsertAt(1, &c);
  EXPECT_EQ(b[1], "x");
  EXPECT_EQ(b[2], "2");
  EXPECT_EQ(b.GetSize(), 9);
}

TEST(Arrays, TypedArraysConvertPointersProperly) {
  CMixed m;
  m.value = 3;
  CTypedPtrArray<CObArray, CMixed*> arr;
  arr.Add(&m);
  arr.InsertAt(0, &m);
  EXPECT_EQ(arr.GetAt(1), &m);
  EXPECT_EQ(arr[0]->value, 3);
  EXPECT_EQ(arr.GetSize(), 2);
}

TEST(Arrays, StoredFormsAreCountThenElements) {
  CWordArray w;
  w.Add(1);
  w.Add(0xABCD);
  CByteArray b;
  b.Add(7);
  CDWordArray d;
  d.Add(0x01020304);
  CStringArray s;
  s.Add("hi");
  Bytes want = ByteBuilder().u16(2).u16(1).u16(0xABCD).u16(1).u8(7).u16(1).u32(0x01020304)
                   .u16(1).str("hi").b;
  EXPECT_EQ(Store([&](CArchive& ar) {
              w.Serialize(ar);
              b.Serialize(ar);
              d.Serialize(ar);
              s.Serialize(ar);
            }),
            want);
  CWordArray w2;
  CByteArray b2;
  CDWordArray d2;
  CStringArray s2;
  Load(want, [&](CArchive& ar) {
    w2.Serialize(ar);
    b2.Serialize(ar);
    d2.Serialize(ar);
    s2.Serialize(ar);
  });
  ASSERT_EQ(w2.GetSize(), 2);
  EXPECT_EQ(w2[1], 0xABCD);
  EXPECT_EQ(b2[0], 7);
  EXPECT_EQ(d2[0], 0x01020304u);
  EXPECT_EQ(s2[0], "hi");
}

TEST(Arrays, DamagedCountEndsInEndOfFile) {
  Bytes damaged = ByteBuilder().u16(0xFFFF).u32(0x7FFFFFFF).u32(1).b;
  EXPECT_EQ(afxtest::ArchiveCause([&] {
              Load(damaged, [](CArchive& ar) {
                CDWordArray d;
                d.Serialize(ar);
              });
            }),
            CArchiveException::endOfFile);
}

// ---- Maps ----

TEST(Maps, LookupSetAtRemoveKey) {
  CMapStringToPtr map;
  int a = 1, b = 2;
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  void* out = nullptr;
  EXPECT_FALSE(map.Lookup("a", out));
  map.SetAt("a", &a);
  map["b"] = &b;
  map.SetAt("a", &b);
  EXPECT_EQ(map.GetCount(), 2);
  EXPECT_TRUE(map.Lookup("a", out));
  EXPECT_EQ(out, &b);
  EXPECT_TRUE(map.RemoveKey("a"));
  EXPECT_FALSE(map.RemoveKey("a"));
  EXPECT_FALSE(map.Lookup("a", out));
  EXPECT_EQ(map.GetCount(), 1);
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
}

std::vector<WORD> WalkKeys(const CMapWordToPtr& map) {
  std::vector<WORD> keys;
  for (POSITION pos = map.GetStartPosition(); pos;) {
    WORD key;
    void* value;
    map.GetNextAssoc(pos, key, value);
    keys.push_back(key);
  }
  return keys;
}

TEST(Maps, WalkingOrderFollowsTheBuckets) {
  // Numbers hash as value >> 4 into 17 buckets (0x110 >> 4 is 17: bucket 0 again); a bucket
  // lists its newest entry first.
  CMapWordToPtr map;
  for (WORD k : {1, 2, 3, 16, 17, 0x110}) map.SetAt(k, nullptr);
  EXPECT_EQ(WalkKeys(map), (std::vector<WORD>{0x110, 3, 2, 1, 17, 16}));
  // A new table size keeps every entry.
  map.InitHashTable(5);
  EXPECT_EQ(map.GetHashTableSize(), 5u);
  std::vector<WORD> keys = WalkKeys(map);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<WORD>{1, 2, 3, 16, 17, 0x110}));
}

TEST(Maps, StringKeysHashAsSignedCharacters) {
  EXPECT_EQ(zep::afx::HashKey("ab"), 97u * 33u + 98u);
  EXPECT_EQ(zep::afx::HashKey("\xFF"), 0xFFFFFFFFu);
}

TEST(Maps, TypedMapAndStringToStringStoredForm) {
  CMixed m;
  CTypedPtrMap<CMapWordToOb, WORD, CMixed*> typed;
  typed.SetAt(4, &m);
  CMixed* found = nullptr;
  EXPECT_TRUE(typed.Lookup(4, found));
  EXPECT_EQ(found, &m);
  POSITION pos = typed.GetStartPosition();
  WORD key = 0;
  typed.GetNextAssoc(pos, key, found);
  EXPECT_EQ(key, 4);
  EXPECT_EQ(found, &m);

  CMapStringToString strings;
  strings.SetAt("k", "v");
  Bytes want = ByteBuilder().u16(1).str("k").str("v").b;
  EXPECT_EQ(Store([&](CArchive& ar) { strings.Serialize(ar); }), want);
  CMapStringToString loaded;
  Load(want, [&](CArchive& ar) { loaded.Serialize(ar); });
  CString v;
  EXPECT_TRUE(loaded.Lookup("k", v));
  EXPECT_EQ(v, "v");
}

}  // namespace
