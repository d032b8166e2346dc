// Controls: buttons, edits, statics, combo and list boxes, scroll bars, sliders, progress bars,
// spin buttons, list views, tree views, tab controls and image lists. Each class works on its
// window handle only, so a control made from a dialog template can be used through any of them.
#pragma once

#include "platform/afx/List.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/ListCtrl.h"
#include "platform/afx/ui/HotKeyCtrl.h"
#include "platform/afx/ui/ProgressCtrl.h"
#include "platform/afx/ui/ScrollBar.h"
#include "platform/afx/ui/SliderCtrl.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/afx/ui/Static.h"
#include "platform/afx/ui/TabCtrl.h"
#include "platform/afx/ui/TreeCtrl.h"

// Sends a WM_COMMAND notification of a control to its parent.
void AfxNotifyParent(HWND hCtl, UINT nCode);
