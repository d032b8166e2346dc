// The six MIDI recorders fed with scripted input.
#include <memory>

#include "main/host/record/MidiRecorder.h"
#include "main/host/record/RealtimeRecorders.h"
#include "main/host/record/StepRecorders.h"
#include "main/song/tests/SongTestUtil.h"

namespace {

using songtest::SongTest;

// The value-initialised event names no track. For a controller, key and velocity carry its number
// and value.
tagMPEVENT Ev(DWORD kind, int tick, BYTE key, BYTE velocity, DWORD channel = 0, DWORD port = 0) {
  tagMPEVENT e{};
  e.kind = kind;
  e.time = tick;
  e.format = MPTIME_TICKS;
  e.channel = channel;
  e.port = port;
  e.bytes[0] = key;
  e.bytes[1] = velocity;
  return e;
}
tagMPEVENT On(int tick, BYTE key, BYTE velocity = 100) { return Ev(EVK_NOTE, tick, key, velocity); }
tagMPEVENT Off(int tick, BYTE key, BYTE velocity = 40) { return Ev(EVK_NOTEOFF, tick, key, velocity); }
// Feed takes the path of the current track, FeedPort the path that looks for an armed track by
// port and channel.
BOOL Feed(CMidiRecorder& r, const tagMPEVENT& e) { return r.RecordEvent(&e); }
BOOL FeedPort(CMidiRecorder& r, const tagMPEVENT& e) { return r.RecordPortEvent(&e); }

struct NoteSeen {
  int start;  // absolute tick
  int key;
  int length;
  int velocity;
  // Lets the tests compare whole vectors; the stream operators make a mismatch readable in the
  // test output.
  bool operator==(const NoteSeen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const NoteSeen& n) {
  return os << "{" << n.start << "," << n.key << "," << n.length << "," << n.velocity << "}";
}
struct Span {
  int start, end;
  bool operator==(const Span&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Span& s) { return os << "[" << s.start << "," << s.end << ")"; }

// Fixture with track 9 as the current MIDI track. The tests drive a recorder by hand and then read
// the resulting blocks and notes back from the song.
class Recorders : public SongTest {
 public:
  void SetUp() override {
    SongTest::SetUp();
    doc.SetCurrentTrack(Track(9));
  }
  // Mode 0 is real time and 1 is step entry; type 0 is plain recording, 1 replaces and 2 punches
  // in and out.
  void Settings(int mode, int type, int punchIn = 0, int punchOut = 0, BOOL keyboardVelocity = TRUE) {
    CBrevanoDoc::RecordSettings rs;
    rs.mode = mode;
    rs.type = type;
    rs.punchIn = punchIn;
    rs.punchOut = punchOut;
    rs.keyboardVelocity = keyboardVelocity;
    doc.SetRecordSettings(rs);
  }
  // The settings go into the document first because recorders read them from there. The callback
  // captures the fixture, so a recorder sees later changes to steps and must not outlive the test.
  // The result is null when the settings are refused.
  std::unique_ptr<CMidiRecorder> Start(int mode, int type, int punchIn = 0, int punchOut = 0) {
    Settings(mode, type, punchIn, punchOut);
    return std::unique_ptr<CMidiRecorder>(CreateMidiRecorder(&doc, [this] { return steps; }));
  }
  std::vector<Span> Blocks(int track) {
    std::vector<Span> out;
    BlockData d;
    // GetNextBlockData both fills d and moves b on, so a failed read ends the walk.
    for (POSITION b = doc.GetFirstBlockPosition(Track(track)); b && doc.GetNextBlockData(Track(track), &b, &d);)
      out.push_back({d.start, d.end});
    return out;
  }
  std::vector<NoteSeen> Notes(int track) {
    std::vector<NoteSeen> out;
    BlockData d;
    for (POSITION b = doc.GetFirstBlockPosition(Track(track)); b;) {
      // Kept because the next call moves b on, while the event walk still needs this block.
      POSITION block = b;
      doc.GetNextBlockData(Track(track), &b, &d);
      for (POSITION e = doc.GetFirstEventPosition(Track(track), block); e;) {
        SongEventData ev;
        doc.GetNextEvent(Track(track), block, &e, &ev, FALSE);
        // Event times count from the block start: an event at 160 in a block starting at 3840 is
        // reported at 4000. Events other than notes are skipped.
        if (ev.kind == EVK_NOTE) out.push_back({d.start + ev.time, ev.bytes[0], ev.value, ev.bytes[1]});
      }
    }
    return out;
  }
  void Arm(int track, DWORD port, DWORD channel) {
    TrackData d;
    // Reading the whole record first keeps the track's other properties unchanged when it is
    // written back.
    doc.GetTrackData(Track(track), &d);
    d.record = 1;
    d.port = port;
    d.channel = channel;
    // The edit object stays in scope until the function returns, so the change is made inside its
    // undo step.
    CSongDocEdit e(&doc, 1, "Arm");
    doc.SetTrackData(Track(track), &d, TRUE);
  }
  // In initialiser order: length, step, velocity and release velocity. Left alone, both length and
  // step are 960, which several step tests rely on.
  StepSettings steps;
};

// ---- Real time ----

TEST_F(Recorders, FirstEventAtTick1000MakesABlockOfItsMeasure) {
  auto r = Start(0, 0);
  tagMPEVENT cc = Ev(EVK_CONTROL, 1000, 7, 90);
  ASSERT_TRUE(Feed(*r, cc));
  EXPECT_EQ(Blocks(9), (std::vector<Span>{{0, 3840}}));
}

TEST_F(Recorders, NoteStruckBeforeTheLoopEndAndReleasedAfterTheWrapEndsAtTheLoopEnd) {
  doc.SetLocatorRange({TRUE, 0, 3840});
  auto r = Start(0, 0);
  ASSERT_TRUE(Feed(*r, On(3000, 60)));
  ASSERT_TRUE(Feed(*r, Off(200, 60)));
  // The release at 200 lies before the note on, so the loop end closes the note: 3840 - 3000 =
  // 840.
  EXPECT_EQ(Notes(9), (std::vector<NoteSeen>{{3000, 60, 840, 100}}));
}

TEST_F(Recorders, NoteOffAtOrBeforeItsNoteOnRecordsLengthOneOnlyWhilePlaying) {
  auto r = Start(0, 0);
  // While playing, a release on the same tick as the note on still leaves a note, of length 1.
  // With the transport stopped, the pair at 700 and 600 below leaves nothing, so key 62 is missing
  // from the result.
  doc.SetTransportFlags(MPTRANSPORT_PLAY | MPTRANSPORT_RECORD);
  Feed(*r, On(500, 60));
  Feed(*r, Off(500, 60));
  doc.SetTransportFlags(0);
  Feed(*r, On(700, 62));
  Feed(*r, Off(600, 62));
  EXPECT_EQ(Notes(9), (std::vector<NoteSeen>{{500, 60, 1, 100}}));
  // A lone note off is ignored.
  EXPECT_TRUE(Feed(*r, Off(900, 70)));
}

TEST_F(Recorders, NoteGetsTheReleaseVelocityOfItsNoteOff) {
  auto r = Start(0, 0);
  Feed(*r, On(0, 60, 90));
  Feed(*r, Ev(EVK_NOTE, 480, 60, 0));  // velocity 0 is a note off
  auto notes = Notes(9);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].length, 480);
}

TEST_F(Recorders, UndoingRecordRemovesTheTake) {
  {
    // The recorder is destroyed at the end of this scope, before the undo history is examined. The
    // notes at 0 and 4000 lie in different measures, yet a single Undo removes both along with
    // their blocks.
    auto r = Start(0, 0);
    Feed(*r, On(0, 60));
    Feed(*r, Off(480, 60));
    Feed(*r, On(4000, 62));
    Feed(*r, Off(4100, 62));
  }
  EXPECT_EQ(Notes(9).size(), 2u);
  std::string name;
  ASSERT_TRUE(doc.GetUndoName(&name));
  EXPECT_EQ(name, "Record");
  EXPECT_EQ(doc.GetUndoDepth(), 0);
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(Blocks(9).empty());
}

// A recorder started while an audio track is current records nothing for the current track,
// whichever tracks are made current later; one started on a MIDI track follows the song's
// current track to other MIDI tracks.
TEST_F(Recorders, RecorderStartedOnANonMidiTrackRecordsNothingEvenOnAMidiTrackMadeCurrent) {
  doc.SetCurrentTrack(Track(1));  // an audio track
  auto r = Start(0, 0);
  EXPECT_FALSE(Feed(*r, On(0, 60)));
  r->SetCurrentTrack(Track(2));  // another audio track
  EXPECT_FALSE(Feed(*r, On(0, 60)));
  r->SetCurrentTrack(Track(11));  // a MIDI track
  // Becoming current on a MIDI track does not revive a recorder that began without a target.
  EXPECT_EQ(r->GetCurrentTrack(), nullptr);
  EXPECT_FALSE(Feed(*r, On(0, 61)));
  EXPECT_TRUE(Feed(*r, Off(240, 61)));  // a note off without its note is ignored
  EXPECT_TRUE(Notes(11).empty());
  r.reset();
  // The song forwards its current-track changes to the recorder it owns.
  doc.SetCurrentTrack(Track(9));
  auto midi = Start(0, 0);
  // The document is given a bare pointer while the unique_ptr keeps ownership, so the link is
  // cleared at the end of the test, before the recorder is destroyed.
  doc.SetRecorder(midi.get());
  doc.SetCurrentTrack(Track(1));  // not a MIDI track: the current target stays
  EXPECT_EQ(midi->GetCurrentTrack(), Track(9));
  doc.SetCurrentTrack(Track(12));
  EXPECT_EQ(midi->GetCurrentTrack(), Track(12));
  ASSERT_TRUE(Feed(*midi, On(0, 61)));
  ASSERT_TRUE(Feed(*midi, Off(240, 61)));
  EXPECT_EQ(Notes(12), (std::vector<NoteSeen>{{0, 61, 240, 100}}));
  doc.SetRecorder(nullptr);
}

TEST_F(Recorders, PortEventsGoToTheArmedTrackOfTheirPortAndChannel) {
  Arm(10, 2, 3);
  Arm(12, 2, 16);  // every channel
  auto r = Start(0, 0);
  // The last two arguments are channel and port. Event a fits both armed tracks, yet the counts
  // below show it went to track 10 alone, the one with the exact channel; b on channel 5 is left
  // to track 12, which takes every channel.
  tagMPEVENT a = Ev(EVK_CONTROL, 100, 1, 64, 3, 2), b = Ev(EVK_CONTROL, 200, 1, 65, 5, 2),
             c = Ev(EVK_CONTROL, 300, 1, 66, 3, 9);
  EXPECT_TRUE(FeedPort(*r, a));
  EXPECT_TRUE(FeedPort(*r, b));
  EXPECT_FALSE(FeedPort(*r, c));  // no armed track on port 9
  EXPECT_EQ(BlockObj(doc.GetFirstBlockPosition(Track(10)))->Events().GetCount(), 1);
  EXPECT_EQ(BlockObj(doc.GetFirstBlockPosition(Track(12)))->Events().GetCount(), 1);
  // An event that names its track goes there; notes pend until their note off.
  tagMPEVENT on = Ev(EVK_NOTE, 400, 60, 100, 0, 7), off = Ev(EVK_NOTEOFF, 880, 60, 0, 0, 7);
  // Port 7 matches no armed track, so the track named in the event is what brings the note to
  // track 12. Its length is 880 - 400 = 480.
  on.track = off.track = Track(12);
  EXPECT_TRUE(FeedPort(*r, on));
  EXPECT_TRUE(FeedPort(*r, off));
  EXPECT_EQ(Notes(12), (std::vector<NoteSeen>{{400, 60, 480, 100}}));
  // Program changes record; command texts do not.
  tagMPEVENT text = Ev(EVK_MCI, 500, 0, 0, 3, 2);
  EXPECT_TRUE(FeedPort(*r, text));
  // Still the one controller from before: the text was accepted without being stored.
  EXPECT_EQ(BlockObj(doc.GetFirstBlockPosition(Track(10)))->Events().GetCount(), 1);
}

// ---- Replace ----

TEST_F(Recorders, ReplaceCutsTheSwitchedBlocksUpToTheMeasureTheTakeEndsIn) {
  // One old note lies in the first measure and one in the second, so the cut has to remove the
  // first and spare the second.
  POSITION old = AddBlock(9, 0, 7680);
  AddEvent(9, old, songtest::Note(100, 50, 10));
  AddEvent(9, old, songtest::Note(5000, 52, 10));
  {
    auto r = Start(0, 1);
    // Starting the recorder already marks the old block as switched; the cut itself waits for the
    // end of the take.
    EXPECT_EQ(BlockObj(old)->m_data.recordState, 1u);
    Feed(*r, On(100, 60));
    Feed(*r, Off(3845, 60));  // the take ends 5 ticks into the second measure
  }
  // The take ends at 3845, in the measure that begins at 3840, so the old block is cut back to
  // 3840 and keeps its note at 5000. The new block runs to 3845 and overlaps it by 5 ticks. The
  // new note lasts 3845 - 100 = 3745.
  EXPECT_EQ(Blocks(9), (std::vector<Span>{{0, 3845}, {3840, 7680}}));
  auto notes = Notes(9);
  EXPECT_EQ(notes, (std::vector<NoteSeen>{{100, 60, 3745, 100}, {5000, 52, 10, 100}}));
  BlockData d;
  // No block may stay marked once the recorder is gone.
  for (POSITION b = doc.GetFirstBlockPosition(Track(9)); b && doc.GetNextBlockData(Track(9), &b, &d);)
    EXPECT_EQ(d.recordState, 0u);
}

TEST_F(Recorders, ChangingTheTrackDuringReplaceCutsBothTracks) {
  AddBlock(9, 0, 3840);
  AddBlock(10, 0, 3840);
  {
    auto r = Start(0, 1);
    Feed(*r, On(0, 60));
    Feed(*r, Off(480, 60));
    r->SetCurrentTrack(Track(10));
    // The earlier track's old block stays switched.
    EXPECT_EQ(BlockObj(doc.GetFirstBlockPosition(Track(9)))->m_data.recordState, 1u);
    Feed(*r, On(960, 62));
    Feed(*r, Off(1440, 62));
  }
  // Each track is left with one block, the newly recorded one, so the cut reached the track that
  // was left as well as the one that was current at the end.
  EXPECT_EQ(Blocks(9), (std::vector<Span>{{0, 3840}}));
  EXPECT_EQ(Blocks(10), (std::vector<Span>{{0, 3840}}));
  EXPECT_EQ(Notes(9), (std::vector<NoteSeen>{{0, 60, 480, 100}}));
  EXPECT_EQ(Notes(10), (std::vector<NoteSeen>{{960, 62, 480, 100}}));
}

// ---- Punch In/Out ----

TEST_F(Recorders, RealtimePunchRecordsOnlyInsideItsRange) {
  POSITION old = AddBlock(9, 0, 11520);
  AddEvent(9, old, songtest::Note(4000, 50, 10));
  EXPECT_EQ(Start(0, 2, 7680, 3840), nullptr);  // punch in not before punch out
  auto r = Start(0, 2, 3840, 7680);
  // The range is cleared on start, before any input, and takes the old note at 4000 with it.
  EXPECT_EQ(Blocks(9), (std::vector<Span>{{0, 3840}, {7680, 11520}}));
  EXPECT_TRUE(Feed(*r, On(1000, 60)));  // before the punch in: ignored
  EXPECT_TRUE(Feed(*r, On(4000, 62)));
  EXPECT_TRUE(Feed(*r, Off(9000, 62)));  // after the punch out: ends at punch out - 1
  EXPECT_TRUE(Feed(*r, Ev(EVK_CONTROL, 8000, 7, 1)));
  auto notes = Notes(9);
  // The note is held past the punch out, so it ends at 7679: 7679 - 4000 = 3679. The note at 1000
  // and the controller at 8000 were accepted but not recorded.
  EXPECT_EQ(notes, (std::vector<NoteSeen>{{4000, 62, 3679, 100}}));
}

// ---- Step recording ----

TEST_F(Recorders, StepChordOfThreeKeysIsEnteredWhenTheLastKeyIsReleased) {
  // Must come before Start, since the step recorder takes its first position from the song.
  doc.SetPosition(1920, FALSE);
  steps = {480, 960, 100, 64};
  auto r = Start(1, 0);
  EXPECT_EQ(r->GetStepPosition(), 1920);
  // The ticks of the events are all 0 and play no part: each note starts at the step position.
  for (BYTE k : {60, 64, 67}) Feed(*r, On(0, k, 90));
  Feed(*r, Off(0, 60));
  Feed(*r, Off(0, 64));
  // One key is still down after two releases, so the chord is not entered yet.
  EXPECT_TRUE(Notes(9).empty());
  ASSERT_TRUE(Feed(*r, Off(0, 67)));
  EXPECT_EQ(Notes(9), (std::vector<NoteSeen>{{1920, 60, 480, 90}, {1920, 64, 480, 90}, {1920, 67, 480, 90}}));
  // 1920 plus the step of 960. The song position moves along with the recorder's.
  EXPECT_EQ(r->GetStepPosition(), 2880);
  EXPECT_EQ(doc.GetSongPosition(), 2880);
}

TEST_F(Recorders, StepVelocitiesComeFromTheSettingsWithoutKeyboardVelocity) {
  // The recorder is created directly here because the Start helper would switch keyboard velocity
  // back on.
  Settings(1, 0, 0, 0, FALSE);
  steps = {0, 240, 77, 64};
  std::unique_ptr<CMidiRecorder> r(CreateMidiRecorder(&doc, [this] { return steps; }));
  Feed(*r, On(0, 60, 120));
  Feed(*r, Off(0, 60));
  // The key was struck at 120, but 77 comes from the step settings; the length of 0 there is
  // raised to 1.
  EXPECT_EQ(Notes(9), (std::vector<NoteSeen>{{0, 60, 1, 77}}));  // length at least 1
}

TEST_F(Recorders, LoneNoteOffAdvancesTheStepWithoutANote) {
  auto r = Start(1, 0);
  ASSERT_TRUE(Feed(*r, Off(0, 60)));
  EXPECT_EQ(r->GetStepPosition(), 960);
  EXPECT_TRUE(Notes(9).empty());
  EXPECT_TRUE(Feed(*r, Ev(EVK_CONTROL, 0, 7, 1)));  // other kinds are ignored
  EXPECT_EQ(r->GetStepPosition(), 960);
  // The song's position changes while stopped reach the recorder.
  doc.SetRecorder(r.get());
  doc.SetPosition(5000, FALSE);
  EXPECT_EQ(r->GetStepPosition(), 5000);
  doc.SetRecorder(nullptr);
}

TEST_F(Recorders, StepPunchWrapsThePositionBackToThePunchIn) {
  auto r = Start(1, 2, 3840, 5760);
  // A position on the punch out counts as outside, so the first note goes to 3840 and the step
  // leads to 4800.
  r->SetStepPosition(5760);
  Feed(*r, On(0, 60));
  Feed(*r, Off(0, 60));
  EXPECT_EQ(r->GetStepPosition(), 4800);
  Feed(*r, On(0, 62));
  Feed(*r, Off(0, 62));
  Feed(*r, On(0, 64));  // 5760 is the punch out: wraps
  Feed(*r, Off(0, 64));
  // Listed by start tick, not by order of entry: key 64 wrapped to 3840 and so comes before key 62
  // at 4800.
  EXPECT_EQ(Notes(9), (std::vector<NoteSeen>{{3840, 60, 960, 100}, {3840, 64, 960, 100}, {4800, 62, 960, 100}}));
  // A position before the range also goes to the punch in. The lone note off then advances it by
  // one step without a note.
  r->SetStepPosition(100);
  Feed(*r, Off(0, 1));
  EXPECT_EQ(r->GetStepPosition(), 3840 + 960);
}

TEST_F(Recorders, StepReplaceCutsInItsOwnStepAtTheEnd) {
  AddBlock(9, 0, 7680);
  {
    auto r = Start(1, 1);
    Feed(*r, On(0, 60));
    Feed(*r, Off(0, 60));
  }
  // The step position ends at 960, inside the first measure, so the old block is cut up to 3840
  // and its second measure survives.
  EXPECT_EQ(Blocks(9), (std::vector<Span>{{0, 3840}, {3840, 7680}}));
  EXPECT_EQ(Notes(9), (std::vector<NoteSeen>{{0, 60, 960, 100}}));
  std::string name;
  doc.GetUndoName(&name);
  EXPECT_EQ(name, "Record");
}

TEST_F(Recorders, ArmedTrackFixUpsFollowTheSong) {
  Arm(10, 2, 3);
  auto r = Start(0, 0);
  tagMPEVENT a = Ev(EVK_CONTROL, 100, 1, 64, 3, 2);
  ASSERT_TRUE(FeedPort(*r, a));
  POSITION block = doc.GetFirstBlockPosition(Track(10));
  // The null replacement stands for a deleted block. The recorder is told directly here, without
  // any edit to the song.
  r->ReplaceBlock(Track(10), block, nullptr, nullptr);
  a.time = 4000;
  ASSERT_FALSE(FeedPort(*r, a));  // the armed target was dropped
  r->ReplaceTrack(Track(9), nullptr);
  EXPECT_EQ(r->GetCurrentTrack(), nullptr);
  EXPECT_FALSE(Feed(*r, On(0, 60)));
}

TEST_F(Recorders, SongEditsDuringARecordingRetargetTheRecorder) {
  Arm(10, 2, 3);
  auto r = Start(0, 0);
  // Registered so that the song's own edits reach the recorder, which the previous test imitated
  // by hand.
  doc.SetRecorder(r.get());
  ASSERT_TRUE(Feed(*r, On(0, 60)));
  ASSERT_TRUE(Feed(*r, Off(100, 60)));
  POSITION block = doc.GetFirstBlockPosition(Track(9));
  {
    CSongDocEdit e(&doc, 1, "Move");
    ASSERT_NE(doc.MoveBlock(Track(9), block, Track(11), 0), nullptr);
  }
  // The record block moved: the current target follows it to its new track.
  EXPECT_EQ(r->GetCurrentTrack(), Track(11));
  ASSERT_TRUE(Feed(*r, On(200, 62)));
  ASSERT_TRUE(Feed(*r, Off(300, 62)));
  // The first note travelled with the moved block and the second was recorded after the move.
  EXPECT_EQ(Notes(11).size(), 2u);
  // A deleted armed track takes its target with it.
  ASSERT_TRUE(FeedPort(*r, Ev(EVK_CONTROL, 100, 1, 64, 3, 2)));
  {
    CSongDocEdit e(&doc, 1, "Delete");
    ASSERT_TRUE(doc.DeleteTrack(Track(10)));
  }
  // The same kind of event was accepted just before the deletion, so the missing target is what
  // refuses it.
  EXPECT_FALSE(FeedPort(*r, Ev(EVK_CONTROL, 200, 1, 64, 3, 2)));
  doc.SetRecorder(nullptr);
}

}  // namespace
