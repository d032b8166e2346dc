// Audio recording through the client on the logging audio link (AudioRecordFixture.h).
#include <signal.h>
#include <sys/resource.h>

#include "main/host/StandInMixer.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/transport/tests/AudioRecordFixture.h"

namespace transporttest {
namespace {

using namespace zep::transport;

TEST_F(AudioRecordTest, LoopPassesShareOneFileAndGetTracksOfTheirOwn) {
  ArmedSong({0});
  doc.MutableSettings().recordBitDepthCode = 1;  // 16 bits
  marks = {4800, 48000 + 9600, 96000 + 14400};
  ASSERT_EQ(doc.StartRecording(), 1);
  ASSERT_NE(client->GetRecorder(), nullptr);
  // Three passes of the loop [0, 1 s): each span after a jump starts a region.
  Schedule(0, kSecond);
  Schedule(0, kSecond);
  Schedule(0, kSecond);
  Feed(2 * 24 + 10);
  const auto regions = client->GetRecorder()->Regions();
  ASSERT_EQ(regions.size(), 3u);
  EXPECT_EQ(regions[1].fileOffset, kSecond);
  EXPECT_EQ(regions[2].fileOffset, 2 * kSecond);
  const int64_t counted = client->GetRecorder()->TimeCounted();
  ASSERT_EQ(doc.StopRecording(), 1);
  EXPECT_TRUE(window.Commands().empty());
  const auto takes = Takes();
  ASSERT_EQ(takes.size(), 3u);
  std::vector<int64_t> starts;
  std::set<int> tracks;
  for (const Take& t : takes) {
    EXPECT_EQ(t.path, dir + "/take.wav");
    EXPECT_EQ(t.startTick, 0);
    EXPECT_LE(t.regionEnd, counted);  // no take past what was recorded
    starts.push_back(t.regionStart);
    tracks.insert(t.track);
  }
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(starts, (std::vector<int64_t>{kLatency, kSecond + kLatency, 2 * kSecond + kLatency}));
  EXPECT_EQ(tracks.size(), 3u);
  // One file: the input as it came, the marks where they were fed.
  const auto samples = Samples(dir + "/take.wav");
  ASSERT_EQ(samples.size(), static_cast<size_t>(fed));
  for (int64_t m : marks) EXPECT_EQ(samples[static_cast<size_t>(m)], 16384) << m;
  EXPECT_EQ(samples[100], 0);
}

TEST_F(AudioRecordTest, LeadInBlocksAreDropped) {
  ArmedSong({0});
  ASSERT_EQ(doc.StartRecording(), 1);
  // A lead-in of 0.1 s: ceiling(0.1 s x 48000 / 2048) = 3 input blocks are not written.
  ASSERT_TRUE(client->SetRecordSkip(kSecond / 10));
  Schedule(0, kSecond);
  Feed(8);
  ASSERT_EQ(doc.StopRecording(), 1);
  EXPECT_EQ(Samples(dir + "/take.wav").size(), static_cast<size_t>(5 * kFrames));
}

// A recording started with a count-in of one bar from bar 3: the input heard while the bar
// counts is not written, and the take begins at bar 3 with what came after the count-in.
TEST_F(AudioRecordTest, TheCountInIsNeitherWrittenNorPartOfTheTake) {
  for (const int playback : {0, 4}) {
    SCOPED_TRACE(playback);
    ArmedSong({0});
    doc.MutableSettings().recordPlayback.leadInMeasures = 1;
    doc.MutableSettings().recordPlayback.leadInPlayback = playback;
    ASSERT_EQ(doc.StartRecording(), 1);
    doc.Transport().tb.scheduleTick = Bar(3);
    doc.RunLeadIn();
    Schedule(doc.TickToTime(Bar(3)), doc.TickToTime(Bar(3)) + 2 * kSecond);
    // The count-in's bar is 2 s, 96000 frames: its ceiling(96000 / 2048) = 47 blocks go.
    marks = {47 * kFrames + 300};
    Feed(60);
    ASSERT_EQ(doc.StopRecording(), 1);
    const auto takes = Takes();
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].startTick, Bar(3));
    const auto samples = Samples(dir + "/take.wav");
    ASSERT_EQ(samples.size(), static_cast<size_t>(13 * kFrames));
    EXPECT_EQ(samples[300], 16384);
    doc.SetEngine(nullptr);
  }
}

TEST_F(AudioRecordTest, FloatFilesForBitDepthThree) {
  ArmedSong({0});
  doc.MutableSettings().recordBitDepthCode = 3;
  ASSERT_EQ(doc.StartRecording(), 1);
  Schedule(0, kSecond);
  Feed(2);
  ASSERT_EQ(doc.StopRecording(), 1);
  std::ifstream f(dir + "/take.wav", std::ios::binary);
  std::vector<char> head(44);
  f.read(head.data(), 44);
  uint16_t tag = 0, bits = 0;
  std::memcpy(&tag, head.data() + 20, 2);
  std::memcpy(&bits, head.data() + 34, 2);
  EXPECT_EQ(bits, 32);
  EXPECT_EQ(tag, 3);
}

TEST_F(AudioRecordTest, RefusalsAndTheirMessages) {
  struct Case {
    const char* what;
    std::vector<DWORD> armed;
    int mode;
    const char* folder;
    UINT status;  // of the client's start
    WPARAM message;
  } cases[] = {
      {"nothing armed", {}, 0, nullptr, 1, 0},
      {"step recording", {0}, 1, nullptr, 256, 4014},
      {"no folder", {0}, 0, "", 32, 4020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.SetEngine(nullptr);
    ArmedSong(c.armed);
    CBrevanoDoc::RecordSettings rs;
    rs.mode = c.mode;
    doc.SetRecordSettings(rs);
    if (c.folder) doc.MutableSettings().audioRecordFolder = c.folder;
    EXPECT_EQ(client->StartRecording(doc.Settings().audioRecordFolder, "take.wav"), c.status);
    EXPECT_EQ(client->GetState() & ACS_RECORDING, 0u);
    client->StopRecording();
    window.Take();
    if (c.message) {
      EXPECT_EQ(doc.StartRecording(), 0);
      EXPECT_EQ(doc.GetRecorder(), nullptr);
      EXPECT_EQ(window.Commands(), std::vector<WPARAM>{c.message});
    }
    doc.MutableSettings().audioRecordFolder = dir;
  }
}

TEST_F(AudioRecordTest, EveryFileARecordingOpensIsEnteredInTheApplicationsMap) {
  StandInApp app;
  app.GetWaveFileMap().SetAt("/elsewhere/old.wav", 7);
  // A refused start opens no file and enters nothing.
  ArmedSong({0, 2});
  doc.MutableSettings().audioRecordFolder = "";
  EXPECT_EQ(doc.StartRecording(), 0);
  EXPECT_EQ(app.GetWaveFileMap().Paths(), std::vector<std::string>{"/elsewhere/old.wav"});
  doc.MutableSettings().audioRecordFolder = dir;
  ASSERT_EQ(doc.StartRecording(), 1);
  std::vector<std::string> files = client->GetRecorder()->Paths();
  ASSERT_EQ(files.size(), 2u);
  files.push_back("/elsewhere/old.wav");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(app.GetWaveFileMap().Paths(), files);
  for (const std::string& f : files) {
    DWORD value = 99;
    ASSERT_TRUE(app.GetWaveFileMap().Lookup(f.c_str(), &value));
    EXPECT_EQ(value, f == "/elsewhere/old.wav" ? 7u : 0u) << f;
  }
  doc.StopRecording();
}

TEST_F(AudioRecordTest, AFileThatFailsToCloseKeepsTheOtherTakes) {
  // Channels 0 and 1 joined record in stereo (twice the bytes of the mono track on channel 2,
  // which records the link's third input).
  ArmedSong({0, 2});
  const DWORD join[2] = {1, 1};
  ASSERT_EQ(doc.GetMixerClient()->SetChannel(0, MIXER_SET_JOIN, join), S_OK);
  ASSERT_TRUE(doc.ReadMixerChannels());
  ASSERT_EQ(doc.StartRecording(), 1);
  // Files may grow to 150 kB: the stereo file's writes fail, the mono one fits.
  struct rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 150000;
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  Schedule(0, 2 * kSecond);
  // Paced to the recorder's worker while it runs (it ends at the failed write): a ring fed
  // faster than it is written loses the blocks that do not fit, and the stereo file would stay
  // small.
  for (int i = 0; i < 23; ++i) {
    Feed(1, false);
    for (int w = 0; w < 100 && client->GetRecorder()->PendingWork() != 0; ++w)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  doc.StopRecording();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  const auto takes = Takes();
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(takes[0].track, 2);
  // The failure is reported.
  EXPECT_EQ(window.Commands(), std::vector<WPARAM>{4013});
}

// The blocks of a track as [start, end) pairs.
std::vector<std::pair<int, int>> BlocksOf(CBrevanoDoc& doc, int trackIndex) {
  std::vector<std::pair<int, int>> out;
  CTrack* t = SongList<CTrack>::GetAt(doc.Tracks().FindIndex(trackIndex));
  for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
    const CBlock* b = SongList<CBlock>::GetNext(bp);
    out.emplace_back(b->m_data.start, b->m_data.end);
  }
  return out;
}

// Replace cuts an old block where its sound meets the take: a block whose sound ends before the
// take keeps its silent tail over the take's start.
TEST_F(AudioRecordTest, ReplaceCutsWhatTheTakeCovers) {
  const std::u16string old = u"old.wav";
  // A bar is 2 s.
  RecordingSong(ArmFirst({Conductor(),
                          Track(0,
                                {Block(Bar(1), Bar(3) + 480, {AudioEvent(old, 0, 2 * kSecond)}),
                                 Block(Bar(2), Bar(4), {AudioEvent(old, 0, 4 * kSecond)}),
                                 Block(Bar(3) + 960, Bar(4), {AudioEvent(old, 0, kSecond)}),
                                 Block(Bar(6), Bar(7), {AudioEvent(old, 0, 2 * kSecond)})},
                                TRACK_AUDIO),
                          Track(1, {Block(Bar(3), Bar(4), {AudioEvent(old, 0, 2 * kSecond)})}, TRACK_AUDIO)}),
                1);
  ASSERT_EQ(doc.StartRecording(), 1);
  // From bar 3 for a little over two bars.
  Schedule(doc.TickToTime(Bar(3)), doc.TickToTime(Bar(3)) + 6 * kSecond);
  Feed(94);
  ASSERT_EQ(doc.StopRecording(), 1);
  // The block whose sound ends at bar 2 stays whole; the one sounding from bar 2 to 4 keeps its
  // part before bar 3; the one inside the take goes; the one after the take stays; the take's
  // block begins at bar 3; the other track is untouched.
  const auto blocks = BlocksOf(doc, 1);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0], std::make_pair(Bar(1), Bar(3) + 480));
  EXPECT_EQ(blocks[1], std::make_pair(Bar(2), Bar(3)));
  EXPECT_EQ(blocks[2].first, Bar(3));
  EXPECT_EQ(blocks[3], std::make_pair(Bar(6), Bar(7)));
  EXPECT_EQ(BlocksOf(doc, 2), (std::vector<std::pair<int, int>>{{Bar(3), Bar(4)}}));
  std::vector<Take> takes;
  for (const Take& t : Takes())
    if (t.path != "old.wav") takes.push_back(t);
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(takes[0].startTick, Bar(3));
}

TEST_F(AudioRecordTest, PunchRecordsOnlyInsideItsWindow) {
  RecordingSong(ArmFirst({Conductor(), Track(0, {Block(Bar(5), Bar(6), {}), Block(Bar(1), Bar(2), {})}, TRACK_AUDIO)}), 2);
  CBrevanoDoc::RecordSettings rs = doc.GetRecordSettings();
  rs.punchIn = Bar(5);
  rs.punchOut = Bar(7);
  doc.SetRecordSettings(rs);
  ASSERT_EQ(doc.StartRecording(), 1);
  // The old block inside the punch window went at the start.
  EXPECT_EQ(BlocksOf(doc, 1), (std::vector<std::pair<int, int>>{{Bar(1), Bar(2)}}));
  // From bar 3 to past bar 7 (10.2 s).
  Schedule(doc.TickToTime(Bar(3)), doc.TickToTime(Bar(3)) + 11 * kSecond);
  int largestEnd = 0;
  for (int i = 0; i < 239; i += 10) {
    Feed(std::min(10, 239 - i));
    for (const auto& b : BlocksOf(doc, 1))
      if (b.first != Bar(1)) largestEnd = std::max(largestEnd, b.second);
  }
  EXPECT_LE(largestEnd, Bar(7));
  EXPECT_GT(largestEnd, Bar(6));
  ASSERT_EQ(doc.StopRecording(), 1);
  const auto takes = Takes();
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(takes[0].startTick, Bar(5));
  // Exactly the audio between the punch points: 4 s into the file for 4 s.
  EXPECT_EQ(takes[0].regionStart, 4 * kSecond + kLatency);
  EXPECT_EQ(takes[0].regionEnd, 8 * kSecond + kLatency);
}

// The blocks of every track but the conductor, in song order.
std::vector<std::pair<int, int>> AllBlocks(CBrevanoDoc& doc) {
  std::vector<std::pair<int, int>> out;
  for (int i = 1; i < doc.Tracks().GetCount(); ++i)
    for (const auto& b : BlocksOf(doc, i)) out.push_back(b);
  return out;
}

// One "Record" step holds a take: undone, the take's blocks and the loop passes' tracks go and
// what Replace cut comes back; redone, the take returns.
TEST_F(AudioRecordTest, UndoingATakeRemovesItAndGivesBackWhatItReplaced) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    doc.SetEngine(nullptr);
    RecordingSong(ArmFirst({Conductor(), Track(0, {Block(960, 2880, {})}, TRACK_AUDIO)}), type);
    ASSERT_EQ(doc.StartRecording(), 1);
    // Two passes of the loop over the first bar: the second pass records on a track of its own.
    Schedule(0, 2 * kSecond);
    Schedule(0, 2 * kSecond);
    Feed(80);
    ASSERT_EQ(doc.StopRecording(), 1);
    ASSERT_EQ(Takes().size(), 2u);
    ASSERT_EQ(doc.Tracks().GetCount(), 3);
    const auto old = std::make_pair(960, 2880);
    const auto blocks = AllBlocks(doc);
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), old), type == 0 ? 1 : 0);
    std::string name;
    ASSERT_TRUE(doc.GetUndoName(&name));
    EXPECT_EQ(name, "Record");
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(Takes().empty());
    EXPECT_EQ(doc.Tracks().GetCount(), 2);
    EXPECT_EQ(AllBlocks(doc), (std::vector<std::pair<int, int>>{old}));
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Takes().size(), 2u);
    EXPECT_EQ(AllBlocks(doc), blocks);
  }
}

// The take's block moved to another track while it records keeps growing there and gets the
// take; deleted, the take is dropped and the song keeps no trace of it.
TEST_F(AudioRecordTest, TheTakeFollowsItsBlockMovedOrDeletedWhileRecording) {
  for (bool move : {true, false}) {
    SCOPED_TRACE(move ? "moved" : "deleted");
    doc.SetEngine(nullptr);
    RecordingSong(ArmFirst({Conductor(), Track(0, {}, TRACK_AUDIO), Track(2, {}, TRACK_AUDIO)}));
    ASSERT_EQ(doc.StartRecording(), 1);
    Schedule(0, 4 * kSecond);
    Feed(24);
    const POSITION block = SongList<CTrack>::GetAt(TrackAt(1))->Blocks().GetHeadPosition();
    ASSERT_NE(block, nullptr);
    const int grown = SongList<CBlock>::GetAt(block)->m_data.end;
    {
      CSongDocEdit e(&doc, 1, move ? "Move" : "Delete");
      if (move)
        ASSERT_NE(doc.MoveBlock(TrackAt(1), block, TrackAt(2), 0), nullptr);
      else
        ASSERT_TRUE(doc.DeleteBlock(TrackAt(1), block));
    }
    Feed(24);
    ASSERT_EQ(doc.StopRecording(), 1);
    EXPECT_TRUE(BlocksOf(doc, 1).empty());
    const auto takes = Takes();
    if (!move) {
      EXPECT_TRUE(takes.empty());
      EXPECT_TRUE(BlocksOf(doc, 2).empty());
      continue;
    }
    ASSERT_EQ(takes.size(), 1u);
    EXPECT_EQ(takes[0].track, 2);
    EXPECT_EQ(takes[0].startTick, 0);
    // All that was recorded, from before the move and after it.
    EXPECT_EQ(takes[0].regionEnd - takes[0].regionStart, 48 * kFrames * kSecond / 48000 - kLatency);
    const auto blocks = BlocksOf(doc, 2);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_GT(blocks[0].second, grown);  // it went on growing after the move
  }
}

}  // namespace
}  // namespace transporttest
