// A Tonaria song read into a real document, attached to the real engine core on the "Null Audio
// Driver", played and closed: its first attachment makes the score data and look-ahead objects
// of the host's test module, which the song owns until it goes.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "main/files/SongFile.h"
#include "main/files/tests/TnqBuilder.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/host/tests/TestPluginClasses.h"
#include "main/host/tests/TestPluginControl.h"
#include "main/transport/tests/NullDriverCore.h"
#include "platform/com/Register.h"

namespace transporttest {
namespace {

using zep::host::test::TestPluginControl;

// Without ZEP_BIN_DIR the path comes back empty. SetUp checks for that before it calls dlopen, so
// an unset variable fails with a clear assertion.
std::string TestModule() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? std::string(dir) + "/testmodules/hosttestplugins.so" : std::string();
}

// Both entries are needed: the first ties the class to the module that implements it, the second
// lists it under the plug-ins key with its native type. The assertions return from this helper,
// which is why it must be void.
void Register(const CLSID& clsid, const char* name, DWORD nativeType) {
  ASSERT_EQ(zep::com::RegisterServer(clsid, name, "Both", TestModule().c_str()), S_OK);
  ASSERT_EQ(zep::com::RegisterDiscovery(zep::com::kPluginsKey, clsid, nullptr, {{"Type", 0}, {"NativeType", nativeType}}),
            S_OK);
}

// A conductor and one MIDI track of four notes.
tnqtest::Bytes OneMidiTrack() {
  using tnqtest::Events;
  using tnqtest::File;
  using Track = tnqtest::Track;
  File f;
  f.blocks.push_back(Events().Meter(0, 4, 2).Tempo(0, 500000).b);
  f.blocks.push_back(Events().Note(0, 60, 100, 120).Note(120, 62, 100, 120).Note(120, 64, 100, 120).Note(120, 65, 100, 120).b);
  Track conductor;
  conductor.placements.push_back({1, 0, 4 * 1920, 0, "Conductor"});
  Track midi;
  midi.name = "Piano";
  midi.placements.push_back({1, 0, 1920, 1, "Notes"});
  f.tracks = {conductor, midi};
  return f.Build();
}

class TonariaSong : public ::testing::Test {
 protected:
  // The order matters. The classes are registered before the enumerator is made, and the registry
  // and the core exist before the song is opened. GoogleTest calls TearDown even when an assertion
  // here fails, so the members start as null.
  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    ASSERT_FALSE(TestModule().empty());
    m_module = dlopen(TestModule().c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    auto control = reinterpret_cast<TestPluginControl* (*)()>(dlsym(m_module, zep::host::test::kControlSymbol));
    ASSERT_NE(control, nullptr);
    m_control = control();
    m_control->Reset();
    Register(zep::host::test::CLSID_TestScoreData, "Score", PLUGIN_NATIVE_SCOREDATA);
    Register(zep::host::test::CLSID_TestLookAhead, "Look-ahead", PLUGIN_NATIVE_LOOKAHEAD);
    m_registry = new CPluginEnumrater;
    SetPluginRegistry(m_registry);

    // A fatal assertion inside the helper would leave only the helper; this wrapper makes SetUp
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(MakeNullDriverCore("512", &m_core, &m_link));

    // The process id keeps test processes that run at the same time from sharing a song file.
    m_path = (std::filesystem::temp_directory_path() / ("zep-tnq-attach-" + std::to_string(getpid()) + ".tnq")).string();
    const tnqtest::Bytes bytes = OneMidiTrack();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before OpenSongFile reads it.
    std::ofstream(m_path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    m_doc = new CBrevanoDoc;
    m_doc->SetMainWindow(&m_window);
    SongFileState state;
    ASSERT_TRUE(OpenSongFile(*m_doc, m_path.c_str(), &state));
  }
  // The song goes first because it owns objects whose code lies in the test module and is attached
  // to the core. The module is closed last, once nothing can call into it.
  void TearDown() override {
    delete m_doc;
    if (m_link) m_link->Release();
    if (m_core) m_core->Release();
    SetPluginRegistry(nullptr);
    delete m_registry;
    std::filesystem::remove(m_path);
    if (m_module) dlclose(m_module);
  }
  // Returns a borrowed pointer: no reference is added, so the counts checked in the test stay
  // those of the song. Null when no entry carries the score data bit.
  IUnknown* ScoreData() {
    CPluginList& list = m_doc->GetMasterPluginManager()->Instances();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
      const CPluginTable* t = list.GetNext(pos);
      if (t->m_info.nativeType & PLUGIN_NATIVE_SCOREDATA) return t->m_info.client;
    }
    return nullptr;
  }

  void* m_module = nullptr;
  TestPluginControl* m_control = nullptr;
  CPluginEnumrater* m_registry = nullptr;
  IEngineCore* m_core = nullptr;
  IEngineLink* m_link = nullptr;
  std::string m_path;
  LogWindow m_window;
  CBrevanoDoc* m_doc = nullptr;
};

TEST_F(TonariaSong, TheScoreDataMadeAtTheFirstAttachmentLivesUntilTheSongCloses) {
  ASSERT_TRUE(m_doc->GetLoadedFileType() == 4 || m_doc->GetLoadedFileType() == 5);
  EXPECT_EQ(m_control->live, 0);
  m_doc->SetEngine(m_core);
  // The song holds the score data and the look-ahead object, each once.
  ASSERT_EQ(m_control->live, 2);
  IUnknown* score = ScoreData();
  ASSERT_NE(score, nullptr);
  // Release returns the count that remains, so 1 after a matching AddRef proves that the song
  // holds the sole reference.
  score->AddRef();
  EXPECT_EQ(score->Release(), 1u);
  EXPECT_FALSE(m_doc->IsModified());

  m_doc->SetTransportMode(MPTRANSPORT_PLAY);
  // The request returns before playback runs, so the flag is polled for up to 100 times 10 ms,
  // about one second.
  for (int i = 0; i < 100 && !(m_doc->GetTransportFlags() & MPTRANSPORT_PLAY); ++i) Sleep(10);
  EXPECT_TRUE(m_doc->GetTransportFlags() & MPTRANSPORT_PLAY);
  Sleep(200);
  m_doc->StopAndWait();
  EXPECT_EQ(score, ScoreData());
  score->AddRef();
  EXPECT_EQ(score->Release(), 1u);

  // A second attachment makes nothing more.
  m_doc->SetEngine(nullptr);
  m_doc->SetEngine(m_core);
  EXPECT_EQ(m_control->live, 2);

  // Closing the song here lets the live count be checked while the module is still loaded. The
  // null pointer then makes the delete in TearDown do nothing.
  delete m_doc;
  m_doc = nullptr;
  EXPECT_EQ(m_control->live, 0);
}

}  // namespace
}  // namespace transporttest
