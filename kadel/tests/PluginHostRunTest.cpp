// The articulation plug-in on the program's own plug-in host: KadelProc5.so, registered by
// zepregsvr, is created by class identifier through the plug-in manager of a song opened from a
// MIDI file that csvmidi made; the phrase is converted through the host interfaces the
// document offers, and the song written back as a standard MIDI file reads in midicsv.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "interfaces/MPClient.h"
#include "kadel/params/KadelRulPrm.h"
#include "kadel/shell/KadelCoreMN.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/shell/KadelProc5Settings.h"
#include "kadel/shell/ProcDocAccess.h"
#include "kadel/tests/ModuleRegistration.h"
#include "kadel/tests/fake/HostFixture.h"
#include "kadel/tests/fake/PhraseRun.h"
#include "kadel/ui/KadelUiIds.h"
#include "kadel/ui/ProcDialog.h"
#include "kadel/ui/ProcProgressDlg.h"
#include "kadel/ui/TimeRangeDlg.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/PluginManager.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/File.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/PropPage.h"
#include "platform/com/Com.h"
#include "testing/FaultyEventList.h"
#include "testing/ToolCheck.h"

namespace {

using zep::kadel::test::PhraseRun;
using zep::kadel::test::TestView;

std::vector<std::string> g_messages;
int RecordMessage(const char* text, const char*, UINT) {
  g_messages.emplace_back(text);
  return 1;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// 960 ticks to the quarter, 4/4 at tempo 120; on track 2 (channel 0) four notes of velocity 80
// and 900 ticks.
const char* const kPhraseCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n"
    "2, 960, Note_on_c, 0, 60, 80\n2, 1860, Note_off_c, 0, 60, 0\n"
    "2, 1920, Note_on_c, 0, 64, 80\n2, 2820, Note_off_c, 0, 64, 0\n"
    "2, 2880, Note_on_c, 0, 67, 80\n2, 3780, Note_off_c, 0, 67, 0\n"
    "2, 3840, Note_on_c, 0, 72, 80\n2, 4740, Note_off_c, 0, 72, 0\n"
    "2, 4740, End_track\n0, 0, End_of_file\n";

const char* const kAccentAndHalve =
    "#set:900\n#prob:1\n#exp1:CKadelExpStresVeloNoteRel( 1{_thisEvnt}, 20)\n"
    "#set:901\n#prob:1\n#exp1:CKadelExpDurRel( 1{_thisEvnt}, 50)\n";

// The fields of every line midicsv writes for the file.
std::vector<std::vector<std::string>> MidicsvLines(const std::string& path) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(Output("midicsv '" + path + "'"));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string x; std::getline(fields, x, ',');) f.push_back(x.substr(x.find_first_not_of(' ')));
    out.push_back(f);
  }
  return out;
}

// "time key velocity duration channel" of every note midicsv reads in the file, times at 960 to
// the quarter, notes paired first-on first-off.
std::vector<std::string> MidicsvNotes(const std::string& path) {
  std::vector<std::string> notes;
  std::map<std::pair<int, int>, std::vector<std::pair<long long, int>>> open;
  long long division = 0;
  for (const std::vector<std::string>& f : MidicsvLines(path)) {
    if (f.size() < 6) continue;
    if (f[2] == "Header") division = std::stoll(f[5]);
    const bool on = f[2] == "Note_on_c", off = f[2] == "Note_off_c";
    if (!division || !(on || off)) continue;
    const long long t = std::stoll(f[1]) * 960 / division;
    const int ch = std::stoi(f[3]), key = std::stoi(f[4]), vel = std::stoi(f[5]);
    auto& q = open[{ch, key}];
    if (on && vel > 0) {
      q.push_back({t, vel});
    } else if (!q.empty()) {
      notes.push_back(std::to_string(q.front().first) + " " + std::to_string(key) + " " +
                      std::to_string(q.front().second) + " " + std::to_string(t - q.front().first) + " " +
                      std::to_string(ch));
      q.erase(q.begin());
    }
  }
  return notes;
}

class PluginHostRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("csvmidi") && zep::testing::HaveCommand("midicsv"),
                     "csvmidi and midicsv (package midicsv)");
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    g_messages.clear();
    zep::kadel::SetMessageBoxHook(RecordMessage);
    char tmpl[] = "/tmp/kadel_hostrun_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    ASSERT_EQ(zep::kadel::test::RegSvr(zep::kadel::test::ModuleArg()), 0)
        << "zepregsvr or the module is missing in " << zep::kadel::test::BinDir();
    m_app.InitInstance();

    std::ofstream(m_dir + "/phrase.csv") << m_csv;
    ASSERT_EQ(std::system(("csvmidi '" + m_dir + "/phrase.csv' '" + m_dir + "/phrase.mid'").c_str()), 0);
    m_doc = new CBrevanoDoc;
    m_doc->SetMainWindow(&m_window);
    m_window.SetDocument(m_doc);
    SongFileState state;
    ASSERT_TRUE(OpenSongFile(*m_doc, (m_dir + "/phrase.mid").c_str(), &state));
    // The user selects the block of the phrase's track.
    POSITION track = m_doc->Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(track);
    ASSERT_NE(track, nullptr);
    m_track = SongList<CTrack>::GetAt(track);
    ASSERT_EQ(m_track->Blocks().GetCount(), 1);
    m_doc->SelectBlock(track, m_track->Blocks().GetHeadPosition());

    // The plug-in as the program opens it: by its registry entry, without its window.
    CPluginEnumrater* registry = GetPluginRegistry();
    ASSERT_NE(registry, nullptr);
    const POSITION entry = registry->FindByClsid(zep::GuidToString(CLSID_KadelProc5Doc).c_str());
    ASSERT_NE(entry, nullptr) << "the module's class is not listed";
    CPluginManager* manager = m_doc->GetMasterPluginManager();
    const POSITION instance = manager->OpenPlugin(registry->GetAt(entry)->m_info.listIndex, FALSE);
    ASSERT_NE(instance, nullptr);
    IMPClient* client = manager->Instances().GetAt(instance)->m_info.client;
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(client->QueryInterface(IID_IProcDocAccess, reinterpret_cast<void**>(&m_access)), S_OK);
    ASSERT_EQ(m_access->GetDocument(&m_document), S_OK);
    ASSERT_NE(m_document->GetEventList(), nullptr);
    m_view = std::make_unique<TestView>(m_document->GetTimeInfo());
    m_view->selChanged = 0;
    m_view->dataChanged = 0;
    NewRun();
  }

  // The user selects the phrase track's first block, and only it.
  void SelectPhraseBlock() {
    POSITION track = m_doc->Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(track);
    m_doc->ClearBlockSelection();
    m_doc->SelectBlock(track, m_track->Blocks().GetHeadPosition());
  }

  // The run as a window newly opened on the plug-in drives it.
  void NewRun() {
    m_run = std::make_unique<PhraseRun>(m_document->GetEventList(), m_document->GetTimeInfo(),
                                        m_document->GetClientInfo(), m_document->GetClientServices(), m_document,
                                        m_view.get());
  }

  void TearDown() override {
    m_run.reset();
    CKadelEditorUtil::SetView(nullptr);
    CKadelEditorUtil::SetEditorMgr(nullptr);
    CKadelEditorUtil::SetPref(nullptr);
    if (m_access) m_access->Release();
    delete m_doc;  // closes the plug-in
    zep::kadel::SetMessageBoxHook(nullptr);
    if (!m_dir.empty()) std::system(("rm -rf '" + m_dir + "'").c_str());
  }

  std::string UndoName() {
    WCHAR* name = nullptr;
    if (FAILED(m_document->GetEventList()->GetUndoName(&name, FALSE)) || !name) return "";
    std::string s;
    for (const WCHAR* c = name; *c; ++c) s += static_cast<char>(*c);
    CoTaskMemFree(name);
    return s;
  }

  // Loads the parameter set as a .prm into the document, as the window's Open does, and runs
  // the rule text the document writes from it, which has the named set.
  void RunPreset(CKadelRulPrmSet& preset, const std::string& set);

  // The song as a standard MIDI file, as midicsv reads its notes.
  std::vector<std::string> SavedNotes(const char* name) {
    const std::string path = m_dir + "/" + name;
    SongFileState state;
    EXPECT_TRUE(WriteMidiFile(*m_doc, path.c_str(), FILETYPE_SMF1, state));
    return MidicsvNotes(path);
  }

  // The song of the run, as csvmidi text.
  const char* m_csv = kPhraseCsv;
  zep::kadel::test::ScopedDataHome m_dataHome{"kadel_hostrun"};
  StandInApp m_app;
  StandInFrame m_window;
  CBrevanoDoc* m_doc = nullptr;
  CTrack* m_track = nullptr;
  IProcDocAccess* m_access = nullptr;
  CKadelProc5Document* m_document = nullptr;
  std::unique_ptr<TestView> m_view;
  std::unique_ptr<PhraseRun> m_run;
  std::string m_dir;
};

// The phrase accented and halved.
const std::vector<std::string> kAccentedAndHalved = {"960 60 100 450 0", "1920 64 100 450 0",
                                                     "2880 67 100 450 0", "3840 72 100 450 0"};

TEST_F(PluginHostRun, ThePhraseIsAccentedAndHalvedInOneUndoStepAndSavesAsAMidiFile) {
  const std::vector<std::string> original = {"960 60 80 900 0", "1920 64 80 900 0", "2880 67 80 900 0",
                                             "3840 72 80 900 0"};
  const std::vector<std::string>& processed = kAccentedAndHalved;
  ASSERT_EQ(SavedNotes("before.mid"), original);
  const POSITION source = m_track->Blocks().GetHeadPosition();

  ASSERT_EQ(m_run->Run(kAccentAndHalve), 0) << (g_messages.empty() ? "" : g_messages.back());
  EXPECT_TRUE(g_messages.empty());
  EXPECT_EQ(UndoName(), "Phrasewise");
  // The output block stands in the source block's place.
  ASSERT_EQ(m_track->Blocks().GetCount(), 1);
  EXPECT_NE(m_track->Blocks().GetHeadPosition(), source);
  EXPECT_EQ(SavedNotes("after.mid"), processed);

  // A repeat with the same seed replaces the output with the same notes.
  const auto texts = m_run->Texts();
  ASSERT_EQ(m_run->Run(kAccentAndHalve), 0) << (g_messages.empty() ? "" : g_messages.back());
  EXPECT_EQ(m_run->Texts(), texts);
  EXPECT_EQ(m_track->Blocks().GetCount(), 1);
  EXPECT_EQ(SavedNotes("again.mid"), processed);

  // Each run was one step: undoing both gives the song as it was read.
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(SavedNotes("undone.mid"), original);
}

// A run taken back by Undo leaves the song as it was read; the restored block selected again and
// run by a fresh window's run gives what the first run gave, in one block.
TEST_F(PluginHostRun, ARunAfterItsUndoGivesWhatTheFirstRunGave) {
  const std::vector<std::string>& processed = kAccentedAndHalved;
  ASSERT_EQ(m_run->Run(kAccentAndHalve), 0) << (g_messages.empty() ? "" : g_messages.back());
  ASSERT_EQ(SavedNotes("first.mid"), processed);
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  ASSERT_EQ(m_track->Blocks().GetCount(), 1);
  SelectPhraseBlock();
  NewRun();
  ASSERT_EQ(m_run->Run(kAccentAndHalve), 0) << (g_messages.empty() ? "" : g_messages.back());
  EXPECT_EQ(m_track->Blocks().GetCount(), 1);
  EXPECT_EQ(SavedNotes("second.mid"), processed);
}

// ---- The window on the program's plug-in host

// What the window's message boxes said ("text|type"), and the answers given them (IDOK when none
// is queued).
std::vector<std::string> g_boxes;
std::deque<int> g_answers;
int RecordBox(const char* text, const char*, UINT type) {
  g_boxes.push_back(std::string(text ? text : "") + "|" + std::to_string(type));
  if (g_answers.empty()) return IDOK;
  const int answer = g_answers.front();
  g_answers.pop_front();
  return answer;
}
// A box of the module's string `id` as the window shows it.
std::string Box(UINT id, UINT type) {
  CString text;
  text.LoadString(id);
  return text.str() + "|" + std::to_string(type);
}

// The window as the program shows it: the page made by its class from the registered module,
// given the plug-in, in a page host. Its controls are driven by their messages.
class PluginHostPanel : public PluginHostRun {
 protected:
  void SetUp() override {
    PluginHostRun::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    g_boxes.clear();
    g_answers.clear();
    zep::kadel::SetMessageBoxHook(RecordBox);
    GUID pageClass{};
    ASSERT_TRUE(zep::GuidFromString("{6B12A340-117F-11D5-A8E9-0040CA1DE3C8}", &pageClass));
    ASSERT_EQ(CoCreateInstance(pageClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                               reinterpret_cast<void**>(&m_page)),
              S_OK);
    ASSERT_TRUE(m_top.CreateEx(0, nullptr, "host window", WS_POPUP, 0, 0, 720, 500, nullptr, nullptr));
    ASSERT_TRUE(m_pages.Create(&m_top, CRect(0, 0, 700, 480), 1));
    IUnknown* objects[] = {m_access};
    ASSERT_EQ(m_pages.SetPage(m_page, 1, objects), S_OK);
    // The frame's view is the panel.
    HWND frame = ::GetWindow(m_pages.m_hWnd, GW_CHILD);
    ASSERT_NE(frame, nullptr);
    m_panel = ::GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(m_panel, nullptr);
  }

  void TearDown() override {
    if (m_page) {
      m_pages.ReleasePage();
      m_page->Release();
    }
    if (m_pages.GetSafeHwnd()) m_pages.DestroyWindow();
    if (m_top.GetSafeHwnd()) m_top.DestroyWindow();
    PluginHostRun::TearDown();
  }

  // Picks an instrument, genre and type by their places in the panel's lists.
  void Choose(int inst, int genre, int type) {
    const std::pair<UINT, int> picks[] = {{zep::kadel::ui::kInstList, inst},
                                          {zep::kadel::ui::kGenreList, genre},
                                          {zep::kadel::ui::kTypeList, type}};
    for (const auto& [id, index] : picks) {
      auto* list = dynamic_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(m_panel, static_cast<int>(id))));
      ASSERT_NE(list, nullptr) << id;
      ASSERT_LT(index, list->GetCount()) << id;
      list->SetCurSel(index);
      ::SendMessage(m_panel, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
    }
  }

  // The run's progress dialog while it is shown.
  static HWND Progress() {
    HWND found = nullptr;
    ::EnumWindows(
        [](HWND h, LPARAM out) {
          if (!::GetDlgItem(h, static_cast<int>(zep::kadel::ui::kProgressBar))) return TRUE;
          *reinterpret_cast<HWND*>(out) = h;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  // Presses the run button and lets the progress dialog wind down, as its timer would.
  void Run() {
    HWND button = ::GetDlgItem(m_panel, static_cast<int>(zep::kadel::ui::kRunButton));
    ASSERT_NE(button, nullptr);
    ::SendMessage(m_panel, WM_COMMAND, MAKEWPARAM(zep::kadel::ui::kRunButton, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    for (int i = 0; i < 20 && Progress(); ++i) {
      ::SendMessage(Progress(), WM_TIMER, zep::kadel::ui::CProcProgressDlg::kTimerId, 0);
      AfxPumpPending();
    }
    EXPECT_EQ(Progress(), nullptr);
  }

  // No bracket of the run is left open on the song: no edit, and an edit of the test's own is
  // granted (none is over a read of this thread). The probe's empty step leaves no trace.
  ::testing::AssertionResult LockFree() {
    if (m_doc->GetUndoDepth() != 0) return ::testing::AssertionFailure() << "an edit is open";
    const int steps = m_doc->GetUndoStepCount();
    IMPEventList* list = m_document->GetEventList();
    if (list->BeginEdit(1, u"probe") != S_OK) return ::testing::AssertionFailure() << "an edit is refused";
    list->EndEdit(TRUE);
    if (m_doc->GetUndoStepCount() != steps) return ::testing::AssertionFailure() << "the probe left a step";
    return ::testing::AssertionSuccess();
  }

  // Waits for the plug-in to hear of the song's changes.
  ::testing::AssertionResult Heard() {
    auto heard = [&] { return m_document->GetDataChangeFlag() != 0; };
    for (int i = 0; i < 3000 && !heard(); ++i) {
      m_window.DispatchPosted();
      AfxPumpPending();
      if (!heard()) usleep(10000);
    }
    return heard() ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "no change was heard";
  }

  // The time-range list below the pages (the window holding the first range's start box).
  HWND RangeList() const {
    HWND found = nullptr;
    ::EnumChildWindows(
        m_panel,
        [](HWND h, LPARAM out) {
          if (::GetDlgCtrlID(h) != static_cast<int>(zep::kadel::ui::CKadelTimeRangeDlg::kStart[0])) return TRUE;
          *reinterpret_cast<HWND*>(out) = ::GetParent(h);
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  IPropertyPage* m_page = nullptr;
  CWnd m_top;
  CPropertyPageHost m_pages;
  HWND m_panel = nullptr;
};

// The window opens on the guitar's type (its bends and stress) over the selected phrase: the run
// is one undo step that Undo takes back.
TEST_F(PluginHostPanel, ThePanelsRunButtonWritesOneUndoStepThatUndoTakesBack) {
  const std::vector<std::string> original = SavedNotes("before.mid");
  Run();
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  EXPECT_EQ(UndoName(), "Phrasewise");
  const std::vector<std::string> played = SavedNotes("played.mid");
  // The same four keys, played: their times, velocities and lengths are the type's.
  EXPECT_NE(played, original);
  auto keys = [](const std::vector<std::string>& notes) {
    std::vector<int> out;
    for (const std::string& n : notes) {
      std::istringstream in(n);
      long long time = 0;
      int key = 0;
      in >> time >> key;
      out.push_back(key);
    }
    return out;
  };
  EXPECT_EQ(keys(played), keys(original));
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(SavedNotes("undone.mid"), original);
}

// The program's default preferences level the velocities at 64 before the check type adds 20;
// it halves the lengths.
const std::vector<std::string> kChecked = {"960 60 84 450 0", "1920 64 84 450 0", "2880 67 84 450 0",
                                           "3840 72 84 450 0"};
const std::vector<std::string> kRead = {"960 60 80 900 0", "1920 64 80 900 0", "2880 67 80 900 0",
                                        "3840 72 80 900 0"};
constexpr int kCheckType = 4;  // the check type's instrument

// Runs of the check type one after another: a repeat replaces its output; a write the song
// refuses keeps the user's last run; after an edit the run asks, and No changes nothing. No run
// leaves its progress dialog or a bracket on the song behind.
TEST_F(PluginHostPanel, RepeatsReplaceTheirOutputAndFailuresKeepTheLastRun) {
  ASSERT_NO_FATAL_FAILURE(Choose(kCheckType, 0, 0));
  struct Step {
    const char* what;
    std::function<void()> before;  // what the user or the song does before run is pressed
    std::vector<std::string> lastBoxes;
    int newSteps;
    const char* undoName;
    std::vector<std::string> notes = kChecked;
  } steps[] = {
      {"the first run", nullptr, {}, 1, "Phrasewise"},
      {"a repeat", nullptr, {}, 1, "Phrasewise"},
      // Another reader holds the song on this thread: the write is refused before any change.
      // The lock's own refusal shows before the window's.
      {"a refused write",
       [this] { ASSERT_EQ(m_document->GetEventList()->BeginEdit(0, nullptr), S_OK); },
       {Box(zep::kadel::ui::kIdsWriteBackFailed, 0x30)}, 0, "Phrasewise"},
      // The reader goes; the user renames the track and selects its block again.
      {"an edit, answered No",
       [this] {
         ASSERT_EQ(m_document->GetEventList()->EndEdit(TRUE), S_OK);
         POSITION track = m_doc->Tracks().GetHeadPosition();
         SongList<CTrack>::GetNext(track);
         TrackData d;
         ASSERT_TRUE(m_doc->GetTrackData(track, &d));
         d.name = "Lead";
         {
           CSongDocEdit edit(m_doc, 1, "Rename");
           ASSERT_NE(m_doc->SetTrackData(track, &d, FALSE), nullptr);
         }
         SelectPhraseBlock();
         ASSERT_TRUE(Heard());
         g_answers = {IDNO};
       },
       {Box(zep::kadel::ui::kIdsChangedGoOn, 0x24)}, 1, "Rename"},
      // Yes starts over from the song as it is now: the selected output is played again in its
      // place.
      {"the same, answered Yes", [] { g_answers = {IDYES}; },
       {Box(zep::kadel::ui::kIdsChangedGoOn, 0x24)}, 1, "Phrasewise",
       {"960 60 84 224 0", "1920 64 84 224 0", "2880 67 84 224 0", "3840 72 84 224 0"}},
  };
  int undoSteps = m_doc->GetUndoStepCount();
  for (const Step& s : steps) {
    g_boxes.clear();
    if (s.before) {
      ASSERT_NO_FATAL_FAILURE(s.before()) << s.what;
    }
    Run();
    const size_t last = std::min(g_boxes.size(), s.lastBoxes.size());
    EXPECT_EQ(std::vector<std::string>(g_boxes.end() - static_cast<std::ptrdiff_t>(last), g_boxes.end()), s.lastBoxes)
        << s.what;
    if (s.lastBoxes.empty()) {
      EXPECT_TRUE(g_boxes.empty()) << s.what << ": " << g_boxes.front();
    }
    EXPECT_EQ(m_doc->GetUndoStepCount(), undoSteps + s.newSteps) << s.what;
    undoSteps = m_doc->GetUndoStepCount();
    EXPECT_EQ(UndoName(), s.undoName) << s.what;
    EXPECT_EQ(m_track->Blocks().GetCount(), 1) << s.what;
    EXPECT_EQ(SavedNotes("run.mid"), s.notes) << s.what;
    EXPECT_EQ(Progress(), nullptr) << s.what;
    if (std::string(s.what) != "a refused write") {
      EXPECT_TRUE(LockFree()) << s.what;
    }
  }
  // Every run was one step: undoing them and the rename gives the song as it was read.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(SavedNotes("undone.mid"), kRead);
}

// The window's run taken back by Undo: with the restored block selected again, the next run asks
// and, answered Yes, gives what the first run gave, in one block in the source's place.
TEST_F(PluginHostPanel, ARunAfterItsUndoAndAReselectionGivesWhatTheFirstRunGave) {
  ASSERT_NO_FATAL_FAILURE(Choose(kCheckType, 0, 0));
  Run();
  ASSERT_EQ(SavedNotes("first.mid"), kChecked);
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  ASSERT_EQ(SavedNotes("undone.mid"), kRead);
  SelectPhraseBlock();
  ASSERT_TRUE(Heard());
  g_boxes.clear();
  g_answers = {IDYES};
  Run();
  EXPECT_EQ(g_boxes, std::vector<std::string>{Box(zep::kadel::ui::kIdsChangedGoOn, 0x24)});
  EXPECT_EQ(UndoName(), "Phrasewise");
  EXPECT_EQ(m_track->Blocks().GetCount(), 1);
  EXPECT_EQ(SavedNotes("second.mid"), kChecked);
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(SavedNotes("undone2.mid"), kRead);
}

// A selected note is played in its block's place: the block's other notes stay as they were,
// and Undo gives the song back.
TEST_F(PluginHostPanel, ASelectedNoteIsReplacedInsideItsBlock) {
  ASSERT_NO_FATAL_FAILURE(Choose(kCheckType, 0, 0));
  POSITION track = m_doc->Tracks().GetHeadPosition();
  SongList<CTrack>::GetNext(track);
  const POSITION block = m_track->Blocks().GetHeadPosition();
  m_doc->ClearBlockSelection();
  m_doc->ClearEventSelection();
  m_doc->SelectEvent(track, block, m_doc->GetFirstEventPosition(track, block));
  Run();
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  EXPECT_EQ(UndoName(), "Phrasewise");
  EXPECT_EQ(m_track->Blocks().GetCount(), 1);
  EXPECT_EQ(SavedNotes("played.mid"), (std::vector<std::string>{"960 60 84 450 0", "1920 64 80 900 0",
                                                                 "2880 67 80 900 0", "3840 72 80 900 0"}));
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(SavedNotes("undone.mid"), kRead);
}

// A rule file loaded by hand leaves no type chosen: each run asks for its rule file again.
// Cancelled, it writes nothing and leaves no box, dialog or bracket; answered, it runs the file.
TEST_F(PluginHostPanel, WithoutAChosenTypeTheRunAsksForItsRuleFile) {
  ASSERT_NO_FATAL_FAILURE(Choose(kCheckType, 0, 0));
  const std::string rules = zep::kadel::test::BinDir() + "/Check_Accent.rul";
  CFileDialog::SetAutoAnswer(rules.c_str());
  ::SendMessage(m_panel, WM_COMMAND, zep::kadel::ui::kCmdLoadRules, 0);
  ASSERT_TRUE(g_boxes.empty()) << g_boxes.front();
  const int steps = m_doc->GetUndoStepCount();
  CFileDialog::SetAutoAnswer("");
  Run();
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  EXPECT_EQ(m_doc->GetUndoStepCount(), steps);
  EXPECT_EQ(SavedNotes("cancelled.mid"), kRead);
  EXPECT_EQ(Progress(), nullptr);
  EXPECT_TRUE(LockFree());
  CFileDialog::SetAutoAnswer(rules.c_str());
  Run();
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  EXPECT_EQ(m_doc->GetUndoStepCount(), steps + 1);
  EXPECT_EQ(SavedNotes("chosen.mid"), kChecked);
  EXPECT_TRUE(LockFree());
}

// Two time ranges, the second without rules at first: each range runs its own.
TEST_F(PluginHostPanel, EachTimeRangeRunsItsOwnRules) {
  ASSERT_NO_FATAL_FAILURE(Choose(kCheckType, 0, 0));
  Run();
  ASSERT_EQ(SavedNotes("first.mid"), kChecked);
  HWND ranges = RangeList();
  ASSERT_NE(ranges, nullptr);
  using Ranges = zep::kadel::ui::CKadelTimeRangeDlg;
  auto text = [&](UINT id) {
    char buf[64] = {};
    ::GetWindowText(::GetDlgItem(ranges, static_cast<int>(id)), buf, sizeof buf);
    return std::string(buf);
  };
  auto command = [&](UINT id, UINT code) {
    ::SendMessage(ranges, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(ranges, static_cast<int>(id))));
  };
  auto type = [&](UINT id, const char* typed) {
    ::SetWindowText(::GetDlgItem(ranges, static_cast<int>(id)), typed);
    command(id, EN_KILLFOCUS);
  };
  // One range over the phrase's block, to its last note's end.
  EXPECT_EQ(text(Ranges::kStart[0]), "1/01/000");
  EXPECT_EQ(text(Ranges::kEnd[0]), "2/01/450");
  // A second range below the first; they meet at the third note.
  command(Ranges::kAdd[1], BN_CLICKED);
  type(Ranges::kEnd[0], "1/4/0");
  type(Ranges::kStart[1], "1/4/0");
  EXPECT_EQ(text(Ranges::kEnd[0]), "1/04/000");
  EXPECT_EQ(text(Ranges::kStart[1]), "1/04/000");
  const int steps = m_doc->GetUndoStepCount();
  Run();
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  // The second range has no rules yet: its notes keep their lengths at the levelled velocity.
  EXPECT_EQ(SavedNotes("halves.mid"), (std::vector<std::string>{"960 60 84 450 0", "1920 64 84 450 0",
                                                                "2880 67 64 900 0", "3840 72 64 900 0"}));
  EXPECT_EQ(m_doc->GetUndoStepCount(), steps + 1);
  // The second range takes the type's rule file too.
  command(Ranges::kFile[1], BN_CLICKED);
  EXPECT_FALSE(text(Ranges::kFile[1]).empty());
  Run();
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  EXPECT_EQ(SavedNotes("both.mid"), kChecked);
  EXPECT_EQ(m_doc->GetUndoStepCount(), steps + 2);
  EXPECT_TRUE(LockFree());
}

// The phrase's song with two notes on track 3, a controller alone on track 4 and notes on seven
// channels on track 5.
std::string RefusalSong() {
  std::string csv = kPhraseCsv;
  csv.replace(csv.find("Header, 1, 2,"), 13, "Header, 1, 5,");
  csv.insert(csv.find("0, 0, End_of_file"),
             "3, 0, Start_track\n"
             "3, 960, Note_on_c, 1, 48, 80\n3, 1860, Note_off_c, 1, 48, 0\n"
             "3, 2880, Note_on_c, 1, 55, 80\n3, 3780, Note_off_c, 1, 55, 0\n"
             "3, 3780, End_track\n"
             "4, 0, Start_track\n4, 960, Control_c, 2, 7, 100\n4, 960, End_track\n"
             "5, 0, Start_track\n"
             "5, 0, Note_on_c, 3, 60, 80\n5, 240, Note_off_c, 3, 60, 0\n"
             "5, 480, Note_on_c, 4, 60, 80\n5, 720, Note_off_c, 4, 60, 0\n"
             "5, 960, Note_on_c, 5, 60, 80\n5, 1200, Note_off_c, 5, 60, 0\n"
             "5, 1440, Note_on_c, 6, 60, 80\n5, 1680, Note_off_c, 6, 60, 0\n"
             "5, 1920, Note_on_c, 7, 60, 80\n5, 2160, Note_off_c, 7, 60, 0\n"
             "5, 2400, Note_on_c, 8, 60, 80\n5, 2640, Note_off_c, 8, 60, 0\n"
             "5, 2880, Note_on_c, 10, 60, 80\n5, 3120, Note_off_c, 10, 60, 0\n"
             "5, 3120, End_track\n");
  return csv;
}

class PluginHostPanelRefusals : public PluginHostPanel {
 protected:
  PluginHostPanelRefusals() { m_csv = m_song.c_str(); }
  const std::string m_song = RefusalSong();
  POSITION Track(int index) const {
    POSITION p = m_doc->Tracks().GetHeadPosition();
    for (int i = 0; i < index && p; ++i) SongList<CTrack>::GetNext(p);
    return p;
  }
  POSITION Block(int track) const { return m_doc->GetFirstBlockPosition(Track(track)); }
  // The user's selection: the blocks (track, block) and the first events of the blocks of the
  // tracks given.
  void Select(std::vector<std::pair<POSITION, POSITION>> blocks, std::vector<int> eventTracks = {}) {
    m_doc->ClearBlockSelection();
    m_doc->ClearEventSelection();
    for (const auto& [track, block] : blocks) m_doc->SelectBlock(track, block);
    for (int t : eventTracks)
      m_doc->SelectEvent(Track(t), Block(t), m_doc->GetFirstEventPosition(Track(t), Block(t)));
  }
};

// Selections the run cannot take: each says why in one box and leaves the song, its undo steps
// and its lock as they were, with no progress dialog shown.
TEST_F(PluginHostPanelRefusals, SelectionsTheRunCannotTakeSayWhyAndChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(Choose(kCheckType, 0, 0));
  // A link block on track 3 that plays the phrase's block.
  POSITION link = nullptr;
  {
    BlockData d;
    d.type = BLOCK_LINK;
    d.start = 7680;
    d.end = 11520;
    d.linkTrack = Track(1);
    d.linkBlock = Block(1);
    CSongDocEdit edit(m_doc, 1, "Link");
    link = m_doc->InsertBlock(Track(2), &d, TRUE, 0, nullptr);
  }
  ASSERT_NE(link, nullptr);
  struct Case {
    const char* what;
    std::function<void()> select;
    UINT message;
  } cases[] = {
      {"nothing selected", [&] { Select({}); }, zep::kadel::ui::kIdsNothingSelected},
      {"blocks on two tracks", [&] { Select({{Track(1), Block(1)}, {Track(2), Block(2)}}); },
       zep::kadel::ui::kIdsSeveralTracks},
      {"events on two tracks", [&] { Select({}, {1, 2}); }, zep::kadel::ui::kIdsSeveralTracks},
      // Either one alone would leave the other out without a word.
      {"a block on one track and an event on another", [&] { Select({{Track(1), Block(1)}}, {2}); },
       zep::kadel::ui::kIdsSeveralTracks},
      {"a block without notes", [&] { Select({{Track(3), Block(3)}}); }, zep::kadel::ui::kIdsNoNoteBlock},
      {"a link block", [&] { Select({{Track(2), link}}); }, zep::kadel::ui::kIdsLinkBlock},
      {"notes on seven channels", [&] { Select({{Track(4), Block(4)}}); }, zep::kadel::ui::kIdsTooManyChannels},
  };
  const std::vector<std::string> before = SavedNotes("before.mid");
  const int steps = m_doc->GetUndoStepCount();
  for (const Case& c : cases) {
    g_boxes.clear();
    c.select();
    Run();
    EXPECT_EQ(g_boxes, std::vector<std::string>{Box(c.message, 0x30)}) << c.what;
    EXPECT_EQ(SavedNotes("after.mid"), before) << c.what;
    EXPECT_EQ(m_doc->GetUndoStepCount(), steps) << c.what;
    EXPECT_EQ(Progress(), nullptr) << c.what;
    EXPECT_TRUE(LockFree()) << c.what;
  }
  // A conductor track the host cannot read: the phrase's notes cannot be converted.
  auto* panel = dynamic_cast<zep::kadel::ui::CProcDialog*>(CWnd::FromHandle(m_panel));
  ASSERT_NE(panel, nullptr);
  // Reading the events of its track fails, as it does in a song the host cannot read.
  using zep::testing::FaultyEventList;
  FaultyEventList unreadable(m_document->GetEventList());
  const POSITION conductor = Track(0);
  unreadable.m_refuse = [conductor](FaultyEventList::Call call, int level, const MPOBJECTID* ids) {
    const bool read = call == FaultyEventList::kGetFirst || call == FaultyEventList::kGetNext ||
                      call == FaultyEventList::kGetPrev || call == FaultyEventList::kGet;
    return read && level == MPLEVEL_EVENT && ids && ids->track == conductor;
  };
  panel->SetEventList(&unreadable);
  g_boxes.clear();
  Select({{Track(1), Block(1)}});
  Run();
  panel->SetEventList(m_document->GetEventList());
  EXPECT_EQ(g_boxes, std::vector<std::string>{Box(zep::kadel::ui::kIdsNotConvertible, 0x30)});
  EXPECT_EQ(SavedNotes("unread.mid"), before);
  EXPECT_EQ(m_doc->GetUndoStepCount(), steps);
  EXPECT_EQ(Progress(), nullptr);
  EXPECT_TRUE(LockFree());
  // Track 3's own block alone runs next (the phrase's block, which the link plays, is not one
  // the song lets go).
  g_boxes.clear();
  Select({{Track(2), Block(2)}});
  Run();
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  EXPECT_EQ(m_doc->GetUndoStepCount(), steps + 1);
  EXPECT_EQ(UndoName(), "Phrasewise");
}

// A write refused before it changes anything (the song changed under the window) leaves the
// last run's step alone: the song drops the empty step, so the top step is the user's run.
TEST_F(PluginHostRun, AWriteRefusedBeforeAnyChangeKeepsTheLastRunAndItsUndoStep) {
  const std::vector<std::string> processed = {"960 60 100 450 0", "1920 64 100 450 0", "2880 67 100 450 0",
                                              "3840 72 100 450 0"};
  ASSERT_EQ(m_run->Run(kAccentAndHalve), 0) << (g_messages.empty() ? "" : g_messages.back());
  const int steps = m_doc->GetUndoStepCount();
  const int index = m_doc->GetUndoIndex();
  ASSERT_EQ(SavedNotes("first.mid"), processed);

  m_view->dataChanged = 1;
  EXPECT_NE(m_run->Run(kAccentAndHalve), 0);
  ASSERT_FALSE(g_messages.empty());
  EXPECT_EQ(m_doc->GetUndoStepCount(), steps);
  EXPECT_EQ(m_doc->GetUndoIndex(), index);
  EXPECT_EQ(UndoName(), "Phrasewise");
  EXPECT_EQ(SavedNotes("kept.mid"), processed);
}

// A parameter file written by the parameter classes, with only the velocity offset on, loaded into
// the plug-in's document: the rule text the document writes from it raises every velocity of the
// phrase in one undo step.
// A parameter set with every rule that its defaults switch on off, for a run of one family.
void EverythingOff(CKadelRulPrmSet& p) {
  CKadelRulPrmChoking& c = p.choking;
  for (auto off : {&CKadelRulPrmChoking::SetSameLongOn, &CKadelRulPrmChoking::SetJumpOn, &CKadelRulPrmChoking::SetOctUpOn,
                   &CKadelRulPrmChoking::SetFourthUpOn, &CKadelRulPrmChoking::SetLongOn,
                   &CKadelRulPrmChoking::SetSameSameOn, &CKadelRulPrmChoking::SetDoubleSlideOn,
                   &CKadelRulPrmChoking::SetStartSlideOn, &CKadelRulPrmChoking::SetStartBendOn})
    (c.*off)(0);
  c.quarterOn = 0;
  CKadelRulPrmVelo& v = p.velocity;
  for (int32_t* on : {&v.offsetOn, &v.shortNoteOn, &v.longNoteOn, &v.phraseEndOn, &v.creDimOn, &v.creDim2On,
                      &v.veloFilterOn, &v.harmoTopOn, &v.harmoMeloOn, &v.creAreaOn, &v.harmoBaseOn, &v.veloMeanOn,
                      &v.normVeloOn, &v.randomOn, &v.measureStressOn})
    *on = 0;
  CKadelRulPrmGroove& g = p.groove;
  for (int32_t* on : {&g.m_bChordShift, &g.m_bRandomTiming, &g.m_bCutGate1, &g.m_bCutGateAll, &g.m_bCutSame,
                      &g.m_bCrossAccent})
    *on = 0;
  p.tempo.m_InitTempoSw = 0;
  CKadelRulPrmStroke& st = p.stroke;
  for (int32_t* on : {&st.m_StrokeSw, &st.m_Arp3Sw, &st.m_Arp4Sw, &st.m_CutMute1Sw, &st.m_CutMute2Sw, &st.m_CutMute3Sw,
                      &st.m_CutMute4Sw, &st.m_ThinSw, &st.m_BaseGenSw, &p.hammer.m_HamGenSw, &p.hammer.m_HamTrilSw,
                      &p.hammer.m_HamCromaSw, &p.hammer.m_DoubleHamSw, &p.fretNoise.m_NoiseSw, &p.fretNoise.m_Noise2Sw,
                      &p.fingering.m_FngrMonoSw, &p.fingering.m_FngrChordSw})
    *on = 0;
}

// The fields of every midicsv line of the file whose record type is `type`.
std::vector<std::vector<std::string>> MidicsvRecords(const std::string& path, const std::string& type) {
  std::vector<std::vector<std::string>> out;
  for (std::vector<std::string>& f : MidicsvLines(path))
    if (f.size() > 2 && f[2] == type) out.push_back(std::move(f));
  return out;
}

// "time value" of every controller-64 event in the file.
std::vector<std::string> MidicsvPedal(const std::string& path) {
  std::vector<std::string> out;
  for (const auto& f : MidicsvRecords(path, "Control_c"))
    if (f.size() == 6 && f[4] == "64") out.push_back(f[1] + " " + f[5]);
  return out;
}

// Loads the parameter set as a .prm into the document, as the window's Open does.
void LoadPrm(CKadelProc5Document* document, CKadelRulPrmSet& preset) {
  CMemFile out;
  {
    CArchive ar(&out, CArchive::store);
    preset.Serialize(ar);
    ar.Close();
  }
  const ULONGLONG size = out.GetLength();
  BYTE* bytes = out.Detach();
  std::vector<BYTE> file(bytes, bytes + size);
  free(bytes);
  CMemFile in(file.data(), static_cast<UINT>(file.size()));
  CArchive ar(&in, CArchive::load);
  ASSERT_EQ(document->Serialize(ar), 1);
  ar.Close();
}

void PluginHostRun::RunPreset(CKadelRulPrmSet& preset, const std::string& set) {
  LoadPrm(m_document, preset);
  CString rules;
  m_document->BuildRuleText(rules);
  ASSERT_NE(rules.str().find("#name:" + set), std::string::npos) << set;
  ASSERT_EQ(m_run->Run(rules.str()), 0) << (g_messages.empty() ? "" : g_messages.back());
}

TEST_F(PluginHostRun, AParameterFilesVelocityOffsetReachesTheSong) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  preset.velocity.offsetOn = 1;
  preset.velocity.offsetAmount = 12;
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "offsetVelo"));
  EXPECT_EQ(UndoName(), "Phrasewise");
  EXPECT_EQ(SavedNotes("offset.mid"), (std::vector<std::string>{"960 60 92 900 0", "1920 64 92 900 0",
                                                                "2880 67 92 900 0", "3840 72 92 900 0"}));
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(SavedNotes("undone.mid"), (std::vector<std::string>{"960 60 80 900 0", "1920 64 80 900 0",
                                                                "2880 67 80 900 0", "3840 72 80 900 0"}));
}

// Four sixteenths and a quarter at 960 ticks to the quarter.
const char* const kSixteenthsCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n"
    "2, 960, Note_on_c, 0, 60, 80\n2, 1200, Note_off_c, 0, 60, 0\n"
    "2, 1200, Note_on_c, 0, 62, 80\n2, 1440, Note_off_c, 0, 62, 0\n"
    "2, 1440, Note_on_c, 0, 64, 80\n2, 1680, Note_off_c, 0, 64, 0\n"
    "2, 1680, Note_on_c, 0, 65, 80\n2, 1920, Note_off_c, 0, 65, 0\n"
    "2, 1920, Note_on_c, 0, 67, 80\n2, 2880, Note_off_c, 0, 67, 0\n"
    "2, 2880, End_track\n0, 0, End_of_file\n";

class PluginHostRunSixteenths : public PluginHostRun {
 protected:
  PluginHostRunSixteenths() { m_csv = kSixteenthsCsv; }
};

// Even sixteenths are swung by the swing rate: each pair's split moves from the middle to the
// rate's share of the pair (0.6 of 480 ticks here), the first note ending and the second starting
// there; the quarter after them is no target note and stays.
TEST_F(PluginHostRunSixteenths, EvenSixteenthsAreSwungByTheRate) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  preset.groove.m_bSwingOn = 1;
  preset.groove.m_dSwingRate = 0.6;
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "swing"));
  EXPECT_EQ(SavedNotes("swing.mid"), (std::vector<std::string>{"960 60 80 288 0", "1248 62 80 192 0",
                                                               "1440 64 80 288 0", "1728 65 80 192 0",
                                                               "1920 67 80 960 0"}));
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(SavedNotes("undone.mid"), (std::vector<std::string>{"960 60 80 240 0", "1200 62 80 240 0",
                                                                "1440 64 80 240 0", "1680 65 80 240 0",
                                                                "1920 67 80 960 0"}));
}

// Eighths at 960 ticks to the quarter.
const char* const kEighthsCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n"
    "2, 960, Note_on_c, 0, 60, 80\n2, 1440, Note_off_c, 0, 60, 0\n"
    "2, 1440, Note_on_c, 0, 62, 80\n2, 1920, Note_off_c, 0, 62, 0\n"
    "2, 1920, Note_on_c, 0, 64, 80\n2, 2400, Note_off_c, 0, 64, 0\n"
    "2, 2400, Note_on_c, 0, 65, 80\n2, 2880, Note_off_c, 0, 65, 0\n"
    "2, 2880, Note_on_c, 0, 67, 80\n2, 3840, Note_off_c, 0, 67, 0\n"
    "2, 3840, End_track\n0, 0, End_of_file\n";

class PluginHostRunEighths : public PluginHostRun {
 protected:
  PluginHostRunEighths() { m_csv = kEighthsCsv; }
};

// Everything off but the groove, the other of its two kinds switched off and its derived
// amounts and note value worked out again.
void OneGrooveOnly(CKadelRulPrmSet& p, int32_t CKadelRulPrmGroove::*other) {
  EverythingOff(p);
  p.groove.m_bGrooveOn = 1;
  p.groove.*other = 0;
  p.groove.Update();
  p.groove.ResetGrooveNote();
}

// The grooving note alone, its unit an eighth (half the grid time): each eighth is a unit note
// followed one unit later by the next and is cut to 48 percent of the unit; the quarter that ends
// the phrase keeps its whole unit and the cut unit for the rest.
TEST_F(PluginHostRunEighths, UnitNotesAreCutAndThePhrasesLastNoteKeepsItsWholeUnits) {
  CKadelRulPrmSet preset;
  OneGrooveOnly(preset, &CKadelRulPrmGroove::m_bGroovNote2);
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "GroovingNote"));
  EXPECT_EQ(SavedNotes("groove.mid"), (std::vector<std::string>{"960 60 80 230 0", "1440 62 80 230 0",
                                                                "1920 64 80 230 0", "2400 65 80 230 0",
                                                                "2880 67 80 710 0"}));
}

// The groove by beat position alone: each eighth is cut to the rate of the rhythm position of its
// off time, the pattern of positions 1 to 4 repeating beyond them, so the eighth ending in
// position 5 takes position 1's 0.70; the others, and the quarter's last unit, take 0.95.
TEST_F(PluginHostRunEighths, NotesAreCutByTheRateOfTheirOffTimesPosition) {
  CKadelRulPrmSet preset;
  OneGrooveOnly(preset, &CKadelRulPrmGroove::m_bGroovingNote);
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "GroovNote2"));
  EXPECT_EQ(SavedNotes("groove.mid"), (std::vector<std::string>{"960 60 80 456 0", "1440 62 80 456 0",
                                                                "1920 64 80 336 0", "2400 65 80 456 0",
                                                                "2880 67 80 936 0"}));
}

// A piano part at 960 ticks to the quarter: two three-note chords two beats apart, then a rest
// and one last note.
const char* const kPianoCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n"
    "2, 960, Note_on_c, 0, 48, 80\n2, 960, Note_on_c, 0, 55, 80\n2, 960, Note_on_c, 0, 64, 80\n"
    "2, 2760, Note_off_c, 0, 48, 0\n2, 2760, Note_off_c, 0, 55, 0\n2, 2760, Note_off_c, 0, 64, 0\n"
    "2, 2880, Note_on_c, 0, 50, 80\n2, 2880, Note_on_c, 0, 57, 80\n2, 2880, Note_on_c, 0, 65, 80\n"
    "2, 4680, Note_off_c, 0, 50, 0\n2, 4680, Note_off_c, 0, 57, 0\n2, 4680, Note_off_c, 0, 65, 0\n"
    "2, 7680, Note_on_c, 0, 60, 80\n2, 8580, Note_off_c, 0, 60, 0\n"
    "2, 8580, End_track\n0, 0, End_of_file\n";

class PluginHostRunPiano : public PluginHostRun {
 protected:
  PluginHostRunPiano() { m_csv = kPianoCsv; }
};

TEST_F(PluginHostRunPiano, ThePedalGoesDownAndUpAroundTheChords) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  preset.instrumentCategory = 1;
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "execPedalOn"));
  EXPECT_EQ(UndoName(), "Phrasewise");
  (void)SavedNotes("pedal.mid");
  // Each chord lifts the pedal just before it and puts it down just after; the second chord,
  // before the rest, lifts it a group time after its end; the last note, after the rest, puts it
  // down as the chords do and lifts it a group time after its end.
  EXPECT_EQ(MidicsvPedal(m_dir + "/pedal.mid"), (std::vector<std::string>{"940 0", "1040 127", "2860 0", "2960 127",
                                                                          "5640 0", "7660 0", "7760 127", "9540 0"}));
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  (void)SavedNotes("undone.mid");
  EXPECT_TRUE(MidicsvPedal(m_dir + "/undone.mid").empty());
}

// One long note of four beats at 960 ticks to the quarter.
const char* const kLongNoteCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 960, Note_on_c, 0, 64, 80\n2, 4800, Note_off_c, 0, 64, 0\n"
    "2, 4800, End_track\n0, 0, End_of_file\n";

class PluginHostRunLongNote : public PluginHostRun {
 protected:
  PluginHostRunLongNote() { m_csv = kLongNoteCsv; }
};

// Everything off but the vibrato, with only the given variants of it on.
void VibratoOnly(CKadelRulPrmSet& preset, int vib1, int glissMono, int glissPoly) {
  EverythingOff(preset);
  preset.fingering.m_FngrChordSw = 0;
  CKadelRulPrmVibrato& v = preset.vibrato;
  v.m_bVibrato = 1;
  v.m_bVib1 = vib1;
  v.m_bVib2 = 0;
  v.SetGmSwitch(glissMono);
  v.SetGpSwitch(glissPoly);
  v.SetFbSwitch(0);
}

TEST_F(PluginHostRunLongNote, AVibratoPastesTheLibraryCurve) {
  CKadelRulPrmSet preset;
  VibratoOnly(preset, 1, 0, 0);
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "vibrato1"));
  (void)SavedNotes("vibrato.mid");
  const auto bends = MidicsvRecords(m_dir + "/vibrato.mid", "Pitch_bend_c");
  // The curve swings both ways around the centre within the note, after its delay.
  ASSERT_GT(bends.size(), 8u);
  int above = 0, below = 0;
  for (const auto& f : bends) {
    const long t = std::stol(f[1]);
    const int value = std::stoi(f[4]);
    EXPECT_GE(t, 960) << t;
    EXPECT_LE(t, 4800) << t;
    above += value > 8192;
    below += value < 8192;
  }
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  (void)SavedNotes("undone.mid");
  EXPECT_TRUE(MidicsvRecords(m_dir + "/undone.mid", "Pitch_bend_c").empty());
}

// The library's falling glissando ("Sdn5nt.mid"): seventeen pitch-bend points, and its falling
// expression ("GlisDn.mid") on controller 11, from 127 down to 0 in even steps.
const int kFallBend[17] = {8192, 8160, 8064, 7904, 7680, 7392, 7040, 6624, 6144,
                           5600, 4992, 4320, 3584, 2784, 1920, 992, 0};
const int kFallExpression[17] = {127, 119, 111, 103, 95, 87, 79, 71, 64, 56, 48, 40, 32, 24, 16, 8, 0};

// Runs the phrase with only the glissando vibrato of a single line (`mono`) or of a two-note
// chord switched on, the choking group's slide page at `slidePage` (0 keeps it), and expects the
// falling curves at `times` (the points of the library curves each shows), then the bend and the
// expression back at `back`. Undo takes every bend away.
class PluginHostRunGlissando : public PluginHostRun {
 protected:
  void ExpectFall(bool mono, double slidePage, const std::vector<long>& times, const std::vector<int>& points,
                  double depth, long back) {
    CKadelRulPrmSet preset;
    VibratoOnly(preset, 0, mono ? 1 : 0, mono ? 0 : 1);
    if (slidePage) preset.choking.pageSetting[11] = slidePage;
    preset.vibrato.m_bGmPhrase = m_phraseTests;
    ASSERT_NO_FATAL_FAILURE(RunPreset(preset, mono ? "vibGlissMono" : "vibGliss2Poly"));
    (void)SavedNotes("fall.mid");
    m_bends = MidicsvRecords(m_dir + "/fall.mid", "Pitch_bend_c");
    std::vector<std::string> bends, expression, expectedBends, expectedExpression;
    for (const auto& f : m_bends)
      if (std::stol(f[1]) >= times.front()) bends.push_back(f[1] + " " + f[4]);
    for (const auto& f : MidicsvRecords(m_dir + "/fall.mid", "Control_c"))
      if (f.size() == 6 && f[4] == "11" && std::stol(f[1]) >= times.front()) expression.push_back(f[1] + " " + f[5]);
    // The expression curve is centred on 64, scaled by the depth and added to the full 127 the
    // part plays at.
    for (size_t i = 0; i < times.size(); ++i) {
      const long e = std::min(127L, std::lround(127 + (kFallExpression[points[i]] - 64) * depth / 100));
      expectedBends.push_back(std::to_string(times[i]) + " " + std::to_string(kFallBend[points[i]]));
      expectedExpression.push_back(std::to_string(times[i]) + " " + std::to_string(e));
    }
    expectedBends.push_back(std::to_string(back) + " 8192");
    expectedExpression.push_back(std::to_string(back) + " 127");
    EXPECT_EQ(bends, expectedBends);
    EXPECT_EQ(expression, expectedExpression);
    ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
    (void)SavedNotes("undone.mid");
    EXPECT_TRUE(MidicsvRecords(m_dir + "/undone.mid", "Pitch_bend_c").empty());
  }
  std::vector<std::vector<std::string>> m_bends;
  // The single-line glissando's phrase tests.
  int8_t m_phraseTests = 0;
};

// At 960 ticks to the quarter: a long note, a lower one after it and a higher one after that.
const char* const kFallingCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 960, Note_on_c, 0, 64, 80\n2, 4800, Note_off_c, 0, 64, 0\n"
    "2, 4800, Note_on_c, 0, 62, 80\n2, 5700, Note_off_c, 0, 62, 0\n"
    "2, 5760, Note_on_c, 0, 64, 80\n2, 6660, Note_off_c, 0, 64, 0\n"
    "2, 6660, End_track\n0, 0, End_of_file\n";

class PluginHostRunFalling : public PluginHostRunGlissando {
 protected:
  PluginHostRunFalling() { m_csv = kFallingCsv; }
};

TEST_F(PluginHostRunFalling, ALongNoteBeforeALowerOneFallsAlongTheLibraryCurves) {
  // The glissando is 0.33 of a beat (159 ticks at the plug-in's 480 to the quarter, 318 here)
  // ending 20 ticks before the long note's end: the curve's points fitted into it, a point closer
  // than 20 ticks to the one before left out (the tenth), and the bend back to the centre just
  // before the next note. The expression falls at the same moments at depth 70.
  ExpectFall(true, 0, {4462, 4482, 4502, 4522, 4542, 4562, 4582, 4602, 4622, 4660, 4680, 4700, 4720, 4740, 4760, 4780},
             {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16}, 70, 4790);
  // Before it, the centre just before the note, then the vibrato of the glissando's own file
  // swinging both ways from its delay (0.17 of a beat) on; nothing on the other notes.
  ASSERT_GT(m_bends.size(), 24u);
  EXPECT_EQ(m_bends[0][1] + " " + m_bends[0][4], "950 8192");
  EXPECT_EQ(m_bends[1][1], "1122");
  int above = 0, below = 0;
  for (const auto& f : m_bends) {
    if (std::stol(f[1]) >= 4462) break;
    above += std::stoi(f[4]) > 8192;
    below += std::stoi(f[4]) < 8192;
  }
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
}

// The long note of the phrase above ends half a beat before the lower note: a rest.
const char* const kFallingBeforeRestCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 960, Note_on_c, 0, 64, 80\n2, 4320, Note_off_c, 0, 64, 0\n"
    "2, 4800, Note_on_c, 0, 62, 80\n2, 5700, Note_off_c, 0, 62, 0\n"
    "2, 5760, Note_on_c, 0, 64, 80\n2, 6660, Note_off_c, 0, 64, 0\n"
    "2, 6660, End_track\n0, 0, End_of_file\n";

class PluginHostRunFallingBeforeRest : public PluginHostRunGlissando {
 protected:
  PluginHostRunFallingBeforeRest() { m_csv = kFallingBeforeRestCsv; }
};

// With the phrase tests on, a long note falls when a rest follows it and the lower note after
// the rest moves on to the next within the interval and gap limits: the same curves, ending
// 20 ticks before the long note's end, and the centre again just before the lower note.
TEST_F(PluginHostRunFallingBeforeRest, WithThePhraseTestsALongNoteBeforeARestFalls) {
  m_phraseTests = 1;
  ExpectFall(true, 0, {3982, 4002, 4022, 4042, 4062, 4082, 4102, 4122, 4142, 4180, 4200, 4220, 4240, 4260, 4280, 4300},
             {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16}, 70, 4790);
}

// A two-note chord held for four beats, then a rest of a bar and one short note.
const char* const kTwoNoteChordCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 960, Note_on_c, 0, 60, 80\n2, 960, Note_on_c, 0, 64, 80\n"
    "2, 4800, Note_off_c, 0, 60, 0\n2, 4800, Note_off_c, 0, 64, 0\n"
    "2, 8640, Note_on_c, 0, 67, 80\n2, 9540, Note_off_c, 0, 67, 0\n"
    "2, 9540, End_track\n0, 0, End_of_file\n";

class PluginHostRunTwoNoteChord : public PluginHostRunGlissando {
 protected:
  PluginHostRunTwoNoteChord() { m_csv = kTwoNoteChordCsv; }
};

TEST_F(PluginHostRunTwoNoteChord, AChordBeforeARestFallsAlongTheLibraryCurves) {
  // The choking group's slide page at 0.5 over the glissando length 0.25 it refers to doubles
  // the glissando to half a beat (480 ticks) ending 20 ticks before the chord's end: all
  // seventeen points, 30 ticks apart; the bend back to the centre just before the note after the
  // rest. The expression at depth 10. Both notes lie on one string, so only one of them glides.
  std::vector<long> times;
  std::vector<int> points;
  for (int k = 0; k < 17; ++k) {
    times.push_back(4300 + 30 * k);
    points.push_back(k);
  }
  ExpectFall(false, 0.5, times, points, 10, 8630);
}

// A strings part (program 48) at 960 ticks to the quarter: a short, a middle and a long note.
const char* const kStringsCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 0, Program_c, 0, 48\n"
    "2, 1920, Note_on_c, 0, 60, 80\n2, 2400, Note_off_c, 0, 60, 0\n"
    "2, 3840, Note_on_c, 0, 64, 80\n2, 5240, Note_off_c, 0, 64, 0\n"
    "2, 7680, Note_on_c, 0, 67, 80\n2, 10080, Note_off_c, 0, 67, 0\n"
    "2, 10080, End_track\n0, 0, End_of_file\n";

class PluginHostRunStrings : public PluginHostRun {
 protected:
  PluginHostRunStrings() { m_csv = kStringsCsv; }
};

TEST_F(PluginHostRunStrings, StringNotesStartEarlierByTheirLength) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  preset.instrumentCategory = 2;
  preset.strumTime.m_ChordVeloSw = 0;
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "strTimeShift3"));
  // Strings1's shifts at tempo 120: 38, 49 and 89 ticks at 480 to the quarter for the three
  // length classes, each class on a generation of its own; notes this long keep their lengths.
  EXPECT_EQ(SavedNotes("strings.mid"), (std::vector<std::string>{"1844 60 80 480 0", "3742 64 80 1400 1",
                                                                 "7502 67 80 2400 2"}));
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(SavedNotes("undone.mid"), (std::vector<std::string>{"1920 60 80 480 0", "3840 64 80 1400 0",
                                                                "7680 67 80 2400 0"}));
}

// The same strings part at tempo 60: a note of 600 ticks (300 to the plug-in's 480) counts as
// twice that long, and one of 400 as 400.
const char* const kSlowStringsCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 1000000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 0, Program_c, 0, 48\n"
    "2, 1920, Note_on_c, 0, 60, 80\n2, 2520, Note_off_c, 0, 60, 0\n"
    "2, 3840, Note_on_c, 0, 64, 80\n2, 4240, Note_off_c, 0, 64, 0\n"
    "2, 4240, End_track\n0, 0, End_of_file\n";

class PluginHostRunSlowStrings : public PluginHostRun {
 protected:
  PluginHostRunSlowStrings() { m_csv = kSlowStringsCsv; }
};

TEST_F(PluginHostRunSlowStrings, AtTempo60ANoteCountsTwiceItsLength) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  preset.instrumentCategory = 2;
  preset.strumTime.m_ChordVeloSw = 0;
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "strTimeShift3"));
  // The 300-tick note counts as 600, so the middle class takes it (generation 1) and moves it by
  // its longer shift 49, halved by the tempo; the 200-tick note counts as 400, below 480: the
  // short class moves it by its longer shift 38, halved too.
  EXPECT_EQ(SavedNotes("slow.mid"), (std::vector<std::string>{"1870 60 80 600 1", "3802 64 80 400 0"}));
}

// Strings at 960 ticks to the quarter: a chord struck at once, then the same chord with its
// notes 6 ticks apart, as a player strikes it.
const char* const kStaggeredChordsCsv =
    "0, 0, Header, 1, 2, 960\n"
    "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 0, Program_c, 0, 48\n"
    "2, 1920, Note_on_c, 0, 48, 80\n2, 1920, Note_on_c, 0, 52, 80\n2, 1920, Note_on_c, 0, 55, 80\n"
    "2, 2720, Note_off_c, 0, 48, 0\n2, 2720, Note_off_c, 0, 52, 0\n2, 2720, Note_off_c, 0, 55, 0\n"
    "2, 3840, Note_on_c, 0, 48, 80\n2, 3846, Note_on_c, 0, 52, 80\n2, 3852, Note_on_c, 0, 55, 80\n"
    "2, 4640, Note_off_c, 0, 48, 0\n2, 4646, Note_off_c, 0, 52, 0\n2, 4652, Note_off_c, 0, 55, 0\n"
    "2, 4652, End_track\n0, 0, End_of_file\n";

class PluginHostRunStaggered : public PluginHostRun {
 protected:
  PluginHostRunStaggered() { m_csv = kStaggeredChordsCsv; }
};

TEST_F(PluginHostRunStaggered, TheStrumVelocityTakesNotesALittleApartAsOneChord) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  preset.instrumentCategory = 2;
  preset.strumTime.m_ChordVeloSw = 1;
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "strVeloChordNum"));
  // Each chord's velocities by key: the staggered chord's are those of the chord struck at once.
  std::map<int, std::vector<int>> byStart;
  for (const std::string& note : SavedNotes("chords.mid")) {
    std::istringstream in(note);
    int start = 0, key = 0, velocity = 0;
    in >> start >> key >> velocity;
    byStart[start < 3000 ? 0 : 1].push_back(key * 1000 + velocity);
  }
  ASSERT_EQ(byStart.size(), 2u);
  for (auto& [chord, keys] : byStart) std::sort(keys.begin(), keys.end());
  EXPECT_EQ(byStart[1], byStart[0]);
  EXPECT_NE(byStart[0], (std::vector<int>{48080, 52080, 55080})) << "the chord's size changed no velocity";
}

// A guitar part at 960 ticks to the quarter: three six-string chords a half note apart.
std::string GuitarCsv() {
  std::string csv =
      "0, 0, Header, 1, 2, 960\n"
      "1, 0, Start_track\n1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n1, 0, End_track\n"
      "2, 0, Start_track\n2, 0, Program_c, 0, 25\n";
  for (int at : {1920, 3840, 5760}) {
    for (int key : {40, 45, 50, 55, 59, 64})
      csv += "2, " + std::to_string(at) + ", Note_on_c, 0, " + std::to_string(key) + ", 80\n";
    for (int key : {40, 45, 50, 55, 59, 64})
      csv += "2, " + std::to_string(at + 1600) + ", Note_off_c, 0, " + std::to_string(key) + ", 0\n";
  }
  return csv + "2, 7680, End_track\n0, 0, End_of_file\n";
}

class PluginHostRunGuitar : public PluginHostRun {
 protected:
  PluginHostRunGuitar() { m_csv = m_guitar.c_str(); }
  std::string m_guitar = GuitarCsv();
};

TEST_F(PluginHostRunGuitar, ChordsAreStrummedFromTheLowestString) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  preset.fingering.m_FngrChordSw = 0;
  preset.stroke.m_StrokeSw = 1;
  preset.stroke.m_PageStrokeSw = 1;
  preset.stroke.m_StrokeDir = 0;
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "execCutAlt"));
  EXPECT_EQ(UndoName(), "Phrasewise");
  // Down strokes at 960 to the quarter: the lowest string 34 ticks early, the highest 8 late,
  // louder at the bottom. The first two chords ring on up to the next chord's notes, the last
  // keeps its ends; each less the gap of 8.
  std::vector<std::string> strum, plain;
  const int keys[6] = {40, 45, 50, 55, 59, 64}, shift[6] = {-34, -26, -16, -6, 0, 8}, velo[6] = {87, 85, 75, 75, 83, 83};
  for (int at : {1920, 3840, 5760})
    for (int k = 0; k < 6; ++k) {
      const int on = at + shift[k], end = at == 5760 ? at + 1600 - 8 : at + 1920 + shift[k] - 8;
      strum.push_back(std::to_string(on) + " " + std::to_string(keys[k]) + " " + std::to_string(velo[k]) + " " +
                      std::to_string(end - on) + " 0");
      plain.push_back(std::to_string(at) + " " + std::to_string(keys[k]) + " 80 1600 0");
    }
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(SavedNotes("strum.mid")), sorted(strum));
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(sorted(SavedNotes("undone.mid")), sorted(plain));
}

struct CsvNote {
  long at;
  int key;
  long length;
};

// A song at 960 ticks to the quarter: the conductor track's records, then on track 2 the part's
// records at tick 0 and the notes, of velocity 80 on channel 0. Both tracks end with the last note.
std::string SongCsv(const std::string& conductor, const std::string& part, const std::vector<CsvNote>& notes) {
  long end = 0;
  std::string track;
  for (const CsvNote& n : notes) {
    track += "2, " + std::to_string(n.at) + ", Note_on_c, 0, " + std::to_string(n.key) + ", 80\n";
    track += "2, " + std::to_string(n.at + n.length) + ", Note_off_c, 0, " + std::to_string(n.key) + ", 0\n";
    end = std::max(end, n.at + n.length);
  }
  const std::string last = std::to_string(end);
  return "0, 0, Header, 1, 2, 960\n1, 0, Start_track\n" + conductor + "1, " + last + ", End_track\n" +
         "2, 0, Start_track\n" + part + track + "2, " + last + ", End_track\n0, 0, End_of_file\n";
}

const char* const kFourFour = "1, 0, Time_signature, 4, 2, 24, 8\n1, 0, Tempo, 500000\n";

// Four notes of 900 ticks a beat apart from tick 960 in 4/4 at tempo 120; `conductor` and `part`
// are further records of the two tracks at tick 0.
std::string FourNotesCsv(const std::string& conductor, const std::string& part, std::initializer_list<int> keys) {
  std::vector<CsvNote> notes;
  long at = 960;
  for (int k : keys) {
    notes.push_back({at, k, 900});
    at += 960;
  }
  return SongCsv(kFourFour + conductor, part, notes);
}

// C, E flat, G and A flat under the conductor's key signature (none when `key` is empty).
std::string KeyPhraseCsv(const std::string& key) {
  return FourNotesCsv(key.empty() ? "" : "1, 0, Key_signature, " + key + "\n", "", {60, 63, 67, 68});
}

struct QuarterCase {
  const char* name;
  const char* key;  // the conductor's Key_signature fields
  std::vector<int> bent;
  int fingering;  // the chord fingering switch
};

class PluginHostRunQuarter : public PluginHostRun, public ::testing::WithParamInterface<QuarterCase> {
 protected:
  PluginHostRunQuarter() : m_keyCsv(KeyPhraseCsv(GetParam().key)) { m_csv = m_keyCsv.c_str(); }
  std::string m_keyCsv;
};

// Only the quarter-tone bend on, with and without the fingering: a note a minor third or a
// minor seventh above the key's tonic rises over the last fifth of a beat before its end (at
// least its second half) to the group's 50 cents give or take its jitter of 5, ending 20 ticks
// at 480 to the quarter before the note's end; the other notes keep the centre. At the part's
// bend sensitivity of 12 semitones a cent is 8192 / 1200. Undo takes every bend away.
TEST_P(PluginHostRunQuarter, NotesAMinorThirdOrSeventhAboveTheTonicBendAQuarterTone) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  preset.fingering.m_FngrChordSw = GetParam().fingering;
  preset.choking.quarterOn = 1;
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "choQtr"));
  EXPECT_EQ(UndoName(), "Phrasewise");
  const std::vector<std::string> notes = SavedNotes("quarter.mid");
  ASSERT_EQ(notes.size(), 4u);
  const auto bends = MidicsvRecords(m_dir + "/quarter.mid", "Pitch_bend_c");
  std::vector<int> bent;
  for (const std::string& n : notes) {
    std::istringstream in(n);
    long on = 0, duration = 0;
    int key = 0, velocity = 0, channel = 0;
    in >> on >> key >> velocity >> duration >> channel;
    // The note's own bends: on its channel, while it sounds.
    std::vector<std::pair<long, int>> course;
    for (const auto& f : bends)
      if (std::stoi(f[3]) == channel && std::stol(f[1]) >= on && std::stol(f[1]) < on + duration)
        course.push_back({std::stol(f[1]), std::stoi(f[4])});
    if (course.empty()) continue;
    bent.push_back(key);
    EXPECT_EQ(course.front(), std::make_pair(on + 708, 8192)) << key;
    EXPECT_EQ(course.back().first, on + 860) << key;
    const int depth = course.back().second - 8192;
    EXPECT_GE(depth, 45 * 8192 / 1200) << key;
    EXPECT_LE(depth, 55 * 8192 / 1200 + 1) << key;
    for (size_t i = 1; i < course.size(); ++i) EXPECT_GT(course[i].second, course[i - 1].second) << key;
  }
  EXPECT_EQ(bent, GetParam().bent);
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  (void)SavedNotes("undone.mid");
  EXPECT_TRUE(MidicsvRecords(m_dir + "/undone.mid", "Pitch_bend_c").empty());
}

// No key signature is C major; A minor "0, minor"; F major "-1, major".
INSTANTIATE_TEST_SUITE_P(
    Keys, PluginHostRunQuarter,
    ::testing::Values(QuarterCase{"CMajor", "", {63}, 0}, QuarterCase{"AMinor", "0, \"minor\"", {60, 67}, 0},
                      QuarterCase{"FMajor", "-1, \"major\"", {63, 68}, 0},
                      QuarterCase{"CMajorFingered", "", {63}, 1},
                      QuarterCase{"AMinorFingered", "0, \"minor\"", {60, 67}, 1},
                      QuarterCase{"FMajorFingered", "-1, \"major\"", {63, 68}, 1}),
    [](const ::testing::TestParamInfo<QuarterCase>& info) { return std::string(info.param.name); });

// A song whose conductor changes the meter, at 960 ticks to the quarter: a bar of rest and a
// bar of quarter notes in 4/4, a bar of quarters in 3/4 (from 7680), a bar of eighths in 6/8
// (from 10560) and one note on the downbeat of a 4/4 bar (13440), all of velocity 80.
const long kMeterOnsets[] = {3840, 4800, 5760, 6720, 7680, 8640, 9600, 10560, 11040,
                             11520, 12000, 12480, 12960, 13440};
std::string MeterCsv() {
  std::vector<CsvNote> notes;
  for (long at : kMeterOnsets) notes.push_back({at, 60, 400});
  return SongCsv(std::string(kFourFour) +
                     "1, 7680, Time_signature, 3, 2, 24, 8\n1, 10560, Time_signature, 6, 3, 24, 8\n"
                     "1, 13440, Time_signature, 4, 2, 24, 8\n",
                 "", notes);
}

// Everything off but the stress page, the grid time read from the meter and the tempo.
CKadelRulPrmVelo& StressOnly(CKadelRulPrmSet& preset) {
  EverythingOff(preset);
  preset.fingering.m_FngrChordSw = 0;
  preset.beat.autoGridTime = 1;
  preset.velocity.stressPageOn = 1;
  return preset.velocity;
}

class PluginHostRunMeters : public PluginHostRun {
 protected:
  PluginHostRunMeters() { m_csv = m_meters.c_str(); }
  // The velocities of the notes in time order.
  std::vector<int> Velocities(const char* name) {
    std::vector<int> out;
    for (const std::string& n : SavedNotes(name)) {
      std::istringstream in(n);
      long on = 0;
      int key = 0, velocity = 0;
      in >> on >> key >> velocity;
      out.push_back(velocity);
    }
    return out;
  }
  // Each run of `runs` (the velocities it left, in order) was one step: Undo goes back through
  // them to the song as it was read, every velocity 80.
  void UndoEachRun(const std::vector<std::vector<int>>& runs) {
    for (size_t k = runs.size(); k-- > 0;) {
      ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
      EXPECT_EQ(Velocities("undone.mid"), k ? runs[k - 1] : std::vector<int>(runs[0].size(), 80)) << k;
    }
  }
  std::string m_meters = MeterCsv();
};

// The beat and measure stresses with the grid time read from the meter and the tempo (480
// ticks at the plug-in's 480 to the quarter in 4/4, 720 in 3/4 and 360 in 6/8, both triple):
// each note's place in its bar is counted in the beats of the meter in force (eighths in 6/8).
// - Beats: the first beat +8, the third +2, the others -8.
// - Grid cells: the same by cell (a cell of 3/4 holds one and a half quarters); a note that is
//   not the first of its cell counts as another beat.
// - Measure pattern: by half cell, the pattern 8, 0, 4, 0 repeating over the bar.
// Repeated runs start again from the song as it was read.
TEST_F(PluginHostRunMeters, StressesFollowTheMeterInForce) {
  struct Case {
    const char* set;
    int grid, strongBeats, measure;
    std::vector<int> velocities;
  } cases[] = {
      {"StresBeat1", 0, 1, 0, {88, 72, 82, 72, 88, 72, 82, 88, 72, 82, 72, 72, 72, 88}},
      {"StresGrpTime1", 1, 1, 0, {88, 72, 82, 72, 88, 72, 72, 88, 72, 72, 82, 72, 72, 88}},
      {"StresMeas", 1, 0, 1, {88, 84, 88, 84, 88, 80, 84, 88, 80, 84, 88, 80, 84, 88}},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet preset;
    CKadelRulPrmVelo& v = StressOnly(preset);
    v.grpTimeMode = c.grid;
    v.strongBeatStressOn = c.strongBeats;
    v.measureStressOn = c.measure;
    ASSERT_NO_FATAL_FAILURE(RunPreset(preset, c.set));
    EXPECT_EQ(UndoName(), "Phrasewise");
    EXPECT_EQ(Velocities("stressed.mid"), c.velocities) << c.set;
  }
  std::vector<std::vector<int>> runs;
  for (const Case& c : cases) runs.push_back(c.velocities);
  UndoEachRun(runs);
}

// A song in 3/4 that turns to 6/8 at bar 3 (tick 5760), at 960 ticks to the quarter: in bar 2
// a note on each of the first two beats and one in the second half of beat 2 held over the empty
// third beat; in bar 3 notes on eighths 1, 2 and 3 with one in the second half of the first,
// then one on the next bar's downbeat; all of velocity 80.
const std::pair<long, long> kSyncoNotes[] = {{2880, 900}, {3840, 400}, {4320, 1380}, {5760, 200}, {6000, 200},
                                             {6240, 400}, {6720, 400}, {8640, 400}};
std::string SyncoCsv() {
  std::vector<CsvNote> notes;
  for (auto [at, length] : kSyncoNotes) notes.push_back({at, 60, length});
  return SongCsv("1, 0, Time_signature, 3, 2, 24, 8\n1, 0, Tempo, 500000\n1, 5760, Time_signature, 6, 3, 24, 8\n", "",
                 notes);
}

class PluginHostRunSynco : public PluginHostRunMeters {
 protected:
  PluginHostRunSynco() { m_csv = m_synco.c_str(); }
  std::string m_synco = SyncoCsv();
};

// The beat stresses and the on- and off-beat stresses in beats of the meter in force, with and
// without counting a syncopation whose next beat is empty. At the default stress page the
// strong beats give +8 (the first) and +2 (the third), the others -8; on the beat +10, the first
// note in a second half 0 (the on/off page scales 16, 0 and -8 by 16 over their span of 24).
// The note held over the empty third beat of bar 2 syncopates onto it only when that counts:
// the next note, on the next bar's downbeat, lies outside the beat after. In 6/8 the eighths are
// the beats, so the note a sixteenth after the bar's start is in the first beat's second half.
// By grid cells (720 ticks in 3/4, 360 in 6/8 at 480 to the quarter): the second quarter of bar 2
// is in the second half of cell 1; in bar 3 the note on the second eighth precedes cell 2's empty
// start with the next note inside cell 2, a syncopation onto it that counts as on the cell, and
// that next note is then no first of its cell; a later note in a cell's first half gets -5.
TEST_F(PluginHostRunSynco, StressesCountTheBeatsOfTheMeterAndSyncopations) {
  struct Case {
    const char* set;
    int strong, onOff, synco, grid;
    std::vector<int> velocities;
  } cases[] = {
      {"StresBeat1", 1, 0, 0, 0, {88, 72, 72, 88, 72, 72, 82, 88}},
      {"StresBeat1", 1, 0, 1, 0, {88, 72, 82, 88, 72, 72, 82, 88}},
      {"StresOnBeat", 0, 1, 0, 0, {90, 90, 80, 90, 80, 90, 90, 90}},
      {"StresOnBeat", 0, 1, 1, 0, {90, 90, 90, 90, 80, 90, 90, 90}},
      {"StresOnGrpTime", 0, 1, 0, 1, {90, 80, 90, 90, 75, 90, 75, 90}},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet preset;
    CKadelRulPrmVelo& v = StressOnly(preset);
    v.grpTimeMode = static_cast<int8_t>(c.grid);
    v.strongBeatStressOn = c.strong;
    v.onOffBeatStressOn = c.onOff;
    v.syncoWhenNextEmpty = static_cast<int8_t>(c.synco);
    v.onBeatSyncoWhenNextEmpty = static_cast<int8_t>(c.synco);
    ASSERT_NO_FATAL_FAILURE(RunPreset(preset, c.set));
    EXPECT_EQ(Velocities("synco.mid"), c.velocities) << c.set << " " << c.synco;
  }
  std::vector<std::vector<int>> runs;
  for (const Case& c : cases) runs.push_back(c.velocities);
  UndoEachRun(runs);
}

// A guitar part (program 25): E and A above middle C, the A again and then `last`.
std::string SameKeyCsv(int last) { return FourNotesCsv("", "2, 0, Program_c, 0, 25\n", {64, 69, 69, last}); }

struct SameKeyCase {
  const char* name;
  int last;
  // "time key velocity duration channel"; the channel is the string (0 the highest).
  std::vector<std::string> notes;
  bool bent;
};

class PluginHostRunSameKeyUp : public PluginHostRun, public ::testing::WithParamInterface<SameKeyCase> {
 protected:
  PluginHostRunSameKeyUp() : m_keyCsv(SameKeyCsv(GetParam().last)) { m_csv = m_keyCsv.c_str(); }
  std::string m_keyCsv;
};

// The same-key-up bend and the beat stress on, with the chord fingering that places the notes,
// from a .prm written by the parameter classes. Before a B a tone up the fingering plays the
// first A a string lower, so the A repeats on another string and the B follows on that string:
// the first A is bent up into its pitch from 200 cents below (the bend's start just before the
// note) to the centre 0.33 of a beat after its onset (158 ticks at 480 to the quarter), at the
// part's bend sensitivity of 12 semitones, and nothing else bends. Before a G both A's lie on
// one string and nothing bends. The velocities are the beat stress's: the first beat +8, the
// third +2, the others -8, a bent note 4 more. Undo restores the song.
TEST_P(PluginHostRunSameKeyUp, ARepeatedKeyOnAnotherStringIsBentUpIntoItsPitch) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  preset.fingering.m_FngrChordSw = 1;
  CKadelRulPrmChoking& c = preset.choking;
  for (int32_t* off : {&c.dnDnOn, &c.upUpOn, &c.upUpDnOn, &c.sameDnOn, &c.downOn, &c.sameRestOn, &c.upSameOn}) *off = 0;
  c.sameUpOn = 1;
  c.SetJumpOn(1);
  CKadelRulPrmVelo& v = preset.velocity;
  v.stressPageOn = 1;
  v.strongBeatStressOn = 1;
  v.grpTimeMode = 0;
  const std::vector<std::string> original = SavedNotes("before.mid");
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "choSameUp"));
  EXPECT_EQ(UndoName(), "Phrasewise");
  EXPECT_EQ(SavedNotes("lick.mid"), GetParam().notes);
  std::vector<std::pair<long, int>> course;
  for (const auto& f : MidicsvRecords(m_dir + "/lick.mid", "Pitch_bend_c")) {
    EXPECT_EQ(f[3], "1") << f[1];
    course.push_back({std::stol(f[1]), std::stoi(f[4])});
  }
  if (GetParam().bent) {
    ASSERT_GT(course.size(), 2u);
    EXPECT_EQ(course.front(), std::make_pair(1910L, 8192 - 200 * 8192 / 1200));
    EXPECT_EQ(course.back(), std::make_pair(1920L + 316, 8192));
    for (size_t i = 1; i < course.size(); ++i) EXPECT_GT(course[i].second, course[i - 1].second) << course[i].first;
  } else {
    EXPECT_TRUE(course.empty());
  }
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(SavedNotes("undone.mid"), original);
  EXPECT_TRUE(MidicsvRecords(m_dir + "/undone.mid", "Pitch_bend_c").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Licks, PluginHostRunSameKeyUp,
    ::testing::Values(SameKeyCase{"ToneUp", 71,
                                  {"960 64 72 900 1", "1920 69 86 900 1", "2880 69 72 900 0", "3840 71 88 900 0"},
                                  true},
                      SameKeyCase{"ToneDown", 67,
                                  {"960 64 72 900 1", "1920 69 82 900 0", "2880 69 72 900 0", "3840 67 88 900 1"},
                                  false}),
    [](const ::testing::TestParamInfo<SameKeyCase>& info) { return std::string(info.param.name); });

// The module keeps its own folder when it loads: the phrase library is found beside the module
// whatever folder the program runs in.
TEST_F(PluginHostRun, TheLibraryIsBesideTheModuleWhateverTheCurrentFolder) {
  char real[PATH_MAX];
  ASSERT_NE(realpath((zep::kadel::test::BinDir() + "/KadelProc5.so").c_str(), real), nullptr);
  std::string folder = real;
  folder.erase(folder.find_last_of('/') + 1);
  EXPECT_EQ(std::string(CKadelProc5Settings::GetModuleFolder()), folder);
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(m_dir.c_str()), 0);
  CKadelCoreMN core(m_document, m_document->GetEventList(), m_document->GetTimeInfo(), m_document->GetClientInfo(),
                    m_document->GetClientServices());
  ASSERT_NE(core.PeekSetting(), nullptr);
  EXPECT_EQ(std::string(core.PeekSetting()->GetLibPath()), folder + "Lib/");
  ASSERT_EQ(chdir(here), 0);
}

}  // namespace

namespace {

// Ends of a song whose last notes bend: the performance settings and the phrase they bend.
struct LastBendCase {
  const char* name;
  std::string csv;
  const char* set;  // a rule set the settings bring
  void (*settings)(CKadelRulPrmSet&);
};

class PluginHostRunLastBend : public PluginHostRun, public ::testing::WithParamInterface<LastBendCase> {
 protected:
  PluginHostRunLastBend() { m_csv = GetParam().csv.c_str(); }
};

// After its last note a channel plays on at the centre: a song played after this one (or this
// one again from its start, on a sound module that keeps the channel's state) is in tune. Each
// channel that bends ends on the centre.
TEST_P(PluginHostRunLastBend, EveryChannelEndsOnTheCentre) {
  CKadelRulPrmSet preset;
  GetParam().settings(preset);
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, GetParam().set));
  (void)SavedNotes("bent.mid");
  std::map<int, std::pair<long, int>> lastBend;
  bool bent = false;
  for (const auto& f : MidicsvRecords(m_dir + "/bent.mid", "Pitch_bend_c")) {
    lastBend[std::stoi(f[3])] = {std::stol(f[1]), std::stoi(f[4])};
    bent = bent || f[4] != "8192";
  }
  ASSERT_TRUE(bent) << "nothing bent";
  for (const auto& [channel, bend] : lastBend)
    EXPECT_EQ(bend.second, 8192) << "channel " << channel << " at " << bend.first;
}

void QuarterToneOnly(CKadelRulPrmSet& preset) {
  EverythingOff(preset);
  preset.fingering.m_FngrChordSw = 0;
  preset.choking.quarterOn = 1;
}
// The notes on strings of their own, each string a channel.
void QuarterToneFingered(CKadelRulPrmSet& preset) {
  QuarterToneOnly(preset);
  preset.fingering.m_FngrChordSw = 1;
}
void LongVibrato(CKadelRulPrmSet& preset) { VibratoOnly(preset, 1, 0, 0); }
// The guitar's default bends without its hammer-ons.
void DefaultBends(CKadelRulPrmSet& preset) {
  CKadelRulPrmHammer& h = preset.hammer;
  h.m_HamGenSw = h.m_HamTrilSw = h.m_HamCromaSw = h.m_DoubleHamSw = 0;
}
void Defaults(CKadelRulPrmSet&) {}

INSTANTIATE_TEST_SUITE_P(
    Ends, PluginHostRunLastBend,
    ::testing::Values(
        // In F major the A flat, last, rises a quarter tone before its end.
        LastBendCase{"QuarterToneOnTheLastNote", KeyPhraseCsv("-1, \"major\""), "choQtr", QuarterToneOnly},
        LastBendCase{"QuarterToneOnTheLastNoteOfItsString", KeyPhraseCsv("-1, \"major\""), "choQtr",
                     QuarterToneFingered},
        LastBendCase{"VibratoOnTheLastNote", kLongNoteCsv, "vibrato1", LongVibrato},
        LastBendCase{"StepsUpAtTheEnd", FourNotesCsv("", "2, 0, Program_c, 0, 25\n", {64, 69, 71, 73}), "choSameUp",
                     DefaultBends},
        LastBendCase{"HammerOnsAtTheEnd", FourNotesCsv("", "2, 0, Program_c, 0, 25\n", {64, 69, 71, 73}), "choSameUp",
                     Defaults}),
    [](const ::testing::TestParamInfo<LastBendCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A guitar part (program 25) of two six-note chords of 900 ticks at 960 ticks to the quarter, the
// second at `secondAt` (by default two beats after the first: a rest of a beat and a little).
std::string TwoChordsCsv(std::initializer_list<int> first, std::initializer_list<int> second, int secondAt = 2880) {
  std::string part = "2, 0, Start_track\n2, 0, Program_c, 0, 25\n";
  for (const auto& [at, keys] : {std::pair{960, first}, std::pair{secondAt, second}}) {
    for (int k : keys) part += "2, " + std::to_string(at) + ", Note_on_c, 0, " + std::to_string(k) + ", 80\n";
    for (int k : keys) part += "2, " + std::to_string(at + 900) + ", Note_off_c, 0, " + std::to_string(k) + ", 0\n";
  }
  const std::string end = std::to_string(secondAt + 900);
  return std::string("0, 0, Header, 1, 2, 960\n1, 0, Start_track\n") + kFourFour + "1, " + end + ", End_track\n" +
         part + "2, " + end + ", End_track\n0, 0, End_of_file\n";
}

struct FretNoiseCase {
  const char* name;
  std::string csv;
  bool noise;
  int up;  // 1 for a jump up the neck
};

class PluginHostRunFretNoise : public PluginHostRun, public ::testing::WithParamInterface<FretNoiseCase> {
 protected:
  PluginHostRunFretNoise() { m_csv = GetParam().csv.c_str(); }
};

// Only the fret noise on, with the chord fingering that gives the chords their fret positions:
// where the hand jumps between the chords over the rest, the noise voice (program 120) sounds
// one short note (50 ticks at 480 to the quarter) 60 ticks before the second chord, its key about
// 60 and its velocity about 64, both higher for a jump up. Chords in one place make no noise.
TEST_P(PluginHostRunFretNoise, AJumpOfTheFrettingHandOverARestSoundsAFretNoise) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  preset.fingering.m_FngrChordSw = 1;
  preset.fretNoise.m_NoiseSw = 1;
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "FretNoise"));
  const std::vector<std::string> notes = SavedNotes("noise.mid");
  std::map<int, int> programs;
  for (const auto& f : MidicsvRecords(m_dir + "/noise.mid", "Program_c")) programs[std::stoi(f[3])] = std::stoi(f[4]);
  std::vector<std::string> noises;
  for (const std::string& n : notes) {
    std::istringstream in(n);
    long on = 0, duration = 0;
    int key = 0, velocity = 0, channel = 0;
    in >> on >> key >> velocity >> duration >> channel;
    if (programs.count(channel) && programs[channel] == 120) {
      noises.push_back(n);
      EXPECT_EQ(on, 2880 - 120) << n;
      EXPECT_EQ(duration, 100) << n;
      // The random offset moves the key by up to 10 and the velocity by up to 5 either way.
      const int up = GetParam().up;
      EXPECT_LE(std::abs(key - (60 + 10 * up)), 10) << n;
      EXPECT_LE(std::abs(velocity - (64 + 5 * up)), 5) << n;
    }
  }
  EXPECT_EQ(noises.size(), GetParam().noise ? 1u : 0u);
  ASSERT_EQ(m_document->GetEventList()->Undo(FALSE), S_OK);
  EXPECT_EQ(SavedNotes("undone.mid").size(), 12u);
}

INSTANTIATE_TEST_SUITE_P(
    Hand, PluginHostRunFretNoise,
    ::testing::Values(FretNoiseCase{"UpTheNeck", TwoChordsCsv({40, 47, 52, 56, 59, 64}, {52, 59, 64, 68, 71, 76}), true, 1},
                      FretNoiseCase{"DownTheNeck", TwoChordsCsv({52, 59, 64, 68, 71, 76}, {40, 47, 52, 56, 59, 64}), true, 0},
                      FretNoiseCase{"SamePlace", TwoChordsCsv({40, 47, 52, 56, 59, 64}, {40, 47, 52, 56, 59, 64}), false, 0},
                      // Without the rest the hand has no time to make a noise.
                      FretNoiseCase{"NoRest", TwoChordsCsv({40, 47, 52, 56, 59, 64}, {52, 59, 64, 68, 71, 76}, 1860), false,
                                    1}),
    [](const ::testing::TestParamInfo<FretNoiseCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A guitar part (program 25) of four three-note chords on the beats of the second bar at 960 ticks
// to the quarter, each held for the given length.
std::string FourChordsCsv(std::initializer_list<int> lengths) {
  std::vector<std::pair<long, std::string>> events;
  long at = 3840;
  for (int length : lengths) {
    for (int k : {52, 56, 59}) {
      events.push_back({at, "Note_on_c, 0, " + std::to_string(k) + ", 80"});
      events.push_back({at + length, "Note_off_c, 0, " + std::to_string(k) + ", 0"});
    }
    at += 960;
  }
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string part = "2, 0, Start_track\n2, 0, Program_c, 0, 25\n";
  for (const auto& [t, e] : events) part += "2, " + std::to_string(t) + ", " + e + "\n";
  const std::string end = std::to_string(events.back().first);
  return std::string("0, 0, Header, 1, 2, 960\n1, 0, Start_track\n") + kFourFour + "1, " + end + ", End_track\n" +
         part + "2, " + end + ", End_track\n0, 0, End_of_file\n";
}

struct PatternMuteCase {
  const char* name;
  std::string csv;
  std::vector<bool> muted;  // chord by chord
};

class PluginHostRunPatternMute : public PluginHostRun, public ::testing::WithParamInterface<PatternMuteCase> {
 protected:
  PluginHostRunPatternMute() { m_csv = GetParam().csv.c_str(); }
};

// The pattern mute with a mute on every sixteenth and room for long chords (up to two beats): a
// muted chord is cut short. A long chord on the beat followed by a short one is the exception
// and rings on; one followed by another long chord is muted like the short ones.
TEST_P(PluginHostRunPatternMute, ALongChordBeforeAShortOneRingsOn) {
  CKadelRulPrmSet preset;
  EverythingOff(preset);
  CKadelRulPrmStroke& st = preset.stroke;
  st.m_CutMute3Sw = 1;
  st.m_PageMuteSw = 1;
  st.m_Mute3Dir = 2;
  st.m_Mute3LenMax = 8.0;
  st.m_PageMuteRnd = 0;
  std::fill(std::begin(st.m_MuteRhythmPos), std::end(st.m_MuteRhythmPos), 1);
  const std::vector<std::string> before = SavedNotes("before.mid");
  ASSERT_NO_FATAL_FAILURE(RunPreset(preset, "exvCutMute3"));
  const std::vector<std::string> after = SavedNotes("muted.mid");
  ASSERT_EQ(after.size(), before.size());
  // "time key velocity duration channel": the chords' notes in time order.
  auto length = [](const std::string& n) {
    std::istringstream in(n);
    long on = 0, duration = 0;
    int key = 0, velocity = 0;
    in >> on >> key >> velocity >> duration;
    return duration;
  };
  for (size_t i = 0; i < after.size(); ++i) {
    if (GetParam().muted[i / 3]) EXPECT_LT(length(after[i]), length(before[i])) << after[i];
    else EXPECT_EQ(length(after[i]), length(before[i])) << after[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chords, PluginHostRunPatternMute,
    ::testing::Values(PatternMuteCase{"LongBeforeShort", FourChordsCsv({200, 600, 200, 200}), {true, false, true, true}},
                      PatternMuteCase{"LongBeforeLong", FourChordsCsv({200, 600, 600, 200}), {true, true, false, true}}),
    [](const ::testing::TestParamInfo<PatternMuteCase>& info) { return std::string(info.param.name); });

}  // namespace
