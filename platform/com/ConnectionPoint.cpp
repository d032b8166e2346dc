/*
 * Serves outgoing interfaces from a copy-on-write list of sinks: Advise and Unadvise copy the
 * current list under the lock, edit the copy and pass it to Publish, which swaps it in and sets
 * the old one aside. Reclaim then frees the lists set aside, but only when no walk is counted;
 * otherwise the last walk to end runs it. Sinks are released and the change hook is called after
 * the lock is dropped. The enumerators work on snapshots with references of their own, so later
 * changes do not reach them.
 */
#include "platform/com/ConnectionPoint.h"

#include <algorithm>
#include <new>

#include "platform/com/Object.h"

namespace zep::com {

namespace {

// Items held with a reference each; Next hands out further references.
inline void Hold(IUnknown* p) { p->AddRef(); }
inline void Hold(const CONNECTDATA& d) { d.pUnk->AddRef(); }
inline void Drop(IUnknown* p) { p->Release(); }
inline void Drop(const CONNECTDATA& d) { d.pUnk->Release(); }

// An enumerator over a snapshot taken when it was made.
template <class IEnum, class Item>
class SnapshotEnum final : public Implements<IEnum> {
 public:
  explicit SnapshotEnum(std::vector<Item> items, size_t pos = 0)
      : items_(std::move(items)), pos_(pos) {
    for (const Item& i : items_) Hold(i);
  }
  ~SnapshotEnum() {
    for (const Item& i : items_) Drop(i);
  }

  STDMETHODIMP Next(ULONG count, Item* out, ULONG* fetched) override {
    // Without `fetched` a caller could not tell how many of several items were filled in; for a
    // single item the return code says it.
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    while (n < count && pos_ < items_.size()) {
      out[n] = items_[pos_++];
      Hold(out[n++]);
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    // Stops at the end instead of passing it: with 5 items at position 3, Skip(4) finds 2 left,
    // moves to 5 and returns S_FALSE.
    size_t left = items_.size() - pos_;
    pos_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    pos_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnum** out) override {
    if (!out) return E_POINTER;
    // The copy starts at the same position and takes its own references in the constructor, so
    // either enumerator may be destroyed first.
    auto* copy = new (std::nothrow) SnapshotEnum(items_, pos_);
    *out = copy;
    if (!copy) return E_OUTOFMEMORY;
    copy->AddRef();
    return S_OK;
  }

 private:
  std::vector<Item> items_;
  size_t pos_;
};

template <class IEnum, class Item>
HRESULT MakeEnum(std::vector<Item> items, IEnum** out) {
  if (!out) return E_POINTER;
  auto* e = new (std::nothrow) SnapshotEnum<IEnum, Item>(std::move(items));
  *out = e;
  if (!e) return E_OUTOFMEMORY;
  e->AddRef();
  return S_OK;
}

}  // namespace

// ---- ConnectionPoint ----

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID iid, size_t limit)
    : container_(container), iid_(iid), limit_(limit) {}

ConnectionPoint::~ConnectionPoint() {
  UnadviseAll();
  for (const SinkList* l : retired_) delete l;
}

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Only the point's own interfaces are answered. The reference count is shared with the
  // container, but its identity is not, so the container is reached through
  // GetConnectionPointContainer.
  if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ConnectionPoint::AddRef() { return container_->AddRef(); }

STDMETHODIMP_(ULONG) ConnectionPoint::Release() { return container_->Release(); }

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = container_;
  container_->AddRef();
  return S_OK;
}

ConnectionPoint::SinkList::~SinkList() {
  for (const Entry& e : entries) e.sink->Release();
}

// Returns a copy to edit, since walks may be reading the published list without the lock. The
// copied entries carry no references of their own.
std::vector<ConnectionPoint::Entry> ConnectionPoint::Entries() const {
  const SinkList* list = list_.load(std::memory_order_seq_cst);
  return list ? list->entries : std::vector<Entry>{};
}

void ConnectionPoint::Publish(std::vector<Entry> entries) {
  std::unique_ptr<SinkList> fresh;
  if (!entries.empty()) {
    fresh = std::make_unique<SinkList>();
    fresh->entries = std::move(entries);
    // The new list takes its references while the old one still holds its own, so a sink in both
    // never drops to zero. Going from {A, B} to {B}, B is held twice until the old list is freed,
    // which also lets go of A.
    for (const Entry& e : fresh->entries) e.sink->AddRef();
  }
  size_.store(fresh ? fresh->entries.size() : 0, std::memory_order_release);
  const SinkList* old = list_.exchange(fresh.release(), std::memory_order_seq_cst);
  if (!old) return;
  retired_.push_back(old);
  // Set before Reclaim reads the walk count, while a walk lowers the count before it reads this
  // flag. Whichever comes second sees the other, so a replaced list is not left behind by both.
  retiredAny_.store(true, std::memory_order_seq_cst);
}

void ConnectionPoint::Reclaim() const {
  std::vector<const SinkList*> done;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // A walk that began after the lists were replaced reads only the current one.
    if (walkers_.load(std::memory_order_seq_cst) != 0) return;
    // Taking the whole set under the lock gives each list to exactly one caller when several
    // threads arrive here together.
    done.swap(retired_);
    retiredAny_.store(false, std::memory_order_seq_cst);
  }
  for (const SinkList* l : done) delete l;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  // An early refusal without the lock, which spares the sink a query; the check that decides is
  // repeated under the lock below, as another thread may take the last place in between.
  if (limit_ && Count() >= limit_) return CONNECT_E_ADVISELIMIT;
  void* itf = nullptr;
  if (FAILED(sink->QueryInterface(iid_, &itf)) || !itf) return CONNECT_E_CANNOTCONNECT;
  auto* connected = static_cast<IUnknown*>(itf);
  {
    std::lock_guard<std::mutex> lock(lock_);
    std::vector<Entry> entries = Entries();
    if (!limit_ || entries.size() < limit_) {
      *cookie = nextCookie_++;
      // Zero is skipped on wraparound because a zero cookie means that nothing was connected,
      // which is how the code after the lock recognises a full list.
      if (nextCookie_ == 0) nextCookie_ = 1;
      entries.push_back({*cookie, connected});
      Publish(std::move(entries));
    }
  }
  Reclaim();
  // Outside the lock, as a sink's destructor may call back: the new list holds its own
  // reference, so the one the query gave goes either way.
  connected->Release();
  if (!*cookie) return CONNECT_E_ADVISELIMIT;
  Changed();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    std::vector<Entry> entries = Entries();
    auto it = std::find_if(entries.begin(), entries.end(), [cookie](const Entry& e) { return e.cookie == cookie; });
    if (it == entries.end()) return CONNECT_E_NOCONNECTION;
    entries.erase(it);
    Publish(std::move(entries));
  }
  Reclaim();  // the sink goes once no walk that may still call it is under way
  Changed();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** out) {
  std::vector<CONNECTDATA> items;
  // The list stays held until the enumerator has its own references.
  const Walk walk(*this);
  if (walk.list)
    for (const Entry& e : walk.list->entries) items.push_back({e.sink, e.cookie});
  return MakeEnum(std::move(items), out);
}

size_t ConnectionPoint::Count() const { return size_.load(std::memory_order_acquire); }

std::vector<IUnknown*> ConnectionPoint::Sinks() const {
  std::vector<IUnknown*> out;
  const Walk walk(*this);
  if (!walk.list) return out;
  out.reserve(walk.list->entries.size());
  for (const Entry& e : walk.list->entries) {
    // Taken while the walk still keeps the list alive; once it ends, the list and its references
    // may be gone.
    e.sink->AddRef();
    out.push_back(e.sink);
  }
  return out;
}

void ConnectionPoint::UnadviseAll() {
  bool had = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Remembered before the list is emptied, so that the hook stays silent when there was nothing
    // to disconnect.
    had = list_.load(std::memory_order_seq_cst) != nullptr;
    Publish({});
  }
  Reclaim();
  if (had) Changed();
}

void ConnectionPoint::Changed() const {
  if (hook_) hook_(hookContext_);
}

// ---- ConnectionPointList ----

HRESULT ConnectionPointList::Find(REFIID iid, IConnectionPoint** out) const {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The first match wins, so a second point with the same interface would be reachable only
  // through the enumerator.
  for (ConnectionPoint* p : points_) {
    if (p->Iid() != iid) continue;
    *out = p;
    p->AddRef();
    return S_OK;
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPointList::Enum(IEnumConnectionPoints** out) const {
  std::vector<IConnectionPoint*> items(points_.begin(), points_.end());
  return MakeEnum(std::move(items), out);
}

}  // namespace zep::com
