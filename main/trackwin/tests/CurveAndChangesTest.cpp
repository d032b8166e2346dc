// Curves drawn with the pen (written values, and the main frame's pen shapes followed by the
// mouse), rows dropped above the first track, rebuilds that wait for a busy song, and the extents
// of blocks being recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "interfaces/MPGuids.h"
#include "framework/view/CurveTracker.h"
#include "main/trackwin/TrkGeometry.h"
#include "main/trackwin/tests/TrackWindowFixture.h"

using namespace zep::trackwin::test;
using zep::shell::test::App;

namespace {

class CurveAndChangesTest : public TrackWindowTest {
 protected:
  TrkBlockHit HitOf(int track) {
    TrkBlockHit hit;
    hit.track = TrackAt(track);
    hit.block = song->GetFirstBlockPosition(hit.track);
    return hit;
  }
  // (absolute time, value) of a track's controller or bend events in its first block.
  std::vector<std::pair<int, int>> Curve(int track, DWORD kind) {
    std::vector<std::pair<int, int>> out;
    POSITION t = TrackAt(track), b = song->GetFirstBlockPosition(t);
    for (POSITION e = song->GetFirstEventPosition(t, b); e;) {
      SongEventData d{};
      song->GetNextEvent(t, b, &e, &d, TRUE);
      if (d.kind == kind) out.emplace_back(d.time, kind == EVK_PITCHBEND ? d.bytes[1] * 128 + d.bytes[0] : d.bytes[1]);
    }
    return out;
  }
  void ShowPitchBend(int track) {
    CSongEdit edit(song, 1, "fixture");
    TrackData d;
    song->GetTrackData(TrackAt(track), &d);
    d.paramKinds = 0x800;
    song->SetTrackData(TrackAt(track), &d, TRUE);
  }
};

TEST_F(CurveAndChangesTest, APenCurveWritesWhereTheValueChangesAndAtTheEnd) {
  const int step = CTrkBlkRoll::CurveStep(120, 480);
  EXPECT_EQ(step, 240);
  const int done = song->GetUndoIndex();
  ASSERT_TRUE(roll->WriteCurveEvents(HitOf(3), 0, 1920, [](int t) { return t / 20.0; }, step));
  EXPECT_EQ(song->GetUndoIndex(), done + 1);
  const auto curve = Curve(3, EVK_CONTROL);
  // 0, 240, .. 1680 with their values, one at 1920, then the ramp's events after 1920.
  ASSERT_GE(curve.size(), 9u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(curve[static_cast<size_t>(i)], std::make_pair(i * 240, i * 12)) << i;
  EXPECT_EQ(curve[8], std::make_pair(1920, 96));
  EXPECT_EQ(curve[9].first, 2400);  // the first ramp event after the curve
}

// A track that plays every channel draws and writes the curve of its display channel; a track of
// one channel writes on its own channel whatever display channel it keeps.
TEST_F(CurveAndChangesTest, APenCurveGoesToTheDisplayChannelOfAnAllChannelTrack) {
  const struct {
    DWORD channel, displayChannel, written;
  } cases[] = {{0xFFFFFFFF, 5, 5}, {0xFFFFFFFF, 0, 0}, {2, 5, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    {
      CSongEdit edit(song, 1, "fixture");
      TrackData d;
      song->GetTrackData(TrackAt(3), &d);
      d.channel = c.channel;
      d.paramChannel = c.displayChannel;
      song->SetTrackData(TrackAt(3), &d, TRUE);
    }
    ASSERT_TRUE(roll->WriteCurveEvents(HitOf(3), 0, 960, [](int) { return 50.0; }, 240));
    POSITION t = TrackAt(3), b = song->GetFirstBlockPosition(t);
    std::set<DWORD> channels;
    for (POSITION e = song->GetFirstEventPosition(t, b); e;) {
      SongEventData d{};
      song->GetNextEvent(t, b, &e, &d, TRUE);
      if (d.kind == EVK_CONTROL && d.time <= 960) channels.insert(d.channel);
    }
    EXPECT_EQ(channels, std::set<DWORD>{c.written});
    ASSERT_TRUE(song->Undo());
  }
}

// The curve's last event sits at its end, or the block's end when it reaches past it, with the
// curve's value there, even where the end falls between two steps.
TEST_F(CurveAndChangesTest, ACurveEndsWithItsOwnValueAtItsEnd) {
  const struct {
    const char* name;
    int a, b;
    std::pair<int, int> end;  // (time, value) of the event at the end
    int nextRamp;             // the first of the old ramp's events after it; -1: none
  } rows[] = {
      {"end between two steps", 0, 1000, {1000, 50}, 1440},
      {"end on a step", 0, 1920, {1920, 96}, 2400},
      {"past the block's end", 6100, 9000, {7680, 76}, -1},
      {"drawn leftwards", 1000, 0, {1000, 50}, 1440},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const int before = r.a < r.b ? r.a : r.b;
    ASSERT_TRUE(roll->WriteCurveEvents(HitOf(3), r.a, r.b, [](int t) { return t / (t > 6000 ? 100.0 : 20.0); }, 240));
    const auto curve = Curve(3, EVK_CONTROL);
    auto at = std::find_if(curve.begin(), curve.end(), [&](const auto& e) { return e.first == r.end.first; });
    ASSERT_NE(at, curve.end());
    EXPECT_EQ(*at, r.end);
    // Between the start and the end only the steps' values.
    EXPECT_EQ(std::count_if(curve.begin(), curve.end(),
                            [&](const auto& e) {
                              return e.first > before && e.first < r.end.first && (e.first - before) % 240 != 0;
                            }),
              0);
    if (r.nextRamp < 0) {
      EXPECT_EQ(at + 1, curve.end());
    } else {
      ASSERT_NE(at + 1, curve.end());
      EXPECT_EQ((at + 1)->first, r.nextRamp);
    }
    ASSERT_TRUE(song->Undo());
  }
}

TEST_F(CurveAndChangesTest, ACurveNeverStartsBeforeItsBlockAndBendsStopAtTheTop) {
  ShowPitchBend(2);  // the bass block spans 3840 .. 11520
  ASSERT_TRUE(roll->WriteCurveEvents(HitOf(2), 5760, 1920, [](int) { return 20000.0; }, 240));
  const auto bend = Curve(2, EVK_PITCHBEND);
  ASSERT_EQ(bend.size(), 2u);
  EXPECT_EQ(bend[0], std::make_pair(3840, 0x3FFF));
  EXPECT_EQ(bend[1], std::make_pair(5760, 0x3FFF));
}

// The pen pressed on the lead track's controller curve at 960 ticks just above the foot of the
// row's value area and released at 4800 on its head: the main frame's pen shape gives the values
// between, one every edit step where it changes, as one step "Insert Event"; the stretch's old
// values go, those outside it stay. The capture loop takes the posted mouse messages; the cursor
// is the end.
TEST_F(CurveAndChangesTest, ThePenFollowsTheMainFramesShapeAcrossTheLane) {
  const TrkRowSpan span = params->Tree().TrackRowSpan(TrackAt(3));
  const int margin = zep::trackwin::RowMargin(span.bottom - span.top);
  const int foot = span.bottom - margin, head = span.top + margin;
  const CPoint press(X(960), foot - 1 - roll->m_originY), end(X(4800), head - roll->m_originY);
  ASSERT_EQ(roll->TickAtClientX(press.x), 960);
  ASSERT_EQ(roll->TickAtClientX(end.x), 4800);
  // The values of the two ends in the lane's scale of 128.
  const double v0 = 128 / (foot - head), v1 = 128;
  const int step = CTrkBlkRoll::CurveStep(roll->m_editInterval, roll->m_displayResolution);
  // Each shape as the share of the rise at a share f of the way.
  const struct {
    BYTE shape;
    const char* name;
    double (*rise)(double f);
  } shapes[] = {
      {kPenLine, "line", [](double f) { return f; }},
      {kPenRoot, "square root", [](double f) { return std::sqrt(f); }},
      {kPenSquare, "square", [](double f) { return f * f; }},
      {kPenSine, "sine", [](double f) { return std::sin(2 * 3.14159 * f); }},
      // Without moves in between, the path jumps at its end.
      {kPenFreehand, "freehand", [](double f) { return f < 1 ? 0.0 : 1.0; }},
      {kPenRandom, "random", nullptr},
  };
  for (const auto& c : shapes) {
    frame->SendMessage(WM_COMMAND, 33100 + c.shape, 0);
    ASSERT_EQ(frame->GetPenShape(), c.shape);
    // The pen as the user picks it (a rebuild after a change brings the arrow back).
    AfxPumpPending();
    frame->SendMessage(WM_COMMAND, 32809 + kToolPen, 0);
    ASSERT_EQ(roll->GetTool(), kToolPen);
    const int done = song->GetUndoIndex();
    Gesture({press, end, end});  // the first move only starts the drag
    ASSERT_EQ(song->GetUndoIndex(), done + 1) << c.name;
    std::string name;
    ASSERT_TRUE(song->GetUndoName(&name));
    EXPECT_EQ(name, "Insert Event") << c.name;
    const auto curve = Curve(3, EVK_CONTROL);
    // What came before and after the stretch is the old ramp.
    ASSERT_FALSE(curve.empty());
    EXPECT_EQ(curve.front(), std::make_pair(0, 0)) << c.name;
    EXPECT_EQ(curve.back(), std::make_pair(7200, 120)) << c.name;
    // The value in force at a time: the last event at or before it.
    const auto valueAt = [&](int t) {
      int v = -1;
      for (const auto& [time, value] : curve)
        if (time <= t) v = value;
      return v;
    };
    std::set<int> inside;
    for (const auto& [time, value] : curve) {
      if (time < 960 || time > 4800) continue;
      EXPECT_TRUE((time - 960) % step == 0 || time == 4800) << c.name << " at " << time;
      EXPECT_LE(value, 127);
      inside.insert(value);
    }
    for (int time : {960, 1920, 2880, 3840, 4800}) {
      if (!c.rise) continue;
      const double expected = std::clamp(v0 + (v1 - v0) * c.rise((time - 960) / 3840.0), 0.0, 127.0);
      EXPECT_NEAR(valueAt(time), expected, 1.01) << c.name << " at " << time;
    }
    EXPECT_GE(inside.size(), c.shape == kPenRandom ? 3u : 2u) << c.name;
    ASSERT_TRUE(song->Undo());
  }
  // The piano track shows its notes: the pen on its block draws no curve.
  const int done = song->GetUndoIndex();
  TrkBlockHit notes = HitOf(1);
  notes.x = X(960);
  notes.y = RowY(1);
  EXPECT_FALSE(roll->DrawCurve(notes));
  EXPECT_EQ(song->GetUndoIndex(), done);
}

TEST_F(CurveAndChangesTest, ARowDroppedAboveTheFirstStaysAfterTheConductorTrackAndTrackOne) {
  CTrkObj* lead = params->Tree().FindRowOfTrack(TrackAt(3));
  const POSITION leadTrack = TrackAt(3), pianoTrack = TrackAt(1);
  ASSERT_TRUE(params->DropRowAt(params->Tree().RowOfTrack(lead->GetTrack()), -5));
  int index = -1;
  ASSERT_TRUE(song->GetTrackIndex(leadTrack, &index));
  EXPECT_EQ(index, 2);
  ASSERT_TRUE(song->GetTrackIndex(pianoTrack, &index));
  EXPECT_EQ(index, 1);
  // Onto the folder row: the track joins the folder.
  const int folderRow = 3;
  ASSERT_EQ(params->Tree().RowObjectAt(folderRow)->GetTrack(), nullptr);
  ASSERT_TRUE(params->DropRowAt(0, params->Tree().RowSpan(folderRow).top + 5));
  EXPECT_EQ(song->Tracks().GetAt(pianoTrack)->m_data.folder, 1u);
}

TEST_F(CurveAndChangesTest, ARebuildWaitsForABusySongAndRecordedExtentsGoWithTheirBlock) {
  struct Busy : ISongEditDoc {
    BOOL IsAccessOpen() const override { return FALSE; }
    BOOL IsEditOpen() const override { return FALSE; }
    int BeginAccess() override { return 0; }
    int EndAccess() override { return 0; }
    int BeginEdit(const std::u16string&) override { return 0; }
    int EndEdit() override { return 0; }
  } busy;
  const size_t items = roll->Items().size();
  // A new block waits for the rebuild; the song is busy when it comes.
  {
    CSongEdit edit(song, 1, "fixture");
    BlockData d;
    d.start = 30720;
    d.end = 34560;
    ASSERT_NE(song->InsertBlock(TrackAt(2), &d, FALSE, 0, nullptr), nullptr);
  }
  App().RegisterSongDoc(song, &busy);
  AfxPumpPending();
  EXPECT_EQ(roll->Items().size(), items);  // not rebuilt yet
  App().RegisterSongDoc(song, view->GetBlockDocument());
  for (int i = 0; i < 40 && roll->Items().size() == items; ++i) {
    usleep(10000);
    AfxPumpPending();
  }
  EXPECT_EQ(roll->Items().size(), items + 1);

  tagMPNOTIFY rec{};
  rec.kind = {0xD9AB8261, 0x755A, 0x11D5, {0xBB, 0x24, 0x00, 0xB0, 0xD0, 0xD2, 0xCE, 0xA4}};
  rec.first.track = TrackAt(1);
  rec.first.block = song->GetFirstBlockPosition(TrackAt(1));
  rec.time = 9000;
  rec.value = 0;
  roll->OnSongHint(rec);
  EXPECT_EQ(roll->RecordedExtents().size(), 1u);
  tagMPNOTIFY edit{};
  edit.kind = MPNOTIFY_EDIT;
  edit.level = 2;
  edit.first = rec.first;
  roll->OnSongHint(edit);
  EXPECT_TRUE(roll->RecordedExtents().empty());
}

// The song tells only which block a recording has grown; the block area reads its extent.
TEST_F(CurveAndChangesTest, ARecordedExtentIsTheGrownBlocksStartAndEnd) {
  const POSITION track = TrackAt(1), block = song->GetFirstBlockPosition(track);
  BlockData before;
  ASSERT_TRUE(song->GetBlockData(track, block, &before));
  ASSERT_TRUE(song->SetRecordedBlockEnd(track, block, before.end + 1920));
  AfxPumpPending();
  const auto extent = roll->RecordedExtents().find(block);
  ASSERT_NE(extent, roll->RecordedExtents().end());
  EXPECT_EQ(extent->second, std::make_pair(before.end + 1920, before.start));
}

}  // namespace
