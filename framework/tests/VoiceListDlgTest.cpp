// The Voice List dialog without a data-entry database: its three lists show the voice (the
// program counted from 1) and take the choice back; with Click Monitor a choice sounds the voice,
// then one note per octave, each switched off before the next, through the editor's sender.
#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "framework/ui/VoiceListDlg.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"

namespace {

CWinApp theApp("ZepVoiceListTest");

struct Sent {
  DWORD kind;
  BYTE b0, b1, b2;
};

// Overriding SendMonitorEvent keeps the events in memory, in the order the dialog sent them. A
// refused event is answered FALSE before it is recorded, so it leaves no trace in sent.
class RecordingDlg : public CVoiceListDlg {
 public:
  std::vector<Sent> sent;
  BOOL refuse = FALSE;
  BOOL SendMonitorEvent(tagMPEVENT* r) override {
    if (refuse) return FALSE;
    sent.push_back({r->kind, r->bytes[0], r->bytes[1], r->bytes[2]});
    return TRUE;
  }
};

// LB_SETCURSEL sends no notification, so the LBN_SELCHANGE a mouse click would cause is sent by
// hand after the selection is set. A missing list box ends just this helper, not the calling test.
void Choose(RecordingDlg& dlg, UINT list, int index) {
  CListBox* box = static_cast<CListBox*>(dlg.GetDlgItem(list));
  ASSERT_NE(box, nullptr);
  box->SetCurSel(index);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
}

TEST(VoiceList, TheListsShowTheVoiceAndTakeTheChoice) {
  RecordingDlg dlg;
  dlg.m_voice.bytes[0] = 3;
  dlg.m_voice.bytes[1] = 1;
  dlg.m_voice.bytes[2] = 0;
  ASSERT_TRUE(dlg.Create(IDD_VOICE_LIST));
  const UINT lists[3] = {IDC_VOICE_MSB, IDC_VOICE_LSB, IDC_VOICE_PROGRAM};
  const int selected[3] = {3, 1, 0};
  for (int i = 0; i < 3; ++i) {
    auto* box = static_cast<CListBox*>(dlg.GetDlgItem(lists[i]));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetStyle() & WS_VISIBLE) << "shown without a database page";
    EXPECT_EQ(box->GetCount(), 128);
    EXPECT_EQ(box->GetCurSel(), selected[i]);
  }
  CString first;
  static_cast<CListBox*>(dlg.GetDlgItem(IDC_VOICE_PROGRAM))->GetText(0, first);
  EXPECT_EQ(first.str(), "1") << "programs are counted from 1";
  EXPECT_FALSE(dlg.GetDlgItem(IDC_VOICE_MONITOR)->GetStyle() & WS_VISIBLE) << "hidden unless the opener shows it";
  Choose(dlg, IDC_VOICE_PROGRAM, 0);
  Choose(dlg, IDC_VOICE_MSB, 5);
  EXPECT_EQ(dlg.m_voice.bytes[2], 0);
  EXPECT_EQ(dlg.m_voice.bytes[0], 5);
  EXPECT_TRUE(dlg.sent.empty()) << "no sound without Click Monitor";
  dlg.DestroyWindow();
}

TEST(VoiceList, AChoiceSoundsTheVoiceAndANotePerOctave) {
  RecordingDlg dlg;
  dlg.m_showMonitor = 1;
  dlg.m_clickMonitor = 1;
  ASSERT_TRUE(dlg.Create(IDD_VOICE_LIST));
  EXPECT_TRUE(dlg.GetDlgItem(IDC_VOICE_MONITOR)->GetStyle() & WS_VISIBLE);
  Choose(dlg, IDC_VOICE_PROGRAM, 9);
  // The notes come from a timer, so messages have to be pumped until the dialog clears
  // m_clickTimer. The loop gives up after 60 rounds of at least 50 ms, about 3 seconds, so a timer
  // that never ends fails the test instead of hanging it.
  for (int i = 0; i < 60 && dlg.m_clickTimer; ++i) {
    usleep(50000);
    AfxProcessEvents(50);
    AfxPumpPending();
  }
  ASSERT_FALSE(dlg.sent.empty());
  EXPECT_EQ(dlg.sent[0].kind, MPEVENT_VOICE);
  EXPECT_EQ(dlg.sent[0].b2, 9);
  std::vector<int> on, off;
  for (size_t i = 1; i < dlg.sent.size(); ++i) {
    EXPECT_EQ(dlg.sent[i].kind, MPEVENT_NOTE);
    (dlg.sent[i].b1 ? on : off).push_back(dlg.sent[i].b0);
  }
  // One note per octave: 14 + 12 * i for i from 0 to 7, ending at 98.
  const std::vector<int> notes = {14, 26, 38, 50, 62, 74, 86, 98};
  EXPECT_EQ(on, notes);
  EXPECT_EQ(off, notes) << "each note switched off";
  // A voice that cannot be sent sounds no notes.
  dlg.sent.clear();
  // Nothing is pumped after this choice, so a timer id of 0 means the refusal itself left no timer
  // running.
  dlg.refuse = TRUE;
  Choose(dlg, IDC_VOICE_PROGRAM, 10);
  EXPECT_EQ(dlg.m_clickTimer, 0u);
  dlg.DestroyWindow();
}

}  // namespace
