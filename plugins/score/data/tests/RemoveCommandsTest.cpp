// Notation taken away through the staff window's interface: targets cleared, whole groups
// dissolved into plain events, and the per-object channels and display bytes.
#include "plugins/score/data/tests/ScoreWriteFixture.h"

namespace zep::score::test {
namespace {

class RemoveCommands : public ScoreCommandTest {
 protected:
  // A command with its targets (art, index, mode, request flags, channel).
  struct Target {
    LONG art;
    LONG index;
    BYTE mode;
    DWORD flags;
    POSITION event = nullptr;
    DWORD channel = 0;
  };
  template <class F>
  HRESULT Command(std::initializer_list<Target> targets, F&& f) {
    return StaffCommand([&] {
      for (const Target& t : targets) {
        NOTEDATA n{};
        n.lineId = -1;
        n.mode = t.mode;
        n.requestFlags = t.flags;
        n.channel = t.channel;
        EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, t.event, t.art, t.index, n), S_OK);
      }
      return f();
    });
  }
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
  cc->m_time = 10;
  cc->m_bytes[0] = 7;
  cc->m_bytes[1] = 90;
  mark->m_objects.Append(m);
  m_score->FindTrack(m_midi)->AddMark(mark->m_art, 3000);
  ASSERT_EQ(Write(m_score, m_midi, m_block, mark), 1);
  ASSERT_EQ(Events(m_score, m_midi, m_block).size(), 4u);
  Listen(m_score);
  EXPECT_EQ(Command({{notes->m_art, 0, 0, 0}, {notes->m_art, 1, 0, 0}, {mark->m_art, 0, 2, 0}},
                    [&] { return m_data->Dissolve(); }),
            S_OK);
  const std::vector<SongNote> want = {{2000, MPEVENT_NOTE, 60, 90, 0, -1},
                                      {2100, MPEVENT_NOTE, 62, 90, 0, -1},
                                      {3010, MPEVENT_CONTROL, 7, 90, 0, -1}};
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
  EXPECT_EQ(notes->m_live, 0);
  EXPECT_EQ(mark->m_live, 0);
  EXPECT_TRUE(m_score->FindTrack(m_midi)->m_items.IsEmpty());
  EXPECT_TRUE(m_score->FindTrack(m_midi)->m_marks.IsEmpty());
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_DETACH, SCORENOTIFY_DETACH}));
}

TEST_F(RemoveCommands, ClearingTheLastEventOfAGroupDetachesIt) {
  CArt* g = Written(2000, {{0, 60, 10}});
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
  note(g, 1)->m_accent = 2;
  // Flags 1 delete the note, whatever else is asked.
  ASSERT_EQ(Command({{g->m_art, 0, 0, 0x03}}, [&] { return m_data->ClearTargetObjects(); }), S_OK);
  CArt* succ = Newest();
  ASSERT_NE(succ, g);
  ASSERT_EQ(succ->m_objects.GetCount(), 1);
  EXPECT_EQ(note(succ, 0)->m_pitch, 64);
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
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_REPLACE, SCORENOTIFY_DETACH, SCORENOTIFY_ATTACH}));
  {
    CHostAccess access(m_score);
    tagMPEVENT rec;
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
  for (const auto& e : events) EXPECT_EQ(e.art, shown->m_art);
  EXPECT_EQ(Command({}, [&] { return m_data->SetObjectField(3, 0); }), E_FAIL);
}

}  // namespace
}  // namespace zep::score::test
