// The manager's name look-ups: each source the current device has, in a fixed order, then a
// default text with DB_S_NOTFOUND; with DBREQ_REVERSE a name turned back into event values.
#pragma once

#include <string>

#include "interfaces/Database.h"

namespace entrybank {

class CDataManager;
struct DeviceDatabaseEntry;

// Loads icon `index` of an icon library file; installed by the module (the window layer knows
// icons). Without one no icon is loaded.
using IconLoader = HICON (*)(const std::string& library, int index);
void SetIconLoader(IconLoader loader);

// The drum category of a key name (1 kick .. 7 percussion, 8 other).
int DrumCategory(const std::string& name);
// The built-in control-change names, empty for most numbers.
const char* BuiltInControllerName(BYTE number);

class CNameResolver {
 public:
  explicit CNameResolver(CDataManager* manager) : m_manager(manager) {}
  HRESULT VoiceName(DatabaseRequest* r);
  HRESULT ControllerName(DatabaseRequest* r);
  HRESULT SysexName(DatabaseRequest* r);
  HRESULT ADPresetName(DatabaseRequest* r);

 private:
  HRESULT Finish(DatabaseRequest* r, const std::string& name, HRESULT found);
  HRESULT Reverse(DatabaseRequest* r, bool found);
  HRESULT NameWithIcon(DatabaseRequest* r, std::string name, bool drum);
  void LoadIcon(DatabaseRequest* r, const std::string& iconText, bool drum, const std::string& name);

  CDataManager* m_manager;
};

// A task-memory copy of the text for a request's name field; null when memory runs out.
WCHAR* TaskText(const std::string& text);
// The name field's text (empty for null).
std::string RequestText(const WCHAR* name);

}  // namespace entrybank
