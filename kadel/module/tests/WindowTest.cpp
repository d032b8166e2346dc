// The plug-in's window classes on the window layer: the output tree's groups, parts, voices and
// selection places, its pictures; the error window's lines, icon and its check box that stops
// later windows, reached through the engine's error list as the facades reach it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kadel/module/KadelErrDlg.h"
#include "kadel/module/OutDataTree.h"
#include "kadel/shell/KadelErr.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/Static.h"
#include "platform/afx/ui/WindowImage.h"

namespace {

CWinApp theApp("ZepKadelWindowTest");

// The texts of the channel dialog and the error window, as Shift-JIS bytes.
const char* const kOutData = "\x8F\x6F\x97\xCD\xC3\xDE\xB0\xC0";                 // 出力ﾃﾞｰﾀ
const char* const kBasic = "\x8A\xEE\x96\x7B\xCA\xDF\xB0\xC4";                   // 基本ﾊﾟｰﾄ
const char* const kLayers = "\x93\xC6\x97\xA7\xDA\xB2\xD4\xB0";                  // 独立ﾚｲﾔｰ
const char* const kCommon = "\x8B\xA4\x92\xCA\xDA\xB2\xD4\xB0";                  // 共通ﾚｲﾔｰ

// What a test does to the error window while it is open; may be empty, as RunScript checks before
// calling it.
std::function<void(CKadelErrDlg&)> g_script;
int g_shown = 0;

// Stands in for the user: called when a modal window begins and ends, it counts the error window,
// runs the test's script on it and closes it, so DoModal returns without input.
void RunScript(void*, HWND modal, BOOL begin) {
  if (!begin) return;
  auto* dlg = dynamic_cast<CKadelErrDlg*>(CWnd::FromHandle(modal));
  // Other modal windows are neither counted nor closed.
  if (!dlg) return;
  ++g_shown;
  if (g_script) g_script(*dlg);
  // Comes after the script, which still needs the live controls; IDOK is what DoModal then
  // returns.
  dlg->EndDialog(IDOK);
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxSetUILanguage(1041);
    AfxAddModalListener(RunScript, nullptr);
    g_shown = 0;
  }
  // The scripts capture locals of the test by reference, so g_script must not outlive the test
  // that set it.
  void TearDown() override {
    AfxRemoveModalListener(RunScript, nullptr);
    g_script = nullptr;
    CKadelErr::SetWindowFactory(nullptr);
  }
};

// A bare parent, because the tree is created as a child window.
class TreeHost : public CWnd {};

TEST_F(Window, TheOutputTreeLocatesPartsAndVoices) {
  TreeHost host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "tree", WS_POPUP, 0, 0, 240, 200, nullptr, nullptr));
  COutDataTree tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, CRect(0, 0, 240, 200), &host, 1));
  ASSERT_TRUE(tree.CreateImages());
  EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL)->GetImageCount(), 3);

  // Nothing goes in before its root; a group goes in once.
  EXPECT_EQ(tree.InsertBasicPart(kBasic), nullptr);
  ASSERT_NE(tree.InsertRoot(kOutData), nullptr);
  EXPECT_EQ(tree.InsertRoot(kOutData), nullptr);
  ASSERT_NE(tree.InsertBasicPart(kBasic), nullptr);
  EXPECT_EQ(tree.InsertBasicPart(kBasic), nullptr);
  EXPECT_EQ(tree.InsertPart("Play Part1"), nullptr);  // no layer group yet
  ASSERT_NE(tree.InsertLayerGroup(kLayers), nullptr);
  ASSERT_NE(tree.InsertCommonLayer(kCommon), nullptr);
  for (const char* part : {"Play Part1", "Play Part2"}) {
    ASSERT_NE(tree.InsertPart(part), nullptr);
    for (const char* voice : {"Play Voice1", "Play Voice2", "Play Voice3"}) ASSERT_NE(tree.InsertVoice(part, voice), nullptr);
  }
  EXPECT_EQ(tree.InsertVoice("Play Part9", "Play Voice1"), nullptr);
  // One root, three groups and two parts that each count themselves and three voices: 1 + 3 + 8 =
  // 12. The refused inserts have added nothing.
  EXPECT_EQ(tree.GetCount(), 1u + 3u + 2u * 4u);
  // Pictures are written only when the variable names a folder; otherwise the host stays hidden.
  if (const char* dir = std::getenv("ZEP_SHOT_DIR")) {
    tree.Expand(tree.Root(), TVE_EXPAND);
    tree.Expand(tree.LayerGroup(), TVE_EXPAND);
    tree.Expand(tree.GetChildItem(tree.LayerGroup()), TVE_EXPAND);
    host.ShowWindow(SW_SHOW);
    AfxProcessEvents(50);
    CWindowImage shot = AfxGrabShownTopLevel("tree");
    if (!shot.IsNull()) shot.SavePng(std::string(dir) + "/kadel_output_tree.png");
    host.ShowWindow(SW_HIDE);
  }

  // The second child at both levels, hence index 1 for the part and 1 for the voice in the cases
  // below.
  const HTREEITEM part2 = tree.GetNextSiblingItem(tree.GetChildItem(tree.LayerGroup()));
  const HTREEITEM voice2 = tree.GetNextSiblingItem(tree.GetChildItem(part2));
  struct Case {
    HTREEITEM item;
    int part, voice;
  };
  const Case cases[] = {{tree.Root(), -1, -1},        {tree.BasicPart(), -2, -2}, {tree.LayerGroup(), -3, -3},
                        {tree.CommonLayer(), -4, -4}, {part2, 1, -1},              {voice2, 1, 1}};
  for (const Case& c : cases) {
    tree.SelectItem(c.item);
    // No expected place contains 99, so an output that GetSelection left unwritten would fail the
    // comparison.
    int part = 99, voice = 99;
    ASSERT_EQ(tree.GetSelection(&part, &voice), 1);
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(voice, c.voice);
  }
  tree.SelectBasicPart();
  EXPECT_EQ(tree.GetSelectedItem(), tree.BasicPart());

  // Expanding shows the open group, collapsing the closed one.
  NMTREEVIEW nm{};
  // The handler is called directly with a notification made by hand, so the item itself need not
  // expand or collapse.
  nm.itemNew.hItem = part2;
  // Starts at a value other than 0 so that the first pass proves the handler writes it.
  LRESULT result = 7;
  for (UINT action : {TVE_EXPAND, TVE_COLLAPSE}) {
    nm.action = action;
    tree.OnItemExpanded(&nm, &result);
    int image = -1, selected = -1;
    tree.GetItemImage(part2, image, selected);
    EXPECT_EQ(image, action == TVE_EXPAND ? 1 : 0);
    EXPECT_EQ(selected, image);
    EXPECT_EQ(result, 0);
  }

  tree.DeleteLayerGroup();
  EXPECT_EQ(tree.LayerGroup(), nullptr);
  // Of the 12 items the layer group, its two parts and their six voices are gone: 12 - 9 = 3.
  EXPECT_EQ(tree.GetCount(), 3u);
  tree.DeleteAll();
  int part = 0, voice = 0;
  EXPECT_EQ(tree.GetSelection(&part, &voice), 0);
  EXPECT_EQ(tree.Root(), nullptr);
}

TEST_F(Window, TheErrorWindowSplitsItsTextIntoItsLines) {
  // A title, an empty line, the content and the class: the lines after them stay empty.
  std::vector<std::string> lines;
  int checked = -1;
  HICON icon = nullptr;
  // Runs inside DoModal through RunScript, so the captured locals are filled by the time DoModal
  // returns.
  g_script = [&](CKadelErrDlg& d) {
    for (UINT id : {CKadelErrDlg::kTitle, CKadelErrDlg::kContent, CKadelErrDlg::kClass, CKadelErrDlg::kMember,
                    CKadelErrDlg::kDetail}) {
      CString text;
      d.GetDlgItemText(id, text);
      lines.emplace_back(text.str());
    }
    checked = static_cast<CButton*>(d.GetDlgItem(CKadelErrDlg::kNoMore))->GetCheck();
    icon = static_cast<CStatic*>(d.GetDlgItem(CKadelErrDlg::kIcon))->GetIcon();
    if (const char* dir = std::getenv("ZEP_SHOT_DIR")) {
      CString caption;
      d.GetWindowText(caption);
      AfxProcessEvents(50);
      CWindowImage shot = AfxGrabShownTopLevel(caption);
      if (!shot.IsNull()) shot.SavePng(std::string(dir) + "/kadel_error_window.png");
    }
  };
  // The carriage returns separate the lines. The doubled one makes the empty second line, which no
  // control shows: the content is the third line and the class the fourth, which leaves member and
  // detail empty.
  CKadelErrDlg dlg(16, "== Title\r\r\x93\xE0\x97\x65 : content\r\x83\x4E\x83\x89\x83\x58 : class", 1);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(g_shown, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"== Title", "\x93\xE0\x97\x65 : content", "\x83\x4E\x83\x89\x83\x58 : class",
                                             "", ""}));
  EXPECT_EQ(checked, 0);
  EXPECT_NE(icon, nullptr);
}

TEST_F(Window, TickingTheBoxStopsTheNextWindowsUntilTheDisplayIsOnAgain) {
  // From here the error list makes its windows through this factory; TearDown takes it away again.
  CKadelErr::SetWindowFactory([]() -> CKadelErrWindow* { return new CKadelErrDlg; });
  CKadelErr::Attach();
  CKadelErr::Clear();
  CKadelErr::Set("content", "CKadelWrkUtil", "GetEvntStatus", "detail");
  g_script = [](CKadelErrDlg& d) {
    auto* box = static_cast<CButton*>(d.GetDlgItem(CKadelErrDlg::kNoMore));
    // Setting the check mark by code sends no click to the parent, so the BN_CLICKED command is
    // sent by hand.
    box->SetCheck(1);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CKadelErrDlg::kNoMore, BN_CLICKED),
                  reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
  };
  CString text;
  CKadelErr::Get(text);
  CKadelErr::DoModalErrDlg("== Title\r" + text, 16);
  EXPECT_EQ(g_shown, 1);
  // The tick alone has switched the display off, so the next call must leave g_shown at 1.
  EXPECT_EQ(CKadelErr::IsDispErrDlg(), 0);
  CKadelErr::DoModalErrDlg("== Title\r" + text, 16);
  EXPECT_EQ(g_shown, 1);  // not shown again
  CKadelErr::DispErrDlg(1);
  // Without the script the box stays unticked this time; the window is only counted and closed.
  g_script = nullptr;
  CKadelErr::DoModalErrDlg("== Title\r" + text, 16);
  EXPECT_EQ(g_shown, 2);
  CKadelErr::Detach();
}

}  // namespace
