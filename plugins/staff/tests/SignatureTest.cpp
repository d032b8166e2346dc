// Key, time signature and clef changes written by the staff pane on a real song: what the
// conductor track and the score data hold afterwards, one undo step each, and the two dialogs'
// values and checks.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/doc/Lists.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"
#include "plugins/staff/tests/StaffPaneLayoutFixture.h"
#include "plugins/staff/window/dialogs/SignatureDlgs.h"

namespace zep::staff::test {
namespace {

// Writes key, time and clef changes through the layout, then reads the document itself, so a
// result is judged by the stored events and marks and not just by the layout's own tables. Key and
// time writes go through Write, which also rebuilds the tables that later KeyTimeAt calls read;
// ConductorMetas, ClefMarks and UndoSteps then report what the song holds. The dialog test puts a
// lambda in g_script before DoModal; the modal listener runs it inside the dialog's loop, while
// the message box hook answers each box and keeps its text in g_boxes.
class Signatures : public StaffPaneLayoutTest {
 protected:
  // The conductor's key (0x59) and time (0x58) events after the song's own at 0: time, type and
  // first data byte.
  struct Meta {
    int time, type, value;
    bool operator==(const Meta&) const = default;
  };
  // The data byte is read as signed because a key event counts flats as negative numbers: 0xFD
  // comes back as -3, three flats. The list keeps the order of the track, which the tests compare
  // too.
  std::vector<Meta> ConductorMetas() {
    std::vector<Meta> metas;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    for (BOOL ok = m_staff->GetFirstEventEx(m_conductor, m_conductorBlock, &event, &e, &next, 0x203F0FFF); ok && event;
         ok = next ? m_staff->GetNextEventEx(m_conductor, m_conductorBlock, &event, &e, &next, 0x203F0FFF) : FALSE) {
      if (e.time > 0 && e.kind == MPEVENT_META && e.data && e.length >= 2 && (e.data[0] == 0x58 || e.data[0] == 0x59))
        metas.push_back({static_cast<int>(e.time), e.data[0], static_cast<signed char>(e.data[1])});
      ClearEventRecord(&e);
    }
    ClearEventRecord(&e);
    return metas;
  }
  // The track's clef marks: stave number, kind and song time.
  std::vector<std::vector<int>> ClefMarks() {
    std::vector<std::vector<int>> marks;
    POSITION pos = nullptr;
    if (!m_staff->GetScoreMarkList(m_midi, &pos)) return marks;
    while (pos) {
      int entry = -1, time = 0;
      if (!m_staff->FindScoreMark(m_midi, pos, &entry)) break;
      // A mark's time counts from its score block, so the block's time is added to get the song
      // time that the tests compare with whole bars.
      m_staff->GetScoreBlockTime(entry, &time);
      SCOREMARKRECORD r{};
      if (m_staff->HasScoreData(entry) && m_staff->GetScoreMark(entry, 0, &r)) {
        if (r.kind >= 45 && r.kind <= 48) marks.push_back({r.display1, r.kind, time + r.time});
        // The text belongs to the caller after the read, so it is freed for marks of other kinds
        // as well. CoTaskMemFree accepts null.
        CoTaskMemFree(r.text);
      }
      if (!m_staff->NextScoreMark(m_midi, &pos)) break;
    }
    return marks;
  }
  int UndoSteps() {
    int n = 0;
    std::string name;
    while (m_doc->GetUndoStepName(n, &name)) ++n;
    return n;
  }
  // Writes the values and lays the tables out again, as the song's notifications make the pane do.
  BOOL Write(int measure, int numerator, int exponent, int key) {
    CStaffLayout::KeyTime k;
    k.measure = measure;
    k.numerator = numerator;
    k.exponent = exponent;
    k.key = key;
    const BOOL wrote = m_layout->WriteKeyTime(k);
    // Without this the layout would go on answering from tables laid out before the write, and the
    // next step would start from old values.
    m_layout->RebuildTables();
    return wrote;
  }
};

TEST_F(Signatures, OnlyWhatChangedIsWrittenAtTheMeasureStartAsOneUndoStep) {
  const int bar = m_bar;
  EXPECT_EQ(m_layout->KeyTimeAt(3).key, 7);
  EXPECT_EQ(m_layout->KeyTimeAt(3).numerator, 4);
  struct Step {
    const char* what;
    int measure, numerator, exponent, key;
    BOOL wrote;
    std::vector<Meta> after;
  };
  // Each step works on the song the step before it left, so their order matters. A key code is the
  // number of sharps plus 7: 9 gives 2, 4 gives -3 and 7 gives 0. The exponent is a power of two,
  // so 6 with 3 is 6/8. In the last step measures 3 and 4 are already in 3/4, which puts measure 5
  // at two old bars plus 2 * 3 quarters.
  const Step steps[] = {
      {"the key alone: one key event", 3, 4, 2, 9, TRUE, {{2 * bar, 0x59, 2}}},
      {"nothing changed: nothing written", 3, 4, 2, 9, FALSE, {{2 * bar, 0x59, 2}}},
      {"the meter alone: the key event stays", 3, 3, 2, 9, TRUE, {{2 * bar, 0x59, 2}, {2 * bar, 0x58, 3}}},
      {"another key in the same measure replaces it", 3, 3, 2, 4, TRUE, {{2 * bar, 0x58, 3}, {2 * bar, 0x59, -3}}},
      {"both at another measure", 5, 6, 3, 7, TRUE,
       {{2 * bar, 0x58, 3}, {2 * bar, 0x59, -3}, {2 * bar + 2 * 3 * m_q, 0x59, 0}, {2 * bar + 2 * 3 * m_q, 0x58, 6}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const int before = UndoSteps();
    EXPECT_EQ(Write(s.measure, s.numerator, s.exponent, s.key), s.wrote);
    // A write that finds nothing changed must not leave an empty undo step behind.
    EXPECT_EQ(UndoSteps(), before + (s.wrote ? 1 : 0));
    EXPECT_EQ(ConductorMetas(), s.after);
  }
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Key/Time Signature Settings");
  EXPECT_EQ(m_layout->KeyTimeAt(5).numerator, 6);
  EXPECT_EQ(m_layout->KeyTimeAt(5).exponent, 3);
  // Measure 4 has no event of its own and carries on the key written at measure 3.
  EXPECT_EQ(m_layout->KeyTimeAt(4).key, 4);
  // One undo takes back both events of measure 5 together, which shows that key and meter were
  // written as a single step.
  ASSERT_TRUE(m_doc->Undo());
  EXPECT_EQ(ConductorMetas(), (std::vector<Meta>{{2 * bar, 0x58, 3}, {2 * bar, 0x59, -3}}));
}

TEST_F(Signatures, AClefChangeReplacesTheStavesClefInItsMeasureAndALinkBlockIsRefused) {
  const int bar = m_bar;
  // WriteClef returns 0 or the id of a message. Clef numbers 0 to 3 match the mark kinds 45 to 48,
  // so clef 1 is stored as 46; measure 3 starts after two bars.
  EXPECT_EQ(m_layout->WriteClef(3, 1), 0u);
  EXPECT_EQ(ClefMarks(), (std::vector<std::vector<int>>{{1, 46, 2 * bar}}));
  m_layout->RebuildTables();
  EXPECT_EQ(m_layout->ClefOfCurrentStave(3), 1) << "the bass clef from measure 3";
  EXPECT_EQ(m_layout->ClefOfCurrentStave(2), 0);
  EXPECT_EQ(m_layout->WriteClef(3, 2), 0u);
  EXPECT_EQ(ClefMarks(), (std::vector<std::vector<int>>{{1, 47, 2 * bar}})) << "the alto clef replaced the bass";
  EXPECT_EQ(m_layout->WriteClef(5, 3), 0u);
  EXPECT_EQ(ClefMarks(), (std::vector<std::vector<int>>{{1, 47, 2 * bar}, {1, 48, 4 * bar}}));

  // A link block of the track: refused, nothing written.
  BlockData bd;
  InitBlockData(&bd);
  bd.type = BLOCK_LINK;
  // The link block begins after eight bars, which is where measure 9 starts, so the write below
  // falls inside it.
  bd.start = 8 * bar;
  bd.end = 12 * bar;
  bd.linkTrack = m_midi;
  bd.linkBlock = m_block;
  ASSERT_TRUE(m_doc->BeginUndo("link"));
  const POSITION link = m_doc->InsertBlock(m_midi, &bd, TRUE, 0, nullptr);
  m_doc->EndUndo(TRUE);
  ASSERT_NE(link, nullptr);
  m_layout->m_curBlock = link;
  EXPECT_EQ(m_layout->WriteClef(9, 1), IDS_EDIT_LINK_BLOCK);
  // With no current block the result is 0, the same as for a successful write, so the count of
  // marks below has to show that nothing was added.
  m_layout->m_curBlock = nullptr;
  EXPECT_EQ(m_layout->WriteClef(9, 1), 0u) << "no block chosen: nothing to do";
  EXPECT_EQ(ClefMarks().size(), 2u);
}

// The modal loop of a dialog runs the script once it is shown.
std::function<void(CDialog&)> g_script;
std::vector<std::string> g_boxes;
void RunScript(void*, HWND modal, BOOL begin) {
  if (!begin || !g_script) return;
  // The script is taken out and the global emptied before it runs, so a further modal loop started
  // by the script cannot run it again. The explicit null is needed because a moved-from
  // std::function has no guaranteed state.
  auto script = std::move(g_script);
  g_script = nullptr;
  script(*static_cast<CDialog*>(CWnd::FromHandle(modal)));
}

TEST_F(Signatures, TheDialogsCarryTheirValuesAndRefuseWhatIsOutOfRange) {
  AfxAddModalListener(RunScript, nullptr);
  AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR, UINT) {
    g_boxes.emplace_back(text);
    return IDOK;
  });
  // The clef dialog offers its clef and refuses the first measure.
  CClefDlg clef;
  clef.m_clef = 1;
  clef.m_measure = 3;
  int shownClef = -1;
  g_script = [&](CDialog& d) {
    shownClef = static_cast<CComboBox*>(d.GetDlgItem(IDC_CLEF_LIST))->GetCurSel();
    d.SetDlgItemText(IDC_MEASURE, "1");
    // SendMessage returns after the dialog has handled OK. The refused measure leaves the dialog
    // open, so the script can go on and type another one.
    d.SendMessage(WM_COMMAND, IDOK, 0);
    d.SetDlgItemText(IDC_MEASURE, "4");
    auto* box = static_cast<CComboBox*>(d.GetDlgItem(IDC_CLEF_LIST));
    box->SetCurSel(3);
    // SetCurSel sends no CBN_SELCHANGE, so the notification a user's choice would cause is sent by
    // hand.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CLEF_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(clef.DoModal(), IDOK);
  EXPECT_EQ(shownClef, 1);
  EXPECT_EQ(g_boxes.size(), 1u) << "measure 1 refused once";
  EXPECT_EQ(clef.m_measure, 4);
  EXPECT_EQ(clef.m_clef, 3);

  // The key/time dialog: a numerator of 0 refused; lists left without a choice give -1.
  g_boxes.clear();
  CKeyTimeSigDlg keyTime;
  keyTime.m_measure = 2;
  keyTime.m_numerator = 3;
  g_script = [&](CDialog& d) {
    d.SetDlgItemText(IDC_NUMERATOR, "0");
    d.SendMessage(WM_COMMAND, IDOK, 0);
    d.SetDlgItemText(IDC_NUMERATOR, "5");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(keyTime.DoModal(), IDOK);
  EXPECT_EQ(g_boxes.size(), 1u) << "numerator 0 refused once";
  EXPECT_EQ(keyTime.m_numerator, 5);
  EXPECT_EQ(keyTime.m_denominator, -1);
  EXPECT_EQ(keyTime.m_key, -1);
  // Chosen entries come back as the exponent and the key code.
  CKeyTimeSigDlg chosen;
  chosen.m_denominator = 3;
  chosen.m_key = 10;
  int denominators = 0, keys = 0;
  g_script = [&](CDialog& d) {
    denominators = static_cast<CComboBox*>(d.GetDlgItem(IDC_DENOMINATOR))->GetCount();
    keys = static_cast<CComboBox*>(d.GetDlgItem(IDC_KEY))->GetCount();
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(chosen.DoModal(), IDOK);
  EXPECT_EQ(denominators, 6);
  EXPECT_EQ(keys, 15);
  EXPECT_EQ(chosen.m_denominator, 3);
  EXPECT_EQ(chosen.m_key, 10);
  // The hook and the listener are global to the process and would otherwise still act in tests
  // that run later.
  AfxSetMessageBoxHook(nullptr);
  AfxRemoveModalListener(RunScript, nullptr);
}

}  // namespace
}  // namespace zep::staff::test
