// What the framework's fake section module and its tests share: the CLSIDs of the fake
// conductor-track section (document and page) and the log it keeps (FwTestSectionLog).
#pragma once

#include "interfaces/Sections.h"

namespace zep::fwtest {

inline constexpr CLSID kCondSectionDoc = {0x5A1E0FA0u, 0x2B41, 0x4C7D, {0x9E, 0x21, 0x6F, 0x0B, 0x44, 0x13, 0xA8, 0x5D}};
inline constexpr CLSID kCondSectionPage = {0x5A1E0FA1u, 0x2B41, 0x4C7D, {0x9E, 0x21, 0x6F, 0x0B, 0x44, 0x13, 0xA8, 0x5D}};
// The fake control section's document and page.
inline constexpr CLSID kCtrlSectionDoc = {0x5A1E0FA3u, 0x2B41, 0x4C7D, {0x9E, 0x21, 0x6F, 0x0B, 0x44, 0x13, 0xA8, 0x5D}};
inline constexpr CLSID kCtrlSectionPage = {0x5A1E0FA4u, 0x2B41, 0x4C7D, {0x9E, 0x21, 0x6F, 0x0B, 0x44, 0x13, 0xA8, 0x5D}};
// The page of a settings command, shown by the dialog the pane opens for it (titled "Tempo
// Settings"; dirty once activated, so OK applies it).
inline constexpr CLSID kCondSettingsPage = {0x5A1E0FA2u, 0x2B41, 0x4C7D, {0x9E, 0x21, 0x6F, 0x0B, 0x44, 0x13, 0xA8, 0x5D}};

// The fake conductor-track section's rows: "Tempo\n&Tempo" (type 2, 15 px), "Marker" (type 0, 20 px), "Chord\n&Chord\nmore"
// (type 4, which the section refuses to show); one settings command "Insert &Tempo..." (id 7).
inline constexpr int kCondRowCount = 3;

struct SectionLog {
  // switches
  bool noRows, noSection2, failSetObjects, failPageInfo, selected;
  // what the pane asked
  int connects, disconnects, pagesCreated, livePages, activations, shows, hides, deactivations;
  int scrollX, scrollDx, scrollDy, rangeA, rangeB, rangeC, refreshes, jumps, lastJump, origin;
  SectionViewSettings lastSettings;
  int settingsCalls;
  RECT activatedRect, movedRect;
  int objectsGiven;
  int editPageRefs;  // references of the settings object handed out, still held
  bool siteGiven;    // the page got a page site
  // the settings page: pages alive, whether it was given the command's object, applies
  int settingsPages;
  bool settingsObjectGiven;
  int settingsApplied;
  // the control section: lanes shown (one at start), what it was told
  int lanes, channel, headerWidth, selectAllCode, laneMenu;
  void* block;
  // the note colours last given (noteColourCount entries of noteColours kept), and how often
  int noteColourCalls, noteColourCount;
  int noteColours[128];
  // the kind each of the three lanes was set to (0: not set, reported as velocity, 129), and the
  // pen last given with its interval
  int laneKinds[3];
  int penInterval, penShape;
  // the grid the control section was last given (-1: none)
  int sectionGrid;
  // the conductor track's lanes shown now, the last shown first
  int condLanes[20], condLaneCount;
};

using SectionLogFn = SectionLog* (*)();
inline constexpr const char kSectionLogSymbol[] = "FwTestSectionLog";

// Runs the editor's MIDI plug-in of that catalogue index through the site of the section
// connected last, as a section's own command would; E_FAIL when no section is connected.
using SectionRunFn = HRESULT (*)(int index);
inline constexpr const char kSectionRunSymbol[] = "FwTestSectionRunMidiPlugin";

}  // namespace zep::fwtest
