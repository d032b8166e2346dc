// Which audio mixer a song connects to: the hosted one, else the application's default mixer
// from the plug-in registry, else the first registered mixer that gives a mixer interface, else
// the program's stand-in.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/host/StandInMixer.h"
#include "main/host/tests/TestPluginClasses.h"
#include "main/host/tests/TestPluginControl.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongApp.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"

namespace {

using namespace zep::host::test;

// Each case writes a small plug-in registry, names a default mixer and lets a fresh document look
// for its mixer, then checks which plug-in is hosted and how many instances remain. The plug-ins
// come from a shared module under the directory in ZEP_BIN_DIR, which the registry entries name as
// their server. The plug-in registry and the song application are set globally, so the fixture
// installs its own and takes them out again afterwards. Register has to run before FindMixer,
// because the search depends on the entries it writes.
std::string TestModule() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? std::string(dir) + "/testmodules/hosttestplugins.so" : std::string();
}

// Supplies the default mixer's name, the one answer the cases vary. An empty name means that no
// default is chosen.
class MixerApp : public ISongApp {
 public:
  CMidiPortMap* GetMidiPortMap(bool) override { return nullptr; }
  CAudioPortMap* GetAudioPortMap(int) override { return nullptr; }
  const DWORD* FindSoftSynthChannels(DWORD) override { return nullptr; }
  IPlugScan* GetPlugScan() override { return nullptr; }
  std::string GetDefaultAudioMixer() override { return mixer; }
  std::string mixer;
};

// The native type decides whether an entry is a candidate: PLUGIN_NATIVE_MIXER makes it one, 0
// does not. The name is what the default mixer is matched against.
struct Registration {
  const CLSID* clsid;
  const char* name;
  DWORD nativeType;
};

class MixerChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    // The fixture's own handle keeps the module loaded until TearDown, whatever else releases it
    // in between.
    m_module = dlopen(TestModule().c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    auto control = reinterpret_cast<ControlFn>(dlsym(m_module, kControlSymbol));
    ASSERT_NE(control, nullptr);
    control()->Reset();
    m_before = GetSongApp();
    SetSongApp(&m_app);
  }
  // The registry is withdrawn before its object is deleted, and the module is closed only after
  // that. This runs even when an assertion in SetUp fails, which is why the handle is tested
  // first.
  void TearDown() override {
    SetSongApp(m_before);
    SetPluginRegistry(nullptr);
    delete m_registry;
    if (m_module) dlclose(m_module);
    CoUninitialize();
  }
  // The whole key goes first, so a case sees just its own entries. A failed ASSERT returns from
  // this helper alone, so the caller wraps it in ASSERT_NO_FATAL_FAILURE to end the test.
  void Register(const std::vector<Registration>& plugins) {
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kPluginsKey);
    for (const Registration& r : plugins) {
      ASSERT_EQ(zep::com::RegisterServer(*r.clsid, r.name, "Both", TestModule().c_str()), S_OK);
      ASSERT_EQ(zep::com::RegisterDiscovery(zep::com::kPluginsKey, *r.clsid, nullptr,
                                            {{"Type", 0}, {"NativeType", r.nativeType}}),
                S_OK);
    }
    SetPluginRegistry(nullptr);
    delete m_registry;
    // A new enumerater is made for each case, so that nothing held from the previous registry can
    // answer.
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);
  }
  // The class of the hosted mixer instance, or "" when the stand-in mixes.
  std::string Chosen(CBrevanoDoc& doc) {
    CPluginManager* manager = doc.GetMasterPluginManager();
    const POSITION pos = manager->Instances().FindByNativeType(PLUGIN_NATIVE_MIXER);
    if (!pos) return "";
    return static_cast<const char*>(manager->Instances().GetAt(pos)->GetName());
  }

  void* m_module = nullptr;
  MixerApp m_app;
  ISongApp* m_before = nullptr;
  CPluginEnumrater* m_registry = nullptr;
};

}  // namespace

// In the broken case the entry is both the named default and the first one registered. It has to
// be closed again when it gives no mixer interface, so one instance remains instead of two.
TEST_F(MixerChoice, DefaultMixerThenRegistryOrderThenTheStandIn) {
  struct Case {
    const char* label;
    std::vector<Registration> plugins;
    const char* defaultMixer;
    const char* chosen;  // "" for the stand-in
    int instances;       // hosted instances left afterwards
  } cases[] = {
      {"the named default wins over registry order",
       {{&CLSID_TestMixerA, "Mixer A", PLUGIN_NATIVE_MIXER}, {&CLSID_TestMixerB, "Mixer B", PLUGIN_NATIVE_MIXER}},
       "Mixer B", "Mixer B", 1},
      {"no default: the first mixer in registry order",
       {{&CLSID_TestMidiPlugin, "Editor", 0}, {&CLSID_TestMixerB, "Mixer B", PLUGIN_NATIVE_MIXER}},
       "", "Mixer B", 1},
      {"a default that is not registered: registry order",
       {{&CLSID_TestMixerA, "Mixer A", PLUGIN_NATIVE_MIXER}}, "Gone", "Mixer A", 1},
      {"a mixer entry without a mixer interface is closed and the next one tried",
       {{&CLSID_TestWindowPlugin, "Broken", PLUGIN_NATIVE_MIXER}, {&CLSID_TestMixerA, "Mixer A", PLUGIN_NATIVE_MIXER}},
       "Broken", "Mixer A", 1},
      {"no mixer registered: the stand-in", {{&CLSID_TestMidiPlugin, "Editor", 0}}, "", "", 0},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Register(c.plugins));
    m_app.mixer = c.defaultMixer;
    // Made after the registry and destroyed at the end of the round, so the document is gone
    // before the next Register deletes the registry it searched.
    CBrevanoDoc doc;
    ASSERT_TRUE(doc.FindMixer()) << c.label;
    EXPECT_EQ(Chosen(doc), c.chosen) << c.label;
    EXPECT_EQ(doc.GetMasterPluginManager()->Instances().GetCount(), c.instances) << c.label;
    if (!*c.chosen) {
      EXPECT_NE(dynamic_cast<zep::host::StandInMixer*>(doc.GetMixerClient()), nullptr) << c.label;
    } else {
      EXPECT_EQ(doc.GetMixerClient(), doc.GetMasterPluginManager()->GetMixerClient()) << c.label;
    }
    // Asked again, the hosted mixer is kept: nothing more is opened.
    ASSERT_TRUE(doc.FindMixer());
    EXPECT_EQ(doc.GetMasterPluginManager()->Instances().GetCount(), c.instances) << c.label;
  }
}
