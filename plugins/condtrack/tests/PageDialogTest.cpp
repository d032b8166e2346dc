// The edit pages in the program's page dialog, reached as a user reaches them: the track
// window's Insert menu, and a double click on a lane's label; the dialog scripted as it opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "main/trackwin/TrkBlkRoll.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/condtrack/tests/SectionFixture.h"
#include "plugins/zwdatabase/ZWDatabase.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"

namespace condtrack::test {
namespace {

constexpr int kApply = 10015;

class PageDialogTest : public SectionTest {
 protected:
  void SetUp() override {
    SectionTest::SetUp();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(view->HasSection());
    song = frame->GetSong();
    AfxAddModalListener(&PageDialogTest::OnModal, this);
  }
  void TearDown() override {
    AfxRemoveModalListener(&PageDialogTest::OnModal, this);
    SectionTest::TearDown();
  }
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* me = static_cast<PageDialogTest*>(self);
    if (!begin || !modal) return;
    char caption[64] = {};
    ::GetWindowText(modal, caption, sizeof caption);
    me->captions.push_back(caption);
    me->dialog = modal;
    if (me->script) me->script();
    if (const char* dir = std::getenv("ZEP_SHOT_DIR")) {
      AfxProcessEvents(50);
      const CWindowImage image = AfxGrabWindow(modal);
      if (!image.IsNull()) image.SavePng(std::string(dir) + "/page_" + std::to_string(me->captions.size()) + "_" + caption + ".png");
    }
    if (::IsWindow(modal)) ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(me->closeWith, BN_CLICKED), 0);
  }
  // A control of the page's form view inside the dialog.
  HWND Item(int id) {
    for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
      HWND form = ::GetWindow(w, GW_CHILD);
      if (HWND item = form ? ::GetDlgItem(form, id) : nullptr) return item;
    }
    return nullptr;
  }
  void SetText(int id, const char* text) { ::SetWindowText(Item(id), text); }
  void Click(int id) { ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id))); }
  std::vector<Meta> Metas(BYTE type) { return ConductorMetas(song, type); }
  std::string UndoName() { return UndoNameOf(song); }
  // The Insert menu's command of the section's command index (0 "Insert &Marker...", 1 "Marker
  // &List...", 2 "Insert &Tempo...", 4 "Insert &Chord...").
  static UINT Command(int index) { return ID_SECTION_SETTINGS_FIRST + static_cast<UINT>(index); }

  CBrevanoDoc* song = nullptr;
  std::vector<std::string> captions;
  HWND dialog = nullptr;
  std::function<void()> script;
  int closeWith = IDOK;
  bool stillOpen = false;
  int rows = -1;
};

TEST_F(PageDialogTest, InsertTempoFromTheInsertMenuWritesAtTheSongPosition) {
  ASSERT_EQ(Pane()->m_pages.GetAt(2)->menuText, CString("Insert &Tempo..."));
  const UINT command = Command(2);
  song->Locate(3840 * 2);
  script = [this] { SetText(12010, "90"); };
  frame->SendMessage(WM_COMMAND, command, 0);
  ASSERT_EQ(captions, std::vector<std::string>{"Insert Tempo"});
  const std::vector<Meta> tempos = Metas(0x51);
  const Meta expected{3840 * 2, {0x51, 0x0A, 0x2C, 0x2A}};  // 666666 microseconds
  EXPECT_NE(std::find(tempos.begin(), tempos.end(), expected), tempos.end());
  EXPECT_EQ(UndoName(), "Insert Event");
}

TEST_F(PageDialogTest, EditingATempoTwiceAfterMovingItKeepsTheMovedEvent) {
  // A tempo of 100 at measure 2, shown in the tempo lane.
  script = [this] {
    SetText(12000, "2");
    SetText(12010, "100");
  };
  song->Locate(0);
  frame->SendMessage(WM_COMMAND, Command(2), 0);
  const size_t tempos = Metas(0x51).size();
  ASSERT_GE(tempos, 1u);
  AfxPumpPending();
  std::vector<LaneWindow> lanes = Lanes();
  HWND lane = nullptr;
  for (const LaneWindow& l : lanes)
    if (l.id == kLaneTempo && l.visible) lane = l.hwnd;
  ASSERT_NE(lane, nullptr);
  const int x = view->GetRoll()->ContentXOfTick(3840) - view->GetRoll()->m_originX;
  // Moved to measure 3 by the first Apply, changed again by the second, then OK.
  script = [this] {
    SetText(12000, "3");
    Click(kApply);
    SetText(12010, "150");
    Click(kApply);
  };
  captions.clear();
  ::SendMessage(lane, WM_LBUTTONDBLCLK, 0, MAKELPARAM(x + 4, 5));
  ASSERT_EQ(captions, std::vector<std::string>{"Edit Tempo"});
  const std::vector<Meta> after = Metas(0x51);
  EXPECT_EQ(after.size(), tempos);
  const Meta moved{3840 * 2, {0x51, 0x06, 0x1A, 0x80}};  // 400000 microseconds
  EXPECT_NE(std::find(after.begin(), after.end(), moved), after.end());
  for (const Meta& m : after) EXPECT_NE(m.time, 3840);
  EXPECT_EQ(UndoName(), "Change Event");
}

TEST_F(PageDialogTest, TheMarkerListOpensFromTheInsertMenuOnTheSongsMarkers) {
  script = [this] {
    HWND list = Item(12009);
    rows = list ? static_cast<int>(::SendMessage(list, 0x1004 /* LVM_GETITEMCOUNT */, 0, 0)) : -1;
  };
  frame->SendMessage(WM_COMMAND, Command(0), 0);
  frame->SendMessage(WM_COMMAND, Command(1), 0);
  EXPECT_EQ(captions, (std::vector<std::string>{"Marker List", "Marker List"}));
}

TEST_F(PageDialogTest, ARefusedApplyKeepsTheDialogOpen) {
  // A tempo the page refuses: OK applies, fails, and the dialog stays until cancelled.
  script = [this] {
    SetText(12010, "500");
    Click(IDOK);
    stillOpen = ::IsWindowVisible(dialog) != FALSE;
  };
  closeWith = IDCANCEL;
  const size_t before = Metas(0x51).size();
  frame->SendMessage(WM_COMMAND, Command(2), 0);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Metas(0x51).size(), before);
}

TEST_F(PageDialogTest, AnEditedChordMovedToAnotherMeasureReplacesTheChordThere) {
  int height = 0;
  ASSERT_EQ(Section()->ShowLane(kLaneChord, &height), S_OK);
  // Chords of root index 1 (C) at measure 3 and of root index 5 (G) at measure 4.
  auto chordAt = [this](const char* measure, int root) {
    script = [this, measure, root] {
      SetText(12000, measure);
      ChooseChordRoot(::GetParent(Item(12000)), root);
    };
    frame->SendMessage(WM_COMMAND, Command(4), 0);
  };
  chordAt("3", 1);
  chordAt("4", 5);
  auto chords = [this] { return ConductorChords(song); };
  ASSERT_EQ(chords().size(), 2u);
  // Relaid out with the chord lane, then its label at measure 3 double-clicked and moved.
  view->SendMessage(WM_SIZE, 0, MAKELPARAM(900, 500));
  ::SendMessage(SectionView(), WM_SIZE, 0, MAKELPARAM(900, view->TopHeight()));
  AfxPumpPending();
  HWND lane = nullptr;
  for (const LaneWindow& l : Lanes())
    if (l.id == kLaneChord && l.visible) lane = l.hwnd;
  ASSERT_NE(lane, nullptr);
  const int x = view->GetRoll()->ContentXOfTick(3840 * 2) - view->GetRoll()->m_originX;
  script = [this] { SetText(12000, "4"); };
  captions.clear();
  ::SendMessage(lane, WM_LBUTTONDBLCLK, 0, MAKELPARAM(x + 4, 5));
  ASSERT_EQ(captions, std::vector<std::string>{"Edit Chord"});
  const std::vector<BYTE> c = {0x7F, 0x43, 0x7B, 0x01, 0x31, 0, 127, 127};
  EXPECT_EQ(chords(), (std::vector<Meta>{{3840 * 3, c}}));
  EXPECT_EQ(UndoName(), "Insert Event");
}

}  // namespace
}  // namespace condtrack::test

namespace condtrack::test {
namespace {

// The lanes' context menu, its choice made as it opens.
class ContextMenuTest : public PageDialogTest {
 protected:
  void TearDown() override {
    CMenu::SetAutoChoice(0);
    PageDialogTest::TearDown();
  }
  // The command chosen from the tempo lane's menu at content pixel x.
  void Choose(UINT command, int x) {
    HWND lane = nullptr;
    for (const LaneWindow& l : Lanes())
      if (l.id == kLaneTempo && l.visible) lane = l.hwnd;
    ASSERT_NE(lane, nullptr);
    POINT at{x - view->GetRoll()->m_originX, 5};
    ::ClientToScreen(lane, &at);
    CMenu::SetAutoChoice(command);
    ::SendMessage(lane, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(lane), MAKELPARAM(at.x, at.y));
    CMenu::SetAutoChoice(0);
  }
  int XOf(int tick) { return view->GetRoll()->ContentXOfTick(tick); }
};

TEST_F(ContextMenuTest, LoopStartAndEndAtTheClickedTime) {
  ASSERT_FALSE(song->GetLocatorRange().on);
  // Times snap to the track window's grid of a measure. No loop yet: from the click in measure
  // 2 to the start of measure 3.
  Choose(32781, XOf(3840 + 480));
  CBrevanoDoc::LocatorRange loop = song->GetLocatorRange();
  EXPECT_TRUE(loop.on);
  EXPECT_EQ(loop.start, 3840);
  EXPECT_EQ(loop.end, 7680);
  // The end left of the start takes the start along: no loop left.
  Choose(32782, XOf(480));
  loop = song->GetLocatorRange();
  EXPECT_FALSE(loop.on);
  // The end right of it again: a loop from there.
  Choose(32782, XOf(3840 * 3));
  loop = song->GetLocatorRange();
  EXPECT_TRUE(loop.on);
  EXPECT_EQ(loop.start, 0);
  EXPECT_EQ(loop.end, 3840 * 3);
}

TEST_F(ContextMenuTest, InsertTempoAtTheClickedTime) {
  script = [this] { SetText(12010, "150"); };
  Choose(32776, XOf(3840 * 2 + 5));
  ASSERT_EQ(captions, std::vector<std::string>{"Insert Tempo"});
  const std::vector<Meta> tempos = Metas(0x51);
  const Meta expected{3840 * 2, {0x51, 0x06, 0x1A, 0x80}};  // snapped to the grid
  EXPECT_NE(std::find(tempos.begin(), tempos.end(), expected), tempos.end());
}

}  // namespace
}  // namespace condtrack::test
