// Audio end to end: a private JACK server on its dummy backend; the real engine core streams
// through its JACK driver; a JACK client of the test captures the driver's outputs, the tree's MIDI
// recorder hears the MIDI track, and JACK's metronome feeds the driver's inputs while recording.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/CoreMain.h"
#include "engine/tests/TestHost.h"
#include "main/files/tests/SongBuilder.h"
#include "main/song/PortMap.h"
#include "main/song/TaskMemory.h"
#include "main/transport/AudioRecorder.h"
#include "main/transport/AudioStreamClient.h"
#include "main/transport/DocTransport.h"
#include "main/transport/FrameLink.h"
#include "main/transport/tests/AudioFixture.h"
#include "main/transport/tests/e2e/DropBuffers.h"
#include "main/transport/tests/e2e/JackPeers.h"
#include "platform/com/Com.h"
#include "platform/media/asio/Asio.h"
#include "platform/media/asio/tests/JackServer.h"
#include "platform/media/asio/tests/XrunWindow.h"
#include "testing/MidiRecorder.h"
#include "testing/ToolCheck.h"

namespace {

using namespace songtest;
using namespace transporte2e;
using namespace std::chrono_literals;
using zep::transport::AudioStreamClient;
using transporttest::kBar;
using transporttest::kSecond;

constexpr int kRate = 48000;
constexpr int kPeriod = 256;
// A run in which the server missed a cycle or began one later than the MIDI note's place beside
// the bursts can bear is run again, up to four runs.
constexpr int64_t kLateCycleNs = 5'000'000;
constexpr int kTries = 4;

// The driver's outputs as the test's own JACK client hears them, each cycle at its frame on the
// server's count from the first captured frame: a cycle this client missed (a loaded machine)
// is a gap, counted, and does not move what follows. Its MIDI output sends one marker message at a known frame, so that the
// recorder's frames are put on the capture's count (the recorder stamps the server's frames, so
// the two agree unless one of them is wrong) and a recorder that hears nothing shows before a run.
class Capture {
 public:
  bool Open() {
    jack_status_t status;
    client_ = jack_client_open("zepcap", JackNoStartServer, &status);
    if (!client_) return false;
    for (int c = 0; c < 2; ++c) {
      ports_[c] = jack_port_register(client_, c ? "in_2" : "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
      data_[c].assign(30 * kRate, 0.0f);
    }
    marker_ = jack_port_register(client_, "marker", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!marker_) return false;
    jack_set_process_callback(client_, Process, this);
    return jack_activate(client_) == 0;
  }
  bool ConnectMarker(const char* port) { return jack_connect(client_, "zepcap:marker", port) == 0; }
  bool ConnectTo(const char* client) {
    const std::string a = std::string(client) + ":out_1", b = std::string(client) + ":out_2";
    return jack_connect(client_, a.c_str(), "zepcap:in_1") == 0 && jack_connect(client_, b.c_str(), "zepcap:in_2") == 0;
  }
  void Close() {
    if (!client_) return;
    jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
  }
  void Restart() {
    written_ = 0;
    missed_ = 0;
    first_ = -1;
  }
  int Missed() const { return missed_.load(); }
  std::vector<float> Channel(int c) const { return {data_[c].begin(), data_[c].begin() + written_.load()}; }
  int64_t FirstFrame() const { return first_.load(); }
  // Sends `bytes` (3) at the start of the next cycle and returns that cycle's frame; -1 when the
  // server has run no cycle in time.
  int64_t SendMarker(const uint8_t* bytes) {
    std::memcpy(markerBytes_, bytes, 3);
    markerFrame_ = -1;
    markerPending_ = true;
    for (int i = 0; i < 200 && markerPending_.load(); ++i) std::this_thread::sleep_for(10ms);
    return markerFrame_.load();
  }

 private:
  static int Process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<Capture*>(arg);
    const size_t at = self->written_.load();
    void* midi = jack_port_get_buffer(self->marker_, n);
    jack_midi_clear_buffer(midi);
    if (self->markerPending_.load() && jack_midi_event_write(midi, 0, self->markerBytes_, 3) == 0) {
      self->markerFrame_ = jack_last_frame_time(self->client_);
      self->markerPending_ = false;
    }
    const int64_t frame = jack_last_frame_time(self->client_);
    if (self->first_.load() < 0) self->first_ = frame;
    const size_t to = static_cast<size_t>(frame - self->first_.load());
    if (to + n > self->data_[0].size() || to < at) return 0;
    if (to > at) ++self->missed_;
    for (int c = 0; c < 2; ++c) {
      auto* in = static_cast<const float*>(jack_port_get_buffer(self->ports_[c], n));
      std::fill(self->data_[c].begin() + static_cast<long>(at), self->data_[c].begin() + static_cast<long>(to), 0.0f);
      std::copy(in, in + n, self->data_[c].begin() + static_cast<long>(to));
    }
    self->written_ = to + n;
    return 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* ports_[2] = {};
  jack_port_t* marker_ = nullptr;
  jack_midi_data_t markerBytes_[3] = {};
  std::atomic<bool> markerPending_{false};
  std::atomic<int64_t> markerFrame_{-1};
  std::vector<float> data_[2];
  std::atomic<size_t> written_{0};
  std::atomic<int> missed_{0};
  std::atomic<int64_t> first_{-1};
};

// Where sound starts: the first frame at or after `from` above `threshold`.
size_t Onset(const std::vector<float>& s, size_t from, float threshold = 0.02f) {
  for (size_t i = from; i < s.size(); ++i)
    if (std::fabs(s[i]) > threshold) return i;
  return s.size();
}
// The largest magnitude in [from, from + n).
float Peak(const std::vector<float>& s, size_t from, size_t n) {
  float p = 0;
  for (size_t i = from; i < std::min(s.size(), from + n); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

class AudioEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!media::test::JackServer::Installed() || !zep::testing::HaveCommand("sox") ||
        !zep::testing::HaveCommand("jack_metro") || !zep::testing::HaveMidiRecorder() ||
        !zep::testing::HaveCommand("sndfile-info"))
      return;
    dir = "/tmp/zep-audio-e2e-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    // Tone bursts: a mono 1 kHz one at the server's rate, a stereo one at 44.1 kHz.
    RunCommand("sox -n -r 48000 -b 16 -c 1 " + dir + "/a.wav synth 0.2 sine 1000 vol 0.5");
    RunCommand("sox -n -r 44100 -b 16 -c 2 " + dir + "/b.wav synth 0.3 sine 600 sine 900 vol 0.5");
    server = new media::test::JackServer;
    if (!server->Start(kRate, kPeriod) || !server->StartProbe()) return;
    dump = Spawn(server->Name(), zep::testing::MidiRecorderCommand("zepdump", dir + "/dump.txt"), dir + "/recorder.txt");
    if (!WaitForPort(server->Name(), "zepdump:input")) return;
    if (engine::test::RegisterModule("zepasio.so") != S_OK) return;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    void* p = nullptr;
    if (zep::com::CreateObject<engine::CBrevanoCoreMain>(nullptr, IID_IEngineCore, &p) != S_OK) return;
    core = static_cast<IEngineCore*>(p);
    CMidiPortMap outs, ins;
    zep::transport::BuildPortMaps(core, &outs, &ins);
    // The engine's device: the JACK driver.
    void* l = nullptr;
    if (FAILED(core->QueryInterface(IID_IEngineLink, &l)) || !l) return;
    link = static_cast<IEngineLink*>(l);
    if (!transporttest::SelectAudioDriver(link, kJackAsioName)) return;
    capture = new Capture;
    if (!capture->Open() || !capture->ConnectMarker("zepdump:input")) return;
    ready = MeasureDumpOffset();
  }
  // The marker as the recorder heard it: the difference between its frames and the capture's,
  // measured afresh before each measurement.
  static bool MeasureDumpOffset() {
    const uint8_t marker[3] = {0xBF, 0x7F, 0x00};
    const size_t before = ReadDump(dir + "/dump.txt").size();
    const int64_t sent = capture->SendMarker(marker);
    for (int i = 0; i < 200 && sent >= 0; ++i) {
      const std::vector<Dumped> all = ReadDump(dir + "/dump.txt");
      for (size_t k = before; k < all.size(); ++k)
        if (all[k].bytes == std::vector<int>{0xBF, 0x7F, 0x00}) {
          dumpOffset = sent - all[k].frame;
          return true;
        }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  static void TearDownTestSuite() {
    if (capture) capture->Close();
    delete capture;
    capture = nullptr;
    if (link) link->Release();
    if (core) core->Release();
    link = nullptr;
    core = nullptr;
    End(dump);
    delete server;
    server = nullptr;
    if (!dir.empty()) RunCommand("rm -rf " + dir);
  }
  void SetUp() override {
    ZEP_REQUIRE_TOOL(ready, "jackd and jack_metro (jackd2), zepmidirec (built with the tree), sox and sndfile-info (sndfile-programs)");
    doc.SetMainWindow(&window);
    doc.SetSampleRate(kRate);
    doc.MutableSettings().sync.words[3] = -1;
    doc.MutableSettings().audioRecordFolder = dir;
  }
  void TearDown() override { doc.SetEngine(nullptr); }

  // A MIDI track with a note at 0.5 s to the recorder, an audio track with burst a at 0.5 s and a
  // stereo audio track with burst b at 1.5 s (mixer channels 2 and 3 joined).
  void BurstSong() {
    const std::u16string a(dir.begin(), dir.end()), b = a + u"/b.wav";
    const std::u16string aa = a + u"/a.wav";
    std::vector<TrackSpec> tracks = {Conductor(),
                                     Track(0, {Block(0, 4 * kBar, {Note(960, 0, 60, 100, 240)})}),
                                     Track(0, {Block(960, 960 + kBar, {transporttest::AudioEvent(aa, 0, 2 * kSecond / 10)})}, TRACK_AUDIO),
                                     Track(2, {Block(2880, 2880 + kBar, {transporttest::AudioEvent(b, 0, 3 * kSecond / 10)})}, TRACK_AUDIO)};
    ASSERT_TRUE(Build(doc, tracks));
    MidiPortData d;
    d.type = PORT_DEVICE;
    d.name = "zepdump:input";
    d.device = static_cast<DWORD>(OutputDeviceNamed("zepdump:input"));
    d.present = d.open = 1;
    const WORD port = doc.GetOutputPortMap()->AddPort(new CMidiPort(d));
    int i = 0;
    for (POSITION p = doc.Tracks().GetHeadPosition(); p; ++i) SongList<CTrack>::GetNext(p)->m_data.port = i == 1 ? port : 1;
  }
  void AttachAndListen() {
    doc.SetEngine(core);
    ASSERT_NE(doc.Transport().audio, nullptr);
    const DWORD join[2] = {1, 4};
    ASSERT_EQ(doc.GetMixerClient()->SetChannel(2, MIXER_SET_JOIN, join), S_OK);
    ASSERT_TRUE(doc.ReadMixerChannels());
    doc.Transport().audio->SetChannelCount(static_cast<UINT>(doc.Transport().mixerChannels.size()));
    ASSERT_TRUE(capture->ConnectTo("zep"));
  }
  // Plays `seconds` of the server's time (its dummy backend runs slow on a loaded machine),
  // serving the document's deferred calls as the main frame would. Returns how the server's
  // cycles were disturbed meanwhile, empty when they were not.
  // `during` runs after each serving, on this (the user-interface) thread.
  std::string Play(double seconds, DWORD extra = 0, const std::function<void()>& during = {}) {
    capture->Restart();
    std::this_thread::sleep_for(50ms);
    const int cycles = server->Cycles();
    media::test::XrunWindow window(*server, kLateCycleNs);
    doc.SetTransportMode(MPTRANSPORT_PLAY | extra);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(seconds * 4 + 5));
    while ((server->Cycles() - cycles) * double(kPeriod) < seconds * kRate && std::chrono::steady_clock::now() < limit) {
      Serve();
      if (during) during();
      std::this_thread::sleep_for(20ms);
    }
    doc.SetTransportMode(0);
    for (int i = 0; i < 300 && (doc.GetTransportFlags() & MPTRANSPORT_PLAY); ++i) std::this_thread::sleep_for(10ms);
    const std::string disturbed = window.Close();
    Serve();
    return disturbed;
  }
  // The song's first audio track armed, all on the audio port, recording into `file`; JACK's
  // metronome at 120 bpm feeds the driver's first input.
  void MetronomeSong(std::vector<TrackSpec> tracks, const char* file, pid_t* metro) {
    tracks[1].data.record = 1;
    ASSERT_TRUE(Build(doc, tracks));
    for (POSITION p = doc.Tracks().GetHeadPosition(); p;) SongList<CTrack>::GetNext(p)->m_data.port = 1;
    doc.MutableSettings().audioRecordName = file;
    AttachAndListen();
    *metro = Spawn(server->Name(), {"jack_metro", "-n", "zepmetro", "-b", "120", "-f", "1000", "-D", "10"}, "/dev/null");
    ASSERT_TRUE(WaitForPort(server->Name(), "zepmetro:120_bpm"));
    RunCommand("jack_connect -s '" + server->Name() + "' zepmetro:120_bpm zep:in_1");
  }
  // The 16-bit samples of a recorded file; `clicks` gets where the metronome's clicks start.
  static std::vector<int16_t> Recorded(const std::string& path, std::vector<size_t>* clicks) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    std::vector<int16_t> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i)
      if (std::abs(samples[i]) > 3000 && (clicks->empty() || i - clicks->back() > kRate / 5)) clicks->push_back(i);
    return samples;
  }
  void Serve() {
    for (const transporttest::Posted& p : window.Take())
      if (p.message == WM_DOC_DEFERRED && p.wParam == zep::transport::DEFERRED_RECORDING_BLOCKS)
        doc.CreateRecordingBlocks();
    if (doc.GetTransportFlags() & MPTRANSPORT_PLAY) doc.UpdateRecordingBlocks();
  }

  static inline std::string dir;
  static inline media::test::JackServer* server = nullptr;
  static inline pid_t dump = 0;
  static inline IEngineCore* core = nullptr;
  static inline IEngineLink* link = nullptr;
  static inline Capture* capture = nullptr;
  static inline bool ready = false;
  static inline int64_t dumpOffset = 0;  // server frame minus the recorder's frame
  transporttest::LogWindow window;
  CBrevanoDoc doc;
};

// What a played burst song and its mix capture show wrong; among the times, what a missed server
// cycle moves: the bursts' spacing, the MIDI note's place beside them, the silence after a burst
// and the capture's samples against what was heard.
media::test::Verdict CheckBursts(const std::vector<float>& left, const std::vector<float>& right, int64_t firstFrame,
                                 const Dumped* on, int64_t dumpOffset, const std::string& mix) {
  std::ostringstream wrong, times;
  const auto verdict = [&] { return media::test::Verdict{wrong.str(), times.str(), ""}; };
  const size_t a = Onset(left, 0);
  const size_t b = a < left.size() ? Onset(right, a + kRate / 4) : right.size();
  if (a >= left.size() || b >= right.size()) {
    wrong << "heard " << (a < left.size()) + (b < right.size()) << " of 2 bursts in " << left.size() << " frames; ";
    return verdict();
  }
  // One second of song time apart, within a period.
  const double apart = static_cast<double>(b) - static_cast<double>(a);
  if (std::fabs(apart - kRate) > kPeriod) times << "bursts " << apart << " frames apart (" << a << ", " << b << "); ";
  // Each burst fades in over 5 ms: quiet in its first millisecond, full after 6 ms; burst a
  // (mono) sounds on both sides, burst b (stereo, resampled) has its own right channel.
  const float full = Peak(left, a + 600, 2000);
  if (full <= 0.4f) wrong << "burst a at " << full << " on the left; ";
  if (Peak(left, a, 40) >= full * 0.35f) wrong << "burst a starts at " << Peak(left, a, 40) << " of " << full << "; ";
  if (Peak(right, a + 600, 2000) <= 0.4f) wrong << "burst a at " << Peak(right, a + 600, 2000) << " on the right; ";
  if (Peak(right, b + 600, 2000) <= 0.4f) wrong << "burst b at " << Peak(right, b + 600, 2000) << "; ";
  // Silence after burst a's 0.2 s and its 5 ms fade-out (where the server missed our driver's
  // cycle, it plays the driver's last buffer again).
  if (Peak(left, a + kRate / 5 + 100, kRate / 2) >= 0.01f)
    times << "sound after burst a: " << Peak(left, a + kRate / 5 + 100, kRate / 2) << "; ";
  if (!on) {
    wrong << "the MIDI note did not reach the recorder; ";
  } else {
    const double gapMs = static_cast<double>(firstFrame + static_cast<int64_t>(a) - (on->frame + dumpOffset)) * 1000.0 / kRate;
    std::printf("audio burst minus MIDI note at the recorder: %.1f ms\n", gapMs);
    // They leave together: within a few milliseconds (the start's whole milliseconds, the MIDI
    // port's placement in its cycle) and one buffer.
    if (std::fabs(gapMs) >= 5.0 + 1000.0 * kPeriod / kRate) times << "burst a " << gapMs << " ms after the MIDI note; ";
  }
  // The capture: 16-bit stereo at the device rate, equal within 1 LSB to what was heard.
  const std::string info = RunCommand("sndfile-info " + mix);
  if (info.find("Channels    : 2") == std::string::npos || info.find("Sample Rate : 48000") == std::string::npos)
    wrong << "capture format: " << info << "; ";
  if (RunCommand("python3 -c \"import wave; w = wave.open('" + mix +
                 "'); print(w.getnchannels(), w.getsampwidth(), w.getframerate())\"") != "2 2 48000\n")
    wrong << "capture header unreadable; ";
  std::ifstream f(mix, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  std::vector<int16_t> file(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
  if (!file.empty()) std::memcpy(file.data(), bytes.data() + 44, file.size() * 2);
  size_t fileOnset = 0;
  while (fileOnset * 2 < file.size() && std::abs(file[fileOnset * 2]) <= 0.02 * 32768) ++fileOnset;
  if (fileOnset * 2 >= file.size()) {
    wrong << "the capture of " << file.size() / 2 << " frames is silent; ";
    return verdict();
  }
  int worst = 0;
  size_t worstAt = 0;
  // Through both bursts: burst b ends 1.3 s after burst a's start.
  for (size_t i = 0; i < static_cast<size_t>(kRate) * 3 / 2 && (fileOnset + i) * 2 + 1 < file.size() && a + i < left.size(); ++i)
    for (int c = 0; c < 2; ++c) {
      const int d = std::abs(file[(fileOnset + i) * 2 + c] - static_cast<int>(std::lround((c ? right : left)[a + i] * 32768.0f)));
      if (d > worst) {
        worst = d;
        worstAt = i;
      }
    }
  if (worst > 1) times << "the capture differs from what was heard by " << worst << " LSB, " << worstAt << " frames after burst a; ";
  // Whatever the server did, the capture holds both bursts at full level.
  const auto level = [&](size_t from, int c) {
    int p = 0;
    for (size_t i = from; i < from + 2000 && i * 2 + 1 < file.size(); ++i) p = std::max(p, std::abs(int(file[i * 2 + c])));
    return p / 32768.0;
  };
  if (level(fileOnset + 600, 0) <= 0.4 || level(fileOnset + kRate + 600, 1) <= 0.4)
    wrong << "the capture's bursts at " << level(fileOnset + 600, 0) << " and " << level(fileOnset + kRate + 600, 1) << "; ";
  return verdict();
}

TEST_F(AudioEndToEnd, BurstsPlayAtTheirSongTimesBesideTheMidiAndAMixCaptureMatchesThem) {
  BurstSong();
  AttachAndListen();
  int run = 0, runs = 0;
  const std::string wrong = media::test::UntilUndisturbed(kTries, [&] {
    doc.Locate(0);
    const std::string mix = dir + "/mix" + std::to_string(run++) + ".wav";
    const int xruns = server->Xruns();
    if (!MeasureDumpOffset())  // the recorder may have missed the marker's cycle
      return media::test::Verdict{"the recorder did not hear the marker; ", "", server->Xruns() != xruns ? "xruns at the marker" : ""};
    if (doc.StartMixCapture(mix.c_str()) != S_OK) return media::test::Verdict{"the mix capture did not start; ", "", ""};
    const size_t dumped = ReadDump(dir + "/dump.txt").size();
    std::string disturbed = Play(2.5);
    // A cycle missed after the marker: what it carried may be lost.
    if (disturbed.empty() && server->Xruns() != xruns) disturbed = "xruns after the marker";
    const bool closed = doc.StopMixCapture() == S_OK;
    // Our own client missed a cycle: the server's xrun callback tells it too.
    if (disturbed.empty() && capture->Missed() > 0) disturbed = "the capture missed " + std::to_string(capture->Missed()) + " cycles";
    // The recorder writes in its own time: on a loaded machine its line can come well after the
    // note, so wait for it.
    std::vector<Dumped> all;
    const Dumped* on = nullptr;
    for (int i = 0; i < 250 && !on; ++i) {
      if (i) std::this_thread::sleep_for(20ms);
      all = ReadDump(dir + "/dump.txt");
      for (size_t k = dumped; k < all.size(); ++k)
        if (all[k].bytes.size() == 3 && all[k].bytes[0] == 0x90) on = &all[k];
    }
    media::test::Verdict v = CheckBursts(capture->Channel(0), capture->Channel(1), capture->FirstFrame(), on, dumpOffset, mix);
    if (!closed) v.wrong += "the mix capture did not close; ";
    v.disturbed = disturbed;
    return v;
  }, &runs);
  std::printf("runs: %d; buffers dropped on purpose: %d\n", runs, BuffersDropped().load());
  EXPECT_EQ(wrong, "");
}

TEST_F(AudioEndToEnd, AMutedTrackIsSilent) {
  BurstSong();
  SongList<CTrack>::GetAt(doc.Tracks().FindIndex(3))->m_data.mute = 1;
  AttachAndListen();
  Play(2.5);
  const auto left = capture->Channel(0), right = capture->Channel(1);
  const size_t a = Onset(left, 0);
  ASSERT_LT(a, left.size());
  EXPECT_LT(Peak(right, a + kRate / 4, kRate), 0.01f);  // burst b is not heard
}

TEST_F(AudioEndToEnd, ThreeLoopPassesRecordTheMetronomeIntoOneFile) {
  pid_t metro = 0;
  ASSERT_NO_FATAL_FAILURE(MetronomeSong({Conductor(), Track(0, {}, TRACK_AUDIO)}, "metro.wav", &metro));
  CBrevanoDoc::LocatorRange loop;
  loop.on = TRUE;
  loop.start = 0;
  loop.end = kBar;  // 2 s at 120 bpm
  doc.SetLocatorRange(loop);
  Play(6.6, MPTRANSPORT_RECORD);
  End(metro, SIGTERM);
  // One file, three or more takes on as many tracks, the first three at their passes.
  std::vector<std::pair<int64_t, int>> takes;  // region start, track index
  int index = 0;
  std::string path;
  for (POSITION tp = doc.Tracks().GetHeadPosition(); tp; ++index) {
    CTrack* t = SongList<CTrack>::GetNext(tp);
    for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
      CBlock* blk = SongList<CBlock>::GetNext(bp);
      for (POSITION ep = blk->Events().GetHeadPosition(); ep;) {
        const CSongEvent* e = SongList<CSongEvent>::GetNext(ep);
        if (e->m_data.kind != EVK_AUDIO) continue;
        takes.emplace_back(AudioRegionStart(&e->m_data), index);
        path = WideToAnsi(AudioPath(&e->m_data));
      }
    }
  }
  ASSERT_GE(takes.size(), 3u);
  std::sort(takes.begin(), takes.end());
  INT in = 0, out = 0;
  doc.Transport().audio->GetLatency(&in, &out);
  const int64_t latency = static_cast<int64_t>(in + out) * kSecond / kRate;
  const int64_t pass = 2 * kSecond;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(takes[i].first), static_cast<double>(i * pass + latency), 100000.0) << i;
  EXPECT_EQ(path, dir + "/metro.wav");
  // The clicks sit half a second apart all through the file.
  std::vector<size_t> clicks;
  ASSERT_GT(Recorded(path, &clicks).size(), 4u * kRate);
  ASSERT_GE(clicks.size(), 10u);
  for (size_t i = 1; i < clicks.size(); ++i) EXPECT_NEAR(static_cast<double>(clicks[i] - clicks[i - 1]), kRate / 2.0, 2.0 * kPeriod) << i;
}

// The take's block moved to another audio track while the metronome records: the take lands
// on that track, with the clicks in its file.
TEST_F(AudioEndToEnd, ATakeFollowsItsBlockMovedWhileRecording) {
  pid_t metro = 0;
  ASSERT_NO_FATAL_FAILURE(MetronomeSong({Conductor(), Track(0, {}, TRACK_AUDIO), Track(2, {}, TRACK_AUDIO)}, "moved.wav", &metro));
  const POSITION armed = doc.Tracks().FindIndex(1), other = doc.Tracks().FindIndex(2);
  int movedAt = -1;  // the block's end when it moved
  doc.Locate(0);
  Play(3.0, MPTRANSPORT_RECORD, [&] {
    CTrack* t = SongList<CTrack>::GetAt(armed);
    const POSITION block = t->Blocks().GetHeadPosition();
    if (movedAt >= 0 || !block || SongList<CBlock>::GetAt(block)->m_data.end < kBar / 4) return;
    movedAt = SongList<CBlock>::GetAt(block)->m_data.end;
    CSongDocEdit e(&doc, 1, "Move");
    ASSERT_NE(doc.MoveBlock(armed, block, other, 0), nullptr);
  });
  End(metro, SIGTERM);
  ASSERT_GE(movedAt, 0) << "no take block appeared";
  EXPECT_EQ(SongList<CTrack>::GetAt(armed)->Blocks().GetCount(), 0);
  CTrack* t = SongList<CTrack>::GetAt(other);
  ASSERT_EQ(t->Blocks().GetCount(), 1);
  CBlock* blk = SongList<CBlock>::GetAt(t->Blocks().GetHeadPosition());
  EXPECT_GT(blk->m_data.end, movedAt);  // it grew on after the move
  std::string path;
  for (POSITION ep = blk->Events().GetHeadPosition(); ep;) {
    const CSongEvent* e = SongList<CSongEvent>::GetNext(ep);
    if (e->m_data.kind == EVK_AUDIO) path = WideToAnsi(AudioPath(&e->m_data));
  }
  EXPECT_EQ(path, dir + "/moved.wav");
  std::vector<size_t> clicks;
  ASSERT_GT(Recorded(path, &clicks).size(), 2u * kRate);
  EXPECT_GE(clicks.size(), 4u);  // half a second apart over about 3 s
}

TEST_F(AudioEndToEnd, AnAuditionPlaysWhileTheSongIsStopped) {
  BurstSong();
  AttachAndListen();
  capture->Restart();
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(doc.CreateAuditionPlayer(), 1);
  ASSERT_EQ(doc.AuditionAddStream(0, (dir + "/a.wav").c_str(), kSecond / 10, 0, 2 * kSecond / 10, 0), 1);
  ASSERT_EQ(doc.RunAuditionPlayer(1), 1);
  for (int i = 0; i < 100 && doc.IsAuditionPlaying(); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(doc.IsAuditionPlaying(), 0);
  EXPECT_EQ(doc.GetTransportFlags() & MPTRANSPORT_PLAY, 0u);
  const auto left = capture->Channel(0);
  const size_t a = Onset(left, 0);
  ASSERT_LT(a, left.size());
  EXPECT_GT(Peak(left, a, kRate / 10), 0.3f);
  EXPECT_LT(Peak(left, a + kRate / 4, kRate / 4), 0.01f);
}

}  // namespace
