// The note palette: a component that the main frame shows in a floating bar during step
// recording, and the piano roll and the drum editor in a bar of their own, where the user picks
// the note value, dots, tuplets, gate, dynamics and velocity of the notes entered. The component
// answers INotePalette and INotePaletteView; each bar answers INotePaletteHost, the editors' bars
// also INotePaletteHost2. Registered under HKEY_LOCAL_MACHINE
// "Software\Veltra\Merlune\NotePalette": the name of its first subkey is the component's CLSID.
#pragma once

#include "platform/com/Unknown.h"

ZEP_IID(INotePalette, 0xFFFE0BE7, 0x6CC4, 0x4656, 0x8A, 0xD0, 0x90, 0xE8, 0x78, 0xAD, 0xEA, 0x77);
ZEP_IID(INotePaletteView, 0xF92C0598, 0x7D10, 0x40DF, 0x9F, 0xD6, 0x1F, 0x91, 0xF4, 0x4D, 0xA6, 0x0E);
ZEP_IID(INotePaletteHost, 0x670A64F3, 0xB985, 0x4BF6, 0x87, 0xD9, 0x03, 0x7E, 0x8C, 0x58, 0x2B, 0x3D);
ZEP_IID(INotePaletteHost2, 0x1394FBCA, 0xE5F1, 0x417D, 0x9A, 0xFA, 0xD6, 0x4E, 0xCE, 0x94, 0x1A, 0x06);
// The notification kind that carries the palette's state to the plug-ins.
DEFINE_GUID(MPNOTIFY_NOTEPALETTE, 0xEAB15801, 0x1974, 0x11D6, 0x92, 0xD6, 0x00, 0xB0, 0xD0, 0xD2, 0xCE, 0xA4);

inline constexpr char kNotePaletteKey[] = "Software\\Veltra\\Merlune\\NotePalette";

// The palette's choice: note value (0 whole ... 6 sixty-fourth), dotted, tuplet (0 to 12 for 3
// to 15 notes in the time of a power of two, 255 none), gate percent, dynamics (0 ppp ... 7 fff),
// velocity (only this low byte of the value travels).
#pragma pack(push, 1)
struct NotePaletteState {
  BYTE note = 2;
  BYTE dotted = 0;
  BYTE reserved[3] = {};
  BYTE tuplet = 255;
  BYTE gate = 100;
  BYTE dynamics = 5;
  BYTE velocity = 88;
};
#pragma pack(pop)
static_assert(sizeof(NotePaletteState) == 9);

struct INotePalette : public IUnknown {
  // The bar's IUnknown (answering INotePaletteHost) and window: the palette draws inside it.
  STDMETHOD(Attach)(IUnknown* bar, HWND window) = 0;
  STDMETHOD(Detach)() = 0;
};

struct INotePaletteView : public IUnknown {
  STDMETHOD(OnFloated)() = 0;
  STDMETHOD(OnDocked)(DWORD barStyle) = 0;
  STDMETHOD(GetState)(NotePaletteState* state) = 0;
  STDMETHOD(SetState)(const NotePaletteState* state) = 0;
  // The size the bar needs for a layout mode (the bar's layout flags).
  STDMETHOD(GetLayoutSize)(DWORD mode, SIZE* size) = 0;
  // Sets the dynamics and the velocity the palette gives it.
  STDMETHOD(SetDynamics)(int dynamics) = 0;
  // Whether a floating palette is shown and hidden with its editor's activation; `follows` comes
  // preset to TRUE.
  STDMETHOD(GetAutoHide)(BOOL* follows) = 0;
};

struct INotePaletteHost : public IUnknown {
  // The palette asks to be put away: the main frame's bar hides, an editor's bar docks.
  STDMETHOD(HideRequest)() = 0;
  // The user changed the palette (flag 0): the bar's owner reads it and tells the plug-ins.
  STDMETHOD(StateChanged)(int flag) = 0;
  STDMETHOD(Reserved)() = 0;
};

// An editor's bar: the palette sets the editor's grid to a value length (group -1) or to a
// length of a tuplet group (the grid value length + 7 * group + 14).
struct INotePaletteHost2 : public IUnknown {
  STDMETHOD(SetGrid)(int length, int group) = 0;
};
