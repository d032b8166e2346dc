// The main frame's commands offscreen: transport commands against a logging transport and the
// song's own, grid steps and measures, loop points, track commands, undo and redo, the update
// rules with and without a selection while playing and stopped, setup modes, the remote keys'
// repeat rule and the shortcut keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interfaces/MPTypes.h"
#include "main/shell/CommandTable.h"
#include "main/shell/FrameCommands.h"
#include "main/shell/TransportBarHost.h"
#include "main/shell/fixtures/FakeTransportBar.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/Block.h"
#include "main/song/PortMap.h"
#include "main/song/SongEvent.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/Registry.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;
using zep::shell::test::UpdateProbe;

// Records every call; the state it answers with is the test's.
struct LoggingTransport : IFrameTransport {
  // The mode bits as the cases below use them: 1 is play, 2 is record, so 3 is recording while
  // playing.
  DWORD flags = 0;
  int position = 0, sync = 0;
  BOOL click = FALSE, acceptSync = TRUE;
  CBrevanoDoc::LocatorRange locator;
  std::vector<std::string> log;
  // Events are kept out of the text log, so a command that sends MIDI leaves Log() unchanged and
  // has to be checked here.
  std::vector<std::pair<WORD, SongEventData>> sent;

  DWORD GetFlags(CBrevanoDoc*) override { return flags; }
  // The new flags are stored as well as logged, so a command that stops, locates and restarts
  // reads back the state it has just set.
  void SetMode(CBrevanoDoc*, DWORD f) override {
    log.push_back("mode " + std::to_string(f));
    flags = f;
  }
  int GetPosition(CBrevanoDoc*) override { return position; }
  void Locate(CBrevanoDoc*, int tick) override {
    log.push_back("locate " + std::to_string(tick));
    position = tick;
  }
  CBrevanoDoc::LocatorRange GetLocator(CBrevanoDoc*) override { return locator; }
  void SetLocator(CBrevanoDoc*, const CBrevanoDoc::LocatorRange& r) override {
    log.push_back("loop " + std::to_string(r.on) + " " + std::to_string(r.start) + " " + std::to_string(r.end));
    locator = r;
  }
  BOOL GetClick(CBrevanoDoc*) override { return click; }
  void SetClick(CBrevanoDoc*, BOOL on) override {
    log.push_back("click " + std::to_string(on));
    click = on;
  }
  int GetSyncMode(CBrevanoDoc*) override { return sync; }
  // The request is logged even when it is refused. With acceptSync off the old mode stays and
  // FALSE goes back, which is how a caller learns that the mode was not taken.
  int SetSyncMode(CBrevanoDoc*, int mode) override {
    log.push_back("sync " + std::to_string(mode));
    if (acceptSync) sync = mode;
    return acceptSync;
  }
  HRESULT SendEvent(CBrevanoDoc*, WORD port, const SongEventData& e) override {
    sent.emplace_back(port, e);
    return S_OK;
  }
  // Joins the calls in the order they came, so one string comparison checks which calls were made,
  // how many and in what order. No calls at all give an empty string.
  std::string Log() const {
    std::string s;
    for (const auto& l : log) s += (s.empty() ? "" : "; ") + l;
    return s;
  }
};

class FrameCommandsTest : public ShellTest {
 protected:
  // The frame holds a pointer to m_log, a member of this fixture, so it is taken away before the
  // base class tears the songs down. The song count is tested first so that m_frame is not used
  // once no song is left.
  void TearDown() override {
    if (m_frame && App().GetSongCount() > 0) m_frame->SetTransport(nullptr);
    ShellTest::TearDown();
  }
  // Sets m_frame, which Command and Update work on. With logging off, the song keeps its own
  // transport.
  CMainFrame* Frame(bool logging = true) {
    m_frame = NewSong();
    if (m_frame && logging) m_frame->SetTransport(&m_log);
    return m_frame;
  }
  // Opens a generated MIDI file and takes the frame from the main window pointer afterwards. An
  // empty path means the converter could not make the file; the null result lets the calling test
  // stop with its own message. The logging transport is not attached here, so transport commands
  // move the song itself.
  CMainFrame* FrameOnMidi() {
    const std::string mid = MakeMidi("song.mid");
    if (mid.empty()) return nullptr;
    EXPECT_TRUE(App().OpenFromUser(mid.c_str()));
    m_frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
    return m_frame;
  }
  // SendMessage returns after the handler has run, so direct effects can be checked on the next
  // line. Commands that post further messages need AfxPumpPending first.
  void Command(UINT id) { m_frame->SendMessage(WM_COMMAND, id, 0); }
  // Runs the update handlers for one command without a menu or button. FALSE keeps a command that
  // has no handler from being disabled just for that reason.
  UpdateProbe Update(UINT id) {
    UpdateProbe p;
    p.m_nID = id;
    p.DoUpdate(m_frame, FALSE);
    return p;
  }
  // Index 0 is the conductor track. The walk stops when the list ends, so an index past the last
  // track gives null.
  static POSITION TrackAt(CBrevanoDoc* song, int index) {
    POSITION p = song->Tracks().GetHeadPosition();
    for (int i = 0; i < index && p; ++i) SongList<CTrack>::GetNext(p);
    return p;
  }
  LoggingTransport m_log;
  CMainFrame* m_frame = nullptr;
};

// 4/4 at 960 ticks per quarter: a measure is 3840 ticks.
constexpr int M = 3840;

// Each case starts from given flags and a given position and compares the whole call log. Forward
// by a measure goes to the next barline even from a barline: 3845 and 3840 both lie in the second
// measure and both give 7680. Backward, 7690 goes to 7680, but 7680 itself goes to 3840.
TEST_F(FrameCommandsTest, TransportCommandsDriveTheTransport) {
  struct Case {
    UINT id;
    DWORD flags;
    int position;
    const char* log;
  } cases[] = {
      {50010, 0, 0, "mode 1"},
      {50010, 2, 0, "mode 3"},                        // record armed: kept
      {50011, 3, 500, "mode 0"},                      // playing: both bits go
      {50011, 0, 500, "locate 1234"},                 // stopped: back location
      {50012, 1, 0, "mode 0"},
      {50012, 0, 0, "mode 1"},
      {50013, 1, 0, "mode 3"},
      {50013, 3, 0, "mode 1"},
      {50014, 0, 9000, "locate 0"},
      {50016, 0, M + 5, "locate 7680"},               // the next barline
      {50016, 0, M, "locate 7680"},
      {50017, 0, 2 * M + 10, "locate 7680"},          // back to its own barline
      {50017, 0, 2 * M, "locate 3840"},               // on a barline: the one before
      {50017, 0, 0, "locate 0"},                      // measure 1 stays
      {50017, 1, 2 * M + 10, "mode 0; locate 7680; mode 1"},  // keeps playing
      {50017, 3, 2 * M + 10, "mode 2; locate 7680; mode 3"},  // record bit kept
      {50018, 0, 0, "loop 1 960 1920"},
      {50019, 0, 0, "click 1"},
      {50021, 1, 0, "locate 1234"},
  };
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  // Has to come before the loop: the stopped case of 50011 and the case of 50021 both expect to
  // locate to this 1234.
  f->SendMessage(WM_DOC_NOTIFY, 8, 1234);  // the song's stop position: the back location
  for (const Case& c : cases) {
    // The fake stores what the commands set, so all of its state is put back for each case;
    // otherwise a case would start from the flags, position or loop its predecessor left.
    m_log.log.clear();
    m_log.flags = c.flags;
    m_log.position = c.position;
    m_log.locator = {FALSE, 960, 1920};
    m_log.click = FALSE;
    Command(c.id);
    EXPECT_EQ(m_log.Log(), c.log) << c.id << " from flags " << c.flags << " at " << c.position;
  }
}

// The mode steps 1, 2 and then wraps to 0, with the profile following each time. On the refused
// step both values must stay 0; a profile written without looking at the transport's answer would
// read 1.
TEST_F(FrameCommandsTest, SyncAdvancesAndOnlyATakenModeReachesTheSettings) {
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  App().Profile().syncMode = 0;
  for (int expected : {1, 2, 0}) {
    Command(50020);
    EXPECT_EQ(m_log.sync, expected);
    EXPECT_EQ(App().Profile().syncMode, expected);
  }
  m_log.acceptSync = FALSE;
  Command(50020);
  EXPECT_EQ(m_log.sync, 0);
  EXPECT_EQ(App().Profile().syncMode, 0);
}

TEST_F(FrameCommandsTest, TheSongsOwnTransportLocatesAndLoops) {
  CMainFrame* f = FrameOnMidi();
  ASSERT_NE(f, nullptr) << "csvmidi missing";
  CBrevanoDoc* song = f->GetSong();
  // The expected places are written in terms of the song's own timebase, since the opened file
  // sets it. Four quarters from tick 0 is the second barline of a 4/4 song.
  Command(50016);
  EXPECT_EQ(song->GetSongPosition(), song->GetTimebase() * 4);
  Command(50015);
  EXPECT_EQ(song->GetSongPosition(), song->GetSongEndTick());
  Command(50014);
  EXPECT_EQ(song->GetSongPosition(), 0);
  // From position 0 the loop end lands on the end of the first measure, and the loop is switched
  // on by the same command.
  Command(50067);  // loop end: the measure after the position's
  const CBrevanoDoc::LocatorRange r = song->GetLocatorRange();
  EXPECT_TRUE(r.on);
  EXPECT_EQ(r.end, song->GetTimebase() * 4);
  // Toggling the loop must change the switch alone; the end saved in r shows that the range
  // outlives being turned off.
  Command(50018);
  EXPECT_FALSE(song->GetLocatorRange().on);
  EXPECT_EQ(song->GetLocatorRange().end, r.end);
  // The click's starting state comes from the song's settings, so the test compares with the value
  // before and does not assume on or off.
  const BOOL click = song->Settings().click.on;
  Command(50019);
  EXPECT_NE(song->Settings().click.on, click);
  Command(50011);  // stopped: back to where the song last stopped
  EXPECT_EQ(song->GetSongPosition(), f->GetBackLocation());
}

// A forward step goes from the snapped tick and is cut at the next barline: 100 snaps to 0 and
// gives 960, 3000 snaps to 2880 and gives 3840. A backward step stops at the barline of its own
// measure, so 3940 gives 3840, and nothing goes below 0.
TEST_F(FrameCommandsTest, GridStepsStopOnBarlines) {
  CFrameBlockArea beats;
  // A grid step of 0 stands for no grid. The cases with this area show that StepGridTick then
  // moves by one tick, 10 to 11 or 9, so the position still moves.
  struct OffGrid : CFrameBlockArea {
    int GridStep(CBrevanoDoc*, int) override { return 0; }
  } off;
  struct Case {
    IBlockArea* area;
    int tick;
    bool forward;
    int expected;
  } cases[] = {
      {&beats, 0, true, 960},
      {&beats, 100, true, 960},            // snapped to the grid
      {&beats, 3000, true, M},             // never past the barline
      {&beats, M, false, 2880},            // from a barline: the snapped step
      {&beats, M + 960, false, M},
      {&beats, M + 100, false, M},         // back stops on the measure's own barline
      {&beats, 500, false, 0},             // smaller than a step
      {&off, 10, true, 11},
      {&off, 10, false, 9},
      {&off, 0, false, 0},
  };
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  for (const Case& c : cases)
    EXPECT_EQ(StepGridTick(*c.area, f->GetSong(), c.tick, c.forward), c.expected) << c.tick << " " << c.forward;
}

// From a loop of 960 to 5760, the grid commands move one end by 960 and leave the loop switched
// off. The position commands use 4540, which lies in the measure from 3840 to 7680: the start
// becomes 3840 or the end 7680, and the loop is switched on.
TEST_F(FrameCommandsTest, LoopPointsMoveByTheGridAndFromThePosition) {
  struct Case {
    UINT id;
    const char* log;
  } cases[] = {
      {50060, "loop 0 1920 5760"}, {50061, "loop 0 0 5760"},     {50062, "loop 0 960 6720"},
      {50063, "loop 0 960 4800"},  {50064, "locate 960"},        {50065, "locate 5760"},
      {50066, "loop 1 3840 5760"}, {50067, "loop 1 960 7680"},
  };
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  // Set explicitly because the expected numbers are built on a step of 960 ticks.
  f->BlockArea().SetGridValue(2);  // quarter notes
  for (const Case& c : cases) {
    m_log.log.clear();
    m_log.locator = {FALSE, 960, 5760};
    m_log.position = M + 700;
    Command(c.id);
    EXPECT_EQ(m_log.Log(), c.log) << c.id;
  }
  // The last case left its loop call in the log, so it is emptied before checking that these two
  // commands add nothing.
  m_log.log.clear();
  Command(50035);  // Forward, Rewind: nothing without a location bar
  Command(50036);
  EXPECT_EQ(m_log.Log(), "");
}

// The first half tests the rule without a song. The new track is numbered one above the current
// one and takes the next channel: MIDI wraps from 15 to 0 and keeps -1, audio wraps at the number
// of audio channels. With no audio channels the result is 0, so the count must not be used as a
// divisor unchecked.
TEST_F(FrameCommandsTest, InsertTrackFollowsTheCurrentTrack) {
  struct Case {
    DWORD type, channel;
    int audioChannels;
    DWORD expected;
  } cases[] = {
      {TRACK_MIDI, 3, 0, 4}, {TRACK_MIDI, 15, 0, 0}, {TRACK_MIDI, DWORD(-1), 0, DWORD(-1)},
      {TRACK_AUDIO, 0, 2, 1}, {TRACK_AUDIO, 1, 2, 0}, {TRACK_AUDIO, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TrackData current;
    InitTrackData(&current);
    current.type = c.type;
    current.channel = c.channel;
    current.number = 3;
    const TrackData t = TrackToInsert(&current, c.audioChannels);
    EXPECT_EQ(t.channel, c.expected) << c.type << " " << c.channel;
    EXPECT_EQ(t.number, 4u);
  }
  // With no current track to follow, numbering starts at 1.
  EXPECT_EQ(TrackToInsert(nullptr, 0).number, 1u);

  CMainFrame* f = FrameOnMidi();
  ASSERT_NE(f, nullptr) << "csvmidi missing";
  CBrevanoDoc* song = f->GetSong();
  {
    // The edit object is destroyed at the closing brace, so this edit is over before the command
    // starts changing the song.
    CSongEdit edit(song, 1, "");
    song->SetCurrentTrack(TrackAt(song, 1));
  }
  // The file brings four tracks, so the insert makes five. The new track also becomes the current
  // one, which is why the delete that follows removes it and leaves the four original names.
  Command(32807);
  EXPECT_EQ(TrackNames(*song).size(), 5u);
  int index = 0;
  ASSERT_TRUE(song->GetTrackIndex(song->GetCurrentTrack(), &index));
  EXPECT_EQ(index, 2);  // right after the one that was current
  std::string undo;
  ASSERT_TRUE(song->GetUndoName(&undo));
  EXPECT_EQ(undo, "Insert Track");
  Command(32808);
  EXPECT_EQ(TrackNames(*song), (std::vector<std::string>{"", "Piano", "Bass", "Drums"}));
  ASSERT_TRUE(song->GetUndoName(&undo));
  EXPECT_EQ(undo, "Delete Track");

  // Undo and redo by command, their items as the history allows, named by the step.
  zep::shell::test::ScopedSystemStore store(Path("system4.stg"));  // the default keys
  CMenu* edit = f->GetMenu()->GetSubMenu(1);
  // The popup message is what a menu sends as it opens, with the menu's place in the menu bar as
  // its last argument. It has to be sent before the item text is read, as the step's name is put
  // in at that moment.
  f->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit->GetSafeHmenu()), 1);
  CString undoText;
  edit->GetMenuString(57643, undoText, MF_BYCOMMAND);
  EXPECT_STREQ(undoText, "&Undo Delete Track\tCtrl+Z");
  EXPECT_EQ(Update(57643).enabled, 1);
  EXPECT_EQ(Update(57644).enabled, 0);
  // Undoing the delete brings the fifth track back and makes redo available; redoing it takes the
  // track away again.
  Command(57643);
  EXPECT_EQ(TrackNames(*song).size(), 5u);
  EXPECT_EQ(Update(57644).enabled, 1);
  Command(57644);
  EXPECT_EQ(TrackNames(*song).size(), 4u);
}

// The Edit menu as it opens: its Undo and Redo items take the step's name and keep the state
// the history gives them, grey on a file just opened, as History is.
TEST_F(FrameCommandsTest, TheEditMenusUndoAndRedoFollowTheHistory) {
  CMainFrame* f = FrameOnMidi();
  ASSERT_NE(f, nullptr) << "csvmidi missing";
  CBrevanoDoc* song = f->GetSong();
  zep::shell::test::ScopedSystemStore store(Path("system4.stg"));  // the default keys
  CMenu* edit = f->GetMenu()->GetSubMenu(1);
  ASSERT_NE(edit, nullptr);
  // Stands for the user opening the menu. It is called after each command, because the item's text
  // and grey state are read from the menu itself and must be brought up to date first.
  const auto open = [&] { f->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit->GetSafeHmenu()), 1); };
  // Reads the flag stored in the menu, not the answer of an update probe, so it tests what the
  // user would see.
  const auto grey = [&](UINT id) { return (edit->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  const auto text = [&](UINT id) {
    CString t;
    edit->GetMenuString(id, t, MF_BYCOMMAND);
    return t.str();
  };
  struct Step {
    const char* what;
    UINT command;  // 0: none
    bool undoGrey, redoGrey, historyGrey;
    const char* undoText;
  } steps[] = {
      {"just opened", 0, true, true, true, "&Undo \tCtrl+Z"},
      {"a track inserted", 32807, false, true, false, "&Undo Insert Track\tCtrl+Z"},
      {"taken back", 57643, true, false, false, "&Undo \tCtrl+Z"},
      {"done again", 57644, false, true, false, "&Undo Insert Track\tCtrl+Z"},
  };
  // The steps build on each other in one song, so their order matters. After the undo, History
  // stays enabled though Undo is grey, since there is still a step to redo. With no step to name,
  // the text keeps the space after the verb.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.command) Command(s.command);
    open();
    EXPECT_EQ(grey(57643), s.undoGrey);
    EXPECT_EQ(grey(57644), s.redoGrey);
    EXPECT_EQ(grey(32777), s.historyGrey);
    EXPECT_EQ(text(57643), s.undoText);
  }
  EXPECT_EQ(text(57644), "&Redo \tCtrl+Y");
  // Undo followed by redo restores the same step and adds none to the history.
  EXPECT_EQ(song->GetUndoStepCount(), 1);
}

TEST_F(FrameCommandsTest, TrackSelectStopsAtTheConductorAndTheLastTrack) {
  CMainFrame* f = FrameOnMidi();
  ASSERT_NE(f, nullptr) << "csvmidi missing";
  CBrevanoDoc* song = f->GetSong();
  // Gives -1 when no track is current, which keeps that state apart from index 0, the conductor
  // track.
  auto current = [&] {
    int i = -1;
    if (song->GetCurrentTrack()) song->GetTrackIndex(song->GetCurrentTrack(), &i);
    return i;
  };
  {
    CSongEdit edit(song, 1, "");
    song->SetCurrentTrack(nullptr);
  }
  // With nothing current, the next-track command starts at track 1 and passes over the conductor.
  // Later, four presses from track 1 go 2, 3, 3, 3, as the file's last track has index 3.
  Command(50001);
  EXPECT_EQ(current(), 1);
  Command(50000);
  EXPECT_EQ(current(), 1);  // never the conductor track
  for (int i = 0; i < 4; ++i) Command(50001);
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(song->GetUndoStepCount(), 0);  // selection is no undo step
}

// The same list is checked in three states. Among these commands, 32856 and 32855 are the two that
// playing disables, while 32854 stays available. 32787 stays disabled even with a block selected,
// as the block is no link.
TEST_F(FrameCommandsTest, UpdateRulesWithAndWithoutSelectionPlayingAndStopped) {
  CMainFrame* f = FrameOnMidi();
  ASSERT_NE(f, nullptr) << "csvmidi missing";
  CBrevanoDoc* song = f->GetSong();
  struct Case {
    UINT id;
    int none, selected, playing;  // enabled: no selection, a MIDI block selected, playing
  } cases[] = {
      {33114, 0, 1, 1}, {33329, 0, 1, 1}, {32808, 1, 1, 1},   // colour, displayed events, delete track
      {32856, 1, 1, 0}, {32855, 1, 1, 0}, {32854, 1, 1, 1},   // audio modes
      {32809, 1, 1, 1}, {33324, 1, 1, 1}, {33331, 1, 1, 1},
      {57635, 0, 1, 1}, {57634, 0, 1, 1}, {57632, 0, 1, 1},   // the track window's cut, copy and delete
      {57642, 1, 1, 1}, {33463, 1, 1, 1},                     // the track window's Select All, Create Block
      {32783, 0, 1, 1}, {32787, 0, 0, 0},                     // Un-mix; Convert to Normal wants a link
      {32777, 0, 0, 0}, {33466, 0, 0, 0},                     // not built
  };
  {
    // Gives the commands that work on a track a current one, so that the first column differs from
    // the second by the block selection alone.
    CSongEdit edit(song, 1, "");
    song->SetCurrentTrack(TrackAt(song, 1));
  }
  for (const Case& c : cases) EXPECT_EQ(Update(c.id).enabled, c.none) << c.id;
  {
    CSongEdit edit(song, 1, "");
    POSITION track = TrackAt(song, 1);
    song->SelectBlock(track, song->GetFirstBlockPosition(track));
  }
  for (const Case& c : cases) EXPECT_EQ(Update(c.id).enabled, c.selected) << c.id;
  // The block is still selected here, so the third column means playing with a selection. The flag
  // is set on the song directly, since no logging transport is attached.
  song->SetTransportFlags(MPTRANSPORT_PLAY);
  for (const Case& c : cases) EXPECT_EQ(Update(c.id).enabled, c.playing) << c.id;
  song->SetTransportFlags(0);
}

TEST_F(FrameCommandsTest, BlockColourAndDisplayedEventsActOnTheSelectedBlocks) {
  // The second track holds controller 7 at two times, controller 10 once and one note. The other
  // events are there to show that the delete leaves them alone.
  const std::string csv =
      "0, 0, Header, 1, 2, 480\n"
      "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
      "2, 0, Start_track\n2, 0, Title_t, \"Strings\"\n2, 0, Control_c, 0, 7, 100\n2, 0, Control_c, 0, 10, 64\n"
      "2, 0, Note_on_c, 0, 60, 90\n2, 480, Control_c, 0, 7, 80\n2, 960, Note_off_c, 0, 60, 0\n2, 960, End_track\n"
      "0, 0, End_of_file\n";
  const std::string mid = MakeMidi("cc.mid", csv);
  ASSERT_FALSE(mid.empty()) << "csvmidi missing";
  ASSERT_TRUE(App().OpenFromUser(mid.c_str()));
  m_frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
  CBrevanoDoc* song = m_frame->GetSong();
  POSITION track = TrackAt(song, 1), block = song->GetFirstBlockPosition(track);
  ASSERT_NE(block, nullptr);
  // Counts the block's events of one kind; a negative controller number accepts any first byte,
  // which the note count needs. The walk ends when the position becomes null or a read fails.
  auto count = [&](DWORD kind, int controller) {
    int n = 0;
    for (POSITION e = song->GetFirstEventPosition(track, block); e;) {
      SongEventData ev;
      if (!song->GetNextEvent(track, block, &e, &ev, FALSE)) break;
      n += ev.kind == kind && (controller < 0 || ev.bytes[0] == controller);
    }
    return n;
  };
  {
    CSongEdit edit(song, 1, "");
    TrackData td;
    song->GetTrackData(track, &td);
    // These two fields choose controller 7 as what the track displays. The track data is read
    // first and written back whole, so its other fields keep their values.
    td.paramKinds = 0x100;
    td.paramController = 7;
    song->SetTrackData(track, &td, TRUE);
    song->SelectBlock(track, block);
  }
  // Makes sure there is something to delete, or the count of 0 after the command would prove
  // nothing.
  ASSERT_EQ(count(EVK_CONTROL, 7), 2);
  Command(33329);
  EXPECT_EQ(count(EVK_CONTROL, 7), 0);
  EXPECT_EQ(count(EVK_CONTROL, 10), 1);
  EXPECT_EQ(count(EVK_NOTE, -1), 1);
  std::string undo;
  ASSERT_TRUE(song->GetUndoName(&undo));
  EXPECT_EQ(undo, "Delete Event");

  ASSERT_TRUE(m_frame->ApplyBlockColour(RGB(10, 20, 30)));
  BlockData bd;
  ASSERT_TRUE(song->GetBlockData(track, block, &bd));
  EXPECT_EQ(bd.colour, RGB(10, 20, 30));
}

TEST_F(FrameCommandsTest, ScrollModeSwitchCyclesAndTheItemsAreChecked) {
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  // Returns the first checked item of the three, or 0 when none is checked, a value that matches
  // no expected id.
  auto checked = [&] {
    for (UINT id = 33324; id <= 33326; ++id)
      if (Update(id).checked == 1) return id;
    return 0u;
  };
  Command(33325);
  EXPECT_EQ(checked(), 33325u);
  // The switch goes round all three items and wraps from 33326 to 33324. The fourth press repeats
  // the first result, which shows that the cycle closes.
  for (UINT expected : {33326u, 33324u, 33325u, 33326u}) {
    Command(50100);
    EXPECT_EQ(checked(), expected);
  }
  // A play-scroll mode is chosen before the lock goes on, so that there is a known mode to return
  // to when the lock is switched off.
  Command(33325);
  Command(33324);  // scroll lock on
  EXPECT_EQ(checked(), 33324u);
  Command(33324);  // again: back to the play-scroll mode in force
  EXPECT_EQ(checked(), 33325u);
}

// The commands flip separate bits of the mode: 32856 flips 1, 32855 flips 2 and 32854 flips 4, so
// the value goes 1, 0, 2, 6. The checks of 32856 and 32854 are inverted, shown while their bit is
// clear; that of 32855 is shown while its bit is set.
TEST_F(FrameCommandsTest, AudioModeBitsFlipAndTheirChecks) {
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  App().Profile().audioMode = 1;
  EXPECT_EQ(Update(32856).checked, 0);  // audio on: "Disable Audio" not checked
  Command(32856);
  EXPECT_EQ(App().Profile().audioMode, 0);
  EXPECT_EQ(f->GetSong()->Settings().audioFlags, 0) << "the open song's audio is off at once";
  EXPECT_EQ(Update(32856).checked, 1);
  EXPECT_STREQ(f->StatusBar().GetPaneText(2), "");
  Command(32855);
  EXPECT_EQ(App().Profile().audioMode, 2);
  EXPECT_EQ(f->GetSong()->Settings().audioFlags, 2);
  EXPECT_EQ(Update(32855).checked, 1);
  EXPECT_EQ(Update(32854).checked, 1);
  Command(32854);
  EXPECT_EQ(App().Profile().audioMode, 6);
  EXPECT_EQ(Update(32854).checked, 0);
}

TEST_F(FrameCommandsTest, AllNotesOffGoesToEveryConnectedDevicePort) {
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  CMidiPortMap* ports = f->GetSong()->GetOutputPortMap();
  ASSERT_NE(ports, nullptr);
  // Emptied so that the three ports added below are the whole map. Of these, the second is a
  // device that is not open and the third is open but no device, so just the first may receive
  // events.
  ports->DeleteAll();
  auto add = [&](DWORD type, DWORD present, DWORD open) {
    MidiPortData d;
    InitMidiPortData(d);
    d.name = "port " + std::to_string(ports->GetCount());
    d.type = type;
    d.present = present;
    d.open = open;
    return ports->AddPort(new CMidiPort(d));
  };
  const WORD device = add(PORT_DEVICE, 1, 1);
  add(PORT_DEVICE, 1, 0);
  add(PORT_INSTRUMENT, 1, 1);
  Command(33459);
  // Stops the test on a wrong count, as the loop below indexes all sixteen entries. There is one
  // event for each MIDI channel, and controller 123 is MIDI's All Notes Off.
  ASSERT_EQ(m_log.sent.size(), 16u);
  for (DWORD ch = 0; ch < 16; ++ch) {
    EXPECT_EQ(m_log.sent[ch].first, device);
    EXPECT_EQ(m_log.sent[ch].second.kind, EVK_CONTROL);
    EXPECT_EQ(m_log.sent[ch].second.channel, ch);
    EXPECT_EQ(m_log.sent[ch].second.bytes[0], 123);
    EXPECT_EQ(m_log.sent[ch].second.bytes[1], 0);
  }
}

TEST_F(FrameCommandsTest, RemoteKeysRepeatAfterASecondAndASecondKeyWaits) {
  // The second argument is 1 for a press, 2 for a release and 0 for the timer's own repeat. Times
  // are passed in, so the test needs no waiting. Key 6, pressed at 1000, is not due at 1900 but is
  // at 2100; key 7, pressed at 1500, joins it by 2600. The timer is to stop when the last held key
  // is released, not when key 6 is.
  CRemoteKeys keys;
  bool start = false, stop = false;
  EXPECT_FALSE(keys.Skip(6, 1, 1000, &start, &stop));
  EXPECT_TRUE(start);
  EXPECT_TRUE(keys.Skip(6, 1, 1010, &start, &stop));  // held already
  EXPECT_TRUE(keys.Skip(7, 1, 1500, &start, &stop));  // the timer runs: not at once
  EXPECT_FALSE(start);
  EXPECT_EQ(keys.Repeating(1900), std::vector<int>{});
  EXPECT_EQ(keys.Repeating(2100), std::vector<int>{6});
  EXPECT_EQ(keys.Repeating(2600), (std::vector<int>{6, 7}));
  EXPECT_FALSE(keys.Skip(6, 0, 2600, &start, &stop));  // the timer's repeat acts
  EXPECT_TRUE(keys.Skip(6, 2, 2700, &start, &stop));
  EXPECT_FALSE(stop);
  EXPECT_TRUE(keys.Skip(7, 2, 2800, &start, &stop));
  EXPECT_TRUE(stop);
  EXPECT_FALSE(keys.TimerRunning());

  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  struct Case {
    int code;
    DWORD flags;
    const char* log;
  } cases[] = {{4, 0, "mode 1"}, {5, 1, "mode 0"}, {5, 0, "locate 0"}, {39, 1, "mode 0"},
               {39, 0, "mode 1"}, {13, 0, "mode 2"}, {2, 0, "click 1"}, {35, 0, "locate 0"}};
  // Codes 5 and 39 come twice with no release between and act both times, so they are not kept as
  // held keys. Code 6 below is: its second press adds nothing to the log.
  for (const Case& c : cases) {
    m_log.log.clear();
    m_log.flags = c.flags;
    m_log.click = FALSE;
    f->SendMessage(WM_REMOTE_COMMAND, c.code, 1);
    EXPECT_EQ(m_log.Log(), c.log) << c.code;
  }
  m_log.log.clear();
  f->SendMessage(WM_REMOTE_COMMAND, 6, 1);  // fast forward, held
  f->SendMessage(WM_REMOTE_COMMAND, 6, 1);
  EXPECT_EQ(m_log.log.size(), 1u);
  EXPECT_TRUE(f->RemoteKeys().TimerRunning());
  f->SendMessage(WM_REMOTE_COMMAND, 37, 1);  // every held key dropped
  EXPECT_FALSE(f->RemoteKeys().TimerRunning());
}

TEST_F(FrameCommandsTest, ShortcutKeysOfTheDefaultTable) {
  zep::shell::test::ScopedSystemStore store(Path("system2.stg"));  // holding no keys yet
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  // Hands the frame a key message directly; the result tells whether the key was taken as a
  // shortcut.
  auto key = [&](UINT vk) {
    MSG m{};
    m.hwnd = f->m_hWnd;
    m.message = WM_KEYDOWN;
    m.wParam = vk;
    return f->TranslateAssignedKey(&m);
  };
  ASSERT_TRUE(key(VK_SPACE));  // Play or Stop
  // The shortcut posts its command, so the log stays empty until the waiting messages have been
  // handled.
  AfxPumpPending();
  EXPECT_EQ(m_log.Log(), "mode 1");
  m_log.log.clear();
  // The space key has left the fake transport playing, and fast forward still makes a single
  // locate, with no stop and restart around it.
  ASSERT_TRUE(key('M'));  // Fast Forward
  AfxPumpPending();
  EXPECT_EQ(m_log.Log(), "locate 3840");
  EXPECT_FALSE(key('Q'));
}

// A length is 3840 halved once per note step, then times 3/2 when dotted or scaled by the tuplet,
// where 255 means none. Note 3 dotted is 480 * 3/2 = 720; note 2 as a quintuplet is 960 * 4/5 =
// 768. The gate is a percentage of the step, so 50 of 3840 gives 1920.
TEST_F(FrameCommandsTest, StepNoteLengthsFromThePalette) {
  struct Case {
    BYTE note, dotted, tuplet, gate;
    int step, gateTicks;
  } cases[] = {
      {2, 0, 255, 100, 960, 960}, {0, 0, 255, 50, 3840, 1920}, {3, 1, 255, 100, 720, 720},
      {2, 0, 0, 100, 640, 640},   // triplet: 2 in the time of 3
      {2, 0, 2, 100, 768, 768},   // quintuplet: 4 in the time of 5
      {6, 0, 255, 100, 60, 60},
  };
  for (const Case& c : cases) {
    NotePaletteState s;
    s.note = c.note;
    s.dotted = c.dotted;
    s.tuplet = c.tuplet;
    s.gate = c.gate;
    s.velocity = 90;
    const StepNote n = StepNoteLength(&s);
    EXPECT_EQ(n.step, c.step) << int(c.note) << " " << int(c.tuplet);
    EXPECT_EQ(n.gate, c.gateTicks);
    EXPECT_EQ(n.velocity, 90);
  }
  // Without a palette, step entry falls back to a full quarter note with fixed velocities.
  const StepNote none = StepNoteLength(nullptr);
  EXPECT_EQ(none.step, 960);
  EXPECT_EQ(none.gate, 960);
  EXPECT_EQ(none.velocity, 100);
  EXPECT_EQ(none.offVelocity, 64);
}

}  // namespace

namespace {
// A grid value is the note entry plus 7 times the kind, so 16 is note 2 of kind 2. With the top
// bit set, as in 0x8002, the last note entry is shown and the length is 0, yet the bar hands the
// same value back, so the note under the bit is not lost.
TEST_F(FrameCommandsTest, GridBarValuesAndItsStepCommands) {
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  CGridBar& bar = f->GridBar();
  ASSERT_EQ(bar.m_length.GetCount(), 8);
  ASSERT_EQ(bar.m_tuplet.GetCount(), 15);
  struct Case {
    WORD value;
    int note, kind;
  } cases[] = {{0x8002, 7, 0}, {16, 2, 2}, {2, 2, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    bar.SetGrid(c.value);
    EXPECT_EQ(bar.m_length.GetCurSel(), c.note) << c.value;
    EXPECT_EQ(bar.m_tuplet.GetCurSel(), c.kind) << c.value;
    EXPECT_EQ(bar.GetGrid(), c.value);
  }
  // The bar still stands at 0 from the last case while the block area gets 2. The difference is
  // deliberate evidence: had Grid Up posted a choice from the bar, the area would no longer read
  // 2.
  f->BlockArea().SetGridValue(2);
  // From the first note entry "Grid Up" does nothing; "Grid Down" and the kind steps reach the
  // block area as the user's choice would.
  Command(50080);
  // Needed even though nothing is expected, since a command posted by mistake would otherwise go
  // unseen until later.
  AfxPumpPending();
  EXPECT_EQ(f->BlockArea().GetGridValue(), 2);  // untouched: nothing was posted
  Command(50081);
  AfxPumpPending();
  EXPECT_EQ(f->BlockArea().GetGridValue(), 1);
  // Adds one kind to note 1, giving 1 + 7 = 8; a dotted half is 1920 * 3/2 = 2880 ticks. The
  // command after it takes the kind off again.
  Command(50083);
  AfxPumpPending();
  EXPECT_EQ(f->BlockArea().GetGridValue(), 8);  // half notes, dotted
  EXPECT_EQ(f->BlockArea().GridStep(f->GetSong(), 0), 2880);
  Command(50082);
  AfxPumpPending();
  EXPECT_EQ(f->BlockArea().GetGridValue(), 1);

  struct Length {
    WORD value;
    int ticks;
  } lengths[] = {{0, 3840}, {2, 960}, {6, 60}, {2 + 7, 1440}, {2 + 14, 640}, {3 + 7 * 4, 384}, {0x8002, 0}};
  // The second argument is the ticks per quarter. For example, 2 + 14 is a quarter triplet of 640
  // ticks, and 3 + 7 * 4 is an eighth quintuplet, 480 * 4/5 = 384.
  for (const Length& l : lengths) EXPECT_EQ(GridLength(l.value, 960), l.ticks) << l.value;
}
}  // namespace

namespace {
TEST_F(FrameCommandsTest, AFocusedGridComboKeepsItsOwnKeysAndPassesShortcutsOn) {
  zep::shell::test::ScopedSystemStore store(Path("system3.stg"));  // the default keys
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  // The combo must really hold the focus, so the frame is shown, made active and its messages
  // handled before SetFocus; the assertion on GetFocus guards the rest of the test.
  f->ShowWindow(SW_SHOW);
  f->SetActiveWindow();
  AfxPumpPending();
  CGridBar& bar = f->GridBar();
  bar.SetGrid(3);
  f->BlockArea().SetGridValue(3);
  bar.m_length.SetFocus();
  AfxPumpPending();
  ASSERT_EQ(::GetFocus(), bar.m_length.m_hWnd);
  // Addresses the key to the combo but asks the frame first, as the message loop does. FALSE means
  // that the frame leaves the key to the combo. The message is not dispatched, so the combo itself
  // does not change.
  auto key = [&](UINT vk) {
    MSG m{};
    m.hwnd = bar.m_length.m_hWnd;
    m.message = WM_KEYDOWN;
    m.wParam = vk;
    return f->PreTranslateMessage(&m);
  };
  // Each of these is a shortcut of the frame as well, and would be taken from the combo.
  for (UINT vk : {VK_RETURN, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_F4}) EXPECT_FALSE(key(vk)) << vk;
  AfxPumpPending();
  EXPECT_TRUE(m_log.log.empty()) << m_log.Log();
  EXPECT_EQ(f->BlockArea().GetGridValue(), 3);
  ASSERT_TRUE(key('G'));  // Grid Up
  AfxPumpPending();
  EXPECT_EQ(f->BlockArea().GetGridValue(), 2);
  m_log.log.clear();
  ASSERT_TRUE(key(VK_SPACE));  // Play or Stop
  AfxPumpPending();
  EXPECT_EQ(m_log.Log(), "mode 1");
}
}  // namespace

namespace {
// Keeps what the frame asks it to place.
struct PlacingArea : CFrameBlockArea {
  // One entry for each import call, so the test can tell two files placed together from two
  // separate placements.
  std::vector<std::vector<std::string>> placed;
  BOOL ImportAudioAt(const std::vector<std::string>& files, POINT) override {
    placed.push_back(files);
    return TRUE;
  }
};

TEST_F(FrameCommandsTest, DroppedFilesOfEachKind) {
  const std::string mid = MakeMidi("dropped.mid");
  ASSERT_FALSE(mid.empty()) << "csvmidi missing";
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  PlacingArea area;
  f->SetBlockArea(&area);
  // These are names alone; no audio files are written, as the replaced block area just records
  // what it is given. The capital extension also checks that case is ignored.
  const std::string wave = Path("take.WAV"), other = Path("second.wav"), mp3 = Path("loop.mp3");
  struct Case {
    std::vector<std::string> files;
    std::vector<std::vector<std::string>> placed;
    int songsAfter;
  } cases[] = {
      {{wave, other}, {{wave, other}}, 1},
      {{mp3}, {}, 1},                 // no decoder registered: nothing to place
      {{wave, mid, other}, {}, 2},    // the song opens; nothing is placed, the last file not looked at
  };
  // The song count carries over from case to case. In the last one the wave ahead of the song file
  // is dropped too: opening a song ends the whole drop without an import call.
  for (const Case& c : cases) {
    area.placed.clear();
    f->DropFiles(c.files, POINT{200, 150});
    EXPECT_EQ(area.placed, c.placed) << c.files.size();
    EXPECT_EQ(App().GetSongCount(), c.songsAfter);
  }
  // A song file of the program, and a file of no known kind: reported, no new frame.
  CSongDocument* doc = dynamic_cast<CMainFrame*>(App().m_pMainWnd)->GetSongDocument();
  ASSERT_TRUE(doc->OnSaveDocument(Path("saved.amq").c_str()));
  f->DropFiles({Path("saved.amq")}, POINT{0, 0});
  EXPECT_EQ(App().GetSongCount(), 3);
  std::ofstream(Path("notes.txt")) << "no song";
  // Cleared so that a message found afterwards can come from this drop alone.
  zep::shell::test::MessageBoxes::Shown().clear();
  f->DropFiles({Path("notes.txt")}, POINT{0, 0});
  EXPECT_EQ(App().GetSongCount(), 3);
  EXPECT_FALSE(zep::shell::test::MessageBoxes::Shown().empty());
  // The area is a local object, so the frame must let go of its address before the test returns.
  f->SetBlockArea(nullptr);

  struct Kind {
    const char* path;
    int kind;
  } kinds[] = {{"/a/b.wav", 1}, {"/a/B.WaV", 1}, {"/a/b.mp3", 2}, {"/a/b.mid", 0}, {"/a.wav/b", 0}, {"/a/b", 0}};
  // The kind comes from the extension of the last path part, whatever its case. A dot in a folder
  // name does not count, so "/a.wav/b" gives 0.
  for (const Kind& k : kinds) EXPECT_EQ(DroppedFileKind(k.path), k.kind) << k.path;
}
}  // namespace

namespace {
TEST_F(FrameCommandsTest, RemoteMarkersOnTheConductorTrack) {
  CMainFrame* f = Frame();
  ASSERT_NE(f, nullptr);
  CBrevanoDoc* song = f->GetSong();
  ASSERT_NE(song->GetFirstBlockPosition(song->GetConductorTrack()), nullptr);
  // Collects the times of marker events in the order the block holds them. The size is tested
  // before the two data bytes are read; the first, 6, is the marker type of MIDI files.
  auto markers = [&] {
    std::vector<int> times;
    POSITION t = song->GetConductorTrack(), b = song->GetFirstBlockPosition(t);
    for (POSITION e = song->GetFirstEventPosition(t, b); e;) {
      SongEventData ev;
      if (!song->GetNextEvent(t, b, &e, &ev, FALSE)) break;
      if (ev.kind == EVK_META && ev.size >= 2 && ev.data[0] == 6 && ev.data[1] == 'M') times.push_back(ev.time);
    }
    return times;
  };
  // The markers are set out of time order on purpose, so that the list checked below shows they
  // are kept sorted. The position is left at 960, which the next press of the same key relies on.
  for (int at : {480, 1920, 960}) {
    m_log.position = at;
    f->SendMessage(WM_REMOTE_COMMAND, 10, 1);
  }
  EXPECT_EQ(markers(), (std::vector<int>{480, 960, 1920}));
  std::string undo;
  ASSERT_TRUE(song->GetUndoName(&undo));
  EXPECT_EQ(undo, "Insert Event");
  f->SendMessage(WM_REMOTE_COMMAND, 10, 1);  // at 960 again: it goes
  EXPECT_EQ(markers(), (std::vector<int>{480, 1920}));
  ASSERT_TRUE(song->GetUndoName(&undo));
  EXPECT_EQ(undo, "Delete Event");
  struct Case {
    int from, code;
    const char* log;
  } cases[] = {{960, 11, "locate 1920"}, {960, 12, "locate 480"}, {3000, 11, ""}, {480, 12, ""}, {100, 11, "locate 480"}};
  // The markers left are at 480 and 1920. The search is strict, so going back from 480 finds
  // nothing and logs nothing, as does going on from 3000. Without the release, the last case's key
  // 11 would count as still held and be skipped.
  for (const Case& c : cases) {
    m_log.log.clear();
    m_log.position = c.from;
    f->SendMessage(WM_REMOTE_COMMAND, c.code, 1);
    f->SendMessage(WM_REMOTE_COMMAND, c.code, 2);  // released: these keys repeat while held
    EXPECT_EQ(m_log.Log(), c.log) << c.from << " " << c.code;
  }
}

TEST_F(FrameCommandsTest, RemoteRecordAndSoloMuteOfTheCurrentTrack) {
  CMainFrame* f = FrameOnMidi();
  ASSERT_NE(f, nullptr) << "csvmidi missing";
  CBrevanoDoc* song = f->GetSong();
  {
    CSongEdit edit(song, 1, "");
    song->SetCurrentTrack(TrackAt(song, 2));
  }
  // Three digits in the order record, solo, mute, read afresh from the track at each call.
  auto flags = [&] {
    TrackData d;
    song->GetTrackData(song->GetCurrentTrack(), &d);
    return std::to_string(d.record) + std::to_string(d.solo ? 1 : 0) + std::to_string(d.mute ? 1 : 0);
  };
  EXPECT_EQ(flags(), "000");
  f->SendMessage(WM_REMOTE_COMMAND, 16, 1);
  EXPECT_EQ(flags(), "100");
  // The key steps through solo, mute and neither. The leading 1 shows that record stays armed
  // throughout.
  for (const char* expected : {"110", "101", "100"}) {
    f->SendMessage(WM_REMOTE_COMMAND, 38, 1);
    EXPECT_EQ(flags(), expected);
  }
  {
    CSongEdit edit(song, 1, "");
    TrackData d;
    song->GetTrackData(song->GetCurrentTrack(), &d);
    // Both switches on is a state that the steps above do not pass through, so it is written into
    // the track directly.
    d.solo = d.mute = 1;
    song->SetTrackData(song->GetCurrentTrack(), &d, TRUE);
  }
  f->SendMessage(WM_REMOTE_COMMAND, 38, 1);
  EXPECT_EQ(flags(), "110");  // both on: mute goes, solo stays
}
}  // namespace

namespace {
TEST_F(FrameCommandsTest, BackgroundCustomColoursKeepNumberZeroAtItsDefault) {
  std::vector<COLORREF> colours = ReadCustomColours(App());
  ASSERT_EQ(colours.size(), 16u);
  EXPECT_EQ(colours[0], 0x68514Fu);
  for (size_t i = 1; i < 16; ++i) EXPECT_EQ(colours[i], 0xFFFFFFu) << i;
  // Number 0 gets black here, which differs from its default, so reading the default back proves
  // that the value was not kept. The other entries are all different, which would expose a
  // mixed-up index.
  for (size_t i = 0; i < 16; ++i) colours[i] = RGB(i, 2 * i, 3 * i);
  WriteCustomColours(App(), colours);
  const std::vector<COLORREF> again = ReadCustomColours(App());
  EXPECT_EQ(again[0], 0x68514Fu);  // never written: the default every time
  for (size_t i = 1; i < 16; ++i) EXPECT_EQ(again[i], RGB(i, 2 * i, 3 * i)) << i;
}
}  // namespace
