/*
 * Works out, in the dialog's client coordinates, one four-point line for each selected left entry
 * and draws them. EntryHeight gives both ends their heights from the lists' current scroll
 * positions, so the lines hold only until a list scrolls; CToneListBox then posts to its parent so
 * they can be worked out again.
 */
#include "framework/ui/ToneLines.h"

#include <algorithm>

LRESULT CToneListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CExtentListBox::WindowProc(message, wParam, lParam);
  // Posted after the base class has handled the scroll, so GetTopIndex is already new when the
  // parent gets the message.
  if ((message == WM_VSCROLL || message == WM_MOUSEWHEEL) && GetParent())
    GetParent()->PostMessage(WM_VSCROLL, SB_LINEUP, 0);
  return result;
}

CRect DialogChildRect(CWnd* dialog, CWnd& child) {
  CRect r;
  child.GetWindowRect(&r);
  dialog->ScreenToClient(&r);
  return r;
}

namespace {
// The height of an entry's middle, or the list's edge for one scrolled out of view.
int EntryHeight(CWnd* dialog, CListBox& list, int index, bool* shown) {
  // With the list's top at 20, a border of 2, entries 16 high and two rows above, y is 20 + 2 + 32
  // + 8 = 62.
  const CRect r = DialogChildRect(dialog, list);
  CRect inner;
  list.GetClientRect(&inner);
  const int border = (r.Height() - inner.Height()) / 2;
  const int height = std::max(1, list.GetItemHeight(0));
  const int row = index - list.GetTopIndex();
  const int y = r.top + border + row * height + height / 2;
  *shown = row >= 0 && y < r.top + border + inner.Height();
  if (*shown) return y;
  return row < 0 ? static_cast<int>(r.top) : static_cast<int>(r.bottom);
}
}  // namespace

std::vector<ToneLine> ToneLines(CWnd* dialog, std::initializer_list<CListBox*> left, CListBox& right, int target,
                                int inset) {
  std::vector<ToneLine> lines;
  if (target < 0) return lines;
  int edge = 0;
  for (CListBox* list : left) edge = std::max(edge, static_cast<int>(DialogChildRect(dialog, *list).right));
  const int end = DialogChildRect(dialog, right).left - inset;
  const int middle = (edge + DialogChildRect(dialog, right).left) / 2;
  bool shown = false;
  const int to = EntryHeight(dialog, right, target, &shown);
  for (CListBox* list : left) {
    const int start = DialogChildRect(dialog, *list).right + inset;
    for (int i = 0; i < list->GetCount(); ++i) {
      if (list->GetSel(i) <= 0) continue;
      const int y = EntryHeight(dialog, *list, i, &shown);
      // For a hidden entry the first two points coincide, so no stroke leads from the list.
      lines.push_back({{shown ? POINT{start, y} : POINT{middle, y}, POINT{middle, y}, POINT{middle, to}, POINT{end, to}}});
    }
  }
  return lines;
}

void DrawToneLines(CDC& dc, const std::vector<ToneLine>& lines) {
  CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
  CPen* old = dc.SelectObject(&pen);
  for (const ToneLine& line : lines) {
    dc.MoveTo(line.points[0]);
    for (size_t i = 1; i < line.points.size(); ++i) dc.LineTo(line.points[i]);
  }
  // The old pen goes back before the new one is destroyed, as a GDI pen must not be deleted while
  // selected.
  dc.SelectObject(old);
}
