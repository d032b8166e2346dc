// A song document with a logging engine attached, one MIDI device port (port 1 on engine
// device 5), a window that keeps what the document posts, and readers of what the engine got.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "main/files/tests/SongBuilder.h"
#include "main/song/PortMap.h"
#include "main/transport/DocTransport.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "platform/win32/Kernel.h"

namespace transporttest {

using namespace songtest;
using zep::transport::testing::FakeEngineCore;
using zep::transport::testing::LoggedRecord;

inline constexpr int kBar = 3840;
inline int Bar(int n) { return (n - 1) * kBar; }
inline constexpr int kDevice = 5;

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Keeps what is posted; notification records are freed on arrival, as the main frame does once
// it has handled them.
class LogWindow : public ISongWindow {
 public:
  BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    FreeSongWindowPayload(message, wParam, lParam);
    std::lock_guard<std::mutex> g(m_lock);
    m_posted.push_back({message, wParam, lParam});
    return TRUE;
  }
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    FreeSongWindowPayload(message, wParam, lParam);
    return 0;
  }
  std::vector<Posted> Take() {
    std::lock_guard<std::mutex> g(m_lock);
    return std::exchange(m_posted, {});
  }
  // The string identifiers of the warnings posted since the last call.
  std::vector<WPARAM> Commands() {
    std::vector<WPARAM> ids;
    for (const Posted& p : Take())
      if (p.message == WM_DOC_COMMAND) ids.push_back(p.wParam);
    return ids;
  }

 private:
  std::mutex m_lock;
  std::vector<Posted> m_posted;
};

// A MIDI message the engine received: position, status and data bytes.
using Midi = std::tuple<int, int, int, int>;

// An open output port of the song's map on the engine's device `device`: its port number.
inline WORD AddOutputPort(CBrevanoDoc& doc, const char* name, int device) {
  MidiPortData d;
  d.type = PORT_DEVICE;
  d.name = name;
  d.device = static_cast<DWORD>(device);
  d.present = d.open = 1;
  return doc.GetOutputPortMap()->AddPort(new CMidiPort(d));
}

class TransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.SetMainWindow(&window);
    port = AddOutputPort(doc, "Out A", kDevice);
    doc.RebuildOutputDeviceMap();
    engine.FollowCommands(true);
    // Runs get a timer id but no timer: the tests drive the ticks themselves.
    doc.Transport().startTimer = [](CBrevanoDoc*) -> UINT { return 77; };
  }
  void TearDown() override { doc.SetEngine(nullptr); }

  void Attach() {
    doc.SetEngine(&engine);
    engine.Clear();
    window.Take();
  }
  void SongOf(std::vector<TrackSpec> tracks) {
    ASSERT_TRUE(Build(doc, tracks));
    for (POSITION p = doc.Tracks().GetHeadPosition(); p;) SongList<CTrack>::GetNext(p)->m_data.port = port;
  }
  zep::transport::TransportBlock& TB() { return doc.Transport().tb; }

  // MIDI messages (not transport, tempo or clicks) the engine was handed, in order.
  std::vector<Midi> MidiOut(const char* call = "queue") {
    std::vector<Midi> out;
    for (const LoggedRecord& r : engine.Records())
      if (r.call == call && r.record.status >= 0x80 && r.record.status < 0xF0)
        out.emplace_back(r.record.position, r.record.status, r.record.data1, r.record.data2);
    return out;
  }
  std::vector<LoggedRecord> OfStatus(int status) {
    std::vector<LoggedRecord> out;
    for (const LoggedRecord& r : engine.Records())
      if (r.record.status == status) out.push_back(r);
    return out;
  }
  std::vector<int> PositionsOf(int status) {
    std::vector<int> out;
    for (const LoggedRecord& r : OfStatus(status)) out.push_back(r.record.position);
    return out;
  }
  // The played stream as the monitoring side will take it: kind, position, value byte and the
  // running tick it is due at.
  struct Played {
    DWORD kind;
    int64_t time;
    int value;
    int64_t due;
    bool operator==(const Played&) const = default;
  };
  std::vector<Played> PlayedStream() {
    CHostEventList& played = *doc.Transport().monitors[1];
    std::lock_guard<std::recursive_mutex> g(played.Lock());
    std::vector<Played> out;
    for (POSITION p = played.GetHeadPosition(); p; p = played.GetNextPosition(p)) {
      const HostEventEntry& e = *played.EntryAt(p);
      out.push_back({e.event.kind, e.event.time, e.event.bytes[1], e.due});
    }
    return out;
  }
  // Waits (up to two seconds) until the engine's call log satisfies `done`.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done) {
    for (int i = 0; i < 200; ++i) {
      if (done(engine.Calls())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  FakeEngineCore engine;  // outlives the document, which detaches it
  LogWindow window;
  CBrevanoDoc doc;
  WORD port = 0;
};

}  // namespace transporttest
