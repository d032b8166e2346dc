#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioDeviceManager.h"
#include "engine/tests/DeviceByName.h"
#include "engine/tests/StreamLockHolder.h"
#include "engine/tests/TestHost.h"
#include "platform/media/wave/PcmBackend.h"
#include "platform/rt/Clock.h"
#include "platform/win32/Profile.h"
#include "platform/com/Com.h"
#include "testing/FailingAlsaPcm.h"

namespace {

using namespace engine;
using engine::test::TestHost;

class DeviceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    host = new TestHost;
    host->AddRef();
  }
  void TearDown() override {
    manager.ReleaseCallback();
    host->Release();
    CoUninitialize();
  }
  // Index of a wave output by name, -1 when missing.
  int WaveOutput(const char* name) { return DeviceByName(manager, ENGINE_KIND_WAVE_OUT, name); }
  // Selects a wave output without input at 48 kHz, 16-bit.
  void SelectWave(const char* name) {
    const int out = WaveOutput(name);
    ASSERT_GE(out, 0) << name;
    ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_WAVE_IN, -1, 0), S_OK);
    ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_WAVE_OUT, out, 2), S_OK);
    ASSERT_EQ(manager.SetMode(ENGINE_MODE_WAVE, 1), S_OK);
    ASSERT_EQ(manager.SetSampleRate(48000), S_OK);
  }

  AudioDeviceManager manager{nullptr};
  TestHost* host = nullptr;
};

TEST_F(DeviceManagerTest, InvalidKindsAndArguments) {
  struct Case {
    const char* what;
    HRESULT result;
    HRESULT expected;
  };
  INT count = 99;
  INT three[3];
  const HRESULT kind3 = manager.EnumerateDevices(3, &count);
  EXPECT_EQ(count, 0);
  char name[8];
  const Case cases[] = {
      {"kind 3", kind3, E_INVALIDARG},
      {"kind 7", manager.EnumerateDevices(7, &count), E_INVALIDARG},
      {"null count", manager.EnumerateDevices(ENGINE_KIND_WAVE_OUT, nullptr), E_POINTER},
      {"open without callback", manager.Open(three), E_FAIL},
      {"start while closed", manager.Start(), E_FAIL},
      {"close while closed", manager.Close(), E_FAIL},
      {"rate not in the table", manager.SetSampleRate(44000), E_INVALIDARG},
      {"mode 3", manager.SetMode(3, 1), E_INVALIDARG},
      {"wave format 4", manager.SetMode(ENGINE_MODE_WAVE, 4), E_INVALIDARG},
      {"8-bit wave has no rates", manager.SetMode(ENGINE_MODE_WAVE, 0), E_FAIL},
      {"driver mode without a driver", manager.SetMode(ENGINE_MODE_ASIO, 0), E_FAIL},
      {"mono output", manager.SelectDevice(ENGINE_KIND_WAVE_OUT, 0, 1), E_INVALIDARG},
      {"missing wave device", manager.SelectDevice(ENGINE_KIND_WAVE_OUT, 999, 2), E_INVALIDARG},
      {"name into size 0", manager.GetDeviceName(ENGINE_KIND_WAVE_OUT, 0, name, 0, nullptr), E_INVALIDARG},
      {"device command of mode 3", manager.DeviceCommand(3, 0, 0, 0), E_INVALIDARG},
      {"unknown wave command", manager.DeviceCommand(ENGINE_MODE_WAVE, 2, 0, 0), E_NOTIMPL},
      {"unknown driver command", manager.DeviceCommand(ENGINE_MODE_ASIO, 6, 0, 0), E_NOTIMPL},
      {"info kind 9", manager.GetInfo(9, nullptr, nullptr), E_NOTIMPL},
      {"meter without pointers", manager.GetInfo(2, nullptr, nullptr), E_POINTER},
      {"timing while closed", manager.GetInfo(3, &three[0], &three[1]), E_FAIL},
      {"clock record while closed", [&] { ClockRecord r; return manager.GetClockRecord(&r); }(), E_FAIL},
      {"channel format while closed", manager.GetChannelFormat(0, three), E_FAIL},
      {"release without callback", manager.ReleaseCallback(), E_FAIL},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  INT a = -1;
  ASSERT_EQ(manager.GetInfo(0, &a, nullptr), S_OK);
  EXPECT_EQ(a, 512);
}

TEST_F(DeviceManagerTest, CallbackRules) {
  host->windowFails = true;
  EXPECT_EQ(manager.SetCallback(host), E_FAIL);
  host->windowFails = false;
  ASSERT_EQ(manager.SetCallback(host), S_OK);
  EXPECT_EQ(manager.SetCallback(host), E_FAIL);  // one callback at a time
  EXPECT_EQ(manager.ReleaseCallback(), S_OK);
  EXPECT_EQ(manager.ReleaseCallback(), E_FAIL);
}

TEST_F(DeviceManagerTest, WaveListsNamesAndChannels) {
  INT outs = 0, ins = 0;
  ASSERT_EQ(manager.EnumerateDevices(ENGINE_KIND_WAVE_OUT, &outs), S_OK);
  ASSERT_EQ(manager.EnumerateDevices(ENGINE_KIND_WAVE_IN, &ins), S_OK);
  EXPECT_GE(outs, 2);
  EXPECT_GE(ins, 2);
  INT same = 0;
  manager.EnumerateDevices(ENGINE_KIND_WAVE_OUT2, &same);
  EXPECT_EQ(same, outs);
  const int null = WaveOutput("Null Audio Device");
  ASSERT_GE(null, 0);
  char small[5];
  INT needed = 0;
  ASSERT_EQ(manager.GetDeviceName(ENGINE_KIND_WAVE_OUT, null, small, sizeof small, &needed), S_OK);
  EXPECT_STREQ(small, "Null");
  EXPECT_EQ(needed, static_cast<INT>(std::strlen("Null Audio Device") + 1));
  DWORD masks[4];
  ASSERT_EQ(manager.GetDeviceFormats(nullptr, ENGINE_KIND_WAVE_OUT, null, 2, masks), S_OK);
  for (int width = 0; width < 4; ++width)  // the null device takes every width and rate
    EXPECT_EQ(masks[width], 0x1u | 0x2u | 0x4u | 0x20u | 0x80u) << width;
  EXPECT_EQ(manager.GetDeviceFormats(nullptr, ENGINE_KIND_WAVE_OUT, null, 3, masks), E_INVALIDARG);

  SelectWave("Null Audio Device");
  INT in = -1, out = -1;
  ASSERT_EQ(manager.GetChannelCounts(&in, &out), S_OK);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 2);
  char buffer[64];
  auto info = reinterpret_cast<ChannelInfo*>(buffer);
  ASSERT_EQ(manager.GetChannelInfo(0, 1, info, 20, &needed), S_OK);
  EXPECT_EQ(info->state, 0);
  EXPECT_EQ(info->channelCount, 2);
  EXPECT_STREQ(info->name, "Null");  // size - 16 characters
  EXPECT_EQ(manager.GetChannelInfo(0, 2, info, 64, &needed), E_INVALIDARG);
  EXPECT_EQ(manager.GetChannelInfo(0, 0, info, 15, &needed), E_INVALIDARG);
}

TEST_F(DeviceManagerTest, WaveSettingsRecord) {
  DWORD r[8];
  ASSERT_EQ(manager.DeviceCommand(ENGINE_MODE_WAVE, 0, reinterpret_cast<INT_PTR>(r), 0), S_OK);
  const DWORD defaults[8] = {4096, 128, 80, 80, 1, 2, 0, 0};
  EXPECT_EQ(std::memcmp(r, defaults, sizeof r), 0);
  struct Case {
    DWORD in[8];
    HRESULT expected;
    DWORD after[8];
  };
  const Case cases[] = {
      {{0, 256, 0, 0, 0, 9, 9, 9}, S_OK, {4096, 256, 80, 80, 1, 2, 0, 0}},  // zeros keep, word 4 = 0 keeps 4..7
      {{2048, 0, 0, 0, 3, 4, 5, 1}, S_OK, {2048, 256, 80, 80, 3, 4, 5, 1}},
      {{1, 1, 1, 1, 3, 0, 5, 1}, E_INVALIDARG, {2048, 256, 80, 80, 3, 4, 5, 1}},  // word 5 must be set
      {{1, 1, 1, 1, 3, 4, 5, 2}, E_INVALIDARG, {2048, 256, 80, 80, 3, 4, 5, 1}},  // word 7 is 0 or 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manager.DeviceCommand(ENGINE_MODE_WAVE, 1, reinterpret_cast<INT_PTR>(c.in), 0), c.expected);
    manager.DeviceCommand(ENGINE_MODE_WAVE, 0, reinterpret_cast<INT_PTR>(r), 0);
    EXPECT_EQ(std::memcmp(r, c.after, sizeof r), 0);
  }
}

TEST_F(DeviceManagerTest, OpenTwiceGivesTheFirstResultAndStopClosesAnOpenStream) {
  ASSERT_EQ(manager.SetCallback(host), S_OK);
  SelectWave("Null Audio Device");
  ASSERT_EQ(manager.SetSampleRate(44100), S_OK);
  INT first[3] = {}, second[3] = {};
  ASSERT_EQ(manager.Open(first), S_OK);
  EXPECT_EQ(first[0], 512);
  EXPECT_EQ(first[1], 16384);
  EXPECT_EQ(first[2], 512);
  ASSERT_EQ(manager.Open(second), S_OK);
  EXPECT_EQ(std::memcmp(first, second, sizeof first), 0);
  INT f[2];
  EXPECT_EQ(manager.GetChannelFormat(0, f), E_INVALIDARG);  // no input open
  EXPECT_EQ(manager.GetInfo(4, reinterpret_cast<INT*>(1), nullptr), E_FAIL);
  EXPECT_EQ(manager.Stop(), S_OK);
  EXPECT_EQ(manager.RunState(), 0);
  EXPECT_EQ(host->buffers, 0);
}

// Streams through a wave device for about two seconds.
void StreamWave(DeviceManagerTest* t, AudioDeviceManager& m, TestHost* host, int ms) {
  INT r[3];
  ASSERT_EQ(m.Open(r), S_OK);
  ASSERT_EQ(m.Start(), S_OK);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  INT a = 0, b = 0;
  ASSERT_EQ(m.GetInfo(3, &a, &b), S_OK);
  EXPECT_EQ(b, r[1]);
  ClockRecord clock;
  ASSERT_EQ(m.GetClockRecord(&clock), S_OK);
  EXPECT_EQ(clock.nominalRate, 48000u);
  const int counted = host->buffers;
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_EQ(m.Stop(), S_OK);
  // The device returns one buffer per period of its clock; the cycle runs once for each.
  const double expected = secs * 48000 / r[2];
  EXPECT_LE(counted, expected * 1.05 + 2) << "buffers";
  EXPECT_GE(counted, expected * 0.75) << "buffers";
  (void)t;
}

TEST_F(DeviceManagerTest, AlsaNullPcmStreamsOneCallbackPerBufferWithoutDropouts) {
  ASSERT_EQ(manager.SetCallback(host), S_OK);
  SelectWave("ALSA Null");
  StreamWave(this, manager, host, 2000);
  EXPECT_EQ(manager.DropoutCount(), 0);
  EXPECT_EQ(host->dropoutNotices, 0);
  EXPECT_EQ(host->outputs, 2);
  EXPECT_EQ(host->inputs, 0);
}

TEST_F(DeviceManagerTest, FailingCallbackGivesSilentBuffersAndTheStreamGoesOn) {
  ASSERT_EQ(manager.SetCallback(host), S_OK);
  host->failEvery = 3;
  host->checkSilence = true;
  host->frames = 512;
  SelectWave("Null Audio Device");
  StreamWave(this, manager, host, 600);
  EXPECT_GT(host->buffers, 40);
  EXPECT_EQ(host->silenceErrors, 0);
}

TEST_F(DeviceManagerTest, StalledHostCountsOneReportedDropout) {
  ASSERT_EQ(manager.SetCallback(host), S_OK);
  host->stallAt = 60;
  host->stallMs = 600;  // longer than the whole queue
  SelectWave("Null Audio Device");
  INT r[3];
  ASSERT_EQ(manager.Open(r), S_OK);
  ASSERT_EQ(manager.Start(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(manager.Stop(), S_OK);
  EXPECT_GE(manager.DropoutCount(), 10000);  // output dropouts count 10000 each
  EXPECT_EQ(host->dropoutNotices, 1);        // reported once per stream
}

TEST_F(DeviceManagerTest, WaveStreamWithInput) {
  ASSERT_EQ(manager.SetCallback(host), S_OK);
  INT ins = 0;
  manager.EnumerateDevices(ENGINE_KIND_WAVE_IN, &ins);
  ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_WAVE_IN, ins - 1, 1), S_OK);  // our null device, mono
  ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_WAVE_OUT, WaveOutput("Null Audio Device"), 2), S_OK);
  ASSERT_EQ(manager.SetMode(ENGINE_MODE_WAVE, 1), S_OK);
  ASSERT_EQ(manager.SetSampleRate(48000), S_OK);
  INT r[3];
  ASSERT_EQ(manager.Open(r), S_OK);
  INT format[2];
  ASSERT_EQ(manager.GetChannelFormat(0, format), S_OK);
  EXPECT_EQ(format[0], 1);
  EXPECT_EQ(format[1], 1);  // 16-bit, not interleaved
  ASSERT_EQ(manager.Start(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(manager.Stop(), S_OK);
  EXPECT_GT(host->buffers, 20);
  EXPECT_TRUE(host->inputSeen);
  EXPECT_EQ(host->inputs, 2);
}

TEST_F(DeviceManagerTest, MeterReadsAverageLoadAndResets) {
  ASSERT_EQ(manager.SetCallback(host), S_OK);
  INT a = -1, b = -1;
  ASSERT_EQ(manager.GetInfo(2, &a, &b), S_OK);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  SelectWave("Null Audio Device");
  INT r[3];
  ASSERT_EQ(manager.Open(r), S_OK);
  ASSERT_EQ(manager.Start(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(manager.GetInfo(2, &a, &b), S_OK);
  EXPECT_GE(a, 0);
  EXPECT_LT(a, 100);
  EXPECT_GE(b, 0);
  manager.Stop();
}

}  // namespace

namespace {

using namespace engine;

// The "show" key of the ini file set for one manager's test, with a host, and the null wave
// device selected for output.
class ShowKey {
 public:
  explicit ShowKey(const char* value) {
    EXPECT_TRUE(WritePrivateProfileStringA("debug", "show", value, "merluneaudio.ini"));
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    host = new engine::test::TestHost;
    host->AddRef();
  }
  ~ShowKey() {
    WritePrivateProfileStringA("debug", "show", nullptr, "merluneaudio.ini");
    host->Release();
    CoUninitialize();
  }
  void SelectNullOutput(AudioDeviceManager& manager) {
    ASSERT_EQ(manager.SetCallback(host), S_OK);
    INT n = 0;
    manager.EnumerateDevices(ENGINE_KIND_WAVE_OUT, &n);
    ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_WAVE_IN, -1, 0), S_OK);
    ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_WAVE_OUT, n - 1, 2), S_OK);  // our null device is last
    ASSERT_EQ(manager.SetMode(ENGINE_MODE_WAVE, 1), S_OK);
  }
  // Streams the null output at 48 kHz, the host stalling `ms` in buffer `at`.
  void StreamStalling(AudioDeviceManager& manager, int at, int ms) {
    SelectNullOutput(manager);
    ASSERT_EQ(manager.SetSampleRate(48000), S_OK);
    host->stallAt = at;
    host->stallMs = ms;
    INT r[3];
    ASSERT_EQ(manager.Open(r), S_OK);
    ASSERT_EQ(manager.Start(), S_OK);
  }
  engine::test::TestHost* host;
};

// The manager is made without waiting for the time stamp's rate: a stream, opened at once, still
// reports it ("show" 2), as the clock gives it.
TEST(DeviceManagerIniTest, ShowKeyTwoReportsTheStampTicksPerMillisecond) {
  ShowKey show("2");
  AudioDeviceManager manager(nullptr);
  show.SelectNullOutput(manager);
  INT r[3];
  ASSERT_EQ(manager.Open(r), S_OK);
  ASSERT_EQ(manager.Start(), S_OK);
  const int64_t ns0 = zep::rt::MonotonicNs();
  const uint64_t stamp0 = zep::rt::CycleStamp();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double expected =
      static_cast<double>(zep::rt::CycleStamp() - stamp0) * 1e6 / static_cast<double>(zep::rt::MonotonicNs() - ns0);
  INT a = 0, b = 0;
  ASSERT_EQ(manager.GetInfo(2, &a, &b), S_OK);
  manager.Stop();
  EXPECT_NEAR(a, expected, expected * 0.03);
  manager.ReleaseCallback();
}

TEST(DeviceManagerIniTest, ShowKeySixReportsDropoutsAndKeepsThePeak) {
  ShowKey show("6");
  {
    AudioDeviceManager manager(nullptr);
    show.StreamStalling(manager, 20, 500);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    INT a = 0, b = 0, a2 = 0, b2 = 0;
    ASSERT_EQ(manager.GetInfo(2, &a, &b), S_OK);
    ASSERT_EQ(manager.GetInfo(2, &a2, &b2), S_OK);
    manager.Stop();
    EXPECT_GE(a, 10000);
    EXPECT_EQ(a, manager.DropoutCount());
    EXPECT_GE(b2, b);  // the peak was not cleared by the first read
    manager.ReleaseCallback();
  }
}

// A status query holding the stream lock never holds up the buffer cycle: the buffers go on, and
// what the cycles measured meanwhile (a stalled buffer's dropouts and load) reaches the meter once
// the lock is free.
TEST(DeviceManagerIniTest, BuffersGoOnWhileTheStreamLockIsHeldAndTheirMeasuresAreKept) {
  ShowKey show("6");
  auto* host = show.host;
  AudioDeviceManager manager(nullptr);
  show.StreamStalling(manager, 30, 500);
  auto waitFor = [&](int buffers, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (host->buffers < buffers && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return host->buffers >= buffers;
  };
  ASSERT_TRUE(waitFor(5, 5000));
  bool wentOn = false;
  {
    const StreamLockHolder held(manager);
    wentOn = waitFor(host->stallAt + 30, 5000);
  }
  EXPECT_TRUE(wentOn) << "the buffers stopped at " << host->buffers << " while the lock was held";
  ASSERT_TRUE(waitFor(host->buffers + 5, 5000));
  INT a = 0, b = 0;
  ASSERT_EQ(manager.GetInfo(2, &a, &b), S_OK);
  manager.Stop();
  EXPECT_GE(a, 10000);  // the stalled buffer's output dropout
  EXPECT_EQ(a, manager.DropoutCount());
  EXPECT_GE(b, 100);  // and its load, a buffer's time over
  manager.ReleaseCallback();
}

TEST(DeviceManagerChangeTest, DeviceChangeEvents) {
  AudioDeviceManager manager(nullptr);
  INT n = 0;
  manager.EnumerateDevices(ENGINE_KIND_WAVE_OUT, &n);
  manager.EnumerateDevices(ENGINE_KIND_WAVE_IN, &n);
  struct Case {
    INT event;
    INT expected;
  };
  // Nothing changed on the machine: no bits for the handled events, none for the others.
  for (const Case& c : {Case{7, 0}, Case{0x8000, 0}, Case{0x8004, 0}, Case{0x18, 0}, Case{0x8005, 0}}) {
    INT result = -1;
    ASSERT_EQ(manager.OnDeviceChange(c.event, nullptr, &result), S_OK);
    EXPECT_EQ(result, c.expected) << c.event;
  }
  EXPECT_EQ(manager.OnDeviceChange(7, nullptr, nullptr), E_POINTER);
  // Keep-driver flag and idle release are refused while a stream is open, allowed when closed.
  EXPECT_EQ(manager.GetInfo(4, reinterpret_cast<INT*>(1), nullptr), S_OK);
  EXPECT_EQ(manager.GetInfo(5, nullptr, nullptr), S_OK);
}

}  // namespace

namespace {

using namespace engine;

// Plugged devices of those names that stream as our null device.
std::vector<media::PcmDevice> NullPlugs(const std::vector<std::string>& names) {
  std::vector<media::PcmDevice> devices;
  for (const std::string& name : names) devices.push_back({name, ""});
  return devices;
}

// A device pulled while the program runs: only the loss of the selected device itself reports
// the wave selection gone (bit 0x4), whichever place the pulled device had in the list. Every
// change of the count reports 0x80000000.
TEST_F(DeviceManagerTest, PulledDeviceIsJudgedByTheSelectedRecordItself) {
  struct Case {
    const char* selected;
    std::vector<std::string> left;  // plugged devices after the pull
    bool selectedGone;
  };
  const Case cases[] = {
      {"Plug B", {"Plug B", "Plug C"}, false},  // a device before the selection goes
      {"Plug B", {"Plug A", "Plug C"}, true},   // the selection itself goes
      {"Plug B", {"Plug A", "Plug B"}, false},  // a device after the selection goes
      {"Plug A", {"Plug B", "Plug C"}, true},
  };
  for (const Case& c : cases) {
    media::SetPluggedPcmDevices(true, NullPlugs({"Plug A", "Plug B", "Plug C"}));
    AudioDeviceManager fresh(nullptr);
    INT n = 0;
    ASSERT_EQ(fresh.EnumerateDevices(ENGINE_KIND_WAVE_IN, &n), S_OK);
    ASSERT_EQ(fresh.EnumerateDevices(ENGINE_KIND_WAVE_OUT, &n), S_OK);
    int index = -1;
    for (INT i = 0; i < n && index < 0; ++i) {
      char name[64];
      if (SUCCEEDED(fresh.GetDeviceName(ENGINE_KIND_WAVE_OUT, i, name, sizeof name, nullptr)) &&
          std::string(name) == c.selected)
        index = i;
    }
    ASSERT_GE(index, 0) << c.selected;
    ASSERT_EQ(fresh.SelectDevice(ENGINE_KIND_WAVE_IN, -1, 0), S_OK);
    ASSERT_EQ(fresh.SelectDevice(ENGINE_KIND_WAVE_OUT, index, 2), S_OK);
    ASSERT_EQ(fresh.SetMode(ENGINE_MODE_WAVE, 1), S_OK);

    media::SetPluggedPcmDevices(true, NullPlugs(c.left));
    INT result = 0;
    ASSERT_EQ(fresh.OnDeviceChange(7, nullptr, &result), S_OK);
    EXPECT_TRUE(result & static_cast<INT>(0x80000000u)) << c.selected << " " << c.left[0];
    EXPECT_EQ((result & 0x4) != 0, c.selectedGone) << c.selected << " " << c.left[0];
    INT after = 0;
    ASSERT_EQ(fresh.EnumerateDevices(ENGINE_KIND_WAVE_OUT, &after), S_OK);
    EXPECT_EQ(after, n - 1);
  }
  media::SetPluggedPcmDevices(true, {});
}

TEST(KernelStreamingTest, NullDeviceStreamsWithTwoBuffers) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  auto host = new engine::test::TestHost;
  host->AddRef();
  {
    AudioDeviceManager manager(nullptr);
    INT outs = 0, ins = 0;
    ASSERT_EQ(manager.EnumerateDevices(ENGINE_KIND_KS_OUT, &outs), S_OK);
    ASSERT_EQ(manager.EnumerateDevices(ENGINE_KIND_KS_IN, &ins), S_OK);
    ASSERT_GE(outs, 1);
    char name[64];
    ASSERT_EQ(manager.GetDeviceName(ENGINE_KIND_KS_OUT, outs - 1, name, sizeof name, nullptr), S_OK);
    EXPECT_STREQ(name, "Null Audio Device");
    DWORD masks[4];
    EXPECT_EQ(manager.GetDeviceFormats(nullptr, ENGINE_KIND_KS_OUT, outs - 1, 1, masks), E_INVALIDARG);  // outputs are stereo
    ASSERT_EQ(manager.GetDeviceFormats(nullptr, ENGINE_KIND_KS_OUT, outs - 1, 2, masks), S_OK);
    for (int width = 0; width < 4; ++width) EXPECT_EQ(masks[width], 0x1u | 0x2u | 0x4u | 0x20u | 0x80u) << width;
    ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_KS_IN, -1, 0), S_OK);
    ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_KS_OUT, outs - 1, 2), S_OK);
    EXPECT_EQ(manager.SetMode(ENGINE_MODE_KS, 4), E_INVALIDARG);
    ASSERT_EQ(manager.SetMode(ENGINE_MODE_KS, 1), S_OK);
    ASSERT_EQ(manager.SetSampleRate(48000), S_OK);
    const DWORD bad[3] = {1, 1, 0}, good[3] = {1, 2, 0};
    EXPECT_EQ(manager.DeviceCommand(ENGINE_MODE_KS, 2, reinterpret_cast<INT_PTR>(bad), 0), E_INVALIDARG);
    EXPECT_EQ(manager.DeviceCommand(ENGINE_MODE_KS, 2, reinterpret_cast<INT_PTR>(good), 0), S_OK);
    INT in = -1, out = -1;
    ASSERT_EQ(manager.GetChannelCounts(&in, &out), S_OK);
    EXPECT_EQ(in, 0);
    EXPECT_EQ(out, 2);
    ASSERT_EQ(manager.SetCallback(host), S_OK);
    INT r[3];
    ASSERT_EQ(manager.Open(r), S_OK);
    EXPECT_EQ(r[0], 512);
    EXPECT_EQ(r[1], r[2]);  // two buffers: the output latency is one buffer
    ASSERT_EQ(manager.Start(), S_OK);
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int counted = host->buffers;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(manager.Stop(), S_OK);
    // 500 ms of 512-frame buffers at 48 kHz is about 47; a busy machine may wake the test later,
    // so the upper bound follows the time that really went by (two buffers ahead at most).
    EXPECT_GE(counted, 30);
    EXPECT_LE(counted, static_cast<int>(seconds * 48000 / 512) + 3);
    EXPECT_EQ(host->outputs, 2);
    manager.ReleaseCallback();
  }
  host->Release();
  CoUninitialize();
}

}  // namespace

namespace {

// The buffer count is how many buffers the device holds: a stream of n buffers runs its first n
// cycles back to back, then one per buffer played (n - 1 buffers of output latency). Buffers of 2048 frames at
// 48 kHz (43 ms) keep the check far from scheduling noise.
TEST(KernelStreamingTest, BufferCountSetsTheQueueDepth) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  struct Case {
    DWORD buffers;
    int quick;  // cycles that must start within one buffer of the first
  };
  for (const Case c : {Case{2, 2}, Case{5, 5}}) {
    SCOPED_TRACE(c.buffers);
    auto host = new engine::test::TestHost;
    host->AddRef();
    {
      AudioDeviceManager manager(nullptr);
      INT outs = 0;
      ASSERT_EQ(manager.EnumerateDevices(ENGINE_KIND_KS_OUT, &outs), S_OK);
      ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_KS_IN, -1, 0), S_OK);
      ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_KS_OUT, outs - 1, 2), S_OK);  // our null device is last
      ASSERT_EQ(manager.SetMode(ENGINE_MODE_KS, 1), S_OK);
      ASSERT_EQ(manager.SetSampleRate(48000), S_OK);
      const DWORD settings[3] = {4, c.buffers, 0};
      ASSERT_EQ(manager.DeviceCommand(ENGINE_MODE_KS, 2, reinterpret_cast<INT_PTR>(settings), 0), S_OK);
      ASSERT_EQ(manager.SetCallback(host), S_OK);
      INT r[3];
      ASSERT_EQ(manager.Open(r), S_OK);
      ASSERT_EQ(r[0], 2048);
      EXPECT_EQ(r[1], 2048 * static_cast<int>(c.buffers - 1));
      ASSERT_EQ(manager.Start(), S_OK);
      while (host->buffers < c.quick + 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ASSERT_EQ(manager.Stop(), S_OK);
      manager.ReleaseCallback();
    }
    const int64_t bufferNs = 2048LL * 1000000000 / 48000;
    const int64_t first = host->callNs[0];
    EXPECT_LT(host->callNs[c.quick - 1] - first, bufferNs / 2);
    // The device is full now: the next cycle waits for a buffer to play.
    EXPECT_GT(host->callNs[c.quick] - first, bufferNs / 2);
    host->Release();
  }
  CoUninitialize();
}

// A card that opens but will not run: the start of either direction's stream fails, and the
// stream's start says so rather than leaving the program waiting on a device that never moves.
TEST(KernelStreamingTest, AStreamThatWillNotStartFailsTheStart) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  zep::testing::FailingAlsaPcm refusing("refuse");
  ASSERT_TRUE(refusing.InPlace()) << "ZEP_BIN_DIR is not set";
  struct Case {
    bool refusingOutput;  // else the input refuses, beside our null output
  };
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.refusingOutput ? "output" : "input");
    media::SetPluggedPcmDevices(c.refusingOutput, {{"Refusing card", "null"}});
    auto host = new engine::test::TestHost;
    host->AddRef();
    {
      AudioDeviceManager manager(nullptr);
      const int out = DeviceByName(manager, ENGINE_KIND_KS_OUT, c.refusingOutput ? "Refusing card" : "Null Audio Device");
      const int in = c.refusingOutput ? -1 : DeviceByName(manager, ENGINE_KIND_KS_IN, "Refusing card");
      ASSERT_GE(out, 0);
      ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_KS_IN, in, 2), S_OK);
      ASSERT_EQ(manager.SelectDevice(ENGINE_KIND_KS_OUT, out, 2), S_OK);
      ASSERT_EQ(manager.SetMode(ENGINE_MODE_KS, 1), S_OK);
      ASSERT_EQ(manager.SetSampleRate(48000), S_OK);
      ASSERT_EQ(manager.SetCallback(host), S_OK);
      INT r[3];
      ASSERT_EQ(manager.Open(r), S_OK);
      EXPECT_EQ(manager.Start(), E_FAIL);
      EXPECT_EQ(manager.Close(), S_OK);
      manager.ReleaseCallback();
    }
    host->Release();
    media::SetPluggedPcmDevices(c.refusingOutput, {});
  }
  CoUninitialize();
}

}  // namespace
