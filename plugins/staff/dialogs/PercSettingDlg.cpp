/*
 * Edits a percussion set in two linked grids, loads and saves it as a profile file, and offers a
 * second dialog for picking a note by group. A note's number is its place in the note list and its
 * row in the note grid, and groups hold such numbers as members. New names and memberships go into
 * the shared lists at once so that the group grid can show them, while heads, positions,
 * primaries, staves and stems wait in the cells until OnOK. OnInitDialog copies both lists first,
 * which lets OnCancel put everything back. Loading writes lists and cells alike; saving reads the
 * cells.
 */
#include "plugins/staff/dialogs/PercSettingDlg.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/win32/Profile.h"
#include "plugins/staff/dialogs/PercPickers.h"

using namespace zep::staff;

namespace {
constexpr char kNoteSection[] = "DRUM SET", kGroupSection[] = "DRUM GROUPE";
// The IDS_WIDTH_ strings hold numbers as text: AddColumn turns them into column widths with atoi,
// so a string that does not start with a number gives a width of 0.
constexpr UINT IDS_NOTE_HEADER = 59457, IDS_HEAD_HEADER = 59462, IDS_GROUP_HEADER = 59460, IDS_PRIMARY_HEADER = 59464,
               IDS_POSITION_HEADER = 59465, IDS_STAVE_HEADER = 59466, IDS_STEM_HEADER = 59467, IDS_UP = 59468,
               IDS_DOWN = 59469, IDS_WIDTH_15 = 59456, IDS_WIDTH_20 = 59461, IDS_WIDTH_15B = 59463, IDS_WIDTH_10 = 59471,
               IDS_STAFF_CAPTION = 502;
constexpr char kFilter[] = "Percussion files (*.slp)|*.slp||";
// Without a row header, column 0 of each grid carries the row's number or name and is given no
// editor kind. The column template flag goes with AddColumn, which puts each column's format into
// its template.
constexpr int kGridStyle = WS_TABSTOP | 0x00800000 | PBS_NOROWHEADER | PBS_COLUMNTEMPLATE | PBS_FITWIDTH;
constexpr int kShownRows = 15;

// The position in this table is the group number that notes, cells and files store, so entries
// must keep their places.
constexpr const char* kGroupNames[kPercGroups] = {
    "HH Close", "HH Open", "Snare",    "Kick",        "HH Pedal",    "Splash", "Ride1", "Ride2", "Crash1",
    "Crash2",   "China",   "Ride Cup", "HighTom",     "Mid Tom H",   "Mid Tom L", "Low Tom", "Floor Tom H",
    "Floor Tom L", "Perc1", "Perc2",   "Perc3",       "Perc4",       "Perc5",  "Perc6", "Perc7", "Perc8"};

CString Str(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// Gives null for a missing list, a negative index or one past the end; callers rely on that
// instead of checking ranges themselves. FindIndex walks the list from its head on each call.
CStaffPercGroup* GroupAt(CObList* list, int i) {
  POSITION p = list && i >= 0 ? list->FindIndex(i) : nullptr;
  return p ? static_cast<CStaffPercGroup*>(list->GetAt(p)) : nullptr;
}
CStaffPercNote* NoteAt(CObList* list, int j) {
  POSITION p = list && j >= 0 ? list->FindIndex(j) : nullptr;
  return p ? static_cast<CStaffPercNote*>(list->GetAt(p)) : nullptr;
}

// The name of the group's member at an index, "---" when the index names none.
CString MemberName(CObList* groups, CObList* notes, int group, int index) {
  // Two lookups are needed, since a group holds note numbers, not notes. With members 35, 38 and
  // 40, index 2 gives number 40, and the name is that of entry 40 in the note list.
  const CStaffPercGroup* g = GroupAt(groups, group);
  const CStaffPercNote* n = g ? NoteAt(notes, g->GetNote(index)) : nullptr;
  return n ? n->m_name : CString("---");
}

CString PositionText(int value) {
  CString s;
  // 0 to 14 are real staff steps; 15, the stored form of "no position", falls into the other
  // branch, as does any larger value the picker returns.
  if (value >= 0 && value <= 14) s.Format("%d", value);
  else s = "---";
  return s;
}

// The fields of a value split at commas, runs of commas counting as one.
std::vector<std::string> SplitFields(const std::string& value) {
  std::vector<std::string> fields;
  size_t i = 0;
  // "3,,7" gives the two fields "3" and "7". An empty field therefore shifts the later ones
  // forward and lowers the count that ReadPercussionSet checks.
  while (i < value.size()) {
    const size_t comma = value.find(',', i);
    const size_t end = comma == std::string::npos ? value.size() : comma;
    if (end > i) fields.push_back(value.substr(i, end - i));
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return fields;
}

// Out-of-range numbers are taken modulo 256 (-1 reads as 255).
int LowByte(const std::string& field) { return static_cast<int>(std::strtoul(field.c_str(), nullptr, 10) & 0xFF); }

std::string ReadValue(LPCTSTR path, LPCSTR section, int key) {
  // The buffer holds 254 characters and the terminator; a longer value is cut off there.
  char buffer[255] = {};
  ::GetPrivateProfileString(section, std::to_string(key).c_str(), "", buffer, sizeof buffer, path);
  return buffer;
}

// A menu column starts at each of `breaks`.
bool StartsColumn(int id, std::initializer_list<int> breaks) {
  return std::find(breaks.begin(), breaks.end(), id) != breaks.end();
}
}  // namespace

// The "--" for numbers outside the table also serves kNoPercGroup, which lets the menu and list
// loops run up to and including it to get a "no group" entry.
LPCTSTR PercGroupName(int group) { return group >= 0 && group < kPercGroups ? kGroupNames[group] : "--"; }

// Writes one key for each note and group, numbered from 0. Values are cut to their low byte, so a
// primary of -1 is written as 255.
BOOL WritePercussionSet(LPCTSTR path, const PercNoteFields* notes, const PercGroupFields* groups) {
  BOOL ok = TRUE;
  for (int n = 0; n < kPercNotes; ++n) {
    CString value;
    value.Format("%s,%u,%u", notes[n].name.IsEmpty() ? "---" : static_cast<LPCTSTR>(notes[n].name),
                 static_cast<unsigned>(notes[n].head) & 0xFF, static_cast<unsigned>(notes[n].group) & 0xFF);
    // The call stands before "&& ok" so that a failed write does not stop the later ones; the
    // result still stays FALSE once any write has failed.
    ok = ::WritePrivateProfileString(kNoteSection, std::to_string(n).c_str(), value, path) && ok;
  }
  for (int g = 0; g < kPercGroups; ++g) {
    CString value;
    value.Format("%u,%u,%u,%u", static_cast<unsigned>(groups[g].primary) & 0xFF,
                 static_cast<unsigned>(groups[g].position) & 0xFF, static_cast<unsigned>(groups[g].stave) & 0xFF,
                 static_cast<unsigned>(groups[g].stem) & 0xFF);
    ok = ::WritePrivateProfileString(kGroupSection, std::to_string(g).c_str(), value, path) && ok;
  }
  return ok;
}

// Hands each entry to its callback as soon as it is read and returns FALSE at the first malformed
// one, so the entries before it have already been applied. Groups must come before notes: LoadFile
// empties each group's members in the group callback and fills them again in the note callback.
BOOL ReadPercussionSet(LPCTSTR path, const std::function<void(int, const PercGroupFields&)>& group,
                       const std::function<void(int, const PercNoteFields&)>& note) {
  for (int g = 0; g < kPercGroups; ++g) {
    const std::vector<std::string> fields = SplitFields(ReadValue(path, kGroupSection, g));
    if (fields.size() < 4) return FALSE;
    PercGroupFields f;
    f.primary = LowByte(fields[0]);
    // Anything above 15 becomes 15, no position. A 20 written from a cell thus comes back as 15.
    f.position = std::min(LowByte(fields[1]), 15);
    f.stave = LowByte(fields[2]) > 1 ? 0 : LowByte(fields[2]);
    f.stem = LowByte(fields[3]);
    group(g, f);
  }
  for (int n = 0; n < kPercNotes; ++n) {
    const std::string value = ReadValue(path, kNoteSection, n);
    // The head and group are the last two fields: a name may hold commas of its own.
    const size_t last = value.rfind(',');
    // For "Tom, low,3,12" the last comma precedes 12 and the one before it precedes 3, which
    // leaves "Tom, low" as the name. The test for last == 0 keeps last - 1 from wrapping round and
    // searching the whole string.
    const size_t before = last == std::string::npos || last == 0 ? std::string::npos : value.rfind(',', last - 1);
    if (value.empty() || before == std::string::npos) return FALSE;
    PercNoteFields f;
    f.name = value.substr(0, before).c_str();
    if (f.name.IsEmpty()) f.name = "***";
    f.head = LowByte(value.substr(before + 1, last - before - 1));
    // Heads past the glyph table fall back to the first head, and group numbers past 25 to no
    // group, so that the callback receives usable indices.
    if (f.head > 9) f.head = 0;
    f.group = LowByte(value.substr(last + 1));
    if (f.group > 25) f.group = kNoPercGroup;
    note(n, f);
  }
  return TRUE;
}

// ---------------------------------------------------------------- the note table

BEGIN_MESSAGE_MAP(CPercNoteGrid, CParamBox)
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void CPercNoteGrid::FillMenu(CMenu* menu, int column, int, CPbCell*, int) {
  if (column == 2) {
    // Item ids are glyph indices, the same numbers OnCommand hands to ChooseFromMenu. A break at
    // each even index above 0 sets two heads to a column: 0 and 1, 2 and 3, and so on.
    for (int i = 0; i < kNoteHeadGlyphCount; ++i)
      menu->AppendMenu(MF_OWNERDRAW | (i > 0 && i % 2 == 0 ? MF_MENUBREAK : 0), static_cast<UINT_PTR>(i), nullptr);
  } else if (column == 3) {
    // Breaks at 9 and 18 give columns of 0 to 8, 9 to 17 and 18 onwards, ending with the "--"
    // entry.
    for (int i = 0; i <= kNoPercGroup; ++i)
      menu->AppendMenu(MF_STRING | (StartsColumn(i, {9, 18}) ? MF_MENUBREAK : 0), static_cast<UINT_PTR>(i),
                       PercGroupName(i));
  }
}

// The entries follow the same order as in FillMenu, so a list index and a menu id stand for the
// same value.
void CPercNoteGrid::FillCombo(CComboBox* combo, int column, int, CPbCell*, int) {
  CString text;
  if (column == 2) {
    for (int i = 0; i < kNoteHeadGlyphCount; ++i) {
      text.Format("%c", NoteHeadGlyph(i));
      combo->AddString(text);
    }
  } else if (column == 3) {
    for (int i = 0; i <= kNoPercGroup; ++i) combo->AddString(PercGroupName(i));
  }
}

BOOL CPercNoteGrid::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A menu choice arrives with a zero high word and a zero lParam. Anything else, or a command
  // while no menu column is being edited, belongs to the base class.
  if (HIWORD(wParam) != 0 || lParam != 0 || m_editCol < 2 || id > static_cast<UINT>(kNoPercGroup))
    return CParamBox::OnCommand(wParam, lParam);
  // The edit position is taken and cleared before the choice is applied, so IsEditing already
  // answers no while ChooseFromMenu redraws cells and notifies the dialog.
  const int column = m_editCol, row = m_editRow;
  m_editCol = m_editRow = -1;
  ChooseFromMenu(column, row, static_cast<int>(id));
  return TRUE;
}

// Applies a menu choice to the cell and, for a group, moves the note between the member lists. The
// note's own head and group fields are not touched here; OnOK fills them from the cells.
void CPercNoteGrid::ChooseFromMenu(int column, int row, int id) {
  CPbCell* cell = GetCell(column, row);
  if (!cell || id < 0 || (column == 2 && id >= kNoteHeadGlyphCount) || (column == 3 && id > kNoPercGroup)) return;
  const int old = cell->m_nValue;
  if (column == 3) {
    // The row is the note's number, which is what the member lists hold.
    if (old != id && old != kNoPercGroup)
      if (CStaffPercGroup* g = GroupAt(m_groups, old)) g->RemoveNote(row);
    if (id != kNoPercGroup)
      if (CStaffPercGroup* g = GroupAt(m_groups, id)) g->AddNote(row);
    cell->SetText(PercGroupName(id));
  } else {
    CString text;
    text.Format("%c", NoteHeadGlyph(id));
    cell->SetText(text);
  }
  cell->m_nValue = id;
  RedrawCell(column, row);
  RedrawCell(m_curCol, m_curRow);
  if (m_dialog) m_dialog->SendMessage(WM_PB_EDITED, 0, 0);
  if (column == 3 && m_dialog && m_dialog->m_groupGrid) {
    // Both groups may now show another primary, and the group grid works out that name while
    // drawing, so a redraw is enough. Moving a note from group 2 to 5 redraws rows 2 and 5;
    // kNoPercGroup has no row and is passed over.
    for (const int g : {old, id})
      if (g >= 0 && g < kPercGroups) m_dialog->m_groupGrid->RedrawCell(1, g);
  }
}

// A name goes into the note as well as the cell, because the group grid looks names up in the note
// list. Other columns, and calls without an open text edit, take the base class's way.
void CPercNoteGrid::ApplyEdit(int column, int row) {
  if (column != 1 || !m_pEdit) {
    CParamBox::ApplyEdit(column, row);
    return;
  }
  CString text;
  m_pEdit->GetWindowText(text);
  if (CPbCell* cell = GetCell(column, row)) cell->SetText(text);
  CStaffPercNote* note = NoteAt(m_notes, row);
  if (!note) return;
  note->m_name = text;
  // The renamed note may be its group's primary, so that cell is redrawn; a note without a group
  // needs nothing.
  const CPbCell* group = GetCell(3, row);
  if (group && group->m_nValue < kNoPercGroup && m_dialog && m_dialog->m_groupGrid)
    m_dialog->m_groupGrid->RedrawCell(1, group->m_nValue);
}

void CPercNoteGrid::DrawCell(CDC* dc, const CRect& rect, CPbCell* cell, int column, int row) {
  // Headers come with a row (or column) of -1.
  if (column == 3 && row >= 0) {
    // The name is drawn from the cell's value, not from its stored text.
    DrawCellText(dc, GetTextRect(rect), PercGroupName(cell->m_nValue), cell->m_nKind);
    return;
  }
  if (column != 2 || row < 0) {
    CParamBox::DrawCell(dc, rect, cell, column, row);
    return;
  }
  CFont font;
  MakeGlyphFont(font);
  CFont* old = dc->SelectObject(&font);
  const int mode = dc->SetBkMode(TRANSPARENT);
  CRect text = rect;
  // Together the two calls take 3 pixels off each side and 6 off the top, and leave the bottom
  // where it was.
  text.DeflateRect(3, 3);
  text.OffsetRect(0, 3);
  const int align = cell->m_nKind & 3;
  const UINT format = DT_SINGLELINE | DT_NOPREFIX | (align == PBK_RIGHT ? DT_RIGHT : align == PBK_CENTER ? DT_CENTER : DT_LEFT);
  char glyph[2] = {static_cast<char>(NoteHeadGlyph(cell->m_nValue)), 0};
  dc->DrawText(glyph, 1, &text, format);
  dc->SetBkMode(mode);
  // The local font has to be out of the DC before it is destroyed at the end of the method.
  dc->SelectObject(old);
}

// The handler is not virtual; it is reached through this class's own message map entry.
void CPercNoteGrid::OnRButtonDown(UINT, CPoint) {
  if (IsEditing()) EndEdit();
}

// ---------------------------------------------------------------- the group table

BEGIN_MESSAGE_MAP(CPercGroupGrid, CParamBox)
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CString CPercGroupGrid::CellText(int column, int row) const {
  const CPbCell* cell = GetCell(column, row);
  const int value = cell ? cell->m_nValue : 0;
  switch (column) {
    case 1: return MemberName(m_groups, m_notes, row, value);
    case 2: return PositionText(value);
    case 3:
    case 4: return Str(value == 0 ? IDS_UP : IDS_DOWN);
    default: return cell && cell->GetText() ? CString(cell->GetText()) : CString();
  }
}

void CPercGroupGrid::FillCombo(CComboBox* combo, int column, int row, CPbCell*, int) {
  if (column == 1) {
    const CStaffPercGroup* g = GroupAt(m_groups, row);
    // The entries keep the group's member order, since the chosen index itself becomes the
    // primary. A group without members gets a single "---" so that the list is not empty.
    for (int i = 0; g && i < g->GetNoteCount(); ++i) combo->AddString(MemberName(m_groups, m_notes, row, i));
    if (!g || g->GetNoteCount() == 0) combo->AddString("---");
  } else if (column == 3 || column == 4) {
    // "Up" has to come first: the entry's index is the value stored, and CellText reads 0 as up.
    // The lists are created without CBS_SORT, so they keep this order.
    combo->AddString(Str(IDS_UP));
    combo->AddString(Str(IDS_DOWN));
  }
}

void CPercGroupGrid::ApplyEdit(int column, int row) {
  CPbCell* cell = GetCell(column, row);
  if (!cell) return;
  if (m_pCombo) {
    m_pCombo->ShowDropDown(FALSE);
    // For the primary this is an index among the members, not a note number. Picking the lone
    // "---" of an empty group stores 0, which OnOK turns into -1.
    cell->m_nValue = m_pCombo->GetCurSel();
  } else if (m_pPicker) {
    cell->m_nValue = m_pPicker->GetValue();
  } else {
    CParamBox::ApplyEdit(column, row);
    return;
  }
  // The value must be set first, as CellText derives the text from it.
  cell->SetText(CellText(column, row));
}

void CPercGroupGrid::DrawCell(CDC* dc, const CRect& rect, CPbCell* cell, int column, int row) {
  if (column <= 0 || row < 0) CParamBox::DrawCell(dc, rect, cell, column, row);
  else DrawCellText(dc, GetTextRect(rect), CellText(column, row), cell->m_nKind);
}

void CPercGroupGrid::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
  // Six rows of room past the last row.
  if (bar == SB_VERT && maxPos != 0) maxPos += 6 * MeasureText("CELL").cy;
  CParamBox::SetScrollRange(bar, minPos, maxPos, redraw);
}

void CPercGroupGrid::OnRButtonDown(UINT, CPoint) {
  if (IsEditing()) EndEdit();
}

// ---------------------------------------------------------------- the setting dialog

BEGIN_MESSAGE_MAP(CPercSettingDlg, CDialog)
  ON_BN_CLICKED(IDC_PERC_OPEN, &CPercSettingDlg::OnOpen)
  ON_BN_CLICKED(IDC_PERC_SAVE, &CPercSettingDlg::OnSave)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPercSettingDlg::CPercSettingDlg(CWnd* parent) : CDialog(IDD_PERC_SETTING, parent) {}

CPercSettingDlg::~CPercSettingDlg() {
  // After OnDestroy both pointers are null and these deletes do nothing.
  delete m_noteGrid;
  delete m_groupGrid;
}

namespace {
void AddColumn(CParamBox* grid, LPCTSTR header, UINT width, int kind, int editor, int editorStyle = 0) {
  CPbColumn c;
  c.SetText(header);
  c.m_nSize = std::atoi(Str(width));
  c.m_template.SetKind(kind);
  // SetEditor replaces only the editor bits, so the alignment and content type set just before
  // stay in place.
  c.m_template.SetEditor(editor);
  c.m_template.SetEditorStyle(editorStyle);
  grid->AddColumn(c);
}

// Moves a label so that its bottom edge touches a grid's top at the grid's left.
void PutLabelOver(CWnd* dialog, UINT label, CWnd* grid) {
  CWnd* w = dialog->GetDlgItem(label);
  if (!w || !grid) return;
  CRect l, g;
  w->GetWindowRect(&l);
  grid->GetWindowRect(&g);
  // Window rectangles are in screen coordinates while SetWindowPos wants the dialog's. A label 16
  // high over a grid whose top is at 60 ends up at 44.
  dialog->ScreenToClient(&l);
  dialog->ScreenToClient(&g);
  w->SetWindowPos(nullptr, g.left, g.top - l.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

CRect PlaceOf(CWnd* dialog, UINT id) {
  CRect r(0, 0, 0, 0);
  // The control only marks the place where a grid goes; without it the rectangle stays empty.
  if (CWnd* w = dialog->GetDlgItem(id)) {
    w->GetWindowRect(&r);
    dialog->ScreenToClient(&r);
  }
  return r;
}
}  // namespace

// The row and its four columns must already exist, as the cells are used without a test. A missing
// note gives an empty name, head 0 and no group.
void CPercSettingDlg::FillNoteRow(int n) {
  const CStaffPercNote* note = NoteAt(m_notes, n);
  CString number;
  number.Format("%d", n);
  m_noteGrid->GetCell(0, n)->SetText(number);
  m_noteGrid->GetCell(1, n)->SetText(note ? note->m_name : CString());
  const int head = note ? note->m_head : 0;
  CString glyph;
  glyph.Format("%c", NoteHeadGlyph(head));
  m_noteGrid->GetCell(2, n)->SetText(glyph);
  m_noteGrid->GetCell(2, n)->m_nValue = head;
  const int group = note ? std::min<int>(note->m_group, kNoPercGroup) : kNoPercGroup;
  m_noteGrid->GetCell(3, n)->SetText(PercGroupName(group));
  m_noteGrid->GetCell(3, n)->m_nValue = group;
}

void CPercSettingDlg::FillGroupRow(int g) {
  const CStaffPercGroup* group = GroupAt(m_groups, g);
  m_groupGrid->GetCell(0, g)->SetText(PercGroupName(g));
  // Values for a missing group are chosen to read as "---" in the primary and position columns.
  m_groupGrid->GetCell(1, g)->m_nValue = group ? static_cast<int>(group->m_primary) : -1;
  m_groupGrid->GetCell(2, g)->m_nValue = group ? group->m_position : 15;
  m_groupGrid->GetCell(3, g)->m_nValue = group ? group->m_stave : 0;
  m_groupGrid->GetCell(4, g)->m_nValue = group ? group->m_stem : 0;
  // Texts come last because CellText works from the values just set, and for the primary from the
  // members as well.
  for (int c = 1; c <= 4; ++c) m_groupGrid->GetCell(c, g)->SetText(m_groupGrid->CellText(c, g));
}

BOOL CPercSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // These are copies of the contents, not of the pointers: grid edits and loads change the entries
  // of the lists themselves, and OnCancel needs the earlier state.
  for (POSITION p = m_groups ? m_groups->GetHeadPosition() : nullptr; p;) {
    auto copy = std::make_unique<CStaffPercGroup>();
    copy->Copy(*static_cast<CStaffPercGroup*>(m_groups->GetNext(p)));
    m_savedGroups.push_back(std::move(copy));
  }
  for (POSITION p = m_notes ? m_notes->GetHeadPosition() : nullptr; p;) {
    auto copy = std::make_unique<CStaffPercNote>();
    copy->Copy(*static_cast<CStaffPercNote*>(m_notes->GetNext(p)));
    m_savedNotes.push_back(std::move(copy));
  }

  m_noteGrid = new CPercNoteGrid;
  // Through this pointer the note grid finds the group grid when a name or membership changes.
  m_noteGrid->m_dialog = this;
  m_noteGrid->m_groups = m_groups;
  m_noteGrid->m_notes = m_notes;
  const CRect notesPlace = PlaceOf(this, IDC_PERC_NOTES_PLACE);
  if (!m_noteGrid->Create(kGridStyle, notesPlace, this, IDC_PERC_GRID)) return TRUE;
  AddColumn(m_noteGrid, "   ", IDS_WIDTH_15, PBK_TEXT, 0);
  AddColumn(m_noteGrid, Str(IDS_NOTE_HEADER), IDS_WIDTH_20, PBK_TEXT, PBE_TEXT);
  AddColumn(m_noteGrid, Str(IDS_HEAD_HEADER), IDS_WIDTH_15B, PBK_TEXT | PBK_CENTER, PBE_MENU);
  AddColumn(m_noteGrid, Str(IDS_GROUP_HEADER), IDS_WIDTH_20, PBK_TEXT | PBK_CENTER, PBE_MENU);
  // The columns come before the rows, and each row before its filling, since FillNoteRow uses the
  // cells at once.
  for (int n = 0; n < kPercNotes; ++n) {
    m_noteGrid->AddRow(CPbRow());
    FillNoteRow(n);
  }
  m_noteGrid->FitRows(kShownRows);
  PutLabelOver(this, IDC_PERC_NOTES_LABEL, m_noteGrid);

  // Measured only after FitRows, because the group grid is placed 20 pixels to the right of where
  // the note grid now ends.
  CRect notesNow;
  m_noteGrid->GetWindowRect(&notesNow);
  ScreenToClient(&notesNow);
  const CRect groupsPlace = PlaceOf(this, IDC_PERC_GROUPS_PLACE);
  m_groupGrid = new CPercGroupGrid;
  m_groupGrid->m_groups = m_groups;
  m_groupGrid->m_notes = m_notes;
  const CRect groupRect(notesNow.right + 20, groupsPlace.top, notesNow.right + 120, groupsPlace.bottom);
  if (m_groupGrid->Create(kGridStyle, groupRect, this, IDC_PERC_GRID)) {
    const int dropList = CBS_DROPDOWNLIST | WS_VSCROLL;
    AddColumn(m_groupGrid, Str(IDS_GROUP_HEADER), IDS_WIDTH_20, PBK_TEXT, 0);
    AddColumn(m_groupGrid, Str(IDS_PRIMARY_HEADER), IDS_WIDTH_15, PBK_TEXT, PBE_DROPDOWN, dropList);
    AddColumn(m_groupGrid, Str(IDS_POSITION_HEADER), IDS_WIDTH_10, PBK_TEXT | PBK_CENTER, PBE_STAFFPOS);
    AddColumn(m_groupGrid, Str(IDS_STAVE_HEADER), IDS_WIDTH_15, PBK_TEXT | PBK_CENTER, PBE_DROPDOWN, dropList);
    AddColumn(m_groupGrid, Str(IDS_STEM_HEADER), IDS_WIDTH_15, PBK_TEXT | PBK_CENTER, PBE_DROPDOWN, dropList);
    for (int g = 0; g < kPercGroups; ++g) {
      m_groupGrid->AddRow(CPbRow());
      FillGroupRow(g);
    }
    m_groupGrid->FitRows(kShownRows);
    PutLabelOver(this, IDC_PERC_GROUPS_LABEL, m_groupGrid);
    CRect groupsNow, mine;
    m_groupGrid->GetWindowRect(&groupsNow);
    GetWindowRect(&mine);
    // Both rectangles are in screen coordinates, so their difference is a width: a grid ending at
    // 780 in a dialog starting at 100 gives 700, which leaves 20 pixels beside the grid.
    SetWindowPos(nullptr, 0, 0, groupsNow.right + 20 - mine.left, mine.Height(), SWP_NOMOVE | SWP_NOZORDER);
  }
  m_noteGrid->SetFocus();
  // FALSE keeps the dialog manager from moving the focus away from the note grid.
  return FALSE;
}

void CPercSettingDlg::OnOK() {
  // Open edits are ended before the cells are read, since the loops below store what the cells
  // hold.
  if (m_noteGrid && m_noteGrid->IsEditing()) m_noteGrid->EndEdit();
  if (m_groupGrid && m_groupGrid->IsEditing()) m_groupGrid->EndEdit();
  for (int n = 0; m_noteGrid && n < kPercNotes; ++n)
    if (CStaffPercNote* note = NoteAt(m_notes, n)) {
      const CPbCell* name = m_noteGrid->GetCell(1, n);
      note->m_name = name && name->GetText() ? name->GetText() : "";
      note->m_head = static_cast<BYTE>(m_noteGrid->GetCell(2, n)->m_nValue);
      note->m_group = static_cast<BYTE>(m_noteGrid->GetCell(3, n)->m_nValue);
    }
  for (int g = 0; m_groupGrid && g < kPercGroups; ++g)
    if (CStaffPercGroup* group = GroupAt(m_groups, g)) {
      // The cell of an empty group may hold 0 from its "---" entry; -1 records that there is no
      // primary.
      group->m_primary = group->GetNoteCount() > 0 ? m_groupGrid->GetCell(1, g)->m_nValue : -1;
      const int position = m_groupGrid->GetCell(2, g)->m_nValue;
      // Negative values and those past 14 all become 15, the mark for no position.
      group->m_position = static_cast<BYTE>(position >= 0 && position <= 14 ? position : 15);
      group->m_stave = static_cast<BYTE>(m_groupGrid->GetCell(3, g)->m_nValue);
      group->m_stem = static_cast<BYTE>(m_groupGrid->GetCell(4, g)->m_nValue);
    }
  CDialog::OnOK();
}

void CPercSettingDlg::OnCancel() {
  // Names, member lists and loads reached the lists as they were made: all of it goes back.
  size_t i = 0;
  // Copies are matched to entries by position. That holds because edits and loads change entries
  // in place and neither add nor remove any.
  for (POSITION p = m_groups ? m_groups->GetHeadPosition() : nullptr; p && i < m_savedGroups.size(); ++i)
    static_cast<CStaffPercGroup*>(m_groups->GetNext(p))->Copy(*m_savedGroups[i]);
  i = 0;
  for (POSITION p = m_notes ? m_notes->GetHeadPosition() : nullptr; p && i < m_savedNotes.size(); ++i)
    static_cast<CStaffPercNote*>(m_notes->GetNext(p))->Copy(*m_savedNotes[i]);
  CDialog::OnCancel();
}

void CPercSettingDlg::OnDestroy() {
  // The grids go while the dialog's window still exists. Nulling the pointers afterwards makes
  // LoadFile and SaveFile refuse to run and the destructor's deletes harmless.
  for (CParamBox* grid : {static_cast<CParamBox*>(m_noteGrid), static_cast<CParamBox*>(m_groupGrid)})
    if (grid && grid->GetSafeHwnd()) grid->DestroyWindow();
  delete m_noteGrid;
  delete m_groupGrid;
  m_noteGrid = nullptr;
  m_groupGrid = nullptr;
  CDialog::OnDestroy();
}

// Fills lists and cells from a file. When reading stops early, the entries read so far stay in
// place and a warning appears; Cancel still brings back the lists as they were when the dialog
// opened.
BOOL CPercSettingDlg::LoadFile(LPCTSTR path) {
  if (!m_noteGrid || !m_groupGrid) return FALSE;
  const BOOL ok = ReadPercussionSet(
      path,
      [this](int g, const PercGroupFields& f) {
        CStaffPercGroup* group = GroupAt(m_groups, g);
        if (!group) return;
        group->m_primary = f.primary;
        group->m_position = static_cast<BYTE>(f.position);
        group->m_stave = static_cast<BYTE>(f.stave);
        group->m_stem = static_cast<BYTE>(f.stem);
        // The note callback rebuilds the members after all groups are read. Until then the
        // primary's name cannot be found, hence the loop that sets column 1 again after the
        // reading.
        group->RemoveAllNotes();
        FillGroupRow(g);
      },
      [this](int n, const PercNoteFields& f) {
        CStaffPercNote* note = NoteAt(m_notes, n);
        if (!note) return;
        note->m_name = f.name;
        note->m_head = static_cast<BYTE>(f.head);
        note->m_group = static_cast<BYTE>(f.group);
        if (f.group < kNoPercGroup)
          if (CStaffPercGroup* group = GroupAt(m_groups, f.group)) group->AddNote(n);
        FillNoteRow(n);
      });
  // The primary notes' names follow the members read.
  for (int g = 0; g < kPercGroups; ++g) m_groupGrid->GetCell(1, g)->SetText(m_groupGrid->CellText(1, g));
  m_noteGrid->Invalidate();
  m_groupGrid->Invalidate();
  if (!ok) MessageBox(Str(IDS_PERC_FILE_ERROR), Str(IDS_STAFF_CAPTION), MB_OK | MB_ICONWARNING);
  return ok;
}

// Takes its data from the cells because heads, groups, positions, primaries, staves and stems
// chosen in the grids reach the lists only in OnOK.
BOOL CPercSettingDlg::SaveFile(LPCTSTR path) {
  if (!m_noteGrid || !m_groupGrid) return FALSE;
  std::vector<PercNoteFields> notes(kPercNotes);
  std::vector<PercGroupFields> groups(kPercGroups);
  for (int n = 0; n < kPercNotes; ++n) {
    const CPbCell* name = m_noteGrid->GetCell(1, n);
    notes[static_cast<size_t>(n)].name = name && name->GetText() ? name->GetText() : "";
    notes[static_cast<size_t>(n)].head = m_noteGrid->GetCell(2, n)->m_nValue;
    notes[static_cast<size_t>(n)].group = m_noteGrid->GetCell(3, n)->m_nValue;
  }
  for (int g = 0; g < kPercGroups; ++g)
    groups[static_cast<size_t>(g)] = {m_groupGrid->GetCell(1, g)->m_nValue, m_groupGrid->GetCell(2, g)->m_nValue,
                                      m_groupGrid->GetCell(3, g)->m_nValue, m_groupGrid->GetCell(4, g)->m_nValue};
  return WritePercussionSet(path, notes.data(), groups.data());
}

void CPercSettingDlg::OnOpen() {
  CFileDialog dialog(TRUE, "slp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, this);
  if (dialog.DoModal() == IDOK) LoadFile(dialog.GetPathName());
}

void CPercSettingDlg::OnSave() {
  CFileDialog dialog(FALSE, "slp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, this);
  if (dialog.DoModal() == IDOK) SaveFile(dialog.GetPathName());
}

// ---------------------------------------------------------------- the note change dialog

BEGIN_MESSAGE_MAP(CPercNoteChangeDlg, CDialog)
  ON_LBN_SELCHANGE(IDC_CHANGE_GROUPS, &CPercNoteChangeDlg::OnGroupChange)
END_MESSAGE_MAP()

CPercNoteChangeDlg::CPercNoteChangeDlg(CWnd* parent) : CDialog(IDD_PERC_NOTE_CHANGE, parent) {}

// m_nNote names the current note on entry. The group list offers only groups that have a position
// and at least one member.
BOOL CPercNoteChangeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const CStaffPercNote* current = NoteAt(m_notes, m_nNote);
  m_nGroup = current ? current->m_group : kNoPercGroup;
  auto* groups = static_cast<CListBox*>(GetDlgItem(IDC_CHANGE_GROUPS));
  if (!groups) return TRUE;
  int select = 0;
  for (int i = 0; i < kPercGroups; ++i) {
    const CStaffPercGroup* g = GroupAt(m_groups, i);
    if (!g || g->m_position >= 15 || g->GetNoteCount() == 0) continue;
    const int item = groups->AddString(PercGroupName(i));
    // Skipped groups make the list's index differ from the group number, so the number travels as
    // item data.
    groups->SetItemData(item, static_cast<DWORD_PTR>(i));
    if (i == m_nGroup) select = item;
  }
  if (groups->GetCount() > 0) groups->SetCurSel(select);
  FillNotes();
  const CStaffPercGroup* own = GroupAt(m_groups, m_nGroup);
  // Runs after FillNotes, which has selected the primary, and moves the selection to the current
  // note. If the note's own group was left out, another group is selected and its notes must not
  // be matched against this index.
  for (int k = 0; own && k < own->GetNoteCount(); ++k)
    if (own->GetNote(k) == m_nNote && groups->GetCount() > 0 &&
        static_cast<int>(groups->GetItemData(groups->GetCurSel())) == m_nGroup)
      if (auto* notes = static_cast<CListBox*>(GetDlgItem(IDC_CHANGE_NOTES))) notes->SetCurSel(k);
  return TRUE;
}

void CPercNoteChangeDlg::FillNotes() {
  auto* groups = static_cast<CListBox*>(GetDlgItem(IDC_CHANGE_GROUPS));
  auto* notes = static_cast<CListBox*>(GetDlgItem(IDC_CHANGE_NOTES));
  if (!groups || !notes) return;
  notes->ResetContent();
  const int item = groups->GetCurSel();
  if (item < 0) return;
  const int group = static_cast<int>(groups->GetItemData(item));
  const CStaffPercGroup* g = GroupAt(m_groups, group);
  // One entry for each member, in order, because OnOK uses the list index as the member index.
  for (int k = 0; g && k < g->GetNoteCount(); ++k) notes->AddString(MemberName(m_groups, m_notes, group, k));
  // A primary that names no member leaves the list without a selection.
  if (g) notes->SetCurSel(static_cast<int>(g->m_primary));
}

void CPercNoteChangeDlg::OnGroupChange() { FillNotes(); }

void CPercNoteChangeDlg::OnOK() {
  auto* groups = static_cast<CListBox*>(GetDlgItem(IDC_CHANGE_GROUPS));
  auto* notes = static_cast<CListBox*>(GetDlgItem(IDC_CHANGE_NOTES));
  // Cleared first, so that -1 comes back when no group or no note is selected; m_nGroup changes as
  // soon as a group is selected.
  m_nNote = -1;
  const int item = groups ? groups->GetCurSel() : -1;
  if (item >= 0) {
    m_nGroup = static_cast<int>(groups->GetItemData(item));
    const CStaffPercGroup* g = GroupAt(m_groups, m_nGroup);
    const int k = notes ? notes->GetCurSel() : -1;
    if (g && k >= 0) m_nNote = g->GetNote(k);
  }
  CDialog::OnOK();
}
