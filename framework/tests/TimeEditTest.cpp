// Time fields: measure, beat and tick or minutes, seconds and milliseconds, stepped by spins and
// set by typing, converted through the document's host time services; the group that attaches
// them to a dialog's controls; the edit that hands its navigation keys back.
#include <gtest/gtest.h>

#include <string>

#include "framework/tests/support/HostedDoc.h"
#include "framework/ui/TimeEdit.h"
#include "platform/afx/ui/App.h"

using zep::fwtest::FakeHost;

namespace {

CWinApp theApp("ZepFrameworkTimeEditTest");

class TimeFields : public ::testing::Test, protected zep::fwtest::HostedDoc {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open(new CPlugSysDoc));
  }
  void TearDown() override {
    Close();
  }
  int At(int m, int b, int t) { return static_cast<int>(host->MeasureStart(m) + (b - 1) * 960 + t); }
  std::string Shown(CTimeEdit& e) {
    CString texts[3];
    e.Format(texts);
    return std::string(texts[0]) + ":" + std::string(texts[1]) + ":" + std::string(texts[2]);
  }
};

TEST_F(TimeFields, MeasureBeatTickSteps) {
  host->meterChanges = {{7, 3}};  // 3/4 from measure 7
  const struct {
    const char* name;
    int from[3];
    int field, amount;
    bool spin;
    const char* shown;
    bool ok;
  } rows[] = {
      {"measure up at the last measure", {9999, 2, 5}, 0, 1, true, "9999:01:000", false},
      {"measure typed past the last", {5, 2, 0}, 0, 10000, false, "9999:01:000", false},
      {"measure into 3/4 with beat 4", {5, 4, 0}, 0, 2, true, "0007:01:000", true},
      {"measure within 4/4 keeps beat 4", {4, 4, 10}, 0, 1, true, "0005:04:010", true},
      {"measure down to 0", {2, 3, 0}, 0, -5, true, "0001:01:000", true},
      {"beat down at 1:1 stays", {1, 1, 0}, 1, -1, true, "0001:01:000", true},
      {"beat down carries into the measure before", {3, 1, 0}, 1, -1, true, "0002:04:000", true},
      {"beat typed 0 becomes 1", {3, 3, 7}, 1, 0, false, "0003:01:007", true},
      {"beat up past the meter carries", {2, 4, 0}, 1, 1, true, "0003:01:000", true},
      {"tick up", {1, 1, 950}, 2, 20, true, "0001:02:010", true},
      {"tick down", {1, 2, 10}, 2, -20, true, "0001:01:950", true},
      {"tick down below 0", {1, 1, 5}, 2, -20, true, "0001:01:000", true},
      {"tick typed", {2, 2, 2}, 2, 480, false, "0002:02:480", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CTimeEdit e(doc, At(r.from[0], r.from[1], r.from[2]), 1);
    const BOOL ok = r.spin ? e.OnSpin(-r.amount, r.field) : e.OnFieldChanged(r.amount, r.field);
    EXPECT_EQ(ok != 0, r.ok);
    EXPECT_EQ(Shown(e), r.shown);
  }
}

TEST_F(TimeFields, NothingMovesDownFromZeroAndRefusedConversionsKeepThePosition) {
  for (int field = 0; field < 3; ++field) {
    CTimeEdit e(doc, 0, 1);
    EXPECT_TRUE(e.OnSpin(1, field));
    EXPECT_EQ(e.GetPosition(), 0);
    CTimeEdit t(doc, 0, 0);
    EXPECT_TRUE(t.OnSpin(1, field));
    EXPECT_EQ(t.GetPosition(), 0);
  }
  CTimeEdit e(doc, At(3, 2, 1), 1);
  host->failTime = true;
  EXPECT_FALSE(e.OnSpin(-1, 0));
  EXPECT_EQ(e.GetPosition(), At(3, 2, 1));
  e.SetPosition(-5);
  EXPECT_EQ(e.GetPosition(), 0);
}

TEST_F(TimeFields, MinutesSecondsMilliseconds) {
  // 1000 ticks to the millisecond here.
  auto ms = [](int64_t v) { return static_cast<int>(v * 1000); };
  const struct {
    const char* name;
    int64_t from;
    int field, amount;
    bool spin;
    const char* shown;
  } rows[] = {
      {"seconds typed 75 carry into the minutes", 70250, 1, 75, false, "0002:15:250"},
      {"minutes typed", 70250, 0, 3, false, "0003:10:250"},
      {"minutes down below 0", 70250, 0, -2, true, "0000:00:000"},
      {"seconds up", 59999, 1, 1, true, "0001:00:999"},
      {"milliseconds typed", 70250, 2, 7, false, "0001:10:007"},
      {"milliseconds down", 1000, 2, -1, true, "0000:00:999"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CTimeEdit e(doc, ms(r.from), 0);
    if (r.spin) e.OnSpin(-r.amount, r.field);
    else e.OnFieldChanged(r.amount, r.field);
    EXPECT_EQ(Shown(e), r.shown);
  }
}

TEST_F(TimeFields, EveryMillisecondStepMovesAtLeastOneTick) {
  host->realPerTick = 40000;  // 4 ms to the tick
  CTimeEdit e(doc, 10, 0);
  EXPECT_TRUE(e.OnSpin(-1, 2));
  EXPECT_EQ(e.GetPosition(), 11);
  EXPECT_TRUE(e.OnSpin(1, 2));
  EXPECT_EQ(e.GetPosition(), 10);
  CTimeEdit low(doc, 1, 0);
  EXPECT_TRUE(low.OnSpin(1, 2));
  EXPECT_EQ(low.GetPosition(), 0);
}

TEST_F(TimeFields, TextsStepOrSetAndClocksCarry) {
  CTimeEdit e(doc, At(2, 1, 0), 1);
  EXPECT_TRUE(e.SetPartFromText("+2", 0));
  EXPECT_EQ(Shown(e), "0004:01:000");
  EXPECT_TRUE(e.SetPartFromText("-1", 1));
  EXPECT_EQ(Shown(e), "0003:04:000");
  EXPECT_TRUE(e.SetPartFromText("12x", 2));
  EXPECT_EQ(Shown(e), "0003:04:012");
  e.AddClocks(960);
  EXPECT_EQ(Shown(e), "0004:01:012");
  e.SetPosition(5);
  e.AddClocks(-100);
  EXPECT_EQ(e.GetPosition(), 0);
}

// The clocks are those of the tick field, which a song shown at 480 to the quarter counts in
// halves of its own ticks: the field grows by the clocks and the host turns it back into ticks.
TEST_F(TimeFields, ClocksAreAddedToTheShownTickField) {
  host->positionTicks = 480;
  const struct {
    int from, clocks;
    const char* shown;
    int position;
  } rows[] = {
      {480, 240, "0001:02:000", 960},   // 1:1:240 and 240 clocks
      {1440, 120, "0001:02:360", 1680},
      {960, -240, "0001:01:240", 480},
      {100, -480, "0001:01:000", 0},
  };
  for (const auto& r : rows) {
    CTimeEdit e(doc, r.from, 1);
    e.AddClocks(r.clocks);
    EXPECT_EQ(Shown(e), r.shown) << r.from << " + " << r.clocks;
    EXPECT_EQ(e.GetPosition(), r.position) << r.from << " + " << r.clocks;
  }
}

TEST_F(TimeFields, AGroupDrivesADialogsControls) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dlg", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr));
  CEdit edits[3];
  CSpinButtonCtrl spins[3];
  const UINT ids[6] = {11, 12, 21, 22, 31, 32};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(edits[i].Create(WS_CHILD | WS_VISIBLE, CRect(i * 60, 0, i * 60 + 40, 20), &dialog, ids[2 * i]));
    ASSERT_TRUE(spins[i].Create(WS_CHILD | WS_VISIBLE, CRect(i * 60 + 40, 0, i * 60 + 50, 20), &dialog, ids[2 * i + 1]));
  }
  // The group takes the windows over from their first objects.
  HWND hwnds[6];
  for (int i = 0; i < 3; ++i) {
    hwnds[2 * i] = edits[i].Detach();
    hwnds[2 * i + 1] = spins[i].Detach();
  }
  {
    CTimeEditGroup group(doc);
    ASSERT_TRUE(group.Attach(&dialog, At(3, 2, 100), ids));
    CString text;
    ::GetWindowText(hwnds[0], text.GetBuffer(16), 16);
    text.ReleaseBuffer();
    EXPECT_STREQ(text, "0003");
    // A spin notification steps its field and redisplays.
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = hwnds[3];
    nm.hdr.idFrom = ids[3];
    nm.hdr.code = UDN_DELTAPOS;
    nm.iDelta = -1;
    dialog.SendMessage(WM_NOTIFY, ids[3], reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(group.GetTicks(0), At(3, 3, 100));
    // Typing into the tick field sets it without rewriting the text.
    ::SetWindowText(hwnds[4], "7");
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ids[4], EN_CHANGE), reinterpret_cast<LPARAM>(hwnds[4]));
    EXPECT_EQ(group.GetTicks(0), At(3, 3, 7));
    group.SetTicks(0, At(5, 1, 0));
    ::GetWindowText(hwnds[0], text.GetBuffer(16), 16);
    text.ReleaseBuffer();
    EXPECT_STREQ(text, "0005");
    EXPECT_EQ(group.GetTicks(1), 0);
    group.SetTicks(1, 5);  // no such editor: nothing
    group.EnableGroup(0, FALSE);
    EXPECT_FALSE(::IsWindowEnabled(hwnds[5]));
  }
  EXPECT_TRUE(::IsWindow(hwnds[0]));  // the windows stay with the dialog
  CTimeEditGroup none(nullptr);
  EXPECT_FALSE(none.Attach(&dialog, 0, ids));
  dialog.DestroyWindow();
}

TEST(FontEdit, NavigationKeysGoBackToTheParent) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "bar", WS_POPUP | WS_VISIBLE, 0, 0, 200, 40, nullptr, nullptr));
  CFontEdit edit;
  CFont font;
  font.CreatePointFont(90, "Sans");
  ASSERT_TRUE(CreateEditWithFont(&edit, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 5, &font));
  EXPECT_NE(edit.m_font.m_hObject, nullptr);
  EXPECT_NE(edit.m_font.m_hObject, font.m_hObject);  // a copy of its own
  // The key that ended the edit; Escape gives the edit up, the others take it.
  for (UINT key : {VK_RETURN, VK_ESCAPE, VK_UP, VK_DOWN}) {
    MSG m{edit.m_hWnd, WM_KEYDOWN, key, 0, 0, {}};
    EXPECT_TRUE(edit.PreTranslateMessage(&m));
    EXPECT_EQ(edit.m_lastKey, static_cast<int>(key));
    EXPECT_EQ(edit.IsCancelled() != FALSE, key == VK_ESCAPE) << key;
  }
  edit.m_lastKey = 0;
  EXPECT_TRUE(edit.IsCancelled()) << "ended by the focus going elsewhere";
  MSG other{edit.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_TRUE(edit.PreTranslateMessage(&other));  // dispatched at once, past the accelerators
  EXPECT_EQ(edit.m_lastKey, 0);
  EXPECT_NE(edit.SendMessage(0x0087, 0, 0) & 0x0004, 0);
  parent.DestroyWindow();
}

}  // namespace
