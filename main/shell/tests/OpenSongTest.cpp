// Opening songs: paths as the shell and the user give them, unrecognised and damaged files, the
// same file opened twice, Save As in the MIDI and song formats, Exit with changed songs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"
#include "main/files/tests/TnqBuilder.h"
#include "main/files/tests/WaveTestUtil.h"
#include "main/song/TaskMemory.h"
#include "platform/win32/CodePage.h"
#include "main/shell/SongDocument.h"
#include "main/shell/SongPanes.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Menu.h"

// A frame that cannot be created. Like a frame whose window could not be made, it deletes
// itself as it fails.
class CRefusingFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CRefusingFrame)

 public:
  BOOL LoadFrame(UINT, DWORD, CWnd*, CCreateContext*) override {
    PostNcDestroy();
    return FALSE;
  }
};
IMPLEMENT_DYNCREATE(CRefusingFrame, CFrameWnd)

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;
using zep::shell::test::RunCommand;
using zep::shell::test::ShellTest;

class OpenSongTest : public ShellTest {
 protected:
  std::string Midi(const std::string& name) {
    const std::string path = MakeMidi(name);
    return path;
  }
};

#define REQUIRE_MIDI(path) ZEP_REQUIRE_TOOL(!(path).empty(), "csvmidi (package midicsv)")

TEST_F(OpenSongTest, TheSpellingsOfOnePathOpenTheSameFile) {
  const std::string mid = Midi("three tracks.mid");
  REQUIRE_MIDI(mid);
  std::filesystem::create_symlink(mid, Path("link.mid"));
  const std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(m_dir);
  const std::string spellings[] = {mid, "\"" + mid + "\"", "\"" + mid, Path("link.mid"), "three tracks.mid"};
  for (const std::string& s : spellings) {
    CSongDocument* doc = nullptr;
    ASSERT_EQ(App().OpenSong(s.c_str(), &doc), 0) << s;
    ASSERT_NE(doc, nullptr) << s;
    EXPECT_EQ(doc->GetPathName().str(), mid) << s;
    EXPECT_EQ(TrackNames(doc->Song()), (std::vector<std::string>{"", "Piano", "Bass", "Drums"})) << s;
    CString title;
    App().m_pMainWnd->GetWindowText(title);
    EXPECT_NE(title.str().find("three tracks.mid"), std::string::npos) << title.str();
  }
  std::filesystem::current_path(cwd);
  // Reopening the one file each time replaced the open copy.
  EXPECT_EQ(App().GetSongCount(), 1);
}

TEST_F(OpenSongTest, AVeryLongPathIsNotCut) {
  std::string dir = m_dir.string();
  while (dir.size() < 320) dir += "/a_rather_long_folder_name";
  std::filesystem::create_directories(dir);
  const std::string mid = Midi("long.mid");
  REQUIRE_MIDI(mid);
  const std::string target = dir + "/long.mid";
  std::filesystem::copy_file(mid, target);
  CSongDocument* doc = nullptr;
  ASSERT_EQ(App().OpenSong(target.c_str(), &doc), 0);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPathName().str(), target);
}

TEST_F(OpenSongTest, UnrecognisedAndDamagedFiles) {
  std::ofstream(Path("notes.txt")) << "just some words, no song here\n";
  CSongDocument* doc = nullptr;
  EXPECT_EQ(App().OpenSong(Path("notes.txt").c_str(), &doc), 1);
  EXPECT_EQ(App().OpenSong(Path("missing.mid").c_str(), &doc), 1);
  EXPECT_EQ(doc, nullptr);
  EXPECT_EQ(App().GetSongCount(), 0);

  // A song file cut in the middle: recognised, but its song cannot be read.
  CSongDocument* good = nullptr;
  ASSERT_EQ(App().CreateSongFromTemplate(&good), 0);
  ASSERT_TRUE(good->OnSaveDocument(Path("whole.amq").c_str()));
  CloseAllSongs();
  const auto size = std::filesystem::file_size(Path("whole.amq"));
  std::filesystem::copy_file(Path("whole.amq"), Path("cut.amq"));
  std::filesystem::resize_file(Path("cut.amq"), size * 2 / 3);
  FileProbeRecord probe{};
  if (CFileManager().Probe(Path("cut.amq").c_str(), &probe)) {
    EXPECT_LT(App().OpenSong(Path("cut.amq").c_str(), &doc), 0);
    MessageBoxes::Shown().clear();
    EXPECT_FALSE(App().OpenFromUser(Path("cut.amq").c_str()));
    EXPECT_EQ(MessageBoxes::Shown().size(), 1u);
  }
  EXPECT_EQ(App().GetSongCount(), 0);

  // A MIDI file the reader refuses: its reason is the one box.
  const unsigned char damaged[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0,  // division 0
                                   'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
  std::ofstream(Path("damaged.mid"), std::ios::binary).write(reinterpret_cast<const char*>(damaged), sizeof damaged);
  EXPECT_EQ(App().OpenSong(Path("damaged.mid").c_str(), &doc), 1);
  MessageBoxes::Shown().clear();
  EXPECT_FALSE(App().OpenFromUser(Path("damaged.mid").c_str()));
  EXPECT_EQ(MessageBoxes::Shown(), std::vector<std::string>{"The MIDI file is damaged or uses an unsupported form."});
  EXPECT_EQ(App().GetSongCount(), 0);
}

// A song whose frame cannot be created: the document goes and one box says so, through the
// main window when there is one, else on its own with the program's title as an error.
TEST_F(OpenSongTest, AFrameThatCannotBeMadeIsReported) {
  struct Box {
    std::string text, caption;
    UINT type;
  };
  static std::vector<Box> boxes;
  AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR caption, UINT type) {
    boxes.push_back({text ? text : "", caption ? caption : "", type});
    return IDOK;
  });
  CSongDocTemplate refusing(IDR_MAINFRAME, RUNTIME_CLASS(CSongDocument), RUNTIME_CLASS(CRefusingFrame),
                            RUNTIME_CLASS(CTrackParamPane));
  CMainFrame* frame = NewSong();
  for (bool withMainWindow : {true, false}) {
    SCOPED_TRACE(withMainWindow);
    App().m_pMainWnd = withMainWindow ? frame : nullptr;
    boxes.clear();
    EXPECT_EQ(refusing.OpenDocumentFile(nullptr, TRUE), nullptr);
    EXPECT_EQ(refusing.GetFirstDocPosition(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to create empty document.");
    if (!withMainWindow) {
      EXPECT_EQ(boxes[0].caption, "Zep");
      EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    }
  }
  App().m_pMainWnd = frame;
  AfxSetMessageBoxHook(&MessageBoxes::Hook);
  EXPECT_EQ(App().GetSongCount(), 1);
}

// A song file holding two songs opens both, each in its own frame under the file's name. When
// the file cannot be opened for its songs, the open shows the system's reason with the file's
// name, not the message of a failed document.
TEST_F(OpenSongTest, EverySongOfASongFileOpensAndAHeldFileSaysWhy) {
  // Two songs saved alone, then put together as the songs "0" and "1" of one file.
  const std::string parts[] = {Path("first.amq"), Path("second.amq")};
  const char* names[] = {"Strings", "Brass"};
  for (int i = 0; i < 2; ++i) {
    CBrevanoDoc source;
    auto track = songtest::Track(0, {songtest::Block(0, 960, {songtest::Note(0, 0, 60 + i, 100, 480)})});
    track.data.name = names[i];
    ASSERT_TRUE(songtest::Build(source, {songtest::Conductor(), track}));
    SongFileState state;
    ASSERT_TRUE(SaveAsType(source, parts[i].c_str(), FILETYPE_SONG, state));
  }
  const std::string both = Path("both.amq");
  {
    IStorage* out = nullptr;
    ASSERT_EQ(StgCreateDocfile(zep::ToUtf16(both).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &out), S_OK);
    for (int i = 0; i < 2; ++i) {
      IStorage* in = nullptr;
      ASSERT_EQ(StgOpenStorage(zep::ToUtf16(parts[i]).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &in), S_OK);
      IStorage *from = nullptr, *to = nullptr;
      ASSERT_EQ(in->OpenStorage(u"0", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &from), S_OK);
      ASSERT_EQ(out->CreateStorage(i ? u"1" : u"0", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &to), S_OK);
      ASSERT_EQ(from->CopyTo(0, nullptr, nullptr, to), S_OK);
      to->Release();
      from->Release();
      in->Release();
    }
    const BYTE root[12] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};  // two songs, no waves
    IStream* stream = nullptr;
    ASSERT_EQ(out->CreateStream(u"Root", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
    ASSERT_EQ(stream->Write(root, sizeof root, nullptr), S_OK);
    stream->Release();
    ASSERT_EQ(out->Commit(STGC_DEFAULT), S_OK);
    out->Release();
  }
  ASSERT_TRUE(App().OpenFromUser(both.c_str()));
  ASSERT_EQ(App().GetSongCount(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    CMainFrame* frame = App().GetSongFrame(i);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(TrackNames(*frame->GetSong()), (std::vector<std::string>{"", names[i]}));
    EXPECT_EQ(frame->GetSongDocument()->GetPathName().str(), both);
    EXPECT_EQ(frame->GetSong()->GetLoadedFileType(), FILETYPE_SONG);
  }
  CloseAllSongs();

  // Another reader took the file after the probe knew it for a song file.
  CSongFileReader holder;
  ASSERT_EQ(holder.Open(both.c_str()), S_OK);
  MessageBoxes::Shown().clear();
  CSongDocument* doc = nullptr;
  EXPECT_EQ(App().OpenSongFileSongs(both, FILETYPE_SONG, &doc), 1);
  EXPECT_EQ(doc, nullptr);
  ASSERT_EQ(MessageBoxes::Shown().size(), 1u);
  EXPECT_NE(MessageBoxes::Shown()[0].find(both), std::string::npos) << MessageBoxes::Shown()[0];
  EXPECT_NE(MessageBoxes::Shown()[0].find("open in another program"), std::string::npos) << MessageBoxes::Shown()[0];
  EXPECT_EQ(App().GetSongCount(), 0);
}

TEST_F(OpenSongTest, OpeningAnOpenSongAgain) {
  const std::string mid = Midi("twice.mid");
  REQUIRE_MIDI(mid);
  CSongDocument* first = nullptr;
  ASSERT_EQ(App().OpenSong(mid.c_str(), &first), 0);
  first->SetModifiedFlag(TRUE);

  // The save question cancelled: nothing opens, the open copy stays.
  MessageBoxes::Answers().push_back(IDCANCEL);
  CSongDocument* again = nullptr;
  EXPECT_EQ(App().OpenSong(mid.c_str(), &again), 0);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(App().GetSongCount(), 1);
  EXPECT_TRUE(first->IsModified());

  // The file no longer loads: the open copy stays, the failure is reported.
  MessageBoxes::Answers().push_back(IDNO);
  {
    // A header of nine tracks, then no track at all.
    static const char broken[] = "MThd\0\0\0\6\0\1\0\x09\x01\xE0" "garbage";
    std::ofstream(mid, std::ios::trunc | std::ios::binary).write(broken, sizeof broken - 1);
  }
  EXPECT_FALSE(App().OpenFromUser(mid.c_str()));
  EXPECT_EQ(App().GetSongCount(), 1);

  // Answered: the new copy replaces the old one, whose frame closes.
  const std::string fresh = MakeMidi("fresh.mid");
  std::filesystem::copy_file(fresh, mid, std::filesystem::copy_options::overwrite_existing);
  MessageBoxes::Answers().push_back(IDNO);
  CSongDocument* replaced = nullptr;
  ASSERT_EQ(App().OpenSong(mid.c_str(), &replaced), 0);
  ASSERT_NE(replaced, nullptr);
  AfxPumpPending();
  EXPECT_EQ(App().GetSongCount(), 1);
  EXPECT_EQ(App().GetSongFrame(0)->GetSongDocument(), replaced);
}

TEST_F(OpenSongTest, SaveAsWritesAMidiFileThatMidicsvReads) {
  const std::string mid = Midi("source.mid");
  REQUIRE_MIDI(mid);
  CSongDocument* doc = nullptr;
  ASSERT_EQ(App().OpenSong(mid.c_str(), &doc), 0);
  const std::string out = Path("saved.mid");
  CFileDialog::SetAutoAnswer(out.c_str());
  App().m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(doc->GetPathName().str(), out);
  EXPECT_FALSE(doc->IsModified());
  const std::string csv = RunCommand("midicsv '" + out + "'");
  for (const char* name : {"\"Piano\"", "\"Bass\"", "\"Drums\""}) EXPECT_NE(csv.find(name), std::string::npos) << csv;
  EXPECT_NE(csv.find("Note_on_c, 1, 36"), std::string::npos) << csv;

  // And as a song file, read back as a song.
  const std::string song = Path("saved.amq");
  CFileDialog::SetAutoAnswer(song.c_str());
  App().m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
  CloseAllSongs();
  CSongDocument* back = nullptr;
  ASSERT_EQ(App().OpenSong(song.c_str(), &back), 0);
  EXPECT_EQ(TrackNames(back->Song()), (std::vector<std::string>{"", "Piano", "Bass", "Drums"}));
}

// Save As writes the type chosen in the dialog: a name typed without an extension gets the
// chosen type's; a name whose extension names the other kind of file is saved as that kind.
// File > Save afterwards writes the type saved last.
TEST_F(OpenSongTest, SaveAsWritesTheChosenType) {
  const std::string mid = Midi("source.mid");
  REQUIRE_MIDI(mid);
  const auto probed = [](const std::string& path) {
    CFileManager probe;
    FileProbeRecord record{};
    return probe.Probe(path.c_str(), &record) ? static_cast<int>(record.Word(1)) : -1;
  };
  const struct {
    bool midiSong;  // else a new song
    DWORD filter;   // 1 song, 2 song with audio, 3 and 4 MIDI format 0 and 1
    const char* typed;
    const char* written;
    int type;
    int probed;  // a song file with audio and no waves reads as a plain song file
  } cases[] = {
      {true, 1, "bare", "bare.amq", FILETYPE_SONG, FILETYPE_SONG},
      {true, 2, "bare", "bare.amq", FILETYPE_SONG_WAVES, FILETYPE_SONG},
      {true, 3, "bare", "bare.mid", FILETYPE_SMF0, FILETYPE_SMF0},
      {true, 4, "bare", "bare.mid", FILETYPE_SMF1, FILETYPE_SMF1},
      {false, 4, "bare", "bare.mid", FILETYPE_SMF1, FILETYPE_SMF1},
      {false, 1, "bare", "bare.amq", FILETYPE_SONG, FILETYPE_SONG},
      {true, 1, "named.mid", "named.mid", FILETYPE_SMF1, FILETYPE_SMF1},
      {false, 4, "named.amq", "named.amq", FILETYPE_SONG, FILETYPE_SONG},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.typed) + " with filter " + std::to_string(c.filter);
    CloseAllSongs();
    std::filesystem::remove(Path(c.written));
    CSongDocument* doc = nullptr;
    if (c.midiSong) {
      ASSERT_EQ(App().OpenSong(mid.c_str(), &doc), 0) << what;
    } else {
      App().OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
      ASSERT_EQ(App().GetSongCount(), 1) << what;
      doc = App().GetSongFrame(0)->GetSongDocument();
    }
    CFileDialog::SetAutoAnswer(Path(c.typed).c_str(), c.filter);
    App().m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
    EXPECT_EQ(doc->GetPathName().str(), Path(c.written)) << what;
    EXPECT_EQ(doc->Song().GetLoadedFileType(), c.type) << what;
    EXPECT_EQ(probed(Path(c.written)), c.probed) << what;
    std::filesystem::remove(Path(c.written));
    App().m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_EQ(doc->Song().GetLoadedFileType(), c.type) << what << ", then File > Save";
    EXPECT_EQ(probed(Path(c.written)), c.probed) << what << ", then File > Save";
  }
  // The song file of a MIDI song opens as a song with the MIDI song's tracks.
  CloseAllSongs();
  CSongDocument* doc = nullptr;
  ASSERT_EQ(App().OpenSong(mid.c_str(), &doc), 0);
  CFileDialog::SetAutoAnswer(Path("kept").c_str(), 1);
  App().m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
  CloseAllSongs();
  CSongDocument* back = nullptr;
  ASSERT_EQ(App().OpenSong(Path("kept.amq").c_str(), &back), 0);
  EXPECT_EQ(back->Song().GetLoadedFileType(), FILETYPE_SONG);
  EXPECT_EQ(TrackNames(back->Song()), (std::vector<std::string>{"", "Piano", "Bass", "Drums"}));
}

// Saved under a new name, the song is listed by that name in the Window menu of every song's
// frame.
TEST_F(OpenSongTest, SavingUnderANewNameRenamesTheSongInEveryWindowMenu) {
  CloseAllSongs();
  CMainFrame* first = NewSong();
  CMainFrame* second = NewSong();
  ASSERT_EQ(App().GetSongCount(), 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  CFileDialog::SetAutoAnswer(Path("renamed").c_str(), 1);
  first->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
  ASSERT_EQ(first->GetSongDocument()->GetPathName().str(), Path("renamed.amq"));
  for (CMainFrame* f : {first, second}) {
    std::vector<std::string> items;
    CMenu* window = f->GetMenu()->GetSubMenu(6);
    for (UINT id = 32820; id < 32829; ++id) {
      CString text;
      if (window->GetMenuString(id, text, MF_BYCOMMAND) > 0) items.push_back(text.str());
    }
    EXPECT_NE(std::find(items.begin(), items.end(), "&1 renamed.amq"), items.end()) << ::testing::PrintToString(items);
  }
  CloseAllSongs();
}

// File > Save writes the song in the type it was read or last saved as, the ZW and the seq player
// layouts included.
TEST_F(OpenSongTest, SaveWritesTheTypeTheSongCameIn) {
  const std::string mid = Midi("kept.mid");
  REQUIRE_MIDI(mid);
  const struct {
    int loaded;
    int probed;  // a seq player file reads as format 1
  } cases[] = {{FILETYPE_ZW, FILETYPE_ZW}, {FILETYPE_QV, FILETYPE_SMF1}, {FILETYPE_SMF0, FILETYPE_SMF0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loaded);
    CloseAllSongs();
    CSongDocument* doc = nullptr;
    ASSERT_EQ(App().OpenSong(mid.c_str(), &doc), 0);
    doc->Song().SetLoadedFileType(c.loaded);
    std::filesystem::remove(mid);
    App().m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_EQ(doc->Song().GetLoadedFileType(), c.loaded);
    CFileManager probe;
    FileProbeRecord record{};
    ASSERT_TRUE(probe.Probe(mid.c_str(), &record));
    EXPECT_EQ(static_cast<int>(record.Word(1)), c.probed);
  }
  CloseAllSongs();
}

// A Tonaria song file is only read: File > Save asks for a name, and the file stays as it was.
TEST_F(OpenSongTest, SavingATonariaSongAsksForANameAndLeavesItsFile) {
  tnqtest::File f;
  f.blocks.push_back(tnqtest::Events().Meter(0, 4, 2).Tempo(0, 500000).b);
  f.blocks.push_back(tnqtest::Events().Note(0, 60, 100, 120).b);
  tnqtest::Track conductor, midi;
  conductor.placements.push_back({1, 0, 1920, 0, "Conductor"});
  midi.name = "Piano";
  midi.placements.push_back({1, 0, 1920, 1, "Notes"});
  f.tracks = {conductor, midi};
  const tnqtest::Bytes bytes = f.Build();
  const std::string tnq = Path("old.tnq");
  std::ofstream(tnq, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  CSongDocument* doc = nullptr;
  ASSERT_EQ(App().OpenSong(tnq.c_str(), &doc), 0);
  CFileDialog::SetAutoAnswer(Path("new").c_str(), 1);
  App().m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
  CFileDialog::SetAutoAnswer(nullptr);  // an answer no dialog took goes
  EXPECT_EQ(doc->GetPathName().str(), Path("new.amq")) << "File > Save asked for no name";
  std::ifstream in(tnq, std::ios::binary);
  const tnqtest::Bytes after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, bytes) << "the Tonaria file was written over";
}

TEST_F(OpenSongTest, EmbeddedWavesAreWrittenOutUsedByTheSongAndDeletedAtTheEnd) {
  // A song whose audio track plays a wave file, saved with the wave inside.
  const std::string wave = Path("take.wav");
  std::ofstream(wave, std::ios::binary) << std::string(
      [] {
        const auto b = wavetest::wave(wavetest::Fmt{}, wavetest::pcm16({1, 2, 3, 4, 5, 6, 7, 8}));
        return std::string(b.begin(), b.end());
      }());
  const std::u16string wide = zep::ToUtf16(wave);
  AudioBlockData ab;
  ab.path = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(wide.c_str()));
  ab.regionStart = 0;
  ab.regionEnd = 2000000;
  std::vector<BYTE> raw(sizeof ab);
  std::memcpy(raw.data(), &ab, sizeof ab);
  CBrevanoDoc source;
  ASSERT_TRUE(songtest::Build(source, {songtest::Conductor(),
                                       songtest::Track(0, {songtest::Block(0, 960, {songtest::Data(0, EVK_AUDIO, raw)})},
                                                       TRACK_AUDIO)}));
  SongFileState state;
  const std::string song = Path("with waves.amq");
  ASSERT_TRUE(SaveAsType(source, song.c_str(), FILETYPE_SONG_WAVES, state));

  SetAudioRecordFolder(Path("record"));
  CSongDocument* doc = nullptr;
  ASSERT_EQ(App().OpenSong(song.c_str(), &doc), 0);
  ASSERT_NE(doc, nullptr);
  std::set<std::string> used;
  doc->Song().CollectWaveFiles(&used);
  ASSERT_EQ(used.size(), 1u);
  const std::string written = *used.begin();
  EXPECT_EQ(written.rfind(Path("record"), 0), 0u) << written;
  EXPECT_EQ(wavetest::readFile(written), wavetest::readFile(wave));
  // Closing the song keeps the file; the end of the program deletes it, never the original.
  CloseAllSongs();
  EXPECT_TRUE(std::filesystem::exists(written));
  App().DeleteTempWaveFiles();
  EXPECT_FALSE(std::filesystem::exists(written));
  EXPECT_TRUE(std::filesystem::exists(wave));

  // Saved as a song file without waves, the song refers to the written file by its path: the
  // end of the program leaves it. Saved with waves, the file holds its own copy.
  const struct {
    DWORD filter;
    bool kept;
  } saves[] = {{1, true}, {2, false}};
  for (const auto& c : saves) {
    SCOPED_TRACE(c.filter);
    CSongDocument* opened = nullptr;
    ASSERT_EQ(App().OpenSong(song.c_str(), &opened), 0);
    std::set<std::string> now;
    opened->Song().CollectWaveFiles(&now);
    ASSERT_EQ(now.size(), 1u);
    CFileDialog::SetAutoAnswer(Path("resaved").c_str(), c.filter);
    App().m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS, 0);
    ASSERT_EQ(opened->GetPathName().str(), Path("resaved.amq"));
    CloseAllSongs();
    App().DeleteTempWaveFiles();
    EXPECT_EQ(std::filesystem::exists(*now.begin()), c.kept);
  }
  SetAudioRecordFolder("");
}

TEST_F(OpenSongTest, NewOpensTheDefaultFileOrAnEmptySong) {
  const std::string mid = Midi("default.mid");
  REQUIRE_MIDI(mid);
  App().Profile().defaultFile = mid;
  App().OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(App().GetSongCount(), 1);
  EXPECT_EQ(App().GetSongFrame(0)->GetSongDocument()->GetPathName().str(), mid);
  EXPECT_NE(App().GetClearDefaultFileText().str().find(": default.mid"), std::string::npos);
  App().Profile().defaultFile = Path("gone.mid");
  App().OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(App().GetSongCount(), 2);
  EXPECT_TRUE(App().GetSongFrame(1)->GetSongDocument()->GetPathName().IsEmpty());
  App().Profile().defaultFile.clear();
  EXPECT_EQ(App().GetClearDefaultFileText().str(), "Clear Default File : ---");
}

// File > New after File > New: the songs are titled with the numbers that follow one another.
TEST_F(OpenSongTest, NewSongsAreNumberedOneAfterAnother) {
  auto number = [](int at) {
    const std::string title = App().GetSongFrame(at)->GetSongDocument()->GetTitle().str();
    EXPECT_EQ(title.rfind("Song", 0), 0u) << title;
    return std::stoi(title.substr(4));
  };
  for (int i = 0; i < 3; ++i) App().OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
  ASSERT_EQ(App().GetSongCount(), 3);
  EXPECT_EQ(number(1), number(0) + 1);
  EXPECT_EQ(number(2), number(0) + 2);
}

TEST_F(OpenSongTest, TheRecentFilesStandInTheFileMenuNewestFirst) {
  const std::string a = Midi("first.mid"), b = Midi("second.mid");
  REQUIRE_MIDI(a);
  while (!App().RecentFiles().empty()) App().OnCmdMsg(57616, CN_COMMAND, nullptr, nullptr);  // gone files drop out
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, ID_FILE_OPEN, "&Open...");
  menu.AppendMenu(MF_STRING | MF_GRAYED, 57616, "Recent File");
  menu.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
  auto update = [&] {
    CCmdUI ui;
    ui.m_pMenu = &menu;
    ui.m_nIndex = 1;
    ui.m_nIndexMax = static_cast<UINT>(menu.GetMenuItemCount());
    ui.m_nID = 57616;
    App().OnUpdateRecentFileMenu(&ui);
  };
  update();
  EXPECT_EQ(menu.GetMenuItemCount(), 3);
  ASSERT_EQ(App().OpenSong(a.c_str(), nullptr), 0);
  ASSERT_EQ(App().OpenSong(b.c_str(), nullptr), 0);
  update();
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  CString text;
  menu.GetMenuString(57616, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&1 second.mid");
  menu.GetMenuString(57617, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&2 first.mid");
  EXPECT_EQ(menu.GetMenuItemID(3), UINT(ID_APP_EXIT));
  // Choosing one opens it and brings it to the front; a file that went is taken off the list.
  CloseAllSongs();
  App().OnCmdMsg(57617, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(App().GetSongCount(), 1);
  EXPECT_EQ(App().RecentFiles().front(), a);
  std::filesystem::remove(b);
  CloseAllSongs();
  App().OnCmdMsg(57617, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(App().GetSongCount(), 0);
  EXPECT_EQ(App().RecentFiles(), std::vector<std::string>{a});
  menu.DestroyMenu();
}

TEST_F(OpenSongTest, OpenFromTheDialogAddsAFrame) {
  const std::string mid = Midi("dialog.mid");
  REQUIRE_MIDI(mid);
  CSongDocument* first = nullptr;
  ASSERT_EQ(App().CreateSongFromTemplate(&first), 0);
  CFileDialog::SetAutoAnswer(mid.c_str());
  App().m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
  ASSERT_EQ(App().GetSongCount(), 2);
  auto* frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetSongDocument()->GetPathName().str(), mid);
  CFileDialog::SetAutoAnswer("");
  App().m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_OPEN, 0);
  EXPECT_EQ(App().GetSongCount(), 2);
}

TEST_F(OpenSongTest, ExitAsksEverySongFirstAndACancelChangesNothing) {
  CSongDocument* a = nullptr;
  CSongDocument* b = nullptr;
  ASSERT_EQ(App().CreateSongFromTemplate(&a), 0);
  ASSERT_EQ(App().CreateSongFromTemplate(&b), 0);
  a->SetModifiedFlag(TRUE);
  b->SetModifiedFlag(TRUE);
  MessageBoxes::Answers() = {IDNO, IDCANCEL};
  EXPECT_FALSE(App().ExitApplication());
  EXPECT_EQ(MessageBoxes::Shown().size(), 2u);
  EXPECT_EQ(App().GetSongCount(), 2);
  EXPECT_FALSE(App().IsExiting());
  EXPECT_TRUE(a->IsModified());
  EXPECT_TRUE(b->IsModified());
}

}  // namespace
