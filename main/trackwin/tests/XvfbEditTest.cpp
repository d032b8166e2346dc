// The track window on a private X server, edited with the mouse through xdotool: a block drawn
// with the pen, its edge dragged, a band selection, a block dragged to another track; each
// change is one undo step. The picture of the result is saved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "main/trackwin/tests/TrackWindowFixture.h"
#include "testing/ToolCheck.h"

using namespace zep::trackwin::test;

namespace {

class XvfbEditTest : public TrackWindowTest {
 protected:
  void SetUp() override {
    ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("xdotool"), "xdotool (package xdotool)");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    ZEP_REQUIRE_TOOL(platform && std::string(platform) == "xcb" && std::getenv("DISPLAY"), "an X server (xvfb-run)");
    TrackWindowTest::SetUp();
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    Settle(500);
  }
  // Lets the window layer take what the X server has queued.
  static void Settle(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      AfxProcessEvents(20);
      AfxPumpPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // A point of the block area on the screen.
  CPoint Screen(int x, int y) const {
    CPoint p(x, y);
    roll->ClientToScreen(&p);
    return p;
  }
  void Xdo(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
    Settle(150);
  }
  void MouseDrag(CPoint from, CPoint to) {
    Xdo("mousemove " + std::to_string(from.x) + " " + std::to_string(from.y));
    Xdo("mousedown 1");
    const CPoint mid((from.x + to.x) / 2, (from.y + to.y) / 2);
    Xdo("mousemove " + std::to_string(mid.x) + " " + std::to_string(mid.y));
    Xdo("mousemove " + std::to_string(to.x) + " " + std::to_string(to.y));
    Xdo("mouseup 1");
    Settle(200);
  }
};

TEST_F(XvfbEditTest, PenEdgeBandAndMoveByMouse) {
  // The pen on empty space of the bass track.
  roll->SetTool(kToolPen);
  int done = song->GetUndoIndex();
  const CPoint pen = Screen(X(23040), RowY(2));
  MouseDrag(pen, pen);
  EXPECT_EQ(song->GetUndoIndex(), done + 1);
  auto bass = Blocks(2);
  ASSERT_EQ(bass.size(), 2u);
  EXPECT_EQ(bass[1].start, 23040);

  // The piano block's right edge a bar further.
  roll->SetTool(kToolArrow);
  done = song->GetUndoIndex();
  MouseDrag(Screen(X(7680) - 3, RowY(1)), Screen(X(7680) - 3 + 3840 / roll->GetZoom(), RowY(1)));
  EXPECT_EQ(song->GetUndoIndex(), done + 1);
  EXPECT_EQ(Blocks(1)[0].end, 11520);

  // A band over the lead and folder rows from empty space.
  done = song->GetUndoIndex();
  MouseDrag(Screen(X(40000), RowY(3, 30)), Screen(X(100), RowY(3, 60)));
  EXPECT_EQ(song->GetUndoIndex(), done);
  EXPECT_EQ(song->GetSelectedBlockCount(), 1);
  EXPECT_TRUE(song->IsBlockSelected(song->GetFirstBlockPosition(TrackAt(3))));

  // The bass block dragged down onto the lead track.
  roll->DeselectAll();
  done = song->GetUndoIndex();
  MouseDrag(Screen(X(6000), RowY(2)), Screen(X(6000), RowY(3)));
  EXPECT_EQ(song->GetUndoIndex(), done + 1);
  EXPECT_EQ(Blocks(2).size(), 1u);
  EXPECT_EQ(Blocks(3).size(), 2u);

  const CWindowImage shot = Grab();
  ASSERT_FALSE(shot.IsNull());
  EXPECT_TRUE(shot.SavePng(ShotPath("trackwin_xvfb_edited.png")));
  // Every step undoes alone.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(song->Undo());
  EXPECT_EQ(Blocks(2).size(), 1u);
  EXPECT_EQ(Blocks(1)[0].end, 7680);
}

}  // namespace
