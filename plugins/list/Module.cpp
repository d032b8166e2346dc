// The event list module: the list of the blocks chosen in the song.
#include "plugins/list/ListIds.h"
#include "plugins/list/ListModule.h"

namespace {
LPCSTR DocumentName() {
  static CString name;
  if (!name.LoadString(list::kStrListName)) name = "List";
  return name;
}
}  // namespace

const ListVariant& ListBuildVariant() {
  static const ListVariant variant{&kListDocument, &kListPage, false, 1, 0, "List V2.0.3E", &DocumentName};
  return variant;
}

ZEP_PLUGIN_APPLICATION(CListApp, theApp)
ZEP_LIST_EXPORTS
