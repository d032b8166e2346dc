// Symbol export of the shared libraries. They are built with hidden symbols; each public
// header opens its library's region after its includes and closes it at its end:
//
//   ZEP_PUBLIC_BEGIN(zep_com)
//   ...declarations other libraries and modules use...
//   ZEP_PUBLIC_END(zep_com)
//
// While the library itself is compiled (zep_library defines ZEP_BUILDING_<library>), everything
// declared inside is exported, classes with their vtables and type information. Elsewhere the
// region is empty: a user's own copies of inline code stay hidden in it, so a module keeps no
// unique symbols that would pin it in memory. The argument names the library the header belongs
// to, which the include-edge check compares with the header's owner.
#pragma once

#define ZEP_PUBLIC_BEGIN(library) ZEP_EXPORT_IF_(ZEP_IS_SET_(ZEP_BUILDING_##library), BEGIN)
#define ZEP_PUBLIC_END(library) ZEP_EXPORT_IF_(ZEP_IS_SET_(ZEP_BUILDING_##library), END)

// ZEP_IS_SET_(X) is 1 when X is defined as 1, else 0.
#define ZEP_IS_SET_(x) ZEP_IS_SET_1_(x)
#define ZEP_IS_SET_1_(value) ZEP_IS_SET_2_(ZEP_PLACEHOLDER_##value)
#define ZEP_PLACEHOLDER_1 0,
#define ZEP_IS_SET_2_(arg_or_junk) ZEP_SECOND_(arg_or_junk 1, 0, 0)
#define ZEP_SECOND_(ignored, value, ...) value
#define ZEP_EXPORT_IF_(set, edge) ZEP_EXPORT_IF_1_(set, edge)
#define ZEP_EXPORT_IF_1_(set, edge) ZEP_EXPORT_##edge##_##set
#define ZEP_EXPORT_BEGIN_1 _Pragma("GCC visibility push(default)")
#define ZEP_EXPORT_END_1 _Pragma("GCC visibility pop")
#define ZEP_EXPORT_BEGIN_0
#define ZEP_EXPORT_END_0
