// A reference-counted COM object over a list of interfaces, for objects that are not their
// module's creatable classes (enumerators, helpers). Module.h's Object adds the module's
// object count on top.
#pragma once

#include <atomic>

#include "platform/com/Com.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_com)

namespace zep::com {

// IUnknown over the listed interfaces; the count starts at 0 and the last Release deletes the
// object. Override FindInterface to answer further interfaces (a base such as IPersist).
template <class First, class... Rest>
class __attribute__((visibility("hidden"))) Implements : public First, public Rest... {
 public:
  Implements() = default;
  Implements(const Implements&) = delete;
  Implements& operator=(const Implements&) = delete;
  virtual ~Implements() {
    if (aggregate_) aggregate_->Release();
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = FindInterface(riid);
    if (*ppv) {
      AddRef();
      return S_OK;
    }
    // Interfaces of an aggregated inner object (the free-threaded marshaler's IMarshal).
    if (aggregate_) return aggregate_->QueryInterface(riid, ppv);
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // The object's identity: the IUnknown of its first interface.
  IUnknown* Identity() { return static_cast<First*>(this); }

 protected:
  virtual void* FindInterface(REFIID riid) {
    if (riid == IID_IUnknown) return Identity();
    if (riid == uuidof<First>()) return static_cast<First*>(this);
    void* found = nullptr;
    ((found = found ? found : riid == uuidof<Rest>() ? static_cast<Rest*>(this) : nullptr), ...);
    return found;
  }

  // Aggregates the free-threaded marshaler, so the object answers IMarshal; call it once at
  // creation (FinalConstruct) and fail creation when it fails.
  HRESULT AggregateFreeThreadedMarshaler() {
    if (aggregate_) return S_OK;
    return CoCreateFreeThreadedMarshaler(Identity(), &aggregate_);
  }

 private:
  std::atomic<ULONG> refs_{0};
  IUnknown* aggregate_ = nullptr;
};

}  // namespace zep::com

ZEP_PUBLIC_END(zep_com)
