// Symbol export of the shared libraries. They are built with hidden symbols; each public
// header opens its library's region after its includes and closes it at its end:
//
//   ZEP_PUBLIC_BEGIN(zep_com)
//   ...declarations other libraries and modules use...
//   ZEP_PUBLIC_END(zep_com)
//
// Everything declared inside is exported (classes with their vtables and type information);
// anything else stays inside its library. The argument names the library the header belongs to,
// which the include-edge check compares with the header's owner.
#pragma once

#define ZEP_PUBLIC_BEGIN(library) _Pragma("GCC visibility push(default)")
#define ZEP_PUBLIC_END(library) _Pragma("GCC visibility pop")
