// The tests link the list's library into their own programs, where no module defines its
// variant (each module's Module.cpp does): there it is the event list.
#include "plugins/list/ListIds.h"
#include "plugins/list/ListVariant.h"

const ListVariant& ListBuildVariant() {
  static const ListVariant variant{&kListDocument, &kListPage, false, 1, 0, "", [] { return "List"; }};
  return variant;
}
