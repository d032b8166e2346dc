// The Repeat command against the small host: where the copies land, which events take part,
// the messages that keep the dialog open, the proposed range, the times kept in order while
// spinning and the repeat count's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "framework/plugins/RepeatCopyDlg.h"
#include "framework/tests/support/HostedDoc.h"
#include "framework/tests/support/MessageBoxes.h"
#include "framework/view/EventRepeatDlg.h"
#include "platform/afx/ui/App.h"

using zep::fwtest::FakeBlock;
using zep::fwtest::FakeHost;

namespace {

// Calls the dialogs' copying step directly or through OnOK and compares what the fake host
// recorded: inserts, edit brackets and log lines. The fixture opens a document whose current block
// starts at song tick 3840, and Note fills that block. Note and the recorded inserts use times
// relative to the block, while RepeatEvents takes song ticks, so the tests add 3840 when they call
// it. Message boxes go to a hook that stores their texts. Two derived dialogs replace the copying
// step where the handling of OK is what matters.
CWinApp theApp("ZepFrameworkRepeatTest");

std::vector<std::string>& g_boxes = zep::fwtest::RecordedBoxes();
using zep::fwtest::RecordBox;

// A dialog that counts how often OK reached the copying.
class CountingDlg : public CEventRepeatDlg {
 public:
  using CEventRepeatDlg::CEventRepeatDlg;
  int calls = 0;
  int answer = 0;
  // The range is ignored and the preset answer returned, which shows how OnOK reacts to 0, 1 and a
  // failure code without any copying.
  int RepeatEvents(int, int, int) override {
    ++calls;
    return answer;
  }
};

class Repeat : public ::testing::Test, protected zep::fwtest::HostedDoc {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open(new CPlugDoc));
    auto& track = host->AddTrack("t");
    block = &host->AddBlock(track, 3840, 3840 * 8);
    // The track and block have to exist in the host before they can be made current, and the
    // dialogs built later work on this current block.
    static_cast<CPlugDoc*>(doc)->SetCurrentBlock(FakeHost::Handle(&track), FakeHost::Handle(block));
    g_boxes.clear();
    AfxSetMessageBoxHook(RecordBox);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "editor", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override {
    // The hook is global, so it is taken off before anything else goes; the document closes last
    // because the dialogs were built on it.
    AfxSetMessageBoxHook(nullptr);
    parent.DestroyWindow();
    Close();
  }
  // The time counts from the block's start: a note at 100 lies at song tick 3940.
  zep::fwtest::FakeEvent& Note(int64_t time, DWORD duration = 120, bool selected = false) {
    auto& e = host->AddEvent(*block, time);
    e.duration = duration;
    e.selected = selected;
    return e;
  }
  // The times come in the order of insertion, unsorted, so the expected lists also fix that order:
  // the copies of one event come together before those of the next.
  std::vector<int64_t> InsertedTimes() const {
    std::vector<int64_t> out;
    for (const tagMPEVENT& r : host->inserts) out.push_back(r.time);
    return out;
  }
  CString Field(CDialog& dlg, int id) {
    CString s;
    dlg.GetDlgItemText(id, s);
    return s;
  }

  FakeBlock* block = nullptr;
  CWnd parent;
};

TEST_F(Repeat, CopiesLandBackToBackFromTheInsertLocation) {
  // Times relative to the block, which starts at song tick 3840.
  const struct {
    const char* what;
    DWORD count;
    int start, end, insert;
    std::vector<std::pair<int64_t, DWORD>> notes;  // time, duration
    // A copy lands at note + (insert - start) + k * (end - start). For the note at 960 with start
    // 0 and both end and insert at 3840, that is 4800, 8640 and 12480. The note at 4000 lies
    // outside the range and gives none.
    std::vector<int64_t> copies;
  } rows[] = {
      {"three repeats of a measure after it", 3, 0, 3840, 3840, {{0, 120}, {960, 120}, {4000, 120}},
       {3840, 7680, 11520, 4800, 8640, 12480}},
      {"one repeat copies once", 1, 0, 3840, 3840, {{960, 120}}, {4800}},
      {"a note reaching into the range takes part", 1, 1000, 2000, 2000, {{800, 200}, {900, 200}}, {1900}},
      {"an event at the range's end does not", 1, 0, 3840, 3840, {{100, 10}, {3840, 120}}, {3940}},
  };
  // In the third row the note at 800 lasts until exactly 1000, the range's start, and stays out.
  // The one at 900 lasts until 1100 and takes part. Its copy lands at 900 + 1000 = 1900, ahead of
  // the insert location 2000, because the distance from the range's start is kept even when it is
  // negative.
  for (const auto& row : rows) {
    // The rows share one block and one host, so both lists are emptied to keep an earlier row's
    // events out of the comparison.
    block->events.clear();
    host->inserts.clear();
    for (const auto& n : row.notes) Note(n.first, n.second);
    CEventRepeatDlg dlg(doc, "Repeat");
    dlg.m_repeatCount = row.count;
    EXPECT_EQ(dlg.RepeatEvents(3840 + row.start, 3840 + row.end, 3840 + row.insert), 0) << row.what;
    EXPECT_EQ(InsertedTimes(), row.copies) << row.what;
    EXPECT_EQ(host->openBrackets, 0) << row.what;
  }
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Repeat, SelectedEventsAloneAreCopiedAndArriveSelected) {
  Note(0, 120, true);
  Note(100, 120, false);
  Note(200, 120, true);
  CEventRepeatDlg dlg(doc, "Repeat");
  dlg.m_repeatCount = 2;
  // Reset here so that the count below covers the copying alone.
  host->beginEdits = 0;
  EXPECT_EQ(dlg.RepeatEvents(3840, 3840 + 960, 3840 + 960), 0);
  // The range is 960 wide: 0 goes to 960 and 1920, 200 goes to 1160 and 2120. The unselected note
  // at 100 lies in the range too but is left out as soon as a selection exists.
  EXPECT_EQ(InsertedTimes(), (std::vector<int64_t>{960, 1920, 1160, 2120}));
  for (const tagMPEVENT& r : host->inserts) EXPECT_EQ(r.flags & 4, 4u) << "copied with their selection";
  EXPECT_FALSE(block->events[0].selected) << "copies made: the sources' selection went first";
  // One edit spans all four inserts.
  EXPECT_EQ(host->beginEdits, 1);
  EXPECT_GE(std::count(host->log.begin(), host->log.end(), std::string("begin edit Repeat")), 1);
}

TEST_F(Repeat, RefusalsKeepTheDialogOpenWithTheirMessage) {
  const struct {
    const char* what;
    bool selected;
    int start, end;
    const char* message;
  } rows[] = {
      {"start equals end", false, 3840, 3840, "Invalid Range"},
      {"no event in the range", false, 3840 * 4, 3840 * 5, "Unable to find an event in the specified range"},
      {"no selected event in the range", true, 3840 * 4, 3840 * 5,
       "Unable to find the selected event in the specified range"},
  };
  for (const auto& row : rows) {
    block->events.clear();
    g_boxes.clear();
    // The note sits at song tick 3840, ahead of the range 15360 to 19200 used by the second and
    // third rows. Whether it is selected decides which of the two messages appears.
    Note(0, 120, row.selected);
    CEventRepeatDlg dlg(doc, "Repeat");
    // The answer 1 means refused with a message; a failing host is told apart from it by its own
    // error code further down.
    EXPECT_EQ(dlg.RepeatEvents(row.start, row.end, row.end), 1) << row.what;
    EXPECT_EQ(g_boxes, std::vector<std::string>{row.message}) << row.what;
    EXPECT_TRUE(host->inserts.empty());
  }
  EXPECT_TRUE(block->events[0].selected) << "nothing copied: the selection stays for a retry";

  block->events.clear();
  Note(0);
  // With the host refusing inserts, its error must come back unchanged, and the edit already begun
  // must still be ended.
  host->failInsert = true;
  CEventRepeatDlg failing(doc, "Repeat");
  failing.m_repeatCount = 3;
  EXPECT_EQ(failing.RepeatEvents(3840, 7680, 7680), E_FAIL);
  EXPECT_EQ(host->openBrackets, 0) << "the edit is closed";
}

TEST_F(Repeat, ProposesTheMeasuresOfThePlayPositionOrOfTheSelection) {
  host->songPosition = 3840 * 4 + 100;  // inside measure 5
  {
    CEventRepeatDlg dlg(doc, "Repeat", &parent);
    // Create makes the dialog modeless, so its fields can be read without a modal loop waiting for
    // a user.
    ASSERT_TRUE(dlg.Create(IDD_REPEAT, &parent));
    // The position 15460 lies in the measure from 15360 to 19200. The proposal is that whole
    // measure, with the insert location at its end.
    EXPECT_EQ(dlg.m_timeFields->GetTicks(0), 3840 * 4);
    EXPECT_EQ(dlg.m_timeFields->GetTicks(1), 3840 * 5);
    EXPECT_EQ(dlg.m_timeFields->GetTicks(2), 3840 * 5);
    // Measures are shown counted from 1, so tick 15360, four measures in, reads as 5.
    EXPECT_STREQ(Field(dlg, 13021), "0005");
    dlg.DestroyWindow();
  }
  Note(100, 120, true);         // song 3940, in measure 2
  Note(3840 + 500, 100, true);  // ends at song 8280: measure 3, beat 1, tick 600 -> beat 2
  {
    CEventRepeatDlg dlg(doc, "Repeat", &parent);
    ASSERT_TRUE(dlg.Create(IDD_REPEAT, &parent));
    // A selection takes precedence over the play position, which is still set. Its start 3940 goes
    // down to the measure at 3840, while its end 8280 goes up to the next beat only, 7680 + 960 =
    // 8640, and not to the next measure.
    EXPECT_EQ(dlg.m_timeFields->GetTicks(0), 3840);
    EXPECT_EQ(dlg.m_timeFields->GetTicks(1), 7680 + 960);
    EXPECT_EQ(dlg.m_timeFields->GetTicks(2), 7680 + 960);
    dlg.DestroyWindow();
  }
  {
    CEventRepeatDlg dlg(doc, "Repeat", &parent);
    // A given range takes precedence over the selection, which is still there, and is used without
    // rounding. Its end also becomes the insert location.
    dlg.m_givenStart = 960;
    dlg.m_givenEnd = 1920;
    ASSERT_TRUE(dlg.Create(IDD_REPEAT, &parent));
    EXPECT_EQ(dlg.m_timeFields->GetTicks(0), 960);
    EXPECT_EQ(dlg.m_timeFields->GetTicks(2), 1920);
    dlg.DestroyWindow();
  }
  EXPECT_EQ(host->openBrackets, 0);
}

TEST_F(Repeat, SpinningKeepsTheTimesInOrder) {
  CEventRepeatDlg dlg(doc, "Repeat", &parent);
  dlg.m_givenStart = 0;
  dlg.m_givenEnd = 0;
  ASSERT_TRUE(dlg.Create(IDD_REPEAT, &parent));
  CTimeEditGroup& t = *dlg.m_timeFields;
  const struct {
    int from, to, insert;
    // Names the time that was just spun: 0 for From, 1 for To. That one keeps its value and the
    // others give way to it.
    WPARAM which;
    int wantFrom, wantTo, wantInsert;
  } rows[] = {
      {7680, 3840, 960, 0, 7680, 7680, 7680},   // From past To drags To and the insert location
      {7680, 9600, 9000, 0, 7680, 9600, 9000},  // in order: nothing moves
      {7680, 3840, 960, 1, 3840, 3840, 3840},   // To below From pulls From down
      {3840, 7680, 960, 1, 3840, 7680, 7680},   // the insert location follows the time just spun
      {3840, 7680, 960, 2, 3840, 7680, 960},    // other parameters do nothing
  };
  for (const auto& r : rows) {
    t.SetTicks(0, r.from);
    t.SetTicks(1, r.to);
    t.SetTicks(2, r.insert);
    // SendMessage returns after the ordering has run, so the fields can be read straight away.
    dlg.SendMessage(WM_REPEAT_ORDER, r.which, 0);
    EXPECT_EQ(t.GetTicks(0), r.wantFrom) << r.from << " " << r.to << " " << r.which;
    EXPECT_EQ(t.GetTicks(1), r.wantTo);
    EXPECT_EQ(t.GetTicks(2), r.wantInsert);
  }
  // A real spin arrives as a notification from the control. To is set to 3840 below From at 7680,
  // so From must come down to 3840.
  NMHDR spin{nullptr, 13028, 0};
  t.SetTicks(0, 7680);
  t.SetTicks(1, 3840);
  dlg.SendMessage(WM_NOTIFY, 13028, reinterpret_cast<LPARAM>(&spin));
  // The notification only posts the ordering message, so the queue has to be emptied before the
  // fields show the result.
  MSG msg{};
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
  EXPECT_EQ(t.GetTicks(0), 3840) << "a To spin posts the ordering";
  dlg.DestroyWindow();
}

TEST_F(Repeat, OkChecksTheCountAndReportsFailures) {
  const struct {
    const char* count;
    int answer;
    int calls;
    // Counts from 1 to 9999 reach the copying; 0 and 10000 are refused with a box first. Of the
    // answers, 1 brings up no further box, since a refusal in the copying step shows its own,
    // while E_FAIL brings up the failure prompt.
    size_t boxes;
  } rows[] = {{"0", 0, 0, 1}, {"10000", 0, 0, 1}, {"1", 0, 1, 0}, {"9999", 1, 1, 0}, {"5", E_FAIL, 1, 1}};
  for (const auto& row : rows) {
    g_boxes.clear();
    CountingDlg dlg(doc, "Repeat", &parent);
    dlg.answer = row.answer;
    ASSERT_TRUE(dlg.Create(IDD_REPEAT, &parent));
    dlg.SetDlgItemText(IDC_REPEAT_COUNT, row.count);
    dlg.OnOK();
    EXPECT_EQ(dlg.calls, row.calls) << row.count;
    EXPECT_EQ(g_boxes.size(), row.boxes) << row.count << ": the refusal or the failure prompt";
    dlg.DestroyWindow();
  }
}

// The range-copying dialog: its link box reaches the repeat step, and only 1 keeps it open.
class CopyDlg : public CRepeatCopyDlg {
 public:
  using CRepeatCopyDlg::CRepeatCopyDlg;
  int answer = 0;
  std::vector<int> args;
  // Starts as neither TRUE nor FALSE, so a copying step that was never reached fails the
  // comparison.
  BOOL asLink = -1;
  int RepeatCopy(int from, int to, int insert) override {
    args = {from, to, insert};
    // Taken during the call, which shows that the box was read into the member before the copying
    // began.
    asLink = m_insertAsLink;
    return answer;
  }
};

TEST_F(Repeat, TheCopyingDialogPassesTheLinkBoxOnAndStaysOpenOnlyForOne) {
  const struct {
    int answer;
    bool link;
    bool open;
    size_t boxes;
  } rows[] = {{0, false, false, 0}, {0, true, false, 0}, {1, true, true, 0}, {2, false, false, 1}, {E_FAIL, true, false, 1}};
  // 0 closes without a box and 1 stays open without one. Any other answer in the rows, 2 as well
  // as E_FAIL, prompts and closes all the same.
  for (const auto& row : rows) {
    g_boxes.clear();
    CopyDlg dlg(doc, "Repeat", &parent);
    dlg.answer = row.answer;
    dlg.m_givenStart = 3840;
    dlg.m_givenEnd = 7680;
    ASSERT_TRUE(dlg.Create(IDD_REPEAT, &parent));
    // A dialog from Create may start hidden, and IsWindowVisible is false for a control whose
    // parent is hidden, so the dialog has to be shown before the checks.
    dlg.ShowWindow(SW_SHOW);
    ASSERT_NE(dlg.GetDlgItem(IDC_REPEAT_AS_LINK), nullptr);
    EXPECT_TRUE(dlg.GetDlgItem(IDC_REPEAT_AS_LINK)->IsWindowVisible());
    dlg.CheckDlgButton(IDC_REPEAT_AS_LINK, row.link ? BST_CHECKED : BST_UNCHECKED);
    dlg.OnOK();
    // The insert location was not given; it takes the end of the given range, 7680.
    EXPECT_EQ(dlg.args, (std::vector<int>{3840, 7680, 7680})) << row.answer;
    EXPECT_EQ(dlg.asLink, row.link ? TRUE : FALSE) << row.answer;
    // Visibility stands for open or closed here, since the modeless window still exists until
    // DestroyWindow below.
    EXPECT_EQ(dlg.IsWindowVisible() != FALSE, row.open) << row.answer;
    EXPECT_EQ(g_boxes.size(), row.boxes) << row.answer << ": the failure prompt";
    dlg.DestroyWindow();
  }
  // The event editors' dialog shares the template without the box.
  CEventRepeatDlg events(doc, "Repeat", &parent);
  ASSERT_TRUE(events.Create(IDD_REPEAT, &parent));
  events.ShowWindow(SW_SHOW);
  // The control is part of the shared template and can be looked up in this dialog too; it is
  // merely hidden.
  EXPECT_FALSE(events.GetDlgItem(IDC_REPEAT_AS_LINK)->IsWindowVisible());
  events.DestroyWindow();
}

}  // namespace
