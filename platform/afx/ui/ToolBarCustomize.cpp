/*
 * Runs the dialog in which the user adds, removes, reorders and resets the buttons of a CToolBar.
 * Edits act on the bar at once, so closing the dialog neither applies nor undoes anything. After
 * an edit Refill reads the owner's known buttons and the bar's present ones again and rebuilds
 * both lists. A line number in a list serves as index into m_available or m_current, and m_current
 * matches the bar item for item, so the lists must be refilled before the next action. The owner
 * takes part through notifications: it names buttons, may refuse insertions and deletions, and
 * hears of changes.
 */
#include "platform/afx/ui/ToolBarCustomize.h"

#include <algorithm>

#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/Resource.h"

namespace {

constexpr char kSeparatorText[] = "Separator";
// Ends the questions to an owner that answers yes for every index.
constexpr int kMaxKnownButtons = 4096;

AfxDialogItem Item(const char* cls, const char* text, UINT id, DWORD style, int x, int y, int cx, int cy) {
  AfxDialogItem it;
  it.className = cls;
  it.text = text;
  it.id = id;
  it.style = WS_CHILD | WS_VISIBLE | style;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  return it;
}

const AfxDialogTemplate& Template() {
  // Built on first use and kept until the program ends, so the pointer that each dialog stores
  // stays valid.
  static const AfxDialogTemplate t = [] {
    AfxDialogTemplate d;
    d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.cx = 334;
    d.cy = 128;
    d.caption = "Customize Toolbar";
    d.faceName = "MS Shell Dlg";
    const DWORD list = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    d.items = {
        Item("STATIC", "A&vailable toolbar buttons:", static_cast<UINT>(-1), 0, 4, 4, 110, 8),
        Item("LISTBOX", "", CToolBarCustomizeDlg::kAvailable, list, 4, 14, 110, 108),
        Item("BUTTON", "&Add ->", CToolBarCustomizeDlg::kAdd, BS_PUSHBUTTON | WS_TABSTOP, 120, 44, 48, 14),
        Item("BUTTON", "<- &Remove", CToolBarCustomizeDlg::kRemove, BS_PUSHBUTTON | WS_TABSTOP, 120, 62, 48, 14),
        Item("STATIC", "&Toolbar buttons:", static_cast<UINT>(-1), 0, 174, 4, 100, 8),
        Item("LISTBOX", "", CToolBarCustomizeDlg::kCurrent, list, 174, 14, 100, 108),
        Item("BUTTON", "&Close", IDCANCEL, BS_DEFPUSHBUTTON | WS_TABSTOP, 280, 14, 50, 14),
        Item("BUTTON", "R&eset", CToolBarCustomizeDlg::kReset, BS_PUSHBUTTON | WS_TABSTOP, 280, 32, 50, 14),
        Item("BUTTON", "Move &Up", CToolBarCustomizeDlg::kMoveUp, BS_PUSHBUTTON | WS_TABSTOP, 280, 64, 50, 14),
        Item("BUTTON", "Move &Down", CToolBarCustomizeDlg::kMoveDown, BS_PUSHBUTTON | WS_TABSTOP, 280, 82, 50, 14),
    };
    return d;
  }();
  return t;
}

// The width stays 0, for which the tool bar uses its default of 8 pixels.
TBBUTTON Separator() {
  TBBUTTON b;
  b.fsStyle = static_cast<BYTE>(TBSTYLE_SEP);
  b.fsState = TBSTATE_ENABLED;
  return b;
}

}  // namespace

BEGIN_MESSAGE_MAP(CToolBarCustomizeDlg, CDialog)
  ON_BN_CLICKED(kAdd, &CToolBarCustomizeDlg::OnAdd)
  ON_LBN_DBLCLK(kAvailable, &CToolBarCustomizeDlg::OnAdd)
  ON_BN_CLICKED(kRemove, &CToolBarCustomizeDlg::OnRemove)
  ON_LBN_DBLCLK(kCurrent, &CToolBarCustomizeDlg::OnRemove)
  ON_BN_CLICKED(kReset, &CToolBarCustomizeDlg::OnReset)
  ON_BN_CLICKED(kMoveUp, &CToolBarCustomizeDlg::OnMoveUp)
  ON_BN_CLICKED(kMoveDown, &CToolBarCustomizeDlg::OnMoveDown)
END_MESSAGE_MAP()

// Centred on the bar's window: the bar itself is only a strip.
CToolBarCustomizeDlg::CToolBarCustomizeDlg(CToolBar* bar) : CDialog(0u, bar->GetTopLevelParent()), m_bar(bar) {
  // There is no resource id (0u above); the dialog is built from this template, which has to be
  // set before DoModal.
  m_pTemplate = &Template();
}

BOOL CToolBarCustomizeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  Refill(0, 0);
  return TRUE;
}

// Only the owner supplies names, so a button on the bar that it did not list shows its command
// number, such as "1234". Relies on m_known being filled already.
std::string CToolBarCustomizeDlg::TextOf(UINT id) const {
  for (const Entry& e : m_known)
    if (static_cast<UINT>(e.button.idCommand) == id) return e.text;
  return std::to_string(id);
}

// The order matters: m_known comes first, because TextOf takes names from it for m_current and
// m_available is drawn from it. The arguments are the lines to select afterwards, and they may lie
// past the end.
void CToolBarCustomizeDlg::Refill(int availableSel, int currentSel) {
  m_known.clear();
  for (int i = 0; i < kMaxKnownButtons; ++i) {
    NMTOOLBAR nm{};
    char text[256] = {};
    nm.iItem = i;
    nm.pszText = text;
    nm.cchText = static_cast<int>(sizeof text);
    // The owner is asked for index 0, 1, 2 and so on until it returns 0; it fills in the button
    // and writes the name into text.
    if (!m_bar->SendToolBarNotify(TBN_GETBUTTONINFO, nm)) break;
    // The owner wrote into this buffer, so the end is forced before it is read as a string.
    text[sizeof text - 1] = 0;
    // The dialog offers a separator of its own, so those from the owner would only be duplicates.
    if (nm.tbButton.fsStyle & TBSTYLE_SEP) continue;
    m_known.push_back({nm.tbButton, text});
  }
  m_current.clear();
  for (int i = 0; i < m_bar->GetCount(); ++i) {
    UINT id = 0, style = 0;
    int image = 0;
    m_bar->GetButtonInfo(i, id, style, image);
    if (style & TBBS_SEPARATOR) {
      m_current.push_back({Separator(), kSeparatorText});
      // Keeps the separator's width, so that Move puts it back as wide as it was.
      m_current.back().button.iBitmap = image;
      continue;
    }
    TBBUTTON b;
    b.idCommand = static_cast<int>(id);
    b.iBitmap = image;
    b.fsStyle = static_cast<BYTE>(style & (TBBS_CHECKBOX | TBBS_GROUP | TBBS_DROPDOWN));
    b.fsState = (style & TBBS_DISABLED) ? 0 : TBSTATE_ENABLED;
    m_current.push_back({b, TextOf(id)});
  }
  m_available = {{Separator(), kSeparatorText}};
  for (const Entry& e : m_known)
    if (m_bar->CommandToIndex(static_cast<UINT>(e.button.idCommand)) < 0) m_available.push_back(e);
  const auto fill = [this](UINT id, const std::vector<Entry>& entries, int sel) {
    auto* list = static_cast<CListBox*>(GetDlgItem(static_cast<int>(id)));
    if (!list) return;
    list->ResetContent();
    for (const Entry& e : entries) list->AddString(e.text.c_str());
    const int count = static_cast<int>(entries.size());
    // Keeps the selection in range when a list has shrunk: after the last of five lines is gone, 4
    // becomes 3.
    if (count) list->SetCurSel(std::clamp(sel, 0, count - 1));
  };
  fill(kAvailable, m_available, availableSel);
  // The bar's list ends in an empty line: a button added there goes last.
  fill(kCurrent, m_current, currentSel);
  if (auto* list = static_cast<CListBox*>(GetDlgItem(kCurrent))) {
    list->AddString("");
    list->SetCurSel(std::clamp(currentSel, 0, static_cast<int>(m_current.size())));
  }
}

// A missing list gives LB_ERR, the same negative value as no selection, so one test for below 0
// covers both.
static int Selection(CWnd* dialog, UINT id) {
  auto* list = static_cast<CListBox*>(dialog->GetDlgItem(static_cast<int>(id)));
  return list ? list->GetCurSel() : LB_ERR;
}

void CToolBarCustomizeDlg::Changed() {
  NMTOOLBAR nm{};
  m_bar->SendToolBarNotify(TBN_TOOLBARCHANGE, nm);
}

void CToolBarCustomizeDlg::Add() {
  const int from = Selection(this, kAvailable), at = Selection(this, kCurrent);
  if (from < 0 || from >= static_cast<int>(m_available.size()) || at < 0) return;
  // A copy, since Refill rebuilds m_available.
  const Entry entry = m_available[static_cast<size_t>(from)];
  // The empty last line has the number GetCount(), so adding there appends.
  const int index = std::min(at, m_bar->GetCount());
  NMTOOLBAR nm{};
  nm.iItem = index;
  nm.tbButton = entry.button;
  // A result of 0 refuses the insertion, and the bar and lists stay as they are. Refill below
  // selects the line after the new button, so buttons added one after another keep their order.
  if (!m_bar->SendToolBarNotify(TBN_QUERYINSERT, nm)) return;
  m_bar->InsertButton(index, entry.button);
  Changed();
  // The separator stays offered; an added button leaves the left list.
  Refill(from == 0 ? 0 : from, index + 1);
}

void CToolBarCustomizeDlg::Remove() {
  const int at = Selection(this, kCurrent);
  // The empty last line equals GetCount() and is turned away here, before m_current is indexed
  // with it.
  if (at < 0 || at >= m_bar->GetCount()) return;
  NMTOOLBAR nm{};
  nm.iItem = at;
  nm.tbButton = m_current[static_cast<size_t>(at)].button;
  if (!m_bar->SendToolBarNotify(TBN_QUERYDELETE, nm)) return;
  m_bar->DeleteButton(at);
  Changed();
  // The same line now holds the button that followed the removed one, so repeated clicks remove a
  // run of buttons.
  Refill(Selection(this, kAvailable), at);
}

// The target is an index in the finished order and needs no correction after the deletion: moving
// B in A, B, C by 1 leaves A, C, and inserting at 2 gives A, C, B. The owner is not asked, only
// told afterwards. A move past either end does nothing.
void CToolBarCustomizeDlg::Move(int by) {
  const int at = Selection(this, kCurrent), to = at + by;
  if (at < 0 || at >= m_bar->GetCount() || to < 0 || to >= m_bar->GetCount()) return;
  const TBBUTTON button = m_current[static_cast<size_t>(at)].button;
  m_bar->DeleteButton(at);
  m_bar->InsertButton(to, button);
  Changed();
  Refill(Selection(this, kAvailable), to);
}

// The owner does the restoring while it handles TBN_RESET; the dialog only reads the result again.
void CToolBarCustomizeDlg::Reset() {
  NMTOOLBAR nm{};
  m_bar->SendToolBarNotify(TBN_RESET, nm);
  Refill(0, 0);
}

// Does nothing before the bar has a window. DoModal returns when the dialog closes, so the owner
// gets TBN_BEGINADJUST before the first edit and TBN_ENDADJUST after the last.
void CToolBar::Customize() {
  if (!m_hWnd) return;
  NMTOOLBAR nm{};
  SendToolBarNotify(TBN_BEGINADJUST, nm);
  CToolBarCustomizeDlg dialog(this);
  dialog.DoModal();
  SendToolBarNotify(TBN_ENDADJUST, nm);
}
