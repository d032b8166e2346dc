// Key strokes for window tests, as the keyboard sends them: a key pressed and released, Shift
// held round it when asked. The caller lets the program handle them.
#pragma once

#include "platform/afx/ui/Keyboard.h"

namespace zep::testing {

inline void Stroke(BYTE vk, bool shift = false) {
  if (shift) keybd_event(VK_SHIFT, 0, 0, 0);
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
  if (shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
}

}  // namespace zep::testing
