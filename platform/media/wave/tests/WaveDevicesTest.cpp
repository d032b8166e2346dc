/*
 * Drives the waveOut and waveIn calls on null devices, so that no sound card is needed. The
 * streaming tests open a device with Done::Callback, queue prepared buffers, start the stream and
 * poll the counter until the buffers come back. The counter, headers and sample memory must stay
 * alive while the stream can use them. Format checks use WAVE_FORMAT_QUERY, which asks whether a
 * format would open without opening a stream.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/midi/MidiDevices.h"
#include "platform/media/wave/Wave.h"

namespace {

// Gives the number of the first output with exactly this name, or -1, which callers must rule out
// before using it.
int FindOutput(const std::string& name) {
  const UINT n = waveOutGetNumDevs();
  for (UINT i = 0; i < n; ++i) {
    WAVEOUTCAPSA caps;
    if (waveOutGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR && name == caps.szPname) return static_cast<int>(i);
  }
  return -1;
}

// Counts returned buffers. The address passed as instance data at open comes back in the callback,
// and the counter is atomic because the callback may run on another thread.
struct Done {
  std::atomic<int> count{0};
  static void Callback(void*, UINT msg, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    // Open and close messages reach the same callback and must not be counted as buffers.
    if (msg == WOM_DONE || msg == WIM_DATA) ++reinterpret_cast<Done*>(instance)->count;
  }
};

// Builds a 16-bit format: 48000 Hz stereo gives a block align of 4 and 192000 bytes a second.
WAVEFORMATEX Format(int rate, int channels) {
  return {WAVE_FORMAT_PCM, static_cast<WORD>(channels), static_cast<DWORD>(rate),
          static_cast<DWORD>(rate * channels * 2), static_cast<WORD>(channels * 2), 16, 0};
}

TEST(WaveDevicesTest, NullDevicesAreListedWithTheirFormats) {
  for (const char* name : {"ALSA Null", "Null Audio Device"}) {
    const int id = FindOutput(name);
    ASSERT_GE(id, 0) << name;
    WAVEOUTCAPSA caps;
    ASSERT_EQ(waveOutGetDevCapsA(id, &caps, sizeof caps), MMSYSERR_NOERROR);
    // Both bits must be set, 44.1 kHz stereo and 22.05 kHz mono at 16 bits; other formats may be
    // reported as well.
    EXPECT_EQ(caps.dwFormats & (WAVE_FORMAT_4S16 | WAVE_FORMAT_2M16), WAVE_FORMAT_4S16 | WAVE_FORMAT_2M16) << name;
    const WAVEFORMATEX f = Format(48000, 2);
    EXPECT_EQ(waveOutOpen(nullptr, id, &f, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
  }
  // The device number is out of range in both calls. The null pointer must be reported first, and
  // with a valid structure the bad number shows.
  EXPECT_EQ(waveOutGetDevCapsA(waveOutGetNumDevs(), nullptr, 0), MMSYSERR_INVALPARAM);
  WAVEOUTCAPSA caps;
  EXPECT_EQ(waveOutGetDevCapsA(waveOutGetNumDevs(), &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

// Queued buffers complete in order, paced at the stream's rate.
TEST(WaveDevicesTest, OutputIsPacedAndBuffersReturn) {
  for (const char* name : {"ALSA Null", "Null Audio Device"}) {
    const int id = FindOutput(name);
    ASSERT_GE(id, 0);
    const WAVEFORMATEX f = Format(48000, 2);
    Done done;
    HWAVEOUT out = nullptr;
    ASSERT_EQ(waveOutOpen(&out, id, &f, reinterpret_cast<DWORD_PTR>(&Done::Callback),
                          reinterpret_cast<DWORD_PTR>(&done), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    // One buffer is 480 frames, 10 ms at 48000 Hz, or 1920 bytes.
    const int kBuffers = 10, kFrames = 480;  // 100 ms in all
    std::vector<std::vector<char>> data(kBuffers, std::vector<char>(kFrames * 4));
    std::vector<WAVEHDR> headers(kBuffers);
    // Pausing first keeps the ten buffers queued, so the second write of headers[0] below must be
    // refused, and the timing can begin exactly at the restart.
    ASSERT_EQ(waveOutPause(out), MMSYSERR_NOERROR);
    for (int i = 0; i < kBuffers; ++i) {
      headers[i] = {data[i].data(), static_cast<DWORD>(data[i].size()), 0, 0, 0, 0, nullptr, 0};
      ASSERT_EQ(waveOutPrepareHeader(out, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
      ASSERT_EQ(waveOutWrite(out, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(waveOutWrite(out, &headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(waveOutRestart(out), MMSYSERR_NOERROR);
    // The two-second limit lets the test fail instead of hanging if a buffer is not returned.
    while (done.count < kBuffers && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(2))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(done.count, kBuffers) << name;
    EXPECT_GT(ms, 90.0) << name;  // not sooner than the audio lasts
    // The upper bound is loose, so a busy machine does not fail the test.
    EXPECT_LT(ms, 1000.0) << name;
    MMTIME t{TIME_BYTES, {}};
    ASSERT_EQ(waveOutGetPosition(out, &t, sizeof t), MMSYSERR_NOERROR);
    // The position counts bytes played: 10 buffers of 480 frames at 4 bytes make 19200.
    EXPECT_EQ(t.u.cb, static_cast<DWORD>(kBuffers * kFrames * 4));
    for (auto& h : headers) {
      EXPECT_TRUE(h.dwFlags & WHDR_DONE);
      EXPECT_EQ(waveOutUnprepareHeader(out, &h, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
  }
}

// Follows two buffers: the first waits until the input starts and is then filled, the second is
// queued after the stop and comes back through the reset.
TEST(WaveDevicesTest, InputWaitsForStartAndResetReturnsBuffers) {
  const UINT n = waveInGetNumDevs();
  ASSERT_GE(n, 2u);
  const WAVEFORMATEX f = Format(44100, 1);
  Done done;
  HWAVEIN in = nullptr;
  ASSERT_EQ(waveInOpen(&in, n - 1, &f, reinterpret_cast<DWORD_PTR>(&Done::Callback),
                       reinterpret_cast<DWORD_PTR>(&done), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  // 441 mono samples last 10 ms at 44100 Hz. Filling with 1 tells recorded silence, which is 0,
  // from memory that was not written.
  std::vector<char> a(441 * 2, 1), b(441 * 2, 1);
  WAVEHDR ha{a.data(), static_cast<DWORD>(a.size()), 0, 0, 0, 0, nullptr, 0};
  WAVEHDR hb{b.data(), static_cast<DWORD>(b.size()), 0, 0, 0, 0, nullptr, 0};
  EXPECT_EQ(waveInAddBuffer(in, &ha, sizeof ha), WAVERR_UNPREPARED);
  waveInPrepareHeader(in, &ha, sizeof ha);
  waveInPrepareHeader(in, &hb, sizeof hb);
  waveInAddBuffer(in, &ha, sizeof ha);
  // Three times the buffer's length, so an input already running would have returned it by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(done.count, 0);  // not started
  ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
  for (int i = 0; i < 500 && done.count < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(done.count, 1);
  EXPECT_EQ(ha.dwBytesRecorded, a.size());
  EXPECT_EQ(a[0], 0);  // silence recorded
  waveInStop(in);
  waveInAddBuffer(in, &hb, sizeof hb);
  ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);
  // Checked without waiting, so the reset must have delivered the callback before it returned.
  EXPECT_EQ(done.count, 2);
  EXPECT_TRUE(hb.dwFlags & WHDR_DONE);
  EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

// Integer PCM of 8 to 32 bits opens on both null devices; a 24-bit input records whole frames.
TEST(WaveDevicesTest, FormatsByWidth) {
  // A valid block align is channels times bits divided by 8: two channels of 24 bits need 6, so 8
  // is refused.
  struct Case {
    WORD bits;
    WORD blockAlign;  // for two channels
    MMRESULT expected;
  } cases[] = {
      {8, 2, MMSYSERR_NOERROR}, {16, 4, MMSYSERR_NOERROR}, {24, 6, MMSYSERR_NOERROR}, {32, 8, MMSYSERR_NOERROR},
      {12, 3, WAVERR_BADFORMAT}, {24, 8, WAVERR_BADFORMAT},  // no such width; block align not the width's
  };
  for (const char* name : {"ALSA Null", "Null Audio Device"}) {
    const int id = FindOutput(name);
    ASSERT_GE(id, 0);
    for (const Case& c : cases) {
      WAVEFORMATEX f = Format(48000, 2);
      f.wBitsPerSample = c.bits;
      f.nBlockAlign = c.blockAlign;
      // Kept in step with the block align, so that a refusal is due to the width or the block
      // align alone.
      f.nAvgBytesPerSec = 48000 * c.blockAlign;
      EXPECT_EQ(waveOutOpen(nullptr, id, &f, 0, 0, WAVE_FORMAT_QUERY), c.expected) << name << " " << c.bits;
      EXPECT_EQ(waveInOpen(nullptr, waveInGetNumDevs() - 1, &f, 0, 0, WAVE_FORMAT_QUERY), c.expected) << c.bits;
    }
  }
  const WAVEFORMATEX f = {WAVE_FORMAT_PCM, 2, 44100, 44100 * 6, 6, 24, 0};
  Done done;
  HWAVEIN in = nullptr;
  ASSERT_EQ(waveInOpen(&in, waveInGetNumDevs() - 1, &f, reinterpret_cast<DWORD_PTR>(&Done::Callback),
                       reinterpret_cast<DWORD_PTR>(&done), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  // 441 frames of 6 bytes are 2646 bytes, 10 ms at 44100 Hz.
  std::vector<char> a(441 * 6, 1);
  WAVEHDR ha{a.data(), static_cast<DWORD>(a.size()), 0, 0, 0, 0, nullptr, 0};
  waveInPrepareHeader(in, &ha, sizeof ha);
  waveInAddBuffer(in, &ha, sizeof ha);
  ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
  for (int i = 0; i < 500 && done.count < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(done.count, 1);
  EXPECT_EQ(ha.dwBytesRecorded, a.size());
  // Counts every byte, because checking the first would miss a wrong frame size: at 4 bytes a
  // frame only 1764 would be cleared, leaving 882 ones at the end.
  EXPECT_EQ(std::count(a.begin(), a.end(), 0), static_cast<long>(a.size()));  // silence throughout
  waveInStop(in);
  EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

}  // namespace
