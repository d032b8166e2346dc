// The plug-in scanner at start-up ("Initializing Plugins").
#include <cstdlib>
#include <string>
#include <vector>

#include "interfaces/PlugScan.h"
#include "main/shell/BrevanoApp.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr LONG kVstDepth = 8;

// An empty folder stays empty, so callers can still tell that none was given. A trailing slash of
// either kind is kept as it is.
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// The UTF-16 text lives in a local, so the pointer handed to the scanner is good only for the
// length of the call.
void AddFolder(IPlugScan* scan, const std::string& folder) {
  if (folder.empty()) return;
  const std::u16string wide = zep::ToUtf16(WithSeparator(folder));
  scan->AddVstFolder(reinterpret_cast<LPCWSTR>(wide.c_str()), kVstDepth);
}

}  // namespace

// A non-empty VST_PATH replaces the built-in folders altogether; HOME and the system folders count
// only without it.
std::vector<std::string> CBrevanoApp::DefaultVstFolders() {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("VST_PATH"); path && *path) {
    const std::string list = path;
    size_t start = 0;
    // With "/a::/b" the pieces are "/a/", an empty one that is skipped, and "/b/"; start then
    // becomes 7, past the size of 6, and the loop ends.
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (end > start) folders.push_back(WithSeparator(list.substr(start, end - start)));
      start = end + 1;
    }
    return folders;
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    folders.push_back(WithSeparator(home) + ".vst/");
    folders.push_back(WithSeparator(home) + ".lxvst/");
  }
  for (const char* f : {"/usr/local/lib/vst/", "/usr/local/lib/lxvst/", "/usr/lib/vst/", "/usr/lib/lxvst/"})
    folders.emplace_back(f);
  return folders;
}

IPlugScan* CBrevanoApp::CreatePlugScan(const std::string& /*programFolder*/) {
  IPlugScan* scan = nullptr;
  if (FAILED(CoCreateInstance(CLSID_PlugScan, nullptr, CLSCTX_INPROC_SERVER, IID_IPlugScan,
                              reinterpret_cast<void**>(&scan))) ||
      !scan)
    return nullptr;
  // The folders are handed over before Scan is called, the profile's own one last. The pointer
  // returned carries the reference from CoCreateInstance.
  for (const std::string& folder : DefaultVstFolders()) AddFolder(scan, folder);
  AddFolder(scan, m_profile.vstFolder);
  scan->Scan();
  return scan;
}
