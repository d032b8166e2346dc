// The mixer on a scripted K4D: the surface's messages go through the link to a real mixer model
// and the mixer's reports come back to the surface; the worker's tick is driven by the test (its
// clock), and once by the link's own thread beside two threads of input.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "plugins/waveblend/model/K4DRemote.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"
#include "testing/EventSlice.h"

using namespace zep::mixer;
using zep::testing::EventSlice;

namespace {

constexpr int kIn = 3, kOut = 4;

class Site : public K4DSite {
 public:
  bool Send(int port, const tagMPEVENT& e) override {
    std::lock_guard<std::mutex> g(sentLock);
    Message m{port, e.kind, e.channel, e.bytes[0], e.bytes[1], {}};
    if (e.kind == MPEVENT_SYSEX) {
      m.a = m.b = 0;
      m.data.assign(e.data, e.data + e.length);
    }
    sent.push_back(m);
    return true;
  }
  bool GetRemoteSettings(DWORD* kind, std::vector<uint32_t>* block) override {
    *kind = setupKind;
    *block = setup;
    return true;
  }
  bool GetRemoteState(DWORD* s) override {
    *s = state;
    return true;
  }
  bool IsMidiPort(bool input, int port) override { return port == (input ? kIn : kOut); }
  void EnterLock() override { lock.lock(); }
  void LeaveLock() override { lock.unlock(); }
  void PostShowUnit(bool activate, const MixerUnitAddress& a) override { shown.push_back({activate, a}); }

  struct Message {
    int port;
    DWORD kind, channel;
    int a, b;
    std::vector<BYTE> data;
  };
  std::vector<Message> Take() {
    std::lock_guard<std::mutex> g(sentLock);
    return std::exchange(sent, {});
  }
  // The last fader position sent for a strip, -1 when none.
  static int Fader(const std::vector<Message>& m, int strip) {
    int at = -1;
    for (const Message& x : m)
      if (x.kind == MPEVENT_PITCHBEND && static_cast<int>(x.channel) == strip) at = x.a;
    return at;
  }
  std::vector<Message> sent;
  std::mutex sentLock;
  std::recursive_mutex lock;
  DWORD setupKind = 2, state = 0;
  // Ports of the main index 0; a time-out of 1000 ms.
  std::vector<uint32_t> setup = {kIn, 0, 0, 0, kOut, 0, 0, 0, 0, 1000, 0, 0, 0, 0};
  struct Shown {
    bool activate;
    MixerUnitAddress a;
  };
  std::vector<Shown> shown;
};

// The mixer's reports reach the surface as the document passes them on.
class SurfaceHost : public test::RecordingHost {
 public:
  void OnStripChange(const MixerUnitAddress& a, uint32_t code, int index, int value, int extra) override {
    if (keepReports) test::RecordingHost::OnStripChange(a, code, index, value, extra);
    if (link) link->OnParameterChanged(a, code, index, value, extra);
  }
  int ChannelCount() const override { return 16; }
  CK4DRemote* link = nullptr;
  // Off for a long run, whose reports nobody reads.
  bool keepReports = true;
};

class K4DRemoteTest : public test::ModelTestOf<SurfaceHost> {
 protected:
  void SetUp() override {
    test::ModelTestOf<SurfaceHost>::SetUp();
    mixer->SetChannelCount(16);
    link = std::make_unique<CK4DRemote>();
    host.link = link.get();
    link->Attach(&site, mixer.get(), false);
    host.Clear();
  }
  void TearDown() override {
    host.link = nullptr;
    link.reset();
    test::ModelTestOf<SurfaceHost>::TearDown();
  }
  void Input(const std::vector<MPEVENT>& events) {
    auto* slice = new EventSlice;
    slice->AddRef();
    slice->events = events;
    for (MPEVENT& e : slice->events) e.port = kIn;
    ASSERT_EQ(link->ProcessInput(slice), S_OK);
    slice->Release();
  }
  static MPEVENT Button(int note, bool press) {
    MPEVENT e{};
    e.kind = MPEVENT_NOTE;
    e.bytes[0] = static_cast<BYTE>(note);
    e.bytes[1] = press ? 0x7F : 0x00;
    return e;
  }
  static MPEVENT Press(int note) { return Button(note, true); }
  static MPEVENT Release(int note) { return Button(note, false); }
  static MPEVENT VPot(int strip, int value) {
    MPEVENT e{};
    e.kind = MPEVENT_CONTROL;
    e.bytes[0] = static_cast<BYTE>(16 + strip);
    e.bytes[1] = static_cast<BYTE>(value);
    return e;
  }
  static MPEVENT Fader(int strip, int position) {
    MPEVENT e{};
    e.kind = MPEVENT_PITCHBEND;
    e.channel = static_cast<DWORD>(strip);
    e.bytes[1] = static_cast<BYTE>(position);
    return e;
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) link->Tick();
  }
  std::vector<int> Sources(const MixerUnitAddress& a, uint32_t code) const {
    std::vector<int> out;
    for (const test::Report& r : host.Of(a, code)) out.push_back(r.extra);
    return out;
  }

  Site site;
  std::unique_ptr<CK4DRemote> link;
};

TEST_F(K4DRemoteTest, AnAttachedSurfaceIsLiveOnTheSetupsPortsWithEveryFaderInPlace) {
  EXPECT_TRUE(link->Live());
  EXPECT_EQ(link->InputPort(), kIn);
  EXPECT_EQ(link->OutputPort(), kOut);
  // Attach refreshed everything: the faders of the eight CH strips and the master.
  link->RefreshAll();
  const auto sent = site.Take();
  for (int s = 0; s <= 8; ++s) EXPECT_EQ(Site::Fader(sent, s), 101) << s;
  for (const auto& m : sent) EXPECT_EQ(m.port, kOut);
  // A setup of another kind, or a surface the host keeps for itself, is not live.
  site.state = 1;
  link->OnRemoteModeChanged(2);
  EXPECT_FALSE(link->Live());
  site.state = 0;
  link->OnRemoteModeChanged(2);
  EXPECT_TRUE(link->Live());
  site.setupKind = 1;
  link->OnRemoteModeChanged(2);
  EXPECT_FALSE(link->Live());
}

// The surface switched off with its off button comes back when the host hands it to the mixer
// again, on the layer it had last, its bank and V-Pot function as that layer takes them.
TEST_F(K4DRemoteTest, ASurfaceSwitchedOffComesBackOnItsLastLayer) {
  Input({Press(0x42), Press(0x5A)});
  ASSERT_EQ(link->GetLayer(), 2);
  ASSERT_EQ(link->Map().GetVPotFunction(), 1) << "EFF input level";
  Input({Press(0x40)});
  EXPECT_FALSE(link->Live()) << "off";
  Input({Fader(0, 20)});
  EXPECT_EQ(Strip(kEff, 0)->GetVolume(), 101) << "an off surface moves nothing";
  site.Take();
  link->OnRemoteModeChanged(2);
  EXPECT_TRUE(link->Live());
  EXPECT_EQ(link->GetLayer(), 2);
  EXPECT_EQ(link->Map().GetVPotFunction(), 1) << "the EFF layer keeps its input level";
  bool lit = false;
  for (const auto& m : site.Take())
    if (m.kind == MPEVENT_NOTE && m.a == 0x42) lit = m.b == 0x7F;
  EXPECT_TRUE(lit) << "the EFF layer's LED";
  Input({Fader(0, 20)});
  EXPECT_EQ(Strip(kEff, 0)->GetVolume(), 20);
}

// The level meters go every 200 ms (20 ticks) unless the meter setting is 2, each level as
// level x 12 / 32 in the strip's half of a channel-pressure byte; the EFF layer's even strips
// carry a return's left and right levels to their own strip and the next.
TEST_F(K4DRemoteTest, MetersGoEvery200msInTheStripsOwnBytesUnlessTheSettingIs2) {
  const MixerUnitAddress ch1{kCh, 0, 0};
  mixer->SetEngineOptions(kEveryKind);
  mixer->SetPan(ch1, 1, 0);
  mixer->SetEffSendOn(ch1, 0, TRUE, 0, FALSE);
  mixer->SetEffSendLevel(ch1, 0, 127, 0, FALSE);
  mixer->SetPanL({kEff, 0, 0}, 1, 0);
  mixer->SetPanR({kEff, 0, 0}, 64, 0);
  Play({1.0f});
  mixer->UpdateMeters(FALSE);
  auto meters = [&] {
    std::map<int, int> levels;  // strip -> level
    for (const auto& m : site.Take())
      if (m.kind == MPEVENT_CHANPRESSURE) {
        EXPECT_EQ(levels.count(m.a >> 4), 0u) << "one level per strip and round";
        levels[m.a >> 4] = m.a & 0x0F;
      }
    return levels;
  };
  site.Take();
  Ticks(40);
  EXPECT_TRUE(meters().empty()) << "setting 2";

  Input({Press(0x46), Press(0x34), Release(0x34), Release(0x46)});
  ASSERT_EQ(link->Map().GetMeterSetting(), 3);
  site.Take();
  Ticks(20);
  int level = 0, peak = 0;
  mixer->GetMeter(ch1, &level, &peak);
  ASSERT_GT(level, 0);
  std::map<int, int> want;
  for (int s = 0; s < 8; ++s) want[s] = 0;
  want[0] = level * 12 / 32;
  EXPECT_EQ(meters(), want);

  Input({Press(0x42)});
  ASSERT_EQ(link->GetLayer(), 2);
  int l = 0, r = 0, pl = 0, pr = 0;
  mixer->GetStereoMeter({kEff, 0, 0}, &l, &r, &pl, &pr);
  ASSERT_GT(l, 0);
  ASSERT_NE(l * 12 / 32, r * 12 / 32) << "the two sides must tell apart";
  site.Take();
  Ticks(20);
  want[0] = l * 12 / 32;
  want[1] = r * 12 / 32;
  EXPECT_EQ(meters(), want);
}

// A turn changes pan with source 3 and holds the touch until the time-out (1000 ms: 100 ticks)
// ends it with source 4; a turn past the end changes nothing but re-arms the touch.
TEST_F(K4DRemoteTest, AVPotTurnTouchesItsParameterUntilTheTimeOut) {
  Input({VPot(1, 5)});
  EXPECT_EQ(Strip(kCh, 1)->GetPan(), 69);
  EXPECT_EQ(Sources({kCh, 0, 1}, kParamPan), (std::vector<int>{3}));
  Ticks(99);
  EXPECT_EQ(Sources({kCh, 0, 1}, kParamPan).size(), 1u) << "still touched";
  Ticks(1);
  EXPECT_EQ(Sources({kCh, 0, 1}, kParamPan), (std::vector<int>{3, 4})) << "the touch ends";
  Input({VPot(0, 64 + 3)});
  EXPECT_EQ(Strip(kCh, 0)->GetPan(), 61) << "anticlockwise";
  mixer->SetPan({kCh, 0, 0}, 127, 1);
  host.Clear();
  Input({VPot(0, 15)});
  EXPECT_TRUE(host.Of({kCh, 0, 0}, kParamPan).empty()) << "at the end: no setter";
  EXPECT_EQ(link->PendingTouchEnds(), 1u) << "armed again";
  // In names mode (the display button) the unchanged value is shown in its cell.
  Input({Press(0x34)});
  Input({VPot(0, 15)});
  link->Tick();
  Ticks(8);
  EXPECT_EQ(link->Display().Shown(false).substr(0, 6), "R63   ");
  EXPECT_EQ(link->Display().Shown(false).substr(7, 6), "PAN   ") << "the others keep their labels";
}

TEST_F(K4DRemoteTest, AFaderTouchMoveAndReleaseAreATouchOfTheVolume) {
  Input({Press(0x68 + 2)});
  Input({Fader(2, 90), Fader(2, 80)});
  site.Take();
  Input({Release(0x68 + 2)});
  EXPECT_EQ(Strip(kCh, 2)->GetVolume(), 80);
  EXPECT_EQ(Sources({kCh, 0, 2}, kParamVolume), (std::vector<int>{5, 3, 3, 4}));
  EXPECT_EQ(Site::Fader(site.Take(), 2), 80) << "the fader's position sent back at the release";
  // An untouched fader follows the mixer; a change the automation plays shows nothing.
  Ticks(8);
  const std::string before = link->Display().Shown(false);
  mixer->SetVolume({kCh, 0, 3}, 70, 0, TRUE);
  link->Tick();
  EXPECT_EQ(Site::Fader(site.Take(), 3), 70);
  Ticks(8);
  EXPECT_EQ(link->Display().Shown(false), before);
  // The window's change: "FADER" over every fader's value for two seconds.
  mixer->SetVolume({kCh, 0, 3}, 101, 1, TRUE);
  Ticks(8);
  EXPECT_EQ(link->Display().Shown(true).substr(0, 5), "FADER");
  EXPECT_EQ(link->Display().Shown(false).substr(21, 6), " 0.00 ");
  Ticks(200);
  EXPECT_EQ(link->Display().Shown(true).substr(0, 5), "PAN  ") << "the overlay expired";
}

TEST_F(K4DRemoteTest, BanksStepIntoTheNextLayerAndBack) {
  Input({Press(0x54)});
  EXPECT_EQ(link->GetLayer(), 0) << "bank down from CH bank 0 does nothing";
  EXPECT_EQ(link->Bank(0), 0);
  Input({Press(0x55)});
  EXPECT_EQ(link->Bank(0), 1);
  MixerUnitAddress a;
  ASSERT_TRUE(link->StripAddress(0, &a));
  EXPECT_EQ(a.index, 8);
  Input({Press(0x55)});
  EXPECT_EQ(link->GetLayer(), 2) << "no soft synth: EFF";
  EXPECT_EQ(link->Bank(2), 0);
  ASSERT_TRUE(link->StripAddress(1, &a));
  EXPECT_EQ(a.kind, kEff);
  EXPECT_EQ(a.index, 0) << "the right half of EFF 1";
  ASSERT_FALSE(site.shown.empty());
  EXPECT_EQ(site.shown.back().a.kind, kEff);
  Input({Press(0x54)});
  EXPECT_EQ(link->GetLayer(), 0);
  EXPECT_EQ(link->Bank(0), 1) << "back to CH's last bank";
}

TEST_F(K4DRemoteTest, ShiftAndOnCopyAStripsMuteToEveryUnitThenToggleThem) {
  mixer->SetMute({kCh, 0, 5}, TRUE, 1, TRUE);
  Input({Press(0x46), Press(0x10 + 3)});
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(Strip(kCh, i)->IsMuted()) << "strip 3's state, unmuted, for all: " << i;
  Input({Release(0x10 + 3), Press(0x10 + 3)});
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(Strip(kCh, i)->IsMuted()) << i;
  EXPECT_FALSE(Strip(kMaster, 0)->IsMuted()) << "not the master";
  Input({Release(0x10 + 3), Release(0x46), Press(0x10 + 3)});
  EXPECT_FALSE(Strip(kCh, 3)->IsMuted()) << "without Shift: the strip alone";
  EXPECT_TRUE(Strip(kCh, 4)->IsMuted());
  // The strip button's LED follows: ON lit while not muted.
  const auto sent = site.Take();
  bool lit = false;
  for (const auto& m : sent)
    if (m.kind == MPEVENT_NOTE && m.a == 0x13 && m.channel == 0) lit = m.b == 0x7F;
  EXPECT_TRUE(lit);
}

TEST_F(K4DRemoteTest, ARemoteModeOtherThanTheSurfacesStopsItsTraffic) {
  site.Take();
  link->OnRemoteModeChanged(1);
  EXPECT_FALSE(link->Live());
  const auto sent = site.Take();
  int dark = 0;
  for (const auto& m : sent) dark += m.kind == MPEVENT_NOTE && m.b == 0 && (m.a == 0x3E || m.a == 0x42) ? 1 : 0;
  EXPECT_EQ(dark, 2) << "the layer LEDs go dark";
  Input({Fader(0, 20), VPot(0, 3), Press(0x55)});
  EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 101);
  EXPECT_EQ(Strip(kCh, 0)->GetPan(), 64);
  mixer->SetVolume({kCh, 0, 0}, 90, 1, TRUE);
  Ticks(30);
  EXPECT_TRUE(site.Take().empty()) << "nothing goes to the surface";
}

// The surface's input, the mixer's changes and the link's own worker on three threads at once,
// for ten seconds.
TEST_F(K4DRemoteTest, InputChangesAndTheWorkerRunTogether) {
  link->Detach();
  link = std::make_unique<CK4DRemote>();
  host.link = link.get();
  link->Attach(&site, mixer.get(), true);
  host.keepReports = false;
  std::atomic<bool> stop{false};
  std::thread surface([&] {
    for (int i = 0; !stop; ++i) {
      auto* slice = new EventSlice;
      slice->AddRef();
      slice->events = {VPot(i % 8, 1 + i % 3), Fader(i % 9, i % 128), Button(0x68 + i % 9, i % 2 == 0), Button(0x55 - i % 2, true)};
      for (MPEVENT& e : slice->events) e.port = kIn;
      link->ProcessInput(slice);
      slice->Release();
    }
  });
  std::thread window([&] {
    for (int i = 0; !stop; ++i) {
      std::lock_guard<std::recursive_mutex> g(site.lock);
      mixer->SetVolume({kCh, 0, i % 16}, i % 128, 1, TRUE);
      mixer->SetPan({kCh, 0, i % 16}, i % 128, 1);
    }
  });
  // What the surface is sent is taken as it comes, so that the run's length costs no memory.
  bool heard = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    heard = !site.Take().empty() || heard;
  }
  stop = true;
  surface.join();
  window.join();
  link->Detach();
  EXPECT_GE(link->GetLayer(), 0);
  EXPECT_TRUE(!site.Take().empty() || heard) << "the surface heard the mixer";
}

}  // namespace
