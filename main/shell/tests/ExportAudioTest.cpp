// File > Export Audio and File > Mixdown in the program, on the real engine module (its null
// audio driver) and a real song with two audio blocks of sox-made waves: every WAVE format of
// the export panel read back by soxi, the panel's refusals and names, the failures of the
// writing, and a mix-down of a range of measures played through the engine into a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <fstream>
#include <functional>
#include <thread>
#include <sstream>

#include "engine/tests/TestHost.h"
#include "main/dialogs/audio/ExportWaveDlg.h"
#include "main/dialogs/audio/MixDownProgressDlg.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"
#include "main/shell/tests/AudioSongs.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/SongEvent.h"
#include "platform/afx/ui/ComboBox.h"
#include "testing/ToolCheck.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::DialogScript;
using zep::shell::test::MessageBoxes;
using zep::shell::test::RunCommand;
using namespace songtest;

// What soxi reads of a file: "channels rate samples encoding".
std::string Soxi(const std::string& path) {
  std::istringstream in(RunCommand("soxi '" + path + "' 2>&1"));
  std::string line, channels, rate, samples, encoding;
  auto value = [](const std::string& l) { return l.substr(l.find(':') + 2); };
  while (std::getline(in, line)) {
    if (line.rfind("Channels", 0) == 0) channels = value(line);
    if (line.rfind("Sample Rate", 0) == 0) rate = value(line);
    if (line.rfind("Duration", 0) == 0) samples = line.substr(line.find('=') + 2, line.find(" samples") - line.find('=') - 2);
    if (line.rfind("Sample Encoding", 0) == 0) encoding = value(line);
  }
  return channels + " " + rate + " " + samples + " " + encoding;
}

class ExportAudioTest : public zep::shell::test::EngineShellTest {
 protected:
  void SetUp() override {
    EngineShellTest::SetUp();
    ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("sox") && zep::testing::HaveCommand("soxi"), "sox");
  }
  // Two blocks of one audio track, each playing the first second of its own wave: at 0 and at
  // tick 3840 (two seconds at 120 bpm); a MIDI block beside them. Every block selected.
  CMainFrame* SongWithTwoWaves() {
    App().StartEngine();
    const std::string a = Path("a.wav"), b = Path("b.wav");
    RunCommand("sox -n -r 44100 -c 2 -b 16 '" + a + "' synth 1.5 sine 440");
    RunCommand("sox -n -r 22050 -c 1 -b 16 '" + b + "' synth 1.5 sine 660");
    const std::u16string wa(a.begin(), a.end()), wb(b.begin(), b.end());
    using zep::shell::test::AudioEvent;
    CMainFrame* frame = zep::shell::test::OpenBuiltSong(
        {Conductor(), Track(0, {Block(0, 1920, {AudioEvent(wa)}), Block(3840, 5760, {AudioEvent(wb)})}, TRACK_AUDIO),
         Track(1, {Block(0, 1920, {Note(0, 1, 60, 90, 480)})})},
        Path("two.amq"));
    if (!frame) return nullptr;
    zep::shell::test::SelectBlocks(frame->GetSong());
    return frame;
  }
  template <class Dialog>
  int Run(CWnd* target, UINT command, std::function<void(Dialog&)> script) {
    DialogScript<Dialog> s;
    s.script = std::move(script);
    return s.Run(target, command);
  }
  static void SelectFormat(CExportWaveDlg& d, int entry) {
    static_cast<CComboBox*>(d.GetDlgItem(CExportWaveDlg::kFormat))->SetCurSel(entry);
  }
};

TEST_F(ExportAudioTest, EveryWaveFormatOfTheListIsWrittenAsItSays) {
  CMainFrame* frame = SongWithTwoWaves();
  ASSERT_TRUE(frame);
  EXPECT_EQ(zep::shell::test::CommandEnabled(frame, 32774), 1);
  // From the first block's start to the second's end: three seconds at every rate.
  const char* const encodings[] = {"8-bit Unsigned Integer PCM", "16-bit Signed Integer PCM",
                                   "24-bit Signed Integer PCM", "32-bit Signed Integer PCM",
                                   "32-bit Floating Point PCM"};
  const int rates[] = {11025, 22050, 44100, 48000, 96000};
  std::vector<std::string> texts;
  for (int entry = 0; entry < 2 * kExportFormatCount; ++entry) {
    SCOPED_TRACE(entry);
    const std::string out = Path("export" + std::to_string(entry) + ".wav");
    CFileDialog::SetAutoAnswer(out.c_str(), 1);
    EXPECT_EQ(Run<CExportWaveDlg>(frame, 32774, [&](CExportWaveDlg& d) {
                auto* list = static_cast<CComboBox*>(d.GetDlgItem(CExportWaveDlg::kFormat));
                EXPECT_EQ(list->GetCount(), 50);
                CString text;
                list->GetLBText(entry, text);
                texts.push_back(static_cast<LPCTSTR>(text));
                SelectFormat(d, entry);
              }),
              1);
    const int rate = rates[(entry / 2) % 5];
    EXPECT_EQ(Soxi(out), std::to_string(entry % 2 + 1) + " " + std::to_string(rate) + " " + std::to_string(3 * rate) +
                             " " + encodings[entry / 10]);
  }
  ASSERT_EQ(texts.size(), 50u);
  EXPECT_EQ(texts[0], "8 bit  - 11.025 kHz Mono");
  EXPECT_EQ(texts[15], "16 bit  - 44.100 kHz Stereo");
  EXPECT_EQ(texts[30], "32 bit Int - 11.025 kHz Mono");
  EXPECT_EQ(texts[49], "32 bit Float - 96.000 kHz Stereo");
  // The last choice is offered first next time.
  EXPECT_EQ(App().GetProfileInt("MixDown", "Format", -1), 49);
  EXPECT_EQ(App().GetProfileInt("MixDown", "File Type", -1), 1);
}

TEST_F(ExportAudioTest, OnlyAudioBlocksAreExportedAndMidiAloneDisablesTheCommand) {
  CMainFrame* frame = SongWithTwoWaves();
  ASSERT_TRUE(frame);
  CBrevanoDoc* song = frame->GetSong();
  // Only the MIDI block selected: nothing to export.
  song->ClearBlockSelection();
  POSITION midi = song->Tracks().FindIndex(2);
  song->SelectBlock(midi, SongList<CTrack>::GetAt(midi)->Blocks().GetHeadPosition());
  EXPECT_EQ(zep::shell::test::CommandEnabled(frame, 32774), 0);
  CFileDialog::SetAutoAnswer(Path("none.wav").c_str(), 1);
  EXPECT_EQ(Run<CExportWaveDlg>(frame, 32774, [](CExportWaveDlg&) {}), 0);
  CFileDialog::SetAutoAnswer(nullptr);
  EXPECT_FALSE(std::filesystem::exists(Path("none.wav")));
}

// A source that cannot be read and a target that cannot be written are told, each in its own
// words, and no file is left where the target was asked for.
TEST_F(ExportAudioTest, AFailingWriteIsToldAndLeavesNoTarget) {
  CMainFrame* frame = SongWithTwoWaves();
  ASSERT_TRUE(frame);
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* told;
  } cases[] = {
      {"a block's wave is gone", [&] { std::filesystem::remove(Path("b.wav")); }, "Failed to Open File"},
      {"the target is a folder", [&] { std::filesystem::create_directory(Path("out.wav")); }, "Failed to Write File"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = Path("out.wav");
    std::filesystem::remove_all(out);
    RunCommand("sox -n -r 22050 -c 1 -b 16 '" + Path("b.wav") + "' synth 1.5 sine 660");
    c.spoil();
    MessageBoxes::Shown().clear();
    CFileDialog::SetAutoAnswer(out.c_str(), 1);
    EXPECT_EQ(Run<CExportWaveDlg>(frame, 32774, [](CExportWaveDlg& d) { SelectFormat(d, 15); }), 1);
    EXPECT_EQ(MessageBoxes::Shown(), std::vector<std::string>{c.told});
    EXPECT_FALSE(std::filesystem::is_regular_file(out));
  }
  CFileDialog::SetAutoAnswer(nullptr);
}

// The panel on its own: the type and format it starts with, the names it makes, its refusals.
TEST_F(ExportAudioTest, ThePanelNamesTheFilesAndRefusesWithoutAFormat) {
  std::ofstream(Path("taken.mix")) << "x";
  struct Case {
    const char* what;
    int storedFormat;  // -1: none stored
    int choose;        // -2: keep the panel's choice, -1: none
    const char* typed;
    int shownFormat;
    INT_PTR answer;
    const char* target;
    const char* temp;  // "" when refused
  } cases[] = {
      {"nothing stored: 16-bit stereo", -1, -2, "song.aif", 15, IDOK, "song.wav", "song.mix"},
      {"the last format kept", 49, -2, "song", 49, IDOK, "song.wav", "song.mix"},
      {"a stored value past the list", 50, -2, "song.wav", 15, IDOK, "song.wav", "song.mix"},
      {"a taken capture name is numbered", -1, 3, "taken.wav", 15, IDOK, "taken.wav", "taken_0.mix"},
      {"no format chosen", -1, -1, "song.wav", 15, IDCANCEL, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    App().WriteProfileInt("MixDown", "Format", c.storedFormat < 0 ? 15 : c.storedFormat);
    MessageBoxes::Shown().clear();
    CExportWaveDlg dialog(nullptr);
    int shown = -1;
    DialogScript<CExportWaveDlg> script;
    script.script = [&](CExportWaveDlg& d) {
      shown = static_cast<CComboBox*>(d.GetDlgItem(CExportWaveDlg::kFormat))->GetCurSel();
      if (c.choose != -2) SelectFormat(d, c.choose);
    };
    AfxAddModalListener(&DialogScript<CExportWaveDlg>::OnModal, &script);
    CFileDialog::SetAutoAnswer(Path(c.typed).c_str());
    EXPECT_EQ(dialog.DoModal(), c.answer);
    AfxRemoveModalListener(&DialogScript<CExportWaveDlg>::OnModal, &script);
    EXPECT_EQ(shown, c.shownFormat);
    if (c.answer == IDOK) {
      EXPECT_EQ(dialog.m_result.targetPath, Path(c.target));
      EXPECT_EQ(dialog.m_result.tempPath, Path(c.temp));
      EXPECT_TRUE(MessageBoxes::Shown().empty());
    } else {
      EXPECT_EQ(MessageBoxes::Shown(), std::vector<std::string>{"Please Select Format"});
    }
  }
}

// With no format stored the panel offers 16-bit stereo at the rate it is given: the song's for a
// mix-down (a JACK server's 48 kHz), the sources' for an export; a stored format stays.
TEST_F(ExportAudioTest, WithNothingStoredThePanelOffersSixteenBitStereoAtItsRate) {
  struct Case {
    const char* what;
    DWORD rate;
    int storedFormat;  // -1: none stored
    const char* shown;
  } cases[] = {
      {"the usual rate", 44100, -1, "16 bit  - 44.100 kHz Stereo"},
      {"a JACK server's rate", 48000, -1, "16 bit  - 48.000 kHz Stereo"},
      {"the highest rate", 96000, -1, "16 bit  - 96.000 kHz Stereo"},
      {"a low rate", 22050, -1, "16 bit  - 22.050 kHz Stereo"},
      {"a rate the list lacks", 32000, -1, "16 bit  - 44.100 kHz Stereo"},
      {"a stored format", 48000, 15, "16 bit  - 44.100 kHz Stereo"},
      {"a stored value past the list", 48000, 50, "16 bit  - 48.000 kHz Stereo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\MixDown");
    if (c.storedFormat >= 0) App().WriteProfileInt("MixDown", "Format", c.storedFormat);
    CExportWaveDlg dialog(nullptr);
    dialog.SetSampleRate(c.rate);
    CString shown;
    DialogScript<CExportWaveDlg> script;
    script.script = [&](CExportWaveDlg& d) {
      auto* list = static_cast<CComboBox*>(d.GetDlgItem(CExportWaveDlg::kFormat));
      if (list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), shown);
    };
    AfxAddModalListener(&DialogScript<CExportWaveDlg>::OnModal, &script);
    CFileDialog::SetAutoAnswer(Path("song.wav").c_str(), 1);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    AfxRemoveModalListener(&DialogScript<CExportWaveDlg>::OnModal, &script);
    EXPECT_STREQ(shown, c.shown);
    EXPECT_EQ(dialog.m_channels, 2u);
  }
  // File > Mixdown on a song at 48 kHz, nothing stored: the panel offers the song's rate.
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE\\MixDown");
  CMainFrame* frame = SongWithTwoWaves();
  ASSERT_TRUE(frame);
  frame->GetSong()->SetSampleRate(48000);
  CString offered;
  CFileDialog::SetAutoAnswer(Path("mix.wav").c_str(), 1);
  EXPECT_EQ(Run<CMixDownDlg>(frame, 32775, [&](CMixDownDlg& d) {
              auto* list = static_cast<CComboBox*>(d.GetDlgItem(CExportWaveDlg::kFormat));
              if (list->GetCurSel() >= 0) list->GetLBText(list->GetCurSel(), offered);
              // An empty range: refused, so nothing is played.
              d.SetDlgItemInt(CMixDownDlg::kStart, 5);
              d.SetDlgItemInt(CMixDownDlg::kEnd, 5);
            }),
            1);
  EXPECT_STREQ(offered, "16 bit  - 48.000 kHz Stereo");
}

// With the MP3 module registered the panel offers MP3: the blocks go through a 16-bit stereo
// file beside the target to the encoder, with the tag edited in the panel's tag dialog.
TEST_F(ExportAudioTest, WithTheMp3ModuleTheBlocksAreEncodedWithTheirTag) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("mpg123") && zep::testing::HaveCommand("id3v2"), "mpg123, id3v2");
  ASSERT_EQ(engine::test::RegisterModule("Mp3Codec.so"), S_OK);
  CMainFrame* frame = SongWithTwoWaves();
  ASSERT_TRUE(frame);
  const std::string mp3 = Path("song.mp3");
  CFileDialog::SetAutoAnswer(Path("song.wav").c_str(), 2);
  std::vector<std::string> formats;
  EXPECT_EQ(Run<CExportWaveDlg>(frame, 32774, [&](CExportWaveDlg& d) {
              auto* list = static_cast<CComboBox*>(d.GetDlgItem(CExportWaveDlg::kFormat));
              for (int i = 0; i < list->GetCount(); ++i) {
                CString text;
                list->GetLBText(i, text);
                formats.push_back(static_cast<LPCTSTR>(text));
              }
              // The sources' highest rate at 192 kbit/s is offered first.
              CString chosen;
              list->GetLBText(list->GetCurSel(), chosen);
              EXPECT_STREQ(chosen, "192 kbps - 44.100 kHz, Stereo");
              d.CheckDlgButton(CExportWaveDlg::kId3, BST_CHECKED);
              d.SendMessage(WM_COMMAND, MAKEWPARAM(CExportWaveDlg::kId3, BN_CLICKED), 0);
              EXPECT_TRUE(d.GetDlgItem(CExportWaveDlg::kTagEdit)->IsWindowEnabled());
              // Tag Edit: the year starts as this year's; the texts are cut at their fields'
              // sizes, and the track is kept as its number minus one.
              DialogScript<CId3TagDlg> tagScript;
              tagScript.script = [](CId3TagDlg& t) {
                CString year;
                t.GetDlgItemText(CId3TagDlg::kYear, year);
                EXPECT_EQ(year.GetLength(), 4);
                auto* genres = static_cast<CComboBox*>(t.GetDlgItem(CId3TagDlg::kGenre));
                EXPECT_EQ(genres->GetCount(), 126);
                CString last;
                genres->GetLBText(125, last);
                EXPECT_STREQ(last, "125: Dance Hall");
                t.SetDlgItemText(CId3TagDlg::kTitle, "Two Waves");
                t.SetDlgItemText(CId3TagDlg::kTrack, "3");
                genres->SetCurSel(17);
                t.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
              };
              EXPECT_EQ(tagScript.Run(&d, CExportWaveDlg::kTagEdit), 1);
              EXPECT_STREQ(d.m_tag.title, "Two Waves");
              EXPECT_EQ(d.m_tag.track, 2);
              EXPECT_EQ(d.m_tag.genre, 17);
            }),
            1);
  EXPECT_FALSE(formats.empty());
  // The 16-bit stereo file at 44.1 kHz lasts three seconds; so does the MP3, within a frame.
  ASSERT_TRUE(std::filesystem::exists(mp3));
  const std::string decoded = Path("decoded.wav");
  RunCommand("mpg123 -q -w '" + decoded + "' '" + mp3 + "'");
  EXPECT_EQ(Soxi(decoded).substr(0, 8), "2 44100 ");
  EXPECT_LE(std::labs(std::stol(Soxi(decoded).substr(8)) - 3 * 44100), 1152);
  const std::string tag = RunCommand("id3v2 -l '" + mp3 + "'");
  EXPECT_NE(tag.find("Title  : Two Waves"), std::string::npos) << tag;
  EXPECT_NE(tag.find("Track: 3"), std::string::npos) << tag;
  EXPECT_NE(tag.find("Genre: Rock (17)"), std::string::npos) << tag;
  for (const auto& f : std::filesystem::directory_iterator(m_dir)) EXPECT_NE(f.path().extension(), ".tmp") << f.path();
  EXPECT_EQ(App().GetProfileInt("MixDown", "File Type", 0), 2);
  EXPECT_EQ(App().GetProfileInt("MixDown", "MP3 BitRate", 0), 192000);
  engine::test::RegisterModule("Mp3Codec.so", true);
}

// Fails the test and cancels a progress dialog still running after a time (a song that never
// reaches the range's end).
struct ProgressWatch {
  std::atomic<HWND> dialog{nullptr};
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* w = static_cast<ProgressWatch*>(self);
    if (begin && modal && dynamic_cast<CMixDownProgressDlg*>(CWnd::FromHandle(modal))) w->dialog = modal;
    if (!begin && modal == w->dialog) w->dialog = nullptr;
  }
};

TEST_F(ExportAudioTest, MixdownPlaysTheMeasuresIntoTheChosenFormat) {
  CMainFrame* frame = SongWithTwoWaves();
  ASSERT_TRUE(frame);
  // Start measure 5 and end measure 5: refused, nothing played.
  MessageBoxes::Shown().clear();
  CFileDialog::SetAutoAnswer(Path("empty.wav").c_str(), 1);
  EXPECT_EQ(Run<CMixDownDlg>(frame, 32775, [](CMixDownDlg& d) {
              EXPECT_EQ(d.GetDlgItemInt(CMixDownDlg::kStart), 1u);
              EXPECT_EQ(d.GetDlgItemInt(CMixDownDlg::kEnd), 3u);  // the song ends in measure 2
              d.SetDlgItemInt(CMixDownDlg::kStart, 5);
              d.SetDlgItemInt(CMixDownDlg::kEnd, 5);
            }),
            1);
  EXPECT_EQ(MessageBoxes::Shown(), std::vector<std::string>{"Invalid Range"});
  EXPECT_FALSE(std::filesystem::exists(Path("empty.wav")));
  // Measure 1 (two seconds at 120 bpm) as 24-bit mono at 48 kHz; the loop stays as it was.
  CBrevanoDoc* song = frame->GetSong();
  CBrevanoDoc::LocatorRange loop{TRUE, 0, 960};
  song->SetLocatorRange(loop);
  ProgressWatch watch;
  AfxAddModalListener(&ProgressWatch::OnModal, &watch);
  std::atomic<bool> done{false};
  std::thread guard([&] {
    for (int i = 0; i < 200 && !done; ++i) Sleep(100);
    if (HWND h = watch.dialog.load()) ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
  });
  CFileDialog::SetAutoAnswer(Path("mix.wav").c_str(), 1);
  Run<CMixDownDlg>(frame, 32775, [](CMixDownDlg& d) {
    d.SetDlgItemInt(CMixDownDlg::kEnd, 2);
    SelectFormat(d, 2 * 13);
  });
  done = true;
  guard.join();
  AfxRemoveModalListener(&ProgressWatch::OnModal, &watch);
  const std::string info = Soxi(Path("mix.wav"));
  ASSERT_EQ(info.substr(0, 8), "1 48000 ") << info;
  const long frames = std::stol(info.substr(8));
  // From the start to the first look past the end (a 250 ms timer), as captured.
  EXPECT_GE(frames, 2 * 48000);
  EXPECT_LE(frames, 3 * 48000);
  EXPECT_NE(info.find("24-bit Signed Integer PCM"), std::string::npos) << info;
  EXPECT_TRUE(song->GetLocatorRange().on);
  EXPECT_EQ(song->GetTransportFlags() & MPTRANSPORT_PLAY, 0u);
  // The capture is gone with the dialog.
  for (const auto& f : std::filesystem::directory_iterator(m_dir)) EXPECT_NE(f.path().extension(), ".mix") << f.path();
}

}  // namespace
