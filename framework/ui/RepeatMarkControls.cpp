/*
 * Fits the repeat mark controls to the chosen kind and turns the volta check boxes into a bit mask
 * and back, relying on the seven boxes having consecutive control ids from kRepeatFirstVolta.
 */
#include "framework/ui/RepeatMarkControls.h"

#include <algorithm>

#include "framework/doc/RepeatMark.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

void ShowRepeatMarkKind(CWnd* dialog, int kind, int* count, UINT repeatsText, UINT measuresText) {
  const bool counted = kind == 0 || kind == 2 || (kind >= 12 && kind <= 15);
  if (CWnd* w = dialog->GetDlgItem(kRepeatCount)) w->EnableWindow(counted);
  if (CWnd* w = dialog->GetDlgItem(kRepeatCountSpin)) w->EnableWindow(counted);
  for (UINT n = 0; n < 7; ++n)
    if (CWnd* w = dialog->GetDlgItem(static_cast<int>(kRepeatFirstVolta + n))) w->EnableWindow(kind == 15);
  // The count is clamped to the same range the spin gets, and the caller's *count changes with it:
  // with a range of 1 to 99 a count of 120 comes back as 99.
  int low = 0, high = 0;
  RepeatMarkRange(kind, &low, &high);
  if (auto* spin = static_cast<CSpinButtonCtrl*>(dialog->GetDlgItem(kRepeatCountSpin))) spin->SetRange32(low, high);
  *count = std::clamp(*count, low, high);
  dialog->SetDlgItemInt(kRepeatCount, static_cast<UINT>(*count));
  CString group;
  if (kind == 0 || kind == 2) group.LoadString(repeatsText);
  else if (kind >= 12 && kind <= 15) group.LoadString(measuresText);
  dialog->SetDlgItemText(kRepeatCountGroup, group);
}

int CheckedVoltaBits(CWnd* dialog) {
  int bits = 0;
  // Boxes 1 and 3 checked give 1 | 4 = 5.
  for (int n = 0; n < 7; ++n)
    if (dialog->IsDlgButtonChecked(static_cast<int>(kRepeatFirstVolta) + n)) bits |= 1 << n;
  return bits;
}

void CheckVoltaBits(CWnd* dialog, int bits) {
  for (int n = 0; n < 7; ++n) dialog->CheckDlgButton(static_cast<int>(kRepeatFirstVolta) + n, (bits >> n) & 1);
}
