// What the framework's test plug-in module and its tests share: the classes, their CLSIDs and
// the log the module keeps (reached through the exported FwTestPluginLog).
#pragma once

#include "interfaces/MPClient.h"

namespace zep::fwtest {

// HalveAudio points each audio event at a new wave file beside its own ("<name>-halved-<n>.wav",
// the first free n) holding its 16-bit samples at half level.
enum class PluginKind { Velocity, Delete, Insert, NoMode, BadModes, NoOccasion, RealTime, HalveAudio };

inline CLSID ClsidOf(PluginKind kind) {
  return {0x5A1E0F00u + static_cast<unsigned>(kind), 0x2B41, 0x4C7D, {0x9E, 0x21, 0x6F, 0x0B, 0x44, 0x13, 0xA8, 0x5D}};
}

// Property pages of the test plug-ins: 200 x 100, 300 x 150 and a narrow 90 x 60.
enum class PageKind { Small, Large, Narrow };
inline CLSID PageClsidOf(PageKind kind) {
  return {0x5A1E0F80u + static_cast<unsigned>(kind), 0x2B41, 0x4C7D, {0x9E, 0x21, 0x6F, 0x0B, 0x44, 0x13, 0xA8, 0x5D}};
}

inline constexpr int kMaxCalls = 32;
inline constexpr int kMaxEvents = 16;

struct PluginCall {
  DWORD occasions;
  DWORD format;
  int64_t start, end;
  int events;
  int64_t times[kMaxEvents];
  HRESULT lastResult;
  HRESULT deleteNewResult;
};

struct PluginLog {
  DWORD connectMode;
  int agreedMode;
  int disconnects;
  bool hostHasEventList, hostHasMixer;
  int callCount;
  PluginCall calls[kMaxCalls];
  // Saved state: what Save writes, what Load read, and switches.
  DWORD stateToSave;
  DWORD loadedState;
  bool clean, failLoad;
  // Pages: activations (with the last rectangle), shows, deactivations, live pages.
  int pageActivations, pageShows, pageDeactivations, livePages;
  RECT lastPageRect;
};

using PluginLogFn = PluginLog* (*)();
inline constexpr const char kPluginLogSymbol[] = "FwTestPluginLog";

}  // namespace zep::fwtest
