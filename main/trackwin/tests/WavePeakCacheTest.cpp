// Peak caches: the ".awc" file's name, size and reuse, stale and damaged files, waves whose
// names would collide with their cache, in-place refresh, and the drawn bands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "main/song/BrevanoDoc.h"
#include "main/files/WaveFileReader.h"
#include "main/trackwin/WavePeakCache.h"
#include "main/trackwin/tests/WaveFixture.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"

namespace fs = std::filesystem;
using zep::trackwin::test::WriteTestWave;

namespace {

CWinApp theApp("ZepPeakCacheTest");

class PeakCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zep_peaks_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "take.v2");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string At(const std::string& name) const { return (dir / name).string(); }
  // Moves a file's modification time `seconds` into the past.
  static void Age(const std::string& path, int seconds) {
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    struct utimbuf t{st.st_mtime - seconds, st.st_mtime - seconds};
    ASSERT_EQ(::utime(path.c_str(), &t), 0);
  }
  static uintmax_t Size(const std::string& p) { return fs::exists(p) ? fs::file_size(p) : 0; }
  fs::path dir;
};

TEST(PeakCacheName, OnlyDotWavGivesWayAndEveryOtherNameStaysWhole) {
  struct Row {
    const char* wave;
    const char* cache;
  } rows[] = {
      {"/a/take1.wav", "/a/take1.awc"},
      {"/a/take1.WAV", "/a/take1.WAV.awc"},
      {"/a/b.c/take1", "/a/b.c/take1..awc"},
      {"/a/b.c/take1.x.wav", "/a/b.c/take1.x.awc"},
      {"noext", "noext..awc"},
      {"/a/loop.awc", "/a/loop.awc.awc"},
      {"/a/LOOP.AWC", "/a/LOOP.AWC.awc"},
      {"/a/.hidden", "/a/.hidden.awc"},
      {"/a/.wav", "/a/.wav.awc"},
  };
  for (const Row& r : rows) EXPECT_EQ(CWavePeakCache::CacheFileName(r.wave), r.cache) << r.wave;
}

TEST_F(PeakCacheTest, AMinuteOfStereoGivesItsFileAndIsReused) {
  const std::string wave = At("take.v2/minute.wav");
  ASSERT_TRUE(WriteTestWave(wave, 2, 44100, 2646000));
  Age(wave, 10);
  CWavePeakCacheList list;
  CWavePeakCache* a = list.Acquire(wave);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->StepCount(), 10336u);
  const std::string awc = At("take.v2/minute.awc");
  EXPECT_EQ(Size(awc), 41345u);
  EXPECT_EQ(a->m_refs, 1);
  // The same file shares the cache; another name is another file here.
  EXPECT_EQ(list.Acquire(wave), a);
  std::string upper = wave;
  upper.replace(upper.size() - 10, 6, "MINUTE");
  EXPECT_EQ(list.Acquire(upper), nullptr);
  EXPECT_EQ(list.Acquire(wave), a);
  EXPECT_EQ(a->m_refs, 3);
  EXPECT_EQ(list.Count(), 1u);
  // A new list reads the peak file instead of the wave.
  CWavePeakCache fromFile(WaveFormat{1, 2, 44100, 176400, 4, 16});
  ASSERT_TRUE(fromFile.Load(wave));
  EXPECT_EQ(fromFile.StepCount(), 10336u);
  for (UINT j : {0u, 5000u, 10335u}) EXPECT_EQ(fromFile.Entry(0, j)[0], a->Entry(0, j)[0]) << j;
  EXPECT_EQ(fromFile.Entry(1, 7)[0], 128);  // the silent channel
  CWavePeakCacheList::Release(a);
  CWavePeakCacheList::Release(a);
  CWavePeakCacheList::Release(a);
  CWavePeakCacheList::Release(a);
  EXPECT_EQ(a->m_refs, 0);
}

TEST_F(PeakCacheTest, StaleAndDamagedPeakFilesAreReplaced) {
  const std::string wave = At("w.wav"), awc = At("w.awc");
  ASSERT_TRUE(WriteTestWave(wave, 1, 22050, 22050));
  struct Row {
    const char* name;
    std::string body;
    int age;  // seconds the peak file is older than the wave (0: same time)
  } rows[] = {
      {"same time as the wave", std::string(1, '\1') + std::string(174, 'x'), 0},
      {"older than the wave", std::string(1, '\1') + std::string(174, 'x'), 5},
      {"wrong channel count", std::string(1, '\2') + std::string(174, 'x'), -5},
      {"no channels", std::string(1, '\0') + std::string(174, 'x'), -5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::ofstream(awc, std::ios::binary) << r.body;
    struct stat st;
    ASSERT_EQ(::stat(wave.c_str(), &st), 0);
    struct utimbuf t{st.st_mtime - r.age, st.st_mtime - r.age};
    ASSERT_EQ(::utime(awc.c_str(), &t), 0);
    CWavePeakCache cache(WaveFormat{1, 1, 22050, 44100, 2, 16});
    EXPECT_FALSE(cache.Load(wave));
    EXPECT_FALSE(fs::exists(awc));
    EXPECT_TRUE(fs::exists(wave));
    ASSERT_TRUE(cache.Build(wave));
    EXPECT_EQ(Size(awc), 1u + 2 * 87);  // 22050 frames: 87 steps
    EXPECT_NE(cache.Entry(0, 3)[0], 'x');
    fs::remove(awc);
  }
}

TEST_F(PeakCacheTest, AWaveNamedLikeACacheIsNeverTouched) {
  const std::string wave = At("take.v2/loop.awc");
  ASSERT_TRUE(WriteTestWave(wave, 1, 44100, 44100));
  Age(wave, 10);
  const uintmax_t size = Size(wave);
  CWavePeakCacheList list;
  for (int i = 0; i < 2; ++i) {
    CWavePeakCache* c = list.Acquire(wave);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Size(wave), size);
  }
  EXPECT_TRUE(fs::exists(wave + ".awc"));
  CWavePeakCache again(WaveFormat{1, 1, 44100, 88200, 2, 16});
  EXPECT_TRUE(again.Build(wave));
  EXPECT_EQ(Size(wave), size);
}

TEST_F(PeakCacheTest, AChangedWaveRefreshesItsCacheInPlace) {
  const std::string wave = At("r.wav");
  ASSERT_TRUE(WriteTestWave(wave, 1, 44100, 44100));
  Age(wave, 20);
  CWavePeakCacheList list;
  CWavePeakCache* first = list.Acquire(wave);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->StepCount(), 173u);
  // The wave is replaced by a longer one.
  ASSERT_TRUE(WriteTestWave(wave, 1, 44100, 88200));
  EXPECT_EQ(first->Match(wave), 2);
  CWavePeakCache* second = list.Acquire(wave);
  EXPECT_EQ(second, first);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(first->StepCount(), 345u);
  EXPECT_EQ(first->m_refs, 2);
  EXPECT_EQ(Size(At("r.awc")), 1u + 2 * 345);
  // Rebuilding everything keeps the list as it is.
  list.RebuildAll();
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(first->Match(wave), 0);
}

TEST_F(PeakCacheTest, UnreadableWavesHaveNoCacheAndAnExistingFileIsNotOverwritten) {
  CWavePeakCacheList list;
  EXPECT_EQ(list.Acquire(At("missing.wav")), nullptr);
  std::ofstream(At("text.wav")) << "not a wave";
  EXPECT_EQ(list.Acquire(At("text.wav")), nullptr);
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(GetWaveFileDuration(At("missing.wav")), -1);
  const std::string wave = At("s.wav");
  ASSERT_TRUE(WriteTestWave(wave, 2, 48000, 48000));
  EXPECT_EQ(GetWaveFileDuration(wave), 10000000);
  CWavePeakCache cache(WaveFormat{1, 2, 48000, 192000, 4, 16});
  ASSERT_TRUE(cache.Build(wave));
  EXPECT_FALSE(cache.Save());  // the file from the build is there
}

// Nothing in a peak file marks it, so only a file of the size this wave's peaks take is taken for
// one: any other file at the cache name is a user's and stays as it is, the wave drawn all the same.
TEST_F(PeakCacheTest, AFileAtTheCacheNameOfAnotherSizeIsLeftAlone) {
  const std::string wave = At("take.wav"), awc = At("take.awc");
  ASSERT_TRUE(WriteTestWave(wave, 1, 22050, 22050));  // 87 steps: a peak file of 175 bytes
  struct Row {
    const char* name;
    std::string body;
    int age;  // seconds the file is older than the wave
  } rows[] = {
      {"a wave of its own, older", std::string("RIFF") + std::string(2000, 'w'), 5},
      {"a wave of its own, newer", std::string("RIFF") + std::string(2000, 'w'), -5},
      {"one byte short, newer", std::string(1, '\1') + std::string(173, 'x'), -5},
      {"one byte long, older", std::string(1, '\1') + std::string(175, 'x'), 5},
      {"a single byte", std::string(1, '\0'), 5},
      {"empty", std::string(), 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::ofstream(awc, std::ios::binary | std::ios::trunc) << r.body;
    struct stat st;
    ASSERT_EQ(::stat(wave.c_str(), &st), 0);
    struct utimbuf t{st.st_mtime - r.age, st.st_mtime - r.age};
    ASSERT_EQ(::utime(awc.c_str(), &t), 0);
    CWavePeakCacheList list;
    CWavePeakCache* cache = list.Acquire(wave);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->StepCount(), 87u);
    EXPECT_NE(cache->Entry(0, 3)[0], 'x');
    EXPECT_EQ(list.Acquire(wave), cache);
    list.RebuildAll();
    std::ifstream in(awc, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, r.body);
  }
}

// "take.wav", "take.WAV" and "take" are three waves: each keeps its own peak file and a later
// list reads each wave's own peaks back.
TEST_F(PeakCacheTest, WavesOfOneStemKeepTheirOwnPeaks) {
  const struct {
    const char* wave;
    const char* cache;
    int frames;
  } rows[] = {{"take.wav", "take.awc", 256 * 10}, {"take.WAV", "take.WAV.awc", 256 * 20}, {"take", "take..awc", 256 * 30}};
  for (const auto& r : rows) {
    ASSERT_TRUE(WriteTestWave(At(r.wave), 1, 44100, r.frames));
    Age(At(r.wave), 10);
  }
  for (int pass = 0; pass < 2; ++pass) {
    CWavePeakCacheList list;
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.wave) + (pass ? " read back" : " built"));
      CWavePeakCache* cache = list.Acquire(At(r.wave));
      ASSERT_NE(cache, nullptr);
      EXPECT_EQ(cache->StepCount(), static_cast<UINT>(r.frames / 256));
      EXPECT_EQ(Size(At(r.cache)), 1u + 2 * static_cast<uintmax_t>(r.frames / 256));
    }
    EXPECT_EQ(list.Count(), 3u);
  }
}

// Draws a wave's peaks into a white bitmap and reads pixels back.
TEST_F(PeakCacheTest, OneBandPerChannelAndFlatStepsAsLines) {
  const std::string wave = At("d.wav");
  ASSERT_TRUE(WriteTestWave(wave, 2, 44100, 44100, 0));  // loud sine on top, silence below
  Age(wave, 10);
  CWavePeakCache cache(WaveFormat{1, 2, 44100, 176400, 4, 16});
  ASSERT_TRUE(cache.Build(wave));
  CBrevanoDoc song;
  song.CreateDefaultSong();
  CClientDC screen(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 200, 100);
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
  CPen red(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* oldPen = dc.SelectObject(&red);
  PeakDrawInfo info;
  info.dc = &dc;
  info.song = &song;
  info.ticksPerPixel = 64;
  info.left = 0;
  info.top = 0;
  info.right = 200;
  info.bottom = 100;
  info.regionStart = 0;
  info.regionEnd = 10000000;
  info.firstTick = 0;
  info.blockStartTime = song.TickToTime(0);
  cache.Draw(info);
  dc.SelectObject(oldPen);
  // half = 50 / 2 = 25: channel 0 about y 25, channel 1 about y 75. One second at 120 bpm and
  // 64 ticks per pixel is 30 pixels.
  EXPECT_EQ(bitmap.GetPixel(10, 25), RGB(0, 0, 0));
  EXPECT_EQ(bitmap.GetPixel(10, 5), RGB(0, 0, 0));     // the sine reaches near the band's top
  EXPECT_EQ(bitmap.GetPixel(10, 75), RGB(255, 0, 0));  // silence: a line in the current pen
  EXPECT_EQ(bitmap.GetPixel(10, 60), RGB(255, 255, 255));
  EXPECT_EQ(bitmap.GetPixel(40, 25), RGB(255, 255, 255));  // past the second
  dc.SelectObject(old);
}

}  // namespace


namespace {

// Where no peak file can be made, the peaks live in memory only and are used all the same.
TEST_F(PeakCacheTest, APeakFileThatCannotBeMadeLeavesTheCacheInMemory) {
  const std::string wave = At("m.wav");
  ASSERT_TRUE(WriteTestWave(wave, 1, 44100, 44100));
  Age(wave, 10);
  fs::create_directory(At("m.awc"));  // the peak file's name is taken by a folder
  CWavePeakCacheList list;
  CWavePeakCache* cache = list.Acquire(wave);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->StepCount(), 173u);
  EXPECT_TRUE(fs::is_directory(At("m.awc")));
  EXPECT_EQ(list.Acquire(wave), cache);
}

}  // namespace
