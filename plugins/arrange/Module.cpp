// The arranger's module: its document class, its registration as a window plug-in of the View
// menu, and the counts through which the tests see what playback asked of a document.
#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/com/Module.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/ui/ArrangeFrm.h"

namespace {

const zep::com::ClassEntry kClasses[] = {{&arrange::kArrangeDocument, CreateArrangeDocument},
                                         {&arrange::kArrangePage, CreateArrangePage}};

WindowPluginRegistration Registration() {
  static CString name;
  if (!name.LoadString(arrange::IDS_DOCUMENT_NAME)) name = "StyleWeaver";
  // The document's icon is a nicety: a registration that could not write it still stands.
  return {&arrange::kArrangeDocument, name, &arrange::kArrangePage, "StyleWeaverWindow Property Page",
          arrange::kPluginType, arrange::kPluginNativeType, TRUE};
}

// The arranger's frames hear the host window's colour changes, neither its activation nor its
// setting changes.
class CArrangeApp : public CPlugApp {
 public:
  BOOL InitInstance() override {
    SetFrameHookForwardsColourChange(TRUE);
    SetFrameHookPassesActivation(FALSE);
    return CPlugApp::InitInstance();
  }
};

}  // namespace

ZEP_PLUGIN_APPLICATION(CArrangeApp, theApp)
ZEP_PLUGIN_EXPORTS(kClasses, Registration())

ZEP_EXPORT BOOL ZepArrangeFacts(IUnknown* document, arrange::ArrangeFacts* out) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  IArrangeDoc* face = nullptr;
  if (!document || !out || FAILED(document->QueryInterface(arrange::kIIDArrangeDoc, reinterpret_cast<void**>(&face))))
    return FALSE;
  CArrangeDoc* doc = nullptr;
  face->GetDocument(&doc);
  face->Release();
  const CArrangeDoc::ProcessCounts c = doc->GetProcessCounts();
  CEditor* ed = doc->GetEditor();
  *out = {c.start, c.stop, c.window, c.jump, *ed->GetPortRef(), ed->GetCountStyle(), ed->GetQueuedCount(),
          ed->GetSetupChannel(), {}};
  for (int i = 0; i < 16; ++i) out->partTracks[i] = ed->GetPartTrk(i);
  return TRUE;
}
