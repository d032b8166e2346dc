// CKadelDebugMgr: a timing trace of the engine's runs written to a text file, with a reference
// tick count and ten running totals in milliseconds.
#pragma once

#include "platform/win32/Types.h"

class CKadelDebugMgr {
 public:
  // Non-zero when the file was opened (created or emptied); 0 when one is open or for no path.
  static int Open(const char* path);
  static int Close();
  static int WriteString(const char* text);
  static void SetCurrentTime();
  static void SetTime(DWORD ms);
  static DWORD GetTime();
  // Totals 0 to 9; other indexes do nothing and read 0.
  static void SetTotalTime(int i, DWORD ms);
  static DWORD GetTotalTime(int i);
  static void ClearTotalTime(int i);
  static void AddTotalTime(int i, DWORD ms);
  static void ClearTotalTimeAll();
  // "text : 1.234 seconds" lines: since the reference, since it until `now`, between two ticks,
  // or a total.
  static void TraceTime(const char* text);
  static void TraceTime(const char* text, DWORD now);
  static void TraceTime(const char* text, DWORD start, DWORD end);
  static void TraceTotalTime(const char* text, int i);
};
