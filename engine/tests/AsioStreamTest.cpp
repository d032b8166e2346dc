/*
 * Runs the device manager's ASIO family end to end against the null driver and, where JACK is
 * built in, a private JACK server. The fixture registers the driver module once and gives each
 * test a fresh manager and a counting host. Streaming tests go through probe, select, mode, rate,
 * callback and open before they start, then judge the host's callback count against time or server
 * cycles. The last test leaves the manager out and checks the driver registry directly with keys
 * it writes itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "engine/AudioDeviceManager.h"
#include "engine/tests/TestHost.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/media/asio/tests/ServerCycles.h"
#if ZEP_JACK
#include "platform/media/asio/tests/JackServer.h"
#endif

namespace {

using namespace engine;
using engine::test::TestHost;

class DriverFamilyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(engine::test::RegisterModule("zepasio.so"), S_OK); }
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    host = new TestHost;
    host->AddRef();
    manager = std::make_unique<AudioDeviceManager>(nullptr);
  }
  // The manager goes first, since it was given the host as its callback, and COM is closed after
  // both.
  void TearDown() override {
    manager.reset();
    host->Release();
    CoUninitialize();
  }
  // Finds a driver's index by its listed name, because the order of the list is not fixed here.
  // Returns -1 when it is absent, which callers can assert on.
  int Driver(const char* name) {
    INT n = 0;
    manager->EnumerateDevices(ENGINE_KIND_ASIO, &n);
    for (INT i = 0; i < n; ++i) {
      char buffer[128];
      if (SUCCEEDED(manager->GetDeviceName(ENGINE_KIND_ASIO, i, buffer, sizeof buffer, nullptr)) && name == std::string(buffer))
        return i;
    }
    return -1;
  }
  // Probes, selects and streams a driver for `ms`; returns the open result. With a JACK
  // server, its own cycle count is the measure; else the wall clock.
  void Stream(int driver, int rate, int ms, INT result[3], media::test::ServerCycles* server = nullptr) {
    DWORD facts[7];
    ASSERT_EQ(manager->GetDeviceFormats(nullptr, ENGINE_KIND_ASIO, driver, 0, facts), S_OK);
    ASSERT_EQ(manager->SelectDevice(ENGINE_KIND_ASIO, driver, 0), S_OK);
    ASSERT_EQ(manager->SetMode(ENGINE_MODE_ASIO, 0), S_OK);
    ASSERT_EQ(manager->SetSampleRate(rate), S_OK);
    ASSERT_EQ(manager->SetCallback(host), S_OK);
    ASSERT_EQ(manager->Open(result), S_OK);
    INT format[2];
    ASSERT_EQ(manager->GetChannelFormat(0, format), S_OK);
    EXPECT_EQ(format[0], 0);
    EXPECT_EQ(format[1], 19);
    const auto t0 = std::chrono::steady_clock::now();
    const int cycles0 = server ? server->Cycles() : 0;
    ASSERT_EQ(manager->Start(), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // The callbacks are counted before the server's cycles and the elapsed time are read, so the
    // reference can only be slightly ahead of the count, not behind it.
    const int counted = host->buffers;
    const int cycles = server ? server->Cycles() - cycles0 : 0;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_EQ(manager->Stop(), S_OK);
    // The number of buffers real time allows: 0.8 s at 96000 Hz with 256 frames gives 300. Without
    // a server the count must then lie between 225 and 317, and dropouts are checked from 294 on.
    const double nominal = secs * rate / result[2];
    bool deviceKeptTime = true;
    if (server) {
      // One callback per server cycle at most; a client the busy server found late misses some.
      EXPECT_LE(counted, cycles + 3);
      EXPECT_GE(counted, cycles / 2);
      // The rate-drop detector reacts to a 1% slowdown of the server itself.
      deviceKeptTime = cycles >= nominal * 0.995;
    } else {
      // One callback per buffer, never more; a loaded machine may deliver fewer.
      EXPECT_LE(counted, nominal * 1.05 + 2);
      EXPECT_GE(counted, nominal * 0.75);
      deviceKeptTime = counted >= nominal * 0.98;
    }
    // A device that itself fell behind (a server starved on a loaded machine) is a dropout the
    // engine rightly reports; only a device that kept time must show none.
    if (deviceKeptTime) {
      EXPECT_EQ(manager->DropoutCount(), 0);
      EXPECT_EQ(host->dropoutNotices, 0);
    } else {
      std::printf("note: the device ran %d of %.0f buffers; dropouts not checked\n", server ? cycles : counted, nominal);
    }
    EXPECT_EQ(host->inputs, 2);
    EXPECT_EQ(host->outputs, 2);
  }

  std::unique_ptr<AudioDeviceManager> manager;
  TestHost* host = nullptr;
};

TEST_F(DriverFamilyTest, NullDriverIsListedProbedAndStreams) {
  const int driver = Driver(kNullAsioName);
  ASSERT_GE(driver, 0);
  DWORD facts[7];
  ASSERT_EQ(manager->GetDeviceFormats(nullptr, ENGINE_KIND_ASIO, driver, 0, facts), S_OK);
  // All seven words are compared at once, so a change in any of them fails the test. The rate bits
  // combine to 0xA7.
  const DWORD expected[7] = {2, 2, 256, 256, 256, 0x1 | 0x2 | 0x4 | 0x20 | 0x80, 0};
  EXPECT_EQ(std::memcmp(facts, expected, sizeof facts), 0);
  INT result[3];
  Stream(driver, 96000, 800, result);
  EXPECT_EQ(result[2], 256);
  INT sources = 0;
  ASSERT_EQ(manager->DeviceCommand(ENGINE_MODE_ASIO, 2, driver, reinterpret_cast<INT_PTR>(&sources)), S_OK);
  EXPECT_EQ(sources, 1);
  // Room for three characters and the terminator, so the driver's longer name must arrive cut to
  // "Int" and still be terminated.
  char name[4];
  ClockSourceNameRequest req{0, name, sizeof name};
  ASSERT_EQ(manager->DeviceCommand(ENGINE_MODE_ASIO, 3, driver, reinterpret_cast<INT_PTR>(&req)), S_OK);
  EXPECT_STREQ(name, "Int");
  // With no buffer, the same request reports the size it needs by writing it back into the
  // request.
  req = {0, nullptr, 0};
  ASSERT_EQ(manager->DeviceCommand(ENGINE_MODE_ASIO, 3, driver, reinterpret_cast<INT_PTR>(&req)), S_OK);
  EXPECT_EQ(req.size, 9);
  EXPECT_EQ(manager->DeviceCommand(ENGINE_MODE_ASIO, 5, 1, 0), E_INVALIDARG);
}

// While the null driver streams, other threads ask for the buffer time and the clock record (a
// run's start, the clock thread), and a second manager is made and ended (an engine core made
// while another plays): the queries answer from the running stream, the stream keeps its
// callbacks throughout, and no thread meets another's write unguarded (the thread-checked tree
// runs this).
TEST_F(DriverFamilyTest, QueriesAndASecondManagerWhileTheNullDriverStreamsLeaveTheStreamItsCallbacks) {
  const int driver = Driver(kNullAsioName);
  ASSERT_GE(driver, 0);
  DWORD facts[7];
  ASSERT_EQ(manager->GetDeviceFormats(nullptr, ENGINE_KIND_ASIO, driver, 0, facts), S_OK);
  ASSERT_EQ(manager->SelectDevice(ENGINE_KIND_ASIO, driver, 0), S_OK);
  ASSERT_EQ(manager->SetMode(ENGINE_MODE_ASIO, 0), S_OK);
  ASSERT_EQ(manager->SetSampleRate(96000), S_OK);
  ASSERT_EQ(manager->SetCallback(host), S_OK);
  INT result[3];
  ASSERT_EQ(manager->Open(result), S_OK);
  ASSERT_EQ(manager->Start(), S_OK);
  std::atomic<bool> done{false};
  std::atomic<int> timings{0}, records{0};
  std::atomic<INT> lastTime{0};
  // Between here and the join only EXPECT is used. An ASSERT would return early and destroy a
  // thread that is still joinable, which ends the whole process.
  std::thread queries([&] {
    while (!done) {
      INT time = 0, latency = 0;
      if (manager->GetInfo(3, &time, &latency) == S_OK) {
        lastTime = time;
        ++timings;
      }
      ClockRecord r{};
      // Only records with the running stream's rate are counted, so an answer that succeeds but is
      // empty does not pass for a good one.
      if (manager->GetClockRecord(&r) == S_OK && r.nominalRate == 96000) ++records;
      std::this_thread::yield();
    }
  });
  // Tells whether the host received at least one more callback during the wait. At 96000 Hz a
  // 256-frame buffer lasts about 2.7 ms, so even the 20 ms waits below span about seven.
  auto buffersGoOn = [&](int ms) {
    const int before = host->buffers;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return host->buffers > before;
  };
  EXPECT_TRUE(buffersGoOn(100));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    auto second = std::make_unique<AudioDeviceManager>(nullptr);
    EXPECT_TRUE(buffersGoOn(20)) << "a second manager took the stream's callbacks";
    second.reset();
    EXPECT_TRUE(buffersGoOn(20)) << "the second manager's end took the stream's callbacks";
  }
  // The query thread is joined before the stop, so its calls meet a stream that is still running.
  done = true;
  queries.join();
  EXPECT_EQ(manager->Stop(), S_OK);
  // Without these two checks the test would also pass if the queries had failed throughout.
  EXPECT_GT(timings.load(), 0);
  EXPECT_GT(records.load(), 0);
  // The buffer time asked for is one the stream gave its host.
  EXPECT_LE(std::abs(lastTime.load() - host->lastTime.load()), 100);
}

// Sends channel masks through the device command and then reads the channel states back. The
// refused masks must leave no trace.
TEST_F(DriverFamilyTest, ActiveChannelChoice) {
  const int driver = Driver(kNullAsioName);
  DWORD facts[7];
  ASSERT_EQ(manager->GetDeviceFormats(nullptr, ENGINE_KIND_ASIO, driver, 0, facts), S_OK);
  ASSERT_EQ(manager->SelectDevice(ENGINE_KIND_ASIO, driver, 0), S_OK);
  const DWORD none = 0, left = 1;
  struct Case {
    ActiveChannelMask mask;
    HRESULT expected;
  };
  const Case cases[] = {
      {{2, 0, &left, nullptr}, E_INVALIDARG},  // two words for two channels
      {{1, 0, nullptr, nullptr}, E_POINTER},
      {{1, 1, &none, &none}, E_INVALIDARG},    // nothing would stay active
      {{1, 0, &none, nullptr}, S_OK},          // outputs keep their flags
  };
  // The order matters: the accepted mask comes last and switches the inputs off. Had the refused
  // one before it been applied in part, the output checked below would be inactive too.
  for (const Case& c : cases)
    EXPECT_EQ(manager->DeviceCommand(ENGINE_MODE_ASIO, 1, reinterpret_cast<INT_PTR>(&c.mask), 0), c.expected);
  ASSERT_EQ(manager->SetMode(ENGINE_MODE_ASIO, 0), S_OK);
  char buffer[64];
  auto info = reinterpret_cast<ChannelInfo*>(buffer);
  ASSERT_EQ(manager->GetChannelInfo(1, 0, info, sizeof buffer, nullptr), S_OK);
  EXPECT_EQ(info->state, 1);  // inactive input
  ASSERT_EQ(manager->GetChannelInfo(0, 1, info, sizeof buffer, nullptr), S_OK);
  EXPECT_EQ(info->state, 0);
}

#if ZEP_JACK
TEST_F(DriverFamilyTest, JackDriverWithoutServerFailsCleanly) {
  // JACK clients take the server's name from this variable. A name that nothing serves makes the
  // probe fail even on a machine where a JACK server is running.
  setenv("JACK_DEFAULT_SERVER", "zep-no-server-here", 1);
  const int driver = Driver(kJackAsioName);
  // The driver must be listed all the same, as listing doesn't need a server. Only the probe
  // fails, and the selection is then refused.
  ASSERT_GE(driver, 0);
  DWORD facts[7];
  EXPECT_EQ(manager->GetDeviceFormats(nullptr, ENGINE_KIND_ASIO, driver, 0, facts), E_FAIL);
  EXPECT_EQ(manager->SelectDevice(ENGINE_KIND_ASIO, driver, 0), E_INVALIDARG);
}

TEST_F(DriverFamilyTest, JackServerDrivesTheBufferCycle) {
  ZEP_NEED_JACKD();
  media::test::JackServer server;
  ASSERT_TRUE(server.Start(48000, 1024)) << "jackd -d dummy did not start";
  ASSERT_TRUE(server.StartProbe());
  const int driver = Driver(kJackAsioName);
  ASSERT_GE(driver, 0);
  INT result[3];
  // At 48000 Hz and 1024 frames, three seconds make about 140 cycles, enough for the bounds in
  // Stream to mean something. The server's own count is the measure here.
  Stream(driver, 48000, 3000, result, &server);
  EXPECT_EQ(result[2], 1024);
}
#endif

// Writes three driver entries: one with a 40-character description, one whose module file does not
// exist and one without a description. They must be in place before the registry reads its list.
TEST(DriverRegistryTest, MissingModulesAreSkippedAndLongNamesShortened) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ASSERT_EQ(engine::test::RegisterModule("zepasio.so"), S_OK);
  const std::string longName(40, 'L');
  const std::string nullClsid = zep::GuidToString(CLSID_NullAsioDriver);
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, "software\\asio\\Long", "clsid", nullClsid.c_str());
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, "software\\asio\\Long", "description", longName.c_str());
  const char* missing = "{11111111-2222-3333-4444-555555555555}";
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, "software\\asio\\Missing", "clsid", missing);
  zep::com::SetStringValue(HKEY_CLASSES_ROOT, "CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", nullptr,
                           "/nonexistent/driver.so");
  zep::com::SetStringValue(HKEY_LOCAL_MACHINE, "software\\asio\\NoDescription", "clsid", nullClsid.c_str());
  AsioDriverRegistry registry;
  registry.Read();
  bool sawLong = false, sawSubKeyName = false;
  for (int i = 0; i < registry.Count(); ++i) {
    const std::string& n = registry.Find(i)->name;
    EXPECT_NE(n, "Missing");
    if (n == longName) {
      sawLong = true;
      char buffer[32];
      ASSERT_EQ(registry.Name(i, buffer, sizeof buffer), 0);
      // The 32 bytes hold 28 characters, three dots and the terminator. The full name stays in the
      // entry, as the comparison above shows.
      EXPECT_EQ(std::string(buffer), std::string(28, 'L') + "...");
    }
    // With no description, the entry is listed under the name of its key.
    if (n == "NoDescription") sawSubKeyName = true;
  }
  EXPECT_TRUE(sawLong);
  EXPECT_TRUE(sawSubKeyName);
  char buffer[8];
  // The count is the first index past the end, so this tests the boundary itself.
  EXPECT_EQ(registry.Name(registry.Count(), buffer, 8), kAsioNoSuchEntry);
  EXPECT_EQ(registry.Name(0, nullptr, 8), kAsioNullArgument);
  IAsio* driver = nullptr;
  ASSERT_EQ(registry.Open(0, &driver), 0);
  // An entry can be open only once at a time; the refused second open needs no close of its own.
  EXPECT_EQ(registry.Open(0, &driver), kAsioAlreadyOpen);
  EXPECT_EQ(registry.Close(0), 0);
  // The registry outlives this test's objects, so the entries are removed to keep later reads from
  // listing them.
  zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, "software\\asio\\Long");
  zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, "software\\asio\\Missing");
  zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, "software\\asio\\NoDescription");
  registry.Destroy();
  CoUninitialize();
}

}  // namespace
