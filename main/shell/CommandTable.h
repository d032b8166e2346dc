// The main frame's command table: every command id or range the frame routes, with the rule of
// its update handler. Commands whose handlers are not built yet are disabled by their update
// rule and swallowed; the file commands run here.
#pragma once

#include "platform/win32/Types.h"

enum class CommandRule : BYTE {
  NoUpdate,   // no update handler: enabled whenever a handler exists
  Always,     // an update handler that leaves the item enabled
  Selection,  // enabled by the song's selection or state
  Check,      // checked by a state
};

struct CommandRow {
  UINT first, last;
  const char* text;  // menu text, or the first line of the prompt
  CommandRule rule;
  bool built;        // the handler runs in this program now
};

// The rows in id order; null when `id` is not the frame's.
const CommandRow* FindFrameCommand(UINT id);
const CommandRow* FrameCommandRows(size_t* count);
