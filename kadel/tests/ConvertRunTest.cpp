// A phrase through the engine as the plug-in window runs it, on the fake song: the selection is
// read into work data through the processing facade, the rule text of range 0 is loaded and
// run, the chosen expressions are read back from their texts, and the engine facade converts a
// copy and writes it into the song as one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/shell/KadelCore.h"
#include "kadel/shell/KadelCoreMN.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/KadelProc.h"
#include "kadel/shell/KadelProc5Settings.h"
#include "kadel/shell/KadelTimeMgr.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/fake/HostFixture.h"
#include "platform/com/Com.h"

namespace {

using zep::kadel::test::FakeHost;

std::vector<std::string> g_messages;
int RecordMessage(const char* text, const char*, UINT) {
  g_messages.emplace_back(text);
  return 1;
}

const char* const kAccentAndHalve =
    "#set:900\n#prob:1\n#exp1:CKadelExpStresVeloNoteRel( 1{_thisEvnt}, 20)\n"
    "#set:901\n#prob:1\n#exp1:CKadelExpDurRel( 1{_thisEvnt}, 50)\n";

class ConvertRun : public zep::kadel::test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    g_messages.clear();
    zep::kadel::SetMessageBoxHook(RecordMessage);
    host->AddPort(0, u"Synth A");
    view->selChanged = 0;
    view->dataChanged = 0;
  }
  void TearDown() override {
    core.reset();
    proc.reset();
    zep::kadel::SetMessageBoxHook(nullptr);
    HostFixture::TearDown();
  }

  // Track 1 (port 0, channel 0) with a selected block 0 to 7680 holding the notes.
  void Phrase(const std::vector<int64_t>& times, DWORD port = 0, DWORD channel = 0) {
    src = host->AddTrack(1, port, channel);
    srcBlk = host->AddBlock(src, 0, 7680, true);
    const BYTE keys[] = {60, 64, 67, 72};
    for (size_t i = 0; i < times.size(); ++i) host->AddNote(src, srcBlk, times[i], keys[i % 4], 80, 900, channel);
  }

  void MakeFacades() {
    proc = std::make_unique<CKadelProc>(host, host, host, host);
    view->proc = proc.get();
    core = std::make_unique<CKadelCoreMN>(&settings, host, host, host, host);
  }

  // What the window's run command does, from taking the song to the write-back. 0 when the
  // write-back succeeded.
  int Run(const char* rules, DWORD seed = 1) {
    CKadelEditorUtil::SetView(view.get());
    CKadelEditorUtil::SetPref(proc->PeekPref());
    CKadelEditorMgr* editor = proc->PeekEditorMgr();
    CKadelEditorUtil::SetEditorMgr(editor);
    editor->SetClientBeatMul(2);
    if (FAILED(editor->CreateMpLock(0))) return -1;
    const int rc = [&] {
      if (proc->GetIsFirst()) {
        CKadelEditorUtil::SetOutTrkBlkID(nullptr, nullptr);
        CKadelEditorUtil::ClearOutEvntList();
        if (!BuildWorkData()) return -2;
      } else {
        // A repeat starts again from the unprocessed copy.
        proc->PeekWrk()->Clear();
        *proc->PeekWrk() = saved;
        if (proc->Replace(proc->PeekWrk(), new CKadelExp)) return -3;
        core->Clear2nd();
      }
      if (proc->GetIsFirst()) {
        saved.Clear();
        saved = *proc->PeekWrk();
      }
      CKadelTimeMgr* ranges = proc->PeekTimeMgr();
      ranges->Clear();
      ranges->Set(0, 0, proc->PeekWrk()->GetEndTime(), 0, "");
      ranges->Devide();
      CStringList* text = nullptr;
      ranges->TimeInfo(0)->GetStrRulList(&text);
      std::string all(rules);
      for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        text->AddTail(CString(all.substr(start, end - start).c_str()));
      proc->LoadRul(0);
      CKadelUtil::InitRand(seed);
      proc->CreateAll();
      expTexts.RemoveAll();
      proc->OutExpStrList(expTexts);
      if (!expTexts.IsEmpty()) proc->LoadExp(expTexts);
      return WriteBack();
    }();
    proc->ClearAfterMidiCreate();
    proc->SetIsFirst(0);
    editor->DeleteMpLock();
    return rc;
  }

  bool BuildWorkData() {
    CKadelEditorUtil::ClearPosList(&positions);
    for (const auto& t : host->Tracks())
      for (const auto& b : t->blocks)
        if (b->flags & 4)
          positions.AddTail(new CKadelPos(reinterpret_cast<POSITION>(t.get()), reinterpret_cast<POSITION>(b.get()),
                                          nullptr));
    proc->SetSelMode(0);
    proc->PeekEditorMgr()->SetSelMode(0);
    if (proc->SetPosList(host, host, &positions)) return false;
    proc->SetBlkPosList();
    auto* wrk = new CKadelWrk;
    CKadelPrefSetting* s = proc->PeekPref()->GetSetting();
    if (CKadelEditorUtil::ConvWrk_ch(host, host, proc->PeekEditorMgr()->GetSelectPosList(), s->GetWrkMstrConv(),
                                     s->GetWrkVceOutput(), s->GetVeloMusi(), s->GetVeloLimit(), s->GetVelo(), wrk)) {
      delete wrk;
      return false;
    }
    if (proc->Replace(wrk, new CKadelExp)) return false;
    proc->MergeWrkBlk();
    proc->PeekEditorMgr()->SearchVceSet(proc->PeekWrk());
    return true;
  }

  int WriteBack() {
    proc->SetTransMode(0);
    core->SetProcDialog(view.get());
    proc->PeekTimeMgr()->MergeWrk(1);
    POSITION tracks[6] = {};
    int numbers[6] = {};
    proc->GetSelTrk(tracks, numbers);
    CKadelEditorMgr* editor = proc->PeekEditorMgr();
    return core->ConvertRep(proc->PeekWrk(), proc->PeekExp(), tracks, nullptr, numbers, 0, 0,
                            static_cast<DWORD>(editor->GetFirstNoteOnTime()), editor->GetOrigiArrayCh(),
                            editor->GetUsedArrayCh(), editor->GetClientArrayCh());
  }

  // "time key velocity duration channel" of every note of a track, with its block's start.
  std::vector<std::string> Notes(POSITION track) const {
    std::vector<std::string> lines;
    for (const auto& t : host->Tracks()) {
      if (reinterpret_cast<POSITION>(t.get()) != track) continue;
      for (const auto& b : t->blocks)
        for (const auto& e : b->events)
          if (e->kind == MPEVENT_NOTE)
            lines.push_back(std::to_string(b->start + e->time) + " " + std::to_string(e->bytes[0]) + " " +
                            std::to_string(e->bytes[1]) + " " + std::to_string(e->duration) + " " +
                            std::to_string(e->channel));
    }
    return lines;
  }

  size_t BlockCount(POSITION track) const {
    for (const auto& t : host->Tracks())
      if (reinterpret_cast<POSITION>(t.get()) == track) return t->blocks.size();
    return 0;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> v;
    for (POSITION p = expTexts.GetHeadPosition(); p;) v.push_back(expTexts.GetNext(p).str());
    return v;
  }

  // The document's settings come from an ini file of the test's own.
  zep::kadel::test::ScopedDataHome dataHome{"kadel_convertrun"};
  CKadelProc5Settings settings;
  std::unique_ptr<CKadelProc> proc;
  std::unique_ptr<CKadelCoreMN> core;
  CKadelWrk saved;
  CKadelPosList positions;
  CStringList expTexts;
  POSITION src = nullptr, srcBlk = nullptr;
};

const std::vector<std::string> kAccented = {"960 60 100 450 0", "1920 64 100 450 0", "2880 67 100 450 0",
                                            "3840 72 100 450 0"};

TEST_F(ConvertRun, AccentsAndHalvesThePhraseInOneUndoStepThatUndoes) {
  Phrase({960, 1920, 2880, 3840});
  const auto before = host->Dump();
  const int steps = host->UndoSteps();
  MakeFacades();
  ASSERT_EQ(Run(kAccentAndHalve), 0) << (g_messages.empty() ? "" : g_messages.back());
  EXPECT_TRUE(g_messages.empty());
  EXPECT_EQ(host->UndoSteps(), steps + 1);
  EXPECT_EQ(UndoName(), "Phrasewise");
  EXPECT_EQ(Notes(src), kAccented);
  EXPECT_EQ(BlockCount(src), 1u);  // the output block in place of the source
  const auto first = Texts();
  const auto afterFirst = host->Dump();

  // A repeat starts from the unprocessed copy and replaces the output; the same seed draws the
  // same expressions.
  ASSERT_EQ(Run(kAccentAndHalve), 0);
  EXPECT_EQ(Texts(), first);
  EXPECT_EQ(Notes(src), kAccented);
  EXPECT_EQ(BlockCount(src), 1u);
  EXPECT_EQ(host->Dump(), afterFirst);
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  EXPECT_EQ(host->Dump(), before);
}

TEST_F(ConvertRun, WithoutRulesTheNotesComeBackUnchanged) {
  Phrase({960, 1920, 2880, 3840});
  MakeFacades();
  ASSERT_EQ(Run(""), 0);
  EXPECT_EQ(Notes(src), (std::vector<std::string>{"960 60 80 900 0", "1920 64 80 900 0", "2880 67 80 900 0",
                                                  "3840 72 80 900 0"}));
}

TEST_F(ConvertRun, AFirstNoteAtTickZeroKeepsItsPortAndChannel) {
  host->AddPort(1, u"Synth B");
  Phrase({0, 960, 1920, 3840}, 1, 3);
  MakeFacades();
  ASSERT_EQ(Run(kAccentAndHalve), 0) << (g_messages.empty() ? "" : g_messages.back());
  EXPECT_EQ(Notes(src), (std::vector<std::string>{"0 60 100 450 3", "960 64 100 450 3", "1920 67 100 450 3",
                                                  "3840 72 100 450 3"}));
  for (const auto& t : host->Tracks())
    if (reinterpret_cast<POSITION>(t.get()) == src) {
      EXPECT_EQ(t->port, 1u);
    }
}

TEST_F(ConvertRun, AWriteTheSongRefusesChangesNothing) {
  Phrase({960, 1920, 2880, 3840});
  MakeFacades();
  const auto before = host->Dump();
  const int steps = host->UndoSteps();
  view->dataChanged = 1;  // the song changed behind the plug-in
  EXPECT_NE(Run(kAccentAndHalve), 0);
  EXPECT_EQ(host->Dump(), before);
  EXPECT_EQ(host->UndoSteps(), steps);
  EXPECT_EQ(g_messages, std::vector<std::string>{zep::kadel::kMsgDataChanged});
}

}  // namespace
