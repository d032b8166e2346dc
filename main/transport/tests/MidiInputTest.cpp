// MIDI input: song position, start, continue and stop per synchronisation mode, machine control,
// time code, the input filter and the thru echo, and time-code conversion.
#include <algorithm>
#include <atomic>
#include <thread>

#include "main/transport/tests/TransportFixture.h"

namespace transporttest {
namespace {

using namespace zep::transport;

// Hand-made input records go into the fixture's engine, and the document polls them out again when
// the test asks it to. What a record did is read back in three ways: the transport events it
// signalled with their locate and start targets, the deferred messages posted to the window, and
// the MIDI sent out. Input builds a record, Poll runs it and returns the events, and Deferred
// empties the window. Settings and targets persist between records, so a case sets what it depends
// on first. The time-code conversion test needs none of this and calls SmpteToTime directly.
MidiEventRecord Input(BYTE status, BYTE d1 = 0, BYTE d2 = 0, INT device = 0) {
  MidiEventRecord r{};
  r.status = status;
  r.data1 = d1;
  r.data2 = d2;
  r.device = device;
  return r;
}

class MidiInput : public TransportTest {
 protected:
  // The order matters: both threads are stopped before the events are made, because these events
  // reset when a wait succeeds and a running transport thread could take the signals Poll looks
  // for. Clearing the engine and the window last drops whatever attaching the engine left there.
  void SetUp() override {
    TransportTest::SetUp();
    doc.SetEngine(&engine);
    // The test polls the input itself and reads the transport events it signals.
    doc.StopMidiInputThread();
    doc.StopTransportThread();
    for (HANDLE& e : TB().events) e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    engine.Clear();
    window.Take();
  }
  void TearDown() override {
    // The handles are closed and nulled before the base class tears down, so that nothing there
    // finds a closed one.
    for (HANDLE& e : TB().events) {
      CloseHandle(e);
      e = nullptr;
    }
    TransportTest::TearDown();
  }
  // A wait of zero milliseconds tests an event and resets it, so a signal is reported once and the
  // next call starts clean. The result is in index order: {EV_STOP, EV_LOCATE} shows that both
  // were set, not which came first.
  std::vector<int> Poll(const MidiEventRecord& r, std::vector<BYTE> bytes = {}) {
    engine.PushInput(r, std::move(bytes));
    int last = 0;
    doc.PollMidiInput(&last);
    std::vector<int> out;
    for (int i = 0; i < kTransportEvents; ++i)
      if (WaitForSingleObject(TB().events[i], 0) == WAIT_OBJECT_0) out.push_back(i);
    return out;
  }
  // Taking the messages empties the window's list, so a result covers everything since the last
  // take, and messages of other kinds are dropped with it.
  std::vector<std::pair<WPARAM, LPARAM>> Deferred() {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const Posted& p : window.Take())
      if (p.message == WM_DOC_DEFERRED) out.emplace_back(p.wParam, p.lParam);
    return out;
  }
};

// The song position bytes 10 02 make 2 * 128 + 16 = 272 sixteenth notes, which at 240 ticks each
// is tick 65280.
TEST_F(MidiInput, RealTimeMessagesDriveTheTransportPerSyncMode) {
  struct Case {
    const char* name;
    int sync;
    MidiEventRecord record;
    std::vector<int> events;
    int locate, start;
  } cases[] = {
      {"song position pointer", 0, Input(0xF2, 0x10, 0x02), {EV_LOCATE}, 65280, -1},
      {"start, internal", 0, Input(0xFA), {EV_LOCATE, EV_START}, 0, -1},
      {"start, time code", 1, Input(0xFA), {EV_WAIT_TIMECODE}, -1, -1},
      {"start, MIDI clock", 2, Input(0xFA), {EV_START_CLOCK}, -1, 0},
      {"continue, internal", 0, Input(0xFB), {EV_START}, -1, -1},
      {"continue, time code", 1, Input(0xFB), {EV_WAIT_TIMECODE}, -1, -1},
      {"continue, MIDI clock", 2, [] { auto r = Input(0xFB); r.position = 1234; return r; }(), {EV_START_CLOCK}, -1,
       1234},
      {"quarter frame dropped", 1, Input(0xF1, 0x12), {}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.MutableSettings().sync.words[0] = c.sync;
    // Start under internal sync locates to tick 0, so an untouched target needs a different value,
    // -1, to be told apart.
    TB().locateTarget = TB().startTarget = -1;
    EXPECT_EQ(Poll(c.record), c.events);
    EXPECT_EQ(TB().locateTarget.load(), c.locate);
    EXPECT_EQ(TB().startTarget.load(), c.start);
  }
  // Stop signals no event here and posts a request to the window instead. The sync mode is still
  // the 1 of the last case. The list holding exactly one entry also shows that no case in the
  // table posted a request.
  EXPECT_EQ(Poll(Input(0xFC)), std::vector<int>{});
  EXPECT_EQ(Deferred(), (std::vector<std::pair<WPARAM, LPARAM>>{{2, 0}}));
}

TEST_F(MidiInput, MachineControlFromTheSyncInputOnly) {
  doc.MutableSettings().sync.words[1] = 3;  // the sync input device
  // The body brings its own closing F7, and F0 is left out because the record's status holds it.
  // So {0x02, 0xF7} becomes the five bytes 7F 7F 06 02 F7.
  auto mmc = [](const std::vector<BYTE>& body) {
    std::vector<BYTE> d(3 + body.size());
    d[0] = 0x7F;
    d[1] = 0x7F;
    d[2] = 0x06;
    std::copy(body.begin(), body.end(), d.begin() + 3);
    return d;
  };
  // The record carries only the length; the bytes are pushed beside it, so the two sizes have to
  // agree.
  auto sysex = [](int device, size_t length) {
    MidiEventRecord r = Input(0xF0, 0, 0, device);
    r.length = static_cast<INT>(length);
    return r;
  };
  // A locate to one hour is 3600 seconds at 1920 ticks each. Its count byte promises six bytes;
  // the wrong-length case has five before the F7 and must be ignored as a whole.
  struct Case {
    const char* name;
    int sync;
    int device;
    std::vector<BYTE> data;
    std::vector<int> events;
    int locate;
  } cases[] = {
      {"play, internal", 0, 3, mmc({0x02, 0xF7}), {EV_START}, -1},
      {"deferred play, MIDI clock", 2, 3, mmc({0x03, 0xF7}), {EV_LOCATE, EV_CONTINUE_CLOCK}, 480},
      {"rewind", 0, 3, mmc({0x05, 0xF7}), {EV_LOCATE}, 0},
      {"play from another input", 0, 4, mmc({0x02, 0xF7}), {}, -1},
      // Locate to 01:00:00:00 at 25 frames a second (rate bits 01 in the hours byte).
      {"locate at 25 fps", 0, 3, mmc({0x44, 0x06, 0x01, 0x21, 0x00, 0x00, 0x00, 0x00, 0xF7}), {EV_LOCATE},
       3600 * 1920},
      {"locate with a wrong length", 0, 3, mmc({0x44, 0x06, 0x01, 0x21, 0x00, 0x00, 0x00, 0xF7}), {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.MutableSettings().sync.words[0] = c.sync;
    // Deferred play locates to where the engine is, so this tick is the 480 which that case
    // expects.
    engine.SetPlayTick(480);
    TB().locateTarget = -1;
    EXPECT_EQ(Poll(sysex(c.device, c.data.size()), c.data), c.events);
    EXPECT_EQ(TB().locateTarget.load(), c.locate);
  }
  doc.MutableSettings().sync.words[0] = 0;
  // Record strobe and exit go to the main window; stop too.
  window.Take();
  Poll(sysex(3, 5), mmc({0x06, 0xF7}));
  doc.SetTransportFlags(MPTRANSPORT_PLAY | MPTRANSPORT_RECORD);
  // Drops what the strobe and the flag change posted, so that the list below holds the exit and
  // the stop alone.
  window.Take();
  Poll(sysex(3, 5), mmc({0x07, 0xF7}));
  Poll(sysex(3, 5), mmc({0x01, 0xF7}));
  // Exit asks for play with the record bit removed, while stop asks for no flags at all.
  EXPECT_EQ(Deferred(), (std::vector<std::pair<WPARAM, LPARAM>>{{2, MPTRANSPORT_PLAY}, {2, 0}}));
  doc.SetTransportFlags(0);
}

TEST_F(MidiInput, TrackArmingWritesAreReadWithinTheMessage) {
  // Input uses device 0 unless told otherwise, so 0 has to be the sync input for these messages to
  // be heard.
  doc.MutableSettings().sync.words[1] = 0;
  SongOf({Conductor(), Track(0, {}), Track(1, {}), Track(2, {})});
  auto sysex = [](size_t length) {
    MidiEventRecord r = Input(0xF0);
    r.length = static_cast<INT>(length);
    return r;
  };
  // Tracks 1 and 3 ready: bits 5 and 0 of the bitmap's first two bytes.
  std::vector<BYTE> write = {0x7F, 0x7F, 0x06, 0x40, 0x04, 0x4F, 0x02, 0x20, 0x01, 0xF7};
  Poll(sysex(write.size()), write);
  EXPECT_EQ(Deferred(), (std::vector<std::pair<WPARAM, LPARAM>>{{6, 0}}));
  // Nothing dispatches the posted message in this test, so the call the window would make is made
  // by hand.
  doc.ApplyRemoteTrackArming();
  std::vector<DWORD> ready;
  // Index 0 is the conductor, so the three tracks are found at indexes 1 to 3.
  for (int i = 1; i <= 3; ++i) ready.push_back(doc.Tracks().GetAt(doc.Tracks().FindIndex(i))->m_data.record);
  EXPECT_EQ(ready, (std::vector<DWORD>{1, 0, 1}));
  // Each item of a write is a state of its own, told to the window once: the window applies one
  // state a message, so the last item's state is the one that stands.
  std::vector<BYTE> two = {0x7F, 0x7F, 0x06, 0x40, 0x06, 0x4F, 0x01, 0x20, 0x4F, 0x01, 0x40, 0xF7};
  Poll(sysex(two.size()), two);
  const std::vector<std::pair<WPARAM, LPARAM>> posts = Deferred();
  EXPECT_EQ(posts, (std::vector<std::pair<WPARAM, LPARAM>>{{6, 0}, {6, 0}}));
  for (size_t k = 0; k < posts.size(); ++k) doc.ApplyRemoteTrackArming();
  ready.clear();
  for (int i = 1; i <= 3; ++i) ready.push_back(doc.Tracks().GetAt(doc.Tracks().FindIndex(i))->m_data.record);
  // The last item's bitmap is the single byte 0x40, whose bit 6 is track 2. Track 3 would need a
  // second byte, and without one it counts as not ready.
  EXPECT_EQ(ready, (std::vector<DWORD>{0, 1, 0}));
  // An item whose count runs past the end of the message is not read.
  std::vector<BYTE> cut = {0x7F, 0x7F, 0x06, 0x40, 0x04, 0x4F, 0x7F, 0x20, 0x01, 0xF7};
  // The item claims 0x7F bytes but only two come before the F7, so no state is posted.
  Poll(sysex(cut.size()), cut);
  EXPECT_TRUE(Deferred().empty());
}

TEST_F(MidiInput, TimeCodeLockLossAndFullFrame) {
  doc.MutableSettings().sync.words[0] = 1;
  doc.MutableSettings().sync.words[1] = 2;
  // Status 0x10 reports that time code has locked, with the time packed into the length: rate and
  // hours in the top byte, then minutes, seconds and frames. It is accepted from device 0 although
  // the sync input is 2.
  MidiEventRecord locked = Input(0x10);
  locked.length = static_cast<INT>((0x20u << 24) | (0u << 16) | (2u << 8) | 0u);  // 00:00:02:00 at 25 fps
  EXPECT_EQ(Poll(locked), std::vector<int>{EV_START_TIMECODE});
  EXPECT_EQ(TB().startTarget.load(), 2 * 1920);
  EXPECT_EQ(Poll(Input(0x11)), std::vector<int>{EV_TIMECODE_LOST});
  std::vector<BYTE> full = {0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, 0x01, 0x00, 0xF7};
  MidiEventRecord r = Input(0xF0, 0, 0, 2);
  r.length = 9;
  // With the song playing, a full frame has to stop it as well as locate. The frame's 00:00:01:00
  // is one second, 1920 ticks.
  doc.SetTransportFlags(MPTRANSPORT_PLAY);
  EXPECT_EQ(Poll(r, full), (std::vector<int>{EV_STOP, EV_LOCATE}));
  EXPECT_EQ(TB().locateTarget.load(), 1920);
  doc.SetTransportFlags(0);
  // Outside time-code sync the engine records are taken but do nothing.
  doc.MutableSettings().sync.words[0] = 0;
  EXPECT_TRUE(Poll(locked).empty());
}

// The track's channel replaces the low four bits of the status, so 0x91 leaves as 0x95 for channel
// 5. The off channel is compared with the channel the note came in on: 1 blocks 0x91, and 16
// matches no channel.
TEST_F(MidiInput, ThruEchoesToTheCurrentTrackUnlessFilteredOrOnTheOffChannel) {
  SongOf({Conductor(), Track(5, {Block(0, Bar(2), {})})});
  doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
  struct Case {
    const char* name;
    DWORD mode, offChannel;
    int inFilter, thruFilter;
    MidiEventRecord record;
    std::vector<Midi> echoed;
  } cases[] = {
      {"note to the track's channel", 1, 16, 0, 0, Input(0x91, 60, 100), {{0, 0x95, 60, 100}}},
      {"control", 1, 16, 0, 0, Input(0xB2, 7, 99), {{0, 0xB5, 7, 99}}},
      {"off channel", 1, 1, 0, 0, Input(0x91, 60, 100), {}},
      {"thru filter", 1, 16, 0, FILTER_NOTE, Input(0x91, 60, 100), {}},
      {"input filter", 1, 16, FILTER_CONTROL, 0, Input(0xB2, 7, 99), {}},
      {"thru off", 0, 16, 0, 0, Input(0x91, 60, 100), {}},
      {"engine echoes itself", 2, 16, 0, 0, Input(0x91, 60, 100), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBrevanoDoc::MidiThruSettings thru;
    thru.mode = c.mode;
    thru.value = c.offChannel;
    ASSERT_EQ(doc.SetThruSettings(&thru), 1);
    FilterSettings f;
    f.in = c.inFilter;
    f.thru = c.thruFilter;
    ASSERT_EQ(doc.SetFilterSettings(&f), 1);
    // Cleared after the settings are applied, so that only what the record itself causes is
    // compared.
    engine.Clear();
    Poll(c.record);
    EXPECT_EQ(MidiOut("send"), c.echoed);
  }
}

// The current track changes while the input thread echoes: each echo goes to one track's port
// and channel, never half of each (run under the thread checker as well).
TEST_F(MidiInput, TheCurrentTrackChangesWhileInputIsEchoed) {
  SongOf({Conductor(), Track(5, {Block(0, Bar(2), {})}), Track(9, {Block(0, Bar(2), {})})});
  const POSITION tracks[2] = {doc.Tracks().FindIndex(1), doc.Tracks().FindIndex(2)};
  doc.SetCurrentTrack(tracks[0]);
  CBrevanoDoc::MidiThruSettings thru;
  thru.mode = 1;
  thru.value = 16;
  ASSERT_EQ(doc.SetThruSettings(&thru), 1);
  engine.Clear();
  constexpr int kInputs = 400;
  std::atomic<bool> done{false};
  // This thread does all the polling and sets done as its last act; the main thread keeps
  // switching tracks until then.
  std::thread input([&] {
    int last = 0;
    for (int i = 0; i < kInputs; ++i) {
      engine.PushInput(Input(0x91, 60, 100), {});
      doc.PollMidiInput(&last);
    }
    done = true;
  });
  for (int i = 0; !done; ++i) doc.SetCurrentTrack(tracks[i % 2]);
  input.join();
  int echoed = 0;
  // The log is read after the join, when the input thread can no longer add to it. Only note-ons
  // with a velocity count as echoes, so anything else the track changes may send does not disturb
  // the total.
  for (const Midi& m : MidiOut("send")) {
    if ((std::get<1>(m) & 0xF0) != 0x90 || std::get<3>(m) == 0) continue;
    ++echoed;
    const int channel = std::get<1>(m) & 0x0F;
    EXPECT_TRUE(channel == 5 || channel == 9) << channel;
  }
  // Equality shows that no echo was lost or sent twice while the track changed.
  EXPECT_EQ(echoed, kInputs);
}

// Times are in units of 100 ns, and bits 5 and 6 of the hours byte choose the rate. At 25 fps, 1
// second, 5 frames and 10 subframes give 10000000 + 2000000 + 40000, a subframe being a hundredth
// of a frame. Drop-frame counts real frames of 1001/30000 second: 00:01:00;02 is label 1802 less
// the 2 skipped, so 1800. One hour skips 2 labels in 54 of its 60 minutes, hence the 108.
TEST(TimeCode, ConversionPerRate) {
  struct Case {
    const char* name;
    BYTE h, m, s, f, sub;
    int64_t time;
  } cases[] = {
      {"24 fps", 0x00 | 1, 2, 3, 12, 0, ((1 * 60 + 2) * 60 + 3) * 10000000LL + 5000000},
      {"25 fps with subframes", 0x20, 0, 1, 5, 10, 10000000LL + 2000000 + 40000},
      {"30 fps", 0x60, 0, 0, 15, 0, 5000000},
      {"seconds flag clears the seconds", 0x20, 0, 0x45, 0, 0, 0},
      {"30 drop-frame, first minute", 0x40, 0, 1, 0, 0, 30 * 10000000LL * 1001 / 30000},
      // At 00:01:00;02 the count has dropped two labels: frame 1800 of the song.
      {"30 drop-frame, minute 1", 0x40, 1, 0, 2, 0, 1800 * 10000000LL * 1001 / 30000},
      {"30 drop-frame, skipped label", 0x40, 1, 0, 0, 0, 1800 * 10000000LL * 1001 / 30000},
      // Minute 10 keeps its first labels: 10 minutes less 18 dropped pairs.
      {"30 drop-frame, minute 10", 0x40, 10, 0, 0, 0, (18000 - 18) * 10000000LL * 1001 / 30000},
      {"30 drop-frame, one hour", 0x41, 0, 0, 0, 0, (108000 - 108) * 10000000LL * 1001 / 30000},
  };
  for (const Case& c : cases) {
    int64_t t = -1;
    EXPECT_EQ(SmpteToTime(c.h, c.m, c.s, c.f, c.sub, &t), 1) << c.name;
    EXPECT_EQ(t, c.time) << c.name;
  }
  // With nowhere to put the result, the call must return 0 instead of writing.
  EXPECT_EQ(SmpteToTime(0, 0, 0, 0, 0, nullptr), 0);
}

}  // namespace
}  // namespace transporttest
