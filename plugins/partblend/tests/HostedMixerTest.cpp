// The mixer document on csvmidi-made songs through the program's plug-in host: registration and
// opening, connection and modes, mute and solo with the song's tracks, the MIDI each parameter
// word sends, the ini files it reads and writes back, and the song scan.
#include "plugins/partblend/tests/HostedMixer.h"

#include "framework/doc/PlugModule.h"
#include "interfaces/Database.h"
#include "interfaces/MPGuids.h"
#include "main/host/HostEventList.h"
#include "main/host/PluginSlice.h"
#include "main/host/tests/TestPluginClasses.h"
#include "main/host/tests/TestPluginControl.h"
#include "platform/com/PropertyPage.h"
#include "plugins/partblend/ui/MixDialogs.h"
#include "plugins/partblend/ui/PartBlendPropPage.h"

#include <dlfcn.h>

#include <functional>

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/Menu.h"

#include <map>

namespace zep::partblendtest {
namespace {

// Conductor, then four tracks the tests place on ports and channels.
constexpr char kFourTracks[] = R"(0, 0, Header, 1, 5, 960
1, 0, Start_track
1, 0, Tempo, 500000
1, 0, End_track
2, 0, Start_track
2, 0, Control_c, 0, 7, 90
2, 0, Note_on_c, 0, 60, 100
2, 960, Note_off_c, 0, 60, 0
2, 960, End_track
3, 0, Start_track
3, 0, Control_c, 0, 7, 100
3, 0, Program_c, 0, 12
3, 960, End_track
4, 0, Start_track
4, 960, Control_c, 1, 7, 50
4, 960, Control_c, 1, 10, 20
4, 1920, System_exclusive, 8, 67, 16, 76, 0, 0, 126, 0, 247
4, 1920, End_track
5, 0, Start_track
5, 100, System_exclusive, 7, 127, 16, 4, 1, 0, 70, 247
5, 200, Control_c, 2, 91, 33
5, 300, System_exclusive, 5, 126, 127, 9, 1, 247
5, 400, Control_c, 2, 7, 5
5, 400, End_track
0, 0, End_of_file
)";

// A mouse message at a point of a pane, as the pointer there would send it: to the control window
// under the point (MUTE, SOLO, a fader), in its own coordinates, else to the pane.
LRESULT SendMouse(HWND pane, UINT message, WPARAM keys, int x, int y) {
  struct Find {
    HWND pane;
    POINT at;
    HWND hit = nullptr;
    POINT local{};
  } find{pane, {x, y}};
  ::EnumChildWindows(
      pane,
      [](HWND child, LPARAM data) -> BOOL {
        auto* f = reinterpret_cast<Find*>(data);
        RECT r;
        ::GetWindowRect(child, &r);
        CWnd::FromHandle(f->pane)->ScreenToClient(&r);
        if (::GetParent(child) != f->pane || !::IsWindowVisible(child) || f->at.x < r.left || f->at.x >= r.right ||
            f->at.y < r.top || f->at.y >= r.bottom)
          return TRUE;
        f->hit = child;
        f->local = {f->at.x - r.left, f->at.y - r.top};
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.hit ? ::SendMessage(find.hit, message, keys, MAKELPARAM(find.local.x, find.local.y))
                  : ::SendMessage(pane, message, keys, MAKELPARAM(x, y));
}

// Where the pointer takes a strip's controls, in the channel pane: a fader's middle column, and
// the column of a knob's centre (its window's top is straight above the centre).
int FaderX(int channel) { return channel * mixlayout::kStripWidth + mixlayout::kFaderLeft + mixlayout::kFaderWidth / 2; }
int KnobX(int channel, int knob = 0) {
  return channel * mixlayout::kStripWidth + mixlayout::KnobOrigin(knob).x + mixlayout::kKnobCentre.x;
}

class Mixer : public HostedMixer {
 protected:
  void SetUp() override {
    HostedMixer::SetUp();
    // Without its private folders the fixture would write the song where the test runs.
    if (HasFatalFailure()) return;
    ZEP_REQUIRE_TOOL(LoadCsv(kFourTracks), "csvmidi");
    m_ports = AddPorts({"Port A", "Port B"});
    SetTrack(1, m_ports[0], 0);
    SetTrack(2, m_ports[0], 0);
    SetTrack(3, m_ports[0], 1);
    SetTrack(4, m_ports[1], 2);
  }
  std::vector<DWORD> m_ports;
};

TEST_F(Mixer, ZepregsvrRegistersTheMixerAndTheHostOpensOneWindowForIt) {
  CString key;
  ASSERT_EQ(ClsidToString(CLSID_PartBlendDoc, key), S_OK);
  const std::string plugin = std::string(com::kPluginsKey) + "\\" + key.str();
  DWORD type = 0, native = 0;
  EXPECT_TRUE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, plugin.c_str(), "Type", &type));
  EXPECT_TRUE(ReadRegDwordValue(HKEY_LOCAL_MACHINE, plugin.c_str(), "NativeType", &native));
  EXPECT_EQ(type, 0x12u);
  EXPECT_EQ(native, 0x80000001u);

  const POSITION entry = m_registry->FindByClsid(GuidToString(CLSID_PartBlendDoc).c_str());
  ASSERT_NE(entry, nullptr);
  const DWORD index = m_registry->GetAt(entry)->m_info.listIndex;
  const POSITION first = Song().OpenPlugin(index, TRUE);
  ASSERT_NE(first, nullptr);
  Settle();
  CPluginTable* instance = Song().Instances().GetAt(first);
  EXPECT_NE(instance->m_info.window, nullptr);
  EXPECT_EQ(instance->m_info.mode, 2u) << "a real-time plug-in of mode 2";
  EXPECT_EQ(instance->m_info.occasions, MPOCCASION_REALTIME) << "the played chunks only";
  EXPECT_EQ(Song().OpenPlugin(index, TRUE), first) << "opened again, the same one comes forward";
  EXPECT_EQ(Song().Instances().GetCount(), 1);
  EXPECT_TRUE(fwtest::RecordedBoxes().empty());
  Song().ClosePlugin(first);
  Settle();
}

TEST_F(Mixer, ModesAndCommandsFollowWhatTheHostGives) {
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(m_occasions, MPOCCASION_REALTIME);
  IMPClientMode* mode = nullptr;
  ASSERT_EQ(mixer->QueryInterface(IID_IMPClientMode, reinterpret_cast<void**>(&mode)), S_OK);
  int a = 9, b = 9, c = 9;
  EXPECT_EQ(mode->GetModes(nullptr, &b, &c), E_POINTER);
  EXPECT_EQ(b, 9);
  ASSERT_EQ(mode->GetModes(&a, &b, &c), S_OK);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 7);
  mode->SetMode(1);
  mode->GetModes(&a, &b, &c);
  EXPECT_EQ(b, 1);
  mode->Release();
  int bits = 0;
  mixer->IsCommandAvailable(0xFF, &bits);
  EXPECT_EQ(bits, 31);

  // Without a site: no Transmit Parameters, no Automation Write; without the played chunks
  // offered: no Automation Read.
  IMPClient* bare = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_PartBlendDoc, nullptr, 1, IID_IMPClient, reinterpret_cast<void**>(&bare)), S_OK);
  m_clients.push_back(bare);
  DWORD occasions = 0x73;
  ASSERT_EQ(bare->Connect(Song().HostUnknown(), nullptr, 1, 0, &occasions), S_OK);
  EXPECT_EQ(occasions, 0u);
  IPartBlendDoc* siteless = nullptr;
  ASSERT_EQ(bare->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(&siteless)), S_OK);
  siteless->IsCommandAvailable(0xFF, &bits);
  siteless->Release();
  EXPECT_EQ(bits, 2 | 4);
}

TEST_F(Mixer, MuteAndSoloAreReadFromTheTracksOfTheCurrentPort) {
  struct Row {
    const char* name;
    DWORD flags1, flags2, flags3;  // tracks 1 and 2 on channel 0, track 3 on channel 1 (bit 0 solo, bit 1 mute)
    BYTE mute0, solo0, mute1, solo1, allMute, allSolo;
  };
  const Row rows[] = {
      {"nothing set", 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"one of two tracks muted", 2, 0, 0, 0, 0, 0, 0, 0, 0},
      {"both muted", 2, 2, 0, 1, 0, 0, 0, 0, 0},
      {"one soloed is enough", 1, 0, 0, 0, 1, 0, 0, 0, 0},
      {"every track of the port muted", 2, 2, 2, 1, 0, 1, 0, 1, 0},
      {"every track soloed", 1, 1, 1, 0, 1, 0, 1, 0, 1},
  };
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetTrack(1, m_ports[0], 0, row.flags1);
    SetTrack(2, m_ports[0], 0, row.flags2);
    SetTrack(3, m_ports[0], 1, row.flags3);
    short changed = 0, master = 0;
    ASSERT_EQ(mixer->ReadMuteSoloFromTracks(&changed, &master), S_OK);
    MIXSTRIP s0{}, s1{};
    MIXMASTER m{};
    mixer->GetChannelStrip(0, &s0);
    mixer->GetChannelStrip(1, &s1);
    mixer->GetMaster(&m);
    EXPECT_EQ(s0.mute, row.mute0);
    EXPECT_EQ(s0.solo, row.solo0);
    EXPECT_EQ(s1.mute, row.mute1);
    EXPECT_EQ(s1.solo, row.solo1);
    EXPECT_EQ(m.allMute, row.allMute);
    EXPECT_EQ(m.allSolo, row.allSolo);
  }
  short a = 0, b = 0;
  mixer->GetChannelsInUse(&a, &b, 0);
  EXPECT_EQ(a, 0x3);
  EXPECT_EQ(b, 0x3);
  mixer->GetChannelsInUse(&a, &b, 1);
  EXPECT_EQ(static_cast<WORD>(a), 0xFFFF);
}

TEST_F(Mixer, EachParameterWordSendsItsMessageBeforeTheStateChanges) {
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  int port = 0;
  mixer->GetCurrentPortId(&port);
  ASSERT_EQ(static_cast<DWORD>(port), m_ports[0]);
  // Knob 2 an RPN 0/0, knob 3 an NRPN 1/8.
  MIXSETREC set{};
  mixer->GetCurrentParamSet(&set);
  CoTaskMemFree(set.name);
  set.name = TaskText("Test set");
  CoTaskMemFree(set.knobs[1].typeText);
  set.knobs[1].typeText = TaskText("RPN");
  set.knobs[1].kind = 2;
  set.knobs[1].first = set.knobs[1].second = 0;
  CoTaskMemFree(set.knobs[2].typeText);
  set.knobs[2].typeText = TaskText("NRPN");
  set.knobs[2].kind = 1;
  set.knobs[2].first = 1;
  set.knobs[2].second = 8;
  ASSERT_EQ(mixer->SaveParamSet(0, set), S_OK);

  struct Row {
    const char* name;
    DWORD word;
    DWORD kind;  // 0: nothing sent
    BYTE d1, d2, d3;
  };
  const Row rows[] = {
      {"pan", MixWord(3, MIXPRM_PAN, 80), MPEVENT_CONTROL, 10, 80, 0},
      {"volume", MixWord(4, MIXPRM_VOLUME, 90), MPEVENT_CONTROL, 7, 90, 0},
      {"bank MSB", MixWord(4, MIXPRM_BANK_MSB, 1), MPEVENT_CONTROL, 0, 1, 0},
      {"bank LSB", MixWord(4, MIXPRM_BANK_LSB, 2), MPEVENT_CONTROL, 32, 2, 0},
      {"program", MixWord(4, MIXPRM_PROGRAM, 40), MPEVENT_PROGRAM, 40, 0, 0},
      {"knob 1 a control change", MixWord(5, MIXPRM_KNOB1, 20), MPEVENT_CONTROL, 91, 20, 0},
      {"knob 2 an RPN 0/0", MixWord(5, MIXPRM_KNOB1 + 1, 2), MPEVENT_RPN, 0, 0, 2},
      {"knob 3 an NRPN", MixWord(5, MIXPRM_KNOB1 + 2, 70), MPEVENT_NRPN, 1, 8, 70},
      {"note level", MixWord(5, MIXPRM_NOTE_LEVEL, 70), 0, 0, 0, 0},
      {"number 9", MixWord(5, 9, 70), 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_site->m_log.clear();
    const MIXSTRIP before = [&] {
      MIXSTRIP s{};
      mixer->GetChannelStrip(static_cast<int>(row.word & 0xFF), &s);
      return s;
    }();
    ASSERT_EQ(mixer->SetParameter(0, row.word), S_OK);
    MIXSTRIP after{};
    mixer->GetChannelStrip(static_cast<int>(row.word & 0xFF), &after);
    if (!row.kind) {
      EXPECT_TRUE(m_site->m_log.empty());
      EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
      continue;
    }
    ASSERT_EQ(m_site->m_log.size(), 1u);
    const Request& r = m_site->m_log[0];
    EXPECT_EQ(r.kind, row.kind);
    EXPECT_EQ(r.port, m_ports[0]);
    EXPECT_EQ(r.channel, row.word & 0xFF);
    EXPECT_EQ(r.flags, 1u);
    EXPECT_EQ(r.d1, row.d1);
    EXPECT_EQ(r.d2, row.d2);
    EXPECT_EQ(r.d3, row.d3);
    EXPECT_NE(std::memcmp(&before, &after, sizeof before), 0) << "the value is applied";
  }
  m_site->m_log.clear();
  mixer->SetParameter(0, MixWord(kMixPortChannel, MIXPRM_MASTER_VOLUME, 99));
  ASSERT_EQ(m_site->m_log.size(), 1u);
  EXPECT_EQ(m_site->m_log[0].kind, MPEVENT_SYSEX);
  EXPECT_EQ(m_site->m_log[0].data, (std::vector<BYTE>{0x7F, 0x7F, 0x04, 0x01, 0x00, 99, 0xF7}));

  // With Automation Write every message asks to be recorded as well.
  mixer->SetAutomation(1, 1);
  m_site->m_log.clear();
  mixer->SetParameter(0, MixWord(0, MIXPRM_VOLUME, 1));
  ASSERT_EQ(m_site->m_log.size(), 1u);
  EXPECT_EQ(m_site->m_log[0].flags, 3u);
}

TEST_F(Mixer, TransmitParametersSendsEveryStripInOrderWithThePauseBeforeEachMessage) {
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  MIXSETTINGS settings{};
  mixer->GetSettings(&settings);
  settings.transmitInterval = 2;
  mixer->SetSettings(&settings);
  m_site->m_log.clear();
  const int64_t start = LoggingSite::Now();
  ASSERT_EQ(mixer->TransmitParameters(), S_OK);
  const auto& log = m_site->m_log;
  ASSERT_EQ(log.size(), 160u);
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    MIXSTRIP s{};
    mixer->GetChannelStrip(c, &s);
    const Request* r = &log[static_cast<size_t>(c) * 10];
    // Five knobs of the built-in set, then pan, volume, bank MSB, bank LSB and program.
    const BYTE controllers[9] = {91, 93, 94, 74, 71, 10, 7, 0, 32};
    const BYTE values[10] = {s.knob[0], s.knob[1], s.knob[2], s.knob[3], s.knob[4], s.pan, s.volume,
                             s.bankMsb, s.bankLsb, s.program};
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(r[i].channel, static_cast<DWORD>(c));
      EXPECT_EQ(r[i].kind, i < 9 ? MPEVENT_CONTROL : MPEVENT_PROGRAM) << i;
      EXPECT_EQ(r[i].d1, i < 9 ? controllers[i] : values[9]) << i;
      if (i < 9) {
        EXPECT_EQ(r[i].d2, values[i]) << i;
      }
    }
  }
  int64_t previous = start;
  for (const Request& r : log) {
    EXPECT_GE(r.at - previous, 2000) << "a pause of the interval before every message";
    previous = r.at;
  }
  EXPECT_EQ(log.front().flags, 1u);
}

// The device of a channel is what the song's port keeps for it: none when it keeps nothing,
// when the host knows no such port or channel, or when the mixer has no host to ask.
TEST_F(Mixer, AChannelsDeviceIsTheOneItsPortKeepsForIt) {
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  CMidiPort* port = m_doc->GetOutputPortMap()->Lookup(static_cast<WORD>(m_ports[0]));
  ASSERT_NE(port, nullptr);
  const DWORD device[4] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF01};
  ASSERT_TRUE(port->SetChannelData(3, device));
  const struct {
    const char* what;
    int port, channel, found;
  } rows[] = {
      {"the channel the port keeps a device for", static_cast<int>(m_ports[0]), 3, 1},
      {"a channel the port keeps nothing for", static_cast<int>(m_ports[0]), 4, 0},
      {"the same channel of another port", static_cast<int>(m_ports[1]), 3, 0},
      {"a channel past the sixteenth", static_cast<int>(m_ports[0]), 16, 0},
      {"a port the song does not have", 999, 3, 0},
  };
  for (const auto& row : rows) {
    BYTE id[16] = {};
    int found = 7;
    EXPECT_EQ(mixer->GetChannelDeviceId(row.port, row.channel, id, &found), S_OK) << row.what;
    EXPECT_EQ(found, row.found) << row.what;
    if (row.found) EXPECT_EQ(std::memcmp(id, device, sizeof id), 0) << row.what;
  }
  IMPClient* hostless = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_PartBlendDoc, nullptr, 1, IID_IMPClient, reinterpret_cast<void**>(&hostless)), S_OK);
  m_clients.push_back(hostless);
  IPartBlendDoc* alone = nullptr;
  ASSERT_EQ(hostless->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(&alone)), S_OK);
  alone->Release();
  BYTE id[16] = {};
  int found = 7;
  EXPECT_EQ(alone->GetChannelDeviceId(static_cast<int>(m_ports[0]), 3, id, &found), S_OK);
  EXPECT_EQ(found, 0) << "no host to ask";
}

// Stop Transport stops a playing song and leaves everything else of the transport as it was; a
// stopped song stays as it is.
TEST_F(Mixer, StopTransportStopsAPlayingSongAndNothingElse) {
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  const struct {
    const char* what;
    DWORD before, after;
  } rows[] = {
      {"playing", MPTRANSPORT_PLAY, 0},
      {"stopped", 0, 0},
  };
  for (const auto& row : rows) {
    m_doc->SetTransportFlags(row.before);
    auto loop = m_doc->GetLocatorRange();
    loop.on = TRUE;
    m_doc->SetLocatorRange(loop);
    EXPECT_EQ(mixer->StopTransport(), S_OK) << row.what;
    EXPECT_EQ(m_doc->GetTransportFlags() & MPTRANSPORT_PLAY, row.after) << row.what;
    EXPECT_TRUE(m_doc->GetLocatorRange().on) << row.what << ": the loop stays on";
  }
}

// The data-entry database the voice dialogs name voices and devices with: none without a
// registered class; else the registered one, connected once and kept, a reference per call.
TEST_F(Mixer, TheEntryDatabaseIsTheRegisteredOneKeptForEveryCall) {
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  int ok = -1;
  ASSERT_EQ(mixer->GetEntryDatabase(&none, &ok), S_OK);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(ok, 0);

  const std::string module = BinDir() + "/testmodules/hosttestplugins.so";
  ASSERT_EQ(com::RegisterServer(host::test::CLSID_TestDatabase, "Test database", "Both", module.c_str()), S_OK);
  ASSERT_EQ(com::RegisterDiscovery(com::kDatabaseManagerKey, host::test::CLSID_TestDatabase, nullptr), S_OK);
  IPartBlendDoc* other = Connect();
  ASSERT_NE(other, nullptr);
  IUnknown* first = nullptr;
  IUnknown* second = nullptr;
  ASSERT_EQ(other->GetEntryDatabase(&first, &ok), S_OK);
  ASSERT_EQ(ok, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(other->GetEntryDatabase(&second, &ok), S_OK);
  EXPECT_EQ(second, first) << "one database per document";
  // It is the registered class: it lists the test tone generators.
  IDatabaseManager* db = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IDatabaseManager, reinterpret_cast<void**>(&db)), S_OK);
  DatabaseRequest request{};
  request.flags = DBREQ_TONEGENERATORS;
  IDatabaseRecordEnum* list = nullptr;
  ASSERT_EQ(db->EnumControllers(&request, &list), S_OK);
  POSITION pos = nullptr;
  ASSERT_EQ(list->GetHeadPosition(&pos), S_OK);
  DatabaseRequest device{};
  ASSERT_EQ(list->GetNext(&pos, &device), S_OK);
  EXPECT_EQ(std::memcmp(&device.device, host::test::kTestToneGenerators[0].id, 16), 0);
  list->Release();
  db->Release();
  first->Release();
  second->Release();
  Drop(other);
  void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(loaded, nullptr);
  auto control = reinterpret_cast<host::test::ControlFn>(dlsym(loaded, host::test::kControlSymbol))();
  dlclose(loaded);
  EXPECT_EQ(control->live, 0) << "the document released what it kept";
  EXPECT_NE(std::strstr(control->log, "disconnect-database"), nullptr);
  control->Reset();
  com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kDatabaseManagerKey);
}

TEST_F(Mixer, MuteAndSoloGoIntoTheTracksInOneEditEach) {
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  m_site->m_log.clear();
  mixer->SetParameter(0, MixWord(kMixPortChannel, MIXPRM_ALL_MUTE, 1));
  EXPECT_TRUE(m_site->m_log.empty()) << "mute is not a MIDI message";
  EXPECT_EQ(UndoName(), "All Mute");
  EXPECT_EQ(TrackFlags(1), 2u);
  EXPECT_EQ(TrackFlags(2), 2u);
  EXPECT_EQ(TrackFlags(3), 2u);
  EXPECT_EQ(TrackFlags(4), 0u) << "another port's track";
  m_doc->Undo();
  EXPECT_EQ(TrackFlags(1) | TrackFlags(2) | TrackFlags(3), 0u) << "one undo step";

  mixer->SetParameter(0, MixWord(1, MIXPRM_SOLO, 1));
  EXPECT_EQ(UndoName(), "Solo");
  EXPECT_EQ(TrackFlags(3), 1u);
  EXPECT_EQ(TrackFlags(1), 0u);
  mixer->SetParameter(0, MixWord(0, MIXPRM_MUTE, 1));
  EXPECT_EQ(UndoName(), "Mute");
  EXPECT_EQ(TrackFlags(1), 2u);
  EXPECT_EQ(TrackFlags(2), 2u);
}

TEST_F(Mixer, GetParametersReadsTheLastValuesUpToTheSongPosition) {
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  m_doc->Locate(3840);
  ASSERT_EQ(mixer->GetParameters(), S_OK);
  MIXSTRIP s{};
  mixer->GetChannelStrip(0, &s);
  EXPECT_EQ(s.program, 0) << "the port's ZV System On at 1920 resets every channel of the port";
  mixer->GetChannelStrip(1, &s);
  EXPECT_EQ(s.volume, 100) << "a ZV System On after the control change resets it";
  EXPECT_EQ(s.pan, 64);
  EXPECT_EQ(s.times[kTimeVolume], 1920);

  m_doc->Locate(480);
  mixer->GetParameters();
  mixer->GetChannelStrip(1, &s);
  EXPECT_EQ(s.volume, 100) << "nothing of track 3 before 960";
  EXPECT_EQ(s.pan, 64);
  m_doc->Locate(1000);
  mixer->GetParameters();
  mixer->GetChannelStrip(1, &s);
  EXPECT_EQ(s.volume, 50);
  EXPECT_EQ(s.pan, 20);
  mixer->GetChannelStrip(0, &s);
  EXPECT_EQ(s.volume, 100) << "of two events at one time the later track wins";
  EXPECT_EQ(s.program, 12);

  // Port B: a universal master volume with device number 0x10, then a GM System On.
  mixer->SelectPort(static_cast<int>(m_ports[1]));
  m_doc->Locate(250);
  mixer->GetParameters();
  MIXMASTER m{};
  mixer->GetMaster(&m);
  EXPECT_EQ(m.masterVolume, 70);
  mixer->GetChannelStrip(2, &s);
  EXPECT_EQ(s.knob[0], 33);
  m_doc->Locate(3840);
  mixer->GetParameters();
  mixer->GetMaster(&m);
  mixer->GetChannelStrip(2, &s);
  EXPECT_EQ(m.masterVolume, 127) << "the GM System On resets the master volume";
  EXPECT_EQ(s.volume, 5);
  EXPECT_EQ(s.knob[0], 40) << "and the knobs to the GM values";

  MIXSETTINGS settings{};
  mixer->GetSettings(&settings);
  settings.gmSystemOn = 0;
  mixer->SetSettings(&settings);
  mixer->GetParameters();
  mixer->GetMaster(&m);
  mixer->GetChannelStrip(2, &s);
  EXPECT_EQ(m.masterVolume, 70) << "a GM System On not received changes nothing";
  EXPECT_EQ(s.knob[0], 33);
}

// A song far longer than the scan keeps at a time: a volume each tick, a pan, a GM System On
// that brings the pan back to the middle, another pan. Whatever the position, the last value
// before it is the one read.
TEST_F(HostedMixer, GetParametersReadsEveryEventOfALongTrack) {
  std::string csv = "0, 0, Header, 1, 2, 960\n1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
                    "2, 0, Start_track\n";
  for (int t = 0; t < 1500; ++t) {
    csv += "2, " + std::to_string(t) + ", Control_c, 0, 7, " + std::to_string(t % 128) + "\n";
    if (t == 300) csv += "2, 300, Control_c, 0, 10, 3\n";
    if (t == 700) csv += "2, 700, System_exclusive, 5, 126, 127, 9, 1, 247\n";
    if (t == 900) csv += "2, 900, Control_c, 0, 10, 20\n";
  }
  csv += "2, 1500, End_track\n0, 0, End_of_file\n";
  ZEP_REQUIRE_TOOL(LoadCsv(csv), "csvmidi");
  const std::vector<DWORD> ports = AddPorts({"Port A"});
  SetTrack(1, ports[0], 0);
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  struct Row {
    int position, volume, pan;
  };
  const Row rows[] = {{0, 0, 64},     {299, 299 % 128, 64}, {300, 300 % 128, 3}, {511, 511 % 128, 3},
                      {512, 0, 3},     {513, 1, 3},          {701, 701 % 128, 64}, {900, 900 % 128, 20},
                      {1499, 1499 % 128, 20}};
  for (const Row& row : rows) {
    m_doc->Locate(row.position);
    ASSERT_EQ(mixer->GetParameters(), S_OK);
    MIXSTRIP s{};
    mixer->GetChannelStrip(0, &s);
    EXPECT_EQ(s.volume, row.volume) << "at " << row.position;
    EXPECT_EQ(s.pan, row.pan) << "at " << row.position;
    EXPECT_EQ(s.times[kTimeVolume], row.position) << "at " << row.position;
  }
}

TEST_F(Mixer, PlayedChunksMoveTheStripsAndTakeOutNotesOfChannelsNotHeard) {
  const POSITION entry = m_registry->FindByClsid(GuidToString(CLSID_PartBlendDoc).c_str());
  ASSERT_NE(entry, nullptr);
  const POSITION open = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
  ASSERT_NE(open, nullptr);
  Settle();
  IPartBlendDoc* mixer = nullptr;
  ASSERT_EQ(Song().Instances().GetAt(open)->m_info.client->QueryInterface(IID_IPartBlendDoc,
                                                                        reinterpret_cast<void**>(&mixer)),
            S_OK);
  mixer->Release();
  // Channel 2 not heard: solo on channel 1 of the strips alone.
  MIXSTRIP strip{};
  mixer->GetChannelStrip(1, &strip);
  strip.solo = 1;
  mixer->SetChannelStrip(0, 1, &strip);
  mixer->SetParameter(0, MixWord(3, MIXPRM_SOLO, 1));
  MIXSTRIP three{};
  mixer->GetChannelStrip(3, &three);
  ASSERT_EQ(three.audible, 1u);

  struct Played {
    DWORD kind, port, channel;
    BYTE d1, d2, d3;
    bool sent;
  };
  const Played chunk[] = {
      {MPEVENT_NOTE, m_ports[0], 2, 60, 100, 0, false},  // channel 2 is not heard
      {MPEVENT_NOTEOFF, m_ports[0], 2, 60, 0, 0, true},
      {MPEVENT_NOTE, m_ports[0], 3, 62, 90, 0, true},
      {MPEVENT_CONTROL, m_ports[0], 3, 7, 33, 0, true},
      {MPEVENT_CONTROL, m_ports[0], 4, 91, 44, 0, true},
      {MPEVENT_VOICE, m_ports[0], 5, 1, 2, 3, true},
      {MPEVENT_NOTE, m_ports[1], 2, 64, 100, 0, true},  // another port's notes pass
  };
  CHostEventList list(m_doc, 1);
  for (const Played& p : chunk) {
    HostEventEntry e;
    e.event.kind = p.kind;
    e.event.port = p.port;
    e.event.channel = p.channel;
    e.event.format = MPTIME_TICKS;
    e.event.bytes[0] = p.d1;
    e.event.bytes[1] = p.d2;
    e.event.bytes[2] = p.d3;
    e.origin = 1;
    ASSERT_NE(list.Append(e), nullptr);
  }
  ASSERT_EQ(RunManagerSlice(&Song(), &list, 0, 480, MPTIME_TICKS, 1, MPOCCASION_REALTIME, 0, 0), 1);
  std::vector<bool> sent;
  for (POSITION p = list.GetHeadPosition(); p; p = list.GetNextPosition(p)) {
    const HostEventEntry* e = list.EntryAt(p);
    sent.push_back(e->state != ENTRY_DELETED && !(e->flags & ENTRY_REMOVED));
  }
  std::vector<bool> expected;
  for (const Played& p : chunk) expected.push_back(p.sent);
  EXPECT_EQ(sent, expected);
  mixer->GetChannelStrip(3, &three);
  EXPECT_EQ(three.volume, 33);
  EXPECT_EQ(three.noteLevel, 90);
  MIXSTRIP four{}, five{};
  mixer->GetChannelStrip(4, &four);
  mixer->GetChannelStrip(5, &five);
  EXPECT_EQ(four.knob[0], 44) << "the knob of controller 91";
  EXPECT_EQ(five.bankMsb + five.bankLsb * 10 + five.program * 100, 321);

  // The song's own pass (occasion 1) does not reach the mixer.
  CHostEventList song(m_doc, 1);
  HostEventEntry e;
  e.event.kind = MPEVENT_CONTROL;
  e.event.port = m_ports[0];
  e.event.channel = 6;
  e.event.bytes[0] = 7;
  e.event.bytes[1] = 1;
  song.Append(e);
  EXPECT_EQ(RunManagerSlice(&Song(), &song, 0, 480, MPTIME_TICKS, 1, MPOCCASION_PLAYBACK, 0, 0), 0);
  Song().ClosePlugin(open);
  Settle();
}

// ---------------------------------------------------------------- the window

TEST_F(Mixer, TheWindowShowsTheSongsValuesAndItsFadersKnobsAndButtonsChangeThem) {
  void* module = dlopen((BinDir() + "/PartBlend.so").c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(module, kPartBlendPanesSymbol));
  ASSERT_NE(panes, nullptr);
  const POSITION entry = m_registry->FindByClsid(GuidToString(CLSID_PartBlendDoc).c_str());
  const POSITION open = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
  ASSERT_NE(open, nullptr);
  const HWND frame = Song().Instances().GetAt(open)->m_info.window;
  m_frames.MovePluginWindow(frame, RECT{20, 20, 1000, 560});
  Settle();
  HWND channels = nullptr, master = nullptr;
  ASSERT_TRUE(panes(frame, &channels, &master));
  IPartBlendDoc* mixer = nullptr;
  Song().Instances().GetAt(open)->m_info.client->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(&mixer));
  ASSERT_NE(mixer, nullptr);
  mixer->Release();
  MIXSTRIP s{};
  mixer->GetChannelStrip(0, &s);
  EXPECT_EQ(s.volume, 100) << "the song's value at the start";
  EXPECT_EQ(s.program, 12);

  // A drag from the point where it starts: the window under it takes it all, as it has the mouse.
  auto click = [&](HWND pane, int x, int y, int toY) {
    SendMouse(pane, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    HWND held = ::GetCapture() ? ::GetCapture() : pane;
    RECT r{0, 0, 0, 0};
    if (held != pane) {
      ::GetWindowRect(held, &r);
      CWnd::FromHandle(pane)->ScreenToClient(&r);
    }
    ::SendMessage(held, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x - r.left, toY - r.top));
    ::SendMessage(held, WM_LBUTTONUP, 0, MAKELPARAM(x - r.left, toY - r.top));
    Settle();
  };
  using namespace mixlayout;
  const int second = FaderX(1);
  // Channel 2's fader down to 64 (the press only makes it current, the drag moves it), its first
  // knob turned to a point level with its centre on the left, its MUTE pressed.
  click(channels, second, FaderY(100), FaderY(64));
  mixer->GetChannelStrip(1, &s);
  EXPECT_EQ(s.volume, 64);
  // 90 rows of travel for 128 values: the thumb's row for 90 is the one of 89 too.
  SendMouse(channels, WM_LBUTTONDOWN, MK_LBUTTON, second, FaderY(127) + 27);
  SendMouse(channels, WM_LBUTTONUP, 0, second, FaderY(127) + 27);
  Settle();
  mixer->GetChannelStrip(1, &s);
  EXPECT_EQ(s.volume, 89) << "a press on the current fader moves it to the pointer";
  click(channels, second, FaderY(100), FaderY(64));
  const int knobY = kKnobTop + kKnobCentre.y;
  click(channels, KnobX(1) - 10, knobY, knobY);
  // The MUTE button sinks (its red halved) while held and mutes when it comes up.
  auto mutePixel = [&](int x = 2, int y = 5) {
    Settle();
    const CWindowImage pane = AfxGrabWindow(channels);
    return pane.IsNull() ? 0u : pane.Pixel(static_cast<int>((kStripWidth + kButtonLeft + x) * pane.scale),
                                           static_cast<int>((kMuteTop + y) * pane.scale)) & 0xFFFFFFu;
  };
  // Each strip's program display: its number in orange on black.
  {
    const CWindowImage pane = AfxGrabWindow(channels);
    ASSERT_FALSE(pane.IsNull());
    for (int strip : {0, 2}) {
      const int left = strip * kStripWidth;
      EXPECT_EQ(pane.Pixel(static_cast<int>((left + 2) * pane.scale),
                           static_cast<int>((kProgramRect.top + 1) * pane.scale)) & 0xFFFFFFu,
                0u) << "strip " << strip + 1;
      int orange = 0;
      for (int y = kProgramRect.top; y < kProgramRect.bottom; ++y)
        for (int x = left + 1; x < left + kStripWidth - 1; ++x) {
          const uint32_t c = pane.Pixel(static_cast<int>(x * pane.scale), static_cast<int>(y * pane.scale));
          orange += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 90 && ((c >> 8) & 0xFF) < 170 && (c & 0xFF) < 100;
        }
      EXPECT_GT(orange, 10) << "strip " << strip + 1 << " shows its program";
    }
  }
  const uint32_t up = mutePixel();
  EXPECT_EQ(mutePixel(3, 0), 0x787B86u) << "the face's lit edge: the button is drawn from its bitmap";
  // Each strip's MUTE is a window of its own.
  const HWND mute2 = ::GetDlgItem(channels, mixcontrols::kMute + 1), mute4 = ::GetDlgItem(channels, mixcontrols::kMute + 3);
  ASSERT_TRUE(mute2 && mute4);
  ::SendMessage(mute2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 4));
  EXPECT_EQ(mutePixel(), 0x6E231Eu);
  EXPECT_EQ(TrackFlags(3), 0u) << "nothing before the button comes up";
  EXPECT_EQ(::GetFocus(), mute2) << "the press gave it the keyboard";
  ::SendMessage(mute2, WM_LBUTTONUP, 0, MAKELPARAM(20, 4));
  EXPECT_NE(mutePixel(), up);
  EXPECT_EQ(mutePixel(), 0xDC463Cu) << "lit";
  mixer->GetChannelStrip(1, &s);
  EXPECT_EQ(s.volume, 64);
  EXPECT_EQ(s.knob[0], 27) << "64 - 64 / 1.75";
  EXPECT_EQ(s.mute, 1) << "read back from the track the button muted";
  EXPECT_EQ(TrackFlags(3), 2u);
  // Channel 4 has no track on the port: its MUTE snaps back and nothing is written.
  click(mute4, 20, 4, 4);
  mixer->GetChannelStrip(3, &s);
  EXPECT_EQ(s.mute, 0);
  // The master's MUTE and SOLO are drawn from the strips' faces: lit top left, dark at the right
  // end.
  {
    const CWindowImage pane = AfxGrabWindow(master);
    ASSERT_FALSE(pane.IsNull());
    struct Edge {
      int x, y;
      uint32_t colour;
    };
    const int left = kMasterButtonLeft, right = kMasterButtonLeft + kButtonWidth - 1;
    const Edge edges[] = {{left, kMuteTop, 0x787B86u}, {right, kMuteTop + 5, 0x141518u},
                          {left, kSoloTop, 0x787B86u}, {right, kSoloTop + 5, 0x141518u}};
    for (const Edge& e : edges)
      EXPECT_EQ(pane.Pixel(static_cast<int>(e.x * pane.scale), static_cast<int>(e.y * pane.scale)) & 0xFFFFFFu,
                e.colour)
          << e.x << "," << e.y;
  }
  // The master fader, a window of its own: a first click only focuses it, a drag moves it.
  const HWND masterFader = ::GetDlgItem(master, CPartBlendMstrView::kMasterFaderId);
  ASSERT_NE(masterFader, nullptr);
  MIXMASTER m{};
  const LPARAM at64 = MAKELPARAM(kMasterFaderWidth / 2, FaderY(64) - kMasterFaderTop);
  ::SendMessage(masterFader, WM_LBUTTONDOWN, MK_LBUTTON, at64);
  ::SendMessage(masterFader, WM_LBUTTONUP, 0, at64);
  Settle();
  mixer->GetMaster(&m);
  EXPECT_EQ(m.masterVolume, 127) << "the first click only focused the fader";
  EXPECT_EQ(::GetFocus(), masterFader);
  click(masterFader, kMasterFaderWidth / 2, FaderY(127) - kMasterFaderTop, FaderY(64) - kMasterFaderTop);
  mixer->GetMaster(&m);
  EXPECT_EQ(m.masterVolume, 64);

  // A track muted elsewhere (the track window, say): the song's edit notification makes the
  // window read mute and solo back from the tracks.
  SetTrack(3, m_ports[0], 1, 0);
  m_window.DispatchPosted();
  Settle();
  mixer->GetChannelStrip(1, &s);
  EXPECT_EQ(s.mute, 0);
  SetTrack(3, m_ports[0], 1, 2);
  m_window.DispatchPosted();
  Settle();
  mixer->GetChannelStrip(1, &s);
  EXPECT_EQ(s.mute, 1) << "read back after the track's edit";

  // The port selector: Page Down and Page Up step through the song's ports and stop at the ends.
  const HWND page = ::GetParent(::GetParent(channels));
  int index = -1;
  mixer->GetCurrentPort(&index);
  EXPECT_EQ(index, 0);
  const UINT steps[] = {partblend::kCmdPortUp, partblend::kCmdPortDown, partblend::kCmdPortDown,
                        partblend::kCmdPortDown};
  const int expected[] = {0, 1, 2, 2};  // Port A, Port B, "---", and no further
  for (size_t i = 0; i < std::size(steps); ++i) {
    ::SendMessage(page, WM_COMMAND, steps[i], 0);
    Settle();
    mixer->GetCurrentPort(&index);
    EXPECT_EQ(index, expected[i]) << i;
  }
  ::SendMessage(page, WM_COMMAND, partblend::kCmdPortUp, 0);
  ::SendMessage(page, WM_COMMAND, partblend::kCmdPortUp, 0);
  Settle();

  const char* dir = std::getenv("ZEP_SHOT_DIR");
  const std::string shots = dir ? dir : (m_dir / "shots").string();
  std::filesystem::create_directories(shots);
  const CWindowImage image = AfxGrabWindow(frame);
  ASSERT_FALSE(image.IsNull());
  EXPECT_TRUE(image.SavePng(shots + "/partblend-window.png"));
  Song().ClosePlugin(open);
  Settle();
  // The shortcut keys go into the data folder when the window closes, and come back from there.
  EXPECT_TRUE(std::filesystem::exists(m_data / "PartBlendKey2.stg"));
  const auto written = std::filesystem::last_write_time(m_data / "PartBlendKey2.stg");
  const POSITION again = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
  ASSERT_NE(again, nullptr);
  Settle();
  Song().ClosePlugin(again);
  Settle();
  EXPECT_GE(std::filesystem::last_write_time(m_data / "PartBlendKey2.stg"), written);
  EXPECT_FALSE(std::filesystem::exists(m_data / "PartBlendKey2.stg.new"));
  dlclose(module);
}

// The arrows walk the channel pane's controls, wrapping at both ends of each walk; the steps
// change the control they reached.
// The mixer's window opened by the host, its panes and its document's window-side interface.
class MixerWindow : public Mixer {
 protected:
  void SetUp() override {
    Mixer::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    m_module = dlopen((BinDir() + "/PartBlend.so").c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(m_module, kPartBlendPanesSymbol));
    const POSITION entry = m_registry->FindByClsid(GuidToString(CLSID_PartBlendDoc).c_str());
    m_open = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
    ASSERT_NE(m_open, nullptr);
    const HWND frame = Song().Instances().GetAt(m_open)->m_info.window;
    m_frames.MovePluginWindow(frame, RECT{20, 20, 1000, 560});
    Settle();
    HWND master = nullptr;
    ASSERT_TRUE(panes && panes(frame, &m_channels, &master));
    Song().Instances().GetAt(m_open)->m_info.client->QueryInterface(IID_IPartBlendDoc,
                                                                     reinterpret_cast<void**>(&m_mixer));
    ASSERT_NE(m_mixer, nullptr);
    m_mixer->Release();
    m_page = ::GetParent(::GetParent(m_channels));
  }
  void TearDown() override {
    if (m_open) Song().ClosePlugin(m_open);
    Settle();
    if (m_module) dlclose(m_module);
    Mixer::TearDown();
  }
  MIXSTRIP Strip(int channel) {
    MIXSTRIP s{};
    m_mixer->GetChannelStrip(channel, &s);
    return s;
  }
  void* m_module = nullptr;
  POSITION m_open = nullptr;
  HWND m_channels = nullptr, m_page = nullptr;
  IPartBlendDoc* m_mixer = nullptr;
};

// The strips fill the page below its menu bar and port selector and above its status line:
// neither bar lies under them.
TEST_F(MixerWindow, TheStripsLieBetweenThePagesBars) {
  const HWND host = ::GetParent(m_channels);
  CRect page, panes, ports;
  ::GetWindowRect(m_page, &page);
  ::GetWindowRect(host, &panes);
  auto* mixerPage = dynamic_cast<CPartBlendPropPage*>(CWnd::FromHandlePermanent(m_page));
  ASSERT_NE(mixerPage, nullptr);
  ::GetWindowRect(mixerPage->m_ports.GetSafeHwnd(), &ports);
  EXPECT_GT(ports.top, page.top) << "the menu bar's row above the port selector";
  EXPECT_GE(panes.top, ports.bottom);
  EXPECT_LT(panes.bottom, page.bottom) << "the status line below the strips";
  EXPECT_GT(panes.Height(), 400);
}

// The panes are the two columns of a splitter: the master pane keeps 100 pixels at the right
// whatever the width, left of the splitter's vertical bar, which shows only while the panes are
// lower than their content and scrolls both; a drag on the bar between the panes moves nothing.
TEST_F(MixerWindow, TheSplitterKeepsTheMasterPaneItsWidthAndItsBarDoesNotMove) {
  auto* splitter = dynamic_cast<CSplitterWnd*>(CWnd::FromHandlePermanent(::GetParent(m_channels)));
  ASSERT_NE(splitter, nullptr);
  auto* master = dynamic_cast<CPartBlendMstrView*>(splitter->GetPane(0, 1));
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(splitter->GetPane(0, 0)->GetSafeHwnd(), m_channels);
  auto widths = [&] {
    CRect channels, right, inside;
    ::GetWindowRect(m_channels, &channels);
    master->GetWindowRect(&right);
    splitter->ScreenToClient(&channels);
    splitter->ScreenToClient(&right);
    splitter->GetClientRect(&inside);
    return std::vector<int>{channels.left, channels.Width(), right.Width(), inside.right - right.right};
  };
  const HWND frame = Song().Instances().GetAt(m_open)->m_info.window;
  const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
  struct Size {
    RECT frame;
    bool low;
  };
  const Size sizes[] = {{{20, 20, 1000, 660}, false}, {{20, 20, 500, 660}, false}, {{20, 20, 1200, 660}, false},
                        {{20, 20, 1000, 360}, true}};
  for (const Size& size : sizes) {
    m_frames.MovePluginWindow(frame, size.frame);
    Settle();
    CRect inside;
    splitter->GetClientRect(&inside);
    ASSERT_EQ(inside.Height() < mixlayout::kCanvasHeight, size.low) << size.frame.bottom;
    CWnd* vertical = splitter->GetDlgItem(AFX_IDW_VSCROLL_FIRST);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->IsWindowVisible() != FALSE, size.low) << size.frame.bottom;
    const std::vector<int> w = widths();
    EXPECT_EQ(w[2], mixlayout::kMasterWidth) << size.frame.right;
    EXPECT_EQ(w[3], size.low ? bar : 0) << "the master pane at the right edge or beside the bar";
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1] + splitter->m_cxSplitter + w[2] + w[3], inside.Width()) << "the channel pane takes the rest";
  }
  // Low: the one bar scrolls both panes, whichever pane asks.
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(CWnd::FromHandle(m_channels)->GetScrollInfo(SB_VERT, &info));
  EXPECT_GT(info.nMax - static_cast<int>(info.nPage), 0);
  ::SendMessage(m_channels, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 20), 0);
  Settle();
  ASSERT_TRUE(master->GetScrollInfo(SB_VERT, &info));
  EXPECT_EQ(info.nPos, 20);
  EXPECT_EQ(master->m_vscroll.position, 20) << "the master pane scrolled with the strips";

  const std::vector<int> before = widths();
  CRect channels;
  ::GetWindowRect(m_channels, &channels);
  splitter->ScreenToClient(&channels);
  const int middle = channels.right + splitter->m_cxSplitter / 2, y = channels.Height() / 2;
  splitter->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle, y));
  splitter->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(middle - 200, y));
  splitter->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(middle - 200, y));
  Settle();
  EXPECT_EQ(widths(), before) << "the bar stays";
}

TEST_F(MixerWindow, TheArrowsWalkTheStripsControlsAndTheStepsChangeTheOneReached) {
  const HWND channels = m_channels, page = m_page;
  using namespace mixlayout;
  using namespace partblend;
  // Channel 1's first knob made current by a press straight above its centre (64 when turning).
  SendMouse(channels, WM_LBUTTONDOWN, MK_LBUTTON, KnobX(0), kKnobTop);
  SendMouse(channels, WM_LBUTTONUP, 0, KnobX(0), kKnobTop);
  Settle();
  auto strip = [&](int channel) { return Strip(channel); };
  ASSERT_EQ(strip(0).knob[0], 64);
  const struct {
    std::vector<UINT> commands;
    int channel;
    std::function<int(const MIXSTRIP&)> value;
    int expected;
  } rows[] = {
      {{kCmdAdd10}, 0, [](const MIXSTRIP& s) { return s.knob[0]; }, 74},
      // Left from the first control of the row walk wraps to the last (channel 16's program,
      // which no step changes), right wraps back.
      {{kCmdLeft, kCmdAdd1, kCmdRight, kCmdSub1}, 0, [](const MIXSTRIP& s) { return s.knob[0]; }, 73},
      {{kCmdUp, kCmdDown, kCmdDown, kCmdAdd1}, 0, [](const MIXSTRIP& s) { return s.knob[1]; }, 1},
      // Down one strip: Ctrl3 to Ctrl5, MUTE, SOLO, Pan, then the fader.
      {{kCmdDown, kCmdDown, kCmdDown, kCmdDown, kCmdDown, kCmdDown, kCmdDown, kCmdSub10}, 0,
       [](const MIXSTRIP& s) { return s.volume; }, 90},
      {{kCmdAdd10, kCmdAdd10, kCmdAdd10, kCmdAdd10, kCmdAdd10}, 0, [](const MIXSTRIP& s) { return s.volume; }, 127},
      // Past the program display into channel 2's first knob; right then to channel 3's.
      {{kCmdDown, kCmdDown, kCmdSub1}, 1, [](const MIXSTRIP& s) { return s.knob[0]; }, 0},
      {{kCmdAdd1, kCmdRight, kCmdAdd10}, 2, [](const MIXSTRIP& s) { return s.knob[0]; }, 10},
      {{}, 1, [](const MIXSTRIP& s) { return s.knob[0]; }, 1},
  };
  for (const auto& row : rows) {
    for (UINT command : row.commands) ::SendMessage(page, WM_COMMAND, command, 0);
    Settle();
    EXPECT_EQ(row.value(strip(row.channel)), row.expected) << "channel " << row.channel + 1 << " after "
                                                           << row.commands.size() << " commands";
  }
}

// In a window lower than the strips the arrows scroll the shared bar so that the control they
// reach is shown whole: down a strip to its fader, then back up to its first knob; the master
// pane follows.
TEST_F(MixerWindow, TheArrowsScrollTheControlTheyReachIntoView) {
  using namespace mixlayout;
  using namespace partblend;
  m_frames.MovePluginWindow(Song().Instances().GetAt(m_open)->m_info.window, RECT{20, 20, 1000, 360});
  Settle();
  auto* channels = dynamic_cast<CPartBlendChView*>(CWnd::FromHandlePermanent(m_channels));
  ASSERT_NE(channels, nullptr);
  auto* splitter = dynamic_cast<CSplitterWnd*>(channels->GetParent());
  ASSERT_NE(splitter, nullptr);
  auto* master = dynamic_cast<CPartBlendMstrView*>(splitter->GetPane(0, 1));
  ASSERT_NE(master, nullptr);
  ASSERT_TRUE(channels->m_vscroll.enabled) << "the window is lower than the strips";
  SendMouse(m_channels, WM_LBUTTONDOWN, MK_LBUTTON, KnobX(0), kKnobTop);
  SendMouse(m_channels, WM_LBUTTONUP, 0, KnobX(0), kKnobTop);
  Settle();
  ASSERT_EQ(channels->CurrentControl(), mixcontrols::kCtrl1);
  const struct {
    UINT command;
    int reached;
    int direction;  // of the bar's move: down +1, up -1
  } kWalks[] = {{kCmdDown, mixcontrols::kVolume, 1}, {kCmdUp, mixcontrols::kCtrl1, -1}};
  for (const auto& walk : kWalks) {
    const int before = channels->m_vscroll.position;
    for (int i = 0; i < 8; ++i) ::SendMessage(m_page, WM_COMMAND, walk.command, 0);
    Settle();
    ASSERT_EQ(channels->CurrentControl(), walk.reached);
    CRect client, control;
    channels->GetClientRect(&client);
    ::GetWindowRect(::GetDlgItem(m_channels, walk.reached), &control);
    channels->ScreenToClient(&control);
    EXPECT_GE(control.top, client.top) << walk.reached;
    EXPECT_LE(control.bottom, client.bottom) << walk.reached;
    EXPECT_EQ((channels->m_vscroll.position > before) - (channels->m_vscroll.position < before), walk.direction)
        << walk.reached;
    EXPECT_EQ(master->m_vscroll.position, channels->m_vscroll.position) << walk.reached;
  }
}

// The pointer over the set's name or one of its five entries: the tip and the status line give
// that name; between the entries the tip goes and the status line keeps the last name.
TEST_F(MixerWindow, ThePointerOverTheSetsNameOrAnEntryShowsItInATipAndOnTheStatusLine) {
  using namespace mixlayout;
  auto* splitter = dynamic_cast<CSplitterWnd*>(CWnd::FromHandlePermanent(::GetParent(m_channels)));
  ASSERT_NE(splitter, nullptr);
  auto* master = dynamic_cast<CPartBlendMstrView*>(splitter->GetPane(0, 1));
  ASSERT_NE(master, nullptr);
  CWnd* bar = CWnd::FromHandle(m_page)->GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
  ASSERT_NE(bar, nullptr);
  MIXSETREC set{};
  ASSERT_EQ(m_mixer->GetCurrentParamSet(&set), S_OK);
  const std::string name = CString(set.name).str(), second = CString(set.knobs[1].name).str(),
                    fifth = CString(set.knobs[4].name).str();
  CoTaskMemFree(set.name);
  CoTaskMemFree(set.deviceName);
  for (MIXKNOBREC& k : set.knobs) {
    CoTaskMemFree(k.typeText);
    CoTaskMemFree(k.name);
  }
  ASSERT_FALSE(name.empty());
  const RECT entry1 = MasterEntryRect(1), entry4 = MasterEntryRect(4), tip4 = MasterTipRect(4);
  // The tips' rows lie 34 pixels apart from the first entry's; the fifth entry's is drawn three
  // pixels lower, so its last pixel rows show no tip (the status line keeps the last name).
  const struct {
    POINT at;
    std::string tip, status;
  } kMoves[] = {
      {{(kSetNameRect.left + kSetNameRect.right) / 2, (kSetNameRect.top + kSetNameRect.bottom) / 2}, name, name},
      {{(entry1.left + entry1.right) / 2, entry1.top}, second, second},
      {{(entry1.left + entry1.right) / 2, entry1.bottom + 4}, "", second},
      {{tip4.right - 1, tip4.bottom - 1}, fifth, fifth},
      {{(entry4.left + entry4.right) / 2, entry4.bottom - 1}, "", fifth},
  };
  for (const auto& move : kMoves) {
    master->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(move.at.x, move.at.y));
    CString status;
    bar->GetWindowText(status);
    EXPECT_EQ(std::string(master->m_tips.GetShownText()), move.tip) << move.at.x << "," << move.at.y;
    EXPECT_EQ(std::string(status), move.status) << move.at.x << "," << move.at.y;
  }
  EXPECT_EQ(master->m_tips.GetToolCount(), 1);
}

// The status line names the control reached or moved and gives its value.
TEST_F(MixerWindow, TheStatusLineNamesTheControlAndItsValue) {
  using namespace mixlayout;
  using namespace partblend;
  CWnd* bar = CWnd::FromHandle(m_page)->GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
  ASSERT_NE(bar, nullptr);
  auto status = [&] {
    CString text;
    bar->GetWindowText(text);
    return std::string(text);
  };
  // Channel 1's first knob, turned to 64 by the press that makes it current.
  SendMouse(m_channels, WM_LBUTTONDOWN, MK_LBUTTON, KnobX(0), kKnobTop);
  SendMouse(m_channels, WM_LBUTTONUP, 0, KnobX(0), kKnobTop);
  Settle();
  EXPECT_EQ(status(), "Ctrl1 : 64");
  const std::string volume = "Volume : " + std::to_string(Strip(0).volume);
  // The keyboard is on the control's own window.
  const struct {
    std::vector<UINT> commands;
    std::string text;
    int focus;
  } rows[] = {
      {{kCmdDown}, "Ctrl2 : 0", mixcontrols::kCtrl1 + 16},
      {{kCmdDown, kCmdDown, kCmdDown}, "Ctrl5 : 0", mixcontrols::kCtrl1 + 64},
      {{kCmdDown}, "MUTE : OFF", mixcontrols::kMute},
      {{kCmdDown}, "SOLO : OFF", mixcontrols::kSolo},
      {{kCmdDown}, "Pan : C", mixcontrols::kPan},
      {{kCmdAdd10}, "Pan : R10", mixcontrols::kPan},
      {{kCmdSub10, kCmdSub10, kCmdSub1}, "Pan : L11", mixcontrols::kPan},
      {{kCmdDown}, volume, mixcontrols::kVolume},
      {{kCmdDown}, "Voice : [0][0][13]", mixcontrols::kProgram},
  };
  for (const auto& row : rows) {
    for (UINT command : row.commands) ::SendMessage(m_page, WM_COMMAND, command, 0);
    Settle();
    EXPECT_EQ(status(), row.text);
    EXPECT_EQ(::GetFocus(), row.focus ? ::GetDlgItem(m_channels, row.focus) : m_channels) << row.text;
  }
  // The master's fader, pressed: its new value.
  HWND channels = nullptr, master = nullptr;
  const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(m_module, kPartBlendPanesSymbol));
  ASSERT_TRUE(panes && panes(Song().Instances().GetAt(m_open)->m_info.window, &channels, &master));
  // The first press focuses it (its value on the status line), the second moves it.
  const HWND fader = ::GetDlgItem(master, CPartBlendMstrView::kMasterFaderId);
  ASSERT_NE(fader, nullptr);
  const int y = FaderY(127) + kThumbHeight / 2 - kMasterFaderTop;
  ::SendMessage(fader, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kMasterFaderWidth / 2, y));
  ::SendMessage(fader, WM_LBUTTONUP, 0, MAKELPARAM(kMasterFaderWidth / 2, y));
  Settle();
  EXPECT_EQ(status(), "Volume : 127");
  ::SendMessage(fader, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kMasterFaderWidth / 2, y));
  ::SendMessage(fader, WM_LBUTTONUP, 0, MAKELPARAM(kMasterFaderWidth / 2, y));
  Settle();
  MIXMASTER m{};
  ASSERT_EQ(m_mixer->GetMaster(&m), S_OK);
  EXPECT_NE(m.masterVolume, 127) << "the press moved it";
  EXPECT_EQ(status(), "Volume : " + std::to_string(m.masterVolume));
}

// Tab takes the keys to the master section: its fader first, the arrows walk MUTE, SOLO and the
// fader (wrapping), the steps change the one reached.
TEST_F(MixerWindow, TheMasterSectionsControlsAreWalkedAndSteppedToo) {
  using namespace partblend;
  CWnd* bar = CWnd::FromHandle(m_page)->GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
  ASSERT_NE(bar, nullptr);
  auto status = [&] {
    CString text;
    bar->GetWindowText(text);
    return std::string(text);
  };
  auto master = [&] {
    MIXMASTER m{};
    m_mixer->GetMaster(&m);
    return m;
  };
  HWND channels = nullptr, masterPane = nullptr;
  const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(m_module, kPartBlendPanesSymbol));
  ASSERT_TRUE(panes && panes(Song().Instances().GetAt(m_open)->m_info.window, &channels, &masterPane));
  // The keyboard is on the master control's own window.
  auto focused = [&] { return ::GetDlgCtrlID(::GetFocus()) * (::GetParent(::GetFocus()) == masterPane ? 1 : -1); };
  ::SetFocus(m_channels);
  ::SendMessage(m_page, WM_COMMAND, kCmdMaster, 0);
  Settle();
  ASSERT_EQ(status(), "Volume : 127") << "the master's fader is current";
  EXPECT_EQ(focused(), CPartBlendMstrView::kMasterFaderId);
  const struct {
    std::vector<UINT> commands;
    std::string text;
    int volume, focus;
  } rows[] = {
      {{kCmdSub10}, "Volume : 117", 117, CPartBlendMstrView::kMasterFaderId},
      {{kCmdUp}, "SOLO : OFF", 117, CPartBlendMstrView::kMasterSoloId},
      {{kCmdUp, kCmdLeft}, "Volume : 117", 117, CPartBlendMstrView::kMasterFaderId},
      {{kCmdAdd1, kCmdAdd10}, "Volume : 127", 127, CPartBlendMstrView::kMasterFaderId},
      {{kCmdRight, kCmdDown, kCmdDown}, "Volume : 127", 127, CPartBlendMstrView::kMasterFaderId},
  };
  for (const auto& row : rows) {
    for (UINT command : row.commands) ::SendMessage(m_page, WM_COMMAND, command, 0);
    Settle();
    EXPECT_EQ(status(), row.text);
    EXPECT_EQ(master().masterVolume, row.volume) << row.text;
    EXPECT_EQ(focused(), row.focus) << row.text;
  }
  // MUTE, right of the fader, stepped on, as a press would; then off again.
  ::SendMessage(m_page, WM_COMMAND, kCmdRight, 0);
  Settle();
  EXPECT_EQ(focused(), CPartBlendMstrView::kMasterMuteId);
  ::SendMessage(m_page, WM_COMMAND, kCmdAdd1, 0);
  Settle();
  EXPECT_NE(master().allMute, 0);
  EXPECT_EQ(status(), "MUTE : ON");
  ::SendMessage(m_page, WM_COMMAND, kCmdSub1, 0);
  Settle();
  EXPECT_EQ(master().allMute, 0);
  EXPECT_EQ(status(), "MUTE : OFF");
  // Back in the channel pane the arrows are the strips' again.
  ::SendMessage(m_page, WM_COMMAND, kCmdMaster, 0);
  Settle();
  EXPECT_EQ(::GetParent(::GetFocus()), channels) << "the channel pane's current control has the keyboard";
  ::SendMessage(m_page, WM_COMMAND, kCmdSub10, 0);
  Settle();
  EXPECT_EQ(master().masterVolume, 127);
}

// Tab to the master section: the strip of the channel pane's current control is no longer
// selected (its panel drawn plain again); Tab back selects it again with its control current.
TEST_F(MixerWindow, TheMasterTakingTheKeysLeavesNoStripSelected) {
  using namespace mixlayout;
  auto* channels = dynamic_cast<CPartBlendChView*>(CWnd::FromHandlePermanent(m_channels));
  ASSERT_NE(channels, nullptr);
  // Channel 3's first knob made current by a press on it.
  const int x = 2 * kStripWidth + kKnobLeft + kKnobCentre.x, y = kKnobTop + kKnobCentre.y - 6;
  SendMouse(m_channels, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  SendMouse(m_channels, WM_LBUTTONUP, 0, x, y);
  Settle();
  ASSERT_EQ(channels->CurrentControl(), mixcontrols::kCtrl1 + 2);
  auto panel = [&] {
    Settle();
    const CWindowImage pane = AfxGrabWindow(m_channels);
    return pane.IsNull() ? 0u
                         : pane.Pixel(static_cast<int>((2 * kStripWidth + 3) * pane.scale),
                                      static_cast<int>(kStripPanelRow * pane.scale)) & 0xFFFFFFu;
  };
  const uint32_t selected = panel();
  EXPECT_EQ(channels->m_selected, 2);
  const struct {
    const char* what;
    int selected;
    bool drawnSelected;
  } kTabs[] = {{"in the master", -1, false}, {"back in the strips", 2, true}};
  for (const auto& tab : kTabs) {
    ::SendMessage(m_page, WM_COMMAND, partblend::kCmdMaster, 0);
    Settle();
    EXPECT_EQ(channels->m_selected, tab.selected) << tab.what;
    EXPECT_EQ(panel() == selected, tab.drawnSelected) << tab.what;
  }
  EXPECT_EQ(channels->CurrentControl(), mixcontrols::kCtrl1 + 2);
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(m_channels, mixcontrols::kCtrl1 + 2));
}

// Each strip lies on its picture (the selected strip on its own), the master section on its
// picture, and around them both panes show their grey-blue.
TEST_F(MixerWindow, StripsAndMasterLieOnTheirPicturesInTheGreyBlueOfThePanes) {
  using namespace mixlayout;
  m_frames.MovePluginWindow(Song().Instances().GetAt(m_open)->m_info.window, RECT{20, 20, 1240, 720});
  Settle();
  HWND channels = nullptr, master = nullptr;
  const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(m_module, kPartBlendPanesSymbol));
  ASSERT_TRUE(panes && panes(Song().Instances().GetAt(m_open)->m_info.window, &channels, &master));
  auto* strips = dynamic_cast<CPartBlendChView*>(CWnd::FromHandlePermanent(channels));
  ASSERT_NE(strips, nullptr);
  strips->SelectStrip(4, TRUE, TRUE);
  Settle();
  // The module's own pictures, as its resources hold them.
  const HINSTANCE module = AfxModuleOfAddress(reinterpret_cast<const void*>(panes));
  const HINSTANCE was = AfxGetResourceHandle();
  auto pictureAt = [&](UINT id, int x, int y) {
    AfxSetResourceHandle(module);
    CBitmap picture;
    const BOOL loaded = picture.LoadBitmap(id);
    AfxSetResourceHandle(was);
    EXPECT_TRUE(loaded) << id;
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap* old = memory.SelectObject(&picture);
    const COLORREF c = memory.GetPixel(x, y);
    memory.SelectObject(old);
    return static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
  };
  constexpr uint32_t kGreyBlue = 0x696982;
  const CWindowImage left = AfxGrabWindow(channels), right = AfxGrabWindow(master);
  ASSERT_FALSE(left.IsNull());
  ASSERT_FALSE(right.IsNull());
  auto at = [](const CWindowImage& image, int x, int y) {
    return image.Pixel(static_cast<int>(x * image.scale), static_cast<int>(y * image.scale)) & 0xFFFFFFu;
  };
  CRect shown, shownMaster;
  ::GetClientRect(channels, &shown);
  ::GetClientRect(master, &shownMaster);
  ASSERT_GT(shown.Width(), kChannelCanvasWidth + 4) << "the window shows all strips and room beside them";
  ASSERT_GT(shown.Height(), kStripPanelHeight + 4);
  ASSERT_GT(shownMaster.Height(), 442 + 4);
  const struct {
    const char* what;
    const CWindowImage* image;
    int x, y;
    UINT picture;  // 0: the panes' grey-blue
    int px, py;
  } kPoints[] = {
      {"strip 3's panel", &left, 3 * kStripWidth + 3, kStripPanelRow, kStripBitmap, 3, kStripPanelRow},
      {"strip 3's gap to strip 2", &left, 3 * kStripWidth, kStripPanelRow, kStripBitmap, 0, kStripPanelRow},
      {"the selected strip's panel", &left, 4 * kStripWidth + 3, kStripPanelRow, kSelectedStripBitmap, 3,
       kStripPanelRow},
      {"below the strips", &left, 3 * kStripWidth + 3, kStripPanelHeight + 2, 0, 0, 0},
      {"right of the strips", &left, kChannelCanvasWidth + 2, kStripPanelRow, 0, 0, 0},
      {"the master's panel", &right, 5, 100, kMasterBitmap, 5, 100},
      {"the master's title box", &right, 9, 12, kMasterBitmap, 9, 12},
      {"below the master", &right, 5, 442 + 2, 0, 0, 0},
  };
  for (const auto& p : kPoints)
    EXPECT_EQ(at(*p.image, p.x, p.y), p.picture ? pictureAt(p.picture, p.px, p.py) : kGreyBlue) << p.what;
  EXPECT_NE(pictureAt(kStripBitmap, 3, kStripPanelRow), pictureAt(kSelectedStripBitmap, 3, kStripPanelRow));
}

// The tool bar on its own row: Setting, Automation Read and Write, Get, Insert and Transmit
// Parameters, each button's tip the second line of its command's text, the port selector on it
// right of the buttons; a click on Automation Read switches the document's flag and the button's
// pressed look at once.
TEST_F(MixerWindow, TheToolBarCarriesTheCommandsAndThePortSelector) {
  auto* mixerPage = dynamic_cast<CPartBlendPropPage*>(CWnd::FromHandlePermanent(m_page));
  ASSERT_NE(mixerPage, nullptr);
  CToolBar& bar = mixerPage->m_toolBar;
  ASSERT_NE(bar.GetSafeHwnd(), nullptr);
  const std::vector<UINT> kButtons = {32822, 0, 32826, 32827, 0, 32824, 32821, 32825};
  std::vector<UINT> buttons;
  for (int i = 0; i < bar.GetCount(); ++i) buttons.push_back(bar.GetItemID(i));
  EXPECT_EQ(buttons, kButtons);
  EXPECT_EQ(std::string(bar.GetToolTipText(bar.CommandToIndex(32826))), "Automation Read");
  EXPECT_EQ(std::string(bar.GetToolTipText(bar.CommandToIndex(32821))), "Insertt parameters");
  EXPECT_EQ(::GetParent(mixerPage->m_ports.GetSafeHwnd()), bar.GetSafeHwnd());
  CRect ports;
  mixerPage->m_ports.GetWindowRect(&ports);
  bar.ScreenToClient(&ports);
  EXPECT_EQ(ports, CRect(180, 1, 461, 24));
  CRect last;
  bar.GetItemRect(bar.GetCount() - 1, &last);
  EXPECT_LE(last.right, ports.left) << "the selector lies right of the buttons";
  const int read = bar.CommandToIndex(32826);
  for (int round = 0; round < 2; ++round) {
    int before = 0;
    m_mixer->GetAutomation(0, &before);
    bar.ClickButton(read);
    Settle();
    int after = 0;
    m_mixer->GetAutomation(0, &after);
    EXPECT_EQ(after, before ? 0 : 1) << round;
    EXPECT_EQ((bar.GetButtonStyle(read) & TBBS_CHECKED) != 0, after != 0) << round;
  }
}

// The port selector lies on its box picture with its arrow, and its tip names the current port
// while the pointer is over the name.
TEST_F(MixerWindow, ThePortSelectorShowsItsBoxAndNamesThePortInItsTip) {
  auto* mixerPage = dynamic_cast<CPartBlendPropPage*>(CWnd::FromHandlePermanent(m_page));
  ASSERT_NE(mixerPage, nullptr);
  CPortSelector& ports = mixerPage->m_ports;
  ASSERT_FALSE(ports.Names().empty());
  ports.Invalidate(FALSE);
  ports.UpdateWindow();
  Settle();
  const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(m_module, kPartBlendPanesSymbol));
  const HINSTANCE module = AfxModuleOfAddress(reinterpret_cast<const void*>(panes));
  const HINSTANCE was = AfxGetResourceHandle();
  AfxSetResourceHandle(module);
  CBitmap box;
  const BOOL loaded = box.LoadBitmap(5217);
  AfxSetResourceHandle(was);
  ASSERT_TRUE(loaded);
  CDC memory;
  memory.CreateCompatibleDC(nullptr);
  CBitmap* old = memory.SelectObject(&box);
  const CWindowImage shown = AfxGrabWindow(ports.GetSafeHwnd());
  ASSERT_FALSE(shown.IsNull());
  // Above the name's line, on the arrow's face and its edge.
  for (const POINT at : {POINT{100, 2}, POINT{266, 2}, POINT{257, 12}, POINT{268, 11}}) {
    const COLORREF c = memory.GetPixel(at.x, at.y);
    EXPECT_EQ(shown.Pixel(static_cast<int>(at.x * shown.scale), static_cast<int>(at.y * shown.scale)) & 0xFFFFFFu,
              static_cast<uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)))
        << at.x << "," << at.y;
  }
  memory.SelectObject(old);
  ports.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 11));
  EXPECT_EQ(std::string(ports.m_tips.GetShownText()), std::string(ports.Names()[ports.CurrentIndex()]));
  EXPECT_FALSE(ports.m_pressed);
}

// The master section names the set's entries on one line each, centred on the entry: a name
// longer than the entry ends in an ellipsis inside it, none runs onto a second line.
TEST_F(MixerWindow, TheMastersEntryNamesAreOneCentredLineCutWithAnEllipsis) {
  HWND channels = nullptr, master = nullptr;
  const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(m_module, kPartBlendPanesSymbol));
  ASSERT_TRUE(panes && panes(Song().Instances().GetAt(m_open)->m_info.window, &channels, &master));
  Settle();
  const CWindowImage pane = AfxGrabWindow(master);
  ASSERT_FALSE(pane.IsNull());
  if (const char* dir = std::getenv("ZEP_SHOT_DIR")) {
    std::filesystem::create_directories(dir);
    pane.SavePng(std::string(dir) + "/partblend-master-entries.png");
  }
  auto isName = [&](int x, int y) {
    const uint32_t c = pane.Pixel(static_cast<int>(x * pane.scale), static_cast<int>(y * pane.scale));
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > 150 && b > 110 && r < g - 60;  // the names' green-cyan, anti-aliased
  };
  // The standard set's names ("Effect1 Depth (Reverb)", ...) do not fit their entries, but for
  // "Brightness" (47 pixels in 10-pixel Arial, in an entry of 67); the set's own name
  // ("Standard") fits the header (entry -1), drawn in the same colour over its shadow.
  const struct {
    int entry;
    bool cut;
  } kEntries[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {3, false}, {4, true}};
  for (const auto& e : kEntries) {
    const RECT r = e.entry < 0 ? mixlayout::kSetNameRect : mixlayout::MasterEntryRect(e.entry);
    // Everything between this entry's line and the next one's.
    const int from = r.top - 8, to = e.entry < 4 ? mixlayout::MasterEntryRect(e.entry + 1).top - 8 : r.bottom + 12;
    int left = 10000, right = -1, top = 10000, bottom = -1;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < mixlayout::kMasterWidth; ++x)
        if (isName(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0) << "entry " << e.entry << " shows its name";
    EXPECT_GE(left, r.left) << "entry " << e.entry;
    EXPECT_LT(right, r.right) << "entry " << e.entry;
    EXPECT_LT(bottom - top, 16) << "entry " << e.entry << ": one line";
    const int centre = (r.top + r.bottom) / 2;
    EXPECT_LE(top, centre) << "entry " << e.entry << ": the line lies on the entry";
    EXPECT_GE(bottom, centre) << "entry " << e.entry;
    if (e.cut) {
      EXPECT_GT(right - left, (r.right - r.left) * 3 / 4) << "entry " << e.entry << ": cut at the entry's end";
    } else {
      EXPECT_LE(std::abs((left - r.left) - (r.right - 1 - right)), 2) << "entry " << e.entry << ": centred";
    }
  }
}

// In a narrow window the strips scroll sideways, presses land on the strip shown there, and a
// strip the arrows reach comes into view.
TEST_F(MixerWindow, NarrowTheStripsScrollSidewaysUnderThePointerAndTheArrows) {
  using namespace mixlayout;
  m_frames.MovePluginWindow(Song().Instances().GetAt(m_open)->m_info.window, RECT{20, 20, 520, 560});
  Settle();
  CRect client;
  ::GetClientRect(m_channels, &client);
  ASSERT_LT(client.Width(), 16 * kStripWidth);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(CWnd::FromHandle(m_channels)->GetScrollInfo(SB_HORZ, &info));
  const int maximum = 16 * kStripWidth - client.Width();
  EXPECT_EQ(info.nMax - static_cast<int>(info.nPage), maximum);
  ::SendMessage(m_channels, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, maximum), 0);
  Settle();
  // Channel 16's strip now ends at the pane's right edge: its first knob, pressed straight above
  // its centre, turns to 64.
  const int x = client.Width() - kStripWidth + KnobX(0);
  SendMouse(m_channels, WM_LBUTTONDOWN, MK_LBUTTON, x, kKnobTop);
  SendMouse(m_channels, WM_LBUTTONUP, 0, x, kKnobTop);
  Settle();
  EXPECT_EQ(Strip(15).knob[0], 64);
  // Right from channel 16's first knob goes on to channel 1's second, which scrolls into view.
  ::SendMessage(m_page, WM_COMMAND, partblend::kCmdRight, 0);
  ::SendMessage(m_page, WM_COMMAND, partblend::kCmdAdd10, 0);
  Settle();
  CWnd::FromHandle(m_channels)->GetScrollInfo(SB_HORZ, &info);
  EXPECT_EQ(info.nPos, 0);
  EXPECT_EQ(Strip(0).knob[1], 10);
  // Wide enough again: no scrolling.
  m_frames.MovePluginWindow(Song().Instances().GetAt(m_open)->m_info.window, RECT{20, 20, 1100, 560});
  Settle();
  CWnd::FromHandle(m_channels)->GetScrollInfo(SB_HORZ, &info);
  EXPECT_EQ(info.nPos, 0);
  EXPECT_LE(info.nMax, 1);
}

// In a low window both panes scroll up and down, and presses land on the control shown under
// the pointer.
TEST_F(MixerWindow, LowThePanesScrollUpAndDownUnderThePointer) {
  using namespace mixlayout;
  m_frames.MovePluginWindow(Song().Instances().GetAt(m_open)->m_info.window, RECT{20, 20, 1000, 360});
  Settle();
  CRect client;
  ::GetClientRect(m_channels, &client);
  ASSERT_LT(client.Height(), kCanvasHeight);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(CWnd::FromHandle(m_channels)->GetScrollInfo(SB_VERT, &info));
  const int maximum = kCanvasHeight - client.Height();
  EXPECT_EQ(info.nMax - static_cast<int>(info.nPage), maximum);
  ::SendMessage(m_channels, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, maximum), 0);
  Settle();
  // Channel 3's fader, made current, then pressed where value 30 shows now.
  const int x = FaderX(2), y = FaderY(30) - maximum;
  for (int press = 0; press < 2; ++press) {
    SendMouse(m_channels, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    SendMouse(m_channels, WM_LBUTTONUP, 0, x, y);
  }
  Settle();
  EXPECT_EQ(Strip(2).volume, 30);
  HWND channels = nullptr, master = nullptr;
  const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(m_module, kPartBlendPanesSymbol));
  ASSERT_TRUE(panes && panes(Song().Instances().GetAt(m_open)->m_info.window, &channels, &master));
  ASSERT_TRUE(CWnd::FromHandle(master)->GetScrollInfo(SB_VERT, &info));
  EXPECT_EQ(info.nMax - static_cast<int>(info.nPage), maximum) << "the master pane scrolls the same";
  // High enough again: no scrolling.
  m_frames.MovePluginWindow(Song().Instances().GetAt(m_open)->m_info.window, RECT{20, 20, 1000, 700});
  Settle();
  CWnd::FromHandle(m_channels)->GetScrollInfo(SB_VERT, &info);
  EXPECT_EQ(info.nPos, 0);
  EXPECT_LE(info.nMax, 1);
}

// A refresh names the strips to read again; the others keep what they showed.
TEST_F(MixerWindow, ARefreshReadsAgainOnlyTheStripsItsMaskNames) {
  using namespace mixlayout;
  auto thumbAt = [&](int channel, int value) {
    const CWindowImage image = AfxGrabWindow(m_channels);
    const int x = FaderX(channel) - 4, y = FaderY(value) - 3;
    // The thumb's grey, or the current fader's lighter one.
    const uint32_t c = image.IsNull() ? 0
                                      : image.Pixel(static_cast<int>(x * image.scale), static_cast<int>(y * image.scale)) &
                                            0xFFFFFF;
    return c == 0xC8C8CDu || c == 0xE6E6EBu;
  };
  ASSERT_EQ(Strip(2).volume, 100);
  ASSERT_TRUE(thumbAt(2, 100));
  // Changed in the document without a word to the window.
  m_mixer->SetParameter(0, MixWord(0, MIXPRM_VOLUME, 20));
  m_mixer->SetParameter(0, MixWord(2, MIXPRM_VOLUME, 30));
  const struct {
    WPARAM mask;
    bool first, third;
  } rows[] = {{0, false, false}, {0x0001, true, false}, {0x0004, true, true}};
  for (const auto& r : rows) {
    ::SendMessage(m_channels, partblend::kMsgRefresh, r.mask, 0);
    ::InvalidateRect(m_channels, nullptr, FALSE);
    Settle();
    EXPECT_EQ(thumbAt(0, 20), r.first) << "mask " << r.mask;
    EXPECT_EQ(thumbAt(0, 100), !r.first) << "mask " << r.mask;
    EXPECT_EQ(thumbAt(2, 30), r.third) << "mask " << r.mask;
    EXPECT_EQ(thumbAt(2, 100), !r.third) << "mask " << r.mask;
  }
}

// The "Packed Voice" dialog of a strip's program display, answered by the test while it is open.
class VoiceDialog : public MixerWindow {
 protected:
  void SetUp() override {
    MixerWindow::SetUp();
    AfxAddModalListener(&VoiceDialog::OnModal, this);
  }
  void TearDown() override {
    AfxRemoveModalListener(&VoiceDialog::OnModal, this);
    MixerWindow::TearDown();
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kDatabaseManagerKey);
    if (m_module) dlclose(m_module);
  }
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* me = static_cast<VoiceDialog*>(self);
    if (!begin || !modal) return;
    if (auto* list = dynamic_cast<CMixVoiceListDlg*>(CWnd::FromHandlePermanent(modal))) {
      if (me->m_listStep) me->m_listStep(list);
      ::PostMessage(modal, WM_COMMAND, me->m_listAnswer, 0);
      return;
    }
    me->m_dialog = dynamic_cast<CPackedVoiceDlg*>(CWnd::FromHandlePermanent(modal));
    if (me->m_dialog && me->m_step) me->m_step(me->m_dialog);
    ::PostMessage(modal, WM_COMMAND, me->m_answer, 0);
  }
  host::test::TestPluginControl* RegisterTestDatabase() {
    const std::string module = BinDir() + "/testmodules/hosttestplugins.so";
    if (com::RegisterServer(host::test::CLSID_TestDatabase, "Test database", "Both", module.c_str()) != S_OK ||
        com::RegisterServer(host::test::CLSID_TestPage, "Test page", "Apartment", module.c_str()) != S_OK ||
        com::RegisterDiscovery(com::kDatabaseManagerKey, host::test::CLSID_TestDatabase, nullptr) != S_OK)
      return nullptr;
    // Kept loaded while the test runs: the control block lives in the module.
    m_module = dlopen(module.c_str(), RTLD_NOW);
    if (!m_module) return nullptr;
    return reinterpret_cast<host::test::ControlFn>(dlsym(m_module, host::test::kControlSymbol))();
  }
  void* m_module = nullptr;
  // Channel's program display double-clicked: the dialog ran with m_step, closed with m_answer.
  void EditVoice(int channel) {
    m_dialog = nullptr;
    const int x = channel * mixlayout::kStripWidth + mixlayout::kStripWidth / 2;
    SendMouse(m_channels, WM_LBUTTONDBLCLK, MK_LBUTTON, x, (mixlayout::kProgramRect.top + mixlayout::kProgramRect.bottom) / 2);
    Settle();
  }
  static CString Text(CDialog* d, int id) {
    CString t;
    d->GetDlgItemText(id, t);
    return t;
  }
  static bool Enabled(CDialog* d, int id) { return d->GetDlgItem(id) && d->GetDlgItem(id)->IsWindowEnabled(); }
  std::function<void(CPackedVoiceDlg*)> m_step;
  std::function<void(CMixVoiceListDlg*)> m_listStep;
  UINT m_answer = IDOK, m_listAnswer = IDOK;
  CPackedVoiceDlg* m_dialog = nullptr;
};

TEST_F(VoiceDialog, TheProgramDisplayEditsTheChannelsVoiceAndCancelKeepsIt) {
  // Channel 1 holds the song's program 12, channel 2 none (program 0, shown 1).
  bool opened = false;
  m_step = [&](CPackedVoiceDlg* d) {
    opened = true;
    EXPECT_EQ(Text(d, 6001), "0");
    EXPECT_EQ(Text(d, 5145), "0");
    EXPECT_EQ(Text(d, 5147), "1");
    // Without a database only the numbers are offered.
    for (int id : {8044, 8042, 3161, 8040}) EXPECT_FALSE(Enabled(d, id)) << id;
    EXPECT_EQ(Text(d, 8042), "-----");
    d->SetDlgItemText(6001, "1");
    d->SetDlgItemText(5145, "2");
    d->SetDlgItemText(5147, "41");
    // A second Audition while the first sounds is ignored.
    d->SendMessage(WM_COMMAND, MAKEWPARAM(8041, BN_CLICKED), 0);
    EXPECT_TRUE(d->m_auditioning);
    EXPECT_FALSE(Enabled(d, 8041));
    d->SendMessage(WM_COMMAND, MAKEWPARAM(8041, BN_CLICKED), 0);
    EXPECT_TRUE(d->m_auditioning);
  };
  m_answer = IDCANCEL;
  EditVoice(1);
  ASSERT_TRUE(opened);
  MIXSTRIP s = Strip(1);
  EXPECT_EQ(s.bankMsb, 0);
  EXPECT_EQ(s.bankLsb, 0);
  EXPECT_EQ(s.program, 0) << "cancelled, the old voice is sent again";

  m_answer = IDOK;
  EditVoice(1);
  s = Strip(1);
  EXPECT_EQ(s.bankMsb, 1);
  EXPECT_EQ(s.bankLsb, 2);
  EXPECT_EQ(s.program, 40);
  EXPECT_EQ(Strip(0).program, 12) << "only the channel edited";
}

TEST_F(VoiceDialog, WithADatabaseTheDeviceMenuChoosesTheDeviceTheVoiceIsNamedBy) {
  const std::string module = BinDir() + "/testmodules/hosttestplugins.so";
  ASSERT_EQ(com::RegisterServer(host::test::CLSID_TestDatabase, "Test database", "Both", module.c_str()), S_OK);
  ASSERT_EQ(com::RegisterDiscovery(com::kDatabaseManagerKey, host::test::CLSID_TestDatabase, nullptr), S_OK);
  m_step = [&](CPackedVoiceDlg* d) {
    ASSERT_EQ(d->m_devices.size(), std::size(host::test::kTestToneGenerators));
    EXPECT_EQ(d->m_devices[1].name, "Test Strings");
    EXPECT_TRUE(Enabled(d, 8042));
    EXPECT_FALSE(Enabled(d, 3161)) << "no device yet";
    CMenu::SetAutoChoice(2);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(8042, BN_CLICKED), 0);
    CMenu::SetAutoChoice(0);
    EXPECT_EQ(Text(d, 8042), "Test Strings");
    EXPECT_TRUE(Enabled(d, 3161));
  };
  EditVoice(0);
  ASSERT_NE(m_dialog, nullptr);
  EXPECT_EQ(Strip(0).voiceDeviceEntry, 2) << "the device entry is kept with the strip";
  // Opened again, the entry kept shows at once.
  m_step = [&](CPackedVoiceDlg* d) { EXPECT_EQ(Text(d, 8042), "Test Strings"); };
  EditVoice(0);
}

// The device menu: numbered from 1, the current one the default, a new column at 31, 61, ...
TEST(PackedVoiceMenu, ThirtyOneDevicesMakeTwoColumns) {
  CPackedVoiceDlg dialog(nullptr, 0);
  for (int i = 0; i < 31; ++i) {
    CString name;
    name.Format("Device %d", i + 1);
    dialog.m_devices.push_back({name, {}});
  }
  dialog.m_device = 5;
  CMenu menu;
  dialog.BuildDeviceMenu(menu);
  ASSERT_EQ(menu.GetMenuItemCount(), 31);
  const struct {
    UINT number;
    bool breaks;
  } rows[] = {{1, false}, {2, false}, {30, false}, {31, true}};
  for (const auto& row : rows) EXPECT_EQ((menu.GetMenuState(row.number, MF_BYCOMMAND) & MF_MENUBARBREAK) != 0, row.breaks) << row.number;
  EXPECT_EQ(menu.GetMenuState(5, MF_BYCOMMAND) & MF_DEFAULT, static_cast<UINT>(MF_DEFAULT));
  menu.DestroyMenu();
  const struct {
    int number;
    bool starts;
  } columns[] = {{0, false}, {1, false}, {30, false}, {31, true}, {32, false}, {61, true}, {91, true}};
  for (const auto& c : columns) EXPECT_EQ(CPackedVoiceDlg::StartsColumn(c.number), c.starts) << c.number;
}

// With a database that knows the channel's device, "List" opens the device's voice page with
// the numbers typed; the voice chosen there comes back into the three edits with its name.
TEST_F(VoiceDialog, TheListButtonPicksTheVoiceOnTheDatabasesPage) {
  host::test::TestPluginControl* control = RegisterTestDatabase();
  ASSERT_NE(control, nullptr);
  control->Reset();
  control->extraToneGenerators = 28;
  bool listed = false;
  m_listStep = [&](CMixVoiceListDlg* list) {
    listed = true;
    EXPECT_TRUE(list->HasPage());
    EXPECT_EQ(list->m_voice, (CMixVoiceListDlg::Voice{3, 4, 49})) << "the numbers typed, program from 0";
    const std::string log = control->log;
    EXPECT_NE(log.find("db-select-3-4-49", log.rfind("page-activate")), std::string::npos)
        << "shown on the page: " << log;
    // The user picks a voice on the page.
    control->chosenVoice[0] = 8;
    control->chosenVoice[1] = 1;
    control->chosenVoice[2] = 99;
    ASSERT_NE(control->lastPageSite, nullptr);
    static_cast<IPropertyPageSite*>(control->lastPageSite)->OnStatusChange(PROPPAGESTATUS_DIRTY);
    EXPECT_EQ(list->m_selection, (CMixVoiceListDlg::Voice{8, 1, 99}));
  };
  m_step = [&](CPackedVoiceDlg* d) {
    ASSERT_EQ(d->m_devices.size(), std::size(host::test::kTestToneGenerators) + 28);
    EXPECT_FALSE(Enabled(d, 8040)) << "no device yet";
    CMenu::SetAutoChoice(31);
    d->SendMessage(WM_COMMAND, MAKEWPARAM(8042, BN_CLICKED), 0);
    CMenu::SetAutoChoice(0);
    EXPECT_EQ(Text(d, 8042), "Test Device 28");
    EXPECT_TRUE(Enabled(d, 8040));
    d->SetDlgItemText(6001, "3");
    d->SetDlgItemText(5145, "4");
    d->SetDlgItemText(5147, "50");
    EXPECT_EQ(Text(d, 3161), "Voice 3-4-49") << "named by the database";
    d->SendMessage(WM_COMMAND, MAKEWPARAM(8040, BN_CLICKED), 0);
    EXPECT_EQ(Text(d, 6001), "8");
    EXPECT_EQ(Text(d, 5145), "1");
    EXPECT_EQ(Text(d, 5147), "100");
    EXPECT_EQ(Text(d, 3161), "Voice 8-1-99");
  };
  EditVoice(0);
  ASSERT_TRUE(listed);
  const MIXSTRIP s = Strip(0);
  EXPECT_EQ(s.bankMsb, 8);
  EXPECT_EQ(s.bankLsb, 1);
  EXPECT_EQ(s.program, 99);
  EXPECT_EQ(s.voiceDeviceEntry, 31);
  control->Reset();
}

// The Voice List dialog on a document whose site logs what it sends, with the test database's
// voice page for one device.
class VoiceList : public HostedMixer {
 protected:
  static constexpr int kChannel = 3;
  void SetUp() override {
    HostedMixer::SetUp();
    ASSERT_TRUE(LoadCsv(kFourTracks)) << "csvmidi missing";
    m_mixer = Connect();
    ASSERT_NE(m_mixer, nullptr);
    const std::string module = BinDir() + "/testmodules/hosttestplugins.so";
    ASSERT_EQ(com::RegisterServer(host::test::CLSID_TestDatabase, "Test database", "Both", module.c_str()), S_OK);
    ASSERT_EQ(com::RegisterServer(host::test::CLSID_TestPage, "Test page", "Apartment", module.c_str()), S_OK);
    ASSERT_EQ(CoCreateInstance(host::test::CLSID_TestDatabase, nullptr, 1, IID_IDatabaseManager,
                               reinterpret_cast<void**>(&m_db)),
              S_OK);
    void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr);
    m_control = reinterpret_cast<host::test::ControlFn>(dlsym(loaded, host::test::kControlSymbol))();
    dlclose(loaded);
    m_control->Reset();
    AfxAddModalListener(&VoiceList::OnModal, this);
  }
  void TearDown() override {
    AfxRemoveModalListener(&VoiceList::OnModal, this);
    if (m_db) m_db->Release();
    if (m_control) m_control->Reset();
    HostedMixer::TearDown();
  }
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* me = static_cast<VoiceList*>(self);
    auto* d = dynamic_cast<CMixVoiceListDlg*>(CWnd::FromHandlePermanent(modal));
    if (!begin || !d) return;
    me->m_site->m_log.clear();
    if (me->m_step) me->m_step(d);
    ::PostMessage(modal, WM_COMMAND, me->m_answer, 0);
  }
  // Runs the dialog on the channel's voice 1-2-40; m_step, then m_answer.
  CMixVoiceListDlg::Voice Run(CString* name = nullptr) {
    const BYTE device[16] = {0x7E, 0x57};
    CMixVoiceListDlg dialog(m_db, m_mixer, device, kChannel, {1, 2, 40});
    dialog.DoModal();
    if (name) *name = dialog.m_voiceName;
    return dialog.m_voice;
  }
  // Lets the window timers run for the time.
  static void Wait(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      AfxProcessEvents(10);
      AfxPumpPending();
    }
  }
  void Choose(BYTE msb, BYTE lsb, BYTE program) {
    m_control->voiceChosen = 1;
    m_control->chosenVoice[0] = msb;
    m_control->chosenVoice[1] = lsb;
    m_control->chosenVoice[2] = program;
    ASSERT_NE(m_control->lastPageSite, nullptr);
    static_cast<IPropertyPageSite*>(m_control->lastPageSite)->OnStatusChange(PROPPAGESTATUS_DIRTY);
  }
  // The log as "kind d1 d2" lines, each on the dialog's channel.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    for (const Request& r : m_site->m_log) {
      EXPECT_EQ(r.channel, static_cast<DWORD>(kChannel));
      const char* kind = r.kind == MPEVENT_NOTE ? "note" : r.kind == MPEVENT_CONTROL ? "cc" : r.kind == MPEVENT_PROGRAM ? "pc" : "?";
      out.push_back(std::string(kind) + " " + std::to_string(r.d1) + " " + std::to_string(r.d2));
    }
    return out;
  }
  using Lines = std::vector<std::string>;
  IPartBlendDoc* m_mixer = nullptr;
  IDatabaseManager* m_db = nullptr;
  host::test::TestPluginControl* m_control = nullptr;
  std::function<void(CMixVoiceListDlg*)> m_step;
  UINT m_answer = IDOK;
};

// A voice chosen on the page is sent at once; with Click Monitor its note follows 200 ms later
// and sounds about 800 ms. OK gives it back with its name.
TEST_F(VoiceList, AChosenVoiceIsSentAndClickedAndOkKeepsIt) {
  m_mixer->SetClickMonitor(1);
  std::vector<int64_t> at;
  m_step = [&](CMixVoiceListDlg* d) {
    EXPECT_TRUE(d->HasPage());
    EXPECT_NE(std::strstr(m_control->log, "db-select-1-2-40"), nullptr) << "the first voice shown on the page";
    EXPECT_EQ(d->IsDlgButtonChecked(1013), static_cast<UINT>(BST_CHECKED)) << "the document's setting";
    Choose(5, 6, 70);
    Wait(1400);
    for (const Request& r : m_site->m_log) at.push_back(r.at);
  };
  CString name;
  EXPECT_EQ(Run(&name), (CMixVoiceListDlg::Voice{5, 6, 70}));
  EXPECT_EQ(name, "Voice 5-6-70");
  ASSERT_EQ(Sent(), (Lines{"cc 0 5", "cc 32 6", "pc 70 0", "note 60 90", "note 60 0"}));
  ASSERT_EQ(at.size(), 5u);
  // The window timers may fire a little early.
  EXPECT_GE(at[3] - at[2], 150'000) << "the note 200 ms after the voice";
  EXPECT_GE(at[4] - at[3], 650'000) << "four ticks of 200 ms";
  EXPECT_LT(at[4] - at[3], 1'200'000);
}

// What the page's choice sends by the dialog's state; Cancel sends the first voice again only
// when another one was heard.
TEST_F(VoiceList, TheChoiceIsHeardOnlyWithClickMonitorAndCancelTakesItBack) {
  const struct {
    const char* name;
    int monitor;
    bool holdF1, choose;
    Lines sent;
  } rows[] = {
      {"monitor off", 0, false, true, {}},
      {"held key", 1, true, true, {"note 60 90", "cc 0 5", "cc 32 6", "pc 70 0", "note 60 0", "cc 0 1", "cc 32 2", "pc 40 0"}},
      {"nothing chosen", 1, false, false, {}},
  };
  for (const auto& row : rows) {
    m_mixer->SetClickMonitor(row.monitor);
    m_control->voiceChosen = 0;
    m_answer = IDCANCEL;
    Lines sent;
    m_step = [&](CMixVoiceListDlg* d) {
      if (row.holdF1) d->KeyNote(VK_F1, TRUE);
      if (row.choose) Choose(5, 6, 70);
      EXPECT_EQ(d->m_clickTimer, 0u) << row.name << ": no click while a key sounds or unheard";
      Wait(300);
    };
    EXPECT_EQ(Run(), (CMixVoiceListDlg::Voice{1, 2, 40})) << row.name;
    EXPECT_EQ(Sent(), row.sent) << row.name;
  }
}

// F1 to F8 a major scale from the base note, each key once while held; F11, F12 and F9 move the
// base. Keys reach the dialog from any of its windows.
TEST_F(VoiceList, FunctionKeysPlayAScaleFromTheBaseNote) {
  const struct {
    int base;
    std::vector<std::pair<UINT, bool>> keys;
    int baseAfter;
    Lines sent;
  } rows[] = {
      {60, {{VK_F1, true}, {VK_F1, true}, {VK_F1, false}}, 60, {"note 60 90", "note 60 0"}},
      {60, {{VK_F3, true}, {VK_F8, true}, {VK_F8, false}, {VK_F3, false}}, 60,
       {"note 64 90", "note 72 90", "note 72 0", "note 64 0"}},
      {120, {{VK_F8, true}, {VK_F8, false}, {VK_F5, true}, {VK_F5, false}}, 120, {"note 127 90", "note 127 0"}},
      {120, {{VK_F12, true}}, 120, {}},
      // Keys still held are let go when the dialog closes.
      {108, {{VK_F12, true}, {VK_F1, true}}, 120, {"note 120 90", "note 120 0"}},
      {11, {{VK_F11, true}}, 11, {}},
      {12, {{VK_F11, true}, {VK_F11, true}, {VK_F4, true}}, 0, {"note 5 90", "note 5 0"}},
      {0, {{VK_F9, true}, {VK_F2, true}}, 60, {"note 62 90", "note 62 0"}},
      {60, {{VK_F5, false}, {VK_F10, true}}, 60, {}},
  };
  for (const auto& row : rows) {
    m_answer = IDCANCEL;
    int baseAfter = -1;
    m_step = [&](CMixVoiceListDlg* d) {
      d->m_base = row.base;
      for (const auto& [key, down] : row.keys) d->KeyNote(key, down);
      baseAfter = d->m_base;
    };
    Run();
    EXPECT_EQ(baseAfter, row.baseAfter) << "from " << row.base;
    EXPECT_EQ(Sent(), row.sent) << "from " << row.base;
  }
  // A key on its way to a control of the dialog goes through the dialog first.
  m_step = [&](CMixVoiceListDlg* d) {
    const HWND ok = d->GetDlgItem(IDOK)->GetSafeHwnd();
    for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
      MSG m{ok, message, VK_F2, 0, 0, {}};
      d->PreTranslateMessage(&m);
    }
  };
  m_answer = IDOK;
  Run();
  EXPECT_EQ(Sent(), (Lines{"note 62 90", "note 62 0"}));
}

// Without a page of the database the dialog shows none and OK gives the first voice.
TEST_F(VoiceList, WithoutAPageOkGivesTheFirstVoice) {
  m_control->refuseVoicePage = 1;
  m_step = [&](CMixVoiceListDlg* d) { EXPECT_FALSE(d->HasPage()); };
  CString name = "x";
  EXPECT_EQ(Run(&name), (CMixVoiceListDlg::Voice{1, 2, 40}));
  EXPECT_EQ(name, "");
  EXPECT_TRUE(Sent().empty());
}

TEST_F(Mixer, APortNameTooLongForTheSelectorKeepsItsBeginningAndItsLastFourCharacters) {
  const POSITION entry = m_registry->FindByClsid(GuidToString(CLSID_PartBlendDoc).c_str());
  const POSITION open = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
  ASSERT_NE(open, nullptr);
  Settle();
  CWnd* window = CWnd::FromHandle(Song().Instances().GetAt(open)->m_info.window);
  CClientDC dc(window);
  struct Row {
    const char* text;
    int width;
    const char* expected;  // null: a cut text that ends with the suffix and fits
  };
  const Row rows[] = {
      {"Port A", 256, "Port A"},
      {"A port name far too long to be shown whole in the selector box", 120, nullptr},
      {"A port name far too long", 2, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const CString fitted = FitText(dc, row.text, row.width);
    if (row.expected) {
      EXPECT_STREQ(fitted, row.expected);
      continue;
    }
    const std::string f = fitted.str(), t = row.text;
    ASSERT_GT(f.size(), 7u);
    EXPECT_EQ(f.substr(f.size() - 7), "..." + t.substr(t.size() - 4));
    EXPECT_EQ(t.compare(0, f.size() - 7, f, 0, f.size() - 7), 0) << "the text's beginning";
    EXPECT_LE(dc.GetTextExtent(fitted).cx, row.width);
    EXPECT_GT(dc.GetTextExtent(t.substr(0, f.size() - 6).c_str() + CString("...") + t.substr(t.size() - 4).c_str()).cx,
              row.width) << "the longest beginning that fits";
  }
  Song().ClosePlugin(open);
  Settle();
}

// Dialogs: each one the window opens is handed to the test's step as it opens, then closed
// with the button the step leaves in m_answer.
class MixerDialogs : public Mixer {
 protected:
  void SetUp() override {
    Mixer::SetUp();
    AfxAddModalListener(&MixerDialogs::OnModal, this);
  }
  void TearDown() override {
    AfxRemoveModalListener(&MixerDialogs::OnModal, this);
    Mixer::TearDown();
    if (m_module) dlclose(m_module);
  }
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* me = static_cast<MixerDialogs*>(self);
    // Message boxes (no window of their own here) are the hook's.
    if (!begin || !modal) return;
    char caption[128] = {};
    ::GetWindowText(modal, caption, sizeof caption);
    me->m_dialogs.push_back(caption);
    if (me->m_step) me->m_step(modal);
    ::PostMessage(modal, WM_COMMAND, me->m_answer, 0);
  }
  // The mixer's window opened on the song: its instance and its master pane (the module is
  // closed again after the test).
  void OpenMixer(POSITION* open, HWND* master, IPartBlendDoc** document = nullptr) {
    m_module = dlopen((BinDir() + "/PartBlend.so").c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr);
    const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(m_module, kPartBlendPanesSymbol));
    const POSITION entry = m_registry->FindByClsid(GuidToString(CLSID_PartBlendDoc).c_str());
    *open = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
    ASSERT_NE(*open, nullptr);
    Settle();
    HWND channels = nullptr;
    ASSERT_TRUE(panes(Song().Instances().GetAt(*open)->m_info.window, &channels, master));
    if (!document) return;
    // The song holds the document; the pointer is borrowed.
    Song().Instances().GetAt(*open)->m_info.client->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(document));
    ASSERT_NE(*document, nullptr);
    (*document)->Release();
  }
  // The set menu button pressed with the pointer on it (or, `pointerOn` false, left of it as the
  // press comes); the menu answers `command`.
  void SetMenu(HWND master, UINT command, bool pointerOn = true) {
    const HWND button = ::GetDlgItem(master, CPartBlendMstrView::kSetMenuId);
    ASSERT_NE(button, nullptr);
    CRect r;
    ::GetWindowRect(button, &r);
    ::SetCursorPos(pointerOn ? r.CenterPoint().x : r.left - 20, r.CenterPoint().y);
    CMenu::SetAutoChoice(command);
    SendMouse(button, WM_LBUTTONDOWN, MK_LBUTTON, r.Width() / 2, r.Height() / 2);
    SendMouse(button, WM_LBUTTONUP, 0, r.Width() / 2, r.Height() / 2);
    CMenu::SetAutoChoice(0);
    Settle();
  }
  // A picture of a dialog as it opened, into the screenshot folder.
  void Shot(HWND window, const char* name) {
    const char* dir = std::getenv("ZEP_SHOT_DIR");
    const std::string shots = dir ? dir : (m_dir / "shots").string();
    std::filesystem::create_directories(shots);
    const CWindowImage image = AfxGrabWindow(window);
    EXPECT_FALSE(image.IsNull());
    image.SavePng(shots + "/" + name + ".png");
  }
  std::function<void(HWND)> m_step;
  UINT m_answer = IDOK;
  std::vector<std::string> m_dialogs;
  void* m_module = nullptr;
};

// The set menu opens on the press of its button, and only while the pointer is on it; the
// button stands up again after, whatever the menu did.
TEST_F(MixerDialogs, TheSetMenuOpensOnThePressOfItsButtonWhileThePointerIsOnIt) {
  POSITION open = nullptr;
  HWND master = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenMixer(&open, &master));
  auto* button = dynamic_cast<CBaseCtl*>(CWnd::FromHandlePermanent(::GetDlgItem(master, CPartBlendMstrView::kSetMenuId)));
  ASSERT_NE(button, nullptr);
  m_answer = IDCANCEL;
  const struct {
    bool pointerOn;
    size_t dialogs;
  } kPresses[] = {{false, 0}, {true, 1}, {false, 0}};
  for (const auto& press : kPresses) {
    m_dialogs.clear();
    SetMenu(master, partblend::kCmdEditSet, press.pointerOn);
    EXPECT_EQ(m_dialogs.size(), press.dialogs) << "pointer on the button: " << press.pointerOn;
    EXPECT_EQ(button->GetValue(), 0) << "pointer on the button: " << press.pointerOn;
  }
  Song().ClosePlugin(open);
  Settle();
}

// The set menu: Edit..., Delete..., a separator, then the sets by name; the current set is the
// default item (drawn bold), none checked; it opens below the button, right-aligned on its right
// edge.
TEST_F(MixerDialogs, TheSetMenuMarksTheCurrentSetAsItsDefaultItem) {
  POSITION open = nullptr;
  HWND master = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenMixer(&open, &master));
  auto* pane = dynamic_cast<CPartBlendMstrView*>(CWnd::FromHandlePermanent(master));
  ASSERT_NE(pane, nullptr);
  IPartBlendDoc* mixer = nullptr;
  Song().Instances().GetAt(open)->m_info.client->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(&mixer));
  ASSERT_NE(mixer, nullptr);
  mixer->Release();
  for (int current : {0, 1}) {
    ASSERT_EQ(mixer->SelectParamSet(current), S_OK);
    CMenu menu;
    const int sets = pane->BuildSetMenu(menu);
    ASSERT_GE(sets, 2);
    ASSERT_EQ(menu.GetMenuItemCount(), 3 + sets);
    EXPECT_EQ(menu.GetMenuItemID(0), partblend::kCmdEditSet);
    EXPECT_EQ(menu.GetMenuItemID(1), partblend::kCmdDeleteSets);
    EXPECT_TRUE(menu.GetMenuState(2, MF_BYPOSITION) & MF_SEPARATOR);
    for (int i = 0; i < sets; ++i) {
      const UINT state = menu.GetMenuState(3 + i, MF_BYPOSITION);
      EXPECT_EQ(menu.GetMenuItemID(3 + i), 5500u + i);
      EXPECT_EQ((state & MF_DEFAULT) != 0, i == current) << "set " << i << ", current " << current;
      EXPECT_EQ(state & MF_CHECKED, 0u) << "set " << i;
    }
    menu.DestroyMenu();
  }
  CRect button;
  ::GetWindowRect(::GetDlgItem(master, CPartBlendMstrView::kSetMenuId), &button);
  EXPECT_EQ(pane->SetMenuCorner(), CPoint(button.right, button.bottom));
  EXPECT_EQ(CPartBlendMstrView::kSetMenuFlags & (TPM_RIGHTALIGN | TPM_CENTERALIGN), TPM_RIGHTALIGN);
  Song().ClosePlugin(open);
  Settle();
}

TEST_F(MixerDialogs, TheSetupDialogRefusesNamesTheFileCannotHoldAndAsksBeforeReplacing) {
  POSITION open = nullptr;
  HWND master = nullptr;
  IPartBlendDoc* mixer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenMixer(&open, &master, &mixer));

  // Each refused name keeps the dialog open; the last one is taken.
  m_step = [&](HWND dialog) {
    Shot(dialog, "partblend-setup-dialog");
    // Without a data-entry database the device and its lists are not offered.
    for (int id : {5162, 8045, 5168, 5169, 5170, 5171, 5172})
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, id))) << id;
    // A controller number past 127 is refused by the field's range check.
    CWnd::FromHandle(dialog)->SetDlgItemText(8047, "200");
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    CWnd::FromHandle(dialog)->SetDlgItemText(8047, "91");
    for (const char* name : {"Standard", "My [set]"}) {
      CWnd::FromHandle(dialog)->SetDlgItemText(5161, name);
      ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    }
    CWnd::FromHandle(dialog)->SetDlgItemText(5161, "Mine");
    CWnd::FromHandle(dialog)->SetDlgItemText(5163, "Rev,erb");
    ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    CWnd::FromHandle(dialog)->SetDlgItemText(5163, "Reverb");
    CWnd::FromHandle(dialog)->SetDlgItemText(8047, "92");
  };
  SetMenu(master, partblend::kCmdEditSet);
  ASSERT_EQ(m_dialogs.size(), 1u);
  const auto boxes = fwtest::RecordedBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_NE(boxes[0].find("between 0 and 127"), std::string::npos);
  EXPECT_NE(boxes[1].find("\"Standard.\""), std::string::npos);
  EXPECT_NE(boxes[2].find("brackets"), std::string::npos);
  EXPECT_NE(boxes[3].find("commas"), std::string::npos);
  int exists = 0, index = 0;
  mixer->ParamSetExists(TaskText("Mine"), &exists);
  EXPECT_EQ(exists, 1);
  mixer->GetCurrentParamSetIndex(&index);
  EXPECT_EQ(index, 2) << "appended after the two shipped sets, and current";
  MIXSETREC set{};
  mixer->GetCurrentParamSet(&set);
  EXPECT_EQ(CString(set.knobs[0].name), CString("Reverb"));
  EXPECT_EQ(set.knobs[0].first, 92);
  CoTaskMemFree(set.name);  // the copy's texts are the caller's
  CoTaskMemFree(set.deviceName);
  for (MIXKNOBREC& k : set.knobs) {
    CoTaskMemFree(k.typeText);
    CoTaskMemFree(k.name);
  }

  // The same name again: the question, answered OK, replaces it.
  fwtest::RecordedBoxes().clear();
  m_step = [](HWND dialog) { CWnd::FromHandle(dialog)->SetDlgItemText(5164, "Chorus 2"); };
  SetMenu(master, partblend::kCmdEditSet);
  ASSERT_EQ(fwtest::RecordedBoxes().size(), 1u);
  EXPECT_NE(fwtest::RecordedBoxes()[0].find("replace"), std::string::npos);
  WCHAR** names = nullptr;
  int count = 0;
  mixer->GetParamSetNames(&names, &count);
  for (int i = 0; i < count; ++i) CoTaskMemFree(names[i]);
  CoTaskMemFree(names);
  EXPECT_EQ(count, 3) << "replaced, not added";

  // The delete dialog: the first set never goes; the others selected go on OK.
  m_step = [](HWND dialog) {
    auto* list = static_cast<CListBox*>(CWnd::FromHandle(dialog)->GetDlgItem(5176));
    list->SetSel(0);
    list->SetSel(2);
    ::SendMessage(dialog, WM_COMMAND, 5177, 0);
  };
  SetMenu(master, partblend::kCmdDeleteSets);
  mixer->GetParamSetNames(&names, &count);
  std::vector<std::string> left;
  for (int i = 0; i < count; ++i) {
    left.push_back(CString(names[i]).str());
    CoTaskMemFree(names[i]);
  }
  CoTaskMemFree(names);
  EXPECT_EQ(left, (std::vector<std::string>{"Standard", "Filter and EG"}));
  Song().ClosePlugin(open);
  Settle();
}

// With the test database the device button offers its tone generators, and an entry's "List"
// offers the chosen device's control changes (not its RPN and NRPN definitions) with the
// entry's number selected; the one taken makes the entry a control change of that name.
TEST_F(MixerDialogs, TheSetupDialogsDeviceAndListButtonsTakeTheDatabasesTonesAndControlChanges) {
  const std::string module = BinDir() + "/testmodules/hosttestplugins.so";
  ASSERT_EQ(com::RegisterServer(host::test::CLSID_TestDatabase, "Test database", "Both", module.c_str()), S_OK);
  ASSERT_EQ(com::RegisterDiscovery(com::kDatabaseManagerKey, host::test::CLSID_TestDatabase, nullptr), S_OK);
  POSITION open = nullptr;
  HWND master = nullptr;
  IPartBlendDoc* mixer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenMixer(&open, &master, &mixer));

  struct Offered {
    std::vector<std::string> names;
    std::vector<int> numbers;
    std::string selected;
  };
  std::vector<Offered> lists;
  CString namesAfterCancel, numberAfterCancel;
  const auto click = [](HWND dialog, int id) { ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  const auto Text = [](HWND dialog, int id) {
    CString t;
    CWnd::FromHandle(dialog)->GetDlgItemText(id, t);
    return t;
  };
  m_step = [&](HWND dialog) {
    char caption[128] = {};
    ::GetWindowText(dialog, caption, sizeof caption);
    if (std::string(caption) == "Control Change") {
      if (lists.empty()) Shot(dialog, "partblend-control-change-dialog");
      auto* list = static_cast<CListBox*>(CWnd::FromHandle(dialog)->GetDlgItem(8046));
      ASSERT_NE(list, nullptr);
      Offered o;
      for (int i = 0; i < list->GetCount(); ++i) {
        CString t;
        list->GetText(i, t);
        o.names.push_back(t.str());
        o.numbers.push_back(static_cast<int>(list->GetItemData(i)));
      }
      if (list->GetCurSel() >= 0) o.selected = o.names[static_cast<size_t>(list->GetCurSel())];
      lists.push_back(o);
      list->SetCurSel(list->GetCount() - 1);
      return;
    }
    auto* d = dynamic_cast<CParamSetupDlg*>(CWnd::FromHandlePermanent(dialog));
    ASSERT_NE(d, nullptr);
    for (int id : {5162, 8045, 5168, 5169, 5170, 5171, 5172})
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, id))) << id;
    ASSERT_EQ(d->m_devices.size(), std::size(host::test::kTestToneGenerators));
    for (size_t i = 0; i < d->m_devices.size(); ++i)
      EXPECT_EQ(d->m_devices[i].name, CString(host::test::kTestToneGenerators[i].name)) << i;
    // The set's device ("ZV") is none of the database's: List finds no device and opens nothing.
    click(dialog, 5169);
    EXPECT_TRUE(lists.empty());
    CMenu::SetAutoChoice(2);
    click(dialog, 5162);
    CMenu::SetAutoChoice(0);
    EXPECT_EQ(Text(dialog, 5162), "Test Strings");
    CMenu menu;
    d->BuildDeviceMenu(menu);
    EXPECT_EQ(menu.GetMenuItemCount(), static_cast<int>(std::size(host::test::kTestToneGenerators)));
    EXPECT_EQ(menu.GetMenuState(2, MF_BYCOMMAND) & MF_DEFAULT, static_cast<UINT>(MF_DEFAULT)) << "the set's device";
    menu.DestroyMenu();
    // The number typed is the one selected; Cancel leaves the entry as it was.
    CWnd::FromHandle(dialog)->SetDlgItemText(8048, "11");
    m_answer = IDCANCEL;
    click(dialog, 5169);
    m_answer = IDOK;
    namesAfterCancel = Text(dialog, 5164);
    numberAfterCancel = Text(dialog, 8048);
    click(dialog, 5169);
    CWnd::FromHandle(dialog)->SetDlgItemText(5161, "Strings set");
  };
  SetMenu(master, partblend::kCmdEditSet);

  const Offered controls{{"Main Volume", "Expression", "Brightness"}, {7, 11, 74}, "Expression"};
  ASSERT_EQ(lists.size(), 2u);
  for (const Offered& o : lists) {
    EXPECT_EQ(o.names, controls.names);
    EXPECT_EQ(o.numbers, controls.numbers);
    EXPECT_EQ(o.selected, controls.selected);
  }
  EXPECT_EQ(namesAfterCancel, "Effect3 Depth (Chorus)");
  EXPECT_EQ(numberAfterCancel, "11");
  MIXSETREC set{};
  ASSERT_EQ(mixer->GetCurrentParamSet(&set), S_OK);
  EXPECT_EQ(CString(set.name), CString("Strings set"));
  EXPECT_EQ(CString(set.deviceName), CString("Test Strings"));
  EXPECT_EQ(CString(set.knobs[1].typeText), CString("CC"));
  EXPECT_EQ(CString(set.knobs[1].name), CString("Brightness"));
  EXPECT_EQ(std::vector<int>({set.knobs[1].kind, set.knobs[1].first, set.knobs[1].second}), std::vector<int>({0, 74, 0}));
  EXPECT_EQ(CString(set.knobs[0].name), CString("Effect1 Depth (Reverb)")) << "only the listed entry";
  CoTaskMemFree(set.name);
  CoTaskMemFree(set.deviceName);
  for (MIXKNOBREC& k : set.knobs) {
    CoTaskMemFree(k.typeText);
    CoTaskMemFree(k.name);
  }
  Song().ClosePlugin(open);
  Settle();
  com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kDatabaseManagerKey);
}

TEST_F(MixerDialogs, EditInsertParametersWritesAtTheDialogsLocationIntoTheChosenTrack) {
  void* module = dlopen((BinDir() + "/PartBlend.so").c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr);
  const auto panes = reinterpret_cast<PartBlendPanesFn>(dlsym(module, kPartBlendPanesSymbol));
  const POSITION entry = m_registry->FindByClsid(GuidToString(CLSID_PartBlendDoc).c_str());
  const POSITION open = Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, TRUE);
  ASSERT_NE(open, nullptr);
  Settle();
  HWND channels = nullptr, master = nullptr;
  ASSERT_TRUE(panes(Song().Instances().GetAt(open)->m_info.window, &channels, &master));
  m_doc->ClearUndoHistory();
  std::vector<std::string> items;
  m_step = [&](HWND dialog) {
    Shot(dialog, "partblend-insert-dialog");
    auto* tracks = static_cast<CComboBox*>(CWnd::FromHandle(dialog)->GetDlgItem(5157));
    for (int i = 0; i < tracks->GetCount(); ++i) {
      CString text;
      tracks->GetLBText(i, text);
      items.push_back(text.str());
    }
    // Measure 2 of the 4/4 song: tick 3840.
    CWnd::FromHandle(dialog)->SetDlgItemText(5151, "2");
    tracks->SetCurSel(tracks->GetCount() - 1);
    CWnd::FromHandle(dialog)->SendMessage(WM_COMMAND, MAKEWPARAM(5157, CBN_SELCHANGE),
                                          reinterpret_cast<LPARAM>(tracks->GetSafeHwnd()));
  };
  const size_t before = SongTracks().size();
  ::SendMessage(::GetParent(::GetParent(channels)), WM_COMMAND, partblend::kCmdInsert, 0);
  Settle();
  ASSERT_EQ(m_dialogs.size(), 1u);
  EXPECT_EQ(items, (std::vector<std::string>{"1", "2", "3", "5"}));
  EXPECT_EQ(UndoName(), "Insert Parameters");
  const auto tracks = SongTracks();
  ASSERT_GT(tracks.size(), before) << "new tracks from number 5 on";
  EXPECT_EQ(tracks[5].number, 5u);
  ASSERT_FALSE(tracks[5].blocks.empty());
  EXPECT_EQ(tracks[5].blocks[0].name, "Mix");
  EXPECT_EQ(tracks[5].blocks[0].start, 3840) << "measure 2 of 4/4";
  Song().ClosePlugin(open);
  Settle();
  dlclose(module);
}

// ---------------------------------------------------------------- Insert Parameters

class InsertParameters : public Mixer {
 protected:
  // The current port's strips at the built-in values but the volumes given (channel: value).
  void Strips(IPartBlendDoc* mixer, std::map<int, BYTE> volumes) {
    for (int c = 0; c < 16; ++c) {
      MIXSTRIP s{};
      mixer->GetChannelStrip(c, &s);
      s.pan = 64;
      s.bankMsb = s.bankLsb = s.program = 0;
      std::fill(std::begin(s.knob), std::end(s.knob), 0);
      s.volume = volumes.count(c) ? volumes[c] : 0;
      mixer->SetChannelStrip(0, c, &s);
    }
  }
  IPartBlendDoc* Ready() {
    IPartBlendDoc* mixer = Connect();
    if (!mixer || FAILED(mixer->CheckConnection())) return nullptr;
    m_doc->ClearUndoHistory();
    return mixer;
  }
};

TEST_F(InsertParameters, OnlyDifferencesAreWrittenSpacedByTheIntervalIntoNewTracksInChannelOrder) {
  IPartBlendDoc* mixer = Ready();
  ASSERT_NE(mixer, nullptr);
  Strips(mixer, {{0, 90}, {1, 91}});
  const size_t before = SongTracks().size();
  ASSERT_EQ(mixer->InsertParameters(5, 1920), S_OK);
  EXPECT_TRUE(fwtest::RecordedBoxes().empty());
  EXPECT_EQ(UndoName(), "Insert Parameters");
  const auto tracks = SongTracks();
  ASSERT_EQ(tracks.size(), before + 2);
  const SongTrackRow& first = tracks[5];
  const SongTrackRow& second = tracks[6];
  EXPECT_EQ(first.number, 5u);
  EXPECT_EQ(first.port, m_ports[0]);
  EXPECT_EQ(first.channel, 0u);
  EXPECT_EQ(second.number, 6u);
  EXPECT_EQ(second.channel, 1u);
  ASSERT_EQ(first.blocks.size(), 1u);
  ASSERT_EQ(second.blocks.size(), 1u);
  EXPECT_EQ(first.blocks[0].name, "Mix");
  EXPECT_EQ(first.blocks[0].start, 1920);
  EXPECT_EQ(second.blocks[0].start, 1920) << "each channel's block starts at the location";
  ASSERT_EQ(first.blocks[0].events.size(), 1u);
  ASSERT_EQ(second.blocks[0].events.size(), 1u);
  EXPECT_EQ(first.blocks[0].events[0].tick, 1920);
  EXPECT_EQ(first.blocks[0].events[0].d1, 7);
  EXPECT_EQ(first.blocks[0].events[0].d2, 90);
  EXPECT_EQ(second.blocks[0].events[0].tick, 1930) << "channel 1 after channel 0, one interval on";
  EXPECT_EQ(second.blocks[0].events[0].d2, 91);
  m_doc->Undo();
  EXPECT_EQ(SongTracks().size(), before) << "one undo step takes all of it back";
}

TEST_F(InsertParameters, ExistingTracksFromTheTrackNumberOnAreUsed) {
  IPartBlendDoc* mixer = Ready();
  ASSERT_NE(mixer, nullptr);
  Strips(mixer, {{0, 90}, {1, 91}});
  ASSERT_EQ(mixer->InsertParameters(2, 0), S_OK);
  const auto tracks = SongTracks();
  ASSERT_EQ(tracks.size(), 5u) << "no track made";
  EXPECT_EQ(tracks[1].blocks.size(), 1u) << "track 1 lies before the number";
  ASSERT_EQ(tracks[2].blocks.size(), 2u);
  EXPECT_EQ(tracks[2].blocks[1].name, "Mix");
  ASSERT_EQ(tracks[3].blocks.size(), 2u);
}

TEST_F(InsertParameters, NothingDifferentWritesNothing) {
  IPartBlendDoc* mixer = Ready();
  ASSERT_NE(mixer, nullptr);
  Strips(mixer, {});
  const auto before = SongTracks();
  ASSERT_EQ(mixer->InsertParameters(5, 0), S_OK);
  const auto after = SongTracks();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].blocks.size(), before[i].blocks.size());
  EXPECT_TRUE(fwtest::RecordedBoxes().empty());

  // With every value written, each channel's five values and five knobs, in order.
  MIXSETTINGS settings{};
  mixer->GetSettings(&settings);
  settings.insertDifferences = 0;
  mixer->SetSettings(&settings);
  ASSERT_EQ(mixer->InsertParameters(20, 0), S_OK);
  const auto all = SongTracks();
  ASSERT_EQ(all.size(), before.size() + 16);
  const auto& events = all.back().blocks[0].events;
  ASSERT_EQ(events.size(), 10u);
  const DWORD kinds[10] = {MPEVENT_CONTROL, MPEVENT_CONTROL, MPEVENT_CONTROL, MPEVENT_CONTROL, MPEVENT_PROGRAM,
                           MPEVENT_CONTROL, MPEVENT_CONTROL, MPEVENT_CONTROL, MPEVENT_CONTROL, MPEVENT_CONTROL};
  const BYTE controllers[10] = {10, 7, 0, 32, 0, 91, 93, 94, 74, 71};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[static_cast<size_t>(i)].tick, 15 * 100 + i * 10) << "channel 15 after fifteen channels of ten";
    EXPECT_EQ(events[static_cast<size_t>(i)].kind, kinds[i]);
    if (kinds[i] == MPEVENT_CONTROL) {
      EXPECT_EQ(events[static_cast<size_t>(i)].d1, controllers[i]);
    }
  }
}

TEST_F(InsertParameters, TheTrackListOffersEmptyTracksTheCurrentPortsAndANewOne) {
  IPartBlendDoc* mixer = Ready();
  ASSERT_NE(mixer, nullptr);
  MIXTRACKENTRY* list = nullptr;
  int count = 0;
  ASSERT_EQ(mixer->GetTrackList(&list, &count), S_OK);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    texts.push_back(CString(list[i].text).str());
    EXPECT_EQ(std::to_string(list[i].trackNumber), texts.back());
    CoTaskMemFree(list[i].text);
  }
  CoTaskMemFree(list);
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "5"})) << "track 4 is another port's";
}

// ---------------------------------------------------------------- files

TEST_F(Mixer, AFirstStartCopiesTheShippedFilesAndTheExitWritesThemBack) {
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  EXPECT_FALSE(std::filesystem::exists(m_data / "Ptmx.ini")) << "nothing before the window attaches";
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  EXPECT_EQ(Read(m_data / "PtmxCustom.ini"), Read(std::filesystem::path(BinDir()) / "PtmxCustom.ini"));
  WCHAR** names = nullptr;
  int count = 0;
  mixer->GetParamSetNames(&names, &count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(CString(names[1]), CString("Filter and EG"));
  for (int i = 0; i < count; ++i) CoTaskMemFree(names[i]);
  CoTaskMemFree(names);
  mixer->SelectPort(static_cast<int>(m_ports[1]));
  mixer->SelectParamSet(1);
  Drop(mixer);
  const std::string settings = Read(m_data / "Ptmx.ini");
  EXPECT_NE(settings.find("OutPort=Port B"), std::string::npos);
  EXPECT_NE(settings.find("SendSet=1"), std::string::npos);

  // The next document starts on that port and set.
  mixer = Connect();
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  int port = 0, set = 0;
  mixer->GetCurrentPortId(&port);
  mixer->GetCurrentParamSetIndex(&set);
  EXPECT_EQ(static_cast<DWORD>(port), m_ports[1]);
  EXPECT_EQ(set, 1);
}

TEST_F(Mixer, ADocumentThatNeverReadTheFilesLeavesThemAlone) {
  std::filesystem::create_directories(m_data);
  const std::string sets = "[AsgnblSetNames]\r\nTotal=1\r\n0=Mine\r\n[Mine]\r\nDevice=X\r\nTotal=5\r\n0=CC,1,0,Mod\r\n";
  const std::string options = "[UserSysSet]\r\nTransmitIntvl=33\r\n";
  std::ofstream(m_data / "PtmxCustom.ini", std::ios::binary) << sets;
  std::ofstream(m_data / "Ptmx.ini", std::ios::binary) << options;
  // Connected (a song reopened with the mixer in it) and never shown.
  IPartBlendDoc* mixer = Connect();
  ASSERT_NE(mixer, nullptr);
  Drop(mixer);
  EXPECT_EQ(Read(m_data / "PtmxCustom.ini"), sets);
  EXPECT_EQ(Read(m_data / "Ptmx.ini"), options);

  // Shown: the user's set and option are read and written back.
  mixer = Connect();
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  MIXSETTINGS s{};
  mixer->GetSettings(&s);
  EXPECT_EQ(s.transmitInterval, 33);
  Drop(mixer);
  EXPECT_NE(Read(m_data / "PtmxCustom.ini").find("0=Mine\r\n"), std::string::npos);
  EXPECT_NE(Read(m_data / "Ptmx.ini").find("TransmitIntvl=33"), std::string::npos);
}

TEST_F(Mixer, PortsComeFromTheSongAndARemovedPortLeavesNone) {
  std::filesystem::create_directories(m_data);
  std::ofstream(m_data / "Ptmx.ini", std::ios::binary) << "[PortSetup]\r\nOutPort=---\r\n";
  IPartBlendDoc* mixer = Connect();
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  int port = 7, index = 7;
  mixer->GetCurrentPortId(&port);
  mixer->GetCurrentPort(&index);
  EXPECT_EQ(port, 0) << "\"---\" selects no port";
  EXPECT_EQ(index, 2) << "at the position of \"---\"";

  mixer->SelectPort(static_cast<int>(m_ports[1]));
  mixer->GetCurrentPort(&index);
  EXPECT_EQ(index, 1);
  m_doc->GetOutputPortMap()->RemovePort(static_cast<WORD>(m_ports[1]), TRUE);
  tagMPNOTIFY note{};
  note.kind = MPNOTIFY_PORTS;
  m_doc->Notify(&note, FALSE);
  m_window.DispatchPosted();
  Settle();
  mixer->GetCurrentPortId(&port);
  mixer->GetCurrentPort(&index);
  EXPECT_EQ(port, 0);
  EXPECT_EQ(index, 1) << "\"---\" now stands after the one port left";
}

TEST_F(Mixer, SetNamesTheFileCannotHoldAreRefused) {
  IPartBlendDoc* mixer = Connect();
  ASSERT_EQ(mixer->CheckConnection(), S_OK);
  for (const char* name : {"Bad [name]", "Two\nlines"}) {
    SCOPED_TRACE(name);
    MIXSETREC set{};
    mixer->GetCurrentParamSet(&set);
    CoTaskMemFree(set.name);
    set.name = TaskText(name);
    EXPECT_EQ(mixer->SaveParamSet(0, set), E_INVALIDARG);
  }
  MIXSETREC set{};
  mixer->GetCurrentParamSet(&set);
  CoTaskMemFree(set.name);
  set.name = TaskText("Fine");
  CoTaskMemFree(set.knobs[0].name);
  set.knobs[0].name = TaskText("Rev,erb");
  EXPECT_EQ(mixer->SaveParamSet(0, set), E_INVALIDARG);
  int exists = 1;
  mixer->ParamSetExists(TaskText("Fine"), &exists);
  EXPECT_EQ(exists, 0);
}

}  // namespace
}  // namespace zep::partblendtest
