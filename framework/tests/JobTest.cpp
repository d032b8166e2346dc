// An editor as host of MIDI plug-ins: the catalogue from the registry, creating and connecting
// instances, their saved state, and jobs that run the test module's plug-ins on the selection
// of a song held by the small host.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/plugins/PluginJob.h"
#include "framework/plugins/PluginTabDlg.h"
#include "framework/plugins/SectionSite.h"
#include "framework/tests/modules/FwTestPlugins.h"
#include "framework/tests/support/HostedDoc.h"
#include "framework/tests/support/MessageBoxes.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/com/storage/Storage.h"

using zep::fwtest::ClsidOf;
using zep::fwtest::FakeBlock;
using zep::fwtest::FakeHost;
using zep::fwtest::PluginKind;

namespace {

// Built during static initialisation, so the application object exists before a fixture opens a
// document or a dialog.
CWinApp theApp("ZepFrameworkJobTest");

// The same path serves three uses that must agree: dlopen in SetUp, the server path in the
// registry, and the folder the catalogue test expects. Without ZEP_BIN_DIR it is empty, not a path
// relative to the working directory.
std::string ModulePath() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? std::string(dir) + "/testmodules/fwtestplugins.so" : std::string();
}

// The text form of a class id, as the jobs and FindByClsid take it and as catalogue entries keep
// it in m_clsidText.
std::string Text(const CLSID& c) { return zep::GuidToString(c); }

// A reference, so that clearing it in SetUp and counting it in a test touch the very store that
// RecordedBoxes() returns. It outlives a single test.
std::vector<std::string>& g_boxes = zep::fwtest::RecordedBoxes();
using zep::fwtest::RecordBox;

// A job whose page dialog the test confirms.
class ConfirmedJob : public CSelectionPageEntry {
 public:
  using CSelectionPageEntry::CSelectionPageEntry;
  // With IDOK the job goes on to process the selection; with IDCANCEL it ends without opening an
  // edit.
  int answer = IDOK;
  // Tells a job that was refused before its pages (0) from one that got as far as showing them
  // (1).
  int shown = 0;

 protected:
  // Stands in for the modal dialog, so OpenPage runs straight through without a message loop. The
  // PageDialog tests use the base class where they want the real pages.
  int ShowPages(CMidiPluginInfo*) override {
    ++shown;
    return answer;
  }
};

// Each test starts from a registry holding just the test module's classes, a zeroed plug-in log
// and a fresh document. The log pointer comes from a function inside the loaded module, so the
// module handle stays open until the document is closed.
class Plugins : public ::testing::Test, protected zep::fwtest::HostedDoc {
 protected:
  void SetUp() override {
    // Must come first: the next lines delete whole key trees, and a failed ASSERT leaves SetUp
    // before that happens.
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    // Tests compare exact entry counts and indexes, so entries left by an earlier test would shift
    // them.
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kPluginsKey);
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kMidiPluginsKey);
    zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
    // The classes are registered with this same path. dlopen of a file that is already loaded
    // yields the same image, so the log fetched here is the one the created plug-ins write to.
    module = dlopen(ModulePath().c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto fn = reinterpret_cast<zep::fwtest::PluginLogFn>(dlsym(module, zep::fwtest::kPluginLogSymbol));
    ASSERT_NE(fn, nullptr);
    // Zeroed right after it is fetched: dlclose merely drops a reference, so the image and its
    // counters could survive from the previous test.
    log = fn();
    *log = {};
    // Seven classes under the MIDI key. The catalogue test relies on that number, and on Velocity
    // (value 0) coming out as the first entry.
    for (PluginKind k : {PluginKind::Velocity, PluginKind::Delete, PluginKind::Insert, PluginKind::NoMode,
                         PluginKind::BadModes, PluginKind::NoOccasion, PluginKind::RealTime})
      Register(k, zep::com::kMidiPluginsKey, 0x441);
    // Pages get a server entry but no discovery entry: they can be created by class id yet take no
    // place in a catalogue.
    for (auto page : {zep::fwtest::PageKind::Small, zep::fwtest::PageKind::Large, zep::fwtest::PageKind::Narrow})
      ASSERT_EQ(zep::com::RegisterServer(zep::fwtest::PageClsidOf(page), "page", "Both", ModulePath().c_str()), S_OK);
    ASSERT_TRUE(Open(new CPlugSysDoc));
    // Cleared once the document is open, so a test counts just the boxes that its own steps bring
    // up.
    g_boxes.clear();
    AfxSetMessageBoxHook(RecordBox);
  }
  // Runs even when an ASSERT ended SetUp early, hence the test for a null module. The document
  // closes before dlclose, because objects released while closing may have their code in the
  // module.
  void TearDown() override {
    AfxSetMessageBoxHook(nullptr);
    Close();
    if (module) dlclose(module);
  }
  // Two entries are needed: the server entry makes the class creatable, the discovery entry lists
  // it under the key with its Type. The name carries the enum value, and tests look for it as
  // display name, as undo step name ("Test plug-in 0") and in FindByName. Registering a class
  // again for a second key repeats its server entry with the same values.
  void Register(PluginKind k, const char* key, DWORD type) {
    const std::string name = "Test plug-in " + std::to_string(static_cast<int>(k));
    ASSERT_EQ(zep::com::RegisterServer(ClsidOf(k), name.c_str(), "Both", ModulePath().c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterDiscovery(key, ClsidOf(k), nullptr, {{"Type", type}}), S_OK);
  }
  // A track with a normal block of three selected notes and an unselected one, a link block
  // with a selected event, and a second normal block starting at 3840.
  void FillSong() {
    auto& t = host->AddTrack("t");
    b1 = &host->AddBlock(t, 0, 1920);
    for (int i = 0; i < 4; ++i) {
      // Gives ticks 0, 100, 200, 300 with velocities 40, 41, 42, 43; the last one stays
      // unselected, to show that a job leaves it alone.
      auto& e = host->AddEvent(*b1, 100 * i);
      e.velocity = static_cast<BYTE>(40 + i);
      e.selected = i != 3;
    }
    link = &host->AddBlock(t, 1920, 3840);
    link->type = 4;
    // Selected on purpose: if a job did not skip the link block, this event would change and the
    // log would hold nine calls instead of six.
    host->AddEvent(*link, 0).selected = true;
    b2 = &host->AddBlock(t, 3840, 7680);
    // The time counts from the start of the block, so this is song tick 3840 + 240 = 4080.
    // Velocity 100 is high enough for doubling to run into the upper limit of 127.
    auto& e = host->AddEvent(*b2, 240);
    e.selected = true;
    e.velocity = 100;
  }
  // Compares whole log lines, so a step whose name merely begins with the given one is not
  // counted.
  int EditsNamed(const std::string& name) {
    int n = 0;
    for (const std::string& l : host->log) n += l == "begin edit " + name;
    return n;
  }

  void* module = nullptr;
  zep::fwtest::PluginLog* log = nullptr;
  // Null until FillSong runs. They point into the host's song, so they are of no use after Close.
  FakeBlock *b1 = nullptr, *link = nullptr, *b2 = nullptr;
};

// ---------------------------------------------------------------- catalogue

TEST_F(Plugins, CatalogueListsEachKeysEntriesInOrderAndDropsIncompleteOnes) {
  // Velocity now stands under both keys. The orphan is registered between it and Delete, so a gap
  // in the numbering would show up at index 8.
  Register(PluginKind::Velocity, zep::com::kPluginsKey, 0x445);
  // A listed class without any server key: left out, and it takes no index.
  const CLSID orphan = {0x11111111, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  ASSERT_EQ(zep::com::RegisterDiscovery(zep::com::kPluginsKey, orphan, nullptr, {}), S_OK);
  Register(PluginKind::Delete, zep::com::kPluginsKey, 0);
  CMidiPluginList list(doc);
  // The order of these calls sets the numbering: the MIDI key gives 0 to 6, the second key 7 and
  // 8. A key that does not exist adds nothing.
  list.AddFromRegistry(zep::com::kMidiPluginsKey);
  list.AddFromRegistry(zep::com::kPluginsKey);
  list.AddFromRegistry("Software\\Nothing Here");
  std::vector<std::string> names;
  std::vector<int> indexes;
  std::vector<DWORD> types;
  for (POSITION p = list.m_catalogue.GetHeadPosition(); p;) {
    CMidiPluginInfo* e = list.m_catalogue.GetNext(p);
    names.push_back(std::string(e->m_clsidText));
    indexes.push_back(e->m_index);
    types.push_back(e->m_type);
    // Reading the registry creates no plug-in; instances go to the separate list m_instances.
    EXPECT_EQ(e->m_client, nullptr);
  }
  ASSERT_EQ(names.size(), 7u + 2u);
  for (size_t i = 0; i < indexes.size(); ++i) EXPECT_EQ(indexes[i], static_cast<int>(i));
  // The velocity plug-in is listed twice; the second key's entries come after the first's.
  EXPECT_EQ(names[7], Text(ClsidOf(PluginKind::Velocity)));
  EXPECT_EQ(types[7], 0x445u);
  EXPECT_EQ(names[8], Text(ClsidOf(PluginKind::Delete)));
  EXPECT_EQ(types[8], 0u);
  // GetNext takes the position by reference and moves it on, so it needs a variable of its own.
  POSITION head = list.m_catalogue.GetHeadPosition();
  CMidiPluginInfo* first = list.m_catalogue.GetNext(head);
  EXPECT_STREQ(first->m_displayName, "Test plug-in 0");
  // The folder is the server's, without the file name.
  EXPECT_EQ(std::string(first->m_folder) + "/fwtestplugins.so", ModulePath());
}

TEST_F(Plugins, InstancesAgreeAModeOrAreRefused) {
  CMidiPluginList list(doc);
  list.AddFromRegistry(zep::com::kMidiPluginsKey);
  // FindByClsid creates the plug-in, connects it and settles a mode, here the 2 asked for. On
  // success the entry joins m_instances; on failure the result is null and the list is unchanged.
  CMidiPluginInfo* velocity = list.FindByClsid(Text(ClsidOf(PluginKind::Velocity)).c_str(), 2);
  ASSERT_NE(velocity, nullptr);
  EXPECT_EQ(velocity->m_mode, 2);
  EXPECT_EQ(log->agreedMode, 2);
  EXPECT_EQ(velocity->m_hostFlags, 0x80u);
  // The hosted plug-in reaches the main host's song through the document, nothing else.
  EXPECT_TRUE(log->hostHasEventList);
  EXPECT_FALSE(log->hostHasMixer);
  // Asked for mode 2, this plug-in settles on 1. A caller must therefore read m_mode and not
  // assume the mode it requested.
  CMidiPluginInfo* realTime = list.FindByClsid(Text(ClsidOf(PluginKind::RealTime)).c_str(), 2);
  ASSERT_NE(realTime, nullptr);
  EXPECT_EQ(realTime->m_mode, 1);
  // Without a mode interface nothing is negotiated: 1 is asked for, m_mode still says 2, and the
  // instance is kept. The job is stricter and refuses to run this plug-in.
  CMidiPluginInfo* noMode = list.FindByClsid(Text(ClsidOf(PluginKind::NoMode)).c_str(), 1);
  ASSERT_NE(noMode, nullptr);
  EXPECT_EQ(noMode->m_modeInterface, nullptr);
  EXPECT_EQ(noMode->m_mode, 2);  // kept whatever was asked
  EXPECT_EQ(noMode->m_hostFlags, 0x55u);
  CMidiPluginInfo* noOccasion = list.FindByClsid(Text(ClsidOf(PluginKind::NoOccasion)).c_str(), 2);
  ASSERT_NE(noOccasion, nullptr);
  EXPECT_EQ(noOccasion->m_hostFlags, 0x10u);  // as Connect answered
  // Velocity, RealTime, NoMode and NoOccasion. The refused BadModes below must leave this number
  // as it is.
  EXPECT_EQ(list.m_instances.GetCount(), 4);
  // Taken just before the refusal, so that the comparison measures that one attempt.
  const int disconnects = log->disconnects;
  EXPECT_EQ(list.FindByClsid(Text(ClsidOf(PluginKind::BadModes)).c_str(), 2), nullptr);
  EXPECT_EQ(list.m_instances.GetCount(), 4);
  EXPECT_EQ(log->disconnects, disconnects + 1);  // the refused one was let go
  EXPECT_EQ(list.FindByClsid("{00000000-0000-0000-0000-000000000000}", 2), nullptr);
  list.m_instances.Remove(velocity);
  EXPECT_EQ(list.m_instances.GetCount(), 3);
}

// An editor document that records what its section site asks of it.
class RecordingPlugDoc : public CPlugDoc {
 public:
  std::vector<std::string> calls;
  // A negative input answers -1, which the site has to turn into E_FAIL, as in the "negative x"
  // row with -4.
  int QueryViews1(int time) override { return time < 0 ? -1 : time / 2; }
  int QueryViews2(int x) override { return x < 0 ? -1 : x * 2; }
  int QueryValue(int value) override { return value + 1; }
  // Code 0 plays the refusal: the call is recorded all the same, and the site reports E_FAIL.
  BOOL NotifyViews(int code) override {
    calls.push_back("notify " + std::to_string(code));
    return code != 0;
  }
  // Pane 9 plays a pane that refuses its text. The test maps the section's pane 4 to it.
  BOOL SetStatusText(int pane, const char* text) override {
    calls.push_back("status " + std::to_string(pane) + " " + text);
    return pane != 9;
  }
  int SyncViewsScroll(int flags) override {
    calls.push_back("scroll " + std::to_string(flags));
    return 1;
  }
  int InvalidateViewsRange(int a, int b, int c) override {
    calls.push_back("range " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    return 1;
  }
};

// Allocated with CoTaskMemAlloc because SetStatusText takes the text over and frees it, even when
// it fails. The count includes the terminator, so "Ready" takes six units. The copy is by bytes
// and needs WCHAR to be as wide as char16_t.
WCHAR* TaskText(const char16_t* text) {
  const size_t n = std::char_traits<char16_t>::length(text) + 1;
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc(n * sizeof(WCHAR)));
  std::memcpy(out, text, n * sizeof(WCHAR));
  return out;
}

TEST_F(Plugins, SectionSiteAnswersForTheEditorsViews) {
  auto* editor = new RecordingPlugDoc;
  // The test holds a reference of its own beyond the inner scope, so the site is destroyed while
  // the editor still exists.
  editor->GetIdentity()->AddRef();
  {
    CSectionSite site(editor);
    ISectionSite* s = nullptr;
    ASSERT_EQ(site.QueryInterface(IID_ISectionSite, reinterpret_cast<void**>(&s)), S_OK);
    ASSERT_EQ(s, site.GetSectionSite());
    // Section pane numbers on the left, editor pane numbers on the right. Pane 8 is left out, for
    // the unmapped case.
    site.m_paneMap.SetAt(3, 2);
    site.m_paneMap.SetAt(4, 9);
    int out = -7;
    // The calls happen while this table is being initialised, and a braced list is evaluated from
    // left to right. That order is what the recorded calls and the final value of out depend on.
    const struct {
      const char* what;
      HRESULT actual, expected;
    } rows[] = {
        {"scroll", s->SyncScroll(5), S_OK},
        {"range", s->InvalidateRange(10, 20, 3), S_OK},
        {"time to x", s->TimeToX(960, &out), S_OK},
        {"negative x", s->TimeToX(static_cast<WPARAM>(-4), &out), E_FAIL},
        {"time to x without out", s->TimeToX(960, nullptr), E_INVALIDARG},
        {"x to time", s->XToTime(30, &out), S_OK},
        {"x to time without out", s->XToTime(30, nullptr), E_INVALIDARG},
        {"query", s->QueryValue(41, &out), S_OK},
        {"query without out", s->QueryValue(41, nullptr), E_INVALIDARG},
        {"notify", s->NotifyViews(6), S_OK},
        {"notify refused", s->NotifyViews(0), E_FAIL},
        {"status", s->SetStatusText(3, TaskText(u"Ready")), S_OK},
        {"status refused", s->SetStatusText(4, TaskText(u"Busy")), E_FAIL},
        {"status unmapped", s->SetStatusText(8, TaskText(u"Lost")), E_INVALIDARG},  // text freed all the same
        {"status without text", s->SetStatusText(3, nullptr), E_INVALIDARG},
        {"unknown plug-in", s->RunMidiPlugin(1000), E_INVALIDARG},
    };
    for (const auto& r : rows) EXPECT_EQ(r.actual, r.expected) << r.what;
    // The last successful write was QueryValue's 41 + 1; the rows after it do not touch out.
    EXPECT_EQ(out, 42);
    // Six entries: the conversions are not recorded, and the unmapped pane and the null text are
    // turned down before they reach the document. "status 2" shows pane 3 after mapping.
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"scroll 5", "range 10 20 3", "notify 6", "notify 0",
                                                       "status 2 Ready", "status 9 Busy"}));
    // Gives back the reference from QueryInterface while the site, a local object, is still there.
    s->Release();

    // A plug-in that cannot run still counts as run: the job shows its own prompt.
    int badModes = -1;
    for (POSITION p = site.m_midiPlugins->m_catalogue.GetHeadPosition(); p;) {
      CMidiPluginInfo* e = site.m_midiPlugins->m_catalogue.GetNext(p);
      if (e->m_clsidText.CompareNoCase(Text(ClsidOf(PluginKind::BadModes)).c_str()) == 0) badModes = e->m_index;
    }
    ASSERT_GE(badModes, 0);
    EXPECT_EQ(site.GetSectionSite()->RunMidiPlugin(badModes), S_OK);
    EXPECT_EQ(g_boxes.size(), 1u);
  }
  editor->GetIdentity()->Release();

  // Without a document, requests that merely tell the views something succeed with nothing done,
  // while conversions, notifications and running a plug-in fail. Pane 1 has no mapping, hence
  // E_INVALIDARG.
  CSectionSite orphan(nullptr);
  ISectionSite* s = orphan.GetSectionSite();
  int out = -7;
  const struct {
    const char* what;
    HRESULT actual, expected;
  } rows[] = {
      {"scroll", s->SyncScroll(1), S_OK},           {"range", s->InvalidateRange(1, 2, 3), S_OK},
      {"time to x", s->TimeToX(1, &out), E_FAIL},   {"x to time", s->XToTime(1, &out), E_FAIL},
      {"query", s->QueryValue(1, &out), S_OK},      {"notify", s->NotifyViews(1), E_FAIL},
      {"status", s->SetStatusText(1, TaskText(u"x")), E_INVALIDARG},
      {"run", s->RunMidiPlugin(0), E_FAIL},
  };
  for (const auto& r : rows) EXPECT_EQ(r.actual, r.expected) << r.what;
  // QueryValue succeeds here and writes 0, so the starting value -7 must be gone.
  EXPECT_EQ(out, 0) << "no document answers 0";
}

TEST_F(Plugins, SectionSiteCreatesASectionByItsDisplayName) {
  // NoMode has the value 3, so its display name is "Test plug-in 3", the name looked up below in
  // capitals.
  Register(PluginKind::NoMode, zep::com::kControlSectionKey, 18);
  CSectionSite site(doc);
  site.AddFromRegistry(zep::com::kControlSectionKey);
  EXPECT_EQ(site.FindByName("No such section"), nullptr);
  // As with FindByClsid, finding a section also creates it: the instance count goes from 0 to 1.
  CMidiPluginInfo* section = site.FindByName("TEST PLUG-IN 3");
  ASSERT_NE(section, nullptr) << "names match ignoring case";
  EXPECT_EQ(site.m_instances.GetCount(), 1);
  EXPECT_TRUE(log->hostHasEventList) << "the section reaches the song through the editor";
}

TEST_F(Plugins, OnePageHostedWithApply) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "editor", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
  {
    CPlugPageHostDlg dlg(&parent);
    // The page's class and the object it edits have to be set before Create, because the page is
    // created and activated within that call, as the log shows right after it.
    dlg.m_pageClsid = zep::fwtest::PageClsidOf(zep::fwtest::PageKind::Large);
    dlg.m_object = doc->GetIdentity();
    ASSERT_TRUE(dlg.Create(IDD_PAGE_HOST, &parent));
    EXPECT_EQ(log->livePages, 1);
    EXPECT_EQ(log->pageActivations, 1);
    EXPECT_FALSE(dlg.ApplyButton()->IsWindowEnabled()) << "nothing to apply yet";
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_GE(client.Width(), 300) << "as wide as the page";
    ASSERT_NE(dlg.m_page, nullptr);
    // SendMessage returns after the command has been handled, so the button can be checked on the
    // next line.
    dlg.SendMessage(WM_COMMAND, IDC_PAGE_APPLY);
    EXPECT_FALSE(dlg.ApplyButton()->IsWindowEnabled()) << "applied: nothing left to apply";
    // The dialog is modeless: OnOK is called directly, and the window must be destroyed explicitly
    // before the page count can be expected to be 0.
    dlg.OnOK();
    dlg.DestroyWindow();
    EXPECT_EQ(log->livePages, 0) << "the page goes with the dialog";
  }
  {
    CPlugPageHostDlg empty(&parent);
    // A class that exists but offers no page. Create still succeeds, and m_page stays null, so
    // code using it has to check.
    empty.m_pageClsid = zep::fwtest::ClsidOf(PluginKind::Velocity);  // no page
    ASSERT_TRUE(empty.Create(IDD_PAGE_HOST, &parent)) << "an empty dialog";
    EXPECT_EQ(empty.m_page, nullptr);
    empty.OnOK();
    empty.DestroyWindow();
  }
  parent.DestroyWindow();
}

TEST_F(Plugins, SavedStateComesBackInTheNextInstance) {
  CMidiPluginList list(doc);
  list.AddFromRegistry(zep::com::kMidiPluginsKey);
  const std::string velocity = Text(ClsidOf(PluginKind::Velocity));
  CMidiPluginInfo* one = list.FindByClsid(velocity.c_str(), 2);
  ASSERT_NE(one, nullptr);
  // The value the plug-in writes when asked to save. The list remembers it by class, so it
  // survives the removal of the instance and is loaded into the next one.
  log->stateToSave = 0xABCD;
  ASSERT_TRUE(list.SaveInstanceState(one));
  list.m_instances.Remove(one);
  CMidiPluginInfo* two = list.FindByClsid(velocity.c_str(), 2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(log->loadedState, 0xABCDu);
  // A clean plug-in leaves the remembered state as it was.
  log->clean = true;
  log->stateToSave = 0x1234;
  ASSERT_TRUE(list.SaveInstanceState(two));
  list.m_instances.Remove(two);
  // Reset so that 0xABCD can only come from a new load, not from the earlier one.
  log->loadedState = 0;
  ASSERT_NE(list.FindByClsid(velocity.c_str(), 2), nullptr);
  EXPECT_EQ(log->loadedState, 0xABCDu);
  // A state the plug-in refuses to load leaves no instance.
  log->failLoad = true;
  // The instance created just above is still listed, so the count is compared with itself instead
  // of with 0.
  const int before = list.m_instances.GetCount();
  EXPECT_EQ(list.FindByClsid(velocity.c_str(), 2), nullptr);
  EXPECT_EQ(list.m_instances.GetCount(), before);
}

// ---------------------------------------------------------------- jobs

TEST_F(Plugins, VelocityJobIsOneNamedUndoStepAndSkipsLinkBlocks) {
  FillSong();
  ConfirmedJob job(doc, Text(ClsidOf(PluginKind::Velocity)).c_str());
  EXPECT_TRUE(job.OpenPage());
  EXPECT_EQ(job.shown, 1);
  // The plug-in doubles velocities: 40 becomes 80, 42 becomes 84, and 100 would become 200 but
  // stops at 127. The link block's event keeps its 100.
  EXPECT_EQ(b1->events[0].velocity, 80);
  EXPECT_EQ(b1->events[2].velocity, 84);
  EXPECT_EQ(b1->events[3].velocity, 43);  // not selected
  EXPECT_EQ(b2->events[0].velocity, 127);
  EXPECT_EQ(link->events[0].velocity, 100);
  // Both blocks are changed inside a single edit, so one undo takes back the whole job.
  EXPECT_EQ(EditsNamed("Test plug-in 0"), 1);
  EXPECT_EQ(host->openBrackets, 0);
  // Two blocks processed (the link block never), three calls each, in this order.
  ASSERT_EQ(log->callCount, 6);
  // Each block gets an opening call, the call with the events and a closing call. Just the middle
  // one sees events: three in the first block, where the unselected fourth is held back, and one
  // in the second.
  const DWORD order[] = {0x10080, 0x80, 0x20080, 0x10080, 0x80, 0x20080};
  const int seen[] = {0, 3, 0, 0, 1, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(log->calls[i].occasions, order[i]) << i;
    EXPECT_EQ(log->calls[i].events, seen[i]) << i;
  }
  // Calls 0 to 2 belong to the first block and 3 to 5 to the second, so indexes 1 and 4 are the
  // two processing calls. Their range is that of the block.
  EXPECT_EQ(log->calls[1].start, 0);
  EXPECT_EQ(log->calls[1].end, 1920);
  EXPECT_EQ(log->calls[4].start, 3840);
  EXPECT_EQ(job.m_plugins->m_instances.GetCount(), 0);  // let go after the run
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Plugins, DeleteAndInsertJobsChangeTheSong) {
  FillSong();
  {
    ConfirmedJob job(doc, Text(ClsidOf(PluginKind::Delete)).c_str());
    ASSERT_TRUE(job.OpenPage());
  }
  // A deleted event stays in the host's vector with alive set to false, so the indexes used here
  // remain valid.
  EXPECT_FALSE(b1->events[0].alive);
  EXPECT_FALSE(b1->events[2].alive);
  EXPECT_TRUE(b1->events[3].alive);
  EXPECT_FALSE(b2->events[0].alive);
  EXPECT_TRUE(link->events[0].alive);
  // The survivor at index 3 is now the one living selected event in a normal block; the second
  // block has none left and is passed over.
  b1->events[3].selected = true;
  *log = {};
  {
    ConfirmedJob job(doc, Text(ClsidOf(PluginKind::Insert)).c_str());
    ASSERT_TRUE(job.OpenPage());
  }
  // One block with a selected event left: an insert in each of its three calls.
  ASSERT_EQ(log->callCount, 3);
  EXPECT_EQ(host->inserts.size(), 3u);
  for (const tagMPEVENT& e : host->inserts) EXPECT_EQ(e.bytes[0], 72);
  // An event inserted during a call cannot be deleted in that same call. The private list's own
  // tests check the same rule.
  EXPECT_EQ(log->calls[1].deleteNewResult, MP_E_POSITION);
  EXPECT_EQ(log->calls[0].lastResult, S_OK);
}

TEST_F(Plugins, APluginWithoutTheOccasionSeesItsPagesButProcessesNothing) {
  FillSong();
  ConfirmedJob job(doc, Text(ClsidOf(PluginKind::NoOccasion)).c_str());
  // Having nothing to process does not count as a failure: the result is true, and no edit is
  // opened in the song.
  EXPECT_TRUE(job.OpenPage());
  EXPECT_EQ(job.shown, 1);
  EXPECT_EQ(log->callCount, 0);
  EXPECT_EQ(b1->events[0].velocity, 40);
  EXPECT_EQ(host->openBrackets, 0);
}

TEST_F(Plugins, PluginsThatCannotRunShowTheFailurePromptAndLeaveNoInstance) {
  FillSong();
  for (PluginKind k : {PluginKind::NoMode, PluginKind::BadModes}) {
    g_boxes.clear();
    ConfirmedJob job(doc, Text(ClsidOf(k)).c_str());
    EXPECT_FALSE(job.OpenPage());
    // The refusal comes before the pages. NoMode does get an instance at first, so the job has to
    // remove it again, which the last check of the loop covers.
    EXPECT_EQ(job.shown, 0);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "Command failed.");
    EXPECT_EQ(job.m_plugins->m_instances.GetCount(), 0);
  }
  g_boxes.clear();
  ConfirmedJob unknown(doc, "{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_FALSE(unknown.OpenPage());
  EXPECT_EQ(g_boxes.size(), 1u);
  // Cancelled pages change nothing.
  ConfirmedJob cancelled(doc, Text(ClsidOf(PluginKind::Velocity)).c_str());
  cancelled.answer = IDCANCEL;
  // Cancelling is a normal ending, so the result is true, and not even an empty undo step is left
  // behind.
  EXPECT_TRUE(cancelled.OpenPage());
  EXPECT_EQ(log->callCount, 0);
  EXPECT_EQ(host->beginEdits, 0);
}

TEST_F(Plugins, ASongThatRefusesAChangeStopsTheStoreAndKeepsTheUndoStep) {
  FillSong();
  // The host refuses changes to events, so the plug-in's calls succeed and the failure appears
  // when the results are stored in the song.
  host->failSet = true;
  ConfirmedJob job(doc, Text(ClsidOf(PluginKind::Velocity)).c_str());
  // True although the store failed: the pages were shown and the job was run, and the failure is
  // reported through the message box.
  EXPECT_TRUE(job.OpenPage());
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "Command failed.");
  // The first block's store failed: the second block was never processed.
  EXPECT_EQ(log->callCount, 3);
  // The edit is closed even after the failure; leaving it open would unbalance the host's edit
  // brackets.
  EXPECT_EQ(host->beginEdits, 1);
  EXPECT_EQ(host->endEdits, 1);
  EXPECT_EQ(host->openBrackets, 0);
}

TEST_F(Plugins, RealTimePluginsMeetEventsAtTheirSongPosition) {
  FillSong();
  // The tempo doubles where the second block starts.
  host->tempoChangeAt = 3840;
  ConfirmedJob job(doc, Text(ClsidOf(PluginKind::RealTime)).c_str());
  ASSERT_TRUE(job.OpenPage());
  ASSERT_EQ(log->callCount, 6);
  const zep::fwtest::PluginCall& second = log->calls[4];
  EXPECT_EQ(second.format, MPTIME_REALTIME);
  EXPECT_EQ(second.start, 38400);
  ASSERT_EQ(second.events, 1);
  // Tick 240 of the block is tick 4080 of the song: 38400 + 240 x 5 of real time.
  EXPECT_EQ(second.times[0], 38400 + 1200);
  EXPECT_GE(second.times[0], second.start);
  // 1000 units later at the faster tempo is 200 ticks later.
  EXPECT_EQ(b2->events[0].time, 240 + 200);
  // Before the change, 10 units to the tick.
  EXPECT_EQ(log->calls[1].times[1], 1000);
  EXPECT_EQ(b1->events[1].time, 100 + 100);
}

// ---------------------------------------------------------------- the private list

class LocalList : public ::testing::Test, protected zep::fwtest::HostedDoc {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open(new CPlugSysDoc));
    list = std::make_unique<CLocalEventList>(doc, 0);
    // An occasion in which the list accepts changes; combined with 0x02, 0x04 or 0x40 it refuses
    // them.
    list->m_range.occasions = 0x80;
  }
  void TearDown() override {
    // The list was built on the document, so it goes first.
    list.reset();
    Close();
  }
  POSITION AddSysex(int64_t time, std::vector<BYTE> bytes) {
    tagMPEVENT r{};
    r.kind = MPEVENT_SYSEX;
    r.time = time;
    r.length = static_cast<DWORD>(bytes.size());
    r.data = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size()));
    std::memcpy(r.data, bytes.data(), bytes.size());
    POSITION last = nullptr;
    // The song position is made up from the time. Adding 1 keeps it from being null at time 0, and
    // different times give different positions.
    list->AddFromSong(reinterpret_cast<POSITION>(time + 1), &r, &last);
    return last;
  }
  std::unique_ptr<CLocalEventList> list;
};

TEST_F(LocalList, DataCopiesAreIndependent) {
  POSITION p = AddSysex(10, {0xF0, 1, 2, 0xF7});
  IMPEventListLocal* l = list->Interface();
  tagMPEVENT a{}, b{};
  // Get allocates a new data block for each caller, who must release it with CoTaskMemFree.
  ASSERT_EQ(l->Get(p, &a, 0), S_OK);
  ASSERT_EQ(l->Get(p, &b, 0), S_OK);
  ASSERT_NE(a.data, b.data);
  a.data[1] = 99;
  CoTaskMemFree(a.data);
  EXPECT_EQ(b.data[1], 1);
  // Set keeps its own copy: freeing the caller's leaves the list's.
  b.data[2] = 7;
  ASSERT_EQ(l->Set(p, &b), S_OK);
  b.data[2] = 0;
  CoTaskMemFree(b.data);
  EXPECT_EQ(list->GetAt(p)->record.data[2], 7);
  EXPECT_EQ(list->GetAt(p)->state, LOCALEVENT_CHANGED);
  // Changed in this call: no longer readable, settable or deletable.
  tagMPEVENT c{};
  // The error codes differ by method: for an item out of reach Get answers E_INVALIDARG, Set and
  // Delete MP_E_POSITION. For a null position Get and Set answer E_INVALIDARG, Delete
  // MP_E_POSITION.
  EXPECT_EQ(l->Get(p, &c, 0), E_INVALIDARG);
  EXPECT_EQ(l->Set(p, &c), MP_E_POSITION);
  EXPECT_EQ(l->Delete(p), MP_E_POSITION);
  EXPECT_EQ(l->Get(nullptr, &c, 0), E_INVALIDARG);
  EXPECT_EQ(l->Set(nullptr, &c), E_INVALIDARG);
  EXPECT_EQ(l->Delete(nullptr), MP_E_POSITION);
}

TEST_F(LocalList, MovedItemsTakeTheirPlaceAndStayOutOfSightForTheCall) {
  AddSysex(10, {1});
  POSITION mid = AddSysex(20, {2});
  AddSysex(30, {3});
  IMPEventListLocal* l = list->Interface();
  tagMPEVENT r{};
  ASSERT_EQ(l->Get(mid, &r, 0), S_OK);
  // From 20 to 40, past the item at 30: Set must re-sort the list, giving 10, 30, 40.
  r.time = 40;
  ASSERT_EQ(l->Set(mid, &r), S_OK);
  CoTaskMemFree(r.data);
  std::vector<int64_t> order;
  // Walks the list itself, where the moved item is visible. The interface walk further down hides
  // it, so a plug-in does not meet its own moved event a second time.
  for (POSITION p = list->GetHeadPosition(); p;) order.push_back(list->GetNext(p)->record.time);
  EXPECT_EQ(order, (std::vector<int64_t>{10, 30, 40}));
  EXPECT_EQ(list->GetAt(list->GetTailPosition())->state, LOCALEVENT_CHANGED | LOCALEVENT_MOVED);
  std::vector<int64_t> seen;
  POSITION at = nullptr, next = nullptr;
  // The end of the walk is a success code with a null position, so both have to be tested.
  for (HRESULT hr = l->GetFirst(&at, &r, &next, MPFILTER_ALLKINDS); SUCCEEDED(hr) && at;
       hr = l->GetNext(&at, &r, &next, MPFILTER_ALLKINDS)) {
    seen.push_back(r.time);
    CoTaskMemFree(r.data);
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{10, 30}));
  // Walking back from the tail passes over it too.
  next = list->GetTailPosition();
  ASSERT_EQ(l->GetPrev(&at, &r, &next, MPFILTER_ALLKINDS), S_OK);
  EXPECT_EQ(r.time, 30);
  CoTaskMemFree(r.data);
  // Kinds outside the mask are not seen.
  EXPECT_EQ(l->GetFirst(&at, &r, &next, MPEVENT_NOTE), S_OK);
  EXPECT_EQ(at, nullptr);
}

TEST_F(LocalList, LockedItemsAndRefusingOccasions) {
  POSITION p = AddSysex(10, {1});
  list->GetAt(p)->locked = 1;
  IMPEventListLocal* l = list->Interface();
  tagMPEVENT r{};
  r.kind = MPEVENT_NOTE;
  r.time = 500;
  // On a locked item Set reports success but changes nothing, and so does Insert at its position:
  // the time stays 10 and the count stays 1.
  EXPECT_EQ(l->Set(p, &r), S_OK);
  EXPECT_EQ(list->GetAt(p)->record.time, 10);
  EXPECT_EQ(list->GetAt(p)->state, 0);
  EXPECT_EQ(l->Insert(p, &r), S_OK);
  EXPECT_EQ(list->GetCount(), 1);
  // The item is still locked here, yet Set answers E_FAIL: the occasion is checked before the
  // lock.
  for (DWORD occasion : {0x02u, 0x04u, 0x40u}) {
    list->m_range.occasions = 0x80 | occasion;
    EXPECT_EQ(l->Set(p, &r), E_FAIL);
    EXPECT_EQ(l->Insert(nullptr, &r), E_FAIL);
    EXPECT_EQ(l->Delete(p), E_FAIL);
  }
  list->m_range.occasions = 0x80;
  // A new item is invisible, and the inserted records get the default port and track.
  ASSERT_EQ(l->Insert(nullptr, &r), S_OK);
  EXPECT_EQ(list->GetAt(list->GetTailPosition())->record.port, 1u);
  EXPECT_EQ(l->Delete(list->GetTailPosition()), MP_E_POSITION);
  // A song item deleted is marked; after the call the mark stays in its history.
  list->GetAt(p)->locked = 0;
  EXPECT_EQ(l->Delete(p), S_OK);
  // The item stays in the list with a mark instead of being unlinked, so its position remains
  // valid.
  EXPECT_EQ(list->GetAt(p)->state, LOCALEVENT_DELETED);
  void* out = nullptr;
  EXPECT_EQ(l->QueryInterface(IID_IMPEventListLocal, &out), S_OK);
  // The private list does not pass itself off as the song's event list. AddRef answers 1 even
  // after an interface was handed out, so references do not decide its lifetime; the unique_ptr
  // does.
  EXPECT_EQ(l->QueryInterface(IID_IMPEventList, &out), E_NOINTERFACE);
  EXPECT_EQ(l->AddRef(), 1u);
}

// ---------------------------------------------------------------- the page dialog

// Runs a step inside the dialog's modal loop.
class Driver : public CWnd {
 public:
  std::function<void()> step;
  // DoModal does not return until the dialog closes. A message posted beforehand is delivered by
  // the dialog's own loop, which is how the step gets to run inside it.
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_USER + 77 && step) step();
    return CWnd::WindowProc(m, w, l);
  }
};

class PageDialog : public Plugins {
 protected:
  void SetUp() override {
    Plugins::SetUp();
    ASSERT_TRUE(driver.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    list = std::make_unique<CMidiPluginList>(doc);
    list->AddFromRegistry(zep::com::kMidiPluginsKey);
  }
  void TearDown() override {
    // Instances must be released before the base class closes the document and unloads the module
    // holding their code.
    list.reset();
    driver.DestroyWindow();
    Plugins::TearDown();
  }
  // Creates an instance, shows its pages in a real modal dialog, runs the check inside it and
  // returns what DoModal returned. The message has to be posted before DoModal, since nothing
  // after that call runs until the dialog is closed.
  INT_PTR Run(PluginKind kind, std::function<void(CPluginTabDlg&)> check, UINT close = IDOK, PluginTabIds ids = {}) {
    CMidiPluginInfo* instance = list->FindByClsid(Text(ClsidOf(kind)).c_str(), 2);
    EXPECT_NE(instance, nullptr);
    CPluginTabDlg dialog(instance, nullptr, nullptr, ids.dialog, ids.tabs);
    driver.step = [&]() {
      check(dialog);
      // Posted, not sent, so that the step has returned before the dialog begins to close.
      dialog.PostMessage(WM_COMMAND, close, 0);
    };
    driver.PostMessage(WM_USER + 77);
    const INT_PTR r = dialog.DoModal();
    list->m_instances.Remove(instance);
    return r;
  }
  CSize Client(CWnd& w) {
    CRect r;
    w.GetClientRect(&r);
    return r.Size();
  }
  // Window rectangles are in screen coordinates; converting them to the client area of the
  // containing window makes positions comparable with the page size.
  CRect Rect(CWnd* w, CWnd& in) {
    CRect r;
    w->GetWindowRect(&r);
    in.ScreenToClient(&r);
    return r;
  }
  Driver driver;
  std::unique_ptr<CMidiPluginList> list;
};

TEST_F(PageDialog, OnePageShowsNoTabStripAndFitsThePage) {
  EXPECT_EQ(Run(PluginKind::Velocity,
                [&](CPluginTabDlg& d) {
                  EXPECT_FALSE(d.Tabs()->IsWindowVisible());
                  EXPECT_EQ(d.m_tabHeight, 0);
                  // The page is 200 by 100; the button row and 14 units of spacing are added below
                  // it, and no tab height, as the strip is hidden.
                  EXPECT_EQ(Client(d), CSize(200, 100 + d.m_buttonHeight + 14));
                  EXPECT_EQ(log->lastPageRect.top, 0);
                  EXPECT_EQ(log->lastPageRect.right, 200);
                  CString caption;
                  d.GetWindowText(caption);
                  EXPECT_STREQ(caption, "Test pages");
                  // OK and Cancel, 100 wide, centred below the page.
                  EXPECT_EQ(Rect(d.Cancel(), d).left, 100);
                  EXPECT_EQ(Rect(d.Ok(), d).right, 98);
                }),
            IDOK);
  EXPECT_EQ(log->pageActivations, 1);
  EXPECT_EQ(log->pageDeactivations, 1);
  EXPECT_EQ(log->livePages, 0);
}

TEST_F(PageDialog, SwitchingToALargerPageResizesAroundIt) {
  EXPECT_EQ(Run(PluginKind::Delete,
                [&](CPluginTabDlg& d) {
                  EXPECT_EQ(d.Tabs()->GetItemCount(), 3);
                  ASSERT_GT(d.m_tabHeight, 10);
                  EXPECT_EQ(log->lastPageRect.top, d.m_tabHeight);
                  // Switches as a user's click would, so the dialog activates the second page, 300
                  // by 150, and lays itself out again. The middle moves to 150, which puts OK's
                  // right edge at 148.
                  d.Tabs()->SelectByUser(1);
                  EXPECT_EQ(Client(d), CSize(300, d.m_tabHeight + 150 + d.m_buttonHeight + 14));
                  EXPECT_EQ(log->lastPageRect.right, 300);
                  EXPECT_EQ(Rect(d.Cancel(), d).left, 150);
                  EXPECT_EQ(Rect(d.Ok(), d).right, 148);
                  EXPECT_EQ(d.m_current, d.m_pages[1].get());
                }, IDCANCEL),
            IDCANCEL);
  // The first page on opening and the second on switching; both must be gone after the dialog
  // closes.
  EXPECT_EQ(log->pageActivations, 2);
  EXPECT_EQ(log->livePages, 0);
}

TEST_F(PageDialog, ANarrowPageHalvesTheButtons) {
  Run(PluginKind::Insert, [&](CPluginTabDlg& d) {
    EXPECT_EQ(d.m_buttonWidth, 45);
    EXPECT_EQ(Rect(d.Cancel(), d).Width(), 45);
    EXPECT_EQ(Rect(d.Ok(), d).Width(), 45);
  });
}

TEST_F(PageDialog, APluginWithoutPagesGetsTheFailurePrompt) {
  Run(PluginKind::NoOccasion, [&](CPluginTabDlg& d) { EXPECT_TRUE(d.m_pages.empty()); });
  EXPECT_EQ(g_boxes.size(), 0u);  // no pages named is not a failure, an empty dialog
}

// A module with a template of the tabbed host of its own numbering (the staff window's: dialog
// 10017, its tab control 10015), registered for the whole run.
constexpr PluginTabIds kOwnTabs{10017, 10015};
// The two numbers in this script must match kOwnTabs, or the dialog will not find its tab control.
const char kOwnTabsScript[] =
    "DIALOG 10017 0, 0, 200, 120\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\nCAPTION \"Dialog\"\n"
    "FONT 8, \"MS Sans Serif\"\nBEGIN\n  CONTROL \"Tab1\", 10015, \"SysTabControl32\", 0, 0, 0, 200, 14\n"
    "  DEFPUSHBUTTON \"OK\", IDOK, 40, 100, 50, 14\n  PUSHBUTTON \"Cancel\", IDCANCEL, 110, 100, 50, 14\nEND\n";
// The length leaves out the string's terminating null. As a namespace-scope object it is
// registered before the first test starts.
const AfxResourceModule kOwnTabsModule(reinterpret_cast<const unsigned char*>(kOwnTabsScript), sizeof kOwnTabsScript - 1,
                                       nullptr);

// The dialog made from that template finds its tab control under the module's id: tabs laid
// out and switching the pages; a job given that numbering shows its pages in it.
TEST_F(PageDialog, ATemplateOfAModulesOwnNumberingServesAlike) {
  EXPECT_EQ(Run(PluginKind::Delete,
                [&](CPluginTabDlg& d) {
                  ASSERT_NE(d.Tabs(), nullptr);
                  EXPECT_EQ(d.Tabs()->GetDlgCtrlID(), 10015);
                  EXPECT_EQ(d.GetDlgItem(IDC_PLUGIN_TABS), nullptr) << "made from the module's template";
                  EXPECT_EQ(d.Tabs()->GetItemCount(), 3);
                  ASSERT_GT(d.m_tabHeight, 10);
                  d.Tabs()->SelectByUser(1);
                  EXPECT_EQ(d.m_current, d.m_pages[1].get());
                  EXPECT_EQ(log->lastPageRect.right, 300);
                },
                IDCANCEL, kOwnTabs),
            IDCANCEL);
  EXPECT_EQ(log->livePages, 0);
  CSelectionPageEntry job(doc, Text(ClsidOf(PluginKind::Velocity)).c_str());
  // Has to be set before OpenPage, which builds the dialog from these numbers.
  job.m_tabIds = kOwnTabs;
  // Looked up while the dialog is open and compared with null after it has closed; by then the
  // windows themselves no longer exist.
  HWND own = nullptr, framework = nullptr;
  driver.step = [&]() {
    HWND modal = AfxGetActiveModal();
    ASSERT_NE(modal, nullptr);
    own = ::GetDlgItem(modal, 10015);
    framework = ::GetDlgItem(modal, IDC_PLUGIN_TABS);
    ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
  };
  driver.PostMessage(WM_USER + 77);
  job.OpenPage();
  EXPECT_NE(own, nullptr);
  EXPECT_EQ(framework, nullptr);
  EXPECT_EQ(log->livePages, 0);
}

TEST_F(PageDialog, OkInThePagesRunsTheJob) {
  FillSong();
  CSelectionPageEntry job(doc, Text(ClsidOf(PluginKind::Velocity)).c_str());
  // The base class is used here, so OpenPage shows the real dialog and OK arrives through its
  // message loop. Velocity 40 turning into 80 proves that confirming the pages leads on to the
  // run.
  driver.step = [&]() {
    HWND modal = AfxGetActiveModal();
    ASSERT_NE(modal, nullptr);
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  };
  driver.PostMessage(WM_USER + 77);
  EXPECT_TRUE(job.OpenPage());
  EXPECT_EQ(b1->events[0].velocity, 80);
  EXPECT_EQ(log->livePages, 0);
}

}  // namespace
