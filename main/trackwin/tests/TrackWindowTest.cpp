// The track window in a song's main frame (offscreen): the fixture song's rows, blocks, notes,
// curve and waveform at computed pixels with a saved picture; pen, edge drag, band selection
// and moves as single undo steps; zoom; column edits; the view's stream through a saved song;
// a MIDI file opened, edited and saved as MIDI again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "framework/view/EventTransform.h"
#include "main/files/SongFile.h"
#include "main/host/HostEventList.h"
#include "main/appstate/SystemStore.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/shell/TrackPropertyPage.h"
#include "main/shell/tests/DialogScript.h"
#include "main/trackwin/ToolCursors.h"
#include "main/trackwin/TrackViewStream.h"
#include "main/trackwin/TrkColumns.h"
#include "main/trackwin/tests/TrackWindowFixture.h"
#include "main/transport/DocTransport.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/Menu.h"
#include "testing/ToolCheck.h"

using namespace zep::trackwin::test;
using zep::shell::test::App;

namespace {

bool AnyPixel(CBitmap& bitmap, const CRect& area, COLORREF colour) {
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (bitmap.GetPixel(x, y) == colour) return true;
  return false;
}

TEST_F(TrackWindowTest, RowsBlocksNotesCurveAndWaveformAtTheirPlaces) {
  // Rows: Piano, Bass, Lead, the closed folder of Pad and Choir, Audio.
  const auto rows = params->Tree().VisibleRows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[3].row->GetTrack(), nullptr);
  EXPECT_EQ(rows[4].row->GetTrack(), TrackAt(6));
  EXPECT_EQ(rows[0].bottom - rows[0].top, 80);  // row zoom 8
  auto* folder = dynamic_cast<CTrkFolder*>(rows[3].row);
  ASSERT_NE(folder, nullptr);
  folder->ToggleOpen();
  params->InvalidateAll();
  ASSERT_EQ(params->Tree().VisibleRows().size(), 7u);
  // The panes beside the rows line up with the block area.
  CRect cells, blocks;
  params->CellPane()->GetWindowRect(&cells);
  roll->GetWindowRect(&blocks);
  EXPECT_EQ(cells.top, blocks.top);

  Painted p;
  Paint(p);
  const int pianoTop = RowY(1, 0);
  EXPECT_EQ(p.At(X(3000), pianoTop + 10), kPianoColour);
  EXPECT_EQ(p.At(X(9000), pianoTop + 25), Blocks(1)[1].colour);  // the link block, below its name
  EXPECT_EQ(p.At(X(5000), RowY(2, 25)), kBassColour);  // below its name
  EXPECT_EQ(p.At(X(2000), RowY(2, 10)), roll->m_background);  // before the bass block
  // Note 60 of the piano: strip inset by the margin (4) and 1, 70 high.
  EXPECT_EQ(p.At(X(480), pianoTop + 5 + 70 * (128 - 60) / 128), RGB(80, 82, 98));
  // The lead's controller curve in magenta, the audio block's waveform in black.
  EXPECT_TRUE(AnyPixel(p.bitmap, CRect(X(0), RowY(3, 0), X(7680), RowY(3, 80)), RGB(255, 0, 255)));
  EXPECT_TRUE(AnyPixel(p.bitmap, CRect(X(4000), RowY(6, 5), X(4000) + 3, RowY(6, 75)), RGB(0, 0, 0)));
  EXPECT_EQ(p.At(X(4000), RowY(6, 2)), roll->m_background);  // the margin above the strip
  // The peak file sits beside the wave: one minute of stereo.
  EXPECT_EQ(std::filesystem::file_size(Path("take one.awc")), 41345u);

  // A selected block is drawn in the selection colour.
  {
    CSongEdit edit(song, 1, "");
    song->SelectBlock(TrackAt(2), song->GetFirstBlockPosition(TrackAt(2)));
  }
  Painted q;
  Paint(q);
  EXPECT_EQ(q.At(X(5000), RowY(2, 25)), kSelected);

  const CWindowImage shot = Grab();
  ASSERT_FALSE(shot.IsNull());
  EXPECT_TRUE(shot.SavePng(ShotPath("trackwin_offscreen.png")));
}

TEST_F(TrackWindowTest, AnAudioTrackShowingWaveAndVolumeDrawsTheVolumeCurveOverItsBlock) {
  // The audio block gets a volume step to 64 at bar 2; on another channel, which audio ignores.
  {
    CSongEdit edit(song, 1, "");
    POSITION audio = TrackAt(6);
    SongEventData volume = songtest::Fixed(3840, EVK_CONTROL, 5, 7, 64);
    ASSERT_NE(song->InsertEvent(audio, song->GetFirstBlockPosition(audio), &volume, FALSE, 0), nullptr);
  }
  const int strip = RowY(6, 0) + 5, height = 70;  // row 80 high, margin 4, inset 1
  const int atVolume = strip + height * (128 - 64) / 128;
  struct Case {
    const char* name;
    DWORD kinds;
    BYTE controller;
    bool curve;
  } cases[] = {{"Wave", 0x200000, 0, false}, {"Wave+Volume", 0x200100, 7, true}, {"Wave+Pan", 0x200100, 10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      CSongEdit edit(song, 1, "");
      TrackData td;
      ASSERT_TRUE(song->GetTrackData(TrackAt(6), &td));
      td.paramKinds = c.kinds;
      td.paramController = c.controller;
      ASSERT_TRUE(song->SetTrackData(TrackAt(6), &td, TRUE));
    }
    roll->RebuildAll();
    Painted p;
    Paint(p);
    EXPECT_EQ(AnyPixel(p.bitmap, CRect(X(4000), atVolume - 1, X(7000), atVolume + 2), RGB(255, 0, 255)), c.curve);
  }
}

// The lead plays every channel and shows controller 1 of its display channel: its ramp is on
// channel 2, so the curve shows only while the display channel is 2.
TEST_F(TrackWindowTest, AnAllChannelTrackDrawsTheCurveOfItsDisplayChannelOnly) {
  for (const auto& [display, drawn] : {std::pair{2u, true}, std::pair{3u, false}}) {
    SCOPED_TRACE(display);
    {
      CSongEdit edit(song, 1, "");
      TrackData td;
      ASSERT_TRUE(song->GetTrackData(TrackAt(3), &td));
      td.channel = 0xFFFFFFFF;
      td.paramChannel = display;
      ASSERT_TRUE(song->SetTrackData(TrackAt(3), &td, TRUE));
    }
    roll->RebuildAll();
    Painted p;
    Paint(p);
    EXPECT_EQ(AnyPixel(p.bitmap, CRect(X(0), RowY(3, 0), X(7680), RowY(3, 80)), RGB(255, 0, 255)), drawn);
  }
}

TEST(ParameterColumnTest, TextMenuAndChoiceFollowTheTracksDisplayFields) {
  CTrkParameterColumn column(79);
  auto track = [](DWORD type, DWORD kinds, BYTE controller, DWORD channel = 0, DWORD display = 0) {
    TrackData d;
    InitTrackData(&d);
    d.type = type;
    d.paramKinds = kinds;
    d.paramController = controller;
    d.channel = channel;
    d.paramChannel = display;
    return d;
  };
  const struct {
    TrackData data;
    const char* text;
  } texts[] = {{track(TRACK_AUDIO, 0x200000, 0), "Wave"},
               {track(TRACK_AUDIO, 0x200100, 7), "Wave+Volume"},
               {track(TRACK_AUDIO, 0x200100, 10), "Wave+Pan"},
               {track(TRACK_AUDIO, 0x200100, 11), "---"},
               {track(TRACK_AUDIO, 0, 0), "---"},
               {track(TRACK_MIDI, 0x40, 0), "Note"},
               {track(TRACK_MIDI, 0x800, 0), "Pitch Bend"},
               {track(TRACK_MIDI, 0x940, 7), "Note+Ctrl 7+Pitch Bend"},
               {track(TRACK_MIDI, 0, 0), "---"}};
  for (const auto& t : texts) EXPECT_EQ(column.GetText(t.data), t.text);

  // A MIDI track of every channel showing controller 70 of channel 3.
  TrackData midi = track(TRACK_MIDI, 0x100, 70, 0xFFFFFFFF, 2);
  auto menu = column.ClickMenu(midi);
  ASSERT_EQ(menu.size(), 7u);
  EXPECT_EQ(menu[0].id, 1u);
  EXPECT_EQ(menu[0].text, "---");
  EXPECT_EQ(menu[1].text, "Note");
  EXPECT_EQ(menu[2].text, "Pitch Bend");
  EXPECT_FALSE(menu[1].checked || menu[2].checked);
  EXPECT_EQ(menu[3].text, "Control Change(0-63)");
  EXPECT_FALSE(menu[3].checked);
  const ColumnMenuItem& high = menu[4];
  EXPECT_EQ(high.text, "Control Change(64-127)");
  EXPECT_TRUE(high.checked);
  ASSERT_EQ(high.items.size(), 64u);
  EXPECT_EQ(high.items[6].text, "No. 70");
  EXPECT_EQ(high.items[6].id, 70u * 256 + 5);
  EXPECT_TRUE(high.items[6].checked);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(high.items[i].columnBreak, i == 16 || i == 32 || i == 48) << i;
  EXPECT_TRUE(menu[5].id == 0 && menu[5].text.empty() && menu[5].items.empty());  // the separator
  EXPECT_EQ(menu[6].text, "Ch");
  ASSERT_EQ(menu[6].items.size(), 16u);
  EXPECT_EQ(menu[6].items[2].text, "3");
  EXPECT_TRUE(menu[6].items[2].checked);
  // Notes only, or a track of one channel: no channel submenu.
  EXPECT_EQ(column.ClickMenu(track(TRACK_MIDI, 0x40, 0, 0xFFFFFFFF)).size(), 5u);
  EXPECT_EQ(column.ClickMenu(track(TRACK_MIDI, 0x100, 7, 4)).size(), 5u);

  // Choices: a channel keeps the kinds, a controller replaces them, "---" clears them.
  ASSERT_TRUE(column.ApplyChoice(menu[6].items[4].id, &midi));
  EXPECT_EQ(midi.paramChannel, 4u);
  EXPECT_EQ(midi.paramKinds, 0x100u);
  ASSERT_TRUE(column.ApplyChoice(high.items[0].id, &midi));
  EXPECT_EQ(midi.paramController, 64);
  ASSERT_TRUE(column.ApplyChoice(3, &midi));
  EXPECT_EQ(midi.paramKinds, 0x800u);
  ASSERT_TRUE(column.ApplyChoice(1, &midi));
  EXPECT_EQ(midi.paramKinds, 0u);

  TrackData audio = track(TRACK_AUDIO, 0x200000, 0);
  const auto audioMenu = column.ClickMenu(audio);
  ASSERT_EQ(audioMenu.size(), 4u);
  EXPECT_EQ(audioMenu[2].text, "Wave+Volume");
  EXPECT_TRUE(audioMenu[1].checked);
  ASSERT_TRUE(column.ApplyChoice(4, &audio));
  EXPECT_EQ(audio.paramKinds, 0x200100u);
  EXPECT_EQ(audio.paramController, 10);

  TrackData copy = track(TRACK_MIDI, 0x40, 0);
  column.CopyValue(midi, &copy);
  EXPECT_EQ(copy.paramChannel, 4u);
}

TEST_F(TrackWindowTest, PenEdgeDragBandAndMoveAreOneUndoStepEach) {
  // The pen on empty space of the bass track leaves a new selected block one bar long.
  roll->SetTool(kToolPen);
  int steps = song->GetUndoStepCount();
  Click(X(23040), RowY(2));
  EXPECT_EQ(song->GetUndoStepCount(), steps + 1);
  EXPECT_EQ(LastStepName(), "Insert Block");
  auto bass = Blocks(2);
  ASSERT_EQ(bass.size(), 2u);
  EXPECT_EQ(bass[1].start, 23040);
  EXPECT_EQ(bass[1].end, 26880);
  EXPECT_TRUE(song->IsBlockSelected(song->GetLastBlockPosition(TrackAt(2))));

  // The piano block's right edge dragged one bar to the right.
  roll->SetTool(kToolArrow);
  steps = song->GetUndoStepCount();
  Drag(X(7680) - 3, RowY(1), X(7680) - 3 + 3840 / roll->GetZoom(), RowY(1));
  EXPECT_EQ(song->GetUndoStepCount(), steps + 1);
  EXPECT_EQ(LastStepName(), "Resize Block");
  EXPECT_EQ(Blocks(1)[0].end, 11520);

  // A band from empty space over the piano and bass rows selects what it touches.
  steps = song->GetUndoStepCount();
  Drag(X(40000), RowY(1, 30), X(100), RowY(2, 40));
  EXPECT_EQ(song->GetUndoStepCount(), steps);
  EXPECT_EQ(song->GetSelectedBlockCount(), 4);

  // A bass block dragged down a row moves to the lead track, one step.
  steps = song->GetUndoStepCount();
  roll->DeselectAll();
  DragBlock(CPoint(X(6000), RowY(2)), CPoint(X(6000), RowY(3)));
  EXPECT_EQ(song->GetUndoStepCount(), steps + 1);
  EXPECT_EQ(LastStepName(), "Move Block");
  EXPECT_EQ(Blocks(2).size(), 1u);
  ASSERT_EQ(Blocks(3).size(), 2u);
  EXPECT_EQ(Blocks(3)[0].start, 0);
  EXPECT_EQ(Blocks(3)[1].start, 3840);
  // Each step undoes alone: the move, the edge, the new block.
  ASSERT_TRUE(song->Undo());
  EXPECT_EQ(Blocks(2).size(), 2u);
  ASSERT_TRUE(song->Undo());
  EXPECT_EQ(Blocks(1)[0].end, 7680);
  ASSERT_TRUE(song->Undo());
  EXPECT_EQ(Blocks(2).size(), 1u);
}

TEST_F(TrackWindowTest, EraserScissorsAndGlue) {
  roll->SetTool(kToolScissors);
  Click(X(4000), RowY(1));
  auto piano = Blocks(1);
  ASSERT_EQ(piano.size(), 3u);  // divided at the whole-note grid's 3840
  EXPECT_EQ(LastStepName(), "Divide Block");
  EXPECT_EQ(piano[0].end, 3840);
  EXPECT_EQ(piano[1].start, 3840);
  // Glue: the two halves join again.
  roll->SetTool(kToolGlue);
  {
    CSongEdit edit(song, 1, "");
    song->ClearBlockSelection();
    song->SelectBlock(TrackAt(1), song->GetFirstBlockPosition(TrackAt(1)));
  }
  Click(X(piano[1].start + 500), RowY(1), MK_CONTROL);
  EXPECT_EQ(Blocks(1).size(), 2u);
  EXPECT_EQ(LastStepName(), "Connect Block");
  // The eraser deletes what it hits.
  roll->SetTool(kToolEraser);
  Click(X(5000), RowY(2));
  EXPECT_TRUE(Blocks(2).empty());
  EXPECT_EQ(LastStepName(), "Delete Block");
}

TEST_F(TrackWindowTest, ZoomStepsTheWheelAndTheRowZoom) {
  const int zoom = view->GetZoomX();
  view->ZoomHorizontally(TRUE);
  EXPECT_EQ(view->GetZoomX(), zoom == 64 ? 80 : view->GetZoomX());
  EXPECT_EQ(roll->GetZoom(), view->GetZoomX());
  view->Wheel(MK_CONTROL, -120, false, false, false);
  EXPECT_EQ(view->GetZoomX(), zoom);
  // Key 1 never zooms or scrolls.
  view->Wheel(MK_CONTROL | MK_SHIFT, 120, true, false, false);
  EXPECT_EQ(view->GetZoomX(), zoom);
  // Shift and a backward turn: one row-zoom step up, rows 10 pixels higher.
  const int level = view->GetZoomY();
  const int height = params->Tree().RowSpan(0).bottom;
  view->Wheel(MK_SHIFT, -120, false, false, false);
  EXPECT_EQ(view->GetZoomY(), level + 1);
  EXPECT_EQ(params->Tree().RowSpan(0).bottom, height + 10);
  // Plain wheel turns scroll one 20-pixel unit.
  view->Wheel(0, -120, false, false, false);
  EXPECT_EQ(roll->m_originX, 20);
  EXPECT_EQ(view->GetHScrollPos(), 1);
  view->Wheel(0, 120, false, false, false);
  EXPECT_EQ(roll->m_originX, 0);
  // Tick and x through the view's messages; a null answer slot is refused.
  int x = 0;
  EXPECT_EQ(view->SendMessage(WM_TRK_TICKTOX, 6400, reinterpret_cast<LPARAM>(&x)), 1);
  EXPECT_EQ(x, 6400 / roll->GetZoom());
  EXPECT_EQ(view->SendMessage(WM_TRK_XTOTICK, 10, 0), 0);
  // The synchronised scroll moves 20 pixels left and up at once (nothing below 0).
  view->SendMessage(WM_TRK_SYNCSCROLL, 0, 2 | 8);
  EXPECT_EQ(roll->m_originX, 20);
  EXPECT_EQ(roll->m_originY, 20);
  EXPECT_EQ(params->CellPane()->m_originY, 20);
  view->SendMessage(WM_TRK_SYNCSCROLL, 0, 5);
  EXPECT_EQ(roll->m_originX, 0);
  EXPECT_EQ(roll->m_originY, 0);
}

// The parameter columns scroll sideways in 20-pixel units with the view's own scroll bar, whose
// range at first spans the columns and one unit more; it grows to take a position past its end.
TEST_F(TrackWindowTest, TheParameterColumnsScrollSidewaysWithTheViewsScrollBar) {
  int first = -1, last = -1;
  params->GetScrollRange(SB_HORZ, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, params->CellPane()->TotalWidth() / 20 + 1);
  CRect client;
  params->GetClientRect(&client);
  const int page = client.Width() / 20;
  ASSERT_GT(page, 0);
  struct Case {
    const char* what;
    UINT code;
    int position;
    int pos;
  } cases[] = {
      {"line left at the start", SB_LINELEFT, 0, 0},
      {"page left at the start", SB_PAGELEFT, 0, 0},
      {"line right", SB_LINERIGHT, 0, 1},
      {"line right again", SB_LINERIGHT, 0, 2},
      {"line left", SB_LINELEFT, 0, 1},
      {"thumb track", SB_THUMBTRACK, 7, 7},
      {"page right", SB_PAGERIGHT, 0, 7 + page},
      {"page left", SB_PAGELEFT, 0, 7},
      {"page left past the start", SB_PAGELEFT, 0, 0},
      {"thumb position", SB_THUMBPOSITION, 3, 3},
      {"another code", SB_ENDSCROLL, 9, 3},
  };
  for (const Case& c : cases) {
    params->SendMessage(WM_HSCROLL, MAKEWPARAM(c.code, c.position), 0);
    EXPECT_EQ(params->GetScrollPos(SB_HORZ), c.pos) << c.what;
    EXPECT_EQ(params->CellPane()->m_originX, c.pos * 20) << c.what;
    int low = 0, high = 0;
    params->GetScrollRange(SB_HORZ, &low, &high);
    EXPECT_GE(high, c.pos) << c.what;
  }
  // The block area does not move.
  EXPECT_EQ(roll->m_originX, 0);
}

// The zoom, the grid, the background and the scroll lock come from the profile when a song's
// window opens, bounded, and go back to it when they change or the window closes.
TEST_F(TrackWindowTest, ViewSettingsComeFromAndGoBackToTheProfile) {
  CWinApp& app = App();
  const auto open = [] {
    CMainFrame* other = NewSong();
    EXPECT_NE(other, nullptr);
    return other ? dynamic_cast<CTrkBlkView*>(other->Splitter().GetPane(0, 1)) : nullptr;
  };
  CTrkBlkView* probe = open();
  ASSERT_NE(probe, nullptr);
  const int maximum = probe->ComputeZoomMaximum();
  ASSERT_GT(maximum, 64);
  struct Case {
    const char* what;
    int storedX, storedY, zoomX, zoomY;
    bool larger, smaller, higher, lower;  // buttons 102-105
  } cases[] = {{"zero", 0, 0, 1, 1, true, false, true, false},
               {"within", 48, 3, 48, 3, true, true, true, true},
               {"negative", -7, -2, 1, 1, true, false, true, false},
               {"past the limits", 1 << 30, 99, maximum, 25, false, true, false, true}};
  for (const Case& c : cases) {
    app.WriteProfileInt("Track View Setup", "Zoom X", c.storedX);
    app.WriteProfileInt("Track View Setup", "Zoom Y", c.storedY);
    CTrkBlkView* v = open();
    ASSERT_NE(v, nullptr) << c.what;
    EXPECT_EQ(v->GetZoomX(), c.zoomX) << c.what;
    EXPECT_EQ(v->GetZoomY(), c.zoomY) << c.what;
    EXPECT_EQ(v->GetRoll()->GetZoom(), c.zoomX) << c.what;
    const bool buttons[] = {c.larger, c.smaller, c.higher, c.lower};
    for (UINT id = 102; id <= 105; ++id)
      EXPECT_EQ(v->IsButtonEnabled(id) != FALSE, buttons[id - 102]) << c.what << " " << id;
  }
  // A zoom step is written at once.
  app.WriteProfileInt("Track View Setup", "Zoom X", 48);
  app.WriteProfileInt("Track View Setup", "Zoom Y", 3);
  CTrkBlkView* v = open();
  ASSERT_NE(v, nullptr);
  v->ZoomHorizontally(TRUE);
  v->ZoomVertically(TRUE);
  EXPECT_EQ(static_cast<int>(app.GetProfileInt("Track View Setup", "Zoom X", 0)), 64);
  EXPECT_EQ(static_cast<int>(app.GetProfileInt("Track View Setup", "Zoom Y", 0)), 4);

  // The roll's settings: a grid past the last choice keeps only its switch.
  const struct {
    UINT stored;
    WORD grid;
  } grids[] = {{50, 50}, {0x8000 | 104, 0x8000 | 104}, {0x8000 | 105, 0x8000}, {105, 0}};
  for (const auto& g : grids) {
    app.WriteProfileInt("Settings", "Grid", g.stored);
    CTrkBlkView* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetRoll()->m_grid, g.grid) << g.stored;
  }
  app.WriteProfileInt("Settings", "Scroll Lock", 1);
  CTrkBlkView* last = open();
  ASSERT_NE(last, nullptr);
  last->GetRoll()->m_grid = 12;
  last->GetRoll()->SetBackgroundColor(RGB(1, 2, 3));
  CloseAllSongs();
  EXPECT_EQ(app.GetProfileInt("Settings", "Grid", 0), 12u);
  EXPECT_EQ(app.GetProfileInt("Settings", "Background Color", 0), static_cast<UINT>(RGB(1, 2, 3)));
  EXPECT_EQ(app.GetProfileInt("Settings", "Scroll Lock", 0), 1u);
}

TEST_F(TrackWindowTest, ToolHintsSelectTheirTools) {
  struct Row {
    int value, tool;
  } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 5}, {7, 0}, {0x106, 5}};
  for (const Row& r : rows) {
    view->GetBlockDocument()->SendToolHint(r.value);
    EXPECT_EQ(roll->GetTool(), r.tool) << r.value;
  }
  roll->SelectToolByIndex(3);
  EXPECT_TRUE(view->IsCurrentTool(3));
  // The song map's document is the track window's: song edits open there.
  EXPECT_EQ(App().FindSongDoc(song), static_cast<ISongEditDoc*>(view->GetBlockDocument()));
}

TEST_F(TrackWindowTest, ColumnTextsAndAMuteDragOverRows) {
  TrackData d;
  CTrkTransColumn trans(50);
  CTrkOffsetColumn offset(50);
  struct Row {
    CTrkColumn* column;
    const char* text;
    std::string shown;
  } rows[] = {{&trans, "off", "Off"}, {&trans, "-50", "-36"}, {&trans, "40", "36"}, {&trans, "x", "0"},
              {&offset, "1500", "1000"}, {&offset, "-1500", "-1000"}, {&offset, "12", "12"}};
  for (const Row& r : rows) {
    r.column->ApplyText(r.text, &d);
    EXPECT_EQ(r.column->GetText(d), r.shown) << r.text;
  }
  EXPECT_EQ(d.playOffset, 120000);
  // An odd number of audio channels offers no pair past the last one.
  AudioChannelTable three;
  three.channels.assign(3, MixerChannelRecord{});
  const auto items = CTrkChannelColumn::AudioChannelItems(three, 0);
  std::vector<std::string> texts;
  for (const auto& i : items) texts.push_back(i.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "3", "1+2"}));

  // A press on the mute cell of row 1 dragged to row 4: every track of the rows muted in one
  // undo step, which unmutes them all again.
  auto& columns = params->CellPane()->Columns();
  int mute = -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i]->Title() == "Mute") mute = static_cast<int>(i);
  ASSERT_GE(mute, 0);
  auto mutes = [&] {
    std::vector<DWORD> m;
    for (int t = 1; t <= 6; ++t) m.push_back(song->Tracks().GetAt(TrackAt(t))->m_data.mute);
    return m;
  };
  const std::vector<DWORD> unmuted = mutes();
  const int steps = song->GetUndoIndex();
  params->CellPane()->ClickCell(mute, 0, 3, CPoint(0, 0));
  EXPECT_EQ(song->GetUndoIndex(), steps + 1);
  std::string stepName;
  ASSERT_TRUE(song->GetUndoName(&stepName));
  EXPECT_EQ(stepName, "Change Track Parameter");
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(song->Tracks().GetAt(TrackAt(t))->m_data.mute, 1u) << t;
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(6))->m_data.mute, 0u);
  const std::vector<DWORD> muted = mutes();
  ASSERT_TRUE(song->Undo());
  EXPECT_EQ(mutes(), unmuted);
  ASSERT_TRUE(song->Redo());
  EXPECT_EQ(mutes(), muted);
  // A folder's solo cell: all on, then all off.
  int solo = -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i]->Title() == "Solo") solo = static_cast<int>(i);
  params->CellPane()->ClickCell(solo, 3, 3, CPoint(0, 0));
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(4))->m_data.solo, 1u);
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(5))->m_data.solo, 1u);
  params->CellPane()->ClickCell(solo, 3, 3, CPoint(0, 0));
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(4))->m_data.solo, 0u);
  // The name column edits in place.
  int name = -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i]->Title() == "Name") name = static_cast<int>(i);
  params->CellPane()->ClickCell(name, 1, 1, CPoint(0, 0));
  ASSERT_NE(CTrkColumn::InPlaceEditor(), nullptr);
  CTrkColumn::InPlaceEditor()->SetWindowText("Bass 2");
  EXPECT_TRUE(params->CellPane()->FinishEdit(false));
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(2))->m_data.name, "Bass 2");
  ASSERT_TRUE(song->Undo());
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(2))->m_data.name, "Bass");
}

// The tone generator belongs to the port: a choice writes the program's port, the tone map
// (saved at once) and every song's copy of the port, and the cell follows; channel All shows a
// model only when all sixteen channels carry it.
TEST_F(TrackWindowTest, ToneGeneratorChoicesWriteThePortAndTheToneMap) {
  MidiPortData synth;
  synth.name = "Synth A";
  synth.present = synth.open = 1;
  CMidiPortMap* appPorts = App().GetMidiPortMap(true);
  const WORD appKey = appPorts->AddPort(new CMidiPort(synth));
  ASSERT_NE(appKey, 0);
  song->UpdatePortMaps();
  WORD songKey = 0;
  for (const auto& kv : song->GetOutputPortMap()->Ports())
    if (kv.second->m_data.name == "Synth A") songKey = kv.first;
  ASSERT_NE(songKey, 0);

  CTrkToneGenColumn tone(60);
  tone.m_song = song;
  tone.m_models = {{"Grand", "Maker A", {1, 2, 3, 4}}, {"Strings", "", {5, 0, 0, 0}}, {"Organ", "Maker A", {6, 0, 0, 0}}};
  CSystemStore store(Path("system2.stg"));
  tone.m_store = &store;
  TrackData piano, all;
  ASSERT_TRUE(song->GetTrackData(TrackAt(1), &piano));
  piano.port = songKey;
  piano.channel = 0;
  all = piano;
  all.channel = 0xFFFFFFFF;
  auto songRecord = [&](unsigned channel) {
    DWORD v[4];
    song->GetOutputPortMap()->Lookup(songKey)->GetChannelData(channel, v);
    return std::vector<DWORD>(v, v + 4);
  };

  // Groups in the order they first appear, entries in list order, the groupless under "Others".
  auto menu = tone.ClickMenu(piano);
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].text, "Maker A");
  ASSERT_EQ(menu[0].items.size(), 2u);
  EXPECT_EQ(menu[0].items[0].text, "Grand");
  EXPECT_EQ(menu[0].items[1].id, 3u);
  EXPECT_EQ(menu[1].text, "Others");
  EXPECT_EQ(menu[1].items[0].id, 2u);
  EXPECT_EQ(menu[2].id, CTrkToneGenColumn::kNoModel);

  EXPECT_FALSE(tone.ApplyChoice(3, &piano));  // the track record stays
  EXPECT_EQ(tone.GetText(piano), "Organ");
  EXPECT_EQ(songRecord(0), (std::vector<DWORD>{6, 0, 0, 0}));
  EXPECT_EQ(tone.GetText(all), "");  // channels 2 .. 16 carry none
  menu = tone.ClickMenu(piano);
  EXPECT_TRUE(menu[0].checked);
  EXPECT_TRUE(menu[0].items[1].checked);
  for (const auto& item : tone.ClickMenu(all))
    for (const auto& sub : item.items) EXPECT_FALSE(sub.checked) << sub.text;

  tone.ApplyChoice(1, &all);
  for (unsigned c = 0; c < 16; ++c) EXPECT_EQ(songRecord(c), (std::vector<DWORD>{1, 2, 3, 4})) << c;
  EXPECT_EQ(tone.GetText(all), "Grand");
  // Through the click's menu with its group submenus.
  CMenu::SetAutoChoice(2);
  EXPECT_FALSE(tone.OnClick(params->CellPane(), 5, 5, &piano));
  EXPECT_EQ(tone.GetText(piano), "Strings");
  tone.ApplyChoice(CTrkToneGenColumn::kNoModel, &piano);
  EXPECT_EQ(tone.GetText(piano), "");
  EXPECT_EQ(tone.GetText(all), "");

  // The tone map entry of the port was made and saved.
  CSystemStore reread(Path("system2.stg"));
  ASSERT_TRUE(reread.Load(nullptr));
  auto entry = std::find_if(reread.m_toneMap.begin(), reread.m_toneMap.end(),
                            [](const ToneMapEntry& e) { return e.port == "Synth A"; });
  ASSERT_NE(entry, reread.m_toneMap.end());
  ChannelRecord record;
  ASSERT_TRUE(entry->GetChannel(0, &record));
  EXPECT_EQ(record, (ChannelRecord{0, 0, 0, 0}));
  ASSERT_TRUE(entry->GetChannel(5, &record));
  EXPECT_EQ(record, (ChannelRecord{1, 2, 3, 4}));

  // A soft synth's port writes its tone-generator entry; ports without a target show no menu.
  SoftSynthTGEntry synthEntry;
  const DWORD uid = 0x5A455031;
  std::memcpy(synthEntry.id, &uid, sizeof uid);
  store.m_softSynths.push_back(synthEntry);
  auto instrumentPort = [&](DWORD kind, DWORD id) {
    MidiPortData d;
    d.type = PORT_INSTRUMENT;
    d.name = "Plug " + std::to_string(kind) + "/" + std::to_string(id);
    d.present = d.open = 1;
    d.pluginKind = kind;
    d.pluginId.Data1 = id;
    return static_cast<DWORD>(song->GetOutputPortMap()->AddPort(new CMidiPort(d)));
  };
  MidiPortData lone;
  lone.name = "Not in the program";
  lone.present = lone.open = 1;
  const DWORD loneKey = song->GetOutputPortMap()->AddPort(new CMidiPort(lone));
  const struct {
    const char* what;
    DWORD port;
  } silent[] = {{"no such port", 999}, {"device without a program port", loneKey},
                {"soft synth without an entry", instrumentPort(kSoftSynthVst, 77)}, {"other plug-in", instrumentPort(2, uid)}};
  for (const auto& c : silent) {
    TrackData d = piano;
    d.port = c.port;
    EXPECT_TRUE(tone.ClickMenu(d).empty()) << c.what;
    EXPECT_FALSE(tone.ApplyChoice(1, &d));
  }
  TrackData soft = piano;
  soft.port = instrumentPort(kSoftSynthVst, uid);
  soft.channel = 3;
  ASSERT_FALSE(tone.ClickMenu(soft).empty());
  tone.ApplyChoice(2, &soft);
  EXPECT_EQ(store.m_softSynths.back().channels[3], (ChannelRecord{5, 0, 0, 0}));
  EXPECT_EQ(store.m_softSynths.back().channels[2], (ChannelRecord{}));

  // Models with a detail set-up and set-up files are submenus of their files, numbered on from
  // the last model; a file is checked only on the current model's current file (case ignored);
  // picking one stores it and chooses its model. Grand has a detail but no files: a plain item.
  struct Files : IToneGenSetupFiles {
    std::map<std::array<DWORD, 4>, std::pair<std::vector<std::string>, std::string>> lists;
    std::vector<std::pair<std::array<DWORD, 4>, std::string>> chosen;
    std::vector<std::string> List(const std::array<DWORD, 4>& model, std::string* current) override {
      *current = lists[model].second;
      return lists[model].first;
    }
    void Choose(const std::array<DWORD, 4>& model, const std::string& name) override { chosen.emplace_back(model, name); }
  };
  auto files = std::make_unique<Files>();
  Files& kept = *files;
  kept.lists[{5, 0, 0, 0}] = {{"a.tgs", "B.tgs"}, "b.TGS"};
  kept.lists[{6, 0, 0, 0}] = {{"c.tgs"}, "c.tgs"};
  tone.m_detailModels = {{1, 2, 3, 4}, {5, 0, 0, 0}, {6, 0, 0, 0}};
  tone.m_setupFiles = std::move(files);
  piano.channel = 0;
  tone.ApplyChoice(2, &piano);  // Strings is current
  menu = tone.ClickMenu(piano);
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_TRUE(menu[0].items[0].items.empty());  // Grand
  const ColumnMenuItem& strings = menu[1].items[0];
  ASSERT_EQ(strings.items.size(), 2u);
  EXPECT_TRUE(strings.checked);
  const struct {
    const ColumnMenuItem& item;
    UINT id;
    const char* text;
    bool checked;
  } fileItems[] = {{strings.items[0], 4, "a.tgs", false}, {strings.items[1], 5, "B.tgs", true},
                   {menu[0].items[1].items.at(0), 6, "c.tgs", false}};  // Organ is not current
  for (const auto& f : fileItems) {
    EXPECT_EQ(f.item.id, f.id) << f.text;
    EXPECT_EQ(f.item.text, f.text);
    EXPECT_EQ(f.item.checked, f.checked) << f.text;
  }
  EXPECT_FALSE(tone.ApplyChoice(6, &piano));
  ASSERT_EQ(kept.chosen.size(), 1u);
  EXPECT_EQ(kept.chosen[0].first, (std::array<DWORD, 4>{6, 0, 0, 0}));
  EXPECT_EQ(kept.chosen[0].second, "c.tgs");
  EXPECT_EQ(tone.GetText(piano), "Organ");
  EXPECT_FALSE(tone.ApplyChoice(7, &piano));  // beyond the last file: nothing
  EXPECT_EQ(kept.chosen.size(), 1u);
  EXPECT_EQ(tone.GetText(piano), "Organ");
  // An audio track has no tone generator.
  TrackData audio = piano;
  audio.type = TRACK_AUDIO;
  EXPECT_EQ(tone.GetText(audio), "");
  appPorts->RemovePort(appKey, TRUE);
}

// Each drawing tool shows its own cursor over the block area, the arrow tool the system arrow;
// outside the client area the default handling stays.
// A track keeps its port number when the port closes or goes, but its Port cell, in the cells
// and on the information pane, shows "----" for any port it could not play on.
TEST_F(TrackWindowTest, APortThatCannotPlayShowsDashes) {
  CMidiPortMap* appPorts = App().GetMidiPortMap(true);
  ASSERT_NE(appPorts, nullptr);
  const auto port = [](const char* name, DWORD present, DWORD open) {
    MidiPortData d;
    d.name = name;
    d.present = present;
    d.open = open;
    return new CMidiPort(d);
  };
  const WORD loopKey = appPorts->AddPort(port("Loop Out 1", 1, 1));
  ASSERT_NE(loopKey, 0);
  song->UpdatePortMaps();
  const auto songKeyOf = [&](const char* name) {
    for (const auto& kv : song->GetOutputPortMap()->Ports())
      if (kv.second->m_data.name == name) return static_cast<DWORD>(kv.first);
    return DWORD{0};
  };
  const DWORD loop = songKeyOf("Loop Out 1");
  ASSERT_NE(loop, 0u);
  CTrkPortColumn column(60);
  column.m_song = song;
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  info->MidiLayout().SetSong(song);
  CTrkColumn* infoPort = nullptr;
  for (const auto& item : info->MidiLayout().Items())
    if (dynamic_cast<CTrkPortColumn*>(item.column.get())) infoPort = item.column.get();
  ASSERT_NE(infoPort, nullptr);
  TrackData d;
  ASSERT_TRUE(song->GetTrackData(TrackAt(1), &d));
  d.port = loop;
  EXPECT_EQ(column.GetText(d), "Loop Out 1");
  EXPECT_EQ(infoPort->GetText(d), "Loop Out 1");

  // The device set-up closed the port and opened another: the song's record of it stays.
  appPorts->RemovePort(loopKey, TRUE);
  ASSERT_NE(appPorts->AddPort(port("Jack Out", 1, 1)), 0);
  song->UpdatePortMaps();
  ASSERT_NE(song->GetOutputPortMap()->Lookup(static_cast<WORD>(loop)), nullptr);
  const DWORD jack = songKeyOf("Jack Out");
  const DWORD closed = song->GetOutputPortMap()->AddPort(port("Closed Out", 1, 0));
  const DWORD gone = song->GetOutputPortMap()->AddPort(port("Gone Out", 0, 1));
  const struct {
    const char* what;
    DWORD port;
    const char* shown;
  } rows[] = {{"closed by the set-up", loop, "----"}, {"open", jack, "Jack Out"}, {"present, not open", closed, "----"},
              {"open, not present", gone, "----"},  {"not in the map", 0x4321, "----"}, {"no port", 0, "----"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    d.port = r.port;
    EXPECT_EQ(column.GetText(d), r.shown);
    EXPECT_EQ(infoPort->GetText(d), r.shown);
  }
  // Only what plays is offered: the open port, checked when it is the track's.
  d.port = jack;
  const auto items = column.ClickMenu(d);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Jack Out");
  EXPECT_TRUE(items[0].checked);
  EXPECT_EQ(items[1].text, "---");
}

// The Port menu of a MIDI track: the device ports in the user's output order, the instruments'
// ports by number, "---" and the other ports under "Automation", which is checked while the
// track's port is among them; what a choice stores. An audio track's menu: the audio port and
// "---". The information pane's Port offers the same menu.
TEST_F(TrackWindowTest, ThePortMenuListsDevicesInTheUsersOrderThenInstrumentsThenAutomation) {
  CMidiPortMap* ports = song->GetOutputPortMap();
  ASSERT_NE(ports, nullptr);
  ports->DeleteAll();
  const auto add = [&](const char* name, DWORD type, DWORD device, DWORD kind, DWORD present = 1) {
    MidiPortData d;
    d.type = type;
    d.name = name;
    d.device = device;
    d.pluginKind = kind;
    d.present = d.open = present;
    return static_cast<DWORD>(ports->AddPort(new CMidiPort(d)));
  };
  // Numbered in neither the user's order nor by kind.
  const DWORD automation2 = add("[A]CH2", PORT_INSTRUMENT, 0, 0);
  const DWORD dev5 = add("Dev 5", PORT_DEVICE, 5, 0);
  const DWORD synthB = add("Synth B", PORT_INSTRUMENT, 0, 4);
  const DWORD automation1 = add("[A]CH1", PORT_INSTRUMENT, 0, 0);
  const DWORD dev7 = add("Dev 7", PORT_DEVICE, 7, 0);
  add("Gone", PORT_DEVICE, 8, 0, 0);
  add("[A]Gone", PORT_INSTRUMENT, 0, 0, 0);
  const DWORD synthA = add("Synth A", PORT_INSTRUMENT, 0, 4);
  const DWORD dev9 = add("Dev 9", PORT_DEVICE, 9, 0);
  const int order[] = {9, 5, 7};
  App().SetPortOrder(1, order, 3);

  CTrkPortColumn column(60);
  column.m_song = song;
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  info->MidiLayout().SetSong(song);
  const auto infoPort = [&](CTrkInfoLayout& layout) -> CTrkColumn* {
    for (const auto& item : layout.Items())
      if (dynamic_cast<CTrkPortColumn*>(item.column.get())) return item.column.get();
    return nullptr;
  };
  ASSERT_NE(infoPort(info->MidiLayout()), nullptr);
  // What a menu shows: "text=id" per item, "*" when checked, a submenu's items in brackets.
  std::function<std::string(const std::vector<ColumnMenuItem>&)> shown = [&](const auto& items) {
    std::string out;
    for (const auto& i : items) {
      out += (out.empty() ? "" : ", ") + i.text + (i.items.empty() ? "=" + std::to_string(i.id) : "") +
             (i.checked ? "*" : "");
      if (!i.items.empty()) out += " [" + shown(i.items) + "]";
    }
    return out;
  };
  const auto id = [](DWORD key) { return std::to_string(key); };
  const auto menu = [&](const char* d9, const char* d5, const char* d7, const char* sa, const char* sb,
                        const char* automation, const char* a1, const char* a2) {
    return "Dev 9=" + id(dev9) + d9 + ", Dev 5=" + id(dev5) + d5 + ", Dev 7=" + id(dev7) + d7 + ", Synth B=" + id(synthB) +
           sb + ", Synth A=" + id(synthA) + sa + ", ---=65535, Automation" + automation + " [[A]CH2=" + id(automation2) + a2 +
           ", [A]CH1=" + id(automation1) + a1 + "]";
  };
  const struct {
    const char* what;
    DWORD port;
    std::string menu;
  } rows[] = {
      {"a device port", dev5, menu("", "*", "", "", "", "", "", "")},
      {"an instrument's port", synthA, menu("", "", "", "*", "", "", "", "")},
      {"a port under Automation", automation1, menu("", "", "", "", "", "*", "*", "")},
      {"no port", 0, menu("", "", "", "", "", "", "", "")},
  };
  TrackData d;
  ASSERT_TRUE(song->GetTrackData(TrackAt(1), &d));
  ASSERT_EQ(d.type, TRACK_MIDI);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    d.port = r.port;
    EXPECT_EQ(shown(column.ClickMenu(d)), r.menu);
    EXPECT_EQ(shown(infoPort(info->MidiLayout())->ClickMenu(d)), r.menu);
  }
  // Another order of the user's moves the devices only.
  const int reordered[] = {7, 9, 5};
  App().SetPortOrder(1, reordered, 3);
  d.port = 0;
  const auto items = column.ClickMenu(d);
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0].text + " " + items[1].text + " " + items[2].text, "Dev 7 Dev 9 Dev 5");
  // "---" leaves the track on no port (0); a port is stored by its number.
  d.port = dev5;
  EXPECT_TRUE(column.ApplyChoice(0xFFFF, &d));
  EXPECT_EQ(d.port, 0u);
  EXPECT_EQ(column.GetText(d), "----");
  EXPECT_TRUE(column.ApplyChoice(automation2, &d));
  EXPECT_EQ(d.port, automation2);
  EXPECT_FALSE(column.ApplyChoice(automation2, &d));

  // An audio track: its audio port (numbered one up) and "---", which stores -1.
  CAudioPortMap* outputs = song->GetAudioPortMap(0);
  ASSERT_NE(outputs, nullptr);
  outputs->DeleteAll();
  for (DWORD index : {0u, 1u}) {
    AudioPortData a;
    a.index = index;
    a.name = index ? "Main Out" : "Monitor Out";
    a.present = a.open = 1;
    outputs->AddPort(new CAudioPort(a));
  }
  TrackData audio;
  ASSERT_TRUE(song->GetTrackData(TrackAt(6), &audio));
  ASSERT_EQ(audio.type, TRACK_AUDIO);
  const struct {
    DWORD port;
    std::string menu;
  } audioRows[] = {{kAudioPort, "Main Out=2*, ---=65535"}, {0xFFFFFFFF, "Main Out=2, ---=65535"}};
  for (const auto& r : audioRows) {
    audio.port = r.port;
    EXPECT_EQ(shown(column.ClickMenu(audio)), r.menu) << r.port;
  }
  audio.port = kAudioPort;
  EXPECT_EQ(column.GetText(audio), "Main Out");
  EXPECT_TRUE(column.ApplyChoice(0xFFFF, &audio));
  EXPECT_EQ(audio.port, 0xFFFFFFFFu);
  EXPECT_EQ(column.GetText(audio), "----");
  EXPECT_TRUE(column.ApplyChoice(kAudioPort + 1, &audio));
  EXPECT_EQ(audio.port, kAudioPort);
}

TEST_F(TrackWindowTest, EachToolShowsItsCursorOverTheBlockArea) {
  std::set<HCURSOR> seen;
  const WPARAM self = reinterpret_cast<WPARAM>(roll->GetSafeHwnd());
  CursorAt(X(14000), RowY(2));  // empty space: over a block the pen shows what it would do there
  for (int tool = kToolArrow; tool <= kToolAudition; ++tool) {
    roll->SelectToolByIndex(tool);
    ASSERT_EQ(roll->GetTool(), tool);
    SetCursor(nullptr);
    EXPECT_TRUE(roll->SendMessage(WM_SETCURSOR, self, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), TrkToolCursor(tool)) << tool;
    EXPECT_NE(GetCursor(), nullptr) << tool;
    seen.insert(GetCursor());
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(TrkToolCursor(kToolArrow), LoadCursor(nullptr, IDC_ARROW));
  SetCursor(nullptr);
  roll->SendMessage(WM_SETCURSOR, self, MAKELPARAM(HTNOWHERE, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), TrkToolCursor(kToolAudition));
  roll->SelectToolByIndex(kToolArrow);
}

TEST_F(TrackWindowTest, ColumnOrderAndWidthsAreKept) {
  auto* cells = params->CellPane();
  ASSERT_EQ(cells->Columns()[0]->Title(), "Port");
  cells->MoveColumn(0, 3);
  cells->ResizeColumn(1, 25);
  EXPECT_EQ(cells->Columns()[3]->Title(), "Port");
  const int width = cells->Columns()[1]->Width();
  auto loaded = LoadColumnSet(song);
  EXPECT_EQ(loaded[3]->Title(), "Port");
  EXPECT_EQ(loaded[1]->Width(), width);
  cells->ResizeColumn(2, -500);
  EXPECT_EQ(cells->Columns()[2]->Width(), kMinColumnWidth);
}

// The stored names give the columns' order and widths; the columns they leave out follow in the
// default order with their default widths.
TEST_F(TrackWindowTest, TheColumnSetFollowsTheStoredNamesThenTheDefaults) {
  struct Stored {
    const char* name;
    int width;  // -1: none stored
  };
  const struct {
    const char* what;
    std::vector<Stored> stored;
    std::vector<std::pair<std::string, int>> columns;
  } rows[] = {
      {"nothing stored", {},
       {{"Port", 120}, {"Ch", 30}, {"Rec", 20}, {"Name", 60}, {"Solo", 20}, {"Mute", 20}, {"Trans", 50}, {"Type", 50},
        {"Offset", 50}, {"Parameter", 60}}},
      {"two named, one without a width", {{"name", -1}, {"Port", 70}},
       {{"Name", 40}, {"Port", 70}, {"Ch", 30}, {"Rec", 20}, {"Solo", 20}, {"Mute", 20}, {"Trans", 50}, {"Type", 50},
        {"Offset", 50}, {"Parameter", 60}}},
      {"a name twice, a width of 5", {{"Mute", 5}, {"Mute", 30}, {"Ch", 33}},
       {{"Mute", 10}, {"Ch", 33}, {"Port", 120}, {"Rec", 20}, {"Name", 60}, {"Solo", 20}, {"Trans", 50}, {"Type", 50},
        {"Offset", 50}, {"Parameter", 60}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    for (int n = 0; n < 12; ++n) {
      App().WriteProfileString("Track View Setup", ("Parameter Name" + std::to_string(n)).c_str(), nullptr);
      App().WriteProfileString("Track View Setup", ("Parameter Width" + std::to_string(n)).c_str(), nullptr);
    }
    for (size_t n = 0; n < r.stored.size(); ++n) {
      App().WriteProfileString("Track View Setup", ("Parameter Name" + std::to_string(n)).c_str(), r.stored[n].name);
      if (r.stored[n].width >= 0)
        App().WriteProfileInt("Track View Setup", ("Parameter Width" + std::to_string(n)).c_str(), r.stored[n].width);
    }
    std::vector<std::pair<std::string, int>> columns;
    for (const auto& c : LoadColumnSet(song)) columns.emplace_back(c->Title(), c->Width());
    EXPECT_EQ(columns, r.columns);
  }
}

TEST_F(TrackWindowTest, RowHeightsAndZoomTravelWithTheSongFile) {
  params->ResizeRow(0, 25);
  params->ResizeRow(4, -200);
  const auto heights = params->Tree().TrackRowHeights();
  EXPECT_EQ(heights[0], 105);
  EXPECT_EQ(heights[5], 10);
  CTrkParamView* p2 = SaveAndReopen("rows.amq");
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->Tree().TrackRowHeights(), heights);
  // A damaged copy changes nothing and the rows stay as they are.
  std::vector<uint8_t> damaged = p2->WriteParameters();
  damaged.resize(damaged.size() - 3);
  EXPECT_FALSE(p2->ReadParameters(damaged));
  p2->RebuildRows();
  EXPECT_EQ(p2->Tree().TrackRowHeights(), heights);
}

// The song file takes the track window's rows from the view itself, through the main frame: a
// row's height changed behind the view's back is saved all the same, and the stream's bytes are
// the view's.
TEST_F(TrackWindowTest, TheSongFileAsksTheMainFrameForTheTrackViewsRows) {
  IStorage* storage = CreateMemoryStorage();
  ASSERT_NE(storage, nullptr);
  ASSERT_EQ(frame->SaveTrackViewParameters(storage), S_OK);
  std::vector<BYTE> written;
  ASSERT_EQ(ReadTrackViewParameters(storage, &written), S_OK);
  EXPECT_EQ(written, params->WriteParameters());
  storage->Release();
  params->Tree().RowObjectAt(1)->SetHeight(77);
  const auto heights = params->Tree().TrackRowHeights();
  CTrkParamView* p2 = SaveAndReopen("asked.amq");
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->Tree().TrackRowHeights(), heights);
  EXPECT_EQ(p2->Tree().TrackRowHeights()[1], 77);
}

// A MIDI file from csvmidi opened by the application, edited as a user edits it (a block moved
// with the arrow, a block copied and pasted elsewhere, a track's transposition typed into its
// cell), each edit one undo step, then saved with Save As: midicsv reads every edit back.
TEST_F(TrackWindowTest, AMidiFileOpensIsEditedAndSavedAsMidi) {
  const std::string mid = MakeMidi("three.mid");
  ZEP_REQUIRE_TOOL(!mid.empty(), "csvmidi (package midicsv)");
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("midicsv"), "midicsv (package midicsv)");
  CSongDocument* doc = nullptr;
  ASSERT_EQ(App().OpenSong(mid.c_str(), &doc), 0);
  auto* f = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
  ASSERT_NE(f, nullptr);
  auto* p2 = dynamic_cast<CTrkParamView*>(f->Splitter().GetPane(0, 0));
  auto* v2 = dynamic_cast<CTrkBlkView*>(f->Splitter().GetPane(0, 1));
  ASSERT_TRUE(p2 && v2);
  AfxPumpPending();
  ASSERT_EQ(p2->Tree().VisibleRows().size(), 3u);
  CTrkNameColumn nameColumn(60);
  TrackData first;
  ASSERT_TRUE(f->GetSong()->GetTrackData(p2->Tree().TrackAtRow(0), &first));
  EXPECT_EQ(nameColumn.GetText(first), "Piano");
  roll = v2->GetRoll();
  song = f->GetSong();
  params = p2;
  int steps = song->GetUndoIndex();

  // The bass block moves one bar later with the arrow.
  const int bassStart = Blocks(2)[0].start;
  DragBlock(CPoint(X(bassStart + 1000), RowY(2)), CPoint(X(bassStart + 1000) + 3840 / roll->GetZoom(), RowY(2)));
  EXPECT_EQ(Blocks(2)[0].start, bassStart + 3840);
  EXPECT_EQ(song->GetUndoIndex(), ++steps);

  // The piano block, selected by a click, copied and pasted two bars on onto the drum track.
  const BlockData piano = Blocks(1)[0];
  Click(X(piano.start + 100), RowY(1));
  f->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
  v2->m_pasteTrack = 3;
  v2->m_pasteTime = 7680;
  f->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
  AfxPumpPending();
  ASSERT_EQ(Blocks(3).size(), 2u);
  EXPECT_EQ(Blocks(3)[1].start, 7680);
  EXPECT_EQ(song->GetUndoIndex(), ++steps);

  // The piano track's transposition typed into its cell: an octave up.
  auto& columns = params->CellPane()->Columns();
  int trans = -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i]->Title() == "Trans") trans = static_cast<int>(i);
  ASSERT_GE(trans, 0);
  params->CellPane()->ClickCell(trans, 0, 0, CPoint(0, 0));
  ASSERT_NE(CTrkColumn::InPlaceEditor(), nullptr);
  CTrkColumn::InPlaceEditor()->SetWindowText("12");
  EXPECT_TRUE(params->CellPane()->FinishEdit(false));
  EXPECT_EQ(song->GetUndoIndex(), ++steps);

  const std::string out = Path("edited.mid");
  CFileDialog::SetAutoAnswer(out.c_str());
  f->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(doc->GetPathName().str(), out);
  const std::string dump = zep::shell::test::RunCommand("midicsv '" + out + "'");
  struct Line {
    const char* text;
    bool present;
  } lines[] = {
      // The bass note of beat 3 (1920 ticks) now sounds a bar later; the file keeps 960 a beat.
      {"3, 5760, Note_on_c, 1, 36, 90", true},
      {"3, 1920, Note_on_c", false},
      // The piano note, an octave up where it was and where its copy went.
      {"2, 0, Note_on_c, 0, 72, 90", true},
      {"Note_on_c, 0, 60", false},
      // The copy sounds on the drum track's channel, two bars on, beside the drum's own note.
      {"4, 7680, Note_on_c, 9, 60, 90", true},
      {"4, 0, Note_on_c, 9, 36, 100", true},
  };
  for (const Line& l : lines) EXPECT_EQ(dump.find(l.text) != std::string::npos, l.present) << l.text << "\n" << dump;
}

}  // namespace

namespace {

TEST_F(TrackWindowTest, TypeFolderVoiceAndTheTranspositionHeader) {
  TrackData d;
  ASSERT_TRUE(song->GetTrackData(TrackAt(1), &d));
  // "Folder" is offered to a track in no folder and gives it the view's new number.
  CTrkTypeColumn type(50);
  type.m_newFolder = params->Tree().NewFolderNumber();
  EXPECT_EQ(type.m_newFolder, 2);
  auto items = type.ClickMenu(d);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].text, "Folder");
  ASSERT_TRUE(type.ApplyChoice(0xFFFF, &d));
  EXPECT_EQ(d.folder, 2u);
  TrackData other;
  type.CopyValue(d, &other);
  EXPECT_EQ(other.folder, 2u);
  EXPECT_EQ(type.ClickMenu(d).size(), 2u);  // already in a folder
  // Without a database to name it, the voice the track starts with shows nothing.
  CTrkVoiceColumn voice(60);
  voice.m_song = song;
  EXPECT_EQ(voice.GetText(d), "");
  {
    CSongEdit edit(song, 1, "fixture");
    SongEventData pc = songtest::Fixed(0, EVK_PROGRAM, 0, 5);
    ASSERT_NE(song->InsertEvent(TrackAt(1), song->GetFirstBlockPosition(TrackAt(1)), &pc, FALSE, 0), nullptr);
  }
  ASSERT_EQ(song->GetDatabaseManager(), nullptr);
  EXPECT_EQ(voice.GetText(d), "");
  // "Initialize" on the Trans header: every track at 0 and on, but a MIDI track on channel 10.
  {
    CSongEdit edit(song, 1, "fixture");
    ASSERT_TRUE(song->GetTrackData(TrackAt(2), &d));
    d.channel = 9;
    d.transpose = 7;
    song->SetTrackData(TrackAt(2), &d, TRUE);
  }
  CTrkTransColumn trans(50);
  ASSERT_TRUE(trans.ApplyHeaderChoice(song, 2));
  ASSERT_TRUE(song->GetTrackData(TrackAt(2), &d));
  EXPECT_EQ(d.transpose, 0);
  EXPECT_EQ(d.transposeOn, 0u);
  ASSERT_TRUE(song->GetTrackData(TrackAt(1), &d));
  EXPECT_EQ(d.transposeOn, 1u);
  EXPECT_EQ(trans.GetText(d), "0");
}

}  // namespace

namespace {

// `draw` paints a window into a bitmap of its client size (made on the first call, kept after).
template <typename Draw>
void PaintInto(CWnd* window, CBitmap& bitmap, Draw draw) {
  CRect client;
  window->GetClientRect(&client);
  CClientDC screen(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  if (!bitmap.GetSafeHandle()) bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
  CBitmap* old = dc.SelectObject(&bitmap);
  draw(&dc, client);
  dc.SelectObject(old);
}

// The meter pane painted in full.
void PaintMeter(CTrkMeterPane* meter, CBitmap& bitmap) {
  PaintInto(meter, bitmap, [&](CDC* dc, const CRect& client) { meter->Draw(dc, client); });
}

// The column header strip: each title box framed, its title white over a grey shadow; past the
// last column the strip's own colour. Boxes left of the clip are not
// drawn.
TEST_F(TrackWindowTest, TheHeaderStripDrawsTitlesWithShadowsAndFillsTheRest) {
  CTrkColumnHeader* header = params->HeaderStrip();
  ASSERT_NE(header, nullptr);
  const auto& columns = params->CellPane()->Columns();
  ASSERT_GE(columns.size(), 2u);
  CRect client;
  header->GetClientRect(&client);
  int total = 0;
  for (const auto& c : columns) total += c->Width();
  // Scrolled so that the last box ends 10 pixels inside the strip.
  const int lastRight = client.right - 10;
  params->CellPane()->m_originX = total - lastRight;
  const int lastLeft = lastRight - columns.back()->Width();
  const int before = lastLeft - columns[columns.size() - 2]->Width();
  ASSERT_GE(before, 0);
  const int y = client.Height() / 2;
  CBitmap bitmap;
  PaintInto(header, bitmap, [&](CDC* dc, const CRect& whole) {
    dc->FillSolidRect(&whole, RGB(1, 2, 3));
    header->Draw(dc, whole);
  });
  EXPECT_EQ(bitmap.GetPixel(lastRight + 5, y), RGB(185, 185, 196));
  EXPECT_EQ(bitmap.GetPixel(lastLeft, y), RGB(219, 219, 219));  // the box's frame
  const CRect lastBox(lastLeft + 1, 0, lastRight, client.bottom);
  EXPECT_TRUE(AnyPixel(bitmap, lastBox, RGB(255, 255, 255)));
  EXPECT_TRUE(AnyPixel(bitmap, lastBox, RGB(115, 115, 135)));
  // Clipped to start inside the last box: the box before it is left as it was.
  CBitmap clipped;
  PaintInto(header, clipped, [&](CDC* dc, const CRect& whole) {
    dc->FillSolidRect(&whole, RGB(1, 2, 3));
    CRect clip = whole;
    clip.left = lastLeft + 2;
    header->Draw(dc, clip);
  });
  EXPECT_EQ(clipped.GetPixel((before + lastLeft) / 2, y), RGB(1, 2, 3));
  EXPECT_TRUE(AnyPixel(clipped, CRect(lastLeft + 2, 0, lastRight, client.bottom), RGB(255, 255, 255)));
  params->CellPane()->m_originX = 0;
}

TEST_F(TrackWindowTest, TheMeterShowsLevelsOnlyWhilePlaying) {
  CTrkMeterPane* meter = params->MeterPane();
  ASSERT_NE(meter, nullptr);
  meter->m_levelSource = [&](POSITION track, int* kind, double* level) {
    *kind = track == TrackAt(6) ? 4 : 2;
    *level = track == TrackAt(6) ? 1.0 : 100;
    return true;
  };
  auto paint = [&](CBitmap& bitmap) { PaintMeter(meter, bitmap); };
  const int y = params->Tree().TrackRowSpan(TrackAt(1)).top + 40;
  {
    CBitmap stopped;
    paint(stopped);
    EXPECT_EQ(stopped.GetPixel(4, y), RGB(0, 0, 0));  // an empty black bar
  }
  song->SetTransportFlags(MPTRANSPORT_PLAY);
  params->SetMetering(MPTRANSPORT_PLAY);
  EXPECT_TRUE(meter->IsMetering());
  CBitmap playing;
  paint(playing);
  EXPECT_EQ(playing.GetPixel(3, y), RGB(26, 255, 75));  // the first segment is green
  EXPECT_EQ(playing.GetPixel(4, y), RGB(0, 0, 0));      // then a gap
  const int audioY = params->Tree().TrackRowSpan(TrackAt(6)).top + 40;
  int left = 0;
  for (int x = 0; x < 25; ++x)
    if (playing.GetPixel(x, audioY) == RGB(255, 0, 0)) left = x;
  EXPECT_GT(left, 0);  // a full-scale wave reaches the red ninth segment
  song->SetTransportFlags(0);
  params->SetMetering(0);
  EXPECT_FALSE(meter->IsMetering());
  AfxPumpPending();
}

// The column header moves down as conductor lanes are shown: the header drawn at the earlier
// height must not stay behind in the strip above it.
TEST_F(TrackWindowTest, AHeaderMovedDownLeavesNoCopyAbove) {
  const COLORREF corner = RGB(225, 225, 232);
  params->ShowInformation(FALSE);
  auto paintAt = [&](int headerHeight, CBitmap& bitmap) {
    params->SetHeaderHeight(headerHeight);
    PaintInto(params, bitmap, [&](CDC* dc, const CRect&) { params->OnDraw(dc); });
  };
  // The corner's first pixel row, left of its label.
  CBitmap bitmap;
  const int x = 1, upper = 40 - kColumnHeaderHeight + 1;
  paintAt(40, bitmap);
  EXPECT_EQ(bitmap.GetPixel(x, upper), corner);
  paintAt(100, bitmap);
  EXPECT_EQ(bitmap.GetPixel(x, 100 - kColumnHeaderHeight + 1), corner);
  EXPECT_NE(bitmap.GetPixel(x, upper), corner);
}

// A MIDI track's activity is the song's note level of what the track plays (kind 2): the
// piano's note of velocity 100 lights seven segments, which fall away once it has ended.
TEST_F(TrackWindowTest, TheMeterShowsTheNotesATrackPlays) {
  CTrkMeterPane* meter = params->MeterPane();
  ASSERT_NE(meter, nullptr);
  song->RenumberTracks();
  // What sounds, as the transport's monitoring side keeps it while the song plays.
  CHostEventList& sounding = *song->Transport().monitors[0];
  {
    std::lock_guard<std::recursive_mutex> g(sounding.Lock());
    const std::vector<DWORD> open(8, 128u << 16);
    ASSERT_TRUE(sounding.SetTrackStates(8, open.data()));
    CHostEventList played(song, 0);
    HostEventEntry note;
    note.event.kind = EVK_NOTE;
    note.event.track = TrackAt(1);
    note.event.bytes[0] = 60;
    note.event.bytes[1] = 100;
    note.event.duration = 480;
    played.Append(note);
    ASSERT_TRUE(sounding.TakeDueEvents(&played, 0));
  }
  // The lit segments of a row's bar, left to right: g green, o orange, r red.
  auto segments = [&](int track) {
    CBitmap bitmap;
    PaintMeter(meter, bitmap);
    const int y = params->Tree().TrackRowSpan(TrackAt(track)).top + 40;
    std::string lit;
    for (int x = 0; x < kMeterWidth; ++x) {
      const COLORREF c = bitmap.GetPixel(x, y);
      if (c == RGB(26, 255, 75)) lit += 'g';
      else if (c == RGB(255, 101, 35)) lit += 'o';
      else if (c == RGB(255, 0, 0)) lit += 'r';
    }
    return lit;
  };
  song->SetTransportFlags(MPTRANSPORT_PLAY);
  params->SetMetering(MPTRANSPORT_PLAY);
  EXPECT_EQ(segments(1), "ggggooo");
  EXPECT_EQ(segments(2), "");  // the bass plays nothing yet
  {
    std::lock_guard<std::recursive_mutex> g(sounding.Lock());
    sounding.AdvanceHeldNotes(480);
  }
  // The level read once more after the note (68), then falling by 32 a refresh.
  for (const char* expected : {"gggg", "gg", "", ""}) EXPECT_EQ(segments(1), expected);
  song->SetTransportFlags(0);
  params->SetMetering(0);
  AfxPumpPending();
}

}  // namespace

namespace {

// The voice a track starts with: the first block's bank selects and first program, whatever
// comes first; a program in a later block only is no voice. (Its cell's text: VoiceCacheTest.)
TEST(VoiceColumn, TheVoiceIsReadFromTheFirstBlockUpToItsProgram) {
  using namespace songtest;
  const auto Control = [](int time, DWORD ch, BYTE cc, BYTE value) { return Plain(time, EVK_CONTROL, ch, cc, value); };
  const struct {
    const char* name;
    std::vector<Ev> first, second;
    bool found;
    TrackVoice voice;
  } rows[] = {
      {"banks then program", {Control(0, 0, 0, 1), Control(10, 0, 32, 2), Plain(20, EVK_PROGRAM, 0, 5)}, {}, true, {1, 2, 5}},
      {"program 0", {Plain(0, EVK_PROGRAM, 0, 0)}, {}, true, {0, 0, 0}},
      {"a voice event", {Plain(0, EVK_VOICE, 0, 3, 4, 127)}, {}, true, {3, 4, 127}},
      {"banks after the program stay out", {Plain(0, EVK_PROGRAM, 0, 9), Control(10, 0, 0, 7)}, {}, true, {0, 0, 9}},
      {"program in the second block only", {Control(0, 0, 0, 1)}, {Plain(0, EVK_PROGRAM, 0, 5)}, false, {1, 0, 255}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CBrevanoDoc song;
    ASSERT_TRUE(Build(song, {Conductor(), Track(0, {Block(0, 3840, r.first), Block(3840, 7680, r.second)})}));
    const POSITION track = song.Tracks().FindIndex(1);
    TrackVoice voice;
    EXPECT_EQ(CTrkVoiceColumn::ReadTrackVoice(&song, track, &voice), r.found);
    EXPECT_EQ(voice.bankMsb, r.voice.bankMsb);
    EXPECT_EQ(voice.bankLsb, r.voice.bankLsb);
    EXPECT_EQ(voice.program, r.voice.program);
  }
}

}  // namespace

#include "platform/afx/ui/Cursors.h"

namespace {

// The header strip and the number pane: what the pointer is over, the sizing cursors, drags that
// move, size and fit, and drags cancelled by the right button or by the loss of the mouse.
class DragPaneTest : public TrackWindowTest {
 protected:
  void SetUp() override {
    TrackWindowTest::SetUp();
    header = params->HeaderStrip();
    numbers = params->NumberPane();
    cells = params->CellPane();
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> out;
    for (const auto& c : cells->Columns()) out.push_back(c->Title());
    return out;
  }
  static void Send(CWnd* w, UINT msg, int x, int y, UINT keys = 0) { w->SendMessage(msg, keys, MAKELPARAM(x, y)); }
  HCURSOR CursorAt(CWnd* w, int x, int y) {
    CPoint at(x, y);
    w->ClientToScreen(&at);
    ::SetCursorPos(at.x, at.y);
    SetCursor(nullptr);
    w->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(w->GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
  }
  CTrkColumnHeader* header = nullptr;
  CTrkNumberPane* numbers = nullptr;
  CTrkParamPane* cells = nullptr;
};

TEST_F(DragPaneTest, BordersLieWithinFourPixelsOfAnEdge) {
  const int right = cells->ColumnLeft(1);
  const struct {
    int dx;
    DWORD hit;
  } columns[] = {{-6, 1}, {-5, 1}, {-4, 2}, {0, 2}, {4, 2}, {5, 1 | 1u << 16}};
  for (const auto& c : columns) EXPECT_EQ(header->HitTestItem(right + c.dx, 5), c.hit) << c.dx;
  EXPECT_EQ(header->HitTestItem(cells->TotalWidth() + 10, 5), 0u);
  const TrkRowSpan first = params->Tree().RowSpan(0);
  EXPECT_EQ(numbers->HitTestItem(5, first.bottom - 5), 1u);
  EXPECT_EQ(numbers->HitTestItem(5, first.bottom - 4), 2u);
  EXPECT_EQ(numbers->HitTestItem(5, first.bottom - 1), 2u);
  EXPECT_EQ(numbers->HitTestItem(5, first.bottom + 1), 1u | 1u << 16);
  EXPECT_EQ(numbers->HitTestItem(5, params->Tree().TotalVisibleHeight() + 50), 0u);
  // Over a border the sizing cursor of the strip's direction, elsewhere not.
  const HCURSOR we = AfxGetApp()->LoadStandardCursor(IDC_SIZEWE), ns = AfxGetApp()->LoadStandardCursor(IDC_SIZENS);
  EXPECT_EQ(CursorAt(header, right - 1, 5), we);
  EXPECT_NE(CursorAt(header, right - 20, 5), we);
  EXPECT_EQ(CursorAt(numbers, 5, first.bottom - 2 - numbers->m_originY), ns);
  EXPECT_NE(CursorAt(numbers, 5, first.bottom - 20 - numbers->m_originY), ns);
}

TEST_F(DragPaneTest, ColumnsMoveSizeAndFitAndARightPressCancels) {
  const auto before = Titles();
  const int left1 = cells->ColumnLeft(1), width0 = cells->Columns()[0]->Width();
  // A title picked up and dropped on the third column moves it there.
  Send(header, WM_LBUTTONDOWN, 10, 5, MK_LBUTTON);
  Send(header, WM_MOUSEMOVE, 40, 5, MK_LBUTTON);
  EXPECT_TRUE(header->IsFeedbackDrawn());
  Send(header, WM_MOUSEMOVE, cells->ColumnLeft(2) + 5, 5, MK_LBUTTON);
  Send(header, WM_LBUTTONUP, cells->ColumnLeft(2) + 5, 5);
  EXPECT_FALSE(header->IsDragging());
  EXPECT_EQ(Titles()[2], before[0]);
  cells->MoveColumn(2, 0);
  ASSERT_EQ(Titles(), before);
  // The right button in the middle of a move cancels it; the release then does nothing.
  Send(header, WM_LBUTTONDOWN, 10, 5, MK_LBUTTON);
  Send(header, WM_MOUSEMOVE, cells->ColumnLeft(2) + 5, 5, MK_LBUTTON);
  Send(header, WM_RBUTTONDOWN, cells->ColumnLeft(2) + 5, 5, MK_LBUTTON | MK_RBUTTON);
  EXPECT_FALSE(header->IsDragging());
  EXPECT_FALSE(header->IsFeedbackDrawn());
  Send(header, WM_LBUTTONUP, cells->ColumnLeft(2) + 5, 5);
  EXPECT_EQ(Titles(), before);
  // A press and release on one spot moves nothing.
  Send(header, WM_LBUTTONDOWN, 10, 5, MK_LBUTTON);
  Send(header, WM_LBUTTONUP, 10, 5);
  EXPECT_EQ(Titles(), before);
  // A border follows the pointer, never below the least width.
  Send(header, WM_LBUTTONDOWN, left1 - 1, 5, MK_LBUTTON);
  Send(header, WM_MOUSEMOVE, left1 + 19, 5, MK_LBUTTON);
  EXPECT_EQ(cells->Columns()[0]->Width(), width0 + 20);
  Send(header, WM_MOUSEMOVE, left1 - 500, 5, MK_LBUTTON);
  Send(header, WM_LBUTTONUP, left1 - 500, 5);
  EXPECT_EQ(cells->Columns()[0]->Width(), kMinColumnWidth);
  // A double click on the border fits the column to its texts.
  Send(header, WM_LBUTTONDBLCLK, cells->ColumnLeft(1), 5, MK_LBUTTON);
  EXPECT_GT(cells->Columns()[0]->Width(), kMinColumnWidth);
  EXPECT_LT(cells->Columns()[0]->Width(), 200);
}

// A right press on a track row of the parameter cells, or the number pane's context menu on a
// track's number, offers "&Property": chosen, the row's track becomes current and its page
// opens; below the rows or on a folder's row, nothing happens.
TEST_F(DragPaneTest, ARightPressOnATrackRowOpensThatTracksPage) {
  const POSITION piano = TrackAt(1), bass = TrackAt(2);
  TrackData bassData;
  ASSERT_TRUE(song->GetTrackData(bass, &bassData));
  const int bassY = RowY(2) - cells->m_originY + roll->m_originY;
  const TrkRowSpan folder = params->Tree().RowSpan(3);
  ASSERT_EQ(folder.row->GetTrack(), nullptr);
  const int folderY = (folder.top + folder.bottom) / 2 - numbers->m_originY;
  const int below = params->Tree().TotalVisibleHeight() + 20 - cells->m_originY;
  auto pressCells = [&](int y) { Send(cells, WM_RBUTTONDOWN, 10, y, MK_RBUTTON); };
  auto menuOnNumbers = [&](int y) {
    CPoint screen(5, y);
    numbers->ClientToScreen(&screen);
    numbers->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(numbers->GetSafeHwnd()), MAKELPARAM(screen.x, screen.y));
  };
  struct Case {
    const char* what;
    std::function<void(int)> click;
    int y;
    int pages;
    POSITION current;
  };
  const Case cases[] = {
      {"cells: below the rows", pressCells, below, 0, piano},
      {"cells: \"&Property\" chosen", pressCells, bassY, 1, bass},
      {"numbers: below the rows", menuOnNumbers, below, 0, piano},
      {"numbers: a folder's row", menuOnNumbers, folderY, 0, piano},
      {"numbers: \"&Property\" chosen", menuOnNumbers, bassY, 1, bass},
  };
  for (const Case& c : cases) {
    song->SetCurrentTrack(piano);
    std::string name;
    zep::shell::test::DialogScript<CPropertySheet> pages;
    pages.script = [&](CPropertySheet& sheet) {
      CString text;
      if (CPropertyPage* page = sheet.GetActivePage()) page->GetDlgItemText(CTrkPropPage::kName, text);
      name = static_cast<LPCTSTR>(text);
    };
    AfxAddModalListener(&zep::shell::test::DialogScript<CPropertySheet>::OnModal, &pages);
    CMenu::SetAutoChoice(34158);
    c.click(c.y);
    CMenu::SetAutoChoice(0);
    AfxRemoveModalListener(&zep::shell::test::DialogScript<CPropertySheet>::OnModal, &pages);
    EXPECT_EQ(pages.shown, c.pages) << c.what;
    EXPECT_EQ(song->GetCurrentTrack(), c.current) << c.what;
    if (c.pages) {
      EXPECT_EQ(name, bassData.name) << c.what;
    }
  }
}

TEST_F(DragPaneTest, RowsDraggedByTheirNumberAndACancelledDrag) {
  const POSITION bass = TrackAt(2);
  const int from = params->Tree().RowOfTrack(bass);
  const TrkRowSpan span = params->Tree().RowSpan(from), target = params->Tree().RowSpan(from + 2);
  const int y0 = span.top + 10 - numbers->m_originY, y1 = target.top + 10 - numbers->m_originY;
  // The loss of the mouse in the middle of the drag ends it without a move.
  Send(numbers, WM_LBUTTONDOWN, 5, y0, MK_LBUTTON);
  Send(numbers, WM_MOUSEMOVE, 5, y1, MK_LBUTTON);
  numbers->SendMessage(WM_CANCELMODE, 0, 0);
  EXPECT_FALSE(numbers->IsDragging());
  Send(numbers, WM_LBUTTONUP, 5, y1);
  EXPECT_EQ(params->Tree().RowOfTrack(bass), from);
  // Dragged through: the track moves to the row it was dropped on.
  Send(numbers, WM_LBUTTONDOWN, 5, y0, MK_LBUTTON);
  Send(numbers, WM_MOUSEMOVE, 5, y1, MK_LBUTTON);
  Send(numbers, WM_LBUTTONUP, 5, y1);
  AfxPumpPending();
  EXPECT_NE(params->Tree().RowOfTrack(bass), from);
  // A row's lower border resizes it.
  const int row = params->Tree().RowOfTrack(TrackAt(1));
  const TrkRowSpan piano = params->Tree().RowSpan(row);
  const int height = piano.bottom - piano.top, edge = piano.bottom - 2 - numbers->m_originY;
  Send(numbers, WM_LBUTTONDOWN, 5, edge, MK_LBUTTON);
  Send(numbers, WM_MOUSEMOVE, 5, edge + 12, MK_LBUTTON);
  Send(numbers, WM_LBUTTONUP, 5, edge + 12);
  const TrkRowSpan after = params->Tree().RowSpan(row);
  EXPECT_EQ(after.bottom - after.top, height + 12);
}

}  // namespace

namespace {

// Trans and Offset edit with arrows beside the text: Trans steps a semitone and below -36 to
// "Off"; Offset's arrows write their position into the edit; the edit's end stores the value.
TEST_F(TrackWindowTest, TransAndOffsetStepWithTheirArrows) {
  auto& columns = params->CellPane()->Columns();
  const auto columnOf = [&](const char* title) {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i]->Title() == title) return static_cast<int>(i);
    return -1;
  };
  const struct {
    const char* title;
    std::vector<int> steps;
    const char* shown;
    int transpose, transposeOn, offset;
  } rows[] = {
      {"Trans", {1, 1, 1}, "3", 3, 1, 0},
      {"Trans", {-1, -1, 1}, "-1", -1, 1, 0},
      {"Trans", {-1, -1, -1}, "-3", -3, 1, 0},
      {"Offset", {1, 1}, "2", 0, 1, 20000},
      {"Offset", {-1}, "-1", 0, 1, -10000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.title) + " " + r.shown);
    const int column = columnOf(r.title);
    ASSERT_GE(column, 0);
    params->CellPane()->ClickCell(column, 0, 0, CPoint(0, 0));
    ASSERT_NE(CTrkColumn::InPlaceEditor(), nullptr);
    CSpinButtonCtrl* spin = CTrkColumn::InPlaceSpin();
    ASSERT_NE(spin, nullptr);
    for (int step : r.steps) spin->Step(step);
    CString text;
    CTrkColumn::InPlaceEditor()->GetWindowText(text);
    EXPECT_EQ(text.str(), r.shown);
    EXPECT_TRUE(params->CellPane()->FinishEdit(false));
    EXPECT_EQ(CTrkColumn::InPlaceSpin(), nullptr);
    const TrackData& d = song->Tracks().GetAt(TrackAt(1))->m_data;
    EXPECT_EQ(d.transpose, r.transpose);
    EXPECT_EQ(d.transposeOn, static_cast<DWORD>(r.transposeOn));
    EXPECT_EQ(d.playOffset, r.offset);
    ASSERT_TRUE(song->Undo());
  }
  // From -36 one more step down is "Off".
  {
    CSongEdit edit(song, 1, "fixture");
    TrackData d;
    song->GetTrackData(TrackAt(1), &d);
    d.transpose = -36;
    song->SetTrackData(TrackAt(1), &d, TRUE);
  }
  params->CellPane()->ClickCell(columnOf("Trans"), 0, 0, CPoint(0, 0));
  ASSERT_NE(CTrkColumn::InPlaceSpin(), nullptr);
  CTrkColumn::InPlaceSpin()->Step(-1);
  CString text;
  CTrkColumn::InPlaceEditor()->GetWindowText(text);
  EXPECT_EQ(text.str(), "Off");
  EXPECT_TRUE(params->CellPane()->FinishEdit(false));
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(1))->m_data.transposeOn, 0u);
}

}  // namespace

namespace {

// The centre of an item's hit rectangle, found by its column's class.
template <class Column>
CPoint InfoHit(CTrkInfoLayout& layout) {
  for (const auto& item : layout.Items())
    if (dynamic_cast<Column*>(item.column.get())) return item.hit.CenterPoint();
  ADD_FAILURE() << "no such item";
  return {};
}

// Rec, Solo and Mute are three buttons side by side on the MIDI picture; a click on one switches
// it for the current track, and it lights up.
TEST_F(TrackWindowTest, TheInformationPanesButtonsSwitchTheCurrentTrack) {
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  song->SetCurrentTrack(TrackAt(1));
  const struct {
    const char* name;
    CPoint at;
    DWORD TrackData::*state;
  } rows[] = {{"Rec", InfoHit<CTrkRecButton>(info->MidiLayout()), &TrackData::record},
              {"Solo", InfoHit<CTrkSoloButton>(info->MidiLayout()), &TrackData::solo},
              {"Mute", InfoHit<CTrkMuteButton>(info->MidiLayout()), &TrackData::mute}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.at.y, 182);  // one row at y 175 .. 190
    const DWORD before = song->Tracks().GetAt(TrackAt(1))->m_data.*(r.state);
    info->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.at.x, r.at.y));
    EXPECT_NE(song->Tracks().GetAt(TrackAt(1))->m_data.*(r.state), before);
    EXPECT_EQ(LastStepName(), "Change Track Parameter");
  }
  // Between two buttons nothing is hit, and nothing changes.
  const int steps = song->GetUndoIndex();
  EXPECT_FALSE(info->ClickAt(CPoint(48, 182)));
  EXPECT_EQ(song->GetUndoIndex(), steps);
  // Lit: the solo button's orange on the picture.
  Painted painted;
  Paint(painted, info);
  EXPECT_EQ(painted.At(rows[1].at.x - 8, 179), RGB(236, 97, 24));
}

// The number pane tells a folder and its tracks from the tracks at the top level: dark blue
// text instead of white, and an orange tree line beside each track under an open folder, shorter
// for the last one. Below the rows the pane's plain colour.
TEST_F(TrackWindowTest, TheNumberPaneMarksAFolderAndTheTracksUnderIt) {
  CTrkNumberPane* numbers = params->NumberPane();
  auto* folder = dynamic_cast<CTrkFolder*>(params->Tree().RowSpan(3).row);
  ASSERT_NE(folder, nullptr);
  folder->ToggleOpen();
  params->InvalidateAll();
  const auto rows = params->Tree().VisibleRows();
  ASSERT_EQ(rows.size(), 7u);  // Piano, Bass, Lead, the folder, Pad, Choir, Audio
  CRect client;
  numbers->GetClientRect(&client);
  Painted p;
  Paint(p, numbers);
  const COLORREF white = RGB(255, 255, 255), blue = RGB(0, 0, 106), orange = RGB(255, 106, 0);
  const struct {
    int row;
    bool inFolder;
    int treeLine;  // 0 none, 1 to the row's middle (the last track), 2 through the row
  } cases[] = {{0, false, 0}, {2, false, 0}, {3, true, 0}, {4, true, 2}, {5, true, 1}, {6, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const TrkRowSpan& row = rows[static_cast<size_t>(c.row)];
    const int top = row.top - numbers->m_originY, bottom = row.bottom - numbers->m_originY;
    const CRect text(6, top + 2, client.right - 2, bottom - 2);
    EXPECT_EQ(AnyPixel(p.bitmap, text, blue), c.inFolder);
    EXPECT_EQ(AnyPixel(p.bitmap, text, white), !c.inFolder);
    const int middle = top + (bottom - top) / 2;
    EXPECT_EQ(p.At(3, middle) == orange, c.treeLine != 0);
    EXPECT_EQ(p.At(0, top + 2) == orange, c.treeLine != 0);
    EXPECT_EQ(p.At(0, bottom - 3) == orange, c.treeLine == 2);
  }
  const int below = params->Tree().TotalVisibleHeight() - numbers->m_originY + 5;
  ASSERT_LT(below, client.bottom);
  EXPECT_EQ(p.At(10, below), RGB(185, 185, 196));
}

// A click on a track's number makes it the current track, so the information pane's Mute then
// mutes that track and no other; a click below the rows changes nothing.
TEST_F(TrackWindowTest, ANumberClickedMakesItsTrackTheOneThePanesButtonsSwitch) {
  CTrkInfoPane* info = params->InfoPane();
  CTrkNumberPane* numbers = params->NumberPane();
  ASSERT_NE(info, nullptr);
  song->SetCurrentTrack(TrackAt(1));
  const TrkRowSpan third = params->Tree().RowSpan(Row(3));
  const int y = (third.top + third.bottom) / 2 - numbers->m_originY;
  numbers->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, y));
  numbers->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, y));
  EXPECT_EQ(song->GetCurrentTrack(), TrackAt(3));
  const CPoint mute = InfoHit<CTrkMuteButton>(info->MidiLayout());
  info->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(mute.x, mute.y));
  for (int t = 1; t <= 6; ++t) EXPECT_EQ(song->Tracks().GetAt(TrackAt(t))->m_data.mute, t == 3 ? 1u : 0u) << t;
  const int below = params->Tree().TotalVisibleHeight() + 20 - numbers->m_originY;
  numbers->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, below));
  numbers->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, below));
  EXPECT_EQ(song->GetCurrentTrack(), TrackAt(3));
}

// A lit switch on the information pane is its bitmap resource (26 x 15) copied at its place;
// off, it is the picture's raised face, the same for all three but for the letter.
TEST_F(TrackWindowTest, TheInformationPanesLitSwitchesAreTheirBitmaps) {
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  song->SetCurrentTrack(TrackAt(1));
  const struct {
    const char* name;
    UINT bitmap;
    CPoint at;
    DWORD TrackData::*state;
  } rows[] = {{"Rec", IDB_REC_ON, InfoHit<CTrkRecButton>(info->MidiLayout()), &TrackData::record},
              {"Solo", IDB_SOLO_ON, InfoHit<CTrkSoloButton>(info->MidiLayout()), &TrackData::solo},
              {"Mute", IDB_MUTE_ON, InfoHit<CTrkMuteButton>(info->MidiLayout()), &TrackData::mute}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CBitmap face;
    ASSERT_TRUE(face.LoadBitmap(r.bitmap));
    BITMAP size{};
    face.GetBitmap(&size);
    EXPECT_EQ(size.bmWidth, kSwitchButtonWidth);
    EXPECT_EQ(size.bmHeight, kSwitchButtonHeight);
    const int item = info->MidiLayout().ItemAt(r.at, false);
    ASSERT_GE(item, 0);
    const CPoint corner = info->MidiLayout().Items()[static_cast<size_t>(item)].draw.TopLeft();
    Painted off;
    Paint(off, info);
    EXPECT_EQ(off.At(corner.x + 3, corner.y + 3), RGB(200, 200, 210));
    song->Tracks().GetAt(TrackAt(1))->m_data.*(r.state) = 1;
    Painted lit;
    Paint(lit, info);
    int differing = 0;
    for (int y = 0; y < kSwitchButtonHeight; ++y)
      for (int x = 0; x < kSwitchButtonWidth; ++x) differing += lit.At(corner.x + x, corner.y + y) != face.GetPixel(x, y);
    EXPECT_EQ(differing, 0);
    song->Tracks().GetAt(TrackAt(1))->m_data.*(r.state) = 0;
  }
}

// The MIDI picture is 444 pixels high with sixteen items, the audio one 287 with ten, each item
// at its own place; below the picture and for a folder row the pane shows its plain colour.
TEST_F(TrackWindowTest, TheInformationPanePlacesEachItemOnItsPicture) {
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  info->MoveWindow(0, 0, kInfoWidth, 500, FALSE);
  ASSERT_EQ(info->MidiLayout().Items().size(), 16u);
  ASSERT_EQ(info->AudioLayout().Items().size(), 10u);
  ASSERT_EQ(info->FolderLayout().Items().size(), 3u);
  EXPECT_EQ(info->MidiLayout().Items().back().column.get(), &info->GetVoiceItem());
  const struct {
    const char* name;
    CTrkInfoLayout& layout;
    size_t index;
    CRect draw, hit;
    DWORD button;
  } items[] = {
      {"MIDI Type", info->MidiLayout(), 0, {16, 53, 95, 64}, {96, 51, 111, 65}, 1},
      {"MIDI Name", info->MidiLayout(), 1, {16, 84, 111, 95}, {16, 83, 111, 98}, 0},
      {"MIDI Ch", info->MidiLayout(), 3, {16, 146, 55, 157}, {55, 144, 70, 158}, 1},
      {"MIDI Trans", info->MidiLayout(), 4, {73, 146, 111, 157}, {60, 145, 111, 160}, 0},
      {"MIDI Mute", info->MidiLayout(), 7, {82, 175, 107, 190}, {82, 175, 107, 190}, 0},
      {"MIDI Offset", info->MidiLayout(), 8, {16, 208, 111, 219}, {16, 206, 111, 221}, 0},
      {"MIDI slot 4", info->MidiLayout(), 13, {16, 363, 95, 374}, {96, 361, 111, 375}, 1},
      {"MIDI Voice", info->MidiLayout(), 15, {16, 425, 95, 436}, {96, 423, 111, 437}, 1},
      {"audio Ch", info->AudioLayout(), 2, {16, 115, 95, 126}, {96, 113, 111, 127}, 1},
      {"audio Solo", info->AudioLayout(), 4, {51, 144, 77, 159}, {51, 144, 77, 159}, 0},
      {"audio Offset", info->AudioLayout(), 6, {16, 177, 111, 188}, {16, 176, 111, 191}, 0},
      {"audio Stereo", info->AudioLayout(), 9, {16, 270, 95, 281}, {96, 268, 111, 282}, 1},
      {"folder Mute", info->FolderLayout(), 2, {82, 51, 107, 66}, {82, 51, 107, 66}, 0},
  };
  for (const auto& r : items) {
    SCOPED_TRACE(r.name);
    const auto& item = r.layout.Items()[r.index];
    EXPECT_EQ(item.draw, r.draw);
    EXPECT_EQ(item.hit, r.hit);
    EXPECT_EQ(item.button, r.button);
  }
  // The Trans field's hit rectangle overlaps Ch's button: the first item holding the point wins.
  EXPECT_EQ(info->MidiLayout().ItemAt(CPoint(62, 150), false), 3);
  EXPECT_EQ(info->MidiLayout().ItemAt(CPoint(80, 150), false), 4);
  // A double click beside a field, outside every hit rectangle, finds the field by its draw one.
  EXPECT_EQ(info->MidiLayout().ItemAt(CPoint(30, 55), false), -1);
  EXPECT_EQ(info->MidiLayout().ItemAt(CPoint(30, 55), true), 0);

  const struct {
    const char* name;
    POSITION track;
    int pictureHeight;
  } pictures[] = {{"MIDI", TrackAt(1), 444}, {"audio", TrackAt(6), 287}};
  for (const auto& r : pictures) {
    SCOPED_TRACE(r.name);
    song->SetCurrentTrack(r.track);
    Painted painted;
    Paint(painted, info);
    EXPECT_NE(painted.At(60, r.pictureHeight - 10), CTrkInfoPane::kPlain);
    EXPECT_EQ(painted.At(60, r.pictureHeight + 5), CTrkInfoPane::kPlain);
    EXPECT_EQ(painted.At(kInfoWidth - 1, r.pictureHeight + 5), CTrkInfoPane::kEdge);
    EXPECT_EQ(painted.At(0, r.pictureHeight + 5), RGB(0, 0, 0));
  }
  // No current track and the cells' cursor on the folder row: the plain colour, and a click on
  // where a button would be does nothing.
  song->SetCurrentTrack(nullptr);
  params->CellPane()->m_cursorRow = 3;
  ASSERT_NE(dynamic_cast<CTrkFolder*>(params->Tree().RowObjectAt(3)), nullptr);
  Painted folder;
  Paint(folder, info);
  EXPECT_EQ(folder.At(60, 60), CTrkInfoPane::kPlain);
  EXPECT_EQ(folder.At(30, 182), CTrkInfoPane::kPlain);
  const int steps = song->GetUndoIndex();
  EXPECT_FALSE(info->ClickAt(CPoint(30, 182)));
  EXPECT_EQ(song->GetUndoIndex(), steps);
  // Every song notification repaints it, not only a track's; the idle tick, which changes
  // nothing, does not (it would paint over a button shown pressed while its menu runs).
  const struct {
    const char* name;
    GUID kind;
    bool repaints;
  } notices[] = {{"undo", MPNOTIFY_UNDO, true}, {"idle", MPNOTIFY_IDLE, false}};
  for (const auto& r : notices) {
    SCOPED_TRACE(r.name);
    info->UpdateWindow();
    CRect dirty;
    ASSERT_FALSE(info->GetUpdateRect(&dirty));
    tagMPNOTIFY notice{};
    notice.kind = r.kind;
    params->OnSongNotify(notice);
    EXPECT_EQ(info->GetUpdateRect(&dirty) != FALSE, r.repaints);
  }
}

// A double click on the Name field opens the in-place edit there; when it loses the focus its
// text names the current track in one undoable step.
TEST_F(TrackWindowTest, TheInformationPanesNameIsEditedInPlace) {
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  song->SetCurrentTrack(TrackAt(2));
  info->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 90));
  ASSERT_NE(info->Editing(), nullptr);
  EXPECT_EQ(info->Editing()->Title(), "Name");
  CEdit* editor = CTrkColumn::InPlaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetDlgCtrlID(), 101);
  editor->SetWindowText("Fretless");
  const int steps = song->GetUndoIndex();
  EXPECT_TRUE(info->FinishEdit());
  EXPECT_EQ(song->GetUndoIndex(), steps + 1);
  EXPECT_EQ(info->Editing(), nullptr);
  EXPECT_EQ(CTrkColumn::InPlaceEditor(), nullptr);
  TrackData data;
  ASSERT_TRUE(song->GetTrackData(TrackAt(2), &data));
  EXPECT_EQ(data.name, "Fretless");
}

// Enter and the arrows end a field's edit with its text, Escape without it, in the cells and on
// the information pane alike; the editor goes either way.
TEST_F(TrackWindowTest, TheKeysThatEndAFieldsEditKeepOrDropItsText) {
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  const auto& columns = params->CellPane()->Columns();
  int name = -1;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i]->Title() == "Name") name = static_cast<int>(i);
  ASSERT_GE(name, 0);
  struct Case {
    bool infoPane;
    UINT key;
    const char* kept;
  };
  const Case cases[] = {
      {false, VK_RETURN, "Fretless"}, {false, VK_ESCAPE, "Bass"}, {false, VK_DOWN, "Fretless"},
      {true, VK_RETURN, "Fretless"},  {true, VK_ESCAPE, "Bass"},  {true, VK_UP, "Fretless"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.infoPane ? " on the information pane" : " in a cell"));
    {
      CSongEdit edit(song, 1, "");
      TrackData data;
      ASSERT_TRUE(song->GetTrackData(TrackAt(2), &data));
      data.name = "Bass";
      song->SetTrackData(TrackAt(2), &data, TRUE);
      song->SetCurrentTrack(TrackAt(2));
    }
    if (c.infoPane)
      info->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 90));
    else
      params->CellPane()->ClickCell(name, 1, 1, CPoint(0, 0));
    CEdit* editor = CTrkColumn::InPlaceEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetWindowText("Fretless");
    editor->SendMessage(WM_KEYDOWN, c.key, 0);
    AfxPumpPending();
    EXPECT_EQ(CTrkColumn::InPlaceEditor(), nullptr);
    EXPECT_EQ(song->Tracks().GetAt(TrackAt(2))->m_data.name, c.kept);
  }
}

// One click on a text field opens its editor at once; a click on the next field keeps what was
// typed into the first before that field's editor opens, and the first one's loss of the focus
// does not end the second's.
TEST_F(TrackWindowTest, OneClickOpensAnInformationFieldsEditor) {
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  song->SetCurrentTrack(TrackAt(2));
  const int steps = song->GetUndoIndex();
  info->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 90));
  ASSERT_NE(info->Editing(), nullptr);
  EXPECT_EQ(info->Editing()->Title(), "Name");
  ASSERT_NE(CTrkColumn::InPlaceEditor(), nullptr);
  EXPECT_EQ(song->GetUndoIndex(), steps);  // opening changes nothing
  CTrkColumn::InPlaceEditor()->SetWindowText("Fretless");
  // The press on the next field takes the focus from the editor first.
  const HWND nameEditor = CTrkColumn::InPlaceEditor()->GetSafeHwnd();
  info->SendMessage(WM_COMMAND, MAKEWPARAM(CTrkInfoPane::kEditId, EN_KILLFOCUS), reinterpret_cast<LPARAM>(nameEditor));
  info->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 213));  // Offset
  AfxPumpPending();
  ASSERT_NE(info->Editing(), nullptr);
  EXPECT_EQ(info->Editing()->Title(), "Offset");
  ASSERT_NE(CTrkColumn::InPlaceEditor(), nullptr);
  EXPECT_EQ(song->GetUndoIndex(), steps + 1);
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(2))->m_data.name, "Fretless");
  CTrkColumn::InPlaceEditor()->SetWindowText("25");
  EXPECT_TRUE(info->FinishEdit());
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(2))->m_data.name, "Fretless");
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(2))->m_data.playOffset, 250000);
  EXPECT_EQ(info->Editing(), nullptr);
  EXPECT_EQ(CTrkColumn::InPlaceEditor(), nullptr);
}

}  // namespace

namespace {

// A vertical zoom keeps its anchor's row where it is on the screen: a selected block's track in
// sight first, else the current track in sight, else the first row reaching into sight.
TEST_F(TrackWindowTest, AVerticalZoomKeepsItsAnchorInPlace) {
  const auto screenTop = [&](int track) { return params->Tree().TrackRowSpan(TrackAt(track)).top - roll->m_originY; };
  const struct {
    const char* name;
    int selectTrack;  // 0: nothing selected
    int current, anchor;
    bool larger;
  } rows[] = {
      {"the first row in sight", 0, 1, 2, true},
      {"the current track", 0, 3, 3, true},
      {"a selected block's track", 2, 3, 2, true},
      {"smaller: the first row in sight", 0, 1, 2, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    {
      CSongEdit edit(song, 1, "");
      song->ClearBlockSelection();
      if (r.selectTrack) song->SelectBlock(TrackAt(r.selectTrack), song->GetFirstBlockPosition(TrackAt(r.selectTrack)));
    }
    song->SetCurrentTrack(TrackAt(r.current));
    // The piano's row just out of sight above.
    view->ScrollRowsTo(params->Tree().TrackRowSpan(TrackAt(1)).bottom, params->Tree().TotalVisibleHeight());
    ASSERT_EQ(screenTop(2), 0);
    const int before = screenTop(r.anchor);
    view->ZoomVertically(r.larger);
    EXPECT_EQ(screenTop(r.anchor), before);
    EXPECT_EQ(params->CellPane()->m_originY, roll->m_originY);
    EXPECT_EQ(params->NumberPane()->m_originY, roll->m_originY);
    view->ZoomVertically(!r.larger);
  }
}

}  // namespace
