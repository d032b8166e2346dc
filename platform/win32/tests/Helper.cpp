// A second process for the cross-process tests: registry writers, the single-instance
// hand-over and a mutex holder that gets killed.
#include "platform/win32/Ipc.h"
#include "platform/win32/RegistryBatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

static int writeValues(const char* prefix, int count) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\Concurrency", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 1;
  for (int i = 0; i < count; ++i) {
    std::string name = std::string(prefix) + std::to_string(i);
    DWORD v = static_cast<DWORD>(i);
    if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) != ERROR_SUCCESS) return 2;
    if (i % 50 == 0) {
      HKEY sub;
      if (RegCreateKeyExA(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) != ERROR_SUCCESS)
        return 3;
      RegCloseKey(sub);
    }
  }
  RegCloseKey(key);
  return 0;
}

// Values "v0".."v<count-1>" of Software\Zep\Batch, all set to the generation, in one write
// batch; with `forever`, generation after generation until killed.
static int writeBatches(int count, bool forever) {
  auto batch = std::make_unique<zep::RegistryWriteBatch>();  // the key's creation goes with the first
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zep\\Batch", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return 1;
  for (DWORD generation = 1;; ++generation) {
    for (int i = 0; i < count; ++i)
      if (RegSetValueExA(key, ("v" + std::to_string(i)).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&generation),
                         4) != ERROR_SUCCESS)
        return 2;
    if (batch->Commit() != ERROR_SUCCESS) return 3;
    if (!forever) break;
    batch = std::make_unique<zep::RegistryWriteBatch>();
  }
  RegCloseKey(key);
  return 0;
}

// The second copy of the program: finds the first one's mutex, then puts its command line
// into the mapping and holds it until the first copy has read it.
static int handOver(const char* mutexName, const char* mappingName, const char* commandLine) {
  HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, mutexName);
  if (!mutex) return 2;
  CloseHandle(mutex);
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1024, mappingName);
  if (!mapping) return 3;
  auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!view) return 4;
  std::strncpy(view, commandLine, 1023);
  view[1023] = 0;
  FlushViewOfFile(view, std::strlen(view) + 1);
  UnmapViewOfFile(view);
  std::cout << "ready" << std::endl;
  std::string line;
  std::getline(std::cin, line);
  CloseHandle(mapping);
  return 0;
}

static int holdMutex(const char* name) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
  if (!mutex) return 2;
  std::cout << (GetLastError() == ERROR_ALREADY_EXISTS ? "existed" : "created") << std::endl;
  std::string line;
  std::getline(std::cin, line);
  if (line == "release") ReleaseMutex(mutex);
  std::cout << "done" << std::endl;
  std::getline(std::cin, line);
  return 0;
}

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "regwrite" && argc == 4) return writeValues(argv[2], std::atoi(argv[3]));
  if (mode == "regbatch" && argc == 3) return writeBatches(std::atoi(argv[2]), false);
  if (mode == "regbatches" && argc == 3) return writeBatches(std::atoi(argv[2]), true);
  if (mode == "handover" && argc == 5) return handOver(argv[2], argv[3], argv[4]);
  if (mode == "holdmutex" && argc == 3) return holdMutex(argv[2]);
  std::fprintf(stderr, "usage: win32_test_helper regwrite|regbatch|regbatches|handover|holdmutex ...\n");
  return 64;
}
