// Notes grouped on a line slot, from plain note events and from other groups, with their
// performance regenerated or kept as recorded, and notes edited in place.
#include "plugins/score/data/tests/ScoreWriteFixture.h"

namespace zep::score::test {
namespace {

// Counts the regenerations the score object asks for.
class CountingArticulation : public CArtSettings {
 public:
  CountingArticulation(LONG ticks, int* rebuilds) : CArtSettings(ticks), m_rebuilds(rebuilds) {}
  int Rebuild(POSITION track, POSITION block, CArt* group, CScoreDoc* doc) override {
    ++*m_rebuilds;
    return CArtSettings::Rebuild(track, block, group, doc);
  }

 private:
  int* m_rebuilds;
};

class GroupCommands : public ScoreCommandTest {
 protected:
  void SetUp() override {
    ScoreCommandTest::SetUp();
    Listen(m_score);
    m_score->m_makeArtSettings = [this](LONG ticks) { return std::make_unique<CountingArticulation>(ticks, &m_rebuilds); };
  }
  static CNote* At(CArt* g, int i) { return static_cast<CNote*>(g->GetItem(i)); }
  // Runs a grouping command over plain notes of the test block given by their block times.
  HRESULT GroupPlain(std::initializer_list<POSITION> events, BYTE slot, BYTE code, bool recorded = false) {
    return StaffCommand([&] {
      for (POSITION e : events) EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, e, -1, -1, Note(0, 0)), S_OK);
      return recorded ? m_data->MakeGroupFromEvents(slot, code) : m_data->MakeGroup(slot, code);
    });
  }
  std::vector<LONG> Offsets(CArt* g) {
    std::vector<LONG> out;
    for (POSITION p = g->m_objects.GetHeadPosition(); p;) out.push_back(g->m_objects.GetNext(p)->m_timeOffset);
    return out;
  }
  NOTEDATA Target(CArt* g, int i) {
    NOTEDATA d = Note(0, At(g, i)->GetPitch(FALSE), At(g, i)->m_length);
    d.velocity = At(g, i)->m_velocity;
    d.channel = At(g, i)->m_channel;
    return d;
  }
  HRESULT Update(CArt* g, std::initializer_list<std::pair<int, NOTEDATA>> targets) {
    return StaffCommand([&] {
      for (const auto& [index, data] : targets)
        EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, nullptr, g->m_art, index, data), S_OK);
      return m_data->UpdateObjects();
    });
  }

  int m_rebuilds = 0;
};

TEST_F(GroupCommands, ATieJoinsOnlyNotesOfTheFirstNotesPitch) {
  const POSITION c1 = PlainNote(0, 60), c2 = PlainNote(480, 60), d = PlainNote(960, 62);
  ASSERT_EQ(GroupPlain({c1, d, c2}, 0, 2), S_OK);
  CArt* g = Newest();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_groupTime, 1920);
  EXPECT_EQ(Offsets(g), (std::vector<LONG>{0, 480}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(At(g, i)->m_lineCodes[0], 2) << i;
    EXPECT_EQ(At(g, i)->m_lineNumbers[0], 0) << i;
  }
  const std::vector<SongNote> want = {{1920, MPEVENT_NOTE, 60, 77, 4, g->m_art},
                                      {2400, MPEVENT_NOTE, 60, 77, 4, g->m_art},
                                      {2880, MPEVENT_NOTE, 62, 77, 0, -1}};  // left as it was
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
  EXPECT_EQ(Numbers(m_score->FindTrack(m_midi)->m_items), (std::vector<LONG>{g->m_art}));

  // A tie of one note is no tie: nothing changes.
  const POSITION e = PlainNote(1440, 64);
  const auto before = Events(m_score, m_midi, m_block);
  ASSERT_EQ(GroupPlain({d, e}, 0, 2), S_OK);
  EXPECT_EQ(Newest(), g);
  EXPECT_EQ(Events(m_score, m_midi, m_block), before);
}

TEST_F(GroupCommands, ALoneTargetRegroupsOnlyATechniqueLine) {
  CArt* plain = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 100}});
  CArt* tech = NoteGroup(m_score, m_midi, m_block, 3000, {{0, 62, 100}, {240, 64, 100}});
  At(tech, 0)->SetLine(2, 7, 0);
  At(tech, 1)->SetLine(2, 7, 0);
  ASSERT_EQ(Write(m_score, m_midi, m_block, plain), 1);
  ASSERT_EQ(Write(m_score, m_midi, m_block, tech), 1);
  const struct {
    CArt* group;
    BYTE slot;
    bool regrouped;
  } cases[] = {{plain, 2, false}, {tech, 1, false}, {tech, 2, true}};
  for (const auto& c : cases) {
    CArt* before = Newest();
    ASSERT_EQ(StaffCommand([&] {
                EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, nullptr, c.group->m_art, 0, Note(0, 0)), S_OK);
                return m_data->MakeGroup(c.slot, 9);
              }),
              S_OK);
    EXPECT_EQ(Newest() != before, c.regrouped) << int{c.slot};
    EXPECT_EQ(c.group->m_live, c.regrouped ? 0 : 1);
  }
  CArt* succ = Newest();
  ASSERT_EQ(succ->m_objects.GetCount(), 2);
  EXPECT_EQ(succ->m_groupTime, 3000);
  EXPECT_EQ(At(succ, 0)->m_lineCodes[2], 9);
  EXPECT_EQ(At(succ, 0)->m_lineNumbers[2], 0);
  EXPECT_EQ(At(succ, 1)->m_lineNumbers[2], 0);  // its partner joins through the shared line
  EXPECT_EQ(m_data->MakeGroup(5, 0), E_FAIL);
}

TEST_F(GroupCommands, AChordStartsAtItsEarliestNote) {
  const POSITION a = PlainNote(20, 67), b = PlainNote(0, 60), c = PlainNote(10, 64);
  ASSERT_EQ(GroupPlain({a, b, c}, 1, 5), S_OK);
  CArt* g = Newest();
  EXPECT_EQ(g->m_groupTime, 1920);
  EXPECT_EQ(Offsets(g), (std::vector<LONG>{0, 0, 0}));
  for (const auto& ev : Events(m_score, m_midi, m_block)) EXPECT_EQ(ev.time, 1920);
}

TEST_F(GroupCommands, JoinedGroupsKeepTheirOwnLinesApart) {
  CArt* a = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 100}, {480, 60, 100}});
  CArt* b = NoteGroup(m_score, m_midi, m_block, 2240, {{0, 64, 100}, {480, 64, 100}});
  for (CArt* g : {a, b})
    for (int i = 0; i < 2; ++i) At(g, i)->SetLine(0, 2, 0);  // each a tie of its own
  ASSERT_EQ(Write(m_score, m_midi, m_block, a), 1);
  ASSERT_EQ(Write(m_score, m_midi, m_block, b), 1);
  const POSITION plain = PlainNote(0, 55);
  ASSERT_EQ(StaffCommand([&] {
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, plain, -1, -1, Note(0, 0)), S_OK);
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, nullptr, a->m_art, 0, Note(0, 0)), S_OK);
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, nullptr, b->m_art, 0, Note(0, 0)), S_OK);
              return m_data->MakeGroup(1, 1);
            }),
            S_OK);
  CArt* g = Newest();
  EXPECT_EQ(a->m_live, 0);
  EXPECT_EQ(b->m_live, 0);
  EXPECT_EQ(g->m_groupTime, 1920);
  EXPECT_EQ(Offsets(g), (std::vector<LONG>{0, 80, 320, 560, 800}));  // in time order
  const BYTE pitches[] = {55, 60, 64, 60, 64};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(At(g, i)->m_pitch, pitches[i]) << i;
  // The slur holds the plain note and the two targets; each tie keeps its own number.
  for (int i : {0, 1, 2}) EXPECT_EQ(At(g, i)->m_lineNumbers[1], 0) << i;
  EXPECT_EQ(At(g, 1)->m_lineNumbers[0], At(g, 3)->m_lineNumbers[0]);
  EXPECT_EQ(At(g, 2)->m_lineNumbers[0], At(g, 4)->m_lineNumbers[0]);
  EXPECT_NE(At(g, 1)->m_lineNumbers[0], At(g, 2)->m_lineNumbers[0]);
  EXPECT_EQ(Numbers(m_score->FindTrack(m_midi)->m_items), (std::vector<LONG>{g->m_art}));
  EXPECT_EQ(Events(m_score, m_midi, m_block).size(), 5u);
}

TEST_F(GroupCommands, RecordedGroupsKeepTheSongsNotes) {
  struct Case {
    BYTE slot, code;
    std::vector<LONG> offsets;
    DWORD firstLength;
  };
  const Case cases[] = {
      {0, 1, {0, 480}, 480},       // a slur: the first note sounds all, the middle one goes
      {1, 2, {0, 300}, 600},       // a span: one note of the span and a middle note that shows it
      {1, 5, {0, 0, 0}, 600},      // a chord: each keeps its event, all from the first start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.code});
    const int rebuilds = m_rebuilds;
    ASSERT_EQ(GroupPlain({PlainNote(0, 60), PlainNote(240, 64), PlainNote(480, 67, 120)}, c.slot, c.code, true),
              S_OK);
    CArt* g = Newest();
    EXPECT_EQ(m_rebuilds, rebuilds);
    EXPECT_EQ(Offsets(g), c.offsets);
    EXPECT_EQ(At(g, 0)->m_length, c.firstLength);
    EXPECT_EQ(At(g, 0)->m_recorded, 1u);
    std::vector<SongNote> want;
    for (auto [time, key] : {std::pair{1920, 60}, {2160, 64}, {2400, 67}})
      want.push_back({time, MPEVENT_NOTE, static_cast<BYTE>(key), 77, 4, g->m_art});
    EXPECT_EQ(Events(m_score, m_midi, m_block), want);
    if (c.code == 2) {
      EXPECT_EQ(At(g, 1)->m_pitch, 67);  // spelt from the highest member
      EXPECT_EQ(At(g, 1)->m_length, 600u);
      EXPECT_EQ(At(g, 1)->m_lineCodes[1], 2);
    }
    ASSERT_EQ(StaffCommand([&] { return m_data->ReleaseGroup(g->m_art, m_midi); }), S_OK);
  }
}

TEST_F(GroupCommands, MovingAWholeGroupKeepsItsEventsForALevelTwoClient) {
  for (LONG level : {1, 2}) {
    SCOPED_TRACE(level);
    m_score->m_nClientLevel = level;
    CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 100}, {480, 62, 100}});
    ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
    const int rebuilds = m_rebuilds;
    NOTEDATA first = Target(g, 0), second = Target(g, 1);
    first.timeDelta = second.timeDelta = 240;
    ASSERT_EQ(Update(g, {{0, first}, {1, second}}), S_OK);
    CArt* succ = Newest();
    EXPECT_EQ(succ->m_groupTime, 2240);
    EXPECT_EQ(Offsets(succ), (std::vector<LONG>{0, 480}));
    EXPECT_EQ(m_rebuilds - rebuilds, level == 2 ? 0 : 1);
    const std::vector<SongNote> want = {{2240, MPEVENT_NOTE, 60, 90, 4, succ->m_art},
                                        {2720, MPEVENT_NOTE, 62, 90, 4, succ->m_art}};
    EXPECT_EQ(Events(m_score, m_midi, m_block), want);
    ASSERT_EQ(StaffCommand([&] { return m_data->ReleaseGroup(succ->m_art, m_midi); }), S_OK);
  }
}

TEST_F(GroupCommands, EditsInPlaceFollowTheRecordedPerformance) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 100}, {240, 64, 200}});
  auto* rec = At(g, 0);
  rec->m_recorded = 1;
  CRealBlk* block = nullptr;
  CEvnt* ev = nullptr;
  ASSERT_TRUE(rec->CreateRealBlk(&block) && block->AddNewEvnt(&ev));
  ev->m_kind = kEvNote;
  ev->m_bytes[0] = 60;
  ev->m_bytes[1] = 90;
  ev->m_length = 100;
  ev->m_channel = 1;
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  NOTEDATA d = Target(g, 0);
  d.channel = 20;
  d.note = 61;
  d.velocity = 45;
  d.length = 50;
  ASSERT_EQ(Update(g, {{0, d}}), S_OK);
  CArt* succ = Newest();
  const CNote* n = At(succ, 0);
  EXPECT_EQ(n->m_channel, 20u);
  EXPECT_EQ(n->m_pitch, 60);  // C# in C major
  EXPECT_EQ(n->m_accidental, 4u);
  EXPECT_EQ(n->m_velocity, 45);
  EXPECT_EQ(n->m_length, 50u);
  const CEvnt* e = n->m_pRealBlk->GetHead();
  EXPECT_EQ(e->m_channel, 15u);
  EXPECT_EQ(e->m_bytes[0], 61);
  EXPECT_EQ(e->m_bytes[1], 45);
  EXPECT_EQ(e->m_length, 50u);
  EXPECT_EQ(At(succ, 1)->m_channel, 1u);  // not targeted
}

TEST_F(GroupCommands, AMovedNoteIsFollowedToItsNewPlace) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 100}, {240, 62, 100}, {480, 64, 100}});
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  m_log->m_entries.clear();
  NOTEDATA d = Target(g, 0);
  d.timeDelta = 300;
  ASSERT_EQ(Update(g, {{0, d}}), S_OK);
  CArt* succ = Newest();
  EXPECT_EQ(succ->m_groupTime, 2240);
  EXPECT_EQ(Offsets(succ), (std::vector<LONG>{0, 60, 240}));
  EXPECT_EQ(At(succ, 1)->m_pitch, 60);
  ASSERT_EQ(m_log->Kinds(),
            (std::vector<GUID>{SCORENOTIFY_REPLACE, SCORENOTIFY2_INDEX, SCORENOTIFY_DETACH, SCORENOTIFY_ATTACH}));
  EXPECT_EQ(m_log->m_entries[1].art, succ->m_art);
  EXPECT_EQ(m_log->m_entries[1].index, 0);
  EXPECT_EQ(m_log->m_entries[1].toIndex, 1);
}

}  // namespace
}  // namespace zep::score::test
