// A window plug-in module for the framework's tests: its document class (an editor document
// that keeps one number as its parameters and names the editor window as its page), the page
// class and the module's registration entry points.
#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugDoc.h"
#include "framework/doc/PlugModule.h"
#include "framework/plugins/PlugPropPage.h"
#include "framework/tests/modules/FwTestEditor.h"
#include "framework/tests/modules/FwTestEditorPage.h"
#include "platform/afx/Archive.h"
#include "platform/com/Module.h"
#include "platform/com/PropertyPage.h"

#include <algorithm>
#include <vector>

namespace {

class EditorDoc;
std::vector<EditorDoc*> g_documents;

class EditorDoc : public CPersistDoc {
 public:
  EditorDoc() { g_documents.push_back(this); }
  ~EditorDoc() override { g_documents.erase(std::find(g_documents.begin(), g_documents.end(), this)); }
  DWORD value = 7;
  // The number, then, while the editor's window is open, its block list and selection; a
  // stream without the list keeps the number read.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << value;
      CView* view = GetFirstView();
      if (auto* frame = view ? dynamic_cast<CPlugPropPage*>(view->GetParentFrame()) : nullptr)
        SaveComboItems(ar, &frame->m_blockCombo);
    } else {
      ar >> value;
      LoadComboItems(ar);
    }
  }
  void GetClassID(CLSID* clsid) override { *clsid = zep::fwtest::kEditorDocument; }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&m_pages);
    return CPersistDoc::FindInterface(iid);
  }

 private:
  class PagesPart final : public Part<ISpecifyPropertyPages> {
   public:
    using Part::Part;
    STDMETHODIMP GetPages(CAUUID* pages) override {
      if (!pages) return E_POINTER;
      pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
      if (!pages->pElems) {
        pages->cElems = 0;
        return E_OUTOFMEMORY;
      }
      pages->cElems = 1;
      pages->pElems[0] = zep::fwtest::kEditorPage;
      return S_OK;
    }
  };
  PagesPart m_pages{this};
};

HRESULT CreateDocument(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<EditorDoc>(outer, riid, ppv);
}

const zep::com::ClassEntry kClasses[] = {{&zep::fwtest::kEditorDocument, CreateDocument},
                                         {&zep::fwtest::kEditorPage, CreateEditorPage}};

const WindowPluginRegistration kRegistration = {&zep::fwtest::kEditorDocument, "Test Editor",
                                                &zep::fwtest::kEditorPage, "Test Editor Property Page", 0x52, 1};

}  // namespace

CPersistDoc* FindEditorDocument(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
  identity->Release();
  for (EditorDoc* doc : g_documents)
    if (doc->GetIdentity() == identity) return doc;
  return nullptr;
}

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
