#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/media/asio/AsioDriver.h"
#include "platform/media/asio/tests/ServerCycles.h"
#include "platform/rt/Clock.h"
#include "testing/ToolCheck.h"
#if ZEP_JACK
#include "platform/media/asio/jack/JackAsioDriver.h"
#include "platform/media/asio/tests/JackServer.h"
#endif

namespace {

using namespace media;

std::atomic<int> g_switches{0};
std::atomic<long long> g_lastPosition{-1};
std::vector<AsioBufferInfo>* g_infos = nullptr;

// How far the switches' system times lay from our monotonic clock at the switch, at most.
std::atomic<long long> g_stampError{0};

AsioTime* OnSwitch(AsioTime* time, LONG index, BOOL) {
  ++g_switches;
  g_lastPosition = time->timeInfo.samplePosition;
  if (time->timeInfo.flags & kAsioSystemTimeValid) {
    const long long error = std::llabs(zep::rt::MonotonicNs() - time->timeInfo.systemTimeNs);
    if (error > g_stampError.load()) g_stampError = error;
  }
  // Write a ramp into the output halves so the buffers are in use.
  for (auto& b : *g_infos)
    if (!b.isInput) static_cast<float*>(b.buffers[index])[0] = 0.5f;
  return nullptr;
}

// Creates buffers for all channels, streams for the given time, and checks the switch count:
// with a JACK server, one switch per server cycle; else never faster than the driver's rate.
void StreamFor(IAsio* driver, int ms, test::ServerCycles* server = nullptr) {
  LONG ins = 0, outs = 0, min = 0, max = 0, pref = 0, gran = 0;
  ASSERT_EQ(driver->GetChannels(&ins, &outs), kAsioOk);
  ASSERT_EQ(driver->GetBufferSize(&min, &max, &pref, &gran), kAsioOk);
  double rate = 0;
  ASSERT_EQ(driver->GetSampleRate(&rate), kAsioOk);
  std::vector<AsioBufferInfo> infos;
  for (LONG i = 0; i < ins; ++i) infos.push_back({TRUE, i, {}});
  for (LONG i = 0; i < outs; ++i) infos.push_back({FALSE, i, {}});
  g_infos = &infos;
  AsioCallbacks cb{nullptr, nullptr, nullptr, OnSwitch};
  EXPECT_EQ(driver->CreateBuffers(infos.data(), static_cast<LONG>(infos.size()), pref + 1, &cb), kAsioInvalidParameter);
  ASSERT_EQ(driver->CreateBuffers(infos.data(), static_cast<LONG>(infos.size()), pref, &cb), kAsioOk);
  AsioChannelInfo info{0, FALSE, FALSE, 0, 0, {}};
  ASSERT_EQ(driver->GetChannelInfo(&info), kAsioOk);
  EXPECT_TRUE(info.isActive);
  EXPECT_EQ(info.type, 19);
  g_switches = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int cycles0 = server ? server->Cycles() : 0;
  ASSERT_EQ(driver->Start(), kAsioOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  driver->Stop();
  const int cycles = server ? server->Cycles() - cycles0 : 0;
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double expected = secs * rate / pref;
  if (server) {
    // A server starved on a busy machine runs fewer cycles: count against its own. One switch
    // per cycle at most; a client the busy server found late misses some.
    EXPECT_LE(g_switches.load(), cycles + 3);
    EXPECT_GE(g_switches.load(), cycles / 2);
  } else {
    // Never more than the rate allows; a busy machine may deliver fewer.
    EXPECT_LE(g_switches.load(), expected * 1.1 + 2);
    EXPECT_GE(g_switches.load(), expected * 0.5);
  }
  EXPECT_EQ(g_lastPosition.load(), static_cast<long long>(g_switches.load() - 1) * pref);
  EXPECT_EQ(driver->DisposeBuffers(), kAsioOk);
}

TEST(AsioDriverTest, NullDriverSwitchesAtItsRate) {
  IAsio* driver = CreateNullAsioDriver();
  ASSERT_TRUE(driver->Init(nullptr));
  EXPECT_EQ(driver->CanSampleRate(44100), kAsioOk);
  EXPECT_NE(driver->CanSampleRate(44000), kAsioOk);
  ASSERT_EQ(driver->SetSampleRate(96000), kAsioOk);
  StreamFor(driver, 300);
  // The driver answers for its own class identifier and nothing else.
  void* p = nullptr;
  EXPECT_EQ(driver->QueryInterface(CLSID_NullAsioDriver, &p), S_OK);
  static_cast<IAsio*>(p)->Release();
  EXPECT_EQ(driver->QueryInterface(CLSID_JackAsioDriver, &p), E_NOINTERFACE);
  AsioClockSource sources[8];
  LONG count = 8;
  ASSERT_EQ(driver->GetClockSources(sources, &count), kAsioOk);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(sources[0].name, "Internal");
  driver->Release();
}

#if ZEP_JACK
TEST(AsioDriverTest, JackDriverWithoutServerFailsInit) {
  setenv("JACK_DEFAULT_SERVER", "zep-no-such-server", 1);
  IAsio* driver = CreateJackAsioDriver();
  EXPECT_FALSE(driver->Init(nullptr));
  EXPECT_NE(driver->Start(), kAsioOk);
  driver->Release();
}

TEST(AsioDriverTest, JackDriverSwitchesOnTheServersCycle) {
  ZEP_NEED_JACKD();
  test::JackServer server;
  ASSERT_TRUE(server.Start(48000, 256)) << "jackd -d dummy did not start";
  IAsio* driver = CreateJackAsioDriver();
  ASSERT_TRUE(driver->Init(nullptr));
  double rate = 0;
  driver->GetSampleRate(&rate);
  EXPECT_EQ(rate, 48000);
  EXPECT_EQ(driver->CanSampleRate(44100), kAsioNotPresent);
  ASSERT_TRUE(server.StartProbe());
  g_stampError = 0;
  StreamFor(driver, 1000, &server);
  // The switch's system time is the cycle's start on our clock, which MIDI is stamped on: a
  // period before the switch, plus what a busy machine delays the server's thread.
  EXPECT_LT(g_stampError.load(), 40'000'000LL);
  driver->Release();
}

std::atomic<int> g_resetRequests{0};

// jack_bufsize on the server: the driver asks its host to reset, and the buffers made again
// have the new size.
TEST(AsioDriverTest, JackDriverAsksForAResetWhenTheServersBufferSizeChanges) {
  ZEP_NEED_JACKD();
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("jack_bufsize"), "jack_bufsize (package jackd2)");
  test::JackServer server;
  ASSERT_TRUE(server.Start(48000, 256)) << "jackd -d dummy did not start";
  IAsio* driver = CreateJackAsioDriver();
  ASSERT_TRUE(driver->Init(nullptr));
  LONG min = 0, max = 0, pref = 0, gran = 0;
  ASSERT_EQ(driver->GetBufferSize(&min, &max, &pref, &gran), kAsioOk);
  EXPECT_EQ(pref, 256);
  std::vector<AsioBufferInfo> infos{{FALSE, 0, {}}, {FALSE, 1, {}}};
  g_infos = &infos;
  g_resetRequests = 0;
  AsioCallbacks cb{nullptr, nullptr, [](LONG selector, LONG, void*, double*) -> LONG {
                     if (selector == kAsioResetRequest) ++g_resetRequests;
                     return 1;
                   }, OnSwitch};
  ASSERT_EQ(driver->CreateBuffers(infos.data(), 2, pref, &cb), kAsioOk);
  ASSERT_EQ(driver->Start(), kAsioOk);
  ASSERT_EQ(std::system(("jack_bufsize 512 >/dev/null 2>&1")), 0);
  for (int i = 0; i < 300 && g_resetRequests == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(g_resetRequests.load(), 1);
  driver->Stop();
  EXPECT_EQ(driver->DisposeBuffers(), kAsioOk);
  ASSERT_EQ(driver->GetBufferSize(&min, &max, &pref, &gran), kAsioOk);
  EXPECT_EQ(pref, 512);
  ASSERT_EQ(driver->CreateBuffers(infos.data(), 2, pref, &cb), kAsioOk);
  EXPECT_EQ(driver->DisposeBuffers(), kAsioOk);
  driver->Release();
}
#endif

}  // namespace
