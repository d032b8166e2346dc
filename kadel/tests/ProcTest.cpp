// The processing facade: loading texts and files, rules and their numbers, saving that never
// leaves a half-written file, and the module-wide objects that several facades share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpInit.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/shell/KadelProc.h"
#include "kadel/shell/KadelTimeMgr.h"
#include "kadel/tests/TextLines.h"
#include "kadel/tests/WorkFixture.h"

namespace {

using zep::kadel::test::Fill;
using zep::kadel::test::kExp;
using zep::kadel::test::kWork;
using zep::kadel::test::Lines;

std::string Temp(const char* name) { return "/tmp/kadelproc_" + std::to_string(getpid()) + "_" + name; }

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(KadelProc, TextsLoadAndTheLastFailureIsTheResult) {
  CKadelProc proc;
  CStringList w, e;
  ASSERT_EQ(proc.Load(Fill(w, kWork), Fill(e, kExp)), 0);
  EXPECT_EQ(proc.GetWrkTrkCount(), 2);
  EXPECT_EQ(proc.GetWrkTrkNo(1), 1u);
  EXPECT_EQ(proc.GetWrkBlkCount(1), 1);
  EXPECT_EQ(proc.GetExpTrkCount(), 2);  // the conductor's block got its expression block
  CStringList dump;
  ASSERT_EQ(proc.GetExpStrList(dump), 0);
  EXPECT_NE(Lines(dump).size(), 0u);
  // A bad work line and a bad expression line: every step runs, the last failure is returned.
  std::vector<std::string> badWork = kWork;
  badWork.push_back("w9:1/1/0, Nonsense");
  std::vector<std::string> badExp = kExp;
  badExp.push_back("BLK:x");
  EXPECT_NE(proc.Load(Fill(w, badWork), Fill(e, kExp)), 0);
  EXPECT_EQ(proc.PeekExp()->GetPtrByNo(1)->GetPtrByNo(0)->GetCount(), 1);  // the expressions were read
  EXPECT_NE(proc.Load(Fill(w, kWork), Fill(e, badExp)), 0);
  EXPECT_EQ(proc.GetWrkTrkCount(), 2);
  EXPECT_EQ(proc.GetVersion().str(), "KADEL Processor(Ver4.0.0.4)");
}

TEST(KadelProc, RuleNumbersAndNames) {
  CKadelProc proc;
  CStringList w, e, r;
  ASSERT_EQ(proc.Load(Fill(w, kWork), Fill(e, kExp)), 0);
  ASSERT_EQ(proc.LoadRul(Fill(r, {"#init1:", "#init:", "#sub:4", "#name:Four", "#in1:_val1", "#set:12", "#name:Accent",
                                  "#val1:1", "#set:13", "#val1:2"})),
            0);
  EXPECT_EQ(proc.GetRulSetCount(), 2);
  EXPECT_EQ(proc.GetRulSetNo(1), 13);
  EXPECT_EQ(proc.GetRulSetName(0).str(), "Accent");
  EXPECT_EQ(proc.GetRulSubName(0).str(), "Four");
  struct Row {
    int index;
    DWORD no;
    const char* name;
  } rows[] = {{0, 1, "init1"}, {1, 2, "init2"}, {-1, 0xFFFFFFFF, ""}, {2, 0xFFFFFFFF, ""}};
  for (const Row& row : rows) {
    EXPECT_EQ(proc.GetRulInitNo(row.index), row.no) << row.index;
    EXPECT_EQ(proc.GetRulInitName(row.index).str(), row.name) << row.index;
  }
  EXPECT_EQ(proc.GetRulSetNo(-1), 0x7FFFFFFF);
  EXPECT_EQ(proc.GetRulSetNo(2), 0x7FFFFFFF);
  EXPECT_EQ(proc.GetRulSetName(-1).str(), "");
  // A range that does not exist gives the missing values.
  EXPECT_EQ(proc.GetRulSetNo(99, 0), 0x7FFFFFFF);
  EXPECT_EQ(proc.GetWrkTrkCount(99), 0);
  CStringList list;
  list.AddTail(CString("old"));
  EXPECT_EQ(proc.GetWrkStrList(0, -1, 0, list, 0, 0), 1);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(KadelProc, SavedFilesLoadBackAndAFailedSaveKeepsTheOldFile) {
  const std::string path = Temp("song.qdn");
  {
    CKadelProc proc;
    CStringList w, e;
    ASSERT_EQ(proc.Load(Fill(w, kWork), Fill(e, kExp)), 0);
    ASSERT_EQ(proc.Save(path.c_str()), 0);
  }
  const std::string saved = Read(path);
  ASSERT_FALSE(saved.empty());
  {
    CKadelProc back;
    ASSERT_EQ(back.Load(path.c_str()), 0);
    CStringList dump;
    back.PeekWrk()->GetStrList(dump, 0x7FFFFFFF, 0);
    EXPECT_EQ(Lines(dump), kWork);
    EXPECT_EQ(back.PeekExp()->GetPtrByNo(1)->GetPtrByNo(0)->GetCount(), 1);
    // An expression the file cannot hold (a text longer than its length byte) fails the save,
    // and the file stays as it was.
    auto* blk = back.PeekExp()->GetPtrByNo(1)->GetPtrByNo(0);
    const std::string data(256, 'A');
    blk->AddTail(new CKadelExpInitPrmChange3(blk, 9, nullptr, 0, "10", "012345", data.c_str()));
    EXPECT_EQ(back.Save(path.c_str()), 1);
    EXPECT_EQ(Read(path), saved);
    EXPECT_NE(access((path + ".saving").c_str(), F_OK), 0);  // nothing left beside it
    EXPECT_EQ(back.Save("/nonexistent-folder/x.qdn"), 1);
    EXPECT_EQ(back.Load("/nonexistent-folder/x.qdn"), 1);
    EXPECT_EQ(back.Save(nullptr), 1);
  }
  std::remove(path.c_str());
}

TEST(KadelProc, SharedObjectsOutliveAnyOneFacade) {
  auto first = std::make_unique<CKadelProc>();
  CKadelEditorMgr* mgr = nullptr;
  CKadelEditorUtil::GetEditorMgr(&mgr);
  EXPECT_EQ(mgr, first->PeekEditorMgr());
  EXPECT_EQ(CKadelEditorUtil::GetPref(), first->PeekPref());
  auto second = std::make_unique<CKadelProc>();
  CKadelEditorUtil::GetEditorMgr(&mgr);
  EXPECT_EQ(mgr, second->PeekEditorMgr());
  // The older facade goes: the newer one's editor manager, preferences and error list stay.
  first.reset();
  CKadelEditorUtil::GetEditorMgr(&mgr);
  EXPECT_EQ(mgr, second->PeekEditorMgr());
  EXPECT_EQ(CKadelEditorUtil::GetPref(), second->PeekPref());
  CKadelErr::Set(5, "x", "y", "z", "w");
  EXPECT_EQ(second->IsError(), 1);
  CStringList errors;
  EXPECT_EQ(second->GetErrStrList(errors), 0);
  EXPECT_FALSE(errors.IsEmpty());
  // The last one goes: nothing names its objects any more.
  second.reset();
  CKadelEditorUtil::GetEditorMgr(&mgr);
  EXPECT_EQ(mgr, nullptr);
  EXPECT_EQ(CKadelEditorUtil::GetPref(), nullptr);
}

TEST(KadelProc, ReplaceAdoptsAndCallerDataStaysTheCallers) {
  {
    CKadelProc proc;
    CKadelWrk* own = proc.PeekWrk();
    auto* exp = new CKadelExp;
    EXPECT_EQ(proc.Replace(own, exp), 0);  // keeps its work data, drops only the old expressions
    EXPECT_EQ(proc.PeekWrk(), own);
    EXPECT_EQ(proc.PeekExp(), exp);
    EXPECT_EQ(proc.PeekLoadMgr()->GetExp(), exp);
    EXPECT_EQ(proc.Replace(nullptr, exp), 1);
  }
  kadeltest::Work w;
  CKadelExp exp;
  {
    CKadelProc proc(nullptr, nullptr, nullptr, nullptr, &w.wrk, &exp);
    EXPECT_EQ(proc.PeekWrk(), &w.wrk);
    EXPECT_EQ(proc.PeekRul()->Wrk(), &w.wrk);
    // Keeping the lent work data with new expressions leaves it the caller's.
    EXPECT_EQ(proc.Replace(&w.wrk, new CKadelExp), 0);
    EXPECT_EQ(proc.PeekWrk(), &w.wrk);
  }
  // Both are still the caller's (the scope's end would fail under the sanitizers otherwise).
  EXPECT_EQ(w.wrk.GetCount(), 2);
  CKadelRul rul(&w.wrk, nullptr, nullptr, nullptr, nullptr);
  { CKadelProc proc(nullptr, nullptr, nullptr, nullptr, &w.wrk, &rul); }
  EXPECT_EQ(rul.GetCount(), 0);
}

TEST(KadelProc, ARangeCreatedBeforeGetsItsSkeletonBackFromItsWorkData) {
  CKadelProc proc;
  CStringList w, e;
  ASSERT_EQ(proc.Load(Fill(w, kWork), Fill(e, kExp)), 0);
  CKadelTimeInfo* range = proc.PeekTimeMgr()->TimeInfo(0);
  ASSERT_NE(range, nullptr);
  ASSERT_EQ(range->Devide(), 0);
  CKadelWrk* wrk = range->Wrk();
  // A track of the range that keeps no block still gets its expression track.
  wrk->AddTail(new CKadelWrkTrk(wrk, 7, 3, 0));
  range->SetCreate(1);
  EXPECT_EQ(proc.CreateAll(), 0);
  EXPECT_FALSE(range->IsCreate());
  ASSERT_EQ(range->Exp()->GetCount(), wrk->GetCount());
  EXPECT_NE(range->Exp()->GetPtrByNo(7), nullptr);
  EXPECT_EQ(range->Exp()->GetPtrByNo(7)->GetCount(), 0);
}

}  // namespace
