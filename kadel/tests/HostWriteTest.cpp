#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/shell/KadelProc.h"
#include "kadel/tests/fake/HostFixture.h"
#include "kadel/work/KadelWrkUtil.h"
#include "platform/com/Com.h"

using zep::kadel::test::FakeEvent;
using zep::kadel::test::FakeTrack;

namespace {

std::vector<std::pair<std::string, std::string>> g_messages;

int Record(const char* text, const char* caption, UINT) {
  g_messages.emplace_back(text, caption);
  return 1;
}

class WriteTest : public zep::kadel::test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    host->AddPort(7, u"Synth A");
    host->AddPort(9, u"Synth B");
    view->selChanged = 0;
    view->dataChanged = 0;
    // The conductor stays as it is unless a test asks otherwise.
    pref.GetSetting()->SetWrkMstr(0);
    pref.GetSetting()->SetWrkTempo(0);
    src = host->AddTrack(1, 9, 3);
    srcBlk = host->AddBlock(src, 1920, 15360, true);
    host->AddNote(src, srcBlk, 0, 60, 80, 400, 3);
    host->AddNote(src, srcBlk, 960, 64, 90, 800, 3);
    host->AddNote(src, srcBlk, 1920, 67, 100, 200, 3);
    out = host->AddTrack(2, 7, 5);
    g_messages.clear();
    zep::kadel::SetMessageBoxHook(Record);
  }
  void TearDown() override {
    zep::kadel::SetMessageBoxHook(nullptr);
    CKadelEditorUtil::ClearPosList(&selection);
    CKadelEditorUtil::ClearPosList(&conductor);
    CKadelEditorUtil::ClearPosList(&created);
    HostFixture::TearDown();
  }

  // Reads the selected blocks into `wrk` the way a run does.
  void Read(int convertAll = 0) {
    CKadelEditorUtil::ClearPosList(&selection);
    for (const auto& t : host->Tracks())
      for (const auto& b : t->blocks)
        if (b->flags & 4)
          selection.AddTail(new CKadelPos(reinterpret_cast<POSITION>(t.get()), reinterpret_cast<POSITION>(b.get()),
                                          nullptr));
    mgr->SetSelectBlkPosList(&selection);
    int count = 0;
    mgr->GetUsedArrayCh()->ScanUsedCh(host, host, &selection, &count);
    mgr->GetUsedArrayCh()->SortOrigiCh();
    wrk.ClearTrkList();
    ASSERT_EQ(CKadelEditorUtil::ConvWrk_ch(host, host, &selection, convertAll, 0, 0, 0, -1, &wrk), 0);
  }

  int Write(POSITION blk = nullptr) {
    return CKadelEditorUtil::ConvAllEvntRep(&wrk, host, host, &pref, &created, &conductor, &out, blk, nullptr);
  }

  // The events of a track's blocks as absolute ticks, key, velocity and duration.
  std::vector<std::string> Notes(DWORD trackIndex) const {
    std::vector<std::string> lines;
    for (const auto& t : host->Tracks()) {
      if (t->index != trackIndex) continue;
      for (const auto& b : t->blocks)
        for (const auto& e : b->events)
          lines.push_back(std::to_string(b->start + e->time) + " " + std::to_string(e->kind) + " " +
                          std::to_string(e->bytes[0]) + " " + std::to_string(e->bytes[1]) + " " +
                          std::to_string(e->duration) + " ch" + std::to_string(e->channel));
    }
    return lines;
  }

  POSITION src = nullptr, srcBlk = nullptr, out = nullptr;
  CKadelWrk wrk;
  CKadelPosList selection, conductor, created;
};

TEST_F(WriteTest, NewBlockIsOneStepAndARepeatReplacesIt) {
  Read();
  const auto before = host->Dump();
  const int steps = host->UndoSteps();
  ASSERT_EQ(Write(), 0);
  EXPECT_FALSE(host->EditOpen());
  EXPECT_EQ(host->UndoSteps(), steps + 1);
  EXPECT_EQ(UndoName(), "Phrasewise");
  const std::vector<std::string> want = {"1920 64 60 80 400 ch3", "2880 64 64 90 800 ch3", "3840 64 67 100 200 ch3"};
  EXPECT_EQ(Notes(2), want);
  const FakeTrack& track = *std::next(host->Tracks().begin(), 2)->get();
  ASSERT_EQ(track.blocks.size(), 1u);
  // The block spans the work data, the conductor's meter at 0 included.
  EXPECT_EQ(track.blocks.front()->start, 0);
  EXPECT_EQ(track.blocks.front()->end, 3840 + 200);
  EXPECT_EQ(track.channel, 0xFFFFFFFF);  // the events carry their channels
  EXPECT_EQ(track.port, 9u);
  EXPECT_EQ(created.GetCount(), 1);
  POSITION outTrk = nullptr, outBlk = nullptr;
  CKadelEditorUtil::GetOutTrkBlkID(&outTrk, &outBlk);
  EXPECT_EQ(outBlk, created.GetHead()->GetBlk());
  const auto afterFirst = host->Dump();

  // The second run's block takes the first one's place, nothing else changes.
  ASSERT_EQ(Write(), 0);
  EXPECT_EQ(host->UndoSteps(), steps + 2);
  EXPECT_EQ(Notes(2), want);
  EXPECT_EQ(host->Dump().size(), afterFirst.size());

  // Undo takes each run back as a whole.
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  EXPECT_EQ(host->Dump(), afterFirst);
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(WriteTest, ExistingBlockLosesExactlyWhatTheLastWriteAdded) {
  POSITION target = host->AddBlock(out, 0, 30000);
  FakeEvent cc;
  cc.kind = MPEVENT_CONTROL;
  cc.time = 10;
  cc.bytes[0] = 7;
  cc.bytes[1] = 100;
  host->AddEvent(out, target, cc);
  Read();
  ASSERT_EQ(Write(target), 0);
  EXPECT_EQ(Notes(2).size(), 4u);
  ASSERT_NE(mgr->GetOutEvntList(), nullptr);
  EXPECT_EQ(mgr->GetOutEvntList()->GetCount(), 3);
  const auto afterFirst = host->Dump();
  ASSERT_EQ(Write(target), 0);
  EXPECT_EQ(host->Dump(), afterFirst);
  EXPECT_EQ(Notes(2).front(), "10 256 7 100 0 ch0");
}

TEST_F(WriteTest, FailedWriteChangesNothing) {
  Read();
  ASSERT_EQ(Write(), 0);  // so that a failure also has an earlier output to keep
  const auto before = host->Dump();
  const int steps = host->UndoSteps();
  // Refusals of the new block, of the output track, and of a note in the middle.
  for (int n : {0, 1, 3}) {
    host->FailWritesAfter(n);
    EXPECT_EQ(Write(), 1) << n;
    host->FailWritesAfter(-1);
    out = CKadelEditorUtil::GetTrkID(host, 2);  // the undo renews the song's objects
    EXPECT_FALSE(host->EditOpen()) << n;
    EXPECT_EQ(host->UndoSteps(), steps) << n;
    EXPECT_EQ(host->Dump(), before) << n;
  }
}

TEST_F(WriteTest, NoteOffsAreLeftOutAndOtherUnwritableKindsFail) {
  Read();
  CKadelWrkBlk* blk = wrk.GetTrkAt(1)->GetBlkAt(0);
  CKadelWrkEvnt* off = nullptr;
  ASSERT_EQ(CKadelWrkUtil::CreateWrkEvnt(&wrk, blk, &off), 0);
  off->SetStatus(0x80);
  off->SetTime(1200, 1);
  blk->Sort(off, 1);
  ASSERT_EQ(Write(), 0);
  EXPECT_EQ(Notes(2).size(), 3u);

  // An audio event cannot be written: the run fails and is taken back.
  const auto before = host->Dump();
  off->SetStatus(0x40);
  EXPECT_EQ(Write(), 1);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(WriteTest, RefusedOrStaleSongIsNotTouched) {
  Read();
  const auto before = host->Dump();
  const int steps = host->UndoSteps();
  // Someone else holds the song: both messages, and that edit stays open.
  ASSERT_EQ(host->BeginEdit(1, u"Other"), S_OK);
  EXPECT_EQ(Write(), 1);
  EXPECT_TRUE(host->EditOpen());
  ASSERT_EQ(g_messages.size(), 2u);
  EXPECT_EQ(g_messages[1].first, zep::kadel::kMsgLockRefused);
  EXPECT_EQ(g_messages[1].second, "");
  ASSERT_EQ(host->EndEdit(1), S_OK);
  EXPECT_EQ(host->UndoSteps(), steps);  // that edit changed nothing and left no step
  EXPECT_EQ(host->Dump(), before);

  // The song changed behind the plug-in.
  g_messages.clear();
  for (int* flag : {&view->selChanged, &view->dataChanged}) {
    *flag = 1;
    EXPECT_EQ(Write(), 1);
    *flag = 0;
  }
  ASSERT_EQ(g_messages.size(), 2u);
  EXPECT_EQ(g_messages[0].first, zep::kadel::kMsgDataChanged);
  EXPECT_EQ(g_messages[0].second, "");
  EXPECT_EQ(host->UndoSteps(), steps);
  EXPECT_EQ(host->Dump(), before);
}

// The conductor's meta events as "time type first-byte", the tempos at the song start apart.
std::vector<std::string> CondLines(const zep::kadel::test::FakeHost& host, int* startTempos) {
  std::vector<std::string> lines;
  *startTempos = 0;
  const auto& cond = *host.Tracks().front();
  for (const auto& b : cond.blocks)
    for (const auto& e : b->events) {
      if (e->kind != MPEVENT_META || e->data.size() < 2) continue;
      const int64_t at = b->start + e->time;
      if (at == 0 && e->data[0] == 0x51) {
        ++*startTempos;
        continue;
      }
      char line[64];
      std::snprintf(line, sizeof line, "%lld %x %d", static_cast<long long>(at), e->data[0], e->data[1]);
      lines.push_back(line);
    }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(WriteTest, ConductorModes) {
  struct Case {
    int mstr, tempo;
    std::vector<std::string> lines;
    int startTempos;
  } cases[] = {
      {0, 0, {"0 58 4", "7680 51 4", "7680 58 3"}, 2},
      {1, 0, {"0 58 4", "7680 51 4", "7680 58 9"}, 2},  // all but tempo
      {0, 1, {"0 58 4", "7680 51 9", "7680 58 3"}, 1},  // tempo only
      {1, 1, {"0 58 4", "7680 51 9", "7680 58 9"}, 1},
  };
  for (const auto& c : cases) {
    host->NewSong();
    src = host->AddTrack(1, 9, 3);
    srcBlk = host->AddBlock(src, 0, 15360, true);
    host->AddNote(src, srcBlk, 0, 60, 80, 400, 3);
    out = host->AddTrack(2, 7, 5);
    host->AddTempo(0, 400000);  // a second tempo at the start
    host->AddTempo(7680, 300000);
    host->AddMeter(7680, 3, 2);
    Read(1);
    // The rules changed the later meter and tempo.
    CKadelEvntList* list = wrk.GetTrkAt(0)->GetBlkAt(0)->GetEvntList();
    for (POSITION p = list->GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = list->GetNext(p);
      BYTE type = 0;
      BYTE* d = nullptr;
      if (e->GetTime() == 3840 && e->GetMeta(&type, &d) && d) d[0] = 9;
    }
    pref.GetSetting()->SetWrkMstr(c.mstr);
    pref.GetSetting()->SetWrkTempo(c.tempo);
    ASSERT_EQ(Write(), 0) << c.mstr << c.tempo;
    int startTempos = 0;
    EXPECT_EQ(CondLines(*host, &startTempos), c.lines) << c.mstr << c.tempo;
    // A start tempo that is not kept is removed, not sent to the end of the song.
    EXPECT_EQ(startTempos, c.startTempos) << c.mstr << c.tempo;
    EXPECT_EQ(CKadelEditorUtil::GetCondOutMode(), 3);
  }
}

TEST_F(WriteTest, ConductorKeptAndEmptied) {
  host->AddMeter(7680, 3, 2);
  CKadelPosList kept;
  ASSERT_EQ(CKadelEditorUtil::LoadCondTrack(host, &kept), 0);
  EXPECT_EQ(kept.GetCount(), 3);
  ASSERT_EQ(host->BeginEdit(1, u"t"), S_OK);
  // The start events are recorded and the rest cleared, then put back from the copy.
  ASSERT_EQ(CKadelEditorUtil::ClearCondTrack(host), 0);
  int startTempos = 0;
  EXPECT_EQ(CondLines(*host, &startTempos), std::vector<std::string>{"0 58 4"});
  ASSERT_EQ(CKadelEditorUtil::StoreCondTrack(host, &kept), 0);
  EXPECT_EQ(CondLines(*host, &startTempos), (std::vector<std::string>{"0 58 4", "7680 58 3"}));
  EXPECT_EQ(startTempos, 1);
  // A record the song refuses (start meter, start tempo, later meter) is passed over.
  for (int n : {0, 1, 2}) {
    host->FailWritesAfter(n);
    EXPECT_EQ(CKadelEditorUtil::StoreCondTrack(host, &kept), 0) << n;
    host->FailWritesAfter(-1);
    EXPECT_EQ(CondLines(*host, &startTempos), (std::vector<std::string>{"0 58 4", "7680 58 3"})) << n;
  }
  // With no start recorded the meter has nowhere to go; the later events are put back still.
  ASSERT_EQ(CKadelEditorUtil::ClearCondTrack(host), 0);
  CKadelEditorUtil::InitMeasTempoInfo();
  EXPECT_EQ(CKadelEditorUtil::StoreCondTrack(host, &kept), 0);
  EXPECT_EQ(CondLines(*host, &startTempos), (std::vector<std::string>{"0 58 4", "7680 58 3"}));
  // Resetting the start counts once the meter was read, whatever the song answers.
  ASSERT_EQ(CKadelEditorUtil::ClearCondTrack(host), 0);
  host->FailWritesAfter(0);
  EXPECT_EQ(CKadelEditorUtil::InitMeasTempo(host), 0);
  host->FailWritesAfter(-1);
  EXPECT_EQ(CKadelEditorUtil::StoreCondTrack(host, &kept), 0);
  // Emptying the song: every track but the conductor loses its blocks, the start is 4/4 and 120.
  for (auto& e : host->Tracks().front()->blocks.front()->events)
    if (e->time == 0 && e->data.size() > 1 && e->data[0] == 0x58) e->data[1] = 3;
  ASSERT_EQ(CondLines(*host, &startTempos), (std::vector<std::string>{"0 58 3", "7680 58 3"}));
  ASSERT_EQ(CKadelEditorUtil::DeleteAll(host), 0);
  host->EndEdit(1);
  EXPECT_EQ(CondLines(*host, &startTempos), std::vector<std::string>{"0 58 4"});
  EXPECT_EQ(startTempos, 1);
  for (const auto& t : host->Tracks())
    if (t->index != 0) {
      EXPECT_TRUE(t->blocks.empty()) << t->index;
    }
  // A second start tempo is moved off the start before it goes: a refused move fails the clear.
  host->AddTempo(0, 400000);
  ASSERT_EQ(CKadelEditorUtil::LoadCondTrack(host, &kept), 0);
  mgr->SetIsTempo(1);
  CKadelEditorUtil::SetCondModes(3, 3);
  ASSERT_EQ(host->BeginEdit(1, u"t"), S_OK);
  host->FailWritesAfter(0);
  EXPECT_EQ(CKadelEditorUtil::ClearBlk(host, host->Conductor()), 1);
  host->FailWritesAfter(-1);
  host->EndEdit(1);
  CKadelEditorUtil::ClearPosList(&kept);
}

TEST_F(WriteTest, AnEditHeldBeforeTheWriteIsNotTakenBack) {
  Read();
  ASSERT_EQ(mgr->CreateMpLock(1), S_OK);
  MPOBJECTID ids{src, srcBlk, nullptr};
  tagMPEVENT rec{};
  rec.kind = MPEVENT_CONTROL;
  rec.format = MPTIME_TICKS;
  ASSERT_EQ(host->Insert(&ids, MPLEVEL_EVENT, &rec), S_OK);
  const auto held = host->Dump();
  EXPECT_EQ(Write(), 1);
  EXPECT_EQ(g_messages.back().first, zep::kadel::kMsgLockRefused);
  EXPECT_FALSE(host->EditOpen());
  EXPECT_EQ(host->Dump(), held);  // the earlier change stays
}

// A first run into an existing block takes the selected events' place; when the song refuses
// to delete one, the run stops there and the song keeps what it had.
TEST_F(WriteTest, AFirstRunStopsWhereTheSelectedEventsCannotBeDeleted) {
  POSITION target = host->AddBlock(out, 0, 30000);
  Read();
  CKadelPosList events;
  for (const auto& e : std::next(host->Tracks().begin())->get()->blocks.front()->events)
    events.AddTail(new CKadelPos(src, srcBlk, reinterpret_cast<POSITION>(e.get())));
  mgr->SetSelectBlkPosList(&events);
  CKadelEditorUtil::ClearPosList(&events);
  CKadelProc proc(host, host, host, host);
  proc.SetIsFirst(1);
  view->proc = &proc;
  CKadelEditorUtil::SetEditorMgr(mgr.get());  // the facade installed its own
  const auto before = host->Dump();
  const int steps = host->UndoSteps();
  for (int n : {0, 1}) {
    host->FailDeletesAfter(n);
    EXPECT_EQ(Write(target), 1) << n;
    host->FailDeletesAfter(-1);
    EXPECT_FALSE(host->EditOpen()) << n;
    EXPECT_EQ(host->UndoSteps(), steps) << n;
    EXPECT_EQ(host->Dump(), before) << n;
    out = CKadelEditorUtil::GetTrkID(host, 2);
    target = std::next(host->Tracks().begin(), 2)->get()->blocks.empty()
                 ? nullptr
                 : reinterpret_cast<POSITION>(std::next(host->Tracks().begin(), 2)->get()->blocks.front().get());
  }
  view->proc = nullptr;
}

// A write whose first change the song refuses leaves the song exactly as the last run left
// it: that run's step is not taken back in its place.
TEST_F(WriteTest, AWriteRefusedAtItsFirstChangeKeepsTheLastRun) {
  struct Case {
    const char* what;
    bool firstRun;  // the output takes the place of the selected events
    int mstr;       // the conductor is rewritten
    bool failDelete;
  } cases[] = {
      {"the last output's first event", false, 0, true},
      {"the first selected event", true, 0, true},
      {"the conductor's first rewrite", false, 1, false},
      {"the conductor's first clear", false, 1, true},
  };
  for (const Case& c : cases) {
    host->NewSong();
    CKadelEditorUtil::ClearOutEvntList();  // what the last case wrote is gone with its song
    // Events carrying their channels: the write has no channel to bake into them first.
    src = host->AddTrack(1, 9, 0xFFFFFFFF);
    srcBlk = host->AddBlock(src, 0, 15360, true);
    host->AddNote(src, srcBlk, 0, 60, 80, 400, 3);
    host->AddMeter(7680, 3, 2);
    out = host->AddTrack(2, 7, 5);
    POSITION target = host->AddBlock(out, 0, 30000);
    pref.GetSetting()->SetWrkMstr(0);
    Read(1);
    ASSERT_EQ(Write(target), 0) << c.what;
    const auto lastRun = host->Dump();
    const int steps = host->UndoSteps();
    std::unique_ptr<CKadelProc> proc;
    if (c.firstRun) {
      CKadelPosList events;
      for (const auto& e : std::next(host->Tracks().begin())->get()->blocks.front()->events)
        events.AddTail(new CKadelPos(src, srcBlk, reinterpret_cast<POSITION>(e.get())));
      mgr->SetSelectBlkPosList(&events);
      CKadelEditorUtil::ClearPosList(&events);
      proc = std::make_unique<CKadelProc>(host, host, host, host);
      proc->SetIsFirst(1);
      view->proc = proc.get();
      CKadelEditorUtil::SetEditorMgr(mgr.get());  // the facade installed its own
    }
    pref.GetSetting()->SetWrkMstr(c.mstr);
    if (c.failDelete)
      host->FailDeletesAfter(0);
    else
      host->FailWritesAfter(0);
    EXPECT_EQ(Write(target), 1) << c.what;
    host->FailDeletesAfter(-1);
    host->FailWritesAfter(-1);
    view->proc = nullptr;
    proc.reset();
    CKadelEditorUtil::SetEditorMgr(mgr.get());
    EXPECT_FALSE(host->EditOpen()) << c.what;
    EXPECT_EQ(host->UndoSteps(), steps) << c.what;
    EXPECT_EQ(host->Dump(), lastRun) << c.what;
  }
}

TEST_F(WriteTest, EmptyTrackSearch) {
  host->AddTrack(3, 7, 9);
  host->AddTrack(4, 7, 0xFFFFFFFF);
  struct Case {
    DWORD ch;
    int trkNo;
  } cases[] = {{0x0A, 3}, {0x1A, 3}, {0, 2}, {9, 2}};
  for (const auto& c : cases) {
    POSITION trk = nullptr;
    int no = 0;
    ASSERT_EQ(CKadelEditorUtil::GetEmptyTrk(host, c.ch, &trk, &no), 0) << c.ch;
    EXPECT_EQ(no, c.trkNo) << c.ch;
  }
  // Once every drum track has a block there is none.
  host->AddBlock(CKadelEditorUtil::GetTrkID(host, 3), 0, 100);
  POSITION trk = nullptr;
  int no = 0;
  EXPECT_EQ(CKadelEditorUtil::GetEmptyTrk(host, 0x0A, &trk, &no), 1);
  EXPECT_EQ(no, -1);
}

}  // namespace
