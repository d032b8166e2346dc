// The track window's Voice column over a song whose database manager is EntryBank.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "interfaces/Database.h"
#include "main/appstate/SongEdit.h"
#include "main/files/tests/SongBuilder.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/trackwin/TrkColumns.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/TreeCtrl.h"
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

// What the voice page showed when the Voice cell's dialog came up: the chosen item's text and
// the texts of its parents that were open, nearest first.
struct Shown {
  int dialogs = 0;
  std::string chosen;
  std::vector<std::string> open;
};

HWND FindControl(HWND parent, int id) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(child) == id) return child;
    if (HWND found = FindControl(child, id)) return found;
  }
  return nullptr;
}

void ReadVoicePage(void* context, HWND modal, BOOL begin) {
  if (!begin || !modal) return;
  auto* shown = static_cast<Shown*>(context);
  ++shown->dialogs;
  if (HWND tree = FindControl(modal, 2027)) {
    auto* t = static_cast<CTreeCtrl*>(CWnd::FromHandle(tree));
    const HTREEITEM chosen = t->GetSelectedItem();
    if (chosen) shown->chosen = static_cast<LPCTSTR>(t->GetItemText(chosen));
    for (HTREEITEM up = chosen ? t->GetParentItem(chosen) : nullptr; up; up = t->GetParentItem(up))
      if (t->GetItemState(up, TVIS_EXPANDED)) shown->open.emplace_back(static_cast<LPCTSTR>(t->GetItemText(up)));
  }
  ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
}

// A click on a track's Voice cell opens the voice dialog on the database's page with the track's
// voice chosen and its branch open down to it, whichever voice went before.
TEST_F(VoiceColumn, TheCellsDialogOpensOnTheTracksVoice) {
  using namespace songtest;
  const auto Control = [](int time, DWORD ch, BYTE cc, BYTE value) { return Plain(time, EVK_CONTROL, ch, cc, value); };
  CBrevanoDoc song;
  ASSERT_NE(song.GetDatabaseManager(), nullptr);
  MidiPortData port;
  port.name = "Synth";
  const WORD number = song.GetOutputPortMap()->AddPort(new CMidiPort(port));
  ASSERT_NE(number, 0u);
  TrackSpec strings = Track(0, {Block(0, 3840, {Control(0, 0, 0, 121), Control(10, 0, 32, 0), Plain(20, EVK_PROGRAM, 0, 48)})});
  TrackSpec harpsichord = Track(1, {Block(0, 3840, {Control(0, 1, 0, 121), Control(10, 1, 32, 0), Plain(20, EVK_PROGRAM, 1, 6)})});
  strings.data.port = harpsichord.data.port = number;
  ASSERT_TRUE(Build(song, {Conductor(), strings, harpsichord}));
  CSongRegistry songs;
  BracketDoc brackets;
  songs.RegisterSongDoc(&song, &brackets);
  CTrkVoiceColumn column(60);
  column.m_song = &song;
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "tracks", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
  Shown shown;
  AfxAddModalListener(ReadVoicePage, &shown);
  std::vector<std::string> chosen;
  std::vector<std::vector<std::string>> opened;
  for (const int track : {1, 2, 1}) {
    shown = Shown{};
    TrackData d;
    ASSERT_TRUE(song.GetTrackData(song.Tracks().FindIndex(track), &d));
    column.OnClick(&owner, 0, 0, &d);
    EXPECT_EQ(shown.dialogs, 1) << track;
    chosen.push_back(shown.chosen);
    opened.push_back(shown.open);
  }
  AfxRemoveModalListener(ReadVoicePage, &shown);
  owner.DestroyWindow();
  EXPECT_EQ(chosen, (std::vector<std::string>{"Strings1", "Harpsi.", "Strings1"}));
  const std::vector<std::string> toStrings = {"Strings1", "GM Level 1 Voice", "GM"},
                                 toHarpsichord = {"Harpsi.", "GM Level 1 Voice", "GM"};
  EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{toStrings, toHarpsichord, toStrings}));
}

}  // namespace
}  // namespace entrybank::test
