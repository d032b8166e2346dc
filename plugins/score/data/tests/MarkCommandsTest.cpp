// Marks through the staff window's interface: added, replaced, and made from recorded events.
#include "plugins/score/data/tests/ScoreWriteFixture.h"

namespace zep::score::test {
namespace {

// The text is allocated with CoTaskMemAlloc because it has to be freed with CoTaskMemFree,
// whichever side ends up owning it. The extra byte is for the terminating zero.
char* TaskText(const char* s) {
  auto* p = static_cast<char*>(CoTaskMemAlloc(std::strlen(s) + 1));
  std::strcpy(p, s);
  return p;
}

class MarkCommands : public ScoreCommandTest {
 protected:
  void SetUp() override {
    ScoreCommandTest::SetUp();
    Listen(m_score);
  }
  // Each call with a text makes a new allocation, so every record has a string of its own. The
  // fixed 64 and 480 are what later checks on value and length start from.
  static SCOREMARKRECORD Mark(BYTE kind, LONG time, const char* text = nullptr) {
    SCOREMARKRECORD r{};
    r.kind = kind;
    r.value1 = 64;
    r.time = time;
    r.length = 480;
    r.text = text ? TaskText(text) : nullptr;
    return r;
  }
  // Opens the edit on the host's event list directly, not through the score, as the staff window
  // does. The edit is ended even when the command fails, so a refusal leaves the song ready for
  // the next step.
  HRESULT InHostEdit(const std::function<HRESULT()>& f) {
    EXPECT_EQ(Song().EventList()->BeginEdit(1, u"Mark"), S_OK);
    const HRESULT hr = f();
    EXPECT_EQ(Song().EventList()->EndEdit(TRUE), S_OK);
    return hr;
  }
};

TEST_F(MarkCommands, AddedMarksListByTimeAndTempoMarksComeFromTheHost) {
  const int groups = static_cast<int>(m_score->ArtMap().GetCount());
  // This record differs from the accepted metronome mark below in its kind alone, so the kind is
  // what gets it refused. The group count must not move: no half-made group may stay in the map.
  EXPECT_EQ(InHostEdit([&] { return m_data->AddMark(m_midi, m_block, Mark(49, 2000), nullptr); }), E_FAIL);
  EXPECT_EQ(static_cast<int>(m_score->ArtMap().GetCount()), groups);
  BYTE extra[60] = {9, 8, 7};
  ASSERT_EQ(InHostEdit([&] { return m_data->AddMark(m_midi, m_block, Mark(5, 2400, "mf"), extra); }), S_OK);
  CArt* dyn = Newest();
  ASSERT_EQ(InHostEdit([&] { return m_data->AddMark(m_midi, m_block, Mark(43, 2000), nullptr); }), S_OK);
  CArt* metronome = Newest();
  // The list goes by time, not by order of adding: the mark at 2000 was added second but stands
  // before the one at 2400.
  EXPECT_EQ(Numbers(m_score->FindTrack(m_midi)->m_marks), (std::vector<LONG>{metronome->m_art, dyn->m_art}));
  const auto* m = static_cast<CMark*>(dyn->GetItem(0));
  EXPECT_EQ(std::string(m->m_text), "mf");
  // The group takes over the mark's time, 2400, so the single mark in it lies at offset 0.
  EXPECT_EQ(m->m_timeOffset, 0);
  EXPECT_EQ(dyn->m_groupTime, 2400);
  BYTE got[60] = {};
  ASSERT_TRUE(m->GetExtraBlock(got));
  EXPECT_EQ(got[2], 7);
  ASSERT_EQ(m_log->m_entries.size(), 2u);
  EXPECT_EQ(m_log->m_entries[0].kind, SCORENOTIFY_ATTACH);
  EXPECT_EQ(m_log->m_entries[0].listFlag, 1u);
  // The two marks are announced differently: the one of kind 5 as an ordinary attachment, the one
  // of kind 43 as coming from the host.
  EXPECT_EQ(m_log->m_entries[1].kind, SCORENOTIFY_ATTACH_HOST);
  EXPECT_EQ(m_score->m_bUserChange, 1);
}

TEST_F(MarkCommands, ATempoChangeKeepsItsSettingsWhileOtherMarksAreReplacedWhole) {
  ASSERT_EQ(InHostEdit([&] { return m_data->AddMark(m_midi, m_block, Mark(44, 2000, "rit."), nullptr); }), S_OK);
  CArt* tempo = Newest();
  // This field is not part of the record passed in, so a value set by hand shows whether the
  // successor was copied from the old mark or built anew.
  static_cast<CMark*>(tempo->GetItem(0))->m_markWord = 77;
  SCOREMARKRECORD r = Mark(44, 5000, "a tempo");
  ASSERT_EQ(InHostEdit([&] { return m_data->SetMark(m_midi, m_block, tempo->m_art, r, nullptr); }), S_OK);
  CArt* renamed = Newest();
  // The old group is not edited in place: it stays as a dead group, and a new one with its own
  // number takes over. Of the record only the text counts here; its time 5000 is ignored and 2000
  // kept.
  EXPECT_EQ(tempo->m_live, 0);
  EXPECT_EQ(renamed->m_groupTime, 2000);
  EXPECT_EQ(std::string(static_cast<CMark*>(renamed->GetItem(0))->m_text), "a tempo");
  EXPECT_EQ(static_cast<CMark*>(renamed->GetItem(0))->m_markWord, 77u);
  CoTaskMemFree(r.text);  // a tempo change's text stays the caller's

  // Going from kind 44 to kind 7 builds the mark anew, so the 77 carried along until now is lost.
  // The group's time still comes from the mark being replaced.
  ASSERT_EQ(InHostEdit([&] { return m_data->SetMark(m_midi, m_block, renamed->m_art, Mark(7, 9000), nullptr); }),
            S_OK);
  CArt* replaced = Newest();
  EXPECT_EQ(replaced->m_groupTime, 2000);  // the record's time is not used
  EXPECT_EQ(static_cast<CMark*>(replaced->GetItem(0))->m_kind, 7);
  EXPECT_EQ(static_cast<CMark*>(replaced->GetItem(0))->m_markWord, 0u);
  EXPECT_EQ(Numbers(m_score->FindTrack(m_midi)->m_marks), (std::vector<LONG>{replaced->m_art}));
  // A number that belongs to no group is refused.
  EXPECT_EQ(InHostEdit([&] { return m_data->SetMark(m_midi, m_block, 999, Mark(7, 0, "x"), nullptr); }), E_FAIL);
}

TEST_F(MarkCommands, RecordedEventsBecomeAMarksPerformance) {
  const POSITION a = PlainEvent(m_midi, m_block, 100, MPEVENT_CONTROL, 11, 40, 0);
  const POSITION b = PlainEvent(m_midi, m_block, 160, MPEVENT_CONTROL, 11, 90, 0);
  ASSERT_EQ(StaffCommand([&] {
              NOTEDATA n{};
              n.lineId = -1;
              // With -1 for both group and item the target is the recorded event itself, not an
              // object in a score group.
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, a, -1, -1, n), S_OK);
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, b, -1, -1, n), S_OK);
              return m_data->MakeMarkFromEvents(Mark(1, 0, "cresc."), nullptr);
            }),
            S_OK);
  CArt* g = Newest();
  ASSERT_NE(g, nullptr);
  // Event times are relative to the block, which starts at 1920, so the earlier event at 100 puts
  // the group at 1920 + 100 = 2020.
  EXPECT_EQ(g->m_groupTime, 2020);
  const auto* m = static_cast<CMark*>(g->GetItem(0));
  EXPECT_EQ(std::string(m->m_text), "cresc.");
  EXPECT_EQ(m->m_length, static_cast<DWORD>(m_score->m_nTicksPerQuarter / 4));  // a sixteenth at least
  // The events keep their times and values, 2020 and 2080 in song time; what they gain is the
  // number of the new group.
  const std::vector<SongNote> want = {{2020, MPEVENT_CONTROL, 11, 40, 4, g->m_art},
                                      {2080, MPEVENT_CONTROL, 11, 90, 4, g->m_art}};
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
  EXPECT_TRUE(m_score->FindTrack(m_midi)->HasMark(g->m_art));

  // A metronome mark's events go to the song's first track.
  const POSITION t = PlainEvent(m_midi, m_block, 300, MPEVENT_CONTROL, 7, 100, 0);
  ASSERT_EQ(StaffCommand([&] {
              NOTEDATA n{};
              n.lineId = -1;
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, t, -1, -1, n), S_OK);
              return m_data->MakeMarkFromEvents(Mark(43, 0), nullptr);
            }),
            S_OK);
  CArt* metronome = Newest();
  EXPECT_EQ(metronome->GetItem(0)->m_length, 480u);  // the record's length stays
  // The mark is listed on the staff it was made on, although its event now lies on the conductor
  // track.
  EXPECT_TRUE(m_score->FindTrack(m_midi)->HasMark(metronome->m_art));
  const auto first = Events(m_score, m_conductor, m_conductorBlock);
  ASSERT_FALSE(first.empty());
  // The conductor block can hold other events, so the last one is compared: time 300 in the old
  // block is 1920 + 300 = 2220 in the song, and the move to another block must not shift it.
  EXPECT_EQ(first.back(), (SongNote{2220, MPEVENT_CONTROL, 7, 100, 0, metronome->m_art}));
}

TEST_F(MarkCommands, TransposingAMarkMovesItsFirstValueWithinRange) {
  SCOREMARKRECORD r = Mark(17, 2000);
  r.value1 = 126;
  ASSERT_EQ(InHostEdit([&] { return m_data->AddMark(m_midi, m_block, r, nullptr); }), S_OK);
  CArt* mark = Newest();
  m_log->m_entries.clear();
  ASSERT_EQ(StaffCommand([&] {
              NOTEDATA n{};
              n.lineId = -1;
              // Matches the length that Mark gives the record, so the target asks for no change of
              // length on top of the transposition.
              n.length = 480;  // unchanged
              EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, nullptr, mark->m_art, 0, n), S_OK);
              return m_data->Transpose(3);
            }),
            S_OK);
  CArt* moved = Newest();
  ASSERT_NE(moved, mark);
  // 126 + 3 would be 129, so the value stops at 127, the top of the MIDI range.
  EXPECT_EQ(static_cast<CMark*>(moved->GetItem(0))->m_value1, 127);
  EXPECT_EQ(moved->m_groupTime, 2000);
  EXPECT_EQ(Numbers(m_score->FindTrack(m_midi)->m_marks), (std::vector<LONG>{moved->m_art}));
  ASSERT_FALSE(m_log->m_entries.empty());
  EXPECT_EQ(m_log->m_entries[0].kind, SCORENOTIFY_REPLACE);
  EXPECT_EQ(m_log->m_entries[0].listFlag, 1u);
}

}  // namespace
}  // namespace zep::score::test
