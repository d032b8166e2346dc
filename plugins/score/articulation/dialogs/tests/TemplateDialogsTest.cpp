// The ornament setups that choose a template file, on template folders made by the tests: the
// basic type and the numbered variations in their three forms, the yes-or-no switch, and the
// setup entries turning the choice into the record's template number.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/articulation/dialogs/TemplateDialogs.h"
#include "plugins/score/articulation/dialogs/tests/DialogScript.h"
#include "plugins/score/data/ScoreItem.h"

namespace zep::score {
namespace {

namespace fs = std::filesystem;

// A template file of one note, carrying a variation name when `name` is not empty.
void WriteTemplate(const fs::path& file, const std::string& name) {
  // The track is assembled first because its length has to be written in front of it.
  std::vector<unsigned char> track;
  if (!name.empty()) {
    // The length byte counts the three letters ART as well: the name Basic gives 8. One byte holds
    // lengths up to 127 in a MIDI file, so a name may have at most 124 characters.
    track.insert(track.end(), {0x00, 0xFF, 0x01, static_cast<unsigned char>(name.size() + 3), 'A', 'R', 'T'});
    track.insert(track.end(), name.begin(), name.end());
  }
  track.insert(track.end(), {0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
  std::vector<unsigned char> smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  const auto n = static_cast<unsigned>(track.size());
  // The length is stored high byte first, as MIDI files require. Without a name the track has 13
  // bytes; with the name Basic it has 25, written as 0, 0, 0, 25.
  smf.insert(smf.end(), {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                         static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)});
  smf.insert(smf.end(), track.begin(), track.end());
  // Creating the parent folder here lets a caller delete a folder and go straight on to writing
  // files. A folder that already exists is no error.
  fs::create_directories(file.parent_path());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a dialog can read the folder. Binary mode keeps the bytes from being translated.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(smf.data()), static_cast<std::streamsize>(smf.size()));
}

// An empty variation makes a file without a name. It must not be null, because WriteTemplate
// receives it as a std::string.
struct File {
  const char* name;
  const char* variation;
};

// Gives each test a template root of its own, which the tests pass to the dialogs through
// m_rootText, and removes it afterwards. The base class is set up first and torn down last.
class TemplateSetups : public SetupDialogs {
 protected:
  void SetUp() override {
    SetupDialogs::SetUp();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test contains a slash before its index, which would otherwise
    // split the folder name into two levels.
    std::replace(name.begin(), name.end(), '/', '-');
    // The program runs on two window platforms at once: each run keeps its own folders.
    m_root = fs::path(::testing::TempDir()) / ("artdata-" + std::to_string(getpid()) + "-" + name);
    m_rootText = m_root.string();
    // A folder left behind by an aborted run with the same process number would add stray files;
    // removing a path that does not exist does nothing.
    fs::remove_all(m_root);
    fs::create_directories(m_root);
  }
  void TearDown() override {
    fs::remove_all(m_root);
    SetupDialogs::TearDown();
  }
  // The folder is replaced, not added to, so files of an earlier call cannot show up in a dialog.
  // An empty list leaves an existing but empty folder.
  void Fill(const char* folder, std::initializer_list<File> files) {
    fs::remove_all(m_root / folder);
    fs::create_directories(m_root / folder);
    for (const File& f : files) WriteTemplate(m_root / folder / f.name, f.variation);
  }
  // Returns the texts in the order of the combo box, and the tests compare that order too.
  static std::vector<std::string> Items(CDialog& d, UINT id) {
    std::vector<std::string> items;
    auto* combo = static_cast<CComboBox*>(d.GetDlgItem(id));
    for (int i = 0; i < combo->GetCount(); ++i) {
      CString text;
      combo->GetLBText(i, text);
      items.emplace_back(text);
    }
    return items;
  }
  static std::string Selected(CDialog& d, UINT id) {
    auto* combo = static_cast<CComboBox*>(d.GetDlgItem(id));
    CString text;
    // With no selection the index is negative and GetLBText must not be asked, so the result is an
    // empty string.
    if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), text);
    return std::string(text);
  }
  static void Choose(CDialog& d, UINT id, int index) {
    static_cast<CComboBox*>(d.GetDlgItem(id))->SetCurSel(index);
    // SetCurSel changes the selection silently. The notification a user's choice would cause is
    // sent by hand, since the dialog updates its chosen text in response to it.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(d.GetDlgItem(id)->GetSafeHwnd()));
  }
  fs::path m_root;
  std::string m_rootText;
};

using Texts = std::vector<std::string>;

TEST_P(TemplateSetups, TheStaticFormShowsTheNamedFileAndNumbersTheOthers) {
  // The file named Basic supplies the basic type, and the two unnamed mord files become Variation
  // and Variation1. The turn file must not appear, as its name starts otherwise.
  const File folder[] = {{"mord01.mid", ""}, {"mord02.mid", "Basic"}, {"mord03.mid", ""}, {"turn01.mid", "Other"}};
  // The variation combo stands on its first entry unless the base name is one of the unnamed
  // files: mord03 is the second of them and selects Variation1.
  const struct {
    const char* base;
    bool basic, variation, enabled;
    const char* selected;
  } cases[] = {
      {"mord03", false, true, true, "Variation1"},
      {"mord02", true, false, true, "Variation"},
      {"mord01", false, true, true, "Variation"},
      {"mord09", false, false, false, "Variation"},  // no longer on disk
  };
  // Both dialogs must behave alike on the same files; they differ in the subfolder they read.
  for (UINT id : {CDoubleMordentDlg::IDD, CMordentDlg::IDD}) {
    const char* sub = id == CMordentDlg::IDD ? "Mordent" : "FukuMordent";
    Fill(sub, {folder[0], folder[1], folder[2], folder[3]});
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(id) + " " + c.base);
      CTemplateListDlg dlg(id, 480);
      dlg.m_root = m_rootText;
      dlg.m_baseName = c.base;
      g_script = [&](CDialog& d) {
        EXPECT_STREQ(Text(d, CTemplateListDlg::kBasic), "Basic");
        EXPECT_EQ(Items(d, CTemplateListDlg::kVariations), (Texts{"Variation", "Variation1"}));
        EXPECT_EQ(Selected(d, CTemplateListDlg::kVariations), c.selected);
        EXPECT_EQ(Checked(d, CTemplateListDlg::kBasicRadio), c.basic);
        EXPECT_EQ(Checked(d, CTemplateListDlg::kVariationRadio), c.variation);
        for (UINT control : {31728u, 31729u, 31750u, 31751u}) EXPECT_EQ(Enabled(d, control), c.enabled) << control;
        d.SendMessage(WM_COMMAND, IDOK, 0);
      };
      ASSERT_EQ(dlg.DoModal(), IDOK);
      // OK without any choice gives back the file the dialog was opened with, now with its
      // extension. A base name that is not on disk gives an empty string.
      EXPECT_EQ(dlg.GetChosenFileName(), c.enabled ? CString(c.base) + ".mid" : CString());
    }
    // Choosing the other variation and then the basic type.
    CTemplateListDlg dlg(id, 480);
    dlg.m_root = m_rootText;
    dlg.m_baseName = "mord01";
    g_script = [&](CDialog& d) {
      Choose(d, CTemplateListDlg::kVariations, 1);
      // The chosen text changes as soon as the selection does, not only on OK.
      EXPECT_STREQ(dlg.m_chosen, "Variation1");
      Click(d, CTemplateListDlg::kBasicRadio);
      EXPECT_FALSE(Checked(d, CTemplateListDlg::kVariationRadio));
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The radio button decides, not the combo: Variation1 is still the last entry picked there,
    // yet the file of the basic type is returned.
    EXPECT_STREQ(dlg.GetChosenFileName(), "mord02.mid");
  }
  // An empty folder: nothing to choose, the caller's text stays.
  Fill("FukuMordent", {});
  CDoubleMordentDlg empty(480);
  empty.m_root = m_rootText;
  empty.m_baseName = "mord06";
  // A preset text shows whether the dialog overwrites the member when it has nothing to offer.
  empty.m_chosen = "kept";
  g_script = [](CDialog& d) {
    EXPECT_TRUE(Items(d, CTemplateListDlg::kVariations).empty());
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(empty.DoModal(), IDOK);
  EXPECT_STREQ(empty.m_chosen, "kept");
}

TEST_P(TemplateSetups, TheTwoComboFormChoosesBetweenNamedAndUnnamedFiles) {
  // Files with a name fill the first combo and files without one fill the second. When the base
  // name is not a named file, the first combo stands on its first entry. In the last case no file
  // has a name, so that combo is empty and neither radio button is set.
  const struct {
    std::vector<File> files;
    const char* base;
    Texts basics, variations;
    const char* basicSelected;
    bool basic, variation, enabled;
  } cases[] = {
      {{{"mord01.mid", "Basic"}, {"mord02.mid", "Soft"}, {"mord03.mid", ""}}, "mord02", {"Basic", "Soft"}, {"Variation"},
       "Soft", true, false, true},
      {{{"mord01.mid", "Basic"}, {"mord02.mid", "Soft"}, {"mord03.mid", ""}}, "mord03", {"Basic", "Soft"}, {"Variation"},
       "Basic", false, true, true},
      {{{"mord01.mid", "Basic"}, {"mord02.mid", "Soft"}, {"mord03.mid", ""}}, "mord09", {"Basic", "Soft"}, {"Variation"},
       "Basic", false, false, false},
      {{{"mord01.mid", ""}, {"mord02.mid", ""}}, "mord01", {}, {"Variation", "Variation1"}, "", false, false, true},
  };
  for (UINT id : {CDoublePralltrillerDlg::IDD, CPralltrillerDlg::IDD}) {
    const char* sub = id == CPralltrillerDlg::IDD ? "PrallTriller" : "FukuPrallTriller";
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(id) + " " + c.base);
      // The folder is only removed here; WriteTemplate creates it again with the first file.
      fs::remove_all(m_root / sub);
      for (const File& f : c.files) WriteTemplate(m_root / sub / f.name, f.variation);
      CTemplateListDlg dlg(id, 480);
      dlg.m_root = m_rootText;
      dlg.m_baseName = c.base;
      g_script = [&](CDialog& d) {
        EXPECT_EQ(Items(d, CTemplateListDlg::kBasic), c.basics);
        EXPECT_EQ(Items(d, CTemplateListDlg::kVariations), c.variations);
        EXPECT_EQ(Selected(d, CTemplateListDlg::kBasic), c.basicSelected);
        EXPECT_EQ(Checked(d, CTemplateListDlg::kBasicRadio), c.basic);
        EXPECT_EQ(Checked(d, CTemplateListDlg::kVariationRadio), c.variation);
        // The enabled state is compared only when the folder holds at least one named file.
        if (!c.basics.empty()) {
          for (UINT control : {31728u, 31729u, 31750u, 31751u}) EXPECT_EQ(Enabled(d, control), c.enabled) << control;
        }
        if (c.basic) {
          // The case opened on Soft, so picking entry 0 has to change the chosen text to Basic
          // while the dialog is still open.
          Choose(d, CTemplateListDlg::kBasic, 0);  // another basic type, chosen at once
          EXPECT_STREQ(dlg.m_chosen, "Basic");
        }
        d.SendMessage(WM_COMMAND, IDOK, 0);
      };
      ASSERT_EQ(dlg.DoModal(), IDOK);
    }
  }
}

TEST_P(TemplateSetups, TheListFormListsEveryFileOfItsFolder) {
  Fill("Turn", {{"turn01.mid", ""}, {"turn02.mid", ""}, {"turn03.mid", "Long"}, {"mord01.mid", "Not a turn"}});
  // Turn04.MID checks that prefix and extension match in any case. The number counts unnamed files
  // only, so turn05 is plain Variation although it is second in the list.
  Fill("TenkaiTurn", {{"Turn04.MID", "Upper"}, {"turn05.mid", ""}, {"trill01.mid", ""}});
  // A selected value of -1 means that no entry is marked, and a choose value of -1 leaves the
  // selection as it is. The chosen file comes back spelled as on disk, as in Turn04.MID.
  const struct {
    UINT id;
    const char* base;
    Texts items;
    int selected, choose;
    const char* chosenFile;
  } cases[] = {
      {CTurnDlg::IDD, "turn01", {"Variation", "Variation1", "Long"}, 0, 1, "turn02.mid"},
      {CTurnDlg::IDD, "turn03", {"Variation", "Variation1", "Long"}, 2, -1, "turn03.mid"},
      {CTurnDlg::IDD, "turn09", {"Variation", "Variation1", "Long"}, -1, -1, ""},  // OK with nothing selected
      {CInvertedTurnDlg::IDD, "turn05", {"Upper", "Variation"}, 1, 0, "Turn04.MID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    CTemplateListDlg dlg(c.id, 480);
    dlg.m_root = m_rootText;
    dlg.m_baseName = c.base;
    g_script = [&](CDialog& d) {
      auto* list = static_cast<CListBox*>(d.GetDlgItem(CTemplateListDlg::kList));
      Texts items;
      for (int i = 0; i < list->GetCount(); ++i) {
        CString text;
        list->GetText(i, text);
        items.emplace_back(text);
      }
      EXPECT_EQ(items, c.items);
      EXPECT_EQ(list->GetCurSel(), c.selected);
      if (c.choose >= 0) {
        list->SetCurSel(c.choose);
        // As with the combo boxes, setting the selection by code sends no notification, so the
        // script sends it.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CTemplateListDlg::kList, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
      }
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.GetChosenFileName(), c.chosenFile);
    if (!*c.chosenFile) {
      // With nothing selected OK is still accepted, and the chosen text is empty along with the
      // file name.
      EXPECT_TRUE(dlg.m_chosen.IsEmpty());
    }
  }
}

TEST_P(TemplateSetups, TheSwitchOffersTheTemplateOnlyWhenItsFileIsThere) {
  const struct {
    const char* what;
    UINT id;
    const char* folder;
    std::vector<File> files;
    const char* current;
    LONG flag;
    // Yes is enabled when the template file exists, whatever the case of its letters, but it is
    // checked only when the current name matches the spelling on disk. Gls01.mid against Gls01.MID
    // therefore leaves both buttons unchecked.
    bool yesEnabled, yes, no;
    // A flag of 1 falls back to 0 on OK when the file is missing, because the dialog then opens on
    // No. With both buttons unchecked the flag keeps its value.
    LONG flagOut;
  } cases[] = {
      {"no first glissando template", CGlissandoDlg::IDD, "Gliss", {{"Gls02.mid", ""}}, "Gls01.MID", 1, false, false, true, 0},
      {"a name spelt otherwise", CGlissandoDlg::IDD, "Gliss", {{"Gls01.MID", ""}}, "Gls01.mid", 1, true, false, false, 1},
      {"the name as found", CGlissandoDlg::IDD, "Gliss", {{"Gls01.MID", ""}}, "Gls01.MID", 1, true, true, false, 1},
      {"built in", CGlissandoDlg::IDD, "Gliss", {{"Gls01.MID", ""}}, "Gls01.MID", 0, true, false, true, 0},
      {"no tremolo template 03", CTremoloDlg::IDD, "Trml", {{"Trml01.MID", ""}}, "Trml03.MID", 1, false, false, true, 0},
      {"tremolo template 03", CTremoloDlg::IDD, "Trml", {{"trml03.mid", ""}}, "trml03.mid", 1, true, true, false, 1},
      {"tremolo template 01", CTremoloTemplateDlg::IDD, "Trml", {{"Trml01.MID", ""}}, "Trml01.MID", 1, true, true, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Several cases share a folder, so it is cleared to keep a template of the previous case from
    // enabling Yes.
    fs::remove_all(m_root / c.folder);
    fs::create_directories(m_root / c.folder);
    for (const File& f : c.files) WriteTemplate(m_root / c.folder / f.name, f.variation);
    CTemplateSwitchDlg dlg(c.id);
    dlg.m_root = m_rootText;
    dlg.m_file = c.current;
    dlg.m_flag = c.flag;
    g_script = [&](CDialog& d) {
      EXPECT_EQ(Enabled(d, CTemplateSwitchDlg::kYes), c.yesEnabled);
      EXPECT_EQ(Checked(d, CTemplateSwitchDlg::kYes), c.yes);
      EXPECT_EQ(Checked(d, CTemplateSwitchDlg::kNo), c.no);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_flag, c.flagOut);
    // Without a click on Yes the name passes through unchanged, even where the flag was reset.
    EXPECT_STREQ(dlg.m_file, c.current);
  }
  // Yes names the dialog's own template, No keeps the name.
  CTremoloTemplateDlg dlg;
  // This part uses the Trml folder as the last case of the table left it, holding Trml01.MID.
  // Changing the order of the cases would take away the file that enables Yes.
  dlg.m_root = m_rootText;
  dlg.m_file = "Trml07.MID";
  g_script = [](CDialog& d) {
    Click(d, CTemplateSwitchDlg::kYes);
    EXPECT_FALSE(Checked(d, CTemplateSwitchDlg::kNo));
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_flag, 1);
  // The name comes from the dialog and not from the disk, hence the lower case extension although
  // the file is Trml01.MID.
  EXPECT_STREQ(dlg.m_file, "Trml01.mid");
}

// No dialog is involved, so this is a plain test that runs once and not per language.
TEST(TemplateNumbers, TheChosenFileNameGivesTheNumber) {
  // The number at the end of the name wins over the fallback: turn12.mid gives 12. A name without
  // digits, or an empty one, gives the fallback, so x.mid with 27 gives 27.
  const struct {
    const char* file;
    const char* fallback;
    int number;
  } cases[] = {{"turn12.mid", "01", 12}, {"x.mid", "01", 1}, {"x.mid", "27", 27}, {"", "03", 3},
               {"Trml03.MID", "01", 3},  {"a.b.mid", "06", 6}};
  for (const auto& c : cases) EXPECT_EQ(TemplateNumberOf(c.file, c.fallback), c.number) << c.file;
  // Numbers below ten are padded to two digits, the form used in the template file names.
  EXPECT_STREQ(VariationNumberText(3), "03");
  EXPECT_STREQ(VariationNumberText(12), "12");
}

// Returns a fresh record for each setup call, so nothing one step stores can reach the next.
CString NoteRecord() {
  CString r = CArtCurve::FillString(21);
  r.SetAt(0, 16);
  return r;
}

TEST_P(TemplateSetups, TheSetupEntriesStoreTheChosenTemplate) {
  const CArtParam param;
  Fill("Turn", {{"turn01.mid", ""}, {"turn02.mid", ""}, {"turn03.mid", "Long"}});
  Fill("Gliss", {{"Gls01.MID", ""}});
  Fill("Trml", {{"Trml01.MID", ""}, {"Trml03.MID", ""}});
  // No group is given, and the root points the setup entries at this test's folders.
  const SetupContext context{480, nullptr, m_rootText};
  CNote note;
  // A turn on template 2 chooses the named one.
  g_script = [](CDialog& d) {
    auto* list = static_cast<CListBox*>(d.GetDlgItem(CTemplateListDlg::kList));
    // Template 2 is turn02.mid, which is the second entry and so has index 1.
    EXPECT_EQ(list->GetCurSel(), 1);
    list->SetCurSel(2);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CTemplateListDlg::kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  CString out = RunSetupDialog(44, &note, param.SetOrnamentTemplate(NoteRecord(), 2), context);
  BYTE number = 0;
  ASSERT_TRUE(param.GetOrnamentTemplate(out, &number));
  // Entry 2 is turn03.mid, listed as Long; the number stored comes from its file name.
  EXPECT_EQ(number, 3);
  // Nothing chosen: the inverted turn's fallback.
  g_script = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); };
  // This test makes no folder for the inverted turn, so template 9 has no file and OK leaves
  // without a choice. The entry then stores its fallback of 27.
  out = RunSetupDialog(45, &note, param.SetOrnamentTemplate(NoteRecord(), 9), context);
  ASSERT_TRUE(param.GetOrnamentTemplate(out, &number));
  EXPECT_EQ(number, 27);
  // Cancel stores nothing.
  g_script = [](CDialog& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); };
  EXPECT_TRUE(RunSetupDialog(44, &note, NoteRecord(), context).IsEmpty());
  // The glissando keeps the number it read, even one without a file (and then neither type is
  // shown as chosen).
  g_script = [](CDialog& d) {
    EXPECT_FALSE(Checked(d, CTemplateSwitchDlg::kYes) || Checked(d, CTemplateSwitchDlg::kNo));
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  // Only Gls01.MID is on disk, so template 7 has no file. OK without a click must keep both the 7
  // and the mode of 1.
  out = RunSetupDialog(18, &note, param.SetSpanMode(param.SetSpanTemplate(NoteRecord(), 7), 1), context);
  // 9 differs from the modes expected below, so a value that was never written would be noticed.
  BYTE mode = 9;
  ASSERT_TRUE(param.GetSpanTemplate(out, &number) && param.GetSpanMode(out, &mode));
  EXPECT_EQ(number, 7);
  EXPECT_EQ(mode, 1);
  // The tremolo on one note played from its template: humanize on, template 1.
  g_script = [](CDialog& d) {
    Click(d, CTemplateSwitchDlg::kYes);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  // The record starts on template 4, so the 1 read back can only come from the click on Yes.
  out = RunSetupDialog(26, &note, param.SetOrnamentTemplate(NoteRecord(), 4), context);
  LONG humanize = 0;
  ASSERT_TRUE(param.GetOrnamentTemplate(out, &number) && param.GetOrnamentHumanize(out, &humanize));
  EXPECT_EQ(number, 1);
  EXPECT_EQ(humanize, 1);
  // Between two notes the template is that of the record when it is on disk.
  g_script = [](CDialog& d) {
    EXPECT_TRUE(Checked(d, CTemplateSwitchDlg::kYes));
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  // Trml03.MID is on disk and the mode is 1, so the dialog opens on Yes and a plain OK keeps both
  // values.
  out = RunSetupDialog(21, &note, param.SetSpanMode(param.SetSpanTemplate(NoteRecord(), 3), 1), context);
  ASSERT_TRUE(param.GetSpanTemplate(out, &number) && param.GetSpanMode(out, &mode));
  EXPECT_EQ(number, 3);
  EXPECT_EQ(mode, 1);
}

TEST_P(TemplateSetups, ScreenshotsOfTheTemplateDialogs) {
  // The four folders get the same files, one named and two unnamed, so both the basic type and the
  // variations have something to show.
  for (const char* sub : {"FukuMordent", "Mordent", "FukuPrallTriller", "PrallTriller"})
    Fill(sub, {{"mord01.mid", "Basic"}, {"mord02.mid", ""}, {"mord03.mid", ""}});
  Fill("Turn", {{"turn01.mid", ""}, {"turn02.mid", ""}, {"turn03.mid", "Long"}});
  Fill("TenkaiTurn", {{"turn01.mid", ""}, {"turn02.mid", "Short"}});
  Fill("Gliss", {{"Gls01.MID", ""}});
  Fill("Trml", {{"Trml01.MID", ""}, {"Trml03.MID", ""}});
  for (UINT id : {31730u, 31727u, 31726u, 31731u, 31723u, 31725u}) {
    CTemplateListDlg dlg(id, 480);
    dlg.m_root = m_rootText;
    dlg.m_baseName = "02";
    Shoot(dlg, id, GetParam());
  }
  for (UINT id : {31743u, 31744u, 31745u}) {
    CTemplateSwitchDlg dlg(id);
    dlg.m_root = m_rootText;
    // The names repeat the spelling on disk exactly; with another case neither button would be
    // checked in the picture.
    dlg.m_file = id == 31743 ? "Gls01.MID" : id == 31744 ? "Trml01.MID" : "Trml03.MID";
    dlg.m_flag = 1;
    Shoot(dlg, id, GetParam());
  }
}

// Runs the fixture's tests once per language. The index of the language ends up in the test name
// and so in the folder name, which keeps the two runs apart.
INSTANTIATE_TEST_SUITE_P(BothLanguages, TemplateSetups, ::testing::Values(LANGID{1033}, LANGID{1041}));

}  // namespace
}  // namespace zep::score
