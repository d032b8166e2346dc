// Connection points: the outgoing-interface protocol, and helpers that objects embed to serve
// it. A ConnectionPoint keeps its sinks by cookie in the order they were advised; a
// ConnectionPointList answers FindConnectionPoint and EnumConnectionPoints for the container.
//
//   class Doc : public zep::com::Object<IDoc, IConnectionPointContainer> {
//     zep::com::ConnectionPoint notify_{this, IID_INotifySink};
//     zep::com::ConnectionPointList points_{&notify_};
//     STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** cp) override {
//       return points_.Find(iid, cp);
//     }
//     STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** e) override {
//       return points_.Enum(e);
//     }
//     void Fire() { notify_.ForEach<INotifySink>([](INotifySink* s) { s->OnChange(); }); }
//   };
#pragma once

#include <atomic>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/com/Unknown.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_com)

ZEP_IID(IConnectionPointContainer, 0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
        0x1D, 0x07);
ZEP_IID(IEnumConnectionPoints, 0xB196B285, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
        0x1D, 0x07);
ZEP_IID(IConnectionPoint, 0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
        0x07);
ZEP_IID(IEnumConnections, 0xB196B287, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
        0x07);

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};
using LPCONNECTDATA = CONNECTDATA*;

struct IEnumConnections : public IUnknown {
  STDMETHOD(Next)(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
  STDMETHOD(Skip)(ULONG count) = 0;
  STDMETHOD(Reset)() = 0;
  STDMETHOD(Clone)(IEnumConnections** out) = 0;
};

struct IConnectionPointContainer;

struct IConnectionPoint : public IUnknown {
  STDMETHOD(GetConnectionInterface)(IID* iid) = 0;
  STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** container) = 0;
  STDMETHOD(Advise)(IUnknown* sink, DWORD* cookie) = 0;
  STDMETHOD(Unadvise)(DWORD cookie) = 0;
  STDMETHOD(EnumConnections)(IEnumConnections** out) = 0;
};
using LPCONNECTIONPOINT = IConnectionPoint*;

struct IEnumConnectionPoints : public IUnknown {
  STDMETHOD(Next)(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
  STDMETHOD(Skip)(ULONG count) = 0;
  STDMETHOD(Reset)() = 0;
  STDMETHOD(Clone)(IEnumConnectionPoints** out) = 0;
};

struct IConnectionPointContainer : public IUnknown {
  STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** out) = 0;
  STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint** out) = 0;
};
using LPCONNECTIONPOINTCONTAINER = IConnectionPointContainer*;

namespace zep::com {

// A connection point that is part of its container object: AddRef and Release go to the
// container, so the point lives exactly as long as the container does.
class ZEP_API ConnectionPoint final : public IConnectionPoint {
 public:
  // `limit` 0: any number of sinks; otherwise Advise beyond it gives CONNECT_E_ADVISELIMIT.
  ConnectionPoint(IConnectionPointContainer* container, REFIID iid, size_t limit = 0);
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
  // The sink is asked for the point's interface (CONNECT_E_CANNOTCONNECT when it has none)
  // and kept with that reference; cookies start at 1 and are never reused.
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  // CONNECT_E_NOCONNECTION for a cookie that is not connected.
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** out) override;

  const IID& Iid() const { return iid_; }
  size_t Count() const;
  // The connected sinks in advise order, each with a reference the caller releases.
  std::vector<IUnknown*> Sinks() const;
  // Calls f with every sink, as the point's interface, in advise order. Works on the sinks
  // connected when the call began, each kept alive until it returns, so sinks may advise or
  // unadvise from inside the call. Nothing is copied: the walk holds the published list. The
  // point must outlive the call (the container holds itself while it fires).
  template <class I, class F>
  void ForEach(F&& f) const {
    if (size_.load(std::memory_order_acquire) == 0) return;
    const Walk walk(*this);
    if (walk.list)
      for (const Entry& e : walk.list->entries) f(static_cast<I*>(e.sink));
  }
  // Releases every sink (the container calls it when it shuts down).
  void UnadviseAll();
  // `hook(context)` is called after every change of the connected sinks (an advise, an
  // unadvise, UnadviseAll with sinks connected), outside the point's lock. Set it before the
  // point is handed out.
  void SetChangeHook(void (*hook)(void* context), void* context) {
    hook_ = hook;
    hookContext_ = context;
  }

 private:
  struct Entry {
    DWORD cookie;
    IUnknown* sink;
  };
  // The connected sinks, never changed once published: a change publishes a new list. Every
  // list holds a reference to each of its sinks; a replaced list is kept until no walk is
  // under way, then freed, which releases them.
  struct SinkList {
    std::vector<Entry> entries;
    ~SinkList();
  };
  // A walk over the published list: while one is under way, no replaced list is freed. The
  // walk counts itself before it reads the list, and a change replaces the list before it
  // reads the count, so one of the two always sees the other.
  struct Walk {
    explicit Walk(const ConnectionPoint& p) : point(p) {
      point.walkers_.fetch_add(1, std::memory_order_seq_cst);
      list = point.list_.load(std::memory_order_seq_cst);
    }
    ~Walk() {
      if (point.walkers_.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
          point.retiredAny_.load(std::memory_order_seq_cst))
        point.Reclaim();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    const ConnectionPoint& point;
    const SinkList* list;
  };
  // Publishes `entries` (the caller holds lock_) and keeps the list it replaces until no walk
  // is under way.
  void Publish(std::vector<Entry> entries);
  // Frees the replaced lists once no walk is under way, outside the lock, as a sink's
  // destructor may call back.
  void Reclaim() const;
  std::vector<Entry> Entries() const;
  void Changed() const;

  IConnectionPointContainer* container_;
  IID iid_;
  size_t limit_;
  DWORD nextCookie_ = 1;
  mutable std::mutex lock_;  // orders the changes; walks do not take it
  std::atomic<const SinkList*> list_{nullptr};
  std::atomic<size_t> size_{0};
  mutable std::atomic<size_t> walkers_{0};
  mutable std::vector<const SinkList*> retired_;  // under lock_
  mutable std::atomic<bool> retiredAny_{false};
  void (*hook_)(void*) = nullptr;
  void* hookContext_ = nullptr;
};

// The container's points in a fixed order, for FindConnectionPoint and EnumConnectionPoints.
class ZEP_API ConnectionPointList {
 public:
  ConnectionPointList(std::initializer_list<ConnectionPoint*> points) : points_(points) {}
  // CONNECT_E_NOCONNECTION when no point serves iid.
  HRESULT Find(REFIID iid, IConnectionPoint** out) const;
  HRESULT Enum(IEnumConnectionPoints** out) const;

 private:
  std::vector<ConnectionPoint*> points_;
};

}  // namespace zep::com

ZEP_PUBLIC_END(zep_com)
