// Structured storage: streams, storages, byte arrays and the compound file that holds them.
// The compound file is the version 3 format (512-byte sectors) so that files interchange with
// other implementations. Names of interfaces, functions, flags and codes are the Win32 ones.
#pragma once

#include "platform/com/StorageInterfaces.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_storage)

// ---- Functions ----

// A null name with STGM_CREATE makes a temporary file (deleted on release when
// STGM_DELETEONRELEASE is given); Stat reports its path.
STDAPI StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved,
                        IStorage** ppstgOpen);
STDAPI StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                      SNB snbExclude, DWORD reserved, IStorage** ppstgOpen);
// S_OK for a compound file, S_FALSE for another file, an STG_E_ code when it cannot be read.
STDAPI StgIsStorageFile(const OLECHAR* pwcsName);
STDAPI StgIsStorageILockBytes(ILockBytes* plkbyt);
STDAPI StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved,
                                    IStorage** ppstgOpen);
STDAPI StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode,
                                  SNB snbExclude, DWORD reserved, IStorage** ppstgOpen);

// Byte arrays and streams on a global memory block (a null block allocates a new one).
STDAPI CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt);
STDAPI GetHGlobalFromILockBytes(ILockBytes* plkbyt, HGLOBAL* phglobal);
STDAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm);
STDAPI GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal);

namespace zep {
// A byte array on a file (what the compound-file functions use for paths). grfMode takes the
// STGM_ access, share and create flags; the path is UTF-16 and converted for the file system.
HRESULT CreateILockBytesOnFile(const OLECHAR* path, DWORD grfMode, ILockBytes** pplkbyt);
}  // namespace zep

ZEP_PUBLIC_END(zep_storage)
