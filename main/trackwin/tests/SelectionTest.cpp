// Selection by rule, Select All over every track, a new block at the song position, a track
// header's double-click, and audio import into audio and empty tracks.
#include <gtest/gtest.h>

#include "main/trackwin/BlockSelector.h"
#include "main/trackwin/SongBlocks.h"
#include "platform/afx/ui/Edit.h"
#include "main/trackwin/tests/TrackWindowFixture.h"

using namespace zep::trackwin::test;

namespace {

class SelectionTest : public TrackWindowTest {
 protected:
  void Select(std::initializer_list<std::pair<int, int>> blocks) {
    CSongEdit edit(song, 1, "");
    song->ClearBlockSelection();
    for (auto [t, b] : blocks) song->SelectBlock(TrackAt(t), song->GetBlockAt(TrackAt(t), b));
  }
  // (track, block) of every selected block in song order.
  std::vector<std::pair<int, int>> Selected() {
    std::vector<std::pair<int, int>> out;
    for (int t = 1; t < song->Tracks().GetCount(); ++t)
      for (int b = 0; b < song->GetBlockCount(TrackAt(t)); ++b)
        if (song->IsBlockSelected(song->GetBlockAt(TrackAt(t), b))) out.emplace_back(t, b);
    return out;
  }
  void Current(int t) { song->SetCurrentTrack(TrackAt(t)); }
  using Sel = std::vector<std::pair<int, int>>;
};

TEST_F(SelectionTest, RulesOfTheSelectionCommands) {
  struct Row {
    const char* name;
    Sel before;
    int current;
    UINT command;
    Sel after;
  } rows[] = {
      {"track of the current track", {{2, 0}}, 1, 32778, {{1, 0}, {1, 1}}},
      {"next after the only selected", {{1, 0}}, 1, 50091, {{1, 1}}},
      {"next wraps to the first", {{1, 1}}, 1, 50091, {{1, 0}}},
      {"next of two selected: the earlier", {{1, 0}, {1, 1}}, 1, 50091, {{1, 0}}},
      {"next with none on the track", {{2, 0}}, 1, 50091, {{1, 0}}},
      {"previous wraps to the last", {{1, 0}}, 1, 50092, {{1, 1}}},
      {"invert of nothing: everything", {}, 1, 32781, {{1, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}},
      {"same colour of nothing: nothing", {}, 1, 32782, {}},
      {"same colour", {{4, 0}}, 1, 32782, {{1, 1}, {3, 0}, {4, 0}, {5, 0}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Select(std::initializer_list<std::pair<int, int>>{});
    {
      CSongEdit edit(song, 1, "");
      for (auto [t, b] : r.before) song->SelectBlock(TrackAt(t), song->GetBlockAt(TrackAt(t), b));
    }
    Current(r.current);
    ASSERT_TRUE(view->RunSelectionCommand(r.command));
    EXPECT_EQ(Selected(), r.after);
  }
}

TEST_F(SelectionTest, AroundThePlayPosition) {
  song->SetPosition(3840, FALSE);
  ASSERT_EQ(song->GetSongPosition(), 3840);
  ASSERT_TRUE(view->RunSelectionCommand(32780));
  EXPECT_EQ(Selected(), (Sel{{1, 0}, {3, 0}, {4, 0}, {6, 0}}));
  ASSERT_TRUE(view->RunSelectionCommand(32779));
  EXPECT_EQ(Selected(), (Sel{{1, 1}, {2, 0}, {5, 0}}));
}

TEST_F(SelectionTest, SelectAllTakesEveryTrackAndHeadersToggle) {
  ASSERT_TRUE(view->SelectAll());
  EXPECT_EQ(Selected().size(), 7u);
  Select({{1, 0}});
  ASSERT_TRUE(view->SelectTrackFromHeader(TrackAt(1), MK_CONTROL));  // partly selected: out
  EXPECT_TRUE(Selected().empty());
  ASSERT_TRUE(view->SelectTrackFromHeader(TrackAt(1), MK_CONTROL));
  EXPECT_EQ(Selected(), (Sel{{1, 0}, {1, 1}}));
  ASSERT_TRUE(view->SelectTrackFromHeader(TrackAt(2), 0));
  EXPECT_EQ(Selected(), (Sel{{2, 0}}));
}

TEST_F(SelectionTest, CreateBlockAtTheSongPosition) {
  song->SetPosition(1920, FALSE);
  Current(2);
  ASSERT_TRUE(view->CreateBlock());
  const auto bass = Blocks(2);
  ASSERT_EQ(bass.size(), 2u);
  EXPECT_EQ(bass[0].start, 1920);
  EXPECT_EQ(bass[0].end, 5760);
  EXPECT_EQ(Selected(), (Sel{{2, 0}}));
}

TEST_F(SelectionTest, AudioImportFillsAudioAndEmptyTracksInOneStep) {
  const std::string a = Path("a.wav"), b = Path("b.wav"), c = Path("c.wav"), bad = Path("bad.wav");
  for (const std::string& p : {a, b, c}) ASSERT_TRUE(WriteTestWave(p, 1, 44100, 44100));
  std::ofstream(bad) << "not a wave";
  // An empty MIDI track after the audio track.
  {
    CSongEdit edit(song, 1, "fixture");
    TrackData td;
    InitTrackData(&td);
    td.number = 7;
    ASSERT_NE(song->InsertTrack(&td, TRUE, 0), nullptr);
  }
  song->ClearUndoHistory();
  Current(6);
  const int tracks = song->Tracks().GetCount();
  std::vector<std::string> errors;
  EXPECT_FALSE(view->ImportAudio({a, bad, b, c}, 0, nullptr, &errors));
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(song->GetUndoIndex(), 0);  // one step
  // a into the audio track, b into the empty MIDI track made an audio track, c into a new
  // audio track inserted after the current track (so b's track is now the eighth).
  EXPECT_EQ(song->GetBlockCount(TrackAt(6)), 2);
  EXPECT_EQ(song->Tracks().GetCount(), tracks + 1);
  EXPECT_EQ(Blocks(7)[0].name, "c");
  EXPECT_EQ(Blocks(7)[0].end, 1920);  // one second at 120 bpm
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(8))->m_data.type, TRACK_AUDIO);
  EXPECT_EQ(Blocks(8)[0].name, "b");
  EXPECT_EQ(Selected().size(), 3u);
}

// While the song plays a track keeps its type: the empty MIDI track stays empty and MIDI, and the
// waves land on audio tracks only, a new one made where no audio track takes them.
TEST_F(SelectionTest, AudioImportWhilePlayingNeverFillsAMidiTrack) {
  const std::string a = Path("a.wav"), b = Path("b.wav");
  for (const std::string& p : {a, b}) ASSERT_TRUE(WriteTestWave(p, 1, 44100, 44100));
  {
    CSongEdit edit(song, 1, "fixture");
    TrackData td;
    InitTrackData(&td);
    td.number = 7;
    ASSERT_NE(song->InsertTrack(&td, TRUE, 0), nullptr);
  }
  const POSITION empty = TrackAt(7);
  Current(6);
  const int tracks = song->Tracks().GetCount();
  song->SetTransportFlags(MPTRANSPORT_PLAY);
  std::vector<std::string> errors;
  const BOOL done = view->ImportAudio({a, b}, 0, nullptr, &errors);
  song->SetTransportFlags(0);
  EXPECT_TRUE(done);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(song->Tracks().GetAt(empty)->m_data.type, TRACK_MIDI);
  EXPECT_EQ(song->GetBlockCount(empty), 0);
  EXPECT_EQ(song->Tracks().GetCount(), tracks + 1);
  // Every block that holds a wave lies on an audio track.
  int waves = 0;
  for (int t = 1; t < song->Tracks().GetCount(); ++t) {
    for (int i = 0; i < song->GetBlockCount(TrackAt(t)); ++i) {
      SongEventData ev{};
      POSITION at = nullptr;
      if (!zep::trackwin::FindWaveEventAtStart(song, TrackAt(t), song->GetBlockAt(TrackAt(t), i), &ev, &at)) continue;
      ++waves;
      EXPECT_EQ(song->Tracks().GetAt(TrackAt(t))->m_data.type, TRACK_AUDIO) << "track " << t;
    }
  }
  EXPECT_EQ(waves, 3);  // the fixture's take and the two imported
}

}  // namespace

namespace {

TEST_F(SelectionTest, ABlockRenamedInPlaceAndATrackHeaderDoubleClicked) {
  Select({{1, 0}});
  ASSERT_TRUE(roll->BeginRename());
  ASSERT_NE(roll->NameEditor(), nullptr);
  EXPECT_FALSE(roll->BeginRename());  // one editor at a time
  CString text;
  roll->NameEditor()->GetWindowText(text);
  EXPECT_EQ(text.str(), "Intro");
  roll->NameEditor()->SetWindowText("Verse");
  EXPECT_TRUE(roll->EndRename(false));
  EXPECT_EQ(Blocks(1)[0].name, "Verse");
  // Escape leaves the name.
  ASSERT_TRUE(roll->BeginRename());
  roll->NameEditor()->SetWindowText("Chorus");
  EXPECT_FALSE(roll->EndRename(true));
  EXPECT_EQ(Blocks(1)[0].name, "Verse");
  // The editor's own end: Enter or an arrow key takes the name, Escape or the focus going
  // elsewhere gives it up.
  const struct {
    UINT key;  // 0: the focus moves away without a key
    const char* name;
  } ends[] = {{VK_RETURN, "Bridge"}, {VK_ESCAPE, "Bridge"}, {0, "Bridge"}, {VK_DOWN, "Outro"}};
  const char* typed[] = {"Bridge", "Coda", "Solo", "Outro"};
  for (size_t i = 0; i < std::size(ends); ++i) {
    SCOPED_TRACE(ends[i].key);
    ASSERT_TRUE(roll->BeginRename());
    roll->NameEditor()->SetWindowText(typed[i]);
    if (ends[i].key)
      roll->NameEditor()->SendMessage(WM_KEYDOWN, ends[i].key, 0);
    else
      roll->SetFocus();
    AfxPumpPending();
    EXPECT_FALSE(roll->IsRenaming());
    EXPECT_EQ(Blocks(1)[0].name, ends[i].name);
  }
  // A double-click on the bass track's number selects its blocks alone.
  const int y = params->Tree().TrackRowSpan(TrackAt(2)).top + 5;
  params->NumberPane()->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, y));
  EXPECT_EQ(Selected(), (Sel{{2, 0}}));
}

}  // namespace

#include "framework/doc/PlugSysDoc.h"
#include "main/trackwin/SongClient.h"

namespace {

// The dialogs' time fields convert through a client of the active song.
TEST_F(SelectionTest, TheSongClientConnectsToTheActiveSong) {
  CSongClient client;
  ASSERT_TRUE(client.Connect());
  ASSERT_NE(client.Document(), nullptr);
  int measure = 0, beat = 0;
  UINT tick = 0;
  ASSERT_TRUE(client.Document()->TicksToPosition(3840 + 960 + 5, &measure, &beat, &tick, static_cast<_MPTIME_FORMAT>(2), 0));
  EXPECT_EQ(measure, 2);
  EXPECT_EQ(beat, 2);
  EXPECT_EQ(tick, 5u);
  EXPECT_TRUE(client.Connect());  // once
}

TEST(SongClientAlone, NoActiveSongNoConnection) {
  CBrevanoDoc* active = zep::shell::test::App().GetActiveSong();
  zep::shell::test::App().SetActiveSong(nullptr);
  CSongClient client;
  const UINT ids[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(client.AddTimeEdits(nullptr, 0, ids));
  EXPECT_EQ(client.Document(), nullptr);
  zep::shell::test::App().SetActiveSong(active);
}

}  // namespace

#include "main/trackwin/ToolCursors.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/MessageLoop.h"

namespace {

// The commands sent to the main frame while a hook is in place.
std::vector<UINT> g_frameCommands;
HWND g_frame = nullptr;
HHOOK g_hook = nullptr;
LRESULT WatchFrame(int code, WPARAM wp, LPARAM lp) {
  const auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
  if (cwp->hwnd == g_frame && cwp->message == WM_COMMAND) g_frameCommands.push_back(LOWORD(cwp->wParam));
  return ::CallNextHookEx(g_hook, code, wp, lp);
}

// A double click on an audio block selects it and asks the main frame for the wave editor, on a
// MIDI block for the default editor window; on empty space it asks for nothing.
TEST_F(SelectionTest, ADoubleClickOnABlockOpensItsEditorOnIt) {
  g_frame = frame->GetSafeHwnd();
  g_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, WatchFrame, nullptr, 0);
  ASSERT_NE(g_hook, nullptr);
  const struct {
    const char* name;
    int x, y;
    std::vector<UINT> commands;
    Sel selected;
  } rows[] = {
      {"MIDI block", X(4000), RowY(2), {kOpenDefaultWindowCommand}, {{2, 0}}},
      {"empty space", X(14000), RowY(2), {}, {{2, 0}}},
      {"audio block", X(4000), RowY(6), {33110}, {{6, 0}}},
  };
  Select({{1, 0}});
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    g_frameCommands.clear();
    roll->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.x, r.y));
    AfxPumpPending();
    EXPECT_EQ(g_frameCommands, r.commands);
    EXPECT_EQ(Selected(), r.selected);
  }
  ::UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
}

// The arrow and the pen show the sizing cursor over a block's edge (an audio block's start, any
// block's end), their own elsewhere; the other tools keep theirs.
TEST_F(SelectionTest, TheSizingCursorShowsOverBlockEdges) {
  const HCURSOR sizing = AfxGetApp()->LoadStandardCursor(IDC_SIZEWE);
  const struct {
    const char* name;
    int tool, x, y;
    bool edge;
  } rows[] = {
      {"arrow at a MIDI block's end", kToolArrow, X(7680) - 3, RowY(1), true},
      {"arrow inside a MIDI block", kToolArrow, X(3000), RowY(1), false},
      {"arrow at a MIDI block's start", kToolArrow, X(3840) + 3, RowY(2), false},
      {"arrow at an audio block's start", kToolArrow, X(0) + 3, RowY(6), true},
      {"arrow on empty space", kToolArrow, X(14000), RowY(2), false},
      {"pen at a MIDI block's end", kToolPen, X(7680) - 3, RowY(1), true},
      {"eraser at a MIDI block's end", kToolEraser, X(7680) - 3, RowY(1), false},
  };
  const WPARAM self = reinterpret_cast<WPARAM>(roll->GetSafeHwnd());
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    roll->SelectToolByIndex(r.tool);
    ASSERT_EQ(roll->GetTool(), r.tool);
    CPoint at(r.x, r.y);
    roll->ClientToScreen(&at);
    ::SetCursorPos(at.x, at.y);
    SetCursor(nullptr);
    EXPECT_TRUE(roll->SendMessage(WM_SETCURSOR, self, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), r.edge ? sizing : TrkToolCursor(r.tool));
  }
  roll->SelectToolByIndex(kToolArrow);
  EXPECT_TRUE(Selected().empty());  // looking is not selecting
}

// The arrow's presses as a user makes them: what is selected afterwards, whether the piano
// block's end moved and whether an undo step was made.
TEST_F(SelectionTest, TheArrowsPressesSelectDragEdgesAndCancel) {
  const int edge = X(7680) - 3, far = edge + 3840 / roll->GetZoom();
  const struct {
    const char* name;
    Sel before;
    std::vector<CPoint> path;
    UINT keys;
    bool cancel;
    Sel after;
    int pianoEnd;
    int steps;
  } rows[] = {
      {"a click on empty space selects nothing", {{1, 0}}, {{X(14000), RowY(2)}}, 0, false, {}, 7680, 0},
      {"a click on a block selects it alone", {{2, 0}}, {{X(3000), RowY(1)}}, 0, false, {{1, 0}}, 7680, 0},
      {"Ctrl adds a block", {{2, 0}}, {{X(3000), RowY(1)}}, MK_CONTROL, false, {{1, 0}, {2, 0}}, 7680, 0},
      {"Ctrl on a selected block takes it out", {{1, 0}, {2, 0}}, {{X(3000), RowY(1)}}, MK_CONTROL, false, {{2, 0}}, 7680, 0},
      {"a band from empty space", {}, {{X(40000), RowY(1, 30)}, {X(20000), RowY(2)}, {X(5000), RowY(2, 40)}}, 0, false,
       {{1, 0}, {1, 1}, {2, 0}}, 7680, 0},
      {"a band cancelled by the right button", {{4, 0}}, {{X(40000), RowY(1, 30)}, {X(20000), RowY(2)}, {X(5000), RowY(2, 40)}},
       0, true, {{4, 0}}, 7680, 0},
      {"an edge dragged a bar out", {}, {{edge, RowY(1)}, {edge + 10, RowY(1)}, {far, RowY(1)}}, 0, false, {{1, 0}}, 11520, 1},
      {"an edge drag cancelled by the right button", {}, {{edge, RowY(1)}, {edge + 10, RowY(1)}, {far, RowY(1)}}, 0, true,
       {{1, 0}}, 7680, 0},
      {"an edge dragged back where it was", {}, {{edge, RowY(1)}, {far, RowY(1)}, {edge, RowY(1)}}, 0, false, {{1, 0}}, 7680, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Select(std::initializer_list<std::pair<int, int>>{});
    {
      CSongEdit edit(song, 1, "");
      for (auto [t, b] : r.before) song->SelectBlock(TrackAt(t), song->GetBlockAt(TrackAt(t), b));
    }
    const int steps = song->GetUndoIndex();
    Gesture(r.path, r.keys, r.cancel);
    EXPECT_EQ(Selected(), r.after);
    EXPECT_EQ(Blocks(1)[0].end, r.pianoEnd);
    EXPECT_EQ(song->GetUndoIndex(), steps + r.steps);
    EXPECT_NE(CWnd::GetCapture(), roll);
    if (r.steps) {
      ASSERT_TRUE(song->Undo());
    }
  }
}

// A time selection from the ruler reaches below every track; when it ends it selects the blocks
// of every track it spans. The block area losing the focus, or the arrow's next press, clears it.
TEST_F(SelectionTest, TheTimeSelectionSpansEveryTrackAndGoesWithTheFocus) {
  roll->m_grid = 0;  // whole notes
  Select(std::initializer_list<std::pair<int, int>>{});
  const auto step = [&](int tick, int phase) {
    view->SendMessage(WM_USER + 102, static_cast<WPARAM>(phase), MAKELPARAM(X(tick), 0));
  };
  step(8000, 0);
  EXPECT_EQ(roll->m_range.left, roll->ContentXOfTick(7680));
  EXPECT_GT(roll->m_range.bottom, params->Tree().TrackRowSpan(TrackAt(6)).bottom) << "below the last track";
  step(12000, 1);
  EXPECT_EQ(roll->m_range.right, roll->ContentXOfTick(11520));
  step(12000, 2);
  // Piano's second block, Bass, and at the foot the audio block.
  const Sel selected = Selected();
  for (auto want : Sel{{1, 1}, {2, 0}, {6, 0}})
    EXPECT_NE(std::find(selected.begin(), selected.end(), want), selected.end()) << want.first;
  EXPECT_EQ(std::find(selected.begin(), selected.end(), std::make_pair(1, 0)), selected.end()) << "ends where it starts";
  EXPECT_NE(roll->m_range.left, -1) << "shown after it ends";
  roll->SendMessage(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(roll->m_range, CRect(-1, -1, -1, -1));

  step(8000, 0);
  step(12000, 1);
  Click(X(3000), RowY(1));
  EXPECT_EQ(roll->m_range, CRect(-1, -1, -1, -1)) << "the arrow's press clears it";
}

// Deleting the selection takes the conductor track's selected events with the blocks, in one
// step; a press on the blocks lets go of them.
TEST_F(SelectionTest, TheConductorTracksSelectedEventsGoWithTheBlocks) {
  const POSITION conductor = song->GetConductorTrack(), first = song->GetFirstBlockPosition(conductor);
  POSITION later = nullptr;  // a tempo change at 1920, as the map's first entries stay
  {
    CSongEdit edit(song, 1, "fixture");
    songtest::Ev slower = songtest::Meta(1920, {0x51, 0x09, 0x27, 0xC0});
    slower.rec.data = slower.bytes.data();
    slower.rec.size = static_cast<DWORD>(slower.bytes.size());
    later = song->InsertEvent(conductor, first, &slower.rec, FALSE, 0);
    ASSERT_NE(later, nullptr);
  }
  const auto selectTempo = [&] {
    CSongEdit edit(song, 1, "");
    song->SelectEvent(conductor, first, later);
  };
  const auto count = [&] {
    int n = 0;
    for (POSITION e = song->GetFirstEventPosition(conductor, first); e; ++n) {
      SongEventData d{};
      song->GetNextEvent(conductor, first, &e, &d, TRUE);
    }
    return n;
  };
  selectTempo();
  ASSERT_EQ(song->GetSelectedEventCount(), 1);
  TrkBlockHit hit;
  ASSERT_TRUE(roll->HitTest(HITF_SELECT, X(3000), RowY(1), &hit));
  EXPECT_EQ(song->GetSelectedEventCount(), 0);
  selectTempo();
  Select({{2, 0}});
  ASSERT_EQ(song->GetSelectedEventCount(), 1);
  const int events = count(), steps = song->GetUndoIndex();
  ASSERT_TRUE(roll->DeleteSelectedBlocks());
  EXPECT_EQ(song->GetUndoIndex(), steps + 1);
  EXPECT_EQ(count(), events - 1);
  EXPECT_TRUE(Blocks(2).empty());
  ASSERT_TRUE(song->Undo());
  EXPECT_EQ(count(), events);
  EXPECT_EQ(Blocks(2).size(), 1u);
}

// The pen on an audio track's empty space asks for a wave and imports it there at the snapped
// press; a cancelled choice changes nothing.
TEST_F(SelectionTest, ThePenOnAnAudioTrackImportsTheChosenWave) {
  const std::string take = Path("take.wav");
  ASSERT_TRUE(WriteTestWave(take, 1, 44100, 44100));
  {
    CSongEdit edit(song, 1, "fixture");
    ASSERT_TRUE(song->DeleteBlock(TrackAt(6), song->GetFirstBlockPosition(TrackAt(6))));
  }
  roll->RebuildAll();
  std::string chosen;
  int asked = 0;
  view->m_chooseAudioFile = [&] {
    ++asked;
    return chosen;
  };
  frame->SendMessage(WM_COMMAND, 32809 + kToolPen, 0);
  ASSERT_EQ(roll->GetTool(), kToolPen);
  Click(X(4000), RowY(6));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Blocks(6).empty());
  chosen = take;
  frame->SendMessage(WM_COMMAND, 32809 + kToolPen, 0);
  Click(X(4000), RowY(6));
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(Blocks(6).size(), 1u);
  EXPECT_EQ(Blocks(6)[0].name, "take");
  EXPECT_EQ(Blocks(6)[0].start, roll->Snap(roll->TickAtClientX(X(4000))));
  EXPECT_EQ(LastStepName(), "Import Audio");
  view->m_chooseAudioFile = nullptr;
}

}  // namespace
