// Screenshots of the framework's dialogs in English and Japanese (ZEP_SHOT_DIR, or the temp
// folder): the block selection dialog over a small song with ticked, partly ticked and clear
// tracks, the Shortcut Key dialog and the Repeat dialog. Each grab is checked for its drawn
// parts: the check images in the tree, the lists and the fields.
#include <gtest/gtest.h>


#include <algorithm>
#include <string>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/support/HostedDoc.h"
#include "framework/ui/KeyAssignDlg.h"
#include "framework/ui/TrackTreeDlg.h"
#include "framework/plugins/RepeatCopyDlg.h"
#include "framework/view/EventRepeatDlg.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/win32/CodePage.h"

using zep::fwtest::FakeHost;

namespace {

// Drives real dialogs over a hosted document and checks that their controls drew something. The
// fixture builds the song and a hidden parent window; each test then fills its dialog's data,
// creates it modeless and hands it to Shoot, which saves the picture and returns it with its
// scale. Rect turns a control's place into image pixels, and Drawn counts the pixels there that
// differ from the corner. The counts are low thresholds rather than exact images, so fonts and
// themes may vary.
CWinApp theApp("ZepFrameworkDialogShotTest");

// An empty variable counts as unset; otherwise the file names would start at the root folder.
std::string ShotDir() {
  const char* d = getenv("ZEP_SHOT_DIR");
  return d && *d ? d : ::testing::TempDir();
}

// Pixels unlike the colour at the rectangle's own top-left corner.
int Drawn(const CWindowImage& img, const CRect& r) {
  // The rectangle is cut to the image so that no pixel outside it is read. Both arguments are cast
  // to long because std::max and std::min need a single type.
  const CRect in(std::max(0L, long(r.left)), std::max(0L, long(r.top)), std::min(long(img.width), long(r.right)),
                 std::min(long(img.height), long(r.bottom)));
  // Nothing left after the cut counts as nothing drawn, so a control outside the picture fails its
  // threshold.
  if (in.left >= in.right || in.top >= in.bottom) return 0;
  const uint32_t face = img.Pixel(in.left, in.top);
  int n = 0;
  for (int y = in.top; y < in.bottom; ++y)
    for (int x = in.left; x < in.right; ++x) n += img.Pixel(x, y) != face;
  return n;
}

class DialogShot : public ::testing::TestWithParam<LANGID>, protected zep::fwtest::HostedDoc {
 protected:
  void SetUp() override {
    // The language is set before the dialogs are created, so that they come up in it.
    AfxSetUILanguage(GetParam());
    ASSERT_TRUE(Open(new CPlugDoc));
    auto& conductor = host->AddTrack("");
    host->AddBlock(conductor, 0, 3840 * 8);
    auto& piano = host->AddTrack("Piano");
    // Three blocks end to end: 0 to 3840, 3840 to 7680 and 7680 to 11520.
    for (int i = 0; i < 3; ++i) {
      auto& b = host->AddBlock(piano, i * 3840, (i + 1) * 3840);
      b.name = "Verse " + std::to_string(i + 1);
      shown.emplace_back(FakeHost::Handle(&piano), FakeHost::Handle(&b));
    }
    // Verse 3 is dropped from the selection, which leaves Piano partly ticked. Bass is never added
    // and stays clear, while the only block of Drums is, so that track is fully ticked.
    shown.pop_back();
    auto& bass = host->AddTrack("Bass");
    host->AddBlock(bass, 0, 3840).name = "Intro";
    auto& drums = host->AddTrack("Drums");
    auto& fill = host->AddBlock(drums, 0, 3840);
    fill.name = "Fill";
    shown.emplace_back(FakeHost::Handle(&drums), FakeHost::Handle(&fill));
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "editor", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr));
  }
  void TearDown() override {
    parent.DestroyWindow();
    Close();
    // The language is process-wide here, so it is put back to English for whatever test runs next.
    AfxSetUILanguage(1033);
  }
  // For example, "repeat-copy" in Japanese ends in /framework-repeat-copy-ja.png, so the two
  // language runs do not overwrite each other.
  std::string Name(const char* what) const { return ShotDir() + "/framework-" + what + (GetParam() == 1041 ? "-ja" : "-en") + ".png"; }
  // Shows the dialog, saves its grab and answers it with the scale from window to image.
  CWindowImage Shoot(CDialog& dlg, const char* what, double* scale) {
    dlg.SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    // Handling a message can post further ones, so the queue is emptied several times to let the
    // dialog finish painting before the grab.
    for (int i = 0; i < 20; ++i) AfxPumpPending();
    CString title;
    dlg.GetWindowText(title);
    // The window is looked up by its title, so no other dialog with the same title may be showing.
    CWindowImage img = AfxGrabShownTopLevel(static_cast<LPCTSTR>(title));
    if (img.IsNull()) {
      // ASSERT macros need a function returning void, so the failure is recorded here and an empty
      // image returned; the caller's IsNull check then ends the test.
      ADD_FAILURE() << what << ": no window titled " << static_cast<LPCTSTR>(title);
      return {};
    }
    EXPECT_TRUE(img.SavePng(Name(what))) << Name(what);
    *scale = img.scale;
    return img;
  }
  // Goes from screen to the dialog's client coordinates, then to image pixels. At scale 2 a
  // control at 10, 20 sized 100 by 30 becomes 20, 40 to 220, 100. The id must exist in the dialog,
  // as the control is used unchecked.
  static CRect Rect(CDialog& dlg, int id, double scale) {
    CRect r;
    dlg.GetDlgItem(id)->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    const int left = int(r.left * scale), top = int(r.top * scale);
    return CRect(left, top, left + int(r.Width() * scale), top + int(r.Height() * scale));
  }
  // The track and block pairs that the block selection dialog starts with as ticked.
  std::vector<CTrackTreeDlg::BlockPair> shown;
  CWnd parent;
};

TEST_P(DialogShot, BlockSelection) {
  CTrackTreeDlg dlg(doc, 0, &parent);
  // The tree already has its items once Create returns, so the selection must be in place before
  // that.
  dlg.m_pairs.assign(shown.begin(), shown.end());
  ASSERT_TRUE(dlg.Create(IDD_TRACK_TREE, &parent));
  // Opening the root items brings their children into the picture.
  for (HTREEITEM r = dlg.m_tree.GetRootItem(); r; r = dlg.m_tree.GetNextSiblingItem(r)) dlg.m_tree.Expand(r, TVE_EXPAND);
  double scale = 1;
  const CWindowImage img = Shoot(dlg, "block-selection", &scale);
  ASSERT_FALSE(img.IsNull());
  const CRect tree = Rect(dlg, IDC_TRACK_TREE, scale);
  // The images sit in a column at the items' left: clear, ticked and partly ticked all differ.
  EXPECT_GT(Drawn(img, CRect(tree.left + 2, tree.top + 2, tree.right - tree.Width() / 2, tree.bottom - 2)), 200)
      << "items with their images";
  EXPECT_GT(Drawn(img, Rect(dlg, IDC_TRACK_TREE_ALL, scale)), 30);
  dlg.DestroyWindow();
  AfxPumpPending();
}

TEST_P(DialogShot, ShortcutKeys) {
  CKeyAssignDlg dlg(&parent);
  // The groups and commands are made anew for each list, so the working and the default keys share
  // no objects.
  for (CKeyCommandGroupList* list : {&dlg.m_workGroups, &dlg.m_defaultGroups}) {
    auto* edit = new CKeyCommandGroup(GetParam() == 1041 ? "\x95\xd2\x8f\x57(&E)" : "&Edit");
    // The key code sits in the high word and the flags in the low one: 'C' is 0x43, which gives
    // 0x0043000B.
    edit->m_commands.Add(new CKeyCommand(0x0B | (static_cast<DWORD>('C') << 16), 57634, "&Copy"));
    edit->m_commands.Add(new CKeyCommand(0x0B | (static_cast<DWORD>('V') << 16), 57637, "&Paste"));
    edit->m_commands.Add(new CKeyCommand(0x03 | KEYFLAG_EXTENDED | (static_cast<DWORD>(VK_DELETE) << 16), 57632, "&Delete"));
    list->AddTail(edit);
    auto* view = new CKeyCommandGroup("&View");
    view->m_commands.Add(new CKeyCommand(0x03 | (static_cast<DWORD>(VK_F5) << 16), 40001, "Refresh"));
    list->AddTail(view);
  }
  ASSERT_TRUE(dlg.Create(IDD_SHORTCUT_KEYS, &parent));
  double scale = 1;
  const CWindowImage img = Shoot(dlg, "shortcut-keys", &scale);
  ASSERT_FALSE(img.IsNull());
  EXPECT_GT(Drawn(img, Rect(dlg, 13001, scale)), 50) << "the categories";
  EXPECT_GT(Drawn(img, Rect(dlg, 13002, scale)), 100) << "the commands with their keys";
  dlg.DestroyWindow();
  AfxPumpPending();
}

// The event editors' Repeat dialog, and the range-copying one with its link box ticked.
TEST_P(DialogShot, Repeat) {
  const char* title = GetParam() == 1041 ? "\x83\x8a\x83\x73\x81\x5b\x83\x67" : "Repeat";
  CEventRepeatDlg events(doc, title, &parent);
  CRepeatCopyDlg copy(doc, title, &parent);
  const struct {
    CRepeatDlg* dlg;
    const char* name;
    UINT lastId;  // the lowest control that must show
    const char* what;
  } shots[] = {{&events, "repeat", IDC_REPEAT_COUNT, "the count"},
               {&copy, "repeat-copy", IDC_REPEAT_AS_LINK, "the link box and its text"}};
  for (const auto& s : shots) {
    CRepeatDlg& dlg = *s.dlg;
    ASSERT_TRUE(dlg.Create(IDD_REPEAT, &parent));
    // The box is ticked in both dialogs, but only the copying one is checked for showing it.
    dlg.CheckDlgButton(IDC_REPEAT_AS_LINK, BST_CHECKED);
    double scale = 1;
    const CWindowImage img = Shoot(dlg, s.name, &scale);
    ASSERT_FALSE(img.IsNull());
    EXPECT_GT(Drawn(img, Rect(dlg, 13021, scale)), 20) << s.name << ": the From measure";
    EXPECT_GT(Drawn(img, Rect(dlg, s.lastId, scale)), 5) << s.name << ": " << s.what;
    // Both dialogs carry the same title, so this one must be gone before Shoot looks for the next.
    dlg.DestroyWindow();
    AfxPumpPending();
  }
}

// Each test above runs once per language; 1041 is the one that selects the Japanese titles and
// file names.
INSTANTIATE_TEST_SUITE_P(Languages, DialogShot, ::testing::Values(LANGID(1033), LANGID(1041)));

}  // namespace
