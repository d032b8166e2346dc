// What the application object answers its songs: the transport values of its profile (ports by
// the application's numbers, turned into a song's own when the song copies them), the remote
// set-up of the mode in use, the file manager's progress in the status bar and the map of the
// wave files written while the program ran.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "main/files/FileManager.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/PortMap.h"
#include "main/song/TransportSettings.h"
#include "platform/com/Com.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;
using zep::shell::test::UpdateProbe;

// Puts two outputs and one input into the application's port maps before each test, so that
// profile names can be resolved to known port numbers.
class AppSongAnswersTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The song ports get numbers apart from the application's: a placeholder port comes first.
    m_outA = Add(true, "Out A", 7);
    m_outB = Add(true, "Out B", 8);
    m_inA = Add(false, "In A", 3);
  }
  // The application object outlives the test, so the ports and wave file names entered here are
  // taken out again, or the next test would find them too.
  void TearDown() override {
    ShellTest::TearDown();
    App().GetMidiPortMap(true)->DeleteAll();
    App().GetMidiPortMap(false)->DeleteAll();
    App().GetWaveFileMap().RemoveAll();
  }
  // Returns the number the map gave the port. That number is separate from the device index passed
  // in, and the tests below rely on telling the two apart.
  static WORD Add(bool output, const char* name, DWORD device) {
    MidiPortData d;
    InitMidiPortData(d);
    d.name = name;
    d.device = device;
    d.present = d.open = 1;
    return App().GetMidiPortMap(output)->AddPort(new CMidiPort(d));
  }
  // Reads an int at a byte offset of an untyped block; memcpy avoids any assumption about the
  // block's alignment.
  static int Int(const void* block, int offset) {
    int v;
    std::memcpy(&v, static_cast<const BYTE*>(block) + offset, sizeof v);
    return v;
  }
  WORD m_outA = 0, m_outB = 0, m_inA = 0;
};

TEST_F(AppSongAnswersTest, TheProfilesTransportValuesNameTheApplicationsPorts) {
  ProfileSettings& p = App().Profile();
  p.metronomeDriver = "Out B";
  p.metronomeChannel = 4;
  p.hiNote = 40;
  p.syncMode = 2;
  p.syncInDriver = "In A";
  p.syncOutDriver = "Gone";
  p.masterMode = 1;
  p.mtcFrame = 2;
  p.filterThru = FILTER_SYSEX;
  p.sysExOutBuffer = 1024;
  p.precount = 2;
  p.playDuringPrecount = 4;
  p.diskSample = 8192;
  App().WriteProfileInt("Settings", "Display Resolution", 480);

  AppTransportProfile t;
  ASSERT_TRUE(GetSongApp()->GetTransportProfile(&t));
  EXPECT_EQ(t.click.port, m_outB);
  EXPECT_EQ(t.click.channel, 4);
  EXPECT_EQ(t.click.hiNote, 40);
  EXPECT_EQ(t.sync.words[0], 2);
  // The input is reported by the device index 3 given in SetUp, whereas the click port above is a
  // port number from the map.
  EXPECT_EQ(t.sync.words[1], 3);  // the input's device index
  EXPECT_EQ(t.sync.words[2], 1);
  // No port is called "Gone", and an unresolved name gives -1.
  EXPECT_EQ(t.sync.words[3], -1);
  // The frame value sits in the top three bits: 2 shifted left by 29 is 0x40000000. The cast makes
  // the shift unsigned, so no sign bits are drawn in.
  EXPECT_EQ(static_cast<DWORD>(t.sync.words[4]) >> 29, 2u);
  EXPECT_EQ(t.filters.thru, FILTER_SYSEX);
  EXPECT_EQ(t.sysEx.outBuffer, 1024);
  EXPECT_EQ(t.recordPlayback.leadInMeasures, 2);
  EXPECT_EQ(t.recordPlayback.leadInPlayback, 4);
  EXPECT_EQ(t.audioBuffers.chunk, 8192);
  EXPECT_EQ(t.displayResolution, 480);

  // The same structure is filled again, so -1 also shows that the earlier port number is
  // overwritten and not left standing.
  p.metronomeDriver = "Unplugged";
  ASSERT_TRUE(GetSongApp()->GetTransportProfile(&t));
  EXPECT_EQ(t.click.port, -1);
}

TEST_F(AppSongAnswersTest, TheThruOffChannelIsNoneOutsideTheSixteenChannels) {
  // 0 to 15 pass unchanged and anything else becomes 16. The cases sit on both edges of the range,
  // with INT_MIN as the extreme negative value.
  const struct {
    int profile;
    DWORD expected;
  } cases[] = {{-1, 16}, {0, 0}, {15, 15}, {16, 16}, {200, 16}, {INT_MIN, 16}};
  for (const auto& c : cases) {
    App().Profile().thruChannel = c.profile;
    AppTransportProfile t;
    ASSERT_TRUE(GetSongApp()->GetTransportProfile(&t));
    EXPECT_EQ(t.thruOffChannel, c.expected) << c.profile;
  }
}

TEST_F(AppSongAnswersTest, ASongCopiesTheProfileWithItsOwnPortsAndKeepsItsClickSwitch) {
  App().Profile().metronomeDriver = "Out B";
  App().WriteProfileInt("Settings", "Display Resolution", 480);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CBrevanoDoc& song = f->GetSongDocument()->Song();
  // Switched on before the profile is loaded, so that the check below proves the load leaves the
  // switch alone while it replaces the port.
  song.MutableSettings().click.on = 1;
  song.LoadTransportSettings();
  // The song numbers its ports itself, so the expected value is the application's port mapped to
  // the song's; 0 would mean that there is no such port.
  const WORD songPort = song.MapAppOutputPort(m_outB);
  ASSERT_NE(songPort, 0);
  EXPECT_EQ(song.Settings().click.port, songPort);
  EXPECT_EQ(song.Settings().click.on, 1);
  EXPECT_EQ(song.Settings().displayResolution, 480);
}

TEST_F(AppSongAnswersTest, TheRemoteSetupInUseListensOnAnInputPort) {
  App().WriteProfileInt("Remote", "Remote Mode", 1);
  App().WriteProfileInt("Remote", "Enable", 1);
  App().WriteProfileString("Remote", "Driver", "In A");
  App().WriteProfileInt("Remote", "Ch", 5);
  // The set-up is read from the profile by this call, so the values have to be written before it.
  App().LoadRemoteSetups();

  DWORD kind = 0, length = 0;
  const void* data = nullptr;
  ASSERT_TRUE(GetSongApp()->GetRemoteSetup(&kind, &length, &data));
  EXPECT_EQ(kind, 1u);
  ASSERT_EQ(length, 268u);
  EXPECT_EQ(Int(data, 0), 1);
  // The block holds the port's number at offset 4, resolved from the driver name, and the channel
  // at offset 8.
  EXPECT_EQ(Int(data, 4), m_inA);
  EXPECT_EQ(Int(data, 8), 5);

  // The song hears it on its own input port of that name.
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CBrevanoDoc& song = f->GetSongDocument()->Song();
  // The song hands out a block of its own with its own port number in it, and the caller has to
  // free it. The application's block above is only looked at and not freed.
  void* copy = nullptr;
  ASSERT_TRUE(song.GetRemoteSetup(&kind, &length, &copy));
  ASSERT_NE(copy, nullptr);
  const WORD songPort = song.MapAppInputPort(m_inA);
  EXPECT_NE(songPort, 0);
  EXPECT_EQ(Int(copy, 4), songPort);
  CoTaskMemFree(copy);
}

TEST_F(AppSongAnswersTest, WaveDataCopiesShowInTheActiveSongsStatusBar) {
  ASSERT_EQ(GetFileProgress(), static_cast<const IFileProgress*>(&App().FileProgress()));
  // Before any song frame nothing is shown and nothing fails.
  GetFileProgress()->Begin(IDS_LOADING_WAVE_DATA, 10);
  GetFileProgress()->Step(5);
  GetFileProgress()->End();

  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  IFileProgress* progress = GetFileProgress();
  // The low 32 bits of this value are all zero, so plain truncation to int would give a range of
  // 0. The checks below show that the range is scaled instead: it stays positive, and half of it
  // still fills 50 of 100 pixels.
  progress->Begin(IDS_LOADING_WAVE_DATA, 1ULL << 40);  // beyond the bar's int scale
  EXPECT_STREQ(f->StatusBar().GetPaneText(0), "Loading wave data...");
  const CStatusProgress* bar = App().FileProgress().Current();
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->High(), 0);
  EXPECT_EQ(bar->DoneWidth(static_cast<int>(bar->High() / 2), 100), 50);
  // Twice the announced total: overshooting must do no harm, and End must still clear the bar and
  // its text.
  progress->Step(1ULL << 41);  // past the range
  progress->End();
  EXPECT_EQ(App().FileProgress().Current(), nullptr);
  EXPECT_STREQ(f->StatusBar().GetPaneText(0), "");
  progress->Step(1);  // after the end: nothing
}

TEST_F(AppSongAnswersTest, UnusedAudioIsOfferedOnceASongEnteredAWaveFile) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  // Asks the command's update handler through a fresh probe each time, so no answer carries over
  // from the call before.
  auto update = [&] {
    UpdateProbe p;
    p.m_nID = 32776;
    p.DoUpdate(f, FALSE);
    return p.enabled;
  };
  EXPECT_EQ(update(), 0);
  GetSongApp()->EnterWaveFileName(Path("take1.wav").c_str(), 0);
  EXPECT_EQ(update(), 1);
  // Removing the one name disables the command again, so it follows the map's present content and
  // not the fact that a file was once entered.
  App().GetWaveFileMap().RemoveKey(Path("take1.wav").c_str());
  EXPECT_EQ(update(), 0);
}

}  // namespace
