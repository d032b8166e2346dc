#include <gtest/gtest.h>

#include <vector>

#include "kadel/shell/KadelPasn.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/tests/fake/HostFixture.h"

namespace {

class PasnTest : public zep::kadel::test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    host->AddPort(7, u"A");
    host->AddPort(9, u"B");
    pasn = std::make_unique<CKadelPasn>(host, host);
    wrk.NewTrk(0)->NewBlk();  // the conductor
  }
  // A work block on its own track numbered `no`.
  CKadelWrkBlk* Block(DWORD no) {
    CKadelWrkTrk* t = wrk.NewTrk(0);
    t->SetTrkNo(no);
    t->SetPort(0xFFFFFFFF);
    t->SetCh(0xFFFFFFFF);
    return t->NewBlk();
  }
  // A group of a source block and `layers` layer blocks.
  std::vector<CKadelWrkBlk*> Group(int layers) {
    auto* d = new CKadelPasnData;
    std::vector<CKadelWrkBlk*> blocks;
    for (int i = 0; i <= layers; ++i) {
      blocks.push_back(Block(static_cast<DWORD>(wrk.GetCount())));
      d->AddTail(blocks.back());
    }
    pasn->AddTail(d);
    return blocks;
  }
  void UseOnSong(DWORD portId, DWORD ch) {
    host->AddBlock(host->AddTrack(static_cast<DWORD>(100 + host->Tracks().size()), portId, ch), 0, 10);
  }
  static DWORD PairOf(CKadelWrkBlk* b) { return b->GetOwner()->GetPort() * 100 + b->GetOwner()->GetCh(); }

  std::unique_ptr<CKadelPasn> pasn;
  CKadelWrk wrk;
};

TEST_F(PasnTest, SourceAloneIsLeftAlone) {
  auto g = Group(0);
  EXPECT_EQ(pasn->IsLayer(), 0);
  EXPECT_EQ(pasn->ResetAll(1, 3), 0);
  EXPECT_EQ(pasn->ResetSeqAll(2, 1, 3), 0);
  EXPECT_EQ(pasn->ResetSeqAll2(2, 1, 3), 0);
  EXPECT_EQ(g[0]->GetOwner()->GetPort(), 0xFFFFFFFFu);
}

TEST_F(PasnTest, SuccessiveFreePairsSkipTheDrums) {
  for (DWORD c = 0; c < 9; ++c) UseOnSong(7, c);
  auto g = Group(2);
  ASSERT_EQ(pasn->ResetSeqAll(2, 0, 0), 0);
  EXPECT_EQ(PairOf(g[1]), 10u);
  EXPECT_EQ(PairOf(g[2]), 11u);
  EXPECT_EQ(g[0]->GetOwner()->GetPort(), 0xFFFFFFFFu);  // the source keeps its pair
  ASSERT_EQ(pasn->ResetAll(1, 4), 0);
  EXPECT_EQ(PairOf(g[1]), 104u);
  EXPECT_EQ(PairOf(g[2]), 104u);
}

TEST_F(PasnTest, NoFreePairIsAFailure) {
  for (DWORD p : {7u, 9u})
    for (DWORD c = 0; c < 16; ++c)
      if (c != 9) UseOnSong(p, c);
  auto g = Group(1);
  EXPECT_EQ(pasn->ResetSeqAll(2, 1, 2), 1);
  EXPECT_EQ(PairOf(g[1]), 102u);  // shares the requested pair
  // A muted song track leaves its pair free for the second form.
  host->Tracks().back()->flags |= 2;
  EXPECT_EQ(pasn->ResetSeqAll2(2, 1, 2), 0);
  EXPECT_EQ(PairOf(g[1]), 115u);
}

TEST_F(PasnTest, VoiceAwareReuseAndCommonBlocks) {
  auto g = Group(2);
  g[1]->SetProNo(25);
  g[2]->SetProNo(25);
  CKadelArrayCh voices, used, taken;
  voices.UpdateProNo(voices.GetInfo(voices.UpdateOrigiCh(0x0103))->m_key, 25);  // port 1, ch 3 plays 25
  used.UpdateOrigiCh(0x0103);
  used.UpdateOrigiCh(0x0100);
  ASSERT_EQ(pasn->ResetSeqAll(1, 0, nullptr, &voices, &used, &taken), 0);
  // The first layer reuses the channel that plays its voice, the second takes the next free one.
  EXPECT_EQ(PairOf(g[1]), 103u);
  EXPECT_EQ(PairOf(g[2]), 101u);
  EXPECT_EQ(g[1]->GetOutVceSet(), 1);
  EXPECT_GE(taken.SearchOrigiCh(0x0101), 0);

  // A shared block looks for program 120 on bank 0/0.
  CKadelWrkBlk* shared = Block(20);
  pasn->GetCommonPtr()->Set(0, shared, g[1]);
  pasn->GetCommonPtr()->Entry(0, g[1]);
  EXPECT_EQ(pasn->IsLayer(), 1);
  CKadelArrayCh drums, none, taken2;
  drums.UpdateProNo(drums.GetInfo(drums.UpdateOrigiCh(0x0005))->m_key, 120);
  ASSERT_EQ(pasn->GetCommonPtr()->ResetSeqAll(0, 0, nullptr, &drums, &none, &taken2), 0);
  EXPECT_EQ(PairOf(shared), 5u);
  CKadelWrkBlk* out[8] = {};
  int count = 0;
  ASSERT_EQ(pasn->GetWrkBlkArray(g[0], &count, out), 1);
  EXPECT_EQ(count, 3);
  count = 0;
  ASSERT_EQ(pasn->GetWrkBlkArray(g[1], &count, out), 1);
  ASSERT_EQ(count, 1);  // entered twice, listed once
  EXPECT_EQ(out[0], shared);
}

TEST_F(PasnTest, SourceBlocksTakeTheirSongTrackFirstAndFreePairsAfter) {
  // Two groups read from the song: the first takes its song track's pair, the second (the flag
  // shared by all groups now clear) the first free pair from the one asked for.
  POSITION songTrk = host->AddTrack(1, 9, 5);
  POSITION songBlk = host->AddBlock(songTrk, 0, 10);
  auto a = Group(0);
  auto b = Group(0);
  a[0]->SetPos(songTrk, songBlk);
  b[0]->SetPos(songTrk, songBlk);
  UseOnSong(7, 0);
  ASSERT_EQ(pasn->ResetSeqOrig(2, 0, 0), 0);
  EXPECT_EQ(PairOf(a[0]), 105u);
  EXPECT_EQ(PairOf(b[0]), 1u);
  // Without a song source a track keeps a pair of its own, and one without searches.
  auto c = Group(0);
  auto d = Group(0);
  c[0]->GetOwner()->SetPort(1);
  c[0]->GetOwner()->SetCh(7);
  d[0]->GetOwner()->SetCh(0xFFFFFFFE);
  pasn->Clear();
  pasn->AddTail(new CKadelPasnData);
  pasn->GetPasnData(0)->AddTail(c[0]);
  pasn->AddTail(new CKadelPasnData);
  pasn->GetPasnData(1)->AddTail(d[0]);
  ASSERT_EQ(pasn->ResetSeqOrig(2, 0, 0), 0);
  EXPECT_EQ(PairOf(c[0]), 107u);
  EXPECT_EQ(PairOf(d[0]), 2u);  // 0/0 is the song's, 0/1 the second group's
  EXPECT_EQ(CKadelPasn(host, host).ResetSeqOrig(2, 0, 0), 1);  // no groups
}

TEST_F(PasnTest, SourceBlocksByVoiceKeepTheirPairOnlyOnTheFirstGroup) {
  POSITION songTrk = host->AddTrack(1, 7, 2);
  POSITION songBlk = host->AddBlock(songTrk, 0, 10);
  auto a = Group(0);
  auto b = Group(0);
  for (auto* blk : {a[0], b[0]}) {
    blk->SetPos(songTrk, songBlk);
    blk->GetOwner()->SetPort(0);
    blk->GetOwner()->SetCh(2);
  }
  CKadelArrayCh voices, used, taken;
  used.UpdateOrigiCh(0x0000);
  // The first keeps 0/2 and takes it; the second searches and gets the first channel neither
  // used nor taken.
  EXPECT_EQ(pasn->ResetSeqOrig(0, 0, nullptr, &voices, &used, &taken), 0);
  EXPECT_EQ(PairOf(a[0]), 2u);
  EXPECT_EQ(a[0]->GetOutVceSet(), 0);
  EXPECT_EQ(PairOf(b[0]), 1u);
  EXPECT_GE(taken.SearchOrigiCh(0x0002), 0);
  // Every channel of the port used: the search fails, the track gets what was asked, result 1.
  for (DWORD c = 0; c < 16; ++c) used.UpdateOrigiCh(0x0100 + c);
  CKadelArrayCh taken2;
  EXPECT_EQ(pasn->ResetSeqOrig(1, 4, nullptr, &voices, &used, &taken2), 1);
  EXPECT_EQ(PairOf(b[0]), 104u);
  // Without the taken scan nothing is done.
  EXPECT_EQ(pasn->ResetSeqOrig(0, 0, nullptr, &voices, &used, nullptr), 0);
  EXPECT_EQ(PairOf(b[0]), 104u);
}

TEST_F(PasnTest, RelinkingFollowsTheWorkDataOfTheSameNumbers) {
  auto g = Group(1);
  CKadelWrkBlk* shared = Block(20);
  // The groups and the common group name blocks of an earlier copy of the work data.
  CKadelWrk earlier;
  earlier.NewTrk(0)->NewBlk();
  auto own = [&](CKadelWrkBlk* b) {
    CKadelWrkTrk* t = earlier.NewTrk(0);
    t->SetTrkNo(b->GetOwner()->GetTrkNo());
    return t->NewBlk();
  };
  pasn->GetPasnData(0)->Set(0, own(g[0]));
  pasn->GetCommonPtr()->Set(0, own(shared), g[1]);
  ASSERT_EQ(pasn->ReLinkWrkBlk(&wrk), 0);
  EXPECT_EQ(pasn->GetPasnData(0)->GetWrkBlkAt(0), g[0]);
  EXPECT_EQ(pasn->GetCommonPtr()->GetWrkBlkAt(0), shared);
  // A common block with no counterpart fails the relink.
  pasn->GetCommonPtr()->Set(0, earlier.NewTrk(0)->NewBlk(), g[1]);
  pasn->GetCommonPtr()->GetWrkBlkAt(0)->GetOwner()->SetTrkNo(99);
  EXPECT_EQ(pasn->ReLinkWrkBlk(&wrk), 1);
}

TEST_F(PasnTest, CopiedGroupsHoldTheSameBlocksAndTakePartInTheResets) {
  for (DWORD c = 0; c < 9; ++c) UseOnSong(7, c);
  auto g = Group(2);
  CKadelPasnData* groups[3] = {pasn->GetPasnData(0), nullptr, nullptr};
  CKadelPasn copy(host, host);
  copy.CopyPasnDataArray(3, groups);
  EXPECT_EQ(copy.GetDataNum(), 3u);
  ASSERT_NE(copy.GetPasnData(0), nullptr);
  EXPECT_NE(copy.GetPasnData(0), pasn->GetPasnData(0));
  EXPECT_EQ(copy.GetPasnData(1), nullptr);
  ASSERT_EQ(copy.GetPasnData(0)->GetBlkNum(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy.GetPasnData(0)->GetWrkBlkAt(i), g[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(copy.IsLayer(), 1);
  ASSERT_EQ(copy.ResetSeqAll(2, 0, 0), 0);
  EXPECT_EQ(PairOf(g[1]), 10u);
  EXPECT_EQ(PairOf(g[2]), 11u);
  // A group's blocks are replaced by the first pointers given.
  CKadelWrkBlk* two[2] = {g[2], g[0]};
  copy.GetPasnData(0)->CopyWrkBlkArray(1, two);
  EXPECT_EQ(copy.GetPasnData(0)->GetBlkNum(), 1u);
  EXPECT_EQ(copy.GetPasnData(0)->GetWrkBlkAt(0), g[2]);
  EXPECT_EQ(copy.GetPasnData(0)->GetWrkBlkAt(1), nullptr);
}

// The channel dialog's entries write straight into the work tracks, and read the song's voice
// of a port and channel from the scan they were given.
TEST_F(PasnTest, LayerEntriesEditTheirTrackAndReadTheSongsVoice) {
  CKadelPrefSep sep;
  CKadelWrkBlk* a = Block(1);
  CKadelWrkBlk* b = Block(2);
  CKadelLayerInfo list(&sep);
  list.AddTail(new CKadelLayerInfoData(&sep, 1, a));
  list.AddTail(new CKadelLayerInfoData(&sep, 2, b));
  ASSERT_EQ(list.GetCount(), 2);
  CKadelLayerInfoData* first = list.GetLayerInfoData(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(list.GetLayerInfoData(2), nullptr);
  EXPECT_EQ(list.GetLayerInfoData(-1), nullptr);
  EXPECT_EQ(first->SetInfo(1, 4), 1);
  EXPECT_EQ(a->GetOwner()->GetPort(), 1u);
  EXPECT_EQ(a->GetOwner()->GetCh(), 4u);
  DWORD port = 9, ch = 9;
  EXPECT_EQ(first->GetInfo(&port, &ch), 1);
  EXPECT_EQ(port, 1u);
  EXPECT_EQ(ch, 4u);
  EXPECT_EQ(list.GetLayerInfoData(1)->SetCh(15), 1);
  EXPECT_EQ(b->GetOwner()->GetCh(), 15u);

  // Without preference only the channel can be reached; without block nothing.
  CKadelLayerInfoData bare(nullptr, 3, b);
  EXPECT_EQ(bare.GetPort(&port), 0);
  EXPECT_EQ(bare.SetPort(0), 0);
  EXPECT_EQ(bare.GetCh(&ch), 1);
  EXPECT_EQ(ch, 15u);
  bare.Clear();
  EXPECT_EQ(bare.GetLayerNo(), 0xFFFFFFFFu);
  EXPECT_EQ(bare.GetCh(&ch), 0);

  CKadelArrayCh song;
  const DWORD key = 1 * 256 + 4;
  song.UpdateProNo(key, 127);
  song.UpdateBSelMsb(key, 8);
  song.UpdateBSelLsb(key, 3);
  BYTE v = 99;
  EXPECT_EQ(first->GetProNo(key, &v), 0) << "no scan given yet";
  EXPECT_EQ(v, 0);
  first->SetClientCh(&song);
  struct Case {
    int (CKadelLayerInfoData::*get)(DWORD, BYTE*) const;
    DWORD key;
    int found;
    BYTE value;
  } cases[] = {
      {&CKadelLayerInfoData::GetProNo, key, 1, 127},   {&CKadelLayerInfoData::GetBSelMsb, key, 1, 8},
      {&CKadelLayerInfoData::GetBSelLsb, key, 1, 3},   {&CKadelLayerInfoData::GetProNo, key + 1, 0, 0},
      {&CKadelLayerInfoData::GetBSelMsb, 256 + 5, 0, 0},
  };
  for (const Case& c : cases) {
    v = 77;
    EXPECT_EQ((first->*c.get)(c.key, &v), c.found) << c.key;
    EXPECT_EQ(v, c.value) << c.key;
  }

  // A copy takes numbers and blocks, not the scan.
  CKadelLayerInfo copy(&sep);
  copy.AddTail(new CKadelLayerInfoData(&sep, 7, nullptr));
  copy.CopyLayerInfoDataList(list.GetList());
  ASSERT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.GetLayerInfoData(1)->GetLayerNo(), 2u);
  EXPECT_EQ(copy.GetLayerInfoData(0)->GetWrkBlkPtr(), a);
  EXPECT_EQ(copy.GetLayerInfoData(0)->GetProNo(key, &v), 0);
  POSITION p = copy.GetPos(0);
  CKadelLayerInfoData* d = nullptr;
  EXPECT_EQ(copy.Get(p, &d), 1);
  EXPECT_EQ(d->GetLayerNo(), 1u);
  EXPECT_EQ(copy.Get(p, &d), 1);
  EXPECT_EQ(d->GetLayerNo(), 2u);
  EXPECT_EQ(p, nullptr);
  copy.Clear();
  EXPECT_EQ(copy.GetCount(), 0);
}

}  // namespace
