// KadelProc5.so: the articulation plug-in's module. The host creates its document object by
// class identifier and connects it to a song; the module registers the object (with the
// discovery values the host lists plug-ins by) and the class of its property page.
#include <cstring>

#include "interfaces/MPClient.h"
#include "interfaces/MPGuids.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/KadelProc5Settings.h"
#include "kadel/shell/ProcDocAccess.h"
#include "platform/afx/String.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Module.h"
#include "platform/com/PropertyPage.h"
#include "platform/com/Register.h"
#if ZEP_KADEL_WINDOW
#include "kadel/module/KadelErrDlg.h"
#include "kadel/ui/ProcPropPage.h"
#include "platform/afx/ui/Wnd.h"
#endif

namespace {

#if ZEP_KADEL_WINDOW
using zep::kadel::ui::CLSID_KadelProcPropPage;
#else
// {6B12A340-117F-11D5-A8E9-0040CA1DE3C8}
constexpr GUID CLSID_KadelProcPropPage = {0x6B12A340, 0x117F, 0x11D5, {0xA8, 0xE9, 0x00, 0x40, 0xCA, 0x1D, 0xE3, 0xC8}};
#endif

// The display name is string 32790 of the user's language; this when no string table is loaded.
constexpr UINT kIdsDisplayName = 32790;
constexpr const char* kDisplayName = "Phrasewise";
// The program identifier of the plug-in object's factory; the registry holds no key for it.
constexpr const char* kProgId = "MP KADEL Processor";
// String 32805, the message caption.
constexpr const char* kCaption = zep::kadel::kMsgCaption;

// The module's application object: at start-up it keeps the folder of the module's own file,
// where the phrase library lies ("<folder>Lib/"), whatever folder the host started in.
class CKadelProc5App {
 public:
  CKadelProc5App() { InitInstance(); }
  BOOL InitInstance() {
    const std::string file = zep::com::Module::Path();
    const size_t slash = file.find_last_of('/');
    m_moduleFolder = slash == std::string::npos ? "" : file.substr(0, slash + 1).c_str();
    CKadelProc5Settings::SetModuleFolder(m_moduleFolder);
    return TRUE;
  }
  const CString& GetModuleFolder() const { return m_moduleFolder; }

 private:
  CString m_moduleFolder;
} theApp;

// The document object: the host's connection, the change notifications, the page list, the
// settings file and the rule text built from the rule parameters. While it lives the module
// stays loaded.
class CKadelProc5Doc
    : public zep::com::Object<IMPClient, IMPClientMode, IMPNotifySink, ISpecifyPropertyPages, IProcDocAccess>,
      public CKadelProc5Document {
 public:
  CKadelProc5Doc() { zep::com::Module::Lock(); }
  ~CKadelProc5Doc() override {
    Disconnect();
    zep::com::Module::Unlock();
  }

  STDMETHODIMP Connect(IUnknown* host, IMPClientSite* site, DWORD mode, DWORD, DWORD* flags) override {
    if (!flags || !host || !site) return E_POINTER;
    if (!(mode & 1)) return E_FAIL;
    const DWORD offered = *flags;
    *flags = offered & 4;
    if (!(offered & 4)) return E_FAIL;
    m_host = host;
    m_host->AddRef();
    bool ok = SUCCEEDED(host->QueryInterface(IID_IMPEventList, reinterpret_cast<void**>(&m_list))) &&
              SUCCEEDED(host->QueryInterface(IID_IMPTimeInfo, reinterpret_cast<void**>(&m_time))) &&
              SUCCEEDED(host->QueryInterface(IID_IMPClientInfo, reinterpret_cast<void**>(&m_info)));
    if (ok) {
      IConnectionPointContainer* container = nullptr;
      IConnectionPoint* point = nullptr;
      ok = SUCCEEDED(host->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) &&
           SUCCEEDED(container->FindConnectionPoint(IID_IMPNotifySink, &point)) &&
           SUCCEEDED(point->Advise(static_cast<IMPNotifySink*>(this), &m_cookie));
      if (point) point->Release();
      if (container) container->Release();
    }
    ok = ok && SUCCEEDED(host->QueryInterface(IID_IMPClientServices, reinterpret_cast<void**>(&m_services)));
    if (!ok) {
      zep::kadel::ShowMessage("QueryInterface   ERROR", kCaption, 0x30);
      Disconnect();
      return E_FAIL;
    }
    return S_OK;
  }

  STDMETHODIMP Disconnect() override {
    auto release = [](auto*& p) {
      if (p) p->Release();
      p = nullptr;
    };
    release(m_list);
    release(m_time);
    release(m_info);
    release(m_services);
    if (m_cookie && m_host) {
      IConnectionPointContainer* container = nullptr;
      IConnectionPoint* point = nullptr;
      if (SUCCEEDED(m_host->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) &&
          SUCCEEDED(container->FindConnectionPoint(IID_IMPNotifySink, &point)))
        point->Unadvise(m_cookie);
      if (point) point->Release();
      if (container) container->Release();
    }
    m_cookie = 0;
    release(m_host);
    return S_OK;
  }

  STDMETHODIMP ProcessEvents(IMPEventListLocal*, EventRange*) override { return S_OK; }
  STDMETHODIMP GetModes(int* first, int* current, int* supported) override {
    if (first) *first = 2;
    if (current) *current = 2;
    if (supported) *supported = 2;
    return S_OK;
  }
  STDMETHODIMP SetMode(int) override { return S_OK; }

  STDMETHODIMP OnNotify(const tagMPNOTIFY* n) override {
    if (!n) return S_OK;
    if (n->kind == MPNOTIFY_SELECT) m_selChanged = 1;
    // A track's solo or mute switch changes nothing the engine reads.
    if (n->kind == MPNOTIFY_EDIT && n->code != 0x11000 && n->code != 0x12000) m_dataChanged = 1;
    return S_OK;
  }

  STDMETHODIMP GetPages(CAUUID* pages) override {
    if (!pages) return E_POINTER;
    pages->cElems = 1;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->pElems[0] = CLSID_KadelProcPropPage;
    return S_OK;
  }

  STDMETHODIMP GetDocument(CKadelProc5Document** out) override {
    if (!out) return E_POINTER;
    *out = this;
    return S_OK;
  }

  BOOL GetSongTitle(WCHAR** title) override {
    if (!title || !m_info) return FALSE;
    WCHAR* path = nullptr;
    if (FAILED(m_info->GetSongNames(title, &path))) return FALSE;
    CoTaskMemFree(path);
    return TRUE;
  }
  IMPEventList* GetEventList() const override { return m_list; }
  IMPTimeInfo* GetTimeInfo() const override { return m_time; }
  IMPClientInfo* GetClientInfo() const override { return m_info; }
  IMPClientServices* GetClientServices() const override { return m_services; }
  int GetSelChangeFlag() const override { return m_selChanged; }
  void SetSelChangeFlag(int on) override { m_selChanged = on; }
  int GetDataChangeFlag() const override { return m_dataChanged; }
  void SetDataChangeFlag(int on) override { m_dataChanged = on; }
  int GetPageIndex() const override { return m_page; }
  void SetPageIndex(int index) override { m_page = index; }

 private:
  int m_selChanged = 1;
  int m_dataChanged = 1;
  int m_page = 0;
  IUnknown* m_host = nullptr;
  IMPEventList* m_list = nullptr;
  IMPTimeInfo* m_time = nullptr;
  IMPClientInfo* m_info = nullptr;
  IMPClientServices* m_services = nullptr;
  DWORD m_cookie = 0;
};

#if ZEP_KADEL_WINDOW
int ShowBox(const char* text, const char* caption, UINT type) { return ::MessageBox(nullptr, text, caption, type); }

// While the module is loaded the engine's errors are shown in its error window and its message
// boxes on the screen, unless the host already shows them its own way.
struct WindowInstaller {
  WindowInstaller() {
    CKadelErr::SetWindowFactory([]() -> CKadelErrWindow* { return new CKadelErrDlg; });
    if (!zep::kadel::GetMessageBoxHook()) {
      zep::kadel::SetMessageBoxHook(ShowBox);
      m_boxes = true;
    }
  }
  ~WindowInstaller() {
    CKadelErr::SetWindowFactory(nullptr);
    if (m_boxes && zep::kadel::GetMessageBoxHook() == ShowBox) zep::kadel::SetMessageBoxHook(nullptr);
  }
  bool m_boxes = false;
} g_window;

const zep::com::ClassEntry kClasses[] = {{&CLSID_KadelProc5Doc, zep::com::CreateObject<CKadelProc5Doc>, kProgId},
                                         {&CLSID_KadelProcPropPage, zep::kadel::ui::CreateProcPropPage}};
#else
const zep::com::ClassEntry kClasses[] = {{&CLSID_KadelProc5Doc, zep::com::CreateObject<CKadelProc5Doc>, kProgId}};
#endif

std::string Braced(REFCLSID clsid) { return zep::GuidToString(clsid); }

}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  using namespace zep::com;
  CString name;
  if (!name.LoadString(kIdsDisplayName)) name = kDisplayName;
  if (FAILED(Module::RegisterServer(CLSID_KadelProc5Doc, name, "Both")) ||
      FAILED(Module::RegisterServer(CLSID_KadelProcPropPage, "MP KADEL Processor Property Page", "Apartment")) ||
      FAILED(RegisterDiscovery(kPluginsKey, CLSID_KadelProc5Doc, nullptr, {{"Type", 0x12}, {"NativeType", 0x80000001}})))
    return SELFREG_E_CLASS;
  if (FAILED(Module::RegisterDefaultIcon(Braced(CLSID_KadelProc5Doc).c_str(), 0))) return SELFREG_E_CLASS;
  return S_OK;
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  using namespace zep::com;
  if (FAILED(UnregisterDiscovery(kPluginsKey, CLSID_KadelProc5Doc)) || FAILED(UnregisterServer(CLSID_KadelProc5Doc)) ||
      FAILED(UnregisterServer(CLSID_KadelProcPropPage)))
    return SELFREG_E_CLASS;
  return S_OK;
}
