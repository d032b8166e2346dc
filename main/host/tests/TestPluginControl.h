// The control block of the test plug-in module, shared by the module and the tests that load
// it (found with dlsym on the module the COM runtime loaded).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "interfaces/MPTypes.h"

namespace zep::host::test {

// The step at which a created test plug-in fails.
enum FailStep : int {
  kFailNone = 0,
  kFailConnect = 1,
  kFailGetModes = 2,
  kFailNoModes = 3,
  kFailSetMode = 4,
};

struct TestPluginControl {
  int failStep = kFailNone;
  int supportedModes = 3;       // the third value of GetModes
  DWORD takeOccasions = 0;      // written back by Connect; 0 keeps what was offered
  DWORD offeredOccasions = 0;   // what the last Connect was offered
  DWORD lastMode = 0;           // the last SetMode
  int live = 0;                 // plug-in objects alive
  char nextState[64] = "fresh"; // the state a new object starts with
  char lastLoaded[64] = "";     // the last state an object loaded
  // Notifications seen by every MIDI plug-in.
  int notifyCount = 0;
  tagMPNOTIFY lastNotify{};
  int positionCount = 0;
  int64_t lastPosition = 0;
  // In OnNotify: open a read bracket and read the first track (the result is kept).
  int readInNotify = 0;
  HRESULT readResult = S_OK;
  // In OnNotify: the first sink to see a notification unadvises itself.
  int unadviseInNotify = 0;
  // In ProcessEvents: every event met is moved this many ticks later (0: read only).
  int64_t shiftTicks = 0;
  int processCalls = 0;
  int eventsSeen = 0;
  // Window plug-ins name this many pages (each a test page, titled "Page 1", "Page 2", ...).
  int pageCount = 1;
  // The pages refuse to be deactivated.
  int refuseDeactivate = 0;
  // The size the pages report.
  int pageWidth = 200, pageHeight = 100;
  // The last page's site, kept by the page (not referenced).
  void* lastPageSite = nullptr;
  int pagesMade = 0;
  // The database class: what Connect answers, and the host it was given.
  HRESULT databaseConnect = S_OK;
  void* databaseHost = nullptr;
  // The database's detail records of its tone generators with an extension, by their index
  // in kTestToneGenerators: the set-up file's path (empty: none) and the maximum (0: none).
  struct ToneSetup {
    char path[512] = "";
    int maximum = 0;
  };
  ToneSetup toneSetups[4];
  int toneSetDataCalls = 0;
  // Devices listed after kTestToneGenerators: "Test Device 1", ... with identities 0x7E570100 + n.
  int extraToneGenerators = 0;
  // The database's voice page: GetPageClass for voices answers the test page (refused when
  // refuseVoicePage is set) and makes the request's device current; NotifyChange chooses a voice
  // on it, which GetCurrentEvent gives back, named "Voice MSB-LSB-program".
  int refuseVoicePage = 0;
  BYTE currentDevice[16] = {};
  int voiceChosen = 0;
  BYTE chosenVoice[3] = {};
  // What IPersistStream::Save answers after writing the state.
  HRESULT saveResult = S_OK;
  char log[8192] = "";
  size_t logLength = 0;
  // The pages hand every key to their site, in the module's own state (its application object
  // current), as a plug-in's framework pages do; otherwise they take none and pass none on.
  int pagesForwardKeys = 0;

  void Log(const char* what) {
    for (const char* p = what; *p && logLength + 2 < sizeof log; ++p) log[logLength++] = *p;
    if (logLength + 1 < sizeof log) log[logLength++] = ' ';
    log[logLength] = 0;
  }
  void Reset() { *this = TestPluginControl(); }
};

using ControlFn = TestPluginControl* (*)();
inline constexpr const char* kControlSymbol = "ZepTestPluginControl";

}  // namespace zep::host::test
