// The conductor-track section's module: its application object, the class table and the
// registration entry points.
#include "framework/doc/PlugApp.h"
#include "plugins/condtrack/CondTrackDoc.h"
#include "plugins/condtrack/CondTrackPage.h"
#include "plugins/condtrack/EditPages.h"
#include "platform/afx/ui/App.h"

namespace {

class CCondTrackApp : public CWinApp {
 public:
  CCondTrackApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override { return TRUE; }
};

// Pairs each class identifier with the function that creates its object. The export macro below is
// handed this table, so a page class added to the module needs a row here as well before it can be
// created by its identifier.
const zep::com::ClassEntry kClasses[] = {
    {&condtrack::kDocument, CreateThroughIdentity<CCondTrackDoc>},
    {&condtrack::kPage, CreateThroughIdentity<CCondTrackPropPage>},
    {&condtrack::kMarkerPage, CreateThroughIdentity<CMarkerPropPage>},
    {&condtrack::kMarkerListPage, CreateThroughIdentity<CMarkerListPropPage>},
    {&condtrack::kTempoPage, CreateThroughIdentity<CTempoPropPage>},
    {&condtrack::kTimeSigPage, CreateThroughIdentity<CTimeSigPropPage>},
    {&condtrack::kChordPage, CreateThroughIdentity<CChordPropPage>},
    {&condtrack::kRepeatPage, CreateThroughIdentity<CRepeatPropPage>},
};

}  // namespace

CCondTrackApp theApp;
// Takes a reference to theApp and so stays below it: objects in one source file are constructed in
// the order of their definitions.
static CPlugAppStart theAppStart(theApp, AfxGetStaticModuleState());

ZEP_PLUGIN_CLASS_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  // Makes this module's state current until the function returns, since the caller may be running
  // under another one.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return condtrack::RegisterModule();
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return condtrack::UnregisterModule();
}
