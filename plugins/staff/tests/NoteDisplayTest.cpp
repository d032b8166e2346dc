// The stem direction and stave the staff pane writes into the selected notes' attachments on a
// real song, each change one undoable edit, fitted to the staves a staff has, and what the
// measure builder then shows.
#include <memory>
#include <string>
#include <vector>

#include "framework/doc/Lists.h"
#include "plugins/staff/notation/StaffLine.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"

namespace zep::staff::test {
namespace {

class NoteDisplay : public StaffPaneLayoutTest {
 protected:
  void SetUp() override {
    StaffPaneLayoutTest::SetUp();
    if (HasFatalFailure()) return;
    AddNotesTo(m_midi, m_block, {{0, 72, m_q}, {m_q, 74, m_q}});
    // The first note selected.
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    ASSERT_TRUE(m_staff->BeginEdit(u""));
    ASSERT_TRUE(m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF));
    ClearEventRecord(&e);
    m_staff->MarkEvent(m_midi, m_block, &event);
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  // Display bytes 0 and 2 of each note's attachment (0 without one).
  std::vector<std::vector<int>> Displays() {
    std::vector<std::vector<int>> out;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      ScoreAttachRecord a{};
      if (e.kind == MPEVENT_NOTE) {
        if (!m_staff->GetEventAttachment(&e, &a)) a = {};
        out.push_back({a.display[0], a.display[2], static_cast<int>(e.time)});
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    return out;
  }
};

TEST_F(NoteDisplay, TheSelectedNotesTakeTheStemAndTheStaveTheirStaffCanShow) {
  const int q = m_q;
  struct Step {
    const char* what;
    int byte, value;
    std::vector<std::vector<int>> after;
  };
  const Step steps[] = {
      {"stem down", 0, 2, {{2, 0, 0}, {0, 0, q}}},
      {"the second stave of a one-stave staff is its first", 2, 2, {{2, 1, 0}, {0, 0, q}}},
      {"the third likewise", 2, 3, {{2, 1, 0}, {0, 0, q}}},
      {"automatic again", 0, 0, {{0, 1, 0}, {0, 0, q}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_TRUE(m_layout->SetSelectedDisplay(s.byte, s.value));
    EXPECT_EQ(Displays(), s.after);
    std::string name;
    ASSERT_TRUE(m_doc->GetUndoName(&name));
    EXPECT_EQ(name, "Event change");
  }
  int staves = 0;
  EXPECT_TRUE(m_layout->HasDisplayableSelection(&staves));
  EXPECT_EQ(staves, 1);

  // A staff with a second stave: the note goes to it, and the builder puts it there.
  m_layout->m_rows[0].setting->m_byte1 = 1;
  EXPECT_TRUE(m_layout->HasDisplayableSelection(&staves));
  EXPECT_EQ(staves, 2);
  EXPECT_TRUE(m_layout->SetSelectedDisplay(2, 3));
  EXPECT_EQ(Displays()[0], (std::vector<int>{0, 2, 0})) << "the third stave of a two-stave staff is its second";
  CStaffLine line;
  StaffLineSpec spec;
  spec.doc = m_staff;
  spec.track = m_midi;
  spec.setting = m_layout->m_rows[0].setting.get();
  spec.tpq = q;
  ASSERT_TRUE(line.Build(spec, &m_layout->m_font));
  std::vector<int> staveOf;
  for (const CSymHead* h : line.m_bars[0].built->Work()) staveOf.push_back(h->m_stave);
  EXPECT_EQ(staveOf, (std::vector<int>{1, 0}));

  // Nothing selected: nothing to change, and nothing is offered.
  ASSERT_TRUE(m_staff->BeginEdit(u""));
  m_staff->ClearEventSelection();
  ASSERT_TRUE(m_staff->EndEdit(TRUE));
  EXPECT_FALSE(m_layout->SetSelectedDisplay(0, 1));
  EXPECT_FALSE(m_layout->HasDisplayableSelection(nullptr));
}

}  // namespace
}  // namespace zep::staff::test
