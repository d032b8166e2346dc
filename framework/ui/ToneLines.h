// The tone-generator dialogs' lines: each selected channel of the left lists joined to the chosen
// tone generator of the right list, across the strip between them.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "framework/ui/ExtentListBox.h"
#include "platform/afx/ui/DC.h"

// A list box that tells its dialog it scrolled (a WM_VSCROLL posted to the parent), so the lines
// beside it can follow.
class CToneListBox : public CExtentListBox {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A line in the dialog's client coordinates: from the left list's edge across to the middle of
// the strip, along it to the target's height, across to the right list.
struct ToneLine {
  std::array<POINT, 4> points;
};

// The rectangle of a child in the dialog's client coordinates.
CRect DialogChildRect(CWnd* dialog, CWnd& child);
// The lines of every selected entry of the left lists to entry `target` of the right list (none
// when it is negative). `inset` pixels are kept from each list's edge; an entry scrolled out of
// view starts at the middle of the strip, at the list's top or bottom edge.
std::vector<ToneLine> ToneLines(CWnd* dialog, std::initializer_list<CListBox*> left, CListBox& right, int target,
                                int inset);
// Draws them with the solid black pen two pixels wide.
void DrawToneLines(CDC& dc, const std::vector<ToneLine>& lines);
