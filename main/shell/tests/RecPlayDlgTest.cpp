// Setup > Record/Playback in the program on a real song: what OK hands the song and keeps in the
// application, the folder as it is kept, and the punch positions kept in order by their spins
// (but not when typed), through the song's own measure, beat and tick fields.
#include <gtest/gtest.h>

#include <functional>

#include "main/dialogs/settings/RecPlayDlg.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;

// Drives the modal dialog from inside: the listener finds it as it opens, runs fn on it and then
// presses OK. The count in shown lets a test notice that the dialog never came up.
struct Script {
  std::function<void(CRecPlayDlg&)> fn;
  int shown = 0;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<Script*>(self);
    // The end of a modal loop and windows of another class, such as a message box, give null here
    // and are passed over.
    auto* d = begin && modal ? dynamic_cast<CRecPlayDlg*>(CWnd::FromHandle(modal)) : nullptr;
    if (!d) return;
    ++s->shown;
    if (s->fn) s->fn(*d);
    // Posted and not sent, so OK waits in the queue until this listener has returned.
    d->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
};

class RecPlayDlgTest : public zep::shell::test::ShellTest {
 protected:
  // SendMessage returns only after the dialog has closed, so callers can check the song and the
  // profile straight away. The listener holds a pointer to the caller's Script and is removed
  // before that goes out of scope.
  int Run(CMainFrame* frame, Script& s) {
    AfxAddModalListener(&Script::OnModal, &s);
    frame->SendMessage(WM_COMMAND, 32799, 0);
    AfxRemoveModalListener(&Script::OnModal, &s);
    return s.shown;
  }
  static void Spin(CRecPlayDlg& d, UINT spin, int steps) {
    auto* s = static_cast<CSpinButtonCtrl*>(d.GetDlgItem(static_cast<int>(spin)));
    // Moves one step at a time, with the sign of steps as the direction, so the dialog reacts to
    // each step as it would to single clicks.
    for (int i = 0; i < std::abs(steps); ++i) s->Step(steps > 0 ? 1 : -1);
  }
  static void SetPunch(CBrevanoDoc* song, int in, int out) {
    // Reads the whole record settings first, so that only the two punch positions change.
    CBrevanoDoc::RecordSettings r = song->GetRecordSettings();
    r.punchIn = in;
    r.punchOut = out;
    song->SetRecordSettings(r);
  }
};

TEST(RecPlayFolder, KeptWithoutTrailingSeparatorsAndTheProgramsWhenEmpty) {
  // The program's folder is passed with a trailing slash, yet the empty row expects it without
  // one: the fallback is trimmed too. Both kinds of slash count as separators.
  const std::pair<const char*, const char*> rows[] = {
      {"/tmp/rec", "/tmp/rec"}, {"/tmp/rec///", "/tmp/rec"}, {"C:\\Rec\\\\", "C:\\Rec"}, {"", "/opt/zep"}};
  for (auto [typed, kept] : rows) EXPECT_STREQ(CRecPlayDlg::KeptFolder(typed, "/opt/zep/"), kept) << typed;
}

TEST_F(RecPlayDlgTest, OkHandsAllTenToTheSongAndTheApplication) {
  CMainFrame* frame = NewSong();
  CBrevanoDoc* song = App().GetActiveSong();
  // Starts as true so that the check after Run fails if the script never got to read the button.
  bool velocityEnabled = true;
  Script s;
  s.fn = [&](CRecPlayDlg& d) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CRecPlayDlg::kStep, BN_CLICKED), 0);
    d.CheckDlgButton(CRecPlayDlg::kKeyboardVelocity, 1);
    // Realtime again: the check stays, only disabled.
    d.CheckRadioButton(CRecPlayDlg::kRealtime, CRecPlayDlg::kStep, CRecPlayDlg::kRealtime);
    // CheckRadioButton only sets the marks, so the click that the dialog reacts to is sent
    // separately.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CRecPlayDlg::kRealtime, BN_CLICKED), 0);
    velocityEnabled = d.GetDlgItem(CRecPlayDlg::kKeyboardVelocity)->IsWindowEnabled();
    d.CheckRadioButton(CRecPlayDlg::kOverdub, CRecPlayDlg::kLastType, CRecPlayDlg::kReplace);
    d.SetDlgItemText(CRecPlayDlg::kLeadIn, "3");
    d.CheckDlgButton(CRecPlayDlg::kPlayDuringLeadIn, 0);
    d.CheckDlgButton(CRecPlayDlg::kEventChase, 1);
    d.SetDlgItemText(CRecPlayDlg::kFolder, "/tmp/takes//");
    d.SetDlgItemText(CRecPlayDlg::kFileName, "take");
  };
  ASSERT_EQ(Run(frame, s), 1);
  EXPECT_FALSE(velocityEnabled);
  const ProfileSettings& p = App().Profile();
  EXPECT_EQ(p.recMode, 0);
  EXPECT_EQ(p.recType, 1);
  // The check was set while Step was chosen and is still stored as 1, although its button was
  // disabled when OK came.
  EXPECT_EQ(p.keyboardVelocity, 1);
  EXPECT_EQ(p.precount, 3);
  EXPECT_EQ(p.playDuringPrecount, 0);
  EXPECT_EQ(p.eventChase, 1);
  EXPECT_EQ(p.recordFolder, "/tmp/takes");
  EXPECT_EQ(p.recordFileName, "take");
  EXPECT_EQ(song->GetRecordSettings().type, 1);
  EXPECT_TRUE(song->GetRecordSettings().keyboardVelocity);
  EXPECT_EQ(song->Settings().recordPlayback.leadInMeasures, 3);
  EXPECT_EQ(song->Settings().recordPlayback.eventChase, 1);
  EXPECT_EQ(song->Settings().audioRecordFolder, "/tmp/takes");
  EXPECT_EQ(song->Settings().audioRecordName, "take");
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

TEST_F(RecPlayDlgTest, PunchSpinsKeepInBeforeOutAndTypedPositionsStay) {
  CMainFrame* frame = NewSong();
  CBrevanoDoc* song = App().GetActiveSong();
  // One measure of the new song is four beats of 960 ticks, 3840 in all.
  constexpr int kMeasure = 4 * 960;
  struct Row {
    const char* name;
    int in, out;
    UINT spin;
    int steps;
    int keptIn, keptOut;
  };
  // In the first row punch in goes from 0 to 7680, past punch out at 3840, and takes it along to
  // 7680. In the second, punch out drops from 11520 to 3840, below punch in at 7680, which follows
  // it down. In the third, 3840 is still before 11520, so punch out stays.
  const Row rows[] = {
      {"punch in spun past punch out", 0, kMeasure, CRecPlayDlg::kPunchInSpinFirst, 2, 2 * kMeasure, 2 * kMeasure},
      {"punch out spun below punch in", 2 * kMeasure, 3 * kMeasure, CRecPlayDlg::kPunchOutSpinFirst, -2, kMeasure, kMeasure},
      {"inside the range", 0, 3 * kMeasure, CRecPlayDlg::kPunchInSpinFirst, 1, kMeasure, 3 * kMeasure},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Set before the dialog opens, since the spins start from the song's positions.
    SetPunch(song, r.in, r.out);
    Script s;
    s.fn = [&](CRecPlayDlg& d) {
      d.CheckRadioButton(CRecPlayDlg::kOverdub, CRecPlayDlg::kLastType, CRecPlayDlg::kPunch);
      d.SendMessage(WM_COMMAND, MAKEWPARAM(CRecPlayDlg::kPunch, BN_CLICKED), 0);
      Spin(d, r.spin, r.steps);
    };
    ASSERT_EQ(Run(frame, s), 1);
    EXPECT_EQ(song->GetRecordSettings().punchIn, r.keptIn);
    EXPECT_EQ(song->GetRecordSettings().punchOut, r.keptOut);
  }
  // Typed by hand: the other position is left as it is.
  SetPunch(song, 0, kMeasure);
  Script typed;
  // Measures are counted from 1, so typing 3 means two full measures, 7680 ticks. Punch out stays
  // at 3840 and the song then holds an in position after its out position.
  typed.fn = [&](CRecPlayDlg& d) { d.SetDlgItemText(CRecPlayDlg::kPunchInFirst, "3"); };
  ASSERT_EQ(Run(frame, typed), 1);
  EXPECT_EQ(song->GetRecordSettings().punchIn, 2 * kMeasure);
  EXPECT_EQ(song->GetRecordSettings().punchOut, kMeasure);
}

}  // namespace
