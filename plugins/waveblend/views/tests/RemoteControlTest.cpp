// The Remote Control dialog run modally over a real mixer model and a remote library in a
// temporary folder: the tree's on/off marks and what they switch, a learned control change, a
// port chosen for every assignment, the name box keeping the dialog open, named sets stored and
// loaded from the header's menu, and what OK and Cancel leave in the library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/tests/EditLook.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"
#include "plugins/waveblend/views/EffectBar.h"
#include "plugins/waveblend/views/NameEntryDlg.h"
#include "plugins/waveblend/views/RemoteControlDlg.h"

using namespace zep::mixer;
using namespace zep::mixview;

namespace {

CWinApp theApp("ZepWaveBlendRemoteTest");

class Host : public RemoteControlHost, public RemoteSite {
 public:
  explicit Host(CMixer* mixer) : m_mixer(mixer) {}
  CMixer* RemoteMixer() const override { return m_mixer; }
  RemoteSite* RemoteSiteOf() override { return this; }
  void SetRemoteLearnWindow(HWND window) override { learnWindows.push_back(window); }
  void ReloadRemote() override { ++reloads; }
  bool RemoteMode(int* m) override {
    *m = 1;
    return true;
  }
  std::vector<std::pair<int, std::string>> BuildMidiPortList() override { return {{3, "Keys"}, {5, "Pads"}}; }
  std::string RemoteLibraryPath() override { return path; }

  std::string path;
  std::vector<HWND> learnWindows;
  int reloads = 0;

 private:
  CMixer* m_mixer;
};

// What runs inside the dialog once it is shown: the steps, then the closing command.
struct DialogRun {
  CRemoteControlDlg* dialog = nullptr;
  std::function<void(CRemoteControlDlg&)> steps;
  UINT close = IDOK;
  // The name-list dialog, when a step opens it: the name typed before its OK.
  std::string newSetName;
  HWND modal = nullptr;
};
DialogRun* g_run = nullptr;

void OnModal(void*, HWND modal, BOOL begin) {
  if (!begin || !g_run) return;
  CWnd* wnd = CWnd::FromHandle(modal);
  if (!g_run->modal) {
    g_run->modal = modal;
    g_run->steps(*g_run->dialog);
    ::PostMessage(modal, WM_COMMAND, g_run->close, 0);
    return;
  }
  // The "Parameter Setup List" opened from "Add...".
  wnd->SetDlgItemText(CNameEntryDlg::kName, g_run->newSetName.c_str());
  ::PostMessage(modal, WM_COMMAND, IDOK, 0);
}

class RemoteDialogTest : public zep::mixer::test::ModelTest {
 protected:
  void SetUp() override {
    zep::mixer::test::ModelTest::SetUp();
    char dir[] = "/tmp/zepremotedlgXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    remoteHost = std::make_unique<Host>(mixer.get());
    remoteHost->path = m_dir + "/wvblrc.stg";
  }
  void TearDown() override {
    remoteHost.reset();
    std::filesystem::remove_all(m_dir);
    zep::mixer::test::ModelTest::TearDown();
  }
  INT_PTR RunDialog(DialogRun& run) {
    CRemoteControlDlg dialog;
    dialog.SetDocument(remoteHost.get());
    run.dialog = &dialog;
    g_run = &run;
    AfxAddModalListener(OnModal, nullptr);
    const INT_PTR result = dialog.DoModal();
    AfxRemoveModalListener(OnModal, nullptr);
    g_run = nullptr;
    return result;
  }
  // The library's last set as the live assignments read it.
  CMidiRemoteAssign Stored(int kind, int strip, int param, std::string* setName = nullptr) {
    CMidiRemote live(mixer.get(), remoteHost.get());
    live.Reload(false);
    CMidiRemoteAssign a;
    EXPECT_TRUE(live.GetAssignment(kind, strip, param, &a));
    if (setName) *setName = live.SetName();
    return a;
  }
  static HTREEITEM Child(CTreeCtrl& tree, HTREEITEM root, int n) {
    HTREEITEM c = tree.GetChildItem(root);
    while (c && n-- > 0) c = tree.GetNextSiblingItem(c);
    return c;
  }
  static int Image(CTreeCtrl& tree, HTREEITEM item) {
    int image = -1, selected = -1;
    tree.GetItemImage(item, image, selected);
    return image;
  }
  static HTREEITEM Root(CTreeCtrl& tree, int n) {
    HTREEITEM r = tree.GetRootItem();
    while (r && n-- > 0) r = tree.GetNextSiblingItem(r);
    return r;
  }
  static constexpr int kChKind = 0, kEffKind = 1, kVolume = 11, kMute = 9;

  std::unique_ptr<Host> remoteHost;
  std::string m_dir;
};

// One root per strip with its parameters' names; an EFF return's sends to itself and to the
// returns before it read "-----" and are never switched.
TEST_F(RemoteDialogTest, TheTreeListsEveryStripsParametersByName) {
  DialogRun run;
  run.close = IDCANCEL;
  std::vector<std::string> ch1, eff2;
  int roots = 0;
  run.steps = [&](CRemoteControlDlg& d) {
    CTreeCtrl& tree = d.Tree();
    for (HTREEITEM r = tree.GetRootItem(); r; r = tree.GetNextSiblingItem(r)) ++roots;
    for (HTREEITEM c = tree.GetChildItem(Root(tree, 0)); c; c = tree.GetNextSiblingItem(c))
      ch1.push_back(static_cast<LPCTSTR>(tree.GetItemText(c)));
    HTREEITEM eff = Root(tree, mixer->GetStripCount(kCh) + 1);
    for (HTREEITEM c = tree.GetChildItem(eff); c; c = tree.GetNextSiblingItem(c))
      eff2.push_back(static_cast<LPCTSTR>(tree.GetItemText(c)));
    d.Toggle(Child(tree, eff, 0));
    EXPECT_EQ(Image(tree, Child(tree, eff, 0)), CRemoteControlDlg::kOff);
  };
  ASSERT_EQ(RunDialog(run), IDCANCEL);
  int strips = 0;
  for (int kind : {kCh, kEff, kBus, kAux, kMaster}) strips += mixer->GetStripCount(kind);
  EXPECT_EQ(roots, strips);
  const std::vector<std::string> chNames = {"EFF send1", "EFF send2", "EFF send3", "EFF send4", "AUX send1", "AUX send2",
                                            "AUX send3", "AUX send4", "Solo",      "Mute",      "Pan",       "Volume"};
  EXPECT_EQ(ch1, chNames);
  ASSERT_EQ(eff2.size(), 13u);
  EXPECT_EQ(eff2[0], "-----");
  EXPECT_EQ(eff2[1], "-----");
  EXPECT_EQ(eff2[2], "EFF send3");
  EXPECT_EQ(eff2[12], "Input Level");
}

// A mixed unit switched off by a click on its mark, then on; a parameter's mark sets its unit's:
// mixed while they differ. OK writes the switches as the last set, and the live assignments reload.
TEST_F(RemoteDialogTest, MarksSwitchParametersAndAMixedUnitGoesOffThenOn) {
  DialogRun run;
  std::vector<int> images;
  run.steps = [&](CRemoteControlDlg& d) {
    CTreeCtrl& tree = d.Tree();
    HTREEITEM ch2 = Root(tree, 1);
    d.Toggle(Child(tree, ch2, kVolume));
    images.push_back(Image(tree, ch2));  // mixed
    d.Toggle(ch2);
    images.push_back(Image(tree, ch2));  // off
    images.push_back(Image(tree, Child(tree, ch2, kVolume)));
    d.Toggle(ch2);
    images.push_back(Image(tree, ch2));  // on
    images.push_back(Image(tree, Child(tree, ch2, kMute)));
    d.Toggle(Child(tree, ch2, kMute));
    images.push_back(Image(tree, ch2));  // mixed again
  };
  ASSERT_EQ(RunDialog(run), IDOK);
  const std::vector<int> expected = {CRemoteControlDlg::kMixed, CRemoteControlDlg::kOff, CRemoteControlDlg::kOff,
                                     CRemoteControlDlg::kOn,    CRemoteControlDlg::kOn,  CRemoteControlDlg::kMixed};
  EXPECT_EQ(images, expected);
  EXPECT_EQ(remoteHost->reloads, 1);
  EXPECT_EQ(Stored(kChKind, 1, kVolume).on, 1);
  EXPECT_EQ(Stored(kChKind, 1, kMute).on, 0);
  EXPECT_EQ(Stored(kChKind, 0, kVolume).on, 0);
  ASSERT_EQ(remoteHost->learnWindows.size(), 2u);
  EXPECT_NE(remoteHost->learnWindows[0], nullptr) << "registered while open";
  EXPECT_EQ(remoteHost->learnWindows[1], nullptr) << "and no more once closed";
}

// A learned control change fills the fields; what is not a control change changes nothing. The
// fields are written to the selected parameter when the selection moves on and on OK; the
// others keep their defaults (the strip's channel).
TEST_F(RemoteDialogTest, ALearnedControlChangeIsStoredWithTheSelectedParameter) {
  DialogRun run;
  std::string controller, afterNote;
  int channel = -1, port = -1;
  run.steps = [&](CRemoteControlDlg& d) {
    CTreeCtrl& tree = d.Tree();
    tree.SelectItem(Child(tree, Root(tree, 2), kVolume));
    d.SendMessage(WM_MIX_REMOTELEARN, 5, 0xB3 | (20 << 8) | (99 << 16));
    d.SendMessage(WM_MIX_REMOTELEARN, 3, 0x95 | (60 << 8) | (100 << 16));
    CString text;
    d.GetDlgItemText(CRemoteControlDlg::kController, text);
    controller = static_cast<LPCTSTR>(text);
    auto* channels = static_cast<CComboBox*>(d.GetDlgItem(CRemoteControlDlg::kChannel));
    auto* ports = static_cast<CComboBox*>(d.GetDlgItem(CRemoteControlDlg::kPort));
    channel = channels->GetCurSel();
    port = static_cast<int>(ports->GetItemData(ports->GetCurSel()));
    tree.SelectItem(Child(tree, Root(tree, 2), kMute));
    d.SendMessage(WM_MIX_REMOTELEARN, 3, 0xB1 | (21 << 8));
  };
  ASSERT_EQ(RunDialog(run), IDOK);
  EXPECT_EQ(controller, "20");
  EXPECT_EQ(channel, 3);
  EXPECT_EQ(port, 5);
  const struct {
    int param, controller, channel;
  } cases[] = {{kVolume, 20, 3}, {kMute, 21, 1}, {kMute - 1, 0, 2}};
  for (const auto& c : cases) {
    const CMidiRemoteAssign a = Stored(kChKind, 2, c.param);
    EXPECT_EQ(a.controller, c.controller) << c.param;
    EXPECT_EQ(a.channel, c.channel) << c.param;
    EXPECT_EQ(a.port, 3) << c.param << ": OK gives every assignment the port shown last";
  }
}

// A port chosen in the list becomes every assignment's port; Cancel writes nothing.
TEST_F(RemoteDialogTest, APortChosenReachesEveryAssignmentAndCancelWritesNothing) {
  for (UINT close : {IDCANCEL, IDOK}) {
    DialogRun run;
    run.close = close;
    run.steps = [&](CRemoteControlDlg& d) {
      auto* ports = static_cast<CComboBox*>(d.GetDlgItem(CRemoteControlDlg::kPort));
      ports->SetCurSel(0);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CRemoteControlDlg::kPort, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(ports->m_hWnd));
      d.Toggle(Root(d.Tree(), 0));
    };
    ASSERT_EQ(RunDialog(run), close);
    if (close == IDCANCEL) {
      EXPECT_FALSE(std::filesystem::exists(remoteHost->path));
      continue;
    }
    EXPECT_EQ(Stored(kChKind, 0, kVolume).port, 3);
    EXPECT_EQ(Stored(kEffKind, 3, kMute).port, 3);
    EXPECT_EQ(Stored(kChKind, 0, 0).on, 1);
  }
}

// Enter in the name box names the set and keeps the dialog open, as Escape does; OK then
// writes the name with the set.
TEST_F(RemoteDialogTest, TheNameBoxTakesEnterAndEscapeWithoutClosingTheDialog) {
  struct Case {
    WPARAM key;
    const char* header;
    const char* stored;
  };
  const Case cases[] = {{VK_RETURN, "Desk", "Desk"}, {VK_ESCAPE, "----------", "----------"}};
  for (const Case& c : cases) {
    std::filesystem::remove(remoteHost->path);
    DialogRun run;
    std::string header;
    bool open = false;
    run.steps = [&](CRemoteControlDlg& d) {
      d.OpenNameEdit();
      CWnd* box = d.GetDlgItem(kRenameEditId);
      ASSERT_NE(box, nullptr);
      box->SetWindowText("Desk");
      for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
        MSG m{box->m_hWnd, message, c.key, 0, 0, {0, 0}};
        if (!CWnd::WalkPreTranslateTree(d.m_hWnd, &m)) ::DispatchMessage(&m);
      }
      open = ::IsWindow(d.m_hWnd) && !d.NameEditOpen();
      header = static_cast<LPCTSTR>(d.HeaderText());
    };
    ASSERT_EQ(RunDialog(run), IDOK) << c.header;
    EXPECT_TRUE(open) << c.header;
    EXPECT_EQ(header, c.header);
    std::string stored;
    Stored(kChKind, 0, 0, &stored);
    EXPECT_EQ(stored, c.stored);
  }
}

// The set's name box over the header shows its text white on the header's dark blue, from its
// border.
TEST_F(RemoteDialogTest, TheNameBoxHasTheHeadersColoursAndNoMargins) {
  DialogRun run;
  run.steps = [&](CRemoteControlDlg& d) {
    d.OpenNameEdit();
    zep::testing::ExpectEditLook(dynamic_cast<CEdit*>(d.GetDlgItem(kRenameEditId)), kRenameText, kRenameBackground);
  };
  RunDialog(run);
}

// "Add..." stores the working assignments under a new name; Clear All returns to the defaults;
// choosing the stored name loads its switches back into the tree.
TEST_F(RemoteDialogTest, ANamedSetIsStoredFromTheHeaderMenuAndLoadedBack) {
  DialogRun run;
  run.newSetName = "Faders";
  int afterClear = -1, afterLoad = -1;
  std::string header;
  run.steps = [&](CRemoteControlDlg& d) {
    CTreeCtrl& tree = d.Tree();
    d.Toggle(Child(tree, Root(tree, 4), kVolume));
    d.ChooseSet(CRemoteControlDlg::kCmdAddSet);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CRemoteControlDlg::kClearAll, BN_CLICKED), 0);
    afterClear = Image(tree, Child(tree, Root(tree, 4), kVolume));
    d.ChooseSet(CRemoteControlDlg::kCmdFirstSet);
    afterLoad = Image(tree, Child(tree, Root(tree, 4), kVolume));
    header = static_cast<LPCTSTR>(d.HeaderText());
  };
  ASSERT_EQ(RunDialog(run), IDOK);
  EXPECT_EQ(afterClear, CRemoteControlDlg::kOff);
  EXPECT_EQ(afterLoad, CRemoteControlDlg::kOn);
  EXPECT_EQ(header, "Faders");
  CMidiRemote live(mixer.get(), remoteHost.get());
  EXPECT_EQ(live.ListSets(), std::vector<std::string>{"Faders"});
  EXPECT_EQ(Stored(kChKind, 4, kVolume).on, 1);
}

}  // namespace
