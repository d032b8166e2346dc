// The staff palette: the component the staff window's palette bar holds, where the user picks
// what the staff window enters (note values with dot and tuplet, dynamics, grace notes, marks,
// percussion notes) on nine pages. The component answers IStaffPaletteControl, IStaffPalette
// and IStaffPalette2; the bar answers IStaffPaletteSite. Registered under HKEY_LOCAL_MACHINE
// "Software\Veltra\Merlune\StaffPalette": the name of its first subkey is the component's CLSID.
#pragma once

#include "platform/com/Unknown.h"

ZEP_IID(IStaffPaletteControl, 0xB94E0A41, 0x34FC, 0x11D5, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
ZEP_IID(IStaffPalette, 0x87925641, 0x34E4, 0x11D5, 0x9C, 0x06, 0x00, 0xB0, 0xD0, 0xAC, 0x6E, 0x44);
ZEP_IID(IStaffPalette2, 0xB850A83F, 0xB31F, 0x406D, 0x8F, 0x28, 0x07, 0x03, 0x2B, 0xE8, 0x12, 0xB3);
ZEP_IID(IStaffPaletteSite, 0x7712EED3, 0x7C07, 0x11D5, 0x9D, 0x5E, 0x00, 0x20, 0x18, 0xC1, 0x3A, 0x65);

inline constexpr char kStaffPaletteKey[] = "Software\\Veltra\\Merlune\\StaffPalette";
// Pages 0 (note input) to 8 (percussion input).
inline constexpr int kStaffPalettePages = 9, kStaffPalettePercussionPage = 8;

// The note input setting (the notes' and the percussion notes' alike).
#pragma pack(push, 1)
struct StaffInputSetting {
  BYTE note = 2;  // 0 whole .. 6 sixty-fourth; above: none
  BYTE addNote = 255;
  LONG dot = 0;
  BYTE tuplet = 255;  // 0 triplet .. 12 fifteen-tuplet
  BYTE gate = 100;
  BYTE velocity = 5;  // dynamics 0 ppp .. 7 fff
  BYTE velocityValue = 127;
};
// What a pen click enters: tool kind (0 note, 1 grace note, 2 score mark, 3 note command,
// 4 grouping, 5 time shift, 6 percussion note, 7 conductor mark), sub-kind, detail.
struct StaffNoteSetting {
  BYTE kind = 0;
  BYTE subKind = 0;
  BYTE detail = 2;
};
#pragma pack(pop)
static_assert(sizeof(StaffInputSetting) == 10 && sizeof(StaffNoteSetting) == 3);

struct IStaffPaletteControl : public IUnknown {
  // The bar's IUnknown (answering IStaffPaletteSite) and window: the palette draws inside it.
  STDMETHOD(Attach)(IUnknown* site, HWND barWindow) = 0;
  STDMETHOD(Detach)() = 0;
};

struct IStaffPalette : public IUnknown {
  STDMETHOD(Shown)() = 0;
  STDMETHOD(SetBarStyle)(DWORD style) = 0;
  STDMETHOD(GetInputSetting)(StaffInputSetting* setting) = 0;
  STDMETHOD(SetInputSetting)(const StaffInputSetting* setting) = 0;
  // The size the bar needs for a layout mode (the bar's layout flags).
  STDMETHOD(CalcSize)(DWORD mode, SIZE* size) = 0;
  STDMETHOD(SetPage)(int page) = 0;
  STDMETHOD(GetPage)(int* page) = 0;
  STDMETHOD(GetNoteSetting)(StaffNoteSetting* setting) = 0;
  STDMETHOD(GetPair)(int* first, int* second) = 0;
  STDMETHOD(SetDynamics)(int index) = 0;
  STDMETHOD(Reserved1)() = 0;
  STDMETHOD(Reserved2)() = 0;
  STDMETHOD(GetDrumInputSetting)(StaffInputSetting* setting) = 0;
  STDMETHOD(GetObject)(void** object) = 0;
  // Non-zero: a floating palette hides while its page is inactive.
  STDMETHOD(GetHideWithFrame)(int* hide) = 0;
  STDMETHOD(SetDrumInputSetting)(const StaffInputSetting* setting) = 0;
};

struct IStaffPalette2 : public IUnknown {
  // 0 triplet .. 12 fifteen-tuplet.
  STDMETHOD(SetTuplet)(int index) = 0;
};

struct IStaffPaletteSite : public IUnknown {
  // The staff window's grid follows a note value length (group -1) or a tuplet group.
  STDMETHOD(GridChanged)(int length, int group) = 0;
  STDMETHOD(DockRequest)() = 0;
  // The user changed the input setting: the page tells the other editors.
  STDMETHOD(SettingChanged)() = 0;
};
