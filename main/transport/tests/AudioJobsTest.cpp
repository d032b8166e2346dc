// The job list of the offline processing of selected audio blocks.
#include "main/shell/fixtures/StandInApp.h"
#include "main/song/TaskMemory.h"
#include "main/transport/AudioJobs.h"
#include "main/transport/tests/AudioFixture.h"

namespace transporttest {
namespace {

using zep::transport::AudioJobList;

// Checks how selected audio blocks become processing jobs and how the finished files are put back
// into the song. The fixture holds one mono and one stereo block on two tracks; the tests select
// them, let Build plan a new file for each, then call Apply and compare each block's path and
// region end, before and after an undo.
class AudioJobs : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    mkdir((dir + "/a").c_str(), 0755);
    mkdir((dir + "/b").c_str(), 0755);
    mkdir((dir + "/out").c_str(), 0755);
    // Both sources are named take.wav, in different folders, so their results clash in the single
    // output folder.
    mono = Wide(Wave("a/take.wav", 0.5, 1000));
    stereo = Wide(Wave("b/take.wav", 0.5, 1000, 2));
    SongOf({Conductor(), Track(0, {Block(0, 3840, {AudioEvent(mono, 0, kSecond / 4)})}, TRACK_AUDIO),
            Track(1, {Block(1920, 5760, {AudioEvent(stereo, 0, kSecond / 4)})}, TRACK_AUDIO)});
    doc.MutableSettings().audioRecordFolder = dir + "/out";
  }
  // Track 0 is the conductor, so the audio tracks are 1 and 2; each starts with one block.
  POSITION BlockOf(int track) { return SongList<CTrack>::GetAt(TrackAt(track))->Blocks().GetHeadPosition(); }
  void SelectBoth() {
    doc.SelectBlock(TrackAt(1), BlockOf(1));
    doc.SelectBlock(TrackAt(2), BlockOf(2));
  }
  std::string PathOf(int track) {
    const CBlock* b = SongList<CBlock>::GetAt(BlockOf(track));
    return WideToAnsi(AudioPath(&b->Events().GetHead()->m_data));
  }
  int64_t EndOf(int track) {
    const CBlock* b = SongList<CBlock>::GetAt(BlockOf(track));
    return AudioRegionEnd(&b->Events().GetHead()->m_data);
  }
  std::u16string mono, stereo;
};

TEST_F(AudioJobs, NothingSelectedGivesNoJob) {
  AudioJobList jobs(&doc);
  // Starting from -1 shows that Build writes the 0 itself.
  int flags = -1;
  EXPECT_EQ(jobs.Build(&flags), nullptr);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(jobs.Build(nullptr), nullptr);
  EXPECT_TRUE(jobs.Jobs().empty());
}

TEST_F(AudioJobs, ReportOrsTheChannelCounts) {
  SelectBoth();
  AudioJobList jobs(&doc);
  int flags = 0;
  EXPECT_EQ(jobs.Build(&flags), nullptr);
  // Mono gives 1 and stereo 2, so 1 | 2 = 3; a call with a flags pointer only reports and leaves
  // the job list empty.
  EXPECT_EQ(flags, 3);
  EXPECT_TRUE(jobs.Jobs().empty());
}

TEST_F(AudioJobs, ClashingNamesGetASuffixAndOneUndoRestoresEveryBlock) {
  SelectBoth();
  AudioJobList jobs(&doc);
  const auto* chosen = jobs.Build(nullptr);
  ASSERT_NE(chosen, nullptr);
  ASSERT_EQ(jobs.Jobs().size(), 2u);
  EXPECT_EQ(chosen->block, BlockOf(1));  // the earliest block on the first track
  std::vector<std::string> paths = {jobs.Jobs()[0].newPath, jobs.Jobs()[1].newPath};
  // Sorted because the test does not depend on which job gets the suffix.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{dir + "/out/take.wav", dir + "/out/take_0.wav"}));
  // The processed results, one of 0.3 s and one that cannot be opened.
  WriteLevelWave(jobs.Jobs()[0].newPath, 0.3, 48000, 500);
  const std::string before0 = PathOf(1), before1 = PathOf(2);
  StandInApp app;
  // One usable result is enough for Apply to return 1.
  ASSERT_EQ(jobs.Apply("Process"), 1);
  // Both new files are the application's to know of, the one that cannot be opened too.
  EXPECT_EQ(app.GetWaveFileMap().Paths(), paths);
  DWORD value = 99;
  EXPECT_TRUE(app.GetWaveFileMap().Lookup(paths[1].c_str(), &value));
  EXPECT_EQ(value, 0u);
  // The tracks are 1 and 2, so 3 minus one gives the other.
  const int changed = jobs.Jobs()[0].block == BlockOf(1) ? 1 : 2, kept = 3 - changed;
  EXPECT_EQ(PathOf(changed), jobs.Jobs()[0].newPath);
  // The region now ends with the new 0.3 s file, not at the old 0.25 s.
  EXPECT_EQ(EndOf(changed), 3 * kSecond / 10);
  EXPECT_EQ(PathOf(kept), kept == 1 ? before0 : before1);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(PathOf(1), before0);
  EXPECT_EQ(PathOf(2), before1);
  EXPECT_EQ(EndOf(1), kSecond / 4);
}

TEST_F(AudioJobs, AnInvalidRecordFolderStopsTheBuild) {
  SelectBoth();
  doc.MutableSettings().audioRecordFolder.clear();
  AudioJobList jobs(&doc);
  EXPECT_EQ(jobs.Build(nullptr), nullptr);
  EXPECT_TRUE(jobs.Jobs().empty());
}

}  // namespace
}  // namespace transporttest
