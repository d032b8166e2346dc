// The conductor list module: the event list on the song's conductor track.
#include "plugins/list/ListIds.h"
#include "plugins/list/ListModule.h"

namespace {
// Named once, at registration, in the user's language.
LPCSTR DocumentName() {
  static CString name;
  if (!name.LoadString(list::kStrMasterTrack)) name = "Master Track";
  return name;
}
}  // namespace

const ListVariant& ListBuildVariant() {
  static const ListVariant variant{&kCondListDocument, &kCondListPage, true, 0x80000001, 1, "Master Track List V1.0.3E",
                                   &DocumentName};
  return variant;
}

ZEP_PLUGIN_APPLICATION(CListApp, theApp)
ZEP_LIST_EXPORTS
