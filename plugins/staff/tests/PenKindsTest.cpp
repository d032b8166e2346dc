// The pen's other entries on a real song with the score data: conductor marks (repeat signs,
// endings and their kin) written into the conductor track with the counts their dialogs ask
// for, the time shift that moves everything of the staff from a point on by a note length, and
// grace notes of the score data.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/shell/tests/DialogScript.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/staff/dialogs/RepeatDlgs.h"
#include "plugins/staff/plugin/StaffInput.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"

namespace zep::staff::test {
namespace {

struct Scripted {
  shell::test::DialogScript<CDialog> dialogs;
  Scripted() { AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs); }
  ~Scripted() { AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs); }
  void operator=(std::function<void(CDialog&)> script) { dialogs.script = std::move(script); }
};

TEST(NoteLengths, TheTableGivesEachEntryByItsRowAndColumn) {
  const struct {
    int index, ticks;
  } cases[] = {
      {0, 1920},   {2, 480},   {6, 30},    // plain: whole, quarter, sixty-fourth
      {7, 2880},   {9, 720},               // dotted whole, dotted quarter
      {14, 1280},  {16, 320},              // triplets: (480 / 3) x 8, then halves
      {21, 1920},  {27, 30},               // quadruplets: (120 x 64) / 4 .. (120 x 1) / 4
      {35, 1280},  {41, 20},               // sextuplets
      {49, 1920},  {104, 16},              // 8-tuplets from (240 x 64) / 8; 15-tuplets down to 240 / 15
      {105, 0},    {-1, 0},                // outside the table
  };
  for (const auto& c : cases) EXPECT_EQ(NoteLengthOfIndex(c.index, 480), c.ticks) << "entry " << c.index;
  EXPECT_EQ(NoteLengthOfIndex(14, 96), 256) << "(96 / 3) x 8";
}

class PenKinds : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    ClearConductor();
    m_bar = 4 * m_q;
    m_block = AddBlock(m_midi, 0, 8 * m_bar);
    AddNotesTo(m_midi, m_block, {{0, 67, m_q}, {m_bar, 67, m_q}, {2 * m_bar, 71, m_q}, {3 * m_bar + m_q, 72, m_q}});
    m_pane = std::make_unique<CStaffEditWnd>(m_staff);
    ASSERT_TRUE(m_pane->CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 1200, 500, nullptr, nullptr));
    m_pane->SetShownTracks({m_midi});
    m_pane->m_layout.m_curRow = 0;
    m_pane->m_layout.m_curBlock = m_block;
    CDocAccess read(m_staff);
    m_pane->m_layout.RebuildTables();
    m_pane->m_layout.Rebuild(1200);
  }
  void TearDown() override {
    if (m_pane && m_pane->GetSafeHwnd()) m_pane->DestroyWindow();
    m_pane.reset();
    ConnectedStaffTest::TearDown();
  }
  int X(int time) { return m_pane->m_layout.TimeToX(time) - m_pane->m_layout.m_scrollX; }
  // The conductor marks of the conductor track's first block: time and the bytes after the tag.
  struct Mark {
    int time, detail, note, value1, value2;
    bool operator==(const Mark&) const = default;
  };
  std::vector<Mark> ConductorMarks() {
    std::vector<Mark> marks;
    CDocAccess read(m_staff);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_conductor, m_conductorBlock, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_conductor, m_conductorBlock, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_META && e.length == 8 && e.data && e.data[0] == 0x7F && e.data[1] == SEQSPEC_MAKER_ID &&
          e.data[2] == 0 && e.data[3] == 2)
        marks.push_back({static_cast<int>(e.time), e.data[4], e.data[5], e.data[6], e.data[7]});
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    return marks;
  }
  std::string UndoName() {
    std::string name;
    EXPECT_TRUE(m_doc->GetUndoName(&name));
    return name;
  }

  int m_bar = 1920;
  POSITION m_block = nullptr;
  std::unique_ptr<CStaffEditWnd> m_pane;
};

// Repeat signs, endings and measure repeats land on the first tick of the clicked measure with
// the count or passes asked for; the others at the clicked time; a cancelled dialog or an ending
// without a pass enters nothing.
TEST_F(PenKinds, AConductorMarkTakesItsMeasureOrTimeAndTheCountsItsDialogAsks) {
  const int q = m_q, bar = m_bar;
  const int y = m_pane->m_layout.StaffTop(0);
  Scripted scripted;
  struct Case {
    const char* what;
    int detail, time;
    std::function<void(CDialog&)> dialog;  // null: none is shown
    bool entered;
    int at, value1, value2;
  };
  auto count = [](const char* typed, UINT label) {
    return [typed, label](CDialog& d) {
      CString text, expected;
      d.GetDlgItemText(IDC_REPEAT_LABEL, text);
      expected.LoadString(label);
      EXPECT_EQ(std::string(text), std::string(expected));
      d.SetDlgItemText(IDC_REPEAT_NUMBER, typed);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
  };
  auto ending = [](BYTE passes, const char* typed) {
    return [passes, typed](CDialog& d) {
      for (int bit = 0; bit < 7; ++bit)
        d.CheckDlgButton(static_cast<int>(bit < 6 ? IDC_ENDING_FIRST + bit : 1087), (passes >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
      if (typed) d.SetDlgItemText(IDC_REPEAT_NUMBER, typed);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
  };
  auto cancel = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); };
  const Case cases[] = {
      {"a segno-like sign at the clicked beat", 3, bar + 2 * q, nullptr, true, bar + 2 * q, 0, 0},
      {"a start repeat at its measure's start", 1, 2 * bar + 2 * q, nullptr, true, 2 * bar, 0, 0},
      {"an end repeat played three times", 0, 3 * bar + q, count("3", IDS_REPEAT_NUMBER), true, 3 * bar, 1, 0},
      {"a repeat count below two is two", 2, 4 * bar + 3 * q, count("1", IDS_REPEAT_NUMBER), true, 4 * bar, 0, 0},
      {"a measure repeat of two measures", 12, 5 * bar + q, count("2", IDS_REPEAT_MEASURE), true, 5 * bar, 1, 0},
      {"an ending for passes 1 and 2 over two measures", 16, 6 * bar + q, ending(0x03, "2"), true, 6 * bar, 3, 2},
      {"an ending for pass 7 alone", 15, 7 * bar, ending(0x40, nullptr), true, 7 * bar, 0x40, 0},
      {"an ending without a pass", 15, 7 * bar + q, ending(0, nullptr), false, 0, 0, 0},
      {"a cancelled repeat count", 0, 2 * bar, cancel, false, 0, 0, 0},
  };
  std::vector<Mark> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int shown = 0;
    scripted = [&](CDialog& d) {
      ++shown;
      if (c.dialog) c.dialog(d);
    };
    const int undo = m_doc->GetUndoIndex();
    EXPECT_EQ(m_pane->EnterConductorMark(c.detail, CPoint(X(c.time), y)), c.entered ? TRUE : FALSE);
    EXPECT_EQ(shown, c.dialog ? 1 : 0);
    if (c.entered) {
      EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
      EXPECT_EQ(UndoName(), "Insert Event");
      int note = 0;
      {
        CDocAccess read(m_staff);
        note = m_pane->m_layout.PitchAtPoint(X(c.time), y);
      }
      expected.push_back({c.at, c.detail, note, c.value1, c.value2});
    } else {
      EXPECT_EQ(m_doc->GetUndoIndex(), undo) << "nothing entered";
    }
    std::vector<Mark> marks = ConductorMarks();
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.time < b.time; });
    std::vector<Mark> want = expected;
    std::sort(want.begin(), want.end(), [](const Mark& a, const Mark& b) { return a.time < b.time; });
    EXPECT_EQ(marks, want);
  }
}

// The time shift moves the staff's notes from the grid time under the point on later by the
// table's length, in one step "Event change"; an entry outside the table moves nothing.
TEST_F(PenKinds, TheTimeShiftMovesEverythingFromThePointOnByTheNoteLength) {
  const int q = m_q, bar = m_bar;
  auto times = [&] {
    std::vector<int> t;
    CDocAccess read(m_staff);
    for (const auto& [time, key] : BlockNotes(m_staff, m_midi, m_block, 0)) t.push_back(time);
    return t;
  };
  int undo = m_doc->GetUndoIndex();
  EXPECT_TRUE(m_pane->ShiftFromPoint(2, X(2 * bar)));
  EXPECT_EQ(times(), (std::vector<int>{0, bar, 2 * bar + q, 3 * bar + 2 * q})) << "a quarter later from measure 3";
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Event change");
  EXPECT_TRUE(m_pane->ShiftFromPoint(9, X(bar)));
  EXPECT_EQ(times(), (std::vector<int>{0, bar + 3 * q / 2, 2 * bar + q + 3 * q / 2, 3 * bar + 2 * q + 3 * q / 2}))
      << "a dotted quarter later from measure 2";
  undo = m_doc->GetUndoIndex();
  m_pane->ShiftFromPoint(105, X(0));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo) << "no such length: nothing moves";
  EXPECT_EQ(times()[0], 0);
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(times(), (std::vector<int>{0, bar, 2 * bar + q, 3 * bar + 2 * q})) << "undone one shift";
}

// A grace note goes into the score data where it is put (off the grid), its length by its
// detail; one step "Insert Event", undone with its song note; refused before the block and on a
// link block.
TEST_F(PenKinds, AGraceNoteGoesInAtThePointWithItsDetailsLength) {
  const int q = m_q, bar = m_bar;
  const int top = m_pane->m_layout.StaffTop(0), space = m_pane->m_layout.LineSpace();
  struct Grace {
    int kind, time, length, pitch;
    bool operator==(const Grace&) const = default;
  };
  auto graces = [&] {
    std::vector<Grace> found;
    CDocAccess read(m_staff);
    POSITION p = nullptr;
    if (!m_staff->GetScoreItemList(m_midi, &p)) return found;
    for (int guard = 0; p && guard < 100; ++guard) {
      int art = -1, items = 0, groupTime = 0;
      if (m_staff->FindScoreItem(m_midi, p, &art) && art >= 0 && m_staff->GetScoreItemCount(art, &items) &&
          m_staff->GetScoreBlockTime(art, &groupTime))
        for (int i = 0; i < items; ++i) {
          SCOREITEMRECORD item{};
          if (m_staff->GetScoreItem(art, i, &item) && item.objectClass == 2)
            found.push_back({item.graceKind, groupTime + item.timeOffset, static_cast<int>(item.length), item.pitch});
        }
      if (!m_staff->NextScoreItem(m_midi, &p)) break;
    }
    return found;
  };
  const struct {
    int detail, time, length;
  } cases[] = {{1, bar + q - 37, q}, {2, 2 * bar + 37, q / 2}, {3, 3 * bar + q + 53, q / 2}, {9, 4 * bar + 2 * q + 11, q / 4}};
  std::vector<Grace> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    const int undo = m_doc->GetUndoIndex();
    const CPoint at(X(c.time), top + space);
    int pitch = 0, time = 0;
    {
      CDocAccess read(m_staff);
      pitch = m_pane->m_layout.PenPitchAtPoint(at.x, at.y, 3);
      time = m_pane->m_layout.XToTime(at.x + m_pane->m_layout.m_scrollX);
    }
    EXPECT_TRUE(m_pane->EnterGraceNote(c.detail, at));
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(UndoName(), "Insert Event");
    expected.push_back({c.detail, time, c.length, pitch});
    EXPECT_NE(time % (q / 4), 0) << "the case is off the grid" ;
    EXPECT_EQ(graces(), expected);
  }
  ASSERT_TRUE(m_doc->Undo());
  for (int i = 0; i < 5; ++i) AfxProcessEvents(10), AfxPumpPending();
  expected.pop_back();
  EXPECT_EQ(graces(), expected) << "undone: the last goes";

  const int undo = m_doc->GetUndoIndex();
  EXPECT_EQ(m_pane->m_layout.InsertGraceNote(1, -1, 60, 100, 100), IDS_OUT_OF_BLOCK);
  ASSERT_NE(AddLink(m_midi, m_block, 8 * bar, 16 * bar), nullptr);
  EXPECT_EQ(m_pane->m_layout.InsertGraceNote(1, 9 * bar, 60, 100, 100), IDS_EDIT_LINK_BLOCK);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "only the link block's step";
}

// The pen's note, a new tuplet, a paste (or drop) of copied notes and Insert Same Note write
// nothing outside the blocks or into a link block, each refused with its reason and no undo step.
TEST_F(PenKinds, NotesGoNeitherOutsideTheBlocksNorIntoALinkBlock) {
  const int q = m_q, bar = m_bar;
  CStaffLayout& l = m_pane->m_layout;
  const POSITION link = AddLink(m_midi, m_block, 8 * bar, 16 * bar);
  ASSERT_NE(link, nullptr);
  IStorage* copied = nullptr;
  {
    CDocAccess read(m_staff);
    l.SelectNotes(0, 0);
    copied = l.CopySelection();
  }
  ASSERT_NE(copied, nullptr);
  l.DeselectScoreNotes();
  m_staff->ClearEventSelection();
  const auto notes = [&] { return BlockNotes(m_staff, m_midi, m_block, 0); };
  const auto before = notes();
  struct Case {
    const char* what;
    std::function<UINT()> enter;
    UINT refusal;
  };
  const Case cases[] = {
      {"a note before the song", [&] { return l.InsertNote(-q, 60, q, 100); }, IDS_OUT_OF_BLOCK},
      {"a note past the blocks", [&] { return l.InsertNote(17 * bar, 60, q, 100); }, IDS_OUT_OF_BLOCK},
      {"a note on the link block", [&] { return l.InsertNote(9 * bar, 60, q, 100); }, IDS_EDIT_LINK_BLOCK},
      {"a tuplet before the song", [&] { return l.InsertTuplet(60, 0, -q, 1, q / 3, 0, 100); }, IDS_OUT_OF_BLOCK},
      {"a tuplet on the link block", [&] { return l.InsertTuplet(60, 0, 9 * bar, 1, q / 3, 0, 100); },
       IDS_EDIT_LINK_BLOCK},
      {"a paste past the blocks", [&] { return l.PasteStorage(copied, 17 * bar); }, IDS_OUT_OF_BLOCK},
      {"a paste on the link block", [&] { return l.PasteStorage(copied, 9 * bar); }, IDS_EDIT_LINK_BLOCK},
      {"the same note with the link block current",
       [&] {
         l.m_curBlock = link;
         const UINT r = l.InsertSameNote(10 * bar, q, 100, nullptr);
         l.m_curBlock = m_block;
         return r;
       },
       IDS_EDIT_LINK_BLOCK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    EXPECT_EQ(c.enter(), c.refusal);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo) << "no step";
    EXPECT_EQ(notes(), before);
  }
  // The same note and paste where the block is plain go in.
  EXPECT_EQ(l.InsertNote(5 * bar, 60, q, 100), 0u);
  EXPECT_EQ(l.PasteStorage(copied, 6 * bar), 0u);
  copied->Release();
  EXPECT_EQ(notes().size(), 2 * before.size() + 1);
}

}  // namespace
}  // namespace zep::staff::test
