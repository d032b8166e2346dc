// The mixer's own template of the Shortcut Key dialog and the ids of its controls.
#pragma once

#include "framework/ui/KeyAssignDlg.h"

namespace zep::mixview {

inline constexpr UINT kShortcutKeyDialog = 13005;

inline KeyAssignIds ShortcutKeyIds() {
  KeyAssignIds ids;
  ids.groups = 13018;
  ids.commands = 13019;
  ids.hotKey = 13020;
  ids.owner = 13022;
  ids.ownerLabel = 13023;
  ids.clear = 13025;
  ids.defaults = 13059;
  ids.prompt = 13060;
  return ids;
}

}  // namespace zep::mixview
