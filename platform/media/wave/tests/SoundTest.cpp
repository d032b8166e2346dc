// System sounds on the null audio device: files that play, files and calls that are refused,
// a sound that must not be stopped, stopping, and a sound played to its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/audio/WaveFile.h"
#include "platform/media/wave/Sound.h"

namespace {

// Looks the device up by its exact name, because its number depends on what else is listed.
// Returns -1 if there is none.
int FindOutput(const std::string& name) {
  const UINT n = waveOutGetNumDevs();
  for (UINT i = 0; i < n; ++i) {
    WAVEOUTCAPSA caps;
    if (waveOutGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR && name == caps.szPname) return static_cast<int>(i);
  }
  return -1;
}

std::string WriteFile(const char* name, const std::vector<BYTE>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

// A silent 16-bit mono WAVE file of `ms` milliseconds at 22050 Hz.
std::string WriteSilence(const char* name, int ms) {
  const WaveFormat fmt = MakeWaveFormat(WAVE_FORMAT_PCM, 1, 22050, 16);
  // Two bytes a sample: 3000 ms gives 132300 bytes. The zeros already in the vector are silence in
  // signed 16-bit samples.
  const DWORD data = 22050 * 2 * static_cast<DWORD>(ms) / 1000;
  std::vector<BYTE> bytes(44 + data, 0);
  BuildWaveHeader(bytes.data(), fmt, data);
  return WriteFile(name, bytes);
}

// Sends sounds to the null device, so the tests need no sound card while sounds still take their
// real time.
class SystemSound : public ::testing::Test {
 protected:
  void SetUp() override {
    const int device = FindOutput("Null Audio Device");
    ASSERT_GE(device, 0);
    zep::media::SetSoundDevice(static_cast<UINT>(device));
  }
  // A null name stops the current sound, so one still playing does not run on into the next test.
  void TearDown() override { PlaySound(nullptr, nullptr, 0); }
};

// SND_NODEFAULT matters to the refusal tests: with a default sound in its place, a missing file
// could still play something.
constexpr DWORD kMenuFlags = SND_ASYNC | SND_NODEFAULT | SND_NOSTOP | SND_NOWAIT | SND_FILENAME;

TEST_F(SystemSound, RefusedFilesAndCallsPlayNothing) {
  const std::string wave = WriteSilence("/short.wav", 50);
  const std::string text = WriteFile("/text.wav", std::vector<BYTE>(100, 'x'));
  // The header announces 4000 bytes of samples, but the file written ends right after its 44
  // header bytes.
  std::vector<BYTE> cut(44 + 4000, 0);
  BuildWaveHeader(cut.data(), MakeWaveFormat(WAVE_FORMAT_PCM, 1, 22050, 16), 4000);
  cut.resize(44);  // the header alone: no sample is there
  const std::string empty = WriteFile("/empty.wav", cut);
  const struct {
    const char* what;
    std::string path;
    DWORD flags;
  } rows[] = {
      {"no such file", ::testing::TempDir() + "/missing.wav", kMenuFlags},
      {"not a WAVE file", text, kMenuFlags},
      {"no samples", empty, kMenuFlags},
      {"a name that is not a file name", wave, SND_ASYNC},
  };
  for (const auto& r : rows) {
    // The counter is read anew for each row, so a sound that started and ended at once would still
    // be noticed.
    const int started = zep::media::SoundsStarted();
    EXPECT_FALSE(PlaySound(r.path.c_str(), nullptr, r.flags)) << r.what;
    EXPECT_EQ(zep::media::SoundsStarted(), started) << r.what;
    EXPECT_FALSE(zep::media::IsSoundPlaying()) << r.what;
  }
  // Device numbers run from 0 to the count minus one, so the count itself is the first invalid
  // one. SetUp selects the null device again for the next test.
  zep::media::SetSoundDevice(waveOutGetNumDevs());
  EXPECT_FALSE(PlaySound(wave.c_str(), nullptr, kMenuFlags)) << "no such device";
}

// The three-second file outlasts the steps, so the refusal comes from SND_NOSTOP. The counter
// tells a refused call, which leaves it at one more, from a replacement, which makes it two more.
TEST_F(SystemSound, ASoundPlayingIsKeptOnlyWhenAsked) {
  const std::string longer = WriteSilence("/long.wav", 3000);
  const int started = zep::media::SoundsStarted();
  ASSERT_TRUE(PlaySound(longer.c_str(), nullptr, kMenuFlags));
  EXPECT_TRUE(zep::media::IsSoundPlaying()) << "returns at once, the sound goes on";
  EXPECT_FALSE(PlaySound(longer.c_str(), nullptr, kMenuFlags)) << "not stopped for another";
  EXPECT_EQ(zep::media::SoundsStarted(), started + 1);
  EXPECT_TRUE(PlaySound(longer.c_str(), nullptr, kMenuFlags & ~SND_NOSTOP)) << "stopped and started anew";
  EXPECT_EQ(zep::media::SoundsStarted(), started + 2);
  EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
  EXPECT_FALSE(zep::media::IsSoundPlaying());
  // SND_NOSTOP is set again here, so success shows that the stop really freed the device.
  EXPECT_TRUE(PlaySound(longer.c_str(), nullptr, kMenuFlags)) << "nothing plays after the stop";
}

TEST_F(SystemSound, WithoutAsyncTheCallReturnsAtTheEnd) {
  const std::string wave = WriteSilence("/quarter.wav", 250);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PlaySound(wave.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT));
  // The file lasts 250 ms; the bound sits 50 ms lower to allow some slack in timing, yet a call
  // that returned at once would fail it.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_FALSE(zep::media::IsSoundPlaying());
  EXPECT_TRUE(PlaySound(wave.c_str(), nullptr, kMenuFlags)) << "the device is free again";
}

}  // namespace
