// The track window's Voice column over a song whose database manager is EntryBank.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "interfaces/Database.h"
#include "main/appstate/SongEdit.h"
#include "main/files/tests/SongBuilder.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/trackwin/TrkColumns.h"
#include "platform/com/Register.h"

namespace entrybank::test {
namespace {

// The song's brackets as the track window's document keeps them: the column reads the song
// inside one.
struct BracketDoc : ISongEditDoc {
  BOOL IsAccessOpen() const override { return access > 0; }
  BOOL IsEditOpen() const override { return edit > 0; }
  int BeginAccess() override { return ++access; }
  int EndAccess() override { return access-- > 0; }
  int BeginEdit(const std::u16string&) override { return ++edit; }
  int EndEdit() override { return edit-- > 0; }
  int access = 0, edit = 0;
};

class VoiceColumn : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    const char* dir = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(dir, nullptr);
    module = dlopen((std::string(dir) + "/EntryBank.so").c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto reg = reinterpret_cast<LPFNREGISTERSERVER>(dlsym(module, "DllRegisterServer"));
    ASSERT_EQ(reg(), S_OK);
    ASSERT_EQ(zep::com::RegisterDiscovery(kDatabaseManagerKey, CLSID_DatabaseManager, nullptr), S_OK);
  }
  void TearDown() override {
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kDatabaseManagerKey);
    if (module) dlclose(module);
  }
  void* module = nullptr;
};

// A port without a tone generator answers with the GM Level 1 names; a track without a voice
// in its first block has an empty cell.
TEST_F(VoiceColumn, ShowsTheDatabasesNameForTheTracksPort) {
  using namespace songtest;
  const auto Control = [](int time, DWORD ch, BYTE cc, BYTE value) { return Plain(time, EVK_CONTROL, ch, cc, value); };
  const struct {
    const char* name;
    std::vector<Ev> first, second;
    const char* text;
  } rows[] = {
      {"banks then program", {Control(0, 0, 0, 1), Control(10, 0, 32, 2), Plain(20, EVK_PROGRAM, 0, 5)}, {}, "E.Piano2"},
      {"program 48", {Plain(0, EVK_PROGRAM, 0, 48)}, {}, "Strings1"},
      {"a drum kit", {Control(0, 0, 0, 127), Plain(10, EVK_PROGRAM, 0, 0)}, {}, "GM Standard Kit"},
      {"program in the second block only", {Control(0, 0, 0, 1)}, {Plain(0, EVK_PROGRAM, 0, 5)}, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CBrevanoDoc song;
    ASSERT_NE(song.GetDatabaseManager(), nullptr);
    TrackSpec t = Track(0, {Block(0, 3840, r.first), Block(3840, 7680, r.second)});
    CMidiPortMap* ports = song.GetOutputPortMap();
    ASSERT_NE(ports, nullptr);
    MidiPortData port;
    port.name = "Synth";
    t.data.port = ports->AddPort(new CMidiPort(port));  // its channels name no tone generator
    ASSERT_NE(t.data.port, 0u);
    ASSERT_TRUE(Build(song, {Conductor(), t}));
    const POSITION track = song.Tracks().FindIndex(1);
    CSongRegistry songs;
    BracketDoc brackets;
    songs.RegisterSongDoc(&song, &brackets);
    CTrkVoiceColumn column(60);
    column.m_song = &song;
    TrackData d;
    ASSERT_TRUE(song.GetTrackData(track, &d));
    EXPECT_EQ(column.GetText(d), r.text);
  }
}

}  // namespace
}  // namespace entrybank::test
