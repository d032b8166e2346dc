// The track page from Block > Properties > Track on a song read from a MIDI file: what OK writes
// back into the current track, the play offset's limits, the transpose arrows' "Off" end.
#include <gtest/gtest.h>

#include <string>

#include "framework/ui/VoiceListDlg.h"
#include "main/appstate/SongEdit.h"
#include "main/shell/TrackPropertyPage.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/shell/MainFrame.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/PortMap.h"
#include "main/trackwin/TrkColumns.h"
#include "main/trackwin/TrkParamView.h"
#include "main/trackwin/tests/FakeDatabase.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Messages.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ClickButton;
using zep::shell::test::DialogScript;
using zep::shell::test::UpdateProbe;

// The tests share one path: OpenSong loads the song and makes the piano's track current, a script
// works the property sheet that command 34158 opens on m_frame, and the song's track data is read
// back once the sheet has gone.
class TrackPageTest : public zep::shell::test::ShellTest {
 protected:
  // Sets m_frame and m_piano, which the other helpers and the tests use without checking, so a
  // test must call this first and stop when it returns null.
  CBrevanoDoc* OpenSong() {
    const std::string mid = MakeMidi("song.mid");
    if (mid.empty()) {
      ADD_FAILURE() << "csvmidi is missing";
      return nullptr;
    }
    CSongDocument* doc = nullptr;
    EXPECT_EQ(App().OpenSong(mid.c_str(), &doc), 0);
    m_frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
    CBrevanoDoc* song = m_frame ? m_frame->GetSong() : nullptr;
    if (!song) return nullptr;
    // The piano's track, the first after the conductor.
    POSITION p = song->GetConductorTrack();
    // Receives the conductor's data, which is not used. The call matters for its step: it moves p
    // on from the conductor, so that p then stands at the piano's track.
    TrackData td;
    song->GetNextTrackData(&p, &td);
    m_piano = p;
    song->SetCurrentTrack(m_piano);
    return song;
  }
  // Asks the frame the way a menu does before it is drawn: the update handler for the command sets
  // the state on the probe, and nothing is executed.
  int Enabled() {
    UpdateProbe probe;
    probe.m_nID = 34158;
    m_frame->OnCmdMsg(34158, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return probe.enabled;
  }
  static std::string Text(CWnd& w, UINT id) {
    CString text;
    w.GetDlgItemText(id, text);
    return static_cast<LPCTSTR>(text);
  }
  CMainFrame* m_frame = nullptr;
  POSITION m_piano = nullptr;
};

// "Off" is accepted in either case and only clears transposeOn. A number is held to 36 either way
// (40 is stored as 36, -40 as -36), an empty field counts as 0, and "12abc" is read as far as its
// digits go. Each unit of offset is stored as 10,000, so -3 becomes -30,000.
TEST_F(TrackPageTest, OkWritesTheFieldsBackAsOneUndoStep) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  EXPECT_EQ(Enabled(), 1);
  struct Case {
    const char *transpose, *offset;
    DWORD transposeOn;
    int stored, playOffset;
  } cases[] = {
      {"oFF", "1000", 0, 5, 10'000'000},  // the value typed before stays
      {"OFF", "-1000", 0, 5, -10'000'000},
      {"40", "40", 1, 36, 400'000},
      {"-40", "-3", 1, -36, -30'000},
      {"", "0", 1, 0, 0},
      {"12abc", "7", 1, 12, 70'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.transpose) + " / " + c.offset);
    TrackData before;
    ASSERT_TRUE(song->GetTrackData(m_piano, &before));
    // Every row starts from a transpose of 5 that is on. This is why the page must show "5" each
    // time, and why the "Off" rows, which leave the number alone, expect 5 to be stored.
    before.transpose = 5;
    before.transposeOn = 1;
    // SetTrackData hands back the track's position, and the old one is not used after it.
    m_piano = song->SetTrackData(m_piano, &before, TRUE);
    std::string caption, name, shown;
    DialogScript<CPropertySheet> s;
    s.script = [&](CPropertySheet& sheet) {
      CString text;
      sheet.GetWindowText(text);
      caption = static_cast<LPCTSTR>(text);
      CPropertyPage* page = sheet.GetActivePage();
      // A failed ASSERT in here leaves only the script; the checks after Run still go ahead.
      ASSERT_TRUE(page);
      name = Text(*page, CTrkPropPage::kName);
      shown = Text(*page, CTrkPropPage::kTranspose);
      page->SetDlgItemText(CTrkPropPage::kName, "Keys");
      page->CheckDlgButton(CTrkPropPage::kMute, 1);
      page->SetDlgItemText(CTrkPropPage::kTranspose, c.transpose);
      page->SetDlgItemText(CTrkPropPage::kOffset, c.offset);
      sheet.PressButton(IDOK);
    };
    EXPECT_EQ(s.Run(m_frame, 34158), 1);
    EXPECT_EQ(caption, "Track Property");
    EXPECT_EQ(shown, "5");
    TrackData after;
    // Read through the current track and not m_piano, since OK has written the track in the
    // meantime; m_piano is taken afresh below for the next row.
    ASSERT_TRUE(song->GetTrackData(song->GetCurrentTrack(), &after));
    EXPECT_EQ(after.name, "Keys");
    EXPECT_EQ(after.mute, 1u);
    EXPECT_EQ(after.transposeOn, c.transposeOn);
    EXPECT_EQ(after.transpose, c.stored);
    EXPECT_EQ(after.playOffset, c.playOffset);
    std::string undo;
    ASSERT_TRUE(song->GetUndoName(&undo));
    EXPECT_EQ(undo, "Change Track Parameter");
    m_piano = song->GetCurrentTrack();
  }
}

// 1000 and -1000 are accepted in the test above, so these two values are the first ones past the
// limits.
TEST_F(TrackPageTest, AnOffsetBeyondASecondKeepsThePageOpenAndTheTrackAsItWas) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  TrackData before;
  ASSERT_TRUE(song->GetTrackData(m_piano, &before));
  for (const char* offset : {"1001", "-1001"}) {
    SCOPED_TRACE(offset);
    bool open = false;
    DialogScript<CPropertySheet> s;
    s.script = [&](CPropertySheet& sheet) {
      CPropertyPage* page = sheet.GetActivePage();
      ASSERT_TRUE(page);
      // A valid change typed beside the bad offset: if OK wrote the fields one by one before
      // checking them all, this name would reach the track.
      page->SetDlgItemText(CTrkPropPage::kName, "Lost");
      page->SetDlgItemText(CTrkPropPage::kOffset, offset);
      sheet.PressButton(IDOK);
      // Has to be read inside the script, while the refused OK should have left the sheet
      // standing. The handle is tested first because a closed sheet has no window to ask.
      open = sheet.m_hWnd && sheet.IsWindowVisible();
    };
    // Run gives 1 here too, although OK was refused, so the value says nothing about how the sheet
    // was closed.
    EXPECT_EQ(s.Run(m_frame, 34158), 1);
    EXPECT_TRUE(open);
    TrackData after;
    ASSERT_TRUE(song->GetTrackData(m_piano, &after));
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.playOffset, before.playOffset);
  }
}

// "Off" lies one step below the lowest number: -36 - 1 = -37 shows "Off", and -37 + 1 = -36 leads
// back to the numbers. The upper end has no such step, so 36 + 1 stays at "36".
TEST_F(TrackPageTest, TheTransposeArrowsEndInOff) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  struct Case {
    int pos, delta;
    const char* shown;
  } cases[] = {{-36, -1, "Off"}, {-37, 1, "-36"}, {36, 1, "36"}, {0, 3, "3"}};
  std::string shown[std::size(cases)];
  DialogScript<CPropertySheet> s;
  s.script = [&](CPropertySheet& sheet) {
    CPropertyPage* page = sheet.GetActivePage();
    ASSERT_TRUE(page);
    for (size_t i = 0; i < std::size(cases); ++i) {
      NMUPDOWN nm{};
      nm.hdr.idFrom = CTrkPropPage::kTransposeSpin;
      nm.hdr.code = UDN_DELTAPOS;
      // iPos is the position before the step and iDelta the step proposed; the page works out the
      // text from both.
      nm.iPos = cases[i].pos;
      nm.iDelta = cases[i].delta;
      // SendMessage returns only after the page has handled the notification, so nm may live on
      // the stack and the text can be read straight away.
      page->SendMessage(WM_NOTIFY, CTrkPropPage::kTransposeSpin, reinterpret_cast<LPARAM>(&nm));
      shown[i] = Text(*page, CTrkPropPage::kTranspose);
    }
  };
  EXPECT_EQ(s.Run(m_frame, 34158), 1);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(shown[i], cases[i].shown) << cases[i].pos << cases[i].delta;
}

// The type reaches the song while the page is still open, and the page turns to the audio layout;
// closing the page without OK keeps it.
TEST_F(TrackPageTest, TheTypeButtonAppliesAtOnce) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  DWORD typeWhileOpen = 0;
  // Starts as true so that the check below fails if the script never gets as far as setting it.
  bool effectsShown = true;
  std::string undo, sourceLabel;
  DialogScript<CPropertySheet> s;
  s.script = [&](CPropertySheet& sheet) {
    CPropertyPage* page = sheet.GetActivePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(Text(*page, CTrkPropPage::kSourceLabel), "Generator:");
    // Answers the type button's menu in place of a user. The choice is static and would outlast
    // this test, so it is set back to 0 right after the click.
    CMenu::SetAutoChoice(TRACK_AUDIO);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(CTrkPropPage::kType, BN_CLICKED), 0);
    CMenu::SetAutoChoice(0);
    TrackData td;
    if (song->GetTrackData(song->GetCurrentTrack(), &td)) typeWhileOpen = td.type;
    song->GetUndoName(&undo);
    effectsShown = page->GetDlgItem(CTrkPropPage::kEffect1)->IsWindowVisible();
    sourceLabel = Text(*page, CTrkPropPage::kSourceLabel);
  };
  EXPECT_EQ(s.Run(m_frame, 34158), 1);
  EXPECT_EQ(typeWhileOpen, DWORD(TRACK_AUDIO));
  EXPECT_EQ(undo, "Change Track Parameter");
  EXPECT_FALSE(effectsShown);
  EXPECT_EQ(sourceLabel, "Source:");
  // The script never pressed OK, so a type still found here was written by the button alone.
  TrackData after;
  ASSERT_TRUE(song->GetTrackData(song->GetCurrentTrack(), &after));
  EXPECT_EQ(after.type, DWORD(TRACK_AUDIO));
}

// The page names the voice from the track information pane's remembered names, and a voice
// chosen on the page is remembered there: the pane shows it too.
TEST_F(TrackPageTest, TheVoiceIsTheInformationPanes) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  auto* params = dynamic_cast<CTrkParamView*>(m_frame->Splitter().GetPane(0, 0));
  ASSERT_TRUE(params && params->InfoPane());
  CTrkVoiceColumn& voice = params->InfoPane()->GetVoiceItem();
  voice.m_song = song;
  zep::trackwin::test::FakeDatabase database;  // names shown only with a database
  voice.m_database = &database;
  std::string name = "Strings";
  // Stands in for the voice dialog. It holds name by reference, so giving name a new value further
  // down changes what the next run answers.
  voice.m_runDialog = [&name](CVoiceListDlg& dlg) {
    dlg.m_voice.bytes[2] = 48;
    dlg.m_voiceName = name.c_str();
    return static_cast<INT_PTR>(IDOK);
  };
  // A port whose channels all play one tone generator, for the piano.
  MidiPortData port;
  port.name = "Voices";
  port.present = port.open = 1;
  for (int c = 0; c < 16; ++c) port.channels[c][0] = 7;
  TrackData piano;
  ASSERT_TRUE(song->GetTrackData(m_piano, &piano));
  piano.port = song->GetOutputPortMap()->AddPort(new CMidiPort(port));
  ASSERT_NE(piano.port, 0u);
  {
    // The braces end this edit before the pane or the page looks at the track.
    CSongEdit edit(song, 1, "fixture");
    m_piano = song->SetTrackData(m_piano, &piano, FALSE);
  }
  // Choosing a voice in the pane first gives it a name to remember, which the page must then show
  // when it opens.
  voice.OnClick(params->InfoPane(), 0, 0, &piano);
  ASSERT_EQ(voice.GetText(piano), "Strings");
  name = "Brass";
  std::string before, after;
  DialogScript<CPropertySheet> s;
  s.script = [&](CPropertySheet& sheet) {
    CPropertyPage* page = sheet.GetActivePage();
    ASSERT_TRUE(page);
    before = Text(*page, CTrkPropPage::kAudioType);
    ASSERT_EQ(before, "Strings");  // else the page would run a voice dialog of its own
    ClickButton(*page, CTrkPropPage::kAudioType);
    after = Text(*page, CTrkPropPage::kAudioType);
  };
  EXPECT_EQ(s.Run(m_frame, 34158), 1);
  EXPECT_EQ(after, "Brass");
  // The same local piano data as before is asked again, so the new name can only come from what
  // the pane remembers.
  EXPECT_EQ(voice.GetText(piano), "Brass");
  voice.m_runDialog = nullptr;  // it holds this test's name
  // The database is a local of this test, while the pane belongs to the frame and would be left
  // with a dangling pointer.
  voice.m_database = nullptr;
}

// OpenSong makes the piano's track current, which is the state where the first test finds the
// command on; taking that track away is the only difference here.
TEST_F(TrackPageTest, WithoutACurrentTrackTheCommandIsOff) {
  CBrevanoDoc* song = OpenSong();
  ASSERT_TRUE(song);
  song->SetCurrentTrack(nullptr);
  EXPECT_EQ(Enabled(), 0);
}

}  // namespace
