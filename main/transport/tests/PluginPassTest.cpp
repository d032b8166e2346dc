// MIDI plug-ins of the song and of its tracks in the transport's passes: what playback collects
// goes through the track's plug-ins and then the song's before it is sent; MIDI input reaches
// the song's plug-ins as input and as thru, the current track's plug-ins see the thru, and what
// the plug-ins leave (moved, changed, deleted) is what is echoed and recorded.
#include "main/transport/tests/FakeMidiPlugin.h"
#include "main/transport/tests/KeepingRecorder.h"
#include "main/transport/tests/TransportFixture.h"

namespace transporttest {
namespace {

using namespace zep::transport;

constexpr int64_t kHalfSecond = 5000000;
constexpr DWORD kInput = 0x40, kThru = 0x20, kEcho = 0x10;

MidiEventRecord Input(BYTE status, BYTE d1, BYTE d2) {
  MidiEventRecord r{};
  r.status = status;
  r.data1 = d1;
  r.data2 = d2;
  return r;
}

// Keys of the note events of a call, in the order met.
std::vector<int> Keys(const FakeMidiPlugin::Call& c) {
  std::vector<int> keys;
  for (const tagMPEVENT& e : c.events)
    if (e.kind == EVK_NOTE || e.kind == EVK_NOTEOFF) keys.push_back(e.bytes[0]);
  return keys;
}

// Every note one octave up in calls of the occasion.
auto OctaveUp(DWORD occasion) {
  return [occasion](tagMPEVENT& e, DWORD occasions, bool*) {
    if (!(occasions & occasion) || e.kind != EVK_NOTE) return false;
    e.bytes[0] = static_cast<BYTE>(e.bytes[0] + 12);
    return true;
  };
}

class PluginPasses : public TransportTest {
 protected:
  CPluginManager* TrackPlugins(int index) { return doc.GetTrackPluginManager(doc.Tracks().FindIndex(index)); }
  CPluginManager* SongPlugins() { return doc.GetMasterPluginManager(); }
};

TEST_F(PluginPasses, PlaybackGoesThroughTheTracksPluginsThenTheSongs) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(2), {Note(0, 0, 60, 100, 10)})}),
          Track(1, {Block(0, Bar(2), {Note(480, 0, 62, 100, 10), Note(960, 0, 64, 100, 10)})})});
  FakeMidiPlugin first(TrackPlugins(1), MPOCCASION_PLAYBACK);
  first.edit = OctaveUp(MPOCCASION_PLAYBACK);
  FakeMidiPlugin song(SongPlugins(), MPOCCASION_PLAYBACK);
  song.edit = [](tagMPEVENT& e, DWORD, bool* drop) {
    *drop = e.kind == EVK_NOTE && e.bytes[0] == 62;
    return false;
  };
  FakeMidiPlugin inputOnly(SongPlugins(), kInput);
  Attach();
  ASSERT_TRUE(doc.SetPosition(0, FALSE));
  engine.Clear();
  engine.SetState(ENGINE_STATE_RUNNING);
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  doc.AdvanceSchedule(kHalfSecond);
  doc.AdvanceSchedule(kHalfSecond);
  // The first track's note an octave up, with its note-off; the second track's 62 taken out.
  EXPECT_EQ(MidiOut(), (std::vector<Midi>{{0, 0x90, 72, 100}, {10, 0x80, 72, 64}, {960, 0x91, 64, 100},
                                           {970, 0x81, 64, 64}}));
  // The track's plug-in met only its own track; the song's met the first track's note as the
  // track's plug-in had left it.
  std::vector<int> trackKeys, songKeys;
  for (const auto& c : first.Calls())
    for (int k : Keys(c)) trackKeys.push_back(k);
  for (const auto& c : song.Calls())
    for (int k : Keys(c)) songKeys.push_back(k);
  EXPECT_EQ(trackKeys, (std::vector<int>{60}));
  EXPECT_EQ(songKeys, (std::vector<int>{72, 62, 64}));
  EXPECT_TRUE(inputOnly.Calls().empty());
  doc.StopPlayback(0);
}

TEST_F(PluginPasses, TheSongsPlayedOutputPluginsSeeEachChunkBeforeItIsSentAndEveryPassSeesTheMarkers) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(2), {Note(0, 0, 60, 100, 10), Note(480, 0, 62, 100, 10)})}),
          Track(1, {Block(0, Bar(2), {Note(960, 0, 64, 100, 10)})})});
  FakeMidiPlugin played(SongPlugins(), MPOCCASION_REALTIME);
  played.edit = [](tagMPEVENT& e, DWORD, bool* drop) {
    *drop = e.kind == EVK_NOTE && e.bytes[0] == 62;
    return false;
  };
  FakeMidiPlugin song(SongPlugins(), MPOCCASION_PLAYBACK);
  FakeMidiPlugin track(TrackPlugins(2), MPOCCASION_PLAYBACK);
  Attach();
  ASSERT_TRUE(doc.SetPosition(0, FALSE));
  engine.Clear();
  engine.SetState(ENGINE_STATE_RUNNING);
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  doc.AdvanceSchedule(kHalfSecond);
  doc.AdvanceSchedule(kHalfSecond);
  doc.StopPlayback(0);
  // The note the played-output plug-in took out is not sent, nor any note-off of it.
  EXPECT_EQ(MidiOut(), (std::vector<Midi>{{0, 0x90, 60, 100}, {10, 0x80, 60, 64}, {960, 0x91, 64, 100},
                                           {970, 0x81, 64, 64}}));
  std::vector<int> keys;
  for (const auto& c : played.Calls()) {
    EXPECT_TRUE(c.occasions & MPOCCASION_REALTIME);
    EXPECT_FALSE(c.occasions & MPOCCASION_PLAYBACK) << "the played chunk is not the song's pass";
    for (int k : Keys(c)) keys.push_back(k);
  }
  EXPECT_EQ(keys, (std::vector<int>{60, 62, 64})) << "each event once, as the song's plug-ins left it";
  // The start marker reaches the song's and the track's plug-ins as an empty slice.
  for (FakeMidiPlugin* p : {&song, &track}) {
    const auto starts = p->CallsWith(RANGE_START);
    ASSERT_FALSE(starts.empty());
    EXPECT_TRUE(starts[0].events.empty());
    EXPECT_TRUE(starts[0].occasions & MPOCCASION_PLAYBACK);
  }
}

// Start and stop markers collect nothing but still reach the plug-ins, as empty slices with the
// playback bit; what a plug-in adds at a stop goes out at the stop's tick.
TEST_F(PluginPasses, StartStopAndLoopMarkersReachThePluginsAsEmptySlices) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(0, 0, 60, 100, 10)})})});
  doc.SetLocatorRange({TRUE, Bar(2), Bar(3)});
  constexpr DWORD kMarkers = MPOCCASION_START | MPOCCASION_STOP;
  FakeMidiPlugin song(SongPlugins(), MPOCCASION_PLAYBACK | kMarkers);
  FakeMidiPlugin track(TrackPlugins(1), MPOCCASION_PLAYBACK | kMarkers);
  song.add = [](const EventRange& r) {
    std::vector<tagMPEVENT> out;
    if (!(r.occasions & MPOCCASION_STOP)) return out;
    tagMPEVENT off{};
    off.kind = EVK_NOTEOFF;
    off.time = r.end;
    off.format = MPTIME_TICKS;
    off.port = 1;  // the song's port of the tracks
    off.bytes[0] = 70;
    out.push_back(off);
    return out;
  };
  Attach();
  ASSERT_TRUE(doc.SetPosition(0, FALSE));
  engine.Clear();
  engine.SetState(ENGINE_STATE_RUNNING);
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  for (int i = 0; i < 8; ++i) doc.AdvanceSchedule(kHalfSecond);  // four seconds: the loop turns once
  doc.StopPlayback(0);
  struct Marker {
    DWORD occasions;
    int64_t tick;
    bool operator==(const Marker&) const = default;
  };
  for (FakeMidiPlugin* p : {&song, &track}) {
    std::vector<Marker> seen;
    for (const auto& c : p->Calls()) {
      if (!(c.occasions & kMarkers)) continue;
      EXPECT_EQ(c.start, c.end);
      EXPECT_TRUE(c.events.empty());
      seen.push_back({c.occasions, c.start});
    }
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], (Marker{0x10001, 0}));
    EXPECT_EQ(seen[1], (Marker{0x20001, Bar(3)}));
    EXPECT_EQ(seen[2], (Marker{0x10001, Bar(2)}));
    EXPECT_EQ(seen.back().occasions, 0x20001u);
  }
  // The song's note-off at the loop's end was sent there, on the port it named.
  bool sentAtLoopEnd = false;
  for (const auto& [tick, status, key, velocity] : MidiOut())
    if ((status & 0xF0) == 0x80 && key == 70 && tick == Bar(3)) sentAtLoopEnd = true;
  EXPECT_TRUE(sentAtLoopEnd);
}

class InputPasses : public PluginPasses {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    SongOf({Conductor(), Track(5, {Block(0, Bar(2), {})})});
    doc.SetEngine(&engine);
    doc.StopMidiInputThread();  // the test polls
    doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
    Thru(1);
    engine.Clear();
    window.Take();
  }
  void Thru(DWORD mode) {
    CBrevanoDoc::MidiThruSettings thru;
    thru.mode = mode;
    thru.value = 16;
    ASSERT_EQ(doc.SetThruSettings(&thru), 1);
  }
  void Poll(std::vector<MidiEventRecord> records = {}) {
    for (const MidiEventRecord& r : records) engine.PushInput(r, {});
    doc.PollMidiInput(&m_last);
  }
  std::vector<Midi> Echoed() {
    std::vector<Midi> out = MidiOut("send");
    engine.Clear();
    return out;
  }
  int m_last = 0;
};

TEST_F(InputPasses, InputReachesTheSongsPluginsOnceAndTheThruIsEchoedAsTheyLeftIt) {
  FakeMidiPlugin song(SongPlugins(), kInput | kThru);
  song.edit = OctaveUp(kThru);
  Poll({Input(0x91, 60, 100), Input(0xB2, 7, 99)});
  EXPECT_EQ(Echoed(), (std::vector<Midi>{{0, 0x95, 72, 100}, {0, 0xB5, 7, 99}}));
  const auto input = song.CallsWith(kInput), thru = song.CallsWith(kThru);
  ASSERT_EQ(input.size(), 1u);
  ASSERT_EQ(thru.size(), 1u);
  EXPECT_EQ(input[0].events.size(), 2u);
  EXPECT_EQ(Keys(input[0]), (std::vector<int>{60}));  // input is read only
  EXPECT_EQ(input[0].occasions, 0x80000u | kInput);
  // A pass without input hands nothing again.
  Poll();
  EXPECT_EQ(song.CallsWith(kInput).size(), 1u);
  EXPECT_TRUE(Echoed().empty());
}

TEST_F(InputPasses, WhatThePluginsDoToTheThruIsWhatIsEchoed) {
  struct Case {
    const char* name;
    DWORD mode;
    DWORD occasion;  // where the plug-in sits: the song's thru pass, or the current track's echo pass
    std::function<bool(tagMPEVENT&, DWORD, bool*)> edit;
    std::vector<Midi> echoed;
  } cases[] = {
      {"the song's plug-in drops notes", 1, kThru,
       [](tagMPEVENT& e, DWORD, bool* drop) {
         *drop = e.kind == EVK_NOTE;
         return false;
       },
       {{0, 0xB5, 7, 99}}},
      {"the track's plug-in changes the note", 1, kEcho, OctaveUp(kEcho), {{0, 0x95, 72, 100}, {0, 0xB5, 7, 99}}},
      {"the track's plug-in hears nothing while the engine echoes", 2, kEcho, OctaveUp(kEcho), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Thru(c.mode);
    Echoed();  // a track change releases the notes the last case left sounding
    FakeMidiPlugin plugin(c.occasion == kEcho ? TrackPlugins(1) : SongPlugins(), c.occasion);
    plugin.edit = c.edit;
    Poll({Input(0x91, 60, 100), Input(0xB2, 7, 99)});
    EXPECT_EQ(Echoed(), c.echoed);
    EXPECT_EQ(plugin.Calls().empty(), c.mode != 1);
  }
}

TEST_F(InputPasses, AThruEventMovedLaterWaitsForItsTick) {
  FakeMidiPlugin song(SongPlugins(), kThru);
  song.edit = [](tagMPEVENT& e, DWORD, bool*) {
    e.time += 100;
    return true;
  };
  engine.SetPlayTick(1000);
  Poll({Input(0x91, 60, 100)});
  EXPECT_TRUE(Echoed().empty());
  engine.SetPlayTick(1099);
  Poll();
  EXPECT_TRUE(Echoed().empty());
  engine.SetPlayTick(1100);
  Poll();
  EXPECT_EQ(Echoed(), (std::vector<Midi>{{0, 0x95, 60, 100}}));
  Poll();
  EXPECT_TRUE(Echoed().empty());
}

TEST_F(InputPasses, TheRecorderTakesTheThruAsThePluginsLeftItAtThePlayPosition) {
  KeepingRecorder recorder;
  doc.SetRecorder(&recorder);
  FakeMidiPlugin song(SongPlugins(), kThru);
  song.edit = OctaveUp(kThru);
  engine.SetPlayTick(1920);
  MidiEventRecord note = Input(0x91, 60, 100);
  note.position = 7;
  Poll({note});
  while (doc.PendingRecordInput()) doc.DeliverRecordInput();
  ASSERT_EQ(recorder.input.size(), 1u);
  EXPECT_EQ(recorder.input[0].bytes, (std::vector<BYTE>{72, 100}));
  EXPECT_EQ(recorder.input[0].time, 1920);
  // The engine's own echo: the input is recorded as it came, before any plug-in.
  Thru(2);
  recorder.input.clear();
  Poll({note});
  while (doc.PendingRecordInput()) doc.DeliverRecordInput();
  ASSERT_EQ(recorder.input.size(), 1u);
  EXPECT_EQ(recorder.input[0].bytes, (std::vector<BYTE>{60, 100}));
  EXPECT_EQ(recorder.input[0].time, 7);
  doc.SetRecorder(nullptr);
}

TEST_F(InputPasses, MonitoringPluginsSeeThePlayedAndEchoedStream) {
  FakeMidiPlugin monitor(SongPlugins(), kEcho);
  Poll({Input(0x91, 60, 100)});
  Echoed();
  // The next pass hands the monitor what was echoed in the last.
  engine.SetPlayTick(40);
  Poll();
  std::vector<int> keys;
  for (const auto& c : monitor.Calls())
    for (int k : Keys(c)) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<int>{60, 60}));  // the thru list, then the echo among what sounds
}

}  // namespace
}  // namespace transporttest
