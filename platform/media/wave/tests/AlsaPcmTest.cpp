// ALSA streams on a device that fails as sound cards do (the tests' plug-in in place of ALSA's
// "null" PCM).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/wave/PcmBackend.h"
#include "testing/FailingAlsaPcm.h"

namespace {

class AlsaPcmTest : public ::testing::Test {
 protected:
  // An output stream of 16-bit stereo at 48 kHz in two 1024-frame periods on a device of that mode.
  std::unique_ptr<media::PcmStream> Open(const std::string& mode) {
    device.emplace(mode);
    if (!device->InPlace()) return nullptr;
    return media::OpenPcm({"test device", "null"}, true, 48000, 2, 1024, 2, 2);
  }
  std::optional<zep::testing::FailingAlsaPcm> device;
};

TEST_F(AlsaPcmTest, ADeviceThatWillNotStartSaysSo) {
  auto pcm = Open("refuse");
  ASSERT_NE(pcm, nullptr);
  EXPECT_FALSE(pcm->Start());
}

// A device that plays nothing: its free room is filled, and a wait for more gives up at its time.
TEST_F(AlsaPcmTest, AWaitOnAStalledDeviceEndsAtItsTime) {
  auto pcm = Open("stall");
  ASSERT_NE(pcm, nullptr);
  ASSERT_TRUE(pcm->Start());
  const int period = pcm->PeriodFrames();
  ASSERT_GT(period, 0);
  EXPECT_TRUE(pcm->Wait(period, 200)) << "the start leaves one period of room";
  std::vector<char> block(static_cast<size_t>(period) * 4, 0);
  ASSERT_TRUE(pcm->Transfer(block.data(), period));
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(pcm->Wait(period, 300));
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LE(waited, std::chrono::milliseconds(2000));
}

}  // namespace
