// The note palette during step recording (offscreen), with the in-process palette component: the
// bar exists while the song step-records, floats where it was, hands its choice to the frame and
// the palette's commands; without a usable component recording goes on without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/shell/fixtures/FakeNotePalette.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/SongList.h"
#include "main/song/Track.h"
#include "platform/media/midi/EngineRecords.h"
#include "platform/com/Com.h"
#include "platform/win32/Registry.h"

namespace {
using zep::shell::fixtures::CLSID_FakeNotePalette;
using zep::shell::fixtures::FakeNotePaletteComponent;
using zep::shell::fixtures::FakeNotePaletteLog;
using zep::shell::fixtures::FakeNotePaletteSeen;
using zep::shell::test::App;
using zep::shell::test::ShellTest;
using zep::shell::test::UpdateProbe;

class NotePaletteTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    FakeNotePaletteLog() = FakeNotePaletteSeen();
    CNotePaletteBar::SetFactory(&FakeNotePaletteComponent);
    RegDeleteTree(HKEY_LOCAL_MACHINE, kNotePaletteKey);
  }
  void TearDown() override {
    ShellTest::TearDown();
    CNotePaletteBar::SetFactory(nullptr);
    RegDeleteTree(HKEY_LOCAL_MACHINE, kNotePaletteKey);
    EXPECT_EQ(FakeNotePaletteLog().live, 0);
  }
  static void Register(const std::string& subkey) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (std::string(kNotePaletteKey) + "\\" + subkey).c_str(), 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static std::string FakeClass() { return zep::GuidToString(CLSID_FakeNotePalette); }
  // The song's transport state as the song announces it, in a record mode.
  static void Transport(CMainFrame* f, int recordMode, DWORD bits) {
    CBrevanoDoc::RecordSettings rs = f->GetSong()->GetRecordSettings();
    rs.mode = recordMode;
    f->GetSong()->SetRecordSettings(rs);
    f->SendMessage(WM_DOC_NOTIFY, 7, static_cast<LPARAM>(bits));
  }
  // The palette's choice as its notification brings it: `code` holds the dotted and tuplet bytes,
  // `value` the note value, gate percentage, dynamics and velocity bytes.
  static void PaletteChoice(CMainFrame* f, DWORD code, DWORD value) {
    tagMPNOTIFY record;
    InitNotifyRecord(&record);
    record.kind = MPNOTIFY_NOTEPALETTE;
    record.code = code;
    record.value = value;
    f->SetNotePaletteState(record);
  }
  static int Enabled(CMainFrame* f, UINT id) {
    UpdateProbe probe;
    probe.m_nID = id;
    probe.DoUpdate(f, FALSE);
    return probe.enabled;
  }
};

TEST_F(NotePaletteTest, WithoutAUsableComponentStepRecordingGoesOnWithoutABar) {
  const struct {
    const char* what;
    std::string subkey;
    bool failAttach, noView;
  } cases[] = {{"nothing registered", "", false, false},
               {"not a class", "not-a-class", false, false},
               {"an unknown class", "{00000000-0000-0000-0000-0000000000EE}", false, false},
               {"attach fails", FakeClass(), true, false},
               {"no view", FakeClass(), false, true}};
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  for (const auto& c : cases) {
    RegDeleteTree(HKEY_LOCAL_MACHINE, kNotePaletteKey);
    if (!c.subkey.empty()) Register(c.subkey);
    FakeNotePaletteLog().failAttach = c.failAttach;
    FakeNotePaletteLog().noView = c.noView;
    Transport(f, 1, 3);
    EXPECT_EQ(f->GetNotePalette(), nullptr) << c.what;
    EXPECT_EQ(FakeNotePaletteLog().live, 0) << c.what;
    EXPECT_EQ(f->StepNoteLength().step, 960) << c.what;
    EXPECT_EQ(Enabled(f, 50254), 0) << c.what;
    Transport(f, 1, 0);
  }
}

TEST_F(NotePaletteTest, TheBarLivesWhileTheSongStepRecordsAndKeepsItsPlace) {
  Register(FakeClass());
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  Transport(f, 0, 3);  // real-time recording: no palette
  EXPECT_EQ(f->GetNotePalette(), nullptr);
  Transport(f, 1, 3);
  CNotePaletteBar* bar = f->GetNotePalette();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsFloating());
  EXPECT_EQ(FakeNotePaletteLog().calls, (std::vector<std::string>{"attach", "floated", "set-state"}));
  EXPECT_NE(FakeNotePaletteLog().host, nullptr);
  // The palette got the frame's state, and its size lays out the bar.
  EXPECT_EQ(FakeNotePaletteLog().state.velocity, 88);
  EXPECT_EQ(FakeNotePaletteLog().state.dynamics, 5);
  EXPECT_EQ(bar->CalcDynamicLayout(-1, 0), CSize(240, 40));
  Transport(f, 1, 3);  // still recording: the same bar
  EXPECT_EQ(f->GetNotePalette(), bar);
  CRect floating;
  bar->GetParentFrame()->GetWindowRect(&floating);
  Transport(f, 1, 1);  // recording ends, play goes on
  EXPECT_EQ(f->GetNotePalette(), nullptr);
  EXPECT_EQ(FakeNotePaletteLog().calls.back(), "detach");
  EXPECT_EQ(FakeNotePaletteLog().live, 0);
  EXPECT_EQ(static_cast<int>(App().GetProfileInt("Settings", "NotePalette XPos", 9999)), floating.left);
  EXPECT_EQ(static_cast<int>(App().GetProfileInt("Settings", "NotePalette YPos", 9999)), floating.top);
}

TEST_F(NotePaletteTest, ASavedPlaceNearTheWorkAreasFarEdgesFallsBackToTheFramesCorner) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CRect work, frame;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  f->GetWindowRect(&frame);
  const struct {
    int x, y;
    CPoint place;
  } cases[] = {{100, 120, CPoint(100, 120)},
               {work.right - 25, work.bottom - 25, CPoint(work.right - 25, work.bottom - 25)},
               {work.right - 24, 120, CPoint(frame.left, 120)},
               {100, work.bottom - 24, CPoint(100, frame.top)}};
  for (const auto& c : cases) {
    App().WriteProfileInt("Settings", "NotePalette XPos", c.x);
    App().WriteProfileInt("Settings", "NotePalette YPos", c.y);
    EXPECT_EQ(f->NotePalettePlace(), c.place) << c.x << "," << c.y;
  }
}

TEST_F(NotePaletteTest, PaletteCommandsSetTheNoteAndItsChoiceReachesTheStepLength) {
  Register(FakeClass());
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  Transport(f, 1, 3);
  ASSERT_NE(f->GetNotePalette(), nullptr);
  EXPECT_EQ(Enabled(f, 50250), 1);
  const struct {
    UINT id;
    BYTE note, dotted, tuplet;
    int step;
  } cases[] = {
      {50250, 0, 0, 255, 3840}, {50251, 1, 1, 255, 2880}, {50254, 2, 0, 255, 960}, {50262, 6, 0, 255, 60},
      {50264, 2, 0, 0, 640},    // quarter triplet
      {50271, 2, 0, 2, 768},    // the note kept, a quintuplet
  };
  for (const auto& c : cases) {
    f->SendMessage(WM_COMMAND, c.id, 0);
    const NotePaletteState& s = FakeNotePaletteLog().state;
    EXPECT_EQ(s.note, c.note) << c.id;
    EXPECT_EQ(s.dotted, c.dotted) << c.id;
    EXPECT_EQ(s.tuplet, c.tuplet) << c.id;
    EXPECT_EQ(f->GetNotePaletteState().note, c.note) << c.id;  // read back into the frame
    EXPECT_EQ(f->StepNoteLength().step, c.step) << c.id;
  }
  f->SendMessage(WM_COMMAND, 50297, 0);
  EXPECT_EQ(FakeNotePaletteLog().calls.back(), "dynamics 7");
  EXPECT_EQ(f->GetNotePaletteState().dynamics, 7);
  // The user changes the palette itself: the frame reads it when told.
  FakeNotePaletteLog().state.gate = 50;
  EXPECT_EQ(FakeNotePaletteLog().host->StateChanged(0), S_OK);
  EXPECT_EQ(f->GetNotePaletteState().gate, 50);
  // A palette notification from the song sets the frame's copy and the palette's.
  tagMPNOTIFY record;
  InitNotifyRecord(&record);
  record.kind = MPNOTIFY_NOTEPALETTE;
  record.code = 4u << 8 | 1;                                  // tuplet 4, dotted
  record.value = (100u << 8 | 3) << 16 | 80u << 8 | 3;        // velocity 100, dynamics 3, gate 80, eighth
  f->SetNotePaletteState(record);
  const NotePaletteState& s = f->GetNotePaletteState();
  EXPECT_EQ(s.dotted, 1);
  EXPECT_EQ(s.tuplet, 4);
  EXPECT_EQ(s.note, 3);
  EXPECT_EQ(s.gate, 80);
  EXPECT_EQ(s.dynamics, 3);
  EXPECT_EQ(s.velocity, 100);
  EXPECT_EQ(FakeNotePaletteLog().state.velocity, 100);
  // Asked to hide, the bar goes out of sight but stays until recording ends.
  EXPECT_EQ(FakeNotePaletteLog().host->HideRequest(), S_OK);
  EXPECT_FALSE(f->GetNotePalette()->IsVisible());
  Transport(f, 1, 0);
  EXPECT_EQ(f->GetNotePalette(), nullptr);
}
TEST_F(NotePaletteTest, ARestMovesTheStepPositionOnByTheChosenNote) {
  Register(FakeClass());
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CBrevanoDoc* song = f->GetSong();
  ASSERT_EQ(App().GetActiveSong(), song);
  // Without a palette the rest is disabled and the song's position stays.
  EXPECT_EQ(Enabled(f, 50249), 0);
  f->SendMessage(WM_COMMAND, 50249, 0);
  EXPECT_EQ(song->GetStoppedPosition(), 0);

  CBrevanoDoc::RecordSettings rs = song->GetRecordSettings();
  rs.mode = 1;
  song->SetRecordSettings(rs);
  ASSERT_TRUE(song->SetPosition(480, FALSE));
  ASSERT_EQ(song->StartRecording(), 1);  // the song's own step recorder, starting where the song is
  Transport(f, 1, 3);
  ASSERT_NE(f->GetNotePalette(), nullptr);
  EXPECT_EQ(Enabled(f, 50249), 1);
  const struct {
    UINT note;
    int position;
  } cases[] = {{50254, 480 + 960},              // quarter
               {50251, 480 + 960 + 2880},       // dotted half
               {50264, 480 + 960 + 2880 + 640}};  // quarter triplet
  for (const auto& c : cases) {
    f->SendMessage(WM_COMMAND, c.note, 0);
    f->SendMessage(WM_COMMAND, 50249, 0);
    EXPECT_EQ(song->GetStepPosition(), c.position) << c.note;
    EXPECT_EQ(song->GetStoppedPosition(), c.position) << c.note;  // the song follows the step
  }
  song->StopRecording();
  EXPECT_EQ(song->GetStepPosition(), 0);
  song->SetStepPosition(100);  // no recorder: the song stays where it was
  EXPECT_EQ(song->GetStoppedPosition(), cases[2].position);
  Transport(f, 1, 0);
}
}  // namespace

TEST_F(NotePaletteTest, TheApplicationsStepInputIsTheMainWindowsStepNote) {
  using StepInput = CBrevanoApp::StepInput;
  auto input = [] {
    StepInput in{-1, -1, -1};
    App().GetStepInput(&in);
    return std::vector<int>{in.length, in.gate, in.velocity};
  };
  auto settings = [] {
    StepSettings s{1, 1, 1, 1};
    App().GetStepSettings(&s);
    return std::vector<int>{s.length, s.step, s.velocity, s.releaseVelocity};
  };
  // No main window: the input is cleared, the recorder keeps its defaults.
  ASSERT_EQ(App().m_pMainWnd, nullptr);
  EXPECT_EQ(input(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(settings(), (std::vector<int>{960, 960, 100, 64}));
  Register(FakeClass());
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(App().m_pMainWnd, f);
  EXPECT_EQ(input(), (std::vector<int>{960, 960, 100}));  // no palette yet
  Transport(f, 1, 3);
  ASSERT_NE(f->GetNotePalette(), nullptr);
  PaletteChoice(f, 1, (90u << 8 | 3) << 16 | 50u << 8 | 3);  // dotted eighth, gate 50 %, velocity 90
  EXPECT_EQ(input(), (std::vector<int>{720, 360, 90}));  // a dotted eighth held for half of it
  // The recorder's length is the gate, its step the note's length.
  EXPECT_EQ(settings(), (std::vector<int>{360, 720, 90, 64}));
  Transport(f, 1, 0);
}

TEST_F(NotePaletteTest, AStepRecordingSongEntersItsNotesWithTheApplicationsStepNote) {
  Register(FakeClass());
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CBrevanoDoc* song = f->GetSong();
  POSITION track = nullptr;  // the first MIDI track, after the conductor track
  for (POSITION p = song->Tracks().GetHeadPosition(); p && !track;) {
    POSITION here = p;
    if (SongList<CTrack>::GetNext(p)->m_data.type == TRACK_MIDI && here != song->GetConductorTrack()) track = here;
  }
  ASSERT_NE(track, nullptr);
  song->SetCurrentTrack(track);
  CBrevanoDoc::RecordSettings rs = song->GetRecordSettings();
  rs.mode = 1;  // step
  rs.type = 0;
  rs.keyboardVelocity = FALSE;  // the step note's velocities, not the keys'
  song->SetRecordSettings(rs);
  ASSERT_EQ(song->StartRecording(), 1);
  Transport(f, 1, 3);
  ASSERT_NE(f->GetNotePalette(), nullptr);

  auto key = [song](BYTE status, BYTE note, BYTE velocity) {
    MidiEventRecord r{};
    r.status = status;
    r.data1 = note;
    r.data2 = velocity;
    ASSERT_EQ(song->RecordInputEvent(&r), 1);
    song->DeliverRecordInput();
  };
  // Each chord is entered with the palette's choice at that moment.
  const struct {
    DWORD code, value;
    BYTE note;
    int start, length, velocity, next;
  } chords[] = {
      {1, (90u << 8 | 3) << 16 | 50u << 8 | 3, 60, 0, 360, 90, 720},            // dotted eighth, gate 50 %
      {0xFF00, (70u << 8 | 3) << 16 | 100u << 8 | 2, 64, 720, 960, 70, 1680},  // quarter, gate 100 %
  };
  for (const auto& c : chords) {
    PaletteChoice(f, c.code, c.value);
    key(0x90, c.note, 127);
    key(0x80, c.note, 10);
    EXPECT_EQ(song->GetStepPosition(), c.next) << int(c.note);
  }
  song->StopRecording();
  Transport(f, 1, 0);

  std::vector<std::vector<int>> seen;  // start, note, length, velocity, release velocity
  BlockData b;
  for (POSITION p = song->GetFirstBlockPosition(track); p;) {
    POSITION block = p;
    ASSERT_TRUE(song->GetNextBlockData(track, &p, &b));
    for (POSITION e = song->GetFirstEventPosition(track, block); e;) {
      SongEventData ev;
      song->GetNextEvent(track, block, &e, &ev, FALSE);
      if (ev.kind == EVK_NOTE) seen.push_back({b.start + ev.time, ev.bytes[0], ev.value, ev.bytes[1], ev.bytes[2]});
    }
  }
  ASSERT_EQ(seen.size(), std::size(chords));
  for (size_t i = 0; i < seen.size(); ++i) {
    const auto& c = chords[i];
    EXPECT_EQ(seen[i], (std::vector<int>{c.start, c.note, c.length, c.velocity, 64})) << i;
  }
}
