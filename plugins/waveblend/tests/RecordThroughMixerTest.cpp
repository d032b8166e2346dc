// A take recorded while the song's mixer is the audio mixer plug-in, registered by its module and
// found by the song as its mixer: the recorder writes the input as it came, the take lands where
// the link's round trip puts it, and every buffer of the recording is mixed (a buffer the mixer
// refuses fails the feed).
#include <string>

#include "interfaces/MPClient.h"
#include "main/transport/tests/AudioRecordFixture.h"
#include "plugins/waveblend/tests/HostedModule.h"

namespace {

using transporttest::kLatency;
using transporttest::kSecond;

class RecordThroughMixer : public transporttest::AudioRecordTest {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(m_hosted.Open(&why)) << why;
    transporttest::AudioRecordTest::SetUp();
  }
  void TearDown() override {
    transporttest::AudioRecordTest::TearDown();
    m_hosted.Close();
  }
  waveblendtest::HostedModule m_hosted;
};

TEST_F(RecordThroughMixer, ATakeIsRecordedAsItCameWhileTheAudioMixerMixes) {
  ArmedSong({0});
  IMPMixerClient* mixer = doc.GetMixerClient();
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(doc.GetMasterPluginManager()->GetMixerClient(), mixer) << "the plug-in, not the stand-in";
  doc.MutableSettings().recordBitDepthCode = 1;  // 16 bits
  marks = {4800, 30000, 60000};
  ASSERT_EQ(doc.StartRecording(), 1);
  ASSERT_NE(client->GetRecorder(), nullptr);
  Schedule(0, 2 * kSecond);
  Feed(40);
  ASSERT_EQ(doc.StopRecording(), 1);
  const auto takes = Takes();
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(takes[0].path, dir + "/take.wav");
  EXPECT_EQ(takes[0].startTick, 0);
  EXPECT_EQ(takes[0].regionStart, kLatency) << "the mixer adds no latency of its own";
  const auto samples = Samples(dir + "/take.wav");
  ASSERT_EQ(samples.size(), static_cast<size_t>(fed));
  for (int64_t m : marks) EXPECT_EQ(samples[static_cast<size_t>(m)], 16384) << m;
  EXPECT_EQ(samples[100], 0);
}

}  // namespace
