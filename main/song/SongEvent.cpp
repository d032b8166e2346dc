#include "main/song/SongEvent.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "main/song/TaskMemory.h"
#include "platform/afx/Exception.h"

IMPLEMENT_SERIAL(CSongEvent, CObject, VERSIONABLE_SCHEMA | 1)

bool IsFixedEventKind(DWORD kind) {
  switch (kind) {
    case 1: case 2: case 4: case 8: case 16: case 32: case 64: case 128: case 256: case 512:
    case 1024: case 2048:
      return true;
    default:
      return false;
  }
}

bool IsDataEventKind(DWORD kind) {
  return kind == EVK_SYSEX || kind == EVK_SYSEXCONT || kind == EVK_MCI || kind == EVK_SEQDATA ||
         kind == EVK_META;
}

static const AudioBlockData* AudioOf(const EventFields* ev) {
  if (!ev || ev->kind != EVK_AUDIO || ev->size < kAudioBlockSize || !ev->data) return nullptr;
  return reinterpret_cast<const AudioBlockData*>(ev->data);
}
int64_t AudioRegionStart(const EventFields* ev) {
  const AudioBlockData* a = AudioOf(ev);
  return a ? a->regionStart : 0;
}
int64_t AudioRegionEnd(const EventFields* ev) {
  const AudioBlockData* a = AudioOf(ev);
  return a ? a->regionEnd : 0;
}
const WCHAR* AudioPath(const EventFields* ev) {
  const AudioBlockData* a = AudioOf(ev);
  return a ? a->path : nullptr;
}

SongEventData* InitSongEventData(SongEventData* rec) {
  std::memset(rec, 0, sizeof *rec);
  rec->kind = EVK_OTHER;
  rec->score.word0 = -1;
  return rec;
}

constinit zep::song::EventSlabRange zep::song::g_eventSlabs;

namespace {

constexpr bool kPooled = kSongEventSlabs;

using zep::song::EventSlabRange;
using zep::song::kDefaultScore;
constexpr size_t kStride = EventSlabRange::kStride;
constexpr size_t kSlabBytes = EventSlabRange::kSlabBytes;
constexpr size_t kPerSlab = EventSlabRange::kPerSlab;
constexpr size_t kMaxSlabs = EventSlabRange::kMaxSlabs;
EventSlabRange& g_slabs = zep::song::g_eventSlabs;

inline bool InSlabs(const void* p, std::uintptr_t* rel) { return g_slabs.Holds(p, rel); }
inline size_t SlotOf(std::uintptr_t rel) { return EventSlabRange::SlotOf(rel); }
inline std::atomic<ScoreBytes*>& ScoresOf(std::uintptr_t rel) { return g_slabs.ScoresOf(rel); }

// The score array of the slab at rel, made (every slot the defaults) when it has none.
ScoreBytes* MakeScores(std::uintptr_t rel) {
  std::atomic<ScoreBytes*>& at = ScoresOf(rel);
  ScoreBytes* have = at.load(std::memory_order_acquire);
  if (have) return have;
  auto* made = new ScoreBytes[kPerSlab];
  std::fill(made, made + kPerSlab, kDefaultScore);
  if (at.compare_exchange_strong(have, made, std::memory_order_acq_rel)) return made;
  delete[] made;  // another thread made it first
  return have;
}

// Free events linked through their first word; slabs are kept for the process's life and handed
// out in address order. A free slot is zero but for that word, a slot never handed out all zero,
// so its list node names no list.
class EventPool {
 public:
  EventPool() {
    // The range starts at a slab boundary, so that each slab can be a huge page. A system that
    // limits a process's address space gets a smaller range.
    for (size_t slabs = kMaxSlabs; slabs >= 16; slabs /= 2) {
      void* p = mmap(nullptr, (slabs + 1) * kSlabBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (p == MAP_FAILED) continue;
      const auto start = reinterpret_cast<std::uintptr_t>(p);
      const std::uintptr_t base = (start + kSlabBytes - 1) / kSlabBytes * kSlabBytes;
      madvise(reinterpret_cast<void*>(base), slabs * kSlabBytes, MADV_HUGEPAGE);
      m_limit = slabs * kSlabBytes;
      g_slabs.base.store(base, std::memory_order_relaxed);
      return;
    }
  }
  // A free slot, or null when the range is used up (or was never had): an event is then out of
  // memory, as a handle is checked against the slabs alone.
  void* Take() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_free) {
      Slot* s = m_free;
      m_free = s->next;
      return s;
    }
    std::uintptr_t committed = g_slabs.committed.load(std::memory_order_relaxed);
    if (m_fresh % kSlabBytes / kStride == kPerSlab) m_fresh = (m_fresh / kSlabBytes + 1) * kSlabBytes;
    if (m_fresh == committed) {
      if (committed == m_limit) return nullptr;
      void* slab = reinterpret_cast<void*>(g_slabs.base.load(std::memory_order_relaxed) + committed);
      if (mprotect(slab, kSlabBytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
      // Its pages made at once rather than one fault each as events fill it (one huge page
      // where the system gives them; a system without the call faults them in as before).
#ifdef MADV_POPULATE_WRITE
      madvise(slab, kSlabBytes, MADV_POPULATE_WRITE);
#endif
      g_slabs.committed.store(committed + kSlabBytes, std::memory_order_release);
    }
    void* s = reinterpret_cast<void*>(g_slabs.base.load(std::memory_order_relaxed) + m_fresh);
    m_fresh += kStride;
    return s;
  }
  void Give(void* p) noexcept {
    std::memset(p, 0, kStride);
    std::lock_guard<std::mutex> g(m_lock);
    Slot* s = static_cast<Slot*>(p);
    s->next = m_free;
    m_free = s;
  }

 private:
  struct Slot {
    Slot* next;
  };
  std::mutex m_lock;
  Slot* m_free = nullptr;
  std::uintptr_t m_fresh = 0;  // the offset of the first slot never handed out
  std::uintptr_t m_limit = 0;  // the bytes reserved
};

EventPool& Pool() {
  // Never destroyed: events of static objects may be freed after the pool's own end.
  static EventPool* pool = new EventPool;
  return *pool;
}

// The score bytes of events outside the slabs (on the stack, or from the heap in builds with
// address checks), by their address, only while they are not the defaults. Reading one takes
// the lock only while some such event has any.
class LooseScores {
 public:
  const ScoreBytes& Get(const CSongEvent* ev) {
    if (!m_count.load(std::memory_order_acquire)) return kDefaultScore;
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_map.find(ev);
    return it == m_map.end() ? kDefaultScore : it->second;
  }
  void Set(const CSongEvent* ev, const ScoreBytes& score, bool isDefault) {
    if (isDefault && !m_count.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> g(m_lock);
    if (isDefault) m_map.erase(ev);
    else m_map[ev] = score;
    m_count.store(m_map.size(), std::memory_order_release);
  }

 private:
  std::mutex m_lock;
  std::unordered_map<const CSongEvent*, ScoreBytes> m_map;
  std::atomic<size_t> m_count{0};
};

LooseScores& Loose() {
  static LooseScores* loose = new LooseScores;  // never destroyed, as the pool
  return *loose;
}

bool IsDefaultScore(const ScoreBytes& s) {
  return s.word0 == -1 && !s.word1 && !s.word2 && !s.word3 && !s.bytes[0] && !s.bytes[1] && !s.bytes[2] &&
         !s.bytes[3] && !s.bytes[4];
}

}  // namespace

void* CSongEvent::operator new(size_t size) {
  if (!kPooled || size != sizeof(CSongEvent)) return ::operator new(size);
  if (void* p = Pool().Take()) return p;
  throw std::bad_alloc();
}

bool CSongEvent::SlabsHoldNode(const void* node) {
  if (!kPooled || !node) return false;
  // Where the list node sits in an event, measured on a live one.
  static const size_t offset = [] {
    const CSongEvent e;
    return static_cast<size_t>(reinterpret_cast<const char*>(static_cast<const SongNode*>(&e)) -
                               reinterpret_cast<const char*>(&e));
  }();
  std::uintptr_t rel;
  if (!InSlabs(node, &rel)) return false;
  const std::uintptr_t inSlab = rel % kSlabBytes;
  return inSlab / kStride < kPerSlab && inSlab % kStride == offset;
}

void* CSongEvent::operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CSongEvent::operator delete(void* p, size_t size) noexcept {
  if (!p) return;
  std::uintptr_t rel;
  if (kPooled && size == sizeof(CSongEvent) && InSlabs(p, &rel)) return Pool().Give(p);
  ::operator delete(p);
}

void CSongEvent::operator delete(void* p, const std::nothrow_t&) noexcept {
  operator delete(p, sizeof(CSongEvent));
}

CSongEvent::CSongEvent() {
  std::memset(&m_data, 0, sizeof m_data);
  m_data.kind = EVK_OTHER;
  // A slot's score bytes may be those of the event freed there before.
  std::uintptr_t rel;
  if (InSlabs(this, &rel))
    if (ScoreBytes* scores = ScoresOf(rel).load(std::memory_order_acquire)) scores[SlotOf(rel)] = kDefaultScore;
}

CSongEvent::~CSongEvent() {
  FreeData();
  std::uintptr_t rel;
  if (!InSlabs(this, &rel)) Loose().Set(this, kDefaultScore, true);
}

const ScoreBytes& CSongEvent::LooseScore() const { return Loose().Get(this); }

ScoreBytes CSongEvent::GetScore() const { return Score(); }

void CSongEvent::SetScore(const ScoreBytes& score) {
  ScoreBytes s = score;
  std::memset(s.pad, 0, sizeof s.pad);
  const bool isDefault = IsDefaultScore(s);
  std::uintptr_t rel;
  if (!InSlabs(this, &rel)) return Loose().Set(this, s, isDefault);
  ScoreBytes* scores = ScoresOf(rel).load(std::memory_order_acquire);
  if (!scores) {
    if (isDefault) return;  // a slab without an array holds the defaults
    scores = MakeScores(rel);
  }
  scores[SlotOf(rel)] = s;
}

SongEventData CSongEvent::Record() const {
  SongEventData r;
  static_cast<EventFields&>(r) = m_data;
  r.score = Score();
  return r;
}

BOOL CSongEvent::AllocData(unsigned bytes) {
  FreeData();
  // Zeroed so that an audio block's path word starts null.
  BYTE* p = static_cast<BYTE*>(std::calloc(bytes ? bytes : 1, 1));
  if (!p) return FALSE;
  m_data.data = p;
  m_data.size = bytes;
  return TRUE;
}

void CSongEvent::FreeData() {
  if (m_data.data) {
    if (m_data.kind == EVK_AUDIO && m_data.size >= sizeof(WCHAR*)) {
      WCHAR* path;
      std::memcpy(&path, m_data.data, sizeof path);
      SongTaskFree(path);
    }
    std::free(m_data.data);
  }
  m_data.data = nullptr;
  m_data.size = 0;
}

BOOL CSongEvent::SetData(const SongEventData* rec, BOOL withScore) {
  if (IsFixedEventKind(rec->kind)) {
    FreeData();
    m_data.time = rec->time;
    m_data.kind = rec->kind;
    m_data.channel = rec->channel;
    std::memcpy(m_data.bytes, rec->bytes, 4);
    m_data.value = rec->value;
    m_data.size = 0;
    m_data.data = nullptr;
  } else if (IsDataEventKind(rec->kind) || rec->kind == EVK_AUDIO) {
    // An audio block holds a path and a region; a shorter record is no audio block.
    if (rec->kind == EVK_AUDIO && rec->size < kAudioBlockSize) return FALSE;
    // The record may be this event's own, read and handed back with its data still the
    // event's block (and an audio block's path the event's string): the new bytes are made
    // before the old go. Zeroed so that an audio block's path word starts null.
    BYTE* bytes = static_cast<BYTE*>(std::calloc(rec->size ? rec->size : 1, 1));
    if (!bytes) return FALSE;
    if (rec->size && rec->data) std::memcpy(bytes, rec->data, rec->size);
    if (rec->kind == EVK_AUDIO) {
      WCHAR* src = nullptr;
      if (rec->data) std::memcpy(&src, rec->data, sizeof src);
      WCHAR* copy = src ? AnsiToTaskWide(WideToAnsi(src)) : nullptr;
      std::memcpy(bytes, &copy, sizeof copy);
    }
    // Freed under the old kind, so that an old audio path is released.
    FreeData();
    m_data.kind = rec->kind;
    m_data.data = bytes;
    m_data.size = rec->size;
    if (rec->kind != EVK_AUDIO) {  // an audio event keeps its time and channel
      m_data.time = rec->time;
      m_data.channel = rec->channel;
    }
  } else {
    return FALSE;
  }
  if (withScore) SetScore(rec->score);
  return TRUE;
}

void CSongEvent::SwapContents(CSongEvent& other) {
  std::swap(m_data, other.m_data);
  // The score bytes are kept by the events' addresses: their values change places.
  const ScoreBytes mine = Score();
  SetScore(other.Score());
  other.SetScore(mine);
}

void CSongEvent::Serialize(CArchive& ar) { SerializeThrough(*this, ar); }

void CSongEvent::Store(SongArchiveWriter& ar) const {
  ar.WriteDword(static_cast<DWORD>(m_data.time));
  ar.WriteDword(m_data.kind);
  ar.WriteDword(m_data.channel);
  ar.WriteBytes(m_data.bytes, 4);
  ar.WriteDword(static_cast<DWORD>(m_data.value));
  ar.WriteDword(m_data.size);
  if (m_data.size) {
    if (m_data.kind == EVK_AUDIO) {
      // The path word means nothing in the file; it is written as zeros so that equal songs
      // store equal bytes.
      // A short record (read from a damaged file) is stored as long as its size says.
      const DWORD head = m_data.size < kAudioBlockSize ? m_data.size : kAudioBlockSize;
      BYTE copy[kAudioBlockSize] = {};
      std::memcpy(copy, m_data.data, head);
      std::memset(copy, 0, head < 8 ? head : 8);
      ar.WriteBytes(copy, head);
      if (m_data.size > kAudioBlockSize)
        ar.WriteBytes(m_data.data + kAudioBlockSize, m_data.size - kAudioBlockSize);
    } else {
      ar.WriteBytes(m_data.data, m_data.size);
    }
  }
  if (m_data.kind == EVK_AUDIO) {
    // The path word sits in the block even when the block is short of a whole one.
    WCHAR* path = nullptr;
    if (m_data.data && m_data.size >= sizeof path) std::memcpy(&path, m_data.data, sizeof path);
    ar.WriteString(WideToAnsi(path));
  }
  const ScoreBytes score = GetScore();
  ar.WriteDword(static_cast<DWORD>(score.word0));
  ar.WriteBytes(score.bytes, 5);
  ar.WriteDword(static_cast<DWORD>(score.word1));
  ar.WriteDword(static_cast<DWORD>(score.word2));
  ar.WriteDword(static_cast<DWORD>(score.word3));
}

// A damaged record may declare far more bytes than the file holds: the buffer grows with what
// the archive delivers, so a cut record costs no more memory than the bytes it really had.
void CSongEvent::ReadDataBytes(SongArchiveReader& ar, DWORD size) {
  constexpr DWORD kPiece = 1u << 16;
  if (!AllocData(size < kPiece ? size : kPiece)) AfxThrowMemoryException();
  DWORD done = 0;
  while (done < size) {
    const DWORD want = size - done < kPiece ? size - done : kPiece;
    if (done + want > m_data.size) {
      const DWORD grown = m_data.size > size - m_data.size ? size : m_data.size * 2;
      BYTE* p = static_cast<BYTE*>(std::realloc(m_data.data, grown));
      if (!p) AfxThrowMemoryException();
      m_data.data = p;
      m_data.size = grown;
    }
    ar.ReadBytes(m_data.data + done, want);
    done += want;
  }
}

void CSongEvent::Load(SongArchiveReader& ar) {
  FreeData();
  m_data.time = static_cast<int>(ar.ReadDword());
  const DWORD kind = ar.ReadDword();
  m_data.channel = ar.ReadDword();
  ar.ReadBytes(m_data.bytes, 4);
  m_data.value = static_cast<int>(ar.ReadDword());
  DWORD size = ar.ReadDword();
  // Not an audio block until its path word is cleared: a cut record must not free the
  // file's bytes as a path.
  m_data.kind = EVK_OTHER;
  if (size) {
    ReadDataBytes(ar, size);
    if (kind == EVK_AUDIO && size >= sizeof(WCHAR*)) std::memset(m_data.data, 0, sizeof(WCHAR*));
  }
  m_data.kind = kind;
  if (m_data.kind == EVK_AUDIO) {
    std::string path = ar.ReadString();
    if (m_data.data && m_data.size >= sizeof(WCHAR*)) {
      WCHAR* w = AnsiToTaskWide(path);
      std::memcpy(m_data.data, &w, sizeof w);
    }
  }
  ScoreBytes score{};
  score.word0 = static_cast<LONG>(ar.ReadDword());
  ar.ReadBytes(score.bytes, 5);
  score.word1 = static_cast<LONG>(ar.ReadDword());
  score.word2 = static_cast<LONG>(ar.ReadDword());
  score.word3 = static_cast<LONG>(ar.ReadDword());
  SetScore(score);
}

BYTE EventKindToStatus(DWORD kind) {
  switch (kind) {
    case EVK_NOTEOFF: return 0x80;
    case EVK_NOTE: return 0x90;
    case EVK_POLYAT: return 0xA0;
    case EVK_CONTROL: return 0xB0;
    case EVK_PROGRAM: return 0xC0;
    case EVK_CHANAT: return 0xD0;
    case EVK_PITCHBEND: return 0xE0;
    case EVK_SYSEX: return 0xF0;
    case EVK_SYSEXCONT: return 0xF7;
    case EVK_META: return 0xFF;
    default: return 0;
  }
}

DWORD StatusToEventKind(BYTE status) {
  if (status == 0xF0) return EVK_SYSEX;
  if (status == 0xF7) return EVK_SYSEXCONT;
  if (status < 0x80 || status > 0xF0) return EVK_OTHER;
  switch (status & 0xF0) {
    case 0x80: return EVK_NOTEOFF;
    case 0x90: return EVK_NOTE;
    case 0xA0: return EVK_POLYAT;
    case 0xB0: return EVK_CONTROL;
    case 0xC0: return EVK_PROGRAM;
    case 0xD0: return EVK_CHANAT;
    default: return EVK_PITCHBEND;
  }
}

BOOL IsPackedNoteEvent(const EventFields* ev) {
  return ev->kind == EVK_SEQDATA && ev->size > 8 && ev->data && ev->data[0] == 0;
}

static int ReadLe32(const BYTE* p) {
  return static_cast<int>(static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                          (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24));
}

BOOL UnpackNoteEvent(const EventFields* packed, SongEventData* note, SongEventData* exclusive) {
  if (!IsPackedNoteEvent(packed)) return FALSE;
  InitSongEventData(note);
  note->time = packed->time;
  note->kind = EVK_NOTE;
  note->bytes[0] = packed->data[1];
  note->bytes[1] = packed->data[2];
  note->bytes[2] = packed->data[3];
  note->value = ReadLe32(packed->data + 4);
  InitSongEventData(exclusive);
  exclusive->time = packed->time;
  exclusive->kind = EVK_SYSEX;
  exclusive->size = packed->size - 8;
  exclusive->data = packed->data + 8;
  return TRUE;
}

int GetEventLength(const EventFields* ev) {
  if (ev->kind == EVK_NOTE) return ev->value;
  if (IsPackedNoteEvent(ev)) return ReadLe32(ev->data + 4);
  return 0;
}

int GetNoteDuration(const CSongEvent* ev) { return GetEventLength(&ev->m_data); }

static int FixedMetaSize(BYTE type) {
  switch (type) {
    case 0x00: return 3;
    case 0x20: return 2;
    case 0x2F: return 1;
    case 0x51: return 4;
    case 0x54: return 6;
    case 0x58: return 5;
    case 0x59: return 3;
    default: return -1;
  }
}

BOOL IsMetaOfType(const EventFields* ev, BYTE type) {
  if (type >= 0x80 || ev->kind != EVK_META || !ev->data || ev->size == 0 || ev->data[0] != type)
    return FALSE;
  int fixed = FixedMetaSize(type);
  return fixed < 0 || ev->size == static_cast<DWORD>(fixed);
}

BOOL IsSeqSpecificEvent(const EventFields* ev) {
  return ev->kind == EVK_META && ev->size > 2 && ev->data && ev->data[0] == 0x7F &&
         ev->data[1] == 0x43 && ev->data[2] == 0x00;
}

BOOL IsSeqSpecificOfLength(const EventFields* ev, unsigned subKind) {
  static const DWORD sizes[4] = {9, 5, 8, 12};
  if (subKind > 3 || !IsSeqSpecificEvent(ev)) return FALSE;
  return ev->size == sizes[subKind];
}

BOOL GetSeqSpecificLength(const EventFields* ev, int* ticks) {
  if (!IsSeqSpecificOfLength(ev, 3)) return FALSE;
  const BYTE* d = ev->data + 8;
  if (ticks)
    *ticks = static_cast<int>((static_cast<DWORD>(d[0]) << 24) | (static_cast<DWORD>(d[1]) << 16) |
                              (static_cast<DWORD>(d[2]) << 8) | d[3]);
  return TRUE;
}

BOOL GetSeqSpecificNumber(const EventFields* ev, unsigned* out) {
  if (ev->kind != EVK_META || ev->size != 9 || !ev->data || ev->data[0] != 0x7F ||
      ev->data[1] != 0x43 || ev->data[2] != 0x00 || ev->data[3] != 0x00)
    return FALSE;
  if (out) {
    unsigned n = 0;
    for (int i = 4; i <= 8; ++i) n = n * 128 + ev->data[i];
    *out = n;
  }
  return TRUE;
}
