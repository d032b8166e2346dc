// The conductor pane above the block area with the framework's fake conductor-track section
// registered (rows "Tempo" 15 px, "Marker" 20 px and "Chord", which the section refuses; page
// 45 px high): the first start's sections, the saved sections of the next start in their order,
// the section commands through the frame with the panes laid out again and the View menu's
// items, what the view tells the section, and the settings dialog of the section's command.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/tests/modules/FwTestSections.h"
#include "framework/view/CondTrackPane.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkParamView.h"
#include "platform/afx/ui/Menu.h"
#include "platform/com/Register.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;

class ConductorPaneTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const char* bin = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string module = std::string(bin) + "/testmodules/fwtestsections.so";
    m_module = dlopen(module.c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    auto fn = reinterpret_cast<zep::fwtest::SectionLogFn>(dlsym(m_module, zep::fwtest::kSectionLogSymbol));
    ASSERT_NE(fn, nullptr);
    log = fn();
    *log = {};
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kCondTrackSectionKey);
    ASSERT_EQ(zep::com::RegisterServer(zep::fwtest::kCondSectionDoc, kCondTrackSectionName, "Both", module.c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterServer(zep::fwtest::kCondSectionPage, "page", "Both", module.c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterServer(zep::fwtest::kCondSettingsPage, "settings page", "Both", module.c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterDiscovery(zep::com::kCondTrackSectionKey, zep::fwtest::kCondSectionDoc, nullptr, {{"Type", 18}}),
              S_OK);
  }
  void TearDown() override {
    ShellTest::TearDown();
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kCondTrackSectionKey);
    if (m_module) dlclose(m_module);
  }
  // A new song's block-area view.
  CTrkBlkView* Open() {
    frame = NewSong();
    if (!frame) return nullptr;
    auto* view = dynamic_cast<CTrkBlkView*>(frame->Splitter().GetPane(0, 1));
    params = dynamic_cast<CTrkParamView*>(frame->Splitter().GetPane(0, 0));
    return view;
  }
  std::vector<CString> Shown(CTrkBlkView* view) {
    std::vector<CString> labels;
    CString label;
    int height = 0;
    for (int i = 0; view->GetConductorPane()->GetItemText(i, &label, &height); ++i) labels.push_back(label);
    return labels;
  }
  int RollTop(CTrkBlkView* view) {
    CRect r;
    view->GetRoll()->GetWindowRect(&r);
    view->ScreenToClient(&r);
    return r.top;
  }

  void* m_module = nullptr;
  zep::fwtest::SectionLog* log = nullptr;
  CMainFrame* frame = nullptr;
  CTrkParamView* params = nullptr;
};

TEST_F(ConductorPaneTest, FirstStartThenTheSavedSectionsInTheirOrder) {
  CTrkBlkView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->HasSection());
  // The first start asks for sections 1, 2 and 3: only "Marker" is one the section shows.
  EXPECT_EQ(App().GetProfileInt("Track View Setup", "FirstBoot", 0), 1u);
  EXPECT_EQ(Shown(view), std::vector<CString>{"Marker"});
  EXPECT_EQ(view->TopHeight(), 45 + 20);
  EXPECT_EQ(RollTop(view), 65);
  EXPECT_EQ(params->GetHeaderHeight(), 65);
  // They are in the profile already, before any close.
  EXPECT_EQ(App().GetProfileInt("Track View Setup", "Master Track Section0", 9), 0u);
  EXPECT_EQ(static_cast<int>(App().GetProfileInt("Track View Setup", "Master Track Section1", 9)), -1);

  // "Tempo" through the frame: shown first, the block area and the header move down.
  frame->SendMessage(WM_COMMAND, ID_SECTION_FIRST + 0, 0);
  EXPECT_EQ(Shown(view), (std::vector<CString>{"Tempo", "Marker"}));
  EXPECT_EQ(view->TopHeight(), 80);
  EXPECT_EQ(RollTop(view), 80);
  EXPECT_EQ(params->GetHeaderHeight(), 80);
  // Stored at once too: a program killed now starts again with both.
  EXPECT_EQ(App().GetProfileInt("Track View Setup", "Master Track Section1", 9), 2u);
  EXPECT_EQ(static_cast<int>(App().GetProfileInt("Track View Setup", "Master Track Section2", 9)), -1);
  // The View menu lists the sections and checks the shown ones.
  CMenu* menu = frame->GetMenu()->GetSubMenu(2);
  const struct {
    UINT id;
    bool checked;
  } items[] = {{ID_SECTION_FIRST, true}, {ID_SECTION_FIRST + 1, true}, {ID_SECTION_FIRST + 2, false}};
  for (const auto& i : items) {
    const UINT state = menu->GetMenuState(i.id, MF_BYCOMMAND);
    ASSERT_NE(state, UINT(-1)) << i.id;
    EXPECT_EQ((state & MF_CHECKED) != 0, i.checked) << i.id;
  }
  // The Insert menu offers the section's settings command.
  EXPECT_NE(frame->GetMenu()->GetSubMenu(3)->GetMenuState(ID_SECTION_SETTINGS_FIRST, MF_BYCOMMAND), UINT(-1));

  // Closing keeps them oldest first by the section's identifiers; the next song shows the same.
  CloseAllSongs();
  EXPECT_EQ(App().GetProfileInt("Track View Setup", "Master Track Section0", 9), 0u);   // "Marker"
  EXPECT_EQ(App().GetProfileInt("Track View Setup", "Master Track Section1", 9), 2u);   // "Tempo"
  EXPECT_EQ(static_cast<int>(App().GetProfileInt("Track View Setup", "Master Track Section2", 9)), -1);
  view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Shown(view), (std::vector<CString>{"Tempo", "Marker"}));
  EXPECT_EQ(view->TopHeight(), 80);
  // Hidden again: the pane shrinks back.
  frame->SendMessage(WM_COMMAND, ID_SECTION_FIRST + 0, 0);
  EXPECT_EQ(Shown(view), std::vector<CString>{"Marker"});
  EXPECT_EQ(RollTop(view), 65);
  EXPECT_EQ(static_cast<int>(App().GetProfileInt("Track View Setup", "Master Track Section1", 9)), -1);
}

TEST_F(ConductorPaneTest, TheViewsSettingsScrollAndZoomReachTheSection) {
  CTrkBlkView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->HasSection());
  // At the start: grid, play-scroll and scroll-off in one request.
  EXPECT_EQ(log->lastSettings.mask, kViewGrid | kViewPlayScroll | kViewScrollOff);
  EXPECT_EQ(log->origin, view->GetRoll()->m_originX);
  // The grid bar's value through the frame.
  frame->BlockArea().SetGridValue(0x0005);
  EXPECT_EQ(view->GetRoll()->m_grid, 0x0005);
  EXPECT_EQ(log->lastSettings.grid, 0x0005);
  EXPECT_EQ(log->lastSettings.mask, kViewGrid);
  view->SetPlayScroll(TRUE);
  EXPECT_EQ(log->lastSettings.playScroll, 1);
  view->SetScrollOff(TRUE);
  EXPECT_TRUE(view->IsScrollOff());
  EXPECT_EQ(log->lastSettings.scrollOff, 1);
  // Scrolling right two units: the section moves by the same pixels.
  const int before = log->scrollDx;
  view->HScroll(SB_LINERIGHT, 0);
  view->HScroll(SB_LINERIGHT, 0);
  EXPECT_EQ(log->scrollDx - before, 40);
  // Bringing the selected block back into view moves the section with the blocks.
  CBrevanoDoc* song = view->GetSong();
  {
    CSongEdit edit(song, 1, "fixture");
    BlockData d;
    d.start = 0;
    d.end = 3840;
    POSITION track = song->Tracks().FindIndex(1);
    ASSERT_NE(track, nullptr);
    POSITION block = song->InsertBlock(track, &d, FALSE, 0, nullptr);
    ASSERT_NE(block, nullptr);
    song->ClearBlockSelection();
    song->SelectBlock(track, block);
  }
  for (int i = 0; i < 3; ++i) view->HScroll(SB_PAGERIGHT, 0);
  const int away = view->GetRoll()->m_originX, movedSoFar = log->scrollDx;
  ASSERT_GT(away, 0);
  view->ScrollSelectedIntoView();
  EXPECT_EQ(view->GetRoll()->m_originX, 0);
  EXPECT_EQ(log->scrollDx - movedSoFar, -away);
  view->ZoomHorizontally(FALSE);
  EXPECT_EQ(log->origin, view->GetRoll()->m_originX);
  // A time selection step.
  view->SendMessage(WM_TRK_TIMESELECT, 2, MAKELPARAM(120, 360));
  EXPECT_EQ(log->rangeA, 120);
  EXPECT_EQ(log->rangeB, 360);
  EXPECT_EQ(log->rangeC, 2);
}

// The section's settings command through the frame opens its page in a modal dialog, answered
// here as it opens: the page gets the command's object, OK applies it and Cancel does not, the
// object and the page are let go when the dialog closes, and the song is left alone. A command
// past the section's settings commands opens nothing.
class ConductorSettingsTest : public ConductorPaneTest {
 protected:
  void SetUp() override {
    ConductorPaneTest::SetUp();
    AfxAddModalListener(&ConductorSettingsTest::OnModal, this);
  }
  void TearDown() override {
    AfxRemoveModalListener(&ConductorSettingsTest::OnModal, this);
    ConductorPaneTest::TearDown();
  }
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* me = static_cast<ConductorSettingsTest*>(self);
    if (!begin) return;
    char caption[64] = {};
    ::GetWindowText(modal, caption, sizeof caption);
    me->dialogs.push_back(caption);
    me->pagesDuringDialog = me->log->settingsPages;
    ::PostMessage(modal, WM_COMMAND, me->answer, 0);
  }
  std::vector<std::string> dialogs;
  int pagesDuringDialog = 0;
  UINT answer = IDOK;
};

TEST_F(ConductorSettingsTest, TheSettingsCommandRunsItsPageInAModalDialog) {
  CTrkBlkView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->HasSection());
  CBrevanoDoc* song = frame->GetSong();
  const int undo = song->GetUndoIndex();
  const struct {
    UINT answer;
    int applied;
  } answers[] = {{IDCANCEL, 0}, {IDOK, 1}};
  for (const auto& a : answers) {
    dialogs.clear();
    pagesDuringDialog = 0;
    log->settingsApplied = 0;
    log->settingsObjectGiven = false;
    answer = a.answer;
    frame->SendMessage(WM_COMMAND, ID_SECTION_SETTINGS_FIRST, 0);
    ASSERT_EQ(dialogs, std::vector<std::string>{"Tempo Settings"}) << a.answer;
    EXPECT_EQ(pagesDuringDialog, 1) << a.answer;
    EXPECT_TRUE(log->settingsObjectGiven) << a.answer;
    EXPECT_EQ(log->settingsApplied, a.applied) << a.answer;
    EXPECT_EQ(log->settingsPages, 0) << "the page goes with the dialog";
    EXPECT_EQ(log->editPageRefs, 0) << "the command's object is let go";
    EXPECT_EQ(song->GetUndoIndex(), undo);
  }
  // The section has one settings command: the next command's number opens nothing.
  dialogs.clear();
  frame->SendMessage(WM_COMMAND, ID_SECTION_SETTINGS_FIRST + 1, 0);
  EXPECT_TRUE(dialogs.empty());
}

}  // namespace
