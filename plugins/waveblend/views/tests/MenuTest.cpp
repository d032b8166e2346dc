// The insert slots' effect chooser and the automation chooser built from a scanner's lists: which
// effects a strip is offered, under which folders, and which effect a chosen command names; and
// through the channel view, an effect picked from an insert's menu fills the slot.
#include <gtest/gtest.h>

#include <tuple>

#include "main/shell/fixtures/FakePlugScan.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"
#include "plugins/waveblend/views/MixViews.h"

using namespace zep::mixview;
using namespace zep::mixer;
using zep::shell::fixtures::FakePlugScan;

namespace {

// Checks the strips' popup menus in two ways. Some tests let CMixPopupMenu build a menu from a
// fake scanner's lists or a port list, then read it back item by item. Others right-click a
// control on a live channel view, let the menu answer itself with a given command, and read the
// outcome from the mixer and from the control. A command's number depends on the lists the popup
// object holds from its latest build, so a build has to come before a command is looked up.
CWinApp theApp("ZepWaveBlendMenuTest");

// Items are read by position because an item that opens a popup has no command to find it by.
CString ItemText(CMenu* menu, int pos) {
  CString text;
  menu->GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
  return text;
}

// The commands under a menu, with their item texts, depth first.
void Walk(CMenu* menu, const std::string& prefix, std::vector<std::pair<std::string, UINT>>* out) {
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    const std::string text = prefix + static_cast<LPCTSTR>(ItemText(menu, i));
    // A popup is not listed itself; its text becomes part of the path of what it holds, as in
    // "VST/Delay/A/Mono Delay". Items whose command is 0, such as separators, are left out.
    if (CMenu* sub = menu->GetSubMenu(i)) Walk(sub, text + "/", out);
    else if (menu->GetMenuItemID(i) != 0) out->push_back({text, menu->GetMenuItemID(i)});
  }
}

class EffectMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // flags 1 mono in and out, 8 stereo in and out, top bit the system's own
    scan.vst = {{"Mono Delay", "Delay\\A\\mono.so", 0x1}, {"Wide Delay", "Delay\\B\\wide.so", 0x8},
                {"Both", "both.so", 0x9}};
    // 0x80000009 is the top bit with 8 and 1, so Echo counts as the system's own and takes both
    // mono and stereo.
    scan.effects = {{"Chorus", "", 0x9, PLUGSCAN_DMO}, {"Echo", "", 0x80000009u, PLUGSCAN_DMO},
                    {"Mono Gate", "", 0x1, PLUGSCAN_DMO}};
    // The lookup is given the scanner's address, and tests that change scan later see their
    // changes in the menus and paths.
    plugs.SetScanner(&scan);
  }
  std::vector<std::pair<std::string, UINT>> Build(int kind, bool mono, bool hasEffect = false) {
    CMenu menu;
    menu.CreatePopupMenu();
    popup.BuildEffectMenu(&menu, plugs, kind, mono, hasEffect, "Both");
    std::vector<std::pair<std::string, UINT>> items;
    Walk(&menu, "", &items);
    // The menu goes, but popup keeps the lists behind its commands, which EffectOfCommand uses
    // afterwards.
    menu.DestroyMenu();
    return items;
  }
  // Declared before plugs, so the scanner is destroyed after the lookup that points to it.
  FakePlugScan scan;
  CPlugLookup plugs;
  CMixPopupMenu popup;
};

TEST_F(EffectMenu, AStripIsOfferedTheEffectsOfItsChannelsUnderTheirFolders) {
  using Items = std::vector<std::pair<std::string, UINT>>;
  struct Case {
    const char* strip;
    int kind;
    bool mono;
    Items items;
  };
  // Numbers start at 15000 for VST, 17000 for DMO and 19000 for the system's own, and count the
  // effects offered, not those scanned. Wide Delay is the scan's second entry but gets 15000 on a
  // paired strip, because Mono Delay (flag 1 alone) is left out there. An effect without a folder,
  // like Both, sits directly under VST, and Echo stands outside the popups.
  const Case cases[] = {
      {"a mono CH strip: one channel in and out",
       kCh, true,
       {{"Edit...", 25000}, {"Remove", 25001}, {"VST/Delay/A/Mono Delay", 15000}, {"VST/Both", 15001},
        {"DMO/Chorus", 17000}, {"DMO/Mono Gate", 17001}, {"Echo", 19000}}},
      {"a paired CH strip: stereo ones",
       kCh, false,
       {{"Edit...", 25000}, {"Remove", 25001}, {"VST/Delay/B/Wide Delay", 15000}, {"VST/Both", 15001},
        {"DMO/Chorus", 17000}, {"Echo", 19000}}},
      {"an EFF return: stereo ones", kEff, false,
       {{"Edit...", 25000}, {"Remove", 25001}, {"VST/Delay/B/Wide Delay", 15000}, {"VST/Both", 15001},
        {"DMO/Chorus", 17000}, {"Echo", 19000}}},
      {"an EFF return asked for mono ones: none", kEff, true, {{"Edit...", 25000}, {"Remove", 25001}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(c.kind, c.mono), c.items) << c.strip;
}

TEST_F(EffectMenu, TwoFoldersUnderOneShareItsPopup) {
  // Folder A comes up twice with B in between, so its popup has to be found again and not just
  // reused from the entry before.
  scan.vst = {{"One", "Delay\\A\\one.so", 0x8}, {"Two", "Delay\\B\\two.so", 0x8}, {"Three", "Delay\\A\\three.so", 0x8}};
  CMenu menu;
  menu.CreatePopupMenu();
  popup.BuildEffectMenu(&menu, plugs, kEff, false, false, "");
  // The VST popup is the fourth item of the menu, at position 3.
  CMenu* vst = menu.GetSubMenu(3);
  ASSERT_NE(vst, nullptr);
  // These counts are asserted because the next lines go into the popups by position.
  ASSERT_EQ(vst->GetMenuItemCount(), 1) << "one Delay popup";
  CMenu* delay = vst->GetSubMenu(0);
  ASSERT_NE(delay, nullptr);
  ASSERT_EQ(delay->GetMenuItemCount(), 2);
  EXPECT_EQ(ItemText(delay, 0), CString("A"));
  EXPECT_EQ(ItemText(delay, 1), CString("B"));
  EXPECT_EQ(delay->GetSubMenu(0)->GetMenuItemCount(), 2) << "One and Three";
  menu.DestroyMenu();
}

TEST_F(EffectMenu, TheChosenCommandNamesTheEntryOfItsList) {
  // Fills the popup's lists for a mono strip; the commands below are looked up in them.
  Build(kCh, true);
  struct Case {
    UINT id;
    bool found;
    InsertEffectSpec spec;
  };
  // The spec holds the kind and the index in the scanner's list. On a mono strip 15001 is the
  // second VST offered, Both, which is entry 2 of the scan as Wide Delay was skipped. Likewise
  // 17001 is Mono Gate, entry 2, since Echo at entry 1 is listed under 19000. Commands past the
  // offered ones, and Remove's 25001, name no effect.
  const Case cases[] = {{15000, true, {2, 0}}, {15001, true, {2, 2}}, {17001, true, {1, 2}}, {19000, true, {1, 1}},
                        {15002, false, {}},    {17002, false, {}},    {25001, false, {}}};
  for (const Case& c : cases) {
    InsertEffectSpec spec{};
    EXPECT_EQ(popup.EffectOfCommand(c.id, &spec), c.found) << c.id;
    if (c.found) {
      EXPECT_EQ(spec, c.spec) << c.id;
    }
  }
}

TEST_F(EffectMenu, EditAndRemoveNeedAnEffectAndTheCurrentOneIsChecked) {
  CMenu menu;
  menu.CreatePopupMenu();
  popup.BuildEffectMenu(&menu, plugs, kCh, true, false, "Both");
  EXPECT_TRUE(menu.GetMenuState(25000, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(menu.GetMenuState(25001, MF_BYCOMMAND) & MF_GRAYED);
  // The current effect is found by its name: "Both" is 15001 on a mono strip.
  EXPECT_TRUE(menu.GetMenuState(15001, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(15000, MF_BYCOMMAND) & MF_CHECKED);
  menu.DestroyMenu();
  menu.CreatePopupMenu();
  // With an effect in the slot Remove is no longer grayed.
  popup.BuildEffectMenu(&menu, plugs, kCh, true, true, "");
  EXPECT_FALSE(menu.GetMenuState(25001, MF_BYCOMMAND) & MF_GRAYED);
  menu.DestroyMenu();
}

TEST_F(EffectMenu, AVstModuleIsLoadedFromItsFolder) {
  // One folder ends in a slash and the other does not; the paths have a single slash at the joint
  // either way, and the scan's backslashes become slashes.
  scan.folders = {"/usr/lib/vst/", "/opt/vst"};
  scan.vst[1].folder = 1;
  EXPECT_EQ(plugs.ModulePath({2, 0}), "/usr/lib/vst/Delay/A/mono.so");
  EXPECT_EQ(plugs.ModulePath({2, 1}), "/opt/vst/Delay/B/wide.so");
  // There are three VST entries, so index 7 is out of range and gives an empty path.
  EXPECT_EQ(plugs.ModulePath({2, 7}), "");
  EXPECT_EQ(plugs.GetPlugName({1, 1}), "Echo");
  EXPECT_EQ(plugs.GetPlugCount(2), 3);
  PlugDescription wanted;
  wanted.kind = 2;
  wanted.name = "wide delay";
  InsertEffectSpec found{};
  EXPECT_TRUE(plugs.FindPlug(wanted, &found)) << "names compare in any case";
  EXPECT_EQ(found, (InsertEffectSpec{2, 1}));
}

TEST(AutomationMenu, TheStripsModeIsChecked) {
  CMenu menu;
  menu.CreatePopupMenu();
  CMixPopupMenu::BuildAutomationMenu(&menu, 2);
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  EXPECT_EQ(ItemText(&menu, 2), CString("TOUCH"));
  // All four items are looked at, which shows that the mode's item is checked and the other three
  // are not.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ((menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0, i == 2) << i;
  menu.DestroyMenu();
}

// The fixture's host makes DMO 0 the half-gain object, and names it from the fake's list.
class LookupHost : public test::RecordingHost {
 public:
  // plugs is null until the fixture's SetUp sets it; until then each name is empty.
  std::string GetPlugName(const InsertEffectSpec& spec) const override { return plugs ? plugs->GetPlugName(spec) : ""; }
  const CPlugLookup* plugs = nullptr;
};

class MenuOnView : public test::ModelTestOf<LookupHost> {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the mixer passed to CreateView below comes from it.
    ModelTestOf::SetUp();
    host.plugs = &plugs;
    scan.effects = {{"Half Gain", "", 0x9, PLUGSCAN_DMO}, {"fxecho", "", 0x9, PLUGSCAN_DMO}};
    // The scanner is set before the view is created, so the effects can be found from the start.
    plugs.SetScanner(&scan);
    state.plugs = &plugs;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "mixer", WS_POPUP | WS_VISIBLE, 0, 0, 800, 540, nullptr, nullptr));
    ASSERT_TRUE(view.CreateView(&frame, 1, mixer.get(), &state, &art));
    view.MoveWindow(0, 0, 800, 530);
  }
  void TearDown() override {
    CMenu::SetAutoChoice(0);
    // The view goes before its frame, and both before the base class takes down the model the view
    // was given.
    view.DestroyWindow();
    frame.DestroyWindow();
    ModelTestOf::TearDown();
  }
  // A right click on a control; the menu answers `choice` at once.
  void RightClick(CMixItem* item, UINT choice) {
    // Has to be set before the click, or the menu would wait for a user.
    CMenu::SetAutoChoice(choice);
    // The control's rectangle is in the view's coordinates, so its centre can be sent as the mouse
    // position unchanged.
    const CPoint p = item->GetRect().CenterPoint();
    view.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    // Lets events and pending messages run a few rounds, so the chosen command has taken effect
    // before the test reads the mixer.
    for (int i = 0; i < 3; ++i) {
      AfxProcessEvents(10);
      AfxPumpPending();
    }
  }
  // Neither look-up is checked for null, so index and param must name a control the view really
  // has.
  CMixItem* Control(int index, int param) { return view.FindStrip({kCh, 0, index})->Find(param); }
  FakePlugScan scan;
  CPlugLookup plugs;
  CWnd frame;
  MixViewState state;
  CStripArt art;
  CWaveBlendChView view;
};

TEST_F(MenuOnView, AnEffectPickedFromAnInsertsMenuFillsTheSlotAndRemoveEmptiesIt) {
  RightClick(Control(0, kPrmInsert), kCmdDmoFirst);
  MixerUnitParams p{};
  ASSERT_TRUE(mixer->GetUnitParams({kCh, 0, 0}, &p));
  // Kind 1 with index 0 is the first DMO effect, the one kCmdDmoFirst stands for.
  EXPECT_EQ(p.inserts[0].kind, 1);
  EXPECT_EQ(p.inserts[0].index, 0);
  EXPECT_TRUE(p.inserts[0].enabled);
  EXPECT_EQ(Control(0, kPrmInsert)->GetText(), CString("Half Gain"));
  // The button's value is 1 with the slot filled and its text is the effect's name; Remove clears
  // the text again.
  EXPECT_EQ(Control(0, kPrmInsert)->GetValue(), 1);

  RightClick(Control(0, kPrmInsert), kCmdEffectRemove);
  ASSERT_TRUE(mixer->GetUnitParams({kCh, 0, 0}, &p));
  EXPECT_EQ(p.inserts[0].kind, 0);
  EXPECT_EQ(Control(0, kPrmInsert)->GetText(), CString(""));
}

// The mode chosen shows on the button at once and goes to the model; the keyboard cursor moves to
// the button and its strip becomes the page's selection.
TEST_F(MenuOnView, TheAutomationButtonsMenuSetsTheMode) {
  std::vector<int> selected;
  // A strip that is not a CH strip is recorded as -1, so a wrong kind cannot pass for channel 3.
  state.select = [&](const MixerUnitAddress& a) { selected.push_back(a.kind == kCh ? a.index : -1); };
  // Two modes in turn, so that one of them has to change what the other had set.
  for (const int mode : {3, 1}) {
    SCOPED_TRACE(mode);
    // Cleared for each mode, so the last check demands exactly one selection per menu choice.
    selected.clear();
    RightClick(Control(3, kPrmAutomation), kCmdMenuFirst + static_cast<UINT>(mode));
    MixerUnitParams p{};
    ASSERT_TRUE(mixer->GetUnitParams({kCh, 0, 3}, &p));
    EXPECT_EQ(p.automationMode, mode);
    EXPECT_EQ(Control(3, kPrmAutomation)->GetValue(), mode);
    EXPECT_EQ(view.Cursor(), Control(3, kPrmAutomation));
    EXPECT_EQ(selected, std::vector<int>{3});
  }
}

}  // namespace

namespace {

TEST_F(MenuOnView, EditOpensTheEditorOfASlotThatHasOneAndADoubleClickDoesTheSame) {
  std::vector<std::tuple<int, int, bool>> opened;  // (channel, slot, generic)
  // Only slot index 1, the control kPrmInsert + 1, can be edited; kPrmInsert itself is index 0.
  state.canEdit = [](const MixerUnitAddress&, int slot) { return slot == 1; };
  state.openEditor = [&](const MixerUnitAddress& a, int slot, bool generic) { opened.push_back({a.index, slot, generic}); };
  CMenu menu;
  menu.CreatePopupMenu();
  // The menu is built without being shown, so that its grayed item can be read.
  ASSERT_TRUE(view.BuildItemMenu(Control(2, kPrmInsert), &menu));
  EXPECT_TRUE(menu.GetMenuState(kCmdEffectEdit, MF_BYCOMMAND) & MF_GRAYED) << "slot 1 has no editor";
  menu.DestroyMenu();
  RightClick(Control(2, kPrmInsert + 1), kCmdEffectEdit);
  // A menu command carries no key flags, so Ctrl is really pressed around this choice. It must be
  // released again, or it would stay down for what follows.
  keybd_event(VK_CONTROL, 0, 0, 0);
  RightClick(Control(3, kPrmInsert + 1), kCmdEffectEdit);
  keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
  // Edit... and a double click ask for the mixer's own rows only while Ctrl is held; a slot
  // without an editor opens nothing either way.
  const struct {
    // For a double click Ctrl comes with the message, as MK_CONTROL in keys.
    int channel, param;
    WPARAM keys;
  } clicks[] = {{4, kPrmInsert + 1, MK_LBUTTON},
                {4, kPrmInsert + 1, MK_LBUTTON | MK_CONTROL},
                {4, kPrmInsert, MK_LBUTTON},
                {5, kPrmInsert, MK_LBUTTON | MK_CONTROL},
                {6, kPrmInsert + 1, MK_LBUTTON}};
  for (const auto& c : clicks) {
    const CPoint p = Control(c.channel, c.param)->GetRect().CenterPoint();
    view.SendMessage(WM_LBUTTONDBLCLK, c.keys, MAKELPARAM(p.x, p.y));
  }
  // The first two entries come from the menu, without and with Ctrl. Of the five double clicks,
  // the third and fourth hit slot 0 and open nothing. The last is a plain one after a Ctrl click
  // and is not generic, so Ctrl does not stick.
  EXPECT_EQ(opened, (std::vector<std::tuple<int, int, bool>>{{2, 1, false}, {3, 1, true}, {4, 1, false}, {4, 1, true}, {6, 1, false}}));
}

}  // namespace

namespace {

// Five ports of "Dev", the fourth missing; the MASTER on the pair from port 3 (index 2).
CPortList FivePorts(int master, DWORD count = 5) {
  static const std::vector<int32_t> ready = {1, 1, 1, 0, 1};
  CPortList list;
  AppendPortEntries({"Dev", 3, count, &ready}, master, &list);
  return list;
}

// Flattens the list into name, flags, port and availability, so that a whole list can be compared
// at once.
std::vector<std::tuple<std::string, DWORD, int, int>> Entries(const CPortList& list) {
  std::vector<std::tuple<std::string, DWORD, int, int>> out;
  for (int i = 0; i < list.GetCount(); ++i) {
    const CPortEntry* e = list.GetAt(i);
    out.emplace_back(static_cast<LPCTSTR>(e->name), e->flags, e->port, e->available);
  }
  return out;
}

TEST(PortList, SinglePortsThenPairsWithoutTheOddLastPortsPair) {
  using E = std::vector<std::tuple<std::string, DWORD, int, int>>;
  // Flags are 1 for a single port and 2 for a pair, plus 4 where the MASTER is: 3 Dev and 4 Dev
  // have 5, and their pair has 6. The pair 3/4 is unavailable because one of its ports, 4 Dev, is
  // missing. Port 5 has no partner and makes no pair.
  EXPECT_EQ(Entries(FivePorts(2)), (E{{"1 Dev", 1, 0, 1}, {"2 Dev", 1, 1, 1}, {"3 Dev", 5, 2, 1}, {"4 Dev", 5, 3, 0},
                                      {"5 Dev", 1, 4, 1}, {"1/2 Dev", 2, 0, 1}, {"3/4 Dev", 6, 2, 0}}));
  // The host's count below the ports known: only what it counts; no MASTER: no marks.
  EXPECT_EQ(Entries(FivePorts(-1, 3)), (E{{"1 Dev", 1, 0, 1}, {"2 Dev", 1, 1, 1}, {"3 Dev", 1, 2, 1}, {"1/2 Dev", 2, 0, 1}}));
  const CPortList list = FivePorts(2);
  EXPECT_EQ(GetDeviceName(list, 4), CString("5 Dev"));
  // No entry has port 7, so the name is the dashes that stand for no port.
  EXPECT_EQ(GetDeviceName(list, 7), CString("-----"));
  EXPECT_EQ(GetPairName(list, 3), CString("3/4 Dev")) << "an odd port names the pair below it";
  // Port index 4 is the odd one at the end, without a pair, and the name is empty rather than
  // dashes.
  EXPECT_EQ(GetPairName(list, 4), CString(""));
  // The flag picks the form: port 1 alone is "2 Dev", and as part of a pair it is "1/2 Dev".
  EXPECT_EQ(GetInputName(list, 1, true), CString("2 Dev"));
  EXPECT_EQ(GetInputName(list, 1, false), CString("1/2 Dev"));
}

// Each item of a port menu: its text, command, and whether grayed and checked.
std::vector<std::tuple<std::string, UINT, bool, bool>> PortMenu(CMixPopupMenu& popup, int kind, bool mono, int port,
                                                                 bool input = false) {
  CMenu menu;
  menu.CreatePopupMenu();
  // The list has to be in place before a menu is built, as both the items and their numbers come
  // from it.
  popup.Ports() = FivePorts(2);
  if (input) popup.BuildInputPortMenu(&menu, mono, "2 Dev");
  else popup.BuildOutputPortMenu(&menu, kind, mono, port);
  std::vector<std::tuple<std::string, UINT, bool, bool>> out;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const UINT state = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
    out.emplace_back(static_cast<LPCTSTR>(ItemText(&menu, i)), menu.GetMenuItemID(i), (state & MF_GRAYED) != 0,
                     (state & MF_CHECKED) != 0);
  }
  menu.DestroyMenu();
  return out;
}

TEST(PortMenu, EachKindOfStripIsOfferedItsPorts) {
  using M = std::vector<std::tuple<std::string, UINT, bool, bool>>;
  // A command is 25000 plus the entry's place in the whole port list, including entries not
  // offered, and one more where "-----" takes 25000. The pair 1/2 is entry 5, so it is 25006 for a
  // CH strip but 25005 for the MASTER, whose menu has no dashes.
  CMixPopupMenu popup;
  // An AUX strip off its pair: "-----" first, the single ports after it, the MASTER's grayed.
  EXPECT_EQ(PortMenu(popup, kAux, true, 4), (M{{"-----", 25000, false, false}, {"1 Dev", 25001, false, false},
                                              {"2 Dev", 25002, false, false}, {"3 Dev", 25003, true, false},
                                              {"4 Dev", 25004, true, false}, {"5 Dev", 25005, false, true}}));
  // A paired CH strip on port 1: the pair from port 0 checked.
  EXPECT_EQ(PortMenu(popup, kCh, false, 1),
            (M{{"-----", 25000, false, false}, {"1/2 Dev", 25006, false, true}, {"3/4 Dev", 25007, true, false}}));
  // The MASTER: pairs only, no "-----", its own pair neither grayed for it nor checked while missing.
  EXPECT_EQ(PortMenu(popup, kMaster, false, 0), (M{{"1/2 Dev", 25005, false, true}, {"3/4 Dev", 25006, true, false}}));
  EXPECT_TRUE(PortMenu(popup, 64, false, 0).empty()) << "no output menu for other kinds";
  // The input menu of an unpaired CH strip: single ports, the one of its caption checked.
  const M input = PortMenu(popup, kCh, true, 0, true);
  ASSERT_EQ(input.size(), 5u);
  EXPECT_EQ(input[1], (std::tuple<std::string, UINT, bool, bool>{"2 Dev", 25001, false, true}));
  // The input menu has no dashes either, so entry 3 is 25003. It is grayed because that port is
  // missing.
  EXPECT_EQ(input[3], (std::tuple<std::string, UINT, bool, bool>{"4 Dev", 25003, true, false}));
  // The list holds seven entries, five single ports and two pairs, so 6 is the last valid place
  // and 7 gives null.
  EXPECT_EQ(popup.PortAt(6)->name, CString("3/4 Dev"));
  EXPECT_EQ(popup.PortAt(7), nullptr);
}

TEST_F(MenuOnView, APortChosenFromAStripsMenuIsItsPortAndNamesIt) {
  state.ports = [](bool, CPortList* list) { *list = FivePorts(2); };
  // The port list was put into the state after the view was created, so the view is refreshed to
  // take it up.
  view.RefreshAll();
  // The 1 steps over "-----", and 4 is the port's place in the list.
  RightClick(Control(1, kPrmOutput), kCmdMenuFirst + 1 + 4);  // "5 Dev"
  MixerUnitParams p{};
  ASSERT_TRUE(mixer->GetUnitParams({kCh, 0, 1}, &p));
  EXPECT_EQ(p.outputPort, 4);
  EXPECT_EQ(Control(1, kPrmOutput)->GetText(), CString("5 Dev"));
  EXPECT_EQ(view.Cursor(), Control(1, kPrmOutput));
  RightClick(Control(1, kPrmOutput), kCmdMenuFirst);  // "-----"
  ASSERT_TRUE(mixer->GetUnitParams({kCh, 0, 1}, &p));
  // The dashes are stored as port -1.
  EXPECT_EQ(p.outputPort, -1);
  EXPECT_EQ(Control(1, kPrmOutput)->GetText(), CString("-----"));
  // Without dashes in the input menu the 1 is the list place itself, so "2 Dev" is port 1.
  RightClick(Control(2, kPrmInput), kCmdMenuFirst + 1);  // "2 Dev"
  ASSERT_TRUE(mixer->GetUnitParams({kCh, 0, 2}, &p));
  EXPECT_EQ(p.inputPort, 1);
  EXPECT_EQ(p.inputMode, 1);
  EXPECT_EQ(Control(2, kPrmInput)->GetText(), CString("2 Dev"));
  // A command past the list changes nothing.
  RightClick(Control(2, kPrmInput), kCmdMenuFirst + 40);
  ASSERT_TRUE(mixer->GetUnitParams({kCh, 0, 2}, &p));
  EXPECT_EQ(p.inputPort, 1);
}

}  // namespace
