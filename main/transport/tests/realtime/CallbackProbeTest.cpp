// The device callback, marked as real-time and watched by the real-time guard (testing/rtguard,
// preloaded, reporting every lock taken): no buffer takes a lock or makes a heap call.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "main/files/AudioSourceSet.h"
#include "main/transport/AudioRecorder.h"
#include "main/transport/SoftSynthFeed.h"
#include "main/transport/tests/AudioFixture.h"
#include "platform/rt/RealTime.h"
#include "testing/rtguard/Guard.h"

namespace transporttest {
namespace {

using namespace zep::transport;

const zep::rtguard::Guard& TheGuard() {
  const zep::rtguard::Guard* guard = zep::rtguard::Find();
  if (!guard) {
    ADD_FAILURE() << "the real-time guard is not loaded (LD_PRELOAD=libzep_rtguard.so)";
    std::abort();
  }
  return *guard;
}

// What one call in a marked scope did: the guard's findings, every lock taken and every heap
// call.
struct Probed {
  HRESULT hr;
  long findings;
};
Probed ProbeCall(const std::function<HRESULT()>& call) {
  const zep::rtguard::Guard& guard = TheGuard();
  Probed r{};
  guard.reset();
  {
    const zep::rt::RealTimeScope marked;
    r.hr = call();
  }
  r.findings = guard.faults() + guard.listed();
  return r;
}

// The guard sees what it is there to see: a lock taken, an allocation and a free.
TEST(CallbackProbe, SeesTheLocksAndHeapCallsOfAMarkedScope) {
  std::mutex m;
  const Probed p = ProbeCall([&] {
    m.lock();
    m.unlock();
    void* volatile block = std::malloc(8);
    std::free(block);
    return S_OK;
  });
  EXPECT_EQ(p.findings, 3);
}

class CallbackProbeTest : public AudioMixTest {
 protected:
  void SetUp() override {
    AudioMixTest::SetUp();
    const UINT frames = client->GetFramesPerBuffer();
    for (auto& v : inputs) v.assign(frames, 0.0f);
    for (auto& v : outputs) v.assign(frames, 0.0f);
  }
  Probed Buffer() {
    float* in[4] = {inputs[0].data(), inputs[1].data(), inputs[2].data(), inputs[3].data()};
    float* out[2] = {outputs[0].data(), outputs[1].data()};
    return ProbeCall([&] { return client->ProcessBuffer(0, 4, nullptr, in, 2, out, 0, 0); });
  }
  // Plays `buffers` buffers, each free of locks and heap calls and ending at these levels.
  void PlayProbed(UINT buffers, float left, float right) {
    for (UINT b = 0; b < buffers; ++b) {
      const Probed p = Buffer();
      ASSERT_EQ(p.hr, S_OK) << "buffer " << b;
      EXPECT_EQ(p.findings, 0) << "buffer " << b;
      EXPECT_NEAR(outputs[0].back(), left, 1e-3) << "buffer " << b;
      EXPECT_NEAR(outputs[1].back(), right, 1e-3) << "buffer " << b;
    }
  }
  std::vector<float> inputs[4], outputs[2];
};

// A mono and a stereo track, the clicks, a mix capture and the soft-synth feed, over buffers
// that wake the refill worker and the capture's writer.
TEST_F(CallbackProbeTest, BuffersTakeNoLockAndMakeNoHeapCall) {
  Submit(TrackAt(1), quarter, 0, 1);
  Submit(TrackAt(2), Wave("stereo.wav", 2.0, 4096, 2), 3, 2, 2);
  Submit(nullptr, kClickHigh, 0, -1);
  client->SetClickLevel(TRUE, 100);
  Prefill();
  const INT states[3] = {0, 0, 0};
  ASSERT_TRUE(client->SetTrackStates(3, states));
  ASSERT_EQ(client->StartMixCapture(dir + "/mix.wav"), 0u);
  client->SetTransportBits(ACS_PLAYING);
  // Over two refill requests both tracks sound, every channel in both outputs (the pair is not
  // joined): 0.25 + 2 x 0.125.
  PlayProbed(client->GetRingBlocks(), 0.5f, 0.5f);
  EXPECT_EQ(client->StopMixCapture(), 0u);
}

// Recording both tracks while the first one plays: the input of every buffer goes to the takes'
// writers and wakes the recorder's worker, with no lock and no heap call; the file gets it all.
TEST_F(CallbackProbeTest, RecordingInputTakesNoLockAndMakesNoHeapCall) {
  for (POSITION p = doc.Tracks().GetHeadPosition(); p;) {
    CTrack* t = SongList<CTrack>::GetNext(p);
    t->m_data.port = 1;
    t->m_data.record = t->m_data.type == TRACK_AUDIO;
  }
  doc.MutableSettings().audioRecordFolder = dir;
  doc.MutableSettings().audioRecordName = "take.wav";
  Submit(TrackAt(1), quarter, 0, 1);
  ASSERT_EQ(doc.StartRecording(), 1);
  ASSERT_NE(client->GetRecorder(), nullptr);
  Prefill();  // also the recorder's first stretch
  const INT states[3] = {0, 0, 0};
  ASSERT_TRUE(client->SetTrackStates(3, states));
  client->SetTransportBits(ACS_PLAYING);
  for (auto& v : inputs) std::fill(v.begin(), v.end(), 0.25f);
  const UINT buffers = client->GetRingBlocks();  // the writers' flushes due twice
  PlayProbed(buffers, 0.25f, 0.25f);
  ASSERT_TRUE(WaitFor([&](const std::vector<std::string>&) { return client->GetRecorder()->PendingWork() == 0; }));
  const std::vector<std::string> paths = client->GetRecorder()->Paths();
  ASSERT_EQ(doc.StopRecording(), 1);
  ASSERT_EQ(paths.size(), 2u);
  for (const std::string& path : paths) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    ASSERT_EQ(bytes.size(), 44 + size_t(buffers) * client->GetFramesPerBuffer() * 2) << path;
    int16_t last = 0;
    std::memcpy(&last, bytes.data() + bytes.size() - 2, 2);
    EXPECT_EQ(last, 8192) << path;
  }
}

// Stopped, with the audition player streaming a file past its refills and a note handed to the
// soft-synth feed before every buffer.
TEST_F(CallbackProbeTest, AuditionAndFedEventsTakeNoLockAndMakeNoHeapCall) {
  ASSERT_EQ(doc.CreateAuditionPlayer(), 1);
  ASSERT_EQ(doc.AuditionAddStream(0, quarter.c_str(), 0, 0, kSecond, 0), 1);
  ASSERT_EQ(doc.RunAuditionPlayer(1), 1);
  ASSERT_NE(client->GetFeed(), nullptr);
  for (UINT b = 0; b < client->GetRingBlocks(); ++b) {  // the refill worker woken once
    tagMPEVENT note{};
    note.kind = EVK_NOTE;
    note.port = 1;
    note.bytes[0] = static_cast<BYTE>(60 + b % 12);
    note.bytes[1] = 100;
    note.duration = 10;
    ASSERT_TRUE(client->FeedEvent(note, FEED_IMMEDIATE)) << "buffer " << b;
    const Probed p = Buffer();
    ASSERT_EQ(p.hr, S_OK) << "buffer " << b;
    EXPECT_EQ(p.findings, 0) << "buffer " << b;
    EXPECT_GT(outputs[0][100], 0.1f) << "buffer " << b;  // the audition sounds
  }
}

// The callback's track-number lookups while the document renumbers its tracks on another thread:
// a replaced map is never freed on the reading thread.
TEST_F(CallbackProbeTest, TrackNumberLookupsWhileTheTracksAreRenumbered) {
  const POSITION tracks[2] = {TrackAt(1), TrackAt(2)};
  std::atomic<bool> done{false};
  std::thread renumbering([&] {
    while (!done.load()) doc.RenumberTracks();
  });
  int wrong = 0;
  const Probed p = ProbeCall([&] {
    for (int i = 0; i < 200000; ++i) {
      WORD number = 0;
      if (!doc.LookupPointerWord(tracks[i & 1], &number) || number != 1 + (i & 1)) ++wrong;
    }
    return S_OK;
  });
  done = true;
  renumbering.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(p.findings, 0);
}

// The status words of an underrun and of the engine's notices reach the window all the same.
TEST_F(CallbackProbeTest, StatusWordsAreQueuedWithoutALockOrAHeapCall) {
  client->SetTransportBits(ACS_PLAYING);
  window.Take();
  float* out[2] = {outputs[0].data(), outputs[1].data()};
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT result;
  } cases[] = {
      {"underrun", [&] { return client->ProcessBuffer(0, 0, nullptr, nullptr, 2, out, 0, 0); }, E_FAIL},
      {"overload notice", [&] { return client->Notify(1, 1, 0); }, S_OK},
      {"stop notice", [&] { return client->Notify(1, 0, 0); }, S_OK},
  };
  for (const Case& c : cases) {
    const Probed p = ProbeCall(c.call);
    EXPECT_EQ(p.hr, c.result) << c.what;
    EXPECT_EQ(p.findings, 0) << c.what;
  }
  EXPECT_EQ(AudioStatus(), (std::vector<std::pair<WPARAM, LPARAM>>{
                               {0, AUDIO_UNDERRUN}, {4, 2}, {2, AUDIO_OVERLOAD}, {4, 1}}));
}

}  // namespace
}  // namespace transporttest
