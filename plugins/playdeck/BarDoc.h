// A bar's document: the window-less COM object the host creates from the registry and talks
// to. It keeps the host's interfaces and the time converter, names its page, and passes the
// host's notifications to the page that bound itself to it.
#pragma once

#include <memory>
#include <new>

#include "platform/afx/CriticalSection.h"
#include "platform/com/Module.h"
#include "platform/com/PropertyPage.h"
#include "plugins/playdeck/PlayDeck.h"
#include "plugins/playdeck/TimeConverter.h"

class CBarPage;

class CBarDoc : public zep::com::Object<ITransportBar, ISpecifyPropertyPages, ITransportBarView> {
 public:
  // kind: TRANSPORT_BAR, RECORDING_BAR or LOCATION_BAR.
  explicit CBarDoc(DWORD kind);
  ~CBarDoc() override;

  STDMETHODIMP Connect(IUnknown* host) override;
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP Notify(const TransportBarNotify* notify) override;
  STDMETHODIMP GetPages(CAUUID* pages) override;
  STDMETHODIMP GetDocument(void** out) override;

  DWORD Kind() const { return m_kind; }
  // The host, or one that answers every question with zeros and a failure while there is none.
  ITransportHost* Host() const;
  // Null when the host lacks it (and on the recording and location bars).
  ITransportHost2* Host2() const { return m_host2; }
  BOOL IsConnected() const { return m_host != nullptr; }
  // The converter over the host; one over no host (all zeros) while not connected.
  const CTimeConverter* Converter() const;
  CCriticalSection& Lock() { return m_lock; }
  CBarPage* Page() const { return m_page; }
  void BindPage(CBarPage* page) { m_page = page; }
  // A page that goes away takes itself off its document.
  void UnbindPage(CBarPage* page) {
    if (m_page == page) m_page = nullptr;
  }

 private:
  CCriticalSection m_lock;
  ITransportHost* m_host = nullptr;
  CBarPage* m_page = nullptr;
  ITransportHost2* m_host2 = nullptr;
  std::unique_ptr<CTimeConverter> m_converter;
  DWORD m_kind;
};

// A class factory's creation: a new T(args...) answering riid; no aggregation.
template <class T, class... Args>
HRESULT CreateBarObject(IUnknown* outer, REFIID riid, void** ppv, Args... args) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  T* object = new (std::nothrow) T(args...);
  if (!object) return E_OUTOFMEMORY;
  object->AddRef();
  const HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

// Answers every question with zeros and a failure and changes nothing.
ITransportHost* NoTransportHost();

HRESULT CreateTransportDoc(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateRecBarDoc(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateLocBarDoc(IUnknown* outer, REFIID riid, void** ppv);
