// Edit > Effect in the program on the real engine module and a real song with audio blocks:
// the effect's dialog (an engine effect's, or a scanned VST effect's over a Debian plug-in and the
// fixture plug-in) over the selected blocks, OK pointing the blocks at the rendered files in one
// undoable step, Cancel leaving no file behind, the items enabled by the selection, and the
// audition the effect dialogs play through the song.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "engine/tests/TestHost.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"
#include "main/dialogs/vst/VstEffectDlg.h"
#include "main/host/dmo/DmoEffect.h"
#include "main/host/dmo/DmoEffectDlg.h"
#include "main/host/dmo/OfflineProcessor.h"
#include "main/host/vst/VstPlugin.h"
#include "main/host/vst/tests/PeerSupport.h"
#include "main/shell/fixtures/FakePlugScan.h"
#include "platform/vst/tests/Fixture.h"
#include "main/shell/PluginMenus.h"
#include "main/shell/tests/AudioSongs.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/song/SongEvent.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "testing/ToolCheck.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;
using zep::shell::fixtures::FakePlugScan;
using namespace songtest;

// Answers the effect dialog of class D as it opens: the script first, then the button.
template <class D>
struct AnswerOf {
  int button = IDOK;
  int shown = 0;
  std::function<void(D&)> script;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* a = static_cast<AnswerOf*>(self);
    auto* d = begin && modal ? dynamic_cast<D*>(CWnd::FromHandle(modal)) : nullptr;
    if (!d) return;
    ++a->shown;
    if (a->script) a->script(*d);
    d->PostMessage(WM_COMMAND, MAKEWPARAM(a->button, BN_CLICKED), 0);
  }
};
using Answer = AnswerOf<CDmoEffectDlg>;

// A figure of `sox <inputs> [-n] stat` ("Maximum amplitude", "RMS     amplitude"); -1 when missing.
double SoxStat(const std::string& inputs, const std::string& figure) {
  const std::string out = RunCommand("sox " + inputs + (inputs.find(" -n") == std::string::npos ? " -n" : "") + " stat 2>&1");
  const size_t at = out.find(figure + ":");
  return at == std::string::npos ? -1 : std::atof(out.c_str() + at + figure.size() + 1);
}

class EffectCommandTest : public zep::shell::test::EngineShellTest {
 protected:
  void SetUp() override {
    EngineShellTest::SetUp();
    ZEP_REQUIRE_TOOL(std::filesystem::exists("/usr/bin/sox") && std::filesystem::exists("/usr/bin/soxi"), "sox");
    ASSERT_EQ(engine::test::RegisterModule("fxecho.so"), S_OK);
  }
  // A song whose one audio track holds `blocks` blocks (a measure apart), each playing a second of
  // a sox-made burst, all selected.
  CMainFrame* SongWithBurst(int blocks = 1) {
    source = Path("burst.wav");
    RunCommand("sox -n -r 44100 -c 2 -b 16 " + source + " synth 0.2 sine 440 pad 0 0.8");
    App().StartEngine();
    const std::u16string wide(source.begin(), source.end());
    std::vector<BlockSpec> list;
    for (int n = 0; n < blocks; ++n) list.push_back(Block(7680 * n, 7680 * n + 3840, {zep::shell::test::AudioEvent(wide)}));
    CMainFrame* frame = zep::shell::test::OpenBuiltSong({Conductor(), Track(0, list, TRACK_AUDIO)}, Path("burst.amq"));
    if (!frame) return nullptr;
    CBrevanoDoc* song = App().GetActiveSong();
    song->MutableSettings().audioRecordFolder = Path("");
    song->MutableSettings().audioRecordName = "fx";
    zep::shell::test::SelectBlocks(song, 1);
    return frame;
  }
  static std::string BlockPath(size_t n = 0) { return zep::shell::test::AudioBlockPaths(App().GetActiveSong()).at(n); }
  // The command of the engine effect named `name`, 0 when none is.
  UINT EffectNamed(const std::string& name) {
    UINT count = 0;
    App().GetEffectCount(&count);
    for (UINT n = 0; n < count; ++n) {
      MPEFFECTINFO info{};
      if (FAILED(App().GetEffectInfo(static_cast<int>(n), &info, 1))) break;
      const std::string text = info.name ? zep::FromUtf16(reinterpret_cast<const char16_t*>(info.name)) : "";
      CoTaskMemFree(info.name);
      if (text == name) return ID_EFFECT_FIRST + n;
    }
    return 0;
  }
  template <class D>
  int Run(CMainFrame* frame, UINT command, AnswerOf<D>& a) {
    AfxAddModalListener(&AnswerOf<D>::OnModal, &a);
    frame->SendMessage(WM_COMMAND, command, 0);
    AfxRemoveModalListener(&AnswerOf<D>::OnModal, &a);
    return a.shown;
  }
  std::string source;
};

TEST_F(EffectCommandTest, OkPointsTheBlockAtTheRenderAndUndoGivesTheSourceBack) {
  CMainFrame* frame = SongWithBurst();
  const UINT echo = EffectNamed("ECHO");
  ASSERT_NE(echo, 0u);
  Answer a;
  ASSERT_EQ(Run(frame, echo, a), 1);
  const std::string rendered = BlockPath();
  EXPECT_NE(rendered, source);
  EXPECT_TRUE(std::filesystem::exists(rendered)) << rendered;
  EXPECT_EQ(RunCommand("soxi -r " + rendered), "44100\n");
  EXPECT_EQ(RunCommand("soxi -c " + rendered), "2\n");
  // The very render the offline processor makes of the block's range with the effect's own
  // settings (sox hears no difference), with the echo where the source is silent.
  MPEFFECTINFO info{};
  ASSERT_EQ(App().GetEffectInfo(static_cast<int>(echo - ID_EFFECT_FIRST), &info, 1), S_OK);
  CoTaskMemFree(info.name);
  CLSID clsid;
  std::memcpy(&clsid, info.values, sizeof clsid);
  CDmoEffect fx;
  ASSERT_EQ(fx.Create(clsid), S_OK);
  DmoRenderJob job;
  job.sourcePath = source;
  job.endTime = 10000000;
  job.outputPath = Path("reference.wav");
  COfflineProcessor processor;
  ASSERT_EQ(processor.Render(&fx, &job, FALSE), S_OK);
  EXPECT_EQ(RunCommand("soxi -s " + rendered), RunCommand("soxi -s " + job.outputPath));
  EXPECT_EQ(SoxStat("-m -v 1 " + rendered + " -v -1 " + job.outputPath, "Maximum amplitude"), 0.0);
  EXPECT_GT(SoxStat(rendered + " -n trim 0.3", "RMS     amplitude"),
            10 * SoxStat(source + " -n trim 0.3", "RMS     amplitude") + 1e-4);
  frame->SendMessage(WM_COMMAND, 57643, 0);
  EXPECT_EQ(BlockPath(), source);
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

TEST_F(EffectCommandTest, CancelLeavesTheBlockAndNoFile) {
  CMainFrame* frame = SongWithBurst();
  const UINT echo = EffectNamed("ECHO");
  ASSERT_NE(echo, 0u);
  Answer a;
  a.button = IDCANCEL;
  ASSERT_EQ(Run(frame, echo, a), 1);
  EXPECT_EQ(BlockPath(), source);
  size_t files = 0;
  for (const auto& f : std::filesystem::directory_iterator(Path(""))) files += f.path().extension() == ".wav";
  EXPECT_EQ(files, 1u) << "only the source";
}

// An item is enabled when the effect takes the selection's channels; an effect the program
// cannot read and an empty selection leave it disabled.
TEST_F(EffectCommandTest, EffectItemsFollowTheSelection) {
  CMainFrame* frame = SongWithBurst();
  const UINT echo = EffectNamed("ECHO");
  ASSERT_NE(echo, 0u);
  UINT count = 0;
  App().GetEffectCount(&count);
  auto enabled = [&](UINT id) {
    zep::shell::test::UpdateProbe probe;
    probe.m_nID = id;
    probe.DoUpdate(frame, FALSE);
    return probe.enabled;
  };
  EXPECT_EQ(enabled(echo), 1) << "a stereo block and an effect that takes stereo";
  EXPECT_EQ(enabled(ID_EFFECT_FIRST + count), 0) << "no such effect";
  App().GetActiveSong()->ClearBlockSelection();
  EXPECT_EQ(enabled(echo), 0) << "nothing selected";
  Answer a;
  Run(frame, echo, a);
  EXPECT_EQ(a.shown, 0);
}

// Every effect item opens the dialog of its own effect (the sixteen of the program, registered
// beside ECHO), and Cancel leaves no file. An effect that cannot be read says "Command failed."
// and changes nothing.
TEST_F(EffectCommandTest, EachEffectItemOpensItsOwnEffectAndOneThatCannotBeReadFails) {
  const char* const others[] = {"fxampsim.so", "fxautopan.so", "fxautowah.so", "fxchorus.so", "fxcomp.so",
                                "fxdelay2.so", "fxdelay3.so",  "fxdistort.so", "fxearly.so",  "fxflange.so",
                                "fxgate.so",   "fxphaser.so",  "fxrotary.so",  "fxsymph.so",  "fxxdelay.so"};
  for (const char* module : others) ASSERT_EQ(engine::test::RegisterModule(module), S_OK) << module;
  CMainFrame* frame = SongWithBurst();
  UINT count = 0;
  App().GetEffectCount(&count);
  EXPECT_EQ(count, 16u);
  std::set<std::string> opened;
  for (UINT n = 0; n < count; ++n) {
    MPEFFECTINFO info{};
    ASSERT_EQ(App().GetEffectInfo(static_cast<int>(n), &info, 1), S_OK);
    const std::string name = info.name ? zep::FromUtf16(reinterpret_cast<const char16_t*>(info.name)) : "";
    CoTaskMemFree(info.name);
    std::string caption;
    Answer a;
    a.button = IDCANCEL;
    a.script = [&](CDmoEffectDlg& d) {
      CString t;
      d.GetWindowText(t);
      caption = static_cast<LPCTSTR>(t);
    };
    ASSERT_EQ(Run(frame, ID_EFFECT_FIRST + n, a), 1) << name;
    EXPECT_EQ(caption, name);
    opened.insert(caption);
  }
  EXPECT_EQ(opened.size(), static_cast<size_t>(count)) << "sixteen different effects";
  // As when an effect goes between the menu's enabling and the command: the item is disabled, so
  // the handler is called itself.
  struct Handlers : CMainFrame {
    using CMainFrame::OnEffect;
  };
  void (CMainFrame::*onEffect)(UINT) = &Handlers::OnEffect;
  Answer past;
  AfxAddModalListener(&Answer::OnModal, &past);
  (frame->*onEffect)(ID_EFFECT_FIRST + count);
  AfxRemoveModalListener(&Answer::OnModal, &past);
  EXPECT_EQ(past.shown, 0);
  EXPECT_EQ(MessageBoxes::Shown(), std::vector<std::string>{"Command failed."});
  EXPECT_EQ(BlockPath(), source);
  size_t files = 0;
  for (const auto& f : std::filesystem::directory_iterator(Path(""))) files += f.path().extension() == ".wav";
  EXPECT_EQ(files, 1u) << "only the source";
  EXPECT_FALSE(App().GetActiveSong()->IsModified());
  // The tests after this one find ECHO alone, as they register it.
  for (const char* module : others) engine::test::RegisterModule(module, true);
}

// The audition the effect dialogs use, through the active song's audio client.
TEST_F(EffectCommandTest, PreviewOfAWaveFileThroughTheSong) {
  SongWithBurst();
  App().InstallEffectDialogLink(true);
  IEffectDialogApp* link = zep::dmohost::GetEffectDialogApp();
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(link->StartPreview(Path("missing.wav").c_str(), 0));
  ASSERT_TRUE(link->StartPreview(source.c_str(), 1));
  EXPECT_TRUE(link->IsPreviewPlaying());
  const auto t0 = std::chrono::steady_clock::now();
  link->StopPreview();
  EXPECT_FALSE(link->IsPreviewPlaying());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
  App().InstallEffectDialogLink(false);
  EXPECT_EQ(zep::dmohost::GetEffectDialogApp(), nullptr);
}

// The block area's context menu as the frame builds it for the block view: its View popup and,
// last, the Effect popup with the engine's effects (the program's own directly in it).
TEST_F(EffectCommandTest, TheBlockContextMenuEndsWithTheEffects) {
  CMainFrame* frame = SongWithBurst();
  const UINT echo = EffectNamed("ECHO");
  auto* blocks = dynamic_cast<CTrkBlkView*>(frame->Splitter().GetPane(0, 1));
  ASSERT_NE(blocks, nullptr);
  ASSERT_TRUE(blocks->m_contextMenuBuilder) << "the view asks the frame for its menu";
  CMenu* menu = blocks->m_contextMenuBuilder();
  ASSERT_NE(menu, nullptr);
  CMenu* first = menu->GetSubMenu(0);
  ASSERT_NE(first, nullptr);
  CString text;
  first->GetMenuString(7, text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&View");
  const int last = first->GetMenuItemCount() - 1;
  first->GetMenuString(static_cast<UINT>(last), text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Effect");
  CMenu* effects = first->GetSubMenu(last);
  ASSERT_NE(effects, nullptr);
  bool found = false;
  for (int i = 0; i < effects->GetMenuItemCount(); ++i) found = found || effects->GetMenuItemID(i) == echo;
  EXPECT_TRUE(found) << "the program's own ECHO directly in the popup";
  menu->DestroyMenu();
}

// ---------------------------------------------------------------- VST effects

constexpr char kDragonfly[] = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

class VstEffectCommandTest : public EffectCommandTest {
 protected:
  void SetUp() override {
    EffectCommandTest::SetUp();
    m_scanBefore = App().m_plugScan;
    App().m_plugScan = &m_scan;
    App().InstallEffectDialogLink(true);
  }
  void TearDown() override {
    App().InstallEffectDialogLink(false);
    App().m_plugScan = m_scanBefore;
    if (m_fixture) dlclose(m_fixture);
    EffectCommandTest::TearDown();
  }
  // The scanner lists one VST effect: `file` inside `folder`.
  void Offer(const std::string& name, const std::string& folder, const std::string& file) {
    m_scan.folders = {folder};
    m_scan.vst = {{name, file, 0x09, PLUGSCAN_VST_EFFECT, 0, 0}};
  }
  // The fixture plug-in, shaped before the dialog loads it: stereo, no editor, four parameters.
  void OfferFixture() {
    const std::string folder = std::string(std::getenv("ZEP_BIN_DIR")) + "/vstfixtures";
    m_fixture = dlopen((folder + "/zep_vst_fixture.so").c_str(), RTLD_NOW);
    ASSERT_NE(m_fixture, nullptr);
    auto configure = reinterpret_cast<void (*)(const zep::vst::fixture::Config*)>(dlsym(m_fixture, "ZepFixtureConfigure"));
    ASSERT_NE(configure, nullptr);
    zep::vst::fixture::Config c{zep::vst::kEffectMagic, 0, 2, 2, zep::vst::effFlagsCanReplacing, 0, 3, 4, 0x5A657046, 0, 1, 0, 0, 0};
    configure(&c);
    Offer("Fixture", folder, "zep_vst_fixture.so");
  }
  size_t WaveFiles() {
    size_t files = 0;
    for (const auto& f : std::filesystem::directory_iterator(Path(""))) files += f.path().extension() == ".wav";
    return files;
  }
  // The RMS amplitude sox reads from `seconds` on.
  double TailLevel(const std::string& file, double seconds) {
    const std::string out = RunCommand("sox " + file + " -n trim " + std::to_string(seconds) + " stat 2>&1");
    const size_t at = out.find("RMS     amplitude:");
    return at == std::string::npos ? -1 : std::stod(out.substr(at + 18));
  }
  FakePlugScan m_scan;
  IPlugScan* m_scanBefore = nullptr;
  void* m_fixture = nullptr;
};

// Debian's reverb over two selected blocks: OK renders both through it (the source's rate and
// channels, the reverb's tail where the source is silent), as one step that Undo takes back.
TEST_F(VstEffectCommandTest, OkRendersEverySelectedBlockThroughThePlugIn) {
  ZEP_REQUIRE_TOOL(zep::vsthost::test::Present(kDragonfly), std::string(kDragonfly) + " (scripts/packages/vst.txt)");
  zep::vsthost::test::TempHome home;
  CMainFrame* frame = SongWithBurst(2);
  Offer("Dragonfly Room Reverb", "/usr/lib/lxvst", "DragonflyRoomReverb-vst.so");
  AnswerOf<CVstEffectDlg> a;
  std::string caption;
  bool okEnabled = false;
  a.script = [&](CVstEffectDlg& d) {
    CString text;
    d.GetWindowText(text);
    caption = text.str();
    okEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
  };
  ASSERT_EQ(Run(frame, ID_VST_FIRST, a), 1);
  EXPECT_EQ(caption, "Dragonfly Room Reverb");
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(MessageBoxes::Shown().empty());
  const double silence = TailLevel(source, 0.3);
  EXPECT_LT(silence, 1e-4) << "the source is silent after its burst";
  const std::string first = BlockPath(0), second = BlockPath(1);
  for (const std::string& rendered : {first, second}) {
    EXPECT_NE(rendered, source);
    ASSERT_TRUE(std::filesystem::exists(rendered)) << rendered;
    EXPECT_EQ(RunCommand("soxi -r " + rendered), "44100\n");
    EXPECT_EQ(RunCommand("soxi -c " + rendered), "2\n");
    EXPECT_EQ(RunCommand("soxi -s " + rendered), RunCommand("soxi -s " + source));
    EXPECT_GT(TailLevel(rendered, 0.3), 10 * silence + 1e-4) << "the reverb's tail";
  }
  EXPECT_NE(first, second);
  frame->SendMessage(WM_COMMAND, 57643, 0);
  EXPECT_EQ(BlockPath(0), source);
  EXPECT_EQ(BlockPath(1), source);
}

// A plug-in without an editor gets the panel of its four parameters (400 x 104) and a dialog wide
// enough for its buttons; a 30-character program name is kept as 24; the program menu's choice
// becomes current; Cancel leaves the block and no file.
TEST_F(VstEffectCommandTest, APlugInWithoutEditorGetsItsPanelAndKeepsNamesOf24) {
  CMainFrame* frame = SongWithBurst();
  OfferFixture();
  AnswerOf<CVstEffectDlg> a;
  a.button = IDCANCEL;
  CRect panel, client, audition;
  bool hasView = true;
  std::string renamed, chosen;
  int program = -1;
  a.script = [&](CVstEffectDlg& d) {
    ASSERT_NE(d.GetPanel(), nullptr);
    hasView = d.GetView() != nullptr;
    d.GetPanel()->GetWindowRect(&panel);
    d.GetClientRect(&client);
    d.GetDlgItem(CVstEffectDlg::kAudition)->GetWindowRect(&audition);
    d.ScreenToClient(&audition);
    d.GetNamePane().SetText("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    NMHDR rename{d.GetNamePane().m_hWnd, CVstEffectDlg::kNamePane, static_cast<UINT>(NM_RETURN)};
    d.SendMessage(WM_NOTIFY, CVstEffectDlg::kNamePane, reinterpret_cast<LPARAM>(&rename));
    d.SendMessage(WM_VST_PARAMSCHANGED, 0, 0);
    renamed = d.GetNamePane().GetText().str();
    d.ChooseProgram(2);
    chosen = d.GetNamePane().GetText().str();
    d.UpdateWindow();
    AfxPumpPending();
    const CWindowImage image = AfxGrabShownTopLevel("Fixture");
    const char* dir = std::getenv("ZEP_SHOT_DIR");
    EXPECT_TRUE(image.SavePng(std::string(dir ? dir : "/tmp") + "/vst-effect-panel.png"));
    program = d.GetPlugin()->GetProgram();
  };
  ASSERT_EQ(Run(frame, ID_VST_FIRST, a), 1);
  EXPECT_FALSE(hasView);
  EXPECT_EQ(panel.Width(), 400);
  EXPECT_EQ(panel.Height(), 104);
  EXPECT_GE(client.Width(), 400);
  EXPECT_GE(audition.left, 0) << "three buttons fit";
  EXPECT_GT(audition.top, 32 + 104);
  EXPECT_EQ(renamed, "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(program, 2);
  EXPECT_FALSE(chosen.empty());
  EXPECT_EQ(BlockPath(), source);
  EXPECT_EQ(WaveFiles(), 1u) << "only the source";
}

// The file menu's commands: a saved program or bank comes back on loading; a damaged file and a
// cancelled choice leave the plug-in as it was.
TEST_F(VstEffectCommandTest, TheFileMenuSavesAndLoadsProgramsAndBanks) {
  CMainFrame* frame = SongWithBurst();
  OfferFixture();
  AnswerOf<CVstEffectDlg> a;
  a.button = IDCANCEL;
  const std::string program = Path("kept.fxp"), bank = Path("kept.fxb"), damaged = Path("damaged.fxp");
  struct Step {
    const char* what;
    const char* renameTo;  // the current program renamed first, when not null
    UINT command;
    std::string path;      // "" cancels the file dialog
    const char* shown;     // the name pane after the command
  };
  const Step steps[] = {
      {"save a program", "Kept program", CVstEffectDlg::kSaveProgram, program, "Kept program"},
      {"load it back", "Changed", CVstEffectDlg::kLoadProgram, program, "Kept program"},
      {"save the bank", nullptr, CVstEffectDlg::kSaveBank, bank, "Kept program"},
      {"load the bank back", "Changed again", CVstEffectDlg::kLoadBank, bank, "Kept program"},
      {"a damaged program", "Mine", CVstEffectDlg::kLoadProgram, damaged, "Mine"},
      {"a cancelled choice", nullptr, CVstEffectDlg::kLoadBank, "", "Mine"},
  };
  std::vector<std::string> shown;
  std::string secondAfterBank;
  a.script = [&](CVstEffectDlg& d) {
    for (const Step& step : steps) {
      if (step.renameTo) {
        d.GetNamePane().SetText(step.renameTo);
        NMHDR rename{d.GetNamePane().m_hWnd, CVstEffectDlg::kNamePane, static_cast<UINT>(NM_RETURN)};
        d.SendMessage(WM_NOTIFY, CVstEffectDlg::kNamePane, reinterpret_cast<LPARAM>(&rename));
      }
      if (step.command == CVstEffectDlg::kLoadBank && !step.path.empty()) {
        // Another program changed since the bank was saved comes back too.
        d.ChooseProgram(1);
        d.GetPlugin()->SetCurrentProgramName("Second changed");
        d.ChooseProgram(0);
      }
      CFileDialog::SetAutoAnswer(step.path.c_str());
      d.RunFileCommand(step.command);
      shown.push_back(d.GetNamePane().GetText().str());
      if (step.command == CVstEffectDlg::kSaveProgram) {
        // A copy cut short: the header without the parameters.
        std::ifstream in(program, std::ios::binary);
        std::string head(40, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(damaged, std::ios::binary).write(head.data(), in.gcount());
      }
      if (step.command == CVstEffectDlg::kLoadBank && !step.path.empty()) {
        CString name;
        d.GetPlugin()->GetProgramNameAt(1, name);
        secondAfterBank = name.str();
      }
    }
  };
  ASSERT_EQ(Run(frame, ID_VST_FIRST, a), 1);
  ASSERT_EQ(shown.size(), std::size(steps));
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], steps[i].shown) << steps[i].what;
  EXPECT_TRUE(std::filesystem::exists(program));
  EXPECT_TRUE(std::filesystem::exists(bank));
  EXPECT_NE(secondAfterBank, "Second changed");
  EXPECT_FALSE(secondAfterBank.empty());
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

// Audition renders the first seconds and plays them through the song with OK disabled; Cancel
// then deletes what the audition wrote.
TEST_F(VstEffectCommandTest, CancelAfterAnAuditionDeletesItsFile) {
  CMainFrame* frame = SongWithBurst();
  OfferFixture();
  AnswerOf<CVstEffectDlg> a;
  a.button = IDCANCEL;
  bool auditioning = false, okWhileAuditioning = true;
  size_t filesWhileAuditioning = 0;
  a.script = [&](CVstEffectDlg& d) {
    zep::shell::test::ClickButton(d, CVstEffectDlg::kAudition);
    auditioning = d.IsAuditioning() != FALSE;
    okWhileAuditioning = d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
    filesWhileAuditioning = WaveFiles();
  };
  ASSERT_EQ(Run(frame, ID_VST_FIRST, a), 1);
  EXPECT_TRUE(auditioning);
  EXPECT_FALSE(okWhileAuditioning);
  EXPECT_EQ(filesWhileAuditioning, 2u);
  EXPECT_EQ(WaveFiles(), 1u);
  EXPECT_EQ(BlockPath(), source);
}

// A module that cannot be loaded opens no dialog and leaves nothing; the items follow the
// scanner's entries and the selection, and the block menu's Effect popup offers them.
TEST_F(VstEffectCommandTest, ItemsFollowTheScannerAndTheSelection) {
  CMainFrame* frame = SongWithBurst();
  Offer("Gone", Path("nowhere"), "gone.so");
  AnswerOf<CVstEffectDlg> a;
  EXPECT_EQ(Run(frame, ID_VST_FIRST, a), 0);
  EXPECT_EQ(BlockPath(), source);
  EXPECT_EQ(WaveFiles(), 1u);
  EXPECT_TRUE(MessageBoxes::Shown().empty());
  auto enabled = [&](UINT id) { return zep::shell::test::CommandEnabled(frame, id); };
  EXPECT_EQ(enabled(ID_VST_FIRST), 1);
  EXPECT_EQ(enabled(ID_VST_FIRST + 1), 0) << "no such entry";
  auto* blocks = dynamic_cast<CTrkBlkView*>(frame->Splitter().GetPane(0, 1));
  ASSERT_NE(blocks, nullptr);
  CMenu* menu = blocks->m_contextMenuBuilder();
  ASSERT_NE(menu, nullptr);
  CMenu* first = menu->GetSubMenu(0);
  CMenu* effects = first->GetSubMenu(first->GetMenuItemCount() - 1);
  ASSERT_NE(effects, nullptr);
  bool found = false;
  for (int i = 0; i < effects->GetMenuItemCount(); ++i)
    if (CMenu* sub = effects->GetSubMenu(i))
      for (int k = 0; k < sub->GetMenuItemCount(); ++k) found = found || sub->GetMenuItemID(k) == ID_VST_FIRST;
  menu->DestroyMenu();
  EXPECT_TRUE(found) << "the VST popup of the block menu's Effect";
  App().GetActiveSong()->ClearBlockSelection();
  EXPECT_EQ(enabled(ID_VST_FIRST), 0) << "nothing selected";
}

}  // namespace
