#include "plugins/playdeck/BarDoc.h"

#include "platform/afx/ui/ModuleState.h"
#include "plugins/playdeck/BarPage.h"

namespace {

// Stands in for a missing host: every answer is zero and a failure, nothing changes.
class NoHost final : public ITransportHost {
 public:
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object is static and is not freed by its count, so the references are not tracked.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP SetSyncMode(INT) override { return E_FAIL; }
  STDMETHODIMP Play() override { return E_FAIL; }
  STDMETHODIMP Stop() override { return E_FAIL; }
  STDMETHODIMP SetRecord(INT) override { return E_FAIL; }
  STDMETHODIMP Locate(UINT) override { return E_FAIL; }
  STDMETHODIMP SetLoop(const TransportLoop*) override { return E_FAIL; }
  STDMETHODIMP SetClick(INT) override { return E_FAIL; }
  STDMETHODIMP SetRecordSettings(const TransportRecordSettings*) override { return E_FAIL; }
  STDMETHODIMP SetTranspose(INT) override { return E_FAIL; }
  STDMETHODIMP UseTempoTrack() override { return E_FAIL; }
  STDMETHODIMP ApplyTempoToTrack() override { return E_FAIL; }
  STDMETHODIMP SetTempo(INT) override { return E_FAIL; }
  STDMETHODIMP SetTempoMode(INT) override { return E_FAIL; }
  STDMETHODIMP TickToMeasure(UINT, MeasurePosition* out) override { return Zero(out); }
  STDMETHODIMP MeasureToTick(const MeasurePosition*, UINT* tick) override { return Zero(tick); }
  STDMETHODIMP TickToMilliseconds(UINT, LONGLONG* ms) override { return Zero(ms); }
  STDMETHODIMP MillisecondsToTick(LONGLONG, UINT* tick) override { return Zero(tick); }
  STDMETHODIMP GetMeasureBeats(INT, INT* beats) override { return Zero(beats); }
  STDMETHODIMP GetTimeBase(INT* out) override { return Zero(out); }
  STDMETHODIMP GetTransportOptions(TransportOptions* out) override { return Zero(out); }
  STDMETHODIMP GetSongEnd(UINT* out) override { return Zero(out); }
  // Both outputs are cleared, each tolerating null; the failure code comes from the second call.
  STDMETHODIMP GetTempo(UINT* tempo, INT* mode) override {
    Zero(mode);
    return Zero(tempo);
  }
  STDMETHODIMP GetLoop(TransportLoop* out) override { return Zero(out); }
  STDMETHODIMP GetPosition(UINT* out) override { return Zero(out); }
  STDMETHODIMP GetRecordSettings(TransportRecordSettings* out) override { return Zero(out); }
  STDMETHODIMP BeginBarDrag(INT, INT) override { return E_FAIL; }

 private:
  // Clears the output before failing, so a caller that ignores the result still reads zeros and
  // not an uninitialised variable.
  template <class T>
  static HRESULT Zero(T* out) {
    if (out) *out = T{};
    return E_FAIL;
  }
};

// One instance serves every document and panel, which works because it holds no state.
NoHost g_noHost;

}  // namespace

// The three factories create the same class. The kind decides which page GetPages names and
// whether Connect asks for ITransportHost2.
HRESULT CreateTransportDoc(IUnknown* outer, REFIID riid, void** ppv) { return CreateBarObject<CBarDoc>(outer, riid, ppv, TRANSPORT_BAR); }
HRESULT CreateRecBarDoc(IUnknown* outer, REFIID riid, void** ppv) { return CreateBarObject<CBarDoc>(outer, riid, ppv, RECORDING_BAR); }
HRESULT CreateLocBarDoc(IUnknown* outer, REFIID riid, void** ppv) { return CreateBarObject<CBarDoc>(outer, riid, ppv, LOCATION_BAR); }

ITransportHost* NoTransportHost() { return &g_noHost; }

CBarDoc::CBarDoc(DWORD kind) : m_kind(kind) {}

CBarDoc::~CBarDoc() {
  // A page still bound must not reach a freed document.
  if (m_page) m_page->ForgetDocument(this);
}

// The pointer is lent without an AddRef. A caller that keeps it past Disconnect would hold an
// interface the document has released, so ask again for each use.
ITransportHost* CBarDoc::Host() const { return m_host ? m_host : NoTransportHost(); }

const CTimeConverter* CBarDoc::Converter() const {
  // Built on the first call and then shared by all documents.
  static const CTimeConverter none(nullptr);
  return m_converter ? m_converter.get() : &none;
}

STDMETHODIMP CBarDoc::Connect(IUnknown* host) {
  // Calls from the host enter with the host's module state. This switches to the state of this
  // module until the method returns, so that resources are looked up here.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!host || FAILED(host->QueryInterface(IID_ITransportHost, reinterpret_cast<void**>(&m_host)))) {
    m_host = nullptr;
    Disconnect();
    return E_FAIL;
  }
  // The second interface is optional: without it the connection still succeeds, and Host2 returns
  // null.
  if (m_kind == TRANSPORT_BAR && FAILED(host->QueryInterface(IID_ITransportHost2, reinterpret_cast<void**>(&m_host2))))
    m_host2 = nullptr;
  m_converter = std::make_unique<CTimeConverter>(m_host);
  return S_OK;
}

STDMETHODIMP CBarDoc::Disconnect() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The converter was built over m_host, so it goes before that reference is released. The page
  // stays bound, and a repeated call finds null pointers and returns S_OK.
  m_converter.reset();
  if (m_host) m_host->Release();
  m_host = nullptr;
  if (m_host2) m_host2->Release();
  m_host2 = nullptr;
  return S_OK;
}

STDMETHODIMP CBarDoc::Notify(const TransportBarNotify* notify) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // With no page bound the message is dropped, and the host still gets S_OK.
  if (notify && m_page) m_page->Notify(*notify);
  return S_OK;
}

STDMETHODIMP CBarDoc::GetPages(CAUUID* pages) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!pages) return E_POINTER;
  pages->cElems = 1;
  // By COM's rule the caller frees this array with CoTaskMemFree, so it must come from the
  // matching allocator.
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pages->pElems) return E_OUTOFMEMORY;
  pages->pElems[0] = m_kind == TRANSPORT_BAR   ? zep::playdeck::kTransportPage
                     : m_kind == RECORDING_BAR ? zep::playdeck::kRecBarPage
                                               : zep::playdeck::kLocBarPage;
  return S_OK;
}

// Hands out the object's own address as a CBarDoc, without a reference. CBarPage::SetObjects casts
// it straight back to CBarDoc, so the type stored here must stay the same; with several base
// classes another pointer type could give a different address.
STDMETHODIMP CBarDoc::GetDocument(void** out) {
  if (!out) return E_POINTER;
  *out = this;
  return S_OK;
}
