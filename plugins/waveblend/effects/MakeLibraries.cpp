// Writes the two libraries the mixer ships beside its module, which a user's first start copies
// into the mixer's data folder:
//   wvblfx.stg  the factory presets of every effect of the system, one per effect type, named as
//               the effect's type selector names it ("Default" for an effect of one type);
//   wvblrc.stg  the remote assignments of a new mixer, as the last-used set and as the stored set
//               "Default" to go back to.
// Usage: wvblmklib <folder>. Both files are written beside and renamed into place.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/framework/EffectObject.h"
#include "effects/tests/AllEffects.h"
#include "platform/com/Com.h"
#include "plugins/waveblend/effects/DmoPresets.h"
#include "plugins/waveblend/engine/Engine.h"
#include "plugins/waveblend/model/MidiRemote.h"
#include "plugins/waveblend/model/Mixer.h"

namespace {

// The names of an effect's presets: its type selector's value names, in preset order.
std::vector<std::string> PresetNames(const zep::fx::EffectInfo& info) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < info.paramCount; ++i) {
    const zep::fx::DmoParamMap& m = info.map[i];
    if (m.blockIndex != 0 || m.dmoIndex >= info.paramCount) continue;
    const char* text = info.params[m.dmoIndex].enumText;
    if (!text || !*text) continue;
    std::string list = text;
    for (size_t at = 0; at <= list.size();) {
      const size_t comma = std::min(list.find(',', at), list.size());
      names.push_back(list.substr(at, comma - at));
      at = comma + 1;
    }
  }
  if (names.size() != info.presetCount) names.assign(info.presetCount == 1 ? 1 : 0, "Default");
  // A name the editor would refuse is no name.
  for (const std::string& name : names)
    if (name.empty() || name.size() > zep::mixfx::kPresetNameLength ||
        name.find_first_of(zep::mixfx::kPresetForbidden) != std::string::npos)
      return {};
  return names;
}

bool WriteEffectPresets(const std::string& path) {
  zep::mixfx::CDmoPresetLibrary library(path);
  for (const zep::fx::EffectInfo* info : fxtest::AllEffects()) {
    const std::vector<std::string> names = PresetNames(*info);
    if (names.empty()) {
      std::fprintf(stderr, "wvblmklib: %s: its presets have no names the editor takes\n", info->module);
      return false;
    }
    IFxParams* params = nullptr;
    if (FAILED(zep::fx::CreateEffectObject(*info, nullptr, IID_IFxParams, reinterpret_cast<void**>(&params))) || !params)
      return false;
    IPersistStream* persist = nullptr;
    bool ok = SUCCEEDED(params->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) && persist;
    for (uint32_t i = 0; ok && i < info->presetCount; ++i)
      ok = SUCCEEDED(params->SetAll(&info->presets[i])) && library.Save(info->clsid, persist, {{false, names[i]}}) == names[i];
    if (persist) persist->Release();
    params->Release();
    if (!ok) {
      std::fprintf(stderr, "wvblmklib: %s: a preset was not written\n", info->module);
      return false;
    }
  }
  return true;
}

class NoPorts : public zep::mixer::RemoteSite {
 public:
  explicit NoPorts(std::string path) : m_path(std::move(path)) {}
  bool RemoteMode(int*) override { return false; }
  std::vector<std::pair<int, std::string>> BuildMidiPortList() override { return {}; }
  std::string RemoteLibraryPath() override { return m_path; }

 private:
  std::string m_path;
};

bool WriteRemoteSets(const std::string& path) {
  zep::mixer::MixerHost host;
  auto* engine = new zep::mix::CMixEngine;
  engine->AddRef();
  bool ok;
  {
    zep::mixer::CMixer mixer(&host);
    ok = mixer.ConnectEngine(engine) == S_OK && mixer.CreateMainUnit() == S_OK;
    if (ok) {
      NoPorts site(path);
      zep::mixer::CMidiRemote remote(&mixer, &site);
      remote.BuildDefaults();
      remote.SetSetName("Default");
      ok = remote.ApplyListEdits({{false, "Default"}}) == "Default" && remote.SaveLatest(false) && remote.Compact();
    }
  }
  engine->Release();
  return ok;
}

// Written beside the destination and renamed into place, so a failed run leaves no half file.
bool Write(const std::string& folder, const std::string& name, bool (*writer)(const std::string&)) {
  const std::string target = folder + "/" + name, partial = target + ".new";
  std::filesystem::remove(partial);
  if (!writer(partial)) {
    std::filesystem::remove(partial);
    std::fprintf(stderr, "wvblmklib: %s was not written\n", target.c_str());
    return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, target, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wvblmklib <folder>\n");
    return 2;
  }
  // The mixer made here reads settings: from a registry of its own, never the user's.
  char registry[] = "/tmp/wvblmklibXXXXXX";
  if (!mkdtemp(registry)) return 1;
  setenv("ZEP_REGISTRY_DIR", registry, 1);
  CoInitialize(nullptr);
  const bool ok = Write(argv[1], "wvblfx.stg", WriteEffectPresets) && Write(argv[1], "wvblrc.stg", WriteRemoteSets);
  CoUninitialize();
  std::filesystem::remove_all(registry);
  return ok ? 0 : 1;
}
