// Audio recording through the client on the logging audio link: a song of armed audio tracks
// attached to the engine; the test schedules the stretches the transport would, feeds input
// buffers and answers the document's deferred calls.
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main/song/TaskMemory.h"
#include "main/transport/AudioRecorder.h"
#include "main/transport/tests/AudioFixture.h"

namespace transporttest {

inline constexpr int kFrames = 2048;
inline constexpr int64_t kLatency = (64 + 128) * kSecond / 48000;  // the link's round trip

struct Take {
  int track;  // index in the song
  int startTick;
  int64_t regionStart, regionEnd;
  std::string path;
};

class AudioRecordTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    doc.MutableSettings().audioRecordFolder = dir;
    doc.MutableSettings().audioRecordName = "take.wav";
  }
  void ArmedSong(std::vector<DWORD> channels) {
    std::vector<TrackSpec> tracks = {Conductor()};
    for (DWORD c : channels) {
      TrackSpec t = Track(c, {}, TRACK_AUDIO);
      t.data.record = 1;
      tracks.push_back(t);
    }
    RecordingSong(tracks);
  }
  // The song on the engine's audio port, attached and running, ready to record with `type`.
  void RecordingSong(const std::vector<TrackSpec>& tracks, int type = 0) {
    SongOf(tracks);
    for (POSITION p = doc.Tracks().GetHeadPosition(); p;) SongList<CTrack>::GetNext(p)->m_data.port = 1;
    client = AttachAudio();
    ASSERT_NE(client, nullptr);
    doc.RenumberTracks();
    client->ResetPosition();
    fed = 0;
    engine.SetState(ENGINE_STATE_RUNNING);
    CBrevanoDoc::RecordSettings rs = doc.GetRecordSettings();
    rs.type = type;
    doc.SetRecordSettings(rs);
  }
  // One audio track armed, the others not.
  static std::vector<TrackSpec> ArmFirst(std::vector<TrackSpec> tracks) {
    tracks[1].data.record = 1;
    return tracks;
  }
  // What the main frame does with the deferred calls.
  void ServeWindow() {
    for (const Posted& p : window.Take())
      if (p.message == WM_DOC_DEFERRED && p.wParam == zep::transport::DEFERRED_RECORDING_BLOCKS) doc.CreateRecordingBlocks();
  }
  // Schedules [t0, t1) as the transport does, ahead of what is heard.
  void Schedule(int64_t t0, int64_t t1) {
    client->AdvanceSchedule(t0, t1, TRUE);
    ServeWindow();
  }
  // Plays input buffers while the song plays; a marker sample of 0.5 at every input frame listed
  // in `marks` (counted over the whole recording). With `settle`, each block is counted by the
  // recorder's worker before the next one comes.
  void Feed(int buffers, bool settle = true) {
    client->SetTransportBits(zep::transport::ACS_PLAYING);
    for (int i = 0; i < buffers; ++i) {
      while (client->RefillChunk()) {
      }
      std::vector<float> in(kFrames, 0.0f);
      for (int64_t m : marks)
        if (m >= fed && m < fed + kFrames) in[static_cast<size_t>(m - fed)] = 0.5f;
      fed += kFrames;
      ASSERT_EQ(link.Buffer(nullptr, nullptr, &in), S_OK);
      doc.UpdateRecordingBlocks();
      if (settle) {
        ASSERT_TRUE(WaitFor([&](const std::vector<std::string>&) {
          return client->GetRecorder() && client->GetRecorder()->PendingWork() == 0;
        }));
      }
      ServeWindow();
    }
  }
  std::vector<Take> Takes() {
    std::vector<Take> out;
    int index = 0;
    for (POSITION tp = doc.Tracks().GetHeadPosition(); tp; ++index) {
      CTrack* t = SongList<CTrack>::GetNext(tp);
      for (POSITION bp = t->Blocks().GetHeadPosition(); bp;) {
        CBlock* b = SongList<CBlock>::GetNext(bp);
        for (POSITION ep = b->Events().GetHeadPosition(); ep;) {
          const CSongEvent* e = SongList<CSongEvent>::GetNext(ep);
          if (e->m_data.kind != EVK_AUDIO) continue;
          out.push_back({index, b->m_data.start, AudioRegionStart(&e->m_data), AudioRegionEnd(&e->m_data),
                         WideToAnsi(AudioPath(&e->m_data))});
        }
      }
    }
    return out;
  }
  std::vector<int16_t> Samples(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    std::vector<int16_t> out(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
    if (!out.empty()) std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
  }

  AudioStreamClient* client = nullptr;
  std::vector<int64_t> marks;
  int64_t fed = 0;
};

}  // namespace transporttest
