// The editing dialogs of the File, Edit, Insert and Block menus on a real song read from a
// csvmidi file: measures inserted and deleted (the conductor's meter and tempo, split, moved and
// deleted blocks, link blocks, a failure taken back whole), Move Block, History, the block page,
// Import Audio of a sox-made wave, of a damaged one and of an MP3 without a decoder, from the
// menu and from the pen on an audio track.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <sstream>

#include "main/dialogs/audio/ImportWaveDlg.h"
#include "main/dialogs/editing/HistoryDlg.h"
#include "main/dialogs/editing/MeasureDlg.h"
#include "main/dialogs/editing/MoveBlockDlg.h"
#include "main/shell/MeasureEdit.h"
#include "main/appstate/SongEdit.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/Block.h"
#include "main/song/ConductorMaps.h"
#include "main/song/Track.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/BlockCommands.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkParamView.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/ListBox.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::Blocks;
using zep::shell::test::TrackPositions;
using zep::shell::test::DialogScript;
using zep::shell::test::MessageBoxes;

// 4/4 at 120 bpm (read at 960 ticks a quarter); a piano block over measures 1 and 2, a bass
// block from the start to measure 5 whose note begins in measure 3, a text event at measure 6 on
// the conductor track.
const char* kSongCsv =
    "0, 0, Header, 1, 3, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 4, 2, 24, 8\n"
    "1, 9600, Text_t, \"six\"\n1, 9600, End_track\n"
    "2, 0, Start_track\n2, 0, Title_t, \"Piano\"\n2, 0, Note_on_c, 0, 60, 90\n2, 3840, Note_off_c, 0, 60, 0\n"
    "2, 3840, End_track\n"
    "3, 0, Start_track\n3, 0, Title_t, \"Bass\"\n3, 3840, Note_on_c, 1, 36, 90\n3, 8160, Note_off_c, 1, 36, 0\n"
    "3, 8160, End_track\n"
    "0, 0, End_of_file\n";


// The conductor track's events as text, "tick:what" in song order.
std::string Conductor(CBrevanoDoc* song) {
  POSITION track = song->GetConductorTrack();
  POSITION block = song->GetFirstBlockPosition(track);
  std::ostringstream out;
  for (POSITION p = song->GetFirstEventPosition(track, block); p;) {
    SongEventData d;
    if (!song->GetNextEvent(track, block, &p, &d, TRUE)) break;
    if (IsMeterEvent(&d))
      out << d.time << ":" << int(d.data[1]) << "/" << (1 << d.data[2]) << " ";
    else if (IsTempoEvent(&d))
      out << d.time << ":tempo" << GetTempoFromEvent(&d) << " ";
    else if (d.kind == EVK_META && d.size > 0 && d.data[0] == 0x01)
      out << d.time << ":text ";
  }
  return out.str();
}


// The absolute ticks of track n's note-ons.
std::vector<int> Notes(CBrevanoDoc* song, size_t n) {
  std::vector<int> ticks;
  for (const SongEventData& d : zep::shell::test::TrackNotes(song, TrackPositions(song).at(n))) ticks.push_back(d.time);
  return ticks;
}

class EditingDialogsTest : public zep::shell::test::ShellTest {
 protected:
  CBrevanoDoc* OpenSong() {
    const std::string mid = MakeMidi("song.mid", kSongCsv);
    if (mid.empty()) {
      ADD_FAILURE() << "csvmidi is missing";
      return nullptr;
    }
    CSongDocument* doc = nullptr;
    EXPECT_EQ(App().OpenSong(mid.c_str(), &doc), 0);
    m_frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
    return m_frame ? m_frame->GetSong() : nullptr;
  }
  template <class Dialog>
  int Run(UINT command, std::function<void(Dialog&)> script) {
    DialogScript<Dialog> s;
    s.script = std::move(script);
    return s.Run(m_frame, command);
  }
  static void Click(CDialog& d, UINT id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  int Enabled(UINT id) { return zep::shell::test::CommandEnabled(m_frame, id); }
  CMainFrame* m_frame = nullptr;
};

TEST_F(EditingDialogsTest, InsertMeasureFromTheMenuShiftsTheWholeSong) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  for (UINT id : {32805u, 32806u}) {
    AFX_CMDHANDLERINFO info{nullptr};
    EXPECT_TRUE(m_frame->OnCmdMsg(id, CN_COMMAND, nullptr, &info)) << id;
  }
  const std::vector<int> piano = Notes(song, 1), bass = Notes(song, 2);
  std::vector<std::string> denominators;
  const int shown = Run<CMeasureDlg>(32805, [&](CMeasureDlg& d) {
    auto* list = static_cast<CComboBox*>(d.GetDlgItem(CMeasureDlg::kDenominator));
    for (int i = 0; i < list->GetCount(); ++i) {
      CString t;
      list->GetLBText(i, t);
      denominators.emplace_back(static_cast<LPCTSTR>(t));
    }
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_FALSE(d.GetDlgItem(CMeasureDlg::kTo)->IsWindowEnabled());
    d.SetDlgItemInt(CMeasureDlg::kFrom, 1);
    d.SetDlgItemInt(CMeasureDlg::kNumerator, 3);
    d.SetDlgItemInt(CMeasureDlg::kCount, 2);
    Click(d, IDOK);
  });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(denominators, (std::vector<std::string>{"1", "2", "4", "8", "16", "32"}));
  // Two measures of 3/4 are 5760 ticks: the new meter at 0, the old one after them, the tempo kept.
  EXPECT_EQ(Conductor(song), "0:tempo500000 0:3/4 5760:4/4 24960:text ");
  EXPECT_EQ(Notes(song, 1), (std::vector<int>{piano[0] + 5760}));
  EXPECT_EQ(Notes(song, 2), (std::vector<int>{bass[0] + 5760}));
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Insert Measure");
  // One step takes it all back.
  m_frame->SendMessage(WM_COMMAND, 57643, 0);
  EXPECT_EQ(Conductor(song), "0:tempo500000 0:4/4 19200:text ");
  EXPECT_EQ(Notes(song, 1), piano);
}

TEST_F(EditingDialogsTest, InsertAndDeleteTable) {
  struct Row {
    const char* what;
    bool insert;
    int a, b, c, d;  // insert: from, numerator, power, count; delete: from, to
    const char* conductor;
    const char* piano;
    const char* bass;
  } rows[] = {
      // Later music keeps its 4/4 after the inserted 3/4 measure (no 3/4 over the rest).
      // The bass block straddles measure 5: split there, its second part moved by one 3/4 measure.
      {"insert inside", true, 5, 3, 2, 1, "0:tempo500000 0:4/4 15360:3/4 18240:4/4 22080:text ",
       "0-7680 ", "0-15360 18240-19200 "},
      // Two measures of 6/8 (5760 ticks) before measure 4.
      {"insert splits", true, 4, 6, 3, 2, "0:tempo500000 0:4/4 11520:6/8 17280:4/4 24960:text ",
       "0-7680 ", "0-11520 17280-22080 "},
      {"delete 1 to 3", false, 1, 3, 0, 0, "0:tempo500000 0:4/4 11520:text ", "", "0-8640 "},
      // The bass block is cut at both edges, its middle deleted and its tail moved back.
      {"delete 4 to 5", false, 4, 5, 0, 0, "0:tempo500000 0:4/4 15360:text ", "0-7680 ", "0-11520 11520-12480 "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CBrevanoDoc* song = OpenSong();
    ASSERT_TRUE(song);
    const auto result = r.insert ? InsertMeasures(song, r.a, r.b, r.c, r.d, "Insert Measure")
                                 : DeleteMeasures(song, r.a, r.b, "Delete Measure");
    EXPECT_EQ(result, MeasureEditResult::kDone);
    EXPECT_EQ(Conductor(song), r.conductor);
    EXPECT_EQ(Blocks(song, 1), r.piano);
    EXPECT_EQ(Blocks(song, 2), r.bass);
    CloseAllSongs();
  }
}

TEST_F(EditingDialogsTest, DeletedMetersAndTemposLeaveTheShiftedMusicItsOwn) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  // 3/4 and a slower tempo from measure 3 on; deleting measures 2 to 4 erases both.
  {
    CSongEdit edit(song, 1, "setup");
    POSITION track = song->GetConductorTrack();
    POSITION block = song->GetFirstBlockPosition(track);
    BYTE meter[5] = {0x58, 3, 2, 24, 8}, tempo[4] = {0x51, 0x0F, 0x42, 0x40};
    for (auto* bytes : {static_cast<BYTE*>(meter), static_cast<BYTE*>(tempo)}) {
      SongEventData d;
      InitSongEventData(&d);
      d.kind = EVK_META;
      d.time = 7680;
      d.size = bytes == meter ? 5 : 4;
      d.data = bytes;
      ASSERT_TRUE(song->InsertEvent(track, block, &d, TRUE, 0));
    }
  }
  ASSERT_EQ(Conductor(song), "0:tempo500000 0:4/4 7680:3/4 7680:tempo1000000 19200:text ");
  // Measure 4 starts at 7680 + 2880 = 10560: the music from there keeps 3/4 at the slower tempo.
  EXPECT_EQ(DeleteMeasures(song, 2, 4, "Delete Measure"), MeasureEditResult::kDone);
  EXPECT_EQ(Conductor(song), "0:tempo500000 0:4/4 3840:3/4 3840:tempo1000000 12480:text ");
  // From measure 1 (measure 3 now at 3840 + 2880) the kept tick-0 events take the values the
  // shifted music had.
  EXPECT_EQ(DeleteMeasures(song, 1, 3, "Delete Measure"), MeasureEditResult::kDone);
  EXPECT_EQ(Conductor(song), "0:tempo1000000 0:3/4 5760:text ");
}

TEST_F(EditingDialogsTest, ALinkBlockIsNeitherSplitNorMovedByAnInsertInsideIt) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  POSITION piano = TrackPositions(song).at(1);
  song->SelectBlock(piano, song->GetFirstBlockPosition(piano));
  ASSERT_TRUE(CBlockCommand(song).CreateLinkBlocks());
  song->ClearBlockSelection();
  const std::string before = Blocks(song, 1);
  ASSERT_EQ(before, "0-7680 L7680-15360 ");
  EXPECT_EQ(InsertMeasures(song, 4, 4, 2, 1, "Insert Measure"), MeasureEditResult::kDone);
  EXPECT_EQ(Blocks(song, 1), before);
  // Before it, the link block moves with the rest; the normal block straddling measure 2 is split,
  // and the link, which plays its source, now spans the source's first part.
  EXPECT_EQ(InsertMeasures(song, 2, 4, 2, 1, "Insert Measure"), MeasureEditResult::kDone);
  EXPECT_EQ(Blocks(song, 1), "0-3840 7680-11520 L11520-15360 ");
}

TEST_F(EditingDialogsTest, AFailureHalfWayLeavesTheSongAsItWas) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  const std::string bass = Blocks(song, 2);
  const int steps = song->GetUndoStepCount();
  // While audio records the song refuses tempo changes: the text event has moved by then.
  {
    CSongEdit edit(song, 1, "setup");
    POSITION track = song->GetConductorTrack();
    BYTE tempo[4] = {0x51, 0x07, 0xA1, 0x20};
    SongEventData d;
    InitSongEventData(&d);
    d.kind = EVK_META;
    d.time = 7680;
    d.size = 4;
    d.data = tempo;
    ASSERT_TRUE(song->InsertEvent(track, song->GetFirstBlockPosition(track), &d, TRUE, 0));
  }
  const std::string withTempo = Conductor(song);
  song->SetAudioRecording(TRUE);
  MessageBoxes::Shown().clear();
  Run<CMeasureDlg>(32805, [&](CMeasureDlg& d) {
    d.SetDlgItemInt(CMeasureDlg::kFrom, 1);
    Click(d, IDOK);
  });
  song->SetAudioRecording(FALSE);
  EXPECT_EQ(Conductor(song), withTempo);
  EXPECT_EQ(Blocks(song, 2), bass);
  EXPECT_EQ(song->GetUndoStepCount(), steps + 1);  // the set-up step only
  ASSERT_FALSE(MessageBoxes::Shown().empty());
  EXPECT_EQ(MessageBoxes::Shown().back(), "Command failed.");
}

TEST_F(EditingDialogsTest, TheDeleteRangeStaysAtLeastOneMeasure) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  const std::string conductor = Conductor(song);
  auto spin = [](CMeasureDlg& d, UINT id, int delta) {
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = d.GetDlgItem(static_cast<int>(id))->m_hWnd;
    nm.hdr.idFrom = id;
    nm.hdr.code = UDN_DELTAPOS;
    nm.iDelta = delta;
    return d.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm));
  };
  CString caption;
  bool openAfterEmptyRange = false;
  Run<CMeasureDlg>(32806, [&](CMeasureDlg& d) {
    d.GetWindowText(caption);
    EXPECT_FALSE(d.GetDlgItem(CMeasureDlg::kNumerator)->IsWindowEnabled());
    EXPECT_FALSE(d.GetDlgItem(CMeasureDlg::kCount)->IsWindowEnabled());
    struct Step {
      UINT spin;
      int delta, from, to;  // the texts set first
      int wantFrom, wantTo;
    } steps[] = {
        {CMeasureDlg::kFromSpin, 1, 4, 5, 4, 6},   // From raised to 5 meets To: To goes to 6
        {CMeasureDlg::kFromSpin, 1, 2, 5, 2, 5},   // room left: To stays
        {CMeasureDlg::kToSpin, -1, 4, 5, 3, 5},    // To lowered to 4 meets From: From goes to 3
        {CMeasureDlg::kToSpin, -1, 1, 2, 1, 2},    // To at 2 stays above measure 1
    };
    for (const Step& s : steps) {
      d.SetDlgItemInt(CMeasureDlg::kFrom, static_cast<UINT>(s.from));
      d.SetDlgItemInt(CMeasureDlg::kTo, static_cast<UINT>(s.to));
      spin(d, s.spin, s.delta);
      EXPECT_EQ(static_cast<int>(d.GetDlgItemInt(CMeasureDlg::kFrom)), s.wantFrom) << s.from << " " << s.to;
      if (s.spin == CMeasureDlg::kFromSpin) {
        EXPECT_EQ(static_cast<int>(d.GetDlgItemInt(CMeasureDlg::kTo)), s.wantTo);
      }
    }
    d.SetDlgItemInt(CMeasureDlg::kFrom, 5);
    d.SetDlgItemInt(CMeasureDlg::kTo, 5);
    Click(d, IDOK);
    openAfterEmptyRange = d.m_hWnd && d.IsWindowVisible();
  });
  EXPECT_STREQ(caption, "Delete Measure");
  EXPECT_TRUE(openAfterEmptyRange);
  EXPECT_EQ(Conductor(song), conductor);
}

TEST_F(EditingDialogsTest, MoveBlockRelativeAndAbsolute) {
  struct Row {
    const char* what;
    int timebase;
    bool relative;
    int amount;  // relative: display ticks; absolute: the target measure
    const char* piano;
    const char* bass;
  } rows[] = {
      {"240 at 480 is 480 ticks", 480, true, 240, "480-8160 ", "4320-20640 "},
      {"-240 at 480 is 480 earlier, held at 0", 480, true, -240, "0-7680 ", "3360-19680 "},
      {"960 at 960", 960, true, 960, "960-8640 ", "4800-21120 "},
      // The earliest selected block goes to measure 2; the other keeps its distance.
      {"absolute", 960, false, 2, "3840-11520 ", "7680-24000 "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CBrevanoDoc* song = OpenSong();
    ASSERT_TRUE(song);
    song->SetTimebase(r.timebase);
    {
      CSongEdit edit(song, 1, "setup");  // the bass block from measure 2
      POSITION bass = TrackPositions(song).at(2);
      ASSERT_TRUE(song->MoveBlock(bass, song->GetFirstBlockPosition(bass), bass, 3840));
    }
    EXPECT_EQ(Enabled(32785), 0);
    for (size_t t : {1u, 2u}) {
      POSITION track = TrackPositions(song).at(t);
      song->SelectBlock(track, song->GetFirstBlockPosition(track));
    }
    EXPECT_EQ(Enabled(32785), 1);
    bool relativeEnabled = true, positionEnabled = false;
    Run<CMoveBlockDlg>(32785, [&](CMoveBlockDlg& d) {
      relativeEnabled = d.GetDlgItem(CMoveBlockDlg::kAmount)->IsWindowEnabled();
      positionEnabled = d.GetDlgItem(1024)->IsWindowEnabled();
      if (r.relative) {
        d.CheckRadioButton(CMoveBlockDlg::kAbsolute, CMoveBlockDlg::kRelative, CMoveBlockDlg::kRelative);
        Click(d, CMoveBlockDlg::kRelative);
        EXPECT_FALSE(d.GetDlgItem(1024)->IsWindowEnabled());
        d.SetDlgItemInt(CMoveBlockDlg::kAmount, static_cast<UINT>(r.amount), TRUE);
      } else {
        d.SetDlgItemInt(1024, static_cast<UINT>(r.amount));
      }
      Click(d, IDOK);
    });
    EXPECT_FALSE(relativeEnabled);
    EXPECT_TRUE(positionEnabled);
    EXPECT_EQ(Blocks(song, 1), r.piano);
    EXPECT_EQ(Blocks(song, 2), r.bass);
    CloseAllSongs();
  }
}

TEST_F(EditingDialogsTest, HistoryJumpsBackAndForthAndDeletesAll) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  EXPECT_EQ(Enabled(32777), 0);  // a song just read has no history
  for (int from : {2, 3, 4}) ASSERT_EQ(InsertMeasures(song, from, 3, 2, 1, "Insert Measure"), MeasureEditResult::kDone);
  const std::string all = Conductor(song);
  EXPECT_EQ(Enabled(32777), 1);
  std::vector<std::string> names;
  int selected = -2;
  Run<CHistoryDlg>(32777, [&](CHistoryDlg& d) {
    auto* list = static_cast<CListBox*>(d.GetDlgItem(CHistoryDlg::kSteps));
    for (int i = 0; i < list->GetCount(); ++i) {
      CString t;
      list->GetText(i, t);
      names.emplace_back(static_cast<LPCTSTR>(t));
    }
    selected = list->GetCurSel();
    list->SetCurSel(0);
    Click(d, IDOK);
  });
  EXPECT_EQ(names, (std::vector<std::string>(3, "Insert Measure")));
  EXPECT_EQ(selected, 2);
  // Back to the first step: two undone, no empty step left behind.
  EXPECT_EQ(song->GetUndoIndex(), 0);
  EXPECT_EQ(song->GetUndoStepCount(), 3);
  // Forward again by the same count: the song as it was.
  Run<CHistoryDlg>(32777, [&](CHistoryDlg& d) {
    static_cast<CListBox*>(d.GetDlgItem(CHistoryDlg::kSteps))->SetCurSel(2);
    Click(d, IDOK);
  });
  EXPECT_EQ(Conductor(song), all);
  EXPECT_EQ(song->GetUndoIndex(), 2);
  // The current step chosen: nothing changes.
  Run<CHistoryDlg>(32777, [&](CHistoryDlg& d) { Click(d, IDOK); });
  EXPECT_EQ(song->GetUndoIndex(), 2);
  EXPECT_EQ(song->GetUndoStepCount(), 3);
  int left = -1;
  Run<CHistoryDlg>(32777, [&](CHistoryDlg& d) {
    Click(d, CHistoryDlg::kDeleteAll);
    left = static_cast<CListBox*>(d.GetDlgItem(CHistoryDlg::kSteps))->GetCount();
  });
  EXPECT_EQ(left, 0);
  EXPECT_EQ(song->GetUndoStepCount(), 0);
  EXPECT_EQ(Conductor(song), all);
  EXPECT_EQ(Enabled(32777), 0);
}

TEST_F(EditingDialogsTest, TheBlockPageShowsTheEarliestSelectedBlockOfTheTopmostTrack) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  EXPECT_EQ(Enabled(34157), 0);
  // Both start at 0: the piano's track comes first, whichever was selected first.
  for (size_t t : {2u, 1u}) {
    POSITION track = TrackPositions(song).at(t);
    song->SelectBlock(track, song->GetFirstBlockPosition(track));
  }
  EXPECT_EQ(Enabled(34157), 1);
  std::string caption, type, thru;
  DialogScript<CPropertySheet> s;
  s.script = [&](CPropertySheet& sheet) {
    CString text;
    sheet.GetWindowText(text);
    caption = static_cast<LPCTSTR>(text);
    CPropertyPage* page = sheet.GetActivePage();
    ASSERT_TRUE(page);
    page->GetDlgItemText(1140, text);
    type = static_cast<LPCTSTR>(text);
    page->GetDlgItemText(1130, text);
    thru = static_cast<LPCTSTR>(text);
    page->SetDlgItemText(1136, "Intro");
    page->SetDlgItemText(1130, "0004");  // typed: Thru to measure 4
    sheet.PressButton(IDOK);
  };
  EXPECT_EQ(s.Run(m_frame, 34157), 1);
  EXPECT_EQ(caption, "Block Property");
  EXPECT_EQ(type, "Sequence Block");
  EXPECT_EQ(thru, "0003");  // the end, measure 3
  POSITION piano = TrackPositions(song).at(1);
  BlockData bd;
  ASSERT_TRUE(song->GetBlockData(piano, song->GetFirstBlockPosition(piano), &bd));
  EXPECT_EQ(bd.name, "Intro");
  EXPECT_EQ(bd.end, 11520);
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Resize Block");
}

struct TrackKinds {
  static std::string Of(CBrevanoDoc* song) {
    std::ostringstream out;
    for (POSITION t : TrackPositions(song)) {
      TrackData td;
      song->GetTrackData(t, &td);
      out << td.type << ":" << song->GetBlockCount(t) << " ";
    }
    return out.str();
  }
};

// Two seconds of stereo at 44.1 kHz made by sox: at 120 bpm four quarters, 3840 ticks. Empty
// when sox fails (the caller requires sox).
std::string SoxWave(const std::string& path) {
  if (std::system(("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 2 sine 440 2>/dev/null").c_str()) != 0) return {};
  return path;
}

TEST_F(EditingDialogsTest, ImportAudioPlacesAWaveAtTheSongPosition) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("sox"), "sox");
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  const std::string wave = SoxWave(Path("tone.wav"));
  ASSERT_FALSE(wave.empty());
  song->Locate(3840);
  const int steps = song->GetUndoStepCount();
  CFileDialog::SetAutoAnswer(wave.c_str());
  m_frame->SendMessage(WM_COMMAND, 32773, 0);
  EXPECT_EQ(song->GetUndoStepCount(), steps + 1);
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Import Audio");
  // No empty track after the current one (the piano's): a new audio track right after it.
  EXPECT_EQ(TrackKinds::Of(song), "2:1 2:1 4:1 2:1 ");
  EXPECT_EQ(Blocks(song, 2), "3840-7680 ");
}

// The pen on an audio track's empty space asks the frame's own import dialog for a wave and
// places it at the snapped press on that track; a cancelled dialog changes nothing.
TEST_F(EditingDialogsTest, ThePenOnAnAudioTrackImportsThroughTheImportDialog) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("sox"), "sox");
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  const std::string wave = SoxWave(Path("take.wav"));
  ASSERT_FALSE(wave.empty());
  // An audio track to press on: the menu's import makes one after the piano's.
  song->Locate(0);
  CFileDialog::SetAutoAnswer(wave.c_str());
  m_frame->SendMessage(WM_COMMAND, 32773, 0);
  AfxPumpPending();
  ASSERT_EQ(TrackKinds::Of(song), "2:1 2:1 4:1 2:1 ");
  auto* blocks = dynamic_cast<CTrkBlkView*>(m_frame->Splitter().GetPane(0, 1));
  ASSERT_NE(blocks, nullptr);
  CTrkBlkRoll* roll = blocks->GetRoll();
  ASSERT_TRUE(roll && blocks->GetParamView());
  const CPoint origin = roll->GetScrollOrigin();
  const int x = roll->ContentXOfTick(11000) - origin.x;
  const int y = blocks->GetParamView()->Tree().TrackRowSpan(TrackPositions(song).at(2)).top - origin.y + 5;
  const int tick = roll->Snap(roll->TickAtClientX(x));
  struct Case {
    const char* what;
    std::string answer;
    std::string blocks;
    int steps;
  } cases[] = {
      {"cancelled", "", "0-3840 ", 0},
      {"a wave chosen", wave, "0-3840 " + std::to_string(tick) + "-" + std::to_string(tick + 3840) + " ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int steps = song->GetUndoStepCount();
    // The pen goes back to the arrow after each use.
    m_frame->SendMessage(WM_COMMAND, 32809 + kToolPen, 0);
    ASSERT_EQ(roll->GetTool(), kToolPen);
    CFileDialog::SetAutoAnswer(c.answer.c_str());
    roll->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    roll->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    AfxPumpPending();
    EXPECT_EQ(Blocks(song, 2), c.blocks);
    EXPECT_EQ(song->GetUndoStepCount(), steps + c.steps);
  }
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Import Audio");
  EXPECT_EQ(TrackKinds::Of(song), "2:1 2:1 4:2 2:1 ");
}

TEST_F(EditingDialogsTest, ADamagedWaveOrAnMp3WithoutDecoderLeavesTheSongAsItWas) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  const std::string damaged = Path("damaged.wav");
  std::ofstream(damaged) << "RIFF\x10\0\0\0WAVEfmt garbage";
  const std::string before = TrackKinds::Of(song);
  const int steps = song->GetUndoStepCount();
  MessageBoxes::Shown().clear();
  CFileDialog::SetAutoAnswer(damaged.c_str());
  m_frame->SendMessage(WM_COMMAND, 32773, 0);
  ASSERT_EQ(MessageBoxes::Shown().size(), 1u);
  EXPECT_EQ(MessageBoxes::Shown()[0], "Unexpected file format: " + damaged);
  EXPECT_EQ(TrackKinds::Of(song), before);
  EXPECT_EQ(song->GetUndoStepCount(), steps);
  // Without a decoder an MP3 name is refused and the dialog comes back (here: cancelled).
  static int refusals = 0;
  refusals = 0;
  AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR caption, UINT type) {
    if (std::string(text ? text : "") == "Command failed.") {
      ++refusals;
      CFileDialog::SetAutoAnswer("");
    }
    return MessageBoxes::Hook(text, caption, type);
  });
  CFileDialog::SetAutoAnswer(Path("song.mp3").c_str());
  m_frame->SendMessage(WM_COMMAND, 32773, 0);
  AfxSetMessageBoxHook(&MessageBoxes::Hook);
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(TrackKinds::Of(song), before);
  EXPECT_EQ(song->GetUndoStepCount(), steps);
}

// With the MP3 module registered an MP3 file is decoded into the audio record folder and that
// wave is imported; a second import of it gets a numbered name. The panel tells the selected
// file's format; a damaged MP3 is refused and leaves neither a file nor a change.
TEST_F(EditingDialogsTest, ImportAudioDecodesAnMp3IntoTheRecordFolder) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("sox") && zep::testing::HaveCommand("lame"), "sox, lame");
  ASSERT_EQ(engine::test::RegisterModule("Mp3Codec.so"), S_OK);
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  const std::string folder = Path("records");
  std::filesystem::create_directories(folder);
  App().Profile().recordFolder = folder;
  const std::string wave = SoxWave(Path("tone.wav")), mp3 = Path("tone.mp3"), damaged = Path("damaged.mp3");
  ASSERT_EQ(std::system(("lame --quiet -b 128 '" + wave + "' '" + mp3 + "'").c_str()), 0);
  std::ofstream(damaged) << std::string(4000, 'x');
  struct Case {
    std::string chosen;
    std::string info;
    std::string imported;  // "" when refused
  } cases[] = {
      {wave, "44.100kHz\n16bit\nStereo", wave},
      {mp3, "128 kbps\n44.100 kHz\nStereo", folder + "/tone.wav"},
      {mp3, "128 kbps\n44.100 kHz\nStereo", folder + "/tone_0.wav"},
      {damaged, "The file format is not supported", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    MessageBoxes::Shown().clear();
    const int steps = song->GetUndoStepCount();
    std::string info;
    CFileDialog::SetAutoAnswer(c.chosen.c_str());
    EXPECT_EQ(Run<CImportWaveDlg>(32773, [&](CImportWaveDlg& d) {
                CString text;
                d.GetDlgItemText(CImportWaveDlg::kInfo, text);
                info = static_cast<LPCTSTR>(text);
              }),
              1);
    EXPECT_EQ(info, c.info);
    if (c.imported.empty()) {
      EXPECT_EQ(MessageBoxes::Shown(), std::vector<std::string>{"Command failed."});
      EXPECT_EQ(song->GetUndoStepCount(), steps);
      continue;
    }
    EXPECT_EQ(song->GetUndoStepCount(), steps + 1);
    EXPECT_TRUE(std::filesystem::exists(c.imported));
    std::set<std::string> used;
    song->CollectWaveFiles(&used);
    EXPECT_EQ(used.count(c.imported), 1u);
    DWORD value = 0;
    EXPECT_EQ(App().GetWaveFileMap().Lookup(c.imported.c_str(), &value) != FALSE, c.imported != wave);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
  engine::test::RegisterModule("Mp3Codec.so", true);
}

}  // namespace
