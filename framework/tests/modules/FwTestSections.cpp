// A fake conductor-track section for the framework's pane tests: a connectable document that
// offers one property page, and the page that answers the section's interfaces with three
// rows and one settings command, logging every call where the tests read it.
#include <cstring>
#include <string>

#include "framework/tests/modules/FwTestSections.h"
#include "interfaces/MPClient.h"
#include "platform/com/Com.h"
#include "platform/com/Module.h"
#include "platform/afx/ui/Messages.h"
#include "platform/com/PropertyPage.h"

namespace {

using zep::fwtest::SectionLog;

SectionLog g_log;

WCHAR* TaskCopy(const char16_t* text) {
  const size_t n = std::char_traits<char16_t>::length(text) + 1;
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc(n * sizeof(WCHAR)));
  if (out) std::memcpy(out, text, n * sizeof(WCHAR));
  return out;
}

// The object a settings command edits.
class Settings : public zep::com::Object<IUnknown> {
 public:
  Settings() { ++g_log.editPageRefs; }
  ~Settings() override { --g_log.editPageRefs; }
};

class SectionDoc : public zep::com::Object<IMPClient, ISpecifyPropertyPages> {
 public:
  STDMETHODIMP Connect(IUnknown*, IMPClientSite*, DWORD, DWORD, DWORD*) override {
    ++g_log.connects;
    return S_OK;
  }
  STDMETHODIMP Disconnect() override {
    ++g_log.disconnects;
    return S_OK;
  }
  STDMETHODIMP GetPages(CAUUID* pages) override {
    pages->cElems = 1;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    pages->pElems[0] = zep::fwtest::kCondSectionPage;
    return S_OK;
  }
};

class SectionPage : public zep::com::Object<IPropertyPage, ICondTrackSection, ICondTrackSection2> {
 public:
  SectionPage() {
    ++g_log.pagesCreated;
    ++g_log.livePages;
  }
  ~SectionPage() override { --g_log.livePages; }

  void* FindInterface(REFIID iid) override {
    if (iid == IID_ICondTrackSection2 && g_log.noSection2) return nullptr;
    return Object::FindInterface(iid);
  }

  // ---- IPropertyPage
  STDMETHODIMP SetPageSite(IPropertyPageSite*) override { return S_OK; }
  STDMETHODIMP Activate(HWND, LPCRECT rect, BOOL) override {
    ++g_log.activations;
    if (rect) g_log.activatedRect = *rect;
    return S_OK;
  }
  STDMETHODIMP Deactivate() override {
    ++g_log.deactivations;
    return S_OK;
  }
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    if (g_log.failPageInfo) return E_FAIL;
    info->pszTitle = TaskCopy(u"");
    info->pszDocString = TaskCopy(u"");
    info->pszHelpFile = TaskCopy(u"");
    info->size = SIZE{300, 45};
    info->dwHelpContext = 0;
    return S_OK;
  }
  STDMETHODIMP SetObjects(ULONG count, IUnknown**) override {
    if (count && g_log.failSetObjects) return E_FAIL;
    g_log.objectsGiven = static_cast<int>(count);
    return S_OK;
  }
  STDMETHODIMP Show(UINT cmd) override {
    if (cmd == SW_HIDE) ++g_log.hides;
    else ++g_log.shows;
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT rect) override {
    if (rect) g_log.movedRect = *rect;
    return S_OK;
  }
  STDMETHODIMP IsPageDirty() override { return S_FALSE; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  // F5 belongs to the section.
  STDMETHODIMP TranslateAccelerator(MSG* msg) override {
    return msg && msg->message == WM_KEYDOWN && msg->wParam == 0x74 ? S_OK : S_FALSE;
  }

  // ---- ICondTrackSection
  STDMETHODIMP ShowLane(int type, int* height) override {
    *height = type == 2 ? 15 : type == 0 ? 20 : 0;
    return *height ? S_OK : E_FAIL;
  }
  STDMETHODIMP HideLane(int type, int* delta) override {
    *delta = type == 2 ? -15 : type == 0 ? -20 : 0;
    return S_OK;
  }
  STDMETHODIMP SetScrollOrigin(int x) override {
    g_log.origin = x;
    return S_OK;
  }
  STDMETHODIMP ScrollBy(int dx, int dy) override {
    g_log.scrollDx += dx;
    g_log.scrollDy += dy;
    return S_OK;
  }
  STDMETHODIMP InvalidateRange(int a, int b, int c) override {
    g_log.rangeA = a;
    g_log.rangeB = b;
    g_log.rangeC = c;
    return S_OK;
  }
  STDMETHODIMP HasSelection(BOOL* selected) override {
    *selected = g_log.selected;
    return S_OK;
  }
  STDMETHODIMP GetLaneName(int type, SectionText* out) override {
    static const struct {
      const char16_t* text;
      int id;
    } rows[] = {{u"Tempo\n&Tempo", 2}, {u"Marker", 0}, {u"Chord\n&Chord\nmore", 4}};
    if (!out) return E_POINTER;
    if (g_log.noRows || type < 0 || type >= zep::fwtest::kCondRowCount) return E_FAIL;
    out->text = TaskCopy(rows[type].text);
    out->id = rows[type].id;
    return S_OK;
  }
  STDMETHODIMP GetCommandName(int index, SectionText* out) override {
    if (!out) return E_POINTER;
    if (g_log.noRows || index != 0) return E_FAIL;
    out->text = TaskCopy(u"Insert &Tempo...");
    out->id = 7;
    return S_OK;
  }
  STDMETHODIMP GetEditPage(int index, CLSID* page, IUnknown** object) override {
    if (!page || !object || index != 7) return E_INVALIDARG;
    *page = zep::fwtest::kCondSettingsPage;
    auto* settings = new Settings;
    settings->AddRef();
    *object = settings;
    return S_OK;
  }
  STDMETHODIMP Refresh() override {
    ++g_log.refreshes;
    return S_OK;
  }
  STDMETHODIMP SetViewSettings(const SectionViewSettings* settings) override {
    if (!settings) return E_INVALIDARG;
    g_log.lastSettings = *settings;
    ++g_log.settingsCalls;
    return S_OK;
  }

  // ---- ICondTrackSection2
  STDMETHODIMP JumpToMarker(BOOL forward) override {
    ++g_log.jumps;
    g_log.lastJump = forward;
    return S_OK;
  }
};

template <class T>
HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* p = new T;
  p->AddRef();
  HRESULT hr = p->QueryInterface(riid, ppv);
  p->Release();
  return hr;
}

const CLSID kDoc = zep::fwtest::kCondSectionDoc;
const CLSID kPage = zep::fwtest::kCondSectionPage;
const zep::com::ClassEntry kClasses[] = {{&kDoc, Create<SectionDoc>}, {&kPage, Create<SectionPage>}};

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT zep::fwtest::SectionLog* FwTestSectionLog() { return &g_log; }
