// Audio tracks played by the transport through the audio stream client: the test starts a run
// on the logging engine and drives the device buffers; a file whose samples count up shows
// which part of the file sounds at which frame.
#include "main/host/StandInMixer.h"
#include "main/transport/tests/AudioFixture.h"

namespace transporttest {
namespace {

using namespace zep::transport;

constexpr UINT kRate = 48000;
constexpr int kFrames = 2048;

// A mono 16-bit file whose sample i is i (for the first 32768 frames), or a stereo one whose
// right channel is the left halved.
void WriteCountingWave(const std::string& path, int frames, bool stereo = false) {
  const int channels = stereo ? 2 : 1;
  const uint32_t data = static_cast<uint32_t>(frames * 2 * channels);
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + data);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(kRate);
  u32(kRate * 2 * channels);
  u16(static_cast<uint16_t>(2 * channels));
  u16(16);
  f.write("data", 4);
  u32(data);
  for (int i = 0; i < frames; ++i) {
    u16(static_cast<uint16_t>(i & 0x7FFF));
    if (stereo) u16(static_cast<uint16_t>((i & 0x7FFF) / 2));
  }
}

class AudioScheduleTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    counting = dir + "/count.wav";
    WriteCountingWave(counting, 32000);
    path = Wide(counting);
  }
  // One audio track (mixer channel `channel`) with a block at `startTick` playing the region.
  void SongWithBlock(int startTick, int64_t regionStart, int64_t regionEnd, DWORD channel = 0,
                     std::vector<Ev> extra = {}) {
    std::vector<Ev> events = {AudioEvent(path, regionStart, regionEnd)};
    for (Ev& e : extra) events.push_back(e);
    SongOf({Conductor(), Track(channel, {Block(startTick, startTick + 3840, events)}, TRACK_AUDIO)});
    for (POSITION p = doc.Tracks().GetHeadPosition(); p;) SongList<CTrack>::GetNext(p)->m_data.port = 1;
  }
  // Starts a run and collects `buffers` device buffers of the left (and right) output.
  void Play(int buffers) {
    client = AttachAudio();
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(doc.StartPlaybackA(), 1);
    for (int i = 0; i < buffers; ++i) {
      std::vector<float> l, r;
      // The worker refills behind the callback: wait until the next block is there.
      ASSERT_TRUE(WaitFor([&](const std::vector<std::string>&) {
        return client->GetBlocksRendered() > client->GetBlocksTaken();
      })) << "buffer " << i;
      ASSERT_EQ(link.Buffer(&l, &r), S_OK) << "buffer " << i;
      left.insert(left.end(), l.begin(), l.end());
      right.insert(right.end(), r.begin(), r.end());
      if (i % 4 == 3) doc.OnTransportTick();
    }
  }
  // The file frame that sounds at output frame f, from the counting file (-1 for silence).
  int FileFrameAt(const std::vector<float>& out, size_t f) const {
    const float v = out[f];
    return v == 0.0f ? -1 : static_cast<int>(std::lround(v * 32768.0f));
  }

  std::string counting;
  std::u16string path;
  AudioStreamClient* client = nullptr;
  std::vector<float> left, right;
};

TEST_F(AudioScheduleTest, RegionPlaysAtItsSongTimeWithItsFades) {
  // 120 bpm: tick 576 is 0.3 s; the region is the file's first 0.5 s.
  SongWithBlock(576, 0, kSecond / 2);
  engine.SetPlayTick(0, 0);
  Play(24);
  const size_t start = kRate * 3 / 10, end = kRate * 8 / 10, fade = kRate / 200;  // 5 ms
  ASSERT_GT(left.size(), end + kFrames);
  for (size_t f = 0; f < start; f += 101) EXPECT_EQ(left[f], 0.0f) << f;
  // Fade-in: 1 ms volume steps from silence to the level over the first 5 ms.
  EXPECT_EQ(left[start], 0.0f);
  EXPECT_LT(left[start + fade / 2] * 32768.0f, fade / 2 * 0.7f);
  // Past the fade each output frame is the file frame it should be.
  for (size_t f = start + fade + 10; f < end - fade - 10; f += 997)
    EXPECT_NEAR(FileFrameAt(left, f), static_cast<int>(f - start), 1) << f;
  // Fade-out over the last 5 ms, then silence after the region's end.
  EXPECT_LT(left[end - 2], (end - start) / 32768.0f * 0.25f);
  for (size_t f = end + 1; f < end + kFrames; f += 53) EXPECT_EQ(left[f], 0.0f) << f;
}

TEST_F(AudioScheduleTest, VolumeEventsInsideTheFadeAreLeftToTheFade) {
  // A volume of 64 half-way into the fade-in, and one of 32 well after it.
  std::vector<Ev> ev = {Plain(1, EVK_CONTROL, 0, 7, 64), Plain(480, EVK_CONTROL, 0, 7, 32)};
  SongWithBlock(0, 0, kSecond / 2, 0, ev);
  Play(8);
  const float* gains = VolumeGainTable();
  // The fade rises in steps to the value in force at its end, 64 (the event inside the fade is
  // not sent on its own); later events take over from there.
  auto gainAt = [&](size_t f) { return left[f] / (f / 32768.0f); };
  const size_t mid = kRate / 400, after = kRate * 55 / 10000, late = kRate * 3 / 10;  // 2.5, 5.5 ms, 0.3 s
  EXPECT_GT(gainAt(mid), gains[20]);
  EXPECT_LT(gainAt(mid), gains[45]);
  EXPECT_NEAR(gainAt(after), gains[64], 0.01);
  EXPECT_NEAR(gainAt(late), gains[32], 0.005);
}

TEST_F(AudioScheduleTest, StereoChannelPlaysBothSides) {
  const std::string stereo = dir + "/stereo.wav";
  WriteCountingWave(stereo, 32000, true);
  path = Wide(stereo);
  SongWithBlock(0, 0, kSecond / 2, 4);
  client = AttachAudio();
  ASSERT_NE(client, nullptr);
  // The mixer joins channels 4 and 5; the song follows it.
  const DWORD join[2] = {1, 4};
  ASSERT_EQ(doc.GetMixerClient()->SetChannel(4, MIXER_SET_JOIN, join), S_OK);
  ASSERT_TRUE(doc.ReadMixerChannels());
  doc.SetEngine(nullptr);
  Play(4);
  const size_t f = kRate / 10;
  EXPECT_NEAR(FileFrameAt(left, f), static_cast<int>(f), 1);
  EXPECT_NEAR(FileFrameAt(right, f), static_cast<int>(f / 2), 1);
}

TEST_F(AudioScheduleTest, MutedTrackStaysInStep) {
  SongWithBlock(0, 0, kSecond / 2);
  client = AttachAudio();
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  const INT muted[2] = {0, 1}, open[2] = {0, 0};
  std::vector<float> out;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(WaitFor([&](const std::vector<std::string>&) {
      return client->GetBlocksRendered() > client->GetBlocksTaken();
    }));
    client->SetTrackStates(2, i >= 2 && i < 5 ? muted : open);
    std::vector<float> l;
    ASSERT_EQ(link.Buffer(&l), S_OK);
    out.insert(out.end(), l.begin(), l.end());
  }
  for (size_t f = 2 * kFrames; f < 5 * kFrames; f += 211) EXPECT_EQ(out[f], 0.0f) << f;
  // Unmuted again, the track sounds what belongs to this song time.
  for (size_t f = 5 * kFrames + 10; f < 8 * kFrames; f += 307) EXPECT_NEAR(FileFrameAt(out, f), static_cast<int>(f), 1) << f;
}

// The tempo changed while the song plays: the audio blocks ahead play from where the new tempo
// places them, in step with the MIDI events of the same ticks.
TEST_F(AudioScheduleTest, ATempoChangeWhilePlayingMovesTheAudioBlocksAhead) {
  SongWithBlock(8 * 3840, 0, kSecond / 2);
  client = AttachAudio();
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  ASSERT_EQ(doc.SetTempo(1000000), 1);  // 60 bpm from here on
  doc.AdvanceSchedule(kSecond / 2);
  CBlock* block = SongList<CBlock>::GetAt(SongList<CTrack>::GetAt(doc.Tracks().FindIndex(1))->Blocks().GetHeadPosition());
  const int scheduled = doc.Transport().tb.scheduleTick;
  // The file position of the next stretch is the song time from the block's start to it.
  EXPECT_NEAR(block->m_cursor.filePosition, doc.TickToTime(scheduled) - doc.TickToTime(8 * 3840),
              doc.TickToTime(1));
  doc.StopPlayback(0);
}

TEST_F(AudioScheduleTest, AMutedBlockIsSilent) {
  SongWithBlock(0, 0, kSecond / 2);
  SongList<CBlock>::GetAt(SongList<CTrack>::GetAt(doc.Tracks().FindIndex(1))->Blocks().GetHeadPosition())
      ->m_data.recordState = kBlockMuted;
  engine.SetPlayTick(0, 0);
  Play(16);
  ASSERT_GT(left.size(), static_cast<size_t>(kRate / 2));
  for (size_t f = 0; f < left.size(); f += 37) ASSERT_EQ(left[f], 0.0f) << f;
}

TEST_F(AudioScheduleTest, StopRemovesTheSourcesAndClearsTheBits) {
  SongWithBlock(0, 0, kSecond / 2);
  Play(2);
  EXPECT_EQ(client->GetSourceSetCount(), 1u);
  EXPECT_NE(client->GetState() & ACS_PLAYING, 0u);
  doc.StopPlayback(0);
  EXPECT_EQ(client->GetSourceSetCount(), 0u);
  EXPECT_EQ(client->GetState() & (ACS_PLAYING | ACS_START_MODE1 | ACS_START_MODE2), 0u);
}

// With an audio client, a stretch that ends with a stop, jump or loop end tells the played
// stream that the soft synths' sounding notes ended there (value 127); other stretches end 0.
TEST_F(AudioScheduleTest, AStretchEndingSoundingNotesSaysSoInThePlayedStream) {
  SongWithBlock(0, 0, kSecond / 2);
  client = AttachAudio();
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  struct Case {
    const char* name;
    DWORD flags;
    int value;
  } cases[] = {
      {"a stretch of the song", RANGE_SONG, 0},
      {"a start", RANGE_START, 0},
      {"a stop", RANGE_STOP, 127},
      {"a jump", 0x40000, 127},
      {"a loop's end", 0x100000, 127},
  };
  int tick = 3840;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int to = tick + (c.flags == RANGE_SONG ? 480 : 0);
    doc.ScheduleRange(tick, to, doc.TickToTime(tick), doc.TickToTime(to), c.flags, FALSE);
    const std::vector<Played> stream = PlayedStream();
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream.back().kind, EVK_OTHER);
    EXPECT_EQ(stream.back().time, to);
    EXPECT_EQ(stream.back().value, c.value);
    tick = to + 480;
  }
  doc.StopPlayback(0);
}

// Synchronised starts with an audio client: the client's output latency is kept for the run and
// the audio schedule reaches that much further than the two look-aheads, under MIDI clock and
// under time code alike; the MIDI schedule goes as far in song time.
TEST_F(AudioTest, SynchronisedStartsScheduleTheAudioOutputLatencyAhead) {
  link.SetOpenResult(256, 4800, 2048);  // 0.1 s of output latency at 48 kHz
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {})})});
  AudioStreamClient* client = AttachAudio();
  ASSERT_NE(client, nullptr);
  INT in = 0, out = 0;
  client->GetLatency(&in, &out);
  ASSERT_EQ(out, 4800);
  constexpr int64_t kLatency = 1000000;
  const struct {
    const char* name;
    int (CBrevanoDoc::*start)();
    bool clock;
  } cases[] = {{"MIDI clock", &CBrevanoDoc::StartPlaybackB, true}, {"time code", &CBrevanoDoc::StartPlaybackC, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.SetTempo(500000);  // the clock's tempo is the song's
    TB().startTarget = Bar(2);
    ASSERT_EQ((doc.*c.start)(), 1);
    EXPECT_EQ(TB().audioLatency, kLatency);
    const int64_t ahead = 2 * TB().lookAhead + kLatency;
    if (c.clock) {
      EXPECT_EQ(TB().clockAudioScheduleTime - doc.TickToTime(Bar(2)), ahead);
    }
    // Each step rounds to a tick.
    EXPECT_NEAR(TB().scheduleTick, doc.TimeToTick(doc.TickToTime(Bar(2)) + ahead), 3);
    doc.StopPlayback(0);
  }
}

}  // namespace
}  // namespace transporttest
