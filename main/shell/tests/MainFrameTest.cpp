// The main frame offscreen: its bars, status panes, splitter panes and menu; the command table's
// routing and update rules; the song's notifications and the engine's status messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "interfaces/MPTypes.h"
#include "main/shell/CommandTable.h"
#include "main/shell/SongPanes.h"
#include "main/shell/StatusText.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/song/TaskMemory.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "main/transport/testing/FakeEngineLink.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkParamView.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/WindowImage.h"
#include "testing/DesktopOpener.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;
using zep::shell::test::ShellTest;
using zep::shell::test::UpdateProbe;

using MainFrameTest = ShellTest;

// The rectangles are compared with each other and with the frame's client rectangle, so all of
// them have to be in the frame's client coordinates.
TEST_F(MainFrameTest, BarsShareOneRowAboveTheSplitterAndTheStatusBarIsAtTheBottom) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  const CRect main = ClientRectOf(f, &f->MainToolBar()), grid = ClientRectOf(f, &f->GridBar()),
              edit = ClientRectOf(f, &f->DrawEditBar());
  EXPECT_EQ(main.top, grid.top);
  EXPECT_EQ(grid.top, edit.top);
  // The order along the row is main, grid, edit. The comparison leaves room for a gap between two
  // bars but none for an overlap.
  EXPECT_GE(grid.left, main.right);
  EXPECT_GE(edit.left, grid.right);
  EXPECT_EQ(f->MainToolBar().GetDlgCtrlID(), int(IDW_MAIN_TOOLBAR));
  EXPECT_EQ(f->GridBar().GetDlgCtrlID(), int(IDW_GRID_BAR));
  EXPECT_EQ(f->DrawEditBar().GetDlgCtrlID(), int(IDW_DRAWEDIT_BAR));
  CString text;
  f->DrawEditBar().GetWindowText(text);
  EXPECT_STREQ(text, "Draw/Edit Bar");

  CRect client;
  f->GetClientRect(&client);
  const CRect status = ClientRectOf(f, &f->StatusBar()), split = ClientRectOf(f, &f->Splitter());
  EXPECT_EQ(status.bottom, client.bottom);
  // The splitter has to end exactly where the status bar begins. Above it only a lower bound is
  // set, so space between the bars and the splitter is accepted.
  EXPECT_EQ(split.bottom, status.top);
  EXPECT_GE(split.top, main.bottom);
}

TEST_F(MainFrameTest, TheGridBarHasItsOwnSizeDockedAndFloating) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  // The width comes from the system's scroll bar width, so it must not be written as a constant.
  // With scroll bars 16 pixels wide it is 2 * 16 + 86 = 118, and 126 with the 8 pixels that a
  // docked bar adds.
  const int combos = 2 * ::GetSystemMetrics(SM_CXVSCROLL) + 86;
  CMainGridBar& bar = f->GridBar();
  // Along the top row, with room for its gripper.
  ASSERT_EQ(bar.m_pDockBar, f->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), CSize(combos + 8, 26));
  EXPECT_EQ(ClientRectOf(f, &bar).Size(), CSize(combos + 8, 26));
  // Here the mode argument decides and not the bar's present state: LM_HORZDOCK gives the docked
  // width, while mode 0 gives the width without the 8 pixels although the bar is still docked.
  EXPECT_EQ(bar.CalcDynamicLayout(0, LM_HORZDOCK), CSize(combos + 8, 26));
  EXPECT_EQ(bar.CalcDynamicLayout(0, 0), CSize(combos, 26));
  // Floating, without a gripper's room.
  f->FloatControlBar(&bar, CPoint(300, 600));
  ASSERT_TRUE(bar.IsFloating());
  // The same arguments gave 8 pixels more while the bar was docked, so CalcFixedLayout follows the
  // state of the bar.
  EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), CSize(combos, 26));
  CRect client;
  bar.GetClientRect(&client);
  EXPECT_EQ(client.Size(), CSize(combos, 26));
}

TEST_F(MainFrameTest, FiveStatusPanesWithTheirWidths) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  // Checked with ASSERT because the loop below reads panes 0 to 4 and their entries in
  // kStatusPaneWidths by index.
  ASSERT_EQ(f->StatusBar().GetCount(), 5);
  for (int i = 0; i < 5; ++i) {
    UINT id = 0, style = 0;
    int width = 0;
    f->StatusBar().GetPaneInfo(i, id, style, width);
    EXPECT_EQ(width, kStatusPaneWidths[i]) << i;
    // Only pane 0 may stretch. It takes up the width that the four fixed panes leave, so a second
    // stretching pane would share that space and move the others.
    EXPECT_EQ((style & SBPS_STRETCH) != 0, i == 0) << i;
  }
}

TEST_F(MainFrameTest, TheTrackPanesShowTheSongAndTheLeftPaneIs360Wide) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  int width = 0, minimum = 0;
  f->Splitter().GetColumnInfo(0, width, minimum);
  EXPECT_EQ(width, 360);
  EXPECT_NE(dynamic_cast<CTrkParamView*>(f->Splitter().GetPane(0, 0)), nullptr);
  auto* blocks = dynamic_cast<CTrkBlkView*>(f->Splitter().GetPane(0, 1));
  ASSERT_NE(blocks, nullptr);
  // Both lines compare addresses: the frame, its document and the application must refer to one
  // and the same song object, not to equal copies.
  EXPECT_EQ(f->GetSong(), &f->GetSongDocument()->Song());
  EXPECT_EQ(App().GetActiveSong(), f->GetSong());
}

TEST_F(MainFrameTest, MenuBarOfTheSongFrame) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CMenu* bar = f->GetMenu();
  ASSERT_NE(bar, nullptr);
  const char* expected[] = {"&File", "&Edit", "&View", "&Insert", "&Block", "&Setup", "&Window", "&Help"};
  ASSERT_EQ(bar->GetMenuItemCount(), 8);
  for (int i = 0; i < 8; ++i) {
    CString text;
    bar->GetMenuString(i, text, MF_BYPOSITION);
    EXPECT_STREQ(text, expected[i]);
  }
  // The Window menu lists the song frames, this one checked.
  CMenu* window = bar->GetSubMenu(6);
  // Position 6 is the Window menu in the list above, counted from 0. A menu inserted before it
  // shifts this index, here and in the test of the nine songs.
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetMenuState(32820, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
}

// Alt, the menu's letter and a submenu's letter open that submenu: no other item of its menu
// shares its letter, in either language. The job submenus of Edit keep the names their
// command strings give them.
TEST_F(MainFrameTest, EverySubmenuIsReachedByItsLetterAlone) {
  // Gives the upper-case letter after the first single ampersand, or a null character if there is
  // none. A doubled ampersand stands for a printed one, so both halves are skipped: "A&&B &Select"
  // gives S. The bound i + 1 < size copes with an empty text and with an ampersand at the end.
  const auto letter = [](const CString& text) {
    const std::string t = text.str();
    for (size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] != '&') continue;
      // The cast to unsigned char is needed because toupper is undefined for negative values,
      // which the bytes of Japanese text can have where char is signed.
      if (t[i + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(t[i + 1])));
      ++i;
    }
    return '\0';
  };
  // 1033 is US English and 1041 is Japanese. The language is set before LoadMenu, since the texts
  // are chosen when the menu is loaded.
  for (LANGID lang : {LANGID{1033}, LANGID{1041}}) {
    SCOPED_TRACE(lang);
    AfxSetUILanguage(lang);
    CMenu bar;
    ASSERT_TRUE(bar.LoadMenu(IDR_MAINFRAME));
    // Starts again at 0 for each language, so one language cannot make up for submenus that are
    // missing in the other.
    int checked = 0;
    for (int m = 0; m < bar.GetMenuItemCount(); ++m) {
      CMenu* menu = bar.GetSubMenu(m);
      ASSERT_NE(menu, nullptr);
      for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        CMenu* sub = menu->GetSubMenu(i);
        // Plain commands and separators have no submenu and are passed over here, but they still
        // take part in the comparison below.
        if (!sub || sub->GetMenuItemID(0) == 32959) continue;
        CString text;
        menu->GetMenuString(i, text, MF_BYPOSITION);
        const char mine = letter(text);
        // A missing letter has to stop the test here. The comparison below would otherwise set a
        // null character against the null character of any item without a letter, and report a
        // clash that is none.
        ASSERT_NE(mine, '\0') << text.str();
        ++checked;
        // Only items of the same menu compete for a letter, so two submenus in different menus may
        // share one.
        for (int j = 0; j < menu->GetMenuItemCount(); ++j) {
          CString other;
          menu->GetMenuString(j, other, MF_BYPOSITION);
          if (j != i) EXPECT_NE(letter(other), mine) << text.str() << " and " << other.str();
        }
      }
    }
    // Without this lower limit the loops would pass when no submenu was found at all.
    EXPECT_GE(checked, 9);  // Default File, Select, the job and effect menus, Properties, MIDI, Audio, Default Window, Layout
    bar.DestroyMenu();
  }
  // The language is set outside the frame and would stay in force for later tests, which compare
  // English texts.
  AfxSetUILanguage(1033);
}

TEST_F(MainFrameTest, WindowMenuNumbersEightSongsThenOthers) {
  // Nine songs are one more than the eight numbered entries, ids 32820 to 32827, can hold.
  for (int i = 0; i < 9; ++i) ASSERT_NE(NewSong(), nullptr);
  CMenu* window = App().GetSongFrame(0)->GetMenu()->GetSubMenu(6);
  for (UINT id = 32820; id < 32828; ++id) EXPECT_NE(window->GetMenuState(id, MF_BYCOMMAND), UINT(-1)) << id;
  // GetMenuState gives UINT(-1) for an id the menu does not have, so a ninth numbered entry must
  // not exist. The songs beyond the eighth are reached through the item with id 32829.
  EXPECT_EQ(window->GetMenuState(32828, MF_BYCOMMAND), UINT(-1));
  CString others;
  window->GetMenuString(32829, others, MF_BYCOMMAND);
  EXPECT_STREQ(others, "Others...");
}

TEST_F(MainFrameTest, CommandIdsReachTheirHandlerAndUpdateRule) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  struct Case {
    UINT id;
    int enabled;  // -1: no update handler answers
  } cases[] = {
      {32777, 0},  {57643, 0},  {32785, 0},   {32851, 0},  // not yet built or not now: disabled
      {33100, 1},  {33322, 1},  {33323, 1},   {59392, 1},  {500, -1},  // built here
      {ID_FILE_SAVE_AS, -1}, {ID_FILE_NEW, -1},            // the document's and the application's
  };
  for (const Case& c : cases) {
    UpdateProbe probe;
    probe.m_nID = c.id;
    // FALSE asks that a command without a handler is not disabled automatically. Otherwise an
    // unanswered id such as 500 could not be told from one that its update rule disables.
    probe.DoUpdate(f, FALSE);
    // For the ids marked -1 it is enough that nothing disabled them. The other ids need the exact
    // answer of their update rule.
    if (c.enabled < 0) EXPECT_NE(probe.enabled, 0) << c.id;
    else EXPECT_EQ(probe.enabled, c.enabled) << c.id;
  }
  f->SendMessage(WM_COMMAND, 33104, 0);  // Sine Curve
  EXPECT_EQ(f->GetPenShape(), 4);
  // The command and its update rule must work on the same state: command 33104 sets pen shape 4,
  // and the rule then checks the item with that id.
  UpdateProbe shape;
  shape.m_nID = 33104;
  shape.DoUpdate(f, FALSE);
  EXPECT_EQ(shape.checked, 1);
  f->SendMessage(WM_COMMAND, 33323, 0);  // Grid Bar off
  EXPECT_FALSE(f->GridBar().IsVisible());

  size_t count = 0;
  const CommandRow* rows = FrameCommandRows(&count);
  // Each row covers a range of ids from first to last. Rows must rise without overlapping, so that
  // an id belongs to one row at most; a new row has to be put in its place by number.
  for (size_t i = 1; i < count; ++i) EXPECT_GT(rows[i].first, rows[i - 1].last) << rows[i].text;
  // An id inside a range finds its row: 650 lies in the one that ends at 778. An id between the
  // ranges, such as 629, gives null, so callers have to check the result.
  EXPECT_EQ(FindFrameCommand(650)->last, 778u);
  EXPECT_EQ(FindFrameCommand(629), nullptr);
}

TEST_F(MainFrameTest, GuardsWorkOnTheSongOfAFrame) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CBrevanoDoc* song = f->GetSong();
  {
    // The second argument chooses between an edit, with 1 and a name for the undo step, and mere
    // reading, with 0. The guard closes what it opened when its scope ends, which brings the undo
    // depth back to 0 below.
    CSongEdit edit(song, 1, "Rename Track");
    ASSERT_TRUE(edit.Opened());
    EXPECT_EQ(song->GetUndoDepth(), 1);  // the song's own undo step is open
    // A guard inside another one finds the song already open: IsOpen is true, but Opened is false
    // because this guard did not open it. Its end must therefore leave the outer edit open.
    CSongEdit read(song, 0);
    EXPECT_TRUE(read.IsOpen());
    EXPECT_FALSE(read.Opened());
  }
  EXPECT_EQ(song->GetUndoDepth(), 0);
  {
    // With no guard around it the reading guard opens the song itself, and Close reports success
    // with 1.
    CSongEdit read(song, 0);
    EXPECT_TRUE(read.Opened());
    EXPECT_EQ(read.Close(), 1);
  }
}

// The song map entry goes with the song's frame.
TEST_F(MainFrameTest, ClosingTheSongFrameEndsItsSongEdits) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  struct AlwaysDoc : ISongEditDoc {
    BOOL IsAccessOpen() const override { return FALSE; }
    BOOL IsEditOpen() const override { return FALSE; }
    int BeginAccess() override { return 1; }
    int EndAccess() override { return 1; }
    int BeginEdit(const std::u16string&) override { return 1; }
    int EndEdit() override { return 1; }
  } doc;
  // The pointer is kept as the key for the lookup after closing. By then the song may be gone, so
  // it is only compared and never followed.
  CBrevanoDoc* song = f->GetSong();
  App().RegisterSongDoc(song, &doc);
  EXPECT_EQ(App().FindSongDoc(song), &doc);
  f->SendMessage(WM_CLOSE);
  EXPECT_EQ(App().FindSongDoc(song), nullptr);
  EXPECT_EQ(App().GetSongCount(), 0);
  EXPECT_EQ(App().GetActiveSong(), nullptr);
}

TEST_F(MainFrameTest, TransportNotificationsRunThePlayTimer) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_DOC_NOTIFY, 7, 1);
  EXPECT_TRUE(f->IsPlayTimerRunning());
  // A second start does not count up: after two starts a single stop has to end the timer.
  f->SendMessage(WM_DOC_NOTIFY, 7, 1);
  EXPECT_TRUE(f->IsPlayTimerRunning());
  f->SendMessage(WM_DOC_NOTIFY, 7, 0);
  EXPECT_FALSE(f->IsPlayTimerRunning());
  // Only code 7 controls the timer. The other codes carry the same parameter of 1 and must not
  // start it.
  for (WPARAM code : {0, 1, 2, 5, 9}) f->SendMessage(WM_DOC_NOTIFY, code, 1);
  EXPECT_FALSE(f->IsPlayTimerRunning());
}

TEST_F(MainFrameTest, NotificationRecordsAreFreedWithAndWithoutASong) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  // Makes a zeroed record from the song's task memory and hands it over as a message parameter.
  // Whoever receives the message has to free it, so each message needs a record of its own;
  // sending one twice would free it twice.
  auto record = [] {
    auto* r = static_cast<tagMPNOTIFY*>(SongTaskAlloc(sizeof(tagMPNOTIFY)));
    std::memset(r, 0, sizeof *r);
    return reinterpret_cast<LPARAM>(r);
  };
  f->SendMessage(WM_DOC_NOTIFY, DOC_NOTIFY_RECORD, record());
  // A notification may also come with no record, and the handler has to accept the null.
  f->SendMessage(WM_DOC_NOTIFY, DOC_NOTIFY_RECORD, 0);
  // A frame without a song and a window that went before the posted record arrived.
  auto* bare = new CMainFrame;  // deleted with its window
  ASSERT_TRUE(bare->Create(nullptr, "bare"));
  bare->SendMessage(WM_DOC_NOTIFY, DOC_NOTIFY_RECORD, record());
  // The handle is copied first because the window object loses it on destruction. The record is
  // posted, not sent, so that it is still waiting in the queue when the window goes, and the pump
  // afterwards runs with its receiver gone.
  const HWND gone = bare->m_hWnd;
  ::PostMessage(gone, WM_DOC_NOTIFY, DOC_NOTIFY_RECORD, record());
  bare->DestroyWindow();
  AfxPumpPending();
  // The song's own window once its frame has gone.
  CBrevanoDoc orphan;
  CFrameSongWindow window;
  window.PostMessage(WM_DOC_NOTIFY, DOC_NOTIFY_RECORD, record());
  SUCCEED();  // the leak check of the sanitizer run sees any record left
}

// Every audio status with a message shows its own text, never a bare number.
TEST_F(MainFrameTest, EachAudioStatusShowsItsText) {
  const struct {
    DWORD bits;
    const char* text;
  } cases[] = {{0x2, "An unknown error occurred."},
               {0x4, "Not compatible with this operating system"},
               {0x8, "The disk is full."},
               {0x10, "The file format is not supported"},
               {0x20, "Audio Record Folder or File Name may be invalid."},
               {0x80, "Failed to Write File"},
               {0x100, "Record Mode Error"},
               {0x200, "Executing Mixdown"},
               {0x400, "Out of memory."},
               {0x800, "Unable to find an Audio Input Device"},
               {0x1000, "Audio Device is disabled"},
               {0x2000, "Punch In/Out Setting Error"},
               {0x40000000, "Playback stopped because of data overload"},
               {0x80000000, "Unable to use audio device"}};
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  for (const auto& c : cases) {
    // The list of shown messages grows from case to case. Cleared here, it must afterwards hold
    // exactly one text, the one of this status.
    MessageBoxes::Shown().clear();
    // The bits are unsigned, so 0x80000000 is widened without a sign where LPARAM has 64 bits.
    f->SendMessage(WM_ENGINE_STATUS, 0, static_cast<LPARAM>(c.bits));
    EXPECT_EQ(MessageBoxes::Shown(), std::vector<std::string>{c.text}) << std::hex << c.bits;
  }
}

TEST_F(MainFrameTest, EngineStatusMessagesAndTheEnginePane) {
  struct Case {
    DWORD bits;
    UINT string;
  } cases[] = {{0x2, 61476}, {0x4, 3034}, {0x20, 4020}, {0x40, 4020}, {0x2000, 4019},
               {0x80000000, 3038}, {0x40000000, 3039}, {0x20 | 0x80, 0}, {0, 0}, {0x8000, 0}};
  // A result of 0 means that there is no message. 0x20 and 0x80 each have a text of their own but
  // give 0 together, so a combined status is not taken apart into its bits.
  for (const Case& c : cases) EXPECT_EQ(EngineErrorString(c.bits), c.string) << std::hex << c.bits;

  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  // The first parameter tells what the second one means: with 0 it holds error bits, with 4 the
  // state that colours pane 1. The combined status has no string and so opens no message box.
  f->SendMessage(WM_ENGINE_STATUS, 0, 0x20 | 0x80);
  EXPECT_TRUE(MessageBoxes::Shown().empty());
  f->SendMessage(WM_ENGINE_STATUS, 2, 0x4);  // stopped: nothing shown
  EXPECT_TRUE(MessageBoxes::Shown().empty());
  f->SendMessage(WM_ENGINE_STATUS, 0, 0x2000);
  EXPECT_EQ(MessageBoxes::Shown().size(), 1u);
  COLORREF colour = 0;
  // State 1 colours the pane yellow, 2 red, and 0 takes the colour away, after which GetPaneColor
  // returns false.
  f->SendMessage(WM_ENGINE_STATUS, 4, 1);
  ASSERT_TRUE(f->StatusBar().GetPaneColor(1, &colour));
  EXPECT_EQ(colour, RGB(255, 255, 0));
  f->SendMessage(WM_ENGINE_STATUS, 4, 2);
  ASSERT_TRUE(f->StatusBar().GetPaneColor(1, &colour));
  EXPECT_EQ(colour, RGB(255, 0, 0));
  f->SendMessage(WM_ENGINE_STATUS, 4, 0);
  EXPECT_FALSE(f->StatusBar().GetPaneColor(1, &colour));
}

TEST_F(MainFrameTest, TheLoadPanesShowTheEnginesAndTheSongsFigures) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  zep::transport::testing::FakeEngineCore core;
  zep::transport::testing::FakeEngineLink link;
  core.SetLink(&link);
  link.SetLoad(37, 52);
  // The engine and its link are local objects, so the application must be given null again before
  // they go out of scope, as happens at the end.
  App().SetEngineCore(&core);
  struct Case {
    int audioMode;
    const char* cpu;
  } cases[] = {
      {1, "CPU Load 37 %"},  // audio on: the engine's figure
      {0, "CPU Load 0 %"},   // audio off: the engine is not asked
  };
  for (const Case& c : cases) {
    // Both panes are set back and the recorded calls are dropped, so that text and count can only
    // come from this round. The load set on the link survives Clear.
    f->SetLoadPanes(0, 0);
    link.Clear();
    App().Profile().audioMode = c.audioMode;
    // The timer message is sent directly, which runs the handler at once without waiting for a
    // real tick.
    f->SendMessage(WM_TIMER, kLoadTimer, 0);
    EXPECT_STREQ(f->StatusBar().GetPaneText(2), c.cpu) << c.audioMode;
    EXPECT_STREQ(f->StatusBar().GetPaneText(3), "Disk Load 0 %") << c.audioMode;  // no streaming
    EXPECT_EQ(link.Calls().size(), c.audioMode ? 1u : 0u) << c.audioMode;
  }
  // The frame's own timer: the newest song is active from its creation, and its frame, once
  // activated, still asks twice a second.
  f->SetLoadPanes(0, 0);
  // The last case left audio off, and with audio off the engine would not be asked.
  App().Profile().audioMode = 1;
  f->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  // At two ticks a second the limit of three seconds leaves room for about six. The loop normally
  // ends at the first one that brings the figure.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::strcmp(f->StatusBar().GetPaneText(2), "CPU Load 37 %") != 0 && std::chrono::steady_clock::now() < deadline) {
    // The timer's message arrives only when messages are pumped; sleeping alone would never change
    // the pane.
    AfxPumpPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_STREQ(f->StatusBar().GetPaneText(2), "CPU Load 37 %");
  App().SetEngineCore(nullptr);
  App().Profile().audioMode = 0;
}

TEST_F(MainFrameTest, TheInstanceListenerReadsTheMainWindowHandedOver) {
  CMainFrame* first = NewSong();
  CMainFrame* second = NewSong();
  ASSERT_TRUE(first && second);
  // The newest frame takes over as the main window, activation moves that role, and closing the
  // holder passes it to a frame that remains. The listener must never be left with the handle of a
  // closed window.
  EXPECT_EQ(App().ListenerWindow(), second->m_hWnd);
  first->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(App().ListenerWindow(), first->m_hWnd);
  first->SendMessage(WM_CLOSE);
  AfxPumpPending();
  EXPECT_EQ(App().ListenerWindow(), second->m_hWnd);
}

TEST_F(MainFrameTest, HelpOpensTheProgramsPageThroughTheDesktopOpener) {
  const zep::testing::StandInOpener opener(m_dir.string());
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  const std::string page = "file://" + std::string(std::getenv("ZEP_BIN_DIR")) + "/help/index.html";
  EXPECT_TRUE(std::filesystem::exists(page.substr(7)));
  f->SendMessage(WM_COMMAND, 57666, 0);  // Online Manual
  f->SendMessage(WM_COMMAND, 57667, 0);  // Index
  const std::vector<std::string> lines = opener.WaitFor(2, [] { Sleep(50); }, 100);
  // Either order: the opener runs on its own.
  EXPECT_NE(std::find(lines.begin(), lines.end(), page), lines.end()) << ::testing::PrintToString(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), page + "#index"), lines.end()) << ::testing::PrintToString(lines);
  EXPECT_TRUE(MessageBoxes::Shown().empty()) << ::testing::PrintToString(MessageBoxes::Shown());
}

// With no program that takes the page (the opener ends with its error), a message says the
// manual could not be opened and names the page.
TEST_F(MainFrameTest, HelpWithoutABrowserSaysThePageCouldNotBeOpened) {
  const zep::testing::StandInOpener opener((m_dir / "nobrowser").string(), 3);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  f->SendMessage(WM_COMMAND, 57667, 0);  // Index
  ASSERT_EQ(opener.WaitFor(1, [] { Sleep(50); }, 100).size(), 1u);
  // The message can only come after the opener has ended, so events are processed until it
  // appears, for 100 rounds at most.
  for (int i = 0; i < 100 && MessageBoxes::Shown().empty(); ++i) {
    AfxProcessEvents(20);
    Sleep(20);
  }
  const std::string page = std::string(std::getenv("ZEP_BIN_DIR")) + "/help/index.html";
  ASSERT_EQ(MessageBoxes::Shown().size(), 1u);
  EXPECT_NE(MessageBoxes::Shown()[0].find("The manual could not be opened"), std::string::npos) << MessageBoxes::Shown()[0];
  EXPECT_NE(MessageBoxes::Shown()[0].find(page), std::string::npos) << MessageBoxes::Shown()[0];
}

TEST_F(MainFrameTest, AboutShowsDialog100) {
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  struct Seen {
    std::string caption;
    int shown = 0;
  } seen;
  // The lambda captures nothing, so that it can be passed as a plain function; its results go
  // through the context pointer. It is also called when a dialog ends, and that call is ignored.
  auto listener = [](void* context, HWND modal, BOOL begin) {
    if (!begin || !modal) return;
    auto* s = static_cast<Seen*>(context);
    char text[64] = {};
    ::GetWindowText(modal, text, sizeof text);
    s->caption = text;
    ++s->shown;
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);  // the user's OK
  };
  AfxAddModalListener(listener, &seen);
  // The command runs the dialog's modal loop and returns only when the dialog is closed. The OK is
  // therefore posted beforehand by the listener; without it this line would never return.
  f->SendMessage(WM_COMMAND, 57664, 0);
  // Removed with the same pair of arguments, because seen is on the stack and a later dialog would
  // write to it.
  AfxRemoveModalListener(listener, &seen);
  EXPECT_EQ(seen.shown, 1);
  EXPECT_EQ(seen.caption, "About Zep");
}

TEST_F(MainFrameTest, StatusTextBlanksItsPanesAndProgressKeepsItsRange) {
  {
    CStatusText nothing;  // no song, no main window
    EXPECT_EQ(nothing.GetStatusBar(), nullptr);
    nothing.SetText(0, "x");
  }
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  {
    CStatusProgress p;
    ASSERT_EQ(p.GetStatusBar(), &f->StatusBar());
    p.SetTextId(0, IDS_LOADING_WAVES);
    // There are only five panes. An index beyond them is ignored, and pane 0 keeps its text.
    p.SetText(9, "beyond the panes");
    EXPECT_STREQ(f->StatusBar().GetPaneText(0), "Loading wave data...");
    // An upper end below the lower one is raised to it, giving 5 to 5. That range has no length,
    // so DoneWidth returns 0 instead of dividing by it.
    p.SetRange(5, 3);
    EXPECT_EQ(p.Low(), 5);
    EXPECT_EQ(p.High(), 5);
    EXPECT_EQ(p.DoneWidth(5, 100), 0);
    // A negative lower end becomes 0, so the range is 0 to 200 and position 50 fills 50 * 100 /
    // 200 = 25. Positions outside are held at the ends: 900 fills all 100 and -9 fills nothing.
    p.SetRange(-4, 200);
    EXPECT_EQ(p.Low(), 0);
    EXPECT_EQ(p.DoneWidth(50, 100), 25);
    EXPECT_EQ(p.DoneWidth(900, 100), 100);
    EXPECT_EQ(p.DoneWidth(-9, 100), 0);
    p.SetPos(1, 100);
  }
  // The progress object blanks the pane when its scope ends, so the check has to stand after the
  // closing brace.
  EXPECT_STREQ(f->StatusBar().GetPaneText(0), "");
}

}  // namespace
