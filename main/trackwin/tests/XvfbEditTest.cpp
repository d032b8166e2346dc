// The track window on a private X server, edited with the mouse through xdotool: a block drawn
// with the pen, its edge dragged, a band selection, a block dragged to another track; each
// change is one undo step. The picture of the result is saved. A block dragged out of one song's
// window onto another song's block area arrives there as a copy. A freehand curve drawn with the
// pen follows the mouse's path.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>
#include <thread>

#include "main/trackwin/TrkGeometry.h"
#include "main/trackwin/tests/XvfbFixture.h"
#include "platform/afx/ui/Cursors.h"
#include "testing/ToolCheck.h"

using namespace zep::trackwin::test;

namespace {

class XvfbEditTest : public XvfbTrackWindowTest {
 protected:
  // A point of the block area on the screen.
  CPoint Screen(int x, int y) const {
    CPoint p(x, y);
    roll->ClientToScreen(&p);
    return p;
  }
  // The tools follow the mouse in loops of their own, so the mouse is moved from a process of
  // its own; the last pixel's step lets a drag and drop that the drag started see the pointer.
  void MouseDrag(CPoint from, CPoint to) {
    const CPoint mid((from.x + to.x) / 2, (from.y + to.y) / 2);
    MouseDragInBackground({from, mid, to, CPoint(to.x + 1, to.y)});
    Settle(2600);
  }
  static void MouseDragInBackground(const std::vector<CPoint>& path) {
    std::string script = "(xdotool mousemove " + std::to_string(path[0].x) + " " + std::to_string(path[0].y) +
                         "; sleep 0.3; xdotool mousedown 1";
    for (size_t i = 1; i < path.size(); ++i)
      script += "; sleep 0.3; xdotool mousemove " + std::to_string(path[i].x) + " " + std::to_string(path[i].y);
    script += "; sleep 0.4; xdotool mouseup 1) &";
    ASSERT_EQ(std::system(script.c_str()), 0);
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

// The pointer moved by xdotool as a user moves it: over a block's end the arrow shows the sizing
// cursor, inside the block and over empty space the arrow, over an audio block's start the sizing
// cursor again (the picture of a cursor is not in a screenshot: the window layer says which it
// set).
TEST_F(XvfbEditTest, TheSizingCursorShowsWhereThePointerIsOverABlocksEdge) {
  roll->SetTool(kToolArrow);
  const HCURSOR sizing = ::LoadCursor(nullptr, IDC_SIZEWE), arrow = ::LoadCursor(nullptr, IDC_ARROW);
  const struct {
    const char* name;
    CPoint at;
    HCURSOR cursor;
  } rows[] = {
      {"a MIDI block's end", Screen(X(7680) - 3, RowY(1)), sizing},
      {"inside the block", Screen(X(3000), RowY(1)), arrow},
      {"empty space", Screen(X(14000), RowY(2)), arrow},
      {"an audio block's start", Screen(X(0) + 3, RowY(6)), sizing},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ::SetCursor(nullptr);
    Xdo("mousemove " + std::to_string(r.at.x - 9) + " " + std::to_string(r.at.y), 100);
    Xdo("mousemove " + std::to_string(r.at.x) + " " + std::to_string(r.at.y), 300);
    EXPECT_EQ(::GetCursor(), r.cursor);
  }
}

// Two songs, one window above the other: the bass block dragged out of the first window and
// dropped on the second song's block area lands there as a copy with its grab point under the
// pointer, in one undo step of the second song; the first song keeps its block; undo in the
// second song takes the copy away again.
TEST_F(XvfbEditTest, ABlockDraggedIntoAnotherSongsWindowIsCopiedThere) {
  frame->SetWindowPos(nullptr, 0, 0, 1280, 480, SWP_NOZORDER);
  frame->RecalcLayout();
  CMainFrame* other = NewSong();
  ASSERT_NE(other, nullptr);
  other->SetWindowPos(nullptr, 0, 520, 1280, 480, SWP_NOZORDER);
  other->RecalcLayout();
  other->ShowWindow(SW_SHOW);
  other->UpdateWindow();
  auto* otherView = dynamic_cast<CTrkBlkView*>(other->Splitter().GetPane(0, 1));
  auto* otherParams = dynamic_cast<CTrkParamView*>(other->Splitter().GetPane(0, 0));
  ASSERT_NE(otherView, nullptr);
  ASSERT_NE(otherParams, nullptr);
  CTrkBlkRoll* otherRoll = otherView->GetRoll();
  CBrevanoDoc* target = other->GetSong();
  ASSERT_NE(target, song);
  ASSERT_GE(target->Tracks().GetCount(), 3);
  Settle(500);

  const POSITION targetTrack = target->Tracks().FindIndex(2);
  const auto blocksOf = [&](POSITION t) {
    std::vector<BlockData> out;
    for (POSITION b = target->GetFirstBlockPosition(t); b;) {
      BlockData d;
      if (!target->GetNextBlockData(t, &b, &d)) break;
      out.push_back(d);
    }
    return out;
  };
  const size_t before = blocksOf(targetTrack).size();
  const int sourceSteps = song->GetUndoIndex(), targetSteps = target->GetUndoIndex();

  // Grabbed 2160 ticks into the bass block (3840 to 11520); dropped on the second song's second
  // track where the pointer shows 6000 + 7680 ticks.
  roll->SetTool(kToolArrow);
  const CPoint grab = Screen(X(6000), RowY(2));
  CPoint drop(otherRoll->ContentXOfTick(6000 + 7680) - otherRoll->m_originX,
              otherParams->Tree().TrackRowSpan(targetTrack).top - otherRoll->m_originY + 20);
  const int dropTick = otherRoll->TickAtClientX(drop.x);
  otherRoll->ClientToScreen(&drop);
  CRect window;
  frame->GetWindowRect(&window);
  ASSERT_LT(window.bottom, drop.y) << "the drop point lies outside the first song's window";
  MouseDragInBackground({grab, CPoint(grab.x + 20, grab.y), CPoint(grab.x + 20, window.bottom + 10),
                         CPoint((grab.x + drop.x) / 2, drop.y), drop, CPoint(drop.x + 1, drop.y)});
  Settle(4500);

  EXPECT_EQ(target->GetUndoIndex(), targetSteps + 1) << "the drop is one undo step of the second song";
  std::string name;
  ASSERT_TRUE(target->GetUndoName(&name));
  EXPECT_EQ(name, "Drag&Drop Block");
  const auto arrived = blocksOf(targetTrack);
  ASSERT_EQ(arrived.size(), before + 1);
  const int expected = otherRoll->Snap(std::max(0, dropTick - (roll->TickAtClientX(X(6000)) - 3840)));
  const auto copy = std::find_if(arrived.begin(), arrived.end(), [](const BlockData& b) { return b.name == "Bass line"; });
  ASSERT_NE(copy, arrived.end());
  EXPECT_EQ(copy->start, expected);
  EXPECT_EQ(copy->end - copy->start, 7680);
  EXPECT_EQ(copy->colour, kBassColour);
  // Both of the bass block's notes came along.
  POSITION copyBlock = nullptr;
  for (POSITION b = target->GetFirstBlockPosition(targetTrack); b;) {
    const POSITION at = b;
    BlockData d;
    if (!target->GetNextBlockData(targetTrack, &b, &d)) break;
    if (d.name == "Bass line") copyBlock = at;
  }
  std::vector<int> keys;
  for (POSITION e = target->GetFirstEventPosition(targetTrack, copyBlock); e;) {
    SongEventData d{};
    if (!target->GetNextEvent(targetTrack, copyBlock, &e, &d, FALSE)) break;
    keys.push_back(d.bytes[0]);
  }
  EXPECT_EQ(keys, (std::vector<int>{36, 43}));
  // The first song keeps its block where it was.
  EXPECT_EQ(song->GetUndoIndex(), sourceSteps);
  ASSERT_EQ(Blocks(2).size(), 1u);
  EXPECT_EQ(Blocks(2)[0].start, 3840);

  CString title;
  other->GetWindowText(title);
  other->UpdateWindow();
  AfxPumpPending();
  const CWindowImage shot = AfxGrabShownTopLevel(static_cast<LPCTSTR>(title));
  ASSERT_FALSE(shot.IsNull());
  EXPECT_TRUE(shot.SavePng(ShotPath("trackwin_xvfb_dropped_into_other_song.png")));

  ASSERT_TRUE(target->Undo());
  EXPECT_EQ(blocksOf(targetTrack).size(), before);
}

// The freehand pen on the lead track's controller lane: pressed just above the lane's foot at
// 960 ticks, along the foot to 2880, then up to its head at 4800 and released. The values follow
// that path (low to the middle, the top at the end; a line would be half way in the middle), as
// one undo step "Insert Event".
TEST_F(XvfbEditTest, AFreehandCurveFollowsThePathOfTheMouse) {
  frame->SendMessage(WM_COMMAND, 33100 + 1, 0);  // freehand
  frame->SendMessage(WM_COMMAND, 32809 + kToolPen, 0);
  ASSERT_EQ(roll->GetTool(), kToolPen);
  const TrkRowSpan span = params->Tree().TrackRowSpan(TrackAt(3));
  const int margin = zep::trackwin::RowMargin(span.bottom - span.top);
  const int foot = span.bottom - margin - 1 - roll->m_originY, head = span.top + margin - roll->m_originY;
  std::vector<CPoint> path;
  for (int tick = 960; tick <= 2880; tick += 480) path.push_back(Screen(X(tick), foot));
  path.push_back(Screen(X(3840), (foot + head) / 2));
  path.push_back(Screen(X(4800), head));
  const int done = song->GetUndoIndex();
  MouseDragInBackground(path);
  Settle(4500);
  ASSERT_EQ(song->GetUndoIndex(), done + 1);
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Insert Event");
  // The controller value in force at a time of the lead block (which starts at 0).
  const auto valueAt = [&](int t) {
    int v = -1;
    POSITION track = TrackAt(3), block = song->GetFirstBlockPosition(track);
    for (POSITION e = song->GetFirstEventPosition(track, block); e;) {
      SongEventData d{};
      if (!song->GetNextEvent(track, block, &e, &d, TRUE)) break;
      if (d.kind == EVK_CONTROL && d.time <= t) v = d.bytes[1];
    }
    return v;
  };
  EXPECT_LT(valueAt(2880), 20) << "along the foot";
  EXPECT_GT(valueAt(3840), 40) << "on the way up";
  EXPECT_GE(valueAt(4800), 126) << "the head";
  const CWindowImage shot = Grab();
  ASSERT_FALSE(shot.IsNull());
  EXPECT_TRUE(shot.SavePng(ShotPath("trackwin_xvfb_freehand_curve.png")));
  ASSERT_TRUE(song->Undo());
  EXPECT_EQ(valueAt(2880), 48) << "the ramp is back";
}

}  // namespace
