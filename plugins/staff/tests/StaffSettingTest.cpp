// The staff setting dialog on a real song with the real score data: what its controls store for a
// track and how a stored setting is shown again, which controls each choice enables, the track
// box, Apply, the tablature and percussion dialogs it opens, the pane laid out again after OK,
// and pictures of it in both languages.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Doc.h"
#include "platform/afx/ui/FontResources.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/staff/dialogs/PercSettingDlg.h"
#include "plugins/staff/dialogs/StaffSettingDlg.h"
#include "plugins/staff/dialogs/TabSettingDlg.h"
#include "plugins/staff/plugin/StaffMessages.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"

namespace zep::staff::test {
namespace {

// What the modal dialogs do when they open, first to last (a dialog opened from a step takes
// the next one).
std::vector<std::function<void(CDialog&)>> g_steps;
// Called for modal dialogs as they begin and end. The step leaves the queue before it runs because
// it may click a button that opens another dialog, which comes back in here and must find its own
// step at the front.
void RunStep(void*, HWND modal, BOOL begin) {
  if (!begin || g_steps.empty()) return;
  auto step = std::move(g_steps.front());
  g_steps.erase(g_steps.begin());
  step(*static_cast<CDialog*>(CWnd::FromHandle(modal)));
}

// The staff view's part here: the document's score-data hints handed to the pane.
class ForwardingView : public CView {
 public:
  void OnDraw(CDC*) override {}
  // A hint of another type, or none, fails the cast and is dropped, so the pane hears score-data
  // messages alone. This is the path by which a stored setting makes the pane reload its row.
  void OnUpdate(CView*, LPARAM, CObject* hint) override {
    if (auto* m = dynamic_cast<CStaffMPmsg*>(hint); m && pane) pane->PaneOnNotify(&m->m_record);
  }
  // Not owned. The fixture sets it before the view joins the document and takes the view out
  // before the pane is destroyed.
  CStaffEditWnd* pane = nullptr;
};

// A record's fields as numbers, the instrument type's name beside them.
struct Stored {
  std::vector<int> fields;
  std::string instrument;
  int At(int offset) const;
};
// Field order: kind, staves, line flags, quantize, clefs, use flags, split, channels 0-5,
// variation, tunings 0-5, string count, stave space, track space.
enum { kKind, kStaves, kLines, kQuantize, kClefs, kUse, kSplit, kChannels, kVariation = kChannels + 6, kTunings,
       kStrings = kTunings + 6, kStaveSpace, kTrackSpace };
int Stored::At(int i) const { return fields[static_cast<size_t>(i)]; }

// Puts two tracks with stored settings on one pane, so row 0 is m_midi and row 1 is m_midi2.
// Dialogs opened through the pane are driven by the scripted steps.
class StaffSettingDialog : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    // A fatal assertion in the base set-up ends only that function, so the failure has to be asked
    // for before the staff data is used.
    if (HasFatalFailure()) return;
    char name[] = "/tmp/zep-settype-XXXXXX";
    close(mkstemp(name));
    m_types = name;
    // Key 3 has no comma and is passed over; the empty key 5 ends the list.
    std::ofstream(m_types) << "[Instrument]\n0=Standard Set,1\n1=Room Set,2\n2=Jazz Set,6\n3=no comma\n4=Brush Set,7\n"
                              "5=\n6=Never Read,9\n";
    CStaffSetting::SetInstTypeFile(m_types.c_str());
    m_block = AddBlock(m_midi, 0, 8 * 4 * m_q);
    AddBlock(m_midi2, 0, 8 * 4 * m_q);
    // The score data keeps a setting for the tracks it has an entry for.
    for (POSITION t : {m_midi, m_midi2}) {
      // The call is made for its effect on the score data. The record that comes back is dropped,
      // but the names in it still have to be freed.
      STAFFINFORECORD info{};
      ASSERT_TRUE(m_staff->GetStaffInfo(t, &info));
      FreeStaffInfoNames(info);
    }
    m_pane = std::make_unique<CStaffEditWnd>(m_staff);
    m_pane->SetShownTracks({m_midi, m_midi2});
    m_view.pane = m_pane.get();
    m_staff->AddView(&m_view);
    AfxAddModalListener(RunStep, nullptr);
    // Message boxes are answered with OK at once, otherwise a run would wait for a user.
    AfxSetMessageBoxHook([](LPCTSTR, LPCTSTR, UINT) { return IDOK; });
    g_steps.clear();
  }
  void TearDown() override {
    // The listener, the message box hook and the type file are set through global functions and
    // would reach into the next test if they stayed.
    AfxRemoveModalListener(RunStep, nullptr);
    AfxSetMessageBoxHook(nullptr);
    g_steps.clear();
    // The view goes before the pane because it holds a plain pointer to it. The test for null
    // covers a set-up that stopped early.
    if (m_staff) m_staff->RemoveView(&m_view);
    m_pane.reset();
    CStaffSetting::SetInstTypeFile(nullptr);
    unlink(m_types.c_str());
    ConnectedStaffTest::TearDown();
  }
  Stored Read(POSITION track) {
    STAFFINFORECORD r{};
    EXPECT_TRUE(m_staff->GetStaffInfo(track, &r));
    Stored s;
    // The order must match the enum: seven single fields at 0 to 6, channels at 7 to 12, the
    // variation at 13, tunings at 14 to 19, then the string count at 20 and the two spaces at 21
    // and 22. A field added in one place must be added in the other.
    s.fields = {r.staffByte1, r.staffByte2, r.staffWord1, r.trackState, r.staffWord2, r.staffByte3, r.splitNote};
    for (int i = 0; i < 6; ++i) s.fields.push_back(r.stringMap[i]);
    s.fields.push_back(r.staffByte4);
    for (int i = 0; i < 6; ++i) s.fields.push_back(r.tuning[i]);
    const DWORD stave = r.staffValue1, trackSpace = r.staffValue2;
    // The casts are needed because a braced list of int accepts no narrowing from DWORD.
    s.fields.insert(s.fields.end(), {r.stringCount, static_cast<int>(stave), static_cast<int>(trackSpace)});
    const char* type = r.instrumentType;
    // The name is copied before the record's names are freed, since the pointer belongs to the
    // record. A null name reads as an empty string.
    s.instrument = type ? type : "";
    FreeStaffInfoNames(r);
    return s;
  }
  // Runs the pane's command with the steps given for the dialogs it opens.
  void Run(std::vector<std::function<void(CDialog&)>> steps) {
    // The first step gets the setting dialog, later ones the dialogs opened from it. The command
    // returns when its dialog has closed, so a script has to end each dialog it enters with IDOK
    // or IDCANCEL.
    g_steps = std::move(steps);
    m_pane->RunEditCommand(ID_STAFF_SETTING);
    EXPECT_TRUE(g_steps.empty()) << "a dialog that was scripted did not open";
    // Steps left over after a failed expectation are dropped here so that they cannot run in a
    // later dialog.
    g_steps.clear();
  }
  // Sends the notification a real click would cause, without changing a check mark. SendMessage
  // waits for the handler, so a dialog opened by the button has run its whole step and closed when
  // this returns.
  static void Click(CDialog& d, UINT id) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(d.GetDlgItem(static_cast<int>(id))->GetSafeHwnd()));
  }
  // CheckDlgButton changes the mark but notifies nobody, so the click is sent afterwards and the
  // handler then reads the new state.
  static void Tick(CDialog& d, UINT id, bool on) {
    d.CheckDlgButton(static_cast<int>(id), on ? BST_CHECKED : BST_UNCHECKED);
    Click(d, id);
  }
  // Clears the other buttons from first to last before the click is sent, so the handler finds one
  // choice set.
  static void Radio(CDialog& d, UINT first, UINT last, UINT id) {
    d.CheckRadioButton(static_cast<int>(first), static_cast<int>(last), static_cast<int>(id));
    Click(d, id);
  }
  // SetCurSel raises no CBN_SELCHANGE of its own. Without the message the dialog would not learn
  // of the new selection.
  static void Choose(CDialog& d, UINT combo, int index) {
    auto* c = static_cast<CComboBox*>(d.GetDlgItem(static_cast<int>(combo)));
    c->SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c->GetSafeHwnd()));
  }
  static std::string Text(CDialog& d, UINT id) {
    CString t;
    d.GetDlgItemText(static_cast<int>(id), t);
    return static_cast<LPCSTR>(t);
  }
  static bool On(CDialog& d, UINT id) { return d.IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED; }
  static bool Enabled(CDialog& d, UINT id) { return d.GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); }
  static int Selected(CDialog& d, UINT id) { return static_cast<CComboBox*>(d.GetDlgItem(static_cast<int>(id)))->GetCurSel(); }

  std::string m_types;
  POSITION m_block = nullptr;
  std::unique_ptr<CStaffEditWnd> m_pane;
  ForwardingView m_view;
};

// Each case edits the controls of a fresh default setting and presses OK: the fields it names
// are stored, every other field keeps the default; opened again and confirmed unchanged, the
// dialog stores the same record (what it shows is what was stored).
TEST_F(StaffSettingDialog, TheControlsAreStoredAndShownAgain) {
  // Taken before any edit and stored again ahead of each case, which is what keeps the cases
  // independent of their order.
  CStaffSetting initial(m_midi, m_staff);
  const Stored defaults = Read(m_midi);
  ASSERT_EQ(defaults.At(kKind), 0);
  struct Case {
    const char* what;
    std::function<void(CStaffSettingDlg&)> edit;
    // Only the differences from the defaults are listed. A field missing here is still compared,
    // against its default.
    std::vector<std::pair<int, int>> fields;  // offset, value
    const char* instrument;
  };
  const Case cases[] = {
      {"nothing changed but the instrument, which shows the first listed type", [](CStaffSettingDlg&) {}, {},
       "Standard Set"},
      {"two staves split at 48",
       [](CStaffSettingDlg& d) {
         Radio(d, IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
         d.SetDlgItemText(IDC_SET_SPLIT, "48");
       },
       {{kStaves, 1}, {kSplit, 48}},
       "Standard Set"},
      {"a split point of 200 stores 60",
       [](CStaffSettingDlg& d) {
         Radio(d, IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
         // 200 is above 127, the highest MIDI note number. The expected result is the default 60,
         // not the nearest limit.
         d.SetDlgItemText(IDC_SET_SPLIT, "200");
       },
       {{kStaves, 1}, {kSplit, 60}},
       "Standard Set"},
      {"parts by channel: 3, and 0 stored as channel 1",
       [](CStaffSettingDlg& d) {
         Radio(d, IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
         Tick(d, IDC_SET_PART, true);
         // Channels are typed from 1 and stored from 0, so 3 becomes 2. The 0 typed next is below
         // the range and also ends as stored 0.
         d.SetDlgItemText(IDC_SET_PART1, "3");
         d.SetDlgItemText(IDC_SET_PART2, "0");
       },
       {{kKind, 1}, {kStaves, 1}, {kChannels, 2}, {kChannels + 1, 0}},
       "Standard Set"},
      {"tablature of Bass 4: four string channels, 32 past them, the bass clef",
       [](CStaffSettingDlg& d) {
         d.m_variation = 8;
         const BYTE channels[6] = {9, 8, 7, 6, 5, 4};
         // All six channels are filled so that the cut can be seen: variation 8 has four strings,
         // so 9, 8, 7 and 6 stay while 5 and 4 are replaced by 32.
         std::copy(channels, channels + 6, d.m_stringChannels);
         // The Single button stays on, yet kStaves is expected to be 1: a tablature track is
         // stored with that value whatever the buttons say.
         Tick(d, IDC_SET_TAB, true);
       },
       {{kKind, 3}, {kStaves, 1}, {kClefs, 0x41}, {kVariation, 8}, {kStrings, 4}, {kChannels, 9}, {kChannels + 1, 8},
        {kChannels + 2, 7}, {kChannels + 3, 6}, {kChannels + 4, 32}, {kChannels + 5, 32}},
       "Standard Set"},
      {"tablature in standard tuning uses all six strings",
       [](CStaffSettingDlg& d) { Tick(d, IDC_SET_TAB, true); },
       {{kKind, 3}, {kStaves, 1}, {kClefs, 0x40}},
       "Standard Set"},
      {"the organ's three channels",
       [](CStaffSettingDlg& d) {
         Tick(d, IDC_SET_ORGAN, true);
         d.SetDlgItemText(IDC_SET_UPPER, "2");
         // 17 is past the last channel and is stored as 0, while 16 is still valid and is stored
         // as 15. A number too high therefore falls back to the first channel, not the last.
         d.SetDlgItemText(IDC_SET_LOWER, "17");
         d.SetDlgItemText(IDC_SET_PEDAL, "16");
       },
       {{kKind, 4}, {kStaves, 2}, {kChannels, 1}, {kChannels + 1, 0}, {kChannels + 2, 15}},
       "Standard Set"},
      {"two percussion staves, the lower one a line; only a style-1 group on the lower staff",
       [](CStaffSettingDlg& d) {
         // All groups get the same position first, so the use flags 1 | 8 expected below do not
         // hang on where the default set places them. Index 4 is then given its own position,
         // stave and stem.
         for (POSITION p = d.m_groups.GetHeadPosition(); p;) static_cast<CStaffPercGroup*>(d.m_groups.GetNext(p))->m_position = 15;
         auto* g = static_cast<CStaffPercGroup*>(d.m_groups.GetAt(d.m_groups.FindIndex(4)));
         g->m_position = 6;
         g->m_stave = 1;
         g->m_stem = 1;
         g->AddNote(42);
         // Membership is written on both sides: the group has been given note 42, and the note
         // names group index 4.
         static_cast<CStaffPercNote*>(d.m_notes.GetAt(d.m_notes.FindIndex(42)))->m_group = 4;
         Tick(d, IDC_SET_PERCUSSION, true);
         Radio(d, IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
         Radio(d, IDC_SET_DOWN_FIVE, IDC_SET_DOWN_LINE, IDC_SET_DOWN_LINE);
       },
       {{kKind, 2}, {kStaves, 1}, {kLines, 16}, {kUse, 1 | 8}},
       "Standard Set"},
      {"quantize, spaces, the lower clef and an instrument",
       [](CStaffSettingDlg& d) {
         // A list position is not the stored value. Quantize position 3 stores 6, stave space
         // position 3 stores 5 and track space position 6 stores 10.
         Choose(d, IDC_SET_QUANTIZE, 3);
         Choose(d, IDC_SET_STAVE_SPACE, 3);
         Choose(d, IDC_SET_TRACK_SPACE, 6);
         Tick(d, IDC_SET_CLEF_DOWN, true);
         Choose(d, IDC_SET_CLEF, 2);
         // Position 2 counts the types as listed and gives the one with key 2, Jazz Set. The
         // number after its comma plays no part in the choice.
         Choose(d, IDC_SET_INSTRUMENT, 2);
       },
       {{kQuantize, 6}, {kStaveSpace, 5}, {kTrackSpace, 10}, {kClefs, 0x120}},
       "Jazz Set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(initial.Store(m_staff));
    // Shows that the hint from Store reached the pane through the view. Otherwise the dialog could
    // open on the previous case's row.
    ASSERT_EQ(m_pane->GetRowSetting(0)->m_byte0, 0) << "the pane took the reset";
    Run({[&](CDialog& d) {
      c.edit(static_cast<CStaffSettingDlg&>(d));
      d.SendMessage(WM_COMMAND, IDOK, 0);
    }});
    Stored expected = defaults;
    // The actual use flags are copied in first so that cases silent about them pass. The loop
    // below then overwrites them where a case names a value, so this order matters.
    expected.fields[kUse] = Read(m_midi).At(kUse);  // computed from the percussion set, checked where named
    for (const auto& [offset, value] : c.fields) expected.fields[static_cast<size_t>(offset)] = value;
    const Stored stored = Read(m_midi);
    EXPECT_EQ(stored.fields, expected.fields);
    EXPECT_EQ(stored.instrument, c.instrument);
    EXPECT_EQ(m_pane->GetRowSetting(0)->m_byte0, stored.At(kKind)) << "the pane reloaded the track";
    // The dialog is opened again and confirmed untouched. A control that loads its value wrongly
    // would write a different record here.
    Run({[&](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); }});
    const Stored again = Read(m_midi);
    EXPECT_EQ(again.fields, stored.fields) << "shown as stored";
    EXPECT_EQ(again.instrument, stored.instrument);
  }
  // This relies on the last case leaving kStaves at 0. A two-stave case added at the end of the
  // table would break the expectation after Cancel.
  Run({[&](CDialog& d) {
    Radio(d, IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  }});
  EXPECT_EQ(Read(m_midi).At(kStaves), 0) << "Cancel stores nothing";
}

// What a stored setting shows, and which controls each choice enables.
TEST_F(StaffSettingDialog, TheChoicesEnableTheirOwnControls) {
  struct Shown {
    // The first six say which buttons are marked, the seven after them which controls are enabled.
    // The tables below fill them by position, so the order is fixed.
    bool single, both, part, perc, tab, organ;
    bool splitOn, partOn, channelsOn, percEditOn, linesOn, tabEditOn, organOn;
  };
  auto shown = [](CDialog& d) {
    return Shown{On(d, IDC_SET_SINGLE),        On(d, IDC_SET_BOTH),           On(d, IDC_SET_PART),
                 On(d, IDC_SET_PERCUSSION),    On(d, IDC_SET_TAB),            On(d, IDC_SET_ORGAN),
                 Enabled(d, IDC_SET_SPLIT),    Enabled(d, IDC_SET_PART),      Enabled(d, IDC_SET_PART1),
                 Enabled(d, IDC_SET_PERCUSSION_EDIT), Enabled(d, IDC_SET_UP_LINE), Enabled(d, IDC_SET_TAB_EDIT),
                 Enabled(d, IDC_SET_UPPER)};
  };
  // Comparing bytes works because all members are bool and leave no padding. A wider member could
  // bring in padding bytes with no defined value.
  auto same = [](const Shown& a, const Shown& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  struct Case {
    const char* what;
    std::function<void(CDialog&)> clicks;
    Shown expected;
  };
  const Case cases[] = {
      {"one plain staff", [](CDialog&) {}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"both staves", [](CDialog& d) { Radio(d, IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH); },
       {0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
      {"both staves by part",
       [](CDialog& d) {
         Radio(d, IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
         Tick(d, IDC_SET_PART, true);
       },
       {0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0}},
      {"back to one staff", [](CDialog& d) {
         Radio(d, IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
         Tick(d, IDC_SET_PART, true);
         // The part box keeps its mark when one staff is chosen again but is disabled with the
         // split point and the channels, hence the lone third 1 in the expected row.
         Radio(d, IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_SINGLE);
       },
       {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"percussion", [](CDialog& d) { Tick(d, IDC_SET_PERCUSSION, true); }, {1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
      {"tablature after percussion clears it",
       [](CDialog& d) {
         // Percussion, tablature and organ exclude one another. The later tick removes the earlier
         // mark and also disables the earlier one's controls, so only the Tab button ends up
         // enabled.
         Tick(d, IDC_SET_PERCUSSION, true);
         Tick(d, IDC_SET_TAB, true);
       },
       {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
      {"the organ after tablature clears it",
       [](CDialog& d) {
         Tick(d, IDC_SET_TAB, true);
         Tick(d, IDC_SET_ORGAN, true);
       },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"the organ cleared again", [](CDialog& d) {
         Tick(d, IDC_SET_ORGAN, true);
         // Unticking gives the same row as one plain staff, so the organ leaves nothing enabled
         // behind it.
         Tick(d, IDC_SET_ORGAN, false);
       },
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shown got{};
    Run({[&](CDialog& d) {
      c.clicks(d);
      got = shown(d);
      // Cancel keeps the stored setting as it was, so the next case opens on one plain staff
      // again.
      d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_TRUE(same(got, c.expected));
  }
  // Stored kinds as they are shown.
  struct Kind {
    BYTE kind, staves;
    Shown expected;
  };
  // The stave value decides the radio buttons for kinds 1 and 2, which show Both for 1. Kind 3
  // with 1 and kind 4 with 2 show Single.
  const Kind kinds[] = {{1, 1, {0, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0}},
                        {2, 1, {0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 0}},
                        {3, 1, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
                        {4, 2, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}}};
  for (const Kind& k : kinds) {
    // The cast makes the trace print a number, since a BYTE would be streamed as a character.
    SCOPED_TRACE(static_cast<int>(k.kind));
    CStaffSetting s(m_midi, m_staff);
    s.m_byte0 = k.kind;
    s.m_byte1 = k.staves;
    ASSERT_TRUE(s.Store(m_staff));
    Shown got{};
    Run({[&](CDialog& d) {
      // The state is taken before any click, so it comes from loading the stored record and not
      // from the click handlers.
      got = shown(d);
      d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    }});
    EXPECT_TRUE(same(got, k.expected));
  }
}

// The spins keep their numbers in range; bad stored numbers show their defaults; the types list
// stops at its first empty key.
TEST_F(StaffSettingDialog, SpinsClampAndStoredValuesOutOfRangeShowTheirDefaults) {
  CStaffSetting s(m_midi, m_staff);
  s.m_byte8 = 200;
  s.m_quantize = 9;
  s.m_value23 = 40;
  s.m_value27 = 1;
  s.m_group1[0] = 20;
  // Kind 1 with stave value 1 is the setting by part, in which the split point and the part
  // channels are enabled.
  s.m_byte0 = 1;
  s.m_byte1 = 1;
  s.m_instrumentName = "jazz set";
  ASSERT_TRUE(s.Store(m_staff));
  std::string split, part1, afterUp, afterDown, channelUp;
  int quantize = -1, stave = -1, track = -1, types = -1, type = -1;
  std::vector<std::string> typeNames;
  Run({[&](CDialog& d) {
    // All texts and selections are read before the spins are stepped, as the steps change the same
    // boxes.
    split = Text(d, IDC_SET_SPLIT);
    part1 = Text(d, IDC_SET_PART1);
    quantize = Selected(d, IDC_SET_QUANTIZE);
    stave = Selected(d, IDC_SET_STAVE_SPACE);
    track = Selected(d, IDC_SET_TRACK_SPACE);
    auto* list = static_cast<CComboBox*>(d.GetDlgItem(IDC_SET_INSTRUMENT));
    types = list->GetCount();
    type = list->GetCurSel();
    for (int i = 0; i < types; ++i) {
      CString t;
      list->GetLBText(i, t);
      typeNames.emplace_back(static_cast<LPCSTR>(t));
    }
    auto* spin = static_cast<CSpinButtonCtrl*>(d.GetDlgItem(IDC_SET_SPLIT_SPIN));
    spin->Step(1);
    afterUp = Text(d, IDC_SET_SPLIT);
    // The text is set to the lower limit first, so one step down shows whether the spin stops
    // there.
    d.SetDlgItemText(IDC_SET_SPLIT, "0");
    spin->Step(-1);
    afterDown = Text(d, IDC_SET_SPLIT);
    // The box already shows 16 for the stored 20, so a single step up tests the upper limit.
    static_cast<CSpinButtonCtrl*>(d.GetDlgItem(IDC_SET_PART1_SPIN))->Step(1);
    channelUp = Text(d, IDC_SET_PART1);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  }});
  // The split point falls back to its default, whereas the channel in the next check goes to its
  // nearest limit.
  EXPECT_EQ(split, "60") << "a split point above 127";
  EXPECT_EQ(part1, "16") << "a channel above 15 shows as 16";
  EXPECT_EQ(quantize, 2) << "quantize 9 shows the 16th";
  EXPECT_EQ(stave, 0) << "stave space 40 shows 2";
  // In this list position 2 stands for 6, and in the stave space list position 0 stands for 2.
  EXPECT_EQ(track, 2) << "track space 1 shows 6";
  EXPECT_EQ(typeNames, (std::vector<std::string>{"Standard Set", "Room Set", "Jazz Set", "Brush Set"}));
  EXPECT_EQ(type, 2) << "the stored name, in any case";
  EXPECT_EQ(afterUp, "61");
  EXPECT_EQ(afterDown, "0") << "the split point stops at 0";
  EXPECT_EQ(channelUp, "16") << "a channel stops at 16";
}

// The track box loads the other track's stored setting; Apply writes it for that track and makes
// it the current staff, the dialog staying open; Tab... and Percussion... edit the dialog's copy.
TEST_F(StaffSettingDialog, TheTrackBoxApplyAndTheTablatureAndPercussionDialogs) {
  CStaffSetting second(m_midi2, m_staff);
  // Stored before the dialog opens, because choosing the second track must bring up this record:
  // tablature with variation 9.
  second.m_byte0 = 3;
  second.m_byte15 = 9;
  ASSERT_TRUE(second.Store(m_staff));
  std::vector<std::string> tracks;
  bool tabShown = false;
  int variationShown = -1, notesInPerc = -1;
  // Starts on the first track, so that the current row found afterwards can only have become 1
  // through the dialog.
  m_pane->SetCurrentRow(0, FALSE);
  const int undo = m_doc->GetUndoIndex();
  // The three steps are used in the order the dialogs open. The second and third run inside the
  // clicks on the two edit buttons, so moving those clicks means moving the steps.
  Run({[&](CDialog& dlg) {
         auto& d = static_cast<CStaffSettingDlg&>(dlg);
         auto* box = static_cast<CComboBox*>(d.GetDlgItem(IDC_SET_TRACK));
         for (int i = 0; i < box->GetCount(); ++i) {
           CString t;
           box->GetLBText(i, t);
           tracks.emplace_back(static_cast<LPCSTR>(t));
         }
         Choose(d, IDC_SET_TRACK, 1);
         tabShown = On(d, IDC_SET_TAB);
         Click(d, IDC_SET_TAB_EDIT);  // the next step: the Tab dialog
         // The Tab dialog has closed with OK by now, so Apply writes its variation 8 in place of
         // the stored 9.
         Click(d, IDC_SET_APPLY);
         // Comes after Apply and is followed by Cancel. The stored kind must stay 3, which shows
         // that Cancel neither stores later changes nor takes back what Apply wrote.
         Tick(d, IDC_SET_PERCUSSION, true);
         Click(d, IDC_SET_PERCUSSION_EDIT);
         d.SendMessage(WM_COMMAND, IDCANCEL, 0);
       },
       [&](CDialog& tab) {
         auto& t = static_cast<CTabSettingDlg&>(tab);
         variationShown = t.m_variation;
         auto* list = static_cast<CComboBox*>(t.GetDlgItem(IDC_TAB_VARIATION));
         list->SetCurSel(8);
         t.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TAB_VARIATION, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
         t.SendMessage(WM_COMMAND, IDOK, 0);
       },
       [&](CDialog& perc) {
         notesInPerc = static_cast<CPercSettingDlg&>(perc).m_noteGrid->GetRowCount();
         perc.SendMessage(WM_COMMAND, IDCANCEL, 0);
       }});
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_NE(tracks[0], "") << "a name or Track and the number";
  EXPECT_TRUE(tabShown);
  EXPECT_EQ(variationShown, 9) << "the Tab dialog opens on the stored variation";
  EXPECT_EQ(notesInPerc, 128);
  const Stored applied = Read(m_midi2);
  EXPECT_EQ(applied.At(kKind), 3);
  EXPECT_EQ(applied.At(kVariation), 8) << "chosen in the Tab dialog, written by Apply";
  // Follows from variation 8, which has four strings, as in the Bass 4 case above.
  EXPECT_EQ(applied.At(kStrings), 4);
  EXPECT_EQ(Read(m_midi).At(kKind), 0) << "the first track is untouched";
  EXPECT_EQ(m_pane->GetCurrentRow(), 1) << "Apply makes the staff current";
  EXPECT_EQ(m_doc->GetUndoIndex(), undo) << "settings are no song edit";
}

// After OK the pane lays the track out with two staves: the next staff moves down by the lower
// stave and its space.
TEST_F(StaffSettingDialog, TwoStavesChosenMoveTheNextStaffDown) {
  // The line spacing, the row's top and the stave space are read before the command, because OK
  // lays the pane out again.
  const int ls = m_pane->GetStaffSpace();
  const int before = m_pane->GetRowTop(1);
  const int space = static_cast<int>(m_pane->GetRowSetting(0)->m_value23);
  Run({[&](CDialog& d) {
    Radio(d, IDC_SET_SINGLE, IDC_SET_BOTH, IDC_SET_BOTH);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(m_pane->GetRowSetting(0)->m_byte1, 1);
  // A five-line stave is four line spaces high, and the stave space is counted in the same unit.
  // With a space of 2 the next row would move down by 6 * ls.
  EXPECT_EQ(m_pane->GetRowTop(1) - before, (space + 4) * ls);
}

// A class of its own, so that the picture test alone is repeated for each language and the other
// tests run once.
class StaffSettingPicture : public StaffSettingDialog, public ::testing::WithParamInterface<LANGID> {};

TEST_P(StaffSettingPicture, TheDialogIsShownInItsLanguage) {
  // The language is set before the command so that the dialog is already created in it.
  AfxSetUILanguage(GetParam());
  std::string caption;
  Run({[&](CDialog& d) {
    d.ShowWindow(SW_SHOW);
    // Handles waiting messages so that the window is painted before it is grabbed. The fixed count
    // keeps the loop from running without end.
    for (int i = 0; i < 20; ++i) AfxPumpPending();
    CString title;
    d.GetWindowText(title);
    caption = static_cast<LPCSTR>(title);
    // The window is looked up by its caption, which is why the title is read first.
    const CWindowImage img = AfxGrabShownTopLevel(title);
    EXPECT_FALSE(img.IsNull());
    const char* dir = getenv("ZEP_SHOT_DIR");
    // An unset or empty ZEP_SHOT_DIR falls back to the test's temporary folder. The language code
    // in the name keeps the two pictures from overwriting each other.
    const std::string file = std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/staff-1006-" +
                             (GetParam() == 1041 ? "ja" : "en") + ".png";
    EXPECT_TRUE(img.SavePng(file)) << file;
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  }});
  // The language outlives the test, so English is put back for those that follow.
  AfxSetUILanguage(1033);
  EXPECT_EQ(caption, GetParam() == 1041 ? "\x95\x88\x95\x5C\x82\xCC\x90\xDD\x92\xE8" /* code page 932 */ : "staff setting");
}
// 1033 is US English and 1041 Japanese.
INSTANTIATE_TEST_SUITE_P(Languages, StaffSettingPicture, ::testing::Values(1033, 1041));

}  // namespace
}  // namespace zep::staff::test
