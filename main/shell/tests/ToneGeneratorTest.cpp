// Setup > Tone Generator in the program, on the real engine's ports, a real song and the test
// database module: models given to port and soft-synth channels and handed to the program on OK
// (ports, songs and the stored tone maps), the connecting lines, and the detail set-up kept by
// the song's database.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/Database.h"
#include "main/appstate/SystemStore.h"
#include "main/dialogs/editing/ToneGenDetailDlg.h"
#include "main/dialogs/midi/ToneGeneratorDlg.h"
#include "main/host/tests/TestPluginClasses.h"
#include "main/host/tests/TestPluginControl.h"
#include "main/shell/fixtures/FakePlugScan.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"

namespace {
using zep::host::test::kTestToneGenerators;
using zep::host::test::TestPluginControl;
using zep::shell::fixtures::FakePlugScan;
using zep::shell::test::App;
using zep::shell::test::ClickButton;
using zep::shell::test::DialogScript;
using zep::shell::test::ListBoxTexts;
using zep::shell::test::MessageBoxes;
using ToneId = std::array<DWORD, 4>;

// Opens the dialog by its menu command, works its list boxes through messages, and checks where
// the choices end up: the program's ports, the song's port map, the stored file or the test
// module's control block. The lambda given to Run acts while the dialog is open and copies out
// what the test needs later, because the controls are gone afterwards. RegisterDatabase has to
// precede Start, which reads the database lists. The fixture replaces the application's plug-in
// scanner and system store, and TearDown puts both back.
constexpr UINT kToneGenerator = 32850;
constexpr DWORD kOrganId = 1001;
// kNone is four zeros, which is how a channel without a model reads.
const ToneId kPiano{0x7E570001, 1, 0, 0}, kStrings{0x7E570002, 0, 0, 0}, kNone{};

// Built-in arrays have no comparison by value, so the id is copied into a std::array that
// EXPECT_EQ can compare.
ToneId Id(const DWORD (&id)[4]) { return {id[0], id[1], id[2], id[3]}; }

class ToneGeneratorTest : public zep::shell::test::EngineShellTest {
 protected:
  void SetUp() override {
    EngineShellTest::SetUp();
    const char* bin = std::getenv("ZEP_BIN_DIR");
    // The module's path cannot be built without this variable. A fatal failure in SetUp makes
    // googletest skip the test body.
    ASSERT_NE(bin, nullptr);
    m_module = std::string(bin) + "/testmodules/hosttestplugins.so";
    m_scan.instruments = {{"Organ", "organ.so", 0x01, PLUGSCAN_VST_INSTRUMENT, static_cast<LONG>(kOrganId), 0}};
    m_scanBefore = App().m_plugScan;
    // The application now points at a member of this fixture, so TearDown must restore the old
    // scanner before the fixture is destroyed.
    App().m_plugScan = &m_scan;
    // SetSystemStore hands back the store it replaces; the fixture owns it until TearDown returns
    // it. The new one writes to the test's own folder.
    m_store = App().SetSystemStore(std::make_unique<CSystemStore>(Path("system2.stg")));
  }
  void TearDown() override {
    // Control() finds the block only while the module is loaded, so the reset comes before the
    // base tear-down.
    if (TestPluginControl* c = Control()) c->Reset();
    EngineShellTest::TearDown();
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kDatabaseManagerKey);
    App().m_plugScan = m_scanBefore;
    App().SetSystemStore(std::move(m_store));
    // Read again after the key is deleted, so the test database's models do not carry over into
    // the next test.
    App().RefreshDatabaseLists();
  }
  std::string Path(const char* name) const { return (m_dir / name).string(); }
  void RegisterDatabase() {
    // Two entries are needed: this one tells COM which file holds the class, and the next lists
    // the class under the key where databases are looked up.
    ASSERT_EQ(zep::com::RegisterServer(zep::host::test::CLSID_TestDatabase, "Test database", "Both", m_module.c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterDiscovery(kDatabaseManagerKey, zep::host::test::CLSID_TestDatabase, nullptr), S_OK);
  }
  // The engine's first output port open in a new song, the database's lists read.
  CMainFrame* Start() {
    App().StartEngine();
    CMainFrame* f = NewSong();
    App().RefreshDatabaseLists();
    return f;
  }
  // The module's control block while the song's database holds the module.
  TestPluginControl* Control() {
    // RTLD_NOLOAD gives a handle only if the module is already in the process, so asking for the
    // control block never loads it.
    void* loaded = dlopen(m_module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!loaded) return nullptr;
    auto fn = reinterpret_cast<zep::host::test::ControlFn>(dlsym(loaded, zep::host::test::kControlSymbol));
    // Gives back the reference that dlopen added. The function stays callable because the earlier
    // holder still keeps the module loaded.
    dlclose(loaded);
    return fn ? fn() : nullptr;
  }
  // Takes the first match in the map's order, or null when no device port is both present and
  // open.
  static CMidiPort* FirstOpenPort(CMidiPortMap* map) {
    for (const auto& [key, port] : map->Ports())
      if (port->m_data.present && port->m_data.open && port->m_data.type == PORT_DEVICE) return port;
    return nullptr;
  }
  static CListBox* List(CDialog& d, UINT id) { return static_cast<CListBox*>(d.GetDlgItem(id)); }
  // Sets the state of each row, so rows left out of the argument are deselected. The list sends no
  // notice for changes made this way, so callers follow with Notify.
  static void Select(CListBox* list, std::vector<int> rows) {
    for (int i = 0; i < list->GetCount(); ++i)
      list->SetSel(i, std::find(rows.begin(), rows.end(), i) != rows.end());
  }
  // Builds the message the list would send itself: the id and notification code in WPARAM, the
  // list's handle in LPARAM.
  static void Notify(CDialog& d, UINT id) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(d.GetDlgItem(id)->m_hWnd));
  }
  static std::string SelectedModel(CToneGeneratorDlg& d) {
    CListBox* models = List(d, CToneGeneratorDlg::kModels);
    const int at = models->GetCurSel();
    // A negative index means no selection; the empty string returned for it is what the
    // mixed-channels check expects.
    if (at < 0) return "";
    CString text;
    models->GetText(at, text);
    return text.str();
  }
  static void ChooseModel(CToneGeneratorDlg& d, const char* name, int nth = 0) {
    CListBox* models = List(d, CToneGeneratorDlg::kModels);
    for (int i = 0; i < models->GetCount(); ++i) {
      CString text;
      models->GetText(i, text);
      // The count drops only on rows whose name matches, because && stops early. With two rows of
      // the same name, nth 0 takes the first and nth 1 the second.
      if (text.str() == name && nth-- == 0) {
        models->SetCurSel(i);
        Notify(d, CToneGeneratorDlg::kModels);
        return;
      }
    }
    // Records the missing name without stopping the script, so the dialog can still be closed by
    // the steps that follow.
    ADD_FAILURE() << name;
  }
  static bool DetailEnabled(CDialog& d) { return d.GetDlgItem(CToneGeneratorDlg::kDetail)->IsWindowEnabled() != FALSE; }
  int Run(CMainFrame* f, std::function<void(CToneGeneratorDlg&)> script) {
    return DialogScript<CToneGeneratorDlg>::Run(f, kToneGenerator, std::move(script));
  }

  std::string m_module;
  FakePlugScan m_scan;
  IPlugScan* m_scanBefore = nullptr;
  std::unique_ptr<CSystemStore> m_store;
};

// Channels take the chosen model; channels that differ show none; soft-synth and port channels
// exclude each other; OK hands the ports to the program and the songs and saves the tone maps.
TEST_F(ToneGeneratorTest, ChosenModelsReachThePortsTheSongsAndTheStore) {
  RegisterDatabase();
  CMainFrame* f = Start();
  ASSERT_NE(f, nullptr);
  CMidiPort* port = FirstOpenPort(App().GetMidiPortMap(true));
  ASSERT_NE(port, nullptr);
  const std::string name = port->m_data.name;
  std::vector<std::string> ports, synths, models, shownAfterMixed;
  // Both start as the opposite of what is expected, so a script that never reaches them fails the
  // test.
  bool detailForPiano = false, detailForStrings = true;
  std::string bothAfterChoice, synthClearsPorts;
  ASSERT_EQ(Run(f, [&](CToneGeneratorDlg& d) {
              ports = ListBoxTexts(List(d, CToneGeneratorDlg::kPorts));
              synths = ListBoxTexts(List(d, CToneGeneratorDlg::kSynths));
              models = ListBoxTexts(List(d, CToneGeneratorDlg::kModels));
              Select(List(d, CToneGeneratorDlg::kPorts), {0});
              Notify(d, CToneGeneratorDlg::kPorts);
              ChooseModel(d, "Test Strings");
              detailForStrings = DetailEnabled(d);
              Select(List(d, CToneGeneratorDlg::kPorts), {2});
              Notify(d, CToneGeneratorDlg::kPorts);
              ChooseModel(d, "Test Piano Module");  // sorted: Maker A's comes first
              detailForPiano = DetailEnabled(d);
              // Channel 1 now has the strings and channel 3 the piano, so no single model fits the
              // selection.
              Select(List(d, CToneGeneratorDlg::kPorts), {0, 2});
              Notify(d, CToneGeneratorDlg::kPorts);
              shownAfterMixed.push_back(SelectedModel(d));
              ChooseModel(d, "Test Strings");
              // Announcing the same selection again makes the dialog look up the channels' model
              // anew, which shows that the choice was stored for both and not merely highlighted.
              Notify(d, CToneGeneratorDlg::kPorts);
              bothAfterChoice = SelectedModel(d);
              Select(List(d, CToneGeneratorDlg::kSynths), {15});
              Notify(d, CToneGeneratorDlg::kSynths);
              // With the port selection cleared, the piano chosen next goes to the synth's channel
              // 16 alone, and both port channels keep the strings.
              synthClearsPorts = std::to_string(List(d, CToneGeneratorDlg::kPorts)->GetSelCount());
              ChooseModel(d, "Test Piano Module");
              ClickButton(d, IDOK);
            }),
            1);
  ASSERT_EQ(ports.size(), 16u);
  EXPECT_EQ(ports.front(), name + " : Ch 1");
  EXPECT_EQ(ports.back(), name + " : Ch 16");
  ASSERT_EQ(synths.size(), 16u);
  EXPECT_EQ(synths[15], "Organ : Ch 16");
  EXPECT_EQ(models, (std::vector<std::string>{"Test Piano Module", "Test Piano Module", "Test Strings"}));
  EXPECT_FALSE(detailForStrings);
  EXPECT_TRUE(detailForPiano);
  EXPECT_EQ(shownAfterMixed, std::vector<std::string>{""}) << "channels of two models select none";
  EXPECT_EQ(bothAfterChoice, "Test Strings");
  EXPECT_EQ(synthClearsPorts, "0");

  const DWORD(*ch)[4] = port->m_data.channels;
  EXPECT_EQ(Id(ch[0]), kStrings);
  // Channel 2 was never selected and must stay empty, while channel 3 went from piano to strings.
  EXPECT_EQ(Id(ch[1]), kNone);
  EXPECT_EQ(Id(ch[2]), kStrings);
  DWORD songCh[4] = {};
  // The song has a port map of its own, so its port is matched by name. If none matched, songCh
  // would stay zero and the check below would fail.
  CMidiPortMap* songPorts = App().GetActiveSong()->GetOutputPortMap();
  for (const auto& [key, p] : songPorts->Ports())
    if (p->m_data.name == name) std::copy(p->m_data.channels[2], p->m_data.channels[2] + 4, songCh);
  EXPECT_EQ(Id(songCh), kStrings) << "the song took the program's ports";
  // The next start reads the same from the file.
  CSystemStore back(Path("system2.stg"));
  ASSERT_TRUE(back.Load(nullptr));
  back.LoadSoftSynthTGMap(nullptr);
  const auto entry = std::find_if(back.m_toneMap.begin(), back.m_toneMap.end(), [&](const ToneMapEntry& e) { return e.port == name; });
  ASSERT_NE(entry, back.m_toneMap.end());
  ChannelRecord r{};
  ASSERT_TRUE(entry->GetChannel(2, &r));
  EXPECT_EQ(r, kStrings);
  const SoftSynthTGEntry* organ = back.FindSoftSynth(kOrganId);
  ASSERT_NE(organ, nullptr);
  EXPECT_EQ(organ->channels[15], kPiano);
  EXPECT_EQ(organ->channels[0], kNone);
}

// Cancel keeps everything; a synth the scanner no longer reports keeps its map through OK.
TEST_F(ToneGeneratorTest, CancelKeepsThePortsAndAnUnlistedSynthKeepsItsMap) {
  RegisterDatabase();
  SoftSynthTGEntry gone;
  const DWORD goneId = 4242;
  std::memcpy(gone.id, &goneId, sizeof goneId);
  gone.channels[3] = kPiano;
  // Added before the dialog opens. The scanner reports just the Organ, so this entry has no rows
  // in the synth list.
  App().GetSystemStore()->m_softSynths.push_back(gone);
  CMainFrame* f = Start();
  ASSERT_NE(f, nullptr);
  CMidiPort* port = FirstOpenPort(App().GetMidiPortMap(true));
  ASSERT_NE(port, nullptr);
  Run(f, [&](CToneGeneratorDlg& d) {
    Select(List(d, CToneGeneratorDlg::kPorts), {0});
    Notify(d, CToneGeneratorDlg::kPorts);
    ChooseModel(d, "Test Strings");
    ClickButton(d, IDCANCEL);
  });
  EXPECT_EQ(Id(port->m_data.channels[0]), kNone);
  // The file's absence shows that Cancel saved nothing, and that starting and opening the dialog
  // did not either.
  EXPECT_FALSE(std::filesystem::exists(Path("system2.stg")));
  Run(f, [&](CToneGeneratorDlg& d) { ClickButton(d, IDOK); });
  const SoftSynthTGEntry* kept = App().GetSystemStore()->FindSoftSynth(goneId);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->channels[3], kPiano);
  // The Organ has an entry after OK even though none of its channels was given a model.
  EXPECT_NE(App().GetSystemStore()->FindSoftSynth(kOrganId), nullptr);
}

// Lines run from each selected channel's middle to the model's, across the strip; a channel
// scrolled out of view starts at its list's edge in the strip's middle.
TEST_F(ToneGeneratorTest, LinesJoinTheSelectedChannelsToTheirModel) {
  RegisterDatabase();
  CMainFrame* f = Start();
  ASSERT_NE(f, nullptr);
  std::vector<CToneGeneratorDlg::Line> none, two, scrolled;
  CRect ports, models;
  Run(f, [&](CToneGeneratorDlg& d) {
    none = d.Lines();
    CListBox* list = List(d, CToneGeneratorDlg::kPorts);
    list->GetWindowRect(&ports);
    // Window rectangles come in screen coordinates, while the lines are in the dialog's, so both
    // lists are converted before comparing.
    d.ScreenToClient(&ports);
    List(d, CToneGeneratorDlg::kModels)->GetWindowRect(&models);
    d.ScreenToClient(&models);
    Select(list, {0, 1});
    Notify(d, CToneGeneratorDlg::kPorts);
    ChooseModel(d, "Test Strings");
    two = d.Lines();
    // Scrolls the list so that the selected rows 0 and 1 move out of view above its top edge.
    list->SetTopIndex(15);
    d.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    scrolled = d.Lines();
  });
  EXPECT_TRUE(none.empty());
  ASSERT_EQ(two.size(), 2u);
  // The strip lies between the two lists. With edges at 200 and 261 the middle is 230, as the
  // division drops the half.
  const int middle = (ports.right + models.left) / 2;
  for (const auto& line : two) {
    EXPECT_EQ(line.points[0].x, ports.right);
    EXPECT_EQ(line.points[1].x, middle);
    // The first and last segments are level; the height changes between points 1 and 2.
    EXPECT_EQ(line.points[0].y, line.points[1].y);
    EXPECT_EQ(line.points[2].y, line.points[3].y);
    EXPECT_EQ(line.points[3].x, models.left);
    EXPECT_GT(line.points[0].y, ports.top);
    EXPECT_LT(line.points[0].y, ports.bottom);
  }
  // Heights grow downward, so the second channel's line starts at the larger y.
  EXPECT_GT(two[1].points[0].y, two[0].points[0].y);
  EXPECT_EQ(two[0].points[3].y, two[1].points[3].y) << "both end at the one model";
  ASSERT_EQ(scrolled.size(), 2u);
  for (const auto& line : scrolled) {
    EXPECT_EQ(line.points[0].x, middle);
    EXPECT_EQ(line.points[0].y, ports.top);
  }
}

// The detail dialog lists the set-up folder's files of the model's extension, stores the chosen
// file and a changed maximum in the song's database, and refuses 0 and 256.
TEST_F(ToneGeneratorTest, DetailStoresTheChosenFileAndTheMaximum) {
  RegisterDatabase();
  const std::filesystem::path folder = m_dir / "setups";
  std::filesystem::create_directories(folder);
  // "b.TPM" tests that the extension matches in either case, and "d.txt" that other files are left
  // out. Each temporary stream closes at the end of its statement, so the files are complete
  // before the dialog looks.
  for (const char* n : {"a.tpm", "b.TPM", "c.tpm", "d.txt"}) std::ofstream(folder / n) << "x";
  CMainFrame* f = Start();
  ASSERT_NE(f, nullptr);
  // Fetched after Start, since the block can be reached only once the database module is loaded.
  TestPluginControl* control = Control();
  ASSERT_NE(control, nullptr);
  // The path set here is the model's current file, which the dialog should show as selected; its
  // folder is the one listed.
  std::snprintf(control->toneSetups[0].path, sizeof control->toneSetups[0].path, "%s/c.tpm", folder.c_str());
  std::vector<std::string> files;
  std::string selected;
  int refused = 0;
  DialogScript<CToneGenDetailDlg> detail;
  detail.script = [&](CToneGenDetailDlg& d) {
    files = ListBoxTexts(List(d, CToneGenDetailDlg::kFiles));
    // Sorted so that the comparison does not depend on the order in which the files are listed.
    std::sort(files.begin(), files.end());
    CListBox* list = List(d, CToneGenDetailDlg::kFiles);
    CString text;
    if (list->GetCurSel() >= 0) list->GetText(list->GetCurSel(), text);
    selected = text.str();
    for (const char* bad : {"0", "256"}) {
      d.SetDlgItemText(CToneGenDetailDlg::kMaximum, bad);
      // The list of shown boxes keeps growing, so a refusal is seen as an increase over the count
      // taken just before OK.
      const size_t before = MessageBoxes::Shown().size();
      ClickButton(d, IDOK);
      if (d.IsWindowVisible() && MessageBoxes::Shown().size() > before) ++refused;
    }
    list->SetCurSel(list->FindStringExact(-1, "a.tpm"));
    d.SetDlgItemText(CToneGenDetailDlg::kMaximum, "4");
    ClickButton(d, IDOK);
  };
  // The detail dialog opens from within the outer script, so its listener must be in place before
  // Run starts.
  AfxAddModalListener(&DialogScript<CToneGenDetailDlg>::OnModal, &detail);
  Run(f, [&](CToneGeneratorDlg& d) {
    ChooseModel(d, "Test Piano Module");
    ASSERT_TRUE(DetailEnabled(d));
    ClickButton(d, CToneGeneratorDlg::kDetail);
    // The outer dialog is cancelled, yet the file and maximum are expected to stay: OK in the
    // detail dialog has already stored them.
    ClickButton(d, IDCANCEL);
  });
  AfxRemoveModalListener(&DialogScript<CToneGenDetailDlg>::OnModal, &detail);
  EXPECT_EQ(detail.shown, 1);
  EXPECT_EQ(files, (std::vector<std::string>{"a.tpm", "b.TPM", "c.tpm"}));
  EXPECT_EQ(selected, "c.tpm");
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(std::string(control->toneSetups[0].path), (folder / "a.tpm").string());
  EXPECT_EQ(control->toneSetups[0].maximum, 4);

  // OK with nothing chosen and the maximum unchanged writes nothing.
  const int calls = control->toneSetDataCalls;
  // Reset, so the check after the second run counts that run alone.
  detail.shown = 0;
  detail.script = [&](CToneGenDetailDlg& d) {
    // Clears the selection that the stored file may have produced, so OK finds no file chosen.
    List(d, CToneGenDetailDlg::kFiles)->SetCurSel(-1);
    ClickButton(d, IDOK);
  };
  AfxAddModalListener(&DialogScript<CToneGenDetailDlg>::OnModal, &detail);
  Run(f, [&](CToneGeneratorDlg& d) {
    ChooseModel(d, "Test Piano Module");
    ClickButton(d, CToneGeneratorDlg::kDetail);
  });
  AfxRemoveModalListener(&DialogScript<CToneGenDetailDlg>::OnModal, &detail);
  EXPECT_EQ(detail.shown, 1);
  EXPECT_EQ(control->toneSetDataCalls, calls);
}

// The track window's use, unshown: the folder's files listed and one picked; a folder with its
// separator gets no second one; without a database nothing is listed or stored.
TEST_F(ToneGeneratorTest, FilesAreListedAndPickedWithoutTheDialog) {
  RegisterDatabase();
  const std::filesystem::path folder = m_dir / "setups";
  std::filesystem::create_directories(folder);
  for (const char* n : {"one.tpm", "two.tpm"}) std::ofstream(folder / n) << "x";
  CMainFrame* f = Start();
  ASSERT_NE(f, nullptr);
  TestPluginControl* control = Control();
  ASSERT_NE(control, nullptr);
  std::snprintf(control->toneSetups[0].path, sizeof control->toneSetups[0].path, "%s/one.tpm", folder.c_str());
  CToneGenDetailDlg unshown(App().GetSettingsApp());
  // Set by hand before listing, because no outer dialog passes the model in here.
  unshown.m_toneGenerator = kPiano;
  std::vector<std::string> files;
  unshown.ListFiles(&files);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"one.tpm", "two.tpm"}));
  // The separator is appended once, so a file name can be added directly to the folder.
  EXPECT_EQ(unshown.m_folder, folder.string() + "/");
  // Takes a bare file name; the path that reaches the database includes the folder from the
  // listing.
  unshown.SetFile("two.tpm");
  EXPECT_EQ(std::string(control->toneSetups[0].path), (folder / "two.tpm").string());

  CToneGenDetailDlg strings(App().GetSettingsApp());
  strings.m_toneGenerator = kStrings;  // no detail set-up
  // The vector still holds the two names from before, so an empty result shows that ListFiles
  // clears it first.
  strings.ListFiles(&files);
  EXPECT_TRUE(files.empty());
}

TEST_F(ToneGeneratorTest, WithoutADatabaseTheListsAreEmpty) {
  // RegisterDatabase is left out, so Start refreshes the lists with no database to read.
  CMainFrame* f = Start();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(App().ToneGenerators().empty());
  std::vector<std::string> models;
  ASSERT_EQ(Run(f, [&](CToneGeneratorDlg& d) { models = ListBoxTexts(List(d, CToneGeneratorDlg::kModels)); }), 1);
  EXPECT_TRUE(models.empty());
  CToneGenDetailDlg detail(App().GetSettingsApp());
  detail.m_toneGenerator = kPiano;
  IDatabaseData* data = nullptr;
  EXPECT_FALSE(detail.GetDetailData(&data));
  // Starts with one entry, so the check fails if ListFiles returns early without clearing the
  // vector.
  std::vector<std::string> files{"x"};
  detail.ListFiles(&files);
  EXPECT_TRUE(files.empty());
  // Without a database the maximum stands at 1, not at 0, a value the dialog refuses.
  EXPECT_EQ(detail.m_maximum, 1);
}
}  // namespace
