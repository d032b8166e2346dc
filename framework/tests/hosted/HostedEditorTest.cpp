// The test editor as the program runs it: opened on a real song through the plug-in host, its
// page in a frame of the program's plug-in windows, offscreen and on a private X server, in
// English and Japanese. Its pane shows the song's notes, its block list the song's blocks, and
// a pen click on empty space inserts a note in one undo step that every editor then shows.
#include "framework/tests/hosted/HostedEditor.h"

#include <algorithm>
#include <string>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/modules/FwTestPlugins.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Keyboard.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"

CWinApp theApp("ZepFrameworkHostedTest");

namespace zep::fwtest {
namespace {

constexpr uint32_t kNoteColour = 0xFF2040C0;

std::string ShotDir() {
  const char* d = std::getenv("ZEP_SHOT_DIR");
  return d && *d ? d : ::testing::TempDir();
}

int CountColour(const CWindowImage& img, uint32_t colour) {
  int n = 0;
  for (uint32_t p : img.pixels) n += (p | 0xFF000000u) == colour;
  return n;
}

class HostedEditorShown : public HostedEditor, public ::testing::WithParamInterface<LANGID> {
 protected:
  void SetUp() override {
    AfxSetUILanguage(GetParam());
    HostedEditor::SetUp();
  }
  void TearDown() override {
    HostedEditor::TearDown();
    AfxSetUILanguage(1033);
  }
  std::string Shot(const char* what) const {
    return ShotDir() + "/framework-" + what + (GetParam() == 1041 ? "-ja" : "-en") + ".png";
  }
};

TEST_P(HostedEditorShown, ShowsTheSongAndInsertsWithThePenInOneStep) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620}));
  Settle();
  const EditorWindows w = Windows(frame);
  ASSERT_NE(w.notePane, nullptr);
  int current = -1;
  EXPECT_EQ(m_blockList(frame, -1, &current), static_cast<int>(MidiBlocks().size()))
      << "one entry per block of the song's MIDI tracks";
  EXPECT_EQ(current, 0);

  CWindowImage before = AfxGrabShownTopLevel("Test Editor : ");
  ASSERT_FALSE(before.IsNull());
  // Four notes of 480 ticks at 8 ticks a pixel, rows 5 pixels high.
  const int noteArea = static_cast<int>(60 * 5 * before.scale * before.scale);
  // The play line crosses the first.
  EXPECT_GE(CountColour(before, kNoteColour), 4 * noteArea * 9 / 10) << "the block's notes are drawn";

  // The pen on empty space: note 70 at 488 ticks, snapped to the eighth at 480.
  const int undo = m_doc->GetUndoIndex();
  const int y = (127 - 70) * kNoteRowHeight - (127 - 72) * kNoteRowHeight + 2;
  ::SendMessage(w.notePane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(488 / 8, y));
  ::SendMessage(w.notePane, WM_LBUTTONUP, 0, MAKELPARAM(488 / 8, y));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one undo step";
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Insert Note");
  const std::vector<SongNote> notes = Notes(0);
  EXPECT_NE(std::find(notes.begin(), notes.end(), SongNote{480, 70}), notes.end());
  EXPECT_EQ(notes.size(), 5u);

  // The edit's notification repaints the pane.
  Deliver();
  Settle();
  CWindowImage after = AfxGrabShownTopLevel("Test Editor : ");
  ASSERT_FALSE(after.IsNull());
  EXPECT_GE(CountColour(after, kNoteColour), CountColour(before, kNoteColour) + noteArea * 9 / 10);
  EXPECT_TRUE(after.SavePng(Shot("hosted-editor"))) << Shot("hosted-editor");

  // Undone in the song, the note leaves the pane again.
  ASSERT_TRUE(m_doc->Undo());
  Deliver();
  Settle();
  EXPECT_EQ(Notes(0).size(), 4u);
  CWindowImage undone = AfxGrabShownTopLevel("Test Editor : ");
  EXPECT_EQ(CountColour(undone, kNoteColour), CountColour(before, kNoteColour));
}

TEST_P(HostedEditorShown, TheBlockListPicksTheShownBlock) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620}));
  Settle();
  const int first = CountColour(AfxGrabShownTopLevel("Test Editor : "), kNoteColour);
  const std::vector<POSITION> blocks = MidiBlocks();
  const int second = static_cast<int>(std::find(blocks.begin(), blocks.end(), m_blocks[1]) - blocks.begin());
  ASSERT_LT(second, static_cast<int>(blocks.size()));
  int current = -1;
  EXPECT_EQ(m_blockList(frame, second, &current), static_cast<int>(blocks.size()));
  EXPECT_EQ(current, second);
  Settle();
  const int shown = CountColour(AfxGrabShownTopLevel("Test Editor : "), kNoteColour);
  EXPECT_GT(shown, 0) << "the second track's note";
  EXPECT_LT(shown, first) << "one note where there were four";
}

TEST_P(HostedEditorShown, CopiedInOneEditorPastedInAnother) {
  const HWND first = OpenEditor();
  const HWND second = OpenEditor();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const std::vector<POSITION> blocks = MidiBlocks();
  const int index = static_cast<int>(std::find(blocks.begin(), blocks.end(), m_blocks[1]) - blocks.begin());
  ASSERT_GT(m_blockList(second, index, nullptr), index);
  Settle();
  const EditorWindows from = Windows(first), to = Windows(second);
  ::SendMessage(from.page, WM_COMMAND, 57642, 0);  // Select All
  ::SendMessage(from.page, WM_COMMAND, 57634, 0);  // Copy
  const int undo = m_doc->GetUndoIndex();
  ::SendMessage(to.page, WM_COMMAND, 57637, 0);  // Paste, at the song position 0
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Paste");
  std::vector<SongNote> notes = Notes(1);
  std::sort(notes.begin(), notes.end(), [](const SongNote& a, const SongNote& b) {
    return a.time != b.time ? a.time < b.time : a.note < b.note;
  });
  EXPECT_EQ(notes, (std::vector<SongNote>{{0, 48}, {0, 60}, {960, 62}, {1920, 64}, {2880, 66}}));
  EXPECT_EQ(Notes(0).size(), 4u) << "copied, not moved";
}

TEST_P(HostedEditorShown, TheSongFileKeepsTheShownBlock) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  const std::vector<POSITION> blocks = MidiBlocks();
  const int index = static_cast<int>(std::find(blocks.begin(), blocks.end(), m_blocks[1]) - blocks.begin());
  ASSERT_GT(index, 0);
  ASSERT_GT(m_blockList(frame, index, nullptr), index);
  const std::string path = ::testing::TempDir() + "/hosted-editor.amq";
  SongFileState saved;
  ASSERT_TRUE(SaveAsType(*m_doc, path.c_str(), FILETYPE_SONG, saved));
  delete m_doc;

  m_doc = new CBrevanoDoc;
  m_doc->SetMainWindow(&m_window);
  m_window.SetDocument(m_doc);
  SongFileState loaded;
  ASSERT_TRUE(LoadSongFile(*m_doc, path.c_str(), &loaded));
  ASSERT_EQ(Song().Instances().GetCount(), 1);
  const POSITION pos = Song().Instances().GetHeadPosition();
  ASSERT_TRUE(Song().ShowPlugin(pos));
  const HWND again = Song().Instances().GetAt(pos)->m_info.window;
  ASSERT_NE(again, nullptr);
  int current = -1;
  EXPECT_EQ(m_blockList(again, -1, &current), static_cast<int>(blocks.size()));
  EXPECT_EQ(current, index) << "the entry shown when the song was saved";
}

// Copies img into base with its top-left corner at (x, y), as far as base reaches.
void Paste(CWindowImage& base, const CWindowImage& img, int x, int y) {
  for (int row = 0; row < img.height; ++row)
    for (int col = 0; col < img.width; ++col) {
      const int bx = x + col, by = y + row;
      if (bx >= 0 && by >= 0 && bx < base.width && by < base.height)
        base.pixels[static_cast<size_t>(by) * base.width + bx] = img.Pixel(col, row);
    }
}

TEST_P(HostedEditorShown, ShowsItsMenusSectionsBandAndPlayLine) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  // Narrow enough for the menu bar to need two rows in either language.
  ASSERT_TRUE(m_frames.MovePluginWindow(frame, RECT{20, 20, GetParam() == 1041 ? 460 : 390, 620}));
  Settle();
  EditorWindows w = Windows(frame);
  ASSERT_NE(w.menuBar, nullptr);
  CRect bar;
  ::GetWindowRect(w.menuBar, &bar);
  const int row = ::GetSystemMetrics(SM_CYMENU) + 2;
  EXPECT_EQ(bar.Height(), 2 * row) << "the menu bar wraps into two rows";

  // The conductor track's tempo and marker rows, every note selected, a time band over the
  // third note and the play line at 1200 ticks.
  ::SendMessage(w.page, WM_COMMAND, 5000, 0);
  ::SendMessage(w.page, WM_COMMAND, 5001, 0);
  ::SendMessage(w.page, WM_COMMAND, 57642, 0);
  Deliver();
  ::SendMessage(w.view, WM_VIEW_INVALIDATERANGE, 0, MAKELONG(1900 / 8, 0));
  ::SendMessage(w.view, WM_VIEW_INVALIDATERANGE, 1, MAKELONG(2500 / 8, 0));
  ::SendMessage(w.view, 0x464, 0, 1200);  // the play position, as the document posts it
  Settle();

  // Alt, T: the Tools menu with Pen selected; down past the separator to Grid and into it.
  auto key = [&](UINT message, UINT vk) {
    MSG m{w.notePane, message, vk, static_cast<LPARAM>(::MapVirtualKey(vk, 0)) << 16, 0, {}};
    EXPECT_EQ(m_key(frame, &m), S_OK) << vk;
  };
  key(WM_SYSKEYDOWN, VK_MENU);
  key(WM_KEYDOWN, 'T');
  key(WM_KEYDOWN, VK_DOWN);
  key(WM_KEYDOWN, VK_DOWN);
  key(WM_KEYDOWN, VK_RIGHT);
  Settle();
  w = Windows(frame);
  ASSERT_NE(w.menuPopup, nullptr);
  ASSERT_NE(w.menuSubPopup, nullptr);

  CWindowImage shot = AfxGrabShownTopLevel("Test Editor : ");
  ASSERT_FALSE(shot.IsNull());
  CRect outer;
  ::GetWindowRect(frame, &outer);
  for (HWND popup : {w.menuPopup, w.menuSubPopup}) {
    const CWindowImage img = AfxGrabWindow(popup);
    ASSERT_FALSE(img.IsNull());
    CRect r;
    ::GetWindowRect(popup, &r);
    Paste(shot, img, static_cast<int>((r.left - outer.left) * shot.scale), static_cast<int>((r.top - outer.top) * shot.scale));
  }
  EXPECT_TRUE(shot.SavePng(Shot("editor-menus"))) << Shot("editor-menus");
  const int noteArea = static_cast<int>(60 * 5 * shot.scale * shot.scale);
  EXPECT_GE(CountColour(shot, 0xFFE03030), 2 * noteArea * 9 / 10) << "the selected notes left of the band";
  EXPECT_GT(CountColour(shot, 0xFF00FFD5), 100) << "the band over white";
  EXPECT_GT(CountColour(shot, 0xFFFFF4D8), 1000) << "the conductor track's rows";
  EXPECT_GT(CountColour(shot, 0xFFF0F0FF), 1000) << "the control section";

  // Escape twice closes the chain; zoomed out, a quarter note takes half the pixels.
  key(WM_KEYDOWN, VK_ESCAPE);
  Settle();
  EXPECT_EQ(Windows(frame).menuSubPopup, nullptr);
  EXPECT_NE(Windows(frame).menuPopup, nullptr);
  key(WM_KEYDOWN, VK_ESCAPE);
  Settle();
  EXPECT_EQ(Windows(frame).menuPopup, nullptr);
  int x = 0;
  ASSERT_EQ(::SendMessage(w.view, WM_VIEW_TIMETOX, 960, reinterpret_cast<LPARAM>(&x)), 1);
  EXPECT_EQ(x, 120);
  ::SendMessage(w.page, WM_COMMAND, kCmdZoomOut, 0);
  ASSERT_EQ(::SendMessage(w.view, WM_VIEW_TIMETOX, 960, reinterpret_cast<LPARAM>(&x)), 1);
  EXPECT_EQ(x, 60) << "16 ticks a pixel";
}

// The velocity-doubling test plug-in registered as the only MIDI plug-in, so that it is the
// first entry of every editor's catalogue.
class HostedEditorPlugin : public HostedEditor {
 protected:
  void SetUp() override {
    HostedEditor::SetUp();
    if (HasFatalFailure()) return;
    com::DeleteKeyTree(HKEY_LOCAL_MACHINE, com::kMidiPluginsKey);
    const std::string plugins = BinDir() + "/testmodules/fwtestplugins.so";
    ASSERT_EQ(com::RegisterServer(ClsidOf(PluginKind::Velocity), "Double Velocity", "Both", plugins.c_str()), S_OK);
    ASSERT_EQ(com::RegisterDiscovery(com::kMidiPluginsKey, ClsidOf(PluginKind::Velocity), nullptr, {{"Type", 0x441}}),
              S_OK);
    ASSERT_EQ(com::RegisterServer(PageClsidOf(PageKind::Small), "page", "Both", plugins.c_str()), S_OK);
    m_sections = dlopen((BinDir() + "/testmodules/fwtestsections.so").c_str(), RTLD_NOW);
    ASSERT_NE(m_sections, nullptr) << dlerror();
    m_run = reinterpret_cast<SectionRunFn>(dlsym(m_sections, kSectionRunSymbol));
    ASSERT_NE(m_run, nullptr);
    AfxAddModalListener(&HostedEditorPlugin::OnModal, this);
  }
  void TearDown() override {
    AfxRemoveModalListener(&HostedEditorPlugin::OnModal, this);
    HostedEditor::TearDown();
    if (m_sections) dlclose(m_sections);
  }
  // Each page dialog is answered as it opens.
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* me = static_cast<HostedEditorPlugin*>(self);
    if (!begin) return;
    char caption[64] = {};
    ::GetWindowText(modal, caption, sizeof caption);
    me->m_dialogs.push_back(caption);
    ::PostMessage(modal, WM_COMMAND, me->m_answer, 0);
  }
  std::vector<int> Velocities(size_t track) {
    std::vector<int> out;
    POSITION p = m_doc->GetFirstEventPosition(m_tracks[track], m_blocks[track]);
    SongEventData d;
    while (p && m_doc->GetNextEvent(m_tracks[track], m_blocks[track], &p, &d, FALSE))
      if (d.kind == MPEVENT_NOTE) out.push_back(d.bytes[1]);
    return out;
  }

  void* m_sections = nullptr;
  SectionRunFn m_run = nullptr;
  UINT m_answer = IDOK;
  std::vector<std::string> m_dialogs;
};

TEST_F(HostedEditorPlugin, ASectionRunsAMidiPluginOnTheSelectionInOneStep) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  Settle();
  const EditorWindows w = Windows(frame);
  ::SendMessage(w.page, WM_COMMAND, 57642, 0);  // Select All
  const std::vector<int> before = Velocities(0);
  ASSERT_EQ(before, std::vector<int>(4, 100));

  // Cancel in the page dialog leaves the song alone; an unknown index opens nothing.
  const int undo = m_doc->GetUndoIndex();
  m_answer = IDCANCEL;
  EXPECT_EQ(m_run(0), S_OK);
  EXPECT_EQ(m_run(5), E_INVALIDARG);
  EXPECT_EQ(m_dialogs.size(), 1u);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  EXPECT_EQ(Velocities(0), before);

  m_answer = IDOK;
  EXPECT_EQ(m_run(0), S_OK);
  ASSERT_EQ(m_dialogs.size(), 2u) << "the plug-in's page dialog opened";
  EXPECT_EQ(m_dialogs[1], "Test pages");
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one undo step";
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Double Velocity");
  EXPECT_EQ(Velocities(0), std::vector<int>(4, 127)) << "doubled, held at the top";
  EXPECT_EQ(Velocities(1), std::vector<int>(1, 100)) << "the block not shown holds no selection";

  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(Velocities(0), before);
}

// Each pick in the channel box reaches the control section as the channel picked, whatever the
// channel of the shown track.
TEST_F(HostedEditorPlugin, TheChannelBoxsPickReachesTheControlSection) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  Settle();
  auto logOf = reinterpret_cast<SectionLogFn>(dlsym(m_sections, kSectionLogSymbol));
  ASSERT_NE(logOf, nullptr);
  SectionLog* log = logOf();
  const EditorWindows w = Windows(frame);
  const HWND box = ::GetDlgItem(w.toolBar, static_cast<int>(kChannelBox));
  auto* combo = dynamic_cast<CComboBox*>(CWnd::FromHandle(box));
  ASSERT_NE(combo, nullptr);
  for (const int pick : {3, 0, 15}) {
    log->channel = -2;
    combo->SetCurSel(pick);
    ::SendMessage(w.toolBar, WM_COMMAND, MAKEWPARAM(kChannelBox, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    Settle();
    EXPECT_EQ(log->channel, pick) << "channel " << pick + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, HostedEditorShown, ::testing::Values(LANGID(1033), LANGID(1041)));

}  // namespace
}  // namespace zep::fwtest
