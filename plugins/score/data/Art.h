// Articulation groups: the score objects of one place in a block (CDispList), the host
// events generated for them, and the document's map of groups by art number.
#pragma once

#include <array>
#include <list>
#include <memory>
#include <vector>
#include <unordered_map>

#include "platform/afx/List.h"
#include "plugins/score/data/ScoreItem.h"

namespace zep::score {

// A group's objects in ascending time offset; notes, grace notes and marks only.
class CDispList : public COwnedList<CScoreItem> {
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
};

class CArt : public CObject {
  DECLARE_SERIAL(CArt)

 public:
  CArt() = default;
  explicit CArt(LONG art) : m_art(art) {}
  ~CArt() override = default;
  void Serialize(CArchive& ar) override;

  void AddGeneratedEvent(POSITION event) { m_generated.AddTail(event); }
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

  LONG m_art = 0;
  POSITION m_hostBlock = nullptr;
  LONG m_blockStart = 0;
  LONG m_live = 1;
  LONG m_groupTime = 0;
  CDispList m_objects;
  CList<POSITION, POSITION> m_generated;
  LONG m_blockIndex = 0;
  std::list<tagMPEVENT> m_transfer;

 private:
  template <class F>
  bool ForEachNote(F&& f) const;
};

// The document's groups by art number: 17 buckets, each newest first, which is also the
// stored order; an index beside them finds a number at once.
class CArtMap {
 public:
  static constexpr UINT kBuckets = 17;
  CArtMap() = default;
  ~CArtMap() { RemoveAll(); }
  CArtMap(const CArtMap&) = delete;
  CArtMap& operator=(const CArtMap&) = delete;

  CArt* Lookup(LONG art) const;
  // Stores the group under its number; a group already there under it is deleted.
  void SetAt(LONG art, CArt* group);
  // Takes the group out without deleting it.
  CArt* RemoveKey(LONG art);
  void RemoveAll();
  size_t GetCount() const;
  template <class F>
  void ForEach(F&& f) const {
    for (const auto& bucket : m_buckets)
      for (CArt* g : bucket) f(g);
  }
  void Serialize(CArchive& ar);
  // Stores only the groups `keep` accepts, in the stored order.
  template <class F>
  void StoreWhere(CArchive& ar, F&& keep) const {
    std::vector<CArt*> kept;
    kept.reserve(m_index.size());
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
  std::array<std::list<CArt*>, kBuckets> m_buckets;
  // Groups a later one of the same number replaced while reading.
  std::vector<std::unique_ptr<CArt>> m_replaced;
  std::unordered_map<LONG, CArt*> m_index;
};

}  // namespace zep::score
