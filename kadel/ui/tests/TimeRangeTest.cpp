// The time-range list: its time text, the overlap test, and the list in the panel over a fake
// song: rows, scrolling, selection, and runs that process each range by its own rules.
#include <algorithm>
#include <string>
#include <vector>

#include "kadel/shell/KadelUtil.h"
#include "kadel/ui/TimeRangeDlg.h"
#include "kadel/ui/tests/PanelFixture.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/afx/ui/WindowImage.h"

namespace {

using namespace zep::kadel::ui;
using namespace zep::kadel::ui::test;

constexpr int kCheck = 4;

TEST(TimeRangeText, PartsMustBeWholeNumbersWithinThirtyTwoBits) {
  struct Case {
    const char* text;
    bool ok;
    DWORD m, b, t;
  } cases[] = {
      {"2/1/0", true, 2, 1, 0},
      {"1/08/000", true, 1, 8, 0},
      {"3/09/090", true, 3, 9, 90},
      {"4294967295/1/0", true, 4294967295u, 1, 0},
      {"000000000004294967295/1/0", true, 4294967295u, 1, 0},
      {"4294967296/1/0", false},
      {"1/99999999999/0", false},
      {"1/1", false},
      {"/1/1", false},
      {"1//0", false},
      {"1/1/", false},
      {"", false},
      {"1/a/0", false},
      {"1/1/0/0", false},
      {" 1/1/0", false},
      {"-1/1/0", false},
  };
  for (const Case& c : cases) {
    DWORD m = 7, b = 7, t = 7;
    EXPECT_EQ(ParseRangeTime(c.text, &m, &b, &t), c.ok) << c.text;
    if (c.ok) EXPECT_EQ((std::vector<DWORD>{m, b, t}), (std::vector<DWORD>{c.m, c.b, c.t})) << c.text;
    else EXPECT_EQ((std::vector<DWORD>{m, b, t}), (std::vector<DWORD>{7, 7, 7})) << c.text;
  }
}

TEST(TimeRangeText, OverlapIsJudgedInListOrder) {
  struct Case {
    std::vector<std::pair<int64_t, int64_t>> ranges;
    bool overlap;
  } cases[] = {
      {{{0, 1920}, {1920, 3840}}, false},
      {{{1920, 3840}, {0, 1920}}, true},  // a later range ending at the earlier start
      {{{0, 1920}, {960, 3840}}, true},
      {{{960, 1920}, {0, 3840}}, true},   // the later encloses the earlier
      {{{0, 960}, {3840, 4800}, {1920, 2880}}, false},
      {{{0, 960}, {3840, 4800}, {4000, 5000}}, true},
      {{{0, 960}}, false},
  };
  for (const Case& c : cases) {
    CKadelTimeDataList list;
    for (const auto& r : c.ranges) {
      auto* d = new CKadelTimeData;
      d->SetTimeS(r.first);
      d->SetTimeE(r.second);
      list.AddTail(d);
    }
    EXPECT_EQ(RangesOverlap(list), c.overlap) << c.ranges.size() << " ranges from " << c.ranges[0].first;
    for (POSITION p = list.GetHeadPosition(); p;) delete list.GetNext(p);
  }
}

class TimeRanges : public PanelFixture {
 protected:
  // The panel after one run of the accent rules over the phrase song.
  CKadelTimeRangeDlg* FirstRun() {
    PhraseSong();
    panel = OpenPanel();
    if (!panel || !Choose(panel, kCheck, 0, 0)) return nullptr;
    panel->OnRun();
    WindDown(panel);
    return panel->GetTimeRangeView();
  }
  static void Type(CEdit& edit, const char* text) { edit.SetWindowText(text); }
  CProcDialog* panel = nullptr;
};

TEST_F(TimeRanges, ARunShowsOneRangeOverTheWholePhrase) {
  CKadelTimeRangeDlg* view = FirstRun();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->GetSafeHwnd());
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  ASSERT_EQ(view->GetRangeList()->GetCount(), 1);
  EXPECT_TRUE(Shown(view->m_frame[0]));
  EXPECT_FALSE(Shown(view->m_frame[1]));
  EXPECT_TRUE(Shown(view->m_add[0]));
  EXPECT_TRUE(Shown(view->m_add[1]));
  EXPECT_FALSE(Shown(view->m_add[2]));
  EXPECT_FALSE(view->m_del[0].IsWindowEnabled());
  EXPECT_FALSE(ArrowsOn(*view));
  EXPECT_EQ(TextOf(view->m_number[0]), "1");
  EXPECT_EQ(TextOf(view->m_start[0]), "1/01/000");
  // The phrase's four notes end at the last one's end, 1440 + 450 work ticks.
  EXPECT_EQ(TextOf(view->m_end[0]), "1/04/450");
  EXPECT_EQ(view->m_type[0].GetCurSel(), 0);
  EXPECT_EQ(view->m_type[0].GetCount(), 1);

  // Edits are checked against the other end and shown as the list stores them.
  struct Edit {
    bool start;
    const char* typed;
    const char* shown;
  } edits[] = {
      {true, "1/2/0", "1/02/000"},   {true, "1/04/450", "1/02/000"},  // not before the end
      {true, "1/x/0", "1/02/000"},   {false, "1/02/000", "1/04/450"},  // not after the start
      {false, "2/1/0", "2/01/000"},  {true, "1/1/0", "1/01/000"},
  };
  for (const Edit& e : edits) {
    CEdit& edit = e.start ? view->m_start[0] : view->m_end[0];
    Type(edit, e.typed);
    if (e.start) view->CommitStart(0);
    else view->CommitEnd(0);
    EXPECT_EQ(TextOf(edit), e.shown) << e.typed;
  }

  // A rule type other than the general one has no file to choose.
  view->ChangeRuleType(0, 1);
  EXPECT_EQ(TextOf(view->m_file[0]), "Edit");
  EXPECT_FALSE(view->m_go[0].IsWindowEnabled());
  EXPECT_EQ(view->ChooseRuleFile(0), 0);
}

TEST_F(TimeRanges, SevenRangesScrollFiveAtATimeAndKeepTheSelection) {
  CKadelTimeRangeDlg* view = FirstRun();
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 6; ++i) view->AddAfter(0);
  ASSERT_EQ(view->GetRangeList()->GetCount(), 7);
  EXPECT_EQ(panel->GetTimeRangeCount(), 7);
  EXPECT_EQ(view->GetScrollMax(), 2);
  EXPECT_TRUE(ArrowsOn(*view));
  EXPECT_TRUE(view->m_del[0].IsWindowEnabled());
  EXPECT_TRUE(Shown(view->m_add[5]));
  // The Add button below the last row lies whole inside the list, which the panel made 2 pixels
  // smaller than its template, and below that row's frame.
  {
    CRect list, add, frame;
    view->GetClientRect(&list);
    view->m_add[5].GetWindowRect(&add);
    view->m_frame[4].GetWindowRect(&frame);
    view->ScreenToClient(&add);
    view->ScreenToClient(&frame);
    EXPECT_LE(add.bottom, list.bottom);
    EXPECT_GE(add.top, frame.bottom);
  }
  // A click on the second row's frame selects range 2, whose frame paints the highlight.
  view->m_frame[1].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(view->GetSelected(), 1);
  EXPECT_TRUE(panel->IsRangeSelected());
  EXPECT_EQ(view->m_frame[1].GetBkColor(), ::GetSysColor(COLOR_HIGHLIGHT));
  view->m_frame[1].UpdateWindow();
  {
    CClientDC dc(&view->m_frame[1]);
    EXPECT_EQ(dc.GetPixel(3, 3) & 0xFFFFFF, ::GetSysColor(COLOR_HIGHLIGHT));
  }
  // Its number is shown in the selection's text colour on the highlight: smoothed glyphs give
  // light pixels where the text lies, and none is dark.
  EXPECT_EQ(TextOf(view->m_number[1]), "2");
  {
    CWnd* top = view->GetTopLevelParent();
    ASSERT_NE(top, nullptr);
    top->ShowWindow(SW_SHOWNA);
    AfxProcessEvents(50);
    const CWindowImage shown = AfxGrabWindow(view->m_number[1].m_hWnd);
    ASSERT_FALSE(shown.IsNull());
    int light = 0, dark = 0;
    for (uint32_t c : shown.pixels) {
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      light += std::min({r, g, b}) >= 0xE8;
      dark += std::max({r, g, b}) < 0x40;
    }
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(shown.Pixel(0, 0) & 0xFFFFFF,
              (uint32_t{GetRValue(highlight)} << 16) | (uint32_t{GetGValue(highlight)} << 8) | GetBValue(highlight));
    EXPECT_GT(light, 0);
    EXPECT_EQ(dark, 0);
  }
  struct Step {
    UINT code;
    int top;
    const char* firstNumber;
  } steps[] = {{SB_LINEDOWN, 1, "2"}, {SB_LINEDOWN, 2, "3"}, {SB_LINEDOWN, 2, "3"},
               {SB_PAGEUP, 0, "1"},   {SB_PAGEDOWN, 2, "3"}, {SB_LINEUP, 1, "2"}};
  for (const Step& s : steps) {
    view->SendMessage(WM_VSCROLL, s.code, 0);
    EXPECT_EQ(view->GetTopIndex(), s.top) << s.code;
    EXPECT_EQ(TextOf(view->m_number[0]), s.firstNumber) << s.code;
    // Range 2 stays selected while it is out of view, and is highlighted in its row again.
    EXPECT_EQ(view->GetSelected(), 1);
  }
  EXPECT_EQ(view->m_frame[0].GetBkColor(), ::GetSysColor(COLOR_HIGHLIGHT));
  // Deleting renumbers the ranges after it.
  view->Delete(0);
  EXPECT_EQ(view->GetRangeList()->GetCount(), 6);
  EXPECT_EQ(view->GetTopIndex(), 0);
  EXPECT_EQ(view->GetSelected(), -1);
  EXPECT_EQ(TextOf(view->m_number[4]), "5");
  EXPECT_TRUE(ArrowsOn(*view));
  // Without a time manager no row shows, and the arrows are off though the range stays.
  view->SetTimeMgr(nullptr);
  EXPECT_FALSE(Shown(view->m_frame[0]));
  EXPECT_FALSE(ArrowsOn(*view));
}

TEST_F(TimeRanges, EachRangeRunsItsOwnRules) {
  CKadelTimeRangeDlg* view = FirstRun();
  ASSERT_NE(view, nullptr);
  const std::vector<std::string> accented = {"0 60 84 450", "960 62 84 450", "1920 64 84 450", "2880 66 84 450"};
  ASSERT_EQ(Notes(*host, 1), accented);
  // Two ranges: the first notes up to beat 3, the rest after it.
  view->AddAfter(0);
  Type(view->m_end[0], "1/3/0");
  view->CommitEnd(0);
  Type(view->m_start[1], "1/3/0");
  view->CommitStart(1);
  EXPECT_EQ(TextOf(view->m_start[1]), "1/03/000");
  panel->OnRun();
  WindDown(panel);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  // The second range has no rules yet: its notes keep their lengths, with the velocities the
  // program's default preferences level them to.
  const std::vector<std::string> firstHalf = {"0 60 84 450", "960 62 84 450", "1920 64 64 900", "2880 66 64 900"};
  EXPECT_EQ(Notes(*host, 1), firstHalf);
  EXPECT_EQ(host->UndoSteps(), 2);
  // The list keeps both ranges for the next run.
  ASSERT_EQ(view->GetRangeList()->GetCount(), 2);
  EXPECT_EQ(TextOf(view->m_end[0]), "1/03/000");

  // The second range is given the type's rule file and takes its share.
  EXPECT_EQ(view->ChooseRuleFile(1), 1);
  EXPECT_FALSE(TextOf(view->m_file[1]).empty());
  EXPECT_TRUE(view->m_go[1].IsWindowEnabled());
  panel->OnRun();
  WindDown(panel);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  EXPECT_EQ(Notes(*host, 1), accented);

  // Overlapping ranges are asked about; No writes nothing and releases the lock.
  Type(view->m_start[1], "1/2/0");
  view->CommitStart(1);
  g_answers.push_back(IDNO);
  const int steps = host->UndoSteps();
  panel->OnRun();
  WindDown(panel);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, Text(kIdsRangesOverlap));
  EXPECT_EQ(host->UndoSteps(), steps);
  EXPECT_EQ(Notes(*host, 1), accented);
  EXPECT_FALSE(host->EditOpen());
  EXPECT_EQ(panel->GetProgressDlg(), nullptr);
  // No lock stayed behind: the ranges set apart again run at once.
  g_boxes.clear();
  Type(view->m_start[1], "1/3/0");
  view->CommitStart(1);
  panel->OnRun();
  WindDown(panel);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  EXPECT_EQ(host->UndoSteps(), steps + 1);
  EXPECT_EQ(Notes(*host, 1), accented);
}

// A range run draws its random numbers on from where the generator stands: the window does not
// seed it again, so that one session's runs differ and a caller's seed holds.
TEST_F(TimeRanges, ARangeRunLeavesTheRandomNumbersAsTheyStood) {
  CKadelTimeRangeDlg* view = FirstRun();
  ASSERT_NE(view, nullptr);
  const auto draws = [] {
    std::vector<double> drawn;
    for (int i = 0; i < 4; ++i) drawn.push_back(CKadelUtil::Rand2());
    return drawn;
  };
  CKadelUtil::InitRand(4242);
  const std::vector<double> seeded = draws();
  for (int index : {0, panel->GetTimeRangeCount() + 1}) {
    CKadelUtil::InitRand(4242);
    panel->LoadRangeExpressions(index);
    EXPECT_EQ(draws(), seeded) << index;
  }
  EXPECT_EQ(Notes(*host, 1), (std::vector<std::string>{"0 60 84 450", "960 62 84 450", "1920 64 84 450",
                                                       "2880 66 84 450"}));
}

}  // namespace
