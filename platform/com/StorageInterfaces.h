// The structured-storage interfaces: streams, storages, byte arrays, their records, flags and
// result codes. Declared with the COM runtime because its own interfaces (persistence,
// marshalling) take streams; the compound file behind them lives in platform/com/storage.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_com)

// ---- Interface identifiers ----

ZEP_IID(ISequentialStream, 0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D);
// ZEP_IID also forward-declares the interface and specializes zep::InterfaceId for it, which is
// what Implements relies on when it compares a requested id with uuidof of its interfaces. An
// interface listed there without such a line does not compile.
ZEP_IID(IStream, 0x0000000C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
ZEP_IID(IStorage, 0x0000000B, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
ZEP_IID(ILockBytes, 0x0000000A, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
ZEP_IID(IEnumSTATSTG, 0x0000000D, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// ---- Access modes (grfMode) ----

inline constexpr DWORD STGM_DIRECT = 0x00000000;
// Storage.cpp works in direct mode and refuses this flag for roots and elements alike.
inline constexpr DWORD STGM_TRANSACTED = 0x00010000;
inline constexpr DWORD STGM_SIMPLE = 0x08000000;
// Zero, like STGM_DIRECT and STGM_FAILIFTHERE, so it cannot be tested with a bitwise and; mask the
// low two bits and compare instead.
inline constexpr DWORD STGM_READ = 0x00000000;
inline constexpr DWORD STGM_WRITE = 0x00000001;
// The access constants are values of a two-bit field, not independent flags: STGM_WRITE |
// STGM_READWRITE gives 3, which the mode checks reject.
inline constexpr DWORD STGM_READWRITE = 0x00000002;
inline constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
// Sharing is a field too, under the mask 0x70. This value, 0x30, contains the bits of both 0x20
// and 0x10, so testing a single bit would confuse three modes.
inline constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
inline constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
inline constexpr DWORD STGM_PRIORITY = 0x00040000;
// StgCreateDocfile accepts this; the functions that open a storage or work on a caller's byte
// array refuse it.
inline constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;
inline constexpr DWORD STGM_NOSCRATCH = 0x00100000;
// On creation an existing file or element of that name is replaced; without it creation fails. A
// typical element mode is 0x1012: this flag, read-write and exclusive sharing.
inline constexpr DWORD STGM_CREATE = 0x00001000;
inline constexpr DWORD STGM_CONVERT = 0x00020000;
inline constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
inline constexpr DWORD STGM_NOSNAPSHOT = 0x00200000;
inline constexpr DWORD STGM_DIRECT_SWMR = 0x00400000;

// ---- Commit flags ----

inline constexpr DWORD STGC_DEFAULT = 0;
// The storages and streams in Storage.cpp ignore the commit flags they are given.
inline constexpr DWORD STGC_OVERWRITE = 1;
inline constexpr DWORD STGC_ONLYIFCURRENT = 2;
inline constexpr DWORD STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE = 4;
inline constexpr DWORD STGC_CONSOLIDATE = 8;

// ---- Element types, seek origins, stat flags, locks, moves ----

inline constexpr DWORD STGTY_STORAGE = 1;
// The storage and stream Stat calls and the enumerator report just this type and STGTY_STORAGE; a
// root counts as a storage.
inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STGTY_LOCKBYTES = 3;
inline constexpr DWORD STGTY_PROPERTY = 4;

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr DWORD STATFLAG_DEFAULT = 0;
// Leaves pwcsName null, which spares the allocation and the duty to free it.
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STATFLAG_NOOPEN = 2;

// The streams in Storage.cpp support no region locks and answer STG_E_INVALIDFUNCTION.
inline constexpr DWORD LOCK_WRITE = 1;
inline constexpr DWORD LOCK_EXCLUSIVE = 2;
inline constexpr DWORD LOCK_ONLYONCE = 4;

// Zero again, so MoveElementTo compares the whole flags word; a value other than 0 or 1 is
// STG_E_INVALIDFLAG.
inline constexpr DWORD STGMOVE_MOVE = 0;
inline constexpr DWORD STGMOVE_COPY = 1;

// ---- Result codes ----

inline constexpr HRESULT STG_E_INVALIDFUNCTION = ZEP_HR(0x80030001);
// In this lower range the low word equals the Win32 error code, here 2, as 0x50 in
// STG_E_FILEALREADYEXISTS is 80. Opening an element as the wrong type also gives this code, not a
// separate one.
inline constexpr HRESULT STG_E_FILENOTFOUND = ZEP_HR(0x80030002);
inline constexpr HRESULT STG_E_PATHNOTFOUND = ZEP_HR(0x80030003);
inline constexpr HRESULT STG_E_TOOMANYOPENFILES = ZEP_HR(0x80030004);
inline constexpr HRESULT STG_E_ACCESSDENIED = ZEP_HR(0x80030005);
inline constexpr HRESULT STG_E_INVALIDHANDLE = ZEP_HR(0x80030006);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = ZEP_HR(0x80030008);
inline constexpr HRESULT STG_E_INVALIDPOINTER = ZEP_HR(0x80030009);
inline constexpr HRESULT STG_E_NOMOREFILES = ZEP_HR(0x80030012);
inline constexpr HRESULT STG_E_DISKISWRITEPROTECTED = ZEP_HR(0x80030013);
inline constexpr HRESULT STG_E_SEEKERROR = ZEP_HR(0x80030019);
inline constexpr HRESULT STG_E_WRITEFAULT = ZEP_HR(0x8003001D);
inline constexpr HRESULT STG_E_READFAULT = ZEP_HR(0x8003001E);
inline constexpr HRESULT STG_E_SHAREVIOLATION = ZEP_HR(0x80030020);
inline constexpr HRESULT STG_E_LOCKVIOLATION = ZEP_HR(0x80030021);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = ZEP_HR(0x80030050);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = ZEP_HR(0x80030057);
inline constexpr HRESULT STG_E_MEDIUMFULL = ZEP_HR(0x80030070);
inline constexpr HRESULT STG_E_ABNORMALAPIEXIT = ZEP_HR(0x800300FA);
inline constexpr HRESULT STG_E_INVALIDHEADER = ZEP_HR(0x800300FB);
inline constexpr HRESULT STG_E_INVALIDNAME = ZEP_HR(0x800300FC);
inline constexpr HRESULT STG_E_UNKNOWN = ZEP_HR(0x800300FD);
inline constexpr HRESULT STG_E_UNIMPLEMENTEDFUNCTION = ZEP_HR(0x800300FE);
inline constexpr HRESULT STG_E_INVALIDFLAG = ZEP_HR(0x800300FF);
inline constexpr HRESULT STG_E_INUSE = ZEP_HR(0x80030100);
inline constexpr HRESULT STG_E_NOTCURRENT = ZEP_HR(0x80030101);
inline constexpr HRESULT STG_E_REVERTED = ZEP_HR(0x80030102);
inline constexpr HRESULT STG_E_CANTSAVE = ZEP_HR(0x80030103);
inline constexpr HRESULT STG_E_OLDFORMAT = ZEP_HR(0x80030104);
inline constexpr HRESULT STG_E_OLDDLL = ZEP_HR(0x80030105);
inline constexpr HRESULT STG_E_SHAREREQUIRED = ZEP_HR(0x80030106);
inline constexpr HRESULT STG_E_NOTFILEBASEDSTORAGE = ZEP_HR(0x80030107);
inline constexpr HRESULT STG_E_EXTANTMARSHALLINGS = ZEP_HR(0x80030108);
inline constexpr HRESULT STG_E_DOCFILECORRUPT = ZEP_HR(0x80030109);
inline constexpr HRESULT STG_E_BADBASEADDRESS = ZEP_HR(0x80030110);
inline constexpr HRESULT STG_E_INCOMPLETE = ZEP_HR(0x80030201);
inline constexpr HRESULT STG_E_TERMINATED = ZEP_HR(0x80030202);
// The STG_S codes have the severity bit clear, so SUCCEEDED accepts them although they differ from
// S_OK; a test for equality with S_OK would take them for failures.
inline constexpr HRESULT STG_S_CONVERTED = ZEP_HR(0x00030200);
inline constexpr HRESULT STG_S_BLOCK = ZEP_HR(0x00030201);
inline constexpr HRESULT STG_S_RETRYNOW = ZEP_HR(0x00030202);
inline constexpr HRESULT STG_S_MONITORING = ZEP_HR(0x00030203);

// ---- Records ----

// One element's description. pwcsName is allocated with CoTaskMemAlloc and freed by the
// caller with CoTaskMemFree (absent with STATFLAG_NONAME).
struct STATSTG {
  LPOLESTR pwcsName;
  DWORD type;
  // Bytes for a stream or a byte array; FillStat leaves it zero for storages.
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  // Stays zero in records filled by Storage.cpp, which has no access time to report.
  FILETIME atime;
  // The mode the object was opened with; records from the enumerator carry 0, since their elements
  // need not be open.
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};

using SNB = LPOLESTR*;  // a null-terminated list of element names to exclude

// ---- Interfaces ----

struct ISequentialStream : public IUnknown {
  STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};

// Modules call these methods by vtable slot, so their order is a binary contract: Seek is the
// sixth slot, after three from IUnknown and two from ISequentialStream. Moving or inserting a
// method breaks callers already built.
struct IStream : public ISequentialStream {
  // The distance is signed so that a move can go backwards from the current position or the end;
  // the resulting position is unsigned.
  STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
  // StreamImpl leaves its seek position where it was, even when the stream becomes shorter than
  // that.
  STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) = 0;
  STDMETHOD(CopyTo)(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                    ULARGE_INTEGER* pcbWritten) = 0;
  STDMETHOD(Commit)(DWORD grfCommitFlags) = 0;
  STDMETHOD(Revert)() = 0;
  STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
  // StreamImpl's clone shares the data but has its own position, which starts at that of the
  // original.
  STDMETHOD(Clone)(IStream** ppstm) = 0;
};
using LPSTREAM = IStream*;

struct IEnumSTATSTG : public IUnknown {
  // Each record handed out owns its name, so the caller frees one string per element fetched.
  // S_FALSE means fewer than celt were left.
  STDMETHOD(Next)(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
  STDMETHOD(Skip)(ULONG celt) = 0;
  STDMETHOD(Reset)() = 0;
  STDMETHOD(Clone)(IEnumSTATSTG** ppenum) = 0;
};

struct IStorage : public IUnknown {
  STDMETHOD(CreateStream)(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                          DWORD reserved2, IStream** ppstm) = 0;
  STDMETHOD(OpenStream)(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode,
                        DWORD reserved2, IStream** ppstm) = 0;
  STDMETHOD(CreateStorage)(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                           DWORD reserved2, IStorage** ppstg) = 0;
  // StorageImpl ignores pstgPriority, snbExclude and the reserved values.
  STDMETHOD(OpenStorage)(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                         SNB snbExclude, DWORD reserved, IStorage** ppstg) = 0;
  STDMETHOD(CopyTo)(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude,
                    IStorage* pstgDest) = 0;
  STDMETHOD(MoveElementTo)(const OLECHAR* pwcsName, IStorage* pstgDest,
                           const OLECHAR* pwcsNewName, DWORD grfFlags) = 0;
  STDMETHOD(Commit)(DWORD grfCommitFlags) = 0;
  STDMETHOD(Revert)() = 0;
  STDMETHOD(EnumElements)(DWORD reserved1, void* reserved2, DWORD reserved3,
                          IEnumSTATSTG** ppenum) = 0;
  STDMETHOD(DestroyElement)(const OLECHAR* pwcsName) = 0;
  STDMETHOD(RenameElement)(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) = 0;
  // The order here is creation, access, modification, whereas STATSTG lists modification first.
  // All three have the same type, so the compiler does not notice a swap.
  STDMETHOD(SetElementTimes)(const OLECHAR* pwcsName, const FILETIME* pctime,
                             const FILETIME* patime, const FILETIME* pmtime) = 0;
  STDMETHOD(SetClass)(REFCLSID clsid) = 0;
  // Bits outside grfMask keep their old value, so callers can change their own bits without
  // reading the rest.
  STDMETHOD(SetStateBits)(DWORD grfStateBits, DWORD grfMask) = 0;
  STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
};
using LPSTORAGE = IStorage*;

// There is no seek position: each read or write names its offset. CompoundFile is built on this
// interface, so files and memory can serve alike.
struct ILockBytes : public IUnknown {
  STDMETHOD(ReadAt)(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) = 0;
  STDMETHOD(WriteAt)(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
  STDMETHOD(Flush)() = 0;
  STDMETHOD(SetSize)(ULARGE_INTEGER cb) = 0;
  STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
  // The name given here becomes the name of a root storage, and the size decides whether a byte
  // array counts as empty on creation.
  STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
};
using LPLOCKBYTES = ILockBytes*;

ZEP_PUBLIC_END(zep_com)
