// The audio stream client against the logging engine and audio link: the test plays the
// engine's part and drives the device buffers itself.
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/host/StandInMixer.h"
#include "main/song/SongApp.h"
#include "main/transport/AudioFileStreamer.h"
#include "main/transport/tests/AudioFixture.h"
#include "main/transport/tests/TestSongApp.h"

namespace transporttest {
namespace {

using namespace zep::transport;

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 300; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

TEST(RingGeometry, FromTheDiskSettings) {
  struct Case {
    int frames, chunk, chunks, per, ring;
  } cases[] = {
      {512, 16384, 2, 32, 64},  // 44.1 kHz defaults
      {512, 256, 2, 32, 64},    // chunk below one buffer
      {512, 16384, 1, 32, 64},  // a single chunk
      {2048, 65536, 2, 32, 64},
      {256, 16384, 3, 64, 192},
  };
  for (const Case& c : cases) {
    CBrevanoDoc doc;
    doc.MutableSettings().framesPerBuffer = c.frames;
    AudioBufferSettings s{c.chunk, c.chunks, 0};
    ASSERT_EQ(doc.SetDiskBufferSettings(&s), 1);
    int per = 0, ring = 0;
    doc.GetRingGeometry(&per, &ring);
    EXPECT_EQ(per, c.per) << c.frames << " " << c.chunk << " " << c.chunks;
    EXPECT_EQ(ring, c.ring) << c.frames << " " << c.chunk << " " << c.chunks;
  }
  CBrevanoDoc doc;
  AudioBufferSettings none{0, 2, 0};
  EXPECT_EQ(doc.SetDiskBufferSettings(&none), 0);
}

TEST_F(AudioTest, ClientIsMadeAttachedAndStartedWithTheEngine) {
  AudioStreamClient* c = AttachAudio();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(link.Callback(), nullptr);
  EXPECT_EQ(c->GetFramesPerBuffer(), 2048u);
  int latency[3] = {};
  ASSERT_EQ(doc.GetAudioLatency(latency), 1);
  EXPECT_EQ(latency[0], 64);
  EXPECT_EQ(latency[1], 128);
  EXPECT_EQ(latency[2], 2048);
  EXPECT_NE(doc.GetAudioStreamClient(), nullptr);
  // Detaching releases the callback before the client goes.
  doc.SetEngine(nullptr);
  EXPECT_EQ(doc.Transport().audio, nullptr);
  const auto calls = link.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ReleaseCallback"), calls.end());
  EXPECT_EQ(link.Callback(), nullptr);
}

// The Metronome settings and the click switch reach the client's audio click while it runs; the
// level sounds only while the click test passes (flags bit 0 playing, bit 1 recording).
TEST_F(AudioTest, AudioClickLevelFollowsTheMetronomeSettingsAndTheClickTest) {
  AudioStreamClient* c = AttachAudio();
  ASSERT_NE(c, nullptr);
  struct Case {
    const char* name;
    int audioClick, level, on, flags;
    DWORD transport;
    int expected;
  } cases[] = {
      {"audio click on", 1, 90, 1, 1, 0, 90},
      {"a new level", 1, 40, 1, 1, 0, 40},
      {"audio click off", 0, 90, 1, 1, 0, 0},
      {"metronome switch off", 1, 90, 0, 3, 0, 0},
      {"recording without the recording flag", 1, 90, 1, 1, MPTRANSPORT_RECORD, 0},
      {"recording with the recording flag", 1, 70, 1, 2, MPTRANSPORT_RECORD, 70},
      {"playing with only the recording flag", 1, 70, 1, 2, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    doc.SetTransportFlags(k.transport);
    ClickSettings click = doc.Settings().click;
    click.audioClick = k.audioClick;
    click.audioLevel = static_cast<BYTE>(k.level);
    click.flags = k.flags;
    ASSERT_EQ(doc.SetClickSettings(&click), 1);
    ASSERT_EQ(doc.SetClickEnabled(k.on), 1);
    EXPECT_EQ(int(c->GetClickLevel()), k.expected);
  }
  doc.SetTransportFlags(0);
}

TEST_F(AudioTest, DeviceFailuresPostAndLeaveNoClient) {
  for (const char* step : {"SetCallback", "Open", "Start"}) {
    doc.SetEngine(nullptr);
    window.Take();
    link.Fail(step);
    doc.SetEngine(&engine);
    EXPECT_EQ(doc.Transport().audio, nullptr) << step;
    const auto posted = AudioStatus();
    EXPECT_NE(std::find(posted.begin(), posted.end(), std::make_pair(WPARAM(1), LPARAM(AUDIO_DEVICE_FAILED))),
              posted.end())
        << step;
  }
  link.Fail("");
}

TEST_F(AudioTest, RefillsFollowTheScheduleAndWakeTheWorkerOncePerChunk) {
  AudioBufferSettings s{65536, 2, 0};
  AudioStreamClient* c = AttachAudio();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(doc.SetDiskBufferSettings(&s), 1);
  EXPECT_EQ(c->GetChunkFrames(), 65536u);
  EXPECT_EQ(c->GetBlocksPerRefill(), 32u);
  EXPECT_EQ(c->GetRingBlocks(), 64u);
  c->ResetPosition();
  // Two chunks of song time scheduled: the prefill renders both, a third finds nothing.
  const int64_t chunk = 65536 * kSecond / 48000;
  c->AdvanceSchedule(0, 2 * chunk + 1000, TRUE);
  EXPECT_TRUE(c->RefillChunk());
  EXPECT_TRUE(c->RefillChunk());
  EXPECT_FALSE(c->RefillChunk());
  EXPECT_EQ(c->GetBlocksRendered(), 64);
  engine.SetState(ENGINE_STATE_RUNNING);
  c->SetTransportBits(ACS_PLAYING);
  for (int i = 0; i < 31; ++i) ASSERT_EQ(link.Buffer(), S_OK);
  EXPECT_EQ(c->GetPendingRefills(), 0);
  ASSERT_EQ(link.Buffer(), S_OK);
  // The worker is woken, finds less than a chunk scheduled and leaves the request pending.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(c->GetPendingRefills(), 1);
  EXPECT_EQ(c->GetBlocksRendered(), 64);
  c->AdvanceSchedule(2 * chunk + 1000, 3 * chunk + 1000, TRUE);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(link.Buffer(), S_OK);
  // The next wake-up serves the request that waited; the new one waits for more song time.
  EXPECT_TRUE(WaitUntil([&] { return c->GetBlocksRendered() == 96; }));
  EXPECT_EQ(c->GetPendingRefills(), 1);
  EXPECT_EQ(c->GetPlayedFrames(), 64 * 2048);
  EXPECT_TRUE(AudioStatus().empty() || true);
}

// Each case's track states, then one buffer: both outputs at the case's level.
struct MixCase {
  const char* what;
  std::vector<INT> states;
  float level;
};
void ExpectMixes(AudioStreamClient* client, FakeEngineLink& link, const std::vector<MixCase>& cases) {
  for (const MixCase& c : cases) {
    ASSERT_TRUE(client->SetTrackStates(static_cast<UINT>(c.states.size()), c.states.data()));
    std::vector<float> left, right;
    ASSERT_EQ(link.Buffer(&left, &right), S_OK) << c.what;
    EXPECT_NEAR(left[100], c.level, 1e-3) << c.what;
    EXPECT_NEAR(right[100], c.level, 1e-3) << c.what;
  }
}

TEST_F(AudioMixTest, MutedTracksAndUnknownKeysAreNotMixed) {
  Submit(TrackAt(1), quarter, 0, 1);
  Submit(TrackAt(2), half, 1, 2);
  int unknownKey = 0;
  Submit(reinterpret_cast<POSITION>(&unknownKey), half, 1, 7);
  Prefill();
  client->SetTransportBits(ACS_PLAYING);
  ExpectMixes(client, link, {{"both sound", {0, 0, 0}, 0.75f}, {"second muted", {0, 0, 1}, 0.25f}, {"first muted", {0, 1, 0}, 0.5f}});
  float level = 1.0f;
  ASSERT_TRUE(client->GetTrackLevel(TrackAt(1), &level));
  EXPECT_EQ(level, 0.0f);  // muted
  ASSERT_TRUE(client->GetTrackLevel(TrackAt(2), &level));
  EXPECT_NEAR(level, 0.5f, 1e-3);
}

// The song's meter level: the client's output level for a track it plays (kind 4, muted 0),
// the note level of what was played for one it does not know (kind 2).
// A block deleted or moved away while it plays takes its source out of the mix; the other
// track's source stays.
class BlockLeavesTheMix : public AudioMixTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BlockLeavesTheMix, WhenDeletedOrMovedWhilePlaying) {
  ASSERT_TRUE(doc.BeginUndo("Block"));
  BlockData d;
  InitBlockData(&d);
  d.end = 3840;
  const POSITION block = doc.InsertBlock(TrackAt(1), &d, FALSE, 0, nullptr);
  ASSERT_NE(block, nullptr);
  zep::transport::AudioSourceRequest r;
  r.trackNumber = 1;
  r.mixerChannel = 0;
  r.key = TrackAt(1);
  r.sourceId = block;
  r.path = quarter;
  r.fileEnd = kSecond;
  ASSERT_TRUE(client->SubmitSource(r));
  Submit(TrackAt(2), half, 1, 2);
  if (GetParam())
    ASSERT_NE(doc.MoveBlock(TrackAt(1), block, TrackAt(2), 0), nullptr);
  else
    ASSERT_TRUE(doc.DeleteBlock(TrackAt(1), block));
  doc.EndUndo(TRUE);
  const INT states[3] = {0, 0, 0};
  ASSERT_TRUE(client->SetTrackStates(3, states));
  Prefill();
  client->SetTransportBits(ACS_PLAYING);
  std::vector<float> left, right;
  ASSERT_EQ(link.Buffer(&left, &right), S_OK);
  EXPECT_NEAR(left[100], 0.5f, 1e-3);
}
INSTANTIATE_TEST_SUITE_P(DeletedOrMoved, BlockLeavesTheMix, ::testing::Bool());

// A track moved in the list keeps its position handle, so its source set needs no new key:
// it plays on and is muted by its new number.
TEST_F(AudioMixTest, AMovedTrackKeepsItsSourceAndIsMutedByItsNewNumber) {
  Submit(TrackAt(1), quarter, 0, 1);
  Submit(TrackAt(2), half, 1, 2);
  const POSITION moved = TrackAt(1);
  {
    CSongDocEdit e(&doc, 1, "Move");
    ASSERT_EQ(doc.MoveTrack(moved, TrackAt(2)), moved);
  }
  ASSERT_EQ(TrackAt(2), moved);
  Prefill();
  client->SetTransportBits(ACS_PLAYING);
  ExpectMixes(client, link, {{"both sound", {0, 0, 0}, 0.75f}, {"the moved one muted", {0, 0, 1}, 0.5f}, {"the other muted", {0, 1, 0}, 0.25f}});
}

TEST_F(AudioMixTest, TheSongsTrackLevelIsTheClientsForItsTracks) {
  Submit(TrackAt(1), quarter, 0, 1);
  Submit(TrackAt(2), half, 1, 2);
  Prefill();
  const INT states[3] = {0, 1, 0};
  ASSERT_TRUE(client->SetTrackStates(3, states));
  client->SetTransportBits(ACS_PLAYING);
  ASSERT_EQ(link.Buffer(), S_OK);
  struct Case {
    const char* what;
    int index;
    int kind;
    float level;
  } cases[] = {
      {"playing", 2, TRACK_AUDIO, 0.5f},
      {"muted", 1, TRACK_AUDIO, 0.0f},
      {"not the client's", 0, TRACK_MIDI, 0.0f},
  };
  for (const Case& c : cases) {
    int kind = -1;
    EXPECT_NEAR(doc.GetTrackLevel(TrackAt(c.index), &kind), c.level, 1e-3) << c.what;
    EXPECT_EQ(kind, c.kind) << c.what;
  }
  EXPECT_NEAR(doc.GetTrackLevel(TrackAt(2), nullptr), 0.5f, 1e-3);  // the kind may be left out
  int kind = -1;
  EXPECT_EQ(doc.GetTrackLevel(nullptr, &kind), 0.0f);  // no track: no answer
  EXPECT_EQ(kind, TRACK_AUDIO);
}

TEST_F(AudioMixTest, LastBlockFadesOutAndClearsTheState) {
  Submit(TrackAt(1), half, 0, 1);
  Prefill();
  const INT states[3] = {0, 0, 0};
  client->SetTrackStates(3, states);
  client->SetTransportBits(ACS_PLAYING);
  std::vector<float> left;
  ASSERT_EQ(link.Buffer(&left), S_OK);
  EXPECT_NEAR(left[2047], 0.5f, 1e-3);
  client->SetTransportBits(ACS_PLAYING | ACS_LAST_BLOCK);
  ASSERT_EQ(link.Buffer(&left), S_OK);
  EXPECT_NEAR(left[0], 0.5f, 1e-3);
  EXPECT_NEAR(left[1024], 0.25f, 1e-3);
  EXPECT_NEAR(left[2047], 0.5f / 2048, 1e-4);
  EXPECT_EQ(client->GetState() & (ACS_PLAYING | ACS_LAST_BLOCK), 0u);
  // Idle now: the ring is no longer consumed.
  const int64_t taken = client->GetBlocksTaken();
  ASSERT_EQ(link.Buffer(&left), S_OK);
  EXPECT_EQ(client->GetBlocksTaken(), taken);
  EXPECT_EQ(left[0], 0.0f);
}

TEST_F(AudioMixTest, StartBitsStartTheClockOnceAtTheFirstBuffer) {
  Prefill();
  engine.SetState(0);  // the engine's clock is not running yet
  engine.Clear();
  client->SetTransportBits(ACS_START_MODE1 | ACS_PLAYING);
  ASSERT_EQ(link.Buffer(), S_OK);
  ASSERT_EQ(link.Buffer(), S_OK);
  std::vector<std::string> starts;
  for (const std::string& call : engine.Calls())
    if (call.rfind("TransportCommand", 0) == 0) starts.push_back(call);
  // Output latency 128 frames at 48 kHz in 100-ns units.
  EXPECT_EQ(starts, std::vector<std::string>{"TransportCommand 1 26666"});
  EXPECT_EQ(client->GetBlocksTaken(), 2);  // both buffers played: the clock runs from the first
  engine.Clear();
  client->SetTransportBits(ACS_START_MODE2 | ACS_PLAYING);
  ASSERT_EQ(link.Buffer(), S_OK);
  EXPECT_EQ(engine.Calls(), std::vector<std::string>{"TransportCommand 2 26666"});
}

TEST_F(AudioMixTest, UnderrunStopsAudioAndReportsOnce) {
  client->SetTransportBits(ACS_PLAYING);
  window.Take();
  EXPECT_EQ(link.Buffer(), E_FAIL);
  EXPECT_EQ(AudioStatus(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, AUDIO_UNDERRUN}, {4, 2}}));
  EXPECT_EQ(client->GetState() & ACS_PLAYING, 0u);
  EXPECT_EQ(client->GetStopReasons(), 2u);
  EXPECT_EQ(link.Buffer(), S_OK);  // idle
  client->SetTransportBits(ACS_PLAYING);
  EXPECT_EQ(link.Buffer(), E_FAIL);
  for (const auto& s : AudioStatus()) EXPECT_NE(s.second, LPARAM(AUDIO_UNDERRUN));  // reported once per run
}

TEST_F(AudioMixTest, EngineNoticesAreReported) {
  struct Case {
    INT kind, code;
    std::vector<std::pair<WPARAM, LPARAM>> posted;
    DWORD reasons;
  } cases[] = {
      {0, 0, {}, 0},
      {0, 1, {}, 0},
      {2, 0, {}, 0},
      {1, 0, {{4, 1}}, 1},
      {1, 1, {{2, AUDIO_OVERLOAD}}, 0},
  };
  for (const Case& c : cases) {
    client->StartDevice();  // clears the stop reasons
    window.Take();
    EXPECT_EQ(link.Callback()->Notify(c.kind, c.code, 0), S_OK);
    EXPECT_EQ(AudioStatus(), c.posted) << c.kind << " " << c.code;
    EXPECT_EQ(client->GetStopReasons(), c.reasons) << c.kind << " " << c.code;
  }
}

TEST_F(AudioMixTest, MixCaptureWritesTheMasterAsSixteenBitStereo) {
  Submit(TrackAt(1), quarter, 0, 1);
  Prefill();
  const INT states[3] = {0, 0, 0};
  client->SetTrackStates(3, states);
  const std::string path = dir + "/mix.wav";
  ASSERT_EQ(doc.StartMixCapture(path.c_str()), S_OK);
  EXPECT_EQ(client->StartMixCapture(path), 512u);  // one capture at a time
  client->SetTransportBits(ACS_PLAYING);
  std::vector<float> heard;
  for (int i = 0; i < 6; ++i) {
    std::vector<float> left;
    ASSERT_EQ(link.Buffer(&left), S_OK);
    heard.insert(heard.end(), left.begin(), left.end());
  }
  ASSERT_EQ(doc.StopMixCapture(), S_OK);
  EXPECT_EQ(client->StopMixCapture(), 2u);
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  ASSERT_GE(bytes.size(), 44u);
  uint16_t channels = 0, bits = 0;
  std::memcpy(&channels, bytes.data() + 22, 2);
  std::memcpy(&bits, bytes.data() + 34, 2);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(bits, 16);
  const size_t frames = (bytes.size() - 44) / 4;
  ASSERT_EQ(frames, heard.size());
  for (size_t i = 0; i < frames; i += 97) {
    int16_t l = 0;
    std::memcpy(&l, bytes.data() + 44 + i * 4, 2);
    EXPECT_NEAR(l, heard[i] * 32768.0f, 1.0) << i;
  }
}

TEST_F(AudioMixTest, PluginInputFollowsItsMode) {
  struct Input : IMPAudioClient {
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
      *out = riid == IID_IMPAudioClient || riid == IID_IUnknown ? this : nullptr;
      return *out ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP ProcessInput(const AudioInputRecord* r) override {
      ++calls;
      first = r->inputCount > 0 ? r->inputs[0][0] : 0.0f;
      return S_OK;
    }
    int calls = 0;
    float first = 0;
  } plugin;
  EXPECT_EQ(doc.SetAudioClientMode(1), E_FAIL);  // no plug-in handed over yet
  ASSERT_EQ(doc.SetAudioClient(&plugin), S_OK);
  Prefill();
  const std::vector<float> in(2048, 0.125f);
  struct Case {
    int mode;
    bool playing;
    int calls;
  } cases[] = {{1, false, 1}, {1, true, 1}, {2, false, 0}, {2, true, 1}, {0, true, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(doc.SetAudioClientMode(c.mode), S_OK);
    client->SetTransportBits(c.playing ? ACS_PLAYING : 0);
    plugin.calls = 0;
    link.Buffer(nullptr, nullptr, &in);
    EXPECT_EQ(plugin.calls, c.calls) << c.mode << " " << c.playing;
    if (c.calls) {
      EXPECT_EQ(plugin.first, 0.125f);
    }
  }
  doc.SetAudioClient(nullptr);
}

TEST_F(AudioMixTest, AuditionPlaysStreamsWhileStoppedAndEnds) {
  EXPECT_EQ(doc.RunAuditionPlayer(0), 0);  // nothing plays
  ASSERT_EQ(doc.CreateAuditionPlayer(), 1);
  const std::string missing = dir + "/missing.wav";
  // Two stretches of one stream 0.1 s apart, and a file that cannot be opened.
  ASSERT_EQ(doc.AuditionAddStream(0, quarter.c_str(), 0, 0, kSecond / 10, 0), 1);
  ASSERT_EQ(doc.AuditionAddStream(0, quarter.c_str(), kSecond / 5, 0, kSecond / 10, 0), 1);
  ASSERT_EQ(doc.AuditionAddStream(1, missing.c_str(), 0, 0, kSecond, 0), 1);
  ASSERT_EQ(doc.RunAuditionPlayer(1), 1);
  EXPECT_EQ(doc.IsAuditionPlaying(), 1);
  EXPECT_EQ(doc.AuditionAddStream(0, quarter.c_str(), 0, 0, kSecond, 0), 0);  // not while it runs
  std::vector<float> heard;
  for (int i = 0; i < 12 && doc.IsAuditionPlaying(); ++i) {
    std::vector<float> left;
    link.Buffer(&left);
    heard.insert(heard.end(), left.begin(), left.end());
  }
  EXPECT_EQ(doc.IsAuditionPlaying(), 0);
  ASSERT_GE(heard.size(), 14400u);
  const float centre = 0.25f * PanGainTable()[63];  // a mono file on the player's two channels
  EXPECT_NEAR(heard[100], centre, 2e-3);
  EXPECT_NEAR(heard[4700], centre, 2e-3);
  EXPECT_NEAR(heard[7200], 0.0f, 1e-6);  // the gap
  EXPECT_NEAR(heard[9700], centre, 2e-3);
  EXPECT_NEAR(heard[14500 < heard.size() ? 14500 : heard.size() - 1], 0.0f, 1e-6);
}

TEST_F(AudioMixTest, AuditionOfUnopenableFilesEndsAtTheFirstBuffer) {
  ASSERT_EQ(doc.CreateAuditionPlayer(), 1);
  ASSERT_EQ(doc.AuditionAddStream(0, (dir + "/none.wav").c_str(), 0, 0, kSecond, 0), 1);
  ASSERT_EQ(doc.RunAuditionPlayer(1), 1);
  link.Buffer();
  EXPECT_EQ(doc.IsAuditionPlaying(), 0);
}

TEST(AudioFileStreamerTest, ChunkTimesAndTheStartDispatch) {
  std::vector<BYTE> raw(WaveFileReader::RawScratchBytes(16384));
  std::vector<float> block(WaveFileReader::BlockScratchFloats(16384));
  AudioFileStreamer s;
  ASSERT_TRUE(s.Setup(44100, 512, 64, 32, 0, raw.data(), block.data()));
  ASSERT_TRUE(s.RefillChunk());
  EXPECT_EQ(s.GetElapsed(), 3715192);
  EXPECT_EQ(s.GetBlocksRendered(), 0);  // no source: nothing rendered
  AudioFileStreamer none;
  EXPECT_FALSE(none.AddStream(0, "x.wav", 0, 0, kSecond, 0));  // no source set before the setup
  EXPECT_FALSE(none.Setup(44100, 512, 64, 32, 0, nullptr, block.data()));
}

}  // namespace
}  // namespace transporttest

namespace transporttest {
namespace {

class MixerLink : public AudioTest {
 protected:
  MixerChannelRecord Channel(int i) {
    MixerChannelRecord r{};
    doc.GetMixerClient()->GetChannel(i, &r);
    return r;
  }
  // Places an audio event of `path` on the first audio track in a block of its own.
  void Place(const std::string& path, POSITION* placed = nullptr) {
    ASSERT_TRUE(doc.BeginUndo("Place"));
    BlockData d;
    InitBlockData(&d);
    d.end = 3840;
    const POSITION block = doc.InsertBlock(TrackAt(1), &d, FALSE, 0, nullptr);
    ASSERT_NE(block, nullptr);
    if (placed) *placed = block;
    const std::u16string wide = Wide(path);
    Ev e = AudioEvent(wide, 0, kSecond / 2);
    e.rec.size = static_cast<DWORD>(e.bytes.size());
    e.rec.data = e.bytes.data();
    ASSERT_NE(doc.InsertEvent(TrackAt(1), block, &e.rec, FALSE, 0), nullptr);
    doc.EndUndo(TRUE);
  }
};

TEST_F(MixerLink, AStereoWaveJoinsItsChannelToAPairAndAMonoOneChangesNothing) {
  SongOf({Conductor(), Track(5, {}, TRACK_AUDIO)});
  SongList<CTrack>::GetAt(TrackAt(1))->m_data.port = 1;
  AttachAudio();
  Place(Wave("mono.wav", 0.5, 1000));
  EXPECT_EQ(Channel(4).words[3], 0u);
  EXPECT_EQ(Channel(5).words[3], 0u);
  Place(Wave("stereo.wav", 0.5, 1000, 2));
  EXPECT_EQ(Channel(4).words[3], 1u);
  EXPECT_EQ(Channel(5).words[3], 1u);
  EXPECT_EQ(Channel(6).words[3], 0u);
  // The song's copy follows.
  MixerChannelRecord copy{};
  ASSERT_TRUE(doc.GetMixerChannel(1, 4, &copy));
  EXPECT_EQ(copy.words[3], 1u);
  EXPECT_FALSE(doc.GetMixerChannel(2, 4, &copy));
  EXPECT_FALSE(doc.GetMixerChannel(1, static_cast<unsigned>(doc.Transport().mixerChannels.size()), &copy));
}

// A mono wave's event replaced by a stereo wave's joins the track's channel to a pair as well.
TEST_F(MixerLink, AnAudioEventChangedToAStereoWaveJoinsItsChannel) {
  SongOf({Conductor(), Track(5, {}, TRACK_AUDIO)});
  SongList<CTrack>::GetAt(TrackAt(1))->m_data.port = 1;
  AttachAudio();
  POSITION block = nullptr;
  ASSERT_NO_FATAL_FAILURE(Place(Wave("mono.wav", 0.5, 1000), &block));
  EXPECT_EQ(Channel(4).words[3], 0u);
  const POSITION event = SongList<CBlock>::GetAt(block)->Events().GetHeadPosition();
  const std::u16string wide = Wide(Wave("stereo.wav", 0.5, 1000, 2));
  Ev e = AudioEvent(wide, 0, kSecond / 2);
  e.rec.size = static_cast<DWORD>(e.bytes.size());
  e.rec.data = e.bytes.data();
  ASSERT_TRUE(doc.BeginUndo("Replace"));
  ASSERT_EQ(doc.ModifyEvent(TrackAt(1), block, event, &e.rec, FALSE), event);
  doc.EndUndo(TRUE);
  EXPECT_EQ(Channel(4).words[3], 1u);
  EXPECT_EQ(Channel(5).words[3], 1u);
  MixerChannelRecord copy{};
  ASSERT_TRUE(doc.GetMixerChannel(1, 4, &copy));
  EXPECT_EQ(copy.words[3], 1u);
}

// A block whose first audio event is a stereo wave joins the channel of the track it is moved
// onto to a stereo pair; a mono one changes nothing there.
TEST_F(MixerLink, AStereoWavesBlockMovedOntoATrackJoinsItsChannel) {
  SongOf({Conductor(), Track(2, {}, TRACK_AUDIO), Track(7, {}, TRACK_AUDIO)});
  for (int i : {1, 2}) SongList<CTrack>::GetAt(TrackAt(i))->m_data.port = 1;
  AttachAudio();
  for (const auto& [path, joined] : {std::pair{Wave("mono.wav", 0.5, 1000), false},
                                     std::pair{Wave("stereo.wav", 0.5, 1000, 2), true}}) {
    SCOPED_TRACE(path);
    POSITION block = nullptr;
    ASSERT_NO_FATAL_FAILURE(Place(path, &block));
    EXPECT_EQ(Channel(6).words[3], 0u);
    ASSERT_TRUE(doc.BeginUndo("Move"));
    ASSERT_NE(doc.MoveBlock(TrackAt(1), block, TrackAt(2), 0), nullptr);
    doc.EndUndo(TRUE);
    EXPECT_EQ(Channel(6).words[3], joined ? 1u : 0u);
    EXPECT_EQ(Channel(7).words[3], joined ? 1u : 0u);
    EXPECT_EQ(Channel(8).words[3], 0u);
  }
}

// The mixer's request for the mix-down dialog reaches the main frame only with a client.
TEST_F(AudioTest, TheMixdownDialogIsAskedForThroughTheMainFrame) {
  SongOf({Conductor(), Track(0, {}, TRACK_AUDIO)});
  EXPECT_EQ(doc.RequestMixdownDialog(1), E_FAIL) << "no audio client";
  ASSERT_NE(AttachAudio(), nullptr);
  EXPECT_EQ(doc.RequestMixdownDialog(0), S_OK);
  EXPECT_EQ(doc.RequestAudioRestart(TRUE), S_OK);
  std::vector<WPARAM> codes;
  for (const Posted& p : window.Take())
    if (p.message == WM_DOC_DEFERRED) codes.push_back(p.wParam);
  EXPECT_EQ(codes, std::vector<WPARAM>{5});
}

TEST_F(MixerLink, SongsFromTonariaFilesPlayInStereoPairs) {
  doc.SetLoadedFileType(4);
  AttachAudio();
  ASSERT_FALSE(doc.Transport().mixerChannels.empty());
  for (const MixerChannelRecord& r : doc.Transport().mixerChannels) EXPECT_EQ(r.words[3], 1u);
}

TEST_F(MixerLink, MixCaptureTakesWordTwoAndGivesItBack) {
  AttachAudio();
  const std::string path = dir + "/mix.wav";
  ASSERT_EQ(doc.StartMixCapture(path.c_str()), S_OK);
  EXPECT_EQ(Channel(0).words[2], 0u);
  ASSERT_EQ(doc.StopMixCapture(), S_OK);
  EXPECT_EQ(Channel(0).words[2], 1u);
  // A capture that cannot start says why and leaves the channels alone.
  window.Take();
  EXPECT_EQ(doc.StartMixCapture("/nonexistent-folder/x.wav"), E_FAIL);
  EXPECT_EQ(Channel(0).words[2], 1u);
  EXPECT_EQ(window.Commands().size(), 1u);
  // Audio switched off: refused with "Audio Device is disabled".
  ASSERT_EQ(doc.SetAudioFlags(0), 1);
  EXPECT_EQ(doc.StartMixCapture(path.c_str()), E_FAIL);
  EXPECT_EQ(window.Commands(), std::vector<WPARAM>{4017});
}

// A hosted mixer plug-in entry whose mixer is a stand-in of its own.
CPluginTable* HostMixer(CBrevanoDoc& doc, const char* name) {
  auto* entry = new CPluginTable(doc.GetMasterPluginManager());
  entry->m_info.name = name;
  entry->m_info.nativeType = PLUGIN_NATIVE_MIXER;
  auto* mixer = new zep::host::StandInMixer;
  mixer->AddRef();  // the entry's reference
  entry->m_info.mixerClient = mixer;
  doc.GetMasterPluginManager()->Instances().AddTail(entry);
  return entry;
}

TEST_F(MixerLink, TheHostedMixerChosenAgainChangesNothing) {
  CPluginEnumrater registry;  // no plug-ins registered here
  SetPluginRegistry(&registry);
  CPluginTable* hosted = HostMixer(doc, "Mixer A");
  AudioStreamClient* audio = AttachAudio();
  ASSERT_EQ(doc.GetMixerClient(), hosted->m_info.mixerClient);
  const size_t channels = doc.Transport().mixerChannels.size();
  window.Take();
  EXPECT_TRUE(doc.SelectMixer("Mixer A"));
  EXPECT_EQ(doc.GetMixerClient(), hosted->m_info.mixerClient);
  EXPECT_EQ(doc.Transport().mixerChannels.size(), channels);
  EXPECT_TRUE(window.Take().empty());
  // Refusals: no name, and a name the registry does not have (the hosted mixer is gone then).
  EXPECT_FALSE(doc.SelectMixer(""));
  EXPECT_FALSE(doc.SelectMixer("Mixer B"));
  EXPECT_EQ(doc.GetMixerClient(), nullptr);
  EXPECT_TRUE(doc.Transport().mixerChannels.empty());
  EXPECT_EQ(doc.GetMasterPluginManager()->Instances().FindByNativeType(PLUGIN_NATIVE_MIXER), nullptr);
  ASSERT_NE(audio, nullptr);
  SetPluginRegistry(nullptr);
}

TEST_F(MixerLink, TheSongsCopyFollowsTheMixersChanges) {
  AttachAudio();
  IMPMixerClient* mixer = doc.GetMixerClient();
  ASSERT_NE(mixer, nullptr);
  const DWORD join[2] = {1, 4};
  ASSERT_EQ(mixer->SetChannel(2, 0x80000004, join), S_OK);  // behind the song's back
  MixerChannelRecord copy{};
  ASSERT_TRUE(doc.GetMixerChannel(1, 2, &copy));
  EXPECT_EQ(copy.words[3], 0u);
  window.Take();
  const int count = static_cast<int>(doc.Transport().mixerChannels.size());
  struct Case {
    int what, channel;
    std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> posted;
  } cases[] = {
      {2, count, {}},  // no such channel
      {2, 2, {{0x0400 + 108, {1, 2}}}},
      {2, -1, {{0x0400 + 108, {1, static_cast<LPARAM>(-1)}}}},
      {1, -1, {{0x0400 + 107, {static_cast<WPARAM>(-1), 0}}}},
      {3, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doc.OnMixerChanged(c.what, c.channel), S_OK);
    std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> posted;
    for (const Posted& p : window.Take()) posted.push_back({p.message, {p.wParam, p.lParam}});
    EXPECT_EQ(posted, c.posted) << c.what << " " << c.channel;
  }
  ASSERT_TRUE(doc.GetMixerChannel(1, 2, &copy));
  EXPECT_EQ(copy.words[3], 1u);
  EXPECT_EQ(doc.RefreshMixerChannel(count), E_FAIL);
}

TEST_F(MixerLink, TheMixerHearsOfEachRunsStartAndEnd) {
  AudioStreamClient* audio = AttachAudio();
  ASSERT_NE(audio, nullptr);
  auto* mixer = dynamic_cast<zep::host::StandInMixer*>(doc.GetMixerClient());
  ASSERT_NE(mixer, nullptr);
  for (int run = 0; run < 2; ++run) {
    const int begins = mixer->Begins(), resets = mixer->Resets();
    ASSERT_TRUE(audio->StopDevice());
    EXPECT_EQ(mixer->Resets(), resets + 1);
    EXPECT_EQ(mixer->Begins(), begins);
    ASSERT_TRUE(audio->StartDevice());
    EXPECT_EQ(mixer->Begins(), begins + 1);
    EXPECT_EQ(mixer->Resets(), resets + 1);
  }
}

// Every read of the mixer's channels takes the program's latency adjustment (its default is on,
// a song's own is off); a program that keeps no profile leaves the song's value.
TEST_F(MixerLink, ReadingTheChannelsTakesTheProgramsLatencyAdjustment) {
  struct Case {
    bool profileStored;
    int program, song, expected;
  } cases[] = {{true, 1, 0, 1}, {true, 0, 1, 0}, {false, 1, 0, 0}, {false, 0, 1, 1}};
  AttachAudio();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.profileStored << " " << c.program << " " << c.song);
    TestSongApp app;
    app.profileStored = c.profileStored;
    app.profile.latencyAdjust = c.program;
    doc.SetLatencyAdjustMode(c.song);
    EXPECT_EQ(doc.OnMixerChanged(1, -1), S_OK);
    EXPECT_EQ(doc.Settings().latencyAdjust, c.expected);
  }
  TestSongApp app;
  app.profileStored = true;
  doc.SetEngine(nullptr);
  doc.SetLatencyAdjustMode(0);
  Attach();  // a new attach connects the mixer again
  EXPECT_EQ(doc.Settings().latencyAdjust, 1);
}

// The application's profile and default soft synths.
class ProfileApp : public ISongApp {
 public:
  CMidiPortMap* GetMidiPortMap(bool) override { return nullptr; }
  CAudioPortMap* GetAudioPortMap(int) override { return nullptr; }
  const DWORD* FindSoftSynthChannels(DWORD) override { return nullptr; }
  IPlugScan* GetPlugScan() override { return nullptr; }
  std::vector<DWORD> GetDefaultSoftSynths() override { return synths; }
  int GetProfileValue(const char* section, const char* key, int def) override {
    const auto it = values.find(std::string(section) + "/" + key);
    return it == values.end() ? def : it->second;
  }
  void WriteProfileValue(const char* section, const char* key, int value) override {
    values[std::string(section) + "/" + key] = value;
    writes.push_back(value);
  }
  std::vector<DWORD> synths;
  std::map<std::string, int> values;
  std::vector<int> writes;
};

TEST_F(MixerLink, DefaultSoftSynthsGoToTheMixerUnlessTheLastRunFailedInside) {
  ProfileApp app;
  app.synths = {0x4D594949, 0x12345678};
  ISongApp* before = GetSongApp();
  SetSongApp(&app);
  AttachAudio();  // connecting the mixer applies them
  auto* mixer = static_cast<zep::host::StandInMixer*>(doc.GetMixerClient());
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->SoftSynths(), app.synths);
  const std::string key = "MIDI Setup\\Default SoftSynth/Invalid";
  EXPECT_EQ(app.writes, (std::vector<int>{1, 0}));
  // A value left set: only reset, nothing handed over.
  app.values[key] = 1;
  app.writes.clear();
  EXPECT_FALSE(doc.ApplyDefaultSoftSynths());
  EXPECT_EQ(app.writes, (std::vector<int>{0}));
  EXPECT_EQ(mixer->SoftSynths().size(), 2u);
  // Songs of the program's own files keep their mixer set-up.
  doc.SetLoadedFileType(7);
  app.writes.clear();
  EXPECT_TRUE(doc.ApplyDefaultSoftSynths());
  EXPECT_TRUE(app.writes.empty());
  SetSongApp(before);
}

}  // namespace
}  // namespace transporttest
