// Profile values: defaults, accepted ranges and adjustments, the wave editor list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "main/shell/Profile.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/Dialog.h"

namespace {
using zep::shell::test::App;

// The values live under one registry key that outlasts a test, so what one test stores would be
// read by the next unless it is removed.
class ProfileTest : public ::testing::Test {
 protected:
  // Clearing first as well as afterwards covers values left behind by a run that ended before its
  // TearDown.
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    // The result of the delete is dropped, so a section that no test wrote is no failure.
    for (const char* s : {"Audio Setup", "SysEx", "RecPlay", "Sync", "Settings", "Wave Editor", "Remote"})
      RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\VELTRA\\MERLUNE\\") + s).c_str());
  }
};

// One row stores a number under section and key and names the ProfileSettings member where the
// loaded value must appear.
struct IntCase {
  const char* section;
  const char* key;
  int stored;
  int expected;
  // A pointer to member lets one loop check different fields, read as p.*c.field.
  int ProfileSettings::*field;
};

TEST_F(ProfileTest, NumbersOutsideTheirRangeTakeTheDefaultOrTheNearestAcceptedValue) {
  // The Disk Sample rows fit rounding down to a multiple of 4096 with 8192 as the floor: 10000 is
  // 2 * 4096 + 1808 and gives 8192, 40000 is 9 * 4096 + 3136 and gives 36864, and 4096 is raised
  // to 8192. Negative numbers take 32768 instead of the floor. For Disk Buffers, zero and negative
  // numbers both end at 2.
  const IntCase cases[] = {
      {"Audio Setup", "Sample Rate", 50000, 44100, &ProfileSettings::sampleRate},
      {"Audio Setup", "Sample Rate", 96000, 96000, &ProfileSettings::sampleRate},
      {"Audio Setup", "Disk Sample", 4096, 8192, &ProfileSettings::diskSample},
      {"Audio Setup", "Disk Sample", 10000, 8192, &ProfileSettings::diskSample},
      {"Audio Setup", "Disk Sample", 40000, 36864, &ProfileSettings::diskSample},
      {"Audio Setup", "Disk Sample", -1, 32768, &ProfileSettings::diskSample},
      {"Audio Setup", "Disk Sample", INT_MIN, 32768, &ProfileSettings::diskSample},
      {"Audio Setup", "Disk Buffers", 0, 2, &ProfileSettings::diskBuffers},
      {"Audio Setup", "Disk Buffers", -5, 2, &ProfileSettings::diskBuffers},
      {"RecPlay", "Rec Mode", -1, 0, &ProfileSettings::recMode},
      {"RecPlay", "Rec Mode", 1, 1, &ProfileSettings::recMode},
      {"RecPlay", "Rec Type", 4, 0, &ProfileSettings::recType},
      {"RecPlay", "Rec Type", 3, 3, &ProfileSettings::recType},
      {"Settings", "Follow PlayBack", 7, 1, &ProfileSettings::followPlayback},
      {"Thru", "Ch", -1, -1, &ProfileSettings::thruChannel},
  };
  for (const IntCase& c : cases) {
    App().WriteProfileInt(c.section, c.key, c.stored);
    // A new object for each row keeps a value loaded for an earlier row from passing as this
    // one's.
    ProfileSettings p;
    p.Load(App());
    EXPECT_EQ(p.*c.field, c.expected) << c.section << " " << c.key << " = " << c.stored;
    // A null string removes the entry, so later rows load without it. This is also what takes away
    // the Thru value, whose section Clear does not name.
    App().WriteProfileString(c.section, c.key, nullptr);
  }
}

// The audio values the audio pages start from, with nothing stored: audio on, 44.1 kHz, the
// latency correction on and no MIDI offset.
TEST_F(ProfileTest, WithNothingStoredTheAudioValuesTakeTheirDefaults) {
  ProfileSettings p;
  // -7 is none of the expected defaults, so a field that neither load sets would show up below.
  p.audioMode = p.sampleRate = p.adjustLatencyMode = p.midiToAudioDelay = -7;
  p.LoadStartup(App());
  p.Load(App());
  EXPECT_EQ(p.audioMode, 1);
  EXPECT_EQ(p.sampleRate, 44100);
  EXPECT_EQ(p.adjustLatencyMode, 1);
  EXPECT_EQ(p.midiToAudioDelay, 0);
  // A stored offset, negative as the pages allow, and a switched-off correction come back.
  p.midiToAudioDelay = -250000;
  // Zero differs from the default of 1, so reading it back proves that it was stored and not
  // filled in again.
  p.adjustLatencyMode = 0;
  p.Save(App());
  ProfileSettings back;
  back.Load(App());
  EXPECT_EQ(back.midiToAudioDelay, -250000);
  EXPECT_EQ(back.adjustLatencyMode, 0);
}

TEST_F(ProfileTest, StartUpValuesOfTheSystemExclusiveBuffers) {
  // Small and negative sizes part ways for Out Buffer: 100 is raised to 512, while -100 takes
  // 8192. For In Buffer both end at 8192.
  const IntCase cases[] = {
      {"SysEx", "In Buffer", 100, 8192, &ProfileSettings::sysExInBuffer},
      {"SysEx", "In Buffer", -1, 8192, &ProfileSettings::sysExInBuffer},
      {"SysEx", "Out Buffer", 100, 512, &ProfileSettings::sysExOutBuffer},
      {"SysEx", "Out Buffer", 600, 600, &ProfileSettings::sysExOutBuffer},
      {"SysEx", "Out Buffer", -100, 8192, &ProfileSettings::sysExOutBuffer},
      {"SysEx", "Interval", 5, 5, &ProfileSettings::sysExInterval},
  };
  for (const IntCase& c : cases) {
    App().WriteProfileInt(c.section, c.key, c.stored);
    ProfileSettings p;
    // These values are checked after LoadStartup alone, without the Load that the other tests use.
    p.LoadStartup(App());
    EXPECT_EQ(p.*c.field, c.expected) << c.key << " = " << c.stored;
    App().WriteProfileString(c.section, c.key, nullptr);
  }
}

TEST_F(ProfileTest, BytesKeepTheirLimits) {
  App().WriteProfileInt("Sync", "MTC Frame", 7);
  App().WriteProfileInt("Settings", "Display Resolution", 240);
  ProfileSettings p;
  p.Load(App());
  EXPECT_EQ(p.mtcFrame, 3);
  // 240 is not accepted and reads as 960, while 480 below stands. The function takes the
  // application and not p, so the second call sees the new number without another Load.
  EXPECT_EQ(ReadDisplayResolution(App()), 960);
  App().WriteProfileInt("Settings", "Display Resolution", 480);
  EXPECT_EQ(ReadDisplayResolution(App()), 480);
  // 0x102 is 258, which would end at 3 if the whole number were limited; the expected 2 is its low
  // byte.
  EXPECT_EQ(AdjustMtcFrame(0x102), 2);
}

TEST_F(ProfileTest, TheInstalledWaveEditorIsListedOnceAndSurplusEntriesGo) {
  App().WriteProfileString("Wave Editor", "0", "/opt/edit/OTHER.EXE");
  App().WriteProfileString("Wave Editor", "1", "/opt/NWD/nwd.exe");
  // 9 lies beyond the end of the list, so the selection has to be brought back into range on
  // loading.
  App().WriteProfileInt("Wave Editor", "Select WaveEditor", 9);
  ProfileSettings p;
  p.Load(App(), "/opt/nwd/NWD.EXE");
  EXPECT_EQ(p.waveEditors.size(), 2u);  // same path in other letter case: no second copy
  // The same object is loaded again. Three entries are the two stored ones plus this new path, so
  // the list is rebuilt and does not grow from the earlier load.
  p.Load(App(), "/usr/bin/nwd.exe");
  ASSERT_EQ(p.waveEditors.size(), 3u);
  // Index 2 is the last entry and also the editor just added.
  EXPECT_EQ(p.selectedWaveEditor, 2);
  // Entry 1 is still in the profile from the start of the test, so Save has to blank it as well as
  // write the shorter list.
  p.waveEditors.resize(1);
  p.Save(App());
  EXPECT_EQ(App().GetProfileString("Wave Editor", "0", "").str(), "/opt/edit/OTHER.EXE");
  EXPECT_EQ(App().GetProfileString("Wave Editor", "1", "").str(), "");
  EXPECT_EQ(App().GetProfileString("Wave Editor", "2", "").str(), "");
}

TEST_F(ProfileTest, SavedValuesComeBack) {
  ProfileSettings p;
  p.defaultFile = "/songs/default.amq";
  // 65536 is 16 * 4096, so the adjustment on loading leaves it alone and the round trip can be
  // compared exactly.
  p.diskSample = 65536;
  p.recMode = 1;
  p.recordFolder = "/tmp/rec";
  p.hiNote = 40;
  p.Save(App());
  ProfileSettings back;
  back.Load(App());
  EXPECT_EQ(back.defaultFile, p.defaultFile);
  EXPECT_EQ(back.diskSample, 65536);
  EXPECT_EQ(back.recMode, 1);
  EXPECT_EQ(back.recordFolder, "/tmp/rec");
  EXPECT_EQ(back.hiNote, 40);
}

TEST_F(ProfileTest, TheRecordFolderLosesTrailingSeparators) {
  App().WriteProfileString("RecPlay", "Rec Folder", "/data/rec//");
  ProfileSettings p;
  p.Load(App());
  EXPECT_EQ(p.recordFolder, "/data/rec");
}

TEST_F(ProfileTest, ARecordFolderThatIsNoFolderIsReportedAndAnotherMayBeChosen) {
  // The process id keeps runs that go on at the same time out of each other's folders.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zep_rec_" + std::to_string(getpid()));
  // This makes the parent too, which serves as the folder that exists; "gone" is never made.
  std::filesystem::create_directories(dir / "chosen");
  const std::string exists = dir.string(), chosen = (dir / "chosen").string(), missing = (dir / "gone").string();
  struct Case {
    std::string folder;
    const char* answer;  // the folder browser's answer; null: no browser expected
    std::string kept;
  } cases[] = {
      {exists, nullptr, exists},               // a folder: kept without a word
      {missing, chosen.c_str(), chosen},       // reported, and the chosen one replaces it
      {missing, "", missing},                  // reported, the choice cancelled: kept as it is
  };
  // The hook collects the message texts in Shown, where the loop counts and reads them.
  AfxSetMessageBoxHook(&zep::shell::test::MessageBoxes::Hook);
  for (const Case& c : cases) {
    // Emptied for each row, so the count below belongs to this call alone.
    zep::shell::test::MessageBoxes::Shown().clear();
    if (c.answer) CFileDialog::SetAutoAnswer(c.answer);
    EXPECT_EQ(App().CheckRecordFolder(c.folder), c.kept) << c.folder;
    // This must be an ASSERT, because the next check reads element 0.
    ASSERT_EQ(zep::shell::test::MessageBoxes::Shown().size(), c.answer ? 1u : 0u) << c.folder;
    if (c.answer) {
      EXPECT_EQ(zep::shell::test::MessageBoxes::Shown()[0], "Record Folder " + missing + " was not found.");
    }
  }
  // The default is made when missing.
  const char* before = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer that getenv returned; afterwards the pointer
  // serves only to tell unset from set.
  const std::string saved = before ? before : "";
  // Points the default record folder into the temporary directory, so the test creates nothing in
  // the user's own data folder.
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  EXPECT_EQ(App().DefaultRecordFolder(), (dir / "data" / "VELTRA" / "Merlune" / "Record").string());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "VELTRA" / "Merlune" / "Record"));
  // A variable that was unset is removed again, as an empty one would not be the same state.
  if (before) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  std::filesystem::remove_all(dir);
}

TEST_F(ProfileTest, DeleteUnusedFilesIsKept) {
  App().WriteProfileInt("Settings", "Delete Unused Files", 1);
  ProfileSettings p;
  p.Load(App());
  EXPECT_EQ(p.deleteUnusedFiles, 1);
  p.deleteUnusedFiles = 0;
  p.Save(App());
  // The fallback of 7 would come back if the entry were missing, so 0 shows that Save wrote it.
  EXPECT_EQ(App().GetProfileInt("Settings", "Delete Unused Files", 7), 0);
}

}  // namespace
