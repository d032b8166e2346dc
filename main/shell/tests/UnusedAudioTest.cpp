// File > Default File > Register, and File > Delete Unused Audio Files on real songs: a wave used by an open song and one used by a
// song closed with its file stay unchecked and on disk; an unused one is checked and deleted
// with its peak cache; the check box is kept in the profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "main/dialogs/audio/DefFileDlg.h"
#include "main/dialogs/audio/DeleteUnusedAudioDlg.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/TreeCtrl.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::DialogScript;

class UnusedAudioTest : public zep::shell::test::ShellTest {
 protected:
  std::string Wave(const std::string& name) {
    const std::string path = Path(name);
    EXPECT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 '" + path + "' synth 0.5 sine 440 2>/dev/null").c_str()), 0);
    App().GetWaveFileMap().SetAt(path.c_str(), 0);
    return path;
  }
  // Each listed file and its image (1 checked, to be deleted).
  static std::map<std::string, int> Listed(CDeleteUnusedAudioDlg& d) {
    std::map<std::string, int> out;
    auto* tree = static_cast<CTreeCtrl*>(d.GetDlgItem(CDeleteUnusedAudioDlg::kFiles));
    for (HTREEITEM i = tree->GetRootItem(); i; i = tree->GetNextSiblingItem(i)) {
      int image = -1, selected = -1;
      tree->GetItemImage(i, image, selected);
      out[std::string(tree->GetItemText(i))] = image;
    }
    return out;
  }
  CMainFrame* OpenWith(const std::string& name, const std::string& wave) {
    const std::string mid = MakeMidi(name);
    CSongDocument* doc = nullptr;
    EXPECT_EQ(App().OpenSong(mid.c_str(), &doc), 0);
    auto* frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
    if (frame && !wave.empty()) {
      CFileDialog::SetAutoAnswer(wave.c_str());
      frame->SendMessage(WM_COMMAND, 32773, 0);
    }
    return frame;
  }
};

TEST_F(UnusedAudioTest, OnlyWavesNoSongUsesAreCheckedAndDeleted) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("sox") && zep::testing::HaveCommand("csvmidi"), "sox and csvmidi");
  App().GetWaveFileMap().RemoveAll();
  const std::string open = Wave("open.wav"), closed = Wave("closed.wav"), spare = Wave("spare.wav");
  const std::string spareCache = Path("spare.awc");
  std::ofstream(spareCache) << "peaks";
  // A song with its file uses "closed.wav" and is closed; another open song uses "open.wav".
  CMainFrame* first = OpenWith("first.mid", closed);
  ASSERT_TRUE(first);
  first->GetSongDocument()->SetModifiedFlag(FALSE);
  first->SendMessage(WM_CLOSE);
  AfxPumpPending();
  CMainFrame* second = OpenWith("second.mid", open);
  ASSERT_TRUE(second);
  std::map<std::string, int> shown;
  DialogScript<CDeleteUnusedAudioDlg> s;
  s.script = [&](CDeleteUnusedAudioDlg& d) {
    shown = Listed(d);
    d.CheckDlgButton(CDeleteUnusedAudioDlg::kOpenAtClose, BST_CHECKED);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  ASSERT_EQ(s.Run(second, 32776), 1);
  EXPECT_EQ(shown, (std::map<std::string, int>{{open, 0}, {closed, 0}, {spare, 1}}));
  EXPECT_TRUE(std::filesystem::exists(open));
  EXPECT_TRUE(std::filesystem::exists(closed));
  EXPECT_FALSE(std::filesystem::exists(spare));
  EXPECT_FALSE(std::filesystem::exists(spareCache));
  DWORD value = 1;
  EXPECT_FALSE(App().GetWaveFileMap().Lookup(spare.c_str(), &value));
  EXPECT_TRUE(App().GetWaveFileMap().Lookup(closed.c_str(), &value));
  EXPECT_EQ(App().GetProfileInt("Settings", "Delete Unused Files", 0), 1);
  App().GetWaveFileMap().RemoveAll();
}

// With "Delete Unused Files" set the dialog opens as the last song closes, and once as the
// program exits (here the exit is refused by the song's Cancel); without it neither time. A wave
// the song no longer plays but its undo history would bring back is listed unchecked, and OK
// leaves it on disk.
TEST_F(UnusedAudioTest, TheLastCloseAndExitOfferTheDialogWhenTheSettingIsOn) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("sox") && zep::testing::HaveCommand("csvmidi"), "sox and csvmidi");
  struct Case {
    const char* what;
    int setting;
    bool exit;
    int shown;
  } cases[] = {
      {"last close, set", 1, false, 1}, {"last close, not set", 0, false, 0},
      {"exit, set", 1, true, 1},        {"exit, not set", 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App().GetWaveFileMap().RemoveAll();
    const std::string take = Wave("take.wav"), spare = Wave("spare.wav");
    CMainFrame* frame = OpenWith("song.mid", take);
    ASSERT_TRUE(frame);
    // The imported take's block is deleted: only the history still refers to the take.
    frame->SendMessage(WM_COMMAND, 57642, 0);
    frame->SendMessage(WM_COMMAND, 57632, 0);
    std::set<std::string> playing;
    frame->GetSong()->CollectWaveFiles(&playing);
    ASSERT_EQ(playing.count(take), 0u);
    App().WriteProfileInt("Settings", "Delete Unused Files", c.setting);
    std::map<std::string, int> listed;
    DialogScript<CDeleteUnusedAudioDlg> s;
    s.script = [&](CDeleteUnusedAudioDlg& d) {
      listed = Listed(d);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    AfxAddModalListener(&decltype(s)::OnModal, &s);
    if (c.exit) {
      frame->GetSongDocument()->SetModifiedFlag(TRUE);
      zep::shell::test::MessageBoxes::Answers() = {IDCANCEL};
      EXPECT_FALSE(App().ExitApplication());
      EXPECT_EQ(App().GetSongCount(), 1);
    } else {
      frame->GetSongDocument()->SetModifiedFlag(FALSE);
      frame->SendMessage(WM_CLOSE);
      AfxPumpPending();
      EXPECT_EQ(App().GetSongCount(), 0);
    }
    AfxRemoveModalListener(&decltype(s)::OnModal, &s);
    EXPECT_EQ(s.shown, c.shown);
    if (c.shown) {
      EXPECT_EQ(listed, (std::map<std::string, int>{{take, 0}, {spare, 1}}));
      EXPECT_FALSE(std::filesystem::exists(spare));
    }
    EXPECT_TRUE(std::filesystem::exists(take));
    App().WriteProfileInt("Settings", "Delete Unused Files", 0);
    CloseAllSongs();
  }
  App().GetWaveFileMap().RemoveAll();
  App().WriteProfileInt("Settings", "Delete Unused Files", 0);
}

TEST(DefaultFileDialog, TheTypeFollowsTheExtension) {
  const struct {
    const char* path;
    DWORD index;
  } rows[] = {{"/songs/a.amq", 1}, {"/songs/b.MID", 2}, {"/songs/c.tnq", 3}, {"/songs/d.wav", 0}, {"/songs.d/e", 0}};
  for (const auto& r : rows) EXPECT_EQ(CDefFileDlg::FilterIndexOf(r.path), r.index) << r.path;
}

TEST_F(UnusedAudioTest, RegisterMakesTheChosenFileTheDefaultSong) {
  CMainFrame* frame = NewSong();
  ASSERT_TRUE(frame);
  const std::string song = Path("default.amq");
  CFileDialog::SetAutoAnswer(song.c_str());
  frame->SendMessage(WM_COMMAND, 33119, 0);
  EXPECT_EQ(App().Profile().defaultFile, song);
  CFileDialog::SetAutoAnswer("");  // cancelled: the default stays
  frame->SendMessage(WM_COMMAND, 33119, 0);
  EXPECT_EQ(App().Profile().defaultFile, song);
}

}  // namespace
