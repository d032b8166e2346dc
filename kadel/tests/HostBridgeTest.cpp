/*
 * Runs the editor's host bridge against a fake host in both directions: host events become work
 * events and go back, and the song is asked about tracks, ports, mutes, tempo and meter. Under the
 * fixture's beat multiplier host times are twice the work times, so expected values are halved or
 * doubled and block starts added or taken off. Ports are numbered in the order they are added, and
 * their names are registered afterwards in that same order. Return codes differ by kind of call:
 * conversions and setters answer 0 on success, while questions such as UsedPortCh or IsSelectBlk
 * answer 1 for yes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/tests/fake/HostFixture.h"
#include "kadel/tests/fake/TestView.h"
#include "platform/com/Com.h"

using zep::kadel::test::FakeHost;
using zep::kadel::test::TestView;

namespace {

class BridgeTest : public zep::kadel::test::HostFixture {
 protected:
  // Ports 7 and 9 on one device ("Synth A", "Synth B"), 5 on another.
  void Ports() {
    // The order here fixes the port numbers the tests rely on: id 7 is number 0, id 9 is number 1
    // and id 5 is number 2. The names and ids below must keep that order.
    host->AddPort(7, u"Synth A");
    host->AddPort(9, u"Synth B");
    host->AddPort(5, u"Piano");
    CStringList names;
    for (const char* n : {"Synth A", "Synth B", "Piano"}) names.AddTail(CString(n));
    DWORD ids[3] = {7, 9, 5};
    // A failed ASSERT leaves this helper and not the test that called it, so the calling test
    // would still run on.
    ASSERT_EQ(CKadelEditorUtil::ResetPortName(&names, ids, 3), 0);
  }

};

TEST_F(BridgeTest, KindsAndStatuses) {
  // The kind is matched as a whole value and not bit by bit: 2 alone gives 0x10, but 0x3, which
  // also contains that bit, gives 0 like the other kinds without a status.
  struct Case {
    DWORD kind;
    BYTE status;
  } cases[] = {{2, 0x10},       {4, 0x20},        {8, 0x30},        {0x20, 0x80},    {0x40, 0x90},
               {0x80, 0xA0},    {0x100, 0xB0},    {0x200, 0xC0},    {0x400, 0xD0},   {0x800, 0xE0},
               {0x10000, 0xF0}, {0x20000, 0xF7},  {0x40000, 0x50},  {0x100000, 0xFF}, {0x200000, 0x40},
               {0x10, 0},       {0x80000, 0},     {0x3, 0}};
  for (const auto& c : cases) EXPECT_EQ(CKadelEditorUtil::CheckStatus(c.kind), c.status) << std::hex << c.kind;
}

TEST_F(BridgeTest, EventsBothWaysWithTheBeatMultiplier) {
  kadeltest::Work w;
  tagMPEVENT note{};
  note.kind = MPEVENT_NOTE;
  // Odd host values show that halving drops the remainder: 961 / 2 = 480, plus the block start of
  // 100, gives 580, and 901 / 2 gives 450.
  note.time = 961;
  note.format = MPTIME_TICKS;
  note.duration = 901;
  note.bytes[0] = 60;
  note.bytes[1] = 80;
  auto* e = new CKadelWrkEvnt(w.blk, 0);
  ASSERT_EQ(CKadelEditorUtil::ConvEvnt(&note, e, 100), 0);
  EXPECT_EQ(e->GetTime(), 580);
  EXPECT_EQ(e->GetGateTime(), 450);
  EXPECT_EQ(e->GetStatus(), 0x90);
  w.blk->Sort(e, 1);
  MPOBJECTID ids{host->AddTrack(1, 0, 0), nullptr, nullptr};
  POSITION blk = host->AddBlock(ids.track, 200, 8000);  // starts at work tick 100
  tagMPEVENT out{};
  int insert = -1;
  ASSERT_EQ(CKadelEditorUtil::preproConvEvnt(w.blk, e, ids.track, blk, &out, 0, 0, &insert), 0);
  // The block start comes off before doubling: (580 - 100) * 2 = 960. The odd tick lost on the way
  // in does not return, so 961 and 901 come back as 960 and 900. The third byte leaves as 0x40
  // although the note came in with 0 there.
  EXPECT_EQ(out.time, 960);
  EXPECT_EQ(out.duration, 900u);
  EXPECT_EQ(out.kind, MPEVENT_NOTE);
  EXPECT_EQ(out.bytes[2], 0x40);
  EXPECT_EQ(insert, 1);

  // The data kinds the reader takes go back as what they were.
  struct Data {
    DWORD kind;
    BYTE status;
  } data[] = {{MPEVENT_SYSEX, 0xF0}, {MPEVENT_SYSEXCONT, 0xF7}, {MPEVENT_MCI, 0x50}};
  for (const auto& d : data) {
    BYTE bytes[3] = {1, 2, 3};
    tagMPEVENT rec{};
    rec.kind = d.kind;
    rec.format = MPTIME_TICKS;
    rec.data = bytes;
    rec.length = 3;
    CKadelWrkEvnt x(w.blk, 0);
    ASSERT_EQ(CKadelEditorUtil::ConvEvnt(&rec, &x, 0), 0);
    EXPECT_EQ(x.GetStatus(), d.status);
    tagMPEVENT back{};
    ASSERT_EQ(CKadelEditorUtil::ConvEvnt(&x, &back, 0, 0), 0) << std::hex << d.kind;
    EXPECT_EQ(back.kind, d.kind);
    ASSERT_EQ(back.length, 3u);
    EXPECT_EQ(back.data[2], 3);
    // The conversion filled in back.data, so that record is released here. The data pointer of rec
    // refers to the local array and must not go through the same call.
    CKadelEditorUtil::FreeMemEvnt(back);
  }
  // A meta event without data keeps its status and time, and gives 1.
  tagMPEVENT meta{};
  meta.kind = MPEVENT_META;
  meta.format = MPTIME_TICKS;
  meta.time = 40;
  CKadelWrkEvnt m;
  EXPECT_EQ(CKadelEditorUtil::ConvEvnt(&meta, &m, 0), 1);
  EXPECT_EQ(m.GetStatus(), 0xFF);
  EXPECT_EQ(m.GetTime(), 20);
  // Without a beat multiplier nothing converts.
  mgr->SetClientBeatMul(0);
  EXPECT_EQ(CKadelEditorUtil::ConvEvnt(&note, &m, 0), 1);
  LONG t = 0;
  EXPECT_EQ(CKadelEditorUtil::TimeConvert(961, &t), 0);
}

TEST_F(BridgeTest, ReadFilter) {
  // A velocity equal to the threshold counts as quiet: with threshold 10, velocity 10 is dropped
  // and 11 is taken. With the quiet switch off the threshold has no effect. The flat switch
  // rewrites the velocity to 64 in the caller's event, hence the second check on the event itself.
  struct Case {
    int flat, quiet, threshold;
    BYTE velocity;
    int taken;
    BYTE after;
  } cases[] = {{0, 1, 10, 10, 0, 10}, {0, 1, 10, 11, 1, 11}, {0, 0, 10, 10, 1, 10}, {1, 0, 10, 10, 1, 64}};
  for (const auto& c : cases) {
    CKadelEditorUtil::SetVeloFilter(c.flat, c.quiet, c.threshold);
    tagMPEVENT n{};
    n.kind = MPEVENT_NOTE;
    n.bytes[1] = c.velocity;
    EXPECT_EQ(CKadelEditorUtil::IsConvWrkEvnt(n), c.taken);
    EXPECT_EQ(n.bytes[1], c.after);
  }
  // The settings stay in force between calls, so the quiet and flat switches are turned off before
  // other kinds are tried.
  CKadelEditorUtil::SetVeloFilter(0, 0, -1);
  // The first data byte is the meta type: 0x58 is a time signature, 0x51 a tempo. The filter looks
  // at that byte and lets the time signature through but not the tempo.
  BYTE beat[5] = {0x58, 4, 2, 24, 8};
  BYTE tempo[4] = {0x51, 7, 0xA1, 0x20};
  tagMPEVENT m{};
  m.kind = MPEVENT_META;
  m.data = beat;
  m.length = 5;
  EXPECT_EQ(CKadelEditorUtil::IsConvWrkEvnt(m), 1);
  m.data = tempo;
  EXPECT_EQ(CKadelEditorUtil::IsConvWrkEvnt(m), 0);
  tagMPEVENT cc{};
  cc.kind = MPEVENT_CONTROL;
  EXPECT_EQ(CKadelEditorUtil::IsConvWrkEvnt(cc), 0);
}

TEST_F(BridgeTest, ZvPartsFollowTheWorkTrack) {
  Ports();
  kadeltest::Work w;
  w.trk->SetCh(3);
  w.trk->SetPort(2);  // "Piano": address 0 on its own device
  const BYTE zv[8] = {0x43, 0x10, 0x4C, 0x08, 0x11, 0x03, 0x05, 0xF7};  // part 11H: address 1, channel 1
  // A part byte is address * 16 + channel. When the source pair gives the part in the data, it is
  // replaced by the part of the work track: port 1, channel 1 gives 1 * 16 + 1 = 0x11, which
  // becomes 0 * 16 + 3 = 0x03. Channel 2 gives 0x12 and port 0 gives 0x01, so in those rows the
  // data stays as it was.
  struct Case {
    DWORD srcCh, srcPort;
    BYTE part;
  } cases[] = {{1, 1, 0x03}, {2, 1, 0x11}, {1, 0, 0x11}};
  for (const auto& c : cases) {
    // The conversion also rewrites the data held by the work event, as the check on own shows, so
    // a shared event would carry 0x03 into the next rows.
    auto* e = new CKadelWrkEvnt(w.blk, w.nextNo++);
    e->SetStatus(0xF0);
    e->SetSys(zv, 8);
    w.blk->AddTail(e, 1);
    tagMPEVENT rec{};
    int insert = 0;
    ASSERT_EQ(CKadelEditorUtil::preproConvEvnt(w.blk, e, nullptr, nullptr, &rec, c.srcCh, c.srcPort, &insert), 0);
    EXPECT_EQ(rec.data[4], c.part) << c.srcCh << " " << c.srcPort;
    BYTE* own = nullptr;
    e->GetSys(&own);
    EXPECT_EQ(own[4], c.part);
    CKadelEditorUtil::FreeMemEvnt(rec);
  }
}

TEST_F(BridgeTest, TimeRange) {
  CKadelWrk empty;
  int64_t first = 0, last = 0;
  // A work without events still answers 0. Callers have to recognise it by the values: first is
  // the no-time marker and last is -1, below any real time.
  EXPECT_EQ(CKadelEditorUtil::GetWrkTimeRange(&empty, &first, &last), 0);
  EXPECT_EQ(first, KADEL_NO_TIME);
  EXPECT_EQ(last, -1);
  kadeltest::Work w;
  w.Note(480, 60, 1, 960);
  w.Cc(2000, 7, 1);
  CKadelWrkEvnt* voice = w.Cc(100, 0, 1);
  voice->SetVceSet(1);
  voice->SetVceOtherBlk(1);
  // With this switch off, an event marked as voice set-up from another block does not count.
  // Otherwise first would be 100 and not 480.
  w.blk->SetOutVceSet(0);
  EXPECT_EQ(CKadelEditorUtil::GetWrkTimeRange(&w.wrk, &first, &last), 0);
  EXPECT_EQ(first, 480);
  EXPECT_EQ(last, 2000);
}

TEST_F(BridgeTest, DebugTextReplacesTheFile) {
  const std::string path = ::testing::TempDir() + "kadel_debug_text.txt";
  // The first text is longer than the second, so appended text or a leftover tail would show up in
  // the comparison.
  const CString first("two\nlines\n"), second("one\n");
  CKadelEditorUtil::DebugTextOut(path.c_str(), &first);
  CKadelEditorUtil::DebugTextOut(path.c_str(), &second);
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\n");
  std::remove(path.c_str());
  // A file that cannot be opened is left alone.
  CKadelEditorUtil::DebugTextOut((path + ".missing/none.txt").c_str(), &second);
}

TEST_F(BridgeTest, TracksPortsAndPairs) {
  Ports();
  POSITION t1 = host->AddTrack(1, 9, 4);
  POSITION t2 = host->AddTrack(2, 9, 5);
  host->AddBlock(t1, 0, 100);
  host->AddBlock(t1, 100, 200);
  host->AddBlock(t2, 0, 100);
  EXPECT_EQ(CKadelEditorUtil::GetTrkID(host, 2), t2);
  EXPECT_EQ(CKadelEditorUtil::GetTrkID(host, 7), nullptr);
  EXPECT_EQ(CKadelEditorUtil::GetBlkNum(host, t1), 2);
  EXPECT_NE(CKadelEditorUtil::GetBlkID(host, t1, 1), nullptr);
  // Block indexes start at 0, so with two blocks index 2 is one past the end and gives nullptr.
  EXPECT_EQ(CKadelEditorUtil::GetBlkID(host, t1, 2), nullptr);
  EXPECT_EQ(CKadelEditorUtil::GetPortFromPortID(host, 9), 1u);
  EXPECT_EQ(CKadelEditorUtil::GetPortIDFromPort(host, 2), 5u);
  EXPECT_EQ(CKadelEditorUtil::GetPortIDFromPort(host, 3), 0u);
  DWORD adrs = 9;
  EXPECT_EQ(CKadelEditorUtil::GetPortAdrsFromPortNo(host, 1, &adrs), 0);
  EXPECT_EQ(adrs, 1u);
  // The port at address 0 of port 9's device is port 7, port number 0: the number, not the address.
  DWORD portNo = 99;
  EXPECT_EQ(CKadelEditorUtil::GetPortNoFromPortAdrs(host, 0, 9, &portNo), 0);
  EXPECT_EQ(portNo, 0u);
  EXPECT_EQ(CKadelEditorUtil::GetPortNoFromPortAdrs(host, 1, 7, &portNo), 0);
  EXPECT_EQ(portNo, 1u);
  // Port 5 is alone on its device, which therefore has address 0 but no address 1, and the lookup
  // answers 1.
  EXPECT_EQ(CKadelEditorUtil::GetPortNoFromPortAdrs(host, 1, 5, &portNo), 1);

  EXPECT_EQ(CKadelEditorUtil::UsedPortCh(host, host, 1, 5), 1);
  // The song accepts mute and solo changes only between BeginEdit and EndEdit, so both setters run
  // inside the pair.
  ASSERT_EQ(host->BeginEdit(1, u"Phrasewise"), S_OK);
  EXPECT_EQ(CKadelEditorUtil::SetTrkMute(host, 2, 1), 0);
  EXPECT_EQ(CKadelEditorUtil::SetTrkSolo(host, 1, 1), 0);
  host->EndEdit(1);
  EXPECT_EQ(CKadelEditorUtil::UsedPortCh(host, host, 1, 5), 1);
  EXPECT_EQ(CKadelEditorUtil::UsedPortCh2(host, host, 1, 5), 0);  // muted tracks do not count
  EXPECT_EQ(CKadelEditorUtil::UsedPortCh(host, host, 1, 6), 0);
  EXPECT_EQ(CKadelEditorUtil::SetTrkSolo(host, 9, 1), 1);
  EXPECT_EQ(CKadelEditorUtil::SetTrkSolo(host, 1, 0), 1);  // outside an edit the song refuses
}

TEST_F(BridgeTest, LastBlockMuteListAndSelectedBlocks) {
  Ports();
  POSITION t1 = host->AddTrack(1, 9, 4);
  POSITION t2 = host->AddTrack(2, 9, 5);
  POSITION empty = host->AddTrack(3, 7, 0);
  host->AddBlock(t1, 0, 100);
  POSITION last = host->AddBlock(t1, 100, 200);
  POSITION b2 = host->AddBlock(t2, 0, 100);
  EXPECT_EQ(CKadelEditorUtil::GetTailBlkID(host, t1), last);
  EXPECT_EQ(CKadelEditorUtil::GetTailBlkID(host, t2), b2);
  EXPECT_EQ(CKadelEditorUtil::GetTailBlkID(host, empty), nullptr);

  // The list form mutes the tracks it names, never the conductor; it answers 0 only when a
  // track changed.
  auto muted = [&](POSITION t) {
    // Handles in the fake host are track pointers in disguise, so they are compared by address.
    // Bit 2 of the flags is the mute, and a handle missing from Tracks() reads as not muted.
    for (const auto& x : host->Tracks())
      if (reinterpret_cast<POSITION>(x.get()) == t) return (x->flags & 2) != 0;
    return false;
  };
  // The rows depend on their order, because mutes carry over from one to the next. Row two changes
  // nothing and still finds both tracks muted by row one. In row three the null entry is skipped
  // and t2 is still handled, so the answer is 0.
  const struct {
    const char* what;
    std::vector<POSITION> tracks;
    int on, result;
    bool t1Muted, t2Muted, conductorMuted;
  } cases[] = {
      {"two tracks", {t1, t2}, 1, 0, true, true, false},
      {"the conductor and no track", {host->Conductor(), nullptr}, 1, 1, true, true, false},
      {"one track back on", {nullptr, t2}, 0, 0, true, false, false},
      {"an empty list", {}, 0, 1, true, false, false},
  };
  ASSERT_EQ(host->BeginEdit(1, u"Phrasewise"), S_OK);
  for (const auto& c : cases) {
    CKadelPosList list;
    for (POSITION t : c.tracks) list.AddTail(new CKadelPos(t, nullptr, nullptr));
    EXPECT_EQ(CKadelEditorUtil::SetTrkMute(host, &list, c.on), c.result) << c.what;
    EXPECT_EQ(muted(t1), c.t1Muted) << c.what;
    EXPECT_EQ(muted(t2), c.t2Muted) << c.what;
    EXPECT_EQ(muted(host->Conductor()), c.conductorMuted) << c.what;
    CKadelEditorUtil::ClearPosList(&list);
  }
  host->EndEdit(1);
  CKadelPosList one;
  one.AddTail(new CKadelPos(t1, nullptr, nullptr));
  // t1 is still muted from the first row, so switching it back on would be a real change, and the
  // 1 cannot come from having nothing to do.
  EXPECT_EQ(CKadelEditorUtil::SetTrkMute(host, &one, 0), 1);  // outside an edit the song refuses
  CKadelEditorUtil::ClearPosList(&one);
  EXPECT_EQ(CKadelEditorUtil::GetSelTrkNum(host), 0);

  // The host blocks a work block was made from.
  kadeltest::Work w;
  // Both variables start out non-null, so the null checks prove that a failed search clears them.
  // A position with a track but no block counts as no selection either.
  POSITION trk = t1, blk = t1;
  EXPECT_EQ(CKadelEditorUtil::GetFirstSelectBlk(w.blk, trk, blk), 0);
  EXPECT_EQ(trk, nullptr);
  EXPECT_EQ(blk, nullptr);
  w.blk->SetPos(0, t1, nullptr);
  trk = blk = t1;
  EXPECT_EQ(CKadelEditorUtil::GetFirstSelectBlk(w.blk, trk, blk), 0);
  EXPECT_EQ(trk, nullptr);
  EXPECT_EQ(blk, nullptr);
  w.blk->SetPos(0, t1, last);
  w.blk->SetPos(1, t2, b2);
  EXPECT_EQ(CKadelEditorUtil::GetFirstSelectBlk(w.blk, trk, blk), 1);
  EXPECT_EQ(trk, t1);
  EXPECT_EQ(blk, last);
  EXPECT_EQ(CKadelEditorUtil::IsSelectBlk(w.blk, t2, b2), 1);
  // Both handles occur in the work block, but in different positions. They have to match as a
  // pair.
  EXPECT_EQ(CKadelEditorUtil::IsSelectBlk(w.blk, t1, b2), 0);
  EXPECT_EQ(CKadelEditorUtil::IsSelectBlk(nullptr, t1, last), 0);

  host->CloseSong();
  // A failed read has its own value, distinct from the nullptr given for a track that has no
  // blocks.
  EXPECT_EQ(CKadelEditorUtil::GetTailBlkID(host, t1), CKadelEditorUtil::kHostFailure);
}

TEST_F(BridgeTest, ConductorValues) {
  // The three bytes are microseconds per quarter note, high byte first. 0x061A80 is 400000, and
  // 60000000 / 400000 = 150; 0x07A120 is 500000, giving 120. A tempo of zero cannot be divided by,
  // so the call answers 1 and bpm keeps its preset 7.
  struct Case {
    std::vector<BYTE> tempo;  // empty: only the song's 120 at tick 0
    int result;
    WORD bpm;
  } cases[] = {{{}, 0, 120}, {{0x06, 0x1A, 0x80}, 0, 150}, {{0x07, 0xA1, 0x20}, 0, 120}, {{0, 0, 0}, 1, 7}};
  for (const auto& c : cases) {
    host->NewSong();
    if (!c.tempo.empty()) {
      zep::kadel::test::FakeEvent e;
      e.kind = MPEVENT_META;
      e.time = 960;
      e.data = {0x51, c.tempo[0], c.tempo[1], c.tempo[2]};
      host->AddEvent(host->Conductor(), host->ConductorBlock(), e);
    }
    WORD bpm = 7;
    DWORD at = 99;
    EXPECT_EQ(CKadelEditorUtil::GetCurTempo(host, 1000, &bpm, &at), c.result);
    EXPECT_EQ(bpm, c.bpm);
  }
  host->NewSong();
  // The last argument is the denominator as a power of two, so 3, 2 means 3/4. The change applies
  // from its own tick on: 3839 still reads 4 and 3840 reads 3.
  host->AddMeter(7680, 3, 2);  // work tick 3840
  BYTE num = 0, den = 0;
  EXPECT_EQ(CKadelEditorUtil::GetCurBeat(host, 3839, &num, &den), 0);
  EXPECT_EQ(num, 4);
  EXPECT_EQ(CKadelEditorUtil::GetCurBeat(host, 3840, &num, &den), 0);
  EXPECT_EQ(num, 3);
  int64_t since = 0;
  EXPECT_EQ(CKadelEditorUtil::GetTimeFromMeter(host, 4000, &since), 0);
  EXPECT_EQ(since, 160);
  // The meter map's form counts host ticks from the measure of the latest change: 3/4 written
  // again a measure later changes nothing.
  host->AddMeter(10560, 3, 2);
  host->AddMeter(16320, 6, 3);
  // A 3/4 measure is 3 * 960 = 2880 host ticks, so the repeated meter at 10560 falls one measure
  // after 7680. Time 12000 counts from 7680 and gives 4320; counting from the repeat would give
  // 1440. From 16320 the new 6/8 restarts the count: 17000 - 16320 = 680.
  const struct {
    int64_t time, since;
  } sinceChange[] = {{7000, 7000}, {7680, 0}, {12000, 4320}, {16319, 8639}, {17000, 680}};
  for (const auto& c : sinceChange) {
    since = -1;
    EXPECT_EQ(CKadelEditorUtil::GetTimeFromMeter(host, host, c.time, &since), 0) << c.time;
    EXPECT_EQ(since, c.since) << c.time;
  }
  since = -1;
  // Without a meter map the call fails, yet it still overwrites the preset -1 with 0.
  EXPECT_EQ(CKadelEditorUtil::GetTimeFromMeter(nullptr, host, 100, &since), 1);
  EXPECT_EQ(since, 0);
  BYTE key = 9, mode = 9;
  EXPECT_EQ(CKadelEditorUtil::GetCurKey(host, 100, &key, &mode), 0);
  EXPECT_EQ(key, 0);
  host->CloseSong();
  EXPECT_EQ(CKadelEditorUtil::GetCurKey(host, 100, &key, &mode), 1);
}

}  // namespace
