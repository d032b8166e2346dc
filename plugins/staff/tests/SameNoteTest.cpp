// The staff pane's Insert Same Note and Append commands on a real song: the notes of the latest
// start before the caret copied to it at the palette's length and velocity, and selected notes
// joined with their neighbours of the same pitch, each command one undoable edit.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "framework/doc/Lists.h"
#include "platform/afx/ui/App.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"
#include "plugins/staff/window/TrackNotes.h"

namespace zep::staff::test {
namespace {

class SameNote : public StaffPaneLayoutTest {
 protected:
  // A note of the block: song time, key, length, velocity.
  using Held = std::tuple<int, int, int, int>;
  std::vector<Held> Notes(POSITION block = nullptr) {
    if (!block) block = m_block;
    _MPBLOCKINFO b{};
    EXPECT_TRUE(m_staff->GetBlock(m_midi, block, &b, 31));
    CoTaskMemFree(b.name);
    if (b.attach) b.attach->Release();
    std::vector<Held> notes;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.kind == MPEVENT_NOTE)
        notes.emplace_back(static_cast<int>(b.start + e.time), e.bytes[0], static_cast<int>(e.duration), e.bytes[1]);
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    std::sort(notes.begin(), notes.end());
    return notes;
  }
  // The block's notes at these times selected, the others not.
  void Select(const std::vector<int>& times) {
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    ASSERT_TRUE(m_staff->BeginEdit(u""));
    m_staff->ClearEventSelection();
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (std::find(times.begin(), times.end(), static_cast<int>(e.time)) != times.end()) {
        POSITION at = event;
        m_staff->MarkEvent(m_midi, m_block, &at);
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  }
  std::string UndoName() {
    std::string name;
    EXPECT_TRUE(m_doc->GetUndoName(&name));
    return name;
  }
};

TEST_F(SameNote, TheChordOfTheLatestStartBeforeTheCaretIsCopiedToItAtThePalettesLengthAndVelocity) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{0, 67, q}, {q, 60, q}, {q, 64, 2 * q}, {bar + 2 * q, 72, q}});
  const std::vector<Held> before = Notes();
  std::vector<int> sounded;
  ASSERT_EQ(m_layout->InsertSameNote(bar, q / 2, 90, &sounded), 0u);
  std::vector<Held> want = before;
  want.insert(want.end(), {{bar, 60, q / 2, 90}, {bar, 64, q / 2, 90}});
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Notes(), want) << "C and E of beat 2 once more at measure 2, nothing of the G before them";
  std::sort(sounded.begin(), sounded.end());
  EXPECT_EQ(sounded, (std::vector<int>{60, 64}));
  EXPECT_EQ(UndoName(), "Insert Event");
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(Notes(), before) << "one step takes it back";

  // The caret before any note start: nothing to copy.
  sounded.clear();
  EXPECT_EQ(m_layout->InsertSameNote(0, q, 90, &sounded), 0u);
  EXPECT_EQ(Notes(), before);
  EXPECT_TRUE(sounded.empty());
}

// A caret between the blocks, before the current one: Insert Same Note and a paste put the copy
// at the current block's start.
TEST_F(SameNote, ACaretBeforeTheCurrentBlockInsertsAtItsStart) {
  const int q = m_q, bar = m_bar;
  // The staff's blocks: measures 1-8 holds the note, a second one from measure 10 is current.
  AddNotesTo(m_midi, m_block, {{q, 62, q}});
  const POSITION later = AddBlock(m_midi, 9 * bar, 12 * bar);
  m_layout->m_curBlock = later;
  ASSERT_EQ(m_layout->InsertSameNote(8 * bar + q, q, 80, nullptr), 0u);
  EXPECT_EQ(Notes(later), (std::vector<Held>{{9 * bar, 62, q, 80}}));
  ASSERT_TRUE(m_doc->Undo());
  Select({q});
  IStorage* copy = nullptr;
  {
    CDocAccess read(m_staff);
    copy = m_layout->CopySelection();
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(m_layout->PasteStorage(copy, 8 * bar + q), 0u);
  EXPECT_EQ(Notes(later), (std::vector<Held>{{9 * bar, 62, q, 100}}));
  EXPECT_EQ(m_layout->PasteStorage(copy, 12 * bar + q), IDS_OUT_OF_BLOCK) << "after the last block: refused";
  copy->Release();
}

TEST_F(SameNote, AppendJoinsSelectedNotesWithTheirNeighboursOfThePitch) {
  const int q = m_q;
  struct Case {
    const char* what;
    std::vector<Note> notes;
    std::vector<int> selected;
    bool forward;
    bool changed;
    std::vector<std::pair<int, int>> after;  // time and length of what remains, in time order
  };
  const Case cases[] = {
      {"three selected Cs in a row, D after them: the first lasts to the end of the third",
       {{0, 60, q}, {q, 60, q}, {2 * q, 60, q}, {3 * q, 62, q}}, {0, q, 2 * q}, true, true,
       {{0, 3 * q}, {3 * q, q}}},
      {"one selected C takes over the next C past a D, whether that one is selected or not",
       {{0, 60, q}, {q, 62, q}, {2 * q, 60, 2 * q}}, {0}, true, true,
       {{0, 4 * q}, {q, q}}},
      {"backward: the C before the selected one lasts over it",
       {{0, 60, q / 2}, {q, 64, q}, {2 * q, 60, q}}, {2 * q}, false, true,
       {{0, 3 * q}, {q, q}}},
      {"no note of the pitch next to it: nothing changes",
       {{0, 60, q}, {q, 62, q}}, {0}, true, false,
       {{0, q}, {q, q}}},
      {"backward from the first C: nothing before it",
       {{0, 60, q}, {q, 60, q}}, {0}, false, false,
       {{0, q}, {q, q}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const POSITION block = m_block;
    AddNotesTo(m_midi, block, c.notes);
    Select(c.selected);
    EXPECT_EQ(m_layout->AppendNotes(c.forward), c.changed);
    std::vector<std::pair<int, int>> after;
    for (const auto& [time, key, length, velocity] : Notes()) after.push_back({time, length});
    EXPECT_EQ(after, c.after);
    if (c.changed) {
      EXPECT_EQ(UndoName(), "Connect notes");
    }
    // The next case starts from an empty block.
    ASSERT_TRUE(m_doc->BeginUndo("clear"));
    for (POSITION p = m_doc->GetFirstEventPosition(m_midi, block); p;) {
      const POSITION here = p;
      SongEventData d;
      if (!m_doc->GetNextEvent(m_midi, block, &p, &d, FALSE)) break;
      m_doc->DeleteEvent(m_midi, block, here, FALSE);
    }
    m_doc->EndUndo(TRUE);
  }
}

// The Same commands put in place of the selection the current row's notes like its first selected
// one: of its note number, its pitch class, its channel or its start. Without a selected note
// they do nothing.
TEST_F(SameNote, TheSameCommandsSelectTheRowsNotesLikeItsFirstSelectedOne) {
  const int q = m_q;
  AddNotesTo(m_midi, m_block,
             {{0, 60, q, 0}, {0, 64, q, 2}, {q, 72, q, 1}, {2 * q, 62, q, 0}, {4 * q, 60, q, 1}, {4 * q, 67, q, 0},
              {5 * q, 61, q, 1}});
  // The notes selected now, as (time, key).
  auto selected = [&] {
    CDocAccess read(m_staff);
    std::vector<std::pair<int, int>> out;
    for (const TrackNote& n : NotesOf(m_staff, m_midi))
      if (n.selected) out.emplace_back(n.time, n.key);
    std::sort(out.begin(), out.end());
    return out;
  };
  // Only the note of that time and key selected.
  auto selectOne = [&](int time, int key) {
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    ASSERT_TRUE(m_staff->BeginEdit(u""));
    m_staff->ClearEventSelection();
    for (BOOL ok = m_staff->GetFirstEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_midi, m_block, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (static_cast<int>(e.time) == time && e.bytes[0] == key) {
        POSITION at = event;
        m_staff->MarkEvent(m_midi, m_block, &at);
      }
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
  };
  struct Case {
    const char* what;
    int rule;
    std::pair<int, int> reference;
    std::vector<std::pair<int, int>> want;
  };
  const Case cases[] = {
      {"Same Type: the note number", 0, {4 * q, 60}, {{0, 60}, {4 * q, 60}}},
      {"Same Event: every octave of the pitch class", 1, {4 * q, 60}, {{0, 60}, {q, 72}, {4 * q, 60}}},
      {"Same Channel: the reference's channel", 2, {4 * q, 60}, {{q, 72}, {4 * q, 60}, {5 * q, 61}}},
      {"Same Location: the notes starting with it", 3, {4 * q, 60}, {{4 * q, 60}, {4 * q, 67}}},
      {"Same Channel from a note of another channel", 2, {2 * q, 62}, {{0, 60}, {2 * q, 62}, {4 * q, 67}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    selectOne(c.reference.first, c.reference.second);
    {
      CDocAccess read(m_staff);
      EXPECT_TRUE(m_layout->HasSameReference());
    }
    EXPECT_TRUE(m_layout->SelectSame(c.rule));
    EXPECT_EQ(selected(), c.want);
  }
  ASSERT_TRUE(m_staff->BeginEdit(u""));
  m_staff->ClearEventSelection();
  ASSERT_TRUE(m_staff->EndEdit(TRUE));
  {
    CDocAccess read(m_staff);
    EXPECT_FALSE(m_layout->HasSameReference());
  }
  EXPECT_FALSE(m_layout->SelectSame(0)) << "no selected note: nothing to match";
  EXPECT_TRUE(selected().empty());
}

TEST_F(SameNote, SemitoneUpAndDownMoveTheSelectedNotesInsideTheKeys) {
  const int q = m_q;
  AddNotesTo(m_midi, m_block, {{0, 60, q}, {q, 127, q}, {2 * q, 0, q}, {3 * q, 64, q}});
  auto keys = [&] {
    std::vector<int> k;
    for (const auto& [time, key, length, velocity] : Notes()) k.push_back(key);
    return k;
  };
  Select({0, q, 2 * q});
  ASSERT_TRUE(m_layout->TransposeSelectedNotes(1));
  EXPECT_EQ(keys(), (std::vector<int>{61, 127, 1, 64})) << "127 stays 127; the unselected E stays";
  EXPECT_EQ(UndoName(), "Event change");
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(keys(), (std::vector<int>{60, 127, 0, 64})) << "one step";
  Select({2 * q});
  EXPECT_FALSE(m_layout->TransposeSelectedNotes(-1)) << "0 stays 0: nothing moves";
  EXPECT_EQ(keys(), (std::vector<int>{60, 127, 0, 64}));
}

TEST_F(SameNote, AppendIsOneStepThatUndoesWhole) {
  const int q = m_q;
  AddNotesTo(m_midi, m_block, {{0, 60, q}, {q, 60, q}, {2 * q, 60, q}, {3 * q, 62, q}});
  const std::vector<Held> before = Notes();
  Select({0, q, 2 * q});
  ASSERT_TRUE(m_layout->AppendNotes(true));
  ASSERT_EQ(Notes().size(), 2u);
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(Notes(), before);
}

}  // namespace
}  // namespace zep::staff::test

namespace zep::staff::test {
namespace {

// The score data's notes take part: the latest start before the caret may be one of its notes
// that sounds, one that sounds nothing, or one a link block shows from its source block; what
// starts there is copied to the caret at the palette's length and velocity and sounded. (The
// score data's own notes are made outside the undo history: each case has a song of its own.)
enum class Arrangement { kSoundingAfterHost, kHostAfterScore, kSilentAfterHost, kThroughALink };
struct SameNoteCase {
  const char* what;
  Arrangement song;
  int caretBars, caretBeats;
  int key;  // of the one note copied
};
class SameNoteOfTheScoreData : public SameNote, public ::testing::WithParamInterface<SameNoteCase> {
 protected:
  // The case's song; the block the copy goes to.
  POSITION Arrange(Arrangement song) {
    const int q = m_q;
    switch (song) {
      case Arrangement::kSoundingAfterHost:
        AddNotesTo(m_midi, m_block, {{0, 60, q}});
        // A triplet of the score data on beat 2: its last note starts latest.
        EXPECT_EQ(m_layout->InsertTuplet(72, -1, q, 1, q / 3, 2 * 256 + 3, 100), 0u);
        return m_block;
      case Arrangement::kHostAfterScore:
        AddItemTo(m_midi, m_block, {{0, 72, q}});
        AddNotesTo(m_midi, m_block, {{q, 60, q}});
        return m_block;
      case Arrangement::kSilentAfterHost:
        AddNotesTo(m_midi, m_block, {{0, 60, q}});
        AddItemTo(m_midi, m_block, {{q, 74, q}});
        return m_block;
      case Arrangement::kThroughALink:
        AddItemTo(m_midi, m_block, {{q, 72, q}});
        EXPECT_NE(AddLink(m_midi, m_block, 8 * m_bar, 10 * m_bar), nullptr);
        return AddBlock(m_midi, 10 * m_bar, 12 * m_bar);
    }
    return nullptr;
  }
};

TEST_P(SameNoteOfTheScoreData, IsRepeatedAtTheCaret) {
  const SameNoteCase& c = GetParam();
  SCOPED_TRACE(c.what);
  const int q = m_q, caret = c.caretBars * m_bar + c.caretBeats * q;
  const POSITION block = Arrange(c.song);
  AfxPumpPending();
  m_layout->m_curBlock = block;
  std::vector<int> sounded;
  EXPECT_EQ(m_layout->InsertSameNote(caret, q / 2, 90, &sounded), 0u);
  std::vector<Held> atCaret;
  for (const Held& n : Notes(block))
    if (std::get<0>(n) == caret) atCaret.push_back(n);
  EXPECT_EQ(atCaret, (std::vector<Held>{{caret, c.key, q / 2, 90}}));
  EXPECT_EQ(sounded, std::vector<int>{c.key});
}

INSTANTIATE_TEST_SUITE_P(
    SameNote, SameNoteOfTheScoreData,
    ::testing::Values(
        SameNoteCase{"a sounding note of the score data after the host's note", Arrangement::kSoundingAfterHost, 1, 0, 72},
        SameNoteCase{"the host's note after one of the score data", Arrangement::kHostAfterScore, 1, 0, 60},
        SameNoteCase{"a silent note of the score data after the host's note", Arrangement::kSilentAfterHost, 1, 0, 74},
        SameNoteCase{"a link block's note from its source, later than the source's own", Arrangement::kThroughALink, 10, 1,
                     72}));

}  // namespace
}  // namespace zep::staff::test
