// Articulation groups: the score objects of one place in a block (CDispList), the host
// events generated for them, and the document's map of groups by art number.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <list>
#include <memory>
#include <vector>

#include "platform/afx/List.h"
#include "platform/afx/Pool.h"
#include "plugins/score/data/ScoreItem.h"
#include "plugins/score/data/ScoreList.h"

namespace zep::score {

// A group's objects in ascending time offset; notes, grace notes and marks only. Most groups
// hold one note, whose node is kept inside the list.
class CDispList : public COwnedList<CScoreItem, true> {
 public:
  void Serialize(CArchive& ar);
  // Before the first object at `pos` or later whose offset is greater (so after equal ones),
  // else at the tail; `pos` then names the object inserted before, or the new tail.
  int InsertSortedFrom(POSITION& pos, LONG timeOffset, CScoreItem* object);
  // Back into ascending time offset, equal offsets keeping their order.
  void SortByTime();
};

// 32-bit numbers (art numbers) stored as a count and the values.
class CArtNumberList : public CList<LONG, LONG> {
 public:
  void Serialize(CArchive& ar);
  // The numbers head to tail.
  std::vector<LONG> Values() const;
  // Stores the numbers as a list holding them stores itself.
  static void Store(CArchive& ar, const std::vector<LONG>& values);
};

// The host events of a group taken for the clipboard, as a list; few groups ever hold any, so
// the list is made with the first.
class CTransferEvents {
 public:
  using List = std::list<tagMPEVENT>;
  void push_back(const tagMPEVENT& event) {
    if (!m_list) m_list = std::make_unique<List>();
    m_list->push_back(event);
  }
  List::iterator begin() { return Events().begin(); }
  List::iterator end() { return Events().end(); }
  List::const_iterator begin() const { return Events().cbegin(); }
  List::const_iterator end() const { return Events().cend(); }
  size_t size() const { return m_list ? m_list->size() : 0; }
  bool empty() const { return !m_list || m_list->empty(); }
  void clear() { m_list.reset(); }

 private:
  // Without a list: one that stays empty.
  List& Events() const {
    static List none;
    return m_list ? *m_list : none;
  }
  std::unique_ptr<List> m_list;
};

class CArt : public CObject {
  DECLARE_SERIAL(CArt)
  // Apart from other objects of its size, as its event nodes (see zep::afx::pool::Pool).
  AFX_POOLED_NOTHROW_FROM(true)

 public:
  CArt() = default;
  explicit CArt(LONG art) : m_art(art) {}
  ~CArt() override = default;
  void Serialize(CArchive& ar) override;

  void AddGeneratedEvent(POSITION event) { m_generated.AddTail(event); }
  // Joins an event of the song to the group, after those joined before: the group then lies
  // in the event's block.
  void JoinEvent(POSITION event, POSITION block, LONG blockStart) {
    AddGeneratedEvent(event);
    m_hostBlock = block;
    m_blockStart = blockStart;
    m_live = 1;
  }
  POSITION FindGeneratedEvent(POSITION event) const { return m_generated.Find(event); }
  // After the last object whose offset is less (so before equal ones), else the head.
  int InsertObject(CScoreItem* object, LONG timeOffset);
  CScoreItem* GetItem(int index) const { return m_objects.GetAt(index); }
  BOOL IsMarkGroup() const;
  void ShiftTimes(LONG delta);
  // Line numbers of the notes and grace notes.
  int ShiftGroupIds(LONG delta);
  void ReplaceGroupId(LONG from, LONG to);
  LONG MaxGroupId() const;
  LONG FirstFreeGroupId() const;
  // Renumbers the line numbers in use to 0..n-1.
  void CompactGroupIds();
  void ThinEvents(DWORD mask);

  // Laid out by cache line (the group takes two whole lines of the pool, which starts its
  // chunks on a line): the object list and the numbers a load reads in the first; in the
  // second all that joining an event to the group writes in the group, its block, the block's
  // start, the live flag and the head of the event list, with the block's place that a save
  // writes beside the block it reads, so that a join waits on one line and a save reads two.
  CDispList m_objects;
  LONG m_art = 0;
  LONG m_groupTime = 0;
  POSITION m_hostBlock = nullptr;
  LONG m_blockStart = 0;
  LONG m_live = 1;
  CScoreList<POSITION, 0, CApartRooms> m_generated;
  LONG m_blockIndex = 0;
  CTransferEvents m_transfer;

 private:
  template <class F>
  bool ForEachNote(F&& f) const;
};

// Groups by art number. Numbers are mostly handed out one after another from 0, so those below
// a bound lie in an array at their own place: no key is kept beside the group, and numbers
// near each other lie near each other. The bound only grows while at least about half of the
// places below it are in use. Other numbers (negative, huge, far apart) go to an open table:
// linear probing over a power of two of slots, at most half of them taken.
static_assert(sizeof(CArt) <= 128, "two whole lines: see the layout of CArt");

class CArtIndex {
 public:
  CArt* Find(LONG art) const {
    if (IsPlaced(art)) return m_placed[static_cast<uint32_t>(art)];
    if (m_slots.empty()) return nullptr;
    return m_slots[Probe(art)].group;
  }
  // The slot's group and true when `group` was entered under the number, else the slot of
  // the group already there and false. The slot holds until the next entry.
  std::pair<CArt**, bool> Emplace(LONG art, CArt* group) {
    // A number already placed (as those a load enters are: its reserve places them) is entered
    // in line; the others take the steps that may grow the index.
    if (!IsPlaced(art)) return EmplaceElsewhere(art, group);
    CArt*& at = m_placed[static_cast<uint32_t>(art)];
    if (at) return {&at, false};
    at = group;
    ++m_used;
    return {&at, true};
  }
  // Takes the number out; its group, or null when it was not there.
  CArt* Erase(LONG art);
  void Clear() {
    m_placed.clear();
    m_slots.clear();
    m_used = 0;
    m_probed = 0;
  }
  size_t Size() const { return m_used; }
  // Room for the numbers 0..n-1 without growing.
  void Reserve(size_t n);
  // Asks memory for the slot where a look-up or entry of the number starts. In line wherever
  // it is called: out of line, the compiler takes a function whose only work is a prefetch for
  // one without effect and drops the call.
  [[gnu::always_inline]] void Prefetch(LONG art) const {
    if (IsPlaced(art))
      __builtin_prefetch(&m_placed[static_cast<uint32_t>(art)], 1);
    else if (!m_slots.empty())
      __builtin_prefetch(&m_slots[Home(art) & (m_slots.size() - 1)], 1);
  }
  void Swap(CArtIndex& other) {
    m_placed.swap(other.m_placed);
    m_slots.swap(other.m_slots);
    std::swap(m_used, other.m_used);
    std::swap(m_probed, other.m_probed);
  }

 private:
  struct Slot {
    LONG art;
    CArt* group;  // null: free
  };
  // Negative numbers are huge ones here, above any bound.
  bool IsPlaced(LONG art) const { return static_cast<uint32_t>(art) < m_placed.size(); }
  static size_t Home(LONG art) {
    const auto k = static_cast<uint32_t>(art);
    return k ^ (k >> 16);
  }
  // The slot holding the number, or the free slot where it belongs.
  size_t Probe(LONG art) const {
    const size_t mask = m_slots.size() - 1;
    size_t i = Home(art) & mask;
    while (m_slots[i].group && m_slots[i].art != art) i = (i + 1) & mask;
    return i;
  }
  // Emplace of a number not placed: placed once the array grows to it, else in the table.
  std::pair<CArt**, bool> EmplaceElsewhere(LONG art, CArt* group);
  // Places the numbers below `bound` in the array, taking those the table holds out of it.
  void Place(size_t bound);
  void Rehash(size_t size);
  std::vector<CArt*> m_placed;  // by number; null: not there
  std::vector<Slot> m_slots;    // the numbers not placed
  size_t m_used = 0;            // numbers in all
  size_t m_probed = 0;          // numbers in the table
};

// The document's groups by art number: 17 buckets, each newest first, which is also the
// stored order; an index beside them finds a number at once. A bucket keeps its groups oldest
// first in an array and is walked from its end.
class CArtMap {
 public:
  static constexpr UINT kBuckets = 17;
  CArtMap() = default;
  ~CArtMap() { RemoveAll(); }
  CArtMap(const CArtMap&) = delete;
  CArtMap& operator=(const CArtMap&) = delete;

  CArt* Lookup(LONG art) const { return m_index.Find(art); }
  // Asks memory for where the look-up of the number starts.
  [[gnu::always_inline]] void Prefetch(LONG art) const { m_index.Prefetch(art); }
  // Stores the group under its number; a group already there under it is deleted.
  void SetAt(LONG art, CArt* group);
  // Takes the group out without deleting it.
  CArt* RemoveKey(LONG art);
  void RemoveAll();
  size_t GetCount() const { return m_index.Size(); }
  template <class F>
  void ForEach(F&& f) const {
    // The groups lie apart on the heap: the one some steps on is asked for ahead, both its
    // lines (the live flag lies in the second).
    constexpr size_t kAhead = 8;
    for (const auto& bucket : m_buckets)
      for (size_t i = bucket.size(); i-- > 0;) {
        if (i >= kAhead) {
          __builtin_prefetch(bucket[i - kAhead]);
          __builtin_prefetch(&bucket[i - kAhead]->m_live);
        }
        f(bucket[i]);
      }
  }
  void Serialize(CArchive& ar);
  // Stores only the groups `keep` accepts, in the stored order.
  template <class F>
  void StoreWhere(CArchive& ar, F&& keep) const {
    std::vector<CArt*> kept;
    kept.reserve(GetCount());
    ForEach([&](CArt* g) {
      if (keep(g)) kept.push_back(g);
    });
    Store(ar, kept);
  }
  // Stores the count and the groups as the map stores its own.
  static void Store(CArchive& ar, const std::vector<CArt*>& groups);
  // Deletes the groups of the given numbers (numbers the map lacks are passed over).
  void RemoveAndDelete(const std::vector<LONG>& numbers);
  // Moves every group of `other` into this map, keeping their stored order.
  void TakeAll(CArtMap& other);

 private:
  static UINT Bucket(LONG art) { return (static_cast<UINT>(art) >> 4) % kBuckets; }
  std::array<std::vector<CArt*>, kBuckets> m_buckets;
  // Groups a later one of the same number replaced while reading.
  std::vector<std::unique_ptr<CArt>> m_replaced;
  CArtIndex m_index;
};

}  // namespace zep::score
