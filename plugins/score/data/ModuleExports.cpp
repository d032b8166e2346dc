// Entry points of the score module: one creatable class, "ScoreData".
#include "interfaces/ScoreData.h"
#include "platform/com/Module.h"
#include "plugins/score/articulation/Articulation.h"
#include "plugins/score/articulation/dialogs/SetupDialog.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/ScoreModule.h"
#include "plugins/score/data/window/NotifyWnd.h"

namespace {
const zep::com::ClassEntry kClasses[] = {{&CLSID_ScoreData, zep::com::CreateObject<CScoreDoc>}};

// Score objects of this module get their hidden window from the window layer and their
// performance from the articulation generators.
const struct ModuleInstaller {
  ModuleInstaller() {
    zep::score::InstallNotifyWindow();
    zep::score::InstallArtSettings([](LONG ticksPerQuarter) {
      auto generators = std::make_unique<zep::score::CArtGenerators>(ticksPerQuarter);
      generators->m_setup = [ticksPerQuarter](BYTE kind, zep::score::CScoreItem* item, const CString& record,
                                              CScoreDoc* doc, const zep::score::CArt* group) {
        return zep::score::RunSetupDialog(kind, item, record, {ticksPerQuarter, doc, {}, 0, group});
      };
      return generators;
    });
  }
} g_installer;
}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() { return zep::score::RegisterScoreData(); }
ZEP_EXPORT HRESULT DllUnregisterServer() { return zep::score::UnregisterScoreData(); }
