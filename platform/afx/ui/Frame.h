// Frames, control bars (tool bars, status bars, dock bars), docking with its saved state, and
// the static splitter.
#pragma once

#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/ControlBar.h"
#include "platform/afx/ui/DockContext.h"
#include "platform/afx/ui/DockState.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/SplitterWnd.h"
#include "platform/afx/ui/StatusBar.h"
#include "platform/afx/ui/ToolBar.h"
