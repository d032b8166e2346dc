// The controls of a repeat mark in a dialog or page: the kind's combo box, the count field
// with its spin button inside a group box, and the seven volta check boxes. The list's Repeat
// Mark dialog and the conductor track's repeat page share them.
#pragma once

#include "platform/afx/ui/Wnd.h"

inline constexpr UINT kRepeatKindCombo = 12032, kRepeatFirstVolta = 12033, kRepeatCount = 12040,
                      kRepeatCountSpin = 12041, kRepeatCountGroup = 12042;

// Fits the controls to a kind: the count for the counted kinds, the check boxes for a volta
// mark, the spin's range with the count held to it and shown, and the group box's text (the
// string repeatsText for repeats, measuresText for measures, none otherwise).
void ShowRepeatMarkKind(CWnd* dialog, int kind, int* count, UINT repeatsText, UINT measuresText);
// The volta numbers checked, as bits (number 1 in bit 0); and checking them from bits.
int CheckedVoltaBits(CWnd* dialog);
void CheckVoltaBits(CWnd* dialog, int bits);
