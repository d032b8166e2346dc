// The staff window following the song while it shows two tracks: tracks and blocks deleted,
// inserted, moved and renamed, a channel changed; the staves, the page's track and block boxes
// and every handle the window keeps checked after each change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "plugins/staff/tests/StaffPageHosted.h"

namespace zep::staff::test {
namespace {

// Opens the staff window on two tracks, changes the song under it and compares what the window
// then holds with what the document says. A SongChangeCase gets the fixture, makes its change
// through Step and returns the ChangeOutcome it expects; the parameterised test then reads the
// window once through Boxes and checks staves, boxes and held handles against it. Step closes the
// undo step before it delivers the notifications and lets the window settle, and reading earlier
// would show the old state. A second test drives the block selection directly, with and without
// Link mode.
class StaffSongChanges;
// What a change leaves: the staves' tracks in order, the current one, handles that must be gone.
struct ChangeOutcome {
  std::vector<POSITION> rows;
  // An index into rows, not a track number; it has no meaning when rows is empty, and the test
  // does not read it then.
  size_t current = 0;
  // These handles belong to deleted objects and are just compared by value, never used to reach
  // the song.
  std::vector<POSITION> gone;
  int channelBox = -1;  // 1 the channel box takes a choice, 0 not, -1 not checked
};
// The text also becomes the test's name, so two cases must still differ once their spaces and
// punctuation have turned into underscores.
struct SongChangeCase {
  const char* what;
  std::function<ChangeOutcome(StaffSongChanges&)> change;
};

// GoogleTest finds this by its name and prints the case's text in messages; otherwise it would
// dump the bytes of the struct.
void PrintTo(const SongChangeCase& c, std::ostream* out) { *out << c.what; }

class StaffSongChanges : public StaffPageHosted, public ::testing::WithParamInterface<SongChangeCase> {
 public:
  // The changes, each made on a song of its own.
  static std::vector<SongChangeCase> Cases();

 protected:
  void SetUp() override {
    StaffPageHosted::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before the module handle is used.
    if (HasFatalFailure()) return;
    // The function is looked up by symbol in the loaded staff module, so the test sees the state
    // of the window's own copy of the code.
    m_boxesFn = reinterpret_cast<StaffBoxesFn>(dlsym(m_staff, kStaffBoxesSymbol));
    ASSERT_NE(m_boxesFn, nullptr);
  }
  StaffBoxes Boxes(HWND frame) {
    // The record starts zeroed, so a failed call leaves counts of 0 and the loops over it do
    // nothing. The check is an EXPECT because a fatal assertion cannot be used in a function that
    // returns a value.
    StaffBoxes b{};
    EXPECT_TRUE(m_boxesFn(frame, &b));
    return b;
  }
  // The number a track goes by: its place in the song, the conductor track 0.
  int TrackNumber(POSITION track) {
    int n = 0;
    for (POSITION t = m_doc->Tracks().GetHeadPosition(); t; ++n) {
      if (t == track) return n;
      // GetNext moves t on, so the comparison has to come first. A handle that is not in the song
      // ends the loop and gives -1.
      SongList<CTrack>::GetNext(t);
    }
    return -1;
  }
  std::string TrackText(POSITION track) {
    TrackData d;
    m_doc->GetTrackData(track, &d);
    // A track without a name is shown by its number: with the conductor at 0, the track right
    // after it reads "Track 1". Moving or inserting tracks therefore changes this text.
    return d.name.empty() ? "Track " + std::to_string(TrackNumber(track)) : d.name;
  }
  std::vector<std::pair<POSITION, std::string>> BlocksOf(POSITION track) {
    std::vector<std::pair<POSITION, std::string>> blocks;
    for (POSITION b = m_doc->GetFirstBlockPosition(track); b;) {
      // GetNextBlockData reads the block and moves b on in the same call, so the block's own
      // handle is saved beforehand.
      const POSITION here = b;
      BlockData bd;
      if (!m_doc->GetNextBlockData(track, &b, &bd)) break;
      blocks.emplace_back(here, bd.name);
    }
    return blocks;
  }
  // One undoable step of the song, its notifications handed on and the staff window's pass run.
  void Step(const std::function<void()>& change) {
    // A failed assertion leaves Step but not the case that called it, which still returns its
    // outcome; the test is marked as failed all the same.
    ASSERT_TRUE(m_doc->BeginUndo("change"));
    change();
    m_doc->EndUndo(TRUE);
    Deliver();
    Settle();
  }
  POSITION InsertTrackWithBlock(const char* name) {
    TrackData d;
    InitTrackData(&d);
    d.type = TRACK_MIDI;
    d.name = name;
    d.number = 1;
    const POSITION track = m_doc->InsertTrack(&d, TRUE, 0);
    BlockData bd;
    InitBlockData(&bd);
    bd.end = kBlockEnd;
    m_doc->InsertBlock(track, &bd, TRUE, 0, nullptr);
    return track;
  }
  void SetTrackName(POSITION track, const std::string& name) {
    TrackData d;
    // The whole record is written back, so it is read first to keep the fields that are not being
    // changed.
    m_doc->GetTrackData(track, &d);
    d.name = name;
    m_doc->SetTrackData(track, &d, FALSE);
  }
  void SetChannel(POSITION track, DWORD channel) {
    TrackData d;
    m_doc->GetTrackData(track, &d);
    // Channels count from 0, so 3 stands for channel 4; all bits set means every channel.
    d.channel = channel;
    m_doc->SetTrackData(track, &d, FALSE);
  }
  POSITION InsertBlock(POSITION track, int start) {
    BlockData bd;
    InitBlockData(&bd);
    bd.start = start;
    bd.end = start + kBlockEnd;
    return m_doc->InsertBlock(track, &bd, TRUE, 0, nullptr);
  }
  void RenameBlock(POSITION track, POSITION block, const char* name) {
    BlockData bd;
    m_doc->GetBlockData(track, block, &bd);
    bd.name = name;
    m_doc->SetBlockData(track, block, &bd, FALSE);
  }

  StaffBoxesFn m_boxesFn = nullptr;
};

// Being a member gives the lambdas in here access to the fixture's protected helpers and song
// handles. They run later, one per test, each with the fixture of that test.
std::vector<SongChangeCase> StaffSongChanges::Cases() {
  return {
      {"the current track deleted",
       [](StaffSongChanges& f) {
         f.Step([&] { f.m_doc->DeleteTrack(f.m_tracks[0]); });
         // Deleting a track takes its block along, so both handles must have left the window. The
         // remaining staff moves up to row 0 and becomes the current one.
         return ChangeOutcome{{f.m_tracks[1]}, 0, {f.m_tracks[0], f.m_blocks[0]}};
       }},
      {"the other track deleted",
       [](StaffSongChanges& f) {
         f.Step([&] { f.m_doc->DeleteTrack(f.m_tracks[1]); });
         return ChangeOutcome{{f.m_tracks[0]}, 0, {f.m_tracks[1], f.m_blocks[1]}};
       }},
      {"a track inserted before both",
       [](StaffSongChanges& f) {
         f.Step([&] { f.InsertTrackWithBlock("new"); });
         // The new track gets no staff although it has a block. The two old tracks keep their
         // rows, while their numbers in the song go up by one.
         return ChangeOutcome{{f.m_tracks[0], f.m_tracks[1]}, 0, {}};
       }},
      {"the second track moved before the first",
       [](StaffSongChanges& f) {
         f.Step([&] { f.m_doc->MoveTrack(f.m_tracks[1], f.m_doc->Tracks().GetHeadPosition()); });
         // Row 0 stays the chosen one, so the moved track is now the current track and the block
         // box has to list its blocks.
         return ChangeOutcome{{f.m_tracks[1], f.m_tracks[0]}, 0, {}};
       }},
      {"the current track renamed",
       [](StaffSongChanges& f) {
         f.Step([&] { f.SetTrackName(f.m_tracks[0], "Melody line"); });
         return ChangeOutcome{{f.m_tracks[0], f.m_tracks[1]}, 0, {}};
       }},
      {"the other track's name emptied",
       [](StaffSongChanges& f) {
         f.Step([&] { f.SetTrackName(f.m_tracks[1], ""); });
         // The staves stay as they were, but the track box must now show the numbered text that
         // TrackText builds for an empty name.
         return ChangeOutcome{{f.m_tracks[0], f.m_tracks[1]}, 0, {}};
       }},
      {"the current track's only block deleted",
       [](StaffSongChanges& f) {
         f.Step([&] { f.m_doc->DeleteBlock(f.m_tracks[0], f.m_blocks[0]); });
         // The track is still in the song but has no block left and so loses its staff. Its handle
         // is not listed as gone, because it is still valid.
         return ChangeOutcome{{f.m_tracks[1]}, 0, {f.m_blocks[0]}};
       }},
      {"the other track's only block deleted",
       [](StaffSongChanges& f) {
         f.Step([&] { f.m_doc->DeleteBlock(f.m_tracks[1], f.m_blocks[1]); });
         return ChangeOutcome{{f.m_tracks[0]}, 0, {f.m_blocks[1]}};
       }},
      {"both blocks deleted",
       [](StaffSongChanges& f) {
         f.Step([&] {
           f.m_doc->DeleteBlock(f.m_tracks[0], f.m_blocks[0]);
           f.m_doc->DeleteBlock(f.m_tracks[1], f.m_blocks[1]);
         });
         return ChangeOutcome{{}, 0, {f.m_blocks[0], f.m_blocks[1]}};
       }},
      {"a block inserted on the current track",
       [](StaffSongChanges& f) {
         f.Step([&] { f.InsertBlock(f.m_tracks[0], kBlockEnd); });
         // The staves do not change here; what is tested is that the block box now lists the new
         // block as well, compared in order with BlocksOf.
         return ChangeOutcome{{f.m_tracks[0], f.m_tracks[1]}, 0, {}};
       }},
      {"the current track's block moved to the other track",
       [](StaffSongChanges& f) {
         f.Step([&] { f.m_doc->MoveBlock(f.m_tracks[0], f.m_blocks[0], f.m_tracks[1], kBlockEnd); });
         // The block's old track is empty after the move and loses its staff. The other track now
         // has two blocks, and the block box must show both.
         return ChangeOutcome{{f.m_tracks[1]}, 0, {}};
       }},
      {"the current track's block moved later on its track",
       [](StaffSongChanges& f) {
         f.Step([&] { f.m_doc->MoveBlock(f.m_tracks[0], f.m_blocks[0], f.m_tracks[0], 3840); });
         return ChangeOutcome{{f.m_tracks[0], f.m_tracks[1]}, 0, {}};
       }},
      {"the current track's block renamed",
       [](StaffSongChanges& f) {
         f.Step([&] { f.RenameBlock(f.m_tracks[0], f.m_blocks[0], "Verse two"); });
         return ChangeOutcome{{f.m_tracks[0], f.m_tracks[1]}, 0, {}};
       }},
      {"the current track put on every channel",
       [](StaffSongChanges& f) {
         f.Step([&] { f.SetChannel(f.m_tracks[0], static_cast<DWORD>(-1)); });
         return ChangeOutcome{{f.m_tracks[0], f.m_tracks[1]}, 0, {}, 1};
       }},
      {"the current track put on channel 4",
       [](StaffSongChanges& f) {
         f.Step([&] { f.SetChannel(f.m_tracks[0], 3); });
         return ChangeOutcome{{f.m_tracks[0], f.m_tracks[1]}, 0, {}, 0};
       }},
  };
}

TEST_P(StaffSongChanges, TheStavesAndThePagesBoxesFollowTheSong) {
  const SongChangeCase& c = GetParam();
  {
    // The blocks are selected before the window opens because the window takes its tracks from the
    // selection at that moment.
    m_doc->SelectBlock(m_tracks[0], m_blocks[0]);
    m_doc->SelectBlock(m_tracks[1], m_blocks[1]);
    const HWND frame = OpenStaff();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Boxes(frame).rows, 2) << "the window shows the two tracks of the selected blocks";
    const ChangeOutcome want = c.change(*this);
    const StaffBoxes got = Boxes(frame);
    // Fatal on purpose: the loops below index want.rows by the window's own row count.
    ASSERT_EQ(got.rows, static_cast<int>(want.rows.size()));
    ASSERT_EQ(got.trackCount, got.rows) << "one track box entry per staff";
    for (int r = 0; r < got.rows; ++r) {
      EXPECT_EQ(got.rowTrack[r], want.rows[static_cast<size_t>(r)]) << "staff " << r;
      EXPECT_EQ(got.trackData[r], want.rows[static_cast<size_t>(r)]) << "track box entry " << r;
      EXPECT_EQ(got.trackText[r], TrackText(want.rows[static_cast<size_t>(r)])) << "track box entry " << r;
    }
    if (want.rows.empty()) {
      EXPECT_EQ(got.blockCount, 0);
    } else {
      EXPECT_EQ(got.trackSel, static_cast<int>(want.current));
      const POSITION current = want.rows[want.current];
      const auto blocks = BlocksOf(current);
      ASSERT_EQ(got.blockCount, static_cast<int>(blocks.size())) << "the current track's blocks";
      for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(got.blockTrack[i], current);
        EXPECT_EQ(got.blockBlock[i], blocks[i].first);
        EXPECT_EQ(got.blockText[i], blocks[i].second);
      }
      EXPECT_GE(got.blockSel, 0) << "a block of the current track is chosen";
    }
    if (want.channelBox >= 0) EXPECT_EQ(got.channelBoxEnabled, want.channelBox);
    for (int i = 0; i < got.heldCount; ++i)
      EXPECT_EQ(std::count(want.gone.begin(), want.gone.end(), got.held[i]), 0) << "a deleted object's handle is kept";
    CloseStaff();
  }
}

// In Link mode the staves are the tracks of the song's selected blocks: a block deselected
// takes its track's staff away, selected again brings it back, none selected shows nothing.
// Without Link mode the selection leaves the staves as they are.
TEST_F(StaffSongChanges, InLinkModeTheStavesAreTheSelectedBlocksTracks) {
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "Link mode" : "without Link mode");
    m_doc->SelectBlock(m_tracks[0], m_blocks[0]);
    m_doc->SelectBlock(m_tracks[1], m_blocks[1]);
    const HWND frame = OpenStaff();
    ASSERT_NE(frame, nullptr);
    // The command toggles the mode, so it is sent just when the window's present state differs
    // from the wanted one.
    if (link != (Facts(frame).link != 0)) Command(frame, ID_LINK);
    ASSERT_EQ(Facts(frame).link != 0, link);
    auto select = [&](size_t i, bool on) {
      const MPOBJECTID id{m_tracks[i], m_blocks[i], nullptr};
      // The top bit tells selecting from deselecting: it is set when on is true and clear
      // otherwise, and the remaining bits are the same in both calls.
      ASSERT_EQ(m_doc->Select(2, 0, (on ? 0x80000000u : 0u) | 0x7FFFFFFFu, &id), S_OK);
      Deliver();
      Settle();
    };
    auto rows = [&] {
      const StaffBoxes b = Boxes(frame);
      EXPECT_EQ(b.trackCount, b.rows);
      std::vector<POSITION> tracks;
      for (int r = 0; r < b.rows; ++r) tracks.push_back(static_cast<POSITION>(b.rowTrack[r]));
      return tracks;
    };
    const std::vector<POSITION> both{m_tracks[0], m_tracks[1]};
    ASSERT_EQ(rows(), both);
    select(1, false);
    EXPECT_EQ(rows(), link ? std::vector<POSITION>{m_tracks[0]} : both);
    select(1, true);
    EXPECT_EQ(rows(), both);
    select(0, false);
    select(1, false);
    EXPECT_EQ(rows(), link ? std::vector<POSITION>{} : both);
    // Starting from an empty selection, the second block alone brings back its own staff and not
    // the first one, so the staves depend on what is selected now and not on what was shown
    // before.
    select(1, true);
    EXPECT_EQ(rows(), link ? std::vector<POSITION>{m_tracks[1]} : both);
    if (link) Command(frame, ID_LINK);
    CloseStaff();
    // The next pass selects both blocks again and must not start with one left over from this
    // pass.
    m_doc->ClearBlockSelection();
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, StaffSongChanges, ::testing::ValuesIn(StaffSongChanges::Cases()), [](const auto& info) {
  std::string name = info.param.what;
  // GoogleTest allows letters, digits and underscores in a name, so "track's name" becomes
  // "track_s_name". The cast is needed because isalnum is undefined for negative char values.
  std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  return name;
});

}  // namespace
}  // namespace zep::staff::test
