// Song events: the record SongEventData that the song, editors, files and transport copy, the
// event object CSongEvent that owns the record's variable data, the kinds and their status
// bytes, and the helpers that recognise packed notes and sequencer-specific meta events.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "main/song/SongArchive.h"
#include "main/song/SongList.h"
#include "platform/afx/Object.h"

// Event kinds (SongEventData::kind holds exactly one).
inline constexpr DWORD EVK_OTHER = 1, EVK_NRPN = 2, EVK_RPN = 4, EVK_VOICE = 8, EVK_16 = 16,
                       EVK_NOTEOFF = 32, EVK_NOTE = 64, EVK_POLYAT = 128, EVK_CONTROL = 256,
                       EVK_PROGRAM = 512, EVK_CHANAT = 1024, EVK_PITCHBEND = 2048;
inline constexpr DWORD EVK_SYSEX = 0x10000, EVK_SYSEXCONT = 0x20000, EVK_MCI = 0x40000,
                       EVK_SEQDATA = 0x80000, EVK_META = 0x100000, EVK_AUDIO = 0x200000;

bool IsFixedEventKind(DWORD kind);
bool IsDataEventKind(DWORD kind);

// Notation data of the score plug-in, carried unchanged.
struct ScoreBytes {
  LONG word0;
  BYTE bytes[5];
  BYTE pad[3];
  LONG word1;
  LONG word2;
  LONG word3;
};
static_assert(sizeof(ScoreBytes) == 24);

// The fields of an event's record but its score bytes; SongEventData adds them.
struct EventFields {
  int time;      // ticks from the owning block's start
  DWORD kind;
  DWORD channel;
  BYTE bytes[4];
  int value;     // note duration
  DWORD size;    // variable data bytes
  BYTE* data;
};
struct SongEventData : EventFields {
  ScoreBytes score;
};

// Data of an audio event: the path pointer (in memory) and the region in 100-ns units.
struct AudioBlockData {
  union {
    WCHAR* path;  // task memory, owned by the event
    BYTE raw[8];
  };
  int64_t regionStart;
  int64_t regionEnd;
};
static_assert(sizeof(AudioBlockData) == 24);
inline constexpr DWORD kAudioBlockSize = 24;
int64_t AudioRegionStart(const EventFields* ev);
int64_t AudioRegionEnd(const EventFields* ev);
const WCHAR* AudioPath(const EventFields* ev);

SongEventData* InitSongEventData(SongEventData* rec);

class CSongEvent : public CObject, public SongNode {
  DECLARE_SERIAL(CSongEvent)

 public:
  CSongEvent();
  ~CSongEvent() override;
  CSongEvent(const CSongEvent&) = delete;
  CSongEvent& operator=(const CSongEvent&) = delete;

  // Events come and go by the million (files, copies for writing): they are carved from slabs
  // kept for reuse instead of one heap block each.
  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, size_t size) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;
  // Whether node is the list node of a slot of the slabs (live or free, never unmapped).
  static bool SlabsHoldNode(const void* node);

  BOOL AllocData(unsigned bytes);
  void FreeData();
  BOOL SetData(const SongEventData* rec, BOOL withScore);
  // Exchanges records and data with another event (the undo history's data swaps).
  void SwapContents(CSongEvent& other);
  // The stored form (schema 1, read without a schema check).
  void Serialize(CArchive& ar) override;
  void Store(SongArchiveWriter& ar) const;
  void Load(SongArchiveReader& ar);

  // The score bytes (the defaults when none were given) and the whole record with them.
  ScoreBytes GetScore() const;
  // Their first word, the number of the score group the event belongs to, read where it lies.
  LONG ScoreWord() const;
  // All of them, read where they lie (valid until the event's score bytes are set again).
  const ScoreBytes& Score() const;
  // May throw std::bad_alloc: the first score bytes of a slab's events make its score array.
  void SetScore(const ScoreBytes& score);
  SongEventData Record() const;

  EventFields m_data;

 private:
  void ReadDataBytes(SongArchiveReader& ar, DWORD size);
  const ScoreBytes& LooseScore() const;
  // The score bytes are not a member: an event of the slabs finds them by its slot in an array
  // its slab makes when one of its events is first scored, any other event in a table by its
  // address (see SongEvent.cpp). They are read and written under the same rules as the record's
  // other fields.
};

namespace zep::song {

// Where the event slabs lie: one range of address space, slab after slab, reserved at the first
// event (SongEvent.cpp). Whether an event is one of theirs is one comparison of its address, and
// its slab and slot follow from the address. A slab's score array, made when one of its events
// is first scored, holds its events' score bytes by slot, so an unscored song carries none and a
// scored one reads them in the order its events lie.
struct EventSlabRange {
  // A slab is one huge page where the system gives them.
  static constexpr size_t kSlabBytes = size_t{2} << 20;
  // 4 GiB of address space: 64 million events (a smaller range where a process's address space
  // is limited). An event beyond them is out of memory.
  static constexpr size_t kMaxSlabs = 2048;
  // Slots are as far apart as the event's own alignment asks, not the allocator's 16.
  static constexpr size_t kStride =
      (sizeof(CSongEvent) + alignof(CSongEvent) - 1) / alignof(CSongEvent) * alignof(CSongEvent);
  static constexpr size_t kPerSlab = kSlabBytes / kStride;

  // The offset of p from the range's start when it lies in a slab handed out.
  bool Holds(const void* p, std::uintptr_t* rel) const {
    const std::uintptr_t used = committed.load(std::memory_order_acquire);
    *rel = reinterpret_cast<std::uintptr_t>(p) - base.load(std::memory_order_relaxed);
    return *rel < used;
  }
  static size_t SlotOf(std::uintptr_t rel) { return rel % kSlabBytes / kStride; }
  std::atomic<ScoreBytes*>& ScoresOf(std::uintptr_t rel) { return scores[rel / kSlabBytes]; }
  const std::atomic<ScoreBytes*>& ScoresOf(std::uintptr_t rel) const { return scores[rel / kSlabBytes]; }

  std::atomic<std::uintptr_t> base{0};
  std::atomic<std::uintptr_t> committed{0};  // bytes from base that are usable, whole slabs
  std::atomic<ScoreBytes*> scores[kMaxSlabs] = {};
};
extern EventSlabRange g_eventSlabs;
inline constexpr ScoreBytes kDefaultScore = {-1, {}, {}, 0, 0, 0};

}  // namespace zep::song

inline const ScoreBytes& CSongEvent::Score() const {
  std::uintptr_t rel;
  if (!zep::song::g_eventSlabs.Holds(this, &rel)) return LooseScore();
  const ScoreBytes* scores = zep::song::g_eventSlabs.ScoresOf(rel).load(std::memory_order_acquire);
  return scores ? scores[zep::song::EventSlabRange::SlotOf(rel)] : zep::song::kDefaultScore;
}
inline LONG CSongEvent::ScoreWord() const { return Score().word0; }

// An event's whole record for a call that takes one: `Use(RecordOf(ev))`.
class RecordOf {
 public:
  explicit RecordOf(const CSongEvent* event) : m_record(event->Record()) {}
  operator const SongEventData*() const { return &m_record; }
  operator const SongEventData&() const { return m_record; }

 private:
  SongEventData m_record;
};

// Events are carved from slabs unless address checks are to see each one on its own.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSongEventSlabs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSongEventSlabs = false;
#else
inline constexpr bool kSongEventSlabs = true;
#endif
#else
inline constexpr bool kSongEventSlabs = true;
#endif

template <>
struct SongNodeSlabs<CSongEvent> {
  static constexpr bool kKept = kSongEventSlabs;
  static bool HoldsNode(const void* node) { return CSongEvent::SlabsHoldNode(node); }
};

BYTE EventKindToStatus(DWORD kind);
DWORD StatusToEventKind(BYTE status);
BOOL IsPackedNoteEvent(const EventFields* ev);
BOOL UnpackNoteEvent(const EventFields* packed, SongEventData* note, SongEventData* exclusive);
int GetNoteDuration(const CSongEvent* ev);
int GetEventLength(const EventFields* ev);  // note or packed-note duration, else 0
BOOL IsMetaOfType(const EventFields* ev, BYTE type);
BOOL IsSeqSpecificEvent(const EventFields* ev);
BOOL IsSeqSpecificOfLength(const EventFields* ev, unsigned subKind);
BOOL GetSeqSpecificLength(const EventFields* ev, int* ticks);
BOOL GetSeqSpecificNumber(const EventFields* ev, unsigned* out);
