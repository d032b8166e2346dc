// The mark text dialogs (stock texts from strset.ini, the mark's font, the tempo mark's beat
// note and figure) and the staff pane's Change Text writing a mark's new text to the score data
// in one undoable step.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main/shell/tests/DialogScript.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/afx/ui/WindowImage.h"
#include "platform/win32/Profile.h"
#include "plugins/staff/dialogs/MarkTextDlgs.h"
#include "plugins/staff/notation/Marks.h"
#include "plugins/staff/tests/StaffCanvas.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "plugins/staff/window/StaffEditWnd.h"

namespace zep::staff::test {
namespace {

// The script runs on each dialog as it is shown (a dialog it leaves open is cancelled).
struct Scripted {
  // The modal listener is given the address of this member, so a Scripted has to stay where it is
  // from construction until its destructor takes the same callback and address off again.
  shell::test::DialogScript<CDialog> dialogs;
  Scripted() { AfxAddModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs); }
  ~Scripted() { AfxRemoveModalListener(&shell::test::DialogScript<CDialog>::OnModal, &dialogs); }
  // Only the script is replaced, the listener stays registered, so one Scripted can serve several
  // dialogs in turn. Set the script before DoModal, which does not return until the dialog has
  // closed; whatever the script captures by reference must live that long.
  void operator=(std::function<void(CDialog&)> script) { dialogs.script = std::move(script); }
};

CString ItemText(CDialog& d, UINT id) {
  CString text;
  d.GetDlgItemText(static_cast<int>(id), text);
  return text;
}
// The entry a drop-down list shows.
CString ChosenEntry(CDialog& d, UINT id) {
  CString text;
  const auto* box = static_cast<CComboBox*>(d.GetDlgItem(static_cast<int>(id)));
  // GetCurSel gives -1 when nothing is chosen. The result is then empty, as it is when the dialog
  // has no such control.
  if (box && box->GetCurSel() >= 0) box->GetLBText(box->GetCurSel(), text);
  return text;
}
TEST(MarkTextDialogs, StockTextsAreListedSortedAndGiveTheirFirstToken) {
  const std::filesystem::path ini = std::filesystem::temp_directory_path() / "zep_strset_test.ini";
  {
    // The inner block closes the stream, so the whole text is on disk before the dialog reads it.
    std::ofstream out(ini);
    // Each rule has its own entry: colon, comma and tab as separators, key 3 left out of a count
    // of 5, and 80 characters to be cut. The file order sf, pp, mf also differs from the sorted
    // order mf, pp, sf, so an unsorted list would fail.
    out << "[EXPRESSION]\nnNum=5\n1=sf:sforzando\n2=pp,pianissimo\n4=mf\tmezzo forte\n5="
        << std::string(80, 'x') << "\n";
  }
  Scripted scripted;
  CExpressionMarkDlg dlg;
  dlg.m_stockFile = ini.c_str();
  std::vector<std::string> listed;
  CString shown, afterPick;
  scripted = [&](CDialog& d) {
    auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_MARK_LIST));
    listed = shell::test::ListBoxTexts(list);
    shown = ItemText(d, IDC_MARK_TEXT);
    // Row 2 of the sorted list is "sf:sforzando". SetCurSel does not notify the parent window, so
    // the LBN_SELCHANGE a user's click would cause is sent by hand on the next line.
    list->SetCurSel(2);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MARK_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    afterPick = ItemText(d, IDC_MARK_TEXT);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The checks below index the vector, so a wrong count has to end the test here.
  ASSERT_EQ(listed.size(), 4u) << "the missing key 3 is skipped";
  EXPECT_EQ(listed[0], "mf\tmezzo forte") << "sorted, whole";
  EXPECT_EQ(listed[1], "pp,pianissimo");
  EXPECT_EQ(listed[2], "sf:sforzando");
  EXPECT_EQ(listed[3], std::string(63, 'x')) << "cut at 63 characters";
  EXPECT_EQ(std::string(shown), "mf") << "a new mark takes the first entry's text up to its tab";
  EXPECT_EQ(std::string(afterPick), "sf") << "up to its colon";
  // The comma case is asked of the static function directly, with no dialog; the full stop belongs
  // to the token and stays.
  EXPECT_EQ(std::string(CMarkTextDlg::StockTokenOf("cresc.,crescendo")), "cresc.");
  std::filesystem::remove(ini);
}

// The stock texts beside the module: each section lists as many entries as it counts.
TEST(MarkTextDialogs, TheModulesStockTextsListEveryEntryTheyCount) {
  const std::string file = std::string(std::getenv("ZEP_BIN_DIR")) + "/staff/" + kStockTextFile;
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  Scripted scripted;
  for (const char* section : {"EXPRESSION", "TEMPOCHANGE", "TEMPO"}) {
    // The default of 0 makes a missing section or count fail the next check instead of matching an
    // empty list.
    const int count = static_cast<int>(GetPrivateProfileInt(section, "nNum", 0, file.c_str()));
    EXPECT_GT(count, 0) << section;
    std::unique_ptr<CMarkTextDlg> dlg;
    if (std::string(section) == "EXPRESSION") dlg = std::make_unique<CExpressionMarkDlg>();
    else if (std::string(section) == "TEMPOCHANGE") dlg = std::make_unique<CTempoChangeMarkDlg>();
    else dlg = std::make_unique<CTempoMarkDlg>();
    dlg->m_stockFile = file.c_str();
    // -1 stays if the script never ran or the list control is missing, so neither can pass for a
    // match with the count.
    int listed = -1;
    scripted = [&](CDialog& d) {
      // The tempo dialog's list has a control id of its own; the other two dialogs share one.
      auto* list = static_cast<CListBox*>(d.GetDlgItem(std::string(section) == "TEMPO" ? IDC_TEMPO_LIST : IDC_MARK_LIST));
      listed = list ? list->GetCount() : -1;
      d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    dlg->DoModal();
    EXPECT_EQ(listed, count) << section;
  }
}

// The style buttons and the tempo dialog's beat notes show their pictures, each its own, in
// place of their letters.
TEST(MarkTextDialogs, TheStyleAndBeatNoteButtonsShowTheirPictures) {
  Scripted scripted;
  std::vector<std::vector<uint32_t>> pictures;
  // A failed ASSERT leaves this lambda before the cancel at its end is sent; the dialog is then
  // left open for the script runner to cancel. The pictures go into one vector across both
  // dialogs, so that they can all be compared at the end.
  auto look = [&](CDialog& d, std::initializer_list<UINT> buttons) {
    // Pending events are worked off first, so that the buttons have been painted before their
    // windows are grabbed.
    AfxProcessEvents(50);
    for (UINT id : buttons) {
      CWnd* b = d.GetDlgItem(static_cast<int>(id));
      ASSERT_NE(b, nullptr) << id;
      CString text;
      b->GetWindowText(text);
      EXPECT_TRUE(text.IsEmpty()) << "button " << id << " keeps its letter " << static_cast<LPCSTR>(text);
      const CWindowImage image = AfxGrabWindow(b->GetSafeHwnd());
      ASSERT_FALSE(image.IsNull()) << id;
      std::vector<uint32_t> dark;
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
          const uint32_t c = image.Pixel(x, y);
          // A pixel counts as dark when red, green and blue are all below 0x40. Its place is
          // packed into one number, so x = 3, y = 2 gives 515; this is unique while a button is at
          // most 256 pixels wide. Comparing two of these vectors compares shapes, not shades.
          if (((c >> 16) & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40) dark.push_back(uint32_t(y * 256 + x));
        }
      EXPECT_GT(dark.size(), 12u) << "button " << id << " shows no picture";
      pictures.push_back(dark);
    }
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  {
    CMarkTextDlg text;
    scripted = [&](CDialog& d) { look(d, {IDC_MARK_BOLD, IDC_MARK_ITALIC, IDC_MARK_UNDERLINE}); };
    text.DoModal();
  }
  {
    CTempoMarkDlg tempo;
    scripted = [&](CDialog& d) {
      look(d, {IDC_TEMPO_NOTE, IDC_TEMPO_NOTE + 1, IDC_TEMPO_NOTE + 2, IDC_TEMPO_NOTE + 3, IDC_TEMPO_NOTE + 4});
    };
    tempo.DoModal();
  }
  // Three style buttons and five beat notes. Fewer means that a lookup stopped early, and the
  // comparison below would then miss some.
  ASSERT_EQ(pictures.size(), 8u);
  // Each pair is compared once, 28 in all, style buttons against beat notes included.
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " and " << j << " look alike";
}

TEST(MarkTextDialogs, TheMarksFontIsShownAndBoldIsWeightSevenHundredExactly) {
  Scripted scripted;
  // The box must be checked at exactly 700, so 600 shows as not bold, and an OK that leaves the
  // box alone must hand the 600 back rather than round it. Only pressing the button turns 400 into
  // 700.
  struct Case {
    LONG weight;
    int boldShown;
    LONG weightAfterOk;
  };
  for (const Case& c : {Case{600, 0, 600}, Case{700, 1, 700}, Case{400, 0, 700}}) {
    CMarkTextDlg dlg;
    LOGFONT f{};
    std::strcpy(f.lfFaceName, "No Such Face");
    f.lfHeight = -24;
    f.lfWeight = c.weight;
    f.lfItalic = 1;
    dlg.SetMarkFont(f);
    dlg.m_text = "dolce";
    int bold = -1, italic = -1;
    CString text, face;
    scripted = [&](CDialog& d) {
      face = ChosenEntry(d, IDC_MARK_FONT);
      bold = static_cast<int>(d.IsDlgButtonChecked(IDC_MARK_BOLD));
      italic = static_cast<int>(d.IsDlgButtonChecked(IDC_MARK_ITALIC));
      text = ItemText(d, IDC_MARK_TEXT);
      // The weight of 400 is made bold by the button.
      if (c.weight == 400) {
        // CheckDlgButton changes the state without notifying the dialog, so the click has to
        // follow for the dialog to take the new weight.
        d.CheckDlgButton(IDC_MARK_BOLD, 1);
        shell::test::ClickButton(d, IDC_MARK_BOLD);
      }
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(face), "No Such Face") << "a face the screen does not list is shown by its name";
    EXPECT_EQ(bold, c.boldShown) << c.weight;
    EXPECT_EQ(italic, 1);
    EXPECT_EQ(std::string(text), "dolce");
    LOGFONT out{};
    dlg.GetMarkFont(&out);
    EXPECT_EQ(out.lfWeight, c.weightAfterOk);
    EXPECT_EQ(out.lfHeight, -24);
    EXPECT_EQ(out.lfWidth, 0);
  }
}

// Without a remembered font a mark takes the default face, "System", which the screen does not
// list: the box shows it all the same.
TEST(MarkTextDialogs, TheDefaultFaceIsShownThoughTheScreenDoesNotListIt) {
  Scripted scripted;
  CMarkTextDlg dlg;
  CString face;
  scripted = [&](CDialog& d) {
    face = ChosenEntry(d, IDC_MARK_FONT);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  dlg.DoModal();
  CString expected;
  // The expected name is read from the string resource, so the check follows the resource and not
  // a literal here.
  ASSERT_TRUE(expected.LoadString(59440));
  EXPECT_EQ(std::string(face), std::string(expected));
}

// Each dialog keeps the font of its last OK in the profile for the next one (a cancelled one
// changes nothing), apart from the others.
TEST(MarkTextDialogs, EachDialogKeepsTheFontOfItsLastOkForTheNext) {
  // Without this variable the test ends here, before it has written anything to the profile.
  ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
  // The module's application keeps the profile; here the program's.
  CWinApp app("Staff");
  app.m_pszRegistryKey = "VELTRA\\MERLUNE";
  // The dialogs can only share the profile cleared below if this local object is the current
  // application.
  ASSERT_EQ(AfxGetApp(), &app);
  // A null entry name deletes the whole section, so no font kept earlier can be taken for one kept
  // here. The same call at the end removes what the test wrote.
  app.WriteProfileString("StaffView Setup", nullptr, nullptr);
  Scripted scripted;
  using Make = std::function<std::unique_ptr<CMarkTextDlg>()>;
  // Factories rather than objects: each step makes a new dialog, so a font it shows can only have
  // come from outside the object.
  const struct {
    const char* what;
    Make make;
  } dialogs[] = {
      {"text", [] { return std::make_unique<CMarkTextDlg>(); }},
      {"expression", [] { return std::make_unique<CExpressionMarkDlg>(); }},
      {"tempo change", [] { return std::make_unique<CTempoChangeMarkDlg>(); }},
      {"tempo", [] { return std::make_unique<CTempoMarkDlg>(); }},
  };
  auto fontOf = [](LONG height, const char* face) {
    LOGFONT f{};
    std::strcpy(f.lfFaceName, face);
    f.lfHeight = height;
    f.lfWeight = 700;
    f.lfItalic = 1;
    return f;
  };
  // The script holds references to this call's arguments, which is sound because DoModal returns
  // before run does. The face is read while the dialog is open, since its controls are gone
  // afterwards.
  auto run = [&](CMarkTextDlg& dlg, UINT button, CString* face) {
    dlg.m_text = "x";
    scripted = [&, button](CDialog& d) {
      if (face) *face = ChosenEntry(d, IDC_MARK_FONT);
      d.SendMessage(WM_COMMAND, button, 0);
    };
    dlg.DoModal();
  };
  // Each kind of dialog gets its own height, -20, -22, -24 and -26 in turn, so that a font can be
  // traced to the dialog that kept it.
  LONG height = -20;
  for (const auto& c : dialogs) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CMarkTextDlg> first = c.make();
    first->SetMarkFont(fontOf(height, "Kept Face"));
    run(*first, IDOK, nullptr);
    // This dialog is closed with Cancel between the save and the read; its -40 and "Dropped Face"
    // must not turn up in the next one.
    std::unique_ptr<CMarkTextDlg> cancelled = c.make();
    cancelled->SetMarkFont(fontOf(-40, "Dropped Face"));
    run(*cancelled, IDCANCEL, nullptr);
    std::unique_ptr<CMarkTextDlg> next = c.make();
    CString shown;
    run(*next, IDCANCEL, &shown);
    LOGFONT out{};
    next->GetMarkFont(&out);
    EXPECT_EQ(std::string(out.lfFaceName), "Kept Face");
    EXPECT_EQ(std::string(shown), "Kept Face");
    EXPECT_EQ(out.lfHeight, height);
    EXPECT_EQ(out.lfWeight, 700);
    EXPECT_EQ(out.lfItalic, 1);
    height -= 2;
  }
  // Each kept its own.
  height = -20;
  // The second pass runs after all four have saved. If they shared one entry, the first would now
  // read -26 instead of -20. No dialog is shown here, so a new object has to give the kept font
  // without DoModal.
  for (const auto& c : dialogs) {
    LOGFONT out{};
    c.make()->GetMarkFont(&out);
    EXPECT_EQ(out.lfHeight, height) << c.what;
    height -= 2;
  }
  app.WriteProfileString("StaffView Setup", nullptr, nullptr);
}

TEST(MarkTextDialogs, TheTempoFigureFollowsTheBeatNoteWithinItsRange) {
  Scripted scripted;
  struct Case {
    const char* what;
    int typed;
    // With 0 no button is clicked and the dialog's initial note, index 1 (the quarter), stays,
    // which is why the last three cases end in flags with a 1 in the low bits.
    UINT note;  // the beat note clicked, 0 none
    bool speedText, speed;
    int figure;  // after OK
    // The low bits hold the beat note's index and 0x80 is the speed box: the dotted quarter with
    // speed on gives 0x80 + 2 = 0x82, the half with speed off 0x03. With both boxes off the
    // quarter gives 0x41.
    BYTE flags;
    const char* shown;  // the figure's edit after the click
  };
  // A new beat note converts the figure so that the speed stays the same: 100 quarters are 100 * 2
  // / 3 = 66.7 dotted quarters, cut to 66, and 120 quarters are 60 halves. A figure that is not
  // taken leaves m_figure at its initial 120.
  const Case cases[] = {
      {"quarter 100 to a dotted quarter shows 66", 100, IDC_TEMPO_NOTE + 2, true, true, 66, 0x82, "66"},
      {"to a half", 120, IDC_TEMPO_NOTE + 3, true, false, 60, 0x03, "60"},
      {"700 is no quarter figure", 700, 0, true, true, 120, 0x81, "700"},
      {"0 keeps the figure too", 0, 0, true, true, 120, 0x81, "0"},
      {"neither box: the figure alone, no text", 90, 0, false, false, 90, 0x41, "90"},
  };
  for (const Case& c : cases) {
    CTempoMarkDlg dlg;
    dlg.m_text = "Allegro";
    CString shown;
    scripted = [&](CDialog& d) {
      d.SetDlgItemInt(IDC_TEMPO_FIGURE, static_cast<UINT>(c.typed));
      if (c.note) {
        d.CheckRadioButton(IDC_TEMPO_NOTE, IDC_TEMPO_NOTE + 4, static_cast<int>(c.note));
        shell::test::ClickButton(d, c.note);
      }
      // Read before OK, so it shows what the click did to the edit. A refused 700 is still on
      // display here although the result will be 120.
      shown = ItemText(d, IDC_TEMPO_FIGURE);
      d.CheckDlgButton(IDC_SPEED_TEXT, c.speedText);
      d.CheckDlgButton(IDC_SPEED, c.speed);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK) << c.what;
    EXPECT_EQ(std::string(shown), c.shown) << c.what;
    EXPECT_EQ(dlg.m_figure, c.figure) << c.what;
    EXPECT_EQ(dlg.m_flags, c.flags) << c.what;
    // The text must be emptied in the case with flags 0x41 and kept in all the others.
    EXPECT_EQ(dlg.m_text.IsEmpty(), c.flags == 0x41) << c.what;
  }
}

// The figure's spin: the up arrow raises the figure, the down arrow lowers it, between 7 and
// 600; a typed number outside the beat note's range is not taken, the previous figure steps.
TEST(MarkTextDialogs, TheTempoSpinStepsTheFigureItsArrowsWay) {
  Scripted scripted;
  struct Case {
    const char* what;
    int figure;  // the mark's figure
    int note;    // beat-note index
    int typed;
    int step;  // +1 the up arrow, -1 the down arrow
    const char* shown;
  };
  // In the fourth case the step starts from the mark's 120, not the typed 700, and gives 121. The
  // last two show that the arrow's lower limit is 7 whatever the note: 8 steps down to 7, and 7
  // stays.
  const Case cases[] = {
      {"up raises", 120, 1, 120, 1, "121"},
      {"down lowers", 120, 1, 120, -1, "119"},
      {"the typed figure steps", 120, 1, 90, 1, "91"},
      {"700 is no quarter figure: the mark's steps", 120, 1, 700, 1, "121"},
      {"up stops at 600", 120, 0, 600, 1, "600"},
      {"down reaches 7 below the eighth's range", 120, 0, 8, -1, "7"},
      {"and stops there", 7, 0, 7, -1, "7"},
  };
  for (const Case& c : cases) {
    CTempoMarkDlg dlg;
    dlg.m_figure = c.figure;
    // The mark starts with its speed shown and the note index in the low bits, so index 1 gives
    // 0x81.
    dlg.m_flags = static_cast<BYTE>(0x80 | c.note);
    CString shown;
    scripted = [&](CDialog& d) {
      d.SetDlgItemInt(IDC_TEMPO_FIGURE, static_cast<UINT>(c.typed));
      // The control is stepped directly, without mouse input. The figure typed above must already
      // be in the edit, and the result is read straight after.
      static_cast<CSpinButtonCtrl*>(d.GetDlgItem(IDC_TEMPO_SPIN))->Step(c.step);
      shown = ItemText(d, IDC_TEMPO_FIGURE);
      d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.what;
    EXPECT_EQ(std::string(shown), c.shown) << c.what;
  }
}

// Change Text on the pane: the text mark under the pointer edited, one undoable step.
class ChangeText : public ConnectedStaffTest {
 protected:
  void SetUp() override {
    ConnectedStaffTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
    // before its objects are used.
    if (HasFatalFailure()) return;
    ClearConductor();
    // The score data keeps marks only for tracks it has an entry for, so the staff info is fetched
    // before the mark is added. The names that come with it are released at once.
    STAFFINFORECORD info{};
    ASSERT_TRUE(m_staff->GetStaffInfo(m_midi, &info));
    FreeStaffInfoNames(info);
    m_block = AddBlock(m_midi, 0, 8 * 4 * m_q);
    AddNotesTo(m_midi, m_block, {{0, 67, m_q}, {4 * m_q, 67, m_q}});
    SCOREMARKRECORD r{};
    // This kind is the text mark; the line draws it as the glyph 162 that TextBox looks for.
    r.kind = 23;
    r.value1 = r.value2 = 79;
    r.time = 4 * m_q;
    // Five letters and the terminating zero. The text of a mark record is COM task memory, which
    // is also how MarkText releases it.
    r.text = static_cast<char*>(CoTaskMemAlloc(6));
    std::strcpy(r.text, "dolce");
    ASSERT_TRUE(m_staff->BeginEdit(u"mark"));
    // EXPECT and not ASSERT, so that EndEdit still runs after a failure and the edit is not left
    // open.
    EXPECT_TRUE(m_staff->AddScoreMark(m_midi, m_block, r, nullptr));
    ASSERT_TRUE(m_staff->EndEdit(TRUE));
    m_pane = std::make_unique<CStaffEditWnd>(m_staff);
    ASSERT_TRUE(m_pane->CreateEx(0, nullptr, "staff pane", WS_POPUP, 0, 0, 900, 500, nullptr, nullptr));
    m_pane->SetShownTracks({m_midi});
    m_pane->m_layout.m_curRow = 0;
    m_pane->m_layout.m_curBlock = m_block;
    // Read access is held to the end of SetUp, over the layout and the painting, which both follow
    // from the score data.
    CDocAccess read(m_staff);
    m_pane->m_layout.RebuildTables();
    m_pane->m_layout.Rebuild(900);
    Canvas canvas(900, 500);
    // Painting is what gives the marks their boxes. Without it TextBox would find only empty
    // rectangles and the pointer would have nothing to hit.
    m_pane->m_layout.Paint(&canvas.dc, CRect(0, 0, 900, 500), 900);
  }
  void TearDown() override {
    // SetUp may have stopped before the pane or its window existed, so both are checked. The pane
    // goes before the base class takes down the staff it was built on.
    if (m_pane && m_pane->GetSafeHwnd()) m_pane->DestroyWindow();
    m_pane.reset();
    ConnectedStaffTest::TearDown();
  }
  // Gives the drawn box of the text mark in the first row. If there is none it records a failure
  // and returns an empty rectangle, and the calling test runs on.
  CRect TextBox() {
    for (POSITION p = m_pane->m_layout.m_rows[0].line->m_marks.m_marks.GetHeadPosition(); p;) {
      auto* m = static_cast<CMark*>(m_pane->m_layout.m_rows[0].line->m_marks.m_marks.GetNext(p));
      if (m->m_glyph == 162 && !m->m_rect.IsRectEmpty()) return m->m_rect;
    }
    ADD_FAILURE() << "no text mark drawn";
    return CRect();
  }
  // Reads the first mark of the track back from the score data, not from the pane, so it shows
  // what was really written. The words in brackets tell an empty list from a record that could not
  // be read.
  std::string MarkText() {
    CDocAccess read(m_staff);
    POSITION p = nullptr;
    int entry = -1;
    if (!m_staff->GetScoreMarkList(m_midi, &p) || !p || !m_staff->FindScoreMark(m_midi, p, &entry)) return "(none)";
    SCOREMARKRECORD r{};
    if (!m_staff->GetScoreMark(entry, 0, &r)) return "(unread)";
    std::string text = r.text ? r.text : "";
    // The record's text belongs to the caller, so it is freed once copied; CoTaskMemFree accepts
    // null for a mark without text.
    CoTaskMemFree(r.text);
    return text;
  }
  POSITION m_block = nullptr;
  std::unique_ptr<CStaffEditWnd> m_pane;
};

TEST_F(ChangeText, TheTextMarkUnderThePointerTakesTheTextTypedInOneStep) {
  int checked = 0;
  // A point near the bottom right corner of the 900 by 500 pane, away from the mark.
  m_pane->HitTestPointer(890, 490);
  EXPECT_FALSE(m_pane->IsEditCommandEnabled(ID_CHANGE_TEXT, &checked)) << "no mark under the pointer";
  const CPoint at = TextBox().CenterPoint();
  m_pane->HitTestPointer(at.x, at.y);
  ASSERT_TRUE(m_pane->IsEditCommandEnabled(ID_CHANGE_TEXT, &checked));
  Scripted scripted;
  CString seeded;
  bool preview = false;
  scripted = [&](CDialog& d) {
    seeded = ItemText(d, IDC_MARK_TEXT);
    // The preview is looked up as a child of the pane, not of the dialog, and from inside the
    // script, because RunEditCommand returns only after the dialog has closed.
    preview = m_pane->GetDlgItem(IDC_MARK_PREVIEW) != nullptr;
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  // Taken after SetUp, so the step that added the mark is already counted and only the commands
  // below can move the index.
  const int undo = m_doc->GetUndoIndex();
  m_pane->RunEditCommand(ID_CHANGE_TEXT);
  EXPECT_EQ(std::string(seeded), "dolce");
  EXPECT_TRUE(preview) << "the preview stands at the mark while the dialog is open";
  EXPECT_EQ(m_pane->GetDlgItem(IDC_MARK_PREVIEW), nullptr) << "and goes with it";
  EXPECT_EQ(m_doc->GetUndoIndex(), undo) << "cancelled: nothing written";

  scripted = [&](CDialog& d) {
    d.SetDlgItemText(IDC_MARK_TEXT, "espressivo");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  // There is no new hit test: the mark found under the pointer earlier must still be the command's
  // target after the cancelled run.
  m_pane->RunEditCommand(ID_CHANGE_TEXT);
  EXPECT_EQ(MarkText(), "espressivo");
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Event change");
}

// A double click on a text mark opens its text dialog with the arrow only: the pen, the glue and
// the eraser leave it shut.
TEST_F(ChangeText, ADoubleClickOpensTheTextDialogWithTheArrowOnly) {
  // One position serves all four tools, since each dialog that opens is cancelled and the mark
  // stays as it was.
  const CPoint at = TextBox().CenterPoint();
  const struct {
    int tool;
    bool opens;
  } cases[] = {{0, true}, {1, false}, {2, false}, {4, false}};  // arrow, pen, eraser, glue
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    m_pane->SelectTool(c.tool);
    bool opened = false;
    Scripted scripted;
    scripted = [&](CDialog& d) {
      opened = true;
      d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    // SendMessage returns only when the double click has been handled, a modal dialog included, so
    // the flag is final on the next line.
    m_pane->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(opened, c.opens);
  }
  m_pane->SelectTool(0);
}

}  // namespace
}  // namespace zep::staff::test
