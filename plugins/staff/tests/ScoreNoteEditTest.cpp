// Notes of the score data edited in the staff pane on a real song: moved, transposed and given
// a length or velocity from the selection on every kind of staff, each change asked of the score
// data, which moves its notes and their sound together in the one undoable step.
#include <algorithm>
#include <functional>
#include <ostream>
#include <tuple>
#include <vector>

#include "platform/afx/ui/App.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"
#include "plugins/staff/window/TrackNotes.h"

namespace zep::staff::test {
namespace {

class ScoreNoteEdits : public StaffPaneLayoutTest {
 protected:
  // A note of the score data: song time, sounding pitch, length, velocity, channel.
  struct Item {
    int time, pitch, length, velocity, channel;
    bool operator==(const Item&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Item& i) {
      return os << "{" << i.time << ", " << i.pitch << ", " << i.length << ", " << i.velocity << ", " << i.channel << "}";
    }
  };
  std::vector<Item> Items() {
    CDocAccess read(m_staff);
    std::vector<Item> found;
    POSITION p = nullptr;
    if (!m_staff->GetScoreItemList(m_midi, &p)) return found;
    for (int guard = 0; p && guard < 100; ++guard) {
      int art = -1, items = 0, at = 0;
      if (m_staff->FindScoreItem(m_midi, p, &art) && art >= 0 && m_staff->GetScoreItemCount(art, &items) &&
          m_staff->GetScoreBlockTime(art, &at))
        for (int i = 0; i < items; ++i) {
          SCOREITEMRECORD r{};
          if (m_staff->GetScoreItem(art, i, &r))
            found.push_back({at + r.timeOffset, CStaffLayout::SoundingPitch(r), static_cast<int>(r.length), r.velocity,
                             static_cast<int>(r.channel)});
        }
      if (!m_staff->NextScoreItem(m_midi, &p)) break;
    }
    std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) { return a.time < b.time; });
    return found;
  }
  // The block's note events: time, key, channel, whether the score data's note sounds through it.
  std::vector<std::tuple<int, int, int, bool>> Events() {
    CDocAccess read(m_staff);
    std::vector<std::tuple<int, int, int, bool>> found;
    for (const TrackNote& n : NotesOf(m_staff, m_midi)) {
      tagMPEVENT e{};
      if (m_staff->GetEventEx(m_midi, n.block, n.event, &e, 0x203F0FFF))
        found.push_back({n.time, n.key, static_cast<int>(e.channel), n.scored});
      ClearEventRecord(&e);
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  // Selects the block's notes of the keys given (every note without keys).
  void SelectKeys(std::initializer_list<int> keys) {
    CDocEdit edit(m_staff, "");
    m_staff->ClearEventSelection();
    ForEachBlockEvent(m_staff, m_midi, m_block, [&](POSITION event, const tagMPEVENT& e) {
      if (e.kind != MPEVENT_NOTE || (keys.size() && std::find(keys.begin(), keys.end(), e.bytes[0]) == keys.end())) return;
      POSITION marked = event;
      m_staff->MarkEvent(m_midi, m_block, &marked);
    });
  }
  // The note of a key handed to the score data as one note of its own.
  void ToScore(int key) {
    SelectKeys({key});
    ASSERT_TRUE(m_layout->ChangeToScore({3, 2, 2}, 0)) << key;
    AfxPumpPending();
  }
  std::string UndoName() {
    std::string name;
    EXPECT_TRUE(m_doc->GetUndoName(&name));
    return name;
  }
};

// On every kind of staff the selected note of the score data moves the way a host note does, by
// a request to the score data: in time no earlier than its block, to the step reached in the key
// (spelled there), on a percussion staff to the group of the row reached, on a tablature to the
// string reached at its fret (Alt: at its pitch) on that string's channel; a semitone from its
// sounding pitch. Its sound follows, the host note selected beside it moves too, one step each.
TEST_F(ScoreNoteEdits, ANoteOfTheScoreDataMovesByRequestOnEveryKindOfStaff) {
  const int q = m_q, bar = m_bar;
  // Fret 5 of the third string (G 55, channel 3) on a tablature; a host note before it.
  AddNotesTo(m_midi, m_block, {{bar, 64, q, 3}, {bar + q, 60, q, 3}});
  ToScore(60);
  const Item kept{bar + q, 60, q, 100, 3};
  ASSERT_EQ(Items(), std::vector<Item>{kept});
  CStaffSetting& s = *m_layout->m_rows[0].setting;
  CStaffSetting plain;
  plain.CopyFrom(s);
  auto percussion = [&] { MakePercussionSetting(&s, {{2, 6, 0, 60}, {3, 8, 0, 42}, {4, 4, 0, 47}}, 0); };
  auto tablature = [&] { MakeTablatureSetting(&s, 6, 3); };
  auto move = [&](int ticks, int steps, bool alt = false) {
    return [=, this] { return m_layout->MoveSelectedNotes(ticks, steps, alt); };
  };
  auto semitone = [&](int by) {
    return [=, this] { return m_layout->TransposeSelectedNotes(by); };
  };
  struct Case {
    const char* what;
    std::function<void()> staff;
    std::function<BOOL()> edit;
    int time, pitch, channel;  // the score data's note afterwards
    std::tuple<int, int, int> host;  // the host note: time, key, channel
  };
  const Case cases[] = {
      {"a beat later", nullptr, move(q, 0), bar + 2 * q, 60, 3, {bar + q, 64, 3}},
      {"before the block's start: at its start", nullptr, move(-3 * bar, 0), 0, 60, 3, {0, 64, 3}},
      {"two steps up: C to E in C major", nullptr, move(0, -2), bar + q, 64, 3, {bar, 67, 3}},
      {"a step down: C to B", nullptr, move(0, 1), bar + q, 59, 3, {bar, 62, 3}},
      {"a semitone up", nullptr, semitone(1), bar + q, 61, 3, {bar, 65, 3}},
      {"a semitone down", nullptr, semitone(-1), bar + q, 59, 3, {bar, 63, 3}},
      {"percussion, two steps down: row 8's group", percussion, move(0, 2), bar + q, 42, 3, {bar, 64, 3}},
      {"percussion, two steps up and a beat later: row 4's", percussion, move(q, -2), bar + 2 * q, 47, 3, {bar + q, 64, 3}},
      {"tablature, a line down: the fourth string (D 50) at fret 5", tablature, move(0, 2), bar + q, 55, 4, {bar, 59, 4}},
      {"tablature, a line up: the second string (B 59)", tablature, move(0, -2), bar + q, 64, 2, {bar, 68, 2}},
      {"tablature with Alt: the pitch kept on the fourth string", tablature, move(0, 2, true), bar + q, 60, 4, {bar, 64, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.CopyFrom(plain);
    if (c.staff) c.staff();
    SelectKeys({});
    const int undo = m_doc->GetUndoIndex();
    ASSERT_TRUE(c.edit());
    AfxPumpPending();
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
    EXPECT_EQ(UndoName(), "Event change");
    EXPECT_EQ(Items(), (std::vector<Item>{{c.time, c.pitch, q, 100, c.channel}}));
    const auto [hostTime, hostKey, hostChannel] = c.host;
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    const auto& own = std::get<3>(events[0]) ? events[1] : events[0];
    const auto& sound = std::get<3>(events[0]) ? events[0] : events[1];
    EXPECT_EQ(own, std::make_tuple(hostTime, hostKey, hostChannel, false)) << "the host note beside it";
    EXPECT_EQ(sound, std::make_tuple(c.time, c.pitch, c.channel, true)) << "the score data's note sounds where it stands";
    ASSERT_TRUE(m_doc->Undo());
    AfxPumpPending();
    EXPECT_EQ(Items(), std::vector<Item>{kept}) << "undone";
  }
  // Moves that change nothing ask nothing and make no step.
  s.CopyFrom(plain);
  percussion();
  SelectKeys({60});
  const int undo = m_doc->GetUndoIndex();
  EXPECT_FALSE(m_layout->MoveSelectedNotes(0, 1)) << "no group on the row a step away";
  s.CopyFrom(plain);
  tablature();
  EXPECT_FALSE(m_layout->MoveSelectedNotes(0, -6)) << "past the first string";
  EXPECT_EQ(Items(), std::vector<Item>{kept});
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
}

// The palette's note values and dynamics give the selected notes of the score data their length
// or velocity by request (the other values kept) beside the selected host notes, in one step;
// a note of the score data not selected keeps its own.
TEST_F(ScoreNoteEdits, TheSelectedNotesOfTheScoreDataTakeALengthOrAVelocity) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{bar, 64, q}, {bar + q, 60, q}, {bar + 3 * q, 67, q}});
  ToScore(60);
  ToScore(67);
  auto hostNote = [&] {
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi)) {
      tagMPEVENT e{};
      if (!n.scored && m_staff->GetEventEx(m_midi, n.block, n.event, &e, 0x203F0FFF)) {
        const std::pair<int, int> found{static_cast<int>(e.duration), e.bytes[1]};
        ClearEventRecord(&e);
        return found;
      }
      ClearEventRecord(&e);
    }
    return std::pair<int, int>{-1, -1};
  };
  const struct {
    const char* what;
    int length, velocity;
    int wantLength, wantVelocity;
  } cases[] = {
      {"an eighth", q / 2, 0, q / 2, 100},
      {"a dynamics' velocity", 0, 40, q, 40},
      {"both, the velocity held at 127", 2 * q, 300, 2 * q, 127},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectKeys({64, 60});
    const int undo = m_doc->GetUndoIndex();
    ASSERT_TRUE(m_layout->SetSelectedLengthVelocity(c.length, c.velocity));
    AfxPumpPending();
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
    EXPECT_EQ(UndoName(), "Event change");
    EXPECT_EQ(Items(), (std::vector<Item>{{bar + q, 60, c.wantLength, c.wantVelocity, 0}, {bar + 3 * q, 67, q, 100, 0}}));
    EXPECT_EQ(hostNote(), std::make_pair(c.wantLength, c.wantVelocity)) << "the host note beside it";
    ASSERT_TRUE(m_doc->Undo());
    AfxPumpPending();
  }
  // Only notes of the score data selected: the step is still made.
  SelectKeys({67});
  ASSERT_TRUE(m_layout->SetSelectedLengthVelocity(q / 4, 0));
  AfxPumpPending();
  EXPECT_EQ(Items(), (std::vector<Item>{{bar + q, 60, q, 100, 0}, {bar + 3 * q, 67, q / 4, 100, 0}}));
}

// The stem direction and the stave reach the selected notes of the score data through it (the
// stave fitted to a one-stave staff), beside the selected host note's own display bytes, in one
// step named "Event change".
TEST_F(ScoreNoteEdits, DirectionAndStaveReachTheSelectedNotesOfTheScoreData) {
  const int q = m_q, bar = m_bar;
  AddNotesTo(m_midi, m_block, {{bar, 64, q}, {bar + q, 60, q}});
  ToScore(60);
  const auto itemDisplay = [&] {
    CDocAccess read(m_staff);
    POSITION p = nullptr;
    int art = -1;
    SCOREITEMRECORD r{};
    const bool found = m_staff->GetScoreItemList(m_midi, &p) && p && m_staff->FindScoreItem(m_midi, p, &art) &&
                       art >= 0 && m_staff->GetScoreItem(art, 0, &r);
    return found ? std::make_pair(static_cast<int>(r.display0), static_cast<int>(r.display1)) : std::make_pair(-1, -1);
  };
  const auto hostDisplay = [&](int byte) {
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi)) {
      tagMPEVENT e{};
      if (n.scored || !m_staff->GetEventEx(m_midi, n.block, n.event, &e, 0x203F0FFF)) {
        ClearEventRecord(&e);
        continue;
      }
      ScoreAttachRecord attach{};
      m_staff->GetEventAttachment(&e, &attach);
      ClearEventRecord(&e);
      return static_cast<int>(attach.display[byte]);
    }
    return -1;
  };
  const struct {
    const char* what;
    int byte, value;
    std::pair<int, int> item;
    int host;
  } cases[] = {
      {"stems down", 0, 2, {2, 0}, 2},
      {"stems up", 0, 1, {1, 0}, 1},
      {"the third stave of a one-stave staff", 2, 3, {0, 1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectKeys({64, 60});
    const int undo = m_doc->GetUndoIndex();
    ASSERT_TRUE(m_layout->SetSelectedDisplay(c.byte, c.value));
    AfxPumpPending();
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
    EXPECT_EQ(UndoName(), "Event change");
    EXPECT_EQ(itemDisplay(), c.item);
    EXPECT_EQ(hostDisplay(c.byte), c.host);
    ASSERT_TRUE(m_doc->Undo());
    AfxPumpPending();
  }
}

// Connect notes takes the selected notes of the score data like the host's: the first note of a
// pitch, either kind, lasts to the latest end of the selected notes of that pitch, which go (the
// score data's through it); another pitch is left alone.
TEST_F(ScoreNoteEdits, ConnectNotesJoinsHostNotesAndNotesOfTheScoreData) {
  const int q = m_q, bar = m_bar;
  const auto hostNotes = [&] {
    CDocAccess read(m_staff);
    std::vector<std::tuple<int, int, int>> found;
    for (const TrackNote& n : NotesOf(m_staff, m_midi))
      if (!n.scored) found.push_back({n.time, n.key, n.length});
    std::sort(found.begin(), found.end());
    return found;
  };
  struct Case {
    const char* what;
    int scoreTime;  // the note of pitch 60 made the score data's
    std::vector<Item> items;
    std::vector<std::tuple<int, int, int>> hosts;
  };
  const Case cases[] = {
      {"the host note first", bar + 2 * q, {}, {{bar, 60, 3 * q}, {bar + q, 62, q}}},
      {"the score data's note first", bar, {{bar, 60, 3 * q, 100, 0}}, {{bar + q, 62, q}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int start = m_doc->GetUndoIndex();
    AddNotesTo(m_midi, m_block, {{c.scoreTime, 60, q}});
    ToScore(60);
    for (int t : {bar, bar + q, bar + 2 * q})
      if (t != c.scoreTime) AddNotesTo(m_midi, m_block, {{t, t == bar + q ? 62 : 60, q}});
    SelectKeys({60});
    ASSERT_TRUE(m_layout->CanConnectNotes());
    const int undo = m_doc->GetUndoIndex();
    ASSERT_TRUE(m_layout->ConnectNotes());
    AfxPumpPending();
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
    EXPECT_EQ(UndoName(), "Connect notes");
    EXPECT_EQ(Items(), c.items);
    EXPECT_EQ(hostNotes(), c.hosts);
    while (m_doc->GetUndoIndex() > start && m_doc->Undo()) AfxPumpPending();
    ASSERT_EQ(Items(), std::vector<Item>{}) << "the song as before the case";
  }
}

}  // namespace
}  // namespace zep::staff::test
