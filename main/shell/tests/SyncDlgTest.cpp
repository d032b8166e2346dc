// The "Sync" dialog opened by Setup > Sync Settings in the program on the real engine and a real
// song: the offset's reading and its spin, the source's "Master" kinds, the open devices listed,
// what the song and the application keep, and nothing kept when the song cannot take it.
#include <gtest/gtest.h>

#include <functional>

#include "main/dialogs/midi/SyncDlg.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;

// Checks the offset's text helpers as plain functions, then drives the modal dialog from inside
// while it is open. Run registers a DialogScript as modal listener and sends the menu command; the
// listener hands the opened dialog to the test's lambda, which works the controls and sends OK.
// Afterwards the expectations read the two places a choice is kept, the active song's sync words
// and the application's profile. The first dialog test starts the engine before making the song,
// and the second relies on its absence.
TEST(SyncOffset, ReadAndStepped) {
  struct Row {
    const char* text;
    const char* read;
  } rows[] = {
      {"25:99", "23:59:00:00"},          {"01:02:03:04", "01:02:03:04"}, {"", "00:00:00:00"},
      {"300:1:1:1", "23:01:01:01"},      {"1:2:3:31", "01:02:03:29"},    {"12", "12:00:00:00"},
  };
  // Each field is limited on its own and a missing one reads as zero: "25:99" gives hour 23,
  // minute 59, then 00:00, and frame 31 becomes 29.
  for (const Row& r : rows) EXPECT_STREQ(CSyncDlg::FormatOffset(CSyncDlg::ParseOffset(r.text)), r.read) << r.text;
  const DWORD last = CSyncDlg::ParseOffset("23:59:59:29");
  // The two ends differ: stepping up from the last frame wraps to 0, while stepping down from 0
  // stays there.
  EXPECT_EQ(CSyncDlg::StepOffset(last, true), 0u);
  EXPECT_EQ(CSyncDlg::StepOffset(0, false), 0u);
  EXPECT_STREQ(CSyncDlg::FormatOffset(CSyncDlg::StepOffset(CSyncDlg::ParseOffset("01:00:00:00"), false)), "00:59:59:29");
  EXPECT_STREQ(CSyncDlg::FormatOffset(CSyncDlg::StepOffset(CSyncDlg::ParseOffset("00:00:59:29"), true)), "00:01:00:00");
}

// The listener keeps a raw pointer to this object, so it has to live until the listener is
// removed.
struct DialogScript {
  std::function<void(CSyncDlg&)> script;
  int shown = 0;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<DialogScript*>(self);
    // Closing calls and modal windows of other types give null here, so they neither run the
    // script nor raise the count.
    auto* d = begin && modal ? dynamic_cast<CSyncDlg*>(CWnd::FromHandle(modal)) : nullptr;
    if (!d) return;
    ++s->shown;
    s->script(*d);
    // Posted, not sent, so the dialog handles it after this listener returns. Without it a refused
    // OK would leave Run waiting.
    d->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // when OK kept it open
  }
};

class SyncDlgTest : public zep::shell::test::EngineShellTest {
 protected:
  int Run(CMainFrame* frame, DialogScript& s) {
    AfxAddModalListener(&DialogScript::OnModal, &s);
    // Returns once the modal dialog has closed, so the script's results are complete when Run
    // reads the count.
    frame->SendMessage(WM_COMMAND, 32772, 0);
    AfxRemoveModalListener(&DialogScript::OnModal, &s);
    return s.shown;
  }
  static std::vector<std::string> Texts(CComboBox* c) {
    std::vector<std::string> t;
    for (int i = 0; i < c->GetCount(); ++i) {
      CString s;
      c->GetLBText(i, s);
      t.emplace_back(static_cast<LPCTSTR>(s));
    }
    return t;
  }
  static int Find(CComboBox* c, const char* text) { return c->FindStringExact(-1, text); }
};

TEST_F(SyncDlgTest, TheSongAndTheApplicationKeepTheChoice) {
  App().StartEngine();
  CMainFrame* frame = NewSong();
  std::vector<std::string> ins, mastersInternal, mastersClock;
  DialogScript s;
  s.script = [&](CSyncDlg& d) {
    auto* in = static_cast<CComboBox*>(d.GetDlgItem(CSyncDlg::kInDevice));
    auto* master = static_cast<CComboBox*>(d.GetDlgItem(CSyncDlg::kMaster));
    ins = Texts(in);
    mastersInternal = Texts(master);
    // CheckRadioButton moves the mark without notifying the dialog, so the command is sent by hand
    // to refill the "Master" list.
    d.CheckRadioButton(CSyncDlg::kInternal, CSyncDlg::kMidiClock, CSyncDlg::kMidiClock);
    d.SendMessage(WM_COMMAND, CSyncDlg::kMidiClock, 0);
    mastersClock = Texts(master);
    // Back to internal, because "MIDI" is missing from the list that the clock source offers.
    d.CheckRadioButton(CSyncDlg::kInternal, CSyncDlg::kMidiClock, CSyncDlg::kInternal);
    d.SendMessage(WM_COMMAND, CSyncDlg::kInternal, 0);
    master->SetCurSel(Find(master, "MIDI"));
    auto* out = static_cast<CComboBox*>(d.GetDlgItem(CSyncDlg::kOutDevice));
    ASSERT_EQ(Texts(out).size(), 2u) << "\"---\" and the one open output";
    out->SetCurSel(1);
    static_cast<CComboBox*>(d.GetDlgItem(CSyncDlg::kFrame))->SetCurSel(1);
    d.SetDlgItemText(CSyncDlg::kOffset, "01:02:03:04");
    // The up arrow: one frame on.
    static_cast<CSpinButtonCtrl*>(d.GetDlgItem(CSyncDlg::kOffsetSpin))->Step(1);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(Run(frame, s), 1);
  // Only the open input (the first start opens device 0) is listed after "---".
  ASSERT_EQ(ins.size(), 2u);
  EXPECT_EQ(ins[0], "---");
  EXPECT_EQ(mastersInternal, (std::vector<std::string>{"None", "MTC", "MIDI", "MMC"}));
  EXPECT_EQ(mastersClock, std::vector<std::string>{"None"});
  const SyncWords& w = App().GetActiveSong()->Settings().sync;
  EXPECT_EQ(w.words[0], 0);
  EXPECT_EQ(w.words[2], 2);
  // One word carries two choices: frame row 1 shifted up to bit 29, and below it the offset
  // 01:02:03:04 after one step up.
  EXPECT_EQ(static_cast<DWORD>(w.words[4]), (1u << 29) | CSyncDlg::ParseOffset("01:02:03:05"));
  EXPECT_EQ(App().Profile().masterMode, 2);
  EXPECT_EQ(App().Profile().mtcFrame, 1);
  EXPECT_FALSE(App().Profile().syncOutDriver.empty());
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

// A song without an engine cannot take the set-up: the application keeps what it had.
TEST_F(SyncDlgTest, WhatTheSongRefusesIsNotKept) {
  CMainFrame* frame = NewSong();
  ASSERT_EQ(App().GetEngineCore(), nullptr);
  DialogScript s;
  s.script = [&](CSyncDlg& d) {
    auto* master = static_cast<CComboBox*>(d.GetDlgItem(CSyncDlg::kMaster));
    master->SetCurSel(Find(master, "MMC"));
    static_cast<CComboBox*>(d.GetDlgItem(CSyncDlg::kFrame))->SetCurSel(0);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  Run(frame, s);
  // The script picked "MMC" and frame row 0. Finding 0 and 3 here means that neither choice
  // reached the profile.
  EXPECT_EQ(App().Profile().masterMode, 0);
  EXPECT_EQ(App().Profile().mtcFrame, 3);
}

}  // namespace
