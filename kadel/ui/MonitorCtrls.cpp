/*
 * Paints and fills the controls of the monitor windows and picks sections out of rule texts. A
 * list line enters through AddLine or InsertLine, and its colour is worked out only when DrawItem
 * paints it, from the tags in the mark list or from the line's item data. The trees are built root
 * first, then groups, then items, and are later asked for the position of the selected item.
 * CutRuleSection takes such a position as its section number, so sets and subroutines must be
 * added in the order in which the text has them.
 */
#include "kadel/ui/MonitorCtrls.h"

#include <cstring>
#include <vector>

#include "kadel/loader/ExString.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/Ole.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/Global.h"

namespace zep::kadel::ui {

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr const char* kRuleSeparators = ":+-*/,(){}";

// Compares bytes and case exactly; the length is checked first, so a shorter line fails at once.
bool StartsWith(const CString& s, const char* head) {
  const size_t n = std::strlen(head);
  return static_cast<size_t>(s.GetLength()) >= n && std::strncmp(s, head, n) == 0;
}

// A header line of the section cut: longer than five bytes and beginning with the head.
bool IsCutHeader(const CString& line, const char* head) { return line.GetLength() > 5 && StartsWith(line, head); }

int CountLines(const CStringList* text, bool (*counts)(const CString&)) {
  if (!text) return 0;
  int n = 0;
  for (POSITION p = text->GetHeadPosition(); p;)
    if (counts(text->GetNext(p))) ++n;
  return n;
}

}  // namespace

// ---------------------------------------------------------------- the list

BEGIN_MESSAGE_MAP(CKadelMonListBox, CListBox)
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void CKadelMonListBox::UpdateExtent(const char* text) {
  // An estimate from the byte count, not a measurement with the font: a 100-byte line asks for 600
  // pixels. The extent only grows here, and ClearLines brings it back to 0.
  const int width = static_cast<int>(std::strlen(text ? text : "")) * kPixelsPerByte;
  if (GetHorizontalExtent() < width) SetHorizontalExtent(width);
}

int CKadelMonListBox::AddLine(const char* text) {
  UpdateExtent(text);
  return AddString(text ? text : "");
}

int CKadelMonListBox::InsertLine(int index, const char* text) {
  UpdateExtent(text);
  return InsertString(index, text ? text : "");
}

void CKadelMonListBox::ClearLines() {
  // Without this reset a refill with short lines would keep the scroll width of the longest
  // earlier line.
  SetHorizontalExtent(0);
  ResetContent();
}

void CKadelMonListBox::Repaint() {
  if (!GetSafeHwnd()) return;
  Invalidate(TRUE);
  UpdateWindow();
}

void CKadelMonListBox::SetTextColor(COLORREF color, BOOL redraw) {
  m_textColor = color;
  if (redraw) Repaint();
}

void CKadelMonListBox::SetMarkList(const CStringList& errors, BOOL redraw) {
  // The old marks go first, so the argument must not be this control's own mark list, which would
  // be empty by the time it is read.
  m_markList.RemoveAll();
  for (POSITION p = errors.GetHeadPosition(); p;) {
    const CString& line = errors.GetNext(p);
    // Lines with another first letter can never match in TagColor, so leaving them out shortens
    // the search made for a painted line.
    if (!line.IsEmpty() && (line[0] == 'w' || line[0] == 'e')) m_markList.AddTail(line);
  }
  if (redraw) Repaint();
}

// The first token must end at a ':', and what follows its letter must be a whole number not below
// 0. "w12: text" gives 12 and 'w', while "w12(3): text" fails because the rest begins with '('.
// The outputs are written only on success.
bool CKadelMonListBox::ParseTag(const CString& line, long* number, char* letter) {
  CExString whole(line);
  CString rest;
  const CExString token = whole.GetToken(&rest, ":,(){}");
  if (token.IsEmpty() || token[0] == ';' || rest.IsEmpty() || rest[0] != ':') return false;
  const char head = token[0];
  if (head != 'w' && head != 'e') return false;
  CString afterLetters;
  // The letter itself is the separator here, which leaves the digits behind it.
  const CExString digits = token.GetToken(&afterLetters, CString(head));
  CString left;
  const long value = digits.ToLong(&left, 10);
  if (value < 0 || !left.IsEmpty()) return false;
  *number = value;
  *letter = head;
  return true;
}

// Number and letter must both agree: with the mark "e12: ..." a line "e12: ..." gets the mark
// colour and "w12: ..." keeps the text colour. The marks are parsed anew on each call, so painting
// slows as the mark list grows.
COLORREF CKadelMonListBox::TagColor(const CString& line) const {
  if (m_markList.IsEmpty() || line.IsEmpty() || (line[0] != 'w' && line[0] != 'e')) return m_textColor;
  long number = 0;
  char letter = 0;
  if (!ParseTag(line, &number, &letter)) return m_textColor;
  for (POSITION p = m_markList.GetHeadPosition(); p;) {
    long markNumber = 0;
    char markLetter = 0;
    if (ParseTag(m_markList.GetNext(p), &markNumber, &markLetter) && markNumber == number && markLetter == letter)
      return m_markColor;
  }
  return m_textColor;
}

COLORREF CKadelMonListBox::LineColor(int index) const {
  if (m_markByTag) {
    CString text;
    GetText(index, text);
    return TagColor(text);
  }
  // A line just added has item data 0, so in this mode it keeps the text colour until its owner
  // sets the data to 1.
  return GetItemData(index) == 1 ? m_markColor : m_textColor;
}

void CKadelMonListBox::MeasureItem(LPMEASUREITEMSTRUCT item) { item->itemHeight = kLineHeight; }

void CKadelMonListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  // The item number is -1 when an empty list only wants its focus drawn; there is no text to fetch
  // then.
  if (static_cast<int>(item->itemID) < 0) return;
  const int index = static_cast<int>(item->itemID);
  CString text;
  GetText(index, text);
  CDC* dc = CDC::FromHandle(item->hDC);
  const CRect r(item->rcItem);
  dc->SetBkMode(TRANSPARENT);
  // A selected line is drawn in white on the system highlight, so its mark colour shows again only
  // after it is deselected.
  if (item->itemState & ODS_SELECTED) {
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_HIGHLIGHT));
    dc->SetTextColor(kWhite);
    dc->TextOut(r.left + 1, r.top + 1, text);
    if (item->itemState & ODS_FOCUS) dc->DrawFocusRect(&r);
    return;
  }
  dc->FillSolidRect(&r, kWhite);
  dc->SetTextColor(LineColor(index));
  dc->TextOut(r.left + 1, r.top + 1, text);
}

CString CKadelMonListBox::SelectedText() const {
  CString joined;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    // GetSel answers with a negative value on error, which counts as not selected.
    if (GetSel(i) <= 0) continue;
    CString line;
    GetText(i, line);
    joined += line;
    joined += "\r\n";
  }
  return joined;
}

void CKadelMonListBox::CopySelection() {
  if (GetCount() < 1) return;
  const CString text = SelectedText();
  // One byte more than the text, for the terminating zero that CF_TEXT data needs.
  const size_t size = static_cast<size_t>(text.GetLength()) + 1;
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) return;
  if (void* bytes = ::GlobalLock(block)) {
    std::memcpy(bytes, static_cast<const char*>(text), size);
    ::GlobalUnlock(block);
  }
  if (!::OpenClipboard(m_hWnd)) {
    ::GlobalFree(block);
    return;
  }
  ::EmptyClipboard();
  // On success the system owns the block and it must not be freed here; on failure it still
  // belongs to this method.
  if (!::SetClipboardData(CF_TEXT, block)) ::GlobalFree(block);
  ::CloseClipboard();
}

// The items are only ever enabled here; their state otherwise is the one the menu resource gives
// them. This window owns the popup, so the choice comes back to it as a command and is handled in
// OnCommand.
void CKadelMonListBox::OnRButtonDown(UINT, CPoint point) {
  CMenu menu;
  if (!menu.LoadMenu(kPopupMenu)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup) {
    if (GetCount() > 0) popup->EnableMenuItem(kCmdSelectAll, MF_BYCOMMAND | MF_ENABLED);
    if (GetSelCount() > 0) popup->EnableMenuItem(kCmdCopy, MF_BYCOMMAND | MF_ENABLED);
    ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
  }
  menu.DestroyMenu();
}

BOOL CKadelMonListBox::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kCmdCopy: CopySelection(); return TRUE;
    // Index -1 applies the selection to all lines of a multiple-selection list.
    case kCmdSelectAll: SetSel(-1, TRUE); return TRUE;
    default: return CListBox::OnCommand(wParam, lParam);
  }
}

// ---------------------------------------------------------------- the trees

namespace {
// Positions in the image list. OnItemExpanded uses them whichever tree it serves, so each icon
// table below must begin with the closed and then the open folder.
constexpr int kClosedFolder = 0, kOpenFolder = 1;
// Icons: closed folder, open folder, a page with a note, with "S", with "I", with "SR".
constexpr UINT kIconClosed = 30214, kIconOpen = 30213, kIconNote = 30210, kIconS = 30215, kIconI = 30216,
               kIconSR = 30217;
constexpr UINT kPartIcons[] = {kIconClosed, kIconOpen, kIconNote};
// The rule tree passes positions in this table to Insert: 2 for an init item, 3 for a set, 4 for a
// subroutine. A change of order here must be followed there.
constexpr UINT kRulIcons[] = {kIconClosed, kIconOpen, kIconI, kIconS, kIconSR};
constexpr UINT kSetIcons[] = {kIconClosed, kIconOpen, kIconS};
}  // namespace

CKadelMonTree::~CKadelMonTree() { m_images.DeleteImageList(); }

void CKadelMonTree::DeleteAll() {
  if (GetSafeHwnd()) DeleteAllItems();
  // The handle is void once the items are gone; clearing it also lets InsertRoot work again.
  m_root = nullptr;
}

// Needs the tree's window, since the images are attached by a message to it. The control does not
// take over the image list, so m_images has to live as long as the tree uses it.
void CKadelMonTree::LoadImages() {
  if (m_imagesLoaded) return;
  if (!m_images.Create(16, 16, ILC_MASK, 1, 1)) return;
  for (int i = 0; i < m_iconCount; ++i)
    if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(m_icons[i]))) m_images.Add(icon);
  SetImageList(&m_images, TVSIL_NORMAL);
  m_imagesLoaded = TRUE;
}

void CKadelMonTree::InsertRoot(LPCTSTR text) {
  if (!m_root) m_root = Insert(text, kClosedFolder, TVI_ROOT);
}

void CKadelMonTree::SelectRoot() {
  if (!m_root) return;
  SelectItem(m_root);
  Expand(m_root, TVE_EXPAND);
}

// Looks at direct children only, so a grandchild of the parent gives -1.
int CKadelMonTree::ChildIndex(HTREEITEM parent, HTREEITEM item) const {
  int k = 0;
  for (HTREEITEM c = GetChildItem(parent); c; c = GetNextSiblingItem(c), ++k)
    if (c == item) return k;
  return -1;
}

void CKadelMonTree::OnItemExpanded(const NMTREEVIEW* nm, LRESULT* result) {
  const int image = (nm->itemNew.state & TVIS_EXPANDED) ? kOpenFolder : kClosedFolder;
  // The normal and the selected picture are set together, so selecting a folder does not change
  // its look.
  SetItemImage(nm->itemNew.hItem, image, image);
  *result = 0;
}

CKadelPartTree::CKadelPartTree() : CKadelMonTree(kPartIcons, static_cast<int>(std::size(kPartIcons))) {}

void CKadelPartTree::AddPart(LPCTSTR text) {
  if (m_root) Insert(text, kClosedFolder, m_root);
}

void CKadelPartTree::AddVoice(LPCTSTR part, LPCTSTR voice) {
  if (!m_root) return;
  for (HTREEITEM p = GetChildItem(m_root); p; p = GetNextSiblingItem(p))
    if (std::strcmp(GetItemText(p), part) == 0) {
      Insert(voice, 2, p);
      return;
    }
}

// Tries each part in turn, first as the selected item itself and then as its parent: the second
// voice under the third part gives (2, 1). On FALSE the outputs are left as they were.
BOOL CKadelPartTree::GetSelPartVoice(int* part, int* voice) const {
  const HTREEITEM sel = GetSelectedItem();
  if (!m_root || !sel) return FALSE;
  if (sel == m_root) {
    *part = *voice = -1;
    return TRUE;
  }
  int k = 0;
  for (HTREEITEM p = GetChildItem(m_root); p; p = GetNextSiblingItem(p), ++k) {
    if (p == sel) {
      *part = k;
      *voice = -1;
      return TRUE;
    }
    const int j = ChildIndex(p, sel);
    if (j >= 0) {
      *part = k;
      *voice = j;
      return TRUE;
    }
  }
  return FALSE;
}

CKadelRulTree::CKadelRulTree() : CKadelMonTree(kRulIcons, static_cast<int>(std::size(kRulIcons))) {}

void CKadelRulTree::DeleteAll() {
  CKadelMonTree::DeleteAll();
  // AddInit refuses a slot that is already filled, so these must be cleared with the items or the
  // next fill would lose its init items.
  m_init[0] = m_init[1] = m_setGroup = m_subGroup = nullptr;
}

void CKadelRulTree::AddInit(int index, LPCTSTR text) {
  if (index < 0 || index > 1 || !m_root || m_init[index]) return;
  m_init[index] = Insert(text, 2, m_root);
}

void CKadelRulTree::AddSubGroup() {
  if (m_root) m_subGroup = Insert("Sub", kClosedFolder, m_root);
}

void CKadelRulTree::AddSub(LPCTSTR text) {
  if (m_subGroup) Insert(text, 4, m_subGroup);
}

void CKadelRulTree::AddSetGroup() {
  if (m_root) m_setGroup = Insert("Set", kClosedFolder, m_root);
}

void CKadelRulTree::AddSet(LPCTSTR text) {
  if (m_setGroup) Insert(text, 3, m_setGroup);
}

// The fixed items have negative codes so that 0 and up stay free for the sets. Without a Set group
// the answer is FALSE even when the root is selected.
BOOL CKadelRulTree::GetSelInitSet(int* code) const {
  const HTREEITEM sel = GetSelectedItem();
  if (!m_root || !m_setGroup || !sel) return FALSE;
  int c;
  if (sel == m_root) c = -5;
  else if (sel == m_init[0]) c = -4;
  else if (sel == m_init[1]) c = -3;
  else if (sel == m_setGroup) c = -2;
  else if ((c = ChildIndex(m_setGroup, sel)) < 0) return FALSE;
  *code = c;
  return TRUE;
}

BOOL CKadelRulTree::GetSelSub(int* code) const {
  const HTREEITEM sel = GetSelectedItem();
  if (!m_root || !m_subGroup || !sel) return FALSE;
  const int c = sel == m_subGroup ? -1 : ChildIndex(m_subGroup, sel);
  // ChildIndex also uses -1, for "not found", so the group's own -1 has to be told apart from it
  // here.
  if (sel != m_subGroup && c < 0) return FALSE;
  *code = c;
  return TRUE;
}

CKadelRulSetTree::CKadelRulSetTree() : CKadelMonTree(kSetIcons, static_cast<int>(std::size(kSetIcons))) {}

void CKadelRulSetTree::AddSet(LPCTSTR text) {
  if (m_root) Insert(text, 2, m_root);
}

BOOL CKadelRulSetTree::GetSelSet(int* index) const {
  const HTREEITEM sel = GetSelectedItem();
  if (!m_root || !sel) return FALSE;
  const int c = sel == m_root ? -1 : ChildIndex(m_root, sel);
  if (sel != m_root && c < 0) return FALSE;
  *index = c;
  return TRUE;
}

// ---------------------------------------------------------------- rule texts

CString RuleLineToken(const CString& line) {
  CString rest;
  return CExString(line).GetToken(&rest, kRuleSeparators);
}

int CountInitHeaders(const CStringList* text) {
  // A prefix test, so "#init", "#init1" and "#init2" all count; the counts for "#sub" and "#set"
  // want the exact token.
  return CountLines(text, [](const CString& l) { return l.GetLength() >= 5 && StartsWith(RuleLineToken(l), "#init"); });
}

int CountSubHeaders(const CStringList* text) {
  return CountLines(text, [](const CString& l) { return RuleLineToken(l) == "#sub"; });
}

int CountSetHeaders(const CStringList* text) {
  return CountLines(text, [](const CString& l) { return RuleLineToken(l) == "#set"; });
}

// Counts headers of the wanted kind from 0. With n = 1 the first is passed over, the second starts
// the copy and the third ends the scan. A negative n, such as the Set group's -2, stops at the
// first header with nothing copied. The output is emptied first, so it must not be the text
// itself.
void CutRuleSection(const CStringList* text, bool sub, int n, CStringList* out) {
  out->RemoveAll();
  if (!text) return;
  const char* own = sub ? "#sub:" : "#set:";
  const char* other = sub ? "#set:" : "#sub:";
  int counter = -1;
  bool inside = false;
  for (POSITION p = text->GetHeadPosition(); p;) {
    const CString& line = text->GetNext(p);
    if (IsCutHeader(line, own)) {
      ++counter;
      if (counter < n) continue;
      if (counter > n) return;
      inside = true;
      out->AddTail(line);
    } else if (IsCutHeader(line, other)) {
      // A header of the other kind closes the section, but the scan goes on, as the wanted one may
      // still follow.
      inside = false;
    } else if (inside) {
      out->AddTail(line);
    }
  }
}

// Copies from the matching header up to the next init, set or subroutine header. Empty lines and
// lines without a token are left out.
void CutInitSection(const CStringList* text, int k, CStringList* out) {
  out->RemoveAll();
  if (!text) return;
  CString header;
  if (k == 0) header = "#init";
  else header.Format("#init%d", k);
  bool inside = false;
  for (POSITION p = text->GetHeadPosition(); p;) {
    const CString& line = text->GetNext(p);
    if (line.IsEmpty()) continue;
    const CString token = RuleLineToken(line);
    if (token.IsEmpty()) continue;
    // For k = 2 both "#init2" and a bare "#init" open the section; a second match while copying
    // ends it.
    if (token == header || (k == 2 && token == "#init")) {
      if (inside) return;
      inside = true;
      out->AddTail(line);
    } else if (StartsWith(token, "#init")) {
      inside = false;
    } else if (token == "#set" || token == "#sub") {
      // Init sections are looked for only ahead of the first set or subroutine.
      return;
    } else if (inside) {
      out->AddTail(line);
    }
  }
}

int SplitOutcome(const CString& line, CString* shown) {
  // Each ending is nine bytes long and stands at the index of its outcome: "p = 0.4, out = 1" is
  // shown as "p = 0.4" and gives 1.
  static constexpr const char* kEnds[] = {", out = 0", ", out = 1"};
  const int len = line.GetLength();
  if (len > 9)
    for (int outcome = 0; outcome < 2; ++outcome)
      if (std::strcmp(static_cast<const char*>(line) + len - 9, kEnds[outcome]) == 0) {
        *shown = line.Left(len - 9);
        return outcome;
      }
  *shown = line;
  return 0;
}

}  // namespace zep::kadel::ui
