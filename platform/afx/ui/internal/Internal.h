// Private to the window layer's .cpp files: the window record behind an HWND, the widget that
// turns toolkit events into messages, and the helpers the layer's parts share.
#pragma once

#include "platform/afx/ui/internal/Drawing.h"
#include "platform/afx/ui/internal/InputFilter.h"
#include "platform/afx/ui/internal/PostedQueue.h"
#include "platform/afx/ui/internal/Timers.h"
#include "platform/afx/ui/internal/WidgetBridge.h"
#include "platform/afx/ui/internal/WndRecord.h"
