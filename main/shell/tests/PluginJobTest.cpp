// Edit > MIDI Plug-in Job and Audio Plug-in Job in the program: the registered job plug-ins
// listed by kind, a MIDI job run through its pages on the selected blocks of a csvmidi song as
// one undoable step named after the plug-in, the song's selected events taken with them when the
// track window embeds the conductor section, and an audio job refused over a link block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/tests/modules/FwTestPlugins.h"
#include "framework/view/CondTrackPane.h"
#include "main/host/PluginEnumrater.h"
#include "main/shell/PluginJobRun.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongEvent.h"
#include "main/song/Track.h"
#include "main/trackwin/TrkBlkView.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"

namespace {
using zep::fwtest::ClsidOf;
using zep::fwtest::PluginKind;
using zep::shell::test::App;
using zep::shell::test::DialogScript;
using zep::shell::test::MessageBoxes;

constexpr UINT kAllBlocks = 57642, kCreateLink = 32786, kUndo = 57643;

// Every note's velocity, track by track.
std::vector<int> Velocities(CBrevanoDoc* song) {
  std::vector<int> out;
  for (POSITION t = song->Tracks().GetHeadPosition(); t;) {
    POSITION track = t;
    SongList<CTrack>::GetNext(t);
    for (const SongEventData& d : zep::shell::test::TrackNotes(song, track)) out.push_back(d.bytes[1]);
  }
  return out;
}

// The items of a popup of the Edit menu, "-" for none.
std::vector<std::string> EditPopupItems(CMainFrame* f, const char* popupText) {
  CMenu* edit = f->GetMenu()->GetSubMenu(1);
  for (int i = 0; i < edit->GetMenuItemCount(); ++i) {
    CString text;
    edit->GetMenuString(i, text, MF_BYPOSITION);
    if (text != popupText) continue;
    CMenu* sub = edit->GetSubMenu(i);
    std::vector<std::string> items;
    for (int j = 0; sub && j < sub->GetMenuItemCount(); ++j) {
      sub->GetMenuString(j, text, MF_BYPOSITION);
      items.push_back(std::to_string(sub->GetMenuItemID(j)) + " " + static_cast<LPCTSTR>(text));
    }
    return items;
  }
  return {"-"};
}

class PluginJobTest : public zep::shell::test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string module = std::string(bin) + "/testmodules/fwtestplugins.so";
    ASSERT_EQ(zep::com::RegisterServer(ClsidOf(PluginKind::Velocity), "Velocity", "Both", module.c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterDiscovery(zep::com::kMidiPluginsKey, ClsidOf(PluginKind::Velocity), nullptr, {{"Type", 0x441}}),
              S_OK);
    ASSERT_EQ(zep::com::RegisterServer(zep::fwtest::PageClsidOf(zep::fwtest::PageKind::Small), "page", "Both", module.c_str()),
              S_OK);
    // The application's list was read at start: the job plug-ins join it as if registered then.
    m_list = App().GetPluginList();
    ASSERT_NE(m_list, nullptr);
    m_had = m_list->GetCount();
    for (const auto& [name, type] : {std::pair<const char*, DWORD>{"Velocity", 0x441}, {"Audio Tool", 0x421}}) {
      auto* entry = new CPluginTable;
      entry->m_info.clsid = zep::GuidToString(ClsidOf(PluginKind::Velocity)).c_str();
      entry->m_info.name = name;
      entry->m_info.type = type;
      entry->m_info.listIndex = static_cast<DWORD>(m_list->GetCount());
      m_list->AddTail(entry);
    }
  }
  void TearDown() override {
    ShellTest::TearDown();
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE,
                            (std::string(zep::com::kMidiPluginsKey) + "\\" + zep::GuidToString(ClsidOf(PluginKind::Velocity))).c_str());
    if (m_list)
      while (m_list->GetCount() > m_had) m_list->RemoveAt(m_list->GetTailPosition());
  }
  CMainFrame* OpenSong() {
    const std::string mid = MakeMidi("song.mid");
    EXPECT_FALSE(mid.empty()) << "csvmidi is missing";
    CSongDocument* doc = nullptr;
    EXPECT_EQ(App().OpenSong(mid.c_str(), &doc), 0);
    return dynamic_cast<CMainFrame*>(App().m_pMainWnd);
  }
  UINT MidiJob() const { return ID_MIDI_JOB_FIRST + static_cast<UINT>(m_had); }
  UINT AudioJob() const { return ID_AUDIO_JOB_FIRST + static_cast<UINT>(m_had) + 1; }
  CPluginEnumrater* m_list = nullptr;
  INT_PTR m_had = 0;
};

// Each job plug-in is listed under its kind; the MIDI job shows its page, and OK doubles every
// selected note's velocity as one step named after the plug-in, which Undo takes back whole.
TEST_F(PluginJobTest, AMidiJobRunsOnTheSelectedBlocksAsOneStep) {
  CMainFrame* f = OpenSong();
  ASSERT_NE(f, nullptr);
  CBrevanoDoc* song = f->GetSong();
  ASSERT_NE(song, nullptr);
  // Entries of the start-up list come first (a registry left by an earlier run may list some).
  const std::vector<std::string> midi = EditPopupItems(f, "&MIDI Plug-in Job"), audio = EditPopupItems(f, "&Audio Plug-in Job");
  ASSERT_FALSE(midi.empty());
  EXPECT_EQ(midi.back(), std::to_string(MidiJob()) + " Velocity");
  ASSERT_FALSE(audio.empty());
  EXPECT_EQ(audio.back(), std::to_string(AudioJob()) + " Audio Tool");
  for (const std::string& item : audio) EXPECT_EQ(item.find("Velocity"), std::string::npos) << "a MIDI job among the audio ones";
  EXPECT_EQ(zep::shell::test::CommandEnabled(f, MidiJob()), 0) << "no selected block";
  const std::vector<int> before = Velocities(song);
  ASSERT_EQ(before, (std::vector<int>{90, 90, 100}));
  f->SendMessage(WM_COMMAND, kAllBlocks, 0);
  EXPECT_EQ(zep::shell::test::CommandEnabled(f, MidiJob()), 1);
  int tabs = -1;
  ASSERT_EQ(DialogScript<CPluginJobRunDlg>::Run(f, MidiJob(),
                                               [&](CPluginJobRunDlg& d) {
                                                 tabs = static_cast<int>(d.m_pages.size());
                                                 EXPECT_FALSE(d.GetDlgItem(IDC_JOB_AUDITION)->IsWindowVisible());
                                                 zep::shell::test::ClickButton(d, IDOK);
                                               }),
            1);
  EXPECT_EQ(tabs, 1);
  EXPECT_EQ(Velocities(song), (std::vector<int>{127, 127, 127}));
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Velocity");
  f->SendMessage(WM_COMMAND, kUndo, 0);
  EXPECT_EQ(Velocities(song), before);
  // Cancel in the pages changes nothing.
  DialogScript<CPluginJobRunDlg>::Run(f, MidiJob(), [](CPluginJobRunDlg& d) { zep::shell::test::ClickButton(d, IDCANCEL); });
  EXPECT_EQ(Velocities(song), before);
}

// With the conductor section in the track window, the job also takes the song's selected
// events: the drum note selected outside the selected piano block changes with it, in the same
// step, and the bass block, neither selected nor holding a selected event, stays.
TEST_F(PluginJobTest, AMidiJobTakesTheSelectedEventsWithTheConductorSection) {
  ASSERT_EQ(engine::test::RegisterModule("CondTrack.so"), S_OK);
  struct Unregister {
    ~Unregister() { engine::test::RegisterModule("CondTrack.so", true); }
  } unregister;
  CMainFrame* f = OpenSong();
  ASSERT_NE(f, nullptr);
  auto* view = dynamic_cast<CTrkBlkView*>(f->Splitter().GetPane(0, 1));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetConductorPane()->GetSectionObject(), nullptr) << "the section is not embedded";
  CBrevanoDoc* song = f->GetSong();
  std::vector<POSITION> tracks;
  for (POSITION t = song->Tracks().GetHeadPosition(); t;) {
    tracks.push_back(t);
    SongList<CTrack>::GetNext(t);
  }
  ASSERT_EQ(tracks.size(), 4u);
  POSITION piano = song->GetFirstBlockPosition(tracks[1]), drums = song->GetFirstBlockPosition(tracks[3]);
  ASSERT_TRUE(piano && drums);
  POSITION note = nullptr;
  for (POSITION p = song->GetFirstEventPosition(tracks[3], drums); p && !note;) {
    const POSITION at = p;
    SongEventData d;
    if (song->GetNextEvent(tracks[3], drums, &p, &d, TRUE) && d.kind == EVK_NOTE) note = at;
  }
  ASSERT_NE(note, nullptr);
  song->SelectBlock(tracks[1], piano);
  song->SelectEvent(tracks[3], drums, note);
  const std::vector<int> before = Velocities(song);
  ASSERT_EQ(before, (std::vector<int>{90, 90, 100}));
  ASSERT_EQ(DialogScript<CPluginJobRunDlg>::Run(f, MidiJob(), [](CPluginJobRunDlg& d) { zep::shell::test::ClickButton(d, IDOK); }),
            1);
  EXPECT_EQ(Velocities(song), (std::vector<int>{127, 90, 127}));
  f->SendMessage(WM_COMMAND, kUndo, 0);
  EXPECT_EQ(Velocities(song), before) << "not one step";
}

// An audio job over a selection holding a link block says so and opens no pages.
TEST_F(PluginJobTest, AnAudioJobIsRefusedOverALinkBlock) {
  CMainFrame* f = OpenSong();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(zep::shell::test::CommandEnabled(f, AudioJob()), 1) << "enabled with no selection";
  f->SendMessage(WM_COMMAND, kAllBlocks, 0);
  f->SendMessage(WM_COMMAND, kCreateLink, 0);
  f->SendMessage(WM_COMMAND, kAllBlocks, 0);
  const int shown = DialogScript<CPluginJobRunDlg>::Run(f, AudioJob(), [](CPluginJobRunDlg&) {});
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(MessageBoxes::Shown().size(), 1u);
  EXPECT_EQ(MessageBoxes::Shown()[0], "Unable to edit Link Block");
}

}  // namespace
