// Pictures of windows as they are painted, for tests and screenshots: the pixels in memory,
// saved as PNG files, without the toolkit in the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/afx/ui/Wnd.h"

struct CWindowImage {
  int width = 0;
  int height = 0;
  double scale = 1.0;             // image pixels per window unit (the screen's pixel ratio)
  std::vector<uint32_t> pixels;   // 0xAARRGGBB, rows from the top

  bool IsNull() const { return pixels.empty(); }
  uint32_t Pixel(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  BOOL SavePng(const std::string& path) const;
  // The part from (x, y) of at most w by h pixels that lies in the image.
  CWindowImage Copy(int x, int y, int w, int h) const;
  // Rows of 32-bit pixels as an X server's image holds them (0x00RRGGBB).
  static CWindowImage FromRgb32(const void* data, int width, int height);
};

// The shown top-level window (with its frame) whose caption is `title` (ANSI); null when none is shown.
CWindowImage AfxGrabShownTopLevel(LPCTSTR title);
// A shown window (a top-level one with its frame) as painted; null when it is not shown.
CWindowImage AfxGrabWindow(HWND window);
// Works off the toolkit's pending events for up to `ms` milliseconds.
void AfxProcessEvents(int ms);
// The name of the toolkit's display platform ("xcb", "offscreen").
std::string AfxPlatformName();

struct IDropTarget;
// The drop target a window registered (RegisterDragDrop), not AddRef'ed; null without. Tests
// hand it the steps of a drag where the toolkit runs none (offscreen).
IDropTarget* AfxRegisteredDropTarget(HWND window);
struct IDataObject;
// While set, a drag (DoDragDrop) runs no loop of the toolkit's: the handler gets its data and
// the effects allowed, and its answer (within those) is the drag's effect. Null ends it.
using AfxDragDropHandler = DWORD (*)(void* context, IDataObject* data, DWORD allowed);
void AfxHandleDragDrop(AfxDragDropHandler handler, void* context);

// The next colour dialog (CColorDialog::DoModal) ends without being shown: with OK and *colour,
// or with Cancel when colour is null. Its modal begin and end still reach the modal listeners.
void AfxAnswerNextColorDialog(const COLORREF* colour);
