// The engine facade and the window's facade over it: the titled steps and their headings, who
// owns what, the shared editor manager, the separation preferences, the song's port names and
// the work tracks' pairs, and the run from a note-and-expression file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>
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
#include "kadel/shell/KadelUtil.h"
#include "kadel/shell/ProcTexts.h"
#include "kadel/tests/TextLines.h"
#include "kadel/tests/fake/HostFixture.h"

namespace {

namespace text = zep::kadel::text;

using zep::kadel::test::Fill;
using zep::kadel::test::kExp;
using zep::kadel::test::kWork;
using zep::kadel::test::Lines;

TEST(KadelCore, EveryTitledStepHeadsItsMessagesAndRunsAfterFailures) {
  CKadelCore core;
  CStringList w, e;
  ASSERT_EQ(core.Load(Fill(w, kWork), Fill(e, kExp)), 0);
  CKadelErr::Clear();
  CStringList order;
  // No song: the write fails, but every step before it ran and left its heading.
  core.Copy();
  core.ReLink();
  core.Sort(order);
  core.Convert();
  core.ConvertCombine();
  core.Convert2();
  core.Convert3();
  POSITION track = nullptr;
  EXPECT_NE(core.TransferRep(&track, nullptr, nullptr), 0);
  CStringList headings;
  ASSERT_EQ(CKadelErr::GetMsgStrList(headings), 0);
  EXPECT_EQ(Lines(headings),
            (std::vector<std::string>{text::kCoreCopyTitle, text::kCoreReLinkTitle, text::kCoreSortTitle,
                                      text::kCoreConvertTitle, text::kCoreCombineTitle, text::kCoreConvert2Title,
                                      text::kCoreConvert3Title, text::kCoreTransferTitle}));
  EXPECT_EQ(CKadelErr::IsDispErrDlg(), 1);
  // The output work data is a copy of the work data after the passes.
  CStringList mid;
  ASSERT_EQ(core.GetMidStrList(mid), 0);
  EXPECT_FALSE(mid.IsEmpty());
  EXPECT_EQ(core.GetVersion().str(), "KADEL Core(Ver4.0.0.4)");
  // The dump's index argument has no effect.
  CStringList five, zero;
  core.GetWrkStrList(five, 5, 1);
  core.GetWrkStrList(zero, 0, 1);
  EXPECT_EQ(Lines(five), Lines(zero));
}

TEST(KadelCore, TheCallersDataStaysTheCallersEvenWhenReplaced) {
  auto* wrk = new CKadelWrk;
  auto* exp = new CKadelExp;
  {
    CKadelCore core(nullptr, nullptr, nullptr, nullptr, wrk, exp);
    EXPECT_EQ(core.PeekWrk(), wrk);
    CStringList w, e;
    ASSERT_EQ(core.Load(Fill(w, kWork), Fill(e, kExp)), 0);
    EXPECT_EQ(wrk->GetCount(), 2);
    // Replacing hands the core new objects; the lent ones are neither deleted now nor later.
    ASSERT_EQ(core.Replace(new CKadelWrk, new CKadelExp), 0);
    EXPECT_NE(core.PeekWrk(), wrk);
  }
  EXPECT_EQ(wrk->GetCount(), 2);
  delete exp;
  delete wrk;
}

std::vector<double> NextDraws() {
  std::vector<double> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(CKadelUtil::Rand2());
  return drawn;
}

// Each new facade seeds the humanising from the clock, so that two sessions do not vary their
// notes alike; a run that has to repeat itself seeds the generator after the facade is made.
TEST(KadelFacades, EachNewFacadeSeedsTheRandomNumbersFromTheClock) {
  struct Case {
    const char* facade;
    std::function<void()> make;
  } cases[] = {
      {"processing", [] { CKadelProc proc; }},
      {"processing, on a host", [] { CKadelProc proc(nullptr, nullptr, nullptr, nullptr); }},
      {"engine", [] { CKadelCore core; }},
  };
  for (const Case& c : cases) {
    CKadelUtil::InitRand(1);
    const std::time_t before = std::time(nullptr);
    c.make();
    const std::time_t after = std::time(nullptr);
    const std::vector<double> drawn = NextDraws();
    bool fromClock = false;
    for (std::time_t t = before; t <= after && !fromClock; ++t) {
      CKadelUtil::InitRand(static_cast<DWORD>(t));
      fromClock = NextDraws() == drawn;
    }
    EXPECT_TRUE(fromClock) << c.facade;
  }
}

class CoreHost : public zep::kadel::test::HostFixture {
 protected:
  zep::kadel::test::ScopedDataHome dataHome{"kadel_core"};
  CKadelProc5Settings settings;
};

TEST_F(CoreHost, CoresShareTheRegisteredEditorManagerAndNeverOutliveIt) {
  CKadelEditorUtil::SetEditorMgr(nullptr);
  {
    CKadelCore lonely(host, host, host, host);
    EXPECT_EQ(lonely.PeekEditorMgr(), nullptr);
    EXPECT_EQ(lonely.GetVoiceState(), 0);
    EXPECT_EQ(lonely.SetBlkPosList(), 1);
  }
  auto proc = std::make_unique<CKadelProc>(host, host, host, host);
  auto a = std::make_unique<CKadelCore>(host, host, host, host);
  auto b = std::make_unique<CKadelCore>(host, host, host, host);
  ASSERT_NE(a->PeekEditorMgr(), nullptr);
  EXPECT_EQ(a->PeekEditorMgr(), proc->PeekEditorMgr());
  EXPECT_EQ(b->PeekEditorMgr(), proc->PeekEditorMgr());
  a.reset();
  b->SetVoiceState(1);
  EXPECT_EQ(proc->GetVoiceState(), 1);  // alive after the first core went
  // Once the facade that made it is gone, a core no longer reaches it.
  proc.reset();
  EXPECT_EQ(b->PeekEditorMgr(), nullptr);
  EXPECT_EQ(b->GetVoiceState(), 0);
}

// The sort conditions the settings name are read as the file names them: with backslashes, and
// in the system's code page.
TEST_F(CoreHost, SortConditionLinesAreReadFromTheFileTheSettingsName) {
  char dir[] = "/tmp/kadelcoremnXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/sort.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("first\r\nsecond\n", f);
  std::fclose(f);
  const std::string empty = std::string(dir) + "/empty.txt";
  std::fclose(std::fopen(empty.c_str(), "wb"));
  CKadelCoreMN mn(&settings, host, host, host, host);
  std::string named = path;
  std::replace(named.begin(), named.end(), '/', '\\');
  struct Case {
    std::string path;
    int result;
    std::vector<std::string> lines;
  } cases[] = {{path, 1, {"first", "second"}}, {named, 1, {"first", "second"}}, {empty, 0, {}},
               {std::string(dir) + "/missing.txt", 0, {}}};
  for (const Case& k : cases) {
    CString name(k.path.c_str());
    CStringList lines;
    lines.AddTail(CString("stale"));
    EXPECT_EQ(mn.ResetStrList(name, lines), k.result) << k.path;
    std::vector<std::string> got;
    for (POSITION p = lines.GetHeadPosition(); p;) got.emplace_back(static_cast<const char*>(lines.GetNext(p)));
    EXPECT_EQ(got, k.lines) << k.path;
  }
  std::remove(path.c_str());
  std::remove(empty.c_str());
  rmdir(dir);
}

TEST_F(CoreHost, SeparationPreferencesByMode) {
  host->AddPort(7, u"A");
  host->AddPort(9, u"B");
  CKadelCore core(host, host, host, host);
  CKadelPrefSetting* s = core.PeekPref()->GetSetting();
  CKadelPrefSep* sep = core.PeekPref()->GetSep();
  CStringList names;
  names.AddTail(CString("A"));
  names.AddTail(CString("B"));
  DWORD ids[2] = {7, 9};
  DWORD ports[6] = {9, 9, 9, 9, 9, 9};
  DWORD chs[6] = {0, 1, 2, 3, 4, 5};
  struct Case {
    int mode;
    std::vector<std::pair<DWORD, DWORD>> strings;  // port identifier, channel
  };
  const std::vector<Case> cases = {
      // As given.
      {0, {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}}},
      // Free pairs found one after another from string 0's: every one of port 9 is free.
      {1, {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}}},
  };
  for (const Case& c : cases) {
    s->SetInitSep(c.mode);
    ASSERT_EQ(core.ResetPrefSep(&names, ids, 2, ports, chs), 0) << c.mode;
    EXPECT_EQ(sep->GetGen(), 6);
    for (BYTE i = 0; i < 6; ++i) {
      EXPECT_EQ(sep->GetPortID(i), c.strings[i].first) << c.mode << " " << int(i);
      EXPECT_EQ(sep->GetCh(i), c.strings[i].second) << c.mode << " " << int(i);
    }
  }
  // Mode 2 where the song uses every pair: each string keeps exactly what it was given.
  for (DWORD p : {7u, 9u})
    for (DWORD c = 0; c < 16; ++c) host->AddBlock(host->AddTrack(100 + p * 16 + c, p, c), 0, 10);
  DWORD odd[6] = {7, 9, 7, 9, 7, 9};
  DWORD oddCh[6] = {11, 12, 13, 14, 15, 3};
  s->SetInitSep(2);
  ASSERT_EQ(core.ResetPrefSep(&names, ids, 2, odd, oddCh), 0);
  for (BYTE i = 0; i < 6; ++i) {
    EXPECT_EQ(sep->GetPortID(i), odd[i]);
    EXPECT_EQ(sep->GetCh(i), oddCh[i]);
  }
  s->SetInitSep(3);
  EXPECT_EQ(core.ResetPrefSep(&names, ids, 2, ports, chs), 1);
  EXPECT_EQ(core.ResetPrefSep(nullptr, ids, 2, ports, chs), 1);
}

TEST_F(CoreHost, PortNamesAndTheWorkTracksPairs) {
  host->AddPort(7, u"Synth A");
  host->AddPort(8, u"NO PORT");
  host->AddPort(9, u"Synth B");
  CKadelCoreMN mn(&settings, host, host, host, host);
  CStringList names;
  DWORD* ids = nullptr;
  int count = 0;
  mn.GetPortName(&names, &ids, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(Lines(names), (std::vector<std::string>{"Synth A", "---", "Synth B"}));
  EXPECT_EQ(ids[1], 8u);
  delete[] ids;
  EXPECT_EQ(mn.ResetPortName(), 3);

  // Seven tracks besides the conductor: six entries, the rest left as they were.
  CKadelWrk* wrk = mn.PeekCore()->PeekWrk();
  wrk->NewTrk(0)->NewBlk();
  for (DWORD i = 1; i <= 7; ++i) {
    CKadelWrkTrk* t = wrk->NewTrk(0);
    t->SetTrkNo(i);
    t->SetPort(i == 2 ? 0xFFFFFFFF : i % 3);
    t->SetCh(i);
  }
  DWORD ports[8], chs[8];
  for (int i = 0; i < 8; ++i) ports[i] = chs[i] = 77;
  mn.GetPortChNo(ports, chs);
  EXPECT_EQ(std::vector<DWORD>(ports, ports + 8), (std::vector<DWORD>{8, 0xFFFFFFFF, 7, 8, 9, 7, 77, 77}));
  EXPECT_EQ(std::vector<DWORD>(chs, chs + 8), (std::vector<DWORD>{1, 2, 3, 4, 5, 6, 77, 77}));
}

TEST_F(CoreHost, TheDocumentsSettingsFillTheCore) {
  CKadelProc5Settings::SetCombinateProcPanel(1);
  CKadelProc5Settings::SetInitialSeparateProcess(2);
  CKadelCoreMN mn(&settings, host, host, host, host);
  CKadelPrefSetting* s = mn.PeekSetting();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetTAD(), 1);
  EXPECT_EQ(s->GetInitSep(), 2);
  EXPECT_EQ(s->GetWrkMerge(), 1);
  EXPECT_EQ(s->GetWrkReNum(), 0);
  EXPECT_EQ(s->GetWrkTempo(), 1);
  EXPECT_EQ(s->GetDefBlkName().str(), "Phrasewise");
  EXPECT_EQ(mn.GetWrkMerge(), 1);
}

std::vector<std::string> g_boxes;
int RecordBox(const char* text, const char*, UINT) {
  g_boxes.emplace_back(text);
  return 1;
}

TEST_F(CoreHost, TheChannelDialogFollowsTheCombinedPanelAndAFailedAssignment) {
  CKadelCoreMN mn(&settings, host, host, host, host);
  mn.SetProcDialog(view.get());
  zep::kadel::SetMessageBoxHook(RecordBox);
  CKadelArrayCh a1, a2, a3;
  struct Case {
    int combined, separation;
    size_t dialogs;
    bool warned;  // the assignment failed
  };
  for (const Case c : {Case{0, 1, 0, false}, Case{1, 1, 1, false}, Case{0, 3, 1, true}}) {
    view->channelDialogs.clear();
    g_boxes.clear();
    mn.PeekSetting()->SetTAD(c.combined);
    mn.PeekSetting()->SetInitSep(c.separation);
    mn.SetLayer(&a1, &a2, &a3);
    ASSERT_EQ(view->channelDialogs.size(), c.dialogs) << c.combined << " " << c.separation;
    if (c.dialogs) {
      EXPECT_EQ(view->channelDialogs[0].clientCh, &a3);
    }
    EXPECT_EQ(g_boxes, c.warned ? std::vector<std::string>{zep::kadel::kMsgAssignFailed} : std::vector<std::string>{});
  }
  zep::kadel::SetMessageBoxHook(nullptr);
}

TEST_F(CoreHost, AWindowRunWithoutDataIsAFailureAfterTheModesAreSet) {
  CKadelCoreMN mn(&settings, host, host, host, host);
  POSITION track = nullptr;
  EXPECT_NE(mn.ConvertRep(nullptr, nullptr, &track, nullptr, nullptr, 1, 1, 480, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(mgr->GetTransMode(), 1);
  EXPECT_EQ(mgr->GetSelMode(), 1);
  EXPECT_EQ(mgr->GetFirstNoteOnTime(), 480);
  CString missing("/nonexistent/kadel.qdn");
  EXPECT_NE(mn.ConvertRep(static_cast<CString*>(nullptr), &track, nullptr, 0, 0, 0, nullptr, nullptr, nullptr), 0);
  // No editor manager: nothing is run.
  CKadelEditorUtil::SetEditorMgr(nullptr);
  CKadelCoreMN none(&settings, host, host, host, host);
  EXPECT_NE(none.ConvertRep(&missing, &track, nullptr, 0, 0, 0, nullptr, nullptr, nullptr), 0);
}

TEST_F(CoreHost, ARunFromAFileLeavesTheCoreWithTheFilesData) {
  const std::string path = dataHome.Path() + ".qdn";
  {
    CKadelProc proc;
    CStringList w, e;
    ASSERT_EQ(proc.Load(Fill(w, kWork), Fill(e, kExp)), 0);
    ASSERT_EQ(proc.Save(path.c_str()), 0);
  }
  CKadelEditorUtil::SetEditorMgr(mgr.get());  // the facade took its own with it
  host->AddPort(0, u"Synth A");
  POSITION track = host->AddTrack(1, 0, 1);
  CKadelCoreMN mn(&settings, host, host, host, host);
  mn.SetProcDialog(view.get());
  CString file(path.c_str());
  mn.ReadDat(&file);
  CStringList loadedWrk, loadedExp;
  mn.PeekCore()->GetWrkStrList(loadedWrk, 0, 0);
  mn.PeekCore()->GetExpStrList(loadedExp);
  ASSERT_FALSE(loadedWrk.IsEmpty());
  view->selChanged = view->dataChanged = 0;
  EXPECT_EQ(mn.ConvertRep(&file, &track, nullptr, 0, 0, 0, nullptr, nullptr, nullptr), 0);
  CStringList afterWrk, afterExp;
  mn.PeekCore()->GetWrkStrList(afterWrk, 0, 0);
  mn.PeekCore()->GetExpStrList(afterExp);
  EXPECT_EQ(Lines(afterWrk), Lines(loadedWrk));
  // The copies' tracks are linked to the work tracks, which keep the channels and ports.
  auto expressions = [](const CStringList& l) {
    std::vector<std::string> v;
    for (const std::string& s : Lines(l))
      if (s.rfind("TRK:", 0) != 0) v.push_back(s);
    return v;
  };
  EXPECT_EQ(expressions(afterExp), expressions(loadedExp));
  // The file's notes reached the song, shortened to 80 % (in the duration kind's 1024ths).
  bool found = false;
  for (const auto& t : host->Tracks())
    for (const auto& b : t->blocks)
      for (const auto& ev : b->events) found = found || (ev->kind == MPEVENT_NOTE && ev->duration == 382);
  EXPECT_TRUE(found);
  std::remove(path.c_str());
}

// A file's notes reach the song's new block note for note (the work's 480 ticks to the quarter
// become the song's 960; the work text gives every note velocity 64), chords and single notes
// alike, and nothing else is written: without expressions every note as it stands, with a
// duration expression on two of them just those two shortened.
struct WrittenNote {
  int64_t time;
  int key, velocity;
  DWORD duration;
  auto operator<=>(const WrittenNote&) const = default;
  friend void PrintTo(const WrittenNote& n, std::ostream* os) {
    *os << "{" << n.time << ", " << n.key << ", " << n.velocity << ", " << n.duration << "}";
  }
};

TEST_F(CoreHost, AFilesNotesReachTheSongNoteForNote) {
  const std::vector<std::string> work = {
      "TRK:0", "BLK:0", "w0:1/1/0, Beat, 480, 4", "TRK:1, ch1, port0", "BLK:0",
      "w1:1/1/0, Note, C3, 240, 64", "w2:1/2/120, Note, E3, 120, 64", "w3:1/4/0, Note, G#3, 480, 64",
      "w4:2/1/0, Note, C4, 960, 64", "w5:2/1/0, Note, E4, 900, 64", "w6:2/3/240, Note, A2, 60, 64",
  };
  struct Case {
    const char* name;
    std::vector<std::string> expressions;
    std::vector<WrittenNote> notes;
  };
  const std::vector<Case> cases = {
      {"none",
       {"TRK:1, ch1, port0", "BLK:0"},
       {{0, 60, 64, 480}, {1200, 64, 64, 240}, {2880, 68, 64, 960}, {3840, 72, 64, 1920}, {3840, 76, 64, 1800},
        {6240, 57, 64, 120}}},
      {"halved",
       {"TRK:1, ch1, port0", "BLK:0", "e0:CKadelExpDurRel( 2{:w2,:w6}, 50 )"},
       {{0, 60, 64, 480}, {1200, 64, 64, 120}, {2880, 68, 64, 960}, {3840, 72, 64, 1920}, {3840, 76, 64, 1800},
        {6240, 57, 64, 60}}},
  };
  CKadelEditorUtil::SetEditorMgr(mgr.get());
  host->AddPort(0, u"Synth A");
  for (const Case& c : cases) {
    const std::string path = dataHome.Path() + "-" + c.name + ".qdn";
    {
      CKadelProc proc;
      CStringList w, e;
      ASSERT_EQ(proc.Load(Fill(w, work), Fill(e, c.expressions)), 0) << c.name;
      ASSERT_EQ(proc.Save(path.c_str()), 0) << c.name;
    }
    CKadelEditorUtil::SetEditorMgr(mgr.get());  // the facade took its own with it
    POSITION track = host->AddTrack(1, 0, 1);
    CKadelCoreMN mn(&settings, host, host, host, host);
    mn.SetProcDialog(view.get());
    CString file(path.c_str());
    view->selChanged = view->dataChanged = 0;
    ASSERT_EQ(mn.ConvertRep(&file, &track, nullptr, 0, 0, 0, nullptr, nullptr, nullptr), 0) << c.name;
    std::vector<WrittenNote> written;
    size_t others = 0;
    for (const auto& t : host->Tracks()) {
      if (static_cast<const void*>(t.get()) != static_cast<const void*>(track)) continue;
      for (const auto& b : t->blocks)
        for (const auto& ev : b->events) {
          if (ev->kind == MPEVENT_NOTE)
            written.push_back({b->start + ev->time, ev->bytes[0], ev->bytes[1], ev->duration});
          else
            ++others;
        }
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.notes) << c.name;
    EXPECT_EQ(others, 0u) << c.name;
    std::remove(path.c_str());
  }
}

}  // namespace
