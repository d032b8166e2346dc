// Registration and enumeration of media objects by category, kept in the registry under
// HKEY_CLASSES_ROOT\DirectShow\MediaObjects: one key per object (default value its name,
// binary "InputTypes" / "OutputTypes" as major/sub type pairs) and one key per category
// listing the objects that belong to it.
#pragma once

#include "platform/dmo/MediaObject.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_dmo)

struct DMO_PARTIAL_MEDIATYPE {
  GUID type;
  GUID subtype;
};

inline constexpr DWORD DMO_REGISTERF_IS_KEYED = 0x1;
inline constexpr DWORD DMO_ENUMF_INCLUDE_KEYED = 0x1;

ZEP_IID(IEnumDMO, 0x2C3CD98A, 0x2BFA, 0x4A53, 0x9C, 0x27, 0x52, 0x49, 0xBA, 0x64, 0xBA, 0x0F);

struct IEnumDMO : public IUnknown {
  // names may be null; each name returned is task memory the caller frees.
  STDMETHOD(Next)(DWORD count, CLSID* clsids, WCHAR** names, DWORD* fetched) = 0;
  STDMETHOD(Skip)(DWORD count) = 0;
  STDMETHOD(Reset)() = 0;
  STDMETHOD(Clone)(IEnumDMO** clone) = 0;
};

STDAPI DMORegister(LPCWSTR name, REFCLSID clsid, REFGUID category, DWORD flags, DWORD inputTypes,
                   const DMO_PARTIAL_MEDIATYPE* inTypes, DWORD outputTypes, const DMO_PARTIAL_MEDIATYPE* outTypes);
// Removes the object from the category and, when no category lists it any more, its key.
STDAPI DMOUnregister(REFCLSID clsid, REFGUID category);
// Objects of a category (GUID_NULL: every category) whose registered types include one of the
// given input types and one of the given output types (none given: no condition; GUID_NULL
// in a pair matches anything).
STDAPI DMOEnum(REFGUID category, DWORD flags, DWORD inputTypes, const DMO_PARTIAL_MEDIATYPE* inTypes,
               DWORD outputTypes, const DMO_PARTIAL_MEDIATYPE* outTypes, IEnumDMO** enumerator);
// The registered name, at most 80 characters with the terminating zero.
STDAPI DMOGetName(REFCLSID clsid, WCHAR name[80]);

ZEP_PUBLIC_END(zep_dmo)
