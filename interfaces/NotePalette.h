// The note palette: an outside component that the main frame shows in a floating bar during step
// recording, where the user picks the note value, dots, tuplets, gate, dynamics and velocity of
// the notes entered step by step. The component answers INotePalette and INotePaletteView; the
// bar answers INotePaletteHost. Registered under HKEY_LOCAL_MACHINE
// "Software\Veltra\Merlune\NotePalette": the name of its first subkey is the component's CLSID.
#pragma once

#include "platform/com/Unknown.h"

ZEP_IID(INotePalette, 0xFFFE0BE7, 0x6CC4, 0x4656, 0x8A, 0xD0, 0x90, 0xE8, 0x78, 0xAD, 0xEA, 0x77);
ZEP_IID(INotePaletteView, 0xF92C0598, 0x7D10, 0x40DF, 0x9F, 0xD6, 0x1F, 0x91, 0xF4, 0x4D, 0xA6, 0x0E);
ZEP_IID(INotePaletteHost, 0x670A64F3, 0xB985, 0x4BF6, 0x87, 0xD9, 0x03, 0x7E, 0x8C, 0x58, 0x2B, 0x3D);
// The notification kind that carries the palette's state to the plug-ins.
DEFINE_GUID(MPNOTIFY_NOTEPALETTE, 0xEAB15801, 0x1974, 0x11D6, 0x92, 0xD6, 0x00, 0xB0, 0xD0, 0xD2, 0xCE, 0xA4);

inline constexpr char kNotePaletteKey[] = "Software\\Veltra\\Merlune\\NotePalette";

// The palette's choice: note value (0 whole ... 6 sixty-fourth), dotted, tuplet (0 to 12 for 3
// to 15 notes in the time of a power of two, 255 none), gate percent, dynamics (0 ppp ... 7 fff),
// velocity.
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
  STDMETHOD(SetDynamics)(int dynamics) = 0;
};

struct INotePaletteHost : public IUnknown {
  // The palette asks to be hidden.
  STDMETHOD(HideRequest)() = 0;
  // The user changed the palette (flag 0): the main frame reads it and tells the plug-ins.
  STDMETHOD(StateChanged)(int flag) = 0;
  STDMETHOD(Reserved)() = 0;
};
