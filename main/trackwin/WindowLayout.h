// Window layouts: a named arrangement of a song's windows (the main window's placement and,
// per plug-in window, the plug-in's class and its placement), kept by the system store one
// stream per layout. Applying one places the main window and opens, places and closes the
// active song's plug-in windows to match.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/ui/Messages.h"
#include "platform/win32/Types.h"

class CPluginManager;
class CPluginEnumrater;
class CWnd;

// A record kept in a list that the system store writes one stream per entry.
class CStoredRecord {
 public:
  virtual ~CStoredRecord() = default;
  virtual std::vector<BYTE> Store() const = 0;
};

struct WindowLayoutEntry {
  GUID clsid = GUID_NULL;
  WINDOWPLACEMENT placement{};
};

class CWindowLayout : public CStoredRecord {
 public:
  CWindowLayout() = default;
  CWindowLayout(const CWindowLayout&) = default;
  CWindowLayout& operator=(const CWindowLayout&) = default;

  std::vector<BYTE> Store() const override;
  // FALSE when the bytes are not one whole layout (short, a count past the end, bytes left).
  BOOL Load(const std::vector<BYTE>& bytes);

  std::string m_name;
  WINDOWPLACEMENT m_main{};
  std::vector<WindowLayoutEntry> m_windows;
};

// What applying needs of the program: the main window, the active song's plug-in manager and
// the registered plug-ins. The application gives its own; tests may give others.
struct WindowLayoutTarget {
  CWnd* mainWindow = nullptr;
  CPluginManager* manager = nullptr;
  CPluginEnumrater* registered = nullptr;
};

class CWindowLayoutList {
 public:
  static constexpr const char* kStoreName = "Window Layout";

  // The layouts of the store's streams; a stream that is not a layout is left out.
  static CWindowLayoutList FromStore(const std::vector<std::vector<BYTE>>& streams);
  std::vector<std::vector<BYTE>> ToStore() const;

  int GetCount() const { return static_cast<int>(m_layouts.size()); }
  CWindowLayout* GetAt(int n) const;
  void Add(const CWindowLayout& layout) { m_layouts.push_back(std::make_unique<CWindowLayout>(layout)); }

  // Applies layout n; nothing when n is out of range, only the main window without a manager.
  void Apply(int n, const WindowLayoutTarget& target) const;

 private:
  std::vector<std::unique_ptr<CWindowLayout>> m_layouts;
};

// The target of the running program: its main window, the active song's manager and the
// application's plug-in list.
WindowLayoutTarget ProgramLayoutTarget();
