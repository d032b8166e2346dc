// The audio plug-in scanner's interface and record, as the host and the mixer use them.
#pragma once

#include "platform/com/Unknown.h"

ZEP_IID(IPlugScan, 0xF0ECDB80, 0x9F21, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);
DEFINE_GUID(CLSID_PlugScan, 0x0C369220, 0x9F3E, 0x11D6, 0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0);

// Plug-in kinds of the scanner's lists.
inline constexpr LONG PLUGSCAN_DMO = 1;
inline constexpr LONG PLUGSCAN_VST_EFFECT = 2;
inline constexpr LONG PLUGSCAN_VST_INSTRUMENT = 4;
// `fields` bits of GetPlugInfo.
inline constexpr DWORD PLUGINFO_NAME = 0x1;
inline constexpr DWORD PLUGINFO_PATH = 0x2;

// One scanner entry. Strings are task memory that the caller frees; fields the callee does not
// write keep what the caller put there.
struct tagAUDIOPLUGINFO {
  LONG kind;
  WCHAR* name;
  union {
    CLSID clsid;  // DMO entries
    struct {
      WCHAR* path;  // relative to the VST folder
      LONG folder;  // index for GetVstFolder
      LONG uniqueId;
      DWORD unused;
    } vst;
  };
  DWORD flags;
};

struct IPlugScan : public IUnknown {
  STDMETHOD(AddVstFolder)(LPCWSTR folder, LONG depth) = 0;
  STDMETHOD(Scan)() = 0;
  STDMETHOD(GetCount)(LONG kind, LONG* count) = 0;
  STDMETHOD(GetPlugInfo)(LONG kind, LONG index, tagAUDIOPLUGINFO* info, DWORD fields) = 0;
  STDMETHOD(GetVstFolder)(LONG index, LPWSTR* folder) = 0;
};
