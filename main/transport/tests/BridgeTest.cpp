// The transport on the real engine core: synchronisation input arrives on loopback 2 and the
// thru echo leaves through loopback 1, where the test watches it.
#include <atomic>

#include "engine/CoreMain.h"
#include "main/transport/RemoteControl.h"
#include "main/transport/tests/FakeMidiPlugin.h"
#include "main/transport/tests/TestSongApp.h"
#include "main/transport/tests/TransportFixture.h"
#include "platform/com/Com.h"
#include "platform/media/midi/MidiDevices.h"

namespace transporttest {
namespace {

using namespace std::chrono_literals;

// Runs a song document against a real engine core and checks both directions of its MIDI traffic.
// Bytes a test sends on the second loopback output reach the engine as input; the effects show as
// document state, as messages posted to the log window, or as bytes that the loopback observer
// stores under the lock. Engine work is asynchronous, so tests poll with Eventually or wait a
// settling time in Echoed. A test first calls AttachWithSync, which needs the devices and song
// that SetUp prepares.
class RealBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    void* p = nullptr;
    ASSERT_EQ(zep::com::CreateObject<engine::CBrevanoCoreMain>(nullptr, IID_IEngineCore, &p), S_OK);
    core = static_cast<IEngineCore*>(p);
    auto& devices = media::MidiDevices::Instance();
    thruOut = devices.FirstLoopback();
    syncOut = thruOut + 1;
    // The loopback inputs are the last ones in the device list, so the second sits one past their
    // start: five inputs with two loopbacks would give 5 - 2 + 1 = 4.
    syncIn = devices.InputCount() - media::kLoopbackDevices + 1;
    // Device numbers count from zero, so the highest one in use needs a port count one larger.
    // Just the first loopback output is opened here; a test that plays to the second opens it
    // itself.
    ASSERT_EQ(core->SetMidiOutPortCount(syncOut + 1), S_OK);
    ASSERT_EQ(core->OpenMidiOut(thruOut), S_OK);
    ASSERT_EQ(core->SetMidiInPortCount(syncIn + 1), S_OK);
    ASSERT_EQ(core->OpenMidiIn(syncIn), S_OK);
    // The observer captures this and fills vectors that the test thread reads, hence the lock
    // around each access. Traffic on other devices is dropped before the lock is taken.
    devices.SetLoopbackObserver([this](const media::MidiInput& in) {
      if (in.device != thruOut && in.device != syncOut) return;
      std::lock_guard<std::mutex> g(lock);
      (in.device == thruOut ? echoed : second).emplace_back(in.bytes, in.bytes + in.length);
    });
    port = AddOutputPort(doc, "Loopback MIDI 1", thruOut);
    ASSERT_TRUE(Build(doc, {Conductor(), Track(3, {Block(0, Bar(9), {})}), Track(4, {Block(0, Bar(9), {})})}));
    for (POSITION p2 = doc.Tracks().GetHeadPosition(); p2;) SongList<CTrack>::GetNext(p2)->m_data.port = port;
    doc.SetMainWindow(&window);
  }
  void TearDown() override {
    // The document lets go of the engine before the last line releases the reference from SetUp,
    // and the observer goes before the fixture it points into is destroyed. The null check on core
    // covers a SetUp that failed before creating it, since TearDown still runs then.
    doc.SetEngine(nullptr);
    media::MidiDevices::Instance().SetLoopbackObserver(nullptr);
    if (core) core->Release();
    CoUninitialize();
  }
  void AttachWithSync(int mode) {
    // The sync mode and input device are stored before the engine is attached, so the attachment
    // starts with them. Track index 0 is the conductor; index 1 is the track on channel 3, which
    // gives thru its 0x93 status. The final Take discards posts from the attachment itself.
    doc.MutableSettings().sync.words[0] = mode;
    doc.MutableSettings().sync.words[1] = syncIn;
    doc.SetEngine(core);
    doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
    window.Take();
  }
  void Send(std::vector<BYTE> bytes) {
    media::MidiDevices::Instance().Send(syncOut, bytes.data(), static_cast<int>(bytes.size()));
  }
  // Polls every 5 ms and asks once more after the deadline, so a condition met during the last
  // sleep still counts. The predicate can run many times; one that drains a queue must keep what
  // it found.
  template <class F>
  bool Eventually(F done, std::chrono::milliseconds limit = 2000ms) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return done();
  }
  bool Playing() { return (doc.GetTransportFlags() & MPTRANSPORT_PLAY) != 0; }
  // The main frame's part: a stop from the input arrives as a deferred transport-mode call.
  bool DeliverDeferredStop() {
    return Eventually([&] {
      for (const Posted& p : window.Take())
        if (p.message == WM_DOC_DEFERRED && p.wParam == 2) {
          doc.SetTransportMode(static_cast<DWORD>(p.lParam));
          return true;
        }
      return false;
    });
  }
  // Waits the full settling time even if bytes are already there, then empties the store, so the
  // next call returns just what arrived later. An empty result means nothing came within that
  // time.
  std::vector<std::vector<BYTE>> Echoed(std::chrono::milliseconds settle = 100ms) {
    std::this_thread::sleep_for(settle);
    std::lock_guard<std::mutex> g(lock);
    return std::exchange(echoed, {});
  }

  IEngineCore* core = nullptr;
  int thruOut = 0, syncOut = 0, syncIn = 0;
  std::mutex lock;
  std::vector<std::vector<BYTE>> echoed;
  std::vector<std::vector<BYTE>> second;  // what left on the second loopback (the sync input's)
  // Members are destroyed in reverse order, so the document, which holds a pointer to this window,
  // goes first.
  LogWindow window;
  CBrevanoDoc doc;
  WORD port = 0;
};

TEST_F(RealBridge, SongPositionPointerLocates) {
  AttachWithSync(0);
  // The position is sent low seven bits first: 0x02 * 128 + 0x10 = 272 sixteenths, at 240 ticks
  // each 65280.
  Send({0xF2, 0x10, 0x02});
  EXPECT_TRUE(Eventually([&] { return doc.GetSongPosition() == 65280; }));
}

TEST_F(RealBridge, StartContinueAndStopPerSyncMode) {
  struct Case {
    const char* name;
    int sync;
    BYTE message;
  } cases[] = {
      {"start, internal", 0, 0xFA},
      {"continue, internal", 0, 0xFB},
      {"start, MIDI clock", 2, 0xFA},
      {"start, waiting for time code", 1, 0xFA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttachWithSync(c.sync);
    Send({c.message});
    EXPECT_TRUE(Eventually([&] { return Playing(); }));
    Send({0xFC});
    ASSERT_TRUE(DeliverDeferredStop());
    EXPECT_TRUE(Eventually([&] { return !Playing(); }));
    // Detaching lets the next case attach afresh with its own sync mode.
    doc.SetEngine(nullptr);
  }
}

TEST_F(RealBridge, MachineControlLocateAndFullFrame) {
  AttachWithSync(0);
  // Locate to 01:00:00:00 at 25 frames a second: an hour into the song.
  Send({0xF0, 0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01, 0x21, 0x00, 0x00, 0x00, 0x00, 0xF7});
  // In the hour byte 0x21, the bits above the low five hold rate 1, 25 frames, and the low five
  // hold hour 1. The time is in units of 100 ns; 36,000,000,000 overflows 32 bits, hence the LL.
  EXPECT_TRUE(Eventually([&] { return doc.GetSongPosition() == doc.TimeToTick(3600LL * 10000000); }));
  doc.SetEngine(nullptr);
  AttachWithSync(1);
  // A full-frame message for 00:00:02:00, again at 25 frames; at 1920 ticks a second that is tick
  // 3840.
  Send({0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, 0x02, 0x00, 0xF7});
  EXPECT_TRUE(Eventually([&] { return doc.GetSongPosition() == 2 * 1920; }));
}

TEST_F(RealBridge, TimeCodeLockStartsAndLossStops) {
  AttachWithSync(1);
  Send({0xFA});  // waits for time code
  ASSERT_TRUE(Eventually([&] { return Playing(); }));
  // 00:00:04:00 at 25 frames a second, as eight quarter frames, then a few frames more.
  const int value[8] = {0, 0, 4, 0, 0, 0, 0, 1 << 1};
  for (int frame = 0; frame < 3; ++frame)
    for (int piece = 0; piece < 8; ++piece) {
      // The high four bits number the piece and the low four carry its value. Piece 2 gives the 4
      // seconds, and piece 7 becomes 0x72, rate 1 with no hour bits. Eight pieces span two frames,
      // so piece 0 goes 0, 2, 4. A 10 ms gap matches four pieces a frame at 25 frames a second.
      Send({0xF1, static_cast<BYTE>(piece << 4 | (piece == 0 ? frame * 2 : value[piece]))});
      std::this_thread::sleep_for(10ms);
    }
  // The play flag was already set by the start message, so the running timer is what shows that
  // time code was locked.
  EXPECT_TRUE(Eventually([&] { return doc.Transport().tb.timer.load() != 0; }));
  EXPECT_GE(doc.Transport().tb.startTarget.load(), 4 * 1920);
  // Silence: the engine reports the loss and the run stops.
  EXPECT_TRUE(Eventually([&] { return !Playing(); }, 3000ms));
  EXPECT_EQ(doc.Transport().tb.timer.load(), 0u);
}

TEST_F(RealBridge, ThruEchoesToTheCurrentTrackAndReleasesHeldNotesOnce) {
  struct Case {
    const char* name;
    // An offChannel of 16 lies outside channels 0 to 15 and blocks none; 0 blocks the first
    // channel, on which that case's note arrives.
    DWORD mode, offChannel;
    std::vector<BYTE> in;
    std::vector<std::vector<BYTE>> out;
  } cases[] = {
      {"to the track's port and channel", 1, 16, {0x90, 60, 100}, {{0x93, 60, 100}}},
      {"off channel", 1, 0, {0x90, 60, 100}, {}},
      {"engine echoes itself, once", 2, 16, {0x91, 61, 90}, {{0x93, 61, 90}}},
      {"thru off", 0, 16, {0x90, 60, 100}, {}},
  };
  AttachWithSync(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBrevanoDoc::MidiThruSettings thru;
    thru.mode = c.mode;
    thru.value = c.offChannel;
    ASSERT_EQ(doc.SetThruSettings(&thru), 1);
    Echoed(20ms);
    Send(c.in);
    EXPECT_EQ(Echoed(), c.out);
    doc.SetCurrentTrack(doc.Tracks().FindIndex(1));  // lets go of what the case held
    // Drains the release sent by the track change, which would otherwise be counted in the next
    // case.
    Echoed(20ms);
  }
  CBrevanoDoc::MidiThruSettings thru;
  ASSERT_EQ(doc.SetThruSettings(&thru), 1);
  Send({0x90, 60, 100});
  Send({0x90, 62, 100});
  Send({0x80, 62, 0});
  EXPECT_EQ(Echoed().size(), 3u);
  doc.SetCurrentTrack(doc.Tracks().FindIndex(2));
  // Key 62 was already released by the player, so just key 60 is let go. The release is a note-on
  // with velocity 0 on channel 3, where the note began, not on the new track's channel 4.
  EXPECT_EQ(Echoed(), (std::vector<std::vector<BYTE>>{{0x93, 60, 0}}));
  doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
  EXPECT_TRUE(Echoed().empty());
}

// A played track's note level for the meters: the velocities of its sounding notes while they
// sound, read once more stepped down after they end, then 0; a muted track shows nothing.
TEST_F(RealBridge, PlayedNotesGiveTheirTrackANoteLevelWhileTheySound) {
  ASSERT_TRUE(Build(doc, {Conductor(), Track(3, {Block(0, Bar(9), {Note(960, 0, 60, 100, 960), Note(960, 0, 64, 27, 960)})}),
                          Track(4, {Block(0, Bar(9), {Note(960, 0, 67, 90, 960)})})}));
  // Build has replaced the tracks, so the port set in SetUp must be given to the new ones.
  for (POSITION p2 = doc.Tracks().GetHeadPosition(); p2;) SongList<CTrack>::GetNext(p2)->m_data.port = port;
  const POSITION playing = doc.Tracks().FindIndex(1), muted = doc.Tracks().FindIndex(2);
  doc.Tracks().GetAt(muted)->m_data.mute = 1;
  AttachWithSync(0);
  doc.SetTransportMode(MPTRANSPORT_PLAY);
  std::vector<float> levels;  // the track's level at each change seen
  bool ended = false;
  EXPECT_TRUE(Eventually(
      [&] {
        int kind = 0;
        const float level = doc.GetTrackLevel(playing, &kind);
        EXPECT_EQ(kind, TRACK_MIDI);
        if (levels.empty() || levels.back() != level) levels.push_back(level);
        // The muted track's note spans the same ticks, so its zero is checked at a moment when it
        // would otherwise sound.
        if (level == 127) {
          EXPECT_EQ(doc.GetTrackLevel(muted, &kind), 0.0f);
          EXPECT_EQ(kind, TRACK_MIDI);
        }
        for (const auto& m : Echoed(0ms))
          if (m == std::vector<BYTE>{0x83, 64, 64}) ended = true;
        // The level is also 0 before the first note, so the note-off must have been seen too. The
        // flag is kept across polls because each Echoed call empties the store.
        return ended && level == 0;
      },
      3000ms));
  // The two velocities add up, 100 + 27 = 127, and the stepped-down reading is 63.
  EXPECT_EQ(levels, (std::vector<float>{0, 127, 63, 0}));
  doc.SetTransportMode(0);
}

// A plug-in of the song plays a note through its site: it leaves on the port the plug-in names,
// here the second loopback device, on the engine's next direct flush.
TEST_F(RealBridge, ANoteAPluginSendsThroughItsSiteArrivesOnItsPort) {
  ASSERT_EQ(core->OpenMidiOut(syncOut), S_OK);
  const WORD loop2 = AddOutputPort(doc, "Loopback MIDI 2", syncOut);
  AttachWithSync(0);
  doc.RebuildOutputDeviceMap();
  Echoed();
  {
    std::lock_guard<std::mutex> g(lock);
    second.clear();
  }
  FakeMidiPlugin plugin(doc.GetMasterPluginManager(), 0);
  tagMPEVENT e{};
  e.kind = EVK_NOTE;
  e.port = loop2;
  e.channel = 5;
  e.bytes[0] = 64;
  e.bytes[1] = 90;
  e.duration = 10;
  ASSERT_EQ(plugin.Site()->Request(&e, 1), S_OK);
  using Bytes = std::vector<std::vector<BYTE>>;
  EXPECT_TRUE(Eventually([&] {
    std::lock_guard<std::mutex> g(lock);
    return !second.empty();
  }));
  Echoed();
  // Taken after Echoed, which locks the same non-recursive mutex and would otherwise deadlock.
  std::lock_guard<std::mutex> g(lock);
  EXPECT_EQ(second, (Bytes{{0x95, 64, 90}}));
  EXPECT_TRUE(echoed.empty()) << "nothing on the first loopback";
}

TEST_F(RealBridge, TheSurfaceOnLoopback2IsHeardAndItsButtonsLitOnLoopback1) {
  TestSongApp app;
  TestSongApp::Add(app.inputs, "Keyboard");
  const WORD appIn = TestSongApp::Add(app.inputs, "Loopback MIDI 2");
  const WORD appOut = TestSongApp::Add(app.outputs, "Loopback MIDI 1");
  MidiPortData in;
  in.name = "Loopback MIDI 2";
  in.device = static_cast<DWORD>(syncIn);
  in.present = in.open = 1;
  doc.GetInputPortMap()->AddPort(new CMidiPort(in));
  AttachWithSync(0);
  doc.RebuildInputDeviceMap();
  Echoed();
  zep::transport::DeviceRemoteSettings s;
  s.inDriver[0] = appIn;
  s.outDriver[0] = appOut;
  ASSERT_TRUE(doc.ApplyRemoteSetup(zep::transport::REMOTE_DEVICE, sizeof s, &s));
  using Bytes = std::vector<std::vector<BYTE>>;
  // The set-up darkens the jog, play and record buttons and shows the song unmodified.
  EXPECT_EQ(Echoed(), (Bytes{{0x90, 100, 0}, {0x90, 101, 0}, {0x90, 94, 0}, {0x90, 95, 0}, {0x90, 79, 0}}));
  Send({0x90, 101, 127});  // the jog mode: lit, nothing posted
  EXPECT_EQ(Echoed(200ms), (Bytes{{0x90, 101, 127}}));
  Send({0x90, 92, 127});  // fast forward pressed: the surface's, not echoed as thru
  auto commands = [&] {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const Posted& p : window.Take())
      if (p.message == WM_REMOTE_COMMAND) out.emplace_back(p.wParam, p.lParam);
    return out;
  };
  std::vector<std::pair<WPARAM, LPARAM>> posted;
  EXPECT_TRUE(Eventually([&] {
    // Each poll empties the window, so commands are gathered outside the predicate. Nothing has
    // drained it since the attachment, so a command posted by the jog button would show up here as
    // well.
    for (const auto& c : commands()) posted.push_back(c);
    return !posted.empty();
  }));
  EXPECT_EQ(posted, (std::vector<std::pair<WPARAM, LPARAM>>{{6, 1}}));
  EXPECT_TRUE(Echoed().empty());
}

}  // namespace
}  // namespace transporttest
