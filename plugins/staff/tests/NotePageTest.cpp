// The staff's note page on a real song: what it shows of a note, what OK writes back as one
// step, the gate and pitch spins, a note of a link block shown only, the sounding pitch of a
// score item, and a picture of the page in both languages; the pane's note commands: which note
// the page opens on, and another drum note of a group for the selected notes of a drum staff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/staff/dialogs/NotePropPage.h"
#include "plugins/staff/dialogs/PercSettingDlg.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"
#include "plugins/staff/window/TrackNotes.h"

namespace zep::staff::test {
namespace {

class NotePage : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    if (HasFatalFailure()) return;
    m_block = AddBlock(m_midi, 4 * m_q, 12 * m_q);
    AddNotesTo(m_midi, m_block, {{m_q, 64, m_q / 2, 2}});
    m_event = m_doc->GetFirstEventPosition(m_midi, m_block);
  }
  void TearDown() override {
    AfxSetUILanguage(1033);
    ConnectedStaffTest::TearDown();
  }
  // The page on a note in a sheet of its own; `step` works on the shown page, then OK is pressed
  // unless `step` closed the sheet.
  void Run(POSITION block, POSITION event, const std::function<void(CNotePropPage&, CPropertySheet&)>& step) {
    CNotePropPage page(m_staff, m_midi, block, event, -1, 0);
    CPropertySheet sheet("Note's Properties");
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    ASSERT_NE(page.GetSafeHwnd(), nullptr);
    step(page, sheet);
    if (sheet.GetSafeHwnd()) sheet.PressButton(IDOK);
    if (sheet.GetSafeHwnd()) sheet.DestroyWindow();
  }
  static CString Text(CWnd& w, UINT id) {
    CString text;
    w.GetDlgItemText(id, text);
    return text;
  }
  // The spin's arrow: up gives the system's negative delta.
  static void Spin(CNotePropPage& page, UINT spin, bool up) {
    NMUPDOWN nm{{page.GetDlgItem(spin)->GetSafeHwnd(), spin, UDN_DELTAPOS}, 0, up ? -1 : 1};
    LRESULT result = 0;
    page.OnNotify(spin, reinterpret_cast<LPARAM>(&nm), &result);
  }
  // The pane's drum note command answered with another note of group 2: one step "Event change".
  void ChangeDrumNotesTo(CStaffEditWnd& pane, const CStaffSetting& s, int note) {
    static int s_pick;
    s_pick = -1;
    for (int k = 0; k < s.Group(2)->GetNoteCount(); ++k)
      if (s.Group(2)->GetNote(k) == note) s_pick = k;
    ASSERT_GE(s_pick, 0) << note;
    AfxModalListener pick = [](void*, HWND modal, BOOL begin) {
      if (!begin) return;
      CWnd* d = CWnd::FromHandle(modal);
      static_cast<CListBox*>(d->GetDlgItem(IDC_CHANGE_NOTES))->SetCurSel(s_pick);
      d->SendMessage(WM_COMMAND, IDOK, 0);
    };
    AfxAddModalListener(pick, nullptr);
    const int undo = m_doc->GetUndoIndex();
    pane.RunEditCommand(ID_CHANGE_PERCUSSION);
    AfxRemoveModalListener(pick, nullptr);
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one step";
    std::string name;
    EXPECT_TRUE(m_doc->GetUndoName(&name));
    EXPECT_EQ(name, "Event change");
  }
  SongEventData Note() {
    POSITION p = m_doc->GetFirstEventPosition(m_midi, m_block);
    SongEventData d;
    EXPECT_TRUE(m_doc->GetNextEvent(m_midi, m_block, &p, &d, FALSE));
    return d;
  }
  POSITION m_block = nullptr, m_event = nullptr;
};

TEST_F(NotePage, ItShowsThePlainNoteAndOkWritesEveryFieldAsOneStep) {
  std::string gate, pitch, velocity, channel, off;
  int location = 0;
  const int undo = m_doc->GetUndoIndex();
  Run(m_block, m_event, [&](CNotePropPage& p, CPropertySheet& sheet) {
    gate = Text(p, IDC_NOTE_GATE);
    pitch = Text(p, IDC_NOTE_PITCH);
    velocity = Text(p, IDC_NOTE_VELOCITY);
    channel = Text(p, IDC_NOTE_CHANNEL);
    off = Text(p, IDC_NOTE_OFF_VELOCITY);
    location = p.m_times->GetTicks(0);
    p.SetDlgItemText(IDC_NOTE_PITCH, "C#3");
    p.SetDlgItemText(IDC_NOTE_VELOCITY, "77");
    p.SetDlgItemText(IDC_NOTE_CHANNEL, "5");
    p.SetDlgItemText(IDC_NOTE_OFF_VELOCITY, "40");
    p.SetDlgItemText(IDC_NOTE_GATE, "1:120");
    p.m_times->SetTicks(0, 6 * m_q);
  });
  EXPECT_EQ(gate, "0:" + std::to_string(m_q / 2));
  EXPECT_EQ(pitch.substr(0, 2), "E3") << pitch;
  EXPECT_EQ(velocity, "100");
  EXPECT_EQ(channel, "3");
  EXPECT_EQ(off, "0") << "an off velocity of 0 is shown as stored";
  EXPECT_EQ(location, 5 * m_q) << "block start plus the event's time";
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Event change");
  const SongEventData d = Note();
  EXPECT_EQ(d.bytes[0], 61) << "C#3 with middle C as C3";
  EXPECT_EQ(d.bytes[1], 77);
  EXPECT_EQ(d.bytes[2], 40);
  EXPECT_EQ(d.channel, 4u);
  EXPECT_EQ(d.value, m_q + 120);
  EXPECT_EQ(d.time, 2 * m_q) << "6 quarters less the block start";
}

TEST_F(NotePage, OkClampsWhatItCanAndRefusesWhatItValidates) {
  // Each case goes on from the note the case before left.
  struct Case {
    const char* what;
    const char* pitch;
    const char* velocity;
    const char* off;  // null: left as shown
    int location;     // song ticks, -1 left alone
    const char* gate;
    bool closes;
    int storedPitch, storedTime, storedGate, storedOff;
  } cases[] = {
      {"200 does not parse: the pitch stays; off velocity 0 left as shown is kept", "200", "90", nullptr, -1,
       "0:240", true, 64, m_q, 240, 0},
      {"a location before the block is the block start", "E3", "90", nullptr, m_q, "0:240", true, 64, 0, 240, 0},
      {"a gate of 0 is 1", "E3", "90", "30", -1, "0:000", true, 64, 0, 1, 30},
      {"velocity 0 is refused and the page stays", "E3", "0", nullptr, -1, "0:240", false, 64, 0, 1, 30},
      {"velocity 128 likewise", "E3", "128", nullptr, -1, "0:240", false, 64, 0, 1, 30},
      {"an off velocity typed as 0 likewise", "E3", "90", "0", -1, "0:240", false, 64, 0, 1, 30},
  };
  for (const Case& c : cases) {
    bool open = false;
    Run(m_block, m_event, [&](CNotePropPage& p, CPropertySheet& sheet) {
      p.SetDlgItemText(IDC_NOTE_PITCH, c.pitch);
      p.SetDlgItemText(IDC_NOTE_VELOCITY, c.velocity);
      if (c.off) p.SetDlgItemText(IDC_NOTE_OFF_VELOCITY, c.off);
      p.SetDlgItemText(IDC_NOTE_GATE, c.gate);
      if (c.location >= 0) p.m_times->SetTicks(0, c.location);
      AfxSetMessageBoxHook([](LPCTSTR, LPCTSTR, UINT) { return IDOK; });
      sheet.PressButton(IDOK);
      AfxSetMessageBoxHook(nullptr);
      open = sheet.GetSafeHwnd() != nullptr;
      if (open) sheet.DestroyWindow();
    });
    EXPECT_EQ(!open, c.closes) << c.what;
    const SongEventData d = Note();
    EXPECT_EQ(d.bytes[0], c.storedPitch) << c.what;
    EXPECT_EQ(d.bytes[2], c.storedOff) << c.what;
    EXPECT_EQ(d.time, c.storedTime) << c.what;
    EXPECT_EQ(d.value, c.storedGate) << c.what;
  }
}

TEST_F(NotePage, TheGateSpinStepsTheQuarterOrTheTickByTheCaretAndThePitchSpinByOne) {
  struct Case {
    const char* text;
    int caret;
    bool up;
    const char* shown;
  } cases[] = {
      {"2:240", 1, true, "3:240"},  {"2:240", 1, false, "1:240"}, {"2:240", 2, true, "2:241"},
      {"2:240", 2, false, "2:239"}, {"0:001", 5, false, "0:001"}, {"0:001", 0, false, "0:001"},
      {"2:", 2, true, nullptr},  // no ticks part: the stored gate again
  };
  Run(m_block, m_event, [&](CNotePropPage& p, CPropertySheet& sheet) {
    p.m_ticksPerQuarter = 960;
    p.m_tickUnit = 2;
    int gate = 0;
    ASSERT_TRUE(p.ParseGate("2:240", &gate));
    EXPECT_EQ(gate, 2400) << "2 x 960 + 240 x 2";
    for (const Case& c : cases) {
      p.ShowGate(0);
      const std::string stored(Text(p, IDC_NOTE_GATE));
      p.SetDlgItemText(IDC_NOTE_GATE, c.text);
      static_cast<CEdit*>(p.GetDlgItem(IDC_NOTE_GATE))->SetSel(c.caret, c.caret);
      Spin(p, IDC_NOTE_GATE_SPIN, c.up);
      EXPECT_EQ(std::string(Text(p, IDC_NOTE_GATE)), c.shown ? c.shown : stored) << c.text << " at " << c.caret;
      int start = -1, end = -1;
      static_cast<CEdit*>(p.GetDlgItem(IDC_NOTE_GATE))->GetSel(start, end);
      EXPECT_EQ(start, c.caret) << "the caret stays";
    }
    p.SetDlgItemText(IDC_NOTE_PITCH, "127");
    Spin(p, IDC_NOTE_PITCH_SPIN, true);
    EXPECT_EQ(p.m_pitch, 127) << "127 is the top";
    EXPECT_EQ(std::string(Text(p, IDC_NOTE_PITCH)).substr(0, 2), "G8");
    p.SetDlgItemText(IDC_NOTE_PITCH, "C3");
    Spin(p, IDC_NOTE_PITCH_SPIN, true);
    EXPECT_EQ(std::string(Text(p, IDC_NOTE_PITCH)).substr(0, 3), "C#3");
    p.SetDlgItemText(IDC_NOTE_PITCH, "0");
    Spin(p, IDC_NOTE_PITCH_SPIN, false);
    EXPECT_EQ(p.m_pitch, 0) << "0 is the bottom";
    sheet.DestroyWindow();
  });
}

TEST_F(NotePage, ALinkBlocksNoteIsShownWithEveryControlDisabledAndOkWritesNothing) {
  BlockData bd;
  InitBlockData(&bd);
  bd.type = BLOCK_LINK;
  bd.start = 16 * m_q;
  bd.end = 24 * m_q;
  bd.linkTrack = m_midi;
  bd.linkBlock = m_block;
  ASSERT_TRUE(m_doc->BeginUndo("link"));
  const POSITION link = m_doc->InsertBlock(m_midi, &bd, TRUE, 0, nullptr);
  m_doc->EndUndo(TRUE);
  ASSERT_NE(link, nullptr);
  const int undo = m_doc->GetUndoIndex();
  std::string velocity;
  bool anyEnabled = false;
  Run(link, m_event, [&](CNotePropPage& p, CPropertySheet& sheet) {
    velocity = Text(p, IDC_NOTE_VELOCITY);
    for (UINT id : {1117u, 1118u, 1119u, 1120u, 1121u, 1122u, 1110u, 1111u, 1112u, 1113u, 1114u, 1115u, 1123u, 1124u,
                    1125u, 1126u})
      anyEnabled = anyEnabled || p.GetDlgItem(id)->IsWindowEnabled();
    p.SetDlgItemText(IDC_NOTE_VELOCITY, "20");
  });
  EXPECT_EQ(velocity, "100");
  EXPECT_FALSE(anyEnabled);
  EXPECT_EQ(m_doc->GetUndoIndex(), undo);
  EXPECT_EQ(Note().bytes[1], 100);
}

TEST_F(NotePage, ThePanesCommandsTakeTheSelectedNoteAndChangeDrumNotesInOneStep) {
  AddNotesTo(m_midi, m_block, {{2 * m_q, 38, m_q / 2}, {3 * m_q, 38, m_q / 2}});
  CStaffEditWnd pane(m_staff);
  pane.SetShownTracks({m_midi});
  pane.m_layout.m_curRow = 0;
  int checked = -1;
  EXPECT_FALSE(pane.IsEditCommandEnabled(ID_NOTE_PROPERTIES, &checked)) << "nothing selected";
  pane.m_layout.SelectNotes(2, 6 * m_q);  // the two drum notes
  CStaffEditWnd::PropertyNote note;
  ASSERT_TRUE(pane.FindPropertyNote(&note));
  EXPECT_EQ(note.track, m_midi);
  EXPECT_EQ(note.entry, -1);
  EXPECT_TRUE(pane.IsEditCommandEnabled(ID_NOTE_PROPERTIES, &checked));
  EXPECT_FALSE(pane.IsEditCommandEnabled(ID_CHANGE_PERCUSSION, &checked)) << "not a drum staff";

  // A drum staff whose Snare group (placed) holds 38 and 40 besides what the default map gives it.
  CStaffSetting* s = pane.GetRowSetting(0);
  ASSERT_NE(s, nullptr);
  AddDrumGroupNotes(s, 2, {38, 40}, 6);
  ASSERT_TRUE(pane.IsEditCommandEnabled(ID_CHANGE_PERCUSSION, &checked));
  ChangeDrumNotesTo(pane, *s, 40);
  EXPECT_EQ(BlockNotes(m_staff, m_midi, m_block, 0),
            (std::vector<std::pair<int, int>>{{m_q, 64}, {2 * m_q, 40}, {3 * m_q, 40}}))
      << "the selected drum notes only";
}

// On a drum staff a selected note of the score data and a selected host note of its own take the
// other drum note in one step, the score data's note by request (its item sounds the new note);
// the selection is empty after, and one undo gives both back.
TEST_F(NotePage, ADrumNoteOfTheScoreDataChangesByRequestWithTheHostsAndTheSelectionIsCleared) {
  AddNotesTo(m_midi, m_block, {{2 * m_q, 38, m_q / 2}, {3 * m_q, 38, m_q / 2}});
  CStaffEditWnd pane(m_staff);
  pane.SetShownTracks({m_midi});
  pane.m_layout.m_curRow = 0;
  // The later drum note handed to the score data.
  pane.m_layout.SelectNotes(2, 7 * m_q);
  ASSERT_TRUE(pane.m_layout.ChangeToScore({3, 2, 2}, 0));
  AfxPumpPending();
  CStaffSetting* s = pane.GetRowSetting(0);
  ASSERT_NE(s, nullptr);
  AddDrumGroupNotes(s, 2, {38, 40}, 6);
  // Each drum note: song time, key, whether the score data sounds it, its item's sounding pitch.
  const auto drums = [&] {
    std::vector<std::tuple<int, int, bool, int>> found;
    CDocAccess read(m_staff);
    for (const TrackNote& n : NotesOf(m_staff, m_midi)) {
      SCOREITEMRECORD item{};
      const int pitch = n.scored && m_staff->GetScoreItem(n.art, 0, &item) ? CStaffLayout::SoundingPitch(item) : -1;
      if (n.key != 64) found.emplace_back(n.time, n.key, n.scored, pitch);
    }
    return found;
  };
  using Drums = std::vector<std::tuple<int, int, bool, int>>;
  ASSERT_EQ(drums(), (Drums{{6 * m_q, 38, false, -1}, {7 * m_q, 38, true, 38}}));
  pane.m_layout.SelectNotes(2, 6 * m_q);
  int checked = -1;
  ASSERT_TRUE(pane.IsEditCommandEnabled(ID_CHANGE_PERCUSSION, &checked));
  ChangeDrumNotesTo(pane, *s, 40);
  EXPECT_EQ(drums(), (Drums{{6 * m_q, 40, false, -1}, {7 * m_q, 40, true, 40}}));
  {
    CDocAccess read(m_staff);
    EXPECT_EQ(m_staff->RebuildEventSelection(), nullptr) << "the selection is cleared";
  }
  EXPECT_TRUE(pane.m_layout.m_scoreNotes.empty());
  ASSERT_TRUE(m_doc->Undo());
  AfxPumpPending();
  EXPECT_EQ(drums(), (Drums{{6 * m_q, 38, false, -1}, {7 * m_q, 38, true, 38}})) << "one undo gives both back";
}

TEST(ScoreItemPitch, TheAccidentalMovesTheWrittenPitchWithin0To127) {
  struct Case {
    int written;
    DWORD accidental;
    int pitch;
  } cases[] = {{60, 1, 58}, {60, 2, 59}, {60, 3, 60}, {60, 4, 61}, {60, 5, 62}, {60, 0, 60}, {60, 9, 60},
               {60, 0x34, 61},  // only the low four bits
               {0, 1, 0},       // below 0 stays at 0, never wraps to the top
               {1, 1, 0},      {127, 5, 127}};
  for (const Case& c : cases)
    EXPECT_EQ(ScoreItemPitch(static_cast<BYTE>(c.written), c.accidental), c.pitch) << c.written << " " << c.accidental;
}

class NotePagePicture : public NotePage, public ::testing::WithParamInterface<LANGID> {};

TEST_P(NotePagePicture, ThePageIsShownInItsLanguage) {
  AfxSetUILanguage(GetParam());
  Run(m_block, m_event, [&](CNotePropPage& p, CPropertySheet& sheet) {
    sheet.ShowWindow(SW_SHOW);
    for (int i = 0; i < 20; ++i) AfxPumpPending();
    const CWindowImage img = AfxGrabShownTopLevel("Note's Properties");
    ASSERT_FALSE(img.IsNull());
    const char* dir = getenv("ZEP_SHOT_DIR");
    const std::string file = std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/staff-1062-" +
                             (GetParam() == 1041 ? "ja" : "en") + ".png";
    EXPECT_TRUE(img.SavePng(file)) << file;
    EXPECT_EQ(std::string(p.GetCaption()), GetParam() == 1041 ? "\x83m\x81[\x83g\x8F\xEE\x95\xF1" /* code page 932 */ : "Note Infomation");
  });
}
INSTANTIATE_TEST_SUITE_P(Languages, NotePagePicture, ::testing::Values(1033, 1041));

}  // namespace
}  // namespace zep::staff::test
