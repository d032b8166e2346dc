// Feeds arbitrary bytes to the ini reader: every section, key and value is read through the
// profile functions, then a key is written and a section replaced so that the writer keeps
// whatever the reader accepted.
#include <string>
#include <vector>

#include "fuzz/support/InputFile.h"
#include "platform/win32/Profile.h"

namespace {

// Splits a run of zero-terminated names: "A\0BC\0" with n = 5 steps from 0 to 2 to 5 and gives
// two. An empty name ends the list early, and n = 0 gives none. The names are copied, so the
// caller may reuse the buffer.
std::vector<std::string> List(const std::vector<char>& buffer, DWORD n) {
  std::vector<std::string> out;
  for (DWORD i = 0; i < n && buffer[i];) {
    out.emplace_back(&buffer[i]);
    i += static_cast<DWORD>(out.back().size()) + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = zep::fuzz::WriteInput("ini", ".ini", data, size);
  if (path.empty()) return 0;
  const char* file = path.c_str();
  // The 8-byte buffer makes the same calls take their truncation path.
  std::vector<char> buffer(1 << 16), small(8);
  const DWORD n = GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), file);
  GetPrivateProfileSectionNamesA(small.data(), static_cast<DWORD>(small.size()), file);
  const std::vector<std::string> sections = List(buffer, n);
  // The caps of 64 sections and 64 keys bound the work at 4096 keys per input.
  for (size_t s = 0; s < sections.size() && s < 64; ++s) {
    const char* section = sections[s].c_str();
    GetPrivateProfileSectionA(section, buffer.data(), static_cast<DWORD>(buffer.size()), file);
    GetPrivateProfileSectionA(section, small.data(), static_cast<DWORD>(small.size()), file);
    // A null key asks for the section's key names instead of a value.
    const DWORD k = GetPrivateProfileStringA(section, nullptr, "", buffer.data(), static_cast<DWORD>(buffer.size()), file);
    const std::vector<std::string> keys = List(buffer, k);
    for (size_t i = 0; i < keys.size() && i < 64; ++i) {
      GetPrivateProfileStringA(section, keys[i].c_str(), "d", buffer.data(), static_cast<DWORD>(buffer.size()), file);
      GetPrivateProfileStringA(section, keys[i].c_str(), "d", small.data(), static_cast<DWORD>(small.size()), file);
      GetPrivateProfileIntA(section, keys[i].c_str(), -1, file);
    }
  }
  // Points into sections, which must stay unchanged until the last call.
  const char* first = sections.empty() ? "fuzz" : sections[0].c_str();
  WritePrivateProfileStringA(first, "added", "1", file);
  // The literal's own closing zero supplies the second one that ends the list.
  WritePrivateProfileSectionA("replaced", "a=1\0b=2\0", file);
  GetPrivateProfileStringA(first, "added", "", buffer.data(), static_cast<DWORD>(buffer.size()), file);
  return 0;
}
