// Groups into the song: their performance written with the group's number in every event's
// score attachment, superseded groups taken out, moved groups re-using their events, and
// pitches spelt in the key in force.
#include <array>
#include <cstring>
#include <iterator>

#include "plugins/score/data/tests/ScoreWriteFixture.h"

namespace zep::score::test {
namespace {

using GroupWriter = ScoreWriteTest;

TEST(SpellPitch, EachKeySpellsByItsRowAndFoldsAtTheEnds) {
  const struct {
    int key;  // accidentals
    int pitch;
    int written;
    DWORD accidental;
  } cases[] = {
      {0, 60, 60, 0},    // C in C major
      {0, 61, 60, 4},    // C#
      {0, 63, 64, 2},    // Eb
      {-7, 62, 64, 1},   // Ebb in Cb major
      {5, 67, 65, 5},    // F## in B major
      {6, 62, 60, 5},    // C## in F# major
      {2, 66, 65, 4},    // F# in D major
      {-2, 66, 65, 4},   // F# in Bb major
      {4, 0, 11, 4},     // B# below pitch 0 folds into the lowest octave
      {7, 69, 67, 5},    // G## in C# major
  };
  for (const auto& c : cases) {
    int written = -1;
    DWORD acc = 99;
    CScoreDoc::SpellInKey(c.key + 7, c.pitch, &written, &acc);
    EXPECT_EQ(written, c.written) << c.key << " " << c.pitch;
    EXPECT_EQ(acc, c.accidental) << c.key << " " << c.pitch;
  }
}

TEST_F(GroupWriter, KeysBeyondSevenAccidentalsSpellAsCMajor) {
  // Key signatures: 2 sharps at the start, 8 flats from bar 2.
  ASSERT_NE(AddMeta(0, {0x59, 0x02, 0x00}), nullptr);
  ASSERT_NE(AddMeta(1920, {0x59, 0xF8, 0x00}), nullptr);
  m_doc->RebuildKeyMap();
  Connection score(Connected());
  EXPECT_EQ(score->KeyIndexAt(0), 9);
  EXPECT_EQ(score->KeyIndexAt(1920), 7);
  int written = 0;
  DWORD acc = 0;
  score->SpellPitch(100, 66, &written, &acc);
  EXPECT_EQ(written, 65);
  EXPECT_EQ(acc, 4u);
  score->SpellPitch(2000, 68, &written, &acc);  // G# as in C major, not Ab as with 7 flats
  EXPECT_EQ(written, 67);
  EXPECT_EQ(acc, 4u);
}

TEST_F(GroupWriter, WrittenEventsCarryTheGroupNumberAtTheirOffsetsAndAreMarked) {
  Connection score(Connected());
  Listen(score.get());
  CArt* g = NoteGroup(score.get(), m_midi, m_block, 2400, {{0, 60, 240}, {480, 64, 240}});
  ASSERT_EQ(Write(score.get(), m_midi, m_block, g), 1);
  const std::vector<SongNote> want = {{2400, MPEVENT_NOTE, 60, 90, 4, g->m_art},
                                      {2880, MPEVENT_NOTE, 64, 90, 4, g->m_art}};
  EXPECT_EQ(Events(score.get(), m_midi, m_block), want);
  EXPECT_EQ(g->m_generated.GetCount(), 2);
  ASSERT_EQ(m_log->m_entries.size(), 1u);
  EXPECT_EQ(m_log->m_entries[0].kind, SCORENOTIFY_ATTACH);
  EXPECT_EQ(m_log->m_entries[0].art, g->m_art);
  EXPECT_EQ(m_log->m_entries[0].listFlag, 0u);

  // Pasting from a transfer writes unmarked events and tells the client the host made them.
  score->m_bUserChange = 0;
  CArt* pasted = NoteGroup(score.get(), m_midi, m_block, 4000, {{0, 67, 120}});
  ASSERT_EQ(Write(score.get(), m_midi, m_block, pasted), 1);
  EXPECT_EQ(Events(score.get(), m_midi, m_block).back(), (SongNote{4000, MPEVENT_NOTE, 67, 90, 0, pasted->m_art}));
  EXPECT_EQ(m_log->m_entries.back().kind, SCORENOTIFY_ATTACH_HOST);
}

// Groups written one after another in one host edit land at their times in the block as it
// stands at each write: a block the song moves between two writes takes the first group's
// events along, and the second group goes where its time is in the moved block.
TEST_F(GroupWriter, AGroupWrittenAfterItsBlockMovedInTheSameEditLandsAtItsTime) {
  Connection score(Connected());
  CArt* first = NoteGroup(score.get(), m_midi, m_block, 2400, {{0, 60, 120}});
  CArt* second = NoteGroup(score.get(), m_midi, m_block, 4800, {{0, 64, 120}});
  ASSERT_EQ(score->BeginHostEdit(u"Score Edit"), 1);
  score->RegenerateGroup(m_midi, m_block, first);
  score->RegenerateGroup(m_midi, m_block, second);
  ASSERT_EQ(score->WriteGroup(m_midi, m_block, first), 1);
  BlockData d;
  ASSERT_TRUE(m_doc->GetBlockData(m_midi, m_block, &d));
  d.start += 960;
  d.end += 960;
  const POSITION moved = m_doc->SetBlockData(m_midi, m_block, &d, FALSE);
  ASSERT_NE(moved, nullptr);
  ASSERT_EQ(score->WriteGroup(m_midi, moved, second), 1);
  score->EndHostEdit(TRUE);
  const std::vector<SongNote> want = {{3360, MPEVENT_NOTE, 60, 90, 4, first->m_art},
                                      {4800, MPEVENT_NOTE, 64, 90, 4, second->m_art}};
  EXPECT_EQ(Events(score.get(), m_midi, moved), want);
}

TEST_F(GroupWriter, MarkGroupsWriteTheirEventsFirstAndReportTheListFlag) {
  Connection score(Connected());
  Listen(score.get());
  CArt* g = score->NewArt(m_midi, m_block);
  g->m_groupTime = 1920;
  auto* mark = new CMark;
  mark->m_perfOffset = -100;  // clamps at the group time
  CRealBlk* blk = nullptr;
  ASSERT_TRUE(mark->CreateRealBlk(&blk));
  CEvnt* cc = nullptr;
  ASSERT_TRUE(blk->AddNewEvnt(&cc));
  cc->m_kind = kEvControl;
  cc->m_bytes[0] = 11;
  cc->m_bytes[1] = 80;
  g->m_objects.Append(mark);
  auto* note = new CNote;
  note->m_pitch = 62;
  note->m_velocity = 70;
  note->m_length = 100;
  note->m_timeOffset = 10;
  g->m_objects.Append(note);
  ASSERT_EQ(Write(score.get(), m_midi, m_block, g), 1);
  const auto events = Events(score.get(), m_midi, m_block);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (SongNote{1920, MPEVENT_CONTROL, 11, 80, 4, g->m_art}));
  EXPECT_EQ(events[1], (SongNote{1930, MPEVENT_NOTE, 62, 70, 4, g->m_art}));
  EXPECT_EQ(m_log->m_entries.back().listFlag, 1u);
}

// Repeated controller, bend and tempo values of generated performances stay out of the song and
// leave their blocks, a mark's unwritten second block included; a recorded performance goes as
// it is.
TEST_F(GroupWriter, RepeatedValuesOfGeneratedPerformancesAreLeftOut) {
  Connection score(Connected());
  CArt* g = score->NewArt(m_midi, m_block);
  g->m_groupTime = 1920;
  auto add = [](CRealBlk* blk, DWORD kind, LONG time, BYTE b0, BYTE b1) {
    CEvnt* ev = nullptr;
    ASSERT_EQ(blk->AddNewEvnt(&ev), 1);
    ev->m_kind = kind;
    ev->m_time = time;
    ev->m_bytes[0] = b0;
    ev->m_bytes[1] = b1;
    ev->m_length = kind == kEvNote ? 10 : 1;
  };
  auto* mark = new CMark;
  CRealBlk* markPerf = nullptr;
  CRealBlk* markCtrl = nullptr;
  ASSERT_TRUE(mark->CreateRealBlk(&markPerf));
  ASSERT_TRUE(mark->CreateCtrlBlk(&markCtrl));
  for (LONG t : {0, 1, 2}) add(markPerf, kEvControl, t, 11, t == 2 ? 90 : 80);
  for (LONG t : {0, 1}) add(markCtrl, kEvPitchBend, t, 0, 0x40);
  g->m_objects.Append(mark);
  auto* note = new CNote;
  CRealBlk* notePerf = nullptr;
  CRealBlk* noteCtrl = nullptr;
  ASSERT_TRUE(note->CreateRealBlk(&notePerf));
  ASSERT_TRUE(note->CreateCtrlBlk(&noteCtrl));
  add(notePerf, kEvNote, 10, 60, 90);
  for (LONG t : {11, 12, 13}) add(noteCtrl, kEvControl, t, 7, t == 12 ? 100 : 101);
  for (LONG t : {14, 15}) add(noteCtrl, kEvControl, t, 7, 101);
  g->m_objects.Append(note);
  auto* recorded = new CNote;
  recorded->m_recorded = 1;
  CRealBlk* recPerf = nullptr;
  ASSERT_TRUE(recorded->CreateRealBlk(&recPerf));
  for (LONG t : {20, 21}) add(recPerf, kEvControl, t, 7, 50);
  g->m_objects.Append(recorded);

  ASSERT_EQ(score->BeginHostEdit(u"Score Edit"), 1);
  EXPECT_EQ(score->WriteGroup(m_midi, m_block, g), 1);
  score->EndHostEdit(TRUE);
  std::vector<std::array<int, 3>> heard;
  for (const SongNote& e : Events(score.get(), m_midi, m_block))
    heard.push_back({static_cast<int>(e.time - 1920), e.key, e.velocity});
  EXPECT_EQ(heard, (std::vector<std::array<int, 3>>{
                       {0, 11, 80}, {2, 11, 90}, {10, 60, 90}, {11, 7, 101}, {12, 7, 100}, {13, 7, 101}, {20, 7, 50}, {21, 7, 50}}));
  EXPECT_EQ(markPerf->GetCount(), 2);
  EXPECT_EQ(markCtrl->GetCount(), 1);
  EXPECT_EQ(noteCtrl->GetCount(), 3);
  EXPECT_EQ(recPerf->GetCount(), 2);
  EXPECT_EQ(g->m_generated.GetCount(), 8);
}

// Every byte of an event's score attachment reaches the song: the group's number in place of
// the event's own, its bytes 4 to 8 and three words as they stand, and zeros in the reserved
// bytes whatever the event keeps there; a note and a controller, each with bytes of its own.
TEST_F(GroupWriter, WrittenEventsCarryAllTheirScoreBytes) {
  Connection score(Connected());
  CArt* g = score->NewArt(m_midi, m_block);
  g->m_groupTime = 1920;
  auto* note = new CNote;
  CRealBlk* perf = nullptr;
  ASSERT_TRUE(note->CreateRealBlk(&perf));
  g->m_objects.Append(note);
  const struct {
    DWORD kind;
    BYTE bytes4[4];
    BYTE byte8;
    bool listed;
    DWORD words[3];
  } cases[] = {{kEvNote, {0x01, 0x02, 0x03, 0x04}, 0x05, true, {0x11121314, 0x21222324, 0x31323334}},
               {kEvControl, {0xF1, 0x00, 0xE3, 0xFF}, 0xFE, false, {0xFFFFFFFF, 0, 0x80000001}}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    CEvnt* ev = nullptr;
    ASSERT_EQ(perf->AddNewEvnt(&ev), 1);
    ev->m_kind = c.kind;
    ev->m_time = static_cast<LONG>(i) * 10;
    ev->m_bytes[0] = 60;
    ev->m_bytes[1] = 90;
    ev->m_length = 10;
    ev->m_attach.art = 777;  // the group's number goes out instead
    std::memcpy(ev->m_attach.bytes4, c.bytes4, 4);
    ev->m_attach.byte8 = c.byte8;
    ev->Listed() = c.listed;
    std::memcpy(ev->m_attach.words, c.words, sizeof c.words);
  }
  ASSERT_EQ(score->BeginHostEdit(u"Score Edit"), 1);
  ASSERT_EQ(score->WriteGroup(m_midi, m_block, g), 1);
  score->EndHostEdit(TRUE);

  CHostAccess access(score.get());
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT rec;
  size_t seen = 0;
  for (int found = score->GetFirstEvent(m_midi, m_block, &event, &rec, &next, 0x203F0FFF); found;
       found = score->GetNextEvent(m_midi, m_block, &next, &event, &rec, 0x203F0FFF), ++seen) {
    ASSERT_LT(seen, std::size(cases));
    const auto& c = cases[seen];
    ScoreAttachment a;
    std::memset(&a, 0xEE, sizeof a);
    ASSERT_EQ(score->ReadScoreAttachment(&rec, reinterpret_cast<BYTE*>(&a)), 1);
    EXPECT_EQ(a.art, g->m_art) << seen;
    EXPECT_EQ(0, std::memcmp(a.bytes4, c.bytes4, 4)) << seen;
    EXPECT_EQ(a.byte8, c.byte8) << seen;
    EXPECT_EQ(a.reserved[0] | a.reserved[1] | a.reserved[2], 0) << seen;
    EXPECT_EQ(0, std::memcmp(a.words, c.words, sizeof c.words)) << seen;
    CScoreDoc::ClearEventRecord(&rec);
  }
  CScoreDoc::ClearEventRecord(&rec);
  EXPECT_EQ(seen, std::size(cases));
}

TEST_F(GroupWriter, ARefusedWriteStopsWithTheEventsBeforeItKept) {
  FaultyHost host(Host(), Song().EventList());
  int inserts = 0;
  host.m_list.m_refuse = [&](FaultyEventList::Call call, int level, const MPOBJECTID*) {
    return call == FaultyEventList::kInsert && level == MPLEVEL_EVENT && ++inserts > 1;
  };
  Connection score(Connected(&host));
  Listen(score.get());
  CArt* g = NoteGroup(score.get(), m_midi, m_block, 1920, {{0, 60, 10}, {10, 62, 10}, {20, 64, 10}});
  EXPECT_EQ(Write(score.get(), m_midi, m_block, g), 0);
  EXPECT_EQ(Events(score.get(), m_midi, m_block).size(), 1u);
  EXPECT_EQ(g->m_generated.GetCount(), 1);
  EXPECT_TRUE(m_log->m_entries.empty());
  EXPECT_EQ(score->WriteGroup(m_midi, m_block, nullptr), 0);
}

TEST_F(GroupWriter, DetachingTakesTheGroupsEventsOutOfTheSong) {
  Connection score(Connected());
  CArt* keep = NoteGroup(score.get(), m_midi, m_block, 1920, {{0, 72, 10}});
  CArt* g = NoteGroup(score.get(), m_midi, m_block, 2000, {{0, 60, 10}, {5, 61, 10}});
  ASSERT_EQ(Write(score.get(), m_midi, m_block, keep), 1);
  ASSERT_EQ(Write(score.get(), m_midi, m_block, g), 1);
  Listen(score.get());
  ASSERT_EQ(score->BeginHostEdit(u"Detach"), 1);
  score->DetachGroup(m_midi, g);
  score->EndHostEdit(TRUE);
  const auto events = Events(score.get(), m_midi, m_block);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].art, keep->m_art);
  EXPECT_TRUE(g->m_generated.IsEmpty());
  ASSERT_EQ(m_log->m_entries.size(), 1u);
  EXPECT_EQ(m_log->m_entries[0].kind, SCORENOTIFY_DETACH);
  EXPECT_EQ(m_log->m_entries[0].art, g->m_art);
}

TEST_F(GroupWriter, SuccessorsGetDeepCopiesOfObjectsAndBlocks) {
  Connection score(Connected());
  CArt* old = NoteGroup(score.get(), m_midi, m_block, 2000, {{0, 60, 10}});
  old->m_groupTime = 2222;
  CNote* n = static_cast<CNote*>(old->GetItem(0));
  n->m_perfOffset = 7;
  n->m_index = 3;
  n->m_params = "\x10" "abc";
  score->RegenerateGroup(m_midi, m_block, old);
  CRealBlk* ctrl = nullptr;
  ASSERT_TRUE(n->CreateCtrlBlk(&ctrl));
  CEvnt* bend = nullptr;
  ASSERT_TRUE(ctrl->AddNewEvnt(&bend));
  bend->m_kind = kEvPitchBend;
  bend->m_bytes[1] = 0x40;
  auto* mark = new CMark;
  BYTE extra[CMark::kExtraSize] = {1, 2, 3};
  ASSERT_TRUE(mark->SetExtraBlock(extra));
  mark->m_text = "dolce";
  CRealBlk* tempo = nullptr;
  ASSERT_TRUE(mark->CreateRealBlk(&tempo));
  const BYTE meta[] = {0x51, 0x07, 0xA1, 0x20};
  CEvnt* t = nullptr;
  ASSERT_TRUE(tempo->AddNewEvnt(&t));
  ASSERT_TRUE(t->SetData(0, kEvData, 4, meta));
  old->m_objects.Append(mark);

  CArt* copy = score->NewArt(m_midi, m_block);
  ASSERT_EQ(score->CopyGroup(old, copy), 1);
  EXPECT_EQ(copy->m_groupTime, 2222);
  EXPECT_EQ(copy->m_blockStart, 1920);
  ASSERT_EQ(copy->m_objects.GetCount(), 2);
  auto* cn = static_cast<CNote*>(copy->GetItem(0));
  EXPECT_NE(cn, n);
  EXPECT_EQ(cn->m_perfOffset, 7);
  EXPECT_EQ(cn->m_index, 3u);
  EXPECT_EQ(cn->m_params, n->m_params);
  ASSERT_NE(cn->m_pRealBlk, nullptr);
  EXPECT_NE(cn->m_pRealBlk, n->m_pRealBlk);
  EXPECT_EQ(cn->m_pRealBlk->GetHead()->m_bytes[0], 60);
  ASSERT_NE(cn->m_pCtrlBlk, nullptr);
  EXPECT_EQ(cn->m_pCtrlBlk->GetHead()->m_kind, kEvPitchBend);
  auto* cm = static_cast<CMark*>(copy->GetItem(1));
  ASSERT_TRUE(cm->IsKindOf(RUNTIME_CLASS(CMark)));
  BYTE got[CMark::kExtraSize] = {};
  ASSERT_TRUE(cm->GetExtraBlock(got));
  EXPECT_EQ(got[2], 3);
  EXPECT_NE(cm->m_pExtra, mark->m_pExtra);
  EXPECT_EQ(std::string(cm->m_text), "dolce");
  const CEvnt* ct = cm->m_pRealBlk->GetHead();
  ASSERT_EQ(ct->m_dataLength, 4u);
  EXPECT_NE(ct->m_pData, t->m_pData);
  EXPECT_EQ(ct->m_pData[3], 0x20);
  // Appending adds the objects behind what the target has.
  ASSERT_EQ(score->AppendGroup(old, copy), 1);
  EXPECT_EQ(copy->m_objects.GetCount(), 4);
}

TEST_F(GroupWriter, MovedGroupsReuseTheirEventsOnlyForLevelTwoClients) {
  Connection score(Connected());
  CArt* old = NoteGroup(score.get(), m_midi, m_block, 2000, {{0, 60, 10}, {100, 64, 10}});
  ASSERT_EQ(Write(score.get(), m_midi, m_block, old), 1);
  CArt* moved = score->NewArt(m_midi, m_block);
  moved->m_groupTime = 2500;
  ASSERT_EQ(score->BeginHostEdit(u"Move"), 1);
  EXPECT_EQ(score->ReuseGroupEvents(old->m_art, m_midi, m_block, moved, FALSE), 0);  // level 1
  EXPECT_EQ(Events(score.get(), m_midi, m_block).size(), 2u);
  score->m_nClientLevel = 2;
  EXPECT_EQ(score->ReuseGroupEvents(12345, m_midi, m_block, moved, FALSE), 0);
  ASSERT_EQ(score->ReuseGroupEvents(old->m_art, m_midi, m_block, moved, FALSE), 1);
  score->DetachGroup(m_midi, old);
  score->EndHostEdit(TRUE);
  const std::vector<SongNote> want = {{2500, MPEVENT_NOTE, 60, 90, 4, moved->m_art},
                                      {2600, MPEVENT_NOTE, 64, 90, 4, moved->m_art}};
  EXPECT_EQ(Events(score.get(), m_midi, m_block), want);
  EXPECT_EQ(moved->m_generated.GetCount(), 2);
}

TEST_F(GroupWriter, AReuseFailingPartWayLeavesNoCopiesInTheSong) {
  FaultyHost host(Host(), Song().EventList());
  int reads = 0;
  bool counting = false;
  host.m_list.m_refuse = [&](FaultyEventList::Call call, int level, const MPOBJECTID*) {
    return counting && call == FaultyEventList::kGet && level == MPLEVEL_EVENT && ++reads > 1;
  };
  Connection score(Connected(&host));
  score->m_nClientLevel = 2;
  CArt* old = NoteGroup(score.get(), m_midi, m_block, 2000, {{0, 60, 10}, {100, 64, 10}, {200, 67, 10}});
  ASSERT_EQ(Write(score.get(), m_midi, m_block, old), 1);
  CArt* moved = score->NewArt(m_midi, m_block);
  moved->m_groupTime = 3000;
  ASSERT_EQ(score->BeginHostEdit(u"Move"), 1);
  counting = true;
  EXPECT_EQ(score->ReuseGroupEvents(old->m_art, m_midi, m_block, moved, TRUE), 0);
  counting = false;
  score->EndHostEdit(TRUE);
  EXPECT_TRUE(moved->m_generated.IsEmpty());
  const auto events = Events(score.get(), m_midi, m_block);
  ASSERT_EQ(events.size(), 3u);
  for (const auto& e : events) EXPECT_EQ(e.art, old->m_art);
}

TEST_F(GroupWriter, TiePartnersOfARespeltNoteTakeItsSpelling) {
  Connection score(Connected());
  CArt* g = NoteGroup(score.get(), m_midi, m_block, 2000, {{0, 61, 10}, {480, 61, 10}, {960, 61, 10}, {1440, 61, 10}});
  auto note = [&](int i) { return static_cast<CNote*>(g->GetItem(i)); };
  note(0)->m_changed = 1;
  note(0)->SetLine(0, 2, 4);  // tie line 4
  note(1)->SetLine(0, 2, 4);
  note(2)->SetLine(0, 1, 5);  // a slur: another line
  note(3)->SetLine(0, 2, 4);
  note(3)->m_changed = 2;     // not an unchanged partner
  score->MarkTieMembers(2, g, 62);
  EXPECT_EQ(note(1)->m_pitch, 62);
  EXPECT_EQ(note(1)->m_accidental, 2u);  // as given, not marked explicit
  EXPECT_EQ(note(1)->m_changed, 0u);
  EXPECT_EQ(note(2)->m_pitch, 61);
  EXPECT_EQ(note(3)->m_pitch, 61);
  CScoreDoc::ClearChanged(g);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(note(i)->m_changed, 0u);
}

}  // namespace
}  // namespace zep::score::test
