#include <gtest/gtest.h>

#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/tests/fake/HostFixture.h"

using zep::kadel::test::FakeBlock;

namespace {

int Quiet(const char*, const char*, UINT) { return 1; }

class EditorMgrTest : public zep::kadel::test::HostFixture {
 protected:
  DWORD FirstChannel(POSITION blk) const {
    return reinterpret_cast<const FakeBlock*>(blk)->events.front()->channel;
  }
};

TEST_F(EditorMgrTest, LockIsHeldOnlyWhenTheSongGrantedIt) {
  EXPECT_EQ(mgr->DeleteMpLock(), E_UNEXPECTED);
  EXPECT_EQ(mgr->GetMpLockWR(nullptr), 1);
  ASSERT_EQ(mgr->CreateMpLock(1), S_OK);
  EXPECT_TRUE(host->EditOpen());
  EXPECT_EQ(mgr->CreateMpLock(1), E_UNEXPECTED);
  EXPECT_EQ(mgr->HasOpenEdit(), 1);
  EXPECT_EQ(mgr->DeleteMpLock(), S_OK);
  EXPECT_FALSE(host->EditOpen());
  // Refused: not held, so a later close cannot end the other edit.
  zep::kadel::SetMessageBoxHook(Quiet);
  ASSERT_EQ(host->BeginEdit(1, u"Other"), S_OK);
  EXPECT_LT(mgr->CreateMpLock(1), 0);
  EXPECT_EQ(mgr->DeleteMpLock(), E_UNEXPECTED);
  EXPECT_TRUE(host->EditOpen());
  host->EndEdit(1);
  zep::kadel::SetMessageBoxHook(nullptr);
  CKadelEditorMgr none(nullptr, nullptr);
  EXPECT_EQ(none.CreateMpLock(1), E_FAIL);
}

TEST_F(EditorMgrTest, TrackChannelIsBakedIntoUnselectedNormalBlocks) {
  POSITION trk = host->AddTrack(1, 0, 4);
  POSITION selected = host->AddBlock(trk, 0, 1000, true);
  POSITION normal = host->AddBlock(trk, 1000, 2000);
  POSITION link = host->AddBlock(trk, 2000, 3000, false, 4);
  for (POSITION b : {selected, normal, link}) host->AddNote(trk, b, 0, 60, 80, 10, 1);
  POSITION other = host->AddTrack(2, 0, 6);  // nothing selected: left alone
  POSITION otherBlk = host->AddBlock(other, 0, 1000);
  host->AddNote(other, otherBlk, 0, 60, 80, 10, 2, false);
  ASSERT_EQ(host->BeginEdit(1, u"t"), S_OK);
  ASSERT_EQ(mgr->SetEvntChBlkSel(), 0);
  EXPECT_EQ(FirstChannel(selected), 1u);
  EXPECT_EQ(FirstChannel(normal), 4u);
  EXPECT_EQ(FirstChannel(link), 1u);
  EXPECT_EQ(FirstChannel(otherBlk), 2u);
  // By event selection every block of a track whose first event is selected changes.
  ASSERT_EQ(mgr->SetEvntChEvntSel(), 0);
  EXPECT_EQ(FirstChannel(selected), 4u);
  EXPECT_EQ(FirstChannel(link), 4u);
  EXPECT_EQ(FirstChannel(otherBlk), 2u);
  host->EndEdit(1);
  // Outside an edit the song refuses and so does the bake.
  EXPECT_EQ(mgr->SetEvntChEvntSel(), 1);
}

TEST_F(EditorMgrTest, SelectedBlocksAndEvents) {
  POSITION trk = host->AddTrack(1, 0, 4);
  POSITION a = host->AddBlock(trk, 0, 1000, true);
  POSITION b = host->AddBlock(trk, 1000, 2000, true);
  POSITION ev = host->AddNote(trk, b, 0, 60, 80, 10);
  host->AddNote(trk, b, 10, 62, 80, 10);
  CKadelPosList sel;
  sel.AddTail(new CKadelPos(trk, a, nullptr));
  sel.AddTail(new CKadelPos(trk, b, nullptr));
  mgr->SetSelectBlkPosList(&sel);
  EXPECT_EQ(mgr->GetSelMode(), 0);
  ASSERT_EQ(host->BeginEdit(1, u"t"), S_OK);
  ASSERT_EQ(mgr->SetNonSelSelectBlock(), 0);
  EXPECT_EQ(reinterpret_cast<FakeBlock*>(a)->flags, 0u);
  CKadelPosList one;
  one.AddTail(new CKadelPos(trk, b, ev));
  mgr->SetSelectEvntPosList(&one);
  EXPECT_EQ(mgr->GetSelMode(), 1);
  ASSERT_EQ(mgr->DeleteSelectEvent(), 0);
  EXPECT_EQ(reinterpret_cast<FakeBlock*>(b)->events.size(), 1u);
  EXPECT_EQ(mgr->DeleteSelectEvent(), 1);  // already gone
  mgr->SetSelectBlkPosList(&sel);
  ASSERT_EQ(mgr->DeleteSelectBlock(), 0);
  host->EndEdit(1);
  EXPECT_EQ(CKadelEditorUtil::GetBlkNum(host, trk), 0);
  CKadelEditorUtil::ClearPosList(&sel);
  CKadelEditorUtil::ClearPosList(&one);
}

}  // namespace
