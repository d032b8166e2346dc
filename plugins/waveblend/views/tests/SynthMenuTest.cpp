// The main page's Soft synthesizer menu: the installed instruments handed to the menu bar under
// their folders, the plain top-level entry turned into their popup when the menu drops down, a
// command mapping back to its instrument, and the list made again from another scan.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/ui/MenuBar.h"
#include "main/shell/fixtures/FakePlugScan.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/FrameWnd.h"
#include "plugins/waveblend/views/MixPopupMenu.h"

using namespace zep::mixview;
using namespace zep::mixer;
using zep::shell::fixtures::FakePlugScan;

namespace {

CWinApp theApp("ZepWaveBlendSynthMenuTest");

constexpr UINT kPageMenuBar = 27054, kPageMenu = 27053;

// The commands under a menu copy as the bar shows it, with their labels, depth first.
void Walk(CMenu* menu, const std::string& prefix, std::vector<std::pair<std::string, UINT>>* out) {
  for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
    const auto* data = reinterpret_cast<const MenuItemData*>(menu->GetItemData(static_cast<UINT>(i), MF_BYPOSITION));
    const std::string text = prefix + (data ? static_cast<LPCTSTR>(data->text) : "");
    if (CMenu* sub = menu->GetSubMenu(i)) Walk(sub, text + "/", out);
    else out->push_back({text, menu->GetMenuItemID(i)});
  }
}

class SynthMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "mixer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 400)));
    ASSERT_TRUE(bar.Create(frame, kPageMenuBar, kPageMenu));
    bar.LoadItems();
    plugs.SetScanner(&scan);
  }
  void TearDown() override {
    bar.CloseMenus();
    bar.DestroyWindow();
    frame->DestroyWindow();
    AfxPumpPending();
  }
  // What the fourth menu shows when it drops down.
  std::vector<std::pair<std::string, UINT>> Shown() {
    bar.m_currentItem = kSynthMenuEntry;
    std::vector<std::pair<std::string, UINT>> items;
    if (bar.DropDown(CRect(0, 0, 40, 20), -1)) Walk(bar.m_popup.Popup(), "", &items);
    bar.CloseMenus();
    return items;
  }
  CFrameWnd* frame = nullptr;
  CMenuDlgBar bar;
  FakePlugScan scan;
  CPlugLookup plugs;
  CMixPopupMenu menu;
};

}  // namespace

TEST_F(SynthMenu, TheInstalledInstrumentsShowUnderTheirFoldersAndNameTheirInstrument) {
  using Items = std::vector<std::pair<std::string, UINT>>;
  EXPECT_EQ(Shown(), Items{}) << "nothing installed: a plain entry, no popup";
  scan.instruments = {{"Pad", "Synths\\Soft\\pad.so", 0x8, PLUGSCAN_VST_INSTRUMENT},
                      {"Lead", "lead.so", 0x8, PLUGSCAN_VST_INSTRUMENT},
                      {"Bass", "Synths\\Soft\\bass.so", 0x8, PLUGSCAN_VST_INSTRUMENT},
                      {"Organ", "Synths\\organ.so", 0x8, PLUGSCAN_VST_INSTRUMENT}};
  plugs.SetScanner(&scan);
  menu.RegisterInstruments(&bar, plugs);
  EXPECT_EQ(Shown(), (Items{{"Synths/Soft/Pad", 21000}, {"Synths/Soft/Bass", 21002}, {"Synths/Organ", 21003}, {"Lead", 21001}}));
  for (const auto& [id, index] : {std::pair{21001u, 1}, std::pair{21003u, 3}}) {
    InsertEffectSpec spec{};
    ASSERT_TRUE(menu.SynthOfCommand(id, &spec)) << id;
    EXPECT_EQ(spec.kind, PLUGSCAN_VST_INSTRUMENT);
    EXPECT_EQ(spec.index, index);
  }
  EXPECT_FALSE(menu.SynthOfCommand(21004, nullptr));

  // Registered again from another scan: only what that one lists.
  scan.instruments = {{"Lead", "lead.so", 0x8, PLUGSCAN_VST_INSTRUMENT}};
  plugs.SetScanner(&scan);
  menu.RegisterInstruments(&bar, plugs);
  EXPECT_EQ(Shown(), (Items{{"Lead", 21000}}));
}
