// The row lists' own scroll bars (time ranges, channel rows): where a scroll code moves the top
// row of a list that can start at 0 to `last`, `page` rows at a time; -1 when it moves nowhere.
#pragma once

#include <algorithm>

#include "platform/afx/ui/Messages.h"

namespace zep::kadel::ui {

inline int NextTopRow(UINT code, UINT thumb, int current, int last, int page) {
  switch (code) {
    case SB_LINEUP: return current - 1 >= 0 ? current - 1 : -1;
    case SB_LINEDOWN: return current + 1 <= last ? current + 1 : -1;
    case SB_PAGEUP: return std::clamp(current - page, 0, last);
    case SB_PAGEDOWN: return std::clamp(current + page, 0, last);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return std::clamp(static_cast<int>(thumb), 0, last);
    default: return -1;
  }
}

}  // namespace zep::kadel::ui
