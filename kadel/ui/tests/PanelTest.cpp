// The articulation window on a fake song: the page as the host drives it (made by class
// identifier from the registered module), the choice of instrument, genre and type from the
// built preset files, the run with its refusals, undo steps and progress, and the parameter
// files it loads and saves.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "framework/ui/MenuBar.h"
#include "kadel/params/KadelPreset.h"
#include "kadel/shell/KadelPref.h"
#include "kadel/shell/KadelProc.h"
#include "kadel/shell/KadelTimeMgr.h"
#include "kadel/tests/fake/FakeHost.h"
#include "kadel/ui/ProcProgressDlg.h"
#include "platform/win32/CodePage.h"
#include "kadel/ui/tests/PanelFixture.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/WindowImage.h"

namespace {

using namespace zep::kadel::ui;
using namespace zep::kadel::ui::test;

CWinApp theApp("ZepKadelUiTest");

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Panel : public PanelFixture {
 protected:
  // A folder of our own as the program folder, with a tree of the given types.
  struct TypeEntry {
    const char* name;
    const char* file;
    char kind;
  };
  void OwnPresetFolder(const std::vector<TypeEntry>& types) {
    char tmpl[] = "/tmp/kadel_ui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    CKadelPresetList<CKadelPresetInst> tree;
    CKadelPresetInst& inst = tree.Add();
    inst.name = "Inst";
    CKadelPresetGenre& genre = inst.genres.Add();
    genre.name = "Genre";
    for (const TypeEntry& t : types) {
      CKadelPresetType& type = genre.types.Add();
      type.name = t.name;
      type.fileName = t.file;
      type.fileKind = t.kind;
    }
    CFile file;
    ASSERT_TRUE(file.Open((m_dir + "/" + Text(kIdsTreeFile)).c_str(), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    tree.Serialize(ar);
    ar.Close();
    file.Close();
    CKadelProc5Settings::SetModuleFolder((m_dir + "/").c_str());
  }
  // The one stop box of a tree that could not be read, and a panel without choices or pages.
  static void ExpectTheTreeMessageAndNoChoices(CProcDialog* panel) {
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, Text(kIdsTreeFileMissing));
    EXPECT_EQ(g_boxes[0].type, 0x10u);
    EXPECT_EQ(panel->m_instCombo.GetCount(), 0);
    EXPECT_EQ(panel->m_typeCombo.GetCount(), 0);
    EXPECT_EQ(panel->GetPageCount(), 0);
    EXPECT_TRUE(panel->GetFilePath().IsEmpty());
  }
  // A parameter file in our folder whose parameters name the given instrument category.
  void WriteParameterFile(const char* name, int category) {
    CKadelProc5Rules rules;
    rules.SetCategory(category);
    rules.Params().instrumentCategory = category;
    CFile file;
    ASSERT_TRUE(file.Open((m_dir + "/" + name).c_str(), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&file, CArchive::store);
    ASSERT_EQ(rules.Serialize(ar), 1);
  }
  void TearDown() override {
    PanelFixture::TearDown();
    if (!m_dir.empty()) std::system(("rm -rf '" + m_dir + "'").c_str());
  }
  // An edit of track 1 in the host: its name, and the selection of its first block.
  void EditTrack(bool selectFirstBlock) {
    MPOBJECTID ids{};
    POSITION next = nullptr;
    _MPTRACKINFO t{};
    ASSERT_EQ(host->GetFirst(&ids, MPLEVEL_TRACK, &t, &next, MPFILTER_ALLTYPES), S_OK);
    ASSERT_EQ(host->GetNext(&ids, MPLEVEL_TRACK, &t, &next, MPFILTER_ALLTYPES), S_OK);
    ASSERT_EQ(host->BeginEdit(1, u"Rename"), S_OK);
    _MPTRACKINFO renamed{};
    renamed.name = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(u"Renamed"));
    ASSERT_EQ(host->Set(&ids, MPLEVEL_TRACK, &renamed, 0x200), S_OK);
    if (selectFirstBlock) {
      MPOBJECTID b{ids.track, nullptr, nullptr};
      _MPBLOCKINFO block{};
      ASSERT_EQ(host->GetFirst(&b, MPLEVEL_BLOCK, &block, &next, MPFILTER_ALLTYPES), S_OK);
      block.flags |= 4;
      ASSERT_EQ(host->Set(&b, MPLEVEL_BLOCK, &block, 0x8000), S_OK);
    }
    ASSERT_EQ(host->EndEdit(TRUE), S_OK);
  }
  std::string m_dir;
};

TEST_F(Panel, ThePageAnswersTheHostAsAPropertyPage) {
  host->SetSongNames(u"C:\\songs\\etude.amq", u"");
  IPropertyPage* byClass = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_KadelProcPropPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                             reinterpret_cast<void**>(&byClass)),
            S_OK);
  auto pageInfo = [&](IPropertyPage* p, SIZE* size) {
    PROPPAGEINFO info{};
    EXPECT_EQ(p->GetPageInfo(&info), S_OK);
    std::string doc = CString(info.pszDocString).str(), title = CString(info.pszTitle).str();
    EXPECT_EQ(title, "MP KADEL Processor");
    EXPECT_EQ(info.cb, 28u);
    EXPECT_EQ(info.dwHelpContext, 3u);
    *size = info.size;
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    return doc;
  };
  SIZE size{};
  EXPECT_EQ(pageInfo(byClass, &size), "Unknown Song");
  EXPECT_EQ(size.cx, 649);
  EXPECT_EQ(size.cy, 413);
  // Sites, objects and commands the page refuses.
  EXPECT_EQ(byClass->SetPageSite(nullptr), E_UNEXPECTED);
  IUnknown* two[] = {client, client};
  EXPECT_EQ(byClass->SetObjects(2, two), E_UNEXPECTED);
  IUnknown* notADocument[] = {host->Identity()};
  EXPECT_EQ(byClass->SetObjects(1, notADocument), E_NOINTERFACE);
  EXPECT_EQ(byClass->SetObjects(0, nullptr), S_OK);
  EXPECT_EQ(byClass->Show(SW_MINIMIZE), E_INVALIDARG);
  EXPECT_EQ(byClass->Show(SW_SHOW), S_OK);
  EXPECT_EQ(byClass->IsPageDirty(), S_FALSE);
  EXPECT_EQ(byClass->Apply(), S_OK);
  EXPECT_EQ(byClass->Help(nullptr), E_UNEXPECTED);

  IUnknown* objects[] = {client};
  ASSERT_EQ(pageHost.SetPage(byClass, 1, objects), S_OK);
  EXPECT_EQ(byClass->SetPageSite(reinterpret_cast<IPropertyPageSite*>(client)), E_UNEXPECTED);
  EXPECT_EQ(byClass->Activate(pageHost.m_hWnd, nullptr, FALSE), E_UNEXPECTED);
  // The title is the file name of the song's path; the size the window's own.
  EXPECT_EQ(pageInfo(byClass, &size), "etude.amq");
  HWND frame = ::GetWindow(pageHost.m_hWnd, GW_CHILD);
  ASSERT_NE(frame, nullptr);
  CRect r;
  ::GetWindowRect(frame, &r);
  EXPECT_EQ(size.cx, r.Width());
  EXPECT_EQ(size.cy, r.Height());
  // The panel lists the instruments of the program folder's tree.
  HWND panel = ::GetDlgItem(frame, AFX_IDW_PANE_FIRST);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(panel, kInstList)))->GetCount(), 5);
  // Deactivated and activated again, the page builds a fresh panel that reads the tree again.
  EXPECT_EQ(byClass->Deactivate(), S_OK);
  EXPECT_EQ(::GetWindow(pageHost.m_hWnd, GW_CHILD), nullptr);
  EXPECT_EQ(byClass->Deactivate(), S_OK);
  ASSERT_EQ(byClass->Activate(pageHost.m_hWnd, CRect(0, 0, 700, 480), FALSE), S_OK);
  frame = ::GetWindow(pageHost.m_hWnd, GW_CHILD);
  ASSERT_NE(frame, nullptr);
  panel = ::GetDlgItem(frame, AFX_IDW_PANE_FIRST);
  EXPECT_EQ(static_cast<CComboBox*>(CWnd::FromHandle(::GetDlgItem(panel, kInstList)))->GetCount(), 5);
  // Help opens the page beside the module.
  EXPECT_EQ(byClass->Help(nullptr), S_OK);
  EXPECT_EQ(g_opened, (std::vector<std::string>{ManualAddress()}));
  pageHost.ReleasePage();
  byClass->Release();
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
}

// Whether another thread would have to wait for the document's section now.
CRITICAL_SECTION* g_probedSection = nullptr;
std::vector<std::pair<UINT, bool>> g_sectionHeld;  // the panel's creation and destruction
bool HeldElsewhere(CRITICAL_SECTION* section) {
  bool entered = false;
  std::thread([&] {
    entered = ::TryEnterCriticalSection(section);
    if (entered) ::LeaveCriticalSection(section);
  }).join();
  return !entered;
}
LRESULT ProbeSectionAtPanel(int code, WPARAM wParam, LPARAM lParam) {
  const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && (m->message == WM_CREATE || m->message == WM_DESTROY) &&
      dynamic_cast<CProcDialog*>(CWnd::FromHandlePermanent(m->hwnd)))
    g_sectionHeld.emplace_back(m->message, HeldElsewhere(g_probedSection));
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// The panel is made and ended inside the document's critical section, which is free again
// once the page is shown and once it is gone.
TEST_F(Panel, ThePanelIsMadeAndEndedInsideTheDocumentsSection) {
  g_probedSection = document->GetLock();
  g_sectionHeld.clear();
  HHOOK hook = ::SetWindowsHookEx(WH_CALLWNDPROC, ProbeSectionAtPanel, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  ASSERT_NE(OpenPanel(), nullptr);
  EXPECT_FALSE(HeldElsewhere(g_probedSection));
  ClosePage();
  ::UnhookWindowsHookEx(hook);
  EXPECT_FALSE(HeldElsewhere(g_probedSection));
  EXPECT_EQ(g_sectionHeld, (std::vector<std::pair<UINT, bool>>{{WM_CREATE, true}, {WM_DESTROY, true}}));
}

TEST_F(Panel, AMissingTreeFileLeavesAnEmptyPanelWithItsMessage) {
  OwnPresetFolder({});
  ::unlink((m_dir + "/" + Text(kIdsTreeFile)).c_str());
  ExpectTheTreeMessageAndNoChoices(OpenPanel());
}

// A tree file that is there but damaged says so as a missing one does and leaves the panel
// without choices.
TEST_F(Panel, ADamagedTreeFileLeavesAnEmptyPanelWithItsMessage) {
  OwnPresetFolder({{"lead", "lead.prm", '0'}, {"riff", "riff.rul", '1'}});
  const std::string treePath = m_dir + "/" + Text(kIdsTreeFile);
  const std::string whole = ReadAll(treePath);
  ASSERT_GT(whole.size(), 16u);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut inside the count", whole.substr(0, 2)},
      {"cut inside the last type", whole.substr(0, whole.size() - 2)},
      {"a count far past the end", std::string("\xff\xff\xff\x7f") + whole.substr(4)},
      {"text instead of a tree", "not a tree at all\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(treePath, std::ios::binary | std::ios::trunc) << c.bytes;
    g_boxes.clear();
    ExpectTheTreeMessageAndNoChoices(OpenPanel());
  }
}

TEST_F(Panel, AChoiceLoadsItsTypeAndOffersItsPages) {
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->m_instCombo.GetCount(), 5);
  // The first type of the first instrument is loaded at the start.
  EXPECT_EQ(panel->GetFilePath(), m_programFolder + "Guitar_Bend.prm");
  EXPECT_EQ(panel->GetRuleTextType(), 0);
  EXPECT_GT(panel->GetPageTab(kPageChoking), 0);
  EXPECT_GT(panel->GetPageTab(kPageGroove), 0);
  // A rule file loaded by hand leaves the instrument "---": choosing it keeps the entry, a real
  // instrument takes it out of the list and the menu.
  const int placeholder = panel->m_instCombo.AddString("---");
  panel->ChooseInstrument(placeholder);
  EXPECT_EQ(panel->m_instCombo.FindStringExact(-1, "---"), placeholder);
  EXPECT_EQ(panel->m_menuBtn[0].GetCount(), 6);
  // Another instrument takes its first genre and type and loads that file at once.
  panel->m_instCombo.SetCurSel(kPiano);
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(kInstList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(panel->m_instCombo.m_hWnd));
  EXPECT_EQ(panel->m_instCombo.FindStringExact(-1, "---"), CB_ERR);
  EXPECT_EQ(panel->m_instCombo.GetCount(), 5);
  EXPECT_EQ(panel->m_menuBtn[0].GetCount(), 5);
  EXPECT_EQ(panel->m_genreCombo.GetCurSel(), 0);
  EXPECT_EQ(panel->m_typeCombo.GetCurSel(), 0);
  EXPECT_EQ(panel->GetFilePath(), m_programFolder + "Piano_Pedal.prm");
  EXPECT_EQ(document->GetCategory(), 1);
  EXPECT_EQ(panel->GetPageTab(kPageChoking), 0);
  // A rule-text type keeps the tabs the parameters offered.
  const int tabs = panel->GetPageCount();
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  EXPECT_EQ(panel->GetRuleTextType(), 1);
  EXPECT_EQ(panel->GetPageCount(), tabs);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
}

TEST_F(Panel, TheKindDigitZeroIsAParameterFileAndTheDigitOneRuleText) {
  OwnPresetFolder({{"digit zero", "zero.prm", '0'}, {"digit one", "one.rul", '1'},
                   {"byte zero", "missing.prm", 0}});
  WriteParameterFile("zero.prm", 2);
  std::ofstream(m_dir + "/one.rul") << "#set:900\n#prob:1\n#exp1:CKadelExpStresVeloNoteRel( 1{_thisEvnt}, 20)\n";
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  // The first type, '0', was read as a parameter file: its category arrived.
  EXPECT_EQ(document->GetCategory(), 2);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  // '1' is rule text: it goes into the first time range, not into the parameters.
  PhraseSong();
  panel->ChooseType(1);
  EXPECT_EQ(panel->GetRuleTextType(), '1');
  EXPECT_EQ(document->GetCategory(), 2);
  panel->OnRun();
  WindDown(panel);
  EXPECT_EQ(Notes(*host, 1), (std::vector<std::string>{"0 60 84 900", "960 62 84 900", "1920 64 84 900",
                                                        "2880 66 84 900"}));
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  // A type whose file is missing says so and keeps the parameters.
  panel->ChooseType(2);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, Text(kIdsTypeMissing));
  EXPECT_EQ(document->GetCategory(), 2);
}

// Rule sets run set by set move the progress bar on as each begins, between the rules' stage and
// the write's.
TEST_F(Panel, RuleSetsRunSetBySetMoveTheProgressOn) {
  OwnPresetFolder({{"sets", "sets.rul", '1'}});
  std::ofstream(m_dir + "/sets.rul") << "#init:\n#procNest:1\n#set:1\n#prob:0\n#set:2\n#prob:0\n#set:3\n#prob:0\n";
  PhraseSong();
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  g_boxes.clear();
  panel->ChooseType(0);
  panel->OnRun();
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  ASSERT_NE(panel->GetProgressDlg(), nullptr);
  const std::vector<int> shown = panel->GetProgressDlg()->Shown();
  ASSERT_GE(shown.size(), 6u);
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 6), (std::vector<int>{10, 20, 20, 30, 40, 50}));
  WindDown(panel);
}

// A rule text that cannot be read says so with its path; the range keeps the file's name but no
// rules, and the parameters and choices stay as they were.
TEST_F(Panel, AnUnreadableRuleTextSaysSoAndKeepsTheParameters) {
  OwnPresetFolder({{"parameters", "zero.prm", '0'},
                   {"good", "good.rul", '1'},
                   {"empty", "empty.rul", '1'},
                   {"missing", "missing.rul", '1'},
                   {"a folder", "folder.rul", '1'}});
  WriteParameterFile("zero.prm", 2);
  std::ofstream(m_dir + "/good.rul") << "#set:900\n#prob:1\n#exp1:CKadelExpStresVeloNoteRel( 1{_thisEvnt}, 20)\n";
  std::ofstream(m_dir + "/empty.rul");
  ASSERT_EQ(::mkdir((m_dir + "/folder.rul").c_str(), 0755), 0);
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(document->GetCategory(), 2);
  auto range = [&]() { return panel->GetProc()->PeekTimeMgr()->TimeInfo(0); };
  auto rules = [&]() {
    CStringList* text = nullptr;
    range()->GetStrRulList(&text);
    return text ? text->GetCount() : -1;
  };
  const struct {
    int type;
    const char* file;
  } cases[] = {{2, "empty.rul"}, {3, "missing.rul"}, {4, "folder.rul"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A good rule text first, so that the failed load has something to replace.
    panel->ChooseType(1);
    ASSERT_TRUE(g_boxes.empty()) << g_boxes.front().text;
    ASSERT_NE(range(), nullptr);
    ASSERT_EQ(rules(), 3);
    panel->ChooseType(c.type);
    ASSERT_EQ(g_boxes.size(), 1u);
    const std::string path = m_dir + "/" + c.file;
    EXPECT_EQ(g_boxes[0].text, Text(kIdsReadFailedHead) + path + Text(kIdsReadFailedTail));
    EXPECT_EQ(g_boxes[0].type, 0x10u);
    EXPECT_EQ(range()->GetRulFileName().str(), c.file);
    EXPECT_EQ(rules(), 0);
    EXPECT_EQ(panel->GetRuleTextType(), '1');
    EXPECT_EQ(document->GetCategory(), 2);
    EXPECT_EQ(panel->m_typeCombo.GetCount(), 5);
    EXPECT_EQ(panel->m_typeCombo.GetCurSel(), c.type);
    g_boxes.clear();
  }
}

TEST_F(Panel, ARunWritesOneUndoStepAndARepeatReplacesIt) {
  PhraseSong();
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(kRunButton, BN_CLICKED), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  // The program's default preferences level the velocities at 64 before the rules add 20.
  const std::vector<std::string> accented = {"0 60 84 450", "960 62 84 450", "1920 64 84 450", "2880 66 84 450"};
  EXPECT_EQ(Notes(*host, 1), accented);
  EXPECT_EQ(host->UndoSteps(), 1);
  WCHAR* name = nullptr;
  ASSERT_EQ(host->GetUndoName(&name, FALSE), S_OK);
  EXPECT_EQ(CString(name).str(), "Phrasewise");
  CoTaskMemFree(name);
  EXPECT_FALSE(host->EditOpen());
  // The progress dialog showed the run's stages and winds down in ten steps before it goes.
  CProcProgressDlg* progress = panel->GetProgressDlg();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->IsWindingDown());
  // Its caption says the program runs (the window's resources are the Japanese ones here), over
  // one bar.
  EXPECT_EQ(zep::AnsiToUtf8(TextOf(*progress)), "Phrasewise実行中");
  EXPECT_NE(progress->GetDlgItem(5132), nullptr);
  // 10 at the start, 20 with the rules loaded, 50 before the result is written, 90 and 100 at
  // the end; the engine moves it on in between.
  std::vector<int> shown = progress->Shown();
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 3), (std::vector<int>{10, 20, 50}));
  EXPECT_EQ(std::vector<int>(shown.end() - 2, shown.end()), (std::vector<int>{90, 100}));
  for (int i = 0; i < 10; ++i) {
    progress->SendMessage(WM_TIMER, CProcProgressDlg::kTimerId, 0);
    shown.push_back(i * 10);
  }
  EXPECT_EQ(progress->Shown(), shown);
  // A position is done at once, the bar keeping it within 0 to 100.
  EXPECT_EQ(progress->SetPos(120), 1);
  EXPECT_EQ(progress->GetPos(), 100);
  EXPECT_EQ(progress->SetPos(-5), 1);
  EXPECT_EQ(progress->GetPos(), 0);
  WindDown(panel);
  EXPECT_EQ(panel->GetProgressDlg(), nullptr);

  // Unchanged song: the repeat starts from the notes before the first run and replaces its
  // output, without a question.
  panel->OnRun();
  WindDown(panel);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  EXPECT_EQ(Notes(*host, 1), accented);
  EXPECT_EQ(host->UndoSteps(), 2);
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  EXPECT_EQ(Notes(*host, 1), accented);
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  EXPECT_EQ(Notes(*host, 1),
            (std::vector<std::string>{"0 60 70 900", "960 62 80 900", "1920 64 90 900", "2880 66 100 900"}));
}

// Every block of the track with every event: "start end | kind time channel bytes duration ...".
std::vector<std::string> Blocks(const zep::kadel::test::FakeHost& host, DWORD trackIndex) {
  std::vector<std::string> out;
  for (const auto& t : host.Tracks()) {
    if (t->index != trackIndex) continue;
    for (const auto& b : t->blocks) {
      std::string text = std::to_string(b->start) + " " + std::to_string(b->end) + " |";
      for (const auto& e : b->events)
        text += " " + std::to_string(e->kind) + " " + std::to_string(e->time) + " " + std::to_string(e->channel) + " " +
                std::to_string(e->bytes[0]) + " " + std::to_string(e->bytes[1]) + " " + std::to_string(e->bytes[2]) +
                " " + std::to_string(e->duration) + ";";
      out.push_back(text);
    }
  }
  return out;
}

// A run after the Stress value was changed on the page, undone at once: the track's block comes
// back as it was, event for event.
TEST_F(Panel, UndoStraightAfterARunWithAChangedStressGivesTheBlockBack) {
  PhraseSong();
  const std::vector<std::string> before = Blocks(*host, 1);
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  // The first preset that offers the Stress value.
  bool offered = false;
  for (int inst = 0; !offered && inst < panel->m_instCombo.GetCount(); ++inst) {
    panel->ChooseInstrument(inst);
    for (int genre = 0; !offered && genre < panel->m_genreCombo.GetCount(); ++genre) {
      panel->ChooseGenre(genre);
      for (int type = 0; !offered && type < panel->m_typeCombo.GetCount(); ++type) {
        panel->ChooseType(type);
        offered = document->Params().velocity.stressOffered == 1;
      }
    }
  }
  ASSERT_TRUE(offered) << "no preset offers the Stress value";
  g_boxes.clear();
  panel->ShowPage(panel->GetPageTab(kPageGroove));
  const double stress = document->Params().velocity.stressDepth;
  Move(panel, 2060, stress + 0.4);
  EXPECT_NEAR(document->Params().velocity.stressDepth, stress + 0.4, 1e-9);
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(kRunButton, BN_CLICKED), 0);
  WindDown(panel);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  ASSERT_EQ(host->UndoSteps(), 1);
  EXPECT_NE(Blocks(*host, 1), before) << "the run changed nothing";
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  EXPECT_EQ(Blocks(*host, 1), before);
  EXPECT_EQ(host->UndoSteps(), 0);
}

TEST_F(Panel, AfterAnEditTheRunAsksAndNoChangesNothing) {
  PhraseSong();
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  panel->OnRun();
  WindDown(panel);
  ASSERT_EQ(host->UndoSteps(), 1);
  // The user renames the track and selects the run's output block: an edit the document hears of.
  EditTrack(true);
  ASSERT_EQ(document->GetDataChangeFlag(), 1);
  const int steps = host->UndoSteps();
  g_answers = {IDNO};
  panel->OnRun();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, Text(kIdsChangedGoOn));
  EXPECT_EQ(g_boxes[0].type, 0x24u);
  EXPECT_EQ(host->UndoSteps(), steps);
  EXPECT_EQ(panel->GetProgressDlg(), nullptr);
  EXPECT_FALSE(host->EditOpen());
  // Yes starts over from the song as it is now.
  g_answers = {IDYES};
  panel->OnRun();
  WindDown(panel);
  EXPECT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(host->UndoSteps(), steps + 1);
  // The output was selected: its notes are played again in their place (lengths halved twice).
  EXPECT_EQ(Notes(*host, 1),
            (std::vector<std::string>{"0 60 84 224", "960 62 84 224", "1920 64 84 224", "2880 66 84 224"}));
  // The run that started over shows its one range again, with the Add buttons around it.
  CKadelTimeRangeDlg* view = panel->GetTimeRangeView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetRangeList()->GetCount(), 1);
  EXPECT_TRUE(Shown(view->m_frame[0]));
  EXPECT_TRUE(Shown(view->m_add[0]));
  EXPECT_TRUE(Shown(view->m_add[1]));
}

// A block of a track that plays on every channel is written back into itself: its notes are
// replaced by the run's, each note once, on its own channel.
TEST_F(Panel, ARunOverABlockOfAnEveryChannelTrackReplacesItsNotes) {
  EveryChannelSong(true);
  CProcDialog* panel = RunCheckType();
  ASSERT_NE(panel, nullptr) << (g_boxes.empty() ? "" : g_boxes.front().text);
  EXPECT_EQ(Notes(*host, 1), (std::vector<std::string>{"0 60 84 450", "960 62 84 450", "1920 64 84 450", "2880 66 84 450"}));
  std::vector<int> channels;
  for (const auto& t : host->Tracks())
    for (const auto& b : t->blocks)
      for (const auto& e : b->events)
        if (t->index == 1 && e->kind == MPEVENT_NOTE) channels.push_back(static_cast<int>(e->channel));
  EXPECT_EQ(channels, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(host->UndoSteps(), 1);
}

// Selected notes of one channel of an every-channel track: the run takes the events of that
// channel within the selection's time, and leaves the other channel's notes there alone.
TEST_F(Panel, ASelectionOnAnEveryChannelTrackKeepsToTheSelectedChannel) {
  EveryChannelSong(false);
  CProcDialog* panel = RunCheckType();
  ASSERT_NE(panel, nullptr) << (g_boxes.empty() ? "" : g_boxes.front().text);
  std::vector<std::string> notes;
  for (const auto& t : host->Tracks())
    for (const auto& b : t->blocks)
      for (const auto& e : b->events)
        if (t->index == 1 && e->kind == MPEVENT_NOTE)
          notes.push_back(std::to_string(b->start + e->time) + " ch" + std::to_string(e->channel) + " " +
                          std::to_string(e->bytes[1]) + " " + std::to_string(e->duration));
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes, (std::vector<std::string>{"0 ch0 84 450", "1920 ch0 84 450", "2880 ch1 80 900", "960 ch1 80 900"}));
}

// A first run learns the song's ports before it reads the selection: the engine then finds a
// port by its address on a device, as the voice settings of the selection name them.
TEST_F(Panel, AFirstRunLearnsTheSongsPorts) {
  PhraseSong();
  host->AddPort(7, u"Synth A");
  host->AddPort(9, u"Synth B");
  host->AddPort(8, u"NO PORT");
  CProcDialog* panel = RunCheckType();
  ASSERT_NE(panel, nullptr) << (g_boxes.empty() ? "" : g_boxes.front().text);
  ASSERT_NE(panel->GetProc(), nullptr);
  CKadelPrefSep* sep = panel->GetProc()->PeekPref()->GetSep();
  ASSERT_NE(sep, nullptr);
  std::vector<std::string> names;
  for (POSITION p = sep->GetPortListPtr()->GetHeadPosition(); p;) names.push_back(sep->GetPortListPtr()->GetNext(p).str());
  EXPECT_EQ(names, (std::vector<std::string>{"Synth A", "Synth B", "---"}));
  CKadelEditorUtil::SetPref(panel->GetProc()->PeekPref());
  DWORD number = 0;
  ASSERT_EQ(CKadelEditorUtil::GetPortNoFromPortAdrs(host, 1, 7, &number), 0);
  EXPECT_EQ(number, 1u);
}

TEST_F(Panel, RefusedSelectionsSayWhyAndLeaveNoLockOrDialog) {
  struct Case {
    const char* what;
    void (*song)(zep::kadel::test::FakeHost&);
    UINT message;
  } cases[] = {
      {"nothing selected",
       [](zep::kadel::test::FakeHost& h) {
         h.NewSong();
         POSITION t = h.AddTrack(1, 0, 0);
         h.AddNote(t, h.AddBlock(t, 0, 960), 0, 60, 80, 480, 0, false);
       },
       kIdsNothingSelected},
      {"blocks on two tracks",
       [](zep::kadel::test::FakeHost& h) {
         h.NewSong();
         for (DWORD i = 1; i <= 2; ++i) {
           POSITION t = h.AddTrack(i, 0, i - 1);
           h.AddNote(t, h.AddBlock(t, 0, 960, true), 0, 60, 80, 480, i - 1, false);
         }
       },
       kIdsSeveralTracks},
      {"events on two tracks",
       [](zep::kadel::test::FakeHost& h) {
         h.NewSong();
         for (DWORD i = 1; i <= 2; ++i) {
           POSITION t = h.AddTrack(i, 0, i - 1);
           h.AddNote(t, h.AddBlock(t, 0, 960), 0, 60, 80, 480, i - 1, true);
         }
       },
       kIdsSeveralTracks},
      {"a block without notes",
       [](zep::kadel::test::FakeHost& h) {
         h.NewSong();
         POSITION t = h.AddTrack(1, 0, 0);
         h.AddEvent(t, h.AddBlock(t, 0, 960, true), zep::kadel::test::ChannelEvent(MPEVENT_CONTROL, 0, 0, 7, 100));
       },
       kIdsNoNoteBlock},
      {"a link block",
       [](zep::kadel::test::FakeHost& h) {
         h.NewSong();
         POSITION t = h.AddTrack(1, 0, 0);
         h.AddNote(t, h.AddBlock(t, 0, 960, true), 0, 60, 80, 480, 0, false);
         h.AddNote(t, h.AddBlock(t, 960, 1920, true, 4), 0, 62, 80, 480, 0, false);
       },
       kIdsLinkBlock},
      {"notes on seven channels of an every-channel track",
       [](zep::kadel::test::FakeHost& h) {
         h.NewSong();
         POSITION t = h.AddTrack(1, 0, 0xFFFFFFFF);
         POSITION b = h.AddBlock(t, 0, 3840);
         for (BYTE c = 0; c < 7; ++c) h.AddNote(t, b, 480 * c, 60, 80, 240, c, true);
       },
       kIdsTooManyChannels},
      {"a conductor the host cannot read",
       [](zep::kadel::test::FakeHost& h) {
         h.NewSong();
         POSITION t = h.AddTrack(1, 0, 0);
         h.AddNote(t, h.AddBlock(t, 0, 960, true), 0, 60, 80, 480, 0, false);
         h.FailEventReads(h.Conductor());
       },
       kIdsNotConvertible},
      {"a time base the host cannot give",
       [](zep::kadel::test::FakeHost& h) {
         h.NewSong();
         POSITION t = h.AddTrack(1, 0, 0);
         h.AddNote(t, h.AddBlock(t, 0, 960, true), 0, 60, 80, 480, 0, false);
         h.FailTimeBase();
       },
       kIdsCannotRun},
  };
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  for (const Case& c : cases) {
    g_boxes.clear();
    c.song(*host);
    const std::vector<std::string> before = host->Dump();
    panel->OnRun();
    ASSERT_EQ(g_boxes.size(), 1u) << c.what;
    EXPECT_EQ(g_boxes[0].text, Text(c.message)) << c.what;
    EXPECT_EQ(g_boxes[0].type, 0x30u) << c.what;
    EXPECT_EQ(host->Dump(), before) << c.what;
    EXPECT_EQ(host->UndoSteps(), 0) << c.what;
    EXPECT_EQ(panel->GetProgressDlg(), nullptr) << c.what;
    EXPECT_FALSE(host->EditOpen()) << c.what;
  }
  // No lock stayed behind: a good selection runs next.
  g_boxes.clear();
  PhraseSong();
  panel->OnRun();
  WindDown(panel);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  EXPECT_EQ(host->UndoSteps(), 1);
}

// A selected block with one of its notes selected as well is taken as the block or as that
// note, as the block-or-event preference says; a selected note is replaced inside its block,
// whose other notes stay.
TEST_F(Panel, ABlockAndAnEventSelectedTogetherFollowThePreference) {
  const struct {
    bool block;
    int priority;
    std::vector<std::string> notes;
  } cases[] = {
      {true, 0, {"0 60 84 450", "960 62 84 450", "1920 64 84 450", "2880 66 84 450"}},
      {true, 1, {"0 60 70 900", "960 62 84 450", "1920 64 90 900", "2880 66 100 900"}},
      {false, 0, {"0 60 70 900", "960 62 84 450", "1920 64 90 900", "2880 66 100 900"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.block) + " " + std::to_string(c.priority));
    // The phrase song, its second note selected.
    host->NewSong();
    POSITION track = host->AddTrack(1, 0, 0, u"Lead");
    POSITION block = host->AddBlock(track, 0, 3840, c.block);
    for (int i = 0; i < 4; ++i)
      host->AddNote(track, block, 960 * i, static_cast<BYTE>(60 + 2 * i), static_cast<BYTE>(70 + 10 * i), 900, 0,
                    i == 1);
    CProcDialog* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
    panel->GetProc()->PeekPref()->GetSetting()->SetBlkEvntPriority(c.priority);
    const std::vector<std::string> before = host->Dump();
    g_boxes.clear();
    // A repeat replaces the first run's output, and the two steps undo to the song as it was.
    for (int run = 0; run < 2; ++run) {
      panel->OnRun();
      WindDown(panel);
      EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
      EXPECT_EQ(Notes(*host, 1), c.notes) << run;
      EXPECT_EQ(std::next(host->Tracks().begin())->get()->blocks.size(), 1u) << run;
    }
    ASSERT_EQ(host->Undo(FALSE), S_OK);
    ASSERT_EQ(host->Undo(FALSE), S_OK);
    EXPECT_EQ(host->Dump(), before);
  }
}

// The song held by another edit refuses the run's read: the refusal shows (from the lock and
// from the run, twice), nothing changes and no dialog stays; once the edit ends, the run goes.
TEST_F(Panel, ASongHeldElsewhereRefusesTheRunUntilItIsFree) {
  PhraseSong();
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  ASSERT_EQ(host->BeginEdit(0, u"elsewhere"), S_OK);
  const std::vector<std::string> before = host->Dump();
  g_boxes.clear();
  panel->OnRun();
  ASSERT_EQ(g_boxes.size(), 2u);
  for (const auto& box : g_boxes) {
    EXPECT_EQ(box.text, Text(kIdsLockRefused));
    EXPECT_EQ(box.type, 0x30u);
  }
  EXPECT_EQ(host->Dump(), before);
  EXPECT_EQ(panel->GetProgressDlg(), nullptr);
  ASSERT_EQ(host->EndEdit(TRUE), S_OK);
  g_boxes.clear();
  panel->OnRun();
  WindDown(panel);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  EXPECT_EQ(host->UndoSteps(), 1);
}

// A panel that lost the song's client services cannot read the selection: the run says it cannot
// process it (stop icon) instead of ending without a word, and leaves no lock or dialog.
TEST_F(Panel, WithoutTheSongsServicesTheRunSaysItCannotProcess) {
  PhraseSong();
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  g_boxes.clear();
  const std::vector<std::string> before = host->Dump();
  panel->SetClientServices(nullptr);
  panel->OnRun();
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, Text(kIdsNotConvertible));
  EXPECT_EQ(g_boxes[0].type, 0x10u);
  EXPECT_EQ(host->Dump(), before);
  EXPECT_EQ(host->UndoSteps(), 0);
  EXPECT_EQ(panel->GetProgressDlg(), nullptr);
  EXPECT_FALSE(host->EditOpen());
}

TEST_F(Panel, AFailedWriteAfterAGoodRunKeepsThatRun) {
  PhraseSong();
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  panel->OnRun();
  WindDown(panel);
  const std::vector<std::string> first = Notes(*host, 1);
  ASSERT_EQ(first[0], "0 60 84 450");
  host->FailWritesAfter(1);
  panel->OnRun();
  host->FailWritesAfter(-1);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, Text(kIdsWriteBackFailed));
  EXPECT_EQ(Notes(*host, 1), first);
  EXPECT_EQ(host->UndoSteps(), 1);
  EXPECT_EQ(panel->GetProgressDlg(), nullptr);
  EXPECT_FALSE(host->EditOpen());
}

TEST_F(Panel, SavingAParameterFileReplacesItWholeOrKeepsTheOldOne) {
  OwnPresetFolder({{"only", "only.prm", 0}});
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);  // the type's file does not exist yet
  g_boxes.clear();
  const std::string path = m_dir + "/only.prm";
  std::ofstream(path) << "old contents";
  document->SetCategory(3);
  document->Params().instrumentCategory = 3;
  ASSERT_EQ(panel->ReadWriteParamFile(1), 1);
  const std::string written = ReadAll(path);
  EXPECT_NE(written, "old contents");
  EXPECT_EQ(::access((path + ".part").c_str(), F_OK), -1);
  // When the file beside it cannot be made, the old file stays and the user is told.
  ASSERT_EQ(::mkdir((path + ".part").c_str(), 0700), 0);
  document->SetCategory(1);
  EXPECT_EQ(panel->ReadWriteParamFile(1), 0);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, Text(kIdsPrmWriteFailed));
  EXPECT_EQ(ReadAll(path), written);
  ::rmdir((path + ".part").c_str());
  // The written file reads back; a damaged one changes nothing.
  g_boxes.clear();
  document->SetCategory(0);
  ASSERT_EQ(panel->ReadWriteParamFile(0), 1);
  EXPECT_EQ(document->GetCategory(), 3);
  std::ofstream(path, std::ios::binary) << written.substr(0, written.size() / 2);
  g_confirms = 0;
  EXPECT_EQ(panel->ReadWriteParamFile(0), 0);
  EXPECT_EQ(document->GetCategory(), 3);
  EXPECT_EQ(g_confirms, 1);  // the file's notice
}

TEST_F(Panel, TheParameterSetAsksThroughTheConfirmationDialog) {
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  std::string shown;
  bool numberVisible = true;
  g_script = [&](CKadelConfirmDlg& d) {
    CString text;
    d.GetDlgItem(kConfirmText)->GetWindowText(text);
    shown = text.str();
    numberVisible = d.m_edit.IsWindowVisible();
  };
  int number = 0;
  EXPECT_EQ(document->Params().ShowConfirm("[1.344] to [2.104]", 0, 0, 0, number), 1);
  EXPECT_EQ(shown, "[1.344] to [2.104]");
  EXPECT_FALSE(numberVisible);
  // With the number field: typed text is kept within the range, letters bring the last value
  // back, spin steps move by one and stop at the ends.
  struct Step {
    const char* typed;  // or null for a spin step
    int delta;
    int value;
    const char* shows;
  } steps[] = {{"12", 0, 10, "10"}, {"7", 0, 7, "7"}, {"7x", 0, 7, "7"}, {"", 0, 7, "7"}, {"-3", 0, 0, "0"},
               {"3", 0, 3, "3"},   {nullptr, -1, 4, "4"}, {"10", 0, 10, "10"}, {nullptr, -1, 10, "10"}, {nullptr, 1, 9, "9"}};
  g_script = [&](CKadelConfirmDlg& d) {
    numberVisible = d.m_edit.IsWindowVisible();
    int previous = d.m_value;
    for (const Step& s : steps) {
      if (s.typed) {
        d.m_edit.SetWindowText(s.typed);
        d.CommitEdit();
      } else {
        d.Spin(s.delta);
      }
      CString text;
      d.m_edit.GetWindowText(text);
      EXPECT_EQ(d.m_value, s.value) << (s.typed ? s.typed : "spin");
      EXPECT_EQ(text.str(), s.shows) << (s.typed ? s.typed : "spin");
      // A step that moves the number selects the whole field for typing over.
      if (!s.typed && s.value != previous) {
        int from = -1, to = -1;
        d.m_edit.GetSel(from, to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, text.GetLength());
      }
      previous = s.value;
    }
    // Enter in the number field takes the number and leaves the dialog open.
    d.m_edit.SetWindowText("5");
    d.m_edit.SetFocus();
    MSG enter{d.m_edit.m_hWnd, WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(d.PreTranslateMessage(&enter));
    EXPECT_EQ(d.m_value, 5);
    EXPECT_TRUE(d.IsWindowVisible());
  };
  EXPECT_EQ(document->Params().ShowConfirm("tempo", 5, 10, 0, number), 1);
  EXPECT_TRUE(numberVisible);
  EXPECT_EQ(number, 5);
}

TEST_F(Panel, TheBeatNoteListShowsEachValueWithItsPicture) {
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  CComboBoxEx& list = panel->m_beatNoteCombo;
  ASSERT_EQ(list.GetCount(), 15);
  EXPECT_EQ(list.GetImageList(), &panel->m_beatNoteImages);
  EXPECT_EQ(panel->m_beatNoteImages.GetImageCount(), 15);
  for (int i : {0, 7, 14}) {
    char text[16] = {};
    COMBOBOXEXITEM item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = i;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(list.GetItem(&item)) << i;
    EXPECT_STREQ(text, NoteKindName(3, i)) << i;
    EXPECT_EQ(item.iImage, i);
    EXPECT_EQ(item.iSelectedImage, i);
  }
  // A choice in the list is the parameter set's beat note, the grid time the rules take; a
  // load shows the loaded beat note in the list, and a value the list lacks leaves it alone.
  list.SetCurSel(10);
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(kBeatNoteList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list.m_hWnd));
  EXPECT_EQ(document->Params().beat.gridTime, 960);
  EXPECT_EQ(panel->GetBeatNote(), 960);
  document->Params().beat.gridTime = 1440;
  panel->RefreshAfterLoad();
  EXPECT_EQ(list.GetCurSel(), 11);
  document->Params().beat.gridTime = 200;
  panel->RefreshAfterLoad();
  EXPECT_EQ(list.GetCurSel(), 11);
}

// Runs the pending messages until `done` holds; false when it does not within 30 s.
bool PumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    AfxPumpPending();
    AfxProcessEvents(10);
  }
  return true;
}

// Opens bar item `item`'s drop-down as a click on it does.
bool DropDown(CMenuDlgBar& bar, int item) {
  if (item >= bar.m_itemRects.GetSize()) return false;
  bar.m_currentItem = item;
  CRect r = bar.m_itemRects[item];
  bar.ClientToScreen(&r);
  return bar.DropDown(r, -1) && bar.m_popup.GetSafeHwnd();
}

// 0x00RRGGBB of a device context's pixel.
uint32_t Rgb(COLORREF c) { return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c); }

// The frame's menu bar as the user opens it: every command of the tool bar resource shows that
// button's picture beside its text. After a run with its range selected none of them is greyed.
TEST_F(Panel, TheMenusShowEachToolBarCommandWithItsButtonsPicture) {
  ASSERT_NE(RunPhrase(), nullptr);
  // The buttons in the bitmap's order, 16 x 15 each; light grey is the see-through colour.
  const UINT buttons[] = {kCmdLoadRules,  kCmdSaveRules,  kCmdWrkMonitor,  kCmdExpMonitor,
                          kCmdErrMonitor, kCmdRulMonitor, kCmdProbMonitor, kCmdHitMonitor};
  constexpr int kW = 16, kH = 15;
  constexpr uint32_t kSeeThrough = 0xC0C0C0;
  CDC strip;
  ASSERT_TRUE(strip.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadBitmap(kMenuImages));
  CBitmap* old = strip.SelectObject(&bitmap);
  std::vector<std::vector<uint32_t>> pictures;
  for (size_t b = 0; b < std::size(buttons); ++b) {
    std::vector<uint32_t> p;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) p.push_back(Rgb(strip.GetPixel(static_cast<int>(b) * kW + x, y)));
    pictures.push_back(p);
  }
  strip.SelectObject(old);
  ASSERT_NE(pictures[0], pictures[1]);

  CMenuDlgBar& bar = Frame()->MenuBar();
  std::vector<UINT> shown;
  for (int item = 0; item < bar.m_itemRects.GetSize(); ++item) {
    ASSERT_TRUE(DropDown(bar, item)) << item;
    CMenuWnd& popup = bar.m_popup;
    const CWindowImage shot = AfxGrabWindow(popup.m_hWnd);
    ASSERT_FALSE(shot.IsNull()) << item;
    CRect client;
    popup.GetClientRect(&client);
    // The grab holds the popup's frame around its client area.
    const int fx = (shot.width - client.Width()) / 2, fy = (shot.height - client.Height()) / 2;
    for (int pos = 0; pos < popup.m_itemRects.GetSize(); ++pos) {
      const UINT id = popup.Popup()->GetMenuItemID(pos);
      const auto at = std::find(std::begin(buttons), std::end(buttons), id);
      if (at == std::end(buttons)) continue;
      const std::vector<uint32_t>& want = pictures[static_cast<size_t>(at - std::begin(buttons))];
      // The picture stands whole at the item's left, somewhere in its height.
      const CRect& r = popup.m_itemRects[pos];
      bool found = false;
      for (int dy = 0; !found && dy + kH <= r.Height(); ++dy)
        for (int dx = 0; !found && dx < 8; ++dx) {
          bool same = true;
          for (int y = 0; same && y < kH; ++y)
            for (int x = 0; same && x < kW; ++x) {
              const uint32_t w = want[static_cast<size_t>(y * kW + x)];
              const int sx = fx + r.left + dx + x, sy = fy + r.top + dy + y;
              if (w == kSeeThrough) continue;
              same = sx < shot.width && sy < shot.height && (shot.Pixel(sx, sy) & 0xFFFFFF) == w;
            }
          found = same;
        }
      EXPECT_TRUE(found) << "command " << id;
      if (found) shown.push_back(id);
    }
    bar.CloseMenus();
  }
  EXPECT_EQ(shown, std::vector<UINT>(std::begin(buttons), std::end(buttons)));
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
}

// The Help menu's two commands, chosen in the drop-down, open the page beside the module: the
// manual at its start, the keywords at the page's index. A page the opener cannot take is told.
TEST_F(Panel, TheHelpMenusCommandsOpenThePageBesideTheModule) {
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  CMenuDlgBar& bar = Frame()->MenuBar();
  const std::string page = ManualAddress();
  const struct {
    UINT command;
    std::string opened;
  } cases[] = {{kCmdHelp, page}, {kCmdHelpKeyword, page + "#index"}};
  for (const auto& c : cases) {
    g_opened.clear();
    ASSERT_TRUE(DropDown(bar, 3));
    CMenuWnd& popup = bar.m_popup;
    int pos = 0;
    while (pos < popup.m_itemRects.GetSize() && popup.Popup()->GetMenuItemID(pos) != c.command) ++pos;
    ASSERT_LT(pos, popup.m_itemRects.GetSize()) << c.command;
    popup.SelectItem(pos, FALSE);
    popup.ExecuteSelection();
    EXPECT_TRUE(PumpUntil([] { return !g_opened.empty(); })) << c.command;
    EXPECT_EQ(g_opened, std::vector<std::string>{c.opened}) << c.command;
    EXPECT_TRUE(PumpUntil([&] { return !bar.m_popup.GetSafeHwnd(); })) << c.command;
  }
  // The same commands sent to the panel by another window.
  for (const auto& c : cases) {
    g_opened.clear();
    panel->SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(g_opened, std::vector<std::string>{c.opened}) << c.command;
  }
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  // An opener that cannot start: one box for each command, naming the page.
  AfxSetDesktopOpenerHook([](LPCTSTR) -> BOOL { return FALSE; });
  AfxSetMessageBoxHook(RecordBox);
  for (const auto& c : cases) panel->SendMessage(WM_COMMAND, c.command, 0);
  AfxSetMessageBoxHook(nullptr);
  AfxSetDesktopOpenerHook(RecordOpened);
  const std::string path = page.substr(std::string("file://").size());
  ASSERT_EQ(g_boxes.size(), 2u);
  const std::string said = ::GetThreadLocale() == 1041 ? "マニュアルを開けませんでした:\n" : "The manual could not be opened:\n";
  for (const Box& box : g_boxes) EXPECT_EQ(zep::AnsiToUtf8(box.text.c_str()), said + path);
  std::ifstream in(path);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find("id=\"index\""), std::string::npos);
}

// Keys the host hands the page: the two of the accelerator table are taken and change nothing;
// Alt with a menu's letter opens that menu; other keys go back to the host.
TEST_F(Panel, ThePageTakesItsKeysAndGivesTheOthersBack) {
  PhraseSong();
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  CMenuDlgBar& bar = Frame()->MenuBar();
  struct Key {
    UINT message;
    WPARAM key;
    bool alt;
    HRESULT answer;
    int menu;  // the bar item that drops down, or -1
  } keys[] = {
      {WM_SYSKEYDOWN, 'R', true, S_OK, -1},     {WM_SYSKEYDOWN, 'T', true, S_OK, -1},
      {WM_SYSKEYDOWN, 'F', true, S_OK, 0},      {WM_SYSKEYDOWN, 'S', true, S_OK, 1},
      {WM_SYSKEYDOWN, 'H', true, S_OK, 3},
      {WM_SYSKEYDOWN, 'Q', true, S_FALSE, -1},  {WM_KEYDOWN, 'R', false, S_FALSE, -1},
      {WM_KEYDOWN, 'T', false, S_FALSE, -1},
  };
  const std::vector<std::string> before = host->Dump();
  for (const Key& k : keys) {
    MSG msg{panel->m_hWnd, k.message, k.key, k.alt ? LPARAM{1} << 29 : 0};
    EXPECT_EQ(page->TranslateAccelerator(&msg), k.answer) << static_cast<char>(k.key);
    if (k.menu >= 0) {
      EXPECT_TRUE(PumpUntil([&] { return bar.m_popup.GetSafeHwnd() != nullptr; })) << static_cast<char>(k.key);
      EXPECT_EQ(bar.m_currentItem, k.menu) << static_cast<char>(k.key);
      bar.CloseMenus();
    } else {
      AfxPumpPending();
      EXPECT_EQ(bar.m_popup.GetSafeHwnd(), nullptr) << static_cast<char>(k.key);
    }
  }
  // Nothing ran: no message, no undo step, the song and the choice as they were.
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  EXPECT_EQ(host->UndoSteps(), 0);
  EXPECT_EQ(host->Dump(), before);
  EXPECT_EQ(panel->m_instCombo.GetCurSel(), kCheck);
  EXPECT_EQ(panel->GetProgressDlg(), nullptr);
}

// Each offered flag lists its own page and no other; the harmony's own flags list none.
TEST(PanelValues, EachOfferedFlagListsItsPage) {
  using Flag = int32_t CKadelRulPrmVelo::*;
  struct Case {
    const char* what;
    std::function<void(CKadelRulPrmSet&)> offer;
    int page;
  };
  auto velocity = [](Flag f) { return [f](CKadelRulPrmSet& s) { s.velocity.*f = 1; }; };
  auto choking = [](int k) { return [k](CKadelRulPrmSet& s) { s.choking.flagWords[k] = 1; }; };
  const std::vector<Case> cases = {
      {"stress", velocity(&CKadelRulPrmVelo::stressOffered), kPageGroove},
      {"harmony", velocity(&CKadelRulPrmVelo::harmonyOffered), kPageHarmony},
      {"harmony top", velocity(&CKadelRulPrmVelo::harmoTopOffered), -1},
      {"harmony bass", velocity(&CKadelRulPrmVelo::harmoBaseOffered), -1},
      {"crescendo 1", velocity(&CKadelRulPrmVelo::creDimOffered), kPageCresc},
      {"crescendo 2", velocity(&CKadelRulPrmVelo::creDim2Offered), kPageCresc},
      {"area crescendo", velocity(&CKadelRulPrmVelo::creAreaOffered), kPageCresc},
      {"choking", choking(CKadelRulPrmChoking::kChokingPageActive), kPageChoking},
      {"jump", choking(CKadelRulPrmChoking::kJumpPageActive), kPageChokingJump},
      {"long", choking(CKadelRulPrmChoking::kLongPageActive), kPageChokingLong},
      {"slide", choking(CKadelRulPrmChoking::kSlidePageActive), kPageSlide},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    CKadelRulPrmVelo& ve = set.velocity;
    for (Flag f : {&CKadelRulPrmVelo::stressOffered, &CKadelRulPrmVelo::harmonyOffered, &CKadelRulPrmVelo::harmoTopOffered,
                   &CKadelRulPrmVelo::harmoMeloOffered, &CKadelRulPrmVelo::harmoBaseOffered,
                   &CKadelRulPrmVelo::creDimOffered, &CKadelRulPrmVelo::creDim2Offered, &CKadelRulPrmVelo::creAreaOffered})
      ve.*f = 0;
    set.groove.m_bSwingOffered = set.groove.m_bGrooveOffered = set.vibrato.m_bVibOffered = 0;
    set.stroke.m_RefStrokeSw = set.stroke.m_RefMuteSw = set.stroke.m_RefThinSw = 0;
    std::fill(std::begin(set.choking.flagWords), std::end(set.choking.flagWords), 0);
    c.offer(set);
    for (int page = 0; page < kPageKinds; ++page) EXPECT_EQ(PageOffered(set, page), page == c.page) << c.what << " " << page;
  }
}

TEST(PanelValues, BeatNotesAndFolders) {
  struct {
    int index, ticks;
  } notes[] = {{0, 80}, {2, 180}, {3, 160}, {7, 480}, {14, 2880}};
  for (const auto& n : notes) {
    EXPECT_EQ(BeatNoteTicks(n.index), n.ticks);
    EXPECT_EQ(BeatNoteIndex(n.ticks), n.index);
  }
  EXPECT_EQ(BeatNoteTicks(15), -1);
  EXPECT_EQ(BeatNoteIndex(200), -1);
  EXPECT_EQ(PathFolder("C:\\rules\\mine.rul").str(), "C:\\rules");
  EXPECT_EQ(PathFolder("/home/u/mine.rul").str(), "/home/u");
  EXPECT_EQ(PathFolder("mine.rul").str(), "mine.rul");
}

}  // namespace
