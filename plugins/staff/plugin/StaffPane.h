// Where the staff view gets its staff pane: the installed factory's pane, else the stand-in.
#pragma once

#include "plugins/staff/plugin/CaretRollWnd.h"

using StaffPaneFactory = CCaretRollWnd* (*)(CStaffDoc* document);
// Installed once by the module (null puts the stand-in back).
void SetStaffPaneFactory(StaffPaneFactory factory);
CCaretRollWnd* CreateStaffPane(CStaffDoc* document);
