// Edit > Repeat in the program on a csvmidi song: the range the dialog starts with, copies at
// the insert location spaced by the range (each keeping its offset from From), as normal blocks
// with their notes or as link blocks, one undoable step; a range without blocks is said and
// keeps the dialog open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/appstate/SongEdit.h"
#include "main/shell/TrackRepeatDlg.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "main/trackwin/TrkBlkView.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::Blocks;
using zep::shell::test::DialogScript;
using zep::shell::test::MessageBoxes;

constexpr UINT kRepeat = 57640, kAllBlocks = 57642, kUndo = 57643;
constexpr int kMeasure = 3840;  // 4/4 at 960 a quarter

// Piano 0-1920 with one note; the bass block from 0 into measure 2, its note on beat 2.
const char* kSong =
    "0, 0, Header, 1, 3, 960\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 0, Title_t, \"Piano\"\n2, 0, Note_on_c, 0, 60, 90\n2, 1920, Note_off_c, 0, 60, 0\n2, 1920, End_track\n"
    "3, 0, Start_track\n3, 0, Title_t, \"Bass\"\n3, 960, Note_on_c, 1, 36, 90\n3, 4800, Note_off_c, 1, 36, 0\n"
    "3, 4800, End_track\n"
    "0, 0, End_of_file\n";

class TrackRepeatTest : public zep::shell::test::ShellTest {
 protected:
  CBrevanoDoc* OpenSong() {
    const std::string mid = MakeMidi("repeat.mid", kSong);
    EXPECT_FALSE(mid.empty()) << "csvmidi is missing";
    CSongDocument* doc = nullptr;
    EXPECT_EQ(App().OpenSong(mid.c_str(), &doc), 0);
    m_frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
    return m_frame ? m_frame->GetSong() : nullptr;
  }
  // Runs Repeat with the range, count and link choice; the times shown when it opened.
  std::vector<int> Repeat(int from, int to, int insert, int count, bool link) {
    std::vector<int> shown;
    DialogScript<CTrackRepeatDlg>::Run(m_frame, kRepeat, [&](CTrackRepeatDlg& d) {
      for (int n = 0; n < 3; ++n) shown.push_back(d.m_timeFields->GetTicks(n));
      d.m_timeFields->SetTicks(0, from);
      d.m_timeFields->SetTicks(1, to);
      d.m_timeFields->SetTicks(2, insert);
      d.SetDlgItemInt(IDC_REPEAT_COUNT, static_cast<UINT>(count));
      d.CheckDlgButton(IDC_REPEAT_AS_LINK, link ? BST_CHECKED : BST_UNCHECKED);
      zep::shell::test::ClickButton(d, IDOK);
    });
    return shown;
  }
  CMainFrame* m_frame = nullptr;
};

// Three repeats of measures 1-2 at measure 3 start at measures 3, 5 and 7, each block keeping
// its offset from From and its length; the copies carry their notes; Undo takes all back.
TEST_F(TrackRepeatTest, RepeatsAtThreeFiveAndSevenWithTheirNotes) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  const std::string piano = Blocks(song, 1), bass = Blocks(song, 2);
  ASSERT_EQ(piano, "0-1920 ");
  ASSERT_EQ(bass, "0-4800 ");
  m_frame->SendMessage(WM_COMMAND, kAllBlocks, 0);
  const std::vector<int> shown = Repeat(0, 2 * kMeasure, 2 * kMeasure, 3, false);
  // From the selection: beat 1 of the first block's measure to the beat holding the last end.
  EXPECT_EQ(shown, (std::vector<int>{0, 4800, 4800}));
  EXPECT_EQ(Blocks(song, 1), "0-1920 7680-9600 15360-17280 23040-24960 ");
  EXPECT_EQ(Blocks(song, 2), "0-4800 7680-12480 15360-20160 23040-27840 ");
  std::vector<int> notes;
  for (const SongEventData& d : zep::shell::test::TrackNotes(song, zep::shell::test::TrackPositions(song).at(2)))
    notes.push_back(d.time);
  EXPECT_EQ(notes, (std::vector<int>{960, 8640, 16320, 24000}));
  EXPECT_EQ(song->GetFirstSelectedBlockPosition(), nullptr) << "the repeated blocks are deselected";
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Repeat");
  m_frame->SendMessage(WM_COMMAND, kUndo, 0);
  EXPECT_EQ(Blocks(song, 1), piano);
  EXPECT_EQ(Blocks(song, 2), bass);
}

// As link blocks the copies are links to the repeated blocks; with nothing selected every block
// in the range is repeated, and the dialog starts at the song position.
TEST_F(TrackRepeatTest, LinkCopiesAndTheUnselectedSong) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  const std::vector<int> shown = Repeat(0, 2 * kMeasure, 2 * kMeasure, 2, true);
  EXPECT_EQ(shown, (std::vector<int>{0, kMeasure, kMeasure}));
  EXPECT_EQ(Blocks(song, 1), "0-1920 L7680-9600 L15360-17280 ");
  EXPECT_EQ(Blocks(song, 2), "0-4800 L7680-12480 L15360-20160 ");
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

// Every copy carries the repeated block's colour; a link copy is named "*" and the name, and
// a repeated link block gives links to its own source, whichever way it is copied.
TEST_F(TrackRepeatTest, CopiesKeepTheColourAndLinksPointAtTheSource) {
  constexpr COLORREF kColour = RGB(10, 200, 30);
  struct Run {
    const char* what;
    bool link;
  } runs[] = {{"normal copies", false}, {"link copies", true}};
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  const POSITION bass = zep::shell::test::TrackPositions(song).at(2);
  const POSITION source = song->GetFirstBlockPosition(bass);
  {
    CSongEdit edit(song, 1, "fixture");
    BlockData bd;
    ASSERT_TRUE(song->GetBlockData(bass, source, &bd));
    bd.colour = kColour;
    bd.name = "Line";
    ASSERT_NE(song->SetBlockData(bass, source, &bd, TRUE), nullptr);
    // A link block to it in measure 2, which the range below also holds.
    BlockData link = bd;
    link.type = BLOCK_LINK;
    link.start = kMeasure + 960;
    link.end = link.start + 960;
    link.linkTrack = bass;
    link.linkBlock = source;
    link.name = "Echo";
    ASSERT_NE(song->InsertBlock(bass, &link, TRUE, 0, nullptr), nullptr);
  }
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    Repeat(0, 2 * kMeasure, 2 * kMeasure, 1, r.link);
    EXPECT_EQ(Blocks(song, 2), r.link ? "0-4800 L4800-5760 L7680-12480 L12480-13440 "
                                      : "0-4800 L4800-5760 7680-12480 L12480-13440 ");
    std::vector<std::string> names;
    for (POSITION p = song->GetFirstBlockPosition(bass); p;) {
      BlockData bd;
      ASSERT_TRUE(song->GetNextBlockData(bass, &p, &bd));
      names.push_back(bd.name);
      EXPECT_EQ(bd.colour, kColour) << bd.start;
      if (bd.type == BLOCK_LINK) {
        EXPECT_EQ(bd.linkBlock, source) << bd.start;
      }
    }
    EXPECT_EQ(names, r.link ? (std::vector<std::string>{"Line", "Echo", "*Line", "*Echo"})
                            : (std::vector<std::string>{"Line", "Echo", "Line", "Echo"}));
    m_frame->SendMessage(WM_COMMAND, kUndo, 0);
    EXPECT_EQ(Blocks(song, 2), "0-4800 L4800-5760 ");
  }
}

// A time range marked on the block area (from the ruler) is where the dialog starts, snapped to
// the area's grid and preferred to the selected blocks; the blocks it marked are repeated.
TEST_F(TrackRepeatTest, TheMarkedRangeIsWhereItStarts) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  auto* view = dynamic_cast<CTrkBlkView*>(m_frame->Splitter().GetPane(0, 1));
  ASSERT_TRUE(view && view->GetRoll());
  CTrkBlkRoll* roll = view->GetRoll();
  roll->m_grid = 0;  // whole notes
  const auto mark = [&](int tick, int phase) {
    view->SendMessage(WM_USER + 102, static_cast<WPARAM>(phase), MAKELPARAM(roll->ContentXOfTick(tick) - roll->m_originX, 0));
  };
  mark(4000, 0);
  mark(11000, 1);
  mark(11000, 2);
  ASSERT_NE(song->GetFirstSelectedBlockPosition(), nullptr) << "the range selects the bass block";
  const std::vector<int> shown = Repeat(kMeasure, 3 * kMeasure, 3 * kMeasure, 1, false);
  EXPECT_EQ(shown, (std::vector<int>{kMeasure, 3 * kMeasure, 3 * kMeasure}));
  EXPECT_EQ(Blocks(song, 2), "0-4800 7680-12480 ") << "the bass block, one copy at its offset from From";
  EXPECT_EQ(Blocks(song, 1), "0-1920 ") << "the piano block lies before the range";
}

// A range holding no block says so and leaves the dialog open; the song is unchanged.
TEST_F(TrackRepeatTest, ARangeWithoutBlocksIsSaid) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  const std::string piano = Blocks(song, 1);
  Repeat(5 * kMeasure, 6 * kMeasure, 6 * kMeasure, 1, false);
  ASSERT_EQ(MessageBoxes::Shown().size(), 1u);
  EXPECT_EQ(MessageBoxes::Shown()[0], "Unable to find a block in the specified range");
  EXPECT_EQ(Blocks(song, 1), piano);
  m_frame->SendMessage(WM_COMMAND, kAllBlocks, 0);
  Repeat(5 * kMeasure, 6 * kMeasure, 6 * kMeasure, 1, false);
  ASSERT_EQ(MessageBoxes::Shown().size(), 2u);
  EXPECT_EQ(MessageBoxes::Shown()[1], "Unable to find a selected block in the specified range");
}

}  // namespace
