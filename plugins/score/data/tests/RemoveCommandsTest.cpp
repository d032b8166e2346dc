// Notation taken away through the staff window's interface: targets cleared, whole groups
// dissolved into plain events, and the per-object channels and display bytes.
#include "plugins/score/data/tests/ScoreWriteFixture.h"

namespace zep::score::test {
namespace {

// Fixture for commands that act on a list of edit targets in one block of the song. A test writes
// groups, runs a command through Command(), then compares the song's events, the old group and the
// newest one. An edit does not change a written group in place: the old one ends with m_live 0,
// and whatever notation is left moves to a successor under a new number.
class RemoveCommands : public ScoreCommandTest {
 protected:
  // A command with its targets (art, index, mode, request flags, channel).
  struct Target {
    // Number of the group, or -1 when the target is named by its event instead.
    LONG art;
    // Zero-based place in the group's object list, or -1 together with art.
    LONG index;
    BYTE mode;
    DWORD flags;
    // Position of a song event; used with art and index at -1.
    POSITION event = nullptr;
    DWORD channel = 0;
    // Number of the line to act on, or -1 when the target concerns no line.
    LONG lineId = -1;
  };
  // Adds the targets and runs f inside the same StaffCommand callback, so f finds them in place,
  // and hands back f's result. An empty list runs f with no targets.
  template <class F>
  HRESULT Command(std::initializer_list<Target> targets, F&& f) {
    return StaffCommand([&] {
      for (const Target& t : targets) {
        NOTEDATA n{};
        n.lineId = t.lineId;
        n.mode = t.mode;
        n.requestFlags = t.flags;
        n.channel = t.channel;
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this lambda has to
        // return an HRESULT.
        EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, t.event, t.art, t.index, n), S_OK);
      }
      return f();
    });
  }
  // Builds a note group and writes it to the song. Each note's event lands at the group time plus
  // its offset, so an offset of 100 in a group at 2000 gives 2100. Write reports success as 1, not
  // S_OK.
  CArt* Written(LONG time, std::initializer_list<NoteSpec> notes) {
    CArt* g = NoteGroup(m_score, m_midi, m_block, time, notes);
    EXPECT_EQ(Write(m_score, m_midi, m_block, g), 1);
    return g;
  }
};

TEST_F(RemoveCommands, DissolvingWholeGroupsLeavesPlainEventsWithoutMarkers) {
  CArt* notes = Written(2000, {{0, 60, 10}, {100, 62, 10}});
  CArt* mark = m_score->NewArt(m_midi, m_block);
  mark->m_groupTime = 3000;
  auto* m = new CMark;
  m->m_kind = 43;
  CRealBlk* blk = nullptr;
  ASSERT_TRUE(m->CreateRealBlk(&blk));
  CEvnt* marker = nullptr;
  ASSERT_TRUE(blk->AddNewEvnt(&marker));
  const BYTE bytes[] = {0x7F, 0x43, 0x00, 0x04};
  ASSERT_TRUE(marker->SetData(0, kEvData, 4, bytes));
  CEvnt* cc = nullptr;
  ASSERT_TRUE(blk->AddNewEvnt(&cc));
  cc->m_kind = kEvControl;
  // Counted from the group's time: 3000 + 10 puts the controller at 3010 in the song.
  cc->m_time = 10;
  cc->m_bytes[0] = 7;
  cc->m_bytes[1] = 90;
  mark->m_objects.Append(m);
  // Enters the mark in the track's own list, so that finding m_marks empty later shows the command
  // removed it.
  m_score->FindTrack(m_midi)->AddMark(mark->m_art, 3000);
  ASSERT_EQ(Write(m_score, m_midi, m_block, mark), 1);
  // Two notes, the marker and the controller. Dissolving leaves three of them; the marker is the
  // one that goes.
  ASSERT_EQ(Events(m_score, m_midi, m_block).size(), 4u);
  // Started after the writes, so the log holds only what the command itself sends.
  Listen(m_score);
  // The targets name every object of both groups, so nothing is left to regroup: each group is
  // detached and no replacement is announced.
  EXPECT_EQ(Command({{notes->m_art, 0, 0, 0}, {notes->m_art, 1, 0, 0}, {mark->m_art, 0, 2, 0}},
                    [&] { return m_data->Dissolve(); }),
            S_OK);
  const std::vector<SongNote> want = {{2000, MPEVENT_NOTE, 60, 90, 0, -1},
                                      {2100, MPEVENT_NOTE, 62, 90, 0, -1},
                                      {3010, MPEVENT_CONTROL, 7, 90, 0, -1}};
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
  // The pointer stays readable after the command: a superseded group is marked, not deleted.
  EXPECT_EQ(notes->m_live, 0);
  EXPECT_EQ(mark->m_live, 0);
  EXPECT_TRUE(m_score->FindTrack(m_midi)->m_items.IsEmpty());
  EXPECT_TRUE(m_score->FindTrack(m_midi)->m_marks.IsEmpty());
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_DETACH, SCORENOTIFY_DETACH}));
}

TEST_F(RemoveCommands, ClearingTheLastEventOfAGroupDetachesIt) {
  CArt* g = Written(2000, {{0, 60, 10}});
  // Read before the command, since clearing removes this event from the song.
  const POSITION event = g->m_generated.GetHead();
  Listen(m_score);
  EXPECT_EQ(Command({{-1, -1, 0, 0, event}}, [&] { return m_data->ClearTargetObjects(); }), S_OK);
  EXPECT_TRUE(Events(m_score, m_midi, m_block).empty());
  EXPECT_EQ(g->m_live, 0);
  EXPECT_FALSE(m_score->FindTrack(m_midi)->HasItem(g->m_art));
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_DETACH}));
}

TEST_F(RemoveCommands, ClearedAttributesAndObjects) {
  CArt* g = Written(2000, {{0, 60, 10}, {240, 64, 10}});
  auto note = [](CArt* a, int i) { return static_cast<CNote*>(a->GetItem(i)); };
  note(g, 0)->m_accidental = 0x84;  // an explicit sharp
  // Gives the second note notation of its own, so it stays in a group when the first is deleted.
  // Flag 0x20 takes this accent away further down.
  note(g, 1)->m_accent = 2;
  // Flags 1 delete the note, whatever else is asked.
  ASSERT_EQ(Command({{g->m_art, 0, 0, 0x03}}, [&] { return m_data->ClearTargetObjects(); }), S_OK);
  CArt* succ = Newest();
  ASSERT_NE(succ, g);
  ASSERT_EQ(succ->m_objects.GetCount(), 1);
  EXPECT_EQ(note(succ, 0)->m_pitch, 64);
  // The successor starts at its first remaining note: 2000 + 240 = 2240. The note's offset drops
  // from 240 to 0 to match, so it sounds where it did before.
  EXPECT_EQ(succ->m_groupTime, 2240);
  EXPECT_EQ(note(succ, 0)->m_timeOffset, 0);
  auto events = Events(m_score, m_midi, m_block);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (SongNote{2240, MPEVENT_NOTE, 64, 90, 0, succ->m_art}));  // written as the host's

  // The last attribute of a note in no line group: it becomes a plain note of the song.
  ASSERT_EQ(Command({{succ->m_art, 0, 0, 0x20}}, [&] { return m_data->ClearTargetObjects(); }), S_OK);
  EXPECT_EQ(succ->m_live, 0);
  EXPECT_EQ(Newest(), succ);  // no successor
  events = Events(m_score, m_midi, m_block);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (SongNote{2240, MPEVENT_NOTE, 64, 90, 0, -1}));
  EXPECT_TRUE(m_score->FindTrack(m_midi)->m_items.IsEmpty());
}

TEST_F(RemoveCommands, APlainNoteBeforeItsBlockLandsAtTheBlockStart) {
  CArt* g = Written(1000, {{0, 60, 10}});  // before the block, which starts at 1920
  // The note's only attribute; once flag 0x10 clears it, nothing keeps the note in a group.
  static_cast<CNote*>(g->GetItem(0))->m_staccato = 1;
  ASSERT_EQ(Command({{g->m_art, 0, 0, 0x10}}, [&] { return m_data->ClearTargetObjects(); }), S_OK);
  const auto events = Events(m_score, m_midi, m_block);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].time, 1920);
  EXPECT_EQ(events[0].art, -1);
}

TEST_F(RemoveCommands, ChannelsRegenerateAndDisplayBytesReuseTheEvents) {
  CArt* g = Written(2000, {{0, 60, 10}, {100, 62, 10}});
  Listen(m_score);
  ASSERT_EQ(Command({{g->m_art, 1, 0, 0, nullptr, 20}}, [&] { return m_data->SetObjectChannels(); }), S_OK);
  CArt* succ = Newest();
  EXPECT_EQ(succ->GetItem(1)->m_channel, 20u);
  EXPECT_EQ(succ->GetItem(0)->m_channel, 1u);
  // A new channel changes the events themselves, so the old ones are detached and fresh ones
  // attached. The display byte below ends without the attach.
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_REPLACE, SCORENOTIFY_DETACH, SCORENOTIFY_ATTACH}));
  {
    CHostAccess access(m_score);
    tagMPEVENT rec;
    // The tail is the event of the second note, the one given channel 20.
    ASSERT_EQ(m_score->GetEvent(m_midi, m_block, succ->m_generated.GetTail(), &rec, 0), 1);
    EXPECT_EQ(rec.channel, 20u);
    CScoreDoc::ClearEventRecord(&rec);
  }

  m_score->m_nClientLevel = 2;
  m_log->m_entries.clear();
  ASSERT_EQ(Command({{succ->m_art, 0, 0, 0}}, [&] { return m_data->SetObjectField(1, 5); }), S_OK);
  CArt* shown = Newest();
  EXPECT_EQ(shown->GetItem(0)->m_display1, 5);
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_REPLACE, SCORENOTIFY_DETACH}));  // events re-used
  const auto events = Events(m_score, m_midi, m_block);
  ASSERT_EQ(events.size(), 2u);
  // The same two events stay in the song and only take over the successor's number.
  for (const auto& e : events) EXPECT_EQ(e.art, shown->m_art);
  EXPECT_EQ(Command({}, [&] { return m_data->SetObjectField(3, 0); }), E_FAIL);
}

TEST_F(RemoveCommands, ReleasingALineSplitsItOrLetsEveryMemberGo) {
  struct Case {
    BYTE slot, code;
    int members;
    LONG releasedAt;
    std::vector<LONG> lines;  // the successor's line numbers in the slot, -1 for none
    size_t plain;             // notes left without notation, now plain notes of the song
  };
  const Case cases[] = {
      {0, 1, 4, 1, {0, 0, 1, 1}, 0},  // the members after the released one form their own slur
      {0, 1, 3, 1, {0, 0}, 1},        // a line of one member is no line
      {1, 5, 3, 0, {}, 3},            // a chord's notes all leave it
  };
  for (const auto& c : cases) {
    // Members times ten plus slot tells the cases apart in a failure message: 40, 30 and 31.
    SCOPED_TRACE(int{c.members} * 10 + c.slot);
    CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 100}, {240, 61, 100}, {480, 62, 100}, {720, 63, 100}});
    while (g->m_objects.GetCount() > c.members) g->m_objects.DeleteAt(g->m_objects.GetTailPosition());
    for (POSITION p = g->m_objects.GetHeadPosition(); p;) {
      auto* note = static_cast<CNote*>(g->m_objects.GetNext(p));
      note->SetLine(c.slot, c.code, 0);
      note->m_channel = 0;
    }
    ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
    ASSERT_EQ(Command({{g->m_art, c.releasedAt, 1, 0, nullptr, 0, 0}}, [&] { return m_data->ClearTargetObjects(); }),
              S_OK);
    EXPECT_EQ(g->m_live, 0);
    std::vector<LONG> lines;
    size_t scored = 0, plain = 0;
    // With no lines expected there is no successor, and Newest() would not give a group worth
    // reading.
    if (!c.lines.empty()) {
      CArt* succ = Newest();
      ASSERT_NE(succ, g);
      for (POSITION p = succ->m_objects.GetHeadPosition(); p;)
        lines.push_back(static_cast<CNote*>(succ->m_objects.GetNext(p))->m_lineNumbers[c.slot]);
    }
    EXPECT_EQ(lines, c.lines);
    for (const auto& e : Events(m_score, m_midi, m_block)) ++(e.art == -1 ? plain : scored);
    EXPECT_EQ(plain, c.plain);
    EXPECT_EQ(scored, c.lines.size());
    // The next case starts from an empty block.
    ASSERT_EQ(StaffCommand([&] {
                // A successor is released first; the loop then deletes the events still in the
                // block. Leftovers would be counted among the next case's plain or scored notes.
                if (!c.lines.empty()) {
                  EXPECT_EQ(m_data->ReleaseGroup(Newest()->m_art, m_midi), S_OK);
                }
                CHostAccess access(m_score);
                for (;;) {
                  POSITION event = nullptr, next = nullptr;
                  tagMPEVENT rec;
                  // Asks for the first event afresh each round, as the position just deleted can't
                  // be stepped on from. The loop ends when the block has none left.
                  if (!m_score->GetFirstEvent(m_midi, m_block, &event, &rec, &next, 0x3F0FFF)) break;
                  CScoreDoc::ClearEventRecord(&rec);
                  if (!m_score->DeleteHostEvent(m_midi, m_block, event)) break;
                }
                return S_OK;
              }),
              S_OK);
  }
}

TEST_F(RemoveCommands, ClearingOnlyTheKeepFlagKeepsTheRecordedEvents) {
  CArt* g = Written(2000, {{0, 60, 100}});
  auto* n = static_cast<CNote*>(g->GetItem(0));
  // The only notation on this note, and what flag 0x200 clears, so the group has no reason to
  // remain.
  n->m_code6 = 5;
  n->m_recorded = 1;
  ASSERT_EQ(Command({{g->m_art, 0, 0, 0x200}}, [&] { return m_data->ClearTargetObjects(); }), S_OK);
  EXPECT_EQ(g->m_live, 0);
  EXPECT_EQ(Newest(), g);  // nothing left to group
  EXPECT_EQ(Events(m_score, m_midi, m_block), (std::vector<SongNote>{{2000, MPEVENT_NOTE, 60, 90, 0, -1}}));

  CArt* two = Written(3000, {{0, 62, 100}, {240, 64, 100}});
  for (int i = 0; i < 2; ++i) static_cast<CNote*>(two->GetItem(i))->m_code6 = 5;
  // Both notes lose m_code6, but the accent keeps this one notated, so it alone moves to the
  // successor at 3000 + 240 = 3240.
  static_cast<CNote*>(two->GetItem(1))->m_accent = 1;
  ASSERT_EQ(Command({{two->m_art, 0, 0, 0x200}, {two->m_art, 1, 0, 0x200}},
                    [&] { return m_data->ClearTargetObjects(); }),
            S_OK);
  CArt* succ = Newest();
  ASSERT_NE(succ, two);
  ASSERT_EQ(succ->m_objects.GetCount(), 1);
  EXPECT_EQ(succ->m_groupTime, 3240);
  EXPECT_EQ(static_cast<CNote*>(succ->GetItem(0))->m_code6, 0);
  EXPECT_EQ(Numbers(m_score->FindTrack(m_midi)->m_items), (std::vector<LONG>{succ->m_art}));
  // The old events, now under the successor's number, beside the plain note the first became.
  size_t carried = 0;
  for (const auto& e : Events(m_score, m_midi, m_block)) carried += e.art == succ->m_art ? 1 : 0;
  EXPECT_EQ(carried, 2u);
  // One note but two events: the successor takes over the old group's events as they are, so the
  // two counts need not agree.
  EXPECT_EQ(succ->m_generated.GetCount(), 2);
}

TEST_F(RemoveCommands, DissolvingPartOfAGroupLeavesTheRestTogether) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 100}, {240, 62, 100}, {480, 64, 100}});
  for (int i = 0; i < 3; ++i) static_cast<CNote*>(g->GetItem(i))->SetLine(0, 1, 0);
  CRealBlk* ctrl = nullptr;
  CEvnt* cc = nullptr;
  ASSERT_TRUE(g->GetItem(1)->CreateCtrlBlk(&ctrl) && ctrl->AddNewEvnt(&cc));
  cc->m_kind = kEvControl;
  // Counted from the group's time, not the note's: 2000 + 250 = 2250, not 2240 + 250.
  cc->m_time = 250;
  cc->m_bytes[0] = 11;
  cc->m_bytes[1] = 70;
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  ASSERT_EQ(Command({{g->m_art, 1, 0, 0}}, [&] { return m_data->Dissolve(); }), S_OK);
  CArt* succ = Newest();
  ASSERT_NE(succ, g);
  EXPECT_EQ(g->m_live, 0);
  ASSERT_EQ(succ->m_objects.GetCount(), 2);
  // Taking out the middle note does not split the line; its neighbours stay joined under number 0.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(static_cast<CNote*>(succ->GetItem(i))->m_lineNumbers[0], 0) << i;
  // The dissolved note leaves together with its controller, both without a group, while the outer
  // notes carry the successor's number. The list is compared in order of time.
  const std::vector<SongNote> want = {{2000, MPEVENT_NOTE, 60, 90, 0, succ->m_art},
                                      {2240, MPEVENT_NOTE, 62, 90, 0, -1},
                                      {2250, MPEVENT_CONTROL, 11, 70, 0, -1},
                                      {2480, MPEVENT_NOTE, 64, 90, 0, succ->m_art}};
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
}

}  // namespace
}  // namespace zep::score::test
