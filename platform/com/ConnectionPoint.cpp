#include "platform/com/ConnectionPoint.h"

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

ConnectionPoint::~ConnectionPoint() { UnadviseAll(); }

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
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

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (limit_ && sinks_.size() >= limit_) return CONNECT_E_ADVISELIMIT;
  }
  void* itf = nullptr;
  if (FAILED(sink->QueryInterface(iid_, &itf)) || !itf) return CONNECT_E_CANNOTCONNECT;
  std::lock_guard<std::mutex> lock(lock_);
  if (limit_ && sinks_.size() >= limit_) {
    static_cast<IUnknown*>(itf)->Release();
    return CONNECT_E_ADVISELIMIT;
  }
  *cookie = nextCookie_++;
  if (nextCookie_ == 0) nextCookie_ = 1;
  sinks_.emplace_back(*cookie, static_cast<IUnknown*>(itf));
  return S_OK;
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
  IUnknown* sink = nullptr;
  {
    std::lock_guard<std::mutex> lock(lock_);
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
      if (it->first != cookie) continue;
      sink = it->second;
      sinks_.erase(it);
      break;
    }
  }
  if (!sink) return CONNECT_E_NOCONNECTION;
  sink->Release();  // outside the lock: the sink's destructor may call back
  return S_OK;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** out) {
  std::vector<CONNECTDATA> items;
  {
    std::lock_guard<std::mutex> lock(lock_);
    for (const auto& [cookie, sink] : sinks_) items.push_back({sink, cookie});
  }
  return MakeEnum(std::move(items), out);
}

size_t ConnectionPoint::Count() const {
  std::lock_guard<std::mutex> lock(lock_);
  return sinks_.size();
}

std::vector<IUnknown*> ConnectionPoint::Sinks() const {
  std::lock_guard<std::mutex> lock(lock_);
  std::vector<IUnknown*> out;
  out.reserve(sinks_.size());
  for (const auto& entry : sinks_) {
    entry.second->AddRef();
    out.push_back(entry.second);
  }
  return out;
}

void ConnectionPoint::UnadviseAll() {
  std::vector<std::pair<DWORD, IUnknown*>> old;
  {
    std::lock_guard<std::mutex> lock(lock_);
    old.swap(sinks_);
  }
  for (auto& entry : old) entry.second->Release();
}

// ---- ConnectionPointList ----

HRESULT ConnectionPointList::Find(REFIID iid, IConnectionPoint** out) const {
  if (!out) return E_POINTER;
  *out = nullptr;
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
