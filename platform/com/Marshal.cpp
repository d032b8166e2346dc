// The free-threaded marshaler. Every caller shares one process and calls objects directly, so
// marshalling an interface writes its pointer and unmarshalling hands the same pointer back.
#include <atomic>
#include <new>

#include "platform/com/Com.h"
#include "platform/com/StorageInterfaces.h"

namespace {

// The IMarshal side forwards its IUnknown calls to outer_, while the nested Inner keeps the
// marshaler's own count and decides when it is deleted. MarshalInterface puts one counted
// reference into the stream, and either UnmarshalInterface or ReleaseMarshalData takes it out
// again.
class FreeThreadedMarshaler final : public IMarshal {
 public:
  // With no outer object the marshaler controls itself, so delegated calls end at inner_. outer_
  // is kept without a reference: the outer object holds the inner unknown, and a reference back
  // would form a cycle that keeps both alive.
  explicit FreeThreadedMarshaler(IUnknown* outer) : inner_(this), outer_(outer ? outer : &inner_) {}

  // IMarshal: IUnknown calls go to the controlling object.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    return outer_->QueryInterface(riid, ppv);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }

  STDMETHODIMP GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_InProcFreeMarshaler;
    return S_OK;
  }
  STDMETHODIMP GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD* size) override {
    if (!size) return E_POINTER;
    *size = sizeof(void*);
    return S_OK;
  }
  STDMETHODIMP MarshalInterface(IStream* stream, REFIID riid, void* pv, DWORD, void*,
                                DWORD) override {
    if (!stream || !pv) return E_POINTER;
    void* itf = nullptr;
    HRESULT hr = static_cast<IUnknown*>(pv)->QueryInterface(riid, &itf);
    if (FAILED(hr)) return hr;
    hr = stream->Write(&itf, sizeof(itf), nullptr);
    // A successful write leaves the query's reference to the stream; after a failed one no reader
    // will release it.
    if (FAILED(hr)) static_cast<IUnknown*>(itf)->Release();
    return hr;
  }
  // Hands over the reference that MarshalInterface took.
  STDMETHODIMP UnmarshalInterface(IStream* stream, REFIID riid, void** ppv) override {
    if (!stream || !ppv) return E_POINTER;
    *ppv = nullptr;
    IUnknown* itf = nullptr;
    ULONG read = 0;
    HRESULT hr = stream->Read(&itf, sizeof(itf), &read);
    if (FAILED(hr)) return hr;
    // A short read yields only part of a pointer, for example 4 of 8 bytes on a 64-bit build, so
    // the value must not be used.
    if (read != sizeof(itf) || !itf) return E_UNEXPECTED;
    // Queried before the stream's reference is released, as that may be the last one keeping the
    // object alive.
    hr = itf->QueryInterface(riid, ppv);
    itf->Release();
    return hr;
  }
  STDMETHODIMP ReleaseMarshalData(IStream* stream) override {
    if (!stream) return E_POINTER;
    IUnknown* itf = nullptr;
    ULONG read = 0;
    HRESULT hr = stream->Read(&itf, sizeof(itf), &read);
    if (FAILED(hr)) return hr;
    if (read != sizeof(itf) || !itf) return E_UNEXPECTED;
    itf->Release();
    return S_OK;
  }
  STDMETHODIMP DisconnectObject(DWORD) override { return S_OK; }

  IUnknown* InnerUnknown() { return &inner_; }

 private:
  // The non-delegating unknown the outer object holds.
  struct Inner final : IUnknown {
    explicit Inner(FreeThreadedMarshaler* owner) : owner(owner) {}
    FreeThreadedMarshaler* self() { return owner; }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
      if (!ppv) return E_POINTER;
      if (riid == IID_IUnknown) {
        *ppv = this;
      } else if (riid == IID_IMarshal) {
        *ppv = static_cast<IMarshal*>(self());
      } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
      }
      // Counted through the pointer handed out: IUnknown counts in refs, whereas IMarshal
      // delegates and counts on the controlling object.
      static_cast<IUnknown*>(*ppv)->AddRef();
      return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override {
      ULONG n = --refs;
      if (n == 0) delete self();
      return n;
    }
    FreeThreadedMarshaler* owner;
    std::atomic<ULONG> refs{1};
  };

  Inner inner_;
  IUnknown* outer_;
};

}  // namespace

STDAPI CoCreateFreeThreadedMarshaler(LPUNKNOWN outer, LPUNKNOWN* marshal) {
  if (!marshal) return E_INVALIDARG;
  // The inner count starts at 1, so the caller already owns the returned reference and no AddRef
  // is needed.
  auto* ftm = new (std::nothrow) FreeThreadedMarshaler(outer);
  *marshal = ftm ? ftm->InnerUnknown() : nullptr;
  return ftm ? S_OK : E_OUTOFMEMORY;
}
