// The staff pane's Repeat on a real song: a range of the current staff, or its selected notes,
// copied back to back from an insert location as one undoable edit; copies that would leave the
// song's ticks are refused with the song unchanged.
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/doc/Lists.h"
#include "platform/afx/ui/App.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"

namespace zep::staff::test {
namespace {

class PaneRepeat : public StaffPaneLayoutTest {
 protected:
  void SetUp() override {
    StaffPaneLayoutTest::SetUp();
    if (HasFatalFailure()) return;
    AddNotesTo(m_midi, m_block, {{0, 60, m_q}, {m_q, 64, m_q}, {m_bar + m_q, 67, m_q}});
  }
  // The block's notes: time and key, in time order.
  std::vector<std::pair<int, int>> Notes() {
    std::vector<std::pair<int, int>> notes = BlockNotes(m_staff, m_midi, m_block, 0);
    std::sort(notes.begin(), notes.end());
    return notes;
  }
  void SelectNoteAt(int time) {
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    ASSERT_TRUE(m_staff->BeginEdit(u""));
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_NOTE && e.time == time) {
        POSITION at = event;
        m_staff->MarkEvent(m_midi, m_block, &at);
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
};

TEST_F(PaneRepeat, ARangeRepeatedThreeTimesFillsTheMeasuresAfterTheInsertLocation) {
  const int q = m_q, bar = m_bar;
  ASSERT_EQ(m_layout->RepeatRange(0, bar, bar, 3), 0u);
  const std::vector<std::pair<int, int>> expected = {
      {0, 60}, {q, 64}, {bar, 60}, {bar + q, 64}, {bar + q, 67}, {2 * bar, 60}, {2 * bar + q, 64}, {3 * bar, 60},
      {3 * bar + q, 64}};
  EXPECT_EQ(Notes(), expected) << "measure 1's notes in measures 2, 3 and 4; measure 2's own note stays";
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Repeat");
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{{0, 60}, {q, 64}, {bar + q, 67}})) << "one step takes them back";
  EXPECT_EQ(m_layout->RepeatRange(5 * bar, 6 * bar, 6 * bar, 2), 0u) << "an empty range repeats nothing";
  EXPECT_EQ(Notes().size(), 3u);
}

TEST_F(PaneRepeat, SelectedNotesKeepTheirDistanceFromTheRangeStartInEachCopy) {
  const int q = m_q, bar = m_bar;
  SelectNoteAt(q);  // E4, one beat after the range start
  ASSERT_EQ(m_layout->RepeatRange(0, bar, 4 * bar, 2), 0u);
  EXPECT_EQ(Notes(), (std::vector<std::pair<int, int>>{
                         {0, 60}, {q, 64}, {bar + q, 67}, {4 * bar + q, 64}, {5 * bar + q, 64}}));
}

// A selected triplet of the score data, copied and pasted or repeated, comes back as a triplet of
// the score data, not as plain notes; one step takes it back.
TEST_F(PaneRepeat, ASelectedTripletOfTheScoreDataIsCopiedAsOne) {
  const int q = m_q, bar = m_bar, t = q / 3;
  ASSERT_EQ(m_layout->InsertTuplet(72, -1, 2 * q, 1, t, 2 * 256 + 3, 100), 0u);  // selected as it is made
  AfxPumpPending();
  const std::vector<std::pair<int, int>> triplet = {{2 * q, 72}, {2 * q + t, 72}, {2 * q + 2 * t, 72}};
  ASSERT_EQ(ScoreItems(m_midi), triplet);
  struct Case {
    const char* what;
    std::function<UINT()> copy;
  };
  const Case cases[] = {
      {"copied and pasted two measures on",
       [&] {
         IStorage* storage = nullptr;
         {
           CDocAccess read(m_staff);
           storage = m_layout->CopySelection();
         }
         if (!storage) return IDS_INSERT_EVENT;
         const UINT refused = m_layout->PasteStorage(storage, 2 * bar + 2 * q);
         storage->Release();
         return refused;
       }},
      {"repeated from measure 1 into measure 3", [&] { return m_layout->RepeatRange(0, bar, 2 * bar, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int undo = m_doc->GetUndoIndex();
    EXPECT_EQ(c.copy(), 0u);
    AfxPumpPending();
    std::vector<std::pair<int, int>> want = triplet;
    for (const auto& [time, key] : triplet) want.push_back({2 * bar + time, key});
    EXPECT_EQ(ScoreItems(m_midi), want);
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    AfxPumpPending();
    EXPECT_EQ(ScoreItems(m_midi), triplet);
    // Selected again, as it was.
    ASSERT_TRUE(m_staff->BeginEdit(u""));
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION event, const tagMPEVENT& e) {
      POSITION at = event;
      if (e.kind == MPEVENT_NOTE && e.bytes[0] == 72) m_staff->MarkEvent(m_midi, m_block, &at);
    });
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
}

TEST_F(PaneRepeat, CopiesBeyondTheSongsTicksOrAnEmptyRangeAreRefusedAndTheSongStaysAsItWas) {
  const int bar = m_bar;
  const std::vector<std::pair<int, int>> before = Notes();
  struct Case {
    const char* what;
    int from, to, insert, count;
  };
  const Case cases[] = {
      {"9999 copies of a long range pass the last tick", 0, 300000, 300000, 9999},
      {"the insert location at the last tick", 0, bar, INT_MAX - 10, 2},
      {"a range that ends where it starts", bar, bar, 2 * bar, 1},
      {"no copies", 0, bar, bar, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m_layout->RepeatRange(c.from, c.to, c.insert, c.count), zep::staff::IDS_BAD_RANGE);
    EXPECT_EQ(Notes(), before);
  }
}

// The staff's other selected events (controllers, programs) are repeated with the selected notes,
// or alone, each copy keeping the first one's distance from the range start.
TEST_F(PaneRepeat, TheStaffsOtherSelectedEventsAreRepeatedWithTheNotesOrAlone) {
  const int q = m_q, bar = m_bar;
  AddEventsAt(m_block, {{MPEVENT_CONTROL, q / 2}, {MPEVENT_PROGRAM, 3 * q}});
  // The block's events other than notes: time and kind, in time order.
  const auto others = [&] {
    std::vector<std::pair<int, DWORD>> found;
    CDocAccess read(m_staff);
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION, const tagMPEVENT& e) {
      if (e.kind != MPEVENT_NOTE) found.emplace_back(static_cast<int>(e.time), e.kind);
    });
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::pair<int, int>> notes = Notes();
  const std::vector<std::pair<int, DWORD>> events = others();
  struct Case {
    const char* what;
    std::vector<std::pair<DWORD, int>> selected;  // kind and time
    std::vector<std::pair<int, int>> addedNotes;
    std::vector<std::pair<int, DWORD>> addedEvents;
  };
  const Case cases[] = {
      {"a note and a controller",
       {{MPEVENT_NOTE, 0}, {MPEVENT_CONTROL, q / 2}},
       {{2 * bar, 60}, {3 * bar, 60}},
       {{2 * bar + q / 2, MPEVENT_CONTROL}, {3 * bar + q / 2, MPEVENT_CONTROL}}},
      {"a controller and a program alone",
       {{MPEVENT_CONTROL, q / 2}, {MPEVENT_PROGRAM, 3 * q}},
       {},
       {{2 * bar + q / 2, MPEVENT_CONTROL},
        {2 * bar + 3 * q, MPEVENT_PROGRAM},
        {3 * bar + q / 2, MPEVENT_CONTROL},
        {3 * bar + 3 * q, MPEVENT_PROGRAM}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(m_staff->BeginEdit(u""));
    m_staff->ClearEventSelection();
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION event, const tagMPEVENT& e) {
      POSITION at = event;
      for (const auto& [kind, time] : c.selected)
        if (e.kind == kind && static_cast<int>(e.time) == time) m_staff->MarkEvent(m_midi, m_block, &at);
    });
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
    const int undo = m_doc->GetUndoIndex();
    ASSERT_EQ(m_layout->RepeatRange(0, bar, 2 * bar, 2), 0u);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    std::vector<std::pair<int, int>> wantNotes = notes;
    wantNotes.insert(wantNotes.end(), c.addedNotes.begin(), c.addedNotes.end());
    std::sort(wantNotes.begin(), wantNotes.end());
    std::vector<std::pair<int, DWORD>> wantEvents = events;
    wantEvents.insert(wantEvents.end(), c.addedEvents.begin(), c.addedEvents.end());
    std::sort(wantEvents.begin(), wantEvents.end());
    EXPECT_EQ(Notes(), wantNotes);
    EXPECT_EQ(others(), wantEvents);
    while (m_doc->GetUndoIndex() > undo) ASSERT_TRUE(m_doc->Undo());
    EXPECT_EQ(others(), events);
  }
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// Without a selection the range brings what the staff holds there: the host's notes, the score
// data's notes (those that sound through a host note come as notes of the score data, not as
// plain events beside them, and a silent one comes too) and its marks; on a link block what it
// shows of its source block, at the link's place. One step. (The score data's own notes are made
// outside the undo history: each case has a song of its own.)
enum class RangeSong { kScoreNotesAndAMark, kALinkBlock };
struct RangeCase {
  const char* what;
  RangeSong song;
  int fromBar, insertBar, count;  // a measure's range
};
class RepeatWithoutASelection : public PaneRepeat, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RepeatWithoutASelection, BringsWhatTheStaffHoldsInTheRange) {
  const RangeCase& c = GetParam();
  SCOPED_TRACE(c.what);
  const int q = m_q, bar = m_bar, t = q / 3;
  using Times = std::vector<std::pair<int, int>>;
  Times host = {{0, 60}, {q, 64}, {bar + q, 67}}, score;
  std::vector<int> marks;
  // Measure 1's own notes of the score data and its mark, as they are copied.
  Times ownScore;
  if (c.song == RangeSong::kScoreNotesAndAMark) {
    // A triplet that sounds on beat 3, a silent note on beat 4, a mark on beat 2.
    ASSERT_EQ(m_layout->InsertTuplet(72, -1, 2 * q, 1, t, 2 * 256 + 3, 100), 0u);
    AddItemTo(m_midi, m_block, {{3 * q, 74, q}});
    AddScoreMarkAt(m_block, 7, q);
    ownScore = {{2 * q, 72}, {2 * q + t, 72}, {2 * q + 2 * t, 72}, {3 * q, 74}};
    host.insert(host.end(), {{2 * q, 72}, {2 * q + t, 72}, {2 * q + 2 * t, 72}});
    marks = {q};
  } else {
    // A silent note on beat 3 and a mark on beat 4, shown again by a link block in measures 9-10.
    AddItemTo(m_midi, m_block, {{2 * q, 72, q}});
    AddScoreMarkAt(m_block, 7, 3 * q);
    ASSERT_NE(AddLink(m_midi, m_block, 8 * bar, 10 * bar), nullptr);
    ownScore = {{2 * q, 72}};
    marks = {3 * q};
  }
  AfxPumpPending();
  // The new triplet is selected: nothing is, for the range to be taken.
  ASSERT_TRUE(m_staff->BeginEdit(u""));
  m_staff->ClearEventSelection();
  ASSERT_TRUE(m_staff->EndEdit(TRUE));
  score = ownScore;
  // What measure `fromBar` shows: measure 1's notes, moved there.
  const Times shown = {{0, 60}, {q, 64}};
  const int undo = m_doc->GetUndoIndex();
  ASSERT_EQ(m_layout->RepeatRange(c.fromBar * bar, (c.fromBar + 1) * bar, c.insertBar * bar, c.count), 0u);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  for (int k = 0; k < c.count; ++k) {
    const int at = (c.insertBar + k) * bar;
    for (const auto& [time, key] : shown) host.push_back({at + time, key});
    for (const auto& [time, key] : ownScore) score.push_back({at + time, key});
    if (c.song == RangeSong::kScoreNotesAndAMark)
      for (int i = 0; i < 3; ++i) host.push_back({at + 2 * q + i * t, 72});
    marks.push_back(at + marks.front());
  }
  std::sort(host.begin(), host.end());
  std::sort(score.begin(), score.end());
  EXPECT_EQ(Notes(), host) << "the host's notes, each note of the score data sounding once";
  EXPECT_EQ(ScoreItems(m_midi), score);
  EXPECT_EQ(ScoreMarkTimes(m_midi), marks);
}

INSTANTIATE_TEST_SUITE_P(
    PaneRepeat, RepeatWithoutASelection,
    ::testing::Values(RangeCase{"measure 1, twice from measure 3", RangeSong::kScoreNotesAndAMark, 0, 2, 2},
                      RangeCase{"a link block's first measure, once at measure 5", RangeSong::kALinkBlock, 8, 4, 1}));

}  // namespace
}  // namespace zep::staff::test
