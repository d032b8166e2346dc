/*
 * Edits a list of time ranges through working copies: m_list holds one CKadelTimeData for each
 * range of the manager, and the rows show a window of that list starting at m_top. Typed times
 * change just the copies and mark them as edited, and PrepareRun hands them to the manager before
 * a run. Adding and deleting change manager and list together, so that an index means the same
 * range in both. While m_busy is set, focus losses and combo changes that the dialog's own work
 * causes are not taken for user edits.
 */
#include "kadel/ui/TimeRangeDlg.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "kadel/shell/KadelMessage.h"
#include "kadel/ui/KadelUiIds.h"
#include "kadel/ui/ProcDialog.h"
#include "kadel/ui/RowScroll.h"
#include "platform/afx/ui/Messages.h"

namespace zep::kadel::ui {

namespace {

// The largest signed 64-bit value, used as the end of a newly added range so that it reaches past
// any event.
constexpr int64_t kOpenEnd = 0x7FFFFFFFFFFFFFFF;
constexpr UINT kIconInformation = 0x40, kYesNo = 0x4, kIdYes = 6;

// The Tab order of the rows' controls.
constexpr UINT kTabOrder[] = {30009, 30010, 30014, 30015, 30017, 30018, 30020, 30011, 30012, 30022, 30024, 30025,
                              30026, 30027, 30029, 30030, 30032, 30034, 30035, 30036, 30037, 30039, 30040, 30042,
                              30044, 30045, 30046, 30047, 30049, 30050, 30052, 30054, 30055, 30056, 30057, 30059};

template <size_t N>
int RowOf(const UINT (&ids)[N], UINT id) {
  // The position in an id table is the row number; -1 means the control is not in that table.
  const auto* at = std::find(std::begin(ids), std::end(ids), id);
  return at == std::end(ids) ? -1 : static_cast<int>(at - std::begin(ids));
}

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// All decimal digits, leading zeros allowed, within 32 bits.
bool ParsePart(const std::string& part, DWORD* out) {
  if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
  // For a text of zeros alone the search finds nothing and gives npos, so min turns it into the
  // length: "000" skips three characters and the value stays 0.
  const size_t lead = std::min(part.find_first_not_of('0'), part.size());
  // Ten significant digits are enough for 4294967295 and cannot overflow the 64-bit sum. The range
  // check after the loop then turns down values such as 4294967296.
  if (part.size() - lead > 10) return false;
  uint64_t v = 0;
  for (size_t i = lead; i < part.size(); ++i) v = v * 10 + static_cast<uint64_t>(part[i] - '0');
  if (v > 0xFFFFFFFFull) return false;
  *out = static_cast<DWORD>(v);
  return true;
}

}  // namespace

CString FormatRangeTime(const CKadelWrk* wrk, int64_t time) {
  DWORD m = 0, b = 0, t = 0;
  // GetEvntMeas returns non-zero on failure, so a time that cannot be expressed in measures gives
  // an empty text, as does a missing work object. Measure 3, beat 1, tick 0 gives "3/01/000".
  if (!wrk || wrk->GetEvntMeas(time, &m, &b, &t)) return CString();
  char text[48];
  std::snprintf(text, sizeof text, "%u/%02u/%03u", m, b, t);
  return text;
}

// Splits at the first two slashes, so "12/1/0" gives 12, 1 and 0. A third slash ends up in the
// tick part, where ParsePart rejects it as a non-digit, and empty parts fail there too. The
// outputs are written after all three parts have passed, so a failure leaves them as they were.
bool ParseRangeTime(const CString& text, DWORD* measure, DWORD* beat, DWORD* tick) {
  const std::string& s = text.str();
  const size_t first = s.find('/');
  if (s.empty() || first == std::string::npos || first == 0) return false;
  const size_t second = s.find('/', first + 1);
  if (second == std::string::npos) return false;
  DWORD m = 0, b = 0, t = 0;
  const bool ok = ParsePart(s.substr(0, first), &m) && ParsePart(s.substr(first + 1, second - first - 1), &b) &&
                  ParsePart(s.substr(second + 1), &t);
  if (!ok) return false;
  *measure = m;
  *beat = b;
  *tick = t;
  return true;
}

bool RangesOverlap(const CKadelTimeDataList& ranges) {
  for (POSITION p = ranges.GetHeadPosition(); p;) {
    const CKadelTimeData* a = ranges.GetNext(p);
    if (!a) continue;
    const int64_t s1 = a->GetTimeS(), e1 = a->GetTimeE();
    // GetNext has already moved p past the first range, so starting at p compares each pair once
    // and no range with itself.
    for (POSITION q = p; q;) {
      const CKadelTimeData* b = ranges.GetNext(q);
      if (!b) continue;
      const int64_t s2 = b->GetTimeS(), e2 = b->GetTimeE();
      // The three cases are: the later-listed range starts inside the earlier one, ends inside it,
      // or encloses it. A range 0 to 100 followed in the list by 100 to 200 does not overlap,
      // because 100 is not below the first end.
      if ((s1 <= s2 && s2 < e1) || (s1 <= e2 && e2 < e1) || (s2 < s1 && e2 >= e1)) return true;
    }
  }
  return false;
}

BEGIN_MESSAGE_MAP(CKadelTimeRangeDlg, CDialog)
  ON_WM_VSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(WM_KADEL_PANEL_CLICK, &CKadelTimeRangeDlg::OnRowClick)
  ON_MESSAGE(WM_KADEL_LABEL_CLICK, &CKadelTimeRangeDlg::OnRowClick)
END_MESSAGE_MAP()

CKadelTimeRangeDlg::CKadelTimeRangeDlg()
    : m_list(new CKadelTimeDataList(10)), m_back(::GetSysColor(COLOR_BTNFACE)), m_selBack(::GetSysColor(COLOR_HIGHLIGHT)) {}

CKadelTimeRangeDlg::~CKadelTimeRangeDlg() {
  // The list holds plain pointers, so its elements must be deleted before the list itself.
  ClearList();
  delete m_list;
}

BOOL CKadelTimeRangeDlg::Create(CProcDialog* panel, CWnd* parent) {
  m_panel = panel;
  if (!CDialog::Create(kTemplate, parent)) return FALSE;
  // Must follow the creation, since it replaces controls that DoDataExchange attached while the
  // dialog was being initialised.
  MakeRowFrames();
  return TRUE;
}

void CKadelTimeRangeDlg::MakeRowFrames() {
  // The window layer's statics keep the toolkit's colours: each row's frame, number and tilde
  // become windows of their own in the template's places, which paint the row's colours (the
  // frame behind the row's controls).
  auto remake = [this](CWnd& w, UINT id) {
    // Position, visibility and text are read before the old window is destroyed and passed on to
    // the new one. The control id stays the same too, which lets OnRowClick find the row from it
    // later. False means there was no window to replace or the new one could not be made.
    if (!w.GetSafeHwnd()) return false;
    CRect place;
    w.GetWindowRect(&place);
    ScreenToClient(&place);
    const DWORD shown = w.GetStyle() & WS_VISIBLE;
    CString text;
    w.GetWindowText(text);
    w.DestroyWindow();
    return w.CreateEx(0, nullptr, text, WS_CHILD | shown, place, this, id) != FALSE;
  };
  for (int r = 0; r < kRows; ++r) {
    if (remake(m_frame[r], kFrame[r]))
      m_frame[r].SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    remake(m_number[r], kNumber[r]);
    remake(m_tilde[r], kTilde[r]);
  }
}

void CKadelTimeRangeDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // There is one Add button more than there are rows: button 0 lies before the first row and
  // button r + 1 follows row r.
  for (int r = 0; r <= kRows; ++r) DDX_Control(dx, kAdd[r], m_add[r]);
  for (int r = 0; r < kRows; ++r) {
    DDX_Control(dx, kFrame[r], m_frame[r]);
    DDX_Control(dx, kDel[r], m_del[r]);
    DDX_Control(dx, kNumber[r], m_number[r]);
    DDX_Control(dx, kStart[r], m_start[r]);
    DDX_Control(dx, kTilde[r], m_tilde[r]);
    DDX_Control(dx, kEnd[r], m_end[r]);
    DDX_Control(dx, kType[r], m_type[r]);
    DDX_Control(dx, kFile[r], m_file[r]);
    DDX_Control(dx, kGo[r], m_go[r]);
    // The frame learns its row's controls here. The members keep their addresses when
    // MakeRowFrames later gives some of them new windows.
    CWnd* children[] = {&m_del[r], &m_number[r], &m_start[r], &m_tilde[r], &m_end[r], &m_type[r], &m_file[r], &m_go[r]};
    for (int i = 0; i < static_cast<int>(std::size(children)); ++i) m_frame[r].SetChild(i, children[i]);
  }
}

void CKadelTimeRangeDlg::ClearList() {
  // GetNext returns the element and moves on before the delete, so the walk never touches a freed
  // object. Pointers obtained from Copy are invalid after this.
  for (POSITION p = m_list->GetHeadPosition(); p;) delete m_list->GetNext(p);
  m_list->RemoveAll();
}

// Returns the list's own element, not a duplicate, so changes through it are changes to the list.
// An index outside the list gives null, which the callers use as their check for an empty row.
CKadelTimeData* CKadelTimeRangeDlg::Copy(int index) const {
  if (index < 0 || index >= m_list->GetCount()) return nullptr;
  return m_list->GetAt(m_list->FindIndex(index));
}

void CKadelTimeRangeDlg::SetSelected(int index) {
  m_selected = index;
  // The panel is told on every call, even when the selection stays the same; -1 stands for no
  // selection.
  if (m_panel) m_panel->OnRangeSelected(index >= 0);
}

void CKadelTimeRangeDlg::Reset() {
  m_scrollMax = m_top = 0;
  SetSelected(-1);
  // Without a window just the scroll values and the selection are reset; the list is left as it
  // is.
  if (!GetSafeHwnd()) return;
  SetScrollRange(SB_VERT, 0, 0, FALSE);
  SetScrollPos(SB_VERT, 0);
  EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
  ClearList();
  const CString general = LoadText(kIdsRuleTypeGeneral);
  for (CButton& add : m_add) add.SetWindowText("Add");
  for (int r = 0; r < kRows; ++r) {
    m_del[r].SetWindowText("Del");
    m_number[r].SetWindowText("");
    m_tilde[r].SetWindowText(LoadText(kIdsRangeTilde));
    m_start[r].SetWindowText("");
    m_end[r].SetWindowText("");
    m_type[r].ResetContent();
    m_type[r].AddString(general);
    m_file[r].SetWindowText("");
    m_go[r].SetWindowText("Go");
  }
}

void CKadelTimeRangeDlg::SetTimeMgr(CKadelTimeMgr* manager) {
  m_manager = manager;
  if (!manager) {
    ClearList();
    HideRows();
    return;
  }
  // Filling and hiding rows can move the focus or touch the combos, and OnCommand must not commit
  // the half-filled rows meanwhile.
  m_busy = true;
  Rebuild();
  Refresh();
  m_busy = false;
}

void CKadelTimeRangeDlg::Rebuild() {
  // Throws away the old copies together with any times not yet committed. Without a manager the
  // loop does not run and the list stays empty.
  ClearList();
  for (int i = 0; m_manager && i < m_manager->GetCount(); ++i) {
    int64_t start = 0, end = 0;
    int type = 0;
    CString file;
    m_manager->Get(i, &start, &end, &type, &file);
    auto* copy = new CKadelTimeData(m_manager->TimeInfo(i));
    // Numbers shown to the user start at 1 while indexes start at 0. Renumber keeps them without
    // gaps after an insertion or a removal.
    copy->SetTimeNo(static_cast<DWORD>(i + 1));
    copy->SetTimeS(start);
    copy->SetTimeE(end);
    copy->SetRulType(type);
    copy->SetRulFileName(file);
    m_list->AddTail(copy);
  }
}

void CKadelTimeRangeDlg::Highlight(int row, bool on) {
  // Rows outside the visible ones are ignored, so callers may pass an index minus m_top without
  // checking whether that range is on screen.
  if (row < 0 || row >= kRows || !m_frame[row].GetSafeHwnd()) return;
  m_frame[row].SetBkColor(on ? m_selBack : m_back);
  m_number[row].SetColors(on ? m_selText : m_text, on ? m_selBack : m_back);
  m_tilde[row].SetColors(on ? m_selText : m_text, on ? m_selBack : m_back);
}

void CKadelTimeRangeDlg::HideRows() {
  if (!GetSafeHwnd()) return;
  EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
  for (CButton& add : m_add) add.ShowWindow(SW_HIDE);
  for (int r = 0; r < kRows; ++r) {
    Highlight(r, false);
    CWnd* controls[] = {&m_frame[r], &m_del[r], &m_number[r], &m_tilde[r], &m_start[r],
                        &m_end[r],   &m_type[r], &m_file[r],  &m_go[r]};
    for (CWnd* c : controls) c->ShowWindow(SW_HIDE);
  }
}

void CKadelTimeRangeDlg::Refresh() {
  if (!GetSafeHwnd()) return;
  // Starts from an all-hidden, unhighlighted state, so rows beyond the new count need no handling
  // of their own. With an empty list everything stays hidden, the Add buttons included.
  HideRows();
  const int count = static_cast<int>(m_list->GetCount());
  if (count == 0) return;
  m_top = 0;
  // The highest possible top row: with kRows + 3 ranges it is 3, and the last page then ends
  // exactly at the last range.
  m_scrollMax = count > kRows ? count - kRows : 0;
  Deselect();
  SetScrollRange(SB_VERT, 0, m_scrollMax, FALSE);
  SetScrollPos(SB_VERT, m_top);
  EnableScrollBar(SB_VERT, m_scrollMax > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  const int shown = std::min(count, kRows);
  for (int r = 0; r < shown; ++r) FillRow(r, r);
  // FillRow shows the Add button before its row, so the one after the last filled row is shown
  // here.
  m_add[shown].SetWindowText("Add");
  m_add[shown].ShowWindow(SW_SHOW);
  // Deselect leaves a selection alone when its index lies outside the visible rows; this clears it
  // in that case as well.
  SetSelected(-1);
  m_del[0].EnableWindow(count > 1);
}

void CKadelTimeRangeDlg::FillRow(int row, int index) {
  CKadelTimeData* copy = Copy(index);
  // An index past the list or an invalid number leaves the row's controls untouched.
  if (!copy || copy->GetTimeNo() == 0xFFFFFFFF || !GetSafeHwnd()) return;
  CString fileText;
  bool go = false;
  int type = copy->GetRulType();
  // The info object's rule type takes precedence over the copy's. Type 0 shows the rule file's
  // name and allows Go once there is one; other types show "Edit" and keep Go disabled.
  if (CKadelTimeInfo* info = copy->TimeInfo()) {
    type = info->GetRulType();
    if (type != 0) {
      fileText = "Edit";
    } else {
      fileText = info->GetRulFileName();
      go = !fileText.IsEmpty();
    }
  }
  m_add[row].SetWindowText("Add");
  m_add[row].ShowWindow(SW_SHOW);
  m_del[row].SetWindowText("Del");
  m_del[row].ShowWindow(SW_SHOW);
  char number[16];
  std::snprintf(number, sizeof number, "%u", copy->GetTimeNo());
  m_number[row].SetWindowText(number);
  m_number[row].ShowWindow(SW_SHOW);
  m_tilde[row].SetWindowText(LoadText(kIdsRangeTilde));
  m_tilde[row].ShowWindow(SW_SHOW);
  m_start[row].SetWindowText(FormatRangeTime(Work(), copy->GetTimeS()));
  m_start[row].ShowWindow(SW_SHOW);
  m_end[row].SetWindowText(FormatRangeTime(Work(), copy->GetTimeE()));
  m_end[row].ShowWindow(SW_SHOW);
  m_type[row].SetCurSel(type);
  m_type[row].ShowWindow(SW_SHOW);
  m_file[row].SetWindowText(fileText);
  m_file[row].ShowWindow(SW_SHOW);
  m_go[row].SetWindowText("Go");
  m_go[row].EnableWindow(go);
  m_go[row].ShowWindow(SW_SHOW);
  m_frame[row].ShowWindow(SW_SHOW);
  // A sole range can be shown in row 0 alone, so this keeps the last remaining range from being
  // deleted by its button.
  m_del[row].EnableWindow(row != 0 || m_list->GetCount() > 1);
}

void CKadelTimeRangeDlg::Select(int index) {
  SetSelected(index);
  // Does not clear an earlier highlight; callers run Deselect first.
  Highlight(index - m_top, true);
}

void CKadelTimeRangeDlg::Deselect() {
  const int row = m_selected - m_top;
  // A selected range that is scrolled out of view keeps its selection, as there is no row to
  // repaint. ScrollTo brings its highlight back when it comes into view again.
  if (m_selected < 0 || row < 0 || row >= kRows) return;
  SetSelected(-1);
  Highlight(row, false);
}

LRESULT CKadelTimeRangeDlg::OnRowClick(WPARAM wParam, LPARAM) {
  // The message carries the clicked window's object in wParam. Frame, number and tilde each have
  // an id table with one entry per row, so whichever was hit leads to the same row.
  auto* control = reinterpret_cast<CWnd*>(wParam);
  if (!control || !control->GetSafeHwnd()) return 0;
  const UINT id = static_cast<UINT>(control->GetDlgCtrlID());
  int row = RowOf(kFrame, id);
  if (row < 0) row = RowOf(kNumber, id);
  if (row < 0) row = RowOf(kTilde, id);
  if (row < 0) return 0;
  Deselect();
  // A click on a row without a range ends with nothing selected in view.
  if (Copy(m_top + row)) Select(m_top + row);
  return 0;
}

void CKadelTimeRangeDlg::OnLButtonDown(UINT flags, CPoint point) {
  Deselect();
  CDialog::OnLButtonDown(flags, point);
}

void CKadelTimeRangeDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  const int count = static_cast<int>(m_list->GetCount());
  // A non-null bar means a scroll bar control; this handler serves the dialog window's own bar.
  if (bar || count == 0) return;
  // The limit is count - kRows, never below 0, so the last page stays full. Page moves are
  // clamped: with kRows + 3 ranges, a page down from 3 gives 3 again, and ScrollTo then returns
  // early.
  const int next = NextTopRow(code, pos, GetScrollPos(SB_VERT), std::max(0, count - kRows), kRows);
  if (next < 0) return;
  SetScrollPos(SB_VERT, next);
  ScrollTo(next);
}

void CKadelTimeRangeDlg::ScrollTo(int position) {
  if (position == m_top) return;
  // The selection is remembered because Deselect clears it. Deselect has to run against the old
  // m_top to unpaint the right row, and Select paints against the new one: with range 1 selected,
  // moving the top from 0 to 1 clears row 1 and paints row 0.
  const int kept = m_selected;
  Deselect();
  m_top = position;
  for (int r = 0; r < kRows; ++r) FillRow(r, m_top + r);
  // FillRow covers Add buttons 0 to kRows - 1, so the one after the last row is shown separately.
  m_add[kRows].ShowWindow(SW_SHOW);
  if (kept >= 0) Select(kept);
}

// ---------------------------------------------------------------- commands

void CKadelTimeRangeDlg::Renumber(POSITION from, DWORD first) {
  // Gives consecutive numbers from the given element to the end of the list. A null position, as
  // after the last element, changes nothing.
  for (POSITION p = from; p;) m_list->GetNext(p)->SetTimeNo(first++);
}

void CKadelTimeRangeDlg::AddBefore(int row) { Add(row, false); }
void CKadelTimeRangeDlg::AddAfter(int row) { Add(row, true); }

// Inserts into the manager and the list at the same place. With numbers 1, 2, 3, adding after
// index 0 gives the new range number 2 and turns the old 2 and 3 into 3 and 4; adding before index
// 0 gives it 1 and moves the others to 2, 3 and 4.
void CKadelTimeRangeDlg::Add(int row, bool after) {
  const int n = m_top + row;
  CKadelTimeData* at = Copy(n);
  if (!m_manager || !at) return;
  m_busy = true;
  const DWORD m = at->GetTimeNo();
  if (after) m_manager->InsertAfter(n, 0, kOpenEnd, 0, "");
  else m_manager->InsertBefore(n, 0, kOpenEnd, 0, "");
  // The new range sits at n + 1 after an insertion behind n, and at n itself after one in front,
  // where it has pushed the old range back.
  auto* copy = new CKadelTimeData(m_manager->TimeInfo(after ? n + 1 : n));
  copy->SetTimeNo(after ? m + 1 : m);
  copy->SetTimeE(kOpenEnd);
  POSITION p = after ? m_list->InsertAfter(m_list->FindIndex(n), copy) : m_list->InsertBefore(m_list->FindIndex(n), copy);
  // Steps over the new element so that numbering goes on with its successor.
  m_list->GetNext(p);
  Renumber(p, copy->GetTimeNo() + 1);
  Refresh();
  m_busy = false;
}

void CKadelTimeRangeDlg::Delete(int row) {
  const int n = m_top + row;
  CKadelTimeData* at = Copy(n);
  if (!m_manager || !at) return;
  m_busy = true;
  const DWORD m = at->GetTimeNo();
  m_manager->Remove(n);
  POSITION p = m_list->FindIndex(n);
  // The successor must be found before RemoveAt, which makes p unusable. It then takes over the
  // deleted number: removing 2 from 1, 2, 3 turns 3 into 2.
  POSITION next = p;
  m_list->GetNext(next);
  m_list->RemoveAt(p);
  delete at;
  Renumber(next, m);
  Refresh();
  m_busy = false;
}

// Changes the working copy alone; the manager gets the time through the other Commit. A time is
// accepted if it parses, exists in the song and keeps the start below the end. With a range from
// 100 to 200, a start of 200 is refused and a start of 199 is taken.
void CKadelTimeRangeDlg::Commit(int row, bool start) {
  CKadelTimeData* copy = Copy(m_top + row);
  CKadelWrk* wrk = Work();
  CEdit& edit = start ? m_start[row] : m_end[row];
  if (!m_manager || !copy || !wrk || !edit.GetSafeHwnd()) return;
  const int64_t s = copy->GetTimeS(), e = copy->GetTimeE();
  CString text;
  edit.GetWindowText(text);
  DWORD m = 0, b = 0, t = 0;
  int64_t time = 0;
  if (ParseRangeTime(text, &m, &b, &t) && wrk->GetEvntTime(m, b, t, &time) == 0) {
    if (start && time != s && time < e) {
      copy->SetTimeS(time);
      copy->SetEdit(1);
    } else if (!start && time != e && time > s) {
      copy->SetTimeE(time);
      copy->SetEdit(1);
    }
  }
  // Runs for refused input too, so the field goes back to the stored time, and accepted input is
  // shown in the padded form.
  edit.SetWindowText(FormatRangeTime(wrk, start ? copy->GetTimeS() : copy->GetTimeE()));
}

void CKadelTimeRangeDlg::CommitStart(int row) { Commit(row, true); }
void CKadelTimeRangeDlg::CommitEnd(int row) { Commit(row, false); }

void CKadelTimeRangeDlg::ChangeRuleType(int row, int type) {
  CKadelTimeData* copy = Copy(m_top + row);
  CKadelTimeInfo* info = copy ? copy->TimeInfo() : nullptr;
  if (!m_manager || !info) return;
  m_busy = true;
  // Unlike the times, the rule type is written to the info object at once, and to the copy as well
  // so that both agree.
  info->ClearRul();
  info->SetRulType(type);
  copy->SetRulType(type);
  // Neither type has a rule file yet at this point, so the name is emptied and Go is disabled. For
  // type 0, ChooseRuleFile enables Go again once a file name is present.
  if (type == 0 || type == 1) {
    copy->SetRulFileName("");
    copy->SetEdit(1);
    m_file[row].SetWindowText(type == 1 ? "Edit" : "");
    m_go[row].EnableWindow(FALSE);
  }
  m_busy = false;
}

int CKadelTimeRangeDlg::ChooseRuleFile(int row) {
  const int n = m_top + row;
  CKadelTimeData* copy = Copy(n);
  CKadelTimeInfo* info = copy ? copy->TimeInfo() : nullptr;
  // Loading a file applies to rule type 0 alone; for the others a click on the file button returns
  // 0 here.
  if (!m_manager || !Work() || !info || info->GetRulType() != 0 || !m_panel) return 0;
  m_busy = true;
  const int result = m_panel->LoadRules(n);
  // The panel may have rebuilt the list meanwhile.
  copy = Copy(n);
  info = copy ? copy->TimeInfo() : nullptr;
  if (info) {
    copy->SetRulFileName(info->GetRulFileName());
    copy->SetEdit(1);
    if (row >= 0 && row < kRows && m_file[row].GetSafeHwnd()) {
      m_file[row].SetWindowText(info->GetRulFileName());
      m_go[row].EnableWindow(!info->GetRulFileName().IsEmpty());
    }
  }
  m_busy = false;
  return result;
}

// Any difference in count, a copy without an info object or a copy marked as edited counts as a
// change. Without a manager the answer is true, so Commit tests the manager separately.
bool CKadelTimeRangeDlg::Changed() const {
  if (!m_manager || m_manager->GetCount() != m_list->GetCount()) return true;
  for (POSITION p = m_list->GetHeadPosition(); p;) {
    const CKadelTimeData* d = m_list->GetNext(p);
    if (!d->TimeInfo() || d->IsEdit()) return true;
  }
  return false;
}

void CKadelTimeRangeDlg::Commit() {
  if (!m_manager || !Changed()) return;
  int changed = 0;
  // The edit marks are not cleared here; Go clears the mark of the range it ran and RunAll clears
  // them all.
  m_manager->Edit(m_list, &changed);
}

// Overlapping ranges need the user's consent. Any answer but yes returns false before Commit, so
// the manager keeps its former times and the edits stay in the copies.
bool CKadelTimeRangeDlg::PrepareRun() {
  if (RangesOverlap(*m_list) &&
      zep::kadel::ShowMessage(LoadText(kIdsRangesOverlap), LoadText(kIdsCaption), kIconInformation | kYesNo) != kIdYes)
    return false;
  Commit();
  return true;
}

void CKadelTimeRangeDlg::Go(int row) {
  const int n = m_top + row;
  CKadelTimeData* copy = Copy(n);
  if (!m_manager || !Work() || !copy || !m_panel) return;
  m_busy = true;
  if (PrepareRun()) {
    m_panel->ResetTimeRanges(0);
    m_panel->LoadRangeExpressions(n);
    // Looked up again by index instead of using the old pointer, because the panel calls may have
    // replaced the copies.
    if ((copy = Copy(n))) copy->SetEdit(0);
  }
  m_busy = false;
}

// False means the user declined the overlap question. With nothing to run it returns true, so a
// caller cannot take true as proof that rules were loaded.
bool CKadelTimeRangeDlg::RunAll() {
  if (!m_manager || !Work() || m_list->IsEmpty() || !m_panel) return true;
  m_busy = true;
  const bool go = PrepareRun();
  if (go) {
    m_panel->ResetTimeRanges(0);
    // With 3 ranges this passes 4, which is no valid range index (0 to 2), whereas Go passes the
    // index of a single range.
    m_panel->LoadRangeExpressions(static_cast<int>(m_list->GetCount()) + 1);
    for (POSITION p = m_list->GetHeadPosition(); p;) m_list->GetNext(p)->SetEdit(0);
  }
  m_busy = false;
  return go;
}

// ---------------------------------------------------------------- messages

BOOL CKadelTimeRangeDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  int row = -1;
  if (code == BN_CLICKED) {
    // The first Add button inserts before row 0; button r inserts after row r - 1. The later test
    // uses > 0 because button 0 is dealt with here.
    if (id == kAdd[0]) return AddBefore(0), TRUE;
    if ((row = RowOf(kAdd, id)) > 0) return AddAfter(row - 1), TRUE;
    if ((row = RowOf(kDel, id)) >= 0) return Delete(row), TRUE;
    if ((row = RowOf(kFile, id)) >= 0) return ChooseRuleFile(row), TRUE;
    if ((row = RowOf(kGo, id)) >= 0) return Go(row), TRUE;
  } else if (code == EN_KILLFOCUS) {
    // While busy, the message is consumed without a commit, since the focus loss comes from the
    // dialog's own work and the row may already show another range.
    if ((row = RowOf(kStart, id)) >= 0) return m_busy ? TRUE : (CommitStart(row), TRUE);
    if ((row = RowOf(kEnd, id)) >= 0) return m_busy ? TRUE : (CommitEnd(row), TRUE);
  } else if (code == CBN_SELCHANGE && (row = RowOf(kType, id)) >= 0) {
    if (m_busy) return TRUE;
    CKadelTimeData* copy = Copy(m_top + row);
    const int type = m_type[row].GetCurSel();
    // Choosing the type that is already set does nothing, which spares the range's rules from
    // being cleared by ChangeRuleType.
    if (copy && copy->TimeInfo() && type != copy->TimeInfo()->GetRulType()) ChangeRuleType(row, type);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CKadelTimeRangeDlg::MoveFocus(CWnd* from, bool back) {
  const UINT id = from ? static_cast<UINT>(from->GetDlgCtrlID()) : 0;
  const int at = RowOf(kTabOrder, id);
  if (at < 0) return;
  const int n = static_cast<int>(std::size(kTabOrder));
  // Gives the control when it can take the focus, or null when it is absent, disabled or hidden,
  // so Tab passes over unused rows.
  auto takes = [this](int i) {
    CWnd* c = GetDlgItem(kTabOrder[i]);
    return c && c->IsWindowEnabled() && c->IsWindowVisible() ? c : nullptr;
  };
  const int step = back ? -1 : 1;
  // Three stages: the rest of this dialog's order, then the panel's controls, and if the panel
  // takes no focus, a wrap round to the other end that stops at the starting control. From the
  // last entry going forward, the first loop has no turns and the panel is asked at once.
  for (int i = at + step; i >= 0 && i < n; i += step)
    if (CWnd* c = takes(i)) return c->SetFocus(), void();
  if (m_panel && (back ? m_panel->FocusLastControl() : m_panel->FocusFirstControl())) return;
  for (int i = back ? n - 1 : 0; i != at; i += step)
    if (CWnd* c = takes(i)) return c->SetFocus(), void();
}

BOOL CKadelTimeRangeDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
    CWnd* focus = CWnd::GetFocus();
    const UINT id = focus ? static_cast<UINT>(focus->GetDlgCtrlID()) : 0;
    // Return in a time field commits it and selects the text for retyping. The key is consumed, as
    // the dialog's default handling would otherwise take it as a press of the default button.
    if (msg->wParam == VK_RETURN && focus && focus->GetParent() == this) {
      const int s = RowOf(kStart, id), e = RowOf(kEnd, id);
      if (s >= 0 || e >= 0) {
        if (s >= 0) CommitStart(s);
        else CommitEnd(e);
        static_cast<CEdit*>(focus)->SetSel(0, -1);
        return TRUE;
      }
    }
    if (msg->wParam == VK_TAB) {
      // The high bit of the key state means Shift is held down, which reverses the direction.
      const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
      if (focus && focus->GetParent() == this) MoveFocus(focus, back);
      // Tab is consumed even when no direct child has the focus, so the standard dialog navigation
      // never sees it.
      return TRUE;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

}  // namespace zep::kadel::ui
