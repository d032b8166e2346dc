/*
 * Saves songs to files and loads them back, then checks the tracks, transport values, ports, waves
 * and messages that result. The fixture gives each test a fresh document, a small wave file, a
 * folder for extracted waves and a window that records posted messages, while one application
 * object with a port map serves the whole suite. Most tests build a song, save it, load it into a
 * second document and compare the two by their stored bytes. Others open the file with the reader
 * class, the storage calls or outside tools, or feed the loader cut and altered files. The message
 * sink, record folder and application pointer are set globally, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include <sys/resource.h>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/tests/PeakMemory.h"
#include "main/files/tests/SongBuilder.h"
#include "main/files/tests/WaveTestUtil.h"
#include "main/song/PortMap.h"
#include "main/song/SongApp.h"
#include "main/song/TaskMemory.h"
#include "testing/ToolCheck.h"

using namespace songtest;
using wavetest::Bytes;

namespace {

// Messages the file code sent to the sink, oldest first. It is global because the sink is a plain
// function, so SetUp clears it to keep one test's messages out of the next.
std::vector<std::string> g_messages;
void collect(const char* text) { g_messages.push_back(text); }


// A main window that takes every message, so that the track window's stream is written. It
// frees the notification records it is handed, as the main frame does.
struct Window : ISongWindow {
  // Only the message and wParam are kept, because the payload is freed before returning and a
  // stored lParam could then point at released memory.
  BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    posted.push_back({message, wParam});
    FreeSongWindowPayload(message, wParam, lParam);
    return TRUE;
  }
  // Sent messages are not recorded, so `posted` holds posted ones alone and its last entry can be
  // checked without sent ones in between.
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    FreeSongWindowPayload(message, wParam, lParam);
    return 0;
  }
  std::vector<std::pair<UINT, WPARAM>> posted;
};

// The event's bytes are a raw copy of the structure, so they hold a pointer to the path and not
// its text. The string passed in must stay alive and unmoved until Build has stored the event.
Ev Audio(int time, const std::u16string& path, int64_t end) {
  AudioBlockData ab;
  ab.path = const_cast<WCHAR*>(path.c_str());
  ab.regionStart = 0;
  ab.regionEnd = end;
  Bytes raw(sizeof ab);
  std::memcpy(raw.data(), &ab, sizeof ab);
  return Data(time, EVK_AUDIO, raw);
}

// The tracks in their stored form. Two songs with equal bytes here have the same stored tracks,
// which spares the tests a comparison field by field.
std::vector<BYTE> StoredTracks(const CBrevanoDoc& doc) {
  return StoreToBytes([&](CArchive& ar) { doc.StoreTracks(ar); });
}

// The application's port map: the song's port 1 is a connected device.
struct App : ISongApp {
  App() {
    MidiPortData d;
    d.name = "Synth";
    d.present = d.open = 1;
    map.AddPort(new CMidiPort(d));
  }
  // Only the output side has ports; a request for the input map gets null.
  CMidiPortMap* GetMidiPortMap(bool output) override { return output ? &map : nullptr; }
  CAudioPortMap* GetAudioPortMap(int) override { return nullptr; }
  const DWORD* FindSoftSynthChannels(DWORD) override { return nullptr; }
  IPlugScan* GetPlugScan() override { return nullptr; }
  CMidiPortMap map;
};

// Holds one document with its window, folder and wave for each test. The application is installed
// once before the first test, when no fixture document exists yet, and withdrawn after the last
// one is destroyed.
struct SongFiles : ::testing::Test {
  static void SetUpTestSuite() { SetSongApp(&app); }
  static void TearDownTestSuite() { SetSongApp(nullptr); }
  static App app;
  void SetUp() override {
    g_messages.clear();
    SetFileMessageSink(collect);
    dir = wavetest::tempDir();
    // Waves embedded in a song are copied out into this subfolder when the song is loaded, which
    // lets a test list them separately.
    SetAudioRecordFolder(dir + "/waves");
    wave = wavetest::writeFile("take.wav", wavetest::wave(wavetest::Fmt{}, Bytes(4000, 7)));
    // Widens the path one byte at a time, which is correct only while the temporary path is plain
    // ASCII.
    wave16 = std::u16string(wave.begin(), wave.end());
    doc.SetMainWindow(&window);
  }
  void TearDown() override {
    SetFileMessageSink(nullptr);
    SetAudioRecordFolder("");
  }
  // A song with every event kind, normal and link blocks, an audio track and two ports.
  void BuildRichSong() {
    TrackSpec audio = Track(0, {Block(0, 960, {Audio(0, wave16, 2000000)})}, TRACK_AUDIO);
    BlockSpec link = Block(7680, 11520, {});
    link.data.type = BLOCK_LINK;
    // Build expects indexes cast to pointers here and turns them into real positions once all
    // tracks exist. Index 1 is the MIDI track itself, as the conductor is track 0, so this block
    // at 7680 repeats the track's own first block, which has the same length of 3840 ticks.
    link.data.linkTrack = reinterpret_cast<POSITION>(uintptr_t(1));
    link.data.linkBlock = nullptr;  // block 0
    TrackSpec midi = Track(2, {Block(0, 3840, {Note(0, 2, 60, 100, 480, 30), Plain(1, EVK_NOTEOFF, 2, 61, 5),
                                               Plain(2, EVK_POLYAT, 2, 60, 9), Plain(3, EVK_CONTROL, 2, 7, 99),
                                               Plain(4, EVK_PROGRAM, 2, 5), Plain(5, EVK_CHANAT, 2, 44),
                                               Plain(6, EVK_PITCHBEND, 2, 0, 64), Plain(7, EVK_NRPN, 2, 1, 2, 3, 4),
                                               Plain(8, EVK_RPN, 2, 5, 6, 7, 8), Plain(9, EVK_VOICE, 2, 1, 2, 3),
                                               Data(10, EVK_SYSEX, {0x41, 0x10, 0xF7}), Data(11, EVK_SYSEXCONT, {0x01}),
                                               Data(12, EVK_MCI, {'p', 'l', 'a', 'y'}),
                                               Data(13, EVK_SEQDATA, {0, 60, 100, 64, 0x10, 0, 0, 0, 0xF0, 0xF7}),
                                               Meta(14, {0x01, 'h', 'i'})}),
                               link});
    midi.data.name = "Lead";
    midi.data.port = 1;
    // The extra tempo event at 960 holds 0x07A100, or 499968 microseconds, against 500000 in the
    // conductor's own event at 0, so the two can be told apart in the stored bytes.
    ASSERT_TRUE(Build(doc, {Conductor({Meta(960, {0x51, 0x07, 0xA1, 0x00})}), midi, audio}));
    CMidiPortMap* map = doc.GetOutputPortMap();
    ASSERT_NE(map, nullptr);
    MidiPortData usable;
    usable.name = "Synth";
    usable.present = usable.open = 1;
    MidiPortData gone;
    gone.name = "Unplugged";
    // Starts from an empty map so that the order of adding fixes the keys: the connected port gets
    // key 1, which the MIDI track uses, and the absent one gets key 2.
    map->DeleteAll();
    map->AddPort(new CMidiPort(usable));
    map->AddPort(new CMidiPort(gone));
    // The song's transport values as the document keeps them, some through its own setters.
    SeqRecord seq = doc.GetSeqRecord();
    seq.songPosition = 1920;
    seq.transpose = -3;
    seq.punchIn = 100;
    seq.punchOut = 200;
    seq.smpteSubFrame = 17;
    doc.SetSeqRecord(seq);
    // These two setters reach the same transport record: the range shows up as loop, loopStart and
    // loopEnd, the mode as tempoMode 1 and tempoFactor 1.5. They run after SetSeqRecord, whose
    // argument was copied before and still has the old values for them.
    doc.SetLocatorRange({TRUE, 3840, 7680});
    doc.SetTempoMode(1, 1.5f, kDefaultTempo);
    state.trackView = {1, 2, 3, 4, 5};
  }
  std::string dir, wave;
  std::u16string wave16;
  // Declared before the document, which is given a pointer to it in SetUp, so that it is destroyed
  // after the document.
  Window window;
  CBrevanoDoc doc;
  SongFileState state;
};

App SongFiles::app;

}  // namespace

// The bytes of the tracks are taken before the save, so the comparison also shows that saving did
// not disturb them. A second save made from the loaded song then has to load to the same bytes,
// which would reveal a value that changes a little with each round.
TEST_F(SongFiles, SaveAndLoadGiveTheSameStoredSong) {
  BuildRichSong();
  const std::vector<BYTE> before = StoredTracks(doc);
  const std::string path = dir + "/rich.amq";
  ASSERT_TRUE(SaveAsType(doc, path.c_str(), FILETYPE_SONG, state));
  EXPECT_EQ(doc.GetLoadedFileType(), FILETYPE_SONG);
  // The stored map was trimmed; the song keeps both of its ports.
  EXPECT_EQ(doc.GetOutputPortMap()->GetCount(), 2);

  CBrevanoDoc back;
  SongFileState loaded;
  ASSERT_TRUE(LoadSongFile(back, path.c_str(), &loaded));
  EXPECT_EQ(back.GetLoadedFileType(), FILETYPE_SONG);
  EXPECT_EQ(StoredTracks(back), before);
  // Two ports went into the save and one comes back: the trimming applies to what is written, not
  // to the map of the song that was saved.
  EXPECT_EQ(back.GetOutputPortMap()->GetCount(), 1);
  EXPECT_TRUE(loaded.hasTrackView);
  EXPECT_EQ(loaded.trackView, state.trackView);
  EXPECT_EQ(std::memcmp(loaded.placement, state.placement, kWindowPlacementSize), 0);
  const SeqRecord s = back.GetSeqRecord();
  EXPECT_EQ(s.songPosition, 1920);
  EXPECT_EQ(s.transpose, -3);
  EXPECT_EQ(s.punchIn, 100);
  EXPECT_EQ(s.punchOut, 200);
  EXPECT_EQ(s.smpteSubFrame, 17u);
  EXPECT_EQ(s.loop, 1u);
  EXPECT_EQ(s.loopStart, 3840);
  EXPECT_EQ(s.loopEnd, 7680);
  EXPECT_EQ(s.tempoMode, 1u);
  EXPECT_EQ(s.tempoFactor, 1.5f);

  // Saving the loaded song again writes the same streams.
  const std::string again = dir + "/again.amq";
  loaded.trackView = state.trackView;
  back.SetMainWindow(&window);
  ASSERT_TRUE(SaveSongFile(back, again.c_str(), FILETYPE_SONG, loaded));
  CBrevanoDoc third;
  SongFileState thirdState;
  ASSERT_TRUE(LoadSongFile(third, again.c_str(), &thirdState));
  EXPECT_EQ(StoredTracks(third), before);
}

// Without a track window to write it, the track view's stream goes back into the saved file
// byte for byte: with no main window, and with a window that has no track view.
TEST_F(SongFiles, ASongSavedWithoutATrackWindowKeepsItsTrackViewStream) {
  BuildRichSong();
  // An arbitrary run of 28 bytes, longer than the five of the rich song, which must come back as
  // it is.
  state.trackView = {1, 0, 0, 0, 2, 0, 0, 0, 6, 0, 0, 0, 3, 0, 0, 0, 80, 0, 0, 0, 40, 0, 0, 0, 120, 0, 0, 0};
  state.hasTrackView = true;
  const std::string first = dir + "/first.amq";
  ASSERT_TRUE(SaveAsType(doc, first.c_str(), FILETYPE_SONG, state));
  const struct {
    const char* name;
    ISongWindow* window;
  } cases[] = {{"no main window", nullptr}, {"a window without a track view", &window}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBrevanoDoc back;
    SongFileState loaded;
    ASSERT_TRUE(LoadSongFile(back, first.c_str(), &loaded));
    // The window is set only after loading, so the stream has to travel from the loaded state into
    // the second file.
    back.SetMainWindow(c.window);
    const std::string again = dir + "/again.amq";
    ASSERT_TRUE(SaveSongFile(back, again.c_str(), FILETYPE_SONG, loaded));
    CBrevanoDoc third;
    SongFileState thirdState;
    ASSERT_TRUE(LoadSongFile(third, again.c_str(), &thirdState));
    EXPECT_TRUE(thirdState.hasTrackView);
    EXPECT_EQ(thirdState.trackView, state.trackView);
  }
}

// The original wave still exists at its old path, yet the song has to name the extracted copy,
// whose content must equal the original.
TEST_F(SongFiles, EmbeddedWavesAreRestoredAndTheSongPointsAtThem) {
  BuildRichSong();
  const std::string path = dir + "/waves.amq";
  ASSERT_TRUE(SaveAsType(doc, path.c_str(), FILETYPE_SONG_WAVES, state));
  CBrevanoDoc back;
  SongFileState loaded;
  ASSERT_TRUE(LoadSongFile(back, path.c_str(), &loaded));
  EXPECT_EQ(back.GetLoadedFileType(), FILETYPE_SONG_WAVES);
  std::set<std::string> paths;
  back.CollectWaveFiles(&paths);
  ASSERT_EQ(paths.size(), 1u);
  const std::string extracted = *paths.begin();
  EXPECT_NE(extracted, wave);
  // After a full load the map leads from the extracted file to the original path. The count is
  // checked first because reading a missing key with brackets would insert an empty entry.
  EXPECT_EQ(wavetest::readFile(extracted), wavetest::readFile(wave));
  // The relocation map now names the extracted file, for deletion when the program ends.
  EXPECT_EQ(loaded.relocation.count(extracted), 1u);
  EXPECT_EQ(loaded.relocation[extracted], wave);
}

// Each embedded wave is copied out under the status bar's "Loading wave data..." and its bar,
// and after each the splash text gains a dot; a reader holds the file alone while it is open.
TEST_F(SongFiles, EmbeddedWavesShowTheirProgressOneAfterAnother) {
  // Records the calls as text. End writes the amount of the last Step, so an end line with the
  // full size shows that the bar reached its range. The amount is not reset between waves, but
  // neighbouring waves differ in size, so a wave without steps would show the wrong number.
  struct Progress : IFileProgress {
    void Begin(UINT textId, ULONGLONG range) override { log.push_back("begin " + std::to_string(textId) + " " + std::to_string(range)); }
    void Step(ULONGLONG done) override { last = done; }
    void End() override { log.push_back("end " + std::to_string(last)); }
    std::vector<std::string> log;
    ULONGLONG last = 0;
  } progress;
  // Three waves, the second longer than one copy piece.
  std::vector<TrackSpec> tracks{Conductor()};
  std::vector<std::u16string> paths;
  std::vector<size_t> sizes;
  for (int i = 0; i < 3; ++i) {
    const Bytes file = wavetest::wave(wavetest::Fmt{}, Bytes(i == 1 ? 40000 : 3000, BYTE(i)));
    const std::string path = wavetest::writeFile("take" + std::to_string(i) + ".wav", file);
    sizes.push_back(file.size());
    paths.emplace_back(path.begin(), path.end());
  }
  // The events point into these strings, so this loop runs only after the vector is complete.
  // Growing it while events already pointed inside could move the characters of a short path.
  for (const auto& p : paths) tracks.push_back(Track(0, {Block(0, 960, {Audio(0, p, 2000000)})}, TRACK_AUDIO));
  ASSERT_TRUE(Build(doc, tracks));
  const std::string path = dir + "/three.amq";
  ASSERT_TRUE(SaveAsType(doc, path.c_str(), FILETYPE_SONG_WAVES, state));

  CSongFileReader reader;
  ASSERT_EQ(reader.Open(path.c_str()), S_OK);
  EXPECT_EQ(reader.SongCount(), 1u);
  EXPECT_EQ(reader.WaveCount(), 3u);
  CSongFileReader second;
  // The first reader still has the file open, so the second is turned away with a sharing error.
  // The failed open leaves the object usable for the next attempt, on a name that does not exist.
  EXPECT_EQ(second.Open(path.c_str()), STG_E_SHAREVIOLATION);
  EXPECT_EQ(second.Open((dir + "/none.amq").c_str()), STG_E_FILENOTFOUND);
  SetFileProgress(&progress);
  std::vector<std::string> splash;
  std::map<std::string, std::string> relocation;
  EXPECT_EQ(reader.LoadEmbeddedWaves(&relocation, [&](DWORD wave) { splash.push_back(LoadingWaveText(wave)); }), S_OK);
  // The progress object is local to this test, so the global pointer is cleared as soon as the
  // copying is over.
  SetFileProgress(nullptr);
  EXPECT_EQ(splash, (std::vector<std::string>{"Loading wave data", "Loading wave data.", "Loading wave data.."}));
  std::vector<std::string> expected;
  // A wave of 3000 data bytes makes a file of 3044, which gives "begin 3045 3044" and "end 3044".
  // Since the log must match in order, each wave has to end before the next one begins.
  for (size_t size : sizes) {
    expected.push_back("begin 3045 " + std::to_string(size));
    expected.push_back("end " + std::to_string(size));
  }
  EXPECT_EQ(progress.log, expected);
  EXPECT_EQ(relocation.size(), 3u);
  CBrevanoDoc back;
  SongFileState loaded;
  // With the reader used step by step, the map from stored to written paths has to be handed to
  // LoadSong here, or the song could not be pointed at the extracted files.
  loaded.relocation = relocation;
  ASSERT_EQ(reader.LoadSong(0, back, &loaded), S_OK);
  EXPECT_EQ(reader.LoadSong(1, back, &loaded), E_UNEXPECTED);  // the file has one song
  std::set<std::string> used;
  back.CollectWaveFiles(&used);
  for (const auto& [stored, written] : relocation) EXPECT_EQ(used.count(written), 1u) << stored;
}

// A wave whose copy into the folder cannot be finished leaves nothing of itself there: the
// folder's files are deleted at shut-down only when the song names them.
TEST_F(SongFiles, AWaveCutShortIsNotLeftInTheFolder) {
  BuildRichSong();
  const std::string path = dir + "/short.amq";
  ASSERT_TRUE(SaveAsType(doc, path.c_str(), FILETYPE_SONG_WAVES, state));
  // The error code keeps the iterator from throwing when the folder does not exist yet; the result
  // is then an empty set.
  const auto folderFiles = [&] {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/waves", ec)) names.insert(e.path().string());
    return names;
  };
  const std::set<std::string> there = folderFiles();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Writing past the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
  // lets the write fail with an error, which is the case to be tested.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards. The song itself was saved before this, as it would not fit either.
  rlimit small = before;
  small.rlim_cur = 1024;  // the wave is 4,044 bytes
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  CBrevanoDoc back;
  SongFileState loaded;
  // The result is kept and judged only after the limit and the signal handler are restored, so
  // that nothing the test framework writes is cut short too.
  const BOOL ok = LoadSongFile(back, path.c_str(), &loaded);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(loaded.relocation.empty());
  std::set<std::string> paths;
  back.CollectWaveFiles(&paths);
  // The load still succeeds, but the song goes on naming the original wave because no complete
  // copy replaced it.
  EXPECT_EQ(paths, std::set<std::string>{wave});
  EXPECT_EQ(folderFiles(), there);
}

// Asking for embedded waves is not enough to make the file that type: without a wave to embed,
// both the probe and the loader report a plain song file.
TEST_F(SongFiles, SongWithoutWavesSavedWithWavesReopensAsPlainSongFile) {
  ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {Block(0, 960, {Note(0, 0, 60, 100, 10)})})}));
  const std::string path = dir + "/nowaves.amq";
  ASSERT_TRUE(SaveAsType(doc, path.c_str(), FILETYPE_SONG_WAVES, state));
  CFileManager fm;
  FileProbeRecord rec;
  ASSERT_TRUE(fm.Probe(path.c_str(), &rec));
  EXPECT_EQ(rec.Word(1), DWORD(FILETYPE_SONG));
  EXPECT_EQ(rec.Word(4), 0u);
  EXPECT_EQ(rec.Word(5), 1u);
  EXPECT_EQ(rec.Word(6), 0u);
  CBrevanoDoc back;
  SongFileState loaded;
  ASSERT_TRUE(LoadSongFile(back, path.c_str(), &loaded));
  EXPECT_EQ(back.GetLoadedFileType(), FILETYPE_SONG);
}

// Other readers list the file's storages and streams with the sizes written.
TEST_F(SongFiles, LayoutAsOtherReadersSeeIt) {
  BuildRichSong();
  const std::string path = dir + "/layout.amq";
  ASSERT_TRUE(SaveAsType(doc, path.c_str(), FILETYPE_SONG_WAVES, state));
  const size_t waveSize = wavetest::readFile(wave).size();
  // Maps each path inside the file to its size in bytes, or to "dir" for a storage. The path
  // stream is one byte longer than the path, and the track view's 5 bytes are those set in
  // BuildRichSong.
  const std::map<std::string, std::string> want = {
      {"Root", "12"}, {"Wave-0", "dir"}, {"Wave-0/Path", std::to_string(1 + wave.size())},
      {"Wave-0/Data", std::to_string(waveSize)}, {"0", "dir"}, {"0/Seq", "52"},
      {"0/TrackViewParameters", "5"}, {"0/MasterPlugin", "2"}, {"0/FilterPlugin-0", "2"},
      {"0/FilterPlugin-1", "2"}, {"0/FilterPlugin-2", "2"}};

  std::map<std::string, std::string> seen;
  // Prints one "path size" pair per line, which the loop below reads back word by word. If Python
  // or the module is missing, no pairs arrive and the size checks fail.
  std::istringstream ole(RunCommand(
      "/usr/bin/python3 -c \"import olefile,sys\no=olefile.OleFileIO(sys.argv[1])\n"
      "for e in o.listdir(streams=True, storages=True):\n"
      "  print('/'.join(e), o.get_size('/'.join(e)) if o.get_type('/'.join(e))==olefile.STGTY_STREAM else 'dir')\" '" +
      path + "'"));
  std::string name, size;
  while (ole >> name >> size) seen[name] = size;
  for (const auto& kv : want) EXPECT_EQ(seen[kv.first], kv.second) << kv.first;
  // These two streams are checked for presence only and are the 2 added below. With the 11 listed
  // entries the file must have exactly 13, so an unexpected stream fails the test as well.
  EXPECT_TRUE(seen.count("0/Port") && seen.count("0/Song"));
  EXPECT_EQ(seen.size(), want.size() + 2);

  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("gsf"), "gsf (package libgsf-bin)");
  const std::string listing = RunCommand("gsf list '" + path + "'");
  for (const char* n : {"Root", "Wave-0", "Path", "Data", "Port", "Song", "Seq", "MasterPlugin", "TrackViewParameters"})
    EXPECT_NE(listing.find(n), std::string::npos) << n;
  EXPECT_EQ(RunCommand("gsf cat '" + path + "' Wave-0/Data").size(), waveSize);
}

TEST_F(SongFiles, UnreadableWaveFailsTheSaveAndKeepsThePreviousFile) {
  BuildRichSong();
  const std::string path = dir + "/kept.amq";
  ASSERT_TRUE(SaveAsType(doc, path.c_str(), FILETYPE_SONG, state));
  const Bytes previous = wavetest::readFile(path);
  std::remove(wave.c_str());
  // A successful save clears this flag, so finding it still set afterwards shows that the failed
  // one did not count as saved.
  doc.SetModifiedFlag(TRUE);
  EXPECT_FALSE(SaveAsType(doc, path.c_str(), FILETYPE_SONG_WAVES, state));
  EXPECT_EQ(wavetest::readFile(path), previous);
  ASSERT_FALSE(g_messages.empty());
  EXPECT_NE(g_messages.back().find(wave), std::string::npos);
  EXPECT_EQ(doc.GetLoadedFileType(), FILETYPE_SONG);
  EXPECT_TRUE(doc.IsModified());
  ASSERT_FALSE(window.posted.empty());
  EXPECT_EQ(window.posted.back(), (std::pair<UINT, WPARAM>{0x400 + 114, 4013}));
  // With no match, grep prints a count of 0. A first character other than 0 means a pending file
  // was left beside the song.
  EXPECT_EQ(RunCommand("ls '" + dir + "' | grep -c saving").substr(0, 1), "0");
}

TEST_F(SongFiles, DamagedFilesFailToLoad) {
  BuildRichSong();
  const std::string path = dir + "/good.amq";
  ASSERT_TRUE(SaveAsType(doc, path.c_str(), FILETYPE_SONG, state));
  const Bytes good = wavetest::readFile(path);
  // The cuts leave nothing, part of the header, the 512 bytes of a compound file header alone,
  // half of the file, and all but its last 600 bytes, which is more than one sector of 512.
  for (size_t cut : {size_t(0), size_t(100), size_t(512), good.size() / 2, good.size() - 600}) {
    SCOPED_TRACE(cut);
    const std::string bad = wavetest::writeFile("cut.amq", Bytes(good.begin(), good.begin() + long(cut)));
    CBrevanoDoc back;
    SongFileState loaded;
    EXPECT_FALSE(LoadSongFile(back, bad.c_str(), &loaded));
  }
  // A song stream cut inside the tracks fails the load and leaves a default song.
  Bytes mangled = good;
  CBrevanoDoc back;
  SongFileState loaded;
  IStorage* root = nullptr;
  const std::string copy = wavetest::writeFile("mangled.amq", good);
  const std::u16string wide(copy.begin(), copy.end());
  ASSERT_EQ(StgOpenStorage(wide.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
  IStorage* song = nullptr;
  ASSERT_EQ(root->OpenStorage(u"0", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &song), S_OK);
  IStream* s = nullptr;
  // The create flag replaces the existing stream, so the rest of the file stays valid and only the
  // song's content is damaged.
  ASSERT_EQ(song->CreateStream(u"Song", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
  // The stream ends four bytes after its first 44, so the reading of the tracks starts and then
  // runs out of data.
  Bytes shortSong(44, 0);
  shortSong.insert(shortSong.end(), {5, 0, 0xFF, 0xFF});
  ULONG done = 0;
  s->Write(shortSong.data(), ULONG(shortSong.size()), &done);
  s->Release();
  song->Release();
  root->Commit(STGC_DEFAULT);
  // The storage was opened for exclusive use, so every pointer to it has to be released before the
  // loader can open the same file.
  root->Release();
  EXPECT_FALSE(LoadSongFile(back, copy.c_str(), &loaded));
  EXPECT_GT(back.Tracks().GetCount(), 0);
}

// An imported track carries an index counted from 0, while ports are known by keys counted from 1.
// Index 0 becomes key 2 here, because key 1 is not connected. Index 5 has no port to match: it
// becomes 0, or 3 when soft synths are allowed. A song file's ports are left as they are, and the
// audio track keeps 0 throughout.
TEST_F(SongFiles, ImportedPortIndexesBecomePortNumbers) {
  CMidiPortMap* map = doc.GetOutputPortMap();
  map->DeleteAll();
  MidiPortData absent;
  absent.name = "Off";
  MidiPortData on;
  on.name = "On";
  on.present = on.open = 1;
  map->AddPort(new CMidiPort(absent));  // key 1, not connected
  map->AddPort(new CMidiPort(on));      // key 2, the first connected port
  struct Case {
    int fileType;
    bool softSynths;
    DWORD want[3];  // ports of tracks 1 to 3, imported with indexes 0, 5 and 0 (audio)
  };
  const std::vector<Case> cases = {
      {FILETYPE_SMF1, false, {2, 0, 0}},
      {FILETYPE_SMF1, true, {2, 3, 0}},
      {FILETYPE_SONG, false, {0, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileType * 10 + c.softSynths);
    TrackSpec a = Track(0, {}), b = Track(1, {}), audio = Track(2, {}, TRACK_AUDIO);
    a.data.port = 0;
    b.data.port = 5;
    audio.data.port = 0;
    // The tracks are built anew for each case, since the binding of the case before has
    // overwritten their ports.
    ASSERT_TRUE(Build(doc, {Conductor(), a, b, audio}));
    doc.SetLoadedFileType(c.fileType);
    ASSERT_TRUE(doc.BindImportedTrackPorts(c.softSynths));
    POSITION p = doc.Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(p);
    for (DWORD want : c.want) EXPECT_EQ(SongList<CTrack>::GetNext(p)->m_data.port, want);
  }
}

// Sizes and counts in a damaged file are claims: loading costs memory in proportion to the
// bytes the file has, and values out of range take their defaults.
TEST_F(SongFiles, StreamSizeClaimBeyondTheFileCostsOnlyItsBytes) {
  const std::string path = wavetest::testData("song-stream-size-claim.amq");
  ASSERT_EQ(wavetest::readFile(path).size(), 9216u);
  // The claim makes the file unreadable; the measured load below (run twice by the measure, the
  // second one counted) costs what the claim costs, however large the test program itself is.
  {
    // The refusal is checked here, in the test's own process, because an expectation that failed
    // inside the forked child would not reach this test's result.
    CBrevanoDoc back;
    SongFileState loaded;
    EXPECT_FALSE(LoadSongFile(back, path.c_str(), &loaded));
  }
  const long grown = filetest::PeakMemoryGrowthKb([&] {
    CBrevanoDoc back;
    SongFileState loaded;
    LoadSongFile(back, path.c_str(), &loaded);
  });
  // A failed measurement is reported as -1, which would pass the upper limit below, so it is ruled
  // out first.
  ASSERT_GE(grown, 0);
  EXPECT_LT(grown, 8 * 1024);  // kilobytes
}

TEST_F(SongFiles, TransportSettingsOutOfRangeTakeTheirDefaults) {
  ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {Block(0, 960, {Note(0, 0, 60, 100, 10)})})}));
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // One transport setting to try: `set` changes a default record and `holds` judges the record
  // that came back after saving and loading.
  struct Case {
    const char* what;
    std::function<void(SeqRecord&)> set;
    std::function<bool(const SeqRecord&)> holds;
  };
  const SeqRecord d;
  // The cases lie on both sides of the limits. A transpose of 37 falls back while -36 is kept; a
  // larger fixed tempo is a slower one, so 15000000 is kept and 0xFFFFFFFF falls back. The first
  // case also checks that a bad factor does not take the valid tempo mode with it.
  const std::vector<Case> cases = {
      {"huge factor", [](SeqRecord& r) { r.tempoMode = 1; r.tempoFactor = 2.3e27f; },
       [&](const SeqRecord& r) { return r.tempoFactor == d.tempoFactor && r.tempoMode == 1; }},
      {"NaN factor", [&](SeqRecord& r) { r.tempoFactor = nan; }, [&](const SeqRecord& r) { return r.tempoFactor == d.tempoFactor; }},
      {"infinite factor", [&](SeqRecord& r) { r.tempoFactor = -inf; }, [&](const SeqRecord& r) { return r.tempoFactor == d.tempoFactor; }},
      {"zero factor", [](SeqRecord& r) { r.tempoFactor = 0.0f; }, [&](const SeqRecord& r) { return r.tempoFactor == d.tempoFactor; }},
      {"fastest factor kept", [](SeqRecord& r) { r.tempoFactor = 75.0f; }, [](const SeqRecord& r) { return r.tempoFactor == 75.0f; }},
      {"tempo mode", [](SeqRecord& r) { r.tempoMode = 3; }, [&](const SeqRecord& r) { return r.tempoMode == d.tempoMode; }},
      {"fixed tempo too fast", [](SeqRecord& r) { r.fixedTempo = 100000; }, [&](const SeqRecord& r) { return r.fixedTempo == d.fixedTempo; }},
      {"fixed tempo too slow", [](SeqRecord& r) { r.fixedTempo = 0xFFFFFFFF; }, [&](const SeqRecord& r) { return r.fixedTempo == d.fixedTempo; }},
      {"slowest fixed tempo kept", [](SeqRecord& r) { r.fixedTempo = 15000000; }, [](const SeqRecord& r) { return r.fixedTempo == 15000000; }},
      {"transpose", [](SeqRecord& r) { r.transpose = 37; }, [&](const SeqRecord& r) { return r.transpose == d.transpose; }},
      {"lowest transpose kept", [](SeqRecord& r) { r.transpose = -36; }, [](const SeqRecord& r) { return r.transpose == -36; }},
      {"metronome", [](SeqRecord& r) { r.metronome = 5; }, [&](const SeqRecord& r) { return r.metronome == d.metronome; }},
      {"sync mode", [](SeqRecord& r) { r.syncMode = 9; }, [&](const SeqRecord& r) { return r.syncMode == d.syncMode; }},
      {"sub-frame", [](SeqRecord& r) { r.smpteSubFrame = 100; }, [&](const SeqRecord& r) { return r.smpteSubFrame == d.smpteSubFrame; }},
      {"negative ticks", [](SeqRecord& r) { r.songPosition = r.punchIn = r.punchOut = r.loopStart = r.loopEnd = -5; },
       [](const SeqRecord& r) { return r.songPosition == 0 && r.punchIn == 0 && r.punchOut == 0 && r.loopStart == 0 && r.loopEnd == 0; }},
  };
  const std::string path = dir + "/seq.amq";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SongFileState written;
    SeqRecord r;
    c.set(r);
    doc.SetSeqRecord(r);
    ASSERT_TRUE(SaveSongFile(doc, path.c_str(), FILETYPE_SONG, written));
    CBrevanoDoc back;
    SongFileState loaded;
    ASSERT_TRUE(LoadSongFile(back, path.c_str(), &loaded));
    EXPECT_TRUE(c.holds(back.GetSeqRecord()));
  }
  // A window placement whose length word is wrong gives the default placement.
  {
    SongFileState written;
    written.placement[0] = 40;
    // A second changed byte shows that the whole placement is replaced, not just its length word.
    written.placement[20] = 7;
    ASSERT_TRUE(SaveSongFile(doc, path.c_str(), FILETYPE_SONG, written));
    CBrevanoDoc back;
    SongFileState loaded;
    ASSERT_TRUE(LoadSongFile(back, path.c_str(), &loaded));
    EXPECT_EQ(std::memcmp(loaded.placement, SongFileState().placement, kWindowPlacementSize), 0);
  }
  // The file that showed the fault: its factor is not used.
  CBrevanoDoc back;
  SongFileState loaded;
  ASSERT_TRUE(LoadSongFile(back, wavetest::testData("song-tempo-factor-huge.amq").c_str(), &loaded));
  EXPECT_EQ(back.GetSeqRecord().tempoFactor, 1.0f);
  // With a factor of 1 the tempo passes through unchanged, so the huge stored value has no effect
  // on playing speed.
  EXPECT_EQ(back.GetEffectiveTempo(500000), 500000u);
}

// Saving, in any type, and binding imported ports leave a song with no unsaved change, even
// when an edit was in its history.
TEST_F(SongFiles, SavedSongReportsNoUnsavedChange) {
  // Each round builds the song again and makes one edit inside an undo step, so there is both a
  // modified flag and a history to clear. After the save, the missing undo name shows that the
  // history is gone too.
  for (int type : {FILETYPE_SONG, FILETYPE_SONG_WAVES, FILETYPE_SMF1, FILETYPE_ZW}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {Block(0, 960, {Note(0, 0, 60, 100, 10)})})}));
    POSITION track = doc.Tracks().FindIndex(1);
    POSITION block = SongList<CTrack>::GetAt(track)->Blocks().GetHeadPosition();
    ASSERT_TRUE(doc.BeginUndo("Edit"));
    SongEventData note = Note(100, 0, 62, 90, 10).rec;
    ASSERT_TRUE(doc.InsertEvent(track, block, &note, FALSE, 0));
    doc.EndUndo(1);
    ASSERT_TRUE(doc.IsModified());
    const std::string path = dir + "/saved" + std::to_string(type) + (type >= FILETYPE_SONG ? ".amq" : ".mid");
    ASSERT_TRUE(SaveAsType(doc, path.c_str(), type, state));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.IsSongChanged());
    std::string name;
    EXPECT_FALSE(doc.GetUndoName(&name));
  }
  // Binding the ports of an imported song after an edit.
  TrackSpec imported = Track(0, {});
  imported.data.port = 0;
  ASSERT_TRUE(Build(doc, {Conductor(), imported}));
  doc.SetLoadedFileType(FILETYPE_SMF1);
  POSITION track = doc.Tracks().FindIndex(1);
  TrackData data;
  ASSERT_TRUE(doc.GetTrackData(track, &data));
  data.name = "Renamed";
  ASSERT_TRUE(doc.BeginUndo("Rename"));
  ASSERT_TRUE(doc.SetTrackData(track, &data, FALSE));
  doc.EndUndo(1);
  ASSERT_TRUE(doc.IsModified());  // the rename is an undo step
  ASSERT_TRUE(doc.BindImportedTrackPorts(true));
  // Index 0 became port 1, the connected device of the application's map. The binding changed the
  // track, yet it must leave neither itself nor the earlier rename as an unsaved change.
  EXPECT_EQ(SongList<CTrack>::GetAt(track)->m_data.port, 1u);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.IsSongChanged());
}
