// The MIDI mixer's module: the document and page classes and their registration as a window
// plug-in that is also a real-time MIDI plug-in.
#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "platform/com/Module.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/doc/PartBlendDoc.h"
#include "plugins/partblend/ui/PartBlendPropPage.h"

namespace {

HRESULT CreateDocument(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CPartBlendDoc>(outer, riid, ppv);
}

const zep::com::ClassEntry kClasses[] = {{&CLSID_PartBlendDoc, CreateDocument}, {&CLSID_PartBlendPage, CreatePartBlendPage}};

const WindowPluginRegistration kRegistration = {&CLSID_PartBlendDoc, "MIDI Mixer", &CLSID_PartBlendPage,
                                                "PartBlend Property Page", 0x12, 0x80000001};

// The mixer's frames hear the host window's colour changes themselves, not its setting changes.
class CPartBlendApp : public CPlugApp {
 public:
  BOOL InitInstance() override {
    SetFrameHookForwardsColourChange(TRUE);
    return CPlugApp::InitInstance();
  }
};

}  // namespace

ZEP_PLUGIN_APPLICATION(CPartBlendApp, theApp)
ZEP_PLUGIN_EXPORTS(kClasses, kRegistration)

ZEP_EXPORT BOOL ZepPartBlendPanes(HWND host, HWND* channels, HWND* master) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CPartBlendPropPage* page = CPartBlendPropPage::InWindow(host);
  if (!page || !channels || !master) return FALSE;
  *channels = page->m_panes.m_channels.GetSafeHwnd();
  *master = page->m_panes.m_master.GetSafeHwnd();
  return TRUE;
}
