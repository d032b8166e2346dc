/*
 * Drives the engine core through its COM interfaces: MIDI names, buffers and events, the transport
 * and its clock, and an audio stream opened through the link interface of the same object. The
 * fixture creates the core directly, while the last test registers the built module and creates
 * the class by its identifier. Calls build on each other, since a position is set before the
 * transport starts and ports are opened before events are sent. Timing tests compare positions
 * before and after a known delay, and skip the early check when the thread was held up too long.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "engine/CoreMain.h"
#include "engine/tests/TestHost.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/media/midi/MidiDevices.h"

namespace {

using namespace engine;

// {00000003-0000-0000-C000-000000000046}
constexpr IID kIMarshal = {0x00000003, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    void* p = nullptr;
    // The created object comes back with one reference, which the Release in TearDown gives up.
    ASSERT_EQ(zep::com::CreateObject<CBrevanoCoreMain>(nullptr, IID_IEngineCore, &p), S_OK);
    core = static_cast<IEngineCore*>(p);
    // The downcast is valid because the object was created as exactly this class. This pointer
    // holds no reference of its own and is good only as long as core is.
    object = static_cast<CBrevanoCoreMain*>(core);
  }
  void TearDown() override {
    // The object has to go before CoUninitialize ends the thread's use of COM.
    core->Release();
    CoUninitialize();
  }
  IEngineCore* core = nullptr;
  CBrevanoCoreMain* object = nullptr;
};

TEST_F(CoreTest, InterfacesShareOneObjectAndAnswerTheMarshaler) {
  void* sync = nullptr;
  void* link = nullptr;
  void* marshal = nullptr;
  void* unknown = nullptr;
  ASSERT_EQ(core->QueryInterface(IID_IEngineSync, &sync), S_OK);
  ASSERT_EQ(core->QueryInterface(IID_IEngineLink, &link), S_OK);
  ASSERT_EQ(static_cast<IEngineLink*>(link)->QueryInterface(IID_IUnknown, &unknown), S_OK);
  void* unknown2 = nullptr;
  ASSERT_EQ(static_cast<IEngineSync*>(sync)->QueryInterface(IID_IUnknown, &unknown2), S_OK);
  // COM identity rule: asking for IUnknown through any interface of an object must give the same
  // pointer, which is how callers tell whether two interfaces belong to one object.
  EXPECT_EQ(unknown, unknown2);
  EXPECT_EQ(core->QueryInterface(kIMarshal, &marshal), S_OK);
  if (marshal) static_cast<IUnknown*>(marshal)->Release();
  static_cast<IUnknown*>(unknown)->Release();
  static_cast<IUnknown*>(unknown2)->Release();
  EXPECT_EQ(static_cast<IEngineSync*>(sync)->SetInputPortOption(1, 0, 0), E_FAIL);  // reserved must be 0
  EXPECT_EQ(static_cast<IEngineSync*>(sync)->SetInputPortOption(0, 0, 0), S_OK);
  static_cast<IUnknown*>(sync)->Release();
  static_cast<IUnknown*>(link)->Release();
}

TEST_F(CoreTest, MidiDeviceNames) {
  INT count = 0;
  ASSERT_EQ(core->GetMidiOutCount(&count), S_OK);
  EXPECT_GE(count, 2);
  // A non-null start value proves that the failing call below clears the pointer, so a caller
  // never frees garbage.
  LPWSTR name = reinterpret_cast<LPWSTR>(1);
  // Indexes run from 0 to count - 1, so count itself is the first one refused.
  EXPECT_EQ(core->GetMidiOutName(static_cast<UINT>(count), &name), E_FAIL);
  EXPECT_EQ(name, nullptr);
  ASSERT_EQ(core->GetMidiOutName(static_cast<UINT>(media::MidiDevices::Instance().FirstLoopback()), &name), S_OK);
  EXPECT_EQ(std::u16string(name), u"Loopback MIDI 1");
  // The name is handed over in COM task memory, and the caller has to free it.
  CoTaskMemFree(name);
  ASSERT_EQ(core->GetMidiInCount(&count), S_OK);
  EXPECT_EQ(core->GetMidiInName(static_cast<UINT>(count), &name), E_FAIL);
}

TEST_F(CoreTest, ClockModeRules) {
  EXPECT_EQ(core->SetClockMode(0), S_OK);  // the stored mode: only the bridge call
  ASSERT_EQ(core->SetClockMode(1), S_OK);  // with a device manager
  EXPECT_EQ(object->ClockMode(), 1);
  ASSERT_EQ(core->SetClockMode(0), S_OK);
  // Without a device manager, mode 1 is refused and the stored mode must stay 0; the link
  // interface still answers, but its device calls fail.
  object->DropDeviceManager();
  EXPECT_EQ(core->SetClockMode(1), E_FAIL);
  EXPECT_EQ(object->ClockMode(), 0);
  void* link = nullptr;
  core->QueryInterface(IID_IEngineLink, &link);
  INT n = 0;
  EXPECT_EQ(static_cast<IEngineLink*>(link)->EnumerateDevices(ENGINE_KIND_WAVE_OUT, &n), E_FAIL);
  static_cast<IUnknown*>(link)->Release();
}

TEST_F(CoreTest, StartValueIsATimeAheadOfNow) {
  ASSERT_EQ(core->PrepareOutput(), S_OK);
  // Times count in units of 100 ns, so 5000000 is 500 ms. The record sets tick and time together,
  // and both must read back unchanged until the clock starts.
  PositionRecord set{3, 960, 5000000};
  ASSERT_EQ(core->SetPosition(&set), S_OK);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(core->TransportCommand(1, 5000000), S_OK);  // 500 ms from now
  INT state = 0;
  ASSERT_EQ(core->GetTransportState(&state), S_OK);
  EXPECT_EQ(state, ENGINE_STATE_RUNNING);
  // 250 ms is half of the lead time. With the 500 ms sleep further down, the second reading comes
  // at least 750 ms after the start command, well past the 500 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  PositionRecord p{1, 0, 0};
  ASSERT_EQ(core->GetPosition0(&p), S_OK);
  // The clock has not started yet, unless a busy machine kept this thread away for the 500 ms.
  if (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(450)) {
    EXPECT_EQ(p.tick, 960);
    EXPECT_EQ(p.time, 5000000);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(core->GetPosition0(&p), S_OK);
  EXPECT_GT(p.tick, 960);
  EXPECT_GT(p.time, 5000000);
  ASSERT_EQ(core->TransportCommand(0, 0), S_OK);
  ASSERT_EQ(core->GetTransportState(&state), S_OK);
  EXPECT_EQ(state, 0);
}

TEST_F(CoreTest, PositionsRoundTripThroughTheBridgeForm) {
  // Tick and time are independent here. 9999 is just under a millisecond, so rounding down to
  // whole milliseconds would return 0, and 36000000000 is one hour, too large for 32 bits.
  const PositionRecord cases[] = {{3, 0, 0}, {3, 1920, 12345678}, {3, 7, 9999}, {3, 100000, 36000000000LL}};
  for (const PositionRecord& c : cases) {
    ASSERT_EQ(core->SetPosition(&c), S_OK);
    PositionRecord p{1, 0, 0};
    ASSERT_EQ(core->GetPosition0(&p), S_OK);
    EXPECT_EQ(p.tick, c.tick);
    EXPECT_EQ(p.time, c.time);
    EXPECT_EQ(p.kind, 1);  // the kind is the caller's
  }
}

TEST_F(CoreTest, BufferSettingsAttemptEveryOperation) {
  MidiBufferSettings s{};
  ASSERT_EQ(core->GetMidiBufferSettings(&s), S_OK);
  s.outPair[0][0] = 1024;
  s.outPair[2][1] = 77;
  s.inPair[0] = 55;
  // One refused setting makes the whole call return E_FAIL but must not stop the others. The
  // read-back below proves it: the pairs hold their new values, while the refused size keeps its
  // earlier positive one.
  s.sysExOutSize = 0;  // refused by the bridge, first of the six
  EXPECT_EQ(core->SetMidiBufferSettings(&s), E_FAIL);
  MidiBufferSettings back{};
  ASSERT_EQ(core->GetMidiBufferSettings(&back), S_OK);
  EXPECT_EQ(back.outPair[0][0], 1024);
  EXPECT_EQ(back.outPair[2][1], 77);
  EXPECT_EQ(back.inPair[0], 55);
  EXPECT_GT(back.sysExOutSize, 0);
  EXPECT_EQ(core->SetSysExOutput(4096, -1), E_FAIL);
  EXPECT_EQ(core->SetSysExOutput(4096, 50), S_OK);
}

TEST_F(CoreTest, EventsReachTheLoopbackInputQueue) {
  const int loop = media::MidiDevices::Instance().FirstLoopback();
  // The loopback devices are the last ones in the input list, so the first of them sits at the
  // count less their number.
  const int in = media::MidiDevices::Instance().InputCount() - media::kLoopbackDevices;
  ASSERT_EQ(core->OpenMidiOut(loop), S_OK);
  ASSERT_EQ(core->OpenMidiIn(in), S_OK);
  MidiEventRecord r{};
  EXPECT_EQ(core->GetNextInputEvent(&r), E_FAIL);  // empty
  r.device = loop;
  r.status = 0x92;
  r.data1 = 64;
  r.data2 = 100;
  ASSERT_EQ(core->SendShortEvent(&r), S_OK);
  MidiEventRecord got{};
  // The event may arrive a little after the send, so this polls for up to 100 rounds of 5 ms,
  // about half a second. Reading leaves the event at the head of the queue; only RemoveInputEvent
  // takes it out, which is why the second removal below fails.
  for (int i = 0; i < 100 && core->GetNextInputEvent(&got) != S_OK; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(got.status, 0x92);
  EXPECT_EQ(got.data1, 64);
  EXPECT_EQ(core->RemoveInputEvent(), S_OK);
  EXPECT_EQ(core->RemoveInputEvent(), E_FAIL);
  core->CloseMidiIn(in);
  core->CloseMidiOut(loop);
}

TEST_F(CoreTest, ClockModeOneStartsTheMidiClockAfterTheOutputLatency) {
  void* p = nullptr;
  ASSERT_EQ(core->QueryInterface(IID_IEngineLink, &p), S_OK);
  auto link = static_cast<IEngineLink*>(p);
  auto host = new engine::test::TestHost;
  // The test's own reference keeps the host alive until the Release at the end, after the link has
  // let go of the callback.
  host->AddRef();
  INT n = 0;
  link->EnumerateDevices(ENGINE_KIND_WAVE_OUT, &n);
  // Index -1 selects no input device, so the stream is output only.
  ASSERT_EQ(link->SelectDevice(ENGINE_KIND_WAVE_IN, -1, 0), S_OK);
  ASSERT_EQ(link->SelectDevice(ENGINE_KIND_WAVE_OUT, n - 1, 2), S_OK);  // the null device
  ASSERT_EQ(link->SetMode(ENGINE_MODE_WAVE, 1), S_OK);
  ASSERT_EQ(link->SetSampleRate(48000), S_OK);
  ASSERT_EQ(link->SetCallback(host), S_OK);
  INT r[3];
  // 32 x 512 = 16384 frames, which at 48000 per second last about 341 ms.
  ASSERT_EQ(link->Open(r), S_OK);  // output latency 32 buffers of 512 frames: 341 ms
  ASSERT_EQ(link->Start(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_EQ(core->SetClockMode(1), S_OK);
  ASSERT_EQ(core->PrepareOutput(), S_OK);
  PositionRecord set{3, 0, 0};
  ASSERT_EQ(core->SetPosition(&set), S_OK);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(core->TransportCommand(1, 0), S_OK);
  // 200 ms is inside the 341 ms latency, so the tick must still be 0. The further 400 ms bring the
  // total to 600 ms, when the clock must be moving.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  PositionRecord pos{1, 0, 0};
  ASSERT_EQ(core->GetPosition0(&pos), S_OK);
  // Still within the latency, unless a busy machine kept this thread away for all of it.
  if (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(300)) {
    EXPECT_EQ(pos.tick, 0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_EQ(core->GetPosition0(&pos), S_OK);
  EXPECT_GT(pos.tick, 0);
  // The order matters: the transport stops and the clock mode goes back to 0 while the stream
  // still runs, then the stream stops, and the callback is released before the host.
  core->TransportCommand(0, 0);
  ASSERT_EQ(core->SetClockMode(0), S_OK);
  link->Stop();
  link->ReleaseCallback();
  host->Release();
  link->Release();
}

TEST(EngineHubModuleTest, RegistrationWritesAndRemovesBothKeys) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ASSERT_EQ(engine::test::RegisterModule("EngineHub.so"), S_OK);
  const std::string clsid = zep::GuidToString(CLSID_BrevanoCore);
  std::string value;
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid).c_str(), nullptr, &value));
  EXPECT_EQ(value, "Brevano Core");
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid + "\\InprocServer32").c_str(), "ThreadingModel", &value));
  EXPECT_EQ(value, "Both");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("Software\\Veltra\\Merlune\\Core\\" + clsid).c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // 99 is a mark: reading 0 afterwards shows that the value came from the registry and not from
  // this initializer.
  DWORD type = 0, data = 99, size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(key, "Type", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(data, 0u);
  RegCloseKey(key);
  // The main program's way in: create by class identifier and ask for IEngineCore.
  void* p = nullptr;
  // This finds the module through the keys just written, so it has to run before they are removed
  // below.
  ASSERT_EQ(CoCreateInstance(CLSID_BrevanoCore, nullptr, CLSCTX_INPROC_SERVER, IID_IEngineCore, &p), S_OK);
  INT tempo = 0;
  EXPECT_EQ(static_cast<IEngineCore*>(p)->GetTempo(&tempo), S_OK);
  EXPECT_GT(tempo, 0);
  static_cast<IEngineCore*>(p)->Release();
  EXPECT_EQ(engine::test::RegisterModule("EngineHub.so", true), S_OK);
  EXPECT_FALSE(zep::com::ReadString(HKEY_CLASSES_ROOT, ("CLSID\\" + clsid).c_str(), nullptr, &value));
  // The keys are already gone, so a second removal reports an error instead of passing silently.
  EXPECT_EQ(engine::test::RegisterModule("EngineHub.so", true), SELFREG_E_CLASS);
  CoUninitialize();
}

}  // namespace
