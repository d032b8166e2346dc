// The COM base interfaces. Interfaces are abstract classes without destructors, so every
// module sees one vtable layout; objects are freed only by their own Release.
#pragma once

#include "platform/win32/Types.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_com)

#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" type STDAPICALLTYPE
#define PURE = 0
#define THIS_
#define THIS void
#define interface struct
#define DECLARE_INTERFACE(iface) struct iface
#define DECLARE_INTERFACE_(iface, base) struct iface : public base

namespace zep {
// uuidof<I>() names the IID of interface I; ZEP_IID ties the two together at declaration.
template <class I> struct InterfaceId;
template <class I> constexpr const IID& uuidof() { return InterfaceId<I>::value; }
}  // namespace zep

// Declares IID_<iface> and binds it to the interface type for zep::uuidof<iface>().
#define ZEP_IID(iface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                 \
  struct iface;                                                                    \
  DEFINE_GUID(IID_##iface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8);             \
  template <> struct zep::InterfaceId<iface> { static constexpr const IID& value = IID_##iface; }

ZEP_IID(IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
ZEP_IID(IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) = 0;
  STDMETHOD_(ULONG, AddRef)() = 0;
  STDMETHOD_(ULONG, Release)() = 0;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : public IUnknown {
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) = 0;
  STDMETHOD(LockServer)(BOOL lock) = 0;
};
using LPCLASSFACTORY = IClassFactory*;

// Exported by every in-process server; found with dlsym by these names.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID, REFIID, void**);
using LPFNCANUNLOADNOW = HRESULT (*)();
using LPFNREGISTERSERVER = HRESULT (*)();
#define ZEP_EXPORT extern "C" __attribute__((visibility("default")))
// Marks classes and functions of the shared platform libraries that modules call.
#define ZEP_API __attribute__((visibility("default")))

ZEP_PUBLIC_END(zep_com)
