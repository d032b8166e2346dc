/*
 * Keeps one process-wide trace, made on first use and shared by the static methods, and writes
 * timing lines to its file. Between Open and Close lines reach the file; outside that they are
 * dropped, while the reference tick and totals still work. Elapsed times are differences of
 * millisecond ticks, printed as seconds.
 */
#include "kadel/shell/KadelDebugMgr.h"

#include <cstdio>
#include <string>

#include "platform/win32/Kernel.h"

namespace {

struct Trace {
  std::FILE* file = nullptr;
  DWORD reference = 0;
  DWORD totals[10] = {};
};

Trace& State() {
  static Trace trace;
  return trace;
}

bool Valid(int i) { return i >= 0 && i < 10; }

void Line(const char* text, DWORD ms) {
  if (!text) return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", ms * 0.001);
  CKadelDebugMgr::WriteString((std::string(text) + " : " + seconds + " seconds\n").c_str());
}

}  // namespace

// The totals are cleared even when the file cannot be opened, but the reference tick is kept. A
// trace already open is left alone.
int CKadelDebugMgr::Open(const char* path) {
  Trace& s = State();
  if (s.file || !path) return 0;
  s.file = std::fopen(path, "w");
  ClearTotalTimeAll();
  return s.file ? 1 : 0;
}

int CKadelDebugMgr::Close() {
  Trace& s = State();
  if (!s.file) return 0;
  std::fclose(s.file);
  s.file = nullptr;
  return 1;
}

int CKadelDebugMgr::WriteString(const char* text) {
  Trace& s = State();
  if (!s.file || !text) return 0;
  std::fputs(text, s.file);
  // Flushing each text hands it to the system at once, so it survives if the program stops
  // abruptly.
  std::fflush(s.file);
  return 1;
}

void CKadelDebugMgr::SetCurrentTime() { State().reference = GetTickCount(); }
void CKadelDebugMgr::SetTime(DWORD ms) { State().reference = ms; }
DWORD CKadelDebugMgr::GetTime() { return State().reference; }

void CKadelDebugMgr::SetTotalTime(int i, DWORD ms) {
  if (Valid(i)) State().totals[i] = ms;
}
DWORD CKadelDebugMgr::GetTotalTime(int i) { return Valid(i) ? State().totals[i] : 0; }
void CKadelDebugMgr::ClearTotalTime(int i) { SetTotalTime(i, 0); }
void CKadelDebugMgr::AddTotalTime(int i, DWORD ms) {
  if (Valid(i)) State().totals[i] += ms;
}
void CKadelDebugMgr::ClearTotalTimeAll() {
  for (DWORD& t : State().totals) t = 0;
}

void CKadelDebugMgr::TraceTime(const char* text) { TraceTime(text, GetTickCount()); }
// Unsigned subtraction stays right when the tick count wraps: reference 0xFFFFFFF0 and now 0x10
// give 32 ms, printed as 0.032.
void CKadelDebugMgr::TraceTime(const char* text, DWORD now) { Line(text, now - State().reference); }
void CKadelDebugMgr::TraceTime(const char* text, DWORD start, DWORD end) { Line(text, end - start); }
void CKadelDebugMgr::TraceTotalTime(const char* text, int i) {
  if (Valid(i)) Line(text, State().totals[i]);
}
