// Task memory (COM task memory) for records handed to other threads, the main frame and
// plug-ins, and the wide path strings of audio events. The receiver frees with SongTaskFree
// or CoTaskMemFree.
#pragma once

#include <string>

#include "platform/win32/Types.h"

void* SongTaskAlloc(size_t bytes);
void SongTaskFree(void* p);

// A task-memory copy of a wide string (null for null).
WCHAR* SongTaskWideDup(const WCHAR* s);
// Conversions between wide text and the ANSI bytes the song stores (the system's ANSI code
// page); ANSI -> wide -> ANSI gives back every byte.
std::string WideToAnsi(const WCHAR* s);
WCHAR* AnsiToTaskWide(const std::string& s);
