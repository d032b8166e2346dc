// The staff dialogs' parameter grid in a shown window: cells and their copies, the geometry and
// hit tests, drags over check rows, the fitted width, the keys while an editor is open, the
// in-place editors' endings, the note-head menu and the staff-position picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/staff/dialogs/ParamBox.h"
#include "plugins/staff/dialogs/PercPickers.h"
#include "plugins/staff/tests/StaffCanvas.h"

namespace zep::staff::test {
namespace {

void Pump() {
  for (int i = 0; i < 5; ++i) {
    AfxProcessEvents(5);
    AfxPumpPending();
  }
}

// The grid's parent: counts the grid's word after each committed edit.
class GridParent : public CWnd {
 public:
  int edited = 0;
  LRESULT OnEdited(WPARAM, LPARAM) {
    ++edited;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(GridParent, CWnd)
  ON_MESSAGE(WM_PB_EDITED, &GridParent::OnEdited)
END_MESSAGE_MAP()

// A user of the grid as the dialogs are: a text edit's text is applied, a number edit's spin
// range is 1..16, menu commands and picker values are recorded.
class TestGrid : public CParamBox {
 public:
  std::vector<UINT> commands;
  int pickedValue = -1;
  void ApplyEdit(int column, int row) override {
    CPbCell* cell = GetCell(column, row);
    if (m_pEdit && cell->EditorKind() == 6) {
      CString text;
      m_pEdit->GetWindowText(text);
      cell->SetText(text);
      return;
    }
    if (m_pPicker) pickedValue = cell->m_nValue = m_pPicker->GetValue();
    CParamBox::ApplyEdit(column, row);
  }
  void SetupSpin(CSpinButtonCtrl* spin, int, int, CPbCell*, int) override { spin->SetRange32(1, 16); }
  void FillCombo(CComboBox* combo, int, int, CPbCell*, int) override {
    for (const char* item : {"Low", "Mid", "High"}) combo->AddString(item);
  }
  void FillMenu(CMenu* menu, int, int, CPbCell*, int) override {
    for (UINT i = 0; i < kNoteHeadGlyphCount; ++i) menu->AppendMenu(MF_OWNERDRAW, i, nullptr);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == 0 && LOWORD(wParam) < kNoteHeadGlyphCount) {
      commands.push_back(LOWORD(wParam));
      return TRUE;
    }
    return CParamBox::OnCommand(wParam, lParam);
  }
};

class Grid : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "grid parent", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
    Pump();
  }
  void TearDown() override {
    if (m_grid.GetSafeHwnd()) m_grid.DestroyWindow();
    m_parent.DestroyWindow();
  }
  // A grid of `columns` columns of width 40 and `rows` rows of height 20 in a 300 x 200 window.
  void Make(int columns, int rows, DWORD flags = 0, int width = 300, int height = 200) {
    ASSERT_TRUE(m_grid.Create(WS_VISIBLE | flags, CRect(10, 10, 10 + width, 10 + height), &m_parent, 1000));
    m_grid.SetHeaderHeight(20);
    m_grid.SetRowHeaderWidth(30);
    for (int c = 0; c < columns; ++c) {
      CPbColumn column;
      column.SetText(("C" + std::to_string(c)).c_str());
      column.m_nSize = 40;
      ASSERT_TRUE(m_grid.AddColumn(column));
    }
    for (int r = 0; r < rows; ++r) {
      CPbRow row;
      row.m_nSize = 20;
      ASSERT_TRUE(m_grid.AddRow(row));
    }
    Pump();
  }
  CPoint CellCentre(int column, int row) const { return m_grid.GetCellRect(column, row).CenterPoint(); }
  void Mouse(UINT message, CPoint p) { m_grid.SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
  void Click(int column, int row) {
    Mouse(WM_LBUTTONDOWN, CellCentre(column, row));
    Mouse(WM_LBUTTONUP, CellCentre(column, row));
    Pump();
  }
  // A key as the program's loop offers it: the grid's pre-translation first.
  BOOL Key(HWND to, UINT key) {
    MSG msg{to, WM_KEYDOWN, key, 0, 0, {}};
    if (m_grid.PreTranslateMessage(&msg)) return TRUE;
    ::SendMessage(to, WM_KEYDOWN, key, 0);
    Pump();
    return FALSE;
  }
  GridParent m_parent;
  TestGrid m_grid;
};

// Setters change only what they name; a copy takes text only from a text cell.
TEST(GridCells, SettersAndCopiesKeepTheKindWordConsistent) {
  CPbCell number;
  number.SetKind(PBK_CENTER | 0x0C | PBE_NUMBER);
  number.SetValue(7);
  ASSERT_TRUE(number.SetText("seven"));
  EXPECT_EQ(number.m_nKind, PBK_CENTER | 0x0C | PBK_TEXT | PBE_NUMBER) << "text keeps alignment, bits 2-3 and editor";
  EXPECT_STREQ(number.GetText(), "seven");
  EXPECT_EQ(number.m_nTextSize, 6);
  number.SetValue(3);
  EXPECT_EQ(number.ContentType(), PBK_NUMBER);
  EXPECT_EQ(number.GetText(), nullptr) << "a number drops the text";
  number.SetEditor(PBE_CHECK);
  EXPECT_EQ(number.m_nKind, PBK_CENTER | 0x0C | PBK_NUMBER | PBE_CHECK);
  number.SetAlignment(PBK_RIGHT);
  EXPECT_EQ(number.m_nKind & 3, PBK_RIGHT);

  // A template of no content that once had a text gives none.
  CPbCell blank;
  blank.SetText("old");
  blank.SetKind(PBK_NONE | PBE_TEXT);
  EXPECT_EQ(blank.GetText(), nullptr) << "a kind without text content frees the text";
  CPbCell target;
  target.SetText("mine");
  ASSERT_TRUE(target.Copy(blank));
  EXPECT_EQ(target.GetText(), nullptr);
  EXPECT_EQ(target.m_nKind, PBK_NONE | PBE_TEXT);

  CPbColumn column;
  column.SetText("Head");
  column.m_template.SetText("cell");
  column.m_nSize = -15;
  CPbColumn copy;
  ASSERT_TRUE(copy.Copy(column));
  EXPECT_STREQ(copy.GetText(), "Head");
  EXPECT_STREQ(copy.m_template.GetText(), "cell");
  EXPECT_EQ(copy.m_nSize, -15);
}

TEST_F(Grid, ColumnWidthsFollowTheHeaderTextAndCellsComeFromTheTemplate) {
  ASSERT_TRUE(m_grid.Create(WS_VISIBLE | PBS_COLUMNTEMPLATE, CRect(0, 0, 400, 200), &m_parent, 1000));
  const int measured = m_grid.MeasureText("Channel").cx, cell = m_grid.MeasureText("CELL").cx;
  struct Case {
    const char* header;
    int size;
    int width;
  } cases[] = {{"Channel", -1, measured}, {"Channel", -15, measured * 15 / 10}, {nullptr, -1, cell}, {"Channel", 33, 33}};
  CPbRow row;
  ASSERT_TRUE(m_grid.AddRow(row));
  for (const Case& c : cases) {
    CPbColumn column;
    if (c.header) column.SetText(c.header);
    column.m_template.SetValue(5);
    column.m_template.SetEditor(PBE_NUMBER);
    column.m_nSize = c.size;
    ASSERT_TRUE(m_grid.AddColumn(column));
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m_grid.GetColumn(i)->m_nSize, cases[i].width) << i;
    ASSERT_NE(m_grid.GetCell(i, 0), nullptr);
    EXPECT_EQ(m_grid.GetCell(i, 0)->m_nValue, 5) << "the row made first gets each column's template cell";
  }
  EXPECT_EQ(m_grid.GetRow(0)->m_nSize, m_grid.MeasureText("CELL").cy) << "default height";
  EXPECT_EQ(m_grid.GetCell(4, 0), nullptr);
  EXPECT_EQ(m_grid.GetCell(0, 1), nullptr);
  EXPECT_EQ(m_grid.GetCell(-1, 0), nullptr);
}

// Points on the one-pixel line belong to the cell on their left or above.
TEST_F(Grid, HitTestsCountGridLinesToTheCellBeforeThem) {
  Make(3, 4);
  const CRect cells = m_grid.GetCellsRect();
  EXPECT_EQ(cells.left, 31);
  EXPECT_EQ(cells.top, 21);
  EXPECT_EQ(m_grid.GetCellRect(1, 2), CRect(31 + 41, 21 + 42, 31 + 41 + 40, 21 + 42 + 20));
  struct Case {
    int x, y, result, column, row;
  } cases[] = {
      {31, 21, 3, 0, 0},   {71, 41, 3, 0, 0},  {72, 42, 3, 1, 1},  {153, 104, 3, 2, 3},
      {50, 5, 1, 0, -1},   {113, 19, 1, 2, -1}, {10, 30, 0, -9, -9}, {154, 30, 0, -9, -9},
      {50, 110, 0, -9, -9}, {10, 5, 0, -9, -9},
  };
  for (const Case& c : cases) {
    int column = -9, row = -9;
    EXPECT_EQ(m_grid.HitTest(c.x, c.y, column, row), c.result) << c.x << "," << c.y;
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
}

TEST_F(Grid, WithoutRowsOnlyTheHeaderAnswersAndAHeaderClickDoesNothing) {
  Make(2, 0);
  int column = -9, row = -9;
  EXPECT_EQ(m_grid.HitTest(40, 10, column, row), 1);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(m_grid.HitTest(40, 40, column, row), 0);
  EXPECT_EQ(m_grid.HitTest(200, 10, column, row), 0) << "beyond the last column";
  Mouse(WM_LBUTTONDOWN, {80, 10});
  Mouse(WM_LBUTTONUP, {80, 10});
  EXPECT_FALSE(m_grid.IsEditing());
  EXPECT_EQ(m_grid.m_selCol, -1);
  EXPECT_EQ(m_parent.edited, 0);
}

// A drag over check rows 2 to 5 toggles each of them from its own state, and tells the parent once.
TEST_F(Grid, ADragOverCheckRowsTogglesEachRowFromItsOwnState) {
  Make(2, 8);
  const int start[] = {0, 1, 1, 0, 1, 0, 0, 1};
  for (int r = 0; r < 8; ++r) {
    m_grid.GetCell(1, r)->SetEditor(PBE_CHECK);
    m_grid.GetCell(1, r)->m_nValue = start[r];
  }
  Mouse(WM_LBUTTONDOWN, CellCentre(1, 2));
  for (int r = 3; r <= 5; ++r) Mouse(WM_MOUSEMOVE, CellCentre(1, r));
  Mouse(WM_LBUTTONUP, CellCentre(1, 5));
  Pump();
  for (int r = 0; r < 8; ++r) EXPECT_EQ(m_grid.GetCell(1, r)->m_nValue, (r >= 2 && r <= 5) ? !start[r] : start[r]) << r;
  EXPECT_EQ(m_parent.edited, 1);
  EXPECT_EQ(m_grid.GetCurrentCell(), CPoint(1, 5));
  EXPECT_FALSE(m_grid.IsEditing());
  // A disabled cell in the range is neither toggled nor drawn as a check.
  m_grid.GetCell(1, 3)->m_bEnabled = 0;
  Mouse(WM_LBUTTONDOWN, CellCentre(1, 4));
  Mouse(WM_MOUSEMOVE, CellCentre(1, 2));
  Mouse(WM_LBUTTONUP, CellCentre(1, 2));
  EXPECT_EQ(m_grid.GetCell(1, 2)->m_nValue, start[2]);
  EXPECT_EQ(m_grid.GetCell(1, 3)->m_nValue, !start[3]);
  EXPECT_EQ(m_grid.GetCell(1, 4)->m_nValue, start[4]);
  EXPECT_EQ(m_grid.GetCurrentCell(), CPoint(1, 2)) << "released on row 2";
  // A picture of the grid: headers, checks, the "-" of the disabled cell.
  m_grid.GetColumn(0)->SetText("Name");
  for (int r = 0; r < 8; ++r) m_grid.GetCell(0, r)->SetText(("Row " + std::to_string(r)).c_str());
  m_grid.Invalidate();
  Pump();
  const CWindowImage img = AfxGrabWindow(m_parent.GetSafeHwnd());
  ASSERT_FALSE(img.IsNull());
  const char* dir = getenv("ZEP_SHOT_DIR");
  EXPECT_TRUE(img.SavePng(std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/staff-grid.png"));
}

TEST_F(Grid, AFittedWidthGrowsByTheScrollBarWhenTheRowsDoNotFit) {
  auto widthWith = [&](int rows) {
    TestGrid grid;
    EXPECT_TRUE(grid.Create(WS_VISIBLE | PBS_FITWIDTH, CRect(0, 0, 100, 120), &m_parent, 1001));
    grid.SetHeaderHeight(20);
    grid.SetRowHeaderWidth(30);
    for (int c = 0; c < 2; ++c) {
      CPbColumn column;
      column.m_nSize = 40;
      grid.AddColumn(column);
    }
    for (int r = 0; r < rows; ++r) {
      CPbRow row;
      row.m_nSize = 20;
      grid.AddRow(row);
    }
    Pump();
    CRect w;
    grid.GetWindowRect(&w);
    CRect client;
    grid.GetClientRect(&client);
    grid.DestroyWindow();
    return std::pair{w.Width(), client.Width()};
  };
  const auto [fewWindow, fewClient] = widthWith(3);
  EXPECT_EQ(fewClient, 31 + 82) << "the columns and the row headers";
  const int manyWindow = widthWith(30).first;
  EXPECT_EQ(manyWindow - fewWindow, ::GetSystemMetrics(SM_CXVSCROLL));
}

// Only a drop-down or a text editor keeps the arrow keys; a number editor leaves them to the grid.
TEST_F(Grid, ArrowKeysMoveTheCurrentCellUnlessADropDownOrTextEditorIsOpen) {
  Make(3, 5);
  m_grid.GetCell(1, 1)->SetEditor(PBE_NUMBER);
  m_grid.GetCell(1, 1)->SetValue(4);
  m_grid.GetCell(1, 2)->SetEditor(PBE_TEXT);
  m_grid.GetCell(2, 1)->SetEditor(PBE_DROPDOWN);
  m_grid.GetCell(2, 1)->SetEditorStyle(CBS_DROPDOWNLIST);
  struct Case {
    int column, row;
    bool moves;
  } cases[] = {{1, 1, true}, {1, 2, false}, {2, 1, false}};
  for (const Case& c : cases) {
    Click(c.column, c.row);
    ASSERT_TRUE(m_grid.IsEditing()) << c.column << "," << c.row;
    CWnd* editor = m_grid.m_pCombo ? static_cast<CWnd*>(m_grid.m_pCombo) : m_grid.m_pEdit;
    ASSERT_NE(editor, nullptr);
    Key(editor->GetSafeHwnd(), VK_DOWN);
    EXPECT_EQ(m_grid.GetCurrentCell(), CPoint(c.column, c.moves ? c.row + 1 : c.row)) << c.column << "," << c.row;
    m_grid.SendMessage(WM_PB_EDITDONE, 2, 0);
    EXPECT_FALSE(m_grid.IsEditing());
    EXPECT_EQ(m_grid.m_pEdit, nullptr);
    EXPECT_EQ(m_grid.m_pCombo, nullptr);
  }
  // With no editor: clamped at the grid's edges.
  m_grid.SetCurrentCell(0, 0);
  Key(m_grid.GetSafeHwnd(), VK_LEFT);
  Key(m_grid.GetSafeHwnd(), VK_UP);
  EXPECT_EQ(m_grid.GetCurrentCell(), CPoint(0, 0));
  for (int i = 0; i < 9; ++i) Key(m_grid.GetSafeHwnd(), VK_RIGHT);
  EXPECT_EQ(m_grid.GetCurrentCell(), CPoint(2, 0));
}

// The paging keys move the view by what it shows (not past either end); a current cell the view
// left behind gives way to the first row shown, in its own column.
TEST_F(Grid, PagingKeysScrollByTheVisibleHeightAndBringTheCurrentCellAlong) {
  Make(3, 30);
  int lo = 0, hi = 0;
  m_grid.GetScrollRange(SB_VERT, &lo, &hi);
  const int page = m_grid.GetCellsRect().Height();
  ASSERT_GT(page, 0);
  ASSERT_GT(hi, 2 * page) << "the rows must need more than two pages";
  const auto firstShown = [&] {
    for (int r = 0; r < m_grid.GetRowCount(); ++r) {
      const CRect cell = m_grid.GetCellRect(1, r);
      if (cell.top >= m_grid.GetCellsRect().top) return r;
    }
    return -1;
  };
  m_grid.SetCurrentCell(1, 0);
  struct Case {
    UINT key;
    int position;  // -1: the range's end
    bool followsView;
  } cases[] = {{VK_NEXT, page, true}, {VK_NEXT, 2 * page, true}, {VK_PRIOR, page, true},
               {VK_END, -1, true},    {VK_HOME, 0, true},          {VK_PRIOR, 0, false}};
  for (const Case& c : cases) {
    const CPoint before = m_grid.GetCurrentCell();
    EXPECT_TRUE(Key(m_grid.GetSafeHwnd(), c.key)) << c.key;
    Pump();
    const int expected = c.position < 0 ? hi : c.position;
    EXPECT_EQ(m_grid.GetScrollPos(SB_VERT), expected) << c.key;
    if (c.followsView) EXPECT_EQ(m_grid.GetCurrentCell(), CPoint(1, firstShown())) << c.key;
    else EXPECT_EQ(m_grid.GetCurrentCell(), before) << c.key;
  }
  // Page Up near the top stops at the top.
  m_grid.SetCurrentCell(1, 3);
  m_grid.SetScrollPos(SB_VERT, page / 2);
  Key(m_grid.GetSafeHwnd(), VK_PRIOR);
  EXPECT_EQ(m_grid.GetScrollPos(SB_VERT), 0);
  EXPECT_EQ(m_grid.GetCurrentCell(), CPoint(1, 3)) << "still shown";
}

// Space or Enter on the grid makes the current cell the selection and opens it: a check cell
// toggles, a text cell opens its editor.
TEST_F(Grid, SpaceOrEnterOpensTheCurrentCell) {
  Make(2, 3);
  m_grid.GetCell(0, 1)->SetEditor(PBE_CHECK);
  m_grid.GetCell(1, 2)->SetEditor(PBE_TEXT);
  for (UINT key : {VK_SPACE, VK_RETURN}) {
    m_grid.GetCell(0, 1)->m_nValue = 0;
    m_grid.SetCurrentCell(0, 1);
    Key(m_grid.GetSafeHwnd(), key);
    EXPECT_EQ(m_grid.GetCell(0, 1)->m_nValue, 1) << key;
    EXPECT_FALSE(m_grid.IsEditing()) << key;
    m_grid.SetCurrentCell(1, 2);
    Key(m_grid.GetSafeHwnd(), key);
    EXPECT_TRUE(m_grid.IsEditing()) << key;
    ASSERT_NE(m_grid.m_pEdit, nullptr) << key;
    m_grid.SendMessage(WM_PB_EDITDONE, 2, 0);
    EXPECT_FALSE(m_grid.IsEditing()) << key;
  }
}

TEST_F(Grid, TheNumberEditorOpensWithTheSpinOnTheCellsValue) {
  Make(2, 2);
  CPbCell* cell = m_grid.GetCell(0, 1);
  cell->SetEditor(PBE_NUMBER);
  cell->SetValue(9);
  Click(0, 1);
  ASSERT_NE(m_grid.m_pSpin, nullptr);
  int lo = 0, hi = 0;
  m_grid.m_pSpin->GetRange32(lo, hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 16);
  EXPECT_EQ(m_grid.m_pSpin->GetPos32(), 9);
  EXPECT_EQ(m_grid.m_pSpin->GetBuddy(), m_grid.m_pEdit);
}

// The editors' endings: keys in the text edit, focus leaving each kind.
TEST_F(Grid, ATextEditCommitsOnEnterAndDropsTheTextOnEscapeOrWhenLeft) {
  Make(2, 3);
  struct Case {
    const char* how;
    const char* after;
    int edited;
  } cases[] = {{"enter", "typed", 1}, {"escape", "before", 0}, {"tab", "before", 0}, {"leave", "before", 0}};
  for (const Case& c : cases) {
    CPbCell* cell = m_grid.GetCell(1, 1);
    cell->SetText("before");
    cell->SetEditor(PBE_TEXT);
    m_parent.edited = 0;
    Click(1, 1);
    ASSERT_NE(m_grid.m_pEdit, nullptr) << c.how;
    m_grid.m_pEdit->SetWindowText("typed");
    const std::string how = c.how;
    if (how == "enter") ::SendMessage(m_grid.m_pEdit->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0);
    else if (how == "escape") ::SendMessage(m_grid.m_pEdit->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    else if (how == "tab") ::SendMessage(m_grid.m_pEdit->GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0);
    else ::SendMessage(m_grid.m_pEdit->GetSafeHwnd(), WM_KILLFOCUS, 0, 0);
    Pump();
    EXPECT_STREQ(cell->GetText(), c.after) << c.how;
    EXPECT_EQ(m_parent.edited, c.edited) << c.how;
    EXPECT_EQ(m_grid.m_pEdit, nullptr) << c.how;
    EXPECT_FALSE(m_grid.IsEditing()) << c.how;
  }
}

TEST_F(Grid, ADropDownKeepsTheChoiceWhenLeftAndWritesItIntoEverySelectedRow) {
  Make(2, 4);
  for (int r = 0; r < 4; ++r) {
    m_grid.GetCell(1, r)->SetEditor(PBE_DROPDOWN);
    m_grid.GetCell(1, r)->SetEditorStyle(CBS_DROPDOWNLIST);
    m_grid.GetCell(1, r)->m_nValue = 0;
  }
  Mouse(WM_LBUTTONDOWN, CellCentre(1, 1));
  Mouse(WM_MOUSEMOVE, CellCentre(1, 2));
  Mouse(WM_LBUTTONUP, CellCentre(1, 2));
  Pump();
  ASSERT_NE(m_grid.m_pCombo, nullptr);
  EXPECT_EQ(m_grid.m_pCombo->GetCount(), 3);
  EXPECT_EQ(m_grid.m_pCombo->GetCurSel(), 0) << "the cell's value";
  m_grid.m_pCombo->SetCurSel(2);
  ::SendMessage(m_grid.m_pCombo->GetSafeHwnd(), WM_KILLFOCUS, 0, 0);
  Pump();
  EXPECT_EQ(m_grid.m_pCombo, nullptr);
  for (int r = 0; r < 4; ++r) {
    const bool chosen = r == 1 || r == 2;
    EXPECT_EQ(m_grid.GetCell(1, r)->m_nValue, chosen ? 2 : 0) << r;
    EXPECT_STREQ(m_grid.GetCell(1, r)->GetText(), chosen ? "High" : nullptr) << r;
  }
  EXPECT_EQ(m_parent.edited, 1);
}

TEST_F(Grid, AMenuCellsChosenNoteHeadReachesTheGridAsACommand) {
  Make(2, 2);
  m_grid.GetCell(0, 0)->SetEditor(PBE_MENU);
  CMenu::SetAutoChoice(6);
  Click(0, 0);
  CMenu::SetAutoChoice(0);
  Pump();
  EXPECT_EQ(m_grid.commands, std::vector<UINT>{6});
}

// Dragged below the lowest step that fits, the step follows the cursor but the head stays in view.
TEST_F(Grid, TheStaffPickerSnapsToStepsAndIgnoresKeysDuringTheDrag) {
  CStaffPositionPicker picker;
  ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 60, 140), &m_parent));
  picker.SetValue(4);
  EXPECT_EQ(picker.NoteY(), 25) << "4 is the top staff line";
  picker.SetValue(12);
  EXPECT_EQ(picker.NoteY(), 65) << "12 is the bottom staff line";
  CRect client;
  picker.GetClientRect(&client);
  // A height of whole steps: the step just past the bottom would put the head on the edge.
  const int short5 = (5 - client.bottom % 5) % 5;
  picker.SetWindowPos(nullptr, 0, 0, 50, 130 + short5, SWP_NOMOVE | SWP_NOZORDER);
  picker.GetClientRect(&client);
  ASSERT_EQ(client.bottom % 5, 0);
  const HWND h = picker.GetSafeHwnd();
  const int below = client.bottom + 30;
  struct Case {
    int downY;
    std::vector<int> moves;
    int upY;
    int value;
    int noteY;
  } cases[] = {
      {2, {}, 2, 0, 5},                                   // above the upper ledger line
      {-20, {}, -20, 0, 5},                               // released above the window
      {40, {47, 64}, 64, 11, 60},                         // a step between lines
      {40, {below}, below, below / 5 - 1, client.bottom - 5},
      {40, {client.bottom}, client.bottom, client.bottom / 5 - 1, client.bottom - 5},  // on the edge
  };
  for (const Case& c : cases) {
    const int commits = m_parent.edited;
    for (int y : c.moves) ::PostMessage(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(35, y));
    ::PostMessage(h, WM_KEYDOWN, VK_UP, 0);
    ::PostMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(35, c.upY));
    ::SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(35, std::max(c.downY, 0)));
    EXPECT_EQ(picker.GetValue(), c.value) << c.downY;
    EXPECT_EQ(picker.NoteY(), c.noteY) << c.downY;
    Pump();
    EXPECT_EQ(m_parent.edited, commits + 1) << "one commit to the parent per drag";
  }
  picker.DestroyWindow();
}

// In the grid, the picker opens on the cell's value and its commit applies the step it gives.
TEST_F(Grid, APickerCellTakesTheChosenStep) {
  Make(2, 2);
  m_grid.GetCell(0, 1)->SetEditor(PBE_STAFFPOS);
  m_grid.GetCell(0, 1)->m_nValue = 4;
  Click(0, 1);
  ASSERT_NE(m_grid.m_pPicker, nullptr);
  EXPECT_EQ(m_grid.m_pPicker->NoteY(), 25);
  CRect r;
  m_grid.m_pPicker->GetWindowRect(&r);
  EXPECT_EQ(r.Height(), m_grid.GetCellRect(0, 1).Height() + 110);
  const HWND h = m_grid.m_pPicker->GetSafeHwnd();
  ::PostMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(35, 46));
  ::SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(35, 46));
  Pump();
  EXPECT_EQ(m_grid.m_pPicker, nullptr);
  EXPECT_EQ(m_grid.pickedValue, 8);
  EXPECT_EQ(m_grid.GetCell(0, 1)->m_nValue, 8);
  EXPECT_EQ(m_parent.edited, 1) << "the picker's later focus loss cancels nothing";
}

TEST(NoteHeads, TheTableMapsIndicesToMusicFontCharacters) {
  const int expected[] = {72, 93, 94, 95, 67, 68, 69, 70, 90, 92};
  for (int i = 0; i < kNoteHeadGlyphCount; ++i) EXPECT_EQ(NoteHeadGlyph(i), expected[i]) << i;
  EXPECT_EQ(NoteHeadGlyph(-1), 0);
  EXPECT_EQ(NoteHeadGlyph(10), 0);
}

// The glyph drop-down paints an entry of the table white with its head; an index outside the
// table (an empty field) leaves the item as it stands.
TEST(NoteHeads, TheGlyphDropDownDrawsOnlyTheEntriesOfItsTable) {
  const struct {
    UINT index;
    bool drawn;
  } cases[] = {{0, true}, {9, true}, {10, false}, {static_cast<UINT>(-1), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.index));
    Canvas canvas(40, 30);
    constexpr COLORREF kGrey = RGB(200, 200, 200);
    canvas.dc.FillSolidRect(0, 0, 40, 30, kGrey);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = c.index;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hDC = canvas.dc.m_hDC;
    dis.rcItem = {0, 0, 40, 30};
    CGlyphCombo combo;
    combo.DrawItem(&dis);
    int grey = 0, dark = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const COLORREF p = canvas.dc.GetPixel(x, y) & 0xFFFFFF;
        grey += p == kGrey;
        dark += p != kGrey && p != Canvas::kWhite;
      }
    EXPECT_EQ(grey, c.drawn ? 0 : 40 * 30);
    EXPECT_EQ(dark > 0, c.drawn) << "the head";
  }
}

}  // namespace
}  // namespace zep::staff::test
