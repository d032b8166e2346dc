// The Voice column's names: asked of the data-entry database once per track and tone generator,
// kept when the track moves, and chosen in the voice-list dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ui/VoiceListDlg.h"
#include "interfaces/Database.h"
#include "main/song/PortMap.h"
#include "main/trackwin/TrkColumns.h"
#include "main/trackwin/tests/FakeDatabase.h"
#include "main/trackwin/tests/TrackWindowFixture.h"
#include "platform/com/Com.h"

using namespace zep::trackwin::test;
using zep::shell::test::MessageBoxes;

namespace {

class VoiceCacheTest : public TrackWindowTest {
 protected:
  void SetUp() override {
    TrackWindowTest::SetUp();
    MidiPortData port;
    port.name = "Voices";
    port.present = port.open = 1;
    for (int c = 0; c < 16; ++c) port.channels[c][0] = 7;  // one tone generator on every channel
    portKey = song->GetOutputPortMap()->AddPort(new CMidiPort(port));
    ASSERT_NE(portKey, 0u);
    column.m_song = song;
    column.m_database = &db;
    db.song = song;
    // The bass track starts with bank 1/2 and program 5.
    SetVoice(2, {Control(0, 1, 0, 1), Control(0, 1, 32, 2), songtest::Plain(0, EVK_PROGRAM, 1, 5)}, 1);
  }
  void SetVoice(int track, const std::vector<songtest::Ev>& events, DWORD channel) {
    CSongEdit edit(song, 1, "fixture");
    POSITION t = TrackAt(track), b = song->GetFirstBlockPosition(t);
    for (const auto& e : events) {
      SongEventData d = e.rec;
      ASSERT_NE(song->InsertEvent(t, b, &d, FALSE, 0), nullptr);
    }
    TrackData d;
    ASSERT_TRUE(song->GetTrackData(t, &d));
    d.port = portKey;
    d.channel = channel;
    ASSERT_NE(song->SetTrackData(t, &d, FALSE), nullptr);
  }
  TrackData Data(int track) const {
    TrackData d;
    EXPECT_TRUE(song->GetTrackData(TrackAt(track), &d));
    return d;
  }
  void SetToneGenerator(int channel, DWORD id) {
    song->GetOutputPortMap()->Lookup(static_cast<WORD>(portKey))->m_data.channels[channel][0] = id;
  }
  DWORD portKey = 0;
  FakeDatabase db;
  CTrkVoiceColumn column{60};
};

TEST_F(VoiceCacheTest, ANameIsAskedOnceForItsToneGeneratorAndAgainWhenThatChanges) {
  const struct {
    const char* what;
    std::function<void()> before;
    const char* text;
    int lookUps;  // in all, after the step
  } steps[] = {
      {"first look-up", [] {}, "7/1/2/5", 1},
      {"from the cache", [] {}, "7/1/2/5", 1},
      {"the channel's tone generator changed", [&] { SetToneGenerator(1, 9); }, "9/1/2/5", 2},
      {"cached again", [] {}, "9/1/2/5", 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.before();
    EXPECT_EQ(column.GetText(Data(2)), s.text);
    EXPECT_EQ(db.lookUps, s.lookUps);
  }
  // A refused look-up shows the program counted from 1 and is not remembered.
  SetVoice(3, {songtest::Plain(0, EVK_PROGRAM, 2, 99)}, 2);
  EXPECT_EQ(column.GetText(Data(3)), "PC:100");
  EXPECT_EQ(column.GetText(Data(3)), "PC:100");
  EXPECT_EQ(db.lookUps, 4);
  EXPECT_EQ(column.Cached(TrackAt(3)), nullptr);
}

// The cell names a voice only for a port of the song and with a database: otherwise it stays
// empty; a port that is not there has no tone generator to ask for. The song is free again
// when the database is asked. Every voice a track can start with shows as "PC:n" of its
// program, n counted from 1, when the database cannot name it.
TEST_F(VoiceCacheTest, TheCellIsEmptyWithoutAPortOfTheSongOrADatabase) {
  const WORD absentKey = [&] {
    MidiPortData gone;
    gone.name = "Unplugged";
    for (int c = 0; c < 16; ++c) gone.channels[c][0] = 7;
    return song->GetOutputPortMap()->AddPort(new CMidiPort(gone));
  }();
  ASSERT_NE(absentKey, 0);
  struct Row {
    const char* what;
    DWORD port;
    bool database;
    const char* text;
  } rows[] = {
      {"a port of the song", portKey, true, "7/1/2/5"},
      {"a port the song does not have", 0x777, true, ""},
      {"no database", portKey, false, ""},
      {"a port that is not there", absentKey, true, "0/1/2/5"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CTrkVoiceColumn fresh(60);
    fresh.m_song = song;
    fresh.m_database = r.database ? &db : nullptr;
    TrackData d = Data(2);
    d.port = r.port;
    EXPECT_EQ(fresh.GetText(d), r.text);
  }
  ASSERT_EQ(song->GetDatabaseManager(), nullptr);
  EXPECT_EQ(db.lookUps, 2);
  EXPECT_FALSE(db.askedInBracket);
  // The database cannot name program 99: "PC:" and the program counted from 1, whatever set it.
  const struct {
    const char* what;
    int track;
    std::vector<songtest::Ev> events;
  } voices[] = {
      {"a program change", 3, {songtest::Plain(0, EVK_PROGRAM, 2, 99)}},
      {"a voice event", 4, {songtest::Plain(0, EVK_VOICE, 2, 3, 4, 99)}},
  };
  for (const auto& v : voices) {
    SCOPED_TRACE(v.what);
    SetVoice(v.track, v.events, 2);
    CTrkVoiceColumn fresh(60);
    fresh.m_song = song;
    fresh.m_database = &db;
    EXPECT_EQ(fresh.GetText(Data(v.track)), "PC:100");
  }
}

TEST_F(VoiceCacheTest, ARememberedNameFollowsItsTrackAndGoesWithIt) {
  POSITION bass = TrackAt(2);
  ASSERT_EQ(column.GetText(Data(2)), "7/1/2/5");
  ASSERT_NE(column.Cached(bass), nullptr);
  POSITION elsewhere = TrackAt(4);
  column.MoveCachedVoice(bass, elsewhere);
  EXPECT_EQ(column.Cached(bass), nullptr);
  ASSERT_NE(column.Cached(elsewhere), nullptr);
  EXPECT_EQ(column.Cached(elsewhere)->name, "7/1/2/5");
  column.MoveCachedVoice(elsewhere, nullptr);
  EXPECT_EQ(column.Cached(elsewhere), nullptr);
  // The track window keeps the columns' names in step with the song.
  params->ForEachVoiceColumn([&](CTrkVoiceColumn& v) {
    v.m_database = &db;
    EXPECT_EQ(v.GetText(Data(2)), "7/1/2/5");
  });
  {
    CSongEdit edit(song, 1, "move");
    ASSERT_NE(song->MoveTrack(bass, TrackAt(4)), nullptr);
  }
  AfxPumpPending();
  params->ForEachVoiceColumn([&](CTrkVoiceColumn& v) { EXPECT_NE(v.Cached(bass), nullptr); });
}

TEST_F(VoiceCacheTest, TheDialogStartsFromTheVoiceAndItsChoiceIsRemembered) {
  struct Run {
    const char* what;
    INT_PTR answer;
    BYTE program;
    const char* name;  // what the dialog chose
    const char* text;  // the cell afterwards
  } runs[] = {
      {"cancelled", IDCANCEL, 40, "Nope", "7/1/2/5"},
      {"a named choice", IDOK, 40, "Strings", "Strings"},
      {"a choice without a name", IDOK, 41, "", "PC:42"},
  };
  column.GetText(Data(2));
  for (const auto& r : runs) {
    SCOPED_TRACE(r.what);
    BYTE startedWith = 0;
    column.m_runDialog = [&](CVoiceListDlg& dlg) {
      startedWith = dlg.m_voice.bytes[2];
      EXPECT_EQ(dlg.m_toneGenerator[0], 7);
      dlg.m_voice.bytes[2] = r.program;
      dlg.m_voiceName = r.name;
      return r.answer;
    };
    TrackData d = Data(2);
    column.OnClick(nullptr, 0, 0, &d);
    EXPECT_EQ(column.GetText(Data(2)), r.text);
    EXPECT_NE(startedWith, 0);
  }
  // An all-channel track whose channels play different tone generators gets no dialog.
  SetVoice(3, {}, 0xFFFFFFFF);
  SetToneGenerator(12, 8);
  bool ran = false;
  column.m_runDialog = [&](CVoiceListDlg&) {
    ran = true;
    return IDOK;
  };
  MessageBoxes::Shown().clear();
  TrackData d = Data(3);
  column.OnClick(nullptr, 0, 0, &d);
  EXPECT_FALSE(ran);
  ASSERT_EQ(MessageBoxes::Shown().size(), 1u);
  EXPECT_EQ(MessageBoxes::Shown()[0], "Tone Generator Settings differ for certain channels");
}

}  // namespace

namespace {

// The information pane has a voice line of its own, last for a MIDI track and once only, with
// the cell's names and the cell's dialog.
// A set-up file chosen for the current track's model names its voices otherwise: the pane asks
// for the track's voice again; a model chosen alone leaves the remembered name.
TEST_F(VoiceCacheTest, ASetupFileChoiceAsksForTheCurrentTracksVoiceAgain) {
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  CTrkVoiceColumn& voice = info->GetVoiceItem();
  voice.m_database = &db;
  song->SetCurrentTrack(TrackAt(2));
  EXPECT_EQ(voice.GetText(Data(2)), "7/1/2/5");
  ASSERT_EQ(db.lookUps, 1);

  struct OneFile : IToneGenSetupFiles {
    std::vector<std::string> List(const std::array<DWORD, 4>&, std::string* current) override {
      *current = "";
      return {"live.tgs"};
    }
    void Choose(const std::array<DWORD, 4>&, const std::string&) override {}
  };
  CMidiPortMap appPorts;
  MidiPortData device;
  device.name = "VOICES";
  device.present = device.open = 1;
  ASSERT_NE(appPorts.AddPort(new CMidiPort(device)), 0);
  CSystemStore store(Path("voices.stg"));
  CTrkToneGenColumn tone(60);
  tone.m_song = song;
  tone.m_appPorts = &appPorts;
  tone.m_store = &store;
  tone.m_models = {{"Seven", "", {7, 0, 0, 0}}};
  tone.m_detailModels = {{7, 0, 0, 0}};
  tone.m_setupFiles = std::make_unique<OneFile>();
  TrackData bass = Data(2);
  ASSERT_FALSE(tone.ClickMenu(bass).empty());
  tone.ApplyChoice(1, &bass);  // the model alone
  EXPECT_EQ(db.lookUps, 1);
  tone.ApplyChoice(2, &bass);  // its file
  EXPECT_EQ(db.lookUps, 2);
}

TEST_F(VoiceCacheTest, TheInformationPaneShowsTheCurrentTracksVoiceLast) {
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  info->GetVoiceItem().m_database = &db;
  song->SetCurrentTrack(TrackAt(2));
  const auto& items = info->MidiLayout().Items();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back().label, "Voice");
  EXPECT_EQ(items.back().column.get(), &info->GetVoiceItem());
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.label == "Voice"; }), 1);
  EXPECT_EQ(items.back().column->GetText(Data(2)), "7/1/2/5");
  const auto& audio = info->AudioLayout().Items();
  EXPECT_TRUE(std::none_of(audio.begin(), audio.end(), [](const auto& i) { return i.label == "Voice"; }));

  info->GetVoiceItem().m_runDialog = [](CVoiceListDlg& dlg) {
    dlg.m_voice.bytes[2] = 48;
    dlg.m_voiceName = "Strings";
    return static_cast<INT_PTR>(IDOK);
  };
  info->ClickAt(items.back().hit.CenterPoint());
  EXPECT_EQ(info->GetVoiceItem().GetText(Data(2)), "Strings");
  // The pane follows the track when it moves, as the cells do.
  POSITION bass = TrackAt(2);
  {
    CSongEdit edit(song, 1, "move");
    ASSERT_NE(song->MoveTrack(bass, TrackAt(4)), nullptr);
  }
  AfxPumpPending();
  EXPECT_NE(info->GetVoiceItem().Cached(bass), nullptr);
}

}  // namespace

namespace {

void Choose(CDialog& dlg, UINT list, int index) {
  auto* box = static_cast<CListBox*>(dlg.GetDlgItem(list));
  ASSERT_NE(box, nullptr);
  box->SetCurSel(index);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
}

// The real engine running (null audio, loopback MIDI), so that the song's MIDI output works.
class VoiceSendTest : public VoiceCacheTest {
 protected:
  void SetUp() override {
    VoiceCacheTest::SetUp();
    zep::shell::test::UseRealEngine();
    if (HasFatalFailure()) return;
    zep::shell::test::App().StartEngine();
    // The song was made before the engine: made active again, it takes the engine.
    zep::shell::test::App().SetActiveSong(nullptr);
    zep::shell::test::App().SetActiveSong(song);
  }
  void TearDown() override {
    zep::shell::test::App().StopEngine();
    VoiceCacheTest::TearDown();
  }
};

// The program's own template: every control in place and shown, and what the dialog sounds
// reaches the song's output on the dialog's port with the dialog's channel.
TEST_F(VoiceSendTest, TheTracksVoiceListSoundsOnItsPortAndChannel) {
  CTrkVoiceSelectDlg dlg(nullptr, song, static_cast<WORD>(portKey), 5);
  dlg.m_clickMonitor = 1;
  dlg.m_voice.bytes[0] = 3;
  dlg.m_voice.bytes[1] = 1;
  ASSERT_TRUE(dlg.Create(IDD_TRK_VOICE_LIST));
  CString caption;
  dlg.GetWindowText(caption);
  EXPECT_EQ(caption.str(), "Voice List");
  struct Control {
    UINT id;
    const char* text;
  } controls[] = {{IDC_TRK_VOICE_MONITOR, "Click Monitor"}, {IDC_TRK_VOICE_MSB_LABEL, "MSB"}, {IDC_VOICE_LSB_LABEL, "LSB"},
                  {IDC_VOICE_PROGRAM_LABEL, "Program Change"}, {IDC_VOICE_MSB, nullptr}, {IDC_VOICE_LSB, nullptr},
                  {IDC_VOICE_PROGRAM, nullptr}};
  for (const auto& c : controls) {
    SCOPED_TRACE(c.id);
    CWnd* w = dlg.GetDlgItem(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->GetStyle() & WS_VISIBLE);
    CString text;
    w->GetWindowText(text);
    if (c.text) {
      EXPECT_EQ(text.str(), c.text);
    } else {
      EXPECT_EQ(static_cast<CListBox*>(w)->GetCount(), 128);
    }
  }
  song->TakeCollectedEvents();
  Choose(dlg, IDC_VOICE_PROGRAM, 9);
  const auto sent = song->TakeCollectedEvents();
  ASSERT_EQ(sent.size(), 2u) << "the voice, then the first note";
  for (const auto& [port, e] : sent) {
    EXPECT_EQ(port, portKey);
    EXPECT_EQ(e.channel, 5u);
  }
  EXPECT_EQ(sent[0].second.kind, EVK_VOICE);
  EXPECT_EQ(std::vector<int>(sent[0].second.bytes, sent[0].second.bytes + 3), (std::vector<int>{3, 1, 9}));
  EXPECT_EQ(sent[1].second.kind, EVK_NOTE);
  EXPECT_EQ(sent[1].second.bytes[0], 14);
  EXPECT_EQ(sent[1].second.bytes[1], 100);
  dlg.DestroyWindow();
  EXPECT_EQ(song->TakeCollectedEvents().size(), 1u) << "the sounding note is switched off";

  // Without a song, and for a record no song event can hold, the send still succeeds: browsing
  // goes on.
  CTrkVoiceSelectDlg alone(nullptr);
  EXPECT_EQ(alone.m_port, 0);
  EXPECT_EQ(alone.m_channel, 0u);
  EXPECT_EQ(alone.m_showMonitor, 1);
  tagMPEVENT voice{};
  voice.kind = MPEVENT_VOICE;
  EXPECT_TRUE(alone.SendMonitorEvent(&voice));
  tagMPEVENT odd{};
  odd.kind = 0x40000000;
  dlg.m_song = song;
  EXPECT_TRUE(dlg.SendMonitorEvent(&odd));
  EXPECT_TRUE(song->TakeCollectedEvents().empty());
}

// A voice cell opens the program's dialog for its track's port and channel, and OK sends the
// chosen voice there.
TEST_F(VoiceSendTest, TheCellsDialogSendsTheChosenVoiceToTheTrack) {
  column.m_runDialog = [&](CVoiceListDlg& base) {
    auto* dlg = dynamic_cast<CTrkVoiceSelectDlg*>(&base);
    EXPECT_NE(dlg, nullptr);
    if (dlg) {
      EXPECT_EQ(dlg->m_port, portKey);
      EXPECT_EQ(dlg->m_channel, 1u);
      EXPECT_EQ(dlg->m_song, song);
    }
    base.m_voice.bytes[2] = 20;
    return static_cast<INT_PTR>(IDOK);
  };
  song->TakeCollectedEvents();
  TrackData d = Data(2);
  column.OnClick(nullptr, 0, 0, &d);
  const auto sent = song->TakeCollectedEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, portKey);
  EXPECT_EQ(sent[0].second.kind, EVK_VOICE);
  EXPECT_EQ(sent[0].second.channel, 1u);
  EXPECT_EQ(sent[0].second.bytes[2], 20);
}

}  // namespace
