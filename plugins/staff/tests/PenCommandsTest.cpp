// The pen's note commands, groupings, tuplets and percussion notes on a real song with the score
// data: each one undoable step "Insert Event" over the selected notes or at the point, the tuplet
// dialog's lengths and shown values, the spelling the note command hands over, and the notes the
// percussion groups and the percussion palette give.
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/plugins/RepeatCopyDlg.h"
#include "framework/tests/support/DropOnWindow.h"
#include "framework/ui/TimeEdit.h"
#include "framework/view/EventTransform.h"
#include "main/shell/tests/DialogScript.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Ole.h"
#include "plugins/staff/dialogs/SongInfoDlg.h"
#include "plugins/staff/tests/PaneGestures.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"

namespace zep::staff::test {
namespace {

std::vector<std::string> g_penBoxes;
int RecordPenBox(LPCTSTR text, LPCTSTR, UINT) {
  g_penBoxes.emplace_back(text);
  return IDOK;
}
std::string PenStringOf(UINT id) {
  CString s;
  s.LoadString(id);
  return std::string(s);
}

struct PenScripted {
  shell::test::DialogScript<CDialog> dialogs;
  PenScripted() { AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs); }
  ~PenScripted() { AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs); }
  void operator=(std::function<void(CDialog&)> script) { dialogs.script = std::move(script); }
};

// The tuplet dialog answered with a count of notes and a unit (0 whole .. 5 thirty-second).
std::function<void(CDialog&)> TupletAnswer(int notes, int unit) {
  return [notes, unit](CDialog& d) {
    static_cast<CComboBox*>(d.GetDlgItem(IDC_TUPLET_NOTES))->SetCurSel(notes - 3);
    static_cast<CComboBox*>(d.GetDlgItem(IDC_TUPLET_UNIT))->SetCurSel(unit);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
}

class PenCommands : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    ClearConductor();
    m_bar = 4 * m_q;
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
    m_block = AddBlock(m_midi, m_bar, 8 * m_bar);
    m_pane = std::make_unique<CStaffEditWnd>(m_staff);
    ASSERT_TRUE(m_pane->CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 1200, 500, nullptr, nullptr));
    m_pane->SetShownTracks({m_midi});
    m_pane->m_layout.m_curRow = 0;
    m_pane->m_layout.m_curBlock = m_block;
    Relaid();
    g_penBoxes.clear();
    AfxSetMessageBoxHook(RecordPenBox);
  }
  void TearDown() override {
    AfxSetMessageBoxHook(nullptr);
    if (m_pane && m_pane->GetSafeHwnd()) m_pane->DestroyWindow();
    m_pane.reset();
    ConnectedStaffTest::TearDown();
  }
  void Relaid() {
    AfxPumpPending();
    CDocAccess read(m_staff);
    m_pane->m_layout.RebuildTables();
    m_pane->m_layout.Rebuild(1200);
  }
  CStaffLayout& Layout() { return m_pane->m_layout; }
  int X(int time) { return Layout().TimeToX(time) - Layout().m_scrollX; }
  std::string UndoName() {
    std::string name;
    EXPECT_TRUE(m_doc->GetUndoName(&name));
    return name;
  }
  // The score data's notes of the track: song time, length, pitch and what the commands set.
  struct Item {
    int time, length, pitch;
    int accent = 0, staccato = 0, tuplet = 0, voice = 0;
    bool grace = false;
    LONG art = -1;
  };
  std::vector<Item> ScoreNotes() {
    std::vector<Item> found;
    CDocAccess read(m_staff);
    POSITION p = nullptr;
    if (!m_staff->GetScoreItemList(m_midi, &p)) return found;
    for (int guard = 0; p && guard < 100; ++guard) {
      int art = -1, items = 0, groupTime = 0;
      if (m_staff->FindScoreItem(m_midi, p, &art) && art >= 0 && m_staff->GetScoreItemCount(art, &items) &&
          m_staff->GetScoreBlockTime(art, &groupTime))
        for (int i = 0; i < items; ++i) {
          SCOREITEMRECORD r{};
          if (!m_staff->GetScoreItem(art, i, &r)) continue;
          found.push_back({groupTime + r.timeOffset, static_cast<int>(r.length), r.pitch, r.accent, r.staccato,
                           r.lines[3].code, r.voice, r.objectClass == 2, art});
        }
      if (!m_staff->NextScoreItem(m_midi, &p)) break;
    }
    std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) { return a.time < b.time || (a.time == b.time && a.pitch < b.pitch); });
    return found;
  }
  // Selects the block's notes of the keys given.
  void SelectKeys(std::initializer_list<int> keys) {
    CDocEdit edit(m_staff, "");
    m_staff->ClearEventSelection();
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_NOTE && std::find(keys.begin(), keys.end(), e.bytes[0]) != keys.end()) {
        POSITION marked = event;
        m_staff->MarkEvent(m_midi, m_block, &marked);
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
  }
  // Answers the Repeat dialog: From, Thru, the insert location, the times and "Insert as a Link
  // Block", then OK; any other dialog is cancelled.
  static void AnswerRepeat(CDialog& d, int from, int to, int insert, int times, bool asLink) {
    auto* dialog = dynamic_cast<CRepeatCopyDlg*>(&d);
    if (!dialog || !dialog->m_timeFields) {
      d.SendMessage(WM_COMMAND, IDCANCEL, 0);
      return;
    }
    dialog->m_timeFields->SetTicks(0, from);
    dialog->m_timeFields->SetTicks(1, to);
    dialog->m_timeFields->SetTicks(2, insert);
    d.SetDlgItemText(IDC_REPEAT_COUNT, std::to_string(times).c_str());
    if (asLink) d.CheckDlgButton(IDC_REPEAT_AS_LINK, BST_CHECKED);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  }
  using Group = PercussionGroup;
  void MakePercussionStaff(std::initializer_list<Group> groups, BYTE staves = 0) {
    CStaffSetting* s = m_pane->GetRowSetting(0);
    ASSERT_NE(s, nullptr);
    MakePercussionSetting(s, groups, staves);
  }

  // The track's score marks: kind, song time, note and length.
  struct Mark {
    int kind, time, note, length;
    bool operator==(const Mark&) const = default;
  };
  std::vector<Mark> ScoreMarks() {
    CDocAccess read(m_staff);
    std::vector<Mark> marks;
    ForEachScoreMark(m_staff, m_midi, [&](int, const SCOREMARKRECORD& r, int time) {
      marks.push_back({r.kind, time, r.value1, static_cast<int>(r.length)});
    });
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.time < b.time; });
    return marks;
  }
  // A brush drag with a palette setting: pressed at a point, passing the times given (there and
  // back), released.
  void Brush(const StaffNoteSetting& tool, CPoint press, std::initializer_list<int> times) {
    m_pane->BrushPress(press.x, press.y);
    m_pane->BrushBegin(tool);
    for (int t : times) m_pane->BrushPaint(X(t) + 1, press.y + 40);
    m_pane->BrushEnd();
  }

  int m_bar = 1920;
  POSITION m_block = nullptr;
  std::unique_ptr<CStaffEditWnd> m_pane;
};

// The dialog's count and unit give the notes' length (integer divisions of the quarter) and the
// value they show: one finer than the unit, finer again from four and from eight notes.
TEST_F(PenCommands, TheTupletDialogGivesTheNotesLengthAndShownValue) {
  const int q = m_q;
  PenScripted scripted;
  const struct {
    int notes, unit;
    int ticks, shown;
  } cases[] = {
      {3, 2, q / 3, 2 * 256 + 3},        // the triplet of quarters shows eighths
      {3, 0, 4 * q / 3, 0 * 256 + 1},    // of wholes: halves
      {5, 3, (q / 2) / 5, 3 * 256 + 5},  // five in an eighth: thirty-seconds
      {8, 1, 2 * q / 8, 1 * 256 + 4},    // eight in a half: sixteenths
      {7, 4, (q / 4) / 7, 4 * 256 + 6},  // never finer than a sixty-fourth
      {15, 5, q / (8 * 15), 5 * 256 + 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.notes << " notes, unit " << c.unit);
    scripted = TupletAnswer(c.notes, c.unit);
    int code = -1, ticks = -1, shown = -1;
    ASSERT_TRUE(m_pane->AskTuplet(&code, &ticks, &shown));
    EXPECT_EQ(code, c.notes - 2);
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(shown, c.shown);
  }
  scripted = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); };
  int code = -1, ticks = -1, shown = -1;
  EXPECT_FALSE(m_pane->AskTuplet(&code, &ticks, &shown));
}

// Repeat asks in the framework's repeat-copy dialog: it opens on the proposed range, with "Insert as
// a Link Block" shown and offered; a range that ends where it starts is refused with the dialog
// kept open, and OK copies the range's notes the times typed in.
TEST_F(PenCommands, RepeatAsksInTheRepeatCopyDialogAndCopiesTheRangeTheTimesTypedIn) {
  AddNotesTo(m_midi, m_block, {{m_bar, 60, m_q}});
  Relaid();
  const std::vector<std::pair<int, int>> before = BlockNotes(m_staff, m_midi, m_block, 0);
  ASSERT_EQ(before.size(), 1u);
  // The block's times count from its start at the second measure; the dialog's are the song's.
  const int inBlock = before[0].first, at = m_bar + inBlock;
  int proposedFrom = -1, proposedTo = -1;
  {
    CDocAccess read(m_staff);
    Layout().ProposedRepeatRange(&proposedFrom, &proposedTo);
  }
  PenScripted scripted;
  bool repeatCopy = false, linkShown = false, linkEnabled = true;
  int shown[3] = {-1, -1, -1};
  size_t boxesAtRefusal = 0;
  bool openAfterRefusal = false;
  scripted = [&](CDialog& d) {
    auto* dialog = dynamic_cast<CRepeatCopyDlg*>(&d);
    repeatCopy = dialog != nullptr;
    CWnd* link = d.GetDlgItem(IDC_REPEAT_AS_LINK);
    linkShown = link && link->IsWindowVisible();
    linkEnabled = link && link->IsWindowEnabled();
    if (!dialog || !dialog->m_timeFields) {
      d.SendMessage(WM_COMMAND, IDCANCEL, 0);
      return;
    }
    for (int i = 0; i < 3; ++i) shown[i] = dialog->m_timeFields->GetTicks(i);
    dialog->m_timeFields->SetTicks(0, at);
    dialog->m_timeFields->SetTicks(1, at);
    d.SendMessage(WM_COMMAND, IDOK, 0);
    boxesAtRefusal = g_penBoxes.size();
    openAfterRefusal = ::IsWindow(d.GetSafeHwnd()) && d.IsWindowVisible();
    dialog->m_timeFields->SetTicks(1, at + m_bar);
    dialog->m_timeFields->SetTicks(2, at + m_bar);
    d.SetDlgItemText(IDC_REPEAT_COUNT, "2");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  m_pane->OpenRepeatDialog();
  EXPECT_TRUE(repeatCopy);
  EXPECT_TRUE(linkShown);
  EXPECT_TRUE(linkEnabled);
  EXPECT_EQ(shown[0], proposedFrom);
  EXPECT_EQ(shown[1], proposedTo);
  EXPECT_EQ(shown[2], proposedTo) << "the copies go in at the range's end";
  ASSERT_EQ(boxesAtRefusal, 1u);
  EXPECT_EQ(g_penBoxes[0], PenStringOf(IDS_BAD_RANGE));
  EXPECT_TRUE(openAfterRefusal);
  std::vector<std::pair<int, int>> after = BlockNotes(m_staff, m_midi, m_block, 0);
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, (std::vector<std::pair<int, int>>{{inBlock, 60}, {inBlock + m_bar, 60}, {inBlock + 2 * m_bar, 60}}));
  EXPECT_EQ(UndoName(), "Repeat");
}

// Repeat with notes selected leaves their data on the clipboard, where Paste finds it; a range
// repeated without a selection leaves the clipboard alone.
TEST_F(PenCommands, RepeatOfASelectionLeavesItOnTheClipboard) {
  AddNotesTo(m_midi, m_block, {{m_bar, 60, m_q}, {m_bar + m_q, 64, m_q}});
  Relaid();
  auto clipboardHoldsStaffData = [] {
    COleDataObject data;
    if (!data.AttachClipboard()) return false;
    CClipFormat format;
    return format.GetStorage(&data) != nullptr;  // the data object's own
  };
  struct Case {
    const char* what;
    int selected;  // the key of the selected note, -1: none
    bool onClipboard;
  };
  const Case cases[] = {{"a selected note", 64, true}, {"no selection", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    SelectKeys({c.selected});
    PenScripted scripted;
    scripted = [&](CDialog& d) { AnswerRepeat(d, 0, 4 * m_bar, 4 * m_bar, 1, false); };
    const int undo = m_doc->GetUndoIndex();
    m_pane->OpenRepeatDialog();
    EXPECT_GT(m_doc->GetUndoIndex(), undo) << "the copies were made";
    EXPECT_EQ(clipboardHoldsStaffData(), c.onClipboard);
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  }
}

// "Insert as a Link Block" repeats the staff track's blocks that overlap the range whole, as link
// blocks of them named "*" and the name, the first at the insert location plus the block's
// distance from From and each next one the range's length later, in one undoable "Repeat"; a block
// outside the range is not repeated, a link block's copies link to its source, and copies past the
// song's ticks are refused, the track as it was.
TEST_F(PenCommands, RepeatAsLinkBlocksPutsLinkCopiesOfTheStaffsBlocksInTheRange) {
  const int bar = m_bar;
  AddNotesTo(m_midi, m_block, {{0, 60, m_q}});
  BlockData own;
  ASSERT_TRUE(m_doc->GetBlockData(m_midi, m_block, &own));
  ASSERT_FALSE(own.name.empty());
  const std::string linkName = "*" + own.name;
  ASSERT_TRUE(AddBlock(m_midi, 40 * bar, 41 * bar)) << "a block outside every range";
  Relaid();
  // A block: its kind, start, end, source block (link blocks) and name.
  using Shape = std::tuple<DWORD, int, int, POSITION, std::string>;
  auto blocks = [&] {
    std::vector<Shape> out;
    for (POSITION p = m_doc->GetFirstBlockPosition(m_midi); p;) {
      BlockData bd;
      if (!m_doc->GetNextBlockData(m_midi, &p, &bd)) break;
      out.emplace_back(bd.type, bd.start, bd.end, bd.type == BLOCK_LINK ? bd.linkBlock : nullptr, bd.name);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<Shape> before = blocks();
  ASSERT_EQ(before.size(), 2u);
  const std::vector<std::pair<int, int>> notesBefore = BlockNotes(m_staff, m_midi, m_block, 0);
  struct Case {
    const char* what;
    int from, to, insert, times;
    std::vector<Shape> made;  // beside the blocks there were
  };
  const std::vector<Case> cases = {
      {"a range over the block's middle repeats it whole", 2 * bar, 3 * bar, 10 * bar, 2,
       {{BLOCK_LINK, 9 * bar, 16 * bar, m_block, linkName}, {BLOCK_LINK, 10 * bar, 17 * bar, m_block, linkName}}},
      {"the whole block, three times back to back", bar, 8 * bar, 8 * bar, 3,
       {{BLOCK_LINK, 8 * bar, 15 * bar, m_block, linkName},
        {BLOCK_LINK, 15 * bar, 22 * bar, m_block, linkName},
        {BLOCK_LINK, 22 * bar, 29 * bar, m_block, linkName}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_penBoxes.clear();
    PenScripted scripted;
    scripted = [&](CDialog& d) { AnswerRepeat(d, c.from, c.to, c.insert, c.times, true); };
    m_pane->OpenRepeatDialog();
    std::vector<Shape> expected = before;
    expected.insert(expected.end(), c.made.begin(), c.made.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(blocks(), expected);
    EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), notesBefore) << "the block's own notes stay as they were";
    EXPECT_TRUE(g_penBoxes.empty());
    EXPECT_EQ(UndoName(), "Repeat");
    ASSERT_TRUE(m_doc->Undo());
    EXPECT_EQ(blocks(), before) << "one step takes every copy back";
  }
  // Copies that would end past the song's 32-bit ticks are refused before any is made.
  {
    CDocAccess read(m_staff);
    EXPECT_EQ(Layout().RepeatRangeAsLinks(bar, 8 * bar, INT_MAX - bar, 1), IDS_BAD_RANGE);
    EXPECT_EQ(Layout().RepeatRangeAsLinks(bar, 8 * bar, 8 * bar, 0), IDS_BAD_RANGE);
  }
  EXPECT_EQ(blocks(), before);
  // A link block in the range is repeated as links to its own source, not to itself.
  BlockData link;
  InitBlockData(&link);
  link.type = BLOCK_LINK;
  link.start = 50 * bar;
  link.end = 51 * bar;
  link.linkTrack = m_midi;
  link.linkBlock = m_block;
  link.name = "Echo";
  ASSERT_TRUE(m_doc->BeginUndo("link"));
  ASSERT_TRUE(m_doc->InsertBlock(m_midi, &link, TRUE, 0, nullptr));
  m_doc->EndUndo(TRUE);
  {
    CDocAccess read(m_staff);
    EXPECT_EQ(Layout().RepeatRangeAsLinks(50 * bar, 51 * bar, 60 * bar, 1), 0u);
  }
  const std::vector<Shape> after = blocks();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), (Shape{BLOCK_LINK, 60 * bar, 61 * bar, m_block, "*Echo"}));
}

// With nothing selected the pen's tuplet puts new score notes from the start of the beat it is
// pressed in, one step undone whole; out of the block, or cancelled, nothing goes in.
TEST_F(PenCommands, APenTupletGoesInFromItsBeatAsScoreNotesInOneStep) {
  const int q = m_q, bar = m_bar;
  PenScripted scripted;
  scripted = TupletAnswer(3, 2);
  const int top = Layout().StaffTop(0), space = Layout().LineSpace();
  const CPoint at(X(bar + q + q / 2 + 7), top + space);  // in the second beat of measure 2
  int pitch = 0;
  {
    CDocAccess read(m_staff);
    pitch = Layout().PenPitchAtPoint(at.x, at.y, 3);
  }
  const int undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(m_pane->EnterTuplet(at.x, at.y));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Insert Event");
  std::vector<Item> notes = ScoreNotes();
  ASSERT_EQ(notes.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(notes[i].time, bar + q + i * (q / 3));
    EXPECT_EQ(notes[i].length, q / 3);
    EXPECT_NE(notes[i].tuplet, 0) << "a tuplet member";
    EXPECT_EQ(notes[i].voice, 2 * 256 + 3);
    EXPECT_EQ(notes[i].art, notes[0].art) << "one tuplet";
  }
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, bar),
            (std::vector<std::pair<int, int>>{{bar + q, pitch}, {bar + q + q / 3, pitch}, {bar + q + 2 * (q / 3), pitch}}))
      << "and they sound";
  EXPECT_TRUE(g_penBoxes.empty());

  ASSERT_TRUE(m_doc->Undo());
  Relaid();
  EXPECT_TRUE(ScoreNotes().empty()) << "undone whole";
  EXPECT_TRUE(BlockNotes(m_staff, m_midi, m_block, 0).empty());

  const int before = m_doc->GetUndoIndex();
  EXPECT_FALSE(m_pane->EnterTuplet(X(8 * bar + q), at.y)) << "measure 9 lies after the block";
  EXPECT_EQ(g_penBoxes, (std::vector<std::string>{PenStringOf(IDS_OUT_OF_BLOCK)}));
  scripted = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); };
  EXPECT_FALSE(m_pane->EnterTuplet(at.x, at.y));
  EXPECT_EQ(m_doc->GetUndoIndex(), before) << "nothing entered";
}

// With notes selected the tuplet is made of them (grace notes left out), and the other
// groupings take the notes their kind asks for; each one step.
TEST_F(PenCommands, TupletsAndGroupsOfTheSelectionTakeTheNotesTheirKindAsks) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{0, 60, q / 3}, {q / 3, 62, q / 3}, {2 * (q / 3), 64, q / 3}, {q, 65, q}});
  Relaid();
  PenScripted scripted;
  scripted = TupletAnswer(3, 2);
  SelectKeys({60, 62, 64});
  int undo = m_doc->GetUndoIndex();
  m_pane->PenCommand({4, 3, 0}, X(bar), Layout().StaffTop(0));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Insert Event");
  std::vector<Item> notes = ScoreNotes();
  ASSERT_EQ(notes.size(), 3u) << "the unselected note stays the host's";
  for (const Item& n : notes) {
    SCOPED_TRACE(n.pitch);
    EXPECT_NE(n.tuplet, 0);
    EXPECT_EQ(n.voice, 2 * 256 + 3) << "the shown value word";
    EXPECT_EQ(n.art, notes[0].art);
  }
  ASSERT_TRUE(m_doc->Undo());
  Relaid();
  EXPECT_TRUE(ScoreNotes().empty());

  // A two-note grouping of sub-kind 1 takes the first two notes only; the tie (sub-kind 0,
  // detail 2) every selected note.
  struct Case {
    const char* what;
    StaffNoteSetting tool;
    std::vector<int> grouped;
  };
  const Case cases[] = {
      {"a two-note group", {4, 1, 2}, {60, 62}},
      {"a slur over the selection", {4, 0, 1}, {60, 62, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelectKeys({60, 62, 64});
    undo = m_doc->GetUndoIndex();
    EXPECT_TRUE(m_pane->GroupSelection(c.tool));
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(UndoName(), "Insert Event");
    std::vector<int> grouped;
    for (const Item& n : ScoreNotes()) grouped.push_back(n.pitch);
    EXPECT_EQ(grouped, c.grouped);
    ASSERT_TRUE(m_doc->Undo());
    Relaid();
  }
  // Nothing selected: nothing to do, no step.
  SelectKeys({});
  undo = m_doc->GetUndoIndex();
  EXPECT_FALSE(m_pane->GroupSelection({4, 0, 2}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
}

// A note command gives every selected note its attribute in one step: host notes become score
// notes, score notes change in place; grace notes take only the spelling.
TEST_F(PenCommands, ANoteCommandReachesEverySelectedNoteButGraceNotesInOneStep) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{0, 60, q}, {q, 62, q}, {2 * q, 64, q}});
  {
    ASSERT_TRUE(m_staff->BeginEdit(u"grace"));
    GRACEDATA grace{};
    grace.graceKind = 2;
    grace.time = bar + 2 * q - 60;
    grace.length = 60;
    grace.pitch = 65;
    grace.velocity = 80;
    EXPECT_TRUE(m_staff->AddScoreGrace(m_midi, m_block, grace));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  Relaid();
  SelectKeys({60, 64, 65});
  int undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(m_pane->ApplyNoteCommand({3, 4, 3}));  // accent 3
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Insert Event");
  std::vector<Item> notes = ScoreNotes();
  ASSERT_EQ(notes.size(), 3u) << "60 and 64 are score notes now, beside the grace note";
  EXPECT_EQ(notes[0].pitch, 60);
  EXPECT_EQ(notes[0].accent, 3);
  EXPECT_TRUE(notes[1].grace);
  EXPECT_EQ(notes[1].accent, 0) << "a grace note takes no accent";
  EXPECT_EQ(notes[2].pitch, 64);
  EXPECT_EQ(notes[2].accent, 3);
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, bar).size(), 4u) << "62 stays the host's, every note sounds";

  // The score notes are selected through their events: a staccato keeps the accent.
  SelectKeys({60, 64});
  undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(m_pane->ApplyNoteCommand({3, 3, 1}));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  notes = ScoreNotes();
  ASSERT_EQ(notes.size(), 3u);
  for (const Item& n : {notes[0], notes[2]}) {
    SCOPED_TRACE(n.pitch);
    EXPECT_EQ(n.accent, 3);
    EXPECT_EQ(n.staccato, 1);
  }
  ASSERT_TRUE(m_doc->Undo());
  Relaid();
  notes = ScoreNotes();
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].staccato, 0) << "undone";
  EXPECT_EQ(notes[0].accent, 3);

  SelectKeys({});
  undo = m_doc->GetUndoIndex();
  EXPECT_FALSE(m_pane->ApplyNoteCommand({3, 4, 1})) << "nothing selected";
  EXPECT_FALSE(m_pane->ApplyNoteCommand({0, 0, 2})) << "no note command";
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
}

// The spelling a note command hands over: the key's sharps write a black key on the note below,
// its flats on the note above; a score note's fixed accidental moves only black keys.
TEST_F(PenCommands, TheSpelledNoteFollowsTheKeyInForce) {
  const int bar = m_bar;
  AddMeta(2 * bar, {0x59, 0xFF, 0});  // F major (one flat) from measure 3
  AddMeta(3 * bar, {0x59, 2, 0});     // D major from measure 4
  Relaid();
  using Note = CStaffLayout::SelectedNote;
  auto host = [](int time, int key) {
    Note n;
    n.time = time;
    n.key = key;
    return n;
  };
  auto item = [](int time, BYTE pitch, DWORD accidental) {
    Note n;
    n.time = time;
    n.art = 1;
    n.index = 0;
    n.itemPitch = pitch;
    n.itemAccidental = accidental;
    return n;
  };
  const struct {
    const char* what;
    Note note;
    int spelled;
  } cases[] = {
      {"C# in C major: C", host(0, 61), 60},
      {"E in C major", host(0, 64), 64},
      {"Bb in F major: B", host(2 * bar, 70), 71},
      {"C# in F major: C", host(2 * bar, 61), 60},
      {"F# in D major: F", host(3 * bar, 66), 65},
      {"a score D with a sharp sounds 63, which C major writes as Eb", item(0, 62, 4), 64},
      {"a score D with a fixed sharp in D major", item(3 * bar, 63, 0x84), 62},
      {"a score E with a fixed flat stays", item(0, 64, 0x82), 64},
      {"127 with a sharp stays inside", host(0, 127), 127},
  };
  CDocAccess read(m_staff);
  for (const auto& c : cases) EXPECT_EQ(Layout().SpelledNote(c.note), c.spelled) << c.what;
}

// On a percussion staff the pen's note is the group placed at the step under it, the same step
// its notes are drawn on; nothing there is refused with 59472. The percussion palette's items
// name the groups in their own order.
TEST_F(PenCommands, PercussionNotesComeFromTheGroupUnderThePenOrThePaletteItem) {
  const int q = m_q, bar = m_bar;
  MakePercussionStaff({{2, 6, 0, 38}, {3, 9, 0, 42}, {8, 3, 0, 47}, {11, 5, 0, 49}, {4, 4, 1, 36}}, 1);
  AddNotesTo(m_midi, m_block, {{0, 38, q}, {q, 42, q}, {2 * q, 47, q}});
  Relaid();
  // Where each note is drawn, the pen finds its group.
  {
    Canvas canvas(1200, 500);
    CDocAccess read(m_staff);
    Layout().Paint(&canvas.dc, CRect(0, 0, 1200, 500), 1200);
  }
  int found = 0;
  for (auto& bar : Layout().m_rows[0].line->m_bars)
    if (bar.built)
      for (const CSymHead* h : bar.built->Work()) {
        const CPoint centre = h->m_rect.CenterPoint();
        CDocAccess read(m_staff);
        EXPECT_EQ(Layout().PercussionNoteAtPoint(centre.x, centre.y), h->m_noteNumber) << "drawn at " << centre.y;
        ++found;
      }
  EXPECT_EQ(found, 3) << "each note drawn";
  {
    CDocAccess read(m_staff);
    const int top = Layout().StaffTop(0), space = Layout().LineSpace();
    EXPECT_EQ(Layout().PercussionNoteAtPoint(X(bar), top - 6 * space), -1) << "no group placed there";
    // The palette's items: 8 to 11 turn round, others are their group; a hidden group, one of the
    // other stave or an item past the list give none.
    const struct {
      int item, note;
    } items[] = {{2, 38}, {3, 42}, {9, 47}, {8, 49}, {11, -1}, {4, -1}, {0, -1}, {26, -1}};
    for (const auto& c : items) EXPECT_EQ(Layout().PercussionPaletteNote(c.item), c.note) << "item " << c.item;
  }

  // The pen's plain note and its percussion note take the group's note, one step each; the pen
  // is let go over the group and near the grid time the note takes.
  int y42 = 0;
  for (int y = 0; y < 500 && !y42; ++y) {
    CDocAccess read(m_staff);
    if (Layout().PercussionNoteAtPoint(X(bar), y) == 42) y42 = y;
  }
  ASSERT_GT(y42, 0);
  const int top = Layout().StaffTop(0), space = Layout().LineSpace();
  int undo = m_doc->GetUndoIndex();
  ASSERT_TRUE(PenFromTo(m_pane.get(), CPoint(X(2 * bar + q), top - 6 * space), CPoint(X(bar + 3 * q) + 2, y42)));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Insert Event");
  ASSERT_TRUE(m_pane->EnterPercussionNote(3, CPoint(X(2 * bar), y42)));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 2);
  const std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, bar);
  EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{bar, 38}, {bar + q, 42}, {bar + 2 * q, 47}, {bar + 3 * q, 42}, {2 * bar, 42}}));
  EXPECT_TRUE(g_penBoxes.empty());

  // Let go where no group is placed nothing goes in, and the user is told.
  undo = m_doc->GetUndoIndex();
  EXPECT_FALSE(PenFromTo(m_pane.get(), CPoint(X(3 * bar), y42), CPoint(X(3 * bar), top - 6 * space)));
  EXPECT_FALSE(m_pane->EnterPercussionNote(3, CPoint(X(3 * bar), top - 6 * space)));
  EXPECT_EQ(g_penBoxes, (std::vector<std::string>(2, "The input note is not selected in Percussion Groupe.")));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
}

// The brush enters the palette's grace notes, marks (each reaching the same beat of the next
// measure) and percussion notes at every grid time it passes, once each, in one step; a text mark
// and a place without a percussion group enter nothing.
TEST_F(PenCommands, TheBrushEntersGraceNotesMarksAndPercussionNotesAtEachGridTime) {
  const int q = m_q, bar = m_bar;
  const int top = Layout().StaffTop(0), space = Layout().LineSpace();
  int pitch = 0;
  {
    CDocAccess read(m_staff);
    pitch = Layout().PenPitchAtPoint(X(bar), top + space, 3);
  }
  int undo = m_doc->GetUndoIndex();
  Brush({1, 0, 2}, CPoint(X(bar) + 1, top + space), {bar, bar + q, bar, bar + 2 * q});
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Insert Event");
  std::vector<Item> graces = ScoreNotes();
  ASSERT_EQ(graces.size(), 3u) << "each grid time once";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(graces[i].grace);
    EXPECT_EQ(graces[i].time, bar + i * q);
    EXPECT_EQ(graces[i].pitch, pitch) << "the press point's pitch";
    EXPECT_EQ(graces[i].length, q / 2) << "an eighth for detail 2";
  }

  undo = m_doc->GetUndoIndex();
  Brush({2, 0, 1}, CPoint(X(3 * bar) + 1, top + space), {3 * bar, 3 * bar + q});
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(ScoreMarks(), (std::vector<Mark>{{1, 3 * bar, pitch, bar}, {1, 3 * bar + q, pitch, bar}}))
      << "a measure long each";
  undo = m_doc->GetUndoIndex();
  Brush({2, 0, 23}, CPoint(X(4 * bar) + 1, top + space), {4 * bar});
  EXPECT_EQ(m_doc->GetUndoIndex(), undo) << "no text mark";

  MakePercussionStaff({{3, 9, 0, 42}});
  Relaid();
  int y42 = 0;
  for (int y = 0; y < 500 && !y42; ++y) {
    CDocAccess read(m_staff);
    if (Layout().PercussionNoteAtPoint(X(bar), y) == 42) y42 = y;
  }
  ASSERT_GT(y42, 0);
  undo = m_doc->GetUndoIndex();
  Brush({6, 0, 3}, CPoint(X(5 * bar) + 1, y42), {5 * bar, 5 * bar + q, 5 * bar + 2 * q});
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  std::vector<std::pair<int, int>> drums;
  for (const auto& n : BlockNotes(m_staff, m_midi, m_block, bar))
    if (n.first >= 5 * bar) drums.push_back(n);
  EXPECT_EQ(drums, (std::vector<std::pair<int, int>>{{5 * bar, 42}, {5 * bar + q, 42}, {5 * bar + 2 * q, 42}}));
  EXPECT_TRUE(g_penBoxes.empty());
  undo = m_doc->GetUndoIndex();
  Brush({6, 0, 3}, CPoint(X(6 * bar) + 1, top - 6 * space), {6 * bar});
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  EXPECT_EQ(g_penBoxes, (std::vector<std::string>{"The input note is not selected in Percussion Groupe."}));
}

// A score note's own marks (here the accents a note command gave) are selected by a click, the
// other notes of a chord with theirs, drawn in the selection colour; Delete takes the accents
// off those notes alone, in one step (notes left without notation are the host's again).
TEST_F(PenCommands, ANotesOwnMarkIsSelectedWithItsChordAndDeleteTakesTheAttributeOff) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{0, 60, q}, {0, 64, q}, {2 * q, 67, q}});
  Relaid();
  SelectKeys({60, 64, 67});
  ASSERT_TRUE(m_pane->ApplyNoteCommand({3, 4, 3}));
  SelectKeys({});
  Relaid();
  auto paint = [&](Canvas* canvas) {
    CDocAccess read(m_staff);
    Layout().Paint(&canvas->dc, CRect(0, 0, 1200, 500), 1200);
  };
  Canvas canvas(1200, 500);
  paint(&canvas);
  // The drawn accents: the chord's two at one place, the third at its own.
  std::vector<CStaffLayout::MarkItem> accents;
  Layout().ForEachHeadMark([&](size_t r, CSymMark& m) {
    accents.push_back(CStaffLayout::HeadMarkItemOf(Layout().m_rows[r].track, m));
    return true;
  });
  ASSERT_EQ(accents.size(), 3u);
  std::sort(accents.begin(), accents.end(), [](const auto& a, const auto& b) { return a.box.left < b.box.left; });
  EXPECT_EQ(accents[0].box, accents[1].box) << "one place for the chord";
  EXPECT_NE(accents[0].art, accents[1].art);
  EXPECT_EQ(accents[0].markClass, 3);
  const CPoint at = accents[0].box.CenterPoint();
  m_pane->HitTestPointer(at.x, at.y);
  EXPECT_EQ(m_pane->m_pointer.markZone, 5) << "selected only, never dragged";
  EXPECT_EQ(m_pane->m_pointer.cursor, IDC_ARROW);

  m_pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  m_pane->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  EXPECT_EQ(Layout().m_markItems.size(), 2u) << "the chord's accents";
  EXPECT_TRUE(Layout().IsMarkSelected(accents[0]));
  EXPECT_TRUE(Layout().IsMarkSelected(accents[1]));
  EXPECT_FALSE(Layout().IsMarkSelected(accents[2]));
  canvas.Clear();
  paint(&canvas);
  auto orange = [&](const CRect& box) {
    int n = 0;
    for (int x = box.left; x < box.right; ++x)
      for (int y = box.top; y < box.bottom; ++y) n += (canvas.dc.GetPixel(x, y) & 0xFFFFFF) == kStaffSelected;
    return n;
  };
  EXPECT_GT(orange(accents[0].box), 0) << "the accent itself in the selection colour";
  EXPECT_EQ(orange(accents[2].box), 0);

  const int undo = m_doc->GetUndoIndex();
  m_pane->DeleteSelection();
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Delete event");
  std::vector<std::pair<int, int>> kept;
  for (const Item& n : ScoreNotes()) kept.push_back({n.pitch, n.accent});
  EXPECT_EQ(kept, (std::vector<std::pair<int, int>>{{67, 3}})) << "the chord's notes, left without notation, are plain notes again";
  std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, bar);
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{bar, 60}, {bar, 64}, {bar + 2 * q, 67}})) << "the notes themselves stay";
}

// A band takes the marks the score notes show of their own items as it takes the notes: by their
// note's time within the stretch and their box within its height.
TEST_F(PenCommands, ABandTakesTheNotesOwnMarksOfItsStretchAndHeight) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{0, 60, q}, {0, 64, q}, {2 * q, 67, q}});
  Relaid();
  SelectKeys({60, 64, 67});
  ASSERT_TRUE(m_pane->ApplyNoteCommand({3, 4, 3}));
  SelectKeys({});
  Relaid();
  Canvas canvas(1200, 500);
  {
    CDocAccess read(m_staff);
    Layout().Paint(&canvas.dc, CRect(0, 0, 1200, 500), 1200);
  }
  std::vector<CStaffLayout::MarkItem> accents;
  Layout().ForEachHeadMark([&](size_t r, CSymMark& m) {
    accents.push_back(CStaffLayout::HeadMarkItemOf(Layout().m_rows[r].track, m));
    return true;
  });
  ASSERT_EQ(accents.size(), 3u);
  std::sort(accents.begin(), accents.end(), [](const auto& a, const auto& b) { return a.box.left < b.box.left; });
  int top = accents[0].box.top, bottom = accents[0].box.bottom;
  for (const auto& a : accents) {
    top = std::min<int>(top, a.box.top);
    bottom = std::max<int>(bottom, a.box.bottom);
  }
  const struct {
    const char* what;
    int from, to, top, bottom;
    std::vector<bool> selected;  // the chord's two accents, then the third note's
  } bands[] = {
      {"the measure at the accents' height", bar, 2 * bar, top - 1, bottom + 1, {true, true, true}},
      {"up to the third note's time", bar, bar + 2 * q, top - 1, bottom + 1, {true, true, false}},
      {"from the third note's time", bar + 2 * q, 2 * bar, top - 1, bottom + 1, {false, false, true}},
      {"the measure above the accents", bar, 2 * bar, top - 200, top - 150, {false, false, false}},
  };
  for (const auto& b : bands) {
    SCOPED_TRACE(b.what);
    {
      CDocAccess read(m_staff);
      Layout().SelectRange(b.from, b.to, b.top, b.bottom);
    }
    std::vector<bool> got;
    for (const auto& a : accents) got.push_back(Layout().IsMarkSelected(a));
    EXPECT_EQ(got, b.selected);
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// A percussion note moved by staff steps takes the note of the group whose row lies that far
// from its own group's, on the current stave; where no group stands, or for a note of no group,
// it keeps its note; a move in time alone keeps it too.
TEST_F(PenCommands, APercussionNoteMovedByStepsTakesTheGroupOfTheRowItReaches) {
  const int q = m_q, bar = m_bar;
  MakePercussionStaff({{2, 6, 0, 38}, {3, 8, 0, 42}, {8, 4, 0, 47}, {4, 10, 1, 36}}, 1);
  AddNotesTo(m_midi, m_block, {{bar, 38, q}, {bar + q, 50, q}});
  Relaid();
  {
    CDocEdit edit(m_staff, "");
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION event, const tagMPEVENT&) {
      POSITION marked = event;
      m_staff->MarkEvent(m_midi, m_block, &marked);
    });
  }
  struct Case {
    const char* what;
    int ticks, steps;
    std::vector<std::pair<int, int>> notes;
  };
  const Case cases[] = {
      {"two steps down: the group of row 8", 0, 2, {{bar, 42}, {bar + q, 50}}},
      {"two steps up: the group of row 4", 0, -2, {{bar, 47}, {bar + q, 50}}},
      {"one step: no group there, the note kept", 0, 1, {{bar, 38}, {bar + q, 50}}},
      {"four steps: row 10's group is the lower stave's", 0, 4, {{bar, 38}, {bar + q, 50}}},
      {"a beat later: the notes kept", q, 0, {{bar + q, 38}, {bar + 2 * q, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    Layout().m_curStave = 0;
    Layout().MoveSelectedNotes(c.ticks, c.steps);
    {
      CDocAccess read(m_staff);
      EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), c.notes);
    }
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// The palette's note values give the selected notes their length (dotted ones half again), its
// dynamics their velocity, each as one step "Event change"; notes not selected keep theirs.
TEST_F(PenCommands, ThePalettesNoteValuesAndDynamicsGiveTheSelectedNotesTheirLengthAndVelocity) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{bar, 60, q / 2}, {bar + q, 62, q / 2}, {bar + 2 * q, 64, q / 2}});
  Relaid();
  SelectKeys({60, 64});
  auto notes = [&] {
    std::vector<std::tuple<int, int, int>> found;  // key, length, velocity
    CDocAccess read(m_staff);
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION, const tagMPEVENT& e) {
      if (e.kind == MPEVENT_NOTE) found.push_back({e.bytes[0], static_cast<int>(e.duration), e.bytes[1]});
    });
    return found;
  };
  const auto before = notes();
  const int velocity = std::get<2>(before[0]);
  struct Case {
    const char* what;
    UINT id;
    int length;
  };
  const Case cases[] = {
      {"whole", ID_PALETTE_NOTE_FIRST, 4 * q},
      {"dotted half", ID_PALETTE_NOTE_FIRST + 1, 3 * q},
      {"quarter", ID_PALETTE_NOTE_FIRST + 4, q},
      {"sixty-fourth", ID_PALETTE_NOTE_LAST, q / 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    EXPECT_TRUE(m_pane->RunEditCommand(c.id));
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(UndoName(), "Event change");
    EXPECT_EQ(notes(), (std::vector<std::tuple<int, int, int>>{
                           {60, c.length, velocity}, {62, q / 2, velocity}, {64, c.length, velocity}}));
    ASSERT_TRUE(m_doc->Undo());
  }
  // A dynamics' velocity, the lengths kept.
  EXPECT_TRUE(Layout().SetSelectedLengthVelocity(0, 40));
  EXPECT_EQ(notes(), (std::vector<std::tuple<int, int, int>>{{60, q / 2, 40}, {62, q / 2, velocity}, {64, q / 2, 40}}));
  EXPECT_FALSE(Layout().SetSelectedLengthVelocity(0, 0)) << "nothing asked";
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// The staff pane's own painting shows the play line at the song position's x in its colour (here
// over the white between the staff's lines); drawn once more on that picture it is gone and the
// staff shows there again, drawn twice the picture is as it was.
TEST_F(PenCommands, ThePlayLineStandsAtTheSongPositionAndDrawnTwiceLeavesThePicture) {
  AddNotesTo(m_midi, m_block, {{m_bar, 60, m_q}, {m_bar + m_q, 64, m_q}});
  Relaid();
  m_pane->SetPlayPosition(m_bar + m_q / 2);
  const CRect all(0, 0, 1200, 500);
  Canvas canvas(1200, 500);
  m_pane->Draw(&canvas.dc, all);
  const int x = m_pane->TimeToX(m_bar + m_q / 2) - m_pane->m_originX;
  ASSERT_GT(x, 0);
  const int ls = Layout().LineSpace(), top = Layout().StaffTop(0) - m_pane->m_originY;
  constexpr COLORREF kPlayLine = 0x4BB4FF;
  EXPECT_EQ(canvas.dc.GetPixel(x, top + ls / 2) & 0xFFFFFF, kPlayLine) << "between the top two lines";
  EXPECT_NE(canvas.dc.GetPixel(x - 3, top + ls / 2) & 0xFFFFFF, kPlayLine);
  const std::vector<uint32_t> shown = canvas.Pixels();
  m_pane->DrawPlayLine(&canvas.dc, all);
  EXPECT_EQ(canvas.dc.GetPixel(x, top) & 0xFFFFFF, RGB(0, 0, 0)) << "the top line under it";
  EXPECT_EQ(canvas.dc.GetPixel(x, top + ls / 2) & 0xFFFFFF, RGB(255, 255, 255));
  m_pane->DrawPlayLine(&canvas.dc, all);
  EXPECT_EQ(canvas.Pixels(), shown);
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// A score note whose host note is gone sounds nothing. A press of the arrow selects it (Ctrl takes
// it out, a host note chosen instead leaves it) and offers its stem and stave, a score note that sounds is chosen as its host
// note and drawn selected too; the band, "All", "Following", "Before" and "Select Invert" take the
// silent note with the others, a drag and a transpose move it, a copy carries it in the score
// data's stream, and Delete takes it out of the score data in one undoable step.
TEST_F(PenCommands, TheScoreDatasOwnNotesAreSelectedMovedAndDeleted) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{3 * q, 72, q}});
  Layout().m_curRow = 0;
  Layout().m_curBlock = m_block;
  ASSERT_EQ(Layout().InsertTuplet(67, -1, bar, 1, q / 3, 2 * 256 + 3, 100), 0u);
  // The second note's host note deleted: the note stays in the score data, silent.
  ASSERT_TRUE(m_doc->BeginUndo("silence"));
  for (POSITION p = m_doc->GetFirstEventPosition(m_midi, m_block); p;) {
    const POSITION here = p;
    SongEventData d;
    if (!m_doc->GetNextEvent(m_midi, m_block, &p, &d, FALSE)) break;
    if (d.kind == MPEVENT_NOTE && static_cast<int>(d.time) == q / 3) {
      EXPECT_TRUE(m_doc->DeleteEvent(m_midi, m_block, here, FALSE));
      break;
    }
  }
  m_doc->EndUndo(TRUE);
  Relaid();
  ASSERT_EQ(ScoreNotes().size(), 3u) << "the silent note is kept";
  m_pane->SelectTool(0);
  Canvas canvas(1200, 500);
  // The heads as painted: the score data's (by time) and the host note's.
  std::vector<CStaffLayout::ScoreNoteRef> refs;
  std::vector<CPoint> scorePoints;
  CPoint hostPoint(-1, -1);
  auto paint = [&] {
    canvas.Clear();
    CDocAccess read(m_staff);
    Layout().SyncSelection();
    Layout().Paint(&canvas.dc, CRect(0, 0, 1200, 500), 1200);
    refs.clear();
    scorePoints.clear();
    std::vector<const CSymHead*> heads;
    for (auto& bar : Layout().m_rows[0].line->m_bars)
      if (bar.built)
        for (const CSymHead* h : bar.built->Work()) {
          if (h->m_event) hostPoint = h->m_rect.CenterPoint();
          else heads.push_back(h);
        }
    std::sort(heads.begin(), heads.end(), [](const CSymHead* a, const CSymHead* b) { return a->m_absTime < b->m_absTime; });
    for (const CSymHead* h : heads) {
      refs.push_back(CStaffLayout::ScoreNoteOf(*h));
      scorePoints.push_back(h->m_rect.CenterPoint());
    }
  };
  auto orangeAt = [&](CPoint at) {
    int n = 0;
    for (int x = at.x - 3; x <= at.x + 3; ++x)
      for (int y = at.y - 3; y <= at.y + 3; ++y) n += (canvas.dc.GetPixel(x, y) & 0xFFFFFF) == kStaffSelected;
    return n;
  };
  auto click = [&](CPoint at, UINT flags) {
    m_pane->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    m_pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(at.x, at.y));
  };
  auto selectedTimes = [&] {
    std::vector<std::pair<int, bool>> times;  // time, a host event's
    CDocAccess read(m_staff);
    for (const CStaffLayout::SelectedNote& n : Layout().SelectedNotes()) times.push_back({n.time, n.event != nullptr});
    return times;
  };
  paint();
  ASSERT_EQ(refs.size(), 3u);
  ASSERT_GE(hostPoint.x, 0);
  for (const auto& r : refs) ASSERT_GE(r.art, 0);

  click(scorePoints[1], 0);
  EXPECT_EQ(Layout().m_scoreNotes, std::vector<CStaffLayout::ScoreNoteRef>{refs[1]});
  EXPECT_EQ(selectedTimes(), (std::vector<std::pair<int, bool>>{{bar + q / 3, false}}));
  {
    CDocAccess read(m_staff);
    EXPECT_TRUE(Layout().HasDisplayableSelection(nullptr)) << "its stem and stave can be set";
  }
  paint();
  EXPECT_GT(orangeAt(scorePoints[1]), 0) << "drawn selected";
  EXPECT_EQ(orangeAt(scorePoints[0]), 0);
  click(scorePoints[1], MK_CONTROL);
  EXPECT_TRUE(Layout().m_scoreNotes.empty()) << "Ctrl takes it out";
  click(scorePoints[0], 0);
  EXPECT_TRUE(Layout().m_scoreNotes.empty());
  EXPECT_EQ(selectedTimes(), (std::vector<std::pair<int, bool>>{{bar, true}})) << "a sounding one by its host note";
  paint();
  EXPECT_GT(orangeAt(scorePoints[0]), 0) << "drawn selected";
  click(scorePoints[1], 0);
  EXPECT_EQ(selectedTimes(), (std::vector<std::pair<int, bool>>{{bar + q / 3, false}}));
  click(hostPoint, 0);
  EXPECT_TRUE(Layout().m_scoreNotes.empty()) << "a host note chosen alone";
  EXPECT_EQ(selectedTimes(), (std::vector<std::pair<int, bool>>{{bar + 3 * q, true}}));

  struct Case {
    const char* what;
    std::function<void()> select;
    std::vector<std::pair<int, bool>> selected;
  };
  const Case cases[] = {
      {"All", [&] { Layout().SelectNotes(0, 0); },
       {{bar, true}, {bar + q / 3, false}, {bar + 2 * (q / 3), true}, {bar + 3 * q, true}}},
      {"Following", [&] { Layout().SelectNotes(2, bar + q / 3); },
       {{bar + q / 3, false}, {bar + 2 * (q / 3), true}, {bar + 3 * q, true}}},
      {"Before", [&] { Layout().SelectNotes(1, bar + q / 3); }, {{bar, true}}},
      {"the band over the first beat", [&] { Layout().SelectRange(bar, bar + q, 0, 500); },
       {{bar, true}, {bar + q / 3, false}, {bar + 2 * (q / 3), true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CDocAccess read(m_staff);
      c.select();
    }
    EXPECT_EQ(selectedTimes(), c.selected);
  }
  {
    CDocAccess read(m_staff);
    Layout().InvertSelection();
  }
  EXPECT_EQ(selectedTimes(), (std::vector<std::pair<int, bool>>{{bar + 3 * q, true}})) << "inverted";

  // The silent one deleted alone; Ctrl+Z brings it back.
  paint();
  ASSERT_EQ(refs.size(), 3u);
  click(scorePoints[1], 0);
  ASSERT_EQ(Layout().m_scoreNotes.size(), 1u);
  int undo = m_doc->GetUndoIndex();
  m_pane->DeleteSelection();
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(UndoName(), "Delete event");
  EXPECT_TRUE(Layout().m_scoreNotes.empty());
  Relaid();
  std::vector<int> times;
  for (const Item& n : ScoreNotes()) times.push_back(n.time);
  EXPECT_EQ(times, (std::vector<int>{bar, bar + 2 * (q / 3)}));
  const std::vector<std::pair<int, int>> left = BlockNotes(m_staff, m_midi, m_block, bar);
  EXPECT_NE(std::find(left.begin(), left.end(), std::pair<int, int>{bar + 3 * q, 72}), left.end()) << "the host note stays";
  ASSERT_TRUE(m_doc->Undo());
  Relaid();
  EXPECT_EQ(ScoreNotes().size(), 3u);

  // Dragged by its left half a beat later, in one step: it lands on the drop's grid time.
  int dropTime = -1;
  paint();
  ASSERT_EQ(refs.size(), 3u);
  {
    m_pane->DeselectAll();
    const CPoint at(scorePoints[1].x - 2, scorePoints[1].y);
    std::unique_ptr<CRollHit> hit(m_pane->HitTest(kHitPress, at.x, at.y));
    ASSERT_NE(hit, nullptr);
    std::unique_ptr<COleDataSource> source(m_pane->CreateDragSource(hit.get()));
    ASSERT_NE(source, nullptr) << "a silent note is dragged too";
    EXPECT_EQ(Layout().m_scoreNotes, std::vector<CStaffLayout::ScoreNoteRef>{refs[1]}) << "taken alone";
    m_pane->SetDragSource(1);
    COleDataObject data;
    data.Attach(source->GetDataObject(), FALSE);
    undo = m_doc->GetUndoIndex();
    const int dropX = at.x + Layout().TimeToX(bar + q) - Layout().TimeToX(bar);
    dropTime = m_pane->SnapToGrid(Layout().XToTime(dropX + Layout().m_scrollX));
    EXPECT_TRUE(m_pane->OnDrop(&data, DROPEFFECT_MOVE, dropX, at.y));
    m_pane->SetDragSource(0);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  }
  Relaid();
  times.clear();
  for (const Item& n : ScoreNotes()) times.push_back(n.time);
  EXPECT_EQ(times, (std::vector<int>{bar, bar + 2 * (q / 3), dropTime}));
  ASSERT_TRUE(m_doc->Undo());
  Relaid();

  // Copied alone and pasted two beats on.
  paint();
  ASSERT_EQ(refs.size(), 3u);
  click(scorePoints[1], 0);
  {
    CDocAccess read(m_staff);
    IStorage* copy = Layout().CopySelection();
    ASSERT_NE(copy, nullptr) << "a silent note is copied";
    EXPECT_EQ(Layout().PasteStorage(copy, bar + 2 * q), 0u);
    copy->Release();
  }
  Relaid();
  // Taken out of its tuplet the copy has no notation left: it comes back as a plain note.
  EXPECT_EQ(ScoreNotes().size(), 3u);
  const std::vector<std::pair<int, int>> pasted = BlockNotes(m_staff, m_midi, m_block, bar);
  EXPECT_NE(std::find(pasted.begin(), pasted.end(), std::pair<int, int>{bar + 2 * q, 67}), pasted.end());
  ASSERT_TRUE(m_doc->Undo());
  Relaid();

  // Transposed by the score data's requests, in one step.
  {
    CDocAccess read(m_staff);
    Layout().SelectRange(bar, bar + q, 0, 500);
  }
  undo = m_doc->GetUndoIndex();
  {
    CDocAccess read(m_staff);
    EXPECT_TRUE(Layout().TransposeSelectedNotes(2));
  }
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  Relaid();
  std::vector<int> pitches;
  for (const Item& n : ScoreNotes()) pitches.push_back(n.pitch);
  EXPECT_EQ(pitches, (std::vector<int>{69, 69, 69}));
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// The pane's selection from the song's: every selected host note is in it, and a host note that
// sounds a note of the score data brings that note along, found on the track the score data keeps
// notes of; a track without score notes gives its host notes alone.
TEST_F(PenCommands, ASelectedHostNoteBringsTheScoreNoteItSoundsOnTheTrackOfTheScoreData) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{3 * q, 72, q}});
  Layout().m_curRow = 0;
  Layout().m_curBlock = m_block;
  ASSERT_EQ(Layout().InsertTuplet(67, -1, bar, 1, q / 3, 2 * 256 + 3, 100), 0u);
  ASSERT_NE(m_midi2, nullptr);
  const POSITION plain = AddBlock(m_midi2, bar, 2 * bar);
  AddNotesTo(m_midi2, plain, {{0, 60, q}, {q, 62, q}});
  ASSERT_EQ(ScoreNotes().size(), 3u);
  {
    CDocEdit edit(m_staff, "");
    m_staff->ClearEventSelection();
    for (auto [track, block] : {std::pair{m_midi, m_block}, std::pair{m_midi2, plain}}) {
      POSITION event = nullptr, next = nullptr;
      tagMPEVENT e{};
      for (BOOL ok = m_staff->GetFirstEventEx(track, block, &event, &e, &next, 0x203F0FFF); ok && event;
           ok = next ? m_staff->GetNextEventEx(track, block, &event, &e, &next, 0x203F0FFF) : FALSE)
        if (e.kind == MPEVENT_NOTE) {
          POSITION marked = event;
          m_staff->MarkEvent(track, block, &marked);
        }
      ClearEventRecord(&e);
    }
  }
  {
    CDocAccess read(m_staff);
    Layout().SyncSelection();
  }
  int hosts[2] = {0, 0};
  std::vector<int> scoreIndices;
  for (const StaffSelEntry& s : Layout().m_selection) {
    ASSERT_TRUE(s.block == m_block || s.block == plain);
    if (s.event) {
      ++hosts[s.block == plain];
      EXPECT_EQ(s.scoreIndex, -1);
    } else {
      EXPECT_EQ(s.block, m_block) << "score notes only on the track that has them";
      EXPECT_GE(s.scoreOwner, 0);
      scoreIndices.push_back(s.scoreIndex);
    }
  }
  EXPECT_EQ(hosts[0], 4) << "the three sounding notes and the plain one";
  EXPECT_EQ(hosts[1], 2);
  std::sort(scoreIndices.begin(), scoreIndices.end());
  EXPECT_EQ(scoreIndices, (std::vector<int>{0, 1, 2})) << "each sounded score note once, the plain note none";
}

// A measure no grid can write (3/128) is drawn empty and the measures after it are still built;
// the pane says once that some events are not shown, however often it is painted.
TEST_F(PenCommands, AMeasureNoGridCanWriteIsDrawnEmptyAndTheUserIsToldOnce) {
  AddMeta(2 * m_bar, {0x58, 3, 7, 24, 8});
  AddMeta(2 * m_bar + 3 * m_q / 32, {0x58, 4, 2, 24, 8});
  AddNotesTo(m_midi, m_block, {{m_bar, 60, m_q}, {2 * m_bar + 3 * m_q / 32, 64, m_q}});
  Relaid();
  ASSERT_TRUE(Layout().m_unshown);
  const std::vector<CStaffLine::Bar>& bars = Layout().m_rows[0].line->m_bars;
  const auto empty = std::find_if(bars.begin(), bars.end(), [](const CStaffLine::Bar& b) { return !b.built; });
  ASSERT_NE(empty, bars.end());
  ASSERT_NE(empty + 1, bars.end());
  EXPECT_EQ(empty->number, 3);
  EXPECT_NE(empty[1].built, nullptr) << "the measure after it is built";
  const CRect all(0, 0, 1200, 500);
  Canvas canvas(1200, 500);
  for (int i = 0; i < 2; ++i) {
    m_pane->Draw(&canvas.dc, all);
    for (int k = 0; k < 3; ++k) AfxProcessEvents(10), AfxPumpPending();
  }
  ASSERT_FALSE(PenStringOf(IDS_EVENTS_NOT_SHOWN).empty());
  EXPECT_EQ(g_penBoxes, (std::vector<std::string>{PenStringOf(IDS_EVENTS_NOT_SHOWN)}));
  // Meanwhile the staff's display quantize was raised step by step to the finest, which cannot
  // write the measure either.
  EXPECT_EQ(Layout().m_rows[0].setting->m_quantize, 7);
}

// A measure the staff's display quantize cannot write (5/32 on the 16th grid) raises the
// quantize of every shown staff below the next finer one, stored in the score data, and the
// measure is built there; a staff already finer keeps its own.
TEST_F(PenCommands, AMeasureTheDisplayQuantizeCannotWriteRaisesIt) {
  AddMeta(2 * m_bar, {0x58, 5, 5, 24, 8});
  AddNotesTo(m_midi, m_block, {{2 * m_bar, 64, m_q / 4}});
  ASSERT_EQ(Layout().m_rows[0].setting->m_quantize, 5);
  Relaid();
  ASSERT_NE(Layout().m_raiseQuantize, 0) << "the 16th grid cannot write a measure of five 32nds";
  const CRect all(0, 0, 1200, 500);
  Canvas canvas(1200, 500);
  for (int i = 0; i < 3; ++i) {
    m_pane->Draw(&canvas.dc, all);
    for (int k = 0; k < 3; ++k) AfxProcessEvents(10), AfxPumpPending();
  }
  EXPECT_EQ(Layout().m_rows[0].setting->m_quantize, 6);
  EXPECT_EQ(Layout().m_raiseQuantize, 0) << "the 32nd grid writes it";
  EXPECT_FALSE(Layout().m_unshown);
  CStaffSetting stored(m_midi, m_staff);
  EXPECT_EQ(stored.m_quantize, 6) << "kept in the score data";
  EXPECT_TRUE(g_penBoxes.empty()) << "nothing to tell: every measure is shown";
  // Raised to a step the staff is already finer than, it stays; outside 3 to 7 nothing happens.
  for (const WPARAM q : {WPARAM{5}, WPARAM{8}, WPARAM{2}}) m_pane->SendMessage(WM_STAFF_RAISEQUANTIZE, q, 0);
  EXPECT_EQ(Layout().m_rows[0].setting->m_quantize, 6);
  m_pane->SendMessage(WM_STAFF_RAISEQUANTIZE, 7, 0);
  EXPECT_EQ(Layout().m_rows[0].setting->m_quantize, 7);
}

// A press of the pen on a note waits for the mouse to move on before the notes are dragged: a
// click that wobbles by a staff step (one move, then the release) leaves the note where it is
// and selects it; a press the mouse goes on from drags it, and the drop transposes it.
TEST_F(PenCommands, APenPressThatDoesNotGoOnLeavesTheNoteWhereItIs) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{q, 67, q}});
  Relaid();
  m_pane->SelectTool(1);
  Canvas canvas(1200, 500);
  auto head = [&] {
    canvas.Clear();
    CDocAccess read(m_staff);
    Layout().Paint(&canvas.dc, CRect(0, 0, 1200, 500), 1200);
    const CSymHead* h = PaneHeadAt(m_pane.get(), bar + q);
    return h ? h->m_rect : CRect();
  };
  const int step = Layout().LineSpace() / 2;
  const struct {
    const char* what;
    int moves;
    int drags;
    int key;
  } cases[] = {
      {"a click that wobbles a step up", 1, 0, 67},
      {"a press the mouse goes on from", 2, 1, 69},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CRect box = head();
    ASSERT_FALSE(box.IsRectEmpty());
    // On the head's right half, where a drag transposes; the system drops where the mouse is.
    const CPoint press(box.right - 2, box.CenterPoint().y), wobble(press.x, press.y - step - 1);
    zep::fwtest::DropOnWindow drop(m_pane->GetSafeHwnd(), wobble);
    CPoint screen = wobble;
    m_pane->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    for (int i = 0; i < c.moves; ++i) m_pane->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(wobble.x, wobble.y));
    m_pane->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(wobble.x, wobble.y));
    m_pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    MSG rest{};
    while (::PeekMessage(&rest, m_pane->GetSafeHwnd(), WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE)) {}
    Relaid();
    EXPECT_EQ(drop.drags, c.drags);
    EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0), (std::vector<std::pair<int, int>>{{q, c.key}}));
    CDocAccess read(m_staff);
    EXPECT_EQ(Layout().SelectedNotes().size(), 1u) << "the pressed note is selected";
  }
}

}  // namespace
}  // namespace zep::staff::test
