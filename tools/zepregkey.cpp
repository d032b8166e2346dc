// zepregkey KEY SUBKEY
// Creates HKEY_LOCAL_MACHINE\KEY\SUBKEY: the installation's entries that no module writes for
// itself (the database manager a song connects is named by such a subkey).
#include <cstdio>
#include <string>

#include "platform/win32/Registry.h"

int main(int argc, char** argv) {
  if (argc != 3 || !argv[1][0] || !argv[2][0]) {
    std::fprintf(stderr, "usage: zepregkey KEY SUBKEY   (creates HKEY_LOCAL_MACHINE\\KEY\\SUBKEY)\n");
    return 1;
  }
  const std::string path = std::string(argv[1]) + "\\" + argv[2];
  HKEY key = nullptr;
  const LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (r != ERROR_SUCCESS) {
    std::fprintf(stderr, "zepregkey: cannot create %s: %ld\n", path.c_str(), static_cast<long>(r));
    return 2;
  }
  RegCloseKey(key);
  return 0;
}
