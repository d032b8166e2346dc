// A window plug-in module for the framework's tests: its document class (an editor document
// that keeps one number as its parameters) and the module's registration entry points.
#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugDoc.h"
#include "framework/doc/PlugModule.h"
#include "framework/tests/modules/FwTestEditor.h"
#include "platform/afx/Archive.h"
#include "platform/com/Module.h"

namespace {

class EditorDoc : public CPersistDoc {
 public:
  DWORD value = 7;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar << value;
    else ar >> value;
  }
  void GetClassID(CLSID* clsid) override { *clsid = zep::fwtest::kEditorDocument; }
};

HRESULT CreateDocument(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* doc = new EditorDoc;
  IUnknown* unk = doc->GetIdentity();
  unk->AddRef();
  HRESULT hr = unk->QueryInterface(riid, ppv);
  unk->Release();
  return hr;
}

const zep::com::ClassEntry kClasses[] = {{&zep::fwtest::kEditorDocument, CreateDocument}};

const WindowPluginRegistration kRegistration = {&zep::fwtest::kEditorDocument, "Test Editor",
                                                &zep::fwtest::kEditorPage, "Test Editor Property Page", 0x52, 1};

}  // namespace

ZEP_PLUGIN_APPLICATION(CPlugApp, theApp)
ZEP_PLUGIN_EXPORTS(kClasses, kRegistration)

// What the module's application looks like from inside the module's state.
ZEP_EXPORT const char* ZepTestEditorAppFacts(CWinApp** app, CFrameHookOwner** hook) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  *app = AfxGetApp();
  *hook = CPlugApp::Current() ? CPlugApp::Current()->m_pHookOwner : nullptr;
  static CString facts;
  facts = CString(AfxGetAppName()) + "|" + theApp.m_moduleFolder + "|" + theApp.m_pszRegistryKey;
  return facts;
}
