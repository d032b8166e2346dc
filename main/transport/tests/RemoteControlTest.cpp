// Remote control: the generic remote's assignments, the K4D surface's tables with its state
// word and lights, the host's set-up refusals, and the document's state pushes. Input goes in
// through the host the document made at attachment (and once through the input thread's pass);
// lights are read from what the engine was sent on the surface's output devices.
#include <cstring>

#include "main/transport/RemoteControl.h"
#include "main/transport/tests/FakeMidiPlugin.h"
#include "main/transport/tests/TestSongApp.h"
#include "platform/com/Com.h"
#include "main/transport/tests/TransportFixture.h"

namespace transporttest {
namespace {

using namespace zep::transport;

// Engine device numbers, carried in each input record. They are not port numbers: the song and the
// application each number their ports themselves, and the set-up blocks below are filled with the
// application's numbers.
constexpr INT kSurfaceMain = 11, kSurfaceOther = 12, kStranger = 13, kSurfaceOut = 21;

MidiEventRecord In(BYTE status, BYTE d1, BYTE d2, INT device) {
  MidiEventRecord r{};
  r.status = status;
  r.data1 = d1;
  r.data2 = d2;
  r.device = device;
  return r;
}

// (device, status, note, velocity) of a message sent to the engine.
using Sent = std::tuple<int, int, int, int>;

// Fixture with a song and an application that know the same three input ports and one output port.
// A test applies a set-up in the application's port numbers, feeds records by engine device, then
// reads the posts to the window and the sends logged by the engine.
class Remote : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    // Only the application gets this port, and it gets it first, so its numbers do not run in step
    // with the song's. A set-up that skipped the translation between the two would then name the
    // wrong port.
    TestSongApp::Add(app.inputs, "Keyboard");
    for (INT device : {kStranger, kSurfaceOther, kSurfaceMain}) {
      MidiPortData d;
      d.name = "In " + std::to_string(device);
      d.device = static_cast<DWORD>(device);
      d.present = d.open = 1;
      inPort[device] = doc.GetInputPortMap()->AddPort(new CMidiPort(d));
      appIn[device] = TestSongApp::Add(app.inputs, d.name);
    }
    MidiPortData o;
    o.name = "Surface out";
    o.device = kSurfaceOut;
    o.present = o.open = 1;
    outPort = doc.GetOutputPortMap()->AddPort(new CMidiPort(o));
    appOut = TestSongApp::Add(app.outputs, "SURFACE OUT");  // names match ignoring case
    doc.RebuildOutputDeviceMap();
    Attach();
    doc.RebuildInputDeviceMap();
  }
  RemoteHost& Host() { return *doc.Transport().remote; }
  // Hands the record straight to the host, without the engine's input queue. The result is 1 when
  // the remote takes the message and 0 when it leaves it, which says nothing about whether a
  // command was posted.
  int Feed(const MidiEventRecord& r) { return Host().Command(4, sizeof r, &r); }
  // WM_REMOTE_COMMAND posts since the last call.
  std::vector<std::pair<WPARAM, LPARAM>> Commands() {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    // Take empties the window's list, so posts of other messages are dropped here and cannot be
    // read afterwards.
    for (const Posted& p : window.Take())
      if (p.message == WM_REMOTE_COMMAND) out.emplace_back(p.wParam, p.lParam);
    return out;
  }
  // Lights wait in the direct queue until it is flushed, so this flushes first and then reads the
  // engine's log. The log is cleared at the end, and each call therefore returns just the messages
  // since the one before. Sends to every device are returned, not just those to the surface.
  std::vector<Sent> Lights() {
    {
      // The queue is flushed under its own lock, and the inner block lets go of the lock before
      // the log is read.
      std::lock_guard<std::mutex> g(doc.Transport().direct.Lock());
      doc.Transport().direct.FlushTo(&engine);
    }
    std::vector<Sent> out;
    for (const LoggedRecord& r : engine.Records())
      if (r.call == "send") out.emplace_back(r.record.device, r.record.status, r.record.data1, r.record.data2);
    engine.Clear();
    return out;
  }
  // Applies a generic remote on the main port with three assignments. With enable at 0 only the
  // switch in ctrl[0] still answers.
  void Generic(DWORD enable) {
    GenericRemoteSettings s;
    s.enable = enable;
    s.driver = appIn[kSurfaceMain];
    // Counted from zero: channel 2 matches status 0xB2, and 0xB3 is already another channel.
    s.channel = 2;
    // An assignment holds the value in its high byte and the controller in its low byte, so 127 <<
    // 8 | 20 is 0x7F14. Play (0x7F15) and stop (0x0015) share controller 21 and differ by value
    // alone. The slot is not the command posted: slots 0, 5 and 6 post 1, 4 and 5.
    s.ctrl[0] = 127 << 8 | 20;  // remote on/off
    s.ctrl[5] = 127 << 8 | 21;  // play
    s.ctrl[6] = 0 << 8 | 21;    // stop
    ASSERT_TRUE(doc.ApplyRemoteSetup(REMOTE_GENERIC, sizeof s, &s));
    ASSERT_EQ(Host().GetKind(), REMOTE_GENERIC);
  }
  // Applies a surface with two input ports and one output. mainIndex picks the input slot whose
  // messages are acted on: 0 is the main port here, and 7 lies outside the four slots.
  void Device(DWORD mainIndex = 0) {
    DeviceRemoteSettings s;
    s.inDriver[0] = appIn[kSurfaceMain];
    s.inDriver[1] = appIn[kSurfaceOther];
    s.outDriver[0] = appOut;
    s.mainIndex = mainIndex;
    ASSERT_TRUE(doc.ApplyRemoteSetup(REMOTE_DEVICE, sizeof s, &s));
    ASSERT_EQ(Host().GetKind(), REMOTE_DEVICE);
  }
  DWORD Value() {
    // Starts at a value no test expects, so an answer that was not written cannot pass for 0 or 1.
    DWORD v = 99;
    EXPECT_TRUE(doc.GetRemoteValue(&v));
    return v;
  }

  TestSongApp app;
  std::map<INT, WORD> inPort, appIn;  // the song's and the application's numbers
  WORD outPort = 0, appOut = 0;
};

TEST_F(Remote, GenericAssignmentsOnTheirPortAndChannel) {
  Generic(1);
  struct Case {
    const char* name;
    MidiEventRecord record;
    int taken;
    std::vector<std::pair<WPARAM, LPARAM>> posted;
  } cases[] = {
      {"play", In(0xB2, 21, 127, kSurfaceMain), 1, {{4, 0}}},
      {"stop: same controller, other value", In(0xB2, 21, 0, kSurfaceMain), 1, {{5, 0}}},
      {"remote on/off", In(0xB2, 20, 127, kSurfaceMain), 1, {{1, 0}}},
      {"another channel", In(0xB3, 21, 127, kSurfaceMain), 0, {}},
      {"another port", In(0xB2, 21, 127, kStranger), 0, {}},
      {"not assigned", In(0xB2, 22, 127, kSurfaceMain), 0, {}},
      {"a note", In(0x92, 21, 127, kSurfaceMain), 0, {}},
  };
  // Commands() empties the posts after each case, so a refused message has to show an empty list
  // of its own.
  for (const Case& c : cases) {
    EXPECT_EQ(Feed(c.record), c.taken) << c.name;
    EXPECT_EQ(Commands(), c.posted) << c.name;
  }
}

TEST_F(Remote, GenericSwitchedOffHearsOnlyItsSwitch) {
  Generic(0);
  EXPECT_EQ(Feed(In(0xB2, 21, 127, kSurfaceMain)), 0);
  EXPECT_TRUE(Commands().empty());
  // The switch still posts its command while the remote is off; otherwise the remote could not be
  // turned on again from the controller.
  EXPECT_EQ(Feed(In(0xB2, 20, 127, kSurfaceMain)), 1);
  EXPECT_EQ(Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{1, 0}}));
}

TEST_F(Remote, TheInputPassGivesTheRemoteItsMessagesFirst) {
  doc.StopMidiInputThread();  // the test polls
  Generic(1);
  // Goes through the engine's queue and PollMidiInput instead of Feed, so the input pass itself
  // has to offer the record to the host.
  engine.PushInput(In(0xB2, 21, 127, kSurfaceMain), {});
  int last = 0;
  doc.PollMidiInput(&last);
  EXPECT_EQ(Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{4, 0}}));
}

TEST_F(Remote, TheSurfacesMessagesAreTheMidiPluginsInputAsWell) {
  doc.StopMidiInputThread();  // the test polls
  // 0x40 is the input occasion, so this plug-in is called for input and not for thru or echo.
  FakeMidiPlugin song(doc.GetMasterPluginManager(), 0x40);
  int last = 0;
  // Runs one input pass for the record and returns the first data byte of each event the plug-in
  // got in it. The plug-in's calls pile up over the test, so those made before the pass are
  // skipped by count.
  auto heard = [&](const MidiEventRecord& r) {
    const size_t before = song.Calls().size();
    engine.PushInput(r, {});
    doc.PollMidiInput(&last);
    const auto calls = song.Calls();
    std::vector<int> keys;
    for (size_t i = before; i < calls.size(); ++i)
      for (const tagMPEVENT& e : calls[i].events) keys.push_back(e.bytes[0]);
    return keys;
  };
  // The two kinds differ here: what the surface takes still reaches the plug-ins, while a message
  // that matches a generic assignment does not.
  Device();
  EXPECT_EQ(heard(In(0x90, 92, 127, kSurfaceMain)), (std::vector<int>{92}));
  EXPECT_EQ(heard(In(0x90, 93, 127, kSurfaceOther)), (std::vector<int>{93}));  // swallowed, still heard
  Generic(1);
  EXPECT_TRUE(heard(In(0xB2, 21, 127, kSurfaceMain)).empty());  // taken by the remote alone
  EXPECT_EQ(heard(In(0xB2, 22, 127, kSurfaceMain)), (std::vector<int>{22}));  // not the remote's
  Commands();
}

TEST_F(Remote, DeviceSetupDarkensItsButtonsAndShowsTheModifiedState) {
  Device();
  // The order counts in this comparison. The four buttons are darkened first, and 79 comes last
  // with the modified state, which is 0 for a song without changes.
  EXPECT_EQ(Lights(), (std::vector<Sent>{{kSurfaceOut, 0x90, 100, 0},
                                         {kSurfaceOut, 0x90, 101, 0},
                                         {kSurfaceOut, 0x90, 94, 0},
                                         {kSurfaceOut, 0x90, 95, 0},
                                         {kSurfaceOut, 0x90, 79, 0}}));
}

// Light 79 has three values: 0 with nothing modified, 127 when modified, and 1 after a first
// press. Only the second press posts command 30, and the light then goes back to 127 because the
// state has not been cleared.
TEST_F(Remote, DeviceButton79FollowsTheModifiedState) {
  Device();
  // Drops the lights sent by the set-up, so that the comparisons below see only their own.
  Lights();
  const MidiEventRecord press = In(0x90, 79, 127, kSurfaceMain);
  // Neither state: nothing.
  EXPECT_EQ(Feed(press), 1);
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(Lights().empty());
  doc.PushRemoteState(0x80000000, 0x80000000);  // the song is modified
  EXPECT_EQ(Lights(), (std::vector<Sent>{{kSurfaceOut, 0x90, 79, 127}}));
  EXPECT_EQ(Feed(press), 1);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Lights(), (std::vector<Sent>{{kSurfaceOut, 0x90, 79, 1}}));
  EXPECT_EQ(Feed(press), 1);
  EXPECT_EQ(Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{30, 0}}));
  EXPECT_EQ(Lights(), (std::vector<Sent>{{kSurfaceOut, 0x90, 79, 127}}));
}

TEST_F(Remote, DeviceButtonsPerHeldStateAndMode) {
  Device();
  struct Step {
    BYTE status, number, value;
    std::vector<std::pair<WPARAM, LPARAM>> posted;
  } steps[] = {
      {0x90, 92, 127, {{6, 1}}},
      {0x90, 92, 0, {{6, 2}}},
      {0x90, 82, 127, {{37, 0}}},  // 82 held
      {0x90, 92, 127, {{11, 1}}},
      {0x90, 82, 0, {{37, 0}}},    // released
      {0x90, 92, 127, {{6, 1}}},
      {0x90, 92, 64, {}},          // a velocity of no row
      {0xB0, 60, 1, {{6, 0}}},
      {0x90, 101, 127, {}},        // toggles the jog mode, lights 101
      {0xB0, 60, 1, {{8, 0}}},
      {0xB0, 60, 65, {{9, 0}}},
      {0x91, 92, 127, {}},         // not the first channel
  };
  // The steps build on one another and cannot be reordered: 92 posts 6 or 11 depending on whether
  // 82 is held, and controller 60 posts 6 until 101 switches the mode, then 8 for value 1 and 9
  // for value 65. Feed returns 1 even where nothing is posted, since the surface's port takes all
  // its messages.
  for (const Step& s : steps) {
    EXPECT_EQ(Feed(In(s.status, s.number, s.value, kSurfaceMain)), 1);
    EXPECT_EQ(Commands(), s.posted) << int(s.status) << " " << int(s.number) << " " << int(s.value);
  }
}

TEST_F(Remote, DeviceHearsOnlyItsMainPortAndTakesAllOfTheSurface) {
  Device();
  EXPECT_EQ(Feed(In(0x90, 92, 127, kSurfaceOther)), 1);  // swallowed
  EXPECT_EQ(Feed(In(0x90, 92, 127, kStranger)), 0);      // not the surface's
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Remote, DeviceValueFiveIsTheFirstMode) {
  Device();
  EXPECT_EQ(Value(), 0u);
  Feed(In(0x90, 64, 127, kSurfaceMain));
  EXPECT_EQ(Value(), 1u);
  Feed(In(0x90, 62, 127, kSurfaceMain));
  EXPECT_EQ(Value(), 0u);
  // Read once at the end, so the commands of both presses are checked together with their order.
  EXPECT_EQ(Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{24, 0}, {23, 0}}));
}

// Without a main port no lights go out, neither at set-up nor on a state push. The ports in the
// input slots still belong to the surface, so their messages are taken but post nothing.
TEST_F(Remote, AMainIndexOutsideTheFourNamesNoMainPort) {
  Device(7);
  EXPECT_TRUE(Lights().empty());
  EXPECT_EQ(Feed(In(0x90, 92, 127, kSurfaceMain)), 1);  // the surface's, swallowed
  EXPECT_TRUE(Commands().empty());
  doc.PushRemoteState(1, 3);
  EXPECT_TRUE(Lights().empty());
}

TEST_F(Remote, TheRunStateLightsPlayAndRecord) {
  Device();
  Lights();
  doc.SetTransportFlags(1);
  // Both lights are sent on each of these changes, 95 before 94, even when one keeps its value: 95
  // was already dark after the set-up.
  EXPECT_EQ(Lights(), (std::vector<Sent>{{kSurfaceOut, 0x90, 95, 0}, {kSurfaceOut, 0x90, 94, 127}}));
  doc.SetTransportFlags(2);
  EXPECT_EQ(Lights(), (std::vector<Sent>{{kSurfaceOut, 0x90, 95, 127}, {kSurfaceOut, 0x90, 94, 0}}));
}

TEST_F(Remote, SetupRefusals) {
  Generic(1);
  // A kind the host does not know leaves no remote.
  EXPECT_TRUE(doc.ApplyRemoteSetup(5, 0, nullptr));
  // The call succeeds although the kind is unknown, and the generic remote set up before it is
  // gone.
  EXPECT_EQ(Host().GetKind(), REMOTE_NONE);
  EXPECT_EQ(Feed(In(0xB2, 21, 127, kSurfaceMain)), 0);
  RemoteSetupRecord setup{REMOTE_GENERIC, 0, nullptr};
  // Command 2 is the set-up. A record even one byte short is refused.
  EXPECT_EQ(Host().Command(2, sizeof setup - 1, &setup), 0);
  // Settings of the wrong length: the remote is there with nothing assigned.
  GenericRemoteSettings s;
  s.enable = 1;
  s.driver = appIn[kSurfaceMain];
  // Controller 21 at value 0, the same as the message fed below, so the 0 returned there shows
  // that the short block was not used.
  s.ctrl[0] = 21;
  EXPECT_TRUE(doc.ApplyRemoteSetup(REMOTE_GENERIC, sizeof s - 4, &s));
  EXPECT_EQ(Host().GetKind(), REMOTE_GENERIC);
  EXPECT_EQ(Feed(In(0xB0, 21, 0, kSurfaceMain)), 0);
  // Kind 0: no remote, and the value is not served.
  EXPECT_TRUE(doc.ApplyRemoteSetup(REMOTE_NONE, 0, nullptr));
  DWORD v = 0;
  EXPECT_FALSE(doc.GetRemoteValue(&v));
}

// GetRemoteSetup reads the application's stored block and returns a copy with the port numbers
// changed to the song's. A port the song lacks and the application's "none" both become 0. Whole
// blocks are compared byte by byte, so fields such as mainIndex and timeOut must come through
// unchanged.
TEST_F(Remote, SetupsOfTheApplicationReachTheSongInItsPortNumbers) {
  DeviceRemoteSettings device;
  device.inDriver[0] = appIn[kSurfaceMain];
  device.inDriver[1] = appIn[kSurfaceOther];
  device.inDriver[2] = TestSongApp::Add(app.inputs, "Not in the song");
  device.inDriver[3] = 0xFFFFFFFF;  // the application's "none"
  device.outDriver[0] = appOut;
  device.mainIndex = 1;
  device.timeOut = 77;
  GenericRemoteSettings generic;
  generic.driver = appIn[kSurfaceOther];
  generic.channel = 3;
  const BYTE odd[40] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto bytes = [](const auto& v) {
    const auto* p = reinterpret_cast<const BYTE*>(&v);
    return std::vector<BYTE>(p, p + sizeof v);
  };
  DeviceRemoteSettings deviceInSong = device;
  deviceInSong.inDriver[0] = inPort[kSurfaceMain];
  deviceInSong.inDriver[1] = inPort[kSurfaceOther];
  deviceInSong.inDriver[2] = deviceInSong.inDriver[3] = 0;
  deviceInSong.outDriver[0] = outPort;
  GenericRemoteSettings genericInSong = generic;
  genericInSong.driver = inPort[kSurfaceOther];
  struct Case {
    const char* name;
    DWORD kind;
    std::vector<BYTE> stored, expected;
  } cases[] = {
      {"device remote", REMOTE_DEVICE, bytes(device), bytes(deviceInSong)},
      {"generic remote", REMOTE_GENERIC, bytes(generic), bytes(genericInSong)},
      {"a device block of another length stays as it is", REMOTE_DEVICE, {odd, odd + 40}, {odd, odd + 40}},
      {"no remote", REMOTE_NONE, {}, {}},
  };
  for (const Case& c : cases) {
    app.remoteStored = true;
    app.remoteKind = c.kind;
    app.remoteBlock = c.stored;
    // Both start at 99, so the case without a remote passes only if kind and length are really
    // written as 0.
    DWORD kind = 99, length = 99;
    void* data = nullptr;
    ASSERT_TRUE(doc.GetRemoteSetup(&kind, &length, &data)) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    ASSERT_EQ(length, c.expected.size()) << c.name;
    EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + length), c.expected) << c.name;
    // The answer is the caller's to free, never the application's block.
    EXPECT_TRUE(length == 0 || data != app.remoteBlock.data()) << c.name;
    // The case without a remote may leave data null, which CoTaskMemFree accepts.
    CoTaskMemFree(data);
  }
  // Nothing stored makes the call fail, unlike a stored REMOTE_NONE, which succeeds with length 0.
  app.remoteStored = false;
  DWORD kind = 0, length = 0;
  void* data = nullptr;
  EXPECT_FALSE(doc.GetRemoteSetup(&kind, &length, &data));
}

TEST_F(Remote, TheSettingsCopyAppliesTheApplicationsSetup) {
  GenericRemoteSettings s;
  s.enable = 1;
  // If both sides count their ports in order from the same start, the extra "Keyboard" makes this
  // number equal to the song's number for the main port. The first message below would then be
  // taken if the number were used untranslated.
  s.driver = appIn[kSurfaceOther];
  s.channel = 0;
  s.ctrl[5] = 127 << 8 | 30;  // play
  app.remoteStored = true;
  app.remoteKind = REMOTE_GENERIC;
  app.remoteBlock.assign(reinterpret_cast<BYTE*>(&s), reinterpret_cast<BYTE*>(&s) + sizeof s);
  doc.LoadTransportSettings();
  ASSERT_EQ(Host().GetKind(), REMOTE_GENERIC);
  EXPECT_EQ(Feed(In(0xB0, 30, 127, kSurfaceMain)), 0);  // the application's number of another port
  EXPECT_EQ(Feed(In(0xB0, 30, 127, kSurfaceOther)), 1);
  EXPECT_EQ(Commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{4, 0}}));
}

TEST_F(Remote, TheHostGoesWithTheEngine) {
  ASSERT_NE(doc.Transport().remote, nullptr);
  // Taking the engine away destroys the host, after which the value is refused just as it is with
  // no remote set up.
  doc.SetEngine(nullptr);
  EXPECT_EQ(doc.Transport().remote, nullptr);
  DWORD v = 0;
  EXPECT_FALSE(doc.GetRemoteValue(&v));
  doc.PushModifiedState();  // without a host nothing happens
}

}  // namespace
}  // namespace transporttest
