// Tablature in the staff pane on a real song: the string under the pointer, the note a fret of it
// plays, the fret menu, and a note moved to another fret as one undoable edit.
#include <algorithm>
#include <memory>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Menu.h"
#include "plugins/staff/tests/PaneGestures.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/TrackNotes.h"

namespace zep::staff::test {
namespace {

class Tablature : public StaffPaneLayoutTest {
 protected:
  void SetUp() override {
    StaffPaneLayoutTest::SetUp();
    if (HasFatalFailure()) return;
    Strings(6, 3);
  }
  // The current staff as tablature of `count` strings on channels 1.. and standard tuning, the
  // stave space `gap`.
  void Strings(int count, int gap) { MakeTablatureSetting(m_layout->m_rows[0].setting.get(), count, gap); }
  // A pane over the fixture's song that shows the current staff as the fixture's layout has it.
  std::unique_ptr<CStaffEditWnd> MakePane() {
    auto pane = std::make_unique<CStaffEditWnd>(m_staff);
    EXPECT_TRUE(pane->CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 1200, 500, nullptr, nullptr));
    pane->SetShownTracks({m_midi});
    pane->m_layout.m_curRow = 0;
    pane->m_layout.m_curBlock = m_block;
    pane->m_layout.m_rows[0].setting->CopyFrom(*m_layout->m_rows[0].setting);
    CDocAccess read(m_staff);
    pane->m_layout.RebuildTables();
    pane->m_layout.Rebuild(1200);
    return pane;
  }
  // Client y of tablature line `i` (0 the top string).
  int LineY(int i, int gap) const {
    const int ls = m_layout->LineSpace();
    return m_layout->StaffTop(0) - m_layout->m_scrollY + (4 + gap) * ls + i * ls;
  }
};

TEST_F(Tablature, TheStringUnderThePointerFollowsTheLinesAndTheStringCount) {
  const int ls = m_layout->LineSpace();
  m_layout->m_scrollY = 3 * ls;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m_layout->TabStringAtY(LineY(i, 3)), i) << "line " << i;
  EXPECT_EQ(m_layout->TabStringAtY(LineY(2, 3) + ls / 4 - 1), 2) << "a little below a line";
  EXPECT_EQ(m_layout->TabStringAtY(LineY(0, 3) - 3 * ls), 0) << "above the strings";
  EXPECT_EQ(m_layout->TabStringAtY(LineY(5, 3) + 4 * ls), 5) << "below the last";
  Strings(4, 2);
  EXPECT_EQ(m_layout->TabStringAtY(LineY(3, 2)), 3);
  EXPECT_EQ(m_layout->TabStringAtY(LineY(3, 2) + 2 * ls), 3) << "below the fourth of four strings";
  Strings(5, 2);
  EXPECT_EQ(m_layout->TabStringAtY(LineY(4, 2) + 3 * ls), 4);
}

TEST_F(Tablature, AFretOfAStringPlaysANoteOnItsChannel) {
  struct Case {
    const char* what;
    int string, fret;
    int channel, note;
  };
  const Case cases[] = {
      {"the third string open", 2, 0, 3, 55},
      {"its fifth fret", 2, 5, 3, 60},
      {"a string past the staff's strings is the first", 7, 2, 1, 66},
      {"the frets end at 24", 5, 30, 6, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int channel = -1, note = -1;
    ASSERT_TRUE(m_layout->TabNote(c.string, c.fret, &channel, &note));
    EXPECT_EQ(channel, c.channel);
    EXPECT_EQ(note, c.note);
  }
  // A high open string: fret 24 stays a note.
  m_layout->m_rows[0].setting->m_group2[0] = 120;
  int channel = 0, note = 0;
  ASSERT_TRUE(m_layout->TabNote(0, 24, &channel, &note));
  EXPECT_EQ(note, 127);
  m_layout->m_rows[0].setting->m_byte0 = 0;
  EXPECT_FALSE(m_layout->TabNote(0, 1, &channel, &note)) << "no tablature";
}

TEST_F(Tablature, ANoteMovesToTheChosenFretOfItsStringAsOneEdit) {
  AddNotesTo(m_midi, m_block, {{0, 60, m_q, 3}, {m_q, 70, m_q, 9}});
  std::vector<POSITION> events;
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
       ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
    events.push_back(event);
    ClearEventRecord(&e);
  }
  ClearEventRecord(&e);
  ASSERT_EQ(events.size(), 2u);
  int string = -1, fret = -1;
  ASSERT_TRUE(m_layout->TabFretOf(3, 60, &string, &fret));
  EXPECT_EQ(string, 2);
  EXPECT_EQ(fret, 5);
  ASSERT_TRUE(m_layout->TabFretOf(1, 100, &string, &fret));
  EXPECT_EQ(fret, 0) << "out of reach of the string: the menu offers fret 0";
  EXPECT_FALSE(m_layout->TabFretOf(9, 70, &string, &fret)) << "no string on that channel";

  ASSERT_TRUE(m_layout->SetFretOfNote(m_block, events[0], {}, 7));
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), (std::vector<std::pair<int, int>>{{0, 62}, {m_q, 70}}));
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Event change");
  EXPECT_FALSE(m_layout->SetFretOfNote(m_block, events[1], {}, 3)) << "its channel is no string's";
  EXPECT_FALSE(m_layout->SetFretOfNote(m_block, events[0], {}, 7)) << "already there";
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), (std::vector<std::pair<int, int>>{{0, 60}, {m_q, 70}}));
}

// A note of the score data on a tablature takes the fret chosen for it by request, named by the
// host note that sounds it or by itself: its item sounds the string's note at that fret on the
// string's channel, the host note with it, in one step "Event change" that one undo takes back.
// A cancelled menu and the fret it stands on ask nothing and make no step.
TEST_F(Tablature, ANoteOfTheScoreDataTakesTheChosenFretByRequest) {
  // Fret 5 of the third string (G 55, channel 3), handed to the score data.
  AddNotesTo(m_midi, m_block, {{m_q, 60, m_q, 3}});
  std::unique_ptr<CStaffEditWnd> made = MakePane();
  CStaffEditWnd& pane = *made;
  pane.m_layout.SelectNotes(2, m_q);
  ASSERT_TRUE(pane.m_layout.ChangeToScore({3, 2, 2}, 0));
  AfxPumpPending();
  // The note of the score data: its sounding pitch and channel, the key of the host note that
  // sounds it, and the ways to name it.
  struct Scored {
    int pitch = -1, channel = -1, key = -1;
    POSITION event = nullptr;
    CStaffLayout::ScoreNoteRef ref;
  };
  const auto scored = [&] {
    Scored found;
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi)) {
      SCOREITEMRECORD item{};
      if (n.scored && m_staff->GetScoreItem(n.art, 0, &item))
        found = {CStaffLayout::SoundingPitch(item), static_cast<int>(item.channel), n.key, n.event,
                 {m_midi, n.block, n.art, 0}};
    }
    return found;
  };
  const Scored kept = scored();
  ASSERT_EQ(std::make_tuple(kept.pitch, kept.channel, kept.key), std::make_tuple(60, 3, 60));
  struct Case {
    const char* what;
    bool byItself;
    UINT choice;
    bool changes;
    int pitch;
  };
  const Case cases[] = {
      {"named by its host note, fret 7", false, 24400 + 7, true, 62},
      {"named by itself, fret 2", true, 24400 + 2, true, 57},
      {"the fret it stands on", false, 24400 + 5, false, 60},
      {"the menu cancelled", true, 40001, false, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Scored now = scored();
    const int undo = m_doc->GetUndoIndex();
    CMenu::SetAutoChoice(c.choice);
    const BOOL changed = c.byItself ? pane.ChangeFretOfHitNote(m_block, nullptr, 10, 10, now.ref)
                                    : pane.ChangeFretOfHitNote(m_block, now.event, 10, 10);
    CMenu::SetAutoChoice(0);
    AfxPumpPending();
    EXPECT_EQ(changed != FALSE, c.changes);
    const Scored after = scored();
    EXPECT_EQ(std::make_tuple(after.pitch, after.channel, after.key), std::make_tuple(c.pitch, 3, c.pitch));
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + (c.changes ? 1 : 0));
    if (!c.changes) continue;
    std::string name;
    ASSERT_TRUE(m_doc->GetUndoName(&name));
    EXPECT_EQ(name, "Event change");
    ASSERT_TRUE(m_doc->Undo());
    AfxPumpPending();
    const Scored back = scored();
    EXPECT_EQ(std::make_tuple(back.pitch, back.channel, back.key), std::make_tuple(60, 3, 60)) << "one undo";
  }
}

TEST_F(Tablature, TheFretMenuAnswersTheFretChosen) {
  CStaffEditWnd pane(m_staff);
  int fret = 3;
  CMenu::SetAutoChoice(24400 + 12);
  EXPECT_TRUE(pane.ChooseFret(10, 10, &fret));
  EXPECT_EQ(fret, 12);
  CMenu::SetAutoChoice(40001);
  fret = 3;
  EXPECT_FALSE(pane.ChooseFret(10, 10, &fret)) << "another command is no fret";
  EXPECT_EQ(fret, 3);
  CMenu::SetAutoChoice(0);
}

// The pen's grace note on a tablature asks the fret: the string's note at that fret, on the
// string's channel, in the score data, sounding on after it is in; a cancelled menu enters nothing.
TEST_F(Tablature, AGraceNoteOnATablatureTakesTheChosenFretOfTheStringUnderThePen) {
  std::unique_ptr<CStaffEditWnd> made = MakePane();
  CStaffEditWnd& pane = *made;
  const int x = pane.m_layout.TimeToX(4 * m_q + 37) - pane.m_layout.m_scrollX;
  const int y = pane.m_layout.StaffTop(0) - pane.m_layout.m_scrollY + 7 * pane.m_layout.LineSpace() + pane.m_layout.LineSpace();
  auto graces = [&] {
    std::vector<std::pair<int, int>> found;  // pitch, channel
    CDocAccess read(m_staff);
    POSITION p = nullptr;
    if (!m_staff->GetScoreItemList(m_midi, &p)) return found;
    for (int guard = 0; p && guard < 100; ++guard) {
      int art = -1, items = 0;
      if (m_staff->FindScoreItem(m_midi, p, &art) && art >= 0 && m_staff->GetScoreItemCount(art, &items))
        for (int i = 0; i < items; ++i) {
          SCOREITEMRECORD r{};
          if (m_staff->GetScoreItem(art, i, &r) && r.objectClass == 2) found.push_back({r.pitch, static_cast<int>(r.channel)});
        }
      if (!m_staff->NextScoreItem(m_midi, &p)) break;
    }
    return found;
  };
  const int undo = m_doc->GetUndoIndex();
  CMenu::SetAutoChoice(40001);
  EXPECT_FALSE(pane.EnterGraceNote(2, CPoint(x, y))) << "the menu gave no fret";
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  CMenu::SetAutoChoice(24400 + 5);
  EXPECT_TRUE(pane.EnterGraceNote(2, CPoint(x, y)));
  CMenu::SetAutoChoice(0);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(graces(), (std::vector<std::pair<int, int>>{{59 + 5, 2}})) << "the second string (B) at fret 5, its channel";
  ASSERT_EQ(pane.m_previewNotes.size(), 1u) << "on a tablature the entered note sounds on until the preview timer";
  EXPECT_EQ(pane.m_previewNotes[0].bytes[0], 59 + 5);
  EXPECT_NE(pane.m_previewTimer, 0u);
  pane.DestroyWindow();
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// The pen on a tablature: its note's ghost follows the pointer on the string lines (the head's
// middle on the line under it), and the note goes in where the pen is let go: the fret chosen
// on the string there, at the grid time there.
TEST_F(Tablature, ThePensNoteFollowsThePointerAndGoesOnTheStringWhereItIsLetGo) {
  std::unique_ptr<CStaffEditWnd> pane = MakePane();
  CStaffLayout& l = pane->m_layout;
  const int ls = l.LineSpace();
  const int x = l.TimeToX(4 * m_q + m_q) - l.m_scrollX;
  const CRect everywhere(0, 0, 1200, 500);
  std::vector<int> middles;
  for (int string : {0, 2, 5}) {
    l.m_ghost = CStaffLayout::Ghost{};
    l.m_ghost.mode = 1;
    l.m_ghost.at = CPoint(x, LineY(string, 3));
    Canvas canvas(1200, 500);
    {
      CDocAccess read(m_staff);
      l.Paint(&canvas.dc, everywhere, 1200);
    }
    const CRect head = canvas.ColourBox(kMarkSelected, CRect(x - 3 * ls, 0, x + 1, 500));
    ASSERT_FALSE(head.IsRectEmpty()) << "string " << string;
    EXPECT_LE(head.right, x + 1) << "the head stands left of the pointer";
    middles.push_back((head.top + head.bottom) / 2 - LineY(string, 3));
  }
  l.m_ghost = CStaffLayout::Ghost{};
  EXPECT_EQ(middles[0], middles[1]) << "each string's ghost stands alike against its line";
  EXPECT_EQ(middles[0], middles[2]);
  EXPECT_LE(std::abs(middles[0]), ls / 2) << "on the line";

  // Pressed on the first string, let go on the third a little after beat 2 of measure 2.
  const int undo = m_doc->GetUndoIndex();
  CMenu::SetAutoChoice(24400 + 3);
  EXPECT_TRUE(PenFromTo(pane.get(), CPoint(x + 40, LineY(0, 3)), CPoint(x + 2, LineY(2, 3))));
  CMenu::SetAutoChoice(0);
  EXPECT_EQ(l.m_ghost.mode, 0);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  {
    CDocAccess read(m_staff);
    EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), (std::vector<std::pair<int, int>>{{4 * m_q + m_q, 55 + 3}}))
        << "the third string (G) at fret 3";
  }
  pane->DestroyWindow();
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// A note of a tablature moved up or down by lines goes to the string there at its fret, on that
// string's channel; with Alt held it keeps its pitch and changes only the string; half a line,
// no string there or a channel of no string leave it where it is.
TEST_F(Tablature, ANoteMovedAcrossTheLinesGoesToThatStringAtItsFret) {
  // Fret 5 of the third string (G 55) on its channel 3, and a note of channel 9, no string's.
  AddNotesTo(m_midi, m_block, {{0, 60, m_q, 3}, {m_q, 70, m_q, 9}});
  auto notes = [&] {
    CDocAccess read(m_staff);
    return BlockNoteChannels(m_staff, m_midi, m_block);
  };
  {
    CDocEdit edit(m_staff, "");
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION event, const tagMPEVENT&) {
      POSITION marked = event;
      m_staff->MarkEvent(m_midi, m_block, &marked);
    });
  }
  struct Case {
    const char* what;
    int steps;
    bool alt;
    std::pair<int, int> moved;  // the string's note: key, channel
  };
  const Case cases[] = {
      {"a line down: the fourth string (D 50) at fret 5", 2, false, {55, 4}},
      {"a line up: the second string (B 59) at fret 5", -2, false, {64, 2}},
      {"two lines down: the fifth string (A 45)", 4, false, {50, 5}},
      {"with Alt a line down: the pitch kept on the fourth string", 2, true, {60, 4}},
      {"half a line: the same string", 1, false, {60, 3}},
      {"past the first string: as it was", -6, false, {60, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    m_layout->MoveSelectedNotes(0, c.steps, c.alt);
    EXPECT_EQ(notes(), (std::vector<std::pair<int, int>>{c.moved, {70, 9}})) << "the note of no string stays";
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  }
}

}  // namespace
}  // namespace zep::staff::test
