// The main frame's command table: every command id or range the frame routes, with the rule of
// its update handler and where it is handled. Commands whose handlers are not built yet are
// disabled and swallowed.
#pragma once

#include "platform/win32/Types.h"

enum class CommandRule : BYTE {
  NoUpdate,   // no update handler: enabled whenever a handler exists
  Always,     // an update handler that leaves the item enabled
  Selection,  // enabled by the song's selection or state
  Check,      // checked by a state
};

enum class CommandRoute : BYTE {
  Off,    // not built yet: disabled and swallowed
  Frame,  // the frame's own handler
  View,   // the track window's panes; disabled while neither handles it
};

struct CommandRow {
  UINT first, last;
  const char* text;  // menu text, or the first line of the prompt
  CommandRule rule;
  CommandRoute route;
};

// The rows in id order; null when `id` is not the frame's.
const CommandRow* FindFrameCommand(UINT id);
const CommandRow* FrameCommandRows(size_t* count);
