/*
 * Runs the monitor windows, which show a processor's data as a tree of parts or rules beside a
 * list of text lines. OnInitDialog measures the controls, then calls Prepare for pictures, colours
 * and caption, and Refresh to fill the window. After that a new tree selection reaches OnNotify,
 * which has FillList turn the selected item into indexes and fetch the matching lines. While a
 * Refresh is filling, m_filling keeps these notifications from starting a fill of their own. Tree
 * items are added in the processor's order, because their positions are handed back to it as
 * indexes.
 */
#include "kadel/ui/MonitorDlg.h"

#include <cmath>

#include "kadel/shell/KadelProc.h"
#include "kadel/ui/KadelUiIds.h"
#include "kadel/ui/ProcDialog.h"
#include "platform/afx/ui/Messages.h"
#include "platform/afx/ui/Resource.h"

namespace zep::kadel::ui {

namespace {
// Rounds halves upwards: 10.5 becomes 11.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }
}  // namespace

// A COLORREF holds blue in its high byte and red in its low one, so kind 1 is blue and kind 2 is
// red.
COLORREF MonitorTextColor(int kind, COLORREF unchanged) {
  switch (kind) {
    case 0: return 0x000000;
    case 1: return 0xFF0000;
    case 2: return 0x0000FF;
    default: return unchanged;
  }
}

BEGIN_MESSAGE_MAP(CKadelMonDlg, CDialog)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CRect& CKadelMonDlg::Remembered(Kind kind) {
  // Static, so a window's place outlives the dialog and is shared by the dialogs of one kind until
  // the program ends. All zeros means that no place has been stored yet.
  static CRect places[kKinds];
  return places[kind];
}

CKadelMonDlg::CKadelMonDlg(UINT templateId, CProcDialog* panel, Kind kind)
    : CDialog(templateId, panel), m_pPanel(panel), m_kind(kind) {
  // LoadIcon gives a shared icon, which needs no destroying.
  m_hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kIcon));
}

// Null without a panel, so callers test the result before using it.
CKadelProc* CKadelMonDlg::Proc() const { return m_pPanel ? m_pPanel->GetProc() : nullptr; }

// The order matters. The base call binds the controls, their places are measured while the window
// still has its template size, and only then may the remembered place be applied, since that move
// makes OnSize scale from the measurements.
BOOL CKadelMonDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_hIcon) {
    SendMessage(WM_SETICON, TRUE, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, FALSE, reinterpret_cast<LPARAM>(m_hIcon));
  }
  WINDOWPLACEMENT place{};
  GetWindowPlacement(&place);
  m_initWidth = place.rcNormalPosition.right - place.rcNormalPosition.left;
  m_initHeight = place.rcNormalPosition.bottom - place.rcNormalPosition.top;
  for (Child& c : m_children) {
    c.wnd->GetWindowRect(&c.rect);
    // OnSize moves the controls in client coordinates, so the screen rectangle is converted once
    // here.
    ScreenToClient(&c.rect);
  }
  Prepare();
  Refresh();
  const CRect& last = Remembered(m_kind);
  // A stored rectangle of zeros would shrink the window to nothing, so it is skipped.
  if (last.left || last.top || last.right || last.bottom) MoveWindow(last.left, last.top, last.Width(), last.Height());
  return TRUE;
}

BOOL CKadelMonDlg::DestroyWindow() {
  WINDOWPLACEMENT place{};
  // Must be read before the base call destroys the window. The normal position is the restored
  // one, so a window closed while maximized comes back at its ordinary size.
  if (GetSafeHwnd() && GetWindowPlacement(&place)) Remembered(m_kind) = CRect(place.rcNormalPosition);
  if (GetSafeHwnd()) {
    SendMessage(WM_SETICON, TRUE, 0);
    SendMessage(WM_SETICON, FALSE, 0);
  }
  return CDialog::DestroyWindow();
}

// Scales each control from its first measured rectangle, not from its present one, so rounding
// errors do not add up over many resizes. With a window first 400 wide and a frame of 16, a new
// client width of 584 gives 600 / 400 = 1.5: a control at 10 and 100 wide moves to 15 and becomes
// 150 wide, or stays at 10 with fixedLeft. Tops are never scaled.
void CKadelMonDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // Both sizes are divisors below and are measured in OnInitDialog, so nothing is scaled before
  // that.
  if (m_initWidth <= 0 || m_initHeight <= 0) return;
  // The window's size from the new client size: the frame adds what it added when measured.
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  const double sx = static_cast<double>(cx + window.Width() - client.Width()) / m_initWidth;
  const double sy = static_cast<double>(cy + window.Height() - client.Height()) / m_initHeight;
  for (const Child& c : m_children) {
    if (!c.wnd->GetSafeHwnd()) continue;
    const int left = c.fixedLeft ? c.rect.left : Round(c.rect.left * sx);
    // Moved without a repaint, then invalidated and updated at once, so each control is redrawn at
    // its final size.
    c.wnd->MoveWindow(left, c.rect.top, Round(c.rect.Width() * sx), Round(c.rect.Height() * sy), FALSE);
    c.wnd->Invalidate(TRUE);
    c.wnd->UpdateWindow();
  }
}

BOOL CKadelMonDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->code == TVN_ITEMEXPANDED) {
    // FromHandle returns the bound C++ object for a control attached by DDX_Control, which is what
    // lets the cast find the tree; another sender fails the cast and goes on to the base class.
    if (auto* tree = dynamic_cast<CKadelMonTree*>(CWnd::FromHandle(header->hwndFrom))) {
      tree->OnItemExpanded(reinterpret_cast<NMTREEVIEW*>(header), result);
      return TRUE;
    }
  }
  if (header && header->code == TVN_SELCHANGED &&
      (header->idFrom == kTreeId || header->idFrom == kSetTreeId)) {
    // During a fill the notification is still answered, but the list is left alone: the tree is
    // half built then, and Refresh calls FillList itself at the end.
    if (!m_filling) OnTreeSelChanged();
    *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

void CKadelMonDlg::OnTreeSelChanged() {
  CWnd* list = ListWindow();
  if (!list) return;
  // Hidden while it is refilled, so the lines are not painted one by one.
  list->ShowWindow(SW_HIDE);
  FillList();
  list->ShowWindow(SW_SHOW);
}

// An unknown colour kind leaves the list's text colour as it is. The list keeps copies of the
// error lines, so errors that arise later are not marked until this runs again. Nothing is redrawn
// here.
void CKadelMonDlg::ApplyColorKind(CKadelMonListBox& list, bool markErrors) {
  list.SetTextColor(MonitorTextColor(m_colorKind, list.GetTextColor()), FALSE);
  if (!markErrors) return;
  if (CKadelProc* proc = Proc()) {
    CStringList errors;
    proc->GetErrStrList(errors);
    list.SetMarkList(errors, FALSE);
  }
}

void CKadelMonDlg::SetRangeCaption(const char* name, int index) {
  CString caption(name);
  // A negative index means no range, and the bare name is shown. Otherwise ranges count from 1 for
  // the user, so index 2 is shown as 3; the loaded format must take exactly one int.
  if (index >= 0) {
    CString format;
    format.LoadString(kIdsRangeCaption);
    CString number;
    number.Format(format, index + 1);
    caption += number;
  }
  SetWindowText(caption);
}

// ---------------------------------------------------------------- note and expression data

CKadelDataMonDlg::CKadelDataMonDlg(UINT templateId, CProcDialog* panel, Kind kind, bool expressions)
    : CKadelMonDlg(templateId, panel, kind), m_expressions(expressions) {
  Scaled(m_tree, true);
  Scaled(m_list, false);
}

void CKadelDataMonDlg::DoDataExchange(CDataExchange* dx) {
  CKadelMonDlg::DoDataExchange(dx);
  // Binds the tree object to its window; before this runs it has no handle, which is why FillList
  // tests for one.
  DDX_Control(dx, kTreeId, m_tree);
  DDX_Control(dx, kListId, m_list);
}

void CKadelDataMonDlg::Prepare() {
  m_tree.LoadImages();
  ApplyColorKind(m_list, true);
}

// The tree has to be filled first, because FillList reads its selection.
void CKadelDataMonDlg::Refresh() {
  m_tree.ShowWindow(SW_HIDE);
  m_list.ShowWindow(SW_HIDE);
  m_filling = TRUE;
  FillTree();
  FillList();
  m_filling = FALSE;
  m_tree.ShowWindow(SW_SHOW);
  m_list.ShowWindow(SW_SHOW);
}

namespace {

// The parts and voices of the work or expression data under the root "Play": part 0 is the
// master part with its conductor voices, the others are numbered by track and block.
template <class Count, class TrackNo, class BlockCount, class BlockNo>
void FillPartVoices(CKadelPartTree& tree, Count count, TrackNo trackNo, BlockCount blockCount, BlockNo blockNo) {
  // Also forgets the root, so with no parts the tree stays empty, nothing is selected and the list
  // is cleared.
  tree.DeleteAll();
  const int parts = count();
  if (parts <= 0) return;
  tree.InsertRoot("Play");
  for (int i = 0; i < parts; ++i) {
    CString part("Master Part");
    // The track number is shown as it is, while a block number gets 1 added: block 0 reads "Play
    // Voice1".
    if (i != 0) part.Format("Play Part%lu", static_cast<unsigned long>(trackNo(i)));
    tree.AddPart(part);
    const int voices = blockCount(i);
    for (int j = 0; j < voices; ++j) {
      CString voice("Conductor");
      if (i != 0) voice.Format("Play Voice%lu", static_cast<unsigned long>(blockNo(i, j)) + 1);
      tree.AddVoice(part, voice);
    }
  }
  // With the root selected, GetSelPartVoice gives (-1, -1) and the list starts out with the whole
  // data.
  tree.SelectRoot();
}

void ShowAll(CKadelMonListBox& list, const CStringList& lines) {
  // Clearing also resets the scroll width, which AddLine then builds up again.
  list.ClearLines();
  for (POSITION p = lines.GetHeadPosition(); p;) list.AddLine(lines.GetNext(p));
}

}  // namespace

void CKadelDataMonDlg::FillTree() {
  CKadelProc* proc = Proc();
  if (!proc) {
    m_tree.DeleteAll();
    return;
  }
  if (m_expressions)
    FillPartVoices(
        m_tree, [&] { return proc->GetExpTrkCount(); }, [&](int i) { return proc->GetExpTrkNo(i); },
        [&](int i) { return proc->GetExpBlkCount(i); }, [&](int i, int j) { return proc->GetExpBlkNo(i, j); });
  else
    FillPartVoices(
        m_tree, [&] { return proc->GetWrkTrkCount(); }, [&](int i) { return proc->GetWrkTrkNo(i); },
        [&](int i) { return proc->GetWrkBlkCount(i); }, [&](int i, int j) { return proc->GetWrkBlkNo(i, j); });
}

void CKadelDataMonDlg::FillList() {
  if (!m_pPanel || !m_tree.GetSafeHwnd() || !m_list.GetSafeHwnd()) return;
  int part = 0, voice = 0;
  // Fails when nothing is selected, for instance after a fill without parts.
  if (!m_tree.GetSelPartVoice(&part, &voice)) {
    m_list.ClearLines();
    return;
  }
  CStringList lines;
  if (CKadelProc* proc = Proc()) {
    if (m_expressions) {
      // A negative part is the root and asks for everything; for a part itself, voice is -1 and is
      // passed on as such.
      if (part < 0) proc->GetExpStrList(lines);
      else proc->GetExpStrList(part, voice, lines);
    } else {
      if (part < 0) proc->GetWrkStrList(lines, -1, 0);
      else proc->GetWrkStrList(part, voice, lines, -1, 0);
    }
  }
  ShowAll(m_list, lines);
}

// ---------------------------------------------------------------- errors

CKadelErrMonDlg::CKadelErrMonDlg(CProcDialog* panel) : CKadelMonDlg(kTemplate, panel, kErr) { Scaled(m_list, false); }

void CKadelErrMonDlg::DoDataExchange(CDataExchange* dx) {
  CKadelMonDlg::DoDataExchange(dx);
  DDX_Control(dx, kErrListId, m_list);
}

void CKadelErrMonDlg::Refresh() {
  m_list.ShowWindow(SW_HIDE);
  CStringList errors;
  // Without a processor the list of errors stays empty and so does the window.
  if (CKadelProc* proc = Proc()) proc->GetErrStrList(errors);
  ShowAll(m_list, errors);
  m_list.ShowWindow(SW_SHOW);
}

// ---------------------------------------------------------------- expression rules

CKadelRulMonDlg::CKadelRulMonDlg(CProcDialog* panel, int timeRange, CStringList* ruleText)
    : CKadelMonDlg(kTemplate, panel, kRul), m_ruleText(ruleText), m_timeRange(timeRange) {
  Scaled(m_tree, true);
  Scaled(m_list, false);
}

void CKadelRulMonDlg::DoDataExchange(CDataExchange* dx) {
  CKadelMonDlg::DoDataExchange(dx);
  DDX_Control(dx, kTreeId, m_tree);
  DDX_Control(dx, kListId, m_list);
}

void CKadelRulMonDlg::Prepare() {
  m_tree.LoadImages();
  ApplyColorKind(m_list, true);
  CString name;
  GetWindowText(name);
  SetRangeCaption(name, m_timeRange);
}

void CKadelRulMonDlg::Refresh() {
  m_tree.ShowWindow(SW_HIDE);
  m_list.ShowWindow(SW_HIDE);
  m_filling = TRUE;
  m_tree.DeleteAll();
  // The headers are counted in the text, and a null text counts as having none; the names come
  // from the processor.
  const int inits = CountInitHeaders(m_ruleText), subs = CountSubHeaders(m_ruleText),
            sets = CountSetHeaders(m_ruleText);
  if (inits > 0 || subs > 0 || sets > 0) m_tree.InsertRoot("Rule");
  CKadelProc* proc = Proc();
  for (int i = 0; i < inits; ++i) {
    const CString name = proc ? proc->GetRulInitName(m_timeRange, i) : CString();
    // An init item is recognized by its slot, not by its position, so one without a name can be
    // left out.
    if (!name.IsEmpty()) m_tree.AddInit(i, name);
  }
  if (subs > 0) {
    m_tree.AddSubGroup();
    // A subroutine without a name is still added: its position in the group is the number FillList
    // passes to CutRuleSection, and a gap would shift the ones after it. The same holds for the
    // sets below.
    for (int i = 0; i < subs; ++i) m_tree.AddSub(proc ? proc->GetRulSubName(m_timeRange, i) : CString());
  }
  if (sets > 0) {
    m_tree.AddSetGroup();
    for (int i = 0; i < sets; ++i) m_tree.AddSet(proc ? proc->GetRulSetName(m_timeRange, i) : CString());
    // GetSelInitSet recognizes the root only when there is a Set group, so the root is selected
    // only in that case.
    m_tree.SelectRoot();
  }
  FillList();
  m_filling = FALSE;
  m_tree.ShowWindow(SW_SHOW);
  m_list.ShowWindow(SW_SHOW);
}

void CKadelRulMonDlg::ShowLines(const CStringList& lines) { ShowAll(m_list, lines); }

void CKadelRulMonDlg::FillList() {
  if (!m_pPanel || !m_tree.GetSafeHwnd() || !m_list.GetSafeHwnd()) return;
  CStringList lines;
  int code = 0;
  CKadelProc* proc = Proc();
  // Turns an item's slot into the section number the processor reports for it; -1 without a
  // processor, which leaves the list empty.
  auto initNo = [&](int i) { return proc ? static_cast<int>(proc->GetRulInitNo(m_timeRange, i)) : -1; };
  if (m_tree.GetSelInitSet(&code)) {
    if (code == -5) {
      // Appends copies of the strings, so the rule text itself is not touched.
      if (m_ruleText) lines.AddTail(m_ruleText);
    } else if (code == -4 || code == -3) {
      const int k = initNo(code == -4 ? 0 : 1);
      if (k >= 0) CutInitSection(m_ruleText, k, &lines);
    } else {
      // Code 2 cuts the third set; the Set group's own -2 matches no section and empties the list.
      CutRuleSection(m_ruleText, false, code, &lines);
    }
    ShowLines(lines);
    return;
  }
  // The Sub group itself gives -1 and shows nothing.
  if (m_tree.GetSelSub(&code) && code >= 0) CutRuleSection(m_ruleText, true, code, &lines);
  ShowLines(lines);
}

// ---------------------------------------------------------------- probabilities

CKadelProbMonDlg::CKadelProbMonDlg(CProcDialog* panel, int timeRange, CStringList* ruleText)
    : CKadelMonDlg(kTemplate, panel, kProb), m_ruleText(ruleText), m_timeRange(timeRange) {
  Scaled(m_tree, true);
  Scaled(m_setTree, false);
  Scaled(m_list, false);
}

void CKadelProbMonDlg::DoDataExchange(CDataExchange* dx) {
  CKadelMonDlg::DoDataExchange(dx);
  DDX_Control(dx, kSetTreeId, m_setTree);
  DDX_Control(dx, kTreeId, m_tree);
  DDX_Control(dx, kListId, m_list);
}

void CKadelProbMonDlg::Prepare() {
  m_tree.LoadImages();
  m_setTree.LoadImages();
  // Turns off matching by error tags, so the item data that FillList sets decides the colour.
  m_list.SetMarkByTag(0);
  m_list.SetMarkColor(kFiredColor);
  m_list.SetTextColor(MonitorTextColor(m_colorKind, m_list.GetTextColor()), FALSE);
  m_list.SetMarkList(m_noMarks, FALSE);
  CString name;
  GetWindowText(name);
  SetRangeCaption(name, m_timeRange);
}

void CKadelProbMonDlg::Refresh() {
  m_tree.ShowWindow(SW_HIDE);
  m_setTree.ShowWindow(SW_HIDE);
  m_list.ShowWindow(SW_HIDE);
  m_filling = TRUE;
  FillPartTree();
  FillSetTree();
  FillList();
  m_filling = FALSE;
  m_tree.ShowWindow(SW_SHOW);
  m_setTree.ShowWindow(SW_SHOW);
  m_list.ShowWindow(SW_SHOW);
}

void CKadelProbMonDlg::FillPartTree() {
  CKadelProc* proc = Proc();
  if (!proc) {
    m_tree.DeleteAll();
    return;
  }
  const int t = m_timeRange;
  FillPartVoices(
      m_tree, [&] { return proc->GetWrkTrkCount(t); }, [&](int i) { return proc->GetWrkTrkNo(t, i); },
      [&](int i) { return proc->GetWrkBlkCount(t, i); }, [&](int i, int j) { return proc->GetWrkBlkNo(t, i, j); });
}

void CKadelProbMonDlg::FillSetTree() {
  m_setTree.DeleteAll();
  const int sets = CountSetHeaders(m_ruleText);
  // With no set item to select, GetSelSet fails and FillList shows an empty list.
  if (sets <= 0) return;
  m_setTree.InsertRoot("Rule");
  CKadelProc* proc = Proc();
  for (int i = 0; i < sets; ++i) m_setTree.AddSet(proc ? proc->GetRulSetName(m_timeRange, i) : CString());
  m_setTree.SelectRoot();
}

void CKadelProbMonDlg::FillList() {
  if (!m_pPanel || !m_tree.GetSafeHwnd() || !m_list.GetSafeHwnd()) return;
  int part = 0, voice = 0, set = 0;
  // The lines depend on both trees, so a selection is needed in each; a set of -1 stands for the
  // root of the set tree.
  if (!m_tree.GetSelPartVoice(&part, &voice) || !m_setTree.GetSelSet(&set)) {
    m_list.ClearLines();
    return;
  }
  CStringList lines;
  if (CKadelProc* proc = Proc()) {
    if (part < 0) proc->GetWrkStrList(m_timeRange, lines, set, 1);
    else proc->GetWrkStrList(m_timeRange, part, voice, lines, set, 1);
  }
  m_list.ClearLines();
  m_noMarks.RemoveAll();
  for (POSITION p = lines.GetHeadPosition(); p;) {
    CString shown;
    // A line ending in ", out = 1" loses that ending and gets item data 1, which LineColor turns
    // into the fired colour; one ending in ", out = 0" is cut too but keeps the text colour.
    const int outcome = SplitOutcome(lines.GetNext(p), &shown);
    const int index = m_list.AddLine(shown);
    // AddLine gives a negative index when the line could not be added, and there is no item to
    // mark then.
    if (index >= 0) m_list.SetItemData(index, static_cast<DWORD_PTR>(outcome));
  }
}

// ---------------------------------------------------------------- expression hits

CKadelHitMonDlg::CKadelHitMonDlg(CProcDialog* panel, int captionIndex, CStringList* entries)
    : CKadelMonDlg(kTemplate, panel, kHit), m_entries(entries), m_captionIndex(captionIndex) {
  Scaled(m_tree, true);
}

void CKadelHitMonDlg::DoDataExchange(CDataExchange* dx) {
  CKadelMonDlg::DoDataExchange(dx);
  DDX_Control(dx, kTreeId, m_tree);
}

void CKadelHitMonDlg::Refresh() {
  m_tree.ShowWindow(SW_HIDE);
  m_filling = TRUE;
  m_tree.DeleteAll();
  // The entries become top-level items in their own order; without a list the tree is just
  // emptied.
  if (m_entries)
    for (POSITION p = m_entries->GetHeadPosition(); p;) m_tree.InsertItem(m_entries->GetNext(p), 0, 0, TVI_ROOT, TVI_LAST);
  m_filling = FALSE;
  m_tree.ShowWindow(SW_SHOW);
  CString name;
  GetWindowText(name);
  SetRangeCaption(name, m_captionIndex);
}

}  // namespace zep::kadel::ui
