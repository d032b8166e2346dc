// Edit > Effect in the program on the real engine module and a real song with one audio block:
// the effect's dialog over the selected block, OK pointing the block at the rendered file in one
// undoable step, Cancel leaving no file behind, the items enabled by the selection, and the
// audition the effect dialogs play through the song.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "engine/tests/TestHost.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"
#include "main/host/dmo/DmoEffectDlg.h"
#include "main/shell/PluginMenus.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/song/SongEvent.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "testing/ToolCheck.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;
using namespace songtest;

struct Answer {
  int button = IDOK;
  int shown = 0;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* a = static_cast<Answer*>(self);
    auto* d = begin && modal ? dynamic_cast<CDmoEffectDlg*>(CWnd::FromHandle(modal)) : nullptr;
    if (!d) return;
    ++a->shown;
    d->PostMessage(WM_COMMAND, MAKEWPARAM(a->button, BN_CLICKED), 0);
  }
};

class EffectCommandTest : public zep::shell::test::EngineShellTest {
 protected:
  void SetUp() override {
    EngineShellTest::SetUp();
    ZEP_REQUIRE_TOOL(std::filesystem::exists("/usr/bin/sox") && std::filesystem::exists("/usr/bin/soxi"), "sox");
    ASSERT_EQ(engine::test::RegisterModule("fxecho.so"), S_OK);
  }
  // A song whose one audio track holds one block playing a second of a sox-made burst.
  CMainFrame* SongWithBurst() {
    source = Path("burst.wav");
    RunCommand("sox -n -r 44100 -c 2 -b 16 " + source + " synth 0.2 sine 440 pad 0 0.8");
    App().StartEngine();
    const std::u16string wide(source.begin(), source.end());
    AudioBlockData a{};
    a.path = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(wide.c_str()));
    a.regionStart = 0;
    a.regionEnd = 10000000;
    Ev e{Fixed(0, EVK_AUDIO, 0, 0), {}};
    e.bytes.resize(sizeof a);
    std::memcpy(e.bytes.data(), &a, sizeof a);
    // Built apart and opened as a file, so the frame's views are made over the song's own tracks.
    CBrevanoDoc built;
    EXPECT_TRUE(Build(built, {Conductor(), Track(0, {Block(0, 3840, {e})}, TRACK_AUDIO)}));
    SongFileState state;
    const std::string file = Path("burst.amq");
    EXPECT_TRUE(SaveAsType(built, file.c_str(), FILETYPE_SONG, state));
    CSongDocument* doc = nullptr;
    EXPECT_EQ(App().OpenSong(file.c_str(), &doc), 0);
    auto* frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
    EXPECT_NE(frame, nullptr);
    if (!frame) return nullptr;
    frame->SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
    frame->RecalcLayout();
    CBrevanoDoc* song = App().GetActiveSong();
    song->MutableSettings().audioRecordFolder = Path("");
    song->MutableSettings().audioRecordName = "fx";
    POSITION track = song->Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(track);
    song->SelectBlock(track, SongList<CTrack>::GetAt(track)->Blocks().GetHeadPosition());
    return frame;
  }
  std::string BlockPath() {
    CBrevanoDoc* song = App().GetActiveSong();
    POSITION track = song->Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(track);
    const CBlock* b = SongList<CBlock>::GetAt(SongList<CTrack>::GetAt(track)->Blocks().GetHeadPosition());
    const std::u16string path = reinterpret_cast<const char16_t*>(AudioPath(&b->Events().GetHead()->m_data));
    return std::string(path.begin(), path.end());
  }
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
  int Run(CMainFrame* frame, UINT command, Answer& a) {
    AfxAddModalListener(&Answer::OnModal, &a);
    frame->SendMessage(WM_COMMAND, command, 0);
    AfxRemoveModalListener(&Answer::OnModal, &a);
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

}  // namespace
