// Byte arrays on files, shared by the compound-file functions.
#pragma once

#include <string>

#include "platform/com/storage/Storage.h"

namespace zep::storage {

enum class Disposition { OpenExisting, CreateNew, CreateAlways };

// A UTF-16 path for the file system: UTF-8, backslashes turned into slashes.
std::string PathToUtf8(const OLECHAR* path);

// Opens or creates a file. The STGM_ access bits choose read or read-write; the share bits
// take an advisory lock that other openers of the file respect (STG_E_SHAREVIOLATION).
HRESULT OpenFileBytes(const std::string& path, DWORD mode, Disposition how, bool deleteOnRelease,
                      ILockBytes** out);
// Creates a new uniquely named file in the temporary folder.
HRESULT CreateTempFileBytes(DWORD mode, bool deleteOnRelease, ILockBytes** out);

}  // namespace zep::storage
