// The block selection dialog against the small host: the check image each track and block
// starts with, the names given to unnamed tracks and blocks, toggling by item and by the space
// key, Select All and Clear All, the pairs OK hands back (the conductor track first or never),
// and the scrolling view's Select Block command showing the ticked blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/support/HostedDoc.h"
#include "framework/ui/TrackTreeDlg.h"
#include "framework/view/ScrlPlugView.h"
#include "platform/afx/ui/App.h"

using zep::fwtest::FakeBlock;
using zep::fwtest::FakeHost;
using zep::fwtest::FakeTrack;
using Pair = CTrackTreeDlg::BlockPair;

namespace {

// Drives the tree dialog without a modal loop in most tests: a fake song is built on the hosted
// document, shown blocks go into m_pairs, Create builds the tree from them, and the tests toggle
// items through members or window messages. m_pairs works in both directions, so it must be filled
// before Create, and it holds the ticked blocks after OnOK. The tree's images are the state under
// test: 0 for cleared, 1 for ticked, 2 for a track with only some blocks ticked. The last test
// goes through the view's modal command, where a helper window must have its message posted before
// the call.
CWinApp theApp("ZepFrameworkBlockSelectTest");

// Converts the address of a fake track or block into the POSITION form that the dialog's pairs
// hold, so expected and returned pairs compare directly.
POSITION H(const void* p) { return FakeHost::Handle(p); }

class BlockSelect : public ::testing::Test, protected zep::fwtest::HostedDoc {
 protected:
  // Builds the song that the expected lines and counts rest on: index 0 is the unnamed conductor
  // track with two blocks, 1 is Piano with three, 2 has none, 3 is the unnamed bass track with
  // one. Without the conductor that leaves four blocks to tick. The saved pointers must stay valid
  // while later tracks and blocks are added.
  void SetUp() override {
    ASSERT_TRUE(Open(new CPlugDoc));
    conductor = &host->AddTrack("");
    conductorBlock = &host->AddBlock(*conductor, 0, 3840);
    host->AddBlock(*conductor, 3840, 7680);
    piano = &host->AddTrack("Piano");
    for (int i = 0; i < 3; ++i) pianoBlocks.push_back(&host->AddBlock(*piano, i * 3840, (i + 1) * 3840));
    // An empty name makes the dialog fall back to the block's position, so this block at index 1
    // is shown as "2".
    pianoBlocks[1]->name = "";
    host->AddTrack("Empty");
    bass = &host->AddTrack("");
    bassBlock = &host->AddBlock(*bass, 0, 3840);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "editor", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
  }
  // The parent window goes while the document is still connected; Close then ends the connection
  // and clears the pointers.
  void TearDown() override {
    parent.DestroyWindow();
    Close();
  }
  // The tree as "name=image" lines, children indented.
  static std::vector<std::string> Tree(const CTrackTreeDlg& dlg) {
    // Walks the roots and, under each, its children, so line numbers are fixed for the song
    // without its conductor: 0 is Piano, 1 to 3 its blocks, 4 the bass track, 5 its block. The
    // image is a single digit at the end of the line, which lets tests read it with back().
    std::vector<std::string> out;
    const CTreeCtrl& t = dlg.m_tree;
    for (HTREEITEM r = t.GetRootItem(); r; r = t.GetNextSiblingItem(r)) {
      out.push_back(std::string(t.GetItemText(r)) + "=" + std::to_string(CTrackTreeDlg::ItemImage(t, r)));
      for (HTREEITEM c = t.GetChildItem(r); c; c = t.GetNextSiblingItem(c))
        out.push_back(" " + std::string(t.GetItemText(c)) + "=" + std::to_string(CTrackTreeDlg::ItemImage(t, c)));
    }
    return out;
  }
  // Counts listed roots, not song indexes: root 0 is the piano normally, but root 1 when the
  // conductor track is listed. Gives null when there are fewer roots than asked for.
  static HTREEITEM Root(const CTrackTreeDlg& dlg, int n) {
    HTREEITEM r = dlg.m_tree.GetRootItem();
    while (r && n-- > 0) r = dlg.m_tree.GetNextSiblingItem(r);
    return r;
  }
  // Finds the nth block under a root by stepping through siblings from the first child; null when
  // n is past the last one.
  static HTREEITEM Child(const CTrackTreeDlg& dlg, HTREEITEM root, int n) {
    HTREEITEM c = dlg.m_tree.GetChildItem(root);
    while (c && n-- > 0) c = dlg.m_tree.GetNextSiblingItem(c);
    return c;
  }
  // Calls OnOK directly and copies the pairs, so the result outlives the dialog's list. OnOK
  // builds the list afresh from the ticks, which is why a test may call this twice on one dialog
  // and get only the current state.
  std::vector<Pair> Ok(CTrackTreeDlg& dlg) {
    dlg.OnOK();
    return {dlg.m_pairs.begin(), dlg.m_pairs.end()};
  }

  FakeTrack* conductor = nullptr;
  FakeBlock* conductorBlock = nullptr;
  FakeTrack* piano = nullptr;
  std::vector<FakeBlock*> pianoBlocks;
  FakeTrack* bass = nullptr;
  FakeBlock* bassBlock = nullptr;
  CWnd parent;
};

// The second row shows the mixed state: blocks 0 and 2 of three are shown, so the track gets image
// 2 while the middle block keeps 0. Names count differently for the two levels: the block at index
// 1 reads "2", but the track at index 3 reads "Track 3".
TEST_F(BlockSelect, TheTreeStartsWithTheShownBlocksTicked) {
  const struct {
    const char* what;
    std::vector<int> shownPiano;  // indexes of the piano's shown blocks
    bool bassShown;
    const char* piano;            // the piano track's line
    const char* middle;           // its unnamed second block's
    const char* bass;
  } rows[] = {
      {"none shown", {}, false, "Piano=0", " 2=0", "Track 3=0"},
      {"some of a track", {0, 2}, false, "Piano=2", " 2=0", "Track 3=0"},
      {"all of a track", {0, 1, 2}, true, "Piano=1", " 2=1", "Track 3=1"},
  };
  for (const auto& r : rows) {
    CTrackTreeDlg dlg(doc, 0, &parent);
    // The pairs must be in place before Create, which matches them against the song and takes out
    // those it finds.
    for (int i : r.shownPiano) dlg.m_pairs.emplace_back(H(piano), H(pianoBlocks[static_cast<size_t>(i)]));
    if (r.bassShown) dlg.m_pairs.emplace_back(H(bass), H(bassBlock));
    ASSERT_TRUE(dlg.Create(IDD_TRACK_TREE, &parent)) << r.what;
    const std::vector<std::string> tree = Tree(dlg);
    // Six lines are the piano with three blocks plus the bass track with one.
    ASSERT_EQ(tree.size(), 6u) << r.what << ": no conductor, no track without blocks";
    EXPECT_EQ(tree[0], r.piano) << r.what;
    EXPECT_EQ(tree[2], r.middle) << r.what << ": an unnamed block is named by its position";
    EXPECT_EQ(tree[4], r.bass) << r.what << ": an unnamed track is named by its index";
    EXPECT_TRUE(dlg.m_pairs.empty()) << r.what << ": every matched pair is taken out of the list";
    dlg.DestroyWindow();
  }
  // Checked after the last dialog: a host bracket opened while reading the song must have been
  // closed again.
  EXPECT_EQ(host->openBrackets, 0);
}

TEST_F(BlockSelect, TheConductorTrackIsListedOnlyWhenAsked) {
  CTrackTreeDlg with(doc, 1, &parent);
  with.m_pairs.emplace_back(H(conductor), H(conductorBlock));
  ASSERT_TRUE(with.Create(IDD_TRACK_TREE, &parent));
  const std::vector<std::string> tree = Tree(with);
  ASSERT_FALSE(tree.empty());
  EXPECT_EQ(tree[0], "Master Track=2") << "one of two blocks shown";
  EXPECT_NE(tree[1].front(), ' ') << "the conductor track's blocks are not listed";
  // The conductor track stands for one block only, the last of its blocks, even though the pair
  // put in named the first.
  EXPECT_EQ(with.m_conductorBlock, H(&conductor->blocks.back()));
  // Two toggles are needed to tick it: a mixed item goes from 2 to 0 first, and only a cleared one
  // goes from 0 to 1.
  with.ToggleItem(with.m_conductorItem);  // partly ticked -> cleared
  with.ToggleItem(with.m_conductorItem);  // -> ticked
  with.ToggleItem(Child(with, Root(with, 1), 0));
  const std::vector<Pair> out = Ok(with);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], Pair(H(conductor), H(&conductor->blocks.back()))) << "the conductor's pair leads";
  EXPECT_EQ(out[1], Pair(H(piano), H(pianoBlocks[0])));
  with.DestroyWindow();

  CTrackTreeDlg without(doc, 0, &parent);
  // This pair finds no match because the conductor is not listed, so it is still in m_pairs after
  // Create. OK must not hand it back even with everything ticked.
  without.m_pairs.emplace_back(H(conductor), H(conductorBlock));
  ASSERT_TRUE(without.Create(IDD_TRACK_TREE, &parent));
  without.SetAllChecks(1);
  for (const Pair& p : Ok(without)) EXPECT_NE(p.first, H(conductor)) << "never a pair of the first track";
  without.DestroyWindow();
}

TEST_F(BlockSelect, TogglingKeepsTracksAndBlocksInStep) {
  CTrackTreeDlg dlg(doc, 0, &parent);
  dlg.m_pairs.emplace_back(H(piano), H(pianoBlocks[0]));
  ASSERT_TRUE(dlg.Create(IDD_TRACK_TREE, &parent));
  // The item handle is used through the whole test, which works because toggling changes images
  // and does not rebuild the tree.
  HTREEITEM track = Root(dlg, 0);
  ASSERT_EQ(CTrackTreeDlg::ItemImage(dlg.m_tree, track), 2);
  dlg.ToggleItem(track);
  EXPECT_EQ(Tree(dlg)[0], "Piano=0") << "a partly ticked track clears all its blocks";
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Tree(dlg)[static_cast<size_t>(i)].back(), '0');
  // Ticks the middle block alone, giving 0, 1, 0 and a mixed track; the next two toggles complete
  // it to 1, 1, 1 and the track turns to 1.
  dlg.ToggleItem(Child(dlg, track, 1));
  EXPECT_EQ(Tree(dlg)[0], "Piano=2") << "the blocks differ";
  dlg.ToggleItem(Child(dlg, track, 0));
  dlg.ToggleItem(Child(dlg, track, 2));
  EXPECT_EQ(Tree(dlg)[0], "Piano=1") << "every block ticked";
  dlg.ToggleItem(track);
  EXPECT_EQ(Tree(dlg)[0], "Piano=0");

  // The space key toggles the selected item and goes no further; other keys pass.
  dlg.m_tree.SelectItem(Child(dlg, track, 2));
  MSG space{dlg.m_tree.m_hWnd, WM_KEYDOWN, VK_SPACE, 0, 0, {}};
  // TRUE means the message is used up, so the tree control does not act on the space as well. From
  // an all-cleared piano this ticks only the third block, hence the mixed track below.
  EXPECT_TRUE(dlg.PreTranslateMessage(&space));
  EXPECT_EQ(Tree(dlg)[3], " B=1");
  EXPECT_EQ(Tree(dlg)[0], "Piano=2");
  MSG other{dlg.m_tree.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_FALSE(dlg.PreTranslateMessage(&other));

  dlg.SendMessage(WM_COMMAND, IDC_TRACK_TREE_ALL, 0);
  // Only blocks make pairs; the ticked tracks add none, so the count is 3 + 1.
  EXPECT_EQ(Ok(dlg).size(), 4u) << "Select All ticks every block";
  dlg.SendMessage(WM_COMMAND, IDC_TRACK_TREE_NONE, 0);
  for (const std::string& line : Tree(dlg)) EXPECT_EQ(line.back(), '0') << line;
  EXPECT_TRUE(Ok(dlg).empty());
  dlg.DestroyWindow();
}

TEST_F(BlockSelect, AClickTogglesOnlyOnTheImage) {
  CTrackTreeDlg dlg(doc, 0, &parent);
  ASSERT_TRUE(dlg.Create(IDD_TRACK_TREE, &parent));
  dlg.ShowWindow(SW_SHOW);
  // Lets messages queued by showing the dialog run before the tree is asked where its items lie.
  for (int i = 0; i < 5; ++i) AfxPumpPending();
  // A point on the first track's image and one on its label, found by the tree's hit test.
  HTREEITEM track = Root(dlg, 0);
  // A negative x marks a point not found yet. The scan accepts a label point only after an image
  // point, and the outer loop stops once both are known.
  CPoint onImage(-1, -1), onLabel(-1, -1);
  for (int y = 0; y < 40 && onLabel.x < 0; ++y)
    for (int x = 0; x < 120; ++x) {
      UINT flags = 0;
      if (dlg.m_tree.HitTest(CPoint(x, y), &flags) != track) continue;
      if ((flags & TVHT_ONITEMICON) && onImage.x < 0) onImage = CPoint(x, y);
      if ((flags & TVHT_ONITEMLABEL) && onImage.x >= 0 && onLabel.x < 0) onLabel = CPoint(x, y);
    }
  ASSERT_GE(onImage.x, 0);
  ASSERT_GE(onLabel.x, 0);
  // The notification carries no position, so the dialog has to read the cursor: it must be moved,
  // in screen coordinates, before the message is sent. The point is taken by value because
  // ClientToScreen overwrites it.
  auto click = [&](CPoint p) {
    dlg.m_tree.ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
    NMHDR nm{dlg.m_tree.m_hWnd, IDC_TRACK_TREE, NM_CLICK};
    dlg.SendMessage(WM_NOTIFY, IDC_TRACK_TREE, reinterpret_cast<LPARAM>(&nm));
  };
  click(onLabel);
  EXPECT_EQ(CTrackTreeDlg::ItemImage(dlg.m_tree, track), 0) << "a click on the label changes nothing";
  click(onImage);
  EXPECT_EQ(Tree(dlg)[0], "Piano=1");
  EXPECT_EQ(Tree(dlg)[1], " B=1") << "the track's blocks follow";
  dlg.DestroyWindow();
}

TEST_F(BlockSelect, ALockedConductorTrackKeepsItsState) {
  CTrackTreeDlg dlg(doc, 1, &parent);
  // Locks the conductor item against both ways of ticking tried below, the single toggle and
  // Select All, while the other tracks still follow Select All.
  dlg.m_conductorSwitchable = 0;
  ASSERT_TRUE(dlg.Create(IDD_TRACK_TREE, &parent));
  dlg.ToggleItem(dlg.m_conductorItem);
  dlg.SetAllChecks(1);
  EXPECT_EQ(CTrackTreeDlg::ItemImage(dlg.m_tree, dlg.m_conductorItem), 0);
  const std::vector<Pair> out = Ok(dlg);
  EXPECT_EQ(out.size(), 4u) << "the other tracks' blocks are still ticked";
  for (const Pair& p : out) EXPECT_NE(p.first, H(conductor));
  dlg.DestroyWindow();
}

TEST_F(BlockSelect, APairNotInTheSongIsDropped) {
  CTrackTreeDlg dlg(doc, 0, &parent);
  // The address of a static that is no block of the song gives a handle the dialog cannot match.
  // It stays in the list after Create and disappears when OK refills the list from the tree.
  static int stray;
  dlg.m_pairs.emplace_back(H(piano), H(&stray));
  dlg.m_pairs.emplace_back(H(bass), H(bassBlock));
  ASSERT_TRUE(dlg.Create(IDD_TRACK_TREE, &parent));
  ASSERT_EQ(dlg.m_pairs.size(), 1u) << "only the unmatched pair is left";
  EXPECT_EQ(Ok(dlg), std::vector<Pair>{Pair(H(bass), H(bassBlock))});
  dlg.DestroyWindow();
}

TEST_F(BlockSelect, TheDialogHasItsImagesAndButtons) {
  CTrackTreeDlg dlg(doc, 0, &parent);
  ASSERT_TRUE(dlg.Create(IDD_TRACK_TREE, &parent));
  // One image for each state, 0 to 2. They are the items' normal images, not state images, which
  // is why the click test looks for TVHT_ONITEMICON.
  EXPECT_EQ(dlg.m_images.GetImageCount(), 3);
  EXPECT_EQ(dlg.m_tree.GetImageList(TVSIL_NORMAL), &dlg.m_images);
  CString title;
  dlg.GetWindowText(title);
  EXPECT_STREQ(title, "Select Block");
  for (int id : {IDOK, IDCANCEL, static_cast<int>(IDC_TRACK_TREE_ALL), static_cast<int>(IDC_TRACK_TREE_NONE)})
    EXPECT_NE(dlg.GetDlgItem(id), nullptr) << id;
  dlg.DestroyWindow();
}

// The scrolling view's command: the main pane's shown blocks go in, the ticked ones come back.
class ShowingPane : public CEditorPane {
 public:
  using CEditorPane::CEditorPane;
  std::vector<ShownBlock> shown;
  // Counts the calls that set blocks, so a cancelled dialog can be told from one confirmed with
  // nothing ticked.
  int sets = 0;
  std::vector<ShownBlock> PaneShownBlocks() override { return shown; }
  void PaneSetShownBlocks(const std::vector<std::pair<POSITION, POSITION>>& blocks) override {
    ++sets;
    shown.clear();
    for (const auto& [t, b] : blocks) shown.push_back({"", t, b});
  }
};

class ShowingView : public CScrlPlugView {
 public:
  // The main pane is set before the base class runs, so the base finds it in place.
  BOOL CreatePanes() override {
    auto* pane = new ShowingPane(dynamic_cast<CPlugSysDoc*>(GetDocument()));
    m_pMainPane = pane;
    pane->CreatePane(this, 0, 0, 100, 100, WS_CHILD | WS_VISIBLE);
    return CScrlPlugView::CreatePanes();
  }
  ShowingPane* Pane() { return static_cast<ShowingPane*>(m_pMainPane); }
};

// Answers a modal dialog from inside its own message loop. SelectBlocks does not return until the
// dialog ends, so the test posts the message first; the modal loop delivers it, and the commands
// are then sent to the dialog in order. The last command must close the dialog, or the call would
// not come back.
class Driver : public CWnd {
 public:
  std::vector<UINT> commands;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_USER + 77) {
      HWND modal = AfxGetActiveModal();
      for (UINT c : commands)
        if (modal) ::SendMessage(modal, WM_COMMAND, c, 0);
    }
    return CWnd::WindowProc(m, w, l);
  }
};

TEST_F(BlockSelect, TheViewShowsTheTickedBlocks) {
  auto* view = new ShowingView;
  // The document is attached before Create, because CreatePanes asks the view for it while the
  // window is being made.
  doc->AddView(view);
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 100), &parent, 0xE900, nullptr));
  view->Pane()->shown = {{"Piano", H(piano), H(pianoBlocks[1])}};
  Driver driver;
  ASSERT_TRUE(driver.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));

  // Everything is ticked before Cancel, so an unchanged pane shows that the ticks were dropped,
  // not that there were none.
  driver.commands = {IDC_TRACK_TREE_ALL, IDCANCEL};
  driver.PostMessage(WM_USER + 77);
  view->SelectBlocks();
  EXPECT_EQ(view->Pane()->sets, 0) << "Cancel changes nothing";

  driver.commands = {IDC_TRACK_TREE_NONE, IDOK};
  driver.PostMessage(WM_USER + 77);
  view->SelectBlocks();
  EXPECT_EQ(view->Pane()->sets, 1);
  EXPECT_TRUE(view->Pane()->shown.empty());

  driver.commands = {IDC_TRACK_TREE_ALL, IDOK};
  driver.PostMessage(WM_USER + 77);
  view->SelectBlocks();
  ASSERT_EQ(view->Pane()->shown.size(), 4u);
  // The order is the tree's: piano blocks at 0 to 2, the bass block at 3.
  EXPECT_EQ(view->Pane()->shown[0].block, H(pianoBlocks[0])) << "in tree order, no conductor block";
  EXPECT_EQ(view->Pane()->shown[3].block, H(bassBlock));
  driver.DestroyWindow();
  view->DestroyWindow();
}

}  // namespace
