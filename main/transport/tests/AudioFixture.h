// A song document with the logging engine and its logging audio link attached, an audio stream
// client made by the document (the stand-in mixer mixes), and wave files of constant level
// written for the test.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "interfaces/EngineLink.h"
#include "main/transport/AudioStreamClient.h"
#include "main/transport/tests/TransportFixture.h"
#include "main/transport/testing/FakeEngineLink.h"

namespace transporttest {

using zep::transport::AudioStreamClient;
using zep::transport::testing::FakeEngineLink;

inline constexpr int64_t kSecond = 10000000;

// A 16-bit PCM file of `seconds` at `rate` whose samples all have the value `level`.
inline void WriteLevelWave(const std::string& path, double seconds, UINT rate, int16_t level, int channels = 1) {
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  const uint32_t data = frames * 2 * channels;
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + data);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(rate);
  u32(rate * 2 * channels);
  u16(static_cast<uint16_t>(2 * channels));
  u16(16);
  f.write("data", 4);
  u32(data);
  for (uint32_t i = 0; i < frames * channels; ++i) u16(static_cast<uint16_t>(level));
}

// An audio event at time 0 playing [regionStart, regionEnd) of `path`.
inline Ev AudioEvent(const std::u16string& path, int64_t regionStart, int64_t regionEnd) {
  AudioBlockData a{};
  a.path = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(path.c_str()));
  a.regionStart = regionStart;
  a.regionEnd = regionEnd;
  Ev e{Fixed(0, EVK_AUDIO, 0, 0), {}};
  e.bytes.resize(sizeof a);
  std::memcpy(e.bytes.data(), &a, sizeof a);
  return e;
}

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Makes the engine's device the audio driver of that name, as the audio set-up does; false when
// no driver of that name is registered or it cannot be chosen.
inline bool SelectAudioDriver(IEngineLink* link, const std::string& driverName) {
  INT n = 0;
  if (FAILED(link->EnumerateDevices(ENGINE_KIND_ASIO, &n))) return false;
  int driver = -1;
  for (INT i = 0; i < n; ++i) {
    char name[128];
    if (SUCCEEDED(link->GetDeviceName(ENGINE_KIND_ASIO, i, name, sizeof name, nullptr)) && driverName == name)
      driver = i;
  }
  DWORD facts[7];
  return driver >= 0 && SUCCEEDED(link->GetDeviceFormats(nullptr, ENGINE_KIND_ASIO, driver, 0, facts)) &&
         SUCCEEDED(link->SelectDevice(ENGINE_KIND_ASIO, driver, 0)) && SUCCEEDED(link->SetMode(ENGINE_MODE_ASIO, 0));
}

// The WM_USER+110 words posted so far, once the client's worker has posted what the callback
// and the engine's notices queued.
inline std::vector<std::pair<WPARAM, LPARAM>> TakeAudioStatus(CBrevanoDoc& doc, LogWindow& window) {
  if (const AudioStreamClient* c = doc.Transport().audio)
    for (int i = 0; i < 1000 && c->GetQueuedPosts() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::vector<std::pair<WPARAM, LPARAM>> out;
  for (const Posted& p : window.Take())
    if (p.message == WM_AUDIO_STATUS) out.emplace_back(p.wParam, p.lParam);
  return out;
}

class AudioTest : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    char templ[] = "/tmp/zep-audio-XXXXXX";
    dir = mkdtemp(templ);
    engine.SetLink(&link);
    doc.SetSampleRate(48000);
  }
  void TearDown() override {
    TransportTest::TearDown();
    std::system(("rm -rf " + dir).c_str());
  }
  // Attaches the engine: the document makes its client and starts the device.
  AudioStreamClient* AttachAudio() {
    Attach();
    link.Clear();
    return doc.Transport().audio;
  }
  std::string Wave(const std::string& name, double seconds, int16_t level, int channels = 1, UINT rate = 48000) {
    const std::string path = dir + "/" + name;
    WriteLevelWave(path, seconds, rate, level, channels);
    return path;
  }
  POSITION TrackAt(int index) { return doc.Tracks().FindIndex(index); }
  // The WM_USER+110 words the client posted since the last call.
  std::vector<std::pair<WPARAM, LPARAM>> AudioStatus() { return TakeAudioStatus(doc, window); }

  FakeEngineLink link;
  std::string dir;
};

// Two audio tracks on a client of 2048-frame buffers, 4 per refill and 8 in the ring, and two
// files of constant level 0.25 and 0.5.
class AudioMixTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    quarter = Wave("quarter.wav", 2.0, 8192);
    half = Wave("half.wav", 2.0, 16384);
    SongOf({Conductor(), Track(0, {}, TRACK_AUDIO), Track(1, {}, TRACK_AUDIO)});
    client = AttachAudio();
    ASSERT_NE(client, nullptr);
    AudioBufferSettings s{8192, 2, 0};
    ASSERT_EQ(doc.SetDiskBufferSettings(&s), 1);  // 4 blocks per refill, 8 in the ring
    doc.RenumberTracks();
    client->ResetPosition();
    engine.SetState(ENGINE_STATE_RUNNING);
  }
  void Submit(POSITION key, const std::string& path, UINT mixerChannel, int track, UINT channels = 1) {
    zep::transport::AudioSourceRequest r;
    r.trackNumber = track;
    r.mixerChannel = mixerChannel;
    r.key = key;
    r.sourceId = reinterpret_cast<POSITION>(uintptr_t(1));
    r.path = path;
    r.fileEnd = kSecond;
    r.channelCount = channels;
    ASSERT_TRUE(client->SubmitSource(r));
  }
  void Prefill() {
    client->AdvanceSchedule(0, kSecond, TRUE);
    for (UINT i = 0; i < client->GetRingBlocks() / client->GetBlocksPerRefill(); ++i) ASSERT_TRUE(client->RefillChunk());
  }
  std::string quarter, half;
  AudioStreamClient* client = nullptr;
};

}  // namespace transporttest
