#include "plugins/score/data/Art.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <unordered_set>
#include <vector>

#include "plugins/score/data/FieldRun.h"

namespace zep::score {

IMPLEMENT_SERIAL(CArt, CObject, VERSIONABLE_SCHEMA | 2)

namespace {

bool IsNoteKind(const CObject* o) { return IsNoteOrGrace(o); }

}  // namespace

// ---- CDispList ----

void CDispList::Serialize(CArchive& ar) {
  // Any other class is refused by the archive as a bad class.
  SerializeObjectList<CNote>(ar, *this, RUNTIME_CLASS(CNote), RUNTIME_CLASS(CScoreItem));
}

int CDispList::InsertSortedFrom(POSITION& pos, LONG timeOffset, CScoreItem* object) {
  while (pos && m_list.GetAt(pos)->m_timeOffset <= timeOffset) m_list.GetNext(pos);
  const POSITION at = pos ? Insert(object, [&] { return m_list.InsertBefore(pos, object); })
                          : Insert(object, [&] { return m_list.AddTail(object); });
  if (!at) return 0;
  if (!pos) pos = at;
  return 1;
}

void CDispList::SortByTime() {
  std::vector<CScoreItem*> objects;
  for (POSITION pos = m_list.GetHeadPosition(); pos;) objects.push_back(m_list.GetNext(pos));
  std::stable_sort(objects.begin(), objects.end(),
                   [](const CScoreItem* a, const CScoreItem* b) { return a->m_timeOffset < b->m_timeOffset; });
  size_t i = 0;
  for (POSITION pos = m_list.GetHeadPosition(); pos; ++i) {
    const POSITION here = pos;
    m_list.GetNext(pos);
    m_list.SetAt(here, objects[i]);
  }
}

// ---- CArtNumberList ----

namespace {

// The most numbers read from the buffer in one look at it.
constexpr DWORD_PTR kNumbersAtOnce = 256;

}  // namespace

std::vector<LONG> CArtNumberList::Values() const {
  std::vector<LONG> values;
  values.reserve(static_cast<size_t>(GetCount()));
  for (POSITION pos = GetHeadPosition(); pos;) values.push_back(GetNext(pos));
  return values;
}

void CArtNumberList::Store(CArchive& ar, const std::vector<LONG>& values) {
  ar.WriteCount(static_cast<DWORD_PTR>(values.size()));
  // The archive's integers are little-endian, as the values lie in memory.
  if (!values.empty()) ar.Write(values.data(), static_cast<UINT>(values.size() * sizeof(LONG)));
}

void CArtNumberList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    Store(ar, Values());
    return;
  }
  // The numbers are taken a run at a time where they lie in the buffer; what the buffer lacks
  // is read one by one.
  for (DWORD_PTR n = ar.ReadCount(); n > 0;) {
    const UINT run = static_cast<UINT>(std::min<DWORD_PTR>(n, kNumbersAtOnce));
    if (const BYTE* at = ar.TakeBuffered(run * sizeof(LONG))) {
      AddTailRun(static_cast<int>(run), [at](int i) noexcept {
        LONG v;
        std::memcpy(&v, at + static_cast<size_t>(i) * sizeof(LONG), sizeof v);
        return v;
      });
      n -= run;
      continue;
    }
    LONG v;
    ar >> v;
    AddTail(v);
    --n;
  }
}

// ---- CArt ----

void CArt::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    WriteFields(ar, m_art, m_live, m_blockIndex, m_groupTime);
  } else {
    LONG index;
    ReadFields(ar, m_art, m_live, index, m_groupTime);
    m_hostBlock = nullptr;  // relinked from the song's events after loading
  }
  m_objects.Serialize(ar);
}

int CArt::InsertObject(CScoreItem* object, LONG timeOffset) {
  POSITION pos = m_objects.GetTailPosition();
  while (pos) {
    const POSITION here = pos;
    if (m_objects.GetPrev(pos)->m_timeOffset < timeOffset) return m_objects.InsertAfter(here, object);
  }
  return m_objects.AddHead(object);
}

BOOL CArt::IsMarkGroup() const {
  const CScoreItem* first = m_objects.GetHead();
  return first && first->IsKindOf(RUNTIME_CLASS(CMark)) ? TRUE : FALSE;
}

void CArt::ShiftTimes(LONG delta) {
  for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
    CScoreItem* o = m_objects.GetNext(pos);
    const int64_t t = int64_t{o->m_timeOffset} + delta;
    o->m_timeOffset = t < 0 ? 0 : static_cast<LONG>(t);
  }
}

template <class F>
bool CArt::ForEachNote(F&& f) const {
  for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
    CScoreItem* o = m_objects.GetNext(pos);
    if (IsNoteKind(o) && !f(static_cast<CNote*>(o))) return false;
  }
  return true;
}

int CArt::ShiftGroupIds(LONG delta) {
  return ForEachNote([&](CNote* n) {
    for (LONG& id : n->m_lineNumbers) {
      if (id < 0) continue;
      const int64_t v = int64_t{id} + delta;
      if (v < 0) return false;
      id = static_cast<LONG>(v);
    }
    return true;
  }) ? 1 : 0;
}

void CArt::ReplaceGroupId(LONG from, LONG to) {
  ForEachNote([&](CNote* n) {
    for (LONG& id : n->m_lineNumbers)
      if (id == from) id = to;
    return true;
  });
}

LONG CArt::MaxGroupId() const {
  LONG max = -1;
  ForEachNote([&](CNote* n) {
    for (LONG id : n->m_lineNumbers) max = std::max(max, id);
    return true;
  });
  return max;
}

LONG CArt::FirstFreeGroupId() const {
  std::set<LONG> used;
  ForEachNote([&](CNote* n) {
    for (LONG id : n->m_lineNumbers)
      if (id >= 0) used.insert(id);
    return true;
  });
  LONG f = 0;
  while (used.count(f)) ++f;
  return f;
}

void CArt::CompactGroupIds() {
  for (;;) {
    const LONG m = MaxGroupId();
    const LONG f = FirstFreeGroupId();
    if (f >= m) return;
    ReplaceGroupId(m, f);
  }
}

void CArt::ThinEvents(DWORD mask) {
  for (POSITION pos = m_objects.GetHeadPosition(); pos;) m_objects.GetNext(pos)->ThinEvents(mask);
}

// ---- CArtIndex ----

namespace {

// The array reaches up to twice the numbers held and this many places more, so that the first
// numbers of an empty index are placed too.
constexpr size_t kPlacedSlack = 16;

}  // namespace

std::pair<CArt**, bool> CArtIndex::EmplaceElsewhere(LONG art, CArt* group) {
  const size_t bound = 2 * m_used + kPlacedSlack;
  if (art >= 0 && static_cast<size_t>(art) < bound) {
    Place(std::min(std::max(static_cast<size_t>(art) + 1, 2 * m_placed.size()), bound));
    return Emplace(art, group);
  }
  if ((m_probed + 1) * 2 > m_slots.size()) Rehash(std::max<size_t>(16, m_slots.size() * 2));
  Slot& slot = m_slots[Probe(art)];
  if (slot.group) return {&slot.group, false};
  slot = {art, group};
  ++m_used;
  ++m_probed;
  return {&slot.group, true};
}

CArt* CArtIndex::Erase(LONG art) {
  if (IsPlaced(art)) {
    CArt* const group = std::exchange(m_placed[static_cast<uint32_t>(art)], nullptr);
    if (group) --m_used;
    return group;
  }
  if (m_slots.empty()) return nullptr;
  const size_t mask = m_slots.size() - 1;
  size_t hole = Probe(art);
  CArt* group = m_slots[hole].group;
  if (!group) return nullptr;
  // Later entries of the run move back into the hole when it lies on their way from home,
  // so that every number is still found from its home without passing a free slot.
  for (size_t j = (hole + 1) & mask; m_slots[j].group; j = (j + 1) & mask) {
    if (((j - (Home(m_slots[j].art) & mask)) & mask) >= ((j - hole) & mask)) {
      m_slots[hole] = m_slots[j];
      hole = j;
    }
  }
  m_slots[hole] = {0, nullptr};
  --m_used;
  --m_probed;
  return group;
}

void CArtIndex::Reserve(size_t n) {
  if (n > m_placed.size()) Place(n);
}

void CArtIndex::Place(size_t bound) {
  m_placed.resize(bound, nullptr);
  if (m_probed) Rehash(m_slots.size());
}

void CArtIndex::Rehash(size_t size) {
  std::vector<Slot> old(size, Slot{0, nullptr});
  old.swap(m_slots);
  for (const Slot& s : old) {
    if (!s.group) continue;
    if (IsPlaced(s.art)) {
      m_placed[static_cast<uint32_t>(s.art)] = s.group;
      --m_probed;
    } else {
      m_slots[Probe(s.art)] = s;
    }
  }
}

// ---- CArtMap ----

void CArtMap::SetAt(LONG art, CArt* group) {
  const auto [slot, fresh] = m_index.Emplace(art, group);
  std::vector<CArt*>& bucket = m_buckets[Bucket(art)];
  if (fresh) {
    bucket.push_back(group);
    return;
  }
  CArt* const earlier = *slot;
  *slot = group;
  const auto at = std::find(bucket.begin(), bucket.end(), earlier);
  if (at != bucket.end()) *at = group;
  if (earlier != group) delete earlier;
}

CArt* CArtMap::RemoveKey(LONG art) {
  CArt* g = m_index.Erase(art);
  if (g) std::erase(m_buckets[Bucket(art)], g);
  return g;
}

void CArtMap::RemoveAll() {
  // Deleted from the highest address down: the pool hands blocks out again last given back
  // first, so the groups made next (a reload, the next song) get theirs in address order, and a
  // walk of them in the order they were made reads memory ahead instead of all over it, however
  // the buckets interleave the numbers. The objects of each group go with it.
  std::vector<CArt*> all;
  all.reserve(GetCount());
  for (auto& bucket : m_buckets) {
    all.insert(all.end(), bucket.begin(), bucket.end());
    bucket.clear();
  }
  std::sort(all.begin(), all.end(), std::greater<>());
  for (CArt* g : all) delete g;
  m_index.Clear();
}

void CArtMap::Store(CArchive& ar, const std::vector<CArt*>& groups) {
  ar.WriteCount(groups.size());
  // Groups and their objects lie all over the heap, and one group's pieces are found only
  // through each other: each step asks the memory ahead for a group far on, the first object's
  // node, the object (with its block and the block's first node) and the first event of ever
  // nearer groups, each read from what an earlier step brought in, so that the waits overlap
  // instead of adding up.
  const size_t n = groups.size();
  auto ahead = [](const void* p, size_t bytes) {
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(static_cast<const char*>(p) + at);
  };
  auto first = [&](size_t i) { return i < n ? groups[i]->m_objects.GetHead() : nullptr; };
  auto block = [&](size_t i) {
    const CScoreItem* object = first(i);
    return object ? object->m_pRealBlk : nullptr;
  };
  for (size_t i = 0; i < n; ++i) {
    if (i + 24 < n) ahead(groups[i + 24], sizeof(CArt));
    if (i + 12 < n) __builtin_prefetch(groups[i + 12]->m_objects.GetHeadPosition());
    if (const CScoreItem* object = first(i + 8)) ahead(object, sizeof(CNote));
    if (const CRealBlk* b = block(i + 1)) __builtin_prefetch(b->GetHead());
    groups[i]->Serialize(ar);
  }
}

void CArtMap::RemoveAndDelete(const std::vector<LONG>& numbers) {
  std::unordered_set<const CArt*> gone;
  for (LONG art : numbers)
    if (CArt* g = m_index.Erase(art)) gone.insert(g);
  if (gone.empty()) return;
  // One pass over the buckets, whatever the number of groups going.
  for (auto& bucket : m_buckets)
    std::erase_if(bucket, [&](CArt* g) {
      if (!gone.count(g)) return false;
      delete g;
      return true;
    });
}

void CArtMap::TakeAll(CArtMap& other) {
  // The other map's groups go before this map's in each bucket, in their own order; a group
  // whose number this map holds takes the place of the one there instead.
  if (GetCount() == 0) {
    m_index.Swap(other.m_index);
    for (UINT b = 0; b < kBuckets; ++b) m_buckets[b].swap(other.m_buckets[b]);
    return;
  }
  m_index.Reserve(GetCount() + other.GetCount());
  for (UINT b = 0; b < kBuckets; ++b) {
    std::vector<CArt*>& from = other.m_buckets[b];
    std::vector<CArt*>& to = m_buckets[b];
    for (CArt* g : from) {
      if (m_index.Find(g->m_art)) {
        SetAt(g->m_art, g);
      } else {
        m_index.Emplace(g->m_art, g);
        to.push_back(g);
      }
    }
    from.clear();
  }
  other.m_index.Clear();
}

// A group's steps and its object list's are taken in line: a load reads every group through
// them.
[[gnu::flatten]] void CArtMap::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    StoreWhere(ar, [](const CArt*) { return true; });
    return;
  }
  const DWORD_PTR count = ar.ReadCount();
  // Room for the groups named, as many as the archive's bytes can hold (a group is four numbers
  // and an object count, 18 bytes at least): a damaged count must not ask for a large table.
  constexpr ULONGLONG kLeastGroupBytes = 18;
  const ULONGLONG room = ar.GetFile() ? ar.GetFile()->GetLength() / kLeastGroupBytes : 0;
  const auto groups = static_cast<size_t>(std::min<ULONGLONG>(count, room));
  m_index.Reserve(GetCount() + groups);
  // A group mostly holds a note and the note's event, each read as an object.
  ar.ReserveLoadObjects(2 * groups);
  // Numbers are spread evenly over the buckets.
  for (auto& bucket : m_buckets) bucket.reserve(bucket.size() + groups / kBuckets + 1);
  for (DWORD_PTR n = count; n > 0; --n) {
    // The stored order is the buckets', so successive groups' numbers lie apart in the index:
    // the slot of this group's number is asked for while its objects are read. A bucket holds
    // runs of 16 numbers, one run every 16 * kBuckets numbers, stored newest first: the slot of
    // the same place in the run stored next is asked for too, a run ahead.
    if (LONG art; PeekFields(ar, art)) {
      m_index.Prefetch(art);
      // A damaged number near the bottom of the range wraps: it is only a hint.
      m_index.Prefetch(static_cast<LONG>(static_cast<uint32_t>(art) - 16 * kBuckets));
    }
    auto* g = new CArt;
    try {
      g->Serialize(ar);
    } catch (...) {
      delete g;
      throw;
    }
    // A later group under a number already read takes its place; the earlier one is kept
    // until the map goes, since references further on in the archive may still name objects
    // of it. One look in the index serves both cases.
    const auto [slot, fresh] = m_index.Emplace(g->m_art, g);
    std::vector<CArt*>& bucket = m_buckets[Bucket(g->m_art)];
    if (!fresh) {
      CArt* earlier = *slot;
      *slot = g;
      m_replaced.emplace_back(earlier);
      std::erase(bucket, earlier);
    }
    bucket.push_back(g);
  }
}

}  // namespace zep::score
