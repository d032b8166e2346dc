// A phrase through the engine as the plug-in window runs it, on the fake song: the selection is
// read into work data through the processing facade, the rule text of range 0 is loaded and
// run, the chosen expressions are read back from their texts, and the engine facade converts a
// copy and writes it into the song as one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/KadelProc5Settings.h"
#include "kadel/tests/fake/HostFixture.h"
#include "kadel/tests/fake/PhraseRun.h"
#include "platform/com/Com.h"

namespace {

using zep::kadel::test::FakeHost;
using zep::kadel::test::PhraseRun;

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
    run.reset();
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

  void MakeFacades() { run = std::make_unique<PhraseRun>(host, host, host, host, &settings, view.get()); }
  int Run(const char* rules) { return run->Run(rules); }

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

  // The document's settings come from an ini file of the test's own.
  zep::kadel::test::ScopedDataHome dataHome{"kadel_convertrun"};
  CKadelProc5Settings settings;
  std::unique_ptr<PhraseRun> run;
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
  const auto first = run->Texts();
  const auto afterFirst = host->Dump();

  // A repeat starts from the unprocessed copy and replaces the output; the same seed draws the
  // same expressions.
  ASSERT_EQ(Run(kAccentAndHalve), 0);
  EXPECT_EQ(run->Texts(), first);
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
