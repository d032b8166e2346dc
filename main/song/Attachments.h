// Attachment objects hung on host records: the track tail, the block colour and an event's
// score bytes. Plain COM objects whose count starts at 0.
#pragma once

#include <atomic>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>

#include "interfaces/MPAttach.h"
#include "main/song/Track.h"
#include "platform/afx/Pool.h"

// The record an info attachment carries: the tail of a TrackData.
using TrackTailRecord = TrackDataTail;

template <class Iface, class Data>
class CAttachment final : public Iface {
  // A walk of the host makes one for every event it passes and drops it again: the blocks are
  // taken from the small-block pool instead of the heap.
  AFX_POOLED_NOTHROW

 public:
  // Made with its data, holding the one reference its maker hands on.
  explicit CAttachment(const Data& data) : m_data(data), m_refs(1) {}
  // Asked mostly for its own interface, once for every event a walk hands out: that one is
  // tried first, each identifier compared as two words instead of field by field.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (SameId(riid, zep::uuidof<Iface>()) || SameId(riid, IID_IUnknown)) {
      *ppv = static_cast<Iface*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The count goes up in a locked step: callers lent the pointer by its one holder may take
  // references on several threads at once.
  STDMETHODIMP_(ULONG) AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Dropping the only reference, the holder is the only one that can reach the count (no one it
  // lent the pointer to may still take a reference), so the object goes without a locked step: a
  // walk's attachment, made, asked for its interface, read and dropped on one thread, takes two
  // locked steps instead of three. The acquire read sees the last release of another thread.
  STDMETHODIMP_(ULONG) Release() override {
    if (m_refs.load(std::memory_order_acquire) == 1) {
      Drop();
      return 0;
    }
    const ULONG n = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == 0) Drop();
    return n;
  }
  STDMETHODIMP Get(void* out) override {
    if (!out) return E_POINTER;
    *static_cast<Data*>(out) = m_data;
    return S_OK;
  }
  STDMETHODIMP Set(const void* in) override {
    if (!in) return E_POINTER;
    m_data = *static_cast<const Data*>(in);
    return S_OK;
  }
  virtual ~CAttachment() = default;

  // The data of `attach` when it is one of these objects, read where it lies: a walk or an
  // insert of the host meets one with every scored event, and reading it so takes no call and
  // no change of its count. Null for any other object, which is asked through its interface.
  static const Data* DataOf(const IUnknown* attach) {
    if (!attach || typeid(*attach) != typeid(CAttachment)) return nullptr;
    return &static_cast<const CAttachment*>(static_cast<const Iface*>(attach))->m_data;
  }

  // Made with its data and one reference: the block the thread dropped last when it kept one,
  // else a new one (null on memory exhaustion).
  [[gnu::always_inline]] static CAttachment* Make(const Data& data) {
    if (void* spare = TakeSpare()) return ::new (spare) CAttachment(data);
    return MakeNew(data);
  }

  // Made with default data, which `fill` then writes where it lies (null on memory exhaustion):
  // for a caller that builds the data field by field. Built on the stack and handed to Make, such
  // data is read back in wide words right after its narrow stores, a read the processor holds
  // until the stores are done; a plug-in writing events into the song makes one per event.
  template <class Fill>
  [[gnu::always_inline]] static CAttachment* MakeFilled(Fill&& fill) {
    void* spare = TakeSpare();
    CAttachment* made = spare ? ::new (spare) CAttachment : MakeNew();
    if (made) fill(made->m_data);
    return made;
  }

  Data m_data{};

 private:
  CAttachment() : m_refs(1) {}
  [[gnu::noinline]] static CAttachment* MakeNew(const Data& data) { return new (std::nothrow) CAttachment(data); }
  [[gnu::noinline]] static CAttachment* MakeNew() { return new (std::nothrow) CAttachment; }
  // The block the thread kept when it dropped one, taken from it; null when it keeps none.
  [[gnu::always_inline]] static void* TakeSpare() {
    if constexpr (kKeepsSpare) {
      if (CAttachment* spare = t_spare) {
        t_spare = nullptr;
        return spare;
      }
    }
    return nullptr;
  }
  static bool SameId(const IID& a, const IID& b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

  // A walk of the host makes an attachment for every event it hands out, which its caller drops
  // before the next: each thread keeps the block of the last one it dropped for the next one it
  // makes, with no trip through the pool. Built for the sanitizer, every block goes back to the
  // heap at once, as the pool's do.
  void Drop() {
    if constexpr (kKeepsSpare) {
      if (!t_spare) {
        t_spare = this;
        return;
      }
    }
    delete this;
  }
  // Only data that needs no destructor is left in a kept block.
#ifdef ZEP_POOL_TO_HEAP
  static constexpr bool kKeepsSpare = false;
#else
  static constexpr bool kKeepsSpare = std::is_trivially_destructible_v<Data>;
#endif
  static inline thread_local constinit CAttachment* t_spare = nullptr;

  std::atomic<ULONG> m_refs{0};
};

struct ScoreRecord {
  ScoreBytes bytes;
  ScoreRecord() : bytes{-1, {}, {}, 0, 0, 0} {}
  explicit ScoreRecord(const ScoreBytes& b) : bytes(b) {}
};

using CInfoAttachment = CAttachment<IMPInfoAttachment, TrackTailRecord>;
using CValueAttachment = CAttachment<IMPValueAttachment, DWORD>;
using CScoreAttachment = CAttachment<IMPScoreAttachment, ScoreRecord>;

// Creates an attachment holding one reference, set to the data (null on memory exhaustion).
IMPInfoAttachment* CreateInfoAttachment(const TrackData& d);
IMPValueAttachment* CreateValueAttachment(DWORD colour);
// Made where it is called, as a walk of the host makes one for every event it hands out.
[[gnu::always_inline]] inline IMPScoreAttachment* CreateScoreAttachment(const ScoreBytes& score) {
  return CScoreAttachment::Make(ScoreRecord(score));
}
// Reads a record's attachment back and releases the record's reference; FALSE when the object
// does not answer the class's interface (the reference is released all the same).
BOOL TakeInfoAttachment(IUnknown* attach, TrackData* d);
BOOL TakeValueAttachment(IUnknown* attach, DWORD* colour);
BOOL TakeScoreAttachment(IUnknown* attach, ScoreBytes* score);
// Copies the score bytes a record's attachment carries, leaving the record's reference; FALSE
// when the object does not answer the class's interface.
BOOL CopyScoreAttachment(IUnknown* attach, ScoreBytes* score);
