// Transport control of the document: play, record and locate requests per synchronisation
// and record mode, transpose folding, tempo modes, refusals while running, the click rule,
// the current track's thru destination and the engine attachment.
#include <cmath>

#include "engine/CoreMain.h"
#include "main/transport/FrameLink.h"
#include "main/transport/tests/TestSongApp.h"
#include "main/transport/tests/TransportFixture.h"
#include "platform/com/Com.h"
#include "platform/media/midi/MidiDevices.h"

namespace transporttest {
namespace {

using namespace zep::transport;

// The transport events a request signalled, lowest first (read by a waiting thread of our own).
class SignalledEvents : public TransportTest {
 protected:
  // Attaching the engine brings up the transport thread, which would consume the events before the
  // test could see them. It is therefore stopped before the new handles go in. The events are
  // auto-reset and start unsignalled, and clearing the engine's log drops the calls made by
  // attaching.
  void SetUp() override {
    TransportTest::SetUp();
    doc.SetEngine(&engine);
    // Replace the transport thread by the test's own reader of the events.
    doc.StopTransportThread();
    for (HANDLE& e : TB().events) e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    engine.Clear();
  }
  // The handles are closed and nulled before the base class tears down, so the document finds no
  // stale handle there.
  void TearDown() override {
    for (HANDLE& e : TB().events) {
      CloseHandle(e);
      e = nullptr;
    }
    TransportTest::TearDown();
  }
  // Polls with a zero timeout. A successful wait resets the event, so each call drains what it
  // reports and the next one sees just newer signals. The result follows the event index, so it
  // shows which events were set but not in what order, and an event set twice appears once.
  std::vector<int> Signalled() {
    std::vector<int> out;
    for (int i = 0; i < kTransportEvents; ++i)
      if (WaitForSingleObject(TB().events[i], 0) == WAIT_OBJECT_0) out.push_back(i);
    return out;
  }
};

// With the transport thread gone, what is checked is the request's own effect: the events it sets,
// the targets it stores and the flags it changes at once. Playing from stop therefore leaves the
// flags at 0, since the play bit is not set by the request.
TEST_F(SignalledEvents, PlayAndLocatePerSyncAndRecordMode) {
  struct Case {
    const char* name;
    int sync;
    int recordMode;
    DWORD flags;      // transport flags before the request
    bool locate;      // Locate(1920) instead of play
    std::vector<int> events;
    // The loop stores -1 in both targets before the request, so -1 here means that the request
    // left the target alone.
    int locateTarget, startTarget;
    DWORD flagsAfter;
  } cases[] = {
      {"play, internal", 0, 0, 0, false, {EV_START}, -1, -1, 0},
      {"play, time code", 1, 0, 0, false, {EV_WAIT_TIMECODE}, -1, -1, 0},
      {"play, MIDI clock", 2, 0, 0, false, {EV_LOCATE, EV_CONTINUE_CLOCK}, 480, 480, 0},
      {"play while step recording is armed", 0, 1, MPTRANSPORT_RECORD, false, {}, -1, -1, MPTRANSPORT_RECORD},
      {"locate while playing, internal", 0, 0, MPTRANSPORT_PLAY, true, {EV_STOP, EV_LOCATE, EV_START}, 1920, -1,
       MPTRANSPORT_PLAY},
      {"locate while playing, time code", 1, 0, MPTRANSPORT_PLAY, true, {EV_STOP, EV_LOCATE}, 1920, -1,
       MPTRANSPORT_PLAY},
      {"locate while playing, MIDI clock", 2, 0, MPTRANSPORT_PLAY, true, {EV_STOP, EV_LOCATE, EV_CONTINUE_CLOCK},
       1920, 1920, MPTRANSPORT_PLAY},
      {"locate while realtime recording ends recording", 0, 0, 3, true, {EV_STOP, EV_LOCATE, EV_START}, 1920, -1,
       MPTRANSPORT_PLAY},
      {"locate while step recording keeps it", 0, 1, 3, true, {EV_STOP, EV_LOCATE, EV_START}, 1920, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.MutableSettings().sync.words[0] = c.sync;
    // The flags are cleared first because record settings are refused while the transport plays or
    // records, and the previous row may have left such bits set.
    doc.SetTransportFlags(0);
    CBrevanoDoc::RecordSettings rs;
    rs.mode = c.recordMode;
    ASSERT_TRUE(doc.SetRecordSettings(rs));
    doc.SetTransportFlags(c.flags);
    // Play under MIDI clock takes its targets from this position, hence the 480 in that row; the
    // locate rows use 1920 from the call instead.
    engine.SetPlayTick(480);
    TB().locateTarget = TB().startTarget = -1;
    if (c.locate)
      doc.Locate(1920);
    else
      doc.SetTransportMode(c.flags | MPTRANSPORT_PLAY);
    EXPECT_EQ(Signalled(), c.events);
    EXPECT_EQ(TB().locateTarget.load(), c.locateTarget);
    EXPECT_EQ(TB().startTarget.load(), c.startTarget);
    EXPECT_EQ(doc.GetTransportFlags(), c.flagsAfter);
  }
}

// The steps share one document and build on each other: each begins from the flags and record
// settings that the previous one left.
TEST_F(SignalledEvents, RecordRequestsFollowTheRecorderAndStepMode) {
  // Punch in/out with the punch-in not before the punch-out is refused with its message.
  CBrevanoDoc::RecordSettings punch;
  punch.type = 2;
  punch.punchIn = punch.punchOut = 1920;
  doc.SetRecordSettings(punch);
  // Drops the messages posted while the settings were stored, so the command list below holds the
  // refusal alone.
  window.Take();
  doc.SetTransportMode(MPTRANSPORT_RECORD);
  EXPECT_EQ(doc.GetTransportFlags(), 0u);
  EXPECT_EQ(window.Commands(), std::vector<WPARAM>{4019});
  // Otherwise a recorder is made with the record bit; releasing the bit ends the take.
  doc.SetRecordSettings(CBrevanoDoc::RecordSettings{});
  doc.SetTransportMode(MPTRANSPORT_RECORD);
  EXPECT_EQ(doc.GetTransportFlags(), DWORD(MPTRANSPORT_RECORD));
  EXPECT_NE(doc.GetRecorder(), nullptr);
  doc.SetTransportMode(0);
  EXPECT_EQ(doc.GetRecorder(), nullptr);
  EXPECT_EQ(doc.GetTransportFlags(), 0u);
  // Drains the events of the record requests above, so that the empty check in the step-mode part
  // counts nothing older.
  Signalled();
  // Stopping a recording that never started only clears the audio-recording flag.
  TB().recorderReady = 1;
  EXPECT_EQ(doc.StopRecording(), 1);
  EXPECT_EQ(TB().recorderReady, 0);
  // Record pressed while playing in step mode does nothing at all.
  CBrevanoDoc::RecordSettings rs;
  rs.mode = 1;
  doc.SetRecordSettings(rs);
  doc.SetTransportFlags(MPTRANSPORT_PLAY);
  doc.SetTransportMode(MPTRANSPORT_PLAY | MPTRANSPORT_RECORD);
  EXPECT_EQ(doc.GetTransportFlags(), DWORD(MPTRANSPORT_PLAY));
  EXPECT_TRUE(Signalled().empty());
  // Stopping signals the stop event; the play bit is the transport thread's to clear.
  doc.SetTransportMode(0);
  EXPECT_EQ(Signalled(), std::vector<int>{EV_STOP});
}

// Values beyond 36 either way are moved by whole octaves until they fit: 40 becomes 28, 100 loses
// six octaves to become 28, and -49 passes -37 to reach -25. The limits themselves stay as they
// are. The engine gets exactly one call per request, with the folded value.
TEST_F(TransportTest, TransposeFoldsIntoRange) {
  Attach();
  for (const auto& [in, out] : {std::pair{40, 28}, {48, 36}, {-40, -28}, {-49, -25}, {36, 36}, {-36, -36}, {0, 0},
                                {100, 28}}) {
    SCOPED_TRACE(in);
    engine.Clear();
    doc.SetTranspose(in);
    EXPECT_EQ(doc.GetSongTranspose(), out);
    EXPECT_EQ(engine.Calls(), std::vector<std::string>{"SetMasterTranspose " + std::to_string(out)});
  }
}

TEST_F(TransportTest, TempoFromTheBarPerTempoMode) {
  // The three data bytes are the tempo in microseconds per quarter note, high byte first: 0x0927C0
  // is 600000.
  SongOf({Conductor({Meta(Bar(2), {0x51, 0x09, 0x27, 0xC0})}), Track(0, {Block(0, Bar(9), {})})});  // 600000 at bar 2
  Attach();
  // The fixed tempo is compared just for rows that end in mode 2, and the factor just for the
  // scaled row. There the song's 600000 times 0.5 gives the requested 300000. The clamp rows show
  // the range 200000 to 15000000, which is 300 down to 4 beats per minute.
  struct Case {
    const char* name;
    int mode;
    int tempo;
    int modeAfter;
    DWORD fixed;
    float factor;
  } cases[] = {
      {"follow: switches to fixed", 0, 400000, 2, 400000, 1.0f},
      {"scaled: the factor meets the tempo", 1, 300000, 1, 500000, 0.5f},
      {"fixed, clamped up", 2, 1000, 2, 200000, 1.0f},
      {"fixed, clamped down", 2, 90000000, 2, 15000000, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts factor and fixed tempo back to known values, so no row depends on what the one before
    // it stored.
    doc.SetTempoMode(c.mode, 1.0f, 500000);
    // Bar 3 lies after the tempo change at bar 2, so the tempo in force is 600000 and not the one
    // at the song start.
    engine.SetPlayTick(Bar(3));
    doc.UpdateTempoAt(Bar(3));
    ASSERT_EQ(doc.SetTempo(c.tempo), 1);
    EXPECT_EQ(doc.GetTempoMode(), c.modeAfter);
    if (c.modeAfter == 2) {
      EXPECT_EQ(doc.GetFixedTempo(), c.fixed);
    }
    if (c.mode == 1) {
      EXPECT_FLOAT_EQ(doc.GetTempoFactor(), c.factor);
    }
  }
  // Tempo changes wait while audio is being recorded.
  window.Take();
  // Setting the flag by hand stands for a running audio recording. Both setters then return 0 and
  // each posts its own 3033. The flag is cleared again at the end so that it does not outlast this
  // check.
  TB().recorderReady = 1;
  EXPECT_EQ(doc.SetTempo(300000), 0);
  EXPECT_EQ(doc.SetTempoMode(0), 0);
  EXPECT_EQ(window.Commands(), (std::vector<WPARAM>{3033, 3033}));
  TB().recorderReady = 0;
}

// Each setter is called once with the play bit and once with the record bit set. A refusal returns
// 0, posts command 3033 and announces nothing; a stored setting returns 1 and posts no command.
// The click row, for example, is refused in one round and announces code 1 in the other.
TEST_F(TransportTest, SettersRefusedWhileRunning) {
  Attach();
  FilterSettings f;
  SysExSettings s;
  ClickSettings k;
  RecordPlaybackSettings rp;
  CBrevanoDoc::MidiThruSettings thru;
  // A copy, taken before the sync mode row stores mode 1, so the last row hands the original words
  // back to the document.
  const SyncWords sync = doc.Settings().sync;
  // What each setter refuses during (the transport bits) and the settings notification (codes 0
  // sync, 1 click, 2 recording) a stored setting posts (-1: none).
  const struct {
    const char* name;
    // Play and record together make up 3, so a mask of 3 refuses in both rounds and a mask of 1 in
    // just one of them.
    DWORD mask;
    int announced;
    std::function<int()> call;
  } setters[] = {
      {"filters", 1, -1, [&] { return doc.SetFilterSettings(&f); }},
      {"system exclusive", 1, -1, [&] { return doc.SetSysExSettings(&s); }},
      {"click", 1, 1, [&] { return doc.SetClickSettings(&k); }},
      {"thru", 1, -1, [&] { return doc.SetThruSettings(&thru); }},
      {"record and playback", 3, 2, [&] { return doc.SetRecordPlaybackSettings(&rp); }},
      {"record", 3, 2, [&] { return doc.SetRecordSettings(CBrevanoDoc::RecordSettings{}); }},
      {"sync mode", 1, 0, [&] { return doc.SetSyncMode(1); }},
      {"sync settings", 1, 0, [&] { return doc.SetSyncSettings(&sync); }},
  };
  for (const auto& st : setters) {
    SCOPED_TRACE(st.name);
    for (DWORD flags : {DWORD(MPTRANSPORT_PLAY), DWORD(MPTRANSPORT_RECORD)}) {
      doc.SetTransportFlags(flags);
      // Emptied after the flags are set and before the call, so the messages read below come from
      // the setter.
      window.Take();
      const bool refused = (flags & st.mask) != 0;
      EXPECT_EQ(st.call(), refused ? 0 : 1) << flags;
      std::vector<WPARAM> commands, notified;
      for (const Posted& p : window.Take()) {
        if (p.message == WM_DOC_COMMAND) commands.push_back(p.wParam);
        // Codes above 2 are other notifications, which this test leaves out of account.
        if (p.message == WM_DOC_NOTIFY && p.wParam <= 2) notified.push_back(p.wParam);
      }
      EXPECT_EQ(commands, refused ? std::vector<WPARAM>{3033} : std::vector<WPARAM>{}) << flags;
      const bool announced = !refused && st.announced >= 0;
      EXPECT_EQ(notified, announced ? std::vector<WPARAM>{static_cast<WPARAM>(st.announced)} : std::vector<WPARAM>{})
          << flags;
    }
    doc.SetTransportFlags(0);
  }
}

// State 0 lets the click sound and 2 silences it. Flag 1 covers the time without recording and
// flag 2 the time with it, so flags 1 gives 0 when stopped but 2 while recording. With the switch
// off the state is 2 even when both flags are set.
TEST_F(TransportTest, ClickSoundsByTheFlagsOfTheCurrentMode) {
  Attach();
  struct Case {
    int on, flags;
    DWORD transport;
    int state;
  } cases[] = {
      {1, 1, 0, 0}, {1, 1, MPTRANSPORT_RECORD, 2}, {1, 2, 0, 2}, {1, 2, MPTRANSPORT_RECORD, 0},
      {0, 3, 0, 2}, {1, 3, MPTRANSPORT_PLAY | MPTRANSPORT_RECORD, 0},
  };
  for (const Case& c : cases) {
    doc.SetClick(c.on, c.flags);
    doc.SetTransportFlags(c.transport);
    engine.Clear();
    doc.ApplyClickState();
    EXPECT_EQ(engine.Calls(), std::vector<std::string>{"SetClickState 0 " + std::to_string(c.state)})
        << c.on << " " << c.flags << " " << c.transport;
  }
  doc.SetTransportFlags(0);
}

// A MIDI track supplies its port's device and its channel, here 4, while the off channel 9 comes
// from the thru settings. The audio track and the conductor have no MIDI destination, so the
// song's thru port and channel fall to 0 and the engine gets device -1 with flag 1 set.
TEST_F(TransportTest, CurrentTrackSetsTheThruDestinationAndTheEnginesEcho) {
  SongOf({Conductor(), Track(4, {Block(0, Bar(2), {})}), Track(0, {}, TRACK_AUDIO)});
  Attach();
  CBrevanoDoc::MidiThruSettings thru;
  thru.mode = 2;
  thru.value = 9;
  ASSERT_EQ(doc.SetThruSettings(&thru), 1);
  doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
  EngineThruRecord r = engine.LastThru();
  EXPECT_EQ(r.device, kDevice);
  EXPECT_EQ(r.channel, 4);
  EXPECT_EQ(r.thruOffChannel, 9);
  EXPECT_EQ(r.flags & 1, 0);
  for (POSITION other : {doc.Tracks().FindIndex(2), doc.GetConductorTrack()}) {
    doc.SetCurrentTrack(other);
    EXPECT_EQ(doc.Settings().thruPort, 0u);
    EXPECT_EQ(doc.Settings().thruChannel, 0u);
    EXPECT_EQ(engine.LastThru().device, -1);
    EXPECT_EQ(engine.LastThru().flags & 1, 1);
  }
  // Thru mode 1 is our own echo: the engine never echoes.
  thru.mode = 1;
  ASSERT_EQ(doc.SetThruSettings(&thru), 1);
  // The same track gave a real device under mode 2, so the -1 below is due to the mode and not to
  // the track.
  doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
  EXPECT_EQ(engine.LastThru().device, -1);
}

// The low four bits of a channel message are its channel and do not matter, as 0xB5 shows. Note-on
// and note-off share one flag, while key and channel pressure have separate ones. 0xF8, 0xFF and
// the data byte 0x40 pass even with all eight mask bits set, and 0x90 passes with 0xFE because the
// note flag is the lowest bit.
TEST_F(TransportTest, MessageFilterByStatus) {
  const struct {
    int status, mask;
    bool filtered;
  } cases[] = {
      {0x90, FILTER_NOTE, true},        {0x80, FILTER_NOTE, true},        {0xA0, FILTER_KEY_PRESSURE, true},
      {0xA0, FILTER_CHANNEL_PRESSURE, false}, {0xB5, FILTER_CONTROL, true}, {0xC0, FILTER_PROGRAM, true},
      {0xD0, FILTER_CHANNEL_PRESSURE, true}, {0xE0, FILTER_PITCH_BEND, true}, {0xF0, FILTER_SYSEX, true},
      {0xF7, FILTER_SYSEX, true},       {0xFF, 0xFF, false},              {0xF8, 0xFF, false},
      {0x40, 0xFF, false},              {0x90, 0xFE, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CBrevanoDoc::IsMessageFiltered(c.status, c.mask) != 0, c.filtered) << std::hex << c.status;
}

// The state is set while no engine is attached, so the document has to keep it and send it on
// attachment. Calls and notification codes are searched for rather than compared as a list, which
// leaves their order and further entries open.
TEST_F(TransportTest, AttachingResendsTheSongsStateAndDetachingStopsFirst) {
  SongOf({Conductor(), Track(4, {Block(0, Bar(2), {})})});
  doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
  doc.SetTranspose(5);
  doc.SetClick(1, 3);
  doc.SetLocatorRange({TRUE, 960, 1920});
  doc.MutableSettings().savedPosition = 2880;
  doc.SetEngine(&engine);
  const auto calls = engine.Calls();
  for (const char* expected : {"SetSyncSettings 0", "SetClockMode 0", "SetClientParameter 4 1", "SetClickState 0 0",
                               "SetMasterTranspose 5", "SetPosition 2880"})
    EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << expected;
  EXPECT_EQ(engine.LastThru().channel, 0);  // re-sent with the current track (mode 1: no echo)
  // The song keeps the track's channel although mode 1 sent the engine 0.
  EXPECT_EQ(doc.Settings().thruChannel, 4u);
  std::vector<WPARAM> codes;
  for (const Posted& p : window.Take())
    if (p.message == WM_DOC_NOTIFY) codes.push_back(p.wParam);
  for (WPARAM code : {4, 2, 3, 7, 1, 6, 5, 8, 0})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  engine.Clear();
  doc.SetEngine(nullptr);
  const auto after = engine.Calls();
  // Must be fatal, because the next two lines index the list. Here the order does count: the
  // client is reset before the sync settings are sent.
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[0], "ResetClient");
  EXPECT_EQ(after[1], "SetSyncSettings 0");
  EXPECT_EQ(doc.GetEngine(), nullptr);
  EXPECT_EQ(TB().thread, nullptr);
}

// The profile and the song start with different values wherever the two could be confused, so each
// check shows which side won.
TEST_F(TransportTest, AttachingCopiesTheApplicationsProfileWithItsPortsInTheSongs) {
  // The constructor installs this object as the song application and the destructor puts the
  // earlier one back, so it has to exist before the settings are loaded.
  TestSongApp app;
  // The two maps number their ports separately, so ports are matched by name. The click's
  // application port 2 must become the song's own port of that name, although the two spell it
  // with different capitals.
  for (const char* name : {"Elsewhere", "Click box", "OUT A"}) TestSongApp::Add(app.outputs, name);
  app.profileStored = true;
  MidiPortData click;
  click.name = "Click Box";
  click.device = 6;
  click.present = click.open = 1;
  const WORD clickPort = doc.GetOutputPortMap()->AddPort(new CMidiPort(click));
  AppTransportProfile& p = app.profile;
  p.thruMode = 2;
  p.thruOffChannel = 3;
  p.thruPort = 3;       // the application's "OUT A": the song's port 1
  p.click.port = 2;     // "Click box"
  p.click.on = 1;       // the switch is the song's
  p.click.hiNote = 40;
  p.sync.words[0] = 1;
  p.sync.words[4] = static_cast<INT>(0x60000000u | 0x123);  // 30 fps; the offset is the song's
  p.sync.words[5] = 9;
  p.filters.thru = FILTER_SYSEX;
  p.recordMode = 1;
  p.recordPlayback.leadInMeasures = 2;
  p.displayResolution = 720;  // neither of the two: 960
  SeqRecord seq = doc.GetSeqRecord();
  seq.punchIn = 480;
  seq.smpteSubFrame = 4;
  doc.SetSeqRecord(seq);
  // The song's offset fills the low bits of this word and the profile's frame rate the high ones,
  // so the merged value is 0x60000000 with 0x4567, without the profile's 0x123.
  doc.MutableSettings().sync.words[4] = 0x4567;
  doc.LoadTransportSettings();
  const TransportSettings& ts = doc.Settings();
  const auto thru = doc.GetMidiThruSettings();
  EXPECT_EQ(thru.mode, 2u);
  EXPECT_EQ(thru.value, 3u);
  EXPECT_EQ(thru.port, port);
  EXPECT_EQ(ts.click.port, clickPort);
  EXPECT_EQ(ts.click.on, 0);
  EXPECT_EQ(ts.click.hiNote, 40);
  EXPECT_EQ(ts.sync.words[0], 1);
  EXPECT_EQ(static_cast<DWORD>(ts.sync.words[4]), 0x60000000u | 0x4567u);
  // This is the sub-frame from the song's sequence record, not the 9 in the profile.
  EXPECT_EQ(ts.sync.words[5], 4);
  EXPECT_EQ(ts.filters.thru, FILTER_SYSEX);
  EXPECT_EQ(doc.GetRecordSettings().mode, 1);
  EXPECT_EQ(doc.GetRecordSettings().punchIn, 480);
  EXPECT_EQ(ts.recordPlayback.leadInMeasures, 2);
  EXPECT_EQ(ts.displayResolution, 960);
}

// The chunk size has no influence in these rows: the ring stays at 64 and each share is 64 divided
// by the chunk count, so 2 chunks give 32 and 4 give 16. A single chunk gives 32, as two do. A
// chunk size of zero is refused.
TEST_F(TransportTest, RingGeometryAndStatusMessages) {
  for (const auto& [chunk, chunks, per, ring] :
       {std::tuple{16384, 2, 32, 64}, {8192, 4, 16, 64}, {256, 2, 32, 64}, {16384, 1, 32, 64}}) {
    AudioBufferSettings a{chunk, chunks, 0};
    ASSERT_EQ(doc.SetDiskBufferSettings(&a), 1);
    int p = 0, r = 0;
    doc.GetRingGeometry(&p, &r);
    EXPECT_EQ(p, per) << chunk << " " << chunks;
    EXPECT_EQ(r, ring) << chunk << " " << chunks;
  }
  AudioBufferSettings none{0, 2, 0};
  EXPECT_EQ(doc.SetDiskBufferSettings(&none), 0);
  for (const auto& [status, id] : {std::pair{2, 0xF024}, {4, 3034}, {32, 4020}, {64, 4020}, {8192, 4019},
                                   {0x40000000, 3039}, {static_cast<int>(0x80000000u), 3038}}) {
    int got = 0;
    EXPECT_EQ(doc.GetStatusMessage(status, &got), 1);
    EXPECT_EQ(got, id);
  }
  int got = 0;
  // Each of these bits has message 4020 when it stands alone, but the combination is not looked up
  // bit by bit and yields no message, just like 0.
  EXPECT_EQ(doc.GetStatusMessage(32 | 64, &got), 0);
  EXPECT_EQ(doc.GetStatusMessage(0, &got), 0);
}

}  // namespace
}  // namespace transporttest

namespace transporttest {
namespace {

// Messages go through the frame's handler, and the events show what reached the transport.
// Deferred code 2 carries the wanted transport bits as its value. A status word stops playback
// even when it has no message to show, and an overload warns in either state but signals a stop
// only while playing.
TEST_F(SignalledEvents, FrameRunsTheDeferredCallsAndStatusWords) {
  using zep::transport::HandleFrameMessage;
  using zep::transport::WM_AUDIO_STATUS;
  struct Case {
    const char* name;
    UINT message;
    WPARAM code;
    LPARAM value;
    DWORD flags;
    bool handled;
    std::vector<int> events;
    UINT warning;
  } cases[] = {
      {"deferred play", WM_DOC_DEFERRED, 2, MPTRANSPORT_PLAY, 0, true, {EV_START}, 0},
      {"deferred stop", WM_DOC_DEFERRED, 2, 0, MPTRANSPORT_PLAY, true, {EV_STOP}, 0},
      {"recorder input handed over (none queued)", WM_DOC_DEFERRED, 0, 0, 0, true, {}, 0},
      {"recording blocks (no client)", WM_DOC_DEFERRED, 3, 0, 0, true, {}, 0},
      {"an unknown deferred code", WM_DOC_DEFERRED, 4, 0, 0, false, {}, 0},
      {"status stop with its message", WM_AUDIO_STATUS, 0, 128, MPTRANSPORT_PLAY, true, {EV_STOP}, 4013},
      {"status stop without a message", WM_AUDIO_STATUS, 0, 0x20000000, MPTRANSPORT_PLAY, true, {EV_STOP}, 0},
      {"overload while playing", WM_AUDIO_STATUS, 2, 0, MPTRANSPORT_PLAY, true, {EV_STOP}, 3039},
      {"overload while stopped", WM_AUDIO_STATUS, 2, 0, 0, true, {}, 3039},
      {"device reopen (no client)", WM_AUDIO_STATUS, 5, 0, 0, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.SetTransportFlags(c.flags);
    // Preset to a value that no row expects, so a warning of 0 proves that the handler wrote it,
    // including for the unknown code it does not handle.
    UINT warning = 99;
    EXPECT_EQ(HandleFrameMessage(&doc, c.message, c.code, c.value, &warning), c.handled);
    EXPECT_EQ(warning, c.warning);
    EXPECT_EQ(Signalled(), c.events);
  }
  doc.SetTransportFlags(0);
}

TEST(PortMaps, BuiltFromTheEnginesDevices) {
  // COM has to be initialised before the core is created, and the core is released before the
  // matching CoUninitialize at the end.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  void* p = nullptr;
  ASSERT_EQ(zep::com::CreateObject<engine::CBrevanoCoreMain>(nullptr, IID_IEngineCore, &p), S_OK);
  auto* core = static_cast<IEngineCore*>(p);
  CMidiPortMap outs, ins;
  zep::transport::BuildPortMaps(core, &outs, &ins);
  auto& devices = media::MidiDevices::Instance();
  ASSERT_EQ(outs.GetCount(), devices.OutputCount());
  ASSERT_EQ(ins.GetCount(), devices.InputCount());
  // The loopbacks come last, each an open device port under its device number.
  const int first = devices.FirstLoopback();
  MidiPortData d;
  // Port numbers start at 1 and device numbers at 0, so device n is port n + 1. If the first
  // loopback were device 3, port 5 would be device 4, the second loopback.
  ASSERT_TRUE(outs.GetPortData(static_cast<WORD>(first + 2), &d));
  EXPECT_EQ(d.name, "Loopback MIDI 2");
  EXPECT_EQ(d.device, static_cast<DWORD>(first + 1));
  EXPECT_EQ(d.type, PORT_DEVICE);
  EXPECT_EQ(d.present, 1u);
  EXPECT_EQ(d.open, 1u);
  core->Release();
  CoUninitialize();
}

}  // namespace
}  // namespace transporttest
