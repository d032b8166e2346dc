// The VST side of the scanner: the folder list (first the folder of "vstfolder.ini"), the walk
// of each folder to its depth, the probe of every ".so" module and the registry cache of the
// facts, by which an unchanged module is listed again, or left out again, without being opened.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plugscan/ScanEntry.h"
#include "plugscan/VstProbe.h"

inline constexpr char kVstCacheKey[] = "Software\\Veltra\\Merlune Common\\PlugScan\\VST";
inline constexpr char kVstFolderIni[] = "vstfolder.ini";

struct tagVSTFOLDER {
  std::string path;  // ends with a separator
  LONG depth = 0;    // levels of subfolders below it, taken unsigned
};

struct tagVSTCACHE {
  VstFacts facts;
  DWORD timel = 0;
  DWORD timeh = 0;
  BOOL used = FALSE;    // the module was listed in this scan: later ones of its name are not
  BOOL kept = FALSE;    // a module found in this scan but left out has these facts: its key stays
  BOOL stored = FALSE;  // the registry holds these facts already
};

class CVstScanner {
 public:
  // `moduleFolder` (ending with "/") holds "vstfolder.ini" and is the folder scanned when no
  // caller adds one; `helper` is the probe program.
  CVstScanner(const std::string& moduleFolder, std::string helper);
  CVstScanner(const CVstScanner&) = delete;
  CVstScanner& operator=(const CVstScanner&) = delete;
  ~CVstScanner();

  HRESULT AddFolder(LPCWSTR path, LONG depth);
  void Scan();
  HRESULT GetCount(BOOL instrument, LONG* count);
  HRESULT GetInfo(BOOL instrument, LONG index, tagAUDIOPLUGINFO* info, DWORD fields);
  HRESULT GetFolder(LONG index, LPWSTR* path);

  // Told once per scan for each module that crashed or hung while it was opened.
  void SetFailureHandler(std::function<void(const std::string& name)> handler) { m_onFailure = std::move(handler); }
  void SetProbeTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
  LONG GetFolderCount() const { return static_cast<LONG>(m_folders.size()); }

  // Entry flags from the facts; FALSE when the plug-in is not listed.
  static BOOL Classify(CScanEntry* entry, const VstFacts& facts);

 private:
  // Cache names compare as the registry compares its keys.
  struct FoldedLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using DirId = std::pair<dev_t, ino_t>;

  // The registry holds `record` already as `stored`.
  static BOOL SameRecord(const tagVSTCACHE& stored, const tagVSTCACHE& record);
  void LoadCache();
  void SaveCache();
  HRESULT ScanFolder(const std::string& relative, ULONG level, LONG folder, std::set<DirId>& onPath);
  HRESULT ScanFiles(const std::string& relative, LONG folder);
  BOOL ProbeVstPlugin(CScanEntry* entry, const tagVSTFOLDER& element, const std::string& name, DWORD timel,
                      DWORD timeh);
  // A listed module's facts replace what the cache holds of its name; those of a module left out
  // are kept aside (the first of its name) and cached at the end unless a module of that name
  // was listed after all.
  void StoreCacheEntry(const std::string& name, const VstFacts& facts, DWORD timel, DWORD timeh, BOOL listed);

  CScanEntryList m_effects;
  CScanEntryList m_instruments;
  std::map<std::string, tagVSTCACHE, FoldedLess> m_cache;
  std::map<std::string, tagVSTCACHE, FoldedLess> m_leftOut;
  std::vector<tagVSTFOLDER> m_folders;
  DWORD m_flags = 0;
  std::string m_helper;
  int m_timeoutMs = 20000;
  std::unique_ptr<CVstProbeClient> m_probe;
  std::function<void(const std::string&)> m_onFailure;
};
