/*
 * Keeps two toolbar combos and one packed grid value in step: length index plus seven times tuplet
 * index, with kGridOff as a flag on top. The step methods move a combo and post its change notice;
 * m_grid follows only when GetGrid is called.
 */
#include "framework/view/GridBar.h"

#include "framework/ui/BarControls.h"

namespace {
constexpr int kOffEntry = 7;
constexpr int kGroupSize = 7;
}  // namespace

BOOL CGridBar::CreateCombos(UINT lengthId, UINT tupletId) {
  // If the first combo fails the second is not tried; the other methods check for a window before
  // using either.
  return AppendToolbarCombo(*this, m_length, lengthId) && AppendToolbarCombo(*this, m_tuplet, tupletId);
}

void CGridBar::SetGrid(WORD value) {
  m_grid = value;
  // 16 shows length 2 and tuplet 2, as 16 = 2 * 7 + 2.
  if (m_length.GetSafeHwnd()) m_length.SetCurSel((value & kGridOff) ? kOffEntry : value % kGroupSize);
  if (m_tuplet.GetSafeHwnd()) m_tuplet.SetCurSel((value & ~kGridOff) / kGroupSize);
}

WORD CGridBar::GetGrid() {
  const int s = m_length.GetSafeHwnd() ? m_length.GetCurSel() : -1;
  if (s == -1) return 0;
  if (s == kOffEntry) {
    // Only the flag is added, so the last length and tuplet stay in the value.
    m_grid |= kGridOff;
    return m_grid;
  }
  const int group = m_tuplet.GetSafeHwnd() ? m_tuplet.GetCurSel() : -1;
  m_grid = static_cast<WORD>(s + (group > 0 ? kGroupSize * group : 0));
  return m_grid;
}

void CGridBar::Step(CImageCombo& combo, int index) {
  combo.SetCurSel(index);
  // SetCurSel sends no CBN_SELCHANGE, so it is posted by hand.
  if (CWnd* frame = GetParentFrame())
    frame->PostMessage(WM_COMMAND, MAKEWPARAM(combo.GetDlgCtrlID(), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
}

void CGridBar::GridUp() {
  const int s = m_length.GetSafeHwnd() ? m_length.GetCurSel() : -1;
  if (s > 0) Step(m_length, s - 1);
}

void CGridBar::GridDown() {
  const int s = m_length.GetSafeHwnd() ? m_length.GetCurSel() : -1;
  if (s != -1 && s < m_length.GetCount() - 1) Step(m_length, s + 1);
}

void CGridBar::TupletGridUp() {
  const int s = m_tuplet.GetSafeHwnd() ? m_tuplet.GetCurSel() : -1;
  if (s > 0) Step(m_tuplet, s - 1);
}

void CGridBar::TupletGridDown() {
  const int s = m_tuplet.GetSafeHwnd() ? m_tuplet.GetCurSel() : -1;
  if (s != -1 && s < m_tuplet.GetCount() - 1) Step(m_tuplet, s + 1);
}
