// Devices plugged in later: the kernel's notices read and sorted, the monitor's thread on a socket
// of notices (and on the kernel's own where this user may raise one), and a card's arrival and
// removal through the program's monitor renewing the MIDI ports on the real engine.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "main/shell/DeviceMonitor.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "main/transport/testing/FakeEngineLink.h"
#include "testing/ToolCheck.h"

namespace {
using zep::shell::CDeviceMonitor;
using zep::shell::DeviceEventOf;
using zep::shell::DeviceNotice;
using zep::shell::ParseDeviceNotice;
using zep::shell::SoundSubsystems;
using zep::shell::test::App;
using zep::shell::test::EngineShellTest;
using zep::shell::test::ShellTest;

std::string Notice(const std::string& action, const std::string& subsystem, const std::string& devname) {
  std::string s = action + "@/devices/pci0000:00/usb1/1-1/sound/card1";
  s.push_back('\0');
  for (const std::string& field :
       std::vector<std::string>{"ACTION=" + action, "SUBSYSTEM=" + subsystem, "DEVNAME=" + devname, "SEQNUM=4711"}) {
    s += field;
    s.push_back('\0');
  }
  return s;
}

TEST(DeviceNoticeTest, OnlyASoundCardsControlNodeComingOrGoingCounts) {
  struct Case {
    const char* name;
    std::string datagram;
    bool parsed;
    UINT event;
  };
  std::string udevd("libudev\0\xfe\xed\xca\xfe", 12);
  udevd += Notice("add", "sound", "snd/controlC1");
  const Case cases[] = {
      {"card arrives", Notice("add", "sound", "snd/controlC1"), true, 0x8000},
      {"card goes", Notice("remove", "sound", "snd/controlC1"), true, 0x8004},
      {"its MIDI node", Notice("add", "sound", "snd/midiC1D0"), true, 0},
      {"its sequencer node", Notice("add", "sound", "snd/seq"), true, 0},
      {"a change", Notice("change", "sound", "snd/controlC1"), true, 0},
      {"another subsystem", Notice("add", "usb", "bus/usb/001/004"), true, 0},
      {"udevd's datagram", udevd, false, 0},
      {"no header", std::string("ACTION=add\0SUBSYSTEM=sound\0", 27), false, 0},
      {"empty", std::string(), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceNotice notice;
    ASSERT_EQ(ParseDeviceNotice(c.datagram.data(), c.datagram.size(), &notice), c.parsed);
    if (c.parsed) {
      EXPECT_EQ(DeviceEventOf(notice, SoundSubsystems()), c.event);
    }
  }
}

// The events a monitor hands over, waited for on the test's thread.
struct Events {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<UINT> seen;
  CDeviceMonitor::Callback Callback() {
    return [this](UINT event) {
      std::lock_guard<std::mutex> g(lock);
      seen.push_back(event);
      changed.notify_all();
    };
  }
  std::vector<UINT> WaitFor(size_t count) {
    std::unique_lock<std::mutex> g(lock);
    changed.wait_for(g, std::chrono::seconds(5), [&] { return seen.size() >= count; });
    return seen;
  }
};

TEST(DeviceMonitorTest, TheThreadHandsOverTheCardsOfASourceInOrderAndStops) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, pair), 0);
  Events events;
  CDeviceMonitor monitor;
  ASSERT_TRUE(monitor.Start(events.Callback(), SoundSubsystems(), pair[0]));
  for (const std::string& d : std::vector<std::string>{Notice("add", "sound", "snd/midiC1D0"), Notice("add", "sound", "snd/controlC1"),
                               std::string("garbage"), Notice("remove", "sound", "snd/controlC1")})
    ASSERT_EQ(::send(pair[1], d.data(), d.size(), 0), static_cast<ssize_t>(d.size()));
  EXPECT_EQ(events.WaitFor(2), (std::vector<UINT>{0x8000, 0x8004}));
  monitor.Stop();
  EXPECT_FALSE(monitor.Running());
  ::close(pair[1]);
}

TEST(DeviceMonitorTest, TheKernelsOwnNoticesArrive) {
  // A notice is raised by writing to a device's uevent file, which only a privileged user may.
  const char* uevent = "/sys/class/mem/null/uevent";
  ZEP_REQUIRE_TOOL(::access(uevent, W_OK) == 0, "write access to /sys/class/mem/null/uevent (a privileged user)");
  Events events;
  CDeviceMonitor monitor;
  ASSERT_TRUE(monitor.Start(events.Callback(), {"mem"}));
  std::ofstream(uevent) << "add";
  EXPECT_EQ(events.WaitFor(1), (std::vector<UINT>{0x8000}));
}

// The engine's answer to a device change, scripted.
class DeviceLink : public zep::transport::testing::FakeEngineLink {
 public:
  INT answer = 0;
  std::vector<INT> events;
  STDMETHODIMP OnDeviceChange(INT event, const void*, INT* result) override {
    events.push_back(event);
    if (result) *result = answer;
    return S_OK;
  }
};

using DeviceChangeTest = ShellTest;

TEST_F(DeviceChangeTest, TheEnginesAnswerDecidesWhatFollows) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->MakeSongActive();
  zep::transport::testing::FakeEngineCore core;
  DeviceLink link;
  core.SetLink(&link);
  App().SetEngineCore(&core);
  link.answer = 3;  // the engine closed its running device
  EXPECT_EQ(f->SendMessage(WM_DEVICECHANGE, kDeviceRemoved, reinterpret_cast<LPARAM>(&kDeviceNodeHeader)), TRUE);
  EXPECT_EQ(link.events, (std::vector<INT>{INT(kDeviceRemoved)}));
  // The notice of the changed audio device comes by the frame's own message.
  MSG posted{};
  EXPECT_TRUE(::PeekMessage(&posted, f->m_hWnd, WM_ENGINE_STATUS, WM_ENGINE_STATUS, PM_REMOVE));
  EXPECT_EQ(posted.wParam, 3u);
  link.answer = 0;
  f->SendMessage(WM_DEVICECHANGE, 7, 0);  // not a node: the engine hears of it, nothing is posted
  EXPECT_EQ(link.events.size(), 2u);
  EXPECT_FALSE(::PeekMessage(&posted, f->m_hWnd, WM_ENGINE_STATUS, WM_ENGINE_STATUS, PM_REMOVE));
  App().SetEngineCore(nullptr);
}

using DeviceArrivalTest = EngineShellTest;

TEST_F(DeviceArrivalTest, ACardThroughTheProgramsMonitorRenewsTheMidiPorts) {
  // Audio off: no running audio device for the engine to close (and to tell the user about).
  App().Profile().audioMode = 0;
  App().StartEngine();
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  const int outputs = App().GetMidiPortMap(true)->GetCount();
  ASSERT_GT(outputs, 0);
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM, 0, pair), 0);
  App().StartDeviceMonitor(pair[0]);
  auto pumpUntil = [](auto done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      AfxPumpPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  const std::string gone = Notice("remove", "sound", "snd/controlC1"), back = Notice("add", "sound", "snd/controlC1");
  ASSERT_EQ(::send(pair[1], gone.data(), gone.size(), 0), static_cast<ssize_t>(gone.size()));
  // A removal keeps the maps empty until a device arrives.
  EXPECT_TRUE(pumpUntil([] { return App().GetMidiPortMap(true)->GetCount() == 0; }));
  ASSERT_EQ(::send(pair[1], back.data(), back.size(), 0), static_cast<ssize_t>(back.size()));
  EXPECT_TRUE(pumpUntil([&] { return App().GetMidiPortMap(true)->GetCount() == outputs; }));
  App().StopDeviceMonitor();
  ::close(pair[1]);
}
}  // namespace
