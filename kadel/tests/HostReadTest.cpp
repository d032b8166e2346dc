/*
 * Builds small songs in a fake host and checks what the editor takes from them. A full read first
 * collects the port and channel pairs in use, sorts them, and then fills a work with the conductor
 * as track 0 and one track per pair. A pair is keyed as port number * 256 + channel, and its place
 * in the sorted list decides both the track and the string of a note. Other tests read a single
 * event, look up the voice in force at a time, and mirror a finished work as an expression tree.
 * Host ticks are twice work ticks throughout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/tests/fake/HostFixture.h"
#include "kadel/tests/fake/TestView.h"

using zep::kadel::test::FakeHost;
using zep::kadel::test::TestView;

namespace {

class ReadTest : public zep::kadel::test::HostFixture {
 protected:
  void SetUp() override {
    // The base set-up has to run first, as the ports are added to its host. Id 7 becomes port
    // number 0 and id 9 becomes 1.
    HostFixture::SetUp();
    host->AddPort(7, u"Synth A");
    host->AddPort(9, u"Synth B");
  }

  // Scans the pairs the selected blocks use, as the editor manager does before a read.
  int ScanAndRead(CKadelWrk* wrk, int convertAll = 0) {
    CKadelPosList positions;
    // Bit 4 of a block's flags marks it as selected. The handles passed on are the fake host's own
    // track and block pointers.
    for (const auto& t : host->Tracks())
      for (const auto& b : t->blocks)
        if (b->flags & 4) positions.AddTail(new CKadelPos(reinterpret_cast<POSITION>(t.get()),
                                                          reinterpret_cast<POSITION>(b.get()), nullptr));
    int count = 0;
    // ConvWrk_ch is given no pair list, so the manager's list must be filled and sorted before the
    // call. Sorting puts key 1 * 256 + 2 ahead of 1 * 256 + 5, which makes channel 2 the first
    // track after the conductor.
    mgr->GetUsedArrayCh()->ScanUsedCh(host, host, &positions, &count);
    mgr->GetUsedArrayCh()->SortOrigiCh();
    const int r = CKadelEditorUtil::ConvWrk_ch(host, host, &positions, convertAll, 0, 0, 0, -1, wrk);
    CKadelEditorUtil::ClearPosList(&positions);
    return r;
  }

};

TEST_F(ReadTest, SelectedBlockBecomesWorkTracks) {
  POSITION trk = host->AddTrack(1, 9, 0xFFFFFFFF);  // events carry their channels
  POSITION blk = host->AddBlock(trk, 0, 15360, true);
  host->AddNote(trk, blk, 961, 60, 80, 901, 2);
  host->AddNote(trk, blk, 1920, 64, 80, 900, 5);
  POSITION other = host->AddBlock(trk, 15360, 20000, false);
  host->AddNote(trk, other, 0, 70, 80, 900, 2);  // not selected: not read
  zep::kadel::test::FakeEvent cc;
  cc.kind = MPEVENT_CONTROL;
  cc.time = 100;
  cc.channel = 2;
  host->AddEvent(trk, blk, cc);  // a controller of a selected block is not read
  host->AddMeter(7680, 3, 2);
  CKadelWrk wrk;
  ASSERT_EQ(ScanAndRead(&wrk), 0);
  ASSERT_EQ(wrk.GetCount(), 3);  // the conductor and one track per pair
  // The conductor track carries marker values in place of a real channel and port. Its times are
  // the song's opening meter at 0 and the added one at 7680 / 2 = 3840; the tempo is left out of
  // this read. The note at 961 lands on 480, the one at 1920 on 960.
  struct Track {
    DWORD no, ch, port;
    std::vector<int64_t> times;
  } want[] = {{0, 0xFFFFFFFE, 0xFFFFFFFF, {0, 3840}}, {1, 2, 1, {480}}, {2, 5, 1, {960}}};
  for (const auto& w : want) {
    CKadelWrkTrk* t = wrk.GetTrkAt(static_cast<int>(w.no));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCh(), w.ch);
    EXPECT_EQ(t->GetPort(), w.port);
    std::vector<int64_t> times;
    CKadelEvntList* list = t->GetBlkAt(0)->GetEvntList();
    for (POSITION p = list->GetHeadPosition(); p;) times.push_back(list->GetNext(p)->GetTime());
    EXPECT_EQ(times, w.times) << w.no;
  }
  EXPECT_EQ(wrk.GetMeasBlk(), wrk.GetTrkAt(0)->GetBlkAt(0));
  CKadelWrkEvnt* note = wrk.GetTrkAt(2)->GetBlkAt(0)->GetEvntList()->GetHead();
  EXPECT_EQ(note->GetGateTime(), 450);
  // The fingering holds the index of the pair counted from 0, so channel 5, the second pair, gets
  // 1.
  EXPECT_EQ(note->GetFngrInfo()->GetGen(), 1);
  // The meter at work tick 3840 starts measure 3 of 4/4.
  DWORD m, b, t;
  wrk.GetTrkAt(0)->GetBlkAt(0)->GetEvntList()->GetTail()->GetMeas(&m, &b, &t);
  // Measure, beat and tick are packed into one number: 310 is measure 3, beat 1, tick 0. Two 4/4
  // measures of 1920 work ticks come before 3840.
  EXPECT_EQ(m * 100 + b * 10 + t, 310u);
  // Converting every conductor event takes the tempo too.
  ASSERT_EQ(ScanAndRead(&wrk, 1), 0);
  // The opening tempo joins the two meters, making three events.
  EXPECT_EQ(wrk.GetTrkAt(0)->GetBlkAt(0)->GetCount(), 3);
}

// Every note read takes its measure position from the meters of the whole conductor, read
// before it, whether the conductor's other events are read too or not.
TEST_F(ReadTest, NotesTakeTheirMeasuresFromTheWholeConductor) {
  // The tempos lie among the meters on purpose: when every conductor event is read they share the
  // block with the meters and must not disturb the measure count.
  host->AddTempo(3840, 400000);
  host->AddMeter(7680, 3, 2);   // work 3840: measure 3 in 3/4
  host->AddMeter(13440, 6, 3);  // work 6720: measure 5 in 6/8
  host->AddTempo(15000, 300000);
  POSITION trk = host->AddTrack(1, 9, 2);
  POSITION blk = host->AddBlock(trk, 0, 30000, true);
  for (int64_t time : {0, 7679, 7680, 8000, 9600, 13439, 13440, 14000, 20000})
    host->AddNote(trk, blk, time, 60, 80, 100, 2);
  // Host 13439 is work 6719, which is 2879 past the 3/4 start at 3840: one measure of 1440, then
  // 1439 more, giving measure 4, beat 3, tick 479. In 6/8 a beat is 240 ticks, so host 14000, or
  // work 7000, lies 280 past 6720 and reads 5/2/40.
  const std::vector<std::string> want{"1/1/0",   "2/4/479", "3/1/0",  "3/1/160", "3/3/0",
                                      "4/3/479", "5/1/0",   "5/2/40", "7/2/160"};
  for (int convertAll : {0, 1}) {
    CKadelWrk wrk;
    ASSERT_EQ(ScanAndRead(&wrk, convertAll), 0);
    // The position is taken in two ways that have to agree: as stored in the note during the read,
    // and as worked out afterwards by the work from the note's time.
    std::vector<std::string> read, walked;
    CKadelEvntList* list = wrk.GetTrkAt(1)->GetBlkAt(0)->GetEvntList();
    for (POSITION p = list->GetHeadPosition(); p;) {
      const CKadelWrkEvnt* e = list->GetNext(p);
      DWORD m, b, t;
      e->GetMeas(&m, &b, &t);
      read.push_back(std::to_string(m) + "/" + std::to_string(b) + "/" + std::to_string(t));
      wrk.GetEvntMeas(e->GetTime(), &m, &b, &t);
      walked.push_back(std::to_string(m) + "/" + std::to_string(b) + "/" + std::to_string(t));
    }
    EXPECT_EQ(read, want) << convertAll;
    EXPECT_EQ(walked, want) << convertAll;
  }
}

TEST_F(ReadTest, SevenPairsAreRefused) {
  POSITION trk = host->AddTrack(1, 9, 0xFFFFFFFF);
  POSITION blk = host->AddBlock(trk, 0, 15360, true);
  // Seven channels on one port make seven pairs, one more than a read accepts. The second half
  // uses six and gets seven tracks, because the conductor is added to them.
  for (DWORD ch = 0; ch < 7; ++ch) host->AddNote(trk, blk, 480 * ch, 60, 80, 100, ch);
  CKadelWrk wrk;
  EXPECT_EQ(ScanAndRead(&wrk), 1);
  POSITION six = host->AddTrack(2, 7, 0xFFFFFFFF);
  (void)six;
  host->NewSong();
  // The old handles belonged to the song just replaced, so track and block are made anew.
  trk = host->AddTrack(1, 9, 0xFFFFFFFF);
  blk = host->AddBlock(trk, 0, 15360, true);
  for (DWORD ch = 0; ch < 6; ++ch) host->AddNote(trk, blk, 480 * ch, 60, 80, 100, ch);
  EXPECT_EQ(ScanAndRead(&wrk), 0);
  EXPECT_EQ(wrk.GetCount(), 7);
}

TEST_F(ReadTest, QuietNotesAndNoteOffs) {
  POSITION trk = host->AddTrack(1, 9, 3);
  POSITION blk = host->AddBlock(trk, 0, 15360, true);
  host->AddNote(trk, blk, 0, 60, 20, 100, 3);
  host->AddNote(trk, blk, 480, 62, 21, 100, 3);
  zep::kadel::test::FakeEvent off;
  off.kind = MPEVENT_NOTEOFF;
  off.time = 960;
  host->AddEvent(trk, blk, off);
  // The positions are built by hand because ScanAndRead always reads with the quiet filter off. A
  // single pair needs no sorting.
  CKadelPosList positions;
  positions.AddTail(new CKadelPos(trk, blk, nullptr));
  int count = 0;
  mgr->GetUsedArrayCh()->ScanUsedCh(host, host, &positions, &count);
  EXPECT_EQ(count, 1);
  CKadelWrk wrk;
  // The last two settings switch the quiet filter on with threshold 20. Velocity 20 is dropped
  // because the limit itself counts as quiet, and 21 is kept.
  ASSERT_EQ(CKadelEditorUtil::ConvWrk_ch(host, host, &positions, 0, 0, 0, 1, 20, &wrk), 0);
  CKadelEvntList* list = wrk.GetTrkAt(1)->GetBlkAt(0)->GetEvntList();
  ASSERT_EQ(list->GetCount(), 1);  // the quiet note and the note-off stay behind
  EXPECT_EQ(list->GetHead()->GetPost1(), 62);
  CKadelEditorUtil::ClearPosList(&positions);
}

TEST_F(ReadTest, EventSelection) {
  POSITION trk = host->AddTrack(1, 9, 3);
  POSITION blk = host->AddBlock(trk, 0, 15360, false);
  POSITION chosen = host->AddNote(trk, blk, 0, 60, 80, 100, 3);
  host->AddNote(trk, blk, 480, 62, 80, 100, 3);
  // In this mode the third handle of a position picks a single event. The mode is set before both
  // the scan and the read. The block is not selected and holds two notes, yet just the chosen one
  // arrives.
  mgr->SetSelMode(1);
  CKadelPosList positions;
  positions.AddTail(new CKadelPos(trk, blk, chosen));
  int count = 0;
  mgr->GetUsedArrayCh()->ScanUsedCh(host, host, &positions, &count);
  CKadelWrk wrk;
  ASSERT_EQ(CKadelEditorUtil::ConvWrk_ch(host, host, &positions, 0, 0, 0, 0, -1, &wrk), 0);
  EXPECT_EQ(wrk.GetTrkAt(1)->GetBlkAt(0)->GetCount(), 1);
  CKadelEditorUtil::ClearPosList(&positions);
}

TEST_F(ReadTest, VoiceSetUpJoinsTheRead) {
  POSITION trk = host->AddTrack(1, 9, 0xFFFFFFFF);
  POSITION blk = host->AddBlock(trk, 0, 15360, true);
  // The programs are added with channel 5 first, against the order of the pairs. If they were
  // handed out in song order, the two tracks would end up with each other's voice.
  zep::kadel::test::FakeEvent prog;
  prog.kind = MPEVENT_PROGRAM;
  prog.channel = 5;
  prog.bytes[0] = 48;
  host->AddEvent(trk, blk, prog);
  prog.channel = 2;
  prog.bytes[0] = 12;
  host->AddEvent(trk, blk, prog);
  host->AddNote(trk, blk, 960, 60, 80, 100, 2);
  host->AddNote(trk, blk, 960, 64, 80, 100, 5);
  CKadelPosList positions;
  positions.AddTail(new CKadelPos(trk, blk, nullptr));
  // This path does without the scan and sort of ScanAndRead. The manager receives the selected
  // blocks through these two calls instead, and both come before the read that asks for the voice
  // set-up.
  ASSERT_EQ(mgr->SetBlkPosList(), 0);
  mgr->SetSelectBlkPosList(host, host, &positions);
  CKadelWrk wrk;
  ASSERT_EQ(CKadelEditorUtil::ConvWrk_ch(host, host, &positions, 0, 1, 0, 0, -1, &wrk), 0);
  ASSERT_EQ(wrk.GetCount(), 3);
  // Each pair's track starts with its own program, ahead of its note.
  for (int i : {1, 2}) {
    CKadelEvntList* list = wrk.GetTrkAt(i)->GetBlkAt(0)->GetEvntList();
    ASSERT_EQ(list->GetCount(), 2) << i;
    EXPECT_EQ(list->GetHead()->GetStatus(), 0xC0) << i;
    EXPECT_EQ(list->GetHead()->GetPost1(), i == 1 ? 12 : 48) << i;
  }
  // Without pairs there is nothing to set up.
  CKadelWrk empty;
  EXPECT_EQ(CKadelEditorUtil::ProcVceSet(&empty), 1);
  CKadelEditorUtil::ClearPosList(&positions);
}

TEST_F(ReadTest, SongPairsAndVoices) {
  POSITION fixed = host->AddTrack(1, 9, 4);
  POSITION blk = host->AddBlock(fixed, 0, 15360);
  zep::kadel::test::FakeEvent prog;
  prog.kind = MPEVENT_PROGRAM;
  prog.bytes[0] = 25;
  host->AddEvent(fixed, blk, prog);
  prog.time = 4000;  // at work tick 2000: after the time asked
  prog.bytes[0] = 30;
  host->AddEvent(fixed, blk, prog);
  POSITION any = host->AddTrack(2, 7, 0xFFFFFFFF);
  POSITION ablk = host->AddBlock(any, 0, 15360);
  // A ZV part change for part 11H (address 1, channel 1) from port 7's device: port 9, channel 1.
  zep::kadel::test::FakeEvent zv;
  zv.kind = MPEVENT_SYSEX;
  zv.channel = 0;
  zv.data = {0x43, 0x10, 0x4C, 0x08, 0x11, 0x03, 0x05, 0xF7};
  host->AddEvent(any, ablk, zv);
  host->AddNote(any, ablk, 10, 60, 1, 10, 0);
  NameOneDevicePorts();
  CKadelArrayCh pairs;
  int count = 0;
  ASSERT_EQ(pairs.ScanClientCh(host, host, 0, 1000, &count), 0);
  pairs.SortOrigiCh();
  // Key 1 * 256 + 4 stands for port number 1, channel 4. The search gives a negative index when a
  // pair is missing, which is why the index is checked before GetInfo uses it. Of the two
  // programs, 25 counts, since 30 comes at work tick 2000, past the limit of 1000.
  const int fixedPair = pairs.SearchOrigiCh(1 * 256 + 4);
  ASSERT_GE(fixedPair, 0);
  EXPECT_EQ(pairs.GetInfo(fixedPair)->m_proNo, 25);
  const int zvPair = pairs.SearchOrigiCh(1 * 256 + 1);
  ASSERT_GE(zvPair, 0);
  EXPECT_EQ(pairs.GetInfo(zvPair)->m_proNo, 5);
  // This pair comes from the note on channel 0 of port 7, so the any-channel track contributes two
  // pairs: its own events' channel and the one its part change addresses.
  EXPECT_GE(pairs.SearchOrigiCh(0 * 256 + 0), 0);
  // A fixed-channel track whose first event comes at or after the time still uses its pair.
  POSITION late = host->AddTrack(3, 7, 6);
  // Host tick 2000 is work tick 1000, exactly the time asked, so the limit itself is already
  // outside the range.
  host->AddNote(late, host->AddBlock(late, 0, 15360), 2000, 60, 90, 10, 6);
  ASSERT_EQ(pairs.ScanClientCh(host, host, 0, 1000, &count), 0);
  EXPECT_GE(pairs.SearchOrigiCh(0 * 256 + 6), 0);
  // Time 0: no voices on any-channel tracks, every voice of fixed ones.
  ASSERT_EQ(pairs.ScanClientCh(host, host, 0, 0, &count), 0);
  // With time 0 the limit is lifted for fixed-channel tracks, and the later program 30 replaces
  // 25.
  EXPECT_EQ(pairs.GetInfo(pairs.SearchOrigiCh(1 * 256 + 4))->m_proNo, 30);
  EXPECT_LT(pairs.SearchOrigiCh(1 * 256 + 1), 0);
}

TEST_F(ReadTest, OneEventIntoABlock) {
  POSITION trk = host->AddTrack(1, 9, 0xFFFFFFFF);
  POSITION blk = host->AddBlock(trk, 0, 15360, true);
  POSITION note = host->AddNote(trk, blk, 960, 60, 80, 100, 5);
  zep::kadel::test::FakeEvent cc;
  cc.kind = MPEVENT_CONTROL;
  cc.time = 480;
  cc.channel = 5;
  POSITION ctl = host->AddEvent(trk, blk, cc);
  // Sorted, these keys are 258 and 261, so channel 2 has index 0 and channel 5 index 1. Those
  // indexes are the strings expected below.
  CKadelArrayCh pairs;
  pairs.UpdateOrigiCh(1 * 256 + 2);
  pairs.UpdateOrigiCh(1 * 256 + 5);
  pairs.SortOrigiCh();
  struct Case {
    POSITION ev;
    int all;
    DWORD ch;
    int noStart;
    int64_t time;  // -1: nothing read
    int string;    // -1: no fingering
  } cases[] = {
      {note, 0, 0xFFFFFFFF, 0, 100 + 480, 1},       // the event's own channel 5: the second pair
      {note, 0, 2, 0, 100 + 480, 0},                // the channel given: the first pair
      {note, 0, 7, 0, 100 + 480, -1},               // a pair not in the list: no string
      {ctl, 0, 0xFFFFFFFF, 0, -1, -1},              // the read filter leaves controllers
      {ctl, 1, 0xFFFFFFFF, 0, 100 + 240, 1},        // unless every event is read
      {note, 0, 0xFFFFFFFF, 1, KADEL_NO_TIME, 1},   // no block start: at the no-time marker
  };
  for (const Case& c : cases) {
    CKadelWrk wrk;
    auto* wt = new CKadelWrkTrk(&wrk, 1, 5, 1);
    wrk.AddTail(wt);
    auto* wb = new CKadelWrkBlk(wt, 0);
    wt->AddTail(wb);
    // The block start of 100 is already in work ticks and is added after halving: 100 + 960 / 2 =
    // 580. An event held back by the filter is no failure and also answers 0, so the list has to
    // show whether anything was read.
    ASSERT_EQ(CKadelEditorUtil::ConvWrkEvnt(host, trk, blk, c.ev, c.all, &wrk, wb, c.ch, 1, &pairs, 100, c.noStart),
              0);
    CKadelEvntList* list = wb->GetEvntList();
    if (c.time < 0) {
      EXPECT_TRUE(!list || list->IsEmpty()) << c.ch;
      continue;
    }
    ASSERT_TRUE(list && list->GetCount() == 1) << c.ch;
    CKadelWrkEvnt* e = list->GetHead();
    EXPECT_EQ(e->GetTime(), c.time) << c.ch;
    EXPECT_EQ(e->GetFngrInfo() ? int(e->GetFngrInfo()->GetGen()) : -1, c.string) << c.ch;
    // The new event must also be findable through the work by its number, and not just sit in the
    // block's list.
    EXPECT_EQ(wrk.GetEvntOf(e->GetEvntNo(), 1), e);
  }
  CKadelWrk wrk;
  auto* wt = new CKadelWrkTrk(&wrk, 1, 5, 1);
  wrk.AddTail(wt);
  auto* wb = new CKadelWrkBlk(wt, 0);
  wt->AddTail(wb);
  // A missing event or a missing target block answers 1, unlike a filtered event.
  EXPECT_EQ(CKadelEditorUtil::ConvWrkEvnt(host, trk, blk, nullptr, 0, &wrk, wb, 5, 1, &pairs, 0, 0), 1);
  EXPECT_EQ(CKadelEditorUtil::ConvWrkEvnt(host, trk, blk, note, 0, &wrk, nullptr, 5, 1, &pairs, 0, 0), 1);
}

TEST_F(ReadTest, VoiceInForce) {
  // The part changes below name their port by address, so the ports need their device names before
  // anything is looked up.
  NameOneDevicePorts();
  using zep::kadel::test::FakeEvent;
  auto event = [&](POSITION t, POSITION b, DWORD kind, int64_t time, DWORD ch, BYTE b0, BYTE b1, BYTE b2) {
    host->AddEvent(t, b, zep::kadel::test::ChannelEvent(kind, time, ch, b0, b1, b2));
  };
  // Port 9 (number 1, address 1 of port 7's device), channel 1; host ticks are twice work ticks.
  POSITION a = host->AddTrack(1, 9, 1);
  POSITION ablk = host->AddBlock(a, 0, 15360);
  event(a, ablk, MPEVENT_CONTROL, 0, 1, 0, 3, 0);
  event(a, ablk, MPEVENT_CONTROL, 0, 1, 32, 4, 0);
  event(a, ablk, MPEVENT_PROGRAM, 100, 1, 10, 0, 0);
  POSITION b = host->AddTrack(2, 9, 0xFFFFFFFF);
  POSITION bblk = host->AddBlock(b, 0, 15360);
  FakeEvent zv;
  zv.kind = MPEVENT_SYSEX;
  zv.time = 200;
  zv.data = {0x43, 0x10, 0x4C, 0x08, 0x11, 0x01, 0x07, 0xF7};
  host->AddEvent(b, bblk, zv);
  zv.data = {0x43, 0x10, 0x4C, 0x08, 0x11, 0x03, 0x14, 0xF7};
  host->AddEvent(b, bblk, zv);
  zv.data = {0x43, 0x10, 0x4C, 0x08, 0x12, 0x03, 0x63, 0xF7};  // part of channel 2: not ours
  host->AddEvent(b, bblk, zv);
  event(b, bblk, MPEVENT_PROGRAM, 300, 2, 98, 0, 0);  // another channel
  POSITION c = host->AddTrack(3, 9, 1);
  POSITION cblk = host->AddBlock(c, 0, 15360);
  event(c, cblk, MPEVENT_PROGRAM, 60, 1, 40, 0, 0);  // earlier in its block than the last take
  event(c, cblk, MPEVENT_VOICE, 400, 1, 1, 2, 30);
  event(c, cblk, MPEVENT_PROGRAM, 4000, 1, 50, 0, 0);  // after every time asked
  POSITION muted = host->AddTrack(4, 9, 1);
  event(muted, host->AddBlock(muted, 0, 15360), MPEVENT_PROGRAM, 500, 1, 97, 0, 0);
  // The mute bit is set directly in the fake track, which takes no edit. Program 97 at work tick
  // 250 would otherwise win at time 1000.
  reinterpret_cast<zep::kadel::test::FakeTrack*>(muted)->flags |= 2;
  // Events count up to and including the time asked, across all unmuted tracks. At 10 the bank is
  // there but no program yet, so all three are 0. At 30 program 40 from the third track joins bank
  // 3, 4 from the first; at 50 program 10 follows. At 100 the part changes set 7 and 0x14 = 20 and
  // leave 4 alone. By 1000 the voice event at work tick 200 has replaced all three.
  struct Case {
    int64_t time;
    BYTE msb, lsb, program;
  } cases[] = {{10, 0, 0, 0}, {30, 3, 4, 40}, {50, 3, 4, 10}, {100, 7, 4, 20}, {199, 7, 4, 20}, {1000, 1, 2, 30}};
  for (const Case& k : cases) {
    BYTE msb = 9, lsb = 9, program = 9;
    ASSERT_EQ(CKadelEditorUtil::GetProNum(host, host, a, ablk, k.time, &msb, &lsb, &program), 0) << k.time;
    EXPECT_EQ((std::vector<int>{msb, lsb, program}), (std::vector<int>{k.msb, k.lsb, k.program})) << k.time;
  }
  // The any-channel track asks for the channel of its block's first event.
  event(b, bblk, MPEVENT_NOTE, 0, 2, 60, 80, 0);
  BYTE msb = 0, lsb = 0, program = 0;
  ASSERT_EQ(CKadelEditorUtil::GetProNum(host, host, b, bblk, 1000, &msb, &lsb, &program), 0);
  EXPECT_EQ(program, 98);
  EXPECT_EQ(CKadelEditorUtil::GetProNum(host, host, b, nullptr, 1000, &msb, &lsb, &program), 1);
  EXPECT_EQ(CKadelEditorUtil::GetProNum(host, host, a, ablk, 1000, nullptr, &lsb, &program), 1);
}

TEST_F(ReadTest, ExpressionTreeMirrorsTheWorkData) {
  POSITION trk = host->AddTrack(1, 9, 0xFFFFFFFF);
  POSITION blk = host->AddBlock(trk, 0, 15360, true);
  host->AddNote(trk, blk, 0, 60, 80, 100, 2);
  host->AddNote(trk, blk, 0, 64, 80, 100, 5);
  CKadelWrk wrk;
  ASSERT_EQ(ScanAndRead(&wrk), 0);
  // The extra block has number 3 but index 1, so a lookup that mixed up numbers and indexes would
  // fail below.
  wrk.GetTrkAt(2)->AddTail(new CKadelWrkBlk(wrk.GetTrkAt(2), 3));
  CKadelExp exp;
  // The tree starts with a stray track 9. The equal counts below show that it is gone after the
  // call.
  exp.AddTail(new CKadelExpTrk(&exp, 9, 0, 0));  // emptied first
  ASSERT_EQ(CKadelEditorUtil::CreExpFromWrk(&wrk, &exp), 0);
  ASSERT_EQ(exp.GetCount(), wrk.GetCount());
  for (int i = 0; i < wrk.GetCount(); ++i) {
    CKadelWrkTrk* wt = wrk.GetTrkAt(i);
    CKadelExpTrk* et = exp.GetPtrByNo(wt->GetTrkNo());
    ASSERT_NE(et, nullptr) << i;
    // The tree points at the work's own tracks and blocks and holds no copies, so the work has to
    // outlive any use of these pointers. Here it does, being declared before the tree.
    EXPECT_EQ(et->GetWrkTrkPtr(), wt);
    EXPECT_EQ(et->GetCh(), wt->GetCh());
    EXPECT_EQ(et->GetPort(), wt->GetPort());
    ASSERT_EQ(et->GetBlkListPtr()->GetCount(), wt->GetCount()) << i;
    for (int j = 0; j < wt->GetCount(); ++j) {
      CKadelWrkBlk* wb = wt->GetBlkAt(j);
      CKadelExpBlk* eb = et->GetPtrByNo(wb->GetBlkNo());
      ASSERT_NE(eb, nullptr);
      EXPECT_EQ(eb->GetWrkBlkPtr(), wb);
    }
  }
  EXPECT_EQ(CKadelEditorUtil::CreExpFromWrk(nullptr, &exp), 1);
}

}  // namespace
