// Notes made from targets and from the song's note events, and note attributes changed
// through the staff window's interface on a connected score object.
#include "plugins/score/data/tests/ScoreWriteFixture.h"

namespace zep::score::test {
namespace {

class NoteCommands : public ScoreCommandTest {
 protected:
  void SetUp() override {
    ScoreCommandTest::SetUp();
    Listen(m_score);
  }
};

TEST_F(NoteCommands, MakeNotesGroupsTheTargetsFromTheEarliest) {
  ASSERT_EQ(StaffCommand([&] {
              // The times are given out of order on purpose: the earliest, 2240, becomes the
              // group's time, and the notes are sorted to offsets 0, 240 and 720 from it.
              for (LONG t : {2480, 2240, 2960}) EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, nullptr, 0, 0, Note(t, 61)), S_OK);
              return m_data->MakeNotes(m_midi, m_block, 3, 2);
            }),
            S_OK);
  CArt* g = Newest();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_groupTime, 2240);
  ASSERT_EQ(g->m_objects.GetCount(), 3);
  const LONG offsets[] = {0, 240, 720};
  for (int i = 0; i < 3; ++i) {
    const auto* n = static_cast<CNote*>(g->GetItem(i));
    EXPECT_EQ(n->m_timeOffset, offsets[i]);
    // A note stores its written pitch and the accidental apart: 60 with accidental 4 sounds as 61,
    // the key the events below carry.
    EXPECT_EQ(n->m_pitch, 60);  // C# in C major
    EXPECT_EQ(n->m_accidental, 4u);
    EXPECT_EQ(n->m_lineCodes[3], 3);
    EXPECT_EQ(n->m_lineNumbers[3], 0);
    EXPECT_EQ(n->m_voice, 2);
  }
  // A finished command uses up its targets; any left over would be taken into the next one.
  EXPECT_TRUE(m_score->m_targets.IsEmpty());
  const std::vector<SongNote> want = {{2240, MPEVENT_NOTE, 61, 90, 4, g->m_art},
                                      {2480, MPEVENT_NOTE, 61, 90, 4, g->m_art},
                                      {2960, MPEVENT_NOTE, 61, 90, 4, g->m_art}};
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
  // Three notes in one group make one notification, not three.
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_ATTACH}));
  EXPECT_EQ(Numbers(m_score->FindTrack(m_midi)->m_items), (std::vector<LONG>{g->m_art}));
}

TEST_F(NoteCommands, ASpellingReachesTheUntouchedTiePartners) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 61, 100}, {480, 61, 100}});
  // This links the two notes, of equal pitch and 480 ticks apart, as tie partners. Without it the
  // second would not follow a change to the first.
  for (int i = 0; i < 2; ++i) static_cast<CNote*>(g->GetItem(i))->SetLine(0, 2, 0);
  // The group has to be in the song before the command runs, as the command replaces the events of
  // an existing group. The log is then emptied so that it holds the command's notifications alone.
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  m_log->m_entries.clear();
  // The target names the new written pitch, 62. With accidental 2, which lowers by one, the sound
  // stays at 61.
  NOTEDATA target = Note(2000, 62);
  ASSERT_EQ(StaffCommand([&] {
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, nullptr, g->m_art, 0, target), S_OK);
              return m_data->SetNoteAttribute(1, 2, 0);  // Db
            }),
            S_OK);
  CArt* succ = Newest();
  ASSERT_NE(succ, g);
  EXPECT_EQ(g->m_live, 0);
  for (int i = 0; i < 2; ++i) {
    const auto* n = static_cast<CNote*>(succ->GetItem(i));
    EXPECT_EQ(n->m_pitch, 62) << i;
    // Only the low three bits hold the accidental itself. The first note also has 0x80 set because
    // it was the one targeted, so the two are equal just under this mask.
    EXPECT_EQ(n->m_accidental & 7, 2u) << i;
    EXPECT_EQ(n->m_changed, 0u) << i;
  }
  EXPECT_EQ(static_cast<CNote*>(succ->GetItem(0))->m_accidental, 0x82u);  // set explicitly
  // The same sound, now written as D flat.
  const std::vector<SongNote> want = {{2000, MPEVENT_NOTE, 61, 90, 4, succ->m_art},
                                      {2480, MPEVENT_NOTE, 61, 90, 4, succ->m_art}};
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
  // The old group is withdrawn before its successor is announced.
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_DETACH, SCORENOTIFY_ATTACH}));
  EXPECT_EQ(Numbers(m_score->FindTrack(m_midi)->m_items), (std::vector<LONG>{succ->m_art}));
}

TEST_F(NoteCommands, PlainNotesBecomeScoreNotes) {
  const POSITION accented = PlainNote(100, 66);
  const POSITION kept = PlainNote(500, 70, 30);
  ASSERT_EQ(StaffCommand([&] {
              // The target's time is 0, yet the group ends up at 2020: the time comes from the
              // recorded event, at 100 in a block starting at 1920.
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, accented, -1, -1, Note(0, 66)), S_OK);
              return m_data->SetNoteAttribute(4, 3, 0);
            }),
            S_OK);
  CArt* g = Newest();
  ASSERT_NE(g, nullptr);
  const auto* n = static_cast<CNote*>(g->GetItem(0));
  EXPECT_EQ(n->m_accent, 3);
  EXPECT_EQ(n->m_pitch, 65);  // F#, spelt in the key at its song time
  EXPECT_EQ(n->m_accidental, 4u);
  EXPECT_EQ(g->m_groupTime, 2020);
  auto events = Events(m_score, m_midi, m_block);
  // The second plain note is still in the block, untouched, since it was not a target.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (SongNote{2020, MPEVENT_NOTE, 66, 77, 4, g->m_art}));  // regenerated

  // Code 6 keeps the recorded event as the performance: no regeneration.
  ASSERT_EQ(StaffCommand([&] {
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, kept, -1, -1, Note(0, 70)), S_OK);
              return m_data->SetNoteAttribute(6, 9, 0);
            }),
            S_OK);
  CArt* k = Newest();
  ASSERT_NE(k, g);
  const auto* kn = static_cast<CNote*>(k->GetItem(0));
  EXPECT_EQ(kn->m_code6, 9);
  // The length is the recorded event's own 30 ticks.
  EXPECT_EQ(kn->m_length, 30u);
  EXPECT_EQ(kn->m_channel, 3u);
  events = Events(m_score, m_midi, m_block);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], (SongNote{2420, MPEVENT_NOTE, 70, 77, 4, k->m_art}));
  // Events already in a group, and other kinds, are consumed unchanged.
  const POSITION grouped = k->m_generated.GetHead();
  ASSERT_EQ(StaffCommand([&] {
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, grouped, -1, -1, Note(0, 70)), S_OK);
              return m_data->SetNoteAttribute(3, 1, 0);
            }),
            S_OK);
  EXPECT_EQ(Newest(), k);
  EXPECT_EQ(m_data->SetNoteAttribute(7, 0, 0), E_FAIL);  // outside the edit as well
}

TEST_F(NoteCommands, MergingKeepsTheRecordedNotesAsOnePerformance) {
  const POSITION a = PlainNote(0, 60, 100);
  const POSITION b = PlainNote(300, 64, 200);
  ASSERT_EQ(StaffCommand([&] {
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, a, -1, -1, Note(0, 60)), S_OK);
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, b, -1, -1, Note(0, 64)), S_OK);
              return m_data->MergeEventsToNote(5, 0x45, 0);
            }),
            S_OK);
  CArt* g = Newest();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->m_objects.GetCount(), 1);
  const auto* n = static_cast<CNote*>(g->GetItem(0));
  // The merged note reaches from the first event's start to the last one's end: 0 to 300 + 200, so
  // 500, with the gap from 100 to 300 included.
  EXPECT_EQ(n->m_length, 500u);
  EXPECT_EQ(n->m_recorded, 1u);
  EXPECT_EQ(n->m_guitar, 0x45);  // as a whole
  EXPECT_EQ(g->m_groupTime, 1920);
  // One written note now stands for two events, which keep their own keys, times and velocities
  // and share the group's number.
  const std::vector<SongNote> want = {{1920, MPEVENT_NOTE, 60, 77, 4, g->m_art},
                                      {2220, MPEVENT_NOTE, 64, 77, 4, g->m_art}};
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
}

TEST_F(NoteCommands, AGraceNoteSoundsAtItsTime) {
  GRACEDATA grace{};
  grace.graceKind = 1;
  grace.time = 3000;
  grace.length = 60;
  grace.pitch = 71;
  grace.velocity = 50;
  grace.channel = 4;
  const int before = static_cast<int>(m_score->ArtMap().GetCount());
  // Adding a grace note opens no edit by itself, so without one it fails. The message shows how
  // many groups the failed call left in the map.
  EXPECT_EQ(m_data->AddGrace(m_midi, m_block, grace), E_FAIL) << m_score->ArtMap().GetCount() - before;
  // The staff window holds the host edit itself.
  ASSERT_EQ(Song().EventList()->BeginEdit(1, u"Grace"), S_OK);
  EXPECT_EQ(m_data->AddGrace(m_midi, m_block, grace), S_OK);
  EXPECT_EQ(Song().EventList()->EndEdit(TRUE), S_OK);
  // The edit was opened on the host's event list and not through the score, so the score's own
  // flag must stay clear.
  EXPECT_FALSE(m_score->editOpen);
  CArt* g = Newest();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->GetItem(0)->IsKindOf(RUNTIME_CLASS(CGrace)));
  EXPECT_EQ(g->m_groupTime, 3000);
  EXPECT_EQ(Events(m_score, m_midi, m_block), (std::vector<SongNote>{{3000, MPEVENT_NOTE, 71, 50, 4, g->m_art}}));
}

TEST_F(NoteCommands, TransposingRespellsTheTargetsAndTheirTiePartners) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 100}, {480, 60, 100}, {960, 62, 100}});
  // Indexes the group passed in, so the same helper serves the old group and, after the command,
  // its successor.
  auto note = [](CArt* a, int i) { return static_cast<CNote*>(a->GetItem(i)); };
  note(g, 0)->SetLine(0, 2, 0);
  note(g, 1)->SetLine(0, 2, 0);
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  m_log->m_entries.clear();
  ASSERT_EQ(StaffCommand([&] {
              // Only the first note is a target; the second changes because it is tied to it, and
              // the third must stay as it is.
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, nullptr, g->m_art, 0, Note(2000, 60)), S_OK);
              return m_data->Transpose(1);
            }),
            S_OK);
  CArt* succ = Newest();
  ASSERT_NE(succ, g);
  const struct {
    BYTE pitch;
    DWORD accidental;
  } want[] = {{60, 4}, {60, 4}, {62, 0}};  // C#, its tie partner too, D untouched
  for (int i = 0; i < 3; ++i) {
    // One semitone up is written as an accidental: the pitch stays 60 and the accidental becomes
    // 4, which sounds as 61.
    EXPECT_EQ(note(succ, i)->m_pitch, want[i].pitch) << i;
    EXPECT_EQ(note(succ, i)->m_accidental, want[i].accidental) << i;
    EXPECT_EQ(note(succ, i)->m_changed, 0u) << i;
  }
  std::vector<BYTE> keys;
  for (const auto& e : Events(m_score, m_midi, m_block)) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<BYTE>{61, 61, 62}));
  // Transposing announces the replacement first and then detaches the old group and attaches the
  // new one.
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_REPLACE, SCORENOTIFY_DETACH, SCORENOTIFY_ATTACH}));
}

}  // namespace
}  // namespace zep::score::test
