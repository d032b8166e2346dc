// The monitor windows: the list's tags, colours, scroll width and copy; the trees' answers; the
// rule text's sections; and the six windows opened by the panel's commands after a run on a
// fake song, with what they show, their captions and the place they open at.
#include <unistd.h>

#include <functional>
#include <memory>

#include "kadel/shell/KadelProc.h"
#include "kadel/shell/KadelTimeMgr.h"
#include "kadel/ui/MonitorDlg.h"
#include "kadel/ui/TimeRangeDlg.h"
#include "kadel/ui/tests/PanelFixture.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Ole.h"
#include "platform/win32/Global.h"

namespace {

using namespace zep::kadel::ui;
using namespace zep::kadel::ui::test;

// A COLORREF keeps blue in its high byte and red in its low byte, so 0xFF0000 is blue.
constexpr COLORREF kBlue = 0xFF0000, kRed = 0x0000FF;

// A text as the window layer hands it out in the interface's code page.
std::string Ansi(const char16_t* text) { return CString(reinterpret_cast<const WCHAR*>(text)).str(); }

std::vector<std::string> Lines(const CStringList& list) {
  std::vector<std::string> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p).str());
  return out;
}

std::unique_ptr<CStringList> ListOf(const std::vector<std::string>& lines) {
  auto list = std::make_unique<CStringList>();
  for (const std::string& l : lines) list->AddTail(l.c_str());
  return list;
}

std::vector<std::string> ListLines(CListBox& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString s;
    list.GetText(i, s);
    out.push_back(s.str());
  }
  return out;
}

// A null parent lists the top-level items, which is how a second root or a tree without a root
// item is checked.
std::vector<std::string> Children(CTreeCtrl& tree, HTREEITEM parent) {
  std::vector<std::string> out;
  for (HTREEITEM c = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); c; c = tree.GetNextSiblingItem(c))
    out.push_back(tree.GetItemText(c).str());
  return out;
}

// Counts from 0 and gives null when there are fewer children.
HTREEITEM NthChild(CTreeCtrl& tree, HTREEITEM parent, int n) {
  HTREEITEM c = tree.GetChildItem(parent);
  while (c && n-- > 0) c = tree.GetNextSiblingItem(c);
  return c;
}

class MonitorControls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "monitor parent", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    // An owner-drawn list keeps its texts only with LBS_HASSTRINGS, and the tests read them back.
    // LBS_EXTENDEDSEL allows the selection of several lines that the copy test needs.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_EXTENDEDSEL |
                                WS_VSCROLL | WS_HSCROLL,
                            CRect(0, 0, 200, 200), &parent, 30133));
  }
  // Destroying the parent destroys the list and any trees created in it.
  void TearDown() override { parent.DestroyWindow(); }
  CWnd parent;
  CKadelMonListBox list;
};

TEST(MonitorTags, ALetterANumberAndAColonMakeATag) {
  // A tag is 'w' or 'e', then digits, then perhaps the letter again, then a colon. Without digits
  // the number is 0. Anything else before the colon, such as a bracket or a minus sign, means no
  // tag.
  struct Case {
    const char* line;
    bool tagged;
    long number;
    char letter;
  } cases[] = {
      {"w12: note 60 velocity 80", true, 12, 'w'},
      {"e12:(expression)", true, 12, 'e'},
      {"w: the letter alone", true, 0, 'w'},
      {"w12w: the letter ends the number", true, 12, 'w'},
      {"w12x: other characters after it", false, 0, 0},
      {"w12 no colon", false, 0, 0},
      {"w12(3): a bracket first", false, 0, 0},
      {";w12: a comment", false, 0, 0},
      {"w-3: negative", false, 0, 0},
      {"x12: another letter", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    long number = -1;
    char letter = 0;
    EXPECT_EQ(CKadelMonListBox::ParseTag(c.line, &number, &letter), c.tagged) << c.line;
    if (c.tagged) {
      EXPECT_EQ(number, c.number) << c.line;
      EXPECT_EQ(letter, c.letter) << c.line;
    }
  }
}

TEST_F(MonitorControls, LinesSharingAnErrorsTagTakeTheMarkColour) {
  for (const char* l : {"w12: note 60", "e12: expression", "e3: expression", "w3: note 62", "w12 no tag", ";w12: comment"})
    list.AddLine(l);
  // Error lines that begin with neither letter mark nothing.
  list.SetMarkList(*ListOf({"note: no tag", "stop"}), FALSE);
  // Error lines without a tag are not kept in the mark list at all, so they cannot match a line
  // later.
  EXPECT_TRUE(list.GetMarkList().IsEmpty());
  for (int i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.LineColor(i), 0u) << i;

  list.SetMarkList(*ListOf({"w12: the velocity is out of range", "e3: no key", "other"}), FALSE);
  EXPECT_EQ(Lines(list.GetMarkList()), (std::vector<std::string>{"w12: the velocity is out of range", "e3: no key"}));
  list.SetTextColor(kBlue, FALSE);
  // Letter and number must both agree: "e12" stays blue beside the error "w12", and "w12 no tag"
  // stays blue because it has no colon.
  const COLORREF expected[] = {kRed, kBlue, kRed, kBlue, kBlue, kBlue};
  for (int i = 0; i < list.GetCount(); ++i) EXPECT_EQ(list.LineColor(i), expected[i]) << i;

  // Marking by item data instead: only lines whose data is 1.
  list.SetMarkByTag(0);
  list.SetMarkColor(CKadelProbMonDlg::kFiredColor);
  list.SetItemData(3, 1);
  list.SetItemData(4, 2);
  for (int i = 0; i < list.GetCount(); ++i)
    EXPECT_EQ(list.LineColor(i), i == 3 ? CKadelProbMonDlg::kFiredColor : kBlue) << i;
}

TEST_F(MonitorControls, TheScrollWidthFollowsTheLongestLineInBytes) {
  list.AddLine("abc");
  // Six units for each byte: three bytes make 18, and the two characters of three bytes below make
  // 36.
  EXPECT_EQ(list.GetHorizontalExtent(), 18);
  list.InsertLine(0, "ab");
  // The shorter line leaves the width alone; it grows with a longer line and goes back to 0 when
  // the list is cleared.
  EXPECT_EQ(list.GetHorizontalExtent(), 18);
  list.AddLine("音符");  // two characters of three bytes each
  EXPECT_EQ(list.GetHorizontalExtent(), 36);
  list.ClearLines();
  EXPECT_EQ(list.GetHorizontalExtent(), 0);
  EXPECT_EQ(list.GetCount(), 0);
  list.AddLine("a");
  // The width starts again from this line and does not remember the 36 from before clearing.
  EXPECT_EQ(list.GetHorizontalExtent(), 6);
}

TEST_F(MonitorControls, ThePopupCopiesTheSelectedLinesAndSelectsAll) {
  for (const char* l : {"w1: first", "w2: second", "w3: third", "w4: fourth"}) list.AddLine(l);
  // Sets the answer, opens the popup with a right click, then dispatches the posted command,
  // without which the list would not yet have acted.
  auto popup = [&](UINT command) {
    CMenu::SetAutoChoice(command);
    list.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(10, 10));
    MSG msg;  // the chosen item comes as a posted command
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
  };
  popup(CKadelMonListBox::kCmdSelectAll);
  EXPECT_EQ(list.GetSelCount(), 4);
  // Takes "w2: second" out of the full selection, so the copy has to skip a line in the middle.
  list.SetSel(1, FALSE);
  popup(CKadelMonListBox::kCmdCopy);
  ASSERT_TRUE(::OpenClipboard(parent.m_hWnd));
  HANDLE block = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(block, nullptr);
  // Clipboard text ends with a null character, where the string stops. It is copied here because
  // the pointer holds only while the block is locked.
  const std::string copied(static_cast<const char*>(::GlobalLock(block)));
  ::GlobalUnlock(block);
  ::CloseClipboard();
  EXPECT_EQ(copied, "w1: first\r\nw3: third\r\nw4: fourth\r\n");
}

TEST_F(MonitorControls, TheTreesAnswerTheSelectionAsIndexes) {
  CKadelPartTree parts;
  ASSERT_TRUE(parts.Create(WS_CHILD | WS_VISIBLE, CRect(200, 0, 400, 300), &parent, 30072));
  int part = 0, voice = 0;
  // Without a root a part has nowhere to go and is dropped. The second InsertRoot below is ignored
  // too, so the tree keeps one top-level item.
  parts.AddPart("Master Part");  // no root yet: nothing
  EXPECT_EQ(parts.GetCount(), 0u);
  parts.InsertRoot("Play");
  parts.InsertRoot("Again");
  // A repeated part name gives a second item of its own.
  for (const char* p : {"Master Part", "Play Part1", "Play Part1"}) parts.AddPart(p);
  parts.AddVoice("Master Part", "Conductor");
  // A voice goes under the first part with the given name: both voices land under item 1, and item
  // 2 with the same name stays empty. A voice for a part that does not exist is dropped.
  parts.AddVoice("Play Part1", "Play Voice1");
  parts.AddVoice("Play Part1", "Play Voice2");
  parts.AddVoice("Play Part9", "Play Voice1");
  EXPECT_EQ(Children(parts, nullptr), (std::vector<std::string>{"Play"}));
  HTREEITEM root = parts.Root();
  EXPECT_EQ(Children(parts, NthChild(parts, root, 1)), (std::vector<std::string>{"Play Voice1", "Play Voice2"}));
  EXPECT_TRUE(Children(parts, NthChild(parts, root, 2)).empty());
  // Without a selection there is no answer, which differs from the root's answer of -1 and -1.
  EXPECT_FALSE(parts.GetSelPartVoice(&part, &voice));
  // -1 stands for "all": the root gives it for part and voice, a part gives it for the voice
  // alone.
  struct Pick {
    HTREEITEM item;
    int part, voice;
  } picks[] = {{root, -1, -1},
               {NthChild(parts, root, 0), 0, -1},
               {NthChild(parts, NthChild(parts, root, 0), 0), 0, 0},
               {NthChild(parts, NthChild(parts, root, 1), 1), 1, 1},
               {NthChild(parts, root, 2), 2, -1}};
  for (const Pick& p : picks) {
    parts.SelectItem(p.item);
    ASSERT_TRUE(parts.GetSelPartVoice(&part, &voice));
    EXPECT_EQ(part, p.part);
    EXPECT_EQ(voice, p.voice);
  }
  // Also forgets the root; otherwise the InsertRoot that follows would be ignored as a second one.
  parts.DeleteAll();
  EXPECT_EQ(parts.GetCount(), 0u);
  parts.InsertRoot("Play");
  EXPECT_EQ(parts.GetCount(), 1u);

  CKadelRulTree rules;
  ASSERT_TRUE(rules.Create(WS_CHILD | WS_VISIBLE, CRect(200, 0, 400, 300), &parent, 30073));
  rules.InsertRoot("Rule");
  rules.AddInit(0, "init1");
  // A second init for the same place is ignored, and so is one for place 2. The init for place 1
  // is accepted although it comes last, and stands after init1.
  rules.AddInit(0, "again");
  rules.AddInit(2, "init3");
  rules.AddInit(1, "init2");
  rules.AddSet("no group yet");
  rules.AddSubGroup();
  rules.AddSub("sub0");
  rules.AddSub("sub1");
  int code = 0;
  rules.SelectItem(rules.Root());
  // Until there is a Set group even the root gives no answer to this question, though it does once
  // the group exists.
  EXPECT_FALSE(rules.GetSelInitSet(&code));  // no Set group
  rules.AddSetGroup();
  for (const char* s : {"set0", "set1", "set2"}) rules.AddSet(s);
  EXPECT_EQ(Children(rules, rules.Root()), (std::vector<std::string>{"init1", "init2", "Sub", "Set"}));
  HTREEITEM sub = NthChild(rules, rules.Root(), 2), set = NthChild(rules, rules.Root(), 3);
  // Codes from 0 up are the index of a rule set. The negative ones name the other items: -5 the
  // root, -4 and -3 the two inits, -2 the Set group. Items below Sub answer the other question,
  // where -1 is the Sub group itself.
  struct RulePick {
    HTREEITEM item;
    bool initSet;
    int code;
    bool sub;
    int subCode;
  } rulePicks[] = {{rules.Root(), true, -5, false, 0},
                   {NthChild(rules, rules.Root(), 0), true, -4, false, 0},
                   {NthChild(rules, rules.Root(), 1), true, -3, false, 0},
                   {set, true, -2, false, 0},
                   {NthChild(rules, set, 2), true, 2, false, 0},
                   {sub, false, 0, true, -1},
                   {NthChild(rules, sub, 1), false, 0, true, 1}};
  for (const RulePick& p : rulePicks) {
    rules.SelectItem(p.item);
    // No row expects 99, so a code left unwritten cannot pass for the right one.
    code = 99;
    EXPECT_EQ(rules.GetSelInitSet(&code), p.initSet) << rules.GetItemText(p.item).str();
    if (p.initSet) {
      EXPECT_EQ(code, p.code);
    }
    EXPECT_EQ(rules.GetSelSub(&code), p.sub) << rules.GetItemText(p.item).str();
    if (p.sub) {
      EXPECT_EQ(code, p.subCode);
    }
  }

  CKadelRulSetTree sets;
  ASSERT_TRUE(sets.Create(WS_CHILD | WS_VISIBLE, CRect(200, 0, 400, 300), &parent, 30139));
  sets.AddSet("before the root");
  sets.InsertRoot("Rule");
  sets.AddSet("set0");
  sets.AddSet("set1");
  int index = 0;
  EXPECT_FALSE(sets.GetSelSet(&index));
  sets.SelectRoot();
  ASSERT_TRUE(sets.GetSelSet(&index));
  // In this tree the root is the choice of no set, reported as -1; sets count from 0.
  EXPECT_EQ(index, -1);
  sets.SelectItem(NthChild(sets, sets.Root(), 1));
  ASSERT_TRUE(sets.GetSelSet(&index));
  EXPECT_EQ(index, 1);
  // The root and two sets; the set added before the root was dropped.
  EXPECT_EQ(sets.GetCount(), 3u);
}

TEST(MonitorRuleText, SectionsAreCountedAndCutByTheirHeaders) {
  const auto text = ListOf({"#init", "a = 1", "", "#init1", "b = 2", "#sub:1 first sub", "s = 1", "",
                                   "#set:1 first", "x", "#set:2 second", "y", "", "#set:", "z", "#set:3 third", "w"});
  // "#init" and "#init1" both count.
  EXPECT_EQ(CountInitHeaders(text.get()), 2);
  EXPECT_EQ(CountSubHeaders(text.get()), 1);
  EXPECT_EQ(CountSetHeaders(text.get()), 4);  // the bare "#set:" counts, but heads no cut
  EXPECT_EQ(CountSetHeaders(nullptr), 0);
  struct Cut {
    bool init, sub;
    // For rule sections this is the position among the headers, counted from 0, and not the number
    // written in the text: 0 cuts "#set:1". A bare "#set:" is passed over and stays as a line of
    // the section it stands in. A position beyond the last or a negative one cuts nothing.
    int n;
    std::vector<std::string> lines;
  } cuts[] = {
      {false, false, 0, {"#set:1 first", "x"}},
      {false, false, 1, {"#set:2 second", "y", "", "#set:", "z"}},
      {false, false, 2, {"#set:3 third", "w"}},
      {false, false, 3, {}},
      {false, false, -2, {}},
      {false, true, 0, {"#sub:1 first sub", "s = 1", ""}},
      {true, false, 0, {"#init", "a = 1"}},  // blank lines of init sections are left out
      {true, false, 1, {"#init1", "b = 2"}},
      {true, false, 2, {"#init", "a = 1"}},
      {true, false, 3, {}},
  };
  for (const Cut& c : cuts) {
    // Fresh for each case, so the lines of one cut do not run into the next.
    CStringList out;
    if (c.init) CutInitSection(text.get(), c.n, &out);
    else CutRuleSection(text.get(), c.sub, c.n, &out);
    EXPECT_EQ(Lines(out), c.lines) << (c.init ? "init " : c.sub ? "sub " : "set ") << c.n;
  }
  // A second matching header right after the first ends the cut; rule sets end every init.
  const auto twice = ListOf({"#init", "q = 1", "#init2", "r = 2", "#set:1 s", "#init2", "t = 3"});
  CStringList out;
  // Number 2 matches "#init" as well as "#init2", so the cut begins at the bare header that comes
  // first and stops at "#init2". In the table above 2 therefore gives the same lines as 0.
  CutInitSection(twice.get(), 2, &out);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"#init", "q = 1"}));
  CutInitSection(twice.get(), 0, &out);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"#init", "q = 1"}));
}

TEST(MonitorRuleText, AnOutcomeEndingIsCutOffAndGivesTheLinesMark) {
  // Only the endings ", out = 1" and ", out = 0" are cut. There must be text before them: a line
  // consisting of nothing else is left whole and counts as outcome 0, as does a line ending in
  // another number.
  struct Case {
    const char* line;
    int outcome;
    const char* shown;
  } cases[] = {
      {"w1: key 60, out = 1", 1, "w1: key 60"},
      {"w2: key 62, out = 0", 0, "w2: key 62"},
      {", out = 1", 0, ", out = 1"},
      {"x, out = 1", 1, "x"},
      {"w3: key 64, out = 2", 0, "w3: key 64, out = 2"},
      {"w4: key 65", 0, "w4: key 65"},
  };
  for (const Case& c : cases) {
    CString shown;
    EXPECT_EQ(SplitOutcome(c.line, &shown), c.outcome) << c.line;
    EXPECT_EQ(shown.str(), c.shown);
  }
}

// ---------------------------------------------------------------- the windows on the panel

std::function<void(CKadelMonDlg&)> g_inspect;
// Counts the monitor windows opened; Open compares it before and after a command.
int g_opened = 0;
// Called when a modal window begins and again when it ends. It leaves the second call and windows
// that are not monitors alone, runs the inspection while the window is up, and then closes it.
void InspectMonitor(void*, HWND modal, BOOL begin) {
  auto* dialog = begin ? dynamic_cast<CKadelMonDlg*>(CWnd::FromHandle(modal)) : nullptr;
  if (!dialog) return;
  ++g_opened;
  if (g_inspect) g_inspect(*dialog);
  // Without this the modal loop would wait for a user and the command would not return to the
  // test.
  dialog->EndDialog(IDCANCEL);
}

class Monitors : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    AfxAddModalListener(InspectMonitor, nullptr);
    g_opened = 0;
    // Remembered hands out a reference to a place that outlives the windows, so the place one test
    // leaves would otherwise decide where the next test's window opens.
    for (int k = 0; k < CKadelMonDlg::kKinds; ++k) CKadelMonDlg::Remembered(static_cast<CKadelMonDlg::Kind>(k)) = CRect();
  }
  void TearDown() override {
    AfxRemoveModalListener(InspectMonitor, nullptr);
    g_inspect = nullptr;
    PanelFixture::TearDown();
  }
  // Opens the window of `command` and hands it to `inspect`; false when none opened.
  template <class Dialog>
  bool Open(CProcDialog* panel, UINT command, std::function<void(Dialog&)> inspect) {
    const int before = g_opened;
    bool right = false;
    // Locals are captured by reference, which works because the command below returns after the
    // modal window has closed.
    g_inspect = [&](CKadelMonDlg& d) {
      auto* dialog = dynamic_cast<Dialog*>(&d);
      right = dialog != nullptr;
      if (dialog) inspect(*dialog);
    };
    panel->SendMessage(WM_COMMAND, command, 0);
    // Requires exactly one new window and the expected type; a monitor of another kind opening in
    // its place gives false.
    return g_opened == before + 1 && right;
  }
  static bool Enabled(CProcDialog* panel, UINT command) {
    // Catches the handler's Enable call, so a command's state can be read without a menu. A
    // handler that does not call Enable leaves it TRUE.
    struct Probe : CCmdUI {
      BOOL on = TRUE;
      void Enable(BOOL b) override {
        CCmdUI::Enable(b);
        on = b;
      }
    } probe;
    probe.m_nID = command;
    // TRUE asks for commands without a handler to be disabled, so a missing handler shows as
    // disabled as well.
    probe.DoUpdate(panel, TRUE);
    return probe.on;
  }
};

TEST_F(Monitors, TheNoteDataMonitorShowsPartsVoicesAndTheirLinesInTheRunsColour) {
  CProcDialog* panel = RunPhrase();
  ASSERT_NE(panel, nullptr);
  CKadelProc* proc = panel->GetProc();
  CStringList all, part1;
  proc->GetWrkStrList(all, -1, 0);
  proc->GetWrkStrList(1, -1, part1, -1, 0);
  ASSERT_FALSE(all.IsEmpty());
  ASSERT_TRUE(Open<CKadelWrkMonDlg>(panel, kCmdWrkMonitor, [&](CKadelWrkMonDlg& d) {
    HTREEITEM root = d.m_tree.Root();
    // A failed ASSERT leaves just this inspection; InspectMonitor goes on and closes the window.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(d.m_tree.GetItemText(root).str(), "Play");
    const std::vector<std::string> parts = Children(d.m_tree, root);
    // Track 0 is the master part, so the numbered parts start at index 1.
    ASSERT_EQ(parts.size(), static_cast<size_t>(proc->GetWrkTrkCount()));
    EXPECT_EQ(parts[0], "Master Part");
    EXPECT_EQ(parts[1], "Play Part" + std::to_string(proc->GetWrkTrkNo(1)));
    for (const std::string& v : Children(d.m_tree, NthChild(d.m_tree, root, 0))) EXPECT_EQ(v, "Conductor");
    EXPECT_EQ(Children(d.m_tree, NthChild(d.m_tree, root, 1))[0],
              "Play Voice" + std::to_string(proc->GetWrkBlkNo(1, 0) + 1));
    // The root shows everything, a part its voices; a written run draws blue.
    EXPECT_EQ(ListLines(d.m_list), Lines(all));
    EXPECT_EQ(d.m_list.GetTextColor(), kBlue);
    d.m_tree.SelectItem(NthChild(d.m_tree, root, 1));
    // SelectItem has already refilled the list when it returns, so no messages need to be
    // dispatched in between.
    EXPECT_EQ(ListLines(d.m_list), Lines(part1));
    // The root is open and shows the open folder.
    int image = -1, selected = -1;
    // Picture 1 is the open folder and 0 the closed one; collapsing the root has to change it at
    // once.
    d.m_tree.GetItemImage(root, image, selected);
    EXPECT_EQ(image, 1);
    d.m_tree.Expand(root, TVE_COLLAPSE);
    d.m_tree.GetItemImage(root, image, selected);
    EXPECT_EQ(image, 0);
  }));
  CStringList expressions;
  proc->GetExpStrList(expressions);
  ASSERT_TRUE(Open<CKadelExpMonDlg>(panel, kCmdExpMonitor, [&](CKadelExpMonDlg& d) {
    EXPECT_EQ(ListLines(d.m_list), Lines(expressions));
  }));
  CStringList errors;
  proc->GetErrStrList(errors);
  ASSERT_TRUE(Open<CKadelErrMonDlg>(panel, kCmdErrMonitor, [&](CKadelErrMonDlg& d) {
    EXPECT_EQ(ListLines(d.m_list), Lines(errors));
    // Errors are drawn black even after a run that turned the note data blue.
    EXPECT_EQ(d.m_list.GetTextColor(), 0u);
  }));
}

TEST_F(Monitors, AMonitorOpensWhereItsKindWasClosedWithItsControlsScaled) {
  CProcDialog* panel = RunPhrase();
  ASSERT_NE(panel, nullptr);
  CRect firstList;
  int width = 0, height = 0;
  ASSERT_TRUE(Open<CKadelWrkMonDlg>(panel, kCmdWrkMonitor, [&](CKadelWrkMonDlg& d) {
    EXPECT_NE(TextOf(d), "");
    width = d.GetInitWidth();
    height = d.GetInitHeight();
    d.m_list.GetWindowRect(&firstList);
    d.ScreenToClient(&firstList);
    // Moved while the window is open, so what is remembered on closing is this rectangle and not
    // the one it started with.
    d.MoveWindow(40, 50, width * 2, height * 2);
  }));
  EXPECT_EQ(CKadelMonDlg::Remembered(CKadelMonDlg::kWrk), CRect(40, 50, 40 + width * 2, 50 + height * 2));
  // An exp window was not opened, so its place is still empty: every kind has its own.
  EXPECT_EQ(CKadelMonDlg::Remembered(CKadelMonDlg::kExp), CRect());
  ASSERT_TRUE(Open<CKadelWrkMonDlg>(panel, kCmdWrkMonitor, [&](CKadelWrkMonDlg& d) {
    CRect r;
    d.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(40, 50, 40 + width * 2, 50 + height * 2));
    // The list keeps its top, doubles its left edge and size; the tree keeps its left edge.
    CRect list, tree;
    d.m_list.GetWindowRect(&list);
    d.ScreenToClient(&list);
    // Both lists are in client coordinates, so the window's own move to 40, 50 does not enter the
    // comparison, just the scaling by two.
    EXPECT_EQ(list, CRect(firstList.left * 2, firstList.top, firstList.left * 2 + firstList.Width() * 2,
                          firstList.top + firstList.Height() * 2));
    d.m_tree.GetWindowRect(&tree);
    d.ScreenToClient(&tree);
    EXPECT_LT(tree.left, firstList.left);
  }));
}

TEST_F(Monitors, TheRangeMonitorsShowTheSelectedRangesRulesOutcomesAndExpressions) {
  CProcDialog* panel = RunPhrase();
  ASSERT_NE(panel, nullptr);
  // The run leaves its range in the list; run over again as a run does before it writes back,
  // it holds its share of the notes, the rules and what they made.
  CKadelTimeMgr* ranges = panel->GetProc()->PeekTimeMgr();
  // 0 is success. Dividing gives the ranges their notes; the rules and then the expressions are
  // loaded into them afterwards, and the monitors below read all three.
  ASSERT_EQ(ranges->Devide(), 0);
  panel->LoadBuiltInRules();
  panel->LoadRangeExpressions(0);
  CKadelTimeInfo* range = ranges->TimeInfo(0);
  ASSERT_NE(range, nullptr);
  EXPECT_TRUE(range->IsCreate());
  const CStringList* rules = range->StrRulList();
  ASSERT_NE(rules, nullptr);
  const int sets = CountSetHeaders(rules);
  // The tests below pick a rule set by index, so an empty rule text has to stop here.
  ASSERT_GT(sets, 0);
  EXPECT_TRUE(Enabled(panel, kCmdRulMonitor));
  ASSERT_TRUE(Open<CKadelRulMonDlg>(panel, kCmdRulMonitor, [&](CKadelRulMonDlg& d) {
    // The caption numbers ranges from 1, so range 0 appears as 1.
    EXPECT_EQ(TextOf(d), Ansi(u"表現ﾙｰﾙ (時間範囲 1)"));
    HTREEITEM root = d.m_tree.Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(d.m_tree.GetSelectedItem(), root);
    const std::vector<std::string> sections = Children(d.m_tree, root);
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections.back(), "Set");
    EXPECT_EQ(ListLines(d.m_list), Lines(*rules));
    HTREEITEM setGroup = NthChild(d.m_tree, root, static_cast<int>(sections.size()) - 1);
    EXPECT_EQ(Children(d.m_tree, setGroup).size(), static_cast<size_t>(sets));
    d.m_tree.SelectItem(setGroup);
    // The Set group is a heading and has no lines of its own, unlike the root, which shows the
    // whole text.
    EXPECT_EQ(d.m_list.GetCount(), 0);
    d.m_tree.SelectItem(NthChild(d.m_tree, setGroup, 0));
    CStringList first;
    CutRuleSection(rules, false, 0, &first);
    EXPECT_EQ(ListLines(d.m_list), Lines(first));
    EXPECT_EQ(d.m_list.GetTextColor(), kBlue);  // the range was run
  }));

  // Asks for range 0 and rule set 1, the same set that is selected in the window below, so both
  // lists describe the same outcomes.
  CStringList fetched;
  panel->GetProc()->GetWrkStrList(0, fetched, 1, 1);
  ASSERT_TRUE(Open<CKadelProbMonDlg>(panel, kCmdProbMonitor, [&](CKadelProbMonDlg& d) {
    EXPECT_EQ(TextOf(d), Ansi(u"確率 (時間範囲 1)"));
    EXPECT_EQ(Children(d.m_setTree, d.m_setTree.Root()).size(), static_cast<size_t>(sets));
    // The root of the rule sets asks without a set: nothing is marked.
    for (int i = 0; i < d.m_list.GetCount(); ++i) EXPECT_EQ(d.m_list.GetItemData(i), 0u);
    // The second set (the group time) fires on every note.
    d.m_setTree.SelectItem(NthChild(d.m_setTree, d.m_setTree.Root(), 1));
    const std::vector<std::string> want = Lines(fetched);
    // Has to hold before the loop, which uses one index for the window's list and for the fetched
    // lines.
    ASSERT_EQ(d.m_list.GetCount(), static_cast<int>(want.size()));
    int fired = 0;
    for (int i = 0; i < d.m_list.GetCount(); ++i) {
      CString shown;
      const int outcome = SplitOutcome(want[i].c_str(), &shown);
      EXPECT_EQ(ListLines(d.m_list)[i], shown.str());
      // The outcome is kept as the line's item data, and a value of 1 gives the line its mark
      // colour.
      EXPECT_EQ(d.m_list.GetItemData(i), static_cast<DWORD_PTR>(outcome));
      EXPECT_EQ(d.m_list.LineColor(i), outcome ? CKadelProbMonDlg::kFiredColor : kBlue);
      fired += outcome;
    }
    // One for each of the four notes in the phrase.
    EXPECT_EQ(fired, 4);
  }));

  // The hit monitor lists the range's expression texts, one top-level item each.
  const CStringList* expressions = range->StrExpList();
  ASSERT_NE(expressions, nullptr);
  ASSERT_FALSE(expressions->IsEmpty());
  ASSERT_TRUE(Open<CKadelHitMonDlg>(panel, kCmdHitMonitor2, [&](CKadelHitMonDlg& d) {
    EXPECT_EQ(TextOf(d), Ansi(u"表現ﾋｯﾄ (時間範囲 1)"));
    // The null parent asks for the top-level items, since this tree puts the texts there and has
    // no root above them.
    EXPECT_EQ(Children(d.m_tree, nullptr), Lines(*expressions));
    EXPECT_EQ(d.m_tree.GetSelectedItem(), nullptr);
  }));
}

TEST_F(Monitors, CommandsAreEnabledByTheDataAndTheSelectedRange) {
  PhraseSong();
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  for (UINT c : {kCmdSaveData, kCmdWrkMonitor, kCmdExpMonitor, kCmdRulMonitor, kCmdProbMonitor, kCmdHitMonitor})
    EXPECT_FALSE(Enabled(panel, c)) << c;
  // The error monitor needs neither a run nor a selected range.
  EXPECT_TRUE(Enabled(panel, kCmdErrMonitor));
  // Without a run the monitors open empty.
  ASSERT_TRUE(Open<CKadelWrkMonDlg>(panel, kCmdWrkMonitor, [](CKadelWrkMonDlg& d) {
    // The window opens although its command is disabled, because a command message sent directly
    // does not pass through the menu's state.
    EXPECT_EQ(d.m_tree.GetCount(), 0u);
    EXPECT_EQ(d.m_list.GetCount(), 0);
    EXPECT_EQ(d.m_list.GetTextColor(), 0u);
  }));
  ASSERT_TRUE(Open<CKadelRulMonDlg>(panel, kCmdRulMonitor, [](CKadelRulMonDlg& d) {
    // Without a selected range the caption carries no number.
    EXPECT_EQ(TextOf(d), Ansi(u"表現ﾙｰﾙ"));
    EXPECT_EQ(d.m_tree.GetCount(), 0u);
  }));
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(kRunButton, BN_CLICKED), 0);
  WindDown(panel);
  for (UINT c : {kCmdSaveData, kCmdWrkMonitor, kCmdExpMonitor}) EXPECT_TRUE(Enabled(panel, c)) << c;
  // A run alone is not enough for the range monitors; they wait until a range is selected, as
  // happens next.
  EXPECT_FALSE(Enabled(panel, kCmdRulMonitor));
  ASSERT_NE(panel->GetTimeRangeView(), nullptr);
  panel->GetTimeRangeView()->Select(0);
  for (UINT c : {kCmdRulMonitor, kCmdProbMonitor, kCmdHitMonitor}) EXPECT_TRUE(Enabled(panel, c)) << c;
}

TEST_F(Monitors, TheDataFileIsWrittenWhereTheUserSays) {
  CProcDialog* panel = RunPhrase();
  ASSERT_NE(panel, nullptr);
  char dir[] = "/tmp/kadel_qdn_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/run.qdn";
  // The file dialog answers with this path instead of waiting for a user.
  CFileDialog::SetAutoAnswer(path.c_str());
  panel->SendMessage(WM_COMMAND, kCmdSaveData, 0);
  // The file reads back into a facade of its own with the run's note data.
  CKadelProc reader;
  // A separate object reads the file, so the lines found below come from the disk and not from the
  // panel's memory.
  ASSERT_EQ(reader.Load(path.c_str()), 0);
  CStringList saved;
  reader.GetWrkStrList(saved, -1, 0);
  EXPECT_FALSE(saved.IsEmpty());
  // An empty answer makes the file dialog act as cancelled.
  CFileDialog::SetAutoAnswer("");
  ::unlink(path.c_str());
  // The first file has just been removed, so a file found at this path now could only come from
  // the cancelled command.
  panel->SendMessage(WM_COMMAND, kCmdSaveData, 0);  // cancelled: nothing written
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  ::rmdir(dir);
}

TEST_F(Monitors, TheRunWithProgressTakesThePreviousRunOutOfTheSongFirst) {
  PhraseSong();
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(Choose(panel, kCheck, 0, 0));
  // Compared with the phrase at the end of the test, the third number becomes 84 for all notes and
  // the fourth falls from 900 to 450.
  const std::vector<std::string> accented = {"0 60 84 450", "960 62 84 450", "1920 64 84 450", "2880 66 84 450"};
  for (int run = 0; run < 2; ++run) {
    panel->SendMessage(WM_COMMAND, kCmdRunWithProgress, 0);
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
    // The second pass expects the same notes as the first. A run over the output of the one before
    // would start from 450 and 84 instead of the song's own values.
    EXPECT_EQ(Notes(*host, 1), accented) << run;
    // Still one step after the second run, so repeated runs do not pile up in the undo history.
    EXPECT_EQ(host->UndoSteps(), 1) << run;
    EXPECT_EQ(panel->GetProgressDlg(), nullptr);
    EXPECT_FALSE(host->EditOpen());
  }
  // That single step brings back the song as it was before both runs, with its own velocities and
  // lengths.
  ASSERT_EQ(host->Undo(FALSE), S_OK);
  EXPECT_EQ(Notes(*host, 1),
            (std::vector<std::string>{"0 60 70 900", "960 62 80 900", "1920 64 90 900", "2880 66 100 900"}));
}

}  // namespace
