// The block area's audition tool on the fixture song: what is muted while the clicked blocks
// play, the right button's restart, and what the song holds afterwards, also when the user
// edited the song meanwhile or another edit held the song at the end.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "main/host/PluginManager.h"
#include "main/trackwin/TrkAuditionTool.h"
#include "main/trackwin/tests/TrackWindowFixture.h"

using namespace zep::trackwin::test;

namespace {

// Runs the steps posted to it, in the order their messages come up inside the audition's loop.
class CAuditionProbe : public CWnd {
 public:
  static constexpr UINT kRun = WM_APP + 78;
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message != kRun) return CWnd::WindowProc(message, w, l);
    steps.at(w)();
    return 0;
  }
  void Post(std::function<void()> f) {
    steps.push_back(std::move(f));
    PostMessage(kRun, steps.size() - 1, 0);
  }
  std::deque<std::function<void()>> steps;
};

class AuditionTest : public TrackWindowTest {
 protected:
  void SetUp() override {
    TrackWindowTest::SetUp();
    ASSERT_TRUE(probe.CreateEx(0, nullptr, "audition probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    roll->SetTool(kToolAudition);
  }
  void TearDown() override {
    probe.DestroyWindow();
    TrackWindowTest::TearDown();
  }
  // Every block's mute flag, track by track after the conductor track.
  std::vector<std::vector<DWORD>> Flags() const {
    std::vector<std::vector<DWORD>> out;
    for (int t = 1; t < song->Tracks().GetCount(); ++t) {
      out.emplace_back();
      for (const BlockData& d : Blocks(t)) out.back().push_back(d.recordState);
    }
    return out;
  }
  DWORD TrackMute(int t) const {
    TrackData td;
    song->GetTrackData(TrackAt(t), &td);
    return td.mute;
  }
  void Edit(const std::function<void()>& f) {
    CSongEdit edit(song, 1, "");
    f();
  }
  void SetBlockMute(int t, int b, DWORD flag) {
    Edit([&] {
      BlockData d;
      song->GetBlockData(TrackAt(t), song->GetBlockAt(TrackAt(t), b), &d);
      d.recordState = flag;
      song->SetBlockData(TrackAt(t), song->GetBlockAt(TrackAt(t), b), &d, FALSE);
    });
  }
  void SetTrackMute(int t, DWORD mute) {
    Edit([&] {
      TrackData td;
      song->GetTrackData(TrackAt(t), &td);
      td.mute = mute;
      song->SetTrackData(TrackAt(t), &td, FALSE);
    });
  }
  void Select(std::initializer_list<std::pair<int, int>> blocks) {
    Edit([&] {
      song->ClearBlockSelection();
      for (auto [t, b] : blocks) song->SelectBlock(TrackAt(t), song->GetBlockAt(TrackAt(t), b));
    });
  }
  // A left click on the bass block at `tick`; whatever was posted before runs inside the audition,
  // and a left click posted last ends it.
  void AuditionBassAt(int tick) {
        roll->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X(tick), RowY(2)));
    CursorAt(X(tick), RowY(2));
    roll->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X(tick), RowY(2)));
    AfxPumpPending();
  }

  CAuditionProbe probe;
  using Flagged = std::vector<std::vector<DWORD>>;
  // Tracks: Piano (normal, link), Bass, Lead, Pad, Choir, Audio.
  const Flagged kNoneMuted = {{0, 0}, {0}, {0}, {0}, {0}, {0}};
};

TEST_F(AuditionTest, OnlyTheSelectedBlocksPlayFromTheClickAndAllIsPutBack) {
  // The bass track is muted and the pad's block was muted before: both play, both are muted again.
  SetTrackMute(2, 1);
  SetBlockMute(4, 0, 1);
  Select({{2, 0}, {4, 0}});
  song->ClearUndoHistory();
  Flagged during;
  DWORD bassMuteDuring = 9;
  int positionDuring = -1, positionAfterRestart = -1;
  probe.Post([&] {
    during = Flags();
    bassMuteDuring = TrackMute(2);
    positionDuring = song->GetSongPosition();
    song->Locate(0);
  });
  roll->PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(X(100), RowY(3)));
  roll->PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(X(100), RowY(3)));
  probe.Post([&] { positionAfterRestart = song->GetSongPosition(); });
  AuditionBassAt(6000);

  EXPECT_EQ(during, (Flagged{{1, 1}, {0}, {1}, {0}, {1}, {1}}));
  EXPECT_EQ(bassMuteDuring, 0u);
  const int clicked = roll->TickAtClientX(X(6000));
  EXPECT_EQ(positionDuring, clicked);
  EXPECT_EQ(positionAfterRestart, clicked);  // the right button started again from the click
  EXPECT_EQ(Flags(), (Flagged{{0, 0}, {0}, {0}, {1}, {0}, {0}}));
  EXPECT_EQ(TrackMute(2), 1u);
  EXPECT_EQ(TrackMute(4), 0u);
  ASSERT_EQ(song->GetUndoStepCount(), 2);
  for (int i = 0; i < 2; ++i) {
    std::string name = "?";
    EXPECT_TRUE(song->GetUndoStepName(i, &name));
    EXPECT_EQ(name, "");
  }
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// Flags go back to the blocks that had them, found by their own handles: a block deleted ahead of
// the others and a block moved to another track while the audition played change no one's flag.
TEST_F(AuditionTest, EditsDuringTheAuditionDoNotShiftTheFlagsPutBack) {
  SetBlockMute(4, 0, 1);
  Select({{2, 0}});
  probe.Post([&] {
    Edit([&] {
      song->DeleteBlock(TrackAt(3), song->GetFirstBlockPosition(TrackAt(3)));                            // the lead's
      song->MoveBlock(TrackAt(4), song->GetFirstBlockPosition(TrackAt(4)), TrackAt(3), 0);              // pad's, muted before
    });
  });
  AuditionBassAt(6000);
  EXPECT_EQ(Flags(), (Flagged{{0, 0}, {0}, {1}, {}, {0}, {0}}));
}

// Another window's read of the song on this thread refuses an edit until it ends.
TEST_F(AuditionTest, TheSongIsPutBackOnceAnotherBracketOnItCloses) {
  IMPEventList* other = song->GetMasterPluginManager()->EventList();
  Select({{2, 0}});
  Flagged whenReleased;
  probe.Post([&] {
    ASSERT_EQ(other->BeginEdit(0, nullptr), S_OK);
    // Comes up after the ending click, while the audition waits for the song.
    probe.Post([&] {
      whenReleased = Flags();
      other->EndEdit(0);
    });
  });
  AuditionBassAt(6000);
  EXPECT_EQ(whenReleased, (Flagged{{1, 1}, {0}, {1}, {1}, {1}, {1}}));
  EXPECT_EQ(Flags(), kNoneMuted);

  // Held before the click: nothing plays and nothing changes.
  const int steps = song->GetUndoStepCount();
  ASSERT_EQ(other->BeginEdit(0, nullptr), S_OK);
  AuditionBassAt(6000);
  other->EndEdit(0);
  EXPECT_EQ(Flags(), kNoneMuted);
  EXPECT_EQ(song->GetUndoStepCount(), steps);
}

}  // namespace
