// The embedded sections against the fake section module registered in the tests' private
// registry. The conductor-track pane: embedding at the page's size, the row and settings lists,
// toggling rows, the two menus, what reaches the section, a pane that stays empty without a
// section, and the legend. The control-section view: no view without its section, the page
// over the whole view, what reaches the section, the wheel. The scrolling frame: its two rows,
// the lower row's height as sections come and go, Undo texts, Select All.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/modules/FwTestSections.h"
#include "framework/tests/support/HostedDoc.h"
#include "framework/ui/ChildHostWnd.h"
#include "framework/view/CondTrackPane.h"
#include "framework/view/CtrlChngView.h"
#include "framework/view/ScrlPlugPropPage.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ScrollBar.h"
#include "platform/com/Register.h"
#include "platform/com/storage/Storage.h"

namespace {

// Runs the embedding windows against real COM registration and a loadable fake section module. The
// module's log works both ways: tests set its failure switches before a section is embedded and
// read its counters and last values afterwards. The fixtures build on each other, from the pane to
// the control-section view to the frame with both rows, and each SetUp runs the one below it
// first. The order that matters is clean registry, loaded module, cleared log, connected document,
// registered classes, then embedding.
CWinApp theApp("ZepFrameworkCondTrackPaneTest");

// The same path serves dlopen and the class registration, so the log the test reads belongs to the
// same loaded library that creates the sections. The result is empty when ZEP_BIN_DIR is not set.
std::string ModulePath() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  return dir ? std::string(dir) + "/testmodules/fwtestsections.so" : std::string();
}

// A pane that records the settings dialogs it would show.
class RecordingPane : public CCondTrackPane {
 public:
  using CCondTrackPane::CCondTrackPane;
  int dialogs = 0;
  CLSID lastPage{};
  bool hadObject = false;

 protected:
  // Stands in for the dialog, which would wait for a user. It notes whether an object came along
  // but keeps no reference, so the check that the pane releases the object stays meaningful.
  void RunPageDialog(const CLSID& page, IUnknown* object) override {
    ++dialogs;
    lastPage = page;
    hadObject = object != nullptr;
  }
};

class CondTrackPane : public ::testing::Test, protected zep::fwtest::HostedDoc {
 protected:
  // Prepares the registry, the module and the document, but registers no section, so a test that
  // does not call Register sees a system without one.
  void SetUp() override {
    // Must come first: the key trees deleted next have to be those of the tests' private registry.
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    // Registrations left by an earlier test would otherwise let a section be found where a test
    // expects none.
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kCondTrackSectionKey);
    zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");
    module = dlopen(ModulePath().c_str(), RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto fn = reinterpret_cast<zep::fwtest::SectionLogFn>(dlsym(module, zep::fwtest::kSectionLogSymbol));
    ASSERT_NE(fn, nullptr);
    // The log lives in the module, which may still be loaded from before, so it is cleared ahead
    // of use.
    log = fn();
    *log = {};
    ASSERT_TRUE(Open(new CPlugDoc));
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr));
  }
  // The pane goes before its parent window, and both before the document disconnects. The module
  // is unloaded last, because letting the section go still runs its code; the log pointer is dead
  // after that.
  void TearDown() override {
    pane.DestroyWindow();
    view.DestroyWindow();
    Close();
    if (module) dlclose(module);
  }
  // Makes the section discoverable: server entries for its document class and its page class, then
  // an entry under the section key naming the document class. It has to run before Embed.
  void Register() {
    ASSERT_EQ(zep::com::RegisterServer(zep::fwtest::kCondSectionDoc, kCondTrackSectionName, "Both", ModulePath().c_str()),
              S_OK);
    ASSERT_EQ(zep::com::RegisterServer(zep::fwtest::kCondSectionPage, "page", "Both", ModulePath().c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterDiscovery(zep::com::kCondTrackSectionKey, zep::fwtest::kCondSectionDoc, nullptr, {{"Type", 18}}),
              S_OK);
  }
  // Goes through the required order of window, site, section. The pane starts at zero size, so any
  // size it has afterwards was taken from the section's page.
  BOOL Embed() {
    if (!pane.Create(&view, 0, 0, 0, 0, WS_CHILD | WS_VISIBLE) || !pane.CreateSite(doc)) return FALSE;
    return pane.CreateSection();
  }
  CSize PaneSize() {
    CRect r;
    pane.GetClientRect(&r);
    return r.Size();
  }

  void* module = nullptr;
  // Points into the loaded module; valid only between SetUp's dlopen and TearDown's dlclose.
  zep::fwtest::SectionLog* log = nullptr;
  CWnd view;
  RecordingPane pane;
};

TEST_F(CondTrackPane, EmbedsThePageAtItsSizeAndReadsTheLists) {
  Register();
  ASSERT_TRUE(Embed());
  EXPECT_EQ(PaneSize(), CSize(300, 45));
  EXPECT_EQ(log->connects, 1);
  EXPECT_EQ(log->activations, 1);
  EXPECT_EQ(CRect(log->activatedRect), CRect(0, 0, 300, 45));
  EXPECT_EQ(log->shows, 1);
  EXPECT_EQ(log->objectsGiven, 1);
  // The label is the menu text without its ampersand. The ids 2, 0 and 4 are the section's own and
  // differ from the list indexes, so the two must not be exchanged.
  const struct {
    const char *label, *menu;
    int id;
  } rows[] = {{"Tempo", "&Tempo", 2}, {"Marker", "Marker", 0}, {"Chord", "&Chord", 4}};
  ASSERT_EQ(pane.m_available.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(pane.m_available.GetAt(i)->label, rows[i].label) << i;
    EXPECT_STREQ(pane.m_available.GetAt(i)->menuText, rows[i].menu) << i;
    EXPECT_EQ(pane.m_available.GetAt(i)->id, rows[i].id) << i;
    // Height 0 here: no row has been shown yet.
    EXPECT_EQ(pane.m_available.GetAt(i)->height, 0) << i;
  }
  ASSERT_EQ(pane.m_pages.GetSize(), 1);
  EXPECT_STREQ(pane.m_pages.GetAt(0)->label, "");
  EXPECT_STREQ(pane.m_pages.GetAt(0)->menuText, "Insert &Tempo...");
  EXPECT_EQ(pane.m_pages.GetAt(0)->id, 7);

  pane.MoveWindow(0, 0, 280, 40, TRUE);
  // The page is inflated by two on every side: a 280 by 40 pane gives -2, -2, 282, 42. The first
  // activation above used the exact rectangle.
  EXPECT_EQ(CRect(log->movedRect), CRect(-2, -2, 282, 42)) << "the page overlaps the pane by two pixels";
}

TEST_F(CondTrackPane, TogglingARowTwiceShowsAndHidesIt) {
  Register();
  ASSERT_TRUE(Embed());
  int change = 0;
  // ToggleRow takes an index into the available rows and reports the change in height, positive
  // when a row appears and negative when it goes.
  EXPECT_TRUE(pane.ToggleRow(0, &change));
  EXPECT_EQ(change, 15);
  EXPECT_TRUE(pane.ToggleRow(1, &change));
  EXPECT_EQ(change, 20);
  CString label;
  int height = 0;
  // These getters index the shown rows instead. Row 0 (id 2) was shown first and row 1 after it,
  // so Marker is now at 0 and id 2 has moved to 1; position 2 does not exist and gives -1.
  ASSERT_TRUE(pane.GetItemText(0, &label, &height));
  EXPECT_STREQ(label, "Marker") << "newest first";
  EXPECT_EQ(height, 20);
  EXPECT_EQ(pane.GetItemId(1), 2);
  EXPECT_EQ(pane.GetItemId(2), -1);
  // Available row 0 is taken out although it stands at position 1 among the shown rows; its 15
  // pixels come back as -15.
  EXPECT_TRUE(pane.ToggleRow(0, &change));
  EXPECT_EQ(change, -15);
  EXPECT_EQ(pane.m_shown.GetSize(), 1);
  EXPECT_FALSE(pane.ToggleRow(2, &change)) << "the section refuses the row";
  EXPECT_EQ(pane.m_shown.GetSize(), 1);
  // Three rows are available, so 3 and -1 lie just outside the range on either side.
  EXPECT_FALSE(pane.ToggleRow(3, &change));
  EXPECT_FALSE(pane.ToggleRow(-1, &change));
}

TEST_F(CondTrackPane, MenusInsertOnceThenOnlyCheck) {
  Register();
  ASSERT_TRUE(Embed());
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 100, "Before");
  // Inserts from position 1 and returns the number of rows, not of menu items: three rows after
  // "Before" make four items, with ids 5000 plus the row index.
  EXPECT_EQ(pane.BuildRowMenu(&menu, 1), 3);
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(menu.GetMenuItemID(1), 5000u);
  EXPECT_EQ(menu.GetMenuItemID(3), 5002u);
  CString text;
  menu.GetMenuString(5000, text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Tempo");
  EXPECT_FALSE(menu.GetMenuState(5000, MF_BYCOMMAND) & MF_CHECKED);
  int change = 0;
  ASSERT_TRUE(pane.ToggleRow(0, &change));
  EXPECT_EQ(pane.BuildRowMenu(&menu, 1), 3);
  // The items are recognised by their ids, so a second call updates the check marks and adds
  // nothing.
  EXPECT_EQ(menu.GetMenuItemCount(), 4) << "existing items are only checked";
  EXPECT_TRUE(menu.GetMenuState(5000, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(5001, MF_BYCOMMAND) & MF_CHECKED);

  // Called twice on purpose. One settings page at id 5050 joins the four items, and the count must
  // be five both times round.
  EXPECT_EQ(pane.BuildPageMenu(&menu, 0), 1);
  EXPECT_EQ(pane.BuildPageMenu(&menu, 0), 1);
  EXPECT_EQ(menu.GetMenuItemCount(), 5) << "page items are replaced, not added twice";
  EXPECT_EQ(menu.GetMenuItemID(0), 5050u);
  menu.DestroyMenu();

  // The first number is the base id for rows, the second for settings pages. The page item is
  // inserted at 0 after the rows, so it pushes the first row to position 1: 2050, then 9000.
  RecordingPane program(9000, 2050);
  ASSERT_TRUE(program.Create(&view, 0, 0, 0, 0, WS_CHILD));
  ASSERT_TRUE(program.CreateSite(doc));
  ASSERT_TRUE(program.CreateSection());
  CMenu other;
  ASSERT_TRUE(other.CreatePopupMenu());
  program.BuildRowMenu(&other, 0);
  program.BuildPageMenu(&other, 0);
  EXPECT_EQ(other.GetMenuItemID(0), 2050u);
  EXPECT_EQ(other.GetMenuItemID(1), 9000u);
  other.DestroyMenu();
  program.DestroyWindow();
}

// An editor's own menu bar: the rows under 20000 + index, the settings pages under 20100 + index,
// filled beside the menus under the pane's own ids without touching them.
TEST_F(CondTrackPane, TheEditorsMenusUseTheFixedIds) {
  Register();
  ASSERT_TRUE(Embed());
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  for (UINT id : {100u, 101u, 102u, 103u}) menu.AppendMenu(MF_STRING, id, "item");
  // Position 3 puts the rows between 102 and 103, so four items become seven.
  EXPECT_EQ(pane.FillShowMenu(&menu, 3), 3);
  ASSERT_EQ(menu.GetMenuItemCount(), 7);
  EXPECT_EQ(menu.GetMenuItemID(2), 102u);
  EXPECT_EQ(menu.GetMenuItemID(3), 20000u);
  EXPECT_EQ(menu.GetMenuItemID(5), 20002u);
  EXPECT_EQ(menu.GetMenuItemID(6), 103u);
  int change = 0;
  ASSERT_TRUE(pane.ToggleRow(1, &change));
  EXPECT_EQ(pane.FillShowMenu(&menu, 3), 3);
  EXPECT_EQ(menu.GetMenuItemCount(), 7) << "filled once, then only checked";
  EXPECT_FALSE(menu.GetMenuState(20000, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(menu.GetMenuState(20001, MF_BYCOMMAND) & MF_CHECKED);
  // The same rows go in once more under 5000 and up, as their ids are not in the menu yet: 7 + 3
  // makes 10, and the one settings page makes 11.
  EXPECT_EQ(pane.BuildRowMenu(&menu, 0), 3);
  EXPECT_EQ(menu.GetMenuItemCount(), 10) << "the pane's own ids are a menu of their own";
  EXPECT_EQ(pane.FillInsertMenu(&menu, 0), 1);
  EXPECT_EQ(pane.FillInsertMenu(&menu, 0), 1);
  EXPECT_EQ(menu.GetMenuItemCount(), 11);
  EXPECT_EQ(menu.GetMenuItemID(0), 20100u);
  menu.DestroyMenu();
}

TEST_F(CondTrackPane, ForwardsToTheSection) {
  Register();
  ASSERT_TRUE(Embed());
  // Each setter sends a settings block whose mask names the one field that counts, so the section
  // can leave its other settings alone.
  pane.SendGridSetting(0x8003);
  EXPECT_EQ(log->lastSettings.grid, 0x8003);
  EXPECT_EQ(log->lastSettings.mask, kViewGrid);
  pane.SendPlayScrollSetting(1);
  EXPECT_EQ(log->lastSettings.playScroll, 1);
  EXPECT_EQ(log->lastSettings.mask, kViewPlayScroll);
  pane.SendScrollOffSetting(1);
  EXPECT_EQ(log->lastSettings.scrollOff, 1);
  EXPECT_EQ(log->lastSettings.mask, kViewScrollOff);
  pane.SendViewSettings(nullptr);
  // The null settings were stopped in the pane: the count still holds just the three setters'
  // calls.
  EXPECT_EQ(log->settingsCalls, 3);
  // The log adds up the distances, so 20 and -5 make 15 across, and 0 and 3 make 3 down.
  pane.SendSectionScroll(20, 0);
  pane.SendSectionScroll(-5, 3);
  EXPECT_EQ(log->scrollDx, 15);
  EXPECT_EQ(log->scrollDy, 3);
  pane.SendSectionRange(40, -1, 2);
  EXPECT_EQ(log->rangeA, 40);
  EXPECT_EQ(log->rangeB, -1);
  EXPECT_EQ(log->rangeC, 2);
  pane.RefreshSection();
  EXPECT_EQ(log->refreshes, 1);
  pane.MoveToMarker(TRUE);
  EXPECT_EQ(log->lastJump, TRUE);
  pane.MoveToMarker(FALSE);
  EXPECT_EQ(log->jumps, 2);
  EXPECT_EQ(log->lastJump, FALSE);
  MSG f5{pane.GetSafeHwnd(), WM_KEYDOWN, 0x74, 0, 0, {}};
  MSG a{pane.GetSafeHwnd(), WM_KEYDOWN, 'A', 0, 0, {}};
  // S_OK says the section used the key, S_FALSE that the key is still free for others.
  // PreTranslateMessage turns the first into TRUE.
  EXPECT_EQ(pane.TranslateSectionKey(&f5), S_OK);
  EXPECT_EQ(pane.TranslateSectionKey(&a), S_FALSE);
  EXPECT_TRUE(pane.PreTranslateMessage(&f5)) << "the section's keys before the frame's";
  EXPECT_FALSE(pane.HasSectionSelection());
  log->selected = true;
  EXPECT_TRUE(pane.HasSectionSelection());
  // This one ends in the site's map, not in the section: key 12 is looked up there and gives 3.
  pane.SetParam(12, 3);
  DWORD mapped = 0;
  EXPECT_TRUE(pane.m_site->m_paneMap.Lookup(12, mapped));
  EXPECT_EQ(mapped, 3u);

  pane.ShowItemDialog(0);
  EXPECT_EQ(pane.dialogs, 1);
  EXPECT_TRUE(pane.lastPage == zep::fwtest::kCondSettingsPage);
  EXPECT_TRUE(pane.hadObject);
  EXPECT_EQ(log->editPageRefs, 0) << "the object is released after the dialog";
  // The section has a single settings page, so index 1 is out of range and no second dialog is
  // counted.
  pane.ShowItemDialog(1);
  EXPECT_EQ(pane.dialogs, 1);
}

TEST_F(CondTrackPane, WithoutASectionThePaneStaysEmpty) {
  ASSERT_TRUE(pane.Create(&view, 0, 0, 0, 0, WS_CHILD | WS_VISIBLE));
  // Fails for want of a site; the second attempt has one and fails because no section is
  // registered.
  EXPECT_FALSE(pane.CreateSection()) << "no site yet";
  ASSERT_TRUE(pane.CreateSite(doc));
  EXPECT_FALSE(pane.CreateSection());
  EXPECT_EQ(PaneSize(), CSize(0, 0));
  // From here on, each call runs with no section interface held. The forwarders must return
  // quietly, and the key call answers E_UNEXPECTED, which a caller can tell from the S_FALSE of an
  // unused key.
  int change = 0;
  EXPECT_FALSE(pane.ToggleRow(0, &change));
  pane.SendGridSetting(3);
  pane.SendSectionScroll(1, 1);
  pane.MoveToMarker(TRUE);
  pane.ShowItemDialog(0);
  MSG key{pane.GetSafeHwnd(), WM_KEYDOWN, 0x74, 0, 0, {}};
  EXPECT_EQ(pane.TranslateSectionKey(&key), E_UNEXPECTED);
  EXPECT_FALSE(pane.HasSectionSelection());
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_EQ(pane.BuildRowMenu(&menu, 0), 0);
  EXPECT_EQ(pane.BuildPageMenu(&menu, 0), 0);
  EXPECT_EQ(menu.GetMenuItemCount(), 0);
  menu.DestroyMenu();
  EXPECT_EQ(log->settingsCalls, 0);
  EXPECT_EQ(pane.dialogs, 0);
}

TEST_F(CondTrackPane, AFailedEmbeddingKeepsTheInterfacesAlreadyGot) {
  Register();
  // Two different steps of embedding fail in turn, giving the page its object and asking for its
  // size information, with one switch on at a time.
  const struct {
    bool failObjects, failInfo;
  } rows[] = {{true, false}, {false, true}};
  for (const auto& row : rows) {
    log->failSetObjects = row.failObjects;
    log->failPageInfo = row.failInfo;
    RecordingPane failing;
    ASSERT_TRUE(failing.Create(&view, 0, 0, 0, 0, WS_CHILD));
    ASSERT_TRUE(failing.CreateSite(doc));
    EXPECT_FALSE(failing.CreateSection());
    EXPECT_EQ(failing.m_page, nullptr);
    // Failure is not rolled back completely: the page pointer is null, but the section pointer
    // remains and must still be usable until the pane is destroyed.
    ASSERT_NE(failing.m_section, nullptr);
    failing.RefreshSection();
    EXPECT_EQ(log->activations, 0);
    failing.DestroyWindow();
    EXPECT_EQ(log->livePages, 0) << "the page goes with the pane";
  }
  // One refresh from each of the two panes.
  EXPECT_EQ(log->refreshes, 2) << "forwarders still reach the section";
}

TEST_F(CondTrackPane, ASectionWithoutRowsGivesEmptyMenus) {
  Register();
  // Both switches are set before embedding. The section is embedded all the same, so neither rows
  // nor the second interface are conditions for it.
  log->noRows = true;
  log->noSection2 = true;
  ASSERT_TRUE(Embed());
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_EQ(pane.BuildRowMenu(&menu, 0), 0);
  EXPECT_EQ(menu.GetMenuItemCount(), 0);
  menu.DestroyMenu();
  pane.MoveToMarker(TRUE);
  EXPECT_EQ(log->jumps, 0) << "no second interface, no marker moves";
}

TEST_F(CondTrackPane, DestroyLetsTheSectionGo) {
  Register();
  ASSERT_TRUE(Embed());
  ASSERT_EQ(log->livePages, 1);
  // The counters below cover the whole release: the page is hidden, deactivated, loses its object
  // and is freed, and the document is disconnected once. TearDown destroys the pane again, which
  // has to be harmless.
  pane.DestroyWindow();
  EXPECT_EQ(log->hides, 1);
  EXPECT_EQ(log->deactivations, 1);
  EXPECT_EQ(log->objectsGiven, 0);
  EXPECT_EQ(log->livePages, 0);
  EXPECT_EQ(log->disconnects, 1);
  EXPECT_EQ(pane.m_site, nullptr);
}

TEST_F(CondTrackPane, AcceptsOnlyConductorTrackData) {
  const struct {
    const OLECHAR* element;
    BOOL accepted;
  } rows[] = {{u"Brevano CondTrack Transform", TRUE}, {u"Brevano Event Transform", FALSE}};
  // Both cases hold the same inner stream and differ only in the storage's name, so the name
  // decides. No pane window or section exists here; the answer depends on the data alone.
  for (const auto& row : rows) {
    IStorage* root = CreateMemoryStorage();
    IStorage* sub = nullptr;
    IStream* stream = nullptr;
    ASSERT_EQ(root->CreateStorage(row.element, 0x1012, 0, 0, &sub), S_OK);
    ASSERT_EQ(sub->CreateStream(u"Brevano Event", 0x1012, 0, 0, &stream), S_OK);
    stream->Release();
    sub->Release();
    CClipFormat format;
    COleDataSource* source = format.CreateDataSource(root);
    ASSERT_NE(source, nullptr);
    COleDataObject data;
    // FALSE turns automatic release off, so the data object owns no reference. It is let go before
    // the source that owns the object is deleted.
    data.Attach(source->GetDataObject(), FALSE);
    EXPECT_EQ(pane.CanAcceptCondTrackData(&data), row.accepted) << static_cast<int>(row.accepted);
    data.Release();
    delete source;
  }
}

TEST_F(CondTrackPane, LegendPaintsRowsOverItsBackground) {
  Register();
  ASSERT_TRUE(Embed());
  int change = 0;
  ASSERT_TRUE(pane.ToggleRow(0, &change));
  CChildHostWnd legend;
  // Set before Create, so that the legend knows its pane by the time it first paints.
  legend.m_pane = &pane;
  ASSERT_TRUE(legend.Create(&view, CRect(0, 50, 80, 90), 1, WS_CHILD | WS_VISIBLE));
  // Forces the painting now; the pixels are read straight from the window next.
  legend.UpdateWindow();
  CClientDC dc(&legend);
  EXPECT_EQ(dc.GetPixel(79, 20), RGB(0, 0, 0)) << "the right border stays black";
  EXPECT_EQ(dc.GetPixel(10, 39), RGB(0, 0, 0)) << "the bottom border stays black";
  // The client area is 80 by 40, so x 79 and y 39 above are its last column and row. Here y 30
  // falls between two lines and y 32, a multiple of four, on one. A COLORREF keeps red in the low
  // byte, so 0xC3BDB6 is red B6, green BD, blue C3.
  EXPECT_EQ(dc.GetPixel(2, 30), static_cast<COLORREF>(0xC3BDB6));
  EXPECT_EQ(dc.GetPixel(2, 32), static_cast<COLORREF>(0xA29A97)) << "a line every four pixels";
  // The label's pixels lie within the row's band at the right.
  int inked = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 40; x < 78; ++x) {
      const COLORREF c = dc.GetPixel(x, y);
      // Counts pixels in either of the label's two colours inside the 15 pixel band of the one
      // shown row. Asking only for more than none keeps the test independent of the font.
      inked += c == RGB(255, 255, 255) || c == static_cast<COLORREF>(0x675856);
    }
  EXPECT_GT(inked, 0) << "the shown row's label";
  legend.DestroyWindow();
}

// ---- the control-section view

// A view whose horizontal bar the test gives.
class BarredView : public CCtrlChngView {
 public:
  // Null until a test sets it, which is how the view behaves without a bar.
  CScrollBar* bar = nullptr;
  CScrollBar* GetScrollBarCtrl(int nBar) const override { return nBar == SB_HORZ ? bar : nullptr; }
};

// Notes the scroll code, the low word of wParam, of each WM_HSCROLL that arrives and then handles
// the message as usual.
class ScrollRecorder : public CWnd {
 public:
  std::vector<UINT> codes;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_HSCROLL) codes.push_back(LOWORD(w));
    return CWnd::WindowProc(m, w, l);
  }
};

class ControlView : public CondTrackPane {
 protected:
  void RegisterControl() {
    ASSERT_EQ(zep::com::RegisterServer(zep::fwtest::kCtrlSectionDoc, kControlSectionName, "Both", ModulePath().c_str()),
              S_OK);
    ASSERT_EQ(zep::com::RegisterServer(zep::fwtest::kCtrlSectionPage, "page", "Both", ModulePath().c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterDiscovery(zep::com::kControlSectionKey, zep::fwtest::kCtrlSectionDoc, nullptr, {{"Type", 18}}),
              S_OK);
  }
  // A view of the document in parent; null when its creation failed (the view is gone then).
  template <class View = CCtrlChngView>
  View* Make(CWnd* parent) {
    // The view joins the document before its window is made, since its creation needs the
    // document. After a failed Create the pointer must not be used or deleted, because the view
    // has already deleted itself.
    auto* v = new View;
    doc->AddView(v);
    if (!v->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 100, 400, 200), parent, 0xE901, nullptr))
      return nullptr;
    return v;
  }
  // The base clears the class entries and the conductor-track key; the control-section key is
  // cleared here. One lane is the starting count that the adding and removing tests calculate
  // from.
  void SetUp() override {
    CondTrackPane::SetUp();
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kControlSectionKey);
    log->lanes = 1;
  }
};

TEST_F(ControlView, NoSectionNoView) {
  EXPECT_EQ(Make(&view), nullptr);
  EXPECT_EQ(log->livePages, 0);
  EXPECT_EQ(log->connects, 0);
  // An empty view list shows that the failed view also took itself off the document, leaving no
  // dangling entry.
  EXPECT_FALSE(doc->GetFirstViewPosition()) << "the failed view is gone";
}

TEST_F(ControlView, EmbedsThePageOverTheWholeViewWithoutASite) {
  RegisterControl();
  CCtrlChngView* v = Make(&view);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(log->activations, 1);
  // The rectangle is in the view's own coordinates: the view sits at y 100 in its parent, yet the
  // page starts at 0, 0.
  EXPECT_EQ(CRect(log->activatedRect), CRect(0, 0, 400, 100));
  EXPECT_EQ(log->shows, 1);
  EXPECT_FALSE(log->siteGiven);
  EXPECT_EQ(log->headerWidth, 127) << "the lanes start where the editor's notes do";
  v->MoveWindow(0, 100, 300, 80, TRUE);
  EXPECT_EQ(CRect(log->movedRect), CRect(-2, -2, 302, 82));
  MSG f5{v->GetSafeHwnd(), WM_KEYDOWN, 0x74, 0, 0, {}};
  EXPECT_TRUE(v->PreTranslateMessage(&f5)) << "the page's keys first";
  v->DestroyWindow();
  EXPECT_EQ(log->livePages, 0);
  EXPECT_EQ(log->disconnects, 1);
}

TEST_F(ControlView, ForwardsToTheSection) {
  RegisterControl();
  CCtrlChngView* v = Make(&view);
  ASSERT_NE(v, nullptr);
  int height = 0;
  // The lanes go from 1 to 2 and back to 1; removing reports the 97 pixels that became free. At
  // one lane a further removal is refused.
  EXPECT_TRUE(v->AddOrRemoveLane(TRUE, &height));
  EXPECT_EQ(log->lanes, 2);
  EXPECT_TRUE(v->AddOrRemoveLane(FALSE, &height));
  EXPECT_EQ(height, 97);
  EXPECT_FALSE(v->AddOrRemoveLane(FALSE, &height)) << "the last lane stays";
  EXPECT_TRUE(v->SendGridSetting(0x8003));
  EXPECT_EQ(log->lastSettings.grid, 0x8003);
  EXPECT_EQ(log->lastSettings.mask, kViewGrid);
  EXPECT_TRUE(v->SendScrollOffSetting(1));
  EXPECT_EQ(log->lastSettings.mask, kViewScrollOff);
  EXPECT_FALSE(v->SendViewSettings(nullptr));
  EXPECT_TRUE(v->SendSectionScroll(30, 0, 4));
  // The third argument is kept in the view, while the distances go on to the section.
  EXPECT_EQ(v->m_scrollValue, 4);
  EXPECT_EQ(log->scrollDx, 30);
  // A local's address serves as a recognisable handle: the test only checks that the same value
  // arrives.
  int marker = 0;
  EXPECT_TRUE(v->SendSectionBlock(nullptr, reinterpret_cast<POSITION>(&marker), -1));
  EXPECT_EQ(log->block, &marker);
  v->SendSectionIndex(5);
  EXPECT_EQ(log->channel, 5);
  v->SetSectionFlag(127);
  EXPECT_EQ(log->headerWidth, 127);
  v->SelectAllInSection(0x9C01);
  EXPECT_EQ(log->selectAllCode, 0x9C01);
  v->SendSectionRange(10, -1, 3);
  EXPECT_EQ(log->rangeC, 3);
  EXPECT_TRUE(v->ShowLaneMenu(0));
  int info[2] = {};
  EXPECT_TRUE(v->QuerySection(0, info));
  EXPECT_EQ(info[0], 129);
  EXPECT_EQ(info[1], 90);
  v->DestroyWindow();
}

TEST_F(ControlView, WithoutTheSecondInterfaceTheLaneCallsFail) {
  RegisterControl();
  // Set before the view is made, so that it is created without that interface and the calls
  // relying on it return FALSE.
  log->noSection2 = true;
  CCtrlChngView* v = Make(&view);
  ASSERT_NE(v, nullptr) << "the second interface is optional";
  int info[2] = {};
  EXPECT_FALSE(v->ShowLaneMenu(0));
  EXPECT_FALSE(v->QuerySection(0, info));
  v->DestroyWindow();
}

TEST_F(ControlView, TheWheelScrollsTheEditorSideways) {
  RegisterControl();
  ScrollRecorder parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "splitter", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | SBS_HORZ, CRect(0, 280, 400, 296), &parent, 0xEA00));
  BarredView* v = Make<BarredView>(&parent);
  ASSERT_NE(v, nullptr);
  v->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  // The wheel distance is the signed high word of wParam. The cast keeps -120 as the 16-bit
  // pattern 0xFF88, which reads back as negative.
  v->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_TRUE(parent.codes.empty()) << "without a bar nothing scrolls";
  v->bar = &bar;
  v->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  v->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(parent.codes, (std::vector<UINT>{SB_LINELEFT, SB_LINERIGHT})) << "away from the user scrolls right";
  v->DestroyWindow();
  parent.DestroyWindow();
}

// ---- the scrolling frame

// A command of the view's own (as an editor's menu items are), enabled by the view.
constexpr UINT kViewCommand = 45001;

// Needs dynamic creation because the frame makes its main view from the runtime class in the
// create context, not from an object handed to it.
class FrameTestView : public CScrlPlugView {
  DECLARE_DYNCREATE(FrameTestView)
 public:
  BOOL CreatePanes() override {
    m_pMainPane = new CEditorPane(dynamic_cast<CPlugSysDoc*>(GetDocument()));
    m_pMainPane->CreatePane(this, 0, 0, 100, 100, WS_CHILD | WS_VISIBLE);
    return CScrlPlugView::CreatePanes();
  }
  int commands = 0;

 protected:
  afx_msg void OnViewCommand() { ++commands; }
  // Enables the command explicitly. The fixture's query does not fall back on anything when no
  // handler answers, so this handler is what makes the command count as enabled.
  afx_msg void OnUpdateViewCommand(CCmdUI* ui) { ui->Enable(TRUE); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(FrameTestView, CScrlPlugView)
BEGIN_MESSAGE_MAP(FrameTestView, CScrlPlugView)
  ON_COMMAND(kViewCommand, &FrameTestView::OnViewCommand)
  ON_UPDATE_COMMAND_UI(kViewCommand, &FrameTestView::OnUpdateViewCommand)
END_MESSAGE_MAP()

class RecordingCmdUI : public CCmdUI {
 public:
  // Stays -1 until a handler calls Enable, which separates an unanswered query from a disabled
  // command.
  int enabled = -1;
  CString text;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetText(LPCTSTR t) override { text = t; }
};

class ScrollingFrame : public ControlView {
 protected:
  // The control section is registered before the frame is created, as the lower row's view cannot
  // exist without it. The extra reference keeps the page alive until TearDown.
  void SetUp() override {
    ControlView::SetUp();
    RegisterControl();
    page = new CScrlPlugPropPage;
    page->GetIdentity()->AddRef();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(FrameTestView);
    context.m_pCurrentDoc = doc;
    ASSERT_TRUE(page->Create(nullptr, "editor", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 400), &view, nullptr, 0,
                             &context));
    ASSERT_NE(page->GetMainView(), nullptr);
    ASSERT_NE(page->GetSectionView(), nullptr);
  }
  // The page is released first, while its parent window, the document connection and the section
  // module are all still there.
  void TearDown() override {
    page->GetIdentity()->Release();
    ControlView::TearDown();
  }
  // SetRowInfo only stores the wished heights; RecalcLayout applies them, so both are needed
  // before Row gives useful numbers.
  void Rows(int height0, int height1) {
    page->m_pSplitter->SetRowInfo(0, height0, 0);
    page->m_pSplitter->SetRowInfo(1, height1, 0);
    page->m_pSplitter->RecalcLayout();
  }
  int Row(int row) {
    int cur = 0, min = 0;
    page->m_pSplitter->GetRowInfo(row, cur, min);
    return cur;
  }
  // FALSE tells DoUpdate not to disable a command that has no handler. Such a command leaves the
  // recorder at -1 and counts as not enabled here.
  BOOL Enabled(UINT id) {
    RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(page, FALSE);
    return ui.enabled == 1;
  }
  CScrlPlugPropPage* page = nullptr;
};

// The upper row's view is the frame's active view from its creation: a command of the view's,
// sent to the frame as its menu bar sends it, reaches the view and is enabled by it before any
// click in the view.
TEST_F(ScrollingFrame, TheMainViewIsActiveFromCreationAndTakesTheMenusCommands) {
  auto* main = dynamic_cast<FrameTestView*>(page->GetMainView());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(page->GetActiveView(), main);
  EXPECT_TRUE(Enabled(kViewCommand));
  page->SendMessage(WM_COMMAND, kViewCommand, 0);
  EXPECT_EQ(main->commands, 1);
}

TEST_F(ScrollingFrame, SectionsTakeTheirRowsHeight) {
  Rows(250, 100);
  // Taken from the heights after layout, not as 250 + 100, so the later comparison holds whatever
  // the splitter itself takes up.
  const int total = Row(0) + Row(1);
  EXPECT_FALSE(Enabled(ID_DELETE_CONTROL_SECTION)) << "one section is the least";
  page->SendMessage(WM_COMMAND, ID_ADD_CONTROL_SECTION);
  EXPECT_EQ(page->m_sectionCount, 2);
  // The new section needs 97 pixels: 250 goes down to 153 and the lower row grows by the same
  // amount, leaving the total alone.
  EXPECT_EQ(Row(0), 250 - 97) << "the upper row gives the room";
  EXPECT_EQ(Row(0) + Row(1), total);
  page->SendMessage(WM_COMMAND, ID_ADD_CONTROL_SECTION);
  EXPECT_EQ(page->m_sectionCount, 3);
  EXPECT_FALSE(Enabled(ID_ADD_CONTROL_SECTION)) << "three sections at most";
  EXPECT_TRUE(Enabled(ID_DELETE_CONTROL_SECTION));
  const int upper = Row(0);
  page->SendMessage(WM_COMMAND, ID_DELETE_CONTROL_SECTION);
  EXPECT_EQ(page->m_sectionCount, 2);
  EXPECT_EQ(Row(0), upper + 97) << "the freed height goes back up";
}

TEST_F(ScrollingFrame, ARefusedSectionGivesItsRoomBack) {
  Rows(100, 250);  // the upper row is too small to give
  // Setting the log directly makes the section full while the frame still counts one, so the frame
  // asks and is refused. The count must stay at 1, and the 97 pixels go to the upper row: 100
  // becomes 197.
  log->lanes = 3;  // the section takes no more lanes
  page->SendMessage(WM_COMMAND, ID_ADD_CONTROL_SECTION);
  EXPECT_EQ(page->m_sectionCount, 1);
  EXPECT_EQ(Row(0), 100 + 97) << "the lower row shrank and the upper row got the room";
}

// A frame maximized before its lower row was ever sized gives that row 90 pixels and keeps
// them from then on.
TEST_F(ScrollingFrame, AMaximizedFrameGivesTheLowerRowNinetyPixels) {
  // A separate top-level frame is used because the fixture's frame is a child window and this test
  // maximizes one. It gets its own reference, released at the end after its window is gone.
  auto* top = new CScrlPlugPropPage;
  top->GetIdentity()->AddRef();
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(FrameTestView);
  context.m_pCurrentDoc = doc;
  ASSERT_TRUE(top->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 400), nullptr, nullptr, 0,
                          &context));
  // -1 marks a lower row whose height has not been set yet, the condition for the 90 pixels.
  ASSERT_EQ(top->m_lowerHeight, -1);
  top->ShowWindow(SW_SHOWMAXIMIZED);
  ASSERT_TRUE(top->IsZoomed());
  CRect client;
  top->GetClientRect(&client);
  // Sends the size directly, so the layout is done before the heights are read.
  top->SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
  EXPECT_EQ(top->m_lowerHeight, 90);
  int upper = 0, lower = 0, min = 0;
  top->m_pSplitter->GetRowInfo(0, upper, min);
  top->m_pSplitter->GetRowInfo(1, lower, min);
  EXPECT_EQ(lower, 90);
  // Resized again, the lower row keeps its height and the upper row takes the rest.
  top->ShowWindow(SW_RESTORE);
  top->MoveWindow(0, 0, 500, 600, TRUE);
  top->GetClientRect(&client);
  top->SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
  top->m_pSplitter->GetRowInfo(1, lower, min);
  EXPECT_EQ(lower, 90);
  top->DestroyWindow();
  top->GetIdentity()->Release();
}

TEST_F(ScrollingFrame, UndoTextsAndSelectAll) {
  RecordingCmdUI ui;
  ui.m_nID = ID_EDIT_UNDO_CMD;
  ui.DoUpdate(page, FALSE);
  EXPECT_EQ(ui.enabled, 0) << "no step, no Undo";
  host->undoName = "Velocity";
  // A fresh recorder for each query, so that a result left from the one before cannot pass for an
  // answer.
  RecordingCmdUI named;
  named.m_nID = ID_EDIT_UNDO_CMD;
  named.DoUpdate(page, FALSE);
  EXPECT_EQ(named.enabled, 1);
  EXPECT_STREQ(named.text, " Velocity") << "the Edit menu's text (none here), a blank and the step";

  auto& track = host->AddTrack("t");
  auto& block = host->AddBlock(track, 0, 3840);
  host->AddEvent(block, 0);
  // Select All works on the current block, so one with an event in it is made current first.
  static_cast<CPlugDoc*>(doc)->SetCurrentBlock(zep::fwtest::FakeHost::Handle(&track), zep::fwtest::FakeHost::Handle(&block));
  // Reset after the preparation, so the count of 1 below belongs to the command alone.
  host->beginEdits = 0;
  page->SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL_CMD);
  EXPECT_EQ(host->beginEdits, 1);
  ASSERT_FALSE(host->selects.empty());
  EXPECT_EQ(host->selects.back()[0], 2u);
  EXPECT_EQ(host->selects.back()[1], 1u);
  EXPECT_EQ(host->selects.back()[2], 0x3F0FFFu | 0x80000000u);
  // The edit opened by the command must be closed again by the time SendMessage returns.
  EXPECT_EQ(host->openBrackets, 0);
}

}  // namespace
