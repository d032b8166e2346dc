// The articulation setup dialogs headless, in both languages, driven while they are modal:
// a field validated when its edit loses the focus, OK refusing a value out of range, the spin
// at its minimum, the slider, Cancel.
#include <gtest/gtest.h>


#include <functional>
#include <string>
#include <vector>

#include "platform/afx/ui/Controls.h"
#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/articulation/dialogs/SetupDialog.h"
#include "plugins/score/articulation/dialogs/tests/DialogScript.h"

namespace zep::score {

// The application object stands at namespace scope, so it is constructed before the first test
// opens a dialog and outlives the last one.
CWinApp theApp("ZepScoreSetupTest");

namespace {

// DoModal blocks until the dialog ends, so each case hands its steps over in g_script beforehand
// and checks the dialog's member and the collected boxes afterwards.
TEST_P(SetupDialogs, TheLevelDialogValidatesItsExpression) {
  // The value is compared only where the result is IDOK. The boxes field is the number of message
  // boxes the whole run of the dialog may put up.
  struct Case {
    const char* what;
    int start;
    std::function<void(CDialog&)> play;
    INT_PTR result;
    int value;
    size_t boxes;
  };
  const Case cases[] = {
      {"typed 300, left", 64,
       [](CDialog& d) {
         // The last argument makes the edit lose the focus, which is when the text is corrected:
         // 300 becomes 127, and the slider follows to the same value before OK is sent.
         Type(d, CDynamicsDlg::kEdit, "300", true);
         CString shown;
         d.GetDlgItemText(CDynamicsDlg::kEdit, shown);
         EXPECT_STREQ(shown, "127");
         EXPECT_EQ(static_cast<CSliderCtrl*>(d.GetDlgItem(CDynamicsDlg::kSlider))->GetPos(), 127);
         d.SendMessage(WM_COMMAND, IDOK, 0);
       },
       IDOK, 127, 0},
      {"typed -5, left", 64,
       [](CDialog& d) {
         // The low end is handled like the high one: -5 becomes 0 when the field is left, so OK
         // finds a valid value and no box appears.
         Type(d, CDynamicsDlg::kEdit, "-5", true);
         d.SendMessage(WM_COMMAND, IDOK, 0);
       },
       IDOK, 0, 0},
      {"Enter on a typed 300", 64,
       [](CDialog& d) {
         // Here the focus stays in the edit, so nothing has corrected the 300 when OK arrives. OK
         // puts up one box and keeps the dialog open, and the script has to cancel it or DoModal
         // would not return.
         Type(d, CDynamicsDlg::kEdit, "300", false);
         d.SendMessage(WM_COMMAND, IDOK, 0);  // refused: the dialog stays
         d.SendMessage(WM_COMMAND, IDCANCEL, 0);
       },
       IDCANCEL, 64, 1},
      {"spin down at the minimum", 0,
       [](CDialog& d) {
         // One step down from 0 must stay at 0 rather than wrap or go negative.
         static_cast<CSpinButtonCtrl*>(d.GetDlgItem(CDynamicsDlg::kSpin))->Step(-1);
         d.SendMessage(WM_COMMAND, IDOK, 0);
       },
       IDOK, 0, 0},
      {"slider", 10,
       [](CDialog& d) {
         auto* slider = static_cast<CSliderCtrl*>(d.GetDlgItem(CDynamicsDlg::kSlider));
         slider->SetPos(90);
         // SetPos moves the thumb without telling the parent. The script therefore sends the
         // scroll message a user's drag would cause, and the handler for it copies the 90 into the
         // edit.
         d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 90), reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
         CString shown;
         d.GetDlgItemText(CDynamicsDlg::kEdit, shown);
         EXPECT_STREQ(shown, "90");
         d.SendMessage(WM_COMMAND, IDOK, 0);
       },
       IDOK, 90, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list of boxes is shared by all cases, so it is emptied here to let the count below
    // belong to this case alone.
    g_boxes.clear();
    CDynamicsDlg dlg;
    dlg.m_expression = c.start;
    g_script = c.play;
    EXPECT_EQ(dlg.DoModal(), c.result);
    if (c.result == IDOK) {
      EXPECT_EQ(dlg.m_expression, c.value);
    }
    EXPECT_EQ(g_boxes.size(), c.boxes);
  }
}

TEST_P(SetupDialogs, TheRateDialogsHoldTheirRanges) {
  // The same text ends differently by kind: 120 is cut to 100 for kind 28 but stays 120 for kind
  // 29, whose top is 150. Zero and negative input both end at 1.
  const struct {
    BYTE kind;
    const char* typed;
    LONG rate;
  } cases[] = {{28, "0", 1}, {28, "120", 100}, {29, "120", 120}, {29, "500", 150}, {30, "-3", 1}, {32, "250", 100}};
  const CArtParam param;
  CString record = CArtCurve::FillString(21);
  record.SetAt(0, 16);
  // The starting rate of 30 is none of the expected results, so a record returned unchanged cannot
  // pass.
  record = param.SetStaccatoRate(record, 30);
  CNote note;
  for (const auto& c : cases) {
    // Capturing by reference works because RunSetupDialog returns only after the dialog has
    // closed, while c is still alive.
    g_script = [&](CDialog& d) {
      Type(d, CRateDlg::kEdit, c.typed, true);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    const CString out = RunSetupDialog(c.kind, &note, record);
    LONG rate = 0;
    ASSERT_TRUE(param.GetStaccatoRate(out, &rate)) << int{c.kind} << " " << c.typed;
    EXPECT_EQ(rate, c.rate) << int{c.kind} << " " << c.typed;
  }
}

// A record whose rate cannot be read: the staccato and tenuto dialogs still open, on their own
// value, and OK gives the record back as it was; the fermata's dialog does not open.
TEST_P(SetupDialogs, WithoutARateOnlyTheFermataSetupGivesUp) {
  CString record = CArtCurve::FillString(32);  // a technique's record: no rate in it
  record.SetAt(0, 16);
  CNote note;
  for (BYTE kind : {28, 29, 30, 31, 32}) {
    // The flag tells a dialog that never opened from one that was cancelled, since RunSetupDialog
    // returns an empty string for both.
    bool opened = false;
    CString shown;
    g_script = [&](CDialog& d) {
      opened = true;
      d.GetDlgItemText(CRateDlg::kEdit, shown);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    const CString out = RunSetupDialog(kind, &note, record);
    EXPECT_EQ(opened, kind != 32) << int{kind};
    // For the four kinds that open, OK must not write the displayed 1 into the record. For kind 32
    // the answer is the empty string.
    EXPECT_STREQ(out, kind != 32 ? record : CString()) << int{kind};
    if (opened) {
      EXPECT_STREQ(shown, "1") << int{kind};
    }
  }
}

// Result is original plus offset, held at 127, and editing either side recomputes the other. The
// member that leaves the dialog is the offset.
TEST_P(SetupDialogs, TheAccentDialogCouplesOffsetAndResult) {
  const struct {
    const char* what;
    int original, offset;
    std::function<void(CDialog&)> play;
    // The offset expected after OK. In the last case a typed result of 110 over an original of 80
    // gives 30.
    int wantOffset;
  } cases[] = {
      {"an offset past the top", 100, 40,
       [](CDialog& d) {
         CString shown;
         d.GetDlgItemText(CAccentDlg::kResultEdit, shown);
         // 100 and 40 make 140, so the result already shows the top value of 127 when the dialog
         // opens.
         EXPECT_STREQ(shown, "127");
         // Leaving the offset field cuts it to what still fits: 127 less 100 is 27.
         Type(d, CAccentDlg::kOffsetEdit, "40", true);
         d.GetDlgItemText(CAccentDlg::kOffsetEdit, shown);
         EXPECT_STREQ(shown, "27");
       },
       27},
      {"the slider below the original", 64, 10,
       [](CDialog& d) {
         auto* slider = static_cast<CSliderCtrl*>(d.GetDlgItem(CAccentDlg::kResultSlider));
         slider->SetPos(20);
         d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 20), reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
         // An accent cannot go below its original, so the handler pushes the thumb from 20 back to
         // 64, which leaves an offset of 0.
         EXPECT_EQ(slider->GetPos(), 64);
       },
       0},
      {"a typed result", 80, 0, [](CDialog& d) { Type(d, CAccentDlg::kResultEdit, "110", true); }, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CAccentDlg dlg(c.original);
    dlg.m_offset = c.offset;
    g_script = [&](CDialog& d) {
      c.play(d);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_offset, c.wantOffset);
  }
}

TEST_P(SetupDialogs, TheHairpinDialogHoldsItsIntervalAndCurve) {
  const struct {
    UINT edit;
    const char* typed;
    // A pointer to member lets one table check three different fields; it is read back below
    // through dlg.*c.member.
    int CDynamicsCurveDlg::*member;
    // The value after leaving the field and OK. The text 2x1 ends as 16 and not 2, which fits the
    // x being dropped and the remaining 21 being held to the top of the curve's range.
    int value;
  } cases[] = {{CDynamicsCurveDlg::kIntervalEdit, "0", &CDynamicsCurveDlg::m_interval, 1},
               {CDynamicsCurveDlg::kIntervalEdit, "9999", &CDynamicsCurveDlg::m_interval, 480},
               {CDynamicsCurveDlg::kCurveEdit, "2x1", &CDynamicsCurveDlg::m_curve, 16},
               {CDynamicsCurveDlg::kCurveEdit, "-20", &CDynamicsCurveDlg::m_curve, -16},
               {CDynamicsCurveDlg::kStartEdit, "300", &CDynamicsCurveDlg::m_start, 127}};
  for (const auto& c : cases) {
    // The constructor argument is the upper bound of the interval: 9999 comes back as 480.
    CDynamicsCurveDlg dlg(480);
    // 240 is neither bound, so both interval cases have to change it to pass.
    dlg.m_interval = 240;
    g_script = [&](CDialog& d) {
      Type(d, c.edit, c.typed, true);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.*c.member, c.value) << c.typed;
  }
  // The curve slider: 0 is -16, 32 is 16.
  CDynamicsCurveDlg dlg(480);
  g_script = [](CDialog& d) {
    auto* slider = static_cast<CSliderCtrl*>(d.GetDlgItem(CDynamicsCurveDlg::kCurveSlider));
    // A new dialog has the thumb in the middle, which is a curve of 0; the position is the curve
    // plus 16.
    EXPECT_EQ(slider->GetPos(), 16);
    slider->SetPos(0);
    d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_curve, -16);
}

TEST_P(SetupDialogs, TheArpeggioAndTrillDialogsHoldTheirRanges) {
  CArpeggioDlg arpeggio(240);
  arpeggio.m_length = 1000;  // shown as at most the chord's span
  g_script = [](CDialog& d) {
    CString shown;
    d.GetDlgItemText(CArpeggioDlg::kLengthEdit, shown);
    EXPECT_STREQ(shown, "240");
    d.GetDlgItemText(CArpeggioDlg::kMaximum, shown);
    EXPECT_STREQ(shown, "240");
    // The text x-3 ends as 3, so neither the letter nor the minus sign behind it survives.
    Type(d, CArpeggioDlg::kCurveEdit, "x-3", true);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(arpeggio.DoModal(), IDOK);
  // OK stores the length as it was shown, so the 1000 becomes 240 although nobody touched that
  // field.
  EXPECT_EQ(arpeggio.m_length, 240);
  EXPECT_EQ(arpeggio.m_curve, 3);
  // A null typed text leaves the edit alone, which shows that an empty given text becomes speed 1.
  // Typed speeds are held between 1 and 7.
  const struct {
    const char* given;
    const char* typed;
    int speed;
  } cases[] = {{"", nullptr, 1}, {"4", "9", 7}, {"4", "-2", 1}};
  for (const auto& c : cases) {
    CTrillDlg trill(c.given);
    g_script = [&](CDialog& d) {
      if (c.typed) Type(d, CTrillDlg::kEdit, c.typed, true);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(trill.DoModal(), IDOK);
    // Streaming a null character pointer is undefined, so an empty text stands in for it.
    EXPECT_EQ(trill.m_speed, c.speed) << c.given << " " << (c.typed ? c.typed : "");
  }
}

TEST_P(SetupDialogs, TheSetupEntryWritesTheRecordOnlyOnOk) {
  const CArtParam param;
  CString record = CArtCurve::FillString(7);
  record.SetAt(0, 16);
  record = param.SetDynStart(record, 40);
  CMark mark;
  for (bool ok : {true, false}) {
    // Both passes type 100 and leave the field, so Cancel has to discard a value that was already
    // validated.
    g_script = [ok](CDialog& d) {
      Type(d, CDynamicsDlg::kEdit, "100", true);
      d.SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    };
    const CString out = RunSetupDialog(10, &mark, record);
    if (!ok) {
      // An empty string is how the caller learns that there is nothing to write; a record is never
      // empty.
      EXPECT_TRUE(out.IsEmpty());
      continue;
    }
    BYTE value = 0;
    ASSERT_TRUE(param.GetDynStart(out, &value));
    EXPECT_EQ(value, 100);
  }
  EXPECT_TRUE(RunSetupDialog(64, &mark, record).IsEmpty());  // a kind without a dialog
}

TEST_P(SetupDialogs, TheArpeggioSetupReachesAtMostTheFirstEnteringNote) {
  // A chord entering upward: the clicked E is longer than the C that enters first, whose length
  // is the most the chord may take to enter.
  const CArtParam param;
  CArt group(1);
  // Adds a note to the group and returns it for later use. All notes get the number 0 on their
  // line, which makes them one chord.
  auto chordNote = [&](BYTE pitch, DWORD length) {
    auto* n = new CNote;
    n->m_pitch = pitch;
    n->m_length = length;
    n->SetLine(1, 5, 0);
    group.m_objects.Append(n);
    return n;
  };
  CNote* clicked = chordNote(64, 960);
  chordNote(60, 240);
  chordNote(67, 480);
  CString record = CArtCurve::FillString(21);
  record.SetAt(0, 16);
  record = param.SetSpanLength(record, 100);
  // With the group at hand the maximum is the 240 of the lowest note, the first to enter. Without
  // it only the clicked note is known, and its own 960 is the limit.
  for (const auto& [holder, maximum] : {std::pair<const CArt*, const char*>{&group, "240"}, {nullptr, "960"}}) {
    // The init capture is needed because a structured binding cannot be captured directly before
    // C++20.
    g_script = [maximum = maximum](CDialog& d) {
      CString shown;
      d.GetDlgItemText(CArpeggioDlg::kMaximum, shown);
      EXPECT_STREQ(shown, maximum);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    SetupContext context;
    context.clockUnit = 1;
    context.group = holder;
    EXPECT_FALSE(RunSetupDialog(23, clicked, record, context).IsEmpty());
  }
  // A note whose arpeggio line has no number has no chord: no dialog opens, nothing is set up.
  CNote* unnumbered = chordNote(72, 480);
  // The helper has just put the note on the line with number 0; -1 takes the number away while the
  // note stays in the group.
  unnumbered->SetLine(1, 5, -1);
  g_script = [](CDialog& d) {
    ADD_FAILURE() << "a dialog opened";
    // OK is still sent after the failure is recorded, so an unexpected dialog closes instead of
    // blocking the run.
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  SetupContext context;
  context.clockUnit = 1;
  context.group = &group;
  EXPECT_TRUE(RunSetupDialog(23, unnumbered, record, context).IsEmpty());
}

// Members are set before each Shoot call so that the pictures show filled fields. The language
// goes along as a parameter, which gives one set of pictures per language.
TEST_P(SetupDialogs, ScreenshotsOfTheDialogs) {
  CDynamicsDlg level;
  level.m_expression = 80;
  Shoot(level, CDynamicsDlg::IDD, GetParam());
  CStaccatoDlg staccato;
  staccato.m_rate = 30;
  Shoot(staccato, CStaccatoDlg::IDD, GetParam());
  CTenutoDlg tenuto;
  tenuto.m_rate = 100;
  Shoot(tenuto, CTenutoDlg::IDD, GetParam());
  CFermataDlg fermata;
  fermata.m_rate = 50;
  Shoot(fermata, CFermataDlg::IDD, GetParam());
  CAccentDlg accent(80);
  accent.m_offset = 20;
  Shoot(accent, CAccentDlg::IDD, GetParam());
  CDynamicsCurveDlg hairpin(480);
  hairpin.m_start = 80;
  hairpin.m_end = 127;
  hairpin.m_interval = 480;
  Shoot(hairpin, CDynamicsCurveDlg::IDD, GetParam());
  CArpeggioDlg arpeggio(480);
  arpeggio.m_length = 120;
  Shoot(arpeggio, CArpeggioDlg::IDD, GetParam());
  CTrillDlg trill("5");
  Shoot(trill, CTrillDlg::IDD, GetParam());
  CFortePianoDlg fp;
  fp.m_start = 127;
  fp.m_end = 96;
  Shoot(fp, CFortePianoDlg::IDD, GetParam());
}

// Each test above runs twice, once for US English (1033) and once for Japanese (1041).
INSTANTIATE_TEST_SUITE_P(BothLanguages, SetupDialogs, ::testing::Values(LANGID{1033}, LANGID{1041}));

}  // namespace
}  // namespace zep::score
