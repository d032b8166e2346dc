// The application's engine core and devices with the real engine module and its null devices:
// the core found through the registry, audio on the "Null Audio Driver", MIDI ports from the
// loopback devices with identities kept over runs, the user's port order, and going on with a
// clear message when the core or a device is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "engine/tests/TestHost.h"
#include "interfaces/EngineCore.h"
#include "main/dialogs/settings/AudioPropSheet.h"
#include "main/shell/tests/ShellFixture.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;

constexpr const char* kGuids = "MidiPortGuid";

class DeviceSetupTest : public zep::shell::test::EngineShellTest {
 protected:
  static std::map<std::string, std::string> Identities(bool output) {
    std::map<std::string, std::string> ids;
    for (const auto& [number, port] : App().GetMidiPortMap(output)->Ports()) ids[port->m_data.name] = GuidToText(port->m_data.portId);
    return ids;
  }
  static std::vector<std::string> OpenPorts(bool output) {
    std::vector<std::string> names;
    for (const auto& [number, port] : App().GetMidiPortMap(output)->Ports())
      if (port->m_data.open) names.push_back(port->m_data.name);
    return names;
  }
  static const CMidiPort* PortNamed(bool output, const std::string& name) {
    for (const auto& [number, port] : App().GetMidiPortMap(output)->Ports())
      if (port->m_data.name == name) return port;
    return nullptr;
  }
};

TEST_F(DeviceSetupTest, TheNullDriverCarriesAudioAndTheFirstMidiDevicesOpen) {
  App().StartEngine();
  ASSERT_NE(App().GetEngineCore(), nullptr);
  ASSERT_NE(App().GetEngineLink(), nullptr);
  const AudioSetup& s = App().GetAudioSetup();
  EXPECT_EQ(s.ioMode, 0);
  EXPECT_EQ(s.asioDevice, "Null Audio Driver");
  ASSERT_GT(s.asioOutChannels, 0);
  EXPECT_EQ(App().GetAudioPortMap(1)->GetCount(), s.asioOutChannels);
  EXPECT_EQ(App().GetAudioPortMap(0)->GetCount(), s.asioInChannels);
  // Fresh masks: the first two channels of each direction are in use.
  AudioPortData first;
  ASSERT_TRUE(App().GetAudioPortMap(1)->GetPortByIndex(0, &first));
  EXPECT_EQ(first.open, 1u);
  EXPECT_EQ(first.name, "Null Audio Driver");
  // A first start opens device 0 of each direction only.
  ASSERT_NE(PortNamed(true, "Loopback MIDI 2"), nullptr);
  const auto outs = OpenPorts(true), ins = OpenPorts(false);
  ASSERT_EQ(outs.size(), 1u);
  ASSERT_EQ(ins.size(), 1u);
  for (const auto& [number, port] : App().GetMidiPortMap(true)->Ports())
    EXPECT_EQ(port->m_data.open != 0, port->m_data.device == 0) << port->m_data.name;
  EXPECT_TRUE(MessageBoxes::Shown().empty());
  // The active song is the one attached to the engine.
  NewSong();
  ASSERT_NE(App().GetActiveSong(), nullptr);
  EXPECT_EQ(App().GetActiveSong()->GetEngine(), App().GetEngineCore());
}

TEST_F(DeviceSetupTest, PortIdentitiesAndTheChosenDevicesLastOverRuns) {
  App().StartEngine();
  const auto firstOut = Identities(true), firstIn = Identities(false);
  ASSERT_FALSE(firstOut.empty());
  std::set<std::string> distinct;
  for (const auto& [name, guid] : firstOut) distinct.insert(guid);
  EXPECT_EQ(distinct.size(), firstOut.size()) << "every device has an identity of its own";
  // Shut-down keeps what was open; the user then enables the second loopback output only.
  App().StopEngine();
  EXPECT_EQ(static_cast<int>(App().GetProfileInt("MIDI Setup", "Out", -1)), 1);
  App().WriteProfileInt("MIDI Setup", "Out", 1);
  App().WriteProfileString("MIDI Setup\\Out Driver", "0", "loopback midi 2");
  App().StartEngine();
  EXPECT_EQ(Identities(true), firstOut);
  EXPECT_EQ(Identities(false), firstIn);
  EXPECT_EQ(OpenPorts(true), (std::vector<std::string>{"Loopback MIDI 2"}));
  // The identities are in the profile under their names.
  EXPECT_EQ(App().GetProfileString(kGuids, "Loopback MIDI 2", "").str(), firstOut.at("Loopback MIDI 2"));
  // What opened was saved at shut-down, with the sample rate the songs are made at.
  App().Profile().sampleRate = 96000;
  App().StopEngine();
  EXPECT_EQ(App().GetProfileString("Audio Setup", "Asio Device", "").str(), "Null Audio Driver");
  EXPECT_EQ(static_cast<int>(App().GetProfileInt("Audio Setup", "I/O Mode", -1)), 0);
  EXPECT_EQ(static_cast<int>(App().GetProfileInt("Audio Setup", "Sample Rate", -1)), 96000);
}

TEST_F(DeviceSetupTest, AMissingDriverGivesWayToOneThatWorks) {
  App().WriteProfileString("Audio Setup", "Asio Device", "A Driver Long Gone");
  App().StartEngine();
  const AudioSetup& s = App().GetAudioSetup();
  EXPECT_NE(s.asioDevice, "A Driver Long Gone");
  EXPECT_FALSE(s.asioDevice.empty());
  EXPECT_GT(App().GetAudioPortMap(1)->GetCount(), 0);
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

TEST_F(DeviceSetupTest, WithoutAnEngineCoreTheProgramGoesOnWithoutDevices) {
  ASSERT_EQ(engine::test::RegisterModule("EngineHub.so", true), S_OK);
  App().StartEngine();
  EXPECT_EQ(App().GetEngineCore(), nullptr);
  EXPECT_EQ(App().GetMidiPortMap(true)->GetCount(), 0);
  EXPECT_EQ(App().GetAudioPortMap(1)->GetCount(), 0);
  NewSong();
  EXPECT_EQ(App().GetActiveSong()->GetEngine(), nullptr);
}

TEST_F(DeviceSetupTest, PortOrderFollowsTheSavedNames) {
  App().StartEngine();
  CMidiPortMap* outs = App().GetMidiPortMap(true);
  const int count = outs->GetCount();
  ASSERT_GE(count, 2);
  const CMidiPort* second = PortNamed(true, "Loopback MIDI 2");
  ASSERT_NE(second, nullptr);
  const char* section = "MIDI Setup\\Out Driver";
  // The first saved name is a device that is gone: its position stays unused.
  App().WriteProfileString(section, "Order0", "Unplugged Synth");
  App().WriteProfileString(section, "Order1", "Loopback MIDI 2");
  App().LoadPortOrder(section, outs, 1);
  EXPECT_EQ(App().GetPortOrder(1, static_cast<int>(second->m_data.device)), 1);
  std::vector<int> positions;
  for (const auto& [number, port] : outs->Ports())
    if (port != second) positions.push_back(App().GetPortOrder(1, static_cast<int>(port->m_data.device)));
  std::vector<int> expected;
  for (int p = 2; p < count + 1; ++p) expected.push_back(p);
  EXPECT_EQ(positions, expected) << "the rest follow by device index";
  EXPECT_EQ(App().GetPortOrder(2, 0), -1);
  EXPECT_EQ(App().GetPortOrder(1, 999), -1);
  // Saving deletes the old values up to the first gap and writes the positions held.
  App().WriteProfileString(section, "Order2", "Stale");
  App().WriteProfileString(section, "Order9", "Beyond A Gap");
  const int devices[] = {static_cast<int>(second->m_data.device), static_cast<int>(second->m_data.device)};
  App().SetPortOrder(1, devices, 2);
  EXPECT_EQ(App().GetPortOrder(1, devices[0]), 0) << "a device given twice keeps its first position";
  App().SavePortOrder(section, outs, 1);
  EXPECT_EQ(App().GetProfileString(section, "Order0", "").str(), "Loopback MIDI 2");
  EXPECT_TRUE(App().GetProfileString(section, "Order1", "").IsEmpty());
  EXPECT_TRUE(App().GetProfileString(section, "Order2", "").IsEmpty());
  EXPECT_EQ(App().GetProfileString(section, "Order9", "").str(), "Beyond A Gap");
}

// A stored port name finds its port in any letter case, and only a name of the same length does.
TEST_F(DeviceSetupTest, StoredPortNamesMatchInEitherLetterCase) {
  App().StartEngine();
  CMidiPortMap* outs = App().GetMidiPortMap(true);
  const CMidiPort* second = PortNamed(true, "Loopback MIDI 2");
  ASSERT_NE(second, nullptr);
  int number = -1;
  for (const auto& [n, port] : outs->Ports())
    if (port == second) number = n;
  const struct {
    const char* stored;
    bool found;
  } rows[] = {{"Loopback MIDI 2", true}, {"LOOPBACK midi 2", true}, {"Loopback MIDI", false}, {"Loopback MIDI 2 ", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stored);
    EXPECT_EQ(FindPortByName(outs, r.stored), r.found ? number : -1);
    const char* section = "MIDI Setup\\Out Driver";
    App().WriteProfileString(section, "Order0", r.stored);
    App().LoadPortOrder(section, outs, 1);
    EXPECT_EQ(App().GetPortOrder(1, static_cast<int>(second->m_data.device)) == 0, r.found);
  }
}

TEST_F(DeviceSetupTest, OrderedPortsListOnlyOpenPortsInTheUsersOrder) {
  App().WriteProfileInt("MIDI Setup", "Out", 2);
  App().WriteProfileString("MIDI Setup\\Out Driver", "0", "Loopback MIDI 1");
  App().WriteProfileString("MIDI Setup\\Out Driver", "1", "Loopback MIDI 2");
  App().WriteProfileString("MIDI Setup\\Out Driver", "Order0", "Loopback MIDI 2");
  App().WriteProfileString("MIDI Setup\\Out Driver", "Order1", "Loopback MIDI 1");
  App().StartEngine();
  std::vector<std::pair<CMidiPort*, WORD>> list;
  App().GetOrderedPorts(list, false);
  std::vector<std::string> names;
  for (const auto& [port, number] : list) names.push_back(port->m_data.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Loopback MIDI 2", "Loopback MIDI 1"}));
}

TEST_F(DeviceSetupTest, DeviceChangesRebuildThePortsWithTheirIdentities) {
  App().StartEngine();
  const auto outs = Identities(true);
  NewSong();
  // A device went: both maps stay empty until one arrives.
  App().OnDeviceChange(0x8004, FALSE);
  EXPECT_EQ(App().GetMidiPortMap(true)->GetCount(), 0);
  EXPECT_EQ(App().GetMidiPortMap(false)->GetCount(), 0);
  App().OnDeviceChange(0x8000, FALSE);
  EXPECT_EQ(Identities(true), outs);
  EXPECT_EQ(OpenPorts(true).size(), 1u);
  // The song sees the ports again.
  int songPorts = 0;
  for (const auto& [number, port] : App().GetActiveSong()->GetOutputPortMap()->Ports())
    if (port->m_data.type == PORT_DEVICE && port->m_data.present) ++songPorts;
  EXPECT_EQ(songPorts, App().GetMidiPortMap(true)->GetCount());
}

TEST_F(DeviceSetupTest, ADamagedDeviceCountIsReadAsFarAsItCanMatter) {
  App().WriteProfileInt("MIDI Setup", "Out", 0x7FFFFFFF);
  App().WriteProfileString("MIDI Setup\\Out Driver", "0", "Loopback MIDI 2");
  const auto started = std::chrono::steady_clock::now();
  App().StartEngine();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(OpenPorts(true), (std::vector<std::string>{"Loopback MIDI 2"}));
}

TEST_F(DeviceSetupTest, AudioModeTogglesKeepWhatTheSongAccepts) {
  struct Case {
    int mode, bits, expected, offered;
  };
  // The song has no audio stream client: switching audio on is refused, and with the settings
  // not confirmed audio stays off; switching it off and the other switches are kept.
  const Case cases[] = {{1, 1, 0, 0}, {0, 1, 0, 1}, {2, 2, 0, 0}, {0, 2, 2, 0}, {3, 2, 2, 1}, {6, 4, 2, 0}};
  // The audio sheet offered when audio cannot start, cancelled here.
  struct Offer {
    int shown = 0;
    static void OnModal(void* self, HWND modal, BOOL begin) {
      auto* sheet = begin && modal ? dynamic_cast<CAudioPropSheet*>(CWnd::FromHandle(modal)) : nullptr;
      if (!sheet) return;
      ++static_cast<Offer*>(self)->shown;
      sheet->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
  };
  NewSong();
  for (const Case& c : cases) {
    App().Profile().audioMode = c.mode;
    App().GetActiveSong()->SetAudioFlags(c.mode & ~1);
    Offer offer;
    AfxAddModalListener(&Offer::OnModal, &offer);
    App().ToggleAudioMode(c.bits);
    AfxRemoveModalListener(&Offer::OnModal, &offer);
    EXPECT_EQ(App().GetAudioMode(), c.expected) << c.mode << " ^ " << c.bits;
    EXPECT_EQ(offer.shown, c.offered) << c.mode << " ^ " << c.bits;
  }
  CloseAllSongs();
  App().Profile().audioMode = 1;
  App().ToggleAudioMode(1);
  EXPECT_EQ(App().GetAudioMode(), 1) << "without an active song nothing changes";
}

TEST(SortedPairList, EqualKeysKeepTheirOrder) {
  CSortedPairList list;
  const std::pair<int, int> in[] = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}};
  for (const auto& [k, v] : in) list.Insert(k, v);
  EXPECT_EQ(list.Pairs(), (std::vector<std::pair<int, int>>{{1, 1}, {1, 4}, {2, 3}, {3, 0}, {3, 2}}));
  list.RemoveKey(3);
  EXPECT_EQ(list.Pairs(), (std::vector<std::pair<int, int>>{{1, 1}, {1, 4}, {2, 3}, {3, 2}}));
}

}  // namespace
