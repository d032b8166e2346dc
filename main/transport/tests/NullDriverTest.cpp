// The audio stream client on the real engine core with the "Null Audio Driver" chosen, as a
// machine without a sound server runs it: the driver's own thread calls the client, so the ring
// tables, the worker's refills, the start of the engine's clock, the mute states and the underrun
// are those of a real device.
#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/tests/StreamLockHolder.h"
#include "main/transport/tests/NullDriverCore.h"
#include "platform/media/midi/MidiDevices.h"
#include "platform/media/midi/tests/BridgeLockHolder.h"

namespace transporttest {
namespace {

using namespace zep::transport;

constexpr UINT kRate = 96000;  // the driver's buffers come twice as often as at 48 kHz

bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
  for (int i = 0; i < ms / 5; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

class NullDriverAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // 2048-frame buffers, as the disk settings below divide them.
    ASSERT_NO_FATAL_FAILURE(MakeNullDriverCore("2048", &core, &link));
    char templ[] = "/tmp/zep-null-audio-XXXXXX";
    dir = mkdtemp(templ);
    doc.SetMainWindow(&window);
    doc.SetSampleRate(kRate);
  }
  void TearDown() override {
    doc.SetEngine(nullptr);
    media::MidiDevices::Instance().SetLoopbackObserver(nullptr);
    if (link) link->Release();
    if (core) core->Release();
    if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
  }
  std::vector<std::pair<WPARAM, LPARAM>> AudioStatus() { return TakeAudioStatus(doc, window); }
  // The first loopback as the song's port 1 (what arrives there is counted in `heard`) and the
  // second as a keyboard played into the song's input.
  struct Loopbacks {
    WORD port = 0;
    int keyboardOut = 0, keyboardIn = 0;
  };
  void OpenLoopbacks(Loopbacks* l) {
    auto& devices = media::MidiDevices::Instance();
    const int out = devices.FirstLoopback();
    l->keyboardOut = out + 1;
    l->keyboardIn = devices.InputCount() - media::kLoopbackDevices + 1;
    ASSERT_EQ(core->SetMidiOutPortCount(l->keyboardOut + 1), S_OK);
    ASSERT_EQ(core->OpenMidiOut(out), S_OK);
    ASSERT_EQ(core->SetMidiInPortCount(l->keyboardIn + 1), S_OK);
    ASSERT_EQ(core->OpenMidiIn(l->keyboardIn), S_OK);
    devices.SetLoopbackObserver([this, out](const media::MidiInput& in) {
      if (in.device == out) ++heard;
    });
    l->port = AddOutputPort(doc, "Loopback MIDI 1", out);
  }
  // The audio set-up's page opened and confirmed, `rounds` times over; `away` runs while the page
  // is open.
  void LetTheClientGoAndCome(int rounds, const std::function<void()>& away = {}) {
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(round);
      ASSERT_EQ(doc.EnableAudioClient(FALSE), 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (away) away();
      ASSERT_EQ(doc.EnableAudioClient(TRUE), 1);
      ASSERT_NE(doc.Transport().audio, nullptr);
    }
  }
  void Submit(AudioStreamClient* client, int track, UINT mixerChannel, const std::string& path) {
    AudioSourceRequest r;
    r.trackNumber = track;
    r.mixerChannel = mixerChannel;
    r.key = doc.Tracks().FindIndex(track);
    r.sourceId = r.key;
    r.path = path;
    r.fileEnd = 3 * kSecond;
    ASSERT_TRUE(client->SubmitSource(r));
  }

  IEngineCore* core = nullptr;
  IEngineLink* link = nullptr;
  std::atomic<int> heard{0};
  std::string dir;
  LogWindow window;
  CBrevanoDoc doc;
};

TEST_F(NullDriverAudio, TheClientPlaysItsRingOnTheDriversThread) {
  ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {}, TRACK_AUDIO), Track(1, {}, TRACK_AUDIO)}));
  doc.RenumberTracks();
  doc.SetEngine(core);
  AudioStreamClient* client = doc.Transport().audio;
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->GetFramesPerBuffer(), 2048u);
  // A ring of three chunks: when a wake-up finds too little scheduled, the next one still has a
  // chunk ahead of the driver to render in, as the program's look-ahead keeps it in play. (With
  // two, the waiting chunk would have to be rendered within one buffer period.)
  AudioBufferSettings s{65536, 3, 0};
  ASSERT_EQ(doc.SetDiskBufferSettings(&s), 1);
  EXPECT_EQ(client->GetChunkFrames(), 65536u);
  EXPECT_EQ(client->GetBlocksPerRefill(), 32u);
  EXPECT_EQ(client->GetRingBlocks(), 96u);

  // Two tracks of constant level, the second muted; the capture hears what is mixed.
  const std::string quarter = dir + "/quarter.wav", half = dir + "/half.wav", mix = dir + "/mix.wav";
  WriteLevelWave(quarter, 3.0, kRate, 8192);
  WriteLevelWave(half, 3.0, kRate, 16384);
  client->ResetPosition();
  Submit(client, 1, 0, quarter);
  Submit(client, 2, 1, half);
  const INT states[3] = {0, 0, 1};
  ASSERT_TRUE(client->SetTrackStates(3, states));
  ASSERT_EQ(doc.StartMixCapture(mix.c_str()), S_OK);

  // Three chunks and a little more of song time: the prefill renders them, a fourth finds too little.
  const int64_t chunk = 65536 * kSecond / kRate;
  client->AdvanceSchedule(0, 3 * chunk + 1000, TRUE);
  ASSERT_TRUE(client->RefillChunk());
  ASSERT_TRUE(client->RefillChunk());
  ASSERT_TRUE(client->RefillChunk());
  EXPECT_FALSE(client->RefillChunk());
  EXPECT_EQ(client->GetBlocksRendered(), 96);
  window.Take();
  INT engineState = -1;
  ASSERT_EQ(core->GetTransportState(&engineState), S_OK);
  EXPECT_NE(engineState & 0x7FFFFFFF, ENGINE_STATE_RUNNING);

  // The first buffer after the start bits starts the engine's clock and plays.
  client->SetTransportBits(ACS_START_MODE1 | ACS_PLAYING);
  ASSERT_TRUE(WaitUntil([&] { return client->GetBlocksTaken() >= 1; }));
  ASSERT_EQ(core->GetTransportState(&engineState), S_OK);
  EXPECT_EQ(engineState & 0x7FFFFFFF, ENGINE_STATE_RUNNING);
  EXPECT_EQ(client->GetState() & (ACS_START_MODE1 | ACS_START_MODE2), 0u);

  // After 32 buffers the worker is woken; less than a chunk is scheduled, so the request waits.
  ASSERT_TRUE(WaitUntil([&] { return client->GetBlocksTaken() >= 34; }));
  EXPECT_EQ(client->GetPendingRefills(), 1);
  EXPECT_EQ(client->GetBlocksRendered(), 96);
  client->AdvanceSchedule(3 * chunk + 1000, 4 * chunk + 1000, TRUE);
  // The next wake-up, 32 buffers on, serves the waiting request; the new one waits again.
  ASSERT_TRUE(WaitUntil([&] { return client->GetBlocksRendered() == 128; }));
  EXPECT_GE(client->GetBlocksTaken(), 64);
  EXPECT_EQ(client->GetPendingRefills(), 1);

  // Nothing more is scheduled: the ring runs dry after 128 buffers, reported once.
  ASSERT_TRUE(WaitUntil([&] { return (client->GetState() & ACS_PLAYING) == 0; }));
  EXPECT_EQ(client->GetBlocksTaken(), 128);
  EXPECT_EQ(client->GetPlayedFrames(), 128 * 2048);
  EXPECT_EQ(client->GetStopReasons(), 2u);
  const auto posted = AudioStatus();
  EXPECT_EQ(std::count(posted.begin(), posted.end(), std::make_pair(WPARAM(0), LPARAM(AUDIO_UNDERRUN))), 1);
  EXPECT_NE(std::find(posted.begin(), posted.end(), std::make_pair(WPARAM(4), LPARAM(2))), posted.end());

  // Every played frame holds the first track alone: the muted one was not mixed.
  ASSERT_EQ(doc.StopMixCapture(), S_OK);
  std::ifstream f(mix, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  ASSERT_GE(bytes.size(), 44u);
  const size_t frames = (bytes.size() - 44) / 4;
  EXPECT_EQ(frames, 128u * 2048);
  size_t wrong = 0;
  for (size_t i = 0; i < frames; ++i) {
    int16_t side[2];
    std::memcpy(side, bytes.data() + 44 + i * 4, 4);
    if (std::abs(side[0] - 8192) > 1 || std::abs(side[1] - 8192) > 1) ++wrong;
  }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(NullDriverAudio, ARateTheDriverCannotRunLeavesNoClientAndIsReported) {
  doc.SetSampleRate(44000);
  doc.SetEngine(core);
  EXPECT_EQ(doc.Transport().audio, nullptr);
  // The song reaches its mixer all the same.
  EXPECT_NE(doc.GetMixerClient(), nullptr);
  const auto posted = AudioStatus();
  EXPECT_NE(std::find(posted.begin(), posted.end(), std::make_pair(WPARAM(1), LPARAM(AUDIO_DEVICE_FAILED))),
            posted.end());
  // The rate the driver runs makes the client.
  doc.SetEngine(nullptr);
  doc.SetSampleRate(kRate);
  doc.SetEngine(core);
  EXPECT_NE(doc.Transport().audio, nullptr);
}

// The other I/O kind the audio set-up offers: the wave output's null device, no input.
bool SelectNullWaveOutput(IEngineLink* link) {
  INT n = 0;
  return SUCCEEDED(link->EnumerateDevices(ENGINE_KIND_WAVE_OUT, &n)) && n > 0 &&
         SUCCEEDED(link->SelectDevice(ENGINE_KIND_WAVE_IN, -1, 0)) &&
         SUCCEEDED(link->SelectDevice(ENGINE_KIND_WAVE_OUT, n - 1, 2)) && SUCCEEDED(link->SetMode(ENGINE_MODE_WAVE, 1));
}

// Play and a stop before the device's first buffer of the run (a locate while playing is a stop
// and a start, so two quick locates can do it too): the start the client was to give the engine
// at that buffer is taken back with the stop, so the engine is left stopped and the next Play
// starts. (Given after the stop, it left the engine running with no run, and the engine refused
// every later start.)
TEST_F(NullDriverAudio, ARunStoppedBeforeTheDevicesFirstBufferLeavesTheEngineStoppedAndTheNextPlayStarts) {
  std::vector<Ev> notes;
  for (int t = 0; t < Bar(9); t += 120) notes.push_back(Note(t, 0, 60, 90, 60));
  ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {Block(0, Bar(9), notes)})}));
  doc.SetEngine(core);
  ASSERT_NE(doc.Transport().audio, nullptr);
  auto playing = [&] { return (doc.GetTransportFlags() & MPTRANSPORT_PLAY) != 0; };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    doc.SetTransportMode(MPTRANSPORT_PLAY);
    ASSERT_TRUE(WaitUntil(playing)) << "Play did not start the song";
    doc.StopAndWait();
    // Two device buffers, for a start still held to reach the engine.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * 2048 * 1000 / kRate + 10));
    INT engineState = -1;
    ASSERT_EQ(core->GetTransportState(&engineState), S_OK);
    EXPECT_NE(engineState & 0x7FFFFFFF, ENGINE_STATE_RUNNING) << "the engine runs with the song stopped";
  }
  doc.SetTransportMode(MPTRANSPORT_PLAY);
  EXPECT_TRUE(WaitUntil(playing)) << "Play after the quick stops did not start the song";
  doc.StopAndWait();
}

// The first buffer of a run starts the engine's clock while other threads hold the device's
// stream lock (a status query, the clock thread) and the MIDI bridge's lock (an operation of the
// transport or the scheduler): the buffer neither waits for them nor stops, the engine reads as
// running from the next buffer on, and a stop given right after (the locks let go, the start
// perhaps not yet taken by the bridge) leaves the engine stopped.
TEST_F(NullDriverAudio, ARunStartedWhileTheStreamAndBridgeLocksAreHeldGoesOnAndAStopRightAfterStopsIt) {
  ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {}, TRACK_AUDIO)}));
  doc.RenumberTracks();
  doc.SetEngine(core);
  AudioStreamClient* client = doc.Transport().audio;
  ASSERT_NE(client, nullptr);
  auto* main = static_cast<engine::CBrevanoCoreMain*>(core);
  ASSERT_EQ(main->ClockMode(), 1) << "the start time comes from the device's buffer";
  ASSERT_NE(main->DeviceManager(), nullptr);
  AudioBufferSettings s{65536, 3, 0};
  ASSERT_EQ(doc.SetDiskBufferSettings(&s), 1);
  auto engineRunning = [&] {
    INT state = -1;
    return SUCCEEDED(core->GetTransportState(&state)) && (state & 0x7FFFFFFF) == ENGINE_STATE_RUNNING;
  };
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    client->ResetPosition();
    client->AdvanceSchedule(0, 3 * 65536 * kSecond / kRate, TRUE);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(client->RefillChunk());
    ASSERT_FALSE(engineRunning());
    {
      const engine::StreamLockHolder stream(*main->DeviceManager());
      const media::BridgeLockHolder bridge(engine::Bridge());
      client->SetTransportBits(ACS_START_MODE1 | ACS_PLAYING);
      EXPECT_TRUE(WaitUntil([&] { return client->GetBlocksTaken() >= 3; }, 3000))
          << "the buffers stopped at " << client->GetBlocksTaken() << " while the locks were held";
      EXPECT_TRUE(engineRunning());
      EXPECT_EQ(client->GetState() & (ACS_START_MODE1 | ACS_START_MODE2), 0u);
    }
    client->CancelStart();
    ASSERT_EQ(core->TransportCommand(0, 0), S_OK);
    client->SetTransportBits(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * 2048 * 1000 / kRate + 10));
    EXPECT_FALSE(engineRunning()) << "the engine runs after the stop";
  }
}

// Setup > Audio > Device while a song plays, as the page does it: the song's client goes when the
// page opens, the I/O kind and the rate are switched, and a client is made again on OK. The
// transport thread and the driver's thread must never meet a client that is gone, and the song
// played again after each switch is heard through the new client at the new rate.
TEST_F(NullDriverAudio, TheDeviceSwitchedWhileTheSongPlaysLeavesTheNextRunPlayingThroughTheNewClient) {
  const std::string wave = dir + "/level.wav";
  WriteLevelWave(wave, 30.0, kRate, 8192);
  std::vector<Ev> notes;
  for (int t = 0; t < Bar(33); t += 120) notes.push_back(Note(t, 0, static_cast<BYTE>(48 + t / 120 % 24), 90, 60));
  ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {Block(0, Bar(33), notes)}),
                          Track(1, {Block(0, Bar(33), {AudioEvent(Wide(wave), 0, 30 * kSecond)})}, TRACK_AUDIO)}));
  doc.RenumberTracks();
  doc.SetEngine(core);
  ASSERT_NE(doc.Transport().audio, nullptr);
  constexpr UINT kRates[2] = {48000, kRate};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    doc.SetTransportMode(MPTRANSPORT_PLAY);
    ASSERT_TRUE(WaitUntil([&] {
      const AudioStreamClient* c = doc.Transport().audio;
      return c && c->GetBlocksTaken() >= 3;
    })) << "the run after the switch took no buffers from the client";
    // The page opens: the client goes. The run was stopped before it, as a run cannot go on
    // scheduling audio for a client that is gone.
    ASSERT_EQ(doc.EnableAudioClient(FALSE), 1);
    EXPECT_EQ(doc.Transport().audio, nullptr);
    EXPECT_EQ(doc.GetTransportFlags() & 3, 0u);
    // OK: the other kind at a rate of its own, and the song's client made again.
    ASSERT_TRUE(round % 2 ? SelectAudioDriver(link, kNullAsioName) : SelectNullWaveOutput(link));
    const UINT rate = kRates[round / 2 % 2];
    doc.SetSampleRate(rate);
    ASSERT_EQ(doc.EnableAudioClient(TRUE), 1);
    ASSERT_NE(doc.Transport().audio, nullptr);
    EXPECT_EQ(doc.Transport().audio->GetSampleRate(), rate);
    // The client follows the new kind's buffers: the driver's 2048 frames, the wave device's fewer.
    const UINT frames = doc.Transport().audio->GetFramesPerBuffer();
    if (round % 2) EXPECT_EQ(frames, 2048u);
    else EXPECT_LT(frames, 2048u);
  }
  doc.SetTransportMode(0);
}

// A keyboard played through the thru while the audio set-up lets the client go and makes it again:
// the input thread echoes every note to the soft synths through the song's client, and must
// never meet one being deleted. The keyboard is the second loopback, the echo leaves on the first.
TEST_F(NullDriverAudio, TheThruEchoesWhileTheClientGoesAndComesMeetOnlyALiveClient) {
  auto& devices = media::MidiDevices::Instance();
  Loopbacks loop;
  ASSERT_NO_FATAL_FAILURE(OpenLoopbacks(&loop));
  ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {Block(0, Bar(9), {})})}));
  doc.Tracks().GetAt(doc.Tracks().FindIndex(1))->m_data.port = loop.port;
  doc.MutableSettings().sync.words[1] = loop.keyboardIn;
  doc.SetEngine(core);
  doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
  CBrevanoDoc::MidiThruSettings thru;
  thru.mode = 1;
  thru.value = 16;
  ASSERT_EQ(doc.SetThruSettings(&thru), 1);

  std::atomic<bool> done{false};
  std::thread keyboard([&] {
    for (BYTE key = 0; !done; ++key) {
      const BYTE on[3] = {0x90, static_cast<BYTE>(48 + key % 24), 100}, off[3] = {0x80, on[1], 0};
      devices.Send(loop.keyboardOut, on, 3);
      devices.Send(loop.keyboardOut, off, 3);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  LetTheClientGoAndCome(100);
  done = true;
  keyboard.join();
  EXPECT_GT(heard.load(), 0) << "the keyboard was not echoed while the client went and came";
}

// A MIDI plug-in's own thread sends notes to a soft-synth port (a port with no MIDI device) while
// the audio set-up lets the client go and makes it again: the send feeds the soft synths through
// the song's client and must never meet one being deleted.
TEST_F(NullDriverAudio, ASendToTheSoftSynthsWhileTheClientGoesAndComesMeetsOnlyALiveClient) {
  constexpr WORD kSoftSynthPort = 5;
  ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {Block(0, Bar(9), {})})}));
  doc.SetEngine(core);
  DWORD device = 0;
  ASSERT_FALSE(doc.GetOutputDeviceOfPort(kSoftSynthPort, &device));
  std::atomic<bool> done{false};
  std::atomic<int> sent{0};
  std::thread plugin([&] {
    for (BYTE key = 0; !done; ++key) {
      SongEventData on{}, off{};
      on.kind = EVK_NOTE;
      on.bytes[0] = static_cast<BYTE>(48 + key % 24);
      on.bytes[1] = 100;
      off.kind = EVK_NOTEOFF;
      off.bytes[0] = on.bytes[0];
      if (doc.SendMidiEvent(kSoftSynthPort, &on, 0) == S_OK && doc.SendMidiEvent(kSoftSynthPort, &off, 0) == S_OK)
        ++sent;
      std::this_thread::yield();
    }
  });
  LetTheClientGoAndCome(100);
  done = true;
  plugin.join();
  EXPECT_GT(sent.load(), 0) << "nothing was sent while the client went and came";
}

// A remote start (MIDI Start from a keyboard) while the audio set-up lets the client go and makes
// it again: a run that starts while the page is open plays its MIDI with no client, one asked for
// while the client goes or comes is refused, so the transport thread never meets a client being
// deleted or one not yet opened, and the run the change ends cannot come back while it waits.
TEST_F(NullDriverAudio, ARemoteStartWhileTheClientGoesAndComesPlaysWithoutAudioOrIsRefused) {
  auto& devices = media::MidiDevices::Instance();
  Loopbacks loop;
  ASSERT_NO_FATAL_FAILURE(OpenLoopbacks(&loop));
  std::vector<Ev> notes;
  for (int t = 0; t < Bar(33); t += 60) notes.push_back(Note(t, 0, static_cast<BYTE>(48 + t / 60 % 24), 90, 30));
  ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {Block(0, Bar(33), notes)})}));
  doc.Tracks().GetAt(doc.Tracks().FindIndex(1))->m_data.port = loop.port;
  doc.MutableSettings().sync.words[0] = 0;
  doc.SetEngine(core);
  ASSERT_NE(doc.Transport().audio, nullptr);

  std::atomic<bool> done{false};
  std::thread keyboard([&] {
    const BYTE start = 0xFA;
    while (!done) {
      devices.Send(loop.keyboardOut, &start, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Each round's run, if a start came while the page was open, plays with no client.
  int startedAway = 0, silentAway = 0;
  LetTheClientGoAndCome(50, [&] {
    if (!WaitUntil([&] { return (doc.GetTransportFlags() & MPTRANSPORT_PLAY) != 0; }, 2000)) return;
    ++startedAway;
    EXPECT_EQ(doc.Transport().audio, nullptr);
    const int before = heard.load();
    if (!WaitUntil([&] { return heard.load() > before; })) ++silentAway;
  });
  done = true;
  keyboard.join();
  doc.SetTransportMode(0);
  EXPECT_GT(startedAway, 0) << "no remote start was taken while the client was away";
  EXPECT_EQ(silentAway, 0) << "a run started with no client did not play its notes";
}

}  // namespace
}  // namespace transporttest
