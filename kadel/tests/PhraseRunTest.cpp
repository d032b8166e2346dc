// A phrase through the whole engine on the fake song: the selected block is read into work
// data, two rule sets choose what every note gets, the chosen expressions are applied to a copy
// of the work data in the four passes, and the copy is written back as one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpMgr.h"
#include "kadel/expr/KadelExpStres.h"
#include "kadel/rules/KadelCreExpMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelPasn.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/fake/HostFixture.h"
#include "platform/com/Com.h"

namespace {

class PhraseRun : public zep::kadel::test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    host->AddPort(0, u"Synth A");
    view->selChanged = 0;
    view->dataChanged = 0;
    pref.GetSetting()->SetWrkMstr(0);
    pref.GetSetting()->SetWrkTempo(0);
    src = host->AddTrack(1, 0, 0);
    srcBlk = host->AddBlock(src, 0, 7680, true);
    const BYTE keys[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) host->AddNote(src, srcBlk, 960 * (i + 1), keys[i], 80, 900, 0);
    out = host->AddTrack(2, 0, 0);
  }
  void TearDown() override {
    CKadelEditorUtil::ClearPosList(&selection);
    CKadelEditorUtil::ClearPosList(&conductor);
    CKadelEditorUtil::ClearPosList(&created);
    HostFixture::TearDown();
  }

  // One run: read, rules, draw, passes, write. 0 when every step succeeded. The rule texts are
  // sets with their lines joined by "|".
  int RunOnce(DWORD seed, std::vector<const char*> rules = {
                              "#set:900|#prob:1|#exp1:CKadelExpStresVeloNoteRel( 1{_thisEvnt}, 20)",
                              "#set:901|#prob:1|#exp1:CKadelExpDurRel( 1{_thisEvnt}, 50)"}) {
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
    CKadelWrk wrk;
    if (CKadelEditorUtil::ConvWrk_ch(host, host, &selection, 0, 0, 0, 0, -1, &wrk)) return 1;

    // The expression tree mirrors the work data's tracks and blocks.
    CKadelExp exp;
    for (POSITION tp = wrk.GetHeadPos(); tp;) {
      CKadelWrkTrk* trk = wrk.GetNext(tp);
      auto* et = new CKadelExpTrk(&exp, trk->GetTrkNo(), trk->GetCh(), trk->GetPort());
      exp.AddTail(et);
      et->SetWrkTrk(trk);
      for (POSITION bp = trk->GetHeadPos(); bp;) {
        CKadelWrkBlk* blk = trk->GetNext(bp);
        auto* eb = new CKadelExpBlk(et, blk->GetBlkNo());
        et->AddTail(eb);
        eb->SetWrkBlk(blk);
      }
    }
    CKadelRul rul(&wrk, host, nullptr, nullptr, host);
    for (const char* text : rules) {
      CStringList lines;
      std::string all(text);
      for (size_t start = 0, bar; start <= all.size(); start = bar + 1) {
        bar = all.find('|', start);
        if (bar == std::string::npos) bar = all.size();
        lines.AddTail(CString(all.substr(start, bar - start).c_str()));
      }
      auto* set = new CKadelRulSet(&rul, &wrk);
      if (set->Load(lines)) return 1;
      rul.AddTail(set);
    }
    CKadelUtil::InitRand(seed);
    CKadelCreExpMgr creation(&wrk, &exp, &rul);
    if (creation.Create()) return 1;
    CStringList texts;
    creation.OutExpStrList(texts);
    dump.clear();
    for (POSITION p = texts.GetHeadPosition(); p;) dump.push_back(texts.GetNext(p).str());

    // In place of reading the texts back, the chosen events get the kinds the texts name.
    for (POSITION tp = exp.GetHeadPos(); tp;) {
      CKadelExpTrk* et = exp.GetNextPtr(tp);
      for (POSITION bp = et->GetHeadPos(); bp;) {
        CKadelExpBlk* eb = et->GetNextPtr(bp);
        CKadelWrkBlk* blk = eb->GetWrkBlkPtr();
        if (!blk) continue;
        unsigned long no = 0;
        for (POSITION ep = blk->GetHeadPos(); ep;) {
          CKadelWrkEvnt* e = blk->GetNext(ep);
          if (e->GetStatus() != 0x90) continue;
          CKadelEvntList one;
          one.AddTail(e);
          if (e->GetOut(900)) eb->AddTail(new CKadelExpStresVeloNoteRel(eb, no++, &one, 20));
          if (e->GetOut(901)) eb->AddTail(new CKadelExpDurRel(eb, no++, &one, 50));
        }
      }
    }
    CKadelPasn pasn(host, host);
    exp.PasnExp(&pasn);
    CKadelWrk mid;
    mid = wrk;
    for (POSITION p = mid.GetHeadPos(); p;) {
      CKadelWrkTrk* t = mid.GetNext(p);
      t->SetOrigTrkNo(t->GetTrkNo());
    }
    CKadelExpBlk sorted(nullptr, 0);
    CKadelExpMgr expMgr(&wrk, &exp, &sorted, &pasn, &mid);
    expMgr.SetProcDialog(view.get());
    if (expMgr.ReLinkExp() || expMgr.ConvToWrk()) return 1;
    expMgr.ConvToWrkCombine();
    expMgr.ConvToWrk2();
    expMgr.ConvToWrk3();
    return CKadelEditorUtil::ConvAllEvntRep(&mid, host, host, &pref, &created, &conductor, &out, nullptr, nullptr);
  }

  std::vector<std::string> Notes(DWORD trackIndex) const {
    std::vector<std::string> lines;
    for (const auto& t : host->Tracks()) {
      if (t->index != trackIndex) continue;
      for (const auto& b : t->blocks)
        for (const auto& e : b->events)
          if (e->bytes[1] != 0)
            lines.push_back(std::to_string(b->start + e->time) + " " + std::to_string(e->bytes[0]) + " " +
                            std::to_string(e->bytes[1]) + " " + std::to_string(e->duration));
    }
    return lines;
  }

  POSITION src = nullptr, srcBlk = nullptr, out = nullptr;
  CKadelPosList selection, conductor, created;
  std::vector<std::string> dump;
};

TEST_F(PhraseRun, AccentsAndHalvesEveryNoteInOneUndoStep) {
  const auto before = host->Dump();
  const int steps = host->UndoSteps();
  ASSERT_EQ(RunOnce(1), 0);
  EXPECT_EQ(host->UndoSteps(), steps + 1);
  EXPECT_EQ(UndoName(), "Phrasewise");
  const std::vector<std::string> want = {"960 60 100 450", "1920 64 100 450", "2880 67 100 450", "3840 72 100 450"};
  EXPECT_EQ(Notes(2), want);
  EXPECT_EQ(Notes(1).size(), 4u);  // the source keeps its notes
  const auto afterFirst = host->Dump();
  const auto firstTexts = dump;
  ASSERT_EQ(firstTexts.size(), 4u + 8u);  // TRK and BLK lines of two tracks, eight expressions

  // A repeat with the same seed writes the same and replaces the first output.
  ASSERT_EQ(RunOnce(1), 0);
  EXPECT_EQ(dump, firstTexts);
  EXPECT_EQ(Notes(2), want);
  EXPECT_EQ(host->Dump().size(), afterFirst.size());
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(PhraseRun, ASearchFunctionChoosesTheNotes) {
  // Only the notes above 64 are accented: the comparison is the rule language's own function.
  ASSERT_EQ(RunOnce(1, {"#set:900|#func1:CKadelSrchValMore(_thisEvnt.Key,64,&_val1)|#prob:_val1|"
                        "#exp1:CKadelExpStresVeloNoteRel( 1{_thisEvnt}, 20)",
                        "#set:901|#prob:1|#exp1:CKadelExpDurRel( 1{_thisEvnt}, 50)"}),
            0);
  EXPECT_EQ(Notes(2), (std::vector<std::string>{"960 60 80 450", "1920 64 80 450", "2880 67 100 450",
                                                "3840 72 100 450"}));
}

}  // namespace
