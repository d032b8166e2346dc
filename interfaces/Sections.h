// The embedded sections of an editor window: the control section (controller and velocity lanes
// under the notes) and the conductor-track section (marker, tempo, meter ... rows above them).
// The editor steers a section through its interfaces; the section reaches the editor through
// the site the editor gives it (ISectionSite). Every method answers an HRESULT.
#pragma once

#include <cstdint>

#include "interfaces/MPTypes.h"
#include "platform/com/Unknown.h"

ZEP_IID(ISectionSite, 0x568C1F11, 0x293A, 0x4755, 0xA9, 0x23, 0x2A, 0xC9, 0x2A, 0x24, 0x13, 0x78);
ZEP_IID(IControlSection, 0xC4AA9E9C, 0x7894, 0x4500, 0x82, 0x0E, 0x07, 0xBA, 0x20, 0x4B, 0x99, 0x59);
ZEP_IID(IControlSection2, 0x09A3C537, 0x7FD7, 0x4539, 0xA8, 0x2B, 0x44, 0x6D, 0x84, 0x63, 0xB8, 0x04);
ZEP_IID(ICondTrackSection, 0x2A5B2880, 0x8E1D, 0x11D4, 0x91, 0x60, 0x00, 0xE0, 0x29, 0x4F, 0x87, 0x8E);
ZEP_IID(ICondTrackSection2, 0xEB5FE6D1, 0x1139, 0x44FF, 0xB7, 0x2B, 0x1C, 0x9F, 0xEF, 0xBC, 0x43, 0xEC);

// The display names the editors find the sections by, under their registry keys
// (zep::com::kControlSectionKey, zep::com::kCondTrackSectionKey).
inline constexpr const char* kControlSectionName = "Brevano Ctrl Section";
inline constexpr const char* kCondTrackSectionName = "CondTrackSect";

// The editor's view settings handed to both sections; only the fields marked in mask apply.
struct SectionViewSettings {
  WORD grid;        // the editor's grid word
  BYTE playScroll;  // the view follows the play position
  BYTE scrollOff;   // 1: the view does not scroll to follow the play position
  DWORD mask;       // kViewGrid | kViewPlayScroll | kViewScrollOff
};
static_assert(sizeof(SectionViewSettings) == 8);
inline constexpr DWORD kViewGrid = 1, kViewPlayScroll = 2, kViewScrollOff = 4;

// A text a section hands out (task memory; the caller frees it) with its row type or index.
struct SectionText {
  WCHAR* text;
  int id;
};

// Answered by the editor to its sections.
struct ISectionSite : public IUnknown {
  // Scrolls every view of the editor one step (1 left, 2 right, 4 up, 8 down).
  STDMETHOD(SyncScroll)(BYTE flags) = 0;
  STDMETHOD(InvalidateRange)(int a, int b, BYTE c) = 0;
  // The editor's x of a tick and tick of an x; E_FAIL when the answer is negative.
  STDMETHOD(TimeToX)(WPARAM time, int* x) = 0;
  STDMETHOD(XToTime)(WPARAM x, int* time) = 0;
  STDMETHOD(QueryValue)(int value, int* out) = 0;
  STDMETHOD(NotifyViews)(int code) = 0;
  // The text's task memory passes to the site.
  STDMETHOD(SetStatusText)(DWORD id, WCHAR* text) = 0;
  // Runs the editor's MIDI plug-in of that catalogue index on the editor's selection.
  STDMETHOD(RunMidiPlugin)(int index) = 0;
};

// The control section's page.
struct IControlSection : public IUnknown {
  // add: a lane more; else the last lane goes and *freedHeight receives what it took.
  STDMETHOD(AddOrRemoveLane)(BOOL add, int* freedHeight) = 0;
  STDMETHOD(SetScrollX)(int x) = 0;
  STDMETHOD(ScrollBy)(int dx, int dy) = 0;
  // channel: the one new events get and the lanes show; -1 every channel.
  STDMETHOD(SetBlock)(POSITION track, POSITION block, int channel) = 0;
  STDMETHOD(InvalidateTimeRange)(int from, int to, int extra) = 0;
  STDMETHOD(SetHeaderWidth)(int width) = 0;
  STDMETHOD(SetPenStyle)(int interval, int shape) = 0;
  STDMETHOD(SetDisplay)(const SectionViewSettings* settings) = 0;
  STDMETHOD(SelectAllInLane)(int lane) = 0;
  STDMETHOD(GetLaneKinds)(int* count, void** list) = 0;
  STDMETHOD(SetLaneKind)(int index, int kind) = 0;
  STDMETHOD(SetChannel)(int channel) = 0;
  // The table's task memory passes to the section in every case.
  STDMETHOD(SetNoteColors)(int* colours, int count) = 0;
};

struct IControlSection2 : public IUnknown {
  STDMETHOD(ShowLaneKindMenu)(int index) = 0;
  // info[0] the lane's kind, info[1] its height in pixels.
  STDMETHOD(GetLaneInfo)(int index, int* info) = 0;
};

// The conductor-track section's page.
struct ICondTrackSection : public IUnknown {
  // Shows the row of that type; *height receives the pixels the section grew by.
  STDMETHOD(ShowLane)(int type, int* height) = 0;
  // Hides the row of that type; *delta receives minus its height (0 when it was not shown).
  STDMETHOD(HideLane)(int type, int* delta) = 0;
  STDMETHOD(SetScrollOrigin)(int x) = 0;
  STDMETHOD(ScrollBy)(int dx, int dy) = 0;
  STDMETHOD(InvalidateRange)(int a, int b, int c) = 0;
  STDMETHOD(HasSelection)(BOOL* selected) = 0;
  STDMETHOD(GetLaneName)(int type, SectionText* out) = 0;
  STDMETHOD(GetCommandName)(int index, SectionText* out) = 0;
  // The settings page of a command and the object it edits (a new reference).
  STDMETHOD(GetEditPage)(int index, CLSID* page, IUnknown** object) = 0;
  STDMETHOD(Refresh)() = 0;
  STDMETHOD(SetViewSettings)(const SectionViewSettings* settings) = 0;
};

struct ICondTrackSection2 : public IUnknown {
  STDMETHOD(JumpToMarker)(BOOL forward) = 0;
};
