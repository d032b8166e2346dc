/*
 * Finds the module's own folder by cutting its path, and enters the score data class in the
 * registry in two steps, class key then plug-in key, which unregistering undoes in reverse order.
 */
#include "plugins/score/data/ScoreModule.h"

#include "interfaces/ScoreData.h"
#include "platform/com/Module.h"
#include "platform/com/Register.h"

namespace zep::score {

std::string ModuleFolder() {
  const std::string path = zep::com::Module::Path();
  const size_t slash = path.find_last_of('/');
  // The cut keeps the slash: "/a/b/score.so" gives "/a/b/", while a bare file name gives an empty
  // string.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

HRESULT RegisterScoreData() {
  if (FAILED(zep::com::Module::RegisterServer(CLSID_ScoreData, "ScoreData", "Both"))) return SELFREG_E_CLASS;
  if (FAILED(zep::com::RegisterDiscovery(zep::com::kPluginsKey, CLSID_ScoreData, nullptr,
                                         {{"Type", 2}, {"NativeType", 4}})))
    return SELFREG_E_CLASS;
  return S_OK;
}

HRESULT UnregisterScoreData() {
  if (FAILED(zep::com::UnregisterDiscovery(zep::com::kPluginsKey, CLSID_ScoreData))) return SELFREG_E_CLASS;
  if (FAILED(zep::com::UnregisterServer(CLSID_ScoreData))) return SELFREG_E_CLASS;
  return S_OK;
}

}  // namespace zep::score
