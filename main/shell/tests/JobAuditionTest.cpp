// The audition of an audio plug-in job in the program, on the real engine and a real song whose
// audio track holds two blocks of a sox-made burst: the job dialog's Audition runs the plug-in
// into result lists and plays the files it made from where each block starts; the files the song
// does not take are deleted when the run ends, the song's own never.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "framework/tests/modules/FwTestPlugins.h"
#include "main/host/PluginEnumrater.h"
#include "main/shell/PluginJobRun.h"
#include "main/shell/tests/AudioSongs.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/SongEvent.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"

namespace {
using zep::fwtest::ClsidOf;
using zep::fwtest::PluginKind;
using zep::shell::test::App;
using zep::shell::test::ClickButton;
using zep::shell::test::DialogScript;
using namespace songtest;

constexpr int kBlockTicks = 7680;  // the second block starts two measures (at 120 a minute: 4 s) later

std::string Text(CWnd& w) {
  CString s;
  w.GetWindowText(s);
  return static_cast<LPCTSTR>(s);
}

class JobAuditionTest : public zep::shell::test::EngineShellTest {
 protected:
  void SetUp() override {
    EngineShellTest::SetUp();
    ZEP_REQUIRE_TOOL(std::filesystem::exists("/usr/bin/sox"), "sox");
    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string module = std::string(bin) + "/testmodules/fwtestplugins.so";
    const CLSID halve = ClsidOf(PluginKind::HalveAudio);
    ASSERT_EQ(zep::com::RegisterServer(halve, "Halve", "Both", module.c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterDiscovery(zep::com::kMidiPluginsKey, halve, nullptr, {{"Type", 0x421}}), S_OK);
    ASSERT_EQ(zep::com::RegisterServer(zep::fwtest::PageClsidOf(zep::fwtest::PageKind::Small), "page", "Both", module.c_str()),
              S_OK);
    // The application's list was read at start: the job plug-in joins it as if registered then.
    m_list = App().GetPluginList();
    ASSERT_NE(m_list, nullptr);
    m_had = m_list->GetCount();
    auto* entry = new CPluginTable;
    entry->m_info.clsid = zep::GuidToString(halve).c_str();
    entry->m_info.name = "Halve";
    entry->m_info.type = 0x421;
    entry->m_info.listIndex = static_cast<DWORD>(m_had);
    m_list->AddTail(entry);
  }
  void TearDown() override {
    EngineShellTest::TearDown();
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, (std::string(zep::com::kMidiPluginsKey) + "\\" +
                                                 zep::GuidToString(ClsidOf(PluginKind::HalveAudio))).c_str());
    if (m_list)
      while (m_list->GetCount() > m_had) m_list->RemoveAt(m_list->GetTailPosition());
  }
  UINT HalveJob() const { return ID_AUDIO_JOB_FIRST + static_cast<UINT>(m_had); }

  // The song in its frame: one audio track, two selected blocks each playing `seconds` of the burst.
  CMainFrame* SongWithBursts(double seconds = 1.0) {
    source = Path("burst.wav");
    RunCommand("sox -n -r 44100 -c 2 -b 16 " + source + " synth 0.2 sine 440 pad 0 0.8");
    App().StartEngine();
    const std::u16string wide(source.begin(), source.end());
    const auto burst = zep::shell::test::AudioEvent(wide, static_cast<int64_t>(seconds * 10000000));
    CMainFrame* frame = zep::shell::test::OpenBuiltSong(
        {Conductor(), Track(0, {Block(0, 3840, {burst}), Block(kBlockTicks, kBlockTicks + 3840, {burst})}, TRACK_AUDIO)},
        Path("bursts.amq"));
    if (frame) zep::shell::test::SelectBlocks(frame->GetSong(), 1);
    return frame;
  }
  static std::vector<std::string> BlockPaths() { return zep::shell::test::AudioBlockPaths(App().GetActiveSong()); }
  // The wave files in the test's folder besides the source.
  std::vector<std::string> MadeFiles() const {
    std::vector<std::string> out;
    for (const auto& f : std::filesystem::directory_iterator(m_dir))
      if (f.path().extension() == ".wav" && f.path().string() != source) out.push_back(f.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static void WaitFor(const std::function<bool()>& done, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < until) {
      AfxPumpPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string source;
  CPluginEnumrater* m_list = nullptr;
  INT_PTR m_had = 0;
};

// Audition plays the plug-in's new file of each block from the block's place (the second four
// seconds after the first), over the whole region; the button reads Stop until pressed again;
// Cancel then deletes the files the audition made and leaves the song and its source alone.
TEST_F(JobAuditionTest, TheResultOfEachBlockPlaysFromItsPlaceAndCancelDeletesIt) {
  CMainFrame* f = SongWithBursts();
  ASSERT_NE(f, nullptr);
  std::vector<JobAuditionStream> played;
  std::string during, after;
  std::vector<std::string> madeDuring;
  bool wasPlaying = false, visible = false, enabled = false;
  ASSERT_EQ(DialogScript<CPluginJobRunDlg>::Run(f, HalveJob(),
                                               [&](CPluginJobRunDlg& d) {
                                                 CWnd* audition = d.GetDlgItem(IDC_JOB_AUDITION);
                                                 visible = audition->IsWindowVisible();
                                                 enabled = audition->IsWindowEnabled();
                                                 CRect a, ok;
                                                 audition->GetWindowRect(&a);
                                                 d.Ok()->GetWindowRect(&ok);
                                                 EXPECT_LE(a.right, ok.left) << "left of OK";
                                                 EXPECT_EQ(a.top, ok.top) << "in the row of OK";
                                                 ClickButton(d, IDC_JOB_AUDITION);
                                                 wasPlaying = App().GetActiveSong()->IsAuditionPlaying() != 0;
                                                 during = Text(*audition);
                                                 played = d.m_auditioned;
                                                 madeDuring = MadeFiles();
                                                 ClickButton(d, IDC_JOB_AUDITION);
                                                 after = Text(*audition);
                                                 EXPECT_FALSE(d.IsAuditioning());
                                                 ClickButton(d, IDCANCEL);
                                               }),
            1);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(wasPlaying);
  EXPECT_EQ(during, "Stop");
  EXPECT_EQ(after, "Audition");
  ASSERT_EQ(played.size(), 2u);
  ASSERT_EQ(madeDuring.size(), 2u);
  CBrevanoDoc* song = App().GetActiveSong();
  const int64_t second = song->TickToTime(kBlockTicks) - song->TickToTime(0);
  EXPECT_EQ(second, 40000000);
  for (size_t i = 0; i < played.size(); ++i) {
    EXPECT_EQ(played[i].path, madeDuring[i]);
    EXPECT_EQ(played[i].start, i == 0 ? 0 : second);
    EXPECT_EQ(played[i].regionStart, 0);
    EXPECT_EQ(played[i].regionEnd, 10000000);
  }
  EXPECT_TRUE(MadeFiles().empty()) << "the audition's files outlive Cancel";
  EXPECT_TRUE(std::filesystem::exists(source));
  EXPECT_EQ(BlockPaths(), (std::vector<std::string>{source, source}));
  std::string name;
  EXPECT_FALSE(song->GetUndoName(&name)) << name;
}

// OK after an audition writes the job's own files into the blocks as one step; the audition's
// files are gone, the written ones stay and are the application's.
TEST_F(JobAuditionTest, OkAfterAnAuditionKeepsOnlyTheFilesTheSongTakes) {
  CMainFrame* f = SongWithBursts();
  ASSERT_NE(f, nullptr);
  std::vector<std::string> auditioned;
  DialogScript<CPluginJobRunDlg>::Run(f, HalveJob(), [&](CPluginJobRunDlg& d) {
    ClickButton(d, IDC_JOB_AUDITION);
    for (const JobAuditionStream& s : d.m_auditioned) auditioned.push_back(s.path);
    ClickButton(d, IDOK);
  });
  ASSERT_EQ(auditioned.size(), 2u);
  const std::vector<std::string> blocks = BlockPaths();
  EXPECT_EQ(MadeFiles(), blocks);
  for (const std::string& p : auditioned) EXPECT_FALSE(std::filesystem::exists(p)) << p;
  for (const std::string& p : blocks) {
    EXPECT_NE(p, source);
    DWORD value = 1;
    EXPECT_TRUE(App().GetWaveFileMap().Lookup(p.c_str(), &value)) << p;
  }
  std::string name;
  ASSERT_TRUE(App().GetActiveSong()->GetUndoName(&name));
  EXPECT_EQ(name, "Halve");
  EXPECT_TRUE(std::filesystem::exists(source));
}

// An audition that plays to its end gives the button its text back by itself; with audio off it
// is there but disabled, and "only during record and playback" is off while the dialog is open
// and on again after.
TEST_F(JobAuditionTest, TheButtonFollowsThePlayerTheKindAndTheAudioMode) {
  CMainFrame* f = SongWithBursts(0.1);
  ASSERT_NE(f, nullptr);
  std::string ended;
  DialogScript<CPluginJobRunDlg>::Run(f, HalveJob(), [&](CPluginJobRunDlg& d) {
    ClickButton(d, IDC_JOB_AUDITION);
    EXPECT_TRUE(d.IsAuditioning());
    WaitFor([&] { return !d.IsAuditioning(); }, 10000);
    ended = Text(*d.GetDlgItem(IDC_JOB_AUDITION));
  });
  EXPECT_EQ(ended, "Audition") << "4 s of silence then the second block, 0.1 s each";

  App().ToggleAudioMode(2);
  ASSERT_EQ(App().GetAudioMode() & 3, 3);
  int modeInside = -1;
  DialogScript<CPluginJobRunDlg>::Run(f, HalveJob(), [&](CPluginJobRunDlg&) { modeInside = App().GetAudioMode(); });
  EXPECT_EQ(modeInside & 3, 1);
  EXPECT_EQ(App().GetAudioMode() & 3, 3);
  App().ToggleAudioMode(2);

  App().ToggleAudioMode(1);
  ASSERT_EQ(App().GetAudioMode() & 1, 0);
  bool enabled = true, visible = false;
  DialogScript<CPluginJobRunDlg>::Run(f, HalveJob(), [&](CPluginJobRunDlg& d) {
    visible = d.GetDlgItem(IDC_JOB_AUDITION)->IsWindowVisible();
    enabled = d.GetDlgItem(IDC_JOB_AUDITION)->IsWindowEnabled();
  });
  EXPECT_TRUE(visible);
  EXPECT_FALSE(enabled);
}

// The volume points of an auditioned region: 5 ms fades, halved below 10 ms; none for a region
// that ends before it begins or starts before the audition.
TEST(JobAuditionFadeTest, FadesInAndOutOverTheRegion) {
  using Points = std::vector<std::pair<int64_t, BYTE>>;
  const struct {
    int64_t s, e;
    Points points;
  } cases[] = {
      {0, 60000, {{0, 0}, {10000, 42}, {20000, 84}, {30000, 127}, {30000, 127}, {40000, 84}, {50000, 42}, {60000, 0}}},
      {100000, 300000,
       {{100000, 0}, {110000, 25}, {120000, 50}, {130000, 76}, {140000, 101}, {150000, 127},
        {250000, 127}, {260000, 101}, {270000, 76}, {280000, 50}, {290000, 25}, {300000, 0}}},
      {0, 100000,
       {{0, 0}, {10000, 25}, {20000, 50}, {30000, 76}, {40000, 101}, {50000, 127},
        {50000, 127}, {60000, 101}, {70000, 76}, {80000, 50}, {90000, 25}, {100000, 0}}},
      {200, 100, {}},
      {-10000, 100000, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(JobAuditionFade(c.s, c.e), c.points) << c.s << " to " << c.e;
}

}  // namespace
