// What the shell tests share: the program's application object (one per process, as in
// ZepMain), a private folder per test, MIDI files made by csvmidi, answered message boxes, and
// closing every song frame between tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/TestHost.h"
#include "interfaces/TransportBar.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SongDocument.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongEvent.h"
#include "platform/afx/ui/App.h"
#include "platform/win32/Registry.h"
#include "testing/ToolCheck.h"

namespace zep::shell::test {

// Message boxes answer from this queue (IDOK when empty) and are recorded.
struct MessageBoxes {
  static std::deque<int>& Answers() {
    static std::deque<int> a;
    return a;
  }
  static std::vector<std::string>& Shown() {
    static std::vector<std::string> s;
    return s;
  }
  static int Hook(LPCTSTR text, LPCTSTR, UINT) {
    Shown().push_back(text ? text : "");
    if (Answers().empty()) return IDOK;
    const int a = Answers().front();
    Answers().pop_front();
    return a;
  }
};

// The update rule a menu item gets from a frame's routing.
struct UpdateProbe : CCmdUI {
  int enabled = -1, checked = -1;
  void Enable(BOOL on) override {
    enabled = on ? 1 : 0;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int c) override { checked = c; }
  void SetText(LPCTSTR) override {}
};

inline CBrevanoApp& App() { return *GetBrevanoApp(); }

// The application holds a system store of the test's own (kept in `path`) while this lives.
class ScopedSystemStore {
 public:
  explicit ScopedSystemStore(const std::string& path)
      : m_previous(App().SetSystemStore(std::make_unique<CSystemStore>(path))) {}
  ~ScopedSystemStore() { App().SetSystemStore(std::move(m_previous)); }
  ScopedSystemStore(const ScopedSystemStore&) = delete;
  ScopedSystemStore& operator=(const ScopedSystemStore&) = delete;

 private:
  std::unique_ptr<CSystemStore> m_previous;
};

// Whether `target`'s update rule enables command `id` (-1: no rule answered).
inline int CommandEnabled(CCmdTarget* target, UINT id) {
  UpdateProbe probe;
  probe.m_nID = id;
  target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  return probe.enabled;
}

// The tracks, the conductor first.
inline std::vector<POSITION> TrackPositions(CBrevanoDoc* song) {
  std::vector<POSITION> list;
  for (POSITION p = song->GetConductorTrack(); p;) {
    POSITION at = p;
    TrackData td;
    if (!song->GetNextTrackData(&p, &td)) break;
    list.push_back(at);
  }
  return list;
}

// The blocks of track n as "start-end" ("L" before a link block's).
inline std::string Blocks(CBrevanoDoc* song, size_t n) {
  POSITION track = TrackPositions(song).at(n);
  std::ostringstream out;
  for (POSITION p = song->GetFirstBlockPosition(track); p;) {
    BlockData bd;
    if (!song->GetNextBlockData(track, &p, &bd)) break;
    out << (bd.type == BLOCK_LINK ? "L" : "") << bd.start << "-" << bd.end << " ";
  }
  return out.str();
}

// The note events of a track's blocks, block by block (song times).
inline std::vector<SongEventData> TrackNotes(CBrevanoDoc* song, POSITION track) {
  std::vector<SongEventData> notes;
  for (POSITION b = song->GetFirstBlockPosition(track); b;) {
    POSITION block = b;
    BlockData bd;
    if (!song->GetNextBlockData(track, &b, &bd)) break;
    for (POSITION p = song->GetFirstEventPosition(track, block); p;) {
      SongEventData d;
      if (song->GetNextEvent(track, block, &p, &d, TRUE) && d.kind == EVK_NOTE) notes.push_back(d);
    }
  }
  return notes;
}

// Registers a transport bar component under its CLSID (subkeys sort by name: the names give the
// order of creation); a negative type writes no "Bar Type".
inline void RegisterTransportBar(const char* clsid, int barType) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (std::string(kTransportBarKey) + "\\" + clsid).c_str(), 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (barType >= 0) {
    const DWORD v = static_cast<DWORD>(barType);
    RegSetValueEx(key, "Bar Type", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  RegCloseKey(key);
}

inline std::string RunCommand(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Three named tracks (and the conductor) as csvmidi text.
inline const char* kThreeTrackCsv =
    "0, 0, Header, 1, 4, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 0, Title_t, \"Piano\"\n2, 0, Note_on_c, 0, 60, 90\n2, 1920, Note_off_c, 0, 60, 0\n"
    "2, 1920, End_track\n"
    "3, 0, Start_track\n3, 0, Title_t, \"Bass\"\n3, 960, Note_on_c, 1, 36, 90\n3, 3840, Note_off_c, 1, 36, 0\n"
    "3, 3840, End_track\n"
    "4, 0, Start_track\n4, 0, Title_t, \"Drums\"\n4, 0, Note_on_c, 9, 36, 100\n4, 240, Note_off_c, 9, 36, 0\n"
    "4, 240, End_track\n"
    "0, 0, End_of_file\n";

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from an empty profile (bar layouts, default file, recent files).
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VELTRA\\MERLUNE");
    App().Profile() = ProfileSettings();
    AfxSetMessageBoxHook(&MessageBoxes::Hook);
    MessageBoxes::Answers().clear();
    MessageBoxes::Shown().clear();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = std::filesystem::temp_directory_path() /
            ("zep_shell_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override {
    CloseAllSongs();
    std::filesystem::remove_all(m_dir);
  }
  static void CloseAllSongs() {
    MessageBoxes::Answers().clear();
    for (int guard = 0; App().GetSongCount() > 0 && guard < 50; ++guard) {
      CMainFrame* f = App().GetSongFrame(0);
      if (CSongDocument* d = f->GetSongDocument()) d->SetModifiedFlag(FALSE);
      f->SendMessage(WM_CLOSE);
      AfxPumpPending();
    }
    // The last frame's close holds the profile's writes for the program's exit, which a test
    // program reaches only after every test: they go out now, as the exit would write them.
    App().WriteHeldProfile();
    App().SetMainWindow(nullptr);
  }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  // A new empty song in its frame (the main window now), laid out at 1000 x 600.
  static CMainFrame* NewSong() {
    CSongDocument* doc = nullptr;
    EXPECT_EQ(App().CreateSongFromTemplate(&doc), 0);
    auto* frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
    EXPECT_NE(frame, nullptr);
    if (frame) {
      frame->SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOZORDER);
      frame->RecalcLayout();
    }
    return frame;
  }
  // A child's rectangle in the frame's client coordinates.
  static CRect ClientRectOf(CMainFrame* frame, CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    frame->ScreenToClient(&r);
    return r;
  }
  // A MIDI file made by csvmidi; empty when csvmidi is missing.
  std::string MakeMidi(const std::string& name, const std::string& csv = kThreeTrackCsv) {
    if (!zep::testing::HaveCommand("csvmidi")) return {};
    const std::string csvPath = Path(name + ".csv"), mid = Path(name);
    std::ofstream(csvPath) << csv;
    if (std::system(("csvmidi '" + csvPath + "' '" + mid + "'").c_str()) != 0) return {};
    return mid;
  }
  static std::vector<std::string> TrackNames(CBrevanoDoc& song);
  std::filesystem::path m_dir;
};

// The real engine module registered, its audio on the "Null Audio Driver" (as on a machine
// without a sound server), its MIDI devices the loopbacks.
inline void UseRealEngine() {
  ASSERT_EQ(engine::test::RegisterModule("EngineHub.so"), S_OK);
  ASSERT_EQ(engine::test::RegisterModule("zepasio.so"), S_OK);
  App().WriteProfileInt("Audio Setup", "I/O Mode", 0);
  App().WriteProfileString("Audio Setup", "Asio Device", "Null Audio Driver");
}

// That engine; it stops after each test.
class EngineShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UseRealEngine();
  }
  void TearDown() override {
    App().StopEngine();
    ShellTest::TearDown();
  }
};

inline std::vector<std::string> ShellTest::TrackNames(CBrevanoDoc& song) {
  std::vector<std::string> names;
  for (POSITION p = song.Tracks().GetHeadPosition(); p;) names.push_back(SongList<CTrack>::GetNext(p)->m_data.name);
  return names;
}

}  // namespace zep::shell::test
