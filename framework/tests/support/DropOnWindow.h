// A drag that the window layer runs, played offscreen: while one of these lives, every drag
// started (DoDragDrop) enters the drop target registered for a window, moves over it and drops
// at one client point there, as the system would; the drag's effect is the target's answer.
#pragma once

#include "platform/afx/ui/Ole.h"
#include "platform/afx/ui/WindowImage.h"

namespace zep::fwtest {

class DropOnWindow {
 public:
  DropOnWindow(HWND window, POINT at, DWORD keys = 0) : m_window(window), m_at(at), m_keys(keys) {
    AfxHandleDragDrop(&DropOnWindow::Run, this);
  }
  ~DropOnWindow() { AfxHandleDragDrop(nullptr, nullptr); }
  DropOnWindow(const DropOnWindow&) = delete;
  DropOnWindow& operator=(const DropOnWindow&) = delete;

  // The drags started, the effects the last one allowed and what the target answered.
  int drags = 0;
  DWORD allowed = 0;
  DWORD effect = DROPEFFECT_NONE;

 private:
  static DWORD Run(void* context, IDataObject* data, DWORD allowed) {
    auto* self = static_cast<DropOnWindow*>(context);
    ++self->drags;
    self->allowed = allowed;
    self->effect = DROPEFFECT_NONE;
    IDropTarget* target = AfxRegisteredDropTarget(self->m_window);
    if (!target) return DROPEFFECT_NONE;
    POINT p = self->m_at;
    ::ClientToScreen(self->m_window, &p);
    const POINTS at{static_cast<SHORT>(p.x), static_cast<SHORT>(p.y)};
    DWORD effect = allowed;
    target->DragEnter(data, self->m_keys, at, &effect);
    effect = allowed;
    target->DragOver(self->m_keys, at, &effect);
    effect = allowed;
    target->Drop(data, self->m_keys, at, &effect);
    self->effect = effect;
    return effect;
  }

  HWND m_window;
  POINT m_at;
  DWORD m_keys;
};

}  // namespace zep::fwtest
