// Playback scheduling against the logging engine: what a run hands the engine, for notes,
// loops, repeat marks, song end, lead-ins, clicks, mute states and latency.
#include <algorithm>

#include "interfaces/MPGuids.h"
#include "main/host/SongValues.h"
#include "main/transport/tests/TransportFixture.h"

namespace transporttest {
namespace {

constexpr int64_t kHalfSecond = 5000000;

Ev Mark(int tick, BYTE type, BYTE count = 0) { return Meta(tick, {0x7F, 0x43, 0x00, 0x02, type, 0, count, 0}); }

class Scheduling : public TransportTest {
 protected:
  // A run from `tick`, started by the start handler, then `steps` half-second refills.
  void Run(int tick, int steps, DWORD flags = 0) {
    Attach();
    Start(tick, steps, flags);
  }
  // The same on a song attached already.
  void Start(int tick, int steps, DWORD flags = 0) {
    doc.SetTransportFlags(flags);  // attaching locates, which ends a recording
    ASSERT_TRUE(doc.SetPosition(tick, FALSE));
    engine.Clear();
    engine.SetState(ENGINE_STATE_RUNNING);
    ASSERT_EQ(doc.StartPlaybackA(), 1);
    for (int i = 0; i < steps; ++i) doc.AdvanceSchedule(kHalfSecond);
  }
  // Attached, with the engine echoing the input to the current track ("Direct Thru").
  void AttachWithDirectThru() {
    Attach();
    CBrevanoDoc::MidiThruSettings thru;
    thru.mode = 2;
    ASSERT_EQ(doc.SetThruSettings(&thru), 1);
  }
};

TEST_F(Scheduling, NotesEndAfterTheirDurationAcrossRefillSteps) {
  // A look-ahead of exactly half a second: the first refill ends at tick 960.
  doc.SetSampleRate(98304);
  SongOf({Conductor(), Track(2, {Block(0, Bar(2), {Note(700, 0, 60, 100, 480, 40), Note(1000, 0, 62, 0, 0),
                                                   Note(1200, 0, 64, 90, 0)})})});
  Run(0, 2);
  EXPECT_EQ(MidiOut(), (std::vector<Midi>{{700, 0x92, 60, 100},
                                           {1000, 0x82, 62, 64},  // velocity 0: a note-off of velocity 64
                                           {1180, 0x82, 60, 40},
                                           {1200, 0x92, 64, 90},
                                           {1201, 0x82, 64, 64}}));  // no length: it ends a tick later
}

TEST_F(Scheduling, LoopRangesJumpOrRestart) {
  struct Case {
    const char* name;
    int start, end;
    std::vector<int> jumps;  // positions of the jump records after the run's own
    int restart;             // loop restart tick the tick handler waits for
  } cases[] = {
      {"seamless loop from measure 2", Bar(2), Bar(5), {Bar(2), Bar(2), Bar(2)}, 0},
      {"loop from the top stops and starts again", 0, Bar(3), {}, Bar(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(0, 0, 60, 100, 10)})})});
    doc.SetLocatorRange({TRUE, c.start, c.end});
    Run(0, 40);  // twenty seconds: the measure-2 loop passes 15360 at 8, 14 and 20 s
    std::vector<int> jumps = PositionsOf(33);
    ASSERT_FALSE(jumps.empty());
    jumps.erase(jumps.begin());
    EXPECT_EQ(jumps, c.jumps);
    EXPECT_EQ(TB().loopRestartTick, c.restart);
    doc.StopPlayback(0);
    doc.SetEngine(nullptr);
  }
}

// What playback sent, for the monitoring side and the meters: every note at the ticks played
// since the start (across the loop's jump), every stretch closed by a kind-1 record at its end.
TEST_F(Scheduling, ThePlayedStreamCountsRunningTicksAndEndsEveryStretch) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(480, 0, 60, 100, 10), Note(Bar(2) + 480, 0, 62, 100, 10)})})});
  doc.SetLocatorRange({TRUE, Bar(2), Bar(3)});
  Run(0, 10);  // five seconds: measure 1, then the loop's measure 2 twice and a half
  const std::vector<Played> stream = PlayedStream();
  std::vector<std::pair<int64_t, int64_t>> notes, ends;
  for (const Played& p : stream) {
    if (p.kind == EVK_NOTE) notes.emplace_back(p.time, p.due);
    if (p.kind == EVK_OTHER) {
      ends.emplace_back(p.time, p.due);
      EXPECT_EQ(p.value, 0);  // no audio client: no sounding notes ended for it
    }
  }
  EXPECT_EQ(notes, (std::vector<std::pair<int64_t, int64_t>>{
                       {480, 480}, {Bar(2) + 480, Bar(2) + 480}, {Bar(2) + 480, Bar(3) + 480}}));
  // The loop's end and the jump back both stand at the ticks played so far.
  for (auto end : {std::pair<int64_t, int64_t>{Bar(3), Bar(3)}, {Bar(2), Bar(3)}, {Bar(3), Bar(4)}})
    EXPECT_NE(std::find(ends.begin(), ends.end(), end), ends.end()) << end.first << " " << end.second;
  // The stream is in running-tick order, each stretch's end after what it sent.
  for (size_t i = 1; i < stream.size(); ++i) EXPECT_LE(stream[i - 1].due, stream[i].due) << i;
  ASSERT_FALSE(stream.empty());
  EXPECT_EQ(stream.back().kind, EVK_OTHER);
  doc.StopPlayback(0);
}

// With nothing taking the played stream (no input thread on this engine), it keeps the newest.
TEST_F(Scheduling, ThePlayedStreamKeepsItsNewestWhenNothingTakesIt) {
  constexpr int kNotes = 70000, kLimit = 1 << 16;
  std::vector<Ev> notes;
  for (int i = 0; i < kNotes; ++i) notes.push_back(Note(i, 0, static_cast<BYTE>(36 + i % 60), 100, 1));
  SongOf({Conductor(), Track(0, {Block(0, kNotes + 10, notes)})});
  Run(0, 0);
  doc.ScheduleRange(0, kNotes, doc.TickToTime(0), doc.TickToTime(kNotes), zep::transport::RANGE_SONG, FALSE);
  const std::vector<Played> stream = PlayedStream();
  ASSERT_EQ(stream.size(), static_cast<size_t>(kLimit));
  EXPECT_EQ(stream.back(), (Played{EVK_OTHER, kNotes, 0, kNotes}));
  // The oldest went: the notes left (among the clicks) run up to the end without a gap.
  std::vector<int64_t> kept;
  for (const Played& p : stream)
    if (p.kind == EVK_NOTE) kept.push_back(p.time);
  ASSERT_FALSE(kept.empty());
  EXPECT_GT(kept.front(), 0);
  EXPECT_EQ(kept.back(), kNotes - 1);
  for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i], kept[i - 1] + 1) << i;
  doc.StopPlayback(0);
}

// A muted block is left out of playback while its cursor keeps pace with the song: unmuted
// mid-run it goes on from where the song is, never sending what was passed while muted.
TEST_F(Scheduling, AMutedBlockSendsNothingAndResumesInStep) {
  BlockSpec muted = Block(Bar(2), Bar(5), {Note(480, 0, 62, 100, 10), Note(Bar(3) + 480, 0, 64, 100, 10)});
  muted.data.recordState = kBlockMuted;
  SongOf({Conductor(), Track(0, {Block(0, Bar(2), {Note(480, 0, 60, 100, 10)}), muted})});
  Run(0, 8);  // four seconds at 120 bpm: past the muted block's first note
  CBlock* block = SongList<CBlock>::GetAt(SongList<CTrack>::GetAt(doc.Tracks().FindIndex(1))->Blocks().FindIndex(1));
  block->m_data.recordState = 0;
  for (int i = 0; i < 8; ++i) doc.AdvanceSchedule(kHalfSecond);
  std::vector<Midi> ons;
  for (const Midi& m : MidiOut())
    if ((std::get<1>(m) & 0xF0) == 0x90) ons.push_back(m);
  EXPECT_EQ(ons, (std::vector<Midi>{{480, 0x90, 60, 100}, {Bar(4) + 480, 0x90, 64, 100}}));
  doc.StopPlayback(0);
}

TEST_F(Scheduling, LoopFromTheTopRestartsThroughStopLocateAndStart) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(0, 0, 60, 100, 10)})})});
  doc.SetLocatorRange({TRUE, 0, Bar(3)});
  engine.FollowCommands(true);
  Run(0, 12);
  engine.SetPlayTick(Bar(3));
  engine.Clear();
  doc.SetTransportEvent(zep::transport::EV_TICK);
  ASSERT_TRUE(WaitFor([](const std::vector<std::string>& calls) {
    return std::find(calls.begin(), calls.end(), "TransportCommand 1 0") != calls.end();
  }));
  const auto calls = engine.Calls();
  const auto stop = std::find(calls.begin(), calls.end(), "TransportCommand 0 0");
  const auto locate = std::find(calls.begin(), calls.end(), "SetPosition 0");
  const auto start = std::find(calls.begin(), calls.end(), "TransportCommand 1 0");
  EXPECT_LT(stop, locate);
  EXPECT_LT(locate, start);
}

TEST_F(Scheduling, RepeatMarksJumpAndStopExceptWhileRecording) {
  struct Case {
    const char* name;
    std::vector<Ev> marks;
    bool recording;
    std::vector<int> jumps, stops;
  } cases[] = {
      {"repeat once", {Mark(Bar(2), 0, 0), Mark(Bar(5), 1)}, false, {Bar(2)}, {}},
      {"D.C. then Fine", {Mark(Bar(2), 6), Mark(Bar(4), 5)}, false, {0}, {Bar(2)}},
      {"Fine ignored while recording", {Mark(Bar(2), 6), Mark(Bar(4), 5)}, true, {0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongOf({Conductor(c.marks), Track(0, {Block(0, Bar(9), {Note(0, 0, 60, 100, 10)})})});
    Run(0, 30, c.recording ? MPTRANSPORT_RECORD : 0);
    std::vector<int> jumps = PositionsOf(33);
    ASSERT_FALSE(jumps.empty());
    jumps.erase(jumps.begin());
    EXPECT_EQ(jumps, c.jumps);
    EXPECT_EQ(PositionsOf(34), c.stops);
    doc.StopPlayback(0);
    doc.SetTransportFlags(0);
    doc.SetEngine(nullptr);
  }
}

// A run given a stop tick (measure 2's end) sends what starts before it, the last tick before
// the bar line included, and nothing from the bar line on; the notes still sounding end there.
// Once the engine halts at the stop record the run stops and leaves the position at the bar
// line, told before the stop; the next run has no stop tick.
TEST_F(Scheduling, ARunGivenAStopTickEndsThere) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(Bar(2), 0, 60, 100, 10), Note(Bar(3) - 1, 0, 62, 90, 480),
                                                   Note(Bar(3), 0, 64, 80, 10), Note(Bar(3) + 1, 0, 65, 80, 10)})})});
  doc.SetPlayStop(Bar(3));
  Run(Bar(2), 20);
  EXPECT_EQ(MidiOut(), (std::vector<Midi>{{Bar(2), 0x90, 60, 100},
                                           {Bar(2) + 10, 0x80, 60, 64},
                                           {Bar(3) - 1, 0x90, 62, 90},
                                           {Bar(3), 0x80, 62, 64}}));
  EXPECT_EQ(PositionsOf(34), std::vector<int>{Bar(3)});
  // The engine stops at the record, short of the bar line by a little.
  engine.SetState(0);
  engine.SetPlayTick(Bar(3) - 7);
  engine.Clear();
  window.Take();
  doc.OnTransportTick();
  ASSERT_TRUE(WaitFor([](const std::vector<std::string>& calls) {
    return std::find(calls.begin(), calls.end(), "SetPosition " + std::to_string(Bar(3))) != calls.end();
  }));
  EXPECT_EQ(doc.GetSongPosition(), Bar(3));
  EXPECT_FALSE(doc.GetTransportFlags() & MPTRANSPORT_PLAY);
  int told = -1;
  for (const Posted& p : window.Take()) {
    if (p.message == WM_DOC_NOTIFY && p.wParam == 8) told = static_cast<int>(p.lParam);
    if (p.message == WM_DOC_NOTIFY && p.wParam == 7 && !(p.lParam & MPTRANSPORT_PLAY)) {
      EXPECT_EQ(told, Bar(3)) << "the position is told before the stop";
      break;
    }
  }
  EXPECT_EQ(TB().playStopTick.load(), 0);

  // The next run plays on past the bar line.
  doc.SetEngine(nullptr);
  Run(Bar(2), 20);
  EXPECT_TRUE(PositionsOf(34).empty());
  const std::vector<Midi> out = MidiOut();
  EXPECT_NE(std::find(out.begin(), out.end(), Midi{Bar(3), 0x90, 64, 80}), out.end());
  doc.StopPlayback(0);
}

// A user's stop before the stop tick is reached leaves the position where the run was.
TEST_F(Scheduling, AStopBeforeTheStopTickLeavesThePosition) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(Bar(2), 0, 60, 100, 10)})})});
  doc.SetPlayStop(Bar(3));
  Run(Bar(2), 1);
  engine.SetPlayTick(Bar(2) + 960);
  engine.Clear();
  doc.StopPlayback(0);
  const auto calls = engine.Calls();
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "SetPosition " + std::to_string(Bar(3))), calls.end());
  EXPECT_EQ(TB().playStopTick.load(), 0);
}

TEST_F(Scheduling, SongEndStopsAtTheThirdMeasureAfterTheLastEvent) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(10) + 960, {Note(Bar(10) + 100, 0, 60, 100, 10)})})});
  Run(0, 0);
  EXPECT_EQ(TB().songEndTick, Bar(13));
  doc.StopPlayback(0);
  doc.SetTransportFlags(MPTRANSPORT_RECORD);
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  EXPECT_EQ(TB().songEndTick, 0);
  // The tick stops the run once the engine passes the song-end tick.
  doc.StopPlayback(0);
  doc.SetTransportFlags(0);
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  engine.SetPlayTick(Bar(13));
  engine.Clear();
  doc.OnTransportTick();
  EXPECT_TRUE(WaitFor([](const std::vector<std::string>& calls) {
    return std::find(calls.begin(), calls.end(), "TransportCommand 0 0") != calls.end();
  }));
}

// A plug-in's request to play past the song's end (the song value that clears the song-end
// stop) holds for the next run alone: the stop arms it again.
TEST_F(Scheduling, APluginsRequestToPlayPastTheSongEndHoldsForOneRun) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(10) + 960, {Note(Bar(10) + 100, 0, 60, 100, 10)})})});
  zep::host::CSongValues values(&doc, nullptr);
  ASSERT_EQ(values.SetData(MPDATA_CLEARSTATE, 0, 0, nullptr), S_OK);
  Run(0, 0);
  EXPECT_EQ(TB().songEndTick, 0);
  doc.StopPlayback(0);
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  EXPECT_EQ(TB().songEndTick, Bar(13));
  doc.StopPlayback(0);
}

TEST_F(Scheduling, LeadInsCountClicksOrPlayTheMeasuresBefore) {
  struct Case {
    const char* name;
    int playback;
    size_t clicks;
    bool notePlayed;
  } cases[] = {
      {"clicks only", 0, 8, false},
      {"playback during the lead-in", 4, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(Bar(4), 0, 61, 100, 10)})})});
    RecordPlaybackSettings rp;
    rp.leadInPlayback = c.playback;
    rp.leadInMeasures = 2;
    ASSERT_EQ(doc.SetRecordPlaybackSettings(&rp), 1);
    Attach();
    doc.SetTransportFlags(MPTRANSPORT_RECORD);
    ASSERT_TRUE(doc.SetPosition(Bar(5), FALSE));
    engine.Clear();
    ASSERT_EQ(doc.StartPlaybackA(), 1);
    EXPECT_NE(std::find(engine.Calls().begin(), engine.Calls().end(), "TransportCommand 2 0"), engine.Calls().end());
    // Every lead-in record carries the recording start; the lead-in end follows them.
    std::vector<int> clickOns;
    bool played = false;
    for (const LoggedRecord& r : engine.Records()) {
      if (r.record.status == 32) break;
      if (r.record.status == (0x70 | 9)) clickOns.push_back(r.record.position);
      if (r.record.status == 0x90 && r.record.data1 == 61) played = r.record.position == Bar(5);
    }
    EXPECT_EQ(clickOns, std::vector<int>(c.clicks, Bar(5)));
    EXPECT_EQ(PositionsOf(32), std::vector<int>{Bar(5)});
    EXPECT_EQ(played, c.notePlayed);
    doc.StopPlayback(0);
    doc.SetTransportFlags(0);
    doc.SetEngine(nullptr);
  }
}

TEST_F(Scheduling, ClicksFollowTheBeatsShiftedByTheMidiDelay) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {})})});
  doc.MutableSettings().midiOffsetTime = 100000;  // 10 ms: 19.2 ticks at 120 beats a minute
  Run(0, 0);
  std::vector<int> ons = PositionsOf(0x70 | 9);
  ASSERT_GE(ons.size(), 3u);
  EXPECT_EQ(std::vector<int>(ons.begin(), ons.begin() + 3), (std::vector<int>{19, 979, 1939}));
  const auto on = OfStatus(0x70 | 9);
  EXPECT_EQ(on[0].record.data1, 32);  // accented
  EXPECT_EQ(on[0].record.data2, 127);
  EXPECT_EQ(on[1].record.data2, 64);  // unaccented
}

TEST_F(Scheduling, MuteStatesFollowSoloAndMuteAndTheClick) {
  auto track = [](DWORD solo, DWORD mute, int transpose) {
    TrackSpec t = Track(0, {});
    t.data.solo = solo;
    t.data.mute = mute;
    t.data.transpose = transpose;
    return t;
  };
  struct Case {
    const char* name;
    std::vector<TrackSpec> tracks;
    int click;
    std::vector<WORD> words;
  } cases[] = {
      {"one soloed", {Conductor(), track(1, 0, 0), track(0, 0, 0), track(0, 1, 0)}, 0,
       {2, 128, 0, 0, 1, 0, 1, 0}},
      {"muted only", {Conductor(), track(0, 0, 3), track(0, 1, 0)}, 0, {2, 128, 0, 3, 1, 0}},
      {"click sounding", {Conductor(), track(0, 0, 0)}, 1, {0, 128, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongOf(c.tracks);
    doc.SetClick(c.click, 1);
    Attach();
    doc.PushTrackMuteStates();
    ASSERT_FALSE(engine.PortTables().empty());
    EXPECT_EQ(engine.PortTables().back(), c.words);
    doc.SetEngine(nullptr);
  }
}

// A track change the engine keeps by track number reaches it at once, while the song plays:
// mute, solo and transposition, a moved or inserted track (the numbers shift), and an undo.
TEST_F(Scheduling, TrackEditsPushThePlayStatesAtOnce) {
  SongOf({Conductor(), Track(0, {}), Track(1, {}), Track(2, {})});
  Attach();
  doc.SetTransportFlags(MPTRANSPORT_PLAY);
  auto track = [&](int i) { return doc.Tracks().FindIndex(i); };
  auto change = [&](int i, const std::function<void(TrackData&)>& edit) {
    ASSERT_TRUE(doc.BeginUndo("Change"));
    TrackData d;
    ASSERT_TRUE(doc.GetTrackData(track(i), &d));
    edit(d);
    EXPECT_NE(doc.SetTrackData(track(i), &d, TRUE), nullptr);
    doc.EndUndo(TRUE);
  };
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::vector<WORD> words;  // the last table the engine got; empty: none sent
  } cases[] = {
      {"mute", [&] { change(1, [](TrackData& d) { d.mute = 1; }); }, {2, 128, 1, 0, 0, 0, 0, 0}},
      {"transpose", [&] { change(2, [](TrackData& d) { d.transpose = 5; }); }, {2, 128, 1, 0, 0, 5, 0, 0}},
      {"transpose off", [&] { change(2, [](TrackData& d) { d.transposeOn = 0; }); }, {2, 128, 1, 0, 0, 128, 0, 0}},
      {"solo", [&] { change(3, [](TrackData& d) { d.solo = 1; }); }, {2, 128, 1, 0, 1, 128, 0, 0}},
      {"undo of the solo", [&] { ASSERT_TRUE(doc.Undo()); }, {2, 128, 1, 0, 0, 128, 0, 0}},
      {"name only", [&] { change(3, [](TrackData& d) { d.name = "x"; }); }, {}},
      {"muted track moved last",
       [&] {
         ASSERT_TRUE(doc.BeginUndo("Move"));
         EXPECT_NE(doc.MoveTrack(track(1), track(3)), nullptr);
         doc.EndUndo(TRUE);
       },
       {2, 128, 0, 128, 0, 0, 1, 0}},
      {"track inserted first",
       [&] {
         ASSERT_TRUE(doc.BeginUndo("Insert"));
         TrackData d;
         d.number = 1;
         EXPECT_NE(doc.InsertTrack(&d, TRUE, 0), nullptr);
         doc.EndUndo(TRUE);
       },
       {2, 128, 0, 0, 0, 128, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.Clear();
    c.edit();
    const auto tables = engine.PortTables();
    if (c.words.empty()) {
      EXPECT_TRUE(tables.empty());
    } else {
      ASSERT_FALSE(tables.empty());
      EXPECT_EQ(tables.back(), c.words);
    }
  }
  doc.SetTransportFlags(0);
}

// The current track's new channel takes the thru destination with it.
TEST_F(Scheduling, TheCurrentTracksNewChannelMovesTheThruDestination) {
  SongOf({Conductor(), Track(0, {}), Track(4, {})});
  ASSERT_NO_FATAL_FAILURE(AttachWithDirectThru());
  const POSITION current = doc.Tracks().FindIndex(1);
  doc.SetCurrentTrack(current);
  ASSERT_TRUE(doc.BeginUndo("Change"));
  TrackData d;
  ASSERT_TRUE(doc.GetTrackData(current, &d));
  d.channel = 7;
  EXPECT_EQ(doc.SetTrackData(current, &d, FALSE), current);
  doc.EndUndo(TRUE);
  EXPECT_EQ(engine.LastThru().channel, 7);
  EXPECT_EQ(doc.Settings().thruChannel, 7);
}

// Deleting the current track makes the next one current, else the one before (never the
// conductor track), and the thru destination goes with it.
TEST_F(Scheduling, TheTrackAfterADeletedCurrentOneTakesTheThruDestination) {
  SongOf({Conductor(), Track(3, {}), Track(5, {}), Track(6, {})});
  ASSERT_NO_FATAL_FAILURE(AttachWithDirectThru());
  struct Case {
    int deleted;  // the current track's index
    int current;  // the new current track's index, -1 none
    int channel;
  } cases[] = {{2, 2, 6}, {2, 1, 3}, {1, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    const POSITION gone = doc.Tracks().FindIndex(c.deleted);
    doc.SetCurrentTrack(gone);
    ASSERT_TRUE(doc.BeginUndo("Delete"));
    ASSERT_TRUE(doc.DeleteTrack(gone));
    doc.EndUndo(TRUE);
    EXPECT_EQ(doc.GetCurrentTrack(), c.current < 0 ? nullptr : doc.Tracks().FindIndex(c.current));
    EXPECT_EQ(doc.Settings().thruChannel, DWORD(c.channel));
    EXPECT_EQ(engine.LastThru().device, c.current < 0 ? -1 : kDevice);
  }
}

// A plug-in's selection of a track makes it the current track as the track window's does: the
// thru destination follows, and a deselected current track leaves none.
TEST_F(Scheduling, ATrackSelectedByAPlugInTakesTheThruDestination) {
  SongOf({Conductor(), Track(3, {}), Track(5, {})});
  ASSERT_NO_FATAL_FAILURE(AttachWithDirectThru());
  struct Case {
    int track;  // -1 none
    DWORD value;
    HRESULT result;
    int current, channel;
  } cases[] = {
      {2, 0x80000000, S_OK, 2, 5},     // selected
      {0, 0x80000000, MP_E_CONDUCTOR, 2, 5},  // the conductor track is refused
      {1, 0, S_OK, 2, 5},              // deselecting another track changes nothing
      {2, 0, S_OK, -1, 0},             // the current one deselected
      {1, 0x80000000, S_OK, 1, 3},
      {-1, 0, S_OK, -1, 0},            // no track: none current
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.track) + " " + std::to_string(c.value));
    MPOBJECTID id{};
    id.track = c.track < 0 ? nullptr : doc.Tracks().FindIndex(c.track);
    EXPECT_EQ(doc.Select(1, 0, c.value, &id), c.result);
    EXPECT_EQ(doc.GetCurrentTrack(), c.current < 0 ? nullptr : doc.Tracks().FindIndex(c.current));
    EXPECT_EQ(doc.Settings().thruChannel, DWORD(c.channel));
    EXPECT_EQ(engine.LastThru().device, c.current < 0 ? -1 : kDevice);
  }
}

// A track inserted to be current takes the thru destination; one inserted otherwise leaves it.
TEST_F(Scheduling, ATrackInsertedAsCurrentTakesTheThruDestination) {
  SongOf({Conductor(), Track(3, {})});
  ASSERT_NO_FATAL_FAILURE(AttachWithDirectThru());
  doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
  for (const auto& [flags, channel] : {std::pair{0, 3}, std::pair{4, 6}}) {
    SCOPED_TRACE(flags);
    ASSERT_TRUE(doc.BeginUndo("Insert"));
    TrackData d;
    d.number = 1;
    d.channel = 6;
    const POSITION inserted = doc.InsertTrack(&d, TRUE, flags);
    doc.EndUndo(TRUE);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(doc.GetCurrentTrack() == inserted, flags == 4);
    EXPECT_EQ(doc.Settings().thruChannel, DWORD(channel));
    EXPECT_EQ(engine.LastThru().channel, channel);
  }
}

TEST_F(Scheduling, LatencyAdjustMovesALaterStartBack) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {})})});
  doc.GetOutputPortMap()->Lookup(port)->m_data.latency = 4410;  // 0.1 s at 44.1 kHz: 192 ticks
  doc.MutableSettings().latencyAdjust = 1;
  for (const auto& [from, start] : {std::pair{0, 0}, std::pair{960, 768}, std::pair{100, 0}}) {
    SCOPED_TRACE(from);
    Run(from, 0);
    EXPECT_EQ(PositionsOf(33).at(0), start);
    doc.StopPlayback(0);
    doc.SetEngine(nullptr);
  }
}

// The mixer's channel latencies count with the ports': the largest of all moves the start.
TEST_F(Scheduling, LatencyAdjustTakesTheMixersChannelLatency) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {})})});
  doc.GetOutputPortMap()->Lookup(port)->m_data.latency = 2205;  // 0.05 s at 44.1 kHz: 96 ticks
  doc.MutableSettings().latencyAdjust = 1;
  // As the mixer reports them when the song attaches.
  Attach();
  doc.Transport().mixerLatency = {{0, 1000}, {3, 4410}};        // 0.1 s: 192 ticks
  Start(960, 0);
  EXPECT_EQ(PositionsOf(33).at(0), 768);
  doc.StopPlayback(0);
  doc.SetEngine(nullptr);
  Attach();
  doc.Transport().mixerLatency = {{1, 1000}};
  Start(960, 0);
  EXPECT_EQ(PositionsOf(33).at(0), 864) << "the port's latency is the larger";
}

// The mixer's per-port word is its own: written through the mixer host it is kept on the port
// and neither plays the port early nor moves a start back.
TEST_F(Scheduling, AMixersPortWordLeavesNotesOnTime) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(960, 0, 60, 100, 10)})})});
  doc.MutableSettings().latencyAdjust = 1;
  zep::host::CSongValues values(&doc, nullptr);
  zep::host::SongValueMixerHost rec{};
  rec.subKey = MIXERHOST_SETPORTWORD;
  rec.w[0] = port;
  rec.w[1] = 4410;
  ASSERT_EQ(values.SetData(MPDATA_MIXERHOST, 0, sizeof rec, &rec), S_OK);
  const MidiPortData& d = doc.GetOutputPortMap()->Lookup(port)->m_data;
  EXPECT_EQ(d.portWord, 4410u);
  EXPECT_EQ(d.latency, 0u);
  EXPECT_EQ(doc.GetOutputPortMap()->MaxLatency(), 0u);
  Run(960, 1);
  EXPECT_EQ(PositionsOf(33).at(0), 960);
  EXPECT_EQ(MidiOut().at(0), (Midi{960, 0x90, 60, 100}));
}

TEST_F(Scheduling, RefusedRecordsWaitAtTheHeadInOrder) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(0, 0, 60, 100, 10), Note(10, 0, 62, 100, 10)})})});
  Attach();
  engine.RefuseRecords(true);
  engine.SetState(ENGINE_STATE_RUNNING);
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  EXPECT_TRUE(engine.Records().empty());
  const size_t queued = doc.Transport().playback.Size();
  EXPECT_GT(queued, 4u);
  engine.RefuseRecords(false);
  // A tick that finds the schedule far enough ahead only retries the queue.
  engine.SetPlayTick(0, 0);
  doc.OnTransportTick();
  EXPECT_EQ(doc.Transport().playback.Size(), 0u);
  EXPECT_EQ(MidiOut(), (std::vector<Midi>{{0, 0x90, 60, 100}, {10, 0x80, 60, 64}, {10, 0x90, 62, 100},
                                           {20, 0x80, 62, 64}}));
}

}  // namespace
}  // namespace transporttest

namespace transporttest {
namespace {

// The song is replaced on one thread while the transport schedules and chases on another: the
// transport reads the song only under its lock, so it never meets an event already freed.
TEST_F(Scheduling, TheSongReplacedWhileRunningIsNeverReadFreed) {
  auto song = [](int notes) {
    std::vector<Ev> ev;
    for (int i = 0; i < notes; ++i) {
      ev.push_back(Note(i * 30, 0, static_cast<BYTE>(40 + i % 40), 100, 20));
      ev.push_back(Plain(i * 30 + 5, EVK_CONTROL, 0, 7, static_cast<BYTE>(i % 128)));
    }
    return std::vector<TrackSpec>{Conductor(), Track(0, {Block(0, notes * 30 + 960, ev)})};
  };
  SongOf(song(2000));
  Run(0, 0);
  std::atomic<bool> done{false}, built{true};
  std::thread editor([&] {
    for (int round = 0; round < 20 && built; ++round) {
      built = Build(doc, song(200 + round * 50));
      std::lock_guard<DocLock> g(doc.Lock());  // the scheduler reads the ports under the song's lock
      for (POSITION p = doc.Tracks().GetHeadPosition(); p;) SongList<CTrack>::GetNext(p)->m_data.port = port;
    }
    done = true;
  });
  int steps = 0;
  while (!done) {
    doc.PositionBlockCursors(TB().scheduleTick % 30000, TRACK_MIDI);
    doc.AdvanceSchedule(kHalfSecond);
    std::vector<zep::transport::ScheduledEvent> chased;
    EXPECT_EQ(doc.CollectChaseEvents(1200, &chased), 1);
    ++steps;
  }
  editor.join();
  EXPECT_TRUE(built);
  EXPECT_GT(steps, 0);
  for (const Midi& m : MidiOut()) {
    const int kind = std::get<1>(m) & 0xF0;
    if (kind == 0x90) {
      EXPECT_GE(std::get<2>(m), 40);  // every note sent is one the songs held
    }
  }
}

}  // namespace
}  // namespace transporttest
