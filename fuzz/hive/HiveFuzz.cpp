// Feeds arbitrary bytes to the registry as the machine hive: every key and value is walked
// through the API (also through the merged classes root), then one value is set so that the
// writer stores whatever the reader accepted.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/Error.h"
#include "platform/win32/Registry.h"

namespace {

std::string g_dir;

void Walk(HKEY key, int depth) {
  std::vector<BYTE> data(64);
  for (DWORD i = 0;; ++i) {
    char16_t name[300];
    DWORD chars = 300, type = 0, size = static_cast<DWORD>(data.size());
    LSTATUS rc = RegEnumValueW(key, i, name, &chars, nullptr, &type, data.data(), &size);
    if (rc == ERROR_MORE_DATA) {
      data.resize(size);
      chars = 300;
      rc = RegEnumValueW(key, i, name, &chars, nullptr, &type, data.data(), &size);
    }
    if (rc != ERROR_SUCCESS) break;
    DWORD again = 0;
    RegQueryValueExW(key, name, nullptr, &type, nullptr, &again);
  }
  if (depth > 12) return;
  for (DWORD i = 0;; ++i) {
    char16_t name[300];
    DWORD chars = 300;
    if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
      Walk(sub, depth + 1);
      RegCloseKey(sub);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = "/tmp/zep-fuzz-hive-" + std::to_string(getpid());
  mkdir(g_dir.c_str(), 0700);
  setenv("ZEP_REGISTRY_DIR", g_dir.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh file each time (rename gives a new inode), so the registry reads it again.
  const std::string hive = g_dir + "/machine.reg", next = hive + ".next";
  FILE* f = std::fopen(next.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  if (std::rename(next.c_str(), hive.c_str()) != 0) return 0;
  std::remove((g_dir + "/user.reg").c_str());
  Walk(HKEY_LOCAL_MACHINE, 0);
  Walk(HKEY_CLASSES_ROOT, 0);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    const DWORD v = 7;
    RegSetValueExW(key, u"Seen", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
    Walk(HKEY_LOCAL_MACHINE, 0);
  }
  return 0;
}
