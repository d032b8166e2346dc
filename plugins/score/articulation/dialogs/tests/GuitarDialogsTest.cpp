// The guitar technique and tempo change setups headless in both languages: their fields' ranges
// and parsers, the switched timing rows, the radio pairs, the trill depth items, the end location
// typed and stepped, and the setup entries writing the right section in ticks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/win32/CodePage.h"
#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/articulation/dialogs/GuitarDialogs.h"
#include "plugins/score/articulation/dialogs/TempoChangeDlg.h"
#include "plugins/score/articulation/dialogs/tests/DialogScript.h"
#include "plugins/score/data/ScoreItem.h"

namespace zep::score {
namespace {

using GuitarSetups = SetupDialogs;

// Types one value into one field at a time, leaves the edit so that it is parsed, and reads the
// member back after OK. The whole table runs against both dialogs that share these fields.
TEST_P(GuitarSetups, TheVibratoFieldsHoldTheirRanges) {
  // Most values lie just outside or far beyond a limit and must land on it: 300 becomes 240 and
  // -20 becomes -16. The 5 for the down curve is in range and must pass unchanged. The limit of
  // 120 for the interval and the start delay is the second constructor argument used below.
  const struct {
    UINT edit;
    const char* typed;
    int CBendVibratoDlg::*member;
    int value;
  } cases[] = {
      {CBendVibratoDlg::kSpeedEdit, "0", &CBendVibratoDlg::m_speed, 1},
      {CBendVibratoDlg::kSpeedEdit, "300", &CBendVibratoDlg::m_speed, 240},
      {CBendVibratoDlg::kDepthEdit, "600", &CBendVibratoDlg::m_depth, 500},
      {CBendVibratoDlg::kDepthEdit, "800", &CBendVibratoDlg::m_depth, 500},
      {CBendVibratoDlg::kIntervalEdit, "0", &CBendVibratoDlg::m_interval, 1},
      {CBendVibratoDlg::kIntervalEdit, "999", &CBendVibratoDlg::m_interval, 120},
      {CBendVibratoDlg::kUpEdit, "-20", &CBendVibratoDlg::m_upCurve, -16},
      {CBendVibratoDlg::kDownEdit, "5", &CBendVibratoDlg::m_downCurve, 5},
      {CBendTimingDlg::kStartEdit, "200", &CBendVibratoDlg::m_startDelay, 120},
      {CBendTimingDlg::kAdvanceEdit, "-30", &CBendVibratoDlg::m_endAdvance, 0},
  };
  for (UINT id : {CChokeVibratoDlg::IDD, CGuitarVibratoDlg::IDD}) {
    for (const auto& c : cases) {
      CBendVibratoDlg dlg(id, 120);
      dlg.m_speed = 4;
      dlg.m_interval = 60;
      // The start and advance rows accept input only while switched on, and two of the cases type
      // into them.
      dlg.m_startOn = dlg.m_advanceOn = 1;
      // RunScript hands the script to one dialog and clears it, so it is set again before each
      // DoModal. The script also ends the modal loop by sending IDOK; capturing by reference works
      // because DoModal returns before the locals go away.
      g_script = [&](CDialog& d) {
        Type(d, c.edit, c.typed, true);
        d.SendMessage(WM_COMMAND, IDOK, 0);
      };
      ASSERT_EQ(dlg.DoModal(), IDOK);
      EXPECT_EQ(dlg.*c.member, c.value) << id << " " << c.typed;
    }
    // The two curve sliders are told apart.
    CBendVibratoDlg dlg(id, 120);
    dlg.m_upCurve = -3;
    dlg.m_downCurve = 3;
    g_script = [](CDialog& d) {
      auto* up = static_cast<CSliderCtrl*>(d.GetDlgItem(CBendVibratoDlg::kUpSlider));
      auto* down = static_cast<CSliderCtrl*>(d.GetDlgItem(CBendVibratoDlg::kDownSlider));
      // The slider runs from 0 to 32 with the value 0 at 16, so -3 stands at 13 and 3 at 19.
      EXPECT_EQ(up->GetPos(), 13);
      EXPECT_EQ(down->GetPos(), 19);
      // Moving a slider from code sends no notification, so the scroll message is sent by hand. It
      // carries the slider's handle, which is how the dialog can tell the two curves apart.
      // Position 32 means 32 - 16 = 16.
      down->SetPos(32);
      d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 32), reinterpret_cast<LPARAM>(down->GetSafeHwnd()));
      EXPECT_STREQ(Text(d, CBendVibratoDlg::kDownEdit), "16");
      // The other curve must not follow, neither in its edit here nor in its member after OK.
      EXPECT_STREQ(Text(d, CBendVibratoDlg::kUpEdit), "-3");
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_upCurve, -3);
    EXPECT_EQ(dlg.m_downCurve, 16);
  }
}

// Opens with the reset row on and the start row off, then reverses both. The edit and the spin of
// a row must change together, and the flags returned must match the final state.
TEST_P(GuitarSetups, ASwitchTurnsItsRowOnAndOff) {
  CGuitarVibratoDlg dlg(120);
  dlg.m_resetOn = 1;
  dlg.m_startDelay = 40;
  g_script = [](CDialog& d) {
    EXPECT_TRUE(Checked(d, CBendTimingDlg::kResetCheck));
    EXPECT_TRUE(Enabled(d, CBendTimingDlg::kResetEdit) && Enabled(d, CBendTimingDlg::kResetSpin));
    EXPECT_FALSE(Checked(d, CBendTimingDlg::kStartCheck));
    EXPECT_FALSE(Enabled(d, CBendTimingDlg::kStartEdit) || Enabled(d, CBendTimingDlg::kStartSpin));
    // Click sends only the notification, so the check mark expected next has to be set by the
    // dialog itself.
    Click(d, CBendTimingDlg::kStartCheck);
    EXPECT_TRUE(Checked(d, CBendTimingDlg::kStartCheck));
    EXPECT_TRUE(Enabled(d, CBendTimingDlg::kStartEdit) && Enabled(d, CBendTimingDlg::kStartSpin));
    Click(d, CBendTimingDlg::kResetCheck);
    EXPECT_FALSE(Enabled(d, CBendTimingDlg::kResetEdit) || Enabled(d, CBendTimingDlg::kResetSpin));
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_startOn, 1);
  EXPECT_EQ(dlg.m_resetOn, 0);
  EXPECT_EQ(dlg.m_startDelay, 40);  // kept while its row was off
}

// The same field takes negative values in the link dialog, down to minus its maximum, and stops at
// 0 in the two trill dialogs.
TEST_P(GuitarSetups, TheEndAdvanceIsSignedOnlyInTheLinkDialog) {
  // The maximum varies to show that the limit follows it on both sides: with 20, -30 becomes -20
  // and 45 becomes 20.
  const struct {
    UINT id;
    LONG maximum;
    const char* typed;
    int advance;
  } cases[] = {{CBendLinkDlg::IDD, 120, "-30", -30}, {CBendLinkDlg::IDD, 20, "-30", -20}, {CBendLinkDlg::IDD, 20, "45", 20},
               {CGuitarTrillDlg::IDD, 120, "-30", 0},  {CConnectedTrillDlg::IDD, 120, "-30", 0}};
  for (const auto& c : cases) {
    CBendLinkDlg link(c.maximum);
    CGuitarTrillDlg trill(c.maximum);
    CConnectedTrillDlg connected(c.maximum);
    // The three dialogs have different types but share the base that holds the tested members, so
    // all are built and only the one named by the id is run.
    CBendTimingDlg& dlg = c.id == CBendLinkDlg::IDD ? static_cast<CBendTimingDlg&>(link)
                          : c.id == CGuitarTrillDlg::IDD ? static_cast<CBendTimingDlg&>(trill)
                                                         : static_cast<CBendTimingDlg&>(connected);
    dlg.m_advanceOn = 1;
    g_script = [&](CDialog& d) {
      Type(d, CBendTimingDlg::kAdvanceEdit, c.typed, true);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_endAdvance, c.advance) << c.id << " " << c.maximum;
  }
  // The link dialog's own fields are checked once: an interval of 0 is raised to 1, and a curve of
  // -7 puts the slider at -7 + 16 = 9.
  CBendLinkDlg link(120);
  g_script = [](CDialog& d) {
    Type(d, CBendLinkDlg::kIntervalEdit, "0", true);
    Type(d, CBendLinkDlg::kCurveEdit, "-7", true);
    EXPECT_EQ(static_cast<CSliderCtrl*>(d.GetDlgItem(CBendLinkDlg::kCurveSlider))->GetPos(), 9);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(link.DoModal(), IDOK);
  EXPECT_EQ(link.m_interval, 1);
  EXPECT_EQ(link.m_curve, -7);
}

// The first table checks which item a stored depth opens with, the second which depth a chosen
// item stores.
TEST_P(GuitarSetups, TheTrillDepthIsOneOfSixAmounts) {
  const struct {
    // A depth between two amounts opens at the lower item: 250 at 2, 499 at 4 and 550 at 5. Item 0
    // covers 50 and also 75. The depths 0 and 700 both open at item 2.
    int depth, item;
  } opened[] = {{250, 2}, {700, 2}, {75, 0}, {50, 0}, {100, 1}, {499, 4}, {550, 5}, {0, 2}};
  for (const auto& c : opened) {
    CGuitarTrillDlg dlg(120);
    dlg.m_depth = c.depth;
    g_script = [&](CDialog& d) {
      EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(CGuitarTrillDlg::kDepth))->GetCurSel(), c.item) << c.depth;
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
  }
  // The items need not be even steps: item 0 stores 50, while items 3 and 5 store 300 and 500.
  const struct {
    int item, depth;
    const char* text;
    const char* english;
  } chosen[] = {{0, 50, "QU (1/2半音)", "QU (1/2 semitone)"},
                {3, 300, "1HU (3半音)", "1HU (3 semitones)"},
                {5, 500, "2HU (5半音)", "2HU (5 semitones)"}};
  for (const auto& c : chosen) {
    CGuitarTrillDlg dlg(120);
    dlg.m_depth = 200;
    // Starts on the second radio, so that the click on the first one below has a change to make
    // and m_movement must come back as 0.
    dlg.m_movement = 1;
    g_script = [&](CDialog& d) {
      auto* depth = static_cast<CComboBox*>(d.GetDlgItem(CGuitarTrillDlg::kDepth));
      depth->SetCurSel(c.item);
      CString text;
      depth->GetLBText(c.item, text);
      // The source holds the Japanese text in UTF-8 while the control returns code page 932, so
      // the expected text is converted before comparing.
      EXPECT_EQ(std::string(text), GetParam() == 1041 ? Utf8ToAnsi(c.text, 932) : std::string(c.english));
      // SetCurSel sends no notification, so the dialog is told of the new item by hand, as a
      // user's choice would do.
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CGuitarTrillDlg::kDepth, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(depth->GetSafeHwnd()));
      EXPECT_TRUE(Checked(d, CSwitchedSetupDlg::kSecondRadio));
      Click(d, CSwitchedSetupDlg::kFirstRadio);
      EXPECT_FALSE(Checked(d, CSwitchedSetupDlg::kSecondRadio));
      // Item 0 is used to try the lower limit of the speed, the other items the upper one: 0
      // becomes 1 and 999 becomes 240.
      Type(d, CGuitarTrillDlg::kSpeedEdit, c.item ? "999" : "0", true);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_depth, c.depth);
    EXPECT_EQ(dlg.m_movement, 0);
    EXPECT_EQ(dlg.m_speed, c.item ? 240 : 1);
  }
}

// The bare record on which the tests below build. The CArtParam setters take a record and return
// the changed one, which is why their calls nest.
CString TechniqueRecord() {
  CString r = CArtCurve::FillString(32);
  r.SetAt(0, 16);
  return r;
}

// Runs whole setup entries on records: each must show its lengths in clocks, store them back in
// ticks and leave the other section alone. One record carries both a bend and a link section, so
// writing to the wrong one would show.
TEST_P(GuitarSetups, TheEntriesWriteTheirSectionInTicks) {
  const CArtParam param;
  CNote note;
  // A choke on a single note edits the bend section; the link section stays as it was.
  CString record = param.SetBendInterval(param.SetBendUpCurve(TechniqueRecord(), -3), 479);
  record = param.SetLinkCurve(param.SetLinkInterval(record, 120), 5);
  record = param.SetBendResetDelay(param.SetBendResetDelayOn(record, 1), 40);
  g_script = [](CDialog& d) {
    // The lengths are divided by 4 for display: 479 gives 119 with the rest dropped, and 40 gives
    // 10. The curve is not a length and appears as stored.
    EXPECT_STREQ(Text(d, CBendLinkDlg::kCurveEdit), "-3");
    EXPECT_STREQ(Text(d, CBendLinkDlg::kIntervalEdit), "119");
    EXPECT_STREQ(Text(d, CBendTimingDlg::kResetEdit), "10");
    Type(d, CBendLinkDlg::kCurveEdit, "8", true);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  // The last value is the divisor between ticks and clocks: 480 ticks to the quarter are 120
  // clocks in the dialog.
  const SetupContext quarterOf120{480, nullptr, {}, 4};
  CString out = RunSetupDialog(54, &note, record, quarterOf120);
  LONG value = 0;
  ASSERT_TRUE(param.GetBendUpCurve(out, &value));
  EXPECT_EQ(value, 8);
  ASSERT_TRUE(param.GetBendInterval(out, &value));
  // The dialog returned 119 clocks, and 119 * 4 = 476, so a length that was not a multiple of 4
  // changes on OK even when nobody edited it.
  EXPECT_EQ(value, 476);
  ASSERT_TRUE(param.GetBendResetDelay(out, &value));
  EXPECT_EQ(value, 40);
  ASSERT_TRUE(param.GetLinkCurve(out, &value));
  // The link section was not shown and keeps its curve of 5 and its interval of 120.
  EXPECT_EQ(value, 5);
  ASSERT_TRUE(param.GetLinkInterval(out, &value));
  EXPECT_EQ(value, 120);
  // A slide edits the link section.
  g_script = [](CDialog& d) {
    EXPECT_STREQ(Text(d, CBendLinkDlg::kCurveEdit), "5");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  // The same record opened through another entry: 120 ticks become 30 clocks and return as 120,
  // and this time the bend curve must keep its -3.
  out = RunSetupDialog(67, &note, record, quarterOf120);
  ASSERT_TRUE(param.GetLinkInterval(out, &value));
  EXPECT_EQ(value, 120);
  ASSERT_TRUE(param.GetBendUpCurve(out, &value));
  EXPECT_EQ(value, -3);
  // The connected trill's speed is not a length: kept as it is.
  record = param.SetLinkCurve(param.SetLinkInterval(TechniqueRecord(), 6), 1);
  g_script = [](CDialog& d) {
    EXPECT_STREQ(Text(d, CConnectedTrillDlg::kSpeedEdit), "6");
    EXPECT_TRUE(Checked(d, CSwitchedSetupDlg::kSecondRadio));
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  out = RunSetupDialog(60, &note, record, quarterOf120);
  ASSERT_TRUE(param.GetLinkInterval(out, &value));
  EXPECT_EQ(value, 6);
  // A hairpin's interval: 479 ticks shown as 119 clocks, stored back as 476.
  CString dyn = CArtCurve::FillString(7);
  dyn.SetAt(0, 16);
  dyn = param.SetDynInterval(dyn, 479);
  g_script = [](CDialog& d) {
    EXPECT_STREQ(Text(d, CDynamicsCurveDlg::kIntervalEdit), "119");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  out = RunSetupDialog(2, &note, dyn, quarterOf120);
  ASSERT_TRUE(param.GetDynInterval(out, &value));
  EXPECT_EQ(value, 476);
  // The hammer-on's second switch is its end advance; Cancel stores nothing.
  record = param.SetLinkEndAdvance(param.SetLinkEndAdvanceOn(TechniqueRecord(), 1), 20);
  g_script = [](CDialog& d) {
    EXPECT_TRUE(Checked(d, CHammerOnDlg::kAdvanceCheck));
    EXPECT_STREQ(Text(d, CHammerOnDlg::kAdvanceEdit), "5");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  out = RunSetupDialog(62, &note, record, quarterOf120);
  ASSERT_TRUE(param.GetLinkEndAdvance(out, &value));
  EXPECT_EQ(value, 20);
  g_script = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); };
  // An empty result is how a cancelled setup is told from a stored one.
  EXPECT_TRUE(RunSetupDialog(71, &note, record, quarterOf120).IsEmpty());
}

// ---- The tempo change ----

// A song in 3/4 from measure 5 on (in 4/4 before), one clock to the tick, with keys held.
class ThreeFourDlg : public CTempoChangeDlg {
 public:
  // Without a document the base converts positions in 4/4 and gives each beat the full quarter.
  // Only the beat limit changes in this class, so ticks computed from measure 5 on still count
  // four beats to a measure.
  explicit ThreeFourDlg(LONG quarter) : CTempoChangeDlg(quarter, nullptr) {}
  int BeatsIn(int measure) const override { return measure >= 5 ? 3 : 4; }
  bool IsKeyDown(int key) const override { return key == m_held; }
  // 0 equals neither Shift nor Control, so the spin then steps by measures.
  int m_held = 0;
};

// Each text is typed and left, then checked in the edit, in m_endText and as ticks in m_endTime.
TEST_P(GuitarSetups, TheEndLocationKeepsWithinTheMeterAndAfterTheStart) {
  const LONG q = 480;
  // With the start at 0003:1:120, measure 2 is raised to 3, but beat 4 lies after the start and
  // keeps its tick of 100. A lone 12 gets beat 1 and tick 0. Beat 5 is cut to 3 where the meter
  // has three beats, and tick 999 to 479. An empty text reads as zeros and ends at the start
  // itself.
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {{"2:4:100", "0003:4:100"}, {"12", "0012:1:000"}, {"0007:5:000", "0007:3:000"}, {"3:1:0", "0003:1:120"},
               {"4:2:999", "0004:2:479"}, {"20000:1:0", "9999:1:000"}, {"8.2.5.7", "0008:2:005"}, {"", "0003:1:120"}};
  for (const auto& c : cases) {
    ThreeFourDlg dlg(q);
    dlg.m_startTime = 8 * q + 120;  // 0003:1:120
    dlg.m_endTime = 9 * q;
    g_script = [&](CDialog& d) {
      EXPECT_STREQ(Text(d, CTempoChangeDlg::kStart), "0003:1:120");
      EXPECT_STREQ(Text(d, CTempoChangeDlg::kEndEdit), "0003:2:000");
      Type(d, CTempoChangeDlg::kEndEdit, c.typed, true);
      EXPECT_STREQ(Text(d, CTempoChangeDlg::kEndEdit), c.shown) << c.typed;
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.m_endText, c.shown);
    EXPECT_EQ(dlg.m_endTime, dlg.PositionToTicks(dlg.ParseEndLocation(c.shown)));
  }
}

// Covers a step in each mode, with the borrow and carry at beat and measure borders and the stops
// at the start and at measure 9999.
TEST_P(GuitarSetups, TheEndLocationSpinStepsByTheHeldKey) {
  const LONG q = 480;
  // Crossing from measure 4 into 5 or from 8 into 7 uses the beats of the measure stepped into:
  // 0008:1:000 goes back to beat 3, 0004:1:000 to beat 4. At the outer limits the tick wraps
  // inside its beat, so 0003:1:000 becomes 0003:1:479 and 9999:3:479 becomes 9999:3:000.
  const struct {
    int held;
    const char* from;
    int delta;
    const char* to;
  } cases[] = {
      {0, "0008:1:000", -1, "0007:1:000"},       {0, "0003:1:200", -1, "0003:1:200"},
      {VK_SHIFT, "0008:1:000", -1, "0007:3:000"}, {VK_SHIFT, "0004:1:000", -1, "0003:4:000"},
      {VK_SHIFT, "0004:4:000", 1, "0005:1:000"},  {VK_CONTROL, "0004:1:000", -1, "0003:4:479"},
      {VK_CONTROL, "0004:2:479", 1, "0004:3:000"}, {VK_CONTROL, "0003:1:000", -1, "0003:1:479"},
      {VK_CONTROL, "9999:3:479", 1, "9999:3:000"}, {0, "9999:1:000", 1, "9999:1:000"},
  };
  for (const auto& c : cases) {
    ThreeFourDlg dlg(q);
    dlg.m_startTime = 8 * q;  // 0003:1:000
    dlg.m_endTime = 9 * q;
    dlg.m_held = c.held;
    g_script = [&](CDialog& d) {
      // Leaving the edit is what puts the typed position into m_end; the spin steps from there and
      // not from the text.
      Type(d, CTempoChangeDlg::kEndEdit, c.from, true);
      static_cast<CSpinButtonCtrl*>(d.GetDlgItem(CTempoChangeDlg::kEndSpin))->Step(c.delta);
      EXPECT_STREQ(Text(d, CTempoChangeDlg::kEndEdit), c.to) << c.held << " " << c.from << " " << c.delta;
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
  }
}

// First the limits of the tempo and interval fields, then the radio pair that enables the curve
// controls.
TEST_P(GuitarSetups, TheTempoChangeTypeSwitchesTheCurveControls) {
  const struct {
    UINT edit;
    const char* typed;
    int CTempoChangeDlg::*member;
    int value;
  } cases[] = {{CTempoChangeDlg::kFinalEdit, "5", &CTempoChangeDlg::m_finalTempo, 20},
               {CTempoChangeDlg::kFinalEdit, "400", &CTempoChangeDlg::m_finalTempo, 300},
               {CTempoChangeDlg::kInitialEdit, "-90", &CTempoChangeDlg::m_initialTempo, 20},
               {CTempoChangeDlg::kIntervalEdit, "0", &CTempoChangeDlg::m_interval, 1},
               {CTempoChangeDlg::kIntervalEdit, "5000", &CTempoChangeDlg::m_interval, 480}};
  for (const auto& c : cases) {
    CTempoChangeDlg dlg(480, nullptr);
    // The interval edit is enabled only for a continuous change, so the type is set before typing.
    dlg.m_type = 1;
    g_script = [&](CDialog& d) {
      Type(d, c.edit, c.typed, true);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.*c.member, c.value) << c.typed;
  }
  CTempoChangeDlg dlg(480, nullptr);
  dlg.m_type = 1;
  dlg.m_curve = 4;
  dlg.m_interval = 120;
  g_script = [](CDialog& d) {
    EXPECT_TRUE(Checked(d, 31729));
    for (UINT id : {31714u, 31713u, 31703u, 31704u, 31753u, 31754u, 31755u}) EXPECT_TRUE(Enabled(d, id)) << id;
    // Going to the first type must disable all seven controls without clearing what they hold: the
    // curve and the interval are still 4 and 120 after OK.
    Click(d, 31728);
    EXPECT_FALSE(Checked(d, 31729));
    for (UINT id : {31714u, 31713u, 31703u, 31704u, 31753u, 31754u, 31755u}) EXPECT_FALSE(Enabled(d, id)) << id;
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_type, 0);
  EXPECT_EQ(dlg.m_curve, 4);
  EXPECT_EQ(dlg.m_interval, 120);
}

// Runs the tempo entry on a record and checks that the edited end and type are stored while the
// start, the interval and both tempos come back unchanged.
TEST_P(GuitarSetups, TheTempoEntryMovesTheEndButNotTheStart) {
  const CArtParam param;
  CString record = CArtCurve::FillString(20);
  record.SetAt(0, 16);
  // In 4/4 with 480 to the quarter, the start of 480 is beat 2 of measure 1 and the end of 1920 is
  // the first beat of measure 2.
  record = param.SetTempoStartTime(param.SetTempoEndTime(record, 4 * 480), 480);
  record = param.SetTempoStart(param.SetTempoEnd(param.SetTempoInterval(record, 480), 60), 120);
  CMark mark;
  g_script = [](CDialog& d) {
    EXPECT_STREQ(Text(d, CTempoChangeDlg::kStart), "0001:2:000");
    EXPECT_STREQ(Text(d, CTempoChangeDlg::kEndEdit), "0002:1:000");
    Type(d, CTempoChangeDlg::kEndEdit, "3:2:0", true);
    Click(d, 31729);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  // The divisor is 1 here, so ticks and clocks are the same and nothing is rounded.
  const CString out = RunSetupDialog(51, &mark, record, {480, nullptr, {}, 1});
  LONG start = 0, end = 0, interval = 0, from = 0, to = 0;
  BYTE type = 0;
  ASSERT_TRUE(param.GetTempoStartTime(out, &start) && param.GetTempoEndTime(out, &end) &&
              param.GetTempoInterval(out, &interval) && param.GetTempoType(out, &type) &&
              param.GetTempoStart(out, &from) && param.GetTempoEnd(out, &to));
  EXPECT_EQ(start, 480);
  // 3:2:0 is two full measures and one beat, which is 9 quarters.
  EXPECT_EQ(end, 9 * 480);
  EXPECT_EQ(interval, 480);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(from, 120);
  EXPECT_EQ(to, 60);
}

// Shoot creates each dialog without a modal loop, so no script is needed and the members set here
// are what the picture shows. The file name carries the id and the language, so the two runs do
// not overwrite each other.
TEST_P(GuitarSetups, ScreenshotsOfTheGuitarAndTempoDialogs) {
  CChokeVibratoDlg choke(120);
  choke.m_speed = 4;
  choke.m_depth = 50;
  choke.m_interval = 60;
  choke.m_upCurve = -16;
  choke.m_downCurve = 3;
  choke.m_resetOn = 1;
  Shoot(choke, CChokeVibratoDlg::IDD, GetParam());
  CGuitarVibratoDlg vibrato(120);
  vibrato.m_speed = 4;
  vibrato.m_depth = 30;
  vibrato.m_interval = 60;
  Shoot(vibrato, CGuitarVibratoDlg::IDD, GetParam());
  CBendLinkDlg link(120);
  link.m_curve = -3;
  link.m_interval = 120;
  link.m_resetOn = 1;
  Shoot(link, CBendLinkDlg::IDD, GetParam());
  CHammerOnDlg hammer(120);
  hammer.m_resetOn = 1;
  Shoot(hammer, CHammerOnDlg::IDD, GetParam());
  CGuitarTrillDlg trill(120);
  trill.m_speed = 4;
  trill.m_depth = 200;
  Shoot(trill, CGuitarTrillDlg::IDD, GetParam());
  CConnectedTrillDlg connected(120);
  connected.m_speed = 4;
  Shoot(connected, CConnectedTrillDlg::IDD, GetParam());
  CTempoChangeDlg tempo(480, nullptr);
  tempo.m_initialTempo = 120;
  tempo.m_finalTempo = 60;
  tempo.m_interval = 480;
  // A continuous change is chosen so that the curve and interval controls appear enabled.
  tempo.m_type = 1;
  tempo.m_startTime = 4 * 480;
  // 5880 ticks are three bars of 1920 and 120 more, shown as 0004:1:120.
  tempo.m_endTime = 12 * 480 + 120;
  Shoot(tempo, CTempoChangeDlg::IDD, GetParam());
}

// Each test runs once per language. SetUp passes the value to the toolkit, with 1041 for Japanese,
// so expectations on texts must ask GetParam.
INSTANTIATE_TEST_SUITE_P(BothLanguages, GuitarSetups, ::testing::Values(LANGID{1033}, LANGID{1041}));

}  // namespace
}  // namespace zep::score
