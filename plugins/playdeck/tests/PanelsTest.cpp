// The three panels against the fake host: the calls each button, field and notification
// makes, in the order made, and what the panels show afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/afx/ui/Dialog.h"
#include "plugins/playdeck/LocBarPanel.h"
#include "plugins/playdeck/PlayDeck.h"
#include "plugins/playdeck/RecBarPanel.h"
#include "plugins/playdeck/TransportPanel.h"
#include "plugins/playdeck/tests/BarFixture.h"

namespace {
using namespace zep::playdeck;
using Calls = std::vector<std::string>;

// Tests act on the open panel through window messages and host notifications, then compare the
// calls logged by the fake host and the values held in the panel's fields.
class Panels : public zep::playdeck::test::BarFixture {
 protected:
  void TearDown() override {
    // The key source is set for the whole process, so it is taken away before the base class tears
    // down; otherwise the faked Shift key of one test would reach the next.
    SetModifierSource(nullptr);
    BarFixture::TearDown();
  }
  // A button notification as the button sends it.
  void Button(UINT id, int action, int repeat = 0) {
    // An id without a button on the open panel still sends the notification, with a null window
    // and state 0. Action 1 is the press and 0 the release; repeat is nonzero for the repeats of a
    // held button.
    CBarButton* b = page->Panel()->Button(id);
    BarButtonNotify n{{b ? b->m_hWnd : nullptr, id, NM_CLICK}, action, b ? b->GetState() : 0, repeat};
    page->Panel()->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&n));
  }
  void Click(UINT id) {
    Button(id, 1);
    Button(id, 0);
  }
  void Changed(CWnd& field) {
    NMHDR hdr{field.m_hWnd, static_cast<UINT_PTR>(field.GetDlgCtrlID()), kFieldChanged};
    page->Panel()->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
  }
  std::string LocateTo(int measure, int beat, int tick) {
    return "Locate " + std::to_string(host.TickOf(measure, beat, tick));
  }
  // These three casts are unchecked, so a test may call just the one that matches the bar it
  // opened.
  CTransportPanel* Transport() { return static_cast<CTransportPanel*>(page->Panel()); }
  CLocBarPanel* Location() { return static_cast<CLocBarPanel*>(page->Panel()); }
  CRecBarPanel* Recording() { return static_cast<CRecBarPanel*>(page->Panel()); }
};

// From inside a measure rewind goes to that measure's start, and from a start to the one before:
// in 4/4 at 960, 8640 goes to 7680, but 7680 goes to 3840. At tick 0 no call is made at all.
TEST_F(Panels, RewindClickedStepsBackToAMeasureStartButNeverFromZero) {
  Open(TRANSPORT_BAR);
  struct Row {
    UINT from;
    Calls calls;
  } rows[] = {
      {0, {}},
      {host.TickOf(1, 2, 5), {"Locate 0"}},
      {host.TickOf(3, 2, 0), {LocateTo(3, 1, 0)}},
      {host.TickOf(3, 1, 0), {LocateTo(2, 1, 0)}},
  };
  for (const Row& r : rows) {
    // Written straight into the field so that no Locate is logged; the log is then cleared so each
    // row counts its own click alone.
    host.position = r.from;
    host.log.clear();
    Click(2002);
    EXPECT_EQ(host.TakeChanges(), r.calls) << r.from;
    // The press may start the wind timer, but after the release none may be left running.
    EXPECT_EQ(Transport()->m_windTimer, 0u);
  }
}

TEST_F(Panels, FastForwardHeldWhilePlayingStopsStepsAndPlaysAgain) {
  Open(TRANSPORT_BAR);
  Notify(kNotifyTransport, 1);
  Button(2006, 1);
  EXPECT_EQ(host.TakeChanges(), Calls{"Stop"});
  // The fake host sends no notifications of its own, so the test has to report the stop before the
  // winding goes on.
  Notify(kNotifyTransport, 0);  // the host's answer to Stop
  Calls steps;
  // The timer messages are sent directly and no real time passes; ms is just a label. The first
  // four do nothing, the fifth, at 500, makes the first step, and each later one steps a measure
  // further.
  for (int ms = 100; ms <= 1000; ms += 100) {
    Transport()->SendMessage(WM_TIMER, CTransportPanel::kWindTimer);
    for (const std::string& c : host.TakeChanges()) steps.push_back(std::to_string(ms) + " " + c);
  }
  // The release makes one more step, to measure 8, before Play, so playback resumes from the final
  // position.
  Button(2006, 0);
  for (const std::string& c : host.TakeChanges()) steps.push_back("release " + c);
  const Calls want = {"500 " + LocateTo(2, 1, 0),     "600 " + LocateTo(3, 1, 0), "700 " + LocateTo(4, 1, 0),
                      "800 " + LocateTo(5, 1, 0),     "900 " + LocateTo(6, 1, 0), "1000 " + LocateTo(7, 1, 0),
                      "release " + LocateTo(8, 1, 0), "release Play"};
  EXPECT_EQ(steps, want);
}

TEST_F(Panels, FastForwardPastTheLastTickStaysThereHeldAndReleased) {
  Open(TRANSPORT_BAR);
  // The next measure start would be 559241 * 3840 = 2147485440, above the largest int, 2147483647.
  // The step has to stop at that limit instead of wrapping to a negative position, once for the
  // fifth timer message and once for the release.
  host.position = 2147483647u - 100;
  Button(2006, 1);
  for (int ms = 100; ms <= 500; ms += 100) Transport()->SendMessage(WM_TIMER, CTransportPanel::kWindTimer);
  Button(2006, 0);
  EXPECT_EQ(host.TakeChanges(), (Calls{"Locate 2147483647", "Locate 2147483647"}));
}

TEST_F(Panels, TransportButtonsCallTheHostAtTheRelease) {
  Open(TRANSPORT_BAR);
  // These fields change after the panel is open and without a notification, so the expected calls
  // hold only if the buttons ask the host for its state when they act.
  host.options.syncMode = 2;
  host.songEnd = 12345;
  // The loop is off with its points set; the button has to switch it on and send both points back
  // unchanged.
  host.loop = {0, 960, 3840};
  struct Row {
    UINT id;
    Calls calls;
  } rows[] = {
      {2000, {"SetSyncMode 0"}}, {2001, {"Locate 0"}}, {2004, {"Play"}}, {2005, {"SetRecord 1"}},
      {2007, {"Locate 12345"}},  {2008, {"SetLoop 1 960 3840"}},       {2009, {"SetClick 1"}},
      // Stopped: Stop goes back to where the song was last put.
      {2003, {"Stop", "ReturnToLastLocation"}},
  };
  for (const Row& r : rows) {
    // The press alone must reach the host with nothing; the call belongs to the release.
    Button(r.id, 1);
    EXPECT_TRUE(host.TakeChanges().empty()) << r.id;
    Button(r.id, 0);
    EXPECT_EQ(host.TakeChanges(), r.calls) << r.id;
  }
  // Playing, Stop only stops; Record on turns it off.
  Notify(kNotifyTransport, 3);
  Click(2003);
  EXPECT_EQ(host.TakeChanges(), Calls{"Stop"});
  Click(2005);
  EXPECT_EQ(host.TakeChanges(), Calls{"SetRecord 0"});
}

TEST_F(Panels, StopWithoutTheSecondHostInterfaceOnlyStops) {
  // Set before Open, so the refusal holds whenever the panel asks for the second interface.
  // ReturnToLastLocation then drops out and Stop remains.
  other.answersHost2 = FALSE;
  Open(TRANSPORT_BAR, &other);
  Click(2003);
  EXPECT_EQ(other.TakeChanges(), Calls{"Stop"});
}

TEST_F(Panels, TransportNotificationsLightTheButtonsAndTheSyncIndicator) {
  Open(TRANSPORT_BAR);
  // The notification's value acts as bits: 1 lights the play button 2004, 2 lights the record
  // button 2005, and 3 means both.
  Notify(kNotifyTransport, 2);
  EXPECT_EQ(Transport()->Button(2004)->GetState(), 0);
  EXPECT_EQ(Transport()->Button(2005)->GetState(), 1);
  Notify(kNotifyTransport, 1);
  EXPECT_EQ(Transport()->Button(2004)->GetState(), 1);
  EXPECT_EQ(Transport()->Button(2005)->GetState(), 0);
  for (int mode : {1, 2, 0}) {
    // The field and the notification carry the same mode, as a real change would, so the result
    // does not depend on which of them the panel reads.
    host.options.syncMode = mode;
    Notify(kNotifySyncMode, mode);
    EXPECT_EQ(Transport()->SyncShown(), mode);
  }
  host.loop.on = 1;
  Notify(kNotifyLoop);
  EXPECT_EQ(Transport()->Button(2008)->GetState(), 1);
  host.options.clickOn = 1;
  Notify(kNotifyClick, 1);
  EXPECT_EQ(Transport()->Button(2009)->GetState(), 1);
  EXPECT_EQ(CTransportPanel::SyncBitmap(0), 6065u);
  EXPECT_EQ(CTransportPanel::SyncBitmap(1), 6068u);
  EXPECT_EQ(CTransportPanel::SyncBitmap(7), 6066u);
}

TEST_F(Panels, TempoButtonsGoToWholeNumbersOrByHundredthsWithShift) {
  host.tempo = 497925;  // 120.50
  Open(LOCATION_BAR);
  EXPECT_EQ(Location()->m_tempo.GetValue(), 12050);
  // Static, so that the lambda below can read it without a capture.
  static BOOL shift = FALSE;
  SetModifierSource([](int vk) -> BOOL { return vk == VK_SHIFT && shift; });
  // All rows start at 120.50. Without Shift, up gives 121.00 but down gives 119.00, since the
  // fraction is dropped before the step is taken; with Shift the value moves by 0.01.
  struct Row {
    BOOL shift;
    UINT id;
    int shown;
  } rows[] = {{FALSE, 2054, 12100}, {FALSE, 2055, 11900}, {TRUE, 2054, 12051}, {TRUE, 2055, 12049}};
  for (const Row& r : rows) {
    shift = r.shift;
    // Puts the field back to 120.50, as the previous row left its own result there.
    Location()->m_tempo.SetNumValue(12050, FALSE);
    host.log.clear();
    Button(r.id, 0);
    EXPECT_EQ(Location()->m_tempo.GetValue(), r.shown) << r.id << " shift " << r.shift;
    EXPECT_EQ(host.TakeChanges(), Calls{"SetTempo " + std::to_string(CLocBarPanel::DisplayToTempo(r.shown))});
  }
  // A held button acts on its repeats, not on its press.
  Button(2054, 1);
  EXPECT_TRUE(host.TakeChanges().empty());
  Button(2054, 1, 1);
  EXPECT_EQ(host.TakeChanges().size(), 1u);
}

TEST_F(Panels, EveryTempoShownComesBackFromTheHostAsItWas) {
  EXPECT_EQ(CLocBarPanel::TempoToDisplay(400000), 15000);
  EXPECT_EQ(CLocBarPanel::TempoToDisplay(500000), 12000);
  EXPECT_EQ(CLocBarPanel::DisplayToTempo(12050), 497925);
  int lower = 0;
  // Tries each hundredth from 4.00 to 300.00 beats a minute, 29601 values, and counts those that
  // change on the way to a tempo and back. Counting gives one failure message instead of
  // thousands. For example, 12050 becomes 497925 and returns as 12050.
  for (int v = 400; v <= 30000; ++v) lower += CLocBarPanel::TempoToDisplay(CLocBarPanel::DisplayToTempo(v)) != v;
  EXPECT_EQ(lower, 0);
}

TEST_F(Panels, TheLocationBarFollowsTheHostAndLeavesAHeldTempoAlone) {
  // The host's state is filled in before Open because the first checks expect the panel to show it
  // without a notification.
  host.tempo = 400000;
  host.position = host.TickOf(5, 1, 0);
  host.loop = {1, static_cast<INT>(host.TickOf(2, 1, 0)), static_cast<INT>(host.TickOf(4, 1, 0))};
  host.options.transpose = -12;
  host.tempoMode = 2;
  Open(LOCATION_BAR);
  CLocBarPanel* p = Location();
  EXPECT_EQ(p->m_tempo.GetValue(), 15000);
  EXPECT_EQ(p->m_position.GetValue(), static_cast<int>(host.TickOf(5, 1, 0)));
  EXPECT_EQ(p->m_loopStart.GetValue(), static_cast<int>(host.TickOf(2, 1, 0)));
  EXPECT_EQ(p->m_transpose.GetValue(), -12);
  EXPECT_EQ(p->m_tempoModeShown, 2);
  EXPECT_EQ(CLocBarPanel::TempoModeBitmap(2), 6090u);
  Notify(kNotifyTempo, 500000);
  EXPECT_EQ(p->m_tempo.GetValue(), 12000);
  // Stands in for the mouse holding the field: the host's new tempo must not replace the value
  // being dragged, so 120.00 stays although 150.00 is reported.
  p->m_tempo.m_pressed = TRUE;
  Notify(kNotifyTempo, 400000);
  EXPECT_EQ(p->m_tempo.GetValue(), 12000);
  p->m_tempo.m_pressed = FALSE;
  host.position = 1920;
  Notify(kNotifyPosition, 1920);
  EXPECT_EQ(p->m_position.GetValue(), 1920);
  // Format 1 shows time, and the field then holds milliseconds: tick 1920 becomes 1920 * 500 / 960
  // = 1000.
  p->SetPositionFormat(1);
  Notify(kNotifyPosition, 1920);
  EXPECT_EQ(p->m_position.GetValue(), 1000);
  // Typed in time, the position goes to the host in ticks.
  p->m_position.ApplyText("0:02:000");
  // The typed two seconds are converted back before the call: 2000 * 960 / 500 = 3840 ticks.
  EXPECT_EQ(host.TakeChanges(), Calls{"Locate 3840"});
}

TEST_F(Panels, LoopPointsKeepTheStartBeforeTheEnd) {
  Open(LOCATION_BAR);
  CLocBarPanel* p = Location();
  // In 4/4 at 960 these are ticks 7680 and 11520.
  const INT m3 = static_cast<INT>(host.TickOf(3, 1, 0)), m4 = static_cast<INT>(host.TickOf(4, 1, 0));
  host.loop = {1, m3, m3};
  Notify(kNotifyLoop);
  Button(2056, 0);  // start up while start equals end: both move, two writes, the start first
  EXPECT_EQ(host.TakeChanges(), (Calls{"SetLoop 1 " + std::to_string(m4) + " " + std::to_string(m3),
                                       "SetLoop 1 " + std::to_string(m4) + " " + std::to_string(m4)}));
  // Typing an end below the start moves the start to it.
  p->m_loopEnd.ApplyText("2");
  // Measure 2 starts at 3840, below the start at 11520, so both points go there. Typing sends them
  // in a single write, unlike the button above.
  EXPECT_EQ(host.TakeChanges(), (Calls{"SetLoop 1 3840 3840"}));
  // The fake host stored the last SetLoop, so the loop is set afresh and the panel told of it
  // before the next case.
  host.loop = {1, m3, m4};
  Notify(kNotifyLoop);
  // The mirror case: a start of 15360 lies past the end at 11520 and pulls the end up with it.
  p->m_loopStart.ApplyText("5");
  const INT m5 = static_cast<INT>(host.TickOf(5, 1, 0));
  EXPECT_EQ(host.TakeChanges(), (Calls{"SetLoop 1 " + std::to_string(m5) + " " + std::to_string(m5)}));
}

TEST_F(Panels, TempoModeAndTrackButtons) {
  Open(LOCATION_BAR);
  // The modes go round 0, 1, 2 and back to 0. SetTempoMode does not update the fake host, so each
  // round sets the current mode itself.
  for (auto [mode, next] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
    host.tempoMode = mode;
    Click(2060);
    EXPECT_EQ(host.TakeChanges(), Calls{"SetTempoMode " + std::to_string(next)});
  }
  Click(2061);
  Click(2062);
  EXPECT_EQ(host.TakeChanges(), (Calls{"UseTempoTrack", "ApplyTempoToTrack"}));
  Click(2052);
  EXPECT_EQ(host.TakeChanges(), Calls{"SetTranspose 1"});
}

TEST_F(Panels, RightClickOutsideThePositionShowsNoMenu) {
  Open(LOCATION_BAR);
  CPoint outside(400, 10);
  // WM_CONTEXTMENU carries screen coordinates, so the point chosen in the panel's own coordinates
  // has to be converted first.
  page->Panel()->ClientToScreen(&outside);
  page->Panel()->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page->Panel()->m_hWnd),
                             MAKELPARAM(outside.x, outside.y));
  EXPECT_EQ(Location()->m_format, 0);
  // Sends the format commands directly, so switching is checked without opening a menu.
  page->Panel()->SendMessage(WM_COMMAND, ID_FORMAT_TIME);
  EXPECT_EQ(Location()->m_format, 1);
  page->Panel()->SendMessage(WM_COMMAND, ID_FORMAT_MEASURE);
  EXPECT_EQ(Location()->m_format, 0);
}

TEST_F(Panels, RecordTypeStepsThroughThreeTypesAndModeToggles) {
  Open(RECORDING_BAR);
  Calls types;
  // Four clicks show the wrap: 1, 2, 0 and 1 again. The fake host stores each write, so every
  // click starts from the type set by the one before.
  for (int i = 0; i < 4; ++i) {
    Click(2041);
    for (const std::string& c : host.TakeChanges()) types.push_back(c);
  }
  EXPECT_EQ(types, (Calls{"SetRecordSettings 0 1 0 0", "SetRecordSettings 0 2 0 0", "SetRecordSettings 0 0 0 0",
                          "SetRecordSettings 0 1 0 0"}));
  // Type 3 can come from the host and is shown, but the button does not step to it; a click from
  // there goes to 0.
  host.record.type = 3;
  Notify(kNotifyRecordSettings);
  EXPECT_EQ(Recording()->m_typeShown, 3);
  EXPECT_EQ(CRecBarPanel::TypeBitmap(3), 6097u);
  Click(2041);
  EXPECT_EQ(host.TakeChanges(), Calls{"SetRecordSettings 0 0 0 0"});
  // Mode 0 turns into 1 and the other values into 0, including -1. The type in the expected text
  // is 0 because the click above stored it.
  for (auto [from, to] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-1, 0}}) {
    host.record.mode = from;
    Click(2040);
    EXPECT_EQ(host.TakeChanges(), Calls{"SetRecordSettings " + std::to_string(to) + " 0 0 0"});
  }
}

TEST_F(Panels, PunchPointsMoveTogetherAndARefusedWriteKeepsTheSteppedValues) {
  const INT m3 = static_cast<INT>(host.TickOf(3, 1, 0)), m4 = static_cast<INT>(host.TickOf(4, 1, 0));
  host.record = {0, 2, m3, m3};
  Open(RECORDING_BAR);
  CRecBarPanel* p = Recording();
  // Steps punch in from 7680 to 11520, past punch out. Both points move in one write here, where
  // the loop buttons make two.
  Button(2042, 0);
  EXPECT_EQ(host.TakeChanges(), Calls{"SetRecordSettings 0 2 " + std::to_string(m4) + " " + std::to_string(m4)});
  p->m_punchOut.ApplyText("2");
  EXPECT_EQ(host.TakeChanges(), Calls{"SetRecordSettings 0 2 3840 3840"});
  // While the song plays the host keeps its settings; the fields show the steps until the next refresh.
  host.refusesRecordSettings = TRUE;
  host.record = {0, 2, m3, m4};
  Notify(kNotifyRecordSettings);
  // Punch out steps from 11520 to 15360 in the field while the host keeps 11520. The write reports
  // success, so the panel learns of the difference from the next notification.
  Button(2044, 0);
  EXPECT_EQ(p->m_punchOut.GetValue(), static_cast<int>(host.TickOf(5, 1, 0)));
  EXPECT_EQ(host.record.punchOut, m4);
  Notify(kNotifyRecordSettings);
  EXPECT_EQ(p->m_punchOut.GetValue(), m4);
}

TEST_F(Panels, EntryCommandsOpenTheFieldsOfTheirBar) {
  Open(LOCATION_BAR);
  // Runs through numbers that do not all belong to this bar's loop end; at the finish m_loopEnd
  // has to be the field open for typing.
  for (INT field = 0; field <= 6; ++field) page->EditField(field);
  EXPECT_TRUE(Location()->m_loopEnd.IsEditing());
  Close();
  Open(RECORDING_BAR);
  // Number 2 must leave punch in closed on the recording bar; number 5 is the one that opens it.
  page->EditField(2);
  EXPECT_FALSE(Recording()->m_punchIn.IsEditing());
  page->EditField(5);
  EXPECT_TRUE(Recording()->m_punchIn.IsEditing());
}

TEST_F(Panels, APressOnThePanelBackgroundDragsTheBar) {
  Open(RECORDING_BAR);
  // Sent straight to the panel, so no child control can take the press, and the point reaches the
  // host in the panel's coordinates.
  page->Panel()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(180, 12));
  EXPECT_EQ(host.TakeChanges(), Calls{"BeginBarDrag 180 12"});
}

// A modal dialog that runs `body` inside its modal loop, then ends.
class BodyDialog : public CDialog {
 public:
  BodyDialog(CWnd* owner, std::function<void()> body) : CDialog(IDD_ENTRY, owner), m_body(std::move(body)) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Posted, not sent: the message waits in the queue until OnInitDialog has returned and the
    // modal loop is running, so the body sees the panel in its modal state.
    PostMessage(WM_USER + 1);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_USER + 1) return CDialog::WindowProc(message, wParam, lParam);
    m_body();
    // Ends the dialog after the body has returned, so a second dialog opened by the body has
    // already closed by then.
    EndDialog(IDOK);
    return 0;
  }

 private:
  std::function<void()> m_body;
};

TEST_F(Panels, EveryPanelWaitsOutAModalDialogAndGivesBackOnlyWhatItDisabled) {
  for (DWORD kind : {TRANSPORT_BAR, RECORDING_BAR, LOCATION_BAR}) {
    Open(kind);
    CBarPanel* panel = page->Panel();
    std::vector<CWnd*> controls = panel->Controls();
    // One control is disabled on purpose, so at least one more is needed for a control that has to
    // come back. ASSERT also ends the test before front() is used on an empty list.
    ASSERT_GE(controls.size(), 2u) << kind;
    controls.front()->EnableWindow(FALSE);  // disabled by its bar before the dialog
    // Takes the state of the panel itself first, then of each control in order, so that whole
    // snapshots can be compared.
    auto enabled = [&] {
      std::vector<bool> states{static_cast<bool>(panel->IsWindowEnabled())};
      for (CWnd* c : controls) states.push_back(c->IsWindowEnabled());
      return states;
    };
    const std::vector<bool> before = enabled(), none(before.size(), false);
    // Counts the bodies that ran. Without it, a dialog that failed to open would skip the checks
    // inside it and the test would still pass.
    int ran = 0;
    BodyDialog outer(frame, [&] {
      ++ran;
      EXPECT_TRUE(panel->InModalState()) << kind;
      EXPECT_EQ(enabled(), none) << kind;
      BodyDialog inner(frame, [&] { ++ran; });
      inner.DoModal();
      // The inner dialog's end leaves the outer one's state in force.
      EXPECT_EQ(enabled(), none) << kind;
    });
    outer.DoModal();
    EXPECT_EQ(ran, 2) << kind;
    EXPECT_FALSE(panel->InModalState()) << kind;
    EXPECT_EQ(enabled(), before) << kind;
    // Enabling everything at the end would be wrong: the control its bar had disabled beforehand
    // must stay disabled.
    EXPECT_FALSE(controls.front()->IsWindowEnabled()) << kind;
    Close();
  }
}

}  // namespace
