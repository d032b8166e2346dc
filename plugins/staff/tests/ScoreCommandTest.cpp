// The staff pane's score commands on a real song with the real score data: when Change to Score
// acts, the selected host notes it hands over becoming notes of the score data in one undoable
// step, and Expand to MIDI making them the host's own notes again.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/ui/App.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"
#include "plugins/staff/window/TrackNotes.h"

namespace zep::staff::test {
namespace {

// Runs the score commands and checks the outcome from two sides: the score data's own list for the
// track, and the events of the current block with their attachments. A selection is made first,
// either by the layout's mode and time or by marking events one by one, since the commands take no
// notes as arguments. Reads sit in a CDocAccess scope and marking in a CDocEdit scope; those
// scopes are closed before a command that is expected to change the song. The block helpers work
// on m_block, so a test that points it elsewhere redirects them too.
class ScoreCommands : public StaffPaneLayoutTest {
 protected:
  // The score data's items of the track.
  int ScoreItems() {
    CDocAccess read(m_staff);
    int count = 0;
    POSITION p = nullptr;
    if (!m_staff->GetScoreItemList(m_midi, &p)) return 0;
    // The guard bounds the walk, so a list whose positions never run out ends the count instead of
    // hanging the test.
    for (int guard = 0; p && guard < 1000; ++guard) {
      // Starts at -1 so that a place without an entry is not counted; 0 is a valid entry.
      int entry = -1;
      if (m_staff->FindScoreItem(m_midi, p, &entry) && entry >= 0) ++count;
      if (!m_staff->NextScoreItem(m_midi, &p)) break;
    }
    return count;
  }
  // The block's notes: key and whether the score data holds it (its attachment names an item).
  std::vector<std::pair<int, bool>> NotesScored() {
    CDocAccess read(m_staff);
    std::vector<std::pair<int, bool>> notes;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      ScoreAttachRecord a{};
      // Index 0 names an item, so the zeroed record would read as scored if the attachment call
      // left it unfilled; -1 keeps such a note the host's.
      a.item = -1;
      if (e.kind == MPEVENT_NOTE) notes.push_back({e.bytes[0], e.attach && m_staff->GetEventAttachment(&e, &a) && a.item >= 0});
      // Cleared after the attachment has been read from the record, and before the next call fills
      // it again.
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    return notes;
  }
  // Selects the block's notes whose places (0, 1, ...) are in `which`.
  void SelectOnly(const std::vector<int>& which) {
    CDocEdit edit(m_staff, "");
    // Marks add to the selection, so it is emptied first; an empty `which` leaves nothing
    // selected.
    m_staff->ClearEventSelection();
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    int place = 0;
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      // The kind is tested first, so `place` advances for notes alone and other events use up no
      // number. With notes 60, 62, 64 and `which` {0, 2}, 60 and 64 are marked.
      if (e.kind == MPEVENT_NOTE && std::find(which.begin(), which.end(), place++) != which.end()) {
        // MarkEvent gets a copy, so the position the walk continues from stays untouched.
        POSITION marked = event;
        m_staff->MarkEvent(m_midi, m_block, &marked);
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  // As used here, mode 0 takes all notes whatever the time, and mode 1 takes those starting before
  // the time: with notes at 0, m_q and 2 * m_q, Select(1, 2 * m_q) leaves out the third.
  void Select(int mode, int time) {
    CDocAccess read(m_staff);
    m_layout->SelectNotes(mode, time);
  }
};

TEST_F(ScoreCommands, ChangeToScoreActsForItsPaletteGroupsWithConvertibleNotes) {
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 62, m_q}});
  struct Case {
    BYTE kind, subKind;
    int selected;  // 0 none, 1 the first, 2 both
    bool enabled;
  };
  // The number of notes matters as well as the group: 4/0 is enabled with two notes but not with
  // one, while 8/0 is content with one. 3/1 stays disabled with two notes although 3/2 accepts
  // them.
  const Case cases[] = {
      {3, 2, 2, true},  {3, 1, 2, false}, {3, 2, 0, false}, {4, 0, 2, true}, {4, 0, 1, false},
      {8, 0, 1, true},  {0, 0, 2, false}, {5, 0, 2, false}, {7, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.kind) << "/" << int(c.subKind) << " with " << c.selected);
    // The selection outlives a case, so the case without notes has to clear what the one before it
    // selected.
    if (c.selected == 0) {
      CDocEdit edit(m_staff, "");
      m_staff->ClearEventSelection();
    } else {
      Select(c.selected == 2 ? 0 : 1, m_q);
    }
    CDocAccess read(m_staff);
    // Checks the setup too: a wrong count here means that the selection, not the palette rule,
    // went wrong.
    EXPECT_EQ(m_layout->ConvertibleSelection(), c.selected);
    EXPECT_EQ(m_layout->CanChangeToScore({c.kind, c.subKind, 0}), c.enabled);
  }
}

TEST_F(ScoreCommands, ChangeToScoreAndExpandToMidiHandTheSelectedNotesOverAndBackInOneStepEach) {
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 62, m_q}, {2 * m_q, 64, m_q}});
  Select(1, 2 * m_q);  // the first two
  const int undo = m_doc->GetUndoIndex();
  const int before = ScoreItems();
  EXPECT_FALSE(m_layout->ChangeToScore({0, 0, 2}, 0)) << "no conversion without a note group";
  // A refused command must leave no empty step in the undo history.
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  ASSERT_TRUE(m_layout->ChangeToScore({3, 2, 2}, 0));
  EXPECT_GT(ScoreItems(), before) << "the score data made a note of them";
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Chnage to Music sing");
  {
    CDocAccess read(m_staff);
    EXPECT_EQ(m_layout->ConvertibleSelection(), 0) << "the notes handed over sound the score data's";
  }
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";

  // Expanded again: the score data's note goes and the notes are the host's own once more.
  {
    // Nothing is selected anew in between: expanding relies on the selection that Change to Score
    // left on the notes it handed over.
    CDocAccess read(m_staff);
    EXPECT_TRUE(m_layout->HasExpandableSelection());
  }
  ASSERT_TRUE(m_layout->ExpandSelectionToMidi());
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Expand to MIDI");
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 2);
  EXPECT_EQ(ScoreItems(), before);
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), (std::vector<std::pair<int, int>>{{0, 60}, {m_q, 62}, {2 * m_q, 64}}));
  // Selects all three, so the count covers the two notes that came back and the one that was never
  // handed over.
  Select(0, 0);
  CDocAccess read(m_staff);
  EXPECT_EQ(m_layout->ConvertibleSelection(), 3);
  EXPECT_FALSE(m_layout->HasExpandableSelection());
  EXPECT_FALSE(m_layout->ExpandSelectionToMidi()) << "nothing left to expand";
}

// A beam joins grace notes of one staff: one selected on each of two staves is no beam, a second
// one on the same staff makes one.
TEST_F(ScoreCommands, GraceBeamTakesTheGraceNotesOfOneStaff) {
  // One 480th of m_q, so 60 * u is an eighth of it. The division is integral: with m_q below 480
  // the unit would be 0 and the grace notes would all fall on the beat.
  const int u = m_q / 480;
  const POSITION other = AddBlock(m_midi2, 0, 8 * m_bar);
  ASSERT_NE(other, nullptr);
  STAFFINFORECORD info{};
  ASSERT_TRUE(m_staff->GetStaffInfo(m_midi2, &info));
  FreeStaffInfoNames(info);
  m_layout->SetShownTracks({m_midi, m_midi2});
  // A failed ASSERT in here leaves the lambda but not the test, which then goes on without the
  // grace note.
  const auto addGrace = [&](POSITION track, POSITION block, int before, BYTE pitch) {
    GRACEDATA grace{};
    grace.graceKind = 3;
    grace.time = m_q - before * u;
    grace.length = static_cast<DWORD>(30 * u);
    grace.pitch = pitch;
    grace.velocity = 80;
    ASSERT_TRUE(m_staff->BeginEdit(u"grace"));
    EXPECT_TRUE(m_staff->AddScoreGrace(track, block, grace));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
    AfxPumpPending();
  };
  // Marks ordinary notes as well as grace notes, so the beam check has to pick out the grace notes
  // itself. The notes are listed before any is marked, and each is marked in the block paired with
  // its track, so a track's notes must all lie in that block.
  const auto selectEverything = [&] {
    CDocEdit edit(m_staff, "");
    for (const auto& [track, block] : {std::pair{m_midi, m_block}, std::pair{m_midi2, other}}) {
      std::vector<TrackNote> notes;
      {
        CDocAccess read(m_staff);
        notes = NotesOf(m_staff, track);
      }
      for (const TrackNote& n : notes) {
        POSITION event = n.event;
        m_staff->MarkEvent(track, block, &event);
      }
    }
  };
  AddNotesTo(m_midi, m_block, {{m_q, 60, m_q}});
  AddNotesTo(m_midi2, other, {{m_q, 48, m_q}});
  addGrace(m_midi, m_block, 60, 62);
  addGrace(m_midi2, other, 60, 50);
  selectEverything();
  {
    CDocAccess read(m_staff);
    EXPECT_FALSE(m_layout->CanBeamGraceNotes()) << "one on each staff";
  }
  EXPECT_FALSE(m_layout->BeamGraceNotes());
  // Lands 30 units ahead of the first staff's other grace note; the second staff still has one, so
  // the pair on the first staff is what makes the beam possible.
  addGrace(m_midi, m_block, 90, 64);
  selectEverything();
  CDocAccess read(m_staff);
  EXPECT_TRUE(m_layout->CanBeamGraceNotes()) << "two on the first staff";
}

TEST_F(ScoreCommands, GraceBeamJoinsTheSelectedGraceNotesUnderOneBeam) {
  const int u = m_q / 480;
  AddNotesTo(m_midi, m_block, {{m_q, 60, m_q}});
  // Three grace notes before the beat; the last of a kind that is never beamed.
  const struct {
    int before;
    BYTE pitch, kind;
  } graces[] = {{90, 62, 3}, {60, 64, 3}, {30, 65, 1}};
  ASSERT_TRUE(m_staff->BeginEdit(u"grace"));
  for (const auto& g : graces) {
    GRACEDATA grace{};
    grace.graceKind = g.kind;
    grace.time = m_q - g.before * u;
    // As long as the distance to the next grace note: they start 90, 60 and 30 units early, and
    // the last one ends on the beat.
    grace.length = static_cast<DWORD>(30 * u);
    grace.pitch = g.pitch;
    grace.velocity = 80;
    EXPECT_TRUE(m_staff->AddScoreGrace(m_midi, m_block, grace));
  }
  ASSERT_TRUE(m_staff->EndEdit(TRUE));
  AfxPumpPending();
  // Pitch and beam line of each grace note the score data holds, by group.
  auto beams = [&] {
    CDocAccess read(m_staff);
    std::vector<std::vector<std::pair<int, int>>> groups;
    POSITION p = nullptr;
    if (!m_staff->GetScoreItemList(m_midi, &p)) return groups;
    for (int guard = 0; p && guard < 100; ++guard) {
      int art = -1, items = 0;
      if (m_staff->FindScoreItem(m_midi, p, &art) && art >= 0 && m_staff->GetScoreItemCount(art, &items)) {
        std::vector<std::pair<int, int>> group;
        for (int i = 0; i < items; ++i) {
          SCOREITEMRECORD item{};
          // Entries of other classes are passed over, and a group left empty by that is dropped,
          // so the group counts below are counts of grace note groups.
          if (m_staff->GetScoreItem(art, i, &item) && item.objectClass == 2) group.push_back({item.pitch, item.lines[4].code});
        }
        if (!group.empty()) groups.push_back(group);
      }
      if (!m_staff->NextScoreItem(m_midi, &p)) break;
    }
    // Sorting by first pitch makes the indexes below independent of the list's order: 62, 64, 65
    // when apart, then the group starting with 62 ahead of 65 once joined.
    std::sort(groups.begin(), groups.end());
    return groups;
  };
  const auto unbeamed = beams();
  ASSERT_EQ(unbeamed.size(), 3u) << "a group each";
  // The first grace note alone is no beam.
  Select(1, m_q - 75 * u);
  {
    CDocAccess read(m_staff);
    EXPECT_FALSE(m_layout->CanBeamGraceNotes());
  }
  EXPECT_FALSE(m_layout->BeamGraceNotes());
  // This takes in the ordinary note and the grace note of kind 1 too; the command must join the
  // other two and pass over these.
  Select(0, 0);
  {
    CDocAccess read(m_staff);
    EXPECT_TRUE(m_layout->CanBeamGraceNotes());
  }
  const int undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(m_layout->BeamGraceNotes());
  AfxPumpPending();
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Insert Event");
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  const auto beamed = beams();
  ASSERT_EQ(beamed.size(), 2u) << "the two beamable grace notes in one group";
  // Compared with the value read before the command, so the test assumes nothing about what an
  // unbeamed note holds there.
  EXPECT_EQ(beamed[1], (std::vector<std::pair<int, int>>{{65, unbeamed[2][0].second}})) << "the other one untouched";
  ASSERT_EQ(beamed[0].size(), 2u);
  for (const auto& [pitch, line] : beamed[0]) EXPECT_NE(line, 0) << pitch << " on the beam line";
  CDocAccess read(m_staff);
  EXPECT_EQ(m_layout->ConvertibleSelection(), 0) << "the selection is cleared";
}

// The score data follows the host's undo and redo in its notification pass, which the program's
// message loop runs.
TEST_F(ScoreCommands, ChangeToScoreTakesOnlyTheSelectedNotesAndUndoAndRedoTakeTheScoreNoteAlong) {
  const std::vector<std::pair<int, bool>> plain{{60, false}, {62, false}, {64, false}};
  struct Case {
    const char* what;
    BYTE kind, subKind;
    std::vector<int> selected;
    std::vector<std::pair<int, bool>> scored;
  };
  const Case cases[] = {
      {"one note of the first two", 3, 2, {0, 1}, {{60, true}, {62, true}, {64, false}}},
      {"one note of the first and the last", 3, 2, {0, 2}, {{60, true}, {62, false}, {64, true}}},
      {"a group of the last two", 4, 0, {1, 2}, {{60, false}, {62, true}, {64, true}}},
  };
  // The cases take bars 8 to 12, 12 to 16 and 16 to 20, counted from 0. Each ends with its command
  // redone and its score note still there, so a shared block would carry that note into the next
  // case.
  int start = 8 * m_bar;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A block of its own for each case, after the last.
    m_block = AddBlock(m_midi, start, start + 4 * m_bar);
    start += 4 * m_bar;
    AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 62, m_q}, {2 * m_q, 64, m_q}});
    AfxPumpPending();
    // Taken afresh for each case, because the count covers the whole track and includes the score
    // notes earlier cases left behind.
    const int before = ScoreItems();
    SelectOnly(c.selected);
    ASSERT_TRUE(m_layout->ChangeToScore({c.kind, c.subKind, 2}, 0));
    AfxPumpPending();
    EXPECT_EQ(NotesScored(), c.scored) << "the unselected note stays the host's";
    // Two notes add a single entry, whether they became one note or a group, since the count goes
    // by places in the list and not by the notes in them.
    EXPECT_EQ(ScoreItems(), before + 1);
    ASSERT_TRUE(m_doc->Undo());
    AfxPumpPending();
    EXPECT_EQ(NotesScored(), plain);
    EXPECT_EQ(ScoreItems(), before) << "the undone step's score note is gone";
    ASSERT_TRUE(m_doc->Redo());
    AfxPumpPending();
    EXPECT_EQ(NotesScored(), c.scored);
    EXPECT_EQ(ScoreItems(), before + 1) << "and back with the redone step";
  }
}

}  // namespace
}  // namespace zep::staff::test
